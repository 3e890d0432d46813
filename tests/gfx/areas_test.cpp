/*
 * Checks drawing into display areas, and their composition to the 720 x 576 screen, by reading
 * single pixels back. Px reads what an area itself holds, straight after a drawing call; ScreenAt
 * reads the composed screen, which the tests look at after an unlock. The areas are shared by the
 * tests, so the fixture starts the graphics and clears every area before each one. The handle
 * getters at the end need none of this and run without the fixture.
 */
#include <gtest/gtest.h>

#include "gfx/areas.h"
#include "gfx/gfx_layer.h"
#include "gfx/images.h"
#include "gfx/strings_fonts_popups.h"
#include "support/gfx_screen.h"

namespace {

const ORXGFX_Rect kScreen = {0, 0, 720, 576};

class AreasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartGfx();
        ORXTEST_ClearAllAreas();
    }
    u32 Px(i32 x, i32 y) { return ORXGFX_GetPixel(hVpHandle, x, y, 0xDEAD); }
    // Rows of 720 pixels back to back: (120, 120) is word 86520. Nothing checks the range, so x
    // must stay below 720 and y below 576.
    u32 ScreenAt(i32 x, i32 y) { return ORXTEST_Screen()[y * 720 + x]; }
};

TEST_F(AreasTest, LockCountBatchesCompositionUntilTheLastUnlock) {
    ORXGFX_LockVp(hVpHandle);
    ORXGFX_LockVp(hVpHandle);
    const ORXGFX_Rect box = {100, 100, 50, 50};
    ORXGFX_FillRectangle(hVpHandle, &box, 0xFF00FF00, 0);
    ORXGFX_UnLockVp(hVpHandle, &kScreen);
    // The mask drops the top byte, so only the colour of the composed pixel counts and not its
    // alpha.
    EXPECT_EQ(ScreenAt(120, 120) & 0xFFFFFF, 0u) << "first of two unlocks must not compose";
    ORXGFX_UnLockVp(hVpHandle, &kScreen);
    EXPECT_EQ(ScreenAt(120, 120) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(hVpHandle->ui1LockCount, 0);
}

TEST_F(AreasTest, LaterAreasBlendOverTheMainArea) {
    const ORXGFX_Rect box = {10, 10, 20, 20};
    ORXGFX_FillRectangle(hVpHandle, &box, 0xFF0000FF, 0);
    ORXGFX_FillRectangle(hVpWaterMarkHandle, &box, 0xFFFF0000, 0);
    // No lock comes before this unlock, yet it has to compose. It names only the main area, but
    // the box drawn in the other area must appear as well.
    ORXGFX_UnLockVp(hVpHandle, &kScreen);
    EXPECT_EQ(ScreenAt(15, 15) & 0xFFFFFF, 0xFF0000u);
    ORXGFX_FillRectangle(hVpWaterMarkHandle, &box, 0, 0);   // transparent again shows the main area
    ORXGFX_UnLockVp(hVpHandle, &kScreen);
    EXPECT_EQ(ScreenAt(15, 15) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(AreasTest, LinesFollowTheMidpointRulesAndStayInTheArea) {
    struct Case { i32 x1, y1, x2, y2; i32 probeX, probeY; bool set; } cases[] = {
        {10, 500, 710, 500, 710, 500, true},
        {10, 500, 710, 20, 400, 500, true},    // y2 < y1 comes out horizontal at y1
        {10, 10, 5, 20, 10, 10, true},         // x1 > x2 sets only the first point
        {10, 10, 5, 20, 5, 20, false},
        {600, 10, 900, 10, 719, 10, true},     // clipped at the right edge, no write outside
    };
    for (const Case& c : cases) {
        // Without the clearing, a pixel left by an earlier line could satisfy the probe of a later
        // case.
        ORXGFX_ClearScreen(hVpHandle, 0);
        ORXGFX_DrawLine(hVpHandle, c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFF);
        EXPECT_EQ(Px(c.probeX, c.probeY) == 0xFFFFFFFF, c.set) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGFX_DrawLine(hVpHandle, 10, 500, 710, 500, 0xFFFFFFFF);
    int count = 0;
    for (int x = 0; x < 720; ++x) count += Px(x, 500) == 0xFFFFFFFF;
    // Both end points are set: 710 - 10 + 1 = 701.
    EXPECT_EQ(count, 701);
}

TEST_F(AreasTest, RectangleBorderAndFill) {
    const ORXGFX_Rect r = {50, 50, 40, 30};
    ORXGFX_DrawRectangle(hVpHandle, &r, 2, 0, 0, 0xFFFF0000, 0xFF00FF00);
    // The box covers x 50 to 89 and y 50 to 79, so a border of 2 takes columns 50 and 51. This is
    // its inner column; (60, 60) lies inside and stays clear without the fill flag.
    EXPECT_EQ(Px(51, 60), 0xFFFF0000u);
    EXPECT_EQ(Px(60, 60), 0u);
    ORXGFX_DrawRectangle(hVpHandle, &r, 2, 1, 0, 0xFFFF0000, 0xFF00FF00);
    // First and last pixel inside the border: 50 + 2 = 52, then 50 + 40 - 3 = 87 and 50 + 30 - 3 =
    // 77.
    EXPECT_EQ(Px(52, 52), 0xFF00FF00u);
    EXPECT_EQ(Px(87, 77), 0xFF00FF00u);
}

TEST_F(AreasTest, RoundCornersOfAWideShortBoxStayInsideIt) {
    const ORXGFX_Rect r = {100, 200, 400, 20};
    ORXGFX_DrawRoundRectangle(hVpHandle, &r, 2, 1, 0, 0, 0xFFFFFFFF, 0xFF202020);
    // The box takes rows 200 to 219. Corners too tall for its 20 rows would spill above or below
    // it, so whole rows are searched there.
    for (int x = 0; x < 720; ++x) {
        EXPECT_EQ(Px(x, 199), 0u) << x;
        EXPECT_EQ(Px(x, 221), 0u) << x;
    }
    EXPECT_EQ(Px(300, 210), 0xFF202020u);
}

TEST_F(AreasTest, SavedRectanglePutBackRestoresPixelsExactly) {
    const ORXGFX_Rect r = {700, 560, 40, 40};   // reaches past the area: read clipped
    ORXGFX_FillRectangle(hVpHandle, &kScreen, 0x80112233, 0);
    ORXGFX_SavedImg* saved = ORXGFX_GetImage(hVpHandle, &r, 0, 0);
    ASSERT_NE(saved, nullptr);
    ORXGFX_FillRectangle(hVpHandle, &kScreen, 0xFFFFFFFF, 0);
    ORXGFX_PutImage(hVpHandle, saved, r.x, r.y);
    // The alpha 0x80 must come back too, so putting back copies and does not blend. Column 699,
    // just left of the saved part, keeps the white.
    EXPECT_EQ(Px(710, 570), 0x80112233u);
    EXPECT_EQ(Px(699, 570), 0xFFFFFFFFu);
    // The saved image outlives being put back, and the caller has to free it.
    EXPECT_EQ(ORXGFX_FreeImage(saved), 0);
    EXPECT_EQ(ORXGFX_PutImage(hVpHandle, nullptr, 0, 0), 2);
}

TEST_F(AreasTest, NaturalImageModeCentresByFlags) {
    const ORXGFX_Rect r = {100, 100, 100, 50};
    ORXGFX_DrawImage(guacScrambledIcon, hVpHandle, &r, ORXGFX_IMG_NATURAL, 20);
    // The icon leaves 80 x 30 of the 100 x 50 box free and half of that goes before it, so its
    // corner is at (140, 115); the neighbours to the left and above stay clear.
    EXPECT_NE(Px(140, 115), 0u);   // 20 x 20 at offsets (40, 15)
    EXPECT_EQ(Px(139, 115), 0u);
    EXPECT_EQ(Px(140, 114), 0u);
    EXPECT_EQ(ORXGFX_DrawImage(nullptr, hVpHandle, &r, 0, 0), 2);
    EXPECT_EQ(ORXGFX_DrawImage(ORXGFX_NO_IMG, hVpHandle, &r, 0, 0), 2);
}

TEST_F(AreasTest, RefusesBadHandlesAndTheTwentyFirstArea) {
    EXPECT_EQ(ORXGFX_FillRectangle(ORXGFX_NO_VP, &kScreen, 0, 0), 2);
    EXPECT_EQ(ORXGFX_LockVp(nullptr), 2);
    u16 w = 0;
    EXPECT_EQ(ORXGFX_GetVPWidhHeight(hVpHandle, &w, nullptr), 2);
    const ORXGFX_Rect small = {0, 0, 8, 8};
    // Starts from the areas that already exist, so no fixed number is assumed. The assertion must
    // leave the loop when a creation fails, since the count might then never reach the limit.
    while (gui1MaxVpCreated < ORXGFX_MAX_AREAS) {
        ORXGFX_Vp* area = ORXGFX_CreateDisplayArea(&small, 0);
        ASSERT_NE(area, ORXGFX_NO_VP);
        ORXGFX_ClearScreen(area, 0);   // new surfaces hold whatever the memory held
    }
    EXPECT_EQ(ORXGFX_CreateDisplayArea(&small, 0), ORXGFX_NO_VP);
    EXPECT_EQ(gui1MaxVpCreated, ORXGFX_MAX_AREAS);
}

TEST_F(AreasTest, MaskBlendMixesTintAndDestination) {
    const ORXGFX_Rect r = {0, 0, 4, 1};
    ORXGFX_FillRectangle(hVpHandle, &r, 0xFF000000, 0);
    const u8 mask[3] = {255, 0, 128};
    ORXGFX_BlitDesc d = {};
    d.stSrc = {0, 0, 3, 1};
    d.stDst = {0, 0, 3, 1};
    d.ui4SrcWidth = 3;
    d.ui4SrcHeight = 1;
    d.pvSrc = mask;
    d.ui4SrcColorType = ORXGFX_COLOR_A8_MASK;
    d.ui4Blend = 1;
    d.ui4Color = 0xFFFFFFFF;
    ASSERT_EQ(ORXGFX_BlitBuffer(hVpHandle, &d), 0);
    EXPECT_EQ(Px(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(1, 0), 0xFF000000u);
    // Mask 128 of 255 over black gives 255 * 128 / 255 = 128, which is 0x80 in each colour, while
    // the alpha stays full.
    EXPECT_EQ(Px(2, 0), 0xFF808080u);
    // Only the width changes in a description that has just worked, so the refusal can come from
    // nothing else.
    d.ui4SrcWidth = 0;
    EXPECT_EQ(ORXGFX_BlitBuffer(hVpHandle, &d), 2);
}

}  // namespace

namespace {

TEST(AreasHandleTest, VendorHandlesPassThroughUnchanged) {
    uintptr_t (*const getters[])(uintptr_t) = {ORXGFX_IF_GetSDLayerHandle, ORXGFX_IF_GetHD1LayerHandle,
                                               ORXGFX_IF_GetHD2LayerHandle, ORXGFX_IF_GetVPHandle,
                                               ORXGFX_IF_GetAVPartitionHandle, ORXGFX_IF_GetSDViewportHandle};
    // Bit 31 is set on purpose: going through a signed 32-bit type would change the value where
    // uintptr_t has 64 bits.
    for (auto get : getters) EXPECT_EQ(get(0x8000ABCDu), 0x8000ABCDu);
}

}  // namespace
