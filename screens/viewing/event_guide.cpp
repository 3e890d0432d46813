// The event guide: its controls and cells, the cell spans, the information area and its bar,
// the time header, keys, the one-second update, EPG notices, the exit, the dormant day-list
// mode and the operations nothing calls.
#include "screens/viewing/event_guide.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "app/av_settings.h"
#include "app/bootprocess.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "app/wakeup_actions.h"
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
#include "screens/viewing/channel_banner.h"
#include "screens/viewing/epg_schedule.h"

extern "C" {
// Draws a grid of services against time, two hours to a page, beside a service list and under an
// information area. gstEventListInfo holds one page of one service, tagged with its row and page;
// the grid's virtual handler reloads it when a cell of another row or page is asked for, so code
// that needs the focused row loads it again first. The hook takes decision calls, which may
// consume a key or a paint, and the events that follow them. The list and the grid are separate
// controls kept on one row by giving both the same moves, and the exit event releases what the
// guide holds.
ORXGFX_Dlg* ghEPGDialog = nullptr;
ORXGFX_Cntrl* ghEPGServListCtrl = nullptr;
ORXGFX_Cntrl* ghEventListCtrl = nullptr;
ORXGFX_Cntrl* ghDaysListCtrl = nullptr;
ORXGFX_Cntrl* ghWeekEventListCtrl = nullptr;
ORXGFX_DlgTimerRec* ghEventTimer = nullptr;
ORXEIT_EventList gstEventListInfo = {};
// Page number of the loaded events, counted in steps of two hours from the current hour. Together
// with gi2InsertServIndex it is the key of the page in memory.
i16 gi2CurPageNo = 0;
// Hour of day, 0 to 23, at which the loaded page begins. LoadPage sets it; the time header and the
// cell spans read it.
i16 gi2PageStartTime = 0;
// Row whose events are in gstEventListInfo. Setting it to ORXAPP_EPG_NO_ROW is how the code makes
// the next grid cell load its page again, after a notice or a new timer for example.
i16 gi2InsertServIndex = ORXAPP_EPG_NO_ROW;
// Raised by the grid handler when drawing loaded a page, and taken back by ShowFocusedEvent, which
// then redraws the time header and reloads the focused row.
u8 gui1IsPageRefreshed = 0;
// Units given in excess to very short events and not yet taken back. It carries from one cell to
// the next, so a row's spans have to be computed from left to right.
i16 gi2GFXFixDurVal = 0;
u16 gui2TotGenreServices = 0;
// 1 while the information area shows no event, 0 while it shows one. A nonzero value stops
// ORXAPP_EPG_DialogTimerHandling, so the bar and its time header are left alone.
u32 CURRENTSTATESPROGRESSBAR = 0;
// Genre in force when the guide opened, put back by RestoreGenreMode; -1 makes that rebuild the
// whole list instead.
i32 enInitalGenreMode = -1;
// Active-list index of the service watched at the opening or after the last OK. OkKey compares it
// with the index after a switch to tell a new choice from a repeated one.
u32 CurrentASL = 0;
u32 SwitchASL = 0;
char gBVariableservicename[ORXAPP_EPG_SERVICE_NAME_SIZE] = {};
// Nonzero in the day-list mode: the grid's paints are then consumed, otherwise those of the two
// day controls.
u8 gui1WeeklyEPGActiveSate = 0;
}

namespace {

constexpr u32 kWhite = ORXGENUI_WHITE;
constexpr u32 kBlack = ORXGENUI_BLACK;
constexpr u32 kLeftMiddle = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
constexpr u32 kCentred = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
constexpr u32 kCellKind = 17;
constexpr u32 kNoEventString = 317;
constexpr u32 kTimerSlots = 32;
constexpr u32 kFirstRecordingSlot = 16;
constexpr u32 kOpenTimerMs = 1000;
constexpr i32 kRowHeight = 30;
constexpr u16 kDayColumns = 7;
constexpr const char* kNoEpgData = "No EPG Data";

// Control rectangles further down line up with the drawn ones once this origin is added: the
// service list at 8, 250 lands on 58, 274, under kListHeader, and the grid's 220 gives the 270 of
// kTimeHeader.
constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
constexpr ORXGFX_Rect kDateTime = {527, 0, 180, 30};
constexpr ORXGFX_Rect kServiceName = {286, 46, 251, 34};
constexpr ORXGFX_Rect kPictureFrame = {58, 40, 212, 200};
constexpr ORXGFX_Rect kPictureVideo = {63, 45, 202, 190};
constexpr ORXGFX_Rect kEventTime = {286, 216, 281, 20};
constexpr ORXGFX_Rect kEventName = {286, 81, 271, 50};
constexpr ORXGFX_Rect kDescriptionWithText = {286, 135, 414, 72};
constexpr ORXGFX_Rect kDescriptionWithout = {286, 181, 271, 50};
constexpr ORXGFX_Rect kNoEpgBoxes[] = {{286, 216, 291, 20}, {286, 76, 296, 55}, {286, 138, 420, 75}};
constexpr ORXGFX_Rect kListHeader = {58, 243, 214, 32};
constexpr ORXGFX_Rect kTimeHeader = {270, 243, 410, 32};
constexpr ORXGFX_Rect kTimeFirst = {292, 243, 410, 32};
constexpr ORXGFX_Rect kTimeSecond = {492, 243, 232, 32};
constexpr i32 kTimeThirdRight = 668;
constexpr ORXGFX_Rect kHelpBar = {50, 530, 630, 30};
constexpr ORXGFX_Rect kSavedTop = {75, 40, 273, 104};
constexpr ORXGFX_Rect kNoServiceList = {58, 274, 178, 240};
constexpr ORXGFX_Rect kNoServiceGrid = {246, 274, 464, 240};

ORXGFX_SavedImg* gpstSavedTop = nullptr;
ORXGFX_SavedImg* gpstSavedHelp = nullptr;
u32 gui4OpenClear = 0;
u16 gui2ValidTimers = 0;
u8 gui1PageHasTimer = 0;
u16 gui2Day = 0;
// The service list's row as the guide last set or moved it.
u16 gui2ServiceListFocus = 0;
// The bracket an UP or DOWN opens before the grid moves, closed by the key handling after it.
bool gbMoveBracketOpen = false;
// The day-list mode's events of the loaded day, and the row count its list shows.
ORXEIT_EventList gstDayEvents = {};
u16 gui2DayRows = 0;

ORXGFX_Font Font(u32 size) { return ORXAPP_GetFontHandleBySize(size); }

// Passes 0 as the background colour, so each caller first fills the box or draws an image under
// it; otherwise old text could show through the new.
void DrawText(const char* text, const ORXGFX_Rect& rect, u32 flags, u32 size) {
    const u8* t = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, Font(size), t, &rect, kWhite, 0, flags | ORXGFX_TXT_CUT, ORXGFX_GetTextLength(t));
}

void FillBlack(const ORXGFX_Rect& rect) { ORXGFX_FillRectangle(hVpHandle, &rect, kBlack, 0); }

void FreeSaved(ORXGFX_SavedImg** image) {
    if (*image) ORXGFX_FreeImage(*image);
    *image = nullptr;
}

ORXGFX_ListData* ListOf(ORXGFX_Cntrl* list) {
    return list && list->ui4Kind == ORXGFX_KIND_LIST ? static_cast<ORXGFX_ListData*>(list->pvKindData) : nullptr;
}

u32 Mode() { return ORXDB_GetCurrentServiceMode(); }

// Clears the calendar before the read. Callers that ignore the result rely on this to have defined
// values rather than stack contents.
bool ReadNow(ORXTOTMGR_Calendar* now) {
    memset(now, 0, sizeof *now);
    return ORXFUN_GetCurrentDateTime(now) == ORX_OK;
}

// The list packs its selection as row in the high 16 bits and column in the low 16. With no
// selection (-1) row 0 is taken, so callers have an index to look up but must still check that a
// service was found.
u16 FocusedRow() {
    const u32 rowCol = ORXGFX_GetListCtrlCurSelRowCol(ghEPGServListCtrl);
    return rowCol == static_cast<u32>(-1) ? 0 : static_cast<u16>(rowCol >> 16);
}

