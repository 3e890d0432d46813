// The event message dialog in the real UI task behind the real control task: where its text
// lies for each indication, what it tells the status bus, and its answers to status messages
// and keys. Layout checks come from the box's own measures; goldens guard the rest.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "app/app_timescale.h"
#include "app/control_task.h"
#include "app/event_bus.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "platform/os/memory.h"
#include "screens/viewing/event_message.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"

namespace {

constexpr i32 kTextLeft = 70, kTextWidth = 580;
constexpr i32 kNoSignalTop = 263, kOtherTop = 193;
constexpr i32 kLineHeight = 24;   // one line of the 17-pixel font

// White pixels of the composed screen in the line that starts at `top`, inside the text rectangle.
ORXTEST_Ink InkInLine(const std::vector<u32>& screen, i32 top) {
    return ORXTEST_WhiteInk(screen, kTextLeft, top, kTextWidth, kLineHeight);
}

u32 LiveApplBlocks() { return (u32)ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL); }

// A status payload as the messenger's callback copies it.
APPLCOM_Msg StatusMsg(u32 id, bool withdrawn) {
    ORX_MESSENGER_EventInfo info = {};
    info.ui4Id = id;
    info.ui4MsgWord = (withdrawn ? 1u << ORX_MESSENGER_CLEARED_SHIFT : 0u) | ORX_MESSENGER_MSG_VALUE;
    void* copy = ORXAPP_MemAlloc(sizeof info);
    memcpy(copy, &info, sizeof info);
    return ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_STATUS, reinterpret_cast<uintptr_t>(copy));
}

class EventMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartControlTask();
        ORXCTL_AppOps ops = {};
        ops.pfMessengerUpdateEvent = ORX_MESSENGER_UpdateEvent;
        ORXCTL_RegisterAppOps(&ops);
        Reset();
        baseline_ = LiveApplBlocks();
    }
    void TearDown() override {
        Reset();
        EXPECT_EQ(LiveApplBlocks(), baseline_) << "application pool blocks leaked";
        ORXCTL_RegisterAppOps(nullptr);
    }
    void Reset() {
        ASSERT_TRUE(ORXTEST_SyncControl());
        ORXTEST_ResetUi();
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        for (u32 id = 0; id < ORX_MESSENGER_SLOTS; ++id) ORX_MESSENGER_UpdateEvent(id, 0);
        ORXAPP_EVENT_SetCurrentEvent(ORXAPP_EVENT_NONE);
    }
    // Opens the box as the dispatch does on pseudo-key 258, for `current`.
    void Open(u16 current) {
        ORXAPP_EVENT_SetCurrentEvent(current);
        u32 rc = 99;
        ASSERT_TRUE(ORXTEST_RunInUi([&rc] { rc = ORXAPP_EVENTMSG_Dlg(); }));
        ASSERT_EQ(rc, 0u);
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_EVENT_MESSAGE);
    }
    static bool KeyReachedDispatch(u32 key) {
        for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
            if (!c.exception && c.msg.msgClass == APPLCOM_CLASS_KEY_DOWN && c.msg.code == key) return true;
        }
        return false;
    }
    u32 baseline_ = 0;
};

TEST_F(EventMessageTest, NoSignalSitsLowerThanTheOtherTexts) {
    struct Case {
        u16 event;
        i32 textTop, emptyTop;
        const char* golden;
    };
    const Case cases[] = {
        {ORX_MESSENGER_IND_NO_SIGNAL, kNoSignalTop, kOtherTop, "event_message_no_signal"},
        {ORX_MESSENGER_IND_NO_SERVICE, kOtherTop, kNoSignalTop, "event_message_no_service"},
        {ORX_MESSENGER_IND_HD_CHANNEL, kOtherTop, kNoSignalTop, "event_message_hd_channel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        Reset();
        Open(c.event);
        const std::vector<u32> screen = ORXTEST_Screen();
        const ORXTEST_Ink text = InkInLine(screen, c.textTop);
        EXPECT_GT(text.count, 20u);
        EXPECT_NEAR(text.Centre(), 360.0, 3.0);
        EXPECT_EQ(InkInLine(screen, c.emptyTop).count, 0u);
        // One line high: nothing white right below it.
        EXPECT_EQ(InkInLine(screen, c.textTop + kLineHeight).count, 0u);
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchGolden(c.golden, 2, &why)) << why;
    }
}

TEST_F(EventMessageTest, NotOpenedOverAnotherDialog) {
    ORXAPP_EVENT_SetCurrentEvent(0);
    u32 rc = 0;
    ASSERT_TRUE(ORXTEST_RunInUi([&rc] {
        ORXAPP_EVENTMSG_Dlg();
        rc = ORXAPP_EVENTMSG_Dlg();
    }));
    EXPECT_EQ(rc, (u32)ORXDLG_EVENT_MESSAGE);
}

TEST_F(EventMessageTest, MarksTheEventItShowsAndClearsThatOneAtExit) {
    Open(ORX_MESSENGER_IND_NO_SIGNAL);
    EXPECT_EQ(ORX_MESSENGER_IsEventShown(0), 1u);
    // The control task made another indication current while the box still shows "No Signal".
    ORXAPP_EVENT_SetCurrentEvent(ORX_MESSENGER_IND_NO_SERVICE);
    ORXTEST_ResetUi();
    EXPECT_EQ(ORX_MESSENGER_IsEventShown(0), 0u);
    EXPECT_EQ(ORX_MESSENGER_IsEventShown(5), 0u);
}

