// Paints the named artwork once, at load time, into static records.
#include "gfx/images.h"

#include <string.h>

namespace {

// Turns the image list into ready pixel records during static initialisation. For each list entry
// the macro at the end defines a static store and an exported pointer; the pointer's initialiser
// calls Paint, which looks the name up with SpecOf and lets PaintShape draw through a Canvas into
// the store's pixels. The pointers are therefore null until this file's initialisers have run, and
// static initialisers elsewhere must not depend on them. Width, height and row-by-row pixels must
// keep this order, because Paint casts the store to ORXGFX_Img.
template <u32 W, u32 H>
struct ImageStore {
    u32 ui4Width = W;
    u32 ui4Height = H;
    u32 aui4Pixels[W * H];
};

enum class Shape { Box, Bar, Frame, Disc, ArrowLeft, ArrowRight, ArrowDown, Mute, Rec, Logo, Play, Pause,
                   Forward, Rewind, Digit, Gradient };

// What the two colours mean depends on the shape: the gradient runs from ui4Fg at the top to ui4Bg
// at the bottom, a bar or box has ui4Bg as its edge, and the mute picture paints its cross in
// ui4Bg. Frames, discs and arrows ignore ui4Bg.
struct PaintSpec {
    const char* pcName;
    Shape eShape;
    u32 ui4Fg;
    u32 ui4Bg;
    char cLabel;   // digit of the PIN-entry pictures
};

constexpr u32 kWhite = 0xFFFFFFFF, kRed = 0xFFD01818, kGrey = 0xFF505A64, kLight = 0xFFC8CDD2;

// Names must match the image list letter for letter, odd spellings included, since they are
// compared with the stringised macro argument. The first match wins.
const PaintSpec kSpecs[] = {
    {"MainmenuBGIcon", Shape::Gradient, 0xFF0A1E3C, 0xFF1E4678, 0},
    {"guacNewNFFocusIconRed", Shape::Bar, 0xFFC0161E, 0xFFE85058, 0},
    {"guacNewNFFocusIconBlack", Shape::Bar, 0xFF141414, 0xFF505050, 0},
    {"guacBlackIcon", Shape::Bar, 0xFF000000, 0xFF000000, 0},
    {"guacNewNFFocusIcon", Shape::Frame, kWhite, 0, 0},
    {"guacColorButtonRedIcon", Shape::Disc, kRed, 0, 0},
    {"guacColorButtonGreenIcon", Shape::Disc, 0xFF18B030, 0, 0},
    {"guacColorButtonYellowIcon", Shape::Disc, 0xFFE8D018, 0, 0},
    {"guacColorButtonBlueIcon", Shape::Disc, 0xFF2050D8, 0, 0},
    {"guacLeftArrowIcon", Shape::ArrowLeft, kWhite, 0, 0},
    {"guacMainLeftArrowIcon", Shape::ArrowLeft, kWhite, 0, 0},
    {"guacRightArrowIcon", Shape::ArrowRight, kWhite, 0, 0},
    {"guacMainRightArrowIcon", Shape::ArrowRight, kWhite, 0, 0},
    {"guacDownArrowIcon", Shape::ArrowDown, kWhite, 0, 0},
    {"guacMuteIcon", Shape::Mute, kWhite, kRed, 0},
    {"guacMuteSymbol", Shape::Mute, kWhite, kRed, 0},
    {"RecIcon", Shape::Rec, kRed, 0xE0202020, 0},
    {"guacRecIconList", Shape::Disc, kRed, 0, 0},
    {"guacLogo", Shape::Logo, kWhite, 0xFF007C80, 0},
    {"PlayIcon", Shape::Play, kWhite, 0, 0},
    {"PauseIcon", Shape::Pause, kWhite, 0, 0},
    {"FastForward", Shape::Forward, kWhite, 0, 0},
    {"FastRewind", Shape::Rewind, kWhite, 0, 0},
    {"DigialNum0", Shape::Digit, kWhite, kGrey, '0'}, {"DigialNum1", Shape::Digit, kWhite, kGrey, '1'},
    {"DigialNum2", Shape::Digit, kWhite, kGrey, '2'}, {"DigialNum3", Shape::Digit, kWhite, kGrey, '3'},
    {"DigialNum4", Shape::Digit, kWhite, kGrey, '4'}, {"DigialNum5", Shape::Digit, kWhite, kGrey, '5'},
    {"DigialNum6", Shape::Digit, kWhite, kGrey, '6'}, {"DigialNum7", Shape::Digit, kWhite, kGrey, '7'},
    {"DigialNum8", Shape::Digit, kWhite, kGrey, '8'}, {"DigialNum9", Shape::Digit, kWhite, kGrey, '9'},
    {"guacLockIcon", Shape::Box, 0xFFE8C020, 0xFF806010, 0},
    {"guacLockBlackIcon", Shape::Box, 0xFF202020, 0xFF808080, 0},
    {"guacScrambledIcon", Shape::Box, 0xFFD07020, 0xFF804010, 0},
    {"favStar_bin", Shape::Disc, 0xFFE8D018, 0, 0},
    {"guacFavListIcon", Shape::Disc, 0xFFE8D018, 0, 0},
};

// A 5 x 7 pixel font for the few letters the pictures carry; one row per byte, bit 4 left.
struct MiniGlyph {
    char c;
    u8 rows[7];
};
const MiniGlyph kMiniFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
};

