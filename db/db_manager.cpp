// The database manager: init from the init record, the instances and their tasks, the
// start and stop messages, and the small queries of the control record.
#include "db/db_manager.h"

#include <string.h>

#include <initializer_list>

#include "db/app_services.h"
#include "db/bouquets.h"
#include "db/collection.h"
#include "db/db_interface.h"
#include "db/event_store.h"
#include "db/manager_ops.h"
#include "db/user_db.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/queue.h"
#include "si/demux_interface.h"

extern "C" {
// Holds the state of the two database instances and turns calls from the rest of the system into
// messages for their tasks. Init must run first: it makes the global mutex, copies the init
// record, sets up the parsers and stores and resets the instances. Open then claims a free
// instance and gives it mutexes, a timer, a table client and tasks. Starts and stops look up the
// open instance and post to its task queues, with counters that let a stop overtake earlier
// starts. Close ends the four collection tasks and frees the slot, and the callback wrappers pass
// events and queries to the application.
ORXDBMGR_CntlStruct gstCntlStruct;
ORXOS_Semaphore* gsemCollMon = nullptr;
ORXOS_Semaphore* gsemPmtColl = nullptr;
ORXOS_Semaphore* gsemSdNitColl = nullptr;
ORXOS_Semaphore* gsemBATColl = nullptr;
ORXOS_Semaphore* gsemEitColl = nullptr;
ORXOS_Semaphore* gsemEitPf = nullptr;
ORXOS_Semaphore* gsemEitSch = nullptr;
ORXOS_Semaphore* gsemEitSch2 = nullptr;
ORXOS_Semaphore* gsemEitDesc = nullptr;
ORXOS_Semaphore* gsemEitDp = nullptr;
}

