// Stored service and transponder records and the TSDB partition that holds them: service
// records grow upward from its base, transponder records downward from its top. The same
// bytes are flash list 0, so both records are a stored format.
#ifndef ORX_DB_RECORDS_H
#define ORX_DB_RECORDS_H

#include <stddef.h>

#include "platform/os/memory.h"
#include "platform/os/os_types.h"
#include "platform/os/sync.h"

#define ORXDB_RECORD_SIZE 108u
#define ORXDB_SERVICE_CAPACITY 1200u
#define ORXDB_NO_PID 8191u
#define ORXDB_NAME_LEN 32u

// Results beside the system codes.
#define ORXDB_RESULT_NO_BUFFER 4u

struct ORXDB_ServiceInfo {
    char acName[ORXDB_NAME_LEN];   // not terminated when 32 characters long
    u16 ui2TpIndex;
    u16 ui2ProgNo;
    u16 ui2PcrPid;
    u16 ui2PmtPid;
    u16 ui2VideoPid;
    u16 ui2VideoType;
    u32 ui4VideoWord;      // bits 0-12, 15-27 0x1FFF; bit 13/14: CA descriptor on video / programme
    u32 ui4AudioWord;      // bits 0-12 selected audio PID; 13-25 0x1FFF; bit 26 CA on that track
    u16 ui2AudioCount;
    u16 ui2AudioType;
    u16 ui2Reserved56;
    u8 ui1ServiceClass;    // 0 TV, 1 radio, 2 other
    u8 ui1Reserved59;
    u16 ui2Lcn;            // bits 0-13 number, bit 15 valid
    u8 ui1Flags62;         // bit 4 several audio tracks, 5 locked, 6 scrambled, 7 skipped
    u8 ui1Flags63;         // bit 0 favourite, bit 1 not presentable, bit 3 comparison mark
    u8 ui1AudioIndex;
    u8 ui1PmtVersion;
    u8 ui1AudioMode;
    u8 ui1Reserved67;
    u32 ui4FavBits;
    u32 ui4GenreBits;
    u8 aui1Position[4];
    u16 aui2AudioPids[10];
    u8 aui1Reserved100[8];
};
static_assert(sizeof(ORXDB_ServiceInfo) == ORXDB_RECORD_SIZE, "ORXDB_ServiceInfo size");
static_assert(offsetof(ORXDB_ServiceInfo, ui4VideoWord) == 44, "ORXDB_ServiceInfo layout");
static_assert(offsetof(ORXDB_ServiceInfo, ui2Lcn) == 60, "ORXDB_ServiceInfo layout");
static_assert(offsetof(ORXDB_ServiceInfo, ui4FavBits) == 68, "ORXDB_ServiceInfo layout");
static_assert(offsetof(ORXDB_ServiceInfo, aui2AudioPids) == 80, "ORXDB_ServiceInfo layout");

#define ORXDB_SVC_FLAG_LOCKED 0x20u
#define ORXDB_SVC_FLAG_MULTI_AUDIO 0x10u
// Bit 0 of flags byte 63: the service is in a favourite list (the functional layer's mark).
#define ORXDB_SVC_FLAG63_FAVOURITE 0x01u

struct ORXDB_TransponderInfo {
    char acProviderName[ORXDB_NAME_LEN];
    char acNetworkName[ORXDB_NAME_LEN];
    u32 ui4Frequency;      // kHz
    u32 ui4SymbolRate;     // kS/s
    u16 ui2SdtServices;
    u16 ui2OwnIndex;
    u16 ui2NetworkId;
    u16 ui2OrigNetworkId;
    u16 ui2TsId;
    u16 ui2Reserved82;
    u16 ui2StoredServices;
    u16 ui2Reserved86;
    u8 ui1Modulation;      // demodulator code, 5..9 for 16- to 256-QAM
    u8 ui1Reserved89;
    u16 ui2SdtServices2;
    u32 ui4DeliverySystem; // 2 cable, 0 satellite
    u32 ui4Fec;
    u32 ui4Polarisation;
    u16 ui2TvServices;
    u16 ui2RadioServices;
};
static_assert(sizeof(ORXDB_TransponderInfo) == ORXDB_RECORD_SIZE, "ORXDB_TransponderInfo size");
static_assert(offsetof(ORXDB_TransponderInfo, ui4Frequency) == 64, "ORXDB_TransponderInfo layout");
static_assert(offsetof(ORXDB_TransponderInfo, ui2StoredServices) == 84, "ORXDB_TransponderInfo layout");
static_assert(offsetof(ORXDB_TransponderInfo, ui4DeliverySystem) == 92, "ORXDB_TransponderInfo layout");

