// The volume keys, the volume banner with its bar and number, and the mute icon after it.
#include "screens/viewing/volume_banner.h"

#include <stdio.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/icons.h"
#include "gfx/images.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/av_module.h"
#include "platform/hal/key_table.h"

namespace {

// Changes the sound level and the mute state and shows them in the volume banner.
// ORXAPP_VolumeHandling takes a key from outside and may open the dialog; once it is open, its
// keys come through the hook to Step or MuteKey. The visible bar and number are painted straight
// into the viewport over the box, while ghVolumeBar only holds the level and the focus, so both
// have to be updated together. PaintEnd saves the empty box behind bar and number, later updates
// put it back, and Exit frees it.
constexpr ORXGFX_Rect kDialogRect = {120, 460, 496, 64};
constexpr ORXGFX_Rect kBox = {208, 461, 260, 54};
constexpr ORXGFX_Rect kSpeaker = {168, 461, 30, 50};
// Wider than the longest bar, 209 pixels at level 20, so putting this rectangle back wipes a bar
// of any level.
constexpr ORXGFX_Rect kBarBackground = {218, 479, 220, 16};
// The number's background is saved and put back as one rectangle wide enough for "20 ".
constexpr ORXGFX_Rect kNumberBackground = {438, 481, 52, 16};
constexpr i32 kNumberWidth = 32, kWideNumberWidth = 52;
constexpr ORXGFX_Rect kMuteOverGuide = {220, 60, 48, 38};
constexpr ORXGFX_Rect kMuteElsewhere = {20, 28, 48, 48};
// The level's digits, the blank and the terminator.
constexpr u32 kNumberTextSize = 4;

// Both images are owned here: taken once the box has been painted, freed by Exit or by the next
// paint.
ORXGFX_SavedImg* hvolumebackgroudtext = nullptr;
ORXGFX_SavedImg* hvolumebackgroudimage = nullptr;
ORXGFX_Cntrl* ghVolumeBar = nullptr;

u32 ReadLevel() {
    u32 level = 0;
    ORXFUN_GetAndSetVolume(gui4AVInstHandle, &level, 0);
    return level;
}

void WriteLevel(u32 level) { ORXFUN_GetAndSetVolume(gui4AVInstHandle, &level, 1); }

bool Muted() { return ORXAPP_GetMuteState() == ORXAPP_SOUND_MUTED; }

// ORXAPP_SetMuteControl toggles, so without the test a volume step would silence a set that is
// sounding.
void UnmuteIfMuted() {
    if (Muted()) ORXAPP_SetMuteControl(gui4AVInstHandle);
}

void FreeSaved(ORXGFX_SavedImg** image) {
    if (*image) ORXGFX_FreeImage(*image);
    *image = nullptr;
}

// The earlier images go first, since each paint of the dialog saves again and would otherwise leak
// them.
void SaveBackgrounds() {
    FreeSaved(&hvolumebackgroudtext);
    FreeSaved(&hvolumebackgroudimage);
    hvolumebackgroudtext = ORXGFX_GetImage(hVpHandle, &kNumberBackground, 0, 0);
    hvolumebackgroudimage = ORXGFX_GetImage(hVpHandle, &kBarBackground, 0, 0);
}

void DrawNumber(u32 level) {
    char* text = static_cast<char*>(ORXAPP_MemAlloc(kNumberTextSize));
    if (!text) return;
    snprintf(text, kNumberTextSize, "%u ", level);
    // Puts back all 52 pixels whatever width the new number needs, so the step from 20 to 19
    // leaves nothing of the wider text.
    if (hvolumebackgroudtext) ORXGFX_PutImage(hVpHandle, hvolumebackgroudtext, kNumberBackground.x, kNumberBackground.y);
    const ORXGFX_Rect r = {kNumberBackground.x, kNumberBackground.y,
                           level == ORXAPP_MAX_VOLUME_LEVEL ? kWideNumberWidth : kNumberWidth, kNumberBackground.height};
    const u8* t = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), t, &r, ORXGENUI_WHITE, 0,
                    ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER, ORXGFX_GetTextLength(t));
    ORXAPP_MemFree(text);
}

