// The timer screens' cost on the screen: opening and redrawing the wake-up timer list (dialog
// 66) and the sleep timer popup (137), and redrawing the timer popup's rows (69, over the list),
// each against a full-screen compose and flip of the same run and against one PAL frame (20 ms),
// on DirectFB's software renderer (headless).
#include "app/wakeup_timers.h"
#include "bench/ui_bench.h"
#include "gfx/dialog.h"
#include "screens/menus/sleep_timer.h"
#include "screens/menus/wakeup_timer.h"

namespace {

void StartOnce() {
    UIBENCH_StartOnce([] { ORXWKTMR_Init(nullptr); });
}

void BM_ComposeAndFlip(benchmark::State& state) {
    StartOnce();
    UIBENCH_ComposeAndFlip(state);
}
BENCHMARK(BM_ComposeAndFlip);

void BM_TimerListOpen(benchmark::State& state) {
    StartOnce();
    UIBENCH_Measure(state, [] {
        ORXAPP_WKUPTIMER_Dialog();
        ORXGFX_DeleteDialog(gpstActiveDlg, 0, 0);
    });
}
BENCHMARK(BM_TimerListOpen);

void BM_TimerListRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_WKUPTIMER_Dialog();
    ORXGFX_Dlg* list = gpstActiveDlg;
    UIBENCH_Measure(state, [list] { ORXAPP_WKUPTIMER_DialogGDIHandling(list); });
    ORXGFX_DeleteDialog(list, 0, 0);
}
BENCHMARK(BM_TimerListRedraw);

// The popup's frame, help line and five row labels over the open list (its controls draw with
// the dialog as the list's do).
void BM_TimerPopupRowsRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_WKUPTIMER_Dialog();
    ORXGFX_Dlg* list = gpstActiveDlg;
    UIBENCH_Measure(state, [] { ORXAPP_WKUPPOPUP_DialogGDIHandling(); });
    ORXGFX_DeleteDialog(list, 0, 0);
}
BENCHMARK(BM_TimerPopupRowsRedraw);

void BM_SleepTimerOpen(benchmark::State& state) {
    StartOnce();
    UIBENCH_Measure(state, [] {
        ORXAPP_SLEEPTIMER_Dialog();
        ORXGFX_DeleteDialog(gpstActiveDlg, 0, 0);
    });
}
BENCHMARK(BM_SleepTimerOpen);

void BM_SleepTimerRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_SLEEPTIMER_Dialog();
    ORXGFX_Dlg* popup = gpstActiveDlg;
    UIBENCH_Measure(state, [popup] { ORXGFX_DrawDialog(popup); });
    ORXGFX_DeleteDialog(popup, 0, 0);
}
BENCHMARK(BM_SleepTimerRedraw);

}  // namespace

BENCHMARK_MAIN();
