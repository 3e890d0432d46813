// The PIN box: its frame, prompt, position icons, closing keys and the check of the entry.
#include "screens/menus/pin_box.h"

#include <string.h>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "db/user_settings.h"
#include "gfx/app_services.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/gfx_layer.h"
#include "gfx/images.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/viewing/channel_banner.h"

namespace {

// Shows a modal PIN box and returns how it ended. ORXAPP_PASSWORD_Dialog creates the dialog and
// its entry field, draws them, and then blocks while the hook receives the keys. A digit turns on
// its icon, the last one triggers the check, and a closing key ends the box with that key as its
// result. The geometry and the clear flag travel as the dialog's user parameter, and ghInfoImage
// keeps the prompt's background until the exit event frees it.
constexpr i32 kBoxX = 255, kBoxY = 208, kBoxWidth = 220, kBoxHeight = 160;
constexpr i32 kFrameBorder = 4;
constexpr u32 kFrameColour = 0xFF48474Bu;
constexpr u32 kChannelLockOff = 1;

constexpr i32 kEditX = 32, kEditY = 90, kEditWidth = 156, kEditHeight = 36;
constexpr u32 kEditStyle = 0x00010003u;
constexpr u8 kEmptyMask = 'X', kEnteredMask = '*', kEditParameter = 8;
constexpr u32 kEditGreen = 0xFF008000u;

constexpr i32 kIconX = 34, kIconY = 95, kIconStep = 40, kIconWidth = 32, kIconHeight = 34;
constexpr i32 kPromptX = 10, kPromptY = 22, kPromptWidth = 200, kPromptHeight = 40;
constexpr u32 kLastDigit = ORXAPP_PASSWORD_DIGITS - 1;
constexpr u32 kWrongPinPauseMs = 2000;

// A marker for "nothing saved", distinct from null, which is how a failed ORXGFX_GetImage is
// recognised.
ORXGFX_SavedImg* const kNoImage = reinterpret_cast<ORXGFX_SavedImg*>(static_cast<uintptr_t>(0xFFFFFFFFu));
// The screen under the prompt line, saved at the first prompt and put back before each redraw.
ORXGFX_SavedImg* ghInfoImage = kNoImage;

constexpr u32 kClosingKeys[] = {
    ORX_VK_KEY_UP,     ORX_VK_KEY_DOWN,    ORX_VK_KEY_MENU,  ORX_VK_KEY_EPG,     ORX_VK_KEY_BACK, ORX_VK_KEY_EXIT,
    ORX_VK_KEY_VOL_UP, ORX_VK_KEY_VOL_DOWN, ORX_VK_KEY_CH_UP, ORX_VK_KEY_CH_DOWN, ORX_VK_KEY_BLUE,
};

// The parameters live in the stack frame of ORXAPP_PASSWORD_Dialog, so the reference must not be
// kept beyond the box's life.
const ORXAPP_PASSWORD_Params& ParamsOf(const ORXGFX_Dlg* dlg) {
    return *reinterpret_cast<const ORXAPP_PASSWORD_Params*>(ORXGFX_GetDlgUserParam(dlg));
}

ORXGFX_Rect BoxOf(const ORXGFX_Dlg* dlg) {
    const ORXAPP_PASSWORD_Params& p = ParamsOf(dlg);
    return {static_cast<i32>(p.ui4X), static_cast<i32>(p.ui4Y), static_cast<i32>(p.ui4Width),
            static_cast<i32>(p.ui4Height)};
}

ORXGFX_Rect PromptOf(const ORXGFX_Dlg* dlg) {
    const ORXGFX_Rect box = BoxOf(dlg);
    return {box.x + kPromptX, box.y + kPromptY, kPromptWidth, kPromptHeight};
}

// Takes the border off both sides: a 220 by 160 box leaves 212 by 152, moved in by 4.
ORXGFX_Rect Inset(const ORXGFX_Rect& r) {
    return {r.x + kFrameBorder, r.y + kFrameBorder, r.width - 2 * kFrameBorder, r.height - 2 * kFrameBorder};
}

bool IsClosingKey(u32 key) {
    for (u32 k : kClosingKeys)
        if (k == key) return true;
    return false;
}

// Relies on the codes of the digit keys being consecutive.
bool IsDigit(u32 key) { return key >= ORX_VK_KEY_0 && key <= ORX_VK_KEY_9; }

// The field holds the digits; the position icons over it are what the user sees, so the
// framework never paints the field (its mask characters would show between the icons).
ORXGFX_Cntrl* CreateEntryField(ORXGFX_Dlg* dlg) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXAPP_PASSWORD_EDIT_ID;
    desc.ui4Style = kEditStyle;
    desc.stRect = {kEditX, kEditY, kEditWidth, kEditHeight};
    desc.ui4DrawMode = 0;
    desc.ui4TextColour = ORXGENUI_WHITE;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_31);
    desc.stEdit.ui1Length = ORXAPP_PASSWORD_DIGITS;
    desc.stEdit.ui1EmptyMask = kEmptyMask;
    desc.stEdit.ui1EnteredMask = kEnteredMask;
    desc.stEdit.ui1Spacing = kEditParameter;
    desc.stEdit.ui4FocusColour = kFrameColour;
    desc.stEdit.ui4ReservedColour = kEditGreen;
    desc.stEdit.ui4CursorColour = ORXGENUI_WHITE;
    return ORXGFX_CreateEditCtrl(dlg, &desc);
}

