// The favourites edit screen: the service list, the group's member list and the edit table.
#include "screens/menus/favourites_edit.h"

#include <stdio.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_boxes.h"
#include "screens/menus/menu_controls.h"

// Edits one favourite group at a time in two lists side by side, both filled through one cell
// callback. enFav selects the group; ReadMembers then loads gpui4FavList and ui2TotalNoOfFavServ,
// and the right-hand list is rebuilt from them after a change because its height depends on the
// count. OK changes the database's edit table first and redraws afterwards. A paint must capture
// the backgrounds behind the headers and footer before their texts are drawn, since later redraws
// put those captures back. Leaving settles the edits by question, then deletes the dialog, whose
// exit event frees the service list and starts the picture again.
ORXGFX_Cntrl* ghFAVLVCtrl = ORXGFX_NO_CNTRL;
u32 enFav = ORXAPP_FAVEDIT_GROUP1;
u32* gpui4FavList = nullptr;
u16 ui2TotalNoOfFavServ = 0;

namespace {

// List rectangles are relative to the dialog's corner, while the header, help and band rectangles
// are screen coordinates. The member list shows the offset: 345 + 50 = 395 and 124 + 24 = 148 give
// the corner of kFavBand. Move the dialog and those four have to move with it.
constexpr ORXGFX_Rect kDialog = {50, 24, 630, 528};
constexpr ORXGFX_Rect kServiceList = {2, 124, 325, 304};
// The 304-pixel band shared by 8 visible rows gives 38 pixels a row. One such row centred in the
// band starts at (304 - 38) / 2 + 124 = 257, which is kEmptyY.
constexpr i32 kFavX = 345, kFavWidth = 293, kBandY = 124, kBandHeight = 304, kEmptyY = 257;
constexpr i32 kRowHeight = ORXAPP_MENU_SERVICE_ROW_HEIGHT;
// The band of the member list on screen, and the saved backgrounds of the texts drawn on it.
constexpr ORXGFX_Rect kFavBand = {395, 148, 293, 304};
constexpr ORXGFX_Rect kServiceHeader = {52, 110, 325, 30};
constexpr ORXGFX_Rect kFavHeader = {395, 110, 293, 30};
constexpr ORXGFX_Rect kHelpBand = {50, 490, 655, 30};
// These add up to 315 of the list's 325 pixels, which leaves 10 for the 9-pixel scroll bar. The
// member list below has no tick column: 285 of 293, leaving 8 for its 6-pixel bar.
const u16 kServiceWidths[5] = {50, 175, 30, 30, 30};
const u16 kFavWidths[4] = {50, 175, 30, 30};
constexpr u32 kServiceScrollWidth = 9, kFavScrollWidth = 6;
constexpr u32 kCentred = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
constexpr u32 kLeft = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;

// Owned by this screen. ORXGFX_NO_SAVED means nothing is held; the helpers below accept null as
// well.
ORXGFX_SavedImg* hLVFavEditCLHdrBkTxtImage = ORXGFX_NO_SAVED;
ORXGFX_SavedImg* hLVFavEditFLHdrBkTxtImage = ORXGFX_NO_SAVED;
ORXGFX_SavedImg* hLVFavEditHelpBkImage = ORXGFX_NO_SAVED;

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

ORXGFX_Cntrl* ServiceList(ORXGFX_Dlg* dlg) { return ORXGFX_GetCntrlHande(dlg, ORXAPP_FAVEDIT_SERVICE_LIST); }

// Takes the handle's address so that it can be reset: a second call finds the sentinel and frees
// nothing.
void FreeSaved(ORXGFX_SavedImg** image) {
    if (*image != ORXGFX_NO_SAVED && *image) ORXGFX_FreeImage(*image);
    *image = ORXGFX_NO_SAVED;
}

// The old capture is released first, so repeated paints do not pile up images. If the capture
// fails the handle stays at ORXGFX_NO_SAVED, and PutBack then leaves the screen as it is.
void Save(ORXGFX_SavedImg** image, const ORXGFX_Rect& rect) {
    FreeSaved(image);
    ORXGFX_SavedImg* saved = ORXGFX_GetImage(hVpHandle, &rect, 0, 0);
    if (saved) *image = saved;
}

// The image stays held after being drawn, ready for the next text change.
void PutBack(ORXGFX_SavedImg* image, const ORXGFX_Rect& rect) {
    if (image != ORXGFX_NO_SAVED && image) ORXGFX_PutImage(hVpHandle, image, rect.x, rect.y);
}

// A missing string is skipped before its length is taken.
void DrawCentred(const u8* text, const ORXGFX_Rect& rect) {
    if (text) ORXGFX_TextDraw(hVpHandle, Font17(), text, &rect, ORXGENUI_WHITE, 0, kCentred, ORXGFX_GetTextLength(text));
}

const u8* Text(u32 id) { return reinterpret_cast<const u8*>(ORXAPP_GetStringByID(id)); }

// The member list's place in the 304-pixel band: centred rows for up to seven members, the full
// band beyond, one undrawn row for none.
ORXGFX_Rect FavListRect(u16 members) {
    // Eight members already fill the band. Below that the list shrinks and is centred: with
    // 38-pixel rows, 3 members give height 114 and y (304 - 114) / 2 + 124 = 219.
    if (members > ORXAPP_FAVEDIT_VISIBLE_ROWS - 1) return {kFavX, kBandY, kFavWidth, kBandHeight};
    if (members == 0) return {kFavX, kEmptyY, kFavWidth, kRowHeight};
    const i32 height = kRowHeight * members;
    return {kFavX, (kBandHeight - height) / 2 + kBandY, kFavWidth, height};
}

// The globals are cleared before the call and the count is zeroed again when no array came back,
// so a nonzero count implies a usable pointer. The array is the database's and is not freed here.
void ReadMembers() {
    gpui4FavList = nullptr;
    ui2TotalNoOfFavServ = 0;
    ORXDB_BrowseSelectedFavMode(&gpui4FavList, &ui2TotalNoOfFavServ, enFav, ORXFUN_GetCurrentServiceMode());
    if (!gpui4FavList) ui2TotalNoOfFavServ = 0;
}

void RedrawServiceList(ORXGFX_Dlg* dlg) {
    ORXGFX_Cntrl* list = ServiceList(dlg);
    if (list) ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_KEEP_FOCUS);
}

