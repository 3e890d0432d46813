// Tasks: stack sizes, queues, identity, delays, joins, clean failure of creation and the
// task-state dump that shows where each task waits.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "os_test_util.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"

namespace {

// Follows tasks from creation through waiting to deletion. A handle points to the task's record,
// whose fields some tests read directly. Deleting a task waits for its thread and gives its memory
// back, so values that a body stores are read after the delete. Tests that need a waiting task
// block it on a semaphore or its queue and wake it before deleting it. Free space in the kernel
// partition, compared before and after, shows whether anything was left behind.
class TaskTest : public OrxSandboxTest {};

TEST_F(TaskTest, StackIsRaisedToTheMinimum) {
    std::function<void()> nothing = [] {};
    struct Case {
        u32 asked, used;
    };
    for (Case c : {Case{4096, 16384}, Case{65536, 65536}}) {
        // Filled by hand because the creation writes the size it used back into these parameters,
        // and StartTask keeps its own copy out of reach.
        ORXOS_TaskParams p = {};
        p.pfEntry = [](void* arg) { (*(std::function<void()>*)arg)(); };
        p.pvArg = &nothing;
        p.ui4StackSize = c.asked;
        p.pcName = "Stack";
        ORXOS_TaskHandle t = ORXOS_TaskCreate(&p);
        ASSERT_NE(t, nullptr);
        // Both the caller's parameters and the record must show the size in use: 4096 is raised to
        // 16384, 65536 stays.
        EXPECT_EQ(p.ui4StackSize, c.used);
        EXPECT_EQ(t->ui4StackSize, c.used);
        ORXOS_TaskDelete(t);
    }
}

TEST_F(TaskTest, QueueOnlyWithSizeAndDepth) {
    std::function<void()> nothing = [] {};
    struct Case {
        u32 size, depth;
        bool queue;
    };
    // A size or depth of 0 does not fail the creation; it gives a task without a queue.
    for (Case c : {Case{0, 10, false}, Case{24, 0, false}, Case{24, 10, true}}) {
        ORXOS_TaskHandle t = StartTask("Shape", &nothing, c.size, c.depth);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(ORXOS_GetMsgQId(t) != nullptr, c.queue);
        ORXOS_TaskDelete(t);
    }
}

TEST_F(TaskTest, TaskKnowsItselfFromItsFirstInstruction) {
    EXPECT_EQ(ORXOS_GetTaskId(), nullptr);   // the test's main thread is no task
    std::atomic<ORXOS_TaskHandle> seen{nullptr};
    // The body may run before StartTask has returned, so it stores its own id instead of reading
    // the handle.
    std::function<void()> body = [&] { seen = ORXOS_GetTaskId(); };
    ORXOS_TaskHandle t = StartTask("Self", &body);
    ORXOS_TaskDelete(t);
    // The record is gone by now; the handle is only compared as an address, never followed.
    EXPECT_EQ(seen.load(), t);
    // A null handle means the caller, which is no task here, so there is no name to return.
    EXPECT_STREQ(ORXOS_GetTaskName(nullptr), nullptr);
}

TEST_F(TaskTest, DelaysSleepWholeSecondsFromOneSecondOn) {
    auto start = std::chrono::steady_clock::now();
    ORXOS_TaskDelay(1999999);   // 1.999999 s sleeps 1 s
    // Only a lower bound is checked, since a busy machine may sleep longer.
    EXPECT_GE(SecondsSince(start), 0.95);
    EXPECT_EQ(ORXOS_TaskDelayUntill(ORXOS_GetTimeNow() - 5000000), 0);   // already passed: no wait
}

TEST_F(TaskTest, DeleteOfAnEndedTaskFreesEverything) {
    ORXOS_PartitionStatus before = {}, after = {};
    // Read before the creation, so that equal free space afterwards means that the record, the
    // queue and whatever else the task took from this partition came back.
    ORXOS_GetPartitionStatus(ORXOS_GetKernelPartition(), &before);
    u32 created = ORXOS_GetTaskCreateCount(), deleted = ORXOS_GetTaskDeleteCount();
    std::function<void()> nothing = [] {};
    ORXOS_TaskHandle t = StartTask("Ended", &nothing, 24, 50);
    EXPECT_EQ(ORXOS_TaskDelete(t), 0);
    ORXOS_GetPartitionStatus(ORXOS_GetKernelPartition(), &after);
    EXPECT_EQ(after.ui4Free, before.ui4Free);
    EXPECT_EQ(ORXOS_GetTaskCreateCount(), created + 1);
    EXPECT_EQ(ORXOS_GetTaskDeleteCount(), deleted + 1);
    EXPECT_EQ(ORXOS_TaskDelete(nullptr), 2);
}

TEST_F(TaskTest, FailedCreationLeavesNoThreadAndNoRecord) {
    // Leave the kernel partition exactly the room for the block, its name, trace buffer and
    // list node, so that creation fails when it comes to start the thread.
    ORXOS_Partition* kern = ORXOS_GetKernelPartition();
    // Space one allocation takes: a header of one grain, then the size rounded up to whole grains.
    // With a grain of 16, for example, 20 bytes would take 16 + 32 = 48. The mask works only for a
    // power of two.
    auto blockFor = [](uintptr_t n) { return ORXOS_BLOCK_GRAIN + ((n + ORXOS_BLOCK_GRAIN - 1) & ~(ORXOS_BLOCK_GRAIN - 1)); };
    // The 2 is the name "X" with its closing zero, so the task below must keep a name that short.
    uintptr_t room = blockFor(sizeof(ORXOS_TaskCtrlBlock)) + blockFor(2) + blockFor(20) + blockFor(sizeof(ORXOS_ListNode));
    // The allocation adds its own header, so one grain is taken off the request to make the whole
    // block exactly as large as the room.
    void* reserve = ORXOS_MemAlloc(kern, (i32)(room - ORXOS_BLOCK_GRAIN));
    ASSERT_NE(reserve, nullptr);
    std::vector<void*> fill;
    // Falling sizes use up what is left, down to the point where not even one byte can be had.
    for (i32 size : {4096, 256, 1}) {
        while (void* b = ORXOS_MemAlloc(kern, size)) fill.push_back(b);
    }
    // Freed only after the filling, which would otherwise have used it. It is now the one gap that
    // the creation can draw on.
    ORXOS_MemDeAlloc(kern, reserve);
    ORXOS_PartitionStatus before = {}, after = {};
    ORXOS_GetPartitionStatus(kern, &before);
    u32 created = ORXOS_GetTaskCreateCount();
    std::atomic<bool> ran{false};
    std::function<void()> body = [&] { ran = true; };
    ORXOS_TaskHandle t = StartTask("X", &body);
    ORXOS_GetPartitionStatus(kern, &after);
    // The second reading of the free space has to come before this, since the first one was taken
    // with the filling in place.
    for (void* b : fill) ORXOS_MemDeAlloc(kern, b);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(after.ui4Free, before.ui4Free);
    EXPECT_EQ(ORXOS_GetTaskCreateCount(), created);
    ORXTEST_LetTimePass(std::chrono::milliseconds(20));   // a thread that was started would have run
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(ORXOS_TaskCreate(nullptr), nullptr);
}

TEST_F(TaskTest, WaitWithAFlagReturnsAtOnce) {
    ORXOS_Semaphore* go = ORXOS_CreateSemaphore(0, 0);
    std::function<void()> blocked = [&] { ORXOS_Semaphorewait(go); };
    ORXOS_TaskHandle t = StartTask("Blocked", &blocked);
    // With the flag set the call returns 0 although the task is still blocked. Without it the call
    // would never return here, as the signal comes later.
    EXPECT_EQ(ORXOS_TaskWait(&t, 1, 1), 0);
    EXPECT_EQ(ORXOS_TaskWait(nullptr, 1, 0), 2);
    EXPECT_EQ(ORXOS_TaskWait(&t, 0, 0), 2);
    ORXOS_SemaphoreSignal(go);
    // This one does wait for the end of the task, but the record remains and still has to be
    // deleted.
    EXPECT_EQ(ORXOS_TaskWait(&t, 1, 0), 0);
    ORXOS_TaskDelete(t);
    ORXOS_SemaphoreDelete(go);
}

// A thread outside the real-time policy reports no priority; the set-up refuses a missing
// out word, and a delay until a passed deadline returns at once.
TEST_F(TaskTest, TaskLayerPriorityAndPassedDeadline) {
    // Starts at a value that is not the answer, so the 0 below shows that the word was written.
    u32 priority = 99;
    EXPECT_EQ(TaskHalGetPriority(nullptr, &priority), 0);
    EXPECT_EQ(priority, 0u);
    EXPECT_EQ(TaskHalGetPriority(nullptr, nullptr), 2);
    EXPECT_EQ(TaskHalDelayUntill(ORXOS_GetTimeNow() - 1), 0);
    pthread_t self = TaskHalGetId();
    // Reads the thread id back through its address. The ids are compared with pthread_equal
    // because pthread_t is opaque.
    EXPECT_TRUE(pthread_equal(GetTaskIdFromMem(&self), pthread_self()));
    EXPECT_EQ(ORXOS_TaskLockByTCB(nullptr), 0);
}

TEST_F(TaskTest, StatusDumpShowsWhereATaskWaits) {
    std::atomic<bool> waiting{false};
    std::function<void()> receiver = [&] {
        u32 v;
        // Set just before the receive, so it does not yet show that the task waits; the state
        // below does.
        waiting = true;
        ORXOS_TaskMessageReceiveTimeout(nullptr, &v, ORXOS_WAIT_FOREVER);
    };
    ORXOS_TaskHandle t = StartTask("DumpedReceiver", &receiver, 4, 1);
    // The record is written by the other thread, so its fields are read with atomic loads.
    auto state = [&] { return __atomic_load_n(&t->ui2TraceState, __ATOMIC_ACQUIRE); };
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return waiting && state() == ORXOS_STATE_MSGQ; }, std::chrono::seconds(5),
                                  std::chrono::milliseconds(2)));
    // Read once the task is known to wait. No message has been sent, so the value stays the same
    // until the dump, which prints its low 32 bits.
    ORXOS_Ticks begun = __atomic_load_n(&t->ui8WaitStart, __ATOMIC_RELAXED);
    testing::internal::CaptureStdout();
    ORXOS_DisplayAllTaskStatus();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Task:[DumpedReceiver]"), std::string::npos) << out;
    EXPECT_NE(out.find("State:[WaitInMsgQ]"), std::string::npos) << out;
    EXPECT_NE(out.find("ET:[" + std::to_string((u32)begun) + "]"), std::string::npos) << out;
    EXPECT_NE(__atomic_load_n(&t->ui4Caller, __ATOMIC_RELAXED), 0u);
    // The message only ends the receive, so that the body returns and the delete can join the
    // thread.
    u32 wake = 0;
    ORXOS_TaskMessageSendTimeOut(t, &wake, ORXOS_POLL);
    ORXOS_TaskDelete(t);
}

