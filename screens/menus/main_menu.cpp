// The main menu: its icon bar and sub lists, the refresh timer, the gate and the row table.
#include "screens/menus/main_menu.h"

#include "app/av_settings.h"
#include "app/db_callbacks.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/ui_service_lists.h"
#include "db/user_settings.h"
#include "gfx/app_services.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/key_table.h"
#include "platform/os/appl_msg.h"
#include "screens/menus/channel_edit.h"
#include "screens/menus/favourites_edit.h"
#include "screens/menus/manual_scan.h"
#include "screens/menus/menu_boxes.h"
#include "screens/menus/parental_control.h"

// Shows five icons with a list of rows under the focused one and turns OK into an action. LEFT and
// RIGHT change gu4MLFocusedCell and rebuild the sub list; OK looks up the icon and row in kRows,
// runs that row's checks in a fixed order and only then its action. Screens owned elsewhere are
// reached through the calls in gstCalls, which have to be registered beforehand. A repeating timer
// refreshes the display and closes the drawing bracket that a LEFT or RIGHT leaves open, so code
// that stops the timer or closes the menu must keep that bracket in mind.
u32 gu4MLFocusedCell = ORXAPP_MAINMENU_CHANNEL_TUNE;
u32 gu4MLFocusedPVRCell = ORXAPP_MAINMENU_PVR_CELL;
ORXGFX_Cntrl* hMainMenuSubListCtrl = ORXGFX_NO_CNTRL;
// Belongs to the dialog. Null outside an open menu, when starting and stopping do nothing.
ORXGFX_DlgTimerRec* hMainmenuTimer = nullptr;
ORXGFX_SavedImg* hStringInfoImage = ORXGFX_NO_SAVED;
// 1 while a bracket opened by MoveIcon is still open. The next refresh tick closes it, or
// HandleExit if the menu goes first.
u32 gLockFromKeyDown = 0;

