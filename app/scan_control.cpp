// Scan control: the cable defaults and the tuning tests.
#include "app/scan_control.h"

#include <string.h>

#include "app/app_timescale.h"
#include "platform/os/task.h"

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

u32 ORXFUN_IsSignalAvailableForOTA(void) {
    ORXDEMOD_ScanStop(0);
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof tune);
    tune.ui4Frequency = ORXFUN_GetOTAFrequency();
    tune.ui4Frequency2 = tune.ui4Frequency;
    tune.ui4SymbolRate = ORXFUN_GetOTASymbolRate();
    tune.ui4Modulation = ORXFUN_GetOTAModulation();
    tune.aui4Delivery[kFecTypeWord] = ORXDVBCFUN_FEC_TYPE_CABLE;
    TRACE_Print("stDemParams.enModulation = %d\n", (int)tune.ui4Modulation);
    TRACE_Print("stDemParams.ui4FreqKhz = %d\n", (int)tune.ui4Frequency);
    TRACE_Print("stDemParams.ui4SymbolRate = %d\n", (int)tune.ui4SymbolRate);
    const u32 accepted = ORXDEMOD_ManualScan(0, &tune) == 0;
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(kLockWaitMs));
    ORXDEMOD_TuneParams status;
    memset(&status, 0, sizeof status);
    const u32 locked = accepted && ORXDEMOD_GetStatus(0, &status) == 0 && status.ui4LockStatus == ORXDEMOD_LOCKED;
    TRACE_Print("%s\n", locked ? "Tuner_State_Locked" : "Tuner_State_UnLocked");
    return locked;
}

}  // extern "C"
