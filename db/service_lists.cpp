// The navigation lists and the numbering of services without a network channel number.
#include "db/service_lists.h"

#include <string.h>

#include "db/bouquets.h"
#include "db/user_db.h"
#include "platform/os/memory.h"

extern "C" {
// Builds and reads a chain of index lists that turns a position on screen into a service record.
// The stored list maps stored positions to record indices, the sorted list holds stored positions
// with TV ahead of radio, and the active list holds sorted positions, so a lookup goes active,
// sorted, stored, record. The lists must be built in the reverse of that order, and rebuilding the
// sorted list drops the active one. Counts and modes live in the shared state record, and the
// store's lock guards the lists together with the records. The favourite and genre browse lists
// stand apart and hold record indices directly.
u32* pui4OSLList = nullptr;
u32* pui4SSLList = nullptr;
u32* pui4ASLList = nullptr;
u32* pui4FSLList = nullptr;
u32* pui4GenreList = nullptr;
// One-shot switch: while it is nonzero, the next sort by channel number writes each entry's
// ordinal into its record, and then clears it.
u8 CreatefakeLCN = 1;
}

namespace {

const u16 kFirstTvNumber = 1001;
const u16 kHighestNetworkTvBlock = 1000;   // network numbers up to here leave 1001 free

// How many entries each list really holds: the state record's counts may come from flash or
// from an older build, so every read of a list checks against these.
u32 gui4OslLength = 0;
// The length stays 0 from the moment the list is freed until a build has filled it, so a build
// that fails halfway leaves a list that reads as empty.
u32 gui4SslLength = 0;
u32 gui4AslLength = 0;

// Dereferences the state pointer without a check, so callers test gpstUserDBInfoStruct first or
// rely on StoredServices() being above 0.
ORXDB_UserDBInfo& Info() { return *gpstUserDBInfoStruct; }
// A missing state record counts as no services, so loops bounded by this value never reach Info()
// or Record() without one.
u32 StoredServices() { return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredServices : 0; }
bool StoreReady() { return ORXDB_GetTSDBPartition() != nullptr && gpui1TSDPartionArray != nullptr; }

// Callers hold the store's lock and have checked n against the stored services.
ORXDB_ServiceInfo* Record(u32 n) { return reinterpret_cast<ORXDB_ServiceInfo*>(gpui1TSDPartionArray) + n; }

u16 Lcn(const ORXDB_ServiceInfo* svc) { return (u16)(svc->ui2Lcn & ORXDB_LCN_MASK); }
bool IsTv(const ORXDB_ServiceInfo* svc) { return svc->ui1ServiceClass == ORXDB_MODE_TV; }
bool IsRadio(const ORXDB_ServiceInfo* svc) { return svc->ui1ServiceClass == ORXDB_MODE_RADIO; }
bool IsSkipped(const ORXDB_ServiceInfo* svc) { return (svc->ui1Flags62 & ORXDB_SVC_FLAG_SKIPPED) != 0; }
bool HasFlag(const ORXDB_ServiceInfo* svc, u8 flag) { return (svc->ui1Flags62 & flag) != 0; }

// A request for zero entries still asks for one, so a null result can be read as a failed
// allocation and not as an empty list.
u32* NewList(u32 entries) { return static_cast<u32*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DB, 4u * (entries ? entries : 1u))); }

// Pointer and length are reset together, because the readers test both and a length that outlived
// its list would let them index freed memory.
void FreeList(u32** list, u32* length) {
    if (*list) ORXCOM_DeAlloc(ORXCOM_MODULE_DB, *list);
    *list = nullptr;
    if (length) *length = 0;
}

// The record index behind a sorted-list position, or false when any step leaves its list.
bool RecordOfSslPosition(u32 position, u32* record) {
    // Each step is checked before its value is used as the next index. With sorted[3] = 7 and
    // stored[7] = 7, position 3 gives record 7, provided more than 7 services are stored.
    if (!pui4SSLList || !pui4OSLList || position >= gui4SslLength) return false;
    u32 stored = pui4SSLList[position];
    if (stored >= gui4OslLength) return false;
    u32 n = pui4OSLList[stored];
    if (n >= StoredServices()) return false;
    *record = n;
    return true;
}

// The active position of an index relative to the mode's part, or false outside the part.
bool ActivePosition(u16 index, u32 mode, u32* position) {
    // Indices are counted from the start of their own part. With 5 active TV services, radio index
    // 2 is active position 7, while TV index 5 is refused instead of running on into the radio
    // part.
    if (!gpstUserDBInfoStruct || index == ORX_NO_INDEX16) return false;
    u32 count = mode == ORXDB_MODE_TV ? Info().ui2ActiveTv : Info().ui2ActiveRadio;
    u32 start = mode == ORXDB_MODE_TV ? 0u : Info().ui2ActiveTv;
    // The counts come from the state record, so the sum is also held against the real length of
    // the list.
    if (index >= count || start + index >= gui4AslLength) return false;
    *position = start + index;
    return true;
}

// Walks the whole chain from an index within the TV or radio part to a record index; record is
// written only when every step succeeds.
bool RecordOfActive(u16 index, u32 mode, u32* record) {
    u32 position = 0;
    return pui4ASLList && ActivePosition(index, mode, &position) && RecordOfSslPosition(pui4ASLList[position], record);
}

// ---- numbering ----

