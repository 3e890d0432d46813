// List controls: creation, cells, drawing, focus drawing, keys, paging and the scroll thumb.
#include "gfx/list_controls.h"

#include <string.h>

#include <algorithm>

#include "gfx/dialog.h"
#include "gfx/edit_controls.h"
#include "gfx/scroll_text.h"

namespace {

// Keeps, draws and navigates list controls whose cells are stored, asked from a handler at drawing
// time, or laid out row by row from the handler's spans. ORXGFX_CreateListControl sizes the
// tables; ORXGFX_DrawListCntrl paints the background, has ORXGFX_DrawCell fill and paint the
// cells, then draws focus and scroll bar. The focus is a slot and a visible column, counted from
// the top row and first visible column, so scrolling changes its meaning. Keys either move the
// focus within the page or change the top row and redraw. Cell rectangles are set while drawing,
// so focus drawing needs a drawn list.
constexpr u16 kThumbStep = 4;   // pixels the thumb moves per row of the top row
// Passed as the last argument of the screen's draw callback; the two focus values are also the
// ones ORXGFX_DrawFocCell accepts.
constexpr u32 kCellWhat = 13, kFocusWhat = 3, kUnfocusWhat = 2;

// The one place that checks kind and null. Most helpers use the result unchecked, so an exported
// function must test it before calling them.
ORXGFX_ListData* ListOf(const ORXGFX_Cntrl* c) {
    return c && c->ui4Kind == ORXGFX_KIND_LIST ? static_cast<ORXGFX_ListData*>(c->pvKindData) : nullptr;
}

bool Has(const ORXGFX_Cntrl* c, u32 bits) { return (c->ui4Style & bits) != 0; }
bool IsVirtual(const ORXGFX_Cntrl* c) { return Has(c, ORXGFX_LIST_VIRTUAL); }
bool IsPerRow(const ORXGFX_Cntrl* c) { return Has(c, ORXGFX_LIST_PER_ROW); }
// Column counts and scroll positions are kept per row only when both style bits are set; otherwise
// the shared fields apply.
bool RowColumns(const ORXGFX_Cntrl* c) { return IsPerRow(c) && Has(c, ORXGFX_LIST_ROW_COLUMNS); }
ORXGFX_Vp* Owner(const ORXGFX_Cntrl* c) { return c->pstDlg->pstOwner; }

void* Alloc(u32 size) { return ORXGFX_NewCleared(size); }
void Free(void* p) { ORXGFX_IF_OSDFree(p); }

// Both null and ORXGFX_NO_IMG mean that there is no picture.
bool IsImage(const ORXGFX_Img* img) { return img && img != ORXGFX_NO_IMG; }

// The first matching bit wins, so a style with several mode bits takes the earliest test.
u32 CellImgMode(u32 style) {
    if (style & ORXGFX_LIST_CELL_IMG_MODE1) return ORXGFX_IMG_STRETCH_INSET;
    if (style & ORXGFX_LIST_CELL_IMG_MODE3) return ORXGFX_IMG_NATURAL;
    if (style & ORXGFX_STYLE_IMG_MODE6) return ORXGFX_IMG_NINE;
    return ORXGFX_IMG_STRETCH;
}

// Serves the focus image and also the list's unfocused cell image, in FillUnfocusedBackground and
// ORXGFX_DrawCellBG.
u32 FocusImgMode(u32 style) {
    if (style & ORXGFX_STYLE_IMG_MODE4) return ORXGFX_IMG_THREE_ACROSS;
    if (style & ORXGFX_STYLE_IMG_MODE5) return ORXGFX_IMG_THREE_DOWN;
    if (style & ORXGFX_LIST_IMG_MODE6) return ORXGFX_IMG_NINE;
    return ORXGFX_IMG_STRETCH;
}

// Copies a cell text: 8-bit up to its terminator, FF FE-marked 16-bit up to its 16-bit
// terminator, never more than the cell holds; always terminated.
void CopyCellText(u8* dst, const u8* src) {
    // Clearing the whole cell supplies the terminator for both copies below and makes a null
    // source an empty text. The source must not be the cell itself, whose text is gone after this.
    memset(dst, 0, ORXGFX_CELL_TEXT_SIZE);
    if (!src) return;
    if (src[0] == 0xFF && src[1] == 0xFE) {
        // Starts behind the mark, which is copied too, and moves by whole 16-bit units. The limit
        // leaves at least two zero bytes at the end.
        size_t n = 2;
        while (n + 1 < ORXGFX_CELL_TEXT_SIZE - 2 && (src[n] || src[n + 1])) n += 2;
        memcpy(dst, src, n);
        return;
    }
    size_t n = 0;
    while (n < ORXGFX_CELL_TEXT_SIZE - 1 && src[n]) ++n;
    memcpy(dst, src, n);
}

// Resets to ORXGFX_NO_SAVED, not null, because the save functions test for exactly that value
// before capturing again.
void FreeSaved(ORXGFX_SavedImg** img) {
    if (*img && *img != ORXGFX_NO_SAVED) ORXGFX_FreeImage(*img);
    *img = ORXGFX_NO_SAVED;
}

// The saved screens belong to their cells and go first. A null array is accepted, as for a row
// that has no cells.
void FreeCells(ORXGFX_ListCell* cells, u16 count) {
    if (!cells) return;
    for (u16 i = 0; i < count; ++i)
        if (cells[i].pstSavedBg) ORXGFX_FreeImage(cells[i].pstSavedBg);
    Free(cells);
}

u16 CellsInRow(const ORXGFX_ListData* l, const ORXGFX_Cntrl* c, u16 r) {
    return IsPerRow(c) ? l->pui2CellsPerRow[r] : l->ui2TableCols;
}

// The cell at slot position (r, j) of the row table, where the slot's rectangle is kept.
ORXGFX_ListCell* SlotCell(const ORXGFX_Cntrl* c, u16 r, u16 j) {
    // Here r indexes the table directly. In a stored list with top row 8, slot 2 keeps its
    // rectangle in table row 2 while ContentCell takes its text from row 10.
    const ORXGFX_ListData* l = ListOf(c);
    if (r >= l->ui2TableRows || !l->ppstRows[r] || j >= CellsInRow(l, c, r)) return nullptr;
    return &l->ppstRows[r][j];
}

// The cell whose content the slot (r, j) shows.
ORXGFX_ListCell* ContentCell(const ORXGFX_Cntrl* c, u16 r, u16 j) {
    const ORXGFX_ListData* l = ListOf(c);
    // These tables hold just the visible cells, so slot and content are the same cell.
    if (IsVirtual(c) || IsPerRow(c)) return SlotCell(c, r, j);
    const u32 row = l->ui2TopRow + r, col = l->ui2FirstVisCol + j;
    if (row >= l->ui2Items || row >= l->ui2TableRows || col >= l->ui2TableCols) return nullptr;
    return &l->ppstRows[row][col];
}

u16 Columns(const ORXGFX_Cntrl* c, u16 slot) {
    const ORXGFX_ListData* l = ListOf(c);
    return RowColumns(c) ? l->pui2ColsPerRow[slot] : l->ui2Columns;
}

// Must use the same test as SetFirstVisible, or a scroll would be written to one field and read
// from another.
u16 FirstVisible(const ORXGFX_Cntrl* c, u16 slot) {
    const ORXGFX_ListData* l = ListOf(c);
    return RowColumns(c) ? l->pui2FirstColPerRow[slot] : l->ui2FirstVisCol;
}

void SetFirstVisible(ORXGFX_Cntrl* c, u16 slot, u16 value) {
    ORXGFX_ListData* l = ListOf(c);
    if (RowColumns(c)) l->pui2FirstColPerRow[slot] = value;
    else l->ui2FirstVisCol = value;
}

// With y 100, row height 40 and gap 5, slot 2 starts at 100 + 2 * 45 = 190, or at 195 with a
// leading gap.
i32 SlotY(const ORXGFX_Cntrl* c, u16 r) {
    const ORXGFX_ListData* l = ListOf(c);
    const i32 lead = Has(c, ORXGFX_LIST_LEADING_ROW_GAP) ? l->ui1RowGap : 0;
    return c->stRect.y + lead + r * (l->ui2RowHeight + l->ui1RowGap);
}

u16 ColumnWidth(const ORXGFX_Cntrl* c, u16 j) {
    const ORXGFX_ListData* l = ListOf(c);
    // A one-width list has a single entry in the array. Per-row lists have no width array at all
    // and must not come here.
    return l->pui2ColWidths[Has(c, ORXGFX_LIST_ONE_WIDTH) ? 0 : j];
}

// A label band lies outside the cell, in the row gap: a cell at y 100 with gap 20 has its label
// above at 80 to 100. That is why the band is saved and restored separately from the cell.
ORXGFX_Rect LabelRect(const ORXGFX_Cntrl* c, const ORXGFX_Rect& cell) {
    const ORXGFX_ListData* l = ListOf(c);
    if (Has(c, ORXGFX_LIST_LABEL_ABOVE)) return {cell.x, cell.y - l->ui1RowGap, cell.width, l->ui1RowGap};
    if (Has(c, ORXGFX_LIST_LABEL_BELOW)) return {cell.x, cell.y + cell.height, cell.width, l->ui1RowGap};
    return cell;
}

bool HasLabelBand(const ORXGFX_Cntrl* c) { return Has(c, ORXGFX_LIST_LABEL_ABOVE | ORXGFX_LIST_LABEL_BELOW); }

// The text of a cell in its label: inset, and on several lines when it is too wide for one
// line and the label holds two.
void DrawCellText(const ORXGFX_Cntrl* c, ORXGFX_Rect label, const ORXGFX_ListCell* cell, u32 colour, u32 bg) {
    if (!cell->aui1Text[0]) return;
    // The inset moves the left edge and keeps the right one. Very narrow labels go without it.
    if (label.width > 10) {
        label.x += 4;
        label.width -= 4;
    }
    const u32 len = ORXGFX_GetTextLength(cell->aui1Text);
    u16 w = 0, h = 0;
    ORXGFX_GetTextWidthHeight(c->pstFont, cell->aui1Text, &w, &h, len);
    // A text 150 wide and 24 high in a label of 116 x 60 is broken into lines; at a label height
    // of 40 it stays on one line.
    if (w > label.width && label.height >= 2 * h) {
        ORXGFX_DrawMultiLineText(Owner(c), c->pstFont, cell->aui1Text, &label, colour, bg, cell->ui4Flags, len);
    } else {
        ORXGFX_TextDraw(Owner(c), c->pstFont, cell->aui1Text, &label, colour, bg, cell->ui4Flags, len);
    }
}

// Slot in the high half, column in the low half: slot 3, column 2 gives 0x00030002.
u32 Position(u16 slot, u16 col) { return (static_cast<u32>(slot) << 16) | col; }

void DrawCellImageAndText(const ORXGFX_Cntrl* c, const ORXGFX_Rect& rect, const ORXGFX_ListCell* cell, u32 colour,
                          u32 textBg) {
    if (IsImage(cell->pstImage)) ORXGFX_DrawImage(cell->pstImage, Owner(c), &rect, CellImgMode(c->ui4Style), cell->ui4Flags);
    DrawCellText(c, LabelRect(c, rect), cell, colour, textBg);
}

void FillFocusBackground(const ORXGFX_Cntrl* c, const ORXGFX_Rect& rect) {
    const ORXGFX_ListData* l = ListOf(c);
    if (IsImage(l->pstFocusImage)) ORXGFX_DrawImage(l->pstFocusImage, Owner(c), &rect, FocusImgMode(c->ui4Style), 20);
    else if (l->ui4FocusColour) ORXGFX_FillRectangle(Owner(c), &rect, l->ui4FocusColour, 0);
}

void FillUnfocusedBackground(const ORXGFX_Cntrl* c, const ORXGFX_Rect& rect) {
    const ORXGFX_ListData* l = ListOf(c);
    if (IsImage(l->pstCellImage)) ORXGFX_DrawImage(l->pstCellImage, Owner(c), &rect, FocusImgMode(c->ui4Style), 20);
    else ORXGFX_FillRectangle(Owner(c), &rect, c->ui4BgColour, 0);
}

// Text background of a focused cell: the list's colour behind a label band, none when the
// screen under the label is saved.
u32 FocusTextBg(const ORXGFX_Cntrl* c) {
    if (!HasLabelBand(c) || Has(c, ORXGFX_LIST_SAVE_FOCUS_BG)) return 0;
    return c->ui4BgColour;
}

// Captures only while nothing is saved, so focusing the same cell twice cannot replace the
// unfocused pixels with focused ones. If the capture fails the field stays empty and the next
// focus tries again.
void SaveLabelOnce(ORXGFX_Cntrl* c, const ORXGFX_Rect& rect) {
    ORXGFX_ListData* l = ListOf(c);
    if (HasLabelBand(c) && Has(c, ORXGFX_LIST_SAVE_FOCUS_BG) && l->pstSavedLabelBg == ORXGFX_NO_SAVED) {
        const ORXGFX_Rect label = LabelRect(c, rect);
        ORXGFX_SavedImg* img = ORXGFX_GetImage(Owner(c), &label, 0, 0);
        if (img) l->pstSavedLabelBg = img;
    }
}

// Has to run before the focus background is painted, for the same reason as the label save.
void SaveFocusOnce(ORXGFX_Cntrl* c, const ORXGFX_Rect& rect) {
    ORXGFX_ListData* l = ListOf(c);
    if (Has(c, ORXGFX_LIST_SAVE_FOCUS_BG) && l->pstSavedFocusBg == ORXGFX_NO_SAVED) {
        ORXGFX_SavedImg* img = ORXGFX_GetImage(Owner(c), &rect, 0, 0);
        if (img) l->pstSavedFocusBg = img;
    }
}

// False tells the caller that nothing was put back and that it has to paint the unfocused
// background itself. The saved screen is used up, so the next focus captures afresh.
bool RestoreSavedFocus(ORXGFX_Cntrl* c, const ORXGFX_Rect& rect) {
    ORXGFX_ListData* l = ListOf(c);
    if (!Has(c, ORXGFX_LIST_SAVE_FOCUS_BG) || l->pstSavedFocusBg == ORXGFX_NO_SAVED) return false;
    ORXGFX_PutImage(Owner(c), l->pstSavedFocusBg, rect.x, rect.y);
    FreeSaved(&l->pstSavedFocusBg);
    return true;
}

// Draw mode 0: the screen draws the focus change itself, from a copy of the cell's text.
void CallFocusDrawCb(const ORXGFX_Cntrl* c, const ORXGFX_ListCell* content, const ORXGFX_Rect& rect,
                     const ORXGFX_Img* third, u32 position, u32 what) {
    if (!c->pfDrawCb) return;
    u8 copy[ORXGFX_CELL_TEXT_SIZE];
    memcpy(copy, content->aui1Text, sizeof copy);
    c->pfDrawCb(Owner(c), content->pstImage, reinterpret_cast<uintptr_t>(third), copy, &rect, c->ui2Id, position, what);
}

// ownBackground is false when FocusRow has already painted one background across the row. The
// rectangle comes from the slot and the content from the scrolled table position.
void FocusOneCell(ORXGFX_Cntrl* c, u16 slot, u16 col, bool ownBackground) {
    ORXGFX_ListData* l = ListOf(c);
    ORXGFX_ListCell* at = SlotCell(c, slot, col);
    ORXGFX_ListCell* content = ContentCell(c, slot, col);
    if (!at || !content) return;
    const ORXGFX_Rect rect = at->stRect;
    if (c->ui4DrawMode == 0) return CallFocusDrawCb(c, content, rect, l->pstFocusImage, Position(slot, col), kFocusWhat);
    if (ownBackground) {
        SaveFocusOnce(c, rect);
        FillFocusBackground(c, rect);
    }
    // The label is captured before the focused text is drawn over it.
    SaveLabelOnce(c, rect);
    DrawCellImageAndText(c, rect, content, l->ui4FocusTextColour, FocusTextBg(c));
}

// Undoes FocusOneCell in the same split: first the cell's background, then the label band, then
// image and text where no saved screen supplied them.
void UnfocusOneCell(ORXGFX_Cntrl* c, u16 slot, u16 col, bool ownBackground) {
    ORXGFX_ListData* l = ListOf(c);
    ORXGFX_ListCell* at = SlotCell(c, slot, col);
    ORXGFX_ListCell* content = ContentCell(c, slot, col);
    if (!at || !content) return;
    const ORXGFX_Rect rect = at->stRect;
    if (c->ui4DrawMode == 0) return CallFocusDrawCb(c, content, rect, l->pstCellImage, Position(slot, col), kUnfocusWhat);
    if (ownBackground) {
        // The cell's own kept screen comes first, then the screen saved at focus time, and a plain
        // repaint last.
        if (Has(c, ORXGFX_LIST_KEEP_CELL_SCREEN) && content->pstSavedBg) ORXGFX_PutImage(Owner(c), content->pstSavedBg, rect.x, rect.y);
        else if (!RestoreSavedFocus(c, rect)) FillUnfocusedBackground(c, rect);
    }
    if (HasLabelBand(c) && Has(c, ORXGFX_LIST_SAVE_FOCUS_BG)) {
        // Nothing was captured for the label, so there is nothing to put back.
        if (l->pstSavedLabelBg == ORXGFX_NO_SAVED) return;
        const ORXGFX_Rect label = LabelRect(c, rect);
        ORXGFX_PutImage(Owner(c), l->pstSavedLabelBg, label.x, label.y);
        FreeSaved(&l->pstSavedLabelBg);
    }
    if (Has(c, ORXGFX_LIST_SAVE_FOCUS_BG)) return;   // the saved screens restore everything
    DrawCellImageAndText(c, rect, content, c->ui4TextColour, 0);
    if (Has(c, ORXGFX_STYLE_TICKER)) ORXGFX_EraseScrollText();
}

u16 VisibleCellsOfSlot(const ORXGFX_Cntrl* c, u16 slot) {
    const ORXGFX_ListData* l = ListOf(c);
    return IsPerRow(c) ? l->pui2CellsPerRow[slot] : l->ui2VisCols;
}

void FocusRow(ORXGFX_Cntrl* c, u16 slot) {
    ORXGFX_ListData* l = ListOf(c);
    const bool perCell = Has(c, ORXGFX_LIST_CELL_FOCUS_BG);
    if (c->ui4DrawMode != 0) {
        // Captures the whole row. Once that succeeds, the captures in FocusOneCell find the field
        // taken and do nothing, so a later restore brings back the full row and not one cell.
        SaveFocusOnce(c, l->pstRowRects[slot]);
        if (!perCell) FillFocusBackground(c, l->pstRowRects[slot]);
    }
    for (u16 j = 0; j < VisibleCellsOfSlot(c, slot); ++j) FocusOneCell(c, slot, j, perCell);
}

// The column serves to find the cell that may hold a kept screen; the redraw covers all cells of
// the slot.
void UnfocusRow(ORXGFX_Cntrl* c, u16 slot, u16 col) {
    ORXGFX_ListData* l = ListOf(c);
    const bool perCell = Has(c, ORXGFX_LIST_CELL_FOCUS_BG);
    const ORXGFX_Rect& row = l->pstRowRects[slot];
    if (c->ui4DrawMode != 0) {
        ORXGFX_ListCell* kept = ContentCell(c, slot, col);
        if (Has(c, ORXGFX_LIST_KEEP_CELL_SCREEN) && kept && kept->pstSavedBg) ORXGFX_PutImage(Owner(c), kept->pstSavedBg, row.x, row.y);
        else if (!RestoreSavedFocus(c, row) && !perCell) FillUnfocusedBackground(c, row);
    }
    for (u16 j = 0; j < VisibleCellsOfSlot(c, slot); ++j) {
        ORXGFX_ListCell* at = SlotCell(c, slot, j);
        // With per-cell backgrounds the fill goes cell by cell, which leaves the gaps between the
        // cells alone.
        if (perCell && at && c->ui4DrawMode != 0) FillUnfocusedBackground(c, at->stRect);
        ORXGFX_ListCell* content = ContentCell(c, slot, j);
        if (at && content && c->ui4DrawMode != 0) DrawCellImageAndText(c, at->stRect, content, c->ui4TextColour, 0);
    }
}

// The rectangle to refresh, with border and scroll bar. A list at x 100 and 400 wide with a bar at
// x 510, 16 wide and border 2, gives 510 + 16 + 2 - 100 = 428.
const ORXGFX_Rect ListArea(const ORXGFX_Cntrl* c) {
    const ORXGFX_ListData* l = ListOf(c);
    ORXGFX_Rect r = c->stRect;
    if (Has(c, ORXGFX_STYLE_BORDER)) r = {r.x - c->ui1BorderWidth, r.y - c->ui1BorderWidth, r.width + 2 * c->ui1BorderWidth, r.height + 2 * c->ui1BorderWidth};
    if (l->pstScrollBar) {
        const ORXGFX_Rect& b = l->pstScrollBar->stRect;
        r.width = std::max(r.width, b.x + b.width + l->pstScrollBar->ui1BorderWidth - r.x);
    }
    return r;
}

// Drawing a focus change composes once for the list.
struct ListLock {
    explicit ListLock(const ORXGFX_Cntrl* c) : c_(c) { ORXGFX_LockVp(Owner(c)); }
    ~ListLock() {
        const ORXGFX_Rect r = ListArea(c_);
        ORXGFX_UnLockVp(Owner(c_), &r);
    }
    const ORXGFX_Cntrl* c_;
};

// The image is kept as a pointer and used again by later focus draws, so it must outlive the call.
// Rectangle and saved screen of the cell stay as they were.
void CopyVirtCell(ORXGFX_ListCell* cell, const ORXGFX_VirtCell& v) {
    CopyCellText(cell->aui1Text, v.aui1Text);
    cell->ui4Flags = v.ui4Flags;
    cell->pstImage = v.pstImage;
}

void FillVirtualSlot(ORXGFX_Cntrl* c, u16 r, u16 j, u32 reason, u16 shifted) {
    ORXGFX_ListData* l = ListOf(c);
    ORXGFX_ListCell* cell = SlotCell(c, r, j);
    if (!cell) return;
    // The top row moved forward, so this slot's content is already in a lower slot. With 8 visible
    // rows and a move from 5 to 7, slots 0 to 5 copy from 2 to 7 and only slots 6 and 7 ask the
    // handler.
    if (shifted && r + shifted < l->ui2Visible) {
        const ORXGFX_ListCell& below = l->ppstRows[r + shifted][j];
        memcpy(cell->aui1Text, below.aui1Text, sizeof cell->aui1Text);
        cell->ui4Flags = below.ui4Flags;
        cell->pstImage = below.pstImage;
        return;
    }
    ORXGFX_VirtCell v;
    // Whatever the handler leaves unset shows as empty.
    memset(&v, 0, sizeof v);
    const u32 row = l->ui2TopRow + r;
    // With both bits set, rows beyond the item count are blanked without asking the handler.
    const bool empty = Has(c, ORXGFX_LIST_FOLLOW_CONTENT) && Has(c, ORXGFX_LIST_EMPTY_BEYOND) && row >= l->ui2Items;
    if (!empty) l->pfVirtHandler(c->pstDlg, c->ui2Id, row, l->ui2FirstVisCol + j, l->ui2TopRow, reason, &v);
    CopyVirtCell(cell, v);
}

// A per-row list's slot: cells from the handler, placed left to right until the list's edge.
void BuildPerRowSlot(ORXGFX_Cntrl* c, u16 r, i32 y, u32 reason) {
    ORXGFX_ListData* l = ListOf(c);
    const u16 cols = Columns(c, r), first = FirstVisible(c, r);
    const i32 right = c->stRect.x + c->stRect.width;
    i32 x = c->stRect.x + (Has(c, ORXGFX_LIST_LEADING_COL_GAP) ? l->ui1ColGap : 0);
    // How many cells fit is known only after the last one is placed, so they are gathered here and
    // copied to an allocation of the exact size. The array length also caps the cells in a row.
    ORXGFX_ListCell built[ORXGFX_CELL_TEXT_SIZE];
    u16 n = 0;
    // Widths come from the spans summed so far, so that rounding never leaves a sliver of a
    // cell at the edge of a row whose spans fill it exactly.
    u32 spans = 0;
    for (u16 col = first; l->pfVirtHandler && col < cols && n < ORXGFX_CELL_TEXT_SIZE && x < right; ++col) {
        // ORXGFX_LIST_SCREEN_COLUMN makes the handler count from the first cell shown instead of
        // from the table's first column.
        const u32 askCol = Has(c, ORXGFX_LIST_SCREEN_COLUMN) ? n : col;
        ORXGFX_VirtCell v;
        memset(&v, 0, sizeof v);
        l->pfVirtHandler(c->pstDlg, c->ui2Id, l->ui2TopRow + r, askCol, first, reason, &v);
        // A handler that sets no span gets a cell one unit wide.
        const u32 span = v.ui4Span ? v.ui4Span : 1;
        const u32 units = l->aui2WidthRatio[0] ? l->aui2WidthRatio[0] : 1;
        const u32 before = spans;
        spans += span;
        // With 120 units across 500 pixels, spans 45 and 75 give 45 * 500 / 120 = 187 and then 500
        // - 187 = 313.
        i32 w = static_cast<i32>(spans * l->aui2WidthRatio[1] / units) - static_cast<i32>(before * l->aui2WidthRatio[1] / units);
        bool last = false;
        // The cell that crosses the right edge is cut to the space left and ends the row. The
        // handler is called a second time for it with the same arguments, so it must cope with
        // repeats.
        if (x + w > right) {
            w = right - x;
            memset(&v, 0, sizeof v);
            l->pfVirtHandler(c->pstDlg, c->ui2Id, l->ui2TopRow + r, askCol, first, reason, &v);
            last = true;
        }
        ORXGFX_ListCell& cell = built[n++];
        memset(&cell, 0, sizeof cell);
        CopyVirtCell(&cell, v);
        cell.stRect = {x, y, w, l->ui2RowHeight};
        if (last) break;
        x += w + l->ui1ColGap;
    }
    // The old cells go together with their saved screens. Pointer and count are reset before the
    // new allocation, so a failure leaves an empty row that SlotCell answers with null.
    FreeCells(l->ppstRows[r], l->pui2CellsPerRow[r]);
    l->ppstRows[r] = nullptr;
    l->pui2CellsPerRow[r] = 0;
    if (n == 0) return;
    l->ppstRows[r] = static_cast<ORXGFX_ListCell*>(Alloc(n * sizeof(ORXGFX_ListCell)));
    if (!l->ppstRows[r]) return;
    memcpy(l->ppstRows[r], built, n * sizeof(ORXGFX_ListCell));
    l->pui2CellsPerRow[r] = n;
}

// The rows that the top row moved forward since the last draw, when cached rows can be reused.
u16 CachedShift(const ORXGFX_Cntrl* c) {
    // Only forward moves smaller than a page can reuse rows: from 3 to 5 with 8 visible gives 2, a
    // move of 8 gives 0 and every row is asked for.
    const ORXGFX_ListData* l = ListOf(c);
    if (!Has(c, ORXGFX_LIST_CACHE_ROWS) || l->ui2TopRow <= l->ui2PrevTopRow) return 0;
    const u16 d = l->ui2TopRow - l->ui2PrevTopRow;
    return d < l->ui2Visible ? d : 0;
}

void DrawFixedColumnSlot(ORXGFX_Cntrl* c, u16 r, i32 y, u32 reason, u16 shifted) {
    ORXGFX_ListData* l = ListOf(c);
    i32 x = c->stRect.x + (Has(c, ORXGFX_LIST_LEADING_COL_GAP) ? l->ui1ColGap : 0);
    for (u16 j = 0; j < l->ui2VisCols; ++j) {
        // The width goes by screen position, so a position keeps its width whichever table column
        // is scrolled into it.
        const ORXGFX_Rect rect = {x, y, ColumnWidth(c, j), l->ui2RowHeight};
        x += rect.width + l->ui1ColGap;
        ORXGFX_ListCell* at = SlotCell(c, r, j);
        // Stored even when no content is drawn; the focus functions take the position from here.
        if (at) at->stRect = rect;
        if (IsVirtual(c)) {
            if (!l->pfVirtHandler || !at) continue;
            FillVirtualSlot(c, r, j, reason, shifted);
        }
        ORXGFX_ListCell* content = ContentCell(c, r, j);
        if (content) ORXGFX_DrawCellBG(c, &rect, content, r, j);
    }
}

// Rows can differ in cell count, so the visible count follows the focused row. Column 4 moved into
// a row of 3 cells becomes 2; in an empty row it becomes 0.
void KeepFocusColumnInRow(ORXGFX_Cntrl* c) {
    ORXGFX_ListData* l = ListOf(c);
    if (!IsPerRow(c)) return;
    l->ui2VisCols = l->pui2CellsPerRow[l->ui2FocusRow];
    if (l->ui2FocusCol >= l->ui2VisCols) l->ui2FocusCol = l->ui2VisCols ? l->ui2VisCols - 1 : 0;
}

ORXGFX_ScrollData* BarOf(const ORXGFX_ListData* l) {
    return l->pstScrollBar ? static_cast<ORXGFX_ScrollData*>(l->pstScrollBar->pvKindData) : nullptr;
}

// Meant for one call at creation, since a bordered bar loses twice its border from its width each
// time. A list 400 high with arrows of 20 gets a track of 360, or 356 with a border of 2.
void PlaceScrollBar(ORXGFX_Cntrl* c, u32 thumbWidth) {
    ORXGFX_ListData* l = ListOf(c);
    ORXGFX_Cntrl* bar = l->pstScrollBar;
    ORXGFX_ScrollData* s = BarOf(l);
    const i32 inset = s->ui1ArrowHeight;
    ORXGFX_Rect r = {c->stRect.x + c->stRect.width + l->ui1ScrollGap, c->stRect.y + inset, bar->stRect.width,
                     c->stRect.height - 2 * inset};
    if (bar->ui4Style & ORXGFX_STYLE_BORDER) {
        const i32 b = bar->ui1BorderWidth;
        r = {r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b};
    }
    bar->stRect = r;
    // The thumb is never wider than the bar and sits centred: 10 in a bar of 16 is offset by 3.
    // Its height and y are settled by CalculateShaftRect at the end.
    const i32 tw = std::min<i32>(static_cast<i32>(thumbWidth), r.width);
    s->stThumb = {r.x + (r.width - tw) / 2, r.y, tw, r.height};
    CalculateShaftRect(c);
}

// Any change of the top row: the thumb follows before the redraw.
void TopRowChanged(ORXGFX_Cntrl* c, u16 top) {
    ORXGFX_ListData* l = ListOf(c);
    // The old value is what CachedShift measures the move against at the next draw.
    l->ui2PrevTopRow = l->ui2TopRow;
    l->ui2TopRow = top;
    CalculateShaftRect(c);
}

// Focus drawing reads the slot and column from the list data and ignores its arguments, so the
// fields change between the two draws: after the old cell is unfocused and before the new one is
// focused.
void MoveFocusInPage(ORXGFX_Cntrl* c, u16 slot, u16 col) {
    ORXGFX_ListData* l = ListOf(c);
    ListLock lock(c);
    ORXGFX_DrawFocCell(c, l->ui2FocusRow, l->ui2FocusCol, kUnfocusWhat);
    l->ui2FocusRow = slot;
    l->ui2FocusCol = col;
    KeepFocusColumnInRow(c);
    ORXGFX_DrawFocCell(c, slot, l->ui2FocusCol, kFocusWhat);
}

// Where a page turn by a key puts the thumb: by the top row, or, for a wrap, at an end.
enum class ThumbAt { kRow, kTrackTop, kTrackBottom };

// Keys place the thumb from the bar's y by the top row; beside a bordered bar the list's
// border width is added, which CalculateShaftRect (creation, item counts) does not add.
void PlaceThumbForKey(ORXGFX_Cntrl* c, ThumbAt at) {
    ORXGFX_ListData* l = ListOf(c);
    ORXGFX_ScrollData* s = BarOf(l);
    if (!s || !Has(c, ORXGFX_LIST_SCROLL_BAR)) return;
    const ORXGFX_Cntrl* bar = l->pstScrollBar;
    const i32 top = bar->stRect.y, bottom = top + bar->stRect.height, h = s->stThumb.height;
    // With the bar at y 100, 300 high, and a thumb of 60, top row 10 gives 140; y can reach 340 at
    // most.
    i32 y = top + kThumbStep * l->ui2TopRow;
    if (bar->ui4Style & ORXGFX_STYLE_BORDER) y += c->ui1BorderWidth;
    if (at == ThumbAt::kTrackTop) y = top;
    if (at == ThumbAt::kTrackBottom || y + h > bottom) y = bottom - h;
    // Applied last, so that a thumb taller than the track starts at its top.
    s->stThumb.y = std::max(y, top);
}

// TopRowChanged comes first because it sets the thumb's height, which PlaceThumbForKey needs, and
// also a y that the latter then replaces. The focus slot is set before the redraw, which draws the
// focus.
void TurnPage(ORXGFX_Cntrl* c, u16 top, u16 slot, ThumbAt at = ThumbAt::kRow) {
    ORXGFX_ListData* l = ListOf(c);
    TopRowChanged(c, top);
    PlaceThumbForKey(c, at);
    l->ui2FocusRow = slot;
    ORXGFX_DrawListCntrl(c, ORXGFX_LIST_DRAW_FOCUS);
}

// Pages start at multiples of the visible count: 23 items with 10 visible give 20, 20 items give
// 10, and 8 items give 0.
u16 LastPageStart(u16 items, u16 visible) {
    if (!visible || items <= visible) return 0;
    return items % visible ? items - items % visible : items - visible;
}

bool NoWrap(const ORXGFX_Cntrl* c) { return Has(c, ORXGFX_LIST_NO_WRAP); }

// Moves within the page first, then to the page before, and wraps last. From top row 20, slot 0,
// with 10 visible, it goes to top row 10, slot 9, which is row 19.
void KeyUp(ORXGFX_Cntrl* c) {
    ORXGFX_ListData* l = ListOf(c);
    const u16 abs = l->ui2TopRow + l->ui2FocusRow;
    if (abs == 0 && NoWrap(c)) return;
    if (l->ui2FocusRow > 0) return MoveFocusInPage(c, l->ui2FocusRow - 1, l->ui2FocusCol);
    if (l->ui2TopRow > 0) return TurnPage(c, l->ui2TopRow >= l->ui2Visible ? l->ui2TopRow - l->ui2Visible : 0, l->ui2Visible - 1);
    // Everything is on one page, so wrapping just moves the focus without a full redraw.
    if (l->ui2Items <= l->ui2Visible) return MoveFocusInPage(c, l->ui2Items - 1, l->ui2FocusCol);
    const u16 start = LastPageStart(l->ui2Items, l->ui2Visible);
    // With 23 items and 10 visible this is top row 20, slot 2, the last item.
    TurnPage(c, start, l->ui2Items - 1 - start, ThumbAt::kTrackBottom);
}

void KeyDown(ORXGFX_Cntrl* c) {
    ORXGFX_ListData* l = ListOf(c);
    const u16 abs = l->ui2TopRow + l->ui2FocusRow;
    // A focus at or beyond the last item counts as last and wraps or stops.
    const bool lastItem = abs + 1 >= l->ui2Items;
    if (lastItem && NoWrap(c)) return;
    if (!lastItem && l->ui2FocusRow + 1 < l->ui2Visible) return MoveFocusInPage(c, l->ui2FocusRow + 1, l->ui2FocusCol);
    // The next page begins right after the last visible row, with the focus in its first slot.
    if (!lastItem) return TurnPage(c, l->ui2TopRow + l->ui2Visible, 0);
    // Already on the first page, so two cells are redrawn and not the whole list.
    if (l->ui2TopRow == 0) return MoveFocusInPage(c, 0, l->ui2FocusCol);
    TurnPage(c, 0, 0, ThumbAt::kTrackTop);
}

// Up or down after a column wrap; the focus is drawn again when the move changed nothing.
void MoveToAdjacentRow(ORXGFX_Cntrl* c, bool up) {
    ORXGFX_ListData* l = ListOf(c);
    const u16 top = l->ui2TopRow, slot = l->ui2FocusRow;
    if (up) KeyUp(c);
    else KeyDown(c);
    // The callers have removed the focus from the old cell already. KeyUp and KeyDown return
    // without drawing at the ends of a no-wrap list, which would leave the list without a visible
    // focus.
    if (l->ui2TopRow == top && l->ui2FocusRow == slot) ORXGFX_DrawFocCell(c, slot, l->ui2FocusCol, kFocusWhat);
}

void KeyLeft(ORXGFX_Cntrl* c) {
    ORXGFX_ListData* l = ListOf(c);
    // With a whole row focused there are no columns to move through, so left and right act as up
    // and down.
    if (Has(c, ORXGFX_LIST_ROW_FOCUS)) return KeyUp(c);
    const u16 slot = l->ui2FocusRow, cols = Columns(c, slot), first = FirstVisible(c, slot);
    const bool screenCol = Has(c, ORXGFX_LIST_SCREEN_COLUMN);
    if (l->ui2FocusCol > 0) return MoveFocusInPage(c, slot, l->ui2FocusCol - 1);
    if (first > 0) {
        // The focus is in the first visible column with more to its left, so the columns scroll by
        // one. It stays in that column, or goes to the last visible one under
        // ORXGFX_LIST_SCREEN_COLUMN.
        SetFirstVisible(c, slot, first - 1);
        l->ui2FocusCol = screenCol && l->ui2VisCols ? l->ui2VisCols - 1 : 0;
        ORXGFX_DrawListCntrl(c, ORXGFX_LIST_DRAW_NO_FOCUS);
        KeepFocusColumnInRow(c);
        ORXGFX_DrawFocCell(c, slot, l->ui2FocusCol, kFocusWhat);
        return;
    }
    // The first column of the table: round to the last one.
    const bool scroll = cols > l->ui2VisCols;
    // Needed only when no full redraw follows, since a redraw paints the old cell unfocused
    // anyway.
    if (!scroll) ORXGFX_DrawFocCell(c, slot, l->ui2FocusCol, kUnfocusWhat);
    if (scroll) {
        // With 12 columns and 5 visible the first visible column becomes 7 and the focus goes to
        // 4, table column 11.
        SetFirstVisible(c, slot, cols - l->ui2VisCols);
        l->ui2FocusCol = l->ui2VisCols ? l->ui2VisCols - 1 : 0;
    } else {
        l->ui2FocusCol = cols ? cols - 1 : 0;
    }
    if (scroll) ORXGFX_DrawListCntrl(c, screenCol ? ORXGFX_LIST_DRAW_FOCUS : ORXGFX_LIST_DRAW_NO_FOCUS);
    // Stepping left out of the first column also goes up a row, and that move draws the focus.
    // Under ORXGFX_LIST_SCREEN_COLUMN the focus stays in its row.
    if (!screenCol) return MoveToAdjacentRow(c, true);
    if (!scroll) ORXGFX_DrawFocCell(c, slot, l->ui2FocusCol, kFocusWhat);
}

void KeyRight(ORXGFX_Cntrl* c) {
    ORXGFX_ListData* l = ListOf(c);
    if (Has(c, ORXGFX_LIST_ROW_FOCUS)) return KeyDown(c);
    const u16 slot = l->ui2FocusRow, cols = Columns(c, slot), first = FirstVisible(c, slot);
    const u16 tableCol = first + l->ui2FocusCol;
    // Both limits count: the next column has to be on the screen and to exist in this row.
    if (l->ui2FocusCol + 1 < l->ui2VisCols && tableCol + 1 < cols) return MoveFocusInPage(c, slot, l->ui2FocusCol + 1);
    if (tableCol + 1 >= cols) {
        // The last column of the table: the first column of the next row.
        const bool scrolled = first > 0;
        if (!scrolled) ORXGFX_DrawFocCell(c, slot, l->ui2FocusCol, kUnfocusWhat);
        SetFirstVisible(c, slot, 0);
        l->ui2FocusCol = 0;
        if (scrolled) ORXGFX_DrawListCntrl(c, ORXGFX_LIST_DRAW_NO_FOCUS);
        return MoveToAdjacentRow(c, false);
    }
    // The last visible column with more beyond: the columns scroll by one.
    u16 next = first + 1;
    if (next > cols - l->ui2VisCols) {
        next = 0;
        l->ui2FocusCol = 0;
    }
    if (Has(c, ORXGFX_LIST_SCREEN_COLUMN)) l->ui2FocusCol = 0;
    // The focus keeps its screen column and so advances by one in the table: with 5 visible, first
    // column 2 and focus 4 is column 6, and after the scroll it is column 7.
    SetFirstVisible(c, slot, next);
    ORXGFX_DrawListCntrl(c, ORXGFX_LIST_DRAW_FOCUS);
}

void KeyPage(ORXGFX_Cntrl* c, bool forward) {
    ORXGFX_ListData* l = ListOf(c);
    // Rounded up, so 23 items with 10 visible are 3 pages. ORXGFX_ListKeyHandling has already
    // turned away a visible count of 0, which the divisions here require.
    const u16 pages = (l->ui2Items + l->ui2Visible - 1) / l->ui2Visible;
    if (pages <= 1) return;
    const int current = l->ui2TopRow / l->ui2Visible;
    int page = current + (forward ? 1 : -1);
    ThumbAt at = ThumbAt::kRow;
    if (page < 0) {
        page = NoWrap(c) ? current : pages - 1;
        at = ThumbAt::kTrackBottom;
    }
    if (page >= pages) {
        page = NoWrap(c) ? current : 0;
        at = ThumbAt::kTrackTop;
    }
    // At the ends of a no-wrap list the page has been set back to the current one, and nothing is
    // redrawn.
    if (page == current) return;
    l->ui1PageIndex = static_cast<u8>(page);
    if (Has(c, ORXGFX_STYLE_TICKER)) ORXGFX_EraseScrollText();
    // The last page starts at its multiple even when it is not full: top row 20 for 23 items.
    TurnPage(c, static_cast<u16>(page * l->ui2Visible), 0, at);
}

bool AllocTables(ORXGFX_Cntrl* c, const ORXGFX_ListTail& t) {
    ORXGFX_ListData* l = ListOf(c);
    const u16 slots = l->ui2MaxVisible;
    l->pstRowRects = static_cast<ORXGFX_Rect*>(Alloc(slots * sizeof(ORXGFX_Rect)));
    if (!l->pstRowRects) return false;
    if (IsPerRow(c)) {
        // Only the row pointers are made here; BuildPerRowSlot allocates the cells whenever the
        // list is drawn.
        l->ui2TableRows = slots;
        l->ppstRows = static_cast<ORXGFX_ListCell**>(Alloc(slots * sizeof(ORXGFX_ListCell*)));
        l->pui2CellsPerRow = static_cast<u16*>(Alloc(slots * sizeof(u16)));
        l->pui2ColsPerRow = static_cast<u16*>(Alloc(slots * sizeof(u16)));
        l->pui2FirstColPerRow = static_cast<u16*>(Alloc(slots * sizeof(u16)));
        if (!l->ppstRows || !l->pui2CellsPerRow || !l->pui2ColsPerRow || !l->pui2FirstColPerRow) return false;
        for (u16 i = 0; i < slots; ++i) l->pui2ColsPerRow[i] = l->ui2Columns;
        // Total units against pixels, used to turn spans into widths: 4 columns of 30 units in a
        // list 500 wide are 120 to 500.
        l->aui2WidthRatio[0] = static_cast<u16>(l->ui2Columns * t.ui2WidthUnit);
        l->aui2WidthRatio[1] = static_cast<u16>(c->stRect.width);
        ORXGFX_ReduceRatio(&l->aui2WidthRatio[0], &l->aui2WidthRatio[1]);
        return true;
    }
    const u16 widths = Has(c, ORXGFX_LIST_ONE_WIDTH) ? 1 : l->ui2Columns;
    l->pui2ColWidths = static_cast<u16*>(Alloc((widths ? widths : 1) * sizeof(u16)));
    if (!l->pui2ColWidths) return false;
    // Without given widths a column is as wide as the list, so one column shows at a time.
    for (u16 j = 0; j < widths; ++j) l->pui2ColWidths[j] = t.pui2ColWidths ? t.pui2ColWidths[j] : static_cast<u16>(c->stRect.width);
    i32 sum = 0;
    for (u16 j = 0; j < l->ui2Columns; ++j) {
        if (j > 0 || Has(c, ORXGFX_LIST_LEADING_COL_GAP)) sum += l->ui1ColGap;
        sum += ColumnWidth(c, j);
        // A column counts as visible only if it fits whole. In a list 500 wide with gap 5 and
        // columns of 200, the sums 200 and 405 fit and 610 does not, so two are visible.
        if (sum > c->stRect.width) break;
        l->ui2VisCols = j + 1;
    }
    // A virtual table covers just the visible slots and columns, while a stored one covers all
    // items and columns given at creation and does not grow later.
    l->ui2TableRows = IsVirtual(c) ? slots : l->ui2Items;
    l->ui2TableCols = IsVirtual(c) ? l->ui2VisCols : l->ui2Columns;
    if (!l->ui2TableRows || !l->ui2TableCols) return true;
    l->ppstRows = static_cast<ORXGFX_ListCell**>(Alloc(l->ui2TableRows * sizeof(ORXGFX_ListCell*)));
    if (!l->ppstRows) return false;
    for (u16 r = 0; r < l->ui2TableRows; ++r) {
        l->ppstRows[r] = static_cast<ORXGFX_ListCell*>(Alloc(l->ui2TableCols * sizeof(ORXGFX_ListCell)));
        if (!l->ppstRows[r]) return false;
    }
    return true;
}

}  // namespace

