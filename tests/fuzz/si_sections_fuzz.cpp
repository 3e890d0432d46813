// libFuzzer target over the SI decoding: the section check and every parse entry, fed with the
// sections of one input. Each section sits in a heap block of exactly its size, so that
// AddressSanitizer reports any read past what was received.
//
// Input: one flags byte, then sections back to back, each as long as its own section_length
// says (the last one cut where the input ends).
//   flags bit 0: recompute each section's CRC, so that mutations reach the table decoders
//                instead of ending at the CRC check;
//   flags bit 1: hand the parsers the received sizes (otherwise a null size list, with each
//                buffer padded to the length its header states, as the demux delivers them).
// Sections go to the entry of their table id (fuzz/si_fuzz_path.h).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "fuzz/si_fuzz_path.h"
#include "platform/chipsim/dmx_sim.h"

namespace {

typedef ORXFUZZ_Bytes Bytes;

void FixCrc(Bytes& s) {
    if (s.size() < 8) return;
    uint32_t crc = ORXSIM_Crc32(s.data(), s.size() - 4);
    for (int i = 0; i < 4; ++i) s[s.size() - 4 + i] = (uint8_t)(crc >> (24 - 8 * i));
}

// The sections of the input, each its own exactly sized block.
std::vector<Bytes> SplitSections(const uint8_t* data, size_t size, bool fixCrc, bool withSizes) {
    std::vector<Bytes> out;
    size_t pos = 0;
    while (pos + 3 <= size && out.size() < 64) {
        size_t stated = 3 + (((size_t)(data[pos + 1] & 0x0F) << 8) | data[pos + 2]);
        size_t taken = stated < size - pos ? stated : size - pos;
        Bytes s(data + pos, data + pos + taken);
        if (!withSizes) s.resize(stated, 0);
        if (fixCrc) FixCrc(s);
        out.push_back(std::move(s));
        pos += taken;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ORXFUZZ_StartBox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool fixCrc = data[0] & 0x01;
    bool withSizes = data[0] & 0x02;
    std::vector<Bytes> sections = SplitSections(data + 1, size - 1, fixCrc, withSizes);
    ORXFUZZ_CheckAndParse(sections, withSizes);
    return 0;
}
