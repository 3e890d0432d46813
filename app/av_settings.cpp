// Audio, video and settings operations of the functional layer.
#include "app/av_settings.h"

#include <sys/time.h>

#include <atomic>

#include "app/bootprocess.h"
#include "app/wakeup_timers.h"
#include "db/audio_tracks.h"
#include "db/db_facade.h"
#include "db/flash_lists.h"
#include "db/service_lists.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/gfx_layer.h"
#include "gfx/icons.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "platform/hal/display.h"
#include "platform/hal/key_table.h"

namespace {

// Written by the UI task and, for volume and mute keys under another dialog, the control task.
std::atomic<u32> gui4SoundState{ORXAPP_SOUND_MUTED};
// Level last handed to ORXAPP_SetVolume. The level that lasts is kept elsewhere, in the user
// settings or in the service's audio record, and StoreVolume writes it.
std::atomic<u32> gui4ProgLevel{ORXAPP_INITIAL_VOLUME_LEVEL};
std::atomic<u32> gbUserOTARejectState{0};

// A PID is 13 bits wide. The mask drops whatever else the audio word holds above it, so 0x2101
// yields PID 0x0101.
const u32 kPidMask = 0x1FFF;
// Compared for equality, so any other volume type falls back to the single level in the user
// settings.
const u32 kVolumePerService = 1;
const u32 kOsdLayer = 2;

// Video format setting -> display output format code of the chip.
const u32 kVideoFormats[] = {0, 1, 5, 6, 7, 8, 9, 10};
// Audio mode choice 0 stereo, 1 left, 2 right, 3 mono -> output mode; others 7.
const u32 kAudioModes[] = {1, 3, 4, 5};
const u32 kOtherAudioMode = 7;

// Resolves the service from the current list index and mode on each call and fills the caller's
// own record. A caller that changes the service must call it again to see the new values.
bool WatchedService(ORXDB_ServiceInfo* svc) {
    return ORXDB_GetSpecificServiceInfoByASL(svc, ORXDB_GetCurrentWatchingASLIndex(), ORXDB_GetCurrentServiceMode()) ==
           ORX_OK;
}

// The watched service's audio record and its position.
bool WatchedAudioRecord(u16* position, ORXDB_AudioSelection* audio) {
    // Each lookup feeds the next and && stops at the first failure, so the position is used only
    // once it has been found. After false neither output may be relied on.
    ORXDB_ServiceInfo svc;
    return WatchedService(&svc) && ORXDB_GetAudioInfoIndex(svc.ui2TpIndex, svc.ui2ProgNo, position) == ORX_OK &&
           ORXDB_GetServiceAudioInfo(0, *position, audio) == ORX_OK;
}

// Stores a level of 0 to 20 where the volume type keeps it; the level as stored.
bool StoreVolume(u32* level, bool perService, u16 position, ORXDB_AudioSelection* audio) {
    // Only the volume byte of the record changes; the rest goes back as WatchedAudioRecord read
    // it. Position and record must therefore come from a successful read.
    if (perService) {
        audio->ui1Volume = (u8)*level;
        return ORXDB_SetServiceAudioInfo(0, position, audio) == ORX_OK;
    }
    // The level is read back at once, so the caller applies what the settings now hold and not
    // merely what it asked for.
    ORXAPP_UBSetVolumeLevel(*level);
    *level = ORXAPP_UBGetVolumeLevel();
    return true;
}

// The present or following event of the watched service.
u32 WatchedServiceEvent(ORXEIT_EventInfo* event, u32 (*query)(i32, u16, u16, ORXEIT_EventInfo*)) {
    // An event is looked up by programme number and transport stream, and the stream's id is taken
    // from the transponder record, hence the second lookup. The query pointer is the only
    // difference between present and following.
    ORXDB_ServiceInfo svc;
    ORXDB_TransponderInfo tp;
    if (!event || !WatchedService(&svc) || ORXDB_GetTransponderInfo(0, svc.ui2TpIndex, &tp) != ORX_OK) return ORX_FAIL;
    return query((i32)gi4OpenHandl, svc.ui2ProgNo, tp.ui2TsId, event) == ORX_OK ? (u32)ORX_OK : (u32)ORX_FAIL;
}

}  // namespace

