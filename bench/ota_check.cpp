// The start-up software check on the simulated box: OTA carrier tuned and its lock read after
// one second, the DSI request on PID 8177 started, up to two deliveries examined, the request
// stopped. Once on a home carrier whose stream carries a DSI each second (the sample network)
// and once on one whose stream carries none (the second carrier's stream on the home
// frequency). The text's bound for the check is the lock wait plus two request time-outs; the
// program prints each figure beside it. The stream replays at its own rate, so the figures
// are real time, as on the box.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/bootprocess.h"
#include "bench/ratio_reporter.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"
#include "platform/common/ota_identity.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/table_requests.h"
#include "update/dsmcc_detector.h"

namespace {

const double kBoundMs = 1000.0 + 2.0 * DSMCC_PTI_TIMEOUT_MS;
std::string gWithDsi;
std::string gWithoutDsi;

// The box runs the version the stream announces, so the check offers nothing.
void RunCheck(benchmark::State& state, const std::string& network) {
    ORXSIM_NetworkLoad(network.c_str());
    for (auto _ : state) {
        DSMCC_IF_StartOTASearch(2 * (DSMCC_PTI_TIMEOUT_MS + DSMCC_DELIVERY_MARGIN_MS) + 1000);
        if (DSMCC_GetOTAStatus() == DSMCC_OTA_NEWER) state.SkipWithError("the box's version was not set");
    }
}

void BM_StartUpCheckDsiEachSecond(benchmark::State& state) { RunCheck(state, gWithDsi); }
void BM_StartUpCheckNoDsi(benchmark::State& state) { RunCheck(state, gWithoutDsi); }
BENCHMARK(BM_StartUpCheckDsiEachSecond)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartUpCheckNoDsi)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

class BoundReporter : public RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        RatioReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double ms = r.GetAdjustedRealTime();
            printf("%-40s %8.0f ms, %5.2f x the bound of %.0f ms\n", r.benchmark_name().c_str(), ms, ms / kBoundMs,
                   kBoundMs);
        }
    }
};

std::string MakeFolder(const char* pattern) {
    std::vector<char> name(pattern, pattern + strlen(pattern) + 1);
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// A network of one line: the home frequency carrying `ts`.
bool WriteNetwork(const std::string& folder, const std::string& ts) {
    FILE* f = fopen((folder + "/network.conf").c_str(), "w");
    if (!f) return false;
    fprintf(f, "306000 6875 64 %s\n", ts.c_str());
    return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string sample = std::string(ORX_BENCH_BINARY_DIR) + "/network";
    const std::string root = MakeFolder("/tmp/orxotaXXXXXX");
    gWithoutDsi = MakeFolder("/tmp/orxotanetXXXXXX");
    gWithDsi = sample;
    if (root.empty() || gWithoutDsi.empty() || !WriteNetwork(gWithoutDsi, sample + "/c314000.ts")) return 1;
    ORXSBX_SetRoot(root.c_str());
    ORXOS_KernelInit();
    ORXOS_KernelStart();
    BOOTPROCESS_InitMemoryForModules();
    ORXSIM_NetworkLoad(sample.c_str());
    ORXDEMOD_Install(0);
    ORXDMXIF_InitDemuxDriver();
    ORXDMXIF_InitModule();
    ORXTABLE_RegisterDsmccFilterSource(ORX_GetDSMCC_FltrBytes);
    if (DSMCC_Init() != DSMCC_OK) return 1;
    stGlobalBoxVersion.stSWInfo.u16SWVersion = ORXOTA_BOX_SOFTWARE;
    gstDSMCCInfo.stBoxWords.stSWInfo.u16SWVersion = ORXOTA_BOX_SOFTWARE;
    benchmark::Initialize(&argc, argv);
    BoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("no DSI over a DSI each second:", "BM_StartUpCheckNoDsi/iterations:2/real_time",
                        "BM_StartUpCheckDsiEachSecond/iterations:3/real_time");
    remove((gWithoutDsi + "/network.conf").c_str());
    rmdir(gWithoutDsi.c_str());
    return 0;
}
