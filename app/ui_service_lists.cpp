// Service lists for screens.
#include "app/ui_service_lists.h"

#include <string.h>

#include "app/av_settings.h"
#include "db/bouquets.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "platform/os/memory.h"

namespace {

// Gives screens a working copy of one mode's active service list, which they read and edit by row,
// and writes the edits back to the stored services. A build frees the old copies, fills a new one
// from the database and, when asked, duplicates it, so that later differences show what the user
// changed. The write-back does not trust row numbers: it finds the stored service of an entry
// again before updating it. The look-ups by index, channel number or programme number go straight
// to the database and do not touch the copies. Pointers handed out from the copy end with the next
// build or free.
struct UiServiceList {
    ORXDB_ServiceInfo* pstCopy;   // application pool
    ORXDB_ServiceInfo* pstEdit;   // application pool, or null
    // Length of both arrays. It is set after the fill has succeeded, so Entry refuses every row
    // until the copy is complete.
    u16 ui2Count;
};
UiServiceList gstList = {nullptr, nullptr, 0};

struct GenreCounts {
    u16 ui2Tv;
    u16 ui2Radio;
    u16 ui2Hd;
};
// Plain storage for the genre screens. The TV and radio counts hold what a caller last set; the HD
// count is also set by ORXFUN_FilterHDServiceForHDGenre.
GenreCounts gstGenreCounts = {0, 0, 0};

// Genre value for no genre filter: ORXFUN_BuildGenreServiceList answers it with a normal build
// instead of a genre build.
const u32 kNoGenre = 0xFFFFFFFFu;
// Same value as kNoGenre but a separate meaning: it makes StoredServiceOfModeMatches skip the
// service class comparison.
const u32 kAnyMode = 0xFFFFFFFFu;
const u32 kNormalSort = 1;
const u32 kNoFavourite = ORXDB_ALL_FAVOURITES;

// Returns zeroed records from the application pool, or null when the pool has no room. The caller
// owns them and must release them under the same module number. The count is widened to 32 bits
// before the multiplication.
ORXDB_ServiceInfo* NewRecords(u16 count) {
    const u32 size = (u32)count * (u32)sizeof(ORXDB_ServiceInfo);
    auto* records = static_cast<ORXDB_ServiceInfo*>(ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, size));
    if (records) memset(records, 0, size);
    return records;
}

// Entry `row` of the copy, or null for a missing copy or a row at or past its end.
ORXDB_ServiceInfo* Entry(u32 row) {
    return gstList.pstCopy && row < gstList.ui2Count ? &gstList.pstCopy[row] : nullptr;
}

// A missing row reads as a clear flag, so callers cannot tell "no such row" from "flag not set".
u32 FlagOf(u32 row, u8 bit) {
    const ORXDB_ServiceInfo* e = Entry(row);
    return e && (e->ui1Flags62 & bit) ? 1u : 0u;
}

// The position field is a byte array, so the number is copied out with memcpy rather than read
// through a cast pointer, which could be misaligned. The bytes are taken in the processor's own
// order.
u32 OrdinalOf(const ORXDB_ServiceInfo& svc) {
    u32 ordinal = 0;
    memcpy(&ordinal, svc.aui1Position, sizeof(ordinal));
    return ordinal;
}

// Answers the bit in its place, not 0 or 1. Callers compare two such values, merge one back into a
// flag byte, or use it as a group mask.
u8 FavouriteBitOf(const ORXDB_ServiceInfo& svc) { return svc.ui1Flags63 & ORXDB_SVC_FLAG63_FAVOURITE; }

// Rows of the copy that the current mode's list still has (the copy may be older than a build).
u32 RowsOfCurrentMode() {
    // The smaller of the two lengths: with 40 entries in the copy and 35 in the list by now, 35
    // rows are compared. The list length is that of the mode current at the call.
    if (!gstList.pstCopy) return 0;
    const u32 n = ORXFUN_GetTotalNoOfServicesForGivenServiceMode(ORXDB_GetCurrentServiceMode());
    return n < gstList.ui2Count ? n : gstList.ui2Count;
}

