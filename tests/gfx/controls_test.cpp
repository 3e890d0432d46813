// The shared control steps: placement, linking, focus, deletion, messages and the ratio reducer.
#include "tests/gfx/control_fixture.h"

namespace {

class ControlsTest : public ControlTest {};

// A progress bar serves as the plainest control to place, link and focus. Its rectangle is
// relative to the dialog.
ORXGFX_Cntrl* Bar(ORXGFX_Dlg* dlg, u16 id, ORXGFX_Rect rect) {
    ORXGFX_CntrlDesc d = ORXTEST_Desc(id, rect);
    d.stProg.ui2Maximum = 10;
    return ORXGFX_CreateProgBar(dlg, &d);
}

TEST_F(ControlsTest, RatioReducer) {
    // Both numbers are divided by their greatest common divisor: 720 and 400 share 80, which
    // leaves 9 and 5. 7 and 11 share nothing and stay, and a zero first number gives 0 to 1.
    struct Case { u16 a, b, wantA, wantB; } cases[] = {
        {600, 20, 30, 1}, {0, 5, 0, 1}, {7, 11, 7, 11}, {720, 400, 9, 5}, {210, 210, 1, 1},
    };
    for (const Case& c : cases) {
        // Copies, because the reducer writes its result over its arguments and the messages still
        // need the originals.
        u16 a = c.a, b = c.b;
        ORXGFX_ReduceRatio(&a, &b);
        EXPECT_EQ(a, c.wantA) << c.a << "/" << c.b;
        EXPECT_EQ(b, c.wantB) << c.a << "/" << c.b;
    }
}

TEST_F(ControlsTest, PlacementIsAbsoluteAndClippedAtTheDialogsEdges) {
    Ui([] {
        ORXGFX_CntrlDesc dd = ORXTEST_Desc(100, {100, 100, 300, 200});
        ORXGFX_Dlg* dlg = ORXGFX_CreateDialog(hVpHandle, &dd, ORXTEST_RecordingHook);
        ORXGFX_Cntrl* wide = Bar(dlg, 1, {250, 10, 100, 20});
        // 100 + 250 = 350, and the dialog ends at 400, so 50 of the 100 pixels remain.
        EXPECT_EQ(wide->stRect.x, 350);
        EXPECT_EQ(wide->stRect.width, 50) << "cut at the dialog's right edge";
        ORXGFX_Cntrl* left = Bar(dlg, 2, {-20, 190, 40, 30});
        // 100 - 20 = 80 lies left of the dialog and is kept. The bottom is cut: from 290 to the
        // dialog's end at 300 leaves 10 of the 30 rows.
        EXPECT_EQ(left->stRect.x, 80) << "a control starting outside keeps its start";
        EXPECT_EQ(left->stRect.height, 10);
        ORXGFX_CntrlDesc bordered = ORXTEST_Desc(3, {10, 10, 50, 20}, ORXGFX_STYLE_BORDER);
        bordered.ui1BorderWidth = 2;
        ORXGFX_Cntrl* b = ORXGFX_CreateProgBar(dlg, &bordered);
        // The border of 2 moves the start to 100 + 10 + 2 = 112 and takes 2 from each side of the
        // width: 50 - 4 = 46.
        EXPECT_EQ(b->stRect.x, 112);
        EXPECT_EQ(b->stRect.width, 46) << "the border is drawn outside the control's own area";
    });
}

TEST_F(ControlsTest, DeletingAControlMovesTheFocusToTheOneBefore) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_Cntrl* a = Bar(dlg, 1, {10, 10, 50, 10});
        ORXGFX_Cntrl* b = Bar(dlg, 2, {10, 30, 50, 10});
        ORXGFX_Cntrl* c = Bar(dlg, 3, {10, 50, 50, 10});
        ORXGFX_SetFocus(a, 0, 0);
        EXPECT_EQ(ORXGFX_DeleteControl(c, 0), 0);
        EXPECT_EQ(ORXGFX_GetFocusInHndle(dlg), b) << "even when the deleted one was not focused";
        EXPECT_EQ(dlg->pstLastCntrl, b);
        EXPECT_EQ(ORXGFX_DeleteControl(nullptr, 0), ORX_BAD_PARAM);
        ORXGFX_SetFocusInId(dlg, 77, 1);
        EXPECT_EQ(ORXGFX_GetFocusInId(dlg), 2u) << "an unknown id changes nothing";
        // The dialog's own control carries the dialog's id, so a search for 100 finds it.
        EXPECT_EQ(ORXGFX_GetCntrlHande(dlg, 100), dlg->pstOwnCntrl);
        EXPECT_EQ(ORXGFX_GetCntrlHande(dlg, 9), nullptr);
    });
}

TEST_F(ControlsTest, FocusMovesSendLostThenGained) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        Bar(dlg, 1, {10, 10, 50, 10});
        Bar(dlg, 2, {10, 30, 50, 10});
        ORXGFX_DrawDialog(dlg);
        // Drops what building and drawing the dialog reported, so that only the two focus events
        // are counted.
        ORXTEST_HookCalls().clear();
        ORXGFX_SetFocusInId(dlg, 2, 1);
        const std::vector<ORXTEST_HookCall>& calls = ORXTEST_HookCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].event, (u32)ORXGFX_EVT_FOCUS_LOST);
        // No call here gave control 1 the focus: it has it as the first control of the dialog.
        EXPECT_EQ(calls[0].id, 1u);
        EXPECT_EQ(calls[1].event, (u32)ORXGFX_EVT_FOCUS_GAINED);
        EXPECT_EQ(calls[1].id, 2u);
    });
}

TEST_F(ControlsTest, MessageZeroToTheOwnControlDrawsTheDialog) {
    u32 before = 0, after = 0;
    Ui([&] {
        ORXGFX_CntrlDesc dd = ORXTEST_Desc(100, {100, 100, 50, 50});
        dd.ui4BgColour = 0xFF00AA00;
        ORXGFX_Dlg* dlg = ORXGFX_CreateDialog(hVpHandle, &dd, ORXTEST_RecordingHook);
        before = Px(120, 120);
        // Creating the dialog has drawn nothing yet, as the first reading shows; this message
        // alone brings the background.
        ORXGFX_SendDlgMessage(dlg, dlg->pstOwnCntrl, 0, 0);
        after = Px(120, 120);
    });
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(after, 0xFF00AA00u);
}

TEST_F(ControlsTest, DrawModeZeroWithoutCallbackDrawsNoBackground) {
    // Starts at a value the check refuses, so the test cannot pass if the work never ran.
    u32 px = 1;
    Ui([&] {
        ORXGFX_CntrlDesc dd = ORXTEST_Desc(100, {100, 100, 50, 50});
        dd.ui4BgColour = 0xFF00AA00;
        dd.ui4DrawMode = 0;
        ORXGFX_DrawDialog(ORXGFX_CreateDialog(hVpHandle, &dd, nullptr));
        px = Px(120, 120);
    });
    EXPECT_EQ(px, 0u);
}

}  // namespace
