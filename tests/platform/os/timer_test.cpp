// Periodic timers and table timers.
#include "platform/os/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string.h>
#include <vector>

#include "platform/os/memory.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

ORXOS_Ticks NowMs() { return ORXOS_GetTimeNow() / 1000; }

// Records every call of a periodic timer: its count and the time it came.
struct CallLog {
    std::mutex lock;
    std::vector<u32> counts;
    std::vector<ORXOS_Ticks> times;   // ms
    std::atomic<int> calls{0};

    void Add(u32 count) {
        std::lock_guard<std::mutex> guard(lock);
        counts.push_back(count);
        times.push_back(NowMs());
        calls.fetch_add(1);
    }
    std::vector<u32> Counts() {
        std::lock_guard<std::mutex> guard(lock);
        return counts;
    }
    ORXOS_Ticks Time(size_t n) {
        std::lock_guard<std::mutex> guard(lock);
        return times.at(n);
    }
};

void LogCall(ORXTMR_Timer*, uintptr_t log, uintptr_t, u32 count) { reinterpret_cast<CallLog*>(log)->Add(count); }


class PeriodicTimerTest : public OrxSandboxTest {
protected:
    ORXTMR_Timer* Make(u32 periodMs, ORXTMR_Callback cb = LogCall) {
        ORXTMR_Timer* timer = ORXTMR_TimerCreate(cb, periodMs, 8192, "TestTmr", 54);
        EXPECT_NE(timer, nullptr);
        if (timer != nullptr) ORXTMR_SetTmrUserParam(timer, reinterpret_cast<uintptr_t>(&log_), 0);
        return timer;
    }
    CallLog log_;
};

TEST_F(PeriodicTimerTest, CreateRefusesBadArguments) {
    struct Case {
        const char* what;
        ORXTMR_Callback cb;
        u32 period;
        u32 stack;
        const char* name;
        bool made;
    } cases[] = {
        {"no callback", nullptr, 100, 8192, "T", false},
        {"no name", LogCall, 100, 8192, nullptr, false},
        {"period 0", LogCall, 0, 8192, "T", false},
        {"stack 2048", LogCall, 100, 2048, "T", false},
        {"stack 4096", LogCall, 100, 4096, "T", true},
    };
    for (const Case& c : cases) {
        ORXTMR_Timer* timer = ORXTMR_TimerCreate(c.cb, c.period, c.stack, c.name, 54);
        EXPECT_EQ(timer != nullptr, c.made) << c.what;
        if (timer != nullptr) {
            EXPECT_EQ(ORXTMR_TimerDelete(timer), 0) << c.what;
        }
    }
}

TEST_F(PeriodicTimerTest, OperationsAnswerByState) {
    ORXTMR_Timer* timer = Make(1000);
    EXPECT_EQ(ORXTMR_TimerStop(timer), ORX_TIMER_STATE);
    EXPECT_EQ(ORXTMR_ResetTimer(timer), ORX_TIMER_STATE);
    EXPECT_EQ(ORXTMR_TimerStart(timer), ORX_OK);
    EXPECT_EQ(ORXTMR_TimerStart(timer), ORX_TIMER_STATE);
    EXPECT_EQ(ORXTMR_ResetTimer(timer), ORX_OK);
    EXPECT_EQ(ORXTMR_TimerStop(timer), ORX_OK);

    ORXTMR_Timer forged;
    memset(&forged, 0, sizeof(forged));
    for (ORXTMR_Timer* bad : {static_cast<ORXTMR_Timer*>(nullptr), &forged}) {
        EXPECT_EQ(ORXTMR_TimerStart(bad), ORX_BAD_PARAM);
        EXPECT_EQ(ORXTMR_TimerStop(bad), ORX_BAD_PARAM);
        EXPECT_EQ(ORXTMR_ResetTimer(bad), ORX_BAD_PARAM);
        EXPECT_EQ(ORXTMR_SetTmrUserParam(bad, 1, 2), ORX_BAD_PARAM);
        EXPECT_EQ(ORXTMR_TimerDelete(bad), ORX_BAD_PARAM);
    }
    EXPECT_EQ(ORXTMR_TimerDelete(timer), ORX_OK);
}

