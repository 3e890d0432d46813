// Section-table requests over the whole acquisition path: their filters, start, channels,
// refusals and delete, with crafted sections injected into the simulated demux and the tables
// of the bundled sample network.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/os/memory.h"
#include "si/demux_interface.h"
#include "si/table_fixture.h"
#include "si/table_internal.h"
#include "support/wait_until.h"
#include "tools/ts_mux.h"

namespace {

using orxts::Bytes;

// Three sections come: one with another extension, one not yet current and one that fits. The
// fitting one is built with 2 where the others have 1, so the byte comparison also shows which of
// them got through.
TEST_F(CraftedTableTest, ExtensionFilterComparesBothBytesAndCurrentNextIsRequired) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_NIT_ACTUAL, 0, ORXTABLE_MODE_WHOLE_ONCE, 5000);
    p.ui4ExtensionFilter = 1;
    p.ui4Extension = 0x0105;
    uint32_t id = CreateAndStart(p);
    // 0x0005 and 0x0105 share the low byte 0x05 and differ only in the high one, so a filter that
    // compared the low byte alone would deliver this section first.
    Inject(0x10, Nit(1, 0, 0, 0x0005));
    Inject(0x10, Nit(1, 0, 0, 0x0105, false));   // next table, not the current one
    Inject(0x10, Nit(2, 0, 0, 0x0105));
    std::vector<TableDelivery> got = WaitFor(id, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sections[0], Nit(2, 0, 0, 0x0105));
}

// Pattern 0x170 takes table ids 0x50 to 0x5F. Deliveries come in the order of injection, so a
// section 0x60 or 0x4E that slipped through would stand at index 2, where 0x57 is expected.
// Waiting for that last one proves the refusals without a pause.
TEST_F(CraftedTableTest, SchedulePatternTakesAllSixteenTables) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_EIT, 0, ORXTABLE_MODE_EVERY, 5000);
    p.ui2TableIdCode = 0x170;
    uint32_t id = CreateAndStart(p);
    Inject(0x12, orxts::LongSection(0x50, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));
    Inject(0x12, orxts::LongSection(0x5F, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));
    Inject(0x12, orxts::LongSection(0x60, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));
    Inject(0x12, orxts::LongSection(0x4E, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));
    Inject(0x12, orxts::LongSection(0x57, 1, 1, 0, 0, {0, 0, 0, 0, 0, 0}));   // after the refused ones
    std::vector<TableDelivery> got = WaitFor(id, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].sections[0][0], 0x50);
    EXPECT_EQ(got[1].sections[0][0], 0x5F);
    EXPECT_EQ(got[2].sections[0][0], 0x57);
}