// Starts from the level the key event carried, not from a fresh read. At 20 going up or at 0 going
// down it returns before the unmuting, so such a key changes nothing.
void Step(ORXGFX_Dlg* dlg, u32 level, bool up) {
    if (ORXGFX_GetFocusInId(dlg) != ORXAPP_VOLBAN_BAR) return;
    if (up ? level >= ORXAPP_MAX_VOLUME_LEVEL : level == 0) return;
    UnmuteIfMuted();
    ORXAPP_DrawMuteUnMuteIcon();
    const u32 next = up ? level + 1 : level - 1;
    ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
    // Each put-back of a saved rectangle would reach the screen by itself: one update a step.
    ORXGEN_LockVp(hVpHandle);
    // Only a shrinking bar needs its background back: from 11 to 10 it goes from 114 to 104 pixels
    // and the last 10 must be wiped, while a growing bar covers the old one.
    ORXAPP_VOLUME_PROGRESS_BAR_UPDATE_INC_DEC(up ? 0 : 1, next);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    // The next key event brings this count back as its level, so a count left behind would make
    // the next step start from the old level.
    ORXGFX_SetFilledItems(ghVolumeBar, static_cast<u16>(next));
    WriteLevel(next);
}

void MuteKey(ORXGFX_Dlg* dlg) {
    if (ORXGFX_GetFocusInId(dlg) == ORXAPP_VOLBAN_BAR) {
        ORXAPP_SetMuteControl(gui4AVInstHandle);
        const u32 level = ReadLevel();
        ORXAPP_VOLUME_PROGRESS_BAR_UPDATE_INC_DEC(0, level);
        ORXGFX_SetFilledItems(ghVolumeBar, static_cast<u16>(level));
    }
    ORXAPP_DrawMuteUnMuteIcon();
}

void PaintEnd() {
    // The box must be drawn before the backgrounds are saved; the other way round, each put-back
    // would paint the picture behind the banner into the strip.
    ORXGFX_DrawImage(guacBlackIcon, hVpHandle, &kBox, ORXGFX_IMG_NINE, 0);
    ORXGFX_DrawImage(VoumebarSound, hVpHandle, &kSpeaker, ORXGFX_IMG_STRETCH, 0);
    SaveBackgrounds();
}

void Exit() {
    FreeSaved(&hvolumebackgroudtext);
    FreeSaved(&hvolumebackgroudimage);
    ghVolumeBar = nullptr;
    ORXFUN_SaveDBInNVM();
    // Clearing also wipes the permanent icons, the banner and the mute icon, so those are drawn
    // again after it.
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_ShowOnScreenIcons();
    ORXGEN_DrawChanbanForLockedService();
    ORXAPP_SUBISC_MUTE_ICON_CONTROL();
}

ORXGFX_Cntrl* CreateBar(ORXGFX_Dlg* dlg, u32 level) {
    ORXGFX_CntrlDesc d = {};
    d.ui4Style = 0x10001u;
    d.ui2Id = ORXAPP_VOLBAN_BAR;
    d.stRect = {60, 16, 320, 16};
    // The control carries the level and the focus; what the viewer sees is the strip drawn over
    // the box, which a redraw of the control at every step would cover.
    d.ui4DrawMode = 0;
    d.ui4BgColour = 0xFFFFFFFFu;
    d.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    d.stProg.ui4FillColour = 0xFF800000u;
    d.stProg.ui4BarBgColour = 0xFFFFFFFFu;
    d.stProg.ui2Maximum = ORXAPP_MAX_VOLUME_LEVEL;
    d.stProg.ui2Filled = static_cast<u16>(level);
    return ORXGFX_CreateProgBar(dlg, &d);
}

}  // namespace

