// The sleep timer popup: its frame, label, arrows and the one-row chooser list.
#include "screens/menus/sleep_timer.h"

#include <string.h>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/countdown_timers.h"
#include "app/screen_ops.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/dialog_timers.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"

extern "C" {
// Offers the sleep times as a list with one visible row and passes the focused row number, not a
// time, to ORXFUN_UpdateIRDSleepTmr. The decision handler turns LEFT, RIGHT and the timer key into
// list steps. OK and the idle timeout meet in Apply, which sends the row and deletes the dialog;
// BACK and EXIT delete it without sending. This counter links the two inputs: timer events raise
// it, and opening the popup or a key reaching the virtual key handler sets it to 0.
u8 gui1TimerCount = 0;
}

namespace {

constexpr u16 kListId = 138;
constexpr u32 kTimerKey = 156;   // the timer key: the next value, as RIGHT
// Fifteen minutes; the last row, 12, gives 10,800,000, or 180 minutes.
constexpr u32 kRowMs = 900000u;
constexpr u32 kFrameFill = 0xFF48474B, kDialogFill = 0xDC000000, kWhite = 0xFFFFFFFF;
constexpr ORXGFX_Rect kDialog = {384, 64, 272, 52};
// Four pixels larger than the dialog on every side, which leaves the border visible around it.
constexpr ORXGFX_Rect kFrame = {380, 60, 280, 60};
constexpr ORXGFX_Rect kList = {129, 6, 120, 40};   // inside the dialog: (513, 70) on screen
constexpr ORXGFX_Rect kLabel = {391, 70, 105, 40};
// Screen coordinates: the list covers x 513 to 633, so the right arrow starts at its edge.
constexpr i32 kLeftArrowX = 492, kRightArrowX = 633, kArrowY = 70, kArrowHeight = 40;
// At file scope, so the pointer given to the list stays valid while the list exists.
const u16 kColumnWidths[1] = {120};

ORXGFX_Cntrl* List(ORXGFX_Dlg* dlg) { return ORXGFX_GetCntrlHande(dlg, kListId); }

u32 FocusedRow(ORXGFX_Dlg* dlg) {
    const u32 rowCol = ORXGFX_GetListCtrlCurSelRowCol(List(dlg));
    // The row is in the upper 16 bits: 0x00030000 is row 3, 45 minutes. No selection counts as row
    // 0, Off.
    return rowCol == (u32)-1 ? 0u : rowCol >> 16;
}

ORXGFX_Cntrl* CreateList(ORXGFX_Dlg* dlg) {
    ORXGFX_CntrlDesc d;
    memset(&d, 0, sizeof d);
    d.ui2Id = kListId;
    d.stRect = kList;
    d.ui4Style = ORXGFX_LIST_IMG_MODE6 | ORXGFX_LIST_ROW_FOCUS;
    d.ui4DrawMode = 1;
    d.ui4BgColour = kFrameFill;
    d.ui4TextColour = kWhite;
    d.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    d.stList.ui4FocusColour = kFrameFill;
    d.stList.ui4FocusTextColour = kWhite;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.ui2Items = ORXAPP_SLEEPTIMER_ROWS;
    d.stList.ui2Columns = 1;
    // Equal to the list's height, so exactly one row shows at a time.
    d.stList.ui2RowHeight = 40;
    d.stList.pui2ColWidths = kColumnWidths;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    if (!list || list == ORXGFX_NO_CNTRL) return nullptr;
    const u32 flags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
    ORXGFX_InsertRow(list, 0, 0, reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_OFF)), flags, nullptr);
    for (u16 row = 1; row < ORXAPP_SLEEPTIMER_ROWS; ++row) {
        // Needs twelve consecutive string ids: row 1 takes the first, row 12 the first + 11. Off
        // has its own id and is inserted separately.
        const u8* text = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_SLEEP_15_MIN + row - 1));
        ORXGFX_InsertRow(list, row, 0, text, flags, nullptr);
    }
    return list;
}

void Step(ORXGFX_Dlg* dlg, u32 key) {
    if (ORXGFX_Cntrl* list = List(dlg)) ORXGFX_ListKeyHandling(list, key, 0);
}

void Apply(ORXGFX_Dlg* dlg) {
    // The row is read before the delete, because the list belongs to the dialog.
    ORXFUN_UpdateIRDSleepTmr(FocusedRow(dlg));
    ORXGFX_DeleteDialog(dlg, 0, 0);
}

}  // namespace

