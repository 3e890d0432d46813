// Scan control: the scans, their state, the cable defaults and the tuning tests.
#include "app/scan_control.h"

#include <string.h>

#include <atomic>
#include <vector>

#include "app/app_timescale.h"
#include "app/bootprocess.h"
#include "app/countdown_timers.h"
#include "app/db_callbacks.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "app/user_dispatch.h"
#include "app/av_settings.h"
#include "db/bouquet_nav.h"
#include "db/db_facade.h"
#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/flash_lists.h"
#include "db/monitoring.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/si_parse.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog.h"
#include "gfx/gfx_layer.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/os/appl_msg.h"
#include "platform/os/queue.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"
#include "si/table_requests.h"

namespace {

constexpr u32 kHomeFrequencyKhz = 306000u;
constexpr u32 kHomeSymbolRate = 6875u;
constexpr u32 kHomeModulation = ORXDEMOD_MOD_QAM64;
constexpr u32 kOtaPid = 8177u;
constexpr u32 kLockWaitMs = 1000u;
constexpr u32 kFecTypeWord = 1u;   // aui4Delivery[1]: the record's seventh word, the FEC type

}  // namespace

extern "C" {

u32 IsAtuoScanInitiated = 0;

u32 ORXDVBCFUN_DefaultFreq(void) { return kHomeFrequencyKhz; }
u32 ORXDVBCFUN_DefaultOTAFreq(void) { return kHomeFrequencyKhz; }
u32 ORXFUN_GetOTAFrequency(void) { return kHomeFrequencyKhz; }
u32 ORXDVBCFUN_Defaultsymbolrate(void) { return kHomeSymbolRate; }
u32 ORXFUN_GetOTASymbolRate(void) { return kHomeSymbolRate; }
u32 ORXDVBCFUN_DefaultModulation(void) { return kHomeModulation; }
u32 ORXFUN_GetOTAModulation(void) { return kHomeModulation; }
u32 ORXDVBCFUN_DefaultFecrate(void) { return 0; }
u32 ORXDVBCFUN_DefaultFecType(void) { return ORXDVBCFUN_FEC_TYPE_CABLE; }
u32 ORXDVBCFUN_DefaultHomeCHNum(void) { return 1; }
u32 ORXDVBCFUN_DefaultTVDummyLCNNum(void) { return 1001; }
u32 ORXDVBCFUN_DefaultRadioDummyLCNNum(void) { return 2001; }
u32 ORXDVBCFUN_DefaultHomeOTAPID(void) { return kOtaPid; }
u16 ORXFUN_GetDefaultOTAPID(void) { return static_cast<u16>(kOtaPid & 0xFFFFu); }
u32 ORXDVBCFUN_DefaultBootChannelType(void) { return 1; }
u32 ORXDVBCFUN_BootUpInstallationNeeded(void) { return 0; }
u32 ORXFUN_GetSoftwareOUIID(void) { return 0x515Au; }
u32 ORXAPP_GetHarwareMajorVersion(void) { return 65; }
u32 ORXAPP_GetHarwareMinorVersion(void) { return 4; }
u32 ORXAPP_GetSoftwareVersion(void) { return 272; }

void ORXFUN_GetHWMajorVersionFromLoader(void) {}
void ORXFUN_GetHWMinorVersionFromLoader(void) {}
void ORXFUN_GetLoaderMajorVersionFromLoader(void) {}
void ORXFUN_GetLoaderMinorVersionFromLoader(void) {}
u32 ORXFUN_CheckModulationChange(void) { return 1; }

u32 ConvertAppMod_To_LoaderOTAModulation(u32 modulation) {
    if (modulation < ORXDEMOD_MOD_QAM16 || modulation > ORXDEMOD_MOD_QAM256) return 2;
    return modulation - ORXDEMOD_MOD_QAM16;
}

void ORXDVBCFUN_FillDVBCAutoScanParams(ORXDEMOD_TuneParams* tune, const ORXAPP_AutoScanParams* request) {
    if (!tune) return;
    tune->ui4Frequency = kHomeFrequencyKhz;
    tune->ui4Frequency2 = kHomeFrequencyKhz;
    tune->ui4SymbolRate = kHomeSymbolRate;
    tune->ui4Modulation = kHomeModulation;
    tune->aui4Delivery[0] = 0;
    tune->aui4Delivery[kFecTypeWord] = ORXDVBCFUN_FEC_TYPE_CABLE;
    if (!request || request->ui4UseDefaults != 0) return;
    tune->ui4Frequency = request->ui4Frequency;
    tune->ui4Frequency2 = request->ui4Frequency;
    tune->ui4SymbolRate = request->ui4SymbolRate;
    tune->ui4Modulation = request->ui4Modulation;
}

u32 ORXFUN_FillAutoScanParams(ORXDEMOD_TuneParams* tune, const ORXAPP_AutoScanParams* request) {
    ORXDVBCFUN_FillDVBCAutoScanParams(tune, request);
    return 0;
}

u32 ORXFUN_IsHomeFrequency(const ORXDEMOD_TuneParams* tune) {
    if (!tune) return 0;
    return tune->ui4Frequency == kHomeFrequencyKhz && tune->ui4SymbolRate == kHomeSymbolRate &&
           tune->ui4Modulation == kHomeModulation;
}

u32 ORXFUN_CheckSignalAvailabilityForNITDetection(void) {
    ORXDEMOD_ScanStop(0);
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof tune);
    ORXDVBCFUN_FillDVBCAutoScanParams(&tune, nullptr);
    const u32 accepted = ORXDEMOD_ManualScan(0, &tune) == 0;
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(kLockWaitMs));
    ORXDEMOD_TuneParams status;
    memset(&status, 0, sizeof status);
    const u32 read = ORXDEMOD_GetStatus(0, &status) == 0;
    return accepted && read && status.ui4LockStatus == ORXDEMOD_LOCKED;
}

}  // extern "C"

