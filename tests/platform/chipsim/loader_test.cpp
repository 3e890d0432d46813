// The simulated boot loader: its two records come from the loader area of "otaconfig" as
// the loader left them, an area never written reads as the factory's, and a failing read
// leaves the caller's record alone.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/chipsim/hi_flash.h"
#include "platform/chipsim/hi_loader.h"
#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/sim_record.h"
#include "support/orx_test_env.h"

namespace {

// The flash counters checked below are totals, not differences, so each test relies on the flash
// reset before it. Faults are cleared on both sides too, so one that was armed but not used up
// cannot hit a later test.
class LoaderTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        ORXSIM_FlashReset();
        ORXSIM_ClearFaults();
    }
    void TearDown() override {
        ORXSIM_FlashReset();
        ORXSIM_ClearFaults();
        OrxSandboxTest::TearDown();
    }
    // Writes bytes at an offset of the partition, as the loader or a factory writer would.
    void Program(uint32_t offset, const void* bytes, uint32_t n) {
        int32_t h = HI_Flash_OpenByName(HI_LOADER_PARTITION);
        ASSERT_GT(h, 0);
        // The write answers with the number of bytes written, so a short write fails here as well
        // as an outright error. An ASSERT in this helper ends the helper only; the calling test
        // goes on.
        ASSERT_EQ(HI_Flash_Write(h, offset, (const uint8_t*)bytes, n, 0), (int32_t)n);
        HI_Flash_Close(h);
    }
    uint32_t Word(uint32_t offset) {
        // Starts at 0 so that a read which delivers nothing cannot pass for the 0xFFFFFFFF of an
        // erased word.
        uint32_t word = 0;
        int32_t h = HI_Flash_OpenByName(HI_LOADER_PARTITION);
        HI_Flash_Read(h, offset, (uint8_t*)&word, sizeof(word), 0);
        HI_Flash_Close(h);
        return word;
    }
};

TEST_F(LoaderTest, AnAreaNeverWrittenReadsAsTheFactoryLeftIt) {
    HiSi_LdrdbParamBlock block;
    // The 0xAA fill proves that the zeros and factory values below were put there by the read.
    memset(&block, 0xAA, sizeof(block));
    ASSERT_EQ(HI_LOADER_ReadParameters(&block), 0);
    EXPECT_EQ(block.ui4Mode, 0u);
    EXPECT_EQ(block.uParams.stCable.ui4FrequencyKhz, 0u);
    EXPECT_EQ(block.ui4SoftwareVersion, ORXSIM_LOADER_FACTORY_SW_VERSION);
    HiSi_LdrStbInfo info;
    memset(&info, 0xAA, sizeof(info));
    ASSERT_EQ(HI_LOADER_ReadSTBInfo(&info), 0);
    EXPECT_EQ(info.ui4ManufacturerId, ORXSIM_LOADER_FACTORY_MANUFACTURER);
    EXPECT_EQ(info.ui4HardwareVersion, ORXSIM_LOADER_FACTORY_HW_VERSION);
    // Read straight from flash: the factory values are supplied on reading, and this word is still
    // erased afterwards.
    EXPECT_EQ(Word(HI_LOADER_REQUESTED_VERSION_OFFSET), 0xFFFFFFFFu) << "reading writes nothing";
}

// The words sit where the loader keeps them: mode at 0, the carrier from 4, the version at
// 228, the box information from 256 with the hardware version in its word 2.
TEST_F(LoaderTest, RecordsComeFromTheirOffsetsInTheArea) {
    // Six words from byte 0: the mode, then the five carrier fields in structure order, so the
    // frequency 474000 is word 3, at byte 12.
    const uint32_t params[6] = {0, 1, 0x1FF0, 474000, 6900, 2};
    Program(0, params, sizeof(params));
    const uint32_t version = 0x0203;
    Program(228, &version, sizeof(version));
    // The 7 between the two checked words makes a slip of one word show: the hardware version has
    // to come from byte 256 + 8 = 264.
    const uint32_t infoWords[3] = {0x1234, 7, 0x00420001};
    Program(HI_LOADER_STBINFO_OFFSET, infoWords, sizeof(infoWords));
    HiSi_LdrdbParamBlock block;
    ASSERT_EQ(HI_LOADER_ReadParameters(&block), 0);
    EXPECT_EQ(block.uParams.stCable.ui4SignalType, 1u);
    EXPECT_EQ(block.uParams.stCable.ui4Pid, 0x1FF0u);
    EXPECT_EQ(block.uParams.stCable.ui4FrequencyKhz, 474000u);
    EXPECT_EQ(block.uParams.stCable.ui4SymbolRateKs, 6900u);
    EXPECT_EQ(block.uParams.stCable.ui4Modulation, 2u);
    EXPECT_EQ(block.ui4SoftwareVersion, version);
    HiSi_LdrStbInfo info;
    ASSERT_EQ(HI_LOADER_ReadSTBInfo(&info), 0);
    EXPECT_EQ(info.ui4ManufacturerId, 0x1234u);
    EXPECT_EQ(info.ui4HardwareVersion, 0x00420001u);
}

