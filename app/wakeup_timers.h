// The wake-up and recording timer table: 33 slots, stored as one block in flash list 2.
#ifndef ORX_APP_WAKEUP_TIMERS_H
#define ORX_APP_WAKEUP_TIMERS_H

#include "platform/os/os_types.h"

#define ORXWKTMR_SLOTS 33u

struct ORXWKTMR_TimerRec {
    u32 ui4Type;          // 0 service (wake-up) timer, 1 recording timer
    u32 ui4RepeatMode;    // 0 slot free, 1 once, 2 daily, 3 weekly, 4 Mon-Fri, 5 monthly, 6 yearly
    u32 ui4ServiceMode;
    u16 ui2TpIndex;
    u16 ui2ProgNo;
    u16 ui2Lcn;
    u16 ui2EventId;
    u32 ui4Start;         // local seconds
    u32 ui4End;
    u32 ui4RunState;      // 0 idle, 1 started
    u32 ui4Reserved;
};
static_assert(sizeof(ORXWKTMR_TimerRec) == 36, "ORXWKTMR_TimerRec size");

#ifdef __cplusplus
extern "C" {
#endif

extern ORXWKTMR_TimerRec astNavDvbWkTmrInfo[ORXWKTMR_SLOTS];

// The table's lock; whoever copies or changes the table holds it.
void ORXWKTMR_LockTable(void);
void ORXWKTMR_UnlockTable(void);
// Clears all 33 slots under the table's lock. Any task.
void ORXWKTMR_DeleteAllWkTmr(void);

#ifdef __cplusplus
}
#endif

#endif
