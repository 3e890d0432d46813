// The flash lists of "adb": layout, round trip over a restart, damage and power cuts.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <stdlib.h>

#include "db/db_interface.h"
#include "db_fixture.h"
#include "platform/hal/sha1.h"

namespace {

// Returns the 20 raw digest bytes. The tests use it both to check the digests a save wrote and to
// build list images by hand.
std::vector<u8> Sha1Of(const u8* data, size_t size) {
    std::vector<u8> digest(20);
    sha1(data, size, digest.data());
    return digest;
}

// Fills slots 0 and 16 under the table lock. Later tests rely on both: slot 0 has a repeat mode
// other than 0, which shows whether a load cleared the timers, and slot 16 is the entry looked for
// in the dump as "timer 16: type 1".
void FillTimers() {
    ORXWKTMR_LockTable();
    astNavDvbWkTmrInfo[0] = ORXWKTMR_TimerRec{0, 2, 0, 1, 2001, 11, 0, 7200, 9000, 0, 0};
    astNavDvbWkTmrInfo[16] = ORXWKTMR_TimerRec{1, 1, 0, 0, 1000, 1, 0x1FFF, 100, 200, 0, 0};
    ORXWKTMR_UnlockTable();
}

// The defaults go in first and the volume and frequency are set on top of them.
void FillUserSettingsAndTimers() {
    ORXAPP_InitDefaultUBI();
    ORXAPP_UBSetVolumeLevel(17);
    ORXAPP_UBSetFrequency(314000);
    FillTimers();
}

class FlashListsTest : public DbTest {};

// Byte images of the list headers as they lie in the partition.
TEST_F(FlashListsTest, ListHeadersInThePartition) {
    // One number per transponder, giving its count of services: {2, 3} stores 2 + 3 = 5 services
    // on two transponders, the 5 looked for in list 1 below.
    StoreChannels({2, 3});
    FillUserSettingsAndTimers();
    ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0);
    std::vector<u8> adb = ReadAdb();
    // 0x100000 bytes are eight erase sectors of 0x20000. List 0 has the first three, lists 1 and 2
    // have one each, and list 4 starts at the sixth.
    ASSERT_EQ(adb.size(), 0x100000u);
    // Two header forms. Lists 0 and 4 have 8 bytes of magic and a 20-byte digest, so data starts
    // at 28. Lists 1 and 2 have 9 bytes of magic and a 4-byte slot mask, so data starts at 13, and
    // the digest follows a fixed data area: 13 + 15360 = 15373 and 13 + 3072 = 3085.
    struct Case {
        const char* what;
        u32 offset;
        std::string magic;
        u32 dataOffset, dataSize, digestOffset;
        bool mask;
    } cases[] = {
        {"list 0", 0x00000, "ORXDB_02", 28, 129600, 8, false},
        {"list 1", 0x60000, "ORXDBC_02", 13, 9680, 15373, true},
        {"list 2", 0x80000, "ORXDBU_02", 13, 1800, 3085, true},
        {"list 4", 0xA0000, "ORXDB_02", 28, 88000, 8, false},
    };
    for (const Case& c : cases) {
        const u8* list = adb.data() + c.offset;
        // The magic has no terminator in flash, so exactly its length is compared.
        EXPECT_EQ(std::string((const char*)list, c.magic.size()), c.magic) << c.what;
        if (c.mask) {
            // The mask is stored low byte first: FE FF FF FF is 0xFFFFFFFE, with only bit 0
            // cleared, which selects slot 1.
            EXPECT_EQ(list[9], 0xFE) << c.what;
            EXPECT_EQ(list[10] & list[11] & list[12], 0xFF) << c.what;
        }
        // The digest covers the used data bytes only, neither the header nor the unused rest of
        // the data area.
        EXPECT_EQ(std::vector<u8>(list + c.digestOffset, list + c.digestOffset + 20),
                  Sha1Of(list + c.dataOffset, c.dataSize))
            << c.what;
    }
    // List 0 carries the partition byte for byte: service 0's name at 28, the first
    // transponder record in the last 108 bytes of the partition image.
    EXPECT_STREQ((const char*)adb.data() + 28, "Svc 0.0");
    // The records are read here as raw bytes, so the 16-bit id is put together low byte first.
    const u8* tp0 = adb.data() + 28 + 129600 - 108;
    EXPECT_EQ(tp0[80] | tp0[81] << 8, 100);   // transport_stream_id
    // List 1 holds the state (stored services at 12) and the audio selections (volume 9).
    EXPECT_EQ(adb[0x60000 + 13 + 12], 5);
    // The state takes the first 80 bytes of the data and the audio selections follow it, so this
    // is byte 5 of the audio part.
    EXPECT_EQ(adb[0x60000 + 13 + 80 + 5], 9);
    // The bytes after lists 1 and 2 stay erased.
    EXPECT_EQ(adb[0x60000 + 15393], 0xFF);
    // The first byte past each 20-byte digest: 15373 + 20 = 15393 and 3085 + 20 = 3105.
    EXPECT_EQ(adb[0x80000 + 3105], 0xFF);
}

