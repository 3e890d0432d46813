// The wake-up timer list and popup in the real UI task over a small stored database: the rows
// they show, what saving and deleting do to the table, the refusals (205, 119, 208), and
// goldens of the empty list, a list of three timers and the popup new and loaded, each with a
// check from the screen's own measures ("S.NO" in the header cell at 62, 106).
#include "screens/menus/wakeup_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/switch_fixture.h"
#include "app/user_dispatch.h"
#include "app/wakeup_actions.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/gfx_layer.h"
#include "gfx/list_controls.h"
#include "platform/hal/key_table.h"
#include "platform/os/memory.h"
#include "si/time_manager.h"
#include "support/gfx_screen.h"
#include "support/timer_ui.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"

namespace {

// Friday 7 January 2028, 12:00, as the box's clock (local offset 0).
constexpr u32 kNow = 1830859200u;
constexpr u32 kDay = 86400u;
u32 gPinAsked = 0, gConfirmAsked = 0, gConfirmAnswer = 1;

// Builds a daily service timer for a programme, an hour long unless told otherwise. The fields not
// set here stay zero, and the end is stored as a time, not as a length.
ORXWKTMR_TimerRec Daily(u16 prog, u32 start, u32 length = 3600) {
    ORXWKTMR_TimerRec r = {};
    r.ui4RepeatMode = ORXWKTMR_REPEAT_DAILY;
    r.ui2ProgNo = prog;
    r.ui2Lcn = prog;
    r.ui4Start = start;
    r.ui4End = start + length;
    return r;
}

// Each test runs the real list and popup over four stored services, with the clock set to kNow and
// the PIN and confirmation boxes replaced by functions that answer at once. Tests store timers
// directly, drive the screens with keys, then check the timer table, the cell texts and the
// goldens. The count of live memory blocks is taken at the start and has to be the same at the
// end.
class WakeupTimerScreenTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        ORXTEST_StartUiWithNoTimers();
        // Timer starts are built relative to kNow and the popup offers the current time, so the
        // clock is set before a screen opens.
        giSysTime = kNow;
        StoreFour();
        // Service 1 becomes the watched one. A new timer takes it as its programme, which the
        // saving test relies on.
        ASSERT_EQ(ORXFUN_ServiceSwitchHandling2SpecificService(0, 1), 0);
        gPinAsked = gConfirmAsked = 0;
        gConfirmAnswer = 1;
        // The structure is zeroed and one call filled in, so the other entries stay null.
        USERPROS_UpperCalls calls = {};
        calls.pfConfirmDialog = [](u32, const ORXGFX_Rect*, u32) {
            ++gConfirmAsked;
            return gConfirmAnswer;
        };
        ORXFUN_RegisterDispatchCalls(&calls);
        ORXGEN_UpperCalls upper = {};
        upper.pfPasswordDialog = [](u32, const ORXGFX_Rect*, u32) {
            ++gPinAsked;
            // The PIN box answers as if a valid PIN had been typed; what happens after it depends
            // on the confirmation alone.
            return ORXGEN_PIN_ANSWER_VALID;
        };
        ORXGEN_RegisterUpperCalls(&upper);
        // Clears what earlier screens left behind, because the goldens compare the picture.
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        // Taken after the setup and before a dialog opens, so blocks allocated by the setup do not
        // count against the screens.
        baseline_ = (u32)ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
    }
    void TearDown() override {
        // The UI is reset before the blocks are counted, so that a dialog still open at the end of
        // a test does not pass for a leak.
        ORXTEST_ResetUi();
        EXPECT_EQ((u32)ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), baseline_) << "details not freed";
        ORXFUN_RegisterDispatchCalls(nullptr);
        ORXGEN_RegisterUpperCalls(nullptr);
        // The timer table is global and would carry over into the next test.
        ORXWKTMR_DeleteAllWkTmr();
        giSysTime = 0;
        ForgetMemory();   // the next program's test finds no services
        SwitchTest::TearDown();
    }
    // The program runs with ORX_APP_TIMESCALE 200 (the event message's tests): the menu clock
    // would tick every 5 ms and keep the UI task busy, so it stops after its first drawing.
    static void OpenList() {
        // An ASSERT in this lambda leaves the lambda only. If the dialog did not open, the check
        // on the active dialog at the end still reports it to the test.
        ASSERT_TRUE(ORXTEST_RunInUi([] {
            ASSERT_EQ(ORXAPP_WKUPTIMER_Dialog(), 0u);
            ORXGEN_StopDateTimeInMenu();
        }));
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_WAKEUP_TIMER_LIST);
    }
    // Each key is handled completely before the next is posted, so a key that opens the popup has
    // done so before the following one arrives there.
    static void Keys(const std::vector<u32>& keys) {
        for (u32 k : keys) {
            ASSERT_EQ(ORXTEST_PostKey(k), 0);
            ASSERT_TRUE(ORXTEST_SyncUi());
        }
    }
    // Reads the text as the list control holds it, not from the pixels. Control 67 is the timer
    // list; rows and columns count from 0.
    static std::string Cell(u16 row, u16 col) {
        std::string text;
        EXPECT_TRUE(ORXTEST_RunInUi([&] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_WAKEUP_TIMER_LIST);
            u8 buf[ORXGFX_CELL_TEXT_SIZE] = {};
            ORXGFX_GetListCntrlText(ORXGFX_GetCntrlHande(dlg, 67), row, col, buf);
            text = reinterpret_cast<const char*>(buf);
        }));
        return text;
    }
    // Fields 72, 73 and 74 of the popup hold the date, the start time and the duration.
    static std::string Edit(u16 id) {
        std::string text;
        EXPECT_TRUE(ORXTEST_RunInUi([&] {
            u8 buf[64] = {};
            ORXGFX_GetCntrlText(ORXGFX_GetCntrlHande(ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_WAKEUP_TIMER_POPUP), id), buf);
            text = reinterpret_cast<const char*>(buf);
        }));
        return text;
    }
    // Puts the whole text into the field in place of typing it digit by digit. The caller still
    // sends OK to have the popup check and store it.
    static void SetEdit(u16 id, const char* text) {
        ASSERT_TRUE(ORXTEST_RunInUi([&] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_WAKEUP_TIMER_POPUP);
            ORXGFX_SetEditText(ORXGFX_GetCntrlHande(dlg, id), text);
        }));
    }
    static bool Golden(const char* name) {
        std::string why;
        const bool ok = ORXTEST_MatchGolden(name, 2, &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
    u32 baseline_ = 0;
};

// The start values lie outside the other end of the screen, so the first pixel found sets both
// edges. With no pixel found, left stays greater than right.
struct Ink {
    u32 count = 0;
    i32 left = 720, right = -1;
};

// Black pixels (the header's text colour) inside a rectangle.
Ink BlackIn(const std::vector<u32>& screen, i32 x0, i32 y0, i32 w, i32 h) {
    Ink ink;
    for (i32 y = y0; y < y0 + h; ++y) {
        for (i32 x = x0; x < x0 + w; ++x) {
            const u32 p = screen[y * ORXGFX_SCREEN_WIDTH + x];
            // A pixel counts as black when none of its three colour parts is above 0x10: 0x101010
            // counts, 0x111010 does not. The top byte is ignored.
            if (((p >> 16) & 0xFF) > 0x10 || ((p >> 8) & 0xFF) > 0x10 || (p & 0xFF) > 0x10) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    }
    return ink;
}

// Empty slots still have their numbered rows: index 0 shows "1" and index 31 shows "32". The mode
// reads "Off" and unused fields show a dash.
TEST_F(WakeupTimerScreenTest, EmptyListShowsOffRowsAndTheHeaderCells) {
    OpenList();
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(0, 1), "Off");
    EXPECT_EQ(Cell(31, 0), "32");
    EXPECT_EQ(Cell(0, 2), "-");
    EXPECT_EQ(Cell(0, 4), "-");
    // "S.NO" in black in the first header cell (62, 106, 60 x 34), centred in it.
    const Ink ink = BlackIn(ORXTEST_Screen(), 62, 106, 60, 34);
    EXPECT_GT(ink.count, 20u);
    // The cell's middle is 62 + 60 / 2 = 92. The mean of the outermost black pixels may lie up to
    // 3 pixels from it, and dividing by 2.0 keeps the half pixel.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 92.0, 3.0);
    Golden("wakeup_timer_list_empty");
    Keys({ORX_VK_KEY_EXIT});
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXGFX_NO_DLG_ID);
}

