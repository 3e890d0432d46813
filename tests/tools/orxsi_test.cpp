// orxsi's decoded view against an independent decoder: on every real capture and every
// carrier of the bundled network, each service that tshark finds in the SDT actual is either
// listed as kept, with tshark's id, type and name and, where the file has its PMT, tshark's
// PMT, PCR and elementary stream PIDs, or listed as not kept with the box's reason; every
// service of another transport stream is listed as not kept. Crafted streams show the reasons,
// a file that ends inside a table, and a file without any table.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/acquisition_env.h"
#include "support/orx_test_env.h"
#include "support/si_sections.h"
#include "support/test_data.h"
#include "support/tshark.h"
#include "tools/sample_network.h"
#include "tools/ts_mux.h"

namespace {

struct ViewService {
    unsigned id = 0, type = 0, pmt = 0, pcr = 0;
    std::string name;
    std::string nit;                                      // the NIT's numbers, "-" for none
    std::vector<std::pair<unsigned, unsigned>> streams;   // (type, pid) in PMT order
    std::vector<std::string> audio;                       // the audio lines, as printed
};

struct View {
    std::map<unsigned, ViewService> kept;
    std::map<unsigned, std::string> notKept;                 // service id -> reason
    std::set<std::pair<unsigned, unsigned>> otherStreams;    // (ts id, service id)
    std::string text;
};

// A PID as orxsi prints it ("0x0100", "-" for none: 0).
unsigned PidOf(const std::string& word) { return word == "-" ? 0 : (unsigned)strtoul(word.c_str(), nullptr, 0); }

// The value after `key ` in a line; empty when absent.
std::string After(const std::string& line, const std::string& key) {
    size_t at = line.find(" " + key + " ");
    if (at == std::string::npos) return std::string();
    std::istringstream in(line.substr(at + key.size() + 2));
    std::string word;
    in >> word;
    return word;
}

std::string Quoted(const std::string& line, const std::string& key) {
    size_t at = line.find(key + " \"");
    if (at == std::string::npos) return std::string();
    at += key.size() + 2;
    size_t end = line.find("\" ", at);
    if (end == std::string::npos) end = line.rfind('"');
    return end == std::string::npos || end < at ? std::string() : line.substr(at, end - at);
}

void ReadNotKept(const std::string& line, View* v) {
    unsigned ts = 0, id = 0;
    if (sscanf(line.c_str(), "not kept: transport stream %u service %u", &ts, &id) == 2) {
        v->otherStreams.insert({ts, id});
    } else if (sscanf(line.c_str(), "not kept: service %u", &id) == 1 ||
               sscanf(line.c_str(), "not kept: programme %u", &id) == 1) {
        v->notKept[id] = line.substr(line.rfind(": ") + 2);
    }
}

View ReadView(const std::string& text) {
    View v;
    v.text = text;
    std::istringstream in(text);
    std::string line;
    ViewService* current = nullptr;
    while (std::getline(in, line)) {
        unsigned id = 0, type = 0, pid = 0;
        char pidWord[16] = "";
        if (sscanf(line.c_str(), "service %u type 0x%x", &id, &type) == 2) {
            current = &v.kept[id];
            *current = ViewService{id, type, PidOf(After(line, "pmt")), PidOf(After(line, "pcr")), Quoted(line, "name")};
            size_t nit = line.find("(nit ");
            if (nit != std::string::npos) current->nit = line.substr(nit + 5, line.find(')', nit) - nit - 5);
        } else if (current && sscanf(line.c_str(), "  stream type 0x%x pid %15s", &type, pidWord) == 2) {
            current->streams.push_back({type, PidOf(pidWord)});
        } else if (current && sscanf(line.c_str(), "  audio %u pid", &pid) == 1) {
            current->audio.push_back(line.substr(2));
        } else if (line.compare(0, 10, "not kept: ") == 0) {
            ReadNotKept(line, &v);
        }
    }
    return v;
}

// orxsi on a file: its status and standard output (TsharkRun runs any program argv-based,
// with a bounded wait, and gives its output; its errors only when it fails).
struct OrxsiRun {
    bool ended;
    std::string out, err;
};
OrxsiRun RunOrxsi(const std::vector<std::string>& args) {
    OrxsiRun r;
    r.ended = TsharkRun(std::string(ORX_TEST_BINARY_DIR) + "/tools/orxsi", args, &r.out, &r.err);
    return r;
}

// ---- tshark's reading ----

struct TsharkProgramme {
    unsigned pmtPid = 0, pcr = 0;
    std::vector<std::pair<unsigned, unsigned>> streams;
};

struct TsharkReading {
    std::map<unsigned, TsharkService> actual;              // SDT actual, by service id
    std::set<std::pair<unsigned, unsigned>> other;          // SDT other (ts id, service id)
    std::map<unsigned, TsharkProgramme> programmes;         // PAT and PMT, by programme number
    std::map<std::pair<unsigned, unsigned>, TsharkLcn> lcns;  // NIT 0x83, by (ts id, service id)
    unsigned tsId = 0;                                      // of the SDT actual
};

std::vector<unsigned> Numbers(const std::string& list) {
    std::vector<unsigned> values;
    std::stringstream in(list);
    std::string word;
    while (std::getline(in, word, ',')) values.push_back((unsigned)strtoul(word.c_str(), nullptr, 0));
    return values;
}

// One line per table section of the fields asked, every occurrence joined by commas.
std::vector<std::vector<std::string>> TsharkFields(const std::string& capture, const std::string& filter,
                                                   const std::vector<std::string>& fields) {
    std::vector<std::string> args = {"-n", "-r", capture, "-Y", filter, "-T", "fields", "-E", "occurrence=a",
                                     "-E", "aggregator=,"};
    for (const std::string& f : fields) args.insert(args.end(), {"-e", f});
    std::string out, error;
    EXPECT_TRUE(TsharkRun(TsharkFind(), args, &out, &error)) << error;
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) row.push_back(cell);
        row.resize(fields.size());
        rows.push_back(row);
    }
    return rows;
}