namespace {

const u32 kTimerStack = 8192;
const u32 kTimerPriority = 54;
const u32 kNitReadTimeoutMs = 15000;
// Upper bound of ScheduleTablesFor. The count is packed into bits 1 to 4 of ui1Switches, so it
// must stay below 16.
const u32 kMaxScheduleTables = 3;

ORXDBMGR_Shared& Shared() { return gstCntlStruct.stShared; }

// Gives the number of schedule tables for a number of EPG days, at least 1 and at most
// kMaxScheduleTables.
u32 ScheduleTablesFor(u8 days) {
    // The byte is read as signed: a "negative" count of days is fewer than four.
    i8 signedDays = (i8)days;
    if (signedDays <= 4) return 1;
    // Rounds up to blocks of four days: 7 days give (7 + 3) / 4 = 2 tables and 9 give 3, while 13
    // would give 4 and is cut to 3. Values up to 4, and bytes from 128 on, which read as negative,
    // have already returned 1.
    u32 tables = ((u32)signedDays + 3) / 4;
    return tables > kMaxScheduleTables ? kMaxScheduleTables : tables;
}

// Copies the record field by field into the shared block, so the caller's record need not outlive
// Init. Two fields change on the way: the reserved nibble is cut to four bits and the switches are
// repacked.
void CopyInitRecord(const ORXDB_InitParams* p) {
    ORXDBMGR_Shared& s = Shared();
    s.ui4Reserved = p->ui4Reserved;
    s.pfEpgCallback = p->pfEpgCallback;
    s.pfQueryCallback = p->pfQueryCallback;
    s.pfDbCallback = p->pfDbCallback;
    s.ui1EpgDays = p->ui1EpgDays;
    s.ui1ReservedNibble = (u8)(p->ui1ReservedNibble & 0x0F);
    // Input bit 0 keeps its place, the table count goes to bits 1 to 4, and input bit 1 moves to
    // bit 5 to make room for it. With switches 0x01 and 7 days the result is 0x01 | (2 << 1) =
    // 0x05. The readers are ORXDBMGR_GetScheduleTableCount and
    // ORXDBMGR_IsRadioLCNMonitoringNeeded.
    s.ui1Switches = (u8)((p->ui1Switches & 0x01) | (ScheduleTablesFor(p->ui1EpgDays) << 1) |
                         ((p->ui1Switches & 0x02) ? 0x20 : 0));
    s.ui4ServiceCapacity = p->ui4ServiceCapacity;
    s.ui4InstanceWord = p->ui4InstanceWord;
    s.ui4NitMonitoring = p->ui4NitMonitoring;
    s.ui4SdtMonitoring = p->ui4SdtMonitoring;
    s.ui4BatGenre = p->ui4BatGenre;
    s.ui1Spare = p->ui1Spare;
    s.ui1NetworkFilter = p->ui1NetworkFilter;
    s.ui1BouquetCapacity = p->ui1BouquetCapacity;
    s.ui2SoftwareOui = p->ui2SoftwareOui;
    s.ui2Manufacturer = p->ui2Manufacturer;
    s.ui2Identity2 = p->ui2Identity2;
    s.ui2Identity3 = p->ui2Identity3;
    s.ui2SpareWord = p->ui2SpareWord;
    s.ui2SoftwareVersion = p->ui2SoftwareVersion;
    s.ui4DownloadNumber = p->ui4DownloadNumber;
}

// Builds the parser configuration from the shared block, so CopyInitRecord must have run. Parser
// events go through ORXDB_RaiseDbEvent, which looks up the application's callback at each call.
void ConfigureParsers() {
    const ORXDBMGR_Shared& s = Shared();
    ORXDB_ParserConfig config = {s.ui1NetworkFilter, (u8)(s.ui1Switches & 0x01), s.ui2SoftwareOui, s.ui2Manufacturer,
                                 s.ui2Identity2, s.ui2Identity3, s.ui2SoftwareVersion, ORXDB_RaiseDbEvent};
    ORXDB_SetParserConfig(&config);
}

// Puts an instance into its closed state with its index as handle. Clients, requests and
// transponder indexes need their own "none" values after the memset, since zero is not the marker
// for none in these fields.
void ResetInstance(ORXDBMGR_Instance* inst, u32 handle) {
    memset(inst, 0, sizeof(*inst));
    inst->ui4Handle = handle;
    inst->ui4TableClient = ORXDBMGR_NO_CLIENT;
    inst->ui4PatRequest = inst->ui4NitRequest = inst->ui4ReservedRequest = ORXDBMGR_NO_REQUEST;
    inst->ui4SdtRequest = inst->ui4SdtOtherRequest = inst->ui4BatRequest = ORXDBMGR_NO_REQUEST;
    inst->ui4EitPfRequest = inst->ui4EitSchRequest = inst->ui4EitSch2Request = ORXDBMGR_NO_REQUEST;
    inst->ui1Reserved = ORX_NO_INDEX8;
    inst->ui2MonTpIndex = ORX_NO_INDEX16;
    inst->ui2SdtOtherTpIndex = ORX_NO_INDEX16;
}

// Adapts ORXDB_RaiseDbEvent to the unsigned result of the operations table.
u32 DataBaseCallbackOp(u32 instance, u32 event, uintptr_t value, u32 extra, u32 byte, u32 flag) {
    return (u32)ORXDB_RaiseDbEvent(instance, event, value, extra, byte, flag);
}

// Gives the application's answer both as the result and through the pointer; a caller that needs
// only the result may pass null.
u32 QueryOp(u32 instance, u32 kind, uintptr_t data, u8* answer) {
    u8 value = ORXDB_AskApplication(instance, kind, data);
    if (answer) *answer = value;
    return value;
}

// Hands the other modules a table of function pointers into the manager and the database
// interface. Init calls it last, after the stores and instances are set up.
void RegisterOps() {
    ORXDB_ManagerOps ops = {};
    ops.pfnDBStart = ORXDBIF_DBStart;
    ops.pfnDBStop = ORXDBIF_DBStop;
    ops.pfnEnableNitMon = ORXDBIF_EnableNitMon;
    // The lambda supplies the u32 result the table's signature asks for. It captures nothing,
    // which is what lets it convert to a plain function pointer.
    ops.pfnEventNotify = [](u32 slot) -> u32 {
        ORXDBIF_EventNotify(slot);
        return ORX_OK;
    };
    ops.pfnQuery = QueryOp;
    ops.pfnSdtOtherRecords = ORXDB_GetRamSDTServiceStruct;
    ops.pfnStopBATMonitoring = ORXDBMGR_StopBATMonitoring;
    ops.pfnDataBaseCallback = DataBaseCallbackOp;
    ORXDB_RegisterManagerOps(&ops);
}

// ---- tasks ----

struct TaskSpec {
    const char* pcName;
    ORXOS_TaskEntry pfEntry;
    // Address of the global semaphore pointer, not its value, because CreateTask makes the
    // semaphore on first use and stores it there.
    ORXOS_Semaphore** ppstStart;
    u32 ui4Depth;
    // Names the instance field that receives the task handle, so one table serves both instances
    // through inst->*spec.phTask.
    ORXOS_TaskHandle ORXDBMGR_Instance::*phTask;
};

// The creation order of an instance's tasks.
const TaskSpec kTasks[] = {
    {"DBCollMonTask", ORXDB_CollectionAndMonitorThread, &gsemCollMon, ORXDBMGR_QUEUE_DEPTH, &ORXDBMGR_Instance::hCollTask},
    {"DBPMTCollTask", ORXDB_PMTCollectionThread, &gsemPmtColl, ORXDBMGR_QUEUE_DEPTH, &ORXDBMGR_Instance::hPmtTask},
    {"DBSDNITCollTask", ORXDB_SDTNITCollectionThread, &gsemSdNitColl, ORXDBMGR_QUEUE_DEPTH,
     &ORXDBMGR_Instance::hSdtNitTask},
    {"DB_BATCollTask", ORXDB_BATCollectionThread, &gsemBATColl, ORXDBMGR_QUEUE_DEPTH, &ORXDBMGR_Instance::hBatTask},
    {"DBEITCMTask", ORXDB_EITCollectionThread, &gsemEitColl, ORXDBMGR_QUEUE_DEPTH, &ORXDBMGR_Instance::hEitRouterTask},
    {"DBEITPFTask", ORXDB_EITPfThread, &gsemEitPf, ORXDBMGR_QUEUE_DEPTH, &ORXDBMGR_Instance::hEitPfTask},
    {"DBEITSCHTask", ORXDB_EITScheduleActualThread, &gsemEitSch, ORXDBMGR_EIT_SCHEDULE_QUEUE_DEPTH,
     &ORXDBMGR_Instance::hEitSchTask},
    {"DBEITDPTask", ORXDB_EITDPThread, &gsemEitDp, ORXDBMGR_QUEUE_DEPTH, &ORXDBMGR_Instance::hEitDpTask},
};

// A task's start semaphore is made once; both instances' tasks of that kind wait on it, and
// each creation signals it once.
ORXOS_TaskHandle CreateTask(const TaskSpec& spec, ORXDBMGR_Instance* inst) {
    // The semaphore has to exist before the task, which waits on it when it starts. The pointer is
    // kept after Close, so a later Open uses the same semaphore.
    if (*spec.ppstStart == nullptr) *spec.ppstStart = ORXOS_CreateSemaphore(0, 0);
    ORXOS_TaskParams params = {};
    params.pfEntry = spec.pfEntry;
    // The task gets a pointer to its instance's handle word and not a copy. The word lies in the
    // global control record, so it stays valid for the whole life of the task.
    params.pvArg = &inst->ui4Handle;
    params.ui4StackSize = ORXDBMGR_TASK_STACK;
    params.ui4Priority = ORXDBMGR_TASK_PRIORITY;
    params.pcName = spec.pcName;
    params.ui4Flags = 1;
    // Each queue has slots of this one size, so a message type laid over it must not be larger.
    params.ui4MsgSize = sizeof(ORXDB_CollectMessage);
    params.ui4QueueDepth = spec.ui4Depth;
    ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
    // The signal is given only for a task that exists; otherwise a spare count would stay behind
    // and release a later task of the same kind. It is given before the resume, so the task finds
    // its count waiting.
    if (task) {
        ORXOS_SemaphoreSignal(*spec.ppstStart);
        ORXOS_TaskResume(task);
    }
    return task;
}

// Kept out of kTasks so that Open does not create it; ORXDB_CreateEITSch2Thread makes it on
// demand.
const TaskSpec kScheduleOtherTask = {"DBEITSCH2Task", ORXDB_EITScheduleOtherThread, &gsemEitSch2,
                                     ORXDBMGR_QUEUE_DEPTH, &ORXDBMGR_Instance::hEitSch2Task};
// Also left out of kTasks; ORXDB_CreateEITDescThread makes it on demand.
const TaskSpec kDescTask = {"DBEITDESCTask", ORXDB_EITDescThread, &gsemEitDesc, ORXDBMGR_QUEUE_DEPTH,
                            &ORXDBMGR_Instance::hEitDescTask};

// Creates an on-demand task at most once per open instance. The open check comes first because an
// instance can only be in use once Init has made the global mutex that is locked next.
ORXOS_TaskHandle CreateDormantTask(u32 instance, const TaskSpec& spec) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (inst == nullptr || !inst->ui4InUse) return nullptr;
    ORXOS_MutexGuard lock(Shared().pstGlobalMutex);
    // The test and the creation run under one lock, so two callers at the same time get the same
    // task. A failed creation leaves the field null, and the next call tries again.
    if (inst->*spec.phTask == nullptr) inst->*spec.phTask = CreateTask(spec, inst);
    return inst->*spec.phTask;
}

