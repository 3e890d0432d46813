// Section-table manager: the serving tasks, section assembly, delivery and request timers.
#include <string.h>

#include <atomic>

#include "platform/os/timer.h"
#include "si/demux_manager.h"
#include "si/table_internal.h"

namespace {

// Maps a timer slot to the id of the request using it, with ORXTABLE_NO_ID for a free slot. Timer
// messages carry the slot, and PostTimeout finds the request through this table under the request
// mutex.
u32 gaui4TimerSlots[ORXTABLE_TIMER_SLOTS];
// Where the next search begins. Moving on after each use delays the reuse of a slot just given
// back.
u8 gui1NextTimerSlot = 0;
u32 gui4TimerStarts = 0;   // under the request mutex
// Shortens request time-outs by this factor. It is atomic because it is set and read without the
// mutex, and the setter keeps it from being 0, as it is used to divide.
std::atomic<u32> gui4TimeoutDivisor{1};
ORXOS_TaskHandle ghTimerTask = nullptr;
volatile u32 gui4TimerTerminate = 0;
// gsemTmrCntxt lets the new timer task go; on gpstTimerSync the task answers once when it runs and
// once when it has left its loop.
ORXOS_Semaphore* gpstTimerSync = nullptr;
ORXOS_Semaphore* gsemTmrCntxt = nullptr;

const u32 kTimerTaskEnd = 0xFFFFFFFFu;

// An expiry carries the slot and the start it belongs to: one still queued when its timer was
// restarted, or its slot taken by another request, names a start that is over and is ignored.
const u32 kSlotBits = 8;
// With 23 bits of start and 8 of slot the largest expiry is 0x7FFFFFFF, so it cannot be mistaken
// for the end value.
const u32 kStartMask = 0x7FFFFFu;   // keeps every expiry below kTimerTaskEnd
// Slot 5 on start 3 gives 0x305, which SlotOf and StartOf split again into 5 and 3. Slot numbers
// must stay below 256.
u32 ExpiryValue(const ORXTABLE_RequestTimer* t) { return t->ui4Slot | (t->ui4Start << kSlotBits); }
u32 SlotOf(u32 expiry) { return expiry & ((1u << kSlotBits) - 1); }
u32 StartOf(u32 expiry) { return (expiry >> kSlotBits) & kStartMask; }

// Everything a client callback needs, copied while the tables are locked, so that the call can be
// made after unlocking without touching the request or the client record.
struct Delivery {
    ORXTABLE_ClientCallBack pfCallback = nullptr;
    u32 ui4Client = 0;
    u32 ui4Request = 0;
    u32 ui4Status = 0;
    u32 ui4UserParam = 0;
    ORXTABLE_SectionArray* pstSections = nullptr;
    u32 ui4Kind = 0;
};

Delivery DeliveryFor(const ORXTABLE_Request* r, u32 status) {
    Delivery d;
    ORXTABLE_ClientRecord* client = nullptr;
    // A client that is gone leaves the callback null, and Deliver then calls nobody. pstSections
    // also starts null, so error and time-out reports carry no sections.
    if (ORXTABLE_FindClientInClientList(r->ui4ClientId, &client) == 0) d.pfCallback = client->pfCallback;
    d.ui4Client = r->ui4ClientId;
    d.ui4Request = r->ui4RequestId;
    d.ui4Status = status;
    d.ui4UserParam = r->ui4UserParam;
    d.ui4Kind = (u32)r->stParams.i4Kind;
    return d;
}

// Called with no table lock held.
void Deliver(const Delivery& d) {
    if (d.pfCallback) {
        // The callback receives the section array and takes it over; only without a callback is it
        // freed here.
        d.pfCallback(d.ui4Client, d.ui4Request, d.ui4Status, d.ui4UserParam, d.pstSections, d.ui4Kind);
    } else if (d.pstSections) {
        ORXTABLE_FreeBuffer(d.pstSections);
    }
}

void RestartTimer(ORXTABLE_Request* r) {
    if (!r->pstTimer) return;
    // Starting again gives the timer a new start number, so an expiry of the previous run still in
    // a queue no longer matches.
    if (r->pstTimer->i1Running) ORXTABLE_StopRequestTimer(r->pstTimer);
    ORXTABLE_StartRequestTimer(r->pstTimer);
}

// Passing 0 keeps the sections alive: their array now belongs to a delivery and the request merely
// forgets it.
void ResetCollection(ORXTABLE_Request* r) { ORXTABLE_ClearDataStoredForRequest(r, 0); }

// Number of slots for the request's array. A whole table with last section number 7 needs 8; a
// window needs its section count; the modes that deliver section by section need one.
u32 ArraySize(const ORXTABLE_Request* r, u8 last) {
    const ORXTABLE_RequestParams& p = r->stParams;
    switch (p.ui4Mode) {
    case ORXTABLE_MODE_WHOLE_ONCE:
    case ORXTABLE_MODE_WHOLE_REPEAT: return (u32)last + 1;
    case ORXTABLE_MODE_WINDOW: return p.i2FirstSection == -1 ? 1 : (u32)p.i2SectionCount;
    default: return 1;
    }
}

// Stores a section in the request's array. 0: the section is stored or, being a duplicate or
// outside the table or window, freed; *complete tells whether the table is ready. 2 or 5: not
// taken (the caller frees it).
u32 AddDataToRequest(ORXTABLE_Request* r, u32* complete, u8 version, u8 number, u8 last, u8* section) {
    const ORXTABLE_RequestParams& p = r->stParams;
    *complete = 0;
    bool windowed = p.ui4Mode == ORXTABLE_MODE_WINDOW || p.ui4Mode == ORXTABLE_MODE_DISTINCT;
    // Refuses window settings that cannot work: an open window (first section -1) must ask for
    // exactly one section, and a window with a fixed start must cover at least one.
    if (windowed && (p.i2FirstSection == -1 ? p.i2SectionCount != 1 && p.ui4Mode == ORXTABLE_MODE_WINDOW
                                            : p.i2SectionCount < 1)) {
        return 2;
    }
    if (!r->pstStored) {
        // The array is sized once, from the first section. ManageNewSection throws the collection
        // away when a non-EIT table changes its last number, and the next store then sizes it
        // anew.
        u32 size = ArraySize(r, last);
        r->pstStored = (ORXTABLE_SectionArray*)ORXTABLE_Alloc(sizeof(ORXTABLE_SectionArray));
        u8** slots = r->pstStored ? (u8**)ORXTABLE_Alloc(size * sizeof(u8*)) : nullptr;
        // Either both blocks exist or neither is kept, so a non-null pstStored can be relied on to
        // have its slots. The slots are tested for null without being cleared here, which needs
        // zeroed memory from ORXTABLE_Alloc.
        if (!slots) {
            ORXDEMUX_MemFree(r->pstStored);
            r->pstStored = nullptr;
            return 5;
        }
        r->pstStored->ui4Count = size;
        r->pstStored->ppu1Sections = slots;
        // The marks outlive a delivery, since clearing the collection does not touch them; this is
        // how a section already delivered is recognised later. If they cannot be allocated,
        // repeats are delivered again.
        if (p.ui4Mode == ORXTABLE_MODE_DISTINCT && !r->pui4DistinctMarks && p.i2SectionCount > 0) {
            r->pui4DistinctMarks = (u32*)ORXTABLE_Alloc((u32)p.i2SectionCount * sizeof(u32));
        }
    }
    u32 slot = 0;
    bool take = true;
    // Depends on the order of the mode constants: the two whole-table modes must have the lowest
    // values.
    if (p.ui4Mode <= ORXTABLE_MODE_WHOLE_REPEAT) {
        slot = number;
        take = slot < r->pstStored->ui4Count;
    } else if (windowed && p.i2FirstSection != -1) {
        // For a window starting at 8 with 4 sections, number 10 has position 2, while 12 has
        // position 4 and is not taken.
        i32 pos = (i32)number - p.i2FirstSection;
        take = pos >= 0 && pos < p.i2SectionCount;
        slot = p.ui4Mode == ORXTABLE_MODE_WINDOW ? (u32)(take ? pos : 0) : 0;
        // Asked only for a section inside the window, because the check also marks the section as
        // sent.
        if (take && p.ui4Mode == ORXTABLE_MODE_DISTINCT) take = ORXTABLE_bSectionAlreadySentCheck(number, r) == 0;
    }
    // A repeat or an unwanted section is used up here. Returning 0 tells the caller that the
    // buffer is no longer its own.
    if (!take || r->pstStored->ppu1Sections[slot]) {
        ORXDEMUX_FreeBuff(section);
        return 0;
    }
    r->pstStored->ppu1Sections[slot] = section;
    // The first stored section sets the version and last number against which ManageNewSection
    // compares the following ones.
    if (r->ui1StoredCount == 0) {
        r->i1VersionSeen = (i8)version;
        r->ui1LastSectionNumber = last;
    }
    r->ui1LastStored = number;
    // Counts filled slots only, as repeats returned above, so equality with the slot count means
    // that no section is lacking. Modes from DISTINCT upwards are complete with each stored
    // section.
    ++r->ui1StoredCount;
    *complete = p.ui4Mode >= ORXTABLE_MODE_DISTINCT || r->ui1StoredCount == r->pstStored->ui4Count;
    return 0;
}

// Version bookkeeping before the store. A section that is not the current table
// (current_next 0) is not taken as one: it is freed and reported nowhere (result 0, nothing
// complete). 2: refused by the version filter (not taken).
u32 ManageNewSection(ORXTABLE_Request* r, u32* complete, u8 version, u8 number, u8 last, u8* section) {
    const ORXTABLE_RequestParams& p = r->stParams;
    *complete = 0;
    // Byte 5 may be read because HandleSection has already parsed the header, which requires 8
    // bytes.
    if (r->i1CurrentNext && !(section[5] & 0x01)) {
        ORXDEMUX_FreeBuff(section);
        return 0;
    }
    // The wanted version is cut to the five bits a section can carry. When the version must
    // differ, this test lets the section through.
    if (p.ui4VersionFilter == 1 && p.ui4VersionMustDiffer != 1 && version != (p.ui4Version & 0x1F)) return 2;
    if (r->i1VersionSeen != -1) {
        bool otherVersion = (u8)r->i1VersionSeen != version;
        // Sections of an EIT may disagree on the last number without ending the collection; for
        // other tables a new last number means a changed table.
        bool otherLength = p.i4Kind != ORXTABLE_EIT && r->ui1LastSectionNumber != last;
        // Frees what was collected, so two versions are not mixed: with sections 0 and 1 of
        // version 4 stored, a section of version 5 discards both and begins a new collection.
        if (otherVersion || otherLength) ORXTABLE_ClearDataStoredForRequest(r, 1);
    }
    return AddDataToRequest(r, complete, version, number, last, section);
}

bool IsWindowedEit(const ORXTABLE_Request* r) {
    return r->stParams.i4Kind == ORXTABLE_EIT &&
           (r->stParams.ui4Mode == ORXTABLE_MODE_WINDOW || r->stParams.ui4Mode == ORXTABLE_MODE_DISTINCT);
}

// The request a section message is for: the one its filter was programmed for, or one still
// sharing that filter. Windowed EIT requests on one filter each take the sections of their own
// window. Both table locks held.
u32 ServingRequest(const ORXTABLE_TaskMessage& msg, ORXTABLE_ClientRecord** client, ORXTABLE_Request** r) {
    if (!ORXTABLE_SharerOf(msg.ui4RequestId)) {
        u32 rc = ORXTABLE_RecoverClientAndRequest(ORXTABLE_LOOKUP_BY_ID, msg.ui4RequestId, msg.ui1Channel,
                                                  msg.ui1Filter, msg.pu1Section, msg.ui4Length, client, r);
        // A windowed EIT request found by its id may not want this section number, so the search
        // goes on by filter and window. Other requests are settled here.
        if (rc != 0 || !IsWindowedEit(*r)) return rc;
    }
    return ORXTABLE_RecoverClientAndRequest(ORXTABLE_LOOKUP_BY_FILTER, msg.ui4RequestId, msg.ui1Channel, msg.ui1Filter,
                                            msg.pu1Section, msg.ui4Length, client, r);
}

// Runs in the shared demux task or in a request's own task. It must free the section, store it or
// have it taken on each path, and it unlocks the tables before calling the client.
void HandleSection(const ORXTABLE_TaskMessage& msg, bool ownTask) {
    ORXTABLE_LockTables();
    ORXTABLE_Request* r = nullptr;
    ORXTABLE_ClientRecord* client = nullptr;
    // The request may have been stopped or removed while the message was queued, so it is looked
    // up again and its section dropped if nobody wants it.
    if (ServingRequest(msg, &client, &r) != 0 || r->i1Started != 1) {
        ORXDEMUX_FreeBuff(msg.pu1Section);
        ORXTABLE_UnlockTables();
        return;
    }
    u32 complete = 0;
    u32 rc;
    if (r->ui1Bookkeeping) {
        u8 version, number, last;
        // A section too short for its header is dropped without a report, and the request goes on
        // waiting.
        if (ORXTABLE_ParseSectionAndRecoverInfo(msg.pu1Section, msg.ui4Length, &version, &number, &last) != 0) {
            ORXDEMUX_FreeBuff(msg.pu1Section);
            ORXTABLE_UnlockTables();
            return;
        }
        rc = ManageNewSection(r, &complete, version, number, last, msg.pu1Section);
        if (rc != 0) {
            // A non-zero result means the section was not taken, so it is still ours to free.
            ORXDEMUX_FreeBuff(msg.pu1Section);
            if (!ownTask && r->pstTimer && r->pstTimer->i1Running) ORXTABLE_StopRequestTimer(r->pstTimer);
            Delivery d = DeliveryFor(r, ORXTABLE_ERROR);
            ORXTABLE_UnlockTables();
            Deliver(d);
            return;
        }
    } else {
        // Without bookkeeping the section counts as number 0 of a table whose last number is 0, so
        // in the whole-table modes the array has one slot and one section completes it.
        rc = AddDataToRequest(r, &complete, 1, 0, 0, msg.pu1Section);
        if (rc != 0) ORXDEMUX_FreeBuff(msg.pu1Section);
    }
    if (rc != 0 || !complete) {
        ORXTABLE_UnlockTables();
        return;
    }
    Delivery d = DeliveryFor(r, ORXTABLE_COMPLETE);
    if (d.pfCallback) {
        // The order matters: the array pointer moves into the delivery first, then the reset
        // clears the request's copy. The other way round the sections would be lost.
        d.pstSections = r->pstStored;
        ResetCollection(r);
    } else {
        ORXTABLE_ClearDataStoredForRequest(r, 1);
    }
    // A one-time request ends with its table, while the repeating modes begin a new waiting
    // period. Window and distinct requests keep their timer as it is.
    if (r->stParams.ui4Mode == ORXTABLE_MODE_WHOLE_ONCE) ORXTABLE_StopRequestFromTask(r);
    else if (r->stParams.ui4Mode == ORXTABLE_MODE_WHOLE_REPEAT || r->stParams.ui4Mode == ORXTABLE_MODE_EVERY) RestartTimer(r);
    ORXTABLE_UnlockTables();
    Deliver(d);
}

// Discards a partly collected table, restarts or stops the request according to its mode, and then
// reports the time-out to the client without sections.
void HandleTimeout(const ORXTABLE_TaskMessage& msg) {
    ORXTABLE_LockTables();
    ORXTABLE_Request* r = nullptr;
    if (ORXTABLE_FindRequestInRequestList(msg.ui4RequestId, &r) != 0 || r->i1Started != 1) {
        ORXTABLE_UnlockTables();
        return;
    }
    ORXTABLE_ClearDataStoredForRequest(r, 1);
    u32 mode = r->stParams.ui4Mode;
    if (mode == ORXTABLE_MODE_WHOLE_REPEAT || mode == ORXTABLE_MODE_EVERY) RestartTimer(r);
    else ORXTABLE_StopRequestFromTask(r);
    // Still reads the request after it may have been stopped, so ORXTABLE_StopRequestFromTask has
    // to leave the record in place.
    Delivery d = DeliveryFor(r, ORXTABLE_TIMEOUT);
    ORXTABLE_UnlockTables();
    Deliver(d);
}

// Returns false on the end message.
bool Serve(const ORXTABLE_TaskMessage& msg, bool ownTask) {
    switch (msg.ui4Type) {
    case ORXTABLE_MSG_SECTION: HandleSection(msg, ownTask); return true;
    case ORXTABLE_MSG_TIMEOUT: HandleTimeout(msg); return true;
    // Sections still queued behind the end message own buffers, which are freed here before the
    // task leaves its loop.
    case ORXTABLE_MSG_END: ORXTABLE_TrashMessageQueue(nullptr); return false;
    default: return true;
    }
}

// Searches once round the table from the position after the last slot given out; -1 when all are
// taken. Called with the request mutex held.
i32 FindFreeTimerSlot() {
    for (u32 tries = 0; tries < ORXTABLE_TIMER_SLOTS; ++tries) {
        u32 slot = (gui1NextTimerSlot + tries) % ORXTABLE_TIMER_SLOTS;
        if (gaui4TimerSlots[slot] == ORXTABLE_NO_ID) return (i32)slot;
    }
    return -1;
}

// Fills the message for the request's serving task; false when the request takes none now.
using MessageFill = bool (*)(const ORXTABLE_Request* r, ORXTABLE_TaskMessage* msg, u32 expiry);

// Posted means the serving task now owns the message and its section; with Gone and Full they
// remain with the sender.
enum class PostResult { Posted, Gone, Full };

// Declared ahead because PostToServingTask compares its fill argument with this function to tell a
// section from a time-out.
bool FillSection(const ORXTABLE_Request* r, ORXTABLE_TaskMessage* msg, u32);

// Posts to the task serving request `id`. The request is looked up under the request mutex,
// so its task cannot be ending meanwhile; the send polls because the task takes that mutex to
// drain its queue. Between tries the mutex is let go, for at most ORXTABLE_HANDOVER_WAIT_MS.
// A section whose request is gone goes to a request still sharing its filter.
PostResult PostToServingTask(u32 id, ORXTABLE_TaskMessage* msg, MessageFill fill, u32 expiry) {
    ORXOS_Ticks deadline = ORXOS_TimePlus(ORXOS_GetTimeNow(), ORXOS_ConvertMs2Ticks(ORXTABLE_HANDOVER_WAIT_MS));
    for (;;) {
        // Lookup and fill are repeated on each try, because the request may have ended, or its
        // timer been restarted, while the mutex was free.
        ORXOS_MutexLock(mutexTableRequest);
        ORXTABLE_Request* r = nullptr;
        if (ORXTABLE_FindRequestInRequestList(id, &r) != 0) r = fill == FillSection ? ORXTABLE_SharerOf(id) : nullptr;
        bool live = r && fill(r, msg, expiry);
        int rc = live ? ORXOS_TaskMessageSendTimeOut(r->hTask, msg, ORXOS_POLL) : 1;
        ORXOS_MutexUnLock(mutexTableRequest);
        if (rc == 0) return PostResult::Posted;
        if (!live) return PostResult::Gone;
        // Tested after a try, so a message gets at least one chance even if the task was delayed.
        if (ORXOS_CheckTimeAfter(ORXOS_GetTimeNow(), deadline)) return PostResult::Full;
        ORXOS_TaskDelayInMS(2);
    }
}

bool FillTimeout(const ORXTABLE_Request* r, ORXTABLE_TaskMessage* msg, u32 expiry) {
    const ORXTABLE_RequestTimer* t = r->pstTimer;
    // Rejects an expiry whose timer was stopped or restarted since: if start 3 arrives while the
    // timer is on start 4, nothing is posted.
    if (!t || !t->i1Running || t->ui4Start != StartOf(expiry)) return false;
    msg->ui1Demux = (u8)r->stParams.i4Demux;
    msg->ui1Channel = (u8)r->i1Channel;
    msg->ui1Filter = (u8)r->i1Filter;
    return true;
}

bool FillSection(const ORXTABLE_Request* r, ORXTABLE_TaskMessage* msg, u32) {
    // Until its serving task is ready the request counts as taking no section, and the caller
    // frees the buffer.
    if (!r->ui1ContextReady) return false;
    msg->hTask = r->hTask;
    return true;
}

void PostTimeout(u32 expiry) {
    ORXOS_MutexLock(mutexTableRequest);
    // The slot may change hands once the mutex is let go. FillTimeout compares the start number
    // later, so an expiry does not reach the slot's new user.
    u32 id = gaui4TimerSlots[SlotOf(expiry)];
    ORXOS_MutexUnLock(mutexTableRequest);
    if (id == ORXTABLE_NO_ID) return;
    ORXTABLE_TaskMessage msg = {};
    msg.ui4Type = ORXTABLE_MSG_TIMEOUT;
    msg.ui4RequestId = id;
    if (PostToServingTask(id, &msg, FillTimeout, expiry) == PostResult::Full) {
        ORX_TRACE_ERR("time-out of request %u lost\n", (unsigned)id);
    }
}

}  // namespace

