// Common drawing: backgrounds, headers, the help bar, framed boxes, texts and signal bars.
#include <string.h>

#include <string>
#include <vector>

#include "gfx/common_drawing.h"
#include "gfx/images.h"
#include "tests/gfx/control_fixture.h"

namespace {

const u8* T(const char* s) { return reinterpret_cast<const u8*>(s); }

// A solid test picture of any size.
struct SolidImage {
    // The picture is one run of words: width, height, then w * h pixels, so 8 x 8 takes 66 words.
    // All are filled with the colour first and the two leading ones then overwritten.
    SolidImage(u32 w, u32 h, u32 colour) : words(2 + w * h, colour) {
        words[0] = w;
        words[1] = h;
    }
    // Points into words, so it holds only as long as this object lives and the vector is not
    // resized.
    const ORXGFX_Img* img() const { return reinterpret_cast<const ORXGFX_Img*>(words.data()); }
    std::vector<u32> words;
};

// The bounding box of the pixels of a colour in a region.
ORXGFX_Rect BoxOf(u32 colour, const ORXGFX_Rect& in) {
    // Start values that any hit replaces: the minimums lie beyond the screen and the maximums
    // before it. x1 still at -1 afterwards means that the colour was not found.
    i32 x0 = 10000, y0 = 10000, x1 = -1, y1 = -1;
    for (i32 y = in.y; y < in.y + in.height; ++y)
        for (i32 x = in.x; x < in.x + in.width; ++x)
            if (ORXGFX_GetPixel(hVpHandle, x, y, 0) == colour) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // Both ends are inclusive, hence the + 1: columns 62 to 92 give a width of 31. With no hit the
    // width is 0, which the callers test for.
    return x1 < 0 ? ORXGFX_Rect{0, 0, 0, 0} : ORXGFX_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

class CommonDrawingTest : public ControlTest {};

TEST_F(CommonDrawingTest, BackgroundSeparatorsOnlyAboveThreeHundredPixels) {
    SolidImage bg(8, 8, 0xFF000040);
    // The two heights on either side of the limit: 300 must draw no separators, 301 must draw
    // both.
    for (i32 height : {300, 301}) {
        u32 lower = 0, upper = 0;
        Ui([&] {
            ORXGFX_ClearScreen(hVpHandle, 0);
            const ORXGFX_Rect r = {0, 0, 720, height};
            ORXGENUI_DrawDialogBackground(&r, bg.img(), 0);
            // Row 500 lies far below a rectangle 301 high, and grey is still expected there: the
            // separators sit at fixed places on the screen, not relative to the rectangle.
            lower = Px(400, 500);
            upper = Px(400, 80);
        });
        const bool lines = height > 300;
        EXPECT_EQ(lower == ORXGENUI_GREY, lines) << height;
        EXPECT_EQ(upper == ORXGENUI_GREY, lines) << height;
    }
}

TEST_F(CommonDrawingTest, HeaderIsCentredInSixHundredPixelsWhateverTheWidth) {
    ORXGFX_Rect box{};
    Ui([&] {
        ORXGFX_ClearScreen(hVpHandle, 0);
        const ORXGFX_Rect r = {60, 10, 400, 60};
        ORXGENUI_DrawDlgHeaderTextAlone(T("Channel Edit"), &r, 0xFFFFFFFF, nullptr);
        // Searched over the full screen width, because text centred in 600 pixels may run past the
        // rectangle's right edge at 460.
        box = BoxOf(0xFFFFFFFF, {0, 0, 720, 100});
    });
    ASSERT_GT(box.width, 0);
    // Centring in the rectangle's own 400 would give 60 + 200 = 260; in 600 it gives 360. The 4
    // pixels allow for glyphs that do not fill their cells evenly.
    EXPECT_NEAR(box.x + box.width / 2, 60 + 300, 4);
}

TEST_F(CommonDrawingTest, HelpBarIconsShrinkByOnePointSixAndNothingForNoItems) {
    SolidImage icon(50, 50, 0xFFFF0000);
    const ORXGFX_Img* icons[] = {icon.img(), icon.img()};
    ORXGFX_Rect first{}, all{};
    u32 untouched = 1;
    Ui([&] {
        ORXGFX_ClearScreen(hVpHandle, 0);
        // The last argument is the number of items. With 0 the icons must be left alone although
        // the array is given.
        ORXGENUI_DrawHelpInfo(nullptr, icons, nullptr, ORXAPP_GetFontHandleBySize(0), 0, 0, 4, 10, 0);
        untouched = BoxOf(0xFFFF0000, {0, 480, 720, 96}).width == 0;
        ORXGENUI_DrawHelpInfo(nullptr, icons, nullptr, ORXAPP_GetFontHandleBySize(0), 0, 0, 4, 10, 2);
        // The first 100 columns hold only the first icon, as the second starts at 62 + 31 + 10 =
        // 103; the wider search then finds the end of both.
        first = BoxOf(0xFFFF0000, {0, 480, 100, 96});
        all = BoxOf(0xFFFF0000, {0, 480, 720, 96});
    });
    EXPECT_EQ(untouched, 1u);
    EXPECT_EQ(first.x, 62);
    EXPECT_EQ(first.y, 520);
    // 50 / 1.6 = 31.25, cut to 31.
    EXPECT_EQ(first.width, 31);
    EXPECT_EQ(first.height, 31);
    EXPECT_EQ(all.x + all.width, 62 + 31 + 10 + 31) << "the next item follows after the item gap";
}

TEST_F(CommonDrawingTest, FramedBoxFillsOnlyWithItsFlag) {
    SolidImage frame(24, 24, 0xFF00FF00);
    u32 insideFilled = 0, insideFrameOnly = 0;
    int noRect = -1;
    Ui([&] {
        const ORXGFX_Rect r = {100, 100, 200, 100};
        ORXGFX_ClearScreen(hVpHandle, 0);
        ORXGENUI_DrawRectangleWithIconBorder(&r, frame.img(), 0, 0xFF0000FF, 6, 1);
        insideFilled = Px(200, 150);
        ORXGFX_ClearScreen(hVpHandle, 0);
        ORXGENUI_DrawRectangleWithIconBorder(&r, frame.img(), 0, 0xFF0000FF, 6, 0);
        insideFrameOnly = Px(200, 150);
        // A null rectangle is accepted with 0 as the result. It comes last, when both pixels have
        // been read, so whatever it draws cannot disturb them.
        noRect = ORXGENUI_DrawRectangleWithIconBorder(nullptr, frame.img(), 0, 0, 0, 1);
    });
    EXPECT_EQ(insideFilled, 0xFF0000FFu);
    // The frame picture covers the middle of the box as well, so without the fill flag its green
    // shows there and not the cleared background.
    EXPECT_EQ(insideFrameOnly, 0xFF00FF00u);
    EXPECT_EQ(noRect, 0);
}

TEST_F(CommonDrawingTest, TextOfTheTableIsCutToSixtyTwoCharacters) {
    u32 id = 0;
    // Takes the first text over 62 characters. Here 0 stands for "none yet", so text 0 can never
    // be the one chosen.
    for (u32 i = 0; i < ORXAPP_STRING_COUNT && !id; ++i)
        if (strlen(ORXAPP_GetStringByID(i)) > 62) id = i;
    ASSERT_NE(id, 0u) << "the table holds a text longer than 62 characters";
    bool same = false;
    Ui([&] {
        const ORXGFX_Rect r = {0, 200, 720, 30};
        ORXGFX_Font font = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_12);
        ORXGFX_ClearScreen(hVpHandle, 0);
        ORXGENUI_DrawText(font, id, &r, 0xFFFFFFFF, 0, 17);
        std::vector<u32> viaTable;
        for (i32 x = 0; x < 720; ++x)
            for (i32 y = 200; y < 230; ++y) viaTable.push_back(Px(x, y));
        // Needed for the comparison to mean anything: if the first call drew more than 62
        // characters, the surplus would otherwise still be there in the second reading and both
        // would match.
        ORXGFX_ClearScreen(hVpHandle, 0);
        // Draws the same text directly with 62 as its limit. The whole strip of 720 x 30 pixels
        // has to match, so position, colour and font count as well as the length.
        ORXGFX_TextDraw(hVpHandle, font, T(ORXAPP_GetStringByID(id)), &r, 0xFFFFFFFF, 0, 17, 62);
        std::vector<u32> cut;
        for (i32 x = 0; x < 720; ++x)
            for (i32 y = 200; y < 230; ++y) cut.push_back(Px(x, y));
        same = viaTable == cut;
    });
    EXPECT_TRUE(same);
}

TEST_F(CommonDrawingTest, SignalBarTakesWhiteFillAndTheStatusPercentage) {
    Ui([] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
        ORXGFX_CntrlDesc d = ORXTEST_Desc(7, {100, 100, 200, 20});
        // Green and 40 differ from the white and 0 expected below, so both checks fail if the
        // update leaves the bar as it was.
        d.stProg.ui4FillColour = 0xFF00FF00;
        d.stProg.ui2Maximum = 100;
        d.stProg.ui2Filled = 40;
        ORXGFX_Cntrl* bar = ORXGFX_CreateProgBar(dlg, &d);
        ORXGFX_DrawDialog(dlg);
        EXPECT_EQ(ORXGENUI_UpdateSignalStrengthUIParams(dlg, 7), 0);
        const ORXGFX_ProgBarData* p = static_cast<const ORXGFX_ProgBarData*>(bar->pvKindData);
        EXPECT_EQ(p->ui4FillColour, ORXGENUI_WHITE);
        EXPECT_EQ(p->ui2Filled, 0) << "no demodulator status here: a cleared record";
        EXPECT_EQ(ORXGENUI_UpdateSignalQualityUIParams(dlg, 99), ORX_BAD_PARAM) << "no such bar";
    });
}