// Services without a network number follow the network's numbers: TV from 1001 (or above the
// largest network TV number when that is past 1000), radio above the largest radio one.
void NumberServicesWithoutLcn() {
    // The first pass looks only at numbers that came from the network. Numbers given out by an
    // earlier run are ignored, so running again over the same records gives the same result
    // instead of climbing.
    u16 largestTv = 0, largestRadio = 0;
    bool anyRadio = false;
    for (u32 n = 0; n < StoredServices(); ++n) {
        const ORXDB_ServiceInfo* svc = Record(n);
        if (!(svc->ui2Lcn & ORXDB_LCN_FROM_NETWORK)) continue;
        if (IsTv(svc) && Lcn(svc) > largestTv) largestTv = Lcn(svc);
        if (IsRadio(svc)) {
            anyRadio = true;
            if (Lcn(svc) > largestRadio) largestRadio = Lcn(svc);
        }
    }
    // A largest network TV number of 800 or 1000 gives 1001 as the next one, while 1200 gives
    // 1201.
    u16 nextTv = largestTv > kHighestNetworkTvBlock ? (u16)(largestTv + 1) : kFirstTvNumber;
    // With network radio numbers up to 50 the next is 51; without any network radio number,
    // counting starts at 1.
    u16 nextRadio = anyRadio ? (u16)(largestRadio + 1) : 1;
    // The masks are the OR over the services stored now, so they start empty.
    Info().ui4TvGenreMask = 0;
    Info().ui4RadioGenreMask = 0;
    for (u32 n = 0; n < StoredServices(); ++n) {
        ORXDB_ServiceInfo* svc = Record(n);
        u16* next = nullptr;
        if (IsTv(svc)) {
            Info().ui4TvGenreMask |= svc->ui4GenreBits;
            next = &nextTv;
        } else if (IsRadio(svc)) {
            Info().ui4RadioGenreMask |= svc->ui4GenreBits;
            next = &nextRadio;
        }
        // The genre bits have been collected by now, so services that keep their network number
        // still count in the masks. Services that are neither TV nor radio get no number.
        if (next == nullptr || (svc->ui2Lcn & ORXDB_LCN_FROM_NETWORK)) continue;
        // Only the number bits are replaced; the other bits of the field keep their value.
        svc->ui2Lcn = (u16)((svc->ui2Lcn & ~ORXDB_LCN_MASK) | (*next & ORXDB_LCN_MASK));
        ++*next;
    }
}

// ---- sorted list ----

struct Parts {
    // The radio part begins at position ui4Tv, so the two counts describe the whole layout of the
    // sorted list.
    u32 ui4Tv;
    u32 ui4Radio;
};

// Fills the TV part from position 0 and the radio part after it, in the order of `take`.
template <typename Take>
Parts FillTwoParts(Take take) {
    // Two passes are needed because the start of the radio part is known only once the TV services
    // are counted. Stored order TV, radio, TV, radio counts 2 TV, then writes positions 0, 2, 1,
    // 3. The filter must answer the same in both passes, or the parts would overlap or leave a
    // gap.
    Parts parts = {0, 0};
    for (u32 i = 0; i < gui4OslLength; ++i) {
        u32 n = pui4OSLList[i];
        if (n >= StoredServices()) continue;
        const ORXDB_ServiceInfo* svc = Record(n);
        if (!take(svc)) continue;
        if (IsTv(svc)) ++parts.ui4Tv;
        if (IsRadio(svc)) ++parts.ui4Radio;
    }
    u32 tv = 0, radio = parts.ui4Tv;
    for (u32 i = 0; i < gui4OslLength; ++i) {
        u32 n = pui4OSLList[i];
        if (n >= StoredServices()) continue;
        const ORXDB_ServiceInfo* svc = Record(n);
        if (!take(svc)) continue;
        // The stored position i is written, not the record index n, because readers go through the
        // stored list again.
        if (IsTv(svc)) pui4SSLList[tv++] = i;
        if (IsRadio(svc)) pui4SSLList[radio++] = i;
    }
    return parts;
}

// The stored-order position of the first listed TV or radio service carried by transport
// stream `tsId` with service id `serviceId`.
bool FindBouquetService(const ORXDB_BouquetServiceEntry& entry, u32* position) {
    // Remembers the last transponder and its stream id, so a run of matching services on one
    // transponder costs a single lookup.
    u16 lastTp = ORX_NO_INDEX16;
    u16 lastTsId = 0;
    for (u32 i = 0; i < gui4OslLength; ++i) {
        u32 n = pui4OSLList[i];
        if (n >= StoredServices()) continue;
        const ORXDB_ServiceInfo* svc = Record(n);
        if (IsSkipped(svc) || !(IsTv(svc) || IsRadio(svc)) || svc->ui2ProgNo != entry.ui2ServiceId) continue;
        if (svc->ui2TpIndex != lastTp) {
            // Read only when the transponder changes from one record to the next.
            ORXDB_TransponderInfo tp;
            bool known = ORXDB_GetTransponderInfo(0, svc->ui2TpIndex, &tp) == ORX_OK;
            // A failed lookup resets the memory to ORX_NO_INDEX16, which the test below treats as
            // no match, so a stream id of 0 from a failed read can't match an entry by chance.
            lastTp = known ? svc->ui2TpIndex : ORX_NO_INDEX16;
            lastTsId = known ? tp.ui2TsId : 0;
        }
        if (lastTp != ORX_NO_INDEX16 && lastTsId == entry.ui2TsId) {
            *position = i;
            return true;
        }
    }
    return false;
}

