// The bouquet selector and background of the channel list, the list refresh for the current
// bouquet, and the genre dialog with its two levels.
#include "screens/viewing/genre_screens.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/bouquet_nav.h"
#include "db/db_facade.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/images.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/viewing/channel_banner.h"

extern "C" {
// Supplies the bouquet selector, background and list refresh of the channel list, and runs the
// genre dialog built on the same selector. Dialog events enter at ORXAPP_GENRE_DlgHook; a chosen
// row goes through ORXAPP_GENRE_DlgSelectKeyHandling to ApplyBouquet, which changes the list
// modes, rebuilds the list and switches service. Three numberings meet here: the list row, the
// position among main or sub bouquets, and the bouquet record that the genre mode holds.
// genGenreListLevel decides how a row is read, and gbGenreHandOver tells the exit handling that
// the channel list takes over the screen.
u32 genGenreListLevel = 0;
u16 gui2GenreMainBouquet = 0;
u32 gbGenreHandOver = 0;
}

namespace {

constexpr u32 kAllTvString = 613;
constexpr u32 kAllRadioString = 614;
constexpr const char* kFavChannels = "FAV Channels";
constexpr u32 kRefreshSortMode = 34;
constexpr u32 kSelectorColour = 0xFF48474Bu;
constexpr u32 kCentred = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
constexpr u32 kLeftMiddle = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
// A user message that closes the dialog and opens the channel list.
constexpr u32 kHandOverMessage = 15;
constexpr ORXGFX_Rect kDefaultBackground = {30, 58, 300, 516};
constexpr ORXGFX_Rect kFullScreen = {0, 0, 720, 576};
// Shared by two users: the image saved at paint end and the black box behind the "service not
// available" text.
constexpr ORXGFX_Rect kHeaderArea = {185, 62, 125, 30};
constexpr ORXGFX_Rect kGenreDialog = {50, 24, 630, 528};

// Owned by this code and null while no image is held; ORXAPP_GENRE_DlgFreeHdrBkTxtImage releases
// it.
ORXGFX_SavedImg* ghGenreHdrImage = nullptr;

// The list modes remembered before a selection changes them.
struct ListModes {
    // The field order is that of the reads in CurrentModes, not that of the ORXDB_SetBuildMode
    // arguments (build, sort, favourite, genre), so pass the fields by name.
    u32 ui4Sort, ui4Build, ui4Genre, ui4Fav;
};

ListModes CurrentModes() {
    return {ORXDB_GetCurrentSortMode(), ORXDB_GetCurrentBuildMode(), ORXDB_GetCurrentGenreMode(),
            ORXDB_GetCurrentFavMode()};
}

// The genre mode is set by a call of its own after the build mode, just as ApplyBouquet changes
// it, so both calls are needed to undo a selection.
void RestoreModes(const ListModes& m) {
    ORXDB_SetBuildMode(m.ui4Build, m.ui4Sort, m.ui4Fav, m.ui4Genre);
    ORXDB_SetCurrentGenreMode(m.ui4Genre);
}

u16 MainBouquets() { return DBIF_GernreGetTotalCollectedBatNMain(); }

// A bouquet name within its 32 bytes, with `tail` behind it.
void NameWithTail(char* row, const char* name32, char tail) {
    // The row has two bytes more than a name. A name that fills all 32 bytes without a terminator
    // puts the tail in row[32], and row[33] stays zero from this clearing and ends the text. The
    // source must have 32 readable bytes.
    memset(row, 0, ORXAPP_GENRE_ROW_TEXT_SIZE);
    memcpy(row, name32, ORXDB_NAME_LEN);
    const size_t n = strlen(row);
    row[n] = tail;
}

// `main` is a position among the main bouquets, not a record index. The name starts zeroed, so a
// lookup that writes nothing gives a row holding just the tail.
void MainRowText(char* row, u32 main, char tail) {
    char name[ORXDB_NAME_LEN] = {};
    DBIF_GetBouquetNameNMain(main, name);
    NameWithTail(row, name, tail);
}

void AllTvRowText(char* row, char tail) {
    const char* text = ORXAPP_GetStringByID(kAllTvString);
    snprintf(row, ORXAPP_GENRE_ROW_TEXT_SIZE, "%s%c", text ? text : "", tail);
}

const u8* U8(const char* text) { return reinterpret_cast<const u8*>(text); }

void InsertText(ORXGFX_Cntrl* list, u16 row, const char* text, u32 flags) {
    ORXGFX_InsertRow(list, row, 0, U8(text), flags, nullptr);
}

// Row n shows main bouquet n - 1 because row 0 is taken by "All TV": with 3 main bouquets, rows 1
// to 3 show positions 0 to 2. The favourite form has a single row and reads no bouquet.
void FillSelectorRows(ORXGFX_Cntrl* list, u32 favourite, u32 flags) {
    char row[ORXAPP_GENRE_ROW_TEXT_SIZE];
    if (favourite) {
        snprintf(row, sizeof row, "%s ", kFavChannels);
        InsertText(list, 0, row, flags);
        return;
    }
    AllTvRowText(row, ' ');
    InsertText(list, 0, row, flags);
    for (u16 n = 1; n < ORXAPP_GENRE_SelectorRows(); ++n) {
        MainRowText(row, n - 1u, ' ');
        InsertText(list, n, row, flags);
    }
}

// Clears the whole descriptor first, so a caller sets its extras, such as the cell image, after
// this call and not before.
void SelectorDesc(ORXGFX_CntrlDesc* desc, i32 y, u16 rowHeight, u16 rows) {
    // Static because the descriptor keeps a pointer to it that is used after this function has
    // returned.
    static const u16 kWidth[] = {250};
    memset(desc, 0, sizeof *desc);
    desc->ui4Style = 0x10001u;
    desc->ui2Id = ORXAPP_GENRE_SELECTOR;
    desc->stRect = {10, y, 250, 40};
    desc->pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    desc->ui4BgColour = 0xFFFFFFFFu;
    desc->ui4TextColour = 0xFFFFFFFFu;
    desc->ui4DrawMode = 1;
    desc->stList.ui4FocusColour = kSelectorColour;
    desc->stList.ui4FocusTextColour = ORXGENUI_BLACK;
    desc->stList.pstFocusImage = guacNewNFFocusIconRed;
    desc->stList.ui2Items = rows;
    desc->stList.ui2Columns = 1;
    desc->stList.ui2RowHeight = rowHeight;
    desc->stList.pui2ColWidths = kWidth;
}

ORXGFX_Cntrl* Selector(ORXGFX_Dlg* dlg) { return ORXGFX_GetCntrlHande(dlg, ORXAPP_GENRE_SELECTOR); }

// The list packs its selection as row in the upper 16 bits and column in the lower 16: 0x00030000
// is row 3, column 0.
u16 FocusedRow(ORXGFX_Cntrl* list) { return static_cast<u16>(ORXGFX_GetListCtrlCurSelRowCol(list) >> 16); }

void ShowPvrRefusal() { ORXGENUI_DrawPVRStatusMessages(ORXSTR_OPERATION_NOT_ALLOWED_PVR); }

// The range check stands first so that a record outside the table never reaches the count lookup.
// An empty bouquet counts as not selectable.
bool BouquetHasServices(u32 record) {
    return record < DBIF_GernreGetTotalCollectedBatNAll() && DBIF_GetTotalNoOfSerInBat(record) != 0;
}

// Expects the new modes to be set already. When their build fails, the modes in `previous` come
// back and the list is built again from them. The service mode is not part of ListModes, so the
// second build uses whichever one is current.
void BuildCopyOrFallBack(const ListModes& previous) {
    u16 count = 0;
    if (ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), &count, 0) == ORX_OK) return;
    RestoreModes(previous);
    ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), &count, 0);
}

