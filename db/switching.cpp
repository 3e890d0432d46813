// Service switching and the index arithmetic of the active list.
#include "db/switching.h"

#include <string.h>

#include "db/app_services.h"
#include "db/manager_ops.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "platform/hal/demod_manager.h"

extern "C" {
// While this is 1, ORXDB_TransponderIDChecking starts table collection even for a service on the
// transponder already current, which it would otherwise leave alone. Both of its start branches
// clear it, so one successful check uses the mark up.
u8 ui1IsFirstSwitch = 1;
}

namespace {

const u32 kQueryVolumeType = 2;
const u32 kQueryHdEvent = 6;
const u32 kVolumePerService = 1;
const u32 kVolumeForAll = 0;
const u32 kDefaultFecType = 5;
const u16 kVideoTypeMpeg4 = 16;
const u16 kVideoTypeH264 = 27;

// The audio mode applied last, so the output's stereo mode changes only when it must.
u8 gui1LastAudioMode = 0;

bool StoreReady() { return ORXDB_GetTSDBPartition() != nullptr && gpui1TSDPartionArray != nullptr; }
// A missing user record counts as an empty database. ORXDBIF_SwitchToService relies on this:
// passing its empty check also proves gpstUserDBInfoStruct is not null.
u32 StoredServices() { return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredServices : 0; }

u16 ActiveCount(u32 mode) {
    if (!gpstUserDBInfoStruct) return 0;
    return mode == ORXDB_MODE_TV ? gpstUserDBInfoStruct->ui2ActiveTv : gpstUserDBInfoStruct->ui2ActiveRadio;
}

// Returns a reference into the user record, so assigning to the result changes the stored index.
// There is no null check here; the caller must have ruled out a missing record first. LastIndexOf
// works the same way.
u16& CurrentIndexOf(u32 mode) {
    return mode == ORXDB_MODE_TV ? gpstUserDBInfoStruct->ui2CurrentTv : gpstUserDBInfoStruct->ui2CurrentRadio;
}

u16& LastIndexOf(u32 mode) {
    return mode == ORXDB_MODE_TV ? gpstUserDBInfoStruct->ui2LastTv : gpstUserDBInfoStruct->ui2LastRadio;
}

// Folds every mode other than TV into radio, matching the way ActiveCount and the index accessors
// choose, so a count and the records read with it come from the same part.
u32 PartOf(u32 mode) { return mode == ORXDB_MODE_TV ? ORXDB_MODE_TV : ORXDB_MODE_RADIO; }

// A position whose record cannot be found or read counts as skipped, so StepIndex passes over it
// instead of stopping on an entry that could not be presented.
bool IsSkippedAt(u16 index, u32 mode, u32 avHandle) {
    u16 n = 0;
    ORXDB_ServiceInfo svc;
    if (ORXDB_GetRecordIndexByASL(index, mode, &n) != ORX_OK || ORXDB_GetServiceInfo(avHandle, n, &svc) != ORX_OK) {
        return true;
    }
    return (svc.ui1Flags62 & ORXDB_SVC_FLAG_SKIPPED) != 0;
}

// Walks from `index` one way through the mode's part to the first service not skipped; the
// far end is taken without the test, and stepping off an end wraps to the other one. An
// index outside the part counts as the end it wraps from.
u16 StepIndex(u16 index, u32 mode, u32 avHandle, bool forward) {
    u32 part = PartOf(mode);
    u16 count = ActiveCount(part);
    // An empty part has to leave here, because count - 1 below would wrap to 65535.
    if (count == 0) return ORX_NO_INDEX16;
    const u16 last = (u16)(count - 1);
    if (index >= count) index = forward ? last : 0;
    if (forward) {
        if (index == last) return 0;
        for (u16 c = (u16)(index + 1); c < last; ++c) {
            if (!IsSkippedAt(c, part, avHandle)) return c;
        }
        return last;
    }
    if (index == 0) return last;
    // The unsigned counter cannot run below 0: index 0 has already returned, and the loop ends
    // before testing position 0.
    for (u16 c = (u16)(index - 1); c > 0; --c) {
        if (!IsSkippedAt(c, part, avHandle)) return c;
    }
    return 0;
}

// The index a request names, in `*mode` (changed to the other mode for the swap).
u16 ResolveIndex(const ORXDB_SwitchRequest& request, u32* mode) {
    switch (request.ui4SwitchType) {
    case ORXDB_SWITCH_FIRST_AVAILABLE: return ORXDB_GetAvailableServiceIndex(*mode);
    case ORXDB_SWITCH_PREVIOUS: return ORXDB_GetPreviousServiceIndex(*mode, request.ui4AvHandle);
    case ORXDB_SWITCH_NEXT: return ORXDB_GetNextServiceIndex(*mode, request.ui4AvHandle);
    case ORXDB_SWITCH_SPECIFIC: return ORXDB_GetSpecificServiceIndex(*mode, request.ui2ActiveIndex);
    case ORXDB_SWITCH_SAME: return ORXDB_GetSameServiceIndex(*mode);
    case ORXDB_SWITCH_TV_RADIO_SWAP: {
        // The call switches the current service mode as a side effect, and the next line reads
        // that new mode back for the caller, so the two must stay in this order.
        // ORXDBIF_SwitchToService undoes the mode change if the index leads nowhere.
        u16 index = ORXDB_GetAlternateServiceIndex(*mode);
        *mode = ORXDB_GetCurrentServiceMode();
        return index;
    }
    case ORXDB_SWITCH_LAST_WATCHED: return ORXDB_GetLastWatchServiceIndex(*mode);
    default: return 0;
    }
}

// Builds the tuning request from the stored transponder record. A missing record or a refused scan
// is only traced; the caller gets no result, so it carries on in either case.
void Retune(const ORXDB_ServiceInfo& svc) {
    ORXDB_TransponderInfo tp;
    if (ORXDB_GetTransponderInfo(0, svc.ui2TpIndex, &tp) != ORX_OK) {
        ORX_TRACE_ERR("no transponder %u for programme %u\n", svc.ui2TpIndex, svc.ui2ProgNo);
        return;
    }
    ORXDEMOD_TuneParams tune;
    memset(&tune, 0, sizeof(tune));
    tune.ui4Frequency = tp.ui4Frequency;
    tune.ui4SymbolRate = tp.ui4SymbolRate;
    tune.ui4Modulation = tp.ui1Modulation;
    tune.aui4Delivery[0] = tp.ui4Fec;
    tune.aui4Delivery[1] = kDefaultFecType;
    tune.aui4Delivery[2] = tp.ui4Polarisation;
    // The lock comes later and is reported by the tuner's events, not here.
    u32 rc = ORXDEMOD_ManualScan(0, &tune);
    if (rc != 0) ORX_TRACE_CALL_FAILED("ORXDEMOD_ManualScan", rc);
}

// The volume level for the service: its own or the one for all services.
bool VolumeFor(u32 avHandle, const ORXDB_ServiceInfo& svc, u32* level) {
    // Starts at a value that is neither volume type. If the query leaves it so, or answers with
    // something other than 0 or 1, the level comes out as 0.
    u8 answer = 0xFF;
    ORXDB_GetManagerOps()->pfnQuery(avHandle, kQueryVolumeType, 0, &answer);
    if (answer == kVolumePerService) {
        u16 n = 0;
        ORXDB_AudioSelection audio;
        // Without the service's audio record the level stays as it is rather than silenced.
        if (ORXDB_GetAudioInfoIndex(svc.ui2TpIndex, svc.ui2ProgNo, &n) != ORX_OK ||
            ORXDB_GetServiceAudioInfo(0, n, &audio) != ORX_OK) {
            return false;
        }
        *level = audio.ui1Volume;
        return true;
    }
    *level = answer == kVolumeForAll ? (ORXAPP_GetUserboxVolumeLevel() & 0xFFu) : 0u;
    return true;
}

// The audio PIDs of the service being watched, for the player's track list.
int WatchedServiceAudio(ORXAV_ServiceAudio* out) {
    ORXDB_ServiceInfo svc;
    u32 mode = ORXDB_GetCurrentServiceMode();
    if (ORXDB_GetSpecificServiceInfoByASL(&svc, ORXDB_GetCurrentWatchingASLIndex(), mode) != ORX_OK) return ORX_FAIL;
    // Clamped to the size of the player's array, so PIDs beyond ORXAV_MAX_AUDIO_TRACKS are dropped
    // rather than written past its end.
    out->ui4Count = svc.ui2AudioCount < ORXAV_MAX_AUDIO_TRACKS ? svc.ui2AudioCount : ORXAV_MAX_AUDIO_TRACKS;
    for (u32 i = 0; i < out->ui4Count; ++i) out->aui2Pid[i] = svc.aui2AudioPids[i];
    return ORX_OK;
}

}  // namespace

