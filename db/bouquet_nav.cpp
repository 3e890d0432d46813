// The bouquet navigation tables over the stored bouquet records.
#include "db/bouquet_nav.h"

#include <string.h>

#include "db/bouquets.h"
#include "db/manager_ops.h"
#include "db/records.h"
#include "db/user_db.h"

extern "C" {
// Builds position tables that map what a genre screen shows to indexes of stored bouquet records,
// and answers name, count and index queries through them. ORXDB_BuildBAT must run first to fill
// the main table; ORXDB_BrowseSubGenreAuxInfo then fills the sub table for one main position. Two
// counters hold how much of each table is valid, and the position queries check against them.
// Names and sub-bouquet counts are not cached but read from the stored record on each call.
// Separate functions load stored bouquets into the monitoring tables and copy a stored service
// into an SDT-other record.
ORXDB_BatAuxInfo gastOrxDBMainBatAuxInfo[ORXDB_MAX_NAV_BOUQUETS];
ORXDB_BatAuxInfo gastOrxDBSubBatAuxInfo[ORXDB_MAX_NAV_BOUQUETS];
}

namespace {

// Number of valid entries in the main table, and the limit for every main position. It is zero
// until ORXDB_BuildBAT has run and after a reset.
u16 gui2MainBouquets = 0;
// Sub entries filled by the last browse: positions past it hold nothing of that genre.
u16 gui2SubBouquets = 0;

// Sub-bouquet ids 0 and 255 name no bouquet.
bool NamesBouquet(u16 id) { return id != 0 && id != 255; }

// Caps the stored count at the table size, so loops bounded by it can neither index nor fill the
// navigation tables past their end.
u32 NavigatedBouquets() {
    u32 stored = ORXDB_GetNoOfBatPresentInDB();
    return stored < ORXDB_MAX_NAV_BOUQUETS ? stored : ORXDB_MAX_NAV_BOUQUETS;
}

bool ReadRecord(u32 index, ORXDB_BouquetRecord* record) {
    // The range test works on the full 32-bit index before the cast; otherwise 65536 would turn
    // into 0 and read the first record.
    return index < ORXDB_MAX_NAV_BOUQUETS && ORXDB_GetSpecificIndexBATInformation((u16)index, record) == ORX_OK;
}

// The record index of sub-bouquet k of `record`, when it names a stored bouquet.
bool SubBouquetRecord(u32 recordIndex, u32 k, u16* id, u16* subRecord) {
    // Resolves in two steps, from entry k to a bouquet id and from the id to a record index. The
    // id may already be written when the second step fails, so callers use the outputs only on
    // true.
    if (ORXDB_GetBouquetSubGenreInfo(recordIndex, k, id) != ORX_OK || !NamesBouquet(*id)) return false;
    return ORXDB_GetBouquetIndex(*id, subRecord) == ORX_OK && *subRecord < ORXDB_MAX_NAV_BOUQUETS;
}

i32 FindRecord(const ORXDB_BatAuxInfo* table, u32 count, u32 recordIndex) {
    for (u32 p = 0; p < count && p < ORXDB_MAX_NAV_BOUQUETS; ++p) {
        if (table[p].ui2RecordIndex == recordIndex) return (i32)p;
    }
    return -1;
}

void CopyName(const ORXDB_BouquetRecord& record, char* buffer) {
    memset(buffer, 0, sizeof(record.acName));
    // strnlen stops at the first zero, so bytes that the record holds behind its terminator do not
    // reach the buffer.
    memcpy(buffer, record.acName, strnlen(record.acName, sizeof(record.acName)));
}

}  // namespace

