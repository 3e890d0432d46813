// Lists: navigation, paging, columns, virtual and per-row forms, focus events and the thumb.
#include <string>

#include "gfx/controls.h"
#include "gfx/images.h"
#include "tests/gfx/control_fixture.h"

namespace {

// Three colours that differ from each other, so that a single pixel tells a focused cell from an
// unfocused one.
const u32 kFocus = 0xFF2060C0, kBg = 0xFF101010, kText = 0xFFFFFFFF;

// The list starts at (50, 50) and is 400 pixels wide. Its height is rowsShown times the row height
// of 20, so exactly that many slots fit, and slot n begins at y = 50 + 20 n. Column widths may
// stay null for a list with one column.
ORXGFX_CntrlDesc ListDesc(u16 items, u16 rowsShown, u32 style, u16 columns = 1, const u16* widths = nullptr) {
    ORXGFX_CntrlDesc d = ORXTEST_Desc(1, {50, 50, 400, static_cast<i32>(rowsShown * 20)}, style);
    d.ui4BgColour = kBg;
    d.ui4TextColour = kText;
    d.stList.ui4FocusColour = kFocus;
    d.stList.ui4FocusTextColour = 0xFF000000;
    d.stList.ui2Items = items;
    d.stList.ui2Columns = columns;
    d.stList.ui2RowHeight = 20;
    d.stList.pui2ColWidths = widths;
    return d;
}

ORXGFX_Cntrl* StoredList(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc& d) {
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    // A refused list is handed back as it is, so that the caller can check it; no row may be
    // inserted into it.
    if (list == ORXGFX_NO_CNTRL) return list;
    for (u16 r = 0; r < d.stList.ui2Items; ++r)
        for (u16 c = 0; c < d.stList.ui2Columns; ++c) {
            const std::string t = "Row " + std::to_string(r) + "." + std::to_string(c);
            ORXGFX_InsertRow(list, r, c, reinterpret_cast<const u8*>(t.c_str()), 17, nullptr);
        }
    return list;
}

// The selection is packed into one value, with the row in the upper 16 bits and the column in the
// lower 16. Row 1, column 0 is 0x10000.
u32 Row(const ORXGFX_Cntrl* l) { return ORXGFX_GetListCtrlCurSelRowCol(l) >> 16; }
u32 Col(const ORXGFX_Cntrl* l) { return ORXGFX_GetListCtrlCurSelRowCol(l) & 0xFFFF; }
// Index of the table row in the first slot on screen. The cast holds for list controls only.
u32 Top(const ORXGFX_Cntrl* l) { return static_cast<const ORXGFX_ListData*>(l->pvKindData)->ui2TopRow; }

class ListTest : public ControlTest {};

TEST_F(ListTest, NavigationTable) {
    // Keys are 24 up, 25 down, 26 left, 27 right, 168 page back and 169 page forward. With 25
    // items in 10 slots the pages start at 0, 10 and 20, and the last one holds only five items.
    // Wrapping up from row 0 selects the last item, 24, while wrapping a page back selects the
    // first row of the last page, 20. With no wrap a refused page move keeps the row too: 3 stays
    // 3. With 20 items the last page starts at 10, as there is no empty page at 20.
    struct Case {
        const char* name;
        u16 items, rows;
        u32 style;
        u16 start;
        std::vector<u32> keys;
        u32 top, row;
    } cases[] = {
        {"down from the last slot turns the page", 25, 10, 0, 9, {25}, 10, 10},
        {"down from the last item wraps", 25, 10, 0, 24, {25}, 0, 0},
        {"up from the first item wraps to the last page", 25, 10, 0, 0, {24}, 20, 24},
        {"up from the first slot of a page", 25, 10, 0, 10, {24}, 0, 9},
        {"no wrap at the first item", 25, 10, ORXGFX_LIST_NO_WRAP, 0, {24}, 0, 0},
        {"no wrap at the last item", 25, 10, ORXGFX_LIST_NO_WRAP, 24, {25}, 20, 24},
        {"page forward", 25, 10, 0, 0, {169}, 10, 10},
        {"page forward twice", 25, 10, 0, 0, {169, 169}, 20, 20},
        {"page forward wraps", 25, 10, 0, 0, {169, 169, 169}, 0, 0},
        {"page back wraps", 25, 10, 0, 0, {168}, 20, 20},
        {"no wrap: page back on the first page", 25, 10, ORXGFX_LIST_NO_WRAP, 3, {168}, 0, 3},
        {"no wrap: page forward on the last page", 25, 10, ORXGFX_LIST_NO_WRAP, 22, {169}, 20, 22},
        {"one page: paging does nothing", 10, 10, 0, 4, {168, 169}, 0, 4},
        {"one page: up from the first item", 10, 10, 0, 0, {24}, 0, 9},
        {"row focus: right acts as down", 25, 10, ORXGFX_LIST_ROW_FOCUS, 0, {27, 27}, 0, 2},
        {"row focus: left acts as up", 25, 10, ORXGFX_LIST_ROW_FOCUS, 5, {26}, 0, 4},
        {"a multiple of the rows wraps to the last full page", 20, 10, 0, 0, {24}, 10, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORXTEST_ResetUi();
        Ui([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
            ORXGFX_Cntrl* list = StoredList(dlg, ListDesc(c.items, c.rows, c.style));
            ASSERT_NE(list, ORXGFX_NO_CNTRL);
            // Sets the starting row before the first draw, which gives the list the focus and so
            // lets it receive the keys.
            ORXGFX_SetListFocusRow(list, c.start, 0);
            ORXGFX_DrawDialog(dlg);
            for (u32 k : c.keys) ORXGFX_KeyHandling(dlg, ORXGFX_CLASS_KEY_DOWN, k);
            EXPECT_EQ(Top(list), c.top);
            EXPECT_EQ(Row(list), c.row);
        });
    }
}

TEST_F(ListTest, ColumnsScrollByOneAndWrapToTheNextRow) {
    // Four columns of 100 fit into the 400 pixels of the list. The array is static, so the lambda
    // can use it without a capture.
    static const u16 widths[12] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_Cntrl* list = StoredList(dlg, ListDesc(5, 5, 0, 12, widths));
        ORXGFX_DrawDialog(dlg);
        for (int i = 0; i < 3; ++i) ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_RIGHT);
        EXPECT_EQ(Col(list), 3u);
        // Columns scroll one at a time, unlike rows, which turn by whole pages. The selected table
        // column becomes 4 while the focus stays in the fourth column on screen, index 3.
        ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_RIGHT);   // past the fourth visible column
        EXPECT_EQ(Col(list), 4u);
        EXPECT_EQ(ORXGFX_GetListCtrlActualFocusRowCol(list) & 0xFFFF, 3u) << "the columns scrolled, focus stays on screen";
        // Seven more steps lead from column 4 to 11, the last of twelve. One further step goes on
        // to the next row at column 0, and left from there returns to the end of the row before.
        for (int i = 0; i < 7; ++i) ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_RIGHT);
        EXPECT_EQ(Col(list), 11u);
        ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_RIGHT);   // the last table column
        EXPECT_EQ(Row(list), 1u);
        EXPECT_EQ(Col(list), 0u);
        ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_LEFT);    // back from the first column
        EXPECT_EQ(Row(list), 0u);
        EXPECT_EQ(Col(list), 11u);
    });
}

