// The status road as the program wires it, in one process: the real event bus with the
// application's configuration and callback, the real control task, the UI task with the
// application's dispatch and the screens' entries, and a stand-in channel list (dialog 10).
// Events are posted as the tuner and the database post them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <mutex>
#include <utility>
#include <vector>

#include "app/app_timescale.h"
#include "app/control_task.h"
#include "app/event_bus.h"
#include "gfx/dialog.h"
#include "gfx/dialog_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/os/memory.h"
#include "screens/screen_registry.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"
#include "tests/gfx/control_fixture.h"

namespace {

using std::chrono::milliseconds;

// The bus's 200 ms passes, shortened before anything reads the factor.
constexpr unsigned kTimescale = 20;
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "20", 1) == 0;
constexpr milliseconds kBound(20000);
constexpr milliseconds kPass(ORX_MESSENGER_HANDLER_PAUSE_MS / kTimescale);

// Tuner and database events of the bus.
constexpr u32 kLocked = 0, kLockLost = 1, kDatabaseEmpty = 15, kDatabaseHolds = 16;

constexpr i32 kTextLeft = 70, kTextWidth = 580, kLineHeight = 24;
constexpr i32 kNoSignalTop = 263, kOtherTop = 193;

std::mutex gShownLock;
std::vector<std::pair<u32, u32>> gShownCalls;   // every (id, shown) the control task told the bus
int gNoticesAtStandIn = 0;                      // status messages that reached the stand-in

void RecordAndUpdate(u32 id, u32 shown) {
    {
        std::lock_guard<std::mutex> g(gShownLock);
        gShownCalls.emplace_back(id, shown);
    }
    ORX_MESSENGER_UpdateEvent(id, shown);
}

std::vector<std::pair<u32, u32>> ShownCalls() {
    std::lock_guard<std::mutex> g(gShownLock);
    return gShownCalls;
}

u32 StandInHook(ORXGFX_Vp*, ORXGFX_Dlg*, u16, uintptr_t, uintptr_t value, u32 event) {
    if (event == ORXGFX_EVT_USER_MSG && value != static_cast<uintptr_t>(-1)) {
        std::lock_guard<std::mutex> g(gShownLock);
        ++gNoticesAtStandIn;
    }
    return 0;
}

u32 TopDialog() { return ORXGFX_GetActiveDlgCtrlId(0); }

bool TextInLine(i32 top) { return ORXTEST_WhiteInk(ORXTEST_Screen(), kTextLeft, top, kTextWidth, kLineHeight).count > 20; }

class StatusRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kTimeScaled);
        ORXTEST_StartControlTask();
        ORXSCR_RegisterScreens();
        ORX_MESSENGER_InitParams params;
        ORXAPPL_BuildMessengerConfig(&params, ORXAPPL_MessengerSystemEventCallback);
        ASSERT_EQ(ORX_MESSENGER_Initialize(&params), ORX_MESSENGER_OK);
    }
    static void TearDownTestSuite() { ORX_MESSENGER_Shutdown(); }
    void SetUp() override {
        ASSERT_EQ(ORXAPP_TimeScale(), kTimescale);
        ORXCTL_AppOps ops = {};
        ops.pfMessengerUpdateEvent = RecordAndUpdate;
        ORXCTL_RegisterAppOps(&ops);
        ORXTEST_UseAppDispatch(true);
        baseline_ = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
        Clear();
    }
    void TearDown() override {
        Clear();
        ORXTEST_UseAppDispatch(false);
        ORXCTL_RegisterAppOps(nullptr);
        EXPECT_TRUE(ORXTEST_WaitUntil([this] { return ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL) == baseline_; }, kBound))
            << "application pool blocks leaked";
    }
    // Signal and services back, every box closed and the bus with nothing shown.
    void Clear() {
        ORX_Event_Notify(kLocked, 0);
        ORX_Event_Notify(kDatabaseHolds, 0);
        ASSERT_TRUE(ORXTEST_WaitUntil([] { return !ORX_MESSENGER_IsEventShown(0) && !ORX_MESSENGER_IsEventShown(5); },
                                      kBound));
        // The copies of the passes before the events drain before the screen is cleared.
        ORXTEST_LetTimePass(kPass * 3);
        ASSERT_TRUE(ORXTEST_SyncControl());
        ORXTEST_ResetUi();
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        std::lock_guard<std::mutex> g(gShownLock);
        gShownCalls.clear();
        gNoticesAtStandIn = 0;
    }
    static void OpenChannelListStandIn() {
        ASSERT_TRUE(ORXTEST_RunInUi([] {
            ORXGFX_CntrlDesc desc = ORXTEST_Desc(ORXDLG_CHANNEL_LIST, {100, 100, 200, 100});
            ORXGFX_DrawDialog(ORXGFX_CreateDialog(hVpHandle, &desc, StandInHook));
        }));
    }
    static bool ShownCallSeen(std::pair<u32, u32> call) {
        for (const auto& c : ShownCalls())
            if (c == call) return true;
        return false;
    }
    i32 baseline_ = 0;
};

