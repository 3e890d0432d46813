// Video setup: four value lists in rings of 0 to 100, applied at every step, saved at the exit
// when changed.
#include "screens/menus/video_setup.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "db/flash_lists.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/av_module.h"
#include "platform/hal/key_table.h"

// Runs a dialog in which UP and DOWN move between picture settings and LEFT and RIGHT change the
// focused one. Opening it creates the lists, places each on its stored value and keeps a copy of
// that value. The hook sends keys to the decision handler and other events to the message handler,
// which paints, closes and saves. A change goes to the user settings first and from there to the
// video output, so the lists and the output read the same source. The copies serve only to decide
// at the exit whether to save.
u8 gui1Brightness = 0, gui1Contrast = 0, gui1Saturation = 0, gui1Hue = 0;
// An empty slot holds ORXGFX_NO_CNTRL rather than null, so tests must compare with that value.
ORXGFX_Cntrl* gastVideoSetupList[ORXAPP_VIDEOSETUP_ROWS] = {ORXGFX_NO_CNTRL, ORXGFX_NO_CNTRL, ORXGFX_NO_CNTRL,
                                                           ORXGFX_NO_CNTRL};
// The row before the last move is kept because the focus-lost drawing takes its label from it.
u8 gui1VideoSetupFocusRow = 0, gui1VideoSetupPrevRow = 0;

