// Bouquets: the BAT merged into the monitoring tables, the monitor's events 15 and 16, the
// detection sweep and the BAT partition's records and entry blocks.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "db/bouquet_nav.h"
#include "db/bouquets.h"
#include "db/db_manager.h"
#include "db/flash_lists.h"
#include "db_fixture.h"
#include "support/si_sections.h"
#include "support/wait_until.h"

namespace {

struct BatService {
    u16 tsId, serviceId;
};

// Builds one complete BAT section: the name goes into descriptor 0x47 and the services into
// service lists, descriptor 0x41, one for each run of equal tsId. {1,10}, {1,11}, {2,20} gives two
// stream loops, the first with two services. Services of one stream must stand together, or that
// stream appears twice. An empty name leaves its descriptor out.
Bytes BatSection(u16 bouquetId, const std::string& name, const std::vector<BatService>& services, u8 version = 1) {
    Bytes nameDr(name.begin(), name.end());
    Bytes descriptors = name.empty() ? Bytes() : SiDescriptor(0x47, nameDr);
    Bytes loop;
    // No increment here: the inner loop moves i on. Its first test compares services[i] with its
    // own tsId, so it takes at least one service each time and the outer loop ends.
    for (size_t i = 0; i < services.size();) {
        u16 ts = services[i].tsId;
        Bytes list;
        // Three bytes per service, a 16-bit id and the type 1. A descriptor's length is 8 bits, so
        // one run can hold at most 85 services.
        for (; i < services.size() && services[i].tsId == ts; ++i) list = list + SiU16(services[i].serviceId) + Bytes{1};
        loop = loop + SiU16(ts) + SiU16(1) + SiLoop(SiDescriptor(0x41, list));
    }
    return SiSection(0x4A, bouquetId, version, 0, 0, SiLoop(descriptors) + SiLoop(loop));
}

struct DbNotice {
    u32 event;
    std::vector<u16> ids;
};
std::vector<DbNotice> gNotices;

// The list arrives as an address in an integer, with count as the number of 16-bit ids. The ids
// are copied here, so the checks made later do not depend on how long the sender keeps its list.
int RecordNotice(u32, u32 event, uintptr_t list, u32 count, u32, u32) {
    const u16* ids = reinterpret_cast<const u16*>(list);
    gNotices.push_back({event, std::vector<u16>(ids, ids + count)});
    return 0;
}

}  // namespace

// Runs each test on empty bouquet tables with RecordNotice as the database callback. The callback
// and ui4BatGenre live in the global gstCntlStruct, so both are saved in SetUp and put back in
// TearDown.
class BouquetTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_EQ(ORXDB_AllocBouquetTables(ORXDB_BOUQUET_CAPACITY), 0u);
        ORXDB_TermAllBATInDB();
        // The database of the scan tests in this program keeps its own callback afterwards.
        savedCallback_ = gstCntlStruct.stShared.pfDbCallback;
        gstCntlStruct.stShared.pfDbCallback = RecordNotice;
        savedBatGenre_ = gstCntlStruct.stShared.ui4BatGenre;
        gstCntlStruct.stShared.ui4BatGenre = 1;
        gNotices.clear();
    }
    void TearDown() override {
        ORXDB_TermAllBATInDB();
        gstCntlStruct.stShared.pfDbCallback = savedCallback_;
        gstCntlStruct.stShared.ui4BatGenre = savedBatGenre_;
        DbTest::TearDown();
    }
    u32 savedBatGenre_ = 0;
    decltype(gstCntlStruct.stShared.pfDbCallback) savedCallback_ = nullptr;
    // Returns the parser's result, so refusals can be tested too. The set and the list are locals,
    // so the tables must not keep pointers into the section after this call.
    static int Parse(const Bytes& section) {
        SiSectionSet set;
        set.sections = {section};
        ORXDVBPSI_SectionList list = set.list(false);
        return ORXDB_ParseBATData(0, &list);
    }
    // A failed ASSERT leaves just this helper; the test that called it is marked as failed but
    // runs on.
    static void Receive(const Bytes& section) { ASSERT_EQ(Parse(section), 0); }
    // Receives, notifies the monitor and stores every shadow bouquet, as the application does.
    static void Cycle(const std::vector<Bytes>& sections) {
        // The order matters: the notification moves the received lists into the shadow, and the
        // store step writes from the shadow. Storing before notifying would write the previous
        // state.
        for (const Bytes& s : sections) Receive(s);
        ORXDB_BatMonitorNotify(0);
        ORXDB_UpdateGenreinTSDB();
    }
    // n is the position in the partition, which is sorted by bouquet id, and not an id itself.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; after a
    // failure the record is returned with whatever it then holds.
    static ORXDB_BouquetRecord StoredRecord(u16 n) {
        ORXDB_BouquetRecord r = {};
        EXPECT_EQ(ORXDB_GetSpecificIndexBATInformation(n, &r), 0);
        return r;
    }
    static std::vector<u16> StoredServiceIds(u16 n) {
        ORXDB_BouquetRecord r = StoredRecord(n);
        std::vector<u16> ids;
        // A bouquet's entries form one block, from ui2FirstEntry on for ui2EntryCount entries.
        // With first entry 5 and count 4, entries 5 to 8 are read.
        for (u16 k = 0; k < r.ui2EntryCount; ++k) {
            ORXDB_BouquetServiceEntry e = {};
            EXPECT_EQ(ORXDB_GetBATSpecificServiceInformation((u16)(r.ui2FirstEntry + k), &e), 0);
            ids.push_back(e.ui2ServiceId);
        }
        return ids;
    }
    // Consecutive service ids, all on stream 1, so BatSection puts them into a single descriptor:
    // Run(300, 3) gives 300, 301 and 302.
    static std::vector<BatService> Run(u16 first, u16 count) {
        std::vector<BatService> s;
        for (u16 k = 0; k < count; ++k) s.push_back({1, (u16)(first + k)});
        return s;
    }
};

