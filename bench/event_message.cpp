// The event message's cost on the screen: opening dialog 133 (create, paint, compose) and
// redrawing it, each beside a full-screen compose and flip measured in the same run and beside
// one PAL frame (20 ms), on DirectFB's software renderer (headless).
#include "app/event_bus.h"
#include "bench/ui_bench.h"
#include "screens/viewing/event_message.h"

namespace {

double MeasureComposeNs() {
    constexpr int kRounds = 100;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) ORXGFX_UnLockVp(hVpHandle, &kUiBenchScreen);
    const auto spent = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(spent).count() / kRounds;
}

void StartOnce() {
    UIBENCH_StartOnce([] {
        ORXAPP_EVENT_SetCurrentEvent(ORX_MESSENGER_IND_NO_SIGNAL);
        gUiBenchComposeNs = MeasureComposeNs();
    });
}

void BM_ComposeAndFlip(benchmark::State& state) {
    StartOnce();
    UIBENCH_ComposeAndFlip(state);
}
BENCHMARK(BM_ComposeAndFlip);

// Open and close: what a lost signal costs the UI task each time the box appears.
void BM_EventMessageOpen(benchmark::State& state) {
    StartOnce();
    UIBENCH_Measure(state, [] {
        ORXAPP_INVOKE_EVENTMSG_Dlg();
        ORXGFX_DeleteDialog(gpstActiveDlg, 0, 0);
    });
}
BENCHMARK(BM_EventMessageOpen);

void BM_EventMessageRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_INVOKE_EVENTMSG_Dlg();
    ORXGFX_Dlg* box = gpstActiveDlg;
    UIBENCH_Measure(state, [box] { ORXGFX_DrawDialog(box); });
    ORXGFX_DeleteDialog(box, 0, 0);
}
BENCHMARK(BM_EventMessageRedraw);

}  // namespace

BENCHMARK_MAIN();