void HandOver(ORXGFX_Dlg* dlg) {
    // Raised before the dialog is deleted, because the exit handling reads it to leave out the
    // channel banner and the record icon.
    gbGenreHandOver = 1;
    ORXAPP_GENRELIST_Postkey2InvokeCL(dlg);
}

// Row 0 ("All TV"): every list rebuilt, then over to the channel list in TV mode.
void SelectAllTv(ORXGFX_Dlg* dlg) {
    if (!ORXGEN_AllowMenuWhilePVROPerationsInprogress()) {
        ShowPvrRefusal();
        return;
    }
    ORXDB_BuildAllList(ORXDB_GetCurrentSortMode());
    // From radio mode the hand-over depends on the swap to TV. If that fails, the dialog stays
    // open; a locked service counts as success.
    if (ORXDB_GetCurrentServiceMode() == ORXDB_MODE_RADIO && ORXAPP_GENRELIST_DialogTV2RadioHandling() != 1) return;
    HandOver(dlg);
}

// Reuses the selector for the second level: the sub genres overwrite its rows from 0 up, and
// gui2GenreMainBouquet remembers their parent for later counts and range checks.
void OpenSubGenres(ORXGFX_Dlg* dlg, u16 main) {
    gui2GenreMainBouquet = main;
    genGenreListLevel = 1;
    // Runs before the name lookups, which take just the sub position k and are not told which main
    // bouquet it belongs to.
    const u32 count = ORXDB_BrowseSubGenreAuxInfo(main);
    ORXGFX_Cntrl* list = Selector(dlg);
    char row[ORXAPP_GENRE_ROW_TEXT_SIZE];
    for (u16 k = 0; k < count; ++k) {
        char name[ORXDB_NAME_LEN] = {};
        DBIF_GetBouquetNameNSub(k, name);
        if (name[0]) NameWithTail(row, name, ' ');
        else snprintf(row, sizeof row, "Sub Genre %u", k);
        InsertText(list, k, row, kLeftMiddle);
    }
    // Replaces the main level's item count, so the list covers the sub genres just written even
    // when there were more main bouquets than sub genres.
    ORXGFX_SetNoOfVirtItems(list, static_cast<u16>(count));
    ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_PAINT);
    ORXGFX_SetListCellFocus(list, 0, 0, 1);
}

