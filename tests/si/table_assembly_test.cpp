// Section-table assembly and delivery over the whole acquisition path: multi-section tables,
// versions, time-outs of the request timers, the serving tasks' queues, and real captures.
#include <algorithm>
#include <cstdint>

#include "si/table_fixture.h"
#include "si/table_internal.h"
#include "support/si_sections.h"
#include "support/test_data.h"
#include "support/wait_until.h"
#include "tools/ts_mux.h"

namespace {

using orxts::Bytes;

TEST_F(CraftedTableTest, MultiSectionTableCompletesOnceInSectionOrder) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_NIT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 5000));
    for (uint8_t n : {1, 2, 1, 0}) Inject(0x10, Nit(3, n, 2));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    ASSERT_EQ(got[0].sections.size(), 3u);
    for (uint8_t n = 0; n < 3; ++n) EXPECT_EQ(got[0].sections[n], Nit(3, n, 2));
    // Mode 0 stopped the request after the delivery.
    EXPECT_EQ(ORXTABLE_RequestStop(client_, id), 2u);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
}

TEST_F(CraftedTableTest, NewVersionDiscardsThePartialTable) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_NIT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 5000));
    Inject(0x10, Nit(3, 0, 1));
    Inject(0x10, Nit(4, 1, 1));
    Inject(0x10, Nit(3, 1, 1));   // old version again: starts over, incomplete
    Inject(0x10, Nit(4, 0, 1));
    Inject(0x10, Nit(4, 1, 1));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].sections.size(), 2u);
    EXPECT_EQ(got[0].sections[0], Nit(4, 0, 1));
    EXPECT_EQ(got[0].sections[1], Nit(4, 1, 1));
}

TEST_F(CraftedTableTest, TimeOutStopsModeZeroAndRepeatsInModeOne) {
    uint32_t once = CreateAndStart(Params(ORXTABLE_PMT, 0x1F00, ORXTABLE_MODE_WHOLE_ONCE, 200));
    uint32_t again = CreateAndStart(Params(ORXTABLE_PMT, 0x1F01, ORXTABLE_MODE_WHOLE_REPEAT, 200));
    std::vector<TableDelivery> a = WaitFor(once, 1);
    std::vector<TableDelivery> b = WaitFor(again, 2);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, (uint32_t)ORXTABLE_TIMEOUT);
    EXPECT_TRUE(a[0].sections.empty());
    EXPECT_EQ(ORXTABLE_RequestStop(client_, once), 2u);     // stopped by the time-out
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(ORXTABLE_RequestStop(client_, again), 0u);    // still running
    uint32_t none = CreateAndStart(Params(ORXTABLE_PMT, 0x1F02, ORXTABLE_MODE_WHOLE_ONCE, ORXTABLE_NO_TIMEOUT));
    ORXTEST_LetTimePass(std::chrono::milliseconds(400));   // twice the others' time-out: nothing comes
    EXPECT_EQ(DeliveryCount(none), 0u);
}

// An expiry still on its way to the timer task when the timer was restarted (a section came
// just in time on a loaded machine) belongs to a run that is over: no time-out is reported.
TEST_F(CraftedTableTest, AnExpiryOfAnEarlierRunIsNoTimeOut) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_PMT, 0x1F03, ORXTABLE_MODE_WHOLE_REPEAT, 100));
    ORXOS_MutexLock(mutexTableRequest);   // the timer task takes the expiry, then waits here
    ORXTABLE_Request* r = nullptr;
    ASSERT_EQ(ORXTABLE_FindRequestInRequestList(id, &r), 0u);
    // The old run's time-out comes due meanwhile; nothing tells when its expiry waits here, and
    // a machine too slow for it only lets the case pass without the race.
    ORXTEST_LetTimePass(std::chrono::milliseconds(400));
    r->pstTimer->i4TimeoutMs = 60000;
    ORXTABLE_StopRequestTimer(r->pstTimer);
    EXPECT_EQ(ORXTABLE_StartRequestTimer(r->pstTimer), 0u);
    ORXOS_MutexUnLock(mutexTableRequest);
    ORXTEST_LetTimePass(std::chrono::milliseconds(300));   // three of the old time-outs: nothing comes
    EXPECT_EQ(DeliveryCount(id), 0u);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
}

TEST_F(CraftedTableTest, EverySectionModeDeliversInArrivalOrder) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_EIT, 0, ORXTABLE_MODE_EVERY, 5000);
    p.ui2TableIdCode = 0x40;
    uint32_t id = CreateAndStart(p);
    std::vector<Bytes> sent;
    for (uint8_t i = 0; i < 6; ++i) {
        sent.push_back(orxts::LongSection(i % 2 ? 0x4F : 0x4E, (uint16_t)(100 + i), 1, 0, 1, {1, 2, 3, 4, 5, 6}));
        Inject(0x12, sent.back());
    }
    Bytes schedule = orxts::LongSection(0x50, 7, 1, 0, 0, {1, 2, 3, 4, 5, 6});
    Inject(0x12, schedule);   // not present/following: filtered out
    sent.push_back(orxts::LongSection(0x4E, 200, 1, 0, 1, {1, 2, 3, 4, 5, 6}));
    Inject(0x12, sent.back());   // comes after the schedule section, so that one had its turn
    std::vector<TableDelivery> got = WaitFor(id, 7);
    ASSERT_EQ(got.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(got[i].sections.at(0), sent[i]);
}

