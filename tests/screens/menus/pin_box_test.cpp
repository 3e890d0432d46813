// The PIN box in the real UI task: which entries open it, the keys that close it and what they
// answer, the wrong-PIN pause, and the position icons that stand for the digits. Icon places
// come from the box's measures; goldens guard the rest of the look.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "app/app_timescale.h"
#include "db/user_settings.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/images.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/irrx.h"
#include "platform/hal/key_table.h"
#include "screens/menus/pin_box.h"
#include "screens/viewing/channel_banner.h"
#include "support/gfx_screen.h"
#include "modal_fixture.h"
#include "shot_golden.h"

namespace {

// The same factor as the other screen tests of this program: the 2-second pause takes 10 ms.
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "200", 1) == 0;

constexpr i32 kBoxX = 255, kBoxY = 208;
constexpr u32 kValid = ORXAPP_PASSWORD_VALID;

u32 Digit(char c) { return ORX_VK_KEY_0 + (u32)(c - '0'); }

std::vector<u32> Digits(const char* pin) {
    std::vector<u32> keys;
    for (const char* p = pin; *p; ++p) keys.push_back(Digit(*p));
    return keys;
}

u32 CentreOf(const ORXGFX_Img* image) {
    return image->aui4Pixels[(image->ui4Height / 2) * image->ui4Width + image->ui4Width / 2] & 0xFFFFFFu;
}

// The colour at the middle of position icon i on screen.
u32 IconCentre(const std::vector<u32>& screen, int i) {
    const i32 x = kBoxX + 34 + 40 * i + 16, y = kBoxY + 95 + 17;
    return screen[y * ORXGFX_SCREEN_WIDTH + x] & 0xFFFFFFu;
}

// Which positions show the filled icon; the rest must show the empty one.
std::vector<bool> FilledPositions(const std::vector<u32>& screen) {
    std::vector<bool> filled;
    for (int i = 0; i < 4; ++i) {
        const u32 c = IconCentre(screen, i);
        EXPECT_TRUE(c == CentreOf(guacPasswordUnlockIcon) || c == CentreOf(guacNewNFFocusIconBlack)) << i;
        filled.push_back(c == CentreOf(guacPasswordUnlockIcon));
    }
    return filled;
}

// The main area as drawn, alpha included: the box's middle is transparent, so that the picture
// shows through, and its prompt is black on it. Read in the UI task, which alone draws it.
std::vector<u32> AreaPixels() {
    const ORXGFX_Rect all = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    ORXGFX_SavedImg* copy = ORXGFX_GetImage(hVpHandle, &all, 0, 0);
    std::vector<u32> pixels;
    if (!copy) return pixels;
    pixels.assign(copy->pui4Pixels, copy->pui4Pixels + all.width * all.height);
    ORXGFX_FreeImage(copy);
    return pixels;
}

// The area over mid-grey, as a picture would show it, for the goldens.
std::vector<u32> OverGrey(const std::vector<u32>& area) {
    std::vector<u32> out(area.size());
    for (size_t i = 0; i < area.size(); ++i) {
        const u32 a = area[i] >> 24;
        u32 rgb = 0;
        for (int sh = 0; sh < 24; sh += 8) {
            const u32 c = (area[i] >> sh) & 0xFF;
            rgb |= ((c * a + 0x80 * (255 - a)) / 255) << sh;
        }
        out[i] = 0xFF000000u | rgb;
    }
    return out;
}

struct PromptInk {
    std::vector<u32> pixels;   // the prompt line (box x + 10, y + 22, 200, 40)
    i32 left = 720, right = -1;
    u32 count = 0;
};

PromptInk PromptOf(const std::vector<u32>& area) {
    PromptInk ink;
    for (i32 y = kBoxY + 22; y < kBoxY + 62; ++y) {
        for (i32 x = kBoxX + 10; x < kBoxX + 210; ++x) {
            const u32 argb = area[y * ORXGFX_SCREEN_WIDTH + x];
            ink.pixels.push_back(argb);
            if ((argb >> 24) < 0x80) continue;
            EXPECT_EQ(argb & 0xFFFFFFu, 0u) << "the prompt is black";
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ++ink.count;
        }
    }
    return ink;
}

