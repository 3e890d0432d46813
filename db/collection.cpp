// The collection tasks of a database instance and the requests they make.
#include "db/collection.h"

#include <string.h>

#include <vector>

#include "db/bouquets.h"
#include "db/db_facade.h"
#include "db/db_interface.h"
#include "db/monitoring.h"
#include "db/user_db.h"
#include "platform/os/queue.h"
#include "si/demux_interface.h"

namespace {

const u32 kSdtTimeoutMs = 10000;
const u32 kPatTimeoutMs = 10000;
const u32 kNitTimeoutMs = 5000;
const u32 kPmtTimeoutMs = 10000;
const u32 kBatTimeoutMs = 10000;
// The two BAT bits live outside the collection cycle. Each reset of the status word masks with
// this value, so a BAT request that is still running stays recorded when a collection starts, ends
// or is stopped.
const u32 kBatBits = ORXDBMGR_ST_BAT_REQUESTED | ORXDBMGR_ST_BAT_FAILED;

// The task argument must point to a readable u32 that holds the instance index; the loops read it
// once, before they wait for their start semaphore.
u32 IndexOf(void* handleWord) { return *static_cast<const u32*>(handleWord); }

// Takes a message without sections too, and clears the pointer so that a second call on the same
// message does nothing. Copies made earlier still hold the old pointer and must not be freed or
// parsed after this.
void FreeSections(ORXDB_CollectMessage* msg) {
    if (msg->pstSections) ORXDMXIF_TableFreeBuffer(msg->pstSections);
    msg->pstSections = nullptr;
}

// Borrows the section pointers instead of copying the data, so the list is valid only until
// FreeSections runs on the message. The handlers therefore parse first and free afterwards.
ORXDVBPSI_SectionList ListOf(const ORXTABLE_SectionArray* sections) {
    return ORXDVBPSI_SectionList{sections->ui4Count, sections->ppu1Sections, nullptr};
}

bool IsTimeout(u32 event) { return event == ORXDB_EVT_TIMEOUT || event == ORXDB_EVT_ERROR; }

// Posts with time-out -1: a full queue drops the message.
bool Post(ORXOS_TaskHandle task, const ORXDB_CollectMessage& msg) {
    return ORXOS_TaskMessageSendTimeOut(task, &msg, ORXOS_POLL) == ORX_OK;
}

// Passes a message on to the collection task; a message that cannot go frees its sections.
void Forward(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    // Once posted, the sections belong to the receiving task. The message is passed by value, so
    // the caller must not free its own copy after this call.
    if (!Post(inst->hCollTask, msg)) {
        TRACE_Print("ADB %d><Err>Msg Send fail[%d]\n ", (int)index, 1);
        FreeSections(&msg);
    }
}

// The status bits are shared by every task of the instance; the BAT task sets its bits
// under the collection mutex like the others.
void SetStatus(ORXDBMGR_Instance* inst, u32 bits) { inst->ui4Status |= bits; }

void TraceUnknown(u32 index, u32 kind) { TRACE_Print("ADB %d>Unknwn Tbl[%d]\n", (int)index, (int)kind); }

// ---- requests ----

bool DeleteRequest(ORXDBMGR_Instance* inst, u32* id) {
    // Nothing running counts as success, so callers can delete without asking first. When the
    // demux refuses the deletion the id stays in place, and a later call can try again.
    if (*id == ORXDBMGR_NO_REQUEST) return true;
    if (ORXDMXIF_TableRequestDelete(inst->ui4TableClient, *id) != ORX_OK) return false;
    *id = ORXDBMGR_NO_REQUEST;
    return true;
}

// Creates and starts a request on the instance's client and demux; a request of the same
// kind still running is deleted first, so no request is ever left without its id.
u32 MakeRequest(u32 index, ORXDBMGR_Instance* inst, ORXTABLE_RequestParams params, u32* id, const char* createFail,
                const char* startFail) {
    // Without a table client nothing is requested, yet the result is ORX_OK and the id keeps its
    // value. Callers then carry on as if the request had been made.
    if (inst->ui4TableClient == ORXDBMGR_NO_CLIENT) return ORX_OK;
    DeleteRequest(inst, id);
    params.i4Demux = inst->ui1Demux;
    u32 request = ORXTABLE_NO_ID;
    // The instance index goes along as an argument; ORXDBMGR_TableClientCallBack reads its user
    // parameter as the instance to deliver to.
    if (ORXDMXIF_TableRequestCreate(inst->ui4TableClient, &params, index, &request) != ORX_OK) {
        if (createFail) TRACE_Print(createFail, (int)index);
        return ORX_FAIL;
    }
    // A request that does not start is deleted again and its id is not stored. The id is written
    // only after the start, but a quicker delivery does no harm to the tasks here: it waits in the
    // queue of the very task that is making the request, so IsStale already sees the new id.
    if (ORXDMXIF_TableRequestStart(inst->ui4TableClient, request) != ORX_OK) {
        if (startFail) TRACE_Print(startFail, (int)index);
        ORXDMXIF_TableRequestDelete(inst->ui4TableClient, request);
        return ORX_FAIL;
    }
    *id = request;
    return ORX_OK;
}

// All other fields are zero, so a request filters on no table extension unless the caller sets
// one, as the PMT and SDT other requests do.
ORXTABLE_RequestParams Params(i32 kind, u32 timeoutMs, u32 mode) {
    ORXTABLE_RequestParams p = {};
    p.i4Kind = kind;
    p.ui4TimeoutMs = timeoutMs;
    p.ui4Mode = mode;
    return p;
}

u32 RequestSdt(u32 index, ORXDBMGR_Instance* inst) {
    return MakeRequest(index, inst, Params(ORXTABLE_SDT_ACTUAL, kSdtTimeoutMs, ORXTABLE_MODE_WHOLE_ONCE),
                       &inst->ui4SdtRequest, "ADB %d>SDT Tble Req creat Fail\n", "ADB %d>SDT Tble Req Start Fail\n");
}

u32 RequestPat(u32 index, ORXDBMGR_Instance* inst) {
    return MakeRequest(index, inst, Params(ORXTABLE_PAT, kPatTimeoutMs, ORXTABLE_MODE_WHOLE_ONCE), &inst->ui4PatRequest,
                       "ADB %d>Tble Req creat Fail\n", "ADB %d>Tble Req Start Fail\n");
}

// NIT actual and NIT other share one id, so asking for one deletes a running request for the
// other. RequestOfKind relies on the same sharing.
u32 RequestNit(u32 index, ORXDBMGR_Instance* inst, i32 kind) {
    return MakeRequest(index, inst, Params(kind, kNitTimeoutMs, ORXTABLE_MODE_WHOLE_ONCE), &inst->ui4NitRequest,
                       "ADB %d>NIT Tble Req creat Fail\n", "ADB %d>NIT Tble Req Start Fail\n");
}

// The one request made in repeat mode: it stays in place between deliveries until
// ORXDBMGR_StopBATCollectRequest or a new BAT start deletes it. It has no failure texts, so its
// caller learns of a failure only by the result.
u32 RequestBat(u32 index, ORXDBMGR_Instance* inst) {
    return MakeRequest(index, inst, Params(ORXTABLE_BAT, kBatTimeoutMs, ORXTABLE_MODE_WHOLE_REPEAT), &inst->ui4BatRequest,
                       nullptr, nullptr);
}

// Several programmes may carry their PMTs on one PID, so the request also filters on the table
// extension, which in a PMT is the programme number. A PID has 13 bits, at most 8191, and fits the
// signed 16-bit field. The id is kept in the service's own record, since several PMT requests run
// at once.
u32 RequestPmt(u32 index, ORXDBMGR_Instance* inst, ORXDB_RamServiceStruct* rec) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_PMT, kPmtTimeoutMs, ORXTABLE_MODE_WHOLE_ONCE);
    p.i2Pid = (i16)rec->stService.ui2PmtPid;
    p.ui4ExtensionFilter = 1;
    p.ui4Extension = rec->stService.ui2ProgNo;
    return MakeRequest(index, inst, p, &rec->ui4PmtRequestId, "ADB %d>PMT Tble Req creat Fail\n",
                       "ADB %d>PMT Tble Req Start Fail\n");
}

