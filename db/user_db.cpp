// The user-database state record and its accessors.
#include "db/user_db.h"

#include <string.h>

#include "db/manager_ops.h"
#include "db/records.h"
#include "db/si_parse.h"

extern "C" {
// Keeps the whole user-database state in one record, reached through this pointer, and gives the
// rest of the program typed access to it. The accessors hand a pointer to member to a few small
// templates, which test the record first, so calls made before the store exists get a fixed
// answer. The current watching index and programme number follow the service mode held in the
// record, so that mode has to be right before they are read or written. Single accesses take no
// lock; the full reset clears the state under the store lock and then reports the empty database.
ORXDB_UserDBInfo* gpstUserDBInfoStruct = nullptr;
}

namespace {

typedef ORXDB_UserDBInfo Info;

// Reads through a pointer to member, so one body serves the u16 counters. The record is tested
// before the output pointer, and *count stays untouched on either failure, so a caller has to look
// at the result before using the number.
int GetCount(u16 Info::*field, u16* count) {
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    if (count == nullptr) return ORX_BAD_PARAM;
    *count = gpstUserDBInfoStruct->*field;
    return ORX_OK;
}

// Field type and argument type are deduced separately, which lets a u32 mode go into a u8 or u16
// field. The cast keeps only the low bits: storing 257 as the service mode leaves 1, radio, and
// still returns ORX_OK.
template <typename T, typename V>
int Set(T Info::*field, V value) {
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    gpstUserDBInfoStruct->*field = (T)value;
    return ORX_OK;
}

// T is deduced from both parameters, so a plain literal such as 255 (an int) would clash with a u8
// field. That is why the callers name the type, as in Get<u8>, and why the fallback has to fit the
// field's width.
template <typename T>
T Get(T Info::*field, T missing) {
    return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->*field : missing;
}

// Dereferences the record without a test. Callers, and those of OfMode, must have checked the
// pointer before.
bool RadioMode() { return gpstUserDBInfoStruct->ui1ServiceMode == ORXDB_MODE_RADIO; }

// The field of the current service mode: radio in radio mode, TV in every other.
template <typename T>
T Info::*OfMode(T Info::*tv, T Info::*radio) {
    // Yields a pointer to member rather than a value, so the same choice serves both the getters
    // and the setters.
    return RadioMode() ? radio : tv;
}

// Bit sets kept per mode: radio for a non-zero mode, TV for 0.
template <typename T>
u32 ChangeBits(T Info::*tv, T Info::*radio, u32 mode, u32 bits, bool set) {
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    // The reference lets the u8 favourite bits and the u32 genre masks share this code.
    T& word = gpstUserDBInfoStruct->*(mode != 0 ? radio : tv);
    // Bits not named in the argument keep their state: with 5 stored, setting 2 gives 7 and
    // clearing 4 gives 1. The cast drops bits above the field's width, so favourite bits beyond
    // bit 7 are lost.
    word = set ? (T)(word | bits) : (T)(word & ~bits);
    return mode;
}

}  // namespace

