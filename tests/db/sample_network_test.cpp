// The bundled sample network, as generated into the build folder, through the SI parsers:
// every carrier must give exactly the services, PIDs, channel numbers, names and NIT carriers
// the generator's table declares.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "capture_parse_fixture.h"
#include "support/acquisition_env.h"
#include "support/si_sections.h"
#include "tools/sample_network.h"

namespace {

using orxnet::Carrier;
using orxnet::kCarriers;
using orxnet::Service;

// Compares what the SI parsers read from each generated capture with the generator's own table.
// The test pairs the lines of network.conf with kCarriers by position, and CheckCarrier pulls the
// requested tables out of the capture and hands them to CheckServices and then CheckNit. Both
// parse into index 0, which is used again for the next carrier, and then read the results back.
// Tables are found by their place in the request list, so a new request must not shift the first
// three or the PMTs after them.
struct ConfLine {
    uint32_t freqKhz, symbolRateKs, qam;
    std::string file;
};

// The carrier lines of network.conf (comments skipped).
std::vector<ConfLine> ReadConf(const std::string& path) {
    std::ifstream in(path);
    std::vector<ConfLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ConfLine c;
        // Lines lacking one of the four fields are dropped, and words after the file name, such as
        // rate=2000000, are ignored.
        if (fields >> c.freqKhz >> c.symbolRateKs >> c.qam >> c.file) lines.push_back(c);
    }
    return lines;
}

// Demodulator codes of the cable constellations.
u32 DemodQam(u32 qam) {
    static const std::map<u32, u32> kCodes = {{16, 5}, {32, 6}, {64, 7}, {128, 8}, {256, 9}};
    auto it = kCodes.find(qam);
    return it == kCodes.end() ? 0 : it->second;
}

class SampleNetworkTest : public CaptureParseTest {
protected:
    void CheckCarrier(const Carrier& c, const std::string& path);
    void CheckServices(const Carrier& c, std::vector<SiSectionSet>& tables);
    void CheckNit(const Carrier& c, SiSectionSet& nit);
};

