// The signal level screen: its rows, the transponder step, the retune and the value refresh.
#include "screens/menus/signal_level.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/countdown_timers.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "db/db_facade.h"
#include "db/records.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/dialog_timers.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/irrx.h"
#include "platform/hal/key_table.h"
#include "screens/menus/tuning_fields.h"

// Builds a live tuning screen from two number fields, a modulation list and two bars, and redraws
// the measured values on a timer. The hook sends calls whose value is -1 to the decision handler,
// which may consume a key, and the rest to the message handler. A retune from either path reads
// the controls back through DialogKeydownHandling, so the controls must hold the new values first.
// Closing by key passes twice through the exit handler: once to delete the dialog, once for the
// exit event that restores decoding.
i16 gi2TPIndex = 0;

namespace {

constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
constexpr ORXGFX_Rect kFrameRect = {170, 104, 380, 160};
constexpr u32 kControlStyle = 0x00010001u;
constexpr u32 kBarStyle = 0x00084000u;
constexpr u32 kFrameColour = 0xFF48474Bu;
constexpr i32 kRowStep = 50, kFieldHeight = 40;
// Relative to the dialog: its origin (50, 24) puts the first field at (380, 114) on screen,
// matching kRowTop, and the right edge 380 + 120 = 500 matches kEndX. Move one and the painted
// rows no longer line up with the controls.
constexpr ORXAPP_TuningFieldLayout kFields = {330, 90, kRowStep, 120, kFieldHeight, kControlStyle, kFrameColour};
// List row and demodulator value differ by this base, so the labels must keep the order of the
// modulation constants: row 2, "64QAM", is base + 2.
constexpr u32 kModulationBase = ORXDEMOD_MOD_QAM16;
constexpr u32 kModulationRows = 5;
constexpr u32 kRows = 3;
constexpr u32 kModulationRow = 2;
// Indexed by row number; the order is both the order on screen and the order in which UP and DOWN
// move.
constexpr u16 kRowControls[kRows] = {ORXAPP_SIGLEVEL_FREQUENCY_ID, ORXAPP_SIGLEVEL_SYMBOL_RATE_ID,
                                     ORXAPP_SIGLEVEL_MODULATION_ID};
constexpr u32 kModulationLabels[kModulationRows] = {ORXSTR_16QAM, ORXSTR_32QAM, ORXSTR_64QAM, ORXSTR_128QAM,
                                                    ORXSTR_256QAM};
constexpr u32 kStrHeader = 16, kStrBarLevel = 170, kStrBarQuality = 171, kStrBer = 82, kStrMer = 83;

// Screen geometry of the rows: y = 114 + 50 x row.
constexpr i32 kRowTop = 114, kRowX = 181, kRowWidth = 205, kEndX = 500, kEndWidth = 40, kLabelX = 200,
              kLabelWidth = 120, kLeftArrowX = 340;
// Wider than the label column's 100 pixels so that ": 1.2000 e-7" fits the 17-pixel font.
constexpr i32 kValueWidth = 160, kValueHeight = 30, kValueLabelWidth = 140, kValueLabelX = 170;

// Timer events carry this handle; null while no refresh timer runs.
ORXGFX_DlgTimerRec* hSigLevelTimerID = nullptr;
// The empty background under each value line, put back before new text so that old digits do not
// show through. ORXGFX_NO_SAVED, not null, means there is none.
ORXGFX_SavedImg* hBerImage = ORXGFX_NO_SAVED;
ORXGFX_SavedImg* hSigStrImage = ORXGFX_NO_SAVED;
ORXGFX_SavedImg* hMerImage = ORXGFX_NO_SAVED;

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

// `y` is relative to the dialog: 273 becomes 297 on screen, and x 270 becomes 320, in line with
// the value texts.
bool CreateBar(ORXGFX_Dlg* dlg, u16 id, i32 y) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = id;
    desc.ui4Style = kBarStyle;
    desc.stRect = {270, y, 190, 14};
    desc.ui4DrawMode = 1;
    desc.ui4BorderColour = kFrameColour;
    desc.ui1BorderWidth = 1;
    desc.pstFont = Font17();
    desc.ui4TextColour = ORXGENUI_WHITE;
    desc.stProg.ui4BarBgColour = ORXGENUI_BLACK;
    desc.stProg.ui4FillColour = ORXGENUI_WHITE;
    desc.stProg.ui2Maximum = 100;
    return ORXGFX_CreateProgBar(dlg, &desc) != ORXGFX_NO_CNTRL;
}

