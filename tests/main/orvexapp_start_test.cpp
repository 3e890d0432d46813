// The start-up on the whole box, through the box harness: what a first start asks for, what
// a start on stored lists plays and shows, the keys on the running box, and starts after a
// damaged database or a power cut in the middle of the deferred save.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/acquisition_env.h"
#include "support/box_harness.h"
#include "support/wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kBound = seconds(30);
constexpr unsigned kTimescale = 10;
constexpr uint32_t kHomeKhz = 306000;
const char kHomePids[] = "0x200/0x201";      // Orvex One, logical channel number 1
const char kRadioPids[] = "-/0x231";         // Orvex Radio: no video, its audio
const char kScanRequested[] = "automatic scan requested";

// A box through its start-up, or null (the failure reported).
std::unique_ptr<ORXTEST_Box> StartBox(const ORXTEST_BoxOptions& options) {
    std::unique_ptr<ORXTEST_Box> box(new ORXTEST_Box(options));
    std::string why;
    if (!box->Start(&why)) {
        ADD_FAILURE() << why;
        return nullptr;
    }
    if (!box->WaitStartupDone()) {
        ADD_FAILURE() << "no start-up: " << box->Log() << box->Output();
        return nullptr;
    }
    return box;
}

// A MUTE taken by the box, and so everything that waited in the queues before it handled.
::testing::AssertionResult MuteToggles(const ORXTEST_Box& box) {
    const std::string before = box.StateWord("mute");
    const std::string after = before == "1" ? "0" : "1";
    if (!box.Key("MUTE")) return ::testing::AssertionFailure() << "no box to send MUTE to";
    if (!box.WaitStateWord("mute", after, kBound)) {
        return ::testing::AssertionFailure() << "MUTE not taken: " << box.State();
    }
    return ::testing::AssertionSuccess();
}

struct FirstStartCase {
    const char* name;
    bool homeCarrier;
    unsigned scanRequests;
};

// A first start asks for the automatic scan only when the home carrier locks; either way the
// remote's keys are taken once the start-up is through. The lock is read after the text's
// full second: a shortened wait would end before the tuner can lock.
TEST(OrvexappStartTest, FirstStartAsksForTheScanOnlyOnTheHomeCarrier) {
    const FirstStartCase cases[] = {
        {"home carrier in the network", true, 1},
        {"no carrier at 306,000 kHz", false, 0},
    };
    for (const FirstStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ORXTEST_BoxOptions options;
        if (!c.homeCarrier) options.network = ORXTEST_NetworkWithout(ORXTEST_SampleNetworkDir(), kHomeKhz);
        ASSERT_FALSE(options.network.empty() && !c.homeCarrier);
        std::unique_ptr<ORXTEST_Box> box = StartBox(options);
        if (!box) continue;
        // The boot decision posts its request before the start-up ends, so ahead of this key.
        EXPECT_TRUE(MuteToggles(*box));
        EXPECT_EQ(box->TraceCount(kScanRequested), c.scanRequests) << box->Log();
        EXPECT_EQ(box->StateWord("carrier"), c.homeCarrier ? std::to_string(kHomeKhz) : "none");
    }
}

class SeededStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_BoxOptions options;
        options.eAdb = ORXTEST_ADB_SEEDED;
        options.timescale = kTimescale;
        box_ = StartBox(options);
        ASSERT_TRUE(box_ != nullptr);
        ASSERT_TRUE(box_->WaitStateWord("av", kHomePids, kBound)) << box_->State();
    }
    size_t Starts() const { return box_->Record("HI_UNF_AVPLAY_Start").size(); }
    std::unique_ptr<ORXTEST_Box> box_;
};

TEST_F(SeededStartTest, PlaysTheHomeChannelAsksForTheBannerAndShowsTheLogo) {
    EXPECT_EQ(box_->StateWord("carrier"), std::to_string(kHomeKhz));
    EXPECT_EQ(box_->StateWord("led"), "green");
    EXPECT_EQ(box_->TraceCount(kScanRequested), 0u) << "a box with services scanned by itself";
    EXPECT_TRUE(box_->WaitTrace("channel banner requested", kBound)) << box_->Log();
    std::string why;
    EXPECT_TRUE(box_->MatchGolden("box_logo", 2, &why)) << why;
}

bool Inside(size_t x, size_t y) { return x >= 20 && x < 20 + 48 && y >= 28 && y < 28 + 48; }

// Pixels of the mute icon's place (48 x 48 at 20, 28) that are not black, and those outside.
struct IconInk {
    uint32_t inside = 0, outside = 0;
};

IconInk InkAroundTheMuteIcon(const std::vector<uint32_t>& screen, const std::vector<uint32_t>& before) {
    IconInk ink;
    for (size_t i = 0; i < screen.size() && i < before.size(); ++i) {
        if (screen[i] == before[i]) continue;
        if (Inside(i % 720, i / 720)) ++ink.inside;
        else ++ink.outside;
    }
    return ink;
}

TEST_F(SeededStartTest, MuteDrawsItsIconAndASecondMuteTakesItAway) {
    const std::vector<uint32_t> before = box_->Screen();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(MuteToggles(*box_));
    std::vector<uint32_t> muted;
    EXPECT_TRUE(box_->WaitScreen(
        [&before](const std::vector<uint32_t>& s) { return InkAroundTheMuteIcon(s, before).inside > 48 * 48 / 4; },
        kBound, &muted));
    EXPECT_EQ(InkAroundTheMuteIcon(muted, before).outside, 0u) << "drawn outside the icon's place";
    ASSERT_TRUE(MuteToggles(*box_));
    EXPECT_TRUE(box_->WaitScreen([&before](const std::vector<uint32_t>& s) { return s == before; }, kBound));
}

TEST_F(SeededStartTest, TvRadioPlaysTheRadioOverTheStillPictureAndBack) {
    ASSERT_EQ(box_->StateWord("stills"), "0");
    ASSERT_TRUE(box_->Key("TV_RADIO"));
    EXPECT_TRUE(box_->WaitStateWord("av", kRadioPids, kBound)) << box_->State();
    EXPECT_TRUE(box_->WaitStateWord("stills", "1", kBound)) << box_->State();
    // BACK goes to the last-watched service of the mode now shown: the radio list's.
    const size_t starts = Starts();
    ASSERT_TRUE(box_->Key("BACK"));
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return Starts() > starts; }, kBound)) << box_->Log();
    EXPECT_EQ(box_->StateWord("av"), kRadioPids);
    ASSERT_TRUE(box_->Key("TV_RADIO"));
    EXPECT_TRUE(box_->WaitStateWord("av", kHomePids, kBound)) << box_->State();
    EXPECT_EQ(box_->StateWord("stills"), "1") << "a second still picture for television";
}

}  // namespace
