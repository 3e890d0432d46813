// The event store: records of module pool 1, sorted schedule lists, the decoding of EIT
// sections into them and the purge pass.
#include "db/event_store.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "db/db_manager.h"
#include "db/eit_collection.h"
#include "db/records.h"
#include "db/si_parse.h"
#include "db/user_db.h"
#include "platform/os/memory.h"
#include "si/demux_interface.h"
#include "si/time_manager.h"

namespace {

// The last present/following section taken into one slot of a record; ui1Taken 0: none.
struct PfMemo {
    // The last four bytes of the section, read with the highest byte first.
    u32 ui4Crc;
    u32 ui4Offset;             // the local offset its event times were stored with
    u8 ui1TableId;
    u8 ui1Version;
    u8 ui1Section;
    u8 ui1Taken;
};
const u32 kPfSlots = 2;        // present (section 0) and following (any other section)

struct Store {
    ORXEIT_ServiceEpg* pstRecords;
    PfMemo* pstPfMemo;         // kPfSlots per record, in the records' block
    u32 ui4Capacity;
    // Set once the table client for extended texts is registered. While it is false, each
    // ORXEIT_InitStore call tries the registration again.
    bool bDescClient;
};
Store gstStore = {nullptr, nullptr, 0, false};

const u8 kTagShortEvent = 0x4D;
const u8 kTagExtendedEvent = 0x4E;

// The copy is not terminated, so its length must be kept beside it. Null stands both for an empty
// text and for a failed allocation.
u8* CopyText(const u8* text, u32 length) {
    if (!text || length == 0) return nullptr;
    u8* copy = static_cast<u8*>(ORXDB_IF_EpgMemAlloc(0, length));
    if (copy) memcpy(copy, text, length);
    return copy;
}

// The node owns its texts, so they go first. The caller must have unlinked the node or saved its
// link already.
void FreeNode(ORXEIT_EventNode* node) {
    ORXEIT_ClearEventSlot(&node->stEvent);
    ORXDB_IF_EpgMemFree(0, node);
}

void FreeList(ORXEIT_EventNode** head) {
    while (*head) {
        // The link is read before the node is freed. The head moves along with the loop and is
        // null at the end, so the list can be used again at once.
        ORXEIT_EventNode* next = (*head)->pstNext;
        FreeNode(*head);
        *head = next;
    }
}

// Records to walk: as many as services are stored, the whole store while none are.
u32 RecordsInUse() {
    u32 stored = gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredServices : 0;
    if (stored == 0 || stored > gstStore.ui4Capacity) stored = gstStore.ui4Capacity;
    return stored;
}

// A default offset other than 0 takes precedence over the one from the broadcast time tables. A
// negative offset becomes a large unsigned number, and adding it wraps round to the right result:
// 10000 with an offset of -3600 gives 6400.
u32 LocalOffset() {
    i32 offset = ORXTOTMGR_GetDefaultOffset();
    return (u32)(offset != 0 ? offset : ORXTOTMGR_GetTdtTotOffset());
}

u32 Now() {
    u32 now = 0;
    ORXTOTMGR_GetsystemTime(&now);
    return now;
}

// Local start and end of an event from its MJD/BCD start and BCD duration fields.
void EventTimes(u64 startField, u32 durationField, u32* start, u32* end) {
    *start = si_date(startField) + LocalOffset();
    *end = *start + si_time(durationField);
}

// The list is sorted by start time, so the search stops at the first later event. Both start and
// id must match; the same id at another time is a different entry.
bool ListHolds(const ORXEIT_EventNode* head, u32 start, u16 eventId) {
    for (const ORXEIT_EventNode* n = head; n && n->stEvent.ui4Start <= start; n = n->pstNext) {
        if (n->stEvent.ui4Start == start && n->stEvent.ui2EventId == eventId) return true;
    }
    return false;
}

// ---- present/following sections taken ----

// Shorter than an EIT header and its CRC: never remembered, never skipped.
const u32 kMinEitSection = 18;

// The length field has 12 bits and does not count the three bytes up to and including itself: a
// field of 15 means a section of 18 bytes.
u32 SectionTotal(const u8* section) { return 3u + (((u32)(section[1] & 0x0F) << 8) | section[2]); }

// The section must have at least kMinEitSection bytes, or the CRC position would be meaningless.
// The local offset belongs to the memo because stored times are local: once the offset changes, a
// repeated section must be stored again although its bytes are the same. The version is bits 1 to
// 5 of byte 5, so 0xCB gives version 5.
PfMemo MemoOf(const u8* section) {
    const u8* crc = section + SectionTotal(section) - 4;
    u32 value = ((u32)crc[0] << 24) | ((u32)crc[1] << 16) | ((u32)crc[2] << 8) | crc[3];
    return {value, LocalOffset(), section[0], (u8)((section[5] >> 1) & 0x1F), section[6], 1};
}

// Each record has two neighbouring slots: section 1 of record 3 uses entry 3 * 2 + 1 = 7. The
// result is null without a store or for a record number beyond it.
PfMemo* MemoSlot(u16 n, const u8* section) {
    if (!gstStore.pstPfMemo || n >= gstStore.ui4Capacity) return nullptr;
    return &gstStore.pstPfMemo[n * kPfSlots + (section[6] == 0 ? 0 : 1)];
}

// A slot that holds no section never matches, as its ui1Taken is 0.
bool SameMemo(const PfMemo& a, const PfMemo& b) {
    return a.ui1Taken && b.ui1Taken && a.ui4Crc == b.ui4Crc && a.ui4Offset == b.ui4Offset &&
           a.ui1TableId == b.ui1TableId && a.ui1Version == b.ui1Version && a.ui1Section == b.ui1Section;
}

// A present/following section whose events were just stored into record n.
void TakePfSection(u16 n, const u8* section) {
    // Call this only after the events are in the record: from then on ORXEIT_SkipTakenPfSection
    // reports the same section as already stored.
    PfMemo* slot = section && SectionTotal(section) >= kMinEitSection ? MemoSlot(n, section) : nullptr;
    if (slot) *slot = MemoOf(section);
}

void ForgetPfSections(const ORXEIT_ServiceEpg* record) {
    // A record outside the store has no memo. This also covers ORXEIT_InitStore, which empties the
    // new records before the store's pointers are set.
    if (!gstStore.pstPfMemo || record < gstStore.pstRecords || record >= gstStore.pstRecords + gstStore.ui4Capacity) {
        return;
    }
    memset(&gstStore.pstPfMemo[(record - gstStore.pstRecords) * kPfSlots], 0, kPfSlots * sizeof(PfMemo));
}

// ---- schedule sections already stored ----

// Every event of a schedule section (a whole delivery, its length that of its header) is in
// its table's list already or has ended: its parse would store nothing. An event loop that
// runs past the section says no; the parse then drops the section itself.
bool ScheduleEventsStored(const ORXEIT_ServiceEpg* record, const u8* section) {
    u32 total = SectionTotal(section);
    u32 t = ORXDB_GetTableIDIndex(section[0]);
    // The table id is checked as well as the index, because ORXDB_GetTableIDIndex returns 0 for
    // ids that are no schedule table.
    if (section[0] < 0x50 || section[0] > 0x6F || t >= ORXEIT_MAX_SCHEDULE_TABLES || total < kMinEitSection) {
        return false;
    }
    const u8* end = section + total - 4;
    u32 now = Now();
    // Events start after the 14 header bytes and end before the CRC. Each has 12 fixed bytes: id
    // in 0 and 1, start in 2 to 6, duration in 7 to 9 and the 12-bit length of its descriptors in
    // 10 and 11. The descriptors follow and are stepped over unread.
    for (const u8* p = section + 14; p < end;) {
        if (end - p < 12) return false;
        u64 startField = ((u64)p[2] << 32) | ((u64)p[3] << 24) | ((u64)p[4] << 16) | ((u64)p[5] << 8) | p[6];
        u32 start = 0;
        u32 stop = 0;
        EventTimes(startField, ((u32)p[7] << 16) | ((u32)p[8] << 8) | p[9], &start, &stop);
        // The test for ended events must stay the same as in ORXDB_AddSchEventToDbase. If it
        // differed, events that function discards would be looked for in the list in vain, or
        // storable ones would be passed over.
        if (stop >= now && !ListHolds(record->apstSchedule[t], start, (u16)((p[0] << 8) | p[1]))) return false;
        u32 loop = ((u32)(p[10] & 0x0F) << 8) | p[11];
        if ((u32)(end - p) - 12u < loop) return false;
        p += 12 + loop;
    }
    return true;
}

// ---- descriptors of one event ----

struct EventTexts {
    char acName[129];
    // This pointer and pu1Short lead into the descriptor data of the decoded table, so they must
    // not be used after the table is deleted. The name array and the extended text are copies.
    const u8* pu1Name;
    u32 ui4NameLength;
    const u8* pu1Short;
    u32 ui4ShortLength;
    std::vector<u8> extended;
};

void ReadShortEvent(const dvbpsi_descriptor_t* d, EventTexts* out) {
    // ISO 639 code (3), name length, name, text length, text; every length within the descriptor.
    const u8* p = d->p_data;
    u32 n = d->i_length;
    // Five bytes are the least: three for the language and one for each of the two lengths. With a
    // name of 4 bytes, the text length is at p[8], the text starts at p + 9, and a descriptor of
    // 12 bytes leaves room for 3 bytes of text. A descriptor that fails a check leaves the output
    // as it was.
    if (n < 5) return;
    u32 nameLength = p[3];
    if (4u + nameLength + 1u > n) return;
    u32 textLength = p[4 + nameLength];
    if (5u + nameLength + textLength > n) return;
    out->pu1Name = p + 4;
    out->ui4NameLength = nameLength;
    cp_si(out->acName, sizeof(out->acName), p + 4, nameLength);
    const u8* text = p + 5 + nameLength;
    // A short text that merely repeats the name is treated as no text, so the event is not stored
    // with the same words twice.
    bool sameAsName = textLength == nameLength && memcmp(text, p + 4, nameLength) == 0;
    out->pu1Short = sameAsName ? nullptr : text;
    out->ui4ShortLength = sameAsName ? 0 : textLength;
}

struct ExtendedPart {
    u8 ui1Number;
    const u8* pu1Text;
    u32 ui4Length;
};

// descriptor_number / last (4 bits each), ISO 639 code, the item loop, then the text.
bool ReadExtendedEvent(const dvbpsi_descriptor_t* d, ExtendedPart* out) {
    const u8* p = d->p_data;
    u32 n = d->i_length;
    // Six bytes are the least: the number byte, three for the language and the two lengths.
    // Without items the text length is at p[5] and the text at p + 6. The part points into the
    // descriptor and copies nothing.
    if (n < 6) return false;
    u32 items = p[4];
    if (5u + items + 1u > n) return false;
    u32 textLength = p[5 + items];
    if (6u + items + textLength > n) return false;
    *out = {(u8)(p[0] >> 4), p + 6 + items, textLength};
    return true;
}

// The extended texts of an event joined in descriptor_number order; later parts lose their
// character-table selector so the joined text carries one. Cut to the store's limit.
void JoinExtended(std::vector<ExtendedPart>& parts, std::vector<u8>* out) {
    // The sort is stable, so parts with the same number keep the order in which they were
    // broadcast.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const ExtendedPart& a, const ExtendedPart& b) { return a.ui1Number < b.ui1Number; });
    for (size_t i = 0; i < parts.size(); ++i) {
        const u8* text = parts[i].pu1Text;
        u32 length = parts[i].ui4Length;
        if (i > 0) {
            u32 skip = ORXDB_TextSelectorLength(text, length);
            text += skip;
            length -= skip;
        }
        // Cannot go below zero, since the loop ends as soon as the limit is reached. The last part
        // is cut to the room left: with 10 bytes free, a part of 30 gives its first 10.
        u32 room = ORXEIT_EXT_TEXT_MAX - (u32)out->size();
        out->insert(out->end(), text, text + std::min(length, room));
        if (out->size() >= ORXEIT_EXT_TEXT_MAX) break;
    }
}

// Resets all the fields except the extended text, to which the parts are appended; the caller must
// pass that one empty. When an event has several short event descriptors, the last well-formed one
// counts.
void ReadEventTexts(const ORXDVBPSI_EitEvent* ev, EventTexts* out) {
    memset(out->acName, 0, sizeof(out->acName));
    out->pu1Name = nullptr;
    out->ui4NameLength = 0;
    out->pu1Short = nullptr;
    out->ui4ShortLength = 0;
    std::vector<ExtendedPart> parts;
    for (const dvbpsi_descriptor_t* d = ev->p_first_descriptor; d; d = d->p_next) {
        if (!d->p_data) continue;
        if (d->i_tag == kTagShortEvent) ReadShortEvent(d, out);
        ExtendedPart part;
        if (d->i_tag == kTagExtendedEvent && ReadExtendedEvent(d, &part)) parts.push_back(part);
    }
    // The parts can be joined only after the loop, as their descriptors may arrive in any order.
    JoinExtended(parts, &out->extended);
}

bool SlotHolds(const ORXEIT_EventSlot* slot, u32 start, u32 end, u16 eventId) {
    return slot->ui4Start == start && slot->ui4End == end && slot->ui2EventId == eventId &&
           (slot->ui1ShortLength == 0 || slot->pu1ShortText) && (slot->ui2ExtLength == 0 || slot->pu1ExtText);
}

void StorePfEvent(ORXEIT_ServiceEpg* record, const ORXDVBPSI_Eit* eit, const ORXDVBPSI_EitEvent* ev, u32 start,
                  u32 end, const EventTexts& texts) {
    bool present = ev->i_section_number == 0;
    ORXEIT_EventSlot* slot = present ? &record->stPresent : &record->stFollowing;
    // A repetition of the event already in the slot keeps the slot and its text copies. The
    // version and the valid flag below are set in either case, as the version can change without
    // the event changing.
    if (!SlotHolds(slot, start, end, ev->i_event_id)) {
        // ORXDB_UpdateEventInfo overwrites the text pointers without freeing them, so the old
        // texts must be released first.
        ORXEIT_ClearEventSlot(slot);
        ORXDB_UpdateEventInfo(ev->i_event_id, start, end, texts.acName, texts.pu1Short, (u8)texts.ui4ShortLength,
                              texts.extended.data(), (u16)texts.extended.size(), slot);
    }
    if (present) {
        record->ui1PresentVersion = eit->i_version;
        record->ui1PresentValid = 1;
    } else {
        record->ui1FollowingVersion = eit->i_version;
        record->ui1FollowingValid = 1;
    }
}

// ---- purge ----

bool Ended(const ORXEIT_EventSlot* slot, u32 now) { return slot->ui4End != 0 && slot->ui4End < now; }

// The two slots must be different ones: the target is cleared first, which would destroy the
// source's texts. The texts are copied again, so each slot can be freed on its own.
void CopySlot(const ORXEIT_EventSlot* from, ORXEIT_EventSlot* to) {
    ORXEIT_ClearEventSlot(to);
    ORXDB_UpdateEventInfo(from->ui2EventId, from->ui4Start, from->ui4End, from->acName, from->pu1ShortText,
                          from->ui1ShortLength, from->pu1ExtText, from->ui2ExtLength, to);
}

// Removes at most one event from each list in a pass; further ended events go in later passes. An
// event that ends exactly now stays.
void PurgeScheduleHeads(ORXEIT_ServiceEpg* record, u32 now) {
    for (u32 t = 0; t < ORXEIT_GetScheduleTableCount(); ++t) {
        ORXEIT_EventNode* first = record->apstSchedule[t];
        if (!first || first->stEvent.ui4End >= now) continue;
        record->apstSchedule[t] = first->pstNext;
        FreeNode(first);
        if (record->ui2ScheduleCount) --record->ui2ScheduleCount;
    }
}

// The pair moves on when the present event ended; true when it did.
bool MovePresentFollowing(ORXEIT_ServiceEpg* record, u32 now) {
    // The replacements come from the first schedule list. While it is empty nothing is touched, so
    // even ended events stay in their slots.
    const ORXEIT_EventNode* first = record->apstSchedule[0];
    if (!first) return false;
    bool presentEnded = Ended(&record->stPresent, now);
    bool followingEnded = Ended(&record->stFollowing, now);
    // The slots no longer hold what their sections gave: a repetition must refill them.
    if (presentEnded || followingEnded) ForgetPfSections(record);
    if (presentEnded) ORXEIT_ClearEventSlot(&record->stPresent);
    if (followingEnded) ORXEIT_ClearEventSlot(&record->stFollowing);
    // With both gone, the first two schedule events take their places. With only one left, it
    // becomes the present event and the following one is marked invalid.
    if (presentEnded && followingEnded) {
        CopySlot(&first->stEvent, &record->stPresent);
        if (first->pstNext) CopySlot(&first->pstNext->stEvent, &record->stFollowing);
        record->ui1PresentValid = 1;
        record->ui1FollowingValid = first->pstNext ? 1 : 0;
        return true;
    }
    // Id 0 means an empty following slot, as clearing zeroes it. Otherwise the following event
    // moves up, and its slot is cleared only after the copy.
    if (presentEnded && record->stFollowing.ui2EventId != 0) {
        CopySlot(&record->stFollowing, &record->stPresent);
        ORXEIT_ClearEventSlot(&record->stFollowing);
        record->ui1PresentValid = 1;
        record->ui1FollowingValid = 0;
        const ORXEIT_EventNode* next = first;
        // The schedule may still begin with the event that has just become present. Stepping over
        // it keeps the same event from being both present and following.
        if (next->stEvent.ui2EventId == record->stPresent.ui2EventId) next = next->pstNext;
        if (next) {
            CopySlot(&next->stEvent, &record->stFollowing);
            record->ui1FollowingValid = 1;
        }
        return true;
    }
    // Reached when no event could move up: the slots cleared above are marked invalid, so that
    // queries report no event.
    if (presentEnded) record->ui1PresentValid = 0;
    if (followingEnded) record->ui1FollowingValid = 0;
    return false;
}

}  // namespace

