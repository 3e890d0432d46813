// The transponder information screen and its service popup.
#include "screens/menus/transponder_info.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/countdown_timers.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/db_facade.h"
#include "db/service_lists.h"
#include "db/user_db.h"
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
#include "platform/os/memory.h"
#include "screens/menus/menu_controls.h"
#include "screens/menus/signal_level.h"

// Lists the stored carriers with their service counts and tunes to the focused one to show its
// signal values. Moving the focus merely sets a retune flag; this timer's handler does the tuning
// on a later tick and refreshes the readings in between. Normal decoding and the database task are
// stopped while the screen is open, and its exit event starts them again. OK opens a popup listing
// the services of the focused carrier from an array that lives as long as the popup. Across an UP
// or DOWN key the viewport is locked in the decision call and unlocked in the key event that
// follows.
ORXGFX_DlgTimerRec* hTSInfoTimerID = nullptr;
// Set when the screen opens and on each focus move, and cleared by the tick that does the tuning.
// Several moves between two ticks therefore lead to one tune, on the row focused by then.
u32 gui4TSInfoRetune = 0;
// Owned here: ORXAPP_TP_SERLST_Fill_Details allocates it and FreeServices releases it.
// gui2TotalNoService is its length, and the popup's cell handler checks pointer and length before
// reading.
ORXDB_ServiceInfo* gpstTpServices = nullptr;
u16 gui2TotalNoService = 0;

namespace {

constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
constexpr ORXGFX_Rect kPopupRect = {130, 118, 466, 194};
// Encloses the popup, with 14 pixels above and to the left of it. It reaches down to y 356, past
// the popup's end at 312, to make room for the help line at 319.
constexpr ORXGFX_Rect kPopupFrame = {116, 104, 500, 252};
constexpr ORXGFX_Rect kTotalsRect = {68, 372, 360, 20};
constexpr ORXGFX_Rect kCarrierRect = {450, 40, 186, 50};
constexpr ORXGFX_Rect kBerRect = {549, 372, 100, 20}, kMerRect = {549, 406, 100, 20}, kLevelRect = {549, 440, 100, 20};
constexpr u16 kColumnWidths[6] = {50, 114, 114, 114, 89, 89};
constexpr u16 kPopupWidths[4] = {60, 308, 60, 30};
constexpr u32 kScrollThumb = 0xFAB6B0F8u;
constexpr u32 kFrameColour = 0xFF48474Bu;
constexpr u32 kStrHeader = 641, kStrServiceList = 642, kStrTv = 643, kStrRadio = 39, kStrSno = 75;
constexpr ORXAPP_GdiPosition kPopupAt = {200, 290, 0, 0};
// Keeps the low 14 bits of the stored number and drops the two above: 0xC065 becomes 0x0065, shown
// as 0101.
constexpr u16 kLcnMask = 0x3FFF;

// The first four keep the background under a changing text, so that a new value can be drawn
// without traces of the old one. They are captured once while the screen is drawn and freed on its
// exit.
ORXGFX_SavedImg* hTpBerImage = ORXGFX_NO_SAVED;
ORXGFX_SavedImg* hTpMerImage = ORXGFX_NO_SAVED;
ORXGFX_SavedImg* hTpStrImage = ORXGFX_NO_SAVED;
ORXGFX_SavedImg* hTpCurInfoImage = ORXGFX_NO_SAVED;
ORXGFX_SavedImg* hTpPopupImage = ORXGFX_NO_SAVED;

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

void Draw(const char* text, const ORXGFX_Rect& rect, u32 flags) {
    const u8* bytes = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, Font17(), bytes, &rect, ORXGENUI_WHITE, 0, flags, ORXGFX_GetTextLength(bytes));
}

void DrawLabel(u32 id, const ORXGFX_Rect& rect) { Draw(ORXAPP_GetStringByID(id), rect, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER); }

// Frees an earlier capture before taking the new one, so repeated calls do not leak. A failed
// capture is stored as ORXGFX_NO_SAVED, the one value the other helpers test.
void Save(ORXGFX_SavedImg** saved, const ORXGFX_Rect& rect) {
    if (*saved != ORXGFX_NO_SAVED) ORXGFX_FreeImage(*saved);
    ORXGFX_SavedImg* image = ORXGFX_GetImage(hVpHandle, &rect, 0, 0);
    *saved = image ? image : ORXGFX_NO_SAVED;
}