// Under the channel list the lost signal only becomes current and is marked shown; once the
// signal is back its withdrawal is consumed by the control task: the bus hears (0, 1) then
// (0, 0), the current indication is 56, and neither the list nor the dispatch gets a message.
TEST_F(StatusRoadTest, WithdrawalUnderTheChannelListIsConsumedByTheControlTask) {
    OpenChannelListStandIn();
    ORX_Event_Notify(kLockLost, 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ShownCallSeen({0, 1}); }, kBound));
    ORX_Event_Notify(kLocked, 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ShownCallSeen({0, 0}); }, kBound));
    ORXTEST_LetTimePass(kPass * 5);   // passes in which a withdrawal would come again
    ASSERT_TRUE(ORXTEST_SyncControl());
    const std::vector<std::pair<u32, u32>> calls = ShownCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), std::make_pair(0u, 0u)) << "a withdrawal came after the flag was cleared";
    EXPECT_EQ(calls[calls.size() - 2], std::make_pair(0u, 1u));
    EXPECT_EQ(ORXAPP_EVENT_GetCurrentEvent(), ORXAPP_EVENT_CLEARED);
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_LIST);
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) EXPECT_NE(c.msg.source, APPLCOM_SRC_STATUS);
    std::lock_guard<std::mutex> g(gShownLock);
    EXPECT_EQ(gNoticesAtStandIn, 0);
}

// The repeated indication opens the box as soon as the channel list has gone.
TEST_F(StatusRoadTest, UnderAnotherDialogTheBoxWaitsUntilTheScreenIsFree) {
    OpenChannelListStandIn();
    ORX_Event_Notify(kLockLost, 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ShownCallSeen({0, 1}); }, kBound));
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_LIST);
    ASSERT_TRUE(ORXTEST_RunInUi([] { ORXGFX_DeleteDialog(gpstActiveDlg, 1, 0); }));
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return TopDialog() == ORXDLG_EVENT_MESSAGE; }, kBound));
    EXPECT_TRUE(ORXTEST_WaitUntil([] { return TextInLine(kNoSignalTop); }, kBound));
}

// The empty database's message outranks the lost signal: the open box is closed and opened
// again with the new text, and the bus's shown flag follows the text on the screen.
TEST_F(StatusRoadTest, ASecondIndicationReplacesTheText) {
    ORX_Event_Notify(kLockLost, 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return TopDialog() == ORXDLG_EVENT_MESSAGE && TextInLine(kNoSignalTop); },
                                  kBound));
    ORX_Event_Notify(kDatabaseEmpty, 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return TextInLine(kOtherTop); }, kBound));
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_EVENT_MESSAGE);
    EXPECT_FALSE(TextInLine(kNoSignalTop));
    EXPECT_EQ(ORXAPP_EVENT_GetCurrentEvent(), (u16)ORX_MESSENGER_IND_NO_SERVICE);
    EXPECT_TRUE(ORX_MESSENGER_IsEventShown(ORX_MESSENGER_IND_NO_SERVICE));
    EXPECT_FALSE(ORX_MESSENGER_IsEventShown(ORX_MESSENGER_IND_NO_SIGNAL));
}

}  // namespace