extern "C" {

void ORXDB_SetDbaseStartNeeded(u8 value) { ui1IsFirstSwitch = value; }
u8 ORXDB_GetDbaseStartNeeded(void) { return ui1IsFirstSwitch; }

// Resolves the request to an active-list index, then to a stored record, moves the current and
// last indexes, brings tuner and collection onto the record's transponder, and presents it. The
// result is that of the presentation step, so ORX_LOCKED can come back although the indexes and
// the transponder have already changed.
int ORXDBIF_SwitchToService(const ORXDB_SwitchRequest* request) {
    ORXDBAPP_StopFlashWriteTimer();
    if (!request) return ORX_BAD_PARAM;
    if (StoredServices() == 0) {
        ORX_TRACE_FIXED("orxchnzap", "> DataBase empty\n");
        return ORX_DB_EMPTY;
    }
    // Must be read before ResolveIndex, which changes the current mode for a TV/radio swap; the
    // failure path below needs the old value.
    const u32 modeBefore = ORXDB_GetCurrentServiceMode();
    u32 mode = request->ui4ServiceMode;
    const u16 index = ResolveIndex(*request, &mode);
    u16 record = 0;
    // The index belongs to the request's part (the other one after a swap), whatever mode
    // was current: resolving it in another part would present a service never asked for.
    if (index == ORX_NO_INDEX16 || ORXDB_GetRecordIndexByASL(index, mode, &record) != ORX_OK) {
        // A swap that finds nothing to show leaves the box in the mode it was in.
        ORXDB_SetCurrentServiceMode(modeBefore);
        return ORX_FAIL;
    }
    // Presenting the same service again leaves the indexes, the tuner and the password status
    // alone, so a password already given still counts when a locked service is retried this way.
    if (request->ui4SwitchType != ORXDB_SWITCH_SAME) {
        // The index was resolved before this line overwrites the last one, so going to the last
        // watched service exchanges the two: with current 4 and resolved index 9, last becomes 4
        // and current 9. A swap leaves the last index alone, because it returns to the other
        // part's own current service.
        if (request->ui4SwitchType != ORXDB_SWITCH_TV_RADIO_SWAP) LastIndexOf(mode) = CurrentIndexOf(mode);
        CurrentIndexOf(mode) = index;
        ORXDB_SetLastWatchedServiceMode();
        ORXDB_TransponderIDChecking(record);
        // Cleared before the presentation below, so a password given for the previous service does
        // not open the next locked one.
        ORXDB_ResetPasswordStatus();
    }
    int rc = ORXDB_AVPresentationHandling(request->ui4AvHandle, record, request->ui1VideoFreeze);
    ORXDBAPP_MarkServiceChange();
    ORXDBAPP_StartFlashWriteTimer();
    return rc;
}

// Compares the service's transponder with the current one. A different one means stopping
// collection and scan, retuning, and starting collection again; the same one needs a start only
// while ui1IsFirstSwitch is 1. In each case the programme number is recorded last, and its result
// is returned.
int ORXDB_TransponderIDChecking(u16 recordIndex) {
    ORXDB_ServiceInfo svc;
    if (!StoreReady() || !gpstUserDBInfoStruct || ORXDB_GetServiceInfo(0, recordIndex, &svc) != ORX_OK) {
        return ORX_FAIL;
    }
    const ORXDB_ManagerOps* ops = ORXDB_GetManagerOps();
    if (svc.ui2TpIndex != ORXDB_GetCurrentTransponderID()) {
        // Collection and any running scan are stopped before the retune, and collection restarts
        // only after the new transponder index is set, so the old carrier's collection is not left
        // running across the change.
        ops->pfnDBStop(0, 0);   // EIT collection goes on
        ORXDEMOD_ScanStop(0);
        Retune(svc);
        ORXDB_SetCurrentTransponderID(svc.ui2TpIndex);
        ops->pfnEnableNitMon(1);
        ops->pfnDBStart(0, svc.ui2PmtPid, svc.ui2TpIndex, 1);
        ui1IsFirstSwitch = 0;
        ORXDB_SetLastTransponderID(svc.ui2TpIndex);
    } else if (ui1IsFirstSwitch == 1) {
        ops->pfnDBStart(0, svc.ui2PmtPid, svc.ui2TpIndex, 1);
        ui1IsFirstSwitch = 0;
    }
    return ORXDB_SetCurrentProgNo(svc.ui2ProgNo);
}

// Runs the access checks first, then sets volume and audio mode, and then starts the player.
// ORX_OK means the checks passed and a start was requested; a player error is traced, not
// returned.
int ORXDB_AVPresentationHandling(u32 avHandle, u16 recordIndex, u8 /*videoFreeze*/) {
    ORXDB_ServiceInfo svc;
    if (!StoreReady() || ORXDB_GetServiceInfo(0, recordIndex, &svc) != ORX_OK) return ORX_FAIL;
    const ORXDB_ManagerOps* ops = ORXDB_GetManagerOps();
    // Raised ahead of the lock checks, so listeners also hear of services that then end in
    // ORX_LOCKED.
    ops->pfnEventNotify(ORXDB_EVENT_SLOT_PRESENTING);
    if ((svc.ui1Flags62 & ORXDB_SVC_FLAG_LOCKED) && ORXDB_GetPasswordStatus() != ORXDB_PASSWORD_GIVEN) {
        return ORX_LOCKED;
    }
    // These services share the result of a missing password, but giving a password does not help:
    // this test does not look at it.
    if ((svc.ui1Flags63 & ORXDB_SVC_FLAG63_NOT_PRESENTABLE) || (svc.ui1Flags62 & ORXDB_SVC_FLAG_SKIPPED)) {
        return ORX_LOCKED;
    }
    u32 level = 0;
    if (VolumeFor(avHandle, svc, &level)) ORXDBAPP_ApplyVolume(gui4AVInstHandle, level);
    if (svc.ui1AudioMode != gui1LastAudioMode) {
        ORXDBAPP_SetAudioMode(gui4AVInstHandle, svc.ui1AudioMode);
        gui1LastAudioMode = svc.ui1AudioMode;
    }
    u8 hdEvent = 0;
    ops->pfnQuery(avHandle, kQueryHdEvent, 0, &hdEvent);
    const bool raiseHd = hdEvent != 0 && (svc.ui2VideoType == kVideoTypeMpeg4 || svc.ui2VideoType == kVideoTypeH264);
    ORXAV_SetServiceAudioQuery(WatchedServiceAudio);
    Orvex_HIADP_MultiAud(avHandle);
    // The mask keeps the low 13 bits of the audio word, the width of a PID: 0xE101 becomes 0x0101,
    // or 257.
    u32 rc = Orvex_HIADP_AVPlay_PlayProg(AVPlay_Handle(), svc.ui2VideoPid, svc.ui2PcrPid, svc.ui4AudioWord & 0x1FFFu,
                                         ORXAV_GetPrmVideoStreamType(svc.ui2VideoType),
                                         ORXAV_GetPrmAudioStreamType(svc.ui2AudioType));
    if (rc != 0) ORX_TRACE_CALL_FAILED("Orvex_HIADP_AVPlay_PlayProg", rc);
    if (raiseHd) ops->pfnEventNotify(ORXDB_EVENT_SLOT_HD_STARTED);
    return ORX_OK;
}

u16 ORXDB_GetNextServiceIndex(u32 mode, u32 avHandle) {
    return ORXDB_GetNextAslIndexGivenIndex(ORXDB_GetSameServiceIndex(mode), mode, avHandle);
}

u16 ORXDB_GetPreviousServiceIndex(u32 mode, u32 avHandle) {
    return ORXDB_GetPreviousAslIndexByGivenIndex(ORXDB_GetSameServiceIndex(mode), mode, avHandle);
}

u16 ORXDB_GetNextAslIndexGivenIndex(u16 index, u32 mode, u32 avHandle) { return StepIndex(index, mode, avHandle, true); }

u16 ORXDB_GetPreviousAslIndexByGivenIndex(u16 index, u32 mode, u32 avHandle) {
    return StepIndex(index, mode, avHandle, false);
}

// Only answers which index a step forward would reach; no index is stored and nothing is tuned.
u32 ORXDBIF_GetNextServiceIndex(const ORXDB_SwitchRequest* request) {
    if (!request) return ORX_BAD_PARAM;
    if (StoredServices() == 0) {
        ORX_TRACE_FIXED("[ERR] orxchnzap", "> DataBase empty\n");
        return ORX_DB_EMPTY;
    }
    return ORXDB_GetNextServiceIndex(request->ui4ServiceMode, request->ui4AvHandle);
}

u32 ORXDBIF_GetPreviousServiceIndex(const ORXDB_SwitchRequest* request) {
    if (!request) return ORX_BAD_PARAM;
    if (StoredServices() == 0) {
        ORX_TRACE_FIXED("[ERR] orxchnzap", "> DataBase empty\n");
        return ORX_DB_EMPTY;
    }
    return ORXDB_GetPreviousServiceIndex(request->ui4ServiceMode, request->ui4AvHandle);
}

// TV indexes must lie between the start and end index, both included. Radio gets only the general
// upper limit here; ORXDBIF_SwitchToService finds out whether an entry exists when it looks up the
// record.
u16 ORXDB_GetSpecificServiceIndex(u32 mode, u16 index) {
    if (mode == ORXDB_MODE_TV && (index < ORXDB_GetASLStartTvIndex() || index > ORXDB_GetASLEndTvIndex())) {
        return ORX_NO_INDEX16;
    }
    return index < ORXDB_MAX_ACTIVE_INDEX ? index : (u16)ORX_NO_INDEX16;
}

u16 ORXDB_GetSameServiceIndex(u32 mode) {
    return mode == ORXDB_MODE_TV ? ORXDB_GetCurrentASLTvIndex() : ORXDB_GetCurrentASLRadioIndex();
}

u16 ORXDB_GetPreviousWatchedServiceIndexBeforeSleep(u32 mode) { return ORXDB_GetSameServiceIndex(mode); }

u16 ORXDB_GetLastWatchServiceIndex(u32 mode) {
    return mode == ORXDB_MODE_TV ? ORXDB_GetLastASLTVIndex() : ORXDB_GetLastASLRadioIndex();
}

// Takes the mode being left, makes the other one current and returns that mode's current index.
// The mode change stays in force, so a caller that cannot use the index must restore the mode
// itself.
u16 ORXDB_GetAlternateServiceIndex(u32 mode) {
    if (mode == ORXDB_MODE_TV) {
        ORXDB_SetCurrentServiceMode(ORXDB_MODE_RADIO);
        return ORXDB_GetCurrentASLRadioIndex();
    }
    ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    return ORXDB_GetCurrentASLTvIndex();
}

u16 ORXDB_GetAvailableServiceIndex(u32 mode) {
    if (ORXDB_GetNoOfBuildModeServices(ORXDB_GetCurrentBuildMode(), mode) == 0) return ORX_NO_INDEX16;
    return mode == ORXDB_MODE_TV ? ORXDB_GetASLStartTvIndex() : 0;
}

}  // extern "C"