// Compares the copies row by row. This works because both came from one fill, so a row number
// names the same service in each. Without an edit copy the row count is 0 and the answer is "no
// difference".
template <typename Differs>
u32 AnyRowDiffers(Differs differs) {
    const u32 n = gstList.pstEdit ? RowsOfCurrentMode() : 0;
    for (u32 row = 0; row < n; ++row) {
        if (differs(gstList.pstCopy[row], gstList.pstEdit[row])) return 1;
    }
    return 0;
}

// The favourite marks to store from a row, against what the row held when it was built.
void TakeFavourites(const ORXDB_ServiceInfo& row, const ORXDB_ServiceInfo& before, ORXDB_ServiceInfo* stored) {
    // A favourite is kept in two places, a flag bit and a group mask. The cases depend on whether
    // the flag bit changed, since that decides whether group 1 is joined or every group is left.
    const bool bitKept = FavouriteBitOf(row) == FavouriteBitOf(before);
    // Nothing touched: the marks just read from the database stay, even if they differ from what
    // the copy shows.
    if (bitKept && row.ui4FavBits == before.ui4FavBits) return;
    if (bitKept) {
        stored->ui4FavBits = row.ui4FavBits;
    } else if (FavouriteBitOf(row)) {
        // A newly marked row keeps its other groups: mask 0x04 is stored as 0x05.
        stored->ui4FavBits = row.ui4FavBits | ORXFUN_FAVOURITE_GROUP1;
    } else {
        stored->ui4FavBits = 0;
    }
    // Swaps in the favourite bit alone; the other bits of this flag byte stay as the database
    // holds them.
    stored->ui1Flags63 = (u8)((stored->ui1Flags63 & ~ORXDB_SVC_FLAG63_FAVOURITE) | FavouriteBitOf(row));
}

// The stored position of a copy entry's own service (its carrier and programme number): a
// dynamic update may have rebuilt the lists since the copy was made, and the row's index in
// them may name another service by now. False when the service is gone.
bool StoredPositionOf(const ORXDB_ServiceInfo& entry, u16* position, ORXDB_ServiceInfo* stored) {
    u16 total = 0;
    ORXDB_GetTotalNoOfDigitalServices(&total);
    // Starts at the carrier's first service and relies on the services of one carrier lying
    // together, so the first record of another carrier ends the search. The position is written
    // only on a match, and the record then holds the matching service.
    for (u16 n = ORXDBMGR_GetTpServStrtIndex(0, entry.ui2TpIndex); n < total; ++n) {
        if (ORXDB_GetServiceInfo(0, n, stored) != ORX_OK || stored->ui2TpIndex != entry.ui2TpIndex) return false;
        if (stored->ui2ProgNo != entry.ui2ProgNo) continue;
        *position = n;
        return true;
    }
    return false;
}

// Lays the user's edits over a freshly read record instead of writing the copy's entry back whole,
// so a name or other field updated since the build is not undone.
void WriteBackRow(u32 row) {
    const ORXDB_ServiceInfo& entry = gstList.pstCopy[row];
    u16 position = 0;
    ORXDB_ServiceInfo stored;
    if (!StoredPositionOf(entry, &position, &stored)) return;
    const u8 userFlags = ORXDB_SVC_FLAG_LOCKED | ORXDB_SVC_FLAG_SKIPPED;
    // Without an edit copy the stored record serves as the earlier state, so any favourite
    // difference between copy and database counts as an edit.
    const ORXDB_ServiceInfo before = gstList.pstEdit ? gstList.pstEdit[row] : stored;
    // The lock and skip bits are taken from the copy whether or not the user changed them; the
    // favourites below are taken only when they changed.
    stored.ui1Flags62 = (u8)((stored.ui1Flags62 & ~userFlags) | (entry.ui1Flags62 & userFlags));
    TakeFavourites(entry, before, &stored);
    ORXDB_UpdateServiceDataInTSDB(0, position, &stored);
}

