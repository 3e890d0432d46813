// The sample network the generator writes into the build folder: through our SI parsers
// every carrier gives exactly the services, PIDs, channel numbers, names and NIT carriers the
// generator's table declares; and checked against an independent decoder (tshark from
// Debian), the services our acquisition path reads from the home carrier's SDT are the ones
// tshark reads from the same file, and tshark finds nothing malformed in the stream.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "db/capture_parse_fixture.h"
#include "si/table_fixture.h"
#include "support/acquisition_env.h"
#include "support/si_sections.h"
#include "support/test_data.h"
#include "support/tshark.h"
#include "tools/sample_network.h"

namespace {

using orxnet::Carrier;
using orxnet::kCarriers;
using orxnet::Service;

// One carrier line of network.conf, its fields in column order. The file name is relative to the
// sample network folder, and the carrier test compares line i with kCarriers[i], so the order of
// the lines matters as well as their values.
struct ConfLine {
    uint32_t freqKhz, symbolRateKs, qam;
    std::string file;
};

// The carrier lines of network.conf (comments skipped).
std::vector<ConfLine> ReadConf(const std::string& path) {
    // A file that can't be opened gives an empty list rather than an error here; the caller's
    // check of the line count is what fails then.
    std::ifstream in(path);
    std::vector<ConfLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ConfLine c;
        // A line counts only when all four fields parse. A short or garbled one is dropped
        // silently and shows up as a wrong number of carriers.
        if (fields >> c.freqKhz >> c.symbolRateKs >> c.qam >> c.file) lines.push_back(c);
    }
    return lines;
}

// Demodulator codes of the cable constellations.
u32 DemodQam(u32 qam) {
    // For example 64 gives 7 and 256 gives 9; a constellation not listed gives 0.
    static const std::map<u32, u32> kCodes = {{16, 5}, {32, 6}, {64, 7}, {128, 8}, {256, 9}};
    auto it = kCodes.find(qam);
    return it == kCodes.end() ? 0 : it->second;
}

// CheckCarrier reads one carrier's tables and hands them to the two other checks by position: 0 is
// the PAT, 1 the SDT, 2 the NIT, and 3 + i the PMT of service i. A change in the order of the
// requests must be made in those checks too.
class SampleNetworkTest : public CaptureParseTest {
protected:
    void CheckCarrier(const Carrier& c, const std::string& path);
    void CheckServices(const Carrier& c, std::vector<SiSectionSet>& tables);
    void CheckNit(const Carrier& c, SiSectionSet& nit);
};

