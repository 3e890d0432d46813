// The confirmation box: its size, its two buttons and its answers.
#include "screens/menus/confirm_box.h"

#include <string.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"

namespace {

// Asks a yes/no question in a modal box and returns the answer to the caller. The question's width
// decides the box, whose place and text id are kept in a record on the opener's stack and reached
// through the dialog's user parameter. The opener draws everything and then waits, so that record
// outlives the handlers that read it. Arrows are taken in the decision call and swap the focus,
// while OK and the cancel keys arrive as messages and close the dialog with the result the wait
// returns.
constexpr u32 kNarrowTextLimit = 260;
// These agree with the formula for wide boxes: 260 + 60 is 320, and (630 - 320) / 2 + 50 is 205,
// so the box does not jump in size or place at the limit.
constexpr i32 kNarrowWidth = 320, kNarrowX = 205;
constexpr i32 kTextMargin = 60;
constexpr i32 kBandX = 50, kBandWidth = 630;
constexpr i32 kBoxY = 208, kBoxHeight = 160;
constexpr i32 kFrameBorder = 4;
constexpr u32 kFrameColour = 0xFF48474Bu;

constexpr i32 kButtonY = 90, kButtonWidth = 60, kButtonHeight = 40;
// The span is the NO offset plus one button width, 110 + 60; change it together with either of
// them.
constexpr i32 kButtonsSpan = 170, kNoButtonOffset = 110;
constexpr u32 kButtonStyle = 0x00800001u;
constexpr u16 kButtonColumnWidth[] = {kButtonWidth};

// No remote-control key produces it; it cancels like BACK and EXIT all the same.
constexpr u32 kCancelKey = 6;

ORXAPP_CONFIRMDLG_Params* ParamsOf(const ORXGFX_Dlg* dlg) {
    return reinterpret_cast<ORXAPP_CONFIRMDLG_Params*>(ORXGFX_GetDlgUserParam(dlg));
}

ORXGFX_Rect BoxOf(const ORXAPP_CONFIRMDLG_Params& p) {
    return {static_cast<i32>(p.ui4X), static_cast<i32>(p.ui4Y), static_cast<i32>(p.ui4Width),
            static_cast<i32>(p.ui4Height)};
}

const u8* QuestionText(u32 stringId) {
    const char* text = ORXAPP_GetStringByID(stringId);
    // A missing string becomes an empty one, so measuring and drawing need no null test.
    return reinterpret_cast<const u8*>(text ? text : "");
}

u32 QuestionWidth(u32 stringId) {
    const u8* text = QuestionText(stringId);
    u16 width = 0, height = 0;
    // Empty text is not measured and counts as width 0, which gives the narrow box.
    const u32 length = ORXGFX_GetTextLength(text);
    if (length) ORXGFX_GetTextWidthHeight(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), text, &width, &height, length);
    return width;
}

// Each button is a list control with one row and one column, so the list's focus image and focus
// colours show which button is chosen.
bool CreateButton(ORXGFX_Dlg* dlg, u16 id, i32 x, u32 stringId) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = id;
    desc.ui4Style = kButtonStyle;
    // The position is relative to the box, not the screen, so the buttons follow a box that the
    // caller has moved.
    desc.stRect = {x, kButtonY, kButtonWidth, kButtonHeight};
    desc.ui4DrawMode = 1;
    desc.ui4TextColour = ORXGENUI_WHITE;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    desc.stList.ui2Items = 1;
    desc.stList.ui2Columns = 1;
    desc.stList.ui2RowHeight = kButtonHeight;
    desc.stList.pui2ColWidths = kButtonColumnWidth;
    desc.stList.pstFocusImage = guacNewNFFocusIconRed;
    desc.stList.pstCellImage = guacBlackIcon;
    desc.stList.ui4FocusColour = kFrameColour;
    desc.stList.ui4FocusTextColour = ORXGENUI_BLACK;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &desc);
    if (list == ORXGFX_NO_CNTRL) return false;
    // The caption is the list's single row; without it the button would have no text.
    ORXGFX_InsertRow(list, 0, 0, reinterpret_cast<const u8*>(ORXAPP_GetStringByID(stringId)),
                     ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER, nullptr);
    return true;
}

