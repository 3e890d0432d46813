// Tasks over POSIX threads, the kernel start and the task-state trace.
#include "platform/os/task.h"

#include <sched.h>
#include <string.h>
#include <unistd.h>

#include "platform/os/memory.h"

namespace {

// Runs tasks as POSIX threads, with an allocated control block per task whose address serves as
// the handle. ORXOS_TaskCreate fills a block, puts it on a guarded list and starts a thread, which
// stores the block in thread-local storage before it calls the entry. Traced waits mark the
// calling task's block, and the status print walks the list to show where tasks are held up.
// Tracing takes effect after ORXOS_KernelStart. ORXOS_TaskDelete joins the thread, then unlists
// and frees the block.
constexpr u32 kTraceFileBytes = 20;
constexpr size_t kThreadNameChars = 15;   // what the OS keeps of a thread's name

// Appending, removing and walking happen between GuardTake and GuardGive, as another task may be
// changing the links.
ORXOS_ListNode* pstHeadTcb = nullptr;
bool gbIsKernInit = false;
u32 gui4TaskCreateCount = 0;
u32 gui4TaskDeleteCount = 0;
// The block of the task running on this thread: set by the thread itself before its entry
// runs, so a task finds its own block from its first instruction on.
thread_local ORXOS_TaskCtrlBlock* tlsSelf = nullptr;

struct Trampoline {
    ORXOS_TaskCtrlBlock* pstTcb;
    ORXOS_TaskEntry pfEntry;
    void* pvArg;
};

void GuardTake() {
    ORXOS_Semaphore* g = ORXOS_GetListGuard(ORXOS_GUARD_TASK);
    if (g) ORXOS_IntSemaphorewait(g);
}
void GuardGive() {
    ORXOS_Semaphore* g = ORXOS_GetListGuard(ORXOS_GUARD_TASK);
    if (g) ORXOS_SemaphoreSignal(g);
}

// The thread carries its task's name, so that top, a debugger and a crash report name the
// same task as the task-status print (as far as the OS keeps the name). The creator names it
// before the task is handed out, so nobody sees it unnamed.
void NameThread(pthread_t thread, const char* name) {
    if (!name) return;
    char shortName[kThreadNameChars + 1];
    // strncpy adds no terminator when the name fills the space, hence the next line.
    // pthread_setname_np refuses a name longer than 15 characters instead of shortening it.
    strncpy(shortName, name, kThreadNameChars);
    shortName[kThreadNameChars] = '\0';
    pthread_setname_np(thread, shortName);
}

void* TaskHalStart(void* raw) {
    // Copied to this thread's stack so the allocation can be freed before the entry runs. A task
    // that ends through ORXOS_TaskExit does not come back here, so a later free would be skipped.
    Trampoline t = *(Trampoline*)raw;
    ORXOSIF_MemFree(raw);
    tlsSelf = t.pstTcb;
    t.pfEntry(t.pvArg);
    return nullptr;
}

// Starts the thread of a filled block. On failure nothing runs and nothing is kept.
int TaskHalCreate(ORXOS_TaskCtrlBlock* tcb, ORXOS_TaskEntry entry, void* arg) {
    // Both allocations precede the thread, so when memory runs out there is no thread to undo. The
    // trampoline passes to the new thread, which frees it; the cell stays with the block until
    // TaskHalDelete.
    Trampoline* t = (Trampoline*)ORXOSIF_MemAlloc(sizeof(Trampoline));
    pthread_t* cell = (pthread_t*)ORXOSIF_MemAlloc(sizeof(pthread_t));
    if (!t || !cell) {
        ORXOSIF_MemFree(t);
        ORXOSIF_MemFree(cell);
        return 1;
    }
    *t = {tcb, entry, arg};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, tcb->ui4StackSize);
    int rc = pthread_create(cell, &attr, TaskHalStart, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        ORXOSIF_MemFree(t);
        ORXOSIF_MemFree(cell);
        return 1;
    }
    NameThread(*cell, tcb->pcName);
    tcb->pThreadCell = cell;
    return 0;
}

