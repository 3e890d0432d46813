// EIT collection tasks and their table requests.
#include "db/eit_collection.h"

#include <string.h>

#include <algorithm>

#include "db/records.h"
#include "db/user_db.h"
#include "platform/os/queue.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/time_manager.h"

namespace {

// Worker messages travel in queue messages of the size of the collection message.
union QueueMessage {
    ORXDB_CollectMessage stCollect;
    ORXEIT_WorkerMessage stWorker;
};

u32 gui4FirstEventPost = 0;

u32 EitState() { return __atomic_load_n(&gstCntlStruct.stShared.ui4EitState, __ATOMIC_ACQUIRE); }
void SetEitState(u32 state) { __atomic_store_n(&gstCntlStruct.stShared.ui4EitState, state, __ATOMIC_RELEASE); }

u32 InstanceOf(void* handleWord) { return handleWord ? *static_cast<const u32*>(handleWord) : 0; }

void FreeSections(ORXTABLE_SectionArray* sections) {
    if (sections) ORXDMXIF_TableFreeBuffer(sections);
}

const u8* FirstSection(const ORXTABLE_SectionArray* sections) {
    return sections && sections->ui4Count && sections->ppu1Sections ? sections->ppu1Sections[0] : nullptr;
}

// The header fields the workers read: an EIT section has at least 14 bytes of header and
// 4 of CRC, which the table manager's length check already guarantees for a delivery.
struct EitHeader {
    u8 ui1TableId;
    u16 ui2ServiceId;
    u8 ui1Version;
    u8 ui1Section;
    u8 ui1LastSection;
    u16 ui2TsId;
    u8 ui1SegmentLastSection;
};

bool ReadHeader(const ORXTABLE_SectionArray* sections, EitHeader* out) {
    const u8* s = FirstSection(sections);
    if (!s) return false;
    u32 sectionLength = ((u32)(s[1] & 0x0F) << 8) | s[2];
    if (sectionLength < 15) return false;
    if (s[6] > s[7]) return false;   // numbered past its table's last section: part of no table
    *out = {s[0], (u16)((s[3] << 8) | s[4]), (u8)((s[5] >> 1) & 0x1F), s[6], s[7], (u16)((s[8] << 8) | s[9]), s[12]};
    return true;
}

ORXDVBPSI_SectionList ListOf(const ORXTABLE_SectionArray* sections) {
    return {sections->ui4Count, const_cast<const u8* const*>(sections->ppu1Sections), nullptr};
}

// A post to a worker; a message that cannot be posted is lost with its sections freed.
void PostToWorker(ORXOS_TaskHandle task, const ORXEIT_WorkerMessage& worker) {
    QueueMessage message;
    memset(&message, 0, sizeof(message));
    message.stWorker = worker;
    if (!task || ORXOS_TaskMessageSendTimeOut(task, &message, ORXOS_POLL) != ORX_OK) {
        TRACE_Print("epgcol>[%d]<Err>Message Send fail\n", __LINE__);
        FreeSections(worker.pstSections);
    }
}

// The request ids of an instance are written by the workers (a start) and by the router (a
// stop or a time-out): every reader and writer holds the instance's EPG mutex, and the stores
// are atomic for the readers that only watch them.
u32 LoadId(const u32* requestId) { return __atomic_load_n(requestId, __ATOMIC_ACQUIRE); }
void StoreId(u32* requestId, u32 id) { __atomic_store_n(requestId, id, __ATOMIC_RELEASE); }

// An EIT request of every section of the table, with the EIT time-out.
ORXTABLE_RequestParams EitRequestParams(u8 demux, u32 tableIdCode) {
    ORXTABLE_RequestParams params;
    memset(&params, 0, sizeof(params));
    params.i4Demux = demux;
    params.i4Kind = ORXTABLE_EIT;
    params.ui2TableIdCode = (u16)tableIdCode;
    params.ui4TimeoutMs = ORXEIT_REQUEST_TIMEOUT_MS;
    params.i2FirstSection = -1;
    params.ui4Mode = ORXTABLE_MODE_EVERY;
    return params;
}

// A start that finds its request still held keeps it: two starts queued behind one stop make
// one request, never a second one whose first would run on without its id.
u32 MakeRequest(u32 instance, u32 tableIdCode, u32* requestId) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst || inst->ui4TableClient == ORXDBMGR_NO_CLIENT) return ORX_OK;
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    if (LoadId(requestId) != ORXTABLE_NO_ID) return ORX_OK;
    ORXTABLE_RequestParams params = EitRequestParams(inst->ui1Demux, tableIdCode);
    u32 id = ORXTABLE_NO_ID;
    if (ORXDMXIF_TableRequestCreate(inst->ui4TableClient, &params, instance, &id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req creat Fail\n");
        return ORX_FAIL;
    }
    StoreId(requestId, id);
    if (ORXDMXIF_TableRequestStart(inst->ui4TableClient, id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req Start Fail\n");
        return ORX_FAIL;
    }
    return ORX_OK;
}

// Stops and deletes a request of the client; the id is forgotten once the stop succeeded.
// For an instance's request the caller holds its EPG mutex; the shared block's request is the
// application's alone.
u32 StopClientRequest(u32 client, u32* requestId) {
    u32 id = LoadId(requestId);
    if (client == ORXDBMGR_NO_CLIENT || id == ORXTABLE_NO_ID) return ORX_OK;
    if (ORXDMXIF_TableRequestStop(client, id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req stop Fail\n");
        return ORX_FAIL;
    }
    StoreId(requestId, ORXTABLE_NO_ID);
    if (ORXDMXIF_TableRequestDelete(client, id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req Del Fail\n");
        return ORX_FAIL;
    }
    return ORX_OK;
}

u32 StopRequest(u32 instance, u32* requestId) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst) return ORX_OK;
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    return StopClientRequest(inst->ui4TableClient, requestId);
}

void StopSchedule(u32 instance, ORXDBMGR_Instance* inst) {
    ORXDBMGR_EITScheduleRequestStop(instance, ORXEIT_CODE_SCHEDULE_ACTUAL);
    ORXTABLE_FreeMessageQueue(inst->hEitSchTask);
}

void RouteSections(u32 instance, ORXDBMGR_Instance* inst, const ORXDB_CollectMessage* message) {
    ORXTABLE_SectionArray* sections = message->pstSections;
    const u8* first = FirstSection(sections);
    if (EitState() == ORXDB_STATE_STOPPED || !first || ORXTOTMGR_GetTdtTotStaus(0) != 1) {
        FreeSections(sections);
        return;
    }
    ORXEIT_WorkerMessage worker = {message->ui4Client, message->ui4Request, ORXEIT_WORK_SECTIONS, instance,
                                   sections, 0};
    u8 tableId = first[0];
    if (tableId == 0x4E || tableId == 0x4F) {
        PostToWorker(inst->hEitPfTask, worker);
    } else if (tableId >= 0x50 && tableId <= 0x5F) {
        PostToWorker(inst->hEitSchTask, worker);
    } else if (tableId >= 0x60 && tableId <= 0x6F) {
        PostToWorker(inst->hEitSch2Task, worker);
    } else {
        FreeSections(sections);
    }
}

// The state is collecting before the workers see the start: a worker makes its request only
// while it is (under the EPG mutex), so a stop that the router handles first, which marks the
// state and then deletes under that mutex, leaves no request behind.
void StartCollection(u32 instance, ORXDBMGR_Instance* inst, const ORXDB_CollectMessage* message) {
    if (EitState() == ORXDB_STATE_COLLECTING) return;
    SetEitState(ORXDB_STATE_COLLECTING);
    ORXEIT_WorkerMessage worker = {message->ui4Client, 0, ORXEIT_WORK_START, instance, nullptr, 0};
    PostToWorker(inst->hEitPfTask, worker);
    PostToWorker(inst->hEitSchTask, worker);
}

void StopCollection(u32 instance, ORXDBMGR_Instance* inst) {
    if (EitState() != ORXDB_STATE_COLLECTING) return;
    SetEitState(ORXDB_STATE_STOPPED);
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    StopSchedule(instance, inst);
    ORXDBMGR_EITPfRequestStop(instance);
    ORXTABLE_FreeMessageQueue(inst->hEitPfTask);
    ORXEIT_FreeAllEpgInfoInDB(instance);
}

// The schedule rests after its first time-out until the next start.
void ScheduleTimeout(u32 instance, ORXDBMGR_Instance* inst, u32 request) {
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    u32 id = LoadId(&inst->ui4EitSchRequest);
    if (id != ORXTABLE_NO_ID && request == id) StopSchedule(instance, inst);
}

// A schedule table comes in segments of eight section numbers, and a segment carries only its
// sections up to its segment_last_section_number: the numbers after it are never sent, so they
// count as collected with the section that announces them. A segment end outside the section's
// own segment says nothing about the others.
void MarkSectionCollected(u32 instance, ORXEIT_ServiceEpg* record, const EitHeader& h) {
    ORXDB_SetSectionMask(instance, record, ORXEIT_MASK_ACTUAL, h.ui1TableId, h.ui1Section);
    u32 segmentEnd = std::min<u32>(h.ui1Section | 7u, h.ui1LastSection);
    u32 lastSent = h.ui1SegmentLastSection;
    if (lastSent < h.ui1Section || lastSent > segmentEnd) return;
    for (u32 unsent = lastSent + 1; unsent <= segmentEnd; ++unsent) {
        ORXDB_SetSectionMask(instance, record, ORXEIT_MASK_ACTUAL, h.ui1TableId, (u8)unsent);
    }
}

// Stores the sections of a present/following delivery into record n, section by section as
// the decoder takes them; a repetition of the section last stored into its slot is passed
// over, since its parse would change nothing. A bad header ends the delivery, as it ends
// the parse of the whole list.
void StorePfSections(u32 instance, const ORXTABLE_SectionArray* sections, u16 n) {
    u32 count = std::min(sections->ui4Count, ORXEIT_SECTIONS_PER_MESSAGE);
    for (u32 i = 0; i < count; ++i) {
        const u8* section = sections->ppu1Sections[i];
        if (!section || ORXEIT_SkipTakenPfSection(n, section)) continue;
        ORXDVBPSI_SectionList one = {1, &section, nullptr};
        if (ORXDB_ParseEITData(instance, &one, n, 1) != ORX_OK) return;
    }
}

// Deliveries of the schedule request come one section at a time.
bool SkipStoredSchedule(u16 n, const ORXTABLE_SectionArray* sections) {
    return sections->ui4Count == 1 && ORXEIT_SkipStoredScheduleSection(n, sections->ppu1Sections[0]);
}

bool RecordComplete(const ORXEIT_ServiceEpg* record) {
    return record->ui1PresentValid == 1 && record->ui1FollowingValid == 1;
}

// Waits for the start semaphore, then hands every message of the task's queue to `handle`.
template <typename Handler>
void RunWorker(void* handleWord, ORXOS_Semaphore* start, Handler handle) {
    u32 instance = InstanceOf(handleWord);
    ORXOS_Semaphorewait(start);
    for (;;) {
        QueueMessage message;
        if (ORXOS_TaskMessageReceiveTimeout(nullptr, &message, ORXOS_WAIT_FOREVER) != ORX_OK) continue;
        handle(instance, message);
    }
}

// The twin of the schedule rules for the other transport streams' tables (0x60 to 0x6F): no
// section is marked, so every delivery is decoded again, and the completion counts the first
// mask only.
void StoreOtherSchedule(u32 instance, ORXEIT_ServiceEpg* record, u32 t, const EitHeader& h,
                        const ORXTABLE_SectionArray* sections) {
    if (h.ui1Version == record->aui1ScheduleVersion[t] && record->aui1ScheduleComplete[t]) {
        record->aui1ScheduleVersion[t] = ORXEIT_NO_VERSION;
        record->aui1ScheduleComplete[t] = 0;
        return;
    }
    record->aui1ScheduleComplete[t] = 0;
    if (h.ui1Version != record->aui1ScheduleVersion[t]) {
        ORX_TRACE_FIXED("epgcol", ">Tabl Versn Chgd");
        memset(record->aui1SectionMask, 0, sizeof(record->aui1SectionMask));
    }
    if (!ORXDB_IsSectionMaskSet(instance, record, ORXEIT_MASK_OTHER, h.ui1TableId, h.ui1Section)) {
        ORX_TRACE_FIXED("epgcol", ">SrvId[%d]Sec[%x]Last[%x]\n", (int)h.ui2ServiceId, (unsigned)h.ui1Section,
                        (unsigned)h.ui1LastSection);
        u16 n = (u16)(record - ORXEIT_GetEventStore());
        ORXDVBPSI_SectionList list = ListOf(sections);
        ORXDB_ParseEITData(instance, &list, n, 1);
    }
    record->aui1ScheduleVersion[t] = h.ui1Version;
    if (ORXDB_IsAllSecColl(0, record, ORXEIT_MASK_OTHER, h.ui1TableId, h.ui1LastSection)) {
        record->aui1ScheduleComplete[t] = 1;
    }
}

// The extended-descriptor request message: the table-id code in the client word, the service
// id and event id in the last word.
u32 DescKeys(u16 serviceId, u16 eventId) { return (u32)serviceId | ((u32)eventId << 16); }

// What both schedule workers do first, under the EPG mutex: a start makes the worker's request
// while collecting, and sections of a stopped collection are dropped. The sections left to
// store, or null.
ORXTABLE_SectionArray* ScheduleSectionsToStore(u32 instance, const ORXEIT_WorkerMessage* message, u32 tableCode) {
    if (message->ui4Status == ORXEIT_WORK_START) {
        if (EitState() == ORXDB_STATE_COLLECTING) ORXDBMGR_EITScheduleRequestToDmx(instance, tableCode);
        return nullptr;
    }
    if (message->ui4Status != ORXEIT_WORK_SECTIONS) return nullptr;
    if (EitState() == ORXDB_STATE_STOPPED) {
        FreeSections(message->pstSections);
        return nullptr;
    }
    return message->pstSections;
}

}  // namespace