TEST_F(CommonDrawingTest, PopupsStayUpOrAreErasedAfterASecond) {
    struct Case { const char* name; int (*show)(); bool staysUp; } cases[] = {
        {"please wait", ORXGENUI_DrawPleaseWaitDialog, true},
        {"delete all", ORXGENUI_DrawDeleteAllDialogsMessage, true},
        {"database empty", ORXGENUI_ShowDataBaseEmptyMessage, false},
        {"no service", ORXGENUI_ShowNoServiceErrorMessage, false},
    };
    const ORXGFX_Rect screen = {0, 0, 720, 576};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        u32 during = 0, after = 0;
        Ui([&] {
            // A colour that no popup is expected to have at the probe, so that erasing is seen to
            // bring back what was there and not just to clear.
            ORXGFX_FillRectangle(hVpHandle, &screen, 0xFF123456, 0);
            c.show();
            // Read when the call has returned. The popups that stay are still white here; the
            // other two have shown themselves and gone within the call, so the background is
            // already back.
            during = Px(258, 251);
            // Called in all four cases: where nothing is up any more, it must leave the screen
            // unchanged.
            ORXGENUI_ErasePleaseWaitDialog(0);
            after = Px(258, 251);
        });
        if (c.staysUp) EXPECT_EQ(during, ORXGENUI_WHITE);
        else EXPECT_EQ(during, 0xFF123456u);
        EXPECT_EQ(after, 0xFF123456u);
    }
}

