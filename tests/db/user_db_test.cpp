// The user-database state's accessors.
#include "db/user_db.h"

#include "db/db_fixture.h"

namespace {

// These tests write the global user record directly or through the setters and read it back
// through the getters. Many values exist once for TV and once for radio, and the current service
// mode, 0 or 1, picks the one that is meant. The tests therefore set the mode before each read
// that depends on it, and they also cover a missing record, null pointers and modes out of range.
class UserDbTest : public DbTest {};

TEST_F(UserDbTest, WithoutTheRecordGettersAnswerTheirMissingValues) {
    // The pointer is kept and put back on the last line. The checks in between are EXPECTs because
    // a failing ASSERT would leave the test early, with the global still null.
    ORXDB_UserDBInfo* record = gpstUserDBInfoStruct;
    gpstUserDBInfoStruct = nullptr;
    u16 count = 7;
    EXPECT_EQ(ORXDB_GetTotalNoOfDigitalServices(&count), 1);
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(count, 7u);
    // The missing value depends on the getter: 255 for service modes, 65535 for indices and the
    // transponder, but plain 0 or 1 for others, which a caller cannot tell from a real value.
    EXPECT_EQ(ORXDB_GetCurrentServiceMode(), 255u);
    EXPECT_EQ(ORXDB_GetLastWatchedServiceMode(), 255u);
    EXPECT_EQ(ORXDB_GetCurrentWatchingASLIndex(), 65535u);
    EXPECT_EQ(ORXDB_GetASLEndRadioIndex(), 65535u);
    EXPECT_EQ(ORXDB_GetCurrentTransponderID(), 65535u);
    EXPECT_EQ(ORXDB_GetCurrentProgNo(), 1u);
    EXPECT_EQ(ORXDB_GetCurrentBuildMode(), 1u);
    EXPECT_EQ(ORXDB_GetFavModeServices(0), 1u);
    EXPECT_EQ(ORXDB_GetFilterMode(), 0u);
    EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(0, 0), 0u);
    EXPECT_EQ(ORXDB_SetCurrentASLTvIndex(3), 1);
    EXPECT_EQ(ORXDB_SetFavModeServices(1, 4), 1u);
    gpstUserDBInfoStruct = record;
}

TEST_F(UserDbTest, PasswordStatus) {
    EXPECT_EQ(ORXDB_SetPasswordStatus(1), 1u);
    // 3 is refused with 2 and the stored 1 stays, while the reset below stores 2.
    EXPECT_EQ(ORXDB_SetPasswordStatus(3), 2u);
    EXPECT_EQ(ORXDB_GetPasswordStatus(), 1u);
    ORXDB_ResetPasswordStatus();
    EXPECT_EQ(ORXDB_GetPasswordStatus(), 2u);
}

TEST_F(UserDbTest, CountsThroughAPointer) {
    gpstUserDBInfoStruct->ui2StoredServices = 12;
    gpstUserDBInfoStruct->ui2FilteredRadio = 4;
    gpstUserDBInfoStruct->ui2FilteredTv = 8;
    u16 count = 0;
    EXPECT_EQ(ORXDB_GetTotalNoOfDigitalServices(nullptr), 2);
    ASSERT_EQ(ORXDB_GetTotalNoOfDigitalServices(&count), 0);
    EXPECT_EQ(count, 12u);
    ORXDB_SetCurrentServiceMode(1);
    ASSERT_EQ(ORXDB_GetNoOfFilteredServices(&count), 0);
    EXPECT_EQ(count, 4u);
    ORXDB_SetCurrentServiceMode(2);
    ASSERT_EQ(ORXDB_GetNoOfFilteredServices(&count), 0);
    // Mode 2 is neither TV nor radio: the call succeeds and writes 0 over the 4 left from the read
    // before.
    EXPECT_EQ(count, 0u);
}

TEST_F(UserDbTest, ValuesOfTheCurrentModeAreTheRadioOnesInRadioMode) {
    ORXDB_SetCurrentASLTvIndex(5);
    ORXDB_SetCurrentASLRadioIndex(0);
    ORXDB_SetCurrentServiceMode(1);
    EXPECT_EQ(ORXDB_GetCurrentWatchingASLIndex(), 0u);
    ASSERT_EQ(ORXDB_SetCurrentProgNo(301), 0);
    EXPECT_EQ(gpstUserDBInfoStruct->ui2CurrentRadioProgNo, 301u);
    // It takes no argument because it copies the current mode, so it has to run before the mode
    // changes below.
    ORXDB_SetLastWatchedServiceMode();
    EXPECT_EQ(ORXDB_GetLastWatchedServiceMode(), 1u);
    ORXDB_SetCurrentServiceMode(0);
    EXPECT_EQ(ORXDB_GetCurrentWatchingASLIndex(), 5u);
    // Programme 301 was set in radio mode, so the TV number is still 0.
    EXPECT_EQ(ORXDB_GetCurrentProgNo(), 0u);
}

TEST_F(UserDbTest, BuildModeCounts) {
    gpstUserDBInfoStruct->ui2FilteredTv = 8;
    gpstUserDBInfoStruct->ui2SelectedFavTv = 2;
    gpstUserDBInfoStruct->ui2SelectedFavRadio = 1;
    EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(1, 0), 2u);
    EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(1, 1), 1u);
    // Build mode 3 answers the filtered count of 8, not the favourites, and the unknown mode 4
    // answers 0.
    EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(3, 0), 8u);
    EXPECT_EQ(ORXDB_GetNoOfBuildModeServices(4, 0), 0u);
}

TEST_F(UserDbTest, ModeBitsAreKeptPerMode) {
    EXPECT_EQ(ORXDB_SetFavModeServices(0, 0x5), 0u);
    EXPECT_EQ(ORXDB_SetFavModeServices(2, 0x2), 2u);
    EXPECT_EQ(ORXDB_ResetFavModeServices(0, 0x1), 0u);
    EXPECT_EQ(ORXDB_GetFavModeServices(0), 0x4u);
    // The bits set under mode 2 read back under mode 1. In mode 0, resetting 0x1 in 0x5 leaves
    // 0x4, so a reset clears just the bits it is given.
    EXPECT_EQ(ORXDB_GetFavModeServices(1), 0x2u);
    ORXDB_SetGenreModeServices(1, 0x30);
    EXPECT_EQ(ORXDB_GetGenreModeServices(1), 0x30u);
}

TEST_F(UserDbTest, ResetClearsEveryField) {
    // The pattern makes each byte non-zero, so a field that the reset missed would not read 0.
    memset(gpstUserDBInfoStruct, 0xA5, sizeof(*gpstUserDBInfoStruct));
    ORXDBMGF_ResetUserDB();
    u16 count = 1;
    EXPECT_EQ(ORXDB_GetNoOfASLRadioServices(&count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ORXDB_GetCurrentServiceMode(), 0u);
    EXPECT_EQ(ORXDB_GetCurrentFavMode(), 0u);
    EXPECT_EQ(ORXDB_GetCurrentGenreMode(), 0u);
    EXPECT_EQ(ORXDB_GetLastASLTVIndex(), 0u);
    // A full reset leaves 0 here, unlike ORXDB_ResetPasswordStatus, which leaves 2.
    EXPECT_EQ(ORXDB_GetPasswordStatus(), 0u);
    EXPECT_EQ(ORXDB_GetNoOfBatPresentInDB(), 0u);
}

}  // namespace
