// The system options screen: five option lists, their focus drawing, and the save with its
// question.
#include "screens/menus/system_options.h"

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
#include "platform/hal/av_module.h"
#include "platform/hal/key_table.h"
#include "platform/os/appl_msg.h"
#include "screens/menus/menu_boxes.h"
#include "si/time_manager.h"

// Builds five option lists from one table, moves the focus between them and stores the selections
// together when the user leaves. Opening the dialog puts each list on its stored setting; UP and
// DOWN then change the focused row in the decision call, and the focus events repaint the row left
// and the row entered. OK, BACK and EXIT compare the selections with the stored settings and save
// if something differs and the user agrees. The row number ties it together: it indexes the table,
// these list pointers, the focus variables and the position on the screen.
ORXGFX_Cntrl* gastUserProfileList[ORXAPP_USERPROFILE_ROWS] = {ORXGFX_NO_CNTRL, ORXGFX_NO_CNTRL, ORXGFX_NO_CNTRL,
                                                             ORXGFX_NO_CNTRL, ORXGFX_NO_CNTRL};
u32 gui4UserProfileFocusRow = 0, gui4UserProfilePrevRow = 0;
u8 bui8ntscPal = 0;

namespace {

constexpr ORXGFX_Rect kDialogRect = {50, 74, 480, 378};
constexpr i32 kListWidth = 120, kLabelWidth = 320;
constexpr u16 kColumnWidth[] = {kListWidth};
constexpr u32 kAlignFlags = 20, kLabelFlags = 17;
constexpr u32 kConfirmY = 200;
constexpr ORXAPP_GdiPosition kWaitPopup = {200, 290, 0, 0};

// The index of an option is also the value that is stored: get() is used directly as the list row
// to select, and the selected row goes straight into set(). Reordering the options therefore
// changes the meaning of settings already saved. The count must match the filled options and may
// not exceed ORXAPP_USERPROFILE_MAX_OPTIONS.
struct Row {
    u16 id;
    u32 label;
    u32 options[ORXAPP_USERPROFILE_MAX_OPTIONS];
    u32 count;
    u32 (*get)(void);
    void (*set)(u32);
};
// The order here fixes the place on the screen and the order in which UP and DOWN step, so row 3,
// the resolution, lies at y 218 + 3 * 40 = 338. kLanguageRow, kAspectRow and kCreationOrder hold
// positions in this table and must follow when it changes.
const Row kRows[ORXAPP_USERPROFILE_ROWS] = {
    {ORXAPP_USERPROFILE_LANGUAGE_ID, 87, {94, 778}, 2, ORXAPP_UBGetOSDlang, ORXAPP_UBSetOSDlang},
    {ORXAPP_USERPROFILE_LCN_ID, 93, {192, 191}, 2, ORXAPP_UBGetLCNModeStatus, ORXAPP_UBSetLCNModeStatus},
    {ORXAPP_USERPROFILE_ASPECT_ID, 88, {96, 97, 98}, 3, ORXAPP_UBGetAspectratio, ORXAPP_UBSetAspectratio},
    {ORXAPP_USERPROFILE_RESOLUTION_ID, 779, {762, 763, 764, 765, 766, 767, 768, 769}, 8, ORXAPP_UBGetVIDMode,
     ORXAPP_UBSetVIDMode},
    {ORXAPP_USERPROFILE_TV_SYSTEM_ID, 780, {781, 782}, 2, ORXAPP_UBGetNTSCPALMode, ORXAPP_UBSetNTSCPALMode},
};
// The order the lists are made in (rows 0, 1, 2, 4, 3), which is also their focus order.
constexpr u32 kCreationOrder[ORXAPP_USERPROFILE_ROWS] = {0, 1, 2, 4, 3};
constexpr u32 kLanguageRow = 0, kAspectRow = 2;

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

i32 RowY(u32 row) { return ORXAPP_USERPROFILE_FIRST_Y + ORXAPP_USERPROFILE_ROW_H * static_cast<i32>(row); }

ORXGFX_Rect LabelRect(u32 row) { return {ORXAPP_USERPROFILE_LABEL_X, RowY(row), kLabelWidth, ORXAPP_USERPROFILE_ROW_H}; }

// Returns ORXAPP_USERPROFILE_ROWS for an id that is no list, such as that of the dialog itself.
// That value is past the end of the table, so callers must test it before indexing.
u32 RowOfId(u16 id) {
    for (u32 row = 0; row < ORXAPP_USERPROFILE_ROWS; ++row)
        if (kRows[row].id == id) return row;
    return ORXAPP_USERPROFILE_ROWS;
}

// Makes one single-column list and fills it with the option texts of its row. On failure it
// returns ORXGFX_NO_CNTRL, which the caller keeps in the slot and tests later.
ORXGFX_Cntrl* CreateList(ORXGFX_Dlg* dlg, u32 row) {
    ORXGFX_CntrlDesc d;
    memset(&d, 0, sizeof d);
    d.ui2Id = kRows[row].id;
    // Controls are placed relative to the dialog, while the constants are screen coordinates, so
    // the dialog origin is subtracted. The list of row 2 is at 400, 298 on the screen and gets
    // 350, 224 here.
    d.stRect = {ORXAPP_USERPROFILE_LIST_X - kDialogRect.x, RowY(row) - kDialogRect.y, kListWidth,
                ORXAPP_USERPROFILE_ROW_H};
    d.ui4DrawMode = 1;
    d.ui4BgColour = ORXGENUI_BLACK;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.pstFont = Font17();
    d.stList.ui2Items = static_cast<u16>(kRows[row].count);
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = ORXAPP_USERPROFILE_ROW_H;
    d.stList.pui2ColWidths = kColumnWidth;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.ui4FocusColour = ORXGENUI_BLACK;
    d.stList.ui4FocusTextColour = ORXGENUI_BLACK;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    if (list == ORXGFX_NO_CNTRL) return list;
    // ORXAPP_USERPROFILE_GetOption does not check the room it is given, so this array must hold
    // the longest option list, the eight resolutions.
    const char* texts[ORXAPP_USERPROFILE_MAX_OPTIONS];
    u32 count = 0;
    ORXAPP_USERPROFILE_GetOption(row, &count, texts, 1);
    for (u16 i = 0; i < count; ++i) ORXGFX_InsertRow(list, i, 0, reinterpret_cast<const u8*>(texts[i]), kAlignFlags, nullptr);
    return list;
}

// The selected row is in the upper 16 bits and the column in the lower: 0x00020000 means row 2.
// 0xFFFFFFFF stands for no selection and is read as option 0, which can then count as a difference
// from the stored setting.
u32 SelectedRow(u32 row) {
    const u32 packed = ORXGFX_GetListCtrlCurSelRowCol(gastUserProfileList[row]);
    return packed == 0xFFFFFFFFu ? 0 : packed >> 16;
}

// The focus wraps at both ends: DOWN from row 4 gives 5 % 5 = 0, and UP from row 0 gives (0 + 5 -
// 1) % 5 = 4. Adding the row count before subtracting keeps the unsigned value from going below
// zero. The previous row is recorded before the focus is moved because DrawFocusLost takes its
// label from it.
void MoveFocus(ORXGFX_Dlg* dlg, u32 key) {
    gui4UserProfilePrevRow = gui4UserProfileFocusRow;
    gui4UserProfileFocusRow = key == ORX_VK_KEY_DOWN ? (gui4UserProfileFocusRow + 1) % ORXAPP_USERPROFILE_ROWS
                                                     : (gui4UserProfileFocusRow + ORXAPP_USERPROFILE_ROWS - 1) %
                                                           ORXAPP_USERPROFILE_ROWS;
    ORXGFX_SetFocusInId(dlg, kRows[gui4UserProfileFocusRow].id, 1);
}

// Blacks out what DrawFocusGained painted on both sides of the list: x 180 to 400 on the left and
// 520 to 540 on the right. The left strip also covers the label, so the label has to be drawn
// again, in white, after that fill.
void DrawFocusLost(u32 row) {
    const i32 y = RowY(row), x = ORXAPP_USERPROFILE_LIST_X, h = ORXAPP_USERPROFILE_ROW_H;
    const ORXGFX_Rect left = {x - 220, y, 220, h};
    const ORXGFX_Rect right = {x + kListWidth, y, 20, h};
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_FillRectangle(hVpHandle, &left, ORXGENUI_BLACK, 0);
    const ORXGFX_Rect label = LabelRect(gui4UserProfilePrevRow);
    ORXAPP_USERPROFILE_UI_DrawlabelTxt(&label, gui4UserProfilePrevRow, 2);
    ORXGFX_FillRectangle(hVpHandle, &right, ORXGENUI_BLACK, 0);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// The bar runs from x 180 to 540, behind label, list and arrows, and is painted first for that
// reason. The label follows in black to stand out on it, and the arrows take the 20 pixels on
// either side of the list.
void DrawFocusGained(u32 row) {
    const i32 y = RowY(row), x = ORXAPP_USERPROFILE_LIST_X, h = ORXAPP_USERPROFILE_ROW_H;
    const ORXGFX_Rect bar = {x - 220, y, 220 + kListWidth + 20, h};
    const ORXGFX_Rect leftArrow = {x - 20, y, 20, h};
    const ORXGFX_Rect rightArrow = {x + kListWidth, y, 20, h};
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &bar, ORXGFX_IMG_NINE, 20);
    const ORXGFX_Rect label = LabelRect(row);
    ORXAPP_USERPROFILE_UI_DrawlabelTxt(&label, row, 3);
    ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &leftArrow, ORXGFX_IMG_NATURAL, 20);
    ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &rightArrow, ORXGFX_IMG_NATURAL, 20);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// Closes the dialogs and then posts an INFO key as if it came from the remote control, which
