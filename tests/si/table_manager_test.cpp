// The section-table manager over the whole acquisition path: crafted sections injected into
// the simulated demux, and the tables of the bundled sample network.
#include <algorithm>
#include <cstdint>
#include <thread>

#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "si/table_fixture.h"
#include "si/table_internal.h"
#include "tools/ts_mux.h"

// Drives table requests through the whole path: a test creates and starts a request, sections
// enter demux 0 by injection, from the replaying stream or from a capture, and the resulting
// deliveries are checked. Deliveries arrive on serving tasks, which find the running fixture
// through this pointer and append to its list under the client mutex. Tests therefore read them
// through WaitFor or DeliveryCount, and allow a fixed delay where nothing should come. A request
// is started before the sections meant for it are sent, since earlier ones are not delivered to
// it.
TableClientTest* TableClientTest::current = nullptr;

namespace {

using orxts::Bytes;

// The same arguments give the same bytes, so a test rebuilds the section it expects by calling
// this again. The network number goes into the extension field, which is what the extension filter
// compares.
Bytes Nit(uint8_t version, uint8_t number, uint8_t last, uint16_t network = 0x1001, bool currentNext = true) {
    Bytes body = {0xF0, 0x00, 0xF0, 0x00};
    body.push_back(number);   // makes each section distinct
    return orxts::LongSection(0x40, network, version, number, last, body, currentNext);
}

// A failed assertion in here returns from this helper only; the test is marked as failed but runs
// on to its next wait.
void Inject(uint32_t pid, const Bytes& s) { ASSERT_EQ(ORXSIM_DmxInjectSection(0, pid, s.data(), s.size()), 0); }

class CraftedTableTest : public TableClientTest {
protected:
    // The base set-up has to come first because it starts the acquisition and registers the
    // client. Its tear-down switches the stream on again, so the silence lasts for one test only.
    void SetUp() override {
        TableClientTest::SetUp();
        ORXSIM_DmxSetStreamEnabled(0);
        ORXOS_TaskDelayInMS(50);   // what the stream had queued is handed over meanwhile
    }
};

TEST_F(CraftedTableTest, MultiSectionTableCompletesOnceInSectionOrder) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_NIT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 5000));
    // Section 1 comes first and is repeated, and section 0 comes last. Arrival order thus differs
    // from the expected 0, 1, 2, and the duplicate must neither complete the table early nor add a
    // fourth slot.
    for (uint8_t n : {1, 2, 1, 0}) Inject(0x10, Nit(3, n, 2));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    ASSERT_EQ(got[0].sections.size(), 3u);
    for (uint8_t n = 0; n < 3; ++n) EXPECT_EQ(got[0].sections[n], Nit(3, n, 2));
    // Mode 0 stopped the request after the delivery.
    EXPECT_EQ(ORXTABLE_RequestStop(client_, id), 2u);
    // Stopping by itself does not remove a request: it can still be deleted after mode 0 has ended
    // it.
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
}

TEST_F(CraftedTableTest, NewVersionDiscardsThePartialTable) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_NIT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 5000));
    // The slots held go from version 3 {0} to version 4 {1}, version 3 {1}, version 4 {0} and at
    // last version 4 {0, 1}. Were the versions mixed, the second section would already complete a
    // table made of 3 and 4.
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

TEST_F(CraftedTableTest, ExtensionFilterComparesBothBytesAndCurrentNextIsRequired) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_NIT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 5000);
    p.ui4ExtensionFilter = 1;
    p.ui4Extension = 0x0105;
    uint32_t id = CreateAndStart(p);
    // 0x0005 differs from the wanted 0x0105 in the high byte alone, so a filter that looked at the
    // low byte only would let it through.
    Inject(0x10, Nit(1, 0, 0, 0x0005));
    Inject(0x10, Nit(1, 0, 0, 0x0105, false));   // next table, not the current one
    // Version 2 sets the acceptable section apart from the two before it, so the byte comparison
    // below shows which one was delivered.
    Inject(0x10, Nit(2, 0, 0, 0x0105));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sections[0], Nit(2, 0, 0, 0x0105));
}

