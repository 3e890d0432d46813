// Start-up and standby: the box-information record read from a serial partition the test
// opens, the loader's software version in the database's init record (and zero when the loader
// cannot be read), the boot menu's words, and both standby transitions as the simulated chip saw
// them (LEDs, display 0, power state), with the sleep countdown and the PIN-given state that
// entering standby must clear.
#include "app/bootprocess.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/countdown_timers.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "db/db_manager.h"
#include "db/user_settings.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/gpio.h"
#include "platform/chipsim/hi_loader.h"
#include "platform/chipsim/sim_record.h"
#include "platform/hal/flash.h"
#include "platform/hal/front_panel.h"
#include "platform/os/memory.h"
#include "support/av_power.h"
#include "support/orx_test_env.h"
#include "support/ui_harness.h"

namespace {

const u32 kRedLedPin = 43;
const u32 kGreenLedPin = 44;
const u32 kLedLit = 0;

// 28 record bytes: the serial text (cut or padded with zeros to 16), identity bytes, and the
// checksum word, little-endian; `checksumDelta` spoils it.
std::vector<u8> BoxRecord(const std::string& serial, u8 identityByte, u32 checksumDelta) {
    std::vector<u8> bytes(28, 0);
    memcpy(bytes.data(), serial.data(), serial.size() < 16 ? serial.size() : 16);
    for (int i = 16; i < 24; ++i) bytes[i] = identityByte;
    u32 sum = checksumDelta;
    for (int i = 0; i < 24; ++i) sum += bytes[i];
    for (int i = 0; i < 4; ++i) bytes[24 + i] = (u8)(sum >> (8 * i));
    return bytes;
}

class BoxInfoTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        handle_ = ORXDRVIF_FlashPartitionOpen(0, "serial", 0, 0);
        ASSERT_GE(handle_, 0);
    }
    void WriteRecord(const std::vector<u8>& bytes) {
        ASSERT_EQ(ORXDRVIF_FlashSectorErase(handle_, 0, HI_FLASH_BLOCK_SIZE), 0);
        ASSERT_EQ(ORXDRVIF_FlashSectorWrite(handle_, 0, (u32)bytes.size(), bytes.data()), 0);
    }
    static std::string Serial() {
        char out[17];
        memset(out, 'x', sizeof(out));
        Orvex_GetBoxSerialNumber(out);
        EXPECT_EQ(out[16], '\0');
        return std::string(out);
    }
    static bool RecordIsZero() {
        const u8* bytes = (const u8*)&stSerialInfoForApplDisplay;
        for (size_t i = 0; i < sizeof(stSerialInfoForApplDisplay); ++i) {
            if (bytes[i] != 0) return false;
        }
        return true;
    }
    i32 handle_ = -1;
};

struct BoxCase {
    const char* name;
    std::string serial;
    u8 identityByte;
    u32 checksumDelta;
    std::string expectedSerial;   // empty: the record reads as zeros
};

TEST_F(BoxInfoTest, RecordIsKeptOnlyWhenItsChecksumHolds) {
    const BoxCase cases[] = {
        {"short serial", "ORX0012345", 0x00, 0, "ORX0012345"},
        {"16 full bytes, no terminator", "ABCDEFGHIJKLMNOP", 0x11, 0, "ABCDEFGHIJKLMNOP"},
        // Bytes above 127 count as unsigned, or a genuine record would be refused.
        {"identity bytes above 127", "SN-1", 0xF0, 0, "SN-1"},
        {"checksum off by one", "ORX0012345", 0x00, 1, ""},
        {"checksum of a different record", "ABCDEFGHIJKLMNOP", 0x11, 0x100, ""},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecord(BoxRecord(c.serial, c.identityByte, c.checksumDelta));
        EXPECT_EQ(Orvex_ReadBoxInfoFromPartition(handle_), 0u);
        EXPECT_EQ(Serial(), c.expectedSerial);
        if (c.expectedSerial.empty()) {
            EXPECT_TRUE(RecordIsZero());
        }
    }
}

TEST_F(BoxInfoTest, ErasedPartitionReadsAsZeros) {
    ASSERT_EQ(ORXDRVIF_FlashSectorErase(handle_, 0, HI_FLASH_BLOCK_SIZE), 0);
    EXPECT_EQ(Orvex_ReadBoxInfoFromPartition(handle_), 0u);
    EXPECT_TRUE(RecordIsZero());
}

