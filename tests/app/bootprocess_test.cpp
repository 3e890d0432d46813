// Start-up and standby: the box-information record read from a serial partition the test
// opens, the loader's software version in the database's init record (and zero when the loader
// cannot be read), the boot menu's words, and both standby transitions as the simulated chip saw
// them (LEDs, display 0, power state), with the sleep countdown and the PIN-given state that
// entering standby must clear.
#include "app/bootprocess.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/countdown_timers.h"
#include "app/db_callbacks.h"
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
#include "support/box_harness.h"
#include "support/gfx_screen.h"
#include "support/orx_test_env.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"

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
    // The rest is the database's own default record with the application's callbacks.
    ORXDB_InitParams expected =
        ORXDB_BuildInitParams(ORXFUN_DB_EpgUserCallBack, ORXFUN_DataBaseUserCallBack, params.pfQueryCallback);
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

// ---- The whole box, through the box harness ----
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const milliseconds kBound = seconds(20);

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == by) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

bool DisplayZeroOpen(const ORXTEST_Box& box) {
    for (const std::string& d : Split(box.StateWord("displays"), ',')) {
        if (d == "0") return true;
    }
    return false;
}

// PAT, NIT, SDT, EIT and the carriers' PMTs (0x100 upwards in the bundled network).
bool SiFilterOpen(const ORXTEST_Box& box) {
    for (const std::string& pid : Split(box.StateWord("dmx0"), ',')) {
        if (pid == "-" || pid.empty()) continue;
        const unsigned long value = strtoul(pid.c_str(), nullptr, 16);
        if (value == 0x0 || value == 0x10 || value == 0x11 || value == 0x12 || (value >= 0x100 && value < 0x200)) {
            return true;
        }
    }
    return false;
}

bool ShowsStandby(const ORXTEST_Box& box) {
    return box.StateWord("led") == "red" && !DisplayZeroOpen(box) && box.StateWord("av") == "-" &&
           !SiFilterOpen(box);
}

bool PlaysHomeChannel(const ORXTEST_Box& box) {
    return box.StateWord("led") == "green" && DisplayZeroOpen(box) && box.StateWord("av") == "0x200/0x201";
}

bool Inside(u32 x, u32 y, u32 left, u32 top, u32 width, u32 height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

// Standby clears the main area and hides the customer logo (597, 425, 102 x 68) by clearing
// only its upper-left 90 x 34, so the rest of the logo may stay drawn; every other pixel shows
// nothing (black, whatever its alpha: the layer keeps the opaque black of the start-up screen).
::testing::AssertionResult ScreenIsTransparent(const ORXTEST_Box& box, const std::string& png) {
    std::vector<u32> pixels;
    u32 width = 0, height = 0;
    if (!box.Screenshot(png) || !ORXTEST_ReadPng(png, &pixels, &width, &height) || pixels.empty()) {
        return ::testing::AssertionFailure() << "no screenshot";
    }
    for (u32 i = 0; i < pixels.size(); ++i) {
        const u32 x = i % width, y = i / width;
        const bool logoLeftOver = Inside(x, y, 597, 425, 102, 68) && !Inside(x, y, 597, 425, 90, 34);
        if ((pixels[i] & 0xFFFFFFu) != 0 && !logoLeftOver) {
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels[i];
        }
    }
    return ::testing::AssertionSuccess();
}

class StandbyBoxTest : public ::testing::Test {
protected:
    void StartSeeded(unsigned timescale) {
        ORXTEST_BoxOptions options;
        options.eAdb = ORXTEST_ADB_SEEDED;
        options.timescale = timescale;
        box_.reset(new ORXTEST_Box(options));
        std::string why;
        ASSERT_TRUE(box_->Start(&why)) << why;
        ASSERT_TRUE(box_->WaitStartupDone()) << box_->Log();
        ASSERT_TRUE(ORXTEST_WaitUntil([this] { return PlaysHomeChannel(*box_); }, kBound)) << box_->State();
    }
    void PowerAndWait(const char* trace, unsigned count) {
        ASSERT_TRUE(box_->Key("STANDBY"));
        ASSERT_TRUE(box_->WaitTrace(trace, kBound, count)) << box_->Log();
    }
    std::unique_ptr<ORXTEST_Box> box_;
};

// The real 3-second pauses, so that a key pressed as the LED turns green surely falls into them.
TEST_F(StandbyBoxTest, PowerKeyTakesTheBoxDownAndBackToTheHomeChannel) {
    ASSERT_NO_FATAL_FAILURE(StartSeeded(1));
    const std::string volume = box_->StateWord("volume");
    const std::string mute = box_->StateWord("mute");

    PowerAndWait("standby entered", 1);
    EXPECT_TRUE(ORXTEST_WaitUntil([this] { return ShowsStandby(*box_); }, kBound)) << box_->State();
    EXPECT_TRUE(ScreenIsTransparent(*box_, box_->Root() + "/standby.png"));
    // Refused in standby; the control task takes them before the next power key.
    for (const char* key : {"MUTE", "VOL_UP", "5", "CH_UP"}) ASSERT_TRUE(box_->Key(key));

    PowerAndWait("standby left", 1);
    EXPECT_TRUE(ORXTEST_WaitUntil([this] { return PlaysHomeChannel(*box_); }, kBound)) << box_->State();
    EXPECT_EQ(box_->StateWord("volume"), volume);
    EXPECT_EQ(box_->StateWord("mute"), mute);

    PowerAndWait("standby entered", 2);
    ASSERT_TRUE(box_->Key("STANDBY"));
    ASSERT_TRUE(box_->WaitStateWord("led", "green", kBound));
    ASSERT_TRUE(box_->Key("MUTE"));
    ASSERT_EQ(box_->TraceCount("standby left"), 1u) << "the MUTE came after the pauses";
    ASSERT_TRUE(box_->WaitTrace("standby left", kBound, 2)) << box_->Log();
    EXPECT_TRUE(ORXTEST_WaitUntil([this] { return PlaysHomeChannel(*box_); }, kBound)) << box_->State();
    EXPECT_EQ(box_->StateWord("mute"), mute) << "a MUTE pressed in the pauses was taken";
    // Now a MUTE is taken: the one before was lost, not late.
    ASSERT_TRUE(box_->Key("MUTE"));
    EXPECT_TRUE(ORXTEST_WaitUntil([this, &mute] { return box_->StateWord("mute") != mute; }, kBound));
}

TEST_F(StandbyBoxTest, TwoHundredPowerPressesLeaveLedDisplayAndPoolsAgreeing) {
    ASSERT_NO_FATAL_FAILURE(StartSeeded(1000));
    const long appBlocks = box_->PoolBlocks(9);
    for (int press = 0; press < 200; ++press) ASSERT_TRUE(box_->Key("STANDBY"));
    // Whatever number of presses the queues took, the box ends settled in one of its two states.
    const auto settled = [this] {
        const bool red = box_->StateWord("led") == "red";
        const bool open = DisplayZeroOpen(*box_);
        return red ? (!open && !SiFilterOpen(*box_)) : (box_->StateWord("led") == "green" && open);
    };
    EXPECT_TRUE(ORXTEST_WaitUntil(settled, kBound)) << box_->State();
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return box_->PoolBlocks(9) == appBlocks; }, kBound)) << box_->Pools();
}

}  // namespace