// Takes a record index, not a row. A refusal during recording shows a message, while an empty or
// out-of-range bouquet is dropped silently.
void ApplyBouquet(ORXGFX_Dlg* dlg, u32 record) {
    if (!ORXGEN_AllowMenuWhilePVROPerationsInprogress()) {
        ShowPvrRefusal();
        return;
    }
    if (!BouquetHasServices(record)) return;
    // The bouquet is already the current one, so its list is kept and the dialog goes straight to
    // the channel list without a rebuild or a service switch.
    if (record == ORXDB_GetCurrentGenreMode()) {
        HandOver(dlg);
        return;
    }
    // Taken before the first change, since BuildCopyOrFallBack needs the old modes if the new list
    // cannot be built.
    const ListModes previous = CurrentModes();
    DBIF_SetLastBouquetIndexNAll(record);
    if (ORXDB_GetCurrentServiceMode() == ORXDB_MODE_RADIO) ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    ORXDB_SetBuildMode(ORXDB_BUILD_BOUQUET, previous.ui4Sort, previous.ui4Fav, record);
    ORXDB_SetCurrentGenreMode(record);
    BuildCopyOrFallBack(previous);
    ORXFUN_ServiceSwitchHandling(0, ORXDB_SWITCH_FIRST_AVAILABLE, 1);
    gbGenreHandOver = 1;
    // The refresh reads the genre mode afresh, so after a fallback it works on the previous
    // bouquet and not on `record`.
    ORXAPP_GENRELIST_DynamicListRefresh(0);
}

// The number of rows at the current level, used to find the last row when DOWN is pressed.
u32 EntryCount() {
    if (genGenreListLevel == 0) return ORXAPP_GENRE_SelectorRows();
    if (genGenreListLevel == 1) return DBIF_GetNofSubGenreNBouquetMain(gui2GenreMainBouquet);
    return 0;
}