void Free(ORXGFX_SavedImg** saved) {
    if (*saved != ORXGFX_NO_SAVED) ORXGFX_FreeImage(*saved);
    *saved = ORXGFX_NO_SAVED;
}

// Restores the empty background and then draws the text; otherwise a shorter value would leave
// digits of the longer one standing. The image is not freed, since the next update needs it again.
void DrawValue(ORXGFX_SavedImg* saved, const ORXGFX_Rect& rect, const char* text, u32 flags) {
    if (saved != ORXGFX_NO_SAVED) ORXGFX_PutImage(hVpHandle, saved, rect.x, rect.y);
    Draw(text, rect, flags);
}

// The row is in the upper 16 bits of the packed position, and 0xFFFFFFFF means no selection. That
// case is read as row 0, so callers get a row number in either case.
u16 FocusedRow(ORXGFX_Dlg* dlg) {
    const u32 packed = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, ORXAPP_TSINFO_LIST_ID));
    return packed == 0xFFFFFFFFu ? 0 : static_cast<u16>(packed >> 16);
}

// Zeroed first, so a row for which the lookup delivers nothing comes back with frequency and
// symbol rate 0. The cell handler recognises an empty row by that.
ORXDB_TransponderInfo Carrier(u16 row) {
    ORXDB_TransponderInfo tp;
    memset(&tp, 0, sizeof tp);
    ORXFUN_GetCarrierInfoByTPIndex(&tp, row);
    return tp;
}

bool CreateBar(ORXGFX_Dlg* dlg, u16 id, i32 y) {
    ORXGFX_CntrlDesc d;
    memset(&d, 0, sizeof d);
    d.ui2Id = id;
    d.ui4Style = 0x00084000u;
    // Relative to the dialog, unlike the labels, which are drawn in screen coordinates. The bar at
    // y 385 appears at 385 + 24 = 409, beside the label drawn at 406.
    d.stRect = {148, y, 120, 14};
    d.ui4DrawMode = 1;
    d.ui4BorderColour = kFrameColour;
    d.ui1BorderWidth = 1;
    d.pstFont = Font17();
    d.ui4TextColour = ORXGENUI_WHITE;
    d.stProg.ui4BarBgColour = ORXGENUI_BLACK;
    d.stProg.ui4FillColour = 0xFF800000u;
    d.stProg.ui2Maximum = 100;
    return ORXGFX_CreateProgBar(dlg, &d) != ORXGFX_NO_CNTRL;
}

bool CreateControls(ORXGFX_Dlg* dlg) {
    // The scroll bar has to exist before the list, because the list description takes it as an
    // argument.
    ORXGFX_Cntrl* bar = ORXAPP_MENU_CreateScrollBar(dlg, ORXAPP_TSINFO_SCROLL_ID, 6, kScrollThumb);
    ORXGFX_CntrlDesc d = ORXAPP_MENU_ServiceListDesc(ORXAPP_TSINFO_LIST_ID, {18, 130, 582, 194}, 6, kColumnWidths,
                                                     ORXAPP_TSINFO_DialogServiceListVirtualHandler, bar);
    d.ui4Style = 0x09901091u;
    d.ui4BorderColour = kFrameColour;
    d.pstFont = Font17();
    d.stList.ui2RowHeight = 36;
    d.stList.ui1RowGap = 1;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    if (list == ORXGFX_NO_CNTRL) return false;
    u16 count = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&count);
    // The list holds no texts of its own. It is told the number of carriers here and gets each
    // cell from ORXAPP_TSINFO_DialogServiceListVirtualHandler.
    ORXGFX_SetNoOfVirtItems(list, count);
    return CreateBar(dlg, ORXAPP_TSINFO_STRENGTH_BAR_ID, 385) && CreateBar(dlg, ORXAPP_TSINFO_QUALITY_BAR_ID, 419);
}

