// The favourites edit screen in the real UI task over ten TV services: the member list's size
// and place by member count, adding and removing with the focus rules, the group steps, and
// the edit table written back after YES or revoked.
#include "screens/menus/favourites_edit.h"

#include "app/service_switching.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "gfx/string_ids.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/gfx_screen.h"

namespace {

// The dialog's place on the screen. Controls hold screen coordinates, so the tests subtract this
// origin to get positions inside the dialog.
constexpr ORXGFX_Rect kDialog = {50, 24, 630, 528};

// Fixture over a store of ten services. The dialog's state is read and changed inside the UI task,
// and keys are followed by a sync, so a check sees the key's full effect. An ASSERT in a helper
// ends only that helper; the test itself goes on.
class FavouritesEditTest : public MenuTest {
protected:
    // Ten TV services numbered 1 to 10; the first `members` are in group 1, service 10 in group 3.
    void StoreTen(u16 members) {
        std::vector<NavService> services;
        for (u16 n = 0; n < 10; ++n) {
            // Group g is bit g - 1, so 0x01 is group 1 and 0x04 is group 3. With three members,
            // services 1 to 3 have 0x01, service 10 has 0x04 and the rest have 0.
            const u32 fav = (n < members ? 0x01u : 0u) | (n == 9 ? 0x04u : 0u);
            services.push_back({0, (u16)(n + 1), 0, Net((u16)(n + 1)), 0, fav, 0, "Service " + std::to_string(n + 1)});
        }
        // The order matters: the services must be stored before the list is built and the edit
        // table filled.
        Store(services);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        ASSERT_EQ(ORXDB_FillFavInfoToEditInfoStruct(), 0);
        ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    }
    // Expects the call to return 1, and syncs before it looks at the top dialog.
    void Open() {
        u32 rc = 0;
        Ui([&rc] { rc = ORXAPP_FAV_EDIT_Dlg(); });
        ASSERT_EQ(rc, 1u);
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_FAVOURITES_EDIT);
    }
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    static u16 FocusId() {
        u16 id = 0;
        EXPECT_TRUE(ORXTEST_RunInUi(
            [&id] { id = ORXGFX_GetFocusInId(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_FAVOURITES_EDIT)); }));
        return id;
    }
    // The list packs its selection into one word with the row in the upper 16 bits, so 0x00020000
    // is row 2.
    static u32 FocusedRowOf(u16 id) {
        u32 row = 0;
        EXPECT_TRUE(ORXTEST_RunInUi([&row, id] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_FAVOURITES_EDIT);
            row = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, id)) >> 16;
        }));
        return row;
    }
    // Moves the row inside the service list but not the focus between the lists. OK acts on this
    // row only if the service list has the focus.
    static void FocusServiceRow(u16 row) {
        ASSERT_TRUE(ORXTEST_RunInUi([row] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_FAVOURITES_EDIT);
            ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_FAVEDIT_SERVICE_LIST), row, 1);
        }));
    }
    // RIGHT carries the focus from the service list to the member list, so this must be called
    // with the service list focused and at least one member present.
    static void FocusMemberRow(u16 row) {
        Press(ORX_VK_KEY_RIGHT);
        ASSERT_TRUE(ORXTEST_RunInUi([row] { ORXGFX_SetListFocusRow(ghFAVLVCtrl, row, 1); }));
    }
    // Reads the stored service, not the edit table. `n` counts from 0, so 5 is "Service 6".
    static u32 StoredFav(u16 n) { return Stored(n).ui4FavBits; }
};

