// The one place where the application's real-time waits and timer periods are shortened on the
// PC: the setting ORX_APP_TIMESCALE (default 1) divides every one of them, so whole-box tests
// can run the start-up pauses, the sleep countdown and the deferred saves in a fraction of the
// time. The product's constants stay as they are; on the box the factor is 1.
#ifndef ORX_APP_APP_TIMESCALE_H
#define ORX_APP_APP_TIMESCALE_H

#include "platform/os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// A wait or period of `ms` milliseconds as the application takes it: ms divided by the factor,
// never below 1 ms for a non-zero wait (a wait of 0 stays 0). Any task.
u32 ORXAPP_ScaledMs(u32 ms);
// The factor in use (1 unless ORX_APP_TIMESCALE holds a whole number above 1).
u32 ORXAPP_TimeScale(void);

#ifdef __cplusplus
}
#endif

#endif
