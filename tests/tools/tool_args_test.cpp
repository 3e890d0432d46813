// Every tool as a new user meets it: -h/--help gives the usage and status 0; a wrong option,
// a bad value or an input the tool does not read gives one line saying what is wrong and
// status 2, before any work; orxadb tells an erased list from a damaged one; a failed
// screenshot says why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/chipsim/control_socket.h"
#include "platform/chipsim/host_hooks.h"
#include "support/acquisition_env.h"
#include "support/orx_test_env.h"
#include "platform/common/dvb_utc_time.h"
#include "support/si_sections.h"

namespace {

// Outcome of one tool run. `status` is the exit code, or -1 when the pipes could not be made or
// the tool did not exit by itself, for example when a signal ended it; 126 also stands for a
// failed chdir or execve in the child.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Text without a newline comes back whole, because find then gives npos and substr takes
// everything; empty text stays empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Reads until end of file or an error, then closes `fd`, so the caller hands the descriptor over.
// End of file comes only once every write end of the pipe is closed.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, (size_t)got);
    close(fd);
    return text;
}

class ToolArgsTest : public OrxSandboxTest {
protected:
    // Runs tools/<tool> with `args` in this test's root folder (as working folder and ORX_ROOT).
    // Its output is small, so stdout is read whole before stderr.
    ToolRun Run(const std::string& tool, std::vector<std::string> args) {
        std::string path = std::string(ORX_TEST_BINARY_DIR) + "/tools/" + tool;
        // `args` is a copy, so putting the program path in front as argv[0] leaves the caller's
        // case table unchanged.
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        // argv points into the strings of `args`, so `args` must not grow or change from here
        // until execve.
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        std::string env = "ORX_ROOT=" + root_;
        // This is the tool's whole environment: nothing of the test process's own variables, such
        // as a locale or another ORX_ROOT, reaches it.
        char* envp[] = {&env[0], nullptr};
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return {-1, "", ""};
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            close(out[0]);
            close(err[0]);
            // The root folder becomes the working folder, so a relative argument such as `out`
            // lands inside the sandbox. Failures leave through _exit, which does not run the
            // parent's exit handlers or flush its copied stdio buffers in the child.
            if (chdir(root_.c_str()) != 0) _exit(126);
            execve(path.c_str(), argv.data(), envp);
            _exit(126);
        }
        // The parent must drop its own write ends before reading, or ReadAll would never see end
        // of file.
        close(out[1]);
        close(err[1]);
        // Braced initialisers are evaluated left to right, so stdout is drained first, then
        // stderr. Both are read before waitpid: waiting first could hang on a tool blocked by a
        // full pipe.
        ToolRun run = {-1, ReadAll(out[0]), ReadAll(err[0])};
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    // Fills a file in the root folder with `size` copies of `byte` and returns its path. The
    // stream is a temporary, so the file is flushed and closed before the path is used.
    std::string WriteFile(const char* name, size_t size, char byte) {
        std::string path = root_ + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(size, byte);
        return path;
    }
};

// One command line and what it must give; `onStderr` picks the stream whose first line is compared
// with `firstLine`.
struct Case {
    const char* tool;
    std::vector<std::string> args;
    int status;
    bool onStderr;
    std::string firstLine;   // the beginning of the first line
};

