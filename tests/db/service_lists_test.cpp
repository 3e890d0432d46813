// The navigation lists: numbering, what each build mode lists, sorting, index resolution.
#include "db/service_lists.h"

#include "db/nav_fixture.h"
#include "db/user_db.h"

namespace {

class ServiceListsTest : public NavTest {};

// numbers[n] is expected for services[n]. The check loop runs over numbers, so a case must give
// both lists the same length or the services past its end go untested.
struct NumberingCase {
    const char* what;
    std::vector<NavService> services;
    std::vector<u16> numbers;   // channel numbers (14 bits) in stored order after the build
};

TEST_F(ServiceListsTest, ServicesWithoutNetworkNumberAreNumberedAfterTheNetworkOnes) {
    // Services marked by Net keep their number. TV without one continues from the larger of 1000
    // and the highest TV network number: 900 gives 1001 and 1200 gives 1201. A plain 77 lacks the
    // mark and is renumbered to 1002. Radio counts apart from TV, so with no radio network number
    // it starts at 1 even though a TV service holds 3.
    const NumberingCase cases[] = {
        {"network numbers only", {{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}, {0, 3, 0, Net(5)}}, {1, 2, 5}},
        {"TV from 1001 when the network stays below it",
         {{0, 1, 0, Net(900)}, {0, 2, 0, 0}, {0, 3, 0, 77}},
         {900, 1001, 1002}},
        {"TV above the largest network number past 1000", {{0, 1, 0, Net(1200)}, {0, 2, 0, 0}}, {1200, 1201}},
        {"radio from 1 without any radio network number",
         {{0, 1, 1, 0}, {0, 2, 1, 0}, {0, 3, 1, 0}, {0, 4, 0, Net(3)}},
         {1, 2, 3, 3}},
        {"radio above the largest radio network number", {{0, 1, 1, Net(7)}, {0, 2, 1, 0}, {0, 3, 0, 0}},
         {7, 8, 1001}},
        {"other services keep their number", {{0, 1, 2, 42}, {0, 2, 0, 0}}, {42, 1001}},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test body and SetUp does not run between them, so the reset has to
        // happen here before the next Store.
        ForgetMemory();
        Store(c.services);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        for (u16 n = 0; n < c.numbers.size(); ++n) {
            ORXDB_ServiceInfo svc = Stored(n);
            EXPECT_EQ(svc.ui2Lcn & ORXDB_LCN_MASK, c.numbers[n]) << "service " << n;
            // The mark is compared apart from the number, because a number handed out by the build
            // must not look like one from the network.
            EXPECT_EQ(svc.ui2Lcn & ORXDB_LCN_FROM_NETWORK, c.services[n].lcn & ORXDB_LCN_FROM_NETWORK);
        }
    }
}

TEST_F(ServiceListsTest, EmptyDatabaseStillStoresTheModes) {
    // A build mode other than 0 is planted first, so that the 0 read back below proves that the
    // build stored its modes although it returned 12 for having nothing to list.
    gpstUserDBInfoStruct->ui1BuildMode = 3;
    EXPECT_EQ(ORXDB_BuildAllList(4), 12);
    EXPECT_EQ(ORXDB_GetCurrentBuildMode(), 0u);
    EXPECT_EQ(ORXDB_GetCurrentFavMode(), 255u);
    EXPECT_EQ(ORXDB_GetCurrentGenreMode(), 0xFFFFFFFFu);
    EXPECT_EQ(ORXDB_BuildNormalList(1, 0, 0), 12);
    EXPECT_EQ(ORXDB_BuildSSL(1, 0, 0), 12);
    EXPECT_EQ(ORXDB_BuildASL(0), 12);
    ORXDB_ServiceInfo svc;
    EXPECT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, 0, 0), 1);
}

// tv and radio hold the programme numbers expected in list order. A favMode of 255 takes in all
// favourite groups.
struct BuildCase {
    const char* what;
    u32 buildMode;
    u32 favMode;
    u32 genreMode;
    std::vector<u16> tv, radio;
};