// The services of bouquet record `bouquet`, TV in bouquet order, then radio in bouquet order.
int FillBouquetParts(u32 bouquet, Parts* parts) {
    ORXDB_BouquetRecord record;
    // The range is tested before the cast, since 0x10000 would otherwise be cut down to bouquet 0.
    if (bouquet > 0xFFFFu || ORXDB_GetSpecificIndexBATInformation((u16)bouquet, &record) != ORX_OK) {
        ORX_TRACE_ERR("no bouquet record %u\n", (unsigned)bouquet);
        return ORX_BAD_PARAM;
    }
    u32 found[ORXDB_SERVICE_CAPACITY];
    u32 taken = 0;
    for (u32 e = 0; e < record.ui2EntryCount && taken < gui4OslLength; ++e) {
        ORXDB_BouquetServiceEntry entry;
        // An entry that can't be read ends the collection, and the services found before it are
        // still used.
        if (ORXDB_GetBATSpecificServiceInformation((u16)(record.ui2FirstEntry + e), &entry) != ORX_OK) break;
        u32 position = 0;
        // Bouquet entries without a matching stored service are dropped, so the result can be
        // shorter than the bouquet, or empty with ORX_OK.
        if (FindBouquetService(entry, &position)) found[taken++] = position;
    }
    *parts = Parts{0, 0};
    // TV is written first so that ui4Tv is final when the radio pass uses it as its base. Testing
    // for "not TV" is enough there, because FindBouquetService returns nothing but TV and radio
    // services.
    for (u32 pass = 0; pass < 2; ++pass) {
        for (u32 i = 0; i < taken; ++i) {
            const ORXDB_ServiceInfo* svc = Record(pui4OSLList[found[i]]);
            bool tv = IsTv(svc);
            if (pass == 0 && tv) pui4SSLList[parts->ui4Tv++] = found[i];
            if (pass == 1 && !tv) pui4SSLList[parts->ui4Tv + parts->ui4Radio++] = found[i];
        }
    }
    return ORX_OK;
}

// ---- sorting ----

u32 FrequencyOf(const ORXDB_ServiceInfo* svc) {
    // An unknown transponder yields 0, which puts its services first when sorting by rising
    // frequency and last when falling.
    ORXDB_TransponderInfo tp;
    return ORXDB_GetTransponderInfo(0, svc->ui2TpIndex, &tp) == ORX_OK ? tp.ui4Frequency : 0;
}

// The length limit keeps the comparison inside the field when a name fills it without a
// terminator. Bytes are compared as they are, so upper and lower case differ.
int CompareNames(const ORXDB_ServiceInfo* a, const ORXDB_ServiceInfo* b) {
    return strncmp(a->acName, b->acName, ORXDB_NAME_LEN);
}

// True when `later` must come before `earlier` in the given mode.
bool ComesBefore(u32 mode, const ORXDB_ServiceInfo* later, const ORXDB_ServiceInfo* earlier) {
    // The number, name and frequency comparisons are strict, so two services with equal keys don't
    // trigger a swap between themselves.
    switch (mode) {
    case ORXDB_SORT_LCN_DOWN: return Lcn(later) > Lcn(earlier);
    case ORXDB_SORT_NAME_UP: return CompareNames(later, earlier) < 0;
    case ORXDB_SORT_NAME_DOWN: return CompareNames(later, earlier) > 0;
    case ORXDB_SORT_FREQUENCY_UP: return FrequencyOf(later) < FrequencyOf(earlier);
    case ORXDB_SORT_FREQUENCY_DOWN: return FrequencyOf(later) > FrequencyOf(earlier);
    case ORXDB_SORT_VIDEO_TYPE: return later->ui2VideoType != earlier->ui2VideoType;
    default: return Lcn(later) < Lcn(earlier);   // LCN up, and the first stage of 5 to 8
    }
}

// Callers must test valid before using the pointer, which is null when the position doesn't lead
// to a stored record.
const ORXDB_ServiceInfo* SortedRecord(u32 position, bool* valid) {
    u32 record = 0;
    *valid = RecordOfSslPosition(position, &record);
    return *valid ? Record(record) : nullptr;
}

// Stores the position counted from 1, so sorted position 0 becomes 1. The field is a byte array,
// and memcpy writes the number without needing it to be aligned.
void WriteOrdinal(u32 position) {
    bool valid = false;
    ORXDB_ServiceInfo* svc = const_cast<ORXDB_ServiceInfo*>(SortedRecord(position, &valid));
    if (!valid) return;
    u32 ordinal = position + 1;
    memcpy(svc->aui1Position, &ordinal, sizeof(ordinal));
}

// `mode` orders the range; `sortMode` is the mode asked for (5 to 8 sort by number first).
void ExchangeSort(u32 mode, u32 sortMode, u32 first, u32 end) {
    // Ordinals are tied to the mode asked for, not to the stage being run: modes that sort by
    // number and then group would move entries after their ordinals were written.
    bool ordinals = CreatefakeLCN && (sortMode == ORXDB_SORT_LCN_UP || sortMode == ORXDB_SORT_LCN_DOWN);
    // After the inner loop, position i holds the entry that belongs there. Entries with equal keys
    // may still change their order: 2a, 2b, 1 becomes 1, 2b, 2a, because the swap carries 2a past
    // 2b.
    for (u32 i = first; i < end; ++i) {
        for (u32 j = i + 1; j < end; ++j) {
            bool validI = false, validJ = false;
            const ORXDB_ServiceInfo* atI = SortedRecord(i, &validI);
            const ORXDB_ServiceInfo* atJ = SortedRecord(j, &validJ);
            if (!validI || !validJ) {
                // A corrupt entry ends this walk instead of being used.
                if (sortMode == ORXDB_SORT_LCN_UP || sortMode == ORXDB_SORT_LCN_DOWN) {
                    TRACE_Print("DBUSER%d>((((((( INVALIDSSL INDEX SSL Value(OSL )[%d] DigTotSer [%d]))))) ", __LINE__,
                                (int)pui4SSLList[validI ? j : i], (int)StoredServices());
                }
                break;
            }
            if (ComesBefore(mode, atJ, atI)) {
                u32 swap = pui4SSLList[i];
                pui4SSLList[i] = pui4SSLList[j];
                pui4SSLList[j] = swap;
            }
        }
        // Position i is settled at this point and no later step of this sort touches it, so its
        // ordinal can be written now.
        if (ordinals) WriteOrdinal(i);
    }
    if (ordinals) CreatefakeLCN = 0;
}

