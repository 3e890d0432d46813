// The time factor divides waits but never turns a real wait into none.
#include "app/app_timescale.h"

#include <gtest/gtest.h>

namespace {

TEST(AppTimeScaleTest, WaitsAreDividedAndNeverVanish) {
    u32 scale = ORXAPP_TimeScale();
    ASSERT_GE(scale, 1u);
    EXPECT_EQ(ORXAPP_ScaledMs(0), 0u);
    EXPECT_GE(ORXAPP_ScaledMs(1), 1u);
    EXPECT_EQ(ORXAPP_ScaledMs(9000), scale == 1 ? 9000u : (9000u / scale ? 9000u / scale : 1u));
}

}  // namespace