extern "C" {

u32 ORXDB_GetFirstEventCollectionPost(void) { return __atomic_load_n(&gui4FirstEventPost, __ATOMIC_RELAXED); }
void ORXDB_SetFirstEventCollectionPost(u32 value) { __atomic_store_n(&gui4FirstEventPost, value, __ATOMIC_RELAXED); }

u32 ORXDBMGR_EITPfRequestToDmx(u32 instance, u32 otherFlag) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst) return ORX_OK;
    return MakeRequest(instance, otherFlag ? ORXEIT_CODE_PF_ALL : ORXEIT_CODE_PF_ACTUAL, &inst->ui4EitPfRequest);
}

u32 ORXDBMGR_EITScheduleRequestToDmx(u32 instance, u32 tableIdCode) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst) return ORX_OK;
    u32* id = tableIdCode == ORXEIT_CODE_SCHEDULE_OTHER ? &inst->ui4EitSch2Request : &inst->ui4EitSchRequest;
    return MakeRequest(instance, tableIdCode, id);
}

u32 ORXDBMGR_EITPfRequestStop(u32 instance) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    return inst ? StopRequest(instance, &inst->ui4EitPfRequest) : (u32)ORX_OK;
}

u32 ORXDBMGR_EITDescRequestStop(u32 /*unused*/) {
    ORXDBMGR_Shared* shared = &gstCntlStruct.stShared;
    return StopClientRequest(shared->ui4ExtDescClient, &shared->ui4ExtDescRequest);
}

