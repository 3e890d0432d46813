// Dumps the sections of a transport stream file, one line each, through the simulated demux:
//   orxsi FILE [PID...]      (default PIDs: 0x0000 0x0010 0x0011 0x0012 0x0014 8177)
// A line: PID, table id, table_id_extension, version, section/last, length, CRC state.
#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "tools/tool_args.h"

namespace {

const char kTool[] = "orxsi";
const char kUsage[] =
    "usage: orxsi TS-FILE [PID...]\n"
    "Dumps the sections of a transport stream file through the simulated demux, one line each:\n"
    "PID, table id, table_id_extension, version, section/last, length and CRC state.\n"
    "PIDs (decimal or 0x..., at most 0x1FFF) default to 0x0000 0x0010 0x0011 0x0012 0x0014 8177.\n"
    "Exit status: 0 done, 1 no section found or the demux refused a PID, 2 wrong use or a file\n"
    "that is no transport stream.\n";
constexpr size_t kTsPacket = 188;
constexpr unsigned long kMaxPid = 0x1FFF;

struct Channel {
    unsigned pid;
    HI_HANDLE handle;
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

void PrintSection(unsigned pid, const HI_U8* s, HI_U32 size) {
    bool longSyntax = size >= 8 && (s[1] & 0x80);
    bool hasCrc = longSyntax || s[0] == 0x73;
    const char* crc = !hasCrc ? "-" : ORXSIM_Crc32(s, size) == 0 ? "ok" : "BAD";
    if (longSyntax) {
        printf("pid 0x%04x table 0x%02x ext 0x%04x v%-2u sec %u/%u len %u crc %s\n", pid, s[0], (s[3] << 8) | s[4],
               (s[5] >> 1) & 0x1F, s[6], s[7], size, crc);
    } else {
        printf("pid 0x%04x table 0x%02x len %u crc %s\n", pid, s[0], size, crc);
    }
}

// A stream with no section on the PIDs asked says so.
unsigned gui4Printed = 0;

void Drain(const std::vector<Channel>& channels) {
    for (const Channel& ch : channels) {
        HI_UNF_DMX_DATA_S buf[256];
        HI_U32 n = 0;
        while (HI_UNF_DMX_AcquireBuf(ch.handle, 256, &n, buf, 0) == HI_SUCCESS && n > 0) {
            for (HI_U32 i = 0; i < n; ++i) PrintSection(ch.pid, buf[i].pu8Data, buf[i].u32Size);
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

// Why the file is no transport stream this tool reads (empty when it is one): it must open,
// and its first packets must start with the sync byte.
std::string CheckStream(const char* path, FILE* file) {
    const char* why = strerror(errno);
    struct stat st;
    if (!file) return std::string("cannot read ") + path + ": " + why;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return std::string(path) + " is not a file";
    unsigned char head[kTsPacket * 4];
    size_t got = fread(head, 1, sizeof(head), file);
    rewind(file);
    if (got < kTsPacket) return std::string(path) + " is no transport stream: shorter than one packet";
    for (size_t at = 0; at + kTsPacket <= got; at += kTsPacket) {
        if (head[at] != 0x47) return std::string(path) + " is no transport stream: no sync byte at its packets";
    }
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (orxtool::AsksForHelp(argc, argv)) return orxtool::PrintUsage(kUsage);
    if (argc < 2) return orxtool::Refuse(kTool, "no TS file given");
    if (argv[1][0] == '-') return orxtool::Refuse(kTool, "unknown option %s", argv[1]);
    std::vector<unsigned> pids;
    std::string wrong = ReadPids(argc, argv, &pids);
    if (!wrong.empty()) return orxtool::Refuse(kTool, "%s", wrong.c_str());
    FILE* file = fopen(argv[1], "rb");
    wrong = CheckStream(argv[1], file);
    if (!wrong.empty()) {
        if (file) fclose(file);
        return orxtool::Refuse(kTool, "%s", wrong.c_str());
    }
    ORXSIM_DmxSetStreamEnabled(0);
    HI_UNF_DMX_Init();
    std::vector<Channel> channels(pids.size());
    for (size_t i = 0; i < pids.size(); ++i) {
        if (!OpenChannel(pids[i], &channels[i])) {
            fprintf(stderr, "orxsi: cannot open PID 0x%x\n", pids[i]);
            return 1;
        }
    }
    // Small chunks, drained after each, so no channel buffer ever overflows.
    HI_U8 chunk[188 * 16];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) >= 188) {
        ORXSIM_DmxInjectPackets(0, chunk, got / 188 * 188);
        Drain(channels);
    }
    fclose(file);
    HI_UNF_DMX_DeInit();
    if (gui4Printed == 0) {
        fprintf(stderr, "orxsi: no section on the PIDs read in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