TEST_F(CraftedTableTest, TimeOutStopsModeZeroAndRepeatsInModeOne) {
    // No section is injected for these PIDs, so a time-out is the only delivery that can come. The
    // two requests differ in PID and mode alone.
    uint32_t once = CreateAndStart(Params(ORXTABLE_PMT, 0x1F00, ORXTABLE_MODE_WHOLE_ONCE, 200));
    uint32_t again = CreateAndStart(Params(ORXTABLE_PMT, 0x1F01, ORXTABLE_MODE_WHOLE_REPEAT, 200));
    std::vector<TableDelivery> a = WaitFor(once, 1);
    std::vector<TableDelivery> b = WaitFor(again, 2);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, (uint32_t)ORXTABLE_TIMEOUT);
    EXPECT_TRUE(a[0].sections.empty());
    EXPECT_EQ(ORXTABLE_RequestStop(client_, once), 2u);     // stopped by the time-out
    // More than two may have arrived by now, since the repeating request reports a time-out every
    // 200 ms until it is stopped.
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(ORXTABLE_RequestStop(client_, again), 0u);    // still running
    uint32_t none = CreateAndStart(Params(ORXTABLE_PMT, 0x1F02, ORXTABLE_MODE_WHOLE_ONCE, ORXTABLE_NO_TIMEOUT));
    // Twice the time-out of the two requests above, so a timer started by mistake would have
    // reported by now.
    ORXOS_TaskDelayInMS(400);
    EXPECT_EQ(DeliveryCount(none), 0u);
}

// An expiry still on its way to the timer task when the timer was restarted (a section came
// just in time on a loaded machine) belongs to a run that is over: no time-out is reported.
TEST_F(CraftedTableTest, AnExpiryOfAnEarlierRunIsNoTimeOut) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_PMT, 0x1F03, ORXTABLE_MODE_WHOLE_REPEAT, 100));
    ORXOS_MutexLock(mutexTableRequest);   // the timer task takes the expiry, then waits here
    ORXTABLE_Request* r = nullptr;
    ASSERT_EQ(ORXTABLE_FindRequestInRequestList(id, &r), 0u);
    // Four times the request's 100 ms, which gives the first run's expiry time to come due while
    // the lock is held.
    ORXOS_TaskDelayInMS(400);
    // With a minute for the new run, a delivery seen within this test could come only from the
    // expiry of the old one. The value is set before the restart so that the new run uses it.
    r->pstTimer->i4TimeoutMs = 60000;
    ORXTABLE_StopRequestTimer(r->pstTimer);
    EXPECT_EQ(ORXTABLE_StartRequestTimer(r->pstTimer), 0u);
    ORXOS_MutexUnLock(mutexTableRequest);
    // The timer task can go on once the lock is free; this gives it time to handle the old expiry
    // before the count is read.
    ORXOS_TaskDelayInMS(300);
    EXPECT_EQ(DeliveryCount(id), 0u);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
}

// The PAT channel closes on its first section. One that comes between the request's creation
// and its start is not the request's, but must not leave the started request without a PAT.
TEST_F(CraftedTableTest, APatBeforeTheStartDoesNotStarveTheRequest) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_PAT, 0, ORXTABLE_MODE_WHOLE_ONCE, 5000);
    uint32_t id = Create(p);
    // The body lists one programme, number 1, with its PMT on PID 0x100.
    Bytes pat = orxts::LongSection(0x00, 1, 3, 0, 0, {0x00, 0x01, 0xE1, 0x00});
    Inject(0x00, pat);
    ORXOS_TaskDelayInMS(100);
    EXPECT_EQ(DeliveryCount(id), 0u);
    ASSERT_EQ(ORXTABLE_RequestStart(client_, id), 0u);
    // The very same section, version included, so nothing remembered from the first one may cause
    // it to be skipped.
    Inject(0x00, pat);
    // Three seconds end before the request's own 5 s time-out, so a PAT that never comes fails on
    // the count and not on a time-out delivery.
    std::vector<TableDelivery> got = WaitFor(id, 1, 3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    EXPECT_EQ(got[0].sections.at(0), pat);
}

TEST_F(CraftedTableTest, EverySectionModeDeliversInArrivalOrder) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_EIT, 0, ORXTABLE_MODE_EVERY, 5000);
    p.ui2TableIdCode = 0x40;
    uint32_t id = CreateAndStart(p);
    std::vector<Bytes> sent;
    for (uint8_t i = 0; i < 6; ++i) {
        // Each section is number 0 of a table whose last number is 1, so no table here is ever
        // complete; this mode delivers without waiting for the rest. Table ids alternate 0x4E,
        // 0x4F and the extensions run from 100 to 105, which makes every section distinct.
        sent.push_back(orxts::LongSection(i % 2 ? 0x4F : 0x4E, (uint16_t)(100 + i), 1, 0, 1, {1, 2, 3, 4, 5, 6}));
        Inject(0x12, sent.back());
    }
    Bytes schedule = orxts::LongSection(0x50, 7, 1, 0, 0, {1, 2, 3, 4, 5, 6});
    Inject(0x12, schedule);   // not present/following: filtered out
    std::vector<TableDelivery> got = WaitFor(id, 6);
    ASSERT_EQ(got.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(got[i].sections.at(0), sent[i]);
    // The wait above returns as soon as six are there, so a schedule section that slipped through
    // could still be on its way.
    ORXOS_TaskDelayInMS(100);
    EXPECT_EQ(DeliveryCount(id), 6u);
}

