// The OTA configuration menu: its rows, the retune, the strength bar, the search and the offer.
#include "update/ota_config_menu.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/countdown_timers.h"
#include "app/forced_download.h"
#include "app/pvr_services.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/db_facade.h"
#include "db/db_interface.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/dialog_timers.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/key_table.h"
#include "screens/menus/confirm_box.h"
#include "screens/menus/tuning_fields.h"
#include "update/dsmcc_detector.h"

// Lets a viewer enter a carrier and a PID, retunes as keys are pressed and, on OK, searches that
// PID for software. ORXAPP_OTACONFIGMENU_Dialog builds the controls and ShowScreen then takes over
// the screen, tunes once and starts the one-second strength timer. Later events enter through the
// dialog hook, which splits focus moves from ordinary messages. On OK the entered values go into
// stOTAConfigMenuInstparms before the search, because the loader request made after the user's YES
// reads them from there and not from the controls.
ORXAPP_OTAConfigParams stOTAConfigMenuInstparms = {0, 0, 0, 0};

namespace {

constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
constexpr i32 kRowStep = 50, kFieldHeight = 40;
// The controls are placed relative to the dialog, while the painted rows use viewport coordinates:
// 24 + 66 gives kRowTop 90, and 50 + 212 gives a field from x 262 to 382, where the second
// highlight piece begins. Moving kDialogRect therefore means moving the row constants too.
constexpr ORXAPP_TuningFieldLayout kFields = {212, 66, kRowStep, 120, kFieldHeight, 0, 0};
constexpr ORXGFX_Rect kBarRect = {127, 266, 130, 18};
constexpr ORXGFX_Rect kBarLabel = {86, 287, 150, 20};
constexpr i32 kRowX = 63, kRowTop = 90, kRowWidth = 201, kSecondX = 382, kSecondWidth = 40;
constexpr i32 kLabelX = 82, kLabelWidth = 120, kLeftArrowX = 222;
constexpr u32 kRows = 4;
constexpr u32 kModulationRows = 5;
constexpr u32 kModulationBase = ORXDEMOD_MOD_QAM16;
// The row number is the shared key: kRowControls, kRowLabels, the row argument in CreateControls
// and the literal 2 for modulation in DrawRow must all keep the same order.
constexpr u16 kRowControls[kRows] = {ORXAPP_OTACONFIG_FREQUENCY_ID, ORXAPP_OTACONFIG_SYMBOL_RATE_ID,
                                     ORXAPP_OTACONFIG_MODULATION_ID, ORXAPP_OTACONFIG_PID_ID};
constexpr u32 kRowLabels[kRows] = {ORXSTR_FREQUENCY, ORXSTR_SYMBOL_RATE, ORXSTR_MODULATION, ORXSTR_REQ_PID};
// Ordered as the demodulator codes counting up from kModulationBase, since a list row is turned
// into a code by addition alone.
constexpr u32 kModulationLabels[kModulationRows] = {ORXSTR_16QAM, ORXSTR_32QAM, ORXSTR_64QAM, ORXSTR_128QAM,
                                                    ORXSTR_256QAM};
constexpr u32 kDefaultPid = 8177;
constexpr u32 kMaxPid = 8191;             // a PID of 0 or this or more is refused
constexpr u32 kTimerPeriodMs = 1000;
constexpr ORXGFX_Rect kOfferAt = {0, 230, 0, 0};

ORXGFX_DlgTimerRec* hOtaConfigmenuTimerID = nullptr;

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

bool CreateStrengthBar(ORXGFX_Dlg* dlg) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXAPP_OTACONFIG_STRENGTH_BAR_ID;
    desc.stRect = kBarRect;
    desc.ui4DrawMode = 1;
    desc.ui4TextColour = ORXGENUI_WHITE;
    desc.pstFont = Font17();
    desc.stProg.ui2Maximum = 100;
    desc.stProg.ui4FillColour = ORXGENUI_WHITE;
    desc.stProg.ui4BarBgColour = ORXGENUI_BLACK;
    return ORXGFX_CreateProgBar(dlg, &desc) != ORXGFX_NO_CNTRL;
}

