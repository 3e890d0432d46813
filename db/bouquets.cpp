// The BAT partition.
#include "db/bouquets.h"

#include <string.h>

#include <vector>

#include "db/bouquet_nav.h"
#include "db/db_facade.h"
#include "db/db_manager.h"
#include "db/service_lists.h"
#include "db/si_parse.h"
#include "db/user_db.h"

extern "C" {
// Null until ORXDB_InitBATPartition succeeds; RecordReachable and EntryReachable test it before
// the copy functions touch the partition.
u8* gpui1BATDataPartionArray = nullptr;
u8 gbBatSerListChanged = 0;
}

namespace {
// Set as the last step of the set-up, so a non-null value means the partition is complete and
// zeroed.
ORXOS_Partition* gpstBATPartition = nullptr;
const int kPartitionFailed = 10;
}  // namespace

extern "C" int ORXDB_InitBATPartition(void) {
    if (gpstBATPartition != nullptr) return ORX_OK;
    // The partition's own overhead is added, so the full 88000 bytes remain usable; the
    // base-to-top check after creation confirms it.
    u32 areaSize = ORXDB_BAT_PARTITION_SIZE + ORXOS_GetPartitionOffset();
    void* area = ORXCOM_MemAlloc(ORXCOM_MODULE_BAT, areaSize);
    if (area == nullptr) return ORX_NO_SLOT;
    ORXOS_Partition* partition = ORXOS_CreatePartition(area, areaSize);
    if (partition == nullptr ||
        ORXOS_GetPartitionTop(partition) - ORXOS_GetPartitionBase(partition) < ORXDB_BAT_PARTITION_SIZE) {
        // No global has been set yet, so giving the area back leaves a later call free to try
        // again.
        ORXCOM_DeAlloc(ORXCOM_MODULE_BAT, area);
        return kPartitionFailed;
    }
    gpui1BATDataPartionArray = reinterpret_cast<u8*>(ORXOS_GetPartitionBase(partition));
    memset(gpui1BATDataPartionArray, 0, ORXDB_BAT_PARTITION_SIZE);
    gpstBATPartition = partition;
    return ORX_OK;
}

extern "C" ORXOS_Partition* ORXDB_GetBATDataPartition(void) { return gpstBATPartition; }

namespace {

// Uses the index plus one because the whole record has to fit: record 1999 ends its span at 44 *
// 2000 = 88000 and is the last that can pass.
bool RecordReachable(u16 n) {
    return gpui1BATDataPartionArray && gpstUserDBInfoStruct && n < gpstUserDBInfoStruct->ui2StoredBouquets &&
           ORXDB_BOUQUET_RECORD_SIZE * (n + 1u) <= ORXDB_BAT_PARTITION_SIZE;
}

// Records grow downwards: record 0 starts at offset 87956, record 1 at 87912. There is no range
// check here, so callers establish the range first.
u8* RecordAt(u16 n) {
    return gpui1BATDataPartionArray + ORXDB_BAT_PARTITION_SIZE - ORXDB_BOUQUET_RECORD_SIZE * (n + 1u);
}

// An entry must lie below the stored entries and below the record area.
bool EntryReachable(u16 k) {
    if (!gpui1BATDataPartionArray || !gpstUserDBInfoStruct || k >= gpstUserDBInfoStruct->ui2StoredBouquetEntries) {
        return false;
    }
    // The records' share is taken off the top: with 10 records (440 bytes), 87560 bytes remain and
    // entry 10944 is the last that can be reached.
    u32 records = ORXDB_BOUQUET_RECORD_SIZE * gpstUserDBInfoStruct->ui2StoredBouquets;
    return ORXDB_BOUQUET_ENTRY_SIZE * (k + 1u) + records <= ORXDB_BAT_PARTITION_SIZE;
}

}  // namespace

extern "C" u16 ORXDB_GetNoOfBatServInfoPresentInDB(void) {
    return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredBouquetEntries : 0;
}

extern "C" int ORXDB_GetSpecificIndexBATInformation(u16 n, ORXDB_BouquetRecord* out) {
    if (out == nullptr || !RecordReachable(n)) return ORX_FAIL;
    memcpy(out, RecordAt(n), sizeof(*out));
    return ORX_OK;
}

// Overwrites the record as it stands. Record order, sequence ranks and entry blocks are not
// adjusted, so a caller that changes the id, the count or the first entry has to keep them
// consistent.
extern "C" int ORXDB_SetSpecificIndexBATInformation(u16 n, const ORXDB_BouquetRecord* in) {
    if (in == nullptr || !RecordReachable(n)) return ORX_FAIL;
    memcpy(RecordAt(n), in, sizeof(*in));
    return ORX_OK;
}

extern "C" int ORXDB_GetBATSpecificServiceInformation(u16 k, ORXDB_BouquetServiceEntry* out) {
    if (out == nullptr || !EntryReachable(k)) return ORX_FAIL;
    memcpy(out, gpui1BATDataPartionArray + ORXDB_BOUQUET_ENTRY_SIZE * k, sizeof(*out));
    return ORX_OK;
}

// ---- the BAT monitoring tables ----

extern "C" {
ORXDB_BouquetInfo* pastBatInfo = nullptr;
ORXDB_BouquetInfo* pastBatShadowInfo = nullptr;
}

