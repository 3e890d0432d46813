// EIT collection over the whole acquisition path: the sample network's home carrier (or a
// real capture) replays through the simulated demux, the section-receive task hands the EIT
// sections up, the table manager delivers them to the database instance's EIT tasks, and the
// store then holds every service's present and following events and its schedule.
//
// The present/following worker passes over a repetition of the section last taken into a
// slot: the store stays exactly as a parse would leave it, a changed section is stored, and
// once the purge or an emptying has touched the slots the same section fills them again.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/eit_collection.h"
#include "db/event_query.h"
#include "db/records.h"
#include "epg_fixture.h"
#include "db/scan_fixture.h"
#include "platform/chipsim/dmx_sim.h"
#include "platform/os/memory.h"
#include "platform/os/queue.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/table_internal.h"
#include "si/time_manager.h"
#include "support/acquisition_env.h"
#include "support/si_sections.h"
#include "support/test_data.h"
#include "support/tshark.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;
const std::chrono::milliseconds kPoll = 100ms;
const double kSpeed = 20.0;
const u16 kHomeTsId = 1;
const i32 kSampleOffset = 5 * 3600 + 30 * 60;   // the sample network's TOT: +05:30
const u16 kHomeServices[] = {1, 2, 3, 101, 102};
const char* const kHomeNames[] = {"Orvex One", "Orvex Two", "Orvex News", "Orvex Radio", "Classic FM"};

// One carrier of the home frequency with the services; those above 100 are radio.
void StoreCarrier(u16 tsId, u16 onId, const std::vector<u16>& serviceIds) {
    ORXDB_TransponderInfo tp = {};
    tp.ui4Frequency = 306000;
    tp.ui4SymbolRate = 6875;
    tp.ui1Modulation = 7;
    tp.ui2TsId = tsId;
    tp.ui2OrigNetworkId = onId;
    tp.ui4DeliverySystem = 2;
    std::vector<ORXDB_ServiceInfo> services(serviceIds.size());
    for (size_t n = 0; n < serviceIds.size(); ++n) {
        services[n].ui2ProgNo = serviceIds[n];
        services[n].ui1ServiceClass = serviceIds[n] > 100 && serviceIds[n] < 1000 ? 1 : 0;
    }
    ASSERT_EQ(ORXDB_AppendTransponder(&tp, services.data(), (u16)services.size()), 0);
}

// The database of the scan tests (7 EPG days, opened on demux 0): one start per program, which
// the scan tests share, so that neither starts it again over the other's handle and callback.
void OpenEpgDatabase(u32* handle) {
    ASSERT_NO_FATAL_FAILURE(orxtest_scan::StartDatabase());
    *handle = orxtest_scan::gHandle;
}

// The TOT instance stays open and started for the program: the manager has two, and a repeated
// run would take both.
void StartTot() {
    static i32 tot = -1;
    if (tot >= 0) return;
    ASSERT_EQ(ORXDBIF_TotOpen(0, &tot), 0u);
    ASSERT_EQ(ORXDBIF_TotStart(tot), 0u);
}

// Stops the EIT collection (which empties the store).
void StopCollection(u32 handle) {
    ORXDBMGR_StopEITCollection(handle);
    ORXTEST_WaitUntil(
        [] { return __atomic_load_n(&gstCntlStruct.stShared.ui4EitState, __ATOMIC_ACQUIRE) != ORXDB_STATE_COLLECTING; },
        10s, kPoll);
}

// Stops the EIT collection and starts it again, as the box's next service switch would.
void RestartCollection(u32 handle) {
    StopCollection(handle);
    ORXDBMGR_StartEITCollection(handle);
}

bool HasPresentAndFollowing(u32 handle, u16 sid) {
    ORXEIT_EventInfo p = {}, f = {};
    bool ok = ORXEIT_GetCurrentEventInfo((i32)handle, sid, kHomeTsId, &p) == 0 &&
              ORXEIT_GetNextEventInfo((i32)handle, sid, kHomeTsId, &f) == 0;
    ORXEIT_ReleaseEventInfo(&p);
    ORXEIT_ReleaseEventInfo(&f);
    return ok;
}

// The database is shared with the scan tests of this program: a collection left running
// would hold the demux and the database's tasks through their scans.
class EitPathTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (orxtest_scan::gbDatabaseStarted) StopCollection(orxtest_scan::gHandle);
    }
};

}  // namespace