// Every entry of the copy, however many services the current lists hold by now.
void WriteBackRows() {
    if (!gstList.pstCopy) return;
    for (u32 row = 0; row < gstList.ui2Count; ++row) WriteBackRow(row);
}

// Walks the stored services rather than the active list, so the current build mode does not narrow
// the search. A record that cannot be read is passed over and does not end the walk.
bool StoredServiceOfModeMatches(u32 mode, bool (*matches)(const ORXDB_ServiceInfo&, u16), u16 number) {
    u16 stored = 0;
    ORXDB_GetTotalNoOfDigitalServices(&stored);
    for (u16 n = 0; n < stored; ++n) {
        ORXDB_ServiceInfo svc;
        if (ORXDB_GetServiceInfo(0, n, &svc) != ORX_OK) continue;
        if ((mode == kAnyMode || svc.ui1ServiceClass == mode) && matches(svc, number)) return true;
    }
    return false;
}

// The stored field holds more than the number, so it is masked first. The number asked for is not
// masked: one with bits outside the mask finds nothing.
bool LcnIs(const ORXDB_ServiceInfo& svc, u16 number) { return (svc.ui2Lcn & ORXDB_LCN_MASK) == number; }
bool OrdinalIs(const ORXDB_ServiceInfo& svc, u16 number) { return OrdinalOf(svc) == number; }

bool NameHasHd(const ORXDB_ServiceInfo& svc) {
    // The buffer is one byte longer than the name field and starts zeroed, so a name filling the
    // whole field still ends in a zero for the text search.
    char name[ORXDB_NAME_LEN + 1] = {};
    memcpy(name, svc.acName, ORXDB_NAME_LEN);
    return ORXFUN_IsHDService(name) != 0;
}

}  // namespace

extern "C" {

u32 ORXFUN_ServiceListBuildHandling(u32 mode, u16* count, u32 withEdit) {
    // The count is taken before anything is freed; that order is what lets an empty mode leave the
    // old list on the screen.
    const u16 n = ORXDB_GetNoOfBuildModeServices(ORXDB_GetCurrentBuildMode(), mode);
    if (n == 0) {
        ORXGENUI_ShowNoServiceErrorMessage();
        return ORX_FAIL;
    }
    // The old arrays go before the new ones are requested, so the pool need not hold both
    // generations. From here on a failure leaves no list at all.
    ORXFUN_FreeServiceListBuildHandlingMemory();
    gstList.pstCopy = NewRecords(n);
    if (withEdit == 1) gstList.pstEdit = NewRecords(n);
    // One exit for a failed allocation of either array and for a failed fill. The tests run left
    // to right, so the fill is not reached with a null array.
    if (!gstList.pstCopy || (withEdit == 1 && !gstList.pstEdit) ||
        ORXDB_BuildNormalModeList(gstList.pstCopy, n, mode) != ORX_OK) {
        ORXFUN_FreeServiceListBuildHandlingMemory();
        return ORX_FAIL;
    }
    gstList.ui2Count = n;
    // Copied from the finished list instead of being built a second time, so the two start out
    // identical and a later difference can only be an edit.
    if (gstList.pstEdit) memcpy(gstList.pstEdit, gstList.pstCopy, (size_t)n * sizeof(ORXDB_ServiceInfo));
    if (count) *count = n;
    return ORX_OK;
}

void ORXFUN_FreeServiceListBuildHandlingMemory(void) {
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, gstList.pstCopy);
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, gstList.pstEdit);
    // Clearing the pointers and the count together makes later row calls answer their defaults
    // instead of reading freed memory, and keeps the next build from releasing the same arrays
    // twice.
    gstList = UiServiceList{nullptr, nullptr, 0};
}

u32 ORXFUN_BrowserNormalServiceList(u16* count, u32 withEdit) {
    ORXDB_SetCurrentFavMode(kNoFavourite);
    ORXDB_SetBuildMode(ORXDB_BUILD_NORMAL, kNormalSort, kNoFavourite, kNoGenre);
    return ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), count, withEdit);
}

