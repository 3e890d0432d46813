// orxscan as a person runs it, on the generated sample network: what it prints is what the
// generator describes, carrier for carrier and service for service.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/flash_lists.h"
#include "support/acquisition_env.h"
#include "support/box_harness.h"

namespace {

// status is the exit status, or -1 when the pipe could not be made or a signal ended the tool; out
// holds standard output only.
struct ToolRun {
    int status;
    std::string out;
};

// `err`, when given, receives what orxscan wrote on stderr (through a file: its traces are many).
ToolRun RunOrxscan(std::vector<std::string> args, std::string* err = nullptr) {
    char errFile[] = "/tmp/orxscan-errXXXXXX";
    // mkstemp writes the real name into errFile, which is opened again by that name below. Without
    // err the descriptor stays -1 and the child keeps the test's stderr.
    const int errFd = err ? mkstemp(errFile) : -1;
    std::string tool = std::string(ORX_TEST_BINARY_DIR) + "/tools/orxscan";
    args.insert(args.begin(), tool);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (errFd >= 0) dup2(errFd, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(tool.c_str(), argv.data());
        _exit(126);
    }
    close(fds[1]);
    ToolRun run = {-1, ""};
    char buffer[4096];
    // The output is read to its end before waitpid: a child that prints more than the pipe holds
    // would otherwise block, and the parent would wait for it forever.
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof(buffer))) > 0) run.out.append(buffer, (size_t)got);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after waitpid, when the tool has ended and its stderr is complete. errFd is valid
    // only if err was given, so err is not null here.
    if (errFd >= 0) {
        std::ifstream in(errFile);
        err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        close(errFd);
        unlink(errFile);
    }
    return run;
}

// The lines orxscan must print for the generator's description, limited to one carrier when
// `onlyFreq` is set (transponder lines without their index and service count).
std::set<std::string> Expected(unsigned onlyFreq) {
    std::set<std::string> lines;
    std::ifstream in(ORXTEST_SampleNetworkDir() + "/network.txt");
    std::string line;
    // Filled by the carrier lines and asked by the service lines, so a carrier has to stand before
    // its services in network.txt; a service whose transport stream is not in the set is left out.
    std::set<unsigned> tsOfFreq;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "carrier") {
            unsigned freq, sr, qam, tsid, onid;
            f >> freq >> sr >> qam >> tsid >> onid;
            // Zero means no limit. With 322000, the other carriers are skipped here and their
            // services drop out below, because their tsid never enters the set.
            if (onlyFreq && freq != onlyFreq) continue;
            tsOfFreq.insert(tsid);
            std::ostringstream o;
            o << "freq " << freq << " sr " << sr << " qam " << qam << " tsid " << tsid << " onid " << onid;
            lines.insert(o.str());
        } else if (kind == "service") {
            unsigned tsid, sid, pmt, video, audio;
            std::string cls, name;
            f >> tsid >> sid >> cls >> pmt >> video >> audio;
            // The name is the rest of the line after the blanks, so a name with spaces stays
            // whole.
            std::getline(f >> std::ws, name);
            if (!tsOfFreq.count(tsid)) continue;
            // A radio service has its clock reference on the audio PID, the others on the video
            // PID: video 0 and audio 257 with class radio gives pcr 257.
            unsigned pcr = cls == "radio" ? audio : video;
            std::ostringstream o;
            // The service id is printed twice on purpose: the logical channel number is expected
            // to equal it.
            o << "service " << tsid << " " << sid << " type " << cls << " lcn " << sid << " pmt " << pmt << " pcr " << pcr
              << " video " << video << " audio " << audio << " scrambled no name " << name;
            lines.insert(o.str());
        }
    }
    return lines;
}

// The printed lines, transponder lines cut to the fields the description has.
std::set<std::string> Printed(const std::string& out, size_t* transponders) {
    // A set makes the comparison independent of the order of printing. It would also merge equal
    // lines, so the transponders are counted separately.
    std::set<std::string> lines;
    std::istringstream in(out);
    std::string line;
    *transponders = 0;
    while (std::getline(in, line)) {
        if (line.rfind("transponder ", 0) == 0) {
            ++*transponders;
            size_t from = line.find("freq ");
            size_t to = line.find(" nid ");
            // Keeps the part from "freq " up to, but not including, " nid ". A line such as
            // "transponder 0 freq 306000 sr 6875 qam 64 tsid 1 onid 1 nid 1" becomes "freq 306000
            // sr 6875 qam 64 tsid 1 onid 1", the form Expected builds.
            lines.insert(line.substr(from, to - from));
        } else {
            lines.insert(line);
        }
    }
    return lines;
}

// what becomes part of the test's name, so it must be unique among the cases and hold only
// letters, digits and underscores. onlyFreq is 0 for a scan of the whole network, and transponders
// is the count the scan must print.
struct ScanCase {
    const char* what;
    std::vector<std::string> args;
    unsigned onlyFreq;
    size_t transponders;
};

class OrxscanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(OrxscanTest, PrintsWhatTheGeneratorDescribes) {
    const ScanCase& c = GetParam();
    std::vector<std::string> args = {ORXTEST_SampleNetworkDir()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolRun run = RunOrxscan(args);
    ASSERT_EQ(run.status, 0) << run.out;
    size_t transponders = 0;
    std::set<std::string> printed = Printed(run.out, &transponders);
    EXPECT_EQ(transponders, c.transponders);
    EXPECT_EQ(printed, Expected(c.onlyFreq)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Scans, OrxscanTest,
                         // A slower replay leaves the table time-outs room on a loaded machine.
                         ::testing::Values(ScanCase{"NitScan", {"--speed", "8"}, 0, 3},
                                           ScanCase{"SingleCarrier", {"--carrier", "322000", "--speed", "8"}, 322000, 1}),
                         [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.what); });

// Each call is wrong in another way: no folder, a folder that does not exist, a carrier the
// network lacks, an unknown option, and an option without its file name.
TEST(OrxscanArgumentsTest, RefusesWhatItCannotScan) {
    EXPECT_EQ(RunOrxscan({}).status, 2);
    EXPECT_EQ(RunOrxscan({"/nonexistent-network"}).status, 2);
    EXPECT_EQ(RunOrxscan({ORXTEST_SampleNetworkDir(), "--carrier", "999000"}).status, 2);
    EXPECT_EQ(RunOrxscan({ORXTEST_SampleNetworkDir(), "--bogus"}).status, 2);
    EXPECT_EQ(RunOrxscan({ORXTEST_SampleNetworkDir(), "--save-flash"}).status, 2);
}

// A file that cannot be opened gives an empty vector, not an error; callers notice it by the size
// or the content.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The saved image is a whole "adb" partition whose lists a box reads as sound.
TEST(OrxscanSaveFlashTest, WritesTheDatabasePartitionOfTheScan) {
    ORXTEST_Box folder;   // only its folder: no box runs in it
    const std::string file = folder.HostPath("/flash/adb");
    std::filesystem::create_directories(folder.HostPath("/flash"));
    ASSERT_EQ(RunOrxscan({ORXTEST_SampleNetworkDir(), "--speed", "8", "--save-flash", file}).status, 0);
    const std::vector<uint8_t> image = ReadBytes(file);
    // Must stop the test on failure: the loop below adds the list offsets to the image's start,
    // and a shorter image would be read past its end.
    ASSERT_EQ(image.size(), (size_t)ORXDB_ADB_PARTITION_SIZE);
    struct List {
        u32 list, offset, size;
    } lists[] = {
        {ORXDB_LIST_SERVICES, ORXDB_LIST0_OFFSET, ORXDB_BIG_LIST_SIZE},
        {ORXDB_LIST_CONTROL, ORXDB_LIST1_OFFSET, ORXDB_LIST1_SIZE},
        {ORXDB_LIST_BOUQUETS, ORXDB_LIST4_OFFSET, ORXDB_BIG_LIST_SIZE},
    };
    for (const List& l : lists) {
        u32 data = 0;
        EXPECT_EQ(ORXDBFLASH_LocateListData(l.list, image.data() + l.offset, l.size, &data), 0) << "list " << l.list;
    }
    // A finished save must leave no ".part" file beside the image.
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

TEST(OrxscanSaveFlashTest, RefusesTheFolderOfARunningBox) {
    ORXTEST_Box box;
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    ASSERT_TRUE(box.WaitStartupDone()) << box.Output();
    const std::string file = box.HostPath("/flash/adb");
    // Taken only once the startup is done, so that what the box writes while starting does not
    // count as a change.
    const std::vector<uint8_t> before = ReadBytes(file);
    EXPECT_EQ(RunOrxscan({ORXTEST_SampleNetworkDir(), "--save-flash", file}).status, 2);
    // Nothing here creates the folder "sub", so the refusal has to come from where the path lies,
    // not from a file found there.
    EXPECT_EQ(RunOrxscan({ORXTEST_SampleNetworkDir(), "--save-flash", box.HostPath("/flash/sub/adb")}).status, 2)
        << "any file under the box's folder";
    // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of the partition.
    EXPECT_TRUE(ReadBytes(file) == before) << "the running box's partition was changed";
    box.PowerCut();
    EXPECT_EQ(RunOrxscan({ORXTEST_SampleNetworkDir(), "--speed", "8", "--save-flash", file}).status, 0)
        << "a box cut from power holds its folder no more";
}

}  // namespace

// The home carrier's NIT lists 322000, which this cable lacks: the scan stores the other two
// carriers and names the one that failed.
TEST(OrxscanFailedCarrierTest, ScanWithAFailedCarrierIsStoredAndNamesIt) {
    char dir[] = "/tmp/orxscan-netXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string sample = ORXTEST_SampleNetworkDir();
    {
        // The inner block closes the stream, which writes the file out before orxscan reads it.
        // Each line gives frequency, symbol rate, QAM and the recorded stream.
        std::ofstream conf(std::string(dir) + "/network.conf");
        conf << "306000 6875 64 " << sample << "/home.ts\n314000 6875 64 " << sample << "/c314000.ts\n";
    }
    std::string err;
    const ToolRun run = RunOrxscan({dir, "--speed", "8"}, &err);
    // Removed before the checks, so a failed one leaves no folder behind.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(run.status, 0) << err;
    EXPECT_NE(err.find("orxscan: failed carriers: 322000\n"), std::string::npos) << err;
    size_t transponders = 0;
    const std::set<std::string> printed = Printed(run.out, &transponders);
    EXPECT_EQ(transponders, 2u);
    // Expected limits itself to one carrier at a time, so the two that are present are merged
    // here. Expected(0) would also ask for 322000 and its services.
    std::set<std::string> expected = Expected(306000);
    const std::set<std::string> second = Expected(314000);
    expected.insert(second.begin(), second.end());
    EXPECT_EQ(printed, expected) << "the failed carrier's services are absent";
}
