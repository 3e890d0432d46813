// Text drawing and measuring over FreeType faces.
#include "gfx/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
#include <string.h>

#include <vector>

#include "gfx/gfx_layer.h"
#include "platform/os/sync.h"

namespace {

// Set by ORXGFX_InitializationFontLib. While it is null, ORXGFX_InitFont returns null, so the
// library must be initialised before a font is made.
FT_Library glibrary = nullptr;
// Serialises every use of a face: its glyph slot is shared by all drawing threads.
ORXOS_Mutex* gpstTextLock = nullptr;

constexpr u32 kMaxX = 720, kMaxY = 576;
constexpr u16 kTamilVirama = 0x0BCD;
constexpr u32 kNoLigature = 255;

// In wide text the marker takes position 0, so start is 1 and length counts the marker as well.
// Loops over a text run from start to length.
struct Text {
    const u8* bytes;
    bool wide;   // FF FE marker, then 16-bit little-endian units
    u32 start;   // first drawable position
    u32 length;  // positions, cut to the terminator
};

// A wide unit is put together from two bytes, so the text needs no 16-bit alignment. With bytes FF
// FE 41 00, position 1 gives 0x41.
u32 CodeAt(const Text& t, u32 pos) {
    return t.wide ? static_cast<u32>(t.bytes[2 * pos] | (t.bytes[2 * pos + 1] << 8)) : t.bytes[pos];
}

bool IsWideText(const u8* text) { return text[0] == 0xFF && text[1] == 0xFE; }

// The caller's length, cut to the text's terminator so that nothing past it is read.
Text MakeText(const u8* bytes, u32 length) {
    // The length given for wide text includes the marker: for a marker and two letters, a length
    // of 2 leaves just the first letter to draw.
    Text t{bytes, IsWideText(bytes), 0, 0};
    t.start = t.wide ? 1 : 0;
    const u32 actual = ORXGFX_GetTextLength(bytes);
    t.length = length < actual ? length : actual;
    return t;
}

bool IsScriptOrAscii(u32 unit) {
    return (unit >= 0x0900 && unit <= 0x09FF) || (unit >= 0x0B00 && unit <= 0x0BFF) ||
           (unit >= 0x0D00 && unit <= 0x0DFF) || (unit >= 32 && unit <= 126);
}

// Glyph of one position. 16-bit units outside the script and ASCII ranges are glyph numbers.
u32 GlyphIndexAt(ORXGFX_Font face, const Text& t, u32 pos) {
    // 8-bit text goes to the character map one byte at a time, so a multi-byte sequence is not
    // joined into one character.
    const u32 code = CodeAt(t, pos);
    if (!t.wide || IsScriptOrAscii(code)) return FT_Get_Char_Index(face, code);
    return code;
}

// The composition step of 16-bit text. The face carries neither script's ligatures, so the
// look-ups find none and every glyph is kept.
u32 GetGlyphIndex(ORXGFX_Font face, const Text& t, u32* pos) {
    // When a ligature is found, pos is moved onto the last unit it used, and the caller's own
    // ++pos then steps past it. The callers must therefore pass their loop variable itself.
    const u32 glyph = GlyphIndexAt(face, t, *pos);
    if (!t.wide || *pos + 1 >= t.length) return glyph;
    const u32 next = CodeAt(t, *pos + 1);
    if (next >= 0x0BBF && next <= 0x0BC2) {
        const u32 lig = ORXGFX_FindOrgTamIndFromVowSignInd(static_cast<u16>((glyph << 8) | GlyphIndexAt(face, t, *pos + 1)));
        if (lig != kNoLigature) {
            *pos += 1;
            return lig;
        }
    } else if (next == 0x0D4D && *pos + 2 < t.length) {
        const u32 lig = ORXGFX_FindOrgMalayIndFromVowSignInd((glyph << 16) | GlyphIndexAt(face, t, *pos + 2));
        if ((lig & 0xFF) != kNoLigature) {
            *pos += 2;
            return lig;
        }
    }
    return glyph;
}

// The rendered glyph and its metrics stay in the face's one glyph slot until the next load.
// Advance, BlitGlyph and the bitmap reads depend on the load just before them.
bool LoadGlyph(ORXGFX_Font face, u32 glyph) { return FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) == 0; }

// FreeType gives the advance in 1/64 pixel, so 640 becomes 10 pixels and a remaining fraction is
// dropped.
i32 Advance(ORXGFX_Font face) { return static_cast<i32>(face->glyph->advance.x >> 6); }