TEST_F(SampleNetworkTest, EveryCarrierGivesWhatTheGeneratorWrote) {
    std::vector<ConfLine> conf = ReadConf(ORXTEST_SampleNetworkDir() + "/network.conf");
    // Fatal, because the loop uses the index of conf to reach into kCarriers.
    ASSERT_EQ(conf.size(), kCarriers.size()) << "network.conf in " << ORXTEST_SampleNetworkDir();
    for (size_t i = 0; i < conf.size(); ++i) {
        const Carrier& c = kCarriers[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(conf[i].file, c.file);
        EXPECT_EQ(conf[i].freqKhz, c.freqKhz);
        EXPECT_EQ(conf[i].symbolRateKs, c.symbolRateKs);
        EXPECT_EQ(conf[i].qam, c.qam);
        CheckCarrier(c, ORXTEST_SampleNetworkDir() + "/" + conf[i].file);
    }
}

// Tables asked of a carrier: PAT, SDT actual, NIT actual, then the PMT of each service.
void SampleNetworkTest::CheckCarrier(const Carrier& c, const std::string& path) {
    std::vector<SiTableRequest> requests = {{0x00, 0x00, c.tsid}, {0x11, 0x42, c.tsid}, {0x10, 0x40, orxnet::kNetworkId}};
    // A PMT section carries its programme number where the other tables carry a stream or network
    // id, so the service id is the third value here.
    for (size_t i = 0; i < c.services.size(); ++i) requests.push_back({orxnet::PmtPid(i), 0x02, c.services[i].id});
    std::vector<SiSectionSet> tables = SiCaptureTables(path, requests);
    for (size_t t = 0; t < tables.size(); ++t) {
        // A fatal failure leaves CheckCarrier only: the parsers never get an empty table, while
        // the test goes on with the next carrier.
        ASSERT_FALSE(tables[t].sections.empty()) << "table 0x" << std::hex << (int)requests[t].tableId << " on PID 0x"
                                                 << requests[t].pid << " never completes";
    }
    CheckServices(c, tables);
    CheckNit(c, tables[2]);
}

void SampleNetworkTest::CheckServices(const Carrier& c, std::vector<SiSectionSet>& tables) {
    ORXDVBPSI_SectionList list = tables[1].list(false);
    // SDT, PAT and PMTs are parsed one after another under the same index 0, and the records read
    // back below are their joint result.
    ASSERT_EQ(ORXDB_ParseSDTData(0, &list), 0);
    list = tables[0].list(false);
    ASSERT_EQ(ORXDB_ParsePATData(0, &list), 0);
    for (size_t i = 0; i < c.services.size(); ++i) {
        list = tables[3 + i].list(false);
        ASSERT_EQ(ORXDB_ParsePMTData(0, &list), 0) << c.services[i].name;
    }
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(0);
    // The count must match before the loop below, which reads one stored record for each declared
    // service.
    ASSERT_EQ(tp->ui2StoredServices, c.services.size());
    EXPECT_EQ(tp->ui2TsId, c.tsid);
    EXPECT_EQ(tp->ui2OrigNetworkId, orxnet::kOnid);
    EXPECT_EQ(Name(tp->acProviderName), orxnet::kProviderName);
    for (size_t i = 0; i < c.services.size(); ++i) {
        const Service& s = c.services[i];
        // Records are expected in the order of the generator's table, since record i is compared
        // with service i and not looked up by id.
        const ORXDB_RamServiceStruct* rec = &ORXDB_GetRamServiceStruct(0)[i];
        const ORXDB_ServiceInfo& svc = rec->stService;
        SCOPED_TRACE(s.name);
        EXPECT_EQ(svc.ui2ProgNo, s.id);
        EXPECT_EQ(Name(svc.acName), s.name);
        EXPECT_EQ(svc.ui1ServiceClass, orxnet::IsRadio(s) ? 1 : 0);
        EXPECT_EQ(svc.ui2PmtPid, orxnet::PmtPid(i));
        EXPECT_EQ(svc.ui2PcrPid, orxnet::PcrPid(s, i));
        EXPECT_EQ(svc.ui2VideoPid, orxnet::IsRadio(s) ? 0 : orxnet::VideoPid(i));
        // Fatal, so that the PID entries below are read only when the stored count is the declared
        // one.
        ASSERT_EQ(svc.ui2AudioCount, orxnet::AudioTracks(s));
        EXPECT_EQ(svc.aui2AudioPids[0], orxnet::AudioPid(i));
        if (orxnet::HasSecondAudio(s)) {
            EXPECT_EQ(svc.aui2AudioPids[1], orxnet::SecondAudioPid(i));
        }
        // The low 13 bits of the word hold a PID (0x1FFF is the largest), here that of the first
        // audio track.
        EXPECT_EQ(svc.ui4AudioWord & 0x1FFF, orxnet::AudioPid(i));
    }
}

// The NIT: network name and id, every carrier of the network with its delivery parameters,
// and the channel numbers of this carrier's LCN-listed services in its own descriptor tag.
void SampleNetworkTest::CheckNit(const Carrier& c, SiSectionSet& nit) {
    ORXDVBPSI_SectionList list = nit.list(false);
    ASSERT_EQ(ORXDB_ParseNITData(0, &list), 0);
    EXPECT_STREQ(gui1NWName, orxnet::kNetworkName);
    EXPECT_EQ(ORXDB_GetTranspStruct(0)->ui2NetworkId, orxnet::kNetworkId);
    // Carriers are then compared by position, so the NIT must list them in the order of kCarriers.
    ASSERT_EQ(ORXDB_GetTotalTsFromNIT(), kCarriers.size());
    for (u16 n = 0; n < kCarriers.size(); ++n) {
        ORXDB_NitTsEntry e;
        ASSERT_EQ(ORXDB_GetNITData(n, &e), 0);
        EXPECT_EQ(e.ui2TsId, kCarriers[n].tsid);
        EXPECT_EQ(e.ui2OrigNetworkId, orxnet::kOnid);
        EXPECT_EQ(e.ui2NetworkId, orxnet::kNetworkId);
        EXPECT_EQ(e.ui4Frequency, kCarriers[n].freqKhz);
        EXPECT_EQ(e.ui4SymbolRate, kCarriers[n].symbolRateKs);
        EXPECT_EQ(e.ui4Modulation, DemodQam(kCarriers[n].qam)) << kCarriers[n].qam << "-QAM";
        EXPECT_EQ(e.ui4DeliverySystem, 2u);
    }
    // The same sections are decoded a second time, now into a descriptor tree, to reach the
    // channel numbers. The tree is released below; the checks in between are non-fatal, so a
    // mismatch can't skip the release.
    dvbpsi_nit_t* table = ORXDVBPSI_DecodeNIT(&list);
    ASSERT_NE(table, nullptr);
    std::map<u32, u32> lcns;
    for (dvbpsi_nit_ts_t* ts = table->p_first_ts; ts; ts = ts->p_next) {
        if (ts->i_ts_id != c.tsid) continue;
        for (dvbpsi_descriptor_t* d = ts->p_first_descriptor; d; d = d->p_next) {
            // Descriptors with another tag leave dr null, and the loop condition then skips them.
            ORXDVBPSI_LcnDr* dr = d->i_tag == c.lcnTag ? ORXDVBPSI_DecodeLCNDr(d) : nullptr;
            for (u32 i = 0; dr && i < dr->ui1Count; ++i) {
                EXPECT_EQ(dr->astEntries[i].ui4Visible, 1u);
                lcns[dr->astEntries[i].ui4ServiceId] = dr->astEntries[i].ui4Lcn;
            }
        }
    }
    ORXDVBPSI_DeleteNIT(table);
    // A listed service has its own id as channel number, so id 5 expects the pair 5 and 5.
    // Comparing whole maps also catches a number given to a service that should have none.
    std::map<u32, u32> expected;
    for (const Service& s : c.services) {
        if (s.withLcn) expected[s.id] = s.id;
    }
    EXPECT_EQ(lcns, expected);
}

}  // namespace

