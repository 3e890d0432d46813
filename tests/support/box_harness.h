// Whole-box tests: the build's orvexapp run as its own process in a box root of its own, on
// the bundled (or a given) cable network, with an empty, seeded or given database partition.
// The test talks to it only through the chipsim control socket (keys, state, record, flash
// faults, pools, screenshots) and reads its trace log; every wait has a bound and polls a
// condition, never a fixed sleep. A box can be cut from power (SIGKILL) and started again on
// the same root; a reboot request ends it with exit status 75, which the harness reports.
// One test thread drives a box; the object removes its root when it goes.
#ifndef ORX_TESTS_SUPPORT_BOX_HARNESS_H
#define ORX_TESTS_SUPPORT_BOX_HARNESS_H

#include <stdint.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

enum ORXTEST_AdbStart {
    ORXTEST_ADB_EMPTY = 0,   // erased: a first start
    ORXTEST_ADB_SEEDED,      // what orxscan --save-flash stores for the network
    ORXTEST_ADB_GIVEN        // the image in adbImage
};

struct ORXTEST_BoxOptions {
    std::string network;               // network folder; empty: the build's sample network
    ORXTEST_AdbStart eAdb = ORXTEST_ADB_EMPTY;
    std::string adbImage;              // ORXTEST_ADB_GIVEN: the partition image (a host file)
    unsigned timescale = 1;            // ORX_APP_TIMESCALE: divides the application's waits
    uint32_t softwareVersion = 0;      // installed image's version in the loader; 0: factory
    bool bStillPicture = true;         // "iframe.mpg" in the root, the picture behind radio
    std::vector<std::string> env;      // further NAME=VALUE settings of the box's environment
};

// How a box process ended.
struct ORXTEST_BoxExit {
    bool bExited;    // ended by itself (status holds its exit status)
    int status;      // exit status, or the signal that ended it
    bool Rebooted() const { return bExited && status == 75; }
};

class ORXTEST_Box {
public:
    explicit ORXTEST_Box(ORXTEST_BoxOptions options = ORXTEST_BoxOptions());
    ~ORXTEST_Box();   // a running box is cut from power, the root removed
    ORXTEST_Box(const ORXTEST_Box&) = delete;
    ORXTEST_Box& operator=(const ORXTEST_Box&) = delete;

    const std::string& Root() const { return root_; }
    // The host path of a box path ("/flash/adb") in this box's root.
    std::string HostPath(const char* boxPath) const;

    // Starts orvexapp (the root prepared on the first start: flash seeded as the options say).
    // False, with the reason, when the root cannot be prepared or the program not started.
    bool Start(std::string* why);
    // Waits until the log holds "start-up done" `count` times in all (starts on this root).
    bool WaitStartupDone(unsigned count = 1, std::chrono::milliseconds bound = std::chrono::seconds(60));
    bool Running();
    pid_t Pid() const { return pid_; }
    // Starts one more orvexapp on this root while the box runs, and waits for its end: its
    // exit status (73 when it found the root taken), or -1 when it still ran at the bound.
    int RunSecondStart(std::chrono::milliseconds bound) const;

    // Power cut: SIGKILL, and the process reaped. Nothing of the box gets to run after it.
    void PowerCut();
    // Waits until the box ends by itself; false when it still runs at the bound.
    bool WaitExit(ORXTEST_BoxExit* how, std::chrono::milliseconds bound);
    // How the last box process of this root ended (valid once Running() is false).
    ORXTEST_BoxExit LastExit() const { return lastExit_; }

    // The trace log of every start on this root, and waits on it.
    std::string Log() const;
    unsigned TraceCount(const std::string& text) const;
    bool WaitTrace(const std::string& text, std::chrono::milliseconds bound, unsigned count = 1) const;
    // Standard output and error of the box processes.
    std::string Output() const;

    // One control-socket request: 0 "ok", 1 "err", -1 no answer; the reply without "ok ".
    int Request(const std::string& request, std::string* reply) const;
    // Layout-1 remote keys by name ("POWER", "VOL_UP", "0"); false for an unknown key or no box.
    bool Press(const std::string& key) const;
    bool Repeat(const std::string& key) const;
    bool Release(const std::string& key) const;
    bool Key(const std::string& key) const;   // press, then release

    // The state line (empty without an answer); one word's value ("led" -> "green").
    std::string State() const;
    std::string StateWord(const std::string& name) const;
    bool WaitStateWord(const std::string& name, const std::string& value, std::chrono::milliseconds bound) const;
    // Recorded chipsim calls that start with prefix, each "MS call args".
    std::vector<std::string> Record(const std::string& prefix) const;
    bool WaitRecord(const std::string& prefix, size_t count, std::chrono::milliseconds bound) const;
    // The pools line: "pool0=N pool1=N ..."; a pool's live blocks (-1 when not told).
    std::string Pools() const;
    long PoolBlocks(unsigned pool) const;

    // Writes the composed screen as PNG and compares it with tests/main/golden/NAME.png
    // (ORXTEST_UPDATE_GOLDEN set: writes the golden instead); on a mismatch the screen is kept
    // beside the build and *why says where.
    bool Screenshot(const std::string& pngPath) const;
    bool MatchGolden(const std::string& name, int tolerance, std::string* why) const;
    // The same for one rectangle of the screen only (what lies around it may change meanwhile,
    // a status message over a first start): the golden is compared, never rewritten.
    bool MatchGoldenArea(const std::string& name, int left, int top, int width, int height, int tolerance,
                         std::string* why) const;
    // The composed screen as 720 x 576 ARGB words (empty without an answer), and a wait until
    // it satisfies pred; the last screen read is left in *last.
    std::vector<uint32_t> Screen() const;
    bool WaitScreen(const std::function<bool(const std::vector<uint32_t>&)>& pred, std::chrono::milliseconds bound,
                    std::vector<uint32_t>* last = nullptr) const;
    // Waits until the screen stays the same over a few reads (a closed dialog's erase may follow
    // its leaving the dialog list); the settled screen is left in *settled.
    bool WaitScreenSettled(std::chrono::milliseconds bound, std::vector<uint32_t>* settled) const;

    // The cable at the box's input: pulled (false) or plugged back (true).
    bool Signal(bool present) const;

private:
    bool PrepareRoot(std::string* why);
    pid_t Spawn() const;
    void Reap(int waitStatus);

    ORXTEST_BoxOptions options_;
    std::string root_;
    bool bPrepared_ = false;
    pid_t pid_ = -1;
    ORXTEST_BoxExit lastExit_ = {false, 0};
};

// The database partition image that orxscan --save-flash stores for a network folder (made
// once per test program and network, then reused); empty when the scan failed.
std::string ORXTEST_SeededAdbImage(const std::string& network);

// A copy of the network folder without the carrier of that frequency (its other carriers'
// files referred to where they lie); made once per test program, empty when it cannot be.
std::string ORXTEST_NetworkWithout(const std::string& network, uint32_t freqKhz);

// The build's programs.
std::string ORXTEST_OrvexappPath();
std::string ORXTEST_ToolPath(const char* tool);

#endif
