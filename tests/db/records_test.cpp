// Stored service and transponder records and the TSDB partition.
#include <gtest/gtest.h>

#include "db_fixture.h"

namespace {

// Checks the byte layout of the service and transponder records and the calls that store, find,
// update and delete them in the partition they share. StoreChannels takes one service count per
// carrier, so {2, 3} puts services 0 and 1 on transponder 0 and services 2 to 4 on transponder 1,
// and the expected indices follow from that. The second carrier's programme numbers then run from
// 2000 to 2002. Some checks look at the raw partition bytes, others go through the record calls
// alone.
class RecordsTest : public DbTest {};

// Golden bytes of both records: every field at its stored offset, little-endian.
TEST_F(RecordsTest, GoldenByteImageOfTheRecords) {
    ORXDB_ServiceInfo svc = {};
    // Fills all 32 bytes without a terminator, so byte 31 is the last character and byte 32
    // already belongs to the next field.
    memcpy(svc.acName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
    svc.ui2TpIndex = 0x0102;
    svc.ui2ProgNo = 0x0304;
    svc.ui2PmtPid = 0x1FFF;
    svc.ui4VideoWord = 0x11223344;
    svc.ui2AudioCount = 0x0A;
    svc.ui1ServiceClass = 1;
    svc.ui2Lcn = 0x8007;
    svc.ui1Flags62 = 0x20;
    svc.ui4FavBits = 0x55667788;
    svc.aui2AudioPids[9] = 0x0ABC;
    const u8* b = reinterpret_cast<const u8*>(&svc);
    struct Byte {
        u32 offset;
        u8 value;
    } service[] = {{0, 'A'},   {31, '5'},   {32, 0x02}, {33, 0x01}, {34, 0x04}, {38, 0xFF}, {39, 0x1F},
                   {44, 0x44}, {47, 0x11},  {52, 0x0A}, {58, 1},    {60, 0x07}, {61, 0x80}, {62, 0x20},
                   {68, 0x88}, {71, 0x55},  {98, 0xBC}, {99, 0x0A}, {107, 0}};
    for (const Byte& x : service) EXPECT_EQ(b[x.offset], x.value) << "service byte " << x.offset;

    ORXDB_TransponderInfo tp = {};
    tp.ui4Frequency = 306000;      // 0x0004AB50
    tp.ui4SymbolRate = 6875;       // 0x1ADB
    tp.ui2TsId = 0xBEEF;
    tp.ui2StoredServices = 3;
    tp.ui1Modulation = 7;
    tp.ui4DeliverySystem = 2;
    tp.ui2RadioServices = 0x0102;
    const u8* t = reinterpret_cast<const u8*>(&tp);
    Byte transponder[] = {{64, 0x50}, {65, 0xAB}, {66, 0x04}, {68, 0xDB}, {69, 0x1A}, {80, 0xEF},
                          {81, 0xBE}, {84, 3},    {88, 7},    {92, 2},    {106, 0x02}, {107, 0x01}};
    for (const Byte& x : transponder) EXPECT_EQ(t[x.offset], x.value) << "transponder byte " << x.offset;
}

TEST_F(RecordsTest, ServicesFromTheBaseTranspondersFromTheTop) {
    StoreChannels({2, 3});
    EXPECT_EQ(StoredServices(), 5);
    EXPECT_EQ(ORXDBMGR_GetTpServStrtIndex(0, 1), 2);
    // Service n lies n times 108 bytes from the base, so index 2 starts at byte 216.
    const ORXDB_ServiceInfo* third = reinterpret_cast<const ORXDB_ServiceInfo*>(gpui1TSDPartionArray + 2 * 108);
    EXPECT_STREQ(third->acName, "Svc 1.0");
    EXPECT_EQ(third->ui2TpIndex, 1);
    // Transponders are laid downwards from the end of the 1200 slots: index 1 starts two records
    // below the end, at byte 129384.
    const ORXDB_TransponderInfo* second =
        reinterpret_cast<const ORXDB_TransponderInfo*>(gpui1TSDPartionArray + 1200 * 108 - 2 * 108);
    EXPECT_EQ(second->ui2TsId, 101);
    EXPECT_EQ(second->ui2StoredServices, 3);
    EXPECT_EQ(second->ui2TvServices, 2);
    EXPECT_EQ(second->ui2RadioServices, 1);
    ORXDB_AudioSelection audio;
    ASSERT_EQ(ORXDB_GetServiceAudioInfo(0, 4, &audio), 0);
    EXPECT_EQ(audio.ui2ProgNo, 2002);
    EXPECT_EQ(audio.ui1Volume, 9);
}

TEST_F(RecordsTest, LookUps) {
    StoreChannels({2, 3});
    ORXDB_ServiceInfo svc;
    u16 index = 77;
    struct Case {
        const char* what;
        int got;
        int expected;
    } cases[] = {
        {"service by programme and tsid", ORXDB_GetServiceIndex(0, 2001, 101), 3},
        {"programme on another tsid", ORXDB_GetServiceIndex(0, 2001, 100), ORX_NO_INDEX16},
        {"transponder by both ids", ORXDB_GetTransponderIdx(0, 101, 1), 1},
        {"transponder with other onid", ORXDB_GetTransponderIdx(0, 101, 2), ORX_NO_INDEX16},
        {"transponder by tsid", ORXDB_GetTransponderIdxByTSID(0, 100), 0},
        {"service on its transponder", ORXDB_GetServiceByProgCarId(0, 2002, 1, &svc), 0},
        {"service on another transponder", ORXDB_GetServiceByProgCarId(0, 2002, 0, &svc), ORX_NOT_FOUND},
        {"service of a missing transponder", ORXDB_GetServiceByProgCarId(0, 1000, 9, &svc), ORX_NOT_FOUND},
        {"audio selection", ORXDB_GetAudioInfoIndex(1, 2000, &index), 0},
        {"no buffer", ORXDB_GetServiceByProgCarId(0, 2002, 1, nullptr), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // The calls ran in order while the table was built, so index already holds the result of the
    // audio lookup: programme 2000 is the first service of carrier 1, at index 2.
    EXPECT_EQ(index, 2);
}

TEST_F(RecordsTest, EmptyDatabase) {
    u16 index = 77;
    EXPECT_EQ(ORXDB_GetAudioInfoIndex(0, 1, &index), ORX_NOT_FOUND);
    // A failed lookup leaves the caller's index as it was.
    EXPECT_EQ(index, 77);
    EXPECT_EQ(ORXDB_GetServiceIndex(0, 1, 1), ORX_NO_INDEX16);
    ORXDB_ServiceInfo svc;
    EXPECT_EQ(ORXDB_GetServiceInfo(0, 0, &svc), ORX_BAD_PARAM);
}

// An index past the stored records is refused, never read or written past.
TEST_F(RecordsTest, IndexPastTheRecordsIsRefused) {
    StoreChannels({2});
    ORXDB_ServiceInfo svc = {};
    ORXDB_TransponderInfo tp = {};
    EXPECT_EQ(ORXDB_GetServiceInfo(0, 2, &svc), ORX_BAD_PARAM);
    // Slots run from 0 to 1199, so 1200 is past the partition itself and not just past the two
    // stored services.
    EXPECT_EQ(ORXDB_UpdateServiceDataInTSDB(0, 1200, &svc), ORX_BAD_PARAM);
    EXPECT_EQ(ORXDB_GetTransponderInfo(0, 1, &tp), ORX_BAD_PARAM);
    EXPECT_EQ(ORXDB_UpdateTransponderInfo(0, 65535, &tp), ORX_BAD_PARAM);
    EXPECT_EQ(ORXDB_DeleteServiceDataInTSDB(0, 2), ORX_BAD_PARAM);
    // Index and buffer are both unusable here; the code is the one LookUps expects for a missing
    // buffer.
    EXPECT_EQ(ORXDB_GetServiceAudioInfo(0, 1200, nullptr), 4);
}

// Services and transponders share 1200 slots; an add that would make them meet is refused.
TEST_F(RecordsTest, FullPartitionIsRefused) {
    StoreChannels({1000});
    ORXDB_TransponderInfo tp = {};
    tp.ui2TsId = 9;
    // 1000 services and one transponder leave 199 slots. With its own record this carrier needs
    // 200 and is refused; 198 services need 199 and fill the partition exactly.
    std::vector<ORXDB_ServiceInfo> many(199);
    EXPECT_EQ(ORXDB_AppendTransponder(&tp, many.data(), (u32)many.size()), ORX_NO_SLOT);
    EXPECT_EQ(StoredServices(), 1000);
    EXPECT_EQ(gpstUserDBInfoStruct->ui2StoredTransponders, 1);
    EXPECT_EQ(ORXDB_AppendTransponder(&tp, many.data(), 198), 0);
    EXPECT_EQ(StoredServices(), 1198);
}

TEST_F(RecordsTest, UpdateKeepsFavouritesAndLock) {
    StoreChannels({2});
    ORXDB_ServiceInfo svc;
    ASSERT_EQ(ORXDB_GetServiceInfo(0, 1, &svc), 0);
    svc.ui4FavBits = 0x5;
    svc.ui1Flags62 |= ORXDB_SVC_FLAG_LOCKED;
    ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, 1, &svc), 0);
    ORXDB_ServiceInfo fresh = svc;
    fresh.ui4FavBits = 0;
    fresh.ui1Flags62 = 0;
    memcpy(fresh.acName, "Renamed", 8);
    // The update by index above stores the favourites and lock it is given; this one takes the new
    // name but keeps the stored marks, though fresh carries zeros.
    ASSERT_EQ(ORXDB_UpdateServiceByProgCarId(0, svc.ui2ProgNo, 0, &fresh), 0);
    ASSERT_EQ(ORXDB_GetServiceInfo(0, 1, &svc), 0);
    EXPECT_STREQ(svc.acName, "Renamed");
    EXPECT_EQ(svc.ui4FavBits, 0x5u);
    EXPECT_TRUE(svc.ui1Flags62 & ORXDB_SVC_FLAG_LOCKED);
}

TEST_F(RecordsTest, DeleteMovesTheFollowingRecords) {
    StoreChannels({3, 2});
    ASSERT_EQ(ORXDB_DeleteServiceDataInTSDB(0, 1), 0);
    EXPECT_EQ(StoredServices(), 4);
    ORXDB_ServiceInfo svc;
    ASSERT_EQ(ORXDB_GetServiceInfo(0, 1, &svc), 0);
    EXPECT_STREQ(svc.acName, "Svc 0.2");
    ORXDB_AudioSelection audio;
    // The audio selections are read by service index and must move along with the records, or
    // service 1 would get the settings of the deleted one.
    ASSERT_EQ(ORXDB_GetServiceAudioInfo(0, 1, &audio), 0);
    EXPECT_EQ(audio.ui2ProgNo, svc.ui2ProgNo);
    // Carrier 1 began at index 3; one service fewer before it makes that 2.
    EXPECT_EQ(ORXDBMGR_GetTpServStrtIndex(0, 1), 2);
}

}  // namespace
