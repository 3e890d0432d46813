// Periodic software timers (a task each) and the 60-slot table timers.
#include "platform/os/timer.h"

#include <atomic>
#include <string.h>
#include <vector>

#include "platform/os/memory.h"

namespace {

// Provides two kinds of timer. A periodic timer owns a task that sleeps on a semaphore until an
// absolute deadline and then calls its callback; start, stop, reset and delete work under the
// access semaphore and signal the task to look again. Table timers are one-shot slots in a shared
// array under one mutex: one task sleeps until the nearest deadline and wakes a second, which runs
// the slot's callback or posts its value to the owner task's queue. The slots need ORXTMR_Init
// first.
const char* const kTraceFile = "ORXTIMER";

bool TimerIsValid(const ORXTMR_Timer* timer) {
    return timer != nullptr && timer->ui4Magic == ORXTMR_MAGIC;
}

// Guards the state, the waiting flag and the two parameters. It is not held while the callback
// runs, so a callback can stop or reset its own timer.
void LockAccess(ORXTMR_Timer* timer) { ORXOS_IntSemaphorewait(timer->pstAccess); }
void UnlockAccess(ORXTMR_Timer* timer) { ORXOS_SemaphoreSignal(timer->pstAccess); }

// Takes back wake signals that arrived while the task was not waiting, so that a new wait
// always lasts its full period.
void DrainWake(ORXTMR_Timer* timer) {
    while (ORXOS_IntSemaphorewaitTimeout(timer->pstWake, ORXOS_POLL) == 0) {
    }
}

// The next deadline. A period that follows a call is counted from the previous deadline
// plus the callback's run time, so the task's wake-up latency does not add up over many
// periods; after a start, reset or stop the period is counted from now. A task that has
// fallen a whole period behind starts afresh rather than calling in a burst.
ORXOS_Ticks NextDeadline(const ORXTMR_Timer* timer, bool chained, ORXOS_Ticks chainBase) {
    ORXOS_Ticks now = ORXOS_GetTimeNow();
    if (chained) {
        // With period 100 and deadline 1000, a task that wakes at 1003 and spends 20 in the
        // callback has chainBase 1020, so the next deadline is 1120, not 1123. If 1120 has already
        // gone by, the period runs from now.
        ORXOS_Ticks next = ORXOS_TimePlus(chainBase, timer->ui8Period);
        if (ORXOS_CheckTimeAfter(next, now)) return next;
    }
    return ORXOS_TimePlus(now, timer->ui8Period);
}

// Body of a timer's task. Each turn rereads the state under the access semaphore and then ends,
// parks until a start, or waits one period. A signal just breaks a wait; the state decides what
// comes next.
void ORXTMR_TimerTask(void* arg) {
    ORXTMR_Timer* timer = static_cast<ORXTMR_Timer*>(arg);
    ORXOS_Semaphorewait(timer->pstReady);
    if (!TimerIsValid(timer)) return;
    ORXOS_TaskHandle self = ORXOS_GetTaskId();
    u32 count = 0;
    bool chained = false;
    ORXOS_Ticks chainBase = 0;
    for (;;) {
        ORXOS_SetLineNo(self, __LINE__, kTraceFile);
        LockAccess(timer);
        u32 state = timer->ui4State;
        if (state == ORXTMR_DELETING) {
            UnlockAccess(timer);
            break;
        }
        if (state == ORXTMR_STOPPED) {
            UnlockAccess(timer);
            chained = false;
            ORXOS_SetLineNo(self, __LINE__, kTraceFile);
            // A start signal may be left over from a stop and start that came too quickly for this
            // task to notice. It ends this wait early, and the loop finds the timer still stopped
            // and waits again.
            ORXOS_Semaphorewait(timer->pstStart);
            continue;
        }
        // Senders signal while holding the access semaphore, so no wake can slip in between the
        // drain and ui4Waiting. One sent after the release stays counted and ends the wait below
        // at once.
        DrainWake(timer);
        ORXOS_Ticks deadline = NextDeadline(timer, chained, chainBase);
        timer->ui4Waiting = 1;
        UnlockAccess(timer);

        ORXOS_SetLineNo(self, __LINE__, kTraceFile);
        int waited = ORXOS_SemaphorewaitTimeout(timer->pstWake, &deadline);

        LockAccess(timer);
        timer->ui4Waiting = 0;
        // A zero result means a signal ended the wait before the period was over. The state is
        // checked again because a stop or delete can come between the timeout and this lock.
        bool call = waited != 0 && timer->pfCallback != nullptr && timer->ui4State == ORXTMR_RUNNING;
        uintptr_t param1 = timer->ui4Param1;
        uintptr_t param2 = timer->ui4Param2;
        UnlockAccess(timer);
        chained = call;
        if (!call) continue;

        // Counts calls over the life of the task, from 1; stopping and starting does not reset it.
        ++count;
        ORXOS_Ticks before = ORXOS_GetTimeNow();
        ORXOS_SetLineNo(self, __LINE__, kTraceFile);
        timer->pfCallback(timer, param1, param2, count);
        chainBase = ORXOS_TimePlus(deadline, ORXOS_TimeMinus(ORXOS_GetTimeNow(), before));
    }
    ORXOS_SetLineNo(self, __LINE__, kTraceFile);
}

// Goes on after a failure so that the other semaphores still get their delete. Null entries are
// skipped because ORXTMR_TimerCreate also calls this for a partly built timer.
int DeleteSemaphores(ORXTMR_Timer* timer) {
    int result = ORX_OK;
    ORXOS_Semaphore* sems[] = {timer->pstWake, timer->pstStart, timer->pstAccess, timer->pstReady};
    for (ORXOS_Semaphore* sem : sems) {
        if (sem != nullptr && ORXOS_SemaphoreDelete(sem) != 0) result = ORX_NOT_DELETED;
    }
    timer->pstWake = timer->pstStart = timer->pstAccess = timer->pstReady = nullptr;
    return result;
}

void FreeTimerRecord(ORXTMR_Timer* timer) {
    timer->ui4Magic = 0;
    if (timer->pcName != nullptr) ORXOSIF_MemFree(timer->pcName);
    ORXOSIF_MemFree(timer);
}

char* CopyName(const char* name) {
    size_t len = strlen(name);
    char* copy = static_cast<char*>(ORXOSIF_MemAlloc(static_cast<u32>(len + 1)));
    if (copy != nullptr) memcpy(copy, name, len + 1);
    return copy;
}

}  // namespace