namespace {

const u16 kFlagUpdated = 0x1;
const u16 kDetectionShift = 1;
// Ten bits hold up to 1023, so the ceiling of ORXDB_BAT_DETECTION_MAX fits.
const u16 kDetectionMask = 0x7FE;
const u8 kTagBouquetName = 0x47;
const u8 kTagServiceList = 0x41;

// Stays 0 until the tables exist, which makes SlotOf refuse every slot and the table loops end at
// once.
u32 gui4BatCapacity = 0;
// Functions that hold this lock call others that take it again, such as ORXDB_UpdateBATData
// calling ORXDB_TermBAT, so its owner must be able to re-enter it.
ORXOS_Mutex* gpstBatLock = nullptr;

// Excludes 0, the mark of a free slot, and 65535.
bool ValidId(u32 id) { return id >= 1 && id <= 65534; }

// Any table number other than ORXDB_BAT_TABLE_CURRENT selects the shadow. Null stands for a
// missing table or a slot beyond the capacity.
ORXDB_BouquetInfo* SlotOf(u32 slot, u32 table) {
    ORXDB_BouquetInfo* t = table == ORXDB_BAT_TABLE_CURRENT ? pastBatInfo : pastBatShadowInfo;
    return t && slot < gui4BatCapacity ? &t[slot] : nullptr;
}

u16 Detection(const ORXDB_BouquetInfo* b) { return (u16)((b->ui2Flags & kDetectionMask) >> kDetectionShift); }
// Replaces only the count bits and keeps the updated flag: a count of 3 with the flag set gives 3
// * 2 + 1 = 7. Bits of a count above 1023 are cut off by the mask.
void SetDetection(ORXDB_BouquetInfo* b, u16 count) {
    b->ui2Flags = (u16)((b->ui2Flags & ~kDetectionMask) | ((count << kDetectionShift) & kDetectionMask));
}

void FreeServices(ORXDB_BouquetInfo* b) {
    while (b->pstServices) {
        // The successor is read before the node that holds it is released.
        ORXDB_BouquetService* next = b->pstServices->pstNext;
        ORXCOM_DeAlloc(ORXCOM_MODULE_DB, b->pstServices);
        b->pstServices = next;
    }
    b->ui2ServiceCount = 0;
}

void FreeSubGenre(ORXDB_BouquetInfo* b) {
    if (!b->pstSubGenre) return;
    // The values go first, because the pointer to them lives in the structure released next.
    if (b->pstSubGenre->pui2Values) ORXCOM_DeAlloc(ORXCOM_MODULE_DB, b->pstSubGenre->pui2Values);
    ORXCOM_DeAlloc(ORXCOM_MODULE_DB, b->pstSubGenre);
    b->pstSubGenre = nullptr;
}

// Clears the name as well, which ORXDB_TermBAT does not do. The slot then looks like a freshly
// zeroed one.
void EmptySlot(ORXDB_BouquetInfo* b) {
    FreeServices(b);
    FreeSubGenre(b);
    b->ui2BouquetId = 0;
    b->ui2Flags = 0;
    memset(b->acName, 0, sizeof(b->acName));
}

// Adds at the tail to keep the BAT order, which SameServices relies on. Without memory the list
// and its count stay as they were.
bool AppendService(ORXDB_BouquetInfo* b, u16 onId, u16 tsId, u16 serviceId, u16 lcn) {
    auto* node = static_cast<ORXDB_BouquetService*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DB, sizeof(ORXDB_BouquetService)));
    if (!node) return false;
    *node = {onId, tsId, serviceId, lcn, nullptr};
    ORXDB_BouquetService** at = &b->pstServices;
    while (*at) at = &(*at)->pstNext;
    *at = node;
    ++b->ui2ServiceCount;
    return true;
}

// A bouquet name of up to 32 bytes is kept whole, a longer one cut to 31; always terminated.
void TakeName(ORXDB_BouquetInfo* b, const dvbpsi_descriptor_t* d) {
    memset(b->acName, 0, sizeof(b->acName));
    const u8* text = d->p_data;
    u32 length = d->i_length;
    // The bytes counted here are dropped from the front, and the length limit applies to the text
    // that remains.
    u32 skip = ORXDB_TextSelectorLength(text, length);
    text += skip;
    length -= skip;
    // acName has 33 bytes and was zeroed above, so even a 32-byte name keeps its terminator; 33
    // bytes of text are cut to 31.
    u32 n = length <= ORXDB_BAT_NAME_LEN ? length : ORXDB_BAT_NAME_LEN - 1;
    memcpy(b->acName, text, n);
}

// Appends to the slot's service list, so the slot must hold no services on entry.
// ORXDB_UpdateBATData sees to that by taking a free slot or terminating the old content first.
void FillSlot(ORXDB_BouquetInfo* b, const dvbpsi_bat_t* bat) {
    b->ui2Flags |= kFlagUpdated;
    u16 count = Detection(b);
    // Wraps from 500 to 1 and not to 0, because 0 tells the sweep that the bouquet was not
    // received.
    SetDetection(b, count >= ORXDB_BAT_DETECTION_MAX ? 1 : (u16)(count + 1));
    b->ui2BouquetId = bat->i_extension;
    for (const dvbpsi_descriptor_t* d = bat->p_first_descriptor; d; d = d->p_next) {
        if (d->i_tag == kTagBouquetName && d->p_data) TakeName(b, d);
    }
    for (const dvbpsi_bat_ts_t* ts = bat->p_first_ts; ts; ts = ts->p_next) {
        for (const dvbpsi_descriptor_t* d = ts->p_first_descriptor; d; d = d->p_next) {
            if (d->i_tag != kTagServiceList || !d->p_data) continue;
            // Each service takes three bytes: a big-endian id and a type byte that is not used.
            // Bytes 0x12 0x34 give id 0x1234; a length of 7 yields two services and the odd last
            // byte is ignored.
            for (u32 k = 0; k + 3 <= d->i_length; k += 3) {
                u16 serviceId = (u16)((d->p_data[k] << 8) | d->p_data[k + 1]);
                AppendService(b, ts->i_orig_network_id, ts->i_ts_id, serviceId, 0);   // skipped without memory
            }
        }
    }
}

