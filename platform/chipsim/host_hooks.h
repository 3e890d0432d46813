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
// Writes what the user sees, as the application knows it, into text (at most size bytes with
// the terminating zero) as words for the state request: "dialogs=ID,ID,..." (the dialogs
// open, top first; "-" none) and "popup=ID" (the string id of the popup or message shown;
// "-" none); 0 on success. Set by the application when its screens exist.
typedef int (*ORXSIM_UiStateHook)(char* text, size_t size);

struct ORXSIM_HostHooks {
    ORXSIM_ScreenshotHook pfScreenshot;
    ORXSIM_PoolsHook pfPools;
    ORXSIM_UiStateHook pfUiState;
};

void ORXSIM_SetScreenshotHook(ORXSIM_ScreenshotHook hook);
void ORXSIM_SetPoolsHook(ORXSIM_PoolsHook hook);
void ORXSIM_SetUiStateHook(ORXSIM_UiStateHook hook);
// The hooks set now; unset ones are null.
ORXSIM_HostHooks ORXSIM_GetHostHooks();

#endif