namespace {

// These rectangles are in screen coordinates; only the lists need theirs relative to the dialog.
constexpr ORXGFX_Rect kDialogRect = {125, 146, 480, 284};
constexpr ORXGFX_Rect kHeaderRect = {145, 156, 440, 40};
constexpr ORXGFX_Rect kHelpRect = {145, 390, 440, 30};
constexpr i32 kListWidth = 160;
constexpr u32 kListStyle = 0x00210011u;
// String ids in row order, which must match the order of kSettings.
constexpr u32 kLabels[ORXAPP_VIDEOSETUP_ROWS] = {103, 104, 105, 798};
constexpr u32 kWhiteStateA = 0, kWhiteStateB = 2, kBlackState = 3;

// Ties a row to its stored setting, so that key handling, cell text and the change test need no
// case per row.
struct Setting {
    u32 (*get)(void);
    void (*set)(u32);
    u8* atOpening;
};
// The index is the list's control id less ORXAPP_VIDEOSETUP_FIRST_LIST. Reordering the entries
// means reordering kLabels too, or a label would stand beside another setting's value.
const Setting kSettings[ORXAPP_VIDEOSETUP_ROWS] = {
    {ORXAPP_UBGetBrightness, ORXAPP_UBSetBrightness, &gui1Brightness},
    {ORXAPP_UBGetContrast, ORXAPP_UBSetContrast, &gui1Contrast},
    {ORXAPP_UBGetSaturation, ORXAPP_UBSetSaturation, &gui1Saturation},
    {ORXAPP_UBGetHue, ORXAPP_UBSetHue, &gui1Hue},
};

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

i32 RowY(u32 row) { return ORXAPP_VIDEOSETUP_FIRST_Y + ORXAPP_VIDEOSETUP_ROW_H * static_cast<i32>(row); }

bool IsValueList(u16 id) { return id >= ORXAPP_VIDEOSETUP_FIRST_LIST && id < ORXAPP_VIDEOSETUP_FIRST_LIST + ORXAPP_VIDEOSETUP_ROWS; }

ORXGFX_Cntrl* CreateValueList(ORXGFX_Dlg* dlg, u32 row) {
    static const u16 kWidth[1] = {kListWidth};
    ORXGFX_CntrlDesc d;
    memset(&d, 0, sizeof d);
    d.ui2Id = static_cast<u16>(ORXAPP_VIDEOSETUP_FIRST_LIST + row);
    // RowY gives a screen position, so the dialog's origin (125, 146) is subtracted here. The
    // drawing functions use the same RowY unshifted, which keeps labels and lists aligned.
    d.stRect = {ORXAPP_VIDEOSETUP_LIST_X - kDialogRect.x, RowY(row) - kDialogRect.y, kListWidth,
                ORXAPP_VIDEOSETUP_ROW_H};
    d.ui4Style = kListStyle;
    d.ui4DrawMode = 1;
    d.ui4TextColour = 0xFFFFFF00u;
    d.ui4BgColour = ORXGENUI_BLACK;
    d.pstFont = Font17();
    d.stList.ui4FocusColour = 0xFFFFFF00u;
    d.stList.ui4FocusTextColour = ORXGENUI_BLACK;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.ui2Items = ORXAPP_VIDEOSETUP_MAX;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = ORXAPP_VIDEOSETUP_ROW_H;
    d.stList.pui2ColWidths = kWidth;
    d.stList.pfVirtHandler = ORXAPP_VIDEOSETUP_DlgVirtualHandler;
    return ORXGFX_CreateListControl(dlg, &d);
}

// The output call takes the four values together, so a change to one sends the other three again
// as stored.
void ApplyAll() {
    ORXFUN_SetVideoSettings(gui4AVInstHandle, ORXAPP_UBGetBrightness(), ORXAPP_UBGetContrast(),
                            ORXAPP_UBGetSaturation(), ORXAPP_UBGetHue() & 0xFFu);
}

void MoveFocus(ORXGFX_Dlg* dlg, u32 key) {
    // The old row must be saved before the focus moves, since DrawFocusLost reads it while
    // ORXGFX_SetFocus runs.
    gui1VideoSetupPrevRow = gui1VideoSetupFocusRow;
    // Adding the row count before subtracting 1 keeps the sum from going negative: with four rows,
    // UP from row 0 gives (0 + 4 - 1) % 4 = 3, and DOWN from row 3 gives 0.
    gui1VideoSetupFocusRow = static_cast<u8>(key == ORX_VK_KEY_DOWN ? (gui1VideoSetupFocusRow + 1) % ORXAPP_VIDEOSETUP_ROWS
                                                                    : (gui1VideoSetupFocusRow + ORXAPP_VIDEOSETUP_ROWS - 1) %
                                                                          ORXAPP_VIDEOSETUP_ROWS);
    // One bracket over the focus lost and gained drawing: the screen shows the move whole.
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_SetFocus(ORXGFX_GetCntrlHande(dlg, static_cast<u16>(ORXAPP_VIDEOSETUP_FIRST_LIST + gui1VideoSetupFocusRow)), 1, 1);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// Blacks out the strips left and right of the list and writes the label again in white. The list's
// own area is left to the control.
void DrawFocusLost(u32 row) {
    const i32 y = RowY(row);
    const ORXGFX_Rect left = {ORXAPP_VIDEOSETUP_LIST_X - 260, y, 260, ORXAPP_VIDEOSETUP_ROW_H};
    const ORXGFX_Rect label = {ORXAPP_VIDEOSETUP_LIST_X - 240, y, 260, ORXAPP_VIDEOSETUP_ROW_H};
    const ORXGFX_Rect right = {ORXAPP_VIDEOSETUP_LIST_X + kListWidth, y, 20, ORXAPP_VIDEOSETUP_ROW_H};
    ORXGFX_FillRectangle(hVpHandle, &left, ORXGENUI_BLACK, 0);
    ORXAPP_VIDEOSETUP_UI_DrawlabelTxt(&label, gui1VideoSetupPrevRow, kWhiteStateB);
    ORXGFX_FillRectangle(hVpHandle, &right, ORXGENUI_BLACK, 0);
}

// Draws the focus bar in two pieces around the list: 260 pixels on the left without a right edge
// and 20 on the right without a left edge. With the 160-pixel list between them they form one bar
// of 440 pixels. The images come first, because the label and the arrows lie on top of them.
void DrawFocusGained(u32 row) {
    const i32 y = RowY(row), x = ORXAPP_VIDEOSETUP_LIST_X, h = ORXAPP_VIDEOSETUP_ROW_H;
    const ORXGFX_Rect left = {x - 260, y, 260, h};
    const ORXGFX_Rect end = {x + kListWidth, y, 20, h};
    const ORXGFX_Rect label = {x - 240, y, 240, h};
    const ORXGFX_Rect leftArrow = {x - 20, y, 20, h};
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &left, ORXGFX_IMG_NINE_NO_RIGHT, 20);
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &end, ORXGFX_IMG_NINE_NO_LEFT, 20);
    ORXAPP_VIDEOSETUP_UI_DrawlabelTxt(&label, row, kBlackState);
    ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &leftArrow, ORXGFX_IMG_NATURAL, 20);
    ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &end, ORXGFX_IMG_NATURAL, 20);
}

