// Software timers. Periodic timers (ORXTMR_Timer) each run in a task of their own and call
// their callback once per period while started. Table timers are 60 one-shot countdown slots
// of one-millisecond resolution served by the shared tasks "TimerTask" and "SyncTimerTask":
// the sync task sleeps until the nearest deadline of the running slots (a start wakes it to
// look again) and only then wakes the counting task, which posts each expired slot's 4-byte
// value to its owner task's queue.
#ifndef ORX_PLATFORM_OS_TIMER_H
#define ORX_PLATFORM_OS_TIMER_H

#include "platform/os/os_types.h"
#include "platform/os/task.h"

struct ORXTMR_Timer;

// Called in the timer's own task with the user parameters and the number of calls since the
// timer was created (1, 2, 3 ... across stops and starts). It may stop, start or reset its own
// timer and set its user parameters; it must never delete it.
typedef void (*ORXTMR_Callback)(ORXTMR_Timer* timer, uintptr_t param1, uintptr_t param2, u32 count);

enum ORXTMR_State {
    ORXTMR_RUNNING = 0,
    ORXTMR_STOPPED = 1,
    ORXTMR_DELETING = 2
};

#define ORXTMR_MAGIC 0x80000001u
#define ORXTMR_MIN_STACK 4096u

// A periodic timer, from the kernel partition. The user parameters are pointer-wide: dialog
// timers pass their own record in the first.
struct ORXTMR_Timer {
    ORXOS_Ticks ui8Period;
    ORXOS_TaskHandle hTask;
    u32 ui4State;                    // ORXTMR_State, under pstAccess
    ORXTMR_Callback pfCallback;
    ORXOS_Semaphore* pstWake;        // cuts the timed wait short
    ORXOS_Semaphore* pstStart;       // the task waits on it while stopped
    ORXOS_Semaphore* pstAccess;      // guards state, waiting flag and user parameters
    uintptr_t ui4Param1;
    uintptr_t ui4Param2;
    char* pcName;                    // also the task's name
    u32 ui4Waiting;                  // 1 while the task is in its timed wait
    ORXOS_Semaphore* pstReady;       // holds the task back until creation has finished
    u32 ui4Magic;                    // ORXTMR_MAGIC while valid
};

// The table-timer slots and their callback (installed by ORXTMR_StartWithCB; called in
// "TimerTask" with the table mutex held, so it must return at once and call no ORXTMR_ op).
#define ORXTMR_TABLE_SLOTS 60u
typedef void (*ORXTMR_SlotCallback)(u8 id);

enum ORXTMR_SlotState {
    ORXTMR_SLOT_FREE = 0,
    ORXTMR_SLOT_CREATED = 1,   // stopped or expired
    ORXTMR_SLOT_RUNNING = 2
};

struct ORXTMR_TableTimerSlot {
    ORXOS_Ticks ui8Deadline;   // expiry on the clock of ORXOS_GetTimeNow
    ORXOS_TaskHandle hOwner;
    u32 ui4State;              // ORXTMR_SlotState
    ORXTMR_SlotCallback pfCallback;
    u32 ui4Value;              // posted to the owner at expiry
};

#ifdef __cplusplus
extern "C" {
#endif

// Periodic timers; any task may call these (serialised by the timer's access semaphore).
// Creates a stopped timer whose task bears `name`; null for a null callback or name, period 0,
// a stack below ORXTMR_MIN_STACK, or when memory, a semaphore or the task cannot be had.
ORXTMR_Timer* ORXTMR_TimerCreate(ORXTMR_Callback callback, u32 periodMs, u32 stackSize,
                                 const char* name, u32 priority);
// 0; 12 when the timer is not stopped; 2 for a null or invalid timer. A start always gives
// a full period before the next call.
int ORXTMR_TimerStart(ORXTMR_Timer* timer);
// 0; 12 when not running; 2 null or invalid. A pending call is cancelled.
int ORXTMR_TimerStop(ORXTMR_Timer* timer);
// 0 and a fresh full period from now (nothing changes during a callback); 12 when not
// running; 2 null or invalid.
int ORXTMR_ResetTimer(ORXTMR_Timer* timer);
// 0; 2 null or invalid.
int ORXTMR_SetTmrUserParam(ORXTMR_Timer* timer, uintptr_t param1, uintptr_t param2);
// Ends the timer's task (waiting for a running callback to return) and frees the timer.
// 0; 2 null or invalid; 12 already being deleted; 5 the task cannot be deleted; 6 a
// semaphore cannot be deleted. Never from the timer's own callback.
int ORXTMR_TimerDelete(ORXTMR_Timer* timer);

// Table timers (ids are slot indices 0..59). Any task may call them; before ORXTMR_Init
// every operation but the init answers 7. Called once by the section-table manager's
// set-up: clears the table and starts "TimerTask" and "SyncTimerTask". 0, or 1 when a task
// or lock cannot be created. A second call does nothing and answers 0.
int ORXTMR_Init(void);
// 0 and the lowest free slot in *id; 3 when all 60 are in use; 2 for a null pointer.
int ORXTMR_Create(u8* id);
// Arms a created, not running slot for `ticks` (one step is a millisecond of ticks) with the
// calling task as owner. 0; 2 for id >= 60 or 0 ticks; 3 unless created and not running.
int ORXTMR_Start(u8 id, ORXOS_Ticks ticks, u32 value);
// As ORXTMR_Start with a callback in place of the message; 2 also for a null callback.
int ORXTMR_StartWithCB(u8 id, ORXOS_Ticks ticks, ORXTMR_SlotCallback callback);
// The task whose queue receives the expiry (its messages must be at least 4 bytes).
// 0; 2 for a null task or id >= 60.
int ORXTMR_SetOwnerTask(u8 id, ORXOS_TaskHandle task);
// 0, a created or running slot becomes created; 3 for a free slot; 2 for id >= 60.
int ORXTMR_Stop(u8 id);
// 0, a created slot becomes free; 3 when running or free; 2 for id >= 60.
int ORXTMR_Delete(u8 id);
// Expiries that could not be posted (owner missing, without a queue, or queue full) since
// start; each is also traced. Diagnosis and tests.
u32 ORXTMR_GetLostExpiryCount(void);

#ifdef __cplusplus
}
#endif

#endif