TEST_F(EitPathTest, SampleNetworkEventsReachTheStore) {
    ORXTEST_StartAcquisition(kSpeed);
    u32 handle = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEpgDatabase(&handle));
    ASSERT_NO_FATAL_FAILURE(StoreCarrier(kHomeTsId, 0x1001, std::vector<u16>(std::begin(kHomeServices), std::end(kHomeServices))));
    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    ASSERT_NO_FATAL_FAILURE(StartTot());
    // The clock and the local offset of this network, not those an earlier test's stream left:
    // events stored under another offset would come out of order.
    ORXTOTMGR_SetDefaultOffset(0);
    ASSERT_TRUE(ORXTEST_WaitUntil(
        [] { return ORXTOTMGR_GetTdtTotStaus(0) == 1 && ORXTOTMGR_GetDefaultOffset() == kSampleOffset; }, 60s, kPoll))
        << "no TDT/TOT of the sample network";

    ASSERT_EQ(ORXDBMGR_StartEITCollection(handle), 0u);
    ASSERT_TRUE(ORXTEST_WaitUntil(
        [&] {
            for (u16 sid : kHomeServices) {
                if (!HasPresentAndFollowing(handle, sid)) return false;
            }
            return true;
        },
        90s, kPoll))
        << "present/following incomplete";

    // The schedule covers the seven days: the windows two hours and six days from now hold
    // events (their sections come in the carousel's order, so the test waits for both).
    // A schedule request that timed out (a machine loaded for seconds) rests until the next
    // start, which the test then makes as the box's next service switch would; sections lost
    // on the way come again with the carousel's next round.
    auto scheduleRested = [&] {
        ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(handle);
        return inst && __atomic_load_n(&inst->ui4EitSchRequest, __ATOMIC_ACQUIRE) == ORXTABLE_NO_ID;
    };
    for (u32 n = 0; n < 5; ++n) {
        u16 sid = kHomeServices[n];
        auto hasEventsAt = [&](u32 offset) {
            ORXEIT_EventList window;
            bool ok = ORXEIT_GetEventListbyTime((i32)handle, sid, kHomeTsId, offset, 7200, 0, &window) == 0 &&
                      window.ui2Count > 0;
            ORXEIT_ReleaseEventList(&window);
            return ok;
        };
        auto scheduled = [&] { return hasEventsAt(2 * 3600) && hasEventsAt(6 * 86400); };
        bool collected = false;
        for (int second = 0; second < 90 && !collected; ++second) {
            collected = ORXTEST_WaitUntil(scheduled, 1s, kPoll);
            if (!collected && scheduleRested()) RestartCollection(handle);
        }
        ASSERT_TRUE(collected) << "no schedule two hours and six days ahead for " << sid;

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
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return !HasPresentAndFollowing(handle, kHomeServices[0]); }, 30s, kPoll));
}

