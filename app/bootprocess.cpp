// Start-up steps: from power-on to the first picture; standby and the box's identity records.
#include "app/bootprocess.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/event_bus.h"
#include "app/control_task.h"
#include "app/countdown_timers.h"
#include "app/db_callbacks.h"
#include "app/layer_services.h"
#include "app/scan_control.h"
#include "app/user_dispatch.h"
#include "app/wakeup_actions.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "db/bouquet_nav.h"
#include "db/bouquets.h"
#include "db/db_facade.h"
#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/flash_lists.h"
#include "db/monitoring.h"
#include "db/records.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/gfx_layer.h"
#include "gfx/icons.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/chipsim/hi_sys.h"
#include "platform/hal/av_module.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/display.h"
#include "platform/hal/flash.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/irrx.h"
#include "platform/os/appl_msg.h"
#include "platform/os/memory.h"
#include "platform/os/ops_table.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"

namespace {

void* gpvMainMemoryBuffer = nullptr;
// Goes to 0 while the box starts or changes between on and standby, and back to 1 when that is
// done. Written through BOOTPROCESS_SetRCUResponse, which has a further effect on 1.
std::atomic<u32> gbRCUKeyResponse{0};
// 0 until the first start has chosen between service and scan, and 0 again from entering standby
// until it has been left.
std::atomic<u32> gbIsBoxBooted{0};
// Measured time of the home carrier check together with the settle pause after it, in
// milliseconds.
std::atomic<u32> gui4BootDecisionWaitMs{0};
// Nothing in this system opens the serial partition, so the handle kept here stays 0.
i32 gi4SerialHandle = 0;

// Entry points of other layers, reached through pointers. An entry may be null, so calls go
// through CallOrSucceed or CallIfSet or test the pointer first.
ORXOS_OpsTable<BOOTPROCESS_LayerOps> gstLayerOps;

// Sizes are in bytes. The eight pools in the table add up to 10780672 bytes, which the main pool
// has to hold; check that sum when a size is raised.
struct ModulePool {
    u32 ui4Id;
    u32 ui4Size;
};

// The home carrier in the boot menu's words.
const u32 kHomeFrequencyKhz = 306000u;
const u32 kHomeSymbolRate = 6875u;
const u32 kHomeModulation = 7u;   // 64-QAM in the boot menu's words
const u32 kServiceLocked = 13u;   // the service start's answer for a locked service

// Carved from the main pool in this order; the order fixes where each pool lies.
const ModulePool kModulePools[] = {
    {ORXCOM_MODULE_DB, 2097152u},  {ORXCOM_MODULE_TSDB, 262144u}, {ORXCOM_MODULE_BAT, 262144u},
    {ORXCOM_MODULE_EPG, 4194304u}, {ORXCOM_MODULE_DMXMGR, 524288u}, {ORXCOM_MODULE_OSD, 2097152u},
    {ORXCOM_MODULE_APPL, 524288u}, {ORXCOM_MODULE_RECIDX, 819200u},
};

// Hands out a copy of the table. A function that tests an entry and then calls it works on one
// copy, so both steps see the same pointer.
BOOTPROCESS_LayerOps LayerOps() { return ORXOS_CurrentOps(gstLayerOps); }

// A missing entry answers 0, the success value, so a box without that module does not spoil a
// result that is ORed together.
u32 CallOrSucceed(u32 (*entry)(void)) { return entry ? entry() : 0u; }
void CallIfSet(void (*entry)(void)) {
    if (entry) entry();
}

// The remote at the receiver is off for one pause; what is pressed meanwhile is lost.
void PauseRemote() {
    // The wait blocks the calling task, and its length is divided by the application's time
    // factor. The receiver must be enabled again on every way out, so no return may be put between
    // the two calls.
    ORX_IRRX_DisableRCUKey();
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(BOOTPROCESS_REMOTE_PAUSE_MS));
    ORX_IRRX_EnableRCUKey();
}

u32 LittleEndianWord(const u8* b) {
    // Put together byte by byte, so neither the processor's byte order nor the alignment matters:
    // 78 56 34 12 gives 0x12345678.
    return (u32)b[0] | ((u32)b[1] << 8) | ((u32)b[2] << 16) | ((u32)b[3] << 24);
}

