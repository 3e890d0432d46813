// The one payload rule: which messages carry a block of the application pool, and that the
// release helper frees exactly those.
#include "platform/os/appl_msg.h"

#include <gtest/gtest.h>

#include <vector>

#include <string.h>

#include "platform/os/memory.h"
#include "platform/os/queue.h"
#include "platform/os/sync.h"
#include "support/orx_test_env.h"

namespace {

// Checks which application messages own a pool block, what each send helper queues, and who frees
// the payload when queueing fails. The release rule is driven from a table and judged by the
// pool's used bytes. The send tests make a task of their own the receiver and read its queue from
// the test thread. The receiver ids are global, so the fixture saves and restores them, and it
// empties the queue before it compares the live block count with the one taken at set-up.
u32 ApplPoolUsed() {
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &st);
    return st.ui4Used;
}

struct CarrierCase {
    u32 msgClass;
    u16 source;
    u32 code;
    // Expected answer for this class, source and code when data0 holds a block.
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
        // Read after the allocation, so a figure below it after the release means that the block
        // was freed.
        u32 withBlock = ApplPoolUsed();
        APPLCOM_Msg msg = {};
        msg.data0 = reinterpret_cast<uintptr_t>(block);
        msg.msgClass = c.msgClass;
        msg.source = c.source;
        msg.code = c.code;
        EXPECT_EQ(APPLCOM_MsgCarriesPayload(&msg) != 0, c.carries) << c.msgClass << "/" << c.source << "/" << c.code;
        APPLCOM_ReleaseMsgPayload(&msg);
        EXPECT_EQ(ApplPoolUsed() < withBlock, c.carries) << c.msgClass << "/" << c.source << "/" << c.code;
        // The release left this block alone, so the test still owns it and has to give it back
        // itself.
        if (!c.carries) ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, block);
    }
}

TEST_F(ApplMsgTest, NoPayloadWordOrNoMessageIsLeftAlone) {
    APPLCOM_Msg msg = {};
    // Class and source are filled in but the data words stay zero, so there is no block to free
    // and the pool figure must not move.
    msg.msgClass = APPLCOM_CLASS_NOTIFY;
    msg.source = APPLCOM_SRC_STATUS;
    EXPECT_EQ(APPLCOM_MsgCarriesPayload(&msg), 0);
    u32 before = ApplPoolUsed();
    APPLCOM_ReleaseMsgPayload(&msg);
    APPLCOM_ReleaseMsgPayload(nullptr);
    EXPECT_EQ(ApplPoolUsed(), before);
}

// A task of the test's own with a queue of application messages, standing in for the control
// or the UI task; it never receives, so what was queued can be read back.
class SendTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        release_ = ORXOS_CreateSemaphore(0, 0);
        ORXOS_TaskParams p = {};
        // The task parks on the semaphore until TearDown signals it, so its queue exists for the
        // whole test and only the test thread takes messages out.
        p.pfEntry = [](void* arg) { ORXOS_Semaphorewait(static_cast<ORXOS_Semaphore*>(arg)); };
        p.pvArg = release_;
        p.pcName = "SendTarget";
        p.ui4MsgSize = sizeof(APPLCOM_Msg);
        // Two places are enough to fill the queue with two sends and see the third refused.
        p.ui4QueueDepth = 2;
        target_ = ORXOS_TaskCreate(&p);
        ASSERT_NE(target_, nullptr);
        savedControl_ = APPLCOM_GetControlTaskID();
        savedUi_ = APPLCOM_GetUserProcessTaskID();
        live_ = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
    }
    void TearDown() override {
        // The ids go back before the task is deleted, so no sender is left with the handle of a
        // task that is gone.
        APPLCOM_SetControlTaskID(savedControl_);
        APPLCOM_SetUserProcessTaskID(savedUi_);
        APPLCOM_Msg m;
        while (ORXOS_TaskMessageReceiveTimeout(target_, &m, ORXOS_POLL) == 0) APPLCOM_ReleaseMsgPayload(&m);
        // The signal lets the entry function return. The semaphore is deleted last because the
        // task waits on it.
        ORXOS_SemaphoreSignal(release_);
        ORXOS_TaskDelete(target_);
        ORXOS_SemaphoreDelete(release_);
        // By now each payload must have been freed, by a refused send, by the test itself or by
        // the drain above.
        EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), live_);
        OrxSandboxTest::TearDown();
    }
    // Empties the queue without releasing payloads: the caller takes over the blocks named in
    // data0 and must release them.
    std::vector<APPLCOM_Msg> Queued() {
        std::vector<APPLCOM_Msg> out;
        APPLCOM_Msg m;
        while (ORXOS_TaskMessageReceiveTimeout(target_, &m, ORXOS_POLL) == 0) out.push_back(m);
        return out;
    }
    ORXOS_Semaphore* release_ = nullptr;
    ORXOS_TaskHandle target_ = nullptr;
    ORXOS_TaskHandle savedControl_ = nullptr, savedUi_ = nullptr;
    i32 live_ = 0;
};