// ---- against tshark ----

namespace {

// tshark's standard output for the arguments; a failed run fails the test and gives "".
std::string RunTshark(const std::vector<std::string>& args) {
    std::string output, error;
    // Non-fatal because gtest's fatal assertions can't be used in a function that returns a value.
    EXPECT_TRUE(TsharkRun(TsharkFind(), args, &output, &error)) << error;
    return output;
}

// Empty parts between separators are kept, but one after the last separator is not: "a,,b" gives
// three parts, "a," gives one and "" gives none.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// service id -> name, from the SDT actual of the home carrier as tshark reads it.
std::map<unsigned, std::string> TsharkServices(const std::string& file) {
    // Only the first 30000 packets are read. The SDT repeats in the stream, so the same services
    // may come in several rows, and later ones overwrite equal keys in the map.
    std::string text = RunTshark({"-r", file, "-c", "30000", "-Y", "dvb_sdt.tsid == 1", "-T", "fields", "-e",
                            "dvb_sdt.svc.id", "-e", "mpeg_descr.svc.svc_name"});
    std::map<unsigned, std::string> services;
    for (const std::string& line : Split(text, '\n')) {
        std::vector<std::string> fields = Split(line, '\t');
        if (fields.size() != 2) continue;
        std::vector<std::string> ids = Split(fields[0], ','), names = Split(fields[1], ',');
        // Ids and names are paired by position: "0x0001,0x0002" with "A,B" gives 1 as A and 2 as
        // B.
        for (size_t i = 0; i < ids.size() && i < names.size(); ++i) services[(unsigned)std::stoul(ids[i], nullptr, 16)] = names[i];
    }
    return services;
}

// service id -> name from an SDT section.
std::map<unsigned, std::string> SdtServices(const std::vector<uint8_t>& s) {
    std::map<unsigned, std::string> services;
    // Leaves out the 4-byte CRC, so the section must be whole.
    size_t end = s.size() - 4;
    // Services start after 11 bytes: the 8-byte section header, the original network id and a
    // reserved byte. Each has 5 bytes before its descriptors.
    for (size_t pos = 11; pos + 5 <= end;) {
        unsigned id = (s[pos] << 8) | s[pos + 1];
        // The descriptor loop's length is 12 bits wide: bytes 0x80 and 0x14 give 20, so the next
        // service starts at pos + 25.
        size_t loopEnd = pos + 5 + (((s[pos + 3] & 0x0F) << 8) | s[pos + 4]);
        for (size_t d = pos + 5; d + 2 <= loopEnd && loopEnd <= end; d += 2 + s[d + 1]) {
            if (s[d] != 0x48) continue;
            // In the service descriptor, the type is at d + 2 and the provider's length at d + 3.
            // With a 4-byte provider the name's length is at d + 8 and its text starts at d + 9.
            size_t provider = s[d + 3];
            size_t nameAt = d + 4 + provider;
            services[id] = std::string(s.begin() + nameAt + 1, s.begin() + nameAt + 1 + s[nameAt]);
        }
        pos = loopEnd;
    }
    return services;
}

class IndependentDecoderTest : public TableClientTest {};

TEST_F(IndependentDecoderTest, ServiceNamesAndIdsAgreeWithTshark) {
    ORXTEST_NEED(!TsharkFind().empty(), "tshark is not installed");
    std::string home = ORXTEST_SampleNetworkDir() + "/home.ts";
    std::map<unsigned, std::string> theirs = TsharkServices(home);
    // A fixed count, so that two empty readings can't pass as agreement.
    ASSERT_EQ(theirs.size(), 5u);
    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    uint32_t id = CreateAndStart(Params(ORXTABLE_SDT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 15000));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    // Only the first section is compared with all of tshark's services, so the home carrier's SDT
    // has to fit in one section.
    EXPECT_EQ(SdtServices(got[0].sections.at(0)), theirs);
}

TEST_F(IndependentDecoderTest, TsharkFindsNothingMalformedOnAnyCarrier) {
    ORXTEST_NEED(!TsharkFind().empty(), "tshark is not installed");
    for (const char* file :
         {"home.ts", "c314000.ts", "c322000.ts", "newer-software/home.ts", "changed-services/c314000.ts"}) {
        SCOPED_TRACE(file);
        std::string path = ORXTEST_SampleNetworkDir() + "/" + file;
        // The filter prints only packets with a fault, so empty output is the pass; a failed run
        // also gives empty output, but RunTshark has already recorded that failure.
        std::string bad = RunTshark({"-r", path, "-c", "60000", "-Y", "_ws.malformed || _ws.expert.severity >= warning"});
        EXPECT_EQ(bad, "");
        // Shows that tshark did recognise SI tables within the same 60000 packets, so the empty
        // result above doesn't come from a stream it couldn't read. BAT and EIT may appear, but
        // only the NIT and the time offset table are required.
        std::string tables = RunTshark({"-r", path, "-c", "60000", "-Y", "dvb_nit || dvb_bat || dvb_tot || dvb_eit",
                                  "-T", "fields", "-e", "_ws.col.Info"});
        EXPECT_NE(tables.find("Network Information Table"), std::string::npos);
        EXPECT_NE(tables.find("Time Offset Table"), std::string::npos);
    }
}

}  // namespace