// The SDT other of the next stored carrier whose turn has not come yet (the monitored one is
// skipped); 9 without a request once every carrier had its turn, whose marks then start over.
u32 RequestSdtOther(u32 index, ORXDBMGR_Instance* inst) {
    u16 carriers = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&carriers);
    // With three carriers, carrier 0 done and carrier 1 monitored, the loop asks for carrier 2.
    // With no stored carrier it falls straight through to the reset, so an ALL_DONE result can
    // also mean that there is nothing to ask for.
    for (u16 n = 0; n < carriers; ++n) {
        u16 tsId = 0;
        if (n == inst->ui2MonTpIndex || ORXDB_CheckSDTOtherMonitoringAlreadyDone(index, n, &tsId) != 0) continue;
        ORXTABLE_RequestParams p = Params(ORXTABLE_SDT_OTHER, kSdtTimeoutMs, ORXTABLE_MODE_WHOLE_ONCE);
        p.ui4ExtensionFilter = 1;
        p.ui4Extension = tsId;
        return MakeRequest(index, inst, p, &inst->ui4SdtOtherRequest, nullptr, nullptr);
    }
    ORXDB_ResetSDTOtherMonitoringStatus(index);
    return ORXDB_RESULT_ALL_DONE;
}

// Deletes every request of the transport-stream collection but the BAT's.
void DeleteCollectionRequests(u32 index, ORXDBMGR_Instance* inst) {
    bool ok = DeleteRequest(inst, &inst->ui4PatRequest);
    // The deletion stands before "&& ok" so that it runs even when an earlier one failed. Written
    // the other way round, one failure would leave the later requests running.
    ok = DeleteRequest(inst, &inst->ui4NitRequest) && ok;
    ok = DeleteRequest(inst, &inst->ui4SdtRequest) && ok;
    if (!ok) TRACE_Print("<ADB %d><Err>PAT Tbl Req Del Fail\n", (int)index);
    DeleteRequest(inst, &inst->ui4SdtOtherRequest);
    ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(index);
    // The PMT request ids live in the service records, so this must run while the records still
    // exist; ORXDBMGR_StopAllCollectRequest frees them afterwards.
    for (u32 i = 0; recs && tp && i < tp->ui2StoredServices; ++i) DeleteRequest(inst, &recs[i].ui4PmtRequestId);
}

// ---- PMT bookkeeping ----

u32 RecordCount(u32 index) {
    // Gives 0 when either the records or the transponder data are absent, so a loop bounded by
    // this count does not touch a null record pointer.
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(index);
    return ORXDB_GetRamServiceStruct(index) && tp ? tp->ui2StoredServices : 0;
}

// Requests the PMT of the next record at the cursor that needs one. Every record the cursor
// passes without a running request (not pending, no PMT PID, a request that could not be
// made) counts as completed at once, so the count always reaches the number of records.
// True when a request now runs; *failed is set when a request could not be made.
bool RequestNextPmt(u32 index, ORXDBMGR_Instance* inst, bool* failed) {
    ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    u32 n = RecordCount(index);
    // Example with three records, A and C pending with a PID and B without one: the first call
    // requests A and leaves the cursor at 1. The second counts B, requests C and leaves it at 3.
    // The deliveries of A and C then bring the count from 1 to 3, the number of records.
    while (inst->ui2PmtCursor < n) {
        ORXDB_RamServiceStruct* rec = &recs[inst->ui2PmtCursor++];
        if (rec->ui4PmtState == ORXDB_PMT_PENDING && rec->stService.ui2PmtPid != ORXDB_NO_PID) {
            if (RequestPmt(index, inst, rec) == ORX_OK) {
                rec->ui4PmtState = ORXDB_PMT_REQUESTED;
                return true;
            }
            *failed = true;
        }
        ++inst->ui4PmtCount;
    }
    return false;
}

// Finished records hold ORXDBMGR_NO_REQUEST, so that value must not be searched for: it would
// match the first of them. The loop condition rules it out.
ORXDB_RamServiceStruct* RecordOfPmtRequest(u32 index, u32 request) {
    ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    u32 n = RecordCount(index);
    for (u32 i = 0; request != ORXDBMGR_NO_REQUEST && i < n; ++i) {
        if (recs[i].ui4PmtRequestId == request) return &recs[i];
    }
    return nullptr;
}

// The PMT step ends when every record has been counted and none is left to request.
void CheckPmtCompletion(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    u32 n = RecordCount(index);
    if (inst->ui4PmtCount < n || inst->ui2PmtCursor < n) return;
    SetStatus(inst, ORXDBMGR_ST_ALL_PMT | ORXDBMGR_ST_PMT_DONE);
    // The message goes on without sections, because its purpose is to make the collection task run
    // Evaluate on the new status bits. A pointer left in it would be freed a second time there.
    msg.pstSections = nullptr;
    Forward(index, inst, msg);
}

// ---- the SDT/NIT task ----

ORXDB_CollectMessage PatStartAfterSdt(u32 index, const ORXDBMGR_Instance* inst) {
    // ORXDB_TakeStartMessage takes no instance, so the message it gives is used only if it is a
    // start for this one. Otherwise the start is rebuilt from the settings that SdtNitStart and
    // PatStart left in the instance. Either way the kind becomes PAT, which is what makes
    // HandleCollection call PatStart.
    ORXDB_CollectMessage start = ORXDB_TakeStartMessage();
    if (start.ui4Event != ORXDB_EVT_START || start.ui4Instance != index) {
        start = ORXDB_CollectMessage{};
        start.ui4Event = ORXDB_EVT_START;
        start.ui4Type = inst->ui4CollType;
        start.ui4Mode = inst->ui4CollMode;
        start.ui2TpIndex = inst->ui2MonTpIndex;
        start.ui4PmtPid = inst->ui4PmtPid;
        start.ui1NitOnScan = inst->ui1NitOnScan;
        start.ui4Instance = index;
    }
    start.ui4Kind = ORXDB_KIND_PAT;
    return start;
}

// A delivery for a request that is no longer the instance's (replaced or deleted) is stale.
u32* RequestOfKind(ORXDBMGR_Instance* inst, u32 kind) {
    // PMT has no entry because its ids are kept per service record; PmtDelivery finds them through
    // RecordOfPmtRequest instead.
    switch (kind) {
    case ORXDB_KIND_PAT: return &inst->ui4PatRequest;
    case ORXDB_KIND_NIT_ACTUAL:
    case ORXDB_KIND_NIT_OTHER: return &inst->ui4NitRequest;
    case ORXDB_KIND_SDT_ACTUAL: return &inst->ui4SdtRequest;
    case ORXDB_KIND_SDT_OTHER: return &inst->ui4SdtOtherRequest;
    case ORXDB_KIND_BAT: return &inst->ui4BatRequest;
    default: return nullptr;
    }
}

// If request 7 was replaced by request 8, a delivery still queued for 7 does not match the stored
// id and is dropped. Without this check it would end or feed the wrong collection. Kinds without
// an id in the instance are not reported as stale.
bool IsStale(ORXDBMGR_Instance* inst, const ORXDB_CollectMessage& msg) {
    const u32* id = RequestOfKind(inst, msg.ui4Kind);
    return id && *id != msg.ui4Request;
}

