// The STB information screen in the real UI task: the labels and version lines at their places,
// the closing keys, and the update keys, which restart the box only after an image was written
// and read back.
#include "screens/menus/stb_info.h"

#include <stdlib.h>

#include "gfx/list_controls.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/gfx_screen.h"

namespace {

// This initialiser runs before the test bodies, so the variable is in the environment before the
// UI code is exercised. The last argument 1 replaces an inherited value. setenv returns 0 on
// success, and SetUp asserts that result.
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "200", 1) == 0;

// The registered answer function captures nothing, so its return value and the record of its calls
// go through these globals. SetUp clears the two records; UpdateAnswers sets the result just
// before it registers the function.
i32 gUpdateResult = -1;
u32 gUpdateType = 0;
u32 gUpdates = 0;

// Screen tests open the dialog in the UI task, post keys and then read pixels, the top dialog and
// the sandbox's reboot counter. The update hook is process-wide state, so it is cleared both
// before and after each test.
class StbInfoTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(kTimeScaled);
        gUpdates = 0;
        gUpdateType = 0;
        ORXAPP_STBINFO_RegisterUpdateImages(nullptr);
    }
    void TearDown() override {
        // The hook is removed before the base fixture goes down, so the next test does not inherit
        // this one's answer.
        ORXAPP_STBINFO_RegisterUpdateImages(nullptr);
        MenuTest::TearDown();
    }
    // Registers a hook that counts its calls, keeps the image type it was given and returns the
    // wanted result. Calling it again replaces the result for the next key press.
    static void UpdateAnswers(i32 result) {
        gUpdateResult = result;
        ORXAPP_STBINFO_RegisterUpdateImages([](u32 type) {
            ++gUpdates;
            gUpdateType = type;
            return gUpdateResult;
        });
    }
    // The sync lets the UI task finish drawing before the caller reads pixels. A failing ASSERT
    // leaves this helper but not the test that called it.
    void Open() {
        Ui([] { ORXAPP_STBINFO_Dialog(0); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_STB_INFO);
    }
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // White text pixels inside a rectangle.
    static u32 WhiteIn(i32 x, i32 y, i32 w, i32 h) {
        // The mask drops the top byte, so the pixel's colour alone decides. The comparison adds 1
        // or 0 to the count, and the right and lower edges are exclusive.
        u32 n = 0;
        for (i32 yy = y; yy < y + h; ++yy)
            for (i32 xx = x; xx < x + w; ++xx) n += (Px(xx, yy) & 0xFFFFFFu) == 0xFFFFFFu;
        return n;
    }
    // Copies the update box's rectangle row by row. Two copies, taken before and after a key,
    // compare equal only when each pixel came back.
    static std::vector<u32> Box() {
        std::vector<u32> px;
        for (i32 y = ORXAPP_STBINFO_BOX_Y; y < ORXAPP_STBINFO_BOX_Y + ORXAPP_STBINFO_BOX_H; ++y)
            for (i32 x = ORXAPP_STBINFO_BOX_X; x < ORXAPP_STBINFO_BOX_X + ORXAPP_STBINFO_BOX_W; ++x) px.push_back(Px(x, y));
        return px;
    }
};

// The formatters are called directly, with no UI task. STREQ compares the spaces too, including
// those at the end. In the cases given, the RED line ends after the result and two spaces, while
// the BLUE line goes on with seven zeros.
TEST(StbInfoText, VersionAndResultLines) {
    char line[96];
    ORXAPP_STBINFO_HardwareLine(line, sizeof line);
    EXPECT_STREQ(line, "2.3.6.7       2011-2-10");
    ORXAPP_STBINFO_SoftwareLine(line, sizeof line);
    EXPECT_STREQ(line, "V1.1. 2. 5      Dec 18 2021[23:35:44] ");
    const struct {
        u32 key;
        i32 result;
        const char* text;
    } cases[] = {
        {ORX_VK_KEY_RED, -1, "UPDATED FILES- -1  "},
        {ORX_VK_KEY_RED, 1, "UPDATED FILES- 1  "},
        {ORX_VK_KEY_BLUE, -1, "UPDATED FILES- -1 0 0 0 0 0 0 0 "},
    };
    for (const auto& c : cases) {
        ORXAPP_STBINFO_ResultLine(c.key, c.result, line, sizeof line);
        EXPECT_STREQ(line, c.text);
    }
}