TEST_F(ListTest, FocusMovesSendCellEventsAndTheKeyCallCarriesRowAndColumn) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_Cntrl* list = StoredList(dlg, ListDesc(25, 10, 0));
        ORXGFX_DrawDialog(dlg);
        ORXTEST_HookCalls().clear();
        ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_DOWN);
        std::vector<u32> events;
        for (const ORXTEST_HookCall& h : ORXTEST_HookCalls()) events.push_back(h.event);
        // The order matters: a call with event 4 comes before the move, the two cell events 11 and
        // 12 follow, and a second call with event 4 closes the key. That last call already carries
        // the new position, whereas the key call of an edit field carries the cursor from before
        // the key.
        EXPECT_EQ(events, (std::vector<u32>{4, 11, 12, 4}));
        EXPECT_EQ(ORXTEST_HookCalls().back().value, 1u << 16) << "row 1, column 0, after the key";
        EXPECT_EQ(ORXTEST_HookCalls().back().id, list->ui2Id);
    });
}

TEST_F(ListTest, FocusedCellIsDrawnInTheFocusColourAndRemovedAgain) {
    u32 first = 0, second = 0, firstAfter = 0, secondAfter = 0;
    Ui([&] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        StoredList(dlg, ListDesc(25, 10, 0));
        ORXGFX_DrawDialog(dlg);
        // At x = 440 the short row text has ended, so the sample shows the cell's background. y =
        // 55 lies in the first slot (50 to 69) and y = 75 in the second (70 to 89).
        first = Px(440, 55);
        second = Px(440, 75);
        ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_DOWN);
        firstAfter = Px(440, 55);
        secondAfter = Px(440, 75);
    });
    EXPECT_EQ(first, kFocus);
    EXPECT_EQ(second, kBg);
    EXPECT_EQ(firstAfter, kBg);
    EXPECT_EQ(secondAfter, kFocus);
}