bool FavListFocused(ORXGFX_Dlg* dlg) { return ORXGFX_GetFocusInId(dlg) == ORXAPP_FAVEDIT_FAV_LIST; }

// The member row to focus after removing row `removed`, `left` members remaining.
u16 RowAfterRemoval(u32 removed, u16 left) {
    // `left` is the count after the removal. With 4 left, removing row 3 keeps row 3, now the
    // last; removing row 4 or row 2 moves up to 3 or 1; removing row 0 stays on 0. The caller
    // handles an empty list itself, so `left` is at least 1.
    if (removed == 0) return 0;
    if (removed == (u32)left - 1) return (u16)removed;
    return (u16)(removed - 1);
}

// Must run after the refresh, as it relies on the new count and the new control. The removed
// member's list was deleted and built anew, so the focus has to be given again; with no members
// left it goes to the service list.
void FocusAfterRemoval(ORXGFX_Dlg* dlg, u32 removed) {
    if (ui2TotalNoOfFavServ == 0 || ghFAVLVCtrl == ORXGFX_NO_CNTRL) {
        ORXGFX_SetFocusInId(dlg, ORXAPP_FAVEDIT_SERVICE_LIST, 1);
        return;
    }
    ORXGFX_SetListFocusRow(ghFAVLVCtrl, RowAfterRemoval(removed, ui2TotalNoOfFavServ), 0);
    ORXGFX_SetFocus(ghFAVLVCtrl, 1, 1);
}

// The row counts within the built service list, while the database wants the stored position. Both
// are updated: the edit table for saving, and the built list so that its tick changes on the next
// redraw. If the position is not found, neither is touched.
void AddService(u32 row) {
    u16 position = 0;
    if (ORXDB_GetTSDServicePosition(&position, (u16)row) != ORX_OK) return;
    ORXDB_SetFavouriteMode(position, enFav, 1);
    ORXFUN_SetFavStatusForService(row, enFav, 1);
}