// Asks one of the collection tasks to leave its loop and joins it.
void EndTask(ORXOS_TaskHandle* task) {
    if (*task == nullptr) return;
    ORXDB_CollectMessage exit = {};
    exit.ui4Event = ORXDB_EVT_STOP;
    // This instance number is what tells the task to leave its loop; a stop with an ordinary
    // instance number only ends a collection.
    exit.ui4Instance = ORXDB_EXIT_INSTANCE;
    // Waits for room in the queue, unlike Post, because a dropped exit message would leave the
    // delete below waiting on a task that never ends. If the send fails, the handle is kept.
    if (ORXOS_TaskMessageSendTimeOut(*task, &exit, ORXOS_WAIT_FOREVER) == ORX_OK) {
        ORXOS_TaskDelete(*task);
        *task = nullptr;
    }
}

// ---- start and stop messages ----

// The start of an SDT-actual collection, kept for the collection task until the SDT is in.
ORXDB_CollectMessage gstTableGlobalData;
// Guards gstTableGlobalData. It is null until Init, and the hold and take functions then work
// without a lock.
ORXOS_Mutex* gpstHoldingLock = nullptr;

// Fields not passed in stay zero. In particular pstSections is null, so the receiver has no
// section buffer to free for a start or stop.
ORXDB_CollectMessage Message(u32 instance, u32 event, u32 kind, u32 type, u32 mode) {
    ORXDB_CollectMessage msg = {};
    msg.ui4Event = event;
    msg.ui4Kind = kind;
    msg.ui4Type = type;
    msg.ui4Mode = mode;
    msg.ui4Instance = instance;
    return msg;
}

// Adds the transponder, PMT PID and timer mark to a start. The mode is fixed to ORXDB_COLL_MONITOR
// while the type is the caller's, so a BAT start made for a scan has type scan and mode monitor.
ORXDB_CollectMessage MonitoringStart(u32 instance, u32 kind, u32 tpIndex, u32 pmtPid, u32 fromTimer, u32 type) {
    ORXDB_CollectMessage msg = Message(instance, ORXDB_EVT_START, kind, type, ORXDB_COLL_MONITOR);
    msg.ui2TpIndex = (u16)tpIndex;
    msg.ui4PmtPid = pmtPid;
    msg.ui1FromTimer = (u8)fromTimer;
    return msg;
}

// Never blocks: with a full queue the message is dropped and the caller gets ORX_FAIL. This lets
// the timer callback and code that holds the request mutex post without waiting for a slow task.
u32 Post(ORXOS_TaskHandle task, const ORXDB_CollectMessage& msg) {
    return ORXOS_TaskMessageSendTimeOut(task, &msg, ORXOS_POLL) == ORX_OK ? ORX_OK : ORX_FAIL;
}

