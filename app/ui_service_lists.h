// Service lists for screens: one copy of the active list of a service mode in the application
// pool (and, for the edit screens, a second copy to compare with), read and edited by row
// index and written back to the stored services; the look-ups by list index, channel number
// and programme number; the service counts of the genre screens. All in the UI task (the
// start-up thread during boot); the copies are not shared with other tasks, so no lock.
// A build invalidates every row index taken before it.
#ifndef ORX_APP_UI_SERVICE_LISTS_H
#define ORX_APP_UI_SERVICE_LISTS_H

#include "db/records.h"
#include "platform/os/os_types.h"

// Favourite group 1, the favourite list (favourite mode 1).
#define ORXFUN_FAVOURITE_GROUP1 0x01u
#define ORXFUN_HD_GENRE 512u

#ifdef __cplusplus
extern "C" {
#endif

// Builds the copy of `mode`'s list in the current build mode (with the edit copy when withEdit
// is 1), replacing the old copies. 0 and the entry count in *count (when given); 1 when the
// mode has no services (the no-service message is shown first, the old copies stay), or when
// memory or the fill fails (no copy then).
u32 ORXFUN_ServiceListBuildHandling(u32 mode, u16* count, u32 withEdit);
void ORXFUN_FreeServiceListBuildHandlingMemory(void);
// Build mode normal (sort 1, every favourite and genre), then the copy of the current mode.
u32 ORXFUN_BrowserNormalServiceList(u16* count, u32 withEdit);
// The current build, favourite and genre modes with another sort; no edit copy.
u32 ORXFUN_BrowserSortOrGroupServiceList(u32 sortMode, u16* count);
// Favourite mode `fav` (build mode favourite, or normal for 255); on failure the previous
// modes are built again and the OR of the three results answered.
u32 ORXFUN_BrowserFavServiceList(u32 fav, u16* count);
// Genre mode `genre` (the radio genre makes radio current, any other makes TV current); build
// mode genre (normal for -1). On failure the previous modes are set again; that result.
u32 ORXFUN_BuildGenreServiceList(u32 genre, u16* count);
ORXDB_ServiceInfo* ORXFUN_GetDbServiceInfo(void);

// Entries of the copy. A missing copy or a row at or past its end answers the defaults noted
// (name null, numbers row + 1, programme number and flags 0); the setters then change nothing.
const char* ORXFUN_GetServiceNameForServiceList(u32 row);
u16 ORXFUN_GetServiceLCNNumberServiceList(u32 row);
u32 ORXFUN_GetServiceIdxbasedLCNNumberServiceList(u32 row);
u16 ORXFUN_GetServiceProgramNumberForServiceList(u32 row);
u32 ORXFUN_GetScrambledStatusForServiceList(u32 row);
u32 ORXFUN_GetMultiAudioStatusForServiceList(u32 row);
u32 ORXFUN_GetLockedStatusForServiceList(u32 row);
u32 ORXFUN_GetDeleteStatusForServiceList(u32 row);
// 1 when the row's group mask shares a bit with `mask`.
u32 ORXFUN_GetFavStatusForServiceList(u32 row, u32 mask);
u32 ORXFUN_GetFavStatusForService(u32 row);
void ORXFUN_SetLockedStatusForService(u32 row);
void ORXFUN_SetSkipStatusForService(u32 row);
void ORXFUN_SetFavStatusForService(u32 row, u32 mask, u32 set);
// Toggles the favourite bit; the group mask becomes that bit (group 1 or none).
void ORXFUN_SetResetFavStatusForService(u32 row);

// 1 when a row of the current mode differs between the copy and the edit copy in the lock
// bit, the skip bit or the favourite bit; 0 without both copies.
u32 ORXFUN_CheckIsServiceLockUpdateNeeded(void);
u32 ORXFUN_CheckIsServiceDeleteUpdateNeeded(void);
u32 ORXFUN_CheckIsServiceFAVUpdateNeeded(void);
// Writes the copy's lock, skip and favourite edits into the stored services (please-wait
// popup meanwhile). Favourites: a row whose favourite bit and mask are as they were (the edit
// copy, or the stored record without one) keeps the stored bit and mask, so groups the user
// did not touch survive; a changed mask alone is stored; a row newly marked keeps its mask
// and joins group 1; a row unmarked stores neither. Without a copy nothing is written. Each
// entry is written to its own service (carrier and programme number), found anew, so lists
// rebuilt meanwhile move no mark to another service; an entry whose service is gone is skipped.
void ORXFUN_UpdateServiceInfo(void);
// The write-back and the save of the whole database.
void ORXFUN_UpdateChannelEditLockUnLockInfoInDB(void);

// Look-ups.
u32 ORXFUN_IsDataBaseEmpty(void);
u16 ORXFUN_GetTotalNoOfServicesForGivenServiceMode(u32 mode);
u32 ORXFUN_GetCurrentServiceMode(void);
u32 ORXFUN_GetAlternateCurrentServiceMode(void);
u32 ORXFUN_GetCurrectGenreMode(void);
u32 ORXFUN_GetCurrectFavMode(void);
// Copies of stored records: 0, or 1 when there is none (as the database answers).
int ORXFUN_GetServiceInfoByASL(ORXDB_ServiceInfo* out, u16 index);
int ORXFUN_GetServiceInfoByASLForGivenServiceMode(ORXDB_ServiceInfo* out, u16 index, u32 mode);
int ORXFUN_GetCurrentServiceInfo(ORXDB_ServiceInfo* out);
u32 ORXFUN_IsCurrentServiceIsLocked(void);
u32 ORXFUN_IsCurrentServiceScrambled(void);
u32 ORXFUN_IsGivenASLIsLockedService(u16 index);
int ORXFUN_GetASLIndexByLCNNumber(u16* index, u16 number, u32 mode);
int ORXFUN_GetServiceInfoByLCN(ORXDB_ServiceInfo* out, u16 number);
int ORXFUN_GetASLIndexByProgramNumber(u16* index, u16 progNo, u32 mode);
int ORXFUN_GetServiceInfoByProgramNumber(ORXDB_ServiceInfo* out, u16 progNo);
// The stored service of an index of the current mode and its transponder: 0; 1 when either
// read fails or an output is missing.
u32 ORXFUN_GetServiceAndCarrierInfo(ORXDB_ServiceInfo* service, ORXDB_TransponderInfo* tp, u16 index);
// 1 when a stored service of `mode` bears `number`: its channel number with channel numbering
// on, its ordinal number with it off.
u32 ORXFUN_CheckingServiceAvailabilityInOSL(u16 number, u32 mode);
// 1 when the active list of `mode` / any stored service holds the channel number.
u32 ORXFUN_CheckingServiceAvailability(u16 number, u32 mode);
u32 ORXFUN_CheckingServiceAvailabilityInOSLWithMode(u16 number);

// The genre screens' counts.
void ORXFUN_SetTotalNoOfTVService(u16 count);
void ORXFUN_SetTotalNoOfRadioService(u16 count);
void ORXFUN_SetTotalNoOfHDServices(u16 count);
u16 ORXFUN_GetTotalNoOfTVService(void);
u16 ORXFUN_GetTotalNoOfRadioService(void);
u16 ORXFUN_GetTotalNoOfHDServices(void);
// 1 when the text contains "HD".
u32 ORXFUN_IsHDService(const char* name);
// Every stored TV service whose name contains "HD" gets genre word 512; their number becomes
// the HD count.
void ORXFUN_FilterHDServiceForHDGenre(void);
void ORXFUN_UpdateGenreInfoDB(void);

#ifdef __cplusplus
}
#endif

#endif