TEST_F(BouquetTest, MergesABouquetWithItsNameAndServicesInOrder) {
    Receive(BatSection(7, "Sports", {{1, 10}, {1, 11}, {2, 20}}));
    u16 slot = 0;
    ASSERT_EQ(ORXDB_IsBoquetIDExist(7, &slot), 1u);
    const ORXDB_BouquetInfo& b = pastBatInfo[slot];
    EXPECT_STREQ(b.acName, "Sports");
    EXPECT_EQ(b.ui2ServiceCount, 3);
    std::vector<u16> ids, ts;
    for (const ORXDB_BouquetService* s = b.pstServices; s; s = s->pstNext) {
        ids.push_back(s->ui2ServiceId);
        ts.push_back(s->ui2TsId);
    }
    EXPECT_EQ(ids, (std::vector<u16>{10, 11, 20}));
    EXPECT_EQ(ts, (std::vector<u16>{1, 1, 2}));
    EXPECT_EQ(ORXDB_GetBATDetectionCount(slot), 1);
    EXPECT_EQ(gstCntlStruct.astInstances[0].ui1NewBouquetCount, 1);
    // Received again: same slot, list replaced, the count goes on.
    Receive(BatSection(7, "Sports", {{1, 12}}));
    // The services are replaced and not appended, so three become one, while the detection count
    // goes from 1 to 2.
    EXPECT_EQ(pastBatInfo[slot].ui2ServiceCount, 1);
    EXPECT_EQ(ORXDB_GetBATDetectionCount(slot), 2);
    EXPECT_EQ(ORXDB_IsBoquetIDExist(8, &slot), 0u);
    // A failed look-up writes 65535 to the slot, so the result must be checked before the slot is
    // used as an index.
    EXPECT_EQ(slot, 65535);
}

// The two trace walks give one line per slot with both tables' ids and names.
TEST_F(BouquetTest, TraceWalksShowEverySlotOfBothTables) {
    Receive(BatSection(7, "Sports", {{1, 10}}));
    for (void (*walk)(void) : {ORXDB_GetBATSerinfo, PrintfBatInfo}) {
        testing::internal::CaptureStdout();
        walk();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ((u32)std::count(out.begin(), out.end(), '\n'), ORXDB_BOUQUET_CAPACITY);
        // The shadow half is still empty because the monitor has not been notified since the
        // section arrived.
        EXPECT_NE(out.find("> BId[7] Name[Sports] Shadow BId[0] Name[] \n"), std::string::npos) << out;
    }
}