namespace {

const char kCapture[] = "fr-dvbt-multi4-si.ts";
const u16 kCaptureTsId = 4;
const i32 kCaptureOffset = 3600;    // the capture's TOT: FRA, +01:00
const u32 kCaptureFirstTdt = 1548161469u;   // 2019-01-22 12:51:09 UTC

// id, UTC start, duration, name, short text, extended text: one event as the store must hold it.
typedef std::tuple<unsigned, u32, u32, std::string, std::string, std::string> EventRow;

std::string TextOf(const u8* p, u32 n) { return p ? std::string((const char*)p, n) : std::string(); }

EventRow OurRow(const ORXEIT_EventSlot& e) {
    return {e.ui2EventId, e.ui4Start - (u32)kCaptureOffset, e.ui4End - e.ui4Start,
            std::string(e.acName, strnlen(e.acName, ORXEIT_NAME_LEN)), TextOf(e.pu1ShortText, e.ui1ShortLength),
            TextOf(e.pu1ExtText, e.ui2ExtLength)};
}

// What the store keeps of tshark's event: the name cut to its field, no short text that only
// repeats the name, the extended parts joined in descriptor_number order with the first
// part's character-table selector only.
EventRow TheirRow(const TsharkEitEvent& e) {
    std::string name = e.name.substr(0, strnlen(e.name.c_str(), ORXEIT_NAME_LEN - 1));
    std::string shortText = e.shortText == e.nameSelector + e.name ? std::string() : e.shortText;
    std::vector<TsharkEitText> parts = e.extended;
    std::stable_sort(parts.begin(), parts.end(),
                     [](const TsharkEitText& a, const TsharkEitText& b) { return a.number < b.number; });
    std::string extended;
    for (size_t i = 0; i < parts.size(); ++i) extended += (i == 0 ? parts[i].selector : std::string()) + parts[i].text;
    return {e.id, e.startUtc, e.duration, name, shortText, extended.substr(0, ORXEIT_EXT_TEXT_MAX)};
}

struct ServiceEvents {
    std::vector<EventRow> pf[2];   // present, following: none or one
    std::vector<EventRow> schedule;
};
typedef std::map<unsigned, ServiceEvents> EventsByService;

// tshark's view of what collection keeps: the last good p/f section of each number, and every
// schedule event of a good section once (by start and id), in order of start.
EventsByService Expected(const std::vector<TsharkEitSection>& sections) {
    EventsByService out;
    std::map<std::tuple<unsigned, u32, unsigned>, EventRow> schedule;
    for (const TsharkEitSection& s : sections) {
        if (!s.crcGood || s.tsId != kCaptureTsId) continue;
        if (s.tableId == 0x4E && s.number < 2) {
            out[s.serviceId].pf[s.number].clear();
            if (!s.events.empty()) out[s.serviceId].pf[s.number].push_back(TheirRow(s.events[0]));
        } else if (s.tableId >= 0x50 && s.tableId <= 0x51) {
            for (const TsharkEitEvent& e : s.events) schedule.emplace(std::make_tuple(s.serviceId, e.startUtc, e.id), TheirRow(e));
        }
    }
    for (auto& [key, row] : schedule) out[std::get<0>(key)].schedule.push_back(row);
    return out;
}

// The store's events of the services, schedule lists checked for start order.
EventsByService Ours(const EventsByService& services, bool* sorted) {
    EventsByService out;
    *sorted = true;
    ORXOS_MutexGuard lock(ORXEIT_GetEpgMutex(0));
    for (auto& [sid, unused] : services) {
        const ORXEIT_ServiceEpg* r = ORXEIT_GetServiceEpg(ORXDB_GetServiceIndex(0, (u16)sid, kCaptureTsId));
        if (!r) continue;
        ServiceEvents& e = out[sid];
        if (r->ui1PresentValid) e.pf[0].push_back(OurRow(r->stPresent));
        if (r->ui1FollowingValid) e.pf[1].push_back(OurRow(r->stFollowing));
        for (u32 t = 0; t < ORXEIT_GetScheduleTableCount(); ++t) {
            for (const ORXEIT_EventNode* n = r->apstSchedule[t]; n; n = n->pstNext) {
                if (n->pstNext && n->pstNext->stEvent.ui4Start < n->stEvent.ui4Start) *sorted = false;
                e.schedule.push_back(OurRow(n->stEvent));
            }
        }
        std::sort(e.schedule.begin(), e.schedule.end(), [](const EventRow& a, const EventRow& b) {
            return std::make_tuple(std::get<1>(a), std::get<0>(a)) < std::make_tuple(std::get<1>(b), std::get<0>(b));
        });
    }
    return out;
}

// Schedule events that end while the capture's clock runs may or may not have been kept;
// they leave both sides. Those that ended before it are never kept.
void DropClockEdge(EventsByService& events, u32 firstUtc, u32 lastUtc, bool expected) {
    for (auto& [sid, e] : events) {
        std::vector<EventRow> kept;
        for (const EventRow& row : e.schedule) {
            u32 end = std::get<1>(row) + std::get<2>(row);
            if (end > lastUtc || (!expected && end < firstUtc)) kept.push_back(row);
        }
        e.schedule = kept;
    }
}

bool operator==(const ServiceEvents& a, const ServiceEvents& b) {
    return a.pf[0] == b.pf[0] && a.pf[1] == b.pf[1] && a.schedule == b.schedule;
}

std::string Describe(const EventsByService& events) {
    std::string out;
    for (auto& [sid, e] : events) {
        out += "service " + std::to_string(sid) + ": p/f";
        for (const auto& slot : e.pf)
            for (const EventRow& r : slot) out += " " + std::to_string(std::get<0>(r)) + "@" + std::to_string(std::get<1>(r));
        out += ", schedule";
        for (const EventRow& r : e.schedule) out += " " + std::to_string(std::get<0>(r)) + "@" + std::to_string(std::get<1>(r));
        out += "\n";
    }
    return out;
}

u32 Backlog(ORXOS_TaskHandle task) { return task ? ORXOS_MessageCount(ORXOS_GetMsgQId(task)) : 0; }

// The EIT tasks' queues have room for a carousel's burst: below a quarter of their depth.
bool EitQueuesHaveRoom(u32 handle) {
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance((u32)ORXDBMGR_GetIndexFromInstanceHndl(handle));
    return !inst || (Backlog(inst->hEitRouterTask) <= ORXDBMGR_QUEUE_DEPTH / 4 &&
                     Backlog(inst->hEitPfTask) <= ORXDBMGR_QUEUE_DEPTH / 4 &&
                     Backlog(inst->hEitSchTask) <= ORXDBMGR_EIT_SCHEDULE_QUEUE_DEPTH / 4);
}

u32 EpgPoolUsed() {
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_EPG, &st);
    return st.ui4Used;
}

}  // namespace