extern "C" {

u32 ORXAPP_GetMuteState(void) { return gui4SoundState.load(); }
void ORXAPP_SetMuteState(u32 state) { gui4SoundState.store(state); }

// Being a toggle, this would mute a box whose sound is on. ORXAPP_SetVolume and
// ORXFUN_StepVolumeLevel therefore test for the muted state before they call it to get the sound
// back.
void ORXAPP_SetMuteControl(u32 avHandle) {
    u32 state = gui4SoundState.load() == ORXAPP_SOUND_MUTED ? ORXAPP_SOUND_ON : ORXAPP_SOUND_MUTED;
    gui4SoundState.store(state);
    ORXAVIF_MuteControl(avHandle, state, state);
}

void ORXAPP_DrawMuteUnMuteIcon(void) {
    if (gui4SoundState.load() == ORXAPP_SOUND_MUTED) {
        ORXDISPIF_ICON_EnableMuteIconOnScreen();
    } else {
        ORXDISPIF_ICON_DisableMuteIconOnScreen();
    }
}

// Only records the level; nothing reaches the audio output. One byte is kept, so 256 would be
// recorded as 0.
void ORXAPP_SetVolumeLevel(u32 level) { gui4ProgLevel.store(level & 0xFFu); }
u32 ORXAPP_GetVolumeLevel(void) { return gui4ProgLevel.load(); }

u32 ORXAPP_SetVolume(u32 avHandle, u32 level) {
    // Refused before anything changes: a level of 21 neither ends a mute nor replaces the recorded
    // level.
    if (level > ORXAPP_MAX_VOLUME_LEVEL) return ORX_FAIL;
    if (gui4SoundState.load() == ORXAPP_SOUND_MUTED) ORXAPP_SetMuteControl(gui4AVInstHandle);
    ORXAPP_SetVolumeLevel(level);
    return ORXAVIF_SetVolume(avHandle, level);
}

u32 ORXFUN_GetAndSetVolume(u32 avHandle, u32* level, u32 write) {
    const bool perService = ORXAPP_UBGetVolumeType() == kVolumePerService;
    u16 position = 0;
    ORXDB_AudioSelection audio = {};
    // The record is read for a write as well, because the write changes one byte of it and stores
    // the whole. It also comes before the null test, so with per-service volume a null level still
    // reports an unreadable record.
    if (perService && !WatchedAudioRecord(&position, &audio)) return ORX_FAIL;
    if (!level) return ORX_OK;
    if (!write) {
        *level = perService ? audio.ui1Volume : ORXAPP_UBGetVolumeLevel();
        return ORX_OK;
    }
    // The range is tested before StoreVolume runs, so a level above 20 never reaches the settings
    // or the service's record. After the store *level may hold the value read back, and that is
    // the one applied.
    if (*level > ORXAPP_MAX_VOLUME_LEVEL || !StoreVolume(level, perService, position, &audio)) return ORX_FAIL;
    ORXAPP_SetVolume(avHandle, *level);
    return ORX_OK;
}

// The step is a read, a change and a write through ORXFUN_GetAndSetVolume, so it lands wherever
// the volume type keeps the level. At 20 VOL+ writes 20 again, and at 0 VOL- writes 0 again.
void ORXFUN_StepVolumeLevel(u32 avHandle, u32 key) {
    u32 level = 0;
    ORXFUN_GetAndSetVolume(avHandle, &level, 0);
    if (key == ORX_VK_KEY_VOL_DOWN && level > 0) --level;
    if (key == ORX_VK_KEY_VOL_UP && level < ORXAPP_MAX_VOLUME_LEVEL) ++level;
    // Once this has run the flag is on, so ORXAPP_SetVolume, reached through the write below, does
    // not toggle it a second time.
    if (ORXAPP_GetMuteState() == ORXAPP_SOUND_MUTED) ORXAPP_SetMuteControl(avHandle);
    ORXFUN_GetAndSetVolume(avHandle, &level, 1);
}

u32 ORXFUN_SetAudioMode(u32 avHandle, u32 mode) {
    // The bound is taken from the table, so a new entry extends the valid choices by itself.
    // Choice 3 gives output mode 5, choice 4 lies past the end and gives 7.
    u32 output = mode < sizeof(kAudioModes) / sizeof(kAudioModes[0]) ? kAudioModes[mode] : kOtherAudioMode;
    return ORXAVIF_SetAudStereoMode(avHandle, output, 1);
}

u32 ORXFUN_SetAudioTracklang(u32 track) {
    ORXDB_ServiceInfo svc;
    if (!WatchedService(&svc)) return ORX_FAIL;
    if (svc.ui1AudioIndex == track) return ORX_OK;
    const u32 rc = ORXESINFO_SwitchBtwMultiAudio(gi4OpenHandl, ORXDB_GetCurrentTransponderID(), svc.ui2ProgNo, (u8)track);
    // Looked up again because svc still holds the PID and stream type from before the switch, and
    // the live player needs those of the new track.
    if (rc != ORX_OK || !WatchedService(&svc)) return ORX_FAIL;
    const u32 playRc = Orvex_HIADP_AVPlay_ChangeAudPid(AVPlay_Handle(), svc.ui4AudioWord & kPidMask,
                                                       ORXDB_GetPrmAudioStreamType(svc.ui2AudioType));
    return playRc == 0 ? (u32)ORX_OK : (u32)ORX_FAIL;
}

u32 ORXAPP_SetAspectRatio(u32 avHandle, u32 setting) {
    return ORXAVIF_SetAspectRatio(avHandle, setting < 2 ? setting : 2u, 1);
}

u32 ORXFUN_SetVideoSettings(u32 avHandle, u32 brightness, u32 contrast, u32 saturation, u32 hue) {
    // The subtraction may wrap, and the low byte is then read as signed: 128 gives 0, 255 gives
    // 127, and 0 gives 0xFFFFFF80, whose low byte 0x80 is -128. The sign is then carried through
    // to the full word.
    const i8 contrastStep = (i8)(u8)(contrast - 128u);
    return ORXAVIF_SetContrastBrightnes(avHandle, brightness & 0xFFu, (u32)(i32)contrastStep, saturation & 0xFFu, hue);
}

u32 SetVideoFormat(u32 setting) {
    // The setting is an index and not a chip code: setting 2, for example, goes out as 5. The
    // check keeps the index inside the table.
    if (setting >= sizeof(kVideoFormats) / sizeof(kVideoFormats[0])) return ORX_BAD_PARAM;
    return AvHalSetVideoFormat(kVideoFormats[setting]);
}

u32 ORXFUN_SetOSDTransparency(u32 shown, u32 menu) {
    u32 alpha = ORXAPP_OPAQUE_TRANSPARENCY;
    const u32 setting = ORXAPP_UBGetOSDTrans();
    // The menu case is tested first, so it wins whatever the OSD flag and the stored setting say.
    if (menu == 1) {
        alpha = ORXAPP_MENU_TRANSPARENCY;
    } else if (shown == 1 && setting != 0) {
        // Setting 1 gives 4 x 50 - 1 = 199 and setting 4 gives 1 x 50 - 1 = 49, so a higher
        // setting lets more of the picture through.
        alpha = ((5u - setting) * 50u - 1u) & 0xFFu;
    }
    return (u32)ORXGFX_SetOsdTransparency(hVpHandle, kOsdLayer, alpha);
}

u32 ORXFUN_GetMenuSpecificTransValue(void) { return ORXAPP_MENU_TRANSPARENCY; }

ORXGFX_Dlg* ORXAPP_CreateDialog(ORXGFX_Vp* area, const ORXGFX_CntrlDesc* desc, ORXGFX_DlgHook hook) {
    if (gui4SoundState.load() == ORXAPP_SOUND_ON) ORXDISPIF_ICON_DisableMuteIconOnScreen();
    return ORXGFX_CreateDialog(area, desc, hook);
}

void ORXFUN_UpdateUserSettingFunction(void) {
    ORXAPP_SetAspectRatio(gui4AVInstHandle, ORXAPP_UBGetAspectratio());
    ORXFUN_SetVideoSettings(gui4AVInstHandle, ORXAPP_UBGetBrightness(), ORXAPP_UBGetContrast(),
                            ORXAPP_UBGetSaturation(), ORXAPP_UBGetHue());
    // ORXAPP_SetVolume switches muted sound on, so applying the stored settings also ends a mute.
    // The level comes from the user settings whatever the volume type is.
    ORXAPP_SetVolume(gui4AVInstHandle, ORXAPP_UBGetVolumeLevel());
    ORXTOTMGR_SetDefaultOffset(ORXTOTMGR_GetTdtTotOffset());
    SetVideoFormat(ORXAPP_UBGetVIDMode());
}

int ORXFUN_DoFactoryReset(void) {
    // Copied out before the reset and put back after the defaults are written; read any later,
    // they could already be the defaults.
    const u32 boot[3] = {ORXAPP_GetBootDate(), ORXAPP_GetBootMonth(), ORXAPP_GetBootYear()};
    const u32 hit[3] = {ORXAPP_GetHitDate(), ORXAPP_GetHitMonth(), ORXAPP_GetHitYear()};
    // The database and the decoding stop first, so that neither works on the lists while the
    // timers are deleted and the user database is reset.
    DBIF_StopDatabase();
    ORXDBIF_StopServiceDecode(gi4OpenHandl);
    ORXDISPIF_ICON_DisableMuteIconOnScreen();
    ORXWKTMR_DeleteAllWkTmr();
    ORXDBMGF_ResetUserDB();
    ORXAPP_InitDefaultUBI();
    ORXFUN_UpdateUserSettingFunction();
    ORXAPP_SetBootInfo(boot[0], boot[1], boot[2]);
    ORXAPP_SetHitInfo(hit[0], hit[1], hit[2]);
    // The dates must be back in place before this save, or the stored settings would go without
    // them.
    ORXDBIF_SaveDBUserInfoInNvm();
    return ORXDBIF_SaveDBCntrlInfoInNvm();
}

int ORXFUN_SaveDBInNVM(void) { return ORXDBIF_SaveDBInNvm(); }

u32 ORXDB_GetUserOTARejectState(void) { return gbUserOTARejectState.load(); }
void ORXDB_SetUserOTARejectState(u32 state) { gbUserOTARejectState.store(state); }

u32 ORXFUN_GetCurrentEventInfo(ORXEIT_EventInfo* event) {
    return WatchedServiceEvent(event, ORXDB_GetCurrentEventInfo);
}
u32 ORXFUN_GetNextEventInfo(ORXEIT_EventInfo* event) { return WatchedServiceEvent(event, ORXDB_GetNextEventInfo); }

u32 ORXFUN_GetNowNextEventInfo(ORXEIT_EventInfo* present, ORXEIT_EventInfo* following, u16 progNo, u16 tsId) {
    if (!present || !following) return ORX_FAIL;
    // When only the following event is missing the result is 1 as well, but `present` is already
    // filled by then and its texts are still the caller's to release.
    if (ORXEIT_GetCurrentEventInfo((i32)gi4OpenHandl, progNo, tsId, present) != ORX_OK) return ORX_FAIL;
    return ORXEIT_GetNextEventInfo((i32)gi4OpenHandl, progNo, tsId, following) == ORX_OK ? (u32)ORX_OK : (u32)ORX_FAIL;
}

u32 ORXFUN_GetCurrentDateTime(ORXTOTMGR_Calendar* calendar) { return ORXTOTMGR_GetDateTime(0, calendar); }

u32 TB_GetTOD(void) {
    // Starts at 0, which is the answer if the time manager writes nothing.
    u32 seconds = 0;
    ORXTOTMGR_GetsystemTime(&seconds);
    return seconds;
}

u32 ORXFUN_IsBoxInStandByMode(void) { return ORXAPP_UBGetBoxPowerOnStat() == 1 ? 1u : 0u; }

u32 ORXFUN_StartAudio(void) {
    ORXDB_ServiceInfo svc;
    if (!WatchedService(&svc)) return ORX_FAIL;
    return ORXAVIF_StartAudioDecode(gui4AVInstHandle, 0, svc.ui4AudioWord & kPidMask, svc.ui2PcrPid, svc.ui2AudioType);
}

u32 ORXFUN_StopBeepAudioForSignalQuality(void) {
    // The output is stopped before the service's audio starts again. The result is that of the
    // restart alone.
    ORXAVIF_AudioStop(gui4AVInstHandle);
    return ORXFUN_StartAudio();
}

u32 ORXFUN_CallBeepAudioForSignalQuality(void) { return ORXAVIF_BeepAudio(gui4AVInstHandle); }

void PrintCurrentTimeinMS(void) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Seconds and microseconds are joined in a double to keep the fraction: 12 s and 345678 us
    // print as 12345.678 ms.
    const double ms = (double)now.tv_sec * 1000.0 + (double)now.tv_usec / 1000.0;
    TRACE_Print("Current Time %lfmsec  %ldsec\n", ms, (long)now.tv_sec);
}

}  // extern "C"
