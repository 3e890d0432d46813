// Detection of a newer software image over the air: once per start, with the home carrier
// locked, one DSM-CC download-server-initiate message (DSI) is read from the OTA PID, the
// version it announces for this box's manufacturer and hardware is compared with the box's,
// and a newer one is handed to the boot loader (loader_params.h) through the one checked entry
// DSMCC_IF_StartForceOTA (app/forced_download.h). The dormant OTA configuration menu runs the
// same detection on a PID of its choice.
#ifndef ORX_UPDATE_DSMCC_DETECTOR_H
#define ORX_UPDATE_DSMCC_DETECTOR_H

#include "platform/os/os_types.h"
#include "platform/os/queue.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"
#include "si/table_requests.h"

struct DSMCC_SWInfo {
    u16 u16SWFirstWord;   // box: 0; stream: bytes 6-7 of the software descriptor
    u16 u16SWVersion;     // box: the software download number; stream: bytes 8-9
};

// Compared as one 32-bit unit, u16HWModel in the low half.
struct DSMCC_HWInfo {
    u16 u16HWModel;       // box: the loader's hardware version; stream: bytes 8-9
    u16 u16HWVersion;     // box: 0; stream: bytes 6-7 of the hardware descriptor
};

// A version record: the box's (stGlobalBoxVersion) or the stream's (stGlobalStreamVersion).
struct DSMCC_VersionInfo {
    DSMCC_SWInfo stSWInfo;
    DSMCC_HWInfo stHWInfo;
    u32 u32OUIId;         // box: the loader's manufacturer id; stream: the matching OUI
    u32 u32DownloadId;    // box: the software download number; stream: the matching group id
    u32 u32DownloadIdLow; // box: the download number's low 16 bits; stream: the group id
};
static_assert(sizeof(DSMCC_VersionInfo) == 20, "DSMCC_VersionInfo size");

#define DSMCC_FILTER_BYTES 12u
#define DSMCC_SECTION_BUFFER_SIZE 40960u
#define DSMCC_PTI_TIMEOUT_MS 3000u
// D5's margin on each wait for a delivery: the request's time-out plus this.
#define DSMCC_DELIVERY_MARGIN_MS 1000u

struct DSMCC_DetectorState {
    u8 au1Match[DSMCC_FILTER_BYTES];
    u8 au1Mask[DSMCC_FILTER_BYTES];
    u16 u16OTAPid;
    DSMCC_VersionInfo stBoxWords;
    DSMCC_VersionInfo stStagedStream;
    u8 u8HWMatch;          // set by a compatibility descriptor matching the box; kept for the run
    u8* pu1SectionBuffer;  // DSMCC_SECTION_BUFFER_SIZE bytes from the heap, kept
};

// Results of the module.
#define DSMCC_OK 0u
#define DSMCC_REFUSED 5u   // a section refused by the parser, or a set-up that failed

// OTA states of DSMCC_GetOTAStatus.
enum DSMCC_OtaState {
    DSMCC_OTA_NOT_APPLICABLE = 1,
    DSMCC_OTA_NEWER = 2,
    DSMCC_OTA_EQUAL = 3,
    DSMCC_OTA_OLDER = 4
};

// What a parse of one DSI finds, against the box's words: the staged stream words and the
// hardware-match flag (which a parse sets, never clears).
struct DSMCC_ParseContext {
    DSMCC_VersionInfo stBox;
    DSMCC_VersionInfo stStaged;
    u8 u8HWMatch;
};

// Kinds of DSMCC_WhichTableItIs.
#define DSMCC_TABLE_DII 2u
#define DSMCC_TABLE_DDB 8u
#define DSMCC_TABLE_DSI 1u

