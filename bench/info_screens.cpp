// The information and settings screens over a small store (three carriers): opening and
// closing each, redrawing each as it is, and one refresh of the signal level screen's figures,
// each beside one PAL frame (20 ms) and beside a full-screen compose measured in the same run,
// on DirectFB's software renderer (headless).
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
#include "gfx/dialog_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/os/appl_msg.h"
#include "screens/menus/signal_level.h"
#include "screens/menus/stb_info.h"
#include "screens/menus/system_options.h"
#include "screens/menus/transponder_info.h"
#include "screens/menus/video_setup.h"
#include "screens/viewing/help_menu.h"

namespace {

constexpr double kPalFrameNs = 20e6;
constexpr u32 kCarriers = 3, kServicesPerCarrier = 10;
const ORXGFX_Rect kScreen = {0, 0, 720, 576};
double gComposeNs = 1;

void StoreCarriers() {
    ORXDB_InitStore(ORXDB_SERVICE_CAPACITY);
    for (u32 t = 0; t < kCarriers; ++t) {
        ORXDB_TransponderInfo tp = {};
        tp.ui4Frequency = 306000 + 8000 * t;
        tp.ui4SymbolRate = 6875;
        tp.ui1Modulation = 7;
        tp.ui2TsId = (u16)(100 + t);
        tp.ui2OrigNetworkId = 1;
        std::vector<ORXDB_ServiceInfo> services(kServicesPerCarrier);
        for (u32 n = 0; n < kServicesPerCarrier; ++n) {
            const u32 number = t * kServicesPerCarrier + n + 1;
            snprintf(services[n].acName, sizeof services[n].acName, "Service %u", number);
            services[n].ui2ProgNo = (u16)(n + 1);
            services[n].ui2Lcn = (u16)(0x8000u | number);
            services[n].ui2AudioCount = 1;
        }
        ORXDB_AppendTransponder(&tp, services.data(), kServicesPerCarrier);
    }
    ORXDB_BuildAllList(1);
}

void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("DFBARGS", "system=dummy,mode=720x576,no-sighandler,quiet", 1);
    BOOTPROCESS_Init_1(0, nullptr, nullptr);
    BOOTPROCESS_GrafixInit(0);
    APPLCOM_InitApplPartition();
    ORXAPP_RegisterLayerServices();
    StoreCarriers();
}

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
    gComposeNs = NsPerIteration(std::chrono::steady_clock::now() - start, state);
    Ratios(state, gComposeNs);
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
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.open();
        if (!ORXGFX_GetDialogHandle(hVpHandle, s.id)) state.SkipWithError("the screen did not open");
        ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
    }
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
}
BENCHMARK(BM_Open)->DenseRange(0, sizeof kScreens / sizeof kScreens[0] - 1);

void BM_Redraw(benchmark::State& state) {
    StartOnce();
    const Screen& s = kScreens[state.range(0)];
    state.SetLabel(s.name);
    s.open();
    ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, s.id);
    if (!dlg) state.SkipWithError("the screen did not open");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) ORXGFX_DrawDialog(dlg);
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}
BENCHMARK(BM_Redraw)->DenseRange(0, sizeof kScreens / sizeof kScreens[0] - 1);

void BM_SignalRefresh(benchmark::State& state) {
    StartOnce();
    ORXAPP_SIGLEVEL_Dialog();
    ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_SIGNAL_LEVEL);
    if (!dlg) state.SkipWithError("signal level did not open");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) ORXAPP_SIGLEVEL_DialogUpdateSignalUIParams(dlg);
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}
BENCHMARK(BM_SignalRefresh);

}  // namespace

BENCHMARK_MAIN();