// brings up the channel banner. The dialog of this screen is gone afterwards, so a caller must not
// use its pointer again.
void CloseAllAndShowBanner() {
    ORXGFX_CloseAllDlgs(hVpHandle, 1, 0);
    APPLCOM_Msg msg;
    memset(&msg, 0, sizeof msg);
    msg.msgClass = APPLCOM_CLASS_KEY_DOWN;
    msg.code = ORX_VK_KEY_INFO;
    msg.source = APPLCOM_SRC_RCU;
    APPLCOM_SendMsgToUserProcess(&msg);
}

bool AnyDiffers(const u32 selected[ORXAPP_USERPROFILE_ROWS]) {
    for (u32 row = 0; row < ORXAPP_USERPROFILE_ROWS; ++row)
        if (selected[row] != kRows[row].get()) return true;
    return false;
}

// Writes all five rows, changed or not, and then saves once. The same save carries the debug mode
// and the country field, both set to 0 here, so storing any option resets those two as well. The
// wait message is up just for the time of the write.
void StoreAll(const u32 selected[ORXAPP_USERPROFILE_ROWS]) {
    for (u32 row = 0; row < ORXAPP_USERPROFILE_ROWS; ++row) kRows[row].set(selected[row]);
    ORX_TRACE_INFO(" %s %d -I> ui1LcnMode[%x]\n", __func__, __LINE__, static_cast<unsigned>(ORXAPP_UBGetLCNModeStatus()));
    ORXAPP_UBSetDebugModeStatus(0);
    ORXAPP_GetUserboxInfo()->ui1TotCountry = 0;
    ORXTOTMGR_SetDefaultOffset(ORXTOTMGR_GetTdtTotOffset());
    ORXAPP_GDI_DrawGDIMessage(&kWaitPopup, ORXSTR_PLEASE_WAIT);
    ORXDBIF_SaveDBUserInfoInNvm();
    ORXAPP_GDI_EraseGDIMessage(0);
}

}  // namespace