extern "C" {

void ORXGFX_SetListCellText(ORXGFX_ListCell* cell, const u8* text) {
    if (cell) CopyCellText(cell->aui1Text, text);
}

void ORXGFX_FreeListData(ORXGFX_Cntrl* c) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l) return;
    if (l->ppstRows) {
        // The cells have to go before pui2CellsPerRow, from which CellsInRow reads their number.
        for (u16 r = 0; r < l->ui2TableRows; ++r) FreeCells(l->ppstRows[r], CellsInRow(l, c, r));
        Free(l->ppstRows);
    }
    Free(l->pstRowRects);
    Free(l->pui2ColWidths);
    Free(l->pui2CellsPerRow);
    Free(l->pui2ColsPerRow);
    Free(l->pui2FirstColPerRow);
    FreeSaved(&l->pstSavedFocusBg);
    FreeSaved(&l->pstSavedLabelBg);
    // The list owns its attached bar and deletes it.
    if (l->pstScrollBar) ORXGFX_DeleteScrollCtrl(l->pstScrollBar);
    Free(l);
    // ListOf returns null from here on, so a second call does nothing. The control itself is left
    // for the caller to free.
    c->pvKindData = nullptr;
}

ORXGFX_Cntrl* ORXGFX_CreateListControl(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc) {
    ORXGFX_Cntrl* c = ORXGFX_NewControl(dlg, desc, ORXGFX_KIND_LIST, true, true);
    if (!c) return ORXGFX_NO_CNTRL;
    const ORXGFX_ListTail& t = desc->stList;
    const u32 slotHeight = t.ui2RowHeight + t.ui1RowGap;
    ORXGFX_ListData* l = static_cast<ORXGFX_ListData*>(Alloc(sizeof(ORXGFX_ListData)));
    // Refusing a row height of 0 also keeps the division by the slot height below from dividing by
    // zero.
    if (!l || t.ui2RowHeight == 0 || c->stRect.height < t.ui2RowHeight) {
        Free(l);
        Free(c);
        return ORXGFX_NO_CNTRL;
    }
    c->pvKindData = l;
    // A per-row list is focused cell by cell: left and right then move among the cells, and
    // ORXGFX_SetListCellFocus accepts a column.
    if (c->ui4Style & ORXGFX_LIST_PER_ROW) c->ui4Style = (c->ui4Style | ORXGFX_LIST_SET_COLUMN) & ~ORXGFX_LIST_ROW_FOCUS;
    l->ui2Items = t.ui2Items;
    l->ui2Columns = t.ui2Columns;
    l->ui2RowHeight = t.ui2RowHeight;
    l->ui1RowGap = t.ui1RowGap;
    l->ui1ColGap = t.ui1ColGap;
    l->ui1ScrollGap = t.ui1ScrollGap;
    l->ui4FocusColour = t.ui4FocusColour;
    l->ui4FocusTextColour = t.ui4FocusTextColour;
    l->pstFocusImage = t.pstFocusImage;
    l->pstCellImage = t.pstCellImage;
    l->pfVirtHandler = t.pfVirtHandler;
    // The cleared allocation left null here, which the save functions would take for a screen
    // already saved.
    l->pstSavedFocusBg = l->pstSavedLabelBg = ORXGFX_NO_SAVED;
    // Each row counts with its gap: 400 pixels with rows of 40 and gap 5 hold 8. A list too low
    // for one row and its gap gives 0 and is refused below.
    l->ui2MaxVisible = static_cast<u16>(c->stRect.height / slotHeight);
    l->ui2Visible = l->ui2MaxVisible;
    // A list created empty keeps the full number of visible rows, as does one with a leading row
    // gap.
    if (!Has(c, ORXGFX_LIST_LEADING_ROW_GAP) && l->ui2Items && l->ui2Visible > l->ui2Items) l->ui2Visible = l->ui2Items;
    if (!l->ui2MaxVisible || !AllocTables(c, t)) {
        // The scroll bar is not attached yet, so a failed creation does not delete it.
        ORXGFX_FreeListData(c);
        Free(c);
        return ORXGFX_NO_CNTRL;
    }
    for (u16 r = 0; r < l->ui2MaxVisible; ++r) l->pstRowRects[r] = {c->stRect.x, SlotY(c, r), c->stRect.width, l->ui2RowHeight};
    if (Has(c, ORXGFX_LIST_SCROLL_BAR) && t.pstScrollBar && t.pstScrollBar != ORXGFX_EDIT_REFUSED &&
        t.pstScrollBar->ui4Kind == ORXGFX_KIND_SCROLL) {
        l->pstScrollBar = t.pstScrollBar;
        PlaceScrollBar(c, static_cast<ORXGFX_ScrollData*>(t.pstScrollBar->pvKindData)->stThumb.width);
    }
    // Linked last, so the failures above have nothing to unlink.
    ORXGFX_LinkControl(c);
    return c;
}

