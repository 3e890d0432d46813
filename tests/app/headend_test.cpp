// The dormant head-end path: its table, the notify entry's checks and failures, and the task
// that runs the parser on a queued copy and frees it.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/headend.h"
#include "platform/os/memory.h"
#include "platform/os/queue.h"
#include "platform/os/task.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"

namespace {

using std::chrono::milliseconds;

void Ignore(const ORX_MESSENGER_EventInfo*, u32) {}

class HeadEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartKernel();
        ORX_MESSENGER_InitParams params;
        ORXAPPL_BuildMessengerConfig(&params, Ignore);
        ASSERT_EQ(ORX_MESSENGER_Initialize(&params), ORX_MESSENGER_OK);
    }
    void TearDown() override { ORX_MESSENGER_Shutdown(); }
    // Free bytes of the messenger partition: each copy is allocated from it.
    static u32 PartitionFree() {
        std::vector<void*> blocks;
        u32 free = 0;
        for (u32 size = 65536; size >= 16; size /= 2) {
            while (void* b = ORX_MESSENGER_OS_MemAlloc(size)) {
                blocks.push_back(b);
                free += size;
            }
        }
        for (void* b : blocks) ORX_MESSENGER_OS_MemFree(b);
        return free;
    }
};

TEST(HeadEndTable, EntriesAndLookUps) {
    struct Case {
        u32 id;
        u32 table;
        u32 tag;
    };
    const Case cases[] = {{46, 0x82, 0x40}, {47, 0x91, 0x40}, {48, 0x83, 0x40}, {49, 0xFF, 0xFF},
                          {55, 0xFF, 0xFF}, {45, 255, 255},   {56, 255, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(ORXAPPL_GetHeadEndTableId(c.id), c.table) << c.id;
        EXPECT_EQ(ORXAPPL_GetHeadEndDescriptorTag(c.id), c.tag) << c.id;
    }
    ORX_MESSENGER_HeadEndDesc part = {};
    part.ui4Parameter = 99;
    EXPECT_EQ(ORXAPPL_MessengerFillHeadEndInfo(56, 3, &part), ORX_MESSENGER_OK);
    EXPECT_EQ(part.ui4Parameter, 99u);   // other ids leave it unchanged
    ORXAPPL_MessengerFillHeadEndInfo(52, 3, &part);
    EXPECT_EQ(part.ui4HeadEndId, 52u);
    EXPECT_EQ(part.ui2TableId, 0xFFu);
    EXPECT_EQ(part.ui1Active, 1u);
    EXPECT_EQ(ORXAPPL_MessengerHeadEndParserCallback(nullptr), 0u);
}

TEST_F(HeadEndTest, NotifyRefusesBadArguments) {
    const u8 data[4] = {0x82, 0, 1, 0x40};
    struct Case {
        u32 index;
        const u8* data;
        u32 length;
    };
    const Case cases[] = {{0, nullptr, 4}, {0, data, 0}, {10, data, 4}};
    for (const Case& c : cases) EXPECT_EQ(ORX_HeadEnd_Notify(c.index, c.data, c.length), ORX_MESSENGER_BAD_PARAM);
}

TEST_F(HeadEndTest, QueuedCopyRunsTheParserAndIsFreed) {
    EXPECT_EQ(gastMessengerIfHeadEnd[1].stHeadEnd.ui2TableId, 0x91u);
    const u32 before = PartitionFree();
    const u8 data[64] = {0x91};
    ASSERT_EQ(ORX_HeadEnd_Notify(1, data, sizeof data), ORX_MESSENGER_OK);
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return PartitionFree() == before; }, milliseconds(5000)));
}

TEST_F(HeadEndTest, ExhaustedPartitionAnswersNoMemory) {
    std::vector<void*> blocks;
    for (u32 size = 65536; size >= 8; size /= 2) {
        while (void* b = ORX_MESSENGER_OS_MemAlloc(size)) blocks.push_back(b);
    }
    const u8 data[16] = {};
    EXPECT_EQ(ORX_HeadEnd_Notify(0, data, sizeof data), ORX_MESSENGER_NO_MEMORY);
    for (void* b : blocks) ORX_MESSENGER_OS_MemFree(b);
}

TEST_F(HeadEndTest, FullQueueFreesTheCopy) {
    // Stand in for the task with one that never reads: its queue fills. The task finds its
    // queue through the same handle, so the swap waits until it is parked in its own queue
    // (a copy of the test before may still be in its hands) and the stand-in stays unread.
    ORXOS_TaskHandle running = gtskHeadEndControllerThread;
    ORXOS_MsgQueue* queue = ORXOS_GetMsgQId(running);
    ASSERT_TRUE(ORXTEST_WaitUntil(
        [&] { return __atomic_load_n(&running->ui2TraceState, __ATOMIC_ACQUIRE) == ORXOS_STATE_MSGQ; },
        milliseconds(5000)));
    ORXOS_TaskCtrlBlock stalled = {};
    stalled.pstQueue = ORXOS_CreateMessageQueue(sizeof(ORX_HEADEND_NotifyMsg), 2);
    __atomic_store_n(&gtskHeadEndControllerThread, &stalled, __ATOMIC_RELEASE);
    const u8 data[32] = {};
    const u32 before = PartitionFree();
    EXPECT_EQ(ORX_HeadEnd_Notify(0, data, sizeof data), ORX_MESSENGER_OK);
    EXPECT_EQ(ORX_HeadEnd_Notify(0, data, sizeof data), ORX_MESSENGER_OK);
    const u32 queued = PartitionFree();
    EXPECT_EQ(ORX_HeadEnd_Notify(0, data, sizeof data), ORX_MESSENGER_REFUSED);
    EXPECT_EQ(PartitionFree(), queued);
    EXPECT_LT(queued, before);
    ORX_HEADEND_NotifyMsg msg;
    while (ORXOS_MessageReceiveTimeout(stalled.pstQueue, &msg, ORXOS_POLL) == 0) ORX_MESSENGER_OS_MemFree(msg.pu1Data);
    ORXOS_DeleteMessageQueue(stalled.pstQueue);
    __atomic_store_n(&gtskHeadEndControllerThread, running, __ATOMIC_RELEASE);
    EXPECT_EQ(ORXOS_GetMsgQId(running), queue);
}

}  // namespace
