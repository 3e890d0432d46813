// Service switching: PVR permission, the switch request, the PIN-given state, the starts.
#include "app/service_switching.h"

#include <string.h>

#include "app/bootprocess.h"
#include "app/pvr_services.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/ui_service_lists.h"
#include "db/db_facade.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/string_ids.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/program_exports.h"

namespace {

// The database's password status around a re-tune of the service whose PIN was given.
constexpr u32 kPasswordStatusTuning = 1u;
constexpr u32 kPasswordStatusTuned = 2u;
// A stored sort mode of 0 is never passed to ORXDB_BuildAllList here; the boot code puts the
// channel-number sort in its place.
constexpr u32 kNoSortMode = 0u;
constexpr u32 kChannelNumberSort = 1u;
constexpr u32 kBootOnHomeChannel = 1u;
constexpr u16 kLcnNumberMask = 0x3FFFu;   // 14 bits of the number; bit 15 marks it valid

// Base of every switch in this file. Fields not set here go out as 0, and the service mode is the
// one current at this moment, so a caller that changes the mode must do so before it builds the
// request.
ORXDB_SwitchRequest Request(u32 type, u16 index) {
    ORXDB_SwitchRequest request;
    memset(&request, 0, sizeof request);
    request.ui4ServiceMode = ORXDB_GetCurrentServiceMode();
    request.ui4SwitchType = type;
    request.ui4AvHandle = gui4AVInstHandle;
    request.ui2ActiveIndex = index;
    request.ui1VideoFreeze = static_cast<u8>(ORXAPP_UBGetVidFreeze());
    return request;
}

u32 BootChannelType() { return ORXDVBCFUN_DefaultBootChannelType(); }

// Makes the transponder current and tunes it; the settings keep the carrier only when the
// tuner accepted it. The switch is attempted whatever the tuner said.
void TuneTransponder(u16 transponder) {
    ORXDB_SetCurrentTransponderID(transponder);
    ORXDB_TransponderInfo tp;
    memset(&tp, 0, sizeof tp);
    ORXDB_GetTransponderInfo(gi4OpenHandl, transponder, &tp);
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof tune);
    // The general scan parameters go in first and the transponder's own values then replace them;
    // in the other order the defaults could overwrite the carrier being tuned.
    ORXDVBCFUN_FillDVBCAutoScanParams(&tune, nullptr);
    tune.ui4Frequency = tp.ui4Frequency;
    tune.ui4Frequency2 = tp.ui4Frequency;
    tune.ui4SymbolRate = tp.ui4SymbolRate;
    tune.ui4Modulation = tp.ui1Modulation;
    tune.aui4Delivery[0] = tp.ui4Fec;
    tune.aui4Delivery[2] = tp.ui4Polarisation;
    const u32 rc = ORXDEMOD_ManualScan(0, &tune);
    if (rc == 0) {
        ORXAPP_UBSetFrequency(tp.ui4Frequency);
        ORXAPP_UBSetSymbolRate(tp.ui4SymbolRate);
        ORXAPP_UBSetQAM(tp.ui1Modulation);
    } else {
        ORX_TRACE_CALL_FAILED("ORXDEMOD_ManualScan", rc);
    }
    // Selected again after the tune, so this transponder is the current one for the list builds
    // and the switch that follow, whether or not the tuner accepted it.
    ORXDB_SetCurrentTransponderID(transponder);
}

// The boot switch's lists for a start on the last transponder: the last sort (channel-number
// sort after a failed tune or without one), the genre mode that was active, the last mode.
int RebuildForLastTransponder(u32 genre) {
    // A stored sort of 0 builds with sort 1; any other value is used as it is. When a genre was
    // active, a second build in bouquet mode narrows the list, and its result replaces that of the
    // first.
    const u32 sort = ORXDB_GetCurrentSortMode();
    int rc = ORXDB_BuildAllList(sort == kNoSortMode ? kChannelNumberSort : sort);
    if (genre != ORXDB_ALL_GENRES) {
        rc = ORXDB_SetBuildMode(ORXDB_BUILD_BOUQUET, ORXDB_GetCurrentSortMode(), ORXDB_GetCurrentFavMode(), genre);
    }
    ORXDB_SetCurrentServiceMode(ORXDB_GetLastWatchedServiceMode());
    return rc;
}

