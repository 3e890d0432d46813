// The one-second countdowns ticked by hand (the test's clock), the sleep expiry's power key
// through the real control-task filter and UI task, and the no-signal hooks.
#include "app/countdown_timers.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/control_task.h"
#include "db/user_settings.h"
#include "gfx/dialog.h"
#include "gfx/dialog_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "support/ui_harness.h"
#include "tests/gfx/control_fixture.h"

namespace {

// Codes passed to the expiry callback, in call order. It sits at namespace scope because the
// callback is a plain function that receives nothing but the code.
std::vector<u32> gExpiries;
void RecordExpiry(u32 code) { gExpiries.push_back(code); }

class CountdownTest : public ::testing::Test {
protected:
    // Every countdown is zeroed before a test because the timers live outside the fixture and
    // would carry over. The expiry list is cleared last, so anything recorded during this
    // preparation is dropped.
    void SetUp() override {
        ORXTEST_StartUi();
        ASSERT_EQ(ORXFUN_IRDTimerPrepare(RecordExpiry), 0u);
        ORXFUN_UpdateSleepTmr(0, 0);
        ORXFUN_UpdateIRDStandbyTmr(0, 0);
        ORXFUN_UpdateIRDStandbyWkupTmr(0, 0);
        ORXFUN_UpdateIRDInstantRecTmr(0);
        ORXAPP_UBSetBoxPowerOnStat(0);
        gExpiries.clear();
    }
    void TearDown() override {
        ORXAPP_UBSetBoxPowerOnStat(0);
        ORXFUN_IRDTimerPrepare(nullptr);
    }
    // One call counts as one second, so a test covers hours of countdown without waiting.
    static void Tick(int seconds) {
        for (int i = 0; i < seconds; ++i) ORXFUN_IRDTimerTick();
    }
};

TEST_F(CountdownTest, SleepChoicesAreStepsOfFifteenMinutes) {
    const struct {
        u32 choice;
        u32 mode;
        // The seconds are choice * 15 * 60, so 4 gives 3600 and 12 gives 10800. Choices 13 and 255
        // read back as off with a count of 0, not as the nearest valid step.
        u16 seconds;
    } cases[] = {{1, 1, 900}, {4, 4, 3600}, {12, 12, 10800}, {0, 0, 0}, {13, 0, 0}, {255, 0, 0}};
    for (const auto& c : cases) {
        ORXFUN_UpdateIRDSleepTmr(c.choice);
        EXPECT_EQ(ORXFUN_GetSleepTmrStatus(), c.mode) << c.choice;
        EXPECT_EQ(ORXFUN_GetIRDSleepTmrValue(), c.seconds) << c.choice;
    }
}

TEST_F(CountdownTest, ChoiceOneRunsOutAfterNineHundredSecondsOnce) {
    ORXFUN_UpdateIRDSleepTmr(1);
    Tick(1);
    EXPECT_EQ(ORXFUN_GetIRDSleepTmrValue(), 899);
    // 1 + 898 ticks leave one second of the 900. The callback must still be silent here and fire
    // on the very next tick, after which the status reads 0.
    Tick(898);
    EXPECT_EQ(ORXFUN_GetIRDSleepTmrValue(), 1);
    EXPECT_TRUE(gExpiries.empty());
    Tick(1);
    EXPECT_EQ(gExpiries, std::vector<u32>{ORXFUN_IRDTMR_SLEEP});
    EXPECT_EQ(ORXFUN_GetSleepTmrStatus(), 0u);
    Tick(5);
    EXPECT_EQ(gExpiries.size(), 1u);
}

TEST_F(CountdownTest, ChoosingOffWhileRunningClearsAtOnce) {
    ORXFUN_UpdateIRDSleepTmr(2);
    Tick(10);
    ORXFUN_UpdateIRDSleepTmr(0);
    EXPECT_EQ(ORXFUN_GetIRDSleepTmrValue(), 0);
    // Choice 2 is 1800 seconds, of which 1790 were left, so 2000 ticks would reveal a countdown
    // that had kept running.
    Tick(2000);
    EXPECT_TRUE(gExpiries.empty());
}

// The standby countdowns fire only while the box is on; the sleep one also in standby, so a
// sleep time that runs out there wakes the box as a power key does.
TEST_F(CountdownTest, PowerStateGatesTheStandbyCountdownsOnly) {
    const struct {
        u32 powerState;
        // Compared as a whole vector, so the order within one tick counts too: sleep, then
        // standby, then standby wake-up. Power state 0 is on and 1 is standby.
        std::vector<u32> expiries;
    } cases[] = {{0, {ORXFUN_IRDTMR_SLEEP, ORXFUN_IRDTMR_STANDBY, ORXFUN_IRDTMR_STANDBY_WAKEUP}},
                 {1, {ORXFUN_IRDTMR_SLEEP}}};
    for (const auto& c : cases) {
        gExpiries.clear();
        ORXAPP_UBSetBoxPowerOnStat(c.powerState);
        // All three are armed again for each case with the same count of 3, so they run out on the
        // same tick and only the power state decides which codes are recorded.
        ORXFUN_UpdateSleepTmr(1, 3);
        ORXFUN_UpdateIRDStandbyTmr(1, 3);
        ORXFUN_UpdateIRDStandbyWkupTmr(1, 3);
        Tick(3);
        EXPECT_EQ(gExpiries, c.expiries) << c.powerState;
        Tick(3);
        EXPECT_EQ(gExpiries, c.expiries) << "each countdown ends once";
    }
}

TEST_F(CountdownTest, InstantRecordCallsBackAtZeroAndWhileArmedAtZero) {
    ORXFUN_UpdateIRDInstantRecTmr(2);
    Tick(1);
    EXPECT_TRUE(gExpiries.empty());
    Tick(1);
    EXPECT_EQ(gExpiries, std::vector<u32>{ORXFUN_IRDTMR_INSTANT_REC});
    Tick(1);
    EXPECT_EQ(gExpiries.size(), 2u) << "still armed with a count of 0";
    // Unlike the sleep countdown, this one does not disarm itself on reaching zero: it calls back
    // on each further tick until it is updated with 0.
    ORXFUN_UpdateIRDInstantRecTmr(0);
    Tick(3);
    EXPECT_EQ(gExpiries.size(), 2u);
}

TEST_F(CountdownTest, NoSignalHooks) {
    EXPECT_EQ(ORXFUN_CreateNoSignalTimer(), 0u);
    const struct {
        u32 flag;
        u32 notified;
        u32 lockAfter;
    } cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 0, 0}, {0, 1, 1}, {1, 1, 1}};
    // Starts the lock at 1, which the first row then expects to find unchanged.
    ORXFUN_CallNoSignalProcess(1);
    for (const auto& c : cases) {
        ORXFUN_SetNoSignalBackgroundProcessFlag(c.flag);
        ORXFUN_CallNoSignalProcess(c.notified);
        EXPECT_EQ(ORXFUN_GetSignalLockState(), c.lockAfter) << c.flag << " " << c.notified;
        EXPECT_EQ(ORXFUN_GetNoSignalBackgroundProcessFlag(), c.flag);
    }
    ORXFUN_ProcessNoSignalTimer();
    EXPECT_EQ(ORXFUN_GetNoSignalBackgroundProcessFlag(), 1u) << "no timer, so nothing to process";
    // The last row left the flag at 1 and SetUp does not reset it, so it is put back here for
    // later tests.
    ORXFUN_SetNoSignalBackgroundProcessFlag(0);
}