// Both records are cleared first, and a false result means they must not be used. The row is
// passed as the active-list index, so rows follow the list built for the current mode and genre.
bool ServiceOfRow(u16 row, ORXDB_ServiceInfo* svc, ORXDB_TransponderInfo* tp) {
    memset(svc, 0, sizeof *svc);
    memset(tp, 0, sizeof *tp);
    return ORXFUN_GetServiceAndCarrierInfo(svc, tp, row) == ORX_OK;
}

bool IsNoEvent(const ORXEIT_EventInfo& e) { return e.stStart.i4Year == 0 && e.stStart.i4Day == 0; }

// Never returns null: an index past the end gives a shared all-zero entry, which IsNoEvent
// recognises. A pointer into the list lasts only until that list is released or loaded again.
const ORXEIT_EventInfo* EntryOf(const ORXEIT_EventList& list, u32 index) {
    static const ORXEIT_EventInfo kEmpty = {};
    return index < list.ui2Count ? &list.astEvents[index] : &kEmpty;
}

bool FirstEntryIsGap() { return gstEventListInfo.ui2Count > 0 && gstEventListInfo.astEvents[0].ui1Filler; }

// ---- Timers ----

bool TimerHoldsService(const ORXWKTMR_TimerRec& t, const ORXDB_ServiceInfo& svc) {
    if (t.ui2ProgNo != svc.ui2ProgNo) return false;
    const u32 keys = ORXFUN_WKUPTMR_ServiceKeys(&svc);
    // Timers written without the keys name their service by transponder and programme.
    if (t.ui4Reserved == 0 || keys == 0) return t.ui2TpIndex == svc.ui2TpIndex;
    return t.ui4Reserved == keys;
}

// With withEvent false a timer on the service is enough, which LoadPage uses as a quick test for
// the page; with true the event id must match too, for the mark of a single cell.
bool ServiceHasTimer(const ORXDB_ServiceInfo& svc, bool withEvent, u16 eventId) {
    // The second bound keeps the scan inside the table: the count is taken over all 32 slots, so
    // with 20 timers the first bound alone would run to slot 35.
    for (u32 slot = kFirstRecordingSlot; slot < kFirstRecordingSlot + gui2ValidTimers && slot < kTimerSlots; ++slot) {
        const ORXWKTMR_TimerRec* t = ORXFUN_WKUPTMR_GetWakeupTimerInfo(slot);
        if (!t || !TimerHoldsService(*t, svc)) continue;
        if (!withEvent || t->ui2EventId == eventId) return true;
    }
    return false;
}

// ---- The loaded page ----

void LoadPage(u16 row, i16 page) {
    // Releasing has to come before the clearing, which would otherwise wipe the list's pointers
    // and leak what they own.
    ORXEIT_ReleaseEventList(&gstEventListInfo);
    memset(&gstEventListInfo, 0, sizeof gstEventListInfo);
    // Row and page are noted before the service is looked up. If that fails, the empty list still
    // counts as this row's page and the remaining cells do not repeat the lookup.
    gi2InsertServIndex = static_cast<i16>(row);
    gi2CurPageNo = page;
    ORXTOTMGR_Calendar now;
    ReadNow(&now);
    // Wraps past midnight: at 21:40, page 2 begins at (21 + 4) % 24 = 1, so its header starts with
    // 01:00.
    gi2PageStartTime = static_cast<i16>((now.i4Hour + 2 * page) % 24);
    gui1PageHasTimer = 0;
    ORXDB_ServiceInfo svc;
    ORXDB_TransponderInfo tp;
    if (!ServiceOfRow(row, &svc, &tp)) return;
    ORXEIT_GetEventListbyTime(static_cast<i32>(gi4OpenHandl), svc.ui2ProgNo, tp.ui2TsId,
                              static_cast<u32>(page) * ORXAPP_EPG_PAGE_SECONDS, ORXAPP_EPG_PAGE_SECONDS, page == 0 ? 1 : 0,
                              &gstEventListInfo);
    if (gui2ValidTimers && ServiceHasTimer(svc, false, 0)) gui1PageHasTimer = 1;
}

// The grid's first visible column serves as the page number. Without list data the answer is 0,
// the page of the current hour.
i16 GridPage() {
    const ORXGFX_ListData* l = ListOf(ghEventListCtrl);
    return l ? static_cast<i16>(l->ui2FirstVisCol) : 0;
}

u16 GridFocusColumn() {
    const ORXGFX_ListData* l = ListOf(ghEventListCtrl);
    return l ? l->ui2FocusCol : 0;
}

// Needed before an entry is picked by the focused column: drawing the grid leaves the page of the
// last row drawn in memory, which need not be the focused one.
void ReloadFocusedPage() { LoadPage(FocusedRow(), GridPage()); }

// The cell's text: the name, else the start of the short text, else "No event".
void CellText(const ORXEIT_EventInfo& e, ORXGFX_VirtCell* cell) {
    char* out = reinterpret_cast<char*>(cell->aui1Text);
    if (e.acName[0]) {
        // strnlen bounds the read because a name that fills all of ORXEIT_NAME_LEN may have no
        // terminator.
        ORXGEN_MemCopySrcToDest(out, sizeof cell->aui1Text, e.acName, static_cast<u32>(strnlen(e.acName, ORXEIT_NAME_LEN)));
        return;
    }
    if (e.pu1ShortText && e.ui4ShortLength) {
        // The short text is counted, not terminated: it is cut to ORXAPP_EPG_CELL_TEXT_MAX and the
        // terminator added behind it. That limit must stay below the size of the cell's text
        // buffer.
        const u32 n = e.ui4ShortLength < ORXAPP_EPG_CELL_TEXT_MAX ? e.ui4ShortLength : ORXAPP_EPG_CELL_TEXT_MAX;
        memcpy(out, e.pu1ShortText, n);
        out[n] = 0;
        return;
    }
    const char* none = ORXAPP_GetStringByID(kNoEventString);
    if (none) snprintf(out, sizeof cell->aui1Text, "%s", none);
}

// ---- Drawing ----

void DrawDateTime() {
    ORXTOTMGR_Calendar now;
    ReadNow(&now);
    char text[48];
    // Until a real time is known the clock holds a default value; dashes are shown instead of a
    // wrong date.
    if (ORXGEN_CheckIsDefaultDateTime(&now)) {
        snprintf(text, sizeof text, "%s/%s/%s  %s:%s", "--", "--", "----", "--", "--");
    } else {
        snprintf(text, sizeof text, "%02d-%2d-%4d  %02d:%02d", (int)now.i4Day, (int)now.i4Month, (int)now.i4Year,
                 (int)now.i4Hour, (int)now.i4Minute);
    }
    const u8* t = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, Font(ORXAPP_FONT_17), t, &kDateTime, kWhite, kBlack, kCentred, ORXGFX_GetTextLength(t));
}

void DrawServiceName() {
    FillBlack(kServiceName);
    DrawText(gBVariableservicename, kServiceName, kLeftMiddle, ORXAPP_FONT_25);
}

// When the row has no service the earlier name stays in the buffer, and DrawServiceName would show
// it again.
void CopyServiceNameOfRow(u16 row) {
    ORXDB_ServiceInfo svc;
    ORXDB_TransponderInfo tp;
    if (ServiceOfRow(row, &svc, &tp)) ORXAPP_EPG_DialogSetServiceName(svc.acName);
}

void DrawListHeader() {
    ORXGFX_DrawImage(guacBlackIcon, hVpHandle, &kListHeader, ORXGFX_IMG_NINE, 0);
    const u32 genre = ORXDB_GetCurrentGenreMode();
    char name[96] = {};
    if (genre == ORXDB_ALL_GENRES) snprintf(name, sizeof name, "ALL");
    else DBIF_GetBouquetNameNALL(genre, name);
    name[sizeof name - 1] = 0;
    DrawText(name, kListHeader, kCentred, ORXAPP_FONT_17);
}

