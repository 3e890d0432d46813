// The BAT partition.
#include "db/bouquets.h"

#include <string.h>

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