u32 ORXDBMGR_EITScheduleRequestStop(u32 instance, u32 tableIdCode) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst) return ORX_OK;
    u32* id = tableIdCode == ORXEIT_CODE_SCHEDULE_OTHER ? &inst->ui4EitSch2Request : &inst->ui4EitSchRequest;
    return StopRequest(instance, id);
}

void ORXTABLE_FreeMessageQueue(ORXOS_TaskHandle task) {
    if (!task) return;
    QueueMessage message;
    while (ORXOS_TaskMessageReceiveTimeout(task, &message, ORXOS_POLL) == ORX_OK) {
        if (message.stWorker.ui4Status == ORXEIT_WORK_SECTIONS) FreeSections(message.stWorker.pstSections);
    }
}

void ORXEIT_RouteMessage(u32 instance, const ORXDB_CollectMessage* message) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst || !message) return;
    switch (message->ui4Event) {
    case ORXDB_EVT_SECTIONS: RouteSections(instance, inst, message); return;
    case ORXDB_EVT_TIMEOUT: ScheduleTimeout(instance, inst, message->ui4Request); return;
    case ORXDB_EVT_START: StartCollection(instance, inst, message); return;
    case ORXDB_EVT_STOP: StopCollection(instance, inst); return;
    default: FreeSections(message->pstSections); return;
    }
}