// The reverse of AddService: members are stored positions, so the row in the built service list
// has to be looked up to clear its tick. A member that is not found there still leaves the group.
void RemoveMember(u32 row) {
    if (!gpui4FavList || row >= ui2TotalNoOfFavServ) return;
    const u16 position = (u16)gpui4FavList[row];
    ORXDB_SetFavouriteMode(position, enFav, 0);
    u16 index = ORX_NO_INDEX16;
    if (ORXDB_GetASLIndexFromOSL(0, &index, position, ORXFUN_GetCurrentServiceMode()) == ORX_OK) {
        ORXFUN_SetFavStatusForService(index, enFav, 0);
    }
}

// Where the focus is must be read first, because the refresh deletes the member list. If that list
// had the focus, it moves to the service list before the deletion. The bracket groups the list,
// header and footer changes into one screen update.
void ChangeGroup(ORXGFX_Dlg* dlg) {
    const bool favFocused = FavListFocused(dlg);
    enFav = ORXAPP_FAVEDIT_NextGroup(enFav);
    ORXGEN_LockVp(hVpHandle);
    if (favFocused) ORXGFX_SetFocusInId(dlg, ORXAPP_FAVEDIT_SERVICE_LIST, 1);
    ORXAPP_FAVEDIT_DlgRefreshFavList(dlg, 0, 0);
    ORXAPP_FAVEDIT_DlgDrawFavLVHeaderText(enFav);
    if (favFocused) {
        ORXAPP_FAVEDIT_DlgDrawFooter();
        // The refresh leaves the new list on its last row; a user who was in the member list gets
        // the new group from the top.
        if (ghFAVLVCtrl != ORXGFX_NO_CNTRL) ORXGFX_SetListFocusRow(ghFAVLVCtrl, 0, 0);
    }
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// Without changes no question is asked. An answer other than YES, a cancelled box included, drops
// the edits. On YES the edit table is written back before the NVM save, which would otherwise
// store the old groups.
void SaveOrRevoke() {
    u32 modified = 0;
    ORXDB_IsFavModeModifiedInServiceList(&modified);
    if (!modified) return;
    if (ORXAPP_MENU_Confirm(ORXSTR_DO_YOU_LIKE_TO_SAVE, nullptr) != ORXAPP_ANSWER_YES) {
        ORXDB_RevokeFavEditInformation();
        return;
    }
    ORXDB_UpdateFavEditInformation();
    ORXGENUI_DrawPleaseWaitDialog();
    ORXFUN_SaveDBInNVM();
    ORXGENUI_ErasePleaseWaitDialog(0);
}

void PageFocusedList(ORXGFX_Dlg* dlg, u32 key) {
    ORXGEN_ProgramPlusProgramMinusHandling(dlg, key, FavListFocused(dlg) ? ORXAPP_FAVEDIT_FAV_LIST : ORXAPP_FAVEDIT_SERVICE_LIST);
}

// The caller has already checked the row. Numbers are padded to three digits, so 7 shows as 007; a
// status that is off sets a null image, which leaves its cell without an icon.
void FillServiceCell(u32 row, u32 column, ORXGFX_VirtCell* cell) {
    switch (column) {
        case 0:
            snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%03u",
                     (u32)ORXFUN_GetServiceLCNNumberServiceList(row));
            cell->ui4Flags = kCentred;
            return;
        case 1:
            ORXAPP_MENU_CopyServiceName(ORXFUN_GetServiceNameForServiceList(row), cell);
            cell->ui4Flags = kLeft;
            return;
        case 2: cell->pstImage = ORXFUN_GetLockedStatusForServiceList(row) ? guacLockIcon : nullptr; break;
        case 3: cell->pstImage = ORXFUN_GetScrambledStatusForServiceList(row) ? guacScrambledIcon : nullptr; break;
        case 4: cell->pstImage = ORXFUN_GetFavStatusForServiceList(row, enFav) ? guacSelectTickIcon : nullptr; break;
        default: return;
    }
    cell->ui4Flags = kCentred;
}