// Both buttons, YES left and NO 110 pixels to its right; false when neither could be made.
bool CreateButtons(ORXGFX_Dlg* dlg, i32 boxWidth) {
    // Centres the pair: in a 320 pixel box YES starts at 75 and NO at 185, which ends at 245 and
    // leaves 75 on the right as well.
    const i32 yesX = (boxWidth - kButtonsSpan) / 2;
    const bool yes = CreateButton(dlg, ORXAPP_CONFIRM_YES_ID, yesX, ORXSTR_YES);
    const bool no = CreateButton(dlg, ORXAPP_CONFIRM_NO_ID, yesX + kNoButtonOffset, ORXSTR_NO);
    return yes || no;
}

void DrawBox(ORXGFX_Dlg* dlg, const ORXGFX_Rect& box) {
    // Everything up to the unlock is shown as one update. The order matters: the frame comes
    // first, the background fills its inside, and the buttons and the question go on top.
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawRectangleWithIconBorder(&box, guacNewNFFocusIcon, kFrameColour, kFrameColour, kFrameBorder, 1);
    // The border is taken off on both sides: a 320 by 160 box at 205, 208 has an inside of 312 by
    // 152 at 209, 212.
    const ORXGFX_Rect inner = {box.x + kFrameBorder, box.y + kFrameBorder, box.width - 2 * kFrameBorder,
                               box.height - 2 * kFrameBorder};
    ORXGENUI_DrawDialogBackground(&inner, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    ORXGFX_DrawDialog(dlg);
    ORXAPP_CONFIRMDLG_DialogGDIHandling(dlg);
    // OK without moving answers NO.
    ORXGFX_SetFocusInId(dlg, ORXAPP_CONFIRM_NO_ID, 1);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

bool IsArrow(u32 key) {
    return key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN || key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT;
}

void HandleExit(ORXGFX_Dlg* dlg) {
    // Callers that repaint the screen themselves pass 0 and nothing is touched. Otherwise the
    // whole viewport is cleared, and the icons must come after that or they would be wiped as
    // well.
    if (!ParamsOf(dlg)->ui4ClearOnExit) return;
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_ShowOnScreenIcons();
}

}  // namespace

extern "C" {

ORXGFX_Rect ORXAPP_CONFIRMDLG_BoxRect(u32 textWidth, const ORXGFX_Rect* position) {
    ORXGFX_Rect box = {kNarrowX, kBoxY, kNarrowWidth, kBoxHeight};
    // A text of 400 pixels gives a box 460 wide at x = (630 - 460) / 2 + 50 = 135.
    if (textWidth > kNarrowTextLimit) {
        box.width = static_cast<i32>(textWidth) + kTextMargin;
        box.x = (kBandWidth - box.width) / 2 + kBandX;
    }
    // Each coordinate is overridden by itself and 0 means "keep the computed one", so a box cannot
    // be placed at 0. The width and height in `position` are ignored.
    if (position && position->x) box.x = position->x;
    if (position && position->y) box.y = position->y;
    return box;
}

u32 ORXAPP_CONFIRMDLG_Dialog(u32 stringId, const ORXGFX_Rect* position, u32 clearOnExit) {
    const ORXGFX_Rect box = ORXAPP_CONFIRMDLG_BoxRect(QuestionWidth(stringId), position);
    ORXAPP_CONFIRMDLG_Params params = {stringId,
                                       static_cast<u32>(box.x),
                                       static_cast<u32>(box.y),
                                       static_cast<u32>(box.width),
                                       static_cast<u32>(box.height),
                                       clearOnExit};
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_CONFIRM_BOX;
    desc.stRect = box;
    desc.ui4DrawMode = 1;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    // Only the address is handed over. This is valid because the function does not return while
    // the dialog is in use.
    desc.ui4UserParam = reinterpret_cast<uintptr_t>(&params);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_CONFIRMDLG_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORXAPP_CONFIRM_NOT_OPENED;
    if (!CreateButtons(dlg, box.width)) {
        // Closed without its exit event: nothing was drawn, so nothing is cleared. The record
        // is released after the message being handled.
        ORXGFX_CloseDialog(dlg, ORXAPP_CONFIRM_NOT_OPENED);
        return ORXAPP_CONFIRM_NOT_OPENED;
    }
    DrawBox(dlg, box);
    // Blocks until a handler deletes the dialog; the value given to ORXGFX_DeleteDialog is what
    // the caller receives.
    return ORXGFX_WaitForDlgExit(dlg);
}

u32 ORXAPP_CONFIRMDLG_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        // Only key classes go on to the arrow handling; other decision calls are left to the
        // framework.
        if (event != ORXGFX_CLASS_KEY_DOWN && event != ORXGFX_CLASS_KEY_UP) return 0;
        return ORXAPP_CONFIRMDLG_DialogDecisionHandler(dlg, static_cast<u32>(param), event);
    }
    ORXAPP_CONFIRMDLG_DialogMessageHandling(dlg, param, event);
    return 0;
}

