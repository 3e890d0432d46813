// Display areas, their lock counts, primitives, saved rectangles and image drawing.
#include "gfx/areas.h"

#include <string.h>

#include <algorithm>

#include "gfx/gfx_layer.h"

extern "C" {
// Starts as the invalid handle, not null, and ORXGFX_IsValidVp refuses both, so drawing before the
// back area exists is turned away.
ORXGFX_Vp* ghVpBackBuffer = ORXGFX_NO_VP;
// Slots 0 to gui1MaxVpCreated - 1 hold the display areas in creation order. The back area and
// off-screen areas are not entered here.
ORXGFX_Vp* ghVpList[ORXGFX_MAX_AREAS];
// Both the number of filled slots and the index of the next free one. It only grows, because areas
// are never removed.
u8 gui1MaxVpCreated = 0;
ORXGFX_CustLogoCb gpfnCustLogoActionCb = nullptr;
}

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr i32 kHdWidth = 1920, kHdHeight = 1080;

// Pixel-level primitives work in ARGB areas with mapped pixels only.
bool HasPixels(const ORXGFX_Vp* area) {
    // The validity test has to come first, since the invalid handle is not null and reading a
    // field through it would crash. Primitives that find no pixels here report success and draw
    // nothing.
    return ORXGFX_IsValidVp(area) && area->ui4ColorType == ORXGFX_COLOR_ARGB && area->pu1Pixels;
}

bool InArea(const ORXGFX_Vp* area, i32 x, i32 y) {
    return x >= 0 && y >= 0 && x < area->stRect.width && y < area->stRect.height;
}

u32* PixelAt(const ORXGFX_Vp* area, i32 x, i32 y) {
    // The pitch counts bytes and a pixel takes 4, so with a pitch of 2880 the pixel (10, 2) lies
    // at byte 5800. Nothing is checked here, so callers test InArea first.
    return reinterpret_cast<u32*>(area->pu1Pixels + y * area->i4Pitch + 4 * x);
}

// Every primitive plot is clipped to its area.
void Plot(ORXGFX_Vp* area, i32 x, i32 y, u32 colour) {
    if (InArea(area, x, y)) *PixelAt(area, x, y) = colour;
}

// Halves towards minus infinity, where plain division would round towards zero: 5 gives 2, but -5
// gives -3. Negative values arise when an image larger than its rectangle is centred.
i32 FloorHalf(i32 v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

bool ListIsFull() { return gui1MaxVpCreated >= ORXGFX_MAX_AREAS; }

ORXGFX_Vp* NewAreaRecord(const ORXGFX_Rect* rect) {
    if (!rect) return ORXGFX_NO_VP;
    ORXGFX_Vp* area = static_cast<ORXGFX_Vp*>(ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, sizeof(ORXGFX_Vp)));
    if (!area) return ORXGFX_NO_VP;
    // Zeroing sets the lock count to 0, the dialog list to empty and the position to 0, 0. Only
    // the size is taken from the caller's rectangle, so its x and y have no effect.
    memset(area, 0, sizeof *area);
    area->stRect.width = rect->width;
    area->stRect.height = rect->height;
    return area;
}

// Plots the pair (a, b) into one quadrant, the stroke growing towards the centre.
void CirclePlotPoint(ORXGFX_Vp* area, i32 cx, i32 cy, i32 a, i32 b, u32 quadrant, u32 thickness, u32 colour) {
    // Each pass plots four pixels: the point (a, b) and its mirror (b, a), each moved i pixels
    // inwards once along the row and once along the column. Quadrant 0 is upper left, 1 upper
    // right, 2 lower left and 3 lower right. With a thickness of 3 in quadrant 0, the row stroke
    // for (a, b) covers cx - a to cx - a + 2.
    for (i32 i = 0; i < static_cast<i32>(thickness); ++i) {
        switch (quadrant) {
            case 0:
                Plot(area, cx - a + i, cy - b, colour); Plot(area, cx - b + i, cy - a, colour);
                Plot(area, cx - a, cy - b + i, colour); Plot(area, cx - b, cy - a + i, colour);
                break;
            case 1:
                Plot(area, cx + a - i, cy - b, colour); Plot(area, cx + b - i, cy - a, colour);
                Plot(area, cx + a, cy - b + i, colour); Plot(area, cx + b, cy - a + i, colour);
                break;
            case 2:
                Plot(area, cx - a + i, cy + b, colour); Plot(area, cx - b + i, cy + a, colour);
                Plot(area, cx - a, cy + b - i, colour); Plot(area, cx - b, cy + a - i, colour);
                break;
            case 3:
                Plot(area, cx + a - i, cy + b, colour); Plot(area, cx + b - i, cy + a, colour);
                Plot(area, cx + a, cy + b - i, colour); Plot(area, cx + b, cy + a - i, colour);
                break;
            default: break;
        }
    }
}

