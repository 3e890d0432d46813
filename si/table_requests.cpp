// Section-table manager: clients, requests, their channels and filters, start, stop, delete.
#include "si/table_requests.h"

#include <string.h>

#include <atomic>

#include "si/demux_manager.h"
#include "si/table_internal.h"

// Guards the client list. Paths that need both table mutexes take this one before
// mutexTableRequest. The per-demux pstMutex is taken inside them, around channel entries and their
// user counts.
ORXOS_Mutex* mutexTableClient = nullptr;
ORXOS_Mutex* mutexTableRequest = nullptr;
ORXOS_Semaphore* gsemTableReq = nullptr;
ORXTABLE_DmxContext* pstTableDmxCntxtEltStruct = nullptr;
u32 gui4TableDmxCount = 0;

// Doubly linked with a tail pointer, so requests stay in creation order and a search meets the
// oldest match first.
ORXTABLE_Request* pstTableReqListStruct = nullptr;
ORXTABLE_Request* pstTableLastReqEltStruct = nullptr;
u32 ui4TableNbRequest = 0;
ORXTABLE_ClientRecord* pstTableClientListStruct = nullptr;
ORXTABLE_ClientRecord* pstTableLastClientEltStruct = nullptr;
u32 ui4TableNbClient = 0;
// Set once the highest id has been handed out. From then on GetClientId searches for a free id
// instead of counting up, until a registration finds the client list empty and clears the flag.
u8 ui1TableMaxClientIdValueRch = 0;
u8 ui1TableMaxReqIdValueRch = 0;
// Holds one record for each programmed filter that mode-3 EIT requests may share. A record lives
// while its ui2Users is above zero.
ORXTABLE_SharedFilter* pstTableSharedFilterList = nullptr;
ORXTABLE_SharedFilter* pstTableLastSharedFilter = nullptr;

