// The screens' service-list copies: entry reads and their bounds, the favourite and lock
// edits written back to the stored services, and the look-ups over the stored lists.
#include "app/ui_service_lists.h"

#include "db/nav_fixture.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "db/user_settings.h"

namespace {

// The favourite mark is a bit in flags byte 63, apart from the group mask in ui4FavBits. The two
// can differ, so the tests check both.
const u32 kFav = ORXDB_SVC_FLAG63_FAVOURITE;

// Tests store services with StoreTv, take a copy with a build or browse call, edit rows of that
// copy, and read the result back with Stored(). Row numbers address the copy and Stored()
// addresses the database, so the two indices agree only where the copy lists the stored services
// in the same order.
class UiServiceListsTest : public NavTest {
protected:
    // The copy outlives a single test unless it is freed here. Tests that expect no copy, such as
    // WithoutACopyNothingIsWrittenBack, would otherwise depend on which test ran before them.
    void TearDown() override {
        ORXFUN_FreeServiceListBuildHandlingMemory();
        NavTest::TearDown();
    }
    // Stores TV services 1 to 4 with the given flags byte 62, favourite mark and groups.
    void StoreTv(const std::vector<NavService>& services, const std::vector<u8>& favMarks = {}) {
        Store(services);
        // The marks go in by a second pass over the stored records. A favMarks list shorter than
        // services leaves the remaining records as Store made them.
        for (u16 n = 0; n < favMarks.size(); ++n) {
            ORXDB_ServiceInfo svc = Stored(n);
            svc.ui1Flags63 = favMarks[n];
            ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, n, &svc), 0);
        }
        // The lists are built last, so that they are made from services that already carry their
        // marks.
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    }
};