// Stops what shows a picture or plays a file; a running recording continues.
void StopPresentation(const BOOTPROCESS_LayerOps& ops) {
    // File playback is handled alone and returns at once; the live decoding and the timeshift
    // state below are left untouched in that case.
    if (ops.pfIsPlaybackInProgress && ops.pfIsPlaybackInProgress()) {
        CallIfSet(ops.pfStopPlayback);
        CallIfSet(ops.pfResetPlaybackProperties);
        return;
    }
    CallIfSet(ops.pfMediaPlayerStop);
    ORXFUN_StopServiceDecoding(gi4OpenHandl);
    // The timeshift state is reset only after live decoding has stopped, and only if a timeshift
    // is running.
    if (ops.pfIsTSRInProgress && ops.pfIsTSRInProgress()) CallIfSet(ops.pfResetTimeshiftProperties);
}

// Keys are held off from the first step to the last, and the box counts as not booted before
// anything is taken down. The stored power state changes only near the end, once picture and
// graphics are off.
u32 EnterStandby() {
    const BOOTPROCESS_LayerOps ops = LayerOps();
    BOOTPROCESS_SetRCUResponse(0);
    ORXDRVIF_LEDStandBy(1);
    gbIsBoxBooted.store(0);
    ORXAPP_DrawOrEraseRecordIcon(0);
    // A sleep time must never switch on a box the user switched off, and a locked service
    // asks for its PIN again after standby.
    ORXFUN_UpdateIRDSleepTmr(0);
    ORXFUN_SetPassGivenStatusForLockedService(0);
    ORXGEN_SetPasswordBannerStatusForLockedService(0);
    StopPresentation(ops);
    // The instance handle, not a bare 0: the collection of the open instance is what stops.
    ORXDBIF_DBStop(gi4OpenHandl, 1);
    // Belongs to the stop above: it notes that the database has to be started again when the box
    // comes back.
    ORXDB_SetDbaseStartNeeded(1);
    ORXDISPIF_ICON_DisableCustomerLogoOnScreen();
    // Cleared while the graphics output is still on, so no old screen is left in the area for the
    // moment LeaveStandby enables it again.
    ORXGFX_ClearScreen(hVpHandle, 0);
    AVIF_DisableVideoOutput();
    ORXGFX_DisableGrafixOp();
    ORXAPP_UBSetBoxPowerOnStat(BOOTPROCESS_POWER_STANDBY);
    // This also releases held timer actions, so it follows the stored power state: whatever is
    // released here already finds the box in standby.
    BOOTPROCESS_SetRCUResponse(1);
    ORX_TRACE_INFO("standby entered\n");
    return 0;
}

// Returns the service start's own answer, which LeaveStandby compares with kServiceLocked.
u32 StartServiceAfterStandby() {
    if (ORXGEN_AllowMenuWhilePVROPerationsInprogress() == 1) return ORXFUN_StartAudioVideo(1, 1, 1);
    return ORXFUN_StartAudioVideo(0, 0, 0);
}

// Undoes EnterStandby: logo, front LED and graphics come back first, then the video output, and
// only then is the service started. The result is the service start's answer, so it can be 13 for
// a locked service although the box is on.
u32 LeaveStandby() {
    ORXDISPIF_ICON_ShowCustomerLogoOnScreen();
    ORXDRVIF_LEDStandBy(0);
    ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    const ORXGFX_Rect full = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    ORXGEN_LockVp(hVpHandle);
    ORXGEN_UnLockVp(hVpHandle, &full);
    ORXGFX_EnableGrafixOp();
    BOOTPROCESS_SetRCUResponse(0);
    AVIF_EnableVideoOutput();
    // Runs between switching the video output on and starting the service, so keys pressed in that
    // time are dropped at the receiver and do not pile up.
    PauseRemote();
    ORXDISPIF_ICON_EnableLogoIconOnScreen();
    ORXFUN_SetNoSignalBackgroundProcessFlag(1);
    const u32 rc = StartServiceAfterStandby();
    // A locked service waits for its PIN at once.
    if (rc != kServiceLocked) PauseRemote();
    BOOTPROCESS_SetRCUResponse(1);
    ORXAPP_UBSetBoxPowerOnStat(BOOTPROCESS_POWER_ON);
    const BOOTPROCESS_LayerOps ops = LayerOps();
    // EnterStandby erased the icon although a recording runs on through standby, so it is drawn
    // again if one is still active.
    if (ops.pfIsRecordingInProgress && ops.pfIsRecordingInProgress()) ORXAPP_DrawOrEraseRecordIcon(1);
    ORXGEN_DrawChannelBanner();
    gbIsBoxBooted.store(1);
    ORX_TRACE_INFO("standby left, service start %u\n", (unsigned)rc);
    return rc;
}

