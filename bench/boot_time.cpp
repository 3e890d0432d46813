// Start-up time on the simulated box: from the start of the program to the home channel's
// programme started on the AV player, beside the waits of the boot decision (the home carrier's
// lock read after 1 s, then 2 s of settling) as that run took them. The ratio says how much of
// the start-up is our own work rather than those waits. Each start runs in a process of its
// own (the steps run once per process) over a box root whose "adb" holds the home service.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bootprocess.h"
#include "db/flash_lists.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/avplay.h"
#include "platform/os/task.h"

namespace {

const u16 kHomeVideoPid = 0x200;
const u16 kHomeAudioPid = 0x201;
const int kPictureBoundMs = 30000;

std::string gRoot;

struct BootFigures {
    double bootMs;
    double decisionWaitMs;
};

// The home carrier of the bundled network with its first service, logical channel number 1.
void StoreHomeService() {
    ORXDB_TransponderInfo tp = {};
    tp.ui4Frequency = 306000;
    tp.ui4SymbolRate = 6875;
    tp.ui1Modulation = 7;
    tp.ui2TsId = 1;
    ORXDB_ServiceInfo svc = {};
    snprintf(svc.acName, sizeof(svc.acName), "Orvex One");
    svc.ui2ProgNo = 1;
    svc.ui2Lcn = (u16)(ORXDB_LCN_FROM_NETWORK | 1);
    svc.ui2VideoPid = svc.ui2PcrPid = kHomeVideoPid;
    svc.ui2VideoType = 2;
    svc.ui4AudioWord = kHomeAudioPid;
    svc.ui2AudioType = 3;
    svc.ui2AudioCount = 1;
    svc.aui2AudioPids[0] = kHomeAudioPid;
    ORXDB_AppendTransponder(&tp, &svc, 1);
}

// In a child: the lists written into the box root's "adb", as a scan would leave them.
int SeedFlash() {
    ORXSBX_SetRoot(gRoot.c_str());
    ORXOS_KernelInit();
    ORXOS_KernelStart();
    BOOTPROCESS_InitMemoryForModules();
    ORXDBIF_FlashPartitionOpen();
    ORXDB_InitStore(ORXDB_SERVICE_CAPACITY);
    StoreHomeService();
    ORXDB_BuildAllList(1);
    return ORXDBIF_SaveDBInNvm() == 0 ? 0 : 1;
}

// A player runs video and audio on the home service's PIDs. The application's AV instance
// (gui4AVInstHandle) is an index of the AV layer, not a player of the chip, so every player
// the chip has opened is looked at.
bool HomePictureStarted() {
    const u32 both = HI_UNF_AVPLAY_CHN_VID | HI_UNF_AVPLAY_CHN_AUD;
    for (uint32_t handle : ORXSIM_AvplayHandles()) {
        ORXSIM_AvplayState player;
        if (!ORXSIM_AvplayGetState(handle, &player)) continue;
        if ((player.ui4RunningChannels & both) == both && player.ui4VideoPid == kHomeVideoPid &&
            player.ui4AudioPid == kHomeAudioPid) {
            return true;
        }
    }
    return false;
}

// In a child: the five steps as orvexapp runs them, until the home channel's programme runs.
BootFigures BootOnce() {
    const auto start = std::chrono::steady_clock::now();
    ORXSBX_SetRoot(gRoot.c_str());
    BOOTPROCESS_Init_1(0, nullptr, nullptr);
    BOOTPROCESS_Init_2();
    BOOTPROCESS_Init_3();
    BOOTPROCESS_Init_4();
    BOOTPROCESS_Init_5();
    auto elapsedMs = [&start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    while (!HomePictureStarted() && elapsedMs() < kPictureBoundMs) ORXOS_TaskDelayInMS(2);
    if (!HomePictureStarted()) return BootFigures{-1.0, 0.0};
    return BootFigures{elapsedMs(), (double)BOOTPROCESS_GetBootDecisionWaitMs()};
}

bool RunChild(BootFigures* out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const BootFigures figures = BootOnce();
        const ssize_t written = write(fds[1], &figures, sizeof(figures));
        _exit(written == (ssize_t)sizeof(figures) ? 0 : 1);
    }
    close(fds[1]);
    const bool got = pid > 0 && read(fds[0], out, sizeof(*out)) == (ssize_t)sizeof(*out);
    close(fds[0]);
    // The child's tasks never end: once it has answered it is stopped.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return got && out->bootMs >= 0;
}

void BM_BootToHomeChannel(benchmark::State& state) {
    double waitSum = 0;
    double bootSum = 0;
    for (auto _ : state) {
        BootFigures figures = {};
        if (!RunChild(&figures)) {
            state.SkipWithError("no home channel picture within the bound");
            return;
        }
        state.SetIterationTime(figures.bootMs / 1000.0);
        bootSum += figures.bootMs;
        waitSum += figures.decisionWaitMs;
    }
    const double runs = (double)state.iterations();
    state.counters["decision_wait_ms"] = waitSum / runs;
    state.counters["boot_ms"] = bootSum / runs;
    state.counters["boot_per_wait"] = waitSum > 0 ? bootSum / waitSum : 0;
}
BENCHMARK(BM_BootToHomeChannel)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string MakeFolder(const char* pattern) {
    std::vector<char> name(pattern, pattern + strlen(pattern) + 1);
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    gRoot = MakeFolder("/tmp/orxbootXXXXXX");
    if (gRoot.empty()) return 1;
    // The bundled network of the build, unless the caller names another.
    setenv("ORX_NETWORK", ORX_BENCH_BINARY_DIR "/network", 0);
    setenv("DFBARGS", "system=dummy,mode=720x576,no-sighandler", 0);
    const pid_t seeder = fork();
    if (seeder == 0) _exit(SeedFlash());
    int status = 1;
    waitpid(seeder, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "the home service could not be written into %s\n", gRoot.c_str());
        return 1;
    }
    printf("boot decision waits as the text gives them: 1000 ms + 2000 ms (ORX_APP_TIMESCALE divides them)\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    std::filesystem::remove_all(gRoot, ec);
    return 0;
}