extern "C" {

u32 ORXEIT_InitStore(u32 capacity) {
    // The function has two stages, each done once. If the registration below fails, the store
    // stays and the next call repeats just that stage; a capacity passed then is not looked at.
    if (!gstStore.pstRecords) {
        if (capacity == 0 || capacity > ORXDB_SERVICE_CAPACITY) return ORX_BAD_PARAM;
        u32 recordBytes = capacity * (u32)sizeof(ORXEIT_ServiceEpg);
        u32 bytes = recordBytes + capacity * kPfSlots * (u32)sizeof(PfMemo);
        auto* block = static_cast<u8*>(ORXDB_IF_EpgMemAlloc(0, bytes));
        if (!block) return ORX_NO_SLOT;
        memset(block, 0, bytes);
        auto* records = reinterpret_cast<ORXEIT_ServiceEpg*>(block);
        // Zeroed memory is not yet an empty record: the versions must be ORXEIT_NO_VERSION. The
        // zeroing has to come first, because emptying follows the list and text pointers.
        for (u32 n = 0; n < capacity; ++n) ORXEIT_EmptyServiceEpg(&records[n]);
        gstStore.pstRecords = records;
        gstStore.pstPfMemo = reinterpret_cast<PfMemo*>(block + recordBytes);
        gstStore.ui4Capacity = capacity;
    }
    if (gstStore.bDescClient) return ORX_OK;
    ORXDBMGR_Shared* shared = &gstCntlStruct.stShared;
    shared->ui4ExtDescRequest = ORXTABLE_NO_ID;
    if (ORXDMXIF_TableClientRegister(&shared->ui4ExtDescClient, ORXEIT_DescCallBack) != ORX_OK) {
        shared->ui4ExtDescClient = ORXDBMGR_NO_CLIENT;
        return ORX_FAIL;
    }
    gstStore.bDescClient = true;
    return ORX_OK;
}

ORXEIT_ServiceEpg* ORXEIT_GetEventStore(void) { return gstStore.pstRecords; }
u32 ORXEIT_GetStoreCapacity(void) { return gstStore.ui4Capacity; }

ORXEIT_ServiceEpg* ORXEIT_GetServiceEpg(u16 n) {
    return gstStore.pstRecords && n < gstStore.ui4Capacity ? &gstStore.pstRecords[n] : nullptr;
}

u32 ORXEIT_GetScheduleTableCount(void) {
    // The configured count is held to the size of the per-table arrays, so loops up to this count
    // stay inside a record.
    u32 tables = ORXDBMGR_GetScheduleTableCount();
    return tables < ORXEIT_MAX_SCHEDULE_TABLES ? tables : ORXEIT_MAX_SCHEDULE_TABLES;
}

ORXOS_Mutex* ORXEIT_GetEpgMutex(u32 instance) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
    return inst ? inst->pstEpgMutex : nullptr;
}