void SdtNitTimeout(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    switch (msg.ui4Kind) {
    // A carrier without a NIT is no failure: the step counts as done, and the event is changed so
    // that the collection task takes the message as an ordinary delivery and evaluates.
    case ORXDB_KIND_NIT_ACTUAL:
        DeleteRequest(inst, &inst->ui4NitRequest);
        SetStatus(inst, ORXDBMGR_ST_NIT_DONE);
        msg.ui4Event = ORXDB_EVT_SECTIONS;
        break;
    case ORXDB_KIND_NIT_OTHER:
        TRACE_Print("ADB %d><Err>Nit others Timeout\n", (int)index);
        DeleteRequest(inst, &inst->ui4NitRequest);
        SetStatus(inst, ORXDBMGR_ST_NIT_ERROR);
        break;
    case ORXDB_KIND_SDT_ACTUAL:
        DeleteRequest(inst, &inst->ui4SdtRequest);
        SetStatus(inst, ORXDBMGR_ST_SDT_ERROR);
        break;
    case ORXDB_KIND_SDT_OTHER:
        DeleteRequest(inst, &inst->ui4SdtOtherRequest);
        SetStatus(inst, ORXDBMGR_ST_SDT_OTHER_ENDED);
        break;
    default: TraceUnknown(index, msg.ui4Kind); break;
    }
    // The time-out is passed on in each case, since the status bits set here have an effect only
    // once the collection task evaluates them.
    Forward(index, inst, msg);
}

// Nothing in this configuration posts this start, and the application does not answer the
// query, so it requests nothing unless an application wants it.
void SdtOtherStart(u32 index, ORXDBMGR_Instance* inst) {
    if (ORXDB_AskApplication(index, ORXDB_QUERY_SDT_OTHER_WANTED, 0) == 0) return;
    u32 rc = RequestSdtOther(index, inst);
    // ALL_DONE means the marks have just been reset, so a second call opens a new round with the
    // first eligible carrier. If that also reports ALL_DONE, there is no carrier to ask for and
    // the step is marked as ended.
    if (rc == ORXDB_RESULT_ALL_DONE) rc = RequestSdtOther(index, inst);
    SetStatus(inst, rc == ORX_OK ? ORXDBMGR_ST_SDT_OTHER_REQUESTED : ORXDBMGR_ST_SDT_OTHER_ENDED);
}

// Parses on this task what the collection task needs only as a status bit. The SDT comes first in
// a collection, and its success starts the PAT; a NIT is parsed beside the PMTs and just reports
// that it is done.
void SdtNitSections(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    if (msg.pstSections == nullptr) {
        if (msg.ui4Kind == ORXDB_KIND_NIT_OTHER) TRACE_Print("ADB %d><Err>Null Section\n", (int)index);
        Forward(index, inst, msg);
        return;
    }
    ORXDVBPSI_SectionList list = ListOf(msg.pstSections);
    switch (msg.ui4Kind) {
    case ORXDB_KIND_SDT_ACTUAL: {
        DeleteRequest(inst, &inst->ui4SdtRequest);
        ORXDB_ParseSDTData(index, &list);
        FreeSections(&msg);
        SetStatus(inst, ORXDBMGR_ST_SDT_DONE);
        ORXDB_CollectMessage start = PatStartAfterSdt(index, inst);
        // A PAT start is posted in place of the SDT message. The collection task evaluates after
        // it, so the delivery itself need not be forwarded.
        if (!Post(inst->hCollTask, start)) {
            TRACE_Print("ADB %d><Err>Msg Send fail[%d]\n ", (int)index, 1);
            SetStatus(inst, ORXDBMGR_ST_PAT_ERROR);
        }
        return;
    }
    case ORXDB_KIND_NIT_ACTUAL:
    case ORXDB_KIND_NIT_OTHER: {
        DeleteRequest(inst, &inst->ui4NitRequest);
        // The parse result does not decide the step: NIT_DONE is set below even after a failed
        // parse, so a NIT that cannot be read does not hold up the collection.
        int rc = ORXDB_ParseNITData(index, &list);
        if (rc != ORX_OK && msg.ui4Kind == ORXDB_KIND_NIT_OTHER) {
            TRACE_Print("ADB %d><Err>NIT others parsing fail[%d]\n", (int)index, rc);
        }
        // Freeing also clears the pointer, so the copy forwarded below carries no sections and the
        // collection task has nothing left to free.
        FreeSections(&msg);
        SetStatus(inst, ORXDBMGR_ST_NIT_DONE);
        break;
    }
    default:
        TraceUnknown(index, msg.ui4Kind);
        FreeSections(&msg);
        break;
    }
    Forward(index, inst, msg);
}

void SdtNitStart(u32 index, ORXDBMGR_Instance* inst, const ORXDB_CollectMessage& msg) {
    switch (msg.ui4Kind) {
    case ORXDB_KIND_SDT_ACTUAL:
        // Every collection starts from the SDT; what the last one left running goes first.
        if (msg.ui4Mode == ORXDB_COLL_SCAN) ORXDBMGR_StopAllCollectRequest(index);
        else DeleteCollectionRequests(index, inst);
        // This and the settings below must follow the stop above, which for a scan resets type,
        // mode and state. Done and error bits of the previous collection go here, or the first
        // evaluation would act on them.
        inst->ui4Status &= kBatBits;
        if (msg.ui4Type == ORXDB_COLL_MONITOR) {
            // The monitor timer rests while a collection runs. Evaluate starts it again when the
            // collection has succeeded or failed, so one monitor cycle does not overlap the next.
            ORXTMR_TimerStop(inst->pstMonitorTimer);
            inst->ui4PmtCount = 0;
        }
        inst->ui4CollType = msg.ui4Type;
        inst->ui4CollMode = msg.ui4Mode;
        inst->ui2MonTpIndex = msg.ui2TpIndex;
        // From here on the tasks accept deliveries; in any other state they free the sections
        // unread.
        inst->ui4State = ORXDB_STATE_COLLECTING;
        if (RequestSdt(index, inst) == ORX_OK) {
            SetStatus(inst, ORXDBMGR_ST_SDT_REQUESTED);
        } else {
            // The evaluation ends the collection at once rather than leaving it waiting.
            SetStatus(inst, ORXDBMGR_ST_SDT_ERROR);
            Forward(index, inst, msg);
        }
        return;
    case ORXDB_KIND_NIT_ACTUAL:
    case ORXDB_KIND_NIT_OTHER:
        if (RequestNit(index, inst, msg.ui4Kind == ORXDB_KIND_NIT_ACTUAL ? ORXTABLE_NIT_ACTUAL : ORXTABLE_NIT_OTHER) ==
            ORX_OK) {
            SetStatus(inst, ORXDBMGR_ST_NIT_REQUESTED);
        } else {
            if (msg.ui4Kind == ORXDB_KIND_NIT_OTHER) TRACE_Print("<DBCOLL %d><Err>NIT othres Req Fail[%d]\n", (int)index, 1);
            SetStatus(inst, ORXDBMGR_ST_NIT_ERROR);
            // Forwarded so that the collection task sees the error bit at once. No request is
            // running whose time-out could wake it later.
            Forward(index, inst, msg);
        }
        return;
    case ORXDB_KIND_SDT_OTHER: SdtOtherStart(index, inst); return;
    default: TraceUnknown(index, msg.ui4Kind); return;
    }
}

