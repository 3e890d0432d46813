/*
 * Runs the box program as a child process in a temporary root and lets a test drive and observe it
 * from outside. Start prepares the root, forks through Spawn and keeps the pid; Running, WaitExit
 * and PowerCut lead to Reap, which records how the process ended and clears the pid so that the
 * box can start again. Keys, state, records, pools and screenshots go through Request to the
 * socket in the root, while trace waits reread the log file. Seeded images and derived networks
 * are made once per key under a lock and shared by the boxes of the test program.
 */
#include "support/box_harness.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/chipsim/control_socket.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/chipsim/hi_loader.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/key_table.h"
#include "support/acquisition_env.h"
#include "support/gfx_screen.h"
#include "support/wait_until.h"

namespace {

using std::chrono::milliseconds;

constexpr u32 kRemoteLayout = 1;
constexpr milliseconds kPoll(20);
// Five minutes, after which RunProgram kills the scan.
constexpr milliseconds kSeedScanBound(300000);
constexpr int kReplyOk = 0;

// A file that does not exist yet reads as an empty string, so a wait on the log can begin before
// the box has created it.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned CountOf(const std::string& text, const std::string& what) {
    unsigned n = 0;
    // The search goes on from at + 1, so overlapping matches count: "aa" is found twice in "aaa".
    // An empty pattern counts as 0 instead of matching at each position.
    for (size_t at = text.find(what); !what.empty() && at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Runs a program with its output appended to logPath; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const std::string& logPath, milliseconds bound) {
    // The argument array is built before the fork because the child of a threaded program must not
    // allocate: another thread may have held the heap's lock at that moment.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
        // Only standard error reaches the log; standard output goes to /dev/null. The copies made
        // by dup2 do not carry the close-on-exec flag, so they stay open in the new program while
        // the descriptors they came from close.
        if (fd >= 0) dup2(fd, STDERR_FILENO);
        if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
        execv(argv[0], argv.data());
        // _exit skips static destructors. With exit the child would run those of the seed caches
        // and delete folders the parent still uses.
        _exit(126);
    }
    if (pid < 0) return -1;
    int status = 0;
    bool done = ORXTEST_WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, bound, kPoll);
    if (!done) {
        kill(pid, SIGKILL);
        // The killed child still has to be collected, or it would stay as a zombie until the test
        // program ends.
        waitpid(pid, &status, 0);
        return -1;
    }
    // A child ended by a signal also gives -1, the same as a failed fork or a run past the bound.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // An error from making the folder is not looked at here: the copy then fails and its own
    // result tells the caller.
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ec);
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return out.good();
}

// A small MPEG-2 video elementary stream as the box keeps behind radio services: a sequence
// header (720 x 576, 25 frames/s), a group of pictures and one I-picture start. The stand-in
// decodes nothing; it records what it was given.
std::vector<uint8_t> StillPicture() {
    return {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF, 0xE0, 0x18,   // sequence header
            0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x40,                           // group of pictures
            0x00, 0x00, 0x01, 0x00, 0x00, 0x0F, 0xFF, 0xF8,                           // I-picture
            0x00, 0x00, 0x01, 0xB7};                                                  // sequence end
}

u32 CodeOfKey(const std::string& name) {
    u32 key = ORXIRRX_KeyFromName(name.c_str());
    // An unknown name and a key the layout lacks are told apart by no caller, so one failure value
    // is enough for the press, repeat and release calls.
    return key == ORX_VK_KEY_NONE ? ORXIRRX_NO_CODE : ORXIRRX_RemoteCodeForKey(kRemoteLayout, key);
}

