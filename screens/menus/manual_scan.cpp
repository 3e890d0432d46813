// The manual scan screen: its four rows, their labels, the test tuning and the two scans.
#include "screens/menus/manual_scan.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/countdown_timers.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/db_facade.h"
#include "db/db_interface.h"
#include "db/records.h"
#include "db/switching.h"
#include "gfx/app_services.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/dialog_timers.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/menus/auto_scan.h"
#include "screens/menus/tuning_fields.h"

namespace {

constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
constexpr u32 kControlStyle = 0x00010001u;
constexpr u32 kFrameColour = 0xFF48474Bu;
constexpr i32 kRowStep = 50;
// The offsets count from the dialog's origin at 50, 24: the fields start at x 50 + 330 = 380 and y
// 24 + 136 = 160, level with the labels, and end at x 500. Moving the dialog or the fields means
// moving the label and bar constants below too, as those are screen coordinates.
constexpr ORXAPP_TuningFieldLayout kFields = {330, 136, kRowStep, 120, 40, kControlStyle, kFrameColour};
// The screen's refresh, kept at a second whatever the time factor: a period cut to a few
// milliseconds would fill the UI task's queue whenever a step of the scan holds the task.
constexpr u32 kTimerPeriodMs = 1000;
// The modulation codes follow each other from this base in the order of the list's rows, so row =
// code - base in both directions. Reordering kModulationLabels would tune a different modulation
// from the one shown.
constexpr u32 kModulationBase = ORXDEMOD_MOD_QAM16;
constexpr u32 kModulationRows = 5;
constexpr u32 kRows = 4;
constexpr u32 kLockedStatus = ORXDEMOD_LOCKED;

// The index is the screen row, shared with kRowLabels and with the row numbers given in
// CreateControls; the three must stay in step.
constexpr u16 kRowControls[kRows] = {ORXAPP_MANUALSCAN_FREQUENCY_ID, ORXAPP_MANUALSCAN_SYMBOL_RATE_ID,
                                     ORXAPP_MANUALSCAN_MODULATION_ID, ORXAPP_MANUALSCAN_NIT_MODE_ID};
constexpr u32 kRowLabels[kRows] = {ORXSTR_FREQUENCY, ORXSTR_SYMBOL_RATE, ORXSTR_MODULATION, ORXSTR_NIT_MODE};
constexpr u32 kModulationLabels[kModulationRows] = {ORXSTR_16QAM, ORXSTR_32QAM, ORXSTR_64QAM, ORXSTR_128QAM,
                                                    ORXSTR_256QAM};
// The order matches ORXAPP_MANUALSCAN_NIT_ON (0) and ORXAPP_MANUALSCAN_NIT_OFF (1), which are
// compared with the list's focused row.
constexpr u32 kNitLabels[] = {ORXSTR_ON, ORXSTR_OFF};

// Label geometry, screen coordinates: y = 160 + 50 x row.
constexpr i32 kLabelX = 200, kLabelWidth = 120, kLabelTop = 160, kLabelHeight = 40;
// The focus bar is drawn in two pieces around the field: the left one spans x 181 to 382, the
// right one starts at 500 where the field ends. The left arrow fills 340 to 380, just before the
// field.
constexpr i32 kBarX = 181, kBarWidth = 201, kRightEndX = 500, kRightEndWidth = 40, kLeftArrowX = 340;
// Rows from here on are choice lists and show arrows when focused; the rows above are number
// fields.
constexpr u32 kFirstListRow = 2;

// The popup for no usable signal.
constexpr ORXAPP_GdiPosition kNoSignalPopup = {200, 290, 0, 0};

// "No timer" is this marker, not null, so a handle has to be compared with kNoTimer before use.
ORXGFX_DlgTimerRec* const kNoTimer = reinterpret_cast<ORXGFX_DlgTimerRec*>(static_cast<uintptr_t>(0xFFFFFFFFu));
ORXGFX_DlgTimerRec* hManualScanTimerID = kNoTimer;

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

// The current carrier: with an empty database the home carrier's values.
bool CreateControls(ORXGFX_Dlg* dlg, u32* modulation) {
    ORXDB_TransponderInfo tp;
    // Cleared first, so that a field the lookup leaves alone reads as zero.
    memset(&tp, 0, sizeof tp);
    ORXFUN_GetCurrentCarrierInfo(&tp);
    *modulation = tp.ui1Modulation;
    bool ok = ORXAPP_TUNING_CreateNumberField(dlg, &kFields, ORXAPP_MANUALSCAN_FREQUENCY_ID, 0, 6, tp.ui4Frequency);
    // The call stands before "&& ok", so every control is attempted even after an earlier one
    // failed, and a single failure still makes the result false.
    ok = ORXAPP_TUNING_CreateNumberField(dlg, &kFields, ORXAPP_MANUALSCAN_SYMBOL_RATE_ID, 1, 4, tp.ui4SymbolRate) && ok;
    ok = ORXAPP_TUNING_CreateChoiceList(dlg, &kFields, ORXAPP_MANUALSCAN_MODULATION_ID, 2, kModulationLabels, kModulationRows) && ok;
    return ORXAPP_TUNING_CreateChoiceList(dlg, &kFields, ORXAPP_MANUALSCAN_NIT_MODE_ID, 3, kNitLabels, 2) && ok;
}

ORXGFX_Rect RowRect(i32 x, u32 row, i32 width) {
    return {x, kLabelTop + kRowStep * static_cast<i32>(row), width, kLabelHeight};
}

void DrawLabel(u32 row, u32 colour) {
    const ORXGFX_Rect rect = RowRect(kLabelX, row, kLabelWidth);
    ORXGENUI_DrawText(Font17(), kRowLabels[row], &rect, colour, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

// An id that is none of the four controls counts as row 0, so moving the focus from an unknown
// place starts at the top.
u32 RowOf(u16 id) {
    for (u32 row = 0; row < kRows; ++row)
        if (kRowControls[row] == id) return row;
    return 0;
}

u32 FocusedRowOf(ORXGFX_Dlg* dlg, u16 list) {
    // The selection is packed with the row in the upper 16 bits: 0x00020000 is row 2. All ones
    // means no selection and is taken as row 0, which is 16QAM in the modulation list and On in
    // the NIT list.
    const u32 packed = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, list));
    return packed == 0xFFFFFFFFu ? 0 : packed >> 16;
}

// Takes the values from the controls at the moment of the call, so it includes the latest edit.
// Only the NIT mode comes from the caller.
ORXAPP_AutoScanParams Request(ORXGFX_Dlg* dlg, u32 nitMode) {
    ORXAPP_AutoScanParams request = {nitMode, 0, 0, 0, 0};
    ORXAPP_MANUALSCAN_DialogGetCntrlDataDetails(dlg, &request.ui4Frequency, &request.ui4SymbolRate,
                                                &request.ui4Modulation);
    return request;
}

void StopTimer() {
    if (hManualScanTimerID != kNoTimer) ORXGFX_TimerStop(hManualScanTimerID);
}

// Opens the automatic scan above this screen when `usable`, else says the signal is missing.
void ScanIfUsable(ORXGFX_Dlg* dlg, bool usable, u32 nitMode) {
    if (!usable) {
        ORXAPP_GDI_DrawGDIMessage(&kNoSignalPopup, ORXSTR_SIGNAL_NOT_LOCKED);
        ORXAPP_GDI_EraseGDIMessage(1);
        return;
    }
    // Stopped before the scan screen opens, so this screen's ticks do not run beneath it. The path
    // above leaves the timer going, since the user stays here to correct the values.
    StopTimer();
    const ORXAPP_AutoScanParams request = Request(dlg, nitMode);
    ORXAPP_AUTOSCAN_Dialog(&request);
}

void DrawHelpBar() {
    // Icons and labels are paired by index and the count comes from the labels, so both arrays
    // need the same length. The first entry is an icon without text, the others text without an
    // icon.
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, nullptr, nullptr, nullptr, nullptr};
    const u16 labels[] = {0, ORXSTR_HELP_DIGITS, ORXSTR_HELP_OK, ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), 0, 0, 5, 20, sizeof labels / sizeof labels[0]);
}