namespace {

// A private copy, all null until registered. Null entries are tested before use, so an
// unregistered screen does not open.
ORXAPP_MainMenuCalls gstCalls = {};
// Set by OK on a row: the next plain redraw of the focused icon draws its frame once.
u32 gbRedrawFocus = 0;

constexpr ORXGFX_Rect kCaption = {ORXAPP_MAINMENU_CAPTION_X, ORXAPP_MAINMENU_CAPTION_Y, ORXAPP_MAINMENU_CAPTION_W,
                                  ORXAPP_MAINMENU_CAPTION_H};
constexpr u32 kFocusFrameColour = 0xFFF557F5u;
constexpr i32 kFocusFrameWidth = 4;
// Lies between an icon's 70 pixels and the bar's 620, so the width alone tells a call for the
// whole control from one for a cell.
constexpr i32 kWholeControlWidth = 400;
constexpr u32 kCellFlags = 20;
constexpr u32 kRowTextFlags = 17;
// What the framework draws a cell of the icon bar for.
constexpr u32 kDrawUnfocus = 2, kDrawFocus = 3;

// `image` points to the image variable rather than the image, so its value is read when the bar is
// built. `offered` says how many entries of `rows` are shown; the rest are zero.
struct Icon {
    const ORXGFX_Img* const* image;
    u32 caption;
    u16 rows[5];
    u16 offered;
};

// The order is shared with kRows and with gu4MLFocusedCell, and so is the order of the rows:
// System's third entry, the factory reset, is row 2 of kRows[2]. Inserting an icon or a row means
// changing both tables.
const Icon kIcons[ORXAPP_MAINMENU_ICONS] = {
    {&guacMainMenuEditIcon, ORXSTR_PROGRAM, {ORXSTR_EPG, ORXSTR_SERVICE_EDIT}, 2},
    {&guacMainMenuTuneIcon, ORXSTR_CHANNEL_TUNE, {ORXSTR_AUTO_TUNE, ORXSTR_MANUAL_TUNE, ORXSTR_SYSTEM}, 3},
    {&guacMainMenuSystemIcon,
     ORXSTR_SYSTEM,
     {ORXSTR_SYSTEM_OPTIONS, ORXSTR_INFORMATION, ORXSTR_RESTORE_FACTORY_DEFAULT, ORXSTR_PARENTAL_GUIDANCE,
      ORXSTR_USB_SW_UPDATE},
     5},
    {&guacMainMenuSettingIcon, ORXSTR_WEB, {ORXSTR_INTERNET_SETTINGS, ORXSTR_VIDEO_SETTINGS}, 2},
    {&guacMainmenuPvrIcon, ORXSTR_USB, {ORXSTR_USB_INFORMATION, ORXSTR_RECORD, ORXSTR_MEDIA}, 3},
};

// ---- Row table ----

// The checks a row passes before its action, always in this order.
enum RowCheck : u32 {
    kPvrCheck = 1,          // no playback, recording or timeshift, else popup 407
    kEmptyCheck = 2,        // services stored, else popup 210
    kGate = 4,              // the menu lock's PIN
    kGatePvr = 8,           // ... and the PVR rule within the gate
    kGateRestart = 16,      // ... restarting the refresh timer on that refusal
    kPin = 32,              // the PIN box, always
    kConfirm = 64,          // the confirmation box with the row's question
};

enum RowAction : u32 {
    // Must stay 0. Entries left out of kRows are filled with zeros, and so have no checks and do
    // nothing.
    kNothing,
    kChannelEdit,
    kFavouritesEdit,
    kDeleteAllChannels,
    kAutoTune,
    kManualTune,
    kNoUsbPopup,
    kUnknownPopup,
    kUserProfile,
    kStbInfo,
    kFactoryReset,
    kParentalControl,
    kUsbSoftwareUpdate,
    kSignalLevel,
    kTsInfo,
    kVideoSetup,
    kWakeupTimer,
};

// `question` is read only when kConfirm is among the checks.
struct Row {
    u32 checks;
    u32 question;
    RowAction action;
};

// The first digit stands for the PVR rule, the second for restarting the timer when that rule
// refuses. Automatic tuning's kGate11 | kPin is 4 + 8 + 16 + 32 = 60: the gate with both options,
// then the PIN.
constexpr u32 kGate11 = kGate | kGatePvr | kGateRestart;
constexpr u32 kGate01 = kGate | kGateRestart;
constexpr u32 kGate10 = kGate | kGatePvr;
constexpr u32 kRowsPerIcon = 7;

// Rows beyond those a sub list offers are reached only by a caller that names them.
const Row kRows[ORXAPP_MAINMENU_ICONS][kRowsPerIcon] = {
    {{0, 0, kNothing},
     {kEmptyCheck | kGate11, 0, kChannelEdit},
     {kEmptyCheck | kGate11, 0, kFavouritesEdit},
     {kPvrCheck | kEmptyCheck | kPin | kConfirm, ORXSTR_DELETE_ALL_CHANNELS_QUESTION, kDeleteAllChannels}},
    {{kGate11 | kPin, 0, kAutoTune}, {kGate11, 0, kManualTune}, {kGate11, 0, kNoUsbPopup}},
    {{kGate11, 0, kUserProfile},
     {kGate01, 0, kStbInfo},
     {kPvrCheck | kPin | kConfirm, ORXSTR_FACTORY_RESET_QUESTION, kFactoryReset},
     {kPvrCheck | kPin, 0, kParentalControl},
     {kGate01 | kPin | kConfirm, ORXSTR_USB_SW_UPDATE, kUsbSoftwareUpdate},
     {kGate11, 0, kSignalLevel},
     {kGate11, 0, kTsInfo}},
    {{kGate11, 0, kUnknownPopup}, {kGate11, 0, kVideoSetup}, {kEmptyCheck | kGate11, 0, kWakeupTimer}},
    {{kGate01, 0, kNoUsbPopup},
     {kGate11, 0, kNoUsbPopup},
     {kGate10, 0, kNoUsbPopup},
     {kGate11, 0, kNoUsbPopup},
     {kGate11, 0, kNoUsbPopup},
     {kGate11, 0, kNoUsbPopup}},
};

// After its boxes the USB update only shows popups, which the menu's own tick must outlive.
bool ShowsPopupOnly(RowAction action) {
    return action == kNothing || action == kNoUsbPopup || action == kUnknownPopup || action == kUsbSoftwareUpdate;
}

ORXGFX_Font Font(u32 size) { return ORXAPP_GetFontHandleBySize(size); }

const u8* Text(u32 id) { return reinterpret_cast<const u8*>(ORXAPP_GetStringByID(id)); }

// The black fill wipes the previous caption, which may have been longer. gu4MLFocusedCell indexes
// kIcons without a test here, so it must stay below ORXAPP_MAINMENU_ICONS.
void DrawCaption() {
    ORXGFX_FillRectangle(hVpHandle, &kCaption, ORXGENUI_BLACK, 0);
    const u8* caption = Text(kIcons[gu4MLFocusedCell].caption);
    ORXGFX_TextDraw(hVpHandle, Font(ORXAPP_FONT_31), caption, &kCaption, ORXGENUI_WHITE, ORXGENUI_BLACK,
                    ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER, ORXGFX_GetTextLength(caption));
}

// The frame lies outside the icon: a 70 x 70 cell at (50, 74) gets one of 78 x 78 at (46, 70).
void DrawFocusFrame(const ORXGFX_Rect& cell) {
    const ORXGFX_Rect frame = {cell.x - kFocusFrameWidth, cell.y - kFocusFrameWidth, cell.width + 2 * kFocusFrameWidth,
                               cell.height + 2 * kFocusFrameWidth};
    ORXGFX_DrawRectangle(hVpHandle, &frame, kFocusFrameWidth, 0, 0, kFocusFrameColour, 0);
}

void ClosePopupAfterASecond(u32 stringId) { ORXGENUI_DrawGDIMessage(stringId); }

// Like ServicesStored, tells the user about the refusal itself, so ChecksPass has only to stop.
u32 PvrAllows() {
    if (ORXGEN_AllowMenuWhilePVROPerationsInprogress()) return 1;
    ClosePopupAfterASecond(ORXSTR_OPERATION_NOT_ALLOWED_PVR);
    return 0;
}

u32 ServicesStored() {
    if (!ORXFUN_IsDataBaseEmpty()) return 1;
    ORXGENUI_ShowNoServiceErrorMessage();
    return 0;
}

// The tick is stopped while the box waits for an answer. Nothing here starts it again: the menu's
// paint-end event does. An answer other than a valid PIN refuses.
u32 PinGiven() {
    ORXAPP_MAINMENU_DialogStopTimer();
    return ORXAPP_MENU_AskPin(ORXAPP_MENU_BoxPosition()) == ORXGEN_PIN_ANSWER_VALID;
}

u32 Confirmed(u32 question) {
    ORXAPP_MAINMENU_DialogStopTimer();
    return ORXAPP_MENU_Confirm(question, ORXAPP_MENU_BoxPosition()) == ORXAPP_ANSWER_YES;
}

// Stops at the first refusal. State that can be tested at once comes before the boxes, so a user
// is not asked for a PIN or a confirmation only to learn that a recording or an empty database
// forbids the row. The confirmation is last, directly before the action.
u32 ChecksPass(const Row& row) {
    if ((row.checks & kPvrCheck) && !PvrAllows()) return 0;
    if ((row.checks & kEmptyCheck) && !ServicesStored()) return 0;
    if ((row.checks & kGate) &&
        !ORXAPP_MAINMENU_DialogSubMenuInvokeDecision(row.checks & kGatePvr ? 1 : 0, row.checks & kGateRestart ? 1 : 0))
        return 0;
    if ((row.checks & kPin) && !PinGiven()) return 0;
    if ((row.checks & kConfirm) && !Confirmed(row.question)) return 0;
    return 1;
}

void CloseEveryDialog() { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); }

