// Edit fields (keys, masks, dates and times), progress bars.
#include <string>

#include "tests/gfx/control_fixture.h"

namespace {

// Describes an edit field with id 3 that covers x 100 to 299 and y 300 to 339. Date, time and
// masks are filled in for every style, so a case only picks the style. A date field then starts as
// 01.01.2024 and a time field without seconds as 12:30.
ORXGFX_CntrlDesc EditDesc(u32 style, u8 length = 4, const char* text = "") {
    ORXGFX_CntrlDesc d = ORXTEST_Desc(3, {100, 300, 200, 40}, style);
    d.ui4BgColour = 0xFF202020;
    d.ui4TextColour = 0xFFFFFFFF;
    d.stEdit.ui4FocusColour = 0xFF2060C0;
    d.stEdit.ui4CursorColour = 0xFFFFFF00;
    d.stEdit.pcText = text;
    d.stEdit.ui1Length = length;
    d.stEdit.ui1EmptyMask = '-';
    d.stEdit.ui1EnteredMask = '*';
    d.stEdit.ui1Separator = '.';
    d.stEdit.ui1Day = 1;
    d.stEdit.ui1Month = 1;
    d.stEdit.ui2Year = 2024;
    d.stEdit.ui1Hour = 12;
    d.stEdit.ui1Minute = 30;
    return d;
}

// Gives the tests the field's own text, mask and cursor. The cast is unchecked, so it may only be
// used on a control made by ORXGFX_CreateEditCtrl.
const ORXGFX_EditData* Data(const ORXGFX_Cntrl* c) { return static_cast<const ORXGFX_EditData*>(c->pvKindData); }

class EditTest : public ControlTest {};

TEST_F(EditTest, KeySequencesGiveTextAndCursor) {
    // Keys are character codes for digits, 26 for left and 27 for right. Typing 2, 5, 1, 2 over
    // 01.01.2024 fills positions 0 and 1, skips the separator at 2, fills 3 and 4, then skips 5,
    // which leaves the cursor at 6. In a plain field of four the cursor returns to 0 after the
    // fourth digit, so 5 replaces 1; with stop at end it rests at 4, behind the text.
    struct Case {
        const char* name;
        u32 style;
        u8 length;
        const char* initial;
        std::vector<u32> keys;
        const char* text;
        const char* mask;   // password fields
        int cursor;
    } cases[] = {
        {"date starts full with the cursor at 0", ORXGFX_EDIT_DATE, 0, "", {}, "01.01.2024", nullptr, 0},
        {"right from 1 skips the separator", ORXGFX_EDIT_DATE, 0, "", {27, 27}, "01.01.2024", nullptr, 3},
        {"left from 0 wraps to the end", ORXGFX_EDIT_DATE, 0, "", {26}, "01.01.2024", nullptr, 9},
        {"digits over a date jump separators", ORXGFX_EDIT_DATE, 0, "", {'2', '5', '1', '2'}, "25.12.2024", nullptr, 6},
        {"a fifth digit overwrites the first", 0, 4, "", {'1', '2', '3', '4', '5'}, "5234", nullptr, 1},
        {"with stop at end the fifth is ignored", ORXGFX_EDIT_STOP_AT_END, 4, "", {'1', '2', '3', '4', '5'}, "1234", nullptr, 4},
        {"non-digits change nothing", 0, 4, "", {'1', 'a', 13}, "1", nullptr, 1},
        {"password fields mask what is entered", ORXGFX_EDIT_PASSWORD, 4, "", {'4', '9'}, "49", "**--", 2},
        {"short time hour and minute", ORXGFX_EDIT_TIME24 | ORXGFX_EDIT_NO_SECONDS, 0, "", {'0', '7', '4'}, "07:40", nullptr, 4},
        {"initial text is cut to the field", 0, 3, "98765", {}, "987", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORXTEST_ResetUi();
        Ui([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
            // Date and time rows pass length 0 and still get their full text, since for these
            // styles the size follows from the format and not from the length.
            ORXGFX_CntrlDesc d = EditDesc(c.style, c.length, c.initial);
            // The default separator is the dot of the dates. The expected time 07:40 needs a
            // colon, and TIME24 is the only time style in this table.
            if (c.style & ORXGFX_EDIT_TIME24) d.stEdit.ui1Separator = ':';
            ORXGFX_Cntrl* f = ORXGFX_CreateEditCtrl(dlg, &d);
            // A failed ASSERT returns from this lambda only, so the loop still goes on with the
            // next case.
            ASSERT_NE(f, ORXGFX_EDIT_REFUSED);
            // The first draw gives the focus to the first control. The keys are sent to the
            // dialog, so the field has to have the focus before they can reach it.
            ORXGFX_DrawDialog(dlg);
            for (u32 k : c.keys) ORXGFX_KeyHandling(dlg, ORXGFX_CLASS_KEY_DOWN, k);
            EXPECT_STREQ(Data(f)->pcText, c.text);
            // Only the password row names a mask; the other rows leave it null and skip the check.
            if (c.mask) {
                EXPECT_STREQ(Data(f)->pcMask, c.mask);
            }
            EXPECT_EQ(Data(f)->i2Cursor, c.cursor);
        });
    }
}

TEST_F(EditTest, HookKeyCallGetsTheCursorBeforeTheKey) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc d = EditDesc(0, 4);
        ORXGFX_CreateEditCtrl(dlg, &d);
        ORXGFX_DrawDialog(dlg);
        // The first digit moves the cursor from 0 to 1. The calls it caused are then cleared, so
        // the last call left belongs to the second digit: it must carry 1, while the field's
        // cursor stands at 2 once that digit is entered.
        ORXGFX_KeyHandling(dlg, 4, '1');
        ORXTEST_HookCalls().clear();
        ORXGFX_KeyHandling(dlg, 4, '2');
        const std::vector<ORXTEST_HookCall>& calls = ORXTEST_HookCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().value, 1u);
        EXPECT_EQ(calls.back().id, 3u);
    });
}

