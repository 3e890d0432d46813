// The channel list: its controls and cells, selection, the bouquet steps, the restore at BACK
// and EXIT, the refresh on database notices, and the dormant popup.
#include "screens/viewing/channel_list.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/db_facade.h"
#include "db/service_lists.h"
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
#include "screens/viewing/genre_screens.h"

extern "C" {
// Set by BuildOpeningList when the list opens on a favourite group and cleared at every new
// opening and by BackOrExit. While it is set, LEFT and RIGHT do not step the bouquet.
u32 gbIsCalledForFAVList = 0;
// The favourite mode in force before the opening. It must be read before BuildOpeningList, which
// changes that mode.
u32 genInitialFAVMode = ORXDB_ALL_FAVOURITES;
// Genre mode at the opening, kept signed so that -1 can mean that nothing is recorded; it is cast
// back to u32 when compared or restored.
i32 genCurGenType = -1;
u32 enInitialBuildMode = ORXDB_BUILD_NORMAL;
u16 GenBATSel = DBIF_NO_BOUQUET;
// Becomes 1 once OK on a row has tried a switch, whatever the result. RestoreOpeningModes then
// leaves the modes of a browsed bouquet in force instead of going back to the opening ones.
u32 gbIsChListAvlive = 0;
}

namespace {

constexpr u32 kOkString = 790, kBackString = 791, kExitString = 789;
constexpr u32 kTextCell = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
constexpr u32 kImageCell = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
// The widths below add up to 252 (56 + 134 + 20 + 22 + 20), the width of the list control. Change
// them together, along with the column cases of the virtual handler.
constexpr u32 kColumns = 5;
constexpr u32 kBouquetServicesAdded = 15;
constexpr ORXGFX_Rect kDialogRect = {40, 24, 630, 528};
constexpr ORXGFX_Rect kHeaderText = {492, 36, 190, 48};
// Nine rows of 30 pixels plus 4 make the height of 274; the sort popup has ten rows, hence 304. A
// label added to FillPopupRows needs a taller rectangle here.
constexpr ORXGFX_Rect kFavouritePopup = {308, 180, 84, 274};
constexpr ORXGFX_Rect kSortPopup = {192, 150, 200, 304};
// Number, name, then the lock, favourite-or-recording and scrambled marks.
const u16 kColumnWidths[kColumns] = {56, 134, 20, 22, 20};

ORXGFX_SavedImg* ghLVHeaderTextImage = nullptr;
ORXGFX_SavedImg* hSubLVInfoImage = nullptr;
// The bracket the dialog's paint opens, closed by the paint of list 11 that follows it.
bool gbPaintBracketOpen = false;
// The bracket an UP or DOWN opens before the list moves its focus.
bool gbMoveBracketOpen = false;

ORXGFX_Cntrl* List(ORXGFX_Dlg* dlg) { return ORXGFX_GetCntrlHande(dlg, ORXAPP_CHANLIST_LIST); }
ORXGFX_Cntrl* Selector(ORXGFX_Dlg* dlg) { return ORXGFX_GetCntrlHande(dlg, ORXAPP_GENRE_SELECTOR); }

void FreeSaved(ORXGFX_SavedImg** image) {
    if (*image) ORXGFX_FreeImage(*image);
    *image = nullptr;
}

u32 Mode() { return ORXDB_GetCurrentServiceMode(); }

// Builds the list for the current service mode and puts its number of rows in count. False means
// the build failed, which StepBouquet's path treats as an empty bouquet.
bool BuildCopy(u16* count) { return ORXFUN_ServiceListBuildHandling(Mode(), count, 0) == ORX_OK; }

// Sets the list modes for the opening. Only the favourite path can refuse it; the other path
// ignores the build result, because the list is built again once its control exists, and that
// result is checked.
bool BuildOpeningList(u32 favourite) {
    u16 count = 0;
    if (favourite) {
        gbIsCalledForFAVList = 1;
        return ORXFUN_BrowserFavServiceList(ORXFUN_FAVOURITE_GROUP1, &count) == ORX_OK;
    }
    ORXDB_SetCurrentFavMode(ORXDB_ALL_FAVOURITES);
    const u32 genre = ORXDB_GetCurrentGenreMode();
    // A genre other than "all" doubles as the bouquet record, so the build mode has to follow it:
    // all genres give a normal build, anything else a bouquet build.
    const u32 build = genre == ORXDB_ALL_GENRES ? ORXDB_BUILD_NORMAL : ORXDB_BUILD_BOUQUET;
    ORXDB_SetBuildMode(build, ORXDB_GetCurrentSortMode(), ORXDB_GetCurrentFavMode(), genre);
    BuildCopy(&count);
    return true;
}

ORXGFX_Cntrl* CreateScrollBar(ORXGFX_Dlg* dlg) {
    ORXGFX_CntrlDesc d = {};
    d.ui4Style = ORXGFX_STYLE_BORDER;
    d.ui2Id = ORXAPP_CHANLIST_SCROLL;
    d.stRect = {0, 0, 10, 528};
    d.ui4BgColour = ORXGENUI_BLACK;
    d.ui4TextColour = 0xFF3F3F3Fu;
    d.ui4BorderColour = 0xFFFF00FFu;
    d.ui4DrawMode = 1;
    d.stScroll.ui4ThumbWidth = 10;
    d.stScroll.ui4ThumbColour = 0xFAB6B0F8u;
    d.stScroll.ui1ArrowHeight = 4;
    return ORXGFX_CreateScrollCtrl(dlg, &d);
}

ORXGFX_Cntrl* CreateServiceList(ORXGFX_Dlg* dlg) {
    ORXGFX_CntrlDesc d = {};
    d.ui4Style = 0x19901091u;
    d.ui2Id = ORXAPP_CHANLIST_LIST;
    d.stRect = {16, 108, 252, 344};
    d.ui4BgColour = ORXGENUI_BLACK;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.ui4DrawMode = 1;
    d.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_12);
    d.stList.ui4FocusColour = 0xFF48474Bu;
    d.stList.ui4FocusTextColour = ORXGENUI_WHITE;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.ui2Columns = kColumns;
    d.stList.ui2RowHeight = 38;
    d.stList.pui2ColWidths = kColumnWidths;
    d.stList.pfVirtHandler = ORXAPP_CHANLIST_DialogServiceListVirtualHandler;
    // The scroll bar is created first because the list takes its handle through the descriptor. A
    // refused bar only leaves the list without one.
    ORXGFX_Cntrl* bar = CreateScrollBar(dlg);
    d.stList.pstScrollBar = bar == ORXGFX_EDIT_REFUSED ? nullptr : bar;
    return ORXGFX_CreateListControl(dlg, &d);
}