u32 ORXAPP_CONFIRMDLG_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass) {
    if (!IsArrow(key)) return 0;
    // A key-up (while the banner has key-up reporting on) is swallowed without a second move.
    if (msgClass != ORXGFX_CLASS_KEY_DOWN) return 1;
    // All four arrows do the same thing, since there are just two buttons: from YES the focus goes
    // to NO, and from anything else to YES.
    const bool onYes = ORXGFX_GetFocusInId(dlg) == ORXAPP_CONFIRM_YES_ID;
    ORXGFX_SetFocusInId(dlg, onYes ? ORXAPP_CONFIRM_NO_ID : ORXAPP_CONFIRM_YES_ID, 1);
    return 1;
}

void ORXAPP_CONFIRMDLG_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (key == ORX_VK_KEY_OK) {
        // The focus alone decides the answer, which is why the box sets it on NO when it opens.
        if (ORXGFX_GetFocusInId(dlg) == ORXAPP_CONFIRM_YES_ID) ORXAPP_CONFIRMDLG_DialogYesKeyHandling(dlg);
        else ORXAPP_CONFIRMDLG_DialogNoKeyHandling(dlg);
        return;
    }
    if (key == kCancelKey || key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) {
        // Cancelling has a result of its own, so a caller can tell it from NO, and it skips the
        // extra step that NO takes for the software upgrade question.
        ORXGFX_DeleteDialog(dlg, 0, ORXAPP_CONFIRM_CANCELLED);
    }
}

void ORXAPP_CONFIRMDLG_DialogYesKeyHandling(ORXGFX_Dlg* dlg) { ORXGFX_DeleteDialog(dlg, 0, ORXAPP_CONFIRM_YES); }

void ORXAPP_CONFIRMDLG_DialogNoKeyHandling(ORXGFX_Dlg* dlg) {
    // For the upgrade question NO is also stored as the user's rejection. The string id is read
    // from the dialog's record, so this comes before the dialog is deleted.
    if (ParamsOf(dlg)->ui4StringId == ORXSTR_UPGRADE_LATEST_SW) ORXDB_SetUserOTARejectState(1);
    ORXGFX_DeleteDialog(dlg, 0, ORXAPP_CONFIRM_NO);
}

void ORXAPP_CONFIRMDLG_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, u32 event) {
    // Arrows do not get this far, as the decision call has consumed them.
    if (event == ORXGFX_EVT_KEY_DOWN) ORXAPP_CONFIRMDLG_DialogVirtualKeyHandling(dlg, static_cast<u32>(param));
    else if (event == ORXGFX_EVT_EXIT) HandleExit(dlg);
}

void ORXAPP_CONFIRMDLG_DialogGDIHandling(ORXGFX_Dlg* dlg) {
    const ORXAPP_CONFIRMDLG_Params& p = *ParamsOf(dlg);
    const ORXGFX_Rect box = BoxOf(p);
    // The line is 20 pixels narrower than the box. As a wide box is 60 wider than its text, 40
    // pixels remain, 20 on each side of the centred question. It ends 60 pixels below the top of
    // the box, clear of the buttons at 90.
    const ORXGFX_Rect line = {box.x + 10, box.y + 20, box.width - 20, 40};
    const u8* text = QuestionText(p.ui4StringId);
    ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), text, &line, ORXGENUI_WHITE, 0,
                    ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER, ORXGFX_GetTextLength(text));
}

}  // extern "C"
