// The channel edit screen: its list over the working copy, the mark keys and the save at exit.
#include "screens/menus/channel_edit.h"

#include <stdio.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/app_services.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_boxes.h"
#include "screens/menus/menu_controls.h"

// Lets the viewer mark services in a working copy of the current mode's list and writes the marks
// back when the screen closes. Opening builds that list, stops decoding and draws. The one hook
// then serves both the decision calls, which see keys first, and the ordinary messages. The mark
// keys change the working copy and redraw the list, and every close through ORXGFX_DeleteDialog
// ends in the exit event, which asks, saves, restarts decoding and frees the copy. Drawing is
// bracketed by viewport locks that span several events, and this flag tells the list's paint event
// that someone else owns the bracket.
u32 gbLockUnlockFlag = 0;

namespace {

constexpr ORXGFX_Rect kDialog = {22, 24, 630, 528};
// The column widths add up to 626 (50 + 456 + 4 × 30), which leaves 12 of the list's 638 pixels;
// check this sum when a column changes.
constexpr ORXGFX_Rect kList = {16, 124, 638, 304};
constexpr u16 kColumns = 6;
const u16 kWidths[kColumns] = {50, 456, 30, 30, 30, 30};
constexpr u32 kScrollWidth = 6;
constexpr u32 kNumberFlags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
constexpr u32 kNameFlags = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
constexpr u32 kIconFlags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;

// Columns 3 and 5 have no name here because the cell handler leaves them empty; they only keep the
// two icon columns apart.
enum Column : u32 { kNumber = 0, kName = 1, kLock = 2, kFavourite = 4 };

// The database's notices that its service lists changed.
bool IsListChange(u32 code) { return code == 5 || code == 6 || code == 10 || code == 14 || code == 17; }

// Can be null, so the redraw paths test it before they draw.
ORXGFX_Cntrl* ListOf(ORXGFX_Dlg* dlg) { return ORXGFX_GetCntrlHande(dlg, ORXAPP_CHANEDIT_LIST); }

// The number the list shows for a row, and that the skip key compares with 150.
u32 NumberOf(u32 row) {
    // In LCN mode the row's LCN is used, otherwise a number based on its index. Since the skip key
    // compares this same value, which services BLUE marks depends on the mode too.
    if (ORXAPP_UBGetLCNModeStatus()) return ORXFUN_GetServiceLCNNumberServiceList(row);
    return ORXFUN_GetServiceIdxbasedLCNNumberServiceList(row);
}

// Redraws the list on the same row inside one update bracket, which the list's own paint must
// not close early.
template <typename Change>
void ChangeAndRedraw(ORXGFX_Dlg* dlg, u32 row, Change change) {
    ORXGEN_LockVp(hVpHandle);
    // The flag must be up before the list draws. Without it the list's paint event would release
    // the viewport in the middle of the change, and the unlock below would be one too many.
    gbLockUnlockFlag = 1;
    change(row);
    ORXGFX_Cntrl* list = ListOf(dlg);
    if (list) ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_KEEP_FOCUS);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    gbLockUnlockFlag = 0;
}

// Takes a lock that it does not release itself: the paint event of the list, which follows the
// dialog's, does that. Background, header and help bar therefore appear together with the rows.
void DrawPaintBegin() {
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, 0);
    ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_SERVICE_EDIT)), nullptr,
                                    ORXGENUI_WHITE, nullptr);
    ORXAPP_CHANEDIT_DialogGDIHandling();
}

u32 AskToSave() {
    // The exit event has shut the remote out by now, so it is let in just for the question and
    // shut out again before anything is written.
    ORXGFXAPP_AcceptRemote();
    const u32 answer = ORXAPP_MENU_Confirm(ORXSTR_DO_YOU_LIKE_TO_SAVE, nullptr);
    ORXGFXAPP_RefuseRemote();
    return answer == ORXAPP_ANSWER_YES;
}

void SaveMarksIfAsked() {
    // A changed lock mark is tested first and returns whatever the answer, so the viewer is asked
    // at most once even when favourites changed as well. The write-back covers both kinds of mark.
    if (ORXFUN_CheckIsServiceLockUpdateNeeded()) {
        if (AskToSave()) ORXFUN_UpdateChannelEditLockUnLockInfoInDB();
        return;
    }
    if (!ORXFUN_CheckIsServiceFAVUpdateNeeded() || !AskToSave()) return;
    ORXFUN_UpdateChannelEditLockUnLockInfoInDB();
    ORXGENUI_DrawPleaseWaitDialog();
    ORXFUN_SaveDBInNVM();
    ORXGENUI_ErasePleaseWaitDialog(0);
}

