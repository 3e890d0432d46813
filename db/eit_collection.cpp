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

u32 MakeRequest(u32 instance, u32 tableIdCode, u32* requestId) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    if (!inst || inst->ui4TableClient == ORXDBMGR_NO_CLIENT) return ORX_OK;
    ORXTABLE_RequestParams params;
    memset(&params, 0, sizeof(params));
    params.i4Demux = inst->ui1Demux;
    params.i4Kind = ORXTABLE_EIT;
    params.ui2TableIdCode = (u16)tableIdCode;
    params.ui4TimeoutMs = ORXEIT_REQUEST_TIMEOUT_MS;
    params.i2FirstSection = -1;
    params.ui4Mode = ORXTABLE_MODE_EVERY;
    u32 id = ORXTABLE_NO_ID;
    if (ORXDMXIF_TableRequestCreate(inst->ui4TableClient, &params, instance, &id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req creat Fail\n");
        return ORX_FAIL;
    }
    *requestId = id;
    if (ORXDMXIF_TableRequestStart(inst->ui4TableClient, id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req Start Fail\n");
        return ORX_FAIL;
    }
    return ORX_OK;
}

// Stops and deletes a request of the client; the id is forgotten once the stop succeeded.
u32 StopClientRequest(u32 client, u32* requestId) {
    if (client == ORXDBMGR_NO_CLIENT || *requestId == ORXTABLE_NO_ID) return ORX_OK;
    if (ORXDMXIF_TableRequestStop(client, *requestId) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req stop Fail\n");
        return ORX_FAIL;
    }
    u32 id = *requestId;
    *requestId = ORXTABLE_NO_ID;
    if (ORXDMXIF_TableRequestDelete(client, id) != ORX_OK) {
        ORX_TRACE_FIXED("epgcol", ">Tble Req Del Fail\n");
        return ORX_FAIL;
    }
    return ORX_OK;
}

u32 StopRequest(u32 instance, u32* requestId) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    return inst ? StopClientRequest(inst->ui4TableClient, requestId) : (u32)ORX_OK;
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

void StartCollection(u32 instance, ORXDBMGR_Instance* inst, const ORXDB_CollectMessage* message) {
    if (EitState() == ORXDB_STATE_COLLECTING) return;
    ORXEIT_WorkerMessage worker = {message->ui4Client, 0, ORXEIT_WORK_START, instance, nullptr, 0};
    PostToWorker(inst->hEitPfTask, worker);
    PostToWorker(inst->hEitSchTask, worker);
    SetEitState(ORXDB_STATE_COLLECTING);
}

void StopCollection(u32 instance, ORXDBMGR_Instance* inst) {
    if (EitState() != ORXDB_STATE_COLLECTING) return;
    SetEitState(ORXDB_STATE_STOPPED);
    StopSchedule(instance, inst);
    ORXDBMGR_EITPfRequestStop(instance);
    ORXTABLE_FreeMessageQueue(inst->hEitPfTask);
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    ORXEIT_FreeAllEpgInfoInDB(instance);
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
    case ORXDB_EVT_TIMEOUT:
        // The schedule rests after its first time-out until the next start.
        if (inst->ui4EitSchRequest != ORXTABLE_NO_ID && message->ui4Request == inst->ui4EitSchRequest) {
            StopSchedule(instance, inst);
        }
        return;
    case ORXDB_EVT_START: StartCollection(instance, inst, message); return;
    case ORXDB_EVT_STOP: StopCollection(instance, inst); return;
    default: FreeSections(message->pstSections); return;
    }
}

void ORXEIT_HandlePfMessage(u32 instance, const ORXEIT_WorkerMessage* message) {
    if (!message) return;
    if (message->ui4Status == ORXEIT_WORK_START) {
        ORXDBMGR_EITPfRequestToDmx(instance, 0);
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
    if (message->ui4Status == ORXEIT_WORK_SECTIONS && EitState() == ORXDB_STATE_STOPPED) {
        FreeSections(message->pstSections);
        return;
    }
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(instance));
    if (message->ui4Status == ORXEIT_WORK_START) {
        ORXDBMGR_EITScheduleRequestToDmx(instance, ORXEIT_CODE_SCHEDULE_ACTUAL);
        return;
    }
    if (message->ui4Status == ORXEIT_WORK_SECTIONS && EitState() == ORXDB_STATE_STOPPED) {
        FreeSections(message->pstSections);
        return;
    }
    if (message->ui4Status != ORXEIT_WORK_SECTIONS || !message->pstSections) return;
    ORXTABLE_SectionArray* sections = message->pstSections;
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
        inst->ui4EitPfRequest = ORXTABLE_NO_ID;
        inst->ui4EitSchRequest = ORXTABLE_NO_ID;
        inst->ui4EitSch2Request = ORXTABLE_NO_ID;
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

void ORXDB_EITDPThread(void* handleWord) {
    u32 instance = InstanceOf(handleWord);
    ORXOS_Semaphorewait(gsemEitDp);
    for (;;) {
        ORXOS_TaskDelayInMS(ORXEIT_PURGE_PERIOD_MS);
        ORXEIT_PurgeStep(instance);
    }
}

}  // extern "C"