void ORXEIT_HandlePfMessage(u32 instance, const ORXEIT_WorkerMessage* message) {
    if (!message) return;
    if (message->ui4Status == ORXEIT_WORK_START) {
        ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
        if (EitState() == ORXDB_STATE_COLLECTING) ORXDBMGR_EITPfRequestToDmx(instance, 0);
        return;
    }
    if (message->ui4Status != ORXEIT_WORK_SECTIONS || !message->pstSections) return;
    ORXTABLE_SectionArray* sections = message->pstSections;
    EitHeader h;
    u16 n = ORX_NO_INDEX16;
    if (EitState() != ORXDB_STATE_STOPPED && ReadHeader(sections, &h)) {
        n = ORXDB_GetServiceIndex(instance, h.ui2ServiceId, h.ui2TsId);
    }
    if (n != ORX_NO_INDEX16) {
        bool complete = false;
        {
            ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
            // A stop empties the store under this lock; what was received before it is dropped.
            if (EitState() == ORXDB_STATE_STOPPED) {
                FreeSections(sections);
                return;
            }
            ORXEIT_ServiceEpg* record = ORXEIT_GetServiceEpg(n);
            if (record && !RecordComplete(record)) ORXDB_SetFirstEventCollectionPost(0);
            StorePfSections(instance, sections, n);
            complete = record && RecordComplete(record);
        }
        if (h.ui2ServiceId == ORXDB_GetCurrentProgNo() && ORXDB_GetFirstEventCollectionPost() == 0) {
            ORXDB_RaiseEpgEvent(instance, ORXEIT_EPG_PF_STORED, h.ui2ServiceId, 0, 0, nullptr);
            if (complete) ORXDB_SetFirstEventCollectionPost(1);
        }
    }
    FreeSections(sections);
}

