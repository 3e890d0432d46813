// The genre screens: the cell texts of both handlers at both levels, the decision handler that
// keeps the list from wrapping, the genre dialog with its two levels, and the bouquet numbering
// that the selector and the genre mode share.
#include "screens/viewing/genre_screens.h"

#include "app/ui_service_lists.h"
#include "db/db_facade.h"
#include "db/nav_fixture.h"
#include "screens/viewing/zap_fixture.h"

namespace {

// A bouquet entry that names a service: only the service id varies, and 1 to 5 match the five
// services the fixture stores.
ORXDB_BouquetServiceEntry On0(u16 sid) { return ORXDB_BouquetServiceEntry{1, 100, sid, 0}; }
// An entry that names another bouquet: the first field carries that bouquet's id, 40 or 50 below,
// and the rest stay zero.
ORXDB_BouquetServiceEntry Sub(u16 id) { return ORXDB_BouquetServiceEntry{id, 0, 0, 0}; }

class GenreScreensTest : public ZapTest {
protected:
    void SetUp() override {
        ZapTest::SetUp();
        StoreTv(5);
        // Main bouquets: "Alpha" (record 0), an unnamed one (record 1), "Top" (record 2) with
        // the sub genres "Kids" and an unnamed one (records 3 and 4).
        StoreBouquets({{10, "Alpha", {On0(1), On0(2)}},
                       {20, "", {On0(3)}},
                       {30, "Top", {Sub(40), Sub(50)}, 2},
                       {40, "Kids", {On0(4)}},
                       {50, "", {On0(5)}}});
        ORXDB_BuildBAT();
        Watch(0);
        // The list level and the hand-over flag are globals that outlive a test, so each test sets
        // them back to the main level.
        genGenreListLevel = 0;
        gbGenreHandOver = 0;
    }
    static std::string Cell(u32 entry, bool wide) {
        // The handlers are called directly, without an open dialog. The cell starts zeroed, so a
        // handler that writes nothing gives an empty string.
        ORXGFX_VirtCell c = {};
        if (wide) ORXAPP_GENRE_DlgVirtualHandler(nullptr, ORXAPP_GENRE_SELECTOR, entry, 0, 0, 0, &c);
        else ORXAPP_GENRE_SINGLE_COLUM_LIST_DlgVirtualHandler(nullptr, ORXAPP_GENRE_SELECTOR, entry, 0, 0, 0, &c);
        return (const char*)c.aui1Text;
    }
};

TEST_F(GenreScreensTest, CellTextsOfBothLevels) {
    ORXAPP_GENRE_InitTVRadioServiceCnt();
    ASSERT_EQ(DBIF_GernreGetTotalCollectedBatNMain(), 3u);
    struct Case {
        u32 level, entry;
        const char *wide, *single;
    };
    // On level 0 "All TV" takes entry 0, so genre n stands at entry n + 1: the unnamed record 1 is
    // at entry 2 and gets its own index as its name. "Top" counts 0 because its entries name
    // bouquets, not services. Level 1 has no such first row, so "Kids" is entry 0. An entry past
    // the end gives an empty text.
    const Case cases[] = {
        {0, 0, "All TV   ( 5 )", "   All TV ( 5 )"},
        {0, 1, "Alpha   ( 2 )", "   Alpha ( 2 )"},
        {0, 2, "Bouquet Genre 1   ( 1 )", "   Bouquet Genre 1  ( 1 )"},
        {0, 3, "Top   ( 0 )", "   Top ( 0 )"},
        {0, 4, "", ""},
        {1, 0, "Kids  ( 0 )", "   Kids  ( 0 )"},
        {1, 1, "Sub Genre 1  ( 0 )", "   Sub Genre 1  ( 0 )"},
        {1, 2, "", ""},
    };
    // Level 1 needs its parent chosen first: both calls pick record 2, "Top", whose sub genres the
    // cells then show.
    gui2GenreMainBouquet = 2;
    ORXDB_BrowseSubGenreAuxInfo(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.entry));
        genGenreListLevel = c.level;
        EXPECT_EQ(Cell(c.entry, true), c.wide);
        EXPECT_EQ(Cell(c.entry, false), c.single);
    }
    ORXGFX_VirtCell other = {};
    ORXAPP_GENRE_DlgVirtualHandler(nullptr, 11, 0, 0, 0, 0, &other);
    EXPECT_EQ(other.aui1Text[0], 0u) << "only list 129 gets text";
}

