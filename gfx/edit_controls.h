// Edit fields (digits, PINs shown masked, dates and times with separators the cursor jumps
// over), progress bars with a percentage label, and the scroll bar that a list carries.
// UI task only.
#ifndef ORX_GFX_EDIT_CONTROLS_H
#define ORX_GFX_EDIT_CONTROLS_H

#include "gfx/controls.h"

// Edit style bits.
#define ORXGFX_EDIT_HCENTER 0x1u
#define ORXGFX_EDIT_PASSWORD 0x2u
#define ORXGFX_EDIT_DATE 0x4u
#define ORXGFX_EDIT_SHORT_DATE 0x8u
#define ORXGFX_EDIT_TIME24 0x10u
#define ORXGFX_EDIT_TIME12 0x20u
#define ORXGFX_EDIT_NO_SECONDS 0x40u
#define ORXGFX_EDIT_STOP_AT_END 0x80u
#define ORXGFX_EDIT_CENTRED 0x100u
#define ORXGFX_EDIT_SAVE_BG 0x4000u

// Edit draw reasons.
#define ORXGFX_EDIT_DRAW_PAINT 0u
#define ORXGFX_EDIT_DRAW_UNFOCUSED 2u
#define ORXGFX_EDIT_DRAW_FOCUSED 3u
#define ORXGFX_EDIT_DRAW_KEY 4u
#define ORXGFX_EDIT_DRAW_REDRAW 10u

// Progress style bits.
#define ORXGFX_PROG_NO_LABEL 0x1u
#define ORXGFX_PROG_EMPTY_LABEL 0x2u
#define ORXGFX_PROG_SAVE_LABEL_BG 0x4000u

struct ORXGFX_EditDate {
    u8 ui1Day;
    u8 ui1Month;
    u16 ui2Year;
};

struct ORXGFX_EditTime {
    u8 ui1Hour;
    u8 ui1Minute;
    u8 ui1Second;
    u8 ui1Spare;
};

struct ORXGFX_EditData {
    u32 ui4FocusColour;
    u32 ui4ReservedColour;
    u32 ui4CursorColour;
    char* pcText;                 // length + 1 bytes
    char* pcMask;                 // length + 1 bytes (password fields)
    i16 i2Cursor;
    u8 ui1Length;
    u8 ui1EnteredMask;
    u8 ui1Spacing;
    u8 ui1EmptyMask;
    u8 ui1Separator;
    const ORXGFX_Img* pstFocusImage;
    ORXGFX_EditDate stDate;
    ORXGFX_EditTime stTime;
    ORXGFX_SavedImg* pstSavedBg;  // style 0x4000
};

struct ORXGFX_ProgBarData {
    const ORXGFX_Img* pstFillImage;
    u32 ui4FillColour;
    ORXGFX_SavedImg* pstSavedLabelBg;
    u32 ui4BarBgColour;
    u16 ui2Filled;
    u16 ui2Maximum;
    u16 ui2ScaledWidth;
    u16 ui2ScaledMaximum;
};

struct ORXGFX_ScrollData {
    const ORXGFX_Img* pstThumbImage;
    u32 ui4ThumbColour;
    ORXGFX_Rect stThumb;
    u32 ui4Reserved;
    ORXGFX_SavedImg* pstSavedThumbBg;
    const ORXGFX_Img* pstUpImage;     // drawn at the first draw, then forgotten
    const ORXGFX_Img* pstDownImage;
    u32 ui4ArrowBgColour;
    u8 ui1ArrowHeight;                // also the track's inset in the list's height
};

#ifdef __cplusplus
extern "C" {
#endif

// Edit fields. Creation: the field, or (ORXGFX_Cntrl*)2 for missing arguments or memory.
ORXGFX_Cntrl* ORXGFX_CreateEditCtrl(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc);
int ORXGFX_DrawEditCtrl(ORXGFX_Cntrl* field, u32 reason);
int ORXGFX_EditKeyHandling(ORXGFX_Cntrl* field, u32 key);
int ORXGFX_ResetEditCntrlText(ORXGFX_Cntrl* field);
int ORXGFX_ResetEditPassword(ORXGFX_Cntrl* field);
int ORXGFX_SetEditCursorPosition(ORXGFX_Cntrl* field, i16 position, u32 redraw, u32 reason);
int ORXGFX_GetDateFromEditCntrl(ORXGFX_Cntrl* field, ORXGFX_EditDate* out);
int ORXGFX_GetTimeFromEditCntrl(ORXGFX_Cntrl* field, ORXGFX_EditTime* out);
int ORXGFX_GetEnteredTimeValueFromEditCntrl(ORXGFX_Cntrl* field, ORXGFX_EditTime* out);
int ORXGFX_ParseDateTimeEdit(ORXGFX_Cntrl* field);
// Replaces the text, cut to the field's length. 0, or 2.
int ORXGFX_SetEditText(ORXGFX_Cntrl* field, const char* text);

// Progress bars. Creation: the bar, or ORXGFX_NO_CNTRL.
ORXGFX_Cntrl* ORXGFX_CreateProgBar(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc);
int ORXGFX_DrawProgBar(ORXGFX_Cntrl* bar, u32 reason);
int ORXGFX_SetFilledItems(ORXGFX_Cntrl* bar, u16 filled);
int ORXGFX_SetProgressFillImage(ORXGFX_Cntrl* bar, const ORXGFX_Img* image);
int ORXGFX_SetProgressFillColor(ORXGFX_Cntrl* bar, u32 colour);
void ORXGFX_SetProgBarMaximum(ORXGFX_Cntrl* bar, u16 maximum);

// Scroll bars: not linked into the dialog; the list that takes one places and frees it.
// Creation: the bar, or (ORXGFX_Cntrl*)2 for missing arguments or memory.
ORXGFX_Cntrl* ORXGFX_CreateScrollCtrl(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc);
int ORXGFX_DrawScrollCtrl(ORXGFX_Cntrl* bar, u32 reason);
int ORXGFX_DrawShaft(ORXGFX_Cntrl* bar);
int ORXGFX_EraseShaft(ORXGFX_Cntrl* bar, i32 x, i32 y);
// Frees a scroll bar with its data (the list that holds it, when it is deleted).
void ORXGFX_DeleteScrollCtrl(ORXGFX_Cntrl* bar);

// For the control framework: frees the kind data of an edit field or a progress bar.
void ORXGFX_FreeEditData(ORXGFX_Cntrl* cntrl);

#ifdef __cplusplus
}
#endif

#define ORXGFX_EDIT_REFUSED ((ORXGFX_Cntrl*)(uintptr_t)2)

#endif