// The exit event: the question, decoding back and the working list freed, on every way out
// (keys, a list change, a close-all).
void HandleExit() {
    ORXGFXAPP_RefuseRemote();
    // The marks live in the working list, so they must be written back before that list is freed
    // below. The remote stays refused until all of this is done, apart from the question itself.
    SaveMarksIfAsked();
    ORXFUN_StartAudioVideo(0, 0, 0);
    ORXFUN_FreeServiceListBuildHandlingMemory();
    ORXGFXAPP_AcceptRemote();
}

void RebuildForRadio(ORXGFX_Dlg* dlg) {
    // A list that cannot be built only brings up the message; the dialog stays open and is not
    // redrawn.
    if (ORXAPP_CHANEDIT_ServiceListBuildHandling(dlg) != 0) {
        ORXGENUI_ShowNoServiceErrorMessage();
        return;
    }
    ORXGEN_LockVp(hVpHandle);
    gbLockUnlockFlag = 1;
    ORXGFX_Cntrl* list = ListOf(dlg);
    if (list) ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_PAINT);
    // The rebuilt list may hold the watched service at another row, so the focus is set anew,
    // inside the same bracket as the repaint.
    ORXAPP_CHANEDIT_SetFocus4CurrentService(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    gbLockUnlockFlag = 0;
}

void HandleUserMessage(ORXGFX_Dlg* dlg, const APPLCOM_Msg* msg) {
    // Messages from other sources, and database codes that do not concern the list, are dropped
    // before the mode is looked at.
    if (!msg || msg->source != APPLCOM_SRC_DB || !IsListChange(msg->code)) return;
    // In TV mode a changed list closes the screen, and the exit event still offers to save the
    // marks; in other modes the screen stays and reloads its rows.
    if (ORXFUN_GetCurrentServiceMode() == ORXDB_MODE_TV) {
        ORXAPP_CHANEDIT_DialogExitHandling(dlg, 1);
        return;
    }
    RebuildForRadio(dlg);
}

ORXGFX_Dlg* CreateScreen() {
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_CHANNEL_EDIT;
    desc.stRect = kDialog;
    desc.ui4DrawMode = 1;
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_CHANEDIT_DialogHook);
    // Creation can fail with null or with ORXGFX_NO_DLG; both become null, so the caller has one
    // value to test.
    if (!dlg || dlg == ORXGFX_NO_DLG) return nullptr;
    ORXGFX_Cntrl* bar = ORXAPP_MENU_CreateScrollBar(dlg, ORXAPP_CHANEDIT_SCROLL, kScrollWidth, ORXAPP_MENU_SCROLL_THUMB);
    ORXGFX_CntrlDesc list = ORXAPP_MENU_ServiceListDesc(ORXAPP_CHANEDIT_LIST, kList, kColumns, kWidths,
                                                        ORXAPP_CHANEDIT_DialogServiceListVirtualHandler, bar);
    list.ui4TextColour = ORXGENUI_WHITE;
    list.ui4BgColour = ORXGENUI_BLACK;
    list.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_12);
    return ORXAPP_MENU_CreateServiceListOrClose(dlg, &list, bar) ? dlg : nullptr;
}

}  // namespace

extern "C" {

u32 ORXAPP_CHANEDIT_Dialog(void) {
    if (!ORXGEN_DataBaseEmptyVerificationForDlg()) return 1;
    ORXGFX_Dlg* dlg = CreateScreen();
    if (!dlg) return 1;
    if (ORXAPP_CHANEDIT_ServiceListBuildHandling(dlg) != 0) {
        ORXGENUI_ShowNoServiceErrorMessage();
        // Decoding has not been stopped yet at this point, so this way out has nothing to restart.
        // Keep the stop below the last step that can fail.
        ORXGFX_CloseDialog(dlg, 0);
        return 1;
    }
    ORXFUN_StopServiceDecoding(0);
    ORXGEN_LockVp(hVpHandle);
    // The focus is set before the first draw, so the screen comes up on the watched service's row
    // instead of jumping to it.
    ORXAPP_CHANEDIT_SetFocus4CurrentService(dlg);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 0;
}

u32 ORXAPP_CHANEDIT_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 marks the decision call, whose result tells the framework whether the key is
    // used up; ordinary messages return 0.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_CHANEDIT_DialogDecisionHandler(dlg, id, (u32)param, event);
    ORXAPP_CHANEDIT_DialogMessageHandling(dlg, id, param, value, event);
    return 0;
}