TEST_F(ToolArgsTest, HelpBadOptionsAndBadInputOfEveryTool) {
    // The README exists and can be read but has the wrong format, so it tests the refusal of the
    // content and not of a missing file. For orxtsgen it is a file where a folder belongs.
    const std::string readme = std::string(ORX_TEST_SOURCE_DIR) + "/README.md";
    const std::string network = ORXTEST_SampleNetworkDir();
    const std::string home = network + "/home.ts";
    // Two 1 MiB images that differ only in their fill byte: all 0xFF must be reported as erased
    // with status 0, all zero as damaged with status 1.
    const std::string erased = WriteFile("erased-adb", 0x100000, '\xFF');
    const std::string zeros = WriteFile("zeroed-adb", 0x100000, '\0');
    // Status 2 is a refusal before work, status 1 a run that worked but found damage or nothing.
    // PID 0x2000 is one above the 13-bit limit 0x1FFF, and zeros.ts is ten 188-byte packets long
    // without a single 0x47 sync byte.
    const std::vector<Case> cases = {
        {"orxadb", {"--help"}, 0, false, "usage: orxadb ADB-PARTITION-FILE"},
        {"orxadb", {"-h"}, 0, false, "usage: orxadb ADB-PARTITION-FILE"},
        {"orxadb", {"--all"}, 2, true, "orxadb: unknown option --all"},
        {"orxadb", {}, 2, true, "orxadb: no partition file given"},
        {"orxadb", {readme}, 2, true, "orxadb: " + readme + " is no adb partition"},
        {"orxadb", {root_}, 2, true, "orxadb: " + root_ + " is not a file"},
        {"orxadb", {"/nonexistent"}, 2, true, "orxadb: cannot read /nonexistent: No such file or directory"},
        {"orxadb", {erased}, 0, false, "list 0 at 0x00000 (services and transponders): empty: erased flash"},
        {"orxadb", {zeros}, 1, false, "list 0 at 0x00000 (services and transponders): damaged"},
        {"orxsi", {"--help"}, 0, false, "usage: orxsi [--sections] TS-FILE [PID...]"},
        {"orxsi", {home, "--all"}, 2, true, "orxsi: unknown option --all"},
        {"orxsi", {home, "0x2000"}, 2, true, "orxsi: bad PID 0x2000"},
        {"orxsi", {home, "sdt"}, 2, true, "orxsi: bad PID sdt"},
        {"orxsi", {readme}, 2, true, "orxsi: " + readme + " is no transport stream"},
        {"orxsi", {"--", home}, 2, true, "orxsi: unknown option --"},
        {"orxsi", {WriteFile("zeros.ts", 1880, '\0')}, 2, true, "orxsi: " + root_ + "/zeros.ts is no transport stream: no packet sync"},
        {"orxsi", {"--sections", home, "0x11"}, 0, false, "pid 0x0011 table 0x42"},
        {"orxsi", {home, "0x11"}, 2, true, "orxsi: PIDs go with --sections"},
        {"orxsi", {"--sections", home, "0x1FF0"}, 1, true, "orxsi: no section on the PIDs read in " + home},
        {"orxscan", {"--help"}, 0, false, "usage: orxscan NETWORK_DIR"},
        {"orxscan", {network, "--fast"}, 2, true, "orxscan: unknown option --fast"},
        {"orxscan", {network, "--carrier", "abc"}, 2, true, "orxscan: --carrier abc is not a frequency in kHz"},
        {"orxscan", {network, "--carrier"}, 2, true, "orxscan: --carrier needs a frequency in kHz"},
        {"orxscan", {network, "--carrier", "999"}, 2, true, "orxscan: --carrier 999 is no carrier of"},
        {"orxscan", {network, "--speed", "-3"}, 2, true, "orxscan: --speed -3 is not a factor"},
        {"orxscan", {readme}, 2, true, "orxscan: no readable network.conf in " + readme},
        {"orxtsgen", {"--help"}, 0, false, "usage: orxtsgen OUTDIR [--seconds N]"},
        {"orxtsgen", {"out", "--minutes", "1"}, 2, true, "orxtsgen: unknown option --minutes"},
        {"orxtsgen", {"out", "--seconds", "ten"}, 2, true, "orxtsgen: --seconds ten is not above 0"},
        {"orxtsgen", {readme}, 2, true, "orxtsgen: " + readme + " is not a folder"},
        {"orxtsgen", {"out", "--start"}, 2, true, "orxtsgen: --start needs a time"},
        {"orxtsgen", {"out", "--start", "2028-02-30T08:00:00Z"}, 2, true, "orxtsgen: --start 2028-02-30T08:00:00Z is not"},
        {"orxtsgen", {"out", "--start", "2028-01-07 12:00"}, 2, true, "orxtsgen: --start 2028-01-07 12:00 is not"},
        {"orxtsgen", {"out", "--start", "2028-01-07T12:00:00"}, 2, true, "orxtsgen: --start 2028-01-07T12:00:00 is not"},
        {"orxtsgen", {"out", "--start", "2040-01-07T12:00:00Z"}, 2, true, "orxtsgen: --start 2040-01-07T12:00:00Z is not"},
        {"orxremote", {"--help"}, 0, false, "usage: orxremote KEY..."},
        {"orxremote", {"--press", "OK"}, 2, true, "orxremote: unknown option --press"},
        {"orxremote", {"--code", "abc"}, 2, true, "orxremote: bad code abc"},
        {"orxremote", {"--hold", "OK"}, 2, true, "orxremote: --hold takes 2 values"},
        {"orxremote", {"NOSUCHKEY"}, 2, true, "orxremote: unknown key NOSUCHKEY"},
    };
    for (const Case& c : cases) {
        std::string line = c.tool;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        ToolRun run = Run(c.tool, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Compares only the beginning, so a usage line may go on after the expected text; a line
        // shorter than the expectation fails.
        EXPECT_EQ(FirstLine(c.onStderr ? run.err : run.out).compare(0, c.firstLine.size(), c.firstLine), 0)
            << "stdout: " << FirstLine(run.out) << "\nstderr: " << FirstLine(run.err);
        // Status 1 is left out because such a run may already have printed results, as the zeroed
        // image does.
        if (c.status == 2) {
            EXPECT_EQ(run.out, "") << "work done before the refusal";
        }
    }
    struct stat st;
    // Had `--help` been taken for OUTDIR, a folder of that name would now be in the root folder.
    EXPECT_NE(stat((root_ + "/--help").c_str(), &st), 0) << "orxtsgen --help wrote a network";
    EXPECT_NE(stat((root_ + "/out").c_str(), &st), 0) << "orxtsgen made its folder before refusing";
}

// A capture with a stray byte in front and its last packet cut is read as the TS input reads
// it; the damage and the one EIT section with a bad CRC are counted on standard error.
// --start sets the first TDT and TOT of every carrier: the home carrier's first TDT carries it.
TEST_F(ToolArgsTest, OrxtsgenStartSetsTheFirstTimeTables) {
    const std::string out = root_ + "/net";
    ToolRun run = Run("orxtsgen", {out, "--seconds", "2", "--start", "2028-01-07T21:59:30Z"});
    ASSERT_EQ(run.status, 0) << run.err;
    // PID 0x0014 carries both TDT and TOT; table id 0x70 below is the TDT.
    const std::vector<Bytes> sections = SiCaptureSections(out + "/home.ts", 0x0014);
    ASSERT_FALSE(sections.empty());
    ASSERT_EQ(sections[0][0], 0x70);
    // The UTC time follows the 3-byte section header. 21190 days after 1970 times 86400, plus
    // 79170 seconds for 21:59:30, makes 1830895170.
    EXPECT_EQ(ORXUTC_Read(&sections[0][3]), 1830895170u);   // 2028-01-07 21:59:30 UTC
}

TEST_F(ToolArgsTest, OrxsiReadsADamagedCaptureAndCountsTheDamage) {
    std::string capture = SiCapturePath("fr-dvbt-multi4-si.ts");
    if (capture.empty()) GTEST_SKIP() << "shared/testdata/real/ not found";
    std::ifstream in(capture, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string damaged = root_ + "/damaged.ts";
    // One byte in front shifts every packet off its place, and cutting 100 bytes leaves 188 - 100
    // = 88 of the last packet, the two numbers expected in the report.
    std::ofstream(damaged, std::ios::binary) << '\x5A' << bytes.substr(0, bytes.size() - 100);
    ToolRun clean = Run("orxsi", {capture});
    ToolRun run = Run("orxsi", {damaged});
    EXPECT_EQ(run.status, 0) << run.err;
    // The undamaged run is the yardstick: the damaged one must still print more than nine tenths
    // as much, which leaves room for what the cut packet held.
    EXPECT_GT(run.out.size(), clean.out.size() * 9 / 10);
    EXPECT_NE(run.err.find("damaged.ts: 1 bytes without sync, 0 sync losses, last 88 bytes cut"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("pid 0x0012: 1 sections with a bad CRC"), std::string::npos) << run.err;
    EXPECT_EQ(clean.err.find("without sync"), std::string::npos) << clean.err;
}

// Fails in fopen when the folder does not exist and returns at once, so errno is still fopen's.
int FailingScreenshot(const char* path) {
    FILE* f = fopen(path, "wb");
    if (!f) return 1;
    fclose(f);
    return 0;
}

// The hook and the control server live in this process, while orxremote runs as a child with the
// same root folder. The hook is set before the server starts and cleared after it stops.
TEST_F(ToolArgsTest, AFailedScreenshotSaysWhy) {
    ORXSIM_SetScreenshotHook(FailingScreenshot);
    ASSERT_TRUE(ORXSIM_ControlStart());
    ToolRun run = Run("orxremote", {"--screenshot", "/nonexistent/x.png"});
    ORXSIM_ControlStop();
    ORXSIM_SetScreenshotHook(nullptr);
    // Status 1 and not 2: the command line was right, the screenshot itself failed.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(FirstLine(run.err).find("screenshot failed: No such file or directory"), std::string::npos) << run.err;
}

}  // namespace
