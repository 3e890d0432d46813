// The section-receive task: what reaches the demux manager from a batch, the PAT rule, CRC.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/hal/demux_hal.h"
#include "platform/os/task.h"
#include "si/demux_manager.h"
#include "support/acquisition_env.h"
#include "support/wait_until.h"
#include "tools/ts_mux.h"

namespace {

using orxts::Bytes;

// Guards the section list, which the driver tasks fill through Record while the test thread reads
// it.
std::mutex gMutex;
// Never destroyed: the driver tasks may still call back while the program exits.
std::vector<Bytes>& gSectionsRef() {
    static auto* v = new std::vector<Bytes>();
    return *v;
}

// Takes ownership of the section buffer. The bytes are copied into the list first, because the
// pointer must not be read again once ORXDEMUX_FreeBuff has it.
void Record(u32, u8, u8, uintptr_t, u32 length, u8* section) {
    std::lock_guard<std::mutex> lock(gMutex);
    gSectionsRef().emplace_back(section, section + length);
    ORXDEMUX_FreeBuff(section);
}

class ReceiveTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartAcquisition(8.0);
        // With the stream off, the sections a test counts are those it injects itself.
        ORXSIM_DmxSetStreamEnabled(0);
        std::lock_guard<std::mutex> lock(gMutex);
        gSectionsRef().clear();
    }
    void TearDown() override {
        // Frees every channel the test opened, the one that a PAT has already closed included.
        for (u8 c : channels_) ORXDEMUX_FreeChan(0, c);
        ORXSIM_DmxSetStreamEnabled(1);
    }
    // The filter settings are the same for each caller and let different table ids through, so
    // tests differ only in pid and tableKind. The kind decides the handling: 2 drops sections with
    // a bad CRC, 7 hands them up, 8 is the one used for the PAT.
    u8 OpenChannel(u32 pid, u32 tableKind) {
        ORXDEMUX_ChannelRequest req = {ORXDEMUX_CHANNEL_KIND_SECTION, 1, 2};
        u8 ch = 0, f = 0;
        EXPECT_EQ(ORXDEMUX_AllocateSecChannel(0, &req, &ch, 0, tableKind), 0u);
        EXPECT_EQ(ORXDEMUX_SetChanPid(0, ch, pid), 0u);
        EXPECT_EQ(ORXDEMUX_RegisterChannelCallBack(0, ch, Record), 0u);
        EXPECT_EQ(ORXDEMUX_FilterAlloc(0, ch, &f), 0u);
        const u8 none[1] = {0};
        EXPECT_EQ(ORXDEMUX_SetFilter(0, ch, f, 0, 0, none, none, none), 0u);
        channels_.push_back(ch);
        return ch;
    }
    static size_t SectionCount() {
        std::lock_guard<std::mutex> lock(gMutex);
        return gSectionsRef().size();
    }
    // What arrived once `count` sections did, or after `bound`.
    std::vector<Bytes> WaitSections(size_t count, std::chrono::milliseconds bound = std::chrono::seconds(3)) {
        // The lock must not be held during the wait: SectionCount takes it on each poll and Record
        // needs it to add a section. A timeout is not reported here, so callers check the size of
        // what they get.
        ORXTEST_WaitUntil([&] { return SectionCount() >= count; }, bound);
        std::lock_guard<std::mutex> lock(gMutex);
        return gSectionsRef();
    }
    static uint64_t Released() {
        ORXSIM_DmxStats stats;
        ORXSIM_DmxGetStats(0, &stats);
        return stats.ui8Released;
    }
    void InjectBatch(uint16_t pid, const std::vector<Bytes>& sections) {
        orxts::Muxer mux;
        Bytes ts;
        mux.AddPackedSections(pid, sections, &ts);
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(ORXSIM_DmxInjectPackets(0, ts.data(), ts.size()), 0);   // one batch
    }
    std::vector<u8> channels_;
};

// The extension tells apart two sections of the same table: S(0x00) carries 1 and S(0x00, 2)
// carries 2.
Bytes S(uint8_t tableId, uint16_t ext = 1) { return orxts::LongSection(tableId, ext, 0, 0, 0, {1, 2, 3, 4}); }

