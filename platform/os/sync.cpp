// The clock, semaphores, recursive mutexes and the kernel object lists.
#include "platform/os/sync.h"

#include <errno.h>
#include <math.h>
#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "platform/chipsim/sandbox.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"

namespace {

// One tick is one microsecond, so tick values and the microseconds from gettimeofday add up
// without scaling; the conversions below use this constant instead of assuming it.
constexpr ORXOS_Ticks kTicksPerSecond = 1000000u;

// Semaphores of count 1 used as locks, one for each kernel object list. Entries are null until
// ORXOS_SyncInitGuards has run, and a null entry means no locking.
ORXOS_Semaphore* gastListGuard[ORXOS_GUARD_COUNT];
// Lists of the live mutexes and semaphores, edited only while the matching guard is held, once
// that guard exists.
ORXOS_ListNode* pstHeadMutex = nullptr;
ORXOS_ListNode* pstHeadSemaphore = nullptr;

// Waits through the untraced call, so kernel bookkeeping does not show up as a task state. A guard
// is not recursive: a thread that takes the same one twice blocks for ever, so no semaphore may be
// created or deleted while ORXOS_GUARD_SEM is held.
void GuardTake(int list) {
    if (gastListGuard[list]) ORXOS_IntSemaphorewait(gastListGuard[list]);
}
void GuardGive(int list) {
    if (gastListGuard[list]) ORXOS_SemaphoreSignal(gastListGuard[list]);
}

// Absolute real-time deadline of a wait; false when it converts to 0 s 0 us (a poll).
bool Clockt2Timespec(ORXOS_Ticks deadline, struct timespec* ts) {
    struct timeval tv;
    ORXOS_Clockt2Timeval(deadline, &tv);
    ts->tv_sec = tv.tv_sec;
    ts->tv_nsec = (long)tv.tv_usec * 1000L;
    return ts->tv_sec != 0 || ts->tv_nsec != 0;
}

// Retries when a signal interrupts the call, so -1 means that no count was available or that the
// semaphore call failed otherwise.
int SemTryWait(sem_t* s) {
    int rc;
    do {
        rc = sem_trywait(s);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : -1;
}

// Traced wait shared by the exported calls. The caller address is passed in because a return
// address taken here would name the wrapper, not the code that waits.
int SemaphoreWait(ORXOS_Semaphore* sem, ORXOS_Timeout tmo, uintptr_t caller) {
    if (!sem) return -1;
    if (__atomic_load_n(&sem->i4Count, __ATOMIC_RELAXED) > 0) __atomic_sub_fetch(&sem->i4Count, 1, __ATOMIC_RELAXED);
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_SEM, caller);
    int rc = SemaphoreHalWaitTimeout(sem->pSem, tmo);
    // The wait state ends on failure as well as on success; otherwise a task that timed out would
    // still be shown as waiting.
    ORXOS_TraceWaitEnd(self);
    return rc;
}

// Owner and depth are written only by the holder; others read them to refuse misuse.
void NoteLocked(ORXOS_Mutex* mtx) {
    __atomic_store_n(&mtx->ownerThread, pthread_self(), __ATOMIC_RELAXED);
    __atomic_add_fetch(&mtx->ui4Depth, 1, __ATOMIC_RELAXED);
}

// The depth is tested as well as the thread, because ownerThread keeps the last holder's id after
// the final unlock. Without that test, a thread that had already released the mutex would still
// pass as its holder.
bool HeldByCaller(ORXOS_Mutex* mtx) {
    return __atomic_load_n(&mtx->ui4Depth, __ATOMIC_RELAXED) > 0 &&
           pthread_equal(__atomic_load_n(&mtx->ownerThread, __ATOMIC_RELAXED), pthread_self());
}

}  // namespace