bool IsNitKind(u32 kind) { return kind == ORXDB_KIND_NIT_ACTUAL || kind == ORXDB_KIND_NIT_OTHER; }

// Numbers an SDT-actual start in the order it was posted; true when a stop posted after it
// has overtaken it (the collection task may have handled that stop already), so that its
// collection would run on with nothing left to stop it.
bool StartOvertakenByStop(ORXDBMGR_Instance* inst) {
    // Each SDT-actual start must be counted, or the numbers would no longer match the order of
    // posting.
    u32 start = ++inst->ui4StartsHandled;
    ORXOS_MutexGuard lock(inst->pstRequestMutex);
    // With a stop mark of 5, start 5 gives 0 and is dropped, while start 6 gives 1 and runs. The
    // signed difference keeps this right when the counter wraps: start 1 against mark 0xFFFFFFFF
    // gives 2.
    return (i32)(start - inst->ui4StopMark) <= 0;
}

// A stop posted before the start of the collection now running was meant for an earlier one.
bool StopPredatesCollection(ORXDBMGR_Instance* inst) {
    // The task loop already holds pstCollMutex here, so the lock order is pstCollMutex, then
    // pstRequestMutex. Code that waits for the first while holding the second could deadlock.
    ORXOS_MutexGuard lock(inst->pstRequestMutex);
    // If collection 6 is running and the mark is 5, the difference is 1 and the stop is ignored.
    // With mark 6 it is 0 and the stop takes effect.
    return (i32)(inst->ui4CollStart - inst->ui4StopMark) > 0;
}

void SdtNitStartMessage(u32 index, ORXDBMGR_Instance* inst, const ORXDB_CollectMessage& msg, bool collecting) {
    if (msg.ui4Kind == ORXDB_KIND_SDT_ACTUAL) {
        // Comes before the timer check below, so that a start which is then refused has still been
        // numbered.
        if (StartOvertakenByStop(inst)) return;
        inst->ui4CollStart = inst->ui4StartsHandled;
    } else if (IsNitKind(msg.ui4Kind) && !collecting) {
        return;   // the NIT step of a collection stopped since
    }
    // The timer fired, but the instance was stopped before its message was handled. Running it
    // would revive a collection that has been stopped, so the start is dropped and the timer
    // stopped again.
    if (!collecting && msg.ui1FromTimer) {
        TRACE_Print("ADB %d><Err>Msg Aftr Tmr Stopd\n", (int)index);
        ORXTMR_TimerStop(inst->pstMonitorTimer);
        return;
    }
    SdtNitStart(index, inst, msg);
}

void HandleSdtNit(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    bool collecting = inst->ui4State == ORXDB_STATE_COLLECTING;
    // Checked ahead of the state and the event, because acting on an old delivery would delete the
    // request that has replaced it.
    if ((msg.ui4Event == ORXDB_EVT_SECTIONS || IsTimeout(msg.ui4Event)) && IsStale(inst, msg)) {
        FreeSections(&msg);
        return;
    }
    switch (msg.ui4Event) {
    case ORXDB_EVT_TIMEOUT:
    case ORXDB_EVT_ERROR: SdtNitTimeout(index, inst, msg); return;
    case ORXDB_EVT_SECTIONS:
        // After a stop the service records have been freed, so a late table is released without
        // being parsed.
        if (collecting) SdtNitSections(index, inst, msg);
        else FreeSections(&msg);
        return;
    case ORXDB_EVT_START: SdtNitStartMessage(index, inst, msg, collecting); return;
    // Events that are not handled here, a stop among them, go on to the collection task, which
    // alone ends a collection.
    default: Forward(index, inst, msg); return;
    }
}

// ---- the collection task ----

void NitStep(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    // Monitoring follows a global setting, other collections follow the flag that PatStart took
    // from the start message.
    bool wanted = inst->ui4CollType == ORXDB_COLL_MONITOR ? ORXDBIF_IsNITMonitoringEnabled() != 0 : inst->ui1NitOnScan == 1;
    if (!wanted) {
        // Without a NIT step the identifiers of the carrier are taken from NIT entries that are
        // already held. NIT_DONE is set all the same, so that the evaluation does not wait for a
        // table nobody requested.
        if (inst->ui4CollType != ORXDB_COLL_MONITOR) ORXDB_UpdateCarrierDetails(index);
        SetStatus(inst, ORXDBMGR_ST_NIT_DONE);
        return;
    }
    msg.ui4Event = ORXDB_EVT_START;
    msg.ui4Kind = ORXDB_KIND_NIT_ACTUAL;
    if (!Post(inst->hSdtNitTask, msg)) SetStatus(inst, ORXDBMGR_ST_NIT_ERROR);
}

// The fork of a collection: once the PAT has filled the service records, the PMT task and the
// SDT/NIT task work side by side, and Evaluate brings their results together through the status
// bits.
void PatSections(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    if (msg.pstSections == nullptr) {
        SetStatus(inst, ORXDBMGR_ST_PAT_ERROR);
        return;
    }
    DeleteRequest(inst, &inst->ui4PatRequest);
    ORXDVBPSI_SectionList list = ListOf(msg.pstSections);
    int rc = ORXDB_ParsePATData(index, &list);
    // Must come before the message is copied for the PMT and NIT starts. It clears the pointer, so
    // neither copy carries sections that have already been freed.
    FreeSections(&msg);
    if (rc != ORX_OK) {
        SetStatus(inst, ORXDBMGR_ST_PAT_ERROR);
        return;
    }
    // Set before the PMT start is posted, because HandlePmt discards what it receives until this
    // bit is there.
    SetStatus(inst, ORXDBMGR_ST_PAT_PARSED);
    // A PAT that yields no service leaves nothing to wait for, so it is treated as an error and
    // not as an empty success.
    if (RecordCount(index) == 0) {
        SetStatus(inst, ORXDBMGR_ST_PAT_PARSED | ORXDBMGR_ST_PAT_ERROR);
        return;
    }
    ORXDB_CollectMessage pmt = msg;
    pmt.ui4Event = ORXDB_EVT_START;
    pmt.ui4Kind = ORXDB_KIND_PMT;
    if (!Post(inst->hPmtTask, pmt)) SetStatus(inst, ORXDBMGR_ST_PMT_ERROR);
    NitStep(index, inst, msg);
}

// For a scan the error bit stays and the evaluation that follows ends the scan. For monitoring a
// new PAT request is made and the bit cleared again, so the same evaluation finds no PAT error and
// the collection keeps waiting. If the old request cannot be deleted, no new one is made and the
// error stands.
void PatTimeout(u32 index, ORXDBMGR_Instance* inst) {
    SetStatus(inst, ORXDBMGR_ST_PAT_ERROR);
    if (!DeleteRequest(inst, &inst->ui4PatRequest) || inst->ui4CollType != ORXDB_COLL_MONITOR) return;
    if (RequestPat(index, inst) == ORX_OK) {
        inst->ui4Status = (inst->ui4Status & ~(u32)ORXDBMGR_ST_PAT_ERROR) | ORXDBMGR_ST_PAT_REQUESTED;
    } else {
        TRACE_Print("ADB %d>Collctin fail  ORXDBMGR_COLLECT_STATE_PAT_ERROR\n", (int)index);
    }
}