char* CopyName(const char* name) {
    if (!name) return nullptr;
    size_t len = strlen(name) + 1;
    char* copy = (char*)ORXOSIF_MemAlloc((u32)len);
    if (copy) memcpy(copy, name, len);
    return copy;
}

// Leaves out the thread cell, which ORXOS_TaskDelete frees first and a failed creation does not
// keep.
void FreeBlock(ORXOS_TaskCtrlBlock* tcb) {
    ORXOS_DeleteMessageQueue(tcb->pstQueue);
    ORXOSIF_MemFree(tcb->pcName);
    ORXOSIF_MemFree(tcb->pcTraceFile);
    ORXOSIF_MemFree(tcb);
}

// Delays sleep whole milliseconds; from a second on, whole seconds rounded down.
int TaskHalDelay(ORXOS_Ticks ticks) {
    u32 ms = (u32)(ticks * 1000u / ORXOS_GetTicksPerSecond());
    // usleep is specified for less than a million microseconds, and 999 ms gives 999000. A 2500 ms
    // delay becomes sleep(2) and lasts 2 s. If a signal cuts it short, usleep gives -1 and sleep
    // the seconds left.
    if (ms < 1000) return usleep(ms * 1000u);
    return (int)sleep(ms / 1000u);
}

// The caller's address is an argument because it has to be read in the exported function; read
// here, it would point into that function.
int TracedDelay(ORXOS_Ticks ticks, uintptr_t caller) {
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_DELAY, caller);
    int rc = TaskHalDelay(ticks);
    ORXOS_TraceWaitEnd(self);
    return rc;
}

const char* StateText(u16 state) {
    switch (state) {
        case ORXOS_STATE_SEM: return "WaitInSem";
        case ORXOS_STATE_MSGQ: return "WaitInMsgQ";
        case ORXOS_STATE_DELAY: return "WaitInTaskDelay";
        case ORXOS_STATE_TASKWAIT: return "WaitInTaskWait";
        case ORXOS_STATE_MUTEX: return "WaitInMutex";
        default: return "Active";
    }
}

}  // namespace

