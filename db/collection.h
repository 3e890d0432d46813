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
// The same store for a monitoring pass: with `keepUserMarks` set, every service that stays
// keeps its per-service volume (the other marks travel in the working records).
u32 ORXDB_StoreCollectedCarrier(u32 instance, u32 keepUserMarks);
// Completes the working transponder record from the NIT carrier list when no NIT was
// collected: 0 found; 6 not listed; 3 empty list or no working records.
u32 ORXDB_UpdateCarrierDetails(u32 instance);

// 1 when a working record is pending with a PMT PID other than 8191.
u32 ORXDB_CheckAnyOneOfPMTIsValid(u32 instance);

#ifdef __cplusplus
}
#endif

#endif