TEST_F(ServiceListsTest, BuildModesChooseTheServices) {
    // Services 2 and 4 are skipped, 5 is neither TV nor radio, and 6 has no favourite group and no
    // genre. Service 5 carries favourite bits and genre 4, so its absence from the expected lists
    // is due to its class alone.
    Store({{0, 1, 0, Net(1), 0, 1, 4},
           {0, 2, 0, Net(2), ORXDB_SVC_FLAG_SKIPPED, 1, 4},
           {0, 3, 1, Net(3), 0, 2, 8},
           {1, 4, 1, Net(4), ORXDB_SVC_FLAG_SKIPPED, 2, 4},
           {1, 5, 2, Net(5), 0, 3, 4},
           {1, 6, 0, Net(6), 0, 0, 0}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    const BuildCase cases[] = {
        {"normal leaves skipped and other services out", 0, 255, ORXDB_ALL_GENRES, {1, 6}, {3}},
        {"favourite group 1 keeps skipped ones", 1, 1, 0, {1, 2}, {}},
        {"every favourite group", 1, 255, 0, {1, 2}, {3, 4}},
        {"genre 4 keeps skipped ones", 2, 255, 4, {1, 2}, {4}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Sort mode 1 orders by channel number, and here the numbers equal the programme numbers,
        // so the expected lists are ascending.
        ASSERT_EQ(ORXDB_SetBuildMode(c.buildMode, 1, c.favMode, c.genreMode), 0);
        EXPECT_EQ(ProgsOf(0), c.tv);
        EXPECT_EQ(ProgsOf(1), c.radio);
        EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(c.buildMode, 0), c.tv.size());
        EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(c.buildMode, 1), c.radio.size());
        // The radio part follows the TV part directly, so its start index equals the TV count,
        // even when there is no radio: the group 1 case gives 2.
        EXPECT_EQ(ORXDB_GetASLStartRadioIndex(), c.tv.size());
    }
    EXPECT_EQ(gpstUserDBInfoStruct->ui4TvGenreMask, 4u);
    // The mask joins the genres of both radio services, 8 | 4 = 12, although service 4 is skipped
    // and the last build listed genre 4 alone.
    EXPECT_EQ(gpstUserDBInfoStruct->ui4RadioGenreMask, 12u);
}

TEST_F(ServiceListsTest, SortModes) {
    // Numbers, names, flags and transponders are spread so that the sort keys give different
    // orders. By number the services run 3, 1, 4, 2; by name they run 2, 1, 4, 3.
    Store({{0, 1, 0, Net(3), ORXDB_SVC_FLAG_SCRAMBLED, 0, 0, "bravo"},
           {1, 2, 0, Net(9), ORXDB_SVC_FLAG_LOCKED, 0, 0, "alpha"},
           {0, 3, 0, Net(1), 0, 0, 0, "delta"},
           {1, 4, 0, Net(5), ORXDB_SVC_FLAG_SCRAMBLED, 0, 0, "charlie"}});
    ASSERT_EQ(ORXDB_BuildAllList(0), 0);
    const struct {
        u32 mode;
        std::vector<u16> order;
    } cases[] = {
        {0, {1, 3, 2, 4}},  {1, {3, 1, 4, 2}},  {2, {2, 4, 1, 3}},  {3, {2, 1, 4, 3}}, {4, {3, 4, 1, 2}},
        {5, {2, 3, 1, 4}},  {6, {3, 1, 4, 2}},  {7, {1, 4, 3, 2}},  {8, {3, 2, 1, 4}}, {9, {1, 3, 2, 4}},
        {10, {2, 4, 1, 3}}, {12, {1, 3, 2, 4}}, {34, {1, 3, 2, 4}},
    };
    // Modes 1 and 2 are number up and down, 3 and 4 name up and down. Mode 7 puts the scrambled
    // services 1 and 4 first and mode 8 puts them last, with both halves ordered by number. Mode 0
    // keeps transponder 0 (1, 3) ahead of transponder 1 (2, 4).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(ORXDB_SetBuildMode(0, c.mode, 255, ORXDB_ALL_GENRES), 0);
        EXPECT_EQ(ProgsOf(0), c.order);
    }
    // 34 is the highest mode accepted. A refused mode must leave both the stored sort mode and the
    // list of the previous build as they were.
    EXPECT_EQ(ORXDB_SetBuildMode(0, 35, 255, ORXDB_ALL_GENRES), 2);
    EXPECT_EQ(ORXDB_GetCurrentSortMode(), 34u);
    EXPECT_EQ(ProgsOf(0), (std::vector<u16>{1, 3, 2, 4}));
}