// An SDT-actual start: kept in the holding area and posted, under the request mutex, and
// counted once posted so that the SDT/NIT task can number it.
u32 PostSdtStart(ORXDBMGR_Instance* inst, const ORXDB_CollectMessage& msg) {
    ORXOS_MutexLock(inst->pstRequestMutex);
    // Must come before the post, since the SDT/NIT task may run as soon as the message is queued
    // and take the held copy.
    ORXDB_HoldStartMessage(&msg);
    u32 rc = Post(inst->hSdtNitTask, msg);
    // Counts only messages that were really queued; counting a dropped one would put the numbers
    // given by the receiving task out of step. The mutex keeps ORXDBMGR_Stop from reading the
    // counter between post and count.
    if (rc == ORX_OK) ++inst->ui4StartsPosted;
    ORXOS_MutexUnLock(inst->pstRequestMutex);
    return rc;
}

// An open that fails part-way gives back what it made, so that its instance is free again.
void UndoOpen(ORXDBMGR_Instance* inst) {
    // The timer goes first, as in Close. Each pointer is tested, so this works from whichever step
    // of Open failed.
    if (inst->pstMonitorTimer) ORXTMR_TimerDelete(inst->pstMonitorTimer);
    inst->pstMonitorTimer = nullptr;
    // Loops over the addresses of the fields, so that the null is written into the instance and
    // not into a copy of the pointer.
    for (ORXOS_Mutex** mutex : {&inst->pstRequestMutex, &inst->pstCollMutex, &inst->pstEpgMutex}) {
        if (*mutex) ORXOS_Mutex_Delete(*mutex);
        *mutex = nullptr;
    }
    // Cleared last: this is the mark by which ORXDBMGR_GetFreeInstance offers the slot again. Open
    // calls this function with the global mutex held.
    inst->ui4InUse = 0;
}

// Null both for an index out of range and for an instance that is not open, so the start and stop
// functions need just one test.
ORXDBMGR_Instance* OpenInstance(u32 instance) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    return inst && inst->ui4InUse ? inst : nullptr;
}

// ---- the synchronous NIT read ----

struct NitRead {
    // Signalled by each callback of the read, whatever its status.
    ORXOS_Semaphore* pstDone;
    // The kept NIT sections, owned by ORXDBMGR_ReadCurrentNitVersion once the callback has stored
    // them.
    ORXTABLE_SectionArray* pstSections;
};
// One record for the whole process, so only one synchronous read may run at a time.
NitRead gstNitRead = {nullptr, nullptr};

void ORXDBMGR_NitCallBack(u32, u32, u32 status, u32, ORXTABLE_SectionArray* sections, u32 kind) {
    // Keeps the first complete NIT actual and takes over its buffer. Any other delivery that
    // carries sections is freed here, since nobody else will do it.
    if (status == ORXTABLE_COMPLETE && kind == ORXTABLE_NIT_ACTUAL && gstNitRead.pstSections == nullptr) {
        gstNitRead.pstSections = sections;
    } else if (sections) {
        ORXDMXIF_TableFreeBuffer(sections);
    }
    // Signals on time-outs and errors as well; without that the reader would wait forever when no
    // NIT arrives.
    ORXOS_SemaphoreSignal(gstNitRead.pstDone);
}

u8 VersionOf(const ORXTABLE_SectionArray* sections) {
    u8 version = ORX_NO_INDEX8;
    for (u32 i = 0; sections && i < sections->ui4Count; ++i) {
        const u8* s = sections->ppu1Sections[i];
        // Byte 5 of a long-form section header holds the five version bits between two reserved
        // bits and the current/next bit. For example 0xC7 >> 1 is 0x63, and masked with 0x1F gives
        // version 3. Empty slots are skipped and the last section present decides; with none, or a
        // null array, the result stays ORX_NO_INDEX8.
        if (s) version = (u8)((s[5] >> 1) & 0x1F);
    }
    return version;
}

}  // namespace