TEST_F(BouquetTest, NamesAreKeptWholeUpTo32AndCutTo31Beyond) {
    // A name of 32 characters fits whole, but one of 40 is cut to 31 and not to 32. In the last
    // case the leading byte 0x05 is a character table selector and is dropped. Its literal is
    // split in two because the C of Cinema is a hex digit and would otherwise join the escape.
    struct Case {
        std::string name;
        std::string stored;
    } cases[] = {{"Short", "Short"},
                 {std::string(32, 'A'), std::string(32, 'A')},
                 {std::string(40, 'B'), std::string(31, 'B')},
                 {"\x05" "Cinema", "Cinema"}};
    u16 id = 1;
    for (const Case& c : cases) {
        Receive(BatSection(id, c.name, {{1, 1}}));
        u16 slot = 0;
        ASSERT_EQ(ORXDB_IsBoquetIDExist(id, &slot), 1u);
        // Builds the string up to the first zero byte, so the 32-character case also shows that a
        // terminator follows the full name.
        EXPECT_EQ(std::string(pastBatInfo[slot].acName), c.stored);
        ++id;
    }
}

TEST_F(BouquetTest, AFullTableTakesOnlyASmallerId) {
    // Fills each slot with ids from 10 upwards. The test needs the largest of them to stay below
    // 100, so it holds for a capacity of up to 90.
    for (u16 id = 10; id < 10 + ORXDB_BOUQUET_CAPACITY; ++id) Receive(BatSection(id, "B", {{1, id}}));
    const u16 largest = 10 + ORXDB_BOUQUET_CAPACITY - 1;
    Receive(BatSection(100, "Larger", {{1, 1}}));
    EXPECT_EQ(ORXDB_IsBoquetIDExist(100, nullptr), 0u);
    EXPECT_EQ(ORXDB_IsBoquetIDExist(largest, nullptr), 1u);
    // Id 5 is smaller than the stored ones and takes the place of the largest, which is then gone
    // from the table.
    Receive(BatSection(5, "Smaller", {{1, 1}}));
    EXPECT_EQ(ORXDB_IsBoquetIDExist(5, nullptr), 1u);
    EXPECT_EQ(ORXDB_IsBoquetIDExist(largest, nullptr), 0u);
}

TEST_F(BouquetTest, DetectionCountRunsOneTo500) {
    Bytes s = BatSection(3, "B", {{1, 1}});
    // 501 receptions: the count climbs to 500, and the next one sets it to 1 and not to 0.
    for (int k = 0; k < 501; ++k) Receive(s);
    u16 slot = 0;
    ASSERT_EQ(ORXDB_IsBoquetIDExist(3, &slot), 1u);
    EXPECT_EQ(ORXDB_GetBATDetectionCount(slot), 1);
}

TEST_F(BouquetTest, MonitorReportsChangesReplacementsAndSweeps) {
    Receive(BatSection(1, "One", {{1, 1}}));
    Receive(BatSection(2, "Two", {{1, 2}}));
    ORXDB_BatMonitorNotify(0);
    // Both new bouquets are reported in a single event that carries the two ids.
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].event, ORXDB_EVENT_BOUQUETS_CHANGED);
    EXPECT_EQ(gNotices[0].ids, (std::vector<u16>{1, 2}));
    EXPECT_EQ(pastBatShadowInfo[0].ui2ServiceCount, 1);
    EXPECT_EQ(pastBatInfo[0].pstServices, nullptr);   // the list moved into the shadow

    // Unchanged: no event. A new name: changed.
    gNotices.clear();
    // The live list moved into the shadow at the last notification, so this reception builds a new
    // one. It matches the shadow in name and services, hence no event.
    Receive(BatSection(1, "One", {{1, 1}}));
    ORXDB_BatMonitorNotify(0);
    EXPECT_TRUE(gNotices.empty());
    Receive(BatSection(2, "Two!", {{1, 2}}));
    ORXDB_BatMonitorNotify(0);
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].ids, (std::vector<u16>{2}));

    // Bouquet 1 not seen for a detection period: swept from both tables with event 16.
    gNotices.clear();
    // Restarts the counting for both bouquets, so the receptions from the first part of the test
    // do not count as bouquet 1 being seen.
    ORXDB_ResetAllBatDetectionCount();
    u16 slot2 = 0;
    ORXDB_IsBoquetIDExist(2, &slot2);
    // The <= gives one reception more than the capacity, all for bouquet 2. Bouquet 1 gets none,
    // so the next notification takes it as gone.
    for (u32 k = 0; k <= ORXDB_BOUQUET_CAPACITY; ++k) Receive(BatSection(2, "Two!", {{1, 2}}));
    ORXDB_BatMonitorNotify(0);
    ASSERT_FALSE(gNotices.empty());
    // Looks at the last notice, so the check holds even if another event comes before the
    // deletion.
    EXPECT_EQ(gNotices.back().event, ORXDB_EVENT_BOUQUETS_DELETED);
    EXPECT_EQ(gNotices.back().ids, (std::vector<u16>{1}));
    EXPECT_EQ(ORXDB_IsBoquetIDExist(1, nullptr), 0u);
    EXPECT_EQ(ORXDB_GetBATIDRamBatDBShadowStruct(0), 65535);
    // The sweep also starts a new detection period: the count of the surviving bouquet is back at
    // 0.
    EXPECT_EQ(ORXDB_GetBATDetectionCount(slot2), 0);
}