// Builds a stopped timer: the first callback comes one period after ORXTMR_TimerStart. The caller
// ends the timer with ORXTMR_TimerDelete.
extern "C" ORXTMR_Timer* ORXTMR_TimerCreate(ORXTMR_Callback callback, u32 periodMs, u32 stackSize,
                                            const char* name, u32 priority) {
    if (callback == nullptr || name == nullptr || periodMs == 0 || stackSize < ORXTMR_MIN_STACK) {
        ORX_TRACE_ERR("TimerCreate bad param\n");
        return nullptr;
    }
    ORXTMR_Timer* timer = static_cast<ORXTMR_Timer*>(ORXOSIF_MemAlloc(sizeof(ORXTMR_Timer)));
    if (timer == nullptr) {
        ORX_TRACE_ERR("TimerCreate no memory\n");
        return nullptr;
    }
    memset(timer, 0, sizeof(*timer));
    timer->pfCallback = callback;
    timer->ui4State = ORXTMR_STOPPED;
    timer->ui8Period = ORXOS_ConvertMs2Ticks(periodMs);
    timer->pstWake = ORXOS_CreateSemaphore(0, 0);
    timer->pstStart = ORXOS_CreateSemaphore(0, 0);
    timer->pstAccess = ORXOS_CreateSemaphore(1, 0);
    timer->pcName = CopyName(name);
    timer->pstReady = ORXOS_CreateSemaphore(0, 0);
    if (timer->pstWake == nullptr || timer->pstStart == nullptr || timer->pstAccess == nullptr ||
        timer->pcName == nullptr || timer->pstReady == nullptr) {
        ORX_TRACE_ERR("TimerCreate [%s] no semaphore or memory\n", name);
        DeleteSemaphores(timer);
        FreeTimerRecord(timer);
        return nullptr;
    }
    ORXOS_TaskParams params = {ORXTMR_TimerTask, timer, stackSize, priority, timer->pcName, 1, 0, 0, 0, 0};
    timer->hTask = ORXOS_TaskCreate(&params);
    if (timer->hTask == nullptr) {
        ORX_TRACE_ERR("TimerCreate [%s] no task\n", name);
        DeleteSemaphores(timer);
        FreeTimerRecord(timer);
        return nullptr;
    }
    // Has to precede the signal: the task checks the magic as soon as it gets past pstReady and
    // would return if it were missing.
    timer->ui4Magic = ORXTMR_MAGIC;
    ORXOS_SemaphoreSignal(timer->pstReady);
    return timer;
}

