// The database manager's operations that service navigation drives: stop and start the
// collection of a transport stream, NIT and bouquet monitoring, the event registry, the query callback
// and the SDT-other monitoring records. The manager registers its entries when it is set up;
// until then (and for every entry it leaves null) the navigation finds "nothing to do":
// the operations answer 0 and change nothing, the records are absent.
#ifndef ORX_DB_MANAGER_OPS_H
#define ORX_DB_MANAGER_OPS_H

#include "db/records.h"
#include "platform/os/os_types.h"

struct ORXDB_ManagerOps {
    // ORXDBIF_DBStart (instance, PMT PID, transponder index, EIT flag): 0, or 1 on failure.
    u32 (*pfnDBStart)(u32 instance, u32 pmtPid, u32 tpIndex, u32 eitFlag);
    // ORXDBIF_DBStop (instance, EIT flag): 0, or 1 on failure.
    u32 (*pfnDBStop)(u32 instance, u32 eitFlag);
    // ORXDBIF_EnableNitMon (value).
    u32 (*pfnEnableNitMon)(u32 value);
    // ORXDBIF_EventNotify (registry slot).
    u32 (*pfnEventNotify)(u32 slot);
    // The query callback of the init record (instance, kind, data, answer byte).
    u32 (*pfnQuery)(u32 instance, u32 kind, uintptr_t data, u8* answer);
    // The SDT-other monitoring records of an instance, or null when it has none.
    ORXDB_RamServiceStruct* (*pfnSdtOtherRecords)(u32 instance);
    // ORXDBMGR_StopBATMonitoring (instance).
    u32 (*pfnStopBATMonitoring)(u32 instance);
    // The application's database callback of the init record: (instance, event, value,
    // extra, byte, data word).
    u32 (*pfnDataBaseCallback)(u32 instance, u32 event, uintptr_t value, u32 extra, u32 byte, u32 flag);
};

#ifdef __cplusplus
extern "C" {
#endif

// Called by the database manager's set-up (start-up thread) before the first switch; the
// table is copied. Null entries keep the defaults; a null table restores all defaults.
void ORXDB_RegisterManagerOps(const ORXDB_ManagerOps* ops);
// Always a complete table (never null, no null entry); any task.
const ORXDB_ManagerOps* ORXDB_GetManagerOps(void);

#ifdef __cplusplus
}
#endif

#endif
