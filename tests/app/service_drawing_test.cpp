// The service screens' drawing: the palette, the two origins and the empty rectangle.
#include "app/service_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/screen_ops.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/front_panel.h"
#include "support/gfx_screen.h"

namespace {

// Each test starts the graphics, wipes the areas, draws between the viewport's lock and unlock,
// and then reads the screen back as a flat vector of pixels. The checks therefore look at what
// reached the screen and not only at return codes.
class ServiceDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartGfx();
        ORXTEST_ClearAllAreas();
    }
    // The flag is global and outlives the fixture, so a test that left it at 1 would move the next
    // test's drawing to the other origin.
    void TearDown() override { bIsLoaderMenuActive.store(0); }
    // Draws inside an update bracket, then the screen as shown.
    template <typename Draw>
    static std::vector<u32> Shown(Draw draw) {
        ORXGEN_LockVp(hVpHandle);
        draw();
        ORXGEN_UnLockVp(hVpHandle, nullptr);
        return ORXTEST_Screen();
    }
    // Rows are 720 pixels long, so (60, 101) is element 101 * 720 + 60 = 72780. Nothing checks the
    // range, so callers must keep x and y on the screen.
    static u32 At(const std::vector<u32>& s, int x, int y) { return s[y * 720 + x]; }
};

TEST_F(ServiceDrawingTest, PaletteIndices) {
    const u32 expected[] = {0x00000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFF800000u, 0xFF000080u,
                            0xFF008000u, 0xFFFFFF00u, 0xFF008000u, 0xFF008000u, 0xFF008000u};
    for (u32 i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) EXPECT_EQ(ORX_GRAFX_GetColorIndex(i), expected[i]) << i;
}

TEST_F(ServiceDrawingTest, RectanglesAtTheActiveOrigin) {
    struct Case {
        u8 loaderActive;
        int x, y;
    };
    // The same call at (0, 0) must land at a different screen position for each flag value.
    const Case cases[] = {{0, 60, 101}, {1, 185, 213}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ORXTEST_ClearAllAreas();
        bIsLoaderMenuActive.store(c.loaderActive);
        const std::vector<u32> s = Shown([] { ORX_GRAFX_DrawRectangle(0, 0, 10, 10, 9); });
        EXPECT_EQ(At(s, c.x, c.y), 0xFF008000u) << "index 9 draws in 0xFF008000";
        EXPECT_EQ(At(s, c.x + 9, c.y + 9), 0xFF008000u);
        // Only the alpha byte is tested, so any colour drawn there would fail. A width of 10
        // covers offsets 0 to 9, which makes offset 10 the first one outside.
        EXPECT_EQ(At(s, c.x - 1, c.y) & 0xFF000000u, 0u);
        EXPECT_EQ(At(s, c.x + 10, c.y + 10) & 0xFF000000u, 0u);
    }
    ORXTEST_ClearAllAreas();
    EXPECT_EQ(ORX_GRAFX_DrawRectangle(0, 0, 0, 10, ORX_GRAFX_WHITE), 0);
    // The flag is still 1 from the last case, which is why the check below looks at (185, 213).
    const std::vector<u32> none = Shown([] { ORX_GRAFX_DrawRectangle(0, 0, 10, 0, ORX_GRAFX_WHITE); });
    EXPECT_EQ(At(none, 185, 213) & 0xFF000000u, 0u) << "width or height 0 draws nothing";
}

// Text at (0, 0) with the loader menu active lands in the 24-pixel box from (185, 213).
TEST_F(ServiceDrawingTest, TextAtTheLoaderMenusOrigin) {
    bIsLoaderMenuActive.store(1);
    const std::vector<u32> s = Shown([] { ORX_GRAFX_DrawText("MMMM", 0, 0, 1, 1, ORX_GRAFX_WHITE); });
    // The start values lie beyond the screen's edges, so a screen without ink leaves inkLeft at
    // 720 and fails the check against 185 + 24.
    int inkLeft = 720, inkTop = 576, inkBottom = -1;
    for (int y = 0; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            if ((At(s, x, y) & 0xFF000000u) == 0) continue;
            inkLeft = std::min(inkLeft, x);
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y);
        }
    }
    EXPECT_GE(inkLeft, 185);
    EXPECT_GE(inkTop, 213);
    EXPECT_LT(inkBottom, 213 + 24);
    EXPECT_LT(inkLeft, 185 + 24) << "the text starts in its box, not at a width given";
    EXPECT_EQ(ORX_GRAFX_DrawText(nullptr, 0, 0, 1, 1, ORX_GRAFX_WHITE), -1);
}

}  // namespace
