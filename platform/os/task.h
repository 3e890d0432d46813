// Tasks over POSIX threads: a task has a control block (its handle), a name and at most one
// queue of fixed-size messages. Every blocking kernel call records its state, start time and
// caller in the calling task's block; ORXOS_DisplayAllTaskStatus prints them (deadlock aid).
#ifndef ORX_PLATFORM_OS_TASK_H
#define ORX_PLATFORM_OS_TASK_H

#include <pthread.h>

#include "platform/os/os_types.h"
#include "platform/os/queue.h"
#include "platform/os/sync.h"

typedef void (*ORXOS_TaskEntry)(void* arg);

// The creation record of ten words; message size or depth 0 means no queue.
struct ORXOS_TaskParams {
    ORXOS_TaskEntry pfEntry;
    void* pvArg;
    u32 ui4StackSize;    // raised to ORXOS_MIN_STACK, written back
    u32 ui4Priority;     // recorded only
    const char* pcName;
    u32 ui4Flags;        // callers write 1; every task starts at once
    u32 ui4Reserved1;
    u32 ui4Reserved2;
    u32 ui4MsgSize;
    u32 ui4QueueDepth;
};
ORX_ASSERT_SIZE32(ORXOS_TaskParams, 40);

#define ORXOS_MIN_STACK 16384u

// Task-state codes written by the blocking calls.
enum ORXOS_TaskState {
    ORXOS_STATE_ACTIVE = 0xFFFF,
    ORXOS_STATE_SEM = 0xAAAA,
    ORXOS_STATE_MSGQ = 0xBBBB,
    ORXOS_STATE_DELAY = 0xCCCC,
    ORXOS_STATE_TASKWAIT = 0xDDDD,
    ORXOS_STATE_MUTEX = 0xEEEE
};

struct ORXOS_TaskCtrlBlock {
    u32 ui4Priority;
    u32 ui4StackSize;
    pthread_t* pThreadCell;
    ORXOS_TaskEntry pfEntry;
    char* pcName;
    ORXOS_MsgQueue* pstQueue;
    char* pcTraceFile;       // 20 bytes
    u16 ui2TraceState;
    u16 ui2TraceLine;
    ORXOS_Ticks ui8WaitStart;
    uintptr_t ui4Caller;     // code address of the call that waits or last waited
};

typedef ORXOS_TaskCtrlBlock* ORXOS_TaskHandle;

#ifdef __cplusplus
extern "C" {
#endif

int ORXOS_KernelInit(void);
int ORXOS_KernelStart(void);
int ORXOS_IsKernelStarted(void);

ORXOS_TaskHandle ORXOS_TaskCreate(ORXOS_TaskParams* params);
int ORXOS_TaskDelete(ORXOS_TaskHandle task);   // joins: the task must have left its loop
int ORXOS_TaskWait(ORXOS_TaskHandle* tasks, u32 count, u32 flag);
void ORXOS_TaskExit(u32 value) __attribute__((noreturn));
ORXOS_TaskHandle ORXOS_GetTaskId(void);        // null outside tasks (main thread, callbacks)
const char* ORXOS_GetTaskName(ORXOS_TaskHandle task);
ORXOS_MsgQueue* ORXOS_GetMsgQId(ORXOS_TaskHandle task);
void ORXOS_SetLineNo(ORXOS_TaskHandle task, u32 line, const char* file);
u32 ORXOS_GetTaskPriority(ORXOS_TaskHandle task);
int ORXOS_SetTaskPriority(ORXOS_TaskHandle task, u32 priority);
int ORXOS_TaskResume(ORXOS_TaskHandle task);
int ORXOS_TaskSuspend(ORXOS_TaskHandle task);
int ORXOS_GetTaskStatus(ORXOS_TaskHandle task);

int ORXOS_TaskDelay(ORXOS_Ticks ticks);
int ORXOS_TaskDelayInMS(u32 ms);
int ORXOS_TaskDelayInMicroSecs(u32 us);
int ORXOS_TaskDelayUntill(ORXOS_Ticks deadline);

void ORXOS_DisplayAllTaskStatus(void);
void ORXOS_DisplayModInfo(const char* module, u32 major, u32 minor, u32 build);
u32 ORXOS_GetTaskCreateCount(void);
u32 ORXOS_GetTaskDeleteCount(void);

// The task-state trace of a blocking call: written into the calling task's block before it
// blocks and restored after. Used by the queue and lock layers.
ORXOS_TaskHandle ORXOS_TraceWaitBegin(u16 state, uintptr_t caller);
void ORXOS_TraceWaitEnd(ORXOS_TaskHandle self);

// Calls that do nothing: tasks run from creation and cannot be locked, killed or purged.
void ORXOS_TaskLock(void);
void ORXOS_TaskUnLock(void);
int ORXOS_TaskLockByTCB(ORXOS_TaskHandle task);   // 0
void ORXOS_TaskUnLockByTCB(ORXOS_TaskHandle task);
void ORXOS_TaskKill(ORXOS_TaskHandle task);
void ORXOS_Taskmortal(void);
void ORXOS_TaskImmortal(void);
void ORXOS_PurgeData(void);
void ORXOS_PurgeAllData(void);
void ORXOS_ClockTest(void);

// The task layer over POSIX threads, used only by the kernel. A thread cell (from the kernel
// partition) holds the thread id; a null cell means the calling thread. Results 0 unless
// stated.
int KernHalInit(void);
int KernHalStart(void);
int TaskHalDelete(pthread_t* cell);              // frees the cell
int TaskHalWait(pthread_t* cell, u32 flag);      // joins only for flag 0
void TaskHalExit(u32 value) __attribute__((noreturn));
pthread_t TaskHalGetId(void);
pthread_t GetTaskIdFromMem(const pthread_t* cell);
// The round-robin priority the thread runs at, 0 under another policy; 2 for a null out.
int TaskHalGetPriority(const pthread_t* cell, u32* priority);
// Round-robin at the priority, the default policy for 0: the thread library's result.
int TaskHalSetPriority(const pthread_t* cell, u32 priority);
void TaskHalyield(void);
const char* TaskHalGetName(const char* name);    // its argument
int TaskHalDelayUntill(ORXOS_Ticks deadline);    // a passed deadline returns at once
int TaskHalResume(void);
int TaskHalSuspend(void);
int TaskHalGetStatus(void);
void TaskHalLock(void);
void TaskHalUnLock(void);
void TaskHalLockByTCB(void);
void TaskHalUnLockByTCB(void);
void TaskHalKill(void);
void TaskHalmortal(void);
void TaskHalImmortal(void);
void TaskHalContext(void);
void TaskHalData(void);
void TaskHalDataSet(void);
void TaskHalListNext(void);
void ORX_TaskHalReshedule(void);
void ORXHAL_PurgeData(void);
void ORXHAL_PurgeAllData(void);

#ifdef __cplusplus
}
#endif

#endif
