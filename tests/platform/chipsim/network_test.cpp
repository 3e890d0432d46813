// network.conf as people write it: every field checked, a bad line reported under its own
// line number and skipped, lines and comments of any length, a carrier without its TS file
// kept with a warning.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/chipsim/chipsim_internal.h"
#include "platform/chipsim/network.h"

namespace {

class NetworkConfTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orxnetconfXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        std::ofstream(folder_ + "/a.ts") << std::string(188, '\x47');
    }
    void TearDown() override {
        ORXSIM_NetworkLoad("/nonexistent");   // leaves no carrier of this test behind
        remove((folder_ + "/network.conf").c_str());
        remove((folder_ + "/a.ts").c_str());
        rmdir(folder_.c_str());
    }
    // Loads `text` as network.conf; what the loader said on stderr.
    std::string Load(const std::string& text) {
        std::ofstream(folder_ + "/network.conf") << text;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ORXSIM_NetworkLoad(folder_.c_str()), 0);
        return testing::internal::GetCapturedStderr();
    }
    std::string folder_;
};

TEST_F(NetworkConfTest, EachFieldIsCheckedAndABadLineSkipped) {
    struct Case {
        const char* line;
        bool kept;
    } cases[] = {
        {"306000 6875 64 a.ts", true},
        {"47000 1000 16 a.ts level=0 snr=0 ber=0.0e-0 rate=1000", true},
        {"862000 7200 256 a.ts level=120 snr=60 ber=9.9999e-15 rate=200000000", true},
        {"-305000 6875 64 a.ts", false},
        {"+306000 6875 64 a.ts", false},
        {"99999999999 6875 64 a.ts", false},
        {"4294967296 6875 64 a.ts", false},
        {"46999 6875 64 a.ts", false},
        {"862001 6875 64 a.ts", false},
        {"306000 999 64 a.ts", false},
        {"306000 7201 64 a.ts", false},
        {"306000 6875 48 a.ts", false},
        {"306000 6875 64x a.ts", false},
        {"306000 6875 64", false},
        {"306000 6875 64 a.ts level=121", false},
        {"306000 6875 64 a.ts snr=-1", false},
        {"306000 6875 64 a.ts ber=1.2e-16", false},
        {"306000 6875 64 a.ts ber=12.0e-7", false},
        {"306000 6875 64 a.ts rate=abc", false},
        {"306000 6875 64 a.ts colour=red", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string said = Load(std::string("# first line\n") + c.line + "\n");
        EXPECT_EQ(ORXSIM_NetworkCarrierCount(), c.kept ? 1 : 0);
        EXPECT_EQ(said.find("line 2 skipped") != std::string::npos, !c.kept) << said;
    }
    Load("306000 6875 64 a.ts level=55 snr=29 ber=4.5e-6 rate=3000000\n");
    ORXSIM_Carrier c;
    ASSERT_TRUE(ORXSIM_NetworkCarrier(0, &c));
    EXPECT_EQ(c.ui4LevelDbuv, 55u);
    EXPECT_EQ(c.ui4SnrDb, 29u);
    EXPECT_EQ(c.aui4Ber[1], 5000u);
    EXPECT_EQ(c.ui4BitRate, 3000000u);
    EXPECT_FALSE(ORXSIM_NetworkCarrier(1, &c)) << "one carrier only";
}

TEST_F(NetworkConfTest, LongLinesKeepTheirLineNumbersAndLongCommentsStayComments) {
    std::string longComment = "# " + std::string(5000, 'x') + " 314000 6875 64 a.ts\n";
    std::string longBadLine = "322000 6900 256 a.ts level=" + std::string(3000, '7') + "\n";
    std::string said = Load(longComment + longBadLine + "306000 6875 64 a.ts\nnonsense\n");
    ASSERT_EQ(ORXSIM_NetworkCarrierCount(), 1);
    ORXSIM_Carrier c;
    ASSERT_TRUE(ORXSIM_NetworkCarrier(0, &c));
    EXPECT_EQ(c.ui4FreqKhz, 306000u);
    EXPECT_NE(said.find("line 2 skipped"), std::string::npos) << said;
    EXPECT_NE(said.find("line 4 skipped"), std::string::npos) << said;
    EXPECT_EQ(said.find("line 1 "), std::string::npos) << said;
    EXPECT_EQ(said.find("line 3 "), std::string::npos) << said;
}

TEST_F(NetworkConfTest, ACarrierWithoutItsFileIsKeptWithAWarning) {
    std::string said = Load("306000 6875 64 a.ts\n314000 6875 64 gone.ts\n");
    EXPECT_EQ(ORXSIM_NetworkCarrierCount(), 2);
    EXPECT_NE(said.find("line 2: warning: cannot read " + folder_ + "/gone.ts"), std::string::npos) << said;
    EXPECT_EQ(said.find("line 1"), std::string::npos) << said;
}

// The replay, the tuner and the control socket read a carrier from threads of their own while a
// fault switch changes its figures: every read is one whole state of the carrier, never half of
// one change and half of the next.
TEST_F(NetworkConfTest, ACarrierReadWhileItsFiguresChangeIsOneWholeState) {
    Load("306000 6875 64 a.ts level=55 snr=29\n");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const uint32_t ber[3] = {1, 0, 5};
        for (int i = 0; i < 20000; ++i) ORXSIM_NetworkWriteFigures(0, i % 2 ? 60 : 55, i % 2 ? 31 : 29, ber);
        done = true;
    });
    int torn = 0, missing = 0;
    while (!done) {
        ORXSIM_Carrier c;
        if (!ORXSIM_NetworkCarrier(0, &c)) ++missing;
        else torn += (c.ui4LevelDbuv == 55) != (c.ui4SnrDb == 29);
    }
    writer.join();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(torn, 0) << "reads that met half a change";
}

}  // namespace
