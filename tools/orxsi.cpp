// What the box makes of a transport stream file, or its sections one line each:
//   orxsi TS-FILE                    the decoded view (the usage text below says what it holds)
//   orxsi --sections TS-FILE [PID...] one line a section (default PIDs 0x0000 0x0010 0x0011
//                                    0x0012 0x0014 8177): PID, table id, table_id_extension,
//                                    version, section/last, length, CRC state.
// The file is read as the box's TS input reads it (packet sync at 188, 192 or 204 bytes);
// broken input (bytes without sync, a cut last packet, bad CRCs per PID) is reported on
// standard error.
#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <filesystem>

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/ts_sync.h"
#include "tools/si_view.h"
#include "tools/tool_args.h"

namespace {

const char kTool[] = "orxsi";
const char kUsage[] =
    "usage: orxsi [--sections] TS-FILE [PID...]\n"
    "Prints what the box makes of a transport stream file: its tables go through the simulated\n"
    "demux, the box's section-table manager and its parsers, as a scan of that carrier would.\n"
    "  network NID \"NAME\" ...        the NIT actual (and each NIT other), every transport stream\n"
    "                                 with its delivery parameters\n"
    "  transport stream TSID ...      the SDT actual, then each service the box keeps:\n"
    "  service SID type 0xTT tv|radio channel N (nit 0x83 N, ...) pmt P pcr P scrambled yes|no\n"
    "          name \"NAME\" provider \"PROVIDER\"\n"
    "                                 channel: the number the box stores (- none); nit: the\n"
    "                                 NIT's logical channel numbers for it (0x83/0x82)\n"
    "    stream type 0xTT pid P lang L  each elementary stream of its PMT\n"
    "    audio N pid P type 0xTT lang L the audio tracks as the box lists them\n"
    "    present|following ...        the events the box's EIT store takes (local time)\n"
    "    schedule events N            its events in the EIT schedule\n"
    "  not kept: ... : REASON         services the box does not keep (another transport\n"
    "                                 stream, a type the box skips, no name, not in the SDT)\n"
    "  bouquet 0xID \"NAME\" ...      each BAT bouquet as the box reads it, with its members\n"
    "  time TDT ... / time TOT ...    the time tables and the TOT's local time offsets\n"
    "  schedule events N in S sections  all schedule events of the file\n"
    "PIDs are hexadecimal, - for none. A table the file does not hold whole is left out; the\n"
    "file is read once per pass and the view ends with it, without waiting for repetitions.\n"
    "--sections: one line a section instead: PID, table id, table_id_extension, version,\n"
    "section/last, length and CRC state, on the PIDs given (decimal or 0x..., at most 0x1FFF;\n"
    "default 0x0000 0x0010 0x0011 0x0012 0x0014 8177).\n"
    "Packets of 188, 192 or 204 bytes are found as a demodulator finds them; bytes without\n"
    "sync and sections with a bad CRC are counted on standard error.\n"
    "Exit status: 0 done, 1 no section or table found or the demux refused a PID, 2 wrong use\n"
    "or a file that is no transport stream.\n";
constexpr size_t kTsPacket = 188;
constexpr unsigned long kMaxPid = 0x1FFF;

struct Channel {
    unsigned pid;
    HI_HANDLE handle;
    unsigned badCrc;
};

bool OpenChannel(unsigned pid, Channel* out) {
    HI_UNF_DMX_CHAN_ATTR_S attr = {4116, HI_UNF_DMX_CHAN_TYPE_SEC, HI_UNF_DMX_CHAN_CRC_MODE_FORBID,
                                   HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
    HI_UNF_DMX_FILTER_ATTR_S all = {};
    HI_HANDLE filter;
    out->pid = pid;
    return HI_UNF_DMX_CreateChannel(0, &attr, &out->handle) == HI_SUCCESS &&
           HI_UNF_DMX_SetChannelPID(out->handle, pid) == HI_SUCCESS &&
           HI_UNF_DMX_CreateFilter(0, &all, &filter) == HI_SUCCESS &&
           HI_UNF_DMX_AttachFilter(filter, out->handle) == HI_SUCCESS && HI_UNF_DMX_OpenChannel(out->handle) == HI_SUCCESS;
}

// One line a section on `out`; none when `out` is null (the damage count of the decoded view).
void TakeSection(FILE* out, Channel* ch, const HI_U8* s, HI_U32 size) {
    unsigned pid = ch->pid;
    bool longSyntax = size >= 8 && (s[1] & 0x80);
    bool hasCrc = longSyntax || s[0] == 0x73;
    bool bad = hasCrc && ORXSIM_Crc32(s, size) != 0;
    ch->badCrc += bad ? 1 : 0;
    const char* crc = !hasCrc ? "-" : bad ? "BAD" : "ok";
    if (!out) return;
    if (longSyntax) {
        fprintf(out, "pid 0x%04x table 0x%02x ext 0x%04x v%-2u sec %u/%u len %u crc %s\n", pid, s[0], (s[3] << 8) | s[4],
                (s[5] >> 1) & 0x1F, s[6], s[7], size, crc);
    } else {
        fprintf(out, "pid 0x%04x table 0x%02x len %u crc %s\n", pid, s[0], size, crc);
    }
}

// Sections taken from the channels; returns how many.
unsigned Drain(FILE* out, std::vector<Channel>& channels) {
    unsigned taken = 0;
    for (Channel& ch : channels) {
        HI_UNF_DMX_DATA_S buf[256];
        HI_U32 n = 0;
        while (HI_UNF_DMX_AcquireBuf(ch.handle, 256, &n, buf, 0) == HI_SUCCESS && n > 0) {
            for (HI_U32 i = 0; i < n; ++i) TakeSection(out, &ch, buf[i].pu8Data, buf[i].u32Size);
            taken += n;
            HI_UNF_DMX_ReleaseBuf(ch.handle, n, buf);
        }
    }
    return taken;
}

struct Options {
    bool sections = false;
    const char* file = nullptr;
    std::vector<unsigned> pids;
};

// The command line; what is wrong with it (empty: nothing).
std::string ReadOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        unsigned long pid;
        if (arg == "--sections") {
            o->sections = true;
        } else if (arg[0] == '-') {
            return "unknown option " + arg;
        } else if (!o->file) {
            o->file = argv[i];
        } else if (!orxtool::ParseNumber(argv[i], kMaxPid, &pid)) {
            return "bad PID " + arg + " (0 to 0x1FFF)";
        } else {
            o->pids.push_back((unsigned)pid);
        }
    }
    if (!o->file) return "no TS file given";
    if (!o->sections && !o->pids.empty()) return "PIDs go with --sections";
    if (o->pids.empty()) o->pids = {0x0000, 0x0010, 0x0011, 0x0012, 0x0014, 8177};
    return std::string();
}

