/*
 * Brings the simulated receiver into a known state for acquisition tests and feeds it. The kernel,
 * demod and demux manager are started once per program, while speed, lock delay and replay are set
 * at each call and the sample network is loaded again if another one has replaced it. Captures can
 * be injected in place of the replay, which has to be stopped first if the two streams are not to
 * mix. A lease object attaches a demux of its own and puts the tuner state back at its end.
 */
#include "support/acquisition_env.h"

#include "support/si_sections.h"

#include <stdio.h>
#include <unistd.h>

#include <mutex>

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/chipsim/network.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"
#include "tools/tune_wait.h"

std::string ORXTEST_SampleNetworkDir() { return std::string(ORX_TEST_BINARY_DIR) + "/network"; }

namespace {

struct TwoCarrierNetwork {
    std::string dir;
    TwoCarrierNetwork() {
        char tmpl[] = "/tmp/orxtwonetXXXXXX";
        if (!mkdtemp(tmpl)) return;
        FILE* f = fopen((std::string(tmpl) + "/network.conf").c_str(), "w");
        const bool written = f && fputs("306000 6875 64 home.ts\n314000 6875 64 other.ts\n", f) >= 0;
        if (f) fclose(f);
        // The name is kept only once the configuration is written, so an empty string tells the
        // caller that there is no network.
        if (written) dir = tmpl;
    }
    ~TwoCarrierNetwork() {
        if (dir.empty()) return;
        remove((dir + "/network.conf").c_str());
        rmdir(dir.c_str());
    }
};

}  // namespace

std::string ORXTEST_TwoCarrierNetworkDir() {
    static TwoCarrierNetwork network;
    return network.dir;
}

namespace {

// The network generation of the sample network's load: a test of the simulator that loaded a
// cable network of its own leaves another generation behind.
uint32_t gui4SampleGeneration = 0;

void LoadSampleNetwork() {
    ORXSIM_NetworkLoad(ORXTEST_SampleNetworkDir().c_str());
    // Taken right after the load; ORXTEST_StartAcquisition compares it to see whether another
    // network was loaded since.
    gui4SampleGeneration = ORXSIM_NetworkGeneration();
}

}  // namespace

void ORXTEST_StartAcquisition(double speed) {
    ORXSIM_DmxSetSpeed(speed);
    static std::once_flag once;
    std::call_once(once, [] {
        ORXTEST_StartKernel();
        LoadSampleNetwork();
        ORXDEMOD_Install(0);
        ORXDMXIF_InitDemuxDriver();
        ORXDMXIF_InitModule();
    });
    // Whatever ran before in this program, every acquisition test starts on the sample network,
    // replaying.
    if (ORXSIM_NetworkGeneration() != gui4SampleGeneration) LoadSampleNetwork();
    ORXSIM_TunerSetLockDelayMs(20);
    ORXSIM_DmxSetStreamEnabled(1);
}

bool ORXTEST_Tune(uint32_t freqKhz, uint32_t symbolRateKs, uint32_t modulationCode) {
    return orxtools::TuneAndWait(freqKhz, symbolRateKs, modulationCode, 10000);
}

bool ORXTEST_StopReplay() {
    ORXSIM_DmxSetStreamEnabled(0);
    uint64_t last = UINT64_MAX;
    int quiet = 0;
    return ORXTEST_WaitUntil(
        [&] {
            ORXSIM_DmxStats stats;
            ORXSIM_DmxGetStats(0, &stats);
            // The count must stand still at two polls in a row. The first poll compares with
            // UINT64_MAX and so cannot count as quiet, which puts the earliest success at the
            // third.
            quiet = stats.ui8Packets == last ? quiet + 1 : 0;
            last = stats.ui8Packets;
            return quiet >= 2;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(25));
}

bool ORXTEST_InjectCapture(const char* name, const std::function<bool()>& ready) {
    std::string path = SiCapturePath(name);
    FILE* f = path.empty() ? nullptr : fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[188 * 32];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), f)) >= 188) {
        if (ready) ORXTEST_WaitUntil(ready, std::chrono::seconds(10), std::chrono::milliseconds(1));
        // Only whole packets of 188 bytes go in: a last read of 500 bytes passes on 376.
        ORXSIM_DmxInjectPackets(0, chunk, got / 188 * 188);
        ORXTEST_LetTimePass(std::chrono::milliseconds(1));   // the carousel's pace: the receiver keeps up
    }
    fclose(f);
    return true;
}

ORXTEST_ChipLease::ORXTEST_ChipLease() {
    ORXSIM_TunerSave();
    ok_ = HI_UNF_DMX_Init() == HI_SUCCESS && HI_UNF_DMX_AttachTSPort(ORXTEST_LEASED_DMX, 0) == HI_SUCCESS;
    if (ok_) ORXSIM_DmxMakePrivate((int)ORXTEST_LEASED_DMX);
}

ORXTEST_ChipLease::~ORXTEST_ChipLease() {
    // Undone in the reverse order of the constructor, with the tuner last.
    ORXSIM_DmxMakePrivate(-1);
    HI_UNF_DMX_DetachTSPort(ORXTEST_LEASED_DMX);
    ORXSIM_TunerRestore();
}
