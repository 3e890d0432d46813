// Runs the database's scan over a simulated cable network, without the screens, and prints
// what it stored:
//   orxscan NETWORK_DIR [--carrier FREQ] [--speed FACTOR]
// Without --carrier it is a NIT scan from the home carrier (the first carrier of the folder's
// network.conf): the home carrier's NIT lists the carriers, and each is tuned and collected in
// the NIT's order. With --carrier only the carrier of that frequency (kHz) is collected. The
// stream replays FACTOR times faster than real time (default 20) and the table time-outs
// shrink by a quarter of it, so every table still comes well within its wait.
//
// Output, one record a line, in the order of the store:
//   transponder INDEX freq KHZ sr KS qam N tsid T onid O nid N services COUNT
//   service TSID SID type tv|radio|other lcn N|- pmt P pcr P video P audio P scrambled yes|no name NAME
// PIDs are decimal, 8191 for none. The box's traces go to stderr. Exit 0 when every carrier
// was stored, 1 when one failed or did not lock, 2 for wrong arguments.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/bootprocess.h"
#include "db/collection.h"
#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/records.h"
#include "db/si_parse.h"
#include "db/user_db.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/table_requests.h"

namespace {

const int kLockWaitMs = 5000;
const int kCarrierWaitMs = 120000;

std::mutex gMutex;
std::condition_variable gCv;
std::vector<u32> gCarrierEvents;   // stored (1) or failed (2), in order

int CarrierEvent(u32, u32 event, uintptr_t, u32, u32, u32) {
    if (event != ORXDB_EVENT_CARRIER_STORED && event != ORXDB_EVENT_CARRIER_FAILED) return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    gCarrierEvents.push_back(event);
    gCv.notify_all();
    return 0;
}

void IgnoreReboot() {}

u32 ModulationCode(u32 qam) {
    switch (qam) {
    case 16: return 5;
    case 32: return 6;
    case 64: return 7;
    case 128: return 8;
    default: return 9;
    }
}

u32 QamOf(u8 code) { return code >= 5 && code <= 9 ? 16u << (code - 5) : 0; }

bool Tune(u32 freqKhz, u32 symbolRate, u32 modulation) {
    ORXDEMOD_TuneParams params = {};
    params.ui4Frequency = freqKhz;
    params.ui4SymbolRate = symbolRate;
    params.ui4Modulation = modulation;
    if (ORXDEMOD_ManualScan(0, &params) != 0) return false;
    for (int waited = 0; waited < kLockWaitMs; waited += 10) {
        ORXDEMOD_TuneParams status = {};
        if (ORXDEMOD_GetStatus(0, &status) == 0 && status.ui4LockStatus == ORXDEMOD_LOCKED &&
            ORXSIM_TunerLockedCarrier() >= 0) {
            return true;
        }
        ORXOS_TaskDelayInMS(10);
    }
    return false;
}

// Collects the tuned carrier as the scan screen does; the carrier event that ends it (0 when
// none came).
u32 Collect(u32 handle, u32 nitOnScan) {
    std::unique_lock<std::mutex> lock(gMutex);
    gCarrierEvents.clear();
    lock.unlock();
    if (ORXDBIF_StartCollectRequest(handle, 1, nitOnScan, 0) != 0) return 0;
    lock.lock();
    if (!gCv.wait_for(lock, std::chrono::milliseconds(kCarrierWaitMs), [] { return !gCarrierEvents.empty(); })) return 0;
    return gCarrierEvents.front();
}

bool TuneAndCollect(u32 handle, u32 freq, u32 symbolRate, u32 modulation, u32 nitOnScan) {
    if (!Tune(freq, symbolRate, modulation)) {
        fprintf(stderr, "orxscan: %u kHz does not lock\n", (unsigned)freq);
        return false;
    }
    u32 event = Collect(handle, nitOnScan);
    if (event != ORXDB_EVENT_CARRIER_STORED) {
        fprintf(stderr, "orxscan: %u kHz %s\n", (unsigned)freq, event ? "failed" : "gave no result");
        return false;
    }
    return true;
}

// The NIT scan: the home carrier with its NIT, then every other carrier the NIT lists.
bool NitScan(u32 handle, const ORXSIM_Carrier& home) {
    if (!TuneAndCollect(handle, home.ui4FreqKhz, home.ui4SymbolRateKs, ModulationCode(home.ui4Qam), 1)) return false;
    bool ok = true;
    u16 listed = ORXDB_GetTotalTsFromNIT();
    std::vector<ORXDB_NitTsEntry> nit(listed);
    for (u16 i = 0; i < listed; ++i) ok = ORXDB_GetNITData(i, &nit[i]) == 0 && ok;
    for (const ORXDB_NitTsEntry& e : nit) {
        if (e.ui4Frequency == home.ui4FreqKhz) continue;
        ok = TuneAndCollect(handle, e.ui4Frequency, e.ui4SymbolRate, e.ui4Modulation, 0) && ok;
    }
    return ok;
}

const char* TypeName(u8 serviceClass) { return serviceClass == 0 ? "tv" : serviceClass == 1 ? "radio" : "other"; }

u32 PidOrNone(u32 pid) { return pid == 0 ? ORXDB_NO_PID : pid; }

void PrintStore(FILE* out) {
    u16 transponders = 0, services = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&transponders);
    ORXDB_GetTotalNoOfDigitalServices(&services);
    std::vector<ORXDB_TransponderInfo> tps(transponders);
    for (u16 t = 0; t < transponders; ++t) {
        ORXDB_TransponderInfo& tp = tps[t];
        if (ORXDB_GetTransponderInfo(0, t, &tp) != 0) continue;
        fprintf(out, "transponder %u freq %u sr %u qam %u tsid %u onid %u nid %u services %u\n", (unsigned)t,
                (unsigned)tp.ui4Frequency, (unsigned)tp.ui4SymbolRate, (unsigned)QamOf(tp.ui1Modulation),
                (unsigned)tp.ui2TsId, (unsigned)tp.ui2OrigNetworkId, (unsigned)tp.ui2NetworkId,
                (unsigned)tp.ui2StoredServices);
    }
    for (u16 n = 0; n < services; ++n) {
        ORXDB_ServiceInfo svc;
        if (ORXDB_GetServiceInfo(0, n, &svc) != 0) continue;
        unsigned tsid = svc.ui2TpIndex < transponders ? tps[svc.ui2TpIndex].ui2TsId : 0;
        char lcn[8] = "-";
        if (svc.ui2Lcn & 0x8000) snprintf(lcn, sizeof(lcn), "%u", (unsigned)(svc.ui2Lcn & 0x3FFF));
        fprintf(out, "service %u %u type %s lcn %s pmt %u pcr %u video %u audio %u scrambled %s name %.*s\n", tsid,
                (unsigned)svc.ui2ProgNo, TypeName(svc.ui1ServiceClass), lcn, (unsigned)PidOrNone(svc.ui2PmtPid),
                (unsigned)PidOrNone(svc.ui2PcrPid), (unsigned)PidOrNone(svc.ui2VideoPid),
                (unsigned)PidOrNone(svc.ui4AudioWord & 0x1FFF), (svc.ui1Flags62 & 0x40) ? "yes" : "no",
                (int)strnlen(svc.acName, ORXDB_NAME_LEN), svc.acName);
    }
}