void ORXEIT_DescCallBack(u32 client, u32 request, u32 status, u32 userParam, ORXTABLE_SectionArray* sections, u32) {
    ORXEIT_PostDescDelivery(client, request, status, userParam, sections);
}

void* ORXDB_IF_EpgMemAlloc(u32, u32 size) { return ORXCOM_MemAlloc(ORXCOM_MODULE_EPG, size); }

void ORXDB_IF_EpgMemFree(u32, void* block) {
    if (block) ORXCOM_DeAlloc(ORXCOM_MODULE_EPG, block);
}

// The tables of the actual and of other transport streams share one numbering: 0x53 and 0x63 both
// give 3. Other ids give 0, so a caller that must tell them apart checks the id itself.
u32 ORXDB_GetTableIDIndex(u8 tableId) {
    if (tableId >= 0x50 && tableId <= 0x5F) return tableId - 0x50u;
    if (tableId >= 0x60 && tableId <= 0x6F) return tableId - 0x60u;
    return 0;
}

void ORXDB_UpdateEventInfo(u16 eventId, u32 start, u32 end, const char* name, const u8* shortText, u8 shortLength,
                           const u8* extText, u16 extLength, ORXEIT_EventSlot* slot) {
    // The slot must hold no texts of its own, as its pointers are overwritten. The texts are
    // copied, so the caller keeps its buffers. Without memory for a text the event is stored with
    // length 0 for it.
    if (!slot || !name) return;
    slot->ui4Start = start;
    slot->ui4End = end;
    memset(slot->acName, 0, sizeof(slot->acName));
    // Copies one byte less than the array holds; with the clearing before it, a name that is too
    // long is cut and still terminated.
    strncpy(slot->acName, name, sizeof(slot->acName) - 1);
    slot->ui2EventId = eventId;
    slot->pu1ShortText = CopyText(shortText, shortLength);
    slot->ui1ShortLength = slot->pu1ShortText ? shortLength : 0;
    slot->pu1ExtText = CopyText(extText, extLength);
    slot->ui2ExtLength = slot->pu1ExtText ? extLength : 0;
}