// The PAT's PMT PIDs, then each PMT's PCR and streams, from one run over the capture.
void ReadProgrammes(const std::string& capture, TsharkReading* r) {
    const std::vector<std::string> fields = {"mpeg_pat.prog_num", "mpeg_pat.prog_map_pid", "mpeg_pmt.pg_num",
                                             "mpeg_pmt.pcr_pid", "mpeg_pmt.stream.type",
                                             "mpeg_pmt.stream.elementary_pid"};
    std::vector<std::vector<std::string>> rows = TsharkFields(capture, "mpeg_pat || mpeg_pmt", fields);
    for (const auto& row : rows) {
        std::vector<unsigned> numbers = Numbers(row[0]), pids = Numbers(row[1]);
        for (size_t i = 0; i < numbers.size() && i < pids.size(); ++i) {
            if (numbers[i] != 0) r->programmes[numbers[i]].pmtPid = pids[i];
        }
    }
    for (const auto& row : rows) {
        unsigned number = (unsigned)strtoul(row[2].c_str(), nullptr, 0);
        if (row[2].empty() || !r->programmes.count(number)) continue;
        TsharkProgramme& p = r->programmes[number];
        std::vector<unsigned> types = Numbers(row[4]), pids = Numbers(row[5]);
        p.pcr = (unsigned)strtoul(row[3].c_str(), nullptr, 0);
        p.streams.clear();
        for (size_t i = 0; i < types.size() && i < pids.size(); ++i) p.streams.push_back({types[i], pids[i]});
    }
}