void FillMemberCell(u32 row, u32 column, ORXGFX_VirtCell* cell) {
    ORXDB_ServiceInfo svc;
    // The tests run left to right, so the array is indexed only once the pointer and the row are
    // known to be good. A failure leaves the cell as it came.
    if (!gpui4FavList || row >= ui2TotalNoOfFavServ || ORXDB_GetServiceInfo(0, (u16)gpui4FavList[row], &svc) != ORX_OK)
        return;
    switch (column) {
        case 0:
            // The mask drops the bits stored beside the channel number. Four digits here: 7 shows
            // as 0007.
            snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%04u",
                     (u32)(svc.ui2Lcn & ORXDB_LCN_MASK));
            cell->ui4Flags = kCentred;
            return;
        case 1:
            ORXAPP_MENU_CopyServiceName(svc.acName, cell);
            cell->ui4Flags = kLeft;
            return;
        case 2: cell->pstImage = (svc.ui1Flags62 & ORXDB_SVC_FLAG_LOCKED) ? guacLockIcon : nullptr; break;
        case 3: cell->pstImage = (svc.ui1Flags62 & ORXDB_SVC_FLAG_SCRAMBLED) ? guacScrambledIcon : nullptr; break;
        default: return;
    }
    cell->ui4Flags = kCentred;
}

// The band goes over the background and under the member list, which is drawn later.
void DrawPaintBegin() {
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, 0);
    ORXAPP_FAVEDIT_DialogDrawShadeRect();
}

void DrawPaintEnd() {
    // Has to come before the texts. Captured after them, the backgrounds would contain the old
    // texts, and later redraws would print new ones on top.
    ORXAPP_FAVEDIT_GetImageHandling();
    ORXGENUI_DrawDlgHeaderTextAlone(Text(ORXSTR_EDIT_FAVOURITES), nullptr, ORXGENUI_WHITE, nullptr);
    ORXAPP_FAVEDIT_DlgDrawFooter();
    ORXAPP_FAVEDIT_DlgDrawListViewHeaderText();
    ORXAPP_FAVEDIT_DlgDrawFavLVHeaderText(enFav);
}

ORXGFX_Dlg* CreateScreen(u16 services) {
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_FAVOURITES_EDIT;
    desc.stRect = kDialog;
    desc.ui4DrawMode = 1;
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_FAV_EDIT_DlgHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return nullptr;
    ORXGFX_Cntrl* bar =
        ORXAPP_MENU_CreateScrollBar(dlg, ORXAPP_FAVEDIT_SERVICE_SCROLL, kServiceScrollWidth, ORXAPP_MENU_SCROLL_THUMB);
    // The scroll bar is made first because the list's description refers to it.
    ORXGFX_CntrlDesc list = ORXAPP_MENU_ServiceListDesc(ORXAPP_FAVEDIT_SERVICE_LIST, kServiceList, 5, kServiceWidths,
                                                        ORXAPP_FAVEDIT_DlgServiceListVirtualHandler, bar);
    list.ui4BgColour = 0xFF48474Bu;
    list.pstFont = Font17();
    list.stList.ui2Items = services;
    return ORXAPP_MENU_CreateServiceListOrClose(dlg, &list, bar) ? dlg : nullptr;
}

}  // namespace

