// Scan control of the functional layer and the cable defaults.
#ifndef ORX_APP_SCAN_CONTROL_H
#define ORX_APP_SCAN_CONTROL_H

#include "platform/os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Tunes the home carrier and reads its lock one second later: 1 locked, 0 not. Main thread.
u32 ORXFUN_CheckSignalAvailabilityForNITDetection(void);

#ifdef __cplusplus
}
#endif

#endif
