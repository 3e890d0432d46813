// The wake-up and recording timer table: 33 slots (0 to 15 service timers, 16 to 31
// recording timers, 32 of neither group), stored as one block in flash list 2, and the task
// "WAKEUP_Timer" that raises each timer's start, end and missed events through one callback.
// The evaluation of the table is a pure function of (now, table); the task reads now through
// one clock seam (the time manager's local seconds on the box, a simulated clock in tests).
#ifndef ORX_APP_WAKEUP_TIMERS_H
#define ORX_APP_WAKEUP_TIMERS_H

#include "db/timer_record.h"
#include "platform/os/os_types.h"
#include "si/time_manager.h"

// Result codes.
#define ORXWKTMR_OK 0u
#define ORXWKTMR_TASK_FAILED 1u
#define ORXWKTMR_BAD_SLOT 2u
#define ORXWKTMR_ALREADY_INIT 5u
#define ORXWKTMR_NO_FREE_SLOT 6u
#define ORXWKTMR_NOT_INIT 7u

// "No slot" of the queries, and the last slot (of neither group).
#define ORXWKTMR_NO_SLOT 255u
#define ORXWKTMR_LAST_SLOT 32u
#define ORXWKTMR_FIRST_REC_SLOT 16u
#define ORXWKTMR_LAST_SERVICE_SLOT 15u
#define ORXWKTMR_LAST_REC_SLOT 31u

enum ORXWKTMR_Type : u32 { ORXWKTMR_TYPE_SERVICE = 0, ORXWKTMR_TYPE_RECORDING = 1 };
enum ORXWKTMR_Repeat : u32 {
    ORXWKTMR_REPEAT_FREE = 0,
    ORXWKTMR_REPEAT_ONCE = 1,
    ORXWKTMR_REPEAT_DAILY = 2,
    ORXWKTMR_REPEAT_WEEKLY = 3,
    ORXWKTMR_REPEAT_MON_FRI = 4,
    ORXWKTMR_REPEAT_MONTHLY = 5,
    ORXWKTMR_REPEAT_YEARLY = 6
};
enum ORXWKTMR_RunState : u32 { ORXWKTMR_IDLE = 0, ORXWKTMR_STARTED = 1 };
enum ORXWKTMR_Event : u32 { ORXWKTMR_EVENT_START = 0, ORXWKTMR_EVENT_END = 1, ORXWKTMR_EVENT_MISSED = 2 };

// The reserved word at offset 32 carries the service keys: transport stream id in the low 16
// bits, original network id in the high 16 bits; 0 when not stored.
#define ORXWKTMR_KEYS(tsid, onid) ((u32)(u16)(tsid) | ((u32)(u16)(onid) << 16))
#define ORXWKTMR_KEYS_TSID(word) ((u16)((word) & 0xFFFFu))
#define ORXWKTMR_KEYS_ONID(word) ((u16)((word) >> 16))

// The event callback, called in the timer task without the table lock (record: the slot's
// address in the table).
typedef u32 (*ORXWKTMR_CallbackFn)(u32 event, ORXWKTMR_TimerRec* record, u32 slot);

// The one clock of the timer table: local seconds and whether the network time is known
// (1). On the box: ORXTOTMGR_GetsystemTime and ORXTOTMGR_GetTdtTotStaus(0).
struct ORXWKTMR_Clock {
    u32 (*pfNow)(void);
    u32 (*pfTimeKnown)(void);
};

