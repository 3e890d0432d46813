// The wake-up and recording timer record as flash list 2 stores it: 33 slots (0 to 15
// service timers, 16 to 31 recording timers) after the settings record. The table itself
// belongs to the application's timer component; the database stores and restores it through
// its boundary table (db/app_services.h).
#ifndef ORX_DB_TIMER_RECORD_H
#define ORX_DB_TIMER_RECORD_H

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

// The whole table's bytes in the list.
#define ORXWKTMR_TABLE_SIZE (ORXWKTMR_SLOTS * (u32)sizeof(ORXWKTMR_TimerRec))

#endif
