// The channel list in the real UI task: OK on a row plays that row's service (duplicate
// broadcast numbers included), the bouquet selector's steps and their counts, the restore at
// BACK, the favourite list, and the cells of the service list per flag set.
#include "screens/viewing/channel_list.h"

#include "app/ui_service_lists.h"
#include "db/nav_fixture.h"
#include "gfx/images.h"
#include "screens/viewing/genre_screens.h"
#include "screens/viewing/zap_fixture.h"
#include "support/wait_until.h"

#include <atomic>

namespace {

// Entry for a service that is itself a member of a bouquet. The tests vary only the service
// number, so On0(3) stands for the third stored service.
ORXDB_BouquetServiceEntry On0(u16 sid) { return ORXDB_BouquetServiceEntry{1, 100, sid, 0}; }
// Entry that names another bouquet by its id and leaves the service fields zero. Sub(20) inside
// bouquet 10 makes bouquet 20 a sub genre of it.
ORXDB_BouquetServiceEntry Sub(u16 id) { return ORXDB_BouquetServiceEntry{id, 0, 0, 0}; }

// Adds to the zapping fixture helpers that open the list in the UI task and read its controls. The
// dialog is looked up anew on each read, so no control pointer outlives a close.
class ChannelListTest : public ZapTest {
protected:
    // Does not check that the list came up, because a favourite list without favourites is
    // expected to stay closed. Tests that need the dialog check for it themselves.
    static void Open(u32 favourite) {
        InUi([favourite] { ORXAPP_CHANLIST_Dialog(favourite); });
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // Null while the list dialog is not open. Rows and FocusedRow pass the result straight on, so
    // call them only with the list on screen.
    static ORXGFX_Cntrl* Control(u16 id) {
        ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_LIST);
        return dlg ? ORXGFX_GetCntrlHande(dlg, id) : nullptr;
    }
    static u32 Rows() { return ORXGFX_GetNoOfVirtItems(Control(ORXAPP_CHANLIST_LIST)); }
    // The selection comes packed with the row in the upper 16 bits: 0x00020000 is row 2.
    static u16 FocusedRow(u16 id) { return (u16)(ORXGFX_GetListCtrlCurSelRowCol(Control(id)) >> 16); }
    // Stores five services and the given bouquets, and builds the bouquet table before the list is
    // opened. The first service is the watched one.
    void StoreFiveWithBouquets(const std::vector<NavBouquet>& bouquets) {
        StoreTv(5);
        StoreBouquets(bouquets);
        ORXDB_BuildBAT();
        Watch(0);
    }
};

TEST_F(ChannelListTest, OkPlaysTheRowsOwnServiceEvenWithDuplicateNumbers) {
    // Services 2 and 3 both carry channel number 2 from the broadcast.
    Store({{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}, {0, 3, 0, Net(2)}, {0, 4, 0, Net(3)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    Watch(0);
    Open(0);
    ASSERT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_LIST);
    ASSERT_EQ(FocusedRow(ORXAPP_CHANLIST_LIST), 0u);
    ExpectGolden("chanlist_full");
    Key(ORX_VK_KEY_DOWN);
    Key(ORX_VK_KEY_DOWN);
    ASSERT_EQ(FocusedRow(ORXAPP_CHANLIST_LIST), 2u);
    Key(ORX_VK_KEY_OK);
    // Index 2 is service 3, the second one with channel number 2. A lookup by number that took the
    // first match would end on index 1.
    EXPECT_EQ(Watched(), 2u);
    EXPECT_EQ(gbIsChListAvlive, 1u);
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_LIST) << "another service: the list stays";
    Key(ORX_VK_KEY_OK);
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID) << "the watched one again: the list closes";
    EXPECT_EQ(gbIsChListAvlive, 0u);
}

// Each case: the bouquets stored, the keys pressed on the selector, then the selector row,
// the genre mode (a record index, -1 for the full list) and the rows the list shows.
TEST_F(ChannelListTest, SelectorStepsWrapOverItsOwnRowsWithTheRebuiltCount) {
    struct Case {
        const char* what;
        std::vector<NavBouquet> bouquets;
        std::vector<u32> keys;
        u16 row;
        u32 genre;
        u32 rows;
    };
    // The bouquets hold two services and one, against five in the full list, so a row count left
    // over from the previous step shows up.
    const std::vector<NavBouquet> two = {{10, "Alpha", {On0(1), On0(2)}}, {20, "Beta", {On0(3)}}};
    // Records 0 to 3 are Top, Sub1, Sub2 and Solo, but only Top and Solo get selector rows, after
    // row 0 for the full list. LEFT from row 0 therefore lands on row 2, whose genre mode is
    // record index 3.
    const std::vector<NavBouquet> nested = {
        {10, "Top", {Sub(20), Sub(30)}, 2}, {20, "Sub1", {On0(1)}}, {30, "Sub2", {On0(2)}}, {40, "Solo", {On0(4)}}};
    const Case cases[] = {
        {"row 1 is main bouquet 0", two, {ORX_VK_KEY_RIGHT}, 1, 0, 2},
        {"row 2 is main bouquet 1", two, {ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT}, 2, 1, 1},
        {"RIGHT on the last row is the full list", two, {ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT}, 0,
         ORXDB_ALL_GENRES, 5},
        {"LEFT on row 0 is the last bouquet", two, {ORX_VK_KEY_LEFT}, 2, 1, 1},
        {"sub genres are no selector rows", nested, {ORX_VK_KEY_LEFT}, 2, 3, 1},
        {"the full list again counts all services", nested, {ORX_VK_KEY_LEFT, ORX_VK_KEY_RIGHT}, 0,
         ORXDB_ALL_GENRES, 5},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework runs the first SetUp and the last TearDown, so the loop runs the pair
        // only between cases. Each case then opens the list without the modes left by the one
        // before.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        StoreFiveWithBouquets(c.bouquets);
        Open(0);
        ASSERT_EQ(Rows(), 5u);
        for (u32 key : c.keys) Key(key);
        EXPECT_EQ(FocusedRow(ORXAPP_GENRE_SELECTOR), c.row);
        EXPECT_EQ(ORXDB_GetCurrentGenreMode(), c.genre);
        EXPECT_EQ(Rows(), c.rows);
        // The side keys leave the focus on the selector, so a following DOWN first enters the
        // service list.
        EXPECT_EQ(ORXGFX_GetFocusInId(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_LIST)),
                  (u16)ORXAPP_GENRE_SELECTOR);
    }
}