void ORXEIT_ClearEventSlot(ORXEIT_EventSlot* slot) {
    if (!slot) return;
    ORXDB_IF_EpgMemFree(0, slot->pu1ShortText);
    ORXDB_IF_EpgMemFree(0, slot->pu1ExtText);
    memset(slot, 0, sizeof(*slot));
}

u32 ORXDB_AddEventInSortedOrder(ORXEIT_EventNode** head, u16 eventId, u32 start, u32 end, const char* name,
                                const u8* shortText, u8 shortLength, const u8* extText, u16 extLength) {
    if (!head) return ORX_BAD_PARAM;
    auto* node = static_cast<ORXEIT_EventNode*>(ORXDB_IF_EpgMemAlloc(0, sizeof(ORXEIT_EventNode)));
    if (!node) {
        TRACE_Print("LN:%d> Error : Mem not avail\n", __LINE__);
        // Makes room by dropping the events of the other carriers. The current event is not tried
        // again: it is lost, and the caller learns of it by the result.
        ORXEIT_FreeOtherCarrierEpgInDB(0);
        return ORXEIT_NO_MEMORY;
    }
    memset(node, 0, sizeof(*node));
    ORXDB_UpdateEventInfo(eventId, start, end, name, shortText, shortLength, extText, extLength, &node->stEvent);
    // Passes all events with the same or an earlier start, so equal starts keep their order of
    // arrival: 200 added to 100, 200, 300 goes right before 300. Working on the link itself makes
    // the head no special case.
    ORXEIT_EventNode** at = head;
    while (*at && (*at)->stEvent.ui4Start <= start) at = &(*at)->pstNext;
    node->pstNext = *at;
    *at = node;
    return ORX_OK;
}

