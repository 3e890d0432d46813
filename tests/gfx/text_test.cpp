/*
 * Checks text measuring, fitting, cutting, wrapping and drawing on the main area, plus shapes,
 * images and the bounded memory copy. Most expected positions are derived from measured text
 * widths instead of fixed numbers, so they follow the font. The wrapping tests draw the same text
 * two ways, clear the areas in between and compare the pixels, while one test compares a whole
 * picture with a stored one. The drawing tests share the main area, which the fixture clears
 * before each of them.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "gfx/gfx_layer.h"
#include "gfx/images.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "support/gfx_screen.h"

namespace {

const u8* T(const char* s) { return reinterpret_cast<const u8*>(s); }

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartGfx();
        ORXTEST_ClearAllAreas();
    }
    ORXGFX_Font f17() { return gui4FontHdlEngSize16; }
    // Measures with the same font that the tests draw with, so a rectangle built from this width
    // fits the drawn text.
    u16 Width(const char* s) {
        u16 w = 0, h = 0;
        ORXGFX_GetTextWidthHeight(f17(), T(s), &w, &h, ORXGFX_GetTextLength(T(s)));
        return w;
    }
    // Rightmost column with any ink in the rows of r.
    int InkRight(const ORXGFX_Rect& r) {
        int right = -1;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = 0; x < 720; ++x)
                if (ORXGFX_GetPixel(hVpHandle, x, y, 0)) right = x > right ? x : right;
        return right;
    }
};

TEST_F(TextTest, PositionChecksAndLengths) {
    // An x of 720 is still accepted, and 721 is the first refused; a y of 577 is refused as well.
    // A position out of range gives 1, while a missing text gives -1.
    const ORXGFX_Rect at720 = {720, 10, 50, 20}, at721 = {721, 10, 50, 20}, y577 = {0, 577, 50, 20};
    EXPECT_EQ(ORXGFX_TextDraw(hVpHandle, f17(), T("A"), &at720, 0xFFFFFFFF, 0, 0, 1), 0);
    EXPECT_EQ(ORXGFX_TextDraw(hVpHandle, f17(), T("A"), &at721, 0xFFFFFFFF, 0, 0, 1), 1);
    EXPECT_EQ(ORXGFX_TextDraw(hVpHandle, f17(), T("A"), &y577, 0xFFFFFFFF, 0, 0, 1), 1);
    EXPECT_EQ(ORXGFX_TextDraw(hVpHandle, f17(), nullptr, &at720, 0xFFFFFFFF, 0, 0, 1), -1);
    // Two-byte text, low byte first: the byte order mark FF FE, the letter A as 41 00, then a zero
    // pair as the end. The mark counts as a character, so the length is 2 characters or 4 bytes,
    // without the end.
    const u8 wide[] = {0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00};
    EXPECT_EQ(ORXGFX_GetTextLength(wide), 2u);
    EXPECT_EQ(ORXGFX_GetTextLengthInBytes(wide), 4u);
    EXPECT_EQ(ORXGFX_GetTextLength(nullptr), 0u);
    EXPECT_EQ(Width("a\nb"), Width("ab")) << "a line feed takes no space";
}

TEST_F(TextTest, CutWithDotsOnlyWhenTheTextDoesNotFit) {
    const char* text = "Channel List";
    const i32 w = Width(text);
    // The same text is drawn once in a box of exactly its width and once in one 5 pixels narrower.
    // The boxes use separate rows, 10 to 39 and 60 to 89, so InkRight can measure each alone.
    const ORXGFX_Rect exact = {10, 10, w, 30};
    ORXGFX_TextDraw(hVpHandle, f17(), T(text), &exact, 0xFFFFFFFF, 0, 32 | 8, ORXGFX_GetTextLength(T(text)));
    const ORXGFX_Rect tight = {10, 60, w - 5, 30};
    ORXGFX_TextDraw(hVpHandle, f17(), T(text), &tight, 0xFFFFFFFF, 0, 32 | 8, ORXGFX_GetTextLength(T(text)));
    EXPECT_LT(InkRight(tight), tight.x + tight.width) << "the dots end before the right edge";
    // The full text must reach further right than the cut one; otherwise the exact fit would have
    // been cut as well.
    EXPECT_GT(InkRight(exact), InkRight(tight));
}

TEST_F(TextTest, FitCountCutsAtTheLastBlank) {
    // The box has room for the six characters of "abcd e", but stopping there would split the
    // second word. The count goes back to the blank and leaves it out, giving 4 for "abcd".
    const i32 w = Width("abcd e");
    const ORXGFX_Rect r = {0, 0, w, 30};
    u16 fw = 0, fh = 0;
    EXPECT_EQ(ORXGFX_GetNoOfCharFitInRect(f17(), T("abcd efgh"), &r, &fw, &fh, 9), 4u);
    const ORXGFX_Rect zero = {0, 0, 0, 0};
    EXPECT_EQ(ORXGFX_GetNoOfCharFitInRect(f17(), T("abc"), &zero, &fw, &fh, 3), 0u) << "zero width fits nothing";
}

TEST_F(TextTest, LengthBeyondTheTerminatorReadsNothingPastIt) {
    // The caller claims 4 characters although the text ends after the first. If B and C were
    // measured too, the width would be larger than that of "A" alone.
    char buf[4] = {'A', 0, 'B', 'C'};
    u16 w = 0, h = 0;
    ORXGFX_GetTextWidthHeight(f17(), T(buf), &w, &h, 4);
    EXPECT_EQ(w, Width("A"));
}

TEST_F(TextTest, GoldenSizesAndAlignments) {
    const u32 flags[3] = {1 | 16, 4 | 16, 2 | 16};
    ORXGFX_LockVp(hVpHandle);
    for (u32 size = 0; size < 4; ++size) {
        for (int a = 0; a < 3; ++a) {
            // The cells start at x = 20, 250 and 480 and at y = 20, 80, 140 and 200. The last row
            // ends at 250, above the shapes and images that start at 300, so nothing overlaps.
            const ORXGFX_Rect r = {20 + a * 230, 20 + static_cast<i32>(size) * 60, 220, 50};
            ORXGFX_DrawRectangle(hVpHandle, &r, 1, 0, 0, 0xFF808080, 0);
            ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(size), T("Auto Tune"), &r, 0xFFFFFFFF, 0, flags[a], 9);
        }
    }
    const ORXGFX_Rect round = {40, 300, 200, 80};
    ORXGFX_DrawRoundRectangle(hVpHandle, &round, 3, 1, 0, 0, 0xFFFFFFFF, 0xFF0050A0);
    const ORXGFX_Rect img = {300, 300, 102, 68};
    ORXGFX_DrawImage(guacLogo, hVpHandle, &img, ORXGFX_IMG_STRETCH, 20);
    const ORXGFX_Rect rec = {450, 300, 95, 41};
    ORXGFX_DrawImage(RecIcon, hVpHandle, &rec, ORXGFX_IMG_NATURAL, 20);
    const ORXGFX_Rect full = {0, 0, 720, 576};
    // The drawings are spread over the area, so the unlock names the full 720 by 576 rectangle. It
    // has to come before the picture is compared.
    ORXGFX_UnLockVp(hVpHandle, &full);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("text_shapes_images", 8, &why)) << why;
}

}  // namespace

namespace {

// The bounded copy into a buffer of `size` bytes followed by guard bytes that must stay.
// The main area's pixels inside a rectangle.
std::vector<u32> AreaPixels(const ORXGFX_Rect& r) {
    std::vector<u32> px;
    for (i32 y = r.y; y < r.y + r.height; ++y)
        for (i32 x = r.x; x < r.x + r.width; ++x) px.push_back(ORXGFX_GetPixel(hVpHandle, x, y, 0));
    return px;
}

// The wrapped forms share this signature, which lets one table of cases run them all.
typedef int (*WrapDraw)(ORXGFX_Vp*, ORXGFX_Font, const u8*, const ORXGFX_Rect*, u32, u32, u32, u32);

// Each wrapped form against single lines drawn where the text puts them: line boxes from
// (x + 6, y + 12), w - 24 wide, one line step apart (the rows of "l" and the form's gap).
TEST_F(TextTest, WrappedFormsPutTheirLinesWhereSingleLinesGo) {
    struct Case {
        const char* name;
        WrapDraw draw;
        const char* text;
        const char* fits;            // what the line box just holds
        std::vector<const char*> lines;
        i32 gap;
    } cases[] = {
        {"two words", ORXGFX_DrawMultiLineText, "abcd efgh", "abcd e", {"abcd", "efgh"}, 4},
        {"a word longer than the line", ORXGFX_DrawMultiLineText, "abcdefghij", "abcdef", {"abcdef", "ghij"}, 4},
        {"one character more per line", ORXGFX_DrawMultiLineTextTemp, "abcdefghij", "abcdef", {"abcdefg", "hij"}, 4},   // the seventh is cut at the edge
        {"too wide for one line: 6 pixels between lines", ORXGFX_DrawMultiLineTextAbv, "abcd efgh", "abcd e", {"abcd", "efgh"}, 6},
    };
    u16 lw = 0, lh = 0;
    ORXGFX_GetTextWidthHeight(f17(), T("l"), &lw, &lh, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taking off the 24 pixels of margin leaves a line box one pixel wider than the text in
        // fits. The wrap point thus follows the font's real widths.
        const ORXGFX_Rect rect = {40, 100, Width(c.fits) + 1 + 24, 120};
        ORXTEST_ClearAllAreas();
        ASSERT_EQ(c.draw(hVpHandle, f17(), T(c.text), &rect, 0xFFFFFFFF, 0, 0, ORXGFX_GetTextLength(T(c.text))), 0);
        const std::vector<u32> wrapped = AreaPixels(rect);
        // Without this second clearing, the wrapped text would still be there and hide a single
        // line drawn in the wrong place.
        ORXTEST_ClearAllAreas();
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // With rows 20 pixels high and a gap of 4, the second line would start at y = 100 + 12
            // + 24 = 136. The gap comes from the case, since one form spaces its lines by 6.
            const ORXGFX_Rect box = {rect.x + 6, rect.y + 12 + static_cast<i32>(i) * (lh + c.gap), rect.width - 24, 30};
            ORXGFX_TextDraw(hVpHandle, f17(), T(c.lines[i]), &box, 0xFFFFFFFF, 0, 72, ORXGFX_GetTextLength(T(c.lines[i])));
        }
        EXPECT_TRUE(AreaPixels(rect) == wrapped);
    }
}

TEST_F(TextTest, ATextThatFitsIsOneLineForTheWideForm) {
    const ORXGFX_Rect rect = {40, 100, 300, 40};
    // A text that fits takes no margins: the result must equal a plain draw with the same
    // rectangle and flags, not one moved by (6, 12).
    ASSERT_EQ(ORXGFX_DrawMultiLineTextAbv(hVpHandle, f17(), T("abcd efgh"), &rect, 0xFFFFFFFF, 0, 17, 9), 0);
    const std::vector<u32> once = AreaPixels(rect);
    ORXTEST_ClearAllAreas();
    ORXGFX_TextDraw(hVpHandle, f17(), T("abcd efgh"), &rect, 0xFFFFFFFF, 0, 17, 9);
    EXPECT_TRUE(AreaPixels(rect) == once);
    // A null text gives 2 here, unlike the plain draw, which gives -1.
    EXPECT_EQ(ORXGFX_DrawMultiLineTextAbv(hVpHandle, f17(), nullptr, &rect, 0xFFFFFFFF, 0, 17, 9), 2);
}

TEST_F(TextTest, TheDotFormDrawsWithoutChecksLocksOrComposition) {
    const ORXGFX_Rect rect = {100, 200, 200, 30};
    ORXGFX_TextDraw(hVpHandle, f17(), T("Dot"), &rect, 0xFFFFFFFF, 0, 17, 3);
    const std::vector<u32> drawn = AreaPixels(rect);
    ORXTEST_ClearAllAreas();
    // Taken after the clearing, so that any later difference on the screen can come from the draw
    // below alone.
    const std::vector<u32> before = ORXTEST_Screen();
    EXPECT_EQ(ORXGFX_DrawDotFP(hVpHandle, f17(), T("Dot"), &rect, 0xFFFFFFFF, 0, 17, 3), 0);
    EXPECT_TRUE(AreaPixels(rect) == drawn);
    EXPECT_EQ(hVpHandle->ui1LockCount, 0);
    EXPECT_TRUE(ORXTEST_Screen() == before) << "nothing composed";
    // The plain draw refuses this x with 1, as tested above; this form returns 0 for it. A missing
    // text or rectangle is still reported, by -1 and 2.
    const ORXGFX_Rect beyond = {721, 10, 50, 20};
    EXPECT_EQ(ORXGFX_DrawDotFP(hVpHandle, f17(), T("A"), &beyond, 0xFFFFFFFF, 0, 0, 1), 0) << "no position checks";
    EXPECT_EQ(ORXGFX_DrawDotFP(hVpHandle, f17(), nullptr, &rect, 0xFFFFFFFF, 0, 0, 1), -1);
    EXPECT_EQ(ORXGFX_DrawDotFP(hVpHandle, f17(), T("A"), nullptr, 0xFFFFFFFF, 0, 0, 1), 2);
}

TEST(BoundedCopyTest, CopiesWhatFitsCutsLongerSourcesAndNeverWritesPastTheBuffer) {
    struct Case {
        u32 size;
        const char* src;
        u32 length;
        const char* expected;   // the buffer afterwards (size bytes; "" for all zero)
        bool touched;           // whether the buffer was zeroed at all
    } cases[] = {
        {8, "abc", 4, "abc", true},
        {8, "abcdefg", 8, "abcdefg", true},           // exactly fits with its terminator
        {8, "abcdefghijkl", 13, "abcdef", true},      // cut to size - 2
        {2, "abcdef", 7, "", true},                   // size - 2 is nothing
        {1, "abcdef", 7, "", true},                   // below 2: nothing copied, no wrap
        {0, "abc", 4, nullptr, false},
        {8, "abc", 0, nullptr, false},
        {8, nullptr, 4, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " length " << c.length);
        u8 buffer[16];
        // The fill value differs from zero and from the source letters, so a byte that was zeroed
        // can be told from one left alone.
        memset(buffer, 0x5A, sizeof buffer);
        ORXGEN_MemCopySrcToDest(buffer, c.size, c.src, c.length);
        // Everything from size onwards acts as a guard. For size 0 that is the whole buffer.
        for (u32 i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0x5A) << "byte " << i;
        if (!c.touched) {
            EXPECT_EQ(buffer[0], 0x5A);
            // These cases have no expected text, so the loop must go on before strlen would read a
            // null pointer.
            continue;
        }
        const size_t n = strlen(c.expected);
        EXPECT_EQ(0, memcmp(buffer, c.expected, n));
        // Checks the terminator and the rest of the buffer. For "abc" in 8 bytes, bytes 3 to 7
        // must be zero.
        for (u32 i = (u32)n; i < c.size; ++i) EXPECT_EQ(buffer[i], 0) << "byte " << i;
    }
    ORXGEN_MemCopySrcToDest(nullptr, 8, "abc", 4);   // a missing destination is no fault
}

}  // namespace