// The filter's client data is the request id. A section its serving task has no room for
// within the hand-over bound is dropped, freed and traced. The demux manager calls this after
// releasing its module mutex.
void ORXTABLE_DMXRequestCallback(u32, u8 channel, u8 filter, uintptr_t clientData, u32 length, u8* section) {
    if ((i8)channel < 0 || (i8)filter < 0) return;
    if (clientData == ORXTABLE_NO_ID) {
        ORXDEMUX_FreeBuff(section);
        return;
    }
    ORXTABLE_TaskMessage msg = {ORXTABLE_MSG_SECTION, 0, channel, filter, (u32)clientData, nullptr, length, section};
    PostResult result = PostToServingTask((u32)clientData, &msg, FillSection, 0);
    // Once posted, the section may already have been freed by the serving task and must not be
    // touched here.
    if (result == PostResult::Posted) return;
    if (result == PostResult::Full) ORX_TRACE_ERR("section of request %u dropped: queue full\n", (unsigned)clientData);
    ORXDEMUX_FreeBuff(section);
}

// Serves section and time-out messages for requests sharing a demux context. It waits for the
// creator's signal, confirms that it runs, and signals the same semaphore again after the end
// message and the emptied queue.
void ORXTABLE_DMXTask(void* context) {
    ORXTABLE_DmxContext* ctx = (ORXTABLE_DmxContext*)context;
    ORXOS_Semaphorewait(ctx->pstStart);
    ORXOS_SemaphoreSignal(ctx->pstSync);
    ORXTABLE_TaskMessage msg;
    for (;;) {
        if (ORXOS_TaskMessageReceive(ORXOS_GetTaskId(), &msg) != 0) continue;
        if (!Serve(msg, false)) break;
    }
    ORXOS_SemaphoreSignal(ctx->pstSync);
}

