// Time of a full NIT scan of the bundled sample network at real replay speed, beside the least
// time the broadcast allows for the collection's own step order. Each carrier is collected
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
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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
        const orxscan::NitScanResult scan = orxscan::NitScan(box.ui4Handle, *ORXSIM_NetworkCarrier(0), &timings);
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
    return 0;
}