// Compares position by position, so the same services in another order count as different. The LCN
// is not compared. Both lists must end together.
bool SameServices(const ORXDB_BouquetInfo* a, const ORXDB_BouquetInfo* b) {
    const ORXDB_BouquetService* x = a->pstServices;
    const ORXDB_BouquetService* y = b->pstServices;
    for (; x && y; x = x->pstNext, y = y->pstNext) {
        if (x->ui2OrigNetworkId != y->ui2OrigNetworkId || x->ui2TsId != y->ui2TsId ||
            x->ui2ServiceId != y->ui2ServiceId) {
            return false;
        }
    }
    return !x && !y;
}

// Sub-genre lists of current and shadow: true when the shadow changed.
bool MergeSubGenre(ORXDB_BouquetInfo* cur, ORXDB_BouquetInfo* sh) {
    if (!cur->pstSubGenre) {
        if (!sh->pstSubGenre) return false;
        FreeSubGenre(sh);
        return true;
    }
    // With a different count the whole list changes owner. The current slot's pointer is cleared
    // so that emptying that slot later cannot free the shadow's list.
    if (!sh->pstSubGenre || sh->pstSubGenre->ui2Count != cur->pstSubGenre->ui2Count) {
        FreeSubGenre(sh);
        sh->pstSubGenre = cur->pstSubGenre;
        cur->pstSubGenre = nullptr;
        return true;
    }
    bool changed = false;
    // With equal counts the values are copied one by one; both slots keep their own allocation.
    for (u16 k = 0; k < cur->pstSubGenre->ui2Count; ++k) {
        if (sh->pstSubGenre->pui2Values[k] == cur->pstSubGenre->pui2Values[k]) continue;
        sh->pstSubGenre->pui2Values[k] = cur->pstSubGenre->pui2Values[k];
        changed = true;
    }
    return changed;
}

// Service lists: the current list moves into the shadow when it differs.
bool MergeServices(u32 slot, ORXDB_BouquetInfo* cur, ORXDB_BouquetInfo* sh) {
    // The list comparison runs only when the counts agree and are not zero; differing counts
    // already prove a change. The call also sets gbBatSerListChanged.
    if (cur->ui2ServiceCount != 0 && cur->ui2ServiceCount == sh->ui2ServiceCount &&
        ORXDB_CheckBATServiceItemExist(0, slot) == 0) {
        return false;
    }
    // Two empty lists are no change. When only the shadow has services, they are freed below and
    // that is reported as a change.
    if (cur->ui2ServiceCount == 0 && !sh->pstServices) return false;
    FreeServices(sh);
    if (cur->ui2ServiceCount != 0) {
        // The nodes are handed over, not copied, so the current slot keeps its id but no services
        // until the next BAT refills it. The cleared updated flag keeps ORXDB_BatMonitorNotify
        // from merging that empty list in the meantime.
        sh->pstServices = cur->pstServices;
        sh->ui2ServiceCount = cur->ui2ServiceCount;
        cur->pstServices = nullptr;
        cur->ui2ServiceCount = 0;
    }
    return true;
}

// Filled while the tables are locked and raised after the lock is released, so that the database
// callback never runs under it.
struct PendingEvents {
    std::vector<u16> deletedOneByOne;
    std::vector<u16> changed;
    bool sweepDue = false;
};

void RaiseList(u32 instance, u32 event, std::vector<u16>& ids) {
    // The event carries a pointer into the caller's vector, which is valid only as long as that
    // vector lives. An empty list raises nothing.
    if (!ids.empty()) ORXDB_RaiseDbEvent(instance, event, (uintptr_t)ids.data(), (u32)ids.size(), 0, 0);
}

// The sweep's work on the tables; the ids of the emptied bouquets.
std::vector<u16> SweepUndetected() {
    // The caller holds the lock and has checked that both tables exist.
    std::vector<u16> gone;
    for (u32 i = 0; i < gui4BatCapacity; ++i) {
        ORXDB_BouquetInfo* cur = &pastBatInfo[i];
        // A count of 0 means no BAT has filled the slot since the last reset. Slots refilled from
        // the partition also start at 0, so a stored bouquet that is no longer broadcast goes at
        // the first sweep.
        if (Detection(cur) != 0 || !ValidId(cur->ui2BouquetId)) continue;
        gone.push_back(cur->ui2BouquetId);
        EmptySlot(cur);
        // A bouquet uses the same slot number in both tables, so its shadow is emptied by index
        // without a search.
        EmptySlot(&pastBatShadowInfo[i]);
    }
    return gone;
}

// ---- partition writes ----

u16& StoredRecords() { return gpstUserDBInfoStruct->ui2StoredBouquets; }
// Returns a reference, so assignments through it change the stored counter itself.
// gpstUserDBInfoStruct must have been checked before.
u16& StoredEntries() { return gpstUserDBInfoStruct->ui2StoredBouquetEntries; }