void DrawPromptText(const ORXGFX_Dlg* dlg, u32 stringId) {
    const ORXGFX_Rect prompt = PromptOf(dlg);
    // Putting the saved background back wipes the previous prompt; otherwise the new text would be
    // drawn over the old. If the save failed, the text is drawn without that step.
    if (ghInfoImage != kNoImage) ORXGFX_PutImage(hVpHandle, ghInfoImage, prompt.x, prompt.y);
    ORXGENUI_DrawText(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), stringId, &prompt, ORXGENUI_BLACK, 0,
                      ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER);
}

// The order matters: the prompt's background is saved in ORXAPP_PASSWORD_DialogGDIHandling, so the
// frame and the inner fill must be there by then and the prompt text must not.
void DrawBox(ORXGFX_Dlg* dlg) {
    const ORXGFX_Rect box = BoxOf(dlg);
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawRectangleWithIconBorder(&box, guacNewNFFocusIcon, kFrameColour, kFrameColour, kFrameBorder, 1);
    const ORXGFX_Rect inner = Inset(box);
    ORXGENUI_DrawPwdDialogBackground(&inner);
    ORXGFX_DrawDialog(dlg);
    ORXAPP_PASSWORD_DialogGDIHandling(dlg);
    ORXGEN_UnLockVp(hVpHandle, &box);
}

// The exit code given here is what the blocked ORXAPP_PASSWORD_Dialog returns:
// ORXAPP_PASSWORD_VALID or the closing key.
void CloseBox(ORXGFX_Dlg* dlg, u32 exitCode) { ORXGFX_DeleteDialog(dlg, ParamsOf(dlg).ui4ClearOnClose, exitCode); }

void FreeInfoImage() {
    if (ghInfoImage != kNoImage) ORXGFX_FreeImage(ghInfoImage);
    // Back to the marker, so the next box saves its own background and does not use a freed image.
    ghInfoImage = kNoImage;
}

}  // namespace

