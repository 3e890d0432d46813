// Edit fields, progress bars and scroll bars.
#include "gfx/edit_controls.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "gfx/dialog.h"

namespace {

// Runs three kinds of dialog control that share one ORXGFX_Cntrl record and keep their own data
// behind pvKindData. A key on an edit field changes text, mask and cursor and then redraws the
// field; the text becomes date or time numbers only when Parse runs over it. A progress bar keeps
// its filled count at or below its maximum and derives pixels from a width-to-maximum ratio, which
// ScaleBar must renew when the maximum changes. A scroll bar saves the pixels under its thumb
// before painting it, so the thumb must be erased before its rectangle is moved.
constexpr u8 kDigit0 = '0', kDigit9 = '9';
constexpr i32 kTextInset = 5, kCursorHeight = 3, kLabelGap = 5, kLabelPad = 10;

// Gives null for a null control as well as for another kind, so callers need one test before they
// use the data. The kind tag is what makes the cast valid; ProgOf and ScrollOf work the same way.
ORXGFX_EditData* EditOf(const ORXGFX_Cntrl* c) {
    return c && c->ui4Kind == ORXGFX_KIND_EDIT ? static_cast<ORXGFX_EditData*>(c->pvKindData) : nullptr;
}
ORXGFX_ProgBarData* ProgOf(const ORXGFX_Cntrl* c) {
    return c && c->ui4Kind == ORXGFX_KIND_PROGRESS ? static_cast<ORXGFX_ProgBarData*>(c->pvKindData) : nullptr;
}
ORXGFX_ScrollData* ScrollOf(const ORXGFX_Cntrl* c) {
    return c && c->ui4Kind == ORXGFX_KIND_SCROLL ? static_cast<ORXGFX_ScrollData*>(c->pvKindData) : nullptr;
}

// Creation relies on the block being zeroed: saved-image pointers are tested for null later
// without having been set, and a field without initial text must start as an empty string.
void* Alloc(u32 size) { return ORXGFX_NewCleared(size); }
void Free(void* p) { ORXGFX_IF_OSDFree(p); }
// Clearing the caller's pointer lets a later draw take a new copy and turns a second free into a
// no-op.
void FreeSaved(ORXGFX_SavedImg** img) {
    if (*img) ORXGFX_FreeImage(*img);
    *img = nullptr;
}
// No image can be written as null or as the marker ORXGFX_NO_IMG; both make the drawing code go on
// to a colour.
bool IsImage(const ORXGFX_Img* img) { return img && img != ORXGFX_NO_IMG; }
ORXGFX_Vp* Owner(const ORXGFX_Cntrl* c) { return c->pstDlg->pstOwner; }

bool IsDateOrTime(u32 style) {
    return style & (ORXGFX_EDIT_DATE | ORXGFX_EDIT_SHORT_DATE | ORXGFX_EDIT_TIME24 | ORXGFX_EDIT_TIME12);
}
bool IsTime(u32 style) { return style & (ORXGFX_EDIT_TIME24 | ORXGFX_EDIT_TIME12); }

// The number of characters by format, tested in the order the formats take precedence.
u8 FieldLength(u32 style, u8 plainLength) {
    // Ten is two day, two month and four year digits plus two separators. Five is hour and minute
    // with one separator; eight fits both the short date and a time with seconds.
    // ORXGFX_EDIT_NO_SECONDS counts only on a time field.
    if (style & ORXGFX_EDIT_DATE) return 10;
    if (!IsDateOrTime(style)) return plainLength;
    if (IsTime(style) && (style & ORXGFX_EDIT_NO_SECONDS)) return 5;
    return 8;
}

void InitialText(const ORXGFX_Cntrl* c, ORXGFX_EditData* e, const ORXGFX_EditTail& t) {
    const u32 size = e->ui1Length + 1u;
    const char sep = static_cast<char>(e->ui1Separator);
    const u32 s = c->ui4Style;
    if (s & ORXGFX_EDIT_DATE) {
        snprintf(e->pcText, size, "%02d%c%02d%c%04d", t.ui1Day, sep, t.ui1Month, sep, t.ui2Year);
    } else if (s & ORXGFX_EDIT_SHORT_DATE) {
        snprintf(e->pcText, size, "%02d%c%02d%c%02d", t.ui1Day, sep, t.ui1Month, sep, t.ui2Year % 100);
    } else if (IsTime(s) && (s & ORXGFX_EDIT_NO_SECONDS)) {
        snprintf(e->pcText, size, "%02d%c%02d", t.ui1Hour, sep, t.ui1Minute);
    } else if (IsTime(s)) {
        snprintf(e->pcText, size, "%02d%c%02d%c%02d", t.ui1Hour, sep, t.ui1Minute, sep, t.ui1Second);
    } else if (t.pcText) {
        snprintf(e->pcText, size, "%s", t.pcText);   // cut to the field
    }
}

// A zero ch writes only the terminator and leaves the other mask characters as they are.
void FillMask(ORXGFX_EditData* e, char ch) {
    if (ch) memset(e->pcMask, ch, e->ui1Length);
    e->pcMask[e->ui1Length] = 0;
}

// The range test comes before the read because the cursor may equal the length in a full field.
// Plain fields have no separators, even when their text contains the same character.
bool IsSeparatorAt(const ORXGFX_Cntrl* c, const ORXGFX_EditData* e, i32 pos) {
    return IsDateOrTime(c->ui4Style) && pos >= 0 && pos < e->ui1Length && e->pcText[pos] == static_cast<char>(e->ui1Separator);
}

// Both steps wrap around: with length 5, left of 0 is 4 and right of 4 is 0. The length must not
// be zero here, which ORXGFX_EditKeyHandling checks first.
i32 StepLeft(const ORXGFX_EditData* e, i32 pos) { return pos <= 0 ? e->ui1Length - 1 : pos - 1; }
i32 StepRight(const ORXGFX_EditData* e, i32 pos) { return pos + 1 >= e->ui1Length ? 0 : pos + 1; }

// Characters other than digits are skipped without adding a decimal place, so a group holding one
// digit reads as that digit and an empty group as 0. For "12:34", from 3 and count 2 give 34.
u32 Number(const char* text, u32 from, u32 count, u32 length) {
    u32 v = 0;
    for (u32 i = from; i < from + count && i < length; ++i)
        if (text[i] >= '0' && text[i] <= '9') v = v * 10 + static_cast<u32>(text[i] - '0');
    return v;
}

// An hour out of range becomes 0 and is not clamped: 24 gives 0 in a 24-hour field, and 12 gives 0
// in a 12-hour field, whose range is 0 to 11.
u32 CheckHour(u32 style, u32 hour) {
    if (style & ORXGFX_EDIT_TIME24) return hour > 23 ? 0 : hour;
    return hour > 11 ? 0 : hour;
}

// Reads the groups at fixed offsets 0, 3 and 6, which works because each earlier group is two
// digits and one separator. A date style is handled before a time style, and a plain field leaves
// both results alone. Without fix the typed numbers are stored as they stand; the text is not
// changed in either case.
void Parse(ORXGFX_Cntrl* c, bool fix) {
    ORXGFX_EditData* e = EditOf(c);
    const u32 s = c->ui4Style, len = e->ui1Length;
    const char* t = e->pcText;
    if (s & (ORXGFX_EDIT_DATE | ORXGFX_EDIT_SHORT_DATE)) {
        u32 day = Number(t, 0, 2, len), month = Number(t, 3, 2, len);
        const bool longYear = s & ORXGFX_EDIT_DATE;
        u32 year = Number(t, 6, longYear ? 4 : 2, len);
        if (fix) {
            // A group above its limit is replaced, not clamped: day 45 becomes 1, month 13 becomes
            // 1. An empty group stays 0, and the length of the month plays no part.
            if (day > 31) day = 1;
            if (month > 12) month = 1;
            if (year > (longYear ? 9999u : 99u)) year = 0;
        }
        e->stDate = {static_cast<u8>(day), static_cast<u8>(month), static_cast<u16>(year)};
        return;
    }
    if (!IsTime(s)) return;
    u32 hour = Number(t, 0, 2, len), minute = Number(t, 3, 2, len);
    u32 second = (s & ORXGFX_EDIT_NO_SECONDS) ? 0 : Number(t, 6, 2, len);
    if (fix) {
        hour = CheckHour(s, hour);
        // Seconds go first so that their carry is seen by the minute test. 22:59:75 becomes second
        // 15 and minute 60, then hour 23 and minute 0. From 23:59:75 the hour reaches 24 and
        // CheckHour turns it into 0.
        if (second > 59) {
            minute += second / 60;
            second %= 60;
        }
        if (minute > 59) {
            hour = CheckHour(s, hour + minute / 60);
            minute %= 60;
        }
    }
    e->stTime.ui1Hour = static_cast<u8>(hour);
    e->stTime.ui1Minute = static_cast<u8>(minute);
    e->stTime.ui1Second = static_cast<u8>(second);
}

// A redraw request means "as the field stands now", so it is resolved from the dialog's focus
// pointer; other reasons pass through unchanged.
u32 FocusedReason(const ORXGFX_Cntrl* c, u32 reason) {
    if (reason != ORXGFX_EDIT_DRAW_REDRAW) return reason;
    return c->pstDlg->pstFocus == c ? ORXGFX_EDIT_DRAW_FOCUSED : ORXGFX_EDIT_DRAW_PAINT;
}

// Width of the first `count` characters of an 8-bit text (without spacing).
u16 PrefixWidth(ORXGFX_Font font, const char* text, u32 count) {
    u16 w = 0, h = 0;
    if (count) ORXGFX_GetTextWidthHeight(font, reinterpret_cast<const u8*>(text), &w, &h, count);
    return w;
}

// One base layer is chosen, in the order saved pixels, image, colour, where colour 0 means none.
// The focus layer is then laid over it for the focused and key reasons, so the cursor and text
// must be drawn after this.
void DrawEditBackground(ORXGFX_Cntrl* c, const ORXGFX_EditData* e, u32 reason) {
    ORXGFX_Vp* area = Owner(c);
    if ((c->ui4Style & ORXGFX_EDIT_SAVE_BG) && e->pstSavedBg) ORXGFX_PutImage(area, e->pstSavedBg, c->stRect.x, c->stRect.y);
    else if (IsImage(c->pstImage)) ORXGFX_DrawImage(c->pstImage, area, &c->stRect, ORXGFX_ImgModeOfStyle(c->ui4Style), 20);
    else if (c->ui4BgColour) ORXGFX_FillRectangle(area, &c->stRect, c->ui4BgColour, 0);
    if (reason != ORXGFX_EDIT_DRAW_FOCUSED && reason != ORXGFX_EDIT_DRAW_KEY) return;
    if (IsImage(e->pstFocusImage)) ORXGFX_DrawImage(e->pstFocusImage, area, &c->stRect, ORXGFX_ImgModeOfStyle(c->ui4Style), 20);
    else ORXGFX_FillRectangle(area, &c->stRect, e->ui4FocusColour, 0);
}

void DrawEditTextAndCursor(ORXGFX_Cntrl* c, const ORXGFX_EditData* e, u32 reason) {
    ORXGFX_Vp* area = Owner(c);
    const char* shown = (c->ui4Style & ORXGFX_EDIT_PASSWORD) ? e->pcMask : e->pcText;
    const u32 len = static_cast<u32>(strlen(shown));
    const u16 textW = PrefixWidth(c->pstFont, shown, len);
    // Measuring "0" gives a line height even when the field is empty, and a cursor width for a
    // position behind the last character.
    u16 probeW = 0, textH = 0;
    ORXGFX_GetTextWidthHeight(c->pstFont, reinterpret_cast<const u8*>("0"), &probeW, &textH, 1);
    i32 x = c->stRect.x + kTextInset;
    // Spacing is counted once per character. A field 100 wide with 4 characters, 40 pixels of text
    // and spacing 2 starts (100 - 8 - 40) / 2 = 26 pixels from its left edge.
    if (c->ui4Style & ORXGFX_EDIT_HCENTER) x = c->stRect.x + (c->stRect.width - e->ui1Spacing * static_cast<i32>(len) - textW) / 2;
    const ORXGFX_Rect textRect = {x, c->stRect.y, c->stRect.x + c->stRect.width - x, c->stRect.height};
    // The spacing belongs to the viewport and would affect other text drawn there, so the old
    // value is put back after this text.
    const u8 oldSpacing = area->ui1CharSpacing;
    ORXGFX_SetSpaceBWChar(area, e->ui1Spacing);
    if (len) {
        const u32 flags = (c->ui4Style & ORXGFX_EDIT_CENTRED) ? 20u : 17u;
        ORXGFX_TextDraw(area, c->pstFont, reinterpret_cast<const u8*>(shown), &textRect, c->ui4TextColour, 0, flags, len);
    }
    ORXGFX_SetSpaceBWChar(area, oldSpacing);
    if (reason == ORXGFX_EDIT_DRAW_PAINT || reason == ORXGFX_EDIT_DRAW_UNFOCUSED) return;
    // In a full field that stops at its end the cursor equals the length, and the text may be
    // shorter than the cursor position. The second limit keeps the prefix measurements inside the
    // string.
    const i32 cursor = std::max<i32>(0, std::min<i32>(e->i2Cursor, e->ui1Length));
    const u32 before = std::min<u32>(static_cast<u32>(cursor), len);
    // The character's own width is the difference between two prefix widths; past the text the
    // width of "0" stands in.
    const u16 charW = before < len ? static_cast<u16>(PrefixWidth(c->pstFont, shown, before + 1) - PrefixWidth(c->pstFont, shown, before)) : probeW;
    // The bar lies 2 pixels under vertically centred text. With height 40 and text height 20 it
    // starts at 10 + 20 + 2 = 32 below the field's top.
    const ORXGFX_Rect bar = {x + PrefixWidth(c->pstFont, shown, before) + e->ui1Spacing * cursor,
                             c->stRect.y + 2 + textH + (c->stRect.height - textH) / 2, charW, kCursorHeight};
    ORXGFX_FillRectangle(area, &bar, e->ui4CursorColour, 0);
}

// Progress bars.
u16 FilledPixels(const ORXGFX_ProgBarData* p) {
    // The product of two 16-bit values fits in 32 bits, so it is formed before the division. Width
    // 200 and maximum 100 turn 35 filled items into 70 pixels. A zero maximum gives an empty bar
    // instead of a division by zero.
    return p->ui2ScaledMaximum ? static_cast<u16>(static_cast<u32>(p->ui2Filled) * p->ui2ScaledWidth / p->ui2ScaledMaximum) : 0;
}

ORXGFX_Rect Grown(const ORXGFX_Rect& r, i32 by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// The border lies outside the given rectangle, so it does not cover the content; it needs both the
// style bit and a colour other than 0.
void DrawBorder(const ORXGFX_Cntrl* c, const ORXGFX_Rect& inner) {
    if (!(c->ui4Style & ORXGFX_STYLE_BORDER) || !c->ui4BorderColour) return;
    const ORXGFX_Rect r = Grown(inner, c->ui1BorderWidth);
    if (c->ui4Style & ORXGFX_STYLE_ROUND_BORDER) ORXGFX_DrawRoundRectangle(Owner(c), &r, c->ui1BorderWidth, 0, 0, 0, c->ui4BorderColour, 0);
    else ORXGFX_DrawRectangle(Owner(c), &r, c->ui1BorderWidth, 0, 0, c->ui4BorderColour, 0);
}

// The box is measured for "100%", the widest label, so it keeps its size while the percentage
// changes and the old label is fully covered. A bar at x 100, width 200, with text 40 wide gets a
// box from 305 to 355 before any border is added.
ORXGFX_Rect LabelBox(const ORXGFX_Cntrl* c) {
    u16 w = 0, h = 0;
    ORXGFX_GetTextWidthHeight(c->pstFont, reinterpret_cast<const u8*>("100%"), &w, &h, 4);
    ORXGFX_Rect box = {c->stRect.x + c->stRect.width + kLabelGap, c->stRect.y, w + kLabelPad, c->stRect.height};
    if (c->ui4Style & ORXGFX_STYLE_BORDER) box = Grown(box, c->ui1BorderWidth);
    return box;
}

// The background under the label comes from saved pixels, the dialog's image or the dialog's
// colour. The first two set textBg to 0, otherwise the fill further down would paint over them.
void DrawProgressLabel(ORXGFX_Cntrl* c, ORXGFX_ProgBarData* p) {
    if (c->ui4Style & ORXGFX_PROG_NO_LABEL) return;
    const ORXGFX_Cntrl* own = c->pstDlg->pstOwnCntrl;
    const ORXGFX_Rect box = LabelBox(c);
    u32 textBg = own->ui4BgColour;
    if (c->ui4Style & ORXGFX_PROG_SAVE_LABEL_BG) {
        // Taken at the first draw, before a label has been painted there. If no copy was obtained,
        // the next draw tries again.
        if (!p->pstSavedLabelBg) p->pstSavedLabelBg = ORXGFX_GetImage(Owner(c), &box, 0, 0);
        if (p->pstSavedLabelBg) ORXGFX_PutImage(Owner(c), p->pstSavedLabelBg, box.x, box.y);
        textBg = 0;
    } else if (IsImage(own->pstImage)) {
        ORXGFX_DrawImage(own->pstImage, Owner(c), &box, ORXGFX_ImgModeOfStyle(c->ui4Style), 20);
        textBg = 0;
    }
    char label[12] = "";
    if (!(c->ui4Style & ORXGFX_PROG_EMPTY_LABEL) && p->ui2Maximum) {
        // The division rounds down: 2 of 3 shows 66%. The filled count does not exceed the
        // maximum, so the text is at most "100%". With a zero maximum the label stays empty, but
        // its background is still painted.
        snprintf(label, sizeof label, "%u%%", static_cast<unsigned>(p->ui2Filled) * 100u / p->ui2Maximum);
    }
    if (textBg) ORXGFX_FillRectangle(Owner(c), &box, textBg, 0);
    if (label[0]) {
        ORXGFX_TextDraw(Owner(c), c->pstFont, reinterpret_cast<const u8*>(label), &box, c->ui4TextColour, 0, 20,
                        static_cast<u32>(strlen(label)));
    }
}

// Starts again from the full width and maximum, since the ratio is reduced in place and the
// previous pair cannot be reused.
void ScaleBar(ORXGFX_Cntrl* c, ORXGFX_ProgBarData* p) {
    p->ui2ScaledWidth = static_cast<u16>(c->stRect.width);
    p->ui2ScaledMaximum = p->ui2Maximum;
    ORXGFX_ReduceRatio(&p->ui2ScaledWidth, &p->ui2ScaledMaximum);
}

// Scroll bars.
void DrawArrowBox(const ORXGFX_Cntrl* bar, const ORXGFX_ScrollData* s, const ORXGFX_Rect& box, const ORXGFX_Img* image) {
    // A null image also ends it here, which is how later draws leave the arrows alone after
    // ORXGFX_DrawScrollCtrl has cleared the pointers.
    if (!s->ui1ArrowHeight || !IsImage(image)) return;
    const u32 fill = s->ui4ArrowBgColour ? s->ui4ArrowBgColour : bar->pstDlg->pstOwnCntrl->ui4BgColour;
    ORXGFX_FillRectangle(Owner(bar), &box, fill, 0);
    ORXGFX_DrawImage(image, Owner(bar), &box, 0, 20);
}

}  // namespace

extern "C" {

// The control joins the dialog only as the last step, so a failed allocation can be undone by
// freeing the pieces without unlinking anything.
ORXGFX_Cntrl* ORXGFX_CreateEditCtrl(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc) {
    ORXGFX_Cntrl* c = ORXGFX_NewControl(dlg, desc, ORXGFX_KIND_EDIT, false, false);
    if (!c) return ORXGFX_EDIT_REFUSED;
    const ORXGFX_EditTail& t = desc->stEdit;
    ORXGFX_EditData* e = static_cast<ORXGFX_EditData*>(Alloc(sizeof(ORXGFX_EditData)));
    if (e) {
        e->ui1Length = FieldLength(c->ui4Style, t.ui1Length);
        e->pcText = static_cast<char*>(Alloc(e->ui1Length + 1u));
        e->pcMask = static_cast<char*>(Alloc(e->ui1Length + 1u));
    }
    // The data block must be tested before its two buffers, and the buffers freed before the block
    // that holds their addresses.
    if (!e || !e->pcText || !e->pcMask) {
        if (e) {
            Free(e->pcText);
            Free(e->pcMask);
        }
        Free(e);
        Free(c);
        return ORXGFX_EDIT_REFUSED;
    }
    c->pvKindData = e;
    e->ui4FocusColour = t.ui4FocusColour;
    e->ui4ReservedColour = t.ui4ReservedColour;
    e->ui4CursorColour = t.ui4CursorColour;
    e->ui1EmptyMask = t.ui1EmptyMask;
    e->ui1Spacing = t.ui1Spacing;
    e->ui1EnteredMask = t.ui1EnteredMask;
    e->ui1Separator = t.ui1Separator;
    e->pstFocusImage = t.pstFocusImage;
    e->stDate = {t.ui1Day, t.ui1Month, t.ui2Year};
    e->stTime = {t.ui1Hour, t.ui1Minute, t.ui1Second, t.ui1Spare};
    if (c->ui4Style & ORXGFX_EDIT_PASSWORD) FillMask(e, static_cast<char>(e->ui1EmptyMask));
    InitialText(c, e, t);
    const size_t len = strlen(e->pcText);
    // The cursor starts behind the initial text, or at 0 when the text fills the field. Two digits
    // in a field of 6 give 2; a date, which fills its 10 characters, gives 0.
    e->i2Cursor = len >= e->ui1Length ? 0 : static_cast<i16>(len);
    // Copied now, before the field has drawn itself, so that each later draw can restore this
    // background under changed text.
    if (c->ui4Style & ORXGFX_EDIT_SAVE_BG) e->pstSavedBg = ORXGFX_GetImage(dlg->pstOwner, &c->stRect, 0, 0);
    ORXGFX_LinkControl(c);
    return c;
}

// The hook receives the caller's reason, before a redraw is resolved, and is not called for a
// redraw at all. The viewport stays locked across the hook and the drawing.
int ORXGFX_DrawEditCtrl(ORXGFX_Cntrl* c, u32 reason) {
    ORXGFX_EditData* e = EditOf(c);
    if (!e) return ORX_BAD_PARAM;
    ORXGFX_Vp* area = Owner(c);
    ORXGFX_LockVp(area);
    if (reason != ORXGFX_EDIT_DRAW_REDRAW) ORXGFX_NotifyHook(c, 0, 0, reason);
    const u32 shown = FocusedReason(c, reason);
    if ((c->ui4Style & ORXGFX_STYLE_SAVE_UNDER) && !c->pstSavedBg) c->pstSavedBg = ORXGFX_GetImage(area, &c->stRect, 0, 0);
    // A closed dialog or draw mode 0 skips only the painting; the unlock below must still run to
    // balance the lock.
    if (c->ui4DrawMode != 0 && ORXGFX_IsDlgOpen(c->pstDlg)) {
        DrawEditBackground(c, e, shown);
        DrawEditTextAndCursor(c, e, shown);
    }
    ORXGFX_UnLockVp(area, &c->stRect);
    return ORX_OK;
}

// Digits overwrite the character at the cursor, they are not inserted. A key that is not handled
// changes nothing but still redraws the field.
int ORXGFX_EditKeyHandling(ORXGFX_Cntrl* c, u32 key) {
    ORXGFX_EditData* e = EditOf(c);
    if (!e || !e->ui1Length) return ORX_BAD_PARAM;
    i32 pos = e->i2Cursor;
    if (key == ORXGFX_KEY_LEFT) {
        pos = StepLeft(e, pos);
        // One extra step is enough because separators stand alone between groups. In "12:34", left
        // from 3 lands on the separator at 2 and goes on to 1.
        if (IsSeparatorAt(c, e, pos)) pos = StepLeft(e, pos);
    } else if (key == ORXGFX_KEY_RIGHT) {
        pos = StepRight(e, pos);
        if (IsSeparatorAt(c, e, pos)) pos = StepRight(e, pos);
    } else if (key >= kDigit0 && key <= kDigit9 && pos < e->ui1Length) {
        e->pcText[pos] = static_cast<char>(key);
        if (c->ui4Style & ORXGFX_EDIT_PASSWORD) e->pcMask[pos] = static_cast<char>(e->ui1EnteredMask);
        ++pos;
        // After the last digit the cursor returns to 0. With ORXGFX_EDIT_STOP_AT_END it stays at
        // the length, and the range test above then ignores further digits until the cursor moves.
        if (pos >= e->ui1Length && !(c->ui4Style & ORXGFX_EDIT_STOP_AT_END)) pos = 0;
        if (IsSeparatorAt(c, e, pos)) pos = StepRight(e, pos);
    }
    e->i2Cursor = static_cast<i16>(pos);
    return ORXGFX_DrawEditCtrl(c, ORXGFX_EDIT_DRAW_KEY);
}

int ORXGFX_ResetEditCntrlText(ORXGFX_Cntrl* c) {
    ORXGFX_EditData* e = EditOf(c);
    if (!e) return ORX_BAD_PARAM;
    // The terminator byte is cleared too, so digits typed from the start are followed by zeros and
    // form a valid string at any moment.
    memset(e->pcText, 0, e->ui1Length + 1u);
    if (c->ui4Style & ORXGFX_EDIT_PASSWORD) FillMask(e, '-');
    e->i2Cursor = 0;   // the next digit starts the text again
    return ORX_OK;
}

// Refuses only a null control. Another kind, or a field without the password style, returns
// success unchanged; the entered text is kept in either case.
int ORXGFX_ResetEditPassword(ORXGFX_Cntrl* c) {
    if (!c) return ORX_BAD_PARAM;
    ORXGFX_EditData* e = EditOf(c);
    if (e && (c->ui4Style & ORXGFX_EDIT_PASSWORD)) FillMask(e, static_cast<char>(e->ui1EmptyMask));
    return ORX_OK;
}

int ORXGFX_SetEditCursorPosition(ORXGFX_Cntrl* c, i16 position, u32 redraw, u32 reason) {
    ORXGFX_EditData* e = EditOf(c);
    if (!e) return ORX_BAD_PARAM;
    // The length itself is allowed and means behind the last character. With length 6, -3 becomes
    // 0 and 9 becomes 6.
    e->i2Cursor = std::max<i16>(0, std::min<i16>(position, e->ui1Length));
    return redraw ? ORXGFX_DrawEditCtrl(c, reason) : ORX_OK;
}

int ORXGFX_SetEditText(ORXGFX_Cntrl* c, const char* text) {
    ORXGFX_EditData* e = EditOf(c);
    if (!e || !text) return ORX_BAD_PARAM;
    // With length 4, "123456" is stored as "1234". Cursor, mask and screen are left as they are,
    // so a caller that needs them changed does that separately.
    snprintf(e->pcText, e->ui1Length + 1u, "%s", text);
    return ORX_OK;
}

int ORXGFX_ParseDateTimeEdit(ORXGFX_Cntrl* c) {
    if (!EditOf(c)) return ORX_BAD_PARAM;
    Parse(c, true);
    return ORX_OK;
}

int ORXGFX_GetDateFromEditCntrl(ORXGFX_Cntrl* c, ORXGFX_EditDate* out) {
    if (!EditOf(c) || !out) return ORX_BAD_PARAM;
    // Parsing on each call makes the result follow the current text, with out-of-range groups
    // replaced. A field without a date style returns the date it was created with.
    Parse(c, true);
    *out = EditOf(c)->stDate;
    return ORX_OK;
}

int ORXGFX_GetTimeFromEditCntrl(ORXGFX_Cntrl* c, ORXGFX_EditTime* out) {
    if (!EditOf(c) || !out) return ORX_BAD_PARAM;
    Parse(c, true);
    *out = EditOf(c)->stTime;
    return ORX_OK;
}

int ORXGFX_GetEnteredTimeValueFromEditCntrl(ORXGFX_Cntrl* c, ORXGFX_EditTime* out) {
    if (!EditOf(c) || !out) return ORX_BAD_PARAM;
    // Gives the numbers as typed, so a caller can detect a wrong entry: hour 27 comes back as 27,
    // where ORXGFX_GetTimeFromEditCntrl would return 0. The stored time is overwritten with these
    // raw values.
    Parse(c, false);
    *out = EditOf(c)->stTime;
    return ORX_OK;
}

// Frees what the data block points to, for both kinds; the block and the control themselves are
// not freed here.
void ORXGFX_FreeEditData(ORXGFX_Cntrl* c) {
    if (ORXGFX_EditData* e = EditOf(c)) {
        FreeSaved(&e->pstSavedBg);
        Free(e->pcText);
        Free(e->pcMask);
        e->pcText = e->pcMask = nullptr;
    } else if (ORXGFX_ProgBarData* p = ProgOf(c)) {
        FreeSaved(&p->pstSavedLabelBg);
    }
}

ORXGFX_Cntrl* ORXGFX_CreateProgBar(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc) {
    ORXGFX_Cntrl* c = ORXGFX_NewControl(dlg, desc, ORXGFX_KIND_PROGRESS, true, true);
    if (!c) return ORXGFX_NO_CNTRL;
    ORXGFX_ProgBarData* p = static_cast<ORXGFX_ProgBarData*>(Alloc(sizeof(ORXGFX_ProgBarData)));
    if (!p) {
        Free(c);
        return ORXGFX_NO_CNTRL;
    }
    const ORXGFX_ProgBarTail& t = desc->stProg;
    c->pvKindData = p;
    p->pstFillImage = t.pstFillImage;
    p->ui4FillColour = t.ui4FillColour;
    p->ui4BarBgColour = t.ui4BarBgColour;
    p->ui2Maximum = t.ui2Maximum;
    // Sets up the rule that filled does not exceed the maximum, which the percentage and pixel
    // sums rely on.
    p->ui2Filled = std::min(t.ui2Filled, t.ui2Maximum);
    ScaleBar(c, p);
    ORXGFX_LinkControl(c);
    return c;
}

// The paint hook runs even when the dialog is closed; only then is the drawing skipped. Layers go
// from back to front: border, bar background, image or colour, filled part, label.
int ORXGFX_DrawProgBar(ORXGFX_Cntrl* c, u32 reason) {
    ORXGFX_ProgBarData* p = ProgOf(c);
    if (!p) return ORX_BAD_PARAM;
    ORXGFX_NotifyHook(c, 0, 0, ORXGFX_EVT_PAINT);
    if (!ORXGFX_IsDlgOpen(c->pstDlg)) return ORX_OK;
    ORXGFX_Vp* area = Owner(c);
    if ((c->ui4Style & ORXGFX_STYLE_SAVE_UNDER) && !c->pstSavedBg) c->pstSavedBg = ORXGFX_GetImage(area, &c->stRect, 0, 0);
    ORXGFX_LockVp(area);
    if (c->ui4DrawMode != 0) {
        const u32 mode = ORXGFX_ImgModeOfStyle(c->ui4Style);
        DrawBorder(c, c->stRect);
        if (p->ui4BarBgColour) ORXGFX_FillRectangle(area, &c->stRect, p->ui4BarBgColour, 0);
        if (IsImage(c->pstImage)) ORXGFX_DrawImage(c->pstImage, area, &c->stRect, mode, 20);
        else if (c->ui4BgColour) ORXGFX_FillRectangle(area, &c->stRect, c->ui4BgColour, 0);
        const ORXGFX_Rect filled = {c->stRect.x, c->stRect.y, FilledPixels(p), c->stRect.height};
        if (filled.width) {
            if (IsImage(p->pstFillImage)) ORXGFX_DrawImage(p->pstFillImage, area, &filled, mode, 20);
            else if (p->ui4FillColour) ORXGFX_FillRectangle(area, &filled, p->ui4FillColour, 0);
        }
        DrawProgressLabel(c, p);
    }
    // The label lies right of the bar: it is composed with it.
    const ORXGFX_Rect box = LabelBox(c);
    // Spans from the bar's left edge to the label box's right edge, so one unlock covers both. A
    // bar at 100 with a label box ending at 355 gives width 255.
    const ORXGFX_Rect shown = {c->stRect.x, std::min(c->stRect.y, box.y), box.x + box.width - c->stRect.x,
                               std::max(c->stRect.height, box.height)};
    ORXGFX_UnLockVp(area, &shown);
    return ORX_OK;
}

int ORXGFX_SetFilledItems(ORXGFX_Cntrl* c, u16 filled) {
    ORXGFX_ProgBarData* p = ProgOf(c);
    // A count above the maximum is refused, not clamped, and so is a bar outside the active
    // dialog.
    if (!p || c->pstDlg != gpstActiveDlg || filled > p->ui2Maximum) return ORX_BAD_PARAM;
    p->ui2Filled = filled;
    return ORXGFX_DrawProgBar(c, 0);
}

int ORXGFX_SetProgressFillImage(ORXGFX_Cntrl* c, const ORXGFX_Img* image) {
    ORXGFX_ProgBarData* p = ProgOf(c);
    if (!p) return ORX_BAD_PARAM;
    // Only the pointer is kept, so the image must live as long as the bar uses it. While it is set
    // it takes precedence over the fill colour.
    p->pstFillImage = image;
    return ORXGFX_DrawProgBar(c, 0);
}

int ORXGFX_SetProgressFillColor(ORXGFX_Cntrl* c, u32 colour) {
    ORXGFX_ProgBarData* p = ProgOf(c);
    if (!p) return ORX_BAD_PARAM;
    p->ui4FillColour = colour;
    return ORXGFX_DrawProgBar(c, 0);
}

void ORXGFX_SetProgBarMaximum(ORXGFX_Cntrl* c, u16 maximum) {
    ORXGFX_ProgBarData* p = ProgOf(c);
    if (!p) return;
    p->ui2Maximum = maximum;
    // Lowered before the ratio is renewed, so the filled part cannot become wider than the bar.
    // Nothing is redrawn here.
    if (p->ui2Filled > maximum) p->ui2Filled = maximum;
    ScaleBar(c, p);
}

ORXGFX_Cntrl* ORXGFX_CreateScrollCtrl(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc) {
    if (!ORXGFX_IsDlgOpen(dlg) || !desc) return ORXGFX_EDIT_REFUSED;
    ORXGFX_Cntrl* c = static_cast<ORXGFX_Cntrl*>(Alloc(sizeof(ORXGFX_Cntrl)));
    ORXGFX_ScrollData* s = static_cast<ORXGFX_ScrollData*>(Alloc(sizeof(ORXGFX_ScrollData)));
    if (!c || !s) {
        Free(c);
        Free(s);
        return ORXGFX_EDIT_REFUSED;
    }
    ORXGFX_CopyDescHeader(c, dlg, desc, ORXGFX_KIND_SCROLL);
    c->pvKindData = s;
    const ORXGFX_ScrollTail& t = desc->stScroll;
    s->pstThumbImage = t.pstThumbImage;
    s->ui4ThumbColour = t.ui4ThumbColour;
    // Only the width of the thumb comes from the description; its position and height stay zero
    // until they are set from outside this function.
    s->stThumb.width = static_cast<i32>(t.ui4ThumbWidth);
    s->pstUpImage = t.pstUpImage;
    s->pstDownImage = t.pstDownImage;
    s->ui4ArrowBgColour = t.ui4ArrowBgColour;
    s->ui1ArrowHeight = t.ui1ArrowHeight;
    return c;
}

int ORXGFX_DrawScrollCtrl(ORXGFX_Cntrl* c, u32 reason) {
    ORXGFX_ScrollData* s = ScrollOf(c);
    if (!s) return ORX_BAD_PARAM;
    ORXGFX_Vp* area = Owner(c);
    const ORXGFX_Rect& r = c->stRect;
    // The arrow boxes lie outside the track. A track at y 50 with height 100 and arrow height 10
    // has them at 40 to 50 and 150 to 160.
    const ORXGFX_Rect up = {r.x, r.y - s->ui1ArrowHeight, r.width, s->ui1ArrowHeight};
    const ORXGFX_Rect down = {r.x, r.y + r.height, r.width, s->ui1ArrowHeight};
    DrawBorder(c, r);
    if (s->ui1ArrowHeight) {
        DrawBorder(c, up);
        DrawBorder(c, down);
    }
    // The arrows are drawn once; later draws keep what is on the screen there.
    DrawArrowBox(c, s, up, s->pstUpImage);
    DrawArrowBox(c, s, down, s->pstDownImage);
    s->pstUpImage = s->pstDownImage = nullptr;
    s->ui4ArrowBgColour = 0;
    if (c->ui4BgColour) ORXGFX_FillRectangle(area, &r, c->ui4BgColour, 0);
    else if (IsImage(c->pstImage)) ORXGFX_DrawImage(c->pstImage, area, &r, 0, 20);
    // The thumb comes last because it lies on the track, and the pixels saved under it must
    // already show the finished track.
    return ORXGFX_DrawShaft(c);
}

int ORXGFX_DrawShaft(ORXGFX_Cntrl* c) {
    ORXGFX_ScrollData* s = ScrollOf(c);
    if (!s) return ORX_BAD_PARAM;
    ORXGFX_Vp* area = Owner(c);
    // With a background colour the thumb is erased by a fill, so no copy is needed. Otherwise the
    // previous copy is released first and the new one taken before the thumb is painted.
    if (!c->ui4BgColour) {
        FreeSaved(&s->pstSavedThumbBg);
        s->pstSavedThumbBg = ORXGFX_GetImage(area, &s->stThumb, 0, 0);
    }
    if (s->ui4ThumbColour) return ORXGFX_FillRectangle(area, &s->stThumb, s->ui4ThumbColour, 0);
    if (IsImage(s->pstThumbImage)) return ORXGFX_DrawImage(s->pstThumbImage, area, &s->stThumb, 0, 20);
    return ORX_OK;
}

// Call this before the thumb rectangle is changed: the fill uses the current rectangle. The saved
// pixels go back to x and y, which must be the place they were taken from.
int ORXGFX_EraseShaft(ORXGFX_Cntrl* c, i32 x, i32 y) {
    ORXGFX_ScrollData* s = ScrollOf(c);
    if (!s) return ORX_BAD_PARAM;
    if (c->ui4BgColour) return ORXGFX_FillRectangle(Owner(c), &s->stThumb, c->ui4BgColour, 0);
    if (!s->pstSavedThumbBg) return ORX_OK;
    ORXGFX_PutImage(Owner(c), s->pstSavedThumbBg, x, y);
    // The copy is used once; a second erase without a draw in between does nothing.
    FreeSaved(&s->pstSavedThumbBg);
    return ORX_OK;
}

void ORXGFX_DeleteScrollCtrl(ORXGFX_Cntrl* c) {
    ORXGFX_ScrollData* s = ScrollOf(c);
    if (!s) return;
    FreeSaved(&s->pstSavedThumbBg);
    if (c->pstSavedBg) ORXGFX_FreeImage(c->pstSavedBg);
    Free(s);
    Free(c);
}

}  // extern "C"
