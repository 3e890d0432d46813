// Scan control: the automatic and manual scans of the functional layer (start, NIT carrier
// walk, end, store), the scan state the scan screens read, the compiled-in cable defaults
// (home carrier, OTA carrier and PID, numbering of services without a channel number,
// versions), the fill of a tuning record from them or from a manual-scan request, and the
// tuning tests other screens use.
//
// Tasks: the scan operations run in the UI task (the scan screen, dialog 4); the database
// callback (app/db_callbacks.h) only replaces the carrier's service lists and adds to the
// totals in a database task, under the scan's one lock (the carrier lists and totals), and
// posts the carrier notices below. Every other operation runs in its caller's task.
#ifndef ORX_APP_SCAN_CONTROL_H
#define ORX_APP_SCAN_CONTROL_H

#include "platform/hal/demod_manager.h"
#include "platform/os/os_types.h"

// The manual scan's request (five words).
struct ORXAPP_AutoScanParams {
    u32 ui4NITMode;        // 1 follow the NIT, 0 the one carrier
    u32 ui4UseDefaults;    // 0: the words below hold the user's values
    u32 ui4Frequency;      // kHz
    u32 ui4SymbolRate;     // kS/s
    u32 ui4Modulation;     // ORXDEMOD_Modulation
};
static_assert(sizeof(ORXAPP_AutoScanParams) == 20, "ORXAPP_AutoScanParams size");

#define ORXDVBCFUN_FEC_TYPE_CABLE 5u

// The scan notice (class 7, code 0, source 4) that the database callback posts to the UI
// task, by its data0: the carrier's collection completed, it failed, or the network filter
// refused the NIT (which ends the scan as failed).
#define ORXFUN_SCAN_NOTICE_CARRIER_DONE 1u
#define ORXFUN_SCAN_NOTICE_CARRIER_FAILED 2u
#define ORXFUN_SCAN_NOTICE_REFUSED 3u

// Results of the scan operations.
#define ORXFUN_SCAN_GOES_ON 0u   // a collection runs; its notice will come
#define ORXFUN_SCAN_ENDED 1u     // the scan was ended (ORXFUN_StopAutoScan ran)

// Five words of a carrier: frequency (kHz), symbol rate (kS/s), modulation, and the fourth and
// fifth words of the NIT entry or tuning record.
struct ORXFUN_CarrierInfo {
    u32 ui4Frequency;
    u32 ui4SymbolRate;
    u32 ui4Modulation;
    u32 ui4Word4;
    u32 ui4Word5;
};
static_assert(sizeof(ORXFUN_CarrierInfo) == 20, "ORXFUN_CarrierInfo size");

struct ORXDB_TransponderInfo;
struct ORXDB_ServiceInfo;

