// libFuzzer target over the way in of broadcast data: raw bytes as a demodulator delivers
// them go through the TS input's packet sync and the simulated demux's section assembly
// (PIDs 0x0000, 0x0010, 0x0011, 0x0012, 0x0014, with continuity, pointer fields and section
// lengths as they come), and every section assembled goes through the section check and the
// parsers (fuzz/si_fuzz_path.h).
//
// Input: the raw stream; the first inputs are stretches of the real captures and the sample
// network (si_fuzz_seeds writes them with the prefix "ts-").
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "fuzz/si_fuzz_path.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/chipsim/ts_sync.h"

namespace {

const unsigned kPids[] = {0x0000, 0x0010, 0x0011, 0x0012, 0x0014};
constexpr size_t kPidCount = sizeof(kPids) / sizeof(kPids[0]);
// Large enough that the packets of one chunk never fill a channel: the demux would wait.
constexpr HI_U32 kChannelBuffer = 64 * 1024;
constexpr size_t kChunkPackets = 16;
constexpr size_t kMaxSections = 256;

HI_HANDLE gahChannel[kPidCount];

bool OpenChannels() {
    ORXSIM_DmxSetStreamEnabled(0);
    if (HI_UNF_DMX_Init() != HI_SUCCESS) return false;
    for (size_t i = 0; i < kPidCount; ++i) {
        HI_UNF_DMX_CHAN_ATTR_S attr = {kChannelBuffer, HI_UNF_DMX_CHAN_TYPE_SEC, HI_UNF_DMX_CHAN_CRC_MODE_FORBID,
                                       HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
        HI_UNF_DMX_FILTER_ATTR_S all = {};
        HI_HANDLE filter;
        if (HI_UNF_DMX_CreateChannel(0, &attr, &gahChannel[i]) != HI_SUCCESS ||
            HI_UNF_DMX_SetChannelPID(gahChannel[i], kPids[i]) != HI_SUCCESS ||
            HI_UNF_DMX_CreateFilter(0, &all, &filter) != HI_SUCCESS ||
            HI_UNF_DMX_AttachFilter(filter, gahChannel[i]) != HI_SUCCESS) {
            return false;
        }
    }
    return true;
}

// Each section taken from the channels, in a block of exactly the size the demux delivered.
void Drain(std::vector<ORXFUZZ_Bytes>* sections) {
    for (HI_HANDLE channel : gahChannel) {
        HI_UNF_DMX_DATA_S buf[64];
        HI_U32 n = 0;
        while (HI_UNF_DMX_AcquireBuf(channel, 64, &n, buf, 0) == HI_SUCCESS && n > 0) {
            for (HI_U32 i = 0; i < n && sections->size() < kMaxSections; ++i) {
                sections->emplace_back(buf[i].pu8Data, buf[i].pu8Data + buf[i].u32Size);
            }
            HI_UNF_DMX_ReleaseBuf(channel, n, buf);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ORXFUZZ_StartBox();
    if (!OpenChannels()) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> packets(size);
    size_t count = ORXSIM_TsSyncPackets(data, size, packets.data(), nullptr);
    // Opening a channel starts its assembly afresh: each input stands alone.
    for (HI_HANDLE channel : gahChannel) HI_UNF_DMX_OpenChannel(channel);
    std::vector<ORXFUZZ_Bytes> sections;
    for (size_t at = 0; at < count; at += kChunkPackets) {
        size_t n = count - at < kChunkPackets ? count - at : kChunkPackets;
        ORXSIM_DmxInjectPackets(0, &packets[at * ORXSIM_TS_PACKET], n * ORXSIM_TS_PACKET);
        Drain(&sections);
    }
    for (HI_HANDLE channel : gahChannel) HI_UNF_DMX_CloseChannel(channel);
    ORXFUZZ_CheckAndParse(sections, true);
    return 0;
}
