// The BAT partition: bouquet records from its top (44 bytes each), bouquet service entries
// from its base (8 bytes each). Stored byte for byte as flash list 4.
#ifndef ORX_DB_BOUQUETS_H
#define ORX_DB_BOUQUETS_H

#include <stddef.h>

#include "platform/os/memory.h"
#include "platform/os/os_types.h"

#define ORXDB_BAT_PARTITION_SIZE 88000u
#define ORXDB_BOUQUET_RECORD_SIZE 44u
#define ORXDB_BOUQUET_ENTRY_SIZE 8u

// A stored bouquet (44 bytes, from the partition's top: record n at top - 44 (n + 1)). The
// name fills 32 bytes without a terminator when it is 32 characters long; byte 40 after it
// is the navigation's main-genre flag.
struct ORXDB_BouquetRecord {
    u16 ui2BouquetId;
    u16 ui2Sequence;         // rank of this bouquet's block among the entry blocks
    u16 ui2EntryCount;
    u16 ui2FirstEntry;
    char acName[32];
    u8 ui1MainFlag;          // 1 unless another bouquet lists this one as a sub-genre
    u8 ui1HasSubBouquets;
    u8 ui1SubBouquetCount;   // non-zero: the entries name sub-bouquets, not services
    u8 ui1Reserved43;
};
static_assert(sizeof(ORXDB_BouquetRecord) == ORXDB_BOUQUET_RECORD_SIZE, "ORXDB_BouquetRecord size");
static_assert(offsetof(ORXDB_BouquetRecord, ui1MainFlag) == 40, "ORXDB_BouquetRecord layout");

// A stored bouquet entry (8 bytes, from the partition's base). In a bouquet with
// sub-bouquets the first field is a sub-bouquet's id.
struct ORXDB_BouquetServiceEntry {
    u16 ui2OrigNetworkId;
    u16 ui2TsId;
    u16 ui2ServiceId;
    u16 ui2Lcn;
};
static_assert(sizeof(ORXDB_BouquetServiceEntry) == ORXDB_BOUQUET_ENTRY_SIZE, "ORXDB_BouquetServiceEntry size");

#ifdef __cplusplus
extern "C" {
#endif

extern u8* gpui1BATDataPartionArray;

// Creates the BAT partition in module pool 12, zeroed. Called once by the database set-up;
// 0, 3 no memory, 10 the partition cannot be made; a second call answers 0.
int ORXDB_InitBATPartition(void);
ORXOS_Partition* ORXDB_GetBATDataPartition(void);

// Stored entries; 0 without the user-database state.
u16 ORXDB_GetNoOfBatServInfoPresentInDB(void);
// Copies of one stored record / entry; any task that owns the bouquets (UI task, start-up).
// 1 without buffer or partition, or for a record not below the stored count (an entry not
// below the stored entries, or one that would reach into the record area).
int ORXDB_GetSpecificIndexBATInformation(u16 n, ORXDB_BouquetRecord* out);
int ORXDB_SetSpecificIndexBATInformation(u16 n, const ORXDB_BouquetRecord* in);
int ORXDB_GetBATSpecificServiceInformation(u16 k, ORXDB_BouquetServiceEntry* out);

// The refill of the BAT monitoring tables from the stored bouquets (table 1 current, 0
// shadow), defined with those tables; the start-up's load skips the refill while they are
// not linked in.
void ORXDB_CheckNAppendCurBatInfo(u32 slot, const ORXDB_BouquetRecord* record, u32 table) __attribute__((weak));
int ORXDB_CheckNAddBatServiceList(u32 slot, const ORXDB_BouquetServiceEntry* entry, u32 table)
    __attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
