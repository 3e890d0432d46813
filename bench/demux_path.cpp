// TS packets per second through the simulated demux, the section-receive task and the demux
// manager, with the stream unpaced (the channels hold it back when they are full). The
// reference is a 256-QAM carrier: about 51 Mbit/s, 34,000 packets a second; the goal is at
// least 20 times that on one core.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/bootprocess.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/network.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/demux_manager.h"

namespace {

// At 188 bytes a TS packet, 34,000 packets are 34,000 x 188 x 8 = 51.1 Mbit, which is one second
// of the reference carrier.
const double kCarrierPacketsPerSecond = 34000.0;
std::atomic<uint64_t> gSections{0};

// The callback owns the section it is handed and gives the buffer back here. Relaxed order is
// enough because the counter publishes no other data.
void Count(u32, u8, u8, uintptr_t, u32, u8* section) {
    gSections.fetch_add(1, std::memory_order_relaxed);
    ORXDEMUX_FreeBuff(section);
}

void OpenCountingChannel(u32 pid) {
    ORXDEMUX_ChannelRequest req = {ORXDEMUX_CHANNEL_KIND_SECTION, 1, 3};
    u8 ch = 0, f = 0;
    const u8 none[16] = {0};
    ORXDEMUX_AllocateSecChannel(0, &req, &ch, 0, 2);
    ORXDEMUX_SetChanPid(0, ch, pid);
    ORXDEMUX_RegisterChannelCallBack(0, ch, Count);
    ORXDEMUX_FilterAlloc(0, ch, &f);
    ORXDEMUX_SetFilter(0, ch, f, 0, 0, none, none, none);
}

// The flag becomes true only once a carrier is locked, so later calls return at once and the
// set-up is not repeated.
bool StartOnce() {
    static bool started = false;
    if (started) return true;
    const char* network = getenv("ORX_NETWORK");
    std::string folder = network ? network : std::string(ORX_BENCH_BINARY_DIR) + "/network";
    if (ORXSIM_NetworkLoad(folder.c_str()) != 0) return false;
    ORXOS_KernelInit();
    ORXOS_KernelStart();
    BOOTPROCESS_InitMemoryForModules();
    ORXSIM_TunerSetLockDelayMs(10);
    ORXSIM_DmxSetSpeed(0);
    ORXDEMOD_Install(0);
    ORXDMXIF_InitDemuxDriver();
    ORXDMXIF_InitModule();
    // The channels are opened before the tune, so they are in place when the carrier's packets
    // begin.
    for (u32 pid : {0x10u, 0x11u, 0x12u, 0x14u, 0x100u, 8177u}) OpenCountingChannel(pid);
    ORXDEMOD_TuneParams p = {};
    p.ui4Frequency = 306000;
    p.ui4SymbolRate = 6875;
    p.ui4Modulation = 7;
    ORXDEMOD_ManualScan(0, &p);
    // Polls the lock up to 200 times, 10 ms apart, so about 2 s at most; a negative carrier means
    // none is locked yet.
    for (int i = 0; i < 200 && ORXSIM_TunerLockedCarrier() < 0; ++i) ORXOS_TaskDelayInMS(10);
    started = ORXSIM_TunerLockedCarrier() >= 0;
    return started;
}

void BM_DemuxPathUnpaced(benchmark::State& state) {
    if (!StartOnce()) {
        state.SkipWithError("no sample network (set ORX_NETWORK)");
        return;
    }
    for (auto _ : state) {
        ORXSIM_DmxStats before, after;
        ORXSIM_DmxGetStats(0, &before);
        uint64_t sections = gSections.load();
        ORXOS_Ticks start = ORXOS_GetTimeNow();
        ORXOS_TaskDelayInMS(2000);
        ORXSIM_DmxGetStats(0, &after);
        // Ticks are microseconds here. The rates use the measured time because the delay can
        // overrun its 2000 ms: 1,360,000 packets in 2.0 s give 680,000 a second, a factor of 20.
        double seconds = (double)(ORXOS_GetTimeNow() - start) / 1e6;
        double packets = (double)(after.ui8Packets - before.ui8Packets) / seconds;
        state.counters["packets_per_s"] = packets;
        state.counters["sections_per_s"] = (double)(gSections.load() - sections) / seconds;
        state.counters["x_256qam_carrier"] = packets / kCarrierPacketsPerSecond;
        state.counters["dropped_overflow"] = (double)(after.ui8OverflowDropped - before.ui8OverflowDropped);
    }
}
// The count is fixed because the library otherwise repeats by CPU time, and this thread mostly
// sleeps, so the 2 s window would run many times.
BENCHMARK(BM_DemuxPathUnpaced)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