bool CreateControls(ORXGFX_Dlg* dlg, u32 favourite) {
    ORXGFX_CntrlDesc selector = {};
    if (ORXAPP_LOAD_GENRE_OPTION_IN_CHANNEL_LIST_Dlg(dlg, &selector, favourite) == ORXGFX_NO_CNTRL) return false;
    return CreateServiceList(dlg) != ORXGFX_NO_CNTRL;
}

// Runs after the opening list is built and before a key can step the bouquet, so it holds the
// modes RestoreOpeningModes has to return to.
void RecordOpeningState() {
    gbIsChListAvlive = 0;
    genCurGenType = static_cast<i32>(ORXDB_GetCurrentGenreMode());
    enInitialBuildMode = ORXDB_GetCurrentBuildMode();
    GenBATSel = static_cast<u16>(DBIF_GetLastBouquetIndexNAll());
}

// Draws the new dialog and places the focus. The ordinary list gets its selector row and focus
// before the drawing, all under one lock; the favourite list is drawn first and then given its row
// count and focus.
void DrawOpened(ORXGFX_Dlg* dlg, u32 favourite) {
    ORXGEN_LockVp(hVpHandle);
    if (!favourite) {
        const u16 row = ORXAPP_GENRE_SelectorRowOfGenre(ORXDB_GetCurrentGenreMode());
        ORXGFX_SetListFocusRow(Selector(dlg), row, 0);
        ORXGEN_SetFocus4CurrentServiceInList(List(dlg), 0);
        // The list, not the selector, takes the keys first: OK on it chooses the focused row.
        ORXGFX_SetFocus(List(dlg), 0, 0);
        ORXGFX_DrawDialog(dlg);
        ORXGEN_UnLockVp(hVpHandle, nullptr);
        return;
    }
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    const u16 rows = ORXFUN_GetTotalNoOfServicesForGivenServiceMode(Mode());
    ORXGFX_SetNoOfVirtItems(List(dlg), rows);
    ORXGEN_SetFocus4CurrentServiceInListForFAV(List(dlg), 1, rows);
}

void DrawHelpBar() {
    static const ORXGFX_Img* const kIcons[] = {guacNavigationIcon, guacOKIcon, guacBackIcon, guacExitIcon};
    static const u16 kLabels[] = {0, kOkString, kBackString, kExitString};
    ORXGENUI_DrawHelpInfo(nullptr, kIcons, kLabels, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_12), 0, 0, 5, 20, 4);
}