// The box's environment: the test program's, less the X display, with the box's settings.
std::vector<std::string> BoxEnvironment(const std::string& root, const std::string& network,
                                        const ORXTEST_BoxOptions& o) {
    // Each name includes its "=", so a variable that only begins the same way, such as DISPLAY_X,
    // is kept. Inherited values are dropped because with two entries of one name it is uncertain
    // which one the box would read. DISPLAY is dropped and not set again.
    static const char* const kSet[] = {"ORX_ROOT=", "ORX_NETWORK=", "ORX_APP_TIMESCALE=", "DFBARGS=", "DISPLAY="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const char* name : kSet) replaced = replaced || strncmp(*e, name, strlen(name)) == 0;
        if (!replaced) env.push_back(*e);
    }
    env.push_back("ORX_ROOT=" + root);
    env.push_back("ORX_NETWORK=" + network);
    env.push_back("ORX_APP_TIMESCALE=" + std::to_string(o.timescale));
    env.push_back("DFBARGS=system=dummy,mode=720x576,no-sighandler,quiet");
    env.insert(env.end(), o.env.begin(), o.env.end());
    return env;
}

// The child's side of a start: only calls that are safe after a fork of a threaded program.
[[noreturn]] void ExecBox(const char* root, const char* out, const char* app, char* const envp[]) {
    int fd = open(out, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Both streams share one descriptor in append mode, so their texts follow each other in
        // the file and a later start on the same root adds to the end.
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
    }
    if (chdir(root) != 0) _exit(126);
    char* const argv[] = {const_cast<char*>(app), nullptr};
    execve(app, argv, envp);
    _exit(126);
}

}  // namespace

std::string ORXTEST_OrvexappPath() { return std::string(ORX_TEST_BINARY_DIR) + "/orvexapp"; }

std::string ORXTEST_ToolPath(const char* tool) { return std::string(ORX_TEST_BINARY_DIR) + "/tools/" + tool; }

namespace {

// The seeded images and derived networks of this test program, one per key, removed when it
// ends.
struct SeedCache {
    std::mutex lock;
    // Maps a key to a path: in gSeeds a network folder to its image file, in gNetworks a folder
    // and frequency to the derived folder. An empty path records a failed attempt.
    std::map<std::string, std::string> images;
    std::vector<std::string> dirs;
    ~SeedCache() {
        std::error_code ec;
        for (const std::string& dir : dirs) std::filesystem::remove_all(dir, ec);
    }
} gSeeds, gNetworks;

// The carrier's frequency of a network.conf line, 0 for a comment or blank line.
unsigned long FrequencyOfLine(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return 0;
    // strtoul stops at the first character that is no digit, so a line starting "306000 6875"
    // gives 306000. A line that starts with other text gives 0 and counts as no carrier.
    return strtoul(line.c_str() + start, nullptr, 10);
}

// A network.conf line with its TS file named by its full path in `folder`.
std::string WithFullTsPath(const std::string& line, const std::string& folder) {
    // The derived network.conf lies in another folder, where a relative file name would no longer
    // be found. With folder "/net", the words "306000 6875 q a.ts x" become "306000 6875 q
    // /net/a.ts x". The rest of the line keeps its leading blank, so none is added before it.
    std::istringstream words(line);
    std::string freq, rate, qam, file, rest;
    words >> freq >> rate >> qam >> file;
    std::getline(words, rest);
    if (!file.empty() && file[0] != '/') file = folder + "/" + file;
    return freq + " " + rate + " " + qam + " " + file + rest;
}

}  // namespace

std::string ORXTEST_SeededAdbImage(const std::string& network) {
    // The lock is held through the whole scan, so a second thread asking for the same network
    // waits for the result instead of scanning as well.
    std::lock_guard<std::mutex> guard(gSeeds.lock);
    auto known = gSeeds.images.find(network);
    if (known != gSeeds.images.end()) return known->second;
    char dir[] = "/tmp/orxseed-XXXXXX";
    std::string image;
    if (mkdtemp(dir)) {
        // Noted before the scan runs, so the folder is removed at the end even when the scan
        // fails.
        gSeeds.dirs.push_back(dir);
        const std::string file = std::string(dir) + "/adb";
        const int status = RunProgram({ORXTEST_ToolPath("orxscan"), network, "--speed", "8", "--save-flash", file},
                                      std::string(dir) + "/orxscan.err", kSeedScanBound);
        if (status == 0) image = file;
    }
    // A failure is stored too, as an empty path, so later calls return at once instead of
    // repeating a scan that may take minutes.
    gSeeds.images[network] = image;
    return image;
}

