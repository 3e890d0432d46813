// Controls: the record shared by every kind (the dialog's own control, lists, progress bars,
// edit fields, scroll bars), the descriptor header that screens fill, creation steps shared by
// the kinds, focus movement, deletion, look-ups and control messages. UI task only.
#ifndef ORX_GFX_CONTROLS_H
#define ORX_GFX_CONTROLS_H

#include "gfx/text.h"

struct ORXGFX_Dlg;

enum ORXGFX_CntrlKind {
    ORXGFX_KIND_DIALOG = 1,
    ORXGFX_KIND_LIST = 2,
    ORXGFX_KIND_PROGRESS = 4,
    ORXGFX_KIND_EDIT = 8,
    ORXGFX_KIND_SCROLL = 16
};

// The keys that controls handle.
#define ORXGFX_KEY_UP 24u
#define ORXGFX_KEY_DOWN 25u
#define ORXGFX_KEY_LEFT 26u
#define ORXGFX_KEY_RIGHT 27u
#define ORXGFX_KEY_PAGE_BACK 168u
#define ORXGFX_KEY_PAGE_FORWARD 169u

// Style bits shared by the kinds.
#define ORXGFX_STYLE_BORDER 0x80000u
#define ORXGFX_STYLE_ROUND_BORDER 0x400000u
#define ORXGFX_STYLE_SAVE_UNDER 0x2000000u
#define ORXGFX_STYLE_IMG_MODE4 0x20000u
#define ORXGFX_STYLE_IMG_MODE5 0x10000u
#define ORXGFX_STYLE_IMG_MODE6 0x4000000u
#define ORXGFX_STYLE_TICKER 0x10000000u

// The custom draw callback, used when the draw mode is 0: (area, image, third word, cell,
// rectangle, control id, position, what).
typedef u32 (*ORXGFX_DrawCb)(ORXGFX_Vp* area, const ORXGFX_Img* image, uintptr_t third, const void* cell,
                             const ORXGFX_Rect* rect, u16 id, u32 position, u32 what);

struct ORXGFX_Cntrl {
    ORXGFX_Dlg* pstDlg;
    ORXGFX_Rect stRect;             // absolute in the owner area (own control: as given)
    ORXGFX_DrawCb pfDrawCb;
    u32 ui4Kind;                    // ORXGFX_CntrlKind
    u32 ui4Style;
    const ORXGFX_Img* pstImage;
    u32 ui4BgColour;
    u32 ui4TextColour;
    u32 ui4BorderColour;
    u32 ui4Reserved;
    u16 ui2Id;
    u32 ui4DrawMode;                // 0: drawn only by the custom draw callback
    u8 ui1BorderWidth;
    void* pvKindData;
    ORXGFX_Font pstFont;
    ORXGFX_SavedImg* pstSavedBg;
    ORXGFX_Cntrl* pstNext;
};

// Kind tails of the descriptor.
typedef u32 (*ORXGFX_VirtHandler)(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 fifth, u32 reason,
                                  struct ORXGFX_VirtCell* cell);

struct ORXGFX_ListTail {
    u32 ui4FocusColour;
    u32 ui4FocusTextColour;
    const ORXGFX_Img* pstFocusImage;
    const ORXGFX_Img* pstCellImage;
    u16 ui2Items;
    u16 ui2Columns;
    u16 ui2RowHeight;
    u16 ui2Reserved;
    const u16* pui2ColWidths;
    ORXGFX_VirtHandler pfVirtHandler;
    ORXGFX_Cntrl* pstScrollBar;     // made before with ORXGFX_CreateScrollCtrl
    u16 ui2WidthUnit;               // per-row lists: the units that one column spans
    u8 ui1RowGap;
    u8 ui1ColGap;
    u8 ui1ScrollGap;
};

struct ORXGFX_ScrollTail {
    const ORXGFX_Img* pstThumbImage;
    u32 ui4ThumbWidth;
    u32 ui4ThumbColour;
    const ORXGFX_Img* pstUpImage;
    const ORXGFX_Img* pstDownImage;
    u32 ui4ArrowBgColour;
    u8 ui1ArrowHeight;
};

struct ORXGFX_ProgBarTail {
    const ORXGFX_Img* pstFillImage;
    u32 ui4FillColour;
    u32 ui4BarBgColour;
    u16 ui2Maximum;
    u16 ui2Filled;
};

struct ORXGFX_EditTail {
    u32 ui4FocusColour;
    u32 ui4ReservedColour;
    u32 ui4CursorColour;
    const char* pcText;
    u8 ui1Length;
    u8 ui1EmptyMask;
    u8 ui1Spacing;
    u8 ui1EnteredMask;
    u8 ui1Separator;
    u8 aui1Reserved[3];
    const ORXGFX_Img* pstFocusImage;
    u8 ui1Day, ui1Month;
    u16 ui2Year;
    u8 ui1Hour, ui1Minute, ui1Second, ui1Spare;
};