TEST_F(ListTest, SetFocusRowTurnsToItsPage) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_Cntrl* list = StoredList(dlg, ListDesc(40, 10, 0));
        // The page is found by rounding the row down to a multiple of the 10 slots: row 25 gives
        // top row 20 and slot 5. Rows 20 to 29 share that page, so 27 does not move it. This works
        // before the dialog was drawn.
        ORXGFX_SetListFocusRow(list, 25, 0);
        EXPECT_EQ(Top(list), 20u);
        EXPECT_EQ(ORXGFX_GetListCtrlActualFocusRowCol(list) >> 16, 5u);
        ORXGFX_SetListFocusRow(list, 27, 0);
        EXPECT_EQ(Top(list), 20u) << "a row on the current page keeps the page";
        ORXGFX_SetListFocusRow(list, 3, 0);
        EXPECT_EQ(Top(list), 0u);
    });
}

TEST_F(ListTest, InsertRowCutsLongTextsAndRefusesOutsideTheTable) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        // ListDesc returns a temporary, which lives until the end of this statement and so can be
        // passed by address to the call.
        ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &static_cast<const ORXGFX_CntrlDesc&>(ListDesc(3, 3, 0, 2)));
        const std::string longText(100, 'x');
        EXPECT_EQ(ORXGFX_InsertRow(list, 1, 1, reinterpret_cast<const u8*>(longText.c_str()), 17, nullptr), 0);
        u8 buf[ORXGFX_CELL_TEXT_SIZE];
        ORXGFX_GetListCntrlText(list, 1, 1, buf);
        // A cell keeps 63 characters and the terminating zero; the rest of the 100 is dropped
        // without an error.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), std::string(63, 'x'));
        // The table has rows 0 to 2 and columns 0 and 1, so row 3 and column 2 are the first
        // values outside.
        EXPECT_EQ(ORXGFX_InsertRow(list, 3, 0, buf, 17, nullptr), ORX_BAD_PARAM);
        EXPECT_EQ(ORXGFX_InsertRow(list, 0, 2, buf, 17, nullptr), ORX_BAD_PARAM);
        EXPECT_EQ(ORXGFX_InsertRow(nullptr, 0, 0, buf, 17, nullptr), ORX_BAD_PARAM);
        // ORXGFX_SetCntrlText and ORXGFX_GetCntrlText take no row or column; for a list they work
        // on the focused cell, so the focus is set first.
        ORXGFX_SetListFocusRow(list, 1, 0);
        EXPECT_EQ(ORXGFX_SetCntrlText(list, reinterpret_cast<const u8*>(longText.c_str()), 0), 0);
        ORXGFX_GetCntrlText(list, buf);
        EXPECT_EQ(strlen(reinterpret_cast<char*>(buf)), 63u) << "the focused cell, cut to its buffer";
        ORXGFX_CntrlDesc dup = ListDesc(3, 3, 0);
        EXPECT_EQ(ORXGFX_CreateListControl(dlg, &dup), ORXGFX_NO_CNTRL) << "duplicate id";
        ORXGFX_CntrlDesc low = ListDesc(3, 3, 0);
        // An id of its own, so that the refusal can only come from the height of 10 against a row
        // height of 20 and not from a duplicate id.
        low.ui2Id = 9;
        low.stRect.height = 10;
        EXPECT_EQ(ORXGFX_CreateListControl(dlg, &low), ORXGFX_NO_CNTRL) << "lower than its row height";
    });
}

// Virtual handler: the rows it was asked for.
std::vector<u32> gAsked;
u32 RowHandler(ORXGFX_Dlg*, u16, u32 row, u32 column, u32, u32, ORXGFX_VirtCell* cell) {
    // Notes each requested row in order. The list is global, so a test clears it before the step
    // whose requests it wants to see.
    gAsked.push_back(row);
    snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "Virtual %u", row);
    cell->ui4Flags = 17;
    return 0;
}