// Sets pixels to `fill` from `column` in one direction until a border pixel, within [lo, hi].
void ScanToBorder(ORXGFX_Vp* area, i32 column, i32 row, i32 lo, i32 hi, u32 border, u32 fill, u32 direction) {
    const i32 step = direction == 1 ? 1 : -1;
    // The bounds are tested before the pixel is read, so a start column outside the range or the
    // area touches nothing. A row without a border pixel ends at lo or hi.
    for (i32 x = column; x >= lo && x <= hi && InArea(area, x, row); x += step) {
        u32* p = PixelAt(area, x, row);
        // The border pixel itself is kept. A scan that starts on one changes nothing in that row.
        if (*p == border) break;
        *p = fill;
    }
}

void ScanRows(ORXGFX_Vp* area, i32 column, i32 firstRow, i32 endRow, i32 lo, i32 hi, u32 border, u32 fill, u32 dir) {
    if (!HasPixels(area)) return;
    // endRow is included, and an endRow above firstRow gives no rows, which the rounded fill
    // relies on when its corners are no larger than the border.
    for (i32 row = firstRow; row <= endRow; ++row) ScanToBorder(area, column, row, lo, hi, border, fill, dir);
}

int FillBox(ORXGFX_Vp* area, i32 x, i32 y, i32 w, i32 h, u32 colour) {
    const ORXGFX_Rect r = {x, y, w, h};
    return ORXGFX_FillRectangle(area, &r, colour, 0);
}

// Fills a rounded rectangle whose border is already drawn: two overlapping boxes form a cross,
// then row scans fill the corners. The scans find the curve by its colour, so the arcs must be in
// the area before this runs.
void FillRoundInside(ORXGFX_Vp* area, const ORXGFX_Rect* rc, i32 t, i32 e, u32 border, u32 fill) {
    const i32 x = rc->x, y = rc->y, w = rc->width, h = rc->height;
    FillBox(area, x + t, y + e, w - 2 * t, h + 1 - 2 * e, fill);
    FillBox(area, x + e, y + t, w + 1 - 2 * e, h - 2 * t, fill);
    // Limits the scans to the rectangle's own columns, so a row in which no border pixel stops the
    // scan cannot run into the picture beside it.
    const i32 lo = x, hi = x + w - 1;
    // The two upper scans cross the middle: the one from x + e runs right into the upper right
    // corner, the next runs left into the upper left. The two lower scans start beside their own
    // corner and run outwards.
    ScanRows(area, x + e, y + t, y + e - 1, lo, hi, border, fill, 1);
    ScanRows(area, x + w + 1 - e, y + t, y + e - 1, lo, hi, border, fill, 0);
    ScanRows(area, x + e, y + h + 1 - e, y + h - t, lo, hi, border, fill, 0);
    ScanRows(area, x + w + 1 - e, y + h + 1 - e, y + h - t, lo, hi, border, fill, 1);
}

void BlitImagePart(ORXGFX_Vp* area, const ORXGFX_Img* img, ORXGFX_Rect src, ORXGFX_Rect dst, u32 colorType) {
    // Slices can come out empty or negative, as when a 20-pixel image leaves 20 - 2 * 10 = 0 for
    // its middle. They are dropped here so that the callers need no size checks.
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
    ORXGFX_BlitDesc d;
    memset(&d, 0, sizeof d);
    d.stSrc = src;
    d.stDst = dst;
    // The clip is the whole screen, not the target rectangle, so a part larger than the caller's
    // rectangle may draw beyond it.
    d.stClip = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    d.ui4SrcWidth = static_cast<u16>(img->ui4Width);
    d.ui4SrcHeight = static_cast<u16>(img->ui4Height);
    d.pvSrc = img->aui4Pixels;
    d.ui4SrcColorType = colorType;
    d.ui4Blend = ORXGFX_BLEND_ALPHA;
    ORXGFX_BlitBuffer(area, &d);
}

