// The real captures through our decoders, compared with what tshark (an independent decoder
// from Debian) reads from the same files: SDT-actual services with names and provider, the
// NIT's network, transport streams and the logical channel numbers of its 0x83 descriptors.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "capture_parse_fixture.h"
#include "support/si_sections.h"
#include "support/tshark.h"

namespace {

typedef std::tuple<unsigned, std::string, unsigned> ServiceRow;   // id, name, class
typedef std::tuple<unsigned, unsigned> TsRow;                      // ts id, original network
typedef std::tuple<unsigned, unsigned, bool, unsigned> LcnRow;     // ts id, service id, visible, number

// The receiver's class of a DVB service type (TV 0, radio 1); -1 for the types it skips.
int ClassOfType(int type) {
    static const std::set<int> kTv = {0x01, 0x11, 0x16, 0x19}, kRadio = {0x02, 0x0A};
    return kTv.count(type) ? 0 : kRadio.count(type) ? 1 : -1;
}

// tshark's first whole table of the table id: the version of its first good section, one
// section of each number, in number order; empty when it never completes.
std::vector<const TsharkSection*> TsharkTable(const std::vector<TsharkSection>& all, uint8_t tableId) {
    std::map<uint8_t, const TsharkSection*> byNumber;
    const TsharkSection* first = nullptr;
    for (const TsharkSection& s : all) {
        if (s.tableId != tableId || !s.crcGood) continue;
        if (!first) first = &s;
        if (s.extension != first->extension || s.version != first->version) continue;
        byNumber.emplace(s.number, &s);
        if (byNumber.size() == (size_t)first->last + 1) break;
    }
    std::vector<const TsharkSection*> table;
    if (first && byNumber.size() == (size_t)first->last + 1) {
        for (auto& [number, s] : byNumber) table.push_back(s);
    }
    return table;
}

class SiTsharkTest : public CaptureParseTest {
protected:
    void CompareSdt(const std::string& path, const std::vector<TsharkSection>& theirs);
    void CompareNit(const std::string& path, const std::vector<TsharkSection>& theirs);
};

void SiTsharkTest::CompareSdt(const std::string& path, const std::vector<TsharkSection>& theirs) {
    std::vector<const TsharkSection*> table = TsharkTable(theirs, 0x42);
    ASSERT_FALSE(table.empty()) << "tshark decodes no whole SDT actual";
    std::vector<unsigned> theirIds;
    std::vector<ServiceRow> theirKept;
    std::string theirProvider;
    for (const TsharkSection* s : table) {
        for (const TsharkService& svc : s->services) {
            theirIds.push_back(svc.id);
            if (!svc.provider.empty()) theirProvider = svc.provider;
            if (ClassOfType(svc.type) >= 0 && !svc.name.empty())
                theirKept.push_back({svc.id, svc.name, (unsigned)ClassOfType(svc.type)});
        }
    }
    ASSERT_FALSE(theirKept.empty());
    SiSectionSet ours = SiCaptureTable(path, 0x11, 0x42, table[0]->extension);
    ASSERT_EQ(ours.sections.size(), table.size());
    ORXDVBPSI_SectionList list = ours.list(false);

    dvbpsi_sdt_t* sdt = ORXDVBPSI_DecodeSDT(&list);
    ASSERT_NE(sdt, nullptr);
    std::vector<unsigned> ourIds;
    for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) ourIds.push_back(s->i_service_id);
    ORXDVBPSI_DeleteSDT(sdt);
    EXPECT_EQ(ourIds, theirIds) << "every service of the table";

    ASSERT_EQ(ORXDB_ParseSDTData(0, &list), 0);
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(0);
    std::vector<ServiceRow> ourKept;
    for (u16 i = 0; i < tp->ui2StoredServices; ++i) {
        const ORXDB_ServiceInfo& svc = ORXDB_GetRamServiceStruct(0)[i].stService;
        ourKept.push_back({svc.ui2ProgNo, Name(svc.acName), svc.ui1ServiceClass});
    }
    EXPECT_EQ(ourKept, theirKept) << "the TV and radio services the receiver keeps";
    EXPECT_EQ(Name(tp->acProviderName), theirProvider);
    EXPECT_EQ(tp->ui2TsId, table[0]->extension);
    EXPECT_EQ(tp->ui2OrigNetworkId, table[0]->onId);
}

// Runs after CompareSdt: the NIT parse fills the records the SDT made.
void SiTsharkTest::CompareNit(const std::string& path, const std::vector<TsharkSection>& theirs) {
    std::vector<const TsharkSection*> table = TsharkTable(theirs, 0x40);
    ASSERT_FALSE(table.empty()) << "tshark decodes no whole NIT actual";
    std::vector<TsRow> theirTs;
    std::vector<LcnRow> theirLcns;
    for (const TsharkSection* s : table) {
        for (const TsharkNitTs& ts : s->ts) {
            theirTs.push_back({ts.tsId, ts.onId});
            // tshark reads the NorDig 14-bit number; the EICTA number is its low 10 bits.
            for (const TsharkLcn& l : ts.lcns) theirLcns.push_back({ts.tsId, l.serviceId, l.visible, l.number & 0x3FFu});
        }
    }
    ASSERT_FALSE(theirTs.empty());
    SiSectionSet ours = SiCaptureTable(path, 0x10, 0x40, table[0]->extension);
    ASSERT_EQ(ours.sections.size(), table.size());
    ORXDVBPSI_SectionList list = ours.list(false);

    ASSERT_EQ(ORXDB_ParseNITData(0, &list), 0);
    EXPECT_EQ(std::string(gui1NWName), table[0]->networkName);
    EXPECT_EQ(ORXDB_GetTranspStruct(0)->ui2NetworkId, table[0]->extension);

    dvbpsi_nit_t* nit = ORXDVBPSI_DecodeNIT(&list);
    ASSERT_NE(nit, nullptr);
    std::vector<TsRow> ourTs;
    std::vector<LcnRow> ourLcns;
    for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next) {
        ourTs.push_back({ts->i_ts_id, ts->i_orig_network_id});
        for (dvbpsi_descriptor_t* d = ts->p_first_descriptor; d; d = d->p_next) {
            ORXDVBPSI_LcnDr* dr = d->i_tag == 0x83 ? ORXDVBPSI_DecodeLCNDr(d) : nullptr;
            for (u32 i = 0; dr && i < dr->ui1Count; ++i) {
                const ORXDVBPSI_LcnEntry& e = dr->astEntries[i];
                ourLcns.push_back({ts->i_ts_id, e.ui4ServiceId, e.ui4Visible != 0, e.ui4Lcn});
            }
        }
    }
    ORXDVBPSI_DeleteNIT(nit);
    EXPECT_EQ(ourTs, theirTs);
    EXPECT_EQ(ourLcns, theirLcns);
}

TEST_F(SiTsharkTest, RealCapturesDecodeAsTsharkReadsThem) {
    std::string tshark = TsharkFind();
    if (tshark.empty()) GTEST_SKIP() << "tshark is not installed (Debian package tshark, see scripts/install-deps.sh)";
    for (const char* capture : {"it-dvbs-mediaset-si.ts", "fr-dvbt-multi4-si.ts"}) {
        SCOPED_TRACE(capture);
        std::string path = SiCapturePath(capture);
        if (path.empty()) GTEST_SKIP() << capture << " not found beside the project";
        std::vector<TsharkSection> theirs;
        std::string error;
        ASSERT_TRUE(TsharkReadSdtNit(tshark, path, &theirs, &error)) << error;
        CompareSdt(path, theirs);
        CompareNit(path, theirs);
    }
}

}  // namespace