// Counts go on across a stop, and a start gives a full period before the next call.
TEST_F(PeriodicTimerTest, CountsSurviveStopAndStartGivesFullPeriod) {
    ORXTMR_Timer* timer = Make(60);
    ASSERT_EQ(ORXTMR_TimerStart(timer), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return log_.calls >= 3; }, 3000ms));
    ASSERT_EQ(ORXTMR_TimerStop(timer), 0);
    ORXTEST_LetTimePass(150ms);   // a call under way at the stop lands
    int stoppedAt = log_.calls;
    ORXTEST_LetTimePass(150ms);   // more than two periods: nothing more comes
    EXPECT_EQ(log_.calls, stoppedAt) << "a stopped timer called";

    ORXOS_Ticks started = NowMs();
    ASSERT_EQ(ORXTMR_TimerStart(timer), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return log_.calls > stoppedAt; }, 3000ms));
    EXPECT_GE(log_.Time(stoppedAt) - started, 59u) << "the first call after a start came early";
    EXPECT_EQ(ORXTMR_TimerDelete(timer), 0);

    std::vector<u32> counts = log_.Counts();
    for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], i + 1);
}

TEST_F(PeriodicTimerTest, StopDuringTheWaitCancelsThePendingCall) {
    ORXTMR_Timer* timer = Make(300);
    ASSERT_EQ(ORXTMR_TimerStart(timer), 0);
    ORXTEST_LetTimePass(100ms);   // a third of the period: the stop comes during the wait
    ASSERT_EQ(ORXTMR_TimerStop(timer), 0);
    ORXTEST_LetTimePass(500ms);   // past the period: the pending call never comes
    EXPECT_EQ(log_.calls, 0);
    EXPECT_EQ(ORXTMR_TimerDelete(timer), 0);
}

TEST_F(PeriodicTimerTest, ResetRestartsTheWholePeriod) {
    ORXTMR_Timer* timer = Make(400);
    ASSERT_EQ(ORXTMR_TimerStart(timer), 0);
    ORXTEST_LetTimePass(300ms);   // most of the period, so that the reset shows
    ASSERT_EQ(log_.calls, 0);
    ORXOS_Ticks reset = NowMs();
    ASSERT_EQ(ORXTMR_ResetTimer(timer), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return log_.calls >= 1; }, 3000ms));
    EXPECT_GE(log_.Time(0) - reset, 399u);
    EXPECT_EQ(ORXTMR_TimerDelete(timer), 0);
}

// The n-th call comes no earlier than n periods after the start, and the calls keep their order.
TEST_F(PeriodicTimerTest, ManyPeriodsNeverEarly) {
    const u32 period = 20;
    const int calls = 50;
    ORXTMR_Timer* timer = Make(period);
    ORXOS_Ticks start = NowMs();
    ASSERT_EQ(ORXTMR_TimerStart(timer), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return log_.calls >= calls; }, 10000ms));
    ORXTMR_TimerStop(timer);
    for (int n = 1; n <= calls; ++n) {
        EXPECT_GE(log_.Time(n - 1) - start, (ORXOS_Ticks)(n * period - 1)) << "call " << n << " early";
    }
    EXPECT_EQ(ORXTMR_TimerDelete(timer), 0);
}

// Callbacks that act on their own timer.
std::atomic<int> gSelfStopCalls{0};
void StopsItselfAtTwo(ORXTMR_Timer* timer, uintptr_t, uintptr_t, u32 count) {
    gSelfStopCalls.fetch_add(1);
    if (count == 2) {
        EXPECT_EQ(ORXTMR_TimerStop(timer), 0);
    }
}