TEST_F(ReceiveTaskTest, EventInformationSectionsAreHandedUpToo) {
    OpenChannel(0x1D00, 2);
    uint64_t before = Released();
    InjectBatch(0x1D00, {S(0x42), S(0x4E), S(0x50)});
    std::vector<Bytes> got = WaitSections(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0][0], 0x42);
    EXPECT_EQ(got[1][0], 0x4E);
    EXPECT_EQ(got[2][0], 0x50);
    // The third section may be recorded before the count moves, so the release gets its own wait.
    // That wait ends at the first change, so a difference of 3 means the count moved in one step.
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return Released() != before; }, std::chrono::seconds(3)));
    EXPECT_EQ(Released() - before, 3u);   // the batch released once, whole
}

TEST_F(ReceiveTaskTest, PatClosesItsChannelAndTheRestOfTheBatchIsDropped) {
    OpenChannel(0x1D01, 8);
    uint64_t before = Released();
    InjectBatch(0x1D01, {S(0x00), S(0x00, 2)});
    ASSERT_EQ(WaitSections(1).size(), 1u);
    // The second PAT would follow the first at once: a second of quiet shows it was dropped.
    std::vector<Bytes> got = WaitSections(2, std::chrono::seconds(1));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], S(0x00));
    EXPECT_FALSE(ORXSIM_DmxIsPidOpen(0, 0x1D01));
    // Unlike the batch of three above, this one adds nothing to the released count.
    EXPECT_EQ(Released(), before);
}

TEST_F(ReceiveTaskTest, BadCrcReachesOnlyChannelsWithoutTheCheck) {
    struct Case {
        u32 tableKind;
        size_t expected;
    } cases[] = {{2, 1}, {7, 2}};
    // Each case gets a pid of its own, 0x1D02 then 0x1D03, because the earlier channel stays open
    // until TearDown.
    uint16_t pid = 0x1D02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tableKind);
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gSectionsRef().clear();
        }
        OpenChannel(pid, c.tableKind);
        Bytes bad = S(0x42);
        // A long section has an eight-byte header, so byte 9 is the second payload byte: 0x02
        // becomes 0xFD while the CRC at the end stays as it was.
        bad[9] ^= 0xFF;
        InjectBatch(pid, {bad, S(0x42)});
        // Sections come in batch order: the good one last, after the bad one or in its place.
        std::vector<Bytes> got = WaitSections(c.expected);
        ASSERT_EQ(got.size(), c.expected);
        EXPECT_EQ(got.back(), S(0x42));
        if (c.expected == 2) {
            EXPECT_EQ(got.front(), bad);
        }
        ++pid;
    }
}

TEST(DemuxHalTest, ModuleCallbackAndPidRules) {
    ORXTEST_StartAcquisition(8.0);
    DmxHal_ModuleCallback bad = {4, nullptr};
    EXPECT_EQ(ORXDEMUX_DemuxModuleCallBackInit(&bad), 1u);
    EXPECT_EQ(ORXDEMUX_DemuxModuleCallBackInit(nullptr), 1u);
    u32 a = 0, b = 0;
    ASSERT_EQ(DmxHalSlotAllocate(0, &a, nullptr, 2068, 2), 0u);
    ASSERT_EQ(DmxHalSlotAllocate(0, &b, nullptr, 2068, 2), 0u);
    EXPECT_EQ(DmxHalSlotSetPid(a, 0x1D10), 0u);
    EXPECT_EQ(DmxHalSlotSetPid(b, 0x1D10), DMXHAL_RESULT_PID_IN_USE);
    u32 found = 0;
    // The "in use" code is the positive answer here: it comes with the handle of the slot that
    // holds the pid.
    EXPECT_EQ(DmxHalGetChannelHandle(0, &found, 0x1D10), DMXHAL_RESULT_PID_IN_USE);
    EXPECT_EQ(found, a);
    HI_U32 pid = 0;
    // The refused call must not have given the pid to the second slot either.
    HI_UNF_DMX_GetChannelPID(b, &pid);
    EXPECT_NE(pid, 0x1D10u);
    // 8191 is 0x1FFF, the highest value a 13-bit pid can take.
    EXPECT_EQ(DmxHalGetInvalidPid(), 8191u);
    DmxHalSlotDeallocate(a);
    DmxHalSlotDeallocate(b);
}

}  // namespace