// Used only when the database holds services. Keys are enabled after the switch to the first
// service, and the banner is drawn last, when there is a service to describe.
void BootWithServices() {
    ORXDISPIF_ICON_EnableLogoIconOnScreen();
    ORXFUN_SetNoSignalBackgroundProcessFlag(1);
    ORXFUN_BootupServiceSwitch(1);
    BOOTPROCESS_SetRCUResponse(1);
    ORXGEN_DrawChannelBanner();
}

}  // namespace

extern "C" {

// Filled by BOOTPROCESS_DataBaseInit. The database calls here and in the audio and video settings
// pass it on, so they belong after that step.
u32 gi4OpenHandl = 0;
i32 gi4TOTOpenHandl = -1;
// Second copy of gui4AVInstHandle, taken in BOOTPROCESS_Init_2; the two have to stay equal.
u32 ui4AvInstHandle = 0;
// All zero until a record with a matching checksum has been read, so a box without one shows an
// empty serial number.
BOOTPROCESS_BoxInfo stSerialInfoForApplDisplay = {};
u32 stBootMenuInstparms[BOOTPROCESS_BOOTMENU_WORDS] = {};

void BOOTPROCESS_RegisterLayerOps(const BOOTPROCESS_LayerOps* ops) { ORXOS_PublishOps(&gstLayerOps, ops); }

void BOOTPROCESS_GetLayerOps(BOOTPROCESS_LayerOps* ops) {
    if (ops) *ops = LayerOps();
}

void BOOTPROCESS_SetRCUResponse(u32 flag) {
    // The flag is stored before the release, so the released actions already find it at 1. The
    // release runs on every call with 1, even if the flag was 1 before.
    gbRCUKeyResponse.store(flag);
    if (flag == 1) CONTROLPROS_ReleaseHeldTimerActions();
}
u32 BOOTPROCESS_GetRCUResponse(void) { return gbRCUKeyResponse.load(); }
u32 BOOTPROCESS_IsBoxBooted(void) { return gbIsBoxBooted.load(); }
void BOOTPROCESS_ShowStillPicture(void) {}
u32 BOOTPROCESS_GetBootDecisionWaitMs(void) { return gui4BootDecisionWaitMs.load(); }

// Plain sum of the bytes, modulo 2^32: 1, 2 and 255 give 258. A null pointer gives 0.
u32 Orvex_GetCheckSum(const u8* bytes, u32 n) {
    u32 sum = 0;
    for (u32 i = 0; bytes && i < n; ++i) sum += bytes[i];
    return sum;
}

u32 Orvex_ReadBoxInfoFromPartition(i32 handle) {
    BOOTPROCESS_BoxInfo record = {};
    // Cleared before the read, so neither a failed read nor a wrong checksum leaves an earlier
    // identity standing.
    stSerialInfoForApplDisplay = record;
    if (ORXDRVIF_FlashSectorRead(handle, 0, sizeof(record), (u8*)&record) != ORX_OK) return 1;
    // The sum runs up to the checksum field and leaves it out. A field added to the record must
    // therefore lie before au1CheckSum to be covered.
    const u32 sum = Orvex_GetCheckSum((const u8*)&record, offsetof(BOOTPROCESS_BoxInfo, au1CheckSum));
    if (sum == LittleEndianWord(record.au1CheckSum)) stSerialInfoForApplDisplay = record;
    // 0 says that the flash could be read. A checksum mismatch also ends here, and shows only in
    // the shared record being all zero.
    return 0;
}

u32 Orvex_ReadBoxInfoFromFlash(void) { return Orvex_ReadBoxInfoFromPartition(ORX_CDI_Flash_Getserialhandle()); }

void Orvex_GetBoxSerialNumber(char* out) {
    // The buffer must hold one byte more than the serial number field. The terminator is added
    // here because the field itself need not end in a zero.
    if (!out) return;
    memcpy(out, stSerialInfoForApplDisplay.au1SerialNumber, sizeof(stSerialInfoForApplDisplay.au1SerialNumber));
    out[sizeof(stSerialInfoForApplDisplay.au1SerialNumber)] = '\0';
}

i32 ORX_BOOTPROCESS_Flash_Getserialhandle(void) { return gi4SerialHandle; }

i32 OR_ReadSTBInfo(HiSi_LdrStbInfo* stbInfo, HiSi_LdrdbParamBlock* params) {
    // The first error is passed on and ends the function, so `params` is not filled when the box
    // information fails. Callers must not use the parameters after a non-zero result.
    i32 rc = HI_LOADER_ReadSTBInfo(stbInfo);
    if (rc != 0) return rc;
    rc = HI_LOADER_ReadParameters(params);
    if (rc != 0) return rc;
    const HiSi_LdrdbCableParams& cable = params->uParams.stCable;
    TRACE_Print("Mode:%X SW:%X Frq:%u Mod:%u symb:%u PID:%X\n", (unsigned)params->ui4Mode,
                (unsigned)params->ui4SoftwareVersion, (unsigned)cable.ui4FrequencyKhz, (unsigned)cable.ui4Modulation,
                (unsigned)cable.ui4SymbolRateKs, (unsigned)cable.ui4Pid);
    return 0;
}

i32 DisplayOTAParams(void) {
    HiSi_LdrdbParamBlock block = {};
    if (HI_LOADER_ReadParameters(&block) != 0) {
        TRACE_Print("%s: read otaconfig failed \n", "DisplayOTAParams");
        return -1;
    }
    const HiSi_LdrdbCableParams& cable = block.uParams.stCable;
    TRACE_Print("%s >SigType[%d] Freq[%d] QAM[%d] Symb[%d] PID[%d]\n ", "DisplayOTAParams", (int)cable.ui4SignalType,
                (int)cable.ui4FrequencyKhz, (int)cable.ui4Modulation, (int)cable.ui4SymbolRateKs, (int)cable.ui4Pid);
    return 0;
}

void PrintLoaderInfo(void) {
    DisplayOTAParams();
    CallIfSet(LayerOps().pfDisplaySTBConfigInformation);
}

u32 ORXDBFLASHIF_InitializeBootMenuDBInFlash(void) {
    // Cleared first, so words not set below read as 0. Only the array in memory is filled here,
    // and the result is a constant.
    memset(stBootMenuInstparms, 0, sizeof(stBootMenuInstparms));
    stBootMenuInstparms[8] = 1;
    stBootMenuInstparms[10] = kHomeFrequencyKhz;
    stBootMenuInstparms[11] = kHomeSymbolRate;
    stBootMenuInstparms[12] = kHomeModulation;
    stBootMenuInstparms[13] = 8000;   // frequency step, kHz
    stBootMenuInstparms[15] = 5;      // FEC type
    stBootMenuInstparms[16] = 1;      // home channel number
    stBootMenuInstparms[17] = 1001;   // first TV number without a logical channel number
    stBootMenuInstparms[18] = 2001;   // first radio number without one
    stBootMenuInstparms[19] = 8177;   // OTA PID
    return BOOTPROCESS_BOOTMENU_RESULT;
}

void BOOTPROCESS_BuildDBInitParams(ORXDB_InitParams* params) {
    HiSi_LdrStbInfo info = {};
    HiSi_LdrdbParamBlock block = {};
    // A failed read leaves the loader words zero.
    if (OR_ReadSTBInfo(&info, &block) != 0) memset(&block, 0, sizeof(block));
    *params = ORXDB_BuildInitParams(ORXFUN_DB_EpgUserCallBack, ORXFUN_DataBaseUserCallBack, DBIF_USERQueryCallBack);
    // Set after the assignment above, which replaces the whole structure and would wipe an earlier
    // value. If the loader could not be read, the number is 0.
    params->ui4DownloadNumber = block.ui4SoftwareVersion;
}

// Results are ORed, so every step runs even after a failure and only 0 means that all succeeded.
// The order matters: each open call fills the handle that later calls need, as ORXDBIF_TotStart
// does with gi4TOTOpenHandl.
u32 BOOTPROCESS_DataBaseInit(void) {
    ORXDB_InitParams params;
    BOOTPROCESS_BuildDBInitParams(&params);
    u32 rc = ORXDBIF_DBInit(&params);
    rc |= ORXDBIF_DBOpen(0, &gi4OpenHandl);
    rc |= ORXDBIF_TotOpen(0, &gi4TOTOpenHandl);
    rc |= ORXDBIF_TotStart(gi4TOTOpenHandl);
    rc |= ORXWKTMR_Init(ORXFUN_WKUPTMR_Callback);
    return rc;
}

// The result is that of ORXGFX_InitGfx alone. The drawing areas are created after it, and
// hVpHandle must exist before any screen is cleared, drawn or put to standby.
u32 BOOTPROCESS_GrafixInit(u32 layer) {
    const ORXGFX_Rect screen = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    const u32 rc = (u32)ORXGFX_InitGfx(layer, ORXFUN_UserProcessActionCb);
    ORXGFX_InitExceptionCb(ORXFUN_ExceptionActionCb);
    // The background area is needed only for this one clearing, so its handle is not kept.
    ORXGFX_ClearScreen(ORXGFX_CreateDisplayBackArea(&screen, 0), 0);
    hVpHandle = ORXGFX_CreateDisplayArea(&screen, 0);
    ORXAPP_CreateFont();
    ORXGFX_ClearScreen(hVpHandle, 0);
    hVpWaterMarkHandle = ORXGFX_CreateDisplayArea(&screen, 0);
    ORXGFX_ClearScreen(hVpWaterMarkHandle, 0);
    ORXDISPIF_ICON_ShowCustomerLogoOnScreen();
    ORXDISPIF_ICON_CreateLogoDisplayArea();
    ORXDISPIF_ICON_ShowCustomerLogoOnScreen();
    return rc;
}

u32 BOOTPROCESS_InitMemoryForModules(void) {
    // Allocated once and kept; a second call reuses the same block. If the allocation fails the
    // function returns 4 before any pool is set up.
    if (!gpvMainMemoryBuffer) gpvMainMemoryBuffer = malloc(BOOTPROCESS_MAIN_MEMORY_SIZE);
    if (!gpvMainMemoryBuffer) return 4;
    // The main pool has to exist before the loop: the module pools pass no buffer of their own and
    // are carved from it.
    u32 rc = (u32)ORXCOM_InitPartitionSize(gpvMainMemoryBuffer, BOOTPROCESS_MAIN_MEMORY_SIZE, ORXCOM_MODULE_MAIN);
    for (const ModulePool& pool : kModulePools) {
        rc |= (u32)ORXCOM_InitPartitionSize(nullptr, pool.ui4Size, pool.ui4Id);
    }
    return rc;
}

u32 BOOTPROCESS_PVRInit(void) {
    const BOOTPROCESS_LayerOps ops = LayerOps();
    // Playback and timeshift start from a clean state before the module itself is initialised.
    // With no module registered the result is 0.
    CallIfSet(ops.pfResetPlaybackProperties);
    CallIfSet(ops.pfResetTimeshiftProperties);
    return CallOrSucceed(ops.pfInitPvrModule);
}

u32 BOOTPROCESS_AutoOTAInit(void) { return CallOrSucceed(LayerOps().pfOtaInit); }

u32 BOOTPROCESS_SleepTimerInit(void) { return ORXFUN_IRDTimerInit(ORXFUN_IRDTMR_CallBack); }

u32 BOOTPROCESS_UserBoxAndNITChecking(void) {
    // Starts at 0, so if the count cannot be read the box takes the path for an empty database.
    u16 services = 0;
    ORXDB_GetTotalNoOfDigitalServices(&services);
    ORXAPP_VerifyAndSetDefaultUserBox();
    ORXDBIF_StartBATMonitoring(gi4OpenHandl, 0xFFFFu, (u32)-1);
    ORXAPP_UBSetBoxPowerOnStat(BOOTPROCESS_POWER_ON);
    const ORXOS_Ticks start = ORXOS_GetTimeNow();
    const u32 homeLocked = ORXFUN_CheckSignalAvailabilityForNITDetection();
    // The pause runs whether or not the home carrier was found, and its length is divided by the
    // time factor.
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(BOOTPROCESS_HOME_SETTLE_MS));
    // Taken as a tick difference and then converted, so it is the time that really passed,
    // including any shortening by the time factor.
    gui4BootDecisionWaitMs.store((u32)ORXOS_ConvertTicks2Ms(ORXOS_TimeMinus(ORXOS_GetTimeNow(), start)));
    if (services != 0) {
        BootWithServices();
    } else {
        // With no services the keys are enabled first. A scan is requested only if the home
        // carrier is locked; otherwise nothing is started here and the box is left to the user.
        BOOTPROCESS_SetRCUResponse(1);
        if (homeLocked) APPLCOM_SendMessageToStartAutoScan();
    }
    gbIsBoxBooted.store(1);
    ORXAPP_DrawMuteUnMuteIcon();
    return 0;
}

