// The service screens' text and rectangles at the menu origin.
#include "app/service_drawing.h"

#include "gfx/areas.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/front_panel.h"

namespace {

const u32 kPalette[] = {0x00000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFF800000u, 0xFF000080u, 0xFF008000u, 0xFFFFFF00u};
const u32 kPaletteBeyond = 0xFF008000u;
const u32 kTextFontSize = 1;
const i32 kTextHeight = 24;
const i32 kTextMargin = 24;
const u32 kTextFlags = 20;

// The rectangle at the menu origin that is active now.
ORXGFX_Rect AtOrigin(u32 x, u32 y, i32 width, i32 height) {
    // The origin is looked up on each call, so the same x and y move with the menu: (10, 20)
    // becomes (70, 121) on the main display area and (195, 233) while the loader menu is active.
    const bool loader = IsLoaderMenuActive() != 0;
    const i32 ox = loader ? ORX_GRAFX_LOADER_ORIGIN_X : ORX_GRAFX_ORIGIN_X;
    const i32 oy = loader ? ORX_GRAFX_LOADER_ORIGIN_Y : ORX_GRAFX_ORIGIN_Y;
    return {ox + (i32)x, oy + (i32)y, width, height};
}

}  // namespace

extern "C" {

u32 ORX_GRAFX_GetColorIndex(u32 index) {
    return index < sizeof(kPalette) / sizeof(kPalette[0]) ? kPalette[index] : kPaletteBeyond;
}

// Measures the text first and sizes the box from the result, which is why the caller's width and
// height have no effect. A null text gives -1 before anything is measured.
int ORX_GRAFX_DrawText(const char* text, u32 x, u32 y, u32 /*width*/, u32 /*height*/, u32 colour) {
    if (!text) return -1;
    const u8* t = reinterpret_cast<const u8*>(text);
    const ORXGFX_Font font = ORXAPP_GetFontHandleBySize(kTextFontSize);
    const u32 length = ORXGFX_GetTextLength(t);
    u16 w = 0, h = 0;
    ORXGFX_GetTextWidthHeight(font, t, &w, &h, length);
    // A text measured at 100 pixels gets a box 124 wide; the height stays 24 whatever the font
    // reports in h.
    const ORXGFX_Rect r = AtOrigin(x, y, (i32)w + kTextMargin, kTextHeight);
    return ORXGFX_TextDraw(hVpHandle, font, t, &r, ORX_GRAFX_GetColorIndex(colour), 0, kTextFlags, length);
}

int ORX_GRAFX_DrawRectangle(u32 x, u32 y, u32 width, u32 height, u32 colour) {
    // An empty rectangle answers 0 without reaching the graphics layer.
    if (width == 0 || height == 0) return 0;
    const ORXGFX_Rect r = AtOrigin(x, y, (i32)width, (i32)height);
    return ORXGFX_FillRectangle(hVpHandle, &r, ORX_GRAFX_GetColorIndex(colour), 0);
}

}  // extern "C"