u32 ORXDB_AddSchEventToDbase(u32, u16 eventId, u32 start, u32 end, const char* name, const u8* shortText,
                             u8 shortLength, const u8* extText, u16 extLength, u32 tableIndex,
                             ORXEIT_ServiceEpg* record) {
    // Ended events and duplicates count as success without being stored. Broadcast tables repeat,
    // so without the check for duplicates the list would grow with each repetition.
    if (end < Now()) return ORX_OK;
    if (!record || tableIndex >= ORXEIT_MAX_SCHEDULE_TABLES) return ORX_NO_SLOT;
    if (ListHolds(record->apstSchedule[tableIndex], start, eventId)) return ORX_OK;
    u32 result = ORXDB_AddEventInSortedOrder(&record->apstSchedule[tableIndex], eventId, start, end, name, shortText,
                                             shortLength, extText, extLength);
    if (result != ORX_OK) return ORXEIT_NO_MEMORY;
    ++record->ui2ScheduleCount;
    return ORX_OK;
}

// Sets a record back to its starting state and frees what it owns. Its pointers must be valid or
// null, so fresh memory has to be zeroed before.
void ORXEIT_EmptyServiceEpg(ORXEIT_ServiceEpg* record) {
    if (!record) return;
    for (u32 t = 0; t < ORXEIT_MAX_SCHEDULE_TABLES; ++t) {
        FreeList(&record->apstSchedule[t]);
        record->aui1ScheduleVersion[t] = ORXEIT_NO_VERSION;
        record->aui1ScheduleComplete[t] = 0;
    }
    ORXEIT_ClearEventSlot(&record->stPresent);
    ORXEIT_ClearEventSlot(&record->stFollowing);
    record->ui1PresentVersion = ORXEIT_NO_VERSION;
    record->ui1FollowingVersion = ORXEIT_NO_VERSION;
    record->ui1PresentValid = 0;
    record->ui1FollowingValid = 0;
    record->ui2ScheduleCount = 0;
    record->ui2ServiceId = 0;
    memset(record->aui1SectionMask, 0, sizeof(record->aui1SectionMask));
    // Without this, the next repetition of a section would be skipped as already stored and the
    // emptied slots would stay empty.
    ForgetPfSections(record);
}

