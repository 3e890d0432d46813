// The volume keys and the volume banner (dialog 100): VOL+ and VOL- step the level between 0
// and 20, MUTE toggles the sound; with the banner asked for, a strip near the bottom shows a
// loudspeaker, a bar as long as the level and its number. Inside the banner LEFT / RIGHT and
// VOL- / VOL+ step the level, MUTE toggles, UP / DOWN close it and zap. Its exit saves the
// settings, so a change persists. The banner runs in the UI task; ORXAPP_VolumeHandling also
// runs in the control task (show 0) while another screen is open, and then only changes the
// level and the mute state in memory and redraws the mute icon.
#ifndef ORX_SCREENS_VIEWING_VOLUME_BANNER_H
#define ORX_SCREENS_VIEWING_VOLUME_BANNER_H

#include "gfx/dialog.h"

#define ORXAPP_VOLBAN_BAR 101u

#ifdef __cplusplus
extern "C" {
#endif

// The width in pixels of the level bar for a level 0..20 (level x 5 x 2.09, truncated).
u32 ORXAPP_VOLBAN_BarWidth(u32 level);
// Key 133, 139 or 140; `show` 1 opens the banner after a volume step (never for MUTE).
void ORXAPP_VolumeHandling(u32 key, u32 show);
// Opens the banner (the key is not used): 0, or 1 when the dialog cannot be created.
u32 ORXAPP_VOLBAN_Dialog(u32 key);
// Decision calls answer 0; the value of a key event is the bar's filled count, the level shown.
u32 ORXAPP_VOLBAN_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                             u32 event);
void ORXAPP_VOLBAN_DialogKeyHandling(ORXGFX_Dlg* dlg, u32 key, u32 level);
// The mute icon by the current sound state, shown or hidden.
void ORXAPP_VOLBAN_DialogMuteKeyHandling(void);
// The level bar (with `restore` 1 its background put back first, for a shorter bar) and number.
void ORXAPP_VOLUME_PROGRESS_BAR_UPDATE_INC_DEC(u32 restore, u32 level);
// The mute icon after the banner: over the event guide at 220, 60, else at 20, 28.
void ORXAPP_SUBISC_MUTE_ICON_CONTROL(void);

#ifdef __cplusplus
}
#endif

#endif
