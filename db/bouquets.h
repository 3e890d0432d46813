// The BAT partition: bouquet records from its top (44 bytes each), bouquet service entries
// from its base (8 bytes each). Stored byte for byte as flash list 4.
#ifndef ORX_DB_BOUQUETS_H
#define ORX_DB_BOUQUETS_H

#include <stddef.h>

#include "platform/os/memory.h"
#include "platform/os/os_types.h"
#include "si/dvbpsi_additions.h"

#define ORXDB_BAT_PARTITION_SIZE 88000u
#define ORXDB_BOUQUET_RECORD_SIZE 44u
#define ORXDB_BOUQUET_ENTRY_SIZE 8u
#define ORXDB_BOUQUET_CAPACITY 35u
#define ORXDB_BAT_NAME_LEN 32u
#define ORXDB_BAT_DETECTION_MAX 500u
#define ORXDB_EVENT_BOUQUETS_CHANGED 15u
#define ORXDB_EVENT_BOUQUETS_DELETED 16u
#define ORXDB_BAT_TABLE_CURRENT 1u
#define ORXDB_BAT_TABLE_SHADOW 0u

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

// A service of a bouquet in the BAT monitoring tables (module pool 0), in BAT order.
struct ORXDB_BouquetService {
    u16 ui2OrigNetworkId;
    u16 ui2TsId;
    u16 ui2ServiceId;
    u16 ui2Lcn;
    ORXDB_BouquetService* pstNext;
};
ORX_ASSERT_SIZE32(ORXDB_BouquetService, 12);

// Genre values a bouquet may carry instead of services (module pool 0).
struct ORXDB_BatSubGenre {
    u16 ui2Count;
    u16* pui2Values;
};

// One slot of the BAT monitoring tables; bouquet id 0 marks a free slot.
struct ORXDB_BouquetInfo {
    u16 ui2BouquetId;
    u16 ui2ServiceCount;
    char acName[ORXDB_BAT_NAME_LEN + 1];   // terminated
    ORXDB_BouquetService* pstServices;
    ORXDB_BatSubGenre* pstSubGenre;
    u16 ui2Flags;                          // bit 0 updated this cycle; bits 1-10 detection count
};

#ifdef __cplusplus
extern "C" {
#endif

extern u8* gpui1BATDataPartionArray;
// The current table and its shadow, `capacity` slots each. The BAT task writes the current
// table; the UI task and the start-up read the shadow. Every function below takes the
// tables' lock, so no task frees a list that another is walking; the database callback is
// raised with the lock released.
extern ORXDB_BouquetInfo* pastBatInfo;
extern ORXDB_BouquetInfo* pastBatShadowInfo;
// 1 when the last ORXDB_CheckBATServiceItemExist found the lists of a slot different.
extern u8 gbBatSerListChanged;

// Allocates both tables (module pool 0, zeroed) and their lock; the database manager's Init,
// once. 0; 3 no memory; 2 a capacity of 0; a second call answers 0 and keeps the tables.
u32 ORXDB_AllocBouquetTables(u32 capacity);
u32 ORXDB_GetBATCapacity(void);

// BAT task: merges the bouquet that the delivered sections make (one table, gathered whole
// so a bouquet of several sections is merged too). 0, also when the sections do not make a
// good table; 2 not a BAT (traced); 3 no section.
int ORXDB_ParseBATData(u32 instance, const ORXDVBPSI_SectionList* sections);
// Merges one decoded bouquet into the current table and frees it. `context` is a pointer to
// the instance index.
void ORXDB_UpdateBATData(void* context, dvbpsi_bat_t* bat);
// After a BAT cycle: moves changed bouquets into the shadow and raises events 15 (added or
// changed) and 16 (deleted) with the ids; 0.
int ORXDB_BatMonitorNotify(u32 instance);
// Empties the bouquets not seen during a detection period (event 16).
void ORXDB_CheckAndDeleteBatbyDetection(u32 instance);
// Empties both tables and the new-bouquet counter (delete all channels).
void ORXDB_TermAllBATInDB(void);

// UI task (events 15/16) and start-up. The shadow bouquet with that id into the partition:
// 0 (also without shadow bouquet), 1 without partition or when the entries would meet the
// records.
int ORXDB_UpdateBATDataPartition(u32 instance, u16 bouquetId);
// Removes a stored bouquet with its entries: 0; 1 without partition or records, or when the
// id is not stored.
int ORXDBDeleteBATInfoFromPartition(u32 instance, u16 bouquetId);
// With the BAT-genre switch on: every shadow bouquet into the partition, then the bouquet
// navigation tables rebuilt.
void ORXDB_UpdateGenreinTSDB(void);
int ORXDB_GetBATSpecificServiceLCN(u16 recordIndex, ORXDB_BouquetServiceEntry* entry);

// Lookups on the tables (table 1 current, 0 shadow).
u32 ORXDB_IsBoquetIDExist(u16 bouquetId, u16* slot);
u32 ORXDB_GetLargestBoquetID(u16* bouquetId, u16* slot);
u16 ORXDB_GetFreeBatIndex(void);
u32 ORXDB_GetCurBatInfo(u16 bouquetId, u16* slot);
ORXDB_BouquetInfo* ORXDB_GetRamBatDBShadowStruct(u32 slot);
u16 ORXDB_GetBATIDRamBatDBShadowStruct(u32 slot);
// Diagnosis, no caller: one trace line per slot with the bouquet id and name of both tables.
void ORXDB_GetBATSerinfo(void);
void PrintfBatInfo(void);
u32 ORXDB_CheckBATServiceItemExist(u32 instance, u32 slot);
u32 ORXDB_AddBatLCNDetailNServiceList(u32 slot, u16 serviceId, u16 number);
u16 ORXDB_GetBATDetectionCount(u32 slot);
void ORXDB_SetBATDetectionCount(u32 slot, u16 count);
void ORXDB_ResetAllBatDetectionCount(void);
void ORXDB_TermBAT(u32 slot, u32 table);
void ORXDB_TermBATServDetail(u32 slot, u32 table);
void ORXDB_TermBATSubGenreDetail(u32 slot, u32 table);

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
// shadow), at start-up: empties the slot and takes id and name; appends one service (3 when
// no node can be allocated). Nothing for a slot beyond the capacity or a null record.
void ORXDB_CheckNAppendCurBatInfo(u32 slot, const ORXDB_BouquetRecord* record, u32 table);
int ORXDB_CheckNAddBatServiceList(u32 slot, const ORXDB_BouquetServiceEntry* entry, u32 table);

#ifdef __cplusplus
}
#endif

#endif