extern "C" {

// Checks the range only; the instance returned may be closed. Callers that need an open one go
// through OpenInstance.
ORXDBMGR_Instance* ORXDBMGR_GetInstance(u32 index) {
    return index < ORXDBMGR_INSTANCES ? &gstCntlStruct.astInstances[index] : nullptr;
}

void ORXDB_HoldStartMessage(const ORXDB_CollectMessage* msg) {
    if (gpstHoldingLock) ORXOS_MutexLock(gpstHoldingLock);
    // A null message empties the area. There is room for one message, so a newer start replaces
    // one that has not been taken.
    gstTableGlobalData = msg ? *msg : ORXDB_CollectMessage{};
    if (gpstHoldingLock) ORXOS_MutexUnLock(gpstHoldingLock);
}

ORXDB_CollectMessage ORXDB_TakeStartMessage(void) {
    if (gpstHoldingLock) ORXOS_MutexLock(gpstHoldingLock);
    // Copy and clear happen under one lock, so a held start is handed out once. With nothing held,
    // the caller gets an all-zero message, whose type is ORXDB_COLL_NONE.
    ORXDB_CollectMessage msg = gstTableGlobalData;
    gstTableGlobalData = ORXDB_CollectMessage{};
    if (gpstHoldingLock) ORXOS_MutexUnLock(gpstHoldingLock);
    return msg;
}

ORXDB_InitParams ORXDB_BuildInitParams(ORXDB_EpgCallback epg, ORXDB_DbEventCallback db, ORXDB_QueryCallback query) {
    ORXDB_InitParams params = {};
    params.pfEpgCallback = epg;
    params.pfDbCallback = db;
    params.pfQueryCallback = query;
    // Seven days lead to two schedule tables per service, see ScheduleTablesFor.
    params.ui1EpgDays = 7;
    // Bit 0 only, so radio LCN monitoring stays off.
    params.ui1Switches = 0x01;
    params.ui4InstanceWord = 2;
    params.ui4ServiceCapacity = ORXDB_SERVICE_CAPACITY;
    params.ui4SdtMonitoring = 1;
    params.ui4NitMonitoring = 1;
    params.ui1NetworkFilter = ORXDB_NETWORK_ANY;
    params.ui1BouquetCapacity = 35;
    params.ui4BatGenre = 1;
    params.ui2SoftwareOui = 0x515A;
    params.ui2Identity2 = 65;
    params.ui2Identity3 = 4;
    params.ui2SoftwareVersion = 272;
    return params;
}

u32 ORXDBMGR_Init(const ORXDB_InitParams* params) {
    if (params == nullptr) return ORX_BAD_PARAM;
    ORXDBMGR_Shared& s = Shared();
    // Both mutexes are made only when missing, so an Init after a failed one does not create them
    // twice.
    if (s.pstGlobalMutex == nullptr) s.pstGlobalMutex = ORXOS_CreateMutex(0);
    if (gpstHoldingLock == nullptr) gpstHoldingLock = ORXOS_CreateMutex(0);
    if (s.pstGlobalMutex == nullptr || gpstHoldingLock == nullptr) return ORX_NO_MUTEX;
    // Has to precede ConfigureParsers and the bouquet step, which read the shared block and not
    // the caller's record.
    CopyInitRecord(params);
    ConfigureParsers();
    // The user-database state, the audio-selection and favourite-edit tables and the TSDB.
    int rc = ORXDB_InitStore(params->ui4ServiceCapacity);
    if (rc != ORX_OK) return (u32)rc;
    rc = ORXDB_InitBATPartition();
    if (rc != ORX_OK) return (u32)rc;
    u32 storeRc = ORXEIT_InitStore(params->ui4ServiceCapacity);
    // Only this result ends Init early. Any other code, also a failure, is kept until the return,
    // and the instances and operations are still set up.
    if (storeRc == ORX_NO_SLOT) return storeRc;
    for (u32 i = 0; i < ORXDBMGR_INSTANCES; ++i) ResetInstance(&gstCntlStruct.astInstances[i], i);
    // Missing bouquet tables are traced but do not fail Init.
    if (s.ui4BatGenre == 1 && ORXDB_AllocBouquetTables(s.ui1BouquetCapacity) != ORX_OK) {
        ORX_TRACE_ERR("bouquet tables of %u not allocated\n", (unsigned)s.ui1BouquetCapacity);
    }
    RegisterOps();
    return storeRc;
}

u32 ORXDBMGR_Open(u8 demux, u32* handle) {
    if (handle == nullptr) return ORX_BAD_PARAM;
    ORXDBMGR_Shared& s = Shared();
    // The global mutex doubles as the mark that Init has run; Term sets it back to null.
    if (s.pstGlobalMutex == nullptr) return ORX_NOT_INIT;
    // Held until the return, so two callers cannot be given the same free slot.
    ORXOS_MutexLock(s.pstGlobalMutex);
    i32 index = ORXDBMGR_GetFreeInstance();
    if (index < 0) {
        ORXOS_MutexUnLock(s.pstGlobalMutex);
        return ORXDBMGR_NO_INSTANCE;
    }
    ORXDBMGR_Instance* inst = &gstCntlStruct.astInstances[index];
    inst->ui4InstanceWord = s.ui4InstanceWord;
    inst->ui1Demux = demux;
    inst->ui4Status = 0;
    inst->pstServiceShadow = nullptr;
    inst->pstCarrierShadow = nullptr;
    inst->ui4InUse = 1;
    // The four start counters are reset together because they are compared with each other. A stop
    // mark left from an earlier use would overtake the first starts of this one.
    inst->ui4StartsPosted = inst->ui4StopMark = inst->ui4StartsHandled = inst->ui4CollStart = 0;
    inst->pstRequestMutex = ORXOS_CreateMutex(0);
    inst->pstCollMutex = ORXOS_CreateMutex(0);
    inst->pstEpgMutex = ORXOS_CreateMutex(0);
    if (!inst->pstRequestMutex || !inst->pstCollMutex || !inst->pstEpgMutex) {
        UndoOpen(inst);
        ORXOS_MutexUnLock(s.pstGlobalMutex);
        return ORX_NO_MUTEX;
    }
    inst->pstMonitorTimer = ORXTMR_TimerCreate(ORXDBMGR_MonitorCallBack, ORXDBMGR_MONITOR_PERIOD_MS, kTimerStack,
                                               "OrdbmgrMontrTmr", kTimerPriority);
    // A missing timer is not an error for Open: the instance works, but without the periodic
    // restart of monitoring.
    if (inst->pstMonitorTimer) {
        // The index is what ORXDBMGR_MonitorCallBack receives as param1 to find its instance.
        ORXTMR_SetTmrUserParam(inst->pstMonitorTimer, (uintptr_t)index, 0);
    } else {
        TRACE_Print("ORXDBCOLL%d><Err>Tmr Creation fail\n", (int)index);
    }
    u32 client = ORXDBMGR_NO_CLIENT;
    // Done before any task exists, so that a failure here can be undone by UndoOpen, which knows
    // nothing of tasks.
    if (ORXDMXIF_TableClientRegister(&client, ORXDBMGR_TableClientCallBack) != ORX_OK) {
        *handle = inst->ui4Handle;
        UndoOpen(inst);
        ORXOS_MutexUnLock(s.pstGlobalMutex);
        return ORX_FAIL;
    }
    inst->ui4TableClient = client;
    // Created last, when the mutexes and the client number the tasks use are in place.
    for (const TaskSpec& spec : kTasks) inst->*spec.phTask = CreateTask(spec, inst);
    *handle = inst->ui4Handle;
    ORXOS_MutexUnLock(s.pstGlobalMutex);
    return ORX_OK;
}

u32 ORXDBMGR_Close(u32 handle) {
    // Also ensures that the index lookup below finds a slot, so its -1 cannot reach the array.
    if (ORXDBMGR_ValidateInstanceHndl(handle) != ORX_OK) return ORXDBMGR_BAD_HANDLE;
    ORXDBMGR_Shared& s = Shared();
    ORXOS_MutexLock(s.pstGlobalMutex);
    ORXDBMGR_Instance* inst = &gstCntlStruct.astInstances[ORXDBMGR_GetIndexFromInstanceHndl(handle)];
    // The timer is deleted first because its callback posts to the SDT/NIT task that is ended
    // next.
    if (inst->pstMonitorTimer) {
        ORXTMR_TimerDelete(inst->pstMonitorTimer);
        inst->pstMonitorTimer = nullptr;
    }
    // Each call waits until its task has left the loop. The requests and the table client are
    // released only after that, when these tasks no longer use them.
    EndTask(&inst->hSdtNitTask);
    EndTask(&inst->hPmtTask);
    EndTask(&inst->hBatTask);
    EndTask(&inst->hCollTask);
    ORXDBMGR_StopAllCollectRequest(inst->ui4Handle);
    ORXDMXIF_TableClientUnRegister(inst->ui4TableClient);
    inst->ui4TableClient = ORXDBMGR_NO_CLIENT;
    ORXOS_Mutex_Delete(inst->pstRequestMutex);
    inst->pstRequestMutex = nullptr;
    // Frees the slot for the next Open and makes OpenInstance refuse further starts and stops.
    inst->ui4InUse = 0;
    ORXOS_MutexUnLock(s.pstGlobalMutex);
    return ORX_OK;
}

// Closes what is still open and removes the global mutex. Without a mutex, before Init or after an
// earlier Term, it has nothing to do and reports success.
u32 ORXDBMGR_Term(void) {
    ORXDBMGR_Shared& s = Shared();
    if (s.pstGlobalMutex == nullptr) return ORX_OK;
    ORXOS_MutexLock(s.pstGlobalMutex);
    for (u32 i = 0; i < ORXDBMGR_INSTANCES; ++i) {
        // Close locks the global mutex again, which relies on the lock being recursive.
        if (gstCntlStruct.astInstances[i].ui4InUse) ORXDBMGR_Close(gstCntlStruct.astInstances[i].ui4Handle);
    }
    ORXOS_MutexUnLock(s.pstGlobalMutex);
    // The stores stay: the tasks of the EIT collection may still read them.
    int rc = ORXOS_Mutex_Delete(s.pstGlobalMutex);
    // The pointer is cleared only after a successful delete, so that a failed Term can be
    // repeated. Once it is null, Open answers ORX_NOT_INIT until the next Init.
    if (rc == ORX_OK) s.pstGlobalMutex = nullptr;
    return (u32)rc;
}

// Posts a new SDT-actual start for the transponder and PMT PID the instance is on now. A closed
// instance is turned away inside ORXDBMGR_StartTsMonitoring, and the BAT is not restarted here.
void ORXDBMGR_MonitorCallBack(ORXTMR_Timer*, uintptr_t param1, uintptr_t, u32) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance((u32)param1);
    if (inst == nullptr) return;
    ORXDBMGR_StartTsMonitoring((u32)param1, inst->ui2MonTpIndex, inst->ui4PmtPid, 1, ORXDB_COLL_MONITOR);
}