// Makes all the controls even after one fails and reports the combined result. The modulation is
// handed back rather than selected here; ShowScreen sets the list row just before the first
// drawing.
bool CreateControls(ORXGFX_Dlg* dlg, u32* modulation) {
    ORXDB_TransponderInfo tp;
    // Cleared so that a lookup that fills nothing gives zeros, not stack contents.
    memset(&tp, 0, sizeof tp);
    gi2TPIndex = static_cast<i16>(ORXFUN_GetCurrentCarrierInfo(&tp));
    *modulation = tp.ui1Modulation;
    bool ok = ORXAPP_TUNING_CreateNumberField(dlg, &kFields, ORXAPP_SIGLEVEL_FREQUENCY_ID, 0, 6, tp.ui4Frequency);
    // The call stands before `&& ok` on purpose: the other way round, an earlier failure would
    // skip it.
    ok = ORXAPP_TUNING_CreateNumberField(dlg, &kFields, ORXAPP_SIGLEVEL_SYMBOL_RATE_ID, 1, 4, tp.ui4SymbolRate) && ok;
    ok = ORXAPP_TUNING_CreateChoiceList(dlg, &kFields, ORXAPP_SIGLEVEL_MODULATION_ID, kModulationRow, kModulationLabels,
                                        kModulationRows) && ok;
    ok = CreateBar(dlg, ORXAPP_SIGLEVEL_STRENGTH_BAR_ID, 273) && ok;
    return CreateBar(dlg, ORXAPP_SIGLEVEL_QUALITY_BAR_ID, 303) && ok;
}

ORXGFX_Rect RowRect(i32 x, u32 row, i32 width) {
    return {x, kRowTop + kRowStep * static_cast<i32>(row), width, kFieldHeight};
}

void DrawString(u32 id, ORXGFX_Rect rect, u32 colour) {
    ORXGENUI_DrawText(Font17(), id, &rect, colour, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

// An id outside the table counts as row 0, so the result is a valid index into kRowControls.
u32 RowOf(u16 id) {
    for (u32 row = 0; row < kRows; ++row)
        if (kRowControls[row] == id) return row;
    return 0;
}

// A modulation outside the five listed leaves the selected row as it was. `draw` is 0 while the
// dialog is still undrawn.
void FocusModulation(ORXGFX_Dlg* dlg, u32 modulation, u32 draw) {
    if (modulation < kModulationBase || modulation >= kModulationBase + kModulationRows) return;
    ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_SIGLEVEL_MODULATION_ID),
                           static_cast<u16>(modulation - kModulationBase), draw);
}

// Remote keys are refused for the length of the tuning request, so the disable and enable calls
// must stay paired around it.
void RetuneWithRemoteOff(ORXGFX_Dlg* dlg) {
    ORX_IRRX_DisableRCUKey();
    ORXAPP_SIGLEVEL_DialogKeydownHandling(dlg);
    ORX_IRRX_EnableRCUKey();
}

