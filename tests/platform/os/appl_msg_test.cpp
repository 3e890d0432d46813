// The one payload rule: which messages carry a block of the application pool, and that the
// release helper frees exactly those.
#include "platform/os/appl_msg.h"

#include <gtest/gtest.h>

#include "platform/os/memory.h"
#include "support/orx_test_env.h"

namespace {

u32 ApplPoolUsed() {
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &st);
    return st.ui4Used;
}

struct CarrierCase {
    u32 msgClass;
    u16 source;
    u32 code;
    bool carries;
};

// Wake-up actions {7, 8, 1}, status indications {7, 18, any}, bouquet id lists {8, 8, 15/16};
// database and EPG notices and PVR notices carry none.
constexpr CarrierCase kCases[] = {
    {7, 8, 1, true},    {7, 18, 0, true},  {7, 18, 99, true}, {8, 8, 15, true},
    {8, 8, 16, true},   {7, 8, 0, false},  {7, 8, 15, false}, {8, 8, 14, false},
    {4, 10, 257, false}, {8, 10, 3, false}, {7, 4, 0, false},  {4, 6, 1, false},
};

class ApplMsgTest : public OrxSandboxTest {};

TEST_F(ApplMsgTest, ReleaseFreesExactlyTheCarriers) {
    for (const CarrierCase& c : kCases) {
        void* block = ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 28);
        ASSERT_NE(block, nullptr);
        u32 withBlock = ApplPoolUsed();
        APPLCOM_Msg msg = {};
        msg.data0 = reinterpret_cast<uintptr_t>(block);
        msg.msgClass = c.msgClass;
        msg.source = c.source;
        msg.code = c.code;
        EXPECT_EQ(APPLCOM_MsgCarriesPayload(&msg) != 0, c.carries) << c.msgClass << "/" << c.source << "/" << c.code;
        APPLCOM_ReleaseMsgPayload(&msg);
        EXPECT_EQ(ApplPoolUsed() < withBlock, c.carries) << c.msgClass << "/" << c.source << "/" << c.code;
        if (!c.carries) ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, block);
    }
}

TEST_F(ApplMsgTest, NoPayloadWordOrNoMessageIsLeftAlone) {
    APPLCOM_Msg msg = {};
    msg.msgClass = APPLCOM_CLASS_NOTIFY;
    msg.source = APPLCOM_SRC_STATUS;
    EXPECT_EQ(APPLCOM_MsgCarriesPayload(&msg), 0);
    u32 before = ApplPoolUsed();
    APPLCOM_ReleaseMsgPayload(&msg);
    APPLCOM_ReleaseMsgPayload(nullptr);
    EXPECT_EQ(ApplPoolUsed(), before);
}

}  // namespace