// Takes the viewport lock and returns with it still held, so that background, header, footer and
// list appear together. The paint of list 11 releases it through ClosePaintBracket, or the exit
// event does if that paint never comes.
void PaintDialog(ORXGFX_Dlg* dlg) {
    ORXGEN_LockVp(hVpHandle);
    gbPaintBracketOpen = true;
    ORXGENUI_GenreBATDrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    FreeSaved(&ghLVHeaderTextImage);
    // Taken after the background is drawn and before anything is written over it, so putting it
    // back later erases the header text.
    ghLVHeaderTextImage = ORXGFX_GetImage(hVpHandle, &kHeaderText, 0, 0);
    ORXAPP_GENRE_DlgDrawFooter(dlg);
    DrawHelpBar();
}

// The flag pairs each unlock with one lock: the list also paints without a dialog paint before it,
// and then there is nothing to release.
void ClosePaintBracket() {
    if (!gbPaintBracketOpen) return;
    gbPaintBracketOpen = false;
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// Same pairing for the lock taken in the decision call for UP or DOWN. The key handler normally
// closes it, the exit event otherwise.
void CloseMoveBracket() {
    if (!gbMoveBracketOpen) return;
    gbMoveBracketOpen = false;
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

struct SavedModes {
    u32 ui4Sort, ui4Build, ui4Genre, ui4Fav;
};

// The selector row after LEFT or RIGHT, wrapping over the selector's own rows.
u16 SteppedRow(u16 row, u32 key) {
    // With 5 rows, LEFT from row 0 gives 4 and RIGHT from row 4 gives 0, since 4 + 1 reaches the
    // row count.
    const u16 rows = ORXAPP_GENRE_SelectorRows();
    if (key == ORX_VK_KEY_LEFT) return row == 0 ? static_cast<u16>(rows - 1) : static_cast<u16>(row - 1);
    return row + 1u >= rows ? 0 : static_cast<u16>(row + 1);
}

// Sets the database modes for a selector row without copying the list; RebuildForRow does that
// next. Row 0 is the list of all services and is rebuilt only if the PVR state allows it;
// otherwise the modes stay as they are.
void SelectBouquetRow(u16 row, const SavedModes& saved) {
    if (row == 0) {
        if (ORXGEN_AllowMenuWhilePVROPerationsInprogress()) ORXDB_BuildAllList(saved.ui4Sort);
        return;
    }
    // Selector rows are one ahead of the bouquets because row 0 stands for all services: row 3
    // asks for bouquet 2. The record found becomes build argument, genre mode and last bouquet
    // alike.
    const u32 record = DBIF_GetBouquetIndexNAll(row - 1u, 1);
    ORXDB_SetBuildMode(ORXDB_BUILD_BOUQUET, saved.ui4Sort, saved.ui4Fav, record);
    ORXDB_SetCurrentGenreMode(record);
    DBIF_SetLastBouquetIndexNAll(record);
}

// The list rebuilt for the new selector row; an empty bouquet keeps the previous list.
u16 RebuildForRow(u16 row) {
    // Must be read before SelectBouquetRow, which overwrites the build and genre modes needed for
    // the way back.
    const SavedModes saved = {ORXDB_GetCurrentSortMode(), ORXDB_GetCurrentBuildMode(), ORXDB_GetCurrentGenreMode(),
                              ORXDB_GetCurrentFavMode()};
    SelectBouquetRow(row, saved);
    u16 count = 0;
    if (BuildCopy(&count)) return count;
    // The new row gave no list, so the former modes are set again and the list is built once more;
    // the caller gets the row count of that previous list.
    ORXDB_SetBuildMode(saved.ui4Build, saved.ui4Sort, saved.ui4Fav, saved.ui4Genre);
    ORXDB_SetCurrentGenreMode(saved.ui4Genre);
    BuildCopy(&count);
    return count;
}

// Handles LEFT and RIGHT from either control. The remote is refused during the rebuild, so every
// way out of this function has to reach the matching accept at the end.
void StepBouquet(ORXGFX_Dlg* dlg, u16 id, u32 key) {
    ORXGFXAPP_RefuseRemote();
    ORXGFX_Cntrl* selector = Selector(dlg);
    // The selection packs the row in the upper 16 bits and the column in the lower ones, so
    // 0x00030000 is row 3.
    const u16 row = SteppedRow(static_cast<u16>(ORXGFX_GetListCtrlCurSelRowCol(selector) >> 16), key);
    const u16 count = RebuildForRow(row);
    ORXGFX_Cntrl* list = List(dlg);
    // The list gets its new row count before anything is redrawn; the virtual handler would
    // otherwise be asked for rows of the former list.
    ORXGFX_SetNoOfVirtItems(list, count);
    ORXGFX_SendDlgMessage(dlg, list, 0, 0);
    // A step made from the service list also moves the focus to the selector, so UP or DOWN is
    // needed to return to the services.
    if (id == ORXAPP_CHANLIST_LIST) ORXGFX_SetFocus(selector, 1, 1);
    ORXGFX_SetListFocusRow(selector, row, 1);
    ORXGFXAPP_AcceptRemote();
}

// The list modes of the opening, unless a service was chosen (or nothing changed).
void RestoreOpeningModes() {
    // Opening on favourites has itself changed the favourite mode. This case is therefore undone
    // even when genre and build mode are unchanged, provided no service was chosen and the mode
    // was "all" before.
    const bool favouriteUnchosen =
        gbIsCalledForFAVList && !gbIsChListAvlive && genInitialFAVMode == ORXDB_ALL_FAVOURITES;
    if (favouriteUnchosen) {
        ORXDB_SetCurrentFavMode(ORXDB_ALL_FAVOURITES);
    } else {
        const bool unchanged = ORXDB_GetCurrentGenreMode() == static_cast<u32>(genCurGenType) &&
                               ORXDB_GetCurrentBuildMode() == enInitialBuildMode;
        if (unchanged || gbIsChListAvlive) return;
    }
    DBIF_SetLastBouquetIndexNAll(GenBATSel);
    // Every list is rebuilt first: the modes of the opening are then set over them.
    ORXDB_BuildAllList(1);
    // Sort mode is not recorded at the opening, so the current one is passed on; the favourite
    // mode has already been put back above where that was needed.
    ORXDB_SetBuildMode(enInitialBuildMode, ORXDB_GetCurrentSortMode(), ORXDB_GetCurrentFavMode(),
                       static_cast<u32>(genCurGenType));
    ORXDB_SetCurrentGenreMode(static_cast<u32>(genCurGenType));
    u16 count = 0;
    BuildCopy(&count);
}

// The dialog goes first, so that its exit event releases locks, images and list memory before the
// screen is cleared and the banner drawn. The dialog handle must not be used after this call.
void CloseToBanner(ORXGFX_Dlg* dlg) {
    ORXGFX_DeleteDialog(dlg, 1, 0);
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_DrawChannelBanner();
}

// The restore reads the recorded opening state, so it has to run before the resets below, and both
// before the dialog is deleted.
void BackOrExit(ORXGFX_Dlg* dlg) {
    RestoreOpeningModes();
    genCurGenType = -1;
    genInitialFAVMode = ORXDB_ALL_FAVOURITES;
    gbIsChListAvlive = 0;
    gbIsCalledForFAVList = 0;
    enInitialBuildMode = ORXDB_BUILD_NORMAL;
    CloseToBanner(dlg);
}

// Asks for the PIN of a locked service and presents the service only on a valid answer. The PIN
// dialog is reached through a table of calls; if none is registered the service stays locked.
void AskPinAndPresent() {
    ORXGEN_UpperCalls upper = {};
    ORXGEN_GetUpperCalls(&upper);
    if (!upper.pfPasswordDialog || upper.pfPasswordDialog(0, nullptr, 0) != ORXGEN_PIN_ANSWER_VALID) return;
    // The status is set before the switch, mirroring the select handler, which clears it when the
    // current service is not locked.
    ORXGEN_SetPasswordBannerStatusForLockedService(1);
    ORXFUN_ServiceSwitchHandlingForLockedService();
}

// Decides whether a message calls for rebuilding the list. Only database messages count, and a
// null message is refused.
bool IsRefreshNotice(const APPLCOM_Msg* msg) {
    if (!msg || msg->source != APPLCOM_SRC_DB) return false;
    const u32 c = msg->code;
    if (c == kBouquetServicesAdded) {
        // The order of the test matters: DynamicListRefresh is called only in bouquet build mode,
        // and its result decides whether the list follows.
        return ORXDB_GetCurrentBuildMode() == ORXDB_BUILD_BOUQUET && ORXAPP_GENRELIST_DynamicListRefresh(0) != 0;
    }
    return c == 5 || c == 6 || c == 10 || c == 14 || c == 17;
}

// One column serves two marks, and recording wins: a favourite that is being recorded shows only
// the recording icon. The row is compared directly with the recorded service's active-list index.
const ORXGFX_Img* MarkOf(u32 row) {
    ORXGFX_AppServices services = {};
    ORXGFX_GetAppServices(&services);
    if (ORXGFXAPP_IsRecording() && services.pfGetCurRecServiceAsl && services.pfGetCurRecServiceAsl() == row) {
        return guacRecIconList;
    }
    return ORXFUN_GetFavStatusForService(row) ? guacFavListIcon : nullptr;
}

void NumberCell(u32 row, ORXGFX_VirtCell* cell) {
    // Pads to three digits and never cuts a longer number: 7 becomes 007, while 1234 stays whole.
    // The number is for display only; selection goes by row.
    const u32 number = ORXAPP_UBGetLCNModeStatus() == 1 ? ORXFUN_GetServiceLCNNumberServiceList(row)
                                                         : ORXFUN_GetServiceIdxbasedLCNNumberServiceList(row);
    snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%03u", number);
}

void NameCell(u32 row, ORXGFX_VirtCell* cell) {
    const char* name = ORXFUN_GetServiceNameForServiceList(row);
    // Reads at most ORXDB_NAME_LEN characters even if the name has no terminator, and the cell is
    // given one byte more than that. A null name leaves the cell text untouched.
    if (name) ORXGEN_MemCopySrcToDest(cell->aui1Text, ORXDB_NAME_LEN + 1, name, (u32)strnlen(name, ORXDB_NAME_LEN));
}

// The popup's list of labels.
void FillPopupRows(ORXGFX_Cntrl* list, u32 kind) {
    static const u32 kFavourites[] = {123, 124, 125, 126, 127, 128, 129, 130, 131};
    static const u32 kSorts[] = {132, 133, 134, 135, 136, 137, 138, 139, 402, 403};
    const u32* ids = kind == ORXAPP_CHANLISTPOPUP_FAVOURITES ? kFavourites : kSorts;
    // Must agree with the label arrays above and with ui2Items in CreatePopupList.
    const u16 count = kind == ORXAPP_CHANLISTPOPUP_FAVOURITES ? 9 : 10;
    for (u16 r = 0; r < count; ++r) {
        const char* text = ORXAPP_GetStringByID(ids[r]);
        // A missing string still takes its row as an empty label, because the popup answers with a
        // row number and a skipped row would shift all later choices.
        ORXGFX_InsertRow(list, r, 0, reinterpret_cast<const u8*>(text ? text : ""), kTextCell, nullptr);
    }
}

ORXGFX_Cntrl* CreatePopupList(ORXGFX_Dlg* dlg, const ORXGFX_Rect& rect, u32 kind) {
    // Static, so the width array outlives this function, as the descriptor carries only a pointer
    // to it. The favourite popup gets 84 - 4 = 80 pixels, the sort popup 196.
    static u16 width[1];
    width[0] = static_cast<u16>(rect.width - 4);
    ORXGFX_CntrlDesc d = {};
    d.ui4Style = 0x980001u;
    d.ui2Id = ORXAPP_CHANLIST_POPUP_LIST;
    d.stRect = {0, 0, rect.width, rect.height};
    d.ui4BgColour = ORXGENUI_BLACK;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.ui4DrawMode = 1;
    d.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    d.stList.pstCellImage = guacBlackIcon;
    d.stList.ui2Items = kind == ORXAPP_CHANLISTPOPUP_FAVOURITES ? 9 : 10;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = 30;
    d.stList.pui2ColWidths = width;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    if (list != ORXGFX_NO_CNTRL) FillPopupRows(list, kind);
    return list;
}

// Opens the popup over `rect` with the screen under it saved and put back afterwards.
u32 PopupOver(const ORXGFX_Rect& rect, u32 kind) {
    FreeSaved(&hSubLVInfoImage);
    hSubLVInfoImage = ORXGFX_GetImage(hVpHandle, &rect, 0, 0);
    // Does not return until the popup has closed, so the saved picture can be put back straight
    // afterwards.
    const u32 result = ORXAPP_CHANLISTPOPUP_Dialog(&rect, kind);
    if (hSubLVInfoImage) ORXGFX_PutImage(hVpHandle, hSubLVInfoImage, rect.x, rect.y);
    FreeSaved(&hSubLVInfoImage);
    return result;
}

}  // namespace

extern "C" {

// Checks the database, builds the list, creates dialog and controls, then records the opening
// state and draws. The order matters: the modes decide the controls' contents, and the recorded
// state must describe the finished opening.
u32 ORXAPP_CHANLIST_Dialog(u32 favourite) {
    if (!ORXGEN_DataBaseEmptyVerificationForDlg()) return ORX_FAIL;
    gbIsCalledForFAVList = 0;
    genInitialFAVMode = ORXDB_GetCurrentFavMode();
    if (!BuildOpeningList(favourite)) return ORX_FAIL;
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_CHANNEL_LIST;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_CHANLIST_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORX_FAIL;
    if (!CreateControls(dlg, favourite)) {
        ORXGFX_DeleteDialog(dlg, 0, 0);
        return ORX_FAIL;
    }
    if (ORXAPP_CHANLIST_ServiceListBuildHandling(dlg, Mode()) != ORX_OK) return ORX_FAIL;
    RecordOpeningState();
    DrawOpened(dlg, favourite);
    return ORX_OK;
}

// A value of -1 marks the decision call made before the control handles the key, where 1 keeps the
// key from the control. Other calls come afterwards and carry the selection in value.
u32 ORXAPP_CHANLIST_DialogHook(ORXGFX_Vp* /*owner*/, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        return event == ORXGFX_EVT_KEY_DOWN ? ORXAPP_CHANLIST_DialogDecisionHandler(dlg, id, static_cast<u32>(param))
                                            : 0;
    }
    if (event == ORXGFX_EVT_KEY_DOWN) ORXAPP_CHANLIST_DialogVirtualKeyHandling(dlg, id, static_cast<u32>(param), value);
    // After BACK, EXIT or OK the dialog may already be deleted here. The message handler must
    // therefore leave dlg alone for a key-down event, as its default case does.
    ORXAPP_CHANLIST_DialogMessageHandling(dlg, id, param, value, event);
    return 0;
}

u32 ORXAPP_CHANLIST_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key) {
    if (key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN) {
        // The selector moves sideways only, so UP or DOWN on it just hands the focus to the
        // service list and is consumed.
        if (id == ORXAPP_GENRE_SELECTOR) {
            ORXGFX_SetFocus(List(dlg), 1, 1);
            return 1;
        }
        // Locked before the list moves its focus, so the old and new rows change on screen
        // together. Returning 0 lets the list do the move; the key handler then unlocks.
        ORXGEN_LockVp(hVpHandle);
        gbMoveBracketOpen = true;
        return 0;
    }
    if (key != ORX_VK_KEY_LEFT && key != ORX_VK_KEY_RIGHT) return 0;
    // A favourite list has no bouquets to step through, so the key is left to the control.
    if (gbIsCalledForFAVList) return 0;
    // The step sets the selector row itself: the selector's own key handling would move it a
    // second time, and the service list's would move its column.
    StepBouquet(dlg, id, key);
    return 1;
}