TEST_F(CraftedTableTest, SchedulePatternTakesAllSixteenTables) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_EIT, 0, ORXTABLE_MODE_EVERY, 5000);
    p.ui2TableIdCode = 0x170;
    uint32_t id = CreateAndStart(p);
    // 0x50 and 0x5F are the two ends of the range that must pass; 0x60 lies just above it, and
    // 0x4E is a present/following table below it.
    Inject(0x12, orxts::LongSection(0x50, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));
    Inject(0x12, orxts::LongSection(0x5F, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));
    Inject(0x12, orxts::LongSection(0x60, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));
    Inject(0x12, orxts::LongSection(0x4E, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));
    // WaitFor returns everything recorded and not just the two asked for, so after this delay a
    // section let through by mistake shows up in the count.
    ORXOS_TaskDelayInMS(300);
    std::vector<TableDelivery> got = WaitFor(id, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].sections[0][0], 0x50);
    EXPECT_EQ(got[1].sections[0][0], 0x5F);
}

// The software-update side's download pattern: only the table it asks for comes through
// (a mask bit 0 compares, as the chip's filters do).
void DownloadPattern(u8* match, u8* mask, u32 count) {
    // Every byte is first excluded from the comparison, then byte 0, the table id, is compared in
    // full. The other match bytes can stay as they are because their mask ignores them.
    memset(mask, 0xFF, count);
    match[0] = 0x3C;
    mask[0] = 0;
}

TEST_F(CraftedTableTest, DownloadRequestsTakeTheRegisteredPattern) {
    ORXTABLE_RegisterDsmccFilterSource(DownloadPattern);
    uint32_t id = CreateAndStart(Params(ORXTABLE_DSMCC_DOWNLOAD, 0x1FF1, ORXTABLE_MODE_EVERY, 5000));
    // The source is withdrawn before a section arrives, so the request has to have taken its
    // pattern by the end of its start. Later tests do not see this pattern either.
    ORXTABLE_RegisterDsmccFilterSource(nullptr);
    const Bytes other = orxts::LongSection(0x3B, 1, 1, 0, 0, {0, 0, 0, 0});
    const Bytes wanted = orxts::LongSection(0x3C, 1, 1, 0, 0, {0, 0, 0, 0});
    // The unwanted table goes first: if the filter let it through, it would be the first delivery
    // and fail the comparison.
    Inject(0x1FF1, other);
    Inject(0x1FF1, wanted);
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    ASSERT_EQ(got[0].sections.size(), 1u);
    EXPECT_EQ(got[0].sections[0], wanted);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
}

TEST_F(CraftedTableTest, RequestsOnOnePidShareAChannel) {
    uint32_t before = ORXSIM_DmxChannelCount(0);
    uint32_t sdt = CreateAndStart(Params(ORXTABLE_SDT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_REPEAT, 5000));
    uint32_t bat = CreateAndStart(Params(ORXTABLE_BAT, 0, ORXTABLE_MODE_WHOLE_REPEAT, 5000));
    // Both tables travel on PID 0x11, so two requests add one channel. Counts are taken relative
    // to the start because other channels may be open.
    EXPECT_EQ(ORXSIM_DmxChannelCount(0), before + 1);
    EXPECT_EQ(ORXTABLE_RequestStop(client_, sdt), 0u);
    Inject(0x11, orxts::LongSection(0x4A, 0x101, 1, 0, 0, {0xF0, 0, 0xF0, 0}));
    EXPECT_EQ(WaitFor(bat, 1).size(), 1u);   // the channel kept running for the BAT
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, sdt), 0u);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, bat), 0u);
    // The channel goes with its last request, not when one of them is merely stopped.
    EXPECT_EQ(ORXSIM_DmxChannelCount(0), before);
}

