/*
 * Builds SI sections byte by byte and, in the other direction, extracts them from a transport
 * stream capture. Crafted pieces are joined with operator+ and wrapped by SiSection, which fills
 * in the lengths and the CRC. Reading a capture goes in 188-byte packets: a PidAssembler joins the
 * payloads of its PID into whole sections, and each TableGatherer waiting on that PID picks the
 * ones it asked for until one version is complete.
 */
#include "support/si_sections.h"

#include <unistd.h>

#include <fstream>
#include <map>

#include "platform/chipsim/dmx_sim.h"

namespace {

// The 12-bit length counts what follows the first three bytes: F0 11 in bytes 1 and 2 means 17
// more, 20 in all. The caller must have those three bytes.
uint32_t SectionSize(const Bytes& s) { return 3u + (((s[1] & 0x0F) << 8) | s[2]); }

}  // namespace

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes SiU16(uint16_t v) { return {(uint8_t)(v >> 8), (uint8_t)v}; }

// The length field is one byte, so data must not exceed 255 bytes.
Bytes SiDescriptor(uint8_t tag, const Bytes& data) { return Bytes{tag, (uint8_t)data.size()} + data; }

// The upper four bits are set and the size goes in the lower twelve: a body of 300 bytes starts
// with F1 2C.
Bytes SiLoop(const Bytes& body) { return Bytes{(uint8_t)(0xF0 | (body.size() >> 8)), (uint8_t)body.size()} + body; }

// The CRC covers all but the last four bytes and is stored there high byte first. Call it after
// the last change to a section, which must hold at least those four bytes.
void SiFixCrc(Bytes& s) {
    uint32_t crc = ORXSIM_Crc32(s.data(), s.size() - 4);
    for (int i = 0; i < 4; ++i) s[s.size() - 4 + i] = (uint8_t)(crc >> (24 - 8 * i));
}

Bytes SiSection(uint8_t tableId, uint16_t extension, uint8_t version, uint8_t number, uint8_t last, const Bytes& body) {
    // Counts the five header bytes after the length field, the body and the CRC: an empty body
    // gives 9, a section of 12 bytes.
    size_t length = 5 + body.size() + 4;
    Bytes s = {tableId, (uint8_t)(0xB0 | (length >> 8)), (uint8_t)length};
    // Version 3 gives C7: the version sits above the current flag in bit 0. The four zeros only
    // hold the CRC's place.
    s = s + SiU16(extension) + Bytes{(uint8_t)(0xC1 | (version << 1)), number, last} + body + Bytes{0, 0, 0, 0};
    SiFixCrc(s);
    return s;
}

// The list points into this object's own vectors, so it holds only until the next call or a change
// to the sections.
ORXDVBPSI_SectionList SiSectionSet::list(bool withSizes) {
    pointers.clear();
    sizes.clear();
    for (const Bytes& s : sections) {
        pointers.push_back(s.data());
        sizes.push_back((uint32_t)s.size());
    }
    return {(u32)sections.size(), pointers.data(), withSizes ? sizes.data() : nullptr};
}

