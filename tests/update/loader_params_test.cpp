// Loader parameters: what a download request writes into the simulated loader area and what it
// keeps, the requested-version word, the restart only after a written request, the validated
// and USB variants.
#include "update/loader_params.h"

#include <gtest/gtest.h>

#include <string.h>

#include "platform/chipsim/hi_flash.h"
#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/sim_record.h"
#include "support/orx_test_env.h"
#include "update/dsmcc_detector.h"

namespace {

// Each test drives one request function and judges it by what it left behind: the parameter block,
// the requested-version word and the number of restarts. The tests on the loader's own bytes first
// write a patterned block, so comparing the block read back with the one written shows which bytes
// a request touched. SetUp resets the flash and the injected faults and takes the restart count as
// a baseline; Reboots() is the difference from it. Tests that judge restarts case by case take
// that baseline again for each case.
class LoaderParamsTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        ORXSIM_FlashReset();
        ORXSIM_ClearFaults();
        DSMCC_SetOTAPID(0x1FF1);   // no stream version known
        // The counter itself is not reset, so its present value becomes the zero point for
        // Reboots().
        reboots_ = ORXSBX_RebootRequestCount();
    }
    void TearDown() override {
        ORXSIM_FlashReset();
        ORXSIM_ClearFaults();
        OrxSandboxTest::TearDown();
    }
    // A block as a loader would have left it: its own bytes patterned, a USB name, version 4.
    static HiSi_LdrdbParamBlock LoaderBlock() {
        HiSi_LdrdbParamBlock block;
        // The pattern leaves no zero byte in the USB name, so any terminator or padding found
        // there later was written by the request under test.
        memset(&block, 0x5A, sizeof(block));
        block.ui4Mode = 7;
        block.ui4SoftwareVersion = 4;
        return block;
    }
    static HiSi_LdrdbParamBlock Read() {
        HiSi_LdrdbParamBlock block;
        // Zeroed first so that a failed read still returns defined bytes. The check is EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        memset(&block, 0, sizeof(block));
        EXPECT_EQ(HI_LOADER_ReadParameters(&block), 0);
        return block;
    }
    static u32 Requested() {
        // A start value that no test expects: a read that succeeds without storing anything cannot
        // pass for version 0 or 5.
        u32 version = 0xDEAD;
        EXPECT_EQ(HI_LOADER_ReadRequestedVersion(&version), 0);
        return version;
    }
    // The maker and hardware are the factory ones, so a request matches this box unless a test
    // changes them. The software version is 0 unless given.
    static HiSi_LdrdbUpdateParam Request(u32 software = 0) {
        HiSi_LdrdbUpdateParam r;
        memset(&r, 0, sizeof(r));
        r.u16Pid = 8177;
        r.u8Modulation = 4;
        r.u32FrequencyKhz = 322000;
        r.u32SymbolRate = 6900;
        r.u32SoftwareVersion = software;
        r.u32ManufacturerId = ORXSIM_LOADER_FACTORY_MANUFACTURER;
        r.u32HardwareVersion = ORXSIM_LOADER_FACTORY_HW_VERSION;
        return r;
    }
    unsigned Reboots() const { return ORXSBX_RebootRequestCount() - reboots_; }
    unsigned reboots_ = 0;
};