// No edit copy is made here, so the three "update needed" checks answer 0 after a re-sort.
u32 ORXFUN_BrowserSortOrGroupServiceList(u32 sortMode, u16* count) {
    ORXDB_SetBuildMode(ORXDB_GetCurrentBuildMode(), sortMode, ORXDB_GetCurrentFavMode(), ORXDB_GetCurrentGenreMode());
    return ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), count, 0);
}

u32 ORXFUN_BrowserFavServiceList(u32 fav, u16* count) {
    // The modes are remembered before the first change, because the failure path below has to
    // build the old list again from them.
    const u32 previousFav = ORXDB_GetCurrentFavMode();
    const u32 previousBuild = ORXDB_GetCurrentBuildMode();
    const u32 sort = ORXDB_GetCurrentSortMode();
    const u32 genre = ORXDB_GetCurrentGenreMode();
    ORXDB_SetCurrentFavMode(fav);
    const u32 build = fav == kNoFavourite ? ORXDB_BUILD_NORMAL : ORXDB_BUILD_FAVOURITE;
    u32 rc = (u32)ORXDB_SetBuildMode(build, sort, fav, genre);
    if (rc == ORX_OK) rc = ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), count, 0);
    if (rc == ORX_OK) return ORX_OK;
    ORXDB_SetCurrentFavMode(previousFav);
    u32 restore = (u32)ORXDB_SetBuildMode(previousBuild, sort, previousFav, genre);
    // The failed attempt may already have freed the copy, so setting the modes back is not enough:
    // the list is rebuilt, and the count then describes the restored list.
    restore |= ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), count, 0);
    // A successful restore does not hide the failure: a first result of 1 with a restore of 0
    // still answers 1.
    return rc | restore;
}

u32 ORXFUN_BuildGenreServiceList(u32 genre, u16* count) {
    const u32 previousBuild = ORXDB_GetCurrentBuildMode();
    const u32 previousFav = ORXDB_GetCurrentFavMode();
    const u32 previousGenre = ORXDB_GetCurrentGenreMode();
    ORXDB_SetCurrentGenreMode(genre);
    // The service mode has to be settled before the build below, which takes the list of the mode
    // current at that point.
    if (genre == ORXDB_GetRadioGenreType()) {
        ORXDB_SetCurrentServiceMode(ORXDB_MODE_RADIO);
    } else if (ORXDB_GetCurrentServiceMode() == ORXDB_MODE_RADIO) {
        ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    }
    const u32 build = genre == kNoGenre ? ORXDB_BUILD_NORMAL : ORXDB_BUILD_GENRE;
    u32 rc = (u32)ORXDB_SetBuildMode(build, ORXDB_GetCurrentSortMode(), previousFav, genre);
    if (rc == ORX_OK) rc = ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), count, 0);
    if (rc == ORX_OK) return ORX_OK;
    ORXDB_SetCurrentGenreMode(previousGenre);
    ORXDB_SetBuildMode(previousBuild, ORXDB_GetCurrentSortMode(), previousFav, previousGenre);
    return rc;
}

ORXDB_ServiceInfo* ORXFUN_GetDbServiceInfo(void) { return gstList.pstCopy; }

// The pointer leads into the copy itself, so it must not be kept across a build or a free.
const char* ORXFUN_GetServiceNameForServiceList(u32 row) {
    const ORXDB_ServiceInfo* e = Entry(row);
    return e ? e->acName : nullptr;
}

// Rows count from 0 and channel numbers from 1, so row 4 without an entry shows as 5.
u16 ORXFUN_GetServiceLCNNumberServiceList(u32 row) {
    const ORXDB_ServiceInfo* e = Entry(row);
    return e ? (u16)(e->ui2Lcn & ORXDB_LCN_MASK) : (u16)(row + 1);
}

u32 ORXFUN_GetServiceIdxbasedLCNNumberServiceList(u32 row) {
    const ORXDB_ServiceInfo* e = Entry(row);
    return e ? OrdinalOf(*e) : row + 1;
}

u16 ORXFUN_GetServiceProgramNumberForServiceList(u32 row) {
    const ORXDB_ServiceInfo* e = Entry(row);
    return e ? e->ui2ProgNo : 0;
}

