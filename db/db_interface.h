// The database interface of the application: set-up, start and stop of collection and
// monitoring, the time manager, and the event registry of 19 slots through which database
// code raises the application's registry events (ids 15 to 27, 29, 32 to 36).
#ifndef ORX_DB_DB_INTERFACE_H
#define ORX_DB_DB_INTERFACE_H

#include "db/db_manager.h"
#include "db/records.h"
#include "platform/os/os_types.h"

#define ORXDBIF_REGISTRY_SLOTS 19u
// Slots of the events this system raises.
#define ORXDBIF_SLOT_DATABASE_EMPTY 0u   // id 15
#define ORXDBIF_SLOT_HAS_SERVICES 1u     // id 16

typedef void (*ORXDBIF_EventCallback)(u32 eventId, u32 userValue);

#ifdef __cplusplus
extern "C" {
#endif

// Registry. Written at start-up before any event is raised, read afterwards; no lock. Ids
// without a slot are ignored; always 0. A second registration replaces the first.
u32 ORXDBIF_EventRegister(u32 eventId, ORXDBIF_EventCallback callback, u32 userValue);
// Calls the slot's callback (in the raising task) when that slot was registered; a slot
// above 18 does nothing.
void ORXDBIF_EventNotify(u32 slot);

// Set-up, start-up thread: ORXDBMGR_Init and then the time manager's set-up; ORXDBMGR_Open.
u32 ORXDBIF_DBInit(const ORXDB_InitParams* params);
u32 ORXDBIF_DBOpen(u8 demux, u32* handle);
u32 ORXDBIF_DBClose(u32 handle);
u32 ORXDBIF_DBTerm(void);
// Starts and stops (any task; they post only). 0, or 1 when the first post failed; the
// EIT collection follows only a successful first post.
u32 ORXDBIF_DBStart(u32 handle, u32 pmtPid, u32 tpIndex, u32 eitFlag);
u32 ORXDBIF_DBStop(u32 handle, u32 eitFlag);
u32 ORXDBIF_StartCollectRequest(u32 handle, u32 requestMode, u32 nitOnScan, u32 scanByte);
u32 ORXDBIF_StopCollectRequest(u32 handle);
u32 ORXDBIF_StartTsMonitoring(u32 handle, u32 pmtPid, u32 tpIndex);
u32 ORXDBIF_StopTsMonitoring(u32 handle);
u32 ORXDBIF_StartBATMonitoring(u32 handle, u32 tpIndex, u32 pmtPid);
u32 ORXDBIF_EnableNitMon(u32 value);
u32 ORXDBIF_IsNITMonitoringEnabled(void);
u32 ORXDBIF_IsSDTMonitoringEnabled(void);
u32 ORXDBIF_IsBATMonitoringEnabled(void);   // always 1
// May block up to 15 s (a NIT read); never from a database task.
u8 ORXDBIF_GetCurrentNitVersion(u32 handle);
u32 ORXDBIF_UserTransponderInfo(ORXDB_TransponderInfo* tp);
// Frees the list *list holds and builds the TV or radio list of the transponder into it
// (ORXDB_TerminateBrowser frees it): 0, or 1 when no list was built.
u32 ORXDBIF_GetSpecificTpServiceList(u32 handle, u16 tpIndex, u16* count, u32 mode, ORXDB_ServiceInfo** list);
u32 ORXDBIF_TermSpecificTpServList(u32 handle, ORXDB_ServiceInfo* list);
u16 ORXDBIF_GetTotalNoOfGenres(void);

// Time manager: non-zero results become 1, except the two forwarded unchanged.
u32 ORXDBIF_TotOpen(u8 demux, i32* handle);
u32 ORXDBIF_TotClose(i32 handle);
u32 ORXDBIF_TotStart(i32 handle);
u32 ORXDBIF_TotStop(i32 handle);
u32 ORXDBIF_StartBootupTdtColl(i32 handle);
u8 ORXDBIF_GetTdtTotStaus(i32 handle);

#ifdef __cplusplus
}
#endif

#endif