#ifdef __cplusplus
extern "C" {
#endif

// 1 from the main menu's "Auto Tune" until the scan ends: direct channel entry stays shut.
extern u32 IsAtuoScanInitiated;

// Constants.
u32 ORXDVBCFUN_DefaultFreq(void);                 // 306000 kHz
u32 ORXDVBCFUN_DefaultOTAFreq(void);              // 306000 kHz
u32 ORXFUN_GetOTAFrequency(void);                 // 306000 kHz
u32 ORXDVBCFUN_Defaultsymbolrate(void);           // 6875 kS/s
u32 ORXFUN_GetOTASymbolRate(void);                // 6875 kS/s
u32 ORXDVBCFUN_DefaultModulation(void);           // 7 (64-QAM)
u32 ORXFUN_GetOTAModulation(void);                // 7
u32 ORXDVBCFUN_DefaultFecrate(void);              // 0
u32 ORXDVBCFUN_DefaultFecType(void);              // 5
u32 ORXDVBCFUN_DefaultHomeCHNum(void);            // 1: the home channel's number
u32 ORXDVBCFUN_DefaultTVDummyLCNNum(void);        // 1001
u32 ORXDVBCFUN_DefaultRadioDummyLCNNum(void);     // 2001
u32 ORXDVBCFUN_DefaultHomeOTAPID(void);           // 8177
u16 ORXFUN_GetDefaultOTAPID(void);                // 0x1FF1
u32 ORXDVBCFUN_DefaultBootChannelType(void);      // 1: start on the home channel
u32 ORXDVBCFUN_BootUpInstallationNeeded(void);    // 0
u32 ORXFUN_GetSoftwareOUIID(void);                // 0x515A
u32 ORXAPP_GetHarwareMajorVersion(void);          // 65
u32 ORXAPP_GetHarwareMinorVersion(void);          // 4
u32 ORXAPP_GetSoftwareVersion(void);              // 272

// Kept without a caller: the loader's versions are not read through these, and a modulation
// change is always taken as one (1).
void ORXFUN_GetHWMajorVersionFromLoader(void);
void ORXFUN_GetHWMinorVersionFromLoader(void);
void ORXFUN_GetLoaderMajorVersionFromLoader(void);
void ORXFUN_GetLoaderMinorVersionFromLoader(void);
u32 ORXFUN_CheckModulationChange(void);

// Application modulation 5..9 to the loader's 0..4; any other code to 2.
u32 ConvertAppMod_To_LoaderOTAModulation(u32 modulation);

// The home carrier with FEC type 5 in `tune`; then, for a request whose ui4UseDefaults is 0,
// its frequency (both words), symbol rate and modulation. `request` may be null.
void ORXDVBCFUN_FillDVBCAutoScanParams(ORXDEMOD_TuneParams* tune, const ORXAPP_AutoScanParams* request);
u32 ORXFUN_FillAutoScanParams(ORXDEMOD_TuneParams* tune, const ORXAPP_AutoScanParams* request);   // 0
// 1 when frequency, symbol rate and modulation are the home carrier's; 0 also for null.
u32 ORXFUN_IsHomeFrequency(const ORXDEMOD_TuneParams* tune);
// Tunes the home carrier, waits a second (scaled by the time factor) and answers 1 when the
// tuner accepted and reports lock. Blocks its caller (the start-up thread).
u32 ORXFUN_CheckSignalAvailabilityForNITDetection(void);
// Tunes the OTA carrier (306000 kHz, 6875 kS/s, 64-QAM), waits a second and answers 1 on lock.
u32 ORXFUN_IsSignalAvailableForOTA(void);
// Re-tunes the current transponder; 1 when the tuner accepted the request (no lock wait).
u32 ORXFUN_IsSignalAvailable(void);
// The signal meters' test tuning: the request's values (or the defaults); a symbol rate below
// 3000 answers 0 without tuning; else 1 when the tuner accepted.
u32 ORXFUN_DoManualScanForSignalStrength(const ORXAPP_AutoScanParams* request);

// ---- The scan (UI task) ----

// Starts a scan: `request` null is a NIT scan from the home carrier. ORXFUN_SCAN_GOES_ON when
// the carrier's collection was started (its notice follows), ORXFUN_SCAN_ENDED when the tuner
// refused it: the scan was then ended as failed with ORXFUN_StopAutoScan(1).
u32 ORXFUN_StartAutoScan(const ORXAPP_AutoScanParams* request);
// The NIT walk after a carrier notice: tunes the next listed carrier that locks (600 ms each,
// scaled) and starts its collection (ORXFUN_SCAN_GOES_ON), or ends the scan when every entry
// was handled or failed (success) or the NIT lists none (failure): ORXFUN_SCAN_ENDED for an
// empty NIT, ORXFUN_SCAN_GOES_ON otherwise (the Part's 0). `dialog` is not read.
u32 ORXFUN_StartNITScan(void* dialog);
// Ends the scan: the state reset, bouquet monitoring stopped, the PIN-given flag cleared, the
// scan screen told (ORXAPP_AUTOSCAN_DialogUIHandling: it saves on success and closes all
// dialogs), audio and video started, the carrier lists freed, no-signal processing on.
void ORXFUN_StopAutoScan(u32 failed);
// Stores the result of a successful scan (lists built with numbers from 1001/2001, the NIT
// version, genres, all flash lists): the save's result.
int ORXFUN_SaveDataBaseAfterTuningCompleted(void);
// Dialog 4's exit: when it closes while a scan runs (closed from outside, a wake-up action or
// standby), resets the scan state as the end of a scan does, clears the PIN-given flag, stops
// the collection and, after a NIT scan, builds and saves what was already stored, so the box
// is never left with its channels deleted and nothing saved. Nothing when no scan runs.
void ORXFUN_AutoScanDialogExitHandling(void);
// Dialog 4's one-second timer: when the carrier being collected has made no progress for the
// sum of its collection's steps (SDT, PAT, the PMT batches, the NIT), its collection is
// stopped, traced, and ORXFUN_SCAN_NOTICE_CARRIER_FAILED answered: the screen goes on as for
// that notice; a late notice of that carrier is then dropped. 0 otherwise.
u32 ORXFUN_CheckScanCarrierProgress(void);
// The end of a scan's queue handling, for the scan screen in place of trashing the UI task's
// queue: queued keys and timer messages are discarded, a wake-up action or PVR notice found
// there is posted again (in order), and every dropped payload is released.
void ORXFUN_DiscardQueuedMessagesAtEndOfScan(void);
// Re-scan of a stored carrier (a service-list change with SDT monitoring off): popup 451 and
// the scan screen on that carrier alone.
void ORXFUN_StartManualScanForGivenCarrierIndex(u16 transponder);
// Records a NIT version that asks for a new scan and posts the scan's pseudo-key.
void ORXFUN_NITVersionChangedHandling(u8 version);

// The scan state (any task reads; the UI task writes).
u32 ORXFUN_GetNITModeStatus(void);          // 1 NIT scan, 0 single carrier
u32 ORXFUN_GetTuningStatus(void);           // 1 while a scan runs
u16 ORXFUN_GetNoOfCarriersCollected(void);
u16 ORXFUN_GetNoOfLockFailedCarriersCollected(void);
u16 ORXFUN_GetTotalNumberOfTVServices(void);
u16 ORXFUN_GetTotalNumberOfRadioServices(void);
u16 ORXFUN_GetTotalNoOfCarriersinNIT(void);
// Carriers collected x 100 / carriers listed, capped at 100; 0 when either is 0.
u32 ORXFUN_GetPercentageForTuningProgress(void);
// The five words of the carrier tuned last; nothing for null.
void ORXFUN_GetCurrentLockedCarrierInfo(ORXFUN_CarrierInfo* info);
// Frees the TV and radio service lists of the carrier collected last.
void ORXFUN_FreeTVRADIOServiceGlobalInfo(void);
// Database task (event 1): replaces the carrier's lists with those of transponder `tpIndex`
// and adds their counts to the totals, under the scan's lock.
void ORXFUN_TakeCollectedCarrierLists(u32 instance, u16 tpIndex);
// Database task: 1 when a carrier notice is awaited (and consumes it), 0 for a late notice of
// a carrier the progress check already failed, or outside a scan.
u32 ORXFUN_TakeAwaitedCarrierNotice(void);
// Database task: the taken notice could not be posted (full UI queue); the progress check
// fails the carrier in its place.
void ORXFUN_ScanNoticeLost(void);

// Stored transponders: with an empty database the home carrier's values and 0; else the
// current transponder's record and index.
u16 ORXFUN_GetCurrentCarrierInfo(ORXDB_TransponderInfo* tp);
u32 ORXFUN_GetCarrierInfoByTPIndex(ORXDB_TransponderInfo* tp, u16 index);
u16 ORXFUN_GetTotalNoOfTPsInDatabase(void);

#ifdef __cplusplus
}
#endif

#endif