std::string ORXTEST_NetworkWithout(const std::string& network, uint32_t freqKhz) {
    const std::string key = network + "#" + std::to_string(freqKhz);
    std::lock_guard<std::mutex> guard(gNetworks.lock);
    auto known = gNetworks.images.find(key);
    if (known != gNetworks.images.end()) return known->second;
    char dir[] = "/tmp/orxnet-XXXXXX";
    std::string folder;
    std::ifstream in(network + "/network.conf");
    if (in && mkdtemp(dir)) {
        gNetworks.dirs.push_back(dir);
        std::ofstream out(std::string(dir) + "/network.conf");
        std::string line;
        while (std::getline(in, line)) {
            const unsigned long freq = FrequencyOfLine(line);
            // Comments and blank lines read as frequency 0 and are dropped along with the unwanted
            // carrier. A frequency the network does not have leaves all its carriers in place.
            if (freq != 0 && freq != freqKhz) out << WithFullTsPath(line, network) << "\n";
        }
        if (out.good()) folder = dir;
    }
    gNetworks.images[key] = folder;
    return folder;
}

ORXTEST_Box::ORXTEST_Box(ORXTEST_BoxOptions options) : options_(std::move(options)) {
    if (options_.network.empty()) options_.network = ORXTEST_SampleNetworkDir();
    char tmpl[] = "/tmp/orxbox-XXXXXX";
    // A constructor has no result to report a failure with, so root_ stays empty and Start gives
    // the reason.
    if (mkdtemp(tmpl)) root_ = tmpl;
}

