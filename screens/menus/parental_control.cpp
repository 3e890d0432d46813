// The parental control screen: the channel-lock row, the three PIN rows and the save on leaving.
#include "screens/menus/parental_control.h"

#include <string.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "db/flash_lists.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_boxes.h"
#include "screens/menus/menu_controls.h"

namespace {

// Runs a four-row settings screen: a two-entry lock list above three masked PIN fields.
// ORXAPP_PARENTAL_CTRL_Dlg creates the controls, stops decoding and draws; after that the work
// arrives through the hook, which splits key decisions from ordinary messages. A PIN field's
// fourth digit moves the focus on or ends in ConfirmNewPin, while OK, BACK and EXIT go through the
// lock save and then delete the dialog. gstState carries the row handles and the current and
// previous row between those calls; the exit message restarts audio and video and resets it.
constexpr ORXGFX_Rect kDialog = {50, 24, 630, 528};
constexpr i32 kRowX = 350, kFirstRowY = 164, kRowStep = 40, kRowWidth = 120, kRowHeight = 40;
// Labels use screen positions while rows are placed inside the dialog: 50 + 350 less the 200 label
// inset gives x 200, and 24 + 164 gives y 188. Moving the dialog or the rows means changing these
// too.
constexpr i32 kLabelX = 200, kFirstLabelY = 188, kLabelWidth = 320;
constexpr i32 kFocusLeft = 220, kArrowWidth = 20, kLabelInset = 200;
constexpr u32 kLookWhite = 0, kLookBlack = 3;
constexpr u32 kOptionOn = 0;
constexpr u32 kMenuLockOn = 0;
// The index is the row number, shared with kLabels and apstRows, so the three must keep one order.
// The ids have a gap (43, then 45 to 47), so a row cannot be computed from its id.
const u16 kRowIds[ORXAPP_PARENTAL_ROWS] = {ORXAPP_PARENTAL_CHANNEL_LOCK, ORXAPP_PARENTAL_OLD_PIN,
                                           ORXAPP_PARENTAL_NEW_PIN, ORXAPP_PARENTAL_CONFIRM_PIN};
const u16 kLabels[ORXAPP_PARENTAL_ROWS] = {ORXSTR_CHANNEL_LOCK, ORXSTR_ENTER_OLD_PIN, ORXSTR_ENTER_NEW_PIN,
                                           ORXSTR_ENTER_CONFIRM_NEW_PIN};

// Shared by the hook's handlers, with one instance for the screen. ui4Previous exists for the
// focus-lost drawing, which needs the label of the row just left.
struct ParentalState {
    ORXGFX_Cntrl* apstRows[ORXAPP_PARENTAL_ROWS];
    u32 ui4Focused;
    u32 ui4Previous;
};
ParentalState gstState = {{ORXGFX_NO_CNTRL, ORXGFX_NO_CNTRL, ORXGFX_NO_CNTRL, ORXGFX_NO_CNTRL}, 0, 0};

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

// Answers ORXAPP_PARENTAL_ROWS for an id that is not a row, such as the dialog's own; callers test
// for that before using the result.
u32 RowOfId(u16 id) {
    for (u32 i = 0; i < ORXAPP_PARENTAL_ROWS; ++i)
        if (kRowIds[i] == id) return i;
    return ORXAPP_PARENTAL_ROWS;
}

void FocusRow(ORXGFX_Dlg* dlg, u32 row) {
    if (row >= ORXAPP_PARENTAL_ROWS) return;
    // Both row numbers are set before the focus moves, because the focus messages draw their
    // labels from them: the lost one from ui4Previous, the gained one from ui4Focused.
    gstState.ui4Previous = gstState.ui4Focused;
    gstState.ui4Focused = row;
    ORXGFX_SetFocusInId(dlg, kRowIds[row], 1);
}

ORXGFX_Cntrl* CreateLockList(ORXGFX_Dlg* dlg) {
    static const u16 kWidth[1] = {kRowWidth};
    ORXGFX_CntrlDesc d = {};
    d.ui2Id = ORXAPP_PARENTAL_CHANNEL_LOCK;
    d.stRect = {kRowX, kFirstRowY, kRowWidth, kRowHeight};
    d.ui4Style = 0x00010001u;
    d.ui4DrawMode = 1;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.ui4BgColour = ORXGENUI_BLACK;
    d.pstFont = Font17();
    d.stList.ui4FocusColour = ORXGENUI_BLACK;
    d.stList.ui4FocusTextColour = ORXGENUI_WHITE;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.ui2Items = 2;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = kRowHeight;
    d.stList.pui2ColWidths = kWidth;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    if (list == ORXGFX_NO_CNTRL) return list;
    u32 count = 0;
    const char* options[2] = {};
    // The option order is also the stored value: row 0 is On and row 1 is Off. The save reads the
    // selected row number straight back as the setting.
    ORXAPP_PARENTALCTRL_GetOption(0, &count, options, 1);
    for (u16 r = 0; r < count; ++r) {
        ORXGFX_InsertRow(list, r, 0, reinterpret_cast<const u8*>(options[r]), ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER,
                         nullptr);
    }
    return list;
}

ORXGFX_Cntrl* CreatePinEdit(ORXGFX_Dlg* dlg, u32 row) {
    ORXGFX_CntrlDesc d = {};
    d.ui2Id = kRowIds[row];
    // Row 2, for example, lands at y 164 + 2 * 40 = 244. Row 0 is the lock list, so PIN fields
    // start at row 1.
    d.stRect = {kRowX, kFirstRowY + kRowStep * (i32)row, kRowWidth, kRowHeight};
    d.ui4Style = 0x00010003u;
    d.ui4DrawMode = 1;
    d.ui4BgColour = 0xFF000080u;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.pstFont = Font17();
    d.stEdit.ui4FocusColour = 0xFF000080u;
    d.stEdit.ui4CursorColour = ORXGENUI_WHITE;
    d.stEdit.pcText = "";
    d.stEdit.ui1Length = ORXAPP_PARENTAL_PIN_DIGITS;
    d.stEdit.ui1EmptyMask = 'X';
    d.stEdit.ui1EnteredMask = '*';
    d.stEdit.ui1Spacing = 4;
    d.stEdit.pstFocusImage = guacNewNFFocusIconBlack;
    ORXGFX_Cntrl* edit = ORXGFX_CreateEditCtrl(dlg, &d);
    // The edit control reports failure with its own marker; it is turned into the list's marker so
    // that CreateRows can test the four handles alike.
    return edit == ORXGFX_EDIT_REFUSED ? ORXGFX_NO_CNTRL : edit;
}

// Tries the four rows before checking them, so apstRows may hold a mix of controls and markers on
// failure. The caller then closes the dialog and resets the state.
bool CreateRows(ORXGFX_Dlg* dlg) {
    gstState.apstRows[0] = CreateLockList(dlg);
    for (u32 row = 1; row < ORXAPP_PARENTAL_ROWS; ++row) gstState.apstRows[row] = CreatePinEdit(dlg, row);
    for (ORXGFX_Cntrl* row : gstState.apstRows)
        if (row == ORXGFX_NO_CNTRL) return false;
    return true;
}

void ResetState() {
    for (ORXGFX_Cntrl*& row : gstState.apstRows) row = ORXGFX_NO_CNTRL;
    gstState.ui4Focused = gstState.ui4Previous = 0;
}

// The text of a PIN row, kept only on the stack of its caller.
void PinOf(ORXGFX_Dlg* dlg, u16 id, char (&text)[ORXAPP_PIN_SIZE]) {
    // The clearing leaves zeros behind the copied digits, and ConfirmNewPin relies on them as the
    // terminator, so ORXAPP_PIN_SIZE must be larger than the digit count. A missing control gives
    // an empty text, which the length test there refuses.
    memset(text, 0, sizeof text);
    ORXGFX_Cntrl* edit = ORXGFX_GetCntrlHande(dlg, id);
    u8 buffer[ORXAPP_PIN_SIZE] = {};
    if (edit) ORXGFX_GetCntrlText(edit, buffer);
    memcpy(text, buffer, ORXAPP_PARENTAL_PIN_DIGITS);
}

void EmptyPinRow(ORXGFX_Dlg* dlg, u16 id, u32 reason) {
    ORXGFX_Cntrl* edit = ORXGFX_GetCntrlHande(dlg, id);
    if (!edit) return;
    ORXGFX_ResetEditCntrlText(edit);
    ORXGFX_DrawEditCtrl(edit, reason);
}

void EmptyAllPinRows(ORXGFX_Dlg* dlg) {
    for (u32 row = 1; row < ORXAPP_PARENTAL_ROWS; ++row) EmptyPinRow(dlg, kRowIds[row], ORXGFX_EDIT_DRAW_REDRAW);
}

// Accepts the change when the old PIN still validates, the new one has four digits and the
// confirmation is equal. For example, 1234 confirmed as 1243 is refused, and the user starts again
// at the old PIN.
void ConfirmNewPin(ORXGFX_Dlg* dlg) {
    char newPin[ORXAPP_PIN_SIZE], confirmed[ORXAPP_PIN_SIZE];
    PinOf(dlg, ORXAPP_PARENTAL_NEW_PIN, newPin);
    PinOf(dlg, ORXAPP_PARENTAL_CONFIRM_PIN, confirmed);
    const bool accepted = ORXGEN_ValidatePassword(dlg, ORXAPP_PARENTAL_OLD_PIN) == 1 && strlen(newPin) ==
                          ORXAPP_PARENTAL_PIN_DIGITS && strcmp(newPin, confirmed) == 0;
    // The rows are emptied for either outcome, and only after the PINs were read and the old one
    // checked, since those steps take their text from the controls.
    EmptyAllPinRows(dlg);
    if (accepted) ORXAPP_SetUserBoxDefaultPassword(newPin);
    memset(newPin, 0, sizeof newPin);
    memset(confirmed, 0, sizeof confirmed);
    ORXGENUI_DrawGDIMessage(accepted ? ORXSTR_PASSWORD_CHANGED : ORXSTR_WRONG_PASSWORD);
    // Success returns to the lock row; a refusal goes to the old PIN row, because its text is gone
    // as well.
    FocusRow(dlg, accepted ? 0 : 1);
}

// Blacks out what the focus band left on both sides of the control, then writes the label again in
// white, since the left part covered it. The control's own area is not touched.
void DrawFocusLost(const ORXGFX_Rect& r) {
    const ORXGFX_Rect left = {r.x - kFocusLeft, r.y, kFocusLeft, r.height};
    const ORXGFX_Rect right = {r.x + r.width, r.y, kArrowWidth, r.height};
    ORXGFX_FillRectangle(hVpHandle, &left, ORXGENUI_BLACK, 0);
    ORXGFX_FillRectangle(hVpHandle, &right, ORXGENUI_BLACK, 0);
    const ORXGFX_Rect label = {r.x - kLabelInset, r.y, kLabelInset, r.height};
    ORXAPP_PARENTAL_CTRL_UI_DrawLabelText(&label, gstState.ui4Previous, kLookWhite);
}

void DrawFocusGained(const ORXGFX_Rect& r) {
    // For a control 120 wide, the band starts 220 to its left and is 120 + 220 + 20 = 360 wide, so
    // it reaches under the label and both arrows. It is drawn first because the rest goes on top.
    const ORXGFX_Rect band = {r.x - kFocusLeft, r.y, r.width + kFocusLeft + kArrowWidth, r.height};
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &band, ORXGFX_IMG_NINE, 20);
    const ORXGFX_Rect label = {r.x - kLabelInset, r.y, kLabelInset, r.height};
    ORXAPP_PARENTAL_CTRL_UI_DrawLabelText(&label, gstState.ui4Focused, kLookBlack);
    const ORXGFX_Rect left = {r.x - kArrowWidth, r.y, kArrowWidth, r.height};
    const ORXGFX_Rect right = {r.x + r.width, r.y, kArrowWidth, r.height};
    ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &left, ORXGFX_IMG_NATURAL, 20);
    ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &right, ORXGFX_IMG_NATURAL, 20);
}

