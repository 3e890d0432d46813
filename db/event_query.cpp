// Event queries over the event store.
#include "db/event_query.h"

#include <string.h>

#include "db/db_manager.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/user_db.h"

namespace {

const u32 kSecondsPerHour = 3600;
const i32 kFillerMinute = 4;

// The EPG mutex of the handle's instance (handles are the instance indices).
ORXOS_Mutex* EpgMutex(i32 handle) { return ORXEIT_GetEpgMutex(handle >= 0 ? (u32)handle : ORXDBMGR_INSTANCES); }

// The service's index in the service list is also its record number in the store. The result is
// null for a negative handle, an unknown service or an index the store has no record for. The
// pointer leads into the store itself, so it may be used only while the EPG mutex is held.
const ORXEIT_ServiceEpg* FindRecord(i32 handle, u16 progNo, u16 tsId) {
    if (handle < 0) return nullptr;
    u16 n = ORXDB_GetServiceIndex((u32)handle, progNo, tsId);
    return n == ORX_NO_INDEX16 ? nullptr : ORXEIT_GetServiceEpg(n);
}

// The conversion counts months from 0 and years from 1900, so month 0 of year 126 becomes month 1
// of 2026. When the conversion fails, these two corrections are left out.
void ToCalendar(u32 seconds, ORXTOTMGR_Calendar* calendar) {
    memset(calendar, 0, sizeof(*calendar));
    if (ORXTOTMGR_TimeInterval2Calendar((i32)seconds, calendar) != 0) return;
    calendar->i4Month += 1;
    calendar->i4Year += 1900;
}

// A terminated copy of a stored text; null (and length 0) when there is none or no memory.
u8* CopyText(const u8* text, u32 length) {
    if (!text || length == 0) return nullptr;
    // Stored texts have a length but no terminator, so the copy needs one byte more: a text of 5
    // bytes takes 6.
    auto* copy = static_cast<u8*>(ORXDB_IF_EpgMemAlloc(0, length + 1));
    if (!copy) return nullptr;
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// Copies everything but the extended text and overwrites the text pointers without freeing what
// they held. The extended fields and the two flags keep their old values, which is why the list
// queries clear the whole list beforehand.
void FillBasics(const ORXEIT_EventSlot* slot, ORXEIT_EventInfo* out) {
    ToCalendar(slot->ui4Start, &out->stStart);
    ToCalendar(slot->ui4End, &out->stEnd);
    memcpy(out->acName, slot->acName, sizeof(out->acName));
    out->acName[sizeof(out->acName) - 1] = 0;
    out->ui2EventId = slot->ui2EventId;
    out->pu1ShortText = CopyText(slot->pu1ShortText, slot->ui1ShortLength);
    // The length follows the copy and not the slot: when memory runs out, the event is still
    // delivered but reads as having no short text.
    out->ui4ShortLength = out->pu1ShortText ? slot->ui1ShortLength : 0;
}

void FillWithExtended(const ORXEIT_EventSlot* slot, ORXEIT_EventInfo* out) {
    FillBasics(slot, out);
    out->pu1ExtText = CopyText(slot->pu1ExtText, slot->ui2ExtLength);
    out->ui2ExtLength = out->pu1ExtText ? slot->ui2ExtLength : 0;
}

u32 GetPfEvent(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out, bool following) {
    if (!out) return ORX_BAD_PARAM;
    // The guard lives until the function returns, so the texts are copied before another task can
    // replace or free the slot. Each refusal leaves the output record untouched.
    ORXOS_MutexGuard lock(EpgMutex(handle));
    const ORXEIT_ServiceEpg* record = lock.Held() ? FindRecord(handle, progNo, tsId) : nullptr;
    if (!record) return ORX_BAD_PARAM;
    const ORXEIT_EventSlot* slot = following ? &record->stFollowing : &record->stPresent;
    if ((following ? record->ui1FollowingValid : record->ui1PresentValid) != 1) return ORXEIT_NO_EVENT;
    FillWithExtended(slot, out);
    out->ui1Valid = 1;
    return ORX_OK;
}

// Walks the nodes of the schedule lists from the first non-empty one on.
class ScheduleWalk {
public:
    explicit ScheduleWalk(const ORXEIT_ServiceEpg* record) : record_(record) { SkipEmpty(); }
    const ORXEIT_EventNode* Node() const { return node_; }
    // May be called only while Node() is not null, as it follows the current node's link
    // unchecked. At the end of a list it goes on to the next table that has events; after the last
    // table Node() is null.
    void Next() {
        node_ = node_->pstNext;
        if (!node_) {
            ++table_;
            SkipEmpty();
        }
    }

private:
    void SkipEmpty() {
        for (; table_ < ORXEIT_GetScheduleTableCount(); ++table_) {
            node_ = record_->apstSchedule[table_];
            if (node_) return;
        }
        node_ = nullptr;
    }
    const ORXEIT_ServiceEpg* record_;
    u32 table_ = 0;
    const ORXEIT_EventNode* node_ = nullptr;
};

// Takes every event that overlaps the window; one that only touches its edge is left out. For a
// window of 1000 to 4600, an event of 1000 to 2000 counts by its end, 1200 to 4600 by its start
// and 1000 to 4600 by spanning it, while 500 to 1000 and 4600 to 5000 match none of the three.
bool InWindow(const ORXEIT_EventSlot* e, u32 from, u32 to) {
    bool endInside = e->ui4End > from && e->ui4End < to;
    bool startInside = e->ui4Start > from && e->ui4Start < to;
    bool spans = e->ui4Start <= from && e->ui4End >= to;
    return endInside || startInside || spans;
}

// The filler entry from the start of the window's hour to the first event, when that event
// starts 4 minutes or more into the same hour. The last entry gives way on a full list.
void AddFiller(ORXEIT_EventList* list, u32 base, u32 windowStart) {
    if (list->ui2Count == 0) return;
    ORXTOTMGR_Calendar first = list->astEvents[0].stStart, window, hour;
    ToCalendar(windowStart, &window);
    ToCalendar(base, &hour);
    if (first.i4Hour != window.i4Hour || first.i4Minute < kFillerMinute) return;
    if (list->ui2Count == ORXEIT_EVENT_LIST_MAX) {
        // The move below overwrites this last entry, so its text copies must be freed now or they
        // would be lost.
        ORXEIT_ReleaseEventInfo(&list->astEvents[ORXEIT_EVENT_LIST_MAX - 1]);
        --list->ui2Count;
    }
    // After the move, entries 0 and 1 hold the same text pointers. Clearing entry 0 leaves entry 1
    // as their one owner; otherwise releasing the list would free them twice.
    memmove(&list->astEvents[1], &list->astEvents[0], list->ui2Count * sizeof(ORXEIT_EventInfo));
    ORXEIT_EventInfo* filler = &list->astEvents[0];
    memset(filler, 0, sizeof(*filler));
    filler->stStart.i4Hour = hour.i4Hour;
    filler->stEnd = list->astEvents[1].stStart;
    filler->ui1Filler = 1;
    ++list->ui2Count;
}

}  // namespace

extern "C" {

u32 ORXEIT_GetCurrentEventInfo(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out) {
    return GetPfEvent(handle, progNo, tsId, out, false);
}

u32 ORXEIT_GetNextEventInfo(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out) {
    return GetPfEvent(handle, progNo, tsId, out, true);
}

u32 ORXEIT_GetCurrentEventId(i32 handle, u16 progNo, u16 tsId, u16* eventId) {
    if (!eventId) return ORX_BAD_PARAM;
    ORXOS_MutexGuard lock(EpgMutex(handle));
    const ORXEIT_ServiceEpg* record = lock.Held() ? FindRecord(handle, progNo, tsId) : nullptr;
    if (!record) return ORX_BAD_PARAM;
    if (record->ui1PresentValid != 1) return ORXEIT_NO_EVENT;
    *eventId = record->stPresent.ui2EventId;
    return ORX_OK;
}

u32 ORXEIT_GetEventList(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventList* list) {
    if (!list) return ORX_BAD_PARAM;
    // Cleared before the service is looked up, so the caller can release the list after a refusal
    // too.
    memset(list, 0, sizeof(*list));
    ORXOS_MutexGuard lock(EpgMutex(handle));
    const ORXEIT_ServiceEpg* record = lock.Held() ? FindRecord(handle, progNo, tsId) : nullptr;
    if (!record) return ORX_BAD_PARAM;
    if (!record->apstSchedule[0]) return ORXEIT_NO_EVENT;
    // Lists are walked in table order; an empty list ends the walk.
    for (u32 t = 0; t < ORXEIT_GetScheduleTableCount() && record->apstSchedule[t]; ++t) {
        for (const ORXEIT_EventNode* n = record->apstSchedule[t]; n && list->ui2Count < ORXEIT_EVENT_LIST_MAX;
             n = n->pstNext) {
            // The extended text is not copied here; its pointer stays null from the clearing
            // above.
            FillBasics(&n->stEvent, &list->astEvents[list->ui2Count++]);
        }
    }
    return ORX_OK;
}

u32 ORXEIT_GetEventListbyTime(i32 handle, u16 progNo, u16 tsId, u32 offset, u32 length, u32 withPf,
                              ORXEIT_EventList* list) {
    if (!list) return ORX_BAD_PARAM;
    memset(list, 0, sizeof(*list));
    ORXOS_MutexGuard lock(EpgMutex(handle));
    const ORXEIT_ServiceEpg* record = lock.Held() ? FindRecord(handle, progNo, tsId) : nullptr;
    if (!record) return ORX_BAD_PARAM;
    u32 now = 0;
    ORXTOTMGR_GetsystemTime(&now);
    // Rounds down to the full hour: at 7300 the base is 7200, and an offset of 3600 with a length
    // of 7200 gives the window 10800 to 18000.
    u32 base = now - now % kSecondsPerHour;
    u32 from = base + offset, to = from + length;
    u16 shownIds[2] = {0, 0};
    u32 shown = 0;
    if (withPf) {
        const ORXEIT_EventSlot* slots[2] = {&record->stPresent, &record->stFollowing};
        const u8 valid[2] = {record->ui1PresentValid, record->ui1FollowingValid};
        for (u32 i = 0; i < 2; ++i) {
            if (valid[i] != 1) continue;
            ORXEIT_EventInfo* e = &list->astEvents[list->ui2Count++];
            FillWithExtended(slots[i], e);
            e->ui1Valid = 1;
            shownIds[shown++] = slots[i]->ui2EventId;
        }
    }
    // The schedule repeats the present and following events at its head; they are listed once.
    ScheduleWalk walk(record);
    // Drops at most as many leading schedule events as were listed above and stops at the first
    // one with another id. With ids 10 and 11 listed and a schedule of 10, 11, 12, the walk goes
    // on from 12. Without present and following events nothing is dropped.
    for (u32 skipped = 0; skipped < shown && walk.Node(); ++skipped) {
        u16 id = walk.Node()->stEvent.ui2EventId;
        if (id != shownIds[0] && id != shownIds[1]) break;
        walk.Next();
    }
    for (; walk.Node() && list->ui2Count < ORXEIT_EVENT_LIST_MAX; walk.Next()) {
        const ORXEIT_EventSlot* e = &walk.Node()->stEvent;
        // Each list is sorted by start time, so nothing later in it can reach the window. The walk
        // ends here for the following tables as well, which relies on their events being later
        // still.
        if (e->ui4Start > to) break;
        if (InWindow(e, from, to)) FillWithExtended(e, &list->astEvents[list->ui2Count++]);
    }
    // Must come after the list is filled, since it measures the gap in front of whichever event
    // ended up first.
    if (withPf) AddFiller(list, base, from);
    return ORX_OK;
}

void ORXEIT_ReleaseEventInfo(ORXEIT_EventInfo* info) {
    if (!info) return;
    ORXDB_IF_EpgMemFree(0, info->pu1ShortText);
    ORXDB_IF_EpgMemFree(0, info->pu1ExtText);
    info->pu1ShortText = nullptr;
    info->pu1ExtText = nullptr;
    info->ui4ShortLength = 0;
    info->ui2ExtLength = 0;
}

void ORXEIT_ReleaseEventList(ORXEIT_EventList* list) {
    if (!list) return;
    // Visits all the entries and not just the first ui2Count, so the list must have been cleared
    // or filled by a query before. A second release finds null pointers and frees nothing.
    for (ORXEIT_EventInfo& e : list->astEvents) ORXEIT_ReleaseEventInfo(&e);
}

u32 ORXDB_GetCurrentEventInfo(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out) {
    return ORXEIT_GetCurrentEventInfo(handle, progNo, tsId, out);
}

u32 ORXDB_GetNextEventInfo(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out) {
    return ORXEIT_GetNextEventInfo(handle, progNo, tsId, out);
}

u32 ORXDB_GetCurrentEventId(i32 handle, u16 progNo, u16 tsId, u16* eventId) {
    return ORXEIT_GetCurrentEventId(handle, progNo, tsId, eventId);
}

u32 ORXDB_GetEventList(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventList* list) {
    return ORXEIT_GetEventList(handle, progNo, tsId, list);
}

int DBIF_GetNextEventInfo(ORXEIT_EventInfo* out, u16 index) {
    if (!out) return ORX_FAIL;
    ORXDB_ServiceInfo service;
    ORXDB_TransponderInfo tp;
    // Event records are found by program number and transport stream id, and the latter is kept
    // with the transponder, so both lookups are needed. Any result of the query other than 0,
    // including the one for no event, reaches the caller as ORX_FAIL.
    if (ORXDB_GetSpecificServiceInfoByASL(&service, index, ORXDB_GetCurrentServiceMode()) != ORX_OK ||
        ORXDB_GetTransponderInfo(0, service.ui2TpIndex, &tp) != ORX_OK) {
        return ORX_FAIL;
    }
    // The application opens instance 0 only; its handle is the one the start-up keeps.
    const ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
    i32 handle = inst ? (i32)inst->ui4Handle : 0;
    return ORXDB_GetNextEventInfo(handle, service.ui2ProgNo, tp.ui2TsId, out) == ORX_OK ? ORX_OK : ORX_FAIL;
}

}  // extern "C"