// The genre cell texts of both forms: `wide` the first column's, else the single column's.
void GenreCellText(u32 entry, bool wide, char* text, size_t size) {
    // One byte longer than a name, so a name of 32 characters still ends in a zero when it is
    // printed.
    char name[ORXDB_NAME_LEN + 1] = {};
    if (genGenreListLevel == 0 && entry == 0) {
        const char* all = ORXAPP_GetStringByID(kAllTvString);
        snprintf(text, size, wide ? "%s   ( %d )" : "   %s ( %d )", all ? all : "", (int)ORXFUN_GetTotalNoOfTVService());
        return;
    }
    if (genGenreListLevel == 0 && entry <= MainBouquets()) {
        const u32 main = entry - 1;
        DBIF_GetBouquetNameNMain(main, name);
        // Services are counted by record, so the main position is first translated. For row 3 the
        // position is 2, and a bouquet named "Sports" with 12 services reads "Sports   ( 12 )" in
        // the wide form.
        const int count = DBIF_GetTotalNoOfSerInBat(DBIF_GetBouquetIndexNAll(main, ORXDB_BOUQUET_TABLE_MAIN));
        if (name[0]) snprintf(text, size, wide ? "%s   ( %d )" : "   %s ( %d )", name, count);
        else snprintf(text, size, wide ? "Bouquet Genre %d   ( %d )" : "   Bouquet Genre %d  ( %d )", (int)main, count);
        return;
    }
    if (genGenreListLevel == 1 && entry < DBIF_GetNofSubGenreNBouquetMain(gui2GenreMainBouquet)) {
        DBIF_GetBouquetNameNSub(entry, name);
        if (name[0]) snprintf(text, size, wide ? "%s  ( %d )" : "   %s  ( %d )", name, 0);
        else snprintf(text, size, wide ? "Sub Genre %d  ( %d )" : "   Sub Genre %d  ( %d )", (int)entry, 0);
    }
}

// Returns 0 in each case; the result travels in `cell`. The alignment is set even for another
// list's id, but the text is written for the selector alone. An entry outside the current level
// gives an empty text, because the buffer starts zeroed.
u32 GenreCell(u16 id, u32 row, bool wide, ORXGFX_VirtCell* cell) {
    if (!cell) return 0;
    cell->ui4Flags = kLeftMiddle;
    if (id != ORXAPP_GENRE_SELECTOR) return 0;
    char text[ORXGFX_CELL_TEXT_SIZE] = {};
    GenreCellText(static_cast<u16>(row), wide, text, sizeof text);
    memcpy(cell->aui1Text, text, sizeof text);
    return 0;
}

// Places a 20 pixel wide box against each side of the selector, as high as the list. For a list at
// x 40 and 250 wide, the left box starts at 20 and the right one at 290.
void DrawArrowsBeside(ORXGFX_Dlg* dlg) {
    ORXGFX_Rect r = {};
    ORXGFX_GetCntrlRect(dlg, ORXAPP_GENRE_SELECTOR, &r);
    const ORXGFX_Rect left = {r.x - 20, r.y, 20, r.height};
    const ORXGFX_Rect right = {r.x + r.width, r.y, 20, r.height};
    ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &left, ORXGFX_IMG_NATURAL, kCentred);
    ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &right, ORXGFX_IMG_NATURAL, kCentred);
}

void ClearWholeScreen() { ORXGFX_ClearScreen(hVpHandle, 0); }

void GenrePaint(ORXGFX_Dlg* dlg, u16 id, u32 event) {
    if (id != ORXDLG_GENRE) return;
    if (event == ORXGFX_EVT_PAINT) {
        // The lock taken here is released at paint end. gbLockNeeded must stay set in between,
        // since it also decides whether the unlock happens.
        if (gbLockNeeded) ORXGEN_LockVp(hVpHandle);
        ORXGENUI_GenreBATDrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
        return;
    }
    // Reached at paint end, so the saved header area already holds the painted background. The
    // arrows are drawn after it.
    ORXAPP_GENRE_GetImageHandling();
    ORXAPP_GENRE_DlgDrawFooter(dlg);
    if (!gbLockNeeded) return;
    ORXGEN_UnLockVp(hVpHandle, &kFullScreen);
    gbLockNeeded = 0;
}

}  // namespace

