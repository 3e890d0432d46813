// Simulated time of a full NIT scan of the bundled sample network, beside the least time the
// broadcast allows. Each carrier's collection is serial: SDT actual, then PAT, then the PMTs
// (at most ten at once) with the NIT beside them on the home carrier. A receiver that wastes
// nothing waits, on average, half a repetition period for each table it asks for; the
// collection has no fixed waits of its own (its time-outs only matter when a table is
// missing), and tuning is left out of both figures. The stream replays faster than real
// time, so the measured wall time times the speed factor is the time on the box.
//
// The repetition periods are those the generator (tools/orxtsgen.cpp) gives the tables.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/scan_driver.h"

namespace {

const double kSpeed = 10.0;
const double kPatPeriod = 0.2;
const double kPmtPeriod = 0.3;
const double kSdtPeriod = 1.0;
const double kNitPeriod = 5.0;

// The mean time an ideal receiver needs for one carrier.
double IdealSeconds(bool withNit) {
    double pmtAndNit = std::max(kPmtPeriod / 2, withNit ? kNitPeriod / 2 : 0.0);
    return kSdtPeriod / 2 + kPatPeriod / 2 + pmtAndNit;
}

struct Box {
    bool bStarted = false;
    u32 ui4Handle = 0;
};

Box& StartedBox() {
    static Box box;
    if (box.bStarted) return box;
    static char root[] = "/tmp/orxbench-scan-XXXXXX";
    if (!mkdtemp(root)) return box;
    ORXSBX_SetRoot(root);
    std::string network = std::string(ORX_BENCH_BINARY_DIR) + "/network";
    if (ORXSIM_NetworkLoad(network.c_str()) != 0) return box;
    ORXSIM_TunerSetLockDelayMs(0);
    box.bStarted = orxscan::StartBox(kSpeed, &box.ui4Handle);
    return box;
}

void BM_NitScan(benchmark::State& state) {
    Box& box = StartedBox();
    if (!box.bStarted) {
        state.SkipWithError("the box did not start");
        return;
    }
    double simulated = 0, ideal = 0;
    for (auto _ : state) {
        clear_tsdb();
        ORXDBMGF_ResetUserDB();
        std::vector<orxscan::CarrierTiming> timings;
        if (!orxscan::NitScan(box.ui4Handle, *ORXSIM_NetworkCarrier(0), &timings)) {
            state.SkipWithError("a carrier was not stored");
            return;
        }
        double wall = 0;
        simulated = ideal = 0;
        for (const orxscan::CarrierTiming& t : timings) {
            wall += t.dSeconds;
            simulated += t.dSeconds * kSpeed;
            ideal += IdealSeconds(t.bWithNit);
        }
        state.SetIterationTime(wall);
    }
    state.counters["simulated_s"] = simulated;
    state.counters["bound_s"] = ideal;
    state.counters["ratio"] = ideal > 0 ? simulated / ideal : 0;
    printf("NIT scan of the sample network: %.2f s simulated, %.2f s bound, ratio %.2f\n", simulated, ideal,
           ideal > 0 ? simulated / ideal : 0);
}
BENCHMARK(BM_NitScan)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