void ORXTABLE_RequestSpecificTask(void* request) {
    ORXTABLE_Request* r = (ORXTABLE_Request*)request;
    ORXOS_Semaphorewait(gsemTableReq);
    // Kept in a local so that the last signal, given when the request may be on its way out, does
    // not read the request record.
    ORXOS_Semaphore* done = r->pstTaskSem;
    ORXOS_SemaphoreSignal(done);
    ORXTABLE_TaskMessage msg;
    for (;;) {
        if (ORXOS_TaskMessageReceive(ORXOS_GetTaskId(), &msg) != 0) continue;
        if (!Serve(msg, true)) break;
    }
    ORXOS_SemaphoreSignal(done);
}

void ORXTABLE_TimerTask(void*) {
    ORXOS_Semaphorewait(gsemTmrCntxt);
    ORXOS_SemaphoreSignal(gpstTimerSync);
    u32 value;
    for (;;) {
        if (ORXOS_TaskMessageReceive(ORXOS_GetTaskId(), &value) != 0) continue;
        // The end value counts only together with the flag, which the terminating side sets before
        // sending it.
        if (value == kTimerTaskEnd && gui4TimerTerminate) break;
        // Guards the index that PostTimeout uses on the slot table.
        if (SlotOf(value) < ORXTABLE_TIMER_SLOTS) PostTimeout(value);
    }
    ORXOS_SemaphoreSignal(gpstTimerSync);
}