// For stored lists only; the others get their cells from the handler. It changes the table and
// draws nothing.
int ORXGFX_InsertRow(ORXGFX_Cntrl* c, u16 row, u16 column, const u8* text, u32 flags, const ORXGFX_Img* image) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l || IsVirtual(c) || IsPerRow(c) || row >= l->ui2Items || row >= l->ui2TableRows || column >= l->ui2TableCols) {
        return ORX_BAD_PARAM;
    }
    ORXGFX_ListCell& cell = l->ppstRows[row][column];
    cell.ui4Flags = flags;
    cell.pstImage = image;
    CopyCellText(cell.aui1Text, text);
    // This is the highest row filled plus one, not a count, so rows skipped below it are taken as
    // filled.
    if (row >= l->ui2Filled) l->ui2Filled = row + 1;
    return ORX_OK;
}

void ORXGFX_DrawCellBG(ORXGFX_Cntrl* c, const ORXGFX_Rect* rect, ORXGFX_ListCell* cell, u16 slot, u16 column) {
    if (!ListOf(c) || !rect || !cell) return;
    if (c->ui4DrawMode == 0) {
        // The fourth argument is the cell itself here, a copy of the text for focus changes, and
        // null for the list's background. The last argument tells the callback which one it got.
        if (c->pfDrawCb) c->pfDrawCb(Owner(c), cell->pstImage, 0, cell, rect, c->ui2Id, Position(slot, column), kCellWhat);
        return;
    }
    const ORXGFX_ListData* l = ListOf(c);
    // The list's colour goes behind the text only for a label band whose screen is not being kept.
    const u32 textBg = HasLabelBand(c) && !Has(c, ORXGFX_LIST_KEEP_CELL_SCREEN | ORXGFX_LIST_SAVE_FOCUS_BG) ? c->ui4BgColour : 0;
    if (Has(c, ORXGFX_LIST_IMAGE_PER_CELL) && IsImage(c->pstImage)) ORXGFX_DrawImage(c->pstImage, Owner(c), rect, 0, 20);
    if (IsImage(l->pstCellImage)) ORXGFX_DrawImage(l->pstCellImage, Owner(c), rect, FocusImgMode(c->ui4Style), 20);
    // Captured once, after the cell's background pictures and before its text, so that putting it
    // back removes the text but keeps the background.
    if (Has(c, ORXGFX_LIST_KEEP_CELL_SCREEN) && !cell->pstSavedBg) cell->pstSavedBg = ORXGFX_GetImage(Owner(c), rect, 0, 0);
    DrawCellImageAndText(c, *rect, cell, c->ui4TextColour, textBg);
}