// The automatic scan opens from the dispatch once pseudo-key 257 comes back through the
// control task, with every dialog closed.
void StartScanWhenHomeCarrierLocks(bool markAutoTune) {
    // Without the carrier no message is posted, and the dialogs stay closed with no scan.
    if (!ORXFUN_CheckSignalAvailabilityForNITDetection()) return;
    // Set before the message goes out, so whoever handles it finds the mark in place.
    if (markAutoTune) IsAtuoScanInitiated = 1;
    APPLCOM_SendMessageToStartAutoScan();
}

void AutoTune() {
    CloseEveryDialog();
    // With services stored, a missing signal ends it here and the services stay. With an empty
    // database this test is skipped and the carrier check alone decides.
    if (!ORXFUN_IsDataBaseEmpty() && ORXFUN_IsSignalAvailable() == 0) return;
    StartScanWhenHomeCarrierLocks(true);
}

// The deletion is finished before the scan is requested. The automatic-tune mark is left as it
// was, which is also how a factory reset does it.
void DeleteAllChannels() {
    ORXFUN_DeleteAllChannels(1);
    CloseEveryDialog();
    StartScanWhenHomeCarrierLocks(false);
}

void FactoryReset() {
    ORXFUN_DoFactoryReset();
    CloseEveryDialog();
    StartScanWhenHomeCarrierLocks(false);
}