extern "C" {

u32 ORXAPP_INVOKE_USERPROFILE_Dlg(void) {
    ORXAPP_USERPROFILE_Dlg();
    return 0;
}

void ORXAPP_USERPROFILE_Dlg(void) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_SYSTEM_OPTIONS;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font17();
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_USERPROFILE_DlgHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return;
    // Each list goes into the slot of its row, whatever the order of creation, so later code can
    // index the array by row.
    for (u32 row : kCreationOrder) gastUserProfileList[row] = CreateList(dlg, row);
    gui4UserProfileFocusRow = 0;
    gui4UserProfilePrevRow = 0;
    // Selects the stored setting in each list that could be made. Leaving without a change then
    // finds no difference and asks nothing.
    for (u32 row = 0; row < ORXAPP_USERPROFILE_ROWS; ++row) {
        if (gastUserProfileList[row] != ORXGFX_NO_CNTRL) {
            ORXGFX_SetListFocusRow(gastUserProfileList[row], static_cast<u16>(kRows[row].get()), 0);
        }
    }
    bui8ntscPal = static_cast<u8>(ORXAPP_UBGetNTSCPALMode());
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// A value of -1 marks the decision call, where UP and DOWN are dealt with; the remaining calls
// carry paint, focus, key and exit events.
u32 ORXAPP_USERPROFILE_DlgHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_USERPROFILE_DlgDecisionHandler(dlg, static_cast<u32>(param), event);
    ORXAPP_USERPROFILE_DlgMessageHandling(dlg, id, param, event);
    return 0;
}

