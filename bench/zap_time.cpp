// Zap time on the simulated box: from the switch request to the programme started on the AV
// player, between two services of one carrier and between two carriers. The retune does not
// wait for lock, so the figures are the time our own code adds to the tuner's lock time. The
// functional layer's central switch (PVR permission, the request, the PIN state) is measured
// beside the database facade's switch it wraps; the ratio is what the layer adds. The channel
// banner's key release (the switch to its selection, up to the programme started) is measured
// beside both, and the zapping screens' opening and one redraw beside a full-screen compose and
// one PAL frame (20 ms), on DirectFB's software renderer (headless).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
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
#include "db/user_settings.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/av_module.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/task.h"
#include "gfx/dialog.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/screen_registry.h"
#include "screens/viewing/channel_banner.h"
#include "screens/viewing/channel_list.h"
#include "screens/viewing/genre_screens.h"
#include "screens/viewing/volume_banner.h"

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
// The banner's key release: the selection set as the held key left it, then the release.
void KeyRelease(benchmark::State& state, u16 first, u16 second) {
    ORXAPP_CHANBAN_Dialog(ORXAPP_CHANBAN_KEY_INFO, 0);
    ORXGFX_Dlg* banner = gpstActiveDlg;
    bool toggle = false;
    for (auto _ : state) {
        gui2ASLIndex = toggle ? second : first;
        toggle = !toggle;
        ORXAPP_CHANBAN_DialogKeyUpHandling(banner, ORX_VK_KEY_CH_UP);
    }
    ORXGFX_DeleteDialog(banner, 0, 0);
}
void BM_BannerReleaseSameCarrier(benchmark::State& state) { KeyRelease(state, 0, 1); }
void BM_BannerReleaseOtherCarrier(benchmark::State& state) { KeyRelease(state, 0, 10); }

#define ZAP_BENCHMARK(name) \
    BENCHMARK(name)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
ZAP_BENCHMARK(BM_ZapSameCarrier);
ZAP_BENCHMARK(BM_ZapOtherCarrier);
ZAP_BENCHMARK(BM_ServiceSwitchHandlingSameCarrier);
ZAP_BENCHMARK(BM_ServiceSwitchHandlingOtherCarrier);
ZAP_BENCHMARK(BM_BannerReleaseSameCarrier);
ZAP_BENCHMARK(BM_BannerReleaseOtherCarrier);

constexpr double kPalFrameNs = 20e6;
const ORXGFX_Rect kScreen = {0, 0, 720, 576};
double gComposeNs = 1;

double NsPerIteration(std::chrono::steady_clock::duration spent, benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(spent).count() / (double)state.iterations();
}

// Time per iteration against the compose of this run and against one PAL frame.
void Ratios(benchmark::State& state, std::chrono::steady_clock::time_point start) {
    const double ns = NsPerIteration(std::chrono::steady_clock::now() - start, state);
    state.counters["x_compose"] = ns / gComposeNs;
    state.counters["x_pal_frame"] = ns / kPalFrameNs;
}

void BM_ComposeAndFlip(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) ORXGFX_UnLockVp(hVpHandle, &kScreen);
    gComposeNs = NsPerIteration(std::chrono::steady_clock::now() - start, state);
    Ratios(state, start);
}
BENCHMARK(BM_ComposeAndFlip);

// Opening and closing a screen: `open` leaves it on top.
void OpenAndClose(benchmark::State& state, void (*open)()) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        open();
        ORXGFX_DeleteDialog(gpstActiveDlg, 1, 0);
    }
    Ratios(state, start);
}

// One redraw step of an open screen: `step` runs with the screen on top; `back` undoes it.
void Redraw(benchmark::State& state, void (*open)(), void (*step)(bool forward)) {
    open();
    ORXGFX_Dlg* dlg = gpstActiveDlg;
    bool forward = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step(forward);
        forward = !forward;
    }
    Ratios(state, start);
    ORXGFX_DeleteDialog(dlg, 1, 0);
}

void OpenBanner() { ORXAPP_CHANBAN_Dialog(ORXAPP_CHANBAN_KEY_INFO, 0); }
void OpenList() { ORXAPP_CHANLIST_Dialog(0); }
void OpenVolume() { ORXAPP_VOLBAN_Dialog(ORX_VK_KEY_VOL_UP); }
void OpenGenre() { ORXAPP_INVOKE_GENRE_Dlg(0); }
void Key(u32 key) { ORXGFX_KeyHandling(gpstActiveDlg, APPLCOM_CLASS_KEY_DOWN, key); }
void BannerMove(bool forward) { ORXAPP_CHANBAN_DialogServiceSwitchHandling(gpstActiveDlg, forward ? 141 : 142); }
void ListDown(bool forward) { Key(forward ? ORX_VK_KEY_DOWN : ORX_VK_KEY_UP); }
void ListRight(bool forward) { Key(forward ? ORX_VK_KEY_RIGHT : ORX_VK_KEY_LEFT); }
void VolumeStep(bool forward) { Key(forward ? ORX_VK_KEY_LEFT : ORX_VK_KEY_RIGHT); }

void BM_ChanBanOpen(benchmark::State& state) { OpenAndClose(state, OpenBanner); }
void BM_ChanBanMove(benchmark::State& state) { Redraw(state, OpenBanner, BannerMove); }
void BM_ChanListOpen(benchmark::State& state) { OpenAndClose(state, OpenList); }
void BM_ChanListDown(benchmark::State& state) { Redraw(state, OpenList, ListDown); }
void BM_ChanListRight(benchmark::State& state) { Redraw(state, OpenList, ListRight); }
void BM_VolumeOpen(benchmark::State& state) { OpenAndClose(state, OpenVolume); }
void BM_VolumeStep(benchmark::State& state) { Redraw(state, OpenVolume, VolumeStep); }
void BM_GenreDialogOpen(benchmark::State& state) { OpenAndClose(state, OpenGenre); }
BENCHMARK(BM_ChanBanOpen);
BENCHMARK(BM_ChanBanMove);
BENCHMARK(BM_ChanListOpen);
BENCHMARK(BM_ChanListDown);
BENCHMARK(BM_ChanListRight);
BENCHMARK(BM_VolumeOpen);
BENCHMARK(BM_VolumeStep);
BENCHMARK(BM_GenreDialogOpen);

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
    setenv("DFBARGS", "system=dummy,mode=720x576,no-sighandler,quiet", 1);
    BOOTPROCESS_GrafixInit(0);
    ORXSCR_RegisterScreens();
    ORXAPP_UBSetOSDTimeOut(30);   // the banners' time-out: none of it runs out during a benchmark
    printf("tuner lock time on the simulated network: 150 ms (not waited for by the switch)\n");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("central switch, one carrier:", "BM_ServiceSwitchHandlingSameCarrier/repeats:5_mean",
                        "BM_ZapSameCarrier/repeats:5_mean");
    reporter.PrintRatio("central switch, two carriers:", "BM_ServiceSwitchHandlingOtherCarrier/repeats:5_mean",
                        "BM_ZapOtherCarrier/repeats:5_mean");
    reporter.PrintRatio("banner release, one carrier:", "BM_BannerReleaseSameCarrier/repeats:5_mean",
                        "BM_ZapSameCarrier/repeats:5_mean");
    reporter.PrintRatio("banner release, two carriers:", "BM_BannerReleaseOtherCarrier/repeats:5_mean",
                        "BM_ZapOtherCarrier/repeats:5_mean");
    remove((network + "/network.conf").c_str());
    rmdir(network.c_str());
    return 0;
}