TEST_F(PeriodicTimerTest, CallbackStopsItsOwnTimer) {
    gSelfStopCalls = 0;
    ORXTMR_Timer* timer = Make(30, StopsItselfAtTwo);
    ASSERT_EQ(ORXTMR_TimerStart(timer), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return gSelfStopCalls >= 2; }, 3000ms));
    ORXTEST_LetTimePass(200ms);   // several periods: no third call
    EXPECT_EQ(gSelfStopCalls, 2);
    EXPECT_EQ(ORXTMR_TimerStart(timer), 0) << "the timer should be stopped";
    EXPECT_EQ(ORXTMR_TimerDelete(timer), 0);
}

std::atomic<int> gInCallback{0};
std::atomic<int> gStopResult{-1};
void StopsItselfLate(ORXTMR_Timer* timer, uintptr_t, uintptr_t, u32) {
    gInCallback = 1;
    ORXTEST_LetTimePass(300ms);   // a callback that takes its time: the delete comes meanwhile
    gStopResult = ORXTMR_TimerStop(timer);
}

// Deleting while the callback runs must not deadlock when the callback then touches its timer.
TEST_F(PeriodicTimerTest, DeleteDuringACallbackThatStopsItsTimer) {
    gInCallback = 0;
    gStopResult = -1;
    ORXTMR_Timer* timer = Make(20, StopsItselfLate);
    ASSERT_EQ(ORXTMR_TimerStart(timer), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return gInCallback == 1; }, 3000ms));
    EXPECT_EQ(ORXTMR_TimerDelete(timer), 0);
    EXPECT_EQ(gStopResult, ORX_TIMER_STATE) << "the callback saw a timer being deleted";
}

// ---- Table timers ----

class TableTimerTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        ASSERT_EQ(ORXTMR_Init(), 0);
    }
    void TearDown() override {
        for (u8 id : ids_) {
            ORXTMR_Stop(id);
            ORXTMR_Delete(id);
        }
        // Every owner waits on the one release semaphore: release them all before joining,
        // since any of them may take any of the signals.
        for (size_t i = 0; i < tasks_.size(); ++i) ORXOS_SemaphoreSignal(release_);
        for (ORXOS_TaskHandle task : tasks_) ORXOS_TaskDelete(task);
        if (release_ != nullptr) ORXOS_SemaphoreDelete(release_);
        OrxSandboxTest::TearDown();
    }
    u8 NewSlot() {
        u8 id = 0xFF;
        EXPECT_EQ(ORXTMR_Create(&id), 0);
        ids_.push_back(id);
        return id;
    }
    static void Idle(void* release) { ORXOS_Semaphorewait(static_cast<ORXOS_Semaphore*>(release)); }
    // A task that only holds a queue; the test reads the queue itself.
    ORXOS_TaskHandle NewOwner(u32 msgSize, u32 depth) {
        if (release_ == nullptr) release_ = ORXOS_CreateSemaphore(0, 0);
        ORXOS_TaskParams params = {Idle, release_, 16384, 36, "TmrOwner", 1, 0, 0, msgSize, depth};
        ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
        EXPECT_NE(task, nullptr);
        tasks_.push_back(task);
        return task;
    }
    bool Receive(ORXOS_TaskHandle owner, void* buf, u32 ms) {
        ORXOS_Ticks deadline;
        return ORXOS_TaskMessageReceiveTimeout(owner, buf, ORXOS_DeadlineInMs(&deadline, ms)) == 0;
    }
    ORXOS_Ticks Ms(u32 ms) { return ORXOS_ConvertMs2Ticks(ms); }

    std::vector<u8> ids_;
    std::vector<ORXOS_TaskHandle> tasks_;
    ORXOS_Semaphore* release_ = nullptr;
};

TEST_F(TableTimerTest, SixtySlotsThenNoMore) {
    for (u32 i = 0; i < ORXTMR_TABLE_SLOTS; ++i) EXPECT_EQ(NewSlot(), i);
    u8 id = 0;
    EXPECT_EQ(ORXTMR_Create(&id), ORX_NO_SLOT);
    ASSERT_EQ(ORXTMR_Delete(17), 0);
    EXPECT_EQ(ORXTMR_Create(&id), 0);
    EXPECT_EQ(id, 17) << "the lowest free slot";
}