// Compares the present values with those at opening, not the steps taken: going from 50 to 51 and
// back to 50 counts as unchanged. The mask matches the byte-sized copies.
bool AnyChanged() {
    for (const Setting& s : kSettings)
        if ((s.get() & 0xFFu) != *s.atOpening) return true;
    return false;
}

}  // namespace

extern "C" {

u32 ORXAPP_INVOKE_VIDEOSETUP_Dlg(void) {
    ORXAPP_VIDEOSETUP_Dlg();
    return 0;
}

void ORXAPP_VIDEOSETUP_Dlg(void) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_VIDEO_SETTINGS;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstImage = MainmenuBGIcon;
    desc.pstFont = Font17();
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_VIDEOSETUP_DlgHook);
    // Creation can fail with null or with ORXGFX_NO_DLG; either way the screen is left unopened
    // and the globals untouched.
    if (!dlg || dlg == ORXGFX_NO_DLG) return;
    for (u32 row = 0; row < ORXAPP_VIDEOSETUP_ROWS; ++row) gastVideoSetupList[row] = CreateValueList(dlg, row);
    gui1VideoSetupPrevRow = 0;
    gui1VideoSetupFocusRow = 0;
    for (u32 row = 0; row < ORXAPP_VIDEOSETUP_ROWS; ++row) {
        const u32 value = kSettings[row].get() & 0xFFu;
        // The value doubles as the row number, so a setting of 37 focuses row 37. A list that
        // could not be made is skipped, but its opening value is still recorded for the change
        // test.
        if (gastVideoSetupList[row] != ORXGFX_NO_CNTRL) ORXGFX_SetListFocusRow(gastVideoSetupList[row], static_cast<u16>(value), 0);
        *kSettings[row].atOpening = static_cast<u8>(value);
    }
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

u32 ORXAPP_VIDEOSETUP_DlgHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of all ones marks a key offered for a decision, with the key code in param. Other
    // calls are ordinary events, and their value is not passed on.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_VIDEOSETUP_DlgDecisionHandler(dlg, id, static_cast<u32>(param), event);
    ORXAPP_VIDEOSETUP_DlgMessageHandling(dlg, id, param, event);
    return 0;
}

// UP and DOWN return 1. LEFT and RIGHT return 0 although the setting has already been changed and
// applied by then.
u32 ORXAPP_VIDEOSETUP_DlgDecisionHandler(ORXGFX_Dlg* dlg, u16, u32 key, u32 event) {
    if (event != ORXGFX_CLASS_KEY_DOWN) return 0;
    if (key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN) {
        MoveFocus(dlg, key);
        return 1;
    }
    if (key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) ORXAPP_VIDEOSETUP_DlgLRKeyHandling(ORXGFX_GetFocusInId(dlg), key);
    return 0;
}

void ORXAPP_VIDEOSETUP_DlgLRKeyHandling(u16 id, u32 key) {
    if (IsValueList(id)) {
        const Setting& s = kSettings[id - ORXAPP_VIDEOSETUP_FIRST_LIST];
        const u32 value = s.get() & 0xFFu;
        u32 next;
        // RIGHT at 100 wraps to 0 and LEFT at 0 wraps to 100. The >= also brings a stored value
        // above the maximum back to 0 on RIGHT, while LEFT merely lowers it by one.
        if (key == ORX_VK_KEY_RIGHT) next = value >= ORXAPP_VIDEOSETUP_MAX ? 0 : value + 1;
        else next = value == 0 ? ORXAPP_VIDEOSETUP_MAX : value - 1;
        s.set(next);
    }
    // Must follow the set call, because ApplyAll reads the stored settings. It also runs when the
    // focus is on no value list, and then sends the settings unchanged.
    ApplyAll();
}