// The PAT channel closes on its first section. One that comes between the request's creation
// and its start is not the request's, but must not leave the started request without a PAT.
TEST_F(CraftedTableTest, APatBeforeTheStartDoesNotStarveTheRequest) {
    ORXTABLE_RequestParams p = Params(ORXTABLE_PAT, 0, ORXTABLE_MODE_WHOLE_ONCE, 5000);
    uint32_t id = Create(p);
    Bytes pat = orxts::LongSection(0x00, 1, 3, 0, 0, {0x00, 0x01, 0xE1, 0x00});
    Inject(0x00, pat);
    ORXTEST_LetTimePass(std::chrono::milliseconds(100));   // the early PAT is not the request's
    EXPECT_EQ(DeliveryCount(id), 0u);
    ASSERT_EQ(ORXTABLE_RequestStart(client_, id), 0u);
    // The same bytes go in once more. The copy seen before the start must not count as a repeat,
    // and the channel it closed must be running again, or the one-shot request would wait in vain.
    Inject(0x00, pat);
    std::vector<TableDelivery> got = WaitFor(id, 1, 3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
    EXPECT_EQ(got[0].sections.at(0), pat);
}

// The software-update side's download pattern: only the table it asks for comes through
// (a mask bit 0 compares, as the chip's filters do).
void DownloadPattern(u8* match, u8* mask, u32 count) {
    // A mask byte of 0xFF compares nothing, so after the fill no byte counts; clearing the first
    // one has all eight bits of the table id compared with 0x3C. The match bytes after the first
    // are left as they came, since their masks keep them out of the comparison.
    memset(mask, 0xFF, count);
    match[0] = 0x3C;
    mask[0] = 0;
}

TEST_F(CraftedTableTest, DownloadRequestsTakeTheRegisteredPattern) {
    ORXTABLE_RegisterDsmccFilterSource(DownloadPattern);
    uint32_t id = CreateAndStart(Params(ORXTABLE_DSMCC_DOWNLOAD, 0x1FF1, ORXTABLE_MODE_EVERY, 5000));
    // The pattern source is taken away before any section comes. The request must have read its
    // pattern by now, as the filtering below still follows it, and later tests find no source
    // registered.
    ORXTABLE_RegisterDsmccFilterSource(nullptr);
    const Bytes other = orxts::LongSection(0x3B, 1, 1, 0, 0, {0, 0, 0, 0});
    const Bytes wanted = orxts::LongSection(0x3C, 1, 1, 0, 0, {0, 0, 0, 0});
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
    // Both tables travel on PID 0x11, so two requests raise the channel count by one.
    EXPECT_EQ(ORXSIM_DmxChannelCount(0), before + 1);
    EXPECT_EQ(ORXTABLE_RequestStop(client_, sdt), 0u);
    Inject(0x11, orxts::LongSection(0x4A, 0x101, 1, 0, 0, {0xF0, 0, 0xF0, 0}));
    EXPECT_EQ(WaitFor(bat, 1).size(), 1u);   // the channel kept running for the BAT
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, sdt), 0u);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, bat), 0u);
    EXPECT_EQ(ORXSIM_DmxChannelCount(0), before);
}

// Creation answers each row with 2, and the id it leaves must be of no use for a start. The rows
// are a PMT with PID -1, three kinds that are not accepted, a window on the TDT, which as a short
// section has no section number to choose by, and a mode of 5.
TEST_F(CraftedTableTest, RefusedRequests) {
    struct Case {
        int32_t kind;
        int16_t pid;
        uint32_t mode;
    } cases[] = {{ORXTABLE_PMT, -1, 0}, {ORXTABLE_REFUSED, 0x100, 0}, {17, 0x100, 0}, {27, 0x100, 0},
                 {ORXTABLE_TDT, 0, ORXTABLE_MODE_WINDOW}, {ORXTABLE_NIT_ACTUAL, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ORXTABLE_RequestParams p = Params(c.kind, c.pid, c.mode, 1000);
        uint32_t id = 0;
        EXPECT_EQ(ORXTABLE_RequestCreate(client_, &p, 0, &id), 2);
        EXPECT_EQ(ORXTABLE_RequestStart(client_, id), 2u);
    }
    uint32_t id = Create(Params(ORXTABLE_PAT, 0, 0, 1000));
    EXPECT_EQ(ORXTABLE_RequestStart(client_, id), 0u);
    EXPECT_EQ(ORXTABLE_RequestStart(client_, id), 2u);
    EXPECT_EQ(ORXTABLE_RequestStart(client_ + 1000, id), 2u);
}

TEST_F(CraftedTableTest, DeleteWithSectionsQueuedFreesThemAndDeliversNothing) {
    ORXOS_PartitionStatus before, after;
    ORXTABLE_RequestParams p = Params(ORXTABLE_EIT, 0, ORXTABLE_MODE_EVERY, ORXTABLE_NO_TIMEOUT);
    p.ui2TableIdCode = 0x40;
    // The free memory is read before the request exists, so the comparison at the end covers the
    // request itself as well as the copies of its queued sections.
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DMXMGR, &before);
    uint32_t id = CreateAndStart(p);
    Bytes s = orxts::LongSection(0x4E, 1, 1, 0, 0, Bytes(1000, 0x55));
    for (int i = 0; i < 60; ++i) Inject(0x12, s);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, id), 0u);
    // Some sections may have reached the client before the delete, which is allowed. The count is
    // therefore taken after the delete returns, and the test asks only that it stands still from
    // then on.
    size_t delivered = DeliveryCount(id);
    ORXTEST_LetTimePass(std::chrono::milliseconds(300));   // what was queued never comes
    EXPECT_EQ(DeliveryCount(id), delivered);
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DMXMGR, &after);
    EXPECT_EQ(after.ui4Free, before.ui4Free);
}

