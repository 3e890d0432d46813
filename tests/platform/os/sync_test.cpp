// Semaphores with deadlines, recursive mutexes with their owner lists, mutex deletion that is
// refused while held, the clock conversions and the C library wrappers.
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <chrono>

#include "os_test_util.h"
#include "platform/chipsim/sandbox.h"
#include "platform/os/sync.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"

namespace {

// Checks semaphores and mutexes, then the clock and C library helpers. Where a second task is
// needed, semaphores mostly pass the turn between it and the main thread, so that a check meets a
// known state without relying on sleeps. A task is deleted before the semaphores and mutexes it
// uses, because that delete waits for its body to finish. Waits, locks and unlocks answer 0 or -1,
// while a refused mutex delete answers ORX_DESTROY_FAILED.
class SyncTest : public OrxSandboxTest {};

TEST_F(SyncTest, SemaphorePolls) {
    ORXOS_Semaphore* empty = ORXOS_CreateSemaphore(0, 0);
    ORXOS_Semaphore* one = ORXOS_CreateSemaphore(1, 1);
    EXPECT_EQ(ORXOS_SemaphorewaitTimeout(empty, ORXOS_POLL), -1);
    EXPECT_EQ(ORXOS_SemaphorewaitTimeout(one, ORXOS_POLL), 0);
    // The poll above took the only count, so 0 is left.
    EXPECT_EQ(ORXOS_Getsemaphorevalue(one), 0);
    // Time 0 is long past, so a deadline of 0 acts as a poll and gives -1 at once on an empty
    // semaphore.
    ORXOS_Ticks zero = 0;
    EXPECT_EQ(ORXOS_SemaphorewaitTimeout(empty, &zero), -1);
    EXPECT_EQ(ORXOS_CreateSemaphore(1, 2), nullptr);
    EXPECT_EQ(ORXOS_SemaphorewaitTimeout(nullptr, ORXOS_POLL), -1);
    ORXOS_SemaphoreDelete(empty);
    ORXOS_SemaphoreDelete(one);
}

TEST_F(SyncTest, SemaphoreDeadlineAndEarlySignal) {
    ORXOS_Semaphore* sem = ORXOS_CreateSemaphore(0, 0);
    ORXOS_Ticks deadline;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ORXOS_SemaphorewaitTimeout(sem, ORXOS_DeadlineInMs(&deadline, 250)), -1);
    // The 10 ms of slack covers the difference between the real-time clock of the deadline and the
    // steady clock used here.
    EXPECT_GE(SecondsSince(start), 0.24);

    std::function<void()> signaller = [&] {
        ORXTEST_LetTimePass(std::chrono::milliseconds(100));   // the signal comes during the wait
        ORXOS_SemaphoreSignal(sem);
    };
    ORXOS_TaskHandle t = StartTask("Signaller", &signaller);
    // The deadline is set anew, 10 s ahead, while the signal comes after about 100 ms.
    EXPECT_EQ(ORXOS_SemaphorewaitTimeout(sem, ORXOS_DeadlineInMs(&deadline, 10000)), 0)
        << "the signal ends the wait; a time-out would give -1";
    ORXOS_TaskDelete(t);
    ORXOS_SemaphoreDelete(sem);
}

