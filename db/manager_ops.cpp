// The registered operations of the database manager, with their "nothing to do" defaults.
#include "db/manager_ops.h"

#include <atomic>

#include "db/db_facade.h"

namespace {

u32 NoStart(u32, u32, u32, u32) { return ORX_OK; }
u32 NoStop(u32, u32) { return ORX_OK; }
u32 NoNitMon(u32) { return ORX_OK; }
u32 NoEvent(u32) { return ORX_OK; }
u32 NoBatStop(u32) { return ORX_OK; }
u32 NoCallback(u32, u32, uintptr_t, u32, u32, u32) { return ORX_OK; }
ORXDB_RamServiceStruct* NoRecords(u32) { return nullptr; }

// Until the manager hands over its own, the application's query callback answers directly:
// it is the one the start-up step registers with the manager.
const ORXDB_ManagerOps kDefaults = {NoStart, NoStop, NoNitMon, NoEvent, DBIF_USERQueryCallBack, NoRecords,
                                   NoBatStop, NoCallback};

ORXDB_ManagerOps gastOps[2] = {kDefaults, kDefaults};
// The table in use; registration fills the other one and then publishes it, so a reader on
// another task never sees a half-written table.
std::atomic<const ORXDB_ManagerOps*> gpstOps{&gastOps[0]};

template <typename F>
void Take(F* to, F from) {
    if (from) *to = from;
}

}  // namespace

extern "C" void ORXDB_RegisterManagerOps(const ORXDB_ManagerOps* ops) {
    ORXDB_ManagerOps* next = gpstOps.load() == &gastOps[0] ? &gastOps[1] : &gastOps[0];
    *next = kDefaults;
    if (ops) {
        Take(&next->pfnDBStart, ops->pfnDBStart);
        Take(&next->pfnDBStop, ops->pfnDBStop);
        Take(&next->pfnEnableNitMon, ops->pfnEnableNitMon);
        Take(&next->pfnEventNotify, ops->pfnEventNotify);
        Take(&next->pfnQuery, ops->pfnQuery);
        Take(&next->pfnSdtOtherRecords, ops->pfnSdtOtherRecords);
        Take(&next->pfnStopBATMonitoring, ops->pfnStopBATMonitoring);
        Take(&next->pfnDataBaseCallback, ops->pfnDataBaseCallback);
    }
    gpstOps.store(next);
}

extern "C" const ORXDB_ManagerOps* ORXDB_GetManagerOps(void) { return gpstOps.load(); }
