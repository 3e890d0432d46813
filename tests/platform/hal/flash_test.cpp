// Flash partitions through the driver interface, over the simulated NOR flash.
#include "platform/hal/flash.h"

#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <vector>

#include "platform/hal/sha1.h"
#include "support/orx_test_env.h"

namespace {

const u32 kBlock = HI_FLASH_BLOCK_SIZE;

// Opens the "adb" partition afresh for each test on a reset flash, inside the sandbox that holds
// the partition's file.
class FlashTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        // The sandbox comes first because the partition files live under its root. TearDown goes
        // the other way: close, reset, then the sandbox.
        OrxSandboxTest::SetUp();
        ORXSIM_FlashReset();
        adb_ = ORXDRVIF_FlashPartitionOpen(0, "adb", 0, 0);
        ASSERT_NE(adb_, ORXDRVIF_NO_PARTITION);
    }
    void TearDown() override {
        ORX_CDI_Flash_Close(adb_);
        ORXSIM_FlashReset();
        OrxSandboxTest::TearDown();
    }
    std::vector<u8> Read(u32 offset, u32 size) {
        // The 0x5A filling is not the erased value 0xFF, so bytes that a read failed to deliver
        // stand out.
        std::vector<u8> data(size, 0x5A);
        EXPECT_EQ(ORXDRVIF_FlashSectorRead(adb_, offset, size, data.data()), 0);
        return data;
    }
    i32 adb_ = ORXDRVIF_NO_PARTITION;
};

TEST_F(FlashTest, OpenGivesTheGeometryOfThePartition) {
    HI_Flash_PartInfo info;
    ASSERT_EQ(ORX_CDI_Flash_GetInfo(adb_, &info), 0);
    EXPECT_EQ(info.ui8PartSize, 0x100000u);
    EXPECT_EQ(info.ui4BlockSize, kBlock);
    EXPECT_GE(info.ui8TotalSize, info.ui8PartSize);
    EXPECT_EQ(ORXDRVIF_FlashPartitionOpen(0, "nosuch", 0, 0), ORXDRVIF_NO_PARTITION);
    EXPECT_GT(ORXSIM_FlashPartitionSize("applfs"), 0u);
}

TEST_F(FlashTest, FreshPartitionIsErased) {
    std::vector<u8> data = Read(0xA0000, 64);
    for (u8 b : data) EXPECT_EQ(b, 0xFF);
}

TEST_F(FlashTest, EraseThenWriteThenReadBack) {
    std::vector<u8> data(300);
    // The pattern wraps at 256, for example i = 37 gives 259, stored as 3. Neighbouring bytes
    // differ, so data read back from a shifted offset would not match.
    for (size_t i = 0; i < data.size(); ++i) data[i] = (u8)(i * 7);
    ASSERT_EQ(ORXDRVIF_FlashSectorErase(adb_, 0x60000, kBlock), 0);
    // An erase takes whole blocks, but a write may start inside one, here 16 bytes in.
    ASSERT_EQ(ORXDRVIF_FlashSectorWrite(adb_, 0x60010, (u32)data.size(), data.data()), 0);
    EXPECT_EQ(Read(0x60010, (u32)data.size()), data);
    EXPECT_EQ(ORXSIM_FlashUnerasedWrites("adb"), 0u);
}

// NOR: a write over bytes that were not erased can only clear bits.
TEST_F(FlashTest, WriteWithoutEraseOnlyClearsBits) {
    u8 first[2] = {0xF0, 0x0F};
    u8 second[2] = {0x3C, 0xFF};
    ASSERT_EQ(ORXDRVIF_FlashSectorErase(adb_, 0, kBlock), 0);
    ASSERT_EQ(ORXDRVIF_FlashSectorWrite(adb_, 0, 2, first), 0);
    ASSERT_EQ(ORXDRVIF_FlashSectorWrite(adb_, 0, 2, second), 0);
    // Each byte becomes the AND of both writes: 0xF0 & 0x3C = 0x30 and 0x0F & 0xFF = 0x0F.
    std::vector<u8> got = Read(0, 2);
    EXPECT_EQ(got[0], 0x30);
    EXPECT_EQ(got[1], 0x0F);
    // Counted per write call and not per byte.
    EXPECT_EQ(ORXSIM_FlashUnerasedWrites("adb"), 1u);
}

// Every refused operation reports 1, and a refused read leaves the buffer as it was.
TEST_F(FlashTest, RefusedOperationsReportFailure) {
    u8 buf[16];
    struct Case {
        const char* what;
        int op;   // ORXSIM_FlashOp of the call below
        // 0 stands for the open "adb" handle and -2 for the serial handle, both known only at run
        // time; other values are passed as they are.
        i32 handle;
        // The partition is 0x100000 bytes long, so 16 bytes read from 8 before its end overrun it
        // by 8.
        u32 offset;
        u32 size;
        bool inject;
    } cases[] = {
        {"read past the end", ORXSIM_FLASH_READ, 0, 0x100000 - 8, 16, false},
        {"read through the unopened serial handle", ORXSIM_FLASH_READ, -2, 0, 16, false},
        {"read that the flash fails", ORXSIM_FLASH_READ, 0, 0, 16, true},
        {"write past the end", ORXSIM_FLASH_WRITE, 0, 0x100000, 16, false},
        {"write through an invalid handle", ORXSIM_FLASH_WRITE, -1, 0, 16, false},
        {"write that the flash fails", ORXSIM_FLASH_WRITE, 0, 0, 16, true},
        {"erase of part of a block", ORXSIM_FLASH_ERASE, 0, 0x100, kBlock, false},
        {"erase past the end", ORXSIM_FLASH_ERASE, 0, 0x100000, kBlock, false},
        {"erase that the flash fails", ORXSIM_FLASH_ERASE, 0, 0, kBlock, true},
    };
    for (const Case& c : cases) {
        i32 handle = c.handle == 0 ? adb_ : c.handle == -2 ? ORX_CDI_Flash_Getserialhandle() : c.handle;
        // The fault is set just before the call it is meant for and covers one operation, so the
        // next case starts without it.
        if (c.inject) ORXSIM_FlashInjectFault("adb", c.op, 0, 1, 0);
        // Refilled for each case, so that the check after a refused read does not see bytes from
        // an earlier one.
        memset(buf, 0x5A, sizeof(buf));
        int result = c.op == ORXSIM_FLASH_READ    ? ORXDRVIF_FlashSectorRead(handle, c.offset, c.size, buf)
                     : c.op == ORXSIM_FLASH_WRITE ? ORXDRVIF_FlashSectorWrite(handle, c.offset, c.size, buf)
                                                  : ORXDRVIF_FlashSectorErase(handle, c.offset, c.size);
        EXPECT_EQ(result, 1) << c.what;
        if (c.op == ORXSIM_FLASH_READ) {
            for (u8 b : buf) EXPECT_EQ(b, 0x5A) << c.what;
        }
    }
}

