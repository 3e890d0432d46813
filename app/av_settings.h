// The functional layer's audio, video and settings operations: volume and mute with the mute
// icon, audio mode and track, aspect ratio, picture settings, video output format, OSD
// transparency, the one way screens create dialogs, applying the stored settings, the factory
// reset, the database save, and the present/following event and clock queries. They run in the
// caller's task (the UI task; the start-up thread; the control task for volume and mute while
// a dialog is open) on the AV instance gui4AVInstHandle and the database instance
// gi4OpenHandl. No lock is taken: the AV and graphics layers serialise their own calls, and
// the sound flag and the level are single words.
#ifndef ORX_APP_AV_SETTINGS_H
#define ORX_APP_AV_SETTINGS_H

#include "db/event_query.h"
#include "gfx/dialog.h"
#include "platform/os/os_types.h"
#include "si/time_manager.h"

#define ORXAPP_SOUND_ON 1u
#define ORXAPP_SOUND_MUTED 0u
#define ORXAPP_INITIAL_VOLUME_LEVEL 6u
#define ORXAPP_MAX_VOLUME_LEVEL 20u
#define ORXAPP_MENU_TRANSPARENCY 200u
#define ORXAPP_OPAQUE_TRANSPARENCY 254u

#ifdef __cplusplus
extern "C" {
#endif

// Sound flag: 1 sound on, 0 muted; 0 at start, so that the first volume setting switches the
// sound on. Any task.
u32 ORXAPP_GetMuteState(void);
void ORXAPP_SetMuteState(u32 state);
// Toggles the flag (0 and 1 swap, any other value becomes 0) and gives it to the audio
// output, whose mute control takes the sound-on flag (0 mutes, 1 sounds).
void ORXAPP_SetMuteControl(u32 avHandle);
// The mute icon at (20, 28) while muted, cleared while the sound is on.
void ORXAPP_DrawMuteUnMuteIcon(void);

// The level applied last (0 to 20; 6 at start).
void ORXAPP_SetVolumeLevel(u32 level);
u32 ORXAPP_GetVolumeLevel(void);
// Levels above 20 are ignored (1). Switches the sound on first when it is off, stores the
// level and applies it; the audio output's result otherwise.
u32 ORXAPP_SetVolume(u32 avHandle, u32 level);
// The level of the watched service by the volume-type setting: type 0 the settings' level,
// type 1 the service's own (the volume byte of its audio record). With write 1 the level at
// *level is stored there and applied; with write 0 it is read into *level. A null level does
// nothing. 0; 1 when the service or its audio record cannot be read (nothing stored then).
u32 ORXFUN_GetAndSetVolume(u32 avHandle, u32* level, u32 write);
// One step of VOL+ (139) or VOL- (140) as the volume banner takes it when it does not open:
// the level moved by one within 0 to the maximum, the sound switched on again when muted.
void ORXFUN_StepVolumeLevel(u32 avHandle, u32 key);

// Output mode by choice: 0 stereo, 1 left, 2 right, 3 mono, other the remaining mode.
u32 ORXFUN_SetAudioMode(u32 avHandle, u32 mode);
// Makes `track` the watched service's audio track and hands its PID to the live player;
// nothing when it already is. 0; 1 when the service cannot be read or the switch fails.
u32 ORXFUN_SetAudioTracklang(u32 track);
// 0 4:3, 1 16:9, other Auto.
u32 ORXAPP_SetAspectRatio(u32 avHandle, u32 setting);
// Contrast is kept as 0 to 255 around 128 and handed on as a signed step around 0.
u32 ORXFUN_SetVideoSettings(u32 avHandle, u32 brightness, u32 contrast, u32 saturation, u32 hue);
// Output format setting 0 to 7 on the HD display (others: the display is left as it is, 2).
u32 SetVideoFormat(u32 setting);
// Alpha of the main area: 200 in menus; outside them, with the OSD shown and a transparency
// setting t of 1 to 4, (5 - t) x 50 - 1; otherwise 254.
u32 ORXFUN_SetOSDTransparency(u32 shown, u32 menu);
u32 ORXFUN_GetMenuSpecificTransValue(void);

// The one way screens create their dialogs: hides the mute icon first while the sound is on.
ORXGFX_Dlg* ORXAPP_CreateDialog(ORXGFX_Vp* area, const ORXGFX_CntrlDesc* desc, ORXGFX_DlgHook hook);

// Applies the stored settings: aspect, picture, volume, time offset, video format.
void ORXFUN_UpdateUserSettingFunction(void);
// Back to the factory settings, keeping the boot and hit dates: decoding stopped, every
// wake-up timer deleted, the user database reset, default settings written and applied, the
// settings and the control list saved. The control list save's result.
int ORXFUN_DoFactoryReset(void);
int ORXFUN_SaveDBInNVM(void);

// The user declined an offered software update.
u32 ORXDB_GetUserOTARejectState(void);
void ORXDB_SetUserOTARejectState(u32 state);

// Present / following event of the watched service: 0 found, 1 not found or null output.
// The caller releases the record's texts (ORXEIT_ReleaseEventInfo).
u32 ORXFUN_GetCurrentEventInfo(ORXEIT_EventInfo* event);
u32 ORXFUN_GetNextEventInfo(ORXEIT_EventInfo* event);
// 1 for a null output or no present event; else 0 when the following one is found, 1 not.
u32 ORXFUN_GetNowNextEventInfo(ORXEIT_EventInfo* present, ORXEIT_EventInfo* following, u16 progNo, u16 tsId);
u32 ORXFUN_GetCurrentDateTime(ORXTOTMGR_Calendar* calendar);
u32 TB_GetTOD(void);
u32 ORXFUN_IsBoxInStandByMode(void);

// The watched service's audio started again; stopped and started; the beep.
u32 ORXFUN_StartAudio(void);
u32 ORXFUN_StopBeepAudioForSignalQuality(void);
u32 ORXFUN_CallBeepAudioForSignalQuality(void);
void PrintCurrentTimeinMS(void);

#ifdef __cplusplus
}
#endif

#endif
