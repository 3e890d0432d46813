// The second remote's rewrite, with a list the test installs (the box ships none).
#include <gtest/gtest.h>

#include "platform/hal/dual_remote.h"

namespace {

// 0x0010 is listed twice to show which pair wins, and 0x0000 is listed to show that it counts as a
// key value and not as an end mark.
const ORXIRRX_KeyValuePair kPairs[] = {{0x0010, 0x0020}, {0x0030, 0x0040}, {0x0010, 0x0099}, {0x0000, 0x0007}};

class DualRemoteTest : public ::testing::Test {
protected:
    // The list outlives a test, so it is removed here; the test without a list depends on that.
    void TearDown() override { ORXIRRX_SetDualRemoteTable(nullptr, 0); }
};

TEST_F(DualRemoteTest, ValuesOfTheSecondRemoteAreRewrittenThroughTheList) {
    ORXIRRX_SetDualRemoteTable(kPairs, sizeof kPairs / sizeof kPairs[0]);
    // The value above 16 bits, 0x10010, has the listed 0x0010 as its low half: cut to 16 bits it
    // would wrongly become 0x0020.
    struct Case {
        const char* name;
        u32 custom, code;
        int result;
        u32 rewritten;
    } cases[] = {
        {"listed value", ORXIRRX_DUAL_REMOTE_CUSTOM, 0x0030, 1, 0x0040},
        {"the first pair wins", ORXIRRX_DUAL_REMOTE_CUSTOM, 0x0010, 1, 0x0020},
        {"value 0 is a value", ORXIRRX_DUAL_REMOTE_CUSTOM, 0x0000, 1, 0x0007},
        {"value not listed", ORXIRRX_DUAL_REMOTE_CUSTOM, 0x0055, 0, ORXIRRX_NO_KEY_VALUE},
        {"a value above 16 bits is never listed", ORXIRRX_DUAL_REMOTE_CUSTOM, 0x10010, 0, ORXIRRX_NO_KEY_VALUE},
        {"another remote is left alone", 0xD728, 0x0010, 1, 0x0010},
        {"another remote keeps unlisted values", 0xFA01, 0x0055, 1, 0x0055},
    };
    for (const Case& c : cases) {
        // A copy, because the call rewrites the value in place.
        u32 code = c.code;
        EXPECT_EQ(ORXIRRX_CheckToSupportDualRemote(&code, c.custom), c.result) << c.name;
        EXPECT_EQ(code, c.rewritten) << c.name;
    }
    EXPECT_EQ(ORXIRRX_CheckToSupportDualRemote(nullptr, ORXIRRX_DUAL_REMOTE_CUSTOM), 0);
}

TEST_F(DualRemoteTest, WithoutAListNoValueOfTheSecondRemoteIsKnown) {
    u32 code = 0x0010;
    EXPECT_EQ(ORXIRRX_CheckToSupportDualRemote(&code, ORXIRRX_DUAL_REMOTE_CUSTOM), 0);
    EXPECT_EQ(code, ORXIRRX_NO_KEY_VALUE);
    // A list with a count of 0 acts like no list: 0x0030 is in kPairs, yet it is refused.
    ORXIRRX_SetDualRemoteTable(kPairs, 0);
    code = 0x0030;
    EXPECT_EQ(ORXIRRX_CheckToSupportDualRemote(&code, ORXIRRX_DUAL_REMOTE_CUSTOM), 0);
}

}  // namespace
