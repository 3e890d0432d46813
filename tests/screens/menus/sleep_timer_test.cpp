// The sleep timer popup in the real UI task: the value it applies for OK, the five idle seconds
// and the keys that step it, BACK and EXIT leaving a running sleep time alone, where its label
// and value lie, and goldens of "Off" and "45 Min".
#include "screens/menus/sleep_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/app_timescale.h"
#include "app/countdown_timers.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "platform/hal/key_table.h"
#include "screens/menus/shot_golden.h"
#include "support/box_harness.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"

namespace {

bool White(u32 argb) { return (argb & 0xFFFFFFu) == 0xFFFFFFu; }

// White pixels of the screen inside a rectangle.
u32 WhiteIn(const std::vector<u32>& screen, i32 x0, i32 y0, i32 w, i32 h) {
    u32 n = 0;
    for (i32 y = y0; y < y0 + h; ++y)
        for (i32 x = x0; x < x0 + w; ++x) n += White(screen[y * ORXGFX_SCREEN_WIDTH + x]);
    return n;
}

class SleepTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        ORXFUN_UpdateIRDSleepTmr(0);
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        ORXFUN_UpdateIRDSleepTmr(0);
    }
    static void Open() {
        u32 rc = 99;
        ASSERT_TRUE(ORXTEST_RunInUi([&rc] { rc = ORXAPP_SLEEPTIMER_Dialog(); }));
        ASSERT_EQ(rc, 0u);
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_SLEEP_TIMER);
    }
    static void Keys(const std::vector<u32>& keys) {
        for (u32 k : keys) ASSERT_EQ(ORXTEST_PostKey(k), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    static bool Open_() { return ORXGFX_GetActiveDlgCtrlId(0) == (u32)ORXDLG_SLEEP_TIMER; }
};

TEST_F(SleepTimerTest, KeysChooseTheValueThatOkApplies) {
    struct Case {
        const char* what;
        std::vector<u32> keys;
        u32 mode;   // the sleep mode afterwards: row n is n x 15 minutes
        u16 seconds;
    };
    const Case cases[] = {
        {"RIGHT three times, OK: 45 minutes", {ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT, ORX_VK_KEY_OK}, 3,
         2700},
        {"the timer key steps as RIGHT", {156, 156, ORX_VK_KEY_OK}, 2, 1800},
        {"LEFT from Off wraps to 180 minutes", {ORX_VK_KEY_LEFT, ORX_VK_KEY_OK}, 12, 10800},
        {"UP and DOWN change nothing", {ORX_VK_KEY_UP, ORX_VK_KEY_DOWN, ORX_VK_KEY_UP, ORX_VK_KEY_OK}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXFUN_UpdateIRDSleepTmr(0);
        Open();
        Keys(c.keys);
        EXPECT_FALSE(Open_());
        EXPECT_EQ(ORXFUN_GetSleepTmrStatus(), c.mode);
        EXPECT_EQ(ORXFUN_GetIRDSleepTmrValue(), c.seconds);
    }
}

TEST_F(SleepTimerTest, BackAndExitLeaveARunningSleepTimeAlone) {
    for (u32 key : {ORX_VK_KEY_BACK, ORX_VK_KEY_EXIT}) {
        ORXFUN_UpdateIRDSleepTmr(4);
        Open();
        Keys({ORX_VK_KEY_RIGHT, key});
        EXPECT_FALSE(Open_());
        EXPECT_EQ(ORXFUN_GetSleepTmrStatus(), 4u) << key;
    }
}

// Opening shows "Off" whatever runs, so five idle seconds cancel a running sleep time.
TEST_F(SleepTimerTest, FiveIdleSecondsApplyTheShownValue) {
    ORXFUN_UpdateIRDSleepTmr(4);
    const auto opened = std::chrono::steady_clock::now();
    Open();
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return !Open_(); }, std::chrono::seconds(15)));
    EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(4000) / ORXAPP_TimeScale());
    EXPECT_EQ(ORXFUN_GetSleepTmrStatus(), 0u);
}

TEST_F(SleepTimerTest, LabelAndValueWhereTheyBelong) {
    struct Case {
        std::vector<u32> keys;
        const char* golden;
    };
    const Case cases[] = {{{}, "sleep_timer_off"},
                          {{ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT}, "sleep_timer_45_min"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // The idle seconds that close the box are milliseconds at this program's time scale: the
        // box opens, and its keys and the screenshot are queued at once behind it, in the UI
        // task, so that the idle close comes after them; a machine too slow even for that
        // tries again (bounded).
        std::vector<u32> screen;
        for (int attempt = 0; attempt < 20 && screen.empty(); ++attempt) {
            ORXTEST_ResetUi();
            u32 rc = 99;
            ASSERT_TRUE(ORXTEST_RunInUi([&] {
                ORXTEST_ClearAllAreas();
                rc = ORXAPP_SLEEPTIMER_Dialog();
                for (u32 k : c.keys) ORXTEST_PostKey(k);
                ORXTEST_PostToUi([&screen] {
                    if (Open_()) screen = ORXTEST_Screen();
                });
            }));
            ASSERT_EQ(rc, 0u);
            ASSERT_TRUE(ORXTEST_SyncUi());
        }
        ASSERT_FALSE(screen.empty()) << "the box closed before every screenshot";
        // "Sleep Timer" in white from (391, 70) in its 105 x 40 cell; nothing white left of it.
        EXPECT_GT(WhiteIn(screen, 391, 70, 105, 40), 50u);
        EXPECT_EQ(WhiteIn(screen, 384, 70, 6, 40), 0u);
        // The value in the list cell at (513, 70), 120 x 40.
        EXPECT_GT(WhiteIn(screen, 513, 70, 120, 40), 20u);
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchShotWithGolden(screen, c.golden, &why)) << why;
    }
}

}  // namespace

// On the running box: BLUE, RIGHT arms 15 minutes once the popup's idle seconds run out, and
// with the application's waits divided by 10 the box goes to standby when they run out
// (90 seconds). The idle seconds shrink as well, to half a second: RIGHT is sent once the
// popup is seen open, and a key sent before that could reach the dispatch first.
TEST(SleepTimerBoxTest, AChosenTimeRunsOutIntoStandby) {
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_SEEDED;
    options.timescale = 10;
    ORXTEST_Box box(options);
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    ASSERT_TRUE(box.WaitStartupDone());
    ASSERT_TRUE(ORXTEST_WaitUntil([&box] { return box.StateWord("av") != "-"; }, std::chrono::seconds(20)));
    const std::string led = box.StateWord("led");
    // The start's channel banner takes the keys while it is up, and it may open only after a
    // first look finds no dialog; the remote may also still be refused while the box ends its
    // start. BLUE is sent again, each time with no dialog open, until the popup is seen open.
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        ASSERT_TRUE(box.WaitStateWord("dialogs", "-", std::chrono::seconds(20))) << box.State();
        ASSERT_TRUE(box.Press("BLUE"));
        opened = box.WaitStateWord("dialogs", "137", std::chrono::seconds(2));
    }
    ASSERT_TRUE(opened) << box.State();
    ASSERT_TRUE(box.Press("RIGHT"));
    ASSERT_TRUE(box.WaitStateWord("dialogs", "-", std::chrono::seconds(10))) << box.State();
    ASSERT_TRUE(box.WaitStateWord("av", "-", std::chrono::seconds(150))) << box.State() << box.Log();
    EXPECT_NE(box.StateWord("led"), led);
}