#ifdef __cplusplus
extern "C" {
#endif

extern DSMCC_DetectorState gstDSMCCInfo;
extern DSMCC_VersionInfo stGlobalBoxVersion;
extern DSMCC_VersionInfo stGlobalStreamVersion;
extern u32 u32PTITimeOut;

// Start-up thread, once, before the box tunes: box words from the loader, the filter, the
// table client and the stopped request on the OTA PID. 0, or 5 when the client, the buffer or
// the request cannot be had.
u32 DSMCC_Init(void);
// The start-up check (main thread): lock on the OTA carrier, the detection, and on a newer
// version the message 215 and the download request, unless this box already requested that
// version (the requested-version word of the loader area) while it still runs an older one.
// Never waits past boundMs in all. 0.
u32 DSMCC_IF_StartOTASearch(u32 boundMs);
// Drops what earlier deliveries left, starts the request, examines up to two deliveries (each wait bounded by the request's
// time-out plus DSMCC_DELIVERY_MARGIN_MS; one that brings nothing ends the detection), stops
// the request and frees what is left of its deliveries. The stop's result, or the start's
// failure. Caller's task (main thread or UI task).
u32 DSMCC_OTADetectionFunction(void);
// The same, never waiting past the absolute deadline (null: the per-wait bound alone).
u32 DSMCC_OTADetectionUntil(const ORXOS_Ticks* deadline);
// DSMCC_OtaState from the two version records. Any task.
u32 DSMCC_GetOTAStatus(void);
// The stream's announced software version (0: none announced for this box). Any task.
u32 DSMCC_GetAnnouncedVersion(void);
// The PID of the next request created; clears the stream record.
void DSMCC_SetOTAPID(u16 pid);

// The delivery semaphore and the table client (5 when the client cannot be registered); the
// request on a PID (5 when it cannot be created); stop and delete it.
u32 DSMCC_PTI_InitDownloadMessages(void);
u32 DSMCC_PTI_SetPidFilter(u16 pid);
u32 DSMCC_PTI_ClearPidFilter(void);
// Copies at most 12 bytes of the stored match and mask: the table manager asks for its
// pattern's depth, which may be more than this module holds.
void ORX_GetDSMCC_FltrBytes(u8* match, u8* mask, u32 count);
// The request's delivery callback (section-table manager's task): keeps a complete array
// (freeing one not yet taken), signals every delivery.
void ORXDSMCCSecMgr_CallBack(u32 client, u32 request, u32 status, u32 userParam, ORXTABLE_SectionArray* sections,
                             u32 kind);

// The parser over one section of `size` bytes received: never reads past size nor past
// section_length + 3. 0, or 5 for a section that is not a DSI (table id, discriminator, type).
u32 DSMCC_ParseDSIWith(DSMCC_ParseContext* ctx, const u8* section, u32 size);
// The parser over the module's words (gstDSMCCInfo).
u32 DSMCC_ParseDSI(const u8* section, u32 size);
// 1 for table id 0x3B or 0x3C with DSM-CC type 3 and message id 0x1006.
u32 DSMCC_IsTableRequired(const u8* section, u32 size);
// Section header: 0 and the 12-bit length, or 5. DSM-CC header: 0 and its fields, or 5.
u32 DSMCC_ParseSectionHeader(const u8* section, u32 size, u16* length);
u32 DSMCC_ParseDSMCCHeader(const u8* header, u32 size, u8* type, u16* messageId, u32* transactionId,
                           u16* messageLength, u32* headerLength);
u32 DSMCC_ParseAdaptationHeader(const u8* header);   // 0
u32 DSMCC_ParseServerIDBytes(const u8* bytes);       // 20
u32 DSMCC_ParseSubDescriptor(const u8* sub);         // its length byte + 2
u32 DSMCC_ParseGroupInfoByte(const u8* info);        // its 2-byte length + 2
u32 DSMCC_Descriptors(const u8* descriptor, u32 kind);
u32 DSMCC_CarouselDescriptor(const u8* descriptor, u32* length);
u32 DSMCC_GroupLinkDescriptor(const u8* descriptor);
u32 DSMCC_NameDescriptor(const u8* descriptor);
u32 DSMCC_CrcDescriptor(const u8* descriptor);
u32 DSMCC_CompressedDescriptor(const u8* descriptor);
// 1 DSI, 2 DII, 8 DDB, 0 and 4 for the others (message ids 0x1004, 0x1005), 0 for the rest.
u32 DSMCC_WhichTableItIs(const u8* section, u32 size);

// Dormant operations (no caller in this configuration).
u32 DSMCCIF_StandbyOTACallBack(void);
u32 ORXDSMCC_IF_OTACallBack(void);
i32 ORXDSMCC_IF_StartOTADownLoad(void);
u32 ORXDSMCC_IF_IsScanInprogress(void);
u32 ORXDSMCC_IF_IsBoxStandBy(void);
u32 TB_IsNITScanInprogress(void);
u32 Orvex_GetSoftwareOUIID(void);
u32 DSMCC_StartCollection(void);
u32 DSMCC_CreatePTITask(void);
u32 DSMCC_PTI_SetSectionFilter(void);
u32 DSMCC_PTI_SignalWaitBuffer(void);
u32 DSMCC_PTI_ReadSection(void);
u32 DSMCC_PTI_FlushBuffer(void);
void DSMCC_TaskCreate(void);
void DSMCC_MessageCreate(void);
void DSMCC_MessageDelete(void);
void DSMCC_MessageClaim(void);
void DSMCC_MessageRelease(void);
void DSMCC_MessageReceive(void);
int DSMCC_MessageSend(ORXOS_MsgQueue* queue, const void* message);
int DSMCC_TaskDelete(ORXOS_TaskHandle task);
void DSMCC_TaskDelay(u32 seconds);
void* DSMCC_AllocateMemory(u32 size);
void DSMCC_DeallocateMemory(void* block);
void DSMCC_Memcpy(void* to, const void* from, u32 n);
void DSMCC_Memset(void* to, u8 value, u32 n);
u32 DSMCC_CreateSemaphoreLock(ORXOS_Semaphore** out);
void DSMCC_LockSemaphore(ORXOS_Semaphore* sem);
void DSMCC_UnLockSemaphore(ORXOS_Semaphore* sem);
void DSMCC_DeleteSemaphoreLock(ORXOS_Semaphore* sem);

#ifdef __cplusplus
}
#endif

#endif
