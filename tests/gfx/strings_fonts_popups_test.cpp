/*
 * Checks the screen texts by id, the font lookups and the message popups drawn over the main area.
 * The popup tests start the graphics and clear the areas first, then draw a message by its text
 * id, look at the shared box rectangle and pixels, and erase it again. Each draw is paired with an
 * erase, which puts back the screen saved under the box.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "gfx/strings_fonts_popups.h"
#include "support/gfx_screen.h"

namespace {

TEST(StringTable, ScreenTextsStandAsGiven) {
    // Texts must match exactly, leading and trailing blanks included. Ids 9 and 243 give an empty
    // text, which is not the same as null.
    struct Case { u32 id; const char* text; } cases[] = {
        {0, "Main Menu"}, {20, "Parental Guidence"}, {199, "Please Wait..."}, {218, "WRONG Password "},
        {228, "No Signal !!"}, {243, ""}, {247, "VESTARA  SIGNAL  NETWORK  PVT.  LTD."},
        {363, " 1.  How to select a Channel ?"}, {429, "USB Ready"}, {770, " Kindly Contact Customer Care"},
        {799, "STB Number"}, {9, ""},
    };
    for (const Case& c : cases) {
        ASSERT_NE(ORXAPP_GetStringByID(c.id), nullptr) << c.id;
        EXPECT_STREQ(ORXAPP_GetStringByID(c.id), c.text) << c.id;
    }
    // Id 799 is the last one with a text, so 800 is the first to give null. The largest id would
    // pass a signed comparison as -1.
    EXPECT_EQ(ORXAPP_GetStringByID(800), nullptr);
    EXPECT_EQ(ORXAPP_GetStringByID(0xFFFFFFFF), nullptr);
}

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartGfx();
        ORXTEST_ClearAllAreas();
    }
};

TEST_F(PopupTest, FontsBySizeIndexAndLanguage) {
    EXPECT_NE(ORXAPP_GetFontHandleBySize(3), nullptr);
    // Each call puts one argument out of range, the language in the first and the size in the
    // second.
    EXPECT_EQ(ORXAPP_GetFontHdlByLangCodeAndSize(1, 0), nullptr);
    EXPECT_EQ(ORXAPP_GetFontHdlByLangCodeAndSize(0, 4), nullptr);
    EXPECT_EQ(FontDataSize, 759720u);
}

TEST_F(PopupTest, BoxPlacementByTextWidthAndId) {
    ASSERT_EQ(ORXAPP_GDI_DrawGDIMessage(nullptr, 199), 0);
    EXPECT_EQ(gstGDIRect.x, 255);
    EXPECT_EQ(gstGDIRect.y, 248);
    EXPECT_EQ(gstGDIRect.width, 220);
    // One pixel in from the box corner at (255, 248). The same pixel is read again after the
    // erase.
    EXPECT_EQ(ORXGFX_GetPixel(hVpHandle, 256, 249, 0), 0xFFFFFFFFu);
    ORXAPP_GDI_EraseGDIMessage(0);
    EXPECT_EQ(ORXGFX_GetPixel(hVpHandle, 256, 249, 1), 0u) << "the saved screen is put back";
    EXPECT_EQ(hGDIImageInfo, ORXAPP_NO_SAVED_SCREEN);

    // This id has its own place on the screen, away from the centred position.
    ORXAPP_GDI_DrawGDIMessage(nullptr, 429);
    EXPECT_EQ(gstGDIRect.x, 456);
    EXPECT_EQ(gstGDIRect.y, 450);
    ORXAPP_GDI_EraseGDIMessage(0);

    ORXAPP_GDI_DrawGDIMessage(nullptr, 464);   // wider than 180 pixels
    u16 w = 0, h = 0;
    const u8* t = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(464));
    ORXGFX_GetTextWidthHeight(gui4FontHdlEngSize16, t, &w, &h, ORXGFX_GetTextLength(t));
    EXPECT_EQ(gstGDIRect.width, w + 40);
    // The box is the text plus 40 pixels, centred in a span of 630 that starts at 50. A text 200
    // wide gives a box of 240 at x = 245; the 220 box above follows the same sum, 50 + 205 = 255.
    EXPECT_EQ(gstGDIRect.x, 50 + (630 - (w + 40)) / 2);
    ORXAPP_GDI_EraseGDIMessage(0);
    EXPECT_EQ(ORXAPP_GDI_EraseGDIMessage(0), 0) << "erasing with nothing held does nothing";
}

TEST_F(PopupTest, GoldenNarrowAndWidePopups) {
    ORXAPP_GDI_DrawGDIMessage(nullptr, 228);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("popup_narrow", 8, &why)) << why;
    // Erased before the wide popup is drawn, so the second picture does not contain the first box.
    ORXAPP_GDI_EraseGDIMessage(0);
    ORXAPP_GDI_DrawGDIMessage(nullptr, 358);
    EXPECT_TRUE(ORXTEST_MatchGolden("popup_wide", 8, &why)) << why;
    ORXAPP_GDI_EraseGDIMessage(0);
}

}  // namespace