// ---- The scan ----

namespace {

constexpr u32 kSweepStepKhz = 8000u;
constexpr u32 kNitCarrierLockWaitMs = 600u;
constexpr u32 kMinTestSymbolRate = 3000u;
constexpr u32 kScanCollection = 1u;   // the scan-byte of a collection started by a scan
// The collection's table time-outs (db/collection.cpp), one after another: what a carrier's
// collection may take at most without any table arriving.
constexpr u32 kSdtStepMs = 10000u, kPatStepMs = 10000u, kNitStepMs = 5000u, kPmtBatchStepMs = 10000u;
constexpr u32 kPmtBatch = 10u;
constexpr u32 kNoNitVersion = 255u;

// The scan state. Written by the UI task only, except the carrier lists and service totals,
// which the database task replaces and adds to (event 1) while the UI task reads, clears and
// frees them: those share gpstScanListLock.
u32 bNITScanNeeded = 1;
std::atomic<u32> gbTuningStatusFlag{0};
u16 gui2ActualCarriersCollected = 0;
u16 gui2NoOfCarriers = 0;
u16 gui2NoOfCarrLockFailed = 0;
u16 gui2TotalTVServices = 0;
u16 gui2TotalRadioServices = 0;
ORXFUN_CarrierInfo stLockedCarrierInfo = {};
ORXFUN_CarrierInfo stManLockedCarrierInfo = {};
ORXDB_ServiceInfo* pstTVServiceInfo = nullptr;
ORXDB_ServiceInfo* pstRadioServiceInfo = nullptr;
struct BootNit {
    u32 ui4Flag;
    u32 ui4Version;
} stBootNITStruct = {0, 0};

// One notice is awaited per collection started: the database task takes it with the notice,
// the progress check with a failure; whichever comes second finds nothing (a late notice).
std::atomic<u32> gbCarrierNoticeAwaited{0};

// The progress check's view of the carrier being collected (UI task only).
struct CarrierProgress {
    u64 ui8Word;
    ORXOS_Ticks tSince;
} gstProgress = {0, 0};

ORXOS_Mutex* ScanListLock() {
    static ORXOS_Mutex* lock = ORXOS_CreateMutex(0);
    return lock;
}

void FreeCarrierListsLocked() {
    if (pstTVServiceInfo) ORXDBIF_TermSpecificTpServList(gi4OpenHandl, pstTVServiceInfo);
    if (pstRadioServiceInfo) ORXDBIF_TermSpecificTpServList(gi4OpenHandl, pstRadioServiceInfo);
    pstTVServiceInfo = nullptr;
    pstRadioServiceInfo = nullptr;
}

ORXFUN_CarrierInfo CarrierOf(const ORXDEMOD_TuneParams& tune) {
    return {tune.ui4Frequency, tune.ui4SymbolRate, tune.ui4Modulation, tune.aui4Delivery[0], tune.aui4Delivery[1]};
}

// Step 1 of the end of a scan (and of a scan screen closed from outside).
void ResetScanState() {
    gbTuningStatusFlag.store(0);
    IsAtuoScanInitiated = 0;
    gui2ActualCarriersCollected = gui2NoOfCarriers = gui2NoOfCarrLockFailed = 0;
    gbCarrierNoticeAwaited.store(0);
    ORXOS_MutexGuard guard(ScanListLock());
    gui2TotalTVServices = gui2TotalRadioServices = 0;
}

void AwaitCarrierNotice() {
    gstProgress = {~0ull, ORXOS_GetTimeNow()};
    gbCarrierNoticeAwaited.store(1);
}

// Starts the collection of the tuned carrier; its notice is awaited from now on.
u32 StartCarrierCollection(u32 nitOnScan, u32 scanByte) {
    AwaitCarrierNotice();
    const u32 rc = ORXDBIF_StartCollectRequest(gi4OpenHandl, DBIF_GetCarrierRequestMode(), nitOnScan, scanByte);
    if (rc != 0) gbCarrierNoticeAwaited.store(0);
    return rc;
}

u32 TuneAndCollectStartCarrier(ORXDEMOD_TuneParams* tune) {
    u32 rc = ORX_FAIL;
    for (u32 f = tune->ui4Frequency, last = tune->ui4Frequency2; f <= last; f += kSweepStepKhz) {
        tune->ui4Frequency = f;
        gbTuningStatusFlag.store(1);
        if (ORXDEMOD_ManualScan(0, tune) != 0) continue;
        rc = StartCarrierCollection(bNITScanNeeded, kScanCollection);
        stLockedCarrierInfo = stManLockedCarrierInfo = CarrierOf(*tune);
        ++gui2ActualCarriersCollected;
    }
    return rc;
}

// The carrier that started the scan, and NIT entries without a cable delivery descriptor
// (frequency 0: operators list the home transport stream so), are never tuned again.
bool SkippedInWalk(const ORXDB_NitTsEntry& e) {
    if (e.ui4Frequency == 0) return true;
    return e.ui4Frequency == stManLockedCarrierInfo.ui4Frequency &&
           e.ui4SymbolRate == stManLockedCarrierInfo.ui4SymbolRate &&
           e.ui4Modulation == stManLockedCarrierInfo.ui4Modulation;
}

// Tunes NIT entry `e` and waits for lock; true when the tuner accepted and locked.
bool TuneNitCarrier(const ORXDB_NitTsEntry& e) {
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof tune);
    tune.ui4Frequency = tune.ui4Frequency2 = e.ui4Frequency;
    tune.ui4SymbolRate = e.ui4SymbolRate;
    tune.ui4Modulation = e.ui4Modulation;
    tune.aui4Delivery[1] = ORXDVBCFUN_FEC_TYPE_CABLE;
    const bool accepted = ORXDEMOD_ManualScan(0, &tune) == 0;
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(kNitCarrierLockWaitMs));
    ORXDEMOD_TuneParams status;
    memset(&status, 0, sizeof status);
    const bool read = ORXDEMOD_GetStatus(0, &status) == 0;
    stLockedCarrierInfo = {e.ui4Frequency, e.ui4SymbolRate, e.ui4Modulation, e.ui4Polarisation, e.ui4Fec};
    ORXGENUI_TuningParamsGDIHandling(0);
    return accepted && read && status.ui4LockStatus == ORXDEMOD_LOCKED;
}