void DrawColumnTitles() {
    const u32 titles[6] = {kStrSno, ORXSTR_FREQUENCY, ORXSTR_SYMBOL_RATE, ORXSTR_MODULATION, kStrTv, kStrRadio};
    // The list's x of 18 plus the dialog's 50 gives 68, so the titles stand above their columns.
    // They share kColumnWidths with the list, and the 2 added per column is the gap between
    // titles.
    i32 x = 68;
    for (u32 i = 0; i < 6; ++i) {
        const ORXGFX_Rect cell = {x, 111, kColumnWidths[i], 36};
        ORXGFX_DrawImage(guacNewNFFocusIcon, hVpHandle, &cell, ORXGFX_IMG_NINE, 20);
        Draw(ORXAPP_GetStringByID(titles[i]), cell, ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER);
        x += kColumnWidths[i] + 2;
    }
}

void DrawHelpBar() {
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, guacOKIcon, guacExitIcon, guacBackIcon};
    const u16 labels[] = {0, kStrServiceList, 0, 0};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), 0, 0, 5, 20, 4);
}

// Keeps the remote control disabled while the work runs. The work must return normally, as the
// keys are enabled again after it.
void WithRemoteOff(ORXGFX_Dlg* dlg, void (*work)(ORXGFX_Dlg*)) {
    ORX_IRRX_DisableRCUKey();
    work(dlg);
    ORX_IRRX_EnableRCUKey();
}

// The parameter is read before the deletion because the dialog may not be used after it. When it
// is non-zero, the screen is cleared and the banner for a locked service is drawn.
void Close(ORXGFX_Dlg* dlg) {
    const bool clear = ORXGFX_GetDlgUserParam(dlg) != 0;
    ORXGFX_DeleteDialog(dlg, 0, 0);
    if (!clear) return;
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_DrawChanbanForLockedService();
}

// Resets the pointer after freeing, so calling it with nothing allocated or twice in a row does no
// harm.
void FreeServices() {
    if (gpstTpServices) ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, gpstTpServices);
    gpstTpServices = nullptr;
}

u32 PopupHookImpl(ORXGFX_Dlg* dlg, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        // First half of a pair: the viewport is locked before the list handles the key, and the
        // key event below unlocks it. Both sides must test the same keys, or the lock is left held
        // or released once too often.
        if (event == ORXGFX_CLASS_KEY_DOWN && (param == ORX_VK_KEY_UP || param == ORX_VK_KEY_DOWN)) ORXGEN_LockVp(hVpHandle);
        return 0;
    }
    if (event == ORXGFX_EVT_KEY_DOWN) {
        if (param == ORX_VK_KEY_UP || param == ORX_VK_KEY_DOWN) ORXGEN_UnLockVp(hVpHandle, nullptr);
        else if (param == ORX_VK_KEY_BACK || param == ORX_VK_KEY_EXIT) ORXGFX_DeleteDialog(dlg, 0, ORX_VK_KEY_EXIT);
    } else if (event == ORXGFX_EVT_EXIT) {
        // The exit event is the popup's one place for freeing the array, whichever key or call
        // closed it.
        FreeServices();
    }
    return 0;
}

// Both the carrier screen and its service popup list what the database holds: with nothing
// stored they show why and stay closed.
ORXGFX_Dlg* OpenUnlessDatabaseEmpty(u16 id, ORXGFX_Rect rect, u32 userParam, ORXGFX_DlgHook hook) {
    if (ORXFUN_IsDataBaseEmpty()) {
        ORXAPP_GDI_DrawGDIMessage(&kPopupAt, ORXSTR_DATABASE_EMPTY);
        ORXAPP_GDI_EraseGDIMessage(1);
        return nullptr;
    }
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = id;
    desc.stRect = rect;
    desc.ui4DrawMode = 1;
    desc.ui4UserParam = userParam;
    desc.pstFont = Font17();
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, hook);
    // Folds the two forms of failure into null, so callers need a single test.
    return dlg == ORXGFX_NO_DLG ? nullptr : dlg;
}

}  // namespace