TEST_F(TableTimerTest, OperationsRefuseBadIdsAndStates) {
    u8 id = NewSlot();
    u8 freeId = NewSlot();
    ASSERT_EQ(ORXTMR_Delete(freeId), 0);
    ASSERT_EQ(ORXTMR_Start(id, Ms(5000), 1), 0);
    struct Case {
        const char* what;
        int result;
        int expected;
    } cases[] = {
        {"create without pointer", ORXTMR_Create(nullptr), ORX_BAD_PARAM},
        {"start id 60", ORXTMR_Start(60, Ms(10), 1), ORX_BAD_PARAM},
        {"start 0 ticks", ORXTMR_Start(freeId, 0, 1), ORX_BAD_PARAM},
        {"start a free slot", ORXTMR_Start(freeId, Ms(10), 1), ORX_NO_SLOT},
        {"start a running slot", ORXTMR_Start(id, Ms(10), 1), ORX_NO_SLOT},
        {"start with null callback", ORXTMR_StartWithCB(id, Ms(10), nullptr), ORX_BAD_PARAM},
        {"owner null", ORXTMR_SetOwnerTask(id, nullptr), ORX_BAD_PARAM},
        {"owner id 60", ORXTMR_SetOwnerTask(60, ORXOS_GetTaskId()), ORX_BAD_PARAM},
        {"stop id 60", ORXTMR_Stop(60), ORX_BAD_PARAM},
        {"stop a free slot", ORXTMR_Stop(freeId), ORX_NO_SLOT},
        {"delete a running slot", ORXTMR_Delete(id), ORX_NO_SLOT},
        {"delete a free slot", ORXTMR_Delete(freeId), ORX_NO_SLOT},
        {"delete id 60", ORXTMR_Delete(60), ORX_BAD_PARAM},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST_F(TableTimerTest, ExpiryPostsTheValueAndTheSlotCanBeRearmed) {
    ORXOS_TaskHandle owner = NewOwner(4, 4);
    u8 id = NewSlot();
    for (u32 value : {7u, 8u}) {
        ASSERT_EQ(ORXTMR_Start(id, Ms(200), value), 0);
        ASSERT_EQ(ORXTMR_SetOwnerTask(id, owner), 0);
        u32 got = 0;
        ASSERT_TRUE(Receive(owner, &got, 5000));
        EXPECT_EQ(got, value);
    }
}

// The counting tasks sleep until the nearest deadline: a slot started after a far one still
// expires in its own time, and slots expire in the order of their deadlines.
TEST_F(TableTimerTest, ALaterStartWithANearerDeadlineExpiresFirst) {
    ORXOS_TaskHandle owner = NewOwner(4, 4);
    u8 far = NewSlot();
    u8 near = NewSlot();
    ASSERT_EQ(ORXTMR_Start(far, Ms(600), 1), 0);
    ASSERT_EQ(ORXTMR_SetOwnerTask(far, owner), 0);
    ASSERT_EQ(ORXTMR_Start(near, Ms(100), 2), 0);
    ASSERT_EQ(ORXTMR_SetOwnerTask(near, owner), 0);
    u32 got = 0;
    ASSERT_TRUE(Receive(owner, &got, 5000));
    EXPECT_EQ(got, 2u) << "the nearer deadline waited for the farther one";
    ASSERT_TRUE(Receive(owner, &got, 5000));
    EXPECT_EQ(got, 1u);
}

// A queue of wider messages gets the 4-byte value and zeros, never bytes from beyond it.
TEST_F(TableTimerTest, WideQueueGetsTheValueAndZeros) {
    ORXOS_TaskHandle owner = NewOwner(24, 2);
    u8 id = NewSlot();
    ASSERT_EQ(ORXTMR_Start(id, Ms(200), 0x01020304u), 0);
    ASSERT_EQ(ORXTMR_SetOwnerTask(id, owner), 0);
    u8 got[24];
    memset(got, 0xAA, sizeof(got));
    ASSERT_TRUE(Receive(owner, got, 5000));
    u32 value = 0;
    memcpy(&value, got, 4);
    EXPECT_EQ(value, 0x01020304u);
    for (size_t i = 4; i < sizeof(got); ++i) EXPECT_EQ(got[i], 0) << "byte " << i;
}

TEST_F(TableTimerTest, ExpiryThatCannotBePostedIsCountedAndTheSlotIsCreated) {
    ORXOS_TaskHandle full = NewOwner(4, 1);
    u32 filler = 99;
    ASSERT_EQ(ORXOS_TaskMessageSendTimeOut(full, &filler, ORXOS_POLL), 0);
    struct Case {
        const char* what;
        ORXOS_TaskHandle owner;
    } cases[] = {{"full queue", full}, {"owner without queue", NewOwner(0, 0)}, {"no owner", nullptr}};
    u8 id = NewSlot();
    for (const Case& c : cases) {
        u32 lost = ORXTMR_GetLostExpiryCount();
        ASSERT_EQ(ORXTMR_Start(id, Ms(200), 5), 0);
        if (c.owner != nullptr) {
            ASSERT_EQ(ORXTMR_SetOwnerTask(id, c.owner), 0);
        }
        EXPECT_TRUE(ORXTEST_WaitUntil([&] { return ORXTMR_GetLostExpiryCount() > lost; }, 5000ms)) << c.what;
        EXPECT_TRUE(ORXTEST_WaitUntil([&] { return ORXTMR_Start(id, Ms(60000), 5) == 0; }, 1000ms)) << c.what;
        ASSERT_EQ(ORXTMR_Stop(id), 0);
    }
    u32 got = 0;
    ASSERT_TRUE(Receive(full, &got, 100));
    EXPECT_EQ(got, filler);
}

TEST_F(TableTimerTest, StoppedSlotPostsNothing) {
    ORXOS_TaskHandle owner = NewOwner(4, 4);
    u8 id = NewSlot();
    ASSERT_EQ(ORXTMR_Start(id, Ms(100), 3), 0);
    ASSERT_EQ(ORXTMR_SetOwnerTask(id, owner), 0);
    ASSERT_EQ(ORXTMR_Stop(id), 0);
    u32 got = 0;
    EXPECT_FALSE(Receive(owner, &got, 400));
    EXPECT_EQ(ORXTMR_Delete(id), 0);
}

std::atomic<int> gSlotCallbacks{0};
void CountSlot(u8) { gSlotCallbacks.fetch_add(1); }

TEST_F(TableTimerTest, CallbackInPlaceOfTheMessage) {
    gSlotCallbacks = 0;
    u8 id = NewSlot();
    ASSERT_EQ(ORXTMR_StartWithCB(id, Ms(10), CountSlot), 0);
    EXPECT_TRUE(ORXTEST_WaitUntil([] { return gSlotCallbacks == 1; }, 5000ms));
}

// The counting task held up (here by a callback that takes its time, on the box by a busy
// processor) owes the steps of that while; a slot started meanwhile still runs its whole time.
std::atomic<int> gHolding{0};
void HoldTheCountingTask(u8) {
    gHolding = 1;
    ORXTEST_LetTimePass(500ms);   // the time the counting task is held up
}

TEST_F(TableTimerTest, AHeldUpCountingTaskDoesNotShortenASlotStartedMeanwhile) {
    ORXOS_TaskHandle owner = NewOwner(4, 4);
    u8 holder = NewSlot();
    u8 id = NewSlot();
    gHolding = 0;
    ASSERT_EQ(ORXTMR_StartWithCB(holder, Ms(1), HoldTheCountingTask), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return gHolding == 1; }, 5000ms));   // holding the task now
    ASSERT_EQ(ORXTMR_Start(id, Ms(300), 9), 0);          // waits for the callback's end
    ORXOS_Ticks started = ORXOS_GetTimeNow();
    ASSERT_EQ(ORXTMR_SetOwnerTask(id, owner), 0);
    u32 got = 0;
    ASSERT_TRUE(Receive(owner, &got, 5000));
    EXPECT_EQ(got, 9u);
    EXPECT_GE(ORXOS_GetTimeNow() - started, Ms(250)) << "the slot expired early";
}

}  // namespace
