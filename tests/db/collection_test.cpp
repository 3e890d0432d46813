// A NIT scan of the bundled sample network through the real demux path: the home carrier's
// collection reads the NIT, every other carrier it lists is tuned and collected, and the
// store then holds exactly the carriers and services the generator describes, and the
// bouquets of its BAT.
#include <gtest/gtest.h>

#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "db/bouquet_nav.h"
#include "db/bouquets.h"
#include "db/collection.h"
#include "db/records.h"
#include "platform/chipsim/network.h"
#include "si/table_requests.h"
#include "support/acquisition_env.h"
#include "support/wait_until.h"
#include "tests/db/scan_fixture.h"

namespace orxtest_scan {
namespace {

TEST_F(ScanTest, NitScanStoresExactlyTheGeneratedNetwork) {
    Description expected = ReadDescription();
    ASSERT_EQ(expected.carriers.size(), 3u) << "no network description";
    ASSERT_NO_FATAL_FAILURE(ScanSampleNetwork(expected));

    u16 transponders = 0, services = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&transponders);
    ORXDB_GetTotalNoOfDigitalServices(&services);
    ASSERT_EQ(transponders, expected.carriers.size());
    ASSERT_EQ(services, expected.services.size());
    for (u16 t = 0; t < transponders; ++t) {
        ORXDB_TransponderInfo tp;
        ASSERT_EQ(ORXDB_GetTransponderInfo(0, t, &tp), 0);
        ASSERT_EQ(expected.carriers.count(tp.ui2TsId), 1u) << tp.ui2TsId;
        const std::vector<unsigned>& c = expected.carriers.at(tp.ui2TsId);
        EXPECT_EQ(tp.ui4Frequency, c[0]);
        EXPECT_EQ(tp.ui4SymbolRate, c[1]);
        EXPECT_EQ(tp.ui1Modulation, ModulationCode(c[2]));
        EXPECT_EQ(tp.ui2OrigNetworkId, c[3]);
        EXPECT_EQ(tp.ui2OwnIndex, t);
    }
    std::map<std::pair<unsigned, unsigned>, bool> seen;
    for (u16 n = 0; n < services; ++n) {
        ORXDB_ServiceInfo svc;
        ORXDB_TransponderInfo tp;
        ASSERT_EQ(ORXDB_GetServiceInfo(0, n, &svc), 0);
        ASSERT_EQ(ORXDB_GetTransponderInfo(0, svc.ui2TpIndex, &tp), 0);
        auto key = std::make_pair((unsigned)tp.ui2TsId, (unsigned)svc.ui2ProgNo);
        ASSERT_EQ(expected.services.count(key), 1u) << tp.ui2TsId << "/" << svc.ui2ProgNo;
        EXPECT_FALSE(seen[key]) << "stored twice";
        seen[key] = true;
        const Described& d = expected.services.at(key);
        EXPECT_EQ(std::string(svc.acName, strnlen(svc.acName, ORXDB_NAME_LEN)), d.name);
        EXPECT_EQ(svc.ui1ServiceClass, d.cls == "radio" ? 1 : 0) << d.name;
        EXPECT_EQ(svc.ui2PmtPid, d.pmtPid) << d.name;
        // The PMT parse leaves the video PID of a service without video at 0.
        EXPECT_EQ(svc.ui2VideoPid == 0 ? ORXDB_NO_PID : svc.ui2VideoPid, d.videoPid) << d.name;
        EXPECT_EQ(svc.ui4AudioWord & 0x1FFF, d.audioPid) << d.name;
        EXPECT_EQ(svc.ui2Lcn, 0x8000 | svc.ui2ProgNo) << "numbers come from the service ids";
        EXPECT_EQ(svc.ui1Flags62 & 0x40, 0) << d.name << " is not scrambled";
    }