u32 ORXDBMGR_StartTsMonitoring(u32 instance, u32 tpIndex, u32 pmtPid, u32 fromTimer, u32 type) {
    ORXDBMGR_Instance* inst = OpenInstance(instance);
    if (inst == nullptr) return ORX_FAIL;
    return PostSdtStart(inst, MonitoringStart(instance, ORXDB_KIND_SDT_ACTUAL, tpIndex, pmtPid, fromTimer, type));
}

// Goes straight to the BAT task, without the holding area and the start counter, which serve
// SDT-actual starts only.
u32 ORXDBMGR_StartBATMonitoring(u32 instance, u32 tpIndex, u32 pmtPid, u32 fromTimer, u32 type) {
    ORXDBMGR_Instance* inst = OpenInstance(instance);
    if (inst == nullptr) return ORX_FAIL;
    return Post(inst->hBatTask, MonitoringStart(instance, ORXDB_KIND_BAT, tpIndex, pmtPid, fromTimer, type));
}

// Starts both monitorings of a transponder. The result is that of the SDT start; a BAT start that
// could not be posted is not reported.
u32 ORXDBMGR_Start(u32 instance, u32 pmtPid, u32 tpIndex) {
    u32 rc = ORXDBMGR_StartTsMonitoring(instance, tpIndex, pmtPid, 0, ORXDB_COLL_MONITOR);
    ORXDBMGR_StartBATMonitoring(instance, tpIndex, pmtPid, 0, ORXDB_COLL_MONITOR);
    return rc;
}