u16 WalkPosition() { return static_cast<u16>(gui2NoOfCarriers + gui2NoOfCarrLockFailed); }

// Walks the NIT from the current position to the next carrier whose collection starts; true
// when one started, false when every entry has been handled or failed.
bool StartNextNitCarrier(u16 listed) {
    for (u16 p = WalkPosition(); p < listed; p = WalkPosition()) {
        ORXDEMOD_ScanStop(0);
        ORXDB_NitTsEntry e;
        memset(&e, 0, sizeof e);
        if (ORXDB_GetNITData(p, &e) != 0 || SkippedInWalk(e)) {
            ++gui2NoOfCarriers;
            continue;
        }
        if (TuneNitCarrier(e) && StartCarrierCollection(0, 0) == 0) {
            ++gui2NoOfCarriers;
            ++gui2ActualCarriersCollected;
            return true;
        }
        ORX_TRACE_INFO("scan: carrier %u kHz failed\n", (unsigned)e.ui4Frequency);
        ++gui2NoOfCarrLockFailed;
        ORXGENUI_UpdateProgressInfoForFailedCarrier();
    }
    return false;
}

// The scan screen's end of a scan, or the plain end without it: a successful scan saved, all
// dialogs closed.
void TellScanScreen(u32 failed) {
    USERPROS_UpperCalls calls;
    ORXFUN_GetDispatchCalls(&calls);
    if (calls.pfAutoScanDialogUIHandling) {
        calls.pfAutoScanDialogUIHandling(failed);
        return;
    }
    if (!failed) ORXFUN_SaveDataBaseAfterTuningCompleted();
    ORXGFX_CloseAllDlgs(hVpHandle, 1, 0);
}