// A row is 38 high and the list shows at most eight: 3 members give 114 and 9 give 304. An empty
// list keeps the height of one row. The middle stays at 276 in the dialog: 257 + 19, 219 + 57 and
// 124 + 152.
TEST_F(FavouritesEditTest, TheMemberListIsCentredByItsCount) {
    struct Case {
        u16 members;
        i32 y, height;
        const char* golden;
    };
    const Case cases[] = {{0, 257, 38, "favourites_edit_0"}, {3, 219, 114, "favourites_edit_3"},
                          {9, 124, 304, "favourites_edit_9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Takes the fixture down and up again by hand, so that each case starts with a closed
        // dialog and its own services.
        TearDown();
        SetUp();
        StoreTen(c.members);
        Open();
        EXPECT_EQ(ui2TotalNoOfFavServ, c.members);
        ASSERT_NE(ghFAVLVCtrl, ORXGFX_NO_CNTRL);
        EXPECT_EQ(ghFAVLVCtrl->stRect.y - kDialog.y, c.y);
        EXPECT_EQ(ghFAVLVCtrl->stRect.height, c.height);
        EXPECT_EQ(ghFAVLVCtrl->stRect.x - kDialog.x, 345);
        const std::vector<u32> screen = ORXTEST_Screen();
        // With no member the band is black with the white hint centred in it.
        u32 white = 0;
        // Column 395 is the list's left edge, 50 + 345. The count is checked only for the empty
        // list, as member names may be white as well.
        for (i32 y = 148 + 140; y < 148 + 164; ++y)
            for (i32 x = 395; x < 395 + 293; ++x) white += (screen[y * 720 + x] & 0xFFFFFFu) == 0xFFFFFFu;
        if (c.members == 0) {
            EXPECT_GT(white, 30u);
        }
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchGolden(c.golden, 2, &why)) << why;
    }
}

// Without members RIGHT leaves the focus where it is. Once OK has added one, LEFT goes to the
// member list and a second LEFT comes back, so the two lists form a ring.
TEST_F(FavouritesEditTest, LeftAndRightReachTheMembersOnlyWhenThereAreAny) {
    StoreTen(0);
    Open();
    Press(ORX_VK_KEY_RIGHT);
    EXPECT_EQ(FocusId(), ORXAPP_FAVEDIT_SERVICE_LIST);
    Press(ORX_VK_KEY_OK);   // adds service 1
    EXPECT_EQ(ui2TotalNoOfFavServ, 1u);
    Press(ORX_VK_KEY_LEFT);
    EXPECT_EQ(FocusId(), ORXAPP_FAVEDIT_FAV_LIST);
    Press(ORX_VK_KEY_LEFT);
    EXPECT_EQ(FocusId(), ORXAPP_FAVEDIT_SERVICE_LIST);
}

TEST_F(FavouritesEditTest, AddingAMemberTwiceChangesNothing) {
    StoreTen(3);
    Open();
    // Row 0 is service 1, already in the group, so the count stays 3. Row 5 is not, which makes it
    // 4 and the list one row taller.
    FocusServiceRow(0);
    Press(ORX_VK_KEY_OK);
    EXPECT_EQ(ui2TotalNoOfFavServ, 3u);
    FocusServiceRow(5);
    Press(ORX_VK_KEY_OK);
    EXPECT_EQ(ui2TotalNoOfFavServ, 4u);
    ASSERT_NE(ghFAVLVCtrl, ORXGFX_NO_CNTRL);
    EXPECT_EQ(ghFAVLVCtrl->stRect.height, 4 * 38);
}

// Removing member r of n: where the focus goes.
TEST_F(FavouritesEditTest, TheFocusAfterARemoval) {
    struct Case {
        u16 members, removed;
        u16 focus;
        u32 row;
    };
    const Case cases[] = {
        {3, 0, ORXAPP_FAVEDIT_FAV_LIST, 0},      // the first: row 0
        {3, 1, ORXAPP_FAVEDIT_FAV_LIST, 1},      // the one that becomes the last: the same row
        {3, 2, ORXAPP_FAVEDIT_FAV_LIST, 1},      // the last: the row before
        {1, 0, ORXAPP_FAVEDIT_SERVICE_LIST, 0},  // none left: the service list
    };
    // While members remain, the new row is the smaller of the removed row and the last remaining
    // one: removing row 2 of 3 leaves rows 0 and 1, so the focus goes to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " members, removed " << c.removed);
        TearDown();
        SetUp();
        StoreTen(c.members);
        Open();
        FocusMemberRow(c.removed);
        Press(ORX_VK_KEY_OK);
        EXPECT_EQ(ui2TotalNoOfFavServ, c.members - 1u);
        EXPECT_EQ(FocusId(), c.focus);
        // With no member left the focus is in the service list, so the case's row has no meaning
        // there and is not compared.
        if (c.focus == ORXAPP_FAVEDIT_FAV_LIST) {
            EXPECT_EQ(FocusedRowOf(ORXAPP_FAVEDIT_FAV_LIST), c.row);
        }
    }
}

