// The system options screen in the real UI task with a fake confirmation box: the lists in their
// rows, OK with and without a change, the question on BACK and EXIT, the aspect ratio reaching
// the video output at once, a language change closing every dialog.
#include "screens/menus/system_options.h"

#include "app/av_settings.h"
#include "db/user_settings.h"
#include "gfx/string_ids.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/chipsim/vo.h"
#include "platform/hal/av_player.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/gfx_screen.h"

namespace {

// Each test starts from known stored settings, opens the screen in the UI task and drives it with
// keys. Results are read in three places: the stored settings, the simulated video window and the
// count of flash writes. The fake box in gBoxes records the questions asked and gives the answer a
// test has set.
class SystemOptionsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ORXAPP_UBSetOSDlang(0);
        ORXAPP_UBSetLCNModeStatus(0);
        ORXAPP_UBSetAspectratio(0);
        ORXAPP_UBSetVIDMode(0);
        ORXAPP_UBSetNTSCPALMode(1);
        // The stored ratio and the one at the video output are separate states. Both are set to
        // option 0, so Aspect() reads 1 until a save changes the output.
        ASSERT_EQ(ORXAPP_SetAspectRatio(gui4AVInstHandle, 0), 0u);
    }
    void Open() {
        Ui([] { ORXAPP_INVOKE_USERPROFILE_Dlg(); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_SYSTEM_OPTIONS);
    }
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // The count keeps growing, so tests take it after opening the screen and compare with it
    // later. Writes made before that point do not disturb the result.
    static u32 Writes() { return ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_WRITE); }
    static u32 Aspect() {
        ORXSIM_VoWindowState w = {};
        EXPECT_TRUE(ORXSIM_VoGetWindow(hWin, &w));
        return w.stAttr.ui4AspectRatio;
    }
    // The focus is read inside the UI task, which handles the keys, so the read cannot fall in the
    // middle of a key. The local is captured by reference because the call returns after the
    // lambda has run.
    static u32 Focus() {
        u16 id = 0;
        EXPECT_TRUE(ORXTEST_RunInUi([&id] { id = ORXGFX_GetFocusInId(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_SYSTEM_OPTIONS)); }));
        return id;
    }
    // The aspect row: two DOWNs, then RIGHT to 16:9.
    static void ChooseWideAspect() {
        Press(ORX_VK_KEY_DOWN);
        Press(ORX_VK_KEY_DOWN);
        Press(ORX_VK_KEY_RIGHT);
    }
};

// The last row asks for a row number without options and expects a count of 0.
TEST(SystemOptionsOptions, CountsAndTextsOfEachRow) {
    const struct {
        u32 row, count;
        const char* first;
        const char* last;
    } cases[] = {
        {0, 2, "ENGLISH", "SPANISH"}, {1, 2, "Off", "On"}, {2, 3, "4:3", "Auto"}, {3, 8, "1080p[60Hz]", "480p[60Hz]"},
        {4, 2, "NTSC", "PAL"},        {5, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const char* texts[ORXAPP_USERPROFILE_MAX_OPTIONS] = {};
        // Starts at 99 so that an expected 0 has to be written by the function.
        u32 count = 99;
        ORXAPP_USERPROFILE_GetOption(c.row, &count, texts, 1);
        EXPECT_EQ(count, c.count) << c.row;
        // With a count of 0 there are no texts to compare, and the unsigned index count - 1 would
        // wrap far past the array.
        if (!c.count) continue;
        EXPECT_STREQ(texts[0], c.first) << c.row;
        EXPECT_STREQ(texts[c.count - 1], c.last) << c.row;
    }
}

TEST_F(SystemOptionsTest, OpensOnTheSettingsWithLanguageFocusedAndOkUnchangedSavesNothing) {
    Open();
    EXPECT_EQ(Focus(), (u32)ORXAPP_USERPROFILE_LANGUAGE_ID);
    // The focus bar spans from 220 pixels left of the list to 20 right of it on row 0 only.
    const i32 y0 = ORXAPP_USERPROFILE_FIRST_Y + 20, y1 = y0 + ORXAPP_USERPROFILE_ROW_H;
    // Both samples lie in the same column, 5 pixels inside the bar's left end, one on row 0 and
    // one a row lower. Their colours differ because the bar covers one of the two rows.
    EXPECT_NE(Px(ORXAPP_USERPROFILE_LIST_X - 215, y0), Px(ORXAPP_USERPROFILE_LIST_X - 215, y1));
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("system_options", 2, &why)) << why;
    const u32 writes = Writes();
    Press(ORX_VK_KEY_OK);
    EXPECT_NE(Top(), (u32)ORXDLG_SYSTEM_OPTIONS);
    EXPECT_EQ(Writes(), writes);
    EXPECT_TRUE(gBoxes.questions.empty());
}

