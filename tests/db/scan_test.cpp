// A NIT scan of the bundled sample network through the real demux path: the home carrier's
// collection reads the NIT, every other carrier it lists is tuned and collected, and the
// store then holds exactly the carriers and services the generator describes, and the
// bouquets of its BAT.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <mutex>
#include <sstream>
#include <string>
#include <cstring>
#include <vector>

#include "db/bouquet_nav.h"
#include "db/bouquets.h"
#include "db/collection.h"
#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/si_parse.h"
#include "db/user_db.h"
#include "platform/chipsim/network.h"
#include "si/table_requests.h"
#include "support/acquisition_env.h"
#include "tools/sample_network.h"

namespace {

const double kSpeed = 20.0;
const int kEventWaitMs = 60000;

struct DbEvent {
    u32 ui4Event;
    uintptr_t ui4Value;
    u32 ui4Extra;
    u32 ui4Flag;
};

// The database tasks run until the process ends and may still report while it exits, so
// what their callback touches is never destroyed.
std::mutex& gMutex = *new std::mutex;
std::condition_variable& gCv = *new std::condition_variable;
std::deque<DbEvent>& gEvents = *new std::deque<DbEvent>;

int gFailedCarriers = 0;                          // every carrier-failed event since the process began
std::set<u16>& gChangedBouquets = *new std::set<u16>;   // ids of the bouquets-changed events (the list lives only in the call)

int RecordEvent(u32, u32 event, uintptr_t value, u32 extra, u32, u32 flag) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (event == ORXDB_EVENT_CARRIER_FAILED) ++gFailedCarriers;
    if (event == ORXDB_EVENT_BOUQUETS_CHANGED) {
        const u16* ids = reinterpret_cast<const u16*>(value);
        gChangedBouquets.insert(ids, ids + extra);
    }
    gEvents.push_back({event, value, extra, flag});
    gCv.notify_all();
    return 0;
}

// The next carrier-stored or carrier-failed event; event 0 when none came in time.
DbEvent WaitCarrierEvent() {
    std::unique_lock<std::mutex> lock(gMutex);
    auto done = [] {
        for (const DbEvent& e : gEvents) {
            if (e.ui4Event == ORXDB_EVENT_CARRIER_STORED || e.ui4Event == ORXDB_EVENT_CARRIER_FAILED) return true;
        }
        return false;
    };
    if (!gCv.wait_for(lock, std::chrono::milliseconds(kEventWaitMs), done)) return {0, 0, 0, 0};
    while (true) {
        DbEvent e = gEvents.front();
        gEvents.pop_front();
        if (e.ui4Event == ORXDB_EVENT_CARRIER_STORED || e.ui4Event == ORXDB_EVENT_CARRIER_FAILED) return e;
    }
}

// Every event up to and including the first `last` event; empty when it did not come in time.
std::vector<DbEvent> WaitEventsUntil(u32 last) {
    std::unique_lock<std::mutex> lock(gMutex);
    auto done = [last] {
        for (const DbEvent& e : gEvents) {
            if (e.ui4Event == last) return true;
        }
        return false;
    };
    std::vector<DbEvent> got;
    if (!gCv.wait_for(lock, std::chrono::milliseconds(kEventWaitMs), done)) return got;
    while (got.empty() || got.back().ui4Event != last) {
        got.push_back(gEvents.front());
        gEvents.pop_front();
    }
    return got;
}

u32 gHandle = 0;

void StartDatabase() {
    static bool started = false;
    ORXTEST_StartAcquisition(kSpeed);
    if (started) return;
    started = true;
    ORXDB_InitParams params = ORXDB_BuildInitParams(nullptr, RecordEvent, nullptr);
    ASSERT_EQ(ORXDBIF_DBInit(&params), 0u);
    ASSERT_EQ(ORXDBIF_DBOpen(0, &gHandle), 0u);
}

// Collects the tuned carrier as a scan does; the carrier event that ends it.
DbEvent CollectCarrier(u32 nitOnScan) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gEvents.clear();
    }
    EXPECT_EQ(ORXDBIF_StartCollectRequest(gHandle, 1, nitOnScan, 0), 0u);
    return WaitCarrierEvent();
}

struct Described {
    std::string name;
    std::string cls;
    unsigned pmtPid, videoPid, audioPid;
};

struct Description {
    std::map<unsigned, std::vector<unsigned>> carriers;          // tsid -> freq, sr, qam, onid
    std::map<std::pair<unsigned, unsigned>, Described> services;  // (tsid, sid)
};