void HandleFocus(ORXGFX_Dlg* dlg, u16 id, bool gained) {
    // Focus messages for other ids are dropped, as there is no row rectangle to decorate.
    if (RowOfId(id) >= ORXAPP_PARENTAL_ROWS) return;
    ORXGFX_Rect r = {};
    ORXGFX_GetCntrlRect(dlg, id, &r);
    if (gained) DrawFocusGained(r);
    else DrawFocusLost(r);
}

void HandleKeyDown(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 value) {
    // The lock row has no digits to check, so it skips the PIN step.
    if (id != ORXAPP_PARENTAL_CHANNEL_LOCK && RowOfId(id) < ORXAPP_PARENTAL_ROWS) {
        ORXAPP_PARENTALCTRL_DialogPasswordVerifyHandling(dlg, value, key, id);
    }
    // The PIN step runs first and may have changed the screen, so the leaving keys are handled
    // only if the dialog is still open.
    if (ORXGFX_IsDlgOpen(dlg)) ORXAPP_PARENTAL_CTRL_DlgKeyHandling(dlg, key);
}

}  // namespace

extern "C" {

u32 ORXAPP_INVOKE_PARENTAL_CTRL_Dlg(void) {
    ORXAPP_PARENTAL_CTRL_Dlg();
    return 0;
}

u32 ORXAPP_PARENTAL_CTRL_Dlg(void) {
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_PARENTAL_CONTROL;
    desc.stRect = kDialog;
    desc.ui4DrawMode = 1;
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_PARENTAL_CTRL_DlgHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return 1;
    // Decoding has not been stopped yet at this point, so a failure needs no restart of audio and
    // video, just the dialog closed and the handles reset.
    if (!CreateRows(dlg)) {
        ORXGFX_CloseDialog(dlg, 0);
        ResetState();
        return 1;
    }
    gstState.ui4Focused = gstState.ui4Previous = 0;
    // The list must show the stored value before the user can leave, because the save compares the
    // selected row with it. Stored 0 selects row 0 (On), anything else row 1 (Off).
    ORXGFX_SetListFocusRow(gstState.apstRows[0], (u16)(ORXAPP_UBGetChannelLock() ? 1 : 0), 0);
    ORXGFX_SetFocus(gstState.apstRows[0], 0, 0);
    // Decoding stops and the dialog is drawn under one viewport lock, so other drawing that takes
    // the lock cannot come between the two.
    ORXGEN_LockVp(hVpHandle);
    ORXFUN_StopServiceDecoding(0);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 0;
}

u32 ORXAPP_PARENTAL_CTRL_DlgHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 marks a question about a key, whose answer is returned; the other calls are
    // notifications and answer 0.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_PARENTAL_CTRL_DlgDecisionHandler(dlg, (u32)param, event);
    ORXAPP_PARENTAL_CTRL_DlgMessageHandling(dlg, id, param, value, event);
    return 0;
}