namespace {

// Kinds whose PID comes with the request: PMT, and 22, 23 and 26, which have no table row in
// this system (refused later) but are checked for a PID like PMT.
bool NeedsRequestPid(i32 kind) { return kind == ORXTABLE_PMT || kind == 22 || kind == 23 || kind == 26; }

const u32 kMaxId = 0x7FFFFFFFu;
bool gbTableInit = false;
u8* gpu1TableDemuxList = nullptr;
u8 gui1TableDemuxListCount = 0;
// Runs on independently of the list, so the id of a deleted request is not handed out again until
// the counter has wrapped past kMaxId.
u32 gui4NextRequestId = 0;
// The OTA detector's DSI pattern, for requests of kind 13.
std::atomic<ORXTABLE_DsmccFilterSource> gpfDsmccFilterSource{nullptr};

// Fixed properties of a request kind. RequestCreate copies what it needs into the request. The
// channel, filter and context helpers get the rest as an argument.
struct KindInfo {
    bool bValid;
    u32 ui4Pid;            // 0xFFFF: from the request
    u8 ui1TableId;
    bool bOwnTask;
    bool bCurrentNext;
    u8 ui1Bookkeeping;     // 0 never, 1 unless mode 4, 2 always
    u32 ui4SizeClass;
};

// Marker outside the 13-bit PID range, so it cannot be mistaken for a real PID in the table below.
const u32 kPidOfRequest = 0xFFFF;

// Maps a kind to its row. An unlisted kind gives bValid false, on which RequestCreate refuses it.
// The EIT row's 0x4E is only a placeholder, since EitTableId picks the table id from the request's
// code.
KindInfo KindOf(i32 kind) {
    switch (kind) {
    case ORXTABLE_NIT_ACTUAL: return {true, 0x10, 0x40, false, true, 1, 2};
    case ORXTABLE_NIT_OTHER: return {true, 0x10, 0x41, false, true, 1, 2};
    case ORXTABLE_SDT_ACTUAL: return {true, 0x11, 0x42, false, true, 1, 2};
    case ORXTABLE_SDT_OTHER: return {true, 0x11, 0x46, false, true, 1, 2};
    case ORXTABLE_BAT: return {true, 0x11, 0x4A, false, true, 1, 2};
    case ORXTABLE_EIT: return {true, 0x12, 0x4E, true, true, 1, 3};
    case ORXTABLE_TDT: return {true, 0x14, 0x70, true, false, 0, 2};
    case ORXTABLE_TOT: return {true, 0x14, 0x73, true, false, 0, 2};
    case ORXTABLE_PAT: return {true, 0x00, 0x00, false, true, 1, 2};
    case ORXTABLE_PMT: return {true, kPidOfRequest, 0x02, false, true, 1, 2};
    case ORXTABLE_CAT: return {true, kPidOfRequest, 0x01, false, false, 2, 2};
    case ORXTABLE_DSMCC_DOWNLOAD: return {true, kPidOfRequest, 0x3B, true, false, 0, 3};
    case ORXTABLE_DSMCC: return {true, kPidOfRequest, 0x3B, true, false, 0, 3};
    case ORXTABLE_DDB: return {true, kPidOfRequest, 0x3C, true, false, 0, 3};
    default: return {false, 0, 0, false, false, 0, 0};
    }
}

// Turns a table-id code into the base value of the pattern. Codes above 0xFF stand for a range
// whose width MakeDmxFilterData sets through the mask: 0x160 gives 0x60 here and matches 0x60 to
// 0x6F there. Other codes pass through, so 0x4F stays 0x4F.
u8 EitTableId(u16 code) {
    if (code == 0x150 || code == 0x170) return 0x50;
    if (code == 0x160 || code == 0x180) return 0x60;
    if (code == 0x40) return 0x4E;
    return (u8)code;
}

void Fail(const char* function, int line, u32 rc) { TRACE_Print(" [%s] [%d ReqFAIL %d ] \n", function, line, (int)rc); }

// Searches by demux id rather than indexing, because the contexts carry the ids from the demux
// list and these need not equal their positions. Gives null for an id without a context.
ORXTABLE_DmxContext* ContextOf(i32 demux) {
    for (u32 i = 0; i < gui4TableDmxCount; ++i) {
        if (pstTableDmxCntxtEltStruct[i].ui1Demux == (u8)demux) return &pstTableDmxCntxtEltStruct[i];
    }
    return nullptr;
}

i8 Demux8(const ORXTABLE_Request* r) { return (i8)(r->stParams.i4Demux & 0xFF); }

// ---- ids ----

bool ClientIdTaken(u32 id) {
    for (ORXTABLE_ClientRecord* c = pstTableClientListStruct; c; c = c->pstNext) {
        if (c->ui4ClientId == id) return true;
    }
    return false;
}

bool RequestIdTaken(u32 id) {
    for (ORXTABLE_Request* r = pstTableReqListStruct; r; r = r->pstNext) {
        if (r->ui4RequestId == id) return true;
    }
    return false;
}

// Gives the tail client's id plus one; clients are appended, so before the wrap the tail holds the
// highest live id. With clients 0, 1 and 2, removing 2 makes the next one 2 again, while removing
// 1 leaves a gap and gives 3. Caller holds the client mutex.
u32 GetClientId(u32* id) {
    if (!pstTableClientListStruct) {
        ui1TableMaxClientIdValueRch = 0;
        *id = 0;
        return 0;
    }
    if (!ui1TableMaxClientIdValueRch) {
        *id = pstTableLastClientEltStruct->ui4ClientId + 1;
        if (*id == kMaxId) ui1TableMaxClientIdValueRch = 1;
        return 0;
    }
    // After the wrap the lowest free id is taken. Each candidate costs a walk of the client list,
    // so the search ends after at most one more candidate than there are live clients.
    for (u32 candidate = 0; candidate <= kMaxId; ++candidate) {
        if (!ClientIdTaken(candidate)) {
            *id = candidate;
            return 0;
        }
    }
    return 4;
}

// Unlike client ids, request ids are not taken from the list tail: the id is also the filter's
// client data, and quick reuse could hand a late section to a new request. An empty list allows
// the plain counter even after the wrap, as no live id can clash.
u32 GetRequestId(u32* id) {
    if (!pstTableReqListStruct || !ui1TableMaxReqIdValueRch) {
        *id = gui4NextRequestId;
        if (gui4NextRequestId == kMaxId) ui1TableMaxReqIdValueRch = 1;
        gui4NextRequestId = gui4NextRequestId == kMaxId ? 0 : gui4NextRequestId + 1;
        return 0;
    }
    for (u32 candidate = 0; candidate < kMaxId; ++candidate) {
        if (!RequestIdTaken(candidate)) {
            *id = candidate;
            return 0;
        }
    }
    return 4;
}

// ---- validation and patterns ----

u32 ValidateParams(const ORXTABLE_RequestParams* p) {
    // The low byte is read as signed, so a value such as 200 becomes -56 and is refused by the
    // range check below.
    i8 demux = (i8)(p->i4Demux & 0xFF);
    if (demux < 0 || (u32)demux >= gui4TableDmxCount || p->i4Kind < 0 || p->i4Kind > ORXTABLE_MAX_KIND ||
        p->ui4Mode > ORXTABLE_MODE_EVERY) {
        TRACE_Print("table: refused demux %d kind %d mode %u of %u demux contexts\n", demux, (int)p->i4Kind,
                    (unsigned)p->ui4Mode, (unsigned)gui4TableDmxCount);
        return 2;
    }
    i32 kind = p->i4Kind;
    if (NeedsRequestPid(kind) && p->i2Pid < 0) return 2;
    // These two codes stand for a whole range of table ids, and MakeDmxFilterData widens the mask
    // for them only in the window and distinct modes. In another mode the filter would match just
    // 0x50 or 0x60, so the request is refused.
    if (kind == ORXTABLE_EIT && (p->ui2TableIdCode == 0x150 || p->ui2TableIdCode == 0x160) &&
        p->ui4Mode != ORXTABLE_MODE_WINDOW && p->ui4Mode != ORXTABLE_MODE_DISTINCT) {
        return 2;
    }
    if (p->ui4Mode == ORXTABLE_MODE_WINDOW) {
        // TDT and TOT have no section_number, so a window of sections has no meaning for them.
        if (kind == ORXTABLE_TDT || kind == ORXTABLE_TOT) return 2;
        if (p->i2FirstSection < -1) return 2;
        // A first section of -1 is accepted only with a count of exactly 1. With a real first
        // section, a count of 0 would be an empty window and is refused.
        if (p->i2FirstSection == -1 ? p->i2SectionCount != 1 : p->i2SectionCount == 0) return 2;
    }
    return 0;
}

// What ORXDEMUX_SetFilter is given. A set mask bit means the bit is ignored, a clear one that it
// is compared with match. Set negate bits ask for a difference instead of equality. Only the first
// depth bytes take part.
struct Pattern {
    u8 depth;
    u8 match[ORXDEMUX_PATTERN_BYTES];
    u8 mask[ORXDEMUX_PATTERN_BYTES];
    u8 negate[ORXDEMUX_PATTERN_BYTES];
};

// Pattern byte 0 is the table id, bytes 1 and 2 the table_id_extension, byte 3 the version
// and current_next byte. The extension compares both of its bytes (0x0105 is not 0x0005),
// and tables that carry current_next only take the current one (bit 0 set).
Pattern MakeDmxFilterData(const ORXTABLE_Request* r, const KindInfo& kind) {
    Pattern p;
    memset(&p, 0, sizeof(p));
    const ORXTABLE_RequestParams& q = r->stParams;
    if (q.i4Kind == ORXTABLE_DSMCC_DOWNLOAD) {
        p.depth = 12;
        // The source is loaded once and the local copy is tested and called, so a concurrent
        // registration cannot change the pointer between the two. Without a source, the pattern
        // fixes only table id 0x3B and ignores the other 11 bytes.
        if (const ORXTABLE_DsmccFilterSource source = gpfDsmccFilterSource.load()) {
            source(p.match, p.mask, 16);
        } else {
            p.match[0] = 0x3B;
            memset(p.mask + 1, 0xFF, 11);
        }
        return p;
    }
    p.match[0] = r->ui1TableId;
    u16 code = q.ui2TableIdCode;
    bool eitWindow = q.i4Kind == ORXTABLE_EIT &&
                     (q.ui4Mode == ORXTABLE_MODE_WINDOW || q.ui4Mode == ORXTABLE_MODE_DISTINCT) &&
                     (code == 0x150 || code == 0x160);
    // Ignoring the low four bits turns base 0x50 into the range 0x50 to 0x5F. For code 0x40,
    // ignoring only bit 0 of 0x4E accepts both 0x4E and 0x4F, the actual and other
    // present/following tables.
    if (code == 0x170 || code == 0x180 || eitWindow) p.mask[0] = 0x0F;
    else if (code == 0x40 && q.i4Kind == ORXTABLE_EIT) p.mask[0] = 0x01;
    if (q.ui4ExtensionFilter == 1) {
        p.match[1] = (u8)(q.ui4Extension >> 8);
        p.match[2] = (u8)q.ui4Extension;
    } else {
        // Without an extension filter both bytes are ignored, yet they stay within the depth so
        // that the version byte can follow at index 3.
        p.mask[1] = 0xFF;
        p.mask[2] = 0xFF;
    }
    p.depth = 3;
    if (kind.bCurrentNext || q.ui4VersionFilter == 1) {
        p.depth = 4;
        // Starts with the whole byte ignored, and the two steps below open only the bits they
        // compare. Current_next alone therefore ends with match 0x01 and mask 0xFE.
        p.mask[3] = 0xFF;
        if (q.ui4VersionFilter == 1) {
            // The version sits in bits 1 to 5. Version 5 gives match 0x0A and mask 0xC1, and with
            // current_next added these become 0x0B and 0xC0. Negating 0x3E inverts the test for
            // the version bits alone, so current_next must still match.
            p.match[3] = (u8)((q.ui4Version & 0x1F) << 1);
            p.mask[3] = 0xC1;
            if (q.ui4VersionMustDiffer == 1) p.negate[3] = 0x3E;
        }
        if (kind.bCurrentNext) {
            p.match[3] |= 0x01;
            p.mask[3] &= (u8)~0x01;
        }
    }
    return p;
}

// ---- shared mode-3 EIT filters ----

bool SharesFilters(const ORXTABLE_RequestParams& p) {
    return p.i4Kind == ORXTABLE_EIT && p.ui4Mode == ORXTABLE_MODE_DISTINCT;
}

// Copies the shared task and filter into the request, so the code that serves it need not know
// they are shared, and counts it as a user. From here a failed creation must go through
// ReleaseDmxChannel, which takes that user off again.
void JoinSharedContext(ORXTABLE_Request* r, ORXTABLE_SharedFilter* shared) {
    r->ui4ContextType = shared->ui4ContextType;
    r->ui1ContextReady = shared->ui1ContextReady;
    r->pstTaskSem = shared->pstTaskSem;
    r->hTask = shared->hTask;
    r->ui2TaskPriority = shared->ui2TaskPriority;
    r->ui1Bookkeeping = shared->ui1Bookkeeping;
    r->i1Filter = (i8)shared->ui1Filter;
    r->pstShared = shared;
    ++shared->ui2Users;
}

// ---- channels and filters ----

u32 CheckDmxChannelExist(ORXTABLE_DmxContext* ctx, u32 pid, ORXTABLE_ChannelEntry** entry) {
    // Callers such as GetRequestDmxChannel already hold this mutex and take it again here, so it
    // has to be recursive. The entry handed out stays valid only while the caller keeps its own
    // hold.
    ORXOS_MutexLock(ctx->pstMutex);
    u32 rc = 2;
    for (ORXTABLE_ChannelEntry* e = ctx->pstHead; e; e = e->pstNext) {
        if (e->ui4Pid == pid) {
            *entry = e;
            rc = 0;
            break;
        }
    }
    ORXOS_MutexUnLock(ctx->pstMutex);
    return rc;
}

// Caller holds the context mutex. The entry is freed here, so no pointer to it may be used
// afterwards.
void UnlinkEntry(ORXTABLE_DmxContext* ctx, ORXTABLE_ChannelEntry* e) {
    if (e->pstPrev) e->pstPrev->pstNext = e->pstNext;
    else ctx->pstHead = e->pstNext;
    if (e->pstNext) e->pstNext->pstPrev = e->pstPrev;
    else ctx->pstTail = e->pstPrev;
    --ctx->ui4Entries;
    ORXDEMUX_MemFree(e);
}

// Opens a section channel on the request's PID and lists it with one user. On failure it gives
// back whatever it had obtained and leaves i1Channel at -1, so the later teardown has no channel
// to release. Gives 4 for lack of memory, 1 for a demux refusal.
u32 CreateChannelInDmx(ORXTABLE_DmxContext* ctx, ORXTABLE_Request* r, const KindInfo& kind) {
    ORXTABLE_ChannelEntry* e = (ORXTABLE_ChannelEntry*)ORXTABLE_Alloc(sizeof(ORXTABLE_ChannelEntry));
    if (!e) return 4;
    // The size class comes from the request that opens the channel. Later requests on the same PID
    // join it as it is.
    ORXDEMUX_ChannelRequest request = {ORXDEMUX_CHANNEL_KIND_SECTION, 1, kind.ui4SizeClass};
    u8 channel = 0;
    if (ORXDEMUX_AllocateSecChannel(ctx->ui1Demux, &request, &channel, 0, (u32)r->stParams.i4Kind) != 0) {
        ORXDEMUX_MemFree(e);
        return 1;
    }
    if (ORXDEMUX_SetChanPid(ctx->ui1Demux, channel, r->ui4Pid) != 0 ||
        ORXDEMUX_RegisterChannelCallBack(ctx->ui1Demux, channel, ORXTABLE_DMXRequestCallback) != 0) {
        ORXDEMUX_FreeChan(ctx->ui1Demux, channel);
        ORXDEMUX_MemFree(e);
        return 1;
    }
    e->ui4Pid = r->ui4Pid;
    e->ui1Channel = channel;
    e->ui4Users = 1;
    e->pstPrev = ctx->pstTail;
    if (ctx->pstTail) ctx->pstTail->pstNext = e;
    else ctx->pstHead = e;
    ctx->pstTail = e;
    ++ctx->ui4Entries;
    r->i1Channel = (i8)channel;
    return 0;
}

// Requests on one PID of a demux share a channel and keep their own filters: an SDT and a BAT
// request both use PID 0x11, giving one entry with ui4Users 2. The mutex spans search and
// creation, so two callers cannot both open a channel for the same PID.
u32 GetRequestDmxChannel(ORXTABLE_DmxContext* ctx, ORXTABLE_Request* r, const KindInfo& kind) {
    ORXOS_MutexLock(ctx->pstMutex);
    ORXTABLE_ChannelEntry* e = nullptr;
    u32 rc = 0;
    if (CheckDmxChannelExist(ctx, r->ui4Pid, &e) == 0) {
        ++e->ui4Users;
        r->i1Channel = (i8)e->ui1Channel;
    } else {
        rc = CreateChannelInDmx(ctx, r, kind);
    }
    ORXOS_MutexUnLock(ctx->pstMutex);
    return rc;
}

// The filter's client data is the request id: the serving task looks the request up by it,
// so a section of a deleted request never reaches another that reuses its channel or filter.
u32 GetRequestDmxFilter(ORXTABLE_DmxContext* ctx, ORXTABLE_Request* r, const KindInfo& kind) {
    if (r->pstShared) return 0;   // took the shared filter with its context
    u8 filter = 0;
    // A filter belongs to a channel, so GetRequestDmxChannel must have set i1Channel first.
    if (ORXDEMUX_FilterAlloc(ctx->ui1Demux, (u8)r->i1Channel, &filter) != 0) return 1;
    Pattern p = MakeDmxFilterData(r, kind);
    if (ORXDEMUX_SetFilter(ctx->ui1Demux, (u8)r->i1Channel, filter, r->ui4RequestId, p.depth, p.match, p.mask,
                           p.negate) != 0) {
        ORXDEMUX_FreeFilter(ctx->ui1Demux, filter);
        return 1;
    }
    // Stored before the shared record is made, because that record copies it. If the record cannot
    // be created, pstShared stays null and RemoveRequest frees this filter as an unshared one.
    r->i1Filter = (i8)filter;
    if (!SharesFilters(r->stParams)) return 0;
    r->pstShared = ORXTABLE_DmxFilterInfoCreate(r);
    return r->pstShared ? 0 : 5;
}

// ---- serving contexts ----

u32 CreateRequestCntxt(ORXTABLE_DmxContext* ctx, ORXTABLE_Request* r, const KindInfo& kind) {
    // Searched before anything is created, so a match saves both the task and the filter.
    // GetRequestDmxFilter sees pstShared and then programs nothing.
    ORXTABLE_SharedFilter* shared = SharesFilters(r->stParams) ? ORXTABLE_DmxFilterInfoPresenceSearch(&r->stParams) : nullptr;
    if (shared) {
        JoinSharedContext(r, shared);
        return 0;
    }
    if (!kind.bOwnTask) {
        // The demux's common task serves this kind. It belongs to the context, so
        // RemoveRequestCntxt leaves it running for type 0.
        r->ui4ContextType = 0;
        r->hTask = ctx->hTask;
        r->ui1ContextReady = 1;
        return 0;
    }
    r->ui4ContextType = 1;
    r->ui2TaskPriority = ORXTABLE_OWN_TASK_PRIORITY;
    r->pstTaskSem = ORXOS_CreateSemaphore(0, 0);
    if (!r->pstTaskSem) return 5;
    ORXOS_TaskParams params = {ORXTABLE_RequestSpecificTask, r, 16384, ORXTABLE_OWN_TASK_PRIORITY,
                               "OrxTable_ReqSpecTask", 1, 0, 0, sizeof(ORXTABLE_TaskMessage), ORXTABLE_OWN_QUEUE};
    r->hTask = ORXOS_TaskCreate(&params);
    if (!r->hTask) {
        ORXOS_SemaphoreDelete(r->pstTaskSem);
        r->pstTaskSem = nullptr;
        return 5;
    }
    ORXOS_TaskResume(r->hTask);
    // Start handshake: the creator signals gsemTableReq and then waits for the request's own
    // semaphore. RequestCreate holds both table locks during the wait, so whatever signals
    // pstTaskSem must do so without needing them.
    ORXOS_SemaphoreSignal(gsemTableReq);
    ORXOS_Semaphorewait(r->pstTaskSem);
    r->ui1ContextReady = 1;
    return 0;
}

// Ends an own task: both table locks are released before the end message, which waits for
// room that the task can only make with those locks free; then the task empties its queue and
// signals, and the task and its semaphore go.
void RemoveRequestCntxt(ORXTABLE_Request* r) {
    r->ui1ContextReady = 0;   // no section is handed to the task from here on
    if (r->pstShared) {
        // Others still share the task: it ends with the last of them.
        r->pstShared = nullptr;
        r->hTask = nullptr;
        r->pstTaskSem = nullptr;
        return;
    }
    // Type 0 requests borrowed the demux task and have nothing to end. A null hTask means creation
    // failed before the task existed, and CreateRequestCntxt has then already dealt with the
    // semaphore.
    if (r->ui4ContextType != 1 || !r->hTask) return;
    ORXTABLE_TaskMessage end = {};
    end.ui4Type = ORXTABLE_MSG_END;
    ORXTABLE_HeldLocks held = ORXTABLE_ReleaseTableLocks();
    bool posted = ORXOS_TaskMessageSend(r->hTask, &end) == 0;
    if (posted) {
        ORXOS_Semaphorewait(r->pstTaskSem);
    } else {
        ORX_TRACE_ERR("end message for request %u not posted\n", (unsigned)r->ui4RequestId);
    }
    ORXTABLE_RetakeTableLocks(held);
    if (posted) ORXOS_TaskDelete(r->hTask);
    ORXOS_SemaphoreDelete(r->pstTaskSem);
    r->hTask = nullptr;
    r->pstTaskSem = nullptr;
}

u32 ReleaseDmxChannel(ORXTABLE_DmxContext* ctx, ORXTABLE_Request* r) {
    ORXOS_MutexLock(ctx->pstMutex);
    u32 rc = 0;
    ORXTABLE_SharedFilter* shared = r->pstShared;
    // With two sharers the first release leaves one user, so the record, the filter and pstShared
    // all stay. The second deletes the record and clears pstShared, which makes the code below
    // free the filter and RemoveRequestCntxt end the task.
    if (shared && --shared->ui2Users == 0) {
        ORXTABLE_DmxFilterInfoDelete(shared);
        r->pstShared = nullptr;   // the last user: its context goes with it
    }
    if (r->i1Filter >= 0 && !r->pstShared) ORXDEMUX_FreeFilter(ctx->ui1Demux, (u8)r->i1Filter);
    r->i1Filter = -1;
    ORXTABLE_ChannelEntry* e = nullptr;
    // Creation failed before a channel was obtained, so there is no user to take off.
    if (r->i1Channel < 0) {
        rc = 0;
    } else if (CheckDmxChannelExist(ctx, r->ui4Pid, &e) != 0) {
        rc = 2;
    } else if (e->ui4Users <= 1) {
        // The entry is unlinked even when the demux refuses to free the channel; the refusal is
        // only reported as 1.
        if (ORXDEMUX_FreeChan(ctx->ui1Demux, e->ui1Channel) != 0) rc = 1;
        UnlinkEntry(ctx, e);
    } else {
        --e->ui4Users;
    }
    r->i1Channel = -1;
    ORXOS_MutexUnLock(ctx->pstMutex);
    return rc;
}

// The comparisons with head and tail leave the list ends alone when the request was never linked.
// The caller keeps ui4TableNbRequest in step.
void UnlinkRequest(ORXTABLE_Request* r) {
    if (r->pstPrev) r->pstPrev->pstNext = r->pstNext;
    else if (pstTableReqListStruct == r) pstTableReqListStruct = r->pstNext;
    if (r->pstNext) r->pstNext->pstPrev = r->pstPrev;
    else if (pstTableLastReqEltStruct == r) pstTableLastReqEltStruct = r->pstPrev;
    r->pstNext = r->pstPrev = nullptr;
}

void AppendRequest(ORXTABLE_Request* r) {
    r->pstPrev = pstTableLastReqEltStruct;
    if (pstTableLastReqEltStruct) pstTableLastReqEltStruct->pstNext = r;
    else pstTableReqListStruct = r;
    pstTableLastReqEltStruct = r;
    ++ui4TableNbRequest;
}

u32 StopRequestLocked(ORXTABLE_Request* r);

// Full teardown, for a listed request and for one whose creation failed halfway. If stopping fails
// it returns early with the request intact and still listed. After that point an error from the
// channel release does not halt the teardown, and the request is freed. Both table locks are held
// on entry.
u32 RemoveRequest(ORXTABLE_Request* r, bool listed) {
    if (r->i1Started == 1) {
        u32 rc = StopRequestLocked(r);
        if (rc != 0) return rc;
    }
    if (r->pstTimer) ORXTABLE_DeleteRequestTimer(r->pstTimer);
    r->pstTimer = nullptr;
    ORXTABLE_DmxContext* ctx = ContextOf(Demux8(r));
    // The channel and filter go before the task, so the demux has no more sections to deliver for
    // an unshared request when its queue is drained.
    u32 rc = ctx ? ReleaseDmxChannel(ctx, r) : 0;
    RemoveRequestCntxt(r);
    // Marks and stored sections are freed only after the own task has ended, as that task works on
    // them.
    ORXDEMUX_MemFree(r->pui4DistinctMarks);
    ORXTABLE_ClearDataStoredForRequest(r, 1);
    if (listed) {
        UnlinkRequest(r);
        --ui4TableNbRequest;
    }
    ORXDEMUX_MemFree(r);
    return rc;
}

// Enables only what is not yet running: the filter for its first started user and the channel for
// its first started user. Gives 2 without a demux context or channel entry, 1 when the demux
// refuses, else the timer's result. Both table locks are held.
u32 StartRequestLocked(ORXTABLE_Request* r) {
    ORXTABLE_DmxContext* ctx = ContextOf(Demux8(r));
    ORXTABLE_ChannelEntry* e = nullptr;
    if (!ctx) return 2;
    ORXOS_MutexLock(ctx->pstMutex);
    u32 rc = CheckDmxChannelExist(ctx, r->ui4Pid, &e) == 0 ? 0 : 2;
    // An unshared filter has exactly one user and is switched on each time. A shared one is
    // already enabled when another sharer has started.
    bool firstOnFilter = !r->pstShared || r->pstShared->ui2StartedUsers == 0;
    if (rc == 0 && firstOnFilter && ORXDEMUX_ControlFilter(ctx->ui1Demux, (u8)r->i1Filter, ORXDEMUX_ENABLE) != 0) rc = 1;
    if (rc == 0 && e->ui4StartedUsers == 0 && ORXDEMUX_ControlChannel(ctx->ui1Demux, e->ui1Channel, ORXDEMUX_ENABLE) != 0) {
        rc = 1;
    }
    if (rc == 0) ++e->ui4StartedUsers;
    if (rc == 0 && r->pstShared) ++r->pstShared->ui2StartedUsers;
    ORXOS_MutexUnLock(ctx->pstMutex);
    if (rc == 0 && r->pstTimer) rc = ORXTABLE_StartRequestTimer(r->pstTimer);
    if (rc != 0) {
        ORX_TRACE_FIXED("table_requests", "-E>Timer start fail T[%u]E[%#X]\n",
                    (unsigned)(uintptr_t)r->pstTimer, (unsigned)rc);
        return rc;
    }
    r->i1Started = 1;
    return 0;
}

// Mirror of the start, in the order timer, filter, channel. The early returns come before the
// counts change, so the request still counts as started after them. Both table locks are held.
u32 StopRequestLocked(ORXTABLE_Request* r) {
    if (r->pstTimer && r->pstTimer->i1Running) {
        u32 rc = ORXTABLE_StopRequestTimer(r->pstTimer);
        if (rc != 0) return rc;
    }
    ORXTABLE_DmxContext* ctx = ContextOf(Demux8(r));
    if (!ctx) return 2;
    // With two started sharers the first stop leaves the filter enabled for the other, and only
    // the stop that finds the count at 1 disables it.
    bool lastOnFilter = !r->pstShared || r->pstShared->ui2StartedUsers <= 1;
    if (lastOnFilter && ORXDEMUX_ControlFilter(ctx->ui1Demux, (u8)r->i1Filter, ORXDEMUX_DISABLE) != 0) return 1;
    ORXOS_MutexLock(ctx->pstMutex);
    ORXTABLE_ChannelEntry* e = nullptr;
    u32 rc = CheckDmxChannelExist(ctx, r->ui4Pid, &e) == 0 ? 0 : 2;
    if (rc == 0 && e->ui4StartedUsers == 1 && ORXDEMUX_ControlChannel(ctx->ui1Demux, e->ui1Channel, ORXDEMUX_DISABLE) != 0) {
        rc = 1;
    }
    if (rc == 0) {
        r->i1Started = 0;
        // The zero checks keep the unsigned counters from wrapping to a huge value, which would
        // make the channel or filter look in use for good.
        if (e->ui4StartedUsers) --e->ui4StartedUsers;
        if (r->pstShared && r->pstShared->ui2StartedUsers) --r->pstShared->ui2StartedUsers;
    }
    ORXOS_MutexUnLock(ctx->pstMutex);
    return rc;
}

// Looks up a request of the client under both locks; 2 when it is unknown or another's.
u32 OwnRequest(u32 clientId, u32 requestId, ORXTABLE_Request** request) {
    // Comparing the owner keeps one client from driving another's request by its id. The pointer
    // handed out is valid only while the caller holds the request lock.
    ORXTABLE_ClientRecord* client = nullptr;
    if (ORXTABLE_FindClientInClientList(clientId, &client) != 0) return 2;
    if (ORXTABLE_FindRequestInRequestList(requestId, request) != 0) return 2;
    return (*request)->ui4ClientId == clientId ? 0 : 2;
}

// Starts one serving task per demux and waits for each before going on. The context's address is
// passed to the task, so the array must not move while the tasks live.
u32 InitDmxCntxt() {
    for (u32 i = 0; i < gui4TableDmxCount; ++i) {
        ORXTABLE_DmxContext& ctx = pstTableDmxCntxtEltStruct[i];
        ctx.ui1Demux = gpu1TableDemuxList[i];
        ctx.pstSync = ORXOS_CreateSemaphore(0, 0);
        ctx.pstMutex = ORXOS_CreateMutex(0);
        if (!ctx.pstSync || !ctx.pstMutex) return 5;
        ctx.pstStart = ORXOS_CreateSemaphore(0, 0);
        ORXOS_TaskParams params = {ORXTABLE_DMXTask, &ctx, 16384, ORXTABLE_DMX_TASK_PRIORITY, "Table_Dmxtask", 1,
                                   0, 0, sizeof(ORXTABLE_TaskMessage), ORXTABLE_DMX_QUEUE};
        ctx.hTask = ctx.pstStart ? ORXOS_TaskCreate(&params) : nullptr;
        if (!ctx.hTask) return 5;
        ORXOS_TaskResume(ctx.hTask);
        // The task handle is stored in the context before this signal, so a task that waits for
        // pstStart finds it set. pstSync then reports back.
        ORXOS_SemaphoreSignal(ctx.pstStart);
        ORXOS_Semaphorewait(ctx.pstSync);
    }
    return 0;
}

}  // namespace