TEST_F(UiServiceListsTest, EntriesOfTheCopyAndTheDefaultsPastItsEnd) {
    // The first service has group mask 0x6, that is bits 0x2 and 0x4. It therefore answers 1 both
    // to the "any favourite" read and to the read for mask 0x4.
    StoreTv({{0, 11, 0, Net(7), ORXDB_SVC_FLAG_SCRAMBLED | ORXDB_SVC_FLAG_LOCKED, 0x6, 0, "One"},
             {0, 12, 0, Net(9), ORXDB_SVC_FLAG_MULTI_AUDIO, 0, 0, "Two"}});
    u16 count = 0;
    ASSERT_EQ(ORXFUN_ServiceListBuildHandling(ORXDB_MODE_TV, &count, 0), 0u);
    ASSERT_EQ(count, 2u);
    // This edits row 1 of the copy, not the store. It is the reason the table below expects
    // deleted = 1 for "Two": the delete status reads the skip mark.
    ORXFUN_SetSkipStatusForService(1);

    struct Row {
        u32 row;
        const char* name;
        u16 lcn, prog;
        u32 scrambled, multiAudio, locked, deleted, favAny, favGroup4;
    };
    // The default channel number past the end is the row plus one, so row 2 gives 3 and row 60000
    // gives 60001. The other defaults are a null name and zeros.
    const Row rows[] = {
        {0, "One", 7, 11, 1, 0, 1, 0, 1, 1},
        {1, "Two", 9, 12, 0, 1, 0, 1, 0, 0},
        // Rows at or past the end read as if there were no copy, never past the array.
        {2, nullptr, 3, 0, 0, 0, 0, 0, 0, 0},
        {60000, nullptr, 60001, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        const char* name = ORXFUN_GetServiceNameForServiceList(r.row);
        if (r.name) {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, r.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        EXPECT_EQ(ORXFUN_GetServiceLCNNumberServiceList(r.row), r.lcn);
        EXPECT_EQ(ORXFUN_GetServiceProgramNumberForServiceList(r.row), r.prog);
        EXPECT_EQ(ORXFUN_GetScrambledStatusForServiceList(r.row), r.scrambled);
        EXPECT_EQ(ORXFUN_GetMultiAudioStatusForServiceList(r.row), r.multiAudio);
        EXPECT_EQ(ORXFUN_GetLockedStatusForServiceList(r.row), r.locked);
        EXPECT_EQ(ORXFUN_GetDeleteStatusForServiceList(r.row), r.deleted);
        EXPECT_EQ(ORXFUN_GetFavStatusForService(r.row), r.favAny);
        EXPECT_EQ(ORXFUN_GetFavStatusForServiceList(r.row, 0x4), r.favGroup4);
    }
    // Setters past the end change nothing (and write nothing).
    ORXFUN_SetLockedStatusForService(2);
    // The copy holds two rows, 0 and 1, so index 2 is the first one outside it and catches a bound
    // that is off by one.
    ORXFUN_SetFavStatusForService(2, 0xFF, 1);
    ORXFUN_SetResetFavStatusForService(2);
    // Row 1 is the last valid row and was stored unlocked, so it shows whether a setter that
    // should be refused was applied to the last row instead.
    EXPECT_EQ(ORXFUN_GetLockedStatusForServiceList(1), 0u);

    // With the copy freed, even row 0 takes the defaults for rows past the end: no name and the
    // number row + 1. The index-based read follows the same rule, 4 giving 5.
    ORXFUN_FreeServiceListBuildHandlingMemory();
    EXPECT_EQ(ORXFUN_GetServiceNameForServiceList(0), nullptr);
    EXPECT_EQ(ORXFUN_GetServiceLCNNumberServiceList(0), 1u);
    EXPECT_EQ(ORXFUN_GetServiceIdxbasedLCNNumberServiceList(4), 5u);
}

TEST_F(UiServiceListsTest, AnEmptyModeAnswersOneAndKeepsTheCopy) {
    StoreTv({{0, 11, 0, Net(1)}});
    ASSERT_EQ(ORXFUN_ServiceListBuildHandling(ORXDB_MODE_TV, nullptr, 0), 0u);
    // 77 is a marker that a one-service store could not produce as a count. Finding it unchanged
    // shows that a failed build leaves the caller's variable alone, so callers must look at the
    // return value first.
    u16 count = 77;
    EXPECT_EQ(ORXFUN_ServiceListBuildHandling(ORXDB_MODE_RADIO, &count, 0), 1u);
    EXPECT_EQ(count, 77u);
    // The earlier TV copy still answers after the failed radio build. A failed build must not free
    // or overwrite the rows a screen is showing.
    EXPECT_EQ(ORXFUN_GetServiceProgramNumberForServiceList(0), 11u);
}

TEST_F(UiServiceListsTest, MarkingTwiceLeavesNoFavourite) {
    StoreTv({{0, 11, 0, Net(1)}});
    ASSERT_EQ(ORXFUN_ServiceListBuildHandling(ORXDB_MODE_TV, nullptr, 1), 0u);
    // One call on an unmarked row sets the mark and joins group 1; the next call takes both away
    // again.
    ORXFUN_SetResetFavStatusForService(0);
    EXPECT_EQ(ORXFUN_GetFavStatusForServiceList(0, ORXFUN_FAVOURITE_GROUP1), 1u);
    EXPECT_EQ(ORXFUN_CheckIsServiceFAVUpdateNeeded(), 1u);
    ORXFUN_SetResetFavStatusForService(0);
    EXPECT_EQ(ORXFUN_GetFavStatusForService(0), 0u);
    EXPECT_EQ(ORXFUN_GetDbServiceInfo()[0].ui1Flags63 & kFav, 0u);
    // The answer drops back to 0 after the second call, because the copy equals the store again.
    // It reflects a difference between the two and is not a flag that stays set after any edit.
    EXPECT_EQ(ORXFUN_CheckIsServiceFAVUpdateNeeded(), 0u);
}

// The write-back keeps every favourite group the user did not change.
TEST_F(UiServiceListsTest, WritingBackStoresOnlyWhatTheUserChanged) {
    // storedMask and storedMark are what the database holds before the edit, mask and mark what it
    // must hold after the write-back. The edit works on row 0 of the copy.
    struct Case {
        const char* what;
        u32 storedMask;
        u8 storedMark;
        void (*edit)();
        u32 mask;
        u8 mark;
    };
    // Group edits change mask bits and leave the mark alone: 0x0A with 0x04 added gives 0x0E, and
    // 0x0A without 0x02 gives 0x08. Only the mark toggle changes both, so group 0x08 set by itself
    // is stored with mark 0.
    const Case cases[] = {
        {"untouched groups 2 and 4 stay", 0x0A, kFav, [] {}, 0x0A, kFav},
        {"an untouched unmarked mask stays", 0x08, 0, [] {}, 0x08, 0},
        {"a group added to the mask is stored", 0x0A, kFav, [] { ORXFUN_SetFavStatusForService(0, 0x04, 1); }, 0x0E,
         kFav},
        {"group 4 alone is stored as group 4", 0, 0, [] { ORXFUN_SetFavStatusForService(0, 0x08, 1); }, 0x08, 0},
        {"a group taken off is stored", 0x0A, kFav, [] { ORXFUN_SetFavStatusForService(0, 0x02, 0); }, 0x08, kFav},
        {"newly marked joins group 1", 0, 0, [] { ORXFUN_SetResetFavStatusForService(0); }, 0x01, kFav},
        {"newly marked keeps the groups chosen beside it", 0, 0,
         [] {
             // Marking first puts the row in group 1 (0x01), then the second call adds 0x10, which
             // makes 0x11. The write-back must not reduce this to group 1 just because the mark is
             // new.
             ORXFUN_SetResetFavStatusForService(0);
             ORXFUN_SetFavStatusForService(0, 0x10, 1);
         },
         0x11, kFav},
        {"unmarked stores no group", 0x0A, kFav, [] { ORXFUN_SetResetFavStatusForService(0); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetMemory();
        // The second service is the control. No case edits it, so its mask 0x40 and its mark must
        // come through every write-back unchanged.
        StoreTv({{0, 11, 0, Net(1), 0, c.storedMask}, {0, 12, 0, Net(2), 0, 0x40}}, {c.storedMark, kFav});
        ASSERT_EQ(ORXFUN_BrowserNormalServiceList(nullptr, 1), 0u);
        c.edit();
        ORXFUN_UpdateServiceInfo();
        EXPECT_EQ(Stored(0).ui4FavBits, c.mask);
        EXPECT_EQ(Stored(0).ui1Flags63 & kFav, c.mark);
        EXPECT_EQ(Stored(1).ui4FavBits, 0x40u);
        EXPECT_EQ(Stored(1).ui1Flags63 & kFav, kFav);
    }
}

TEST_F(UiServiceListsTest, LockAndSkipEditsAreWrittenAndDetected) {
    StoreTv({{0, 11, 0, Net(1)}, {0, 12, 0, Net(2), ORXDB_SVC_FLAG_LOCKED}});
    ASSERT_EQ(ORXFUN_BrowserNormalServiceList(nullptr, 1), 0u);
    // A fresh copy matches the store, so nothing needs saving yet. This makes the 1 expected after
    // the edits meaningful.
    EXPECT_EQ(ORXFUN_CheckIsServiceLockUpdateNeeded(), 0u);
    ORXFUN_SetLockedStatusForService(0);
    // Row 1 was stored locked. Skipping it must add the skip bit and keep the lock, which the
    // masked comparison at the end checks.
    ORXFUN_SetSkipStatusForService(1);
    EXPECT_EQ(ORXFUN_CheckIsServiceLockUpdateNeeded(), 1u);
    EXPECT_EQ(ORXFUN_CheckIsServiceDeleteUpdateNeeded(), 1u);
    EXPECT_EQ(ORXFUN_CheckIsServiceFAVUpdateNeeded(), 0u);
    ORXFUN_UpdateServiceInfo();
    EXPECT_EQ(Stored(0).ui1Flags62 & (ORXDB_SVC_FLAG_LOCKED | ORXDB_SVC_FLAG_SKIPPED), ORXDB_SVC_FLAG_LOCKED);
    EXPECT_EQ(Stored(1).ui1Flags62 & (ORXDB_SVC_FLAG_LOCKED | ORXDB_SVC_FLAG_SKIPPED),
              ORXDB_SVC_FLAG_LOCKED | ORXDB_SVC_FLAG_SKIPPED);
}

// The store changes under a copy (a dynamic update removed or added services and the lists
// were built again): each row's marks reach the service the row showed, by its carrier and
// programme number; a row whose service is gone writes nothing.
TEST_F(UiServiceListsTest, EditsReachTheirOwnServicesAfterTheListsWereRebuilt) {
    struct Case {
        const char* what;
        // The change runs between the edit and the write-back. ASSERT_EQ inside such a lambda
        // leaves the lambda only, so after a failure there the case still goes on.
        void (*change)();
        std::vector<u16> lockedProgs;
    };
    // Deleting programme 11 moves programme 12 from index 1 to 0. A write-back by row number would
    // then lock programme 13, which is why rows are matched by carrier and programme number.
    const Case cases[] = {
        {"a service before the marked one is gone",
         [] { ASSERT_EQ(ORXDB_DeleteServiceDataInTSDB(0, 0), 0); }, {12}},
        {"the marked service itself is gone", [] { ASSERT_EQ(ORXDB_DeleteServiceDataInTSDB(0, 1), 0); }, {}},
        {"a service was added on another carrier",
         [] {
             ORXDB_ServiceInfo extra = {};
             extra.ui2ProgNo = 21;
             extra.ui2Lcn = Net(0);
             ORXDB_TransponderInfo tp = DbTestCarrier(1);
             ASSERT_EQ(ORXDB_AppendTransponder(&tp, &extra, 1), 0);
         },
         {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetMemory();
        StoreTv({{0, 11, 0, Net(1)}, {0, 12, 0, Net(2)}, {0, 13, 0, Net(3)}});
        ASSERT_EQ(ORXFUN_BrowserNormalServiceList(nullptr, 1), 0u);
        ORXFUN_SetLockedStatusForService(1);   // programme 12
        c.change();
        // The stored lists are built again while the copy keeps its old rows, which is the
        // mismatch the write-back has to cope with.
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        ORXFUN_UpdateServiceInfo();
        // The count is read from the store because the cases leave two or four services. Scanning
        // them all catches a lock on a wrong service as well as a missing one.
        u16 stored = 0;
        ORXDB_GetTotalNoOfDigitalServices(&stored);
        std::vector<u16> locked;
        for (u16 n = 0; n < stored; ++n)
            if (Stored(n).ui1Flags62 & ORXDB_SVC_FLAG_LOCKED) locked.push_back(Stored(n).ui2ProgNo);
        EXPECT_EQ(locked, c.lockedProgs);
    }
}

TEST_F(UiServiceListsTest, WithoutACopyNothingIsWrittenBack) {
    StoreTv({{0, 11, 0, Net(1), ORXDB_SVC_FLAG_LOCKED, 0x6}});
    // With no copy there are no rows to write. The stored lock and the mask 0x6 must survive, not
    // be replaced by zeros.
    ORXFUN_UpdateServiceInfo();
    EXPECT_EQ(Stored(0).ui1Flags62 & ORXDB_SVC_FLAG_LOCKED, ORXDB_SVC_FLAG_LOCKED);
    EXPECT_EQ(Stored(0).ui4FavBits, 0x6u);
    EXPECT_EQ(ORXFUN_CheckIsServiceLockUpdateNeeded(), 0u);
}

// A copy of the favourite list has fewer rows than the mode has services: only its rows are
// written, each to the service it shows.
TEST_F(UiServiceListsTest, ACopyOfTheFavouriteListWritesItsOwnRowsOnly) {
    StoreTv({{0, 11, 0, Net(1)}, {0, 12, 0, Net(2), 0, 0x1}, {0, 13, 0, Net(3)}}, {0, kFav, 0});
    u16 count = 0;
    ASSERT_EQ(ORXFUN_BrowserFavServiceList(ORXFUN_FAVOURITE_GROUP1, &count), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ORXFUN_GetServiceProgramNumberForServiceList(0), 12u);
    // Row 0 of this copy is programme 12, which is index 1 in the store. If the row number were
    // used as a store index, programme 11 would be locked instead.
    ORXFUN_SetLockedStatusForService(0);
    ORXFUN_UpdateServiceInfo();
    EXPECT_EQ(Stored(0).ui1Flags62 & ORXDB_SVC_FLAG_LOCKED, 0u);
    EXPECT_EQ(Stored(1).ui1Flags62 & ORXDB_SVC_FLAG_LOCKED, ORXDB_SVC_FLAG_LOCKED);
    EXPECT_EQ(Stored(2).ui1Flags62 & ORXDB_SVC_FLAG_LOCKED, 0u);
}

TEST_F(UiServiceListsTest, AFavouriteListWithoutServicesFallsBackToThePreviousModes) {
    StoreTv({{0, 11, 0, Net(1)}, {0, 12, 0, Net(2)}});
    u16 count = 0;
    // No stored service is in group 0x80, so the build reports failure, yet count is filled with
    // the two services of the normal list it fell back to. The return value, not the count, tells
    // that the favourite list was empty.
    EXPECT_NE(ORXFUN_BrowserFavServiceList(0x80, &count), 0u);
    EXPECT_EQ(ORXDB_GetCurrentBuildMode(), ORXDB_BUILD_NORMAL);
    EXPECT_EQ(ORXDB_GetCurrentFavMode(), (u32)ORXDB_ALL_FAVOURITES);
    EXPECT_EQ(count, 2u);
}

TEST_F(UiServiceListsTest, TheRadioGenreMakesRadioCurrentBeforeTheBuild) {
    StoreTv({{0, 11, 0, Net(1)}, {0, 21, 1, Net(1), 0, 0, ORXDB_RADIO_GENRE}, {0, 22, 1, Net(2)}});
    // TV has to be current beforehand, or the check for radio below would prove no switch.
    ASSERT_EQ(ORXDB_GetCurrentServiceMode(), ORXDB_MODE_TV);
    u16 count = 0;
    ASSERT_EQ(ORXFUN_BuildGenreServiceList(ORXDB_GetRadioGenreType(), &count), 0u);
    EXPECT_EQ(ORXDB_GetCurrentServiceMode(), ORXDB_MODE_RADIO);
    EXPECT_EQ(ORXDB_GetCurrentBuildMode(), ORXDB_BUILD_GENRE);
    ASSERT_GE(count, 1u);
    EXPECT_EQ(ORXFUN_GetServiceProgramNumberForServiceList(0), 21u);
}

TEST_F(UiServiceListsTest, StoredNumbersFollowTheChannelNumberingSetting) {
    StoreTv({{0, 11, 0, Net(5)}, {0, 12, 0, Net(6)}, {0, 21, 1, Net(5)}});
    ORXDB_ServiceInfo svc = Stored(1);
    const u32 ordinal = 40;
    // The position is kept as a byte array, so the number is copied in bytewise instead of through
    // a u32 pointer. Only programme 12 gets position 40; its channel number stays 6.
    memcpy(svc.aui1Position, &ordinal, sizeof(ordinal));
    ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, 1, &svc), 0);
    struct Case {
        u32 lcnMode;
        u16 number;
        u32 mode;
        u32 found;
    };
    // With lcnMode 1 the channel number is compared, so TV finds 5 and not 40. With 0 the stored
    // position counts, so 40 is found while 5 and 6 are not. Radio has a 5 of its own but no 6,
    // which shows that the mode limits the search.
    const Case cases[] = {
        {1, 5, ORXDB_MODE_TV, 1}, {1, 40, ORXDB_MODE_TV, 0}, {1, 5, ORXDB_MODE_RADIO, 1}, {1, 6, ORXDB_MODE_RADIO, 0},
        {0, 40, ORXDB_MODE_TV, 1}, {0, 5, ORXDB_MODE_TV, 0}, {0, 6, ORXDB_MODE_TV, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lcn " << c.lcnMode << " number " << c.number << " mode " << c.mode);
        ORXAPP_UBSetLCNModeStatus(c.lcnMode);
        EXPECT_EQ(ORXFUN_CheckingServiceAvailabilityInOSL(c.number, c.mode), c.found);
    }
}

TEST_F(UiServiceListsTest, LookUpsOfTheWatchedServiceAndByNumber) {
    StoreTv({{0, 11, 0, Net(1)}, {0, 12, 0, Net(2), ORXDB_SVC_FLAG_LOCKED | ORXDB_SVC_FLAG_SCRAMBLED}});
    ASSERT_EQ(ORXDB_SetCurrentASLTvIndex(1), 0);
    EXPECT_EQ(ORXFUN_IsCurrentServiceIsLocked(), 1u);
    EXPECT_EQ(ORXFUN_IsCurrentServiceScrambled(), 1u);
    EXPECT_EQ(ORXFUN_IsGivenASLIsLockedService(0), 0u);
    ORXDB_ServiceInfo svc;
    ASSERT_EQ(ORXFUN_GetServiceInfoByLCN(&svc, 2), 0);
    EXPECT_EQ(svc.ui2ProgNo, 12u);
    ASSERT_EQ(ORXFUN_GetServiceInfoByProgramNumber(&svc, 11), 0);
    // The stored word is masked before the comparison, so that just the channel number bits take
    // part.
    EXPECT_EQ(svc.ui2Lcn & ORXDB_LCN_MASK, 1u);
    EXPECT_NE(ORXFUN_GetServiceInfoByLCN(&svc, 9), 0);
    ORXDB_TransponderInfo tp;
    ASSERT_EQ(ORXFUN_GetServiceAndCarrierInfo(&svc, &tp, 1), 0u);
    EXPECT_EQ(svc.ui2ProgNo, 12u);
    EXPECT_EQ(tp.ui4Frequency, DbTestCarrier(0).ui4Frequency);
    // The same index succeeded above with both pointers given, so the 1 here comes from the null
    // carrier pointer alone.
    EXPECT_EQ(ORXFUN_GetServiceAndCarrierInfo(&svc, nullptr, 1), 1u);
    EXPECT_EQ(ORXFUN_IsDataBaseEmpty(), 0u);
    EXPECT_EQ(ORXFUN_GetAlternateCurrentServiceMode(), ORXDB_MODE_RADIO);
}

TEST_F(UiServiceListsTest, HdServicesGetTheHdGenreAndAreCounted) {
    // "HD" counts at the end of a name as well as at its start. "Radio HD" is a radio service and
    // gets no HD genre in spite of its name, so the total is 2 and not 3.
    StoreTv({{0, 11, 0, Net(1), 0, 0, 0, "Sport HD"},
             {0, 12, 0, Net(2), 0, 0, 0, "News"},
             {0, 21, 1, Net(1), 0, 0, 0, "Radio HD"},
             {0, 13, 0, Net(3), 0, 0, 0, "HD Movies 1 with a long name..."}});
    ORXFUN_FilterHDServiceForHDGenre();
    EXPECT_EQ(ORXFUN_GetTotalNoOfHDServices(), 2u);
    EXPECT_EQ(Stored(0).ui4GenreBits, ORXFUN_HD_GENRE);
    EXPECT_EQ(Stored(1).ui4GenreBits, 0u);
    EXPECT_EQ(Stored(2).ui4GenreBits, 0u);
    EXPECT_EQ(Stored(3).ui4GenreBits, ORXFUN_HD_GENRE);
}

TEST_F(UiServiceListsTest, ChannelEditSaveReachesTheFlash) {
    StoreTv({{0, 11, 0, Net(1)}, {0, 12, 0, Net(2)}});
    ASSERT_EQ(ORXFUN_BrowserNormalServiceList(nullptr, 1), 0u);
    ORXFUN_SetLockedStatusForService(1);
    ORXFUN_UpdateChannelEditLockUnLockInfoInDB();
    // Dropping the lists from memory makes the checks depend on what was saved. Without this step
    // they could pass on the edited records still in memory, even if nothing had reached the
    // flash.
    ForgetMemory();
    ASSERT_EQ(ORXDBFLASHIF_ReadListsFromFlash(ORXDB_LIST_ALL), 0);
    EXPECT_EQ(Stored(0).ui1Flags62 & ORXDB_SVC_FLAG_LOCKED, 0u);
    EXPECT_EQ(Stored(1).ui1Flags62 & ORXDB_SVC_FLAG_LOCKED, ORXDB_SVC_FLAG_LOCKED);
}

}  // namespace