u32 BOOTPROCESS_BoxStandByHandling(void) {
    // Works as a toggle on the stored power state: every value other than BOOTPROCESS_POWER_ON
    // counts as standby and switches the box on. Entering standby answers 0, leaving it answers
    // with the service start's result.
    if (ORXAPP_UBGetBoxPowerOnStat() == BOOTPROCESS_POWER_ON) return EnterStandby();
    return LeaveStandby();
}

u32 BOOTPROCESS_FlashWriteTimerInit(void) {
    ghFlashWriteTmr = ORXTMR_TimerCreate(ORXGEN_ProcessFlashWriteTimer, ORXAPP_ScaledMs(ORXGEN_FLASH_WRITE_PERIOD_MS),
                                         ORXGEN_TIMER_STACK, ORXGEN_FLASH_TIMER_NAME, ORXGEN_TIMER_PRIORITY);
    // A null handle is the sign of failure and becomes 1, which fits the ORed results of
    // BOOTPROCESS_Init_5.
    return ghFlashWriteTmr ? 0 : 1;
}

u32 BOOTPROCESS_FlashWriteTimerInitForDynamicServiceUpdate(void) {
    // Shares name, stack size and priority with the other flash timer. The two are told apart by
    // their handle, callback and period only.
    ghFlashWriteTmrForUpdate =
        ORXTMR_TimerCreate(ORXGEN_ProcessFlashWriteTimerForDynamicServiceUpdate,
                           ORXAPP_ScaledMs(ORXGEN_FLASH_WRITE_UPDATE_PERIOD_MS), ORXGEN_TIMER_STACK,
                           ORXGEN_FLASH_TIMER_NAME, ORXGEN_TIMER_PRIORITY);
    return ghFlashWriteTmrForUpdate ? 0 : 1;
}