bool ORXEIT_SkipTakenPfSection(u16 n, const u8* section) {
    if (!section || SectionTotal(section) < kMinEitSection) return false;
    const PfMemo* slot = MemoSlot(n, section);
    // The slot being found also proves that the store exists and holds record n, so the record can
    // be addressed directly below.
    if (!slot || !SameMemo(*slot, MemoOf(section))) return false;
    ORXEIT_ServiceEpg* record = &gstStore.pstRecords[n];
    // The parse that is skipped would have set these ids in show_eit, so they are taken from the
    // section header here. Bytes 3 and 4 hold the service, 8 and 9 the transport stream, and 10
    // and 11 the network.
    record->ui2ServiceId = (u16)((section[3] << 8) | section[4]);
    record->ui2TsId = (u16)((section[8] << 8) | section[9]);
    record->ui2OrigNetworkId = (u16)((section[10] << 8) | section[11]);
    return true;
}

bool ORXEIT_SkipStoredScheduleSection(u16 n, const u8* section) {
    ORXEIT_ServiceEpg* record = ORXEIT_GetServiceEpg(n);
    if (!record || !section || !ScheduleEventsStored(record, section)) return false;
    // A section the check drops (and traces) stores nothing, as its parse would drop it.
    if (ORXDVBPSI_CheckSection(section, SectionTotal(section), nullptr) != 0) return true;
    record->ui2ServiceId = (u16)((section[3] << 8) | section[4]);
    record->ui2TsId = (u16)((section[8] << 8) | section[9]);
    record->ui2OrigNetworkId = (u16)((section[10] << 8) | section[11]);
    return true;
}

void ORXEIT_FreeAllEpgInfoInDB(u32) {
    if (!gstStore.pstRecords) return;
    for (u32 n = 0, count = RecordsInUse(); n < count; ++n) ORXEIT_EmptyServiceEpg(&gstStore.pstRecords[n]);
}

void ORXEIT_FreeCarrierEpgExcept(u16 keepTpIndex) {
    if (!gstStore.pstRecords) return;
    for (u32 n = 0, count = RecordsInUse(); n < count; ++n) {
        ORXDB_ServiceInfo service;
        // A record whose service can no longer be read is emptied too; it stays only when its
        // service is known to be on the carrier to keep.
        if (ORXDB_GetServiceInfo(0, (u16)n, &service) == ORX_OK && service.ui2TpIndex == keepTpIndex) continue;
        ORXEIT_EmptyServiceEpg(&gstStore.pstRecords[n]);
    }
}