void UsbSoftwareUpdate() {
    // An unregistered status call counts as no USB device, and so does a missing update call, so
    // the wait message appears only when there is something to run. It stays up until the update
    // call returns.
    const u32 status = gstCalls.pfCheckUSBStatus ? gstCalls.pfCheckUSBStatus() : ORXAPP_USB_NOT_CONNECTED;
    if (status == ORXAPP_USB_NOT_CONNECTED || !gstCalls.pfApplUSBupdated) {
        ORX_TRACE_FIXED("main_menu", "-I>USB Not Connected\n");
        ClosePopupAfterASecond(ORXSTR_NO_USB);
        return;
    }
    ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_PLEASE_WAIT);
    gstCalls.pfApplUSBupdated();
    ORXAPP_GDI_EraseGDIMessage(1);
}

template <typename Screen, typename... Args>
void OpenScreen(Screen screen, Args... args) {
    // A screen that was not registered is passed over silently. The arguments must suit the
    // pointer's type, hence 0u rather than 0 for the screens that take an unsigned word.
    if (screen) screen(args...);
}

void RunScreenAction(RowAction action) {
    switch (action) {
        case kChannelEdit: ORXAPP_CHANEDIT_Dialog(); return;
        case kFavouritesEdit: ORXAPP_FAV_EDIT_Dlg(); return;
        case kManualTune: ORXAPP_MANUALSCAN_Dialog(); return;
        case kUserProfile: OpenScreen(gstCalls.pfUserProfileDialog); return;
        case kStbInfo: OpenScreen(gstCalls.pfStbInfoDialog, 0u); return;
        case kParentalControl: ORXAPP_INVOKE_PARENTAL_CTRL_Dlg(); return;
        case kSignalLevel: OpenScreen(gstCalls.pfSignalLevelDialog); return;
        case kTsInfo: OpenScreen(gstCalls.pfTsInfoDialog, 0u); return;
        case kVideoSetup:
            // Clears what is on screen before video setup draws; the other screens here are opened
            // without it.
            ORXGFX_ClearScreen(hVpHandle, 0);
            OpenScreen(gstCalls.pfVideoSetupDialog);
            return;
        case kWakeupTimer: OpenScreen(gstCalls.pfWakeupTimerDialog); return;
        default: return;
    }
}

void RunAction(RowAction action) {
    switch (action) {
        case kNothing: return;
        case kNoUsbPopup: ClosePopupAfterASecond(ORXSTR_NO_USB); return;
        case kUnknownPopup: ClosePopupAfterASecond(ORXSTR_UNKNOWN); return;
        case kDeleteAllChannels: DeleteAllChannels(); return;
        case kAutoTune: AutoTune(); return;
        case kFactoryReset: FactoryReset(); return;
        case kUsbSoftwareUpdate: UsbSoftwareUpdate(); return;
        // Everything not handled above is taken to open a screen. An action missing from both
        // switches does nothing.
        default: RunScreenAction(action); return;
    }
}

const Row& RowOf(u32 icon, u32 row) {
    // Static because a reference to it is returned. An icon or row out of range gets this entry,
    // which passes its checks and does nothing.
    static const Row kNoRow = {0, 0, kNothing};
    if (icon >= ORXAPP_MAINMENU_ICONS || row >= kRowsPerIcon) return kNoRow;
    // The USB icon's rows past the third act as its "Record" row.
    if (icon == ORXAPP_MAINMENU_USB && row >= 3) return kRows[icon][1];
    return kRows[icon][row];
}

// ---- Icon bar and sub list ----

ORXGFX_Cntrl* CreateIconBar(ORXGFX_Dlg* dlg) {
    // Static, so the pointer put in the description outlives this function. Five 70-pixel cells
    // with four 40-pixel gaps take 510 of the bar's 620 pixels.
    static const u16 kWidths[ORXAPP_MAINMENU_ICONS] = {70, 70, 70, 70, 70};
    ORXGFX_CntrlDesc d = {};
    d.ui2Id = ORXAPP_MAINMENU_ICON_BAR;
    d.stRect = {50, 74, 620, 70};
    d.ui4Style = 0x00000146u;
    d.pfDrawCb = ORXAPP_MAINMENU_DialogListViewProc;
    d.ui4DrawMode = 0;
    d.pstFont = Font(ORXAPP_FONT_17);
    d.stList.ui4FocusColour = 0xFF008000u;
    d.stList.ui4FocusTextColour = 0xFF40BFD8u;
    // One row of five columns: the focused icon is a column number, which is also what the draw
    // callback compares.
    d.stList.ui2Items = 1;
    d.stList.ui2Columns = ORXAPP_MAINMENU_ICONS;
    d.stList.ui2RowHeight = 70;
    d.stList.pui2ColWidths = kWidths;
    d.stList.ui1ColGap = 40;
    ORXGFX_Cntrl* bar = ORXGFX_CreateListControl(dlg, &d);
    if (bar == ORXGFX_NO_CNTRL) return bar;
    for (u16 i = 0; i < ORXAPP_MAINMENU_ICONS; ++i) {
        ORXGFX_InsertRow(bar, 0, i, Text(kIcons[i].caption), kCellFlags, *kIcons[i].image);
    }
    return bar;
}