// The width is the sum of the advances, without the area's character spacing. The height is that
// of the tallest bitmap, not the font's line height, so it changes with the letters in the text. A
// glyph that fails to load adds nothing.
void Measure(ORXGFX_Font face, const Text& t, u16* width, u16* height) {
    u32 w = 0, h = 0;
    for (u32 pos = t.start; pos < t.length; ++pos) {
        if (CodeAt(t, pos) == '\n') continue;   // a line feed takes no space
        if (!LoadGlyph(face, GetGlyphIndex(face, t, &pos))) continue;
        w += static_cast<u32>(Advance(face));
        if (face->glyph->bitmap.rows > h) h = face->glyph->bitmap.rows;
    }
    *width = static_cast<u16>(w);
    *height = static_cast<u16>(h);
}

// The length and the result count characters without the marker, unlike the lengths given to
// MakeText and Measure. When the text does not fit, the width handed back includes the character
// that went over the edge. Null text, null rect or zero length gives 0 and leaves width and height
// unwritten, so callers set them beforehand.
u32 FitWorker(ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u16* width, u16* height, u32 length,
              bool cutAtBlanks) {
    if (!text || !rect || !length) return 0;
    const Text t = MakeText(text, length + (IsWideText(text) ? 1 : 0));
    u32 count = 0, lastBreak = 0, w = 0, rows = 0;
    bool allFit = true;
    for (u32 pos = t.start; pos < t.length; ++pos) {
        const u32 code = CodeAt(t, pos);
        // Taken before the blank is counted, so a cut here leaves the blank out of the line.
        if (code == ' ') lastBreak = count;
        if (LoadGlyph(face, GlyphIndexAt(face, t, pos))) {
            w += static_cast<u32>(Advance(face));
            if (face->glyph->bitmap.rows > rows) rows = face->glyph->bitmap.rows;
        }
        if (static_cast<i32>(w) > rect->width) {
            allFit = false;
            break;
        }
        ++count;
    }
    // With 10-pixel characters and a width of 35, "AB CD" overflows at C with count 3, and the cut
    // goes back to 2, giving "AB". A blank at the very start leaves lastBreak at 0 and is not
    // used, as it would give an empty line.
    if (cutAtBlanks && !allFit && lastBreak > 0) count = lastBreak;
    if (width) *width = static_cast<u16>(w);
    if (height) *height = static_cast<u16>(rows);
    return count;
}

// The state of one line while it is drawn. PlotText moves penX on from glyph to glyph; the other
// fields stay as DrawLine set them.
struct Line {
    ORXGFX_Vp* area;
    ORXGFX_Font face;
    const ORXGFX_Rect* rect;
    u32 colour;
    i32 penX;
    i32 top;
    i32 textHeight;
    i32 dotsWidth;   // room kept for "..." at the right end, or 0
};

void BlitGlyph(const Line& ln, i32 x, std::vector<u8>& mask) {
    const FT_Bitmap& bm = ln.face->glyph->bitmap;
    // A blank has an advance but no bitmap, so there is nothing to draw and the mask must not be
    // indexed.
    if (!bm.width || !bm.rows) return;
    mask.resize(static_cast<size_t>(bm.width) * bm.rows);
    // FreeType's rows are pitch bytes apart, which can be more than the width. They are packed
    // here because the blit is described by width and height alone.
    for (u32 r = 0; r < bm.rows; ++r) memcpy(&mask[r * bm.width], bm.buffer + static_cast<i32>(r) * bm.pitch, bm.width);
    ORXGFX_BlitDesc d;
    memset(&d, 0, sizeof d);
    d.stSrc = {0, 0, static_cast<i32>(bm.width), static_cast<i32>(bm.rows)};
    // The baseline lies textHeight below top, and bitmap_top is the glyph's rise above it. With
    // top 100, height 12 and a rise of 9 the bitmap starts at 103; parts below the baseline go
    // past top + textHeight.
    d.stDst = {x, ln.top + ln.textHeight - ln.face->glyph->bitmap_top, static_cast<i32>(bm.width), static_cast<i32>(bm.rows)};
    // The clip is the whole screen, not the text's rectangle. Keeping the line inside its right
    // edge is the work of PlotText.
    d.stClip = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    d.ui4SrcWidth = bm.width;
    d.ui4SrcHeight = bm.rows;
    d.pvSrc = mask.data();
    d.ui4SrcColorType = ORXGFX_COLOR_A8_MASK;
    d.ui4Blend = ORXGFX_BLEND_ALPHA;
    d.ui4Color = ln.colour;
    ORXGFX_BlitBuffer(ln.area, &d);
}

