// The chip vendor's system module as the start-up calls it: one initialisation of the chip's
// common services before the other vendor modules are used.
#ifndef ORX_PLATFORM_CHIPSIM_HI_SYS_H
#define ORX_PLATFORM_CHIPSIM_HI_SYS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// 0 (HI_SUCCESS); again while initialised is also 0 and changes nothing. An injected fault
// ("HI_SYS_Init") makes it fail and leaves the module as it was. Main thread at start-up.
int32_t HI_SYS_Init(void);

// ---- Simulation controls (tests) ----
// Whether HI_SYS_Init has succeeded since power-on (or the last ORXSIM_ResetAll).
int ORXSIM_SysIsInit(void);

#ifdef __cplusplus
}
#endif

#endif