namespace {

// Whether a section of that number falls in the request's window (every number without one).
bool InWindow(const ORXTABLE_Request* r, const u8* section, u32 length) {
    const ORXTABLE_RequestParams& p = r->stParams;
    bool windowed = p.ui4Mode == ORXTABLE_MODE_WINDOW || p.ui4Mode == ORXTABLE_MODE_DISTINCT;
    if (!windowed || p.i2FirstSection == -1) return true;
    // The section number is byte 6, and a complete eight-byte header is asked for before it is
    // read.
    if (!section || length < 8) return false;
    i32 pos = (i32)section[6] - p.i2FirstSection;
    return pos >= 0 && pos < p.i2SectionCount;
}

// A started request on that channel and filter whose window holds the section.
ORXTABLE_Request* RequestOnFilter(u8 channel, u8 filter, const u8* section, u32 length) {
    for (ORXTABLE_Request* r = pstTableReqListStruct; r; r = r->pstNext) {
        // The signs are tested before the casts, because -1 cast to u8 is 255 and could match a
        // real number. If several requests fit, the first in the list is used.
        if (r->i1Started == 1 && r->i1Channel >= 0 && r->i1Filter >= 0 && (u8)r->i1Channel == channel &&
            (u8)r->i1Filter == filter && InWindow(r, section, length)) {
            return r;
        }
    }
    return nullptr;
}

}  // namespace