TEST_F(SyncTest, RecursiveMutexTracksEveryLock) {
    ORXOS_Mutex* m = ORXOS_CreateMutex(0);
    ORXOS_Semaphore* step = ORXOS_CreateSemaphore(0, 0);
    ORXOS_Semaphore* done = ORXOS_CreateSemaphore(0, 0);
    // The holder stores each count before the signal that announces it, and the main thread reads
    // them after its last wait.
    std::atomic<int> counts[4];
    std::function<void()> holder = [&] {
        ORXOS_TaskHandle self = ORXOS_GetTaskId();
        // The same task locks three times. A mutex that was not recursive would stop it at the
        // second lock.
        for (int i = 0; i < 3; ++i) ORXOS_MutexLock(m);
        counts[0] = (int)ORXOS_MutexOwnerCount(m, self);
        for (int i = 1; i <= 3; ++i) {
            // Each turn reports, waits until the main thread has tried the lock, and then unlocks
            // once, so the owner count goes 3, 2, 1, 0.
            ORXOS_SemaphoreSignal(done);
            ORXOS_Semaphorewait(step);
            ORXOS_MutexUnLock(m);
            counts[i] = (int)ORXOS_MutexOwnerCount(m, self);
        }
        ORXOS_SemaphoreSignal(done);
    };
    ORXOS_TaskHandle t = StartTask("Holder", &holder);
    // Tries the lock after 0, 1 and 2 unlocks. Each try must fail, because only the third unlock
    // frees the mutex.
    for (int i = 0; i < 3; ++i) {
        ORXOS_Semaphorewait(done);
        EXPECT_EQ(ORXOS_MutexTryLock(m), -1) << "still held after " << i << " unlocks";
        ORXOS_SemaphoreSignal(step);
    }
    // This fourth signal follows the last unlock, so all the counts are stored and the mutex is
    // free.
    ORXOS_Semaphorewait(done);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[3], 0);
    EXPECT_EQ(ORXOS_MutexTryLock(m), 0);
    // Without this unlock the main thread would be the holder and the delete below would be
    // refused.
    EXPECT_EQ(ORXOS_MutexUnLock(m), 0);
    ORXOS_TaskDelete(t);
    EXPECT_EQ(ORXOS_Mutex_Delete(m), 0);
    ORXOS_SemaphoreDelete(step);
    ORXOS_SemaphoreDelete(done);
}

TEST_F(SyncTest, MutexDeleteIsRefusedWhileHeld) {
    ORXOS_Mutex* m = ORXOS_CreateMutex(1);
    ORXOS_MutexLock(m);
    EXPECT_EQ(ORXOS_Mutex_Delete(m), ORX_DESTROY_FAILED);   // the caller still holds it
    ORXOS_MutexUnLock(m);

    // One semaphore tells the main thread that the task has the mutex; the other keeps it held
    // while the delete is tried.
    ORXOS_Semaphore* locked = ORXOS_CreateSemaphore(0, 0);
    ORXOS_Semaphore* release = ORXOS_CreateSemaphore(0, 0);
    std::function<void()> other = [&] {
        ORXOS_MutexLock(m);
        ORXOS_SemaphoreSignal(locked);
        ORXOS_Semaphorewait(release);
        ORXOS_MutexUnLock(m);
    };
    ORXOS_TaskHandle t = StartTask("Other", &other);
    ORXOS_Semaphorewait(locked);
    EXPECT_EQ(ORXOS_Mutex_Delete(m), ORX_DESTROY_FAILED);   // returns at once, no spinning
    ORXOS_SemaphoreSignal(release);
    // Waits for the task to end and so for its unlock; before that, the next delete could still be
    // refused.
    ORXOS_TaskDelete(t);
    EXPECT_EQ(ORXOS_Mutex_Delete(m), 0);
    EXPECT_EQ(ORXOS_Mutex_Delete(nullptr), 0);
    EXPECT_EQ(ORXOS_CreateMutex(2), nullptr);
    ORXOS_SemaphoreDelete(locked);
    ORXOS_SemaphoreDelete(release);
}

TEST_F(SyncTest, UnlockByANonHolderFails) {
    ORXOS_Mutex* m = ORXOS_CreateMutex(0);
    // Nobody has locked this mutex, so the unlock fails instead of leaving it in an odd state.
    EXPECT_EQ(ORXOS_MutexUnLock(m), -1);
    ORXOS_Mutex_Delete(m);
}