extern "C" {

// A deadline of 1500000 ticks gives 1 s and 500000 us. The factor in the second line is 1 at the
// present tick rate and scales the remainder for a slower clock.
void ORXOS_Clockt2Timeval(ORXOS_Ticks deadline, struct timeval* tv) {
    tv->tv_sec = (time_t)(u32)(deadline / kTicksPerSecond);
    tv->tv_usec = (suseconds_t)((deadline % kTicksPerSecond) * (1000000u / kTicksPerSecond));
}

// Handles the three kinds of wait: poll, for ever, and until an absolute deadline. The two special
// values are compared as pointers before tmo is read, so only a real deadline is dereferenced.
int SemaphoreHalWaitTimeout(sem_t* s, ORXOS_Timeout tmo) {
    if (!s) return -1;
    if (tmo == ORXOS_POLL) return SemTryWait(s);
    int rc;
    if (tmo == ORXOS_WAIT_FOREVER) {
        do {
            rc = sem_wait(s);
        } while (rc != 0 && errno == EINTR);
        return rc == 0 ? 0 : -1;
    }
    struct timespec ts;
    // A zero deadline is a poll as well, so a caller can ask for one through an ordinary tick
    // variable.
    if (!Clockt2Timespec(*tmo, &ts)) return SemTryWait(s);
    // sem_timedwait measures against the real-time clock, the same one ORXOS_GetTimeNow reads. As
    // the deadline is absolute, restarting after a signal does not lengthen the wait.
    do {
        rc = sem_timedwait(s, &ts);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : -1;
}

sem_t* SemaphoreHalCreate(u32 count) {
    sem_t* s = (sem_t*)ORXOSIF_MemAlloc(sizeof(sem_t));
    if (!s) return nullptr;
    if (sem_init(s, 0, count) != 0) {
        ORXOSIF_MemFree(s);
        return nullptr;
    }
    return s;
}

// One sem_wait: an interruption by a signal counts as not taken (-1).
int SemaphoreHalwait(sem_t* s) { return sem_wait(s) == 0 ? 0 : -1; }
int SemaphoreHalSignal(sem_t* s) { return sem_post(s); }

// The memory is released only after sem_destroy succeeds; on failure the caller's pointer stays
// valid.
int SemphoreHalDelete(sem_t* s) {
    if (sem_destroy(s) != 0) return ORX_DESTROY_FAILED;
    ORXOSIF_MemFree(s);
    return 0;
}

// A snapshot only: other threads may change the count before the caller uses it.
int SemaphoreHalGetvalue(sem_t* s) {
    int v = 0;
    sem_getvalue(s, &v);
    return v;
}

pthread_mutex_t* MutexHalCreate(void) {
    pthread_mutex_t* m = (pthread_mutex_t*)ORXOSIF_MemAlloc(sizeof(pthread_mutex_t));
    if (!m) return nullptr;
    pthread_mutexattr_t attr;
    // The recursive type is essential: it lets a thread lock again what it already holds, and
    // ORXOS_Mutex_Delete relies on that to detect a caller that still holds the mutex.
    bool ok = pthread_mutexattr_init(&attr) == 0 &&
              pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              pthread_mutex_init(m, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    if (!ok) {
        ORXOSIF_MemFree(m);
        return nullptr;
    }
    return m;
}

int MutexHalLock(pthread_mutex_t* m) { return pthread_mutex_lock(m) == 0 ? 0 : -1; }
int MutexHalTryLock(pthread_mutex_t* m) { return pthread_mutex_trylock(m) == 0 ? 0 : -1; }

int MutexHalRelease(pthread_mutex_t* m) {
    if (pthread_mutex_unlock(m) != 0) return -1;
    sched_yield();   // a waiting task gets the mutex before we can take it again
    return 0;
}

int MutexHalDelete(pthread_mutex_t* m) {
    if (pthread_mutex_destroy(m) != 0) return ORX_DESTROY_FAILED;
    ORXOSIF_MemFree(m);
    return 0;
}

ORXOS_Ticks ClkHalGetTimeNow(void) {
    struct timeval tv;
    // A failed clock read yields 1, not 0, so the result differs from the zero deadline that means
    // a poll.
    if (gettimeofday(&tv, nullptr) != 0) return 1;
    return (ORXOS_Ticks)tv.tv_sec * kTicksPerSecond + (ORXOS_Ticks)tv.tv_usec;
}
ORXOS_Ticks ClkHalGetTicksPerSecond(void) { return kTicksPerSecond; }
ORXOS_Ticks ClkHalTimePlus(ORXOS_Ticks a, ORXOS_Ticks b) { return a + b; }
ORXOS_Ticks ClkHalTimeMinus(ORXOS_Ticks a, ORXOS_Ticks b) { return a - b; }
// Both times are compared as signed 64-bit values; equal times give 0, so a deadline reached
// exactly does not yet count as passed.
int ClkHalCheckTimeAfter(ORXOS_Ticks a, ORXOS_Ticks b) { return (int64_t)a > (int64_t)b ? 1 : 0; }

u32 NewClkHalGetTimeNow(void) {
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) return 1;
    // The product wraps modulo 2^32, so the count starts over about every 49.7 days; differences
    // taken in u32 stay right across one wrap.
    return (u32)tv.tv_sec * 1000u + (u32)tv.tv_usec / 1000u;
}

int gettime(void) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // Rounding can reach a full second: 999600000 ns gives 1000, so the range is 0 to 1000, not
    // 999.
    return (int)lround(ts.tv_nsec / 1000000.0);
}

ORXOS_Ticks ORXOS_GetTimeNow(void) { return ClkHalGetTimeNow(); }
ORXOS_Ticks ORXOS_GetTicksPerSecond(void) { return ClkHalGetTicksPerSecond(); }
ORXOS_Ticks ORXOS_TimePlus(ORXOS_Ticks a, ORXOS_Ticks b) { return ClkHalTimePlus(a, b); }
ORXOS_Ticks ORXOS_TimeMinus(ORXOS_Ticks a, ORXOS_Ticks b) { return ClkHalTimeMinus(a, b); }
int ORXOS_CheckTimeAfter(ORXOS_Ticks a, ORXOS_Ticks b) { return ClkHalCheckTimeAfter(a, b); }
// The widening comes before the multiplication: 5000 ms times 1000000 is 5000000000, which no
// longer fits 32 bits.
ORXOS_Ticks ORXOS_ConvertMs2Ticks(u32 ms) { return (ORXOS_Ticks)ms * kTicksPerSecond / 1000u; }
// Rounds down: 1999 ticks give 1 ms, and anything below 1000 ticks gives 0.
ORXOS_Ticks ORXOS_ConvertTicks2Ms(ORXOS_Ticks ticks) { return ticks * 1000u / kTicksPerSecond; }
// The result points at the caller's own variable, which must therefore outlive every wait that
// uses it.
ORXOS_Timeout ORXOS_DeadlineInMs(ORXOS_Ticks* deadline, u32 ms) {
    *deadline = ORXOS_TimePlus(ORXOS_GetTimeNow(), ORXOS_ConvertMs2Ticks(ms));
    return deadline;
}

// Walks to the end so that the list keeps insertion order. The caller holds the list's guard;
// nothing is locked here.
int ORXOS_ListAppend(ORXOS_ListNode** head, void* object) {
    ORXOS_ListNode* node = (ORXOS_ListNode*)ORXOSIF_MemAlloc(sizeof(ORXOS_ListNode));
    if (!node) return ORX_NO_LIST_NODE;
    node->pvObject = object;
    node->pstNext = nullptr;
    // tail addresses the link to fill, which is the head itself for an empty list, so that case
    // needs no branch.
    ORXOS_ListNode** tail = head;
    while (*tail) tail = &(*tail)->pstNext;
    *tail = node;
    return 0;
}

// Unlinks the first node holding the object and leaves any further ones, so a task that locked a
// mutex three times loses one owner entry per unlock. An object that is not found still gives 0;
// only an empty list is reported.
int ORXOS_ListRemove(ORXOS_ListNode** head, void* object) {
    if (!*head) return ORX_EMPTY_LIST;
    for (ORXOS_ListNode** pp = head; *pp; pp = &(*pp)->pstNext) {
        if ((*pp)->pvObject == object) {
            ORXOS_ListNode* dead = *pp;
            *pp = dead->pstNext;
            ORXOSIF_MemFree(dead);
            break;
        }
    }
    return 0;
}

int ORXOS_SyncInitGuards(void) {
    int rc = 0;
    for (int i = 0; i < ORXOS_GUARD_COUNT; ++i) {
        // The guards are themselves listed semaphores. Those with index 0 to 2 are appended
        // unlocked, as the semaphore guard is still null; index 3 is appended under it. A repeated
        // call creates only the missing ones.
        if (!gastListGuard[i]) gastListGuard[i] = ORXOS_CreateSemaphore(1, 0);
        if (!gastListGuard[i]) rc = 1;
    }
    return rc;
}

ORXOS_Semaphore* ORXOS_GetListGuard(int list) {
    return (list >= 0 && list < ORXOS_GUARD_COUNT) ? gastListGuard[list] : nullptr;
}

ORXOS_Semaphore* ORXOS_CreateSemaphore(u32 count, u32 mode) {
    if (mode > 1) return nullptr;
    sem_t* s = SemaphoreHalCreate(count);
    if (!s) return nullptr;
    ORXOS_Semaphore* sem = (ORXOS_Semaphore*)ORXOSIF_MemAlloc(sizeof(ORXOS_Semaphore));
    if (!sem) {
        // Nothing is listed yet, so undoing the POSIX semaphore is enough here.
        sem_destroy(s);
        ORXOSIF_MemFree(s);
        return nullptr;
    }
    sem->i4Count = (i32)count;
    sem->pSem = s;
    GuardTake(ORXOS_GUARD_SEM);
    ORXOS_ListAppend(&pstHeadSemaphore, sem);
    GuardGive(ORXOS_GUARD_SEM);
    return sem;
}

int ORXOS_SemaphoreDelete(ORXOS_Semaphore* sem) {
    if (!sem) return 0;
    // Destroying comes first: if it fails, the record is still listed and intact, and the caller
    // may go on using it.
    if (SemphoreHalDelete(sem->pSem) != 0) return ORX_DESTROY_FAILED;
    GuardTake(ORXOS_GUARD_SEM);
    ORXOS_ListRemove(&pstHeadSemaphore, sem);
    GuardGive(ORXOS_GUARD_SEM);
    ORXOSIF_MemFree(sem);
    return 0;
}

int ORXOS_Semaphorewait(ORXOS_Semaphore* sem) {
    if (!sem) return -1;
    if (__atomic_load_n(&sem->i4Count, __ATOMIC_RELAXED) > 0) __atomic_sub_fetch(&sem->i4Count, 1, __ATOMIC_RELAXED);
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_SEM, (uintptr_t)__builtin_return_address(0));
    int rc = SemaphoreHalwait(sem->pSem);
    ORXOS_TraceWaitEnd(self);
    return rc;
}