// `enFav` holds the current group as a one-bit mask. It starts at 1, each FAV doubles it, and the
// eighth press wraps from 128 to 1. Only mask 4, with service 10, and mask 1, with the three
// members, have anything to count.
TEST_F(FavouritesEditTest, FavStepsThroughTheEightGroupsAndBack) {
    StoreTen(3);
    Open();
    std::vector<u32> masks;
    std::vector<u16> counts;
    for (int i = 0; i < 8; ++i) {
        Press(ORX_VK_KEY_FAV);
        masks.push_back(enFav);
        counts.push_back(ui2TotalNoOfFavServ);
    }
    EXPECT_EQ(masks, (std::vector<u32>{2, 4, 8, 16, 32, 64, 128, 1}));
    EXPECT_EQ(counts, (std::vector<u16>{0, 1, 0, 0, 0, 0, 0, 3}));
}

// Edits in several groups are held together until EXIT and settled by one question. YES takes
// service 1 from 0x01 to 0x00 and service 6 from 0x00 to 0x04; any other end keeps the stored
// bits. Service 10 is never edited and must keep 0x04.
TEST_F(FavouritesEditTest, LeavingWritesTheEditsAfterYesAndDropsThemOtherwise) {
    struct Case {
        const char* what;
        bool edit;
        u32 answer;
        size_t questions;
        u32 fav0, fav5, fav9;
    };
    const Case cases[] = {
        {"YES stores every group's edits", true, 1, 1, 0x00, 0x04, 0x04},
        {"NO drops them all", true, 0, 1, 0x01, 0x00, 0x04},
        {"no edit asks nothing", false, 1, 0, 0x01, 0x00, 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StoreTen(1);
        // The answer is prepared beforehand, because the question comes up while EXIT is being
        // handled.
        gBoxes.confirmAnswer = c.answer;
        Open();
        if (c.edit) {
            FocusMemberRow(0);
            Press(ORX_VK_KEY_OK);        // service 1 leaves group 1
            Press(ORX_VK_KEY_FAV);
            Press(ORX_VK_KEY_FAV);       // group 3
            // Removing the only member sent the focus back to the service list, so the next OK
            // adds a service and doesn't remove one.
            FocusServiceRow(5);
            Press(ORX_VK_KEY_OK);        // service 6 joins group 3
        }
        Press(ORX_VK_KEY_EXIT);
        EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
        EXPECT_EQ(gBoxes.questions.size(), c.questions);
        EXPECT_EQ(StoredFav(0), c.fav0);
        EXPECT_EQ(StoredFav(5), c.fav5);
        EXPECT_EQ(StoredFav(9), c.fav9);
        // Starts at 1 so that the 0 has to come from the call. Whether stored or dropped, the
        // edits must no longer be pending once the screen has closed.
        u32 modified = 1;
        ORXDB_IsFavModeModifiedInServiceList(&modified);
        EXPECT_EQ(modified, 0u);
    }
}

// `rc` starts at 1, so the 0 that means "not opened" must come from the call itself.
TEST_F(FavouritesEditTest, AnEmptyDatabaseOpensNothingAndDecodingReturnsAtExit) {
    u32 rc = 1;
    Ui([&rc] { rc = ORXAPP_FAV_EDIT_Dlg(); });
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), (u32)ORXSTR_DATABASE_EMPTY);

    StoreTen(2);
    // Decoding is started first, so that the zero channels seen while the screen is open show that
    // opening it stopped them.
    ASSERT_EQ(ORXFUN_StartAudioVideo(1, 1, 0), 0);
    Open();
    ORXSIM_AvplayState s;
    ASSERT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
    EXPECT_EQ(s.ui4RunningChannels, 0u);
    // The reset closes the screen, and its exit must start the channels again.
    ORXTEST_ResetUi();
    ASSERT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
    EXPECT_NE(s.ui4RunningChannels, 0u);
}

}  // namespace