TEST_F(EitPathTest, RealCaptureEventsMatchTshark) {
    std::string tshark = TsharkFind();
    ORXTEST_NEED(!tshark.empty(), "tshark is not installed (Debian package tshark, see scripts/install-deps.sh)");
    std::string path = SiCapturePath(kCapture);
    ORXTEST_NEED(!path.empty(), std::string(kCapture) + " not found beside the project");
    std::vector<TsharkEitSection> theirs;
    std::string error;
    ASSERT_TRUE(TsharkReadEit(tshark, path, &theirs, &error)) << error;

    // The capture's one damaged section, found by its CRC; tshark does not find it good.
    std::vector<std::vector<u8>> damaged;
    for (const std::vector<u8>& s : SiCaptureSections(path, 0x12)) {
        if (ORXSIM_Crc32(s.data(), s.size()) != 0) damaged.push_back(s);
    }
    ASSERT_EQ(damaged.size(), 1u);
    const std::vector<u8>& bad = damaged[0];
    EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(), [&](const TsharkEitSection& s) {
        return !s.crcGood && s.tableId == bad[0] && s.serviceId == ((bad[3] << 8) | bad[4]) &&
               s.version == ((bad[5] >> 1) & 0x1F) && s.number == bad[6];
    })) << "tshark flags the damaged section";

    EventsByService expected = Expected(theirs);
    ASSERT_EQ(expected.size(), 5u) << "the five services of the capture's own transport stream";
    std::vector<u16> sids;
    for (auto& [sid, unused] : expected) sids.push_back((u16)sid);

    // The stream is stopped: the capture alone reaches the demux. A first pass sets the clock
    // and the local offset; EIT collection then takes a second pass.
    ORXTEST_StartAcquisition(kSpeed);
    u32 handle = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEpgDatabase(&handle));
    ORXSIM_DmxSetStreamEnabled(0);   // after the database's start, which sets the replay going
    ASSERT_NO_FATAL_FAILURE(StoreCarrier(kCaptureTsId, 0x20FA, sids));
    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    ASSERT_NO_FATAL_FAILURE(StartTot());
    ORXTOTMGR_SetDefaultOffset(0);
    ASSERT_TRUE(ORXTEST_InjectCapture(kCapture));
    ASSERT_TRUE(ORXTEST_WaitUntil(
        [] { return ORXTOTMGR_GetTdtTotStaus(0) == 1 && ORXTOTMGR_GetDefaultOffset() == kCaptureOffset; }, 30s, kPoll))
        << "no TDT/TOT from the capture";

    u32 poolBefore = EpgPoolUsed();
    // Both requests (present/following and schedule) have their demux filters before the pass.
    u32 filters = ORXSIM_DmxFilterCount(0);
    ASSERT_EQ(ORXDBMGR_StartEITCollection(handle), 0u);
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return ORXSIM_DmxFilterCount(0) >= filters + 2; }, 30s, kPoll));
    ORXSIM_DmxStats before = {}, after = {};
    ORXSIM_DmxGetStats(0, &before);

    // The capture is fed no faster than the EIT tasks drain it, as a broadcast's EIT rate is
    // one its receiver keeps up with. A loaded machine may still lose sections (a full channel
    // buffer or worker queue) as a box does; they come back with the next round of the
    // carousel, here another pass of the capture, which follows within the requests' time-out
    // as a carousel does. A request that timed out all the same (the schedule then rests until
    // the next start) has lost its demux filter; the collection starts again before the pass.
    EventsByService ours;
    bool sorted = true;
    EventsByService want;
    auto collected = [&] {
        u32 lastUtc = ORXTOTMGR_GetsysTimWithoutOffsetInSec() + 5;
        ours = Ours(expected, &sorted);
        want = expected;
        DropClockEdge(ours, kCaptureFirstTdt, lastUtc, false);
        DropClockEdge(want, kCaptureFirstTdt, lastUtc, true);
        return ours == want;
    };
    auto requestsRunning = [&] { return ORXSIM_DmxFilterCount(0) >= filters + 2; };
    u32 passes = 0;
    bool complete = false;
    while (!complete && passes < 5) {
        if (!requestsRunning()) {
            RestartCollection(handle);
            ASSERT_TRUE(ORXTEST_WaitUntil(requestsRunning, 30s, kPoll));
        }
        ASSERT_TRUE(ORXTEST_InjectCapture(kCapture, [handle] { return EitQueuesHaveRoom(handle); }));
        ++passes;
        complete = ORXTEST_WaitUntil(collected, 3s, kPoll);
    }
    if (!complete) complete = ORXTEST_WaitUntil(collected, 30s, kPoll);
    ORXSIM_DmxGetStats(0, &after);
    EXPECT_EQ(after.ui8CrcDropped - before.ui8CrcDropped, passes) << "the damaged section is dropped by the demux";
    EXPECT_TRUE(sorted) << "schedule lists in order of start";
    size_t scheduled = 0;
    for (auto& [sid, e] : want) {
        SCOPED_TRACE(sid);
        EXPECT_EQ(ours[sid].pf[0], e.pf[0]) << "present";
        EXPECT_EQ(ours[sid].pf[1], e.pf[1]) << "following";
        EXPECT_EQ(ours[sid].schedule, e.schedule);
        scheduled += e.schedule.size();
    }
    EXPECT_GT(scheduled, 200u);
    if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << passes << " passes, " << after.ui8OverflowDropped - before.ui8OverflowDropped
                      << " sections lost to full channels\nours:\n" << Describe(ours) << "tshark:\n" << Describe(want);
    }

    ASSERT_EQ(ORXDBMGR_StopEITCollection(handle), 0u);
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return EpgPoolUsed() == poolBefore; }, 30s, kPoll))
        << "the store gives back every block";
}