u32 ORXTABLE_RecoverClientAndRequest(u32 lookup, u32 requestId, u8 channel, u8 filter, const u8* section, u32 length,
                                     ORXTABLE_ClientRecord** client, ORXTABLE_Request** request) {
    if (!client || !request) return 2;
    // HandleSection already holds these locks when it comes here, so they must allow the same task
    // to take them again.
    ORXTABLE_LockTables();
    ORXTABLE_Request* r = nullptr;
    if (lookup == ORXTABLE_LOOKUP_BY_ID) {
        if (ORXTABLE_FindRequestInRequestList(requestId, &r) != 0) r = nullptr;
    } else {
        r = RequestOnFilter(channel, filter, section, length);
    }
    u32 rc = r && ORXTABLE_FindClientInClientList(r->ui4ClientId, client) == 0 ? 0 : 2;
    // The request is handed out only if its client exists too; with result 2 the caller must not
    // use it.
    if (rc == 0) *request = r;
    ORXTABLE_UnlockTables();
    return rc;
}

// Tests and marks in one call: the first query for a number returns 0 and sets its mark, later
// ones return 1. It should therefore be asked once for each arriving section.
u32 ORXTABLE_bSectionAlreadySentCheck(u8 number, ORXTABLE_Request* request) {
    if (!request || !request->pui4DistinctMarks) return 0;
    i32 pos = (i32)number - request->stParams.i2FirstSection;
    if (pos < 0 || pos >= request->stParams.i2SectionCount) return 0;
    if (request->pui4DistinctMarks[pos]) return 1;
    request->pui4DistinctMarks[pos] = 1;
    return 0;
}

