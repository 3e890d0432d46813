// The timer screens' cost on the screen: opening and redrawing the wake-up timer list (dialog
// 66) and the sleep timer popup (137), and redrawing the timer popup's rows (69, over the list),
// each against a full-screen compose and flip of the same run and against one PAL frame (20 ms),
// on DirectFB's software renderer (headless).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>

#include "app/bootprocess.h"
#include "app/wakeup_timers.h"
#include "gfx/dialog.h"
#include "gfx/strings_fonts_popups.h"
#include "screens/menus/sleep_timer.h"
#include "screens/menus/wakeup_timer.h"

namespace {

constexpr double kPalFrameNs = 20e6;
const ORXGFX_Rect kScreen = {0, 0, 720, 576};
double gComposeNs = 0;

double NsPerIteration(std::chrono::steady_clock::duration spent, benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(spent).count() / (double)state.iterations();
}

void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("DFBARGS", "system=dummy,mode=720x576,no-sighandler,quiet", 1);
    BOOTPROCESS_Init_1(0, nullptr, nullptr);
    BOOTPROCESS_GrafixInit(0);
    ORXWKTMR_Init(nullptr);
}

void Ratios(benchmark::State& state, double nsPerIteration) {
    state.counters["x_compose"] = gComposeNs > 0 ? nsPerIteration / gComposeNs : 0;
    state.counters["x_pal_frame"] = nsPerIteration / kPalFrameNs;
}

template <typename Work>
void Measure(benchmark::State& state, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) work();
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
}

void BM_ComposeAndFlip(benchmark::State& state) {
    StartOnce();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) ORXGFX_UnLockVp(hVpHandle, &kScreen);
    gComposeNs = NsPerIteration(std::chrono::steady_clock::now() - start, state);
    Ratios(state, gComposeNs);
}
BENCHMARK(BM_ComposeAndFlip);

void BM_TimerListOpen(benchmark::State& state) {
    StartOnce();
    Measure(state, [] {
        ORXAPP_WKUPTIMER_Dialog();
        ORXGFX_DeleteDialog(gpstActiveDlg, 0, 0);
    });
}
BENCHMARK(BM_TimerListOpen);

void BM_TimerListRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_WKUPTIMER_Dialog();
    ORXGFX_Dlg* list = gpstActiveDlg;
    Measure(state, [list] { ORXAPP_WKUPTIMER_DialogGDIHandling(list); });
    ORXGFX_DeleteDialog(list, 0, 0);
}
BENCHMARK(BM_TimerListRedraw);

// The popup's frame, help line and five row labels over the open list (its controls draw with
// the dialog as the list's do).
void BM_TimerPopupRowsRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_WKUPTIMER_Dialog();
    ORXGFX_Dlg* list = gpstActiveDlg;
    Measure(state, [] { ORXAPP_WKUPPOPUP_DialogGDIHandling(); });
    ORXGFX_DeleteDialog(list, 0, 0);
}
BENCHMARK(BM_TimerPopupRowsRedraw);

void BM_SleepTimerOpen(benchmark::State& state) {
    StartOnce();
    Measure(state, [] {
        ORXAPP_SLEEPTIMER_Dialog();
        ORXGFX_DeleteDialog(gpstActiveDlg, 0, 0);
    });
}
BENCHMARK(BM_SleepTimerOpen);

void BM_SleepTimerRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_SLEEPTIMER_Dialog();
    ORXGFX_Dlg* popup = gpstActiveDlg;
    Measure(state, [popup] { ORXGFX_DrawDialog(popup); });
    ORXGFX_DeleteDialog(popup, 0, 0);
}
BENCHMARK(BM_SleepTimerRedraw);

}  // namespace

BENCHMARK_MAIN();
