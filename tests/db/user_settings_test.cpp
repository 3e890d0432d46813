// The settings record: layout, defaults, field masks and the PIN.
#include <gtest/gtest.h>

#include "db/app_services.h"
#include "db_fixture.h"

namespace {

// The tests fill the settings record with defaults or single values, then read it through its raw
// bytes, through the getters, or again from flash. To prove that something was saved they call
// ForgetMemory and reload the user list, so that what they read can come from flash alone. What
// the settings ask of the application goes to two recorder functions, which a test must register
// before the step it wants to observe.
class UserSettingsTest : public DbTest {};

// What the settings asked of the application.
std::vector<u32> gAppliedFormats;
u32 gSettingsApplied = 0;
u32 RecordFormat(u32 format) {
    gAppliedFormats.push_back(format);
    return 0;
}
void RecordApply() { ++gSettingsApplied; }

// The recorders' globals outlive a test, so they are emptied here. A test calls this after setting
// up its defaults, which keeps that preparation out of the record.
void RegisterRecorders() {
    gAppliedFormats.clear();
    gSettingsApplied = 0;
    ORXDB_AppServices services = {};
    services.pfSetVideoFormat = RecordFormat;
    services.pfApplyUserSettings = RecordApply;
    ORXDB_RegisterAppServices(&services);
}

TEST_F(UserSettingsTest, DefaultsInTheRecordBytes) {
    ASSERT_EQ(ORXAPP_InitDefaultUBI(), 0);
    // Reading bytes instead of getters pins the layout itself: a setter and getter that moved
    // together would still agree, but records already in flash would be misread.
    const u8* b = reinterpret_cast<const u8*>(ORXAPP_GetUserboxInfo());
    // Word 0: aspect 2 (bits 2-3), OSD time-out 3 (bits 5-9), volume 9 (bits 19-23), menu
    // lock (bit 25), QAM index 2 (bits 26-29).
    u32 word0 = 2u << 2 | 3u << 5 | 9u << 19 | 1u << 25 | 2u << 26;
    // Word 0 works out as 0x0A480068, and its lowest byte comes first: 0x68, 0x00, 0x48, 0x0A.
    struct Byte {
        u32 offset;
        u8 value;
    } bytes[] = {{0, (u8)word0}, {1, (u8)(word0 >> 8)}, {2, (u8)(word0 >> 16)}, {3, (u8)(word0 >> 24)},
                 {4, 0x50},      {5, 0x22},              {6, 0x06},              {8, 0xDB},
                 {9, 0x1A},      {12, 50},               {15, 1},                {18, 7 << 1},
                 {32, 101},      {36, 1},                {39, 1},                {40, 50},
                 {528, '5'},     {531, '0'},             {532, 0},               {548, 0}};
    for (const Byte& x : bytes) EXPECT_EQ(b[x.offset], x.value) << "byte " << x.offset;
    EXPECT_EQ(ORXAPP_UBGetFrequency(), 402000u);
    EXPECT_STREQ(ORXAPP_GetUserBoxDefaultPassword(), ORXAPP_GetDefaultUserPassword());
    EXPECT_STREQ(ORXAPP_GetDefaultUserPassword(), "5860");
    EXPECT_STREQ(ORXAPP_GetMasterPassword(), "4913");
}

TEST_F(UserSettingsTest, WrongVersionGetsTheDefaultsAndASave) {
    // Any version but 101 is replaced, the newer 102 as well as the older ones.
    for (u32 version : {0u, 100u, 102u}) {
        memset(ORXAPP_GetUserboxInfo(), 0, ORXAPP_GetUserboxInfoSize());
        ORXAPP_GetUserboxInfo()->ui4Version = version;
        // 3 differs from the default of 50, so reading 50 afterwards proves that the defaults were
        // written.
        ORXAPP_UBSetBrightness(3);
        ASSERT_EQ(ORXAPP_VerifyAndSetDefaultUserBox(), 0) << version;
        EXPECT_EQ(ORXAPP_UBGetUBIVersion(), 101u);
        EXPECT_EQ(ORXAPP_UBGetBrightness(), 50u);
        EXPECT_STREQ(ORXAPP_GetUserBoxDefaultPassword(), "5860");
    }
    ForgetMemory();
    ASSERT_EQ(ORXDBFLASHIF_ReadListsFromFlash(ORXDB_LIST_USER), 0);
    EXPECT_EQ(ORXAPP_UBGetUBIVersion(), 101u) << "the defaults were not saved";
    // This change is made in memory only. The version now matches, so the check must leave it
    // alone.
    ORXAPP_UBSetBrightness(9);
    EXPECT_EQ(ORXAPP_VerifyAndSetDefaultUserBox(), 0);
    EXPECT_EQ(ORXAPP_UBGetBrightness(), 9u) << "a version-101 record is kept";
}

// Setters keep only their field's bits and never touch a neighbour.
TEST_F(UserSettingsTest, SettersMaskToTheirField) {
    ASSERT_EQ(ORXAPP_InitDefaultUBI(), 0);
    struct Case {
        const char* what;
        void (*set)(u32);
        u32 (*get)(void);
        // The expected value is what fits the field: 40 in the five volume bits leaves 8, 17 in
        // the four QAM bits leaves 1, 7 in two bits leaves 3, and 2 in one bit leaves 0.
        // Modulation is the exception, as its getter does not return the stored 5.
        u32 value, expected;
    } cases[] = {
        {"volume 40", ORXAPP_UBSetVolumeLevel, ORXAPP_UBGetVolumeLevel, 40, 8},
        {"OSD language 5", ORXAPP_UBSetOSDlang, ORXAPP_UBGetOSDlang, 5, 1},
        {"OSD transparency 0x1FF", ORXAPP_UBSetOSDTrans, ORXAPP_UBGetOSDTrans, 0x1FF, 0xFF},
        {"QAM 17", ORXAPP_UBSetQAM, ORXAPP_UBGetQAM, 17, 1},
        {"record threshold 7", ORXAPP_SetUserRecordThreshold, ORXAPP_GetUserRecordThreshold, 7, 3},
        {"power 2", ORXAPP_UBSetBoxPowerOnStat, ORXAPP_UBGetBoxPowerOnStat, 2, 0},
        {"modulation 5 reads 7", ORXAPP_UBSetModulation, ORXAPP_UBGetModulation, 5, 7},
    };
    for (const Case& c : cases) {
        // The neighbours are read again for each case, because earlier cases have already changed
        // the record.
        u32 menuLock = ORXAPP_UBGetMenuLock(), aspect = ORXAPP_UBGetAspectratio(), duration = ORXAPP_GetUserRecordDuration();
        c.set(c.value);
        EXPECT_EQ(c.get(), c.expected) << c.what;
        EXPECT_EQ(ORXAPP_UBGetMenuLock(), menuLock) << c.what;
        EXPECT_EQ(ORXAPP_UBGetAspectratio(), aspect) << c.what;
        EXPECT_EQ(ORXAPP_GetUserRecordDuration(), duration) << c.what;
    }
    // This relies on modulation being the last case: its bits 1 to 4 of byte 18 hold the 5
    // although the getter answers 7.
    EXPECT_EQ(ORXAPP_GetUserboxInfo()->ui1Byte18 >> 1 & 0xF, 5) << "the field itself holds what was set";
}

// The PIN is stored cut to its field, saved, and never appears in the trace.
TEST_F(UserSettingsTest, PinIsSavedCutAndNeverTraced) {
    ASSERT_EQ(ORXAPP_InitDefaultUBI(), 0);
    ASSERT_EQ(ORXAPP_SetUserBoxDefaultPassword("2468"), 0);
    // No save is called in between, so the setter must have written the PIN to flash itself.
    ForgetMemory();
    ASSERT_EQ(ORXDBFLASHIF_ReadListsFromFlash(ORXDB_LIST_USER), 0);
    EXPECT_STREQ(ORXAPP_GetUserBoxDefaultPassword(), "2468");
    EXPECT_EQ(ORXAPP_SetUserBoxDefaultPassword("1234567890123456789012345"), 0);
    // Of the 25 digits 19 are kept, and the setter still answers 0, so a caller is not told about
    // the cut.
    EXPECT_EQ(strlen(ORXAPP_GetUserBoxDefaultPassword()), 19u);
    std::string log = ReadFile(BoxPath("/tmp/orvexlog.txt"));
    EXPECT_EQ(log.find("2468"), std::string::npos);
    EXPECT_EQ(log.find("5860"), std::string::npos);
    // The first nine digits are enough to find the long PIN in the log, whether it was traced
    // whole or cut.
    EXPECT_EQ(log.find("123456789"), std::string::npos);
}

TEST_F(UserSettingsTest, StartUpCheckAppliesTheSettingsWithOrWithoutDefaults) {
    RegisterRecorders();
    // Version 0 sends the first call through the defaults. The second call finds a valid record,
    // and each call must apply the settings exactly once.
    ORXAPP_GetUserboxInfo()->ui4Version = 0;
    ASSERT_EQ(ORXAPP_VerifyAndSetDefaultUserBox(), 0);
    EXPECT_EQ(gSettingsApplied, 1u);
    ASSERT_EQ(ORXAPP_VerifyAndSetDefaultUserBox(), 0);
    EXPECT_EQ(gSettingsApplied, 2u);
}

TEST_F(UserSettingsTest, VideoFormatStepsWrapAreAppliedAndSaved) {
    ASSERT_EQ(ORXAPP_InitDefaultUBI(), 0);
    RegisterRecorders();
    struct Case {
        const char* what;
        u32 from;
        int (*change)(void);
        u32 to;
    };
    // The formats run from 0 to 7 and wrap at both ends. A stored value beyond 7 is treated as
    // past the end: from 12, a step up gives 0 and a step down gives 7.
    const Case cases[] = {
        {"up", 6, ChangeVideoFormat, 7},         {"up past the last", 7, ChangeVideoFormat, 0},
        {"down past the first", 0, ChangeVideoLKFormat, 7}, {"down", 3, ChangeVideoLKFormat, 2},
        {"up from a value out of range", 12, ChangeVideoFormat, 0},
        {"down from a value out of range", 12, ChangeVideoLKFormat, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXAPP_UBSetVIDMode(c.from);
        gAppliedFormats.clear();
        EXPECT_EQ(c.change(), 0);
        EXPECT_EQ(ORXAPP_UBGetVIDMode(), c.to);
        // Comparing with a list of one checks both that the new format was applied and that it was
        // applied only once.
        EXPECT_EQ(gAppliedFormats, std::vector<u32>{c.to});
    }
    ForgetMemory();
    ASSERT_EQ(ORXDBFLASHIF_ReadListsFromFlash(ORXDB_LIST_USER), 0);
    // 7 is the result of the last case, a step down from 12.
    EXPECT_EQ(ORXAPP_UBGetVIDMode(), 7u) << "the last step was saved";
}

}  // namespace