// Deliberately usable one past the last record, where ORXDB_UpdateBATDataPartition writes a new
// one before raising the count. The caller answers for the range.
ORXDB_BouquetRecord* Record(u32 n) {
    return reinterpret_cast<ORXDB_BouquetRecord*>(RecordAt((u16)n));
}
ORXDB_BouquetServiceEntry* Entry(u32 k) {
    return reinterpret_cast<ORXDB_BouquetServiceEntry*>(gpui1BATDataPartionArray + ORXDB_BOUQUET_ENTRY_SIZE * k);
}

// Records and entries must not meet: room for `records` records and `entries` entries.
bool Fits(u32 records, u32 entries) {
    // 35 records take 1540 bytes, which leaves room for 10807 entries.
    return ORXDB_BOUQUET_RECORD_SIZE * records + ORXDB_BOUQUET_ENTRY_SIZE * entries <= ORXDB_BAT_PARTITION_SIZE;
}

// Writes as many entries as ORXDB_UpdateBATDataPartition counted for the record, so both must
// choose between services and sub-genres by the same test. Space must have been made beforehand.
void WriteEntries(const ORXDB_BouquetInfo* sh, u32 first) {
    u32 k = first;
    for (const ORXDB_BouquetService* s = sh->pstServices; s; s = s->pstNext, ++k) {
        *Entry(k) = {s->ui2OrigNetworkId, s->ui2TsId, s->ui2ServiceId, s->ui2Lcn};
    }
    if (sh->ui2ServiceCount == 0 && sh->pstSubGenre) {
        for (u16 v = 0; v < sh->pstSubGenre->ui2Count; ++v, ++k) *Entry(k) = {sh->pstSubGenre->pui2Values[v], 0, 0, 0};
    }
}

// Exchange sort by bouquet id; equal ids keep their order.
void SortRecordsById() {
    // Only records change places. Each carries its first entry index and sequence rank along, so
    // the entry blocks can stay where they are.
    for (u32 i = 0; i < StoredRecords(); ++i) {
        for (u32 j = i + 1; j < StoredRecords(); ++j) {
            if (Record(i)->ui2BouquetId <= Record(j)->ui2BouquetId) continue;
            ORXDB_BouquetRecord tmp = *Record(i);
            *Record(i) = *Record(j);
            *Record(j) = tmp;
        }
    }
}

// Moves the entries behind a block, and the first indices of the blocks behind it, by the
// change of the block's size.
void ResizeBlock(const ORXDB_BouquetRecord* rec, u32 oldCount, u32 newCount) {
    // The counts come as parameters because the record may already hold the new one. Growing a
    // block at 4 from 3 to 5 entries with 10 stored: end is 7, entries 7 to 9 move to 9 to 11, and
    // the total becomes 12.
    u32 end = rec->ui2FirstEntry + oldCount, total = StoredEntries();
    u32 tail = total > end ? total - end : 0;
    // Source and target can overlap, which is why this is a memmove.
    memmove(Entry(rec->ui2FirstEntry + newCount), Entry(end), tail * ORXDB_BOUQUET_ENTRY_SIZE);
    // Shrinking leaves stale entries at the end. From 3 to 1 with 10 stored, entries 8 and 9 are
    // zeroed.
    if (newCount < oldCount) memset(Entry(total - (oldCount - newCount)), 0, (oldCount - newCount) * ORXDB_BOUQUET_ENTRY_SIZE);
    for (u32 n = 0; n < StoredRecords(); ++n) {
        ORXDB_BouquetRecord* r = Record(n);
        // Blocks behind are found by rank, since records are sorted by id and their index says
        // nothing about block order. The resized block has an equal rank and keeps its first
        // entry.
        if (r->ui2Sequence > rec->ui2Sequence) r->ui2FirstEntry = (u16)(r->ui2FirstEntry + newCount - oldCount);
    }
    StoredEntries() = (u16)(total + newCount - oldCount);
}

bool FindStored(u16 id, u32* n) {
    for (u32 i = 0; i < StoredRecords(); ++i) {
        if (Record(i)->ui2BouquetId == id) {
            *n = i;
            return true;
        }
    }
    return false;
}

// Traces every slot of both tables; a table not yet made shows as id 0 without a name.
void TraceBatSlots() {
    ORXOS_MutexGuard lock(gpstBatLock);
    // Runs over the fixed 35 slots whatever the allocated capacity; SlotOf gives null for those
    // beyond it.
    for (u32 slot = 0; slot < ORXDB_BOUQUET_CAPACITY; ++slot) {
        const ORXDB_BouquetInfo* cur = SlotOf(slot, ORXDB_BAT_TABLE_CURRENT);
        const ORXDB_BouquetInfo* sh = SlotOf(slot, ORXDB_BAT_TABLE_SHADOW);
        TRACE_Print("%.*s %d > BId[%d] Name[%s] Shadow BId[%d] Name[%s] \n", ORXTRC_StemLen(__FILE__),
                    ORXTRC_Stem(__FILE__), __LINE__, cur ? cur->ui2BouquetId : 0, cur ? cur->acName : "",
                    sh ? sh->ui2BouquetId : 0, sh ? sh->acName : "");
    }
}

}  // namespace