// Makes the four fields and the bar. The call stands before "&& ok" so that a failure does not
// skip the remaining controls; the combined result tells the caller whether to close the dialog.
bool CreateControls(ORXGFX_Dlg* dlg, const ORXDEMOD_TuneParams& defaults) {
    bool ok = ORXAPP_TUNING_CreateNumberField(dlg, &kFields, ORXAPP_OTACONFIG_FREQUENCY_ID, 0, 6, defaults.ui4Frequency);
    ok = ORXAPP_TUNING_CreateNumberField(dlg, &kFields, ORXAPP_OTACONFIG_SYMBOL_RATE_ID, 1, 4, defaults.ui4SymbolRate) && ok;
    ok = ORXAPP_TUNING_CreateChoiceList(dlg, &kFields, ORXAPP_OTACONFIG_MODULATION_ID, 2, kModulationLabels,
                                        kModulationRows) && ok;
    ok = ORXAPP_TUNING_CreateNumberField(dlg, &kFields, ORXAPP_OTACONFIG_PID_ID, 3, 4, kDefaultPid) && ok;
    return CreateStrengthBar(dlg) && ok;
}

// Row 2, for example, starts at y = 90 + 50 * 2 = 190 and ends at 230, which leaves a gap of 10
// before row 3.
ORXGFX_Rect RowRect(i32 x, u32 row, i32 width) { return {x, kRowTop + kRowStep * (i32)row, width, kFieldHeight}; }

void DrawLabel(u32 row, u32 colour) {
    const ORXGFX_Rect rect = RowRect(kLabelX, row, kLabelWidth);
    ORXGENUI_DrawText(Font17(), kRowLabels[row], &rect, colour, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

// Paints the highlight in two pieces, left and right of the edit field, so the value between them
// is left to its control. The label lies inside the left piece and must be drawn after the fill or
// image, in black on the highlight and white on the plain background.
void DrawRow(u32 row, bool focused) {
    const ORXGFX_Rect first = RowRect(kRowX, row, kRowWidth);
    const ORXGFX_Rect second = RowRect(kSecondX, row, kSecondWidth);
    if (!focused) {
        ORXGFX_FillRectangle(hVpHandle, &first, ORXGENUI_BLACK, 0);
        ORXGFX_FillRectangle(hVpHandle, &second, ORXGENUI_BLACK, 0);
        DrawLabel(row, ORXGENUI_WHITE);
        return;
    }
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &first, ORXGFX_IMG_NINE_NO_RIGHT, 20);
    ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &second, ORXGFX_IMG_NINE_NO_LEFT, 20);
    // Row 2 is the modulation list, whose value is changed with LEFT and RIGHT, so only this row
    // shows arrows when focused.
    if (row == 2) {
        const ORXGFX_Rect left = RowRect(kLeftArrowX, row, kSecondWidth);
        ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &left, ORXGFX_IMG_NATURAL, 20);
        ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &second, ORXGFX_IMG_NATURAL, 20);
    }
    DrawLabel(row, ORXGENUI_BLACK);
}

// Icons and labels are matched by position and the count is taken from the labels, so both arrays
// must grow together.
void DrawHelpBar() {
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, nullptr, nullptr, nullptr, nullptr};
    const u16 labels[] = {0, ORXSTR_HELP_DIGITS, ORXSTR_HELP_OK, ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), 0, 0, 5, 20, sizeof labels / sizeof labels[0]);
}

// An id outside the table counts as row 0, so focus movement still starts from a valid row.
u32 RowOf(u16 id) {
    for (u32 row = 0; row < kRows; ++row)
        if (kRowControls[row] == id) return row;
    return 0;
}

// The list packs its selected row into the upper 16 bits: 0x00020000 is row 2, the 64-QAM label,
// and gives kModulationBase + 2. With no selection (all bits set) row 0 is used, so the result is
// still a usable code.
u32 ModulationCode(ORXGFX_Dlg* dlg) {
    const u32 packed = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, ORXAPP_OTACONFIG_MODULATION_ID));
    return (packed == 0xFFFFFFFFu ? 0 : packed >> 16) + kModulationBase;
}

