// Building transport streams on the host: sections with their CRC, and TS packets of PSI,
// PES and PCR with continuity counters per PID. Used by the sample-network generator and by
// tests that craft small streams.
#ifndef ORX_TOOLS_TS_MUX_H
#define ORX_TOOLS_TS_MUX_H

#include <stdint.h>

#include <map>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "si/bcd_mjd.h"

namespace orxts {

typedef std::vector<uint8_t> Bytes;

const size_t kPacket = 188;

// Writes section_length from the buffer's size (which must hold 4 bytes for the CRC when
// withCrc) and the CRC-32 into the last four bytes.
inline void FinishSection(Bytes* section, bool withCrc = true) {
    size_t length = section->size() - 3;
    (*section)[1] = (uint8_t)(((*section)[1] & 0xF0) | ((length >> 8) & 0x0F));
    (*section)[2] = (uint8_t)(length & 0xFF);
    if (!withCrc) return;
    uint32_t crc = ORXSIM_Crc32(section->data(), section->size() - 4);
    size_t end = section->size();
    (*section)[end - 4] = (uint8_t)(crc >> 24);
    (*section)[end - 3] = (uint8_t)(crc >> 16);
    (*section)[end - 2] = (uint8_t)(crc >> 8);
    (*section)[end - 1] = (uint8_t)crc;
}

// Two decimal digits as one BCD byte (59 is 0x59), as SI times and durations carry them.
inline uint8_t BcdByte(uint32_t v) { return (uint8_t)(((v / 10) << 4) | (v % 10)); }

// The MJD of the day that holds UTC seconds t.
inline uint32_t MjdOf(uint64_t t) { return (uint32_t)(t / 86400) + ORXSI_MJD_UNIX_EPOCH; }

// The six PCR bytes of an adaptation field from a 27 MHz count: 33-bit base of 90 kHz,
// six reserved bits set, 9-bit extension.
inline void WritePcr(uint8_t* field, uint64_t pcr) {
    uint64_t base = pcr / 300, ext = pcr % 300;
    field[0] = (uint8_t)(base >> 25);
    field[1] = (uint8_t)(base >> 17);
    field[2] = (uint8_t)(base >> 9);
    field[3] = (uint8_t)(base >> 1);
    field[4] = (uint8_t)(((base & 1) << 7) | 0x7E | (ext >> 8));
    field[5] = (uint8_t)ext;
}

// A long-syntax section: header, body and room for the CRC, finished.
inline Bytes LongSection(uint8_t tableId, uint16_t extension, uint8_t version, uint8_t number, uint8_t last,
                         const Bytes& body, bool currentNext = true) {
    Bytes s(8 + body.size() + 4, 0);
    s[0] = tableId;
    s[1] = 0xB0;
    s[3] = (uint8_t)(extension >> 8);
    s[4] = (uint8_t)extension;
    s[5] = (uint8_t)(0xC0 | ((version & 0x1F) << 1) | (currentNext ? 1 : 0));
    s[6] = number;
    s[7] = last;
    for (size_t i = 0; i < body.size(); ++i) s[8 + i] = body[i];
    FinishSection(&s);
    return s;
}

class Muxer {
public:
    // Sections of one PID, each starting in a packet of its own (pointer field 0), the rest
    // of the last packet stuffed with 0xFF.
    void AddSections(uint16_t pid, const std::vector<Bytes>& sections, Bytes* out) {
        for (const Bytes& s : sections) AddPackedSections(pid, {s}, out);
    }
    // Sections packed back to back in the packets of one PID: every packet in which a section
    // begins has the unit-start flag and a pointer field to the first such beginning.
    void AddPackedSections(uint16_t pid, const std::vector<Bytes>& sections, Bytes* out) {
        Bytes all;
        std::vector<size_t> starts;
        for (const Bytes& s : sections) {
            starts.push_back(all.size());
            all.insert(all.end(), s.begin(), s.end());
        }
        size_t pos = 0, nextStart = 0;
        while (pos < all.size()) {
            size_t at = out->size();
            out->resize(at + kPacket, 0xFF);
            uint8_t* p = &(*out)[at];
            size_t room = kPacket - 4;
            while (nextStart < starts.size() && starts[nextStart] < pos) ++nextStart;
            bool unitStart = nextStart < starts.size() && starts[nextStart] < pos + room - 1;
            p[0] = 0x47;
            p[1] = (uint8_t)((unitStart ? 0x40 : 0) | (pid >> 8));
            p[2] = (uint8_t)pid;
            p[3] = (uint8_t)(0x10 | NextCc(pid));
            size_t off = 4;
            if (unitStart) {
                p[off++] = (uint8_t)(starts[nextStart] - pos);
                --room;
            }
            size_t take = all.size() - pos < room ? all.size() - pos : room;
            for (size_t i = 0; i < take; ++i) p[off + i] = all[pos + i];
            pos += take;
        }
    }
    // One PES packet of the given stream id and payload size (content 0x00), carrying the PCR
    // in its first packet when pcr27MHz is not negative.
    void AddPes(uint16_t pid, uint8_t streamId, size_t payload, int64_t pcr27MHz, Bytes* out) {
        Bytes pes = {0, 0, 1, streamId, 0, 0, 0x80, 0, 0};
        size_t pesLength = payload + 3;
        if (pesLength < 0x10000) {
            pes[4] = (uint8_t)(pesLength >> 8);
            pes[5] = (uint8_t)pesLength;
        }
        pes.resize(pes.size() + payload, 0);
        AddPayloadWithPcr(pid, pes, pcr27MHz, out);
    }
    void AddNull(Bytes* out) {
        size_t at = out->size();
        out->resize(at + kPacket, 0xFF);
        (*out)[at] = 0x47;
        (*out)[at + 1] = 0x1F;
        (*out)[at + 2] = 0xFF;
        (*out)[at + 3] = 0x10;
    }

private:
    std::map<uint16_t, uint8_t> cc_;

    uint8_t NextCc(uint16_t pid) {
        uint8_t& cc = cc_[pid];
        uint8_t value = cc;
        cc = (uint8_t)((cc + 1) & 0x0F);
        return value;
    }

    void AddPayloadWithPcr(uint16_t pid, const Bytes& data, int64_t pcr, Bytes* out) {
        size_t pos = 0;
        bool first = true;
        while (pos < data.size()) {
            size_t at = out->size();
            out->resize(at + kPacket, 0xFF);
            uint8_t* p = &(*out)[at];
            p[0] = 0x47;
            p[1] = (uint8_t)((first ? 0x40 : 0) | (pid >> 8));
            p[2] = (uint8_t)pid;
            size_t room = kPacket - 4;
            size_t left = data.size() - pos;
            bool withPcr = first && pcr >= 0;
            size_t adaptation = withPcr ? 8 : 0;   // length byte + flags + 6 PCR bytes
            if (left < room - adaptation) adaptation = room - left;   // stuffing in the adaptation field
            p[3] = (uint8_t)((adaptation ? 0x30 : 0x10) | NextCc(pid));
            size_t off = 4;
            if (adaptation) {
                p[4] = (uint8_t)(adaptation - 1);
                if (adaptation > 1) {
                    p[5] = withPcr ? 0x10 : 0x00;
                    if (withPcr) {
                        WritePcr(p + 6, (uint64_t)pcr);
                    }
                }
                off += adaptation;
            }
            size_t take = kPacket - off;
            for (size_t i = 0; i < take; ++i) p[off + i] = data[pos + i];
            pos += take;
            first = false;
        }
    }
};

}  // namespace orxts

#endif