// The descriptor that screens clear and fill on the stack: the header, then the kind's tail.
struct ORXGFX_CntrlDesc {
    u32 ui4Style;
    ORXGFX_Rect stRect;             // dialogs: in the owner; controls: relative to the dialog
    ORXGFX_DrawCb pfDrawCb;
    u32 ui4BgColour;
    u32 ui4TextColour;
    const ORXGFX_Img* pstImage;
    uintptr_t ui4UserParam;         // dialogs only
    ORXGFX_Font pstFont;
    u32 ui4BorderColour;
    u32 ui4Reserved;
    u16 ui2Id;
    u16 ui2Reserved;
    u32 ui4DrawMode;
    u8 ui1BorderWidth;
    u8 ui1Reserved;
    u16 ui2TimeoutMs;               // dialogs only
    union {
        ORXGFX_ListTail stList;
        ORXGFX_ProgBarTail stProg;
        ORXGFX_EditTail stEdit;
        ORXGFX_ScrollTail stScroll;
    };
};

#ifdef __cplusplus
extern "C" {
#endif

ORXGFX_Cntrl* ORXGFX_GetCntrlHande(const ORXGFX_Dlg* dlg, u16 id);
void ORXGFX_GetCntrlRect(const ORXGFX_Dlg* dlg, u16 id, ORXGFX_Rect* rect);
ORXGFX_Cntrl* ORXGFX_GetFocusInHndle(const ORXGFX_Dlg* dlg);
u16 ORXGFX_GetFocusInId(const ORXGFX_Dlg* dlg);
void ORXGFX_SetFocus(ORXGFX_Cntrl* cntrl, u32 notify, u32 redraw);
void ORXGFX_SetFocusInId(ORXGFX_Dlg* dlg, u16 id, u32 notify);
void ORXGFX_SetFocusHandling(ORXGFX_Cntrl* cntrl);
void ORXGFX_SendDlgMessage(ORXGFX_Dlg* dlg, ORXGFX_Cntrl* cntrl, u32 message, u32 key);
int ORXGFX_DeleteControl(ORXGFX_Cntrl* cntrl, u32 redraw);
// Edit field: its text; list: the focused cell's text. The buffer holds at least 64 bytes
// for a list and the field's length + 1 for an edit field. 0, or 2.
int ORXGFX_GetCntrlText(ORXGFX_Cntrl* cntrl, u8* buffer);
// Replaces the text, cut to the field or cell; with `redraw`, draws with reason 10. 0, or 2.
int ORXGFX_SetCntrlText(ORXGFX_Cntrl* cntrl, const u8* text, u32 redraw);
void ORXGFX_ReduceRatio(u16* first, u16* second);
// The image mode of a background or focus image for a style.
u32 ORXGFX_ImgModeOfStyle(u32 style);

// Shared creation steps: a cleared record of `kind` with the descriptor's header, its
// rectangle made absolute and clipped to the dialog (`shrinkBorder`: the border drawn outside).
// Null when memory is short or (with `checkId`) the id is taken. Not yet linked.
ORXGFX_Cntrl* ORXGFX_NewControl(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc, u32 kind, bool checkId,
                                bool shrinkBorder);
// Copies the descriptor's header into a cleared record of `kind` held by `dlg`.
void ORXGFX_CopyDescHeader(ORXGFX_Cntrl* cntrl, ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc, u32 kind);
void ORXGFX_LinkControl(ORXGFX_Cntrl* cntrl);
// Draws a control by its kind with a draw reason, and applies a key to the focused control,
// giving the value of the hook's key call: a list's focused row and column after the key,
// a progress bar's filled count, an edit field's cursor before the key; 0 for no control.
void ORXGFX_DrawControlKind(ORXGFX_Cntrl* cntrl, u32 reason);
u32 ORXGFX_ControlKeyValue(ORXGFX_Cntrl* cntrl, u32 key);
// A cleared block of the on-screen-display pool for control records and kind data, or null.
void* ORXGFX_NewCleared(u32 size);
// True when `cntrl` is in the control chain of the open dialog `dlg`.
int ORXGFX_IsControlOf(const ORXGFX_Dlg* dlg, const ORXGFX_Cntrl* cntrl);
// The hook's event for a control (no hook: 0).
u32 ORXGFX_NotifyHook(ORXGFX_Cntrl* cntrl, uintptr_t param, uintptr_t value, u32 event);

#ifdef __cplusplus
}
#endif

#define ORXGFX_NO_CNTRL ((ORXGFX_Cntrl*)(uintptr_t)-1)

#endif