void MoveFocus(ORXGFX_Dlg* dlg, u32 key) {
    const u32 previous = RowOf(ORXGFX_GetFocusInId(dlg));
    // kRows is added before the subtraction because the row is unsigned: UP from row 0 gives (0 +
    // 2) % 3 = 2, while 0 - 1 would wrap to 4294967295, which % 3 is 0 and would never leave the
    // row.
    const u32 next = key == ORX_VK_KEY_DOWN ? (previous + 1) % kRows : (previous + kRows - 1) % kRows;
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_SetFocusInId(dlg, kRowControls[next], 1);
    ORXAPP_SIGLEVEL_DialogDrawRow(previous, 0);
    ORXAPP_SIGLEVEL_DialogDrawRow(next, 1);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void SetField(ORXGFX_Dlg* dlg, u16 id, u32 value) {
    // Ten digits of the largest u32 and the terminator need 11 bytes.
    char text[12];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    ORXGFX_Cntrl* field = ORXGFX_GetCntrlHande(dlg, id);
    ORXGFX_SetEditText(field, text);
    ORXGFX_DrawEditCtrl(field, ORXGFX_EDIT_DRAW_REDRAW);
}

// Frees the picture held before, so drawing the screen again does not leak it, and turns a null
// result into ORXGFX_NO_SAVED so that one test serves everywhere. Call it before any value is
// drawn at `y`.
void SaveBackground(ORXGFX_SavedImg** saved, i32 y) {
    if (*saved != ORXGFX_NO_SAVED) ORXGFX_FreeImage(*saved);
    const ORXGFX_Rect rect = {ORXAPP_SIGLEVEL_VALUE_X, y, kValueWidth, kValueHeight};
    ORXGFX_SavedImg* image = ORXGFX_GetImage(hVpHandle, &rect, 0, 0);
    *saved = image ? image : ORXGFX_NO_SAVED;
}

void FreeBackground(ORXGFX_SavedImg** saved) {
    if (*saved != ORXGFX_NO_SAVED) ORXGFX_FreeImage(*saved);
    *saved = ORXGFX_NO_SAVED;
}

// Without a saved picture the text is still drawn, over what is already there.
void DrawValue(ORXGFX_SavedImg* saved, i32 y, const char* text) {
    if (saved != ORXGFX_NO_SAVED) ORXGFX_PutImage(hVpHandle, saved, ORXAPP_SIGLEVEL_VALUE_X, y);
    const ORXGFX_Rect rect = {ORXAPP_SIGLEVEL_VALUE_X, y, kValueWidth, kValueHeight};
    const u8* bytes = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, Font17(), bytes, &rect, ORXGENUI_WHITE, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER,
                    ORXGFX_GetTextLength(bytes));
}

void DrawLabels() {
    // The bar labels are centred on their bars: 294 + 10 = 304 on screen, and the strength bar's
    // middle is 24 + 273 + 7 = 304.
    DrawString(kStrBarLevel, {kValueLabelX, 294, 150, 20}, ORXGENUI_WHITE);
    DrawString(kStrBarQuality, {kValueLabelX, 324, 150, 20}, ORXGENUI_WHITE);
    DrawString(kStrBer, {kValueLabelX, ORXAPP_SIGLEVEL_BER_Y, kValueLabelWidth, kValueHeight}, ORXGENUI_WHITE);
    DrawString(kStrMer, {kValueLabelX, ORXAPP_SIGLEVEL_MER_Y, kValueLabelWidth, kValueHeight}, ORXGENUI_WHITE);
    DrawString(kStrBarLevel, {kValueLabelX, ORXAPP_SIGLEVEL_LEVEL_Y, kValueLabelWidth, kValueHeight},
               ORXGENUI_WHITE);
}

void DrawHelpBar() {
    const ORXGFX_Img* const icons[] = {guacExitIcon, guacBackIcon};
    const u16 labels[] = {0, 0};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), 0, 0, 5, 20, 2);
}

void StartTimer(ORXGFX_Dlg* dlg) {
    hSigLevelTimerID = ORXGFX_TimerCreate(dlg, ORXAPP_ScaledMs(ORXAPP_SIGLEVEL_REFRESH_MS));
    ORXGFX_TimerStart(hSigLevelTimerID);
}