void ORXGFX_DrawCell(ORXGFX_Cntrl* c, u32 reason) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l) return;
    const u16 shifted = IsVirtual(c) ? CachedShift(c) : 0;
    // Upwards order matters when rows are reused: a slot copies from a lower one, which must not
    // have been overwritten yet.
    for (u16 r = 0; r < l->ui2Visible && r < l->ui2MaxVisible; ++r) {
        const i32 y = SlotY(c, r);
        l->pstRowRects[r] = {c->stRect.x, y, c->stRect.width, l->ui2RowHeight};
        if (!IsPerRow(c)) {
            DrawFixedColumnSlot(c, r, y, reason, shifted);
            continue;
        }
        BuildPerRowSlot(c, r, y, reason);
        for (u16 j = 0; j < l->pui2CellsPerRow[r]; ++j) ORXGFX_DrawCellBG(c, &l->ppstRows[r][j].stRect, &l->ppstRows[r][j], r, j);
    }
    // A redraw without a further move now finds a shift of 0 and asks the handler for all rows
    // again.
    l->ui2PrevTopRow = l->ui2TopRow;
    // The rows were just rebuilt and may hold fewer cells than the focus column expects.
    KeepFocusColumnInRow(c);
}

int ORXGFX_DrawListCntrl(ORXGFX_Cntrl* c, u32 reason) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l) return -1;
    if (reason == ORXGFX_LIST_DRAW_PAINT) ORXGFX_NotifyHook(c, 0, 0, ORXGFX_EVT_PAINT);
    if (Has(c, ORXGFX_LIST_FOLLOW_CONTENT)) {
        // Cuts the list to its filled rows: 20 items with rows 0 to 11 inserted become 12.
        // ORXGFX_InsertRow then refuses rows from 12 on, so such a list should be filled before
        // its first draw.
        if (!IsVirtual(c) && !IsPerRow(c) && l->ui2Filled < l->ui2Items) {
            l->ui2Items = l->ui2Filled;
            l->ui2Visible = std::min(l->ui2Visible, l->ui2Filled);
        } else if (IsVirtual(c) && !Has(c, ORXGFX_LIST_EMPTY_BEYOND)) {
            l->ui2Visible = std::min(l->ui2Visible, l->ui2Items);
        }
    }
    // Must precede all painting, and is captured once, so it holds what was there before the list.
    if (Has(c, ORXGFX_STYLE_SAVE_UNDER) && !c->pstSavedBg) c->pstSavedBg = ORXGFX_GetImage(Owner(c), &c->stRect, 0, 0);
    ListLock lock(c);
    if (c->ui4DrawMode != 0) {
        bool filled = false;
        if (Has(c, ORXGFX_STYLE_BORDER) && c->ui4BorderColour) {
            const i32 b = c->ui1BorderWidth;
            // The border lies outside the list: 400 x 300 at (100, 100) with a border of 2 is
            // framed from (98, 98) at 404 x 304.
            const ORXGFX_Rect grown = {c->stRect.x - b, c->stRect.y - b, c->stRect.width + 2 * b, c->stRect.height + 2 * b};
            if (Has(c, ORXGFX_STYLE_ROUND_BORDER)) {
                // The rounded frame fills its own inside. Filling the plain rectangle afterwards
                // would paint over the rounded corners.
                filled = c->ui4BgColour && !IsImage(c->pstImage);
                ORXGFX_DrawRoundRectangle(Owner(c), &grown, b, filled, 0, 0, c->ui4BorderColour, c->ui4BgColour);
            } else {
                ORXGFX_DrawRectangle(Owner(c), &grown, b, 0, 0, c->ui4BorderColour, 0);
            }
        }
        if (!Has(c, ORXGFX_LIST_IMAGE_PER_CELL)) {
            if (IsImage(c->pstImage)) ORXGFX_DrawImage(c->pstImage, Owner(c), &c->stRect, 0, 20);
            else if (c->ui4BgColour && !filled) ORXGFX_FillRectangle(Owner(c), &c->stRect, c->ui4BgColour, 0);
            else if (Has(c, ORXGFX_STYLE_SAVE_UNDER) && c->pstSavedBg) ORXGFX_PutImage(Owner(c), c->pstSavedBg, c->stRect.x, c->stRect.y);
        }
    } else if (c->pfDrawCb) {
        c->pfDrawCb(Owner(c), c->pstImage, 0, nullptr, &c->stRect, c->ui2Id, 0, 0);
    }
    ORXGFX_DrawCell(c, reason);
    if (reason == ORXGFX_LIST_DRAW_FOCUS || reason == ORXGFX_LIST_DRAW_KEEP_FOCUS) {
        if (Has(c, ORXGFX_STYLE_TICKER)) ORXGFX_EraseScrollText();
        // Comes after the cells, which would paint over the focus and which set the rectangles it
        // uses.
        ORXGFX_DrawFocCell(c, l->ui2FocusRow, l->ui2FocusCol, kFocusWhat);
    }
    if (l->pstScrollBar) ORXGFX_DrawScrollCtrl(l->pstScrollBar, reason);
    return ORX_OK;
}