u32 BOOTPROCESS_Init_1(int /*argc*/, char** /*argv*/, char** /*envp*/) {
    // The layer entries are registered before anything else, because later steps reach the loader,
    // recorder, player and update modules through them and would treat a missing entry as success.
    ORXAPP_RegisterLayerServices();
    u32 rc = (u32)ORXOS_KernelInit();
    rc |= (u32)ORXOS_KernelStart();
    // The pools come after the kernel has started and before the tuner and demultiplexer set-up.
    rc |= BOOTPROCESS_InitMemoryForModules();
    rc |= ORXDEMOD_Install(0);
    rc |= ORXDMXIF_InitDemuxDriver();
    rc |= ORXDMXIF_InitModule();
    HI_SYS_Init();                  // not ORed in
    ORXDBIF_FlashPartitionOpen();   // not ORed in
    return rc;
}

u32 BOOTPROCESS_Init_2(void) {
    // The AV results are traced by their layers; the step answers for the graphics only.
    ORXAVIF_Init(0, 0, 0, 0);
    // Fills the handle on which volume, picture settings and audio start work, so none of them may
    // run before this step.
    ORXAVIF_Open(0, &gui4AVInstHandle);
    ui4AvInstHandle = gui4AVInstHandle;
    APPLCOM_InitApplPartition();
    return BOOTPROCESS_GrafixInit(0);
}