TEST_F(FlashTest, WriteCutHalfWayProgramsOnlyItsStart) {
    // Zeros differ from the erased 0xFF in every bit, which shows exactly how far the write came.
    std::vector<u8> data(64, 0x00);
    ASSERT_EQ(ORXDRVIF_FlashSectorErase(adb_, 0, kBlock), 0);
    // The last argument is the number of bytes programmed before the failure: 0 to 9 become 0x00
    // and 10 to 63 stay 0xFF.
    ORXSIM_FlashInjectFault("adb", ORXSIM_FLASH_WRITE, 0, 1, 10);
    EXPECT_EQ(ORXDRVIF_FlashSectorWrite(adb_, 0, (u32)data.size(), data.data()), 1);
    std::vector<u8> got = Read(0, 64);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i < 10 ? 0x00 : 0xFF) << i;
}

TEST_F(FlashTest, MissingPartition) {
    // This fault does not wear off: both opens fail, and only the reset brings the partition back.
    ORXSIM_FlashInjectFault("applfs", ORXSIM_FLASH_OPEN, 0, ORXSIM_FLASH_ALWAYS, 0);
    EXPECT_EQ(ORXDRVIF_FlashPartitionOpen(0, "applfs", 0, 0), ORXDRVIF_NO_PARTITION);
    EXPECT_EQ(ORXDRVIF_FlashPartitionOpen(0, "applfs", 0, 0), ORXDRVIF_NO_PARTITION);
    ORXSIM_FlashReset();
    i32 handle = ORXDRVIF_FlashPartitionOpen(0, "applfs", 0, 0);
    EXPECT_NE(handle, ORXDRVIF_NO_PARTITION);
    ORX_CDI_Flash_Close(handle);
}

// The partition is a file under the box root: what was written is there after a restart.
TEST_F(FlashTest, ContentsSurviveARestart) {
    const char text[] = "kept across power cycles";
    ASSERT_EQ(ORXDRVIF_FlashSectorErase(adb_, 0x80000, kBlock), 0);
    // The size includes the closing zero, so the bytes read from the file can be compared as a
    // string.
    ASSERT_EQ(ORXDRVIF_FlashSectorWrite(adb_, 0x80000, sizeof(text), (const u8*)text), 0);
    ASSERT_EQ(ORX_CDI_Flash_Close(adb_), 0);

    std::ifstream file(root_ + "/flash/adb", std::ios::binary);
    ASSERT_TRUE(file.good());
    // An offset in the partition is the same offset in its file.
    file.seekg(0x80000);
    char onDisk[sizeof(text)] = {};
    file.read(onDisk, sizeof(onDisk));
    EXPECT_STREQ(onDisk, text);

    // Stored in adb_ again, so Read uses the new handle and TearDown closes it.
    adb_ = ORXDRVIF_FlashPartitionOpen(0, "adb", 0, 0);
    ASSERT_NE(adb_, ORXDRVIF_NO_PARTITION);
    std::vector<u8> got = Read(0x80000, sizeof(text));
    EXPECT_EQ(memcmp(got.data(), text, sizeof(text)), 0);
}

TEST_F(FlashTest, GeometryTable) {
    // 7 is none of the expected answers. It is set again before the call with id 1, which has no
    // entry and must leave both outputs untouched.
    u32 start = 7, count = 7;
    ORXDRVCONFIG_GetStartSectorAndSize(3, &start, &count);
    EXPECT_EQ(start, 94u);
    EXPECT_EQ(count, 10u);
    ORXDRVCONFIG_GetStartSectorAndSize(2, &start, &count);
    EXPECT_EQ(start, 120u);
    EXPECT_EQ(count, 3u);
    start = count = 7;
    ORXDRVCONFIG_GetStartSectorAndSize(1, &start, &count);
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(ORXDRVIF_GetDevId(1), 0xFFFFu);
    EXPECT_EQ(ORXDRVIF_GetDevId(3), 1u);
}

TEST(Sha1, KnownDigests) {
    struct Case {
        const char* input;
        const char* hex;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const Case& c : cases) {
        u8 digest[20];
        ORXDRVIF_CalculateSha1Crc((const u8*)c.input, (u32)strlen(c.input), digest);
        // Twenty digest bytes give 40 hex digits plus the closing zero.
        char hex[41];
        // Each step writes two digits and a zero, and the next step overwrites that zero.
        for (int i = 0; i < 20; ++i) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.hex) << c.input;
    }
}

}  // namespace