// The version shares its area with other words, and flash is erased before it is rewritten, so
// changing one word means carrying the others across the erase.
TEST_F(LoaderTest, SettingTheVersionKeepsTheRestOfTheArea) {
    const uint32_t params[4] = {0, 1, 0x0100, 306000};
    Program(0, params, sizeof(params));
    const uint32_t requested = 0x0300;
    Program(HI_LOADER_REQUESTED_VERSION_OFFSET, &requested, sizeof(requested));
    ASSERT_EQ(ORXSIM_LoaderSetSoftwareVersion(0x0250), 0);
    HiSi_LdrdbParamBlock block;
    ASSERT_EQ(HI_LOADER_ReadParameters(&block), 0);
    EXPECT_EQ(block.ui4SoftwareVersion, 0x0250u);
    EXPECT_EQ(block.uParams.stCable.ui4FrequencyKhz, 306000u);
    EXPECT_EQ(block.uParams.stCable.ui4Pid, 0x0100u);
    EXPECT_EQ(Word(HI_LOADER_REQUESTED_VERSION_OFFSET), requested);
    EXPECT_EQ(ORXSIM_FlashUnerasedWrites(HI_LOADER_PARTITION), 0u) << "the area is erased before it is written";
    // The box information was never programmed in this test, so after the rewrite it must still
    // read as the factory's.
    HiSi_LdrStbInfo info;
    ASSERT_EQ(HI_LOADER_ReadSTBInfo(&info), 0);
    EXPECT_EQ(info.ui4ManufacturerId, ORXSIM_LOADER_FACTORY_MANUFACTURER);
}