// The frame is the same in every mode; only the video rectangle changes. Both are local copies,
// because the zoom call takes their addresses and the constants must not change.
void DrawPictureWindow() {
    ORXGFX_Rect frame = kPictureFrame;
    ORXGFX_Rect video = kPictureVideo;
    switch (ORXAPP_UBGetVIDMode()) {
        case 4:
        case 5: video = {38, 1, 140, 190}; break;
        case 6: video = {24, 2, 76, 180}; break;
        case 7: video = {24, 0, 80, 140}; break;
        default: break;
    }
    ORXGEN_SetZoomWindow4GivenCoordinate(&frame, &video, kWhite, 3, 0);
}

void DrawHelpBar() {
    // The first call saves the background before any label is on it; later calls put it back, so
    // labels are not drawn over earlier ones. The image is kept until Exit frees it.
    if (!gpstSavedHelp) gpstSavedHelp = ORXGFX_GetImage(hVpHandle, &kHelpBar, 0, 0);
    else ORXGFX_PutImage(hVpHandle, gpstSavedHelp, kHelpBar.x, kHelpBar.y);
    static const ORXGFX_Img* const kIcons[] = {guacNavigationIcon, nullptr, nullptr, nullptr};
    static const u16 kLabels[] = {0, ORXSTR_HELP_OK, ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT};
    ORXGENUI_DrawHelpInfo(&kHelpBar, kIcons, kLabels, Font(ORXAPP_FONT_17), 0, 0, 5, 20, 4);
}

void DrawNoEpgData() {
    for (const ORXGFX_Rect& box : kNoEpgBoxes) FillBlack(box);
    DrawText(kNoEpgData, kNoEpgBoxes[2], kLeftMiddle, ORXAPP_FONT_17);
}

void DrawEventBoxes(const ORXEIT_EventInfo& e) {
    // The lower description box reaches into the time line's box: it goes first.
    FillBlack(e.pu1ShortText || e.pu1ExtText ? kDescriptionWithText : kDescriptionWithout);
    FillBlack(kEventTime);
    char text[48];
    // The two empty strings print as three blanks each, so only the day number stands between the
    // brackets: 20:15-21:00 with day 5 in the middle.
    snprintf(text, sizeof text, "%02d:%02d-%02d:%02d (%3s %2d %3s)", (int)e.stStart.i4Hour, (int)e.stStart.i4Minute,
             (int)e.stEnd.i4Hour, (int)e.stEnd.i4Minute, "", (int)e.stStart.i4Day, "");
    DrawText(text, kEventTime, kLeftMiddle, ORXAPP_FONT_17);
    FillBlack(kEventName);
    char name[ORXEIT_NAME_LEN + 1] = {};
    memcpy(name, e.acName, ORXEIT_NAME_LEN);
    const char* shown = name[0] ? name : ORXAPP_GetStringByID(kNoEventString);
    if (shown) DrawText(shown, kEventName, kLeftMiddle, ORXAPP_FONT_17);
}

void DrawHeaderHour(i32 hour, const ORXGFX_Rect& rect, u32 flags) {
    char text[8];
    // Callers may pass an hour beyond 23; for a page that begins at 23 the header reads 23:00,
    // 00:00 and 01:00.
    snprintf(text, sizeof text, "%02d:00", (int)(hour % 24));
    DrawText(text, rect, flags, ORXAPP_FONT_17);
}

// The decision call for UP or DOWN locks the viewport before the lists move. The flag keeps locks
// and unlocks paired when a second key arrives before the first was handled.
void OpenMoveBracket() {
    if (gbMoveBracketOpen) return;
    ORXGEN_LockVp(hVpHandle);
    gbMoveBracketOpen = true;
}

