/*
 * Checks that the simulated system module comes up on init, stays up when init is repeated, stays
 * down after an injected failure, and records all three calls, the failed one included.
 */
#include <gtest/gtest.h>

#include "platform/chipsim/hi_sys.h"
#include "platform/chipsim/sim_record.h"

namespace {

TEST(SysTest, InitSucceedsOnceAndAgainAndFailsOnlyWhenTold) {
    ORXSIM_ResetAll();
    EXPECT_EQ(ORXSIM_SysIsInit(), 0);
    ORXSIM_InjectFault("HI_SYS_Init", 0x80010001u, 1);
    EXPECT_NE(HI_SYS_Init(), 0);
    EXPECT_EQ(ORXSIM_SysIsInit(), 0) << "a failed init leaves the module down";
    EXPECT_EQ(HI_SYS_Init(), 0);
    EXPECT_EQ(HI_SYS_Init(), 0);
    EXPECT_EQ(ORXSIM_SysIsInit(), 1);
    EXPECT_EQ(ORXSIM_RecordCount("HI_SYS_Init"), 3u);
    ORXSIM_ResetAll();
    EXPECT_EQ(ORXSIM_SysIsInit(), 0);
}

}  // namespace