void PatStart(u32 index, ORXDBMGR_Instance* inst, const ORXDB_CollectMessage& msg) {
    inst->ui4CollType = msg.ui4Type;
    inst->ui4CollMode = msg.ui4Mode;
    inst->ui1NitOnScan = msg.ui1NitOnScan;
    inst->ui1ScanByte = msg.ui1ScanByte;
    inst->ui4PmtPid = msg.ui4PmtPid;
    inst->ui2MonTpIndex = msg.ui2TpIndex;
    // Count and cursor describe the same walk over the service records and must be reset together;
    // CheckPmtCompletion compares both with the number of records.
    inst->ui4PmtCount = 0;
    inst->ui2PmtCursor = 0;
    SetStatus(inst, RequestPat(index, inst) == ORX_OK ? ORXDBMGR_ST_PAT_REQUESTED : ORXDBMGR_ST_PAT_ERROR);
}

// Runs on the collection task with pstCollMutex held. A callback that waits for another task of
// this instance would block both, because the other task loops need the same mutex.
void RaiseCollectionEvent(u32 index, u32 event, u16 tpIndex) {
    ORXDB_UserEvent ev = {};
    ev.ui2TpIndex = tpIndex;
    ev.ui4Event = event;
    ORXDB_UserCallBack(index, nullptr, &ev);
}

void TraceFailure(u32 index, u32 status) {
    if (status & ORXDBMGR_ST_PAT_ERROR) TRACE_Print("ADB %d>Collctin fail  ORXDBMGR_COLLECT_STATE_PAT_ERROR\n", (int)index);
    if (status & ORXDBMGR_ST_PMT_ERROR) TRACE_Print("ADB %d>Collctin fail  ORXDBMGR_COLLECT_STATE_PMT_ERROR\n", (int)index);
    if (status & ORXDBMGR_ST_NIT_ERROR) TRACE_Print("ADB %d>Collctin fail  NIT error\n", (int)index);
    if (status & ORXDBMGR_ST_SDT_ERROR) TRACE_Print("ADB %d>Collctin fail  SDT error\n", (int)index);
    TRACE_Print("ADB %d>Collctin fail\n", (int)index);
}

void RestartMonitorTimer(ORXDBMGR_Instance* inst) {
    ORXTMR_TimerStop(inst->pstMonitorTimer);
    ORXTMR_TimerStart(inst->pstMonitorTimer);
}

// Runs after each message the collection task has handled and decides from the status bits alone,
// so the order in which the tables arrive does not matter. Errors are tested first: a collection
// with an error bit is not reported as complete even if its steps are done.
void Evaluate(u32 index, ORXDBMGR_Instance* inst) {
    u32 status = inst->ui4Status;
    if (status & ORXDBMGR_ST_ERROR_MASK) {
        TraceFailure(index, status);
        if (inst->ui4CollType == ORXDB_COLL_SCAN) {
            // The failed scan ends here, so no later delivery of it reports the failure again.
            ORXDBMGR_StopAllCollectRequest(index);
            RaiseCollectionEvent(index, ORXDB_EVENT_CARRIER_FAILED, 0);
        } else {
            // A failed monitor cycle does not end monitoring: the step bits are cleared and the
            // timer is started for the next attempt.
            inst->ui4Status &= kBatBits;
            RestartMonitorTimer(inst);
        }
        return;
    }
    // A step that is still open leaves its bit missing, so nothing happens yet; the message that
    // reports the last step passes this test.
    if ((status & ORXDBMGR_ST_DONE_MASK) != ORXDBMGR_ST_DONE_MASK) return;
    // Cleared before the result is reported, so that a later message of the same collection does
    // not find the done bits and report it twice.
    inst->ui4Status &= kBatBits;
    inst->ui4PmtCount = 0;
    if (inst->ui4CollMode == ORXDB_COLL_SCAN) {
        // A refused NIT keeps the carrier out of the data base. The mark is cleared when it is
        // reported, or the next carrier would be refused as well.
        if (ORXDB_GetNitRejected(index)) {
            ORXDB_ClearNitRejected(index);
            RaiseCollectionEvent(index, ORXDB_EVENT_SCAN_REFUSED, 0);
        } else if (ORXDB_UpdateTSDBPartition(index) == ORX_OK) {
            RaiseCollectionEvent(index, ORXDB_EVENT_CARRIER_STORED, ORXDB_GetCurrentTpIndex());
        } else {
            RaiseCollectionEvent(index, ORXDB_EVENT_CARRIER_FAILED, 0);
        }
    } else if (inst->ui4CollType == ORXDB_COLL_MONITOR) {
        u32 replaced = 0;
        ORXDBMGR_MonitorAndNotify(index, &replaced, 0);
        RestartMonitorTimer(inst);
    }
}

// One message of the collection task; false when it is dropped without evaluation.
bool HandleCollection(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    // Outside a collection only a stop is acted on. Stopping again is harmless, since deleted
    // requests are skipped and the timer and records are simply released once more.
    if (inst->ui4State != ORXDB_STATE_COLLECTING) {
        FreeSections(&msg);
        if (msg.ui4Event != ORXDB_EVT_STOP) return false;
        ORXDBMGR_StopAllCollectRequest(index);
        return true;
    }
    // Only the PAT is checked here. The other tables are received by their own tasks, which
    // compare the request before they forward anything.
    if (msg.ui4Kind == ORXDB_KIND_PAT && (msg.ui4Event == ORXDB_EVT_SECTIONS || IsTimeout(msg.ui4Event)) &&
        IsStale(inst, msg)) {
        FreeSections(&msg);
        return false;
    }
    switch (msg.ui4Event) {
    case ORXDB_EVT_SECTIONS:
        if (msg.ui4Kind == ORXDB_KIND_PAT) {
            PatSections(index, inst, msg);
        } else {
            if (msg.ui4Kind > ORXDB_KIND_SDT_OTHER) TraceUnknown(index, msg.ui4Kind);
            // Other tables were parsed by their own task; their message is here to trigger the
            // evaluation.
            FreeSections(&msg);
        }
        break;
    case ORXDB_EVT_TIMEOUT:
    case ORXDB_EVT_ERROR:
        switch (msg.ui4Kind) {
        case ORXDB_KIND_PAT: PatTimeout(index, inst); break;
        case ORXDB_KIND_NIT_ACTUAL: SetStatus(inst, ORXDBMGR_ST_NIT_DONE); break;
        case ORXDB_KIND_SDT_ACTUAL: SetStatus(inst, ORXDBMGR_ST_SDT_DONE); break;
        case ORXDB_KIND_PMT:
        case ORXDB_KIND_NIT_OTHER:
        case ORXDB_KIND_SDT_OTHER: break;
        default: TRACE_Print("ADB %d><Err>Unknwn Tbl[%d]\n", (int)index, (int)msg.ui4Kind); break;
        }
        break;
    case ORXDB_EVT_START:
        // Starts of other kinds arrive here when a task could not make its request. They need no
        // action, as the error bit is already set and the evaluation follows.
        if (msg.ui4Kind == ORXDB_KIND_PAT) PatStart(index, inst, msg);
        break;
    case ORXDB_EVT_STOP:
        if (!StopPredatesCollection(inst)) ORXDBMGR_StopAllCollectRequest(index);
        break;
    default: break;
    }
    return true;
}

// ---- the PMT task ----

void PmtStart(u32 index, ORXDBMGR_Instance* inst, const ORXDB_CollectMessage& msg) {
    // With no record to request, no delivery would ever come to finish the step, so it fails at
    // once.
    if (!ORXDB_CheckAnyOneOfPMTIsValid(index)) {
        SetStatus(inst, ORXDBMGR_ST_PMT_ERROR);
        Forward(index, inst, msg);
        return;
    }
    if (ORXDBMGR_PMTCollReqToDmxInPart(index) != ORX_OK) {
        SetStatus(inst, ORXDBMGR_ST_PMT_ERROR);
        Forward(index, inst, msg);
        return;
    }
    SetStatus(inst, ORXDBMGR_ST_PMT_REQUESTED);
    CheckPmtCompletion(index, inst, msg);
}

