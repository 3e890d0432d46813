// The navigation lists over the stored service records: the stored-order list (OSL), the
// sorted and filtered list (SSL) and the active list (ASL), each a TV part followed by a
// radio part, so that the record behind active position k is OSL[SSL[ASL[k]]]; also the
// numbering of services without a network channel number, the favourite-edit table
// operations, the favourite and genre browse lists and the per-transponder lists.
// Built and read on the UI task (and the start-up thread before it exists); a rebuild
// invalidates every index taken before it. The builders hold the store's lock.
#ifndef ORX_DB_SERVICE_LISTS_H
#define ORX_DB_SERVICE_LISTS_H

#include "db/records.h"
#include "platform/os/os_types.h"

// Sort modes of the sorted list; 0 and 12..34 are accepted and keep the order of filling.
#define ORXDB_SORT_LCN_UP 1u             // channel number ascending
#define ORXDB_SORT_LCN_DOWN 2u           // channel number descending
#define ORXDB_SORT_NAME_UP 3u
#define ORXDB_SORT_NAME_DOWN 4u
#define ORXDB_SORT_LOCKED_FIRST 5u       // 5 to 8: channel number, then grouped by a flag
#define ORXDB_SORT_LOCKED_LAST 6u
#define ORXDB_SORT_SCRAMBLED_FIRST 7u
#define ORXDB_SORT_SCRAMBLED_LAST 8u
#define ORXDB_SORT_FREQUENCY_UP 9u
#define ORXDB_SORT_FREQUENCY_DOWN 10u
#define ORXDB_SORT_VIDEO_TYPE 11u        // swaps on differing video stream types; no screen offers it
#define ORXDB_MAX_SORT_MODE 34u
#define ORXDB_MAX_ACTIVE_INDEX 1000u
#define ORXDB_ALL_GENRES 0xFFFFFFFFu
#define ORXDB_ALL_FAVOURITES 255u
#define ORXDB_SVC_FLAG_SCRAMBLED 0x40u
#define ORXDB_SVC_FLAG_SKIPPED 0x80u
#define ORXDB_SVC_FLAG63_NOT_PRESENTABLE 0x02u
#define ORXDB_LCN_MASK 0x3FFFu
#define ORXDB_LCN_FROM_NETWORK 0x8000u