int ORXOS_SemaphorewaitTimeout(ORXOS_Semaphore* sem, ORXOS_Timeout tmo) {
    return SemaphoreWait(sem, tmo, (uintptr_t)__builtin_return_address(0));
}

int ORXOS_IntSemaphorewait(ORXOS_Semaphore* sem) {
    return sem ? SemaphoreHalWaitTimeout(sem->pSem, ORXOS_WAIT_FOREVER) : -1;
}

int ORXOS_IntSemaphorewaitTimeout(ORXOS_Semaphore* sem, ORXOS_Timeout tmo) {
    return sem ? SemaphoreHalWaitTimeout(sem->pSem, tmo) : -1;
}

int ORXOS_SemaphoreSignal(ORXOS_Semaphore* sem) {
    if (!sem) return 0;
    __atomic_add_fetch(&sem->i4Count, 1, __ATOMIC_RELAXED);
    return SemaphoreHalSignal(sem->pSem);
}

int ORXOS_Getsemaphorevalue(ORXOS_Semaphore* sem) { return sem ? SemaphoreHalGetvalue(sem->pSem) : 0; }

ORXOS_Mutex* ORXOS_CreateMutex(u32 type) {
    if (type > 1) return nullptr;
    pthread_mutex_t* m = MutexHalCreate();
    if (!m) return nullptr;
    ORXOS_Mutex* mtx = (ORXOS_Mutex*)ORXOSIF_MemAlloc(sizeof(ORXOS_Mutex));
    if (!mtx) {
        MutexHalDelete(m);
        return nullptr;
    }
    memset(mtx, 0, sizeof(*mtx));
    mtx->pMutex = m;
    GuardTake(ORXOS_GUARD_MUTEX);
    ORXOS_ListAppend(&pstHeadMutex, mtx);
    GuardGive(ORXOS_GUARD_MUTEX);
    return mtx;
}