// Nine slices of 10-pixel edges; without the left or the right column for modes 8 and 7.
void DrawNineSlices(ORXGFX_Vp* area, const ORXGFX_Img* img, const ORXGFX_Rect& r, bool left, bool right, u32 ct) {
    const i32 E = ORXGFX_IMG_EDGE;
    const i32 iw = static_cast<u16>(img->ui4Width), ih = static_cast<u16>(img->ui4Height);
    // A side that is left out gives its 10 pixels to the middle. For a rectangle at x 50 and 100
    // wide, both sides leave a middle of 80 from x 60, and without the left side it is 90 from x
    // 50.
    const i32 midW = r.width - (left ? E : 0) - (right ? E : 0);
    const i32 midX = r.x + (left ? E : 0);
    // Each band holds source y, source height, target y and target height. The top and bottom
    // bands keep their 10 pixels and only the middle band is stretched vertically.
    const i32 rows[3][4] = {{0, E, r.y, E}, {E, ih - 2 * E, r.y + E, r.height - 2 * E}, {ih - E, E, r.y + r.height - E, E}};
    for (const auto& band : rows) {
        if (left) BlitImagePart(area, img, {0, band[0], E, band[1]}, {r.x, band[2], E, band[3]}, ct);
        BlitImagePart(area, img, {E, band[0], iw - 2 * E, band[1]}, {midX, band[2], midW, band[3]}, ct);
        if (right) BlitImagePart(area, img, {iw - E, band[0], E, band[1]}, {r.x + r.width - E, band[2], E, band[3]}, ct);
    }
}

void DrawImageByMode(ORXGFX_Vp* area, const ORXGFX_Img* img, const ORXGFX_Rect& r, u32 mode, u32 flags, u32 ct) {
    const i32 E = ORXGFX_IMG_EDGE;
    const i32 iw = static_cast<u16>(img->ui4Width), ih = static_cast<u16>(img->ui4Height);
    const ORXGFX_Rect whole = {0, 0, iw, ih};
    switch (mode) {
        case ORXGFX_IMG_STRETCH_INSET:
            BlitImagePart(area, img, whole, {r.x + E, r.y + E, r.width - 2 * E, r.height - 2 * E}, ct);
            break;
        case ORXGFX_IMG_NATURAL: {
            i32 x = r.x, y = r.y;
            // Flag 4 centres and takes precedence over flag 2, which aligns right; without either
            // the image starts at the left edge. An 80-pixel image centred in a 50-pixel rectangle
            // at x 100 starts at 100 - 15 = 85.
            if (flags & 4) x = r.x + FloorHalf(r.width - iw);
            else if (flags & 2) x = r.x + r.width - iw;
            // Flag 16 centres vertically. Otherwise the image stays at the top, as there is no
            // flag for the bottom.
            if (flags & 16) y = r.y + FloorHalf(r.height - ih);
            BlitImagePart(area, img, whole, {x, y, iw, ih}, ct);
            break;
        }
        case ORXGFX_IMG_THREE_ACROSS:
            // The left and right 10 columns keep their width while all three parts are stretched
            // to the rectangle's height.
            BlitImagePart(area, img, {0, 0, E, ih}, {r.x, r.y, E, r.height}, ct);
            BlitImagePart(area, img, {E, 0, iw - 2 * E, ih}, {r.x + E, r.y, r.width - 2 * E, r.height}, ct);
            BlitImagePart(area, img, {iw - E, 0, E, ih}, {r.x + r.width - E, r.y, E, r.height}, ct);
            break;
        case ORXGFX_IMG_THREE_DOWN:
            // Only the image's columns between its 10-pixel side edges are used, stretched to the
            // full width. The top and bottom rows keep their height of 10.
            BlitImagePart(area, img, {E, 0, iw - 2 * E, E}, {r.x, r.y, r.width, E}, ct);
            BlitImagePart(area, img, {E, E, iw - 2 * E, ih - 2 * E}, {r.x, r.y + E, r.width, r.height - 2 * E}, ct);
            BlitImagePart(area, img, {E, ih - E, iw - 2 * E, E}, {r.x, r.y + r.height - E, r.width, E}, ct);
            break;
        case ORXGFX_IMG_NINE: DrawNineSlices(area, img, r, true, true, ct); break;
        case ORXGFX_IMG_NINE_NO_RIGHT: DrawNineSlices(area, img, r, true, false, ct); break;
        case ORXGFX_IMG_NINE_NO_LEFT: DrawNineSlices(area, img, r, false, true, ct); break;
        // Modes 0 and 2, and values outside the enumeration, stretch the whole image over the
        // rectangle.
        default: BlitImagePart(area, img, whole, r, ct); break;
    }
}

}  // namespace

