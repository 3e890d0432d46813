// The help screen in the real UI task: the topic list, each page's lines at their places, the
// keys a page refuses, BACK to the same topic and the closing keys.
#include "screens/viewing/help_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "gfx/dialog_ids.h"
#include "gfx/list_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"

namespace {

class HelpMenuTest : public ::testing::Test {
protected:
    // Every test starts with the help list open and the focus on topic 0. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXAPP_HELPMENU_Dialog(); }));
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_HELP);
    }
    void TearDown() override { ORXTEST_ResetUi(); }
    static u32 Top() { return ORXGFX_GetActiveDlgCtrlId(0); }
    // Waits until the UI task has handled the key, so the caller can check its effect at once. A
    // failed ASSERT ends only this helper, not the test.
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // The selection is read in the UI task and carries the row in its upper 16 bits: 0x00020000 is
    // topic 2. If the call fails, the result is 0, which looks like the first topic, so only the
    // EXPECT reports it.
    static u32 FocusedTopic() {
        u32 packed = 0;
        EXPECT_TRUE(ORXTEST_RunInUi([&packed] {
            packed = ORXGFX_GetListCtrlCurSelRowCol(
                ORXGFX_GetCntrlHande(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_HELP), ORXAPP_HELPMENU_LIST_ID));
        }));
        return packed >> 16;
    }
    // The first row (from the top) with white ink in the page lines' column.
    static i32 FirstInkRow() {
        const std::vector<u32> screen = ORXTEST_Screen();
        for (i32 y = 80; y < 500; ++y)
            for (i32 x = ORXAPP_HELPMENU_LINE_X; x < ORXAPP_HELPMENU_LINE_X + 590; ++x)
                if ((screen[y * 720 + x] & 0xFFFFFFu) == 0xFFFFFFu) return y;
        return -1;
    }
};

// The page texts come from a plain lookup, so this test needs neither the fixture nor the UI task.
TEST(HelpMenuPages, LineCountsAndTheTextsAsTheyStand) {
    const u32 counts[ORXAPP_HELPMENU_TOPICS] = {5, 6, 10, 9, 3, 5, 8};
    for (u32 topic = 0; topic < ORXAPP_HELPMENU_TOPICS; ++topic) {
        u32 count = 0;
        ASSERT_NE(ORXAPP_HELPMENU_PageLines(topic, &count), nullptr);
        EXPECT_EQ(count, counts[topic]) << topic;
    }
    // Starts at 1 so that the 0 below proves the lookup writes the count even for a topic past the
    // last one.
    u32 count = 1;
    EXPECT_EQ(ORXAPP_HELPMENU_PageLines(ORXAPP_HELPMENU_TOPICS, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_STREQ(ORXAPP_HELPMENU_PageLines(2, &count)[6], "      to set Reminder by uisng UP/DOWN/LEFT/RIGHT Keys.");
    EXPECT_STREQ(ORXAPP_HELPMENU_PageLines(1, &count)[0],
                 "  1. To invoke Guide, press MENU key, select Edit option by navigating,");
}

TEST_F(HelpMenuTest, TheListShowsTheSevenTopics) {
    ORXGFX_VirtCell cell = {};
    // Entries count from 0 and the printed numbers from 1, so entry 6 carries the 7.
    ORXAPP_HELPMENU_DialogVirtualHandler(nullptr, ORXAPP_HELPMENU_LIST_ID, 6, 0, 0, 0, &cell);
    EXPECT_STREQ(reinterpret_cast<const char*>(cell.aui1Text), " 7.  How to search a Channel ?");
    EXPECT_EQ(FocusedTopic(), 0u);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("help_menu", 2, &why)) << why;
}

TEST_F(HelpMenuTest, EachPageStartsWhereItShouldAndTheTenLinePageHigher) {
    const struct {
        u32 downs;
        i32 firstY;
    } cases[] = {{0, ORXAPP_HELPMENU_FIRST_Y}, {2, ORXAPP_HELPMENU_TALL_PAGE_Y}, {6, ORXAPP_HELPMENU_FIRST_Y}};
    for (const auto& c : cases) {
        for (u32 i = 0; i < c.downs; ++i) Press(ORX_VK_KEY_DOWN);
        Press(ORX_VK_KEY_OK);
        EXPECT_EQ(gIsSecondHelpMenuActive, 1u);
        // The first line's glyphs lie inside its 30-pixel box.
        const i32 ink = FirstInkRow();
        EXPECT_GE(ink, c.firstY) << c.downs;
        EXPECT_LT(ink, c.firstY + 30) << c.downs;
        if (c.downs == 2) {
            std::string why;
            EXPECT_TRUE(ORXTEST_MatchGolden("help_menu_page3", 2, &why)) << why;
        }
        Press(ORX_VK_KEY_BACK);
        EXPECT_EQ(gIsSecondHelpMenuActive, 0u);
        EXPECT_EQ(FocusedTopic(), c.downs) << "BACK returns to its topic";
        // Brings the focus back to topic 0, from which the next case counts its presses. Without
        // it the last case would press DOWN six times from topic 2.
        for (u32 i = 0; i < c.downs; ++i) Press(ORX_VK_KEY_UP);
    }
}

TEST_F(HelpMenuTest, APageRefusesTheArrowsAndBackOnTheListOrExitCloses) {
    Press(ORX_VK_KEY_DOWN);
    Press(ORX_VK_KEY_OK);
    const std::vector<u32> page = ORXTEST_Screen();
    for (u32 key : {ORX_VK_KEY_UP, ORX_VK_KEY_DOWN, ORX_VK_KEY_LEFT, ORX_VK_KEY_RIGHT}) Press(key);
    // The whole screen is compared, so a refused arrow may not change a single pixel.
    EXPECT_TRUE(ORXTEST_Screen() == page);
    Press(ORX_VK_KEY_BACK);
    // Still topic 1, so the arrows did not move the focus of the list behind the page either.
    EXPECT_EQ(FocusedTopic(), 1u);
    Press(ORX_VK_KEY_BACK);
    EXPECT_NE(Top(), (u32)ORXDLG_HELP);
    // The second BACK closed the dialog, so it is opened again to show that EXIT closes it
    // straight from a page, without the stop at the list that BACK makes.
    ASSERT_TRUE(ORXTEST_RunInUi([] { ORXAPP_HELPMENU_Dialog(); }));
    Press(ORX_VK_KEY_OK);
    Press(ORX_VK_KEY_EXIT);
    EXPECT_NE(Top(), (u32)ORXDLG_HELP);
}

}  // namespace