std::string SiCapturePath(const char* name) {
    for (const char* up : {"/..", "/../.."}) {
        std::string path = std::string(ORX_TEST_SOURCE_DIR) + up + "/shared/testdata/real/" + name;
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return std::string();
}

namespace {

// Assembles the sections of one PID from its TS packets: a section starts after a packet's
// pointer field and may span packets; stuffing (0xFF) ends the sections of a packet.
struct PidAssembler {
    uint16_t pid;
    Bytes pending;
    bool inSection = false;

    // Whole sections at the front of `pending` move to `out`.
    void TakeSections(std::vector<Bytes>& out) {
        // Three bytes are needed before the length can be read. A section still short of its
        // length stays pending for the next packet.
        while (pending.size() >= 3 && pending[0] != 0xFF && pending.size() >= SectionSize(pending)) {
            uint32_t n = SectionSize(pending);
            out.push_back(Bytes(pending.begin(), pending.begin() + n));
            pending.erase(pending.begin(), pending.begin() + n);
        }
        // 0xFF where a table id belongs means the rest is padding, so nothing more is taken until
        // a packet starts a new section.
        if (!pending.empty() && pending[0] == 0xFF) {
            pending.clear();
            inSection = false;
        }
    }

    // One packet of this PID; the sections it completes go to `out`.
    void Feed(const uint8_t* packet, std::vector<Bytes>& out) {
        size_t pos = 4;
        // An adaptation field takes its length byte plus that many more: a length of 7 puts the
        // payload at 12 instead of 4.
        if (packet[3] & 0x20) pos += 1 + packet[4];
        if (!(packet[3] & 0x10) || pos >= 188) return;
        // In a packet with the start flag the first payload byte tells how many bytes still belong
        // to the previous section before a new one begins.
        if (packet[1] & 0x40) {
            size_t pointer = packet[pos++];
            if (pos + pointer > 188) {
                pending.clear();
                inSection = false;
                return;
            }
            if (inSection) {
                pending.insert(pending.end(), packet + pos, packet + pos + pointer);
                TakeSections(out);
            }
            // Replacing the buffer drops whatever the previous section still lacked an end for, so
            // the new section starts at the front.
            pending.assign(packet + pos + pointer, packet + 188);
            inSection = true;
        } else if (inSection) {
            pending.insert(pending.end(), packet + pos, packet + 188);
        } else {
            return;
        }
        TakeSections(out);
    }
};

uint16_t PacketPid(const uint8_t* packet) { return (uint16_t)(((packet[1] & 0x1F) << 8) | packet[2]); }

// Gathers one requested table: the first version whose sections all arrive.
struct TableGatherer {
    SiTableRequest request;
    std::map<int, std::map<uint8_t, Bytes>> byVersion;
    SiSectionSet result;
    bool complete = false;

    void Offer(const Bytes& s) {
        // Eight bytes are the least that lets the section numbers in bytes 6 and 7 be read.
        if (complete || s.size() < 8 || s[0] != request.tableId) return;
        int extension = (s[3] << 8) | s[4];
        if (request.extension >= 0 && extension != request.extension) return;
        // An open request settles on the first extension seen, so sections of different tables
        // never mix in one result.
        if (request.extension < 0) request.extension = extension;
        auto& got = byVersion[(s[5] >> 1) & 0x1F];
        // A repeated section replaces its earlier copy, so the map's size counts distinct numbers:
        // with a last number of 2, three are needed. The map also yields them in numeric order.
        got[s[6]] = s;
        if (got.size() != (size_t)s[7] + 1) return;
        for (auto& [number, bytes] : got) result.sections.push_back(bytes);
        complete = true;
    }
};

}  // namespace

std::vector<Bytes> SiCaptureSections(const std::string& path, uint16_t pid) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Bytes> out;
    PidAssembler assembler{pid};
    uint8_t packet[188];
    while (in.read(reinterpret_cast<char*>(packet), sizeof(packet))) {
        if (packet[0] == 0x47 && PacketPid(packet) == pid) assembler.Feed(packet, out);
    }
    return out;
}

std::vector<SiSectionSet> SiCaptureTables(const std::string& path, const std::vector<SiTableRequest>& requests) {
    std::vector<TableGatherer> tables;
    std::map<uint16_t, PidAssembler> assemblers;
    for (const SiTableRequest& r : requests) {
        tables.push_back(TableGatherer{r});
        // Requests sharing a PID share one assembler, since emplace keeps the entry already there;
        // each packet is then fed just once.
        assemblers.emplace(r.pid, PidAssembler{r.pid});
    }
    std::ifstream in(path, std::ios::binary);
    size_t open = tables.size();
    uint8_t packet[188];
    std::vector<Bytes> sections;
    while (open && in.read(reinterpret_cast<char*>(packet), sizeof(packet))) {
        auto it = packet[0] == 0x47 ? assemblers.find(PacketPid(packet)) : assemblers.end();
        if (it == assemblers.end()) continue;
        sections.clear();
        it->second.Feed(packet, sections);
        for (TableGatherer& t : tables) {
            // Skipping finished tables also makes sure each lowers the open count only once.
            if (t.request.pid != it->first || t.complete) continue;
            for (const Bytes& s : sections) t.Offer(s);
            if (t.complete) --open;
        }
    }
    std::vector<SiSectionSet> out;
    for (TableGatherer& t : tables) out.push_back(std::move(t.result));
    return out;
}

SiSectionSet SiCaptureTable(const std::string& path, uint16_t pid, uint8_t tableId, int extension) {
    return std::move(SiCaptureTables(path, {{pid, tableId, extension}})[0]);
}