// Step 3 of the store: a NIT version asked for by the broadcast, else the collected one.
void StoreNitVersion() {
    if (stBootNITStruct.ui4Flag) {
        ORXAPP_UBSetUserBoxNitVersion(stBootNITStruct.ui4Version);
        stBootNITStruct.ui4Flag = 0;
        return;
    }
    const u32 version = ORXDBIF_GetCurrentNitVersion(gi4OpenHandl);
    if (version == ORXAPP_UBGetUserBoxNitVersion()) return;
    ORXAPP_UBSetUserBoxNitVersion(version);
    ORXDBIF_SaveDBUserInfoInNvm();
}

// The index of the open database instance (its handle is the application's).
u32 OpenInstanceIndex() {
    const i32 index = ORXDBMGR_GetIndexFromInstanceHndl(gi4OpenHandl);
    return index < 0 ? 0u : static_cast<u32>(index);
}

// The NIT version the collection has already accepted, without waiting for one: the screen
// was closed by a timer action or standby, which must not wait on the broadcast.
void StoreAcceptedNitVersion() {
    const u32 version = ORXDBMGR_GetCurrentNitVersion(OpenInstanceIndex());
    if (version == kNoNitVersion || version == ORXAPP_UBGetUserBoxNitVersion()) return;
    ORXAPP_UBSetUserBoxNitVersion(version);
    ORXDBIF_SaveDBUserInfoInNvm();
}

// The lists built with numbers for services without one, the genres, every flash list.
int BuildAndSaveLists() {
    CreatefakeLCN = 1;
    ORXDB_BuildAllList(1);
    if (bNITScanNeeded || ORXDB_GetNoOfMainBouquets() != ORXDB_GetNoOfBatPresentInDB()) ORXFUN_UpdateGenreInfoDB();
    return ORXFUN_SaveDBInNVM();
}

// What the collection of the carrier being scanned has done so far: its status bits, the
// PMTs completed and requested. Read under the instance's collection mutex.
u64 CollectionProgressWord(u32* pmtBatches) {
    const u32 index = OpenInstanceIndex();
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(index);
    if (!inst) return 0;
    ORXOS_MutexGuard guard(inst->pstCollMutex);
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(index);
    const u32 services = tp ? tp->ui2StoredServices : 0;
    *pmtBatches = services ? (services + kPmtBatch - 1) / kPmtBatch : 1;
    // The bouquet monitoring beside the collection sets its own bits on every repetition.
    const u32 collection = inst->ui4Status & ~(u32)(ORXDBMGR_ST_BAT_REQUESTED | ORXDBMGR_ST_BAT_FAILED);
    return (static_cast<u64>(collection) << 32) | (static_cast<u64>(inst->ui4PmtCount & 0xFFFFu) << 16) |
           inst->ui2PmtCursor;
}

// Keys and timer ticks queued during a scan are stale; a timer action, a PVR notice or a
// request to close every dialog is not (the close-all is counted pending until carried out).
bool KeptAtEndOfScan(const APPLCOM_Msg& msg) {
    const bool wakeup = msg.msgClass == APPLCOM_CLASS_NOTIFY && msg.source == APPLCOM_SRC_DB && msg.code == 1;
    const bool pvr = msg.msgClass == APPLCOM_CLASS_EXCEPTION && msg.source == APPLCOM_SRC_PVR;
    return wakeup || pvr || msg.msgClass == APPLCOM_CLASS_CLOSE_ALL;
}

}  // namespace