void PmtDelivery(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    ORXDB_RamServiceStruct* rec = RecordOfPmtRequest(index, msg.ui4Request);
    if (rec == nullptr) {   // a request of an earlier collection
        FreeSections(&msg);
        return;
    }
    // Deleted by its number and not through DeleteRequest, which would clear the id in the record;
    // ORXDBMGR_SetPmtReqId still has to find the record by it.
    ORXDMXIF_TableRequestDelete(inst->ui4TableClient, msg.ui4Request);
    ORXDBMGR_SetPmtReqId(index, msg.ui4Request, msg.pstSections ? ORXDB_PMT_RECEIVED : ORXDB_PMT_TIMED_OUT);
    if (msg.pstSections) {
        ORXDVBPSI_SectionList list = ListOf(msg.pstSections);
        ORXDB_ParsePMTData(index, &list);
        FreeSections(&msg);
    }
    // A time-out counts like a received table, so a service without a PMT does not block the step.
    ++inst->ui4PmtCount;
    // Refills the place this delivery has freed, which keeps the number of running requests steady
    // until the records run out. The result can be ignored: a record whose request fails is
    // counted by RequestNextPmt, and the completion check below sees it.
    ORXDBMGR_PMTCollReqToDmxAdd(index);
    CheckPmtCompletion(index, inst, msg);
}

void HandlePmt(u32 index, ORXDBMGR_Instance* inst, ORXDB_CollectMessage msg) {
    // The records that PMT data goes into come from the PAT. Before it is parsed, or after a stop,
    // there is no place for the data, so the message is dropped with its sections.
    if (inst->ui4State != ORXDB_STATE_COLLECTING || !(inst->ui4Status & ORXDBMGR_ST_PAT_PARSED)) {
        FreeSections(&msg);
        return;
    }
    if (msg.ui4Kind != ORXDB_KIND_PMT) {
        TraceUnknown(index, msg.ui4Kind);
        FreeSections(&msg);
        return;
    }
    switch (msg.ui4Event) {
    case ORXDB_EVT_START: PmtStart(index, inst, msg); break;
    case ORXDB_EVT_SECTIONS:
    case ORXDB_EVT_TIMEOUT:
    case ORXDB_EVT_ERROR: PmtDelivery(index, inst, msg); break;
    default: break;
    }
}

// ---- the BAT task ----

struct BatState {
    // Deliveries since the last run of the BAT monitor; above zero means there is something new to
    // compare.
    u32 ui4Deliveries;
    u32 ui4StartType;   // type of the last BAT start
};

void RunBatMonitor(u32 index, BatState* bat) {
    ORXDB_BatMonitorNotify(index);
    bat->ui4Deliveries = 0;
}

// The BAT loop does not hold the collection mutex, so it is taken here for the change to the
// shared status word. Both BAT bits are cleared first, so a new result replaces the old one
// instead of adding to it.
void SetBatStatus(ORXDBMGR_Instance* inst, u32 bits) {
    ORXOS_MutexLock(inst->pstCollMutex);
    inst->ui4Status = (inst->ui4Status & ~kBatBits) | bits;
    ORXOS_MutexUnLock(inst->pstCollMutex);
}

// The BAT runs beside the collections: its starts and stops hold in any collection state, so
// neither is lost to the order in which the tasks see a start and its BAT start.
void HandleBat(u32 index, ORXDBMGR_Instance* inst, BatState* bat, ORXDB_CollectMessage msg) {
    if (msg.ui4Kind != ORXDB_KIND_BAT) {
        if (msg.ui4Event == ORXDB_EVT_TIMEOUT) TRACE_Print("%s %d>Unknwn Tbl[%d]\n", "ADB", (int)index, (int)msg.ui4Kind);
        else TraceUnknown(index, msg.ui4Kind);
        FreeSections(&msg);
        return;
    }
    if ((msg.ui4Event == ORXDB_EVT_SECTIONS || IsTimeout(msg.ui4Event)) && IsStale(inst, msg)) {
        FreeSections(&msg);
        return;
    }
    switch (msg.ui4Event) {
    case ORXDB_EVT_START:
        bat->ui4StartType = msg.ui4Type;
        SetBatStatus(inst, ORXDBMGR_BATCollectionRequestToDmx(index) == ORX_OK ? ORXDBMGR_ST_BAT_REQUESTED
                                                                               : ORXDBMGR_ST_BAT_FAILED);
        break;
    case ORXDB_EVT_SECTIONS:
        if (msg.pstSections) {
            ORXDVBPSI_SectionList list = ListOf(msg.pstSections);
            ORXDB_ParseBATData(index, &list);
            FreeSections(&msg);
        }
        // With a capacity of 10, the first eleven deliveries raise the count to 11 and the twelfth
        // runs the monitor and resets it. A delivery without sections counts too.
        if (bat->ui4Deliveries <= gstCntlStruct.stShared.ui1BouquetCapacity) ++bat->ui4Deliveries;
        else RunBatMonitor(index, bat);
        break;
    case ORXDB_EVT_TIMEOUT:
    case ORXDB_EVT_ERROR:
        // A pause in the BAT ends the round early: what has arrived since the last run is compared
        // now, and an empty round is skipped.
        if (bat->ui4Deliveries) RunBatMonitor(index, bat);
        break;
    case ORXDB_EVT_STOP:
        ORXDBMGR_StopBATCollectRequest(index);
        // A scan that is stopped still gets its last, incomplete round evaluated; for other start
        // types the remaining deliveries are not compared.
        if (bat->ui4StartType == ORXDB_COLL_SCAN && bat->ui4Deliveries > 0) RunBatMonitor(index, bat);
        break;
    default: break;
    }
}

// ---- task loops ----

// Receives the task's messages for ever; false on the exit message of Close.
bool Receive(u32 index, ORXDB_CollectMessage* msg, const char* failText) {
    for (;;) {
        // A failed receive is traced and tried again, so the loops end only on the exit message
        // and not on an error of the queue.
        if (ORXOS_TaskMessageReceiveTimeout(nullptr, msg, ORXOS_WAIT_FOREVER) == ORX_OK) {
            return msg->ui4Instance != ORXDB_EXIT_INSTANCE;
        }
        TRACE_Print(failText, (int)index);
    }
}

template <typename Handler>
void RunLockedLoop(void* handleWord, ORXOS_Semaphore* start, Handler handle) {
    u32 index = IndexOf(handleWord);
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    // No message is taken before the start semaphore is given; earlier ones wait in the queue.
    ORXOS_Semaphorewait(start);
    ORXDB_CollectMessage msg;
    while (Receive(index, &msg, "ADB %d><Err>Message recv fail\n")) {
        if (msg.ui4Instance != index) {
            FreeSections(&msg);
            continue;
        }
        // Held for the whole handler, so handlers change status, cursor and records without locks
        // of their own. Some of them call ORXDBMGR_StopAllCollectRequest, which locks the same
        // mutex again, so it must allow a second lock by the task that holds it.
        ORXOS_MutexLock(inst->pstCollMutex);
        handle(index, inst, msg);
        ORXOS_MutexUnLock(inst->pstCollMutex);
    }
}

}  // namespace