void* ORXTABLE_Alloc(u32 size) {
    void* p = ORXDEMUX_MemAlloc(size);
    // Callers rely on the zeros: a new request starts unshared, not started, without a timer and
    // with null links.
    if (p) memset(p, 0, size);
    return p;
}

void ORXTABLE_LockTables(void) {
    // Recursive, so a caller that already holds one or both may call this. A caller holding only
    // the request mutex must not, as that would reverse the lock order.
    ORXOS_MutexLock(mutexTableClient);
    ORXOS_MutexLock(mutexTableRequest);
}

void ORXTABLE_UnlockTables(void) {
    ORXOS_MutexUnLock(mutexTableRequest);
    ORXOS_MutexUnLock(mutexTableClient);
}

// Gives -1 when the id is unknown, while the request search gives 2. The out pointer may be null
// when only existence matters, as in RequestCreate.
i32 ORXTABLE_FindClientInClientList(u32 clientId, ORXTABLE_ClientRecord** client) {
    ORXOS_MutexLock(mutexTableClient);
    i32 rc = -1;
    for (ORXTABLE_ClientRecord* c = pstTableClientListStruct; c; c = c->pstNext) {
        if (c->ui4ClientId == clientId) {
            if (client) *client = c;
            rc = 0;
            break;
        }
    }
    ORXOS_MutexUnLock(mutexTableClient);
    return rc;
}