u32 ORXFUN_GetScrambledStatusForServiceList(u32 row) { return FlagOf(row, ORXDB_SVC_FLAG_SCRAMBLED); }
u32 ORXFUN_GetMultiAudioStatusForServiceList(u32 row) { return FlagOf(row, ORXDB_SVC_FLAG_MULTI_AUDIO); }
u32 ORXFUN_GetLockedStatusForServiceList(u32 row) { return FlagOf(row, ORXDB_SVC_FLAG_LOCKED); }
// Delete status means the skip bit: the service is marked, its stored record stays.
u32 ORXFUN_GetDeleteStatusForServiceList(u32 row) { return FlagOf(row, ORXDB_SVC_FLAG_SKIPPED); }

u32 ORXFUN_GetFavStatusForServiceList(u32 row, u32 mask) {
    const ORXDB_ServiceInfo* e = Entry(row);
    return e && (e->ui4FavBits & mask) ? 1u : 0u;
}

// Looks at the group mask alone, so membership of any group counts; the favourite flag bit is not
// consulted.
u32 ORXFUN_GetFavStatusForService(u32 row) {
    const ORXDB_ServiceInfo* e = Entry(row);
    return e && e->ui4FavBits ? 1u : 0u;
}

// A toggle: a second call undoes the first, and ORXFUN_CheckIsServiceLockUpdateNeeded then sees no
// change.
void ORXFUN_SetLockedStatusForService(u32 row) {
    if (ORXDB_ServiceInfo* e = Entry(row)) e->ui1Flags62 ^= ORXDB_SVC_FLAG_LOCKED;
}

void ORXFUN_SetSkipStatusForService(u32 row) {
    if (ORXDB_ServiceInfo* e = Entry(row)) e->ui1Flags62 ^= ORXDB_SVC_FLAG_SKIPPED;
}

// Changes the group mask and leaves the flag bit alone, so the write-back takes the branch that
// stores just the mask. Any value of set other than 1 clears.
void ORXFUN_SetFavStatusForService(u32 row, u32 mask, u32 set) {
    ORXDB_ServiceInfo* e = Entry(row);
    if (!e) return;
    if (set == 1) {
        e->ui4FavBits |= mask;
    } else {
        e->ui4FavBits &= ~mask;
    }
}

void ORXFUN_SetResetFavStatusForService(u32 row) {
    ORXDB_ServiceInfo* e = Entry(row);
    if (!e) return;
    e->ui1Flags63 ^= ORXDB_SVC_FLAG63_FAVOURITE;
    // Must follow the toggle, since the mask is taken from the new state of the bit. Other groups
    // of the row are dropped both when marking and when unmarking.
    e->ui4FavBits = FavouriteBitOf(*e);
}

u32 ORXFUN_CheckIsServiceLockUpdateNeeded(void) {
    return AnyRowDiffers([](const ORXDB_ServiceInfo& a, const ORXDB_ServiceInfo& b) {
        return ((a.ui1Flags62 ^ b.ui1Flags62) & ORXDB_SVC_FLAG_LOCKED) != 0;
    });
}

u32 ORXFUN_CheckIsServiceDeleteUpdateNeeded(void) {
    return AnyRowDiffers([](const ORXDB_ServiceInfo& a, const ORXDB_ServiceInfo& b) {
        return ((a.ui1Flags62 ^ b.ui1Flags62) & ORXDB_SVC_FLAG_SKIPPED) != 0;
    });
}

u32 ORXFUN_CheckIsServiceFAVUpdateNeeded(void) {
    return AnyRowDiffers(
        [](const ORXDB_ServiceInfo& a, const ORXDB_ServiceInfo& b) { return FavouriteBitOf(a) != FavouriteBitOf(b); });
}

// Updates the stored services without saving the database;
// ORXFUN_UpdateChannelEditLockUnLockInfoInDB adds the save.
void ORXFUN_UpdateServiceInfo(void) {
    ORXGENUI_DrawPleaseWaitDialog();
    WriteBackRows();
    ORXGENUI_ErasePleaseWaitDialog(0);
}