extern "C" {

u32 ORXAPP_TSINFO_Dialog(u32 clearOnLeave) {
    ORXGFX_Dlg* dlg = OpenUnlessDatabaseEmpty(ORXDLG_TRANSPONDER_INFO, kDialogRect, clearOnLeave, ORXAPP_TSINFO_DialogHook);
    if (!dlg) return 1;
    if (!CreateControls(dlg)) return 1;
    // From here the screen tunes by itself, so the no-signal process, the database and, further
    // down, the decoding of the current service are stopped. ORXAPP_TSINFO_DialogExitHandling
    // reverses these steps, and one added here needs its counterpart there.
    ORXFUN_SetNoSignalBackgroundProcessFlag(0);
    DBIF_StopDatabase();
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    ORXAPP_TSINFO_DialogGDIHandling(dlg);
    ORXFUN_StopServiceDecoding(0);
    ORXGFX_DrawDialog(dlg);
    // Makes the first tick tune the focused carrier again, now that decoding has been stopped; the
    // drawing above tuned it once before that.
    gui4TSInfoRetune = 1;
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    hTSInfoTimerID = ORXGFX_TimerCreate(dlg, ORXAPP_TSINFO_TICK_MS);
    ORXGFX_TimerStart(hTSInfoTimerID);
    return 0;
}

u32 ORXAPP_TSINFO_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_TSINFO_DialogDecisionHandler(dlg, static_cast<u32>(param), event);
    ORXAPP_TSINFO_DialogMessageHandling(dlg, id, param, value, event);
    return 0;
}

// Disables the remote and locks the viewport before the list moves its focus.
// ORXAPP_TSINFO_DialogVirtualKeyHandling undoes both in reverse order for the same two keys.
u32 ORXAPP_TSINFO_DialogDecisionHandler(ORXGFX_Dlg*, u32 key, u32 event) {
    if (event == ORXGFX_CLASS_KEY_DOWN && (key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN)) {
        ORX_IRRX_DisableRCUKey();
        ORXGEN_LockVp(hVpHandle);
    }
    return 0;
}

void ORXAPP_TSINFO_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u16, u32 key) {
    if (key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN) {
        ORXAPP_TSINFO_DialogKeydownHandling(dlg);
        ORXGEN_UnLockVp(hVpHandle, nullptr);
        ORX_IRRX_EnableRCUKey();
    } else if (key == ORX_VK_KEY_OK) {
        ORXAPP_TS_DialogSelectKeyHandling(dlg);
    } else if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) {
        Close(dlg);
    }
}

void ORXAPP_TS_DialogSelectKeyHandling(ORXGFX_Dlg* dlg) {
    Save(&hTpPopupImage, kPopupFrame);
    // A carrier without stored services gets a message instead of an empty popup. The timer is
    // still running at this point, so the readings go on being refreshed.
    if (Carrier(FocusedRow(dlg)).ui2StoredServices == 0) {
        ORXAPP_GDI_DrawGDIMessage(&kPopupAt, ORXSTR_SERVICE_NOT_AVAILABLE);
        ORXAPP_GDI_EraseGDIMessage(1);
        return;
    }
    // Stopped before the popup opens; a later tick would draw signal values while it is on the
    // screen.
    ORXGFX_TimerStop(hTSInfoTimerID);
    ORXAPP_TP_POPUP_SERLST_Dialog(dlg);
}

void ORXAPP_TSINFO_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    switch (event) {
        case ORXGFX_EVT_TIMER:
            // The timer event names its timer, and ticks of any other are ignored.
            if (param == reinterpret_cast<uintptr_t>(hTSInfoTimerID)) ORXAPP_TSINFO_DialogTimerMessageHandling(dlg, static_cast<u32>(value));
            return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_TSINFO_DialogVirtualKeyHandling(dlg, id, static_cast<u32>(param)); return;
        case ORXGFX_EVT_EXIT: ORXAPP_TSINFO_DialogExitHandling(dlg, 0); return;
        default: return;
    }
}

// A pending retune takes precedence over a plain refresh and covers it, since tuning ends by
// updating the same readings. Without one, the readings are renewed when the tick number is a
// multiple of ORXAPP_TSINFO_REFRESH_TICKS.
void ORXAPP_TSINFO_DialogTimerMessageHandling(ORXGFX_Dlg* dlg, u32 tick) {
    if (gui4TSInfoRetune) {
        // Cleared before the work, so a request made while tuning is kept for the next tick.
        gui4TSInfoRetune = 0;
        WithRemoteOff(dlg, ORXAPP_TSINFO_DialogUpdateSignalUIParams);
    } else if (tick % ORXAPP_TSINFO_REFRESH_TICKS == 0) {
        WithRemoteOff(dlg, ORXAPP_TSInfoUpdateSignalStregthAndQuality);
    }
}