TEST_F(ListTest, VirtualListFollowingItsContentShowsOnlyItsItems) {
    Ui([] {
        gAsked.clear();
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        // There is room for 8 slots but only 3 items. Following the content cuts the slots to 3,
        // so the draw must ask for rows 0, 1 and 2 once each and for nothing beyond the items.
        ORXGFX_CntrlDesc d = ListDesc(3, 8, ORXGFX_LIST_VIRTUAL | ORXGFX_LIST_FOLLOW_CONTENT);
        d.stList.pfVirtHandler = RowHandler;
        ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
        ORXGFX_DrawDialog(dlg);
        EXPECT_EQ(ORXGFX_GetNoOfFitItemsInList(list), 3u);
        EXPECT_EQ(gAsked, (std::vector<u32>{0, 1, 2}));
        ORXGFX_SetNoOfVirtItems(list, 200);
        EXPECT_EQ(ORXGFX_GetNoOfFitItemsInList(list), 8u) << "more items: the maximum slots";
        u8 buf[ORXGFX_CELL_TEXT_SIZE];
        // Cleared so that the first entry is the first request after the focus moves. With 8 slots
        // row 17 belongs to the page from 16 to 23, and filling that page starts at 16.
        gAsked.clear();
        ORXGFX_SetListFocusRow(list, 17, 1);
        ORXGFX_GetListCntrlText(list, 17, 0, buf);
        EXPECT_STREQ(reinterpret_cast<char*>(buf), "Virtual 17");
        EXPECT_EQ(gAsked.front(), 16u);
    });
}

TEST_F(ListTest, PerRowListWithoutHandlerDrawsEmptyRowsAndKeepsGoing) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        // The handler is left unset on purpose, so drawing and every key below have to cope with
        // rows that nobody fills. Row focus is asked for as well, and creation has to remove that
        // style.
        ORXGFX_CntrlDesc d = ListDesc(30, 5, ORXGFX_LIST_PER_ROW | ORXGFX_LIST_ROW_FOCUS, 12);
        d.stList.ui2WidthUnit = 30;
        ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
        ASSERT_NE(list, ORXGFX_NO_CNTRL);
        EXPECT_FALSE(list->ui4Style & ORXGFX_LIST_ROW_FOCUS) << "per-row lists focus cells";
        ORXGFX_DrawDialog(dlg);
        // Down twice, right and left stay within the first page of five rows. Page forward then
        // turns to the page that starts at row 5.
        for (u32 k : {25u, 25u, 27u, 26u, 169u}) ORXGFX_KeyHandling(dlg, 4, k);
        EXPECT_EQ(Top(list), 5u);
    });
}

// A per-row handler: cells of 100 units each, so that the 400-pixel list cuts the eighth.
u32 SpanHandler(ORXGFX_Dlg*, u16, u32 row, u32 column, u32, u32, ORXGFX_VirtCell* cell) {
    snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%u/%u", row, column);
    cell->ui4Span = 100;
    return 0;
}

TEST_F(ListTest, PerRowCellsTakeTheirSpanAndTheLastIsCutAtTheEdge) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc d = ListDesc(10, 5, ORXGFX_LIST_PER_ROW, 12);
        d.stList.ui2WidthUnit = 60;   // 12 columns of 60 units over 400 pixels
        d.stList.pfVirtHandler = SpanHandler;
        ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
        ORXGFX_DrawDialog(dlg);
        const ORXGFX_ListData* l = static_cast<const ORXGFX_ListData*>(list->pvKindData);
        // At least one cell is needed, since the last one is read at index n - 1 below.
        ASSERT_GT(l->pui2CellsPerRow[0], 0);
        const ORXGFX_ListCell* cells = l->ppstRows[0];
        const u16 n = l->pui2CellsPerRow[0];
        // 100 x 400 / 720 is 55.6, cut to 55 pixels. Seven cells use 700 of the 720 units, so the
        // eighth gets only the remaining 20 and must end exactly at x = 50 + 400 = 450.
        EXPECT_EQ(cells[0].stRect.width, 55) << "100 units of 720 units over 400 pixels";
        EXPECT_EQ(n, 8);
        EXPECT_EQ(cells[n - 1].stRect.x + cells[n - 1].stRect.width, 450) << "the last cell ends at the list's edge";
        EXPECT_EQ(ORXGFX_GetListCtrlCurSelRowCol(list), 0u);
    });
}