double BlankWidth() {
    u16 w = 0, h = 0;
    ORXGFX_GetTextWidthHeight(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), reinterpret_cast<const u8*>(" "), &w, &h, 1);
    return w;
}

std::vector<u32> AreaInUi() {
    std::vector<u32> area;
    EXPECT_TRUE(ORXTEST_RunInUi([&area] { area = AreaPixels(); }));
    return area;
}

class PinBoxScreenTest : public ModalBoxTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kTimeScaled);
        ModalBoxTest::SetUp();
        ORXAPP_UserBoxInfo* ub = ORXAPP_GetUserboxInfo();
        memcpy(savedPin_, ub->acPin, sizeof savedPin_);
        snprintf(ub->acPin, sizeof ub->acPin, "%s", "5860");
        savedLock_ = ORXAPP_UBGetChannelLock();
        ORXAPP_UBSetChannelLock(0);   // On
        gbIsChanbanActive = 0;
        gbIsProgKeyPressed = 0;
    }
    void TearDown() override {
        memcpy(ORXAPP_GetUserboxInfo()->acPin, savedPin_, sizeof savedPin_);
        ORXAPP_UBSetChannelLock(savedLock_);
        gbIsChanbanActive = 0;
        gbIsProgKeyPressed = 0;
        ModalBoxTest::TearDown();
    }
    static std::shared_ptr<ORXTEST_ModalAnswer> Open(u32 force = 0) {
        return ORXTEST_OpenModal([force] { return ORXAPP_PASSWORD_Dialog(0, nullptr, force); });
    }
    static void Press(const std::vector<u32>& keys) {
        for (u32 k : keys) ORXTEST_PressKeys({k});
    }
    char savedPin_[ORXAPP_PIN_SIZE] = {};
    u32 savedLock_ = 0;
};

TEST_F(PinBoxScreenTest, TheChannelLockAndTheForceFlagDecideWhetherTheBoxShows) {
    ORXAPP_UBSetChannelLock(1);   // Off
    u32 result = 0;
    ASSERT_TRUE(ORXTEST_RunInUi([&result] { result = ORXAPP_PASSWORD_Dialog(0, nullptr, 0); }));
    EXPECT_EQ(result, kValid);
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    auto forced = Open(1);
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_PIN_BOX);
    Press({ORX_VK_KEY_BACK});
    ASSERT_TRUE(ORXTEST_ModalAnswered(*forced));
    EXPECT_EQ(forced->value.load(), (u32)ORX_VK_KEY_BACK);
}

