// The bouquet navigation tables: which stored bouquets are main genres and which sub-genres
// belong to the main genre being browsed, the genre screens' queries over them, the load of
// the stored bouquets into the BAT monitoring tables, and the copy of stored services into
// the SDT-other monitoring records. Tables are built and read on the UI task (the start-up
// thread at boot); the SDT-other copy runs on the collection threads. No lock is taken.
#ifndef ORX_DB_BOUQUET_NAV_H
#define ORX_DB_BOUQUET_NAV_H

#include "platform/os/os_types.h"

#define ORXDB_MAX_NAV_BOUQUETS 35u
#define ORXDB_BOUQUET_TABLE_MAIN 1u

struct ORXDB_BatAuxInfo {
    u16 ui2BouquetId;
    u16 ui2RecordIndex;
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXDB_BatAuxInfo gastOrxDBMainBatAuxInfo[ORXDB_MAX_NAV_BOUQUETS];
extern ORXDB_BatAuxInfo gastOrxDBSubBatAuxInfo[ORXDB_MAX_NAV_BOUQUETS];

// Marks every stored bouquet that no other one lists as a sub-genre as a main genre (written
// back to the BAT partition) and refills the main table in record order.
void ORXDB_BuildBAT(void);
// Fills the sub table from main entry p; the main genre's sub-bouquet count, 0 for a
// position outside the main table.
u32 ORXDB_BrowseSubGenreAuxInfo(u32 mainPosition);
void ORXDB_ResetBouquetNavInfo(void);
u16 ORXDB_GetNoOfMainBouquets(void);
// Record index of the main (kind 1) or sub (other kinds) entry at a position; 0 for a
// position outside the filled part of that table.
u16 ORXDB_GetBouquetIndexNAll(u32 position, u32 kind);
// Main-table position of a record index / sub-table position among the first `count`; -1.
i32 ORXDB_GetMainBouquetIndex(u32 recordIndex);
i32 ORXDB_GetMainBouquetIndexFromSunGenre(u32 recordIndex, u32 count);
// Sub-bouquet count of the main entry's record / of a record; 0 when out of range.
u32 ORXDB_GetNofSubGenreNBouquetMain(u32 mainPosition);
u32 ORXDB_GetNofSubGenreNBouquetAll(u32 recordIndex);
// Copies a 32-byte name (zero-filled after its end; not terminated at 32 characters).
// Nothing for a null buffer or an index out of range.
void ORXDB_GetBouquetNameNALL(u32 recordIndex, char* buffer);
void ORXDB_GetBouquetNameNMain(u32 position, char* buffer);
void ORXDB_GetBouquetNameNSub(u32 position, char* buffer);
// First stored record with that bouquet id: 0 (and the index when out is not null); 1.
int ORXDB_GetBouquetIndex(u16 bouquetId, u16* recordIndex);
// The k-th sub-bouquet id of a record: 0; 2 for a null out, a bad record or k too large.
int ORXDB_GetBouquetSubGenreInfo(u32 recordIndex, u32 k, u16* bouquetId);
// Start-up: cuts the stored count to 35 and refills both BAT monitoring tables.
void ORXDB_LoadBATNVMToRAMMonitor(void);
u32 ORXDB_StopBATMonitoring(u32 instance);
void ORXDB_SortBAT(void);
void PrintBATAuxSecAcxInfo(void);
// Copies the stored record of the service (original network id, transport stream id,
// service id) over the first 108 bytes of SDT-other monitoring record `slot` of the
// instance: 1 when copied, else 0 (slot not below the count, no records, no match).
// Collection threads; reads the store under its lock.
u32 ORXDB_AssigneServiceInfoForSDTMonitoring(u32 instance, u16 onId, u16 tsId, u16 progNo, u32 slot,
                                             u32 slotCount);

#ifdef __cplusplus
}
#endif

#endif
