// The replay of a carrier's file through the TS input: a real capture with a byte of garbage
// in front and its last packet cut still plays, and the damage is reported.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/chipsim/hi_unf_tuner.h"
#include "platform/chipsim/network.h"
#include "support/acquisition_env.h"
#include "support/si_sections.h"
#include "support/wait_until.h"

namespace {

class TsSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string capture = SiCapturePath("it-dvbs-mediaset-si.ts");
        if (capture.empty()) GTEST_SKIP() << "shared/testdata/real/ not found";
        char tmpl[] = "/tmp/orxtssrcXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        std::ifstream in(capture, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.insert(bytes.begin(), '\x5A');
        bytes.resize(bytes.size() - 100);
        std::ofstream(folder_ + "/damaged.ts", std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        std::ofstream(folder_ + "/network.conf") << "306000 6875 64 damaged.ts\n";
        ASSERT_EQ(ORXSIM_NetworkLoad(folder_.c_str()), 0);
        ORXSIM_TunerSetLockDelayMs(0);
        ORXSIM_DmxSetSpeed(0);
        ORXSIM_DmxSetStreamEnabled(1);
        ASSERT_EQ(HI_UNF_DMX_Init(), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_DMX_AttachTSPort(0, 0), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_TUNER_Init(), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_TUNER_Open(0), HI_SUCCESS);
    }
    void TearDown() override {
        if (folder_.empty()) return;
        HI_UNF_DMX_DeInit();
        ORXSIM_TunerReset();
        ORXSIM_NetworkLoad(ORXTEST_SampleNetworkDir().c_str());
        remove((folder_ + "/damaged.ts").c_str());
        remove((folder_ + "/network.conf").c_str());
        rmdir(folder_.c_str());
    }
    std::string folder_;
};

TEST_F(TsSourceTest, CaptureWithAStrayByteInFrontAndCutShortPlays) {
    HI_UNF_DMX_CHAN_ATTR_S attr = {4116, HI_UNF_DMX_CHAN_TYPE_SEC, HI_UNF_DMX_CHAN_CRC_MODE_FORCE_AND_DISCARD,
                                   HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
    HI_HANDLE ch = 0, flt = 0;
    ASSERT_EQ(HI_UNF_DMX_CreateChannel(0, &attr, &ch), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_SetChannelPID(ch, 0x11), HI_SUCCESS);
    HI_UNF_DMX_FILTER_ATTR_S all = {};
    ASSERT_EQ(HI_UNF_DMX_CreateFilter(0, &all, &flt), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_AttachFilter(flt, ch), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_OpenChannel(ch), HI_SUCCESS);
    testing::internal::CaptureStderr();
    HI_UNF_TUNER_CONNECT_PARA_S p = {HI_UNF_TUNER_SIG_TYPE_CAB, 306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 0};
    ASSERT_EQ(HI_UNF_TUNER_Connect(0, &p, 2000), HI_SUCCESS);
    uint8_t sdtTable = 0;
    bool played = ORXTEST_WaitUntil(
        [&] {
            HI_UNF_DMX_DATA_S buf[16];
            HI_U32 n = 0;
            if (HI_UNF_DMX_AcquireBuf(ch, 16, &n, buf, 0) != HI_SUCCESS || n == 0) return false;
            sdtTable = buf[0].pu8Data[0];
            HI_UNF_DMX_ReleaseBuf(ch, n, buf);
            return true;
        },
        std::chrono::seconds(10));
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(played);
    EXPECT_EQ(sdtTable, 0x42);
    EXPECT_NE(said.find("damaged.ts: 99 packets of 188 bytes, 1 bytes without sync"), std::string::npos) << said;
}

}  // namespace
