// The wake-up and recording timer table: 33 slots, stored as one block in flash list 2.
#ifndef ORX_APP_WAKEUP_TIMERS_H
#define ORX_APP_WAKEUP_TIMERS_H

#include "db/timer_record.h"
#include "platform/os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern ORXWKTMR_TimerRec astNavDvbWkTmrInfo[ORXWKTMR_SLOTS];

// The table's lock; whoever copies or changes the table holds it.
void ORXWKTMR_LockTable(void);
void ORXWKTMR_UnlockTable(void);
// Clears all 33 slots under the table's lock. Any task.
void ORXWKTMR_DeleteAllWkTmr(void);
// The table's bytes (ORXWKTMR_TABLE_SIZE, any alignment) copied out of or into the table
// under its lock; the database's flash list 2 calls them. Any task.
void ORXWKTMR_CopyTableOut(void* dest);
void ORXWKTMR_CopyTableIn(const void* src);

#ifdef __cplusplus
}
#endif

#endif