TEST_F(PinBoxScreenTest, EntriesAndTheKeysThatCloseTheBox) {
    struct Case {
        const char* name;
        std::vector<u32> keys;
        u32 answer;         // 0: still open after the keys
        u32 progKey;
        u32 banner;
    };
    auto join = [](std::vector<u32> a, const std::vector<u32>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"the user PIN, no OK needed", Digits("5860"), kValid, 0, 0},
        {"the master PIN", Digits("4913"), kValid, 0, 0},
        {"OK before four digits does nothing", join(Digits("58"), {ORX_VK_KEY_OK}), 0, 0, 0},
        {"three digits and OK fail, four right ones pass", join(join(Digits("586"), {ORX_VK_KEY_OK}), Digits("5860")),
         kValid, 0, 0},
        {"LEFT and RIGHT do not move the cursor",
         {Digit('5'), ORX_VK_KEY_LEFT, Digit('8'), ORX_VK_KEY_RIGHT, Digit('6'), Digit('0')}, kValid, 0, 0},
        {"INFO, OK on one digit and GREEN keep it open", {ORX_VK_KEY_INFO, Digit('1'), ORX_VK_KEY_OK, ORX_VK_KEY_GREEN},
         0, 0, 0},
        {"UP", {ORX_VK_KEY_UP}, ORX_VK_KEY_UP, 0, 0},
        {"DOWN after digits", join(Digits("58"), {ORX_VK_KEY_DOWN}), ORX_VK_KEY_DOWN, 0, 0},
        {"MENU", {ORX_VK_KEY_MENU}, ORX_VK_KEY_MENU, 0, 0},
        {"EPG", {ORX_VK_KEY_EPG}, ORX_VK_KEY_EPG, 0, 0},
        {"EXIT", {ORX_VK_KEY_EXIT}, ORX_VK_KEY_EXIT, 0, 0},
        {"EXIT over the banner is the banner's", {ORX_VK_KEY_EXIT}, 0, 0, 1},
        {"BACK over the banner", {ORX_VK_KEY_BACK}, ORX_VK_KEY_BACK, 0, 1},
        {"VOL+", {ORX_VK_KEY_VOL_UP}, ORX_VK_KEY_VOL_UP, 0, 0},
        {"VOL-", {ORX_VK_KEY_VOL_DOWN}, ORX_VK_KEY_VOL_DOWN, 0, 0},
        {"CH+ marks the channel key", {ORX_VK_KEY_CH_UP}, ORX_VK_KEY_CH_UP, 1, 1},
        {"CH- marks the channel key", {ORX_VK_KEY_CH_DOWN}, ORX_VK_KEY_CH_DOWN, 1, 0},
        {"BLUE", {ORX_VK_KEY_BLUE}, ORX_VK_KEY_BLUE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbIsChanbanActive = c.banner;
        gbIsProgKeyPressed = 0;
        auto answer = Open();
        Press(c.keys);
        if (c.answer == 0) {
            EXPECT_FALSE(answer->done.load());
            EXPECT_EQ(TopDialog(), (u32)ORXDLG_PIN_BOX);
            gbIsChanbanActive = 0;
            Press({ORX_VK_KEY_BACK});
        }
        ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
        EXPECT_EQ(answer->value.load(), c.answer ? c.answer : (u32)ORX_VK_KEY_BACK);
        EXPECT_EQ(gbIsProgKeyPressed, c.progKey);
        EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    }
}