TEST_F(LoaderParamsTest, ADownloadOverCableWritesItsFieldsKeepsTheLoadersAndRestarts) {
    const HiSi_LdrdbParamBlock before = LoaderBlock();
    ASSERT_EQ(HI_LOADER_WriteParameters(&before), 0);
    // The null request comes before the real one, so the single restart counted at the end also
    // shows that this call caused none.
    EXPECT_EQ(HiSi_Update_ldrdb_Param(nullptr), ORXOTA_FAILED);
    const HiSi_LdrdbUpdateParam request = Request(5);
    EXPECT_EQ(HiSi_Update_ldrdb_Param(&request), 0);
    const HiSi_LdrdbParamBlock after = Read();
    // The mode and the five cable fields are six 32-bit words, bytes 0 to 23, which is why the
    // comparison below starts at byte 24. It also shows that the block keeps version 4 while the
    // requested 5 goes to its own word.
    EXPECT_EQ(after.ui4Mode, ORXOTA_MODE_CABLE);
    EXPECT_EQ(after.uParams.stCable.ui4SignalType, ORXOTA_SIGNAL_CABLE);
    EXPECT_EQ(after.uParams.stCable.ui4Pid, 8177u);
    EXPECT_EQ(after.uParams.stCable.ui4FrequencyKhz, 322000u);
    EXPECT_EQ(after.uParams.stCable.ui4SymbolRateKs, 6900u);
    EXPECT_EQ(after.uParams.stCable.ui4Modulation, 4u);
    // Bytes 24 on are the loader's: the rest of the USB name, its own words, the version.
    EXPECT_EQ(memcmp((const u8*)&after + 24, (const u8*)&before + 24, sizeof(after) - 24), 0);
    EXPECT_EQ(Requested(), 5u) << "the guard of the next start";
    EXPECT_EQ(Reboots(), 1u);
}

TEST_F(LoaderParamsTest, SetOtaParamsAsksWithoutIdentityAndRecordsTheAnnouncedVersion) {
    // No block is written first, so this request works on the one that the flash reset left. The
    // arguments are frequency, symbol rate, modulation and PID.
    EXPECT_EQ(ORX_SetOTAParams(306000, 6875, 2, 8177), 0);
    const HiSi_LdrdbParamBlock after = Read();
    EXPECT_EQ(after.uParams.stCable.ui4FrequencyKhz, 306000u);
    EXPECT_EQ(after.uParams.stCable.ui4Modulation, 2u);
    EXPECT_EQ(after.ui4SoftwareVersion, ORXSIM_LOADER_FACTORY_SW_VERSION) << "never written by a request";
    EXPECT_EQ(Requested(), 0u) << "no stream version is known";
    EXPECT_EQ(Reboots(), 1u);
}

