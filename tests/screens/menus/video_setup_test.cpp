// Video setup in the real UI task: each step reaches the display at once, the ring of 0 to
// 100 and its cell texts, the focus ring, and the save at the exit only when a value differs.
#include "screens/menus/video_setup.h"

#include "db/user_settings.h"
#include "gfx/list_controls.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/gfx_screen.h"

namespace {

// The four picture values start at 50, in the middle of their range. Tests change them with keys
// and compare three views: the stored setting, the simulated display and the text of the list
// cell. Flash writes are counted separately, because a step changes the display at once but is
// saved when the screen closes.
class VideoSetupTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The four setters share one signature, so a loop over the functions can give them all the
        // same value.
        for (auto set : {ORXAPP_UBSetBrightness, ORXAPP_UBSetContrast, ORXAPP_UBSetSaturation, ORXAPP_UBSetHue}) set(50);
    }
    void Open() {
        Ui([] { ORXAPP_INVOKE_VIDEOSETUP_Dlg(); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_VIDEO_SETTINGS);
    }
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    static ORXSIM_DispState Display() {
        ORXSIM_DispState d = {};
        EXPECT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
        return d;
    }
    // Reads the text of a row's value from the list handler. Each row is a list of its own with
    // one cell, so the control id selects the row: 33 is Brightness and 36 is Hue.
    static std::string Cell(u16 id) {
        std::string text;
        EXPECT_TRUE(ORXTEST_RunInUi([&text, id] {
            ORXGFX_VirtCell cell = {};
            ORXAPP_VIDEOSETUP_DlgVirtualHandler(nullptr, id, 0, 0, 0, 0, &cell);
            text = reinterpret_cast<const char*>(cell.aui1Text);
        }));
        return text;
    }
    static u32 Writes() { return ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_WRITE); }
};

TEST_F(VideoSetupTest, RightOnBrightnessReachesTheDisplayAtOnceAndExitSaves) {
    Open();
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("video_setup", 2, &why)) << why;
    // The 2-pixel white border along the dialog, and the red focus bar left of Brightness's
    // list that the row below does not have.
    for (i32 x : {125, 126}) EXPECT_EQ(Px(x, 300) & 0xFFFFFFu, 0xFFFFFFu) << x;
    // Rows are 38 pixels high, so the offset 19 hits the middle of Brightness's row and 38 + 19
    // the middle of the row below.
    EXPECT_NE(Px(150, ORXAPP_VIDEOSETUP_FIRST_Y + 19), Px(150, ORXAPP_VIDEOSETUP_FIRST_Y + 38 + 19));
    const u32 writes = Writes();
    Press(ORX_VK_KEY_RIGHT);
    EXPECT_EQ(Display().ui4Brightness, 51u) << "applied before any save";
    EXPECT_EQ(Cell(33), "51");
    // The display already shows 51, yet the write count has not moved; it grows after EXIT.
    EXPECT_EQ(Writes(), writes);
    Press(ORX_VK_KEY_EXIT);
    EXPECT_NE(Top(), (u32)ORXDLG_VIDEO_SETTINGS);
    EXPECT_GT(Writes(), writes);
    EXPECT_EQ(ORXAPP_GetUserboxInfo()->ui1Brightness, 51u);
}

// The contrast goes from 50 to 49 and back to 50. The check at the exit compares values, so two
// key presses that cancel out do not cause a write.
TEST_F(VideoSetupTest, AChangeUndoneBeforeLeavingWritesNothing) {
    Open();
    const u32 writes = Writes();
    Press(ORX_VK_KEY_DOWN);
    Press(ORX_VK_KEY_LEFT);
    EXPECT_EQ(ORXAPP_UBGetContrast(), 49u);
    Press(ORX_VK_KEY_RIGHT);
    Press(ORX_VK_KEY_OK);
    EXPECT_NE(Top(), (u32)ORXDLG_VIDEO_SETTINGS);
    EXPECT_EQ(Writes(), writes);
}

// LEFT from 0 gives 100 and RIGHT from 100 gives 0, so the ring has 101 values. Cells pad to two
// digits, 7 as "07", while 100 takes three.
TEST_F(VideoSetupTest, ValuesRunARingOfOneHundredAndOneWithTwoDigitCells) {
    const struct {
        u32 start, key, after;
        const char* cell;
    } cases[] = {
        {0, ORX_VK_KEY_LEFT, 100, "100"}, {100, ORX_VK_KEY_RIGHT, 0, "00"}, {99, ORX_VK_KEY_RIGHT, 100, "100"},
        {8, ORX_VK_KEY_LEFT, 7, "07"},    {50, ORX_VK_KEY_RIGHT, 51, "51"},
    };
    for (const auto& c : cases) {
        // The start value is set before the screen opens, so the one step that follows is the only
        // change made by a key.
        ORXAPP_UBSetHue(c.start);
        Open();
        Press(ORX_VK_KEY_UP);   // Hue, from Brightness
        Press(c.key);
        EXPECT_EQ(ORXAPP_UBGetHue(), c.after) << c.start;
        EXPECT_EQ(Cell(36), c.cell) << c.start;
        EXPECT_EQ(Display().ui4Hue, c.after) << c.start;
        Press(ORX_VK_KEY_BACK);
    }
}

TEST_F(VideoSetupTest, UpAndDownRunRoundTheFourRows) {
    Open();
    // UP from the first row wraps to row 3 and DOWN from there wraps back to 0. The next three
    // DOWNs visit each row in between, and the last one wraps again.
    const struct {
        u32 key;
        u8 row;
    } moves[] = {{ORX_VK_KEY_UP, 3}, {ORX_VK_KEY_DOWN, 0}, {ORX_VK_KEY_DOWN, 1}, {ORX_VK_KEY_DOWN, 2}, {ORX_VK_KEY_DOWN, 3},
                 {ORX_VK_KEY_DOWN, 0}};
    for (const auto& m : moves) {
        Press(m.key);
        EXPECT_EQ(gui1VideoSetupFocusRow, m.row);
        u16 focus = 0;
        // The screen's row variable and the focused control are two separate records. Both are
        // checked after each move, since they have to name the same row.
        Ui([&focus] { focus = ORXGFX_GetFocusInId(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_VIDEO_SETTINGS)); });
        EXPECT_EQ(focus, ORXAPP_VIDEOSETUP_FIRST_LIST + m.row);
    }
}

TEST_F(VideoSetupTest, ACloseAllStillSavesAChange) {
    Open();
    const u32 writes = Writes();
    Press(ORX_VK_KEY_RIGHT);
    // The dialog is closed by a call and not by a key, so the save has to come from the closing
    // itself.
    Ui([] { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); });
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_GT(Writes(), writes);
}

}  // namespace