TEST_F(EditTest, ParserFixesRangesAndCarries) {
    // The columns a, b, c are day, month, year or hour, minute, second. In 10:59:75 the 75 seconds
    // leave 15 and carry a minute, 59 + 1 leaves 0 and carries an hour, which gives 11:00:15. In
    // 11:75 the carry makes 12, which is 0 on a 12-hour clock. For 25:70:00 the result is hour 1,
    // not 25 + 1 wrapped at 24, which would be 2. Day 32 and month 13 both become 1 without a
    // carry into the year.
    struct Case { u32 style; char sep; const char* text; u32 a, b, c; bool date; } cases[] = {
        {ORXGFX_EDIT_TIME24, ':', "25:70:00", 1, 10, 0, false},
        {ORXGFX_EDIT_TIME12 | ORXGFX_EDIT_NO_SECONDS, ':', "11:75", 0, 15, 0, false},
        {ORXGFX_EDIT_TIME24, ':', "10:59:75", 11, 0, 15, false},
        {ORXGFX_EDIT_SHORT_DATE, '.', "32.13.99", 1, 1, 99, true},
        {ORXGFX_EDIT_DATE, '.', "24.12.2025", 24, 12, 2025, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ORXTEST_ResetUi();
        Ui([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
            ORXGFX_CntrlDesc d = EditDesc(c.style);
            // Must match the separator inside the case's text, which is a colon for times and a
            // dot for dates.
            d.stEdit.ui1Separator = static_cast<u8>(c.sep);
            ORXGFX_Cntrl* f = ORXGFX_CreateEditCtrl(dlg, &d);
            ORXGFX_SetCntrlText(f, reinterpret_cast<const u8*>(c.text), 0);
            if (c.date) {
                ORXGFX_EditDate date;
                ORXGFX_GetDateFromEditCntrl(f, &date);
                EXPECT_EQ(date.ui1Day, c.a);
                EXPECT_EQ(date.ui1Month, c.b);
                EXPECT_EQ(date.ui2Year, c.c);
            } else {
                ORXGFX_EditTime time;
                ORXGFX_GetTimeFromEditCntrl(f, &time);
                EXPECT_EQ(time.ui1Hour, c.a);
                EXPECT_EQ(time.ui1Minute, c.b);
                EXPECT_EQ(time.ui1Second, c.c);
            }
        });
    }
    ORXTEST_ResetUi();
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc d = EditDesc(ORXGFX_EDIT_TIME24);
        d.stEdit.ui1Separator = ':';
        ORXGFX_Cntrl* f = ORXGFX_CreateEditCtrl(dlg, &d);
        ORXGFX_SetCntrlText(f, reinterpret_cast<const u8*>("25:70:00"), 0);
        ORXGFX_EditTime raw;
        // This getter hands back the digits as they were typed, so a caller has to expect hour 25
        // or minute 70. ORXGFX_GetTimeFromEditCntrl is the one that brings them into range.
        ORXGFX_GetEnteredTimeValueFromEditCntrl(f, &raw);
        EXPECT_EQ(raw.ui1Hour, 25) << "without range fixes";
        EXPECT_EQ(raw.ui1Minute, 70);
    });
}

TEST_F(EditTest, SetTextIsCutToTheFieldAndResetsClear) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc d = EditDesc(ORXGFX_EDIT_PASSWORD, 4);
        ORXGFX_Cntrl* f = ORXGFX_CreateEditCtrl(dlg, &d);
        ORXGFX_SetCntrlText(f, reinterpret_cast<const u8*>("123456789"), 1);
        u8 buf[16];
        ORXGFX_GetCntrlText(f, buf);
        EXPECT_STREQ(reinterpret_cast<char*>(buf), "1234");
        // A reset empties the text but not the mask, which goes back to one empty sign per
        // position, here four.
        EXPECT_EQ(ORXGFX_ResetEditCntrlText(f), 0);
        EXPECT_STREQ(Data(f)->pcText, "");
        EXPECT_STREQ(Data(f)->pcMask, "----");
        // The dialog's own control is not an edit field, so the reset refuses it.
        EXPECT_EQ(ORXGFX_ResetEditCntrlText(dlg->pstOwnCntrl), ORX_BAD_PARAM);
        EXPECT_EQ(ORXGFX_CreateEditCtrl(nullptr, &d), ORXGFX_EDIT_REFUSED);
    });
}