TEST_F(WakeupTimerScreenTest, ListShowsServiceTimersInSlotOrderWithWholeDurations) {
    ORXWKTMR_TimerRec a = Daily(2, kNow + kDay + 3600, 5400);
    // 100,000 s are 27 h, 46 min and 40 s. Cut to 16 bits they would be 34,464 s and show as
    // 09:34:24.
    ORXWKTMR_TimerRec b = Daily(4, kNow + 2 * kDay, 100000);   // longer than 16 bits hold
    ORXWKTMR_TimerRec rec = Daily(1, kNow + kDay);
    rec.ui4Type = ORXWKTMR_TYPE_RECORDING;
    ORXWKTMR_TimerRec c = Daily(1, kNow + 3 * kDay);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&a, 0), 0u);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&b, 1), 0u);
    // The recording timer goes into slot 16, away from the three service timers in slots 0 to 2.
    // The last timer is stored after it and still takes the third row, since rows follow the
    // slots.
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&rec, 16), 0u);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&c, 2), 0u);
    OpenList();
    // The start is a day and an hour after Friday noon, so the row shows the 8th at 13:00; 5,400 s
    // are an hour and a half.
    EXPECT_EQ(Cell(0, 1), "S2");
    EXPECT_EQ(Cell(0, 2), "08/01/2028");
    EXPECT_EQ(Cell(0, 3), "13:00");
    EXPECT_EQ(Cell(0, 4), "01:30:00");
    EXPECT_EQ(Cell(1, 1), "S4");
    EXPECT_EQ(Cell(1, 4), "27:46:40");   // 100,000 s, shown whole
    EXPECT_EQ(Cell(2, 1), "S1");
    EXPECT_EQ(Cell(3, 1), "Off");   // the recording timer is not listed
    Golden("wakeup_timer_list_three");
}