// UP and DOWN return 1 for any event, but the focus moves on key down alone, so releasing the key
// does not move it a second time. Other keys return 0.
u32 ORXAPP_USERPROFILE_DlgDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event) {
    if (key != ORX_VK_KEY_UP && key != ORX_VK_KEY_DOWN) return 0;
    if (event == ORXGFX_CLASS_KEY_DOWN) MoveFocus(dlg, key);
    return 1;
}

void ORXAPP_USERPROFILE_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT:
            // Paint events with the id of a list stop here. Redrawing the background for them
            // would cover the rest of the screen.
            if (id != ORXDLG_SYSTEM_OPTIONS) return;
            ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
            ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_SYSTEM_OPTIONS)),
                                            nullptr, ORXGENUI_WHITE, nullptr);
            ORXAPP_USERPROFILE_UI_DrawFooter();
            ORXAPP_USERPROFILE_UI_Drawlabel();
            return;
        case ORXGFX_EVT_FOCUS_LOST:
            if (RowOfId(id) < ORXAPP_USERPROFILE_ROWS) DrawFocusLost(RowOfId(id));
            return;
        case ORXGFX_EVT_FOCUS_GAINED:
            if (RowOfId(id) < ORXAPP_USERPROFILE_ROWS) DrawFocusGained(RowOfId(id));
            return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_USERPROFILE_DlgKeyHandling(dlg, static_cast<u32>(param)); return;
        case ORXGFX_EVT_EXIT: ORXAPP_USERPROFILE_Dlg_ExitMsgHandling(); return;
        default: return;
    }
}

void ORXAPP_USERPROFILE_DlgKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (key != ORX_VK_KEY_OK && key != ORX_VK_KEY_BACK && key != ORX_VK_KEY_EXIT) return;
    // A return of 0 means the dialog is still open and has to be deleted here. After 1 it has
    // already been closed with the others, and deleting it again would use a dead pointer.
    if (!ORXAPP_SaveUserProfileInfo(hVpHandle, dlg, key)) ORXAPP_USERPROFILE_Dlg_ExitHandling(dlg);
}

// Reports the number of options through both the return value and `count`. A row outside the table
// yields 0 and leaves `texts` untouched; the pointers may be null if the caller needs just one of
// the results.
u32 ORXAPP_USERPROFILE_GetOption(u32 row, u32* count, const char** texts, u32 fill) {
    const u32 n = row < ORXAPP_USERPROFILE_ROWS ? kRows[row].count : 0;
    if (count) *count = n;
    if (fill && texts)
        for (u32 i = 0; i < n; ++i) texts[i] = ORXAPP_GetStringByID(kRows[row].options[i]);
    return n;
}

// Reads the five selections first and works from that copy. With no difference it returns 0
// without a question, whichever key was pressed. OK goes straight to saving, while BACK and EXIT
// save after the answer yes and on nothing else.
u32 ORXAPP_SaveUserProfileInfo(ORXGFX_Vp*, ORXGFX_Dlg*, u32 key) {
    u32 selected[ORXAPP_USERPROFILE_ROWS];
    for (u32 row = 0; row < ORXAPP_USERPROFILE_ROWS; ++row) selected[row] = SelectedRow(row);
    // Taken before anything is stored: after StoreAll the getter would return the new language and
    // the change could no longer be seen.
    const bool languageChanged = selected[kLanguageRow] != ORXAPP_UBGetOSDlang();
    if (!AnyDiffers(selected)) return 0;
    if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) {
        const ORXGFX_Rect at = {0, static_cast<i32>(kConfirmY), 0, 0};
        if (ORXAPP_MENU_Confirm(ORXSTR_DO_YOU_LIKE_TO_SAVE, &at) != ORXAPP_ANSWER_YES) {
            // Declining stores nothing. If the language selection had been moved, this path still
            // closes the dialogs and shows the banner, as the saving path does.
            if (!languageChanged) return 0;
            CloseAllAndShowBanner();
            return 1;
        }
    }
    // Has to come before StoreAll for the same reason as the language test: the comparison needs
    // the old stored ratio. An unchanged ratio is not sent to the decoder again.
    if (selected[kAspectRow] != ORXAPP_UBGetAspectratio()) ORXAPP_SetAspectRatio(gui4AVInstHandle, selected[kAspectRow]);
    StoreAll(selected);
    if (!languageChanged) return 0;
    CloseAllAndShowBanner();
    return 1;
}