// Mode-3 schedule requests of one service, windows [0, 8) and [8, 16): one filter and one task
// between them; each takes the sections of its own window once. The filter stays while any
// of them uses it, also once the request that programmed it is gone.
ORXTABLE_RequestParams ScheduleWindow(int16_t first, uint32_t extension = 0x0101) {
    ORXTABLE_RequestParams p = {};
    p.i4Kind = ORXTABLE_EIT;
    p.ui2TableIdCode = 0x150;
    p.ui4ExtensionFilter = 1;
    p.ui4Extension = extension;
    p.ui4TimeoutMs = ORXTABLE_NO_TIMEOUT;
    p.i2FirstSection = first;
    p.i2SectionCount = 8;
    p.ui4Mode = ORXTABLE_MODE_DISTINCT;
    return p;
}

// The last section number is 31, so a number such as 20 is valid though it lies outside both
// windows. The number goes in a second time as the EIT's segment_last_section_number, the fifth
// payload byte.
Bytes ScheduleSection(uint8_t number, uint16_t service = 0x0101) {
    return orxts::LongSection(0x50, service, 1, number, 31, {0, 1, 0, 2, (uint8_t)number, 0});
}

std::vector<uint8_t> NumbersOf(const std::vector<TableDelivery>& got) {
    std::vector<uint8_t> numbers;
    // Byte 6 of a long section is its section_number. In this mode a delivery holds a single
    // section, so the first is enough; a delivery without one makes at() throw and fails the test.
    for (const TableDelivery& d : got) numbers.push_back(d.sections.at(0).at(6));
    return numbers;
}