// Answers 1 for UP and DOWN even where no focus moves: on row 2 or 3 both keys do nothing here.
// Other keys and events answer 0.
u32 ORXAPP_PARENTAL_CTRL_DlgDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event) {
    if (event != ORXGFX_EVT_KEY_DOWN || (key != ORX_VK_KEY_UP && key != ORX_VK_KEY_DOWN)) return 0;
    // The new PIN rows are reached only by completing the row before.
    if (key == ORX_VK_KEY_UP && gstState.ui4Focused == 1) FocusRow(dlg, 0);
    else if (key == ORX_VK_KEY_DOWN && gstState.ui4Focused == 0) FocusRow(dlg, 1);
    return 1;
}

void ORXAPP_PARENTAL_CTRL_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT:
            // Paint messages carrying another id are ignored, as drawing the full background for
            // them would cover what is already on the screen.
            if (id != ORXDLG_PARENTAL_CONTROL) return;
            ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, 0);
            ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_PARENTAL_GUIDANCE)),
                                            nullptr, ORXGENUI_WHITE, nullptr);
            ORXAPP_PARENTAL_CTRL_UI_DrawFooter();
            ORXAPP_PARENTAL_CTRL_UI_DrawLabel();
            return;
        case ORXGFX_EVT_FOCUS_LOST: HandleFocus(dlg, id, false); return;
        case ORXGFX_EVT_FOCUS_GAINED: HandleFocus(dlg, id, true); return;
        case ORXGFX_EVT_KEY_DOWN: HandleKeyDown(dlg, id, (u32)param, (u32)value); return;
        case ORXGFX_EVT_EXIT:
            if (id == ORXDLG_PARENTAL_CONTROL) ORXAPP_PARENTAL_CTRL_Dlg_ExitMsgHandling();
            return;
        default: return;
    }
}