extern "C" {

u32 ORXDB_AllocBouquetTables(u32 capacity) {
    if (pastBatInfo && pastBatShadowInfo) return ORX_OK;
    if (capacity == 0) return ORX_BAD_PARAM;
    // A mutex made by an attempt that then ran out of memory is kept and used by the next one.
    if (!gpstBatLock) gpstBatLock = ORXOS_CreateMutex(0);
    if (!gpstBatLock) return ORX_NO_SLOT;
    u32 bytes = capacity * (u32)sizeof(ORXDB_BouquetInfo);
    auto* cur = static_cast<ORXDB_BouquetInfo*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DB, bytes));
    auto* sh = static_cast<ORXDB_BouquetInfo*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DB, bytes));
    // Both tables or none: if one allocation fails the other is given back, and the globals stay
    // untouched.
    if (!cur || !sh) {
        if (cur) ORXCOM_DeAlloc(ORXCOM_MODULE_DB, cur);
        if (sh) ORXCOM_DeAlloc(ORXCOM_MODULE_DB, sh);
        return ORX_NO_SLOT;
    }
    memset(cur, 0, bytes);
    memset(sh, 0, bytes);
    // Capacity and pointers are published together under the lock, after zeroing, so a task
    // holding it sees either no tables or complete ones with free slots.
    ORXOS_MutexGuard lock(gpstBatLock);
    gui4BatCapacity = capacity;
    pastBatInfo = cur;
    pastBatShadowInfo = sh;
    return ORX_OK;
}

u32 ORXDB_GetBATCapacity(void) { return gui4BatCapacity; }

int ORXDB_ParseBATData(u32 instance, const ORXDVBPSI_SectionList* sections) {
    if (!sections || sections->ui4Count == 0 || !sections->ppu1Sections || !sections->ppu1Sections[0]) {
        ORXPARSER_FAILED("ORXDB_ParseBATData", "Bad Param");
        return ORX_NO_SLOT;
    }
    // 0x4A is the table id of a BAT; only the first section is checked here.
    if (sections->ppu1Sections[0][0] != 0x4A) {
        ORXPARSER_FAILED("Parse_BatSecHdr", "Invalid table id");
        ORXPARSER_FAILED("ORXDB_ParseBATData", "Header Parser");
        return ORX_BAD_PARAM;
    }
    dvbpsi_bat_t* bat = ORXDVBPSI_DecodeBAT(sections);
    // Hands over ownership: ORXDB_UpdateBATData frees the decoded table.
    if (bat) ORXDB_UpdateBATData(&instance, bat);
    return ORX_OK;
}

void ORXDB_UpdateBATData(void* context, dvbpsi_bat_t* bat) {
    if (!bat) return;
    u32 instance = context ? *static_cast<const u32*>(context) : 0;
    {
        ORXOS_MutexGuard lock(gpstBatLock);
        u16 slot = ORX_NO_INDEX16;
        // Id 0 is refused because the search below would take a free slot for an existing bouquet.
        if (pastBatInfo && bat->i_extension != 0) {
            if (ORXDB_IsBoquetIDExist(bat->i_extension, &slot)) {
                // ORXDB_TermBAT clears the flags word, so the count is carried across it. A
                // bouquet at 7 is restored to 7 and FillSlot makes it 8; otherwise it would
                // restart at 1 and the sweep would not come due.
                u16 count = Detection(&pastBatInfo[slot]);
                ORXDB_TermBAT(slot, ORXDB_BAT_TABLE_CURRENT);
                SetDetection(&pastBatInfo[slot], count);
            } else if ((slot = ORXDB_GetFreeBatIndex()) != ORX_NO_INDEX16) {
                ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(instance);
                // Only a bouquet that takes a free slot counts as new, not one that replaces
                // another.
                if (inst) ++inst->ui1NewBouquetCount;
            } else {
                // With the table full, lower ids win: if the largest id held is 900, bouquet 500
                // takes its slot while 950 is dropped.
                u16 largest = 0, at = 0;
                ORXDB_GetLargestBoquetID(&largest, &at);
                if (ValidId(largest) && bat->i_extension < largest) {
                    // The shadow still holds the displaced id, which lets ORXDB_BatMonitorNotify
                    // report it as deleted.
                    ORXDB_TermBAT(at, ORXDB_BAT_TABLE_CURRENT);
                    slot = at;
                }
            }
            if (slot != ORX_NO_INDEX16) FillSlot(&pastBatInfo[slot], bat);
        }
    }
    // Reached on every path past the null check, also when the bouquet was not stored.
    ORXDVBPSI_DeleteBAT(bat);
}