// Draws one glyph at the pen; false when the line ends here.
bool PlotText(Line& ln, u32 glyph, bool viramaShift, std::vector<u8>& mask) {
    if (!LoadGlyph(ln.face, glyph)) return false;
    const i32 right = ln.rect->x + ln.rect->width;
    const i32 adv = Advance(ln.face);
    // A glyph is drawn whole or not at all. With x 10, width 100 and 12 pixels kept for dots, its
    // advance must end at 98 or before.
    if (ln.penX + adv <= right - ln.dotsWidth) {
        const i32 left = ln.face->glyph->bitmap_left;
        // For the virama a negative left bearing is doubled, so -3 moves the bitmap 6 pixels to
        // the left of the pen.
        BlitGlyph(ln, ln.penX + ((viramaShift && left < 0) ? 2 * left : left), mask);
        ln.penX += ln.area->ui1CharSpacing + adv;
        return true;
    }
    if (ln.dotsWidth == 0) return false;
    // The pen jumps to a fixed place at the right end, 97 in the example above, wherever the last
    // glyph stopped. Loading the dot replaces the refused glyph in the slot, which is no longer
    // needed.
    ln.penX = right - 1 - ln.dotsWidth;
    if (!LoadGlyph(ln.face, FT_Get_Char_Index(ln.face, '.'))) return false;
    const i32 dotAdv = Advance(ln.face);
    if (ln.penX + dotAdv <= right) {
        for (int i = 0; i < 3; ++i) {
            BlitGlyph(ln, ln.penX + ln.face->glyph->bitmap_left, mask);
            ln.penX += dotAdv;
        }
    }
    return false;
}

// Right alignment wins over centring, and a text as wide as the rectangle or wider starts at the
// left edge instead of being centred. With x 10, width 100 and a text of 40, right gives 69 and
// centre gives 40.
i32 PenX(const ORXGFX_Rect* r, u32 flags, i32 tw) {
    if (flags & ORXGFX_TXT_RIGHT) return r->x + r->width - 1 - tw;
    if ((flags & ORXGFX_TXT_HCENTER) && r->width > tw) return r->x + (r->width - tw) / 2;
    return r->x;
}

// The top flag wins over the centre flag, and that over the bottom flag; with none of them the
// text sits at the top.
i32 TopY(const ORXGFX_Rect* r, u32 flags, i32 th) {
    if ((flags & ORXGFX_TXT_TOP) || !(flags & (ORXGFX_TXT_VCENTER | ORXGFX_TXT_BOTTOM))) return r->y;
    if (flags & ORXGFX_TXT_VCENTER) {
        const i32 excess = r->height - th;
        // A text taller than its box rises above it by half the excess, rounded up: height 10 and
        // text 13 give y - 2, where plain division of -3 by 2 would give y - 1.
        return r->y + (excess >= 0 ? excess / 2 : -((-excess + 1) / 2));
    }
    return r->y + r->height - 1 - th;
}

bool RefusePosition(const u8* text, const ORXGFX_Rect* rect) {
    if (!rect) {
        printf("orxtxt %d> <FAIL> NULL RECT\n", __LINE__);
        return true;
    }
    // The cast turns a negative x into a very large number, so one comparison refuses both ends.
    // 720 itself is still accepted, as is 576 for y below.
    if (static_cast<u32>(rect->x) > kMaxX) {
        printf("orxtxt %d> <FAIL> Invalid X [%d]\n", __LINE__, rect->x);
        return true;
    }
    if (static_cast<u32>(rect->y) > kMaxY) {
        // Wide text is printed as empty, since its bytes are not a string that %s can show.
        printf("orxtxt %d> <FAIL> Invalid Y [%d][%s]\n", __LINE__, rect->y, IsWideText(text) ? "" : reinterpret_cast<const char*>(text));
        return true;
    }
    return false;
}