// Everything written comes back after a restart, and a separate process reads the same file.
TEST_F(FlashListsTest, RoundTripOverARestart) {
    StoreChannels({3, 1, 2});
    FillUserSettingsAndTimers();
    gpstUserDBInfoStruct->ui2CurrentTv = 4;
    ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0);
    // Copies of everything are taken before memory is cleared; they are the only reference the
    // loaded data can be compared with.
    std::vector<ORXDB_ServiceInfo> services(StoredServices());
    for (u16 n = 0; n < services.size(); ++n) ASSERT_EQ(ORXDB_GetServiceInfo(0, n, &services[n]), 0);
    ORXDB_UserDBInfo state = *gpstUserDBInfoStruct;
    ORXAPP_UserBoxInfo settings = *ORXAPP_GetUserboxInfo();
    std::vector<ORXWKTMR_TimerRec> timers(astNavDvbWkTmrInfo, astNavDvbWkTmrInfo + ORXWKTMR_SLOTS);

    // Without this the comparisons below would pass on what memory still held, even if the load
    // did nothing.
    ForgetMemory();
    ASSERT_EQ(StoredServices(), 0);
    ASSERT_EQ(ORXDBIF_LoadDBFromNvm(), 0);

    EXPECT_EQ(memcmp(gpstUserDBInfoStruct, &state, sizeof(state)), 0);
    EXPECT_EQ(memcmp(ORXAPP_GetUserboxInfo(), &settings, sizeof(settings)), 0);
    EXPECT_EQ(memcmp(astNavDvbWkTmrInfo, timers.data(), sizeof(astNavDvbWkTmrInfo)), 0);
    for (u16 n = 0; n < services.size(); ++n) {
        ORXDB_ServiceInfo got;
        ASSERT_EQ(ORXDB_GetServiceInfo(0, n, &got), 0);
        EXPECT_EQ(memcmp(&got, &services[n], sizeof(got)), 0) << n;
    }
    EXPECT_EQ(ORXDB_GetTranspondIndex(), 3);
    // Entry 5 is the last of the six services, so the edit table must be filled to its end after a
    // load.
    EXPECT_EQ(ORXDB_GetFavEditTable()[5].ui2ProgNo, services[5].ui2ProgNo);

    // The tool runs as a process of its own and sees nothing but the file, so its output depends
    // on the stored layout and not on this process's memory.
    FILE* pipe = popen((std::string(ORX_TEST_BINARY_DIR "/tools/orxadb ") + AdbFile()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string dump;
    char line[512];
    while (fgets(line, sizeof(line), pipe)) dump += line;
    // The output has been read to its end by now; pclose waits for the tool and yields 0 only if
    // it ended without an error.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(dump.find("list 0 at 0x00000 (services and transponders): valid"), std::string::npos) << dump;
    EXPECT_NE(dump.find("6 services, 3 transponders"), std::string::npos) << dump;
    // Names count transponder and service from 0, so "Svc 2.1" is the second service of the third
    // transponder, the last one stored by {3, 1, 2}.
    EXPECT_NE(dump.find("\"Svc 2.1\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("timer 16: type 1"), std::string::npos) << dump;
    EXPECT_EQ(dump.find(ORXAPP_GetDefaultUserPassword()), std::string::npos) << "the tool showed the PIN";
}

// A flipped byte anywhere in a list's magic, data or digest is found, and the list is
// handled as damaged.
TEST_F(FlashListsTest, FlippedByteInEveryListIsDetected) {
    // The offsets reach different parts of each list. In list 0, 0x10 lies in the digest (8 to 27)
    // and 28 + 129599 is the last data byte. In list 2, data byte 32 is in the 612 bytes of
    // settings, while offset 700 is data byte 687 and so in the timers behind them.
    struct Case {
        const char* what;
        u32 offset;
        u32 list;
    } cases[] = {
        {"list 0 magic", 0x00003, 0},  {"list 0 digest", 0x00010, 0}, {"list 0 service", 0x00000 + 28 + 40, 0},
        {"list 0 last sector", 0x00000 + 28 + 129599, 0},
        {"list 1 magic", 0x60004, 1},  {"list 1 state", 0x60000 + 13 + 12, 1}, {"list 1 digest", 0x60000 + 15380, 1},
        {"list 2 magic", 0x80002, 2},  {"list 2 settings", 0x80000 + 13 + 32, 2}, {"list 2 timers", 0x80000 + 700, 2},
        {"list 4 magic", 0xA0001, 4},  {"list 4 data", 0xA0000 + 28 + 5000, 4},
    };
    for (const Case& c : cases) {
        ForgetMemory();
        StoreChannels({2, 2});
        FillUserSettingsAndTimers();
        // Bouquet data is taken from list 4 only if the state counts bouquets, so the count is set
        // for the list 4 cases to have something to lose.
        gpstUserDBInfoStruct->ui2StoredBouquets = 1;
        gpui1BATDataPartionArray[5000] = 0x42;
        ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0) << c.what;
        std::vector<u8> adb = ReadAdb();
        adb[c.offset] ^= 0x01;
        WriteAdb(adb);
        ForgetMemory();
        // Reads the one list on its own first; the whole load further down shows what its damage
        // does to the rest.
        EXPECT_EQ(ORXDBFLASHIF_ReadListsFromFlash(c.list), ORXDB_LIST_DAMAGED) << c.what;

        ForgetMemory();
        FillTimers();   // what memory holds before the load; the settings are all zero
        // A damaged list does not make the load fail: it returns 0 and the start goes on with what
        // is left.
        ASSERT_EQ(ORXDBIF_LoadDBFromNvm(), 0) << c.what;
        // Slot 0 was filled just before the load, so a repeat mode of 0 means the load cleared the
        // table and nothing filled it again.
        bool timersCleared = astNavDvbWkTmrInfo[0].ui4RepeatMode == 0;
        switch (c.list) {
        case 0:
            EXPECT_EQ(StoredServices(), 0) << c.what;
            break;
        case 1:
            // List 2, read after it, brings the wake-up timers back.
            EXPECT_FALSE(timersCleared) << c.what;
            // List 0 is intact here, but the number of services is kept in list 1, so its records
            // do not count.
            EXPECT_EQ(StoredServices(), 0) << c.what << ": counts not restored";
            break;
        case 2:
            // Timers and settings share list 2 but fare differently when it is damaged: the timers
            // are cleared, the settings keep the zeros they had in memory.
            EXPECT_TRUE(timersCleared) << c.what;
            EXPECT_EQ(ORXAPP_UBGetUBIVersion(), 0u) << c.what << ": settings should stay as in memory";
            EXPECT_EQ(StoredServices(), 4) << c.what;
            break;
        case 4:
            // The saved state counted one bouquet; the damaged list 4 must bring that back to 0
            // and leave the 2 + 2 services alone.
            EXPECT_EQ(ORXDB_GetNoOfBatPresentInDB(), 0) << c.what;
            EXPECT_EQ(StoredServices(), 4) << c.what;
            break;
        }
    }
}

TEST_F(FlashListsTest, ErasedPartitionReadsAsDamagedEverywhere) {
    for (u32 list : {0u, 1u, 2u, 4u}) EXPECT_EQ(ORXDBFLASHIF_ReadListsFromFlash(list), ORXDB_LIST_DAMAGED) << list;
    // With no valid list at all the load still returns 0 and leaves an empty database.
    EXPECT_EQ(ORXDBIF_LoadDBFromNvm(), 0);
    EXPECT_EQ(StoredServices(), 0);
}

// Slot masks of lists 1 and 2.
TEST_F(FlashListsTest, SlotMaskSelectsTheSlot) {
    // In these masks the lowest set bit n names slot n, and a set bit 0 makes the list damaged.
    // Slot n starts at 13 + (n - 1) * stride, the stride being data area plus digest: 15360 + 20 =
    // 15380 for list 1 and 3072 + 20 = 3092 for list 2. Slot 8 of list 1 is thus at 13 + 7 * 15380
    // = 107673.
    struct Case {
        const char* what;
        u32 list;
        u32 mask;
        int result;
        u32 data;
    } cases[] = {
        {"list 1 slot 1", 1, 0xFFFFFFFE, 0, 13},
        {"list 1 no bit 0-7: slot 8", 1, 0x00000100, 0, 107673},
        {"list 1 bit 3: slot 3", 1, 0x00000008, 0, 13 + 2 * 15380},
        {"list 1 bit 0", 1, 0xFFFFFFFF, ORXDB_LIST_DAMAGED, 0},
        {"list 2 slot 1", 2, 0xFFFFFFFE, 0, 13},
        {"list 2 no bit 0-20: slot 21", 2, 0x00200000, 0, 13 + 20 * 3092},
        {"list 2 mask 1", 2, 0x00000001, ORXDB_LIST_DAMAGED, 0},
    };
    for (const Case& c : cases) {
        // Filled with 0xFF like an erased sector, so everything but the header and the chosen slot
        // is blank.
        std::vector<u8> sector(0x20000, 0xFF);
        memcpy(sector.data(), c.list == 1 ? "ORXDBC_02" : "ORXDBU_02", 9);
        for (int i = 0; i < 4; ++i) sector[9 + i] = (u8)(c.mask >> (8 * i));
        u32 size = c.list == 1 ? 9680 : 1800;
        u32 digestAfter = c.list == 1 ? 15360 : 3072;
        // Only the expected slot gets data and a matching digest, so picking another slot would
        // find erased bytes.
        if (c.result == 0) {
            for (u32 i = 0; i < size; ++i) sector[c.data + i] = (u8)i;
            std::vector<u8> digest = Sha1Of(sector.data() + c.data, size);
            memcpy(sector.data() + c.data + digestAfter, digest.data(), 20);
        }
        u32 data = 0;
        EXPECT_EQ(ORXDBFLASH_LocateListData(c.list, sector.data(), (u32)sector.size(), &data), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(data, c.data) << c.what;
        }
    }
}

// Counts of one scan over records of another (a cut after list 1 was written) never boot.
TEST_F(FlashListsTest, CountsThatDisagreeWithTheRecordsEmptyTheDatabase) {
    StoreChannels({4, 4});
    ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0);
    ForgetMemory();
    StoreChannels({2, 1, 3});
    // Writes list 1 only: it now counts 3 transponders and 6 services, while list 0 still holds
    // the earlier 2 transponders and 8 services.
    ASSERT_EQ(ORXDBIF_SaveDBCntrlInfoInNvm(), 0);   // power lost before list 0

    ForgetMemory();
    ASSERT_EQ(ORXDBIF_LoadDBFromNvm(), 0);
    // Neither count may survive: the load drops both to 0 instead of using records that do not
    // fit.
    EXPECT_EQ(StoredServices(), 0);
    EXPECT_EQ(gpstUserDBInfoStruct->ui2StoredTransponders, 0);
}

// A save that fails half way reports the failure and the next start boots a consistent,
// possibly empty, database.
TEST_F(FlashListsTest, SaveCutHalfWayNeverBootsInconsistentLists) {
    // The skip values follow from the save order. Writes: 0 is list 1, 1 is list 2, 2 and 3 are
    // the first two sectors of list 0. Erases: 0 and 1 are lists 1 and 2, 2 to 4 the three sectors
    // of list 0. A change of the save order or of the sectors per list shifts these numbers.
    struct Case {
        const char* what;
        int op;
        u32 skip;   // successful calls of that op before the failing one
    } cases[] = {
        {"list 0 second sector write", ORXSIM_FLASH_WRITE, 3, },
        {"list 0 first sector erase", ORXSIM_FLASH_ERASE, 2},
        {"list 1 write", ORXSIM_FLASH_WRITE, 0},
        {"list 0 third sector erase", ORXSIM_FLASH_ERASE, 4},
    };
    for (const Case& c : cases) {
        ForgetMemory();
        StoreChannels({3, 3});
        ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0) << c.what;
        ForgetMemory();
        StoreChannels({1, 2, 1, 1});
        // Save order 1, 2, 0, 4: each op counted from there.
        ORXSIM_FlashInjectFault("adb", c.op, c.skip, 1, 1000);
        ORXDBIF_SaveDBInNvm();
        // The fault is removed before the restart, so the load meets what the cut left in flash
        // and no new errors.
        ORXSIM_FlashReset();

        ForgetMemory();
        ASSERT_EQ(ORXDBIF_LoadDBFromNvm(), 0) << c.what;
        u16 services = StoredServices();
        // 5 is the new scan, 1 + 2 + 1 + 1. The 6 services of the earlier save are not accepted
        // either, nor any mixed count.
        EXPECT_TRUE(services == 0 || services == 5) << c.what << ": " << services;
        for (u16 n = 0; n < services; ++n) {
            ORXDB_ServiceInfo svc;
            ASSERT_EQ(ORXDB_GetServiceInfo(0, n, &svc), 0);
            // A service pointing past the stored transponders would show that records and counts
            // come from different saves.
            EXPECT_LT(svc.ui2TpIndex, gpstUserDBInfoStruct->ui2StoredTransponders) << c.what;
        }
    }
}

