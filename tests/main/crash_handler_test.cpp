// The crash report: its order, the reboot request for the fatal signals and none for SIGINT.
// Each case runs the handler in a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "main/crash_handler.h"
#include "platform/chipsim/sandbox.h"
#include "support/orx_test_env.h"

namespace {

class CrashHandlerTest : public OrxSandboxTest {
protected:
    // Runs the handler in a child and returns its exit status.
    int RunHandler(int signo) {
        fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            ORXSBX_SetRebootAction(nullptr);   // the box's action: end with the reboot status
            ORXAPP_InstallCrashHandler();
            raise(signo);
            _exit(99);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    bool RebootRequested() { return access(BoxPath("/chipsim/reboot-requested").c_str(), F_OK) == 0; }
};

TEST_F(CrashHandlerTest, FatalSignalsReportAndReboot) {
    for (int signo : {SIGSEGV, SIGABRT}) {
        unlink(BoxPath("/chipsim/reboot-requested").c_str());
        unlink(BoxPath("/tmp/orvexlog.txt").c_str());
        EXPECT_EQ(RunHandler(signo), ORXSBX_REBOOT_EXIT_CODE) << signo;
        EXPECT_TRUE(RebootRequested()) << signo;
        std::string log = ReadFile(BoxPath("/tmp/orvexlog.txt"));
        size_t caught = log.find("EXCEPTION CAUGHT");
        size_t ids = log.find("Process Id:\t\t");
        size_t stack = log.find("\nSTACK\t");
        size_t end = log.find("**** END ****");
        ASSERT_NE(caught, std::string::npos) << log;
        EXPECT_LT(caught, ids);
        EXPECT_LT(ids, stack);
        EXPECT_LT(stack, end);
        EXPECT_NE(log.find("\tSignal:\t \t" + std::to_string(signo)), std::string::npos) << log;
        int frames = atoi(log.c_str() + stack + 7);
        EXPECT_GT(frames, 0);
        EXPECT_LE(frames, 10);
    }
}

TEST_F(CrashHandlerTest, InterruptOnlyEnds) {
    EXPECT_EQ(RunHandler(SIGINT), 1);
    EXPECT_FALSE(RebootRequested());
    EXPECT_NE(ReadFile(BoxPath("/tmp/orvexlog.txt")).find("EXCEPTION CAUGHT"), std::string::npos);
}

}  // namespace
