// The confirmation box in the real UI task: its size rule, its answers to keys, the refusal it
// records for the software offer, and what it leaves on screen. Positions come from the box's
// own measures; goldens guard the rest of the look.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "app/av_settings.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/key_table.h"
#include "screens/menus/confirm_box.h"
#include "support/gfx_screen.h"
#include "modal_fixture.h"

namespace {

// The save question gives the smallest box: the golden test below expects it 320 wide at x 205, so
// its text must measure 260 or less.
constexpr u32 kShortQuestion = ORXSTR_DO_YOU_LIKE_TO_SAVE;   // "Do you Like To Save ?"

// Measures the string with the same text engine and the 17 font, so the layout test derives the
// box from the width the font really gives and not from a fixed number.
u32 TextWidth(u32 stringId) {
    const u8* text = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(stringId));
    u16 w = 0, h = 0;
    ORXGFX_GetTextWidthHeight(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), text, &w, &h, ORXGFX_GetTextLength(text));
    return w;
}

// The top byte is masked off, so opaque black and transparent black both count as undrawn.
bool Drawn(u32 argb) { return (argb & 0xFFFFFFu) != 0; }

// Columns of row `y` that hold anything but black (the cleared screen shows black).
std::pair<i32, i32> DrawnColumns(const std::vector<u32>& screen, i32 y) {
    // Both ends stay -1 when the row is black, and callers test `first` against -1 to prove a row
    // is empty. `right` is overwritten by each later drawn pixel, so black gaps inside the box
    // don't shorten the span. Row `y` must lie on the screen, as the index is not checked.
    i32 left = -1, right = -1;
    for (i32 x = 0; x < ORXGFX_SCREEN_WIDTH; ++x) {
        if (!Drawn(screen[y * ORXGFX_SCREEN_WIDTH + x])) continue;
        if (left < 0) left = x;
        right = x;
    }
    return {left, right};
}

// Middle of the white text's extent in the rectangle.
bool WhiteTextCentre(const std::vector<u32>& screen, const ORXGFX_Rect& r, double* cx, double* cy) {
    // The starting extents are beyond the far edges on one side and below zero on the other, so
    // the first white pixel replaces all four.
    i32 left = 720, right = -1, top = 576, bottom = -1;
    u32 n = 0;
    for (i32 y = r.y; y < r.y + r.height; ++y) {
        for (i32 x = r.x; x < r.x + r.width; ++x) {
            // Only pure white counts. The grey edge pixels of smoothed letters are left out of the
            // extent.
            if ((screen[y * ORXGFX_SCREEN_WIDTH + x] & 0xFFFFFFu) != 0xFFFFFFu) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            ++n;
        }
    }
    // Under 20 white pixels is taken as no text: the function returns false and leaves *cx and *cy
    // unwritten, so callers must assert the result before they use them.
    if (n < 20) return false;
    *cx = (left + right) / 2.0;
    *cy = (top + bottom) / 2.0;
    return true;
}

// Fixture for the box. The recorded refusal is kept outside the dialog, so it is cleared before
// and after a test; otherwise one refused offer would show up in the next test's check.
class ConfirmBoxScreenTest : public ModalBoxTest {
protected:
    void SetUp() override {
        ModalBoxTest::SetUp();
        ORXDB_SetUserOTARejectState(0);
    }
    void TearDown() override {
        ORXDB_SetUserOTARejectState(0);
        ModalBoxTest::TearDown();
    }
    // Opens the box and returns while it is still open. ORXAPP_CONFIRMDLG_Dialog gives its result
    // only when the box closes, so the caller presses keys first and then waits on the shared
    // answer.
    static std::shared_ptr<ORXTEST_ModalAnswer> Ask(u32 stringId, const ORXGFX_Rect* position = nullptr,
                                                    u32 clear = 0) {
        // The rectangle is copied into the closure, because the box can still be open after Ask
        // has returned. `placed` remembers whether there was a rectangle at all, so that null
        // still reaches the dialog as null.
        const ORXGFX_Rect where = position ? *position : ORXGFX_Rect{0, 0, 0, 0};
        const bool placed = position != nullptr;
        return ORXTEST_OpenModal([stringId, where, placed, clear] {
            return ORXAPP_CONFIRMDLG_Dialog(stringId, placed ? &where : nullptr, clear);
        });
    }
};