bool StartBox(double speed, u32* handle) {
    ORXSBX_SetRebootAction(IgnoreReboot);
    if (ORXOS_KernelInit() != 0 || ORXOS_KernelStart() != 0 || BOOTPROCESS_InitMemoryForModules() != 0) return false;
    ORXSIM_DmxSetSpeed(speed);
    u32 divisor = (u32)(speed / 4);
    ORXTABLE_SetTimeoutDivisor(divisor ? divisor : 1);
    if (ORXDEMOD_Install(0) != 0 || ORXDMXIF_InitDemuxDriver() != 0 || ORXDMXIF_InitModule() != 0) return false;
    ORXDB_InitParams params = {};
    params.pfDbCallback = CarrierEvent;
    params.ui1EpgDays = 7;
    params.ui1Switches = 0x01;
    params.ui4ServiceCapacity = ORXDB_SERVICE_CAPACITY;
    params.ui4SdtMonitoring = 1;
    params.ui4NitMonitoring = 1;
    params.ui1NetworkFilter = ORXDB_NETWORK_ANY;
    params.ui1BouquetCapacity = 35;
    return ORXDBIF_DBInit(&params) == 0 && ORXDBIF_DBOpen(0, handle) == 0;
}

int Usage() {
    fprintf(stderr, "usage: orxscan NETWORK_DIR [--carrier FREQ] [--speed FACTOR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string dir = argv[1];
    u32 carrierFreq = 0;
    double speed = 20;
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--carrier") == 0 && i + 1 < argc) {
            carrierFreq = (u32)strtoul(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
            speed = atof(argv[++i]);
        } else {
            return Usage();
        }
    }
    if (ORXSIM_NetworkLoad(dir.c_str()) != 0 || ORXSIM_NetworkCarrierCount() == 0) {
        fprintf(stderr, "orxscan: no network in %s\n", dir.c_str());
        return 2;
    }
    const ORXSIM_Carrier* target = ORXSIM_NetworkCarrier(0);
    if (carrierFreq) {
        target = nullptr;
        for (int c = 0; c < ORXSIM_NetworkCarrierCount(); ++c) {
            if (ORXSIM_NetworkCarrier(c)->ui4FreqKhz == carrierFreq) target = ORXSIM_NetworkCarrier(c);
        }
        if (!target) {
            fprintf(stderr, "orxscan: no carrier at %u kHz in %s\n", (unsigned)carrierFreq, dir.c_str());
            return 2;
        }
    }
    // The box's traces share stdout; they go to stderr so that stdout carries only the result.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // The box keeps its flash and logs in a root folder of its own, gone when the scan ends.
    char root[] = "/tmp/orxscan-XXXXXX";
    if (!out || !mkdtemp(root)) return 1;
    ORXSBX_SetRoot(root);
    u32 handle = 0;
    bool ok = StartBox(speed, &handle);
    if (!ok) fprintf(stderr, "orxscan: the box did not start\n");
    if (ok) {
        ORXSIM_Carrier chosen = *target;
        ok = carrierFreq ? TuneAndCollect(handle, chosen.ui4FreqKhz, chosen.ui4SymbolRateKs, ModulationCode(chosen.ui4Qam), 1)
                         : NitScan(handle, chosen);
        PrintStore(out);
    }
    fflush(out);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    // The box's tasks run on; the process ends without waiting for them.
    _exit(ok ? 0 : 1);
}