// The packets of the file as the TS input finds them; why it is no transport stream this
// tool reads (empty when it is one): it must be a file that opens and holds packet sync.
std::string ReadStream(const char* path, std::vector<uint8_t>* packets, ORXSIM_TsSyncStats* st) {
    FILE* file = fopen(path, "rb");
    const char* why = strerror(errno);
    struct stat info;
    if (!file) return std::string("cannot read ") + path + ": " + why;
    bool isFile = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    std::vector<uint8_t> raw(isFile ? (size_t)info.st_size : 0);
    size_t got = isFile ? fread(raw.data(), 1, raw.size(), file) : 0;
    fclose(file);
    if (!isFile) return std::string(path) + " is not a file";
    if (got < kTsPacket) return std::string(path) + " is no transport stream: shorter than one packet";
    packets->resize(got);
    packets->resize(ORXSIM_TsSyncPackets(raw.data(), got, packets->data(), st) * kTsPacket);
    if (packets->empty()) return std::string(path) + " is no transport stream: no packet sync found";
    return std::string();
}

// What was broken in the input, on standard error.
void ReportDamage(const char* path, const ORXSIM_TsSyncStats& st, const std::vector<Channel>& channels) {
    uint64_t expectedLead = st.ui4Stride - kTsPacket;   // the time stamp of 192-byte packets
    if (st.ui4SyncLosses || st.ui4CutBytes || st.ui8SkippedBytes > expectedLead) {
        fprintf(stderr, "orxsi: %s: %llu bytes without sync, %u sync losses, last %u bytes cut\n", path,
                (unsigned long long)st.ui8SkippedBytes, (unsigned)st.ui4SyncLosses, (unsigned)st.ui4CutBytes);
    }
    for (const Channel& ch : channels) {
        if (ch.badCrc) fprintf(stderr, "orxsi: pid 0x%04x: %u sections with a bad CRC\n", ch.pid, ch.badCrc);
    }
}