extern "C" {

u32 ORXFUN_IsSignalAvailableForOTA(void) {
    ORXDEMOD_ScanStop(0);
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof tune);
    ORXDVBCFUN_FillDVBCAutoScanParams(&tune, nullptr);
    TRACE_Print("stDemParams.enModulation = %d\n", (int)tune.ui4Modulation);
    TRACE_Print("stDemParams.ui4FreqKhz = %d\n", (int)tune.ui4Frequency);
    TRACE_Print("stDemParams.ui4SymbolRate = %d\n", (int)tune.ui4SymbolRate);
    ORXDEMOD_ManualScan(0, &tune);
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(kLockWaitMs));
    ORXDEMOD_TuneParams status;
    memset(&status, 0, sizeof status);
    if (ORXDEMOD_GetStatus(0, &status) == 0 && status.ui4LockStatus == ORXDEMOD_LOCKED) {
        TRACE_Print("Tuner_State_Locked\n");
        return 1;
    }
    TRACE_Print("Tuner_State_UnLocked\n");
    return 0;
}

u32 ORXFUN_IsSignalAvailable(void) {
    ORXDEMOD_ScanStop(0);
    ORXDB_TransponderInfo tp;
    memset(&tp, 0, sizeof tp);
    ORXFUN_GetCurrentCarrierInfo(&tp);
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof tune);
    tune.ui4Frequency = tune.ui4Frequency2 = tp.ui4Frequency;
    tune.ui4SymbolRate = tp.ui4SymbolRate;
    tune.ui4Modulation = tp.ui1Modulation;
    tune.aui4Delivery[0] = ORXDVBCFUN_DefaultFecrate();
    tune.aui4Delivery[1] = ORXDVBCFUN_FEC_TYPE_CABLE;
    return ORXDEMOD_ManualScan(0, &tune) == 0;
}

u32 ORXFUN_DoManualScanForSignalStrength(const ORXAPP_AutoScanParams* request) {
    ORXDEMOD_ScanStop(0);
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof tune);
    ORXDVBCFUN_FillDVBCAutoScanParams(&tune, request);
    if (tune.ui4SymbolRate < kMinTestSymbolRate) return 0;
    return ORXDEMOD_ManualScan(0, &tune) == 0;
}

u32 ORXFUN_StartAutoScan(const ORXAPP_AutoScanParams* request) {
    ORXFUN_SetNoSignalBackgroundProcessFlag(0);
    ORXGEN_StopFlashWriteTimer();
    ORXGEN_StopFlashWriteTimerForDynamicServiceUpdate();
    bNITScanNeeded = request ? request->ui4NITMode : 1u;
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof tune);
    ORXDVBCFUN_FillDVBCAutoScanParams(&tune, request);
    ORXFUN_FreeTVRADIOServiceGlobalInfo();
    ORXDBIF_StopServiceDecode(0);
    ORXDBIF_DBStop(gi4OpenHandl, 1);
    ORXDB_SetDbaseStartNeeded(1);
    ORXDEMOD_ScanStop(0);
    if (bNITScanNeeded) ORXFUN_DeleteAllChannels(0);
    ORX_TRACE_INFO("scan: %s from %u kHz\n", bNITScanNeeded ? "NIT scan" : "one carrier", (unsigned)tune.ui4Frequency);
    if (TuneAndCollectStartCarrier(&tune) == 0) return ORXFUN_SCAN_GOES_ON;
    ORX_TRACE_ERR("scan: the tuner refused %u kHz\n", (unsigned)tune.ui4Frequency);
    ORXFUN_StopAutoScan(1);
    return ORXFUN_SCAN_ENDED;
}

u32 ORXFUN_StartNITScan(void* /*dialog*/) {
    const u16 listed = ORXDB_GetTotalTsFromNIT();
    if (listed == 0) {
        ORXFUN_StopAutoScan(1);
        return ORXFUN_SCAN_ENDED;
    }
    if (!StartNextNitCarrier(listed)) ORXFUN_StopAutoScan(0);
    return ORXFUN_SCAN_GOES_ON;
}