// A popup for a second, removed after it.
void ShortPopup(u32 stringId) {
    ORXAPP_GDI_DrawGDIMessage(nullptr, stringId);
    ORXAPP_GDI_EraseGDIMessage(1);
}

// Needs both a successful status read and a non-zero strength; a failed read counts as no signal.
bool HasSignal() {
    ORXDEMOD_TuneParams status;
    memset(&status, 0, sizeof status);
    return ORXDEMOD_GetStatus(0, &status) == 0 && status.ui4Strength != 0;
}

// A fresh request on the PID: the old one stopped and deleted, the old client and semaphore
// released before new ones are made.
void RequestOnPid(u16 pid) {
    DSMCC_PTI_ClearPidFilter();
    DSMCC_SetOTAPID(pid);
    DSMCC_PTI_InitDownloadMessages();
    DSMCC_PTI_SetPidFilter(pid);
}

// Clearing the handle makes a repeated call harmless, and a call before the timer was made does
// nothing.
void StopTimer() {
    if (hOtaConfigmenuTimerID) ORXGFX_TimerStop(hOtaConfigmenuTimerID);
    hOtaConfigmenuTimerID = nullptr;
}

// Expects a modulation code from kModulationBase to kModulationBase + 4, which becomes list row 0
// to 4. The row is set before the first tune, because that tune reads the modulation back from the
// list.
void ShowScreen(ORXGFX_Dlg* dlg, u32 modulation) {
    DBIF_StopDatabase();
    ORXGEN_LockVp(hVpHandle);
    // The background and row highlights go down first and ORXGFX_DrawDialog puts the controls over
    // them; the other way round the background would cover the fields.
    ORXAPP_OTACONFIGMENU_DialogGDIHandling();
    ORXFUN_StopServiceDecoding(0);
    ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_OTACONFIG_MODULATION_ID), (u16)(modulation - kModulationBase),
                           0);
    if (!ORXFUN_IsDataBaseEmpty()) ORXDBIF_DBStop(0, 1);
    ORXFUN_SetNoSignalBackgroundProcessFlag(0);
    ORXGFX_DrawDialog(dlg);
    ORXAPP_OTACONFIGMENU_DialogKeydownHandling(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    hOtaConfigmenuTimerID = ORXGFX_TimerCreate(dlg, kTimerPeriodMs);
    ORXGFX_TimerStart(hOtaConfigmenuTimerID);
}

// The timer tick only refreshes the bar; tuning is left to the key path. EXIT is where the timer
// ends and audio and video come back, so closing code need not do either itself.
void MessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, u32 event) {
    switch (event) {
        case ORXGFX_EVT_TIMER: ORXGENUI_UpdateSignalStrengthUIParams(dlg, ORXAPP_OTACONFIG_STRENGTH_BAR_ID); return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_OTACONFIGMENU_DialogVirtualKeyHandling(dlg, (u32)param); return;
        case ORXGFX_EVT_EXIT:
            StopTimer();
            ORXFUN_StartAudioVideo(0, 0, 0);
            return;
        default: return;
    }
}

}  // namespace

extern "C" {

void ORXAPP_OTACONFIGMENU_Dialog(void) {
    ORXDEMOD_TuneParams defaults;
    memset(&defaults, 0, sizeof defaults);
    ORXDVBCFUN_FillDVBCAutoScanParams(&defaults, nullptr);
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_OTA_CONFIG;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font17();
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_OTACONFIGMENU_DialogHook);
    // Creation can fail with null or with ORXGFX_NO_DLG, and both must be tested before the handle
    // is used.
    if (!dlg || dlg == ORXGFX_NO_DLG) return;
    // Checked before ShowScreen, so a failed control leaves the running service undisturbed and no
    // timer created.
    if (!CreateControls(dlg, defaults)) {
        ORXGFX_CloseDialog(dlg, 0);
        return;
    }
    ShowScreen(dlg, defaults.ui4Modulation);
}