void ORXAPP_CHANLIST_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u16 id, u32 key, uintptr_t value) {
    switch (key) {
        case ORX_VK_KEY_UP:
        case ORX_VK_KEY_DOWN:
            CloseMoveBracket();
            ORXGFXAPP_AcceptRemote();
            return;
        case ORX_VK_KEY_OK:
            // OK counts only on the service list; on the selector it does nothing, since LEFT and
            // RIGHT have already applied the bouquet.
            if (id == ORXAPP_CHANLIST_LIST) ORXAPP_CHANLIST_DialogSelectKeyHandling(dlg, static_cast<u32>(value), 0);
            return;
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_EXIT: BackOrExit(dlg); return;
        default: return;
    }
}

void ORXAPP_CHANLIST_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t /*param*/, uintptr_t value,
                                           u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT:
            if (id == ORXDLG_CHANNEL_LIST) PaintDialog(dlg);
            else if (id == ORXAPP_CHANLIST_LIST) ClosePaintBracket();
            return;
        case ORXGFX_EVT_USER_MSG:
            // For a user message, value carries a pointer to the message rather than a selection.
            if (!IsRefreshNotice(reinterpret_cast<const APPLCOM_Msg*>(value))) return;
            if (ORXAPP_CHANLIST_ServiceListBuildHandling(dlg, Mode()) != ORX_OK) return;
            ORXAPP_CHANLIST_DialogListRefreshHandlingForServiceUpgrade(dlg);
            return;
        case ORXGFX_EVT_EXIT:
            // Both locks are released here as well, because the dialog can close between the event
            // that takes one and the event that frees it; the viewport would otherwise stay
            // locked.
            ClosePaintBracket();
            CloseMoveBracket();
            gbIsChListAvlive = 0;
            FreeSaved(&ghLVHeaderTextImage);
            FreeSaved(&hSubLVInfoImage);
            ORXFUN_FreeServiceListBuildHandlingMemory();
            ORXGEN_ResetZoomWindow();
            return;
        default: return;
    }
}