TEST_F(SyncTest, ClockConversions) {
    // A tick is a microsecond: 1500 ms become 1500000 ticks. The way back drops the fraction, so
    // 1999 ticks give 1 ms.
    EXPECT_EQ(ORXOS_ConvertMs2Ticks(1500), 1500000u);
    EXPECT_EQ(ORXOS_ConvertTicks2Ms(1999), 1u);
    EXPECT_EQ(ORXOS_GetTicksPerSecond(), 1000000u);
    EXPECT_EQ(ORXOS_CheckTimeAfter(2, 1), 1);
    EXPECT_EQ(ORXOS_CheckTimeAfter(1, 1), 0);
    EXPECT_EQ(ORXOS_CheckTimeAfter(1, 2), 0);
    // Tick differences are unsigned: 1 - 2 wraps to a value with all 64 bits set, not to a
    // negative one.
    EXPECT_EQ(ORXOS_TimeMinus(1, 2), ~0ull);
    ORXOS_Ticks now = ORXOS_GetTimeNow();
    // The clock counts from the Unix epoch; one that counted from boot would stay far below 1.6
    // billion seconds.
    EXPECT_GT(now, 1600000000ull * 1000000ull);
}

// A deadline splits into the seconds (low 32 bits) and microseconds of the real-time clock.
TEST_F(SyncTest, DeadlineConvertsToSecondsAndMicroseconds) {
    const struct {
        ORXOS_Ticks deadline;
        long seconds, micros;
    } cases[] = {
        {0, 0, 0},
        {1500000, 1, 500000},
        {999999, 0, 999999},
        {(ORXOS_Ticks)0x100000002ull * 1000000u + 7, 2, 7},
    };
    // In the last case the seconds are 2^32 + 2, of which the low 32 bits leave 2, while the 7
    // microseconds stay whole.
    for (const auto& c : cases) {
        struct timeval tv;
        ORXOS_Clockt2Timeval(c.deadline, &tv);
        EXPECT_EQ((long)tv.tv_sec, c.seconds) << c.deadline;
        EXPECT_EQ((long)tv.tv_usec, c.micros) << c.deadline;
    }
}

// The two clock readers without a caller read the same clock in milliseconds.
TEST_F(SyncTest, MillisecondReadersFollowTheClock) {
    u32 before = (u32)(ORXOS_GetTimeNow() / 1000u);
    u32 ms = NewClkHalGetTimeNow();
    u32 after = (u32)(ORXOS_GetTimeNow() / 1000u);
    // Unsigned differences survive a wrap between the reads: from 0xFFFFFFFF to 1 is 2, where a
    // direct comparison of the readings would fail.
    EXPECT_LE(ms - before, after - before) << "wrapping 32-bit milliseconds between two clock reads";
    int within = gettime();
    EXPECT_GE(within, 0);
    EXPECT_LE(within, 1000);
}

TEST_F(SyncTest, ComSystemReportsFailures) {
    // The command is an argument list closed by a null pointer. 0x7f is 127, the usual exit status
    // for a command that was not found.
    const char* unknown[] = {"format-host-disk", "/dev/sda", nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(COM_System(unknown), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Call [COM_System] return [0x0000007f]"), std::string::npos) << out;
    const char* syncCmd[] = {"sync", nullptr};
    EXPECT_EQ(COM_System(syncCmd), 0);
}

TEST_F(SyncTest, ComSnPrintfCutsAndTerminates) {
    char buffer[6];
    memset(buffer, 'x', sizeof(buffer));
    // The result is the full length of "abc-1234", 8, as with snprintf. Six bytes hold five
    // characters and the closing zero.
    EXPECT_EQ(COM_SnPrintf(buffer, sizeof(buffer), "%s-%d", "abc", 1234), 8);
    EXPECT_STREQ(buffer, "abc-1");
    // Size 0 writes nothing, not even a zero, yet still returns the length of "7".
    EXPECT_EQ(COM_SnPrintf(buffer, 0, "%d", 7), 1);
    EXPECT_STREQ(buffer, "abc-1");
}

}  // namespace