void ORXAPP_PARENTALCTRL_DialogPasswordVerifyHandling(ORXGFX_Dlg* dlg, u32 value, u32 key, u16 id) {
    // The value is the cursor position before the key, so 3 means that the fourth position has
    // just been handled. LEFT and RIGHT are excluded because they complete no entry.
    if (value != ORXAPP_PARENTAL_PIN_DIGITS - 1 || key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) return;
    switch (id) {
        case ORXAPP_PARENTAL_OLD_PIN:
            if (ORXGEN_ValidatePassword(dlg, id) == 1) {
                FocusRow(dlg, 2);
                return;
            }
            ORXGENUI_DrawGDIMessage(ORXSTR_WRONG_PASSWORD);
            // The focus stays on this row, so it is redrawn in its focused form, ready for another
            // try.
            EmptyPinRow(dlg, id, ORXGFX_EDIT_DRAW_FOCUSED);
            return;
        // The new PIN is not judged here; it is compared once the confirmation row is complete.
        case ORXAPP_PARENTAL_NEW_PIN: FocusRow(dlg, 3); return;
        case ORXAPP_PARENTAL_CONFIRM_PIN: ConfirmNewPin(dlg); return;
        default: return;
    }
}

void ORXAPP_PARENTAL_CTRL_DlgKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (key != ORX_VK_KEY_OK && key != ORX_VK_KEY_BACK && key != ORX_VK_KEY_EXIT) return;
    // The save reads the selected row from the list control, so it has to come before the dialog
    // is deleted. Declining the save does not keep the screen open.
    ORXAPP_SaveParentalCtrlInfo(hVpHandle, dlg, key);
    ORXAPP_PARENTAL_CTRL_Dlg_ExitHandling(dlg);
}