TEST_F(LoaderTest, AFormattedImageIsWhatTheBoxReads) {
    std::vector<uint8_t> image(ORXSIM_FlashPartitionSize(HI_LOADER_PARTITION));
    ASSERT_EQ(ORXSIM_LoaderFormatPartition(image.data(), image.size(), 0x0411), 0);
    const std::string file = BoxPath("/flash/" HI_LOADER_PARTITION);
    // An ofstream creates no missing folders, and one that fails to open drops the write without
    // an error.
    ORXSBX_MakeParentDirs(file.c_str());
    // The stream is a temporary, closed at the end of this statement, so the whole image is in the
    // file before the loader reads it.
    std::ofstream(file, std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
    HiSi_LdrdbParamBlock block;
    ASSERT_EQ(HI_LOADER_ReadParameters(&block), 0);
    EXPECT_EQ(block.ui4SoftwareVersion, 0x0411u);
    EXPECT_EQ(Word(HI_LOADER_REQUESTED_VERSION_OFFSET), 0xFFFFFFFFu) << "no download requested";
    // Room for the parameter area alone is too little for formatting, which must refuse it, as it
    // refuses a null image.
    uint8_t small[HI_LOADER_PARAM_AREA_SIZE];
    EXPECT_EQ(ORXSIM_LoaderFormatPartition(small, sizeof(small), 1), -1);
    EXPECT_EQ(ORXSIM_LoaderFormatPartition(nullptr, image.size(), 1), -1);
}

TEST_F(LoaderTest, AFailingReadLeavesTheRecordAsItWas) {
    // The faults strike at three depths: the loader call itself, the flash read under it, and the
    // opening of the partition. Each one serves a single call, so it is armed inside the loop just
    // before its read.
    struct Case {
        const char* what;
        void (*inject)();
    } cases[] = {
        {"loader fault", [] { ORXSIM_InjectFault("HI_LOADER_ReadParameters", 1, 1); }},
        {"flash read fails", [] { ORXSIM_FlashInjectFault(HI_LOADER_PARTITION, ORXSIM_FLASH_READ, 0, 1, 0); }},
        {"partition missing", [] { ORXSIM_FlashInjectFault(HI_LOADER_PARTITION, ORXSIM_FLASH_OPEN, 0, 1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.inject();
        HiSi_LdrdbParamBlock block;
        // Four bytes of 0x5C make the 0x5C5C5C5C expected after the failure; any partial fill of
        // the version would change it.
        memset(&block, 0x5C, sizeof(block));
        EXPECT_EQ(HI_LOADER_ReadParameters(&block), -1);
        EXPECT_EQ(block.ui4SoftwareVersion, 0x5C5C5C5Cu);
        EXPECT_EQ(HI_LOADER_ReadParameters(&block), 0) << "the fault was for one read";
    }
    // The box information follows the same rule: the failed read leaves the zeroed id at 0.
    ORXSIM_FlashInjectFault(HI_LOADER_PARTITION, ORXSIM_FLASH_READ, 0, 1, 0);
    HiSi_LdrStbInfo info;
    memset(&info, 0, sizeof(info));
    EXPECT_EQ(HI_LOADER_ReadSTBInfo(&info), -1);
    EXPECT_EQ(info.ui4ManufacturerId, 0u);
    EXPECT_EQ(HI_LOADER_ReadParameters(nullptr), -1);
    EXPECT_EQ(HI_LOADER_ReadSTBInfo(nullptr), -1);
}


// A written block replaces the block only: the requested-version word and the box information
// after it stay, and the write is in the record for the tests that assert what was asked.
TEST_F(LoaderTest, AWriteReplacesTheBlockAndKeepsTheWordsAfterIt) {
    const uint32_t infoWords[3] = {0x1234, 7, 0x00420001};
    Program(HI_LOADER_STBINFO_OFFSET, infoWords, sizeof(infoWords));
    ASSERT_EQ(HI_LOADER_WriteRequestedVersion(3), 0);
    HiSi_LdrdbParamBlock block;
    // Clearing the whole structure also gives a known value to the bytes that no line below sets,
    // which the memcmp depends on.
    memset(&block, 0, sizeof(block));
    block.uParams.stCable = {1, 8177, 306000, 6875, 2};
    block.ui4SoftwareVersion = 2;
    // A mark outside the named carrier and version fields: the memcmp fails if the write or the
    // read drops the loader's own bytes.
    block.au1LoaderOwn2[19] = 0x77;
    // Cleared after the setup calls, so the count of 1 below belongs to this write alone.
    ORXSIM_RecordClear();
    ASSERT_EQ(HI_LOADER_WriteParameters(&block), 0);
    EXPECT_EQ(ORXSIM_RecordCount("HI_LOADER_WriteParameters mode 0 type 1 pid 8177 freq 306000 symb 6875 qam 2"), 1u);
    HiSi_LdrdbParamBlock back;
    ASSERT_EQ(HI_LOADER_ReadParameters(&back), 0);
    EXPECT_EQ(memcmp(&back, &block, sizeof(block)), 0);
    uint32_t requested = 0;
    ASSERT_EQ(HI_LOADER_ReadRequestedVersion(&requested), 0);
    EXPECT_EQ(requested, 3u);
    HiSi_LdrStbInfo info;
    ASSERT_EQ(HI_LOADER_ReadSTBInfo(&info), 0);
    EXPECT_EQ(info.ui4HardwareVersion, 0x00420001u);
    EXPECT_EQ(ORXSIM_FlashUnerasedWrites(HI_LOADER_PARTITION), 0u);
}

// An erased word holds 0xFFFFFFFF, and the call must turn that into 0 while still answering
// success, or callers would take it for a huge version number. The 0xAAAA start shows that the 0
// was really stored.
TEST_F(LoaderTest, AnErasedRequestedVersionWordIsNoRequest) {
    uint32_t requested = 0xAAAA;
    ASSERT_EQ(HI_LOADER_ReadRequestedVersion(&requested), 0);
    EXPECT_EQ(requested, 0u);
    EXPECT_EQ(HI_LOADER_ReadRequestedVersion(nullptr), -1);
}

// A write that fails leaves -1; one cut half way by the flash leaves an area the next read
// still takes (the rest of it erased), never the old block passed off as the new one.
TEST_F(LoaderTest, FailedAndCutWritesAnswerFailure) {
    HiSi_LdrdbParamBlock block;
    memset(&block, 0, sizeof(block));
    block.uParams.stCable = {1, 8177, 306000, 6875, 2};
    block.ui4SoftwareVersion = 1;
    EXPECT_EQ(HI_LOADER_WriteParameters(nullptr), -1);
    ORXSIM_InjectFault("HI_LOADER_WriteParameters", 1, 1);
    EXPECT_EQ(HI_LOADER_WriteParameters(&block), -1);
    // The injected loader fault answers before any flash write is tried, so the write count is
    // still 0.
    EXPECT_EQ(ORXSIM_FlashOpCount(HI_LOADER_PARTITION, ORXSIM_FLASH_WRITE), 0u) << "nothing written";
    // The last argument lets 10 bytes through before the failure: the mode (0 to 3), the signal
    // type (4 to 7) and half of the PID. The version at byte 228 is never reached.
    ORXSIM_FlashInjectFault(HI_LOADER_PARTITION, ORXSIM_FLASH_WRITE, 0, 1, 10);
    EXPECT_EQ(HI_LOADER_WriteParameters(&block), -1);
    HiSi_LdrdbParamBlock back;
    ASSERT_EQ(HI_LOADER_ReadParameters(&back), 0);
    EXPECT_EQ(back.uParams.stCable.ui4SignalType, 1u) << "the first 10 bytes were programmed";
    // With part of the block programmed, the area no longer counts as never written, so the erased
    // version comes back raw and not as the factory's.
    EXPECT_EQ(back.ui4SoftwareVersion, 0xFFFFFFFFu) << "the rest stayed erased";
}

}  // namespace