extern "C" {

// A nonzero answer from the build means failure. After a successful build the service list's
// memory belongs to the screen and is freed by its exit handling; if the screen does not open, it
// is freed here instead.
u32 ORXAPP_FAV_EDIT_Dlg(void) {
    if (!ORXGEN_DataBaseEmptyVerificationForDlg()) return 0;
    u16 count = 0;
    if (ORXAPP_FAVEDIT_ServiceListBuildHandling(&count) != 0) {
        ORXGENUI_ShowNoServiceErrorMessage();
        return 0;
    }
    if (ORXAPP_INVOKE_FAV_EDIT_Dlg(count) != 0) ORXFUN_FreeServiceListBuildHandlingMemory();
    return 1;
}

// Answers 0 for success and 1 for failure. Decoding stops only once the dialog exists, so a failed
// opening leaves the picture running.
u32 ORXAPP_INVOKE_FAV_EDIT_Dlg(u16 services) {
    ORXGFX_Dlg* dlg = CreateScreen(services);
    if (!dlg) return 1;
    ORXFUN_StopServiceDecoding(0);
    ORXGEN_LockVp(hVpHandle);
    // The last argument selects group 1 and holds back drawing; ORXGFX_DrawDialog then paints both
    // lists together.
    ORXAPP_FAVEDIT_DlgRefreshFavList(dlg, 0, 1);
    ORXGFX_SetNoOfVirtItems(ServiceList(dlg), services);
    ORXGFX_SetFocusInId(dlg, ORXAPP_FAVEDIT_SERVICE_LIST, 0);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 0;
}

u32 ORXAPP_FAV_EDIT_DlgHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 marks the call made before the focused control sees the key. Its result says
    // whether the key is consumed; other events answer 0.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_FAVEDIT_DlgDecisionHandler(dlg, id, (u32)param, event);
    ORXAPP_FAVEDIT_DlgMessageHandling(dlg, id, param, value, event);
    return 0;
}

u32 ORXAPP_FAVEDIT_DlgDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event) {
    if (event != ORXGFX_EVT_KEY_DOWN) return 0;
    switch (key) {
        case ORX_VK_KEY_UP:
        // Opens a bracket around the list's own row move. ORXAPP_FAVEDIT_DlgKeyHandling closes it
        // on the same key, so the two cases must stay paired.
        case ORX_VK_KEY_DOWN: ORXGEN_LockVp(hVpHandle); return 0;
        case ORX_VK_KEY_LEFT:
        case ORX_VK_KEY_RIGHT:
            // LEFT and RIGHT act alike, as a toggle. The member list can take the focus only when
            // it has rows; from anywhere else, or with none, the focus goes to the service list.
            if (id == ORXAPP_FAVEDIT_SERVICE_LIST && ui2TotalNoOfFavServ && ghFAVLVCtrl != ORXGFX_NO_CNTRL) {
                ORXGFX_SetFocus(ghFAVLVCtrl, 1, 1);
            } else {
                ORXGFX_SetFocusInId(dlg, ORXAPP_FAVEDIT_SERVICE_LIST, 1);
            }
            return 1;
        default: return 0;
    }
}

void ORXAPP_FAVEDIT_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // Events of the controls arrive here too. Painting and leaving act on the dialog's own id
    // alone, or they would run again for its controls.
    const bool own = id == ORXDLG_FAVOURITES_EDIT;
    switch (event) {
        case ORXGFX_EVT_PAINT:
            if (own) DrawPaintBegin();
            return;
        case ORXGFX_EVT_PAINT_END:
            if (own) DrawPaintEnd();
            return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_FAVEDIT_DlgKeyHandling(dlg, id, (u32)param, (u32)value); return;
        case ORXGFX_EVT_EXIT:
            if (own) ORXAPP_FAVEDIT_DlgExitHandling(dlg);
            return;
        default: return;
    }
}

void ORXAPP_FAVEDIT_DlgKeyHandling(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 value) {
    switch (key) {
        // The row travels in the upper 16 bits of the value: 0x00050000 is row 5. The list that
        // has the focus decides between adding and removing.
        case ORX_VK_KEY_OK: ORXAPP_FAVEDIT_Add_RemoveFavSer(dlg, value >> 16, id == ORXAPP_FAVEDIT_SERVICE_LIST); return;
        case ORX_VK_KEY_FAV: ChangeGroup(dlg); return;
        case ORX_VK_KEY_CH_UP:
        case ORX_VK_KEY_CH_DOWN: PageFocusedList(dlg, key); return;
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_EXIT:
            // The question comes while the screen is still open; deleting the dialog afterwards
            // releases the lists.
            SaveOrRevoke();
            ORXGFX_DeleteDialog(dlg, 0, 0);
            return;
        case ORX_VK_KEY_UP:
        case ORX_VK_KEY_DOWN: ORXGEN_UnLockVp(hVpHandle, nullptr); return;
        default: return;
    }
}