int ORXDB_BatMonitorNotify(u32 instance) {
    PendingEvents pending;
    {
        ORXOS_MutexGuard lock(gpstBatLock);
        for (u32 i = 0; pastBatInfo && pastBatShadowInfo && i < gui4BatCapacity; ++i) {
            ORXDB_BouquetInfo* cur = &pastBatInfo[i];
            ORXDB_BouquetInfo* sh = &pastBatShadowInfo[i];
            if (!(cur->ui2Flags & kFlagUpdated)) continue;
            // With a capacity of 35 the sweep comes due when a bouquet has been received for the
            // 36th time since the last reset.
            if (Detection(cur) > gui4BatCapacity) pending.sweepDue = true;
            bool changed = false;
            if (sh->ui2BouquetId != cur->ui2BouquetId) {
                u16 old = sh->ui2BouquetId;
                // The old content goes completely, so the name and list merges below compare
                // against an empty shadow. The old id is saved first for the deletion event.
                EmptySlot(sh);
                sh->ui2BouquetId = cur->ui2BouquetId;
                if (ValidId(old)) pending.deletedOneByOne.push_back(old);
                changed = true;
            }
            if (memcmp(sh->acName, cur->acName, ORXDB_BAT_NAME_LEN) != 0) {
                // Copies 32 of the 33 bytes; the last one stays zero as the terminator.
                memcpy(sh->acName, cur->acName, ORXDB_BAT_NAME_LEN);
                changed = true;
            }
            // The merge stands left of the || so that it runs even when a change is already known.
            changed = MergeSubGenre(cur, sh) || changed;
            changed = MergeServices(i, cur, sh) || changed;
            cur->ui2Flags &= (u16)~kFlagUpdated;
            if (changed) pending.changed.push_back(cur->ui2BouquetId);
        }
    }
    for (u16 id : pending.deletedOneByOne) {
        std::vector<u16> one = {id};
        RaiseList(instance, ORXDB_EVENT_BOUQUETS_DELETED, one);
    }
    RaiseList(instance, ORXDB_EVENT_BOUQUETS_CHANGED, pending.changed);
    if (pending.sweepDue) {
        // The sweep has to come before the reset, or every bouquet would have a count of 0 and be
        // deleted.
        ORXDB_CheckAndDeleteBatbyDetection(instance);
        ORXDB_ResetAllBatDetectionCount();
    }
    return ORX_OK;
}

void ORXDB_CheckAndDeleteBatbyDetection(u32 instance) {
    std::vector<u16> gone;
    {
        ORXOS_MutexGuard lock(gpstBatLock);
        if (pastBatInfo && pastBatShadowInfo) gone = SweepUndetected();
    }
    RaiseList(instance, ORXDB_EVENT_BOUQUETS_DELETED, gone);
}

// Empties both tables whole, names too: a slot's old name must not survive "delete all
// channels" and meet the next BAT's comparison or a trace as if it were still broadcast.
void ORXDB_TermAllBATInDB(void) {
    ORXOS_MutexGuard lock(gpstBatLock);
    for (u32 i = 0; i < gui4BatCapacity; ++i) {
        // The lookup gives null for a table not yet allocated, so this can run before the tables
        // exist.
        if (ORXDB_BouquetInfo* cur = SlotOf(i, ORXDB_BAT_TABLE_CURRENT)) EmptySlot(cur);
        if (ORXDB_BouquetInfo* sh = SlotOf(i, ORXDB_BAT_TABLE_SHADOW)) EmptySlot(sh);
    }
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
    if (inst) inst->ui1NewBouquetCount = 0;
}

int ORXDB_UpdateBATDataPartition(u32, u16 bouquetId) {
    if (!gpui1BATDataPartionArray || !gpstUserDBInfoStruct) return ORX_FAIL;
    ORXOS_MutexGuard lock(gpstBatLock);
    u16 slot = ORX_NO_INDEX16;
    for (u32 i = 0; pastBatShadowInfo && i < gui4BatCapacity && slot == ORX_NO_INDEX16; ++i) {
        if (pastBatShadowInfo[i].ui2BouquetId == bouquetId) slot = (u16)i;
    }
    if (slot == ORX_NO_INDEX16) return ORX_OK;
    const ORXDB_BouquetInfo* sh = &pastBatShadowInfo[slot];
    ORXDB_BouquetRecord rec = {};
    rec.ui2BouquetId = bouquetId;
    rec.ui2EntryCount = sh->ui2ServiceCount;
    if (sh->ui2ServiceCount == 0 && sh->pstSubGenre) {
        rec.ui2EntryCount = sh->pstSubGenre->ui2Count;
        // A non-zero value here tells readers of the record that its entries are sub-bouquet ids.
        rec.ui1SubBouquetCount = (u8)sh->pstSubGenre->ui2Count;
    }
    memcpy(rec.acName, sh->acName, sizeof(rec.acName));
    u32 n = 0;
    if (FindStored(bouquetId, &n)) {
        ORXDB_BouquetRecord* stored = Record(n);
        u32 oldCount = stored->ui2EntryCount;
        // The old block's entries are taken off first: 100 stored, 10 old and 12 new need room for
        // 102. A failure returns before anything is changed.
        if (!Fits(StoredRecords(), StoredEntries() - oldCount + rec.ui2EntryCount)) return ORX_FAIL;
        // The block keeps its place and rank, and the navigation's main flag survives the update.
        rec.ui2Sequence = stored->ui2Sequence;
        rec.ui2FirstEntry = stored->ui2FirstEntry;
        rec.ui1MainFlag = stored->ui1MainFlag;
        *stored = rec;
        // Resizing must precede WriteEntries, which would otherwise overwrite the start of the
        // following block.
        if (oldCount != rec.ui2EntryCount) ResizeBlock(stored, oldCount, rec.ui2EntryCount);
        WriteEntries(sh, rec.ui2FirstEntry);
        return ORX_OK;
    }
    if (!Fits(StoredRecords() + 1u, StoredEntries() + (u32)rec.ui2EntryCount)) return ORX_FAIL;
    // The new block goes behind all others, so it gets the next rank: with ranks 0 to 4 in use it
    // becomes 5. This depends on the ranks having no gaps.
    rec.ui2Sequence = StoredRecords();
    rec.ui2FirstEntry = StoredEntries();
    rec.ui1MainFlag = 1;
    *Record(StoredRecords()) = rec;
    ++StoredRecords();
    WriteEntries(sh, rec.ui2FirstEntry);
    StoredEntries() = (u16)(StoredEntries() + rec.ui2EntryCount);
    // Sorting comes last, once the record is counted; before that it would be left out of the
    // sort.
    SortRecordsById();
    return ORX_OK;
}