extern "C" int ORXTMR_TimerStart(ORXTMR_Timer* timer) {
    if (!TimerIsValid(timer)) return ORX_BAD_PARAM;
    LockAccess(timer);
    int result = ORX_TIMER_STATE;
    if (timer->ui4State == ORXTMR_STOPPED) {
        timer->ui4State = ORXTMR_RUNNING;
        ORXOS_SemaphoreSignal(timer->pstStart);
        result = ORX_OK;
    }
    UnlockAccess(timer);
    return result;
}

// Does not wait for a callback in progress. If the task is not waiting there is nothing to wake,
// as it reads the stopped state on its next turn.
extern "C" int ORXTMR_TimerStop(ORXTMR_Timer* timer) {
    if (!TimerIsValid(timer)) return ORX_BAD_PARAM;
    LockAccess(timer);
    int result = ORX_TIMER_STATE;
    if (timer->ui4State == ORXTMR_RUNNING) {
        timer->ui4State = ORXTMR_STOPPED;
        if (timer->ui4Waiting) ORXOS_SemaphoreSignal(timer->pstWake);
        result = ORX_OK;
    }
    UnlockAccess(timer);
    return result;
}

// Breaks the current wait so that a full period begins again. With period 100, a reset 60 after
// the start moves the first call from 100 to 160.
extern "C" int ORXTMR_ResetTimer(ORXTMR_Timer* timer) {
    if (!TimerIsValid(timer)) return ORX_BAD_PARAM;
    LockAccess(timer);
    int result = ORX_TIMER_STATE;
    if (timer->ui4State == ORXTMR_RUNNING) {
        if (timer->ui4Waiting) ORXOS_SemaphoreSignal(timer->pstWake);
        result = ORX_OK;
    }
    UnlockAccess(timer);
    return result;
}

extern "C" int ORXTMR_SetTmrUserParam(ORXTMR_Timer* timer, uintptr_t param1, uintptr_t param2) {
    if (!TimerIsValid(timer)) return ORX_BAD_PARAM;
    LockAccess(timer);
    timer->ui4Param1 = param1;
    timer->ui4Param2 = param2;
    UnlockAccess(timer);
    return ORX_OK;
}

// The access semaphore is released before the task is joined: a callback that is running at
// that moment may still stop or start its own timer (it then gets 12) and return.
extern "C" int ORXTMR_TimerDelete(ORXTMR_Timer* timer) {
    if (!TimerIsValid(timer)) return ORX_BAD_PARAM;
    LockAccess(timer);
    if (timer->ui4State == ORXTMR_DELETING) {
        UnlockAccess(timer);
        return ORX_TIMER_STATE;
    }
    timer->ui4State = ORXTMR_DELETING;
    // The task may be sleeping through its period or parked until a start, so both semaphores are
    // signalled.
    ORXOS_SemaphoreSignal(timer->pstWake);
    ORXOS_SemaphoreSignal(timer->pstStart);
    UnlockAccess(timer);

    // Joins the task, which uses the semaphores and the record until it leaves its loop; they can
    // go only after this.
    if (ORXOS_TaskDelete(timer->hTask) != 0) {
        ORX_TRACE_ERR("TimerDelete [%s] task not deleted\n", timer->pcName);
        return ORX_NO_LIST_NODE;
    }
    timer->hTask = nullptr;
    if (DeleteSemaphores(timer) != ORX_OK) {
        ORX_TRACE_ERR("TimerDelete [%s] semaphore not deleted\n", timer->pcName);
        return ORX_NOT_DELETED;
    }
    FreeTimerRecord(timer);
    return ORX_OK;
}

// ---- Table timers ----