void StartTimer(ORXGFX_Dlg* dlg) {
    ORXGFX_DlgTimerRec* timer = ORXGFX_TimerCreate(dlg, kTimerPeriodMs);
    // A failed creation is stored as the marker, which StopTimer skips.
    hManualScanTimerID = timer ? timer : kNoTimer;
    ORXGFX_TimerStart(timer);
}

void ShowScreen(ORXGFX_Dlg* dlg, u32 modulation) {
    ORXGEN_LockVp(hVpHandle);
    ORXAPP_MANUALSCAN_DialogGDIHandling();
    ORXFUN_StopServiceDecoding(0);
    // A code outside the list's five rows leaves the list on its own row. The lower bound also
    // keeps the unsigned subtraction below from wrapping.
    if (modulation >= kModulationBase && modulation < kModulationBase + kModulationRows) {
        ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_MANUALSCAN_MODULATION_ID),
                               static_cast<u16>(modulation - kModulationBase), 0);
    }
    ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_MANUALSCAN_NIT_MODE_ID), ORXAPP_MANUALSCAN_NIT_ON, 0);
    // The exit handler tests for an empty database in the same way before it asks for the restart;
    // keep the two conditions alike.
    if (!ORXFUN_IsDataBaseEmpty()) ORXDBIF_DBStop(0, 1);
    ORXFUN_SetNoSignalBackgroundProcessFlag(0);
    ORXGFX_DrawDialog(dlg);
    // The first test tuning reads the lists, so it has to come after their rows are set above;
    // earlier it would tune the wrong modulation.
    ORXAPP_MANUALSCAN_DialogKeydownHandling(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

}  // namespace

