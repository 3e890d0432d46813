// Monitoring of the watched carrier: at the end of each monitoring pass the collected working
// records are compared with the stored carrier through two shadows (a copy of the stored
// transponder record and of its service records, with the audio tracks last collected).
// Services are matched by service id within the carrier's original network and transport
// stream ids, never by position or count: the user's marks (lock, skip, favourite groups,
// genre, chosen audio track and mode, per-service volume) follow the id, a new id starts
// without marks. A service id that came or went makes the carrier stored again, with one
// event 5 per added and one event 6 per removed service; a changed name, PID, stream type or
// scrambled bit of a service still there is written into its stored record (event 9), and a
// pass with changes ends with event 10.
#ifndef ORX_DB_MONITORING_H
#define ORX_DB_MONITORING_H

#include "db/records.h"
#include "platform/os/os_types.h"

#define ORXDB_EVENT_SERVICES_ADDED 5u
#define ORXDB_EVENT_SERVICES_REMOVED 6u
#define ORXDB_EVENT_SERVICE_CHANGED 9u
#define ORXDB_EVENT_PASS_CHANGED 10u

#ifdef __cplusplus
extern "C" {
#endif

// Collection task, collection mutex held, at the end of a monitoring pass. Writes 1 into
// *replaced when the carrier's service list was replaced, else 0; returns 0. The SDT-other
// variant (flag 1, no caller in this configuration) compares the carrier the last SDT other
// was collected for with its own pair of shadows, by service id and name only (an SDT carries
// no PIDs), stores a changed service list with ORXDB_UpdateTSDBForSDTOthersPartition and
// reports every event with flag 0.
u32 ORXDBMGR_MonitorAndNotify(u32 instance, u32* replaced, u32 sdtOther);
// Copies stored transponder record tpIndex into the buffer: 0, 1 when it cannot be read.
u32 ORXDBMGR_UpdateCarrierShadow(u32 instance, u16 tpIndex, ORXDB_TransponderInfo* buffer);
// Fills `entries` shadow entries from the stored services of tpIndex and the audio tracks of
// the working records with the same programme number (their track count limited to 10). 0.
u32 ORXDBMGR_UpdateServiceShadow(u32 instance, u32 entries, u32 ramCount, u16 tpIndex, ORXDB_RamServiceStruct* ram,
                                 ORXDB_RamServiceStruct* shadow);
// The service-shadow entry with that programme number, or null. Any task (the audio-track
// queries of the UI task read it while the carrier is monitored).
ORXDB_RamServiceStruct* ORXDB_GetServiceShadowByProgCarId(u32 instance, u16 unused, u16 progNo);
// Position of the shadow entry with that service id; 65535 when there is none, when a shadow
// or the working records are missing, or when the working records belong to another network
// or transport stream than the shadow. Collection task, collection mutex held.
u16 ORXDB_GetServiceIndexShadow(u32 instance, u16 progNo, u32 sdtOther);
// Frees the shadows, those of the SDT-other carrier too (collection stop).
void ORXDBMGR_FreeShadows(u32 instance);

// One entry of an instance's transport-stream table for SDT-other monitoring.
struct ORXDB_TSInfo {
    u16 ui2TpIndex;
    u16 ui2TsId;
    u32 ui4Done;   // 1 once the carrier's SDT other was taken
};
static_assert(sizeof(ORXDB_TSInfo) == 8, "ORXDB_TSInfo size");

// Rebuilds the instance's table from the stored transponders (start-up thread and UI task,
// after the lists are loaded and after a scan): one entry per transponder, none done. 0 (also
// without transponders: no table); 2 for an unknown instance; 4 when memory runs out (no
// table then).
u32 ORXDB_ReloadTSInfoForSDTOthersMonitoring(u32 instance);
// Replaces the instance's table by `count` zeroed entries (none for 0): 0; 2 for an unknown
// instance; 4 when memory runs out (no table then).
u32 ORXDB_AllocateMemoryForTSInfo(u32 instance, u32 count);
// Done marks of the SDT-other rotation (collection task): 1 when there is no table, entry n
// does not exist or is done; otherwise its transport_stream_id in *tsId, the entry marked
// done, and 0. The reset clears every mark.
u32 ORXDB_CheckSDTOtherMonitoringAlreadyDone(u32 instance, u32 n, u16* tsId);
void ORXDB_ResetSDTOtherMonitoringStatus(u32 instance);
// The table and its entry count; null and 0 when the instance has none.
const ORXDB_TSInfo* ORXDB_GetTSInfoBase(u32 instance, u32* count);

#ifdef __cplusplus
}
#endif

#endif