namespace {

// A slot goes from free to created with ORXTMR_Create, to running with a start, back to created on
// expiry or stop, and to free with ORXTMR_Delete. gpstTableMutex guards these changes.
ORXTMR_TableTimerSlot gastTableSlots[ORXTMR_TABLE_SLOTS];
std::atomic<u8> gui1SlotsInUse{0};   // slots not free
std::atomic<u32> gui4LostExpiries{0};
ORXOS_Mutex* gpstTableMutex;
ORXOS_Semaphore* gpstTableWake;
ORXOS_Semaphore* gpstSyncWake;   // a start may have brought the nearest deadline forward
ORXOS_Semaphore* gsemTkelTmr;
ORXOS_Semaphore* gsemSyncTask;
ORXOS_TaskHandle ghTimerTask;
ORXOS_TaskHandle ghSyncTimerTask;

const u32 kTableTaskStack = 16384;
const u32 kTableTaskPriority = 54;
const u32 kSmallMessage = 64;

void LoseExpiry(u8 id, const char* why) {
    gui4LostExpiries.fetch_add(1);
    ORX_TRACE_ERR("table timer %u expiry lost: %s\n", (unsigned)id, why);
}

// Posts the slot's 4-byte value as one message of the owner's queue, the rest of the
// message zero, with a poll so that the counting round never blocks.
void PostExpiry(u8 id, const ORXTMR_TableTimerSlot* slot) {
    if (slot->hOwner == nullptr) return LoseExpiry(id, "no owner");
    ORXOS_MsgQueue* queue = ORXOS_GetMsgQId(slot->hOwner);
    if (queue == nullptr) return LoseExpiry(id, "owner without queue");
    u32 size = queue->ui4MsgSize;
    if (size < sizeof(u32)) return LoseExpiry(id, "owner's messages too small");
    // The send call gets no length, so the message is filled to the queue's full message size.
    // With size 16 it holds the four value bytes, in the machine's byte order, and 12 zeros; above
    // 64 bytes the buffer comes from the heap.
    u8 small[kSmallMessage];
    std::vector<u8> large;
    u8* message = small;
    if (size > kSmallMessage) {
        large.resize(size);
        message = large.data();
    }
    memset(message, 0, size);
    memcpy(message, &slot->ui4Value, sizeof(u32));
    if (ORXOS_TaskMessageSendTimeOut(slot->hOwner, message, ORXOS_POLL) != 0) {
        LoseExpiry(id, "owner's queue full");
    }
}

// Slots expire by the clock, not by counted steps: steps that queued up while this task waited
// for the processor must not shorten a slot started meanwhile.
void ExpireDueSlots() {
    // Read once, so the slots are judged against the same moment. A slot that falls due during a
    // callback is left to the next wake.
    ORXOS_Ticks now = ORXOS_GetTimeNow();
    for (u8 id = 0; id < ORXTMR_TABLE_SLOTS; ++id) {
        ORXTMR_TableTimerSlot* slot = &gastTableSlots[id];
        if (slot->ui4State != ORXTMR_SLOT_RUNNING) continue;
        if (ORXOS_CheckTimeAfter(slot->ui8Deadline, now)) continue;
        if (slot->pfCallback != nullptr) {
            // Runs on this task with the table mutex held, so a slow callback delays the other
            // slots and tasks calling the table functions.
            slot->pfCallback(id);
        } else {
            PostExpiry(id, slot);
        }
        // The slot fires once and needs a new start. As the mutex is still held, an owner that
        // answers its message by restarting the slot waits until this state is set.
        slot->ui4State = ORXTMR_SLOT_CREATED;
    }
}

void ORXTMR_Task(void*) {
    ORXOS_Semaphorewait(gsemTkelTmr);
    ORXOS_TaskHandle self = ORXOS_GetTaskId();
    for (;;) {
        ORXOS_SetLineNo(self, __LINE__, kTraceFile);
        ORXOS_Semaphorewait(gpstTableWake);
        ORXOS_MutexLock(gpstTableMutex);
        if (gui1SlotsInUse.load() != 0) ExpireDueSlots();
        ORXOS_MutexUnLock(gpstTableMutex);
    }
}

// Under the table mutex: whether a running slot is due by `now`, and in *next the nearest
// deadline after it (false in *pending when no running slot has one).
bool ScanDeadlines(ORXOS_Ticks now, ORXOS_Ticks* next, bool* pending) {
    bool due = false;
    *pending = false;
    for (const ORXTMR_TableTimerSlot& slot : gastTableSlots) {
        if (slot.ui4State != ORXTMR_SLOT_RUNNING) continue;
        if (!ORXOS_CheckTimeAfter(slot.ui8Deadline, now)) {
            due = true;
        } else if (!*pending || ORXOS_CheckTimeAfter(*next, slot.ui8Deadline)) {
            *next = slot.ui8Deadline;
            *pending = true;
        }
    }
    return due;
}

// Sleeps until the nearest deadline of the running slots, or until a start may have brought
// one forward, and wakes the counting task only when a slot is due: an idle box (slots
// created but none running, or all far off) wakes neither task. A slot that is already due
// is left to the wake just given, so a counting task that is slow to run is never spun on.
void ORXTMR_SyncTimerTask(void*) {
    ORXOS_Semaphorewait(gsemSyncTask);
    ORXOS_TaskHandle self = ORXOS_GetTaskId();
    for (;;) {
        // Emptied before the scan, not after. A start writes its slot before signalling, so a
        // signal taken here belongs to a slot the scan can see, and a later one ends the wait
        // below.
        while (ORXOS_IntSemaphorewaitTimeout(gpstSyncWake, ORXOS_POLL) == 0) {
        }
        ORXOS_Ticks next = 0;
        bool pending = false;
        ORXOS_MutexLock(gpstTableMutex);
        bool due = ScanDeadlines(ORXOS_GetTimeNow(), &next, &pending);
        ORXOS_MutexUnLock(gpstTableMutex);
        if (due) ORXOS_SemaphoreSignal(gpstTableWake);
        ORXOS_SetLineNo(self, __LINE__, kTraceFile);
        if (pending) {
            ORXOS_SemaphorewaitTimeout(gpstSyncWake, &next);
        } else {
            ORXOS_Semaphorewait(gpstSyncWake);
        }
    }
}

ORXOS_TaskHandle StartTableTask(ORXOS_TaskEntry entry, const char* name, ORXOS_Semaphore* gate) {
    ORXOS_TaskParams params = {entry, nullptr, kTableTaskStack, kTableTaskPriority, name, 1, 0, 0, 0, 0};
    ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
    if (task == nullptr) {
        ORX_TRACE_ERR("task [%s] not created\n", name);
        return nullptr;
    }
    ORXOS_SemaphoreSignal(gate);
    return task;
}

bool TableIdValid(u8 id) { return id < ORXTMR_TABLE_SLOTS; }

// A null callback makes the expiry a message to the owner. A running slot is not restarted: like a
// free one it gives ORX_NO_SLOT, so it has to be stopped first.
int StartSlot(u8 id, ORXOS_Ticks ticks, u32 value, ORXTMR_SlotCallback callback) {
    if (!TableIdValid(id) || ticks == 0) return ORX_BAD_PARAM;
    if (gpstTableMutex == nullptr) return ORX_NOT_INIT;
    ORXOS_MutexLock(gpstTableMutex);
    ORXTMR_TableTimerSlot* slot = &gastTableSlots[id];
    int result = ORX_NO_SLOT;
    if (slot->ui4State == ORXTMR_SLOT_CREATED) {
        slot->ui8Deadline = ORXOS_TimePlus(ORXOS_GetTimeNow(), ticks);
        slot->ui4Value = value;
        slot->pfCallback = callback;
        // A start replaces an owner set earlier, so ORXTMR_SetOwnerTask has to follow it. Outside
        // a task this is null, and without a callback or a later owner the expiry is counted as
        // lost.
        slot->hOwner = ORXOS_GetTaskId();
        slot->ui4State = ORXTMR_SLOT_RUNNING;
        result = ORX_OK;
    }
    ORXOS_MutexUnLock(gpstTableMutex);
    if (result == ORX_OK) ORXOS_SemaphoreSignal(gpstSyncWake);
    return result;
}

}  // namespace