ORXGFX_CntrlDesc ScrollDesc(u8 arrowHeight) {
    // Position and height stay 0, as the list that takes the bar places it and gives it its
    // height. Only the width of 12 and the thumb width of 8 are set here.
    ORXGFX_CntrlDesc sd = ORXTEST_Desc(0, {0, 0, 12, 0});
    sd.ui4BgColour = 0xFF404040;
    sd.stScroll.ui4ThumbWidth = 8;
    sd.stScroll.ui4ThumbColour = 0xFFFFFF00;
    sd.stScroll.ui1ArrowHeight = arrowHeight;
    return sd;
}

// 30 rows of 10 pixels in a 100-pixel list, with the bar 4 pixels to its right.
ORXGFX_CntrlDesc ThirtyRowsWithBar(ORXGFX_Cntrl* bar) {
    // Ten rows fit on a page, so the 30 rows make three pages, starting at rows 0, 10 and 20.
    ORXGFX_CntrlDesc d = ORXTEST_Desc(1, {50, 50, 300, 100}, ORXGFX_LIST_SCROLL_BAR);
    d.stList.ui2Items = 30;
    d.stList.ui2RowHeight = 10;
    d.stList.ui2Columns = 1;
    d.stList.pstScrollBar = bar;
    d.stList.ui1ScrollGap = 4;
    return d;
}

TEST_F(ListTest, ScrollThumbSizeAndPagePosition) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc sd = ScrollDesc(5);
        // The bar is created before the list, because the list's description points to it.
        ORXGFX_Cntrl* bar = ORXGFX_CreateScrollCtrl(dlg, &sd);
        ASSERT_NE(bar, ORXGFX_EDIT_REFUSED);
        ORXGFX_Cntrl* list = StoredList(dlg, ThirtyRowsWithBar(bar));
        const ORXGFX_ScrollData* s = static_cast<const ORXGFX_ScrollData*>(bar->pvKindData);
        // The list has moved the bar next to itself: x = 50 + 300 + 4 = 354, and y = 50 + 5, below
        // the upper arrow. The thumb, 8 of 12 pixels wide, is centred at 354 + 2 = 356.
        EXPECT_EQ(bar->stRect.x, 354);
        EXPECT_EQ(bar->stRect.y, 55);
        // The track is 100 less two arrows of 5, so 90 pixels. Each of the 20 rows beyond the
        // first page moves the thumb by 4 pixels, which takes 80 and leaves 10 for the thumb
        // itself.
        EXPECT_EQ(s->stThumb.height, 100 - 2 * 5 - 80);
        EXPECT_EQ(s->stThumb.width, 8);
        EXPECT_EQ(s->stThumb.x, 356);
        const i32 y0 = s->stThumb.y;
        ORXGFX_DrawDialog(dlg);
        ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_PAGE_FORWARD);
        // One page is 10 rows of 4 pixels, so 40. The second page brings the thumb to 55 + 80, and
        // with its height of 10 it ends at 145, which is the lower end of the track.
        EXPECT_EQ(s->stThumb.y - y0, 40);
        EXPECT_EQ(Px(358, s->stThumb.y + 2), 0xFFFFFF00u);
        ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_PAGE_FORWARD);
        EXPECT_EQ(s->stThumb.y + s->stThumb.height, bar->stRect.y + bar->stRect.height) << "the last page ends at the bottom";
        ORXGFX_KeyHandling(dlg, 4, ORXGFX_KEY_PAGE_FORWARD);
        EXPECT_EQ(s->stThumb.y, y0);
        (void)list;
    });
}

