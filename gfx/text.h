// Text over FreeType: single lines with alignment, "..." truncation and an optional background,
// wrapped lines, measuring and fit counts, for 8-bit texts and FF FE-marked 16-bit texts.
// Glyph masks are blended into the area in the text colour. A face's glyph slot is shared, so
// every use of a face is serialised by one text lock (any thread may draw or measure).
#ifndef ORX_GFX_TEXT_H
#define ORX_GFX_TEXT_H

#include "gfx/areas.h"

struct FT_FaceRec_;
typedef FT_FaceRec_* ORXGFX_Font;   // a FreeType face

enum ORXGFX_TextFlags {
    ORXGFX_TXT_LEFT = 1,
    ORXGFX_TXT_RIGHT = 2,
    ORXGFX_TXT_HCENTER = 4,
    ORXGFX_TXT_TOP = 8,
    ORXGFX_TXT_VCENTER = 16,
    ORXGFX_TXT_CUT = 32,
    ORXGFX_TXT_SKIP_OUTER_BLANKS = 64,
    ORXGFX_TXT_BOTTOM = 128
};

#ifdef __cplusplus
extern "C" {
#endif

// The bounded copy of texts into fixed buffers, shared by the graphics layer and the screens:
// zeroes `size` bytes of the destination and copies `length` bytes when they fit, else
// size - 2 bytes; nothing when an argument is null or 0. A destination below 2 bytes takes
// no longer source (it is left zeroed). Any task, no lock.
void ORXGEN_MemCopySrcToDest(void* dest, u32 size, const void* src, u32 length);

// Once, in the graphics start-up: the FreeType library and the text lock. FreeType's result.
int ORXGFX_InitializationFontLib(void);
// A face of `data` (kept by the caller for the face's life) at `pixelSize`, Unicode charmap.
ORXGFX_Font ORXGFX_InitFont(u32 pixelSize, const u8* data, u32 length);
int ORXGFX_DestroyFont(ORXGFX_Font face);

// One line: 0; -1 no text; 1 no rectangle, x above 720 or y above 576 (compared unsigned).
// `length` counts positions (the 16-bit marker included).
int ORXGFX_TextDraw(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u32 colour,
                    u32 background, u32 flags, u32 length);
// Wrapped lines inside the rectangle, cut at blanks.
int ORXGFX_DrawMultiLineText(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect,
                             u32 colour, u32 background, u32 flags, u32 length);
// Variants that no caller uses in this configuration. One line as ORXGFX_TextDraw, without the
// position checks and without locking or composing the area (-1 no text, 2 no rectangle).
int ORXGFX_DrawDotFP(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u32 colour,
                     u32 background, u32 flags, u32 length);
// The wrapped drawing with one character more drawn on each line.
int ORXGFX_DrawMultiLineTextTemp(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect,
                                 u32 colour, u32 background, u32 flags, u32 length);
// One line when the whole text fits the width, else wrapped with 6 pixels between lines.
int ORXGFX_DrawMultiLineTextAbv(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect,
                                u32 colour, u32 background, u32 flags, u32 length);
// Width (sum of advances) and height (tallest glyph) of the first `length` positions. 0 or -1.
int ORXGFX_GetTextWidthHeight(ORXGFX_Font face, const u8* text, u16* width, u16* height, u32 length);
// Positions before the terminator (16-bit: units, marker included); bytes for the second.
u32 ORXGFX_GetTextLength(const u8* text);
u32 ORXGFX_GetTextLengthInBytes(const u8* text);
// Characters that fit the rectangle's width, cut back to the last blank that fitted.
u32 ORXGFX_GetNoOfCharFitInRect(ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u16* width,
                                u16* height, u32 length);
int ORXGFX_SetSpaceBWChar(ORXGFX_Vp* area, u8 spacing);
// Ligature look-ups of the 16-bit composition step; 255 when the key has none.
u32 ORXGFX_FindOrgTamIndFromVowSignInd(u16 key);
u32 ORXGFX_FindOrgMalayIndFromVowSignInd(u32 key);

#ifdef __cplusplus
}
#endif

#endif