u32 BOOTPROCESS_Init_3(void) { return 0; }

u32 BOOTPROCESS_Init_4(void) {
    const u32 rc = ORXDISPIF_InitDispModule(0x11000u);
    // The status bus's result is traced by its parts; the step answers for the icons.
    ORXAPPL_InitializeMessengerModule();
    return rc;
}

// Steps 1 to 12 of the fifth step: database, identity, lists, control task, USB, PVR and the
// update check.
static u32 InitServicesAndUpdateCheck(void) {
    // One copy serves the whole function, so an entry registered while it runs is not seen by the
    // calls made through `ops`.
    const BOOTPROCESS_LayerOps ops = LayerOps();
    u32 rc = BOOTPROCESS_DataBaseInit();
    Orvex_ReadBoxInfoFromFlash();
    CallOrSucceed(ops.pfLoaderDefaultsFirstTime);
    // Keys are held off from here until BOOTPROCESS_UserBoxAndNITChecking has picked its path.
    BOOTPROCESS_SetRCUResponse(0);
    rc |= (u32)ORXDBIF_LoadDBFromNvm();
    ORXDB_ReloadTSInfoForSDTOthersMonitoring(0);
    // Created after the database has been loaded, so the first message the control task handles
    // meets filled lists.
    rc |= (u32)APPLCOM_CreateControlTask();
    CallOrSucceed(ops.pfUdiskInit);
    rc |= BOOTPROCESS_PVRInit();
    rc |= BOOTPROCESS_AutoOTAInit();
    // The search gets an upper time limit, and it is left out when no update module is registered.
    // Its answer does not count towards the step's result.
    if (ops.pfStartOtaSearch) ops.pfStartOtaSearch(BOOTPROCESS_OTA_CHECK_BOUND_MS);
    CallOrSucceed(ops.pfPvrDriverInit);
    CallOrSucceed(ops.pfMediaPlayerInit);
    return rc;
}