void ORXFUN_UpdateChannelEditLockUnLockInfoInDB(void) {
    ORXGENUI_DrawPleaseWaitDialog();
    WriteBackRows();
    // Saved once after the last row, so that the saved database contains every edit.
    ORXFUN_SaveDBInNVM();
    ORXGENUI_ErasePleaseWaitDialog(0);
}

u32 ORXFUN_IsDataBaseEmpty(void) {
    u16 count = 0;
    ORXDB_GetTotalNoOfDigitalServices(&count);
    return count == 0 ? 1u : 0u;
}

u16 ORXFUN_GetTotalNoOfServicesForGivenServiceMode(u32 mode) {
    return ORXDB_GetNoOfBuildModeServices(ORXDB_GetCurrentBuildMode(), mode);
}

u32 ORXFUN_GetCurrentServiceMode(void) { return ORXDB_GetCurrentServiceMode(); }
// Any mode other than TV answers TV, so the result is one of two values whatever the current mode
// is.
u32 ORXFUN_GetAlternateCurrentServiceMode(void) {
    return ORXDB_GetCurrentServiceMode() == ORXDB_MODE_TV ? ORXDB_MODE_RADIO : ORXDB_MODE_TV;
}
u32 ORXFUN_GetCurrectGenreMode(void) { return ORXDB_GetCurrentGenreMode(); }
u32 ORXFUN_GetCurrectFavMode(void) { return ORXDB_GetCurrentFavMode(); }

int ORXFUN_GetServiceInfoByASL(ORXDB_ServiceInfo* out, u16 index) {
    return ORXDB_GetSpecificServiceInfoByASL(out, index, ORXDB_GetCurrentServiceMode());
}

int ORXFUN_GetServiceInfoByASLForGivenServiceMode(ORXDB_ServiceInfo* out, u16 index, u32 mode) {
    return ORXDB_GetSpecificServiceInfoByASL(out, index, mode);
}

int ORXFUN_GetCurrentServiceInfo(ORXDB_ServiceInfo* out) {
    return ORXFUN_GetServiceInfoByASL(out, ORXDB_GetCurrentWatchingASLIndex());
}

// When the watched service cannot be read the answer is 0, the same as for an unlocked service.
// The record is looked at only after a successful read.
u32 ORXFUN_IsCurrentServiceIsLocked(void) {
    ORXDB_ServiceInfo svc;
    return ORXFUN_GetCurrentServiceInfo(&svc) == ORX_OK && (svc.ui1Flags62 & ORXDB_SVC_FLAG_LOCKED) ? 1u : 0u;
}

u32 ORXFUN_IsCurrentServiceScrambled(void) {
    ORXDB_ServiceInfo svc;
    return ORXFUN_GetCurrentServiceInfo(&svc) == ORX_OK && (svc.ui1Flags62 & ORXDB_SVC_FLAG_SCRAMBLED) ? 1u : 0u;
}

u32 ORXFUN_IsGivenASLIsLockedService(u16 index) {
    ORXDB_ServiceInfo svc;
    return ORXFUN_GetServiceInfoByASL(&svc, index) == ORX_OK && (svc.ui1Flags62 & ORXDB_SVC_FLAG_LOCKED) ? 1u : 0u;
}

int ORXFUN_GetASLIndexByLCNNumber(u16* index, u16 number, u32 mode) {
    return ORXDB_GetASLIndexByLCN(index, number, mode);
}

// Two steps, number to index and index to record, both in the current mode; an index taken in one
// mode does not fit the list of another.
int ORXFUN_GetServiceInfoByLCN(ORXDB_ServiceInfo* out, u16 number) {
    u16 index = ORX_NO_INDEX16;
    if (ORXDB_GetASLIndexByLCN(&index, number, ORXDB_GetCurrentServiceMode()) != ORX_OK) return ORX_FAIL;
    return ORXFUN_GetServiceInfoByASL(out, index);
}

int ORXFUN_GetASLIndexByProgramNumber(u16* index, u16 progNo, u32 mode) {
    return ORXDB_GetASLIndexByProgramNumber(index, progNo, mode);
}

