// The whole program as the box runs it, through the box harness: it comes up on an empty or
// a seeded database, shows the customer logo, takes remote keys, answers the control
// socket's requests, survives a power cut, tells a reboot, and refuses a second start on its
// folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/chipsim/sandbox.h"
#include "support/acquisition_env.h"
#include "support/box_harness.h"
#include "support/wait_until.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kAnswer = seconds(10);
// Where the customer logo stands.
constexpr int kLogoLeft = 597, kLogoTop = 425, kLogoWidth = 102, kLogoHeight = 68;

// A box started and through its start-up; the test fails at once otherwise.
void StartAndWait(ORXTEST_Box& box, unsigned starts = 1) {
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    ASSERT_TRUE(box.WaitStartupDone(starts)) << box.Log() << box.Output();
}

TEST(OrvexappBoxTest, ComesUpOnAnEmptyDatabaseAndShowsTheLogo) {
    ORXTEST_Box box;
    StartAndWait(box);
    EXPECT_EQ(box.StateWord("led"), "green");
    EXPECT_NE(box.StateWord("displays").find('0'), std::string::npos) << box.State();
    EXPECT_EQ(box.StateWord("mute"), "0");
    EXPECT_NE(box.TraceCount("list 0 not loaded"), 0u) << "an erased partition holds no service list";
    std::string why;
    // The status message of the empty database may already cover the middle of the screen.
    EXPECT_TRUE(box.MatchGoldenArea("box_logo", kLogoLeft, kLogoTop, kLogoWidth, kLogoHeight, 2, &why)) << why;
}

TEST(OrvexappBoxTest, StartsOnTheListsThatOrxscanSaved) {
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_SEEDED;
    ORXTEST_Box box(options);
    StartAndWait(box);
    EXPECT_EQ(box.TraceCount("list 0 not loaded"), 0u) << box.Log();
    EXPECT_EQ(box.TraceCount("list 4 not loaded"), 0u) << box.Log();
}

// A given image is what the box starts on, byte for byte: one byte changed in the service
// list's data costs that list alone.
TEST(OrvexappBoxTest, StartsOnAGivenDatabaseImage) {
    const std::string seeded = ORXTEST_SeededAdbImage(ORXTEST_SampleNetworkDir());
    ASSERT_FALSE(seeded.empty());
    ORXTEST_Box box(ORXTEST_BoxOptions{});
    const std::string damaged = box.Root() + "/damaged-adb";
    std::filesystem::copy_file(seeded, damaged);
    {
        std::fstream image(damaged, std::ios::in | std::ios::out | std::ios::binary);
        image.seekp(64);   // past the list's magic and digest, inside its records
        image.put('\x5A');
    }
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_GIVEN;
    options.adbImage = damaged;
    ORXTEST_Box given(options);
    StartAndWait(given);
    EXPECT_NE(given.TraceCount("list 0 not loaded"), 0u) << given.Log();
    EXPECT_EQ(given.TraceCount("list 4 not loaded"), 0u) << given.Log();
}

// Every key the remote sends reaches the infrared task, which blinks the green LED (pin 44
// off, then on again) for each press it reads.
TEST(OrvexappBoxTest, RemoteKeysReachTheInfraredTask) {
    ORXTEST_Box box;
    StartAndWait(box);
    const char* const keys[] = {"MENU", "VOL_UP", "0", "CH_UP", "OK"};
    const long appBlocks = box.PoolBlocks(9);
    size_t blinks = box.Record("HI_UNF_GPIO_WriteBit 44 1").size();
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(box.Key(key));
        ++blinks;
        EXPECT_TRUE(box.WaitRecord("HI_UNF_GPIO_WriteBit 44 1", blinks, kAnswer));
    }
    EXPECT_FALSE(box.Key("NO_SUCH_KEY"));
    EXPECT_TRUE(box.WaitStateWord("led", "green", kAnswer));
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return box.PoolBlocks(9) == appBlocks; }, kAnswer))
        << "the application pool holds " << box.PoolBlocks(9) << " blocks, " << appBlocks << " before the keys";
}

