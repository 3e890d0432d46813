// Wake-up timer actions: the table's callback, the action handler, the rescheduler, the
// screens' timer functions and the timer-recording state.
#include "app/wakeup_actions.h"

#include <string.h>

#include "app/bootprocess.h"
#include "app/pvr_services.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/db_facade.h"
#include "db/flash_lists.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/os/memory.h"

extern "C" {
// These three describe a recording that a timer began: StartRecording fills them together and
// WKUPFUN_ResetTimerRecDuration clears them together. The flag tells such a recording from one
// begun by hand, which the end of a timer must leave running.
u32 gbIsTimerRecording = 0;
u32 gui4TimerRecDuration = 0;
u16 gui2CurrentTimerID = WKUPFUN_NO_TIMER;
}

namespace {

constexpr int kSwitchLocked = 13;   // the switch asks for the PIN: the timer still counts as carried out

// The zeroed structure leaves pstRecord null, so a payload without a record can be told apart
// later; StartAction drops a start that has none. Null when memory runs out.
ORXFUN_WkupTmrMsgInfo* NewPayload(u32 action, u32 slot) {
    auto* p = static_cast<ORXFUN_WkupTmrMsgInfo*>(ORXAPP_MemAlloc(sizeof(ORXFUN_WkupTmrMsgInfo)));
    if (!p) return nullptr;
    memset(p, 0, sizeof *p);
    p->ui4Action = action;
    p->ui4Slot = slot;
    return p;
}

u32 PostStart(const ORXWKTMR_TimerRec* record, u32 slot) {
    const bool recording = record->ui4Type == ORXWKTMR_TYPE_RECORDING;
    ORXFUN_WkupTmrMsgInfo* p = NewPayload(recording ? ORXFUN_WKUPTMR_RECORDING_STARTED : ORXFUN_WKUPTMR_SERVICE_STARTED, slot);
    if (!p) return ORXWKTMR_EVENT_START;
    // The start carries its own copy of the record, because the action runs later in another task,
    // when the table slot may already hold something else.
    p->pstRecord = static_cast<ORXWKTMR_TimerRec*>(ORXAPP_MemAlloc(sizeof(ORXWKTMR_TimerRec)));
    if (!p->pstRecord) {
        ORXAPP_MemFree(p);
        return ORXWKTMR_EVENT_START;
    }
    *p->pstRecord = *record;
    // From here the payload belongs to the message and must not be touched or freed by this
    // function.
    ORXFUN_WKUPTMR_SendMessageToUserControlThread(p);
    return ORXWKTMR_EVENT_START;
}

void PostEnd(const ORXWKTMR_TimerRec* record) {
    const bool recording = record->ui4Type == ORXWKTMR_TYPE_RECORDING;
    // Slot 0 is only a filler: ServiceEnded and RecordingEnded take no payload, and the callback
    // updates the slot itself.
    ORXFUN_WkupTmrMsgInfo* p = NewPayload(recording ? ORXFUN_WKUPTMR_RECORDING_ENDED : ORXFUN_WKUPTMR_SERVICE_ENDED, 0);
    if (p) ORXFUN_WKUPTMR_SendMessageToUserControlThread(p);
}

// Popups: the timed ones block the UI task with the remote refused.
void Notice(u32 stringId, u32 seconds) {
    ORXAPP_GDI_DrawGDIMessage(nullptr, stringId);
    ORXAPP_GDI_EraseGDIMessageAfterDelay(seconds);
}
void ShortNotice(u32 stringId) { ORXGENUI_DrawGDIMessage(stringId); }

// What the start needs before its switch: the PVR's permission and room for the timer.
bool PrepareSwitch(u16 watched, u16 target) {
    // A refusal shows its reason for three seconds, then the abort notice, and the caller
    // reschedules the timer without switching.
    if (!ORXAPP_PvrSwitchAllowed(watched, target)) {
        Notice(ORXSTR_TIMER_AVOIDED_RECORDING, 3);
        ShortNotice(ORXSTR_TIMER_ABORTED);
        return false;
    }
    if (ORXAPP_PvrIsPlaying()) {
        // The stop entry may be unset, in which case only the notice appears. Timeshift gets the
        // same notice, but no stop is requested for it here.
        if (auto stop = ORXAPP_GetPvrServices()->pfStopRecordingOrPlayback) stop(1);
        Notice(ORXSTR_TIMER_STOPPED_PLAYBACK, 2);
    } else if (ORXAPP_PvrIsTimeshifting()) {
        Notice(ORXSTR_TIMER_STOPPED_PLAYBACK, 2);
    }
    return true;
}

// Switches to the timer's service when it is not the watched one; false when the action ends
// here (the occurrence is skipped and the timer rescheduled).
bool SwitchToTimerService(const ORXFUN_WkupTmrMsgInfo* p, bool* failed) {
    *failed = false;
    const ORXWKTMR_TimerRec& r = *p->pstRecord;
    // The mode changes before the lookup and is not put back, so it stays changed even when the
    // service is not found or the PVR refuses the switch.
    if (r.ui4ServiceMode != ORXDB_GetCurrentServiceMode()) ORXDB_SetCurrentServiceMode(r.ui4ServiceMode);
    u16 target = ORXFUN_NO_INDEX;
    // A service that no longer exists cannot be switched to: the occurrence is not carried out.
    if (ORXFUN_WKUPTMR_FindTimerService(&r, &target) != ORX_OK) {
        ORXFUN_WKUPTMR_UpdateOrDeleteTimer(p->ui4Slot);
        *failed = true;
        return true;
    }
    const u16 watched = DBIF_GetCurrentWatchingASLIndex();
    // Already on the right service: no PVR check, no notice and no switch, and the caller goes
    // straight on to the recording or the banner.
    if (target == watched) return true;
    if (!PrepareSwitch(watched, target)) {
        ORXFUN_WKUPTMR_UpdateOrDeleteTimer(p->ui4Slot);
        return false;
    }
    ShortNotice(ORXSTR_TIMER_STARTED);
    const int rc = ORXFUN_ServiceSwitchHandling2SpecificService(target, 1);
    // A locked switch is not a failure, so a recording timer still goes on to StartRecording. Any
    // other error reschedules the timer and sets failed, which keeps the recording from starting.
    if (rc != ORX_OK && rc != kSwitchLocked) {
        ORXFUN_WKUPTMR_UpdateOrDeleteTimer(p->ui4Slot);
        *failed = true;
    }
    return true;
}

void StartRecording(const ORXFUN_WkupTmrMsgInfo* p) {
    // Without a ready disk the message goes up first, the timer is rescheduled while it shows, and
    // only then does the two-second wait block the UI task. The recording state stays untouched.
    if (!ORXAPP_PvrIsDiskReady()) {
        ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_TIMER_NO_DEVICE);
        ORXFUN_WKUPTMR_UpdateOrDeleteTimer(p->ui4Slot);
        ORXAPP_GDI_EraseGDIMessageAfterDelay(2);
        return;
    }
    // The state is set before the PVR message is posted, so whoever handles that message finds the
    // flag, length and slot in place.
    gbIsTimerRecording = 1;
    // Length as end minus start, both in seconds: a start of 36000 and an end of 39600 give 3600.
    // The subtraction is unsigned, so the end must not lie before the start.
    gui4TimerRecDuration = p->pstRecord->ui4End - p->pstRecord->ui4Start;
    gui2CurrentTimerID = (u16)p->ui4Slot;
    APPLCOM_SendExceptionMessageToUserProcess(1, APPLCOM_SRC_PVR);
}

