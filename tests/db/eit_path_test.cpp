// EIT collection over the whole acquisition path: the sample network's home carrier replays
// through the simulated demux, the section-receive task hands the EIT sections up, the
// table manager delivers them to the database instance's EIT tasks, and the store then holds
// every service's present and following events and its schedule.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/event_query.h"
#include "db/records.h"
#include "si/time_manager.h"
#include "support/acquisition_env.h"

namespace {

const double kSpeed = 20.0;
const u16 kHomeTsId = 1;
const u16 kHomeServices[] = {1, 2, 3, 101, 102};
const char* const kHomeNames[] = {"Orvex One", "Orvex Two", "Orvex News", "Orvex Radio", "Classic FM"};

void StoreHomeCarrier() {
    ORXDB_TransponderInfo tp = {};
    tp.ui4Frequency = 306000;
    tp.ui4SymbolRate = 6875;
    tp.ui1Modulation = 7;
    tp.ui2TsId = kHomeTsId;
    tp.ui2OrigNetworkId = 0x1001;
    tp.ui4DeliverySystem = 2;
    ORXDB_ServiceInfo services[5] = {};
    for (u32 n = 0; n < 5; ++n) {
        services[n].ui2ProgNo = kHomeServices[n];
        services[n].ui1ServiceClass = kHomeServices[n] > 100 ? 1 : 0;
    }
    ASSERT_EQ(ORXDB_AppendTransponder(&tp, services, 5), 0);
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

bool HasPresentAndFollowing(u32 handle, u16 sid) {
    ORXEIT_EventInfo p = {}, f = {};
    bool ok = ORXEIT_GetCurrentEventInfo((i32)handle, sid, kHomeTsId, &p) == 0 &&
              ORXEIT_GetNextEventInfo((i32)handle, sid, kHomeTsId, &f) == 0;
    ORXEIT_ReleaseEventInfo(&p);
    ORXEIT_ReleaseEventInfo(&f);
    return ok;
}

}  // namespace

TEST(EitPathTest, SampleNetworkEventsReachTheStore) {
    ORXTEST_StartAcquisition(kSpeed);
    ORXDB_InitParams params = {};
    params.ui1EpgDays = 7;
    params.ui4ServiceCapacity = ORXDB_SERVICE_CAPACITY;
    params.ui1NetworkFilter = ORXDB_NETWORK_ANY;
    params.ui1BouquetCapacity = 35;
    params.ui4BatGenre = 1;
    ASSERT_EQ(ORXDBIF_DBInit(&params), 0u);
    u32 handle = 0;
    ASSERT_EQ(ORXDBIF_DBOpen(0, &handle), 0u);
    StoreHomeCarrier();
    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    i32 tot = -1;
    ASSERT_EQ(ORXDBIF_TotOpen(0, &tot), 0u);
    ASSERT_EQ(ORXDBIF_TotStart(tot), 0u);
    ASSERT_TRUE(WaitFor([] { return ORXTOTMGR_GetTdtTotStaus(0) == 1; }, 60)) << "no TDT";

    ASSERT_EQ(ORXDBMGR_StartEITCollection(handle), 0u);
    ASSERT_TRUE(WaitFor(
        [&] {
            for (u16 sid : kHomeServices) {
                if (!HasPresentAndFollowing(handle, sid)) return false;
            }
            return true;
        },
        90))
        << "present/following incomplete";

    // The schedule covers the seven days: the window of the sixth day from now holds events.
    // A schedule request that timed out (a loaded machine) rests until the next start, so
    // the collection is started again then.
    for (u32 n = 0; n < 5; ++n) {
        u16 sid = kHomeServices[n];
        for (int attempt = 0; attempt < 3 && ORXDBMGR_GetInstance(0)->ui4EitSchRequest == ORXTABLE_NO_ID; ++attempt) {
            ORXDBMGR_StopEITCollection(handle);
            WaitFor([] { return gstCntlStruct.stShared.ui4EitState == ORXDB_STATE_STOPPED; }, 10);
            ORXDBMGR_StartEITCollection(handle);
            WaitFor([&] { return HasPresentAndFollowing(handle, sid); }, 60);
        }
        ASSERT_TRUE(WaitFor(
            [&] {
                ORXEIT_EventList late;
                bool ok = ORXEIT_GetEventListbyTime((i32)handle, sid, kHomeTsId, 6 * 86400, 7200, 0, &late) == 0 &&
                          late.ui2Count > 0;
                ORXEIT_ReleaseEventList(&late);
                return ok;
            },
            90))
            << "no schedule six days ahead for " << sid;

        // A two-hour window: back-to-back programmes of the service, ids rising, in order.
        auto list = std::make_unique<ORXEIT_EventList>();
        ASSERT_EQ(ORXEIT_GetEventListbyTime((i32)handle, sid, kHomeTsId, 2 * 3600, 7200, 0, list.get()), 0u);
        ASSERT_GE(list->ui2Count, 1);
        for (u16 k = 0; k < list->ui2Count; ++k) {
            const ORXEIT_EventInfo& e = list->astEvents[k];
            EXPECT_EQ(std::string(e.acName), std::string(kHomeNames[n]) + " programme " + std::to_string(e.ui2EventId));
            ASSERT_NE(e.pu1ShortText, nullptr);
            EXPECT_EQ(std::string((const char*)e.pu1ShortText),
                      "Episode " + std::to_string(e.ui2EventId) + " on " + kHomeNames[n] + ".");
            if (k == 0) continue;
            const ORXEIT_EventInfo& before = list->astEvents[k - 1];
            EXPECT_EQ(e.ui2EventId, before.ui2EventId + 1);
            EXPECT_EQ(e.stStart.i4Hour * 60 + e.stStart.i4Minute, before.stEnd.i4Hour * 60 + before.stEnd.i4Minute);
        }
        ORXEIT_ReleaseEventList(list.get());
    }

    // A stop empties the store.
    ASSERT_EQ(ORXDBMGR_StopEITCollection(handle), 0u);
    EXPECT_TRUE(WaitFor([&] { return !HasPresentAndFollowing(handle, kHomeServices[0]); }, 30));
}