TsharkReading ReadWithTshark(const std::string& capture) {
    TsharkReading r;
    std::vector<TsharkSection> sections;
    std::string error;
    EXPECT_TRUE(TsharkReadSdtNit(TsharkFind(), capture, &sections, &error)) << error;
    for (const TsharkSection& s : sections) {
        if (!s.crcGood) continue;
        if (s.tableId == 0x42) r.tsId = s.extension;
        for (const TsharkService& svc : s.services) {
            if (s.tableId == 0x42) r.actual[svc.id] = svc;
            if (s.tableId == 0x46) r.other.insert({s.extension, svc.id});
        }
        for (const TsharkNitTs& ts : s.tableId == 0x40 ? s.ts : std::vector<TsharkNitTs>()) {
            for (const TsharkLcn& lcn : ts.lcns) r.lcns[{ts.tsId, lcn.serviceId}] = lcn;
        }
    }
    ReadProgrammes(capture, &r);
    return r;
}

// The service types the box keeps: television and radio, in their SD, HD and advanced forms.
bool BoxKeepsType(int type) {
    static const std::set<int> kKept = {0x01, 0x02, 0x0A, 0x11, 0x16, 0x19};
    return kKept.count(type) != 0;
}

// tshark reads the descriptor 0x83 in its 14-bit form; the box's numbers are the low 10 bits.
std::string NitNumber(const TsharkLcn& lcn) {
    return "0x83 " + std::to_string(lcn.number & 0x3FF) + (lcn.visible ? "" : " hidden");
}

void CompareKept(const TsharkService& theirs, const ViewService& ours, const TsharkReading& r) {
    EXPECT_EQ(ours.type, (unsigned)theirs.type);
    EXPECT_EQ(ours.name, theirs.name.substr(0, 32));
    auto lcn = r.lcns.find({r.tsId, theirs.id});
    if (lcn != r.lcns.end()) {
        EXPECT_NE(ours.nit.find(NitNumber(lcn->second)), std::string::npos) << ours.nit;
    }
    auto prog = r.programmes.find(theirs.id);
    if (prog == r.programmes.end() || prog->second.streams.empty()) return;
    EXPECT_EQ(ours.pmt, prog->second.pmtPid);
    EXPECT_EQ(ours.pcr, prog->second.pcr);
    EXPECT_EQ(ours.streams, prog->second.streams);
}

void CompareWithTshark(const View& view, const TsharkReading& r) {
    size_t kept = 0;
    for (const auto& entry : r.actual) {
        const TsharkService& svc = entry.second;
        SCOPED_TRACE("service " + std::to_string(svc.id) + " \"" + svc.name + "\"");
        bool keeps = BoxKeepsType(svc.type) && !svc.name.empty();
        kept += keeps ? 1 : 0;
        auto ours = view.kept.find(svc.id);
        if (!keeps) {
            EXPECT_EQ(ours, view.kept.end()) << "a service the box does not keep is listed as kept";
            EXPECT_TRUE(view.notKept.count(svc.id)) << "not listed as not kept";
            continue;
        }
        ASSERT_NE(ours, view.kept.end()) << "a service the box keeps is missing";
        CompareKept(svc, ours->second, r);
    }
    EXPECT_EQ(view.kept.size(), kept);
    for (const auto& other : r.other) {
        EXPECT_TRUE(view.otherStreams.count(other))
            << "ts " << other.first << " service " << other.second << " is not listed as another transport stream";
    }
}

struct Capture {
    std::string label;
    std::string path;
    size_t minimumServices;   // what the file is known to hold, so an empty reading fails
};

// The case's name in test reports.
void PrintTo(const Capture& c, std::ostream* os) { *os << c.label; }

std::vector<Capture> Captures() {
    std::vector<Capture> captures = {{"fr_dvbt_multi4_si", SiCapturePath("fr-dvbt-multi4-si.ts"), 5},
                                     {"it_dvbs_mediaset_si", SiCapturePath("it-dvbs-mediaset-si.ts"), 20}};
    for (const orxnet::Carrier& c : orxnet::kCarriers) {
        std::string label = c.file;
        captures.push_back({label.substr(0, label.find('.')), ORXTEST_SampleNetworkDir() + "/" + c.file,
                            c.services.size()});
    }
    return captures;
}