void StartAction(const ORXFUN_WkupTmrMsgInfo* p) {
    if (!p->pstRecord) return;
    // A timer wakes a box in standby as the power key does, then acts.
    if (ORXAPP_UBGetBoxPowerOnStat() == BOOTPROCESS_POWER_STANDBY) BOOTPROCESS_BoxStandByHandling();
    bool failed = false;
    // False means the PVR refused: the timer is already rescheduled and neither a recording nor a
    // banner follows. A failed switch returns true, so a service timer still draws the banner.
    if (!SwitchToTimerService(p, &failed)) return;
    const bool recording = p->ui4Action == ORXFUN_WKUPTMR_RECORDING_STARTED;
    if (recording && !failed) StartRecording(p);
    if (!recording) ORXGEN_DrawChannelBanner();
}

void ServiceEnded(void) {
    // An end never wakes the box: in standby nothing is switched back.
    if (ORXAPP_UBGetBoxPowerOnStat() == BOOTPROCESS_POWER_STANDBY) return;
    ShortNotice(ORXSTR_TIMER_FINISHED);
    ORXFUN_SwitchToLastWatchedService(1);
}

void RecordingEnded(void) {
    // Both conditions are needed: the first skips a recording that has already stopped, the second
    // spares one the user began by hand.
    if (!ORXAPP_PvrIsRecording() || !gbIsTimerRecording) return;
    ShortNotice(ORXSTR_TIMER_FINISHED);
    // Reset before the stop, so the PVR layer does not reschedule the timer a second time.
    WKUPFUN_ResetTimerRecDuration();
    APPLCOM_SendExceptionMessageToUserProcess(2, APPLCOM_SRC_PVR);
}