extern "C" {

int ORXGFX_IsValidVp(const ORXGFX_Vp* area) { return area && area != ORXGFX_NO_VP; }

ORXGFX_Vp* ORXGFX_CreateDisplayBackArea(const ORXGFX_Rect* rect, u32 unused) {
    if (ListIsFull()) return ORXGFX_NO_VP;
    ORXGFX_Vp* area = NewAreaRecord(rect);
    if (area == ORXGFX_NO_VP) return area;
    if (ORXHAL_AllocBckGfxBuffer(area, 4) != ORX_OK) {
        // The record is not yet known to anyone else, so it must be returned to the pool here or
        // it would be lost.
        ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, area);
        return ORXGFX_NO_VP;
    }
    // Published only once the buffer exists, so a failed call leaves the earlier handle in place.
    ghVpBackBuffer = area;
    return area;
}

// Also the first half of ORXGFX_CreateDisplayArea, which then enters the result in the list. Being
// outside the list, an area made directly here does not count towards the limit of 20.
ORXGFX_Vp* ORXGFX_CreateOffScreenArea(const ORXGFX_Rect* rect) {
    ORXGFX_Vp* area = NewAreaRecord(rect);
    if (area == ORXGFX_NO_VP) return area;
    if (ORXHAL_AllocGfxBuffer(area, 4) != ORX_OK) {
        ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, area);
        return ORXGFX_NO_VP;
    }
    return area;
}

ORXGFX_Vp* ORXGFX_CreateDisplayArea(const ORXGFX_Rect* rect, u32 unused) {
    // Tested before anything is allocated, so a refused 21st area costs no memory.
    if (ListIsFull()) return ORXGFX_NO_VP;
    ORXGFX_Vp* area = ORXGFX_CreateOffScreenArea(rect);
    if (area == ORXGFX_NO_VP) return area;
    // The slot is filled before the count goes up, so the count never covers an empty slot.
    ghVpList[gui1MaxVpCreated] = area;
    ++gui1MaxVpCreated;
    return area;
}

int ORXGFX_LockVp(ORXGFX_Vp* area) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    u8 count = __atomic_load_n(&area->ui1LockCount, __ATOMIC_RELAXED);
    // The count stops at 255, because wrapping to 0 would make a locked area look unlocked. Load
    // and store are separate steps, so two tasks must not change the same area's count at once.
    if (count < 0xFF) __atomic_store_n(&area->ui1LockCount, static_cast<u8>(count + 1), __ATOMIC_RELAXED);
    return ORX_OK;
}

int ORXGFX_UnLockVp(ORXGFX_Vp* area, const ORXGFX_Rect* rect) {
    if (!ORXGFX_IsValidVp(area) || !rect) return ORX_BAD_PARAM;
    u8 count = __atomic_load_n(&area->ui1LockCount, __ATOMIC_RELAXED);
    // An unlock at count 0 falls through and composes, so it also serves as a plain refresh. With
    // a count of 2, the first unlock only lowers it to 1 and the second composes and flips.
    if (count > 0) {
        --count;
        // Stored before the display update below, because an area with a non-zero count is not
        // composed.
        __atomic_store_n(&area->ui1LockCount, count, __ATOMIC_RELAXED);
        if (count > 0) return ORX_OK;
    }
    ORXHAL_UpdateDisplay(area, rect);
    return ORXHAL_UpdateScreen();
}

