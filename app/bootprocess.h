// The five start-up steps that orvexapp runs in order; each returns the OR of its parts'
// results, which the main program ignores. Also the standby transitions of the power key and
// the box-information record of the serial partition.
#ifndef ORX_APP_BOOTPROCESS_H
#define ORX_APP_BOOTPROCESS_H

#include "platform/chipsim/hi_loader.h"
#include "platform/os/os_types.h"

#define BOOTPROCESS_MAIN_MEMORY_SIZE 11196416u

struct ORXDB_InitParams;

// The box-information record at offset 0 of the serial partition (little-endian).
struct BOOTPROCESS_BoxInfo {
    u8 au1SerialNumber[16];   // not NUL-terminated when all 16 bytes are used
    u8 au1Identity[8];        // not interpreted by this system
    u8 au1CheckSum[4];        // u32: the sum of bytes 0 to 23 as unsigned bytes
};
static_assert(sizeof(BOOTPROCESS_BoxInfo) == 28, "box-information record size");

#define BOOTPROCESS_BOOTMENU_WORDS 64u
#define BOOTPROCESS_BOOTMENU_RESULT 1001u

// Power states of the settings record.
#define BOOTPROCESS_POWER_ON 0u
#define BOOTPROCESS_POWER_STANDBY 1u

// The waits of the boot decision and of leaving standby, before the time factor.
#define BOOTPROCESS_HOME_SETTLE_MS 2000u
#define BOOTPROCESS_REMOTE_PAUSE_MS 3000u
// D5's bound on the start-up software-update check: the check gives up after it.
#define BOOTPROCESS_OTA_CHECK_BOUND_MS 15000u

// The steps whose layers are not part of the application: the USB disk manager, the PVR, the
// loader defaults and the update check and the media player. Each layer registers its entries
// at start-up; an entry left null answers success (0) and does nothing, and a null state query
// answers 0 (nothing runs).
struct BOOTPROCESS_LayerOps {
    u32 (*pfLoaderDefaultsFirstTime)(void);   // ORXOTA_Default_Ldrdb_Param_Setting_Firsttime
    u32 (*pfUdiskInit)(void);                 // OrxPvr_UdiskInit
    void (*pfResetPlaybackProperties)(void);  // PVRFUN_ResetPlaybackProperties
    void (*pfResetTimeshiftProperties)(void); // PVRFUN_ResetTimeshiftProperties
    u32 (*pfInitPvrModule)(void);             // ORXFUN_InitPvrModule
    u32 (*pfOtaInit)(void);                   // DSMCC_Init
    // DSMCC_IF_StartOTASearch, which must give up after boundMs.
    u32 (*pfStartOtaSearch)(u32 boundMs);
    u32 (*pfPvrDriverInit)(void);             // OrxPvr_PvrInit
    u32 (*pfMediaPlayerInit)(void);           // ORXMP_MediaPlayerInit
    void (*pfMediaPlayerStop)(void);          // ORXMP_MediaPlayerStop
    u32 (*pfIsPlaybackInProgress)(void);      // PVRFUN_IsPlaybackInProgress
    void (*pfStopPlayback)(void);             // NAVPVRIF_StopPlayback(playback instance, {1, 0})
    u32 (*pfIsTSRInProgress)(void);           // PVRFUN_IsTSRInProgress
    u32 (*pfIsRecordingInProgress)(void);     // PVRFUN_IsRecordingInProgress
    void (*pfDisplaySTBConfigInformation)(void);
};

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread (or a test); the table is copied, a null table unsets every entry. A layer
// reads the table first (Get) and adds its entries, so that it keeps what others put in.
void BOOTPROCESS_RegisterLayerOps(const BOOTPROCESS_LayerOps* ops);
void BOOTPROCESS_GetLayerOps(BOOTPROCESS_LayerOps* ops);

// Kernel, module memory and the acquisition side (demodulator, demux, tables, system, flash).
u32 BOOTPROCESS_Init_1(int argc, char** argv, char** envp);
// Audio/video interface and the graphics system.
u32 BOOTPROCESS_Init_2(void);
u32 BOOTPROCESS_Init_3(void);
// Icon module and the status-event bus.
u32 BOOTPROCESS_Init_4(void);
// Database, control task, PVR, software-update check, first service, remote and front panel.
u32 BOOTPROCESS_Init_5(void);

// The graphics system: DirectFB, the UI task, the back, main and watermark areas, the fonts,
// the logo area and the customer logo. The result of the graphics start-up.
u32 BOOTPROCESS_GrafixInit(u32 layer);