void ORXEIT_HandleScheduleMessage(u32 instance, const ORXEIT_WorkerMessage* message) {
    if (!message) return;
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    ORXTABLE_SectionArray* sections = ScheduleSectionsToStore(instance, message, ORXEIT_CODE_SCHEDULE_ACTUAL);
    if (!sections) return;
    EitHeader h;
    ORXEIT_ServiceEpg* record = nullptr;
    u32 t = 0;
    if (ReadHeader(sections, &h)) {
        t = ORXDB_GetTableIDIndex(h.ui1TableId);
        if (t < ORXEIT_GetScheduleTableCount()) {
            record = ORXEIT_GetServiceEpg(ORXDB_GetServiceIndex(instance, h.ui2ServiceId, h.ui2TsId));
        }
    }
    if (record) {
        if (h.ui1Version == record->aui1ScheduleVersion[t] && record->aui1ScheduleComplete[t]) {
            // A table seen whole is collected afresh from its next repetition on.
            record->aui1ScheduleVersion[t] = ORXEIT_NO_VERSION;
            record->aui1ScheduleComplete[t] = 0;
        } else {
            record->aui1ScheduleComplete[t] = 0;
            if (h.ui1Version != record->aui1ScheduleVersion[t]) {
                memset(record->aui1SectionMask, 0, sizeof(record->aui1SectionMask));
            }
            if (!ORXDB_IsSectionMaskSet(instance, record, ORXEIT_MASK_ACTUAL, (u8)(0x50 + t), h.ui1Section)) {
                u16 n = (u16)(record - ORXEIT_GetEventStore());
                ORXDVBPSI_SectionList list = ListOf(sections);
                if (!SkipStoredSchedule(n, sections)) ORXDB_ParseEITData(instance, &list, n, 1);
                MarkSectionCollected(instance, record, h);
            }
            record->aui1ScheduleVersion[t] = h.ui1Version;
            if (ORXDB_IsAllSecColl(t, record, ORXEIT_MASK_ACTUAL, (u8)(0x50 + t), h.ui1LastSection)) {
                record->aui1ScheduleComplete[t] = 1;
            }
        }
    }
    FreeSections(sections);
}