u32 ORXTABLE_ParseSectionAndRecoverInfo(const u8* section, u32 length, u8* version, u8* number, u8* last) {
    // Eight bytes cover the fields read below. A byte 5 of C3 gives version 1, since the shift
    // drops the current/next bit and the mask the reserved ones.
    if (!section || length < 8 || !version || !number || !last) return 2;
    *version = (u8)((section[5] >> 1) & 0x1F);
    *number = section[6];
    *last = section[7];
    return 0;
}

// With freeSections 1 the stored sections are freed as well; with 0 the caller must already have
// taken over the array, whose last pointer is cleared here. Version -1 marks the collection as
// empty.
u32 ORXTABLE_ClearDataStoredForRequest(ORXTABLE_Request* request, u32 freeSections) {
    if (!request) return 2;
    ORXOS_MutexLock(mutexTableRequest);
    if (freeSections == 1 && request->pstStored) ORXTABLE_FreeBuffer(request->pstStored);
    request->pstStored = nullptr;
    request->i1VersionSeen = -1;
    request->ui1LastStored = 0;
    request->ui1LastSectionNumber = 0;
    request->ui1StoredCount = 0;
    ORXOS_MutexUnLock(mutexTableRequest);
    return 0;
}

u32 ORXTABLE_TrashMessageQueue(ORXOS_TaskHandle task) {
    ORXTABLE_TaskMessage msg;
    while (ORXOS_TaskMessageReceiveTimeout(task, &msg, ORXOS_POLL) == 0) {
        // Only section messages own a buffer; the others can simply be discarded.
        if (msg.ui4Type == ORXTABLE_MSG_SECTION) ORXDEMUX_FreeBuff(msg.pu1Section);
    }
    return 0;
}

