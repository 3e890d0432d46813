// The control record's shared steps: creation, linking, focus, deletion and look-ups.
#include "gfx/controls.h"

#include <string.h>

#include "gfx/dialog.h"
#include "gfx/edit_controls.h"
#include "gfx/list_controls.h"

namespace {

// Creates, links, focuses, draws and deletes controls, which form a singly linked chain in each
// dialog. The dialog's pstOwnCntrl heads the chain, pstLastCntrl is where new ones are appended,
// and pstFocus points at the focused one. Creation takes two steps: ORXGFX_NewControl makes the
// record, and look-ups find it once ORXGFX_LinkControl has appended it. Work that differs by kind
// branches on ui4Kind and goes to the list, edit or progress bar code. Focus changes call the
// dialog's hook, which may delete controls, so the chain is searched again before a control is
// used further.
void FreeKindData(ORXGFX_Cntrl* c) {
    // A list hands all its data to its own routine. The other kinds pass through the edit routine
    // first, and whatever block pvKindData still holds is then released.
    if (c->ui4Kind == ORXGFX_KIND_LIST) return ORXGFX_FreeListData(c);
    ORXGFX_FreeEditData(c);
    if (c->pvKindData) ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, c->pvKindData);
    c->pvKindData = nullptr;
}

// What a control shows when it loses (focused false) or gains the focus.
void DrawFocusChange(ORXGFX_Cntrl* c, bool focused) {
    if (c->ui4Kind == ORXGFX_KIND_LIST) {
        // The row is in the upper 16 bits and the column in the lower: 0x00020001 is row 2, column
        // 1.
        const u32 slotCol = ORXGFX_GetListCtrlActualFocusRowCol(c);
        ORXGFX_DrawFocCell(c, static_cast<u16>(slotCol >> 16), static_cast<u16>(slotCol), focused ? 3 : 2);
    } else if (c->ui4Kind == ORXGFX_KIND_EDIT) {
        ORXGFX_DrawEditCtrl(c, focused ? ORXGFX_EDIT_DRAW_FOCUSED : ORXGFX_EDIT_DRAW_UNFOCUSED);
    }
}

// Both rectangles must be in the same coordinates, so the control's has to be absolute already.
// Only the right and bottom edges are cut: in a dialog at x 100, 400 wide, a control at 450 of
// width 100 is cut to 50.
void ClipToDialog(ORXGFX_Rect* r, const ORXGFX_Rect& d) {
    if (r->x + r->width - 1 > d.x + d.width - 1) r->width = d.x + d.width - r->x;
    if (r->y + r->height - 1 > d.y + d.height - 1) r->height = d.y + d.height - r->y;
}

// Takes the record out of the chain without freeing it. The focus passes to the control before it,
// or to the next one when the head goes, and no hook is told. pstLastCntrl has to move too, or the
// next append would write into a freed record.
void UnlinkControl(ORXGFX_Cntrl* c) {
    ORXGFX_Dlg* dlg = c->pstDlg;
    if (!dlg) return;
    if (dlg->pstOwnCntrl == c) {
        dlg->pstOwnCntrl = c->pstNext;
        dlg->pstFocus = c->pstNext;
        if (dlg->pstLastCntrl == c) dlg->pstLastCntrl = c->pstNext;
        return;
    }
    for (ORXGFX_Cntrl* p = dlg->pstOwnCntrl; p; p = p->pstNext) {
        if (p->pstNext != c) continue;
        p->pstNext = c->pstNext;
        dlg->pstFocus = p;
        if (dlg->pstLastCntrl == c) dlg->pstLastCntrl = p;
        return;
    }
}

}  // namespace