// The next occurrence goes into the first free slot of its group, unless it conflicts.
u32 StoreNextOccurrence(ORXWKTMR_TimerRec copy) {
    // The caller has already deleted the old occurrence, so its slot counts as free and the moved
    // copy cannot conflict with it. With no free slot or with a conflict nothing is stored, the
    // answer is still OK, and the repetition ends there.
    ORXWKTMR_MoveToNextOccurrence(&copy);
    // The copy may come from a timer that was running; the next occurrence has to wait from idle.
    copy.ui4RunState = ORXWKTMR_IDLE;
    const u32 free = WKUPFUN_GetFreeSlotIndex(copy.ui4Type);
    if (free == ORXWKTMR_NO_SLOT || ORXWKTMR_CheckTmrConflicts(&copy, free, nullptr)) return ORXWKTMR_OK;
    return ORXWKTMR_SetWkTmrAlarm(&copy, free);
}

bool KeysMatch(u16 index, u32 mode, const ORXWKTMR_TimerRec& r) {
    ORXDB_ServiceInfo svc;
    if (ORXFUN_GetServiceInfoByASLForGivenServiceMode(&svc, index, mode) != ORX_OK) return false;
    // The program number alone is not enough, since different transport streams may use the same
    // one; the stream and network keys must match too.
    return svc.ui2ProgNo == r.ui2ProgNo && ORXFUN_WKUPTMR_ServiceKeys(&svc) == r.ui4Reserved;
}

u32 CountTimers(u32 type) {
    u32 n = 0;
    // Adds up the answers of the slot test, so the total is a count only as long as that test
    // answers 0 or 1.
    for (u32 slot = 0; slot <= ORXWKTMR_LAST_REC_SLOT; ++slot) n += ORXWKTMR_IsActiveTimerSlot(slot, type);
    return n;
}

}  // namespace