u32 ORXAPP_CHANEDIT_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16, u32 key, u32 event) {
    if (event != ORXGFX_EVT_KEY_DOWN) return 0;
    switch (key) {
        case ORX_VK_KEY_LEFT:
        // Consumed here so that the list does not also act on the key; the channel keys reach the
        // same paging helper through the key message.
        case ORX_VK_KEY_RIGHT: ORXGEN_ProgramPlusProgramMinusHandling(dlg, key, ORXAPP_CHANEDIT_LIST); return 1;
        case ORX_VK_KEY_UP:
        // Opens a bracket around the list's own move of the focus. Returning 0 lets the list have
        // the key, and the key message that follows closes the bracket, so the two cases must
        // change together.
        case ORX_VK_KEY_DOWN: ORXGEN_LockVp(hVpHandle); return 0;
        case ORX_VK_KEY_OK:
        case ORX_VK_KEY_BACK:
        // OK closes the screen just as BACK and EXIT do; none of them saves directly, as the
        // question belongs to the exit event.
        case ORX_VK_KEY_EXIT: ORXGFX_DeleteDialog(dlg, 0, 0); return 1;
        default: return 0;
    }
}

void ORXAPP_CHANEDIT_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key, u32 value) {
    // The focused row travels in the upper 16 bits: a value of 0x00050002 means row 5.
    const u32 row = value >> 16;
    if (ORXGEN_IsNumericKey(key)) {
        ORXGEN_SetListFocusForSearchedIndex(dlg, nullptr, key, ORXAPP_CHANEDIT_LIST);
        return;
    }
    switch (key) {
        case ORX_VK_KEY_UP:
        // Releases the lock taken for this key in the decision call, once the list has moved.
        case ORX_VK_KEY_DOWN: ORXGEN_UnLockVp(hVpHandle, nullptr); return;
        case ORX_VK_KEY_CH_UP:
        case ORX_VK_KEY_CH_DOWN: ORXGEN_ProgramPlusProgramMinusHandling(dlg, key, ORXAPP_CHANEDIT_LIST); return;
        case ORX_VK_KEY_RED:
        case ORX_VK_KEY_INFO: ORXAPP_CHANEDIT_DialogRedKeyHandling(dlg, row); return;
        case ORX_VK_KEY_GREEN: ORXAPP_CHANEDIT_DialogGreenKeyHandling(dlg, row); return;
        case ORX_VK_KEY_BLUE: ORXAPP_CHANEDIT_DialogBlueKeyHandling(dlg); return;
        default: return;
    }
}

void ORXAPP_CHANEDIT_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT:
            // The id tells the two paints apart: the dialog's opens the bracket and the list's
            // closes it, unless a redraw that holds its own bracket has raised the flag.
            if (id == ORXDLG_CHANNEL_EDIT) DrawPaintBegin();
            else if (id == ORXAPP_CHANEDIT_LIST && !gbLockUnlockFlag) ORXGEN_UnLockVp(hVpHandle, nullptr);
            return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_CHANEDIT_DialogVirtualKeyHandling(dlg, (u32)param, (u32)value); return;
        case ORXGFX_EVT_USER_MSG: HandleUserMessage(dlg, reinterpret_cast<const APPLCOM_Msg*>(value)); return;
        case ORXGFX_EVT_EXIT:
            if (id == ORXDLG_CHANNEL_EDIT) HandleExit();
            return;
        default: return;
    }
}

void ORXAPP_CHANEDIT_DialogRedKeyHandling(ORXGFX_Dlg* dlg, u32 row) {
    // The PIN is asked only to remove a lock. An unlocked row skips the question, and any answer
    // other than a valid PIN leaves the mark as it was.
    if (ORXFUN_GetLockedStatusForServiceList(row) && ORXAPP_MENU_AskPin(nullptr) != ORXGEN_PIN_ANSWER_VALID) return;
    ChangeAndRedraw(dlg, row, ORXFUN_SetLockedStatusForService);
}