// Called with 0 for the exit event, which does the real clean-up. A non-zero value just closes the
// dialog and leaves the clean-up to that event.
void ORXAPP_TSINFO_DialogExitHandling(ORXGFX_Dlg* dlg, u32 byKey) {
    if (byKey) {
        Close(dlg);
        return;
    }
    // The timer is stopped first, so no tick retunes the front end while the database and the
    // service are being started again.
    ORXGFX_TimerStop(hTSInfoTimerID);
    ORX_IRRX_DisableRCUKey();
    DBIF_StartDatabase();
    ORXFUN_StartAudioVideo(0, 0, 0);
    ORXFUN_SetNoSignalBackgroundProcessFlag(1);
    ORX_IRRX_EnableRCUKey();
    hTSInfoTimerID = nullptr;
    ORXGFX_SavedImg** const saved[] = {&hTpBerImage, &hTpMerImage, &hTpStrImage, &hTpCurInfoImage, &hTpPopupImage};
    for (ORXGFX_SavedImg** image : saved) Free(image);
}

void ORXAPP_TSINFO_TotalsLine(char* out, u32 size) {
    u16 tps = 0, tv = 0, radio = 0;
    ORXDB_GetTotalNoOfDigitalTransponder(&tps);
    ORXDB_GetTotalNoOfTVServices(&tv);
    ORXDB_GetTotalNoOfRadioServices(&radio);
    snprintf(out, size, "Total   TS   :   %d,   TV   :   %d,   Radio   :   %d", tps, tv, radio);
}

void ORXAPP_TSINFO_DialogGDIHandling(ORXGFX_Dlg* dlg) {
    ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(kStrHeader)), nullptr,
                                    ORXGENUI_WHITE, nullptr);
    DrawColumnTitles();
    DrawHelpBar();
    DrawLabel(170, {68, 406, 130, 20});
    DrawLabel(171, {68, 440, 130, 20});
    char totals[96];
    ORXAPP_TSINFO_TotalsLine(totals, sizeof totals);
    Draw(totals, kTotalsRect, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
    DrawLabel(82, {415, 372, 120, 20});
    DrawLabel(83, {415, 406, 120, 20});
    DrawLabel(170, {415, 440, 120, 20});
    // Captured after the background and the labels are down but before the first value is drawn.
    // Taken later, the images would contain old digits and bring them back with each update.
    Save(&hTpBerImage, kBerRect);
    Save(&hTpMerImage, kMerRect);
    Save(&hTpStrImage, kLevelRect);
    Save(&hTpCurInfoImage, kCarrierRect);
    ORXAPP_TSINFO_DialogUpdateSignalUIParams(dlg);
}