TEST_F(CraftedTableTest, DistinctScheduleRequestsShareOneFilterAndSplitItByWindow) {
    const uint32_t filters = ORXSIM_DmxFilterCount(0);
    uint32_t low = CreateAndStart(ScheduleWindow(0));
    uint32_t high = CreateAndStart(ScheduleWindow(8));
    EXPECT_EQ(ORXSIM_DmxFilterCount(0), filters + 1);
    EXPECT_EQ(ORXTABLE_DiplayFilterInfo(), 1u);

    // Sections 0 and 1 fall to the low request, 8 and 9 to the high one. The second 1 and the
    // second 8 are repeats and 20 lies in neither window, so those three go to nobody.
    for (uint8_t n : {0, 8, 1, 9, 1, 20, 8}) Inject(0x12, ScheduleSection(n));
    // Section 10 comes last and marks the end: when the high request has its third delivery,
    // everything injected before has been through the shared filter, and the low request's list
    // can be checked at once.
    Inject(0x12, ScheduleSection(10));
    ASSERT_EQ(WaitFor(high, 3).size(), 3u);
    EXPECT_EQ(NumbersOf(WaitFor(low, 2, 0)), (std::vector<uint8_t>{0, 1})) << "repeats and other windows not taken";
    EXPECT_EQ(NumbersOf(WaitFor(high, 3, 0)), (std::vector<uint8_t>{8, 9, 10}));

    ORXTABLE_Request* r = nullptr;
    ORXTABLE_ClientRecord* c = nullptr;
    ASSERT_EQ(ORXTABLE_RecoverClientAndRequest(ORXTABLE_LOOKUP_BY_ID, high, 0, 0, nullptr, 0, &c, &r), 0u);
    const uint8_t channel = (uint8_t)r->i1Channel, filter = (uint8_t)r->i1Filter;
    // By id, the section does not matter. By filter, the number in the section picks the owner of
    // the window: 3 lies in [0, 8) and finds the low request, 15 is the last of [8, 16) and finds
    // the high one, and 16 is just past it and finds none, code 2.
    struct Lookup {
        uint32_t kind;
        uint32_t id;
        uint8_t number;
        uint32_t rc;
        uint32_t found;
    } lookups[] = {{ORXTABLE_LOOKUP_BY_ID, low, 0, 0, low},          {ORXTABLE_LOOKUP_BY_ID, 0x7FFFFFF0u, 0, 2, 0},
                   {ORXTABLE_LOOKUP_BY_FILTER, 0, 3, 0, low},        {ORXTABLE_LOOKUP_BY_FILTER, 0, 15, 0, high},
                   {ORXTABLE_LOOKUP_BY_FILTER, 0, 16, 2, 0}};
    for (const Lookup& l : lookups) {
        Bytes section = ScheduleSection(l.number);
        r = nullptr;
        EXPECT_EQ(ORXTABLE_RecoverClientAndRequest(l.kind, l.id, channel, filter, section.data(), (u32)section.size(),
                                                   &c, &r), l.rc)
            << l.kind << " " << (int)l.number;
        if (l.rc == 0) EXPECT_EQ(r->ui4RequestId, l.found);
    }
    EXPECT_EQ(ORXTABLE_RecoverClientAndRequest(ORXTABLE_LOOKUP_BY_ID, low, 0, 0, nullptr, 0, nullptr, &r), 2u);

    EXPECT_EQ(ORXTABLE_RequestStop(client_, low), 0u);
    Inject(0x12, ScheduleSection(11));
    ASSERT_EQ(WaitFor(high, 4).size(), 4u) << "the filter runs on for the other request";
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, low), 0u);
    Inject(0x12, ScheduleSection(12));
    ASSERT_EQ(WaitFor(high, 5).size(), 5u) << "the filter outlives the request that programmed it";
    EXPECT_EQ(ORXSIM_DmxFilterCount(0), filters + 1);
    EXPECT_EQ(DeliveryCount(low), 2u);
    EXPECT_EQ(ORXTABLE_RequestDelete(client_, high), 0u);
    EXPECT_EQ(ORXSIM_DmxFilterCount(0), filters);
    EXPECT_EQ(ORXTABLE_DiplayFilterInfo(), 0u);
}