// Slot and column say which cell loses the focus. When gaining it they are ignored and the list's
// own focus fields are used, so callers set those first.
void ORXGFX_DrawFocCell(ORXGFX_Cntrl* c, u16 slot, u16 column, u32 what) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l || (what != kFocusWhat && what != kUnfocusWhat)) return;
    // The hook is told even if the dialog is closed or the list is empty and nothing gets drawn.
    ORXGFX_NotifyHook(c, 0, 0, what == kFocusWhat ? ORXGFX_EVT_CELL_FOCUSED : ORXGFX_EVT_CELL_UNFOCUSED);
    if (!ORXGFX_IsDlgOpen(c->pstDlg) || !l->ui2Items) return;
    ListLock lock(c);
    if (what == kFocusWhat) {
        if (l->ui2FocusRow >= l->ui2Visible) return;
        if (Has(c, ORXGFX_LIST_ROW_FOCUS)) FocusRow(c, l->ui2FocusRow);
        else FocusOneCell(c, l->ui2FocusRow, l->ui2FocusCol, true);
        return;
    }
    if (slot >= l->ui2Items || slot >= l->ui2Visible) return;
    if (Has(c, ORXGFX_LIST_ROW_FOCUS)) UnfocusRow(c, slot, column);
    else UnfocusOneCell(c, slot, column, true);
}

