// Dialog timers: ids and list order, expiries that queue up while the UI task is busy, and
// the expiry of a timer that is gone.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/dialog_timers.h"
#include "gfx/gfx_layer.h"
#include "platform/os/task.h"
#include "tests/gfx/dialog_fixture.h"

namespace {

TEST_F(DialogTest, TimerIdsAreReusedAndListOrderKept) {
    Ui([] {
        // None of the timers in this test is started, so ids and links change only through the
        // calls made here and the period of 1000 plays no part.
        ORXGFX_Dlg* d = OpenDialog(12);
        ORXGFX_DlgTimerRec* t0 = ORXGFX_TimerCreate(d, 1000);
        ORXGFX_DlgTimerRec* t1 = ORXGFX_TimerCreate(d, 1000);
        ASSERT_TRUE(t0 && t1);
        EXPECT_EQ(t0->ui2Id, 0);
        EXPECT_EQ(t1->ui2Id, 1);
        ORXGFX_TimerDelete(t0);
        // The freed id 0 is handed out again, but the new record goes to the tail. List order is
        // therefore creation order and not id order: t1 (id 1) stays first and the new timer (id
        // 0) is last.
        ORXGFX_DlgTimerRec* again = ORXGFX_TimerCreate(d, 1000);
        EXPECT_EQ(again->ui2Id, 0) << "the lowest free id";
        EXPECT_EQ(d->pstFirstTimer, t1);
        EXPECT_EQ(d->pstLastTimer, again);
        // Deleting the tail has to move pstLastTimer back to its predecessor. If it still pointed
        // at t2, the next create would link t3 behind a deleted record and again->pstNext would
        // not reach it.
        ORXGFX_DlgTimerRec* t2 = ORXGFX_TimerCreate(d, 1000);
        ORXGFX_TimerDelete(t2);   // the last of three
        EXPECT_EQ(d->pstLastTimer, again);
        ORXGFX_DlgTimerRec* t3 = ORXGFX_TimerCreate(d, 1000);
        EXPECT_EQ(again->pstNext, t3) << "appended after the second";
        ORXGFX_TimerCreate(d, 1000);
        ORXGFX_TimerCreate(d, 1000);
        // Ids 0 to 4 are now taken by t1, again, t3 and the two timers just made. The free-id
        // search then answers 5, one past the highest id, which means none is free.
        EXPECT_EQ(ORXGFX_GetFreeTimerId(d), 5u);
        EXPECT_EQ(ORXGFX_TimerCreate(d, 1000), nullptr) << "no sixth timer";
        EXPECT_EQ(ORXGFX_TimerCreate(nullptr, 1000), nullptr);
        EXPECT_EQ(ORXGFX_TimerCreate(ORXGFX_NO_DLG, 1000), nullptr) << "a dialog that was never created";
        ORXGFX_DeleteDialog(d, 0, 0);   // stops and deletes all five
    });
}

TEST_F(DialogTest, ExpiriesWhileTheUiTaskIsBusyArriveWithGrowingCounts) {
    ORXGFX_Dlg* d = nullptr;
    Ui([&] {
        d = OpenDialog(13);
        // With a period of 100 ms about six expiries fall into the 650 ms in which this lambda
        // holds the UI task.
        ORXGFX_TimerStart(ORXGFX_TimerCreate(d, 100));
        ORXTEST_LetTimePass(std::chrono::milliseconds(650));   // busy: the expiries queue up
    });
    // Declared outside the polling lambda, so that values taken in different polls add up to one
    // sequence.
    std::vector<uintptr_t> counts;
    ORXTEST_WaitUntil(
        [&] {
            for (const HookCall& c : TakeHookCalls())
                if (c.event == ORXGFX_EVT_TIMER) {
                    EXPECT_EQ(c.id, 0u);
                    counts.push_back(c.value);
                }
            return counts.size() >= 3 && counts.back() > counts.front();   // one came after the busy while
        },
        std::chrono::seconds(5), std::chrono::milliseconds(20));
    ASSERT_GE(counts.size(), 3u);
    // Neighbours may be equal, because expiries handled one right after the other can carry the
    // same count. Only the last is required to exceed the first.
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_GE(counts[i], counts[i - 1]);
    EXPECT_GT(counts.back(), counts.front());
}

TEST_F(DialogTest, TimerMessageForADeletedTimerIsDropped) {
    struct Case { const char* name; bool closeDialog; bool reuseRecord; } cases[] = {
        {"timer deleted, dialog open", false, false},
        {"dialog closed", true, false},
        {"record reused by a new timer", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORXTEST_ResetUi();
        TakeHookCalls();
        ORXGFX_Dlg* fresh = nullptr;
        Ui([&] {
            ORXGFX_Dlg* d = OpenDialog(14);
            ORXGFX_DlgTimerRec* t = ORXGFX_TimerCreate(d, 1000);
            // The message names its timer by the address of the record and by its serial. In the
            // third case a new timer may sit at the same address, so the address alone could not
            // tell the two apart.
            APPLCOM_Msg m = Msg(ORXGFX_CLASS_TIMER, 0, 0, reinterpret_cast<uintptr_t>(t));
            m.data1 = t->ui4Serial;
            // As if the timer had expired just before its deletion: the message waits in the queue.
            ORXOS_TaskMessageSendTimeOut(gptskGfx, &m, ORXOS_POLL);
            if (c.closeDialog) ORXGFX_DeleteDialog(d, 0, 0);
            else ORXGFX_TimerDelete(t);
            if (c.reuseRecord) {
                fresh = OpenDialog(15);
                // This timer is not started either, so a timer event seen by the hook could only
                // come from the message queued above.
                ORXGFX_TimerCreate(fresh, 1000);
            }
        });
        for (const HookCall& h : TakeHookCalls()) EXPECT_NE(h.event, (u32)ORXGFX_EVT_TIMER);
    }
}

}  // namespace
