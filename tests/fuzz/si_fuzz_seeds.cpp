// Writes the first inputs of the fuzz targets from each transport stream (the real captures
// beside the project and any file named on the command line): into OUTDIR/sections, for
// si_sections_fuzz, one input per table the stream carries and one with all of them (flags
// byte, sections); into OUTDIR/ts, for ts_packets_fuzz, stretches of the raw stream, one of
// them with a byte of garbage in front and its last packet cut; into OUTDIR/dsi, for
// dsmcc_dsi_fuzz, the sample network's DSI whole and cut after each of its fields.
//   si_fuzz_seeds OUTDIR [FILE.ts...]     (OUTDIR/sections, OUTDIR/ts and OUTDIR/dsi must exist)
#include <stdio.h>

#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "support/si_sections.h"
#include "tools/ota_stream.h"

namespace {

// Flags of the fuzz input: recompute CRCs, hand over the received sizes.
const uint8_t kSeedFlags = 0x03;

// Stretches of raw stream: the packets of each table repeat well within this length.
const size_t kStretchBytes = 188 * 96;
const size_t kStretches = 4;

bool WriteBytes(const std::string& path, const Bytes& input) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(input.data(), 1, input.size(), f) == input.size();
    return fclose(f) == 0 && ok;
}

bool WriteInput(const std::string& path, const std::vector<Bytes>& sections) {
    Bytes input = {kSeedFlags};
    for (const Bytes& s : sections) input = input + s;
    return WriteBytes(path, input);
}

// Stretches spread over the stream; the first with a stray byte in front and cut mid-packet.
int WriteStretches(const std::string& dir, const std::string& ts, int first) {
    std::ifstream in(ts, std::ios::binary);
    Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = first;
    size_t step = stream.size() / kStretches / 188 * 188;
    for (size_t k = 0; k < kStretches && k * step < stream.size(); ++k) {
        size_t from = k * step;
        size_t to = from + kStretchBytes < stream.size() ? from + kStretchBytes : stream.size();
        Bytes stretch(stream.begin() + from, stream.begin() + to);
        if (k == 0) {
            stretch.insert(stretch.begin(), 0x00);
            stretch.resize(stretch.size() - 100);
        }
        if (!WriteBytes(dir + "/ts-" + std::to_string(n++), stretch)) return -1;
    }
    return n;
}

// The PMT PIDs a PAT section lists (programme 0 is the NIT).
std::vector<SiTableRequest> PmtRequests(const SiSectionSet& pat) {
    std::vector<SiTableRequest> out;
    for (const Bytes& s : pat.sections) {
        for (size_t i = 8; i + 4 + 4 <= s.size(); i += 4) {
            int programme = (s[i] << 8) | s[i + 1];
            if (programme != 0) out.push_back({(uint16_t)(((s[i + 2] & 0x1F) << 8) | s[i + 3]), 0x02, programme});
        }
    }
    return out;
}

int WriteSeeds(const std::string& dir, const std::string& ts, int first) {
    std::vector<SiTableRequest> requests = {{0x00, 0x00, -1}, {0x11, 0x42, -1}, {0x11, 0x46, -1},
                                            {0x11, 0x4A, -1}, {0x10, 0x40, -1}, {0x12, 0x4E, -1}};
    std::vector<SiSectionSet> tables = SiCaptureTables(ts, requests);
    std::vector<SiSectionSet> pmts = SiCaptureTables(ts, PmtRequests(tables[0]));
    tables.insert(tables.end(), pmts.begin(), pmts.end());
    std::vector<Bytes> all;
    int n = first;
    for (const SiSectionSet& t : tables) {
        if (t.sections.empty()) continue;
        if (!WriteInput(dir + "/seed-" + std::to_string(n++), t.sections)) return -1;
        all.insert(all.end(), t.sections.begin(), t.sections.end());
    }
    if (!all.empty() && !WriteInput(dir + "/seed-" + std::to_string(n++), all)) return -1;
    return n;
}

// Where each field of the sample DSI ends: the section and DSM-CC headers, the serverId, the
// top-level descriptor, the private-data length, the group count, then the group's id and
// words, its descriptor's length and count, its two entries, its two lengths and the CRC.
const size_t kDsiFieldEnds[] = {1, 3, 8, 9, 10, 12, 16, 18, 20, 40, 42, 44, 46, 50, 58,
                                60, 62, 73, 84, 86, 88, 92};

int WriteDsiSeeds(const std::string& dir) {
    const Bytes dsi = orxota::Dsi(ORXOTA_BOX_SOFTWARE + 1);
    int n = 0;
    for (size_t end : kDsiFieldEnds) {
        if (end > dsi.size()) break;
        if (!WriteBytes(dir + "/dsi-" + std::to_string(n++), Bytes(dsi.begin(), dsi.begin() + end))) return -1;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: si_fuzz_seeds OUTDIR [FILE.ts...]\n");
        return 2;
    }
    std::vector<std::string> streams;
    for (const char* capture : {"it-dvbs-mediaset-si.ts", "fr-dvbt-multi4-si.ts"}) {
        std::string path = SiCapturePath(capture);
        if (!path.empty()) streams.push_back(path);
    }
    for (int i = 2; i < argc; ++i) streams.push_back(argv[i]);
    int n = 0, stretches = 0;
    std::string out = argv[1];
    for (const std::string& ts : streams) {
        n = WriteSeeds(out + "/sections", ts, n);
        if (n >= 0) stretches = WriteStretches(out + "/ts", ts, stretches);
        if (n < 0 || stretches < 0) {
            fprintf(stderr, "si_fuzz_seeds: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    const int dsi = WriteDsiSeeds(out + "/dsi");
    if (dsi < 0) {
        fprintf(stderr, "si_fuzz_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    printf("si_fuzz_seeds: %d section inputs and %d stream stretches from %zu streams, %d DSI cuts\n", n,
           stretches, streams.size(), dsi);
    return 0;
}