void ORXEIT_FreeOtherCarrierEpgInDB(u32 instance) {
    ORXEIT_FreeCarrierEpgExcept(ORXDBMGR_GetCurrentMonCarrierIdx(instance));
}

u32 ORXDB_ParseEITData(u32 instance, const ORXDVBPSI_SectionList* sections, u16 serviceIndex, u32) {
    if (!sections || sections->ui4Count == 0 || !sections->ppu1Sections) return ORX_NO_SLOT;
    ORXEIT_StoreContext context = {instance, serviceIndex, 0, nullptr};
    ORXDVBPSI_PfEitDecoder decoder = {show_eit, &context, false, nullptr, 0, 0};
    u32 count = std::min(sections->ui4Count, ORXEIT_SECTIONS_PER_MESSAGE);
    // Once show_eit reports that memory ran out, the remaining sections are left alone. At most
    // ORXEIT_SECTIONS_PER_MESSAGE of them are looked at.
    for (u32 i = 0; i < count && !context.ui1OutOfMemory; ++i) {
        const u8* section = sections->ppu1Sections[i];
        if (!section) continue;
        u32 size = sections->pui4Sizes ? sections->pui4Sizes[i] : 3u + (((u32)(section[1] & 0x0F) << 8) | section[2]);
        ORXDB_SectionHeader header;
        // A bad header ends the whole delivery, while the events of the sections before it stay
        // stored.
        if (Parse_EITSecHdr(section, size, &header) != ORX_OK) {
            ORXPARSER_FAILED("ORXDB_ParseEITData", "Header Parser");
            return ORX_BAD_PARAM;
        }
        // Sections are decoded one at a time, so that pu1Section is the section whose events
        // show_eit receives and can be remembered by TakePfSection.
        ORXDVBPSI_SectionList one = {1, &section, &size};
        context.pu1Section = section;
        ORXDB_ParseEITPfSections(&one, &decoder);
    }
    return ORX_OK;
}

// Takes over the decoded table and deletes it on each way out. The texts point into it until then,
// so they are copied into the store before the deletion.
void show_eit(void* context, ORXDVBPSI_Eit* eit) {
    auto* ctx = static_cast<ORXEIT_StoreContext*>(context);
    ORXEIT_ServiceEpg* record = ctx ? ORXEIT_GetServiceEpg(ctx->ui2ServiceIndex) : nullptr;
    if (!record || !eit) {
        ORXDVBPSI_DeleteEIT(eit);
        return;
    }
    record->ui2ServiceId = eit->i_service_id;
    record->ui2TsId = eit->i_ts_id;
    record->ui2OrigNetworkId = eit->i_network_id;
    bool pf = eit->i_table_id == 0x4E || eit->i_table_id == 0x4F;
    u32 tableIndex = ORXDB_GetTableIDIndex(eit->i_table_id);
    EventTexts texts;
    for (const ORXDVBPSI_EitEvent* ev = eit->p_first_event; ev; ev = ev->p_next) {
        u32 start = 0;
        u32 end = 0;
        EventTimes(ev->i_start_time, ev->i_duration, &start, &end);
        // ReadEventTexts appends to this buffer, so without clearing it each event would also
        // carry the extended texts of those before it.
        texts.extended.clear();
        ReadEventTexts(ev, &texts);
        if (pf) {
            StorePfEvent(record, eit, ev, start, end, texts);
            continue;
        }
        u32 result = ORXDB_AddSchEventToDbase(ctx->ui4Instance, ev->i_event_id, start, end, texts.acName,
                                              texts.pu1Short, (u8)texts.ui4ShortLength, texts.extended.data(),
                                              (u16)texts.extended.size(), tableIndex, record);
        if (result == ORXEIT_NO_MEMORY) {
            TRACE_Print("LN:%d> Mem not avail\n", __LINE__);
            // The flag also stops the section loop in ORXDB_ParseEITData, which would otherwise go
            // on allocating.
            ctx->ui1OutOfMemory = 1;
            break;
        }
    }
    if (pf) TakePfSection(ctx->ui2ServiceIndex, ctx->pu1Section);
    ORXDVBPSI_DeleteEIT(eit);
}

void ORXEIT_PurgePass(u32 instance, u32 now) {
    if (!gstStore.pstRecords) return;
    u16 watched = ORXDB_GetCurrentProgNo();
    for (u32 n = 0, count = RecordsInUse(); n < count; ++n) {
        ORXEIT_ServiceEpg* record = &gstStore.pstRecords[n];
        // Ended schedule heads go first, because the step after it fills the present and following
        // slots from the head of the first list.
        PurgeScheduleHeads(record, now);
        if (MovePresentFollowing(record, now) && record->ui2ServiceId == watched) {
            ORXDB_RaiseEpgEvent(instance, ORXEIT_EPG_PF_MOVED, record->ui2ServiceId, 0, 0, nullptr);
        }
    }
}

