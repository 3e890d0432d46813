// The BAT partition.
#include "db/bouquets.h"

#include <string.h>

#include "db/user_db.h"

extern "C" {
u8* gpui1BATDataPartionArray = nullptr;
}

namespace {
ORXOS_Partition* gpstBATPartition = nullptr;
const int kPartitionFailed = 10;
}  // namespace

extern "C" int ORXDB_InitBATPartition(void) {
    if (gpstBATPartition != nullptr) return ORX_OK;
    u32 areaSize = ORXDB_BAT_PARTITION_SIZE + ORXOS_GetPartitionOffset();
    void* area = ORXCOM_MemAlloc(ORXCOM_MODULE_BAT, areaSize);
    if (area == nullptr) return ORX_NO_SLOT;
    ORXOS_Partition* partition = ORXOS_CreatePartition(area, areaSize);
    if (partition == nullptr ||
        ORXOS_GetPartitionTop(partition) - ORXOS_GetPartitionBase(partition) < ORXDB_BAT_PARTITION_SIZE) {
        ORXCOM_DeAlloc(ORXCOM_MODULE_BAT, area);
        return kPartitionFailed;
    }
    gpui1BATDataPartionArray = reinterpret_cast<u8*>(ORXOS_GetPartitionBase(partition));
    memset(gpui1BATDataPartionArray, 0, ORXDB_BAT_PARTITION_SIZE);
    gpstBATPartition = partition;
    return ORX_OK;
}

extern "C" ORXOS_Partition* ORXDB_GetBATDataPartition(void) { return gpstBATPartition; }

namespace {

bool RecordReachable(u16 n) {
    return gpui1BATDataPartionArray && gpstUserDBInfoStruct && n < gpstUserDBInfoStruct->ui2StoredBouquets &&
           ORXDB_BOUQUET_RECORD_SIZE * (n + 1u) <= ORXDB_BAT_PARTITION_SIZE;
}

u8* RecordAt(u16 n) {
    return gpui1BATDataPartionArray + ORXDB_BAT_PARTITION_SIZE - ORXDB_BOUQUET_RECORD_SIZE * (n + 1u);
}

// An entry must lie below the stored entries and below the record area.
bool EntryReachable(u16 k) {
    if (!gpui1BATDataPartionArray || !gpstUserDBInfoStruct || k >= gpstUserDBInfoStruct->ui2StoredBouquetEntries) {
        return false;
    }
    u32 records = ORXDB_BOUQUET_RECORD_SIZE * gpstUserDBInfoStruct->ui2StoredBouquets;
    return ORXDB_BOUQUET_ENTRY_SIZE * (k + 1u) + records <= ORXDB_BAT_PARTITION_SIZE;
}

}  // namespace

extern "C" u16 ORXDB_GetNoOfBatServInfoPresentInDB(void) {
    return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredBouquetEntries : 0;
}

extern "C" int ORXDB_GetSpecificIndexBATInformation(u16 n, ORXDB_BouquetRecord* out) {
    if (out == nullptr || !RecordReachable(n)) return ORX_FAIL;
    memcpy(out, RecordAt(n), sizeof(*out));
    return ORX_OK;
}

extern "C" int ORXDB_SetSpecificIndexBATInformation(u16 n, const ORXDB_BouquetRecord* in) {
    if (in == nullptr || !RecordReachable(n)) return ORX_FAIL;
    memcpy(RecordAt(n), in, sizeof(*in));
    return ORX_OK;
}

extern "C" int ORXDB_GetBATSpecificServiceInformation(u16 k, ORXDB_BouquetServiceEntry* out) {
    if (out == nullptr || !EntryReachable(k)) return ORX_FAIL;
    memcpy(out, gpui1BATDataPartionArray + ORXDB_BOUQUET_ENTRY_SIZE * k, sizeof(*out));
    return ORX_OK;
}
