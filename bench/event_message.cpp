// The event message's cost on the screen: opening dialog 133 (create, paint, compose) and
// redrawing it, each beside a full-screen compose and flip measured in the same run and beside
// one PAL frame (20 ms), on DirectFB's software renderer (headless).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>

#include "app/bootprocess.h"
#include "app/event_bus.h"
#include "gfx/strings_fonts_popups.h"
#include "screens/viewing/event_message.h"

namespace {

constexpr double kPalFrameNs = 20e6;
const ORXGFX_Rect kScreen = {0, 0, 720, 576};
double gComposeNs = 0;

double MeasureComposeNs() {
    constexpr int kRounds = 100;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) ORXGFX_UnLockVp(hVpHandle, &kScreen);
    const auto spent = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(spent).count() / kRounds;
}

void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("DFBARGS", "system=dummy,mode=720x576,no-sighandler,quiet", 1);
    BOOTPROCESS_Init_1(0, nullptr, nullptr);
    BOOTPROCESS_GrafixInit(0);
    ORXAPP_EVENT_SetCurrentEvent(ORX_MESSENGER_IND_NO_SIGNAL);
    gComposeNs = MeasureComposeNs();
}

// Time per iteration against the compose of this run and against one PAL frame.
void Ratios(benchmark::State& state, double nsPerIteration) {
    state.counters["x_compose"] = nsPerIteration / gComposeNs;
    state.counters["x_pal_frame"] = nsPerIteration / kPalFrameNs;
}

double NsPerIteration(std::chrono::steady_clock::duration spent, benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(spent).count() / (double)state.iterations();
}

void BM_ComposeAndFlip(benchmark::State& state) {
    StartOnce();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) ORXGFX_UnLockVp(hVpHandle, &kScreen);
    // The dialog's figures below are set against this run's own compose.
    gComposeNs = NsPerIteration(std::chrono::steady_clock::now() - start, state);
    Ratios(state, gComposeNs);
}
BENCHMARK(BM_ComposeAndFlip);

// Open and close: what a lost signal costs the UI task each time the box appears.
void BM_EventMessageOpen(benchmark::State& state) {
    StartOnce();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ORXAPP_INVOKE_EVENTMSG_Dlg();
        ORXGFX_DeleteDialog(gpstActiveDlg, 0, 0);
    }
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
}
BENCHMARK(BM_EventMessageOpen);

void BM_EventMessageRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_INVOKE_EVENTMSG_Dlg();
    ORXGFX_Dlg* box = gpstActiveDlg;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) ORXGFX_DrawDialog(box);
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
    ORXGFX_DeleteDialog(box, 0, 0);
}
BENCHMARK(BM_EventMessageRedraw);

}  // namespace

BENCHMARK_MAIN();