void ORXGFX_ListKeyHandling(ORXGFX_Cntrl* c, u32 key, u16 focusColumn) {
    ORXGFX_ListData* l = ListOf(c);
    // The key functions divide by the visible count and subtract one from the item count, so
    // neither may be 0.
    if (!l || l->ui2Items == 0 || l->ui2Visible == 0) return;
    (void)focusColumn;   // the list's own focus column is the one moved
    // Brings the shared column count in line with the focused row, as ORXGFX_SetListCellFocus
    // checks columns against it.
    if (RowColumns(c)) l->ui2Columns = l->pui2ColsPerRow[l->ui2FocusRow];
    switch (key) {
        case ORXGFX_KEY_UP: KeyUp(c); break;
        case ORXGFX_KEY_DOWN: KeyDown(c); break;
        case ORXGFX_KEY_LEFT: KeyLeft(c); break;
        case ORXGFX_KEY_RIGHT: KeyRight(c); break;
        case ORXGFX_KEY_PAGE_BACK: KeyPage(c, false); break;
        case ORXGFX_KEY_PAGE_FORWARD: KeyPage(c, true); break;
        default: break;
    }
}

// Keeps the page if the row is on it, otherwise turns to the page that holds it. With 10 visible
// and top row 20, row 25 stays, row 37 gives top row 30 and slot 7, and row 5 gives top row 0. The
// caller keeps the row below the item count.
int ORXGFX_SetListFocusRow(ORXGFX_Cntrl* c, u16 row, u32 redraw) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l || !l->ui2Visible) return ORX_BAD_PARAM;
    const u16 oldTop = l->ui2TopRow, oldSlot = l->ui2FocusRow, V = l->ui2Visible;
    u16 top = oldTop;
    if (row < V) top = 0;
    else if (row < oldTop || row >= oldTop + V) top = row - row % V;
    if (top != oldTop) TopRowChanged(c, top);
    l->ui2FocusRow = row - top;
    if (!redraw) return ORX_OK;
    if (top != oldTop) return ORXGFX_DrawListCntrl(c, ORXGFX_LIST_DRAW_KEEP_FOCUS);
    ListLock lock(c);
    if (oldSlot != l->ui2FocusRow) ORXGFX_DrawFocCell(c, oldSlot, l->ui2FocusCol, kUnfocusWhat);
    ORXGFX_DrawFocCell(c, l->ui2FocusRow, l->ui2FocusCol, kFocusWhat);
    return ORX_OK;
}