extern "C" {

// The tests run in order, so with several mode bits set the earliest one here decides.
u32 ORXGFX_ImgModeOfStyle(u32 style) {
    if (style & ORXGFX_STYLE_IMG_MODE4) return ORXGFX_IMG_THREE_ACROSS;
    if (style & ORXGFX_STYLE_IMG_MODE5) return ORXGFX_IMG_THREE_DOWN;
    if (style & ORXGFX_STYLE_IMG_MODE6) return ORXGFX_IMG_NINE;
    return ORXGFX_IMG_STRETCH;
}

// The hook may delete the control or close the dialog, so callers have to check with
// ORXGFX_IsControlOf before they go on using it.
u32 ORXGFX_NotifyHook(ORXGFX_Cntrl* c, uintptr_t param, uintptr_t value, u32 event) {
    ORXGFX_Dlg* dlg = c ? c->pstDlg : nullptr;
    if (!dlg || !dlg->pfHook) return 0;
    return dlg->pfHook(dlg->pstOwner, dlg, c->ui2Id, param, value, event);
}

// The rectangle is copied as given, still relative to the dialog for ordinary controls. Kind data,
// saved background and chain link aren't set here, which is why the record must be cleared
// beforehand.
void ORXGFX_CopyDescHeader(ORXGFX_Cntrl* c, ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc, u32 kind) {
    c->pstDlg = dlg;
    c->ui4Kind = kind;
    c->stRect = desc->stRect;
    c->pfDrawCb = desc->pfDrawCb;
    c->ui4Style = desc->ui4Style;
    c->pstImage = desc->pstImage;
    c->ui4BgColour = desc->ui4BgColour;
    c->ui4TextColour = desc->ui4TextColour;
    c->ui4BorderColour = desc->ui4BorderColour;
    c->ui4Reserved = desc->ui4Reserved;
    c->ui2Id = desc->ui2Id;
    c->ui4DrawMode = desc->ui4DrawMode;
    c->ui1BorderWidth = desc->ui1BorderWidth;
    c->pstFont = desc->pstFont;
}

ORXGFX_Cntrl* ORXGFX_NewControl(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc, u32 kind, bool checkId,
                                bool shrinkBorder) {
    if (!ORXGFX_IsDlgOpen(dlg) || !desc) return nullptr;
    if (checkId) {
        // The search starts behind the dialog's own control, so an id equal to the dialog's own is
        // accepted.
        for (const ORXGFX_Cntrl* c = dlg->pstOwnCntrl->pstNext; c; c = c->pstNext)
            if (c->ui2Id == desc->ui2Id) return nullptr;
    }
    ORXGFX_Cntrl* c = static_cast<ORXGFX_Cntrl*>(ORXGFX_NewCleared(sizeof(ORXGFX_Cntrl)));
    if (!c) return nullptr;
    ORXGFX_CopyDescHeader(c, dlg, desc, kind);
    // The border comes off before the move and the clipping, so stRect ends up as the inner area.
    // With border 2, (10, 10, 100, 40) becomes (12, 12, 96, 36), and in a dialog at (100, 50) it
    // then starts at (112, 62).
    if (shrinkBorder && (c->ui4Style & ORXGFX_STYLE_BORDER)) {
        const i32 b = c->ui1BorderWidth;
        c->stRect = {c->stRect.x + b, c->stRect.y + b, c->stRect.width - 2 * b, c->stRect.height - 2 * b};
    }
    const ORXGFX_Rect& d = dlg->pstOwnCntrl->stRect;
    c->stRect.x += d.x;
    c->stRect.y += d.y;
    ClipToDialog(&c->stRect, d);
    return c;
}

// Appends at the end, so chain order is the order of linking. Link a record once: linking the last
// one again would make it point to itself, and walks of the chain would not end.
void ORXGFX_LinkControl(ORXGFX_Cntrl* c) {
    ORXGFX_Dlg* dlg = c->pstDlg;
    dlg->pstLastCntrl->pstNext = c;
    dlg->pstLastCntrl = c;
}

// The search includes the dialog's own control and returns the first match.
ORXGFX_Cntrl* ORXGFX_GetCntrlHande(const ORXGFX_Dlg* dlg, u16 id) {
    if (!ORXGFX_IsDlgOpen(dlg)) return nullptr;
    for (ORXGFX_Cntrl* c = dlg->pstOwnCntrl; c; c = c->pstNext)
        if (c->ui2Id == id) return c;
    return nullptr;
}

// The caller's rectangle keeps its old contents when the id isn't found, so set it beforehand.
void ORXGFX_GetCntrlRect(const ORXGFX_Dlg* dlg, u16 id, ORXGFX_Rect* rect) {
    const ORXGFX_Cntrl* c = ORXGFX_GetCntrlHande(dlg, id);
    if (c && rect) *rect = c->stRect;
}

void* ORXGFX_NewCleared(u32 size) {
    void* block = ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, size);
    if (block) memset(block, 0, size);
    return block;
}

