// The UI task running and idle, the wake-up timer table started with no timers in it, and the
// box's clock at local offset 0 whatever an earlier test left: where the timer screens' and the
// timer actions' tests begin.
#ifndef ORX_TESTS_SUPPORT_TIMER_UI_H
#define ORX_TESTS_SUPPORT_TIMER_UI_H

#include "app/wakeup_timers.h"
#include "si/time_manager.h"
#include "support/ui_harness.h"

inline void ORXTEST_StartUiWithNoTimers() {
    ORXTEST_StartUi();
    ORXTEST_ResetUi();
    ORXWKTMR_Init(nullptr);
    ORXWKTMR_DeleteAllWkTmr();
    ORXTOTMGR_SetDefaultOffset(0);
}

#endif