int ORXFUN_GetServiceInfoByProgramNumber(ORXDB_ServiceInfo* out, u16 progNo) {
    u16 index = ORX_NO_INDEX16;
    if (ORXDB_GetASLIndexByProgramNumber(&index, progNo, ORXDB_GetCurrentServiceMode()) != ORX_OK) return ORX_FAIL;
    return ORXFUN_GetServiceInfoByASL(out, index);
}

// Goes from list index to stored position, then to the record, then to its transponder. The
// service may already be filled in when the transponder read fails, so use neither output unless
// the result is ORX_OK.
u32 ORXFUN_GetServiceAndCarrierInfo(ORXDB_ServiceInfo* service, ORXDB_TransponderInfo* tp, u16 index) {
    u16 position = 0;
    if (!service || !tp || ORXDB_GetTSDServicePosition(&position, index) != ORX_OK) return ORX_FAIL;
    if (ORXDB_GetServiceInfo(0, position, service) != ORX_OK) return ORX_FAIL;
    return ORXDB_GetTransponderInfo(0, service->ui2TpIndex, tp) == ORX_OK ? (u32)ORX_OK : (u32)ORX_FAIL;
}

// With channel numbering on, 7 is compared with the masked channel number; with it off, with the
// ordinal number.
u32 ORXFUN_CheckingServiceAvailabilityInOSL(u16 number, u32 mode) {
    return StoredServiceOfModeMatches(mode, ORXAPP_UBGetLCNModeStatus() == 1 ? LcnIs : OrdinalIs, number) ? 1u : 0u;
}

u32 ORXFUN_CheckingServiceAvailability(u16 number, u32 mode) {
    u16 index = ORX_NO_INDEX16;
    return ORXDB_GetASLIndexByLCN(&index, number, mode) == ORX_OK ? 1u : 0u;
}

u32 ORXFUN_CheckingServiceAvailabilityInOSLWithMode(u16 number) {
    return StoredServiceOfModeMatches(kAnyMode, LcnIs, number) ? 1u : 0u;
}

void ORXFUN_SetTotalNoOfTVService(u16 count) { gstGenreCounts.ui2Tv = count; }
void ORXFUN_SetTotalNoOfRadioService(u16 count) { gstGenreCounts.ui2Radio = count; }
void ORXFUN_SetTotalNoOfHDServices(u16 count) { gstGenreCounts.ui2Hd = count; }
u16 ORXFUN_GetTotalNoOfTVService(void) { return gstGenreCounts.ui2Tv; }
u16 ORXFUN_GetTotalNoOfRadioService(void) { return gstGenreCounts.ui2Radio; }
u16 ORXFUN_GetTotalNoOfHDServices(void) { return gstGenreCounts.ui2Hd; }

// A plain, case-sensitive search: "News HD" and "HDTV" match, "News hd" does not.
u32 ORXFUN_IsHDService(const char* name) { return name && strstr(name, "HD") ? 1u : 0u; }

void ORXFUN_FilterHDServiceForHDGenre(void) {
    u16 stored = 0;
    u16 hd = 0;
    ORXDB_GetTotalNoOfDigitalServices(&stored);
    for (u16 n = 0; n < stored; ++n) {
        ORXDB_ServiceInfo svc;
        if (ORXDB_GetServiceInfo(0, n, &svc) != ORX_OK || svc.ui1ServiceClass != ORXDB_MODE_TV || !NameHasHd(svc)) {
            continue;
        }
        // Replaces the whole genre word, so the genre bits the service had before are gone from
        // its stored record.
        svc.ui4GenreBits = ORXFUN_HD_GENRE;
        ORXDB_UpdateServiceDataInTSDB(0, n, &svc);
        ++hd;
    }
    // Counted from zero on each run, so repeating the filter does not add up.
    ORXFUN_SetTotalNoOfHDServices(hd);
}

void ORXFUN_UpdateGenreInfoDB(void) { ORXDB_UpdateGenreinTSDB(); }

}  // extern "C"