TEST_F(ChannelListTest, BackRestoresTheOpeningModesUnlessAServiceWasChosen) {
    struct Case {
        const char* what;
        bool choose;
        u32 genre;
        u32 build;
    };
    // Beta is record 1, so a chosen service leaves genre 1 and the bouquet build in force, while
    // mere browsing returns to the full list.
    const Case cases[] = {{"browsed only", false, ORXDB_ALL_GENRES, ORXDB_BUILD_NORMAL},
                          {"a service chosen", true, 1, ORXDB_BUILD_BOUQUET}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        StoreFiveWithBouquets({{10, "Alpha", {On0(1), On0(2)}}, {20, "Beta", {On0(3), On0(4)}}});
        Open(0);
        Key(ORX_VK_KEY_LEFT);   // Beta
        if (c.choose) {
            Key(ORX_VK_KEY_DOWN);   // into the list
            Key(ORX_VK_KEY_DOWN);
            // The watched service is not in Beta, so this OK switches and leaves the list open for
            // the BACK below.
            Key(ORX_VK_KEY_OK);
        }
        Key(ORX_VK_KEY_BACK);
        EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
        EXPECT_EQ(ORXDB_GetCurrentGenreMode(), c.genre);
        EXPECT_EQ(ORXDB_GetCurrentBuildMode(), c.build);
        EXPECT_EQ(genCurGenType, -1);
    }
}

TEST_F(ChannelListTest, OpensOnTheWatchedRowOfTheBouquetInUse) {
    StoreFiveWithBouquets({{10, "Alpha", {On0(1), On0(2)}}, {20, "Beta", {On0(3), On0(4)}}});
    // Set before opening, since the dialog takes its selector row and its services from the mode
    // it finds.
    ASSERT_EQ(ORXDB_SetBuildMode(ORXDB_BUILD_BOUQUET, 1, 255, 1), 0);
    Watch(1);
    Open(0);
    EXPECT_EQ(FocusedRow(ORXAPP_GENRE_SELECTOR), 2u) << "record 1 is main bouquet 1, selector row 2";
    EXPECT_EQ(Rows(), 2u);
    EXPECT_EQ(FocusedRow(ORXAPP_CHANLIST_LIST), 1u);
    ExpectGolden("chanlist_bouquet");
}