namespace {

// The last index of the mode's part whose record satisfies `match`.
template <typename Match>
u16 LastMatch(u32 mode, Match match) {
    u32 part = PartOf(mode);
    u16 found = ORX_NO_INDEX16;
    for (u16 i = 0; i < ActiveCount(part); ++i) {
        u16 n = 0;
        ORXDB_ServiceInfo svc;
        if (ORXDB_GetRecordIndexByASL(i, part, &n) == ORX_OK && ORXDB_GetServiceInfo(0, n, &svc) == ORX_OK &&
            match(svc)) {
            found = i;
        }
    }
    return found;
}

bool ListsReady() { return StoreReady() && gpstUserDBInfoStruct && pui4ASLList; }

}  // namespace

extern "C" {

// ORX_OK only says the search ran. A number not in the list also returns ORX_OK, with
// ORX_NO_INDEX16 in *index, so callers must check both.
int ORXDB_GetASLIndexByProgramNumber(u16* index, u16 progNo, u32 mode) {
    if (!index || !ListsReady() || progNo == 0) {
        ORX_TRACE_FIXED("[ERR] orxchnzap", "> Invalid arguments, Prm Number[%d]\n", (int)progNo);
        return ORX_FAIL;
    }
    *index = LastMatch(mode, [progNo](const ORXDB_ServiceInfo& svc) { return svc.ui2ProgNo == progNo; });
    return ORX_OK;
}

// Only the stored number is masked, so an lcn with bits outside ORXDB_LCN_MASK matches nothing. As
// with programme numbers, a failed search returns ORX_OK with ORX_NO_INDEX16.
int ORXDB_GetASLIndexByLCN(u16* index, u16 lcn, u32 mode) {
    if (!index || !ListsReady() || lcn == 0) {
        ORX_TRACE_FIXED("[ERR] orxchnzap", "> Invalid arguments, LCN[%d]\n", (int)lcn);
        return ORX_FAIL;
    }
    *index = LastMatch(mode, [lcn](const ORXDB_ServiceInfo& svc) { return (svc.ui2Lcn & ORXDB_LCN_MASK) == lcn; });
    return ORX_OK;
}

// Searches TV and then radio, and returns a position in the two parts laid end to end: with 10 TV
// services, radio index 3 gives 13. Unlike the search by mode, it takes the first match, so TV
// wins a number used in both parts, and it returns ORX_FAIL with *position untouched when nothing
// matches.
int ORXDB_GetASLIndexByLCNWithoutMode(u16* position, u16 lcn) {
    if (!position || !ListsReady() || lcn == 0) {
        ORX_TRACE_FIXED("[ERR] orxchnzap", "> Invalid arguments, LCN[%d]\n", (int)lcn);
        return ORX_FAIL;
    }
    const u32 modes[] = {ORXDB_MODE_TV, ORXDB_MODE_RADIO};
    u16 start = 0;
    for (u32 mode : modes) {
        for (u16 i = 0; i < ActiveCount(mode); ++i) {
            u16 n = 0;
            ORXDB_ServiceInfo svc;
            if (ORXDB_GetRecordIndexByASL(i, mode, &n) == ORX_OK && ORXDB_GetServiceInfo(0, n, &svc) == ORX_OK &&
                (svc.ui2Lcn & ORXDB_LCN_MASK) == lcn) {
                *position = (u16)(start + i);
                return ORX_OK;
            }
        }
        // Radio positions begin after the last TV entry, so the offset takes effect from the
        // second pass on.
        start = ActiveCount(ORXDB_MODE_TV);
    }
    return ORX_FAIL;
}

u32 ORXDBIF_StopServiceDecode(u32 /*unused*/) { return ORXAVIF_AvStop(0); }

u32 ORXDB_GetAudioStreamType(u32 pmtStreamType) {
    switch (pmtStreamType) {
    case 3: return 2;
    case 4: return 3;
    case 15:
    case 17: return 11;
    default: return 255;
    }
}

// An unknown type gives 255 because 0 is itself a valid code here, the one for types 1 and 2.
u32 ORXDB_GetVideoStreamType(u32 pmtStreamType) {
    switch (pmtStreamType) {
    case 1:
    case 2: return 0;
    case 16: return 2;
    case 27: return 1;
    default: return 255;
    }
}

u32 ORXDB_GetPrmVideoStreamType(u32) { return 255; }
u32 ORXDB_GetPrmAudioStreamType(u32) { return 255; }

}  // extern "C"