ORXGFX_Cntrl* CreateSubList(ORXGFX_Dlg* dlg, const Icon& icon) {
    static const u16 kWidth[1] = {270};
    ORXGFX_CntrlDesc d = {};
    d.ui2Id = ORXAPP_MAINMENU_SUB_LIST;
    // The height of 200 holds five 40-pixel rows, as many as System offers, the longest of the
    // lists. A sixth row would not fit at once.
    d.stRect = {50, 234, 270, 200};
    d.ui4Style = 0x02221001u;
    d.ui4DrawMode = 1;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.pstFont = Font(ORXAPP_FONT_17);
    d.stList.ui4FocusColour = ORXGENUI_WHITE;
    d.stList.ui4FocusTextColour = ORXGENUI_BLACK;
    d.stList.ui2Items = icon.offered;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = 40;
    d.stList.pui2ColWidths = kWidth;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    if (list == ORXGFX_NO_CNTRL) return list;
    // The rows go in by their index in `icon.rows`; OK later uses that same index to find the
    // entry in kRows.
    for (u16 r = 0; r < icon.offered; ++r) ORXGFX_InsertRow(list, r, 0, Text(icon.rows[r]), kRowTextFlags, nullptr);
    ORXGFX_SetNoOfVirtItems(list, icon.offered);
    return list;
}

bool SubListFocused(ORXGFX_Dlg* dlg) { return ORXGFX_GetFocusInId(dlg) == ORXAPP_MAINMENU_SUB_LIST; }

void CloseMenu(ORXGFX_Dlg* dlg) {
    ORXGFX_DeleteDialog(dlg, 1, 0);
    ORXGFX_ClearScreen(hVpHandle, 0);
    // Comes last, since clearing the screen would wipe it.
    ORXGEN_DrawChannelBanner();
}

void MoveIcon(ORXGFX_Dlg* dlg, u32 key) {
    // Remote keys are refused while the sub list is being replaced. No path may leave before the
    // matching ORXGFXAPP_AcceptRemote at the end.
    ORXGFXAPP_RefuseRemote();
    // Adding the icon count before subtracting keeps the unsigned value from going below zero:
    // LEFT from 0 gives (0 + 5 - 1) % 5 = 4, and RIGHT from 4 gives 0.
    gu4MLFocusedCell = key == ORX_VK_KEY_LEFT ? (gu4MLFocusedCell + ORXAPP_MAINMENU_ICONS - 1) % ORXAPP_MAINMENU_ICONS
                                              : (gu4MLFocusedCell + 1) % ORXAPP_MAINMENU_ICONS;
    // One bracket for the next refresh tick to close, however many keys come before it.
    if (!gLockFromKeyDown) ORXGEN_LockVp(hVpHandle);
    gLockFromKeyDown = 1;
    ORXGFX_Cntrl* bar = ORXGFX_GetCntrlHande(dlg, ORXAPP_MAINMENU_ICON_BAR);
    // The focus leaves the sub list before the next call deletes it.
    if (SubListFocused(dlg)) ORXGFX_SetFocus(bar, 1, 1);
    ORXAPP_VTRA_DrawSubMenuList(dlg, gu4MLFocusedCell, 1);
    ORXGEN_SetListviewCurRowAndColumn(bar, gu4MLFocusedCell, 1);
    ORXGFXAPP_AcceptRemote();
}

void HandleExit() {
    ORXAPP_MAINMENU_DialogFreeImageHandling();
    // Only forgotten, so that the next opening does not take it for a list of its own.
    hMainMenuSubListCtrl = ORXGFX_NO_CNTRL;
    // A bracket that a LEFT or RIGHT left for a tick that will not come is closed here, or
    // nothing would reach the screen again.
    if (gLockFromKeyDown) ORXGEN_UnLockVp(hVpHandle, nullptr);
    gLockFromKeyDown = 0;
    // The dialog's timers go with it.
    hMainmenuTimer = nullptr;
    ORXGEN_EnableStillPicture();
}

}  // namespace

