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

#include <filesystem>
#include <string>
#include <vector>

#include "tools/scan_driver.h"

namespace {

u32 QamOf(u8 code) { return code >= 5 && code <= 9 ? 16u << (code - 5) : 0; }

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
    bool ok = orxscan::StartBox(speed, &handle);
    if (!ok) fprintf(stderr, "orxscan: the box did not start\n");
    if (ok) {
        ORXSIM_Carrier chosen = *target;
        ok = carrierFreq ? orxscan::TuneAndCollect(handle, chosen.ui4FreqKhz, chosen.ui4SymbolRateKs,
                                                   orxscan::ModulationCode(chosen.ui4Qam), 1, nullptr)
                         : orxscan::NitScan(handle, chosen, nullptr);
        PrintStore(out);
    }
    fflush(out);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    // The box's tasks run on; the process ends without waiting for them.
    _exit(ok ? 0 : 1);
}