TEST_F(GenreScreensTest, SelectorRowsAndTheGenreModeShareOneNumbering) {
    // "All TV" and the three main bouquets; the two sub genres are not counted.
    EXPECT_EQ(ORXAPP_GENRE_SelectorRows(), 4u);
    EXPECT_EQ(ORXAPP_GENRE_SelectorRowOfGenre(ORXDB_ALL_GENRES), 0u);
    EXPECT_EQ(ORXAPP_GENRE_SelectorRowOfGenre(0), 1u);
    EXPECT_EQ(ORXAPP_GENRE_SelectorRowOfGenre(2), 3u);
    // Row 0 is also the answer for ORXDB_ALL_GENRES, so a caller cannot tell a sub genre from "All
    // TV" by the row alone.
    EXPECT_EQ(ORXAPP_GENRE_SelectorRowOfGenre(3), 0u) << "a sub genre has no selector row";
    char rows[4][ORXAPP_GENRE_ROW_TEXT_SIZE];
    ORXAPP_GENRE_FillBATList(rows, 4);
    EXPECT_STREQ(rows[0], "All TV ");
    EXPECT_STREQ(rows[1], "Alpha\t");
    EXPECT_STREQ(rows[3], "Top\t");
}

TEST_F(GenreScreensTest, TheDialogNeitherWrapsNorLeavesItsRows) {
    InUi([] { ORXAPP_GENRE_BatDlg(1); });
    ASSERT_EQ(TopDialog(), (u32)ORXDLG_GENRE);
    ExpectGolden("genre_dialog");
    ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_GENRE);
    ORXGFX_Cntrl* list = ORXGFX_GetCntrlHande(dlg, ORXAPP_GENRE_SELECTOR);
    // The answer 1 keeps a key from the list and 0 lets it through. With the focus on row 0, UP
    // would wrap to the end, so it is held back, and LEFT with it.
    EXPECT_EQ(ORXAPP_GENRE_DlgDecisionHandler(dlg, ORX_VK_KEY_UP), 1u);
    EXPECT_EQ(ORXAPP_GENRE_DlgDecisionHandler(dlg, ORX_VK_KEY_LEFT), 1u);
    EXPECT_EQ(ORXAPP_GENRE_DlgDecisionHandler(dlg, ORX_VK_KEY_RIGHT), 0u);
    EXPECT_EQ(ORXAPP_GENRE_DlgDecisionHandler(dlg, ORX_VK_KEY_DOWN), 0u);
    // Row 3 is the last of the four and also "Top", so the same focus serves the DOWN check and
    // the OK after it.
    InUi([list] { ORXGFX_SetListFocusRow(list, 3, 1); });
    EXPECT_EQ(ORXAPP_GENRE_DlgDecisionHandler(dlg, ORX_VK_KEY_DOWN), 1u) << "the last row";
    // OK on "Top" opens its sub genres in the same list.
    Key(ORX_VK_KEY_OK);
    EXPECT_EQ(genGenreListLevel, 1u);
    // The list handle from before OK is still valid, because the dialog stays and only its item
    // count changes, from 4 to 2.
    EXPECT_EQ(ORXGFX_GetNoOfVirtItems(list), 2u);
    u8 text[ORXGFX_CELL_TEXT_SIZE] = {};
    ORXGFX_GetListCntrlText(list, 0, 0, text);
    EXPECT_STREQ((const char*)text, "Kids ");
    // DOWN was refused on row 3 just before; it passes now, so the focus is no longer on the last
    // row.
    EXPECT_EQ(ORXAPP_GENRE_DlgDecisionHandler(dlg, ORX_VK_KEY_DOWN), 0u);
    // From the sub genres BACK closes the whole dialog; it does not go back to the main level.
    Key(ORX_VK_KEY_BACK);
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
}

TEST_F(GenreScreensTest, TheRefreshBuildsTheBouquetOfTheGenreMode) {
    // The last argument is the bouquet's record: 0 is "Alpha" with its two services, which the
    // count below must match. Later, 2 is "Top", which holds sub genres only.
    ASSERT_EQ(ORXDB_SetBuildMode(ORXDB_BUILD_BOUQUET, 1, 255, 0), 0);
    u32 refreshed = 9;
    InUi([&] { refreshed = ORXAPP_GENRELIST_DynamicListRefresh(0); });
    EXPECT_EQ(refreshed, 1u);
    EXPECT_EQ(DBIF_GetLastBouquetIndexNAll(), 0u);
    EXPECT_EQ(ORXFUN_GetTotalNoOfServicesForGivenServiceMode(0), 2u);
    ASSERT_EQ(ORXDB_SetBuildMode(ORXDB_BUILD_NORMAL, 1, 255, 2), 0);
    InUi([&] { refreshed = ORXAPP_GENRELIST_DynamicListRefresh(0); });
    EXPECT_EQ(refreshed, 0u) << "a bouquet of sub genres lists no services";
    // The copy is the channel list's, which frees it at its exit.
    ORXFUN_FreeServiceListBuildHandlingMemory();
}

}  // namespace
