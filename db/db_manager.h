// The database manager: the control record gstCntlStruct with its two database instances
// (each a set of collection tasks bound to one demux) and the shared block (stores, the three
// callbacks of the application, the configuration of the init record). Init and Open run
// once in the start-up thread; start and stop only post messages to the instance's tasks.
// The working records of a collection (RAM service and transponder records), the instance's
// NIT version and NIT-rejected mark are kept by the parsers (db/si_parse.h).
//
// Lock order of the database, outermost first; a lock is never taken while one listed after it
// is held (every lock is recursive, so taking one again is harmless):
//   1. the global mutex (Open, Close, Term); Close stops the instance's collection under it;
//   2. an instance's request mutex (posting starts and stops) or its collection mutex (one
//      collection message, or the stop of all requests);
//   3. the flash lists' save lock (db/flash_lists.cpp), the bouquet tables' lock
//      (db/bouquets.cpp), an instance's EPG mutex (event store and queries);
//   4. the store's lock (db/records.h), innermost: service lists, record copies and the flash
//      lists' copy of the partition take it under any of the above, and nothing is taken
//      under it. The start-message lock (ORXDB_TakeStartMessage) is a leaf as well.
#ifndef ORX_DB_DB_MANAGER_H
#define ORX_DB_DB_MANAGER_H

#include "db/records.h"
#include "db/si_parse.h"
#include "platform/os/os_types.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"
#include "platform/os/timer.h"
#include "si/table_requests.h"

#define ORXDBMGR_INSTANCES 2u
#define ORXDBMGR_NO_CLIENT 0xFFFFFFFFu
#define ORXDBMGR_NO_REQUEST 0xFFFFu
#define ORXDBMGR_MONITOR_PERIOD_MS 30000u
#define ORXDBMGR_TASK_STACK 20480u
#define ORXDBMGR_TASK_PRIORITY 48u
#define ORXDBMGR_QUEUE_DEPTH 50u
#define ORXDBMGR_EIT_SCHEDULE_QUEUE_DEPTH 200u

// Results beside the system codes.
#define ORXDBMGR_NO_INSTANCE 7u
#define ORXDBMGR_BAD_HANDLE 8u
#define ORXDBMGR_NO_PARTITION 10u

// The application's callbacks of the init record.
// EPG: (instance, event, service id, argument 3, length, data); result not read.
typedef int (*ORXDB_EpgCallback)(u32 instance, u32 event, u32 serviceId, u32 arg3, u32 length, const void* data);
// Query: (instance, kind, data, one-byte answer); the caller reads the answer byte.
typedef u32 (*ORXDB_QueryCallback)(u32 instance, u32 kind, uintptr_t data, u8* answer);
// Database events use ORXDB_DbEventCallback (db/si_parse.h).

// The init record the start-up step fills (all other fields 0) and hands to ORXDBMGR_Init.
struct ORXDB_InitParams {
    u32 ui4Reserved;
    // The application's callbacks up from the database; a null one is not called.
    ORXDB_EpgCallback pfEpgCallback;
    ORXDB_DbEventCallback pfDbCallback;
    ORXDB_QueryCallback pfQueryCallback;
    u8 ui1EpgDays;              // 7
    u8 ui1ReservedNibble;
    u8 ui1Switches;             // bit 0 channel numbers from service ids, bit 1 radio LCN monitoring
    u32 ui4InstanceWord;        // 2
    u32 ui4ServiceCapacity;     // 1200
    u32 ui4SdtMonitoring;       // 1
    u32 ui4NitMonitoring;       // 1
    u8 ui1NetworkFilter;        // 255: any network
    u8 ui1BouquetCapacity;      // 35
    u8 ui1Spare;
    u32 ui4BatGenre;            // 1: bouquet tables allocated at init
    u16 ui2SoftwareOui;         // 0x515A
    u16 ui2Manufacturer;
    u16 ui2Identity2;           // 65
    u16 ui2Identity3;           // 4
    u16 ui2SpareWord;
    u16 ui2SoftwareVersion;     // 272
    u32 ui4DownloadNumber;      // from the boot loader's box information
};