// Starts a scan collection; as in ORXDBMGR_Start, only the SDT post decides the result. The
// request mode has no effect.
u32 ORXDBMGR_StartTsCollectRequest(u32 instance, u32 /*requestMode*/, u32 nitOnScan, u32 scanByte) {
    ORXDBMGR_Instance* inst = OpenInstance(instance);
    if (inst == nullptr) return ORX_FAIL;
    ORXDB_CollectMessage msg = Message(instance, ORXDB_EVT_START, ORXDB_KIND_SDT_ACTUAL, ORXDB_COLL_SCAN, ORXDB_COLL_SCAN);
    msg.ui1NitOnScan = (u8)nitOnScan;
    msg.ui1ScanByte = (u8)scanByte;
    u32 rc = PostSdtStart(inst, msg);
    // A scan has no known transponder index or PMT PID for the BAT, so both are given as "none".
    ORXDBMGR_StartBATMonitoring(instance, ORX_NO_INDEX16, (u32)-1, 0, ORXDB_COLL_SCAN);
    return rc;
}

u32 ORXDBMGR_StopBATMonitoring(u32 instance) {
    ORXDBMGR_Instance* inst = OpenInstance(instance);
    if (inst == nullptr) return ORX_FAIL;
    return Post(inst->hBatTask, Message(instance, ORXDB_EVT_STOP, ORXDB_KIND_BAT, 0, 0));
}

// Stops the running collection and the BAT monitoring. The result is that of the BAT stop alone.
u32 ORXDBMGR_Stop(u32 instance) {
    ORXDBMGR_Instance* inst = OpenInstance(instance);
    if (inst == nullptr) return ORX_FAIL;
    ORXOS_MutexLock(inst->pstRequestMutex);
    // Every start posted so far is overtaken, whichever task sees its message first.
    inst->ui4StopMark = inst->ui4StartsPosted;
    Post(inst->hCollTask, Message(instance, ORXDB_EVT_STOP, ORXDB_KIND_PAT, 0, 0));
    ORXOS_MutexUnLock(inst->pstRequestMutex);
    return ORXDBMGR_StopBATMonitoring(instance);
}

u32 ORXDBMGR_StopTsMonitoring(u32 instance) { return ORXDBMGR_Stop(instance); }
u32 ORXDBMGR_StopTsCollectRequest(u32 instance) { return ORXDBMGR_Stop(instance); }

u32 ORXDBMGR_StartEITCollection(u32 instance) {
    ORXDBMGR_Instance* inst = OpenInstance(instance);
    return inst ? (u32)Post(inst->hEitRouterTask, Message(instance, ORXDB_EVT_START, ORXDB_KIND_EIT, 0, 0)) : (u32)ORX_FAIL;
}

u32 ORXDBMGR_StopEITCollection(u32 instance) {
    ORXDBMGR_Instance* inst = OpenInstance(instance);
    return inst ? (u32)Post(inst->hEitRouterTask, Message(instance, ORXDB_EVT_STOP, ORXDB_KIND_EIT, 0, 0)) : (u32)ORX_FAIL;
}

u32 ORXDBMGR_ValidateInstanceHndl(u32 handle) {
    for (const ORXDBMGR_Instance& inst : gstCntlStruct.astInstances) {
        if (inst.ui4InUse && inst.ui4Handle == handle) return ORX_OK;
    }
    return ORXDBMGR_BAD_HANDLE;
}

// Ignores whether the instance is open. The handles are the indexes set by Init; before it they
// are all 0, and handle 0 gives index 0.
i32 ORXDBMGR_GetIndexFromInstanceHndl(u32 handle) {
    for (u32 i = 0; i < ORXDBMGR_INSTANCES; ++i) {
        if (gstCntlStruct.astInstances[i].ui4Handle == handle) return (i32)i;
    }
    return -1;
}

// Takes no lock; the caller must hold the global mutex until it has set ui4InUse, as Open does.
i32 ORXDBMGR_GetFreeInstance(void) {
    for (u32 i = 0; i < ORXDBMGR_INSTANCES; ++i) {
        if (!gstCntlStruct.astInstances[i].ui4InUse) return (i32)i;
    }
    return -1;
}

u32 ORXDBMGR_GetDbTableType(u32 tableKind) {
    // Indexed by the table kind of the section-table manager, so its order must follow that
    // enumeration. Index 0, for example, gives ORXDB_KIND_NIT_ACTUAL, which is 2.
    static const u8 kKinds[14] = {ORXDB_KIND_NIT_ACTUAL, ORXDB_KIND_NIT_OTHER, ORXDB_KIND_SDT_ACTUAL,
                                  ORXDB_KIND_SDT_OTHER,  ORXDB_KIND_BAT,       ORXDB_KIND_EIT,
                                  ORXDB_KIND_TDT,        ORXDB_KIND_TOT,       ORXDB_KIND_PAT,
                                  ORXDB_KIND_PMT,        12,                   10,
                                  11,                    13};
    return tableKind < 14 ? (u32)kKinds[tableKind] : (u32)ORXDB_KIND_UNKNOWN;
}

