// The DBIF_ facade, the application's query callback and the event relay.
#include "db/db_facade.h"

#include "db/app_services.h"
#include "db/bouquet_nav.h"
#include "db/bouquets.h"
#include "db/flash_lists.h"
#include "db/manager_ops.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "platform/hal/av_module.h"

extern "C" {
// Gives screens a thin layer over the service database and carries traffic the other way,
// answering database questions in DBIF_USERQueryCallBack and relaying events through
// ORXDB_UserCallBack. Genre browsing is the stateful part: DBIF_BrowseServiceListByGenre fills the
// list and its remembered size, and the index lookups work only on what that call left behind, so
// it has to run first. The lookups translate between genre positions and ASL positions by
// comparing program numbers.
u32* gpui4GenreServList = nullptr;
ORXDB_GenreDetails* pstGenreDetails = nullptr;
}

namespace {

u32 gui4LastBouquet = DBIF_NO_BOUQUET;
// Number of usable entries in gpui4GenreServList. It stays 0 until a browse has run, and with 0
// every index is refused.
u16 gui2GenreServices = 0;

// False both while no store exists and while the store is empty; the pointer has to be tested
// first because the count is read through it.
bool HasServices() { return gpstUserDBInfoStruct && gpstUserDBInfoStruct->ui2StoredServices != 0; }

enum QueryKind {
    kQueryNetworkAccepted = 1,
    kQueryVolumeType = 2,
    kQueryNitVersion = 3,
    kQueryHomeCarrier = 4,
    kQuerySdtOther = 5,
    kQueryHdEvent = 6
};

// Reads through DBIF_GetServiceInfoFromGenreList to inherit its null and range checks. On false
// *progNo is left untouched.
bool ProgNoOfGenreEntry(u32 i, u16* progNo) {
    ORXDB_ServiceInfo svc;
    if (DBIF_GetServiceInfoFromGenreList(&svc, i) != ORX_OK) return false;
    *progNo = svc.ui2ProgNo;
    return true;
}

}  // namespace