ORXTEST_Box::~ORXTEST_Box() {
    // The process has to be gone before its root is removed, or it could go on creating files
    // there.
    PowerCut();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

std::string ORXTEST_Box::HostPath(const char* boxPath) const { return root_ + boxPath; }

bool ORXTEST_Box::PrepareRoot(std::string* why) {
    const std::string adb = HostPath("/flash/adb");
    // An empty start matches neither branch, so no adb file is written. The seeded image is copied
    // for each box, since it is shared: what one box writes to its flash must not show up in
    // another.
    if (options_.eAdb == ORXTEST_ADB_SEEDED) {
        const std::string image = ORXTEST_SeededAdbImage(options_.network);
        if (image.empty() || !CopyFile(image, adb)) {
            *why = "no seeded database: orxscan --save-flash failed on " + options_.network;
            return false;
        }
    } else if (options_.eAdb == ORXTEST_ADB_GIVEN && !CopyFile(options_.adbImage, adb)) {
        *why = "cannot copy the database image " + options_.adbImage;
        return false;
    }
    if (options_.bStillPicture && !WriteFile(root_ + "/iframe.mpg", StillPicture())) {
        *why = "cannot write the still picture";
        return false;
    }
    // Version 0 writes no loader file. Any other version is formatted into a buffer of the full
    // partition size, which then becomes the file.
    if (options_.softwareVersion != 0) {
        std::vector<uint8_t> area(ORXSIM_FlashPartitionSize(HI_LOADER_PARTITION));
        if (ORXSIM_LoaderFormatPartition(area.data(), area.size(), options_.softwareVersion) != 0 ||
            !WriteFile(HostPath("/flash/" HI_LOADER_PARTITION), area)) {
            *why = "cannot write the loader area";
            return false;
        }
    }
    // Set only after each part is written, so a failed preparation is tried again by the next
    // Start. After a success it is not repeated, which lets a restart find the flash as the
    // earlier run left it.
    bPrepared_ = true;
    return true;
}

bool ORXTEST_Box::Start(std::string* why) {
    if (root_.empty()) {
        *why = "no box root";
        return false;
    }
    // Running also collects a box that has ended by itself, so a start after a reboot request
    // works without a WaitExit in between.
    if (Running()) {
        *why = "the box already runs";
        return false;
    }
    if (!bPrepared_ && !PrepareRoot(why)) return false;
    pid_ = Spawn();
    if (pid_ < 0) *why = std::string("fork: ") + strerror(errno);
    return pid_ > 0;
}

pid_t ORXTEST_Box::Spawn() const {
    // The strings are all made before the fork and stay alive in this frame, because envp and the
    // paths only point into them. The pid is returned and not stored, which lets RunSecondStart
    // use this function without disturbing the box that runs.
    const std::vector<std::string> env = BoxEnvironment(root_, options_.network, options_);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string out = root_ + "/box.out", app = ORXTEST_OrvexappPath();
    pid_t pid = fork();
    if (pid == 0) ExecBox(root_.c_str(), out.c_str(), app.c_str(), envp.data());
    return pid;
}

int ORXTEST_Box::RunSecondStart(milliseconds bound) const {
    pid_t pid = Spawn();
    if (pid < 0) return -1;
    int status = 0;
    // The second process is collected here and leaves pid_ and lastExit_ alone, so they go on
    // describing the first box. An end by a signal also gives -1.
    if (!ORXTEST_WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, bound, kPoll)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ORXTEST_Box::Reap(int waitStatus) {
    lastExit_.bExited = WIFEXITED(waitStatus);
    // An exit with 75 gives bExited true and status 75; a power cut gives bExited false and status
    // 9, the number of SIGKILL.
    lastExit_.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : WTERMSIG(waitStatus);
    // A collected pid may be given to a new process by the system, so keeping it could make a
    // later PowerCut kill a stranger.
    pid_ = -1;
}

bool ORXTEST_Box::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // With WNOHANG the call returns 0 while the box lives, so this asks without waiting. Once the
    // box has ended the same call takes its status, which can be had only once and therefore goes
    // straight to Reap.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    Reap(status);
    return false;
}

void ORXTEST_Box::PowerCut() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    // Blocks until the process is gone, so its files no longer change when this returns. A box
    // that had ended by itself but was not yet collected keeps its own exit status, since a signal
    // no longer affects it.
    if (waitpid(pid_, &status, 0) == pid_) Reap(status);
}

bool ORXTEST_Box::WaitExit(ORXTEST_BoxExit* how, milliseconds bound) {
    // A box that was never started or has already been collected meets the condition at once, and
    // *how then gets lastExit_ as it stands. At the bound *how is left untouched.
    bool ended = ORXTEST_WaitUntil([this] { return !Running(); }, bound, kPoll);
    if (ended && how) *how = lastExit_;
    return ended;
}

bool ORXTEST_Box::WaitStartupDone(unsigned count, milliseconds bound) {
    return WaitTrace("start-up done", bound, count);
}

std::string ORXTEST_Box::Log() const { return ReadWhole(HostPath("/tmp/orvexlog.txt")); }

std::string ORXTEST_Box::Output() const { return ReadWhole(root_ + "/box.out"); }

unsigned ORXTEST_Box::TraceCount(const std::string& text) const { return CountOf(Log(), text); }

bool ORXTEST_Box::WaitTrace(const std::string& text, milliseconds bound, unsigned count) const {
    // Each poll reads the whole log again. The test is "at least", since several matching lines
    // may arrive between two polls.
    return ORXTEST_WaitUntil([&] { return TraceCount(text) >= count; }, bound, kPoll);
}

int ORXTEST_Box::Request(const std::string& request, std::string* reply) const {
    std::string raw;
    int rc = ORXSIM_ControlRequestAt(root_ + "/chipsim/control.sock", request, &raw);
    // Cuts the status word and its blank: "ok led=green" becomes "led=green", and a bare "ok"
    // becomes empty. With result 1 the next line puts the uncut text back.
    if (reply) *reply = raw.size() > 3 ? raw.substr(3) : std::string();
    if (reply && rc == 1) *reply = raw;
    return rc;
}