// The data changes first, then both lists are redrawn in one bracket. The focus is set last
// because the refresh replaces the member list; after an addition it simply stays on the service
// list.
void ORXAPP_FAVEDIT_Add_RemoveFavSer(ORXGFX_Dlg* dlg, u32 row, u32 add) {
    if (add) AddService(row);
    else RemoveMember(row);
    ORXGEN_LockVp(hVpHandle);
    RedrawServiceList(dlg);
    ORXAPP_FAVEDIT_DlgRefreshFavList(dlg, 0, 0);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    if (!add) FocusAfterRemoval(dlg, row);
}

// A new control is made each time, since its rectangle depends on the member count. When `initial`
// is set, drawing is left to the dialog's first paint.
void ORXAPP_FAVEDIT_DlgRefreshFavList(ORXGFX_Dlg* dlg, u32, u32 initial) {
    if (initial) enFav = ORXAPP_FAVEDIT_GROUP1;
    ReadMembers();
    ORXAPP_FAVEDIT_DialogCreateDynamicList(dlg, ui2TotalNoOfFavServ);
    if (ghFAVLVCtrl == ORXGFX_NO_CNTRL) return;
    ORXGFX_SetNoOfVirtItems(ghFAVLVCtrl, ui2TotalNoOfFavServ);
    if (initial) return;
    // The band is blanked before the new list is drawn, as a shorter list would leave rows of the
    // longer one around it.
    ORXAPP_FAVEDIT_DialogDrawShadeRect();
    if (ui2TotalNoOfFavServ == 0) return;
    ORXGFX_DrawListCntrl(ghFAVLVCtrl, ORXGFX_LIST_DRAW_PAINT);
    // Going to the last row brings the end of the list into view. The focus-lost message follows
    // because the list is not given the focus here; FocusAfterRemoval does that later when it is
    // wanted.
    ORXGFX_SetListFocusRow(ghFAVLVCtrl, (u16)(ui2TotalNoOfFavServ - 1), 0);
    ORXGFX_SendDlgMessage(dlg, ghFAVLVCtrl, ORXGFX_EVT_FOCUS_LOST, 0);
}

void ORXAPP_FAVEDIT_DialogCreateDynamicList(ORXGFX_Dlg* dlg, u16 members) {
    // The ownership test keeps a handle that does not belong to this dialog from being deleted.
    if (ghFAVLVCtrl != ORXGFX_NO_CNTRL && ORXGFX_IsControlOf(dlg, ghFAVLVCtrl)) ORXGFX_DeleteControl(ghFAVLVCtrl, 0);
    ghFAVLVCtrl = ORXGFX_NO_CNTRL;
    // Each member list takes its own scroll bar, which goes with it when it is replaced.
    ORXGFX_Cntrl* bar =
        ORXAPP_MENU_CreateScrollBar(dlg, ORXAPP_FAVEDIT_FAV_SCROLL, kFavScrollWidth, ORXAPP_MENU_SCROLL_THUMB);
    ORXGFX_CntrlDesc list = ORXAPP_MENU_ServiceListDesc(ORXAPP_FAVEDIT_FAV_LIST, FavListRect(members), 4, kFavWidths,
                                                        ORXAPP_FAVEDIT_DlgServiceListVirtualHandler, bar);
    list.ui4BgColour = 0xFF48474Bu;
    list.pstFont = Font17();
    list.stList.ui2Items = members;
    ghFAVLVCtrl = ORXGFX_CreateListControl(dlg, &list);
    // Without a list there is nothing to take the bar along, so it is deleted here, unless its own
    // creation was refused.
    if (ghFAVLVCtrl == ORXGFX_NO_CNTRL && bar != ORXGFX_EDIT_REFUSED) ORXGFX_DeleteScrollCtrl(bar);
}