int ORXGFX_IsControlOf(const ORXGFX_Dlg* dlg, const ORXGFX_Cntrl* cntrl) {
    if (!cntrl || !ORXGFX_IsDlgOpen(dlg)) return 0;
    // Compares addresses without reading through the pointer asked about, so it can be used for a
    // control that a hook may have freed.
    for (const ORXGFX_Cntrl* c = dlg->pstOwnCntrl; c; c = c->pstNext)
        if (c == cntrl) return 1;
    return 0;
}

ORXGFX_Cntrl* ORXGFX_GetFocusInHndle(const ORXGFX_Dlg* dlg) { return ORXGFX_IsDlgOpen(dlg) ? dlg->pstFocus : nullptr; }

u16 ORXGFX_GetFocusInId(const ORXGFX_Dlg* dlg) {
    const ORXGFX_Cntrl* c = ORXGFX_GetFocusInHndle(dlg);
    return c ? c->ui2Id : ORXGFX_NO_DLG_ID;
}

void ORXGFX_SetFocus(ORXGFX_Cntrl* c, u32 notify, u32 redraw) {
    if (!c || !c->pstDlg) return;
    ORXGFX_Dlg* dlg = c->pstDlg;
    ORXGFX_Cntrl* old = dlg->pstFocus;
    // Without notify the old control gets neither the event nor the drawing that takes its focus
    // mark away.
    if (notify && old && old->pstDlg) {
        ORXGFX_NotifyHook(old, 0, 0, ORXGFX_EVT_FOCUS_LOST);
        if (ORXGFX_IsControlOf(dlg, old)) DrawFocusChange(old, false);
    }
    if (!ORXGFX_IsControlOf(dlg, c)) return;   // the hook deleted it or closed the dialog
    dlg->pstFocus = c;
    // Without redraw the new control isn't told either, since the gained event is sent in
    // ORXGFX_SetFocusHandling.
    if (redraw) ORXGFX_SetFocusHandling(c);
}

void ORXGFX_SetFocusHandling(ORXGFX_Cntrl* c) {
    if (!c) return;
    ORXGFX_NotifyHook(c, 0, 0, ORXGFX_EVT_FOCUS_GAINED);
    if (ORXGFX_IsControlOf(c->pstDlg, c)) DrawFocusChange(c, true);
}

void ORXGFX_SetFocusInId(ORXGFX_Dlg* dlg, u16 id, u32 notify) {
    ORXGFX_Cntrl* c = ORXGFX_GetCntrlHande(dlg, id);
    if (c) ORXGFX_SetFocus(c, notify, 1);
}

void ORXGFX_SendDlgMessage(ORXGFX_Dlg* dlg, ORXGFX_Cntrl* c, u32 message, u32 key) {
    if (!dlg || !c) return;
    const bool isList = c->ui4Kind == ORXGFX_KIND_LIST;
    switch (message) {
        case 0:
            if (isList) ORXGFX_DrawListCntrl(c, ORXGFX_LIST_DRAW_PAINT);
            else if (c->ui4Kind == ORXGFX_KIND_PROGRESS) ORXGFX_DrawProgBar(c, 0);
            else if (c->ui4Kind == ORXGFX_KIND_DIALOG) ORXGFX_DrawDialog(dlg);
            else if (c->ui4Kind == ORXGFX_KIND_EDIT) ORXGFX_DrawEditCtrl(c, ORXGFX_EDIT_DRAW_PAINT);
            break;
        case 2:
        case 3:
            // Messages 2 and 3 are focus lost and gained; kinds other than lists ignore them here.
            if (isList) DrawFocusChange(c, message == 3);
            break;
        case ORXGFX_CLASS_KEY_DOWN:
        case ORXGFX_CLASS_KEY_UP:
            if (isList) ORXGFX_ListKeyHandling(c, key, static_cast<u16>(ORXGFX_GetListCtrlActualFocusRowCol(c)));
            else ORXGFX_KeyHandling(dlg, message, key);
            break;
        default: break;
    }
}

int ORXGFX_GetCntrlText(ORXGFX_Cntrl* c, u8* buffer) {
    if (!c || !buffer) return ORX_BAD_PARAM;
    if (c->ui4Kind == ORXGFX_KIND_EDIT) {
        const ORXGFX_EditData* e = static_cast<const ORXGFX_EditData*>(c->pvKindData);
        // The extra byte takes the terminator along: a text of 5 characters copies 6 bytes.
        memcpy(buffer, e->pcText, e->ui1Length + 1u);
    } else if (c->ui4Kind == ORXGFX_KIND_LIST) {
        const ORXGFX_ListCell* cell = ORXGFX_ListFocusedCell(c);
        // The whole cell text field is copied, however short the text. With no focused cell the
        // caller gets an empty string; kinds other than edit and list leave the buffer alone and
        // still return ORX_OK.
        if (cell) memcpy(buffer, cell->aui1Text, ORXGFX_CELL_TEXT_SIZE);
        else buffer[0] = 0;
    }
    return ORX_OK;
}