// Starts and stops posted back to back race the router's stop against the workers' starts:
// the request ids are read and written by both under one lock, and however the tasks
// interleave, once the last stop is through no EIT request of the instance is left running.
TEST_F(EitPathTest, RacingStartsAndStopsLeaveNoRequestRunning) {
    u32 handle = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEpgDatabase(&handle));
    ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance((u32)ORXDBMGR_GetIndexFromInstanceHndl(handle));
    ASSERT_NE(inst, nullptr);
    StopCollection(handle);
    auto drained = [inst] {
        return Backlog(inst->hEitRouterTask) == 0 && Backlog(inst->hEitPfTask) == 0 && Backlog(inst->hEitSchTask) == 0;
    };
    ASSERT_TRUE(ORXTEST_WaitUntil(drained, 10s, kPoll));
    const u32 filters = ORXSIM_DmxFilterCount(0);

    std::thread stopper([handle] {
        for (int i = 0; i < 200; ++i) ORXDBMGR_StopEITCollection(handle);
    });
    for (int i = 0; i < 200; ++i) ORXDBMGR_StartEITCollection(handle);
    stopper.join();
    // A full queue drops a post: the last stop goes once the queues have room again.
    ASSERT_TRUE(ORXTEST_WaitUntil(drained, 10s, kPoll));
    ORXDBMGR_StartEITCollection(handle);
    StopCollection(handle);
    ASSERT_TRUE(ORXTEST_WaitUntil(drained, 10s, kPoll));
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return ORXSIM_DmxFilterCount(0) == filters; }, 10s, kPoll))
        << ORXSIM_DmxFilterCount(0) - filters << " filter(s) of a request made after the stop";
    ORXOS_MutexGuard lock(inst->pstEpgMutex);
    EXPECT_EQ(inst->ui4EitPfRequest, ORXTABLE_NO_ID);
    EXPECT_EQ(inst->ui4EitSchRequest, ORXTABLE_NO_ID);
}

// The application stops the extended-description request of the shared block once its text
// came: stopped and deleted, its id forgotten, and a second stop has nothing to do.
TEST_F(EitPathTest, ExtendedDescriptionRequestIsStoppedAndDeletedOnce) {
    ORXTEST_StartAcquisition(kSpeed);
    u32 handle = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEpgDatabase(&handle));
    ORXDBMGR_Shared& shared = gstCntlStruct.stShared;
    ASSERT_NE(shared.ui4ExtDescClient, ORXDBMGR_NO_CLIENT);
    EXPECT_EQ(ORXDBMGR_EITDescRequestStop(0), 0u) << "no request yet";

    ORXTABLE_RequestParams params = {};
    params.i4Kind = ORXTABLE_EIT;
    params.ui2TableIdCode = ORXEIT_CODE_PF_ACTUAL;
    params.ui4TimeoutMs = ORXEIT_REQUEST_TIMEOUT_MS;
    params.i2FirstSection = -1;
    params.ui4Mode = ORXTABLE_MODE_EVERY;
    u32 id = ORXTABLE_NO_ID;
    ASSERT_EQ(ORXDMXIF_TableRequestCreate(shared.ui4ExtDescClient, &params, 0, &id), 0u);
    ASSERT_EQ(ORXDMXIF_TableRequestStart(shared.ui4ExtDescClient, id), 0u);
    shared.ui4ExtDescRequest = id;

    EXPECT_EQ(ORXDBMGR_EITDescRequestStop(0), 0u);
    EXPECT_EQ(shared.ui4ExtDescRequest, ORXTABLE_NO_ID);
    EXPECT_NE(ORXDMXIF_TableRequestDelete(shared.ui4ExtDescClient, id), 0u) << "the request is gone";
    EXPECT_EQ(ORXDBMGR_EITDescRequestStop(0), 0u);
}