// Every section on the PIDs through the simulated demux's own channels (no CRC check, so the
// bad ones are counted), printed on `out` unless it is null; the damage goes to stderr.
// Exit status: 0, or 1 when no section came or a PID could not be opened. The demux is
// left as it was found, for the box's driver to start on.
int DumpSections(FILE* out, const Options& o, const std::vector<uint8_t>& packets, const ORXSIM_TsSyncStats& st) {
    ORXSIM_DmxSetStreamEnabled(0);
    HI_UNF_DMX_Init();
    std::vector<Channel> channels(o.pids.size(), Channel{0, 0, 0});
    for (size_t i = 0; i < o.pids.size(); ++i) {
        if (!OpenChannel(o.pids[i], &channels[i])) {
            fprintf(stderr, "orxsi: cannot open PID 0x%x\n", o.pids[i]);
            HI_UNF_DMX_DeInit();
            return 1;
        }
    }
    // Small chunks, drained after each, so no channel buffer ever overflows.
    const size_t chunk = kTsPacket * 16;
    unsigned taken = 0;
    for (size_t at = 0; at < packets.size(); at += chunk) {
        ORXSIM_DmxInjectPackets(0, &packets[at], packets.size() - at < chunk ? packets.size() - at : chunk);
        taken += Drain(out, channels);
    }
    HI_UNF_DMX_DeInit();
    ReportDamage(o.file, st, channels);
    if (taken == 0 && out) fprintf(stderr, "orxsi: no section on the PIDs read in %s\n", o.file);
    return taken == 0 ? 1 : 0;
}

// The decoded view on `out`, the box's traces on stderr; its exit status.
int DecodedView(FILE* out, const Options& o, const std::vector<uint8_t>& packets) {
    char root[] = "/tmp/orxsi-XXXXXX";
    if (!mkdtemp(root)) return 1;
    ORXSBX_SetRoot(root);
    orxsi::Collector collector;
    orxsi::Stream stream;
    bool started = collector.Start() && orxsi::InitDatabase();
    if (!started) fprintf(stderr, "orxsi: the box's demux and database did not start\n");
    if (started && !orxsi::GatherStream(collector, packets, &stream)) {
        fprintf(stderr, "orxsi: a pass over %s did not end in time; its tables may be missing\n", o.file);
    }
    bool any = started && orxsi::PrintView(out, stream);
    if (started && !any) fprintf(stderr, "orxsi: no SI table found in %s\n", o.file);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return any ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (orxtool::AsksForHelp(argc, argv)) return orxtool::PrintUsage(kUsage);
    Options options;
    std::string wrong = ReadOptions(argc, argv, &options);
    std::vector<uint8_t> packets;
    ORXSIM_TsSyncStats st;
    if (wrong.empty()) wrong = ReadStream(options.file, &packets, &st);
    if (!wrong.empty()) return orxtool::Refuse(kTool, "%s", wrong.c_str());
    if (options.sections) return DumpSections(stdout, options, packets, st);
    // The box's traces share stdout; they go to stderr so that stdout carries only the view.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (!out) return 1;
    DumpSections(nullptr, options, packets, st);
    int status = DecodedView(out, options, packets);
    fflush(out);
    // The box's tasks run on; the process ends without waiting for them.
    _exit(status);
}