// Switches to the row's service. With keep 0, a first OK tunes the service and leaves the list
// open; a second OK on the same row finds it already watched and closes to the banner.
void ORXAPP_CHANLIST_DialogSelectKeyHandling(ORXGFX_Dlg* dlg, u32 value, u32 keep) {
    if (!ORXFUN_IsCurrentServiceIsLocked()) ORXGEN_SetPasswordBannerStatusForLockedService(0);
    // A row's service is its own index in the active list: two services may carry one
    // broadcast channel number, and a look-up by number would play the other one.
    const u16 index = static_cast<u16>(value >> 16);
    // Read before the switch, which may change the watched index; read later, a first OK could
    // look like a repeated one and close the list.
    const u16 watched = ORXDB_GetCurrentWatchingASLIndex();
    const int result = ORXFUN_ServiceSwitchHandling2SpecificService(index, keep);
    gbIsChListAvlive = 1;
    if (result == ORX_LOCKED) AskPinAndPresent();
    if (keep == 0 && result == ORX_OK && index == watched && ORXGFX_IsDlgOpen(dlg)) CloseToBanner(dlg);
}

// Rebuilds the list and gives the control its new row count. On failure the control keeps its
// former count.
u32 ORXAPP_CHANLIST_ServiceListBuildHandling(ORXGFX_Dlg* dlg, u32 mode) {
    u16 count = 0;
    if (ORXFUN_ServiceListBuildHandling(mode, &count, 0) != ORX_OK) return ORX_FAIL;
    ORXGFX_SetNoOfVirtItems(List(dlg), count);
    return ORX_OK;
}