// Picks the first service after a start: the home channel or the last watched one by index, or the
// first available when that index is ORXFUN_NO_INDEX. Each switch is forced, because at start-up
// the index may equal the watched one and would otherwise be skipped.
int BootSwitchNow(u16 home) {
    if (BootChannelType() == kBootOnHomeChannel) {
        if (home == ORXFUN_NO_INDEX) return ORXFUN_ServiceSwitchHandling(0, ORXDB_SWITCH_FIRST_AVAILABLE, 1);
        return ORXFUN_ServiceSwitchHandling(home, ORXDB_SWITCH_SPECIFIC, 1);
    }
    const u16 last = DBIF_GetLastWatchServiceIndexForCurrentMode();
    if (last == ORXFUN_NO_INDEX) return ORXFUN_ServiceSwitchHandling(0, ORXDB_SWITCH_FIRST_AVAILABLE, 1);
    return ORXFUN_ServiceSwitchHandling(last, ORXDB_SWITCH_SPECIFIC, 1);
}

// The other mode's service count; from the normal list when a filtered one has none.
u16 OtherModeServices(u32 other) {
    u16 n = ORXFUN_GetTotalNoOfServicesForGivenServiceMode(other);
    const u32 build = ORXDB_GetCurrentBuildMode();
    if (n == 0 && (build == ORXDB_BUILD_FAVOURITE || build == ORXDB_BUILD_GENRE || build == ORXDB_BUILD_BOUQUET)) {
        n = ORXDB_GetNoOfBuildModeServices(ORXDB_BUILD_NORMAL, other);
    }
    return n;
}

void ShowRadioPicture(u32 mode) {
    // The swap goes on when the still picture cannot be shown or cleared.
    if (mode == ORXDB_MODE_RADIO) Orvex_Radio_iframe(0);
    else Orvex_Clear_Radio_Iframe();
}

}  // namespace