// Shows the focused carrier as frequency/symbol rate/modulation, tunes to it and then reads the
// signal. The lock is taken again inside the refresh, and a third level is held while the screen
// opens, so it must nest and each lock needs its own unlock.
void ORXAPP_TSINFO_DialogUpdateSignalUIParams(ORXGFX_Dlg* dlg) {
    const ORXDB_TransponderInfo tp = Carrier(FocusedRow(dlg));
    ORXGEN_LockVp(hVpHandle);
    char line[64];
    snprintf(line, sizeof line, "%u/%u/%s", static_cast<unsigned>(tp.ui4Frequency), static_cast<unsigned>(tp.ui4SymbolRate),
             ORXFUN_GetModulationString(tp.ui1Modulation));
    DrawValue(hTpCurInfoImage, kCarrierRect, line, ORXGFX_TXT_RIGHT | ORXGFX_TXT_VCENTER);
    const ORXAPP_AutoScanParams request = {0, 0, tp.ui4Frequency, tp.ui4SymbolRate, tp.ui1Modulation};
    ORXFUN_DoManualScanForSignalStrength(&request);
    ORXAPP_TSInfoUpdateSignalStregthAndQuality(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_TSInfoUpdateSignalStregthAndQuality(ORXGFX_Dlg* dlg) {
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_UpdateSignalStrengthUIParams(dlg, ORXAPP_TSINFO_STRENGTH_BAR_ID);
    ORXGENUI_UpdateSignalQualityUIParams(dlg, ORXAPP_TSINFO_QUALITY_BAR_ID);
    ORXDEMOD_TuneParams status;
    // Zeroed so that a status call that fills nothing yields zeros rather than leftovers from the
    // stack.
    memset(&status, 0, sizeof status);
    ORXDEMOD_GetStatus(0, &status);
    char text[32];
    ORXAPP_SIGLEVEL_FormatBer(status.aui4Ber, text, sizeof text);
    DrawValue(hTpBerImage, kBerRect, text, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
    snprintf(text, sizeof text, ": %u dB", static_cast<unsigned>(status.ui4Snr));
    DrawValue(hTpMerImage, kMerRect, text, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
    snprintf(text, sizeof text, ": %u dBuV", static_cast<unsigned>(status.ui4RawStrength));
    DrawValue(hTpStrImage, kLevelRect, text, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// Leaves the tuning to the timer because this runs with the viewport locked and the remote
// disabled, and both should be released soon.
void ORXAPP_TSINFO_DialogKeydownHandling(ORXGFX_Dlg*) {
    gui4TSInfoRetune = 1;
    ORXGFX_ResetTimer(hTSInfoTimerID);
}

// Supplies one cell at a time and looks the carrier up anew for each, so the list shows what the
// database holds at that moment. Text and flags are set before the empty-row test, which leaves
// such a row blank instead of with old content.
u32 ORXAPP_TSINFO_DialogServiceListVirtualHandler(ORXGFX_Dlg*, u16 id, u32 row, u32 column, u32, u32,
                                                  ORXGFX_VirtCell* cell) {
    if (id != ORXAPP_TSINFO_LIST_ID || !cell) return 0;
    const ORXDB_TransponderInfo tp = Carrier(static_cast<u16>(row));
    char* text = reinterpret_cast<char*>(cell->aui1Text);
    const u32 size = sizeof cell->aui1Text;
    text[0] = '\0';
    cell->ui4Flags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
    if (tp.ui4Frequency == 0 && tp.ui4SymbolRate == 0) return 0;
    switch (column) {
        // Numbering for the user starts at 1, while `row` starts at 0. The next two columns are
        // padded with zeros to a fixed width: 47400 is shown as 047400.
        case 0: snprintf(text, size, "%u", row + 1); break;
        case 1: snprintf(text, size, "%06u", static_cast<unsigned>(tp.ui4Frequency)); break;
        case 2: snprintf(text, size, "%04u", static_cast<unsigned>(tp.ui4SymbolRate)); break;
        case 3: snprintf(text, size, "%s", ORXFUN_GetModulationString(tp.ui1Modulation)); break;
        case 4: snprintf(text, size, "%u", static_cast<unsigned>(tp.ui2TvServices)); break;
        case 5: snprintf(text, size, "%u", static_cast<unsigned>(tp.ui2RadioServices)); break;
        default: break;
    }
    return 0;
}

// Returns 0 with the popup open and 1 otherwise. The array is filled before anything is drawn, so
// a failure closes the popup again and shows a message in its place.
u32 ORXAPP_TP_POPUP_SERLST_Dialog(ORXGFX_Dlg* screen) {
    ORXGFX_Dlg* dlg =
        OpenUnlessDatabaseEmpty(ORXDLG_TRANSPONDER_SERVICE_POPUP, kPopupRect, 0, ORXAPP_TP_POPUP_SERLIST_DialogHook);
    if (!dlg) return 1;
    ORXGFX_Cntrl* bar = ORXAPP_MENU_CreateScrollBar(dlg, ORXAPP_TP_SERLST_SCROLL_ID, 6, kScrollThumb);
    ORXGFX_CntrlDesc d = ORXAPP_MENU_ServiceListDesc(ORXAPP_TP_SERLST_LIST_ID, {0, 0, 466, 194}, 4, kPopupWidths,
                                                     ORXAPP_TP_SERLST_DialogServiceListVirtualHandler, bar);
    d.ui4Style = 0x19901091u;
    d.pstFont = Font17();
    d.stList.ui2RowHeight = 36;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    ORXGFX_TimerStop(hTSInfoTimerID);
    // The row is read from the carrier screen's list, not from the popup's. The list is tested
    // first because filling it hands its handle on.
    if (list == ORXGFX_NO_CNTRL || ORXAPP_TP_SERLST_Fill_Details(FocusedRow(screen), list) != 0) {
        ORXGFX_CloseDialog(dlg, 0);
        ORXAPP_GDI_DrawGDIMessage(&kPopupAt, ORXSTR_SERVICE_NOT_AVAILABLE);
        ORXAPP_GDI_EraseGDIMessage(1);
        return 1;
    }
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawRectangleWithIconBorder(&kPopupFrame, guacNewNFFocusIcon, 0, ORXGENUI_BLACK, 4, 1);
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, guacExitIcon, guacBackIcon};
    const u16 labels[] = {0, 0, 0};
    const ORXGFX_Rect help = {130, 319, 466, 30};
    ORXGENUI_DrawHelpInfo(&help, icons, labels, Font17(), 0, 0, 5, 20, 3);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 0;
}

u32 ORXAPP_TP_POPUP_SERLIST_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    return PopupHookImpl(dlg, param, value, event);
}

// Collects the services of the carrier in `row` into a new array and tells the list how many there
// are. Returns 1 without a list when the carrier has no services or memory runs out; the pointer
// is null in both cases.
u32 ORXAPP_TP_SERLST_Fill_Details(u16 row, ORXGFX_Cntrl* list) {
    const ORXDB_TransponderInfo tp = Carrier(row);
    u16 index = 0;
    ORXDB_TransponderInfo found;
    // The database index is looked up by frequency and then gives the position of the carrier's
    // first service. The row on the screen is not used as that index.
    ORXDB_GetTransponderInfoFromFrequency(0, tp.ui4Frequency, &index, &found);
    const u16 first = ORXDBMGR_GetTpServStrtIndex(0, index);
    FreeServices();
    gui2TotalNoService = tp.ui2StoredServices;
    if (gui2TotalNoService == 0) return 1;
    gpstTpServices = static_cast<ORXDB_ServiceInfo*>(ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, gui2TotalNoService * sizeof(ORXDB_ServiceInfo)));
    if (!gpstTpServices) return 1;
    // An entry that the build below does not fill then has an empty name and number 0.
    memset(gpstTpServices, 0, gui2TotalNoService * sizeof(ORXDB_ServiceInfo));
    ORXDB_BuildCarrierModeList(gpstTpServices, gui2TotalNoService, first);
    // Set last, once the array is complete, since the list draws its cells from it.
    ORXGFX_SetNoOfVirtItems(list, gui2TotalNoService);
    return 0;
}

u32 ORXAPP_TP_SERLST_DialogServiceListVirtualHandler(ORXGFX_Dlg*, u16 id, u32 row, u32 column, u32, u32,
                                                     ORXGFX_VirtCell* cell) {
    // Covers a list that asks for cells before the array exists or after it was freed, and a row
    // beyond its length. The cell is left untouched then.
    if (id != ORXAPP_TP_SERLST_LIST_ID || !cell || !gpstTpServices || row >= gui2TotalNoService) return 0;
    const ORXDB_ServiceInfo& svc = gpstTpServices[row];
    char* text = reinterpret_cast<char*>(cell->aui1Text);
    const u32 size = sizeof cell->aui1Text;
    text[0] = '\0';
    cell->ui4Flags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
    switch (column) {
        case 0: snprintf(text, size, "%04u", static_cast<unsigned>(svc.ui2Lcn & kLcnMask)); break;
        case 1:
            ORXAPP_MENU_CopyServiceName(svc.acName, cell);
            cell->ui4Flags = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
            break;
        // Class 0 is television and 1 is radio; any other class leaves the column empty.
        case 2: snprintf(text, size, "%s", svc.ui1ServiceClass == 0 ? "TV" : svc.ui1ServiceClass == 1 ? "Radio" : ""); break;
        case 3: cell->pstImage = (svc.ui1Flags62 & ORXDB_SVC_FLAG_SCRAMBLED) ? guacScrambledIcon : nullptr; break;
        default: break;
    }
    return 0;
}

}  // extern "C"