extern "C" {

u16 ORXAPP_GENRE_SelectorRows(void) { return static_cast<u16>(1u + MainBouquets()); }

u16 ORXAPP_GENRE_SelectorRowOfGenre(u32 genre) {
    // Row 0 stands both for the full list and for a record that belongs to no main bouquet, so a
    // result of 0 does not prove that the full list is active.
    if (genre == ORXDB_ALL_GENRES) return 0;
    const i32 main = ORXDB_GetMainBouquetIndex(genre);
    return main < 0 ? 0 : static_cast<u16>(main + 1);
}

ORXGFX_Cntrl* ORXAPP_LOAD_GENRE_OPTION_IN_CHANNEL_LIST_Dlg(ORXGFX_Dlg* dlg, ORXGFX_CntrlDesc* desc, u32 favourite) {
    // Two marker values can arrive in place of a dialog. They are handed back unchanged as the
    // control, so the caller can test for them, and neither is used as a pointer.
    if (dlg == ORXGFX_NO_DLG || dlg == reinterpret_cast<ORXGFX_Dlg*>(static_cast<uintptr_t>(-2))) {
        return reinterpret_cast<ORXGFX_Cntrl*>(dlg);
    }
    const u16 rows = favourite ? 1 : ORXAPP_GENRE_SelectorRows();
    SelectorDesc(desc, 58, 40, rows);
    desc->stList.pstCellImage = guacBlackIcon;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, desc);
    // The rows exist only once the list does. Their number matches the item count given above, as
    // both follow from the favourite flag and the number of main bouquets.
    if (list != ORXGFX_NO_CNTRL) FillSelectorRows(list, favourite, kCentred);
    return list;
}

void ORXGENUI_GenreBATDrawDialogBackground(const ORXGFX_Rect* rect, const ORXGFX_Img* image, u32 mode) {
    // The image goes first because the border and the separators lie on top of it. The separators
    // sit 70 pixels inside the top and bottom edges: for the default area, at y 128 and y 504,
    // from x 30 to 328.
    const ORXGFX_Rect r = rect ? *rect : kDefaultBackground;
    ORXGFX_DrawImage(image, hVpHandle, &r, mode, kCentred);
    ORXGFX_DrawRectangle(hVpHandle, &r, 2, 0, 0, ORXGENUI_WHITE, 0);
    ORXGFX_DrawLine(hVpHandle, r.x, r.y + 70, r.x + r.width - 2, r.y + 70, ORXGENUI_GREY);
    ORXGFX_DrawLine(hVpHandle, r.x, r.y + r.height - 70, r.x + r.width - 2, r.y + r.height - 70, ORXGENUI_GREY);
}

void ORXAPP_GENRE_DlgDrawFooter(ORXGFX_Dlg* dlg) { DrawArrowsBeside(dlg); }

void ORXAPP_GENRE_DlgGDIHandling(ORXGFX_Dlg* dlg) { DrawArrowsBeside(dlg); }

u32 ORXAPP_GENRELIST_DynamicListRefresh(u32 /*ignored*/) {
    // Gives up without a message when a recording forbids the change, unlike the selection paths
    // of the dialog.
    if (!ORXGEN_AllowMenuWhilePVROPerationsInprogress()) return 0;
    const ListModes previous = CurrentModes();
    const u32 genre = previous.ui4Genre;
    if (!BouquetHasServices(genre)) return 0;
    DBIF_SetLastBouquetIndexNAll(genre);
    // The refresh builds with its own sort mode in place of the viewer's; the other modes are
    // carried over.
    ORXDB_SetBuildMode(ORXDB_BUILD_BOUQUET, kRefreshSortMode, previous.ui4Fav, genre);
    u16 count = 0;
    if (ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), &count, 0) != ORX_OK) {
        // If the bouquet cannot be built, the old build, sort and favourite modes return but with
        // no genre, so the second build is not tied to the bouquet that failed.
        ORXDB_SetBuildMode(previous.ui4Build, previous.ui4Sort, previous.ui4Fav, ORXDB_ALL_GENRES);
        ORXFUN_ServiceListBuildHandling(ORXDB_GetCurrentServiceMode(), &count, 0);
    }
    // Read after the rebuild, because the index refers to the active list that was just replaced.
    // If the watched service has no index, or the switch to it fails, the first available service
    // is taken instead.
    const u16 watched = ORXDB_GetCurrentWatchingASLIndex();
    if (watched != ORXFUN_NO_INDEX) {
        const int rc = ORXFUN_ServiceSwitchHandling(watched, ORXDB_SWITCH_SPECIFIC, 1);
        if (rc == ORX_OK || rc == ORX_LOCKED) return 1;
    }
    ORXFUN_ServiceSwitchHandling(0, ORXDB_SWITCH_FIRST_AVAILABLE, 1);
    return 1;
}