TEST_F(SampleNetworkTest, EveryCarrierGivesWhatTheGeneratorWrote) {
    std::vector<ConfLine> conf = ReadConf(ORXTEST_SampleNetworkDir() + "/network.conf");
    // Must stop here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(conf.size(), kCarriers.size()) << "network.conf in " << ORXTEST_SampleNetworkDir();
    for (size_t i = 0; i < conf.size(); ++i) {
        const Carrier& c = kCarriers[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(conf[i].file, c.file);
        EXPECT_EQ(conf[i].freqKhz, c.freqKhz);
        EXPECT_EQ(conf[i].symbolRateKs, c.symbolRateKs);
        EXPECT_EQ(conf[i].qam, c.qam);
        // A fatal failure inside ends the check of this carrier but not the loop, so the other
        // carriers are still tried.
        CheckCarrier(c, ORXTEST_SampleNetworkDir() + "/" + conf[i].file);
    }
}

// Tables asked of a carrier: PAT, SDT actual, NIT actual, then the PMT of each service.
void SampleNetworkTest::CheckCarrier(const Carrier& c, const std::string& path) {
    // Each request is PID, table id and table id extension: the transport stream id for PAT and
    // SDT, the network id for the NIT, the programme number for a PMT.
    std::vector<SiTableRequest> requests = {{0x00, 0x00, c.tsid}, {0x11, 0x42, c.tsid}, {0x10, 0x40, orxnet::kNetworkId}};
    for (size_t i = 0; i < c.services.size(); ++i) requests.push_back({orxnet::PmtPid(i), 0x02, c.services[i].id});
    std::vector<SiSectionSet> tables = SiCaptureTables(path, requests);
    for (size_t t = 0; t < tables.size(); ++t) {
        ASSERT_FALSE(tables[t].sections.empty()) << "table 0x" << std::hex << (int)requests[t].tableId << " on PID 0x"
                                                 << requests[t].pid << " never completes";
    }
    CheckServices(c, tables);
    CheckNit(c, tables[2]);
}

void SampleNetworkTest::CheckServices(const Carrier& c, std::vector<SiSectionSet>& tables) {
    ORXDVBPSI_SectionList list = tables[1].list(false);
    ASSERT_EQ(ORXDB_ParseSDTData(0, &list), 0);
    list = tables[0].list(false);
    ASSERT_EQ(ORXDB_ParsePATData(0, &list), 0);
    for (size_t i = 0; i < c.services.size(); ++i) {
        // The PAT, SDT and NIT take places 0 to 2, so the PMT of service i is table 3 + i.
        list = tables[3 + i].list(false);
        ASSERT_EQ(ORXDB_ParsePMTData(0, &list), 0) << c.services[i].name;
    }
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(0);
    // The records below are read by index, so the count has to match first; it also shows that no
    // service of the carrier before is left over.
    ASSERT_EQ(tp->ui2StoredServices, c.services.size());
    EXPECT_EQ(tp->ui2TsId, c.tsid);
    EXPECT_EQ(tp->ui2OrigNetworkId, orxnet::kOnid);
    EXPECT_EQ(Name(tp->acProviderName), orxnet::kProviderName);
    for (size_t i = 0; i < c.services.size(); ++i) {
        const Service& s = c.services[i];
        const ORXDB_RamServiceStruct* rec = &ORXDB_GetRamServiceStruct(0)[i];
        const ORXDB_ServiceInfo& svc = rec->stService;
        SCOPED_TRACE(s.name);
        EXPECT_EQ(svc.ui2ProgNo, s.id);
        EXPECT_EQ(Name(svc.acName), s.name);
        EXPECT_EQ(svc.ui1ServiceClass, orxnet::IsRadio(s) ? 1 : 0);
        EXPECT_EQ(svc.ui2PmtPid, orxnet::PmtPid(i));
        EXPECT_EQ(svc.ui2PcrPid, orxnet::PcrPid(s, i));
        // For radio the PMT parse leaves the video PID at 0, not at ORXDB_NO_PID.
        EXPECT_EQ(svc.ui2VideoPid, orxnet::IsRadio(s) ? 0 : orxnet::VideoPid(i));
        ASSERT_EQ(svc.ui2AudioCount, 1);
        EXPECT_EQ(svc.aui2AudioPids[0], orxnet::AudioPid(i));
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
    ASSERT_EQ(ORXDB_GetTotalTsFromNIT(), kCarriers.size());
    for (u16 n = 0; n < kCarriers.size(); ++n) {
        ORXDB_NitTsEntry e;
        ASSERT_EQ(ORXDB_GetNITData(n, &e), 0);
        EXPECT_EQ(e.ui2TsId, kCarriers[n].tsid);
        EXPECT_EQ(e.ui2OrigNetworkId, orxnet::kOnid);
        EXPECT_EQ(e.ui2NetworkId, orxnet::kNetworkId);
        EXPECT_EQ(e.ui4Frequency, kCarriers[n].freqKhz);
        EXPECT_EQ(e.ui4SymbolRate, kCarriers[n].symbolRateKs);
        // The entry holds the demodulator's code, not the QAM size, so 256 must come back as 9.
        EXPECT_EQ(e.ui4Modulation, DemodQam(kCarriers[n].qam)) << kCarriers[n].qam << "-QAM";
        EXPECT_EQ(e.ui4DeliverySystem, 2u);
    }
    // This second decode gives access to the descriptors themselves, from which the channel
    // numbers are checked.
    dvbpsi_nit_t* table = ORXDVBPSI_DecodeNIT(&list);
    ASSERT_NE(table, nullptr);
    std::map<u32, u32> lcns;
    for (dvbpsi_nit_ts_t* ts = table->p_first_ts; ts; ts = ts->p_next) {
        if (ts->i_ts_id != c.tsid) continue;
        for (dvbpsi_descriptor_t* d = ts->p_first_descriptor; d; d = d->p_next) {
            // A descriptor with a different tag gives null, and the loop condition then skips it.
            ORXDVBPSI_LcnDr* dr = d->i_tag == c.lcnTag ? ORXDVBPSI_DecodeLCNDr(d) : nullptr;
            for (u32 i = 0; dr && i < dr->ui1Count; ++i) {
                EXPECT_EQ(dr->astEntries[i].ui4Visible, 1u);
                lcns[dr->astEntries[i].ui4ServiceId] = dr->astEntries[i].ui4Lcn;
            }
        }
    }
    ORXDVBPSI_DeleteNIT(table);
    std::map<u32, u32> expected;
    for (const Service& s : c.services) {
        // The generator uses the service id as channel number. Services without one stay out of
        // the map, so an unexpected entry fails the comparison just as a missing one does.
        if (s.withLcn) expected[s.id] = s.id;
    }
    EXPECT_EQ(lcns, expected);
}

}  // namespace