// The message of every database task; the EIT tasks lay their own over it.
struct ORXDB_CollectMessage {
    u32 ui4Client;
    u32 ui4Request;
    u32 ui4Event;               // ORXDB_EVT_*
    u32 ui4Kind;                // database kind, ORXDB_KIND_*
    u32 ui4Type;                // ORXDB_COLL_SCAN or ORXDB_COLL_MONITOR
    u32 ui4Mode;
    u16 ui2TpIndex;
    u8 ui1NitOnScan;
    u8 ui1FromTimer;            // 1 when the monitor timer posted the start
    u32 ui4PmtPid;
    u8 ui1ScanByte;
    ORXTABLE_SectionArray* pstSections;   // a delivery's sections (the receiver frees them), else null
    u32 ui4Instance;
};
ORX_ASSERT_SIZE32(ORXDB_CollectMessage, 44);

// A delivery carries the table manager's status as its event (0 complete, 1 time-out); a
// delivery with status 2 (error) arrives as ORXDB_EVT_ERROR, never as a start.
enum ORXDB_CollectEvent {
    ORXDB_EVT_SECTIONS = 0,
    ORXDB_EVT_TIMEOUT = 1,
    ORXDB_EVT_START = 2,
    ORXDB_EVT_STOP = 3,
    ORXDB_EVT_ERROR = 4
};
enum ORXDB_CollectType { ORXDB_COLL_NONE = 0, ORXDB_COLL_SCAN = 1, ORXDB_COLL_MONITOR = 2 };
enum ORXDB_InstanceState { ORXDB_STATE_NEVER = 0, ORXDB_STATE_COLLECTING = 1, ORXDB_STATE_STOPPED = 2 };

// Database kinds: the table kinds of the section-table manager as the tasks route them.
enum ORXDB_Kind {
    ORXDB_KIND_PAT = 0,
    ORXDB_KIND_PMT = 1,
    ORXDB_KIND_NIT_ACTUAL = 2,
    ORXDB_KIND_NIT_OTHER = 3,
    ORXDB_KIND_SDT_ACTUAL = 4,
    ORXDB_KIND_SDT_OTHER = 5,
    ORXDB_KIND_EIT = 6,
    ORXDB_KIND_TDT = 7,
    ORXDB_KIND_TOT = 8,
    ORXDB_KIND_BAT = 9,
    ORXDB_KIND_UNKNOWN = 14
};

// One database instance.
struct ORXDBMGR_Instance {
    u32 ui4InUse;
    u8 ui1Demux;
    u8 ui1NitOnScan;
    u32 ui4Handle;                        // 0 or 1, fixed at init
    ORXOS_Mutex* pstRequestMutex;         // serialises the posting of starts and stops
    ORXOS_TaskHandle hCollTask;           // "DBCollMonTask"
    ORXOS_Mutex* pstCollMutex;            // held by collection, PMT and SDT/NIT tasks per message
    ORXOS_Mutex* pstEpgMutex;             // guards the event store
    ORXOS_TaskHandle hPmtTask;            // "DBPMTCollTask"
    ORXOS_TaskHandle hSdtNitTask;         // "DBSDNITCollTask"
    ORXOS_TaskHandle hEitRouterTask;      // "DBEITCMTask"
    ORXOS_TaskHandle hEitPfTask;          // "DBEITPFTask"
    ORXOS_TaskHandle hEitSchTask;         // "DBEITSCHTask"
    ORXOS_TaskHandle hEitSch2Task;        // never created
    ORXOS_TaskHandle hEitDpTask;          // "DBEITDPTask"
    ORXOS_TaskHandle hEitDescTask;        // never created
    ORXOS_TaskHandle hBatTask;            // "DB_BATCollTask"
    u32 ui4TableClient;                   // ORXDBMGR_NO_CLIENT when none
    u32 ui4PatRequest;                    // ORXDBMGR_NO_REQUEST when none (all request ids)
    u32 ui4NitRequest;
    u32 ui4ReservedRequest;
    u32 ui4SdtRequest;
    u32 ui4SdtOtherRequest;
    u32 ui4BatRequest;
    u32 ui4EitPfRequest;
    u32 ui4EitSchRequest;
    u32 ui4EitSch2Request;
    u32 ui4Status;                        // ORXDBMGR_ST_* bits
    ORXDB_RamServiceStruct* pstServiceShadow;   // monitoring shadows (db/monitoring.h)
    ORXDB_TransponderInfo* pstCarrierShadow;
    ORXDB_RamServiceStruct* pstSdtOtherServiceShadow;   // the same pair for an SDT-other carrier
    ORXDB_TransponderInfo* pstSdtOtherCarrierShadow;
    u32 ui4PmtCount;                      // PMT completions counted this collection
    u32 ui4PmtPid;                        // PMT PID of the watched service
    u32 ui4InstanceWord;
    u32 ui4CollType;                      // ORXDB_CollectType
    u32 ui4CollMode;
    u32 ui4State;                         // ORXDB_InstanceState
    ORXTMR_Timer* pstMonitorTimer;        // "OrdbmgrMontrTmr"
    u16 ui2MonTpIndex;                    // transponder of the carrier being collected
    u8 ui1NewBouquetCount;
    u8 ui1ScanByte;
    u8 ui1Reserved;                       // 255
    u16 ui2PmtCursor;                     // next RAM record whose PMT is to be requested
    u16 ui2SdtOtherTpIndex;
    // Starts go to the SDT/NIT task and stops to the collection task, so the two can be handled
    // in the other order than they were posted. SDT-actual starts are numbered in posting order.
    u32 ui4StartsPosted;                  // under pstRequestMutex
    u32 ui4StopMark;                      // ui4StartsPosted when the latest stop was posted (same lock)
    u32 ui4StartsHandled;                 // SDT-actual starts the SDT/NIT task has taken
    u32 ui4CollStart;                     // the number of the start whose collection runs
};

