// The graphics layer's hand-blended glyph masks at the edges of an area: the part inside is
// drawn, nothing outside is written (a column past the right edge would land at the start of
// the next row, a row past the bottom outside the area's memory).
#include "gfx/gfx_layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/areas.h"
#include "gfx/strings_fonts_popups.h"
#include "support/gfx_screen.h"

namespace {

constexpr u32 kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
constexpr i32 kW = ORXGFX_SCREEN_WIDTH, kH = ORXGFX_SCREEN_HEIGHT;

class GfxLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartGfx();
        const ORXGFX_Rect all = {0, 0, kW, kH};
        ORXGFX_FillRectangle(hVpHandle, &all, kBlack, 0);
    }
    // A fully covering 4 x 2 mask tinted white at (x, y).
    static int BlitWhiteMask(i32 x, i32 y) {
        static const std::vector<u8> mask(8, 255);
        ORXGFX_BlitDesc d = {};
        d.stSrc = {0, 0, 4, 2};
        d.stDst = {x, y, 4, 2};
        d.ui4SrcWidth = 4;
        d.ui4SrcHeight = 2;
        d.pvSrc = mask.data();
        d.ui4SrcColorType = ORXGFX_COLOR_A8_MASK;
        d.ui4Blend = 1;
        d.ui4Color = kWhite;
        return ORXGFX_BlitBuffer(hVpHandle, &d);
    }
    // The white pixels of the whole area.
    static std::vector<std::pair<i32, i32>> WhitePixels() {
        std::vector<std::pair<i32, i32>> out;
        for (i32 y = 0; y < kH; ++y)
            for (i32 x = 0; x < kW; ++x)
                if (ORXGFX_GetPixel(hVpHandle, x, y, 0) == kWhite) out.push_back({x, y});
        return out;
    }
};

TEST_F(GfxLayerTest, AMaskAcrossAnEdgeDrawsOnlyItsPartInsideTheArea) {
    struct Case {
        const char* what;
        i32 x, y;
        std::vector<std::pair<i32, i32>> drawn;   // in row order
    };
    const Case cases[] = {
        {"inside", 10, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {10, 11}, {11, 11}, {12, 11}, {13, 11}}},
        {"across the left edge", -2, 10, {{0, 10}, {1, 10}, {0, 11}, {1, 11}}},
        {"across the right edge", kW - 2, 10, {{kW - 2, 10}, {kW - 1, 10}, {kW - 2, 11}, {kW - 1, 11}}},
        {"across the top", 10, -1, {{10, 0}, {11, 0}, {12, 0}, {13, 0}}},
        {"across the bottom", 10, kH - 1, {{10, kH - 1}, {11, kH - 1}, {12, kH - 1}, {13, kH - 1}}},
        {"past the bottom right corner", kW - 1, kH - 1, {{kW - 1, kH - 1}}},
        {"wholly outside", kW + 5, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_EQ(ORXGFX_LockVp(hVpHandle), 0);
        EXPECT_EQ(BlitWhiteMask(c.x, c.y), 0);
        const ORXGFX_Rect all = {0, 0, kW, kH};
        ORXGFX_UnLockVp(hVpHandle, &all);
        EXPECT_EQ(WhitePixels(), c.drawn);
    }
}

}  // namespace
