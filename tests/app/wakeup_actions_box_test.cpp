// The daily service timer end to end on the running box: a network made with orxtsgen --start,
// the database orxscan saved with the timer added to it, the box put in standby with the power key. At
// the start the box leaves standby and plays the timer's service; at its end it returns to the
// service watched before, and list 2 then holds the next day's occurrence.
#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/wakeup_timers.h"
#include "support/adb_timers.h"
#include "support/box_harness.h"

extern char** environ;

namespace {

constexpr u32 kNetworkStart = 1830895140u;   // 2028-01-07T21:59:00Z
constexpr u32 kLead = 40, kLength = 60;

int RunTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "0xVIDEO/0xAUDIO" of a service as the state line shows its running decoders.
std::string AvOf(const std::string& network, unsigned prog) {
    std::ifstream in(network + "/network.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string word, kind;
        unsigned tsid, id, pmt, video, audio;
        if (!(f >> word >> tsid >> id >> kind >> pmt >> video >> audio) || word != "service" || id != prog) continue;
        std::ostringstream av;
        av << std::hex << "0x" << video << "/0x" << audio;
        return av.str();
    }
    return "";
}

// The local offset the box applies to network time: what it traced when the time came.
bool LocalOffset(const ORXTEST_Box& box, long long* offset) {
    const std::string log = box.Log();
    const size_t at = log.find("network time known, local ");
    if (at == std::string::npos) return false;
    const long long local = atoll(log.c_str() + at + strlen("network time known, local "));
    // The first TDT comes a few seconds into the replay: round to the quarter hour of offsets.
    *offset = (local - (long long)kNetworkStart + 450) / 900 * 900;
    return true;
}

TEST(WakeupTimerBoxTest, DailyServiceTimerWakesTheBoxAndEndsOnThePreviousService) {
    char tmpl[] = "/tmp/orxwkboxXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string network = std::string(tmpl) + "/net";
    ASSERT_EQ(RunTool({ORXTEST_ToolPath("orxtsgen"), network, "--seconds", "10", "--start", "2028-01-07T21:59:00Z"}), 0);
    const std::string seeded = ORXTEST_SeededAdbImage(network);
    ASSERT_FALSE(seeded.empty());
    ORXTEST_BoxOptions options;
    options.network = network;
    options.eAdb = ORXTEST_ADB_GIVEN;
    options.timescale = 10;
    long long offset = 0;
    {
        options.adbImage = seeded;
        ORXTEST_Box probe(options);
        std::string why;
        ASSERT_TRUE(probe.Start(&why)) << why;
        ASSERT_TRUE(probe.WaitTrace("network time known", std::chrono::seconds(60))) << probe.Log();
        ASSERT_TRUE(LocalOffset(probe, &offset));
    }
    // "Orvex Two" (programme 2 of transport stream 1 of network 0x1001), channel 2.
    ORXWKTMR_TimerRec timer = {};
    timer.ui4RepeatMode = ORXWKTMR_REPEAT_DAILY;
    timer.ui2ProgNo = 2;
    timer.ui2Lcn = 2;
    timer.ui4Start = (u32)(kNetworkStart + offset + kLead);
    timer.ui4End = timer.ui4Start + kLength;
    timer.ui4Reserved = ORXWKTMR_KEYS(1, 0x1001);
    const std::string adb = std::string(tmpl) + "/adb";
    std::filesystem::copy_file(seeded, adb);
    std::string why;
    ASSERT_TRUE(ORXTEST_AddTimersToAdb(adb, {{0, timer}}, &why)) << why;
    options.adbImage = adb;
    ORXTEST_Box box(options);
    ASSERT_TRUE(box.Start(&why)) << why;
    ASSERT_TRUE(box.WaitStartupDone());
    const std::string home = AvOf(network, 1), timed = AvOf(network, 2);
    ASSERT_TRUE(box.WaitStateWord("av", home, std::chrono::seconds(20))) << box.State();
    // The start's channel banner closes first: standby taken over it leaves the display open.
    ASSERT_TRUE(box.WaitStateWord("dialogs", "-", std::chrono::seconds(20))) << box.State();
    const std::string onLed = box.StateWord("led"), onDisplays = box.StateWord("displays");
    ASSERT_TRUE(box.Key("STANDBY"));
    // The decoders stop before the displays close: the trace ends the standby steps.
    ASSERT_TRUE(box.WaitTrace("standby entered", std::chrono::seconds(20))) << box.Log();
    EXPECT_EQ(box.StateWord("av"), "-");
    EXPECT_NE(box.StateWord("led"), onLed);
    EXPECT_NE(box.StateWord("displays"), onDisplays);
    // The start: out of standby, the timer's service on the decoders.
    ASSERT_TRUE(box.WaitStateWord("av", timed, std::chrono::seconds(90))) << box.State() << box.Log();
    EXPECT_EQ(box.StateWord("led"), onLed);
    EXPECT_EQ(box.StateWord("displays"), onDisplays);
    EXPECT_TRUE(box.WaitTrace("standby left", std::chrono::seconds(5)));
    // The end: back on the service watched before.
    ASSERT_TRUE(box.WaitStateWord("av", home, std::chrono::seconds(120))) << box.State();
    std::vector<ORXWKTMR_TimerRec> table;
    ASSERT_TRUE(box.WaitTrace("falsh WriteAdd[1 80000]", std::chrono::seconds(10), 1));
    box.PowerCut();
    ASSERT_TRUE(ORXTEST_ReadAdbTimers(box.HostPath("/flash/adb"), &table, &why)) << why;
    EXPECT_EQ(table[0].ui4Start, timer.ui4Start + 86400);
    EXPECT_EQ(table[0].ui4End, timer.ui4End + 86400);
    EXPECT_EQ(table[0].ui4RunState, 0u);
    EXPECT_EQ(table[0].ui4Reserved, timer.ui4Reserved);
    std::filesystem::remove_all(tmpl);
}

}  // namespace