// The lists hold no texts of their own: this fills one cell on request, for both lists, from the
// data as it stands. That is why a redraw is enough to show a changed tick.
u32 ORXAPP_FAVEDIT_DlgServiceListVirtualHandler(ORXGFX_Dlg*, u16 id, u32 row, u32 column, u32, u32,
                                                ORXGFX_VirtCell* cell) {
    if (!cell) return 0;
    if (id == ORXAPP_FAVEDIT_SERVICE_LIST) {
        if (row < ORXFUN_GetTotalNoOfServicesForGivenServiceMode(ORXFUN_GetCurrentServiceMode())) {
            FillServiceCell(row, column, cell);
        }
    } else if (id == ORXAPP_FAVEDIT_FAV_LIST) {
        FillMemberCell(row, column, cell);
    }
    return 0;
}

void ORXAPP_FAVEDIT_DlgDrawListViewHeaderText(void) {
    PutBack(hLVFavEditCLHdrBkTxtImage, kServiceHeader);
    DrawCentred(Text(ORXSTR_TV_CHANNELS), kServiceHeader);
}

void ORXAPP_FAVEDIT_DlgDrawFavLVHeaderText(u32 mask) {
    PutBack(hLVFavEditFLHdrBkTxtImage, kFavHeader);
    DrawCentred(reinterpret_cast<const u8*>(ORXGEN_GetFavStringByID(mask)), kFavHeader);
}

void ORXAPP_FAVEDIT_DlgDrawFooter(void) {
    PutBack(hLVFavEditHelpBkImage, kHelpBand);
    // Runs parallel to kHelp, OK with add/delete and FAV with the group change; the count of 2
    // must match both.
    const ORXGFX_Img* const icons[] = {guacOKIcon, guacFAVIcon};
    static const u16 kHelp[] = {ORXSTR_ADD_DELETE, ORXSTR_TOGGLE_FAVOURITE};
    ORXAPP_MENU_DrawHelpBar(icons, kHelp, 2);
}

// Captures the backgrounds again as well, so the header and help areas must be free of text when
// it is called.
void ORXAPP_FAVEDIT_DlgGDIHandling(void) { DrawPaintEnd(); }

void ORXAPP_FAVEDIT_DialogDrawShadeRect(void) {
    // From eight members on, the list covers the whole band and needs no filling behind it.
    if (ui2TotalNoOfFavServ >= ORXAPP_FAVEDIT_VISIBLE_ROWS) return;
    ORXGFX_FillRectangle(hVpHandle, &kFavBand, ORXGENUI_BLACK, 0);
    if (ui2TotalNoOfFavServ == 0) DrawCentred(Text(ORXSTR_ADD_SERVICES_TO_LIST), kFavBand);
}

void ORXAPP_FAVEDIT_GetImageHandling(void) {
    Save(&hLVFavEditCLHdrBkTxtImage, kServiceHeader);
    Save(&hLVFavEditFLHdrBkTxtImage, kFavHeader);
    Save(&hLVFavEditHelpBkImage, kHelpBand);
}

void ORXAPP_FAVEDIT_DlgFreeHdrBkTxtImage(void) {
    FreeSaved(&hLVFavEditCLHdrBkTxtImage);
    FreeSaved(&hLVFavEditFLHdrBkTxtImage);
    FreeSaved(&hLVFavEditHelpBkImage);
}

// Undoes what opening did: the service list's memory, the captures and the stopped decoding. The
// member list's handle is only forgotten, so the next opening starts without one.
void ORXAPP_FAVEDIT_DlgExitHandling(ORXGFX_Dlg*) {
    ORXFUN_FreeServiceListBuildHandlingMemory();
    ORXAPP_FAVEDIT_DlgFreeHdrBkTxtImage();
    ghFAVLVCtrl = ORXGFX_NO_CNTRL;
    ORXFUN_StartAudioVideo(0, 0, 0);
}

u32 ORXAPP_FAVEDIT_ServiceListBuildHandling(u16* count) { return ORXFUN_BrowserNormalServiceList(count, 0); }

// Zero and masks above 0x80 also restart at group 1, so the shift cannot lose the bit and leave no
// group selected.
u32 ORXAPP_FAVEDIT_NextGroup(u32 mask) {
    return mask >= ORXAPP_FAVEDIT_GROUP8 || mask == 0 ? ORXAPP_FAVEDIT_GROUP1 : mask << 1;
}

void ORXAPP_FAVEDIT_DlgServiceInfoDrawing(void) {}

}  // extern "C"
