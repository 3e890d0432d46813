// The audio setup popup (dialog 37): the audio tracks of the watched service, or of the
// recording played back, switching to the focused track as soon as the focus moves. Leaving
// after a change stores the service's audio choice in flash ("Saving, Please wait..."). Opened
// by the dispatch (AUDIO, YELLOW and key 149) and by the channel banner. UI task only.
#ifndef ORX_SCREENS_MENUS_AUDIO_SETUP_H
#define ORX_SCREENS_MENUS_AUDIO_SETUP_H

#include "gfx/dialog.h"
#include "gfx/list_controls.h"

#define ORXAPP_AUDIOSETUP_LIST 38
#define ORXAPP_AUDIOSETUP_SCROLL 41
// A recording keeps at most this many audio tracks in its user data.
#define ORXAPP_AUDIOSETUP_MAX_PLAYBACK_TRACKS 8

// The recording's tracks, from the PVR layer once it lands (ORXAPP_AUDIOSETUP_RegisterPvrCalls).
// Unset: a playback offers no track.
struct ORXAPP_AudioSetupPvrCalls {
    u32 (*pfGetMaxPlaybackAudio)(void);                    // NAVPVRIF_GetMaxPlaybackAudio
    u32 (*pfGetPlaybackAudioIndex)(void);                  // NAVPVRIF_GetPlaybackAudioIndex
    // The three-letter code of the recording's track (empty when it has none).
    void (*pfGetPlaybackLanguageCode)(u32 track, char code[4]);
};

#ifdef __cplusplus
extern "C" {
#endif

extern u16 gui2PrevAudLang;
extern u16 gui2PrevAudMode;

void ORXAPP_AUDIOSETUP_RegisterPvrCalls(const ORXAPP_AudioSetupPvrCalls* calls);

// Opens the popup on the current track; 0.
u32 ORXAPP_INVOKE_AUDIOSETUP_Dlg(void);
// 0, or 1 when the dialog cannot be made.
u32 ORXAPP_AUDIOSETUP_Dlg(void);
u32 ORXAPP_AUDIOSETUP_DlgHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
u32 ORXAPP_AUDIOSETUP_DlgDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event);
u32 ORXAPP_AUDIOSETUP_DlgLRKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_AUDIOSETUP_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
void ORXAPP_AUDIOSETUP_DlgKeyHandling(ORXGFX_Dlg* dlg, u32 key, u32 value);
void ORXAPP_AUDIOSETUP_DlgLRKeyActionHandling(ORXGFX_Dlg* dlg, u32 row);
void ORXAPP_AUDIOSETUP_Dlg_ExitHandling(ORXGFX_Dlg* dlg);
// Stores a changed track or mode of the watched service in flash; nothing when unchanged.
void ORXAPP_SaveAudioSetupInfo(void);
// Kind 0: the track count and the current track; 0. 1 for another kind.
u32 ORXAPP_AUDIOSETUP_GetOption(u32 kind, u32* count, u32* current, u32 unused);
u32 ORXAPP_AUDIOSETUP_DlgVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top, u32 reason,
                                        ORXGFX_VirtCell* cell);
// The row text of a track: its language by name, "[ code ]" for another code, and for none
// "%02d - %02d " with the row and the count. `out` holds at least 64 bytes.
void ORXAPP_AUDIOSETUP_TrackText(const char* code, u32 row, u32 count, char* out, u32 size);
void ORXAPP_AUDIOSETUP_UI_Drawlabel(void);
void ORXAPP_AUDIOSETUP_UI_DrawlabelTxt(void);
void ORXAPP_AUDIOSETUP_UI_DrawFooter(void);

#ifdef __cplusplus
}
#endif

#endif