extern "C" {

// The table is copied, so the caller's need not outlive the call. Null clears the registrations.
void ORXAPP_MAINMENU_RegisterCalls(const ORXAPP_MainMenuCalls* calls) { gstCalls = calls ? *calls : ORXAPP_MainMenuCalls{}; }

void ORXAPP_MAINMENU_GetCalls(ORXAPP_MainMenuCalls* calls) {
    if (calls) *calls = gstCalls;
}

// Answers 0 when the menu is open, also if it already was, and 1 when it could not be built.
u32 ORXAPP_VTRA_Mainmenu(void) {
    if (ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_MAIN_MENU)) return 0;
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_MAIN_MENU;
    desc.stRect = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    desc.ui4BgColour = ORXGENUI_BLACK;
    desc.ui4DrawMode = 1;
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_VTRA_MainmenuHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return 1;
    ORXGFX_Cntrl* bar = CreateIconBar(dlg);
    if (bar == ORXGFX_NO_CNTRL) {
        // The dialog already exists at this point, so it has to be closed, or the next call would
        // find it and answer 0.
        ORXGFX_CloseDialog(dlg, 0);
        return 1;
    }
    ORXGEN_LockVp(hVpHandle);
    // gu4MLFocusedCell outlives the dialog, so the menu opens on the icon used last. Drawing is
    // off here because ORXGFX_DrawDialog paints the whole menu in the same bracket.
    ORXAPP_VTRA_DrawSubMenuList(dlg, gu4MLFocusedCell, 0);
    ORXGEN_SetListviewCurRowAndColumn(bar, gu4MLFocusedCell, 0);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_SetFocus(bar, 1, 1);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    hMainmenuTimer = ORXGFX_TimerCreate(dlg, ORXAPP_MAINMENU_REFRESH_MS);
    // Needed although paint-end events start the timer too: those of the first drawing came before
    // the timer existed and did nothing.
    ORXAPP_MAINMENU_DialogStartTimer();
    return 0;
}

// Has to be called before the menu opens, which then builds the sub list for this icon.
void ORXAPP_MAINMENU_FocusPvrCell(void) { gu4MLFocusedCell = gu4MLFocusedPVRCell; }

u32 ORXAPP_VTRA_MainmenuHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 is the call before the focused control sees the key; a result of 1 keeps the
    // key from it.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_VTRA_MainMenuDecisionHandlerHandling(dlg, id, (u32)param, event);
    ORXAPP_VTRA_MainMenuMessageHandling(dlg, id, param, value, event);
    return 0;
}

u32 ORXAPP_VTRA_MainMenuDecisionHandlerHandling(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event) {
    if (event != ORXGFX_EVT_KEY_DOWN) return 0;
    // From the icon bar both keys enter the sub list, and the key is consumed even if there is
    // none. Inside the sub list they answer 0 and the list moves its own row.
    if ((key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN) && id == ORXAPP_MAINMENU_ICON_BAR) {
        ORXGFX_Cntrl* sub = ORXGFX_GetCntrlHande(dlg, ORXAPP_MAINMENU_SUB_LIST);
        if (!sub) return 1;
        ORXGFX_SetFocus(sub, 1, 1);
        ORXGFX_SendDlgMessage(dlg, sub, ORXGFX_EVT_FOCUS_GAINED, key);
        return 1;
    }
    // Taken whichever control has the focus, so the icon can be changed from within the sub list.
    if (key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) {
        MoveIcon(dlg, key);
        return 1;
    }
    return 0;
}

void ORXAPP_VTRA_MainMenuMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    switch (event) {
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_VTRA_MainMenuVirtualKeyHandling(dlg, id, (u32)param, (u32)value); return;
        case ORXGFX_EVT_TIMER: ORXAPP_MAINMENU_DialogTimerMessageHandling(dlg, param); return;
        case ORXGFX_EVT_PAINT_END:
            // This brings the tick back after a PIN or confirmation box stopped it. Paints of the
            // sub list alone do not count.
            if (id != ORXAPP_MAINMENU_SUB_LIST) ORXAPP_MAINMENU_DialogStartTimer();
            return;
        case ORXGFX_EVT_EXIT: HandleExit(); return;
        default: return;
    }
}

