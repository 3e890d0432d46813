// A whole dialog driven like a screen: a list of 200 rows scrolled and paged with keys, an
// edit field that takes digits, a progress bar that follows them, and a timer that closes the
// dialog. Every step is compared with a golden screenshot (ORXTEST_UPDATE_GOLDEN=1 rewrites).
#include <atomic>
#include <string>

#include "gfx/dialog_timers.h"
#include "support/wait_until.h"
#include "tests/gfx/control_fixture.h"

namespace {

constexpr u16 kListId = 1, kEditId = 2, kBarId = 3;
constexpr u32 kOkKey = 13;
// Allowed difference handed to each comparison with a golden screenshot.
constexpr int kTolerance = 8;

u32 ListRows(ORXGFX_Dlg*, u16, u32 row, u32, u32, u32, ORXGFX_VirtCell* cell) {
    // Rows count from 0 but are shown from 1, so row 0 reads "Service 001". The text is cut to the
    // size of the cell.
    snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "Service %03u", row + 1);
    cell->ui4Flags = 17;
    return 0;
}

// The screen's hook: OK moves to the edit field and starts the closing timer; digits fill the bar.
u32 DemoHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // OK is taken only from a key event whose value is -1, and digits below only from one with
    // another value and the edit field's id. Returning 1 sets OK apart from all other events,
    // which give 0.
    if (event == ORXGFX_EVT_KEY_DOWN && value == static_cast<uintptr_t>(-1) && param == kOkKey) {
        ORXGFX_SetFocusInId(dlg, kEditId, 1);
        ORXGFX_TimerStart(ORXGFX_TimerCreate(dlg, 400));
        return 1;
    }
    if (event == ORXGFX_EVT_KEY_DOWN && value != static_cast<uintptr_t>(-1) && id == kEditId && param >= '0' &&
        param <= '9') {
        // The bar follows the last digit and not the number typed: '4' sets 40, then '2' sets 20.
        ORXGFX_SetFilledItems(ORXGFX_GetCntrlHande(dlg, kBarId), static_cast<u16>((param - '0') * 10));
    }
    // The dialog is gone after this, so nothing below may use dlg.
    if (event == ORXGFX_EVT_TIMER) ORXGFX_DeleteDialog(dlg, 1, 0);
    return 0;
}

void OpenDemo() {
    ORXGFX_CntrlDesc d = ORXTEST_Desc(200, {60, 40, 600, 496});
    d.ui4BgColour = 0xFF1C2A3A;
    ORXGFX_Dlg* dlg = ORXGFX_CreateDialog(hVpHandle, &d, DemoHook);

    ORXGFX_CntrlDesc sd = ORXTEST_Desc(0, {0, 0, 10, 0});
    sd.ui4BgColour = 0xFF3A4A5A;
    sd.stScroll.ui4ThumbWidth = 6;
    sd.stScroll.ui4ThumbColour = 0xFFE0E0E0;
    // Made before the list, whose description needs the pointer to it.
    ORXGFX_Cntrl* bar = ORXGFX_CreateScrollCtrl(dlg, &sd);

    ORXGFX_CntrlDesc ld = ORXTEST_Desc(kListId, {20, 20, 540, 300}, ORXGFX_LIST_VIRTUAL | ORXGFX_LIST_SCROLL_BAR);
    ld.ui4BgColour = 0xFF24384C;
    ld.ui4TextColour = 0xFFFFFFFF;
    ld.stList.ui4FocusColour = 0xFFF0A020;
    ld.stList.ui4FocusTextColour = 0xFF000000;
    ld.stList.ui2Items = 200;
    ld.stList.ui2Columns = 1;
    // 28 and a gap of 2 make 30 pixels a row, so the 300 pixels of the list hold pages of ten.
    ld.stList.ui2RowHeight = 28;
    ld.stList.ui1RowGap = 2;
    // Static, so that the widths still exist if the list reads them through the pointer after this
    // function has returned.
    static const u16 widths[] = {540};
    ld.stList.pui2ColWidths = widths;
    ld.stList.pfVirtHandler = ListRows;
    ld.stList.pstScrollBar = bar;
    ld.stList.ui1ScrollGap = 6;
    ORXGFX_CreateListControl(dlg, &ld);

    ORXGFX_CntrlDesc ed = ORXTEST_Desc(kEditId, {20, 350, 160, 40}, ORXGFX_EDIT_HCENTER);
    ed.ui4BgColour = 0xFF404040;
    ed.ui4TextColour = 0xFFFFFFFF;
    ed.stEdit.ui4FocusColour = 0xFF206020;
    ed.stEdit.ui4CursorColour = 0xFFFFFF00;
    ed.stEdit.ui1Length = 4;
    ed.stEdit.ui1Spacing = 2;
    ORXGFX_CreateEditCtrl(dlg, &ed);

    ORXGFX_CntrlDesc pd = ORXTEST_Desc(kBarId, {20, 420, 300, 24});
    pd.ui4BgColour = 0xFF303030;
    pd.ui4TextColour = 0xFFFFFFFF;
    pd.stProg.ui4FillColour = 0xFF30C030;
    pd.stProg.ui2Maximum = 100;
    ORXGFX_CreateProgBar(dlg, &pd);
    // Comes last, when all the controls are there to be drawn.
    ORXGFX_DrawDialog(dlg);
}

class DemoDialogTest : public ControlTest {
protected:
    void ExpectScreen(const char* name) {
        // Keys and work are only posted, so the UI task has to catch up before its screen is
        // compared.
        ASSERT_TRUE(ORXTEST_SyncUi());
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchGolden(name, kTolerance, &why)) << why;
    }
};

TEST_F(DemoDialogTest, ListEditProgressAndClosingTimerStepByStep) {
    Ui(ORXTEST_ClearAllAreas);   // the logo area too: the screen depends on nothing before
    ORXTEST_PostToUi(OpenDemo);
    ExpectScreen("demo_start");
    for (u32 k : {25u, 25u, 25u, 169u, 169u}) ORXTEST_PostKey(k);
    ExpectScreen("demo_scrolled");
    u32 focusRow = 0;
    Ui([&] {
        ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, 200);
        // The row is in the upper 16 bits of the result and the shift drops the lower ones.
        focusRow = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, kListId)) >> 16;
    });
    EXPECT_EQ(focusRow, 20u) << "two pages of ten, focus on the first slot";
    // OK must come first, as it moves the focus to the edit field that takes the digits. It also
    // starts the closing timer, so the screen and the text below have to be read before that runs
    // out.
    for (u32 k : {kOkKey, u32('4'), u32('2')}) ORXTEST_PostKey(k);
    ExpectScreen("demo_edit");
    u8 text[8] = {};
    Ui([&] { ORXGFX_GetCntrlText(ORXGFX_GetCntrlHande(ORXGFX_GetDialogHandle(hVpHandle, 200), kEditId), text); });
    EXPECT_STREQ(reinterpret_cast<char*>(text), "42");
    u32 open = 1;
    // Asks every 20 ms for at most 5 seconds. The result of the wait is not used: open stays
    // non-zero if the dialog never closes, and the check below then fails.
    ORXTEST_WaitUntil(
        [&] {
            Ui([&] { open = ORXGFX_IsDialogActive(hVpHandle); });
            return open == 0;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(20));
    EXPECT_EQ(open, 0u) << "the timer closed the dialog";
    ExpectScreen("demo_closed");
}

}  // namespace