// Deleting a mutex that is held (by another thread, or still by the caller) would destroy a
// locked POSIX mutex; it is refused instead and the caller keeps a valid mutex.
int ORXOS_Mutex_Delete(ORXOS_Mutex* mtx) {
    if (!mtx) return 0;
    // A failed try means another thread holds the mutex. Success proves less, since a recursive
    // mutex also lets its present holder in; the depth read next separates the two cases, being
    // above 0 only if the caller already had it.
    if (MutexHalTryLock(mtx->pMutex) != 0) return ORX_DESTROY_FAILED;
    bool heldByCaller = __atomic_load_n(&mtx->ui4Depth, __ATOMIC_RELAXED) > 0;
    pthread_mutex_unlock(mtx->pMutex);
    if (heldByCaller) return ORX_DESTROY_FAILED;
    if (MutexHalDelete(mtx->pMutex) != 0) return ORX_DESTROY_FAILED;
    // The record is unlisted and its owner nodes are freed under the guard, so
    // ORXOS_PrintAllMutexState, which walks both under the same guard, cannot meet freed memory.
    GuardTake(ORXOS_GUARD_MUTEX);
    ORXOS_ListRemove(&pstHeadMutex, mtx);
    while (mtx->pstOwners) ORXOS_ListRemove(&mtx->pstOwners, mtx->pstOwners->pvObject);
    GuardGive(ORXOS_GUARD_MUTEX);
    ORXOSIF_MemFree(mtx);
    return 0;
}

