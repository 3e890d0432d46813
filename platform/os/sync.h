// The clock, counting semaphores and recursive mutexes of the kernel interface.
#ifndef ORX_PLATFORM_OS_SYNC_H
#define ORX_PLATFORM_OS_SYNC_H

#include <pthread.h>
#include <semaphore.h>
#include <sys/time.h>

#include "platform/os/os_types.h"

struct ORXOS_TaskCtrlBlock;

// Singly linked kernel list node {object, next}, allocated from the kernel partition.
struct ORXOS_ListNode {
    void* pvObject;
    ORXOS_ListNode* pstNext;
};

struct ORXOS_Semaphore {
    i32 i4Count;     // informative mirror of the count; nothing decides on it
    sem_t* pSem;
};

struct ORXOS_Mutex {
    pthread_mutex_t* pMutex;
    ORXOS_ListNode* pstOwners;   // one node per lock held: the locking task's block (null: not a task)
    pthread_t ownerThread;       // valid while ui4Depth > 0
    u32 ui4Depth;                // locks currently held by ownerThread
    u32 ui4Waiters;              // tasks blocked in ORXOS_MutexLock on it
};

#ifdef __cplusplus
extern "C" {
#endif

// Clock: wall-clock microseconds since the epoch.
ORXOS_Ticks ORXOS_GetTimeNow(void);
ORXOS_Ticks ORXOS_GetTicksPerSecond(void);
ORXOS_Ticks ORXOS_TimePlus(ORXOS_Ticks a, ORXOS_Ticks b);
ORXOS_Ticks ORXOS_TimeMinus(ORXOS_Ticks a, ORXOS_Ticks b);
int ORXOS_CheckTimeAfter(ORXOS_Ticks a, ORXOS_Ticks b);   // 1 when a is later than b
ORXOS_Ticks ORXOS_ConvertMs2Ticks(u32 ms);
ORXOS_Ticks ORXOS_ConvertTicks2Ms(ORXOS_Ticks ticks);
// A deadline `ms` from now, written into *deadline; returns deadline for use as ORXOS_Timeout.
ORXOS_Timeout ORXOS_DeadlineInMs(ORXOS_Ticks* deadline, u32 ms);

// Semaphores. Mode 0 and 1 are the same; others are refused.
ORXOS_Semaphore* ORXOS_CreateSemaphore(u32 count, u32 mode);
int ORXOS_SemaphoreDelete(ORXOS_Semaphore* sem);
int ORXOS_Semaphorewait(ORXOS_Semaphore* sem);                             // 0 or -1
int ORXOS_SemaphorewaitTimeout(ORXOS_Semaphore* sem, ORXOS_Timeout tmo);   // 0 or -1
int ORXOS_SemaphoreSignal(ORXOS_Semaphore* sem);
int ORXOS_Getsemaphorevalue(ORXOS_Semaphore* sem);
// The same waits without the task-state trace, for the kernel's own guards.
int ORXOS_IntSemaphorewait(ORXOS_Semaphore* sem);
int ORXOS_IntSemaphorewaitTimeout(ORXOS_Semaphore* sem, ORXOS_Timeout tmo);

// Recursive mutexes. Type 0 and 1 are the same; others are refused.
ORXOS_Mutex* ORXOS_CreateMutex(u32 type);
// 0; 8 while any thread (the caller included) still holds the mutex; 0 for null.
int ORXOS_Mutex_Delete(ORXOS_Mutex* mtx);
void ORXOS_MutexLock(ORXOS_Mutex* mtx);
// Gives the processor away after the unlock while a task waits for the mutex, so that the
// waiter takes it before the caller can lock it again.
int ORXOS_MutexUnLock(ORXOS_Mutex* mtx);
int ORXOS_MutexTryLock(ORXOS_Mutex* mtx);   // 0 taken, -1 held by another thread
// Number of owner entries of the calling task (debug and tests).
u32 ORXOS_MutexOwnerCount(ORXOS_Mutex* mtx, ORXOS_TaskCtrlBlock* task);
void ORXOS_PrintAllMutexState(void);

// Kernel list edits shared by the object lists: 0, 5 no node, 6 empty list.
int ORXOS_ListAppend(ORXOS_ListNode** head, void* object);
int ORXOS_ListRemove(ORXOS_ListNode** head, void* object);

// Creates the object-list guards; called once by the kernel start.
int ORXOS_SyncInitGuards(void);
ORXOS_Semaphore* ORXOS_GetListGuard(int list);   // 0 task, 1 mutex, 2 semaphore, 3 queue
enum { ORXOS_GUARD_TASK = 0, ORXOS_GUARD_MUTEX, ORXOS_GUARD_SEM, ORXOS_GUARD_QUEUE, ORXOS_GUARD_COUNT };

// The POSIX layer under the semaphores, mutexes and the clock; only the ORXOS_ calls use it.
// Semaphores and mutexes come from the kernel partition; results 0, -1 on failure (8 when a
// delete cannot destroy the object). The mutexes are recursive; the release yields.
sem_t* SemaphoreHalCreate(u32 count);
int SemaphoreHalwait(sem_t* s);
int SemaphoreHalWaitTimeout(sem_t* s, ORXOS_Timeout tmo);
int SemaphoreHalSignal(sem_t* s);
int SemphoreHalDelete(sem_t* s);
int SemaphoreHalGetvalue(sem_t* s);
pthread_mutex_t* MutexHalCreate(void);
int MutexHalLock(pthread_mutex_t* m);
int MutexHalTryLock(pthread_mutex_t* m);
int MutexHalRelease(pthread_mutex_t* m);
int MutexHalDelete(pthread_mutex_t* m);
ORXOS_Ticks ClkHalGetTimeNow(void);
ORXOS_Ticks ClkHalGetTicksPerSecond(void);
ORXOS_Ticks ClkHalTimePlus(ORXOS_Ticks a, ORXOS_Ticks b);
ORXOS_Ticks ClkHalTimeMinus(ORXOS_Ticks a, ORXOS_Ticks b);
int ClkHalCheckTimeAfter(ORXOS_Ticks a, ORXOS_Ticks b);
// A deadline as seconds (low 32 bits) and microseconds of the real-time clock.
void ORXOS_Clockt2Timeval(ORXOS_Ticks deadline, struct timeval* tv);
// Clock readers with no caller: milliseconds as a wrapping 32-bit count (1 on failure), and
// the milliseconds within the current second, rounded.
u32 NewClkHalGetTimeNow(void);
int gettime(void);

// C library wrappers. COM_System runs an argv command through the sandbox's runner:
// 0 when it exited with status 0, else -1 (traced).
int COM_System(const char* const argv[]);
void COM_Delayms(u32 ms);
// memcpy and snprintf: the text is cut to size - 1 characters and always terminated (for a
// non-zero size); the result is the length the whole text would have had.
void* COM_MemCpy(void* dest, const void* src, size_t count);
int COM_SnPrintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The C library function of the same name, arguments and result.
void* COM_MemMove(void* dest, const void* src, size_t count);
int COM_MemCmp(const void* a, const void* b, size_t count);
void* COM_MemSet(void* dest, int value, size_t count);
void* COM_MemMalloc(size_t size);
void COM_MemFree(void* block);
unsigned long COM_Strtoul(const char* text, char** end, int base);
char* COM_StrrChr(const char* text, int c);
char* COM_StrChr(const char* text, int c);
char* COM_StrDup(const char* text);
char* COM_StrStr(const char* text, const char* part);
int COM_StrNCmp(const char* a, const char* b, size_t count);
char* COM_StrNCat(char* dest, const char* src, size_t count);
char* COM_StrNCpy(char* dest, const char* src, size_t count);
size_t COM_StrLen(const char* text);

#ifdef __cplusplus
}

// Holds a kernel mutex for one scope. A null mutex (one whose module has not created it yet)
// is no lock, as every hand-written lock of this code treats it; Held() tells which.
class ORXOS_MutexGuard {
public:
    explicit ORXOS_MutexGuard(ORXOS_Mutex* mutex) : mutex_(mutex) {
        if (mutex_) ORXOS_MutexLock(mutex_);
    }
    ~ORXOS_MutexGuard() {
        if (mutex_) ORXOS_MutexUnLock(mutex_);
    }
    ORXOS_MutexGuard(const ORXOS_MutexGuard&) = delete;
    ORXOS_MutexGuard& operator=(const ORXOS_MutexGuard&) = delete;
    bool Held() const { return mutex_ != nullptr; }

private:
    ORXOS_Mutex* mutex_;
};
#endif

#endif
