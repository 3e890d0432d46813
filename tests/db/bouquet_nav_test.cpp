// The bouquet navigation tables and the SDT-other copy.
#include "db/bouquet_nav.h"

#include "db/manager_ops.h"
#include "db/nav_fixture.h"
#include "db/user_db.h"

namespace {

class BouquetNavTest : public NavTest {
protected:
    // The navigation tables are globals, so they are reset for each test; otherwise a test that
    // builds nothing could read the previous test's genres.
    void SetUp() override {
        NavTest::SetUp();
        ORXDB_ResetBouquetNavInfo();
    }
    void TearDown() override {
        ORXDB_RegisterManagerOps(nullptr);
        NavTest::TearDown();
    }
    // An entry that names a sub-bouquet by its id. Such entries stand at the front of a bouquet's
    // list, and the last number given to StoreBouquets says how many there are; ordinary service
    // entries such as {1, 100, 1, 0} follow the same layout.
    static ORXDB_BouquetServiceEntry Sub(u16 id) { return ORXDB_BouquetServiceEntry{id, 0, 0, 0}; }
    static std::string NameOf(u32 record) {
        // 32 characters plus a terminator. The zero fill ends a name of full length and makes a
        // refused index come back as an empty string.
        char name[33] = {};
        ORXDB_GetBouquetNameNALL(record, name);
        return name;
    }
};

TEST_F(BouquetNavTest, SubGenresAreNotMainGenres) {
    // Records are 0 for A, 1 for B and 2 for C. A lists 20 and 30 as sub-bouquets, so B and C drop
    // out of the main table and one main bouquet is left.
    StoreBouquets({{10, "A", {Sub(20), Sub(30)}, 2}, {20, "B", {{1, 100, 1, 0}}}, {30, "C", {{1, 100, 2, 0}}}});
    ORXDB_BuildBAT();
    ASSERT_EQ(ORXDB_GetNoOfMainBouquets(), 1u);
    EXPECT_EQ(ORXDB_GetBouquetIndexNAll(0, ORXDB_BOUQUET_TABLE_MAIN), 0u);
    EXPECT_EQ(ORXDB_GetNofSubGenreNBouquetMain(0), 2u);
    EXPECT_EQ(ORXDB_BrowseSubGenreAuxInfo(0), 2u);
    EXPECT_EQ(gastOrxDBSubBatAuxInfo[0].ui2BouquetId, 20u);
    // The second argument 0 selects the sub-genre table: its position 1 is C, which is record 2.
    EXPECT_EQ(ORXDB_GetBouquetIndexNAll(1, 0), 2u);
    EXPECT_EQ(ORXDB_GetMainBouquetIndexFromSunGenre(2, 2), 1);
    EXPECT_EQ(ORXDB_GetMainBouquetIndex(0), 0);
    EXPECT_EQ(ORXDB_GetMainBouquetIndex(1), -1);
    ORXDB_BouquetRecord a, b;
    ASSERT_EQ(ORXDB_GetSpecificIndexBATInformation(0, &a), 0);
    ASSERT_EQ(ORXDB_GetSpecificIndexBATInformation(1, &b), 0);
    EXPECT_EQ(a.ui1MainFlag, 1u);
    EXPECT_EQ(a.ui1HasSubBouquets, 1u);
    EXPECT_EQ(b.ui1MainFlag, 0u);
    char name[32];
    ORXDB_GetBouquetNameNSub(1, name);
    // The buffer is not initialised, so the check reads one character and does not rely on a
    // terminator.
    EXPECT_EQ(std::string(name, 1), "C");
    EXPECT_EQ(ORXDB_GetTotalNoOfGenres(), 0u);
}

TEST_F(BouquetNavTest, IdsZeroAnd255NameNoSubGenre) {
    // A names 255, 0 and 20. Id 20 turns B into a sub-genre, but 255 does not do the same to X, so
    // X stays main.
    StoreBouquets({{10, "A", {Sub(255), Sub(0), Sub(20)}, 3}, {20, "B", {}}, {255, "X", {}}});
    ORXDB_BuildBAT();
    EXPECT_EQ(ORXDB_GetNoOfMainBouquets(), 2u);   // A and the bouquet whose id is 255
    // A marker in position 0, where id 255 would go. It survives the call, so the id is skipped,
    // yet the positions do not close up: the result is still 3 and id 20 lands in position 2.
    gastOrxDBSubBatAuxInfo[0] = ORXDB_BatAuxInfo{77, 9};
    EXPECT_EQ(ORXDB_BrowseSubGenreAuxInfo(0), 3u);
    EXPECT_EQ(gastOrxDBSubBatAuxInfo[0].ui2BouquetId, 77u);
    EXPECT_EQ(gastOrxDBSubBatAuxInfo[2].ui2BouquetId, 20u);
}

TEST_F(BouquetNavTest, AtMost35BouquetsAreNavigated) {
    std::vector<NavBouquet> bouquets;
    // Ids 100 to 139 in records 0 to 39. Record 34 is the last one reachable, and 35 is the first
    // index each look-up below has to refuse.
    for (u16 i = 0; i < 40; ++i) bouquets.push_back({(u16)(100 + i), "Bq" + std::to_string(i), {}});
    StoreBouquets(bouquets);
    ORXDB_LoadBATNVMToRAMMonitor();
    EXPECT_EQ(ORXDB_GetNoOfBatPresentInDB(), 35u);
    ORXDB_BuildBAT();
    EXPECT_EQ(ORXDB_GetNoOfMainBouquets(), 35u);
    EXPECT_EQ(NameOf(34), "Bq34");
    EXPECT_EQ(NameOf(35), "");
    EXPECT_EQ(ORXDB_GetBouquetIndexNAll(35, ORXDB_BOUQUET_TABLE_MAIN), 0u);
    EXPECT_EQ(ORXDB_GetNofSubGenreNBouquetAll(35), 0u);
    EXPECT_EQ(ORXDB_BrowseSubGenreAuxInfo(35), 0u);
    u16 id = 0;
    EXPECT_EQ(ORXDB_GetBouquetSubGenreInfo(35, 0, &id), 2);
}

// An index equal to the number of stored bouquets (one past the last) is refused by every
// look-up that takes a record index, as one past the capacity is.
TEST_F(BouquetNavTest, IndexEqualToTheStoredCountIsRefused) {
    StoreBouquets({{10, "A", {Sub(20)}, 1}, {20, "B", {{1, 100, 1, 0}}}, {30, "C", {}}});
    ORXDB_BuildBAT();
    // Index 3 lies well below the 35 bouquets that can be navigated, so a check against the
    // capacity alone would let it through.
    const u32 count = 3;
    ORXDB_BouquetRecord record;
    EXPECT_NE(ORXDB_GetSpecificIndexBATInformation(count, &record), 0);
    EXPECT_EQ(NameOf(count), "");
    EXPECT_EQ(ORXDB_GetNofSubGenreNBouquetAll(count), 0u);
    u16 id = 0;
    EXPECT_EQ(ORXDB_GetBouquetSubGenreInfo(count, 0, &id), 2);
    EXPECT_EQ(ORXDB_GetBouquetSubGenreInfo(0, 1, &id), 2) << "k equal to the record's sub-bouquet count";
    // B is a sub-genre of A, which leaves A and C as mains. Main index 2 is therefore one past the
    // end, although record 2 exists.
    const u32 mains = ORXDB_GetNoOfMainBouquets();
    ASSERT_EQ(mains, 2u);
    EXPECT_EQ(ORXDB_GetBouquetIndexNAll(mains, ORXDB_BOUQUET_TABLE_MAIN), 0u);
    EXPECT_EQ(ORXDB_GetNofSubGenreNBouquetMain(mains), 0u);
    char name[33] = "untouched";
    ORXDB_GetBouquetNameNMain(mains, name);
    EXPECT_STREQ(name, "untouched");
}

TEST_F(BouquetNavTest, LookUps) {
    std::string full(32, 'N');
    StoreBouquets({{5, full, {}}, {5, "second", {}}, {6, "six", {Sub(5)}, 1}});
    u16 index = 9;
    // Records 0 and 1 share id 5 and the first one wins. The index starts as 9, so the 0 must come
    // from the look-up.
    ASSERT_EQ(ORXDB_GetBouquetIndex(5, &index), 0);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(ORXDB_GetBouquetIndex(7, &index), 1);
    EXPECT_EQ(NameOf(0), full);   // 32 characters, no terminator in the record
    u16 id = 0;
    // Record 2 has one sub-bouquet, so k = 1 is past its end; a null output pointer gives the same
    // result 2.
    EXPECT_EQ(ORXDB_GetBouquetSubGenreInfo(2, 1, &id), 2);
    EXPECT_EQ(ORXDB_GetBouquetSubGenreInfo(2, 0, nullptr), 2);
    ASSERT_EQ(ORXDB_GetBouquetSubGenreInfo(2, 0, &id), 0);
    EXPECT_EQ(id, 5u);
    ORXDB_ResetBouquetNavInfo();
    EXPECT_EQ(ORXDB_GetMainBouquetIndex(0), -1);
}

ORXDB_RamServiceStruct gastSdtOther[2];
// Hands out the same two records for any argument, which is why the calls below pass 2 as the
// record count.
ORXDB_RamServiceStruct* SdtOtherRecords(u32) { return gastSdtOther; }

TEST_F(BouquetNavTest, SdtOtherCopyMatchesNetworkStreamAndService) {
    // Programme 1 exists on both carriers: only the one of the named transport stream is copied.
    Store({{0, 1, 0, Net(1), 0, 0, 0, "on 100"}, {1, 1, 0, Net(2), 0, 0, 0, "on 101"}});
    memset(gastSdtOther, 0, sizeof(gastSdtOther));
    EXPECT_EQ(ORXDB_AssigneServiceInfoForSDTMonitoring(0, 1, 101, 1, 0, 2), 0u);   // no records yet
    ORXDB_ManagerOps ops = {};
    ops.pfnSdtOtherRecords = SdtOtherRecords;
    ORXDB_RegisterManagerOps(&ops);
    // Network 1, stream 101, programme 1, into slot 1 of 2. Both stored services are programme 1
    // on different networks, so the name shows which one was taken.
    ASSERT_EQ(ORXDB_AssigneServiceInfoForSDTMonitoring(0, 1, 101, 1, 1, 2), 1u);
    EXPECT_STREQ(gastSdtOther[1].stService.acName, "on 101");
    EXPECT_EQ(ORXDB_AssigneServiceInfoForSDTMonitoring(0, 2, 101, 1, 0, 2), 0u);   // other network
    EXPECT_EQ(ORXDB_AssigneServiceInfoForSDTMonitoring(0, 1, 101, 1, 2, 2), 0u);   // slot past the count
    // Slot 0 was the target of the call with the wrong network; its programme number is still the
    // 0 from the memset, so a refused copy writes nothing there.
    EXPECT_EQ(gastSdtOther[0].stService.ui2ProgNo, 0u);
}

}  // namespace