void ORXAPP_VTRA_MainMenuVirtualKeyHandling(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 value) {
    switch (key) {
        case ORX_VK_KEY_OK:
            // The row is in the upper 16 bits: 0x00020001 becomes 0x00020000, row 2. On the icon
            // bar 0 is passed, so OK there acts as the first row.
            ORXAPP_VTRA_MainMenuSelectKeyFunctionality(dlg, id == ORXAPP_MAINMENU_SUB_LIST ? value & 0xFFFF0000u : 0);
            return;
        case ORX_VK_KEY_MENU:
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_EXIT: CloseMenu(dlg); return;
        default: return;
    }
}

void ORXAPP_VTRA_MainMenuSelectKeyFunctionality(ORXGFX_Dlg*, u32 packed) {
    gbRedrawFocus = 1;
    const Row& row = RowOf(gu4MLFocusedCell, packed >> 16);
    if (!ChecksPass(row)) return;
    // Screens take over the display, so the tick stops before they open. Behind a popup it keeps
    // running, unless one of the checks has stopped it.
    if (!ShowsPopupOnly(row.action)) ORXAPP_MAINMENU_DialogStopTimer();
    RunAction(row.action);
}

// Replaces the sub list with one for `icon`; an index out of range leaves the old one alone.
// MoveIcon asks for drawing, while the opening leaves it to the dialog's paint.
void ORXAPP_VTRA_DrawSubMenuList(ORXGFX_Dlg* dlg, u32 icon, u32 draw) {
    if (icon >= ORXAPP_MAINMENU_ICONS) return;
    if (hMainMenuSubListCtrl != ORXGFX_NO_CNTRL && ORXGFX_IsControlOf(dlg, hMainMenuSubListCtrl)) {
        ORXGFX_DeleteControl(hMainMenuSubListCtrl, 0);
    }
    hMainMenuSubListCtrl = CreateSubList(dlg, kIcons[icon]);
    if (draw && hMainMenuSubListCtrl != ORXGFX_NO_CNTRL) ORXGFX_DrawListCntrl(hMainMenuSubListCtrl, ORXGFX_LIST_DRAW_PAINT);
}

// Draws one cell of the icon bar. A focus call adds just the frame, an unfocus call draws no icon
// or frame, and other calls draw the image. The caption is drawn again each time a rectangle is
// given, so it follows gu4MLFocusedCell.
u32 ORXAPP_MAINMENU_DialogListViewProc(ORXGFX_Vp*, const ORXGFX_Img* image, uintptr_t, const void*,
                                       const ORXGFX_Rect* rect, u16, u32 position, u32 what) {
    if (!rect) return 0;
    // The low 16 bits hold the column, which is 0 both for the first icon and for the whole
    // control; the width separates them, 70 against 620.
    const bool wholeControl = (position & 0xFFFFu) == 0 && rect->width > kWholeControlWidth;
    const bool focusedIcon = !wholeControl && (position & 0xFFFFu) == gu4MLFocusedCell;
    if (!wholeControl) {
        if (what == kDrawFocus) {
            if (focusedIcon) DrawFocusFrame(*rect);
        } else if (what != kDrawUnfocus) {
            ORXGFX_DrawImage(image, hVpHandle, rect, ORXGFX_IMG_STRETCH, kCellFlags);
            // A plain redraw would cover the frame, so after OK it is drawn over the image once.
            // The flag waits for the focused icon and is then cleared.
            if (gbRedrawFocus && focusedIcon) {
                DrawFocusFrame(*rect);
                gbRedrawFocus = 0;
            }
        }
    }
    DrawCaption();
    return 0;
}