int ORXGFX_ClearScreen(ORXGFX_Vp* area, u32 colour) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    // The callback runs before the fill, so whatever it draws into this area is covered by the
    // clear. It receives 0, the colour and the area's height.
    if (gpfnCustLogoActionCb) gpfnCustLogoActionCb(0, colour, static_cast<u32>(area->stRect.height));
    const ORXGFX_Rect whole = {0, 0, area->stRect.width, area->stRect.height};
    ORXGFX_FillRectangle(area, &whole, colour, 0);
    ORXHAL_UpdateDisplay(area, &whole);
    return ORXHAL_UpdateScreen();
}

int ORXGFX_GetVPWidhHeight(const ORXGFX_Vp* area, u16* width, u16* height) {
    if (!ORXGFX_IsValidVp(area) || !width || !height) return ORX_BAD_PARAM;
    *width = static_cast<u16>(area->stRect.width);
    *height = static_cast<u16>(area->stRect.height);
    return ORX_OK;
}

int ORXGFX_FillRectangle(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 colour, u32 unused) {
    if (!ORXGFX_IsValidVp(area) || !rect) return ORX_BAD_PARAM;
    // Shapes built from boxes pass through here, so a failing fill is traced even where the caller
    // drops its result.
    int r = ORXHAL_FillRectangle(area, rect, colour, unused);
    if (r != ORX_OK) ORX_TRACE("ErrorCode Failure: %d", r);
    return r;
}

int ORXGFX_DrawRectangle(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 thickness, u32 fill, u32 unused,
                         u32 borderColour, u32 fillColour) {
    if (!ORXGFX_IsValidVp(area) || !rect) return ORX_BAD_PARAM;
    const i32 x = rect->x, y = rect->y, w = rect->width, h = rect->height, t = static_cast<i32>(thickness);
    // The four strips overlap in the corners, which does no harm because they share one colour.
    // Only the result of the last fill made is returned.
    FillBox(area, x, y, t, h, borderColour);
    FillBox(area, x + w - t, y, t, h, borderColour);
    FillBox(area, x, y, w, t, borderColour);
    int r = FillBox(area, x, y + h - t, w, t, borderColour);
    // The inside starts after the border, so a 100 x 40 rectangle with thickness 2 gets an inner
    // box of 96 x 36. Values of fill other than 1 leave the inside as it was.
    if (fill == 1) r = FillBox(area, x + t, y + t, w - 2 * t, h - 2 * t, fillColour);
    return r;
}

int ORXGFX_DrawRoundRectangle(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 thickness, u32 fill, u32 fillMode,
                              u32 unused, u32 borderColour, u32 fillColour) {
    if (!ORXGFX_IsValidVp(area) || !rect) return ORX_BAD_PARAM;
    const i32 x = rect->x, y = rect->y, w = rect->width, h = rect->height, t = static_cast<i32>(thickness);
    // The corner box never exceeds the shorter side, so the radius stays within half of it.
    const i32 d = std::min<i32>(std::max<i32>(static_cast<u16>(w) / 4, static_cast<u16>(h) / 4), std::min(w, h));
    // A 200 x 80 rectangle gives d = max(50, 20) = 50 and e = 25. A 400 x 40 one would give 100,
    // which the shorter side cuts to 40, so e = 20 and its ends become half circles.
    const i32 e = d / 2;
    ORXGFX_DrawArc(area, x, y, x + d, y + d, 0, borderColour, 0, thickness);
    ORXGFX_DrawArc(area, x + w - d, y, x + w, y + d, 0, borderColour, 1, thickness);
    ORXGFX_DrawArc(area, x + w - d, y + h - d, x + w, y + h, 0, borderColour, 3, thickness);
    ORXGFX_DrawArc(area, x, y + h - d, x + d, y + h, 0, borderColour, 2, thickness);
    // The straight edges run from the centre line of one corner to that of the next, both
    // included, hence the + 1. They supply the pixels on the centre lines, which the arcs leave
    // out.
    FillBox(area, x, y + e, t, h + 1 - 2 * e, borderColour);
    FillBox(area, x + w - t, y + e, t, h + 1 - 2 * e, borderColour);
    FillBox(area, x + e, y, w + 1 - 2 * e, t, borderColour);
    int r = FillBox(area, x + e, y + h - t, w + 1 - 2 * e, t, borderColour);
    if (fill != 1) return r;
    // Mode 1 fills the plain inner rectangle and takes no account of the curves, mode 0 stops at
    // them, and other modes draw the border only.
    if (fillMode == 1) return FillBox(area, x + t, y + t, w - 2 * t, h - 2 * t, fillColour);
    if (fillMode == 0) FillRoundInside(area, rect, t, e, borderColour, fillColour);
    return r;
}