// Supplies one cell each time the list draws, as the control itself stores no text. Columns 0 and
// 1 are text, 2 to 4 are icons, and a null icon leaves the cell without a mark.
u32 ORXAPP_CHANLIST_DialogServiceListVirtualHandler(ORXGFX_Dlg* /*dlg*/, u16 id, u32 row, u32 column, u32 /*top*/,
                                                    u32 /*reason*/, ORXGFX_VirtCell* cell) {
    if (!cell || id != ORXAPP_CHANLIST_LIST || column >= kColumns) return 0;
    // The row is checked against the present list, as the database may have shrunk since the
    // control last got its count.
    if (row >= ORXFUN_GetTotalNoOfServicesForGivenServiceMode(Mode())) return 0;
    cell->ui4Flags = column <= 1 ? kTextCell : kImageCell;
    switch (column) {
        case 0: NumberCell(row, cell); break;
        case 1: NameCell(row, cell); break;
        case 2: cell->pstImage = ORXFUN_GetLockedStatusForServiceList(row) ? guacLockIcon : nullptr; break;
        case 3: cell->pstImage = MarkOf(row); break;
        default: cell->pstImage = ORXFUN_GetScrambledStatusForServiceList(row) ? guacScrambledIcon : nullptr; break;
    }
    return 0;
}