void ORXOS_MutexLock(ORXOS_Mutex* mtx) {
    if (!mtx) return;
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_MUTEX, (uintptr_t)__builtin_return_address(0));
    // Trying first keeps ui4Waiters at zero when there is no contention; only a thread about to
    // block raises it, and the unlock reads it to decide whether to yield.
    if (MutexHalTryLock(mtx->pMutex) != 0) {
        __atomic_add_fetch(&mtx->ui4Waiters, 1, __ATOMIC_RELAXED);
        MutexHalLock(mtx->pMutex);
        __atomic_sub_fetch(&mtx->ui4Waiters, 1, __ATOMIC_RELAXED);
    }
    NoteLocked(mtx);
    // The guard is taken while the mutex is held. Code that holds ORXOS_GUARD_MUTEX must therefore
    // never lock a kernel mutex, or the two could wait for each other.
    GuardTake(ORXOS_GUARD_MUTEX);
    ORXOS_ListAppend(&mtx->pstOwners, ORXOS_GetTaskId());
    GuardGive(ORXOS_GUARD_MUTEX);
    ORXOS_TraceWaitEnd(self);
}

int ORXOS_MutexUnLock(ORXOS_Mutex* mtx) {
    if (!mtx) return 0;
    // An unlock by a thread that is not the holder is refused before any bookkeeping changes.
    if (!HeldByCaller(mtx)) return -1;
    // Owner entry and depth are updated before the release, because another thread may own the
    // mutex right after it. With two nested locks the first unlock lowers the depth from 2 to 1,
    // and the caller remains the holder.
    GuardTake(ORXOS_GUARD_MUTEX);
    ORXOS_ListRemove(&mtx->pstOwners, ORXOS_GetTaskId());
    GuardGive(ORXOS_GUARD_MUTEX);
    __atomic_sub_fetch(&mtx->ui4Depth, 1, __ATOMIC_RELAXED);
    // A waiting task gets the mutex before we can take it again (the yielding release). Without
    // one the yield would only cost a system call on every unlock: the section path unlocks
    // twice per section.
    if (__atomic_load_n(&mtx->ui4Waiters, __ATOMIC_RELAXED) > 0) return MutexHalRelease(mtx->pMutex);
    return pthread_mutex_unlock(mtx->pMutex) == 0 ? 0 : -1;
}