// Takes the main pool from the C heap (4 when that fails) and carves the module pools.
u32 BOOTPROCESS_InitMemoryForModules(void);
// First part of the fifth step: the loader's records read, the database set-up and open on
// demux 0, the time manager's instance started, the wake-up timer task. OR of the results.
u32 BOOTPROCESS_DataBaseInit(void);
// The init record as the fifth step hands it to the database: the database's defaults with the
// application's callbacks, and the loader's software version (offset 228 of its block) in the
// download number, 0 when the loader's records cannot be read. Start-up thread (or a test).
void BOOTPROCESS_BuildDBInitParams(ORXDB_InitParams* params);

// The boot decision (main thread, end of the fifth step): first service switch and channel
// banner with services stored; the automatic scan requested with none and the home carrier
// locked. 0.
u32 BOOTPROCESS_UserBoxAndNITChecking(void);
// The power key, in the UI task: enters standby (0) or leaves it (the service-start result).
u32 BOOTPROCESS_BoxStandByHandling(void);

// The keys-accepted flag (0 refuse, 1 accept; 0 at start): the control task drops every key
// while it is 0. Written by the start-up and standby steps; any task reads it.
void BOOTPROCESS_SetRCUResponse(u32 flag);
u32 BOOTPROCESS_GetRCUResponse(void);
// The countdown task of the sleep timer with the application's expiry callback.
u32 BOOTPROCESS_SleepTimerInit(void);
// Step 13: the two deferred flash-write timers "OrxFlashTimer" (9 s for service changes, 30 s
// for dynamic updates), created stopped. Each 1 when its timer cannot be made, else 0.
u32 BOOTPROCESS_FlashWriteTimerInit(void);
u32 BOOTPROCESS_FlashWriteTimerInitForDynamicServiceUpdate(void);

// The PVR steps of the fifth step: both property resets, then the PVR module's result.
u32 BOOTPROCESS_PVRInit(void);
u32 BOOTPROCESS_AutoOTAInit(void);
// 1 once the box is running, 0 in standby. Any task.
u32 BOOTPROCESS_IsBoxBooted(void);
// How long the boot decision's home-carrier test and settling wait took in this run, in ms
// (0 before it ran): the part of the start-up time that is waiting, not work.
u32 BOOTPROCESS_GetBootDecisionWaitMs(void);
// Does nothing: the still picture is the screens' business.
void BOOTPROCESS_ShowStillPicture(void);

// Reads the box-information record through the serial partition's handle: 1 when the read
// fails, else 0; a record whose checksum does not hold is kept as zeros. Start-up thread.
u32 Orvex_ReadBoxInfoFromFlash(void);
// The same read from an open partition handle (the tests open one of their own).
u32 Orvex_ReadBoxInfoFromPartition(i32 handle);
// The 16 serial bytes and a NUL (out holds 17 bytes); nothing for a null out. Any task.
void Orvex_GetBoxSerialNumber(char* out);
// The sum of n unsigned bytes (0 for n = 0 or null bytes).
u32 Orvex_GetCheckSum(const u8* bytes, u32 n);
// The serial partition handle this module keeps; nothing sets it, so it is 0.
i32 ORX_BOOTPROCESS_Flash_Getserialhandle(void);

// The loader's box information, then its parameter block: the first nonzero result, else 0
// after the block's mode, version and carrier are traced.
i32 OR_ReadSTBInfo(HiSi_LdrStbInfo* stbInfo, HiSi_LdrdbParamBlock* params);
// Traces the block's download carrier; -1 when the block cannot be read, else 0.
i32 DisplayOTAParams(void);
// The download carrier, then the loader's identity (the STB information screen calls it).
void PrintLoaderInfo(void);

// The boot menu's installation words (all zero but the home carrier and the numbering); 1001.
u32 ORXDBFLASHIF_InitializeBootMenuDBInFlash(void);

// Handles of the open database instance and of the time-manager instance.
extern u32 gi4OpenHandl;
extern i32 gi4TOTOpenHandl;
// The AV handle as the application keeps it.
extern u32 ui4AvInstHandle;
// The box-information record, zero without a valid one.
extern BOOTPROCESS_BoxInfo stSerialInfoForApplDisplay;
extern u32 stBootMenuInstparms[BOOTPROCESS_BOOTMENU_WORDS];

#ifdef __cplusplus
}
#endif

#endif