// A value of -1 marks the decision call, where event carries the message class and the result says
// whether the key was consumed. Other calls are plain messages and return 0.
u32 ORXAPP_OTACONFIGMENU_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    if (value == (uintptr_t)-1) return ORXAPP_OTACONFIGMENU_DialogDecisionHandler(dlg, (u32)param, event);
    MessageHandling(dlg, param, event);
    return 0;
}

u32 ORXAPP_OTACONFIGMENU_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass) {
    if (key != ORX_VK_KEY_UP && key != ORX_VK_KEY_DOWN) return 0;
    // UP and DOWN are consumed in other message classes too, but the focus moves only on key-down,
    // so one press moves one row.
    if (msgClass != ORXGFX_CLASS_KEY_DOWN) return 1;
    const u32 previous = RowOf(ORXGFX_GetFocusInId(dlg));
    // Adding kRows before subtracting keeps the unsigned value from wrapping below zero: UP from
    // row 0 gives (0 + 4 - 1) % 4 = 3, and DOWN from row 3 gives 4 % 4 = 0.
    const u32 next = key == ORX_VK_KEY_DOWN ? (previous + 1) % kRows : (previous + kRows - 1) % kRows;
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_SetFocusInId(dlg, kRowControls[next], 1);
    DrawRow(previous, false);
    DrawRow(next, true);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 1;
}

// Digits retune whichever field has the focus, so typing a PID also tunes the carrier again.
void ORXAPP_OTACONFIGMENU_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (ORXGEN_IsNumericKey(key) || key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT) {
        ORXAPP_OTACONFIGMENU_DialogKeydownHandling(dlg);
    } else if (key == ORX_VK_KEY_OK) {
        ORXAPP_OTACONFIGMENU_DialogSelectKeyHandling(dlg);
    } else if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) {
        ORXGFX_DeleteDialog(dlg, 0, key);
    }
}

// Only the carrier's three values are filled in; the other two request words stay 0. The PID plays
// no part in tuning.
void ORXAPP_OTACONFIGMENU_DialogKeydownHandling(ORXGFX_Dlg* dlg) {
    ORXAPP_AutoScanParams request = {0, 0, 0, 0, 0};
    request.ui4Frequency = ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_OTACONFIG_FREQUENCY_ID);
    request.ui4SymbolRate = ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_OTACONFIG_SYMBOL_RATE_ID);
    request.ui4Modulation = ModulationCode(dlg);
    ORXFUN_DoManualScanForSignalStrength(&request);
}

// Tunes again first, so that the signal test is made after a request for the values now on screen.
// Signal is tested before the PID, so with both wrong the user sees the no-signal popup.
void ORXAPP_OTACONFIGMENU_DialogSelectKeyHandling(ORXGFX_Dlg* dlg) {
    ORXAPP_OTACONFIGMENU_DialogKeydownHandling(dlg);
    const u32 pid = ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_OTACONFIG_PID_ID);
    if (!HasSignal()) {
        ShortPopup(ORXSTR_OTA_NO_SIGNAL);
        return;
    }
    // Accepts 1 to 8190. The test is made on the full 32-bit number, before the cast to u16 below.
    if (pid == 0 || pid >= kMaxPid) {
        ShortPopup(ORXSTR_ENTER_VALID_DATA);
        return;
    }
    RequestOnPid((u16)pid);
    // Must come before the availability check, which can go straight on to the loader request and
    // uses these stored values.
    ORXAPP_OTACONFIGMENU_SetOtaParam(ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_OTACONFIG_FREQUENCY_ID),
                                     ORXAPP_TUNING_FieldNumber(dlg, ORXAPP_OTACONFIG_SYMBOL_RATE_ID), ModulationCode(dlg), pid);
    if (ORXAPP_OTACONFIGMENU_CheckSWAvailableStatus() == 1) return;
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGFX_DeleteDialog(dlg, 0, 0);
}

