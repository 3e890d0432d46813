// Processor use of the idle box: the five start-up steps as orvexapp runs them, a database
// seeded with the home carrier's services, the home channel watched (the simulator replaying
// its carrier in real time), then nothing. After a settling time it measures 30 s and prints
// the share of one core taken by the whole process and by the product's threads alone (the
// simulator's threads, named "sim-...", left out), beside the goal for the product's threads.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/bootprocess.h"
#include "db/db_facade.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/av_module.h"
#include "tools/sample_network.h"
#include "tools/scan_driver.h"

namespace {

constexpr int kSettleSeconds = 10;
constexpr int kMeasureSeconds = 30;
constexpr double kGoalPercent = 1.0;

struct ThreadTime {
    std::string name;
    unsigned long long ticks;   // user and system time, in clock ticks
};

// The threads of this process by id, with their names and processor time so far.
std::map<long, ThreadTime> ReadThreads() {
    std::map<long, ThreadTime> threads;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return threads;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string path = std::string("/proc/self/task/") + entry->d_name + "/stat";
        FILE* f = fopen(path.c_str(), "r");
        if (!f) continue;
        char line[1024] = "";
        bool read = fgets(line, sizeof(line), f) != nullptr;
        fclose(f);
        char* open = strchr(line, '(');
        char* close = strrchr(line, ')');
        if (!read || !open || !close) continue;
        unsigned long long utime = 0, stime = 0;
        // After the name: state, then fields 4 to 13, then utime and stime.
        if (sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) continue;
        threads[atol(entry->d_name)] = {std::string(open + 1, close), utime + stime};
    }
    closedir(dir);
    return threads;
}

// The home carrier's services as the sample network carries them, so that the monitoring of
// the watched carrier finds the database as the broadcast has it.
void SeedHomeCarrier() {
    const orxnet::Carrier& home = orxnet::kCarriers[0];
    ORXDB_TransponderInfo tp = {};
    tp.ui4Frequency = home.freqKhz;
    tp.ui4SymbolRate = home.symbolRateKs;
    tp.ui1Modulation = 7;   // 64-QAM
    tp.ui2TsId = home.tsid;
    tp.ui2OrigNetworkId = orxnet::kOnid;
    tp.ui2NetworkId = orxnet::kNetworkId;
    std::vector<ORXDB_ServiceInfo> list;
    for (size_t i = 0; i < home.services.size(); ++i) {
        const orxnet::Service& s = home.services[i];
        if (orxnet::IsRadio(s)) continue;
        ORXDB_ServiceInfo svc = {};
        snprintf(svc.acName, sizeof(svc.acName), "%s", s.name);
        svc.ui2ProgNo = s.id;
        svc.ui2Lcn = (u16)(ORXDB_LCN_FROM_NETWORK | s.id);
        svc.ui2PmtPid = orxnet::PmtPid(i);
        svc.ui2VideoPid = svc.ui2PcrPid = orxnet::VideoPid(i);
        svc.ui2VideoType = 2;
        svc.ui4AudioWord = orxnet::AudioPid(i);
        svc.ui2AudioType = 3;
        svc.ui2AudioCount = 1;
        svc.aui2AudioPids[0] = orxnet::AudioPid(i);
        list.push_back(svc);
    }
    ORXDB_AppendTransponder(&tp, list.data(), (u32)list.size());
    ORXDB_BuildAllList(1);
}

double Percent(unsigned long long ticks, double seconds) {
    return 100.0 * (double)ticks / (double)sysconf(_SC_CLK_TCK) / seconds;
}

void PrintFigures(FILE* out, const std::map<long, ThreadTime>& before, const std::map<long, ThreadTime>& after,
                  double seconds) {
    unsigned long long all = 0, product = 0;
    std::map<std::string, unsigned long long> byName;
    for (const auto& [tid, t] : after) {
        auto it = before.find(tid);
        unsigned long long used = t.ticks - (it != before.end() ? it->second.ticks : 0);
        all += used;
        if (t.name.compare(0, 4, "sim-") != 0) product += used;
        byName[t.name] += used;
    }
    fprintf(out, "idle box over %.0f s (%zu threads), as shares of one core:\n", seconds, after.size());
    fprintf(out, "  whole process        %6.2f %%\n", Percent(all, seconds));
    fprintf(out, "  product threads      %6.2f %%   (goal: below %.0f %%)\n", Percent(product, seconds), kGoalPercent);
    for (const auto& [name, used] : byName) {
        if (used > 0) fprintf(out, "    %-16s   %6.2f %%\n", name.c_str(), Percent(used, seconds));
    }
}

}  // namespace

int main() {
    char root[] = "/tmp/orxidle-XXXXXX";
    if (!mkdtemp(root)) return 1;
    // The box traces to standard output (and its log); the figures alone go there.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    int quiet = open("/dev/null", O_WRONLY);
    if (!out || quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0) return 1;
    ORXSBX_SetRoot(root);
    setenv("ORX_NETWORK", ORX_BENCH_BINARY_DIR "/network", 1);
    setenv("ORX_TS_SPEED", "1", 1);
    char* noArgs[] = {nullptr};
    BOOTPROCESS_Init_1(0, noArgs, noArgs);
    BOOTPROCESS_Init_2();
    BOOTPROCESS_Init_3();
    BOOTPROCESS_Init_4();
    BOOTPROCESS_Init_5();
    SeedHomeCarrier();
    // The home carrier tuned as the boot decision does, then the home channel switched to.
    const orxnet::Carrier& home = orxnet::kCarriers[0];
    if (!orxtools::TuneAndWait(home.freqKhz, home.symbolRateKs, orxscan::ModulationCode(home.qam), orxscan::kLockWaitMs)) {
        fprintf(stderr, "idle_cpu: the home carrier did not lock\n");
    }
    ORXDB_SetDbaseStartNeeded(1);   // the first switch starts the collection on its carrier
    ORXDB_SwitchRequest request = {ORXDB_MODE_TV, ORXDB_SWITCH_SPECIFIC, gui4AVInstHandle, 0, 0, 0};
    if (DBIF_SwitchToService(&request) != 0) fprintf(stderr, "idle_cpu: the home channel did not start\n");
    std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    std::map<long, ThreadTime> before = ReadThreads();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
    std::map<long, ThreadTime> after = ReadThreads();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ORXSIM_Carrier locked = {};
    ORXSIM_NetworkCarrier(ORXSIM_TunerLockedCarrier(), &locked);
    fprintf(out, "watching service 0 of the carrier %u kHz (the simulator replaying it in real time)\n",
            (unsigned)locked.ui4FreqKhz);
    PrintFigures(out, before, after, took.count());
    fflush(out);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    // The box's tasks run on; the process ends without waiting for them.
    _exit(0);
}