void ORXDB_SetSectionMask(u32, ORXEIT_ServiceEpg* record, u32 kind, u8 tableId, u8 section) {
    if (!record || kind != ORXEIT_MASK_ACTUAL) return;
    if (tableId < 0x50 || tableId - 0x50u >= ORXEIT_MAX_SCHEDULE_TABLES) return;
    // One bit per section: table 0x51 with section 10 sets bit 2 of byte 1 in row 1.
    record->aui1SectionMask[tableId - 0x50][section / 8] |= (u8)(1u << (section % 8));
}

u32 ORXDB_IsSectionMaskSet(u32, const ORXEIT_ServiceEpg* record, u32 kind, u8 tableId, u8 section) {
    if (!record || (kind != ORXEIT_MASK_ACTUAL && kind != ORXEIT_MASK_OTHER)) return 0;
    u32 base = kind == ORXEIT_MASK_ACTUAL ? 0x50u : 0x60u;
    if (tableId < base || tableId - base >= ORXEIT_MAX_SCHEDULE_TABLES) return 0;
    return (record->aui1SectionMask[tableId - base][section / 8] >> (section % 8)) & 1u;
}

u32 ORXDB_IsAllSecColl(u32 index, const ORXEIT_ServiceEpg* record, u32 kind, u8 tableId, u8 lastSection) {
    // The subtraction is unsigned, so a table id below 0x50 turns into a huge number and is
    // refused by the range check below.
    u32 t = kind == ORXEIT_MASK_ACTUAL ? tableId - 0x50u : index;
    if (!record || t >= ORXEIT_MAX_SCHEDULE_TABLES) return 0;
    u32 bits = 0;
    for (u8 b : record->aui1SectionMask[t]) bits += (u32)__builtin_popcount(b);
    // Compares the number of marked sections with the number expected, as numbering starts at 0: a
    // last section of 7 needs 8 marks.
    return bits == lastSection + 1u ? 1u : 0u;
}

u32 ORXDB_ParseDescData(u32 instance, const ORXDVBPSI_SectionList* sections, u16 serviceId, u16 eventId,
                        ORXDB_EpgCallback callback) {
    if (!sections || sections->ui4Count == 0 || !sections->ppu1Sections) return ORX_NO_SLOT;
    ORXEIT_DescContext context = {instance, serviceId, eventId, callback};
    // The decoder hands its tables to ORXPARSE_ExtendedDescParser, which searches them and does
    // the reporting. Nothing is written to the event store on this path.
    ORXDVBPSI_PfEitDecoder decoder = {ORXPARSE_ExtendedDescParser, &context, false, nullptr, 0, 0};
    u32 count = std::min(sections->ui4Count, ORXEIT_DESC_SECTIONS);
    for (u32 i = 0; i < count; ++i) {
        const u8* section = sections->ppu1Sections[i];
        if (!section) continue;
        u32 size = sections->pui4Sizes ? sections->pui4Sizes[i] : 3u + (((u32)(section[1] & 0x0F) << 8) | section[2]);
        ORXDB_SectionHeader header;
        if (Parse_EITSecHdr(section, size, &header) != ORX_OK) {
            ORXPARSER_FAILED("ORXDB_ParseDescData", "Header Parser");
            return ORX_BAD_PARAM;
        }
        ORXDVBPSI_SectionList one = {1, &section, &size};
        ORXDB_ParseEITPfSections(&one, &decoder);
    }
    return ORX_OK;
}

void ORXPARSE_ExtendedDescParser(void* context, ORXDVBPSI_Eit* eit) {
    auto* ctx = static_cast<ORXEIT_DescContext*>(context);
    if (!ctx || !eit) {
        ORXDVBPSI_DeleteEIT(eit);
        return;
    }
    EventTexts texts;
    bool found = false;
    // A table of another service is not searched at all. An event with the right id but no
    // extended text does not end the search, and as the buffer is still empty then, it needs no
    // clearing between events.
    for (const ORXDVBPSI_EitEvent* ev = eit->p_first_event; ev && !found && eit->i_service_id == ctx->ui2ServiceId;
         ev = ev->p_next) {
        if (ev->i_event_id != ctx->ui2EventId) continue;
        ReadEventTexts(ev, &texts);
        found = !texts.extended.empty();
    }
    if (found && ctx->pfCallback) {
        // The text lives in a local buffer and is gone when this function returns, so a callback
        // that needs it longer must copy it.
        ctx->pfCallback(ctx->ui4Instance, ORXEIT_EPG_EXT_TEXT, ctx->ui2ServiceId, ctx->ui2EventId,
                        (u32)texts.extended.size(), texts.extended.data());
    }
    ORXDVBPSI_DeleteEIT(eit);
    // With a callback set, each table gives exactly one report: the text above or its absence
    // here.
    if (!found && ctx->pfCallback) {
        ctx->pfCallback(ctx->ui4Instance, ORXEIT_EPG_EXT_TEXT_MISSING, ctx->ui2ServiceId, ctx->ui2EventId, 0, nullptr);
    }
}

}  // extern "C"
