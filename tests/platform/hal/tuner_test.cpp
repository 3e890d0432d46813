// The tuner front end's older blocking connect: it waits for the lock of the carrier it asks
// for, with the rate in symbols per second and the modulation code's SDK value, and reports a
// carrier that is not there as the SDK's time-out.
#include <gtest/gtest.h>

#include "platform/chipsim/network.h"
#include "platform/hal/tuner.h"
#include "support/acquisition_env.h"

namespace {

TEST(TunerOlderEntriesTest, BlockingConnectWaitsForTheLockOrTimesOut) {
    ORXTEST_StartAcquisition(8.0);
    ORXTEST_ChipLease lease;
    ASSERT_TRUE(lease.ok());
    ORXSIM_TunerSetLockDelayMs(0);
    EXPECT_EQ(ORX_HIADP_Tuner_Init(), 0u);
    EXPECT_EQ(ORX_HIADP_Tuner_Connect(0, 306000, 6875, 7), 0u);
    ORXSIM_TunerConnect last = {};
    ASSERT_EQ(ORXSIM_TunerLastConnect(&last), 1);
    EXPECT_EQ(last.ui4FreqKhz, 306000u);
    EXPECT_EQ(last.ui4SymbolRate, 6875000u);
    EXPECT_EQ(last.ui4ModType, 0x102u);
    EXPECT_EQ(ORX_HIADP_Tuner_Connect(0, 306000, 6875, 9), (u32)HI_ERR_TIMEOUT) << "256-QAM is not the carrier's";
    EXPECT_EQ(ORX_HIADP_Tuner_Connect(0, 999000, 6875, 7), (u32)HI_ERR_TIMEOUT);
}

}  // namespace