// Only requests whose filter pattern would be the same share it.
TEST_F(CraftedTableTest, OnlyTheSameScheduleFilterIsShared) {
    struct Case {
        const char* what;
        ORXTABLE_RequestParams second;
        uint32_t newFilters;
    } cases[] = {
        {"the same service", ScheduleWindow(8), 0},
        {"another service", ScheduleWindow(8, 0x0102), 1},
        {"every section mode", [] { ORXTABLE_RequestParams p = ScheduleWindow(-1); p.ui2TableIdCode = 0x170;
                                    p.ui4Mode = ORXTABLE_MODE_EVERY; return p; }(), 1},
        {"no extension filter", [] { ORXTABLE_RequestParams p = ScheduleWindow(8); p.ui4ExtensionFilter = 0;
                                     // Table and window would fit, but without the extension
                                     // compared this filter would let other services through, so
                                     // it cannot stand in for the first one.
                                     return p; }(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t filters = ORXSIM_DmxFilterCount(0);
        // Neither request is started: the filter is already set up at creation, and the counts
        // show it.
        uint32_t first = Create(ScheduleWindow(0));
        uint32_t second = Create(c.second);
        EXPECT_EQ(ORXSIM_DmxFilterCount(0), filters + 1 + c.newFilters);
        EXPECT_EQ(ORXTABLE_RequestDelete(client_, second), 0u);
        EXPECT_EQ(ORXTABLE_RequestDelete(client_, first), 0u);
        EXPECT_EQ(ORXSIM_DmxFilterCount(0), filters);
    }
}

// ---- the bundled sample network ----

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
        ids.push_back(CreateAndStart(Params(c.kind, c.pid, c.kind == ORXTABLE_TDT || c.kind == ORXTABLE_TOT
                                                               ? ORXTABLE_MODE_WHOLE_REPEAT
                                                               : ORXTABLE_MODE_WHOLE_ONCE,
                                            15000)));
    }
    // Every request was started before the first wait, so all eight run at once and some share a
    // PID: SDT actual, SDT other and BAT use 0x11, TDT and TOT use 0x14.
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        std::vector<TableDelivery> got = WaitFor(ids[i], 1);
        ASSERT_GE(got.size(), 1u);
        EXPECT_EQ(got[0].status, (uint32_t)ORXTABLE_COMPLETE);
        ASSERT_EQ(got[0].sections.size(), cases[i].sections);
        EXPECT_EQ(got[0].sections[0][0], cases[i].tableId);
        // A CRC run over a section including its own CRC_32 gives 0, so a lost or changed byte
        // shows. The TDT is left out because it carries no CRC_32.
        if (cases[i].kind != ORXTABLE_TDT) {
            EXPECT_EQ(ORXSIM_Crc32(got[0].sections[0].data(), got[0].sections[0].size()), 0u)
                << "sections reach the client whole";
        }
    }
    for (uint32_t id : ids) ORXTABLE_RequestDelete(client_, id);
}

// Clients that come and go, requests started, stopped and timed out, and deliveries of the
// replaying carrier all run at once over the manager's client and request locks: the tsan build
// reports a data race between these paths, and the manager still serves afterwards.
void NoDelivery(u32, u32, u32, u32, ORXTABLE_SectionArray* sections, u32) {
    // The receiver of a delivery has to free the section array. A delivery can come without one,
    // and then there is nothing to free.
    if (sections) ORXDMXIF_TableFreeBuffer(sections);
}

TEST_F(SampleNetworkTableTest, ConcurrentClientsRequestsAndDeliveriesLeaveTheManagerServing) {
    std::atomic<int> refused{0};
    // One thread's work: 25 rounds, each with a client of its own that is taken down in the
    // reverse order of its setup. Only a failed registration is counted; if the request cannot be
    // created, the client is still unregistered.
    auto churn = [&](int32_t kind) {
        for (int round = 0; round < 25; ++round) {
            u32 client = 0, request = 0;
            if (ORXDMXIF_TableClientRegister(&client, NoDelivery) != 0) {
                ++refused;
                continue;
            }
            ORXTABLE_RequestParams p = Params(kind, 0, ORXTABLE_MODE_EVERY, 20);
            if (ORXDMXIF_TableRequestCreate(client, &p, 0, &request) == 0) {
                ORXDMXIF_TableRequestStart(client, request);
                ORXTEST_LetTimePass(std::chrono::milliseconds(2));   // deliveries and time-outs meet the stop
                ORXDMXIF_TableRequestStop(client, request);
                ORXDMXIF_TableRequestDelete(client, request);
            }
            ORXDMXIF_TableClientUnRegister(client);
        }
    };
    uint32_t steady = CreateAndStart(Params(ORXTABLE_SDT_ACTUAL, 0, ORXTABLE_MODE_EVERY, 100));
    std::vector<std::thread> threads;
    for (int32_t kind : {ORXTABLE_SDT_ACTUAL, ORXTABLE_TDT, ORXTABLE_SDT_ACTUAL}) threads.emplace_back(churn, kind);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(refused.load(), 0);
    size_t before = DeliveryCount(steady);
    EXPECT_GT(WaitFor(steady, before + 1).size(), before) << "the manager serves on after the churn";
    ORXDMXIF_TableRequestStop(client_, steady);
    ORXDMXIF_TableRequestDelete(client_, steady);
}

}  // namespace