u32 ORXTABLE_CreateRequestTimer(u32 timeoutMs, ORXTABLE_Request* request) {
    ORXOS_MutexLock(mutexTableRequest);
    ORXTABLE_RequestTimer* timer = (ORXTABLE_RequestTimer*)ORXTABLE_Alloc(sizeof(ORXTABLE_RequestTimer));
    i32 slot = FindFreeTimerSlot();
    u8 id = 0;
    // The system timer is created last, after memory and slot are secured, so a failure here
    // leaves no timer to delete.
    if (!timer || slot < 0 || ORXTMR_Create(&id) != 0) {
        ORXDEMUX_MemFree(timer);
        ORXOS_MutexUnLock(mutexTableRequest);
        return 5;
    }
    timer->ui1TimerId = id;
    timer->i1Running = 0;
    timer->i4TimeoutMs = (i32)timeoutMs;
    timer->ui4Slot = (u32)slot;
    gaui4TimerSlots[slot] = request->ui4RequestId;
    gui1NextTimerSlot = (u8)((slot + 1) % ORXTABLE_TIMER_SLOTS);
    request->pstTimer = timer;
    ORXOS_MutexUnLock(mutexTableRequest);
    return 0;
}

void ORXTABLE_SetTimeoutDivisor(u32 divisor) { gui4TimeoutDivisor = divisor ? divisor : 1; }
u32 ORXTABLE_GetTimeoutDivisor(void) { return gui4TimeoutDivisor; }

