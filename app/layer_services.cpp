// The application's entries in the boundary tables below it.
#include "app/layer_services.h"

#include "app/av_settings.h"
#include "app/control_task.h"
#include "app/db_callbacks.h"
#include "app/event_bus.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/wakeup_timers.h"
#include "db/app_services.h"
#include "gfx/app_services.h"

namespace {

// Fills four tables of function pointers and hands each to its layer, which can then call the
// application without including its headers. One builder per table returns it by value, and the
// registration at the end passes them on one after another. Two small adapters fit application
// functions to the signatures the tables need. The control and database tables start from zero,
// the graphics and shared-operation tables from what is registered already.
u32 IsHomeCarrier(const void* tuneParams) {
    return ORXFUN_IsHomeFrequency(static_cast<const ORXDEMOD_TuneParams*>(tuneParams));
}

ORXDB_AppServices DatabaseServices() {
    // Zeroed first, so an entry not assigned below is null rather than stack garbage.
    ORXDB_AppServices s = {};
    s.pfGetVolumeLevel = ORXAPP_GetVolumeLevel;
    s.pfGetMuteState = ORXAPP_GetMuteState;
    s.pfSetVolume = ORXAPP_SetVolume;
    s.pfSetAudioMode = ORXFUN_SetAudioMode;
    s.pfCopyTimerTableOut = ORXWKTMR_CopyTableOut;
    s.pfCopyTimerTableIn = ORXWKTMR_CopyTableIn;
    s.pfDeleteAllWkTmr = ORXWKTMR_DeleteAllWkTmr;
    s.pfApplyUserSettings = ORXFUN_UpdateUserSettingFunction;
    s.pfSetVideoFormat = SetVideoFormat;
    s.pfStopFlashWriteTimer = ORXGEN_StopFlashWriteTimer;
    s.pfStartFlashWriteTimer = ORXGEN_StartFlashWriteTimer;
    s.pfSetFlashWriteMarkerForServiceChange = ORXGEN_SetFlashWriteMarkerForServiceChange;
    s.pfIsHomeFrequency = IsHomeCarrier;
    s.pfCreateExtEvtMgmtSemaphore = ORXFUN_CreateExtEvtMgmtSemphore;
    return s;
}

// Added to what the screens may have registered already: the table is shared with them.
ORXGFX_AppServices GraphicsServices() {
    ORXGFX_AppServices s = {};
    // Without this read, registering the result would pass null for the entries other than the
    // three set here.
    ORXGFX_GetAppServices(&s);
    s.pfGetMuteState = ORXAPP_GetMuteState;
    s.pfLockVp = ORXGEN_LockVp;
    s.pfUnLockVp = ORXGEN_UnLockVp;
    return s;
}

u32 SwitchForLockedService() { return (u32)ORXFUN_ServiceSwitchHandlingForLockedService(); }

// Added to what the screens may have registered already: the table is shared with them.
ORXGEN_UpperCalls SharedOperationServices() {
    ORXGEN_UpperCalls s = {};
    ORXGEN_GetUpperCalls(&s);
    s.pfSwitchForLockedService = SwitchForLockedService;
    return s;
}

ORXCTL_AppOps ControlTaskOps() {
    ORXCTL_AppOps s = {};
    s.pfMessengerUpdateEvent = ORX_MESSENGER_UpdateEvent;
    return s;
}

}  // namespace

// The tables are locals, so the pointers passed are valid only during this call. On a repeat call,
// entries that others added to the graphics and shared tables are read back and kept.
extern "C" void ORXAPP_RegisterLayerServices(void) {
    const ORXCTL_AppOps control = ControlTaskOps();
    ORXCTL_RegisterAppOps(&control);
    const ORXDB_AppServices db = DatabaseServices();
    ORXDB_RegisterAppServices(&db);
    const ORXGFX_AppServices gfx = GraphicsServices();
    ORXGFX_RegisterAppServices(&gfx);
    const ORXGEN_UpperCalls shared = SharedOperationServices();
    ORXGEN_RegisterUpperCalls(&shared);
}