extern "C" {

u32 ORXAPP_PASSWORD_Dialog(u32 clearOnClose, const ORXGFX_Rect* position, u32 force) {
    // With the channel lock off nothing is asked and the PIN counts as given, unless the caller
    // forces the box.
    if (ORXAPP_UBGetChannelLock() == kChannelLockOff && !force) return ORXAPP_PASSWORD_VALID;
    ORXAPP_PASSWORD_Params params = {clearOnClose, kBoxX, kBoxY, kBoxWidth, kBoxHeight};
    // Zero means "keep the default", separately for x and y: a position of {0, 230} gives x 255
    // and y 230.
    if (position && position->x) params.ui4X = static_cast<u32>(position->x);
    if (position && position->y) params.ui4Y = static_cast<u32>(position->y);
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_PIN_BOX;
    desc.stRect = {static_cast<i32>(params.ui4X), static_cast<i32>(params.ui4Y), kBoxWidth, kBoxHeight};
    desc.ui4DrawMode = 1;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    // The dialog gets the address of a local variable. The wait at the end keeps this frame alive
    // while the hook reads it.
    desc.ui4UserParam = reinterpret_cast<uintptr_t>(&params);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_PASSWORD_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORXAPP_PASSWORD_NOT_OPENED;
    if (CreateEntryField(dlg) == ORXGFX_EDIT_REFUSED) {
        // Nothing drawn yet: closed without its exit event, released after this message.
        ORXGFX_CloseDialog(dlg, ORXAPP_PASSWORD_NOT_OPENED);
        return ORXAPP_PASSWORD_NOT_OPENED;
    }
    DrawBox(dlg);
    // Blocks until the box is closed, so the caller's next step already has the result.
    return ORXGFX_WaitForDlgExit(dlg);
}

u32 ORXAPP_PASSWORD_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        if (event != ORXGFX_CLASS_KEY_DOWN && event != ORXGFX_CLASS_KEY_UP) return 0;
        // Key questions are answered here; the key's actual work is done when it arrives again as
        // a message.
        return ORXAPP_PASSWORD_DialogDecisionHandler(dlg, static_cast<u32>(param), event);
    }
    // The field reports its own drawing with the draw reason as the event; only the box's own
    // paint end and real keys (never key 0) count.
    if (event == ORXGFX_EVT_PAINT_END && id != ORXDLG_PIN_BOX) return 0;
    if (event == ORXGFX_EVT_KEY_DOWN && param == 0) return 0;
    ORXAPP_PASSWORD_DialogMessageHandling(dlg, param, value, event);
    return 0;
}

u32 ORXAPP_PASSWORD_DialogDecisionHandler(ORXGFX_Dlg*, u32 key, u32 msgClass) {
    if (msgClass == ORXGFX_CLASS_KEY_UP) return 1;
    // The cursor cannot be moved: the entry is always typed from the first position.
    return key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT ? 1 : 0;
}

u32 ORXAPP_PASSWORD_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (!IsClosingKey(key)) return 0;
    // Over the channel banner EXIT belongs to the banner.
    if (key == ORX_VK_KEY_EXIT && __atomic_load_n(&gbIsChanbanActive, __ATOMIC_RELAXED)) return 0;
    // The flag is set before the box closes, so it is already in place when the waiting caller
    // continues.
    if (key == ORX_VK_KEY_CH_UP || key == ORX_VK_KEY_CH_DOWN) gbIsProgKeyPressed = 1;
    CloseBox(dlg, key);
    return 1;
}

void ORXAPP_PASSWORD_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, uintptr_t value, u32 event) {
    switch (event) {
        // After a paint the icons are drawn again in their empty form, all positions at once.
        case ORXGFX_EVT_PAINT_END: ORXAPP_PASSWORD_DialogDrawPasswordIcons(dlg, 0, 1); return;
        case ORXGFX_EVT_KEY_DOWN:
            // Closing keys are tried first; once one has closed the box, the entry must not be
            // processed further.
            if (ORXAPP_PASSWORD_DialogVirtualKeyHandling(dlg, static_cast<u32>(param))) return;
            ORXAPP_PASSWORD_DialogKeyDownHandling(dlg, static_cast<u32>(param), static_cast<u32>(value));
            return;
        case ORXGFX_EVT_EXIT: FreeInfoImage(); return;
        default: return;
    }
}

// The cursor is the position before the key, so a digit typed at kLastDigit both lights its icon
// and starts the check.
void ORXAPP_PASSWORD_DialogKeyDownHandling(ORXGFX_Dlg* dlg, u32 key, u32 cursor) {
    if (IsDigit(key) && cursor < ORXAPP_PASSWORD_DIGITS) {
        ORXAPP_PASSWORD_DialogDrawPasswordIcons(dlg, cursor, 0);
        // Shows the icon at once, so the last digit is visible before the check and a possible
        // wrong-PIN pause.
        ORXHAL_UpdateScreen();
    }
    if (cursor != kLastDigit || key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) return;
    if (ORXGEN_ValidatePassword(dlg, ORXAPP_PASSWORD_EDIT_ID) == ORXGEN_PIN_ANSWER_VALID) {
        CloseBox(dlg, ORXAPP_PASSWORD_VALID);
        return;
    }
    ORXAPP_PASSWORD_DialogDrawWrongPinMessage(dlg);
}