TEST_F(FlashListsTest, FailedSaveIsReported) {
    ORXAPP_InitDefaultUBI();
    struct Case {
        // Each case saves a single list with no calls skipped, so the first operation of the given
        // kind is the one that fails.
        const char* what;
        int op;
        u32 list;
    } cases[] = {
        {"write of list 2", ORXSIM_FLASH_WRITE, 2}, {"erase of list 1", ORXSIM_FLASH_ERASE, 1},
        {"read before list 2", ORXSIM_FLASH_READ, 2}, {"write of list 0", ORXSIM_FLASH_WRITE, 0},
    };
    for (const Case& c : cases) {
        ORXSIM_FlashInjectFault("adb", c.op, 0, 1, 0);
        EXPECT_EQ(ORXDBFLASHIF_SaveListsInFlash(c.list), 1) << c.what;
        ORXSIM_FlashReset();
    }
    // A write that reports success but stores other bytes: only the read-back finds it.
    for (u32 list : {0u, 1u, 2u, 4u}) {
        // The flash calls report no error here, so the result 1 depends on comparing what was
        // stored.
        ORXSIM_FlashInjectSilentCorruption("adb", 0, 1);
        EXPECT_EQ(ORXDBFLASHIF_SaveListsInFlash(list), 1) << "list " << list << " stored other bytes";
        ORXSIM_FlashReset();
    }
    // With the faults gone the same call returns 0, so the failures above do not stick.
    EXPECT_EQ(ORXDBFLASHIF_SaveListsInFlash(2), 0);
    EXPECT_EQ(ORXSIM_FlashUnerasedWrites("adb"), 0u) << "a list was written without erase";
}