int ORXGFX_SetCntrlText(ORXGFX_Cntrl* c, const u8* text, u32 redraw) {
    if (!c || !text) return ORX_BAD_PARAM;
    if (c->ui4Kind == ORXGFX_KIND_EDIT) {
        ORXGFX_SetEditText(c, reinterpret_cast<const char*>(text));
        if (redraw) ORXGFX_DrawEditCtrl(c, ORXGFX_EDIT_DRAW_REDRAW);
    } else if (c->ui4Kind == ORXGFX_KIND_LIST) {
        ORXGFX_ListCell* cell = ORXGFX_ListFocusedCell(c);
        if (cell) ORXGFX_SetListCellText(cell, text);
        if (redraw) ORXGFX_DrawListCntrl(c, ORXGFX_LIST_DRAW_KEEP_FOCUS);
    }
    return ORX_OK;
}

int ORXGFX_DeleteControl(ORXGFX_Cntrl* c, u32 redraw) {
    if (!c) return ORX_BAD_PARAM;
    // The dialog is kept in a local because the redraw at the end comes after the record is freed.
    ORXGFX_Dlg* dlg = c->pstDlg;
    FreeKindData(c);
    UnlinkControl(c);
    if ((c->ui4Style & ORXGFX_STYLE_SAVE_UNDER) && c->pstSavedBg && dlg) {
        // The saved pixels go back while the record still holds the position, and before the
        // redraw.
        ORXGFX_PutImage(dlg->pstOwner, c->pstSavedBg, c->stRect.x, c->stRect.y);
        ORXGFX_FreeImage(c->pstSavedBg);
    }
    ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, c);
    if (redraw && ORXGFX_IsDlgOpen(dlg)) ORXGFX_DrawDialog(dlg);
    return ORX_OK;
}

void ORXGFX_DrawControlKind(ORXGFX_Cntrl* c, u32 reason) {
    if (!c) return;
    if (c->ui4Kind == ORXGFX_KIND_LIST) ORXGFX_DrawListCntrl(c, reason);
    else if (c->ui4Kind == ORXGFX_KIND_PROGRESS) ORXGFX_DrawProgBar(c, reason);
    else if (c->ui4Kind == ORXGFX_KIND_EDIT) ORXGFX_DrawEditCtrl(c, reason);
}

u32 ORXGFX_ControlKeyValue(ORXGFX_Cntrl* c, u32 key) {
    if (!c) return 0;
    switch (c->ui4Kind) {
        case ORXGFX_KIND_LIST:
            ORXGFX_ListKeyHandling(c, key, static_cast<u16>(ORXGFX_GetListCtrlActualFocusRowCol(c)));
            return ORXGFX_ListKeyValue(c);
        case ORXGFX_KIND_EDIT: {
            // The cursor is read first because handling the key can move it. The cast to 16 bits
            // turns a cursor of -1 into 65535.
            const u32 cursor = static_cast<u16>(static_cast<const ORXGFX_EditData*>(c->pvKindData)->i2Cursor);
            ORXGFX_EditKeyHandling(c, key);
            return cursor;
        }
        // The key isn't applied to a progress bar; its count is just reported.
        case ORXGFX_KIND_PROGRESS: return static_cast<const ORXGFX_ProgBarData*>(c->pvKindData)->ui2Filled;
        default: return 0;
    }
}

// Divides both numbers by common factors from 2 to 8, staying on a factor while it still fits: 720
// and 576 go down to 45 and 36 by twos, then to 5 and 4 by threes. A larger common prime stays, so
// 22 and 33 are unchanged.
void ORXGFX_ReduceRatio(u16* first, u16* second) {
    if (!first || !second) return;
    for (u16 d = 2; d <= 8;) {
        if (*first % d == 0 && *second % d == 0) {
            *first /= d;
            *second /= d;
            // Zero is divisible by everything, so two zeros would keep the loop on the same
            // divisor for ever without this return.
            if (*first == 0 || *second == 0) return;
        } else {
            ++d;
        }
    }
}

}  // extern "C"