// The box is 320 wide up to a text width of 260, and text plus 60 beyond that. Its x is (630 -
// width) / 2 + 50: 261 gives 321 and 154 + 50 = 204, while 400 gives 460 and 85 + 50 = 135. In a
// given position a zero x or y keeps the default, and its width and height are ignored, as the
// 999s show.
TEST_F(ConfirmBoxScreenTest, WidthFollowsTheQuestionAndThePositionOverridesNonzeroWords) {
    struct Case {
        u32 textWidth;
        bool placed;
        ORXGFX_Rect position;
        ORXGFX_Rect box;
    };
    const Case cases[] = {
        {0, false, {}, {205, 208, 320, 160}},
        {260, false, {}, {205, 208, 320, 160}},
        {261, false, {}, {204, 208, 321, 160}},
        {400, false, {}, {135, 208, 460, 160}},
        {260, true, {0, 230, 0, 0}, {205, 230, 320, 160}},
        {261, true, {100, 0, 999, 999}, {100, 208, 321, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textWidth);
        const ORXGFX_Rect box = ORXAPP_CONFIRMDLG_BoxRect(c.textWidth, c.placed ? &c.position : nullptr);
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.y, c.box.y);
        EXPECT_EQ(box.width, c.box.width);
        EXPECT_EQ(box.height, c.box.height);
    }
}

// The focus starts on NO and an arrow in any direction moves it to the other answer, so an odd
// number of arrows before OK gives YES: UP, DOWN, RIGHT is three. The refusal is recorded only for
// NO on the upgrade question; leaving that box with BACK records nothing.
TEST_F(ConfirmBoxScreenTest, KeysGiveTheAnswerAndOnlyNoOnTheOfferRecordsARefusal) {
    struct Case {
        const char* name;
        u32 question;
        std::vector<u32> keys;
        u32 answer;
        u32 refused;
    };
    const Case cases[] = {
        {"OK answers NO at first", kShortQuestion, {ORX_VK_KEY_OK}, ORXAPP_CONFIRM_NO, 0},
        {"LEFT then OK answers YES", kShortQuestion, {ORX_VK_KEY_LEFT, ORX_VK_KEY_OK}, ORXAPP_CONFIRM_YES, 0},
        {"LEFT twice comes back to NO", kShortQuestion, {ORX_VK_KEY_LEFT, ORX_VK_KEY_LEFT, ORX_VK_KEY_OK},
         ORXAPP_CONFIRM_NO, 0},
        {"UP and DOWN move too", kShortQuestion, {ORX_VK_KEY_UP, ORX_VK_KEY_DOWN, ORX_VK_KEY_RIGHT, ORX_VK_KEY_OK},
         ORXAPP_CONFIRM_YES, 0},
        {"digits and colours are ignored", kShortQuestion, {ORX_VK_KEY_5, ORX_VK_KEY_RED, ORX_VK_KEY_INFO, ORX_VK_KEY_BACK},
         ORXAPP_CONFIRM_CANCELLED, 0},
        {"EXIT cancels", kShortQuestion, {ORX_VK_KEY_EXIT}, ORXAPP_CONFIRM_CANCELLED, 0},
        {"key 6 cancels", kShortQuestion, {6}, ORXAPP_CONFIRM_CANCELLED, 0},
        {"NO on the offer is a refusal", ORXSTR_UPGRADE_LATEST_SW, {ORX_VK_KEY_OK}, ORXAPP_CONFIRM_NO, 1},
        {"BACK on the offer is not", ORXSTR_UPGRADE_LATEST_SW, {ORX_VK_KEY_BACK}, ORXAPP_CONFIRM_CANCELLED, 0},
        {"YES on the offer is not", ORXSTR_UPGRADE_LATEST_SW, {ORX_VK_KEY_RIGHT, ORX_VK_KEY_OK}, ORXAPP_CONFIRM_YES, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run inside one fixture, so the state is cleared here too. Without it the
        // refusal of the first offer case would still be set in the two that follow.
        ORXDB_SetUserOTARejectState(0);
        auto answer = Ask(c.question);
        ASSERT_EQ(TopDialog(), (u32)ORXDLG_CONFIRM_BOX);
        for (u32 k : c.keys) ORXTEST_PressKeys({k});
        // The value is meaningful only once the dialog has returned, so this wait has to come
        // before the checks.
        ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
        EXPECT_EQ(answer->value.load(), c.answer);
        EXPECT_EQ(ORXDB_GetUserOTARejectState(), c.refused);
        EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    }
}

// A key code counts only when it comes in a key-down message. The same codes sent as a key-up or
// as a timer message must neither close the box nor move its focus.
TEST_F(ConfirmBoxScreenTest, OnlyKeyDownsAreKeys) {
    auto answer = Ask(kShortQuestion);
    // A key-up of OK, a dialog timer of no live timer and a user message carrying code 14.
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_OK, APPLCOM_CLASS_KEY_UP), 0);
    ASSERT_EQ(ORXTEST_PostMsg(ORXTEST_Msg(APPLCOM_CLASS_DLG_TIMER, ORX_VK_KEY_OK)), 0);
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_LEFT, APPLCOM_CLASS_KEY_UP), 0);
    // Waits until the UI task has worked through the posted messages. Without it `done` could be
    // false merely because they were still queued.
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_FALSE(answer->done.load());
    // The key-up of LEFT moved nothing: NO still has the focus.
    ORXTEST_PressKeys({ORX_VK_KEY_OK});
    // Had the key-up of LEFT moved the focus, this OK would have answered YES.
    ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
    EXPECT_EQ(answer->value.load(), ORXAPP_CONFIRM_NO);
}