int ORXGFX_SetListCellFocus(ORXGFX_Cntrl* c, u16 row, u16 column, u32 redraw) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l) return ORX_BAD_PARAM;
    if (Has(c, ORXGFX_LIST_SET_COLUMN) && column < l->ui2Columns) {
        // Has to happen before the column changes, because ORXGFX_SetListFocusRow knows only the
        // new one. A column that is not accepted is skipped, and the row is still set.
        if (redraw) ORXGFX_DrawFocCell(c, l->ui2FocusRow, l->ui2FocusCol, kUnfocusWhat);
        l->ui2FocusCol = column;
    }
    return ORXGFX_SetListFocusRow(c, row, redraw);
}

// Changes counts, position and thumb but draws nothing; the caller redraws the list.
int ORXGFX_SetNoOfVirtItems(ORXGFX_Cntrl* c, u16 count) {
    if (!c) return ORX_BAD_PARAM;
    if (c->ui4Kind == ORXGFX_KIND_PROGRESS) {
        ORXGFX_SetProgBarMaximum(c, count);
        return ORX_OK;
    }
    ORXGFX_ListData* l = ListOf(c);
    if (!l) return ORX_BAD_PARAM;
    l->ui2Items = count;
    // The visible count grows up to what fits but does not shrink here: with room for 8, 3 visible
    // and 5 items give 5, while 8 visible stay 8. ORXGFX_DrawListCntrl does the shrinking.
    if (count > l->ui2MaxVisible) l->ui2Visible = l->ui2MaxVisible;
    else if (l->ui2Visible < count) l->ui2Visible = count;
    if (count == 0) l->ui2PrevTopRow = l->ui2FocusRow = l->ui2TopRow = 0;
    const u16 V = l->ui2Visible;
    // All items fit on one page, so the list goes back to the top and the focus is pulled onto the
    // last item if it was beyond it.
    if (V > l->ui2Items) {
        l->ui2PrevTopRow = l->ui2TopRow;
        l->ui2TopRow = 0;
        if (l->ui2FocusRow >= l->ui2Items) l->ui2FocusRow = l->ui2Items ? l->ui2Items - 1 : 0;
    } else if (l->ui2TopRow > 0) {
        if (l->ui2Items == V) {
            l->ui2TopRow = 0;
            l->ui2FocusRow = V - 1;
        } else {
            const u16 start = LastPageStart(l->ui2Items, V);
            if (start < l->ui2Items) {
                // A list that was scrolled goes to its last page with the last item focused: 23
                // items with 10 visible give top row 20 and slot 2. A list at the top keeps its
                // focus.
                l->ui2TopRow = start;
                l->ui2FocusRow = l->ui2Items - 1 - start;
            } else {
                l->ui2TopRow = l->ui2FocusRow = 0;
            }
        }
    }
    // A stored list never shows rows beyond its table.
    if (!IsVirtual(c) && !IsPerRow(c) && l->ui2Items > l->ui2TableRows) l->ui2Items = l->ui2TableRows;
    CalculateShaftRect(c);
    return ORX_OK;
}

