// Scan control's compiled-in cable defaults (home carrier, OTA carrier and PID, numbering of
// services without a channel number, versions), the fill of a tuning record from them or from
// a manual-scan request, and the tuning tests other screens use. The scan itself (start, NIT
// carrier walk, end) joins this file with the scans. Every operation runs in its caller's task.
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
// The OTA carrier (306,000 kHz, 6,875 kS/s, 64-QAM, FEC type 5) tuned, its lock read one
// second later: 1 locked, else 0. Caller's task (the start-up check in the main thread).
u32 ORXFUN_IsSignalAvailableForOTA(void);

#ifdef __cplusplus
}
#endif

#endif