// The shared block.
struct ORXDBMGR_Shared {
    ORXOS_Mutex* pstGlobalMutex;          // guards Open, Close and Term (recursive)
    u32 ui4Reserved;
    ORXDB_EpgCallback pfEpgCallback;
    ORXDB_QueryCallback pfQueryCallback;
    ORXDB_DbEventCallback pfDbCallback;
    u8 ui1EpgDays;
    u8 ui1ReservedNibble;
    u8 ui1Switches;                       // bit 0 LCN from service ids; bits 1-4 schedule tables; bit 5 radio LCN
    u32 ui4ServiceCapacity;
    u32 ui4InstanceWord;
    u32 ui4ExtDescClient;
    u32 ui4ExtDescRequest;
    u16 aui2ExtDescKeys[2];               // service id, event id of the pending request
    u32 ui4EitState;                      // ORXDB_InstanceState of EIT collection
    u32 ui4NitMonitoring;
    u32 ui4SdtMonitoring;
    u32 ui4BatGenre;
    u8 ui1Spare;
    u8 ui1NetworkFilter;
    u8 ui1BouquetCapacity;
    u16 ui2SoftwareOui;
    u16 ui2Manufacturer;
    u16 ui2Identity2;
    u16 ui2Identity3;
    u16 ui2SpareWord;
    u16 ui2SoftwareVersion;
    u32 ui4DownloadNumber;
};

struct ORXDBMGR_CntlStruct {
    ORXDBMGR_Instance astInstances[ORXDBMGR_INSTANCES];
    ORXDBMGR_Shared stShared;
};

// Collection status bits of an instance.
enum ORXDBMGR_StatusBits {
    ORXDBMGR_ST_PAT_REQUESTED = 0x1,
    ORXDBMGR_ST_PAT_PARSED = 0x2,
    ORXDBMGR_ST_PAT_ERROR = 0x4,
    ORXDBMGR_ST_PMT_REQUESTED = 0x8,
    ORXDBMGR_ST_PMT_DONE = 0x10,
    ORXDBMGR_ST_PMT_ERROR = 0x20,
    ORXDBMGR_ST_NIT_REQUESTED = 0x40,
    ORXDBMGR_ST_NIT_DONE = 0x80,
    ORXDBMGR_ST_NIT_ERROR = 0x100,
    ORXDBMGR_ST_SDT_REQUESTED = 0x200,
    ORXDBMGR_ST_SDT_DONE = 0x400,
    ORXDBMGR_ST_SDT_ERROR = 0x800,
    ORXDBMGR_ST_BAT_REQUESTED = 0x1000,
    ORXDBMGR_ST_ALL_PMT = 0x2000,
    ORXDBMGR_ST_BAT_FAILED = 0x4000,
    ORXDBMGR_ST_SDT_OTHER_REQUESTED = 0x8000,
    ORXDBMGR_ST_SDT_OTHER_ENDED = 0x20000,
    ORXDBMGR_ST_ERROR_MASK = 0x924,
    ORXDBMGR_ST_DONE_MASK = 0x2492
};