// Expects the row count to be up to date, so the list is rebuilt before this call. Redraw and
// focus change share one lock to appear as one step.
void ORXAPP_CHANLIST_DialogListRefreshHandlingForServiceUpgrade(ORXGFX_Dlg* dlg) {
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_Cntrl* list = List(dlg);
    ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_KEEP_FOCUS);
    ORXGEN_SetFocus4CurrentServiceInList(list, 1);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_CHANLIST_DialogTV2RadioHandling(ORXGFX_Dlg* dlg) {
    ORXDB_SetCurrentGenreMode(ORXDB_ALL_GENRES);
    ORXDB_SetCurrentBuildMode(ORXDB_BUILD_NORMAL);
    u16 count = 0;
    const int rc = ORXFUN_TV2RADIOSwitching(0, &count);
    // A locked service still leaves a valid list for the new mode, so it is shown; any other
    // failure leaves the control as it was.
    if (rc != ORX_OK && rc != ORX_LOCKED) return;
    ORXGFX_Cntrl* list = List(dlg);
    ORXGFX_SetNoOfVirtItems(list, count);
    ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_PAINT);
    ORXGEN_SetFocus4CurrentServiceInList(list, 1);
}

void ORXAPP_CHANLIST_DrawListViewHeaderText(void) {
    // Null until the first paint and again after exit; nothing is drawn then.
    if (ghLVHeaderTextImage) ORXGFX_PutImage(hVpHandle, ghLVHeaderTextImage, kHeaderText.x, kHeaderText.y);
}

void ORXAPP_CHANLIST_DialogSetZoomWindowHandling(void) {}
void ORXAPP_CHANLIST_DialogDrawAddZoomBg(void) {}

// Shows a changed list from the top and switches to service 0, so that the focused row and the
// service switched to agree.
void ORXAPP_CHANLIST_DialogListRefreshHandling(ORXGFX_Dlg* dlg, u16 count) {
    ORXGFX_Cntrl* list = List(dlg);
    ORXGFX_SetNoOfVirtItems(list, count);
    ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_PAINT);
    ORXGFX_SetListFocusRow(list, 0, 1);
    ORXFUN_ServiceSwitchHandling2SpecificService(0, 1);
}