void ORXAPP_CHANEDIT_DialogGreenKeyHandling(ORXGFX_Dlg* dlg, u32 row) {
    ChangeAndRedraw(dlg, row, ORXFUN_SetResetFavStatusForService);
}

void ORXAPP_CHANEDIT_DialogBlueKeyHandling(ORXGFX_Dlg* dlg) {
    const u16 count = ORXFUN_GetTotalNoOfServicesForGivenServiceMode(ORXFUN_GetCurrentServiceMode());
    for (u32 row = 0; row < count; ++row) {
        // The limit is on the displayed number, not the row, and is inclusive: 150 is marked, 151
        // is not. With no services the loop does nothing and the screen still closes.
        if (NumberOf(row) <= ORXAPP_CHANEDIT_SKIP_LIMIT) ORXFUN_SetSkipStatusForService(row);
    }
    ORXGFX_DeleteDialog(dlg, 0, 0);
}

void ORXAPP_CHANEDIT_DialogExitHandling(ORXGFX_Dlg* dlg, u32 close) {
    // With `close` set, the exit event does the work, so HandleExit must not be called here too;
    // it would ask and free the list twice.
    if (close) {
        ORXGFX_DeleteDialog(dlg, 0, 0);
        return;
    }
    HandleExit();
}

void ORXAPP_CHANEDIT_DialogGDIHandling(void) {
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, nullptr, nullptr, nullptr, nullptr,
                                       guacColorButtonRedIcon, guacColorButtonGreenIcon};
    static const u16 kLabels[] = {0, ORXSTR_HELP_DIGITS, ORXSTR_HELP_OK, ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT,
                                  ORXSTR_LOCK_UNLOCK, ORXSTR_FAV};
    // The count comes from the labels alone, so the icon array must keep the same seven entries in
    // the same order.
    ORXAPP_MENU_DrawHelpBar(icons, kLabels, sizeof kLabels / sizeof kLabels[0]);
}

u32 ORXAPP_CHANEDIT_ServiceListBuildHandling(ORXGFX_Dlg* dlg) {
    u16 count = 0;
    if (ORXFUN_BrowserNormalServiceList(&count, 1) != 0) return 1;
    ORXGFX_SetNoOfVirtItems(ListOf(dlg), count);
    return 0;
}

void ORXAPP_CHANEDIT_SetFocus4CurrentService(ORXGFX_Dlg* dlg) { ORXGEN_SetFocus4CurrentServiceInList(ListOf(dlg), 0); }

u32 ORXAPP_CHANEDIT_DialogServiceListVirtualHandler(ORXGFX_Dlg*, u16 id, u32 row, u32 column, u32, u32,
                                                    ORXGFX_VirtCell* cell) {
    const u32 count = ORXFUN_GetTotalNoOfServicesForGivenServiceMode(ORXFUN_GetCurrentServiceMode());
    // A row past the end can be asked for when the list has shrunk; its cell is left untouched.
    if (id != ORXAPP_CHANEDIT_LIST || !cell || row >= count) return 0;
    switch (column) {
        case kNumber:
            // Padded to three digits, so 7 shows as "007"; longer numbers are not cut, and 1234
            // stays "1234".
            snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%03u", NumberOf(row));
            cell->ui4Flags = kNumberFlags;
            return 0;
        case kName:
            ORXAPP_MENU_CopyServiceName(ORXFUN_GetServiceNameForServiceList(row), cell);
            cell->ui4Flags = kNameFlags;
            return 0;
        case kLock:
            // The image is set only for a marked row; otherwise the cell keeps what the caller put
            // there.
            if (ORXFUN_GetLockedStatusForServiceList(row)) cell->pstImage = guacLockIcon;
            cell->ui4Flags = kIconFlags;
            return 0;
        case kFavourite:
            if (ORXFUN_GetFavStatusForService(row)) cell->pstImage = favStar_bin;
            cell->ui4Flags = kIconFlags;
            return 0;
        default: return 0;
    }
}

void ORXAPP_CHANEDIT_DrawListViewHeaderText(void) {}
void ORXAPP_CHANEDIT_DialogServiceInfoDrawing(void) {}

}  // extern "C"
