// Shared by the AV tests: the outputs brought up from a powered-down chip in each test's own
// sandbox, and the player's and the video window's state as the simulated chip holds them.
#ifndef ORX_TESTS_PLATFORM_HAL_AV_FIXTURE_H
#define ORX_TESTS_PLATFORM_HAL_AV_FIXTURE_H

#include <gtest/gtest.h>

#include "platform/chipsim/avplay.h"
#include "platform/chipsim/sim_record.h"
#include "platform/chipsim/vo.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "support/av_power.h"
#include "support/orx_test_env.h"

// The AV outputs brought up as the second start-up step does, from a powered-down chip.
class AvOutputTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        ORXSIM_ClearFaults();
        PowerDown();
        ORXSIM_RecordClear();
        ASSERT_EQ(ORXAV_Init(0, 0, 0, 0), 0u);
        u32 handle = 99;
        ASSERT_EQ(ORXAV_Open(0, &handle), 0u);
        EXPECT_EQ(handle, 0u);
    }
    void TearDown() override {
        ORXSIM_ClearFaults();
        ORXAV_SetServiceAudioQuery(nullptr);
        OrxSandboxTest::TearDown();
    }
    static void PowerDown() { ORXTEST_PowerDownAv(); }
    static ORXSIM_AvplayState Player() {
        ORXSIM_AvplayState s;
        EXPECT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
        return s;
    }
    static ORXSIM_VoWindowState Window() {
        ORXSIM_VoWindowState w;
        EXPECT_TRUE(ORXSIM_VoGetWindow(hWin, &w));
        return w;
    }
};

#endif
