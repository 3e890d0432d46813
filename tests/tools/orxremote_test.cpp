/*
 * Runs the orxremote program as a child process against a control socket served by the test
 * process itself, then checks the exit status, the printed text and the key messages that arrive.
 * Run replaces out_ each time, so a check of the output belongs directly after its run. ExpectKeys
 * takes messages in order and then requires silence, so keys left from one run would upset the
 * check of the next.
 */
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/chipsim/control_socket.h"
#include "platform/hal/key_path_fixture.h"
#include "platform/hal/key_table.h"

namespace {

// orxremote as a person runs it, against the box of this test's sandbox root.
class OrxremoteTest : public KeyPathTest {
protected:
    void SetUp() override {
        KeyPathTest::SetUp();
        ORXIRRX_SetPowerStateQuery(BoxInStandby);
        ASSERT_TRUE(ORXSIM_ControlStart());
    }
    // The socket stops before the base fixture is taken down. A test may have stopped it already,
    // so this can be the second stop.
    void TearDown() override {
        ORXSIM_ControlStop();
        KeyPathTest::TearDown();
    }
    // Returns the tool's exit status, or -1 when no pipe could be made or a signal ended the
    // child. The argv pointers lead into the strings of args, which must not change after they are
    // collected.
    int Run(std::vector<std::string> args) {
        std::string tool = std::string(ORX_TEST_BINARY_DIR) + "/tools/orxremote";
        args.insert(args.begin(), tool);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        std::string env = "ORX_ROOT=" + root_;
        // The child's whole environment is ORX_ROOT, so no variable of the person running the
        // tests reaches the tool.
        char* envp[] = {&env[0], nullptr};
        int fds[2];
        if (pipe(fds) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execve(tool.c_str(), argv.data(), envp);
            // Reached only when execve fails; 126 differs from every status the tests expect.
            // _exit skips the exit handlers and buffered output copied from the parent.
            _exit(126);
        }
        // While the parent held a write end, the read loop would never see the end of the output.
        close(fds[1]);
        out_.clear();
        char buffer[4096];
        ssize_t got;
        while ((got = read(fds[0], buffer, sizeof(buffer))) > 0) out_.append(buffer, (size_t)got);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Each pair is message class, then key code. A missing key ends only this helper, not the
    // calling test.
    void ExpectKeys(const std::vector<std::pair<u32, u32>>& expected) {
        for (const auto& e : expected) {
            APPLCOM_Msg msg;
            ASSERT_TRUE(NextKey(&msg)) << "key " << e.second;
            EXPECT_EQ(msg.msgClass, e.first);
            EXPECT_EQ(msg.code, e.second);
            EXPECT_EQ(msg.source, APPLCOM_SRC_RCU);
        }
        EXPECT_TRUE(NoKeyWithin(300));
    }
    std::string out_;   // what the last run printed
};

constexpr u32 kDown = APPLCOM_CLASS_KEY_DOWN;
constexpr u32 kUp = APPLCOM_CLASS_KEY_UP;

}  // namespace

TEST_F(OrxremoteTest, KeyNamesArriveAsVirtualKeys) {
    ASSERT_EQ(Run({"MENU", "OK", "1", "ch_up"}), 0);
    ExpectKeys({{kDown, ORX_VK_KEY_MENU}, {kDown, ORX_VK_KEY_OK}, {kDown, ORX_VK_KEY_1}, {kDown, ORX_VK_KEY_CH_UP}});
}

TEST_F(OrxremoteTest, KeyUpMessagesOnlyWhileReportingIsOn) {
    DRVIF_EnableKeyUpNotification();
    ASSERT_EQ(Run({"INFO"}), 0);
    ExpectKeys({{kDown, ORX_VK_KEY_INFO}, {kUp, ORX_VK_KEY_INFO}});
}

TEST_F(OrxremoteTest, RawCodesFrontPanelAndHeldKeys) {
    ASSERT_EQ(Run({"--code", "0x80230019"}), 0);   // layout 4 MENU
    ExpectKeys({{kDown, ORX_VK_KEY_MENU}});
    // The front panel delivers the release as well although key-up reporting is not switched on
    // here; the remote's MENU above gave the press alone.
    ASSERT_EQ(Run({"--front", "CH_DOWN"}), 0);
    ExpectKeys({{kDown, ORX_VK_KEY_CH_DOWN}, {kUp, ORX_VK_KEY_CH_DOWN}});
    // 800 ms held gives seven repeats: the press, then repeats 4 and 7.
    ASSERT_EQ(Run({"--hold", "VOL_UP", "800"}), 0);
    ExpectKeys({{kDown, ORX_VK_KEY_VOL_UP}, {kDown, ORX_VK_KEY_VOL_UP}, {kDown, ORX_VK_KEY_VOL_UP}});
}

// What the request does to the tuner is the tuner's test; here, what the tool sends and refuses.
TEST_F(OrxremoteTest, SignalSendsOffOrOnOnly) {
    ASSERT_EQ(Run({"--signal", "off"}), 0);
    EXPECT_EQ(Run({"--signal", "sideways"}), 2);
    EXPECT_EQ(Run({"--signal"}), 2);
    ASSERT_EQ(Run({"--signal", "on"}), 0);
}

// Status 2 stands for a request the tool rejects, 1 for one the box cannot fulfil, and 3 for a box
// that does not answer, which is why the socket is stopped before the last run.
TEST_F(OrxremoteTest, RefusesWhatItCannotSend) {
    EXPECT_EQ(Run({"NOSUCHKEY"}), 2);
    EXPECT_EQ(Run({"LIST"}), 2);   // the layout 1 remote has no LIST key
    EXPECT_EQ(Run({"--front", "MENU"}), 2);
    EXPECT_EQ(Run({"--screenshot", "shot.png"}), 1);   // no graphics layer registered
    ORXSIM_ControlStop();
    EXPECT_EQ(Run({"MENU"}), 3);
    EXPECT_TRUE(NoKeyWithin(200));
}

TEST_F(OrxremoteTest, PrintsTheBoxsAnswersToStatePoolsRecordAndFlash) {
    ASSERT_EQ(Run({"--state"}), 0);
    EXPECT_EQ(out_.compare(0, 8, "carrier="), 0) << out_;
    EXPECT_NE(out_.find(" led="), std::string::npos) << out_;
    EXPECT_EQ(Run({"--pools"}), 1) << "no pools hook in this program";
    ASSERT_EQ(Run({"MENU"}), 0);
    ASSERT_EQ(Run({"--record", "ORXSIM_IrSend 0"}), 0) << out_;
    // The count, then the one press (a tap's release is another state), led by its time.
    EXPECT_EQ(out_.compare(0, 2, "1\n"), 0) << out_;
    EXPECT_NE(out_.find(" ORXSIM_IrSend 0 0x"), std::string::npos) << out_;
    EXPECT_EQ(Run({"--flash", "fail", "adb", "write"}), 0);
    EXPECT_EQ(Run({"--flash", "count", "adb", "write"}), 0);
    EXPECT_EQ(out_, "0\n");
    // A complete request with an unknown partition fails with 1, while a request lacking its
    // arguments, as in the next line, gives 2.
    EXPECT_EQ(Run({"--flash", "fail", "nosuch", "write"}), 1);
    EXPECT_EQ(Run({"--flash"}), 2);
    EXPECT_EQ(Run({"--state", "extra"}), 2);
    EXPECT_EQ(Run({"--flash", "clear"}), 0);
}