struct Canvas {
    i32 w, h;
    u32* px;
    // Clips every pixel to the canvas. Fill, Disc, Triangle and Text all end here, so shapes may
    // run over an edge without writing outside the store.
    void Set(i32 x, i32 y, u32 c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = c;
    }
    void Fill(i32 x0, i32 y0, i32 cw, i32 ch, u32 c) {
        for (i32 y = y0; y < y0 + ch; ++y)
            for (i32 x = x0; x < x0 + cw; ++x) Set(x, y, c);
    }
    // The radius is inclusive, giving 2r + 1 pixels across. A 30 x 20 picture gets centre (15, 10)
    // and radius 9.
    void Disc(i32 cx, i32 cy, i32 r, u32 c) {
        for (i32 y = cy - r; y <= cy + r; ++y)
            for (i32 x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, c);
    }
    // A triangle pointing left (dir -1) or right (dir 1), filling the middle of the canvas.
    void Triangle(i32 x0, i32 cw, i32 dir, u32 c) {
        for (i32 x = 0; x < cw; ++x) {
            // Half the column's height, shrinking towards the tip. Pointing right with cw 18 and h
            // 23, column 0 gives 18 * 23 / 36 = 11 and fills rows 0 to 22; column 17 gives 0 and
            // leaves one pixel.
            const i32 reach = (dir > 0 ? cw - x : x + 1) * h / (2 * cw);
            for (i32 y = h / 2 - reach; y <= h / 2 + reach; ++y) Set(x0 + x, y, c);
        }
    }
    void Text(const char* s, i32 x, i32 y, i32 scale, u32 c) {
        // Five glyph columns plus one blank make the step of 6. A character without a glyph draws
        // nothing but still takes its place.
        for (; *s; ++s, x += 6 * scale) {
            for (const MiniGlyph& g : kMiniFont) {
                if (g.c != *s) continue;
                for (i32 r = 0; r < 7; ++r)
                    for (i32 b = 0; b < 5; ++b)
                        if (g.rows[r] & (0x10 >> b)) Fill(x + b * scale, y + r * scale, scale, scale, c);
            }
        }
    }
};