void ORXAPP_PASSWORD_DialogGDIHandling(ORXGFX_Dlg* dlg) {
    // Saved once per box. A failed save leaves the marker in place, and the prompt is still drawn.
    if (ghInfoImage == kNoImage) {
        const ORXGFX_Rect prompt = PromptOf(dlg);
        if (ORXGFX_SavedImg* saved = ORXGFX_GetImage(hVpHandle, &prompt, 0, 0)) ghInfoImage = saved;
    }
    DrawPromptText(dlg, ORXSTR_INPUT_PASSWORD);
}

// With all set, every position gets the empty icon and index is ignored; otherwise just position
// index gets the entered one.
void ORXAPP_PASSWORD_DialogDrawPasswordIcons(ORXGFX_Dlg* dlg, u32 index, u32 all) {
    const ORXGFX_Rect box = BoxOf(dlg);
    for (u32 i = 0; i < ORXAPP_PASSWORD_DIGITS; ++i) {
        if (!all && i != index) continue;
        // Position 0 starts 34 from the box's left edge and position 1 at 74, so icons 32 wide
        // stand 8 apart. The offsets follow the entry field at x 32 and y 90.
        const ORXGFX_Rect at = {box.x + kIconX + kIconStep * static_cast<i32>(i), box.y + kIconY, kIconWidth,
                                kIconHeight};
        ORXGFX_DrawImage(all ? guacNewNFFocusIconBlack : guacPasswordUnlockIcon, hVpHandle, &at, ORXGFX_IMG_STRETCH,
                         ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER);
    }
}

// Shows the refusal, waits, and then returns the box to its opening look without closing it.
void ORXAPP_PASSWORD_DialogDrawWrongPinMessage(ORXGFX_Dlg* dlg) {
    const ORXGFX_Rect prompt = PromptOf(dlg);
    ORXGEN_LockVp(hVpHandle);
    DrawPromptText(dlg, ORXSTR_WRONG_PASSWORD);
    // The lock is released before the pause, so the message can appear and other drawing is not
    // held up for its length.
    ORXGEN_UnLockVp(hVpHandle, &prompt);
    // The remote is refused during the pause, so keys pressed while the message shows do not run
    // into the next attempt. The matching accept must follow on every path.
    ORXGFXAPP_RefuseRemote();
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(kWrongPinPauseMs));
    ORXGFXAPP_AcceptRemote();
    // The next attempt starts empty at the first position: a stale digit of the wrong entry
    // must never complete a shorter new one.
    ORXGFX_Cntrl* field = ORXGFX_GetCntrlHande(dlg, ORXAPP_PASSWORD_EDIT_ID);
    ORXGFX_ResetEditCntrlText(field);
    ORXGFX_ResetEditPassword(field);
    const ORXGFX_Rect box = BoxOf(dlg);
    ORXGEN_LockVp(hVpHandle);
    // Icons, field and prompt are redrawn under one lock, and the whole box is handed over at the
    // unlock because the icons lie outside the prompt's rectangle.
    ORXAPP_PASSWORD_DialogDrawPasswordIcons(dlg, 0, 1);
    ORXGFX_DrawEditCtrl(field, ORXGFX_EDIT_DRAW_FOCUSED);
    DrawPromptText(dlg, ORXSTR_INPUT_PASSWORD);
    ORXGEN_UnLockVp(hVpHandle, &box);
}

void ORXGENUI_DrawPwdDialogBackground(const ORXGFX_Rect* rect) {
    const ORXGFX_Rect screen = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    // A null rectangle means the whole screen.
    ORXGFX_FillRectangle(hVpHandle, rect ? rect : &screen, 0, 0);
}

}  // extern "C"
