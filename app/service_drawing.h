// Drawing operations of the service screens (the loader menu, later the factory service menu):
// text and rectangles at positions relative to the menu origin, in a palette of seven colours.
// The origin is (60, 101) of the main display area, or (185, 213) while the loader menu is
// active. Caller's task (the loader menu's own task); each drawing operation is serialised by
// the graphics layer.
#ifndef ORX_APP_SERVICE_DRAWING_H
#define ORX_APP_SERVICE_DRAWING_H

#include "platform/os/os_types.h"

#define ORX_GRAFX_ORIGIN_X 60
#define ORX_GRAFX_ORIGIN_Y 101
#define ORX_GRAFX_LOADER_ORIGIN_X 185
#define ORX_GRAFX_LOADER_ORIGIN_Y 213

// Palette indices.
#define ORX_GRAFX_TRANSPARENT 0u
#define ORX_GRAFX_BLACK 1u
#define ORX_GRAFX_WHITE 2u
#define ORX_GRAFX_DARK_RED 3u

#ifdef __cplusplus
extern "C" {
#endif

// ARGB of a palette index: 0 transparent, 1 black, 2 white, 3 0xFF800000, 4 0xFF000080,
// 5 0xFF008000, 6 0xFFFFFF00; above 6 0xFF008000.
u32 ORX_GRAFX_GetColorIndex(u32 index);
// Text in font size 1 at the origin + (x, y), in a box 24 pixels high and 24 wider than the
// text (width and height are not used). The text drawing's result.
int ORX_GRAFX_DrawText(const char* text, u32 x, u32 y, u32 width, u32 height, u32 colour);
// Fills the rectangle at the origin + (x, y); nothing (0) when width or height is 0.
int ORX_GRAFX_DrawRectangle(u32 x, u32 y, u32 width, u32 height, u32 colour);

#ifdef __cplusplus
}
#endif

#endif