extern "C" {

int DBIF_SwitchToService(const ORXDB_SwitchRequest* request) {
    // Every switch forgets the timeshift, whether or not it then succeeds.
    ORXDBAPP_ResetTimeshift();
    return ORXDBIF_SwitchToService(request);
}

u32 DBIF_StopDatabase(void) {
    if (!HasServices()) return ORX_FAIL;
    return ORXDB_GetManagerOps()->pfnDBStop(0, 0);
}

void DBIF_StartDatabase(void) {
    if (HasServices()) ORXDB_SetDbaseStartNeeded(1);
}

int DBIF_LoadDBFromNvm(void) { return ORXDBIF_LoadDBFromNvm(); }
u32 DBIF_GetCarrierRequestMode(void) { return 1; }
u16 DBIF_GetCurrentProgramNumber(void) { return ORXDB_GetCurrentProgNo(); }
u16 DBIF_GetCurrentWatchingASLIndex(void) { return ORXDB_GetCurrentWatchingASLIndex(); }

u16 DBIF_GetNextASLIndexForGivenASLIndex(u16 index) {
    return ORXDB_GetNextAslIndexGivenIndex(index, ORXDB_GetCurrentServiceMode(), gui4AVInstHandle);
}

u16 DBIF_GetPreviousASLIndexForGivenASLIndex(u16 index) {
    return ORXDB_GetPreviousAslIndexByGivenIndex(index, ORXDB_GetCurrentServiceMode(), gui4AVInstHandle);
}

u16 DBIF_GetLastWatchServiceIndex(u32 mode) { return ORXDB_GetPreviousWatchedServiceIndexBeforeSleep(mode); }

u16 DBIF_GetLastWatchServiceIndexForCurrentMode(void) {
    return DBIF_GetLastWatchServiceIndex(ORXDB_GetCurrentServiceMode());
}

u16 DBIF_GernreGetTotalCollectedBatNAll(void) { return ORXDB_GetNoOfBatPresentInDB(); }
u16 DBIF_GernreGetTotalCollectedBatNMain(void) { return ORXDB_GetNoOfMainBouquets(); }

u16 DBIF_GetTotalNoOfSerInBat(u32 recordIndex) {
    ORXDB_BouquetRecord record;
    // The lookup takes a 16-bit index, so larger values are refused before the cast; otherwise
    // 65536 would be cut to 0 and report the count of record 0.
    if (recordIndex > 0xFFFFu || ORXDB_GetSpecificIndexBATInformation((u16)recordIndex, &record) != ORX_OK) return 0;
    return record.ui1SubBouquetCount == 0 ? record.ui2EntryCount : 0;
}

u16 DBIF_GetBouquetIndexNAll(u32 index, u32 kind) { return ORXDB_GetBouquetIndexNAll(index, kind); }
u32 DBIF_GetNofSubGenreNBouquetMain(u32 mainIndex) { return ORXDB_GetNofSubGenreNBouquetMain(mainIndex); }
void DBIF_GetBouquetNameNMain(u32 index, char* buffer) { ORXDB_GetBouquetNameNMain(index, buffer); }
void DBIF_GetBouquetNameNSub(u32 index, char* buffer) { ORXDB_GetBouquetNameNSub(index, buffer); }

void DBIF_GetBouquetNameNALL(u32 index, char* buffer) {
    if (buffer) ORXDB_GetBouquetNameNALL(index, buffer);
}

void DBIF_SetLastBouquetIndexNAll(u32 index) { gui4LastBouquet = index; }
u32 DBIF_GetLastBouquetIndexNAll(void) { return gui4LastBouquet; }
u32 DBIF_EventNotify(u32 slot) { return ORXDB_GetManagerOps()->pfnEventNotify(slot); }

int DBIF_BrowseServiceListByGenre(u16* count, u32 genreMask) {
    int rc = ORXDB_BrowseSelectedGenreMode(&gpui4GenreServList, count, genreMask, ORXDB_GetCurrentServiceMode());
    // With a null count the size is unknown and becomes 0, which makes the lookups treat the list
    // as empty even if one was built.
    gui2GenreServices = count ? *count : 0;
    return rc;
}

int DBIF_GetServiceInfoFromGenreList(ORXDB_ServiceInfo* buffer, u32 i) {
    if (!buffer || !gpui4GenreServList || i >= gui2GenreServices) return ORX_NOT_FOUND;
    // List entries are service record indexes, not program numbers; each is narrowed to 16 bits
    // for the record copy.
    return ORXDB_GetServiceInfo(0, (u16)gpui4GenreServList[i], buffer);
}

// The program number links the two lists. If genre entry 2 has program 101 and the ASL of the
// current mode holds 101 at position 7, the result is 7. The result is -1 when the entry cannot be
// read or its program is not in the current mode's list; with duplicates the lowest position wins.
i32 DBIF_GetASLIndexForGivenGenreIndex(u32 i) {
    u16 progNo = 0;
    if (!ProgNoOfGenreEntry(i, &progNo)) return -1;
    // Read once so that the count and all the record reads below refer to the same mode.
    u32 mode = ORXDB_GetCurrentServiceMode();
    u16 count = ORXDB_GetNoOfBuildModeServices(ORXDB_BUILD_NORMAL, mode);
    for (u16 k = 0; k < count; ++k) {
        ORXDB_ServiceInfo svc;
        // An ASL entry that cannot be read is skipped and the search goes on.
        if (ORXDB_GetSpecificServiceInfoByASL(&svc, k, mode) == ORX_OK && svc.ui2ProgNo == progNo) return k;
    }
    return -1;
}

// Reverse of the lookup above, with a different convention for a miss: the list size, one past the
// last entry. With 5 entries a miss gives 5, so callers compare with the size and not with -1. The
// value 0 means the first entry, or that no list is loaded.
u32 DBIF_GetGenreIndexForGivenASLIndex(u16 index) {
    ORXDB_ServiceInfo svc;
    if (!gpui4GenreServList || gui2GenreServices == 0) return 0;
    if (ORXDB_GetSpecificServiceInfoByASL(&svc, index, ORXDB_GetCurrentServiceMode()) != ORX_OK) {
        return gui2GenreServices;
    }
    for (u32 i = 0; i < gui2GenreServices; ++i) {
        u16 progNo = 0;
        if (ProgNoOfGenreEntry(i, &progNo) && progNo == svc.ui2ProgNo) return i;
    }
    return gui2GenreServices;
}

i32 DBIF_GetSelectedGenreTypeFromGenreList(u32 i) {
    // Only the table pointer is tested; the caller has to keep i within the table.
    return pstGenreDetails ? (i32)pstGenreDetails[i].ui4GenreType : -1;
}

const char* DBIF_GetSelectedGenreNameFromGenreList(u32 i) {
    return pstGenreDetails ? pstGenreDetails[i].acName : nullptr;
}

u32 DBIF_USERQueryCallBack(u32 instance, u32 kind, uintptr_t data, u8* answer) {
    u32 value = 0;
    switch (kind) {
    case kQueryNetworkAccepted: value = 1; break;
    case kQueryVolumeType: value = ORXAPP_UBGetVolumeType(); break;
    case kQueryNitVersion: value = ORXAPP_GetUserBoxNitVersion(); break;
    // The one kind that uses data, which carries the address of a record as an integer.
    case kQueryHomeCarrier: value = ORXDBAPP_IsHomeFrequency(reinterpret_cast<const void*>(data)); break;
    case kQueryHdEvent:
        // The 0 is visible only through answer; the return value is the instance, as for an
        // unanswered kind.
        if (answer) *answer = 0;
        return instance;
    case kQuerySdtOther:
    default: return instance;
    }
    // Without an answer pointer only the network question still returns its value, 1; the other
    // kinds return the instance, although their value was already fetched.
    if (!answer) return kind == kQueryNetworkAccepted ? value : instance;
    *answer = (u8)value;
    return value;
}

// The event number decides which fields of the record reach the application, and in which argument
// position. The service may be null, so each case that reads it tests it first.
void ORXDB_UserCallBack(u32 instance, const ORXDB_ServiceInfo* service, const ORXDB_UserEvent* event) {
    if (!event) return;
    const ORXDB_ManagerOps* ops = ORXDB_GetManagerOps();
    const u32 byte = event->ui1Instance;
    switch (event->ui4Event) {
    case 5:
    case 6: {
        // A monitoring pass names the service that came or went; a list change without one
        // passes 0.
        u32 extra = service ? service->ui2ProgNo : 0;
        ops->pfnDataBaseCallback(instance, event->ui4Event, event->ui2TpIndex, extra, byte, event->ui4Flag);
        break;
    }
    case 1:
    case 2:
    case 10:
    case 14:
        ops->pfnDataBaseCallback(instance, event->ui4Event, event->ui2TpIndex, 0, byte, event->ui4Flag);
        break;
    case 3:
        // Only a change of the service being watched concerns the application.
        if (service && service->ui2ProgNo == ORXDB_GetCurrentProgNo()) {
            ops->pfnDataBaseCallback(instance, 3, event->ui2TpIndex, 0, byte, event->ui4Flag);
        }
        break;
    case 9:
        // The program number is the content of this event, so without a service nothing is sent.
        if (service) ops->pfnDataBaseCallback(instance, 9, event->ui2TpIndex, service->ui2ProgNo, byte, event->ui4Flag);
        break;
    case 11:
        // The two detail bytes take the places that the transponder index and the program number
        // have in other events.
        ops->pfnDataBaseCallback(instance, 11, event->aui1Detail[0], event->aui1Detail[1], byte, event->ui4Flag);
        break;
    case 7:
    case 13:
    case 17:
        // Only the event number and the instance byte are passed on; the index and flag of the
        // record are replaced by 0.
        ops->pfnDataBaseCallback(instance, event->ui4Event, 0, 0, byte, 0);
        break;
    // Events such as 4, 8, 12, 15 and 16 end here and are dropped.
    default:
        break;
    }
}

}  // extern "C"