// Only one box can be open. The second call runs inside the UI task and has to return its refusal
// straight away, while the first box stays open and still gets the keys.
TEST_F(ConfirmBoxScreenTest, ASecondBoxIsRefusedAtOnce) {
    auto first = Ask(kShortQuestion);
    u32 second = 0;
    ASSERT_TRUE(ORXTEST_RunInUi([&second] { second = ORXAPP_CONFIRMDLG_Dialog(kShortQuestion, nullptr, 0); }));
    EXPECT_EQ(second, ORXAPP_CONFIRM_NOT_OPENED);
    EXPECT_FALSE(first->done.load());
    ORXTEST_PressKeys({ORX_VK_KEY_EXIT});
    ASSERT_TRUE(ORXTEST_ModalAnswered(*first));
    EXPECT_EQ(first->value.load(), ORXAPP_CONFIRM_CANCELLED);
}

TEST_F(ConfirmBoxScreenTest, ShortAndWideBoxesStandWhereTheirWidthPutsThem) {
    struct Case {
        u32 question;
        const char* golden;
    };
    const Case cases[] = {
        {kShortQuestion, "confirm_box_short"},
        {ORXSTR_UPGRADE_LATEST_SW, "confirm_box_wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Clears what the previous case drew, since the checks below treat any pixel that isn't
        // black as part of this box.
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        const u32 width = TextWidth(c.question);
        // The size rule is worked out again here instead of asking ORXAPP_CONFIRMDLG_BoxRect, so
        // the drawn box is compared with independent figures.
        const i32 boxWidth = width > 260 ? (i32)width + 60 : 320;
        const i32 boxX = width > 260 ? (630 - boxWidth) / 2 + 50 : 205;
        auto answer = Ask(c.question);
        const std::vector<u32> screen = ORXTEST_Screen();
        // The frame spans the box exactly, from y 208 for 160 rows.
        const auto row = DrawnColumns(screen, 208 + 80);
        // Row 288 is halfway down the box. The right end is inclusive, hence the -1: a box 320
        // wide at 205 covers columns 205 to 524.
        EXPECT_EQ(row.first, boxX);
        EXPECT_EQ(row.second, boxX + boxWidth - 1);
        EXPECT_EQ(DrawnColumns(screen, 207).first, -1);
        EXPECT_EQ(DrawnColumns(screen, 208 + 160).first, -1);
        EXPECT_NE(DrawnColumns(screen, 208 + 159).first, -1);
        // The question is centred in its line (box x + 10, y + 20, width - 20, 40).
        double cx = 0, cy = 0;
        // For the short question the searched rectangle is 300 by 40 at (215, 228), whose middle
        // row is 248. The tolerances allow for letter shapes that don't fill their line evenly.
        ASSERT_TRUE(WhiteTextCentre(screen, {boxX + 10, 228, boxWidth - 20, 40}, &cx, &cy));
        EXPECT_NEAR(cx, boxX + boxWidth / 2.0, 3.0);
        EXPECT_NEAR(cy, 248.0, 4.0);
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchGolden(c.golden, 2, &why)) << why;
        // The box must be closed before the next pass, because a second one would be refused.
        ORXTEST_PressKeys({ORX_VK_KEY_EXIT});
        ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
    }
}

// With `clear` set, row 288 must be black after the answer; without it the row still starts at the
// box's left edge, 205.
TEST_F(ConfirmBoxScreenTest, ClearOnExitLeavesAnEmptyScreenOtherwiseTheBoxStays) {
    for (u32 clear : {1u, 0u}) {
        SCOPED_TRACE(clear);
        // Starts both passes from black, so whatever the row shows at the end comes from this
        // pass's box.
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        auto answer = Ask(kShortQuestion, nullptr, clear);
        ORXTEST_PressKeys({ORX_VK_KEY_OK});
        ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
        // Lets the UI task finish its queued work before the screen is read.
        ASSERT_TRUE(ORXTEST_SyncUi());
        const std::vector<u32> screen = ORXTEST_Screen();
        EXPECT_EQ(DrawnColumns(screen, 288).first, clear ? -1 : 205);
    }
}

}  // namespace