void ORXFUN_StopAutoScan(u32 failed) {
    ORX_TRACE_INFO("scan: ended, %u carriers collected, %u failed%s\n", (unsigned)gui2ActualCarriersCollected,
                   (unsigned)gui2NoOfCarrLockFailed, failed ? ", scan failed" : "");
    ResetScanState();
    ORXDB_StopBATMonitoring(gi4OpenHandl);
    // A locked service asks for its PIN again after a scan.
    ORXFUN_SetPassGivenStatusForLockedService(0);
    TellScanScreen(failed);
    ORXFUN_StartAudioVideo(bNITScanNeeded ? 1u : 0u, 1, 1);
    ORXFUN_FreeTVRADIOServiceGlobalInfo();
    ORXFUN_SetNoSignalBackgroundProcessFlag(1);
}

int ORXFUN_SaveDataBaseAfterTuningCompleted(void) {
    ORX_TRACE_INFO("scan: saving\n");
    ORXDB_ReloadTSInfoForSDTOthersMonitoring(gi4OpenHandl);
    CreatefakeLCN = 1;
    ORXDB_BuildAllList(1);
    StoreNitVersion();
    return BuildAndSaveLists();
}

void ORXFUN_AutoScanDialogExitHandling(void) {
    if (!gbTuningStatusFlag.load()) return;
    ORX_TRACE_INFO("scan: screen closed during the scan, %u carriers collected\n", (unsigned)gui2NoOfCarriers);
    ORXDBIF_StopCollectRequest(gi4OpenHandl);
    ResetScanState();
    ORXDB_StopBATMonitoring(gi4OpenHandl);
    ORXFUN_SetPassGivenStatusForLockedService(0);
    ORXFUN_FreeTVRADIOServiceGlobalInfo();
    ORXFUN_SetNoSignalBackgroundProcessFlag(1);
    // A NIT scan deleted every channel before it began: what it stored so far is kept.
    if (!bNITScanNeeded) return;
    ORXDB_ReloadTSInfoForSDTOthersMonitoring(gi4OpenHandl);
    StoreAcceptedNitVersion();
    BuildAndSaveLists();
}

u32 ORXFUN_CheckScanCarrierProgress(void) {
    if (!gbCarrierNoticeAwaited.load()) return 0;
    u32 batches = 1;
    const u64 word = CollectionProgressWord(&batches);
    const ORXOS_Ticks now = ORXOS_GetTimeNow();
    if (word != gstProgress.ui8Word) {
        gstProgress = {word, now};
        return 0;
    }
    // The collection's own time-outs, as the table manager runs them.
    const u32 boundMs = (kSdtStepMs + kPatStepMs + kNitStepMs + batches * kPmtBatchStepMs) / ORXTABLE_GetTimeoutDivisor();
    if (ORXOS_ConvertTicks2Ms(ORXOS_TimeMinus(now, gstProgress.tSince)) < boundMs) return 0;
    if (!gbCarrierNoticeAwaited.exchange(0)) return 0;   // its notice came meanwhile
    ORXDBIF_StopCollectRequest(gi4OpenHandl);
    ORX_TRACE_ERR("scan: carrier %u kHz made no progress for %u ms, failed\n",
                  (unsigned)stLockedCarrierInfo.ui4Frequency, (unsigned)boundMs);
    return ORXFUN_SCAN_NOTICE_CARRIER_FAILED;
}

void ORXFUN_DiscardQueuedMessagesAtEndOfScan(void) {
    std::vector<APPLCOM_Msg> kept;
    APPLCOM_Msg msg;
    while (ORXOS_TaskMessageReceiveTimeout(gptskGfx, &msg, ORXOS_POLL) == 0) {
        if (KeptAtEndOfScan(msg)) kept.push_back(msg);
        else APPLCOM_ReleaseMsgPayload(&msg);
    }
    for (const APPLCOM_Msg& m : kept) APPLCOM_SendMsgToUserProcess(&m);
}

void ORXFUN_StartManualScanForGivenCarrierIndex(u16 transponder) {
    ORXDBIF_StopServiceDecode(0);
    ORXDBIF_DBStop(gi4OpenHandl, 1);
    ORXDB_SetDbaseStartNeeded(1);
    ORXGFX_CloseAllDlgs(hVpHandle, 0, 0);
    ORXDB_TransponderInfo tp;
    memset(&tp, 0, sizeof tp);
    ORXDB_GetTransponderInfo(gi4OpenHandl, transponder, &tp);
    ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_GOING_TO_UPGRADE_CARRIER);
    const ORXAPP_AutoScanParams request = {0, 0, tp.ui4Frequency, tp.ui4SymbolRate, tp.ui1Modulation};
    USERPROS_UpperCalls calls;
    ORXFUN_GetDispatchCalls(&calls);
    if (calls.pfAutoScanDialog) calls.pfAutoScanDialog(&request);
    else ORX_TRACE_INFO("ORXAPP_AUTOSCAN_Dialog: screen not available\n");
}