u32 ORXTABLE_StartRequestTimer(ORXTABLE_RequestTimer* timer) {
    if (!timer) return 2;
    ORXOS_MutexLock(mutexTableRequest);
    // At 1000 ticks a second, 5000 ms with divisor 10 gives 500 ticks. A result of 0 is raised to
    // 1 below so that the timer still runs.
    ORXOS_Ticks ticks = (ORXOS_Ticks)(u32)timer->i4TimeoutMs * (ORXOS_GetTicksPerSecond() / 1000) / gui4TimeoutDivisor;
    if (ticks == 0) ticks = 1;
    u32 rc = 0;
    // The new number must be set before the timer starts, as the expiry value is built from it.
    gui4TimerStarts = (gui4TimerStarts + 1) & kStartMask;
    timer->ui4Start = gui4TimerStarts;
    if (ORXTMR_Start(timer->ui1TimerId, ticks, ExpiryValue(timer)) != 0 ||
        ORXTMR_SetOwnerTask(timer->ui1TimerId, ghTimerTask) != 0) {
        rc = 5;
    } else {
        timer->i1Running = 1;
    }
    ORXOS_MutexUnLock(mutexTableRequest);
    return rc;
}

u32 ORXTABLE_StopRequestTimer(ORXTABLE_RequestTimer* timer) {
    if (!timer || !timer->i1Running) return 2;
    ORXTMR_Stop(timer->ui1TimerId);
    // An expiry already queued may still arrive after this; FillTimeout refuses it because the
    // timer is not running.
    timer->i1Running = 0;
    return 0;
}

u32 ORXTABLE_DeleteRequestTimer(ORXTABLE_RequestTimer* timer) {
    if (!timer) return 2;
    ORXOS_MutexLock(mutexTableRequest);
    ORXTMR_Stop(timer->ui1TimerId);
    u32 rc = ORXTMR_Delete(timer->ui1TimerId) == 0 ? 0 : 5;
    // Giving back the slot under the mutex makes PostTimeout ignore an expiry still queued. The
    // request's pointer to this timer is not cleared here, so the caller must not use it again.
    gaui4TimerSlots[timer->ui4Slot] = ORXTABLE_NO_ID;
    ORXDEMUX_MemFree(timer);
    ORXOS_MutexUnLock(mutexTableRequest);
    return rc;
}

u32 ORXTABLE_InitTimerCntxt(void) {
    if (ORXTMR_Init() != 0) return 5;
    // The slots must read as free, and both semaphores must exist, before the timer task starts.
    for (u32& slot : gaui4TimerSlots) slot = ORXTABLE_NO_ID;
    gpstTimerSync = ORXOS_CreateSemaphore(0, 0);
    gsemTmrCntxt = ORXOS_CreateSemaphore(0, 0);
    if (!gpstTimerSync || !gsemTmrCntxt) return 5;
    // The message size must match the u32 that the timer task receives, and the queue has room for
    // one expiry per slot.
    ORXOS_TaskParams params = {ORXTABLE_TimerTask, nullptr, 16384, ORXTABLE_TIMER_TASK_PRIORITY, "TimerTask_table", 1,
                               0, 0, sizeof(u32), ORXTABLE_TIMER_SLOTS};
    ghTimerTask = ORXOS_TaskCreate(&params);
    if (!ghTimerTask) return 5;
    ORXOS_TaskResume(ghTimerTask);
    ORXOS_SemaphoreSignal(gsemTmrCntxt);
    // Returns only when the timer task is in its run, so timers started afterwards find a task to
    // receive their expiries.
    ORXOS_Semaphorewait(gpstTimerSync);
    return 0;
}

u32 ORXTABLE_TerminateTimerCntxt(void) {
    // Set before the end value is sent; otherwise the timer task would treat that value as an
    // expiry and keep waiting.
    gui4TimerTerminate = 1;
    u32 end = kTimerTaskEnd;
    if (ORXOS_TaskMessageSend(ghTimerTask, &end) != 0) return 5;
    // The task signals after leaving its loop. Only then may it and the semaphores it used be
    // deleted.
    ORXOS_Semaphorewait(gpstTimerSync);
    u32 rc = ORXOS_TaskDelete(ghTimerTask) == 0 ? 0 : 5;
    ORXOS_SemaphoreDelete(gpstTimerSync);
    ORXOS_SemaphoreDelete(gsemTmrCntxt);
    return rc;
}