int ORXDBDeleteBATInfoFromPartition(u32, u16 bouquetId) {
    if (!gpui1BATDataPartionArray || !gpstUserDBInfoStruct || StoredRecords() == 0) return ORX_FAIL;
    ORXOS_MutexGuard lock(gpstBatLock);
    u32 n = 0;
    if (!FindStored(bouquetId, &n)) return ORX_FAIL;
    // A copy is needed because shifting the records overwrites the original, while its rank is
    // still used afterwards.
    ORXDB_BouquetRecord removed = *Record(n);
    // A bouquet without entries goes as well: its record must not linger in the partition.
    ResizeBlock(&removed, removed.ui2EntryCount, 0);
    // Closes the gap by shifting, which keeps the records sorted by id.
    for (u32 i = n; i + 1 < StoredRecords(); ++i) *Record(i) = *Record(i + 1);
    memset(Record(StoredRecords() - 1u), 0, ORXDB_BOUQUET_RECORD_SIZE);
    --StoredRecords();
    for (u32 i = 0; i < StoredRecords(); ++i) {
        // Keeps the ranks free of gaps: after removing rank 2 of 0 to 4, ranks 3 and 4 become 2
        // and 3.
        if (Record(i)->ui2Sequence > removed.ui2Sequence) --Record(i)->ui2Sequence;
    }
    if (DBIF_GetLastBouquetIndexNAll() == n) ORXDB_BuildAllList(ORXDB_GetCurrentSortMode());
    return ORX_OK;
}

void ORXDB_UpdateGenreinTSDB(void) {
    if (gstCntlStruct.stShared.ui4BatGenre != 1) return;
    std::vector<u16> ids;
    {
        ORXOS_MutexGuard lock(gpstBatLock);
        for (u32 i = 0; pastBatShadowInfo && i < gui4BatCapacity; ++i) {
            // The ids are collected first because the partition updates take the lock themselves,
            // one bouquet at a time.
            if (ValidId(pastBatShadowInfo[i].ui2BouquetId)) ids.push_back(pastBatShadowInfo[i].ui2BouquetId);
        }
    }
    for (u16 id : ids) ORXDB_UpdateBATDataPartition(0, id);
    ORXDB_BuildBAT();
}

// The three ids in the entry are the search key and its LCN is the result. Without a match the LCN
// is left as the caller set it, and the answer is still ORX_OK.
int ORXDB_GetBATSpecificServiceLCN(u16 recordIndex, ORXDB_BouquetServiceEntry* entry) {
    ORXDB_BouquetRecord rec;
    if (!entry || ORXDB_GetSpecificIndexBATInformation(recordIndex, &rec) != ORX_OK) return ORX_FAIL;
    for (u32 k = 0; k < rec.ui2EntryCount; ++k) {
        ORXDB_BouquetServiceEntry e;
        if (ORXDB_GetBATSpecificServiceInformation((u16)(rec.ui2FirstEntry + k), &e) != ORX_OK) break;
        if (e.ui2OrigNetworkId == entry->ui2OrigNetworkId && e.ui2TsId == entry->ui2TsId &&
            e.ui2ServiceId == entry->ui2ServiceId) {
            entry->ui2Lcn = e.ui2Lcn;
            break;
        }
    }
    return ORX_OK;
}

// Searching for id 0 finds the first free slot, which ORXDB_GetFreeBatIndex uses.
u32 ORXDB_IsBoquetIDExist(u16 bouquetId, u16* slot) {
    ORXOS_MutexGuard lock(gpstBatLock);
    for (u32 i = 0; pastBatInfo && i < gui4BatCapacity; ++i) {
        if (pastBatInfo[i].ui2BouquetId != bouquetId) continue;
        if (slot) *slot = (u16)i;
        return 1;
    }
    if (slot) *slot = ORX_NO_INDEX16;
    return 0;
}

// Answers 1 even for an empty table, with id 0 and slot 0, so callers must test the id and not the
// result.
u32 ORXDB_GetLargestBoquetID(u16* bouquetId, u16* slot) {
    ORXOS_MutexGuard lock(gpstBatLock);
    u16 best = 0, at = 0;
    for (u32 i = 0; pastBatInfo && i < gui4BatCapacity; ++i) {
        if (pastBatInfo[i].ui2BouquetId > best) {
            best = pastBatInfo[i].ui2BouquetId;
            at = (u16)i;
        }
    }
    if (bouquetId) *bouquetId = best;
    if (slot) *slot = at;
    return 1;
}

u16 ORXDB_GetFreeBatIndex(void) {
    u16 slot = ORX_NO_INDEX16;
    ORXDB_IsBoquetIDExist(0, &slot);
    return slot;
}

// Searches the shadow despite its name. Unlike ORXDB_IsBoquetIDExist, it leaves the slot output
// untouched when nothing is found.
u32 ORXDB_GetCurBatInfo(u16 bouquetId, u16* slot) {
    ORXOS_MutexGuard lock(gpstBatLock);
    for (u32 i = 0; pastBatShadowInfo && i < gui4BatCapacity; ++i) {
        if (pastBatShadowInfo[i].ui2BouquetId != bouquetId) continue;
        if (slot) *slot = (u16)i;
        return ORX_OK;
    }
    return ORX_DB_EMPTY;
}

