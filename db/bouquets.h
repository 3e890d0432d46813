// The BAT partition: bouquet records from its top (44 bytes each), bouquet service entries
// from its base (8 bytes each). Stored byte for byte as flash list 4.
#ifndef ORX_DB_BOUQUETS_H
#define ORX_DB_BOUQUETS_H

#include "platform/os/memory.h"
#include "platform/os/os_types.h"

#define ORXDB_BAT_PARTITION_SIZE 88000u

#ifdef __cplusplus
extern "C" {
#endif

extern u8* gpui1BATDataPartionArray;

// Creates the BAT partition in module pool 12, zeroed. Called once by the database set-up;
// 0, 3 no memory, 10 the partition cannot be made; a second call answers 0.
int ORXDB_InitBATPartition(void);
ORXOS_Partition* ORXDB_GetBATDataPartition(void);

#ifdef __cplusplus
}
#endif

#endif