void ORXAPP_MAINMENU_DialogTimerMessageHandling(ORXGFX_Dlg*, uintptr_t timer) {
    if (!hMainmenuTimer || timer != reinterpret_cast<uintptr_t>(hMainmenuTimer)) return;
    // Several quick LEFT or RIGHT presses share one bracket, so closing it here shows their
    // combined result in one update.
    if (gLockFromKeyDown) {
        gLockFromKeyDown = 0;
        ORXGEN_UnLockVp(hVpHandle, nullptr);
        return;
    }
    // Draws nothing itself; closing the empty bracket is the refresh.
    ORXGEN_LockVp(hVpHandle);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_MAINMENU_DialogStartTimer(void) {
    if (hMainmenuTimer) ORXGFX_TimerStart(hMainmenuTimer);
}

void ORXAPP_MAINMENU_DialogStopTimer(void) {
    if (hMainmenuTimer) ORXGFX_TimerStop(hMainmenuTimer);
}

// Answers 1 when the row may go on. The menu lock comes first, then the PVR rule if asked for.
// With (1, 1) during a recording and the lock passed, the popup appears, the timer starts again
// and the answer is 0. A refusal by the lock itself returns without restarting the timer.
u32 ORXAPP_MAINMENU_DialogSubMenuInvokeDecision(u32 pvrCheck, u32 restartTimer) {
    if (ORXAPP_UBGetMenuLock() == 0) ORXAPP_MAINMENU_DialogStopTimer();
    if (ORXGEN_MenuLockHandling(1) != 1) return 0;
    if (!pvrCheck || ORXGEN_AllowMenuWhilePVROPerationsInprogress()) return 1;
    ClosePopupAfterASecond(ORXSTR_OPERATION_NOT_ALLOWED_PVR);
    if (restartTimer) ORXAPP_MAINMENU_DialogStartTimer();
    return 0;
}

void ORXAPP_MAINMENU_DialogFreeImageHandling(void) {
    if (hStringInfoImage != ORXGFX_NO_SAVED && hStringInfoImage) ORXGFX_FreeImage(hStringInfoImage);
    hStringInfoImage = ORXGFX_NO_SAVED;
}

// Works out the neighbouring icon without moving to it. Keys other than RIGHT count as LEFT: from
// icon 0 they give 4.
u32 ORXAPP_VTRA_MainmenuGetMainRowID(u32 key) {
    if (key == ORX_VK_KEY_RIGHT) return (gu4MLFocusedCell + 1) % ORXAPP_MAINMENU_ICONS;
    return (gu4MLFocusedCell + ORXAPP_MAINMENU_ICONS - 1) % ORXAPP_MAINMENU_ICONS;
}

// Icons are 110 pixels apart, 70 of width and 40 of gap as in CreateIconBar: index 3 lies at x
// 380. Indices past the last wrap, so 5 gives x 50 again.
void ORXAPP_MAINMENU_DialogGetMainListProp(ORXGFX_Rect* rect, u32 index) {
    if (!rect) return;
    *rect = {50 + 110 * (i32)(index % ORXAPP_MAINMENU_ICONS), 74, 70, 70};
}

void ORXAPP_MAINMENU_DialogSetZoomWindowHandling(void) {
    ORXGFX_Rect frame = {200, 54, 320, 220};
    ORXGFX_DrawImage(guacNewNFFocusIcon, hVpHandle, &frame, ORXGFX_IMG_NINE, kCellFlags);
    // The picture sits 5 pixels inside the frame on all sides: (205, 59), 310 x 210. Modes 4 to 7
    // replace it with fixed rectangles, while the frame stays the same.
    ORXGFX_Rect video = {frame.x + 5, frame.y + 5, frame.width - 10, frame.height - 10};
    switch (ORXAPP_UBGetVIDMode()) {
        case 4:
        case 5: video = {130, 40, 220, 150}; break;
        case 6: video = {75, 40, 120, 100}; break;
        case 7: video = {75, 40, 120, 80}; break;
        default: break;
    }
    ORXGEN_SetZoomWindow4GivenCoordinate(&frame, &video, 0, 0, 0);
}

void ORXAPP_MAINMENU_DialogGetImageHandling(void) {
    const ORXGFX_Rect strip = {50, ORXAPP_MAINMENU_CAPTION_Y, 620, ORXAPP_MAINMENU_CAPTION_H};
    // The previous capture is released first; if the new one fails, the handle stays at
    // ORXGFX_NO_SAVED.
    ORXAPP_MAINMENU_DialogFreeImageHandling();
    ORXGFX_SavedImg* saved = ORXGFX_GetImage(hVpHandle, &strip, 0, 0);
    if (saved) hStringInfoImage = saved;
}

void ORXAPP_VTRA_SetDummyFocusForSubListView(ORXGFX_Dlg* dlg) {
    ORXGFX_Cntrl* sub = ORXGFX_GetCntrlHande(dlg, ORXAPP_MAINMENU_SUB_LIST);
    // Sends the message without moving the focus, unlike UP and DOWN on the icon bar, which do
    // both.
    if (sub) ORXGFX_SendDlgMessage(dlg, sub, ORXGFX_EVT_FOCUS_GAINED, 0);
}

void ORXAPP_MAINMENU_DialogDrawShadeRect(void) {}
void ORXAPP_MAINMENU_DialogDrawArrowIcons(void) {}
u32 ORXAPP_MAINMENU_DialogIsTimerNeedToStop(void) { return 1; }

}  // extern "C"