void ORXAPP_VIDEOSETUP_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT_END:
            // Paint events of the lists arrive here too; only the dialog's own draws the header,
            // labels and footer.
            if (id != ORXDLG_VIDEO_SETTINGS) return;
            ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_VIDEO_SETTINGS)),
                                            &kHeaderRect, ORXGENUI_WHITE, nullptr);
            ORXAPP_VIDEOSETUP_UI_Drawlabel();
            ORXAPP_VIDEOSETUP_UI_DrawFooter();
            return;
        case ORXGFX_EVT_FOCUS_LOST:
            if (IsValueList(id)) DrawFocusLost(id - ORXAPP_VIDEOSETUP_FIRST_LIST);
            return;
        case ORXGFX_EVT_FOCUS_GAINED:
            if (IsValueList(id)) DrawFocusGained(id - ORXAPP_VIDEOSETUP_FIRST_LIST);
            return;
        case ORXGFX_EVT_KEY_DOWN:
            // All three keys leave in the same way. There is no cancel: the changes are already
            // stored and applied, and nothing puts the opening values back.
            if (param == ORX_VK_KEY_OK || param == ORX_VK_KEY_BACK || param == ORX_VK_KEY_EXIT) {
                ORXAPP_VIDEOSETUP_Dlg_ExitHandling(dlg);
            }
            return;
        case ORXGFX_EVT_EXIT:
            // The save is skipped when the values equal those at opening, which spares a needless
            // write to non-volatile memory.
            if (AnyChanged()) ORXDBIF_SaveDBUserInfoInNvm();
            ORXGFX_ClearScreen(hVpHandle, 0);
            ORXGEN_ShowOnScreenIcons();
            return;
        default: return;
    }
}

// Supplies the cell text on request, so the lists need no inserted rows. Values are padded to two
// digits: 7 shows as 07, 100 as 100. An unknown id or a null cell is ignored.
u32 ORXAPP_VIDEOSETUP_DlgVirtualHandler(ORXGFX_Dlg*, u16 id, u32, u32, u32, u32, ORXGFX_VirtCell* cell) {
    if (!IsValueList(id) || !cell) return 0;
    // The setting, not the row: a setting of 100 sits past the list's last row.
    snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%02u",
             static_cast<unsigned>(kSettings[id - ORXAPP_VIDEOSETUP_FIRST_LIST].get() & 0xFFu));
    cell->ui4Flags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
    return 0;
}

// A null rectangle or a row outside the table draws nothing. Both white states give the same
// colour, and an unknown state gives colour 0.
void ORXAPP_VIDEOSETUP_UI_DrawlabelTxt(const ORXGFX_Rect* rect, u32 row, u32 state) {
    if (!rect || row >= ORXAPP_VIDEOSETUP_ROWS) return;
    const u32 colour = state == kWhiteStateA || state == kWhiteStateB ? ORXGENUI_WHITE
                       : state == kBlackState                         ? ORXGENUI_BLACK
                                                                      : 0u;
    ORXGENUI_DrawText(Font17(), kLabels[row], rect, colour, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

void ORXAPP_VIDEOSETUP_UI_Drawlabel(void) {
    ORXGFX_DrawRectangle(hVpHandle, &kDialogRect, 2, 0, 0, ORXGENUI_WHITE, 0);
    for (u32 row = 0; row < ORXAPP_VIDEOSETUP_ROWS; ++row) {
        const ORXGFX_Rect rect = {ORXAPP_VIDEOSETUP_LABEL_X, RowY(row), 400, ORXAPP_VIDEOSETUP_ROW_H};
        ORXAPP_VIDEOSETUP_UI_DrawlabelTxt(&rect, row, kWhiteStateA);
    }
}

void ORXAPP_VIDEOSETUP_UI_DrawFooter(void) {
    // The two arrays are read in parallel, four entries each: the first has an icon and no text,
    // the others text and no icon.
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, nullptr, nullptr, nullptr};
    const u16 labels[] = {0, ORXSTR_HELP_OK, ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT};
    ORXGENUI_DrawHelpInfo(&kHelpRect, icons, labels, Font17(), 0, 0, 5, 20, 4);
}

void ORXAPP_VIDEOSETUP_Dlg_ExitHandling(ORXGFX_Dlg* dlg) {
    ORXGFX_DeleteDialog(dlg, 0, 0);
    // The loop variable is a reference to the pointer, so the array itself is reset and keeps no
    // handles of the deleted dialog's lists.
    for (ORXGFX_Cntrl*& list : gastVideoSetupList) list = ORXGFX_NO_CNTRL;
    gui1VideoSetupFocusRow = 0;
    gui1VideoSetupPrevRow = 0;
}

// Reports the highest value, which is also the row count given to the lists. A null pointer is
// accepted and the result is 1 either way.
u32 ORXAPP_VIDEOSETUP_GetOption(u8* count) {
    if (count) *count = ORXAPP_VIDEOSETUP_MAX;
    return 1;
}

// Stores nothing; saving happens at the exit event in ORXAPP_VIDEOSETUP_DlgMessageHandling.
void ORXAPP_SaveVideoSetupInfo(void) {}

}  // extern "C"