int ORXOS_MutexTryLock(ORXOS_Mutex* mtx) {
    if (!mtx) return 0;
    if (MutexHalTryLock(mtx->pMutex) != 0) return -1;
    NoteLocked(mtx);
    return 0;
}

// Counts entries for the given task; a null task counts the locks taken by threads that are not
// tasks.
u32 ORXOS_MutexOwnerCount(ORXOS_Mutex* mtx, ORXOS_TaskCtrlBlock* task) {
    if (!mtx) return 0;
    u32 n = 0;
    GuardTake(ORXOS_GUARD_MUTEX);
    for (ORXOS_ListNode* node = mtx->pstOwners; node; node = node->pstNext) {
        if (node->pvObject == task) ++n;
    }
    GuardGive(ORXOS_GUARD_MUTEX);
    return n;
}

void ORXOS_PrintAllMutexState(void) {
    GuardTake(ORXOS_GUARD_MUTEX);
    for (ORXOS_ListNode* m = pstHeadMutex; m; m = m->pstNext) {
        ORXOS_Mutex* mtx = (ORXOS_Mutex*)m->pvObject;
        TRACE_Print("Mutex:[%p]\n", (void*)mtx);
        for (ORXOS_ListNode* o = mtx->pstOwners; o; o = o->pstNext) {
            // The name is null-checked because an owner entry may be null, for a locking thread
            // that is not a task.
            const char* name = ORXOS_GetTaskName((ORXOS_TaskHandle)o->pvObject);
            TRACE_Print("\tOwner:[%s]\n", name ? name : "-");
        }
    }
    GuardGive(ORXOS_GUARD_MUTEX);
}

int COM_System(const char* const argv[]) {
    int status = ORXSBX_RunCommand(argv);
    if (status == 0) return 0;
    TRACE_Print("[%s][%u]", "COM_System", (unsigned)__LINE__);
    TRACE_Print("Call [%s] return [0x%08x]", "COM_System", (unsigned)status);
    TRACE_Print("\n");
    return -1;
}

void COM_Delayms(u32 ms) { usleep((useconds_t)ms * 1000u); }

void* COM_MemCpy(void* dest, const void* src, size_t count) { return memcpy(dest, src, count); }
void* COM_MemMove(void* dest, const void* src, size_t count) { return memmove(dest, src, count); }
int COM_MemCmp(const void* a, const void* b, size_t count) { return memcmp(a, b, count); }
void* COM_MemSet(void* dest, int value, size_t count) { return memset(dest, value, count); }
// This is the C heap, separate from the ORXOSIF_MemAlloc memory used above: blocks from here and
// from COM_StrDup go back through COM_MemFree.
void* COM_MemMalloc(size_t size) { return malloc(size); }
void COM_MemFree(void* block) { free(block); }
unsigned long COM_Strtoul(const char* text, char** end, int base) { return strtoul(text, end, base); }
char* COM_StrrChr(const char* text, int c) { return (char*)strrchr(text, c); }
char* COM_StrChr(const char* text, int c) { return (char*)strchr(text, c); }
char* COM_StrDup(const char* text) { return strdup(text); }
char* COM_StrStr(const char* text, const char* part) { return (char*)strstr(text, part); }
int COM_StrNCmp(const char* a, const char* b, size_t count) { return strncmp(a, b, count); }
// count limits the characters appended, not the size of dest, which also needs room for its
// present text and the terminator.
char* COM_StrNCat(char* dest, const char* src, size_t count) { return strncat(dest, src, count); }
// Writes no terminator when src has count or more characters, unlike COM_SnPrintf.
char* COM_StrNCpy(char* dest, const char* src, size_t count) { return strncpy(dest, src, count); }
size_t COM_StrLen(const char* text) { return strlen(text); }

int COM_SnPrintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A result of size or more tells that text was cut: with size 4, the text 12345 is stored as
    // 123 and 5 is returned.
    int length = vsnprintf(buffer, size, format, args);
    va_end(args);
    return length;
}

}  // extern "C"