// Per-service audio selection, parallel to the service records; stored in flash list 1.
struct ORXDB_AudioSelection {
    u16 ui2TpIndex;
    u16 ui2ProgNo;
    u8 ui1AudioCount;
    u8 ui1Volume;          // 9 when the service is stored
    u8 aui1Reserved[2];
};
static_assert(sizeof(ORXDB_AudioSelection) == 8, "ORXDB_AudioSelection size");

// Favourite-edit entry, parallel to the service records (in memory only).
struct ORXDB_FavEditEntry {
    u16 ui2TpIndex;
    u16 ui2ProgNo;
    u32 ui4FavBits;
    u32 ui4Reserved;
};
static_assert(sizeof(ORXDB_FavEditEntry) == 12, "ORXDB_FavEditEntry size");

// One audio track of a RAM service record.
struct ORXDB_RamAudioTrack {
    u32 ui4Reserved;
    u32 ui4PidWord;        // bits 0-12 PID, 13-25 0x1FFF, bit 26 CA descriptor
    u16 ui2StreamType;
    u8 ui1LanguageCount;
    u8 ui1Reserved;
    struct {
        char acCode[3];
        u8 ui1AudioType;
    } astLanguages[2];
};
static_assert(sizeof(ORXDB_RamAudioTrack) == 20, "ORXDB_RamAudioTrack size");

struct ORXDB_RamSubtitle {
    char acLanguage[3];
    u8 ui1Type;
    u16 ui2CompositionPage;
    u16 ui2AncillaryPage;
};

// The record that the SI parsers fill while a transport stream is collected; its first
// 108 bytes are the stored service record.
struct ORXDB_RamServiceStruct {
    ORXDB_ServiceInfo stService;
    u32 ui4ClockWord;
    u8 ui1ClockAccuracyInt;
    u8 ui1ClockAccuracyExp;
    u8 ui1ComponentTag;
    u8 ui1SubtitleCount;
    ORXDB_RamSubtitle astSubtitles[20];
    u8 aui1Reserved[252];
    ORXDB_RamAudioTrack astAudio[10];
    u32 ui4MaxBitrate;
    u32 ui4PmtRequestId;   // 0xFFFF when none
    u16 ui2TsId;
    u8 ui1AudioCount;
    u32 ui4PmtState;       // 3 pending, 4 requested, 2 received, 1 timed out
};