u32 ORXTABLE_FindRequestInRequestList(u32 requestId, ORXTABLE_Request** request) {
    ORXOS_MutexLock(mutexTableRequest);
    u32 rc = 2;
    for (ORXTABLE_Request* r = pstTableReqListStruct; r; r = r->pstNext) {
        if (r->ui4RequestId == requestId) {
            if (request) *request = r;
            rc = 0;
            break;
        }
    }
    ORXOS_MutexUnLock(mutexTableRequest);
    return rc;
}

// The extension is compared as 16 bits and the version as 8, the widths they are stored in. Both
// are compared even when their filter flags are off, so requests differing only in an ignored
// version do not share. Null parameters give null.
ORXTABLE_SharedFilter* ORXTABLE_DmxFilterInfoPresenceSearch(const ORXTABLE_RequestParams* p) {
    ORXOS_MutexLock(mutexTableRequest);
    ORXTABLE_SharedFilter* found = nullptr;
    for (ORXTABLE_SharedFilter* f = pstTableSharedFilterList; f && !found && p; f = f->pstNext) {
        if (f->i1Demux == (i8)(p->i4Demux & 0xFF) && f->ui2TableIdCode == p->ui2TableIdCode &&
            f->i2Extension == (i16)p->ui4Extension && f->ui1Version == (u8)p->ui4Version &&
            f->ui1ExtensionFilter == (u8)p->ui4ExtensionFilter && f->ui1VersionFilter == (u8)p->ui4VersionFilter) {
            found = f;
        }
    }
    ORXOS_MutexUnLock(mutexTableRequest);
    return found;
}