TEST_F(CraftedTableTest, RefusedRequests) {
    struct Case {
        int32_t kind;
        int16_t pid;
        uint32_t mode;
    } cases[] = {{ORXTABLE_PMT, -1, 0}, {ORXTABLE_REFUSED, 0x100, 0}, {17, 0x100, 0}, {27, 0x100, 0},
                 {ORXTABLE_TDT, 0, ORXTABLE_MODE_WINDOW}, {ORXTABLE_NIT_ACTUAL, 0, 5}};
    // The cases cover a PMT without a PID, kinds that are not accepted, a TDT in window mode and a
    // mode number out of range. Each must be refused at creation and leave nothing that could be
    // started.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ORXTABLE_RequestParams p = Params(c.kind, c.pid, c.mode, 1000);
        uint32_t id = 0;
        EXPECT_EQ(ORXTABLE_RequestCreate(client_, &p, 0, &id), 2);
        EXPECT_EQ(ORXTABLE_RequestStart(client_, id), 2u);
    }
    uint32_t id = Create(Params(ORXTABLE_PAT, 0, 0, 1000));
    EXPECT_EQ(ORXTABLE_RequestStart(client_, id), 0u);
    // A running request cannot be started again, and in the next line a client number that does
    // not own the request is turned away as well.
    EXPECT_EQ(ORXTABLE_RequestStart(client_, id), 2u);
    EXPECT_EQ(ORXTABLE_RequestStart(client_ + 1000, id), 2u);
}

TEST_F(CraftedTableTest, DeleteWithSectionsQueuedFreesThemAndDeliversNothing) {
    ORXOS_PartitionStatus before, after;
    ORXTABLE_RequestParams p = Params(ORXTABLE_EIT, 0, ORXTABLE_MODE_EVERY, ORXTABLE_NO_TIMEOUT);
    p.ui2TableIdCode = 0x40;
    // Read before the request exists, so that its own memory counts too and must be back at the
    // end.
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DMXMGR, &before);
    uint32_t id = CreateAndStart(p);
    Bytes s = orxts::LongSection(0x4E, 1, 1, 0, 0, Bytes(1000, 0x55));
    // Sixty stays below the 100 entries of the serving queue, so the sections can pile up there
    // instead of being dropped.
    for (int i = 0; i < 60; ++i) Inject(0x12, s);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
    // Some sections may have been delivered before the delete, so the count is not expected to be
    // zero, only to stop growing once the delete has returned.
    size_t delivered = DeliveryCount(id);
    ORXOS_TaskDelayInMS(300);
    EXPECT_EQ(DeliveryCount(id), delivered);
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DMXMGR, &after);
    EXPECT_EQ(after.ui4Free, before.ui4Free);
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
    // The queue fills predictably only once the serving task is stuck in the callback with the
    // first section, hence the wait of up to a second.
    for (int i = 0; i < 100 && HeldCallbacks() == 0; ++i) ORXOS_TaskDelayInMS(10);
    ASSERT_EQ(HeldCallbacks(), 1u);
    for (int i = 0; i < 103; ++i) Inject(0x12, s);   // the queue's 100 and three more
    ORXOS_TaskDelayInMS(800);                          // time-outs come due meanwhile
    HoldDeliveries(false);
    for (int i = 0; i < 300; ++i) Inject(0x12, s);
    // A loaded machine may drop some of that burst as well and drains the rest slowly; a
    // section sent again and again must come through while deliveries go on. A stall is a
    // hand-over that delivers nothing for five seconds.
    Bytes last = orxts::LongSection(0x4E, 999, 1, 0, 0, {1, 2, 3, 4, 5, 6});
    auto lastSeen = [&] {
        // SIZE_MAX is never reached and the wait is zero seconds, so this returns at once with a
        // snapshot of what has arrived.
        std::vector<TableDelivery> got = WaitFor(id, SIZE_MAX, 0);
        return std::any_of(got.begin(), got.end(), [&](const TableDelivery& d) {
            return d.status == ORXTABLE_COMPLETE && !d.sections.empty() && d.sections[0] == last;
        });
    };
    bool seen = false;
    size_t delivered = 0;
    // Only tries in a row without a new delivery count: 50 of them at 100 ms make the five
    // seconds. After seven idle tries, a count going from 120 to 121 sets the tally back to 0, so
    // slow draining does not fail the test.
    for (int idleTries = 0; idleTries < 50 && !seen;) {
        Inject(0x12, last);
        ORXOS_TaskDelayInMS(100);
        seen = lastSeen();
        size_t now = DeliveryCount(id);
        idleTries = now > delivered ? 0 : idleTries + 1;
        delivered = now;
    }
    EXPECT_TRUE(seen) << "the hand-over stalled after the queue was full";
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
}