// The name in the task-status print and the one the OS shows (top, gdb) agree on the first
// 15 characters, the most the OS keeps; a shorter name is kept whole.
TEST_F(TaskTest, ThreadsCarryTheirTaskNames) {
    ORXOS_Semaphore* go = ORXOS_CreateSemaphore(0, 0);
    // Captures the semaphore pointer by value; both tasks run this one function object and wait on
    // the same semaphore.
    std::function<void()> waiter = [go] { ORXOS_Semaphorewait(go); };
    // The first name has 13 characters and is kept whole. The second is cut after 15, to
    // "DBSDNITCollTask".
    const char* names[] = {"SyncTimerTask", "DBSDNITCollTaskWithALongerName"};
    ORXOS_TaskHandle tasks[2];
    for (int i = 0; i < 2; ++i) tasks[i] = StartTask(names[i], &waiter);
    // Nothing has been signalled yet, so both tasks still exist for the dump and for reading their
    // thread names.
    testing::internal::CaptureStdout();
    ORXOS_DisplayAllTaskStatus();
    std::string out = testing::internal::GetCapturedStdout();
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(tasks[i], nullptr);
        char osName[32] = "";
        ASSERT_EQ(pthread_getname_np(*tasks[i]->pThreadCell, osName, sizeof(osName)), 0);
        std::string printed = std::string("Task:[") + names[i] + "]";
        EXPECT_NE(out.find(printed), std::string::npos) << out;
        EXPECT_EQ(std::string(osName), std::string(names[i]).substr(0, 15));
    }
    // Two signals before the first delete, because either task may take either one. With a single
    // signal, the delete could wait for the task that did not get it.
    ORXOS_SemaphoreSignal(go);
    ORXOS_SemaphoreSignal(go);
    for (ORXOS_TaskHandle t : tasks) ORXOS_TaskDelete(t);
    ORXOS_SemaphoreDelete(go);
}

}  // namespace