TEST_F(BoxInfoTest, FailedReadAnswersOneAndForgetsAnEarlierRecord) {
    WriteRecord(BoxRecord("ORX0012345", 0, 0));
    ASSERT_EQ(Orvex_ReadBoxInfoFromPartition(handle_), 0u);
    ASSERT_EQ(Serial(), "ORX0012345");
    ORXSIM_FlashInjectFault("serial", ORXSIM_FLASH_READ, 0, 1, 0);
    EXPECT_EQ(Orvex_ReadBoxInfoFromPartition(handle_), 1u);
    ORXSIM_FlashReset();
    EXPECT_TRUE(RecordIsZero());
    EXPECT_EQ(Serial(), "");
}

TEST_F(BoxInfoTest, TheBoxNeverOpensTheSerialPartition) {
    WriteRecord(BoxRecord("ORX0012345", 0, 0));
    EXPECT_EQ(Orvex_ReadBoxInfoFromFlash(), 1u);
    EXPECT_TRUE(RecordIsZero());
    EXPECT_EQ(ORX_BOOTPROCESS_Flash_Getserialhandle(), 0);
    Orvex_GetBoxSerialNumber(nullptr);
}

TEST(BootprocessCheckSum, SumsUnsignedBytes) {
    const u8 bytes[] = {0xFF, 0x01, 0x80};
    EXPECT_EQ(Orvex_GetCheckSum(bytes, 3), 0x180u);
    EXPECT_EQ(Orvex_GetCheckSum(bytes, 0), 0u);
    EXPECT_EQ(Orvex_GetCheckSum(nullptr, 3), 0u);
}

class LoaderInitTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        ORXSIM_RecordClear();
    }
    void TearDown() override {
        ORXSIM_ClearFaults();
        OrxSandboxTest::TearDown();
    }
};

TEST_F(LoaderInitTest, LoaderSoftwareVersionIsTheDownloadNumber) {
    ASSERT_EQ(ORXSIM_LoaderSetSoftwareVersion(0x00020305u), 0);
    ORXDB_InitParams params;
    memset(&params, 0xAB, sizeof(params));
    BOOTPROCESS_BuildDBInitParams(&params);
    EXPECT_EQ(params.ui4DownloadNumber, 0x00020305u);
    // The rest is the database's own default record with the query callback.
    ORXDB_InitParams expected = ORXDB_BuildInitParams(nullptr, nullptr, params.pfQueryCallback);
    expected.ui4DownloadNumber = params.ui4DownloadNumber;
    EXPECT_NE(params.pfQueryCallback, nullptr);
    EXPECT_EQ(memcmp(&params, &expected, sizeof(params)), 0);
}

TEST_F(LoaderInitTest, FailingLoaderReadLeavesTheLoaderWordsZero) {
    const char* failingCalls[] = {"HI_LOADER_ReadSTBInfo", "HI_LOADER_ReadParameters"};
    for (const char* call : failingCalls) {
        SCOPED_TRACE(call);
        ASSERT_EQ(ORXSIM_LoaderSetSoftwareVersion(0x00020305u), 0);
        ORXSIM_InjectFault(call, 1, 1);
        ORXDB_InitParams params;
        BOOTPROCESS_BuildDBInitParams(&params);
        EXPECT_EQ(params.ui4DownloadNumber, 0u);
        EXPECT_EQ(params.ui2SoftwareVersion, 272u);
    }
}

TEST_F(LoaderInitTest, ReadSTBInfoAnswersTheFirstFailure) {
    HiSi_LdrStbInfo info = {};
    HiSi_LdrdbParamBlock block = {};
    ORXSIM_InjectFault("HI_LOADER_ReadSTBInfo", 1, 1);
    EXPECT_NE(OR_ReadSTBInfo(&info, &block), 0);
    EXPECT_EQ(ORXSIM_RecordCount("HI_LOADER_ReadParameters"), 0u);
    EXPECT_EQ(OR_ReadSTBInfo(&info, &block), 0);
    EXPECT_EQ(block.ui4SoftwareVersion, ORXSIM_LOADER_FACTORY_SW_VERSION);
    ORXSIM_InjectFault("HI_LOADER_ReadParameters", 1, 1);
    EXPECT_EQ(DisplayOTAParams(), -1);
}

TEST(BootMenuWords, HomeCarrierAndNumbering) {
    EXPECT_EQ(ORXDBFLASHIF_InitializeBootMenuDBInFlash(), 1001u);
    std::vector<u32> expected(BOOTPROCESS_BOOTMENU_WORDS, 0);
    expected[8] = 1;
    expected[10] = 306000;
    expected[11] = 6875;
    expected[12] = 7;
    expected[13] = 8000;
    expected[15] = 5;
    expected[16] = 1;
    expected[17] = 1001;
    expected[18] = 2001;
    expected[19] = 8177;
    EXPECT_EQ(std::vector<u32>(stBootMenuInstparms, stBootMenuInstparms + BOOTPROCESS_BOOTMENU_WORDS), expected);
}