// A serving task that falls behind (its client slow, the machine loaded) fills its queue while
// sections and time-outs keep coming: what finds no room is dropped, and once the task drains
// again every later section is delivered and the request can still be deleted.
TEST_F(CraftedTableTest, AFullServingQueueDropsInsteadOfStallingTheHandOver) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_EIT, 0, ORXTABLE_MODE_EVERY, 300);
    p.ui2TableIdCode = 0x40;
    uint32_t id = CreateAndStart(p);
    Bytes s = orxts::LongSection(0x4E, 1, 1, 0, 0, {1, 2, 3, 4, 5, 6});
    HoldDeliveries(true);
    Inject(0x12, s);
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return HeldCallbacks() > 0; }, std::chrono::seconds(5)));
    ASSERT_EQ(HeldCallbacks(), 1u);
    for (int i = 0; i < 103; ++i) Inject(0x12, s);   // the queue's 100 and three more
    ORXTEST_LetTimePass(std::chrono::milliseconds(800));   // time-outs come due meanwhile
    HoldDeliveries(false);
    for (int i = 0; i < 300; ++i) Inject(0x12, s);
    // A loaded machine may drop some of that burst as well and drains the rest slowly; a
    // section sent again and again must come through while deliveries go on. A stall is a
    // hand-over that delivers nothing for five seconds.
    Bytes last = orxts::LongSection(0x4E, 999, 1, 0, 0, {1, 2, 3, 4, 5, 6});
    auto lastSeen = [&] {
        std::vector<TableDelivery> got = WaitFor(id, SIZE_MAX, 0);
        return std::any_of(got.begin(), got.end(), [&](const TableDelivery& d) {
            return d.status == ORXTABLE_COMPLETE && !d.sections.empty() && d.sections[0] == last;
        });
    };
    bool seen = false;
    size_t delivered = 0;
    for (int idleTries = 0; idleTries < 50 && !seen;) {
        Inject(0x12, last);
        seen = ORXTEST_WaitUntil(lastSeen, std::chrono::milliseconds(100));
        size_t now = DeliveryCount(id);
        idleTries = now > delivered ? 0 : idleTries + 1;
        delivered = now;
    }
    EXPECT_TRUE(seen) << "the hand-over stalled after the queue was full";
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
}

// ---- the bundled sample network ----

TEST_F(SampleNetworkTableTest, APidWithoutDataTimesOut) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_PMT, 0x1ABC, ORXTABLE_MODE_WHOLE_ONCE, 500));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_TIMEOUT);
}

// ---- real captures ----

class CaptureTableTest : public CraftedTableTest {
protected:
    // Ends the test as every capture test does when the capture is not there.
    void Replay(const char* name) {
        ORXTEST_NEED(!SiCapturePath(name).empty(), std::string(name) + " not found beside the project");
        ASSERT_TRUE(ORXTEST_InjectCapture(name)) << name;
    }
};

TEST_F(CaptureTableTest, MediasetSdtWithTwentyServices) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_SDT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 10000));
    Replay("it-dvbs-mediaset-si.ts");
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    const Bytes& s = got[0].sections.at(0);
    size_t services = 0;
    for (size_t pos = 11; pos + 5 <= s.size() - 4;) {
        size_t loop = ((s[pos + 3] & 0x0F) << 8) | s[pos + 4];
        pos += 5 + loop;
        ++services;
    }
    EXPECT_EQ(services, 20u);
}

TEST_F(CaptureTableTest, MultiFourTablesComplete) {
    ORXTABLE_RequestParams pf = Params(ORXTABLE_EIT, 0, ORXTABLE_MODE_WHOLE_ONCE, 10000);
    pf.ui2TableIdCode = 0x40;
    pf.ui4ExtensionFilter = 1;
    pf.ui4Extension = 0x0401;
    uint32_t eit = CreateAndStart(pf);
    std::vector<uint32_t> others;
    for (uint16_t ts : {0x0001, 0x0002, 0x0003, 0x0006, 0x0008, 0x000A, 0x000D, 0x000F}) {
        ORXTABLE_RequestParams p = Params(ORXTABLE_SDT_OTHER, 0, ORXTABLE_MODE_WHOLE_ONCE, 10000);
        p.ui4ExtensionFilter = 1;
        p.ui4Extension = ts;
        others.push_back(CreateAndStart(p));
    }
    Replay("fr-dvbt-multi4-si.ts");
    std::vector<TableDelivery> got = WaitFor(eit, 1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].sections.size(), 2u);
    EXPECT_EQ(got[0].sections[0][6], 0);
    EXPECT_EQ(got[0].sections[1][6], 1);
    for (uint32_t id : others) {
        std::vector<TableDelivery> sdt = WaitFor(id, 1);
        ASSERT_EQ(sdt.size(), 1u);
        EXPECT_EQ(sdt[0].status, (uint32_t)ORXTABLE_COMPLETE);
    }
}

// The distinct-section marks of a mode-3 window: each position is new once.
TEST(DistinctSectionTest, EachWindowPositionIsNewOnce) {
    ORXTABLE_Request request = {};
    request.stParams.ui4Mode = ORXTABLE_MODE_DISTINCT;
    request.stParams.i2FirstSection = 8;
    request.stParams.i2SectionCount = 3;
    u32 marks[3] = {};
    EXPECT_EQ(ORXTABLE_bSectionAlreadySentCheck(9, &request), 0u) << "no marks yet";
    request.pui4DistinctMarks = marks;
    struct Case {
        u8 number;
        u32 sent;
    } cases[] = {{9, 0}, {9, 1}, {8, 0}, {10, 0}, {8, 1}, {7, 0}, {11, 0}, {7, 0}};
    for (const Case& c : cases) EXPECT_EQ(ORXTABLE_bSectionAlreadySentCheck(c.number, &request), c.sent) << (int)c.number;
    EXPECT_EQ(ORXTABLE_bSectionAlreadySentCheck(9, nullptr), 0u);
}

}  // namespace