void ORXEIT_HandleScheduleOtherMessage(u32 instance, const ORXEIT_WorkerMessage* message) {
    if (!message) return;
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    ORXTABLE_SectionArray* sections = ScheduleSectionsToStore(instance, message, ORXEIT_CODE_SCHEDULE_OTHER);
    if (!sections) return;
    EitHeader h;
    if (ReadHeader(sections, &h) && h.ui1TableId >= 0x60 && h.ui1TableId <= 0x6F) {
        u32 t = ORXDB_GetTableIDIndex(h.ui1TableId);
        ORXEIT_ServiceEpg* record = t < ORXEIT_GetScheduleTableCount()
                                        ? ORXEIT_GetServiceEpg(ORXDB_GetServiceIndex(instance, h.ui2ServiceId, h.ui2TsId))
                                        : nullptr;
        if (record) StoreOtherSchedule(instance, record, t, h, sections);
    }
    FreeSections(sections);
}

u32 ORXEIT_ReqExtendedDesc(u32 instance, u16 serviceId, u16 eventId, u32 /*unused*/, u32 tableIdCode) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst || !inst->hEitDescTask) return ORX_FAIL;
    QueueMessage message;
    memset(&message, 0, sizeof(message));
    message.stWorker = {tableIdCode, 0, ORXEIT_WORK_START, instance, nullptr, DescKeys(serviceId, eventId)};
    return ORXOS_TaskMessageSendTimeOut(inst->hEitDescTask, &message, ORXOS_POLL) == ORX_OK ? (u32)ORX_OK
                                                                                              : (u32)ORX_FAIL;
}

