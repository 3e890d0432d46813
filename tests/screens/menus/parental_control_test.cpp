// The parental control screen in the real UI task: the look of each focused row, the
// channel-lock save with the menu lock it switches on, and the PIN change with its refusals.
#include "screens/menus/parental_control.h"

#include <string.h>

#include <chrono>
#include <initializer_list>
#include <string>

#include "app/service_switching.h"
#include "db/user_settings.h"
#include "gfx/images.h"
#include "gfx/string_ids.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/box_harness.h"
#include "support/gfx_screen.h"

namespace {

constexpr u32 kOn = 0, kOff = 1;
// Row r's control on screen: (400, 188 + 40 r), 120 x 40.
constexpr i32 kRowX = 400, kFirstRowY = 188, kRowStep = 40;

class ParentalControlTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StoreFour();
        ORXAPP_SetUserBoxDefaultPassword(ORXAPP_GetDefaultUserPassword());
        ORXAPP_UBSetChannelLock(kOn);
        ORXAPP_UBSetMenuLock(1);
    }
    void Open() {
        Ui([] { ORXAPP_INVOKE_PARENTAL_CTRL_Dlg(); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_PARENTAL_CONTROL);
    }
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    static void Type(const char* digits) {
        for (const char* d = digits; *d; ++d) Press(ORX_VK_KEY_0 + (u32)(*d - '0'));
    }
    static u32 FocusedRow() {
        u32 id = 0;
        EXPECT_TRUE(ORXTEST_RunInUi([&id] {
            id = ORXGFX_GetFocusInId(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_PARENTAL_CONTROL));
        }));
        const u16 ids[] = {ORXAPP_PARENTAL_CHANNEL_LOCK, ORXAPP_PARENTAL_OLD_PIN, ORXAPP_PARENTAL_NEW_PIN,
                           ORXAPP_PARENTAL_CONFIRM_PIN};
        for (u32 row = 0; row < 4; ++row)
            if (ids[row] == id) return row;
        return 99;
    }
    static std::string Pin() { return ORXAPP_GetUserBoxDefaultPassword(); }
};

TEST_F(ParentalControlTest, EachRowWhenFocusedCarriesTheRedBandAndItsLabelInBlack) {
    Open();
    // Complete each PIN row to reach the next one: the user PIN, then a new one twice.
    const char* entries[] = {"5860", "1111"};
    for (u32 row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        if (row == 1) Press(ORX_VK_KEY_DOWN);
        if (row >= 2) Type(entries[row - 2]);
        ASSERT_EQ(FocusedRow(), row);
        const std::vector<u32> screen = ORXTEST_Screen();
        const i32 y = kFirstRowY + kRowStep * (i32)row;
        // The band starts 220 pixels left of the control; the label inside it is black.
        u32 black = 0, white = 0;
        for (i32 yy = y + 5; yy < y + 35; ++yy) {
            for (i32 x = kRowX - 200; x < kRowX - 40; ++x) {
                const u32 p = screen[yy * 720 + x] & 0xFFFFFFu;
                black += p == 0;
                white += p == 0xFFFFFFu;
            }
        }
        EXPECT_GT(black, 20u) << "label in black";
        EXPECT_EQ(white, 0u);
        // The other rows' labels stay white.
        const i32 other = kFirstRowY + kRowStep * (i32)((row + 1) % 4);
        u32 otherWhite = 0;
        for (i32 yy = other + 5; yy < other + 35; ++yy)
            for (i32 x = kRowX - 200; x < kRowX - 40; ++x) otherWhite += (screen[yy * 720 + x] & 0xFFFFFFu) == 0xFFFFFFu;
        EXPECT_GT(otherWhite, 20u);
        const char* goldens[] = {"parental_control_row0", "parental_control_row1", "parental_control_row2",
                                 "parental_control_row3"};
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchGolden(goldens[row], 2, &why)) << why;
    }
}

TEST_F(ParentalControlTest, UpAndDownMoveOnlyBetweenTheFirstTwoRows) {
    Open();
    Press(ORX_VK_KEY_UP);
    EXPECT_EQ(FocusedRow(), 0u);
    Press(ORX_VK_KEY_DOWN);
    EXPECT_EQ(FocusedRow(), 1u);
    Press(ORX_VK_KEY_DOWN);
    EXPECT_EQ(FocusedRow(), 1u) << "the new PIN rows need the old PIN first";
    Press(ORX_VK_KEY_UP);
    EXPECT_EQ(FocusedRow(), 0u);
}

// Leaving with the channel-lock row changed or not, by OK, BACK or EXIT, answering the question.
TEST_F(ParentalControlTest, LeavingSavesAChangedChannelLockAndSwitchesTheMenuLockOn) {
    struct Case {
        const char* what;
        bool change;
        u32 key, answer;
        size_t questions;
        u32 channelLock, menuLock;
    };
    const Case cases[] = {
        {"OK saves without asking", true, ORX_VK_KEY_OK, 1, 0, kOff, 0},
        {"BACK asks, YES saves", true, ORX_VK_KEY_BACK, 1, 1, kOff, 0},
        {"EXIT asks, NO keeps everything", true, ORX_VK_KEY_EXIT, 0, 1, kOn, 1},
        {"unchanged asks nothing", false, ORX_VK_KEY_BACK, 1, 0, kOn, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        gBoxes.confirmAnswer = c.answer;
        Open();
        if (c.change) Press(ORX_VK_KEY_RIGHT);   // RIGHT on the channel-lock row: "Off"
        const u32 erases = ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_ERASE);
        Press(c.key);
        EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
        EXPECT_EQ(gBoxes.questions.size(), c.questions);
        EXPECT_EQ(ORXAPP_UBGetChannelLock(), c.channelLock);
        EXPECT_EQ(ORXAPP_UBGetMenuLock(), c.menuLock);
        EXPECT_EQ(ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_ERASE) > erases, c.channelLock == kOff);
    }
}