TEST_F(CommonDrawingTest, GoldenMenuScreen) {
    Ui([] {
        ORXTEST_ClearAllAreas();
        // Holds composition back until the unlock at the end, which then puts the finished menu on
        // the screen in one step.
        ORXGFX_LockVp(hVpHandle);
        ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, 0);
        ORXGENUI_DrawDlgHeaderTextAlone(T("Channel Edit"), nullptr, 0xFFFFFFFF, nullptr);
        ORXGENUI_DrawDlgHeaderTextAlone(nullptr, nullptr, 0, guacInfoIcon);
        const ORXGFX_Rect box = {120, 120, 480, 240};
        ORXGENUI_DrawRectangleWithIconBorder(&box, guacNewNFFocusIcon, 0, 0xFF203040, 8, 1);
        const ORXGFX_Rect text = {140, 150, 440, 30};
        ORXGENUI_DrawText(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), 199, &text, 0xFFFFFFFF, 0, 17);
        const ORXGFX_Rect band = {140, 300, 440, 30};
        ORXGENUI_DrawRectangle(&band, ORXGENUI_GREY);
        const ORXGFX_Img* icons[] = {guacOKIcon, guacBackIcon, guacExitIcon};
        // Text ids, matched to the icons by index. Both arrays need at least as many entries as
        // the count of 3 passed below.
        const u16 labels[] = {199, 207, 349};
        ORXGENUI_DrawHelpInfo(nullptr, icons, labels, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_12), 0, 0, 4, 16, 3);
        const ORXGFX_Rect screen = {0, 0, 720, 576};
        ORXGFX_UnLockVp(hVpHandle, &screen);
    });
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("common_menu", 8, &why)) << why;
}

}  // namespace