// Keys place the thumb from the bar's y plus R x t, and with a bordered bar also the list's
// border width further down; wraps put it at the ends of the track.
TEST_F(ListTest, KeysPlaceTheThumbWithTheListsBorderBesideABorderedBar) {
    // A page is worth 40 pixels here, as above. Beside a bordered bar 3 more are added, which is
    // the list's border width; the bar's own width of 1 would give 41. Page forward, up and down
    // goes through rows 10, 9 and 10 and so ends on the second page. Both ends of the track are
    // reached without that addition.
    struct Case {
        const char* name;
        u32 barStyle;
        std::vector<u32> keys;
        i32 fromBarTop;      // -1: at the bottom of the track
    } cases[] = {
        {"page forward, plain bar", 0, {ORXGFX_KEY_PAGE_FORWARD}, 40},
        {"page forward, bordered bar", ORXGFX_STYLE_BORDER, {ORXGFX_KEY_PAGE_FORWARD}, 40 + 3},
        {"down from the last slot, bordered bar", ORXGFX_STYLE_BORDER, {ORXGFX_KEY_PAGE_FORWARD, ORXGFX_KEY_UP, ORXGFX_KEY_DOWN}, 40 + 3},
        {"up from the first slot of page 2, bordered bar", ORXGFX_STYLE_BORDER, {ORXGFX_KEY_PAGE_FORWARD, ORXGFX_KEY_PAGE_FORWARD, ORXGFX_KEY_UP}, 40 + 3},
        {"page back wraps to the bottom", ORXGFX_STYLE_BORDER, {ORXGFX_KEY_PAGE_BACK}, -1},
        {"up from the first item wraps to the bottom", ORXGFX_STYLE_BORDER, {ORXGFX_KEY_UP}, -1},
        {"page forward wraps to the top", ORXGFX_STYLE_BORDER, {ORXGFX_KEY_PAGE_FORWARD, ORXGFX_KEY_PAGE_FORWARD, ORXGFX_KEY_PAGE_FORWARD}, 0},
        {"down from the last item wraps to the top", ORXGFX_STYLE_BORDER, {ORXGFX_KEY_UP, ORXGFX_KEY_DOWN}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORXTEST_ResetUi();
        Ui([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
            ORXGFX_CntrlDesc sd = ScrollDesc(5);
            sd.ui4Style = c.barStyle;
            // Set for the plain bar as well, since only the border style decides whether the bar
            // counts as bordered.
            sd.ui1BorderWidth = 1;
            ORXGFX_Cntrl* bar = ORXGFX_CreateScrollCtrl(dlg, &sd);
            ASSERT_NE(bar, ORXGFX_EDIT_REFUSED);
            ORXGFX_CntrlDesc d = ThirtyRowsWithBar(bar);
            d.ui1BorderWidth = 3;
            ORXGFX_Cntrl* list = StoredList(dlg, d);
            ASSERT_NE(list, ORXGFX_NO_CNTRL);
            const ORXGFX_ScrollData* s = static_cast<const ORXGFX_ScrollData*>(bar->pvKindData);
            EXPECT_EQ(s->stThumb.y, bar->stRect.y) << "creation starts at the track top";
            ORXGFX_DrawDialog(dlg);
            for (u32 k : c.keys) ORXGFX_KeyHandling(dlg, 4, k);
            // Measured from the bar's rectangle as the list has placed it, so the check does not
            // depend on where the borders moved the bar.
            const i32 expected = c.fromBarTop < 0 ? bar->stRect.y + bar->stRect.height - s->stThumb.height
                                                  : bar->stRect.y + c.fromBarTop;
            EXPECT_EQ(s->stThumb.y, expected);
        });
    }
}

TEST_F(ListTest, ScrollArrowsAreDrawnOnTheFirstDrawOnly) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc sd = ScrollDesc(10);
        sd.stScroll.ui4ArrowBgColour = 0xFF00FF00;
        sd.stScroll.pstUpImage = guacDownArrowIcon;
        sd.stScroll.pstDownImage = guacDownArrowIcon;
        ORXGFX_Cntrl* bar = ORXGFX_CreateScrollCtrl(dlg, &sd);
        ORXGFX_Cntrl* list = StoredList(dlg, ThirtyRowsWithBar(bar));
        ORXGFX_DrawDialog(dlg);
        // The box of the upper arrow lies directly above the bar, as high as the arrow height of
        // 10 and as wide as the bar.
        const ORXGFX_Rect up = {bar->stRect.x, bar->stRect.y - 10, bar->stRect.width, 10};
        EXPECT_NE(Px(up.x, up.y), 0xFF000000u) << "arrow box drawn";
        // Paints over the arrow with a marker colour. If the focus draw below repainted the
        // arrows, the blue would be gone.
        ORXGFX_FillRectangle(hVpHandle, &up, 0xFF0000FF, 0);
        ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_FOCUS);
        EXPECT_EQ(Px(up.x, up.y), 0xFF0000FFu) << "later draws keep what is there";
    });
}

}  // namespace