// One capture a case, so that each has the time of one tshark and orxsi run.
class OrxsiDecodedViewTest : public ::testing::TestWithParam<Capture> {};

TEST_P(OrxsiDecodedViewTest, AgreesWithTshark) {
    const Capture& c = GetParam();
    ORXTEST_NEED(!TsharkFind().empty(), "tshark is not installed");
    ORXTEST_NEED(!c.path.empty(), "the real captures are not found beside the project");
    OrxsiRun run = RunOrxsi({c.path});
    ASSERT_TRUE(run.ended) << run.err;
    View view = ReadView(run.out);
    TsharkReading theirs = ReadWithTshark(c.path);
    EXPECT_GE(theirs.actual.size(), c.minimumServices);
    CompareWithTshark(view, theirs);
    if (HasFailure()) ADD_FAILURE() << "orxsi printed:\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(Captures, OrxsiDecodedViewTest, ::testing::ValuesIn(Captures()),
                         [](const ::testing::TestParamInfo<Capture>& info) { return info.param.label; });

// ---- crafted streams ----

// An SDT service entry with a service descriptor of provider "Prov".
Bytes ServiceEntry(uint16_t id, uint8_t type, const std::string& name) {
    Bytes descriptor = Bytes{type, 4, 'P', 'r', 'o', 'v', (uint8_t)name.size()} + Bytes(name.begin(), name.end());
    return SiU16(id) + Bytes{0xFC} + SiLoop(SiDescriptor(0x48, descriptor));
}

Bytes Sdt(uint8_t tableId, uint16_t tsId, const Bytes& services, uint8_t number = 0, uint8_t last = 0) {
    return SiSection(tableId, tsId, 1, number, last, SiU16(0x0101) + Bytes{0xFF} + services);
}

Bytes Pat(const std::vector<std::pair<uint16_t, uint16_t>>& programmes) {
    Bytes body;
    for (const auto& p : programmes) body = body + SiU16(p.first) + SiU16((uint16_t)(0xE000 | p.second));
    return SiSection(0x00, 7, 1, 0, 0, body);
}

Bytes EsEntry(uint8_t type, uint16_t pid, const std::string& lang) {
    Bytes info = lang.empty() ? Bytes{} : SiDescriptor(0x0A, Bytes(lang.begin(), lang.end()) + Bytes{0});
    return Bytes{type} + SiU16((uint16_t)(0xE000 | pid)) + SiLoop(info);
}

Bytes Pmt(uint16_t programme, uint16_t pcr, const Bytes& streams) {
    return SiSection(0x02, programme, 1, 0, 0, SiU16((uint16_t)(0xE000 | pcr)) + SiLoop({}) + streams);
}

std::string WriteStream(const std::string& dir, const std::string& name,
                        const std::vector<std::pair<uint16_t, Bytes>>& sections) {
    orxts::Muxer mux;
    Bytes ts;
    for (const auto& s : sections) mux.AddSections(s.first, {s.second}, &ts);
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write((const char*)ts.data(), (std::streamsize)ts.size());
    return path;
}

class OrxsiCraftedTest : public OrxSandboxTest {};