extern "C" {

void ORXDBMGR_TableClientCallBack(u32 client, u32 request, u32 status, u32 userParam, ORXTABLE_SectionArray* sections,
                                  u32 kind) {
    // A low byte of 0xFF means no instance, so 0xFF and 0x1FF are both refused. The task then
    // stays null and the sections are freed at the end.
    ORXDBMGR_Instance* inst = (u8)userParam == 0xFF ? nullptr : ORXDBMGR_GetInstance(userParam);
    ORXDB_CollectMessage msg = {};
    msg.ui4Client = client;
    msg.ui4Request = request;
    // Apart from the error, the status is used as the event unchanged, so the other table status
    // values must agree with the ORXDB_EVT values.
    msg.ui4Event = status == ORXTABLE_ERROR ? (u32)ORXDB_EVT_ERROR : status;
    msg.ui4Kind = ORXDBMGR_GetDbTableType(kind);
    msg.pstSections = sections;
    msg.ui4Instance = userParam;
    ORXOS_TaskHandle task = nullptr;
    if (inst) {
        switch (msg.ui4Kind) {
        case ORXDB_KIND_PAT: task = inst->hCollTask; break;
        case ORXDB_KIND_PMT: task = inst->hPmtTask; break;
        case ORXDB_KIND_NIT_ACTUAL:
        case ORXDB_KIND_NIT_OTHER:
        case ORXDB_KIND_SDT_ACTUAL:
        case ORXDB_KIND_SDT_OTHER: task = inst->hSdtNitTask; break;
        case ORXDB_KIND_BAT: task = inst->hBatTask; break;
        case ORXDB_KIND_EIT: task = inst->hEitRouterTask; break;
        default: break;
        }
    }
    // The sections belong to this callback until a task has accepted the message. With no receiver
    // or a full queue they are freed here, or they would leak.
    if (task == nullptr || !Post(task, msg)) FreeSections(&msg);
}

void ORXDB_SDTNITCollectionThread(void* handleWord) {
    RunLockedLoop(handleWord, gsemSdNitColl, HandleSdtNit);
}

void ORXDB_PMTCollectionThread(void* handleWord) { RunLockedLoop(handleWord, gsemPmtColl, HandlePmt); }

void ORXDB_CollectionAndMonitorThread(void* handleWord) {
    RunLockedLoop(handleWord, gsemCollMon, [](u32 index, ORXDBMGR_Instance* inst, const ORXDB_CollectMessage& msg) {
        // A message dropped by HandleCollection, stale or outside a collection, must not trigger
        // an evaluation.
        if (HandleCollection(index, inst, msg)) Evaluate(index, inst);
    });
}

void ORXDB_BATCollectionThread(void* handleWord) {
    u32 index = IndexOf(handleWord);
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    ORXOS_Semaphorewait(gsemBATColl);
    // Kept on the stack of this task, which is its one user, so it needs no lock.
    BatState bat = {0, ORXDB_COLL_NONE};
    ORXDB_CollectMessage msg;
    while (Receive(index, &msg, "ADB %d><Err>MsgRecvFail\n")) {
        if (msg.ui4Instance == index) HandleBat(index, inst, &bat, msg);
        else FreeSections(&msg);
    }
}

// Brings the instance back to the stopped state, from within a task or from outside. The mutex
// makes an outside caller wait until the message in hand is finished; messages still queued are
// then discarded by the state and request checks.
u32 ORXDBMGR_StopAllCollectRequest(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    if (inst == nullptr) return ORX_BAD_PARAM;
    ORXOS_MutexLock(inst->pstCollMutex);
    ORXDB_ResetSDTOtherMonitoringStatus(index);
    ORXTMR_TimerStop(inst->pstMonitorTimer);
    DeleteCollectionRequests(index, inst);
    // Asked before the records are freed, because the result tells the caller whether there were
    // any.
    u32 rc = ORXDB_GetRamServiceStruct(index) ? (u32)ORX_OK : (u32)ORX_BAD_PARAM;
    ORXDB_FreeRAMServiceStruct(index);
    ORXDBMGR_FreeShadows(index);
    inst->ui4State = ORXDB_STATE_STOPPED;
    inst->ui4PmtCount = 0;
    inst->ui2PmtCursor = 0;
    inst->ui4CollType = ORXDB_COLL_NONE;
    inst->ui4CollMode = ORXDB_COLL_NONE;
    inst->ui4Status &= kBatBits;
    ORXOS_MutexUnLock(inst->pstCollMutex);
    return rc;
}

// Like the similar calls below, this makes the request but sets no status bit; the caller has to
// record the outcome, as HandleBat does for the BAT.
u32 ORXDBMGR_SDTActualCollectionRequestToDmx(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    return inst ? RequestSdt(index, inst) : (u32)ORX_FAIL;
}

u32 ORXDBMGR_PATCollectionRequestToDmx(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    return inst ? RequestPat(index, inst) : (u32)ORX_FAIL;
}

u32 ORXDBMGR_NITActualCollectionRequestToDmx(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    return inst ? RequestNit(index, inst, ORXTABLE_NIT_ACTUAL) : (u32)ORX_FAIL;
}

u32 ORXDBMGR_NITOthersCollectionRequestToDmx(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    return inst ? RequestNit(index, inst, ORXTABLE_NIT_OTHER) : (u32)ORX_FAIL;
}

u32 ORXDBMGR_SDTOthersCollectionRequestToDmx(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    return inst ? RequestSdtOther(index, inst) : (u32)ORX_FAIL;
}

u32 ORXDBMGR_BATCollectionRequestToDmx(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    return inst ? RequestBat(index, inst) : (u32)ORX_FAIL;
}

u32 ORXDBMGR_PMTCollReqToDmxInPart(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    if (inst == nullptr) return ORX_FAIL;
    inst->ui2PmtCursor = 0;
    inst->ui4PmtCount = 0;
    bool failed = false;
    // Fills the window and stops early when the records run out. If a request fails,
    // RequestNextPmt moves on to the next record, so other requests may be running although the
    // result is ORX_FAIL.
    for (u32 k = 0; k < ORXDB_PMT_WINDOW && RequestNextPmt(index, inst, &failed); ++k) {
    }
    return failed ? (u32)ORX_FAIL : (u32)ORX_OK;
}

u32 ORXDBMGR_PMTCollReqToDmxAdd(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    if (inst == nullptr || ORXDB_GetRamServiceStruct(index) == nullptr) return ORXDB_RESULT_ALL_DONE;
    bool failed = false;
    RequestNextPmt(index, inst, &failed);
    // ORX_FAIL means that a record was passed over because its request failed; a later record may
    // still have been requested in the same call.
    return failed ? (u32)ORX_FAIL : (u32)ORX_OK;
}

u32 ORXDBMGR_SetPmtReqId(u32 index, u32 request, u32 state) {
    if (ORXDB_GetRamServiceStruct(index) == nullptr) return ORX_BAD_PARAM;
    ORXDB_RamServiceStruct* rec = RecordOfPmtRequest(index, request);
    if (rec == nullptr) return ORXDB_RESULT_ALL_DONE;
    rec->ui4PmtState = state;
    // With the id cleared, a second delivery for the same request finds no record and PmtDelivery
    // drops it, so it cannot be counted twice.
    rec->ui4PmtRequestId = ORXDBMGR_NO_REQUEST;
    return ORX_OK;
}

u32 ORXDBMGR_StopBATCollectRequest(u32 index) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    if (inst == nullptr || DeleteRequest(inst, &inst->ui4BatRequest)) return ORX_OK;
    TRACE_Print("<ADB %d><Err>PAT Tbl Req Del Fail\n", (int)index);
    return ORXDB_RESULT_ALL_DONE;
}

// ---- dormant operations: nothing in this configuration calls them ----