u8 ORXDBMGR_ReadCurrentNitVersion(void) {
    u8 version = ORXDBMGR_GetCurrentNitVersion(0);
    // A version already known to the parsers is returned at once, without a table request.
    if (version != ORX_NO_INDEX8) return version;
    gstNitRead.pstSections = nullptr;
    gstNitRead.pstDone = ORXOS_CreateSemaphore(0, 0);
    if (gstNitRead.pstDone == nullptr) return ORX_NO_INDEX8;
    u32 client = ORXDBMGR_NO_CLIENT;
    if (ORXDMXIF_TableClientRegister(&client, ORXDBMGR_NitCallBack) == ORX_OK) {
        ORXTABLE_RequestParams params = {};
        params.i4Demux = 0;
        params.i4Kind = ORXTABLE_NIT_ACTUAL;
        // Bounds the wait below: a time-out also reaches the callback, which signals the
        // semaphore.
        params.ui4TimeoutMs = kNitReadTimeoutMs;
        params.ui4Mode = ORXTABLE_MODE_WHOLE_ONCE;
        u32 request = ORXTABLE_NO_ID;
        bool created = ORXDMXIF_TableRequestCreate(client, &params, 0, &request) == ORX_OK;
        // Waits only when the request really started, since otherwise no callback would come to
        // signal.
        if (created && ORXDMXIF_TableRequestStart(client, request) == ORX_OK) {
            ORXOS_Semaphorewait(gstNitRead.pstDone);
            version = VersionOf(gstNitRead.pstSections);
        }
        // The request and the client are removed before the buffer and semaphore below, because a
        // callback still registered could use both.
        if (created) ORXDMXIF_TableRequestDelete(client, request);
        ORXDMXIF_TableClientUnRegister(client);
    }
    if (gstNitRead.pstSections) ORXDMXIF_TableFreeBuffer(gstNitRead.pstSections);
    gstNitRead.pstSections = nullptr;
    ORXOS_SemaphoreDelete(gstNitRead.pstDone);
    gstNitRead.pstDone = nullptr;
    return version;
}

// Reads demodulator 0 and writes only the tuning fields; whatever else the caller's record holds
// is kept.
u32 ORXDBMGR_UserTransponderInfo(ORXDB_TransponderInfo* tp) {
    if (tp == nullptr) return ORX_BAD_PARAM;
    ORXDEMOD_TuneParams locked = {};
    ORXDEMOD_GetLockedInfo(0, &locked);
    tp->ui4Frequency = locked.ui4Frequency;
    tp->ui4SymbolRate = locked.ui4SymbolRate;
    tp->ui1Modulation = (u8)locked.ui4Modulation;
    tp->ui4Fec = locked.aui4Delivery[2];
    tp->ui4Polarisation = 0;
    return ORX_OK;
}

u16 ORXDBMGR_GetCurrentMonCarrierIdx(u32 instance) {
    const ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    return inst ? inst->ui2MonTpIndex : ORX_NO_INDEX16;
}

u16 ORXDBMGR_GetCurrentSDTOtherMonCarrierIdx(u32 instance) {
    const ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    return inst ? inst->ui2SdtOtherTpIndex : ORX_NO_INDEX16;
}

// The "yes" value has all bits set, so test it for non-zero and do not compare it with 1.
u32 ORXDBMGR_IsRadioLCNMonitoringNeeded(void) { return (Shared().ui1Switches & 0x20) ? 0xFFFFFFFFu : 0; }

// Unpacks bits 1 to 4 written by CopyInitRecord: switches of 0x05 give 2. Before Init the result
// is 0.
u32 ORXDBMGR_GetScheduleTableCount(void) { return (Shared().ui1Switches >> 1) & 0x0F; }

u32 ORX_GetSTBDownloadNumber(void) { return Shared().ui4DownloadNumber; }

int ORXDB_RaiseDbEvent(u32 instance, u32 event, uintptr_t arg2, u32 arg3, u32 arg4, u32 arg5) {
    ORXDB_DbEventCallback cb = Shared().pfDbCallback;
    return cb ? cb(instance, event, arg2, arg3, arg4, arg5) : ORX_OK;
}

int ORXDB_RaiseEpgEvent(u32 instance, u32 event, u32 serviceId, u32 arg3, u32 length, const void* data) {
    ORXDB_EpgCallback cb = Shared().pfEpgCallback;
    return cb ? cb(instance, event, serviceId, arg3, length, data) : ORX_OK;
}

ORXOS_TaskHandle ORXDB_CreateEITSch2Thread(u32 instance) { return CreateDormantTask(instance, kScheduleOtherTask); }

ORXOS_TaskHandle ORXDB_CreateEITDescThread(u32 instance) {
    // Made before the task that uses it. The call comes ahead of the instance check, so it also
    // happens when no task results.
    ORXDBAPP_CreateExtEvtMgmtSemaphore();
    return CreateDormantTask(instance, kDescTask);
}

u8 ORXDB_AskApplication(u32 instance, u32 kind, uintptr_t data) {
    // Preset so that a missing callback, or one that leaves the byte alone, gives 0. The
    // callback's own return value is not used.
    u8 answer = 0;
    ORXDB_QueryCallback cb = Shared().pfQueryCallback;
    if (cb) cb(instance, kind, data, &answer);
    return answer;
}

// The first argument is ignored. Blocks come from the database module's pool and must go back
// through ORXDB_MemDeAlloc, which names the same module.
void* ORXDB_MemAlloc(u32, u32 size) { return ORXCOM_MemAlloc(ORXCOM_MODULE_DB, size); }
void ORXDB_MemDeAlloc(u32, void* block) { ORXCOM_DeAlloc(ORXCOM_MODULE_DB, block); }

}  // extern "C"
