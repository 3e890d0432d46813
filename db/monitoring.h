// Monitoring of the watched carrier: at the end of each monitoring pass the collected working
// records are compared with the stored carrier through two shadows (a copy of the stored
// transponder record and of its service records, with the audio tracks last collected).
// Added or removed services replace the carrier (events 5 and 6); a changed name, PID, stream
// type, scrambled bit or programme number is written into the stored service (event 9), and a
// pass with changes ends with event 10. The user's marks of every service that stays are kept.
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
// variant (flag 1) has no caller and does nothing.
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
// Position of the shadow entry with the programme number; when there is none and
// `lookupOnly` is 0, the first entry no working record matches (a renumbered service);
// 65535 when none or a shadow or the working records are missing.
u16 ORXDB_GetServiceIndexShadow(u32 instance, u16 progNo, u32 sdtOther, u32 lookupOnly);
// Frees both shadows (collection stop).
void ORXDBMGR_FreeShadows(u32 instance);

#ifdef __cplusplus
}
#endif

#endif
