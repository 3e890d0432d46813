// Zap time on the simulated box: from the switch request to the programme started on the AV
// player, between two services of one carrier and between two carriers. The retune does not
// wait for lock, so the figures are the time our own code adds to the tuner's lock time. The
// functional layer's central switch (PVR permission, the request, the PIN state) is measured
// beside the database facade's switch it wraps; the ratio is what the layer adds.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/bootprocess.h"
#include "app/service_switching.h"
#include "bench/ratio_reporter.h"
#include "db/db_facade.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/av_module.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/task.h"

namespace {

// Carrier t at 306000 + 8000 t kHz with `services` TV services each.
void StoreNetwork(u32 carriers, u32 services) {
    for (u32 t = 0; t < carriers; ++t) {
        ORXDB_TransponderInfo tp = {};
        tp.ui4Frequency = 306000 + 8000 * t;
        tp.ui4SymbolRate = 6875;
        tp.ui1Modulation = 7;
        tp.ui2TsId = (u16)(100 + t);
        std::vector<ORXDB_ServiceInfo> list(services);
        for (u32 n = 0; n < services; ++n) {
            ORXDB_ServiceInfo& svc = list[n];
            svc = ORXDB_ServiceInfo{};
            snprintf(svc.acName, sizeof(svc.acName), "Svc %u.%u", (unsigned)t, (unsigned)n);
            svc.ui2ProgNo = (u16)(100 * t + n + 1);
            svc.ui2Lcn = (u16)(ORXDB_LCN_FROM_NETWORK | (services * t + n + 1));
            svc.ui2VideoPid = svc.ui2PcrPid = (u16)(0x100 + n);
            svc.ui2VideoType = 2;
            svc.ui4AudioWord = 0x200u + n;
            svc.ui2AudioType = 3;
            svc.ui2AudioCount = 1;
            svc.aui2AudioPids[0] = (u16)(0x200 + n);
        }
        ORXDB_AppendTransponder(&tp, list.data(), (u32)list.size());
    }
}

void Zap(benchmark::State& state, u16 first, u16 second) {
    ORXDB_SwitchRequest request = {ORXDB_MODE_TV, ORXDB_SWITCH_SPECIFIC, gui4AVInstHandle, first, 0, 0};
    bool toggle = false;
    for (auto _ : state) {
        request.ui2ActiveIndex = toggle ? second : first;
        toggle = !toggle;
        if (DBIF_SwitchToService(&request) != 0) state.SkipWithError("switch refused");
    }
}

void FunctionalZap(benchmark::State& state, u16 first, u16 second) {
    bool toggle = false;
    for (auto _ : state) {
        const u16 index = toggle ? second : first;
        toggle = !toggle;
        if (ORXFUN_ServiceSwitchHandling(index, ORXDB_SWITCH_SPECIFIC, 1) != 0) state.SkipWithError("switch refused");
    }
}

// Services 0 and 1 share carrier 0; service 10 lies on carrier 1.
void BM_ZapSameCarrier(benchmark::State& state) { Zap(state, 0, 1); }
void BM_ZapOtherCarrier(benchmark::State& state) { Zap(state, 0, 10); }
void BM_ServiceSwitchHandlingSameCarrier(benchmark::State& state) { FunctionalZap(state, 0, 1); }
void BM_ServiceSwitchHandlingOtherCarrier(benchmark::State& state) { FunctionalZap(state, 0, 10); }
#define ZAP_BENCHMARK(name) \
    BENCHMARK(name)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
ZAP_BENCHMARK(BM_ZapSameCarrier);
ZAP_BENCHMARK(BM_ZapOtherCarrier);
ZAP_BENCHMARK(BM_ServiceSwitchHandlingSameCarrier);
ZAP_BENCHMARK(BM_ServiceSwitchHandlingOtherCarrier);

std::string MakeFolder(const char* pattern) {
    std::vector<char> name(pattern, pattern + strlen(pattern) + 1);
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = MakeFolder("/tmp/orxzapXXXXXX");
    const std::string network = MakeFolder("/tmp/orxzapnetXXXXXX");
    if (root.empty() || network.empty()) return 1;
    ORXSBX_SetRoot(root.c_str());
    FILE* f = fopen((network + "/network.conf").c_str(), "w");
    if (!f) return 1;
    fputs("306000 6875 64 a.ts\n314000 6875 64 b.ts\n", f);
    fclose(f);
    ORXOS_KernelInit();
    ORXOS_KernelStart();
    BOOTPROCESS_InitMemoryForModules();
    ORXSIM_NetworkLoad(network.c_str());
    ORXDEMOD_Install(0);
    ORXAVIF_Init(0, 0, 0, 0);
    ORXAVIF_Open(0, &gui4AVInstHandle);
    ORXDB_InitStore(ORXDB_SERVICE_CAPACITY);
    StoreNetwork(2, 10);
    ORXDB_BuildAllList(1);
    printf("tuner lock time on the simulated network: 150 ms (not waited for by the switch)\n");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("central switch, one carrier:", "BM_ServiceSwitchHandlingSameCarrier/repeats:5_mean",
                        "BM_ZapSameCarrier/repeats:5_mean");
    reporter.PrintRatio("central switch, two carriers:", "BM_ServiceSwitchHandlingOtherCarrier/repeats:5_mean",
                        "BM_ZapOtherCarrier/repeats:5_mean");
    remove((network + "/network.conf").c_str());
    rmdir(network.c_str());
    return 0;
}