TEST_F(EventMessageTest, WithdrawalClosesTheBoxAndLeavesTheScreenAsBefore) {
    const std::vector<u32> before = ORXTEST_Screen();
    Open(ORX_MESSENGER_IND_NO_SIGNAL);
    // A repeat of the shown indication changes nothing.
    ASSERT_EQ(ORXTEST_PostToControl(StatusMsg(0, false)), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_EVENT_MESSAGE);
    ASSERT_EQ(ORXTEST_PostToControl(StatusMsg(0, true)), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(ORXAPP_EVENT_GetCurrentEvent(), ORXAPP_EVENT_CLEARED);
    EXPECT_EQ(ORX_MESSENGER_IsEventShown(0), 0u);
    EXPECT_EQ(ORXTEST_Screen(), before);
    // Cleared: nothing asks for the box again.
    EXPECT_FALSE(KeyReachedDispatch(ORX_VK_KEY_SHOW_EVENT_MSG));
}

TEST_F(EventMessageTest, AnotherIndicationClosesTheBoxAndAsksForItAgain) {
    Open(ORX_MESSENGER_IND_NO_SIGNAL);
    ORXTEST_TakeAppCalls();
    ASSERT_EQ(ORXTEST_PostToControl(StatusMsg(5, false)), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    ASSERT_TRUE(ORXTEST_SyncControl());   // the pseudo-key the box posted on its way out
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(ORXAPP_EVENT_GetCurrentEvent(), 5u);
    EXPECT_TRUE(KeyReachedDispatch(ORX_VK_KEY_SHOW_EVENT_MSG));
    Open(ORX_MESSENGER_IND_NO_SERVICE);
    const std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_GT(InkInLine(screen, kOtherTop).count, 20u);
    EXPECT_EQ(InkInLine(screen, kNoSignalTop).count, 0u);
}

TEST_F(EventMessageTest, UpWithAnEmptyDatabaseDoesNothing) {
    Open(ORX_MESSENGER_IND_NO_SERVICE);
    ORXTEST_TakeAppCalls();
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_UP), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_EVENT_MESSAGE);
    EXPECT_FALSE(KeyReachedDispatch(ORX_VK_KEY_CH_UP));
}

TEST_F(EventMessageTest, UpOnTheRunningBoxReachesTheDispatchAsChannelUp) {
    // The control task's closing rule shuts the box and rewrites the key before the box sees it.
    Open(ORX_MESSENGER_IND_NO_SIGNAL);
    ORXTEST_TakeAppCalls();
    ASSERT_EQ(ORXTEST_PostKeyToControl(ORX_VK_KEY_UP), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_TRUE(KeyReachedDispatch(ORX_VK_KEY_CH_UP));
    EXPECT_EQ(ORX_MESSENGER_IsEventShown(0), 0u);
}

}  // namespace

namespace {

// The bus's 200 ms passes, shortened before anything reads the factor, so 3,000 copies come
// in seconds.
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "200", 1) == 0;

std::atomic<u32> gCopies{0};

void CountingCallback(const ORX_MESSENGER_EventInfo* info, u32 userData) {
    ++gCopies;
    ORXAPPL_MessengerSystemEventCallback(info, userData);
}

// The whole status road on a lost signal: the bus's copies reach the control task through the
// application's callback while the box opens and closes, another dialog covers it and the
// control queue is full at times. Every copy's payload goes back into pool 9.
TEST_F(EventMessageTest, ThreeThousandNoSignalCopiesLeaveThePoolAtItsBaseline) {
    ASSERT_TRUE(kTimeScaled);
    ASSERT_EQ(ORXAPP_TimeScale(), 200u);
    gCopies = 0;
    ORX_MESSENGER_InitParams params;
    ORXAPPL_BuildMessengerConfig(&params, CountingCallback);
    ASSERT_EQ(ORX_MESSENGER_Initialize(&params), ORX_MESSENGER_OK);
    ORX_Event_Notify(1, 0);
    constexpr u32 kCopies = 3000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (u32 round = 0; gCopies < kCopies && std::chrono::steady_clock::now() < deadline; ++round) {
        ORXAPP_EVENT_SetCurrentEvent(0);
        ASSERT_TRUE(ORXTEST_RunInUi([round] {
            ORXAPP_EVENTMSG_Dlg();
            if (round % 2) {
                ORXGFX_CntrlDesc desc = {};
                desc.ui2Id = ORXDLG_CHANNEL_LIST;
                desc.stRect = {100, 100, 200, 100};
                desc.ui4DrawMode = 1;
                ORXGFX_DrawDialog(ORXGFX_CreateDialog(hVpHandle, &desc, nullptr));
            }
        }));
        // Unused codes fill the control queue until it refuses.
        for (int i = 0; i < 60 && ORXTEST_PostKeyToControl(200) == 0; ++i) {
        }
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); }));
    }
    ORX_MESSENGER_Shutdown();
    EXPECT_GE(gCopies.load(), kCopies);
    ASSERT_TRUE(ORXTEST_SyncControl());
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(LiveApplBlocks(), baseline_);
}

}  // namespace