TEST_F(BouquetTest, PartitionKeepsRecordsSortedAndBlocksContiguous) {
    // Received as 30, 10, 20 on purpose. The records are sorted by id, but the entry blocks are
    // not: C holds entries 0 to 2, A 3 and 4, B 5 to 8, nine in all.
    Cycle({BatSection(30, "C", Run(300, 3)), BatSection(10, "A", Run(100, 2)), BatSection(20, "B", Run(200, 4))});
    ASSERT_EQ(ORXDB_GetNoOfBatPresentInDB(), 3);
    EXPECT_EQ(ORXDB_GetNoOfBatServInfoPresentInDB(), 9);
    EXPECT_EQ(StoredRecord(0).ui2BouquetId, 10);
    EXPECT_EQ(StoredRecord(1).ui2BouquetId, 20);
    EXPECT_EQ(StoredRecord(2).ui2BouquetId, 30);
    EXPECT_EQ(StoredServiceIds(1), (std::vector<u16>{200, 201, 202, 203}));

    // Blocks lie in storage order C, A, B. Growing A by 5 moves B's block up by 5.
    const u16 firstOfB = StoredRecord(1).ui2FirstEntry, firstOfC = StoredRecord(2).ui2FirstEntry;
    EXPECT_EQ(firstOfC, 0);
    Cycle({BatSection(10, "A", Run(100, 7))});
    // A grows from 2 to 7 entries, so B's block moves from 5 to 10. C lies before A and stays at
    // 0. The total becomes 9 + 5 = 14.
    EXPECT_EQ(StoredRecord(1).ui2FirstEntry, firstOfB + 5);
    EXPECT_EQ(StoredRecord(2).ui2FirstEntry, firstOfC);
    EXPECT_EQ(StoredServiceIds(2), (std::vector<u16>{300, 301, 302}));
    EXPECT_EQ(StoredServiceIds(1), (std::vector<u16>{200, 201, 202, 203}));
    EXPECT_EQ(StoredServiceIds(0).size(), 7u);
    EXPECT_EQ(ORXDB_GetNoOfBatServInfoPresentInDB(), 14);
    // Shrinking gives the entries back and zeroes the freed end.
    Cycle({BatSection(10, "A", Run(100, 2))});
    EXPECT_EQ(StoredRecord(1).ui2FirstEntry, firstOfB);
    EXPECT_EQ(StoredServiceIds(1), (std::vector<u16>{200, 201, 202, 203}));
    EXPECT_EQ(ORXDB_GetNoOfBatServInfoPresentInDB(), 9);
    // Nine entries are in use again, so entries 9 to 13 are the five that A gave back.
    const u8* freed = gpui1BATDataPartionArray + 9 * ORXDB_BOUQUET_ENTRY_SIZE;
    EXPECT_EQ(std::vector<u8>(freed, freed + 5 * 8), std::vector<u8>(40, 0));

    // Deleting the first block leaves no gap and renumbers the sequences after it.
    ASSERT_EQ(ORXDBDeleteBATInfoFromPartition(0, 30), 0);
    EXPECT_EQ(ORXDB_GetNoOfBatPresentInDB(), 2);
    EXPECT_EQ(ORXDB_GetNoOfBatServInfoPresentInDB(), 6);
    EXPECT_EQ(StoredServiceIds(0), (std::vector<u16>{100, 101}));
    EXPECT_EQ(StoredServiceIds(1), (std::vector<u16>{200, 201, 202, 203}));
    // The sequence follows the order of the blocks: with C gone, A is 0 and B is 1.
    EXPECT_EQ(StoredRecord(1).ui2Sequence, 1);
    // The id is no longer stored, and deleting it again returns 1.
    EXPECT_EQ(ORXDBDeleteBATInfoFromPartition(0, 30), 1);
}

