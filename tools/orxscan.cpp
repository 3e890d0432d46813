// Runs the database's scan over a simulated cable network, without the screens, and prints
// what it stored (the usage text below says how). The box's traces and the progress of the
// scan, carrier by carrier, go to stderr; stdout carries only the stored records.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/flash_lists.h"
#include "tools/scan_driver.h"
#include "tools/tool_args.h"

namespace {

const char kTool[] = "orxscan";
const char kUsage[] =
    "usage: orxscan NETWORK_DIR [--carrier FREQ] [--speed FACTOR] [--save-flash FILE]\n"
    "Runs the database's scan over a simulated cable network (a folder with network.conf) and\n"
    "prints what it stored. Without --carrier it is a NIT scan from the home carrier (the first\n"
    "carrier of network.conf): each carrier its NIT lists is tuned and collected in the NIT's\n"
    "order. With --carrier only the carrier of that frequency (kHz, one of network.conf's) is.\n"
    "--speed FACTOR: the speed factor, how many times faster than real time the simulator\n"
    "replays the carriers' streams (default 20; the box itself takes it from ORX_TS_SPEED,\n"
    "default 1); the table time-outs shrink by a quarter of it, so every table still comes well\n"
    "within its wait.\n"
    "--save-flash FILE: after a scan that stored its first carrier, writes the box's database\n"
    "partition \"adb\" holding what it stored to FILE, for a box to start with (FILE is then\n"
    "BOX_FOLDER/flash/adb, for make run var/box/flash/adb). Refused while a box runs in a folder\n"
    "that holds FILE.\n"
    "Output on stdout, one record a line, in the order of the store:\n"
    "  transponder INDEX freq KHZ sr KS qam N tsid T onid O nid N services COUNT\n"
    "  service TSID SID type tv|radio|other lcn N|- pmt P pcr P video P audio P scrambled yes|no name NAME\n"
    "PIDs are decimal, 8191 for none. Progress, carrier by carrier, and the box's traces go to\n"
    "stderr, and at the end of a NIT scan the line \"orxscan: failed carriers: KHZ ...\" names the\n"
    "NIT carriers that did not lock or were not stored (their services are absent).\n"
    "Exit status: 0 the scan stored (its first carrier stored; NIT carriers may have failed),\n"
    "1 the first carrier failed or did not lock (nothing saved) or the image could not be written,\n"
    "2 wrong use or a running box.\n";
constexpr double kMaxSpeed = 1000;

struct Options {
    std::string dir;
    u32 carrierFreq = 0;
    double speed = 20;
    std::string saveFlash;
};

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

// The options of the command line; what is wrong with them (empty: nothing).
std::string ReadOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--carrier") {
            unsigned long freq = 0;
            if (++i >= argc) return "--carrier needs a frequency in kHz";
            if (!orxtool::ParseNumber(argv[i], 0xFFFFFFFFul, &freq) || freq == 0) {
                return std::string("--carrier ") + argv[i] + " is not a frequency in kHz";
            }
            o->carrierFreq = (u32)freq;
        } else if (arg == "--speed") {
            if (++i >= argc) return "--speed needs a factor";
            if (!orxtool::ParsePositive(argv[i], kMaxSpeed, &o->speed)) {
                return std::string("--speed ") + argv[i] + " is not a factor above 0 and up to 1000";
            }
        } else if (arg == "--save-flash") {
            if (++i >= argc || !argv[i][0]) return "--save-flash needs a file";
            o->saveFlash = argv[i];
        } else if (arg[0] == '-') {
            return "unknown option " + arg;
        } else if (!o->dir.empty()) {
            return "one network folder only, not also " + arg;
        } else {
            o->dir = arg;
        }
    }
    return o->dir.empty() ? "no network folder given" : "";
}

// The carrier to scan from (the home carrier, or the one --carrier names); what is wrong
// with the network or the option (empty: nothing).
std::string FindTarget(const Options& o, ORXSIM_Carrier* target) {
    if (access((o.dir + "/network.conf").c_str(), R_OK) != 0) return "no readable network.conf in " + o.dir;
    if (ORXSIM_NetworkLoad(o.dir.c_str()) != 0 || ORXSIM_NetworkCarrierCount() == 0) {
        return "no carrier in " + o.dir + "/network.conf";
    }
    ORXSIM_NetworkCarrier(0, target);
    if (!o.carrierFreq) return "";
    for (int c = 0; ORXSIM_NetworkCarrier(c, target); ++c) {
        if (target->ui4FreqKhz == o.carrierFreq) return "";
    }
    return "--carrier " + std::to_string(o.carrierFreq) + " is no carrier of " + o.dir + "/network.conf";
}

