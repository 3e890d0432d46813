// The main menu and the channel edit screen on a full store (1,190 TV services on 10 carriers,
// 1,200 records less the carriers): opening the menu, the redraw of a LEFT or RIGHT as the
// refresh tick puts it on screen, opening channel edit and paging its list, each beside one PAL
// frame (20 ms) and beside a full-screen compose measured in the same run, on DirectFB's
// software renderer (headless).
#include "bench/ui_bench.h"
#include "gfx/list_controls.h"
#include "platform/hal/key_table.h"
#include "screens/menus/channel_edit.h"
#include "screens/menus/main_menu.h"

namespace {

constexpr u32 kCarriers = 10, kServicesPerCarrier = 119;

void StartOnce() {
    UIBENCH_StartOnce([] { UIBENCH_StartMenusOverStore(kCarriers, kServicesPerCarrier); });
}

void BM_ComposeAndFlip(benchmark::State& state) {
    StartOnce();
    UIBENCH_ComposeAndFlip(state);
}
BENCHMARK(BM_ComposeAndFlip);

void BM_MainMenuOpen(benchmark::State& state) {
    StartOnce();
    UIBENCH_Measure(state, [] {
        ORXAPP_VTRA_Mainmenu();
        ORXGFX_DeleteDialog(gpstActiveDlg, 0, 0);
    });
}
BENCHMARK(BM_MainMenuOpen);

// RIGHT draws the next icon's sub list into the bracket; the refresh tick puts it on screen.
void BM_MainMenuLeftRightRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_VTRA_Mainmenu();
    ORXGFX_Dlg* menu = gpstActiveDlg;
    UIBENCH_Measure(state, [menu] {
        ORXAPP_VTRA_MainMenuDecisionHandlerHandling(menu, ORXAPP_MAINMENU_ICON_BAR, ORX_VK_KEY_RIGHT, 4);
        ORXAPP_MAINMENU_DialogTimerMessageHandling(menu, reinterpret_cast<uintptr_t>(hMainmenuTimer));
    });
    ORXGFX_DeleteDialog(menu, 0, 0);
}
BENCHMARK(BM_MainMenuLeftRightRedraw);

// Opening builds the two copies of all 1,190 services and draws the first page.
void BM_ChannelEditOpen(benchmark::State& state) {
    StartOnce();
    UIBENCH_Measure(state, [&state] {
        if (ORXAPP_CHANEDIT_Dialog() != 0) state.SkipWithError("channel edit did not open");
        ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
    });
}
BENCHMARK(BM_ChannelEditOpen);

void BM_ChannelEditPage(benchmark::State& state) {
    StartOnce();
    ORXAPP_CHANEDIT_Dialog();
    ORXGFX_Dlg* screen = gpstActiveDlg;
    if (!screen) state.SkipWithError("channel edit did not open");
    UIBENCH_Measure(state, [screen] {
        ORXAPP_CHANEDIT_DialogDecisionHandler(screen, ORXAPP_CHANEDIT_LIST, ORX_VK_KEY_RIGHT, 4);
    });
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}
BENCHMARK(BM_ChannelEditPage);

}  // namespace

BENCHMARK_MAIN();