// Held keys: the press, the remote's repeats and the release all reach the task.
TEST(OrvexappBoxTest, HeldKeysSendRepeatsAndARelease) {
    ORXTEST_Box box;
    StartAndWait(box);
    ASSERT_TRUE(box.Press("VOL_DOWN"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(box.Repeat("VOL_DOWN"));
    ASSERT_TRUE(box.Release("VOL_DOWN"));
    EXPECT_EQ(box.Record("ORXSIM_IrSend 0").size(), 1u);
    EXPECT_EQ(box.Record("ORXSIM_IrSend 1").size(), 3u);
    EXPECT_EQ(box.Record("ORXSIM_IrSend 2").size(), 1u);
}

// The root is prepared before the first start: the loader area holds the version asked
// for, and the still picture lies where the radio path reads it.
TEST(OrvexappBoxTest, TheRootHoldsTheLoaderVersionAndTheStillPicture) {
    ORXTEST_BoxOptions options;
    options.softwareVersion = 0x0305;
    ORXTEST_Box box(options);
    StartAndWait(box);
    std::ifstream loader(box.HostPath("/flash/otaconfig"), std::ios::binary);
    uint32_t version = 0;
    loader.seekg(228);
    loader.read(reinterpret_cast<char*>(&version), sizeof(version));
    EXPECT_EQ(version, 0x0305u);
    std::ifstream still(box.Root() + "/iframe.mpg", std::ios::binary);
    EXPECT_TRUE(still.good());
}

TEST(OrvexappBoxTest, AnswersStateRecordPoolsAndFlashRequests) {
    ORXTEST_Box box;
    StartAndWait(box);
    for (const char* word : {"carrier", "av", "stills", "displays", "led", "volume", "mute", "dmx0", "dialogs",
                             "popup"}) {
        EXPECT_NE(box.StateWord(word), "") << word << " missing from " << box.State();
    }
    const std::vector<std::string> opens = box.Record("HI_UNF_DISP_Open");
    ASSERT_FALSE(opens.empty());
    EXPECT_NE(opens.front().find(" HI_UNF_DISP_Open"), std::string::npos) << opens.front();
    EXPECT_GE(box.PoolBlocks(9), 0) << box.Pools();
    EXPECT_GE(box.PoolBlocks(0), 0) << box.Pools();
    std::string reply;
    EXPECT_EQ(box.Request("flash fail adb write 0 always", &reply), 0) << reply;
    EXPECT_EQ(box.Request("flash count adb write", &reply), 0) << reply;
    EXPECT_EQ(box.Request("flash fail nosuch write", &reply), 1);
    EXPECT_EQ(box.Request("flash clear", &reply), 0);
}

TEST(OrvexappBoxTest, PowerCutThenStartAgainOnTheSameFolder) {
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_SEEDED;
    ORXTEST_Box box(options);
    StartAndWait(box);
    box.PowerCut();
    EXPECT_FALSE(box.Running());
    EXPECT_FALSE(box.LastExit().bExited);
    EXPECT_EQ(box.LastExit().status, SIGKILL);
    // The lock went with the process: the next start is not refused and finds its lists.
    StartAndWait(box, 2);
    EXPECT_EQ(box.TraceCount("list 0 not loaded"), 0u) << box.Log();
    EXPECT_EQ(box.StateWord("led"), "green");
}

TEST(OrvexappBoxTest, ACrashEndsTheBoxAsARebootRequest) {
    ORXTEST_Box box;
    StartAndWait(box);
    ASSERT_EQ(kill(box.Pid(), SIGSEGV), 0);
    ORXTEST_BoxExit how = {};
    ASSERT_TRUE(box.WaitExit(&how, seconds(20)));
    EXPECT_TRUE(how.Rebooted()) << "exited " << how.bExited << " status " << how.status;
    EXPECT_EQ(how.status, ORXSBX_REBOOT_EXIT_CODE);
    StartAndWait(box, 2);
}

TEST(OrvexappBoxTest, ASecondStartOnTheFolderIsRefused) {
    // Stored services, so that the box has no scan to run and writes nothing more of its own.
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_SEEDED;
    ORXTEST_Box box(options);
    StartAndWait(box);
    // The running box goes on tracing (a first start's scan); a start that ran its first step
    // would add the kernel's line.
    const unsigned starts = box.TraceCount("os init ok");
    EXPECT_EQ(box.RunSecondStart(seconds(20)), ORXSBX_ROOT_BUSY_EXIT_CODE);
    EXPECT_NE(box.Output().find("already running"), std::string::npos) << box.Output();
    EXPECT_EQ(box.TraceCount("os init ok"), starts) << "the refused start wrote to the log";
    EXPECT_TRUE(box.Running());
    EXPECT_NE(box.State(), "");
}

}  // namespace
