// The calls that the graphics framework makes up into the application, the PVR, the database
// and the remote-control layers. Those layers are linked into the same library; until one of
// them is present its entry stays null and the framework takes the plain behaviour noted at
// each helper (the one the application's switch-off case gives).
#ifndef ORX_GFX_APP_SERVICES_H
#define ORX_GFX_APP_SERVICES_H

#include <string.h>

#include "db/user_db.h"
#include "gfx/areas.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/irrx.h"

struct ORXGFX_Dlg;

extern "C" {
int ORXGEN_LockVp(ORXGFX_Vp* area) __attribute__((weak));
int ORXGEN_UnLockVp(ORXGFX_Vp* area, const ORXGFX_Rect* rect) __attribute__((weak));
u32 ORXAPP_GetMuteState(void) __attribute__((weak));
u32 PVRFUN_IsRecordingInProgress(void) __attribute__((weak));
u16 ORXAPP_GetCurRecServiceAsl(void) __attribute__((weak));
void ORXAPP_CHANBAN_DialogUpdateInfoOnDisplay(ORXGFX_Dlg* dlg) __attribute__((weak));
void ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo(void) __attribute__((weak));
void ORXAPP_AUTOSCAN_DialogDrawTuningParams(u32 flag) __attribute__((weak));
}

// The application's lock: the area's lock count.
inline int ORXGFXAPP_LockVp(ORXGFX_Vp* area) { return ORXGEN_LockVp ? ORXGEN_LockVp(area) : ORXGFX_LockVp(area); }

// The application's unlock; no rectangle means the full screen.
inline int ORXGFXAPP_UnLockVp(ORXGFX_Vp* area, const ORXGFX_Rect* rect) {
    if (ORXGEN_UnLockVp) return ORXGEN_UnLockVp(area, rect);
    static const ORXGFX_Rect screen = {0, 0, 720, 576};
    return ORXGFX_UnLockVp(area, rect ? rect : &screen);
}

inline void ORXGFXAPP_RefuseRemote(void) { ORX_IRRX_DisableRCUKey(); }
inline void ORXGFXAPP_AcceptRemote(void) { ORX_IRRX_EnableRCUKey(); }
// Sound on (1) unless the application says it is muted (0).
inline u32 ORXGFXAPP_GetMuteState(void) { return ORXAPP_GetMuteState ? ORXAPP_GetMuteState() : 1; }
inline bool ORXGFXAPP_IsRecording(void) { return PVRFUN_IsRecordingInProgress && PVRFUN_IsRecordingInProgress(); }
inline bool ORXGFXAPP_IsWatchingRecordedService(void) {
    return ORXAPP_GetCurRecServiceAsl && ORXDB_GetCurrentWatchingASLIndex() == ORXAPP_GetCurRecServiceAsl();
}
// The demodulator's status of the tuned carrier.
inline int ORXGFXAPP_GetDemodStatus(ORXDEMOD_TuneParams* status) { return (int)ORXDEMOD_GetStatus(0, status); }
// The factory service menu's state; never active in this configuration.
inline u32 ORXGFXAPP_ServiceMenuActive(void) { return IsServiceMenuActive ? IsServiceMenuActive() : 0; }

#endif