TEST_F(SystemOptionsTest, WideAspectAndOkReachTheVideoOutputAndFlash) {
    Open();
    const u32 writes = Writes();
    // The choice stays inside the dialog until OK, so the output still shows the old ratio after
    // these keys.
    ChooseWideAspect();
    // The video output's words: 1 for 4:3, 2 for 16:9.
    EXPECT_EQ(Aspect(), 1u) << "not before the save";
    Press(ORX_VK_KEY_OK);
    EXPECT_EQ(Aspect(), 2u);
    // The setting stores the option's index, so 16:9 is 1 here while the video output calls it 2.
    EXPECT_EQ(ORXAPP_UBGetAspectratio(), 1u);
    EXPECT_GT(Writes(), writes);
    EXPECT_TRUE(gBoxes.questions.empty()) << "OK does not ask";
    EXPECT_EQ(ORXAPP_UBGetDebugModeStatus(), 0u);
}

// Answer 0 leaves the stored ratio at 0 and writes nothing; answer 1 stores option 1 and writes.
// The screen closes in both cases.
TEST_F(SystemOptionsTest, BackAndExitAskAndOnlyYesSaves) {
    const struct {
        u32 key, answer, aspect;
        bool written;
    } cases[] = {
        {ORX_VK_KEY_BACK, 0, 0, false},
        {ORX_VK_KEY_EXIT, 0, 0, false},
        {ORX_VK_KEY_BACK, 1, 1, true},
    };
    for (const auto& c : cases) {
        // Puts the ratio back so that the single RIGHT leads from option 0 to 1 in each row. The
        // answer is set before the key because the fake box is asked while the key is handled.
        ORXAPP_UBSetAspectratio(0);
        gBoxes.questions.clear();
        gBoxes.confirmAnswer = c.answer;
        Open();
        const u32 writes = Writes();
        ChooseWideAspect();
        Press(c.key);
        EXPECT_EQ(gBoxes.questions, std::vector<u32>{ORXSTR_DO_YOU_LIKE_TO_SAVE}) << c.key;
        EXPECT_NE(Top(), (u32)ORXDLG_SYSTEM_OPTIONS) << c.key;
        EXPECT_EQ(ORXAPP_UBGetAspectratio(), c.aspect) << c.key << " " << c.answer;
        EXPECT_EQ(Writes() > writes, c.written) << c.key << " " << c.answer;
    }
}

// The main menu is opened first, so a second dialog lies below the options. Closing the options
// screen alone would leave it on top, which the later check would show.
TEST_F(SystemOptionsTest, ALanguageChangeRefusedStillClosesEveryDialogAndAsksForTheBanner) {
    Ui([] { ORXAPP_VTRA_Mainmenu(); });
    ASSERT_TRUE(ORXTEST_SyncUi());
    Open();
    // Drops the calls recorded while the screens opened, so an earlier INFO key cannot pass for
    // the banner request.
    ORXTEST_TakeAppCalls();
    gBoxes.confirmAnswer = 0;
    Press(ORX_VK_KEY_RIGHT);   // SPANISH
    Press(ORX_VK_KEY_BACK);
    // The banner's key is posted while BACK is handled, behind the round trip of that press.
    ASSERT_TRUE(ORXTEST_SyncUi());
    // Top() gives 0xFFFF when no dialog is open.
    EXPECT_EQ(Top(), 0xFFFFu) << "the main menu closed too";
    EXPECT_EQ(ORXAPP_UBGetOSDlang(), 0u);
    bool banner = false;
    // Other calls may be recorded along with the wanted one, so the whole list is searched for an
    // INFO key that is not an exception.
    for (const ORXTEST_AppCall& call : ORXTEST_TakeAppCalls())
        banner = banner || (!call.exception && call.msg.code == ORX_VK_KEY_INFO);
    EXPECT_TRUE(banner) << "the channel banner is asked for";
}

TEST_F(SystemOptionsTest, ResolutionIsStoredWithoutChangingThePictureAndDownOnTvSystemWraps) {
    Open();
    // Language, channel number mode, aspect ratio, resolution: three steps down from the focused
    // first row.
    for (int i = 0; i < 3; ++i) Press(ORX_VK_KEY_DOWN);
    EXPECT_EQ(Focus(), (u32)ORXAPP_USERPROFILE_RESOLUTION_ID);
    Press(ORX_VK_KEY_DOWN);
    EXPECT_EQ(Focus(), (u32)ORXAPP_USERPROFILE_TV_SYSTEM_ID);
    Press(ORX_VK_KEY_DOWN);
    EXPECT_EQ(Focus(), (u32)ORXAPP_USERPROFILE_LANGUAGE_ID);
    // The first UP wraps from language to the TV system and the second reaches the resolution.
    // RIGHT then moves it from option 0 to 1, which OK stores.
    Press(ORX_VK_KEY_UP);
    Press(ORX_VK_KEY_UP);
    Press(ORX_VK_KEY_RIGHT);
    Press(ORX_VK_KEY_OK);
    EXPECT_EQ(ORXAPP_UBGetVIDMode(), 1u);
    EXPECT_EQ(Aspect(), 1u) << "still 4:3";
}

}  // namespace
