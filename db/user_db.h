// The user-database state: counts, list bounds, current and last services and the modes the
// lists were built with. Stored byte for byte in flash list 1.
#ifndef ORX_DB_USER_DB_H
#define ORX_DB_USER_DB_H

#include <stddef.h>

#include "platform/os/os_types.h"

struct ORXDB_UserDBInfo {
    u32 ui4TvGenreMask;
    u32 ui4RadioGenreMask;
    u32 ui4CurrentGenreMode;
    u16 ui2StoredServices;
    u16 ui2StoredTransponders;
    u16 ui2FilteredTv;
    u16 ui2FilteredRadio;
    u16 ui2SelectedFavTv;
    u16 ui2SelectedFavRadio;
    u16 ui2ActiveTv;
    u16 ui2ActiveRadio;
    u16 ui2TvStart;
    u16 ui2TvEnd;
    u16 ui2RadioStart;
    u16 ui2RadioEnd;
    u16 ui2CurrentTv;
    u16 ui2CurrentRadio;
    u16 ui2LastRadio;
    u16 ui2LastTv;
    u16 ui2LastTp;
    u16 ui2CurrentTp;
    u8 ui1BuildMode;
    u8 ui1SortMode;
    u8 ui1ServiceMode;
    u8 ui1PasswordStatus;
    u8 ui1TvFavModeBits;
    u8 ui1RadioFavModeBits;
    u16 ui2CurrentTvProgNo;
    u32 ui4CurrentFavMode;
    u16 ui2Genres;
    u16 ui2LastServiceMode;
    u16 ui2FilterMode;
    u16 ui2CurrentRadioProgNo;
    u8 ui1NitTransponders;
    u8 ui1FactoryResetDone;
    u16 ui2StoredBouquets;
    u16 ui2StoredBouquetEntries;
    u8 aui1Reserved[6];
};
static_assert(sizeof(ORXDB_UserDBInfo) == 80, "ORXDB_UserDBInfo size");
static_assert(offsetof(ORXDB_UserDBInfo, ui1BuildMode) == 48, "ORXDB_UserDBInfo layout");
static_assert(offsetof(ORXDB_UserDBInfo, ui4CurrentFavMode) == 56, "ORXDB_UserDBInfo layout");
static_assert(offsetof(ORXDB_UserDBInfo, ui2StoredBouquets) == 70, "ORXDB_UserDBInfo layout");