// Draws a quarter circle by the midpoint method, using integers only once the radius is known. It
// computes one eighth of the circle and CirclePlotPoint mirrors it into the other half of the
// quadrant.
int ORXGFX_DrawArc(ORXGFX_Vp* area, i32 x1, i32 y1, i32 x2, i32 y2, u32 unused, u32 colour, u32 quadrant,
                   u32 thickness) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    if (!HasPixels(area)) return ORX_OK;
    const i32 cx = x1 + ((x2 - x1) >> 1), cy = y1 + ((y2 - y1) >> 1);
    const i32 a = x2 - cx, b = y2 - cy;
    // For a square box the radius is one less than half the side, so a box from 0 to 50 has its
    // centre at 25 and a radius of 24.
    i32 r = a - 1;
    if (a * a != b * b) {
        // A box that is not square takes its half-diagonal as the radius.
        r = static_cast<i32>(__builtin_sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
    }
    // Boxes too small to hold a curve are accepted and draw nothing.
    if (r < 1) return ORX_OK;
    // The sign of d tells whether the next step stays on column px or moves one inwards. For r =
    // 24, d starts at -23 and becomes -20, -15, -8 and 1, so px stays 24 for py 1 to 4 and drops
    // to 23 at py 5.
    i32 px = r, py = 0, d = 1 - r;
    while (px > py) {
        // Advanced before the first plot, so the point on the axis (py = 0) is never drawn.
        ++py;
        if (d < 0) {
            d += 2 * py + 1;
        } else {
            --px;
            d += 2 * (py - px) + 1;
        }
        // Tested on the lower right point whatever the quadrant. It matters for boxes that are not
        // square, where the radius is longer than half a side: half sides of 30 and 40 give 50,
        // and points are skipped until px has come down to 40.
        if (cx + py >= x1 && cx + py <= x2 && cy + px >= y1 && cy + px <= y2) {
            CirclePlotPoint(area, cx, cy, py, px, quadrant, thickness, colour);
        }
    }
    return ORX_OK;
}

int ORXGFX_DrawLine(ORXGFX_Vp* area, i32 x1, i32 y1, i32 x2, i32 y2, u32 colour) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    if (!HasPixels(area)) return ORX_OK;
    Plot(area, x1, y1, colour);
    // Lines must be given from left to right; otherwise only the first point is drawn.
    if (x1 > x2) return ORX_OK;
    const i32 dx = x2 - x1, dy = y2 - y1;
    // Steps one column at a time and goes down at most one row per column, so it suits lines with
    // dy between 0 and dx. From (0, 0) to (4, 2), d starts at 0 and the rows are 0, 1, 1, 2, 2.
    i32 d = 2 * dy - dx, y = y1;
    for (i32 x = x1 + 1; x <= x2; ++x) {
        if (d >= 0) {
            ++y;
            d += 2 * (dy - dx);
        } else {
            d += 2 * dy;
        }
        Plot(area, x, y, colour);
    }
    return ORX_OK;
}

int ORXGFX_FillUptoBorderColor(ORXGFX_Vp* area, i32 column, i32 firstRow, i32 endRow, u32 borderColour,
                               u32 fillColour, u32 direction) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    // The limits are the area's full width, so only a border pixel or the area's edge ends a row.
    ScanRows(area, column, firstRow, endRow, 0, area->stRect.width - 1, borderColour, fillColour, direction);
    return ORX_OK;
}