void DrawGlyphs(Line& ln, const Text& t, u32 flags) {
    std::vector<u8> mask;
    for (u32 pos = t.start; pos < t.length; ++pos) {
        const u32 code = CodeAt(t, pos);
        // One blank at each end is skipped, not a whole run of them. The width measured in
        // DrawLine still includes them.
        if ((flags & ORXGFX_TXT_SKIP_OUTER_BLANKS) && code == ' ' && (pos == t.start || pos == t.length - 1)) continue;
        if (code == '\n') continue;
        if (code == 0) break;
        // Read before GetGlyphIndex, which may move pos past this unit.
        const bool virama = t.wide && code == kTamilVirama;
        if (!PlotText(ln, GetGlyphIndex(ln.face, t, &pos), virama, mask)) break;
    }
}

// Removes the first `count` characters and one blank after them from a work buffer.
void DropDrawnLine(u8* buf, bool wide, u32 count) {
    if (!wide) {
        // "one two" with count 3 cuts at 3, then takes the blank and moves "two" with its
        // terminator to the front. A count beyond the end leaves an empty text.
        size_t len = strlen(reinterpret_cast<char*>(buf));
        size_t cut = count < len ? count : len;
        if (buf[cut] == ' ') ++cut;
        memmove(buf, buf + cut, len - cut + 1);
        return;
    }
    const u32 units = ORXGFX_GetTextLength(buf);   // marker included
    u32 cut = 1 + count < units ? 1 + count : units;
    if (cut < units && buf[2 * cut] == ' ' && buf[2 * cut + 1] == 0) ++cut;
    // The marker in the first two bytes stays, so the rest is still recognised as wide; the extra
    // 2 bytes move the 16-bit terminator along.
    memmove(buf + 2, buf + 2 * cut, 2 * (units - cut) + 2);
}

// One line into the area as it stands: measuring, the background and the glyphs, with the
// text lock held and no lock or composition of the area.
void DrawLine(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u32 colour,
              u32 background, u32 flags, u32 length) {
    // DrawWrapped already holds this lock when it gets here through ORXGFX_TextDraw, so the mutex
    // has to allow the same task to take it again.
    ORXOS_MutexGuard hold(gpstTextLock);
    const Text t = MakeText(text, length);
    u16 tw = 0, th = 0;
    i32 dots = 0;
    if (flags & ORXGFX_TXT_CUT) {
        // FitWorker counts without the marker, so it is taken off here and the two counts can be
        // compared.
        const u32 chars = t.length - t.start;
        const u32 fit = FitWorker(face, text, rect, &tw, &th, chars, false);
        // Room for the dots is kept just when the text is too long; a text that fits is drawn to
        // the full width.
        if (fit < chars) {
            u16 dw = 0, dh = 0;
            Measure(face, MakeText(reinterpret_cast<const u8*>("..."), 3), &dw, &dh);
            dots = dw;
        }
    } else {
        Measure(face, t, &tw, &th);
    }
    Line ln{area, face, rect, colour, PenX(rect, flags, tw), TopY(rect, flags, th), th, dots};
    // A background of 0 means no fill, and the glyphs are blended over what is already there.
    if (background) ORXGFX_FillRectangle(area, rect, background, 0);
    DrawGlyphs(ln, t, flags);
}

// How the wrapped forms differ: characters drawn beyond each line's fit count, and the pixels
// between lines.
struct WrapForm {
    u32 ui4ExtraChars;
    i32 i4LineGap;
};
constexpr WrapForm kWrapPlain = {0, 4};
// With a fit of 3 in "one two", this form draws 4 characters, so the blank goes with the line.
constexpr WrapForm kWrapOneMore = {1, 4};
constexpr WrapForm kWrapWide = {0, 6};