// Copies the context and filter of the request, so both must be complete. The memory is zeroed, so
// ui2StartedUsers begins at 0 and the first start enables the filter.
ORXTABLE_SharedFilter* ORXTABLE_DmxFilterInfoCreate(const ORXTABLE_Request* r) {
    auto* f = (ORXTABLE_SharedFilter*)ORXTABLE_Alloc(sizeof(ORXTABLE_SharedFilter));
    if (!f) return nullptr;
    const ORXTABLE_RequestParams& p = r->stParams;
    f->i1Demux = (i8)(p.i4Demux & 0xFF);
    f->ui2TableIdCode = p.ui2TableIdCode;
    f->i2Extension = (i16)p.ui4Extension;
    f->ui1Version = (u8)p.ui4Version;
    f->ui1ExtensionFilter = (u8)p.ui4ExtensionFilter;
    f->ui1VersionFilter = (u8)p.ui4VersionFilter;
    f->ui1Filter = (u8)r->i1Filter;
    f->ui2Users = 1;
    f->ui4ContextType = r->ui4ContextType;
    f->ui1ContextReady = r->ui1ContextReady;
    f->pstTaskSem = r->pstTaskSem;
    f->hTask = r->hTask;
    f->ui2TaskPriority = r->ui2TaskPriority;
    f->ui1Bookkeeping = r->ui1Bookkeeping;
    f->ui4DataId = r->ui4RequestId;
    ORXOS_MutexLock(mutexTableRequest);
    f->pstPrev = pstTableLastSharedFilter;
    if (pstTableLastSharedFilter) pstTableLastSharedFilter->pstNext = f;
    else pstTableSharedFilterList = f;
    pstTableLastSharedFilter = f;
    ORXOS_MutexUnLock(mutexTableRequest);
    return f;
}

