// The UI task running and idle, and the wake-up timer table started with no timers in it: where
// the timer screens' and the timer actions' tests begin.
#ifndef ORX_TESTS_SUPPORT_TIMER_UI_H
#define ORX_TESTS_SUPPORT_TIMER_UI_H

#include "app/wakeup_timers.h"
#include "support/ui_harness.h"

inline void ORXTEST_StartUiWithNoTimers() {
    ORXTEST_StartUi();
    ORXTEST_ResetUi();
    ORXWKTMR_Init(nullptr);
    ORXWKTMR_DeleteAllWkTmr();
}

#endif