// Moves the services with (first) or without (!first) the flag ahead, keeping each group's order.
void GroupByFlag(u32 first, u32 end, u8 flag, bool flagFirst) {
    // Swaps neighbours only, which is what keeps the order within each group. An entry moves
    // forward by at least one place per pass while one of the other group is ahead of it, so as
    // many passes as entries are enough. Flags 0, 1, 0, 1 with the flag first end as 1, 1, 0, 0.
    for (u32 pass = first; pass < end; ++pass) {
        // Written as k + 1 < end because end - 1 would wrap around for an empty range at 0.
        for (u32 k = first; k + 1 < end; ++k) {
            bool validA = false, validB = false;
            const ORXDB_ServiceInfo* a = SortedRecord(k, &validA);
            const ORXDB_ServiceInfo* b = SortedRecord(k + 1, &validB);
            if (!validA || !validB) break;
            if (HasFlag(a, flag) != flagFirst && HasFlag(b, flag) == flagFirst) {
                u32 swap = pui4SSLList[k];
                pui4SSLList[k] = pui4SSLList[k + 1];
                pui4SSLList[k + 1] = swap;
            }
        }
    }
}

// ---- active list ----

void FollowWatchedService(u32 relative, const ORXDB_ServiceInfo* svc, u32 mode) {
    // Keeps the current index on the service being watched after the list order has changed.
    // Transponder and program number identify it, since its index may be new. If the service isn't
    // in the new list, the index is left as it was.
    if (Info().ui1ServiceMode != mode || svc->ui2TpIndex != Info().ui2CurrentTp) return;
    u16 progNo = mode == ORXDB_MODE_TV ? Info().ui2CurrentTvProgNo : Info().ui2CurrentRadioProgNo;
    if (svc->ui2ProgNo != progNo) return;
    if (mode == ORXDB_MODE_TV) Info().ui2CurrentTv = (u16)relative;
    else Info().ui2CurrentRadio = (u16)relative;
}

// ---- browse lists ----

template <typename Take>
int BuildBrowseList(u32** list, u32* length, u16* count, Take take) {
    // Counts the matches, allocates exactly that many entries, then fills them with record
    // indices. Only services in the sorted list are considered, so the last build mode limits what
    // can be found. The caller must hold the store's lock.
    u32 found = 0;
    for (u32 p = 0; p < gui4SslLength; ++p) {
        u32 n = 0;
        if (RecordOfSslPosition(p, &n) && take(n)) ++found;
    }
    // The previous list goes away here even when nothing matches, so a pointer handed out by an
    // earlier call is no longer valid after this one.
    FreeList(list, length);
    *count = 0;
    if (found == 0) return ORX_DB_EMPTY;
    *list = NewList(found);
    if (*list == nullptr) return ORX_NO_SLOT;
    // FreeList has set the length to 0, so it serves as the write index and stops the loop once
    // the allocated entries are full.
    for (u32 p = 0; p < gui4SslLength && *length < found; ++p) {
        u32 n = 0;
        if (RecordOfSslPosition(p, &n) && take(n)) (*list)[(*length)++] = n;
    }
    *count = (u16)*length;
    return ORX_OK;
}

// These lengths belong to the favourite and genre browse lists and change together with their
// pointers.
u32 gui4FslLength = 0;
u32 gui4GenreLength = 0;

void PrintService(const char* list, u32 position, u32 n) {
    if (n >= StoredServices()) {
        TRACE_Print("%s[%u] -> %u (no record)\n", list, (unsigned)position, (unsigned)n);
        return;
    }
    const ORXDB_ServiceInfo* svc = Record(n);
    // The name is limited to 32 characters in the format, so printing doesn't depend on a
    // terminator within them.
    TRACE_Print("%s[%u] rec %u prog %u tp %u name %.32s lcn %u mode %u scr %u skip %u\n", list, (unsigned)position,
                (unsigned)n, svc->ui2ProgNo, svc->ui2TpIndex, svc->acName, Lcn(svc), svc->ui1ServiceClass,
                HasFlag(svc, ORXDB_SVC_FLAG_SCRAMBLED) ? 1u : 0u, IsSkipped(svc) ? 1u : 0u);
}

}  // namespace