// The last and longest step: it needs the pools, the AV instance and the drawing areas of the
// earlier ones. Failures are collected and returned at the end; none of them stops the start.
u32 BOOTPROCESS_Init_5(void) {
    u32 rc = InitServicesAndUpdateCheck();
    rc |= BOOTPROCESS_FlashWriteTimerInit();
    rc |= BOOTPROCESS_FlashWriteTimerInitForDynamicServiceUpdate();
    rc |= ORXFUN_CreateNoSignalTimer();
    // The stored bouquets are loaded and rebuilt only if there are some, and before the first
    // service is chosen below.
    if (ORXDB_GetNoOfBatPresentInDB() != 0) {
        ORXDB_LoadBATNVMToRAMMonitor();
        ORXDB_BuildBAT();
    }
    // Set before the first service is started, because the watched service is looked up by this
    // mode.
    ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    rc |= BOOTPROCESS_UserBoxAndNITChecking();
    rc |= BOOTPROCESS_SleepTimerInit();
    // The infrared receiver and the front-panel task come last, once keys have somewhere to go.
    rc |= (u32)ORXIRRX_Install();
    // Both paths of BOOTPROCESS_UserBoxAndNITChecking have already set the flag to 1. Setting it
    // again releases any timer actions held since then, now that the sleep timer and the receiver
    // are set up.
    BOOTPROCESS_SetRCUResponse(1);
    return rc;
}

}  // extern "C"