extern "C" int ORXTMR_Init(void) {
    if (gpstTableMutex != nullptr) return ORX_OK;
    for (ORXTMR_TableTimerSlot& slot : gastTableSlots) {
        slot = ORXTMR_TableTimerSlot{0, nullptr, ORXTMR_SLOT_FREE, nullptr, 0};
    }
    gui1SlotsInUse.store(0);
    gpstTableWake = ORXOS_CreateSemaphore(0, 0);
    gpstSyncWake = ORXOS_CreateSemaphore(0, 0);
    gsemTkelTmr = ORXOS_CreateSemaphore(0, 0);
    gsemSyncTask = ORXOS_CreateSemaphore(0, 0);
    ORXOS_Mutex* mutex = ORXOS_CreateMutex(0);
    if (mutex == nullptr || gpstTableWake == nullptr || gpstSyncWake == nullptr || gsemTkelTmr == nullptr ||
        gsemSyncTask == nullptr) {
        ORX_TRACE_ERR("table timers: no lock\n");
        return ORX_FAIL;
    }
    // Set once the semaphores are known to exist, as a non-null mutex lets the slot functions in,
    // and before the tasks start, as they lock it.
    gpstTableMutex = mutex;
    ghTimerTask = StartTableTask(ORXTMR_Task, "TimerTask", gsemTkelTmr);
    ghSyncTimerTask = StartTableTask(ORXTMR_SyncTimerTask, "SyncTimerTask", gsemSyncTask);
    return (ghTimerTask != nullptr && ghSyncTimerTask != nullptr) ? ORX_OK : ORX_FAIL;
}