TEST_F(FlashListsTest, BouquetsAreTakenOnlyWhenTheStateCountsThem) {
    gpui1BATDataPartionArray[10] = 0x77;
    ASSERT_EQ(ORXDBIF_SaveBATInfoInNvm(), 0);
    // Cleared so that 0x77 can only come back from flash.
    gpui1BATDataPartionArray[10] = 0;
    // The list is valid and the read returns 0, yet with a bouquet count of 0 its data is not
    // copied into memory.
    EXPECT_EQ(ORXDBFLASHIF_ReadListsFromFlash(4), 0);
    EXPECT_EQ(gpui1BATDataPartionArray[10], 0);
    gpstUserDBInfoStruct->ui2StoredBouquets = 1;
    EXPECT_EQ(ORXDBFLASHIF_ReadListsFromFlash(4), 0);
    EXPECT_EQ(gpui1BATDataPartionArray[10], 0x77);
}

// Loading list 1 at start-up tells the application whether the box has services (registry
// event 16) or none (15), also when the saved database was emptied; a damaged list 1 says
// nothing.
std::vector<u32>& RaisedEvents() {
    // The callback is a plain function without a context of its own, so it records into this
    // static list, which outlives a test and has to be cleared before each use.
    static std::vector<u32> events;
    return events;
}
void OnRegistryEvent(u32 eventId, u32) { RaisedEvents().push_back(eventId); }