struct SendCase {
    const char* name;
    int (*send)(void);
    // Chooses which of the two receiver ids is set for the case.
    bool toControl;
    u32 msgClass;
    u32 code;
    u16 source;
};

// The table holds pointers to functions without arguments, so sends that need a code or a source
// get a small wrapper.
int SendRcuKey() { return APPLCOM_SendRCUKeyToControlTask(141); }
int SendException() { return APPLCOM_SendExceptionMessageToUserProcess(284, APPLCOM_SRC_ICON); }

TEST_F(SendTest, EachOperationPostsItsMessage) {
    const SendCase cases[] = {
        {"remote key", SendRcuKey, true, 4, 141, 6},
        {"start scan", APPLCOM_SendMessageToStartAutoScan, true, 4, 257, 6},
        {"exception", SendException, false, 8, 284, 11},
        {"timeshift end", APPLCOM_SendTimeShiftEndMsgToUserProcess, false, 8, 160, 10},
        {"timeshift buffer end", APPLCOM_SendTimeShiftBufferEndMessageToUserProcess, false, 8, 258, 10},
        {"timeshift buffer end, PVR name", SendPVRTShiftBufferEndEndGenMsgToProcess, false, 8, 258, 10},
        {"playback end", APPLCOM_SendPlaybackEndMsgToUserProcess, false, 8, 257, 10},
        {"playback end, PVR name", SendPVRPlaybackEndGenMsgToProcess, false, 8, 257, 10},
        {"read/write error", APPLCOM_SendMediaReadWriteErrorMsgToUserProcess, false, 8, 256, 10},
        {"read/write error, PVR name", SendPVRHDDRWErrorGenMsgToProces, false, 8, 256, 10},
        {"media removed", APPLCOM_SendMediaRemoveMessageToUserProcess, false, 4, 138, 6},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the expected receiver is set and the other one is null, so a send aimed at the
        // wrong task answers 1 and fails the case.
        APPLCOM_SetControlTaskID(c.toControl ? target_ : nullptr);
        APPLCOM_SetUserProcessTaskID(c.toControl ? nullptr : target_);
        EXPECT_EQ(c.send(), 0);
        const std::vector<APPLCOM_Msg> got = Queued();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].msgClass, c.msgClass);
        EXPECT_EQ(got[0].code, c.code);
        EXPECT_EQ(got[0].source, c.source);
        // The OR is 0 only when all four words are 0, so one check covers them.
        EXPECT_EQ(got[0].data0 | got[0].data1 | got[0].data2 | got[0].aux, 0u);
    }
}

