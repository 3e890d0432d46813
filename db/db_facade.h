// The application's side of the service database: the DBIF_ functions that screens and the
// functional layer call in their own task (UI task; the start-up thread during boot), the
// query callback the start-up step registers with the database, and the relay of the
// collection and monitoring threads' events to the application's database callback.
#ifndef ORX_DB_DB_FACADE_H
#define ORX_DB_DB_FACADE_H

#include "db/records.h"
#include "db/switching.h"
#include "platform/os/os_types.h"

// The event record of the collection and monitoring threads.
struct ORXDB_UserEvent {
    u16 ui2TpIndex;        // the value passed on
    u8 aui1Detail[2];      // event 11 only
    u8 ui1Instance;        // passed on as the byte
    u32 ui4Flag;           // the data word
    u32 ui4Event;
};

// One entry of the genre details table (a name, then the genre type in the last word).
struct ORXDB_GenreDetails {
    char acName[32];
    u32 ui4GenreType;
};

#define DBIF_NO_BOUQUET 65535u

#ifdef __cplusplus
extern "C" {
#endif

extern u32* gpui4GenreServList;
extern ORXDB_GenreDetails* pstGenreDetails;

// Forgets any timeshift, then switches (results of ORXDBIF_SwitchToService).
int DBIF_SwitchToService(const ORXDB_SwitchRequest* request);
// With services stored: stops SI monitoring of instance 0 (EIT goes on); else 1.
u32 DBIF_StopDatabase(void);
// With services stored: the next switch restarts collection. Nothing else.
void DBIF_StartDatabase(void);
int DBIF_LoadDBFromNvm(void);
u32 DBIF_GetCarrierRequestMode(void);   // always 1
u16 DBIF_GetCurrentProgramNumber(void);
u16 DBIF_GetCurrentWatchingASLIndex(void);
// The channel banner's browsing without switching, in the current service mode.
u16 DBIF_GetNextASLIndexForGivenASLIndex(u16 index);
u16 DBIF_GetPreviousASLIndexForGivenASLIndex(u16 index);
// The current index of a mode: after a restart the service watched before power-off.
u16 DBIF_GetLastWatchServiceIndex(u32 mode);
u16 DBIF_GetLastWatchServiceIndexForCurrentMode(void);
u16 DBIF_GernreGetTotalCollectedBatNAll(void);
u16 DBIF_GernreGetTotalCollectedBatNMain(void);
// Service entries of a bouquet record that lists services; 0 for one with sub-bouquets or
// a record that cannot be read.
u16 DBIF_GetTotalNoOfSerInBat(u32 recordIndex);
u16 DBIF_GetBouquetIndexNAll(u32 index, u32 kind);
u32 DBIF_GetNofSubGenreNBouquetMain(u32 mainIndex);
void DBIF_GetBouquetNameNMain(u32 index, char* buffer);
void DBIF_GetBouquetNameNSub(u32 index, char* buffer);
void DBIF_GetBouquetNameNALL(u32 index, char* buffer);
// The last bouquet the channel list or the genre screens selected; 65535 at start-up.
void DBIF_SetLastBouquetIndexNAll(u32 index);
u32 DBIF_GetLastBouquetIndexNAll(void);
u32 DBIF_EventNotify(u32 slot);

// Genre browsing over the genre browse list (no screen of this configuration uses it).
int DBIF_BrowseServiceListByGenre(u16* count, u32 genreMask);
// 6 for a null buffer, no list or an entry past it; else the record copy's result.
int DBIF_GetServiceInfoFromGenreList(ORXDB_ServiceInfo* buffer, u32 i);
i32 DBIF_GetASLIndexForGivenGenreIndex(u32 i);
u32 DBIF_GetGenreIndexForGivenASLIndex(u16 index);
i32 DBIF_GetSelectedGenreTypeFromGenreList(u32 i);
const char* DBIF_GetSelectedGenreNameFromGenreList(u32 i);

// The database asks the application (kinds 1 network accepted, 2 volume type, 3 stored NIT
// version, 4 home carrier (data: a tuner record), 6 HD event wanted). Runs on the asking
// thread. The answer goes to *answer (when not null) and is returned; unanswered kinds
// return the instance argument and write nothing.
u32 DBIF_USERQueryCallBack(u32 instance, u32 kind, uintptr_t data, u8* answer);
// Relays a collection or monitoring event to the application's database callback, as the
// event's kind asks; events that are not relayed call nothing. Collection threads.
void ORXDB_UserCallBack(u32 instance, const ORXDB_ServiceInfo* service, const ORXDB_UserEvent* event);

#ifdef __cplusplus
}
#endif

#endif