void ORXAPP_CHANLIST_DialogYellowKeyHandling(ORXGFX_Dlg* dlg) {
    if (!ORXGEN_AllowMenuWhilePVROPerationsInprogress()) {
        ORXGENUI_DrawPVRStatusMessages(ORXSTR_OPERATION_NOT_ALLOWED_PVR);
        return;
    }
    const u32 choice = PopupOver(kFavouritePopup, ORXAPP_CHANLISTPOPUP_FAVOURITES);
    // Favourite choices count from 1, so 0 is no choice here and is treated like a cancel.
    if (choice == ORXAPP_CHANLISTPOPUP_CANCELLED || choice == 0) return;
    u16 count = 0;
    if (ORXFUN_BrowserFavServiceList(ORXGEN_ConvertUIFavValueToFunctionalFavValue(choice), &count) != ORX_OK) return;
    ORXAPP_CHANLIST_DialogListRefreshHandling(dlg, count);
}

void ORXAPP_CHANLIST_DialogBlueKeyHandling(ORXGFX_Dlg* dlg) {
    if (!ORXGEN_AllowMenuWhilePVROPerationsInprogress()) {
        ORXGENUI_DrawPVRStatusMessages(ORXSTR_OPERATION_NOT_ALLOWED_PVR);
        return;
    }
    const u32 choice = PopupOver(kSortPopup, ORXAPP_CHANLISTPOPUP_SORT);
    // Unlike the favourites popup, 0 is a real choice here: it is the first sort row. Only the
    // cancel value ends the handling.
    if (choice == ORXAPP_CHANLISTPOPUP_CANCELLED) return;
    u16 count = 0;
    if (ORXFUN_BrowserSortOrGroupServiceList(ORXGEN_ConvertUIGroupValueToFunctionalGroupValue(choice), &count) !=
        ORX_OK) {
        return;
    }
    ORXGFX_Cntrl* list = List(dlg);
    ORXGFX_SetNoOfVirtItems(list, count);
    ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_PAINT);
    ORXGEN_SetFocus4CurrentServiceInList(list, 1);
}

u32 ORXAPP_CHANLISTPOPUP_Dialog(const ORXGFX_Rect* rect, u32 kind) {
    if (!rect) return ORXAPP_CHANLISTPOPUP_CANCELLED;
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_CHANNEL_LIST_POPUP;
    desc.stRect = *rect;
    desc.ui4BgColour = ORXGENUI_BLACK;
    desc.ui4DrawMode = 1;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    // The kind travels with the dialog, because the hook needs it to turn the chosen row into an
    // answer.
    desc.ui4UserParam = kind;
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_CHANLISTPOPUP_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORXAPP_CHANLISTPOPUP_CANCELLED;
    if (CreatePopupList(dlg, *rect, kind) == ORXGFX_NO_CNTRL) {
        // The wait below still runs after this deletion and hands the cancel value to the caller.
        ORXGFX_DeleteDialog(dlg, 0, ORXAPP_CHANLISTPOPUP_CANCELLED);
        return ORXGFX_WaitForDlgExit(dlg);
    }
    ORXGFX_DrawDialog(dlg);
    return ORXGFX_WaitForDlgExit(dlg);
}

u32 ORXAPP_CHANLISTPOPUP_DialogHook(ORXGFX_Vp* /*owner*/, ORXGFX_Dlg* dlg, u16 /*id*/, uintptr_t param,
                                    uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_CHANLISTPOPUP_DialogDecisionHandler();
    ORXAPP_CHANLISTPOPUP_DialogMessageHandling();
    if (event != ORXGFX_EVT_KEY_DOWN) return 0;
    const u32 key = static_cast<u32>(param);
    const u32 kind = static_cast<u32>(ORXGFX_GetDlgUserParam(dlg));
    if (key == ORX_VK_KEY_OK) {
        // The row sits in the upper 16 bits. A value of 0x00020000 is row 2, answered as 3 for
        // favourites and as 2 for the sort popup.
        const u32 row = static_cast<u32>(value >> 16);
        ORXGFX_DeleteDialog(dlg, 1, kind == ORXAPP_CHANLISTPOPUP_FAVOURITES ? row + 1 : row);
    } else if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT || key == ORX_VK_KEY_YELLOW ||
               key == ORX_VK_KEY_BLUE) {
        ORXGFX_DeleteDialog(dlg, 1, ORXAPP_CHANLISTPOPUP_CANCELLED);
    }
    return 0;
}

// Consumes nothing, so UP and DOWN reach the popup list and the closing keys come back to the
// hook.
u32 ORXAPP_CHANLISTPOPUP_DialogDecisionHandler(void) { return 0; }
void ORXAPP_CHANLISTPOPUP_DialogMessageHandling(void) {}

}  // extern "C"