u32 ORXDBMGR_PMTCollectionRequestToDmx(u32 index) {
    // Requests the PMTs of all services with a PID at once. Unlike the windowed way, it sets no
    // extension filter and leaves cursor, count and record states alone.
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    if (inst == nullptr) return ORX_FAIL;
    inst->ui1Reserved = ORX_NO_INDEX8;
    u32 rc = ORX_OK;
    for (u32 i = 0; i < RecordCount(index); ++i) {
        if (recs[i].stService.ui2PmtPid == ORXDB_NO_PID) continue;
        ORXTABLE_RequestParams p = Params(ORXTABLE_PMT, kPmtTimeoutMs, ORXTABLE_MODE_WHOLE_ONCE);
        p.i2Pid = (i16)recs[i].stService.ui2PmtPid;
        if (MakeRequest(index, inst, p, &recs[i].ui4PmtRequestId, "ADB %d>PMT Tble Req creat Fail\n",
                        "ADB %d>PMT Tble Req Start Fail\n") != ORX_OK) {
            rc = ORX_FAIL;
        }
    }
    return rc;
}

// Missing records give 0, while an empty list gives 1, since no record in it is still open.
u32 ORXDB_IsPmtScanCompleted(u32 index) {
    const ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    if (recs == nullptr) return 0;
    for (u32 i = 0; i < RecordCount(index); ++i) {
        if (recs[i].ui4PmtState != ORXDB_PMT_RECEIVED && recs[i].ui4PmtState != ORXDB_PMT_TIMED_OUT) return 0;
    }
    return 1;
}

// The last record is a match like any other (a search that stopped before it would miss the
// watched service whenever it comes last in the PAT).
u16 ORXDBMGR_GetPmtIndexForMonPid(u32 index) {
    const ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    const ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    for (u32 i = 0; inst && recs && i < RecordCount(index); ++i) {
        // Services may share a PMT PID; the first of them is returned. With no match the result is
        // ORX_NO_INDEX16, which callers must check before using it as an index.
        if (recs[i].stService.ui2PmtPid == inst->ui4PmtPid) return (u16)i;
    }
    return ORX_NO_INDEX16;
}

u32 ORXDB_GetNitSecLen(const u8* section) {
    if (section == nullptr || section[0] != 0x40) return 0;
    // The length has 12 bits: the low four of the second byte and the whole third byte. 0xB1 0x2C
    // gives 0x12C, or 300, and by the DVB standard counts the bytes after this field. The caller
    // must supply at least three bytes.
    return ((u32)(section[1] & 0x0F) << 8) | section[2];
}

u32 ORXDB_WaitForBatCollect(void) {
    const ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
    for (u32 step = 0;; ++step) {
        // Read atomically because another task may change the count during the wait. The test
        // stands before the step limit, so there is one more look after the last delay: with 3
        // steps, 4 looks and 3 delays. Instance 0 must exist, as the pointer is not tested.
        if (__atomic_load_n(&inst->ui1NewBouquetCount, __ATOMIC_RELAXED) > ORXDB_BAT_WAIT_BOUQUETS) return ORX_OK;
        if (step == ORXDB_BAT_WAIT_STEPS) return ORX_FAIL;
        ORXOS_TaskDelayInMS(ORXDB_BAT_WAIT_STEP_MS);
    }
}

u32 ORXDB_CheckAnyOneOfPMTIsValid(u32 index) {
    const ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    u32 n = RecordCount(index);
    for (u32 i = 0; i < n; ++i) {
        // The same test as in RequestNextPmt, so a result of 1 means that the PMT step has at
        // least one request to try.
        if (recs[i].ui4PmtState == ORXDB_PMT_PENDING && recs[i].stService.ui2PmtPid != ORXDB_NO_PID) return 1;
    }
    return 0;
}

u32 ORXDB_StoreCollectedCarrier(u32 index, u32 keepUserMarks) {
    const ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(index);
    if (!ORXDB_GetTSDBPartition() || !recs || !tp) {
        ORX_TRACE_FIXED("ORXPARSER", "> Failed:[%s], R:[Bad Param]\n", "ORXDB_UpdateTSDBPartition");
        return ORXDB_RESULT_NO_BUFFER;
    }
    // A copy, so that what ORXDBIF_UserTransponderInfo changes reaches the stored record but not
    // the collected one.
    ORXDB_TransponderInfo record = *tp;
    ORXDBIF_UserTransponderInfo(&record);
    std::vector<ORXDB_ServiceInfo> services(tp->ui2StoredServices);
    for (u32 i = 0; i < services.size(); ++i) services[i] = recs[i].stService;
    u16 stored = ORX_NO_INDEX16;
    int rc = ORXDB_StoreTransponder(&record, services.data(), (u32)services.size(), keepUserMarks, &stored);
    if (rc != ORX_OK) return (u32)rc;
    u16 count = 0;
    ORXDB_GetTotalNoOfDigitalServices(&count);
    // Goes by the services in the whole data base, so a carrier without services of its own still
    // leads to the notification if others have some.
    if (count > 0) ORXDBIF_EventNotify(ORXDBIF_SLOT_HAS_SERVICES);
    return ORX_OK;
}

u32 ORXDB_UpdateTSDBPartition(u32 index) { return ORXDB_StoreCollectedCarrier(index, 0); }

// The carrier of an SDT other keeps the tuning of its own record: it is not the tuned one.
u32 ORXDB_UpdateTSDBForSDTOthersPartition(u32 index, u32, const ORXDB_TransponderInfo* tp) {
    const ORXDB_RamServiceStruct* recs = ORXDB_GetRamSDTServiceStruct(index);
    const ORXDB_TransponderInfo* ramTp = ORXDB_GetTranspForSDTStruct(index);
    if (!ORXDB_GetTSDBPartition() || !recs || !ramTp) {
        ORX_TRACE_FIXED("ORXPARSER", "> Failed:[%s], R:[Bad Param]\n", "ORXDB_UpdateTSDBForSDTOthersPartition");
        return ORXDB_RESULT_NO_BUFFER;
    }
    if (tp == nullptr) return ORX_OK;
    // Tuning data comes from the caller's record, the service counts from the collected SDT, so
    // that the counts agree with the services stored beside them.
    ORXDB_TransponderInfo record = *tp;
    record.ui2StoredServices = ramTp->ui2StoredServices;
    record.ui2TvServices = ramTp->ui2TvServices;
    record.ui2RadioServices = ramTp->ui2RadioServices;
    std::vector<ORXDB_ServiceInfo> services(ramTp->ui2StoredServices);
    for (u32 i = 0; i < services.size(); ++i) services[i] = recs[i].stService;
    u16 stored = ORX_NO_INDEX16;
    int rc = ORXDB_StoreTransponder(&record, services.data(), (u32)services.size(), 1, &stored);
    if (rc != ORX_OK) return (u32)rc;
    if (!services.empty()) ORXDBIF_EventNotify(ORXDBIF_SLOT_HAS_SERVICES);
    return ORX_OK;
}

u32 ORXDB_UpdateCarrierDetails(u32 index) {
    const ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(index);
    ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(index);
    u16 n = ORXDB_GetTotalTsFromNIT();
    if (!recs || !tp || n == 0) return ORX_NO_SLOT;
    for (u16 i = 0; i < n; ++i) {
        ORXDB_NitTsEntry entry;
        // The first service record supplies the transport stream id to look for; PatSections has
        // made sure there is one before NitStep calls this. The first matching NIT entry wins, and
        // its network id is written to the collected transponder data.
        if (ORXDB_GetNITData(i, &entry) == ORX_OK && entry.ui2TsId == recs[0].ui2TsId) {
            tp->ui2TsId = entry.ui2TsId;
            tp->ui2NetworkId = entry.ui2NetworkId;
            return ORX_OK;
        }
    }
    return ORX_NOT_FOUND;
}


}  // extern "C"
