// The one seam through which the host's tools look into the running box beyond the simulated
// hardware: the product sets each hook when the part that serves it starts, the control socket
// calls them on its own thread. The hooks are set one by one because different parts serve
// them; null unsets a hook. Any thread.
#ifndef ORX_PLATFORM_CHIPSIM_HOST_HOOKS_H
#define ORX_PLATFORM_CHIPSIM_HOST_HOOKS_H

#include <stddef.h>

// Writes the composed screen, as the last flip left it, as a PNG file at a path on the PC
// (given by the developer, not a box path); 0 on success.
typedef int (*ORXSIM_ScreenshotHook)(const char* pngPath);
// Writes one line on the module pools (live blocks of each pool) into text, at most size
// bytes with the terminating zero; 0 on success.
typedef int (*ORXSIM_PoolsHook)(char* text, size_t size);

struct ORXSIM_HostHooks {
    ORXSIM_ScreenshotHook pfScreenshot;
    ORXSIM_PoolsHook pfPools;
};

void ORXSIM_SetScreenshotHook(ORXSIM_ScreenshotHook hook);
void ORXSIM_SetPoolsHook(ORXSIM_PoolsHook hook);
// The hooks set now; unset ones are null.
ORXSIM_HostHooks ORXSIM_GetHostHooks();

#endif