extern "C" {

// Controls are created first, then collection and decoding stop, the screen is drawn and
// test-tuned, and the timer starts last. From then on everything arrives through the hook, and the
// exit handler undoes the stops made here.
void ORXAPP_MANUALSCAN_Dialog(void) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_MANUAL_SCAN;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font17();
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_MANUALSCAN_DialogHook);
    // Creation can fail in two forms, null or ORXGFX_NO_DLG, and both leave the system untouched.
    if (!dlg || dlg == ORXGFX_NO_DLG) return;
    u32 modulation = 0;
    if (!CreateControls(dlg, &modulation)) {
        // Nothing stopped or drawn yet: closed without its exit, which would start decoding.
        ORXGFX_CloseDialog(dlg, 0);
        return;
    }
    DBIF_StopDatabase();
    ShowScreen(dlg, modulation);
    StartTimer(dlg);
}

u32 ORXAPP_MANUALSCAN_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    // A value of all ones marks the decision call made before the focused control sees the key;
    // there the result says whether the key is consumed. Other calls are ordinary messages and
    // return 0.
    if (value == static_cast<uintptr_t>(-1)) {
        if (event != ORXGFX_CLASS_KEY_DOWN && event != ORXGFX_CLASS_KEY_UP) return 0;
        return ORXAPP_MANUALSCAN_DialogDecisionHandler(dlg, static_cast<u32>(param), event);
    }
    ORXAPP_MANUALSCAN_DialogMessageHandling(dlg, param, event);
    return 0;
}

u32 ORXAPP_MANUALSCAN_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass) {
    if (key != ORX_VK_KEY_UP && key != ORX_VK_KEY_DOWN) return 0;
    if (msgClass == ORXGFX_CLASS_KEY_DOWN) {
        ORXGEN_LockVp(hVpHandle);
        ORXAPP_MANUALSCAN_DialogSetfocusHandling(dlg, key);
        ORXGEN_UnLockVp(hVpHandle, nullptr);
    }
    // The release is consumed as well as the press, though only the press moves the focus.
    return 1;
}

