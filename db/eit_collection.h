// EIT collection: the router "DBEITCMTask" takes the EIT deliveries of the instance's table
// client and the starts and stops of EIT collection and hands sections to its workers:
// "DBEITPFTask" (present/following of the actual transport stream), "DBEITSCHTask" (the
// schedule tables from 0x50) and "DBEITDPTask" (the purge, once a minute). The task entries
// are declared with the database manager (db/db_manager.h), which creates the tasks.
#ifndef ORX_DB_EIT_COLLECTION_H
#define ORX_DB_EIT_COLLECTION_H

#include "db/db_manager.h"
#include "db/event_store.h"
#include "platform/os/os_types.h"

#define ORXEIT_REQUEST_TIMEOUT_MS 8000u
#define ORXEIT_CODE_PF_ACTUAL 0x4Eu
#define ORXEIT_CODE_PF_ALL 0x40u
#define ORXEIT_CODE_SCHEDULE_ACTUAL 0x170u
#define ORXEIT_CODE_SCHEDULE_OTHER 0x180u
#define ORXEIT_PURGE_PERIOD_MS 60000u

// The message the router posts to its workers, laid over an ORXDB_CollectMessage.
enum ORXEIT_WorkerStatus { ORXEIT_WORK_SECTIONS = 1, ORXEIT_WORK_START = 2 };
struct ORXEIT_WorkerMessage {
    u32 ui4Client;
    u32 ui4Request;
    u32 ui4Status;                        // ORXEIT_WorkerStatus
    u32 ui4Instance;
    ORXTABLE_SectionArray* pstSections;   // the receiver frees it
    u32 ui4Zero;
};
static_assert(sizeof(ORXEIT_WorkerMessage) <= sizeof(ORXDB_CollectMessage), "EIT message fits the queue");

#ifdef __cplusplus
extern "C" {
#endif

// Requests of the instance's table client (kind 5, mode 4, 8 s). 0 (also without table
// client); 1 when the request could not be made or started (traced, nothing retries).
// Called by the EIT workers.
u32 ORXDBMGR_EITPfRequestToDmx(u32 instance, u32 otherFlag);
u32 ORXDBMGR_EITScheduleRequestToDmx(u32 instance, u32 tableIdCode);
// Stop and delete; 0, or 1 when the stop or the delete failed (traced). Without a request
// nothing is done.
u32 ORXDBMGR_EITPfRequestStop(u32 instance);
u32 ORXDBMGR_EITScheduleRequestStop(u32 instance, u32 tableIdCode);
// The same for the extended-descriptor request of the shared block (the application's
// handling of extended event texts); the word is not read.
u32 ORXDBMGR_EITDescRequestStop(u32 unused);
// Empties a task's queue, freeing the section array of every section message.
void ORXTABLE_FreeMessageQueue(ORXOS_TaskHandle task);

// The handling of one worker message, as the tasks run it (the tasks take the EPG mutex
// around them as the store requires). Exposed for the tests of the collection rules.
void ORXEIT_HandlePfMessage(u32 instance, const ORXEIT_WorkerMessage* message);
void ORXEIT_HandleScheduleMessage(u32 instance, const ORXEIT_WorkerMessage* message);
// One router step for a message of the instance's queue.
void ORXEIT_RouteMessage(u32 instance, const ORXDB_CollectMessage* message);
// Dormant workers (their tasks "DBEITSCH2Task" and "DBEITDESCTask" are not created in this
// configuration, so nothing reaches them). The schedule of other transport streams: the twin of
// the schedule rules for tables 0x60 to 0x6F (start: the 0x180 request), decoding every
// delivery again, as no section is marked. The extended event text: a request message makes
// the extended-descriptor request of the service (its keys kept in the shared block); the
// sections of its deliveries are searched for the event's text, reported through the EPG
// callback (event 4 with the text, 5 without).
void ORXEIT_HandleScheduleOtherMessage(u32 instance, const ORXEIT_WorkerMessage* message);
void ORXEIT_HandleDescMessage(u32 instance, const ORXEIT_WorkerMessage* message);
// Posts an extended-text request to the instance's extended-descriptor task: 0; 1 when the post
// failed or the task does not exist. Any task.
u32 ORXEIT_ReqExtendedDesc(u32 instance, u16 serviceId, u16 eventId, u32 unused, u32 tableIdCode);
// The extended-descriptor request of a service (kind 5, extension filter on the service id,
// mode 4, 8 s) on the shared block's client, registered when there is none; a pending request
// is stopped and deleted first. 0; 1 when the client, the request or its start failed.
u32 ORXDBMGR_EITPfDescRequestToDmx(u32 instance, u16 serviceId, u32 tableIdCode);
// A delivery of the extended-descriptor client: a complete one goes to the instance's
// extended-descriptor task, anything else (or without that task) is freed.
void ORXEIT_PostDescDelivery(u32 client, u32 request, u32 status, u32 userParam, ORXTABLE_SectionArray* sections);

// One purge step of the purge task: under the EPG mutex, when EIT collection runs and
// services are stored.
void ORXEIT_PurgeStep(u32 instance);

// The present/following reporting flag (0 at load).
u32 ORXDB_GetFirstEventCollectionPost(void);
void ORXDB_SetFirstEventCollectionPost(u32 value);

#ifdef __cplusplus
}
#endif

#endif