// A new timer is offered with the clock's date and time and a duration of 30 minutes.
TEST_F(WakeupTimerScreenTest, PopupOnAnEmptyRowOffersNowAndSavesNothingUnchanged) {
    OpenList();
    Keys({ORX_VK_KEY_OK});
    ASSERT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_WAKEUP_TIMER_POPUP);
    EXPECT_EQ(Edit(72), "07/01/2028");
    EXPECT_EQ(Edit(73), "12:00:00");
    EXPECT_EQ(Edit(74), "00:30:00");
    Golden("wakeup_timer_popup_new");
    Keys({ORX_VK_KEY_OK});   // mode Off unchanged: nothing
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_WAKEUP_TIMER_POPUP);
    // OK with the mode still at Off stores no timer and leaves the popup open; BACK then returns
    // to the list.
    EXPECT_EQ(WKUPFUN_GetTotalNoOfActiveTimers(0), 0u);
    Keys({ORX_VK_KEY_BACK});
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_WAKEUP_TIMER_LIST);
}

TEST_F(WakeupTimerScreenTest, SavingANewTimerStoresTheServiceKeysAndTheMode) {
    OpenList();
    // The first OK opens the popup on row 0, with its focus on the mode list. Two steps to the
    // right lead from Off to Daily.
    Keys({ORX_VK_KEY_OK, ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT});   // Daily
    SetEdit(73, "20:15:00");
    Keys({ORX_VK_KEY_OK});
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_WAKEUP_TIMER_LIST);
    const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[0];
    EXPECT_EQ(t.ui4RepeatMode, (u32)ORXWKTMR_REPEAT_DAILY);
    EXPECT_EQ(t.ui2ProgNo, 1u);   // the watched service
    // Eight hours and 900 s after noon is 20:15, the time entered. The length of 1,800 s is the 30
    // minutes the popup offered, left as it was.
    EXPECT_EQ(t.ui4Start, kNow + 8 * 3600 + 900);
    EXPECT_EQ(t.ui4End - t.ui4Start, 1800u);
    EXPECT_EQ(t.ui4Reserved, ORXWKTMR_KEYS(100, 1));
    // The list shows the new timer as soon as the popup has closed, with the seconds left out of
    // the start time.
    EXPECT_EQ(Cell(0, 3), "20:15");
}

// Both cases fail on the start time. 11:59 lies a minute before the clock; 20:00 is eight hours
// after noon, just where the stored daily timer starts. The mode is reached by counting RIGHT
// presses from Off, so 3 gives the weekly one.
TEST_F(WakeupTimerScreenTest, RefusalsKeepThePopupOpenWithTheUsersValues) {
    struct Case {
        const char* what;
        const char* time;
        bool dailyStored;
        u32 mode;   // RIGHT presses on the mode list
        const char* golden;
    };
    const Case cases[] = {
        {"a start a minute in the past: 205", "11:59:00", false, 1, "wakeup_timer_popup_205"},
        {"a weekly timer at a daily one's time: 119", "20:00:00", true, 3, "wakeup_timer_popup_119"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the screens closed and the table empty, since the case before ends
        // with its popup still open.
        ORXTEST_ResetUi();
        ORXWKTMR_DeleteAllWkTmr();
        if (c.dailyStored) {
            const ORXWKTMR_TimerRec d = Daily(2, kNow + 8 * 3600);
            ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&d, 0), 0u);
        }
        OpenList();
        // DOWN moves to the second row, which is empty in both cases. On the first row the popup
        // would load the stored daily timer in the second case.
        Keys({ORX_VK_KEY_DOWN, ORX_VK_KEY_OK});
        for (u32 i = 0; i < c.mode; ++i) Keys({ORX_VK_KEY_RIGHT});
        SetEdit(73, c.time);
        ASSERT_TRUE(ORXTEST_RunInUi([] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_WAKEUP_TIMER_POPUP);
            // The new time is drawn before the picture is copied. The next change on the screen is
            // then the message, and the golden shows the time as entered.
            ORXGFX_DrawEditCtrl(ORXGFX_GetCntrlHande(dlg, 73), ORXGFX_EDIT_DRAW_REDRAW);
        }));
        // The message stays up for a second with the UI task waiting: it is looked at meanwhile.
        const std::vector<u32> before = ORXTEST_Screen();
        // Posted without a sync, because a sync would return after the message had gone. The wait
        // watches the screen from the test's side.
        ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_OK), 0);
        EXPECT_TRUE(ORXTEST_WaitUntil([&before] { return ORXTEST_Screen() != before; }, std::chrono::seconds(3)));
        Golden(c.golden);
        // Now the key is allowed to finish. After that the popup has to be active again, with the
        // entered time in its field and the number of timers unchanged.
        ASSERT_TRUE(ORXTEST_SyncUi());
        EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_WAKEUP_TIMER_POPUP);
        EXPECT_EQ(Edit(73), c.time);
        EXPECT_EQ(WKUPFUN_GetTotalNoOfActiveTimers(0), c.dailyStored ? 1u : 0u);
    }
}

