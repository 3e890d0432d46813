// The database's table of calls up into the application, with the plain behaviour of each
// unset entry.
#include "db/app_services.h"

#include <string.h>

#include "db/timer_record.h"
#include "platform/os/ops_table.h"

namespace {

// Each helper passes a database call on to an entry of a published function table, and checks that
// entry for null before calling it. Registration hands the table to ORXOS_PublishOps. The helpers
// fetch the current table again on every call, so a later registration takes effect without any
// state kept here. Results of the entries are dropped, except for the home-carrier answer and the
// volume and mute readings.
ORXOS_OpsTable<ORXDB_AppServices> gstAppServices;

const ORXDB_AppServices& Services() { return ORXOS_CurrentOps(gstAppServices); }

}  // namespace

extern "C" {

void ORXDB_RegisterAppServices(const ORXDB_AppServices* services) { ORXOS_PublishOps(&gstAppServices, services); }

void ORXDBAPP_StopFlashWriteTimer(void) {
    if (auto fn = Services().pfStopFlashWriteTimer) fn();
}

void ORXDBAPP_StartFlashWriteTimer(void) {
    if (auto fn = Services().pfStartFlashWriteTimer) fn();
}

void ORXDBAPP_MarkServiceChange(void) {
    if (auto fn = Services().pfSetFlashWriteMarkerForServiceChange) fn(1);
}

void ORXDBAPP_ApplyVolume(u32 avHandle, u32 level) {
    const ORXDB_AppServices& s = Services();
    // Both entries are required, since without the getter there is no last level to compare with.
    // A missing mute entry counts as sound on. With a last level of 10 and a request for 12, mute
    // state 1 sets 12 and mute state 0 sets nothing.
    if (!s.pfGetVolumeLevel || !s.pfSetVolume) return;
    const bool soundOn = s.pfGetMuteState ? s.pfGetMuteState() != 0 : true;
    if (level != s.pfGetVolumeLevel() && soundOn) s.pfSetVolume(avHandle, level);
}

void ORXDBAPP_SetAudioMode(u32 avHandle, u32 mode) {
    if (auto fn = Services().pfSetAudioMode) fn(avHandle, mode);
}

void ORXDBAPP_ResetTimeshift(void) {
    if (auto fn = Services().pfResetTimeshiftProperties) fn();
}

u32 ORXDBAPP_IsHomeFrequency(const void* tuneParams) {
    auto fn = Services().pfIsHomeFrequency;
    return fn ? fn(tuneParams) : 0;
}

void ORXDBAPP_CopyTimerTableOut(void* dest) {
    if (auto fn = Services().pfCopyTimerTableOut) {
        fn(dest);
    } else {
        // The caller's buffer must hold the full ORXWKTMR_TABLE_SIZE bytes; clearing it keeps
        // uninitialised bytes from being taken for timers.
        memset(dest, 0, ORXWKTMR_TABLE_SIZE);
    }
}

void ORXDBAPP_CopyTimerTableIn(const void* src) {
    if (auto fn = Services().pfCopyTimerTableIn) fn(src);
}

void ORXDBAPP_DeleteAllWkTmr(void) {
    if (auto fn = Services().pfDeleteAllWkTmr) fn();
}

void ORXDBAPP_ApplyUserSettings(void) {
    if (auto fn = Services().pfApplyUserSettings) fn();
}

void ORXDBAPP_SetVideoFormat(u32 setting) {
    if (auto fn = Services().pfSetVideoFormat) fn(setting);
}

void ORXDBAPP_CreateExtEvtMgmtSemaphore(void) {
    if (auto fn = Services().pfCreateExtEvtMgmtSemaphore) fn();
}

}  // extern "C"