void ORXFUN_NITVersionChangedHandling(u8 version) {
    stBootNITStruct = {1, version};
    APPLCOM_SendMessageToStartAutoScan();
}

u32 ORXFUN_GetNITModeStatus(void) { return bNITScanNeeded; }
u32 ORXFUN_GetTuningStatus(void) { return gbTuningStatusFlag.load(); }
u16 ORXFUN_GetNoOfCarriersCollected(void) { return gui2ActualCarriersCollected; }
u16 ORXFUN_GetNoOfLockFailedCarriersCollected(void) { return gui2NoOfCarrLockFailed; }
u16 ORXFUN_GetTotalNoOfCarriersinNIT(void) { return ORXDB_GetTotalTsFromNIT(); }

u16 ORXFUN_GetTotalNumberOfTVServices(void) {
    ORXOS_MutexGuard guard(ScanListLock());
    return gui2TotalTVServices;
}

u16 ORXFUN_GetTotalNumberOfRadioServices(void) {
    ORXOS_MutexGuard guard(ScanListLock());
    return gui2TotalRadioServices;
}

u32 ORXFUN_GetPercentageForTuningProgress(void) {
    const u32 listed = ORXFUN_GetTotalNoOfCarriersinNIT();
    const u32 collected = gui2ActualCarriersCollected;
    if (listed == 0 || collected == 0) return 0;
    const u32 percent = collected * 100u / listed;
    return percent > 100u ? 100u : percent;
}

void ORXFUN_GetCurrentLockedCarrierInfo(ORXFUN_CarrierInfo* info) {
    if (info) *info = stLockedCarrierInfo;
}

void ORXFUN_FreeTVRADIOServiceGlobalInfo(void) {
    ORXOS_MutexGuard guard(ScanListLock());
    FreeCarrierListsLocked();
}

void ORXFUN_TakeCollectedCarrierLists(u32 instance, u16 tpIndex) {
    ORXOS_MutexGuard guard(ScanListLock());
    FreeCarrierListsLocked();
    u16 tv = 0, radio = 0;
    ORXDBIF_GetSpecificTpServiceList(instance, tpIndex, &tv, ORXDB_MODE_TV, &pstTVServiceInfo);
    ORXDBIF_GetSpecificTpServiceList(instance, tpIndex, &radio, ORXDB_MODE_RADIO, &pstRadioServiceInfo);
    gui2TotalTVServices = static_cast<u16>(gui2TotalTVServices + tv);
    gui2TotalRadioServices = static_cast<u16>(gui2TotalRadioServices + radio);
}

u32 ORXFUN_TakeAwaitedCarrierNotice(void) { return gbCarrierNoticeAwaited.exchange(0); }

void ORXFUN_ScanNoticeLost(void) {
    ORX_TRACE_ERR("scan: carrier notice lost (UI queue full)\n");
    gbCarrierNoticeAwaited.store(1);
}

u16 ORXFUN_GetCurrentCarrierInfo(ORXDB_TransponderInfo* tp) {
    if (!tp) return 0;
    if (ORXFUN_IsDataBaseEmpty()) {
        tp->ui4Frequency = kHomeFrequencyKhz;
        tp->ui4SymbolRate = kHomeSymbolRate;
        tp->ui1Modulation = static_cast<u8>(kHomeModulation);
        return 0;
    }
    const u16 index = ORXDB_GetCurrentTransponderID();
    ORXDB_GetTransponderInfo(gi4OpenHandl, index, tp);
    return index;
}

u32 ORXFUN_GetCarrierInfoByTPIndex(ORXDB_TransponderInfo* tp, u16 index) {
    if (!tp) return ORX_FAIL;
    return ORXDB_GetTransponderInfo(gi4OpenHandl, index, tp) == ORX_OK ? (u32)ORX_OK : (u32)ORX_FAIL;
}

u16 ORXFUN_GetTotalNoOfTPsInDatabase(void) {
    u16 count = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&count);
    return count;
}

}  // extern "C"