TEST_F(WakeupTimerScreenTest, EditingADailyTimerToOffDeletesItAndTheRestMoveUp) {
    const ORXWKTMR_TimerRec a = Daily(2, kNow + 3600), b = Daily(4, kNow + 7200);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&a, 0), 0u);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&b, 1), 0u);
    OpenList();
    Keys({ORX_VK_KEY_OK});
    EXPECT_EQ(Edit(74), "01:00:00");
    Golden("wakeup_timer_popup_loaded");
    // Loading the daily timer puts the mode list on Daily, so two steps to the left reach Off. OK
    // on an existing timer with that mode deletes it.
    Keys({ORX_VK_KEY_LEFT, ORX_VK_KEY_LEFT, ORX_VK_KEY_OK});   // Daily to Off
    EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_WAKEUP_TIMER_LIST);
    // The timer from slot 1 now sits in slot 0 and its old slot is empty. The table closes the
    // gap, so the list has no hole either.
    EXPECT_EQ(astNavDvbWkTmrInfo[0].ui2ProgNo, 4u);
    EXPECT_EQ(astNavDvbWkTmrInfo[1].ui4RepeatMode, 0u);
    EXPECT_EQ(Cell(0, 1), "S4");
    EXPECT_EQ(Cell(1, 1), "Off");
}

// GREEN deletes all timers and asks for the PIN before the confirmation; RED deletes the focused
// timer and asks for the confirmation alone. With an empty table neither box appears. The last
// three numbers of a case are the expected PIN boxes, confirmations and timers left.
TEST_F(WakeupTimerScreenTest, DeletionAsksAndRefusesWithoutTimers) {
    struct Case {
        const char* what;
        bool timers;
        u32 key;
        u32 answer;
        u32 pins, confirms, left;
    };
    const Case cases[] = {
        {"GREEN without timers: 208, no PIN box", false, ORX_VK_KEY_GREEN, 1, 0, 0, 0},
        {"RED without timers: 208", false, ORX_VK_KEY_RED, 1, 0, 0, 0},
        {"RED, YES: the focused one", true, ORX_VK_KEY_RED, 1, 0, 1, 1},
        {"RED, NO: kept", true, ORX_VK_KEY_RED, 0, 0, 1, 2},
        {"GREEN: PIN, then YES: all", true, ORX_VK_KEY_GREEN, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXTEST_ResetUi();
        ORXWKTMR_DeleteAllWkTmr();
        // The counters are cleared for each case, so the expected numbers do not add up over the
        // table.
        gPinAsked = gConfirmAsked = 0;
        gConfirmAnswer = c.answer;
        if (c.timers) {
            // Two timers tell the cases apart: RED leaves one after YES and two after NO, while
            // GREEN leaves none.
            const ORXWKTMR_TimerRec a = Daily(2, kNow + 3600), b = Daily(4, kNow + 7200);
            ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&a, 0), 0u);
            ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&b, 1), 0u);
        }
        OpenList();
        // One key is enough, because the replaced boxes answer within the call and the deletion is
        // over when the sync returns.
        Keys({c.key});
        EXPECT_EQ(gPinAsked, c.pins);
        EXPECT_EQ(gConfirmAsked, c.confirms);
        EXPECT_EQ(WKUPFUN_GetTotalNoOfActiveTimers(0), c.left);
    }
}

}  // namespace