// The description the generator wrote beside the network of `dir`.
Description ReadDescription(const std::string& dir = ORXTEST_SampleNetworkDir()) {
    Description d;
    std::ifstream in(dir + "/network.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "carrier") {
            unsigned freq, sr, qam, tsid, onid;
            f >> freq >> sr >> qam >> tsid >> onid;
            d.carriers[tsid] = {freq, sr, qam, onid};
        } else if (kind == "service") {
            unsigned tsid, sid;
            Described s;
            f >> tsid >> sid >> s.cls >> s.pmtPid >> s.videoPid >> s.audioPid;
            std::getline(f >> std::ws, s.name);
            d.services[{tsid, sid}] = s;
        }
    }
    return d;
}

u32 ModulationCode(unsigned qam) { return qam == 16 ? 5 : qam == 32 ? 6 : qam == 64 ? 7 : qam == 128 ? 8 : 9; }

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartDatabase();
        ORXDBIF_DBStop(gHandle, 0);
        ORXDBMGF_ResetUserDB();
        clear_tsdb();
    }
};

// The scan as the scan screen runs it: the home carrier with its NIT, then every further
// carrier the NIT lists.
void ScanSampleNetwork(const Description& expected) {
    const std::vector<unsigned>& home = expected.carriers.at(1);
    ASSERT_TRUE(ORXTEST_Tune(home[0], home[1], ModulationCode(home[2])));
    DbEvent first = CollectCarrier(1);
    ASSERT_EQ(first.ui4Event, ORXDB_EVENT_CARRIER_STORED);
    EXPECT_EQ(first.ui4Value, 0u);
    u16 listed = ORXDB_GetTotalTsFromNIT();
    EXPECT_EQ(listed, expected.carriers.size());
    std::vector<ORXDB_NitTsEntry> nit(listed);
    for (u16 i = 0; i < listed; ++i) ASSERT_EQ(ORXDB_GetNITData(i, &nit[i]), 0);
    for (const ORXDB_NitTsEntry& e : nit) {
        if (e.ui4Frequency == home[0]) continue;
        ASSERT_TRUE(ORXTEST_Tune(e.ui4Frequency, e.ui4SymbolRate, e.ui4Modulation)) << e.ui4Frequency;
        EXPECT_EQ(CollectCarrier(0).ui4Event, ORXDB_EVENT_CARRIER_STORED) << e.ui4Frequency;
    }
}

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

// The user's marks on a service, different for every service id.
struct UserMarks {
    u8 ui1Flags;    // lock and skip
    u32 ui4Fav;
    u32 ui4Genre;
    u8 ui1AudioMode;
    u8 ui1Volume;
};
UserMarks MarksOf(u16 id) {
    return {(u8)((id & 1 ? 0x20 : 0) | (id & 2 ? 0x80 : 0)), (u32)(id % 7 + 1), (u32)(0x10 << (id % 3)), (u8)(id % 3),
            (u8)(10 + id % 11)};
}

bool FindStored(u16 tpIndex, u16 id, ORXDB_ServiceInfo* out, u8* volume) {
    u16 total = 0;
    ORXDB_GetTotalNoOfDigitalServices(&total);
    for (u16 n = 0; n < total; ++n) {
        ORXDB_AudioSelection audio;
        if (ORXDB_GetServiceInfo(0, n, out) != 0 || out->ui2TpIndex != tpIndex || out->ui2ProgNo != id) continue;
        ORXDB_GetServiceAudioInfo(0, n, &audio);
        *volume = audio.ui1Volume;
        return true;
    }
    return false;
}