extern "C" {

int ORXDB_GetTotalNoOfDigitalServices(u16* count) { return GetCount(&Info::ui2StoredServices, count); }
int ORXDB_GetTotalNoOfDigitalTransponder(u16* count) { return GetCount(&Info::ui2StoredTransponders, count); }
// Reads the same field as ORXDB_GetNoOfFilteredTvServices, so this total already excludes what the
// filter removed.
int ORXDB_GetTotalNoOfTVServices(u16* count) { return GetCount(&Info::ui2FilteredTv, count); }
int ORXDB_GetNoOfFilteredTvServices(u16* count) { return GetCount(&Info::ui2FilteredTv, count); }
int ORXDB_GetTotalNoOfRadioServices(u16* count) { return GetCount(&Info::ui2FilteredRadio, count); }
int ORXDB_GetNoOfFilteredRadioServices(u16* count) { return GetCount(&Info::ui2FilteredRadio, count); }
int ORXDB_GetNoOfSelectedFavTvServices(u16* count) { return GetCount(&Info::ui2SelectedFavTv, count); }
int ORXDB_GetNoOfSelectedFavRadioServices(u16* count) { return GetCount(&Info::ui2SelectedFavRadio, count); }
int ORXDB_GetNoOfASLTvServices(u16* count) { return GetCount(&Info::ui2ActiveTv, count); }
int ORXDB_GetNoOfASLRadioServices(u16* count) { return GetCount(&Info::ui2ActiveRadio, count); }

int ORXDB_GetNoOfFilteredServices(u16* count) {
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    if (count == nullptr) return ORX_BAD_PARAM;
    // The mode is matched exactly here, while OfMode takes everything but radio as TV. A stored
    // mode of 5 therefore gives a count of 0, with ORX_OK.
    switch (gpstUserDBInfoStruct->ui1ServiceMode) {
    case ORXDB_MODE_TV: *count = gpstUserDBInfoStruct->ui2FilteredTv; break;
    case ORXDB_MODE_RADIO: *count = gpstUserDBInfoStruct->ui2FilteredRadio; break;
    default: *count = 0; break;
    }
    return ORX_OK;
}

// 255 differs from both the TV and the radio mode, so a caller can tell a missing record from a
// real mode.
u32 ORXDB_GetCurrentServiceMode(void) { return Get<u8>(&Info::ui1ServiceMode, 255); }
u32 ORXDB_GetLastWatchedServiceMode(void) { return Get<u16>(&Info::ui2LastServiceMode, 255); }
// The index getters fall back to ORX_NO_INDEX16 because 0 is a usable first position.
u16 ORXDB_GetASLStartTvIndex(void) { return Get<u16>(&Info::ui2TvStart, ORX_NO_INDEX16); }
u16 ORXDB_GetASLEndTvIndex(void) { return Get<u16>(&Info::ui2TvEnd, ORX_NO_INDEX16); }
u16 ORXDB_GetASLStartRadioIndex(void) { return Get<u16>(&Info::ui2RadioStart, ORX_NO_INDEX16); }
u16 ORXDB_GetASLEndRadioIndex(void) { return Get<u16>(&Info::ui2RadioEnd, ORX_NO_INDEX16); }
u16 ORXDB_GetCurrentASLTvIndex(void) { return Get<u16>(&Info::ui2CurrentTv, ORX_NO_INDEX16); }
u16 ORXDB_GetCurrentASLRadioIndex(void) { return Get<u16>(&Info::ui2CurrentRadio, ORX_NO_INDEX16); }
u16 ORXDB_GetLastASLTVIndex(void) { return Get<u16>(&Info::ui2LastTv, ORX_NO_INDEX16); }
u16 ORXDB_GetLastASLRadioIndex(void) { return Get<u16>(&Info::ui2LastRadio, ORX_NO_INDEX16); }
u16 ORXDB_GetCurrentTransponderID(void) { return Get<u16>(&Info::ui2CurrentTp, ORX_NO_INDEX16); }
u16 ORXDB_GetLastTransponderID(void) { return Get<u16>(&Info::ui2LastTp, ORX_NO_INDEX16); }
// The fallback 1 is also the favourite build mode, so the answer alone does not show that the
// record is missing.
u32 ORXDB_GetCurrentBuildMode(void) { return Get<u8>(&Info::ui1BuildMode, 1); }
u32 ORXDB_GetCurrentSortMode(void) { return Get<u8>(&Info::ui1SortMode, 1); }
u32 ORXDB_GetCurrentFavMode(void) { return Get<u32>(&Info::ui4CurrentFavMode, 1); }
u32 ORXDB_GetCurrentGenreMode(void) { return Get<u32>(&Info::ui4CurrentGenreMode, 1); }
u32 ORXDB_GetFilterMode(void) { return Get<u16>(&Info::ui2FilterMode, 0); }
// Falls back to the not-given state, so a missing record is not taken for an entered PIN.
u32 ORXDB_GetPasswordStatus(void) { return Get<u8>(&Info::ui1PasswordStatus, ORXDB_PASSWORD_NOT_GIVEN); }
u16 ORXDB_GetTotalNoOfGenres(void) { return Get<u16>(&Info::ui2Genres, 0); }

u16 ORXDB_GetCurrentWatchingASLIndex(void) {
    // Has to come before OfMode, which reads the service mode out of the record.
    if (gpstUserDBInfoStruct == nullptr) return ORX_NO_INDEX16;
    return gpstUserDBInfoStruct->*OfMode(&Info::ui2CurrentTv, &Info::ui2CurrentRadio);
}

u16 ORXDB_GetCurrentProgNo(void) {
    if (gpstUserDBInfoStruct == nullptr) return 1;
    return gpstUserDBInfoStruct->*OfMode(&Info::ui2CurrentTvProgNo, &Info::ui2CurrentRadioProgNo);
}

u32 ORXDB_GetFavModeServices(u32 mode) {
    // The mode is the caller's argument, not the stored service mode, so the bits of the mode that
    // is not current can be read as well.
    if (gpstUserDBInfoStruct == nullptr) return 1;
    return mode != 0 ? gpstUserDBInfoStruct->ui1RadioFavModeBits : gpstUserDBInfoStruct->ui1TvFavModeBits;
}

u32 ORXDB_GetGenreModeServices(u32 mode) {
    if (gpstUserDBInfoStruct == nullptr) return 1;
    return mode != 0 ? gpstUserDBInfoStruct->ui4RadioGenreMask : gpstUserDBInfoStruct->ui4TvGenreMask;
}

u16 ORXDB_GetNoOfBuildModeServices(u32 buildMode, u32 mode) {
    if (gpstUserDBInfoStruct == nullptr || buildMode > ORXDB_BUILD_BOUQUET) return 0;
    const Info& info = *gpstUserDBInfoStruct;
    // Only the favourite build has counts of its own; genre and bouquet builds use the filtered
    // ones, so build mode 2 with mode 1 returns ui2FilteredRadio. Here every mode other than TV
    // counts as radio, the reverse of OfMode.
    if (buildMode == ORXDB_BUILD_FAVOURITE) return mode == ORXDB_MODE_TV ? info.ui2SelectedFavTv : info.ui2SelectedFavRadio;
    return mode == ORXDB_MODE_TV ? info.ui2FilteredTv : info.ui2FilteredRadio;
}

// Redirects the mode-dependent accessors at once: after storing 1,
// ORXDB_GetCurrentWatchingASLIndex reads ui2CurrentRadio. Store the mode before an index or
// programme number that belongs to it.
int ORXDB_SetCurrentServiceMode(u32 mode) { return Set(&Info::ui1ServiceMode, mode); }
int ORXDB_SetTotalNoOfDigitalServices(u16 count) { return Set(&Info::ui2StoredServices, count); }
int ORXDB_SetTotalNoOfDigitalTransponder(u16 count) { return Set(&Info::ui2StoredTransponders, count); }
int ORXDB_SetNoOfFilteredTvServices(u16 count) { return Set(&Info::ui2FilteredTv, count); }
int ORXDB_SetNoOfFilteredRadioServices(u16 count) { return Set(&Info::ui2FilteredRadio, count); }
int ORXDB_SetNoOfSelectedFavTvServices(u16 count) { return Set(&Info::ui2SelectedFavTv, count); }
int ORXDB_SetNoOfSelectedFavRadioServices(u16 count) { return Set(&Info::ui2SelectedFavRadio, count); }
int ORXDB_SetNoOfASLTvServices(u16 count) { return Set(&Info::ui2ActiveTv, count); }
int ORXDB_SetNoOfASLRadioServices(u16 count) { return Set(&Info::ui2ActiveRadio, count); }
int ORXDB_SetASLStartTvIndex(u16 index) { return Set(&Info::ui2TvStart, index); }
int ORXDB_SetASLEndTvIndex(u16 index) { return Set(&Info::ui2TvEnd, index); }
int ORXDB_SetASLStartRadioIndex(u16 index) { return Set(&Info::ui2RadioStart, index); }
int ORXDB_SetASLEndRadioIndex(u16 index) { return Set(&Info::ui2RadioEnd, index); }
int ORXDB_SetCurrentASLTvIndex(u16 index) { return Set(&Info::ui2CurrentTv, index); }
int ORXDB_SetCurrentASLRadioIndex(u16 index) { return Set(&Info::ui2CurrentRadio, index); }
int ORXDB_SetLastASLTVIndex(u16 index) { return Set(&Info::ui2LastTv, index); }
int ORXDB_SetLastASLRadioIndex(u16 index) { return Set(&Info::ui2LastRadio, index); }
int ORXDB_SetCurrentTransponderID(u16 index) { return Set(&Info::ui2CurrentTp, index); }
int ORXDB_SetLastTransponderID(u16 index) { return Set(&Info::ui2LastTp, index); }
int ORXDB_SetCurrentBuildMode(u32 mode) { return Set(&Info::ui1BuildMode, mode); }
int ORXDB_SetCurrentSortMode(u32 mode) { return Set(&Info::ui1SortMode, mode); }
int ORXDB_SetCurrentGenreMode(u32 mode) { return Set(&Info::ui4CurrentGenreMode, mode); }
int ORXDB_SetCurrentFavMode(u32 mode) { return Set(&Info::ui4CurrentFavMode, mode); }

int ORXDB_SetCurrentWatchingASLIndex(u16 index) {
    // Set tests the pointer too, but its argument OfMode dereferences the record before Set runs,
    // so this test cannot be dropped.
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    return Set(OfMode(&Info::ui2CurrentTv, &Info::ui2CurrentRadio), index);
}

int ORXDB_SetCurrentProgNo(u16 progNo) {
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    return Set(OfMode(&Info::ui2CurrentTvProgNo, &Info::ui2CurrentRadioProgNo), progNo);
}

void ORXDB_SetLastWatchedServiceMode(void) {
    // Takes the mode as it is at the time of the call, so it has to run before a new service mode
    // is stored.
    if (gpstUserDBInfoStruct) gpstUserDBInfoStruct->ui2LastServiceMode = gpstUserDBInfoStruct->ui1ServiceMode;
}

void ORXDB_SetFilterMode(u32 mode) { Set(&Info::ui2FilterMode, mode); }

u32 ORXDB_SetFavModeServices(u32 mode, u32 bits) {
    return ChangeBits(&Info::ui1TvFavModeBits, &Info::ui1RadioFavModeBits, mode, bits, true);
}

u32 ORXDB_ResetFavModeServices(u32 mode, u32 bits) {
    return ChangeBits(&Info::ui1TvFavModeBits, &Info::ui1RadioFavModeBits, mode, bits, false);
}

u32 ORXDB_SetGenreModeServices(u32 mode, u32 bits) {
    // The masks are full u32 words, so all 32 bits are kept, unlike the u8 favourite bits.
    return ChangeBits(&Info::ui4TvGenreMask, &Info::ui4RadioGenreMask, mode, bits, true);
}

u32 ORXDB_SetPasswordStatus(u32 status) {
    // The bound also guarantees that the u8 cast below loses nothing.
    if (status > ORXDB_PASSWORD_NOT_GIVEN) return ORX_BAD_PARAM;
    // Without the record the status is dropped but still returned, so the result does not prove
    // that it was stored.
    if (gpstUserDBInfoStruct) gpstUserDBInfoStruct->ui1PasswordStatus = (u8)status;
    return status;
}

void ORXDB_ResetPasswordStatus(void) { ORXDB_SetPasswordStatus(ORXDB_PASSWORD_NOT_GIVEN); }

u16 ORXDB_GetNoOfBatPresentInDB(void) { return Get<u16>(&Info::ui2StoredBouquets, 0); }

void ORXDBMGF_ResetUserDB(void) {
    ORXDB_LockStore();
    ORXDB_SetTranspondIndex(0);
    // The record stays allocated and zero is a working state: TV mode, normal build, and indices
    // of 0 rather than ORX_NO_INDEX16.
    if (gpstUserDBInfoStruct) memset(gpstUserDBInfoStruct, 0, sizeof(*gpstUserDBInfoStruct));
    if (ORXDB_GetFavEditTable()) {
        // The table holds one entry per possible service, so the size comes from the store's
        // capacity and not from the current count, which is already zero here.
        memset(ORXDB_GetFavEditTable(), 0, sizeof(ORXDB_FavEditEntry) * ORXDB_GetServiceCapacity());
    }
    ORXDB_UnlockStore();
    ORXDB_ResetTotalNIT();
    ORXDB_ResetNitVersion(0);
    // Raised last and after the unlock, so that whoever handles the event finds everything emptied
    // and the store lock free.
    ORXDB_GetManagerOps()->pfnEventNotify(0);   // database empty
}

void ORXDBMGF_ResetBATInfoDB(void) {
    if (gpstUserDBInfoStruct == nullptr) return;
    // Both counts go together; the bouquet records themselves are not touched here.
    gpstUserDBInfoStruct->ui2StoredBouquets = 0;
    gpstUserDBInfoStruct->ui2StoredBouquetEntries = 0;
}

}  // extern "C"