    // The lists built at the end of the scan: every TV and every radio service in its part of
    // the active list, each part in network-number order.
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    size_t tvExpected = 0;
    for (const auto& entry : expected.services) tvExpected += entry.second.cls == "radio" ? 0 : 1;
    const struct {
        u32 mode;
        size_t count;
        u8 serviceClass;
    } parts[] = {{0, tvExpected, 0}, {1, expected.services.size() - tvExpected, 1}};
    for (const auto& part : parts) {
        u16 listed = 0;
        if (part.mode == 0) ORXDB_GetNoOfASLTvServices(&listed);
        else ORXDB_GetNoOfASLRadioServices(&listed);
        ASSERT_EQ(listed, part.count) << "mode " << part.mode;
        u16 previous = 0;
        for (u16 k = 0; k < listed; ++k) {
            ORXDB_ServiceInfo svc;
            ASSERT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, k, part.mode), 0) << k;
            EXPECT_EQ(svc.ui1ServiceClass, part.serviceClass) << svc.acName;
            u16 number = svc.ui2Lcn & ORXDB_LCN_MASK;
            EXPECT_GT(number, previous) << svc.acName << " out of number order";
            previous = number;
        }
    }
}

// The bouquets a scan leaves are those of the generator's BAT: once the scan stops, the BAT
// task reports them, the UI task's store puts them into the BAT partition in id order with
// their services in BAT order, and the navigation lists each as a main genre.
TEST_F(ScanTest, ScanStoresTheBouquetsOfTheGeneratedBat) {
    ORXDB_TermAllBATInDB();
    ORXDBMGF_ResetBATInfoDB();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gChangedBouquets.clear();
    }
    Description expected = ReadDescription();
    ASSERT_EQ(expected.carriers.size(), 3u) << "no network description";
    ASSERT_NO_FATAL_FAILURE(ScanSampleNetwork(expected));
    ORXDBIF_DBStop(gHandle, 0);

    std::set<u16> ids;
    for (const orxnet::Bouquet& b : orxnet::kBouquets) ids.insert(b.id);
    {
        std::unique_lock<std::mutex> lock(gMutex);
        gCv.wait_for(lock, std::chrono::milliseconds(kEventWaitMs), [&] { return gChangedBouquets == ids; });
        ASSERT_EQ(gChangedBouquets, ids) << "the bouquets-changed events";
    }
    ORXDB_UpdateGenreinTSDB();

    std::vector<orxnet::Bouquet> byId = orxnet::kBouquets;
    std::sort(byId.begin(), byId.end(), [](const orxnet::Bouquet& a, const orxnet::Bouquet& b) { return a.id < b.id; });
    ORXDB_BouquetRecord rec;
    EXPECT_NE(ORXDB_GetSpecificIndexBATInformation((u16)byId.size(), &rec), 0) << "more bouquets stored";
    ASSERT_EQ(ORXDB_GetNoOfMainBouquets(), byId.size());
    for (u16 n = 0; n < byId.size(); ++n) {
        const orxnet::Bouquet& b = byId[n];
        ASSERT_EQ(ORXDB_GetSpecificIndexBATInformation(n, &rec), 0) << n;
        EXPECT_EQ(rec.ui2BouquetId, b.id);
        EXPECT_EQ(std::string(rec.acName, strnlen(rec.acName, sizeof(rec.acName))), b.name);
        EXPECT_EQ(rec.ui1SubBouquetCount, 0u) << b.name;
        EXPECT_EQ(rec.ui1MainFlag, 1u) << b.name;
        std::vector<std::vector<unsigned>> wanted, stored;
        for (const orxnet::Carrier& c : orxnet::kCarriers) {
            for (size_t i = 0; i < c.services.size(); ++i) {
                if (orxnet::InBouquet(b, i)) wanted.push_back({orxnet::kOnid, c.tsid, c.services[i].id});
            }
        }
        for (u16 k = 0; k < rec.ui2EntryCount; ++k) {
            ORXDB_BouquetServiceEntry e;
            ASSERT_EQ(ORXDB_GetBATSpecificServiceInformation((u16)(rec.ui2FirstEntry + k), &e), 0) << b.name << " " << k;
            stored.push_back({e.ui2OrigNetworkId, e.ui2TsId, e.ui2ServiceId});
        }
        EXPECT_EQ(stored, wanted) << b.name << ": (onid, tsid, service id) in BAT order";

        EXPECT_EQ(ORXDB_GetBouquetIndexNAll(n, ORXDB_BOUQUET_TABLE_MAIN), n) << b.name << " in the main genres";
        char name[ORXDB_BAT_NAME_LEN + 1] = {};
        ORXDB_GetBouquetNameNMain(n, name);
        EXPECT_STREQ(name, b.name);
        EXPECT_EQ(ORXDB_BrowseSubGenreAuxInfo(n), 0u) << b.name << " has no sub-genres";
    }
}

