// Dumps the sections of a transport stream file, one line each, through the simulated demux:
//   orxsi FILE [PID...]      (default PIDs: 0x0000 0x0010 0x0011 0x0012 0x0014 8177)
// A line: PID, table id, table_id_extension, version, section/last, length, CRC state.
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

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/chipsim/ts_sync.h"
#include "tools/tool_args.h"

namespace {

const char kTool[] = "orxsi";
const char kUsage[] =
    "usage: orxsi TS-FILE [PID...]\n"
    "Dumps the sections of a transport stream file through the simulated demux, one line each:\n"
    "PID, table id, table_id_extension, version, section/last, length and CRC state.\n"
    "Packets of 188, 192 or 204 bytes are found as a demodulator finds them; bytes without\n"
    "sync and sections with a bad CRC are counted on standard error.\n"
    "PIDs (decimal or 0x..., at most 0x1FFF) default to 0x0000 0x0010 0x0011 0x0012 0x0014 8177.\n"
    "Exit status: 0 done, 1 no section found or the demux refused a PID, 2 wrong use or a file\n"
    "that is no transport stream.\n";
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

void PrintSection(Channel* ch, const HI_U8* s, HI_U32 size) {
    unsigned pid = ch->pid;
    bool longSyntax = size >= 8 && (s[1] & 0x80);
    bool hasCrc = longSyntax || s[0] == 0x73;
    bool bad = hasCrc && ORXSIM_Crc32(s, size) != 0;
    ch->badCrc += bad ? 1 : 0;
    const char* crc = !hasCrc ? "-" : bad ? "BAD" : "ok";
    if (longSyntax) {
        printf("pid 0x%04x table 0x%02x ext 0x%04x v%-2u sec %u/%u len %u crc %s\n", pid, s[0], (s[3] << 8) | s[4],
               (s[5] >> 1) & 0x1F, s[6], s[7], size, crc);
    } else {
        printf("pid 0x%04x table 0x%02x len %u crc %s\n", pid, s[0], size, crc);
    }
}

// A stream with no section on the PIDs asked says so.
unsigned gui4Printed = 0;

void Drain(std::vector<Channel>& channels) {
    for (Channel& ch : channels) {
        HI_UNF_DMX_DATA_S buf[256];
        HI_U32 n = 0;
        while (HI_UNF_DMX_AcquireBuf(ch.handle, 256, &n, buf, 0) == HI_SUCCESS && n > 0) {
            for (HI_U32 i = 0; i < n; ++i) PrintSection(&ch, buf[i].pu8Data, buf[i].u32Size);
            gui4Printed += n;
            HI_UNF_DMX_ReleaseBuf(ch.handle, n, buf);
        }
    }
}

// The PIDs of the command line, or the default ones; what is wrong with them (empty: nothing).
std::string ReadPids(int argc, char** argv, std::vector<unsigned>* pids) {
    for (int i = 2; i < argc; ++i) {
        unsigned long pid;
        if (argv[i][0] == '-') return std::string("unknown option ") + argv[i];
        if (!orxtool::ParseNumber(argv[i], kMaxPid, &pid)) return std::string("bad PID ") + argv[i] + " (0 to 0x1FFF)";
        pids->push_back((unsigned)pid);
    }
    if (pids->empty()) *pids = {0x0000, 0x0010, 0x0011, 0x0012, 0x0014, 8177};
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

}  // namespace

int main(int argc, char** argv) {
    if (orxtool::AsksForHelp(argc, argv)) return orxtool::PrintUsage(kUsage);
    if (argc < 2) return orxtool::Refuse(kTool, "no TS file given");
    if (argv[1][0] == '-') return orxtool::Refuse(kTool, "unknown option %s", argv[1]);
    std::vector<unsigned> pids;
    std::string wrong = ReadPids(argc, argv, &pids);
    if (!wrong.empty()) return orxtool::Refuse(kTool, "%s", wrong.c_str());
    std::vector<uint8_t> packets;
    ORXSIM_TsSyncStats st;
    wrong = ReadStream(argv[1], &packets, &st);
    if (!wrong.empty()) return orxtool::Refuse(kTool, "%s", wrong.c_str());
    ORXSIM_DmxSetStreamEnabled(0);
    HI_UNF_DMX_Init();
    std::vector<Channel> channels(pids.size(), Channel{0, 0, 0});
    for (size_t i = 0; i < pids.size(); ++i) {
        if (!OpenChannel(pids[i], &channels[i])) {
            fprintf(stderr, "orxsi: cannot open PID 0x%x\n", pids[i]);
            return 1;
        }
    }
    // Small chunks, drained after each, so no channel buffer ever overflows.
    const size_t chunk = kTsPacket * 16;
    for (size_t at = 0; at < packets.size(); at += chunk) {
        ORXSIM_DmxInjectPackets(0, &packets[at], packets.size() - at < chunk ? packets.size() - at : chunk);
        Drain(channels);
    }
    HI_UNF_DMX_DeInit();
    ReportDamage(argv[1], st, channels);
    if (gui4Printed == 0) {
        fprintf(stderr, "orxsi: no section on the PIDs read in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
