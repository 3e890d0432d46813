// Time of a full NIT scan of the bundled sample network at real replay speed, beside the least
// time the broadcast allows for the collection's own step order: once as the database alone
// collects the carriers, and once on the whole box, from the scan's pseudo-key 257 at the first
// start with an empty database to the home channel's programme started after the save. Each carrier is collected
// serially: SDT actual, then PAT, then the PMTs (at most ten filters at once, the next one
// each time one is freed) with the NIT beside them on the home carrier. Every lock starts the
// replay at a random point of the file, as a receiver that tunes in meets the carousels
// anywhere, so the iterations see different phases; tuning is left out of both figures.
//
// The bound, for a receiver that wastes nothing in that order: waiting for a table that
// repeats every T seconds takes T/2 on average; a batch of w PMTs asked for at once waits for
// its slowest, T w / (w + 1) on average (their phases taken as independent); and every filter
// freed costs the demux manager's 20 ms pause, one after another in the task that frees them.
// The repetition periods are those the generator (tools/orxtsgen.cpp) gives the tables.
// The whole box adds to that bound what its scan waits by design: 600 ms of lock wait for each
// NIT carrier it walks to, the one-second popup at the end, and the home carrier's lock.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/scan_control.h"
#include "platform/chipsim/avplay.h"
#include "platform/hal/av_module.h"
#include "screens/screen_registry.h"
#include "tools/sample_network.h"
#include "tools/scan_driver.h"

namespace {

const double kPatPeriod = 0.2;
const double kPmtPeriod = 0.3;
const double kSdtPeriod = 1.0;
const double kNitPeriod = 5.0;
const double kFilterPause = 0.02;
const u32 kPmtFilters = 10;
const int kScans = 7;
const u32 kPhaseSeed = 30;
const int kBoxScans = 3;
const double kNitLockWait = 0.6;
const double kEndPopup = 1.0;
const double kHomeLock = 0.15;      // the simulated tuner's lock delay
const int kBoxBoundMs = 120000;

u32 ServicesOn(u32 freqKhz) {
    for (const orxnet::Carrier& c : orxnet::kCarriers) {
        if (c.freqKhz == freqKhz) return (u32)c.services.size();
    }
    return 0;
}

// The mean least time of one carrier's collection in the step order above.
double BoundSeconds(u32 pmts, bool withNit) {
    double pmt = 0;
    for (u32 left = pmts; left > 0;) {
        u32 w = std::min(left, kPmtFilters);
        pmt += kPmtPeriod * w / (w + 1) + w * kFilterPause;
        left -= w;
    }
    double nit = withNit ? kNitPeriod / 2 + kFilterPause : 0.0;
    return kSdtPeriod / 2 + kFilterPause + kPatPeriod / 2 + kFilterPause + std::max(pmt, nit);
}

struct Box {
    bool bStarted = false;
    u32 ui4Handle = 0;
    std::string root;   // the box's folder, removed at the end
};
Box gBox;

Box& StartedBox() {
    Box& box = gBox;
    if (box.bStarted || !box.root.empty()) return box;
    char root[] = "/tmp/orxbench-scan-XXXXXX";
    if (!mkdtemp(root)) return box;
    box.root = root;
    ORXSBX_SetRoot(root);
    std::string network = std::string(ORX_BENCH_BINARY_DIR) + "/network";
    if (ORXSIM_NetworkLoad(network.c_str()) != 0) return box;
    ORXSIM_TunerSetLockDelayMs(0);
    ORXSIM_DmxSetRandomPhase(kPhaseSeed);
    box.bStarted = orxscan::StartBox(1.0, &box.ui4Handle);
    return box;
}

// ---- the whole box ----

double BoxBoundSeconds() {
    double bound = kEndPopup + kHomeLock;
    for (size_t c = 0; c < orxnet::kCarriers.size(); ++c) {
        bound += BoundSeconds((u32)orxnet::kCarriers[c].services.size(), c == 0);
        if (c > 0) bound += kNitLockWait;
    }
    return bound;
}

// Orvex One, the home channel, plays on the live player.
bool HomePictureStarted() {
    const u32 both = HI_UNF_AVPLAY_CHN_VID | HI_UNF_AVPLAY_CHN_AUD;
    for (uint32_t handle : ORXSIM_AvplayHandles()) {
        ORXSIM_AvplayState player;
        if (!ORXSIM_AvplayGetState(handle, &player)) continue;
        if ((player.ui4RunningChannels & both) == both && player.ui4VideoPid == orxnet::VideoPid(0) &&
            player.ui4AudioPid == orxnet::AudioPid(0)) {
            return true;
        }
    }
    return false;
}

// In a child with an empty box root: the start-up as orvexapp runs it; the seconds from the
// scan's start (the pseudo-key 257 opens the scan screen, which starts it at once) to the home
// programme, -1 when it did not come within the bound.
double ScanOnce(const std::string& root) {
    ORXSBX_SetRoot(root.c_str());
    std::atomic<bool> stop{false};
    std::atomic<long long> startNs{0};
    std::thread watch([&] {
        while (!stop && ORXFUN_GetTuningStatus() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        startNs = std::chrono::steady_clock::now().time_since_epoch().count();
    });
    BOOTPROCESS_Init_1(0, nullptr, nullptr);
    ORXSCR_RegisterScreens();
    BOOTPROCESS_Init_2();
    BOOTPROCESS_Init_3();
    BOOTPROCESS_Init_4();
    BOOTPROCESS_Init_5();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoxBoundMs);
    while (std::chrono::steady_clock::now() < deadline && (startNs == 0 || ORXFUN_GetTuningStatus() != 0 ||
                                                           !HomePictureStarted())) {
        ORXOS_TaskDelayInMS(2);
    }
    const long long endNs = std::chrono::steady_clock::now().time_since_epoch().count();
    stop = true;
    watch.join();
    if (startNs == 0 || !HomePictureStarted()) return -1;
    return (double)(endNs - startNs) / 1e9;
}

// One child per scan: the steps run once per process. The parent starts no task before.
bool RunBoxScan(double* seconds) {
    char root[] = "/tmp/orxbench-boxscan-XXXXXX";
    if (!mkdtemp(root)) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double took = ScanOnce(root);
        _exit(write(fds[1], &took, sizeof took) == (ssize_t)sizeof took ? 0 : 1);
    }
    close(fds[1]);
    const bool got = pid > 0 && read(fds[0], seconds, sizeof *seconds) == (ssize_t)sizeof *seconds;
    close(fds[0]);
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return got && *seconds >= 0;
}

