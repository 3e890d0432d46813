// The graphics framework's table of calls up into the application, with the plain behaviour
// of each unset entry.
#include "gfx/app_services.h"


#include "db/user_db.h"
#include "platform/hal/irrx.h"
#include "platform/os/ops_table.h"

namespace {

ORXOS_OpsTable<ORXGFX_AppServices> gstAppServices;

// The helpers below copy an entry into a local before testing it, so the pointer tested is the
// pointer called even if another table is registered in between.
const ORXGFX_AppServices& Services() { return ORXOS_CurrentOps(gstAppServices); }

}  // namespace

extern "C" {

void ORXGFX_RegisterAppServices(const ORXGFX_AppServices* services) { ORXOS_PublishOps(&gstAppServices, services); }

void ORXGFX_GetAppServices(ORXGFX_AppServices* services) { *services = Services(); }

// Exactly one of the two locks runs. An application entry that wants the area's count raised has
// to do that itself.
int ORXGFXAPP_LockVp(ORXGFX_Vp* area) {
    auto fn = Services().pfLockVp;
    return fn ? fn(area) : ORXGFX_LockVp(area);
}

int ORXGFXAPP_UnLockVp(ORXGFX_Vp* area, const ORXGFX_Rect* rect) {
    if (auto fn = Services().pfUnLockVp) return fn(area, rect);
    // Used only when the application has no unlock entry. A registered entry receives the null
    // rectangle unchanged and must handle it.
    static const ORXGFX_Rect screen = {0, 0, 720, 576};
    return ORXGFX_UnLockVp(area, rect ? rect : &screen);
}

void ORXGFXAPP_RefuseRemote(void) { ORX_IRRX_DisableRCUKey(); }

void ORXGFXAPP_AcceptRemote(void) { ORX_IRRX_EnableRCUKey(); }

u32 ORXGFXAPP_GetMuteState(void) {
    auto fn = Services().pfGetMuteState;
    return fn ? fn() : 1;
}

bool ORXGFXAPP_IsRecording(void) {
    // The entry's non-zero values are reduced to true, and a missing entry gives false without a
    // call.
    auto fn = Services().pfIsRecordingInProgress;
    return fn && fn() != 0;
}

bool ORXGFXAPP_IsWatchingRecordedService(void) {
    auto fn = Services().pfGetCurRecServiceAsl;
    // The entry is tested first, so without it the database is not asked for the current index.
    return fn && ORXDB_GetCurrentWatchingASLIndex() == fn();
}

int ORXGFXAPP_GetDemodStatus(ORXDEMOD_TuneParams* status) { return (int)ORXDEMOD_GetStatus(0, status); }

u32 ORXGFXAPP_ServiceMenuActive(void) {
    auto fn = Services().pfIsServiceMenuActive;
    return fn ? fn() : 0;
}

void ORXGFXAPP_ChanBanUpdateInfoOnDisplay(ORXGFX_Dlg* dlg) {
    if (auto fn = Services().pfChanBanUpdateInfoOnDisplay) fn(dlg);
}

void ORXGFXAPP_AutoScanUpdateTuningProgUIInfo(void) {
    if (auto fn = Services().pfAutoScanUpdateTuningProgUIInfo) fn();
}

void ORXGFXAPP_AutoScanDrawTuningParams(u32 flag) {
    if (auto fn = Services().pfAutoScanDrawTuningParams) fn(flag);
}

}  // extern "C"