// Works on a private copy: fit a line, draw it, remove it from the front, and fit again until the
// text or the height runs out. The caller's text is not changed.
int DrawWrapped(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u32 colour,
                u32 background, u32 flags, u32 length, const WrapForm& form) {
    if (!text || !rect || !face || !ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    ORXOS_MutexGuard hold(gpstTextLock);
    const bool wide = IsWideText(text);
    const u32 bytes = ORXGFX_GetTextLengthInBytes(text);
    u8* buf = static_cast<u8*>(ORXGFX_IF_OSDAlloc(bytes + 2));
    if (!buf) return ORX_NO_SLOT;
    // The copy gets two zero bytes at its end, which terminate 8-bit and 16-bit text alike.
    memcpy(buf, text, bytes);
    buf[bytes] = 0;
    buf[bytes + 1] = 0;
    u16 lw = 0, lh = 0;
    // Sets the line distance once for all lines: from the whole text when wide, from the letter l
    // when 8-bit. FitWorker later overwrites lh with the height of each line, but step stays. A
    // height of 9 gives 13 for 8-bit text in the plain form and 20 for wide text in the wide form.
    if (wide) Measure(face, MakeText(text, length), &lw, &lh);
    else Measure(face, MakeText(reinterpret_cast<const u8*>("l"), 1), &lw, &lh);
    const i32 step = lh + (wide ? 5 : 0) + form.i4LineGap;
    // Held over the fill and all lines. ORXGFX_TextDraw locks the same area again for each line,
    // so the area lock has to nest.
    ORXGFX_LockVp(area);
    if (background) ORXGFX_FillRectangle(area, rect, background, 0);
    i32 lineY = rect->y + 12;
    // The height can be 0 here because FitWorker reads just the width.
    ORXGFX_Rect box = {rect->x + 6, lineY, rect->width - 24, 0};
    u32 count = FitWorker(face, buf, &box, &lw, &lh, length, true);
    u32 total = count;
    // Ends when nothing fits, which covers used-up text and a first character wider than the box,
    // or when the next line would pass the bottom of the rectangle.
    while (count >= 1 && count <= length && lineY + lh <= rect->y + rect->height) {
        const u32 drawn = count + form.ui4ExtraChars;
        box = {rect->x + 6, lineY, rect->width - 24, lh};
        // The background is 0 because the whole rectangle was filled above. Wide text needs one
        // more position for its marker.
        ORXGFX_TextDraw(area, face, buf, &box, colour, 0, flags | 72, wide ? drawn + 1 : drawn);
        DropDrawnLine(buf, wide, drawn);
        count = FitWorker(face, buf, &box, &lw, &lh, length, true);
        lineY += step;
        total += count;
        // total already includes the line just fitted, so the loop stops before drawing a line
        // that would go beyond the caller's length.
        if (total > length || count == 0) break;
    }
    ORXGFX_UnLockVp(area, rect);
    ORXGFX_IF_OSDFree(buf);
    return ORX_OK;
}

}  // namespace

// The whole destination is cleared first, so a shorter source ends in zeros and the two buffers
// must not overlap. A source of exactly size bytes fills the buffer and gets no terminator; 30
// bytes into 10 copies 8.
extern "C" void ORXGEN_MemCopySrcToDest(void* dest, u32 size, const void* src, u32 length) {
    if (!dest || !size || !src || !length) return;
    memset(dest, 0, size);
    if (length <= size) {
        memcpy(dest, src, length);
    } else if (size >= 2) {
        // A cut text keeps room for its terminator (and the second byte of a 16-bit one).
        memcpy(dest, src, size - 2);
    }
}

extern "C" {

// Returns FreeType's error code, 0 on success. The lock is made once, before the library, and a
// repeated call keeps it.
int ORXGFX_InitializationFontLib(void) {
    if (!gpstTextLock) gpstTextLock = ORXOS_CreateMutex(0);
    return FT_Init_FreeType(&glibrary);
}

ORXGFX_Font ORXGFX_InitFont(u32 pixelSize, const u8* data, u32 length) {
    if (!glibrary || !data) return nullptr;
    ORXOS_MutexGuard hold(gpstTextLock);
    FT_Face face = nullptr;
    // FreeType reads the face from this memory without copying it, so data must stay in place
    // until ORXGFX_DestroyFont.
    if (FT_New_Memory_Face(glibrary, data, static_cast<FT_Long>(length), 0, &face) != 0) return nullptr;
    // At 72 dots per inch a point is one pixel, so the size in 1/64 points gives pixelSize
    // directly: 16 becomes 1024. The width 0 means the same as the height.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 72, 72);
    FT_CharMap unicode = nullptr;
    for (int i = 0; i < face->num_charmaps && i < 255; ++i) {
        // Platform 3 with encoding 1 is the Windows Unicode map, which lets GlyphIndexAt look
        // glyphs up by Unicode value.
        if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 1) {
            unicode = face->charmaps[i];
            break;
        }
    }
    FT_Set_Charmap(face, unicode);
    return face;
}

// Waits for a drawing in progress to leave the face. The handle must not be used afterwards; null
// is accepted.
int ORXGFX_DestroyFont(ORXGFX_Font face) {
    ORXOS_MutexGuard hold(gpstTextLock);
    if (face) FT_Done_Face(face);
    return ORX_OK;
}