// The power key's two transitions as the UI task runs them, over the simulated outputs.
class StandbyTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        // The two remote pauses of leaving standby, shortened.
        setenv("ORX_APP_TIMESCALE", "1000", 1);
        OrxSandboxTest::SetUp();
        ORXTEST_PowerDownAv();
        ASSERT_EQ(ORXAVIF_Init(0, 0, 0, 0), 0u);
        ASSERT_EQ(ORXAVIF_Open(0, &gui4AVInstHandle), 0u);
        ASSERT_EQ(DrvHal_InitFPKTask(), 0);
        ORXTEST_StartUi();
        ORXAPP_UBSetBoxPowerOnStat(BOOTPROCESS_POWER_ON);
    }
    static u32 PressPower() {
        u32 rc = 0xFFFFu;
        EXPECT_TRUE(ORXTEST_RunInUi([&rc] { rc = BOOTPROCESS_BoxStandByHandling(); }));
        return rc;
    }
    static bool Lit(u32 pin) {
        ORXSIM_GpioPin state = {};
        EXPECT_TRUE(ORXSIM_GpioGetPin(pin, &state));
        return state.ui4Level == kLedLit;
    }
    static bool DisplayOpen() {
        ORXSIM_DispState state = {};
        EXPECT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &state));
        return state.bOpen;
    }
};

TEST_F(StandbyTest, EnteringShowsRedClosesTheDisplayAndLeavingUndoesIt) {
    ASSERT_TRUE(DisplayOpen());
    EXPECT_EQ(PressPower(), 0u);
    EXPECT_TRUE(Lit(kRedLedPin));
    EXPECT_FALSE(Lit(kGreenLedPin));
    EXPECT_FALSE(DisplayOpen());
    EXPECT_EQ(ORXAPP_UBGetBoxPowerOnStat(), BOOTPROCESS_POWER_STANDBY);
    EXPECT_EQ(BOOTPROCESS_IsBoxBooted(), 0u);
    // Keys are accepted again: the control task lets the power key through.
    EXPECT_EQ(BOOTPROCESS_GetRCUResponse(), 1u);

    PressPower();
    EXPECT_TRUE(Lit(kGreenLedPin));
    EXPECT_FALSE(Lit(kRedLedPin));
    EXPECT_TRUE(DisplayOpen());
    EXPECT_EQ(ORXAPP_UBGetBoxPowerOnStat(), BOOTPROCESS_POWER_ON);
    EXPECT_EQ(BOOTPROCESS_IsBoxBooted(), 1u);
    EXPECT_EQ(BOOTPROCESS_GetRCUResponse(), 1u);
}

TEST_F(StandbyTest, EnteringSwitchesTheSleepCountdownOff) {
    ORXFUN_UpdateIRDSleepTmr(4);
    ASSERT_NE(ORXFUN_GetSleepTmrStatus(), 0u);
    PressPower();
    EXPECT_EQ(ORXFUN_GetSleepTmrStatus(), 0u);
}

TEST_F(StandbyTest, EnteringForgetsTheGivenPin) {
    ORXFUN_SetPassGivenStatusForLockedService(1);
    ORXGEN_SetPasswordBannerStatusForLockedService(1);
    PressPower();
    EXPECT_EQ(ORXFUN_GetPassGivenStatusForLockedService(), 0u);
    EXPECT_EQ(ORXGEN_GetPasswordBannerStatusForLockedService(), 0u);
}

}  // namespace

namespace {

u32 PoolUse(u32 module) {
    ORXOS_PartitionStatus status = {};
    return ORXCOM_GetModulePtnStatus(module, &status) == 0 ? status.ui4Used : 0;
}

// Many presses in a row: every transition leaves LED, display 0 and power state agreeing, and
// none keeps memory of the application or on-screen pools.
TEST_F(StandbyTest, TwoHundredPressesKeepLedDisplayAndPowerStateInStep) {
    const u32 pools[] = {ORXCOM_MODULE_APPL, ORXCOM_MODULE_OSD};
    u32 before[2];
    for (int i = 0; i < 2; ++i) before[i] = PoolUse(pools[i]);
    for (int press = 1; press <= 200; ++press) {
        PressPower();
        const bool standby = ORXAPP_UBGetBoxPowerOnStat() == BOOTPROCESS_POWER_STANDBY;
        ASSERT_EQ(standby, press % 2 == 1) << "press " << press;
        ASSERT_EQ(Lit(kRedLedPin), standby) << "press " << press;
        ASSERT_EQ(Lit(kGreenLedPin), !standby) << "press " << press;
        ASSERT_EQ(DisplayOpen(), !standby) << "press " << press;
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(PoolUse(pools[i]), before[i]) << "pool " << pools[i];
}

}  // namespace