void ORXAPP_MANUALSCAN_DialogSetfocusHandling(ORXGFX_Dlg* dlg, u32 key) {
    const u32 previous = RowOf(ORXGFX_GetFocusInId(dlg));
    // Adding kRows - 1 steps up without going below zero in unsigned arithmetic: from row 0, (0 +
    // 3) % 4 = 3. Down from row 3 gives 4 % 4 = 0.
    const u32 next = key == ORX_VK_KEY_DOWN ? (previous + 1) % kRows : (previous + kRows - 1) % kRows;
    ORXGFX_SetFocusInId(dlg, kRowControls[next], 1);
    ORXAPP_MANUALSCAN_DialogLableGDIFocusHandling(previous, next, 1, 1);
}

// The previous row is cleared before the new one is drawn. Each half has its own flag, and a row
// of 4 or more is skipped.
void ORXAPP_MANUALSCAN_DialogLableGDIFocusHandling(u32 previousRow, u32 newRow, u32 drawPrevious, u32 drawNew) {
    if (drawPrevious && previousRow < kRows) {
        const ORXGFX_Rect bar = RowRect(kBarX, previousRow, kBarWidth);
        const ORXGFX_Rect end = RowRect(kRightEndX, previousRow, kRightEndWidth);
        ORXGFX_FillRectangle(hVpHandle, &bar, ORXGENUI_BLACK, 0);
        ORXGFX_FillRectangle(hVpHandle, &end, ORXGENUI_BLACK, 0);
        // The black fill covers the label's area too, so the label is drawn again after it.
        DrawLabel(previousRow, ORXGENUI_WHITE);
    }
    if (!drawNew || newRow >= kRows) return;
    const ORXGFX_Rect bar = RowRect(kBarX, newRow, kBarWidth);
    const ORXGFX_Rect end = RowRect(kRightEndX, newRow, kRightEndWidth);
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &bar, ORXGFX_IMG_NINE_NO_RIGHT, 20);
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &end, ORXGFX_IMG_NINE_NO_LEFT, 20);
    if (newRow >= kFirstListRow) {
        const ORXGFX_Rect left = RowRect(kLeftArrowX, newRow, kRightEndWidth);
        ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &left, ORXGFX_IMG_NATURAL, 20);
        // The arrows and the label go over the bar, so they must follow it; the right arrow shares
        // the bar's end piece.
        ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &end, ORXGFX_IMG_NATURAL, 20);
    }
    DrawLabel(newRow, ORXGENUI_BLACK);
}

void ORXAPP_MANUALSCAN_DialogLableDrawing(void) {
    for (u32 row = 0; row < kRows; ++row) DrawLabel(row, ORXGENUI_WHITE);
    ORXAPP_MANUALSCAN_DialogLableGDIFocusHandling(0, 0, 0, 1);
}

void ORXAPP_MANUALSCAN_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    // The focused control has already taken the key, so the tuning uses the new digit or list row.
    // LEFT and RIGHT retune on any row, the NIT list included.
    if (ORXGEN_IsNumericKey(key) || key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) {
        ORXAPP_MANUALSCAN_DialogKeydownHandling(dlg);
    } else if (key == ORX_VK_KEY_OK) {
        // The NIT list decides the scan whichever row has the focus.
        if (FocusedRowOf(dlg, ORXAPP_MANUALSCAN_NIT_MODE_ID) == ORXAPP_MANUALSCAN_NIT_ON) {
            ORXAPP_MANUALSCAN_DialogGreenKeyHandling(dlg);
        } else {
            ORXAPP_MANUALSCAN_DialogRedKeyHandling(dlg);
        }
    } else if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) {
        ORXGFX_DeleteDialog(dlg, 0, key);
    }
}