// The running box whose folder holds `file` (its process id), or 0: writing under a running
// box would change its flash behind its back.
long BoxRunningOver(const std::string& file) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(file, ec).parent_path();
    for (; !dir.empty(); dir = dir.parent_path()) {
        long holder = ORXSBX_RootHolder(dir.c_str());
        if (holder > 0) return holder;
        if (dir == dir.parent_path()) break;
    }
    return 0;
}

std::string RefusedSave(const std::string& file) {
    long holder = BoxRunningOver(file);
    if (holder == 0) return "";
    return "a box is running (process " + std::to_string(holder) + ") in a folder that holds " + file +
           "; stop it first";
}

// Saves every list into the scan's "adb" and copies that partition's file to `file` (written
// beside it and renamed, so a reader never sees half an image). True when written.
bool SaveFlash(const std::string& file) {
    if (ORXDBIF_FlashPartitionOpen() != 0) return false;
    for (u32 list : {ORXDB_LIST_CONTROL, ORXDB_LIST_USER, ORXDB_LIST_SERVICES, ORXDB_LIST_BOUQUETS}) {
        if (ORXDBFLASHIF_SaveListsInFlash(list) != 0) return false;
    }
    char adb[1024];
    if (!ORXSBX_MapPath("/flash/adb", adb, sizeof(adb))) return false;
    const std::string partial = file + ".part";
    std::error_code ec;
    std::filesystem::copy_file(adb, partial, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(partial, file, ec);
    if (ec) std::filesystem::remove(partial);
    return !ec;
}

// The exit status after a scan that stored every carrier: the image saved when asked.
int SaveIfAsked(const std::string& file) {
    if (file.empty()) return 0;
    // A box may have started over the file while the scan ran.
    const std::string refused = RefusedSave(file);
    if (!refused.empty()) {
        fprintf(stderr, "orxscan: %s\n", refused.c_str());
        return orxtool::kExitWrongUse;
    }
    const bool saved = SaveFlash(file);
    fprintf(stderr, saved ? "orxscan: saved the database partition to %s\n" : "orxscan: could not write %s\n",
            file.c_str());
    return saved ? 0 : 1;
}

// A NIT scan stored what it found when its first carrier was stored; the carriers that
// failed are named.
bool ReportNitScan(const orxscan::NitScanResult& result) {
    if (!result.failed.empty()) {
        std::string list;
        for (u32 freq : result.failed) list += " " + std::to_string(freq);
        fprintf(stderr, "orxscan: failed carriers:%s\n", list.c_str());
    }
    return result.bStartStored;
}

}  // namespace

int main(int argc, char** argv) {
    if (orxtool::AsksForHelp(argc, argv)) return orxtool::PrintUsage(kUsage);
    Options options;
    ORXSIM_Carrier target = {};
    std::string wrong = ReadOptions(argc, argv, &options);
    if (wrong.empty()) wrong = FindTarget(options, &target);
    if (wrong.empty() && !options.saveFlash.empty()) wrong = RefusedSave(options.saveFlash);
    if (!wrong.empty()) return orxtool::Refuse(kTool, "%s", wrong.c_str());
    const u32 carrierFreq = options.carrierFreq;
    // The box's traces share stdout; they go to stderr so that stdout carries only the result.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // The box keeps its flash and logs in a root folder of its own, gone when the scan ends.
    char root[] = "/tmp/orxscan-XXXXXX";
    if (!out || !mkdtemp(root)) return 1;
    ORXSBX_SetRoot(root);
    u32 handle = 0;
    bool ok = orxscan::StartBox(options.speed, &handle);
    if (!ok) fprintf(stderr, "orxscan: the box did not start\n");
    if (ok) {
        const ORXSIM_Carrier& chosen = target;
        ok = carrierFreq ? orxscan::TuneAndCollect(handle, chosen.ui4FreqKhz, chosen.ui4SymbolRateKs,
                                                   orxscan::ModulationCode(chosen.ui4Qam), 1, nullptr)
                         : ReportNitScan(orxscan::NitScan(handle, chosen, nullptr));
        PrintStore(out);
    }
    const int status = ok ? SaveIfAsked(options.saveFlash) : 1;
    fflush(out);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    // The box's tasks run on; the process ends without waiting for them.
    _exit(status);
}