TEST_F(ServiceListsTest, FirstNumberSortWritesTheOrdinalsOnce) {
    // In number order the second record comes first, so it gets ordinal 1 and the first record
    // gets 2. The radio service's number 2 lies between them but uses up no ordinal.
    Store({{0, 1, 0, Net(3)}, {0, 2, 0, Net(1)}, {0, 3, 1, Net(2)}});
    CreatefakeLCN = 1;
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    // The ordinal sits in a byte array, so it is copied out with memcpy rather than read through a
    // u32 pointer, which could be misaligned.
    auto ordinal = [](u16 n) {
        u32 value = 0;
        ORXDB_ServiceInfo svc = Stored(n);
        memcpy(&value, svc.aui1Position, 4);
        return value;
    };
    EXPECT_EQ(ordinal(1), 1u);
    EXPECT_EQ(ordinal(0), 2u);
    EXPECT_EQ(ordinal(2), 0u);   // radio services get none
    EXPECT_EQ(CreatefakeLCN, 0);
    // Descending order would make the second record last. Its ordinal stays 1 because the flag was
    // cleared by the first build.
    ASSERT_EQ(ORXDB_SetBuildMode(0, 2, 255, ORXDB_ALL_GENRES), 0);
    EXPECT_EQ(ordinal(1), 1u);
}

TEST_F(ServiceListsTest, BouquetListsTvThenRadioInBouquetOrder) {
    // Programme number 1 exists on both transponders, so a bouquet entry has to be matched by
    // transport stream as well as by service number.
    Store({{0, 1, 0, Net(1)}, {0, 2, 1, Net(2)}, {1, 3, 0, Net(3)}, {1, 1, 0, Net(4)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    // Service 1 of transport stream 101 (not the one of 100), radio 2, then TV 1 of 100.
    StoreBouquets({{7, "Mix", {{1, 101, 1, 0}, {1, 100, 2, 0}, {1, 100, 1, 0}, {1, 100, 99, 0}}}});
    // In build mode 3 the last argument, elsewhere the genre, selects the bouquet by index. Of its
    // four entries, service 99 matches no stored record and is left out, which leaves two TV
    // services and one radio service.
    ASSERT_EQ(ORXDB_SetBuildMode(3, 0, 255, 0), 0);
    EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(3, 0), 2u);
    EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(3, 1), 1u);
    std::vector<u16> tvTps;
    for (u16 i = 0; i < 2; ++i) {
        ORXDB_ServiceInfo svc;
        ASSERT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, i, 0), 0);
        tvTps.push_back(svc.ui2TpIndex);
    }
    EXPECT_EQ(tvTps, (std::vector<u16>{1, 0}));
    EXPECT_EQ(pui4SSLList[2], 1u);   // the radio service sits at sorted position 2
    EXPECT_EQ(ORXDB_GetCurrentBuildMode(), 3u);
    // A bouquet index that names no bouquet builds nothing and keeps the build mode.
    EXPECT_EQ(ORXDB_SetBuildMode(3, 0, 255, 5), 2);
    EXPECT_EQ(ORXDB_GetCurrentGenreMode(), 0u);
}