bool ORXTEST_Box::Press(const std::string& key) const {
    u32 code = CodeOfKey(key);
    // The name is looked up first, so an unknown key sends nothing to the box.
    return code != ORXIRRX_NO_CODE && Request("ir press " + std::to_string(code), nullptr) == kReplyOk;
}

bool ORXTEST_Box::Repeat(const std::string& key) const {
    u32 code = CodeOfKey(key);
    return code != ORXIRRX_NO_CODE && Request("ir repeat " + std::to_string(code), nullptr) == kReplyOk;
}

bool ORXTEST_Box::Release(const std::string& key) const {
    u32 code = CodeOfKey(key);
    return code != ORXIRRX_NO_CODE && Request("ir release " + std::to_string(code), nullptr) == kReplyOk;
}

// The release is sent only after a press that was accepted.
bool ORXTEST_Box::Key(const std::string& key) const { return Press(key) && Release(key); }

std::string ORXTEST_Box::State() const {
    std::string reply;
    return Request("state", &reply) == kReplyOk ? reply : std::string();
}

std::string ORXTEST_Box::StateWord(const std::string& name) const {
    std::istringstream words(State());
    std::string word;
    while (words >> word) {
        // Comparing the "=" as well keeps a name from matching a longer one: "led" finds
        // "led=green" but not "led2=on". Words are split at blanks, so a value ends at the first
        // one.
        if (word.compare(0, name.size() + 1, name + "=") == 0) return word.substr(name.size() + 1);
    }
    return "";
}

bool ORXTEST_Box::WaitStateWord(const std::string& name, const std::string& value, milliseconds bound) const {
    // A missing word and a box that does not answer both read as empty, so waiting for an empty
    // value also ends when there is no answer.
    return ORXTEST_WaitUntil([&] { return StateWord(name) == value; }, bound, kPoll);
}

