// Message queues: full queues drop, polls and deadlines, exact copy sizes, FIFO order, and
// sends that go nowhere.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "os_test_util.h"
#include "platform/os/memory.h"
#include "platform/os/queue.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"

namespace {

// Drives message queues at two levels: the ORXOS calls, which copy a message in and out, and the
// block layer, where a sender claims a block, fills it and sends it, and the receiver releases it.
// Most checks use ORXOS_POLL, so a full or empty queue shows as a result instead of a blocked
// test. ORXOS sends and receives answer 0 or 1; a claim or receive in the block layer answers with
// a block or null. Task bodies capture locals by reference, so a task has to be deleted before
// those locals go out of scope.
class QueueTest : public OrxSandboxTest {};

TEST_F(QueueTest, FullQueueDropsAPolledSend) {
    ORXOS_MsgQueue* q = ORXOS_CreateMessageQueue(4, 1);
    ASSERT_NE(q, nullptr);
    u32 a = 1, b = 2, got = 0;
    // Depth 1: the first send fills the queue and the second returns 1 without touching what is
    // stored, so the receive gives 1, not 2. That receive frees the only place, and the same send
    // then succeeds.
    EXPECT_EQ(ORXOS_MessageSendTimeOut(q, &a, ORXOS_POLL), 0);
    EXPECT_EQ(ORXOS_MessageSendTimeOut(q, &b, ORXOS_POLL), 1);
    EXPECT_EQ(ORXOS_MessageReceiveTimeout(q, &got, ORXOS_POLL), 0);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(ORXOS_MessageSendTimeOut(q, &b, ORXOS_POLL), 0);
    ORXOS_DeleteMessageQueue(q);
}

// The queue layer under each of its names: claim, send, receive and release round trips, the
// for-ever forms included (they return at once while a block or a message is there).
TEST_F(QueueTest, QueueLayerSecondNamesRoundTrip) {
    // One row per family of names. The shared signatures let a single script run against each row;
    // deletion has no column because each row's queue goes through MsgqHalDeleteQueue.
    struct Names {
        const char* what;
        MsgqHal_Queue* (*create)(u32, u32);
        void* (*claim)(MsgqHal_Queue*);
        void* (*claimTimeout)(MsgqHal_Queue*, ORXOS_Timeout);
        void (*send)(MsgqHal_Queue*, void*);
        void* (*receive)(MsgqHal_Queue*);
        void* (*receiveTimeout)(MsgqHal_Queue*, ORXOS_Timeout);
        void (*release)(MsgqHal_Queue*, void*);
    } names[] = {
        {"MsgqHal", MsgqHalCreateQueue, MsgqHalClaimBuffer, MsgqHalClaimBufferTimeOut, MsgqHalSend, MsgqHalReceive,
         MsgqHalReceiveTimeout, MsgqHalReleaseBuffer},
        {"ORX_MsgHal", ORX_MsgHal_MessageCreateQueue, ORX_MsgHal_MessageClaim, ORX_MsgHal_MessageClaimTimeout,
         ORX_MsgHal_MessageSend, ORX_MsgHal_MessageReceive, ORX_MsgHal_MessageReceiveTimeout,
         ORX_MsgHal_MessageRelease},
        {"ORX_MsgHal timeout creation", ORX_MsgHal_MessageCreateQueue_timeout, ORX_MsgHal_MessageClaim,
         ORX_MsgHal_MessageClaimTimeout, ORX_MsgHal_MessageSend, ORX_MsgHal_MessageReceive,
         ORX_MsgHal_MessageReceiveTimeout, ORX_MsgHal_MessageRelease},
    };
    for (const Names& n : names) {
        SCOPED_TRACE(n.what);
        MsgqHal_Queue* q = n.create(4, 2);
        ASSERT_NE(q, nullptr);
        *(u32*)n.claim(q) = 11;
        // Two blocks exist and one is claimed, so this poll still gets a block and the next one
        // gets null. A claimed block leaves the free stock even though nothing has been sent.
        void* second = n.claimTimeout(q, ORXOS_POLL);
        ASSERT_NE(second, nullptr);
        *(u32*)second = 22;
        EXPECT_EQ(n.claimTimeout(q, ORXOS_POLL), nullptr) << "both blocks claimed";
        // Only the second block is sent, so 22 arrives although 11 was written first: what counts
        // is the send, not the claim. The first block is still claimed at the delete, which
        // returns 0 all the same.
        n.send(q, second);
        void* got = n.receive(q);
        EXPECT_EQ(*(u32*)got, 22u);
        n.release(q, got);
        EXPECT_EQ(n.receiveTimeout(q, ORXOS_POLL), nullptr);
        EXPECT_EQ(MsgqHalDeleteQueue(q), 0);
    }
    EXPECT_EQ(MsgqHalCreateQueue(0, 2), nullptr);
}

// A queue laid over the caller's memory works like any other; deleting it frees nothing of it.
TEST_F(QueueTest, QueueOverTheCallersMemory) {
    MsgqHal_Queue record;
    // Each block holds a pointer and the message size rounded up, here from 5 to 8. With 8-byte
    // pointers, three blocks take 3 * (8 + 8) = 48 bytes.
    std::vector<u8> pool(ORX_MsgHal_MessagePoolSize(5, 3));
    EXPECT_EQ(pool.size(), 3u * (sizeof(void*) + 8));   // link word and 5 bytes rounded up
    // The second pass sets up the same record and memory that the first pass deleted, so a deleted
    // record must be usable again.
    for (auto init : {ORX_MsgHal_MessageInitQueue, ORX_MsgHal_MessageInitQueuetimeout}) {
        ASSERT_EQ(init(&record, pool.data(), 5, 3), &record);
        // Sends all three blocks with their contents unset, as only their number and addresses
        // matter. Sent blocks are not free, hence the null from the fourth claim.
        for (int i = 0; i < 3; ++i) MsgqHalSend(&record, MsgqHalClaimBufferTimeOut(&record, ORXOS_POLL));
        EXPECT_EQ(MsgqHalClaimBufferTimeOut(&record, ORXOS_POLL), nullptr);
        void* got = MsgqHalReceiveTimeout(&record, ORXOS_POLL);
        // The block must lie inside the caller's pool, which shows that the queue did not allocate
        // blocks of its own.
        EXPECT_GE((u8*)got, pool.data());
        EXPECT_LT((u8*)got, pool.data() + pool.size());
        EXPECT_EQ(MsgqHalDeleteQueue(&record), 0);
        EXPECT_EQ(MsgqHalDeleteQueue(&record), -1) << "a deleted queue refuses";
    }
    EXPECT_EQ(ORX_MsgHal_MessageInitQueue(&record, nullptr, 5, 3), nullptr);
    EXPECT_EQ(ORX_MsgHal_MessageInitQueue(&record, pool.data(), 5, 0), nullptr);
}

TEST_F(QueueTest, CopiesExactlyTheMessageSize) {
    ORXOS_MsgQueue* q = ORXOS_CreateMessageQueue(5, 2);
    u8 out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    u8 in[8];
    // The marker fill shows how far the receive writes: bytes 0 to 4 take the message, while a
    // copy of the whole 8-byte array would overwrite bytes 5 and 7.
    memset(in, 0xEE, sizeof(in));
    ASSERT_EQ(ORXOS_MessageSendTimeOut(q, out, ORXOS_POLL), 0);
    ASSERT_EQ(ORXOS_MessageReceiveTimeout(q, in, ORXOS_POLL), 0);
    EXPECT_EQ(memcmp(in, out, 5), 0);
    EXPECT_EQ(in[5], 0xEE);
    EXPECT_EQ(in[7], 0xEE);
    ORXOS_DeleteMessageQueue(q);
}

TEST_F(QueueTest, KeepsSendOrder) {
    ORXOS_MsgQueue* q = ORXOS_CreateMessageQueue(1, 3);
    // Three sends fill the queue exactly. The loop below then drains it and ends at the first poll
    // that finds it empty.
    for (char c : {'A', 'B', 'C'}) ORXOS_MessageSendTimeOut(q, &c, ORXOS_POLL);
    std::string order;
    char c;
    while (ORXOS_MessageReceiveTimeout(q, &c, ORXOS_POLL) == 0) order += c;
    EXPECT_EQ(order, "ABC");
    ORXOS_DeleteMessageQueue(q);
}

TEST_F(QueueTest, ReceiveTimeouts) {
    ORXOS_MsgQueue* q = ORXOS_CreateMessageQueue(4, 2);
    u32 v = 7;
    EXPECT_EQ(ORXOS_MessageReceiveTimeout(q, &v, ORXOS_POLL), 1);

    ORXOS_Ticks deadline;
    auto start = std::chrono::steady_clock::now();
    // A time-out is the address of an absolute time, not a length. The check allows 10 ms of slack
    // because the deadline follows the real-time clock and the measurement the steady one.
    EXPECT_EQ(ORXOS_MessageReceiveTimeout(q, &v, ORXOS_DeadlineInMs(&deadline, 100)), 1);
    EXPECT_GE(SecondsSince(start), 0.09);
    EXPECT_EQ(v, 7u);   // untouched on time-out

    // A tick is a microsecond, so this deadline passed one second ago.
    ORXOS_Ticks past = ORXOS_GetTimeNow() - 1000000;
    EXPECT_EQ(ORXOS_MessageReceiveTimeout(q, &v, &past), 1);
    u32 w = 42;
    ORXOS_MessageSendTimeOut(q, &w, ORXOS_POLL);
    EXPECT_EQ(ORXOS_MessageReceiveTimeout(q, &v, &past), 0);   // a past deadline still tries once
    EXPECT_EQ(v, 42u);

    ORXOS_Ticks zero = 0;   // converts to 0 s 0 us: a poll
    EXPECT_EQ(ORXOS_MessageReceiveTimeout(q, &v, &zero), 1);
    ORXOS_DeleteMessageQueue(q);
}

TEST_F(QueueTest, RefusesEmptyShapes) {
    EXPECT_EQ(ORXOS_CreateMessageQueue(0, 4), nullptr);
    EXPECT_EQ(ORXOS_CreateMessageQueue(4, 0), nullptr);
}

TEST_F(QueueTest, SendsThatGoNowhereFail) {
    u32 msg = 1;
    // Keeps the task inside its body during the checks, so that the failures come from the missing
    // queue and not from a task that has ended.
    ORXOS_Semaphore* stop = ORXOS_CreateSemaphore(0, 0);
    std::function<void()> idle = [&] { ORXOS_Semaphorewait(stop); };
    ORXOS_TaskHandle noQueue = StartTask("NoQueue", &idle);
    ASSERT_NE(noQueue, nullptr);
    EXPECT_EQ(ORXOS_GetMsgQId(noQueue), nullptr);
    EXPECT_EQ(ORXOS_TaskMessageSendTimeOut(nullptr, &msg, ORXOS_POLL), 1);
    EXPECT_EQ(ORXOS_TaskMessageSendTimeOut(noQueue, &msg, ORXOS_POLL), 1);
    // The forms without a time-out must fail too instead of blocking, since without a queue
    // nothing could ever wake them.
    EXPECT_EQ(ORXOS_TaskMessageSend(noQueue, &msg), 1);
    EXPECT_EQ(ORXOS_MessageSendTimeOut(nullptr, &msg, ORXOS_POLL), 1);
    EXPECT_EQ(ORXOS_TaskMessageReceive(noQueue, &msg), 1);
    // A null handle is the calling task; the test's main thread is none.
    EXPECT_EQ(ORXOS_TaskMessageReceiveTimeout(nullptr, &msg, ORXOS_POLL), 1);
    // The signal lets the body return before the delete joins the thread; the semaphore goes last
    // because the task waits on it.
    ORXOS_SemaphoreSignal(stop);
    ORXOS_TaskDelete(noQueue);
    ORXOS_SemaphoreDelete(stop);
}

TEST_F(QueueTest, TaskReceivesWhatAnotherTaskSends) {
    std::atomic<u32> sum{0};
    std::function<void()> consumer = [&] {
        u32 v;
        do {
            ORXOS_TaskMessageReceiveTimeout(nullptr, &v, ORXOS_WAIT_FOREVER);
            // The closing 0 is added as well before it ends the loop, so the sum is 5 + 6 + 0 =
            // 11.
            sum += v;
        } while (v != 0);
    };
    ORXOS_TaskHandle t = StartTask("Consumer", &consumer, 4, 8);
    ASSERT_NE(t, nullptr);
    for (u32 v : {5u, 6u, 0u}) {
        ASSERT_TRUE(ORXTEST_WaitUntil([&] { return ORXOS_TaskMessageSendTimeOut(t, &v, ORXOS_POLL) == 0; },
                                      std::chrono::seconds(5), std::chrono::milliseconds(1)));
    }
    // The delete waits for the consumer to end, which makes the sum final before it is read.
    ORXOS_TaskDelete(t);
    EXPECT_EQ(sum.load(), 11u);
}

TEST_F(QueueTest, DeletingATaskLosesItsUnreadMessages) {
    ORXOS_PartitionStatus before = {}, after = {};
    ORXOS_GetPartitionStatus(ORXOS_GetKernelPartition(), &before);
    std::function<void()> quits = [] {};
    ORXOS_TaskHandle t = StartTask("Quits", &quits, 24, 4);
    // Six words make the 24 bytes that a send copies from here; a shorter array would be read past
    // its end.
    u32 msg[6] = {};
    EXPECT_EQ(ORXOS_TaskMessageSendTimeOut(t, msg, ORXOS_POLL), 0);
    EXPECT_EQ(ORXOS_TaskMessageSendTimeOut(t, msg, ORXOS_POLL), 0);
    // The body reads nothing, so both messages stay in the queue whether or not the thread has
    // already ended.
    EXPECT_EQ(ORXOS_MessageCount(ORXOS_GetMsgQId(t)), 2u);
    EXPECT_EQ(ORXOS_TaskDelete(t), 0);
    ORXOS_GetPartitionStatus(ORXOS_GetKernelPartition(), &after);
    EXPECT_EQ(after.ui4Free, before.ui4Free);
}

TEST_F(QueueTest, ConcurrentSendersLoseNothingWhileThereIsRoom) {
    constexpr u32 kPerSender = 2000;
    ORXOS_MsgQueue* q = ORXOS_CreateMessageQueue(4, 64);
    std::function<void()> sender = [&] {
        for (u32 i = 1; i <= kPerSender; ++i) ORXOS_MessageSend(q, &i);
    };
    ORXOS_TaskHandle a = StartTask("SenderA", &sender);
    ORXOS_TaskHandle b = StartTask("SenderB", &sender);
    u64 total = 0;
    // The queue holds 64 of the 4000 messages, so receiving has to go on while the senders run.
    // The loop counts on each send getting through: after a lost message the last receive would
    // have nothing to take.
    for (u32 n = 0; n < 2 * kPerSender; ++n) {
        u32 v = 0;
        ASSERT_EQ(ORXOS_MessageReceive(q, &v), 0);
        total += v;
    }
    ORXOS_TaskDelete(a);
    ORXOS_TaskDelete(b);
    // Each sender adds 1 + ... + 2000 = 2001000, together 4002000. One message lost and another
    // doubled would keep the count but change this total.
    EXPECT_EQ(total, 2ull * kPerSender * (kPerSender + 1) / 2);
    ORXOS_DeleteMessageQueue(q);
}

}  // namespace
