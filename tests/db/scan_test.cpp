// A NIT scan of the bundled sample network through the real demux path: the home carrier's
// collection reads the NIT, every other carrier it lists is tuned and collected, and the
// store then holds exactly the carriers and services the generator describes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <cstring>

#include "db/collection.h"
#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/records.h"
#include "db/si_parse.h"
#include "db/user_db.h"
#include "support/acquisition_env.h"

namespace {

const double kSpeed = 20.0;
const int kEventWaitMs = 60000;

struct DbEvent {
    u32 ui4Event;
    uintptr_t ui4Value;
};

std::mutex gMutex;
std::condition_variable gCv;
std::deque<DbEvent> gEvents;

int RecordEvent(u32, u32 event, uintptr_t value, u32, u32, u32) {
    std::lock_guard<std::mutex> lock(gMutex);
    gEvents.push_back({event, value});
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
    if (!gCv.wait_for(lock, std::chrono::milliseconds(kEventWaitMs), done)) return {0, 0};
    while (true) {
        DbEvent e = gEvents.front();
        gEvents.pop_front();
        if (e.ui4Event == ORXDB_EVENT_CARRIER_STORED || e.ui4Event == ORXDB_EVENT_CARRIER_FAILED) return e;
    }
}

u32 gHandle = 0;

void StartDatabase() {
    static bool started = false;
    ORXTEST_StartAcquisition(kSpeed);
    if (started) return;
    started = true;
    ORXDB_InitParams params = {};
    params.pfDbCallback = RecordEvent;
    params.ui1EpgDays = 7;
    params.ui1Switches = 0x01;
    params.ui4ServiceCapacity = ORXDB_SERVICE_CAPACITY;
    params.ui4SdtMonitoring = 1;
    params.ui4NitMonitoring = 1;
    params.ui1NetworkFilter = ORXDB_NETWORK_ANY;
    params.ui1BouquetCapacity = 35;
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

Description ReadDescription() {
    Description d;
    std::ifstream in(ORXTEST_SampleNetworkDir() + "/network.txt");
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

TEST_F(ScanTest, NitScanStoresExactlyTheGeneratedNetwork) {
    Description expected = ReadDescription();
    ASSERT_EQ(expected.carriers.size(), 3u) << "no network description";
    const std::vector<unsigned>& home = expected.carriers.at(1);
    ASSERT_TRUE(ORXTEST_Tune(home[0], home[1], ModulationCode(home[2])));
    DbEvent first = CollectCarrier(1);
    ASSERT_EQ(first.ui4Event, ORXDB_EVENT_CARRIER_STORED);
    EXPECT_EQ(first.ui4Value, 0u);

    // Every further carrier of the NIT, as the scan screen tunes them.
    u16 listed = ORXDB_GetTotalTsFromNIT();
    EXPECT_EQ(listed, expected.carriers.size());
    std::vector<ORXDB_NitTsEntry> nit(listed);
    for (u16 i = 0; i < listed; ++i) ASSERT_EQ(ORXDB_GetNITData(i, &nit[i]), 0);
    for (const ORXDB_NitTsEntry& e : nit) {
        if (e.ui4Frequency == home[0]) continue;
        ASSERT_TRUE(ORXTEST_Tune(e.ui4Frequency, e.ui4SymbolRate, e.ui4Modulation)) << e.ui4Frequency;
        EXPECT_EQ(CollectCarrier(0).ui4Event, ORXDB_EVENT_CARRIER_STORED) << e.ui4Frequency;
    }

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
}

}  // namespace