#ifdef __cplusplus
extern "C" {
#endif

// The current arrays (module pool 0); null while absent or being rebuilt.
extern u32* pui4OSLList;
extern u32* pui4SSLList;
extern u32* pui4ASLList;
extern u32* pui4FSLList;
extern u32* pui4GenreList;
// 1 at start-up: the first channel-number sort writes the TV services' ordinal numbers.
extern u8 CreatefakeLCN;

// Rebuilds everything with build mode 0, favourite mode 255 and every genre: the modes are
// stored first, then 12 without services, 3 without memory, 1 when the build fails.
int ORXDB_BuildAllList(u32 sortMode);
// 2 for a build mode above 3 or a sort mode above 34; stores favourite and sort mode,
// rebuilds, and on success stores build and genre mode. `genreMode` is the bouquet record
// index in build mode 3.
int ORXDB_SetBuildMode(u32 buildMode, u32 sortMode, u32 favMode, u32 genreMode);
// Sorted then active list: 12 without services, 2 bad sort mode (or bouquet index), 3
// without stored-order list or memory, 1 when a build fails.
int ORXDB_BuildNormalList(u32 sortMode, u32 buildMode, u32 genreMode);
int ORXDB_BuildSSL(u32 sortMode, u32 buildMode, u32 genreMode);
int ORXDB_BuildASL(u32 buildMode);
// Sorts the TV (part 0) or radio (part 1) part of the sorted list.
void ORXDB_SortService(u32 sortMode, u32 buildMode, u32 part);

// Record copies through the lists: 0; 1 for a null buffer, a missing list or an index
// outside its list (65535 included). Indices are relative to the mode's part.
int ORXDB_GetSpecificServiceInfoByOSL(ORXDB_ServiceInfo* buffer, u16 storedIndex);
int ORXDB_GetSpecificServiceInfoByASL(ORXDB_ServiceInfo* buffer, u16 index, u32 mode);
// The 32-byte name at an index of the current service mode.
int ORXDB_GetServiceNameByASL(char* buffer, u16 index);
// Record index behind an index of the given mode's part / of the current service mode /
// of the stored-order list: 0, or 1 (out untouched) for a null out pointer, a missing list
// or an index outside the list.
int ORXDB_GetRecordIndexByASL(u16 index, u32 mode, u16* recordIndex);
int ORXDB_GetTSDServicePosition(u16* recordIndex, u16 index);
int ORXDB_GetTSDServicePositionWithOutMode(u16* recordIndex, u16 storedIndex);
// Index (relative to the mode's part) of the service with the transponder and programme
// number of stored record `storedIndex`: 0; 12 and 65535 when it is not listed; 2 null out.
int ORXDB_GetASLIndexFromOSL(u32 instance, u16* index, u16 storedIndex, u32 mode);

// Copies up to `count` records of the TV (mode 0) or radio part in list order: 0; 2 null
// buffer; 1 when a list is missing.
int ORXDB_BuildNormalModeList(ORXDB_ServiceInfo* buffer, u32 count, u32 mode);
// Copies stored records first .. first + count - 1 (never past the stored ones) and sorts
// them by channel number: 0; 2 null buffer; 1 without records.
int ORXDB_BuildCarrierModeList(ORXDB_ServiceInfo* buffer, u32 count, u16 first);
// The TV (mode 0) or radio (mode 1) records of one transponder in a new array (module
// pool 0) that the caller frees with ORXDB_TerminateBrowser; null when there are none.
ORXDB_ServiceInfo* ORXDB_SpecificCarrierServiceInfo(u16 tpIndex, u16* count, u32 mode);
int ORXDB_TerminateBrowser(ORXDB_ServiceInfo* array);
// First transponder with that frequency: its index and record; the record zeroed and the
// index untouched when none. 0; 2 for a null out pointer.
int ORXDB_GetTransponderInfoFromFrequency(u32 instance, u32 frequency, u16* index, ORXDB_TransponderInfo* out);

// Favourite-edit table (loaded by ORXDB_FillFavInfoToEditInfoStruct, db/records.h).
// 0; 1 for a null flag or a missing table.
int ORXDB_IsFavModeModifiedInServiceList(u32* modified);
// Writes the edited bits into records whose transponder and programme number still match.
int ORXDB_UpdateFavEditInformation(void);
int ORXDB_RevokeFavEditInformation(void);
// ORs (set non-zero) or clears bits in one record's entry: 0; 1 without table; 2 for a
// record index not below the stored services.
int ORXDB_SetFavouriteMode(u16 recordIndex, u32 bits, u32 set);

// Browse lists of record indices, in sorted-list order: services of `mode` with their skip
// flag clear whose edited favourite bits share a bit with `favBits`. *count is the number
// of entries the list holds. 0; 2 null count or no store; 12 none (count 0); 3 no memory.
int ORXDB_BrowseSelectedFavMode(u32** list, u16* count, u32 favBits, u32 mode);
// Services whose genre bits share a bit with the mask (every TV service with a genre for
// the mask 0xFFFFFFFF); the mode is not used. Results as above; the list is null for 12.
int ORXDB_BrowseSelectedGenreMode(u32** list, u16* count, u32 genreMask, u32 mode);
// The genre value that stands for the radio list (0x4000) in the genre screens' choices.
#define ORXDB_RADIO_GENRE 0x4000u
u32 ORXDB_GetRadioGenreType(void);

// Trace dumps of the three lists.
void QX_PrintOSL(void);
void QX_PrintSSL(void);
void QX_PrintASL(void);

#ifdef __cplusplus
}
#endif

#endif