TEST_F(FlashListsTest, LoadingTheStateRaisesServicesPresentOrNone) {
    // The last case shows the order of the load: list 1 is read first and raises 16, then the
    // damaged list 0 empties the database and 15 follows. Offset 40 lies in list 0's data, which
    // starts at 28, and 0x60000 + 20 in list 1's, which starts at 13.
    struct Case {
        const char* what;
        std::vector<u32> channels;
        u32 damagedAt;   // a byte flipped in flash; 0 none
        std::vector<u32> raised;
    } cases[] = {
        {"services stored", {2, 1}, 0, {16}},
        {"database emptied", {}, 0, {15}},
        {"list 1 damaged", {2}, 0x60000 + 20, {}},
        {"list 0 damaged after list 1 told services", {2}, 40, {16, 15}},
    };
    ORXDBIF_EventRegister(15, OnRegistryEvent, 0);
    ORXDBIF_EventRegister(16, OnRegistryEvent, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetMemory();
        if (!c.channels.empty()) StoreChannels(c.channels);
        ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0);
        if (c.damagedAt) {
            std::vector<u8> adb = ReadAdb();
            adb[c.damagedAt] ^= 1;
            WriteAdb(adb);
        }
        ForgetMemory();
        // Cleared right before the load, so that events from the preparation are not counted.
        RaisedEvents().clear();
        ASSERT_EQ(ORXDBIF_LoadDBFromNvm(), 0);
        EXPECT_EQ(RaisedEvents(), c.raised);
    }
    // The registrations are taken back so that later tests do not add to the list.
    ORXDBIF_EventRegister(15, nullptr, 0);
    ORXDBIF_EventRegister(16, nullptr, 0);
}

