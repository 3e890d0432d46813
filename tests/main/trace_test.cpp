// The trace output and its log mirror, itoa, and the radio still picture.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "platform/os/program_exports.h"
#include "platform/chipsim/sim_record.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "support/orx_test_env.h"

namespace {

// Captures what TRACE_Print writes to standard output and compares it with the log file in the
// sandbox, then checks the text from itoa and the result of Orvex_Radio_iframe. Log() returns the
// whole log file, so each trace test begins by deleting it. The picture tests look a file up by
// relative name, so their fixture moves the process into the sandbox folder and back again.
class TraceTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        unlink(BoxPath("/tmp/orvexlog.txt").c_str());   // only this test's lines
    }
    std::string Log() { return ReadFile(BoxPath("/tmp/orvexlog.txt")); }
};

TEST_F(TraceTest, TextGoesToBothOutputsWithANewlineOnlyInTheLog) {
    testing::internal::CaptureStdout();
    int n = TRACE_Print("tuner %d>-I> locked", 42);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "tuner 42>-I> locked");
    EXPECT_EQ(n, (int)out.size());
    EXPECT_EQ(Log(), "tuner 42>-I> locked\n");
}

TEST_F(TraceTest, LongTextIsCutTo255Characters) {
    struct Case {
        size_t length;
        size_t kept;
    };
    // 255 is the last length that passes whole: 256 loses one character and 400 loses 145. The
    // log's newline comes on top of the 255 characters and is never cut.
    for (Case c : {Case{255, 255}, Case{256, 255}, Case{400, 255}}) {
        std::string text(c.length, 'x');
        testing::internal::CaptureStdout();
        TRACE_Print("%s", text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout().size(), c.kept) << c.length;
    }
    EXPECT_EQ(Log(), std::string(255, 'x') + "\n" + std::string(255, 'x') + "\n" + std::string(255, 'x') + "\n");
}

TEST_F(TraceTest, ALogThatCannotBeOpenedOnlyLosesTheFileCopy) {
    ::mkdir(BoxPath("/tmp").c_str(), 0755);
    ::mkdir(BoxPath("/tmp/orvexlog.txt").c_str(), 0755);   // a folder where the file should be
    testing::internal::CaptureStdout();
    TRACE_Print("still shown");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still shown");
}

TEST(ItoaTest, FormatsEveryThirtyTwoBitValue) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // INT32_MIN is the hard case, as its positive counterpart does not fit in 32 bits. With the
    // sign it also gives the longest text, 11 characters.
    const Case cases[] = {{306000, "306000"}, {-5, "-5"}, {0, "0"},
                          {10000000, "10000000"}, {-1000000, "-1000000"},
                          {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        char* text = itoa(c.value, 10);
        EXPECT_STREQ(text, c.text);
        // The text is on the heap and belongs to the caller, one block per call.
        free(text);
    }
}

class RadioPictureTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        ASSERT_NE(getcwd(cwd_, sizeof(cwd_)), nullptr);
        ASSERT_EQ(chdir(root_.c_str()), 0);   // the picture's name is relative
    }
    void TearDown() override {
        // The working directory belongs to the whole process, so it is restored before the base
        // class tears down.
        ASSERT_EQ(chdir(cwd_), 0);
        OrxSandboxTest::TearDown();
    }
    char cwd_[PATH_MAX];
};

TEST_F(RadioPictureTest, MissingPictureGivesMinusOne) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Orvex_Radio_iframe(0), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("main"), std::string::npos);
    testing::internal::GetCapturedStderr();
}

TEST_F(RadioPictureTest, PresentPictureIsDecoded) {
    // The length is given because the literal starts with zero bytes and would otherwise make an
    // empty string: 4 bytes plus the 8 of " picture" are 12. The temporary stream closes at the
    // end of the statement, so the file is complete before it is read.
    std::ofstream("iframe.mpg", std::ios::binary) << std::string("\x00\x00\x01\xb3 picture", 12);
    testing::internal::CaptureStdout();
    if (hAvplay == 0) ORXAVIF_Init(0, 0, 0, 0);   // the player the picture is decoded on
    // Cleared after the player is set up, so that the count below covers the picture call alone.
    ORXSIM_RecordClear();
    EXPECT_EQ(Orvex_Radio_iframe(0), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_DecodeIFrame"), 1u);
}

}  // namespace