u32 ORXAPP_GENRE_BatDlg(uintptr_t userParam) {
    // The totals are refreshed before the check for an empty database, so they are updated even
    // when no dialog opens and 0 is returned.
    ORXAPP_GENRE_InitTVRadioServiceCnt();
    if (!ORXGEN_DataBaseEmptyVerificationForDlg()) return 0;
    ORXAPP_INVOKE_GENRE_Dlg(userParam);
    return 1;
}

void ORXAPP_INVOKE_GENRE_Dlg(uintptr_t userParam) {
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_GENRE;
    desc.stRect = kGenreDialog;
    desc.ui4DrawMode = 1;
    // Read again at the exit: with 0 the dialog leaves without clearing the screen or drawing the
    // banner.
    desc.ui4UserParam = userParam;
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_GENRE_DlgHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return;
    ORXGFX_CntrlDesc list = {};
    // Room for the sub genres of any main bouquet, which take the same rows at level 1.
    SelectorDesc(&list, 68, 38, ORXDB_MAX_NAV_BOUQUETS);
    ORXGFX_Cntrl* selector = ORXGFX_CreateListControl(dlg, &list);
    if (selector == ORXGFX_NO_CNTRL) return;
    FillSelectorRows(selector, 0, kLeftMiddle);
    // The list was created with room for the largest sub genre level, so the number of rows in use
    // is set separately.
    ORXGFX_SetNoOfVirtItems(selector, ORXAPP_GENRE_SelectorRows());
    ORXGFX_SetListFocusRow(selector, 0, 1);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, &kFullScreen);
}

u32 ORXAPP_GENRE_DlgHook(ORXGFX_Vp* /*owner*/, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                         u32 event) {
    // A value of -1 marks a decision call: `param` is then the key, and the result tells whether
    // the key is taken. Other calls are events and return 0.
    if (value == static_cast<uintptr_t>(-1)) {
        return event == ORXGFX_EVT_KEY_DOWN ? ORXAPP_GENRE_DlgDecisionHandler(dlg, static_cast<u32>(param)) : 0;
    }
    ORXAPP_GENRE_DlgMessageHandling(dlg, id, param, value, event);
    return 0;
}

u32 ORXAPP_GENRE_DlgDecisionHandler(ORXGFX_Dlg* dlg, u32 key) {
    // Lets just the arrows through, which relies on the four key codes lying together between UP
    // and RIGHT.
    if (key < ORX_VK_KEY_UP || key > ORX_VK_KEY_RIGHT) return 0;
    const u32 packed = ORXGFX_GetListCtrlCurSelRowCol(Selector(dlg));
    const u32 row = packed >> 16, column = packed & 0xFFFFu;
    switch (key) {
        case ORX_VK_KEY_UP: return row == 0 ? 1 : 0;
        // Takes DOWN on the last row so the focus stays there: with 5 entries, row 4 in column 0
        // gives 4 + 0 + 1 >= 5. An empty level takes it too.
        case ORX_VK_KEY_DOWN: return row + column + 1 >= EntryCount() ? 1 : 0;
        case ORX_VK_KEY_LEFT: return row == 0 && column == 0 ? 1 : 0;
        default: return 0;
    }
}

void ORXAPP_GENRE_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t /*value*/, u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT:
        case ORXGFX_EVT_PAINT_END: GenrePaint(dlg, id, event); return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_GENRE_DlgKeyHandling(dlg, static_cast<u32>(param)); return;
        case ORXGFX_EVT_USER_MSG:
            if (param != kHandOverMessage) return;
            // The dialog goes before the OK key is sent, so the key does not meet this dialog
            // again.
            ORXGFX_DeleteDialog(dlg, 0, 0);
            APPLCOM_SendRCUKeyToControlTask(ORX_VK_KEY_OK);
            return;
        case ORXGFX_EVT_EXIT: ORXAPP_GENRE_DlgExitHandling(dlg); return;
        default: return;
    }
}