TEST_F(EditTest, FocusedFieldShowsFocusColourAndCursor) {
    u32 unfocusedBg = 0, focusedBg = 0, cursor = 0;
    Ui([&] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc d1 = EditDesc(0, 4, "12");
        ORXGFX_Cntrl* a = ORXGFX_CreateEditCtrl(dlg, &d1);
        ORXGFX_CntrlDesc d2 = EditDesc(0, 4, "34");
        d2.ui2Id = 4;
        d2.stRect.y = 400;
        ORXGFX_CreateEditCtrl(dlg, &d2);
        ORXGFX_DrawDialog(dlg);   // the first control takes the focus
        // Both samples lie near the right end of the field and 2 pixels below its top, away from
        // the two digits, so they show background and not text.
        focusedBg = Px(295, 302);
        unfocusedBg = Px(295, 402);
        const ORXGFX_EditData* e = Data(a);
        (void)e;
        // The cursor bar sits under the character after "12", in the cursor colour.
        bool found = false;
        // Searches the left half of the field instead of one fixed point, so the test does not
        // depend on the glyph widths of the font.
        for (i32 y = 300; y < 340 && !found; ++y)
            for (i32 x = 100; x < 200 && !found; ++x) found = Px(x, y) == 0xFFFFFF00;
        cursor = found;
    });
    EXPECT_EQ(focusedBg, 0xFF2060C0u);
    EXPECT_EQ(unfocusedBg, 0xFF202020u);
    EXPECT_EQ(cursor, 1u);
}

ORXGFX_CntrlDesc ProgDesc(u16 maximum, u16 filled, u32 style = 0) {
    ORXGFX_CntrlDesc d = ORXTEST_Desc(5, {100, 100, 200, 20}, style);
    d.ui4BgColour = 0xFF303030;
    d.ui4TextColour = 0xFFFFFFFF;
    d.stProg.ui4FillColour = 0xFF00C000;
    d.stProg.ui2Maximum = maximum;
    d.stProg.ui2Filled = filled;
    return d;
}

TEST_F(EditTest, ProgressBarFillsItsShareAndLabelsThePercentage) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc d = ProgDesc(100, 50);
        ORXGFX_Cntrl* bar = ORXGFX_CreateProgBar(dlg, &d);
        ASSERT_NE(bar, ORXGFX_NO_CNTRL);
        ORXGFX_DrawDialog(dlg);
        // The bar covers x 100 to 299. Half of its 200 pixels is 100, so 199 is the last filled
        // column and 200 the first in the background colour.
        EXPECT_EQ(Px(199, 110), 0xFF00C000u) << "50 of 100 fills 100 of 200 pixels";
        EXPECT_EQ(Px(200, 110), 0xFF303030u);
        int textPixels = 0;
        // The scan starts 5 pixels right of the bar's end. The alpha byte is masked off, and
        // neither the fill (0x00C000) nor the bar's background (0x303030) would exceed the limit,
        // so only bright text pixels count.
        for (i32 y = 100; y < 120; ++y)
            for (i32 x = 305; x < 360; ++x) textPixels += (Px(x, y) & 0xFFFFFF) > 0x808080;
        EXPECT_GT(textPixels, 20) << "the label is drawn right of the bar";
        // The maximum itself is the highest accepted value. A valid change is drawn at once, as
        // the next pixel check finds the last column filled without another ORXGFX_DrawDialog.
        EXPECT_EQ(ORXGFX_SetFilledItems(bar, 101), ORX_BAD_PARAM);
        EXPECT_EQ(ORXGFX_SetFilledItems(bar, 100), 0);
        EXPECT_EQ(Px(299, 110), 0xFF00C000u);
        ORXGFX_CntrlDesc dup = ProgDesc(100, 0);
        EXPECT_EQ(ORXGFX_CreateProgBar(dlg, &dup), ORXGFX_NO_CNTRL) << "duplicate id";
        // Another dialog on top: the bar below changes nothing.
        ORXGFX_CntrlDesc top = ORXTEST_Desc(101, {0, 0, 10, 10});
        ORXGFX_CreateDialog(hVpHandle, &top, nullptr);
        EXPECT_EQ(ORXGFX_SetFilledItems(bar, 10), ORX_BAD_PARAM);
        EXPECT_EQ(static_cast<const ORXGFX_ProgBarData*>(bar->pvKindData)->ui2Filled, 100);
        // The item count of a virtual list is set through the same call; for a bar it sets the
        // maximum. Unlike ORXGFX_SetFilledItems it takes effect although another dialog lies on
        // top.
        ORXGFX_SetNoOfVirtItems(bar, 40);
        EXPECT_EQ(static_cast<const ORXGFX_ProgBarData*>(bar->pvKindData)->ui2Maximum, 40);
    });
}

}  // namespace
