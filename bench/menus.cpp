// The main menu and the channel edit screen on a full store (1,190 TV services on 10 carriers,
// 1,200 records less the carriers): opening the menu, the redraw of a LEFT or RIGHT as the
// refresh tick puts it on screen, opening channel edit and paging its list, each beside one PAL
// frame (20 ms) and beside a full-screen compose measured in the same run, on DirectFB's
// software renderer (headless).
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
#include "gfx/list_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "platform/os/appl_msg.h"
#include "screens/menus/channel_edit.h"
#include "screens/menus/main_menu.h"

namespace {

constexpr double kPalFrameNs = 20e6;
constexpr u32 kCarriers = 10, kServicesPerCarrier = 119;
const ORXGFX_Rect kScreen = {0, 0, 720, 576};
double gComposeNs = 1;

void StoreFullDatabase() {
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
            ORXDB_ServiceInfo& s = services[n];
            const u32 number = t * kServicesPerCarrier + n + 1;
            snprintf(s.acName, sizeof s.acName, "Service %u", number);
            s.ui2ProgNo = (u16)(n + 1);
            s.ui2Lcn = (u16)(0x8000u | number);
            s.ui2AudioCount = 1;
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
    // The application pool the screens' service copies come from (the fifth start-up step's).
    APPLCOM_InitApplPartition();
    ORXAPP_RegisterLayerServices();
    StoreFullDatabase();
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

void BM_MainMenuOpen(benchmark::State& state) {
    StartOnce();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ORXAPP_VTRA_Mainmenu();
        ORXGFX_DeleteDialog(gpstActiveDlg, 0, 0);
    }
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
}
BENCHMARK(BM_MainMenuOpen);

// RIGHT draws the next icon's sub list into the bracket; the refresh tick puts it on screen.
void BM_MainMenuLeftRightRedraw(benchmark::State& state) {
    StartOnce();
    ORXAPP_VTRA_Mainmenu();
    ORXGFX_Dlg* menu = gpstActiveDlg;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ORXAPP_VTRA_MainMenuDecisionHandlerHandling(menu, ORXAPP_MAINMENU_ICON_BAR, ORX_VK_KEY_RIGHT, 4);
        ORXAPP_MAINMENU_DialogTimerMessageHandling(menu, reinterpret_cast<uintptr_t>(hMainmenuTimer));
    }
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
    ORXGFX_DeleteDialog(menu, 0, 0);
}
BENCHMARK(BM_MainMenuLeftRightRedraw);

// Opening builds the two copies of all 1,190 services and draws the first page.
void BM_ChannelEditOpen(benchmark::State& state) {
    StartOnce();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (ORXAPP_CHANEDIT_Dialog() != 0) state.SkipWithError("channel edit did not open");
        ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
    }
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
}
BENCHMARK(BM_ChannelEditOpen);

void BM_ChannelEditPage(benchmark::State& state) {
    StartOnce();
    ORXAPP_CHANEDIT_Dialog();
    ORXGFX_Dlg* screen = gpstActiveDlg;
    const auto start = std::chrono::steady_clock::now();
    if (!screen) state.SkipWithError("channel edit did not open");
    for (auto _ : state) ORXAPP_CHANEDIT_DialogDecisionHandler(screen, ORXAPP_CHANEDIT_LIST, ORX_VK_KEY_RIGHT, 4);
    Ratios(state, NsPerIteration(std::chrono::steady_clock::now() - start, state));
    ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
}
BENCHMARK(BM_ChannelEditPage);

}  // namespace

BENCHMARK_MAIN();
