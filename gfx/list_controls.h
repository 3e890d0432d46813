// List controls: a window of rows and columns over a table, with a focus that the arrow and
// page keys move, page turns, wrap, focus drawing and an optional scroll bar. A list stores
// its cells (ORXGFX_InsertRow), or is virtual (a screen handler fills the visible cells at
// every draw), or builds each visible row from handler cells of varying width (per-row list).
// UI task only; the handler and the hook are called from it.
#ifndef ORX_GFX_LIST_CONTROLS_H
#define ORX_GFX_LIST_CONTROLS_H

#include "gfx/controls.h"

#define ORXGFX_CELL_TEXT_SIZE 64

// List style bits (besides the shared ones).
#define ORXGFX_LIST_ROW_FOCUS 0x1u
#define ORXGFX_LIST_SET_COLUMN 0x2u
#define ORXGFX_LIST_LABEL_ABOVE 0x4u
#define ORXGFX_LIST_LABEL_BELOW 0x8u
#define ORXGFX_LIST_VIRTUAL 0x10u
#define ORXGFX_LIST_IMAGE_PER_CELL 0x20u
#define ORXGFX_LIST_CELL_IMG_MODE1 0x40u
#define ORXGFX_LIST_SCROLL_BAR 0x80u
#define ORXGFX_LIST_ONE_WIDTH 0x100u
#define ORXGFX_LIST_PER_ROW 0x200u
#define ORXGFX_LIST_ROW_COLUMNS 0x400u
#define ORXGFX_LIST_SCREEN_COLUMN 0x800u
#define ORXGFX_LIST_FOLLOW_CONTENT 0x1000u
#define ORXGFX_LIST_CACHE_ROWS 0x2000u
#define ORXGFX_LIST_SAVE_FOCUS_BG 0x4000u
#define ORXGFX_LIST_LEADING_COL_GAP 0x8000u
#define ORXGFX_LIST_LEADING_ROW_GAP 0x40000u
#define ORXGFX_LIST_CELL_IMG_MODE3 0x100000u
#define ORXGFX_LIST_KEEP_CELL_SCREEN 0x200000u
#define ORXGFX_LIST_NO_WRAP 0x400000u
#define ORXGFX_LIST_IMG_MODE6 0x800000u
#define ORXGFX_LIST_CELL_FOCUS_BG 0x1000000u
#define ORXGFX_LIST_EMPTY_BEYOND 0x8000000u

// Draw reasons of a list.
#define ORXGFX_LIST_DRAW_PAINT 0u
#define ORXGFX_LIST_DRAW_FOCUS 3u
#define ORXGFX_LIST_DRAW_NO_FOCUS 4u
#define ORXGFX_LIST_DRAW_KEEP_FOCUS 10u


#define ORXGFX_NO_SAVED ((ORXGFX_SavedImg*)(uintptr_t)0xFFFFFFFFu)

struct ORXGFX_ListCell {
    u8 aui1Text[ORXGFX_CELL_TEXT_SIZE];   // 8-bit, or 16-bit units after FF FE; always terminated
    ORXGFX_Rect stRect;                    // the on-screen slot last drawn at this position
    u32 ui4Flags;                          // text flags, also the alignment of the cell image
    const ORXGFX_Img* pstImage;            // null or ORXGFX_NO_IMG for none
    ORXGFX_SavedImg* pstSavedBg;           // style 0x200000
    ORXGFX_ListCell* pstNext;
};

// What a virtual handler fills (cleared before each call).
struct ORXGFX_VirtCell {
    u32 ui4Flags;
    u8 aui1Text[ORXGFX_CELL_TEXT_SIZE];
    const ORXGFX_Img* pstImage;
    u32 ui4Span;                           // per-row lists; 0 counts as 1
};

// ORXGFX_VirtHandler (controls.h): (dialog, list id, table row, table column, the top row, or
// the first visible column for per-row lists, the draw reason, the cell to fill).