TEST_F(ServiceListsTest, WatchedServiceIsFollowedAcrossARebuild) {
    Store({{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}, {0, 3, 0, Net(3)}, {0, 4, 1, Net(4)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    // The watched service is identified by transponder and programme number. Descending order
    // lists 3, 2, 1, so programme 1 must be found again at index 2 instead of its old position 0.
    gpstUserDBInfoStruct->ui2CurrentTp = 0;
    gpstUserDBInfoStruct->ui2CurrentTvProgNo = 1;
    gpstUserDBInfoStruct->ui2CurrentTv = 0;
    ASSERT_EQ(ORXDB_SetBuildMode(0, 2, 255, ORXDB_ALL_GENRES), 0);
    EXPECT_EQ(ORXDB_GetCurrentASLTvIndex(), 2u);
    EXPECT_EQ(ORXDB_GetLastASLRadioIndex(), 0u);
}

TEST_F(ServiceListsTest, IndicesOutsideTheListsAreRefused) {
    Store({{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}, {0, 3, 1, Net(3)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    ORXDB_ServiceInfo svc;
    u16 n = 0;
    // 65535 is the largest u16, so adding one to it in 16 bits would wrap to 0 and could pass a
    // range check.
    EXPECT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, 65535, 0), 1);
    EXPECT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, 2, 0), 1);   // TV part holds 0 and 1
    EXPECT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, 1, 1), 1);
    EXPECT_EQ(ORXDB_GetSpecificServiceInfoByASL(nullptr, 0, 0), 1);
    EXPECT_EQ(ORXDB_GetSpecificServiceInfoByOSL(&svc, 3), 1);
    EXPECT_EQ(ORXDB_GetSpecificServiceInfoByOSL(&svc, 65535), 1);
    // The index counts within the part chosen by the last argument: 0 in the radio part is the
    // third sorted entry, programme 3.
    ASSERT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, 0, 1), 0);
    EXPECT_EQ(svc.ui2ProgNo, 3);
    // Counts from flash may claim more than the lists hold.
    gpstUserDBInfoStruct->ui2ActiveTv = 40;
    EXPECT_EQ(ORXDB_GetTSDServicePosition(&n, 5), 1);
    // The rebuild replaces the planted count of 40 with the real one before the next check.
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    // A record deleted behind the lists' back is not handed out.
    ASSERT_EQ(ORXDB_DeleteServiceDataInTSDB(0, 2), 0);
    // The list still has an entry at this position, so the refusal must come from looking at the
    // record itself.
    EXPECT_EQ(ORXDB_GetSpecificServiceInfoByASL(&svc, 0, 1), 1);
}