std::vector<double> gBoxSeconds;

void BM_BoxScanToHomeChannel(benchmark::State& state) {
    for (auto _ : state) {
        double seconds = 0;
        if (!RunBoxScan(&seconds)) {
            state.SkipWithError("no home channel after the scan within the bound");
            return;
        }
        gBoxSeconds.push_back(seconds);
        state.SetIterationTime(seconds);
    }
}
// Registered first: its children are forked before the database-only scan starts any task here.
BENCHMARK(BM_BoxScanToHomeChannel)->UseManualTime()->Iterations(kBoxScans)->Unit(benchmark::kMillisecond);

ORXSIM_Carrier HomeCarrier() {
    ORXSIM_Carrier home = {};
    ORXSIM_NetworkCarrier(0, &home);
    return home;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<double> gScanSeconds;
double gBoundSeconds = 0;

void BM_NitScan(benchmark::State& state) {
    Box& box = StartedBox();
    if (!box.bStarted) {
        state.SkipWithError("the box did not start");
        return;
    }
    for (auto _ : state) {
        clear_tsdb();
        ORXDBMGF_ResetUserDB();
        std::vector<orxscan::CarrierTiming> timings;
        const orxscan::NitScanResult scan = orxscan::NitScan(box.ui4Handle, HomeCarrier(), &timings);
        if (!scan.bStartStored || !scan.failed.empty()) {
            state.SkipWithError("a carrier was not stored");
            return;
        }
        double wall = 0, bound = 0;
        for (const orxscan::CarrierTiming& t : timings) {
            wall += t.dSeconds;
            bound += BoundSeconds(ServicesOn(t.ui4Freq), t.bWithNit);
        }
        gScanSeconds.push_back(wall);
        gBoundSeconds = bound;
        state.SetIterationTime(wall);
    }
}
BENCHMARK(BM_NitScan)->UseManualTime()->Iterations(kScans)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("ORX_NETWORK", ORX_BENCH_BINARY_DIR "/network", 0);
    setenv("DFBARGS", "system=dummy,mode=720x576,no-sighandler", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ignored;
    if (!gBox.root.empty()) std::filesystem::remove_all(gBox.root, ignored);
    if (gScanSeconds.empty() || gBoundSeconds <= 0) return 1;
    std::vector<double> sorted = gScanSeconds;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    printf("NIT scan of the sample network at real speed, %zu scans, each lock at a random phase:\n", sorted.size());
    printf("  scans (s):");
    for (double s : gScanSeconds) printf(" %.2f", s);
    printf("\n  median %.2f s, spread %.2f to %.2f s; bound of the step order %.2f s; ratio %.2f (%.2f to %.2f)\n",
           median, sorted.front(), sorted.back(), gBoundSeconds, median / gBoundSeconds,
           sorted.front() / gBoundSeconds, sorted.back() / gBoundSeconds);
    if (gBoxSeconds.empty()) return 1;
    const double box = Median(gBoxSeconds), boxBound = BoxBoundSeconds();
    printf("Whole box, pseudo-key 257 to the home programme, replay speed 1, %zu first starts:\n", gBoxSeconds.size());
    printf("  scans (s):");
    for (double b : gBoxSeconds) printf(" %.2f", b);
    printf("\n  median %.2f s; bound %.2f s (the step order's, 600 ms per carrier walked, the 1 s popup, the home"
           " lock); ratio %.2f; the database alone %.2f s\n",
           box, boxBound, box / boxBound, median);
    return 0;
}