extern "C" {

// A start only posts a notice and leaves the slot in place, because the action still needs it. An
// end or a missed timer updates the slot at once, so the next occurrence is set without waiting
// for the UI task. A null record or an unknown event returns the event unchanged.
u32 ORXFUN_WKUPTMR_Callback(u32 event, ORXWKTMR_TimerRec* record, u32 slot) {
    if (!record) return event;
    switch (event) {
        case ORXWKTMR_EVENT_START: return PostStart(record, slot);
        case ORXWKTMR_EVENT_END: PostEnd(record); return ORXFUN_WKUPTMR_UpdateOrDeleteTimer(slot);
        case ORXWKTMR_EVENT_MISSED: return ORXFUN_WKUPTMR_UpdateOrDeleteTimer(slot);
        default: return event;
    }
}

int ORXFUN_WKUPTMR_SendMessageToUserControlThread(ORXFUN_WkupTmrMsgInfo* payload) {
    APPLCOM_Msg msg;
    memset(&msg, 0, sizeof msg);
    // Only the pointer travels in the message, so the payload must stay allocated until the
    // receiver is done with it.
    msg.data0 = reinterpret_cast<uintptr_t>(payload);
    msg.msgClass = APPLCOM_CLASS_NOTIFY;
    msg.code = ORXFUN_WKUPTMR_MSG_CODE;
    msg.source = APPLCOM_SRC_DB;
    return APPLCOM_SendMsgToControlTask(&msg);
}

// Checks the class and the payload but not the code, so the caller must pass timer messages only:
// data0 is read as the timer structure. The payload is only read here; the UI task's release
// helper frees it afterwards.
void ORXFUN_WKUPTMR_TimerMessageHandling(const APPLCOM_Msg* msg) {
    if (!msg || msg->msgClass != APPLCOM_CLASS_NOTIFY || !msg->data0) return;
    const auto* p = reinterpret_cast<const ORXFUN_WkupTmrMsgInfo*>(msg->data0);
    switch (p->ui4Action) {
        case ORXFUN_WKUPTMR_SERVICE_STARTED:
        case ORXFUN_WKUPTMR_RECORDING_STARTED: StartAction(p); break;
        case ORXFUN_WKUPTMR_SERVICE_ENDED: ServiceEnded(); break;
        case ORXFUN_WKUPTMR_RECORDING_ENDED: RecordingEnded(); break;
        default: break;
    }
}

void ORZFUN_WKUPTMR_FreeMessageInfoStructure(ORXFUN_WkupTmrMsgInfo* payload) {
    if (!payload) return;
    // The record goes first, because its pointer is lost once the payload is freed.
    ORXAPP_MemFree(payload->pstRecord);
    ORXAPP_MemFree(payload);
}

u32 ORXFUN_WKUPTMR_UpdateOrDeleteTimer(u32 slot) {
    if (slot > ORXWKTMR_LAST_SLOT) return ORXWKTMR_OK;
    // The lock spans delete, re-store and save, so no other task that takes it can see the timer
    // missing or claim the slot in between.
    ORXWKTMR_LockTable();
    // Copied by value, since the delete below changes the slot and the next occurrence is worked
    // out from the old contents.
    const ORXWKTMR_TimerRec copy = astNavDvbWkTmrInfo[slot];
    u32 rc = ORXWKTMR_OK;
    if (copy.ui4RepeatMode != ORXWKTMR_REPEAT_FREE) {
        rc = ORXWKTMR_DeleteWkTmrAlarmTimer(slot);
        // One-shot timers end with the delete; only the modes above ONCE up to YEARLY are stored
        // again, and their store result then replaces that of the delete.
        if (copy.ui4RepeatMode > ORXWKTMR_REPEAT_ONCE && copy.ui4RepeatMode <= ORXWKTMR_REPEAT_YEARLY)
            rc = StoreNextOccurrence(copy);
        ORXDBIF_SaveDBUserInfoInNvm();
    }
    ORXWKTMR_UnlockTable();
    return rc;
}

u32 ORXFUN_WKUPTMR_DeleteWakeupTimerInAfterAlarmFinished(u32 slot) { return ORXFUN_WKUPTMR_UpdateOrDeleteTimer(slot); }

// The record holds no list index, so the service is searched anew each time. Without keys the
// channel number decides; with keys the first service matching program number and keys wins. On
// failure the index is either ORXFUN_NO_INDEX or left as it was, so use it only after ORX_OK.
int ORXFUN_WKUPTMR_FindTimerService(const ORXWKTMR_TimerRec* record, u16* index) {
    if (!record || !index) return ORX_FAIL;
    const u32 mode = record->ui4ServiceMode;
    if (record->ui4Reserved == 0) {
        *index = ORXFUN_NO_INDEX;
        return ORXFUN_GetASLIndexByLCNNumber(index, record->ui2Lcn, mode) == ORX_OK && *index != ORXFUN_NO_INDEX
                   ? ORX_OK
                   : ORX_FAIL;
    }
    const u16 count = ORXFUN_GetTotalNoOfServicesForGivenServiceMode(mode);
    for (u16 i = 0; i < count; ++i) {
        if (!KeysMatch(i, mode, *record)) continue;
        *index = i;
        return ORX_OK;
    }
    return ORX_FAIL;
}

// Answers 0 when the service is null or its transponder cannot be read. A record holding 0 is
// later looked up by channel number instead.
u32 ORXFUN_WKUPTMR_ServiceKeys(const ORXDB_ServiceInfo* service) {
    ORXDB_TransponderInfo tp;
    if (!service || ORXDB_GetTransponderInfo(0, service->ui2TpIndex, &tp) != ORX_OK) return 0;
    return ORXWKTMR_KEYS(tp.ui2TsId, tp.ui2OrigNetworkId);
}

ORXWKTMR_TimerRec* ORXFUN_WKUPTMR_GetWakeupTimerInfo(u32 slot) { return ORXWKTMR_GetWkTmrInfo(slot); }
u32 ORXFUN_WKUPTMR_SetWakeupTimer(const ORXWKTMR_TimerRec* record, const u32* slotVar) {
    return ORXWKTMR_SetAlaram(record, slotVar);
}
u32 ORXFUN_WKUPTMR_DeleteWakeupTimer(u32 slot) { return ORXWKTMR_DeleteWkTmrAlarmTimer(slot); }
void ORXFUN_WKUPTMR_DeleteAllServiceTimers(void) { ORXWKTMR_DeleteAllWakeupServiceTimers(); }
void ORXFUN_WKUPTMR_DeleteAllRecordingTimers(void) { ORXWKTMR_DeleteAllWakeupRecordingTimers(); }
void ORXFUN_WKUPTMR_DeleteAllWakeupTimers(void) { ORXWKTMR_DeleteAllWkTmr(); }
u32 ORXFUN_CheckTimerConflicts(const ORXWKTMR_TimerRec* record, u32 ignoreSlot, u32* conflictVar) {
    return ORXWKTMR_CheckTmrConflicts(record, ignoreSlot, conflictVar);
}
u32 WKUPFUN_GetFreeSlotIndex(u32 type) { return ORXWKTMR_GetFreeSlotIndex(type); }
u32 ORXFUN_WKUPTMR_IsGivenTimerIDActive(u32 slot, u32 type) { return ORXWKTMR_IsActiveTimerSlot(slot, type); }
u32 ORXFUN_WKUPTMR_IsAnyTimerActive(u32 type) { return CountTimers(type) ? 1u : 0u; }
int ORXFUN_WKUPTMR_SaveWakeupTimerPartition(void) { return ORXDBIF_SaveDBUserInfoInNvm(); }
u32 ORXFUN_WKUPTMR_ConvertTimeToSec(const ORXTOTMGR_Calendar* dateTime) { return ORXWKTMR_ConvAlaramTimeInSec(dateTime); }

void ORXFUN_WKUPTMR_ConvertSecToDateTime(u32 start, u32 end, ORXTOTMGR_Calendar* startRec, ORXTOTMGR_Calendar* endRec) {
    ORXFUN_WKUPTMR_ConvertSecToStartDateTime(start, startRec);
    ORXFUN_WKUPTMR_ConvertSecToEndDateTime(end, endRec);
}
void ORXFUN_WKUPTMR_ConvertSecToStartDateTime(u32 start, ORXTOTMGR_Calendar* rec) {
    if (rec) ORXWKTMR_ConvAlaramTimeInDate(start, rec);
}
void ORXFUN_WKUPTMR_ConvertSecToEndDateTime(u32 end, ORXTOTMGR_Calendar* rec) {
    if (rec) ORXWKTMR_ConvAlaramTimeInDate(end, rec);
}

u32 WKUPFUN_GetTotalNoOfActiveTimers(u32 type) { return CountTimers(type); }

// The lowest slot with this event id wins, whatever its type. The outputs are written only on a
// match, and each may be null.
u32 WKUPFUN_CheckEventTimerIsALive(u16 eventId, u32* modeVar, u32* typeVar, u32* slotVar) {
    for (u32 slot = 0; slot <= ORXWKTMR_LAST_REC_SLOT; ++slot) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        if (t.ui2EventId != eventId) continue;
        if (modeVar) *modeVar = t.ui4RepeatMode;
        if (typeVar) *typeVar = t.ui4Type;
        if (slotVar) *slotVar = slot;
        return 1;
    }
    return 0;
}