TEST_F(CountdownTest, SleepTimerGroupWithoutATimerAnswersThree) {
    EXPECT_EQ(ORXFUN_SetSleepTimerParams(1, 2), 3u);
    EXPECT_EQ(ORXFUN_StartSleepTimer(), 3u);
    EXPECT_EQ(ORXFUN_StopSleepTimer(), 3u);
    EXPECT_EQ(ORXFUN_DeleteSleepTimer(), 0u);
}

// The sleep expiry's power key: the control task's filter closes what is open (not the
// automatic scan) and the key reaches the UI task directly.
class SleepExpiryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartControlTask();
        ORXTEST_ResetUi();
        // The hook log is cleared inside the UI task, the same task in which it is later read, so
        // the test thread does not touch it directly.
        ORXTEST_RunInUi([] { ORXTEST_HookCalls().clear(); });
    }
    void TearDown() override {
        ORXAPP_UBSetBoxPowerOnStat(0);
        ORXTEST_ResetUi();
    }
    // The power keys that reached the open dialog's hook and the dispatch.
    void Seen(int* atDialog, int* atDispatch) {
        *atDialog = *atDispatch = 0;
        ORXTEST_RunInUi([&] {
            for (const ORXTEST_HookCall& h : ORXTEST_HookCalls())
                *atDialog += h.event == ORXGFX_EVT_KEY_DOWN && h.param == 131 && h.value == static_cast<uintptr_t>(-1);
        });
        // Calls marked as exceptions are skipped, so just the key messages seen by the ordinary
        // dispatch are counted.
        for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls())
            *atDispatch += !c.exception && c.msg.msgClass == APPLCOM_CLASS_KEY_DOWN && c.msg.code == 131;
    }
};

TEST_F(SleepExpiryTest, PowerKeyClosesScreensButNotTheAutomaticScan) {
    const struct {
        const char* name;
        u32 top;
        u32 powerState;
        bool stillOpen;
        int atDialog;
        int atDispatch;
    } cases[] = {
        {"over the channel list", ORXDLG_CHANNEL_LIST, 0, false, 0, 1},
        {"during the automatic scan", ORXDLG_AUTO_SCAN, 0, true, 1, 0},
        {"in standby, past the standby filter", ORXGFX_NO_DLG_ID, 1, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ORXTEST_ResetUi();
        ORXTEST_RunInUi([] { ORXTEST_HookCalls().clear(); });
        if (c.top != ORXGFX_NO_DLG_ID) ORXTEST_RunInUi([&] { ORXTEST_OpenDialog(static_cast<u16>(c.top)); });
        ORXAPP_UBSetBoxPowerOnStat(c.powerState);
        // The expiry is raised directly instead of by ticking, after the dialog and the power
        // state are in place, since the filter's outcome depends on both.
        ORXFUN_IRDTMR_CallBack(ORXFUN_IRDTMR_SLEEP);
        // The key travels through other tasks, so the UI task has to catch up before the dialog
        // and the counters are looked at.
        ASSERT_TRUE(ORXTEST_SyncUi());
        u32 open = 0;
        ORXTEST_RunInUi([&] { open = ORXGFX_GetDialogHandle(hVpHandle, static_cast<u16>(c.top)) != nullptr; });
        // The standby row opens no dialog, so the handle lookup above says nothing for it and only
        // the two key counts are checked.
        if (c.top != ORXGFX_NO_DLG_ID) {
            EXPECT_EQ(open != 0, c.stillOpen);
        }
        int atDialog = 0, atDispatch = 0;
        Seen(&atDialog, &atDispatch);
        EXPECT_EQ(atDialog, c.atDialog);
        EXPECT_EQ(atDispatch, c.atDispatch);
        ORXAPP_UBSetBoxPowerOnStat(0);
    }
}

}  // namespace