extern "C" {

int KernHalInit(void) { return 0; }
int KernHalStart(void) { return 0; }

int TaskHalDelete(pthread_t* cell) {
    ORXOSIF_MemFree(cell);
    return 0;
}

int TaskHalWait(pthread_t* cell, u32 flag) {
    if (flag == 0 && cell) pthread_join(*cell, nullptr);
    return 0;
}

void TaskHalExit(u32 value) { pthread_exit((void*)(uintptr_t)value); }
pthread_t TaskHalGetId(void) { return pthread_self(); }
pthread_t GetTaskIdFromMem(const pthread_t* cell) { return *cell; }

int TaskHalGetPriority(const pthread_t* cell, u32* priority) {
    if (!priority) return 2;
    int policy = 0;
    struct sched_param sp = {};
    bool rr = pthread_getschedparam(cell ? *cell : pthread_self(), &policy, &sp) == 0 && policy == SCHED_RR;
    *priority = rr ? (u32)sp.sched_priority : 0;
    return 0;
}

int TaskHalSetPriority(const pthread_t* cell, u32 priority) {
    struct sched_param sp = {};
    sp.sched_priority = (int)priority;
    // SCHED_OTHER needs the priority 0 that sp then holds. The system may refuse SCHED_RR for the
    // value or for lack of rights; that error code is returned.
    return pthread_setschedparam(cell ? *cell : pthread_self(), priority ? SCHED_RR : SCHED_OTHER, &sp);
}

void TaskHalyield(void) { sched_yield(); }
const char* TaskHalGetName(const char* name) { return name; }

int TaskHalDelayUntill(ORXOS_Ticks deadline) {
    ORXOS_Ticks now = ORXOS_GetTimeNow();
    if (!ORXOS_CheckTimeAfter(deadline, now)) return 0;
    return TaskHalDelay(ORXOS_TimeMinus(deadline, now));
}

// Tasks run from creation and cannot be suspended, locked, killed or given data slots.
int TaskHalResume(void) { return 0; }
int TaskHalSuspend(void) { return 0; }
int TaskHalGetStatus(void) { return 0; }
void TaskHalLock(void) {}
void TaskHalUnLock(void) {}
void TaskHalLockByTCB(void) {}
void TaskHalUnLockByTCB(void) {}
void TaskHalKill(void) {}
void TaskHalmortal(void) {}
void TaskHalImmortal(void) {}
void TaskHalContext(void) {}
void TaskHalData(void) {}
void TaskHalDataSet(void) {}
void TaskHalListNext(void) {}
void ORX_TaskHalReshedule(void) {}
void ORXHAL_PurgeData(void) {}
void ORXHAL_PurgeAllData(void) {}

void ORXOS_TaskLock(void) {}
void ORXOS_TaskUnLock(void) {}
int ORXOS_TaskLockByTCB(ORXOS_TaskHandle) { return 0; }
void ORXOS_TaskUnLockByTCB(ORXOS_TaskHandle) {}
void ORXOS_TaskKill(ORXOS_TaskHandle) {}
void ORXOS_Taskmortal(void) {}
void ORXOS_TaskImmortal(void) {}
void ORXOS_PurgeData(void) {}
void ORXOS_PurgeAllData(void) {}
void ORXOS_ClockTest(void) {}

int ORXOS_KernelInit(void) {
    KernHalInit();
    TRACE_Print("os init ok. \n");
    return 0;
}

// A repeat call returns 0 without doing the steps again. Results are joined with OR, so a failing
// step does not hold back the later ones and still turns the result into 1. The flag also switches
// on ORXOS_TraceWaitBegin.
int ORXOS_KernelStart(void) {
    if (gbIsKernInit || KernHalStart() != 0) return 0;
    int rc = ORX_HalPartitionCreateKernel();
    rc |= ORX_HalPartitionInitialize();
    rc |= ORX_MsgHal_MessageQueueInitialize();
    rc |= ORXOS_SyncInitGuards();
    gbIsKernInit = true;
    return rc ? 1 : 0;
}

int ORXOS_IsKernelStarted(void) { return gbIsKernInit ? 1 : 0; }

ORXOS_TaskHandle ORXOS_TaskCreate(ORXOS_TaskParams* params) {
    if (!params || !params->pfEntry) return nullptr;
    if (params->ui4StackSize < ORXOS_MIN_STACK) params->ui4StackSize = ORXOS_MIN_STACK;
    ORXOS_TaskCtrlBlock* tcb = (ORXOS_TaskCtrlBlock*)ORXOSIF_MemAlloc(sizeof(ORXOS_TaskCtrlBlock));
    if (!tcb) return nullptr;
    memset(tcb, 0, sizeof(*tcb));
    tcb->ui4Priority = params->ui4Priority;
    tcb->ui4StackSize = params->ui4StackSize;
    tcb->pfEntry = params->pfEntry;
    tcb->ui2TraceState = ORXOS_STATE_ACTIVE;
    if (params->ui4MsgSize && params->ui4QueueDepth) {
        tcb->pstQueue = ORXOS_CreateMessageQueue(params->ui4MsgSize, params->ui4QueueDepth);
    }
    // A private copy, so the caller's string may go away after the call. Without memory for the
    // name or trace buffer the task is still created, and the status print shows empty text.
    tcb->pcName = CopyName(params->pcName);
    tcb->pcTraceFile = (char*)ORXOSIF_MemAlloc(kTraceFileBytes);
    if (tcb->pcTraceFile) tcb->pcTraceFile[0] = '\0';
    // The block is listed before its thread starts, so that the thread never runs unlisted;
    // a thread that cannot start takes its block out again.
    GuardTake();
    int listed = ORXOS_ListAppend(&pstHeadTcb, tcb);
    GuardGive();
    if (listed != 0 || TaskHalCreate(tcb, params->pfEntry, params->pvArg) != 0) {
        GuardTake();
        ORXOS_ListRemove(&pstHeadTcb, tcb);
        GuardGive();
        FreeBlock(tcb);
        return nullptr;
    }
    __atomic_add_fetch(&gui4TaskCreateCount, 1, __ATOMIC_RELAXED);
    return tcb;
}

// Waits for the task to end by itself, then takes it apart. The order matters: the thread can
// reach its block through tlsSelf until it ends, so the join comes first, and the block leaves the
// list before it is freed so that ORXOS_DisplayAllTaskStatus cannot reach released memory.
int ORXOS_TaskDelete(ORXOS_TaskHandle task) {
    if (!task) return 2;
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_TASKWAIT, (uintptr_t)__builtin_return_address(0));
    TaskHalWait(task->pThreadCell, 0);
    ORXOS_TraceWaitEnd(self);
    TaskHalDelete(task->pThreadCell);
    GuardTake();
    ORXOS_ListRemove(&pstHeadTcb, task);
    GuardGive();
    FreeBlock(task);
    __atomic_add_fetch(&gui4TaskDeleteCount, 1, __ATOMIC_RELAXED);
    return 0;
}