ORXDB_BouquetInfo* ORXDB_GetRamBatDBShadowStruct(u32 slot) { return SlotOf(slot, ORXDB_BAT_TABLE_SHADOW); }

u16 ORXDB_GetBATIDRamBatDBShadowStruct(u32 slot) {
    ORXOS_MutexGuard lock(gpstBatLock);
    const ORXDB_BouquetInfo* sh = SlotOf(slot, ORXDB_BAT_TABLE_SHADOW);
    // A free slot and one out of range give the same answer, ORX_NO_INDEX16.
    return sh && ValidId(sh->ui2BouquetId) ? sh->ui2BouquetId : (u16)ORX_NO_INDEX16;
}

void ORXDB_GetBATSerinfo(void) { TraceBatSlots(); }
void PrintfBatInfo(void) { TraceBatSlots(); }

u32 ORXDB_CheckBATServiceItemExist(u32, u32 slot) {
    ORXOS_MutexGuard lock(gpstBatLock);
    const ORXDB_BouquetInfo* cur = SlotOf(slot, ORXDB_BAT_TABLE_CURRENT);
    const ORXDB_BouquetInfo* sh = SlotOf(slot, ORXDB_BAT_TABLE_SHADOW);
    // A slot missing from either table counts as unchanged.
    gbBatSerListChanged = cur && sh && !SameServices(cur, sh) ? 1 : 0;
    return gbBatSerListChanged;
}

u32 ORXDB_AddBatLCNDetailNServiceList(u32 slot, u16 serviceId, u16 number) {
    ORXOS_MutexGuard lock(gpstBatLock);
    ORXDB_BouquetInfo* cur = SlotOf(slot, ORXDB_BAT_TABLE_CURRENT);
    // Takes the first service with this id, whatever its network or transport stream. Once
    // ORXDB_BatMonitorNotify has moved the list into the shadow, nothing is found until the next
    // BAT.
    for (ORXDB_BouquetService* s = cur ? cur->pstServices : nullptr; s; s = s->pstNext) {
        if (s->ui2ServiceId != serviceId) continue;
        s->ui2Lcn = number;
        return ORX_OK;
    }
    return ORX_NOT_FOUND;
}

u16 ORXDB_GetBATDetectionCount(u32 slot) {
    ORXOS_MutexGuard lock(gpstBatLock);
    const ORXDB_BouquetInfo* cur = SlotOf(slot, ORXDB_BAT_TABLE_CURRENT);
    // 0 stands for a missing slot as well as for a bouquet not received since the last reset.
    return cur ? Detection(cur) : 0;
}

void ORXDB_SetBATDetectionCount(u32 slot, u16 count) {
    ORXOS_MutexGuard lock(gpstBatLock);
    ORXDB_BouquetInfo* cur = SlotOf(slot, ORXDB_BAT_TABLE_CURRENT);
    if (cur) SetDetection(cur, count);
}

void ORXDB_ResetAllBatDetectionCount(void) {
    ORXOS_MutexGuard lock(gpstBatLock);
    // Starts a new detection period; the updated flags are left alone.
    for (u32 i = 0; pastBatInfo && i < gui4BatCapacity; ++i) SetDetection(&pastBatInfo[i], 0);
}

// Leaves the name in place, unlike EmptySlot, so a repeat of the same bouquet without a name
// descriptor keeps the name it had.
void ORXDB_TermBAT(u32 slot, u32 table) {
    ORXOS_MutexGuard lock(gpstBatLock);
    ORXDB_BouquetInfo* b = SlotOf(slot, table);
    if (!b) return;
    FreeServices(b);
    FreeSubGenre(b);
    b->ui2BouquetId = 0;
    b->ui2Flags = 0;
}

void ORXDB_TermBATServDetail(u32 slot, u32 table) {
    ORXOS_MutexGuard lock(gpstBatLock);
    ORXDB_BouquetInfo* b = SlotOf(slot, table);
    if (b) FreeServices(b);
}

void ORXDB_TermBATSubGenreDetail(u32 slot, u32 table) {
    ORXOS_MutexGuard lock(gpstBatLock);
    ORXDB_BouquetInfo* b = SlotOf(slot, table);
    if (b) FreeSubGenre(b);
}

void ORXDB_CheckNAppendCurBatInfo(u32 slot, const ORXDB_BouquetRecord* record, u32 table) {
    ORXOS_MutexGuard lock(gpstBatLock);
    ORXDB_BouquetInfo* b = SlotOf(slot, table);
    if (!b || !record) return;
    // Frees any earlier lists and zeroes the name, which also supplies the terminator after the 32
    // bytes copied below.
    EmptySlot(b);
    b->ui2BouquetId = record->ui2BouquetId;
    memcpy(b->acName, record->acName, ORXDB_BAT_NAME_LEN);
}

// Appends without looking for a duplicate. It has to follow ORXDB_CheckNAppendCurBatInfo for the
// same slot, because that call empties the list.
int ORXDB_CheckNAddBatServiceList(u32 slot, const ORXDB_BouquetServiceEntry* entry, u32 table) {
    ORXOS_MutexGuard lock(gpstBatLock);
    ORXDB_BouquetInfo* b = SlotOf(slot, table);
    if (!b || !entry) return ORX_BAD_PARAM;
    return AppendService(b, entry->ui2OrigNetworkId, entry->ui2TsId, entry->ui2ServiceId, entry->ui2Lcn) ? ORX_OK
                                                                                                       : ORX_NO_SLOT;
}

}  // extern "C"