// The bench check zeroes the sectors of lists 0 to 2 and leaves list 4 alone.
TEST_F(FlashListsTest, FlashTestZeroesTheFirstFiveSectors) {
    StoreChannels({2});
    ASSERT_EQ(ORXDBIF_SaveDBInNvm(), 0);
    std::vector<u8> before = ReadAdb();
    EXPECT_EQ(ORXDBIF_FlashTest(), 1);
    std::vector<u8> adb = ReadAdb();
    // 0xA0000 is 5 * 0x20000: three sectors of list 0 and one each of lists 1 and 2. They are left
    // as zeros, not as erased 0xFF.
    EXPECT_TRUE(std::all_of(adb.begin(), adb.begin() + 0xA0000, [](u8 b) { return b == 0; }));
    EXPECT_TRUE(std::equal(adb.begin() + 0xA0000, adb.end(), before.begin() + 0xA0000));
}

// The data movers refuse a missing buffer; the state's mover then says "no services".
TEST_F(FlashListsTest, DataMoversRefuseAMissingBuffer) {
    // Both tables hold the same five kinds of data: database, state, audio, user settings and
    // bouquets.
    int (*const movers[])(const u8*) = {ORXDB_ReadOrvexDBInFlash, ORXDB_ReadOrvexDBCntrlInfoInFlash,
                                        ORXDB_ReadOrvexDBAudioInfoInFlash, ORXDB_ReadOrvexDBUserInfoInFlash,
                                        ORXDB_ReadOrvexBATInfoInFlash};
    int (*const updaters[])(u8*) = {ORXDB_UpdateOrvexDBInFlash, ORXDB_UpdateOrvexDBCntrlInfoInFlash,
                                    ORXDB_UpdateOrvexDBAudioInfoInFlash, ORXDB_UpdateOrvexDBUserInfoInFlash,
                                    ORXDB_UpdateOrvexBATInfoInFlash};
    ORXDBIF_EventRegister(15, OnRegistryEvent, 0);
    RaisedEvents().clear();
    for (auto mover : movers) EXPECT_EQ(mover(nullptr), 2);
    for (auto updater : updaters) EXPECT_EQ(updater(nullptr), 2);
    // Ten calls with a missing buffer raise exactly one event, so the other movers must stay
    // silent.
    EXPECT_EQ(RaisedEvents(), std::vector<u32>{15});
    ORXDBIF_EventRegister(15, nullptr, 0);
    // These sizes make up the list layout: 80 + 9600 = 9680 bytes of data in list 1, while the 612
    // bytes of user settings are only the first part of list 2's 1800, with the timers after them.
    EXPECT_EQ(ORXDB_FlashReadOrvexDBSize(), 129600u);
    EXPECT_EQ(ORXDB_FlashReadOrvexDbCntrlInfoSize(), 80u);
    EXPECT_EQ(ORXDB_ReadOrvexDBAudioInfoSize(), 9600u);
    EXPECT_EQ(ORXDB_FlashReadOrvexUserInfoSize(), 612u);
    EXPECT_EQ(ORXDB_FlashReadOrvexBATInfoSize(), 88000u);
}

}  // namespace