// Hands out the lowest free slot; *id is not written on failure.
extern "C" int ORXTMR_Create(u8* id) {
    if (id == nullptr) return ORX_BAD_PARAM;
    if (gpstTableMutex == nullptr) return ORX_NOT_INIT;
    ORXOS_MutexLock(gpstTableMutex);
    int result = ORX_NO_SLOT;
    for (u8 n = 0; n < ORXTMR_TABLE_SLOTS; ++n) {
        if (gastTableSlots[n].ui4State != ORXTMR_SLOT_FREE) continue;
        gastTableSlots[n] = ORXTMR_TableTimerSlot{0, nullptr, ORXTMR_SLOT_CREATED, nullptr, 0};
        gui1SlotsInUse.fetch_add(1);
        *id = n;
        result = ORX_OK;
        break;
    }
    ORXOS_MutexUnLock(gpstTableMutex);
    return result;
}

extern "C" int ORXTMR_Start(u8 id, ORXOS_Ticks ticks, u32 value) {
    return StartSlot(id, ticks, value, nullptr);
}

extern "C" int ORXTMR_StartWithCB(u8 id, ORXOS_Ticks ticks, ORXTMR_SlotCallback callback) {
    if (callback == nullptr) return ORX_BAD_PARAM;
    return StartSlot(id, ticks, 0, callback);
}

extern "C" int ORXTMR_SetOwnerTask(u8 id, ORXOS_TaskHandle task) {
    if (!TableIdValid(id) || task == nullptr) return ORX_BAD_PARAM;
    if (gpstTableMutex == nullptr) return ORX_NOT_INIT;
    ORXOS_MutexLock(gpstTableMutex);
    gastTableSlots[id].hOwner = task;
    ORXOS_MutexUnLock(gpstTableMutex);
    return ORX_OK;
}

// The sleeping task is not woken for this: it wakes at the old deadline, finds this slot not
// running and sleeps on. A message already posted stays in the owner's queue.
extern "C" int ORXTMR_Stop(u8 id) {
    if (!TableIdValid(id)) return ORX_BAD_PARAM;
    if (gpstTableMutex == nullptr) return ORX_NOT_INIT;
    ORXOS_MutexLock(gpstTableMutex);
    ORXTMR_TableTimerSlot* slot = &gastTableSlots[id];
    int result = ORX_NO_SLOT;
    if (slot->ui4State != ORXTMR_SLOT_FREE) {
        slot->ui4State = ORXTMR_SLOT_CREATED;
        result = ORX_OK;
    }
    ORXOS_MutexUnLock(gpstTableMutex);
    return result;
}

// A running slot is refused with ORX_NO_SLOT and must be stopped first.
extern "C" int ORXTMR_Delete(u8 id) {
    if (!TableIdValid(id)) return ORX_BAD_PARAM;
    if (gpstTableMutex == nullptr) return ORX_NOT_INIT;
    ORXOS_MutexLock(gpstTableMutex);
    ORXTMR_TableTimerSlot* slot = &gastTableSlots[id];
    int result = ORX_NO_SLOT;
    if (slot->ui4State == ORXTMR_SLOT_CREATED) {
        *slot = ORXTMR_TableTimerSlot{0, nullptr, ORXTMR_SLOT_FREE, nullptr, 0};
        gui1SlotsInUse.fetch_sub(1);
        result = ORX_OK;
    }
    ORXOS_MutexUnLock(gpstTableMutex);
    return result;
}

extern "C" u32 ORXTMR_GetLostExpiryCount(void) { return gui4LostExpiries.load(); }