int ORXGFX_SetNoOfVirtCols(ORXGFX_Cntrl* c, u16 slot, u16 count) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l) return ORX_BAD_PARAM;
    l->ui2Columns = count;
    if (RowColumns(c) && slot < l->ui2MaxVisible) l->pui2ColsPerRow[slot] = count;
    if (count < l->ui2VisCols) {
        l->ui2FirstVisCol = 0;
        if (l->ui2FocusCol >= count) l->ui2FocusCol = count ? count - 1 : 0;
    } else if (count > l->ui2VisCols) {
        if (!IsPerRow(c)) {
            // Shows the last columns and focuses the final one: 12 columns with 5 visible give
            // first column 7 and focus 4.
            l->ui2FirstVisCol = count - l->ui2VisCols;
            l->ui2FocusCol = l->ui2VisCols ? l->ui2VisCols - 1 : 0;
        } else if (RowColumns(c) && slot < l->ui2MaxVisible) {
            l->pui2FirstColPerRow[slot] = 0;
        }
    }
    // A stored table has only its own columns.
    if (!IsVirtual(c) && !IsPerRow(c) && l->ui2FirstVisCol + l->ui2VisCols > l->ui2TableCols) l->ui2FirstVisCol = 0;
    return ORX_OK;
}

u32 ORXGFX_GetNoOfVirtItems(const ORXGFX_Cntrl* c) {
    // Null returns the error code as an unsigned number, while a control of another kind returns
    // 0.
    if (!c) return ORX_BAD_PARAM;
    const ORXGFX_ListData* l = ListOf(c);
    return l ? l->ui2Items : 0;
}

// Gives the rows now visible, which can be fewer than the height has room for.
u32 ORXGFX_GetNoOfFitItemsInList(const ORXGFX_Cntrl* c) {
    const ORXGFX_ListData* l = ListOf(c);
    return l ? l->ui2Visible : 0;
}

// Position in the table, row in the high half. Top row 20, slot 3, first column 2 and focus column
// 1 give row 23, column 3, where ORXGFX_GetListCtrlActualFocusRowCol gives 3 and 1. Controls that
// are not lists give all bits set.
u32 ORXGFX_GetListCtrlCurSelRowCol(const ORXGFX_Cntrl* c) {
    const ORXGFX_ListData* l = ListOf(c);
    if (!l) return static_cast<u32>(-1);
    return (static_cast<u32>(l->ui2TopRow + l->ui2FocusRow) << 16) + FirstVisible(c, l->ui2FocusRow) + l->ui2FocusCol;
}

u32 ORXGFX_GetListCtrlActualFocusRowCol(const ORXGFX_Cntrl* c) {
    const ORXGFX_ListData* l = ListOf(c);
    if (!l) return static_cast<u32>(-1);
    return Position(l->ui2FocusRow, l->ui2FocusCol);
}

// Returns 0 for a control that is not a list, the same value as for row 0, column 0.
u32 ORXGFX_ListKeyValue(const ORXGFX_Cntrl* c) {
    const ORXGFX_ListData* l = ListOf(c);
    if (!l) return 0;
    const u32 col = Has(c, ORXGFX_LIST_SCREEN_COLUMN) ? l->ui2FocusCol : FirstVisible(c, l->ui2FocusRow) + l->ui2FocusCol;
    return (static_cast<u32>(l->ui2TopRow + l->ui2FocusRow) << 16) | col;
}

// Points into the table. In a per-row list every draw replaces the cells, so the pointer must not
// be kept across a redraw.
ORXGFX_ListCell* ORXGFX_ListFocusedCell(ORXGFX_Cntrl* c) {
    const ORXGFX_ListData* l = ListOf(c);
    return l ? ContentCell(c, l->ui2FocusRow, l->ui2FocusCol) : nullptr;
}

// Row and column are table positions, and the buffer must hold ORXGFX_CELL_TEXT_SIZE bytes. Stored
// lists answer for any row; the others answer for visible rows, with the text of the last draw.
// Elsewhere the text is empty and the result still ORX_OK.
int ORXGFX_GetListCntrlText(const ORXGFX_Cntrl* c, u16 row, u16 column, u8* buffer) {
    const ORXGFX_ListData* l = ListOf(c);
    if (!l || !buffer) return ORX_BAD_PARAM;
    const ORXGFX_ListCell* cell = nullptr;
    if (!IsVirtual(c) && !IsPerRow(c)) {
        if (row < l->ui2TableRows && column < l->ui2TableCols) cell = &l->ppstRows[row][column];
    } else if (row >= l->ui2TopRow && row - l->ui2TopRow < l->ui2Visible) {
        const u16 first = FirstVisible(c, row - l->ui2TopRow);
        if (column >= first) cell = SlotCell(c, row - l->ui2TopRow, column - first);
    }
    if (cell) memcpy(buffer, cell->aui1Text, ORXGFX_CELL_TEXT_SIZE);
    else buffer[0] = 0;
    return ORX_OK;
}

int ORXGFX_SetPageNumber(ORXGFX_Cntrl* c, u16 number, u32 what, u32 redraw, u32 reason) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l) return ORX_BAD_PARAM;
    if (what == 0) {
        // For what 0 the number is a row, limited so that the page stays full: 23 items with 10
        // visible stop at 13. The focus keeps its slot.
        const u16 last = l->ui2Items > l->ui2Visible ? l->ui2Items - l->ui2Visible : 0;
        TopRowChanged(c, std::min(number, last));
    } else if (what == 1 && IsPerRow(c) && number < l->ui2Columns) {
        l->ui2FirstVisCol = number;
    }
    if (redraw) ORXGFX_DrawListCntrl(c, reason);
    return ORX_OK;
}

// Sizes the thumb so that its travel is kThumbStep pixels per hidden row. A list 400 high with
// arrows of 20, 30 items and 10 visible has 20 hidden rows and 80 pixels of travel, so the thumb
// is 280 high and ends exactly at the bottom of the 360 track at top row 20.
void CalculateShaftRect(ORXGFX_Cntrl* c) {
    ORXGFX_ListData* l = ListOf(c);
    if (!l || !Has(c, ORXGFX_LIST_SCROLL_BAR) || !l->pstScrollBar) return;
    ORXGFX_Cntrl* bar = l->pstScrollBar;
    ORXGFX_ScrollData* s = BarOf(l);
    const i32 hidden = l->ui2Items >= l->ui2Visible ? l->ui2Items - l->ui2Visible : 0;
    const i32 travel = kThumbStep * hidden;
    // Used when the hidden rows need more travel than the list is high.
    i32 h = kThumbStep;
    if (c->stRect.height > travel) {
        h = c->stRect.height - 2 * s->ui1ArrowHeight - travel;
        if ((bar->ui4Style & ORXGFX_STYLE_BORDER) && h > bar->ui1BorderWidth) h -= 2 * bar->ui1BorderWidth;
    }
    // Arrows and border can take more than the travel leaves over: 400 - 40 - 380 would be -20.
    if (h < 1) h = 1;
    s->stThumb.height = h;
    s->stThumb.y = bar->stRect.y + kThumbStep * l->ui2TopRow;
    const i32 bottom = bar->stRect.y + bar->stRect.height;
    // A last page that is not full starts beyond the number of hidden rows, which would push the
    // thumb past the end of the track.
    if (s->stThumb.y + h > bottom) s->stThumb.y = bottom - h;
}

}  // extern "C"