extern "C" {

void ORXDB_BuildBAT(void) {
    const u32 n = NavigatedBouquets();
    ORXDB_BouquetRecord record;
    // Every record is marked main before any mark is cleared, because a sub-genre can be stored
    // before the bouquet that lists it. If record 1 lists the bouquet of record 0, this pass marks
    // both, the next clears record 0, and the last puts only record 1 in the main table.
    for (u32 i = 0; i < n; ++i) {
        if (!ReadRecord(i, &record)) continue;
        record.ui1MainFlag = 1;
        record.ui1HasSubBouquets = record.ui1SubBouquetCount != 0 ? 1 : 0;
        ORXDB_SetSpecificIndexBATInformation((u16)i, &record);
    }
    for (u32 i = 0; i < n; ++i) {
        if (!ReadRecord(i, &record)) continue;
        for (u32 k = 0; k < record.ui1SubBouquetCount; ++k) {
            u16 id = 0, sub = 0;
            ORXDB_BouquetRecord subRecord;
            // The sub-bouquet's record is read afresh so that writing it back changes only its
            // flag. Ids that name no stored bouquet are skipped.
            if (!SubBouquetRecord(i, k, &id, &sub) || !ReadRecord(sub, &subRecord)) continue;
            subRecord.ui1MainFlag = 0;
            ORXDB_SetSpecificIndexBATInformation(sub, &subRecord);
        }
    }
    gui2MainBouquets = 0;
    for (u32 i = 0; i < n; ++i) {
        if (!ReadRecord(i, &record) || record.ui1MainFlag != 1) continue;
        // Cannot overflow: at most one entry is added per record, and n is at most 35.
        gastOrxDBMainBatAuxInfo[gui2MainBouquets++] = ORXDB_BatAuxInfo{record.ui2BouquetId, (u16)i};
    }
}

u32 ORXDB_BrowseSubGenreAuxInfo(u32 mainPosition) {
    ORXDB_BouquetRecord record;
    if (mainPosition >= gui2MainBouquets) return 0;
    u32 main = gastOrxDBMainBatAuxInfo[mainPosition].ui2RecordIndex;
    if (!ReadRecord(main, &record)) return 0;
    for (u32 k = 0; k < record.ui1SubBouquetCount && k < ORXDB_MAX_NAV_BOUQUETS; ++k) {
        u16 id = 0, sub = 0;
        // Entry k of the record goes to position k, so sub-table positions follow the order in
        // which the main genre lists its sub-bouquets.
        if (SubBouquetRecord(main, k, &id, &sub)) gastOrxDBSubBatAuxInfo[k] = ORXDB_BatAuxInfo{id, sub};
    }
    gui2SubBouquets = record.ui1SubBouquetCount < ORXDB_MAX_NAV_BOUQUETS ? record.ui1SubBouquetCount
                                                                        : (u16)ORXDB_MAX_NAV_BOUQUETS;
    // This is the record's own count, without the cap: a record with 40 sub-bouquets returns 40,
    // while only positions 0 to 34 can be queried.
    return record.ui1SubBouquetCount;
}

void ORXDB_ResetBouquetNavInfo(void) {
    // Zero counts make every position query fail its range check until the tables are built again.
    // The stored records and their main flags are not touched.
    gui2MainBouquets = 0;
    gui2SubBouquets = 0;
    memset(gastOrxDBMainBatAuxInfo, 0, sizeof(gastOrxDBMainBatAuxInfo));
    memset(gastOrxDBSubBatAuxInfo, 0, sizeof(gastOrxDBSubBatAuxInfo));
}

u16 ORXDB_GetNoOfMainBouquets(void) { return gui2MainBouquets; }

u16 ORXDB_GetBouquetIndexNAll(u32 position, u32 kind) {
    if (kind == ORXDB_BOUQUET_TABLE_MAIN) {
        // Record index 0 is also a valid answer, so a caller that must tell it from a bad position
        // has to check the position first.
        return position < gui2MainBouquets ? gastOrxDBMainBatAuxInfo[position].ui2RecordIndex : 0;
    }
    return position < gui2SubBouquets ? gastOrxDBSubBatAuxInfo[position].ui2RecordIndex : 0;
}

i32 ORXDB_GetMainBouquetIndex(u32 recordIndex) {
    return FindRecord(gastOrxDBMainBatAuxInfo, gui2MainBouquets, recordIndex);
}

i32 ORXDB_GetMainBouquetIndexFromSunGenre(u32 recordIndex, u32 count) {
    // The smaller of the two counts applies, so a caller's larger count cannot reach entries
    // outside the last browse.
    return FindRecord(gastOrxDBSubBatAuxInfo, count < gui2SubBouquets ? count : gui2SubBouquets, recordIndex);
}

u32 ORXDB_GetNofSubGenreNBouquetMain(u32 mainPosition) {
    if (mainPosition >= gui2MainBouquets) return 0;
    return ORXDB_GetNofSubGenreNBouquetAll(gastOrxDBMainBatAuxInfo[mainPosition].ui2RecordIndex);
}

u32 ORXDB_GetNofSubGenreNBouquetAll(u32 recordIndex) {
    ORXDB_BouquetRecord record;
    return ReadRecord(recordIndex, &record) ? record.ui1SubBouquetCount : 0;
}

void ORXDB_GetBouquetNameNALL(u32 recordIndex, char* buffer) {
    ORXDB_BouquetRecord record;
    if (buffer && ReadRecord(recordIndex, &record)) CopyName(record, buffer);
}

void ORXDB_GetBouquetNameNMain(u32 position, char* buffer) {
    if (position < gui2MainBouquets) ORXDB_GetBouquetNameNALL(gastOrxDBMainBatAuxInfo[position].ui2RecordIndex, buffer);
}

void ORXDB_GetBouquetNameNSub(u32 position, char* buffer) {
    if (position < gui2SubBouquets) ORXDB_GetBouquetNameNALL(gastOrxDBSubBatAuxInfo[position].ui2RecordIndex, buffer);
}

int ORXDB_GetBouquetIndex(u16 bouquetId, u16* recordIndex) {
    ORXDB_BouquetRecord record;
    // The search covers every stored record, not just the first 35, so callers that index the
    // navigation tables must check the result themselves, as SubBouquetRecord does. A failed read
    // ends the search as not found.
    for (u32 i = 0; i < ORXDB_GetNoOfBatPresentInDB(); ++i) {
        if (ORXDB_GetSpecificIndexBATInformation((u16)i, &record) != ORX_OK) break;
        if (record.ui2BouquetId != bouquetId) continue;
        if (recordIndex) *recordIndex = (u16)i;
        return ORX_OK;
    }
    return ORX_FAIL;
}

int ORXDB_GetBouquetSubGenreInfo(u32 recordIndex, u32 k, u16* bouquetId) {
    ORXDB_BouquetRecord record;
    ORXDB_BouquetServiceEntry entry;
    // Sub-bouquets occupy the first service entries of the record: with a first entry of 40, k = 2
    // reads entry 42. In these entries the network id field carries the bouquet id.
    if (!bouquetId || recordIndex >= ORXDB_GetNoOfBatPresentInDB() || !ReadRecord(recordIndex, &record) ||
        k >= record.ui1SubBouquetCount ||
        ORXDB_GetBATSpecificServiceInformation((u16)(record.ui2FirstEntry + k), &entry) != ORX_OK) {
        return ORX_BAD_PARAM;
    }
    *bouquetId = entry.ui2OrigNetworkId;
    return ORX_OK;
}

void ORXDB_LoadBATNVMToRAMMonitor(void) {
    if (!gpstUserDBInfoStruct) return;
    // The count is cut in the shared user data itself, so the limit outlasts this call.
    if (gpstUserDBInfoStruct->ui2StoredBouquets > ORXDB_MAX_NAV_BOUQUETS) {
        gpstUserDBInfoStruct->ui2StoredBouquets = ORXDB_MAX_NAV_BOUQUETS;
    }
    ORXDB_BouquetRecord record;
    for (u32 i = 0; i < ORXDB_GetNoOfBatPresentInDB(); ++i) {
        if (ORXDB_GetSpecificIndexBATInformation((u16)i, &record) != ORX_OK) break;
        // Each record and each entry is offered to both monitoring tables, chosen by the last
        // argument.
        ORXDB_CheckNAppendCurBatInfo(i, &record, 1);
        ORXDB_CheckNAppendCurBatInfo(i, &record, 0);
        for (u32 e = 0; e < record.ui2EntryCount; ++e) {
            ORXDB_BouquetServiceEntry entry;
            // A failed entry read ends only this bouquet's entries, and the next bouquet is still
            // loaded; a failed record read above ends the whole load.
            if (ORXDB_GetBATSpecificServiceInformation((u16)(record.ui2FirstEntry + e), &entry) != ORX_OK) break;
            ORXDB_CheckNAddBatServiceList(i, &entry, 1);
            ORXDB_CheckNAddBatServiceList(i, &entry, 0);
        }
    }
}

u32 ORXDB_StopBATMonitoring(u32 instance) { return ORXDB_GetManagerOps()->pfnStopBATMonitoring(instance); }

void ORXDB_SortBAT(void) {}

void PrintBATAuxSecAcxInfo(void) {
    for (u32 i = 0; i < ORXDB_MAX_NAV_BOUQUETS; ++i) {
        // Zeroed for each round so that an index without a readable record does not print the
        // previous record's values.
        ORXDB_BouquetRecord record = {};
        ORXDB_GetSpecificIndexBATInformation((u16)i, &record);
        TRACE_Print("%s %d> AuxInfo[%d] [%d] SubAuxInfo[%d] [%d] BId[%d] StartIdx[%d ]\n", __func__, __LINE__,
                    gastOrxDBMainBatAuxInfo[i].ui2BouquetId, gastOrxDBMainBatAuxInfo[i].ui2RecordIndex,
                    gastOrxDBSubBatAuxInfo[i].ui2BouquetId, gastOrxDBSubBatAuxInfo[i].ui2RecordIndex,
                    record.ui2BouquetId, record.ui2FirstEntry);
    }
}

u32 ORXDB_AssigneServiceInfoForSDTMonitoring(u32 instance, u16 onId, u16 tsId, u16 progNo, u32 slot,
                                             u32 slotCount) {
    ORXDB_RamServiceStruct* records = ORXDB_GetManagerOps()->pfnSdtOtherRecords(instance);
    // Checked before any lookup, so a bad slot never leads to a write into the monitoring records.
    if (!gpstUserDBInfoStruct || !records || slot >= slotCount) return 0;
    // A service id is unique only inside its transport stream: the copy must be the service
    // of the same network and transport stream, or another network's namesake would be taken.
    u16 tpIndex = ORXDB_GetTransponderIdx(0, tsId, onId);
    if (tpIndex == ORX_NO_INDEX16) return 0;
    ORXDB_ServiceInfo svc;
    // Both store lookups use instance 0; the `instance` argument only selects the monitoring
    // records that receive the copy.
    if (ORXDB_GetServiceByProgCarId(0, progNo, tpIndex, &svc) != ORX_OK) return 0;
    // Only the service part of the slot is overwritten; the rest of the monitoring record keeps
    // its contents.
    memcpy(&records[slot].stService, &svc, sizeof(svc));
    return 1;
}

}  // extern "C"