TEST_F(PinBoxScreenTest, KeyUpsAreNotDigits) {
    auto answer = Open();
    for (char c : std::string("5860")) {
        ORXTEST_PressKeys({Digit(c)});
        ASSERT_EQ(ORXTEST_PostKey(Digit(c), APPLCOM_CLASS_KEY_UP), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
    EXPECT_EQ(answer->value.load(), kValid);
}

// A wrong entry leaves no digit behind: after "1110" the three digits "586" and OK must not make
// the user PIN 5860 out of the old fourth digit, and the next digit starts a new entry.
TEST_F(PinBoxScreenTest, AWrongEntryStartsTheNextOneEmpty) {
    auto answer = Open();
    Press(Digits("1110"));
    Press(Digits("586"));
    Press({ORX_VK_KEY_OK});
    EXPECT_FALSE(answer->done.load());
    Press({Digit('0')});
    EXPECT_FALSE(answer->done.load()) << "a single digit after the failed OK completed an entry";
    Press(Digits("586"));   // "0586": wrong
    EXPECT_FALSE(answer->done.load());
    EXPECT_EQ(FilledPositions(ORXTEST_Screen()), std::vector<bool>(4, false));
    Press(Digits("5860"));
    ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
    EXPECT_EQ(answer->value.load(), kValid);
}

TEST_F(PinBoxScreenTest, ASecondBoxAnswersNotOpened) {
    auto first = Open();
    u32 second = 99;
    ASSERT_TRUE(ORXTEST_RunInUi([&second] { second = ORXAPP_PASSWORD_Dialog(0, nullptr, 1); }));
    EXPECT_EQ(second, ORXAPP_PASSWORD_NOT_OPENED);
    Press({ORX_VK_KEY_EXIT});
    ASSERT_TRUE(ORXTEST_ModalAnswered(*first));
}

TEST_F(PinBoxScreenTest, IdleAndTwoDigitsShowTheirPositions) {
    auto answer = Open();
    std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_EQ(FilledPositions(screen), std::vector<bool>(4, false));
    std::vector<u32> area = AreaInUi();
    const PromptInk prompt = PromptOf(area);
    ASSERT_GT(prompt.count, 50u) << "no prompt drawn";
    EXPECT_NEAR((prompt.left + prompt.right) / 2.0, kBoxX + 110, 3.0);
    // The middle of the box, prompt aside, is transparent: the picture shows through.
    EXPECT_EQ(area[(kBoxY + 80) * ORXGFX_SCREEN_WIDTH + kBoxX + 10] >> 24, 0u);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchShotWithGolden(OverGrey(area), "pin_box_idle", &why)) << why;
    Press(Digits("12"));
    screen = ORXTEST_Screen();
    EXPECT_EQ(FilledPositions(screen), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(ORXTEST_MatchShotWithGolden(OverGrey(AreaInUi()), "pin_box_two_digits", &why)) << why;
    Press({ORX_VK_KEY_EXIT});
    ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
}

// The message stands while the remote is refused, which brackets the pause exactly. The UI task
// is busy in the pause, so the test reads the composed screen, the copy that the UI task hands
// over under its lock at every update; in this program that copy is the main area as it stands,
// alpha included (checked on the idle box). The message's update comes before the remote is
// refused, so a copy taken once the refusal is seen is the message's or a later one; the only
// later one is the redraw after the pause, which empties every position, while the message's
// still shows the four entered. So the copy is told by its positions, and the remote read
// again after it shows the refusal lasting while the message stands. A busy machine may miss
// the short scaled pause, so the test enters wrong PINs until it has caught one (bounded).
TEST_F(PinBoxScreenTest, WrongPinShowsItsMessageForThePauseWithTheRemoteRefused) {
    auto answer = Open();
    const std::vector<u32> idleArea = AreaInUi();
    ASSERT_TRUE(ORXTEST_Screen() == idleArea) << "the composed screen is not the main area as drawn";
    const PromptInk idle = PromptOf(idleArea);
    std::vector<u32> during;
    // Made beforehand: the copy starts as soon as the refusal is seen and ends within the pause.
    std::vector<u32> screen(idleArea.size());
    for (int attempt = 0; attempt < 30 && during.empty(); ++attempt) {
        for (char c : std::string("1234")) ASSERT_EQ(ORXTEST_PostKey(Digit(c)), 0);
        if (ORXTEST_WaitUntil([] { return ORX_IRRX_IsRCUKeyEnabled() == 0; }, std::chrono::seconds(5),
                              std::chrono::milliseconds(0)) &&
            ORXGFX_CaptureScreen(screen.data()) == ORX_OK && ORX_IRRX_IsRCUKeyEnabled() == 0 &&
            FilledPositions(screen) == std::vector<bool>(4, true)) {
            during.swap(screen);
        }
        // Each attempt ends with the remote accepted again, so a refusal seen is the next one's.
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    ASSERT_FALSE(during.empty()) << "the pause was never caught";
    const PromptInk wrong = PromptOf(during);
    EXPECT_NE(wrong.pixels, idle.pixels) << "the prompt line did not change";
    EXPECT_GT(wrong.count, 50u);
    // Centred with its trailing blank: the ink sits half a blank left of the middle.
    EXPECT_NEAR((wrong.left + wrong.right) / 2.0, kBoxX + 110 - BlankWidth() / 2.0, 1.5);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchShotWithGolden(OverGrey(during), "pin_box_wrong", &why)) << why;
    // After the pause: the prompt again, every position empty, the box still open.
    EXPECT_EQ(PromptOf(AreaInUi()).pixels, idle.pixels);
    EXPECT_EQ(FilledPositions(ORXTEST_Screen()), std::vector<bool>(4, false));
    EXPECT_FALSE(answer->done.load());
    Press({ORX_VK_KEY_EXIT});
    ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
}

}  // namespace