// ---- the bundled sample network ----

class SampleNetworkTableTest : public TableClientTest {
protected:
    void SetUp() override {
        TableClientTest::SetUp();
        ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    }
};

TEST_F(SampleNetworkTableTest, EveryTableOfTheHomeCarrierCompletes) {
    struct Case {
        int32_t kind;
        int16_t pid;
        uint8_t tableId;
        size_t sections;
    } cases[] = {
        {ORXTABLE_PAT, 0, 0x00, 1},       {ORXTABLE_PMT, 0x100, 0x02, 1}, {ORXTABLE_SDT_ACTUAL, 0, 0x42, 1},
        {ORXTABLE_SDT_OTHER, 0, 0x46, 1}, {ORXTABLE_NIT_ACTUAL, 0, 0x40, 1}, {ORXTABLE_BAT, 0, 0x4A, 1},
        {ORXTABLE_TDT, 0, 0x70, 1},       {ORXTABLE_TOT, 0, 0x73, 1},
    };
    std::vector<uint32_t> ids;
    for (const Case& c : cases) {
        // All requests run side by side on the one replaying stream. The TDT and TOT are asked for
        // repeatedly, the others once.
        ids.push_back(CreateAndStart(Params(c.kind, c.pid, c.kind == ORXTABLE_TDT || c.kind == ORXTABLE_TOT
                                                               ? ORXTABLE_MODE_WHOLE_REPEAT
                                                               : ORXTABLE_MODE_WHOLE_ONCE,
                                            15000)));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        std::vector<TableDelivery> got = WaitFor(ids[i], 1);
        // The repeating requests may have delivered several times by now; the first delivery is
        // the one examined.
        ASSERT_GE(got.size(), 1u);
        EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
        ASSERT_EQ(got[0].sections.size(), cases[i].sections);
        EXPECT_EQ(got[0].sections[0][0], cases[i].tableId);
        // A TDT carries no CRC. For the others, the CRC taken over the section including its own
        // CRC field comes to zero when no byte is missing or changed.
        if (cases[i].kind != ORXTABLE_TDT) {
            EXPECT_EQ(ORXSIM_Crc32(got[0].sections[0].data(), got[0].sections[0].size()), 0u)
                << "sections reach the client whole";
        }
    }
    for (uint32_t id : ids) ORXTABLE_RequestDelete(client_, id);
}

TEST_F(SampleNetworkTableTest, APidWithoutDataTimesOut) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_PMT, 0x1ABC, ORXTABLE_MODE_WHOLE_ONCE, 500));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_TIMEOUT);
}

// ---- real captures ----

class CaptureTableTest : public CraftedTableTest {
protected:
    // The capture's sections are for requests that are already running, so tests create and start
    // theirs before calling this.
    void Replay(const char* name) { ASSERT_TRUE(ORXTEST_InjectCapture(name)) << name; }
};

TEST_F(CaptureTableTest, MediasetSdtWithTwentyServices) {
    uint32_t id = CreateAndStart(Params(ORXTABLE_SDT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 10000));
    Replay("it-dvbs-mediaset-si.ts");
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    const Bytes& s = got[0].sections.at(0);
    size_t services = 0;
    // The service loop starts after 8 header bytes and 3 more for the original network id and a
    // reserved byte, and ends before the 4 CRC bytes. Each entry has 5 fixed bytes followed by its
    // descriptors.
    for (size_t pos = 11; pos + 5 <= s.size() - 4;) {
        // The length has 12 bits; the upper four bits of its first byte are status flags. Bytes
        // 0x80 0x1A give 26, so the next entry lies 31 bytes on, at 42 after the first at 11.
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
    // For an EIT the extension is the service id, so only this service's present/following table
    // is collected.
    pf.ui4Extension = 0x0401;
    uint32_t eit = CreateAndStart(pf);
    std::vector<uint32_t> others;
    // For an SDT it is the transport stream id. Each request waits for one stream's table, so
    // sections of the others must not fill its slots.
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
    // Byte 6 is the section number: 0 holds the present event and 1 the following one.
    EXPECT_EQ(got[0].sections[0][6], 0);
    EXPECT_EQ(got[0].sections[1][6], 1);
    for (uint32_t id : others) {
        std::vector<TableDelivery> sdt = WaitFor(id, 1);
        ASSERT_EQ(sdt.size(), 1u);
        EXPECT_EQ(sdt[0].status, (uint32_t)ORXTABLE_COMPLETE);
    }
}

}  // namespace
