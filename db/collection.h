// Collection tasks of a database instance: the SDT/NIT task ("DBSDNITCollTask"), the
// collection task ("DBCollMonTask", which owns the collection state and requests the PAT),
// the PMT task ("DBPMTCollTask", at most ten PMT requests at a time) and the BAT task
// ("DB_BATCollTask"). A collection runs SDT actual, PAT, then the PMTs with the NIT beside
// them; a scan then stores the carrier (database event 1, or 2 on failure, 13 when the NIT was
// refused), a monitoring pass compares with the stored carrier and rearms the monitor timer.
#ifndef ORX_DB_COLLECTION_H
#define ORX_DB_COLLECTION_H

#include "db/db_manager.h"
#include "platform/os/os_types.h"

#define ORXDB_PMT_WINDOW 10u
#define ORXDB_PMT_REQUESTED 4u
#define ORXDB_PMT_RECEIVED 2u
#define ORXDB_PMT_TIMED_OUT 1u

// 9: every carrier had its SDT-other turn; no working record has that PMT request.
#define ORXDB_RESULT_ALL_DONE 9u
// The query asked before an SDT-other collection (the application leaves it unanswered).
#define ORXDB_QUERY_SDT_OTHER_WANTED 5u
// ORXDB_WaitForBatCollect: at most 5 steps of 3 s, until more than 11 new bouquets came.
#define ORXDB_BAT_WAIT_STEPS 5u
#define ORXDB_BAT_WAIT_STEP_MS 3000u
#define ORXDB_BAT_WAIT_BOUQUETS 11u

// Database events of the collection.
#define ORXDB_EVENT_CARRIER_STORED 1u
#define ORXDB_EVENT_CARRIER_FAILED 2u
#define ORXDB_EVENT_SCAN_REFUSED 13u

#ifdef __cplusplus
extern "C" {
#endif

// The instance's delivery callback at the section-table manager (its tasks, no table lock
// held): turns the delivery into a message for the task of the table's kind; sections of a
// kind without a task are freed.
void ORXDBMGR_TableClientCallBack(u32 client, u32 request, u32 status, u32 userParam, ORXTABLE_SectionArray* sections,
                                  u32 kind);

// Ends the collection of the instance (requests but the BAT's deleted, working records and
// shadows freed, monitor timer stopped, state stopped). 0, or 2 when there were no working
// records. Collection tasks with the collection mutex held, or Close.
u32 ORXDBMGR_StopAllCollectRequest(u32 instance);

// Stores the carrier just collected (its transponder record and services replace a stored
// carrier of the same transport_stream_id and original_network_id, else are appended) and
// raises registry event 16. 0; 4 without working records; 3 when the store is full.
// Collection task.
u32 ORXDB_UpdateTSDBPartition(u32 instance);
// The store of a carrier collected through an SDT other: `tp` (null: nothing to do) with the
// SDT-other working records as its services and their counts; a stored carrier of the same
// ids has its services replaced, another is appended; registry event 16 when services exist.
// 0; 4 without store or working records; 3 when the store is full. Collection task.
u32 ORXDB_UpdateTSDBForSDTOthersPartition(u32 instance, u32 unused, const ORXDB_TransponderInfo* tp);
// The same store for a monitoring pass: with `keepUserMarks` set, every service that stays
// keeps its per-service volume (the other marks travel in the working records).
u32 ORXDB_StoreCollectedCarrier(u32 instance, u32 keepUserMarks);
// Completes the working transponder record from the NIT carrier list when no NIT was
// collected: 0 found; 6 not listed; 3 empty list or no working records.
u32 ORXDB_UpdateCarrierDetails(u32 instance);

// Request builders: each creates and starts one request on the instance's table client and
// demux and keeps its id in the instance (a request of the same kind still running is deleted
// first): SDT actual, PAT (10 s), NIT actual, NIT other (5 s), SDT other of the next stored
// carrier whose turn has not come (10 s; 9 once every carrier had it, the turns then start
// over), BAT (10 s, repeating). 0 (also without table client); 1 when the request could not be
// made or started. Collection tasks, collection mutex held (the BAT's: the BAT task).
u32 ORXDBMGR_SDTActualCollectionRequestToDmx(u32 instance);
u32 ORXDBMGR_PATCollectionRequestToDmx(u32 instance);
u32 ORXDBMGR_NITActualCollectionRequestToDmx(u32 instance);
u32 ORXDBMGR_NITOthersCollectionRequestToDmx(u32 instance);
u32 ORXDBMGR_SDTOthersCollectionRequestToDmx(u32 instance);
u32 ORXDBMGR_BATCollectionRequestToDmx(u32 instance);
// The PMT requests, at most ten at a time (PMT task): the first batch from the first working
// record (0; 1 when a request could not be made or started), and the next record at the cursor
// (records passed without a request count as completed; 9 without working records).
u32 ORXDBMGR_PMTCollReqToDmxInPart(u32 instance);
u32 ORXDBMGR_PMTCollReqToDmxAdd(u32 instance);
// The working record of that PMT request takes `state`, its request id cleared: 0; 9 when no
// record has the id; 2 without working records.
u32 ORXDBMGR_SetPmtReqId(u32 instance, u32 request, u32 state);
// Deletes the BAT request if there is one: 0; 9 when the delete failed (traced). BAT task.
u32 ORXDBMGR_StopBATCollectRequest(u32 instance);

// Dormant operations (no caller in this configuration).
// Requests the PMT of every working record with a PMT PID at once (no extension filter): 0; 1
// when a request failed.
u32 ORXDBMGR_PMTCollectionRequestToDmx(u32 instance);
// 1 when every working record's PMT was received or timed out (also with none); 0 otherwise
// and without working records.
u32 ORXDB_IsPmtScanCompleted(u32 instance);
// Position of the first working record with the instance's PMT PID; 65535 when none.
u16 ORXDBMGR_GetPmtIndexForMonPid(u32 instance);
// section_length of a NIT-actual section; 0 for any other section or none.
u32 ORXDB_GetNitSecLen(const u8* section);
// Waits for the BAT of instance 0 to bring more than 11 new bouquets, 15 s at most: 0 when it
// did, 1 when the wait ran out. Never from the BAT task.
u32 ORXDB_WaitForBatCollect(void);

// 1 when a working record is pending with a PMT PID other than 8191.
u32 ORXDB_CheckAnyOneOfPMTIsValid(u32 instance);

#ifdef __cplusplus
}
#endif

#endif