extern "C" {

// 1 from the moment a PIN was accepted for the watched service until a switch to another one
// clears it. While it is set, ORXFUN_ServiceSwitchHandling turns its request into a re-tune of the
// same service, so entry points that move elsewhere clear it first.
u32 gbPWDGiveFlag = 0;

u32 ORXFUN_GetPassGivenStatusForLockedService(void) { return gbPWDGiveFlag; }

void ORXFUN_SetPassGivenStatusForLockedService(u32 flag) { gbPWDGiveFlag = flag; }

int ORXFUN_ServiceSwitchHandling(u16 index, u32 type, u32 force) {
    const u16 watched = ORXDB_GetCurrentWatchingASLIndex();
    // An unforced request for the watched index is already fulfilled and succeeds without asking
    // the PVR. A TV/radio swap goes on even then, since its purpose is to change the mode, not the
    // index.
    if (force == 0 && index == watched && type != ORXDB_SWITCH_TV_RADIO_SWAP) return ORX_OK;
    // Asked before the request is built, so a refusal leaves the database and the password status
    // as they were.
    if (!ORXAPP_PvrSwitchAllowed(watched, index)) return ORX_FAIL;
    ORXDB_SwitchRequest request = Request(type, index);
    // Read once into a local, so the tuning status set before the switch is always followed by the
    // tuned status, even if the flag changes meanwhile. The second status is set whatever the
    // switch returned.
    const bool pinGiven = gbPWDGiveFlag != 0;
    if (pinGiven) {
        request.ui4SwitchType = ORXDB_SWITCH_SAME;
        ORXDB_SetPasswordStatus(kPasswordStatusTuning);
    }
    const int rc = DBIF_SwitchToService(&request);
    if (pinGiven) ORXDB_SetPasswordStatus(kPasswordStatusTuned);
    return rc;
}

int ORXFUN_ServiceSwitchHandling2SpecificService(u16 index, u32 force) {
    // Without this, a PIN given for the previous service would turn the request into a switch to
    // the same service.
    gbPWDGiveFlag = 0;
    return ORXFUN_ServiceSwitchHandling(index, ORXDB_SWITCH_SPECIFIC, force);
}

int ORXFUN_ServiceSwitchHandling2AlternateService(u16 index, u32 force) {
    gbPWDGiveFlag = 0;
    return ORXFUN_ServiceSwitchHandling(index, ORXDB_SWITCH_TV_RADIO_SWAP, force);
}

int ORXFUN_SameServiceSwitching(void) {
    // Force must be 1: the index is the watched one, and an unforced call would return at once
    // without tuning.
    return ORXFUN_ServiceSwitchHandling(ORXDB_GetCurrentWatchingASLIndex(), ORXDB_SWITCH_SAME, 1);
}

int ORXFUN_ServiceSwitchHandlingForLockedService(void) {
    // Set before the switch, which reads it to mark the request as unlocked by PIN; it stays set
    // afterwards.
    gbPWDGiveFlag = 1;
    return ORXFUN_SameServiceSwitching();
}

int ORXFUN_SwitchToLastWatchedService(u32 banner) {
    gbPWDGiveFlag = 0;
    ORXGEN_SetPasswordBannerStatusForLockedService(0);
    const u16 last = ORXDB_GetLastWatchServiceIndex(ORXDB_GetCurrentServiceMode());
    const int rc = ORXFUN_ServiceSwitchHandling(last, ORXDB_SWITCH_SPECIFIC, 1);
    // Only the value 1 asks for the banner, and not during a playback. The switch's result does
    // not matter for it.
    if (banner == 1 && !ORXAPP_PvrIsPlaying()) ORXGEN_DrawChannelBanner();
    return rc;
}

// Finds the neighbour first, because the PVR rule needs the target index, and clears the PIN state
// only once the switch is allowed. Any type other than ORXDB_SWITCH_PREVIOUS looks up the next
// service. The request goes straight to the database, without the same-index shortcut of
// ORXFUN_ServiceSwitchHandling.
int ORXFUN_SwitchToPreviousNextServices(u32 type) {
    const u16 watched = ORXDB_GetCurrentWatchingASLIndex();
    ORXDB_SwitchRequest request = Request(type, 0);
    const u32 target = type == ORXDB_SWITCH_PREVIOUS ? ORXDBIF_GetPreviousServiceIndex(&request)
                                                     : ORXDBIF_GetNextServiceIndex(&request);
    if (!ORXAPP_PvrSwitchAllowed(watched, static_cast<u16>(target))) return ORX_FAIL;
    gbPWDGiveFlag = 0;
    return DBIF_SwitchToService(&request);
}

// Goes directly to the database switch: the PVR is not asked and the PIN state is neither read nor
// changed.
int ORXDB_Switch2SameService(void) {
    const ORXDB_SwitchRequest request = Request(ORXDB_SWITCH_SAME, 0);
    return DBIF_SwitchToService(&request);
}

// Takes the result of one of the switch operations above; ORX_LOCKED is the one value that calls
// for the PIN box.
u32 ORXFUN_IsNeededPWDDlgForLockedService(int result) { return result == ORX_LOCKED; }

int ORXFUN_StartAudioVideo(u32 boot, u32 rebuild, u32 banner) {
    // With no services stored this counts as success, and neither a tune nor a banner follows.
    if (ORXFUN_IsDataBaseEmpty()) return ORX_OK;
    const int rc = ORXFUN_StartAV(boot, rebuild);
    if (banner == 1) ORXGEN_DrawChannelBanner();
    return rc;
}

// Stops a running scan, tunes the chosen transponder, then forces the switch. With boot 0 it
// returns to the last transponder and the watched index. With boot 1 it takes the home channel and
// its transponder if that is the configured start, else transponder 0.
int ORXFUN_StartAV(u32 boot, u32 rebuild) {
    ORXDEMOD_ScanStop(0);
    if (rebuild == 1) ORXDB_BuildAllList(kChannelNumberSort);
    const bool home = boot == 1 && BootChannelType() == kBootOnHomeChannel;
    u16 homeIndex = ORXFUN_NO_INDEX;
    u16 transponder = 0;
    if (home) ORXFUN_GetBootChannelParams(&homeIndex, &transponder);
    else if (boot == 0) transponder = ORXDB_GetLastTransponderID();
    TuneTransponder(transponder);
    ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    if (BootChannelType() != kBootOnHomeChannel && rebuild == 1) ORXDB_BuildAllList(kChannelNumberSort);
    u32 type = ORXDB_SWITCH_SPECIFIC;
    // A boot start names a specific service only when the home channel was found; every other boot
    // start takes the first available one. With boot 0 the type stays specific.
    if (boot == 1 && !(home && homeIndex != ORXFUN_NO_INDEX)) type = ORXDB_SWITCH_FIRST_AVAILABLE;
    const u16 index = home ? homeIndex : ORXDB_GetCurrentWatchingASLIndex();
    return ORXFUN_ServiceSwitchHandling(index, type, 1);
}

int ORXFUN_BootupServiceSwitch(u32 switchNow) {
    // Read before the lists are rebuilt, so that RebuildForLastTransponder can restore the genre
    // that was active on entry.
    const u32 genre = ORXDB_GetCurrentGenreMode();
    ORXDEMOD_ScanStop(0);
    u16 home = ORXFUN_NO_INDEX;
    u16 transponder = 0;
    int lists = ORX_OK;
    if (BootChannelType() == kBootOnHomeChannel) {
        const u32 sort = ORXDB_GetCurrentSortMode();
        // The home channel is looked up as an index into the service list, so the list has to be
        // built before ORXFUN_GetBootChannelParams runs.
        lists = ORXDB_BuildAllList(sort == kNoSortMode ? kChannelNumberSort : sort);
        ORXFUN_GetBootChannelParams(&home, &transponder);
    } else {
        transponder = ORXDB_GetLastTransponderID();
    }
    TuneTransponder(transponder);
    if (BootChannelType() == kBootOnHomeChannel) {
        lists = ORXDB_SetBuildMode(ORXDB_BUILD_NORMAL, kChannelNumberSort, ORXDB_ALL_FAVOURITES, ORXDB_ALL_GENRES);
        ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    } else {
        lists = RebuildForLastTransponder(genre);
    }
    // With switchNow 0 the lists and the tuner are ready but no service is started, and the caller
    // gets the result of the last list build.
    if (switchNow == 0) return lists;
    return BootSwitchNow(home);
}

u32 ORXFUN_GetBootChannelParams(u16* index, u16* transponder) {
    // Both outputs get their "not found" values first, so a caller may use them after an answer of
    // 0: no index, and transponder 0. Either pointer may be null.
    if (index) *index = ORXFUN_NO_INDEX;
    if (transponder) *transponder = 0;
    u16 found = ORXFUN_NO_INDEX;
    const u16 number = static_cast<u16>(ORXDVBCFUN_DefaultHomeCHNum());
    if (ORXFUN_GetASLIndexByLCNNumber(&found, number, ORXDB_GetCurrentServiceMode()) != ORX_OK ||
        found == ORXFUN_NO_INDEX) {
        return 0;
    }
    ORXDB_ServiceInfo service;
    if (ORXFUN_GetServiceInfoByASL(&service, found) != ORX_OK) return 0;
    if (index) *index = found;
    if (transponder) *transponder = service.ui2TpIndex;
    return 1;
}

u32 ORXFUN_IsWatchingBootChannel(void) {
    ORXDB_ServiceInfo service;
    if (ORXFUN_GetCurrentServiceInfo(&service) != ORX_OK) return 0;
    // The stored number carries its valid mark in bit 15, so it is masked before the comparison:
    // 0x8065 becomes 0x0065, channel 101.
    return (service.ui2Lcn & kLcnNumberMask) == ORXDVBCFUN_DefaultHomeCHNum();
}

u32 ORXFUN_StopServiceDecoding(u32 instance) { return ORXDBIF_StopServiceDecode(instance); }

u32 ORXFUN_StopAV(void) { return ORXDBIF_StopServiceDecode(gi4OpenHandl); }

// Refuses with a message while recording or when the other mode has no services. Otherwise it
// clears the PIN state, swaps the radio picture, switches and rebuilds the list for the other
// mode. Those checks come first so that a refusal leaves picture, list and PIN state untouched.
int ORXFUN_TV2RADIOSwitching(u32 /*ignored*/, u16* count) {
    if (ORXAPP_PvrIsRecording()) {
        ORXGENUI_DrawPVRStatusMessages(ORXSTR_CANNOT_TOGGLE_TV_RADIO);
        return ORX_FAIL;
    }
    const u32 other = ORXFUN_GetAlternateCurrentServiceMode();
    if (OtherModeServices(other) == 0) {
        ORXGENUI_ShowNoServiceErrorMessage();
        return ORX_FAIL;
    }
    const u32 build = ORXDB_GetCurrentBuildMode();
    u32 type = ORXDB_SWITCH_TV_RADIO_SWAP;
    // A favourite or genre list is rebuilt for the other mode before the switch, which then goes
    // to a specific index, read only after that rebuild. In the other build modes, bouquet
    // included, the database makes the swap itself.
    if (build == ORXDB_BUILD_FAVOURITE || build == ORXDB_BUILD_GENRE) {
        ORXFUN_BuildGenreServiceList(other == ORXDB_MODE_RADIO ? ORXDB_GetRadioGenreType() : ORXDB_ALL_GENRES, count);
        type = ORXDB_SWITCH_SPECIFIC;
    }
    gbPWDGiveFlag = 0;
    ORXGEN_SetPasswordBannerStatusForLockedService(0);
    ShowRadioPicture(other);
    const int rc = ORXFUN_ServiceSwitchHandling(ORXDB_GetCurrentWatchingASLIndex(), type, 1);
    // A locked service counts as switched here: the list is still rebuilt, and ORX_LOCKED goes
    // back to the caller, who can then ask for the PIN. If that rebuild fails, its error is
    // returned instead.
    if (rc != ORX_OK && rc != ORX_LOCKED) return rc;
    const u32 built = ORXFUN_ServiceListBuildHandling(other, count, 0);
    return built != ORX_OK ? static_cast<int>(built) : rc;
}

int ORXFUN_TVToRadioSwitchHandling(void) {
    u16 count = 0;
    const int rc = ORXFUN_TV2RADIOSwitching(0, &count);
    // The banner is requested after a refused or failed swap too; the count from the list build is
    // not passed on.
    ORXGEN_DrawChannelBanner();
    return rc;
}

}  // extern "C"