namespace {

const u32 kPresentStart = EpgUtc(2024, 3, 10, 20, 15);
const u32 kFollowingStart = EpgUtc(2024, 3, 10, 21, 0);

class PfRepetitionTest : public EpgTest {
public:
    const u16 sid_ = ProgNo(1, 0);

    Bytes Present(u8 version, u16 eventId, const char* name, const char* text) const {
        return EpgSection(0x4E, sid_, TsId(1), version, 0, 1, {Ev(eventId, kPresentStart, 2700, name, text)});
    }
    Bytes News(u8 version = 1) const { return Present(version, 10, "News", "Headlines"); }
    Bytes Following() const {
        return EpgSection(0x4E, sid_, TsId(1), 1, 1, 1, {Ev(11, kFollowingStart, 1800, "Film", "Drama")});
    }
    const ORXEIT_ServiceEpg* R() { return Record(1, 0); }
};

// A section that repeats unchanged leaves every byte of the record and the pool as they
// were; whatever differs (version, content, the local offset the times take, a damaged
// copy before it) is stored as its parse stores it.
TEST_F(PfRepetitionTest, OnlyAnUnchangedRepetitionIsPassedOver) {
    struct Case {
        const char* what;
        std::function<void(PfRepetitionTest*)> before;   // what happens before the second delivery
        std::function<Bytes(PfRepetitionTest*)> second;
        bool unchanged;
        u16 eventId;
        u8 version;
        u32 startUtc;
        i32 offset;
    };
    const Case cases[] = {
        {"the same section", nullptr, [](PfRepetitionTest* t) { return t->News(); }, true, 10, 1, kPresentStart,
         kEpgTestOffset},
        {"a new version", nullptr, [](PfRepetitionTest* t) { return t->News(2); }, false, 10, 2, kPresentStart,
         kEpgTestOffset},
        {"the same version with another event (another CRC)", nullptr,
         [](PfRepetitionTest* t) { return t->Present(1, 12, "Sport", "Live"); }, false, 12, 1, kPresentStart,
         kEpgTestOffset},
        {"the same section under another local offset",
         [](PfRepetitionTest*) { ORXTOTMGR_SetDefaultOffset(kEpgTestOffset + 3600); },
         [](PfRepetitionTest* t) { return t->News(); }, false, 10, 1, kPresentStart, kEpgTestOffset + 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXEIT_FreeAllEpgInfoInDB(0);
        ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
        PresentFollowing(News());
        PresentFollowing(Following());
        ASSERT_EQ(R()->stPresent.ui2EventId, 10);
        if (c.before) c.before(this);
        ORXEIT_ServiceEpg was;
        memcpy(&was, R(), sizeof(was));
        u32 used = EpgPoolUsed();

        PresentFollowing(c.second(this));
        EXPECT_EQ(memcmp(&was, R(), sizeof(was)) == 0, c.unchanged);
        if (c.unchanged) {
            EXPECT_EQ(EpgPoolUsed(), used);
        }
        EXPECT_EQ(R()->stPresent.ui2EventId, c.eventId);
        EXPECT_EQ(R()->ui1PresentVersion, c.version);
        EXPECT_EQ(R()->ui1PresentValid, 1);
        EXPECT_EQ(R()->stPresent.ui4Start, c.startUtc + (u32)c.offset);
        EXPECT_EQ(R()->stFollowing.ui2EventId, 11) << "the other slot keeps its event";
    }
    ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
}

// A copy whose bytes were damaged on the way (its CRC field intact) is dropped and not
// remembered: the good copy after it is stored.
TEST_F(PfRepetitionTest, ADamagedCopyIsNotTaken) {
    Bytes damaged = News();
    damaged[30] ^= 0x01;
    PresentFollowing(damaged);
    EXPECT_EQ(R()->ui1PresentValid, 0);
    PresentFollowing(News());
    EXPECT_EQ(R()->ui1PresentValid, 1);
    EXPECT_EQ(R()->stPresent.ui2EventId, 10);
}

// The purge moves the pair on from the schedule; the unchanged sections that come after it
// put the broadcast's pair back, as their parse does.
TEST_F(PfRepetitionTest, AfterThePurgeTheSameSectionsFillTheSlotsAgain) {
    Schedule(EpgSection(0x50, sid_, TsId(1), 1, 0, 0,
                        {Ev(10, kPresentStart, 2700, "News"), Ev(11, kFollowingStart, 1800, "Film"),
                         Ev(12, kFollowingStart + 1800, 1800, "Late")}));
    PresentFollowing(News());
    PresentFollowing(Following());
    ORXEIT_PurgePass(0, Local(kPresentStart + 2700 + 60));
    ASSERT_EQ(R()->stPresent.ui2EventId, 11);
    ASSERT_EQ(R()->stFollowing.ui2EventId, 12);

    PresentFollowing(News());
    PresentFollowing(Following());
    EXPECT_EQ(R()->stPresent.ui2EventId, 10);
    EXPECT_STREQ(R()->stPresent.acName, "News");
    EXPECT_EQ(R()->stFollowing.ui2EventId, 11);
    ASSERT_EQ(R()->stFollowing.ui1ShortLength, 5);
    EXPECT_EQ(memcmp(R()->stFollowing.pu1ShortText, "Drama", 5), 0);
}

// Every emptying of a record (the stop of collection, the records of other carriers when
// the pool runs out) forgets what was taken for it: the next unchanged section fills it.
TEST_F(PfRepetitionTest, AfterAnEmptyingTheSameSectionFillsTheSlotAgain) {
    struct Case {
        const char* what;
        std::function<void()> empty;
    };
    const Case cases[] = {
        {"every record", [] { ORXEIT_FreeAllEpgInfoInDB(0); }},
        {"the records of other carriers", [] {
             ORXDBMGR_GetInstance(0)->ui2MonTpIndex = 0;
             ORXEIT_FreeOtherCarrierEpgInDB(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresentFollowing(News());
        ASSERT_EQ(R()->ui1PresentValid, 1);
        c.empty();
        ASSERT_EQ(R()->ui1PresentValid, 0);
        ASSERT_EQ(R()->ui2ServiceId, 0);

        PresentFollowing(News());
        EXPECT_EQ(R()->ui1PresentValid, 1);
        EXPECT_EQ(R()->ui1PresentVersion, 1);
        EXPECT_EQ(R()->ui2ServiceId, sid_);
        EXPECT_EQ(R()->stPresent.ui2EventId, 10);
        ASSERT_EQ(R()->stPresent.ui1ShortLength, 9);
        EXPECT_EQ(memcmp(R()->stPresent.pu1ShortText, "Headlines", 9), 0);
    }
}

// ---- the dormant EIT tasks ----

size_t ScheduleLength(const ORXEIT_ServiceEpg* record, u32 t) {
    size_t n = 0;
    for (const ORXEIT_EventNode* e = record->apstSchedule[t]; e; e = e->pstNext) ++n;
    return n;
}

class DormantEitTest : public PfRepetitionTest {
protected:
    void ScheduleOther(const Bytes& section) {
        ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, Delivery({section}), 0};
        ORXEIT_HandleScheduleOtherMessage(0, &m);
    }
};

// The schedule of another transport stream (0x60 on) is stored like the actual one; tables
// beyond the kept ones, and the actual stream's tables, are not this worker's.
TEST_F(DormantEitTest, OtherStreamScheduleIsStoredLikeTheActualOne) {
    const std::vector<EpgEvent> events = {Ev(10, kPresentStart, 2700, "News"), Ev(11, kFollowingStart, 1800, "Film")};
    struct Case {
        const char* what;
        u8 tableId;
        int deliveries;
        size_t stored;
    } cases[] = {{"table 0x60", 0x60, 1, 2}, {"the same section twice", 0x60, 2, 2},
                 {"table 0x62 (two tables kept)", 0x62, 1, 0}, {"an actual schedule table", 0x50, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXEIT_FreeAllEpgInfoInDB(0);
        for (int i = 0; i < c.deliveries; ++i) ScheduleOther(EpgSection(c.tableId, sid_, TsId(1), 1, 0, 0, events));
        EXPECT_EQ(ScheduleLength(R(), 0), c.stored);
        EXPECT_EQ(ScheduleLength(R(), 1), 0u);
    }
    ORXEIT_WorkerMessage stopped = {0, 0, ORXEIT_WORK_SECTIONS, 0, Delivery({EpgSection(0x60, sid_, TsId(1), 2, 0, 0,
                                                                                      events)}), 0};
    ORXEIT_FreeAllEpgInfoInDB(0);
    gstCntlStruct.stShared.ui4EitState = ORXDB_STATE_STOPPED;
    ORXEIT_HandleScheduleOtherMessage(0, &stopped);
    EXPECT_EQ(ScheduleLength(R(), 0), 0u) << "nothing stored while collection is stopped";
}

// The search for one event's extended text reports it (EPG event 4 with the text) or, for
// each section without it, its absence (event 5).
TEST_F(DormantEitTest, ExtendedTextSearchReportsTheTextOrItsAbsence) {
    EpgEvent withText = Ev(10, kPresentStart, 2700, "News", "Headlines");
    withText.extended = {{0, "The whole story"}};
    const Bytes section = EpgSection(0x4E, sid_, TsId(1), 1, 0, 1, {Ev(9, kPresentStart - 600, 600), withText});
    struct Case {
        const char* what;
        u16 serviceId;
        u16 eventId;
        u32 event;
        std::string text;
    } cases[] = {{"the wanted event", sid_, 10, ORXEIT_EPG_EXT_TEXT, "The whole story"},
                 {"an event without extended text", sid_, 9, ORXEIT_EPG_EXT_TEXT_MISSING, ""},
                 {"another service", (u16)(sid_ + 1), 10, ORXEIT_EPG_EXT_TEXT_MISSING, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static std::vector<std::tuple<u32, u32, u32, std::string>> got;
        got.clear();
        SiSectionSet set;
        set.sections = {section};
        ORXDVBPSI_SectionList list = set.list();
        ASSERT_EQ(ORXDB_ParseDescData(0, &list, c.serviceId, c.eventId,
                                      [](u32, u32 event, u32 sid, u32 eid, u32 length, const void* text) {
                                          got.emplace_back(event, sid, eid,
                                                           std::string(static_cast<const char*>(text), length));
                                          return 0;
                                      }),
                  0u);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(std::get<0>(got[0]), c.event);
        EXPECT_EQ(std::get<1>(got[0]), c.serviceId);
        EXPECT_EQ(std::get<2>(got[0]), c.eventId);
        EXPECT_EQ(std::get<3>(got[0]), c.text);
    }
    Bytes damaged = section;
    damaged[1] = 0xF0;   // a section_length shorter than the header
    damaged[2] = 0x05;
    SiSectionSet set;
    set.sections = {damaged};
    ORXDVBPSI_SectionList list = set.list();
    EXPECT_EQ(ORXDB_ParseDescData(0, &list, sid_, 10, nullptr), 2u);

    // The task's handling: the keys of the pending request pick the event; the delivery is freed.
    ORXDBMGR_Shared& shared = gstCntlStruct.stShared;
    shared.aui2ExtDescKeys[0] = sid_;
    shared.aui2ExtDescKeys[1] = 10;
    ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, Delivery({section}), 0};
    ORXEIT_HandleDescMessage(0, &m);
    ASSERT_EQ(epgEvents().size(), 1u);
    EXPECT_EQ(epgEvents()[0].event, ORXEIT_EPG_EXT_TEXT);
}

// Nothing creates the extended-text task in this configuration; once created, a request for
// an event's text makes the extended-descriptor request of its service, and a second request
// replaces the first.
TEST_F(EitPathTest, ExtendedTextRequestsReachTheCreatedTask) {
    u32 handle = 0;
    ASSERT_NO_FATAL_FAILURE(OpenEpgDatabase(&handle));
    u32 index = (u32)ORXDBMGR_GetIndexFromInstanceHndl(handle);
    EXPECT_EQ(ORXEIT_ReqExtendedDesc(1 - index, 1, 10, 0, ORXEIT_CODE_PF_ACTUAL), 1u) << "no task there";
    ORXOS_TaskHandle task = ORXDB_CreateEITDescThread(index);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(ORXDB_CreateEITDescThread(index), task) << "one task per instance";
    EXPECT_EQ(ORXDB_CreateEITDescThread(1 - index), nullptr) << "the instance is not open";
    ORXDBMGR_Shared& shared = gstCntlStruct.stShared;
    auto pending = [&] { return __atomic_load_n(&shared.ui4ExtDescRequest, __ATOMIC_ACQUIRE); };
    auto exists = [](u32 id) {
        ORXTABLE_ClientRecord* client = nullptr;
        ORXTABLE_Request* r = nullptr;
        return ORXTABLE_RecoverClientAndRequest(ORXTABLE_LOOKUP_BY_ID, id, 0, 0, nullptr, 0, &client, &r) == 0 ? r
                                                                                                             : nullptr;
    };
    u32 earlier = ORXTABLE_NO_ID;
    for (u16 service : {1, 2}) {
        SCOPED_TRACE(service);
        u32 before = pending();
        ASSERT_EQ(ORXEIT_ReqExtendedDesc(index, service, 10, 0, ORXEIT_CODE_PF_ACTUAL), 0u);
        ASSERT_TRUE(ORXTEST_WaitUntil([&] { return pending() != before && pending() != ORXTABLE_NO_ID; }, 10s, kPoll));
        const ORXTABLE_Request* r = exists(pending());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->stParams.ui4Extension, service);
        EXPECT_EQ(r->stParams.ui4ExtensionFilter, 1u);
        if (earlier != ORXTABLE_NO_ID) EXPECT_EQ(exists(earlier), nullptr) << "the earlier request is gone";
        earlier = pending();
    }
    EXPECT_EQ(ORXDBMGR_EITDescRequestStop(0), 0u);
    EXPECT_EQ(exists(earlier), nullptr);
}

}  // namespace