// One transport stream of each kind of service: the box keeps the television service with
// its PMT's streams and both audio tracks, and names the reason for each other one.
TEST_F(OrxsiCraftedTest, ServicesNotKeptAreListedWithTheirReason) {
    Bytes actual = ServiceEntry(1, 0x01, "TV One") + ServiceEntry(2, 0x0C, "Data") + ServiceEntry(3, 0x02, "");
    Bytes streams = EsEntry(0x02, 0x101, "") + EsEntry(0x03, 0x102, "eng") + EsEntry(0x04, 0x103, "deu");
    std::string file = WriteStream(root_, "kinds.ts",
                                   {{0x11, Sdt(0x42, 7, actual)},
                                    {0x00, Pat({{1, 0x100}, {2, 0x200}, {3, 0x300}, {4, 0x400}})},
                                    {0x100, Pmt(1, 0x101, streams)},
                                    {0x11, Sdt(0x46, 9, ServiceEntry(5, 0x01, "Elsewhere"))}});
    OrxsiRun run = RunOrxsi({file});
    ASSERT_TRUE(run.ended) << run.err;
    View view = ReadView(run.out);
    ASSERT_EQ(view.kept.size(), 1u) << run.out;
    const ViewService& tv = view.kept.at(1);
    EXPECT_EQ(tv.name, "TV One");
    EXPECT_EQ(tv.pmt, 0x100u);
    EXPECT_EQ(tv.pcr, 0x101u);
    const std::vector<std::pair<unsigned, unsigned>> expected = {{0x02, 0x101}, {0x03, 0x102}, {0x04, 0x103}};
    EXPECT_EQ(tv.streams, expected);
    ASSERT_EQ(tv.audio.size(), 2u) << run.out;
    EXPECT_EQ(tv.audio[0], "audio 1 pid 0x0102 type 0x03 lang eng (selected)");
    EXPECT_EQ(tv.audio[1], "audio 2 pid 0x0103 type 0x04 lang deu");
    const std::map<unsigned, std::string> reasons = {
        {2, "a type the box skips"}, {3, "no name"}, {4, "not in the SDT"}};
    EXPECT_EQ(view.notKept, reasons) << run.out;
    EXPECT_TRUE(view.otherStreams.count({9, 5})) << run.out;
}

// A name is broadcast text on its way to a terminal: the DVB emphasis marks, an escape
// sequence and an 8-bit control sequence introducer come out as \xNN, the rest as sent.
TEST_F(OrxsiCraftedTest, ControlBytesOfBroadcastNamesArePrintedEscaped) {
    const std::string name = "\x86News\x87 \x1b[2J\x9b" "1m";
    std::string file = WriteStream(root_, "names.ts", {{0x11, Sdt(0x42, 7, ServiceEntry(1, 0x01, name))},
                                                       {0x00, Pat({{1, 0x100}})}});
    OrxsiRun run = RunOrxsi({file});
    ASSERT_TRUE(run.ended) << run.err;
    EXPECT_EQ(ReadView(run.out).kept[1].name, "\\x86News\\x87 \\x1b[2J\\x9b1m") << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

// The file ends in the middle of the SDT (section 0 of two) and holds no more: the view ends
// with what is whole (the PAT), says the SDT is missing, and nothing waits for a repetition.
TEST_F(OrxsiCraftedTest, AFileEndingInsideATableEndsWithWhatIsWhole) {
    std::string file = WriteStream(root_, "cut.ts",
                                   {{0x00, Pat({{1, 0x100}})}, {0x11, Sdt(0x42, 7, ServiceEntry(1, 0x01, "A"), 0, 1)}});
    OrxsiRun run = RunOrxsi({file});
    ASSERT_TRUE(run.ended) << run.err;
    EXPECT_NE(run.out.find("transport stream: no whole SDT actual, no service kept"), std::string::npos) << run.out;
    EXPECT_EQ(ReadView(run.out).kept.size(), 0u);
}

TEST_F(OrxsiCraftedTest, AFileWithoutTablesFailsAndSaysSo) {
    orxts::Muxer mux;
    Bytes ts;
    for (int i = 0; i < 20; ++i) mux.AddPes(0x100, 0xE0, 100, -1, &ts);
    std::string file = root_ + "/video.ts";
    std::ofstream(file, std::ios::binary).write((const char*)ts.data(), (std::streamsize)ts.size());
    OrxsiRun run = RunOrxsi({file});
    EXPECT_FALSE(run.ended);
    EXPECT_NE(run.err.find("tshark ended with 1"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("orxsi: no SI table found in " + file), std::string::npos) << run.err;
}

}  // namespace