void PaintShape(Canvas& cv, const PaintSpec& s) {
    const i32 w = cv.w, h = cv.h;
    switch (s.eShape) {
        case Shape::Gradient:
            for (i32 y = 0; y < h; ++y) {
                // Runs from 0 in the top row to 255 in the bottom one. The division needs a height
                // of at least 2.
                const u32 t = static_cast<u32>(y * 255 / (h - 1));
                u32 c = 0xFF000000;
                // Red, green and blue are blended separately so that no carry spills into a
                // neighbour; the top byte stays FF.
                for (int sh = 0; sh < 24; sh += 8) {
                    const u32 a = (s.ui4Fg >> sh) & 0xFF, b = (s.ui4Bg >> sh) & 0xFF;
                    c |= ((a * (255 - t) + b * t) / 255) << sh;
                }
                cv.Fill(0, y, w, 1, c);
            }
            break;
        case Shape::Bar:
            cv.Fill(0, 0, w, h, s.ui4Bg);
            cv.Fill(1, 1, w - 2, h - 2, s.ui4Fg);
            break;
        case Shape::Frame:
            cv.Fill(0, 0, w, 2, s.ui4Fg); cv.Fill(0, h - 2, w, 2, s.ui4Fg);
            cv.Fill(0, 0, 2, h, s.ui4Fg); cv.Fill(w - 2, 0, 2, h, s.ui4Fg);
            break;
        case Shape::Disc: cv.Disc(w / 2, h / 2, (w < h ? w : h) / 2 - 1, s.ui4Fg); break;
        case Shape::ArrowLeft: cv.Triangle(0, w, -1, s.ui4Fg); break;
        case Shape::ArrowRight: cv.Triangle(0, w, 1, s.ui4Fg); break;
        case Shape::ArrowDown:
            for (i32 y = 0; y < h; ++y) {
                // For a 35 x 29 picture row 0 reaches 17 to each side, the full width, and row 28
                // reaches 0, the tip.
                const i32 reach = (h - y) * w / (2 * h);
                cv.Fill(w / 2 - reach, y, 2 * reach + 1, 1, s.ui4Fg);
            }
            break;
        case Shape::Mute:
            // A speaker with a red cross over it.
            cv.Fill(w / 5, h * 2 / 5, w / 5, h / 5, s.ui4Fg);
            // The cone widens by a pixel above and below per column. At 40 x 40 it starts at x 16
            // with height 8 and ends at x 25 with height 26.
            for (i32 x = 0; x < w / 4; ++x) cv.Fill(w * 2 / 5 + x, h * 2 / 5 - x, 1, h / 5 + 2 * x, s.ui4Fg);
            // The same counter drives x and y, so the cross meets the corners only in square
            // pictures, which both mute entries are. Blocks of 3 x 3 starting at -1 rely on the
            // clipping in Set.
            for (i32 i = 0; i < w; ++i) {
                cv.Fill(i - 1, i - 1, 3, 3, s.ui4Bg);
                cv.Fill(w - 2 - i, i - 1, 3, 3, s.ui4Bg);
            }
            break;
        case Shape::Rec:
            cv.Fill(0, 0, w, h, s.ui4Bg);
            cv.Disc(h / 2, h / 2, h / 2 - 5, s.ui4Fg);
            // At 80 x 30 the disc is centred on (15, 15) with radius 10, and the text starts at
            // (32, 8), right of it.
            cv.Text("REC", h + 2, (h - 14) / 2, 2, kWhite);
            break;
        case Shape::Logo:
            cv.Fill(0, 0, w, h, s.ui4Fg);
            cv.Fill(3, 3, w - 6, h - 6, s.ui4Bg);
            // Five letters of 6 columns less the last blank are 29 columns, tripled by the scale.
            // At 102 x 68 the text starts at (7, 23).
            cv.Text("ORVEX", (w - 29 * 3) / 2, (h - 21) / 2, 3, s.ui4Fg);
            break;
        case Shape::Play: cv.Triangle(w / 6, w * 2 / 3, 1, s.ui4Fg); break;
        case Shape::Pause:
            cv.Fill(w / 5, h / 4, w / 5, h / 2, s.ui4Fg);
            cv.Fill(w * 3 / 5, h / 4, w / 5, h / 2, s.ui4Fg);
            break;
        case Shape::Forward: cv.Triangle(0, w / 2, 1, s.ui4Fg); cv.Triangle(w / 2, w / 2, 1, s.ui4Fg); break;
        case Shape::Rewind: cv.Triangle(0, w / 2, -1, s.ui4Fg); cv.Triangle(w / 2, w / 2, -1, s.ui4Fg); break;
        case Shape::Digit: {
            cv.Fill(0, 0, w, h, s.ui4Bg);
            // Text reads up to a terminator, so the single digit is wrapped in a string. A digit
            // at scale 3 is 15 x 21, hence the centring.
            const char label[2] = {s.cLabel, 0};
            cv.Text(label, (w - 15) / 2, (h - 21) / 2, 3, s.ui4Fg);
            break;
        }
        case Shape::Box:
            cv.Fill(0, 0, w, h, s.ui4Bg);
            cv.Fill(2, 2, w - 4, h - 4, s.ui4Fg);
            break;
    }
}

// Names without an entry, such as guacOKIcon, get a grey box with a light edge, so a new list
// entry always has a picture. Both results are static and may be held by reference.
const PaintSpec& SpecOf(const char* name) {
    static const PaintSpec kDefault = {"", Shape::Box, kGrey, kLight, 0};
    for (const PaintSpec& s : kSpecs)
        if (strcmp(s.pcName, name) == 0) return s;
    return kDefault;
}

// Pixels a shape does not touch keep the 0 they have from static storage.
template <u32 W, u32 H>
const ORXGFX_Img* Paint(ImageStore<W, H>* store, const char* name) {
    Canvas cv{static_cast<i32>(W), static_cast<i32>(H), store->aui4Pixels};
    PaintShape(cv, SpecOf(name));
    return reinterpret_cast<const ORXGFX_Img*>(store);
}

}  // namespace

// The store must come before the pointer: initialisers in one file run in order, and the store has
// to be constructed before Paint writes into it.
#define ORXGFX_DEFINE_IMAGE(name, w, h)        \
    static ImageStore<w, h> gst_##name;        \
    extern "C" const ORXGFX_Img* const name = Paint(&gst_##name, #name);
ORXGFX_IMAGE_LIST(ORXGFX_DEFINE_IMAGE)
#undef ORXGFX_DEFINE_IMAGE