// Wide text is counted in units with the marker, so a marker and two letters give 3 and a marker
// alone gives 1. It must end in a 16-bit zero, since a single zero byte is a normal half of a
// unit.
u32 ORXGFX_GetTextLength(const u8* text) {
    if (!text || !text[0]) return 0;
    if (!IsWideText(text)) return static_cast<u32>(strlen(reinterpret_cast<const char*>(text)));
    u32 units = 1;
    while (text[2 * units] || text[2 * units + 1]) ++units;
    return units;
}

// Leaves out the terminator: the 3 units of a marker and two letters give 6 bytes.
u32 ORXGFX_GetTextLengthInBytes(const u8* text) {
    const u32 len = ORXGFX_GetTextLength(text);
    return (text && len && IsWideText(text)) ? 2 * len : len;
}

// For wide text the length includes the marker, as it does for ORXGFX_TextDraw, while
// ORXGFX_GetNoOfCharFitInRect takes it without.
int ORXGFX_GetTextWidthHeight(ORXGFX_Font face, const u8* text, u16* width, u16* height, u32 length) {
    if (!face || !text || !width || !height) return -1;
    ORXOS_MutexGuard hold(gpstTextLock);
    Measure(face, MakeText(text, length), width, height);
    return ORX_OK;
}

u32 ORXGFX_GetNoOfCharFitInRect(ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u16* width,
                                u16* height, u32 length) {
    if (!face) return 0;
    ORXOS_MutexGuard hold(gpstTextLock);
    return FitWorker(face, text, rect, width, height, length, true);
}

int ORXGFX_SetSpaceBWChar(ORXGFX_Vp* area, u8 spacing) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    area->ui1CharSpacing = spacing;
    return ORX_OK;
}

int ORXGFX_TextDraw(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u32 colour,
                    u32 background, u32 flags, u32 length) {
    // Tested first because RefusePosition may read the text for its message.
    if (!text) return -1;
    if (RefusePosition(text, rect)) return ORX_FAIL;
    if (!ORXGFX_IsValidVp(area) || !face) return ORX_BAD_PARAM;
    ORXGFX_LockVp(area);
    DrawLine(area, face, text, rect, colour, background, flags, length);
    ORXGFX_UnLockVp(area, rect);
    return ORX_OK;
}

// Takes no area lock and does not unlock the area, so both are left to the caller. The position
// limits of ORXGFX_TextDraw are not applied either.
int ORXGFX_DrawDotFP(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect, u32 colour,
                     u32 background, u32 flags, u32 length) {
    if (!text) return -1;
    if (!rect || !ORXGFX_IsValidVp(area) || !face) return ORX_BAD_PARAM;
    DrawLine(area, face, text, rect, colour, background, flags, length);
    return ORX_OK;
}

int ORXGFX_DrawMultiLineText(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect,
                             u32 colour, u32 background, u32 flags, u32 length) {
    return DrawWrapped(area, face, text, rect, colour, background, flags, length, kWrapPlain);
}

int ORXGFX_DrawMultiLineTextTemp(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect,
                                 u32 colour, u32 background, u32 flags, u32 length) {
    return DrawWrapped(area, face, text, rect, colour, background, flags, length, kWrapOneMore);
}

int ORXGFX_DrawMultiLineTextAbv(ORXGFX_Vp* area, ORXGFX_Font face, const u8* text, const ORXGFX_Rect* rect,
                                u32 colour, u32 background, u32 flags, u32 length) {
    if (!text || !rect || !face) return ORX_BAD_PARAM;
    u16 w = 0, h = 0;
    ORXGFX_GetTextWidthHeight(face, text, &w, &h, length);
    // A text that fits the full width is drawn as one line with the caller's flags and no margins;
    // otherwise it is wrapped in a box 24 pixels narrower. The area is checked by whichever
    // function draws.
    if (w <= rect->width) return ORXGFX_TextDraw(area, face, text, rect, colour, background, flags, length);
    return DrawWrapped(area, face, text, rect, colour, background, flags, length, kWrapWide);
}

// Both look-ups answer with the no-ligature value for any key, so GetGlyphIndex leaves pos where
// it is and returns the single glyph.
u32 ORXGFX_FindOrgTamIndFromVowSignInd(u16 key) { return kNoLigature; }
u32 ORXGFX_FindOrgMalayIndFromVowSignInd(u32 key) { return kNoLigature; }

}  // extern "C"