void ORXAPP_MANUALSCAN_DialogKeydownHandling(ORXGFX_Dlg* dlg) {
    // The test tuning passes NIT mode 0 whatever the list shows.
    const ORXAPP_AutoScanParams request = Request(dlg, 0);
    ORXFUN_DoManualScanForSignalStrength(&request);
}

void ORXAPP_MANUALSCAN_DialogGetCntrlDataDetails(ORXGFX_Dlg* dlg, u32* frequency, u32* symbolRate, u32* modulation) {
    if (frequency) *frequency = ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_MANUALSCAN_FREQUENCY_ID);
    if (symbolRate) *symbolRate = ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_MANUALSCAN_SYMBOL_RATE_ID);
    if (modulation) *modulation = FocusedRowOf(dlg, ORXAPP_MANUALSCAN_MODULATION_ID) + kModulationBase;
}

void ORXAPP_MANUALSCAN_DialogGreenKeyHandling(ORXGFX_Dlg* dlg) {
    ORXDEMOD_TuneParams status;
    memset(&status, 0, sizeof status);
    ORXGFXAPP_GetDemodStatus(&status);
    // Any strength above zero is enough here, without a lock. The cleared status counts as no
    // signal if nothing fills it in.
    ScanIfUsable(dlg, status.ui4Strength != 0, 1);
}

void ORXAPP_MANUALSCAN_DialogRedKeyHandling(ORXGFX_Dlg* dlg) {
    ORXDEMOD_TuneParams status;
    memset(&status, 0, sizeof status);
    ORXGFXAPP_GetDemodStatus(&status);
    // Stricter than the NIT scan: strength without a lock brings the popup.
    ScanIfUsable(dlg, status.ui4LockStatus == kLockedStatus, 0);
}

void ORXAPP_MANUALSCAN_DialogGDIHandling(void) {
    // The background comes first, as it would cover the header, help bar and labels.
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_MANUAL_TUNE)), nullptr,
                                    ORXGENUI_WHITE, nullptr);
    DrawHelpBar();
    ORXAPP_MANUALSCAN_DialogLableDrawing();
}

void ORXAPP_MANUALSCAN_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, u32 event) {
    switch (event) {
        case ORXGFX_EVT_TIMER: ORXAPP_MANUALSCAN_DialogTimerMessageHandling(dlg); return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_MANUALSCAN_DialogVirtualKeyHandling(dlg, static_cast<u32>(param)); return;
        case ORXGFX_EVT_EXIT: ORXAPP_MANUALSCAN_DialogExitHandling(); return;
        default: return;
    }
}

void ORXAPP_MANUALSCAN_DialogTimerMessageHandling(ORXGFX_Dlg* dlg) { ORXAPP_MANUALSCAN_DialogUpdateSignalUIParams(dlg); }

// The strength bar this refreshes is never created, so the refresh draws nothing.
void ORXAPP_MANUALSCAN_DialogUpdateSignalUIParams(ORXGFX_Dlg* dlg) {
    if (ORXGFX_GetCntrlHande(dlg, ORXAPP_MANUALSCAN_STRENGTH_BAR_ID)) {
        ORXGENUI_UpdateSignalStrengthUIParams(dlg, ORXAPP_MANUALSCAN_STRENGTH_BAR_ID);
    }
}

// Reverses what opening the screen stopped, so it must run only after a complete opening. The
// handle returns to the marker, so a later StopTimer cannot touch the old timer.
void ORXAPP_MANUALSCAN_DialogExitHandling(void) {
    StopTimer();
    hManualScanTimerID = kNoTimer;
    DBIF_StartDatabase();
    ORXFUN_StartAudioVideo(0, 0, 0);
    ORXFUN_SetNoSignalBackgroundProcessFlag(1);
    if (!ORXFUN_IsDataBaseEmpty()) ORXDB_SetDbaseStartNeeded(1);
}

void ORXAPP_MANUALSCAN_DialogProgressLableDrawing(void) {}
void ORXAPP_MANUALSCAN_DialogDrawSatelliteIcon(void) {}

}  // extern "C"