TEST_F(StbInfoTest, LabelsAndVersionLinesSitAtTheirPlaces) {
    Open();
    // "Hardware Version" at 100, 96 and its line at 270, 96; the software row 30 lower.
    for (i32 y : {ORXAPP_STBINFO_FIRST_Y, ORXAPP_STBINFO_FIRST_Y + ORXAPP_STBINFO_LINE_H}) {
        // More than 20 white pixels show that text was drawn in the cell; its exact shape is left
        // to the golden. The strip on the left runs from x 70 to 94 when the label starts at 100,
        // and has to hold no white at all.
        EXPECT_GT(WhiteIn(ORXAPP_STBINFO_LABEL_X, y, 160, 30), 20u) << y;
        EXPECT_GT(WhiteIn(ORXAPP_STBINFO_VALUE_X, y, 360, 30), 20u) << y;
        EXPECT_EQ(WhiteIn(ORXAPP_STBINFO_LABEL_X - 30, y, 25, 30), 0u) << "nothing left of the label";
    }
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("stb_info", 2, &why)) << why;
}

TEST_F(StbInfoTest, InfoBackAndExitCloseOtherColourKeysDoNothing) {
    // Each closing key gets a freshly opened screen. The other keys go first, so the check between
    // them shows that the screen was still up when the closing key arrived.
    for (u32 key : {ORX_VK_KEY_INFO, ORX_VK_KEY_BACK, ORX_VK_KEY_EXIT}) {
        Open();
        for (u32 other : {139u, 140u, 141u, 142u, 145u}) Press(other);
        EXPECT_EQ(Top(), (u32)ORXDLG_STB_INFO);
        Press(key);
        EXPECT_NE(Top(), (u32)ORXDLG_STB_INFO) << key;
    }
    EXPECT_EQ(gUpdates, 0u);
}

// The first two rows have no hook, so their result of -1 is just printed on failure. With a hook,
// 0 and -3 leave the box running and 1 restarts it, for both keys.
TEST_F(StbInfoTest, UpdateKeysRestartOnlyAfterAWrittenImage) {
    const struct {
        u32 key;
        bool hook;
        i32 result;
        bool restarts;
    } cases[] = {
        {ORX_VK_KEY_RED, false, -1, false},  {ORX_VK_KEY_BLUE, false, -1, false},
        {ORX_VK_KEY_RED, true, 0, false},    {ORX_VK_KEY_BLUE, true, -3, false},
        {ORX_VK_KEY_RED, true, 1, true},     {ORX_VK_KEY_BLUE, true, 1, true},
    };
    for (const auto& c : cases) {
        if (c.hook) UpdateAnswers(c.result);
        else ORXAPP_STBINFO_RegisterUpdateImages(nullptr);
        Open();
        const std::vector<u32> before = Box();
        // The request counter runs on over all rows, so each row compares with its own starting
        // value: the difference has to be 1 for a restart and 0 otherwise.
        const unsigned reboots = ORXSBX_RebootRequestCount();
        Press(c.key);
        EXPECT_EQ(ORXSBX_RebootRequestCount() - reboots, c.restarts ? 1u : 0u) << c.key << " " << c.result;
        EXPECT_EQ(Top(), (u32)ORXDLG_STB_INFO) << "the screen stays";
        EXPECT_TRUE(Box() == before) << "the area under the box is restored";
        // The handle of the saved background has to be back at its "nothing saved" value. Together
        // with the equal pixels, this shows that the box was taken down after the key.
        EXPECT_EQ(hGDISTBInfoImage, ORXGFX_NO_SAVED);
        if (c.hook) {
            EXPECT_EQ(gUpdateType, (u32)ORXAPP_STBINFO_APPLFS_IMAGE);
        }
        // Closes the screen so that the next row opens it anew, with its own hook and its own
        // picture of the box area.
        Press(ORX_VK_KEY_EXIT);
    }
}

TEST(StbInfoDormant, InfoColumnFormats) {
    char line[128];
    // 65 is 0x41 and 4 is 0x04, which gives "41.04".
    ORXAPP_STBINFO_InfoValue(7, line, sizeof line);
    EXPECT_STREQ(line, "41.04") << "hardware 65.4 in hexadecimal";
    ORXAPP_STBINFO_InfoValue(8, line, sizeof line);
    EXPECT_STREQ(line, "01.10 (Dec 18 2021)(23:35:44)");
    // The buffer still holds the software line from the call before, so an empty string here shows
    // that the function writes the terminator even when it has no value to give.
    ORXAPP_STBINFO_InfoValue(5, line, sizeof line);
    EXPECT_STREQ(line, "");
    ORXAPP_STBINFO_InfoValue(9, line, sizeof line);
    EXPECT_STREQ(line, "") << "the serial partition is never opened";
    EXPECT_EQ(GetTimeForSWVersion(), 0);
}

}  // namespace