struct ORXGFX_ListData {
    u16 ui2Items;
    u16 ui2Columns;
    u16 ui2RowHeight;
    u16 ui2Visible;
    u16 ui2FocusRow;            // slot 0..visible-1
    u16 ui2TopRow;
    u16 ui2FocusCol;            // on-screen column
    u16 ui2Filled;
    u32 ui4FocusColour;
    u32 ui4FocusTextColour;
    const ORXGFX_Img* pstFocusImage;
    const ORXGFX_Img* pstCellImage;
    u16* pui2ColWidths;
    ORXGFX_VirtHandler pfVirtHandler;
    ORXGFX_ListCell** ppstRows;
    ORXGFX_Rect* pstRowRects;
    u16* pui2CellsPerRow;
    u16* pui2ColsPerRow;
    u16* pui2FirstColPerRow;
    ORXGFX_Cntrl* pstScrollBar;
    u16 ui2FirstVisCol;
    u16 ui2VisCols;
    u16 aui2WidthRatio[2];      // units, pixels
    u16 ui2PrevTopRow;
    u8 ui1RowGap;
    u8 ui1ColGap;
    ORXGFX_SavedImg* pstSavedFocusBg;
    ORXGFX_SavedImg* pstSavedLabelBg;
    u16 ui2MaxVisible;
    u8 ui1ScrollGap;
    u8 ui1PageIndex;
    u16 ui2TableRows;           // rows of the row table (stored: items at creation; else slots)
    u16 ui2TableCols;           // cells per row of a stored or virtual table
};

#ifdef __cplusplus
extern "C" {
#endif

// The list control, or ORXGFX_NO_CNTRL for a missing dialog or descriptor, a duplicate id, a
// list lower than its row height or no memory (nothing kept).
ORXGFX_Cntrl* ORXGFX_CreateListControl(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc);
// One cell of a stored list; the text is cut to 63 bytes. 0, or 2.
int ORXGFX_InsertRow(ORXGFX_Cntrl* list, u16 row, u16 column, const u8* text, u32 flags, const ORXGFX_Img* image);
int ORXGFX_DrawListCntrl(ORXGFX_Cntrl* list, u32 reason);
void ORXGFX_DrawCell(ORXGFX_Cntrl* list, u32 reason);
void ORXGFX_DrawCellBG(ORXGFX_Cntrl* list, const ORXGFX_Rect* rect, ORXGFX_ListCell* cell, u16 slot, u16 column);
// what 3 draws the list's focus; what 2 removes it from (slot, column).
void ORXGFX_DrawFocCell(ORXGFX_Cntrl* list, u16 slot, u16 column, u32 what);
void ORXGFX_ListKeyHandling(ORXGFX_Cntrl* list, u32 key, u16 focusColumn);
int ORXGFX_SetListFocusRow(ORXGFX_Cntrl* list, u16 row, u32 redraw);
int ORXGFX_SetListCellFocus(ORXGFX_Cntrl* list, u16 row, u16 column, u32 redraw);
// Lists: the item count (0); progress bars: the maximum. 2 for null.
int ORXGFX_SetNoOfVirtItems(ORXGFX_Cntrl* cntrl, u16 count);
int ORXGFX_SetNoOfVirtCols(ORXGFX_Cntrl* list, u16 slot, u16 count);
u32 ORXGFX_GetNoOfVirtItems(const ORXGFX_Cntrl* list);
u32 ORXGFX_GetNoOfFitItemsInList(const ORXGFX_Cntrl* list);
u32 ORXGFX_GetListCtrlCurSelRowCol(const ORXGFX_Cntrl* list);
u32 ORXGFX_GetListCtrlActualFocusRowCol(const ORXGFX_Cntrl* list);
// Copies the cell's text (terminated, at most 64 bytes into `buffer`). 0, or 2.
int ORXGFX_GetListCntrlText(const ORXGFX_Cntrl* list, u16 row, u16 column, u8* buffer);
int ORXGFX_SetPageNumber(ORXGFX_Cntrl* list, u16 number, u32 what, u32 redraw, u32 reason);
void CalculateShaftRect(ORXGFX_Cntrl* list);

// For the control framework: the key value of the hook's key call (row << 16 | column), the
// focused cell for text access (null when none), focus drawing and freeing the kind data.
u32 ORXGFX_ListKeyValue(const ORXGFX_Cntrl* list);
ORXGFX_ListCell* ORXGFX_ListFocusedCell(ORXGFX_Cntrl* list);
void ORXGFX_FreeListData(ORXGFX_Cntrl* list);
// Replaces a cell's text, cut to the cell.
void ORXGFX_SetListCellText(ORXGFX_ListCell* cell, const u8* text);

#ifdef __cplusplus
}
#endif

#endif