// The order matters: the background goes first because GDIHandling saves parts of it, decoding
// stops before the retune, and the modulation row is set before the dialog is drawn and before the
// tuning request reads it.
void ShowScreen(ORXGFX_Dlg* dlg, u32 modulation) {
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    ORXAPP_SIGLEVEL_DialogGDIHandling(dlg);
    ORXFUN_StopServiceDecoding(0);
    FocusModulation(dlg, modulation, 0);
    ORXGFX_DrawDialog(dlg);
    ORXAPP_SIGLEVEL_DialogKeydownHandling(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

}  // namespace

extern "C" {

// Decoding, the database and no-signal processing are left alone until the dialog and its controls
// exist, so the early returns have nothing to restart.
void ORXAPP_SIGLEVEL_Dialog(void) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_SIGNAL_LEVEL;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font17();
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_SIGLEVEL_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return;
    u32 modulation = 0;
    if (!CreateControls(dlg, &modulation)) return;
    ORXFUN_SetNoSignalBackgroundProcessFlag(0);
    DBIF_StopDatabase();
    ShowScreen(dlg, modulation);
    // Started after the first drawing, when the backgrounds that each refresh puts back have been
    // saved.
    StartTimer(dlg);
    ORXGEN_InitAnimation();
    ORXGEN_StartAnimation();
}

// On a decision call `event` holds the message class and the result tells whether the key was
// consumed; other calls return 0.
u32 ORXAPP_SIGLEVEL_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        return ORXAPP_SIGLEVEL_DialogDecisionHandler(dlg, static_cast<u32>(param), event);
    }
    ORXAPP_SIGLEVEL_DialogMessageHandling(dlg, param, value, event);
    return 0;
}

u32 ORXAPP_SIGLEVEL_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass) {
    if (msgClass != ORXGFX_CLASS_KEY_DOWN) return 0;
    if (key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN) {
        MoveFocus(dlg, key);
        return 1;
    }
    // A nonzero dialog user parameter turns stepping off and leaves the key to the field.
    // Otherwise the key is consumed even when fewer than two transponders are stored, but only a
    // real step retunes.
    if ((key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) &&
        ORXGFX_GetFocusInId(dlg) == ORXAPP_SIGLEVEL_FREQUENCY_ID && ORXGFX_GetDlgUserParam(dlg) == 0) {
        if (ORXAPP_SIGLEVEL_DialogNavigationHandling(dlg, key)) RetuneWithRemoteOff(dlg);
        return 1;
    }
    return 0;
}

u32 ORXAPP_SIGLEVEL_DialogNavigationHandling(ORXGFX_Dlg* dlg, u32 key) {
    const i32 total = ORXFUN_GetTotalNoOfTPsInDatabase();
    if (total < 2) return 0;
    // With five stored, RIGHT from 4 gives 5 and wraps to 0; LEFT from 0 gives -1 and wraps to 4.
    // An index beyond a shortened list also returns to 0.
    i32 index = gi2TPIndex + (key == ORX_VK_KEY_RIGHT ? 1 : -1);
    if (index >= total) index = 0;
    if (index < 0) index = total - 1;
    gi2TPIndex = static_cast<i16>(index);
    ORXDB_TransponderInfo tp;
    memset(&tp, 0, sizeof tp);
    ORXFUN_GetCarrierInfoByTPIndex(&tp, static_cast<u16>(index));
    ORXGEN_LockVp(hVpHandle);
    // The caller's retune reads these controls, so all three are updated before returning 1.
    SetField(dlg, ORXAPP_SIGLEVEL_FREQUENCY_ID, tp.ui4Frequency);
    SetField(dlg, ORXAPP_SIGLEVEL_SYMBOL_RATE_ID, tp.ui4SymbolRate);
    FocusModulation(dlg, tp.ui1Modulation, 1);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 1;
}