// Runs the search with its progress message, then the offer. A recording ends it before audio and
// video are touched, so the recording is not disturbed by the search.
u32 ORXAPP_OTACONFIGMENU_CheckSWAvailableStatus(void) {
    if (const u32 recording = ORXAPP_PvrIsRecording()) return recording;
    // Read once, so that the stop before the search and the start after it are decided by the same
    // answer.
    const bool services = !ORXFUN_IsDataBaseEmpty();
    if (services) ORXFUN_StopAV();
    ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_SEARCHING_NEW_SOFTWARE);
    DSMCC_OTADetectionFunction();
    ORXAPP_GDI_EraseGDIMessage(0);
    const u32 state = DSMCC_GetOTAStatus();
    if (services) ORXFUN_StartAudioVideo(0, 0, 0);
    // Only this state ends without an offer; other states lead to the confirmation box.
    if (state == DSMCC_OTA_NOT_APPLICABLE) {
        ORXGENUI_DrawGDIMessage(ORXSTR_SW_NOT_AVAILABLE);
        return 0;
    }
    const u32 answer = ORXAPP_CONFIRMDLG_Dialog(ORXSTR_DO_YOU_LIKE_TO_DO_OTA, &kOfferAt, 0);
    if (answer != ORXAPP_CONFIRM_YES) return answer;
    // Shown before the request, since a successful loader request restarts the box and leaves no
    // later chance to tell the user.
    ORXGENUI_DrawGDIMessage(ORXSTR_SOFTWARE_FOUND_REBOOT);
    ORXDSMCC_SET_Loader_Param();
    return 1;
}

// A download the user asks for here may take any version the user confirms.
i32 ORXDSMCC_SET_Loader_Param(void) {
    const ORXAPP_OTAConfigParams& p = stOTAConfigMenuInstparms;
    return DSMCC_IF_StartForceOTA(p.ui4Frequency, p.ui4SymbolRate, p.ui4Modulation, p.ui4Pid);
}

// The values are assigned by position, so the argument order must follow the field order of
// ORXAPP_OTAConfigParams.
void ORXAPP_OTACONFIGMENU_SetOtaParam(u32 frequency, u32 symbolRate, u32 modulation, u32 pid) {
    stOTAConfigMenuInstparms = {frequency, symbolRate, modulation, pid};
}

void ORXAPP_OTACONFIGMENU_GetOtaParam(void) {}
void ORXAPP_OTACONFIGMENU_DialogOKToSaveHelp(void) {}

void ORXAPP_OTACONFIGMENU_DialogGDIHandling(void) {
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    ORXGENUI_DrawDlgHeaderTextAlone((const u8*)ORXAPP_GetStringByID(ORXSTR_OTA_MENU), nullptr, ORXGENUI_WHITE, nullptr);
    DrawHelpBar();
    // Row 0 starts highlighted, matching RowOf's fallback, so a first DOWN clears row 0 and
    // highlights row 1.
    for (u32 row = 0; row < kRows; ++row) DrawRow(row, row == 0);
    ORXGENUI_DrawText(Font17(), ORXSTR_SIG_LEVEL, &kBarLabel, ORXGENUI_WHITE, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

u32 ORXAPP_GetOtaConfigMenuActiveStatus(void) { return ORXGFX_GetActiveDlgCtrlId(0) == ORXDLG_OTA_CONFIG; }

// The range test relies on the arrow key codes being consecutive from UP to RIGHT.
u32 ORXAPP_OTAConfigMenuKeyProcess(u32 key) {
    const bool handled = ORXGEN_IsNumericKey(key) || key == ORX_VK_KEY_OK || key == ORX_VK_KEY_EXIT ||
                         (key >= ORX_VK_KEY_UP && key <= ORX_VK_KEY_RIGHT);
    return handled ? 0 : 1;
}

void ORXAPP_BOOTUPMENU_DialogExitHandling(void) {
    DBIF_StartDatabase();
    ORXFUN_StartAudioVideo(0, 0, 0);
    ORXFUN_SetNoSignalBackgroundProcessFlag(1);
}

}  // extern "C"