TEST_F(ServiceListsTest, EmptyRadioPartEndsWhereItStarts) {
    Store({{0, 1, 0, Net(1)}, {0, 2, 1, Net(2)}, {0, 3, 1, Net(3)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    // The end index is inclusive: one TV service and two radio services put the radio part at 1 to
    // 2.
    EXPECT_EQ(ORXDB_GetASLEndRadioIndex(), 2u);
    // With both parts empty, start + count - 1 would wrap below zero, so the end has to equal the
    // start.
    ASSERT_EQ(ORXDB_SetBuildMode(1, 1, 255, 0), 0);   // no favourites at all
    EXPECT_EQ(ORXDB_GetASLStartRadioIndex(), 0u);
    EXPECT_EQ(ORXDB_GetASLEndRadioIndex(), 0u);
    EXPECT_EQ(ORXDB_GetASLEndTvIndex(), 0u);
}

TEST_F(ServiceListsTest, ActiveIndexOfAStoredService) {
    Store({{0, 1, 0, Net(1), ORXDB_SVC_FLAG_SKIPPED}, {0, 2, 1, Net(2)}, {0, 3, 1, Net(3)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    u16 index = 0;
    // The first record is skipped and not listed, so the third record is the second entry of the
    // radio part, index 1. A stored service that is not listed gives 12 and sets the index to
    // 65535.
    EXPECT_EQ(ORXDB_GetASLIndexFromOSL(0, &index, 2, 1), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(ORXDB_GetASLIndexFromOSL(0, &index, 0, 0), 12);
    EXPECT_EQ(index, 65535u);
    EXPECT_EQ(ORXDB_GetASLIndexFromOSL(0, nullptr, 0, 0), 2);
}

TEST_F(ServiceListsTest, FavouriteBrowseCountIsWhatTheListHolds) {
    Store({{0, 1, 0, Net(1), 0, 1}, {0, 2, 0, Net(2), ORXDB_SVC_FLAG_SKIPPED, 1}, {0, 3, 0, Net(3), 0, 2},
           {0, 4, 1, Net(4), 0, 1}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    ASSERT_EQ(ORXDB_FillFavInfoToEditInfoStruct(), 0);
    u32* list = nullptr;
    u16 count = 0;
    ASSERT_EQ(ORXDB_BrowseSelectedFavMode(&list, &count, 1, 0), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0], 0u);
    // In a favourite build the sorted list holds the skipped favourite too: still counted
    // only as far as listed.
    ASSERT_EQ(ORXDB_SetBuildMode(1, 1, 2, 0), 0);
    // The build above selected group 2, whose one service is programme 3. Group 1 therefore gives
    // 12 and a count reset to 0, although records still carry that group.
    EXPECT_EQ(ORXDB_BrowseSelectedFavMode(&list, &count, 1, 0), 12);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ORXDB_BrowseSelectedFavMode(&list, &count, 2, 0), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ORXDB_BrowseSelectedFavMode(&list, nullptr, 2, 0), 2);
}

TEST_F(ServiceListsTest, FavouriteEditsReachTheRecordsOnlyWhenSaved) {
    Store({{0, 1, 0, Net(1), 0, 1}, {0, 2, 0, Net(2), 0, 0}});
    ASSERT_EQ(ORXDB_FillFavInfoToEditInfoStruct(), 0);
    // Starting from 9 shows that the call writes the result in both outcomes, 1 and 0.
    u32 modified = 9;
    ASSERT_EQ(ORXDB_SetFavouriteMode(1, 4, 1), 0);
    EXPECT_EQ(ORXDB_SetFavouriteMode(2, 4, 1), 2);
    ASSERT_EQ(ORXDB_IsFavModeModifiedInServiceList(&modified), 0);
    EXPECT_EQ(modified, 1u);
    // Revoking throws the pending edit away, so the modified state returns to 0 without the
    // records having been written.
    ASSERT_EQ(ORXDB_RevokeFavEditInformation(), 0);
    ASSERT_EQ(ORXDB_IsFavModeModifiedInServiceList(&modified), 0);
    EXPECT_EQ(modified, 0u);
    ASSERT_EQ(ORXDB_SetFavouriteMode(0, 1, 0), 0);
    ASSERT_EQ(ORXDB_UpdateFavEditInformation(), 0);
    EXPECT_EQ(Stored(0).ui4FavBits, 0u);
}

TEST_F(ServiceListsTest, GenreBrowseList) {
    Store({{0, 1, 0, Net(1), 0, 0, 1}, {0, 2, 1, Net(2), 0, 0, 2}, {0, 3, 0, Net(3), 0, 0, 0}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    u32* list = nullptr;
    u16 count = 0;
    ASSERT_EQ(ORXDB_BrowseSelectedGenreMode(&list, &count, ORXDB_ALL_GENRES, 0), 0);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(ORXDB_BrowseSelectedGenreMode(&list, &count, 2, 0), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0], 1u);
    EXPECT_EQ(ORXDB_BrowseSelectedGenreMode(&list, &count, 8, 0), 12);
    // The pointer still held the previous result before this call, so a null here shows that the
    // failing call clears it.
    EXPECT_EQ(list, nullptr);
}

TEST_F(ServiceListsTest, CarrierLists) {
    Store({{0, 1, 0, Net(5)}, {0, 2, 1, Net(2)}, {0, 3, 0, Net(1)}, {1, 4, 0, Net(4)}});
    u16 count = 0;
    // The caller gets an array of its own and hands it back through ORXDB_TerminateBrowser. Its
    // entries come in stored order: programme 1 with number 5 stands ahead of programme 3 with
    // number 1.
    ORXDB_ServiceInfo* tv = ORXDB_SpecificCarrierServiceInfo(0, &count, 0);
    ASSERT_NE(tv, nullptr);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(tv[0].ui2ProgNo, 1);
    EXPECT_EQ(tv[1].ui2ProgNo, 3);
    EXPECT_EQ(ORXDB_TerminateBrowser(tv), 0);
    EXPECT_EQ(ORXDB_SpecificCarrierServiceInfo(1, &count, 1), nullptr);
    EXPECT_EQ(ORXDB_SpecificCarrierServiceInfo(2, &count, 0), nullptr);
    ORXDB_ServiceInfo records[8];
    ASSERT_EQ(ORXDB_BuildCarrierModeList(records, 8, 0), 0);   // only 4 are stored
    // This list covers both transponders in channel number order: numbers 1, 2, 4 and 5 belong to
    // programmes 3, 2, 4 and 1.
    EXPECT_EQ(records[0].ui2ProgNo, 3);
    EXPECT_EQ(records[3].ui2ProgNo, 1);
    u16 tpIndex = 77;
    ORXDB_TransponderInfo tp;
    ASSERT_EQ(ORXDB_GetTransponderInfoFromFrequency(0, 314000, &tpIndex, &tp), 0);
    EXPECT_EQ(tpIndex, 1u);
    // An unknown frequency also returns 0. The index keeps its earlier value and the record comes
    // back with frequency 0, so a caller has to test the record and not the return code.
    ASSERT_EQ(ORXDB_GetTransponderInfoFromFrequency(0, 999, &tpIndex, &tp), 0);
    EXPECT_EQ(tpIndex, 1u);
    EXPECT_EQ(tp.ui4Frequency, 0u);
}

}  // namespace