// Gets the keys the decision handler let through. A digit retunes whichever row has the focus;
// LEFT and RIGHT retune only on the modulation row.
void ORXAPP_SIGLEVEL_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (ORXGEN_IsNumericKey(key)) {
        ORXAPP_SIGLEVEL_DialogKeydownHandling(dlg);
    } else if ((key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) &&
               ORXGFX_GetFocusInId(dlg) == ORXAPP_SIGLEVEL_MODULATION_ID) {
        RetuneWithRemoteOff(dlg);
    } else if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) {
        ORXAPP_SIGLEVEL_DialogExitHandling(dlg, 1);
    }
}

void ORXAPP_SIGLEVEL_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, uintptr_t, u32 event) {
    switch (event) {
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_SIGLEVEL_DialogVirtualKeyHandling(dlg, static_cast<u32>(param)); return;
        case ORXGFX_EVT_TIMER:
            // Ticks of any other timer are ignored.
            if (param == reinterpret_cast<uintptr_t>(hSigLevelTimerID)) ORXAPP_SIGLEVEL_DialogUpdateSignalUIParams(dlg);
            return;
        case ORXGFX_EVT_EXIT:
            // The timer stops and its handle is cleared before the backgrounds are freed, so a
            // late tick no longer matches and cannot draw on the closed screen.
            ORXGFX_TimerStop(hSigLevelTimerID);
            hSigLevelTimerID = nullptr;
            ORXAPP_SIGLEVEL_DialogExitHandling(dlg, 0);
            return;
        default: return;
    }
}

// Sends the complete set of values each time, whichever one changed; the other two request fields
// stay 0.
void ORXAPP_SIGLEVEL_DialogKeydownHandling(ORXGFX_Dlg* dlg) {
    ORXAPP_AutoScanParams request = {0, 0, 0, 0, 0};
    ORXAPP_SIGLEVEL_DialogGetCntrlDataDetails(dlg, &request.ui4Frequency, &request.ui4SymbolRate,
                                              &request.ui4Modulation);
    ORXFUN_DoManualScanForSignalStrength(&request);
}

// Each output may be null and is then skipped.
void ORXAPP_SIGLEVEL_DialogGetCntrlDataDetails(ORXGFX_Dlg* dlg, u32* frequency, u32* symbolRate, u32* modulation) {
    if (frequency) *frequency = ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_SIGLEVEL_FREQUENCY_ID);
    if (symbolRate) *symbolRate = ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_SIGLEVEL_SYMBOL_RATE_ID);
    if (!modulation) return;
    // The row is in the upper 16 bits: 0x00020000 is row 2, so base + 2. All ones means no
    // selection and falls back to row 0, 16QAM.
    const u32 packed = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, ORXAPP_SIGLEVEL_MODULATION_ID));
    *modulation = (packed == 0xFFFFFFFFu ? 0 : packed >> 16) + kModulationBase;
}

// Paints around the control, not the control itself. The label comes last because the fill or
// highlight would cover it.
void ORXAPP_SIGLEVEL_DialogDrawRow(u32 row, u32 focused) {
    if (row >= kRows) return;
    const ORXGFX_Rect field = RowRect(kRowX, row, kRowWidth);
    const ORXGFX_Rect end = RowRect(kEndX, row, kEndWidth);
    if (!focused) {
        ORXGFX_FillRectangle(hVpHandle, &field, ORXGENUI_BLACK, 0);
        ORXGFX_FillRectangle(hVpHandle, &end, ORXGENUI_BLACK, 0);
        // Relies on the three row names having consecutive string ids, starting with the
        // frequency.
        DrawString(ORXSTR_FREQUENCY + row, RowRect(kLabelX, row, kLabelWidth), ORXGENUI_WHITE);
        return;
    }
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &field, ORXGFX_IMG_NINE_NO_RIGHT, 20);
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &end, ORXGFX_IMG_NINE_NO_LEFT, 20);
    // Drawn after the highlight; the left arrow, x 340 to 380, ends where the field begins.
    if (row == kModulationRow) {
        const ORXGFX_Rect left = RowRect(kLeftArrowX, row, kEndWidth);
        ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &left, ORXGFX_IMG_NATURAL, 20);
        ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &end, ORXGFX_IMG_NATURAL, 20);
    }
    DrawString(ORXSTR_FREQUENCY + row, RowRect(kLabelX, row, kLabelWidth), ORXGENUI_BLACK);
}

