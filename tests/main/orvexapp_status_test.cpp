// The status message on the whole box, through the box harness: the cable pulled and plugged
// back, a first start with nothing to tune, and a cable that flaps. Where the text lies comes
// from the box's own measures (dialog 133's text rectangle 70, y, 580 x 100, "No Signal !!"
// from y 263, every other text from y 193); goldens guard the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/acquisition_env.h"
#include "support/box_harness.h"
#include "support/gfx_screen.h"
#include "support/wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kBound = seconds(30);
// The bus's 200 ms passes and the start-up's pauses, ten times shorter.
constexpr unsigned kTimescale = 10;
constexpr uint32_t kHomeKhz = 306000;

constexpr i32 kTextLeft = 70, kTextWidth = 580;
constexpr i32 kNoSignalTop = 263, kOtherTop = 193;
constexpr i32 kLineHeight = 24;   // one line of the 17-pixel font
constexpr u32 kSomeText = 20;     // more white pixels than any stray edge: a drawn text

ORXTEST_Ink InkInLine(const std::vector<uint32_t>& screen, i32 top) {
    return ORXTEST_WhiteInk(screen, kTextLeft, top, kTextWidth, kLineHeight);
}

bool TextInLine(const std::vector<uint32_t>& screen, i32 top) { return InkInLine(screen, top).count > kSomeText; }

// The text stands in the line from `top`, centred about x 360, one line high, and the other
// text line of the box is empty.
void ExpectTextLine(const std::vector<uint32_t>& screen, i32 top, i32 otherTop) {
    const ORXTEST_Ink text = InkInLine(screen, top);
    EXPECT_GT(text.count, kSomeText);
    EXPECT_NEAR(text.Centre(), 360.0, 3.0);
    EXPECT_EQ(InkInLine(screen, top + kLineHeight).count, 0u) << "the text is more than one line high";
    EXPECT_EQ(InkInLine(screen, otherTop).count, 0u) << "white text in the other text line";
}

class StatusBoxTest : public ::testing::Test {
protected:
    void Start(ORXTEST_BoxOptions options) {
        options.timescale = kTimescale;
        box_.reset(new ORXTEST_Box(options));
        std::string why;
        ASSERT_TRUE(box_->Start(&why)) << why;
        ASSERT_TRUE(box_->WaitStartupDone()) << box_->Log() << box_->Output();
    }
    // A seeded box playing its home channel, with the screen it shows then and pool 9's blocks.
    void StartOnTheHomeChannel() {
        ORXTEST_BoxOptions options;
        options.eAdb = ORXTEST_ADB_SEEDED;
        ASSERT_NO_FATAL_FAILURE(Start(options));
        ASSERT_TRUE(box_->WaitStateWord("av", "0x200/0x201", kBound)) << box_->State();
        ASSERT_TRUE(box_->WaitStateWord("dialogs", "-", kBound)) << box_->State();
        before_ = box_->Screen();
        ASSERT_FALSE(before_.empty());
        poolNine_ = box_->PoolBlocks(9);
        ASSERT_GE(poolNine_, 0) << box_->Pools();
    }
    bool ScreenAsBefore() {
        return box_->WaitScreen([this](const std::vector<uint32_t>& s) { return s == before_; }, kBound);
    }
    // No more blocks than at the start: one that was on its way then may be gone since.
    bool PoolNineAtBaseline() {
        return ORXTEST_WaitUntil(
            [this] {
                const long blocks = box_->PoolBlocks(9);
                return blocks >= 0 && blocks <= poolNine_;
            },
            kBound);
    }
    std::unique_ptr<ORXTEST_Box> box_;
    std::vector<uint32_t> before_;
    long poolNine_ = -1;
};

TEST_F(StatusBoxTest, PulledCableShowsNoSignalAndPluggedBackTheScreenBefore) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheHomeChannel());
    ASSERT_TRUE(box_->Signal(false));
    std::vector<uint32_t> shown;
    ASSERT_TRUE(box_->WaitScreen([](const std::vector<uint32_t>& s) { return TextInLine(s, kNoSignalTop); }, kBound,
                                 &shown))
        << box_->Log();
    ExpectTextLine(shown, kNoSignalTop, kOtherTop);
    EXPECT_EQ(box_->StateWord("dialogs"), "133");
    std::string why;
    EXPECT_TRUE(box_->MatchGolden("box_no_signal", 2, &why)) << why;

    ASSERT_TRUE(box_->Signal(true));
    EXPECT_TRUE(box_->WaitStateWord("dialogs", "-", kBound)) << box_->State();
    EXPECT_TRUE(ScreenAsBefore()) << "the message left something behind";
    EXPECT_TRUE(PoolNineAtBaseline()) << box_->Pools() << ", " << poolNine_ << " before";
}

// Nothing stored and no carrier at 306,000 kHz: the database is empty and the tuner finds
// nothing, and of the two the empty database's message wins.
TEST_F(StatusBoxTest, FirstStartWithoutTheHomeCarrierShowsNoService) {
    ORXTEST_BoxOptions options;
    options.network = ORXTEST_NetworkWithout(ORXTEST_SampleNetworkDir(), kHomeKhz);
    ASSERT_FALSE(options.network.empty());
    ASSERT_NO_FATAL_FAILURE(Start(options));
    std::vector<uint32_t> shown;
    ASSERT_TRUE(box_->WaitScreen([](const std::vector<uint32_t>& s) { return TextInLine(s, kOtherTop); }, kBound,
                                 &shown))
        << box_->Log();
    ExpectTextLine(shown, kOtherTop, kNoSignalTop);
    EXPECT_EQ(box_->StateWord("dialogs"), "133");
    std::string why;
    EXPECT_TRUE(box_->MatchGolden("box_no_service", 2, &why)) << why;
}

// A hundred pulls and plugs as fast as the socket takes them: whatever the bus saw of them,
// once the cable stays in no message is left on the screen and every status copy has gone
// back into pool 9.
TEST_F(StatusBoxTest, CableFlappedAHundredTimesEndsWithNoMessage) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheHomeChannel());
    for (int flap = 0; flap < 100; ++flap) {
        ASSERT_TRUE(box_->Signal(false));
        ASSERT_TRUE(box_->Signal(true));
    }
    ASSERT_TRUE(box_->WaitStateWord("carrier", std::to_string(kHomeKhz), kBound)) << box_->State();
    EXPECT_TRUE(box_->WaitStateWord("dialogs", "-", kBound)) << box_->State();
    EXPECT_TRUE(ScreenAsBefore()) << box_->Log();
    // Many bus passes later nothing has come back.
    ORXTEST_LetTimePass(milliseconds(25 * 200 / kTimescale));
    EXPECT_EQ(box_->StateWord("dialogs"), "-") << "a message came back with the cable in";
    EXPECT_TRUE(box_->Screen() == before_) << "a message came back with the cable in";
    EXPECT_TRUE(PoolNineAtBaseline()) << box_->Pools() << ", " << poolNine_ << " before";
}

}  // namespace