// A network whose second carrier locks but sends nothing (null packets only): its collection
// fails once its tables time out, and the scan goes on to the next carrier. The table
// time-outs are shortened, less than the stream is sped up so that every table of a sending
// carrier still comes well within them, and the failure comes in seconds.
class FailedCarrierTest : public ScanTest {
protected:
    void SetUp() override {
        ScanTest::SetUp();
        char pattern[] = "/tmp/orxscan-failed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream empty(dir_ + "/silent.ts", std::ios::binary);
        std::string null(188, '\xff');
        null[0] = 0x47;
        null[1] = 0x1F;
        null[2] = (char)0xFF;
        null[3] = 0x10;
        for (int i = 0; i < 2000; ++i) empty << null;
        empty.close();
        std::string base = ORXTEST_SampleNetworkDir();
        std::ofstream conf(dir_ + "/network.conf");
        conf << "306000 6875 64 " << base << "/home.ts\n"
             << "314000 6875 64 silent.ts rate=2000000\n"
             << "322000 6900 256 " << base << "/c322000.ts\n";
        conf.close();
        ASSERT_EQ(ORXSIM_NetworkLoad(dir_.c_str()), 0);
        ORXTABLE_SetTimeoutDivisor((u32)kSpeed / 4);
    }
    void TearDown() override {
        ScanTest::TearDown();
        ORXTABLE_SetTimeoutDivisor(1);
        ORXSIM_NetworkLoad(ORXTEST_SampleNetworkDir().c_str());
        unlink((dir_ + "/silent.ts").c_str());
        unlink((dir_ + "/network.conf").c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_;
};

TEST_F(FailedCarrierTest, RaisesCarrierFailedOnceAndTheScanGoesOn) {
    Description expected = ReadDescription();
    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, ModulationCode(64)));
    ASSERT_EQ(CollectCarrier(1).ui4Event, ORXDB_EVENT_CARRIER_STORED);
    int failedBefore;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        failedBefore = gFailedCarriers;
    }
    ASSERT_TRUE(ORXTEST_Tune(314000, 6875, ModulationCode(64)));
    EXPECT_EQ(CollectCarrier(0).ui4Event, ORXDB_EVENT_CARRIER_FAILED);
    ASSERT_TRUE(ORXTEST_Tune(322000, 6900, ModulationCode(256)));
    EXPECT_EQ(CollectCarrier(0).ui4Event, ORXDB_EVENT_CARRIER_STORED);
    // Time for any late delivery of the failed collection to report it again: none may.
    ORXTEST_LetTimePass(std::chrono::milliseconds(300));
    {
        std::lock_guard<std::mutex> lock(gMutex);
        EXPECT_EQ(gFailedCarriers - failedBefore, 1);
    }
    u16 transponders = 0, services = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&transponders);
    ORXDB_GetTotalNoOfDigitalServices(&services);
    EXPECT_EQ(transponders, 2u);
    size_t wanted = 0;
    for (const auto& [key, d] : expected.services) wanted += key.first != 2;
    EXPECT_EQ(services, wanted);
}

}  // namespace
}  // namespace orxtest_scan
