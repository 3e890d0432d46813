// Dumps the sections of a transport stream file, one line each, through the simulated demux:
//   orxsi FILE [PID...]      (default PIDs: 0x0000 0x0010 0x0011 0x0012 0x0014 8177)
// A line: PID, table id, table_id_extension, version, section/last, length, CRC state.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"

namespace {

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

void Drain(const std::vector<Channel>& channels) {
    for (const Channel& ch : channels) {
        HI_UNF_DMX_DATA_S buf[256];
        HI_U32 n = 0;
        while (HI_UNF_DMX_AcquireBuf(ch.handle, 256, &n, buf, 0) == HI_SUCCESS && n > 0) {
            for (HI_U32 i = 0; i < n; ++i) PrintSection(ch.pid, buf[i].pu8Data, buf[i].u32Size);
            HI_UNF_DMX_ReleaseBuf(ch.handle, n, buf);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: orxsi FILE [PID...]\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file) {
        fprintf(stderr, "orxsi: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned> pids;
    for (int i = 2; i < argc; ++i) pids.push_back((unsigned)strtoul(argv[i], nullptr, 0));
    if (pids.empty()) pids = {0x0000, 0x0010, 0x0011, 0x0012, 0x0014, 8177};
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
    return 0;
}