TEST_F(ChannelListTest, TheFavouriteListNeedsFavourites) {
    StoreTv(3);
    Open(1);
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    ORXTEST_ResetUi();
    // The only service put in a favourite group, hence the single row expected below.
    Store({{0, 9, 0, Net(9), 0, ORXFUN_FAVOURITE_GROUP1}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    Watch(0);
    Open(1);
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_LIST);
    EXPECT_EQ(Rows(), 1u);
    ExpectGolden("chanlist_favourite");
    Key(ORX_VK_KEY_RIGHT);   // no bouquet steps in the favourite list
    EXPECT_EQ(Rows(), 1u);
    Key(ORX_VK_KEY_EXIT);
    EXPECT_EQ(ORXDB_GetCurrentFavMode(), 255u) << "the favourite mode of the opening";
}

// The dormant popup: the favourite groups answer the row + 1, the sort orders the row, and the
// closing keys 138.
TEST_F(ChannelListTest, ThePopupAnswersByItsKind) {
    struct Case {
        u32 kind;
        std::vector<u32> keys;
        u32 result;
        const char* golden;
    };
    // The first two cases both answer 2 from different rows: the favourites from row 1 plus one,
    // the sort orders from row 2 as it is.
    const Case cases[] = {
        {ORXAPP_CHANLISTPOPUP_FAVOURITES, {ORX_VK_KEY_DOWN, ORX_VK_KEY_OK}, 2, "chanlist_popup_favourites"},
        {ORXAPP_CHANLISTPOPUP_SORT, {ORX_VK_KEY_DOWN, ORX_VK_KEY_DOWN, ORX_VK_KEY_OK}, 2, nullptr},
        {ORXAPP_CHANLISTPOPUP_SORT, {ORX_VK_KEY_BACK}, ORXAPP_CHANLISTPOPUP_CANCELLED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ORXTEST_ResetUi();
        // 0xFFFF is none of the expected answers, so it marks a popup that has not returned yet.
        std::atomic<u32> result{0xFFFF};
        const ORXGFX_Rect rect = {192, 150, 200, 304};
        // Posted without waiting, because the call returns only once the popup closes and the keys
        // that close it come from this thread. The rectangle and kind are copied into the task,
        // and the answer is written back through the reference.
        ORXTEST_PostToUi([&result, rect, kind = c.kind] { result = ORXAPP_CHANLISTPOPUP_Dialog(&rect, kind); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_LIST_POPUP);
        if (c.golden) ExpectGolden(c.golden);
        for (u32 key : c.keys) ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_WaitUntil([&] { return result.load() != 0xFFFF; }, std::chrono::seconds(10)));
        EXPECT_EQ(result.load(), c.result);
    }
}

// Cells of list 11 per flag set: the number by the channel-numbering setting, the name, and the
// lock, favourite and scrambled marks.
TEST_F(ChannelListTest, CellsShowTheMarksOfTheirFlags) {
    // A null image means that the cell must stay without that mark.
    struct Row {
        u8 flags;
        u32 fav;
        const ORXGFX_Img *lock, *mark, *scrambled;
    };
    const Row rows[] = {
        {0, 0, nullptr, nullptr, nullptr},
        {ORXDB_SVC_FLAG_LOCKED, 0, guacLockIcon, nullptr, nullptr},
        {ORXDB_SVC_FLAG_SCRAMBLED, 0, nullptr, nullptr, guacScrambledIcon},
        {ORXDB_SVC_FLAG_LOCKED | ORXDB_SVC_FLAG_SCRAMBLED, ORXFUN_FAVOURITE_GROUP1, guacLockIcon, guacFavListIcon,
         guacScrambledIcon},
    };
    std::vector<NavService> services;
    for (u16 i = 0; i < 4; ++i) services.push_back({0, (u16)(i + 1), 0, Net((u16)(40 + i)), rows[i].flags, rows[i].fav});
    Store(services);
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    ORXDB_SetCurrentServiceMode(0);
    u16 count = 0;
    // Builds the rows that the cell handler reads, which lets the test ask for cells without
    // opening the dialog.
    ASSERT_EQ(ORXFUN_ServiceListBuildHandling(0, &count, 0), 0u);
    // The cell starts zeroed, so text or an image that the handler does not set reads as empty or
    // null.
    auto cell = [](u32 row, u32 column) {
        ORXGFX_VirtCell c = {};
        ORXAPP_CHANLIST_DialogServiceListVirtualHandler(nullptr, ORXAPP_CHANLIST_LIST, row, column, 0, 0, &c);
        return c;
    };
    for (u32 r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        // Numbers are padded to three digits: 40 reads "040".
        EXPECT_EQ(std::string((const char*)cell(r, 0).aui1Text), "0" + std::to_string(40 + r));
        EXPECT_EQ(std::string((const char*)cell(r, 1).aui1Text), "S" + std::to_string(r + 1));
        // Images are compared by address. Lock, favourite and scrambled each have their own
        // column, so the last row can show all three at once.
        EXPECT_EQ(cell(r, 2).pstImage, rows[r].lock);
        EXPECT_EQ(cell(r, 3).pstImage, rows[r].mark);
        EXPECT_EQ(cell(r, 4).pstImage, rows[r].scrambled);
    }
    // Rows run from 0 to 3, so row 4 is the first one past the end and must give empty text.
    EXPECT_EQ(cell(4, 1).aui1Text[0], 0u) << "no row past the services";
    // Freed only after the last cell call, as the handler reads the built list.
    ORXFUN_FreeServiceListBuildHandlingMemory();
}

}  // namespace