int plotpoints(ORXGFX_Vp* area, i32 cx, i32 cy, i32 a, i32 b) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    if (!HasPixels(area)) return ORX_OK;
    // The four mirror images of one point around the centre. If a or b is 0, some of them fall on
    // the same pixel.
    Plot(area, cx + a, cy + b, kWhite);
    Plot(area, cx - a, cy + b, kWhite);
    Plot(area, cx + a, cy - b, kWhite);
    Plot(area, cx - a, cy - b, kWhite);
    return ORX_OK;
}

int ORXGFX_SetPixel(ORXGFX_Vp* area, i32 x, i32 y, u32 colour) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    // A point outside the area is dropped by Plot and still reported as success.
    if (HasPixels(area)) Plot(area, x, y, colour);
    return ORX_OK;
}

u32 ORXGFX_GetPixel(ORXGFX_Vp* area, i32 x, i32 y, u32 otherwise) {
    // The caller chooses the value for an unreadable pixel. It should be a colour that cannot
    // occur in the area if the two cases must be told apart.
    if (!HasPixels(area) || !InArea(area, x, y)) return otherwise;
    return *PixelAt(area, x, y);
}

ORXGFX_SavedImg* ORXGFX_GetImage(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 unused1, u32 unused2) {
    if (!HasPixels(area) || !rect || rect->width <= 0 || rect->height <= 0) return nullptr;
    ORXGFX_SavedImg* img = static_cast<ORXGFX_SavedImg*>(ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, sizeof(ORXGFX_SavedImg)));
    if (!img) return nullptr;
    // Reduced to 16 bits before the block is sized, so the allocation, the copy loop and the
    // stored size agree.
    const u32 w = static_cast<u16>(rect->width), h = static_cast<u16>(rect->height);
    img->ui2Width = static_cast<u16>(w);
    img->ui2Height = static_cast<u16>(h);
    img->pui4Pixels = static_cast<u32*>(ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, w * h * 4));
    if (!img->pui4Pixels) {
        // Without its pixel block the record is useless, so it is freed and the caller sees one
        // kind of failure, null.
        ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, img);
        return nullptr;
    }
    // Pixels outside the area read as transparent; the saved rectangle keeps its geometry.
    ORXHAL_LockVp(area);
    for (u32 r = 0; r < h; ++r) {
        // The saved rows are packed w words apart, without the padding that the area's pitch may
        // contain.
        u32* out = img->pui4Pixels + r * w;
        for (u32 c = 0; c < w; ++c) {
            const i32 x = rect->x + static_cast<i32>(c), y = rect->y + static_cast<i32>(r);
            out[c] = InArea(area, x, y) ? *PixelAt(area, x, y) : 0;
        }
    }
    // Pairs with the lock before the loops; there is no return between them.
    ORXHAL_UnlockVp(area);
    return img;
}

int ORXGFX_PutImage(ORXGFX_Vp* area, const ORXGFX_SavedImg* image, i32 x, i32 y) {
    if (!ORXGFX_IsValidVp(area) || !image || !image->pui4Pixels) return ORX_BAD_PARAM;
    ORXGFX_BlitDesc d;
    memset(&d, 0, sizeof d);
    d.stSrc = {0, 0, image->ui2Width, image->ui2Height};
    // Source and target have the same size, so the pixels go back unscaled.
    d.stDst = {x, y, image->ui2Width, image->ui2Height};
    d.stClip = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    d.ui4SrcWidth = image->ui2Width;
    d.ui4SrcHeight = image->ui2Height;
    d.pvSrc = image->pui4Pixels;
    d.ui4SrcColorType = area->ui4ColorType;
    // Copied, not blended, so saved transparent pixels replace what was drawn over them. Blending
    // would leave the newer picture showing through.
    d.ui4Blend = ORXGFX_BLEND_COPY;
    ORXGFX_BlitBuffer(area, &d);
    return ORXHAL_UpdateDisplay(area, &d.stDst);
}