extern "C" {

// 10.45 pixels a level in whole numbers: level 7 gives 7315 / 100 = 73, level 20 gives 209, level
// 0 gives 0.
u32 ORXAPP_VOLBAN_BarWidth(u32 level) { return level * 1045u / 100u; }

// MUTE returns before the banner code. A volume key at its limit still counts: VOL+ at 20 unmutes,
// writes 20 again and, with show 1, opens the banner.
void ORXAPP_VolumeHandling(u32 key, u32 show) {
    if (key == ORX_VK_KEY_MUTE) {
        ORXAPP_SetMuteControl(gui4AVInstHandle);
        if (show == 1) ORXAPP_VOLBAN_DialogMuteKeyHandling();
        ORXAPP_DrawMuteUnMuteIcon();
        return;
    }
    if (key != ORX_VK_KEY_VOL_UP && key != ORX_VK_KEY_VOL_DOWN) return;
    u32 level = ReadLevel();
    if (key == ORX_VK_KEY_VOL_DOWN && level > 0) --level;
    if (key == ORX_VK_KEY_VOL_UP && level < ORXAPP_MAX_VOLUME_LEVEL) ++level;
    UnmuteIfMuted();
    WriteLevel(level);
    ORXAPP_DrawMuteUnMuteIcon();
    if (show != 1) return;
    ORXGEN_StopFlashWriteTimer();
    ORXAPP_VOLBAN_Dialog(key);
}

u32 ORXAPP_VOLBAN_Dialog(u32 /*key*/) {
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_VOLUME_BANNER;
    desc.stRect = kDialogRect;
    desc.ui4Style = ORXGFX_DLG_TIMEOUT | ORXGFX_DLG_KEY_RESTARTS_TIMEOUT;
    desc.ui2TimeoutMs = static_cast<u16>(ORXGEN_GetOSDTimeOut());
    desc.ui4DrawMode = 1;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_VOLBAN_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORX_FAIL;
    const u32 level = ReadLevel();
    ghVolumeBar = CreateBar(dlg, level);
    // The lock joins the box and the strip drawn over it into one screen update. The bar needs no
    // put-back here, as the box has just been painted.
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_DrawDialog(dlg);
    ORXAPP_VOLUME_PROGRESS_BAR_UPDATE_INC_DEC(0, level);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return ORX_OK;
}

u32 ORXAPP_VOLBAN_DialogHook(ORXGFX_Vp* /*owner*/, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                             u32 event) {
    // A value with all bits set marks a decision call. It must not reach the key handling, where
    // it would be taken for a level.
    if (value == static_cast<uintptr_t>(-1)) return 0;
    switch (event) {
        case ORXGFX_EVT_PAINT_END:
            // A paint end with another id is ignored; repainting the box for it would wipe the bar
            // and number.
            if (id == ORXDLG_VOLUME_BANNER) PaintEnd();
            return 0;
        case ORXGFX_EVT_KEY_DOWN:
            ORXAPP_VOLBAN_DialogKeyHandling(dlg, static_cast<u32>(param), static_cast<u32>(value));
            return 0;
        case ORXGFX_EVT_EXIT: Exit(); return 0;
        default: return 0;
    }
}

void ORXAPP_VOLBAN_DialogKeyHandling(ORXGFX_Dlg* dlg, u32 key, u32 level) {
    switch (key) {
        case ORX_VK_KEY_MUTE: MuteKey(dlg); return;
        case ORX_VK_KEY_LEFT:
        case ORX_VK_KEY_VOL_DOWN: Step(dlg, level, false); return;
        case ORX_VK_KEY_RIGHT:
        case ORX_VK_KEY_VOL_UP: Step(dlg, level, true); return;
        case ORX_VK_KEY_UP:
        case ORX_VK_KEY_DOWN:
            // The banner is closed before the zap key goes to the control task, and the dialog is
            // not touched afterwards.
            ORXGFX_DeleteDialog(dlg, 0, 0);
            APPLCOM_SendRCUKeyToControlTask(key == ORX_VK_KEY_UP ? ORX_VK_KEY_CH_UP : ORX_VK_KEY_CH_DOWN);
            return;
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_EXIT: ORXGFX_DeleteDialog(dlg, 1, 0); return;
        default: return;
    }
}

void ORXAPP_VOLBAN_DialogMuteKeyHandling(void) {
    if (Muted()) ORXDISPIF_ICON_EnableMuteIconOnScreen();
    else ORXDISPIF_ICON_DisableMuteIconOnScreen();
}

void ORXAPP_VOLUME_PROGRESS_BAR_UPDATE_INC_DEC(u32 restore, u32 level) {
    if (restore == 1 && hvolumebackgroudimage) {
        ORXGFX_PutImage(hVpHandle, hvolumebackgroudimage, kBarBackground.x, kBarBackground.y);
    }
    const ORXGFX_Rect bar = {kBarBackground.x, kBarBackground.y, static_cast<i32>(ORXAPP_VOLBAN_BarWidth(level)),
                             kBarBackground.height};
    // At level 0 there is nothing to fill; the background put back by a step down is then the
    // whole picture of the empty bar.
    if (bar.width > 0) ORXGFX_FillRectangle(hVpHandle, &bar, ORXGENUI_WHITE, 0);
    DrawNumber(level);
}

void ORXAPP_SUBISC_MUTE_ICON_CONTROL(void) {
    if (!Muted()) {
        ORXDISPIF_ICON_DisableMuteIconOnScreen();
        return;
    }
    ORXAPP_DrawMuteUnMuteIcon();
    const bool overGuide = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_EVENT_GUIDE) != nullptr;
    ORXGFX_DrawImage(guacMuteIcon, hVpHandle, overGuide ? &kMuteOverGuide : &kMuteElsewhere, ORXGFX_IMG_STRETCH, 0);
}

}  // extern "C"
