// The calls that the graphics framework makes up into the application, the PVR and the
// screens. The application fills the table at start-up (ORXGFX_RegisterAppServices); an entry
// left unset gives the plain behaviour noted at its helper below (the one the application's
// switch-off case gives).
#ifndef ORX_GFX_APP_SERVICES_H
#define ORX_GFX_APP_SERVICES_H

#include "gfx/areas.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/os_types.h"

struct ORXGFX_Dlg;

struct ORXGFX_AppServices {
    // ORXGEN_LockVp, ORXGEN_UnLockVp (area, rectangle or null for the full screen).
    int (*pfLockVp)(ORXGFX_Vp* area);
    int (*pfUnLockVp)(ORXGFX_Vp* area, const ORXGFX_Rect* rect);
    // ORXAPP_GetMuteState: 0 muted.
    u32 (*pfGetMuteState)(void);
    // PVRFUN_IsRecordingInProgress, ORXAPP_GetCurRecServiceAsl.
    u32 (*pfIsRecordingInProgress)(void);
    u16 (*pfGetCurRecServiceAsl)(void);
    // ORXAPP_CHANBAN_DialogUpdateInfoOnDisplay (the banner dialog).
    void (*pfChanBanUpdateInfoOnDisplay)(ORXGFX_Dlg* dlg);
    // ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo, ORXAPP_AUTOSCAN_DialogDrawTuningParams (flag).
    void (*pfAutoScanUpdateTuningProgUIInfo)(void);
    void (*pfAutoScanDrawTuningParams)(u32 flag);
    // IsServiceMenuActive: non-zero while the factory service menu owns the box.
    u32 (*pfIsServiceMenuActive)(void);
};

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread (or a test); the table is copied, a null table unsets every entry.
void ORXGFX_RegisterAppServices(const ORXGFX_AppServices* services);
// The table in use, for a layer that adds its entries to those already registered.
void ORXGFX_GetAppServices(ORXGFX_AppServices* services);

// The helpers the framework calls, any drawing task.
// The application's lock; without it the area's lock count.
int ORXGFXAPP_LockVp(ORXGFX_Vp* area);
// The application's unlock; without it the area's, no rectangle meaning the full screen.
int ORXGFXAPP_UnLockVp(ORXGFX_Vp* area, const ORXGFX_Rect* rect);
void ORXGFXAPP_RefuseRemote(void);
void ORXGFXAPP_AcceptRemote(void);
// Sound on (1) unless the application says it is muted (0).
u32 ORXGFXAPP_GetMuteState(void);
// False without the PVR.
bool ORXGFXAPP_IsRecording(void);
bool ORXGFXAPP_IsWatchingRecordedService(void);
// The demodulator's status of the tuned carrier.
int ORXGFXAPP_GetDemodStatus(ORXDEMOD_TuneParams* status);
// The factory service menu's state; never active without the entry.
u32 ORXGFXAPP_ServiceMenuActive(void);
// The screens' redraws on a locked service, a failed carrier and new tuning parameters;
// nothing without their entries.
void ORXGFXAPP_ChanBanUpdateInfoOnDisplay(ORXGFX_Dlg* dlg);
void ORXGFXAPP_AutoScanUpdateTuningProgUIInfo(void);
void ORXGFXAPP_AutoScanDrawTuningParams(u32 flag);

#ifdef __cplusplus
}
#endif

#endif
