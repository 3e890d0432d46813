// The application's side of the timer table: the table's event callback (timer task) turns
// starts and ends into action messages {class 7, code 1, source 8} for the control task; the
// action handler (UI task) switches to the timer's service, starts and stops a timer
// recording and returns to the last-watched service; the rescheduler moves a repeating timer
// to its next occurrence or deletes a one-time one. Also the screens' timer functions and the
// timer-recording state of the PVR layer.
#ifndef ORX_APP_WAKEUP_ACTIONS_H
#define ORX_APP_WAKEUP_ACTIONS_H

#include "app/wakeup_timers.h"
#include "db/records.h"
#include "platform/os/appl_msg.h"

// Actions of the payload.
enum ORXFUN_WkupTmrAction : u32 {
    ORXFUN_WKUPTMR_SERVICE_STARTED = 1,
    ORXFUN_WKUPTMR_SERVICE_ENDED = 2,
    ORXFUN_WKUPTMR_RECORDING_STARTED = 3,
    ORXFUN_WKUPTMR_RECORDING_ENDED = 4
};

#define WKUPFUN_NO_TIMER 65535u
// The message code of a wake-up action (class 7, source 8).
#define ORXFUN_WKUPTMR_MSG_CODE 1u

#ifdef __cplusplus
extern "C" {
#endif

// The timer-recording state; written in the UI task, read by the PVR layer there.
extern u32 gbIsTimerRecording;
extern u32 gui4TimerRecDuration;
extern u16 gui2CurrentTimerID;

// The table's callback (timer task): 0 start posts an action with a record copy; 1 end posts
// an action without one and reschedules (its result); 2 missed only reschedules. A null record
// or another event answers the event.
u32 ORXFUN_WKUPTMR_Callback(u32 event, ORXWKTMR_TimerRec* record, u32 slot);
// Posts {payload, class 7, code 1, source 8} to the control task (non-blocking; a refused post
// has freed the payload and its record copy). 0 posted, 1 not.
int ORXFUN_WKUPTMR_SendMessageToUserControlThread(ORXFUN_WkupTmrMsgInfo* payload);
// The action (UI task). Frees nothing: the UI task's release helper frees the payload and its
// record copy after the handler. A start in standby first leaves standby as the power key does;
// an end in standby switches nothing (a recording's end still stops it).
void ORXFUN_WKUPTMR_TimerMessageHandling(const APPLCOM_Msg* msg);
// Frees a payload and its record copy (null ignored).
void ORZFUN_WKUPTMR_FreeMessageInfoStructure(ORXFUN_WkupTmrMsgInfo* payload);

// Moves the slot's timer to its next occurrence or deletes it, holding the table lock across
// the read, the deletion and the store, then saves the settings. 0 when nothing was to do
// (slot 65535 or above 32, free), else the last table operation's result. A repeat mode
// above 6 is deleted like a once timer (it would otherwise end again every 10 s).
u32 ORXFUN_WKUPTMR_UpdateOrDeleteTimer(u32 slot);
u32 ORXFUN_WKUPTMR_DeleteWakeupTimerInAfterAlarmFinished(u32 slot);

// The timer's service in the active list of its service mode: by its service keys (original
// network, transport stream, programme number) when the record stores them, else by its
// channel number. 0 found, 1 not.
int ORXFUN_WKUPTMR_FindTimerService(const ORXWKTMR_TimerRec* record, u16* index);
// The keys word of a service (its transponder's ids), 0 when its transponder is unknown; every
// screen that stores a timer puts it in the record's reserved word.
u32 ORXFUN_WKUPTMR_ServiceKeys(const ORXDB_ServiceInfo* service);

// Forwarders for the screens.
ORXWKTMR_TimerRec* ORXFUN_WKUPTMR_GetWakeupTimerInfo(u32 slot);
u32 ORXFUN_WKUPTMR_SetWakeupTimer(const ORXWKTMR_TimerRec* record, const u32* slotVar);
u32 ORXFUN_WKUPTMR_DeleteWakeupTimer(u32 slot);
void ORXFUN_WKUPTMR_DeleteAllServiceTimers(void);
void ORXFUN_WKUPTMR_DeleteAllRecordingTimers(void);
void ORXFUN_WKUPTMR_DeleteAllWakeupTimers(void);
u32 ORXFUN_CheckTimerConflicts(const ORXWKTMR_TimerRec* record, u32 ignoreSlot, u32* conflictVar);
u32 WKUPFUN_GetFreeSlotIndex(u32 type);
u32 ORXFUN_WKUPTMR_IsGivenTimerIDActive(u32 slot, u32 type);
u32 ORXFUN_WKUPTMR_IsAnyTimerActive(u32 type);
int ORXFUN_WKUPTMR_SaveWakeupTimerPartition(void);
u32 ORXFUN_WKUPTMR_ConvertTimeToSec(const ORXTOTMGR_Calendar* dateTime);
void ORXFUN_WKUPTMR_ConvertSecToDateTime(u32 start, u32 end, ORXTOTMGR_Calendar* startRec, ORXTOTMGR_Calendar* endRec);
void ORXFUN_WKUPTMR_ConvertSecToStartDateTime(u32 start, ORXTOTMGR_Calendar* rec);
void ORXFUN_WKUPTMR_ConvertSecToEndDateTime(u32 end, ORXTOTMGR_Calendar* rec);
u32 WKUPFUN_GetTotalNoOfActiveTimers(u32 type);
u32 WKUPFUN_CheckEventTimerIsALive(u16 eventId, u32* modeVar, u32* typeVar, u32* slotVar);
u32 WKUPFUN_CheckServiceTimerIsALive(u16 progNo, u32 type);

// The timer-recording state for the PVR layer.
void WKUPFUN_SetTimerRecDuration(const ORXWKTMR_TimerRec* record);
void WKUPFUN_ResetTimerRecDuration(void);
void WKUPFUN_CheckAndResetTimerRecParams(void);
u32 WKUPFUN_GetTimerRecDuration(void);
u32 WKUPFUN_IsTimerBaseRecording(void);
u16 WKUPFUN_GetCurrentTimerID(void);
void WKUPFUN_SetCurrentTimerID(u16 slot);
// The table closed the gap of a deleted slot of the group first..last (table lock held): the
// current timer's slot follows its timer, and is dropped when the timer itself went.
void WKUPFUN_FollowDeletedSlot(u32 slot, u32 first, u32 last);

#ifdef __cplusplus
}
#endif

#endif