void ORXAPP_SaveParentalCtrlInfo(ORXGFX_Vp*, ORXGFX_Dlg*, u32 key) {
    ORXGFX_Cntrl* list = gstState.apstRows[0];
    if (list == ORXGFX_NO_CNTRL) return;
    // The upper 16 bits of the selection hold the row: 0x00010000 is row 1, Off.
    const u32 chosen = ORXGFX_GetListCtrlCurSelRowCol(list) >> 16;
    if (chosen == ORXAPP_UBGetChannelLock()) return;
    // OK saves without a question, while BACK and EXIT ask first. With no confirmation box
    // registered the answer is 0, so the change is dropped.
    if (key != ORX_VK_KEY_OK &&
        ORXAPP_MENU_Confirm(ORXSTR_DO_YOU_LIKE_TO_SAVE, nullptr) != ORXAPP_ANSWER_YES) {
        return;
    }
    ORXAPP_UBSetChannelLock(chosen);
    // Any saved change of the lock, to Off as well as to On, sets the menu lock to On. Both values
    // are set before the save below.
    ORXAPP_UBSetMenuLock(kMenuLockOn);
    ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_PLEASE_WAIT);
    ORXDBIF_SaveDBUserInfoInNvm();
    ORXAPP_GDI_EraseGDIMessage(1);
}

void ORXAPP_PARENTAL_CTRL_Dlg_ExitHandling(ORXGFX_Dlg* dlg) { ORXGFX_DeleteDialog(dlg, 0, 0); }

// Undoes the decoding stop made at opening. The handles are cleared here because their controls go
// with the dialog.
void ORXAPP_PARENTAL_CTRL_Dlg_ExitMsgHandling(void) {
    ORXFUN_StartAudioVideo(0, 0, 0);
    ResetState();
}

// With fill 0 the caller gets just the count and strings may be null. A null count is refused like
// an unknown kind.
u32 ORXAPP_PARENTALCTRL_GetOption(u32 kind, u32* count, const char** strings, u32 fill) {
    if (kind != 0 || !count) return 1;
    *count = 2;
    if (fill && strings) {
        strings[kOptionOn] = ORXAPP_GetStringByID(ORXSTR_ON);
        strings[1] = ORXAPP_GetStringByID(ORXSTR_OFF);
    }
    return 0;
}

void ORXAPP_PARENTAL_CTRL_UI_DrawLabel(void) {
    for (u32 row = 0; row < ORXAPP_PARENTAL_ROWS; ++row) {
        const ORXGFX_Rect r = {kLabelX, kFirstLabelY + kRowStep * (i32)row, kLabelWidth, kRowHeight};
        ORXAPP_PARENTAL_CTRL_UI_DrawLabelText(&r, row, kLookWhite);
    }
}

void ORXAPP_PARENTAL_CTRL_UI_DrawLabelText(const ORXGFX_Rect* rect, u32 index, u32 look) {
    // The index may come from gstState or a caller, so it is checked before it selects a label.
    if (!rect || index >= ORXAPP_PARENTAL_ROWS) return;
    const u8* text = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(kLabels[index]));
    const u32 colour = look == kLookBlack ? ORXGENUI_BLACK : ORXGENUI_WHITE;
    ORXGFX_TextDraw(hVpHandle, Font17(), text, rect, colour, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER,
                    ORXGFX_GetTextLength(text));
}

void ORXAPP_PARENTAL_CTRL_UI_DrawFooter(void) {
    // Both tables run in parallel and must keep the same length, because the count is taken from
    // kHelp alone. The first item is an icon without text, the others text without an icon.
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, nullptr, nullptr, nullptr, nullptr};
    static const u16 kHelp[] = {0, ORXSTR_HELP_DIGITS, ORXSTR_HELP_OK, ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT};
    ORXAPP_MENU_DrawHelpBar(icons, kHelp, sizeof kHelp / sizeof kHelp[0]);
}

}  // extern "C"