void ORXAPP_USERPROFILE_Dlg_ExitHandling(ORXGFX_Dlg* dlg) { ORXGFX_DeleteDialog(dlg, 0, 0); }

// Runs on the exit event and drops the pointers to the list controls without freeing anything. The
// loop takes them by reference so that the array itself is reset, not a copy.
void ORXAPP_USERPROFILE_Dlg_ExitMsgHandling(void) {
    for (ORXGFX_Cntrl*& list : gastUserProfileList) list = ORXGFX_NO_CNTRL;
    gui4UserProfileFocusRow = 0;
    gui4UserProfilePrevRow = 0;
    ORXGEN_TermAnimation();
}

void ORXAPP_USERPROFILE_UI_DrawFooter(void) {
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, nullptr, nullptr, nullptr, nullptr};
    const u16 labels[] = {0, ORXSTR_HELP_OK, ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT, 0};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), static_cast<u32>(-1), static_cast<u32>(-1), 5, 7, 4);
}

void ORXAPP_USERPROFILE_UI_Drawlabel(void) {
    for (u32 row = 0; row < ORXAPP_USERPROFILE_ROWS; ++row) {
        const ORXGFX_Rect rect = LabelRect(row);
        ORXAPP_USERPROFILE_UI_DrawlabelTxt(&rect, row, 0);
    }
}

// Mode 3 is black, for the label on the focus bar; any other mode is white. A null rectangle or a
// row outside the table draws nothing.
void ORXAPP_USERPROFILE_UI_DrawlabelTxt(const ORXGFX_Rect* rect, u32 row, u32 mode) {
    if (!rect || row >= ORXAPP_USERPROFILE_ROWS) return;
    const u32 colour = mode == 3 ? ORXGENUI_BLACK : ORXGENUI_WHITE;
    ORXGENUI_DrawText(Font17(), kRows[row].label, rect, colour, 0, kLabelFlags);
}

void ORXAPP_USERPROFILE_DlgLRKeyHandling(ORXGFX_Vp*, ORXGFX_Dlg*, u16 id, u32 key) {
    if (key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) {
        if (id == ORXAPP_USERPROFILE_TV_SYSTEM_ID) {
            ORXAPP_UBSetNTSCPALMode(ORXAPP_UBGetNTSCPALMode() ? 0 : 1);
            ORXAVIF_SetTVSystemMode(gui4AVInstHandle, ORXAPP_UBGetNTSCPALMode());
            ORXDBIF_SaveDBUserInfoInNvm();
        } else if (id == ORXAPP_USERPROFILE_RESOLUTION_ID) {
            if (key == ORX_VK_KEY_LEFT) ChangeVideoLKFormat();
            else ChangeVideoFormat();
        } else if (id == ORXAPP_USERPROFILE_ASPECT_ID) {
            // LEFT runs 0, 2, 1, 0; RIGHT 0, 1, 2, 0.
            const u32 aspect = ORXAPP_UBGetAspectratio() % 3;
            ORXAPP_UBSetAspectratio(key == ORX_VK_KEY_LEFT ? (aspect + 2) % 3 : (aspect + 1) % 3);
            ORXAPP_SetAspectRatio(gui4AVInstHandle, ORXAPP_UBGetAspectratio());
            ORXDBIF_SaveDBUserInfoInNvm();
        }
    }
    // Reached for any key and any list id, so the picture settings are applied again even when
    // nothing above has changed.
    ORXFUN_SetVideoSettings(gui4AVInstHandle, ORXAPP_UBGetBrightness(), ORXAPP_UBGetContrast(),
                            ORXAPP_UBGetSaturation(), ORXAPP_UBGetHue());
}

}  // extern "C"