void ORXAPP_GENRE_DlgKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    const bool onSelector = ORXGFX_GetFocusInId(dlg) == ORXAPP_GENRE_SELECTOR;
    switch (key) {
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_LIST:
            ClearWholeScreen();
            ORXGFX_DeleteDialog(dlg, 0, 0);
            return;
        case ORX_VK_KEY_EXIT:
            ClearWholeScreen();
            ORXGEN_DrawChannelBanner();
            return;
        case ORX_VK_KEY_CH_UP:
        case ORX_VK_KEY_CH_DOWN:
            if (onSelector) ORXAPP_GENRE_ProgramPlusProgramMinusHandling(dlg, key);
            return;
        case ORX_VK_KEY_OK:
            if (onSelector) ORXAPP_GENRE_DlgSelectKeyHandling(dlg);
            return;
        case ORX_VK_KEY_UP:
        case ORX_VK_KEY_DOWN:
            // UP and DOWN run the same selection as OK, so moving through the list applies the
            // focused row without a further key.
            if (onSelector) ORXAPP_GENRE_DlgSelectKeyHandling(dlg);
            ORXGEN_UnLockVp(hVpHandle, &kFullScreen);
            return;
        default: return;
    }
}

// Turns the focused row into a bouquet record. At level 0, row 3 is main position 2; if that
// bouquet has sub genres they are opened and the bouquet itself is not applied. At level 1 the row
// is the sub position directly.
void ORXAPP_GENRE_DlgSelectKeyHandling(ORXGFX_Dlg* dlg) {
    const u16 row = FocusedRow(Selector(dlg));
    if (genGenreListLevel == 0 && row == 0) {
        SelectAllTv(dlg);
        return;
    }
    u32 record = 0;
    if (genGenreListLevel == 0) {
        // Cannot wrap below zero, since row 0 of this level was handled above.
        const u16 main = static_cast<u16>(row - 1u);
        if (main >= MainBouquets()) return;
        if (DBIF_GetNofSubGenreNBouquetMain(main) != 0) {
            OpenSubGenres(dlg, main);
            return;
        }
        record = DBIF_GetBouquetIndexNAll(main, ORXDB_BOUQUET_TABLE_MAIN);
    } else {
        if (row >= DBIF_GetNofSubGenreNBouquetMain(gui2GenreMainBouquet)) return;
        record = DBIF_GetBouquetIndexNAll(row, 0);
    }
    ApplyBouquet(dlg, record);
}

void ORXAPP_GENRE_DlgExitHandling(ORXGFX_Dlg* dlg) {
    // The list memory and the header image are released before the early returns below, so they
    // are freed however the dialog was opened or closed.
    ORXFUN_FreeServiceListBuildHandlingMemory();
    ORXAPP_GENRE_DlgFreeHdrBkTxtImage();
    if (ORXGFX_GetDlgUserParam(dlg) == 0) return;
    ClearWholeScreen();
    if (gbGenreHandOver) return;
    ORXGEN_DrawChannelBanner();
    ORXAPP_DrawOrEraseRecordIcon(1);
}

void ORXAPP_GENRE_InitTVRadioServiceCnt(void) {
    const ListModes previous = CurrentModes();
    // The totals are taken in the normal build mode and the former modes are put back afterwards.
    // The TV total is the number shown beside "All TV".
    ORXDB_SetBuildMode(ORXDB_BUILD_NORMAL, previous.ui4Sort, previous.ui4Fav, previous.ui4Genre);
    u16 tv = 0, radio = 0;
    ORXDB_GetTotalNoOfTVServices(&tv);
    ORXDB_GetTotalNoOfRadioServices(&radio);
    ORXFUN_SetTotalNoOfTVService(tv);
    ORXFUN_SetTotalNoOfRadioService(radio);
    ORXDB_SetBuildMode(previous.ui4Build, previous.ui4Sort, previous.ui4Fav, previous.ui4Genre);
}

void ORXAPP_GENRE_FillBATList(char (*buffers)[ORXAPP_GENRE_ROW_TEXT_SIZE], u32 count) {
    if (!buffers || count == 0) return;
    AllTvRowText(buffers[0], ' ');
    for (u32 n = 1; n < count; ++n) MainRowText(buffers[n], n - 1, '\t');
}

