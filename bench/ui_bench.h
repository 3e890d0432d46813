// What the screen benchmarks share: starting the graphics once on DirectFB's software renderer
// (headless), a small store of carriers, and timing an action as a figure per iteration set
// beside a full-screen compose of the same run and beside one PAL frame (20 ms).
#ifndef ORX_BENCH_UI_BENCH_H
#define ORX_BENCH_UI_BENCH_H

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <vector>

#include "app/bootprocess.h"
#include "app/layer_services.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/os/appl_msg.h"

constexpr double kUiBenchPalFrameNs = 20e6;
const ORXGFX_Rect kUiBenchScreen = {0, 0, 720, 576};

// This run's full-screen compose; 0 until measured, and then no compose ratio is given.
inline double gUiBenchComposeNs = 0;

// Brings up the graphics the first time only, then the bench's own steps, if any.
inline void UIBENCH_StartOnce(void (*benchSteps)()) {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("DFBARGS", "system=dummy,mode=720x576,no-sighandler,quiet", 1);
    BOOTPROCESS_Init_1(0, nullptr, nullptr);
    BOOTPROCESS_GrafixInit(0);
    if (benchSteps) benchSteps();
}

// `carriers` carriers of `servicesPerCarrier` TV services each, numbered on from 1.
inline void UIBENCH_StoreCarriers(u32 carriers, u32 servicesPerCarrier) {
    ORXDB_InitStore(ORXDB_SERVICE_CAPACITY);
    for (u32 t = 0; t < carriers; ++t) {
        ORXDB_TransponderInfo tp = {};
        tp.ui4Frequency = 306000 + 8000 * t;
        tp.ui4SymbolRate = 6875;
        tp.ui1Modulation = 7;
        tp.ui2TsId = (u16)(100 + t);
        tp.ui2OrigNetworkId = 1;
        std::vector<ORXDB_ServiceInfo> services(servicesPerCarrier);
        for (u32 n = 0; n < servicesPerCarrier; ++n) {
            ORXDB_ServiceInfo& s = services[n];
            const u32 number = t * servicesPerCarrier + n + 1;
            snprintf(s.acName, sizeof s.acName, "Service %u", number);
            s.ui2ProgNo = (u16)(n + 1);
            s.ui2Lcn = (u16)(0x8000u | number);
            s.ui2AudioCount = 1;
        }
        ORXDB_AppendTransponder(&tp, services.data(), servicesPerCarrier);
    }
    ORXDB_BuildAllList(1);
}

// What the menu screens need beyond the graphics: the application pool their service copies
// come from (the fifth start-up step's), the layer services, and the store.
inline void UIBENCH_StartMenusOverStore(u32 carriers, u32 servicesPerCarrier) {
    APPLCOM_InitApplPartition();
    ORXAPP_RegisterLayerServices();
    UIBENCH_StoreCarriers(carriers, servicesPerCarrier);
}

inline double UIBENCH_NsPerIteration(std::chrono::steady_clock::duration spent, benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(spent).count() / (double)state.iterations();
}

inline void UIBENCH_Ratios(benchmark::State& state, double nsPerIteration) {
    state.counters["x_compose"] = gUiBenchComposeNs > 0 ? nsPerIteration / gUiBenchComposeNs : 0;
    state.counters["x_pal_frame"] = nsPerIteration / kUiBenchPalFrameNs;
}

template <typename Work>
void UIBENCH_Measure(benchmark::State& state, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) work();
    UIBENCH_Ratios(state, UIBENCH_NsPerIteration(std::chrono::steady_clock::now() - start, state));
}

// The figures measured after it are set against this run's own compose.
inline void UIBENCH_ComposeAndFlip(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) ORXGFX_UnLockVp(hVpHandle, &kUiBenchScreen);
    gUiBenchComposeNs = UIBENCH_NsPerIteration(std::chrono::steady_clock::now() - start, state);
    UIBENCH_Ratios(state, gUiBenchComposeNs);
}

#endif