void ORXTABLE_DmxFilterInfoDelete(ORXTABLE_SharedFilter* f) {
    if (!f) return;
    ORXOS_MutexLock(mutexTableRequest);
    if (f->pstPrev) f->pstPrev->pstNext = f->pstNext;
    else pstTableSharedFilterList = f->pstNext;
    if (f->pstNext) f->pstNext->pstPrev = f->pstPrev;
    else pstTableLastSharedFilter = f->pstPrev;
    ORXOS_MutexUnLock(mutexTableRequest);
    ORXDEMUX_MemFree(f);
}

// If request 7 programmed the filter, request 9 joined and 7 was deleted, sections still arrive
// with id 7. SharerOf(7) then gives 9. With several sharers, the oldest in the list is given.
ORXTABLE_Request* ORXTABLE_SharerOf(u32 dataId) {
    ORXOS_MutexLock(mutexTableRequest);
    ORXTABLE_Request* found = nullptr;
    for (ORXTABLE_Request* r = pstTableReqListStruct; r && !found; r = r->pstNext) {
        if (r->pstShared && r->pstShared->ui4DataId == dataId) found = r;
    }
    ORXOS_MutexUnLock(mutexTableRequest);
    return found;
}

u32 ORXTABLE_RequestDisplay(void) {
    ORXTABLE_LockTables();
    u32 n = 0;
    for (const ORXTABLE_Request* r = pstTableReqListStruct; r; r = r->pstNext) ++n;
    ORXTABLE_UnlockTables();
    return n;
}

u32 ORXTABLE_DiplayFilterInfo(void) {
    ORXTABLE_LockTables();
    u32 n = 0;
    for (const ORXTABLE_SharedFilter* f = pstTableSharedFilterList; f; f = f->pstNext) ++n;
    ORXTABLE_UnlockTables();
    return n;
}

// Counts how deeply this task holds each mutex, since nested calls add levels. When Terminate
// unregisters a client that has an own-task request, the client mutex is held three times and the
// request mutex once; releasing a single level would still block the ending task.
ORXTABLE_HeldLocks ORXTABLE_ReleaseTableLocks(void) {
    ORXOS_TaskHandle self = ORXOS_GetTaskId();
    ORXTABLE_HeldLocks held = {ORXOS_MutexOwnerCount(mutexTableClient, self),
                               ORXOS_MutexOwnerCount(mutexTableRequest, self)};
    for (u32 i = 0; i < held.ui4Request; ++i) ORXOS_MutexUnLock(mutexTableRequest);
    for (u32 i = 0; i < held.ui4Client; ++i) ORXOS_MutexUnLock(mutexTableClient);
    return held;
}