int ORXGFX_FreeImage(ORXGFX_SavedImg* image) {
    if (!image) return ORX_BAD_PARAM;
    // The pixels go first, because their address is read from the record. A view from
    // ORXGFX_GetImgDetails must not come here, as its pixels lie inside the image itself.
    ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, image->pui4Pixels);
    ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, image);
    return ORX_OK;
}

int ORXGFX_GetImgDetails(const ORXGFX_Img* image, ORXGFX_SavedImg* view) {
    if (!image || image == ORXGFX_NO_IMG || !view) return ORX_BAD_PARAM;
    view->ui2Width = static_cast<u16>(image->ui4Width);
    view->ui2Height = static_cast<u16>(image->ui4Height);
    // Nothing is copied, so the view is usable only as long as the image. The cast drops const to
    // fit the field and gives no leave to write to the artwork.
    view->pui4Pixels = const_cast<u32*>(image->aui4Pixels);
    return ORX_OK;
}

int ORXGFX_FreeJpegImageData(void* block) {
    ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, block);
    return ORX_OK;
}

int ORXGFX_PurgeOsdData(ORXGFX_Vp* area) { return ORXHAL_PurgeDisplayBuffer(area); }

int ORXGFX_DrawImage(const ORXGFX_Img* image, ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 mode, u32 flags) {
    return ORXGFX_DrawGenImage(image, area, rect, mode, flags, ORXGFX_COLOR_ARGB_IMAGE);
}

int ORXGFX_DrawGenImage(const ORXGFX_Img* image, ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 mode, u32 flags,
                        u32 colorType) {
    if (!image || image == ORXGFX_NO_IMG || !ORXGFX_IsValidVp(area) || !rect) return ORX_BAD_PARAM;
    // An image without width or height is refused before the layout, so it causes no display
    // update either.
    if (!image->ui4Width || !image->ui4Height) return ORX_BAD_PARAM;
    DrawImageByMode(area, image, *rect, mode, flags, colorType);
    return ORXHAL_UpdateDisplay(area, rect);
}

// These wrappers use the same pool as the area records and saved images. A block must go back to
// the module it came from.
void* ORXGFX_IF_OSDAlloc(u32 size) { return ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, size); }
void ORXGFX_IF_OSDFree(void* block) { ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, block); }
void* ORXGFX_IF_OSDReAlloc(void* block, u32 size) { return ORXCOM_MemRealloc(ORXCOM_MODULE_OSD, block, size); }
int ORXGFX_IF_GetOsdMemStatus(ORXOS_PartitionStatus* status) {
    return ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_OSD, status);
}

int ORXGFX_InitCustomerLogoCb(ORXGFX_CustLogoCb callback) {
    // A null callback switches the notification off, since ORXGFX_ClearScreen tests the pointer
    // before calling it.
    gpfnCustLogoActionCb = callback;
    return ORX_OK;
}

int ORXGFX_IF_GetHDVTGModeWidthHeight(u32* width, u32* height) {
    // Both pointers are needed; if one is missing, neither output is written.
    if (!width || !height) return ORX_BAD_PARAM;
    *width = kHdWidth;
    *height = kHdHeight;
    return ORX_OK;
}

int ORXGFX_IF_GetSDVTGModeWidthHeight(u32* width, u32* height) {
    if (!width || !height) return ORX_BAD_PARAM;
    *width = ORXGFX_SCREEN_WIDTH;
    *height = ORXGFX_SCREEN_HEIGHT;
    return ORX_OK;
}

uintptr_t ORXGFX_IF_GetSDLayerHandle(uintptr_t handle) { return handle; }
uintptr_t ORXGFX_IF_GetHD1LayerHandle(uintptr_t handle) { return handle; }
uintptr_t ORXGFX_IF_GetHD2LayerHandle(uintptr_t handle) { return handle; }
uintptr_t ORXGFX_IF_GetVPHandle(uintptr_t handle) { return handle; }
uintptr_t ORXGFX_IF_GetAVPartitionHandle(uintptr_t handle) { return handle; }
uintptr_t ORXGFX_IF_GetSDViewportHandle(uintptr_t handle) { return handle; }

}  // extern "C"