// Leaves the buffer untouched when the genre belongs to no main bouquet or its name is empty, so
// the caller should fill it beforehand. The zero tail adds nothing to the name.
void ORXAPP_ChanList_GenreInfoDispaly(char* buffer) {
    if (!buffer) return;
    const u32 genre = ORXDB_GetCurrentGenreMode();
    if (genre == ORXDB_ALL_GENRES) {
        const u32 id = ORXDB_GetCurrentServiceMode() == ORXDB_MODE_RADIO ? kAllRadioString : kAllTvString;
        const char* text = ORXAPP_GetStringByID(id);
        snprintf(buffer, ORXAPP_GENRE_ROW_TEXT_SIZE, "%s", text ? text : "");
        return;
    }
    const i32 main = ORXDB_GetMainBouquetIndex(genre);
    if (main < 0) return;
    char name[ORXDB_NAME_LEN] = {};
    DBIF_GetBouquetNameNMain(static_cast<u32>(main), name);
    if (name[0]) NameWithTail(buffer, name, '\0');
}

void ORXAPP_GENREMENU_DrawNoServiceInfo(void) {
    // Painted first so that the text drawn earlier in this area does not show through.
    ORXGFX_FillRectangle(hVpHandle, &kHeaderArea, ORXGENUI_BLACK, 0);
    ORXGENUI_DrawText(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), ORXSTR_SERVICE_NOT_AVAILABLE, &kHeaderArea,
                      ORXGENUI_WHITE, 0, kCentred);
}

u32 ORXAPP_GENRE_ServiceListBuildHandling(u16* count) {
    u16 n = 0;
    if (ORXFUN_BrowserNormalServiceList(&n, 0) != ORX_OK) return ORX_FAIL;
    // Written on success alone; a failed build leaves the caller's count as it was, and a null
    // pointer is accepted.
    if (count) *count = n;
    return ORX_OK;
}

// 1 when the swap to TV went through (or reached a locked service), else 0.
u32 ORXAPP_GENRELIST_DialogTV2RadioHandling(void) {
    u16 count = 0;
    const int rc = ORXFUN_TV2RADIOSwitching(0, &count);
    return rc == ORX_OK || rc == ORX_LOCKED ? 1 : 0;
}

void ORXAPP_GENRELIST_Postkey2InvokeCL(ORXGFX_Dlg* dlg) {
    ORXGFX_DeleteDialog(dlg, 1, 0);
    ClearWholeScreen();
    APPLCOM_SendRCUKeyToControlTask(ORX_VK_KEY_OK);
}

// Translates the channel keys into the list's page keys and sends them on as a key press: CH+
// pages forward, any other key back.
void ORXAPP_GENRE_ProgramPlusProgramMinusHandling(ORXGFX_Dlg* dlg, u32 key) {
    const u32 page = key == ORX_VK_KEY_CH_UP ? ORXGFX_KEY_PAGE_FORWARD : ORXGFX_KEY_PAGE_BACK;
    ORXGFX_SendDlgMessage(dlg, Selector(dlg), ORXGFX_EVT_KEY_DOWN, page);
}

void ORXAPP_GENRE_GetImageHandling(void) {
    // Drops the image of the previous paint first, since each paint end takes a new one and would
    // otherwise leak the old.
    ORXAPP_GENRE_DlgFreeHdrBkTxtImage();
    ghGenreHdrImage = ORXGFX_GetImage(hVpHandle, &kHeaderArea, 0, 0);
}

void ORXAPP_GENRE_DlgFreeHdrBkTxtImage(void) {
    if (ghGenreHdrImage) ORXGFX_FreeImage(ghGenreHdrImage);
    // Cleared so that a second call, such as the exit after a repaint, does not free the same
    // image twice.
    ghGenreHdrImage = nullptr;
}

u32 ORXAPP_GENRE_DlgVirtualHandler(ORXGFX_Dlg* /*dlg*/, u16 id, u32 row, u32 /*column*/, u32 /*first*/,
                                   u32 /*reason*/, ORXGFX_VirtCell* cell) {
    return GenreCell(id, row, true, cell);
}

u32 ORXAPP_GENRE_SINGLE_COLUM_LIST_DlgVirtualHandler(ORXGFX_Dlg* /*dlg*/, u16 id, u32 row, u32 /*column*/,
                                                     u32 /*first*/, u32 /*reason*/, ORXGFX_VirtCell* cell) {
    return GenreCell(id, row, false, cell);
}

void ORXAPP_GENRE_DlgDrawLVHeaderText(void) {}
void ORXAPP_GENRE_DlgDrawCurGenreMode(void) {}
void ORXAPP_SINGLE_LIST_GENRE_DlgSelectKeyHandling(void) {}

}  // extern "C"