#ifdef __cplusplus
extern "C" {
#endif

// The one state record (module pool 0), created with the store; null before. No lock guards
// it: the UI task (switches, list builds), the start-up thread before the UI task exists and
// the monitoring thread (current programme number only) write it.
extern ORXDB_UserDBInfo* gpstUserDBInfoStruct;

#define ORXDB_MODE_TV 0u
#define ORXDB_MODE_RADIO 1u
#define ORXDB_BUILD_NORMAL 0u
#define ORXDB_BUILD_FAVOURITE 1u
#define ORXDB_BUILD_GENRE 2u
#define ORXDB_BUILD_BOUQUET 3u
#define ORXDB_PASSWORD_GIVEN 1u
#define ORXDB_PASSWORD_NOT_GIVEN 2u

// Counts through a pointer, any task: 0 written; 1 without the record; 2 for a null pointer.
int ORXDB_GetTotalNoOfDigitalServices(u16* count);
int ORXDB_GetTotalNoOfDigitalTransponder(u16* count);
int ORXDB_GetTotalNoOfTVServices(u16* count);        // filtered TV count
int ORXDB_GetNoOfFilteredTvServices(u16* count);
int ORXDB_GetTotalNoOfRadioServices(u16* count);     // filtered radio count
int ORXDB_GetNoOfFilteredRadioServices(u16* count);
// Filtered count of the current service mode (0 in any other mode).
int ORXDB_GetNoOfFilteredServices(u16* count);
int ORXDB_GetNoOfSelectedFavTvServices(u16* count);
int ORXDB_GetNoOfSelectedFavRadioServices(u16* count);
int ORXDB_GetNoOfASLTvServices(u16* count);
int ORXDB_GetNoOfASLRadioServices(u16* count);

// Plain getters; without the record they answer 255 (modes), 65535 (indices) or the value
// noted.
u32 ORXDB_GetCurrentServiceMode(void);
u32 ORXDB_GetLastWatchedServiceMode(void);
u16 ORXDB_GetASLStartTvIndex(void);
u16 ORXDB_GetASLEndTvIndex(void);
u16 ORXDB_GetASLStartRadioIndex(void);
u16 ORXDB_GetASLEndRadioIndex(void);
// Current / last indices are relative to their mode's part of the active list.
u16 ORXDB_GetCurrentASLTvIndex(void);
u16 ORXDB_GetCurrentASLRadioIndex(void);
u16 ORXDB_GetLastASLTVIndex(void);
u16 ORXDB_GetLastASLRadioIndex(void);
// The current index of the current service mode (radio in radio mode, else TV).
u16 ORXDB_GetCurrentWatchingASLIndex(void);
u16 ORXDB_GetCurrentTransponderID(void);
u16 ORXDB_GetLastTransponderID(void);
// The current programme number of the current service mode; 1 without the record.
u16 ORXDB_GetCurrentProgNo(void);
// Build, sort, favourite and genre mode; 1 without the record.
u32 ORXDB_GetCurrentBuildMode(void);
u32 ORXDB_GetCurrentSortMode(void);
u32 ORXDB_GetCurrentFavMode(void);
u32 ORXDB_GetCurrentGenreMode(void);
// Radio bits for a non-zero mode, TV bits for 0; 1 without the record.
u32 ORXDB_GetFavModeServices(u32 mode);
u32 ORXDB_GetGenreModeServices(u32 mode);
u32 ORXDB_GetFilterMode(void);            // 0 without the record
u32 ORXDB_GetPasswordStatus(void);        // 2 without the record: no PIN given
u16 ORXDB_GetTotalNoOfGenres(void);       // 0 without the record
// Services listed for a build mode: favourite counts in build mode 1, filtered counts in
// 0, 2 and 3, for TV (mode 0) or radio; 0 for a build mode above 3 or without the record.
u16 ORXDB_GetNoOfBuildModeServices(u32 buildMode, u32 mode);

// Setters: 0 stored; 1 without the record. The list builders write the fields themselves;
// these are for the screens and the functional layer.
int ORXDB_SetCurrentServiceMode(u32 mode);   // low 8 bits
int ORXDB_SetTotalNoOfDigitalServices(u16 count);
int ORXDB_SetTotalNoOfDigitalTransponder(u16 count);
int ORXDB_SetNoOfFilteredTvServices(u16 count);
int ORXDB_SetNoOfFilteredRadioServices(u16 count);
int ORXDB_SetNoOfSelectedFavTvServices(u16 count);
int ORXDB_SetNoOfSelectedFavRadioServices(u16 count);
int ORXDB_SetNoOfASLTvServices(u16 count);
int ORXDB_SetNoOfASLRadioServices(u16 count);
int ORXDB_SetASLStartTvIndex(u16 index);
int ORXDB_SetASLEndTvIndex(u16 index);
int ORXDB_SetASLStartRadioIndex(u16 index);
int ORXDB_SetASLEndRadioIndex(u16 index);
int ORXDB_SetCurrentASLTvIndex(u16 index);
int ORXDB_SetCurrentASLRadioIndex(u16 index);
int ORXDB_SetLastASLTVIndex(u16 index);
int ORXDB_SetLastASLRadioIndex(u16 index);
int ORXDB_SetCurrentTransponderID(u16 index);
int ORXDB_SetLastTransponderID(u16 index);
int ORXDB_SetCurrentBuildMode(u32 mode);     // low 8 bits
int ORXDB_SetCurrentSortMode(u32 mode);      // low 8 bits
int ORXDB_SetCurrentGenreMode(u32 mode);
int ORXDB_SetCurrentFavMode(u32 mode);
int ORXDB_SetCurrentWatchingASLIndex(u16 index);
int ORXDB_SetCurrentProgNo(u16 progNo);
// Copies the current service mode into the last watched service mode.
void ORXDB_SetLastWatchedServiceMode(void);
void ORXDB_SetFilterMode(u32 mode);
// OR the bits into / clear them from the radio (mode non-zero) or TV bits: 1 without the
// record, else the mode argument.
u32 ORXDB_SetFavModeServices(u32 mode, u32 bits);
u32 ORXDB_ResetFavModeServices(u32 mode, u32 bits);
u32 ORXDB_SetGenreModeServices(u32 mode, u32 bits);
// A status above 2 is refused with 2 and nothing stored; else stored and returned.
u32 ORXDB_SetPasswordStatus(u32 status);
void ORXDB_ResetPasswordStatus(void);        // status 2: no PIN given

// Stored bouquet records; 0 without the record.
u16 ORXDB_GetNoOfBatPresentInDB(void);
// Zeroes the state, the control record's transponder count and the favourite-edit table,
// empties the NIT carrier list, forgets instance 0's NIT version and raises registry event 15
// (database empty); the service mode is then TV.
void ORXDBMGF_ResetUserDB(void);
// Zeroes the bouquet counts of the state.
void ORXDBMGF_ResetBATInfoDB(void);

#ifdef __cplusplus
}
#endif

#endif
