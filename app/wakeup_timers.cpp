// The wake-up timer table and its lock.
#include "app/wakeup_timers.h"

#include <mutex>
#include <string.h>

extern "C" {
ORXWKTMR_TimerRec astNavDvbWkTmrInfo[ORXWKTMR_SLOTS];
}

namespace {
std::recursive_mutex gTableLock;
}  // namespace

extern "C" void ORXWKTMR_LockTable(void) { gTableLock.lock(); }

extern "C" void ORXWKTMR_UnlockTable(void) { gTableLock.unlock(); }

extern "C" void ORXWKTMR_DeleteAllWkTmr(void) {
    ORXWKTMR_LockTable();
    memset(astNavDvbWkTmrInfo, 0, sizeof(astNavDvbWkTmrInfo));
    ORXWKTMR_UnlockTable();
}

extern "C" void ORXWKTMR_CopyTableOut(void* dest) {
    ORXWKTMR_LockTable();
    memcpy(dest, astNavDvbWkTmrInfo, sizeof(astNavDvbWkTmrInfo));
    ORXWKTMR_UnlockTable();
}

extern "C" void ORXWKTMR_CopyTableIn(const void* src) {
    ORXWKTMR_LockTable();
    memcpy(astNavDvbWkTmrInfo, src, sizeof(astNavDvbWkTmrInfo));
    ORXWKTMR_UnlockTable();
}