// Client levels are taken before request levels to keep the lock order. Other tasks may have
// changed the lists in the meantime.
void ORXTABLE_RetakeTableLocks(ORXTABLE_HeldLocks held) {
    for (u32 i = 0; i < held.ui4Client; ++i) ORXOS_MutexLock(mutexTableClient);
    for (u32 i = 0; i < held.ui4Request; ++i) ORXOS_MutexLock(mutexTableRequest);
}

extern "C" {

// A null source brings back the built-in pattern. Filters already programmed keep their pattern,
// as the source is read only when one is made.
void ORXTABLE_RegisterDsmccFilterSource(ORXTABLE_DsmccFilterSource source) { gpfDsmccFilterSource.store(source); }

// Must succeed before any other entry point is used, since they rely on the mutexes created here.
// A second call gives 6 and changes nothing.
u32 ORXTABLE_Init(void) {
    if (gbTableInit) return 6;
    gui4TableDmxCount = ORXDEMUX_GetNoOfPtisUsedWithFilters();
    // At least one element is requested, so a null result means lack of memory even when there are
    // no demuxes.
    pstTableDmxCntxtEltStruct =
        (ORXTABLE_DmxContext*)ORXTABLE_Alloc((gui4TableDmxCount ? gui4TableDmxCount : 1) * sizeof(ORXTABLE_DmxContext));
    if (!pstTableDmxCntxtEltStruct) return 4;
    mutexTableClient = ORXOS_CreateMutex(0);
    mutexTableRequest = ORXOS_CreateMutex(0);
    gsemTableReq = ORXOS_CreateSemaphore(0, 0);
    if (!mutexTableClient || !mutexTableRequest || !gsemTableReq) return 5;
    u8* list = nullptr;
    ORXDEMUX_GetDmxId(&gui1TableDemuxListCount, &list);
    if (!list) return 1;
    gpu1TableDemuxList = (u8*)ORXTABLE_Alloc(gui1TableDemuxListCount ? gui1TableDemuxListCount : 1);
    if (!gpu1TableDemuxList) return 5;
    // Works on a copy from here on, which Terminate frees without touching the demux manager's own
    // list.
    memcpy(gpu1TableDemuxList, list, gui1TableDemuxListCount);
    u32 rc = InitDmxCntxt();
    if (rc == 0) rc = ORXTABLE_InitTimerCntxt();
    if (rc != 0) return rc;
    pstTableReqListStruct = pstTableLastReqEltStruct = nullptr;
    pstTableClientListStruct = pstTableLastClientEltStruct = nullptr;
    ui4TableNbRequest = ui4TableNbClient = 0;
    gbTableInit = true;
    return 0;
}

// Unregisters the clients first, which deletes their requests while the demux tasks and contexts
// still exist. Then the tasks end, and the mutexes go last. Calling it when not initialised is
// harmless and gives 0.
u32 ORXTABLE_Terminate(void) {
    if (!gbTableInit) return 0;
    ORXOS_MutexLock(mutexTableClient);
    while (pstTableClientListStruct) {
        // A success removes the head, so the loop moves on. A failure would leave the same head in
        // place, and without the break the loop would never end.
        if (ORXTABLE_ClientUnRegister(pstTableClientListStruct->ui4ClientId) != 0) break;
    }
    ORXOS_MutexUnLock(mutexTableClient);
    for (u32 i = 0; i < gui4TableDmxCount; ++i) {
        ORXTABLE_DmxContext& ctx = pstTableDmxCntxtEltStruct[i];
        ORXTABLE_TaskMessage end = {};
        end.ui4Type = ORXTABLE_MSG_END;
        // The client mutex was released above, so a task that needs it can finish its queue and
        // reach the end message. pstSync is waited for only if the message was posted, as no
        // answer would come otherwise.
        if (ORXOS_TaskMessageSend(ctx.hTask, &end) == 0) ORXOS_Semaphorewait(ctx.pstSync);
        ORXOS_TaskDelete(ctx.hTask);
        ORXOS_Mutex_Delete(ctx.pstMutex);
        ORXOS_SemaphoreDelete(ctx.pstSync);
        ORXOS_SemaphoreDelete(ctx.pstStart);
    }
    ORXDEMUX_MemFree(pstTableDmxCntxtEltStruct);
    pstTableDmxCntxtEltStruct = nullptr;
    ORXTABLE_TerminateTimerCntxt();
    ORXOS_Mutex_Delete(mutexTableClient);
    ORXOS_Mutex_Delete(mutexTableRequest);
    ORXOS_SemaphoreDelete(gsemTableReq);
    ORXDEMUX_MemFree(gpu1TableDemuxList);
    gpu1TableDemuxList = nullptr;
    gbTableInit = false;
    return 0;
}

// Appends the client at the tail, which GetClientId depends on when it derives the next id. Every
// failure sets the caller's id to ORXTABLE_NO_ID, so a stale value cannot pass for a registration.
u32 ORXTABLE_ClientRegister(u32* clientId, ORXTABLE_ClientCallBack callback) {
    if (!clientId || !callback) {
        if (clientId) *clientId = ORXTABLE_NO_ID;
        return 2;
    }
    ORXOS_MutexLock(mutexTableClient);
    u32 id = 0;
    ORXTABLE_ClientRecord* c = GetClientId(&id) == 0 ? (ORXTABLE_ClientRecord*)ORXTABLE_Alloc(sizeof(ORXTABLE_ClientRecord)) : nullptr;
    if (!c) {
        ORXOS_MutexUnLock(mutexTableClient);
        *clientId = ORXTABLE_NO_ID;
        return 4;
    }
    c->ui4ClientId = id;
    c->pfCallback = callback;
    c->pstPrev = pstTableLastClientEltStruct;
    if (pstTableLastClientEltStruct) pstTableLastClientEltStruct->pstNext = c;
    else pstTableClientListStruct = c;
    pstTableLastClientEltStruct = c;
    ++ui4TableNbClient;
    ORXOS_MutexUnLock(mutexTableClient);
    *clientId = id;
    return 0;
}

// Deletes the client's requests and then its record, which is kept if a request reports an error.
// Gives -1 for an unknown client.
i32 ORXTABLE_ClientUnRegister(u32 clientId) {
    ORXOS_MutexLock(mutexTableClient);
    ORXTABLE_ClientRecord* c = nullptr;
    if (ORXTABLE_FindClientInClientList(clientId, &c) != 0) {
        ORXOS_MutexUnLock(mutexTableClient);
        return -1;
    }
    ORXTABLE_LockTables();
    i32 rc = 0;
    ORXTABLE_Request* r = pstTableReqListStruct;
    while (r && rc == 0) {
        ORXTABLE_Request* next = r->pstNext;
        if (r->ui4ClientId == clientId) rc = (i32)RemoveRequest(r, true);
        r = next;
    }
    ORXTABLE_UnlockTables();
    if (rc == 0) {
        if (c->pstPrev) c->pstPrev->pstNext = c->pstNext;
        else pstTableClientListStruct = c->pstNext;
        if (c->pstNext) c->pstNext->pstPrev = c->pstPrev;
        else pstTableLastClientEltStruct = c->pstPrev;
        --ui4TableNbClient;
        ORXDEMUX_MemFree(c);
    }
    ORXOS_MutexUnLock(mutexTableClient);
    return rc;
}

// Builds a request step by step: parameters, timer, serving context, channel, filter. It is
// returned stopped, and sections flow only after RequestStart. Each step runs only while rc is 0,
// and a failure at any of them goes to the same teardown.
i32 ORXTABLE_RequestCreate(u32 clientId, const ORXTABLE_RequestParams* params, u32 userParam, u32* requestId) {
    if (!params || !requestId) return 2;
    ORXTABLE_LockTables();
    i32 rc = 0;
    ORXTABLE_Request* r = nullptr;
    KindInfo kind = KindOf(params->i4Kind);
    ORXTABLE_DmxContext* ctx = nullptr;
    // The order matters: an id is drawn only once the client and the parameters are accepted, so
    // refused calls do not use up ids.
    if (ORXTABLE_FindClientInClientList(clientId, nullptr) != 0) rc = -1;
    else if (ValidateParams(params) != 0) rc = 2;
    else if (GetRequestId(requestId) != 0) rc = 4;
    else if (!(r = (ORXTABLE_Request*)ORXTABLE_Alloc(sizeof(ORXTABLE_Request)))) rc = 4;
    if (r) {
        r->ui4ClientId = clientId;
        r->ui4RequestId = *requestId;
        r->stParams = *params;
        r->ui4UserParam = userParam;
        // Zero is a valid version, channel and filter, so -1 marks them as not present.
        // ReleaseDmxChannel tests for this when creation stops early.
        r->i1VersionSeen = -1;
        r->i1Channel = -1;
        r->i1Filter = -1;
        if (params->ui4TimeoutMs != ORXTABLE_NO_TIMEOUT) rc = (i32)ORXTABLE_CreateRequestTimer(params->ui4TimeoutMs, r);
        // Kinds such as 22 pass validation but have no row, so they are refused here. The timer
        // made just above is removed by the shared failure path.
        if (rc == 0 && !kind.bValid) rc = 2;
        if (rc == 0) {
            r->ui4Pid = kind.ui4Pid == kPidOfRequest ? (u32)(i32)params->i2Pid : kind.ui4Pid;
            r->ui1TableId = params->i4Kind == ORXTABLE_EIT ? EitTableId(params->ui2TableIdCode) : kind.ui1TableId;
            // PAT has value 1, so it keeps books except in the mode that delivers every section.
            // CAT has 2 and does in all modes, TDT has 0 and never does.
            r->ui1Bookkeeping = kind.ui1Bookkeeping == 2 || (kind.ui1Bookkeeping == 1 && params->ui4Mode != ORXTABLE_MODE_EVERY);
            r->i1CurrentNext = kind.bCurrentNext ? 1 : 0;
            if (params->i4Kind == ORXTABLE_DDB) TRACE_Print("table: DDB request on PID 0x%x\n", (unsigned)r->ui4Pid);
            ctx = ContextOf(Demux8(r));
            rc = ctx ? (i32)CreateRequestCntxt(ctx, r, kind) : 2;
        }
        if (rc == 0) rc = (i32)GetRequestDmxChannel(ctx, r, kind);
        if (rc == 0) rc = (i32)GetRequestDmxFilter(ctx, r, kind);
        if (rc == 0) {
            // Listed last, and still under both locks, so lookups by id or by filter meet only
            // complete requests.
            AppendRequest(r);
        } else {
            RemoveRequest(r, false);
        }
    }
    if (rc != 0) Fail(__func__, __LINE__, (u32)rc);
    ORXTABLE_UnlockTables();
    return rc;
}

u32 ORXTABLE_RequestStart(u32 clientId, u32 requestId) {
    ORXTABLE_LockTables();
    ORXTABLE_Request* r = nullptr;
    u32 rc = OwnRequest(clientId, requestId, &r);
    // Starting twice would count the request twice in ui4StartedUsers, while one stop takes off
    // only one, so a second start is refused.
    if (rc == 0 && r->i1Started == 1) rc = 2;
    if (rc == 0) rc = StartRequestLocked(r);
    ORXTABLE_UnlockTables();
    return rc;
}

u32 ORXTABLE_RequestStop(u32 clientId, u32 requestId) {
    ORXTABLE_LockTables();
    ORXTABLE_Request* r = nullptr;
    u32 rc = OwnRequest(clientId, requestId, &r);
    if (rc == 0 && r->i1Started != 1) rc = 2;
    if (rc == 0) rc = StopRequestLocked(r);
    ORXTABLE_UnlockTables();
    return rc;
}

// Works on a started request too, since RemoveRequest stops it first. For a request with its own
// task the call blocks until that task has ended.
u32 ORXTABLE_RequestDelete(u32 clientId, u32 requestId) {
    ORXTABLE_LockTables();
    ORXTABLE_Request* r = nullptr;
    u32 rc = OwnRequest(clientId, requestId, &r);
    if (rc == 0) rc = RemoveRequest(r, true);
    ORXTABLE_UnlockTables();
    return rc;
}

// The sections come from the demux buffers and go back through FreeBuff, while the pointer array
// and the record are pool memory. A record without an array is accepted, and its count is then
// ignored.
u32 ORXTABLE_FreeBuffer(ORXTABLE_SectionArray* sections) {
    if (!sections) return 2;
    for (u32 i = 0; sections->ppu1Sections && i < sections->ui4Count; ++i) ORXDEMUX_FreeBuff(sections->ppu1Sections[i]);
    ORXDEMUX_MemFree(sections->ppu1Sections);
    ORXDEMUX_MemFree(sections);
    return 0;
}

// Hands out a copy the caller owns and gives back through ReleaseDemuxId. With no demuxes it is
// still a valid one-byte block with a count of 0.
u32 ORXTABLE_GetDemuxId(u8* count, u8** list) {
    if (!count || !list) return 2;
    u8* copy = (u8*)ORXTABLE_Alloc(gui1TableDemuxListCount ? gui1TableDemuxListCount : 1);
    if (!copy) return 5;
    memcpy(copy, gpu1TableDemuxList, gui1TableDemuxListCount);
    *count = gui1TableDemuxListCount;
    *list = copy;
    return 0;
}

u32 ORXTABLE_ReleaseDemuxId(u8* list) {
    if (!list) return 2;
    ORXDEMUX_MemFree(list);
    return 0;
}

// Called by the serving tasks after a mode-0 delivery or time-out, with both locks held.
u32 ORXTABLE_StopRequestFromTask(ORXTABLE_Request* request) {
    // A request that is already stopped counts as success here, unlike in RequestStop, because the
    // client may have stopped it before the task gets this far.
    return request->i1Started == 1 ? StopRequestLocked(request) : 0;
}

}  // extern "C"
