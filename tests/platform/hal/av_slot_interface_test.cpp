// The AV module's older slot interface: the demux slot and buffer set that a stream start makes
// and its stop frees (also when a step fails half way), and the dormant "ORXAV_Task".
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_slot_interface.h"
#include "platform/os/queue.h"
#include "si/demux_interface.h"
#include "support/acquisition_env.h"
#include "support/wait_until.h"

namespace {

// Calls of the demux interface as the slot interface makes them; the step named in gFailing
// answers 1.
std::vector<std::string> gCalls;
std::string gFailing;
u32 Step(const char* name) {
    gCalls.push_back(name);
    return gFailing == name ? 1u : 0u;
}
const ORXAV_DemuxOps kRecordingOps = {
    [](u32, u32* slot, const DmxHal_SlotRequest*, u32, u32) {
        *slot = 0x51;
        return Step("SlotAllocate");
    },
    [](u32, u32, u32, u32* buffer) {
        *buffer = 0xB1;
        return Step("BufferAllocateManual");
    },
    [](u32, u32) { return Step("SlotSetPid"); },
    [](u32, u32) { return Step("SlotLinkToBuffer"); },
    [](u32) { return Step("SlotClearPid"); },
    [](u32) { return Step("SlotUnlink"); },
    [](u32) { return Step("SlotDeallocate"); },
    [](u32) { return Step("BufferDeallocate"); },
    [] { return Step("IsDataComing"); },
};

class AvSlotInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartAcquisition(8.0);
        gstAvCntrlStruct = ORXAV_CntrlStruct{};
        gCalls.clear();
        gFailing.clear();
    }
    void TearDown() override {
        ORXAV_RegisterDemuxOps(nullptr);
        gstAvCntrlStruct = ORXAV_CntrlStruct{};
    }
};

// Whatever step fails, the start frees exactly what it had taken and keeps nothing.
TEST_F(AvSlotInterfaceTest, AFailedAudioStartFreesWhatItTook) {
    ORXAV_RegisterDemuxOps(&kRecordingOps);
    const std::vector<std::string> freedAll = {"SlotClearPid", "SlotUnlink", "SlotDeallocate", "BufferDeallocate"};
    const struct {
        const char* failing;
        std::vector<std::string> freed;
    } cases[] = {
        {"SlotAllocate", {}},
        {"BufferAllocateManual", {"SlotDeallocate"}},
        {"SlotSetPid", freedAll},
        {"SlotLinkToBuffer", freedAll},
    };
    for (const auto& c : cases) {
        gCalls.clear();
        gFailing = c.failing;
        EXPECT_EQ(ORXAVIF_DmxAudioStart(0, 0x1F01), 1u) << c.failing;
        std::vector<std::string> freed;
        bool failed = false;
        for (const std::string& call : gCalls) {
            if (failed) freed.push_back(call);
            failed |= call == c.failing;
        }
        EXPECT_EQ(freed, c.freed) << c.failing;
        EXPECT_EQ(gstAvCntrlStruct.aui4SlotWords[0], 0u) << c.failing;
        EXPECT_EQ(ORXAVIF_DmxAudioStop(0), 0u);
    }
    gCalls.clear();
    gFailing.clear();
    EXPECT_EQ(ORXAVIF_DmxVideoStart(0, 0x1F02), 1u) << "the video layer takes no buffer";
    EXPECT_EQ(gCalls.back(), "BufferDeallocate");
    EXPECT_EQ(gstAvCntrlStruct.aui4SlotWords[2], 0u);
    ORXAV_RegisterDemuxOps(nullptr);
    EXPECT_EQ(ORXAVIF_DmxAudioStart(0, 0x1F01), 1u) << "no demux interface registered";
}

