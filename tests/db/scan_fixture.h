// Shared by the tests that scan the bundled sample network through the real demux path: a
// database instance started once per process whose callback records every event, the scan as
// the scan screen runs it, and the description the generator wrote beside the network.
#ifndef ORX_TESTS_DB_SCAN_FIXTURE_H
#define ORX_TESTS_DB_SCAN_FIXTURE_H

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
#include "support/wait_until.h"
#include "tools/sample_network.h"

// A namespace of its own: the tests that include this have helpers of the same names.
namespace orxtest_scan {

constexpr double kSpeed = 20.0;
constexpr int kEventWaitMs = 60000;

struct DbEvent {
    u32 ui4Event;
    uintptr_t ui4Value;
    u32 ui4Extra;
    u32 ui4Flag;
};

// The database tasks run until the process ends and may still report while it exits, so
// what their callback touches is never destroyed.
inline std::mutex& gMutex = *new std::mutex;
inline std::condition_variable& gCv = *new std::condition_variable;
inline std::deque<DbEvent>& gEvents = *new std::deque<DbEvent>;

inline int gFailedCarriers = 0;                          // every carrier-failed event since the process began
inline std::set<u16>& gChangedBouquets = *new std::set<u16>;   // ids of the bouquets-changed events (the list lives only in the call)

inline int RecordEvent(u32, u32 event, uintptr_t value, u32 extra, u32, u32 flag) {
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
inline DbEvent WaitCarrierEvent() {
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
inline std::vector<DbEvent> WaitEventsUntil(u32 last) {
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

inline u32 gHandle = 0;

// Once for the program: the scan and EIT tests share this start, its handle and its callback.
inline bool gbDatabaseStarted = false;
inline void StartDatabase() {
    ORXTEST_StartAcquisition(kSpeed);
    if (gbDatabaseStarted) return;
    gbDatabaseStarted = true;
    ORXDB_InitParams params = ORXDB_BuildInitParams(nullptr, RecordEvent, nullptr);
    ASSERT_EQ(ORXDBIF_DBInit(&params), 0u);
    ASSERT_EQ(ORXDBIF_DBOpen(0, &gHandle), 0u);
}

// Collects the tuned carrier as a scan does; the carrier event that ends it.
inline DbEvent CollectCarrier(u32 nitOnScan) {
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
inline Description ReadDescription(const std::string& dir = ORXTEST_SampleNetworkDir()) {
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

inline u32 ModulationCode(unsigned qam) { return qam == 16 ? 5 : qam == 32 ? 6 : qam == 64 ? 7 : qam == 128 ? 8 : 9; }

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartDatabase();
        ORXDBIF_DBStop(gHandle, 0);
        ORXDBMGF_ResetUserDB();
        clear_tsdb();
    }
    // The shared database runs on after a test: nothing of its collection or of the monitoring
    // a collection started (the BAT's above all) goes on writing into the other tests' lists.
    void TearDown() override {
        ORXDBIF_StopCollectRequest(gHandle);
        ORXDBIF_StopTsMonitoring(gHandle);
        ORXDBMGR_StopBATMonitoring((u32)ORXDBMGR_GetIndexFromInstanceHndl(gHandle));
        ORXDBIF_DBStop(gHandle, 0);
    }
};

// The scan as the scan screen runs it: the home carrier with its NIT, then every further
// carrier the NIT lists.
inline void ScanSampleNetwork(const Description& expected) {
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

}  // namespace orxtest_scan

#endif
