// The information and settings screens over a small store (three carriers): opening and
// closing each, redrawing each as it is, and one refresh of the signal level screen's figures,
// each beside one PAL frame (20 ms) and beside a full-screen compose measured in the same run,
// on DirectFB's software renderer (headless).
#include "bench/ui_bench.h"
#include "gfx/dialog_ids.h"
#include "screens/menus/signal_level.h"
#include "screens/menus/stb_info.h"
#include "screens/menus/system_options.h"
#include "screens/menus/transponder_info.h"
#include "screens/menus/video_setup.h"
#include "screens/viewing/help_menu.h"

namespace {

constexpr u32 kCarriers = 3, kServicesPerCarrier = 10;

void StartOnce() {
    UIBENCH_StartOnce([] { UIBENCH_StartMenusOverStore(kCarriers, kServicesPerCarrier); });
}

void BM_ComposeAndFlip(benchmark::State& state) {
    StartOnce();
    UIBENCH_ComposeAndFlip(state);
}
BENCHMARK(BM_ComposeAndFlip);

struct Screen {
    const char* name;
    void (*open)();
    u16 id;
};
const Screen kScreens[] = {
    {"signal_level", [] { ORXAPP_SIGLEVEL_Dialog(); }, ORXDLG_SIGNAL_LEVEL},
    {"stb_info", [] { ORXAPP_STBINFO_Dialog(0); }, ORXDLG_STB_INFO},
    {"video_setup", [] { ORXAPP_INVOKE_VIDEOSETUP_Dlg(); }, ORXDLG_VIDEO_SETTINGS},
    {"system_options", [] { ORXAPP_INVOKE_USERPROFILE_Dlg(); }, ORXDLG_SYSTEM_OPTIONS},
    {"help", [] { ORXAPP_HELPMENU_Dialog(); }, ORXDLG_HELP},
    {"transponder_info", [] { ORXAPP_TSINFO_Dialog(0); }, ORXDLG_TRANSPONDER_INFO},
};

void BM_Open(benchmark::State& state) {
    StartOnce();
    const Screen& s = kScreens[state.range(0)];
    state.SetLabel(s.name);
    UIBENCH_Measure(state, [&] {
        s.open();
        if (!ORXGFX_GetDialogHandle(hVpHandle, s.id)) state.SkipWithError("the screen did not open");
        ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
    });
}
BENCHMARK(BM_Open)->DenseRange(0, sizeof kScreens / sizeof kScreens[0] - 1);

void BM_Redraw(benchmark::State& state) {
    StartOnce();
    const Screen& s = kScreens[state.range(0)];
    state.SetLabel(s.name);
    s.open();
    ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, s.id);
    if (!dlg) state.SkipWithError("the screen did not open");
    UIBENCH_Measure(state, [dlg] { ORXGFX_DrawDialog(dlg); });
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}
BENCHMARK(BM_Redraw)->DenseRange(0, sizeof kScreens / sizeof kScreens[0] - 1);

void BM_SignalRefresh(benchmark::State& state) {
    StartOnce();
    ORXAPP_SIGLEVEL_Dialog();
    ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_SIGNAL_LEVEL);
    if (!dlg) state.SkipWithError("signal level did not open");
    UIBENCH_Measure(state, [dlg] { ORXAPP_SIGLEVEL_DialogUpdateSignalUIParams(dlg); });
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}
BENCHMARK(BM_SignalRefresh);

}  // namespace

BENCHMARK_MAIN();
