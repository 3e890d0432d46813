// The registered operations of the database manager, with their "nothing to do" defaults.
#include "db/manager_ops.h"

#include "db/db_facade.h"
#include "platform/os/ops_table.h"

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

ORXOS_OpsTable<ORXDB_ManagerOps> gstOps = {{kDefaults, kDefaults}};

template <typename F>
void Take(F* to, F from) {
    if (from) *to = from;
}

}  // namespace

extern "C" void ORXDB_RegisterManagerOps(const ORXDB_ManagerOps* ops) {
    ORXDB_ManagerOps table = kDefaults;
    if (ops) {
        Take(&table.pfnDBStart, ops->pfnDBStart);
        Take(&table.pfnDBStop, ops->pfnDBStop);
        Take(&table.pfnEnableNitMon, ops->pfnEnableNitMon);
        Take(&table.pfnEventNotify, ops->pfnEventNotify);
        Take(&table.pfnQuery, ops->pfnQuery);
        Take(&table.pfnSdtOtherRecords, ops->pfnSdtOtherRecords);
        Take(&table.pfnStopBATMonitoring, ops->pfnStopBATMonitoring);
        Take(&table.pfnDataBaseCallback, ops->pfnDataBaseCallback);
    }
    ORXOS_PublishOps(&gstOps, &table);
}

extern "C" const ORXDB_ManagerOps* ORXDB_GetManagerOps(void) { return &ORXOS_CurrentOps(gstOps); }