extern "C" {

u32 ORXAPP_SLEEPTIMER_Dialog(void) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_SLEEP_TIMER;
    desc.stRect = kDialog;
    desc.ui4BgColour = kDialogFill;
    desc.ui4DrawMode = 1;
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_SLEEPTIMER_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return 1;
    if (!CreateList(dlg)) return 0;
    ORXGEN_LockVp(hVpHandle);
    // Drawn from back to front: frame, dialog, then label and arrows, which lie inside the
    // dialog's area and would be covered by its fill.
    ORXGENUI_DrawRectangleWithIconBorder(&kFrame, guacNewNFFocusIcon, kFrameFill, kFrameFill, 4, 1);
    gui1TimerCount = 0;
    ORXGFX_DrawDialog(dlg);
    ORXAPP_SLEEPTIMER_DialogGDIHandling();
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    // If no timer can be made, the popup stays open until a key closes it.
    if (ORXGFX_DlgTimerRec* timer = ORXGFX_TimerCreate(dlg, ORXAPP_ScaledMs(1000))) ORXGFX_TimerStart(timer);
    return 0;
}

u32 ORXAPP_SLEEPTIMER_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        return event == ORXGFX_EVT_KEY_DOWN ? ORXAPP_SLEEPTIMER_DialogDecisionHandler(dlg, (u32)param) : 0u;
    }
    if (event == ORXGFX_EVT_KEY_DOWN) ORXAPP_SLEEPTIMER_DialogVirtualKeyHandling(dlg, (u32)param);
    else ORXAPP_SLEEPTIMER_DialogMessageHandling(dlg, event);
    return 0;
}

// UP and DOWN are swallowed so that the list cannot scroll by them; the list's own UP and DOWN
// codes are used to step it sideways instead.
u32 ORXAPP_SLEEPTIMER_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key) {
    switch (key) {
        case ORX_VK_KEY_UP:
        case ORX_VK_KEY_DOWN: return 1;
        case ORX_VK_KEY_LEFT: Step(dlg, ORXGFX_KEY_UP); return 1;
        case ORX_VK_KEY_RIGHT:
        case kTimerKey: Step(dlg, ORXGFX_KEY_DOWN); return 1;
        default: return 0;
    }
}

void ORXAPP_SLEEPTIMER_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    // Any key that gets here restarts the idle time, even one with no action of its own.
    gui1TimerCount = 0;
    if (key == ORX_VK_KEY_OK) ORXAPP_SLEEPTIMER_DialogSelectAndTimerHandling(dlg, 1);
    else if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) ORXAPP_SLEEPTIMER_DialogExitHandling(dlg, 1);
}

void ORXAPP_SLEEPTIMER_DialogMessageHandling(ORXGFX_Dlg* dlg, u32 event) {
    if (event == ORXGFX_EVT_TIMER) ORXAPP_SLEEPTIMER_DialogSelectAndTimerHandling(dlg, 0);
    if (event != ORXGFX_EVT_EXIT) return;
    // Cleared on the exit event rather than where the dialog is deleted, so every way of closing
    // shares it. The banner is drawn afterwards or it would be wiped.
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_DrawChanbanForLockedService();
}

void ORXAPP_SLEEPTIMER_DialogSelectAndTimerHandling(ORXGFX_Dlg* dlg, u32 selected) {
    if (selected) {
        Apply(dlg);
        return;
    }
    // Counted before the comparison, so the fifth tick in a row applies the value.
    if (++gui1TimerCount >= ORXAPP_SLEEPTIMER_IDLE_SECONDS) Apply(dlg);
}

// With `close` 0 the focused row is sent first, while the list still exists.
void ORXAPP_SLEEPTIMER_DialogExitHandling(ORXGFX_Dlg* dlg, u32 close) {
    if (!close) ORXFUN_UpdateIRDSleepTmr(FocusedRow(dlg));
    ORXGFX_DeleteDialog(dlg, 0, 0);
}

void ORXAPP_SLEEPTIMER_DialogGDIHandling(void) { ORXAPP_SLEEPTIMER_DialogDrawLableAndArrowIcons(); }

void ORXAPP_SLEEPTIMER_DialogDrawLableAndArrowIcons(void) {
    ORXAPP_SLEEPTIMER_DialogLableDrawing();
    // The width comes from the image and the height from the row, so the arrow is centred beside
    // the value.
    const ORXGFX_Rect left = {kLeftArrowX, kArrowY, (i32)guacLeftArrowIcon->ui4Width, kArrowHeight};
    const ORXGFX_Rect right = {kRightArrowX, kArrowY, (i32)guacRightArrowIcon->ui4Width, kArrowHeight};
    ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &left, ORXGFX_IMG_NATURAL, ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER);
    ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &right, ORXGFX_IMG_NATURAL, ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER);
}

void ORXAPP_SLEEPTIMER_DialogLableDrawing(void) {
    ORXGENUI_DrawText(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), ORXSTR_SLEEP_TIMER, &kLabel, kWhite, 0,
                      ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

// Row 4 gives 3,600,000, one hour. The range check also keeps the product well inside 32 bits.
u32 ORXAPP_SLEEPTIMER_GetActuallValueFromIndx(u32 row) {
    return row >= 1 && row < ORXAPP_SLEEPTIMER_ROWS ? row * kRowMs : 0u;
}

}  // extern "C"