std::vector<std::string> ORXTEST_Box::Record(const std::string& prefix) const {
    std::string reply;
    std::vector<std::string> lines;
    // No answer gives an empty list, just as no matching call does.
    if (Request("record " + prefix, &reply) != kReplyOk) return lines;
    std::istringstream in(reply);
    std::string line;
    std::getline(in, line);   // the count
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool ORXTEST_Box::WaitRecord(const std::string& prefix, size_t count, milliseconds bound) const {
    return ORXTEST_WaitUntil([&] { return Record(prefix).size() >= count; }, bound, kPoll);
}

std::string ORXTEST_Box::Pools() const {
    std::string reply;
    return Request("pools", &reply) == kReplyOk ? reply : std::string();
}

long ORXTEST_Box::PoolBlocks(unsigned pool) const {
    const std::string key = "pool" + std::to_string(pool) + "=";
    std::istringstream words(Pools());
    std::string word;
    while (words >> word) {
        // The key ends in "=", so pool 1 is not mistaken for pool 10: "pool1=42" gives 42 and
        // "pool10=3" is passed over.
        if (word.compare(0, key.size(), key) == 0) return strtol(word.c_str() + key.size(), nullptr, 10);
    }
    return -1;
}

bool ORXTEST_Box::Screenshot(const std::string& pngPath) const {
    return Request("screenshot " + pngPath, nullptr) == kReplyOk;
}

std::vector<uint32_t> ORXTEST_Box::Screen() const {
    // Each call overwrites the same file in the root. If the shot or its decoding fails, the
    // result is cleared, so a partly read picture is never returned.
    const std::string shot = root_ + "/screen.png";
    std::vector<u32> pixels;
    u32 w = 0, h = 0;
    if (!Screenshot(shot) || !ORXTEST_ReadPng(shot, &pixels, &w, &h)) pixels.clear();
    return std::vector<uint32_t>(pixels.begin(), pixels.end());
}

bool ORXTEST_Box::WaitScreen(const std::function<bool(const std::vector<uint32_t>&)>& pred, milliseconds bound,
                             std::vector<uint32_t>* last) const {
    std::vector<uint32_t> screen;
    const bool held = ORXTEST_WaitUntil(
        [&] {
            screen = Screen();
            // pred is not called without a picture, so it may index the pixels; a failed read only
            // costs one poll.
            return !screen.empty() && pred(screen);
        },
        bound, kPoll);
    // The last picture is handed over after a timeout too, so the test can show what it saw.
    if (last) last->swap(screen);
    return held;
}

bool ORXTEST_Box::WaitScreenSettled(milliseconds bound, std::vector<uint32_t>* settled) const {
    constexpr unsigned kSameReads = 6;   // about 100 ms at the poll's pace
    std::vector<uint32_t> previous;
    unsigned same = 0;
    return WaitScreen(
        [&](const std::vector<uint32_t>& s) {
            // The first picture is compared with an empty one and gives 0, so seven equal pictures
            // in a row are needed for a count of 6. One that differs starts the count again.
            same = s == previous ? same + 1 : 0;
            previous = s;
            return same >= kSameReads;
        },
        bound, settled);
}

bool ORXTEST_Box::MatchGoldenArea(const std::string& name, int left, int top, int width, int height, int tolerance,
                                  std::string* why) const {
    const std::string golden = std::string(ORX_TEST_SOURCE_DIR) + "/tests/main/golden/" + name + ".png";
    std::vector<u32> want, actual = Screen();
    u32 w = 0, h = 0;
    // Coordinates below come from the golden's width, and both pictures are indexed by the same i,
    // so their pixel counts have to agree.
    if (actual.empty() || !ORXTEST_ReadPng(golden, &want, &w, &h) || want.size() != actual.size()) {
        *why = actual.empty() ? "the box wrote no screenshot" : "no golden " + golden;
        return false;
    }
    // Outside the rectangle the screen takes the golden's pixels, so only the rectangle counts.
    for (size_t i = 0; i < actual.size(); ++i) {
        // With a width of 720, pixel 1450 lies at x 10, y 2, as 2 * 720 + 10 = 1450. The right and
        // bottom edges are exclusive: left 100 with width 50 covers x 100 to 149.
        const int x = (int)(i % w), y = (int)(i / w);
        if (x < left || x >= left + width || y < top || y >= top + height) actual[i] = want[i];
    }
    return ORXTEST_CompareWithGolden(actual, golden, tolerance, why);
}

bool ORXTEST_Box::Signal(bool present) const {
    return Request(present ? "signal on" : "signal off", nullptr) == kReplyOk;
}

bool ORXTEST_Box::MatchGolden(const std::string& name, int tolerance, std::string* why) const {
    const std::string golden = std::string(ORX_TEST_SOURCE_DIR) + "/tests/main/golden/" + name + ".png";
    const std::string shot = std::string(ORX_TEST_BINARY_DIR) + "/" + name + ".actual.png";
    if (!Screenshot(shot)) {
        *why = "the box wrote no screenshot";
        return false;
    }
    // Decided after the screenshot exists, because a rewrite copies that very file over the golden
    // and returns without comparing.
    switch (ORXTEST_GoldenActionNow(why)) {
    case ORXTEST_GoldenAction::kRefuse: return false;
    case ORXTEST_GoldenAction::kRewrite: return CopyFile(shot, golden);
    case ORXTEST_GoldenAction::kCompare: break;
    }
    std::vector<u32> actual;
    u32 w = 0, h = 0;
    if (!ORXTEST_ReadPng(shot, &actual, &w, &h)) {
        *why = "cannot read the screenshot " + shot;
        return false;
    }
    if (!ORXTEST_CompareWithGolden(actual, golden, tolerance, why)) {
        *why += "; actual kept at " + shot;
        return false;
    }
    // Reached only on a match; a mismatch returned above and left the file for inspection.
    std::remove(shot.c_str());
    return true;
}