#ifdef __cplusplus
extern "C" {
#endif

// The memory of the TSDB partition (exported name of the stored bytes).
extern u8* gpui1TSDPartionArray;

// Creates the store: the TSDB partition of capacity x 108 bytes (module pool 13), the
// audio-selection and favourite-edit tables (module pool 0). Called once by the database
// set-up; 0, 3 when memory is missing, 10 when the partition cannot be made; a second call
// answers 0.
int ORXDB_InitStore(u32 capacity);
ORXOS_Partition* ORXDB_GetTSDBPartition(void);
u32 ORXDB_GetServiceCapacity(void);
ORXDB_AudioSelection* ORXDB_GetAudioSelectionTable(void);
ORXDB_FavEditEntry* ORXDB_GetFavEditTable(void);
// The control record's transponder-count word and the index stored last.
u16 ORXDB_GetTranspondIndex(void);
void ORXDB_SetTranspondIndex(u16 count);
u16 ORXDB_GetCurrentTpIndex(void);

// The store's lock: every operation here takes it, and the flash lists hold it while they
// copy the partition, so that no reader sees a record half rewritten. Recursive.
void ORXDB_LockStore(void);
void ORXDB_UnlockStore(void);
// The same lock for a scope guard (null until the store is created).
ORXOS_Mutex* ORXDB_GetStoreLock(void);

// Whole-record copies; any task. 4 without partition or buffer; 2 for an index outside the
// stored records (services below the service count, transponders below the transponder
// count), never a copy past them.
int ORXDB_GetServiceInfo(u32 instance, u16 n, ORXDB_ServiceInfo* out);
int ORXDB_UpdateServiceDataInTSDB(u32 instance, u16 n, const ORXDB_ServiceInfo* in);
int ORXDB_GetTransponderInfo(u32 instance, u16 n, ORXDB_TransponderInfo* out);
int ORXDB_UpdateTransponderInfo(u32 instance, u16 n, const ORXDB_TransponderInfo* in);
int ORXDB_GetServiceAudioInfo(u32 instance, u16 n, ORXDB_AudioSelection* out);
int ORXDB_SetServiceAudioInfo(u32 instance, u16 n, const ORXDB_AudioSelection* in);

// Start index of a transponder's services: the sum of the counts of those before it.
u16 ORXDBMGR_GetTpServStrtIndex(u32 instance, u16 tpIndex);
// 0 and the record; 6 when none of the transponder's services has the number; 4 bad params.
int ORXDB_GetServiceByProgCarId(u32 instance, u16 progNo, u16 tpIndex, ORXDB_ServiceInfo* out);
// Overwrites the match, keeping the stored favourite bits and mark and the lock bit; 0 also when none.
int ORXDB_UpdateServiceByProgCarId(u32 instance, u16 progNo, u16 tpIndex, const ORXDB_ServiceInfo* in);

// Look-ups: 65535 when none, no services, or no partition.
u16 ORXDB_GetServiceIndex(u32 instance, u16 progNo, u16 tsId);
u16 ORXDB_GetTransponderIdx(u32 instance, u16 tsId, u16 onId);
u16 ORXDB_GetTransponderIdxByTSID(u32 instance, u16 tsId);
// 0 and the index; 6 when absent or no services (out untouched).
int ORXDB_GetAudioInfoIndex(u16 tpIndex, u16 progNo, u16* out);

// Appends `count` services as the block of transponder `tpIndex` starting at its block
// start, counting TV and radio into `tp`; writes their audio selections and favourite-edit
// entries. The number stored, or 0 with result 3 in *result when the services would meet
// the transponder records (the partition is full); nothing is written then.
u32 ORXDB_AddServInfo(const ORXDB_ServiceInfo* services, u32 count, u16 tpIndex, ORXDB_TransponderInfo* tp,
                      int* result);
// Stores a new transponder with its services at the next transponder index. 0; 3 when the
// partition has no room for the transponder and its services.
int ORXDB_AppendTransponder(const ORXDB_TransponderInfo* tp, const ORXDB_ServiceInfo* services, u32 count);
// Stores a collected carrier: a stored transponder with the same transport_stream_id and
// original_network_id gets `tp` and its services replaced (the service blocks of the later
// transponders move with it), any other is appended. With `keepVolumes` set a service that
// was stored before under the same programme number keeps its per-service volume. 0 and the
// transponder's index; 3 when the partition has no room (nothing changed); 4 no store.
int ORXDB_StoreTransponder(const ORXDB_TransponderInfo* tp, const ORXDB_ServiceInfo* services, u32 count,
                           u32 keepVolumes, u16* index);
// Removes service n (its transponder's count, the following records and table entries move
// down by one). 0; 2 for an index past the stored services.
int ORXDB_DeleteServiceDataInTSDB(u32 instance, u16 n);
// Favourite-edit table from the stored records; 1 without store.
int ORXDB_FillFavInfoToEditInfoStruct(void);
// Zeroes the whole partition.
void clear_tsdb(void);

#ifdef __cplusplus
}
#endif

#endif