// The generated "changed-services" network sends another stream on the second carrier: the
// next monitoring pass of that carrier reports exactly the services added, removed and
// renamed, and every service still there keeps the user's marks.
TEST_F(ScanTest, MonitoringReportsTheChangesOfASwappedCarrierAndKeepsTheMarks) {
    const std::string variantDir = ORXTEST_SampleNetworkDir() + "/changed-services";
    Description before = ReadDescription(), after = ReadDescription(variantDir);
    ASSERT_EQ(after.carriers.size(), 3u) << "no description of the variant";
    const unsigned tsId = 2;
    const std::vector<unsigned>& home = before.carriers.at(1);
    const std::vector<unsigned>& carrier = before.carriers.at(tsId);
    ASSERT_TRUE(ORXTEST_Tune(home[0], home[1], ModulationCode(home[2])));
    ASSERT_EQ(CollectCarrier(1).ui4Event, ORXDB_EVENT_CARRIER_STORED);
    ASSERT_TRUE(ORXTEST_Tune(carrier[0], carrier[1], ModulationCode(carrier[2])));
    DbEvent stored = CollectCarrier(0);
    ASSERT_EQ(stored.ui4Event, ORXDB_EVENT_CARRIER_STORED);
    u16 tpIndex = (u16)stored.ui4Value;

    u16 total = 0;
    ORXDB_GetTotalNoOfDigitalServices(&total);
    u32 pmtPid = ORXDB_NO_PID;
    for (u16 n = 0; n < total; ++n) {
        ORXDB_ServiceInfo svc;
        ASSERT_EQ(ORXDB_GetServiceInfo(0, n, &svc), 0);
        if (svc.ui2TpIndex != tpIndex) continue;
        UserMarks m = MarksOf(svc.ui2ProgNo);
        svc.ui1Flags62 = (u8)((svc.ui1Flags62 & ~0xA0) | m.ui1Flags);
        svc.ui4FavBits = m.ui4Fav;
        svc.ui4GenreBits = m.ui4Genre;
        svc.ui1AudioMode = m.ui1AudioMode;
        pmtPid = svc.ui2PmtPid;
        ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, n, &svc), 0);
        ORXDB_AudioSelection audio;
        ASSERT_EQ(ORXDB_GetServiceAudioInfo(0, n, &audio), 0);
        audio.ui1Volume = m.ui1Volume;
        ASSERT_EQ(ORXDB_SetServiceAudioInfo(0, n, &audio), 0);
    }

    // What the descriptions say changed on the carrier.
    std::multiset<std::pair<u32, u32>> expected;
    for (const auto& [key, d] : before.services) {
        if (key.first != tsId) continue;
        auto now = after.services.find(key);
        if (now == after.services.end()) expected.insert({6, key.second});
        else if (now->second.name != d.name) expected.insert({9, key.second});
    }
    for (const auto& [key, d] : after.services) {
        if (key.first == tsId && !before.services.count(key)) expected.insert({5, key.second});
    }
    ASSERT_EQ(expected.size(), 3u) << "the variant adds, removes and renames one service each";

    ASSERT_EQ(ORXSIM_NetworkLoad(variantDir.c_str()), 0);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gEvents.clear();
    }
    ASSERT_EQ(ORXDBIF_StartTsMonitoring(gHandle, pmtPid, tpIndex), 0u);
    std::vector<DbEvent> pass = WaitEventsUntil(10);
    ORXDBIF_StopTsMonitoring(gHandle);
    ORXSIM_NetworkLoad(ORXTEST_SampleNetworkDir().c_str());
    ASSERT_FALSE(pass.empty()) << "no monitoring pass reported changes";
    std::multiset<std::pair<u32, u32>> reported;
    for (const DbEvent& e : pass) {
        // Event 10 ends the pass; bouquet changes of the variant's BAT may come meanwhile,
        // from the bouquet monitoring.
        if (e.ui4Event == 10 || e.ui4Event == ORXDB_EVENT_BOUQUETS_CHANGED || e.ui4Event == ORXDB_EVENT_BOUQUETS_DELETED) {
            continue;
        }
        reported.insert({e.ui4Event, e.ui4Extra});
        EXPECT_EQ(e.ui4Value, tpIndex);
    }
    EXPECT_EQ(reported, expected);

    for (const auto& [key, d] : after.services) {
        if (key.first != tsId) continue;
        ORXDB_ServiceInfo svc;
        u8 volume = 0;
        ASSERT_TRUE(FindStored(tpIndex, (u16)key.second, &svc, &volume)) << d.name;
        EXPECT_EQ(std::string(svc.acName, strnlen(svc.acName, ORXDB_NAME_LEN)), d.name);
        bool stays = before.services.count(key) != 0;
        UserMarks m = stays ? MarksOf((u16)key.second) : UserMarks{0, 0, 0, 0, 9};
        EXPECT_EQ(svc.ui1Flags62 & 0xA0, m.ui1Flags) << d.name << ": lock and skip";
        EXPECT_EQ(svc.ui4FavBits, m.ui4Fav) << d.name;
        if (stays) {
            EXPECT_EQ(svc.ui4GenreBits, m.ui4Genre) << d.name;
        }
        EXPECT_EQ(svc.ui1AudioMode, m.ui1AudioMode) << d.name;
        EXPECT_EQ(volume, m.ui1Volume) << d.name;
    }
    for (const auto& [key, d] : before.services) {
        ORXDB_ServiceInfo svc;
        u8 volume = 0;
        if (key.first == tsId && !after.services.count(key)) {
            EXPECT_FALSE(FindStored(tpIndex, (u16)key.second, &svc, &volume)) << d.name << " is gone";
        }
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
    // Time for any late delivery of the failed collection to report it again.
    usleep(300 * 1000);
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