u32 WKUPFUN_CheckServiceTimerIsALive(u16 progNo, u32 type) {
    // Program number 0 never matches, because the condition fails before the first slot is read.
    for (u32 slot = 0; progNo != 0 && slot <= ORXWKTMR_LAST_REC_SLOT; ++slot) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        if (t.ui2ProgNo == progNo && t.ui4Type == type) return 1;
    }
    return 0;
}

// Sets the length and the flag but not the slot, which has to come through
// WKUPFUN_SetCurrentTimerID.
void WKUPFUN_SetTimerRecDuration(const ORXWKTMR_TimerRec* record) {
    if (!record) return;
    gui4TimerRecDuration = record->ui4End - record->ui4Start;
    gbIsTimerRecording = 1;
}

void WKUPFUN_ResetTimerRecDuration(void) {
    gui2CurrentTimerID = WKUPFUN_NO_TIMER;
    gui4TimerRecDuration = 0;
    gbIsTimerRecording = 0;
}

void WKUPFUN_CheckAndResetTimerRecParams(void) {
    if (gbIsTimerRecording) WKUPFUN_ResetTimerRecDuration();
}

u32 WKUPFUN_GetTimerRecDuration(void) { return gui4TimerRecDuration; }
u32 WKUPFUN_IsTimerBaseRecording(void) { return gbIsTimerRecording; }
u16 WKUPFUN_GetCurrentTimerID(void) { return gui2CurrentTimerID; }
void WKUPFUN_SetCurrentTimerID(u16 slot) { gui2CurrentTimerID = slot; }

// Keeps the current timer pointing at the same record when the slots above a deleted one move
// down. With current 5 in a group from 3 to 9, deleting 4 makes it 4, deleting 5 clears it, and
// deleting 7 leaves it at 5. A current slot outside the group does not move.
void WKUPFUN_FollowDeletedSlot(u32 slot, u32 first, u32 last) {
    const u32 current = gui2CurrentTimerID;
    if (current == WKUPFUN_NO_TIMER || current < first || current > last) return;
    if (current == slot) gui2CurrentTimerID = WKUPFUN_NO_TIMER;
    else if (current > slot) gui2CurrentTimerID = (u16)(current - 1);
}

}  // extern "C"