// Through the demux interface the start opens a channel of the chip on the PID and the stop
// closes and destroys it again; the PCR slot the same without a buffer.
TEST_F(AvSlotInterfaceTest, AudioAndPcrSlotsOpenAndCloseTheirPids) {
    ORXSIM_DmxSetStreamEnabled(0);
    ORXDMXIF_RegisterAvDemuxOps();
    const u32 channels = ORXSIM_DmxChannelCount(0);
    ASSERT_EQ(ORXAVIF_DmxAudioStart(0, 0x1F01), 0u);
    EXPECT_EQ(ORXSIM_DmxIsPidOpen(0, 0x1F01), 1);
    EXPECT_NE(gstAvCntrlStruct.aui4SlotWords[0], 0u);
    ASSERT_EQ(ORXAVIF_DmxPcrStart(0, 0x1F03), 0u);
    EXPECT_EQ(ORXSIM_DmxIsPidOpen(0, 0x1F03), 1);
    EXPECT_EQ(ORXAVIF_DmxPcrStart(0, 0x1F04), 1u) << "one PCR slot at a time";
    EXPECT_EQ(ORXSIM_DmxChannelCount(0), channels + 2);

    EXPECT_EQ(ORXAVIF_DmxAudioStop(0), 0u);
    EXPECT_EQ(ORXAVIF_DmxPcrStop(0), 0u);
    EXPECT_EQ(ORXSIM_DmxIsPidOpen(0, 0x1F01), 0);
    EXPECT_EQ(ORXSIM_DmxIsPidOpen(0, 0x1F03), 0);
    EXPECT_EQ(ORXSIM_DmxChannelCount(0), channels);
    EXPECT_EQ(gstAvCntrlStruct.aui4SlotWords[0], 0u);

    EXPECT_EQ(ORXAVIF_DmxVideoStart(0, 0x1F02), 1u);
    EXPECT_EQ(ORXSIM_DmxChannelCount(0), channels) << "the refused video start keeps no channel";
    ORXSIM_DmxSetStreamEnabled(1);
}

TEST_F(AvSlotInterfaceTest, DecoderStartsAndStops) {
    EXPECT_EQ(ORXAVIF_AudioStart(0, 3), 0u);
    EXPECT_EQ(ORXAVIF_VideoStart(0, 0), 1u);
    gstAvCntrlStruct.ui4RunningVideoDecoder = 0;
    EXPECT_EQ(ORXAVIF_VideoStop(0, 1), 0u);
    EXPECT_EQ(gstAvCntrlStruct.ui4VideoStopFlag, 1u);
    EXPECT_EQ(gstAvCntrlStruct.ui4RunningVideoDecoder, 0xFFFFu);
    EXPECT_EQ(ORXAV_OpenViewPort(0, 1), 1u);
    EXPECT_EQ(ORXAV_OpenViewPort(0, 2), 2u);
}

// Nothing creates the task in the running box; created here, it polls the demux twice a pass
// with the recorded creation values. The poll ends the task from inside after two passes.
std::atomic<int> gPolls{0};
TEST_F(AvSlotInterfaceTest, CommonTaskPollsTheDemuxTwiceAPass) {
    ORXAV_DemuxOps ops = {};
    ops.pfIsDataComing = [] {
        if (++gPolls == 4) ORXOS_TaskExit(0);
        return 1u;
    };
    ORXAV_RegisterDemuxOps(&ops);
    ORXOS_TaskHandle task = ORXAV_CreateCommonTask();
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(ORXOS_GetTaskName(task), "ORXAV_Task");
    EXPECT_EQ(task->ui4Priority, ORXAV_TASK_PRIORITY);
    EXPECT_EQ(task->ui4StackSize, ORXAV_TASK_STACK);
    ASSERT_NE(ORXOS_GetMsgQId(task), nullptr);
    EXPECT_EQ(ORXOS_GetMsgQId(task)->ui4Depth, ORXAV_TASK_QUEUE_DEPTH);
    EXPECT_EQ(ORXOS_GetMsgQId(task)->ui4MsgSize, ORXAV_TASK_MSG_SIZE);
    EXPECT_TRUE(ORXTEST_WaitUntil([] { return gPolls.load() >= 4; }, std::chrono::seconds(10)));
    EXPECT_EQ(ORXOS_TaskDelete(task), 0);
    EXPECT_EQ(gPolls.load(), 4);
}

}  // namespace