#ifdef __cplusplus
extern "C" {
#endif

// The control record, zero at load. Tasks of an instance read their own instance; Init and
// Open write it before any task runs.
extern ORXDBMGR_CntlStruct gstCntlStruct;

// Start semaphores of the tasks, created with count 0 by each task's creator.
extern ORXOS_Semaphore* gsemCollMon;
extern ORXOS_Semaphore* gsemPmtColl;
extern ORXOS_Semaphore* gsemSdNitColl;
extern ORXOS_Semaphore* gsemBATColl;
extern ORXOS_Semaphore* gsemEitColl;
extern ORXOS_Semaphore* gsemEitPf;
extern ORXOS_Semaphore* gsemEitSch;
extern ORXOS_Semaphore* gsemEitDp;
extern ORXOS_Semaphore* gsemEitSch2;
extern ORXOS_Semaphore* gsemEitDesc;

// The instance of an index below ORXDBMGR_INSTANCES, else null.
ORXDBMGR_Instance* ORXDBMGR_GetInstance(u32 index);

// The init record of this box (7 EPG days, channel numbers from service ids, 1200 services,
// SDT and NIT monitoring, any network, 35 bouquets allocated at init, the box's software
// identity) with the three callbacks given (each may be null); every other field 0. The one
// place these values are set: start-up uses it, and tools and tests start from it.
ORXDB_InitParams ORXDB_BuildInitParams(ORXDB_EpgCallback epg, ORXDB_DbEventCallback db, ORXDB_QueryCallback query);

// Start-up thread, once, before any other database call. 0; 2 null record; 6 no mutex;
// 3 an allocation failed; 10 a partition could not be created; 1 the event store's
// extended-descriptor client could not be registered.
u32 ORXDBMGR_Init(const ORXDB_InitParams* params);
// 0 and the handle; 2 null out; 7 no free instance; 6 a mutex failed; 1 no table client (the
// handle is still written, no task made).
u32 ORXDBMGR_Open(u8 demux, u32* handle);
// 0; 8 when the handle is not that of an open instance. Makes the instance's tasks leave
// their loops and deletes them.
u32 ORXDBMGR_Close(u32 handle);
u32 ORXDBMGR_Term(void);

// Starts and stops: they only post to the instance's tasks (time-out -1, a full queue drops
// the message); the result is 0, or 1 when the post that decides failed. Any task.
u32 ORXDBMGR_Start(u32 instance, u32 pmtPid, u32 tpIndex);
u32 ORXDBMGR_StartTsCollectRequest(u32 instance, u32 requestMode, u32 nitOnScan, u32 scanByte);
u32 ORXDBMGR_StartTsMonitoring(u32 instance, u32 tpIndex, u32 pmtPid, u32 fromTimer, u32 type);
u32 ORXDBMGR_StartBATMonitoring(u32 instance, u32 tpIndex, u32 pmtPid, u32 fromTimer, u32 type);
u32 ORXDBMGR_Stop(u32 instance);
u32 ORXDBMGR_StopTsMonitoring(u32 instance);
u32 ORXDBMGR_StopTsCollectRequest(u32 instance);
u32 ORXDBMGR_StopBATMonitoring(u32 instance);
u32 ORXDBMGR_StartEITCollection(u32 instance);
u32 ORXDBMGR_StopEITCollection(u32 instance);

// 0 when an open instance has the handle, else 8.
u32 ORXDBMGR_ValidateInstanceHndl(u32 handle);
// Instance index of the handle (open or not), -1 when none has it.
i32 ORXDBMGR_GetIndexFromInstanceHndl(u32 handle);
i32 ORXDBMGR_GetFreeInstance(void);
// Database kind of a table kind (ORXDB_KIND_UNKNOWN above 13).
u32 ORXDBMGR_GetDbTableType(u32 tableKind);
// NIT version of instance 0; without one, a NIT actual is read synchronously (the caller
// blocks up to 15 s). 255 when none arrived. Never from a database task.
u8 ORXDBMGR_ReadCurrentNitVersion(void);
// Fills the tuning fields of a transponder record from the demodulator; 2 for null.
u32 ORXDBMGR_UserTransponderInfo(ORXDB_TransponderInfo* tp);
u16 ORXDBMGR_GetCurrentMonCarrierIdx(u32 instance);
u16 ORXDBMGR_GetCurrentSDTOtherMonCarrierIdx(u32 instance);
u32 ORXDBMGR_IsRadioLCNMonitoringNeeded(void);
// Number of schedule tables kept per service (1 to 3), from the EPG days.
u32 ORXDBMGR_GetScheduleTableCount(void);
// The box's software download number of the init record, for the update check. Any task.
u32 ORX_GetSTBDownloadNumber(void);

// The monitor timer's callback: posts the next monitoring start of the instance in param1.
void ORXDBMGR_MonitorCallBack(ORXTMR_Timer* timer, uintptr_t param1, uintptr_t param2, u32 count);
// The holding area of the last SDT-actual start (one message): the start operations keep it,
// the SDT/NIT task takes it (and empties it) once the SDT is in. Any task.
void ORXDB_HoldStartMessage(const ORXDB_CollectMessage* msg);
ORXDB_CollectMessage ORXDB_TakeStartMessage(void);

// Callbacks of the shared block; each is safe before Init (does nothing, answer byte 0).
int ORXDB_RaiseDbEvent(u32 instance, u32 event, uintptr_t arg2, u32 arg3, u32 arg4, u32 arg5);
int ORXDB_RaiseEpgEvent(u32 instance, u32 event, u32 serviceId, u32 arg3, u32 length, const void* data);
u8 ORXDB_AskApplication(u32 instance, u32 kind, uintptr_t data);

// Module pool 0 of the database.
void* ORXDB_MemAlloc(u32 unused, u32 size);
void ORXDB_MemDeAlloc(u32 unused, void* block);

// The event store and its tasks, defined with the EIT collection (db/event_store.h,
// db/eit_collection.h). The store hook runs in Init: it allocates the store of `capacity` records, zeroed, and registers the
// extended-descriptor client; 0, 3 no memory, 1 no client. Each task entry takes a pointer to
// its instance's handle word (the instance index), waits on its start semaphore (gsemEitColl,
// gsemEitPf, gsemEitSch, gsemEitDp) and then runs its loop; its queue holds messages of the
// size of ORXDB_CollectMessage. The router receives the instance's EIT deliveries (kind
// ORXDB_KIND_EIT, event = table status) and the starts and stops of ORXDBMGR_Start/
// StopEITCollection. Close leaves these tasks running.
u32 ORXEIT_InitStore(u32 capacity);
// The two bouquet monitoring tables of `capacity` slots each, zeroed (db/bouquets.h). 0, or 3
// when memory is missing.
u32 ORXDB_AllocBouquetTables(u32 capacity);
void ORXDB_EITCollectionThread(void* handleWord);
void ORXDB_EITPfThread(void* handleWord);
void ORXDB_EITScheduleActualThread(void* handleWord);
void ORXDB_EITDPThread(void* handleWord);
// The two EIT tasks that nothing creates in this configuration: the schedule of other
// transport streams ("DBEITSCH2Task") and the extended event text ("DBEITDESCTask", whose
// creator has the application make its extended-event semaphore). Each creator makes the
// instance's task once (a second call gives the same task) and returns it, null for an
// instance that is not open or when the task could not be made.
void ORXDB_EITScheduleOtherThread(void* handleWord);
void ORXDB_EITDescThread(void* handleWord);
ORXOS_TaskHandle ORXDB_CreateEITSch2Thread(u32 instance);
ORXOS_TaskHandle ORXDB_CreateEITDescThread(u32 instance);

// The collection tasks (db/collection.cpp), same argument. A stop whose instance is
// ORXDB_EXIT_INSTANCE makes one leave its loop (Close).
void ORXDB_CollectionAndMonitorThread(void* handleWord);
void ORXDB_SDTNITCollectionThread(void* handleWord);
void ORXDB_PMTCollectionThread(void* handleWord);
void ORXDB_BATCollectionThread(void* handleWord);

#define ORXDB_EXIT_INSTANCE 0xFFFFFFFFu

#ifdef __cplusplus
}
#endif

#endif