// What one evaluation of the table finds.
struct ORXWKTMR_Evaluation {
    u32 ui4MissedSlot;   // the highest missed slot, ORXWKTMR_NO_SLOT none
    u32 ui4DueSlot;      // the slot of the next due time, ORXWKTMR_NO_SLOT none
    u32 ui4DueTime;      // local seconds, valid with a due slot
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXWKTMR_TimerRec astNavDvbWkTmrInfo[ORXWKTMR_SLOTS];

// Module. Start-up thread. Init: 5 when already initialised, 1 when the task cannot be made,
// else 0; a null callback selects ORXWKTMR_Callback.
u32 ORXWKTMR_Init(ORXWKTMR_CallbackFn callback);
// The default callback: frees the slot on an end or missed event, ignores starts. Returns event.
u32 ORXWKTMR_Callback(u32 event, ORXWKTMR_TimerRec* record, u32 slot);
// Replaces the clock (copied); null restores the time manager's. Tests, before or after Init.
void ORXWKTMR_SetClock(const ORXWKTMR_Clock* clock);
// Wakes the timer task so it evaluates the table again at once. Any task.
void ORXWKTMR_WakeTask(void);

// The pure evaluation: missed slot and next due time of `table` at `now` while the network
// time is known (nothing otherwise). Missed: in use, idle, start and end at or before now.
// Due: the starts of idle slots and the ends of slots that are not idle; later slot on ties.
void ORXWKTMR_Evaluate(u32 now, u32 timeKnown, const ORXWKTMR_TimerRec* table, ORXWKTMR_Evaluation* out);
// One dispatch of the task: missed gives event 2; otherwise, under the lock, run state 0
// becomes 1 (event 0), 1 gives event 1, any other event 2. Slot 255 dispatches nothing.
void ORXWKTMR_CallBack(u32 slot, u32 missed);
// The task's entry (for ever).
void ORXWKTMR_TimerTask(void* arg);

// The table's lock (recursive); whoever must read, change and store as one step holds it.
void ORXWKTMR_LockTable(void);
void ORXWKTMR_UnlockTable(void);

// Writers: each wakes the task, then takes the lock. SetAlaram: 7 before Init; a slot above 32
// in *slotVar (or no slotVar) takes the record's group's first free slot (6 when none); the
// stored copy has run state 0 and keeps the record's service keys. A Mon-Fri timer that starts
// on a Saturday or Sunday is stored for the Monday after.
u32 ORXWKTMR_SetAlaram(const ORXWKTMR_TimerRec* record, const u32* slotVar);
// Copies the record into slot 0 to 32 (0), else 2.
u32 ORXWKTMR_SetWkTmrAlarm(const ORXWKTMR_TimerRec* record, u32 slot);
// Clears the slot and closes the gap in its group (2 above 32).
u32 ORXWKTMR_DeleteWkTmrAlarmTimer(u32 slot);
void ORXWKTMR_DeleteAllWakeupServiceTimers(void);
void ORXWKTMR_DeleteAllWakeupRecordingTimers(void);
void ORXWKTMR_DeleteAllWkTmr(void);
// The table's bytes (ORXWKTMR_TABLE_SIZE, any alignment) copied out of or into the table
// under its lock; the database's flash list 2 calls them. Any task.
void ORXWKTMR_CopyTableOut(void* dest);
void ORXWKTMR_CopyTableIn(const void* src);

// Readers, without the lock.
ORXWKTMR_TimerRec* ORXWKTMR_GetWkTmrInfo(u32 slot);
u32 ORXWKTMR_GetFreeSlotIndex(u32 type);
u32 ORXWKTMR_IsActiveTimerSlot(u32 slot, u32 type);
u32 ORXWKTMR_GetTOD(void);
// Conversions: the date-time form (month 1-12, full year) and the system form (0-11, -1900).
void ORXWKTMR_ConvAlaramTimeInDate(u32 seconds, ORXTOTMGR_Calendar* record);
u32 ORXWKTMR_ConvAlaramTimeInSec(const ORXTOTMGR_Calendar* record);
void ORXWKTMR_GetRTCSecToTime(u32 seconds, ORXTOTMGR_Calendar* record);
u32 ORXWKTMR_GetRTCTimeToSec(const ORXTOTMGR_Calendar* record);
u32 ORXWKTMR_GetMaxDaysPerMonth(u32 month, u32 year);

// Conflicts: 1 when `record` conflicts with a stored timer of its type (not ignoreSlot); the
// slot goes to *conflictVar when given.
u32 ORXWKTMR_CheckTmrConflicts(const ORXWKTMR_TimerRec* record, u32 ignoreSlot, u32* conflictVar);
u32 ORXWKTMR_IsTimeConflict(u32 s1, u32 e1, u32 s2, u32 e2);
u32 ORXWKTMR_IsDayConflict(u32 a1, u32 b1, u32 a2, u32 b2);
u32 ORXWKTMR_IsDayTimeConflict(u32 s1, u32 e1, u32 s2, u32 e2);
u32 ORXWKTMR_IsBusinesDayAvil(u32 a, u32 b);
u32 ORXWKTMR_IsBusinesOffDayAvil(u32 a, u32 b);
u32 ORXWKTMR_GetDayDiff(u32 a, u32 b);

// The next occurrence of a repeating timer, in place: daily + 1 day, weekly + 7 days, Mon-Fri
// the next day from Monday to Friday, monthly the same day of the next month that has it,
// yearly the year + 1 through the date-time form. The end keeps the timer's length (yearly:
// its own conversion). 0 moved; 1 for a mode that does not repeat.
u32 ORXWKTMR_MoveToNextOccurrence(ORXWKTMR_TimerRec* record);

// Queries without a caller in this system.
u32 ORXWKTMR_IsWkTmrSlotActiveBasedOnEvtID(u16 eventId);
u32 ORXWKTMR_IsWkTmrSlotActiveForService(u16 tpIndex, u16 progNo);
u32 ORXWKTMR_GetRecentWkupTimerID(void);
u32 ORXWKTMR_GetActiveTmrs(u32* list);
u32 ORXWKTMR_GetActiveRecTmrs(u32* list);
u32 ORXWKTMR_GetNoOfTmrConflicts(const ORXWKTMR_TimerRec* record, u32* list);
u32 ORXWKTMR_GetFreeRecWkTmrID(void);
u32 ORXWKTMR_GetTotRecSchedulWkTmrs(void);
ORXWKTMR_TimerRec* ORXWKTMR_RECGetWkTmrInfo(u32 n, u32* slotVar);
ORXWKTMR_TimerRec* ORXWKTMR_GetWkTmrDetail(u16 lcn, u32* slotVar);
// The dormant rescheduler with catch-up; its result is the last table operation's.
u32 ORXWKTMR_ReAlignWkTmrDetail(ORXWKTMR_TimerRec* record, u32 slot, u32 catchUp);
// A once service timer of the current service mode from now to now + 60 s (a test entry).
u32 ORXWKTMR_QX_SetAlaram(void);

#ifdef __cplusplus
}
#endif

#endif
