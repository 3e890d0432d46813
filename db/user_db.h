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

// The one state record (module pool 0), created with the store; null before.
extern ORXDB_UserDBInfo* gpstUserDBInfoStruct;

// Counts through a pointer: 0 written; 1 without the record; 2 for a null pointer.
int ORXDB_GetTotalNoOfDigitalServices(u16* count);
int ORXDB_GetTotalNoOfDigitalTransponder(u16* count);
// Setters: 0 stored; 1 without the record.
int ORXDB_SetTotalNoOfDigitalServices(u16 count);
int ORXDB_SetTotalNoOfDigitalTransponder(u16 count);
// Stored bouquet records; 0 without the record.
u16 ORXDB_GetNoOfBatPresentInDB(void);
// Current service mode (0 TV, 1 radio); 255 without the record. The setter keeps 8 bits.
u32 ORXDB_GetCurrentServiceMode(void);
int ORXDB_SetCurrentServiceMode(u32 mode);
// Zeroes the state, the control record's transponder count and the favourite-edit table;
// the service mode is then TV.
void ORXDBMGF_ResetUserDB(void);
// Zeroes the bouquet counts of the state.
void ORXDBMGF_ResetBATInfoDB(void);

#ifdef __cplusplus
}
#endif

#endif