// A bouquet whose services all went is stored with no entries, and can then be deleted from
// the partition and, with list 4 written, from flash.
TEST_F(BouquetTest, EmptyBouquetIsStoredAndCanBeDeleted) {
    Cycle({BatSection(5, "E", {}), BatSection(6, "F", Run(60, 2))});
    ASSERT_EQ(ORXDB_GetNoOfBatPresentInDB(), 2);
    EXPECT_EQ(StoredRecord(0).ui2EntryCount, 0);
    ASSERT_EQ(ORXDBDeleteBATInfoFromPartition(0, 5), 0);
    ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0);
    // Drops the copy in memory, so the checks below see what was read back from flash and not what
    // was left in RAM.
    ForgetMemory();
    ASSERT_EQ(ORXDBIF_LoadDBFromNvm(), 0);
    ASSERT_EQ(ORXDB_GetNoOfBatPresentInDB(), 1);
    EXPECT_EQ(StoredRecord(0).ui2BouquetId, 6);
    EXPECT_EQ(StoredServiceIds(0), (std::vector<u16>{60, 61}));
}

TEST_F(BouquetTest, StoredBouquetsRefillBothTables) {
    Cycle({BatSection(4, "Four", Run(40, 3))});
    // Empties the two monitoring tables but not the partition, which is the source for the load
    // that follows.
    ORXDB_TermAllBATInDB();
    ORXDB_LoadBATNVMToRAMMonitor();
    u16 slot = 0;
    ASSERT_EQ(ORXDB_IsBoquetIDExist(4, &slot), 1u);
    EXPECT_STREQ(pastBatInfo[slot].acName, "Four");
    EXPECT_EQ(pastBatInfo[slot].ui2ServiceCount, 3);
    // After a load both tables hold the three services, whereas a monitor notification leaves the
    // list in the shadow alone.
    EXPECT_EQ(pastBatShadowInfo[slot].ui2ServiceCount, 3);
    EXPECT_EQ(ORXDB_CheckBATServiceItemExist(0, slot), 0u);
}

TEST_F(BouquetTest, BadSectionsAreRefused) {
    Bytes notBat = BatSection(1, "X", {{1, 1}});
    // 0x42 is an SDT table id. The result 2 sets this refusal apart from a bad checksum, which
    // returns 0 below.
    notBat[0] = 0x42;
    EXPECT_EQ(Parse(notBat), 2);
    EXPECT_EQ(ORXDB_ParseBATData(0, nullptr), 3);
    Bytes badCrc = BatSection(1, "X", {{1, 1}});
    // Flips one bit in the checksum at the end of the section. The parser still returns 0, so only
    // the missing bouquet shows that the section was dropped.
    badCrc.back() ^= 1;
    EXPECT_EQ(Parse(badCrc), 0);
    EXPECT_EQ(ORXDB_IsBoquetIDExist(1, nullptr), 0u);
}

// The BAT task moves and frees lists while the UI task writes the shadow into the partition.
// The writer runs before the first list moves and writes again after the last, whenever the
// scheduler starts it.
TEST_F(BouquetTest, MonitorAndPartitionWritesDoNotRace) {
    std::atomic<bool> stop{false};
    std::atomic<u32> writes{0};
    std::thread ui([&] {
        while (!stop.load()) {
            ORXDB_UpdateBATDataPartition(0, 9);
            ++writes;
        }
    });
    const std::chrono::seconds bound(10);
    // Without this wait the 300 passes could finish before the thread first runs, and nothing
    // would overlap. EXPECT is used because an ASSERT would return while the thread is still
    // joinable, and destroying it then ends the program.
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return writes.load() > 0; }, bound, std::chrono::milliseconds(1)));
    for (int k = 0; k < 300; ++k) {
        // The first id is k % 7, so two passes in a row always differ and each notification has a
        // changed list to handle: pass 0 sends {0}, pass 1 sends {1, 2}.
        Receive(BatSection(9, "Nine", Run((u16)(k % 7), (u16)(1 + k % 5))));
        ORXDB_BatMonitorNotify(0);
    }
    u32 atEnd = writes.load();
    // Two more writes are needed because one may already be under way when atEnd is read. The
    // second must have started after the last pass, so it sees the final list.
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return writes.load() >= atEnd + 2; }, bound, std::chrono::milliseconds(1)));
    stop = true;
    ui.join();
    // All passes used id 9, so however the writes interleaved, one record must be left.
    EXPECT_EQ(ORXDB_GetNoOfBatPresentInDB(), 1);
}