TEST_F(ParentalControlTest, PinChangeAcceptsTheUserOrMasterPinAndRefusesTheRest) {
    struct Case {
        const char* what;
        const char* old;
        const char* fresh;
        const char* confirmed;
        std::string pin;      // stored afterwards
        u32 popup;
        u32 rowAfter;
    };
    const Case cases[] = {
        {"user PIN", "5860", "1234", "1234", "1234", ORXSTR_PASSWORD_CHANGED, 0},
        {"master PIN", "4913", "2468", "2468", "2468", ORXSTR_PASSWORD_CHANGED, 0},
        {"confirmation differs", "5860", "1234", "1243", "5860", ORXSTR_WRONG_PASSWORD, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Open();
        Press(ORX_VK_KEY_DOWN);
        Type(c.old);
        ASSERT_EQ(FocusedRow(), 2u);
        Type(c.fresh);
        ASSERT_EQ(FocusedRow(), 3u);
        Type(c.confirmed);
        EXPECT_EQ(Pin(), c.pin);
        EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), c.popup);
        EXPECT_EQ(FocusedRow(), c.rowAfter);
        // A new PIN holds at once, also when the screen is then left with NO.
        gBoxes.confirmAnswer = 0;
        Press(ORX_VK_KEY_BACK);
        EXPECT_EQ(Pin(), c.pin);
    }
}

TEST_F(ParentalControlTest, AWrongOldPinEmptiesItsRowAndStays) {
    Open();
    Press(ORX_VK_KEY_DOWN);
    Type("0000");
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), (u32)ORXSTR_WRONG_PASSWORD);
    EXPECT_EQ(FocusedRow(), 1u);
    std::string text;
    Ui([&text] {
        u8 buffer[16] = {};
        ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_PARENTAL_CONTROL);
        ORXGFX_GetCntrlText(ORXGFX_GetCntrlHande(dlg, ORXAPP_PARENTAL_OLD_PIN), buffer);
        text = reinterpret_cast<const char*>(buffer);
    });
    EXPECT_EQ(text, "");
    EXPECT_EQ(Pin(), "5860");
}

TEST_F(ParentalControlTest, DecodingStopsWhileOpenAndRestartsAtExit) {
    ASSERT_EQ(ORXFUN_StartAudioVideo(1, 1, 0), 0);
    ORXSIM_AvplayState s;
    Open();
    ASSERT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
    EXPECT_EQ(s.ui4RunningChannels, 0u);
    ORXTEST_ResetUi();
    ASSERT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
    EXPECT_NE(s.ui4RunningChannels, 0u);
}

}  // namespace

namespace {

constexpr auto kBoxBound = std::chrono::seconds(30);

void Keys(const ORXTEST_Box& box, std::initializer_list<const char*> keys) {
    for (const char* key : keys) ASSERT_TRUE(box.Key(key));
}

// On the running box: Parental Guidence behind its own PIN, the channel lock switched Off and
// OK; from then on "Service Edit" asks the PIN too, and the master PIN passes. No PIN ever
// reaches the trace.
TEST(ParentalControlBoxTest, ChannelLockOffSwitchesTheMenuLockOn) {
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_SEEDED;
    ORXTEST_Box box(options);
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    ASSERT_TRUE(box.WaitStartupDone()) << box.Log();
    Keys(box, {"MENU"});
    ASSERT_TRUE(box.WaitStateWord("dialogs", "1", kBoxBound)) << box.State();
    Keys(box, {"RIGHT", "DOWN", "DOWN", "DOWN", "DOWN", "OK"});   // System, "Parental Guidence"
    ASSERT_TRUE(box.WaitStateWord("dialogs", "98,1", kBoxBound)) << box.State();
    Keys(box, {"5", "8", "6", "0"});
    ASSERT_TRUE(box.WaitStateWord("dialogs", "42,1", kBoxBound)) << box.State();
    Keys(box, {"RIGHT", "OK"});   // "Off", saved without a question
    ASSERT_TRUE(box.WaitStateWord("dialogs", "1", kBoxBound)) << box.State();

    Keys(box, {"LEFT", "LEFT", "DOWN", "DOWN", "OK"});   // Program, "Service Edit"
    ASSERT_TRUE(box.WaitStateWord("dialogs", "98,1", kBoxBound)) << box.State();
    Keys(box, {"4", "9", "1", "3"});
    ASSERT_TRUE(box.WaitStateWord("dialogs", "19,1", kBoxBound)) << box.State();
    const std::string log = box.Log();
    for (const char* pin : {"5860", "4913"}) EXPECT_EQ(log.find(pin), std::string::npos) << pin;
}

}  // namespace