// The request that a pending one still holds is ended first, and the client is registered only
// when there is none, so repeated requests leave neither a running request nor a client behind.
u32 ORXDBMGR_EITPfDescRequestToDmx(u32 instance, u16 serviceId, u32 tableIdCode) {
    ORXDBMGR_Shared* shared = &gstCntlStruct.stShared;
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst) return ORX_FAIL;
    StopClientRequest(shared->ui4ExtDescClient, &shared->ui4ExtDescRequest);
    if (shared->ui4ExtDescClient == ORXDBMGR_NO_CLIENT &&
        ORXDMXIF_TableClientRegister(&shared->ui4ExtDescClient, ORXEIT_DescCallBack) != ORX_OK) {
        shared->ui4ExtDescClient = ORXDBMGR_NO_CLIENT;
        return ORX_FAIL;
    }
    ORXTABLE_RequestParams params = EitRequestParams(inst->ui1Demux, tableIdCode);
    params.ui4ExtensionFilter = 1;
    params.ui4Extension = serviceId;
    u32 id = ORXTABLE_NO_ID;
    if (ORXDMXIF_TableRequestCreate(shared->ui4ExtDescClient, &params, instance, &id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req creat Fail\n");
        return ORX_FAIL;
    }
    if (ORXDMXIF_TableRequestStart(shared->ui4ExtDescClient, id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req Start Fail\n");
        ORXDMXIF_TableRequestDelete(shared->ui4ExtDescClient, id);
        return ORX_FAIL;
    }
    // Kept once started: the application stops it from another task as soon as it sees it.
    StoreId(&shared->ui4ExtDescRequest, id);
    return ORX_OK;
}

void ORXEIT_HandleDescMessage(u32 instance, const ORXEIT_WorkerMessage* message) {
    if (!message) return;
    ORXDBMGR_Shared* shared = &gstCntlStruct.stShared;
    if (message->ui4Status == ORXEIT_WORK_START) {
        shared->aui2ExtDescKeys[0] = (u16)message->ui4Zero;
        shared->aui2ExtDescKeys[1] = (u16)(message->ui4Zero >> 16);
        ORXDBMGR_EITPfDescRequestToDmx(instance, shared->aui2ExtDescKeys[0], message->ui4Client);
        return;
    }
    if (message->ui4Status != ORXEIT_WORK_SECTIONS || !message->pstSections) return;
    ORXDVBPSI_SectionList list = ListOf(message->pstSections);
    ORXDB_ParseDescData(instance, &list, shared->aui2ExtDescKeys[0], shared->aui2ExtDescKeys[1], ORXDB_RaiseEpgEvent);
    FreeSections(message->pstSections);
}

void ORXEIT_PostDescDelivery(u32 client, u32 request, u32 status, u32 userParam, ORXTABLE_SectionArray* sections) {
    ORXDBMGR_Instance* inst = (u8)userParam == 0xFF ? nullptr : ORXDBMGR_GetInstance(userParam);
    if (status != ORXTABLE_COMPLETE || !inst || !sections) {
        FreeSections(sections);
        return;
    }
    PostToWorker(inst->hEitDescTask, {client, request, ORXEIT_WORK_SECTIONS, userParam, sections, 0});
}

void ORXEIT_PurgeStep(u32 instance) {
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    if (EitState() != ORXDB_STATE_COLLECTING) return;
    if (!gpstUserDBInfoStruct || gpstUserDBInfoStruct->ui2StoredServices == 0) return;
    u32 now = 0;
    ORXTOTMGR_GetsystemTime(&now);
    ORXEIT_PurgePass(instance, now);
}

void ORXDB_EITCollectionThread(void* handleWord) {
    u32 instance = InstanceOf(handleWord);
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (inst) {
        // No request exists before the first start; the ids must not name another request.
        ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
        StoreId(&inst->ui4EitPfRequest, ORXTABLE_NO_ID);
        StoreId(&inst->ui4EitSchRequest, ORXTABLE_NO_ID);
        StoreId(&inst->ui4EitSch2Request, ORXTABLE_NO_ID);
    }
    RunWorker(handleWord, gsemEitColl,
              [](u32 i, const QueueMessage& m) { ORXEIT_RouteMessage(i, &m.stCollect); });
}

void ORXDB_EITPfThread(void* handleWord) {
    RunWorker(handleWord, gsemEitPf, [](u32 i, const QueueMessage& m) { ORXEIT_HandlePfMessage(i, &m.stWorker); });
}

void ORXDB_EITScheduleActualThread(void* handleWord) {
    RunWorker(handleWord, gsemEitSch,
              [](u32 i, const QueueMessage& m) { ORXEIT_HandleScheduleMessage(i, &m.stWorker); });
}

void ORXDB_EITScheduleOtherThread(void* handleWord) {
    RunWorker(handleWord, gsemEitSch2,
              [](u32 i, const QueueMessage& m) { ORXEIT_HandleScheduleOtherMessage(i, &m.stWorker); });
}

void ORXDB_EITDescThread(void* handleWord) {
    RunWorker(handleWord, gsemEitDesc, [](u32 i, const QueueMessage& m) { ORXEIT_HandleDescMessage(i, &m.stWorker); });
}

void ORXDB_EITDPThread(void* handleWord) {
    u32 instance = InstanceOf(handleWord);
    ORXOS_Semaphorewait(gsemEitDp);
    for (;;) {
        ORXOS_TaskDelayInMS(ORXEIT_PURGE_PERIOD_MS);
        ORXEIT_PurgeStep(instance);
    }
}

}  // extern "C"