// Joins in array order and skips null entries; a non-zero flag returns 0 without waiting.
int ORXOS_TaskWait(ORXOS_TaskHandle* tasks, u32 count, u32 flag) {
    if (!tasks || count == 0) return 2;
    if (flag != 0) return 0;
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_TASKWAIT, (uintptr_t)__builtin_return_address(0));
    for (u32 i = 0; i < count; ++i) {
        if (tasks[i]) TaskHalWait(tasks[i]->pThreadCell, flag);
    }
    ORXOS_TraceWaitEnd(self);
    return 0;
}

void ORXOS_TaskExit(u32 value) { TaskHalExit(value); }

ORXOS_TaskHandle ORXOS_GetTaskId(void) { return tlsSelf; }

const char* ORXOS_GetTaskName(ORXOS_TaskHandle task) { return task ? task->pcName : nullptr; }
ORXOS_MsgQueue* ORXOS_GetMsgQId(ORXOS_TaskHandle task) { return task ? task->pstQueue : nullptr; }

// Marks where the task is for the status print. The line keeps 16 bits, so 70000 is stored as
// 4464; the file name keeps its first 19 characters, and a null file leaves the earlier name.
void ORXOS_SetLineNo(ORXOS_TaskHandle task, u32 line, const char* file) {
    if (!task || !task->pcTraceFile) return;
    task->ui2TraceLine = (u16)line;
    if (file) {
        strncpy(task->pcTraceFile, file, kTraceFileBytes - 1);
        task->pcTraceFile[kTraceFileBytes - 1] = '\0';
    }
}

// Gives the running priority if it matches the recorded one, else 0. Creation records the priority
// without applying it, so a task created with 54 under the default policy reads 0 here; once
// ORXOS_SetTaskPriority succeeds with 54, it reads 54. A null task means the calling thread.
u32 ORXOS_GetTaskPriority(ORXOS_TaskHandle task) {
    u32 running = 0;
    TaskHalGetPriority(task ? task->pThreadCell : nullptr, &running);
    if (task && running != task->ui4Priority) return 0;
    return running;
}

int ORXOS_SetTaskPriority(ORXOS_TaskHandle task, u32 priority) {
    int rc = TaskHalSetPriority(task ? task->pThreadCell : nullptr, priority);
    if (rc == 0 && task) task->ui4Priority = priority;
    return rc;
}

int ORXOS_TaskResume(ORXOS_TaskHandle) { return 0; }
int ORXOS_TaskSuspend(ORXOS_TaskHandle) { return 0; }
int ORXOS_GetTaskStatus(ORXOS_TaskHandle) { return 0; }