// An unreadable or unwritable block: -1, no restart, and nothing that looks like a request.
TEST_F(LoaderParamsTest, AFailedReadOrWriteRequestsNothing) {
    struct Case {
        const char* what;
        void (*inject)();
    } cases[] = {
        {"block unreadable", [] { ORXSIM_InjectFault("HI_LOADER_ReadParameters", 1, 1); }},
        {"block unwritable", [] { ORXSIM_InjectFault("HI_LOADER_WriteParameters", 1, 1); }},
        {"write cut by the flash", [] { ORXSIM_FlashInjectFault(HI_LOADER_PARTITION, ORXSIM_FLASH_WRITE, 0, 1, 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting both the flash and the faults keeps one case's damage out of the next, and it
        // has to come before inject() or the new fault would be cleared as well.
        ORXSIM_FlashReset();
        ORXSIM_ClearFaults();
        reboots_ = ORXSBX_RebootRequestCount();
        c.inject();
        const HiSi_LdrdbUpdateParam request = Request(5);
        EXPECT_EQ(HiSi_Update_ldrdb_Param(&request), ORXOTA_FAILED);
        EXPECT_EQ(Reboots(), 0u);
        EXPECT_EQ(Requested(), 0u);
        // This read must succeed even in the unreadable case, so the single injected fault has to
        // be used up by the request itself. For the cut write it shows that no partly written
        // request carries the new frequency.
        EXPECT_NE(Read().uParams.stCable.ui4FrequencyKhz, 322000u);
    }
}

TEST_F(LoaderParamsTest, TheValidatedDownloadRefusesAnythingButANewerImageForThisBox) {
    struct Case {
        const char* what;
        u32 software, manufacturer, hardware;
        bool written;
    };
    // Each refused case differs from the accepted last one in a single value. The block holds
    // version 4, so 4 is refused as equal, 3 as older, and 5 passes.
    const Case cases[] = {
        {"the block's version", 4, ORXSIM_LOADER_FACTORY_MANUFACTURER, ORXSIM_LOADER_FACTORY_HW_VERSION, false},
        {"an older one", 3, ORXSIM_LOADER_FACTORY_MANUFACTURER, ORXSIM_LOADER_FACTORY_HW_VERSION, false},
        {"another maker", 5, ORXSIM_LOADER_FACTORY_MANUFACTURER + 1, ORXSIM_LOADER_FACTORY_HW_VERSION, false},
        {"other hardware", 5, ORXSIM_LOADER_FACTORY_MANUFACTURER, ORXSIM_LOADER_FACTORY_HW_VERSION + 1, false},
        {"newer, this box", 5, ORXSIM_LOADER_FACTORY_MANUFACTURER, ORXSIM_LOADER_FACTORY_HW_VERSION, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXSIM_FlashReset();
        const HiSi_LdrdbParamBlock before = LoaderBlock();
        ASSERT_EQ(HI_LOADER_WriteParameters(&before), 0);
        reboots_ = ORXSBX_RebootRequestCount();
        HiSi_LdrdbUpdateParam request = Request(c.software);
        request.u32ManufacturerId = c.manufacturer;
        request.u32HardwareVersion = c.hardware;
        // The return value is the same for a refused and a written request, so only the block and
        // the restart count below can tell them apart.
        EXPECT_EQ(ORXOTA_Validating_4_Ota(&request), ORXOTA_FAILED) << "-1 in every case";
        const HiSi_LdrdbParamBlock after = Read();
        EXPECT_EQ(memcmp(&after, &before, sizeof(after)) != 0, c.written);
        EXPECT_EQ(Reboots(), c.written ? 1u : 0u);
    }
}

TEST_F(LoaderParamsTest, UsbRequests) {
    const HiSi_LdrdbParamBlock before = LoaderBlock();
    ASSERT_EQ(HI_LOADER_WriteParameters(&before), 0);
    EXPECT_EQ(Hisi_TriggerLoaderUpgrd(), 0);
    HiSi_LdrdbParamBlock after = Read();
    EXPECT_EQ(after.ui4Mode, ORXOTA_MODE_USB);
    const char* name = after.uParams.acUsbFileName;
    EXPECT_STREQ(name, ORXOTA_USB_FILE_NAME);
    // The old name bytes were all 0x5A, so zeros up to the end of the field show that the request
    // clears the rest of the name and does not just add a terminator.
    for (size_t i = strlen(ORXOTA_USB_FILE_NAME); i < sizeof(after.uParams.acUsbFileName); ++i)
        ASSERT_EQ(name[i], 0) << "byte " << 4 + i;
    EXPECT_EQ(after.au1LoaderOwn1[0], 0x5A) << "byte 132 on is the loader's";
    EXPECT_EQ(Reboots(), 0u) << "the trigger writes, it does not restart";

    // The patterned block is put back because the trigger has just replaced the name. The next
    // call must change the mode and leave the name field as it finds it.
    ASSERT_EQ(HI_LOADER_WriteParameters(&before), 0);
    HISI_Update_SoftwareFromUSB();
    after = Read();
    EXPECT_EQ(after.ui4Mode, ORXOTA_MODE_USB);
    EXPECT_EQ(memcmp(&after.uParams, &before.uParams, sizeof(after.uParams)), 0) << "the loader's file name";
    EXPECT_EQ(Reboots(), 1u);

    // The fault has to last for two writes, one for each call below. The restart count stays at 1,
    // left from the successful update above.
    ORXSIM_InjectFault("HI_LOADER_WriteParameters", 1, 2);
    EXPECT_EQ(Hisi_TriggerLoaderUpgrd(), ORXOTA_FAILED);
    HISI_Update_SoftwareFromUSB();
    EXPECT_EQ(Reboots(), 1u) << "no restart after a failed write";
}

TEST_F(LoaderParamsTest, StringToIntTakesTheFirstCountCharacters) {
    struct Case {
        const char* text;
        u32 count;
        u32 result;
    };
    // A count of 0 or a null text leaves the result at its start value of 99. Characters are not
    // checked for being digits: "1a" gives 1 * 10 + (97 - 48) = 59.
    const Case cases[] = {{"8177", 4, 8177}, {"306000", 3, 306}, {"12", 0, 99}, {nullptr, 3, 99}, {"1a", 2, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        u32 result = 99;
        ORXOTA_ConversionStringToInt(c.text, &result, c.count);
        EXPECT_EQ(result, c.result);
    }
}

}  // namespace