extern "C" {

// Starts over from the records: resets the filters, rebuilds the stored list and numbers the
// services before sorting by those numbers. The lock is taken again by the functions called from
// here, so it has to be one that the same thread can take more than once.
int ORXDB_BuildAllList(u32 sortMode) {
    if (!gpstUserDBInfoStruct || !StoreReady()) return ORX_FAIL;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    Info().ui4CurrentFavMode = ORXDB_ALL_FAVOURITES;
    Info().ui4CurrentGenreMode = ORXDB_ALL_GENRES;
    Info().ui1BuildMode = ORXDB_BUILD_NORMAL;
    Info().ui1SortMode = (u8)sortMode;
    // With no services the old lists stay allocated, but their entries no longer resolve, because
    // each is checked against the stored count.
    if (StoredServices() == 0) return ORX_DB_EMPTY;
    FreeList(&pui4OSLList, &gui4OslLength);
    pui4OSLList = NewList(StoredServices());
    if (pui4OSLList == nullptr) return ORX_NO_SLOT;
    // The stored list starts as the identity: position i stands for record i.
    for (u32 i = 0; i < StoredServices(); ++i) pui4OSLList[i] = i;
    gui4OslLength = StoredServices();
    NumberServicesWithoutLcn();
    return ORXDB_BuildNormalList(sortMode, ORXDB_BUILD_NORMAL, ORXDB_ALL_GENRES) == ORX_OK ? ORX_OK : ORX_FAIL;
}

// Changes filter and order without rebuilding the stored list, so ORXDB_BuildAllList must have run
// before. For a bouquet build, genreMode carries the bouquet's index instead of genre bits.
int ORXDB_SetBuildMode(u32 buildMode, u32 sortMode, u32 favMode, u32 genreMode) {
    if (buildMode > ORXDB_BUILD_BOUQUET || sortMode > ORXDB_MAX_SORT_MODE) return ORX_BAD_PARAM;
    if (!gpstUserDBInfoStruct) return ORX_FAIL;
    // Must be set before the build, because ORXDB_BuildSSL reads the favourite bits from the state
    // record. Build mode and genre are recorded only after success, while favourite and sort mode
    // stay changed even after a failure.
    Info().ui4CurrentFavMode = favMode;
    Info().ui1SortMode = (u8)sortMode;
    int rc = ORXDB_BuildNormalList(sortMode, buildMode, genreMode);
    if (rc == ORX_OK) {
        Info().ui1BuildMode = (u8)buildMode;
        Info().ui4CurrentGenreMode = genreMode;
    }
    return rc;
}

// Runs the two list builds under one hold of the lock, so other users of the lock don't see a new
// sorted list without its active list. Most errors are folded into ORX_FAIL.
int ORXDB_BuildNormalList(u32 sortMode, u32 buildMode, u32 genreMode) {
    if (StoredServices() == 0) return ORX_DB_EMPTY;
    if (sortMode > ORXDB_MAX_SORT_MODE) return ORX_BAD_PARAM;
    if (pui4OSLList == nullptr) return ORX_NO_SLOT;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    int rc = ORXDB_BuildSSL(sortMode, buildMode, genreMode);
    if (rc == ORX_BAD_PARAM) return rc;   // a bouquet index that names no bouquet
    if (rc != ORX_OK) return ORX_FAIL;
    return ORXDB_BuildASL(buildMode) == ORX_OK ? ORX_OK : ORX_FAIL;
}

int ORXDB_BuildSSL(u32 sortMode, u32 buildMode, u32 genreMode) {
    if (!gpstUserDBInfoStruct || !StoreReady()) return ORX_FAIL;
    if (sortMode > ORXDB_MAX_SORT_MODE) return ORX_BAD_PARAM;
    if (StoredServices() == 0) return ORX_DB_EMPTY;
    if (pui4OSLList == nullptr) return ORX_NO_SLOT;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    // The active list is built from this one; it becomes valid again with the next active build.
    FreeList(&pui4ASLList, &gui4AslLength);
    FreeList(&pui4SSLList, &gui4SslLength);
    pui4SSLList = NewList(StoredServices());
    if (pui4SSLList == nullptr) return ORX_NO_SLOT;
    Info().ui2FilteredTv = 0;
    Info().ui2FilteredRadio = 0;
    Parts parts = {0, 0};
    const u32 favMode = Info().ui4CurrentFavMode;
    switch (buildMode) {
    case ORXDB_BUILD_NORMAL:
        // Skipped services are left out here, and FindBouquetService does the same for bouquets;
        // the favourite and genre filters go by their bits alone.
        parts = FillTwoParts([](const ORXDB_ServiceInfo* svc) { return !IsSkipped(svc); });
        break;
    case ORXDB_BUILD_FAVOURITE:
        parts = FillTwoParts([favMode](const ORXDB_ServiceInfo* svc) { return (svc->ui4FavBits & favMode) != 0; });
        break;
    case ORXDB_BUILD_GENRE:
        parts = FillTwoParts([genreMode](const ORXDB_ServiceInfo* svc) { return (svc->ui4GenreBits & genreMode) != 0; });
        break;
    case ORXDB_BUILD_BOUQUET: {
        int rc = FillBouquetParts(genreMode, &parts);
        // Both lists have been freed and the sorted length is still 0, so after a bad bouquet
        // index lookups fail cleanly until the next successful build.
        if (rc != ORX_OK) return rc;
        break;
    }
    default:
        break;
    }
    // The length must be set before sorting, since the sort resolves positions through it and
    // would find none valid at 0.
    gui4SslLength = parts.ui4Tv + parts.ui4Radio;
    // Favourite builds keep their counts in separate fields, so they outlast builds in other
    // modes. ORXDB_SortService and ORXDB_BuildASL pick the pair by build mode and must be given
    // the mode used here.
    if (buildMode == ORXDB_BUILD_FAVOURITE) {
        Info().ui2SelectedFavTv = (u16)parts.ui4Tv;
        Info().ui2SelectedFavRadio = (u16)parts.ui4Radio;
    } else {
        Info().ui2FilteredTv = (u16)parts.ui4Tv;
        Info().ui2FilteredRadio = (u16)parts.ui4Radio;
    }
    // A sort mode outside this range leaves the stored order, or the bouquet's own order. TV and
    // radio are sorted separately so that neither moves into the other's part.
    if (sortMode >= ORXDB_SORT_LCN_UP && sortMode <= ORXDB_SORT_VIDEO_TYPE) {
        ORXDB_SortService(sortMode, buildMode, 0);
        ORXDB_SortService(sortMode, buildMode, 1);
    }
    return ORX_OK;
}

void ORXDB_SortService(u32 sortMode, u32 buildMode, u32 part) {
    if (!gpstUserDBInfoStruct || !pui4SSLList) return;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    bool favourite = buildMode == ORXDB_BUILD_FAVOURITE ||
                     (sortMode == ORXDB_SORT_VIDEO_TYPE && buildMode == ORXDB_BUILD_BOUQUET);
    u32 tv = favourite ? Info().ui2SelectedFavTv : Info().ui2FilteredTv;
    u32 radio = favourite ? Info().ui2SelectedFavRadio : Info().ui2FilteredRadio;
    // Part 0 is TV and any other value is radio. With 3 TV and 2 radio services, the ranges are 0
    // to 2 and 3 to 4; end is one past the last.
    u32 first = part == 0 ? 0 : tv;
    u32 end = part == 0 ? tv : tv + radio;
    if (end > gui4SslLength) end = gui4SslLength;
    if (sortMode >= ORXDB_SORT_LOCKED_FIRST && sortMode <= ORXDB_SORT_SCRAMBLED_LAST) {
        // Sorting by number comes first, and the grouping then keeps that order inside each group.
        // With 5 and 9 locked and locked last, 5, 3, 9, 7 becomes 3, 5, 7, 9 and then 3, 7, 5, 9.
        ExchangeSort(ORXDB_SORT_LCN_UP, sortMode, first, end);
        // Relies on the constants' order: both locked modes come before the scrambled ones.
        u8 flag = sortMode <= ORXDB_SORT_LOCKED_LAST ? ORXDB_SVC_FLAG_LOCKED : ORXDB_SVC_FLAG_SCRAMBLED;
        GroupByFlag(first, end, flag, sortMode == ORXDB_SORT_LOCKED_FIRST || sortMode == ORXDB_SORT_SCRAMBLED_FIRST);
        return;
    }
    ExchangeSort(sortMode, sortMode, first, end);
}

int ORXDB_BuildASL(u32 buildMode) {
    if (!StoreReady()) return ORX_FAIL;
    if (!gpstUserDBInfoStruct || StoredServices() == 0) return ORX_DB_EMPTY;
    if (!pui4OSLList || !pui4SSLList) return ORX_NO_SLOT;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    FreeList(&pui4ASLList, &gui4AslLength);
    pui4ASLList = NewList(StoredServices());
    if (pui4ASLList == nullptr) return ORX_NO_SLOT;
    memset(pui4ASLList, 0, 4u * StoredServices());
    // An unknown build mode succeeds with an active length of 0, so lookups fail whatever the
    // older counts in the state record say.
    if (buildMode > ORXDB_BUILD_BOUQUET) return ORX_OK;
    bool favourite = buildMode == ORXDB_BUILD_FAVOURITE;
    u32 tvCount = favourite ? Info().ui2SelectedFavTv : Info().ui2FilteredTv;
    u32 radioCount = favourite ? Info().ui2SelectedFavRadio : Info().ui2FilteredRadio;
    // TV entries first, then radio: the radio part follows the TV part without a gap even
    // when a sorted entry no longer resolves to a record.
    u32 tv = 0, radio = 0;
    for (u32 pass = 0; pass < 2; ++pass) {
        for (u32 p = 0; p < tvCount + radioCount && p < gui4SslLength; ++p) {
            u32 n = 0;
            if (!RecordOfSslPosition(p, &n)) continue;
            const ORXDB_ServiceInfo* svc = Record(n);
            if (pass == 0 && IsTv(svc) && tv < tvCount) {
                // Stores the sorted position p, not the record, so a lookup must pass through the
                // sorted list.
                pui4ASLList[tv] = p;
                FollowWatchedService(tv++, svc, ORXDB_MODE_TV);
            } else if (pass == 1 && IsRadio(svc) && radio < radioCount) {
                // The TV pass is complete, so tv no longer changes and marks where radio begins.
                pui4ASLList[tv + radio] = p;
                FollowWatchedService(radio++, svc, ORXDB_MODE_RADIO);
            }
        }
    }
    // The counts are what the list holds, so no index can reach past it; an empty radio part
    // ends where it starts instead of keeping the end of an older list.
    Info().ui2ActiveTv = (u16)tv;
    Info().ui2ActiveRadio = (u16)radio;
    gui4AslLength = tv + radio;
    Info().ui2TvStart = 0;
    // With 3 TV and 2 radio services, TV runs from 0 to 2 and radio from 3 to 4. The test for zero
    // avoids a wrap to 65535. An end of 0 can mean one TV service or none, so ui2ActiveTv has to
    // tell them apart.
    Info().ui2TvEnd = (u16)(tv ? tv - 1 : 0);
    Info().ui2LastRadio = 0;
    Info().ui2RadioStart = (u16)tv;
    Info().ui2RadioEnd = (u16)(radio ? tv + radio - 1 : tv);
    return ORX_OK;
}

// Takes a position in the stored list, independent of filter, order and mode, and copies the
// record behind it into buffer.
int ORXDB_GetSpecificServiceInfoByOSL(ORXDB_ServiceInfo* buffer, u16 storedIndex) {
    u16 n = 0;
    if (!buffer || ORXDB_GetTSDServicePositionWithOutMode(&n, storedIndex) != ORX_OK) return ORX_FAIL;
    return ORXDB_GetServiceInfo(0, n, buffer) == ORX_OK ? ORX_OK : ORX_FAIL;
}

// Gives the record index for an index within the mode's part of the active list. recordIndex is
// left untouched on failure.
int ORXDB_GetRecordIndexByASL(u16 index, u32 mode, u16* recordIndex) {
    if (!recordIndex) return ORX_FAIL;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u32 n = 0;
    if (!RecordOfActive(index, mode, &n)) return ORX_FAIL;
    *recordIndex = (u16)n;
    return ORX_OK;
}

int ORXDB_GetSpecificServiceInfoByASL(ORXDB_ServiceInfo* buffer, u16 index, u32 mode) {
    u16 n = 0;
    if (!buffer || ORXDB_GetRecordIndexByASL(index, mode, &n) != ORX_OK) return ORX_FAIL;
    return ORXDB_GetServiceInfo(0, n, buffer) == ORX_OK ? ORX_OK : ORX_FAIL;
}

// Uses the current service mode to choose the part. The buffer must hold ORXDB_NAME_LEN bytes,
// since the whole field is copied and no terminator is added.
int ORXDB_GetServiceNameByASL(char* buffer, u16 index) {
    ORXDB_ServiceInfo svc;
    if (!buffer || ORXDB_GetSpecificServiceInfoByASL(&svc, index, ORXDB_GetCurrentServiceMode()) != ORX_OK) {
        return ORX_FAIL;
    }
    memcpy(buffer, svc.acName, ORXDB_NAME_LEN);
    return ORX_OK;
}

int ORXDB_GetTSDServicePosition(u16* recordIndex, u16 index) {
    return ORXDB_GetRecordIndexByASL(index, ORXDB_GetCurrentServiceMode(), recordIndex);
}

int ORXDB_GetTSDServicePositionWithOutMode(u16* recordIndex, u16 storedIndex) {
    if (!recordIndex || !pui4OSLList) return ORX_FAIL;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    // A stored entry can point past the records once their number has dropped, so both the
    // position and the value behind it are checked.
    if (storedIndex >= gui4OslLength || pui4OSLList[storedIndex] >= StoredServices()) return ORX_FAIL;
    *recordIndex = (u16)pui4OSLList[storedIndex];
    return ORX_OK;
}

// Goes against the direction of the chain by searching the active part. The index is preset to
// ORX_NO_INDEX16, so it is defined after a failed search too.
int ORXDB_GetASLIndexFromOSL(u32 instance, u16* index, u16 storedIndex, u32 mode) {
    if (!index) return ORX_BAD_PARAM;
    *index = ORX_NO_INDEX16;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u16 wanted = 0;
    if (!gpstUserDBInfoStruct || ORXDB_GetTSDServicePositionWithOutMode(&wanted, storedIndex) != ORX_OK) {
        return ORX_DB_EMPTY;
    }
    const ORXDB_ServiceInfo* target = Record(wanted);
    u32 count = mode == ORXDB_MODE_TV ? Info().ui2ActiveTv : Info().ui2ActiveRadio;
    for (u32 i = 0; i < count; ++i) {
        u32 n = 0;
        if (!RecordOfActive((u16)i, mode, &n)) break;
        // Services are matched by transponder and program number, so another record describing the
        // same service also counts as a hit.
        if (Record(n)->ui2TpIndex == target->ui2TpIndex && Record(n)->ui2ProgNo == target->ui2ProgNo) {
            *index = (u16)i;
            return ORX_OK;
        }
    }
    return ORX_DB_EMPTY;
}

// Copies up to count records in active order; buffer must have room for that many. Any mode other
// than TV is taken as radio. Entries that don't resolve are skipped, and the rest of the buffer is
// left as it was, since the number copied isn't returned.
int ORXDB_BuildNormalModeList(ORXDB_ServiceInfo* buffer, u32 count, u32 mode) {
    if (!buffer) return ORX_BAD_PARAM;
    u32 part = mode == ORXDB_MODE_TV ? ORXDB_MODE_TV : ORXDB_MODE_RADIO;
    if (!gpstUserDBInfoStruct || !pui4ASLList || !pui4SSLList || !pui4OSLList) {
        ORX_TRACE_FIXED("[FLW] Service List build failed.c", "> %s TotalRecord[%d]Mode[%d]\n", __func__,
                    (int)count, (int)mode);
        return ORX_FAIL;
    }
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u32 total = part == ORXDB_MODE_TV ? Info().ui2ActiveTv : Info().ui2ActiveRadio;
    for (u32 i = 0, copied = 0; i < total && copied < count; ++i) {
        u32 n = 0;
        if (RecordOfActive((u16)i, part, &n)) buffer[copied++] = *Record(n);
    }
    return ORX_OK;
}

// Copies consecutive records starting at first and sorts the copies by rising channel number,
// leaving the store and the lists unchanged. A first past the last record copies nothing and still
// returns ORX_OK.
int ORXDB_BuildCarrierModeList(ORXDB_ServiceInfo* buffer, u32 count, u16 first) {
    if (!buffer) {
        ORX_TRACE_FIXED("ORXPARSER", "> Failed:[%s], R:[Bad Param]\n", __func__);
        return ORX_BAD_PARAM;
    }
    if (!StoreReady() || !gpstUserDBInfoStruct) {
        ORX_TRACE_FIXED("[FLW] Service List build failed.c", "> %s TotalRecord[%d]\n", __func__, (int)count);
        return ORX_FAIL;
    }
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u32 copied = 0;
    for (u32 n = first; copied < count && n < StoredServices(); ++n) buffer[copied++] = *Record(n);
    for (u32 i = 0; i < copied; ++i) {
        for (u32 j = i + 1; j < copied; ++j) {
            if (Lcn(&buffer[j]) < Lcn(&buffer[i])) {
                ORXDB_ServiceInfo swap = buffer[i];
                buffer[i] = buffer[j];
                buffer[j] = swap;
            }
        }
    }
    return ORX_OK;
}

// Returns a newly allocated array that the caller owns and releases with ORXDB_TerminateBrowser.
// Count is written only when an array is returned; the array can hold 0 entries and must be
// released even then.
ORXDB_ServiceInfo* ORXDB_SpecificCarrierServiceInfo(u16 tpIndex, u16* count, u32 mode) {
    ORXDB_TransponderInfo tp;
    if (!count || mode > ORXDB_MODE_RADIO || ORXDB_GetTransponderInfo(0, tpIndex, &tp) != ORX_OK) return nullptr;
    u32 wanted = mode == ORXDB_MODE_TV ? tp.ui2TvServices : tp.ui2RadioServices;
    if (wanted == 0) return nullptr;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    auto* array = static_cast<ORXDB_ServiceInfo*>(ORXCOM_MemAlloc(ORXCOM_MODULE_DB, ORXDB_RECORD_SIZE * wanted));
    if (!array) return nullptr;
    u32 first = ORXDBMGR_GetTpServStrtIndex(0, tpIndex);
    u32 copied = 0;
    // Treats a transponder's services as one run of records: a start of 40 with 6 stored services
    // covers 40 to 45. The limit on copied keeps the array from overflowing if more records match
    // than the transponder's count announced.
    for (u32 n = first; n < first + tp.ui2StoredServices && n < StoredServices() && copied < wanted; ++n) {
        if (Record(n)->ui1ServiceClass == mode) array[copied++] = *Record(n);
    }
    // The count is what the array holds, so a caller never reads an entry that was not filled.
    *count = (u16)copied;
    return array;
}

int ORXDB_TerminateBrowser(ORXDB_ServiceInfo* array) {
    if (array) ORXCOM_DeAlloc(ORXCOM_MODULE_DB, array);
    return ORX_OK;
}

// An unknown frequency also returns ORX_OK; the caller recognises it by the zeroed record, and
// index is left unchanged.
int ORXDB_GetTransponderInfoFromFrequency(u32 instance, u32 frequency, u16* index, ORXDB_TransponderInfo* out) {
    if (!index || !out) {
        ORX_TRACE_FIXED("ORXPARSER", "> Failed:[%s], R:[Bad Param]\n", __func__);
        return ORX_BAD_PARAM;
    }
    u16 transponders = gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredTransponders : 0;
    for (u16 t = 0; t < transponders; ++t) {
        if (ORXDB_GetTransponderInfo(instance, t, out) == ORX_OK && out->ui4Frequency == frequency) {
            *index = t;
            return ORX_OK;
        }
    }
    // The search uses out as its work buffer, so it must be cleared or it would still hold the
    // last transponder read.
    memset(out, 0, sizeof(*out));
    return ORX_OK;
}

// Compares the favourite edit table with the records row by row, where row n belongs to record n,
// and stops at the first difference.
int ORXDB_IsFavModeModifiedInServiceList(u32* modified) {
    const ORXDB_FavEditEntry* table = ORXDB_GetFavEditTable();
    if (!modified || !table || !StoreReady()) return ORX_FAIL;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    *modified = 0;
    for (u32 n = 0; n < StoredServices(); ++n) {
        if (table[n].ui4FavBits != Record(n)->ui4FavBits) {
            *modified = 1;
            break;
        }
    }
    return ORX_OK;
}

int ORXDB_UpdateFavEditInformation(void) {
    const ORXDB_FavEditEntry* table = ORXDB_GetFavEditTable();
    if (!table || !StoreReady()) return ORX_FAIL;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    for (u32 n = 0; n < StoredServices(); ++n) {
        ORXDB_ServiceInfo* svc = Record(n);
        // Bits are saved only where the row still describes the same service, so a row that no
        // longer lines up with its record can't pass its favourites to another one.
        if (table[n].ui2TpIndex == svc->ui2TpIndex && table[n].ui2ProgNo == svc->ui2ProgNo) {
            svc->ui4FavBits = table[n].ui4FavBits;
        }
    }
    return ORX_OK;
}

int ORXDB_RevokeFavEditInformation(void) {
    ORXDB_FavEditEntry* table = ORXDB_GetFavEditTable();
    if (!table) return ORX_FAIL;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    // Clears one row per stored service, then leaves it to ORXDB_FillFavInfoToEditInfoStruct to
    // fill the table, and returns that result.
    memset(table, 0, sizeof(ORXDB_FavEditEntry) * StoredServices());
    return ORXDB_FillFavInfoToEditInfoStruct();
}

int ORXDB_SetFavouriteMode(u16 recordIndex, u32 bits, u32 set) {
    ORXDB_FavEditEntry* table = ORXDB_GetFavEditTable();
    if (!table) return ORX_FAIL;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    if (recordIndex >= StoredServices()) return ORX_BAD_PARAM;
    // Changes the edit table only; the record follows with ORXDB_UpdateFavEditInformation. Several
    // bits can be handled at once: clearing 1 from 5 leaves 4.
    if (set) table[recordIndex].ui4FavBits |= bits;
    else table[recordIndex].ui4FavBits &= ~bits;
    return ORX_OK;
}

int ORXDB_BrowseSelectedFavMode(u32** list, u16* count, u32 favBits, u32 mode) {
    const ORXDB_FavEditEntry* table = ORXDB_GetFavEditTable();
    if (!count || !table || !StoreReady()) return ORX_BAD_PARAM;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    int rc = BuildBrowseList(&pui4FSLList, &gui4FslLength, count, [&](u32 n) {
        const ORXDB_ServiceInfo* svc = Record(n);
        // The bits come from the edit table, not from the record, so edits that haven't been saved
        // yet already show in the list.
        return svc->ui1ServiceClass == mode && !IsSkipped(svc) && (table[n].ui4FavBits & favBits) != 0;
    });
    // The caller gets the shared list itself, not a copy. It is replaced by the next call and is
    // null when nothing matched.
    if (list) *list = pui4FSLList;
    return rc;
}

u32 ORXDB_GetRadioGenreType(void) { return ORXDB_RADIO_GENRE; }

int ORXDB_BrowseSelectedGenreMode(u32** list, u16* count, u32 genreMask, u32 mode) {
    if (!count || !StoreReady()) return ORX_BAD_PARAM;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    int rc = BuildBrowseList(&pui4GenreList, &gui4GenreLength, count, [genreMask](u32 n) {
        const ORXDB_ServiceInfo* svc = Record(n);
        // For all genres, this lists TV services that have at least one genre bit. A specific mask
        // is matched against TV and radio alike.
        if (genreMask == ORXDB_ALL_GENRES) return IsTv(svc) && svc->ui4GenreBits != 0;
        return (svc->ui4GenreBits & genreMask) != 0;
    });
    if (list) *list = pui4GenreList;
    return rc;
}

void QX_PrintOSL(void) {
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    for (u32 i = 0; pui4OSLList && i < gui4OslLength; ++i) PrintService("OSL", i, pui4OSLList[i]);
}

void QX_PrintSSL(void) {
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    for (u32 p = 0; pui4SSLList && p < gui4SslLength; ++p) {
        u32 n = 0;
        // A position that doesn't resolve is passed on as ORX_NO_INDEX16, so it appears in the
        // output as having no record instead of vanishing.
        PrintService("SSL", p, RecordOfSslPosition(p, &n) ? n : ORX_NO_INDEX16);
    }
}

void QX_PrintASL(void) {
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    for (u32 k = 0; pui4ASLList && k < gui4AslLength; ++k) {
        u32 n = 0;
        // Prints the record behind each active entry; k runs over the whole list, so radio entries
        // follow TV with their absolute positions.
        PrintService("ASL", k, RecordOfSslPosition(pui4ASLList[k], &n) ? n : ORX_NO_INDEX16);
    }
}

}  // extern "C"