// A receiver without a queue, or a full one, answers 1; the payload that could not be handed
// on is freed by the send, so no status copy leaks while the control task is missing or busy.
TEST_F(SendTest, UnqueuedMessagesAnswerOneAndReleaseTheirPayload) {
    ORX_MESSENGER_EventInfo info = {};
    info.ui4Id = 5;
    APPLCOM_SetControlTaskID(nullptr);
    EXPECT_EQ(ORXAPP_EVENT_SendMessageToCtrlTask(&info), 1);
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), live_);
    APPLCOM_SetControlTaskID(target_);
    EXPECT_EQ(ORXAPP_EVENT_SendMessageToCtrlTask(&info), 0);
    EXPECT_EQ(ORXAPP_EVENT_SendMessageToCtrlTask(&info), 0);
    EXPECT_EQ(ORXAPP_EVENT_SendMessageToCtrlTask(&info), 1) << "the queue holds two";
    // Each of the two queued messages owns one block. The refused third send must add none, so the
    // count is live_ + 2 and not live_ + 3.
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), live_ + 2);
    const std::vector<APPLCOM_Msg> got = Queued();
    ASSERT_EQ(got.size(), 2u);
    const ORX_MESSENGER_EventInfo* copy = reinterpret_cast<const ORX_MESSENGER_EventInfo*>(got[0].data0);
    EXPECT_EQ(copy->ui4Id, 5u);
    // The message must point to a copy, so the caller may reuse or drop its own structure as soon
    // as the send returns.
    EXPECT_NE(static_cast<const void*>(copy), static_cast<const void*>(&info));
    EXPECT_EQ(got[0].msgClass, 7u);
    EXPECT_EQ(got[0].source, 18u);
    EXPECT_EQ(got[0].code, 0u);
    // Queued() released nothing, so the blocks are freed here, after the last read through copy.
    for (const APPLCOM_Msg& m : got) APPLCOM_ReleaseMsgPayload(&m);
    APPLCOM_SetUserProcessTaskID(nullptr);
    EXPECT_EQ(APPLCOM_SendTimeShiftEndMsgToUserProcess(), 1);
    EXPECT_EQ(ORXAPP_EVENT_SendMessageToCtrlTask(nullptr), 1);
}

// Pseudo-key 258 opens the status message: never before the first indication, and never
// after a withdrawal, when it would show "Information" for a condition that has gone.
TEST_F(SendTest, CurrentStateIsShownOnlyForALiveIndication) {
    APPLCOM_SetControlTaskID(target_);
    // The first two rows are the marks for no indication yet and for a withdrawn one. Id 0 is a
    // live indication and must not be taken for "none".
    const struct {
        u16 current;
        bool posts;
    } cases[] = {{ORXAPP_EVENT_NONE, false}, {ORXAPP_EVENT_CLEARED, false}, {0, true}, {5, true}};
    for (const auto& c : cases) {
        ORXAPP_EVENT_SetCurrentEvent(c.current);
        EXPECT_EQ(ORXAPP_EVENT_DisplayCurrentState(), c.posts ? 0 : 1) << c.current;
        const std::vector<APPLCOM_Msg> got = Queued();
        ASSERT_EQ(got.size(), c.posts ? 1u : 0u) << c.current;
        if (c.posts) {
            EXPECT_EQ(got[0].code, 258u);
        }
    }
    // The current event is global and outlives the test, so it goes back to the state before any
    // indication.
    ORXAPP_EVENT_SetCurrentEvent(ORXAPP_EVENT_NONE);
}

TEST_F(SendTest, ApplicationPoolCountsEverySizeAsked) {
    const u32 total = ORXAPP_GetApplPoolTotal();
    void* a = ORXAPP_MemAlloc(100);
    // 1 << 30 is 1073741824 bytes, more than the pool can give, so the request fails but is still
    // added to the total.
    EXPECT_EQ(ORXAPP_MemAlloc(1u << 30), nullptr);
    EXPECT_EQ(ORXAPP_GetApplPoolTotal(), total + 100 + (1u << 30));
    // The live count follows blocks really handed out, so only the 100-byte one shows here.
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), live_ + 1);
    ORXAPP_MemFree(a);
    // Freeing null is accepted and must not move the live count, which TearDown compares with
    // live_.
    ORXAPP_MemFree(nullptr);
    APPLCOM_Msg red = {};
    red.code = 143;
    // Code 143 answers 1. Its neighbour 144 and a null message answer 0.
    EXPECT_EQ(APPLCOM_DecisionBasedOnRemoteSupport(&red), 1);
    red.code = 144;
    EXPECT_EQ(APPLCOM_DecisionBasedOnRemoteSupport(&red), 0);
    EXPECT_EQ(APPLCOM_DecisionBasedOnRemoteSupport(nullptr), 0);
}

}  // namespace