void ORXAPP_SIGLEVEL_DialogGDIHandling(ORXGFX_Dlg* dlg) {
    ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(kStrHeader)), nullptr,
                                    ORXGENUI_WHITE, nullptr);
    ORXGENUI_DrawRectangleWithIconBorder(&kFrameRect, guacNewNFFocusIcon, 0, 0, 0, 0);
    DrawHelpBar();
    for (u32 row = 0; row < kRows; ++row) ORXAPP_SIGLEVEL_DialogDrawRow(row, row == 0);
    DrawLabels();
    // Saved after the frame and labels but before the first values; later, the pictures would
    // contain digits and every refresh would bring them back.
    SaveBackground(&hBerImage, ORXAPP_SIGLEVEL_BER_Y);
    SaveBackground(&hSigStrImage, ORXAPP_SIGLEVEL_LEVEL_Y);
    SaveBackground(&hMerImage, ORXAPP_SIGLEVEL_MER_Y);
    ORXAPP_SIGLEVEL_DialogUpdateSignalUIParams(dlg);
}

// {1, 2000, 7} gives ": 1.2000 e-7". The second number is padded to four digits, so 50 prints as
// 0050; text longer than `size` is cut and still terminated.
void ORXAPP_SIGLEVEL_FormatBer(const u32 ber[3], char* out, u32 size) {
    snprintf(out, size, ": %u.%04u e-%u", static_cast<unsigned>(ber[0]), static_cast<unsigned>(ber[1]),
             static_cast<unsigned>(ber[2]));
}

void ORXAPP_SIGLEVEL_DialogUpdateSignalUIParams(ORXGFX_Dlg* dlg) {
    // On the first drawing this nests inside ShowScreen's lock, so each lock needs its own unlock.
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_UpdateSignalStrengthUIParams(dlg, ORXAPP_SIGLEVEL_STRENGTH_BAR_ID);
    ORXGENUI_UpdateSignalQualityUIParams(dlg, ORXAPP_SIGLEVEL_QUALITY_BAR_ID);
    // Cleared before the read, so a refused or failed read shows zeros.
    ORXDEMOD_TuneParams status;
    memset(&status, 0, sizeof status);
    ORXDEMOD_GetStatus(0, &status);
    char text[32];
    ORXAPP_SIGLEVEL_FormatBer(status.aui4Ber, text, sizeof text);
    DrawValue(hBerImage, ORXAPP_SIGLEVEL_BER_Y, text);
    snprintf(text, sizeof text, ": %u dBuV", static_cast<unsigned>(status.ui4RawStrength));
    DrawValue(hSigStrImage, ORXAPP_SIGLEVEL_LEVEL_Y, text);
    snprintf(text, sizeof text, ": %u dB", static_cast<unsigned>(status.ui4Snr));
    DrawValue(hMerImage, ORXAPP_SIGLEVEL_MER_Y, text);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// The cleanup sits in the event pass so that a dialog deleted without a key is cleaned up too.
// After a key close, both passes start the database and the audio and video.
void ORXAPP_SIGLEVEL_DialogExitHandling(ORXGFX_Dlg* dlg, u32 byKey) {
    DBIF_StartDatabase();
    if (byKey) {
        gi2TPIndex = 0;
        ORXFUN_StartAudioVideo(0, 0, 0);
        // Last in this pass, since the dialog is gone afterwards and its exit event calls back
        // into this function.
        ORXGFX_DeleteDialog(dlg, 0, 0);
        return;
    }
    FreeBackground(&hBerImage);
    FreeBackground(&hSigStrImage);
    FreeBackground(&hMerImage);
    ORXFUN_StartAudioVideo(0, 0, 0);
    ORXGEN_TermAnimation();
    ORXFUN_SetNoSignalBackgroundProcessFlag(1);
}

}  // extern "C"
