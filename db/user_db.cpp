// The user-database state record and the accessors the store and the flash lists use.
#include "db/user_db.h"

#include <string.h>

#include "db/records.h"

extern "C" {
ORXDB_UserDBInfo* gpstUserDBInfoStruct = nullptr;
}

namespace {

int GetCount(u16 ORXDB_UserDBInfo::*field, u16* count) {
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    if (count == nullptr) return ORX_BAD_PARAM;
    *count = gpstUserDBInfoStruct->*field;
    return ORX_OK;
}

int SetCount(u16 ORXDB_UserDBInfo::*field, u16 count) {
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    gpstUserDBInfoStruct->*field = count;
    return ORX_OK;
}

}  // namespace

extern "C" int ORXDB_GetTotalNoOfDigitalServices(u16* count) {
    return GetCount(&ORXDB_UserDBInfo::ui2StoredServices, count);
}

extern "C" int ORXDB_GetTotalNoOfDigitalTransponder(u16* count) {
    return GetCount(&ORXDB_UserDBInfo::ui2StoredTransponders, count);
}

extern "C" int ORXDB_SetTotalNoOfDigitalServices(u16 count) {
    return SetCount(&ORXDB_UserDBInfo::ui2StoredServices, count);
}

extern "C" int ORXDB_SetTotalNoOfDigitalTransponder(u16 count) {
    return SetCount(&ORXDB_UserDBInfo::ui2StoredTransponders, count);
}

extern "C" u16 ORXDB_GetNoOfBatPresentInDB(void) {
    return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredBouquets : 0;
}

extern "C" u32 ORXDB_GetCurrentServiceMode(void) {
    return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui1ServiceMode : 255;
}

extern "C" int ORXDB_SetCurrentServiceMode(u32 mode) {
    if (gpstUserDBInfoStruct == nullptr) return ORX_FAIL;
    gpstUserDBInfoStruct->ui1ServiceMode = (u8)mode;
    return ORX_OK;
}

extern "C" void ORXDBMGF_ResetUserDB(void) {
    ORXDB_LockStore();
    ORXDB_SetTranspondIndex(0);
    if (gpstUserDBInfoStruct) memset(gpstUserDBInfoStruct, 0, sizeof(*gpstUserDBInfoStruct));
    if (ORXDB_GetFavEditTable()) {
        memset(ORXDB_GetFavEditTable(), 0, sizeof(ORXDB_FavEditEntry) * ORXDB_GetServiceCapacity());
    }
    ORXDB_UnlockStore();
}

extern "C" void ORXDBMGF_ResetBATInfoDB(void) {
    if (gpstUserDBInfoStruct == nullptr) return;
    gpstUserDBInfoStruct->ui2StoredBouquets = 0;
    gpstUserDBInfoStruct->ui2StoredBouquetEntries = 0;
}