void CloseMoveBracket() {
    if (!gbMoveBracketOpen) return;
    // Cleared before the unlock, so a nested call finds the bracket already closed and does not
    // unlock twice.
    gbMoveBracketOpen = false;
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// ---- Controls ----

ORXGFX_CntrlDesc ListDesc(u32 style, u16 id, const ORXGFX_Rect& rect) {
    ORXGFX_CntrlDesc d = {};
    d.ui4Style = style;
    d.ui2Id = id;
    d.stRect = rect;
    d.ui4BgColour = kBlack;
    d.ui4TextColour = kWhite;
    d.ui4DrawMode = 1;
    d.pstFont = Font(ORXAPP_FONT_17);
    d.stList.ui4FocusColour = kBlack;
    d.stList.ui4FocusTextColour = kWhite;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.pstCellImage = guacBlackIcon;
    d.stList.ui2RowHeight = kRowHeight;
    return d;
}

ORXGFX_Cntrl* CreateServiceList(ORXGFX_Dlg* dlg) {
    static const u16 kWidths[] = {214};
    ORXGFX_CntrlDesc d = ListDesc(0x1840011u, ORXAPP_EPG_SERVICE_LIST, {8, 250, 214, 240});
    // The list holds no texts of its own; it is told the number of services and asks the virtual
    // handler for each cell. The count must therefore follow every rebuild of the active list.
    d.stList.ui2Items = gui2TotGenreServices;
    d.stList.ui2Columns = 1;
    d.stList.pui2ColWidths = kWidths;
    d.stList.pfVirtHandler = ORXAPP_EPG_DialogServListVirtualHandler;
    return ORXGFX_CreateListControl(dlg, &d);
}

ORXGFX_Cntrl* CreateProgressBar(ORXGFX_Dlg* dlg) {
    ORXGFX_CntrlDesc d = {};
    d.ui4Style = 0x4003u;
    d.ui2Id = ORXAPP_EPG_PROGRESS_BAR;
    d.stRect = {430, 200, 80, 12};
    d.ui4BgColour = 0xFFFEFCFFu;
    d.ui4TextColour = 0xFF48474Bu;
    d.ui4DrawMode = 1;
    d.pstFont = Font(ORXAPP_FONT_17);
    d.stProg.ui4FillColour = kWhite;
    // Placeholder range until ORXAPP_EPG_DialogTimerHandling sets the real one in seconds of the
    // event.
    d.stProg.ui2Maximum = 100;
    d.stProg.ui2Filled = 0;
    return ORXGFX_CreateProgBar(dlg, &d);
}

ORXGFX_Cntrl* CreateDayRow(ORXGFX_Dlg* dlg) {
    static const u16 kWidths[] = {63};
    ORXGFX_CntrlDesc d = ListDesc(0x1800002u, ORXAPP_EPG_DAY_ROW, {196, 219, 441, 30});
    d.stList.ui2Items = 1;
    // Seven columns of 63 fill the 441 of the rectangle. The width array has a single element, so
    // ORXGFX_LIST_ONE_WIDTH below is required for it to serve them all.
    d.stList.ui2Columns = kDayColumns;
    d.stList.pui2ColWidths = kWidths;
    d.ui4Style |= ORXGFX_LIST_ONE_WIDTH;
    return ORXGFX_CreateListControl(dlg, &d);
}

ORXGFX_Cntrl* CreateDayEventList(ORXGFX_Dlg* dlg) {
    static const u16 kWidths[] = {80, 354};
    // No row count is given here; ORXAPP_EPG_DialogLoadDay sets it once a day is loaded. The
    // widths 80 and 354 add up to the rectangle's 434.
    ORXGFX_CntrlDesc d = ListDesc(0x1840011u, ORXAPP_EPG_DAY_EVENT_LIST, {196, 250, 434, 240});
    d.stList.ui2Columns = 2;
    d.stList.pui2ColWidths = kWidths;
    d.stList.pfVirtHandler = ORXAPP_EPG_DialogWeeklyListVirtualHandler;
    return ORXGFX_CreateListControl(dlg, &d);
}

// Tries all five controls before testing them. On false some may exist, and the caller deletes the
// dialog as a whole.
bool CreateControls(ORXGFX_Dlg* dlg) {
    ghEPGServListCtrl = CreateServiceList(dlg);
    ghEventListCtrl = ORXAPP_EPG_DialogCreateEventList(dlg);
    ORXGFX_Cntrl* bar = CreateProgressBar(dlg);
    ghDaysListCtrl = CreateDayRow(dlg);
    ghWeekEventListCtrl = CreateDayEventList(dlg);
    return ghEPGServListCtrl != ORXGFX_NO_CNTRL && ghEventListCtrl != ORXGFX_NO_CNTRL && bar != ORXGFX_NO_CNTRL &&
           ghDaysListCtrl != ORXGFX_NO_CNTRL && ghWeekEventListCtrl != ORXGFX_NO_CNTRL;
}

void FillDayRow() {
    static const char* const kDays[kDayColumns] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    ORXTOTMGR_Calendar now;
    ReadNow(&now);
    for (u16 c = 0; c < kDayColumns; ++c) {
        // Column 0 is today, so a column's number is also the day offset that
        // ORXAPP_EPG_DialogLoadDay expects. On a Friday (5) the row reads Fri, Sat, then (5 + 2) %
        // 7 = 0, Sun.
        const char* day = kDays[(now.i4Weekday + c) % kDayColumns];
        ORXGFX_InsertRow(ghDaysListCtrl, 0, c, reinterpret_cast<const u8*>(day), kCentred, nullptr);
    }
}

void FocusOpeningRow() {
    const u16 watched = ORXDB_GetCurrentWatchingASLIndex();
    // The watched index is used only if it lies inside the current list; in radio mode, or after a
    // genre has shortened the list, the guide opens on row 0. Both lists must get the same row.
    const u16 row = Mode() == ORXDB_MODE_RADIO || watched >= gui2TotGenreServices ? 0 : watched;
    ORXGFX_SetListFocusRow(ghEPGServListCtrl, row, 0);
    ORXGFX_SetListFocusRow(ghEventListCtrl, row, 0);
    gui2ServiceListFocus = row;
}

ORXGFX_Cntrl* Bar(ORXGFX_Dlg* dlg) { return ORXGFX_GetCntrlHande(dlg, ORXAPP_EPG_PROGRESS_BAR); }

// ---- Paint, keys and exit ----

void Paint(ORXGFX_Dlg* dlg) {
    ghEPGDialog = dlg;
    ORXGFXAPP_RefuseRemote();
    ORXGENUI_DrawDialogBackgroundWithOutHelpLines(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    CopyServiceNameOfRow(ORXDB_GetCurrentWatchingASLIndex());
    if (!gpstSavedTop) gpstSavedTop = ORXGFX_GetImage(hVpHandle, &kSavedTop, 0, 0);
}

// Runs when the controls are painted. The timer must exist by now, which is why ORXAPP_EPG_Dialog
// creates it before drawing; this is the place that starts it.
void PaintEnd(ORXGFX_Dlg* dlg) {
    DrawDateTime();
    CopyServiceNameOfRow(FocusedRow());
    DrawServiceName();
    if (ghEventTimer) ORXGFX_TimerStart(ghEventTimer);
    ORXAPP_EPG_DialogDrawInformation(dlg);
    ORXGFXAPP_AcceptRemote();
}

// Does nothing if the genre is unchanged, which spares a rebuild. Otherwise the list is built
// again with the present sort and favourite modes and only the genre of the opening.
void RestoreGenreMode() {
    if (static_cast<i32>(ORXDB_GetCurrentGenreMode()) == enInitalGenreMode) return;
    if (enInitalGenreMode != -1) {
        ORXDB_SetBuildMode(ORXDB_BUILD_BOUQUET, ORXDB_GetCurrentSortMode(), ORXDB_GetCurrentFavMode(),
                           static_cast<u32>(enInitalGenreMode));
    } else {
        ORXDB_BuildAllList(1);
    }
}

void CloseGuide(ORXGFX_Dlg* dlg) {
    RestoreGenreMode();
    // Exit does not reset this one. Left at 1 it would make the next opening skip its first update
    // of the bar.
    CURRENTSTATESPROGRESSBAR = 0;
    ORXGFX_DeleteDialog(dlg, 1, 0);
    gi2InsertServIndex = ORXAPP_EPG_NO_ROW;
    gi2GFXFixDurVal = 0;
    gui1WeeklyEPGActiveSate = 0;
    gi2CurPageNo = 0;
}

// value carries the focused cell, row in the high half and column in the low half. If the move
// changed the page, the header is redrawn and the focused row loaded again before the column is
// used as an index.
void ShowFocusedEvent(u32 value) {
    if (gui1IsPageRefreshed) {
        gui1IsPageRefreshed = 0;
        ORXAPP_EPG_DialogDrawTimeHeader();
        ReloadFocusedPage();
    }
    DrawListHeader();
    ORXAPP_EPG_DialogCurrentEventInfoDisplay(EntryOf(gstEventListInfo, value & 0xFFFFu));
}

void LeftOrRight(u32 value) {
    ORXGEN_LockVp(hVpHandle);
    ShowFocusedEvent(value);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void UpOrDown(ORXGFX_Dlg* dlg, u32 key) {
    gui1IsPageRefreshed = 0;
    // The service list gets the same key so that it follows the grid. FocusedRow reads the service
    // list, so everything about the new row has to come after this message.
    ORXGFX_SendDlgMessage(dlg, ghEPGServListCtrl, ORXGFX_CLASS_KEY_DOWN, key);
    gui2ServiceListFocus = FocusedRow();
    ReloadFocusedPage();
    // A gap has no event to select: if the focus lands on one, a RIGHT is sent to move the grid
    // on. The count is checked first because the new row may have fewer entries than the focused
    // column.
    if (GridFocusColumn() < gstEventListInfo.ui2Count && gstEventListInfo.astEvents[GridFocusColumn()].ui1Filler) {
        ORXGFX_SendDlgMessage(dlg, ghEventListCtrl, ORXGFX_CLASS_KEY_DOWN, ORX_VK_KEY_RIGHT);
    }
    ORXAPP_EPG_DialogDrawInformation(dlg);
    CopyServiceNameOfRow(FocusedRow());
    DrawServiceName();
}

// The first OK on a service switches and keeps the guide open, the second closes it. Opened on
// index 4, OK on row 7 makes the watched index 7 and stores it; another OK finds 7 again and
// deletes the dialog. A switch that leaves the watched index as it was closes it too.
void OkKey(ORXGFX_Dlg* dlg, u32 value) {
    ORXAPP_EPG_DialogSelectKeyHandling(dlg, value, 0);
    // The switch and its PIN dialog can end with the guide closed, after which dlg must not be
    // used.
    if (!ORXGFX_IsDlgOpen(dlg)) return;
    SwitchASL = ORXDB_GetCurrentWatchingASLIndex();
    if (SwitchASL == CurrentASL) {
        ORXGFX_ClearScreen(hVpHandle, 0);
        ORXGFX_DeleteDialog(dlg, 1, 0);
        return;
    }
    CurrentASL = SwitchASL;
}

// Both lists are paged by the same helper, which keeps their rows level. The remote is refused
// meanwhile, so that no key comes between the two moves.
void PageBothLists(ORXGFX_Dlg* dlg, u32 key) {
    ORXGFXAPP_RefuseRemote();
    ORXGEN_ProgramPlusProgramMinusHandling(dlg, key, ORXAPP_EPG_SERVICE_LIST);
    ORXGEN_ProgramPlusProgramMinusHandling(dlg, key, ORXAPP_EPG_EVENT_GRID);
    ORXGFXAPP_AcceptRemote();
}

// Accepts only database notices with code 0 and data0 from 1 to 3 that concern the current
// programme; others would cause needless redraws.
bool IsEpgNotice(const APPLCOM_Msg* msg) {
    if (!msg || msg->source != APPLCOM_SRC_DB || msg->code != 0) return false;
    if (msg->data0 < 1 || msg->data0 > 3) return false;
    return msg->aux == DBIF_GetCurrentProgramNumber();
}

void EpgNotice(const APPLCOM_Msg* msg) {
    if (!IsEpgNotice(msg)) return;
    ORXGEN_LockVp(hVpHandle);
    // The page in memory is the one before the notice: the redraw loads every row again.
    gi2InsertServIndex = ORXAPP_EPG_NO_ROW;
    if (gui1WeeklyEPGActiveSate) ORXGFX_DrawListCntrl(ghWeekEventListCtrl, ORXGFX_LIST_DRAW_FOCUS);
    else ORXGFX_DrawListCntrl(ghEventListCtrl, ORXGFX_LIST_DRAW_FOCUS);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void Exit() {
    // Comes first, so that a viewport lock taken for an UP or DOWN is not left held when the
    // dialog goes away in the middle of the move.
    CloseMoveBracket();
    ghEventTimer = nullptr;
    gui2ValidTimers = 0;
    gui2TotGenreServices = 0;
    gi2InsertServIndex = ORXAPP_EPG_NO_ROW;
    gi2CurPageNo = 0;
    CurrentASL = SwitchASL = 0;
    // Both event lists and both saved images belong to the guide and are given back here,
    // whichever way the dialog was closed.
    ORXEIT_ReleaseEventList(&gstEventListInfo);
    ORXEIT_ReleaseEventList(&gstDayEvents);
    FreeSaved(&gpstSavedTop);
    FreeSaved(&gpstSavedHelp);
    ghEPGDialog = nullptr;
    // With null handles ListOf finds no list data, so GridPage and GridFocusColumn answer 0 after
    // the exit instead of reading deleted controls.
    ghEPGServListCtrl = ghEventListCtrl = ghDaysListCtrl = ghWeekEventListCtrl = nullptr;
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_DrawChannelBanner();
    ORXGEN_ResetZoomWindow();
}

// True when LEFT has nowhere to go: the first page with the focus on column 0, or on column 1 when
// column 0 is only a gap. KeyDecision then consumes the key.
bool IsGridPageStart(u16 id) {
    if (id != ORXAPP_EPG_EVENT_GRID || GridPage() != 0) return false;
    const u16 col = GridFocusColumn();
    return col == 0 || (col == 1 && FirstEntryIsGap());
}

// Day-list mode: LEFT and RIGHT move the day, UP and DOWN go to the day's events.
u32 DayRowKey(u32 key) {
    if (key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) {
        // The day wraps round the week: LEFT on 0 gives (0 + 6) % 7 = 6, RIGHT on 6 gives 0.
        // Adding 6 instead of subtracting 1 keeps the value from going negative.
        gui2Day = key == ORX_VK_KEY_LEFT ? (gui2Day + kDayColumns - 1) % kDayColumns : (gui2Day + 1) % kDayColumns;
        ORXGFX_SetListCellFocus(ghDaysListCtrl, 0, gui2Day, 1);
        // Loaded before the list is drawn, as the drawing asks the virtual handler for the rows of
        // the new day.
        ORXAPP_EPG_DialogLoadDay(gui2Day);
        ORXGFX_DrawListCntrl(ghWeekEventListCtrl, ORXGFX_LIST_DRAW_NO_FOCUS);
        return 1;
    }
    if (key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN) {
        ORXGFX_SetFocus(ghWeekEventListCtrl, 1, 1);
        return 1;
    }
    return 0;
}

u32 KeyDecision(u16 id, u32 key) {
    DrawDateTime();
    if (gui1WeeklyEPGActiveSate) {
        if (key == ORX_VK_KEY_YELLOW || key == ORX_VK_KEY_BLUE) return 1;
        if (id == ORXAPP_EPG_DAY_ROW) return DayRowKey(key);
    }
    switch (key) {
        case ORX_VK_KEY_UP:
        // Returning 0 lets the key go on to the focused list. The bracket is opened for any
        // control, and so the key handling closes it for any control.
        case ORX_VK_KEY_DOWN: OpenMoveBracket(); return 0;
        case ORX_VK_KEY_LEFT: return IsGridPageStart(id) ? 1 : 0;
        default: return 0;
    }
}

// Seconds since the epoch of a calendar in ORXTOTMGR_GetDateTime's form, 0 for none.
u32 SecondsOf(const ORXTOTMGR_Calendar* c) { return c ? ORXFUN_WKUPTMR_ConvertTimeToSec(c) : 0; }

}  // namespace

extern "C" {

u32 ORXAPP_EPG_Dialog(u32 clear) {
    gui4OpenClear = clear;
    CurrentASL = SwitchASL = ORXDB_GetCurrentWatchingASLIndex();
    enInitalGenreMode = static_cast<i32>(ORXDB_GetCurrentGenreMode());
    gui2TotGenreServices = ORXFUN_GetTotalNoOfServicesForGivenServiceMode(Mode());
    // Answered before anything is created; the result of the message is passed on to the caller.
    if (gui2TotGenreServices == 0) return static_cast<u32>(ORXGENUI_ShowNoServiceErrorMessage());
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_EVENT_GUIDE;
    desc.stRect = kDialogRect;
    desc.ui4BgColour = kBlack;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font(ORXAPP_FONT_17);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_EPG_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORX_FAIL;
    ghEPGDialog = dlg;
    // A missing control makes the guide unusable, so the half-built dialog is deleted and the
    // opening fails.
    if (!CreateControls(dlg)) {
        ORXGFX_DeleteDialog(dlg, 0, 0);
        return ORX_FAIL;
    }
    FocusOpeningRow();
    gbLockNeeded = 0;
    ORXGEN_LockVp(hVpHandle);
    // Called directly to give the bar its values before the first drawing rather than a second
    // later.
    if (!CURRENTSTATESPROGRESSBAR) ORXAPP_EPG_DialogTimerHandling(dlg);
    ghEventTimer = ORXGFX_TimerCreate(dlg, kOpenTimerMs);
    FillDayRow();
    // Must precede the drawing: LoadPage looks for timers only when this count is nonzero, so the
    // first page would otherwise lack its timer marks.
    gui2ValidTimers = ORXAPP_EPG_DialogShedRecValidTimerCount();
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return ORX_OK;
}

u32 ORXAPP_EPG_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 marks a decision call: the return value then says whether the event is
    // consumed (1) or goes on (0). Other calls are the events themselves and return 0.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_EPG_DialogDecisionHandler(dlg, id, static_cast<u32>(param), event);
    switch (event) {
        case ORXGFX_EVT_PAINT:
            // Controls send paint events through the same hook, so the id is compared; without it
            // the background would be drawn again over finished controls.
            if (id == ORXDLG_EVENT_GUIDE) Paint(dlg);
            return 0;
        case ORXGFX_EVT_PAINT_END:
            if (id == ORXDLG_EVENT_GUIDE) PaintEnd(dlg);
            return 0;
        case ORXGFX_EVT_KEY_DOWN:
            ORXAPP_EPG_DialogKeyHandling(owner, dlg, id, static_cast<u32>(param), static_cast<u32>(value));
            return 0;
        case ORXGFX_EVT_TIMER: ORXAPP_EPG_DialogTimerHandling(dlg); return 0;
        case ORXGFX_EVT_USER_MSG: EpgNotice(reinterpret_cast<const APPLCOM_Msg*>(value)); return 0;
        case ORXGFX_EVT_EXIT: Exit(); return 0;
        default: return 0;
    }
}

u32 ORXAPP_EPG_DialogDecisionHandler(ORXGFX_Dlg* /*dlg*/, u16 id, u32 key, u32 event) {
    // Consuming a paint keeps a control off the screen. This is how the grid and the day controls,
    // which share the same area, are shown in turn.
    if (event == ORXGFX_EVT_PAINT) {
        const bool dayControl = id == ORXAPP_EPG_DAY_ROW || id == ORXAPP_EPG_DAY_EVENT_LIST;
        if (gui1WeeklyEPGActiveSate) return id == ORXAPP_EPG_EVENT_GRID ? 1 : 0;
        return dayControl ? 1 : 0;
    }
    if (event != ORXGFX_EVT_KEY_DOWN) return 0;
    return KeyDecision(id, key);
}

void ORXAPP_EPG_DialogKeyHandling(ORXGFX_Vp* /*owner*/, ORXGFX_Dlg* dlg, u16 id, u32 key, u32 value) {
    switch (key) {
        case ORX_VK_KEY_LEFT:
        case ORX_VK_KEY_RIGHT:
            if (id == ORXAPP_EPG_EVENT_GRID) LeftOrRight(value);
            return;
        case ORX_VK_KEY_UP:
        case ORX_VK_KEY_DOWN:
            if (id == ORXAPP_EPG_EVENT_GRID) UpOrDown(dlg, key);
            // Outside the id test on purpose: the decision call opened the bracket without looking
            // at the id, and a lock left open here would hold the viewport.
            CloseMoveBracket();
            return;
        case ORX_VK_KEY_OK: OkKey(dlg, value); return;
        case ORX_VK_KEY_EPG:
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_EXIT: CloseGuide(dlg); return;
        case ORX_VK_KEY_CH_UP:
        case ORX_VK_KEY_CH_DOWN:
            if (id == ORXAPP_EPG_SERVICE_LIST || id == ORXAPP_EPG_EVENT_GRID) PageBothLists(dlg, key);
            return;
        default: return;
    }
}

// value has the row in its high half, which is the index to switch to. A locked service asks for
// the PIN through the upper-call table, and any answer but a valid one leaves the switch undone.
void ORXAPP_EPG_DialogSelectKeyHandling(ORXGFX_Dlg* dlg, u32 value, u32 /*unused*/) {
    ORXGEN_SetPasswordBannerStatusForLockedService(0);
    const int result = ORXFUN_ServiceSwitchHandling2SpecificService(static_cast<u16>(value >> 16), 0);
    if (result == ORX_LOCKED) {
        ORXGEN_UpperCalls upper = {};
        ORXGEN_GetUpperCalls(&upper);
        if (upper.pfPasswordDialog && upper.pfPasswordDialog(0, nullptr, 0) == ORXGEN_PIN_ANSWER_VALID) {
            // The status is set before the switch goes through, so that it is in force while the
            // locked service is started.
            ORXGEN_SetPasswordBannerStatusForLockedService(1);
            ORXFUN_ServiceSwitchHandlingForLockedService();
        }
    } else if (ORXFUN_IsCurrentServiceIsLocked()) {
        ORXGEN_SetPasswordBannerStatusForLockedService(1);
    }
    if (!ORXGFX_IsDlgOpen(dlg)) return;
    ORXGEN_LockVp(hVpHandle);
    DrawPictureWindow();
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// Runs each second and also directly after the information area changed. It measures the present
// event of the focused service, not the event focused in the grid.
void ORXAPP_EPG_DialogTimerHandling(ORXGFX_Dlg* dlg) {
    if (CURRENTSTATESPROGRESSBAR) return;
    ORXGEN_LockVp(hVpHandle);
    ORXDB_ServiceInfo svc;
    ORXDB_TransponderInfo tp;
    ORXEIT_EventInfo present = {}, following = {};
    // Both records start empty, so a failed lookup gives zero times, an empty bar and nothing to
    // release.
    if (ServiceOfRow(FocusedRow(), &svc, &tp)) ORXFUN_GetNowNextEventInfo(&present, &following, svc.ui2ProgNo, tp.ui2TsId);
    ORXTOTMGR_Calendar now;
    ReadNow(&now);
    const ORXAPP_EPG_BarValues bar = ORXAPP_EPG_DialogBarValues(&present.stStart, &present.stEnd, &now);
    ORXGFX_Cntrl* control = Bar(dlg);
    // The maximum goes first, as the filled part is counted within it and could exceed the range
    // left from the previous event.
    ORXGFX_SetNoOfVirtItems(control, bar.ui2Maximum);
    ORXGFX_SetFilledItems(control, bar.ui2Filled);
    ORXEIT_ReleaseEventInfo(&present);
    ORXEIT_ReleaseEventInfo(&following);
    if (!gui1WeeklyEPGActiveSate) ORXAPP_EPG_DialogDrawTimeHeader();
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// Shows what is on now for the focused service and redraws the headers, picture window and help
// bar. The event display comes early because it sets the flag that the last line tests.
void ORXAPP_EPG_DialogDrawInformation(ORXGFX_Dlg* dlg) {
    ORXDB_ServiceInfo svc;
    ORXDB_TransponderInfo tp;
    ORXEIT_EventInfo present = {};
    if (ServiceOfRow(FocusedRow(), &svc, &tp)) {
        ORXEIT_GetCurrentEventInfo(static_cast<i32>(gi4OpenHandl), svc.ui2ProgNo, tp.ui2TsId, &present);
    }
    ORXAPP_EPG_DialogCurrentEventInfoDisplay(&present);
    ORXEIT_ReleaseEventInfo(&present);
    DrawListHeader();
    ORXAPP_EPG_DialogDrawTimeHeader();
    // The focus goes back to the grid each time, since the key handling acts on LEFT, RIGHT, UP
    // and DOWN only for the grid's id.
    ORXGFX_SetFocus(ghEventListCtrl, 0, 1);
    ORXGFX_SendDlgMessage(dlg, ghEPGServListCtrl, 3, 0);
    DrawPictureWindow();
    DrawHelpBar();
    if (!CURRENTSTATESPROGRESSBAR) ORXAPP_EPG_DialogTimerHandling(dlg);
}

// Decides by the start date whether there is an event, and records the answer in
// CURRENTSTATESPROGRESSBAR. Both a null pointer and an all-zero entry count as none.
void ORXAPP_EPG_DialogCurrentEventInfoDisplay(const ORXEIT_EventInfo* event) {
    if (!event || IsNoEvent(*event)) {
        DrawNoEpgData();
        CURRENTSTATESPROGRESSBAR = 1;
        return;
    }
    DrawEventBoxes(*event);
    CURRENTSTATESPROGRESSBAR = 0;
}

ORXGFX_Cntrl* ORXAPP_EPG_DialogCreateEventList(ORXGFX_Dlg* dlg) {
    static const u16 kWidths[] = {232, 232};
    ORXGFX_CntrlDesc d = ListDesc(0x840A12u, ORXAPP_EPG_EVENT_GRID, {220, 250, 474, 240});
    // Same row count as the service list; the two must be changed together, as in
    // ORXAPP_EPG_DialogRefreshServiceAndEventByGenre.
    d.stList.ui2Items = gui2TotGenreServices;
    d.stList.ui2Columns = 2;
    d.stList.pui2ColWidths = kWidths;
    // Two columns of 60 units: a page of 120 minutes over the grid's width.
    d.stList.ui2WidthUnit = 60;
    d.stList.pfVirtHandler = ORXAPP_EPG_DialogEventListVirtualHandler;
    ORXGFX_Cntrl* grid = ORXGFX_CreateListControl(dlg, &d);
    if (grid != ORXGFX_NO_CNTRL) ORXGFX_SetNoOfVirtCols(grid, 0, ORXAPP_EPG_VIRTUAL_COLUMNS);
    return grid;
}

// Fills one cell of the service list on demand. On a bad row or a failed read the cell stays as it
// came.
u32 ORXAPP_EPG_DialogServListVirtualHandler(ORXGFX_Dlg* /*dlg*/, u16 /*id*/, u32 row, u32 column, u32 /*top*/,
                                            u32 /*reason*/, ORXGFX_VirtCell* cell) {
    if (!cell || row >= gui2TotGenreServices) return 0;
    ORXDB_ServiceInfo svc = {};
    if (ORXFUN_GetServiceInfoByASL(&svc, static_cast<u16>(row)) != ORX_OK) return 0;
    // One byte longer than the record's name and zeroed, so a name of full length still ends with
    // a terminator.
    char name[ORXDB_NAME_LEN + 1] = {};
    memcpy(name, svc.acName, ORXDB_NAME_LEN);
    char* out = reinterpret_cast<char*>(cell->aui1Text);
    cell->ui4Flags = kLeftMiddle;
    if (column != 0) {
        snprintf(out, sizeof cell->aui1Text, "%s", name);
        return 0;
    }
    if (ORXAPP_UBGetLCNModeStatus() == 1) {
        // Number 12 shows as 0012. The mask removes the bits of the field that are not part of the
        // number.
        snprintf(out, sizeof cell->aui1Text, "%04d  %s", (int)(svc.ui2Lcn & ORXDB_LCN_MASK), name);
    } else {
        u32 ordinal = 0;
        // The position is stored as bytes; memcpy reads it without needing alignment. Ordinal 7
        // shows as 007.
        memcpy(&ordinal, svc.aui1Position, sizeof ordinal);
        snprintf(out, sizeof cell->aui1Text, "%03d  %s", (int)ordinal, name);
    }
    return 0;
}

// Fills one grid cell and sets its width in minutes. The cells of a row share the loaded page and
// the carry in gi2GFXFixDurVal, so columns have to be asked for in order.
u32 ORXAPP_EPG_DialogEventListVirtualHandler(ORXGFX_Dlg* /*dlg*/, u16 /*id*/, u32 row, u32 column, u32 page,
                                             u32 /*reason*/, ORXGFX_VirtCell* cell) {
    if (!cell) return 0;
    if (row >= gui2TotGenreServices) {
        // Rows past the last service still need a width; 60 units make one full column.
        cell->ui4Span = 60;
        return 0;
    }
    if (static_cast<i16>(row) != gi2InsertServIndex || static_cast<i16>(page) != gi2CurPageNo) {
        gui1IsPageRefreshed = 1;
        LoadPage(static_cast<u16>(row), static_cast<i16>(page));
    }
    const ORXEIT_EventInfo* entry = EntryOf(gstEventListInfo, column);
    ORXTOTMGR_Calendar now;
    ReadNow(&now);
    const ORXAPP_EPG_SpanClock clock = {gi2PageStartTime, now.i4Hour, now.i4Minute};
    const i32 span = ORXAPP_EPG_DialogGetEventTotalDuration(static_cast<u16>(column), entry, &clock, &gi2GFXFixDurVal);
    // A span below 1 would give the cell no width, so 1 is the least.
    cell->ui4Span = span > 0 ? static_cast<u32>(span) : 1;
    CellText(*entry, cell);
    cell->ui4Flags = kCellKind;
    cell->pstImage = nullptr;
    // The flag found by LoadPage spares most rows a service lookup and a timer scan for each cell.
    // Entries beyond the list have no event id to compare.
    if (!gui1PageHasTimer || column >= gstEventListInfo.ui2Count) return 0;
    ORXDB_ServiceInfo svc;
    ORXDB_TransponderInfo tp;
    if (ServiceOfRow(static_cast<u16>(row), &svc, &tp) && ServiceHasTimer(svc, true, entry->ui2EventId)) {
        cell->pstImage = guacEpgSheduleInfo;
    }
    return 0;
}

// Column 0 is the time, column 1 the name. With no events loaded the rows are the hours of the
// day: today at 21:40, row 2 shows 23:00.
u32 ORXAPP_EPG_DialogWeeklyListVirtualHandler(ORXGFX_Dlg* /*dlg*/, u16 /*id*/, u32 row, u32 column, u32 /*top*/,
                                              u32 /*reason*/, ORXGFX_VirtCell* cell) {
    if (!cell || row >= gui2DayRows) return 0;
    cell->ui4Flags = kLeftMiddle;
    char* out = reinterpret_cast<char*>(cell->aui1Text);
    const ORXEIT_EventInfo* e = EntryOf(gstDayEvents, row);
    // An event with the id of the row above is the same one continued; its row shows an hour
    // counted from the row number instead of repeating the start time.
    const bool repeats = row > 0 && row < gstDayEvents.ui2Count &&
                         gstDayEvents.astEvents[row - 1].ui2EventId == e->ui2EventId;
    if (column == 0) {
        ORXTOTMGR_Calendar now;
        ReadNow(&now);
        const bool own = row < gstDayEvents.ui2Count && !repeats;
        const int hour = own ? (int)e->stStart.i4Hour : (int)((gui2Day == 0 ? now.i4Hour : 0) + row) % 24;
        snprintf(out, sizeof cell->aui1Text, "%02d:%02d ", hour, own ? (int)e->stStart.i4Minute : 0);
        return 0;
    }
    if (e->acName[0]) {
        ORXGEN_MemCopySrcToDest(out, sizeof cell->aui1Text, e->acName, static_cast<u32>(strnlen(e->acName, ORXEIT_NAME_LEN)));
    } else {
        const char* none = ORXAPP_GetStringByID(kNoEventString);
        if (none) snprintf(out, sizeof cell->aui1Text, "%s", none);
    }
    return 0;
}

// Width of a cell in units of a minute. Events of one or two minutes get 3 units so that they stay
// visible, and the carry behind fix takes one unit per such event from the next longer cell.
i32 ORXAPP_EPG_DialogGetEventTotalDuration(u16 column, const ORXEIT_EventInfo* entry, const ORXAPP_EPG_SpanClock* clock,
                                           i16* fix) {
    static const ORXEIT_EventInfo kEmpty = {};
    const ORXEIT_EventInfo& e = entry ? *entry : kEmpty;
    i16 unused = 0;
    i16& c = fix ? *fix : unused;
    const i32 sh = e.stStart.i4Hour, sm = e.stStart.i4Minute;
    i32 eh = e.stEnd.i4Hour;
    const i32 em = e.stEnd.i4Minute;
    i32 p = clock ? clock->i4PageHour : 0;
    // The event runs past midnight: for 23:30 to 00:15 the end hour becomes 24 and the length 60 -
    // 15 = 45. On a page that begins at 0 the page hour becomes 24 too, so the start still counts
    // as earlier.
    if (sh > eh) {
        eh += 24;
        if (sh > p) p += 24;
    }
    const i32 d = (eh - sh) * 60 + (em - sm);
    i32 s = d;
    if (column == 0 && sh < p) {
        // Begun before the page, so only the part inside it counts. On a page from 20, an event
        // 18:30 to 21:15 gets (21 - 20) * 60 + 15 = 75, and one ending at 20:45 gets 45.
        s = p == eh ? em : (eh - p) * 60 + em;
        if (s < 1) {
            const i32 r = 60 - c;
            c = 0;
            return r;
        }
    } else if (column == 0 && clock && p == clock->i4Hour) {
        const bool sameMinute = sh == eh && sm == em && e.stEnd.i4Second > e.stStart.i4Second;
        if (sh == p && sm > clock->i4Minute) {
            // The first event starts later in the current hour, and its cell takes in the minutes
            // before it. At 20:05, an event 20:10 to 20:40 gets 30 + 10 = 40.
            s = d + sm;
        } else if (sameMinute) {
            // Seconds are not part of the length, so an event within one minute would come out as
            // 0 and take the width of an empty hour; it is treated as a short one here.
            ++c;
            return 3;
        }
    }
    // No usable length, as with the all-zero entry: the cell gets one hour, less the carry.
    if (s < 1) {
        const i32 r = 60 - c;
        c = 0;
        return r;
    }
    if (s <= 2) {
        ++c;
        return 3;
    }
    // Takes back the excess: a 2-minute event drawn as 3 makes the following 30-minute one 29, and
    // together they are 32 again. c refers to the caller's carry, so it is read before it is
    // reset.
    const i32 r = s - c;
    c = 0;
    return r;
}

// The bar counts in seconds, limited to 16 bits. Before the start the filled part is 0, after the
// end the full length.
ORXAPP_EPG_BarValues ORXAPP_EPG_DialogBarValues(const ORXTOTMGR_Calendar* start, const ORXTOTMGR_Calendar* end,
                                                const ORXTOTMGR_Calendar* now) {
    const u32 s = SecondsOf(start), e = SecondsOf(end), n = SecondsOf(now);
    // Missing or reversed times give an empty bar with maximum 1, which also keeps the length
    // below from being 0 or wrapping.
    if (e <= s) return {1, 0};
    const u32 length = e - s;
    const u32 elapsed = n <= s ? 0 : (n - s > length ? length : n - s);
    if (length <= 0xFFFFu) return {static_cast<u16>(length), static_cast<u16>(elapsed)};
    // Events over 65535 seconds are scaled: 50000 of 100000 becomes 32767 of 65535. The product
    // needs 64 bits, as 100000 * 65535 does not fit in 32.
    const u64 scaled = static_cast<u64>(elapsed) * 0xFFFFu / length;
    return {0xFFFFu, static_cast<u16>(scaled)};
}

// Counts over the whole table the timers of type 1 with a repeat mode other than 0. It has to run
// again after the table changes, or the grid's marks go stale.
u16 ORXAPP_EPG_DialogShedRecValidTimerCount(void) {
    u16 count = 0;
    for (u32 slot = 0; slot < kTimerSlots; ++slot) {
        const ORXWKTMR_TimerRec* t = ORXFUN_WKUPTMR_GetWakeupTimerInfo(slot);
        if (t && t->ui4Type == 1 && t->ui4RepeatMode != 0) ++count;
    }
    return count;
}

void ORXAPP_EPG_DialogSetServiceName(const char* name) {
    memset(gBVariableservicename, 0, sizeof gBVariableservicename);
    if (!name) return;
    // The record's name fills its 32 bytes without a terminator when it is 32 characters long.
    const size_t n = strnlen(name, sizeof gBVariableservicename - 1);
    memcpy(gBVariableservicename, name, n);
}

void ORXAPP_EPG_DialogDrawTimeHeader(void) {
    ORXGFX_DrawImage(guacBlackIcon, hVpHandle, &kTimeHeader, ORXGFX_IMG_NINE, 0);
    i32 first = gi2PageStartTime;
    // No page is loaded, so the stored start hour may be old; it is worked out from the clock and
    // the page number as LoadPage does.
    if (gi2InsertServIndex == ORXAPP_EPG_NO_ROW) {
        ORXTOTMGR_Calendar now;
        ReadNow(&now);
        first = (now.i4Hour + 2 * gi2CurPageNo) % 24;
    }
    DrawHeaderHour(first, kTimeFirst, kLeftMiddle);
    DrawHeaderHour(first + 1, kTimeSecond, kLeftMiddle);
    // Right-aligned in a box of 668 - 270 = 398, so the third hour ends at 668, short of the
    // header's edge at 680.
    const ORXGFX_Rect third = {kTimeHeader.x, kTimeHeader.y, kTimeThirdRight - kTimeHeader.x, kTimeHeader.height};
    DrawHeaderHour(first + 2, third, ORXGFX_TXT_RIGHT | ORXGFX_TXT_VCENTER);
}

ORXGFX_Cntrl* ORXAPP_GetEPGDialogServiceListHandle(void) { return ghEPGServListCtrl; }
ORXGFX_Cntrl* ORXAPP_GetEPGDialogEventListHandle(void) { return ghEventListCtrl; }
ORXGFX_Dlg* ORXAPP_GetEPGDialogHandle(void) { return ghEPGDialog; }
// Sets the row count rather than returning it. The controls keep their own count, so they are not
// changed by this.
void ORXAPP_GetEPGDialogTotalNoOfService(u16 count) { gui2TotGenreServices = count; }
u16 ORXAPP_GetEPGCurrentServiceListFocus(void) { return gui2ServiceListFocus; }

void ORXAPP_EPG_DialogSetRecording(ORXGFX_Dlg* dlg) {
    if (ghEventTimer) ORXGFX_TimerStop(ghEventTimer);
    // The event handed to the schedule box points into this page, so the page must belong to the
    // focused row and stay loaded until the box returns.
    ReloadFocusedPage();
    gbLockNeeded = 1;
    const u16 row = FocusedRow();
    const ORXEIT_EventInfo* event = EntryOf(gstEventListInfo, GridFocusColumn());
    const u32 result = ORXAPP_EPGSCHEDULE_Dialog(0, event, 0, row);
    if (result != ORXAPP_EPGSCHEDULE_SAVED || !ORXGFX_IsDlgOpen(dlg)) return;
    gui2ValidTimers = ORXAPP_EPG_DialogShedRecValidTimerCount();
    // Forces the rows to be loaded again, since the timer flag of a page is only found while
    // loading.
    gi2InsertServIndex = ORXAPP_EPG_NO_ROW;
    ORXGFX_DrawListCntrl(ghEventListCtrl, ORXGFX_LIST_DRAW_FOCUS);
}

void ORXAPP_EPG_DailogEndOfMessageHandling(ORXGFX_Dlg* dlg) {
    ReloadFocusedPage();
    if (GridFocusColumn() < gstEventListInfo.ui2Count && gstEventListInfo.astEvents[GridFocusColumn()].ui1Filler) {
        ORXGFX_SendDlgMessage(dlg, ghEventListCtrl, ORXGFX_CLASS_KEY_DOWN, ORX_VK_KEY_RIGHT);
    }
    CloseMoveBracket();
}

void ORXAPP_EPG_DialogRefreshServiceAndEventByGenre(ORXGFX_Dlg* /*dlg*/) {
    gui2TotGenreServices = ORXFUN_GetTotalNoOfServicesForGivenServiceMode(Mode());
    if (gui2TotGenreServices == 0) {
        ORXAPP_EPG_DrawNoServiceInfo();
        return;
    }
    // After a rebuild the same row number can stand for another service; without this, row 0 could
    // show the events of the previous genre's first service.
    gi2InsertServIndex = ORXAPP_EPG_NO_ROW;
    for (ORXGFX_Cntrl* list : {ghEPGServListCtrl, ghEventListCtrl}) {
        ORXGFX_SetNoOfVirtItems(list, gui2TotGenreServices);
        ORXGFX_SetListFocusRow(list, 0, 0);
    }
    ORXGFX_DrawListCntrl(ghEPGServListCtrl, ORXGFX_LIST_DRAW_PAINT);
    ORXGFX_DrawListCntrl(ghEventListCtrl, ORXGFX_LIST_DRAW_FOCUS);
}

void ORXAPP_EPG_DrawNoServiceInfo(void) {
    FillBlack(kNoServiceList);
    FillBlack(kNoServiceGrid);
    const char* none = ORXAPP_GetStringByID(ORXSTR_SERVICE_NOT_AVAILABLE);
    if (none) DrawText(none, kNoServiceList, kLeftMiddle, ORXAPP_FONT_17);
    const char* noEvent = ORXAPP_GetStringByID(kNoEventString);
    if (noEvent) DrawText(noEvent, kNoServiceGrid, kLeftMiddle, ORXAPP_FONT_17);
}

// Turns a genre with one bit set into a position in a list whose entry 0 stands for 0xFFFFFFFF.
// Bits 0 to 4 give 1 to 5 and bits 6 to 15 give 6 to 15, so leaving out bit 5 makes no hole: 0x10
// gives 5, 0x40 gives 6. Any other value gives 255.
u32 ORXAPP_EPG_DialogGetGenreIndexForFocus(u32 genre) {
    if (genre == 0xFFFFFFFFu) return 0;
    for (u32 bit = 0; bit <= 4; ++bit)
        if (genre == (1u << bit)) return bit + 1;
    for (u32 bit = 6; bit <= 15; ++bit)
        if (genre == (1u << bit)) return bit;
    return 255;
}

void ORXAPP_EPG_DialogDrawDateTime(void) {}
void ORXAPP_DisableLogoIconOnEPG(void) {}
void ORXAPP_EPGDLG_GetWeekDayAndMonthString(void) {}
void ORXAPP_EPG_DialogDrawEPGText(void) {}
void ORXAPP_EPG_STATIC_MENU_HELPICON(void) {}
void ORXAPP_Subisc_Top_Service_Name(void) {}
void ORXAPP_Subisc_epg_vertical_scroll(void) {}

void ORXAPP_EPG_DialogLoadDay(u16 day) {
    ORXEIT_ReleaseEventList(&gstDayEvents);
    memset(&gstDayEvents, 0, sizeof gstDayEvents);
    gui2Day = day;
    ORXTOTMGR_Calendar now;
    ReadNow(&now);
    const u32 hoursLeft = static_cast<u32>(24 - now.i4Hour);
    // Offsets count from now in whole hours. At hour 21 three hours are left: day 0 has offset 0
    // and length 10800, day 1 starts at 10800, day 2 at (3 + 24) * 3600 = 97200.
    const u32 offset = day == 0 ? 0 : (hoursLeft + 24u * (day - 1u)) * 3600u;
    const u32 length = day == 0 ? hoursLeft * 3600u : 86400u;
    ORXDB_ServiceInfo svc;
    ORXDB_TransponderInfo tp;
    if (ServiceOfRow(FocusedRow(), &svc, &tp)) {
        ORXEIT_GetEventListbyTime(static_cast<i32>(gi4OpenHandl), svc.ui2ProgNo, tp.ui2TsId, offset, length,
                                  day == 0 ? 1 : 0, &gstDayEvents);
    }
    // With no events the list still gets a row for each hour, 3 for today at hour 21 and 24 for
    // another day, which the virtual handler fills with the hour and the no-event text.
    gui2DayRows = gstDayEvents.ui2Count ? gstDayEvents.ui2Count : static_cast<u16>(day == 0 ? hoursLeft : 24);
    ORXGFX_SetNoOfVirtItems(ghWeekEventListCtrl, gui2DayRows);
}

}  // extern "C"