int ORXOS_TaskDelay(ORXOS_Ticks ticks) { return TracedDelay(ticks, (uintptr_t)__builtin_return_address(0)); }
int ORXOS_TaskDelayInMS(u32 ms) {
    return TracedDelay(ORXOS_ConvertMs2Ticks(ms), (uintptr_t)__builtin_return_address(0));
}
int ORXOS_TaskDelayUntill(ORXOS_Ticks deadline) {
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_DELAY, (uintptr_t)__builtin_return_address(0));
    int rc = TaskHalDelayUntill(deadline);
    ORXOS_TraceWaitEnd(self);
    return rc;
}
int ORXOS_TaskDelayInMicroSecs(u32 us) {
    // Whole seconds from here on, so 1500000 sleeps 1 s. Unlike the other delays, this one leaves
    // no trace.
    if (us < 1000000u) return usleep(us);
    return (int)sleep(us / 1000000u);
}

// Returns the block to hand to ORXOS_TraceWaitEnd, or null when nothing was recorded: before the
// kernel start or outside a task.
ORXOS_TaskHandle ORXOS_TraceWaitBegin(u16 state, uintptr_t caller) {
    if (!gbIsKernInit) return nullptr;
    ORXOS_TaskHandle self = tlsSelf;
    if (!self) return nullptr;
    __atomic_store_n(&self->ui8WaitStart, ORXOS_GetTimeNow(), __ATOMIC_RELAXED);
    __atomic_store_n(&self->ui4Caller, caller, __ATOMIC_RELAXED);
    // The state goes last, with release order, so a reader that loads it with acquire order also
    // sees the start time and caller stored before it.
    __atomic_store_n(&self->ui2TraceState, state, __ATOMIC_RELEASE);
    return self;
}

// Sets the active code, not an earlier state, so traced waits do not nest. Start time and caller
// stay and describe the last wait.
void ORXOS_TraceWaitEnd(ORXOS_TaskHandle self) {
    if (self) __atomic_store_n(&self->ui2TraceState, (u16)ORXOS_STATE_ACTIVE, __ATOMIC_RELEASE);
}

// The guard is held through the printing, so a block cannot be unlisted and freed while it is
// read; creating and deleting tasks wait meanwhile. ET is the tick at which the last wait began,
// cut to 32 bits, not a duration.
void ORXOS_DisplayAllTaskStatus(void) {
    GuardTake();
    for (ORXOS_ListNode* n = pstHeadTcb; n; n = n->pstNext) {
        ORXOS_TaskCtrlBlock* t = (ORXOS_TaskCtrlBlock*)n->pvObject;
        u16 state = __atomic_load_n(&t->ui2TraceState, __ATOMIC_ACQUIRE);
        TRACE_Print("Task:[%s], File:[%s],  State:[%s], Line:[%d], C:[ %#lx ], ET:[%u]\n",
                    t->pcName ? t->pcName : "", t->pcTraceFile ? t->pcTraceFile : "", StateText(state),
                    (int)t->ui2TraceLine, (unsigned long)__atomic_load_n(&t->ui4Caller, __ATOMIC_RELAXED),
                    (unsigned)__atomic_load_n(&t->ui8WaitStart, __ATOMIC_RELAXED));
    }
    GuardGive();
}

void ORXOS_DisplayModInfo(const char* module, u32 major, u32 minor, u32 build) {
    TRACE_Print("[[[%s.ver.%02d.%02d.%02d]]]\n", module, (int)major, (int)minor, (int)build);
}

u32 ORXOS_GetTaskCreateCount(void) { return __atomic_load_n(&gui4TaskCreateCount, __ATOMIC_RELAXED); }
u32 ORXOS_GetTaskDeleteCount(void) { return __atomic_load_n(&gui4TaskDeleteCount, __ATOMIC_RELAXED); }

}  // extern "C"
