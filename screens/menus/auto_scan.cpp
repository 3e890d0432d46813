// The automatic scan screen: its bars and texts, its answers to the scan notices and the end
// of the scan.
#include "screens/menus/auto_scan.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "db/db_facade.h"
#include "db/db_interface.h"
#include "db/records.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/dialog_timers.h"
#include "gfx/edit_controls.h"
#include "gfx/gfx_layer.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"

extern "C" {
// Nonzero walks through the carriers listed in the NIT; 0 scans a single carrier. Set at each
// opening, it decides whether a failed carrier ends the scan and what total the progress bar
// counts towards.
u32 gbCalled4NITScan = 1;
}

namespace {

// The bars are placed relative to this rectangle, the labels on the screen itself. The quality
// bar's y of 329 + 24 gives 353, its label's row, and 359 + 24 gives 383 for progress; x 180 + 50
// = 230 is where the labels end. Moving the dialog therefore means moving the labels.
constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
constexpr u32 kBarStyle = 0x00084000u;
constexpr u32 kBarFrame = 0xFF48474Bu;
constexpr u32 kGreen = 0xFF008000u;
// Only the starting maximum; the progress bar gets the number of carriers once one has been
// collected.
constexpr u16 kBarMaximum = 100;
// The screen's refresh, kept at a second whatever the time factor: a period cut to a few
// milliseconds would fill the UI task's queue whenever a step of the scan holds the task.
constexpr u32 kTimerPeriodMs = 1000;

constexpr ORXGFX_Rect kSignalLabel = {80, 353, 150, 20};
constexpr ORXGFX_Rect kProgressLabel = {80, 383, 150, 20};
constexpr ORXGFX_Rect kTotalLabel = {88, 144, 182, 60};
constexpr ORXGFX_Rect kServiceCount = {465, 144, 172, 60};
constexpr ORXGFX_Rect kCarrierLine = {422, 46, 310, 30};

// Where the saved rectangles are taken; the carrier line's is put back at the line itself.
constexpr ORXGFX_Rect kFreqInfoSource = {140, 303, 310, 30};
// Encloses kServiceCount (465 to 637 within 460 to 642), so putting this image back wipes the
// whole former number.
constexpr ORXGFX_Rect kTvCountSource = {460, 144, 182, 60};
constexpr ORXGFX_Rect kRadioCountSource = {460, 209, 182, 60};
constexpr i32 kCarrierCountY = 30, kCarrierCountWidth = 200, kCarrierCountHeight = 50;
constexpr u32 kCarrierCountMinX = 300, kCarrierCountGap = 92;

constexpr u32 kLeftMiddle = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
constexpr u32 kRightMiddle = ORXGFX_TXT_RIGHT | ORXGFX_TXT_VCENTER;
constexpr u32 kCentred = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;

// Marks "none" for handles. The value goes through uintptr_t, so with 64-bit pointers the upper
// half is zero and it differs from a pointer made from -1; compare only with these constants.
ORXGFX_DlgTimerRec* const kNoTimer = reinterpret_cast<ORXGFX_DlgTimerRec*>(static_cast<uintptr_t>(0xFFFFFFFFu));
ORXGFX_SavedImg* const kNoImage = reinterpret_cast<ORXGFX_SavedImg*>(static_cast<uintptr_t>(0xFFFFFFFFu));

// Holds a timer only after a scan has really started, which is how
// ORXAPP_AUTOSCAN_DialogUIHandling tells a running scan from a refused start.
ORXGFX_DlgTimerRec* hAutoScanTimerID = kNoTimer;
ORXGFX_SavedImg* hFreqInfoImage = kNoImage;
ORXGFX_SavedImg* hNoOfTVServiceImage = kNoImage;
ORXGFX_SavedImg* hNoOfRadioServiceImage = kNoImage;
ORXGFX_SavedImg* hCarrieCountImage = kNoImage;

ORXGFX_Font Font(u32 size) { return ORXAPP_GetFontHandleBySize(size); }

// Takes no lock itself; callers hold the viewport lock around it.
void DrawText(const char* text, const ORXGFX_Rect& rect, u32 size, u32 colour, u32 flags) {
    const u8* t = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, Font(size), t, &rect, colour, 0, flags, ORXGFX_GetTextLength(t));
}

// Looks the screen up by its id, for functions that are called without a dialog pointer.
ORXGFX_Dlg* OpenScreen() { return ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_AUTO_SCAN); }

// A bar that cannot be made does not stop the scan: callers ignore the result, and the progress
// update returns when it finds no bar.
bool CreateBar(ORXGFX_Dlg* dlg, u16 id, i32 y, u32 fillColour) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = id;
    desc.ui4Style = kBarStyle;
    desc.stRect = {180, y, 370, 18};
    desc.ui4DrawMode = 1;
    desc.ui4BorderColour = kBarFrame;
    desc.ui1BorderWidth = 1;
    desc.pstFont = Font(ORXAPP_FONT_17);
    desc.ui4TextColour = ORXGENUI_WHITE;
    desc.stProg.ui4BarBgColour = ORXGENUI_BLACK;
    desc.stProg.ui4FillColour = fillColour;
    desc.stProg.ui2Maximum = kBarMaximum;
    return ORXGFX_CreateProgBar(dlg, &desc) != ORXGFX_NO_CNTRL;
}

// Turns a failed capture into kNoImage, so users need to test for one value only.
ORXGFX_SavedImg* Save(const ORXGFX_Rect& rect) {
    ORXGFX_SavedImg* saved = ORXGFX_GetImage(hVpHandle, &rect, 0, 0);
    return saved ? saved : kNoImage;
}

// Resets the handle, so freeing again does nothing.
void Free(ORXGFX_SavedImg** image) {
    if (*image != kNoImage) ORXGFX_FreeImage(*image);
    *image = kNoImage;
}

// The order matters: background and header first, then the captures, then the dialog and its
// texts. Captured later, the images would contain the texts they are meant to erase. The functions
// called from here take the viewport lock again, so it has to nest.
void DrawBackground(ORXGFX_Dlg* dlg) {
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_SEARCHING)), nullptr,
                                    ORXGENUI_WHITE, nullptr);
    ORXAPP_AUTOSCAN_GetImageHandling();
    ORXGFX_DrawDialog(dlg);
    ORXAPP_AUTOSCAN_DialogGDIHandling(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void StartTimer(ORXGFX_Dlg* dlg) {
    // The dialog pointer may be stale by now, as the start of the scan can have closed the screen.
    if (!ORXGFX_IsDlgOpen(dlg)) return;
    ORXGFX_DlgTimerRec* timer = ORXGFX_TimerCreate(dlg, kTimerPeriodMs);
    // The handle then stays kNoTimer, and the end of the scan skips stopping it.
    if (!timer) return;
    hAutoScanTimerID = timer;
    ORXGFX_TimerStart(timer);
}

// Shows the new totals, then picks the next step. A NIT listing one carrier or none offers nothing
// beyond the one just collected, so the scan ends as a success; with two or more it goes on.
void CarrierCollected(ORXGFX_Dlg* dlg) {
    ORXDB_TransponderInfo tp;
    memset(&tp, 0, sizeof tp);
    ORXDBIF_UserTransponderInfo(&tp);
    ORXAPP_AUTOSCAN_DialogDrawNoOfServices(dlg, ORXFUN_GetTotalNumberOfTVServices(),
                                           ORXFUN_GetTotalNumberOfRadioServices());
    if (gbCalled4NITScan && ORXFUN_GetTotalNoOfCarriersinNIT() > 1) ORXFUN_StartNITScan(dlg);
    else ORXFUN_StopAutoScan(0);
}

// Reached from a scan notice and from the timer's progress check. A single-carrier scan has
// nothing left to try and ends as failed; a NIT scan counts the loss in the bar and moves on.
void CarrierFailed(ORXGFX_Dlg* dlg) {
    if (!gbCalled4NITScan) {
        ORXFUN_StopAutoScan(1);
        return;
    }
    ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo();
    ORXFUN_StartNITScan(dlg);
}

void HandleScanNotice(ORXGFX_Dlg* dlg, const APPLCOM_Msg* msg) {
    // User messages from other sources share this event and are ignored.
    if (!msg || msg->source != APPLCOM_SRC_SCAN) return;
    switch (msg->data0) {
        case ORXFUN_SCAN_NOTICE_CARRIER_DONE: CarrierCollected(dlg); return;
        case ORXFUN_SCAN_NOTICE_CARRIER_FAILED: CarrierFailed(dlg); return;
        // The network filter refused the NIT: nothing of this network may be stored.
        case ORXFUN_SCAN_NOTICE_REFUSED: ORXFUN_StopAutoScan(1); return;
        default:
            // Any other notice pushes a NIT scan forward; a single-carrier scan waits for one of
            // the results above.
            if (gbCalled4NITScan) ORXFUN_StartNITScan(dlg);
            return;
    }
}

// Closed from outside while a scan runs (standby, a wake-up action) as well as at the end of
// a scan: the scan control puts the scan state right before the collection starts again.
void HandleExit() {
    hAutoScanTimerID = kNoTimer;
    ORXFUN_AutoScanDialogExitHandling();
    // Counterpart of the DBIF_StopDatabase made when the screen opened.
    DBIF_StartDatabase();
    ORXAPP_AUTOSCAN_FreeImageHandling();
}

}  // namespace

extern "C" {

// Opens the screen, stops the database and starts the scan. It returns while the scan continues
// through notices and the timer. The answer is 0 even when the start was refused; only a dialog
// that could not be made gives ORXAPP_AUTOSCAN_NOT_OPENED.
u32 ORXAPP_AUTOSCAN_Dialog(const ORXAPP_AutoScanParams* request) {
    // Without a request the scan follows the NIT.
    gbCalled4NITScan = request ? request->ui4NITMode : 1;
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_AUTO_SCAN;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font(ORXAPP_FONT_17);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_AUTOSCAN_DialogHook);
    // Leaves before the database is stopped, because without a dialog no exit event would start it
    // again.
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORXAPP_AUTOSCAN_NOT_OPENED;
    CreateBar(dlg, ORXAPP_AUTOSCAN_QUALITY_BAR_ID, 329, kGreen);
    CreateBar(dlg, ORXAPP_AUTOSCAN_PROGRESS_BAR_ID, 359, ORXGENUI_WHITE);
    DBIF_StopDatabase();
    DrawBackground(dlg);
    ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_PLEASE_WAIT);
    const u32 started = ORXFUN_StartAutoScan(request);
    ORXAPP_GDI_EraseGDIMessage(0);
    // Replaces the default values drawn at opening with the carrier now locked. After a refused
    // start the images are already freed and this draws nothing.
    ORXAPP_AUTOSCAN_DialogDrawTuningParams(0);
    // A refused start has already ended the scan, which closed the screen.
    if (started == ORXFUN_SCAN_GOES_ON) StartTimer(dlg);
    return 0;
}

// Ends the scan on screen: stops the refresh, saves or reports failure, and closes all dialogs.
// After it the caller's dialog pointer must not be used.
void ORXAPP_AUTOSCAN_DialogUIHandling(u32 failed) {
    ORXAPP_AUTOSCAN_FreeImageHandling();
    if (hAutoScanTimerID != kNoTimer) {
        // Notices still queued belong to the finished scan and could otherwise start another step
        // of it.
        ORXFUN_DiscardQueuedMessagesAtEndOfScan();
        ORXGFX_TimerStop(hAutoScanTimerID);
    }
    if (!failed) {
        ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_SAVING_PLEASE_WAIT);
        // Has to come before the dialogs close, since the exit event starts the database again.
        ORXFUN_SaveDataBaseAfterTuningCompleted();
    } else {
        ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_SCAN_FAILED);
    }
    ORXAPP_GDI_EraseGDIMessage(1);
    ORXGFX_CloseAllDlgs(hVpHandle, 1, 0);
}

// Fills the bar with collected plus failed carriers out of the total: 5 collected and 2 failed of
// 20 show 7 of 20, while 20 and 1 of 20 stay at 20.
void ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo(void) {
    ORXGFX_Cntrl* bar = ORXGFX_GetCntrlHande(OpenScreen(), ORXAPP_AUTOSCAN_PROGRESS_BAR_ID);
    if (!bar) return;
    const u32 total = gbCalled4NITScan ? ORXFUN_GetTotalNoOfCarriersinNIT() : 1;
    const u32 collected = ORXFUN_GetNoOfCarriersCollected();
    const u32 failed = ORXFUN_GetNoOfLockFailedCarriersCollected();
    // Until the first carrier is collected the bar is left as it is, even if some have failed; a
    // total of 0 would leave it without a usable maximum.
    if (!collected || !total) return;
    // Set before the filled count, which is measured against this maximum.
    ORXGFX_SetNoOfVirtItems(bar, static_cast<u16>(total));
    // The start carrier is counted as collected even when its NIT does not list it: the bar
    // stops at full rather than refuse a count beyond its maximum.
    ORXGFX_SetFilledItems(bar, static_cast<u16>(std::min(collected + failed, total)));
}

// Nonzero `initial` shows the default carrier; 0 asks for the locked one, with the defaults as
// starting values for whatever that call does not fill in.
void ORXAPP_AUTOSCAN_DialogDrawTuningParams(u32 initial) {
    ORXFUN_CarrierInfo carrier = {ORXDVBCFUN_DefaultFreq(), ORXDVBCFUN_Defaultsymbolrate(),
                                  ORXDVBCFUN_DefaultModulation(), 0, 0};
    if (!initial) ORXFUN_GetCurrentLockedCarrierInfo(&carrier);
    // An incomplete carrier keeps the line already on screen.
    if (!carrier.ui4Frequency || !carrier.ui4SymbolRate || !carrier.ui4Modulation) return;
    // Without the background the new text would be written over the old one. This also ends late
    // calls after the images were freed.
    if (hFreqInfoImage == kNoImage) return;
    char line[64];
    snprintf(line, sizeof line, "@: %u / %u / %s ", static_cast<unsigned>(carrier.ui4Frequency),
             static_cast<unsigned>(carrier.ui4SymbolRate), ORXFUN_GetModulationString(carrier.ui4Modulation));
    ORXGEN_LockVp(hVpHandle);
    // Wipes the previous line, so a shorter text leaves no remains of a longer one.
    ORXGFX_PutImage(hVpHandle, hFreqInfoImage, kCarrierLine.x, kCarrierLine.y);
    DrawText(line, kCarrierLine, ORXAPP_FONT_17, ORXGENUI_WHITE, kCentred);
    ORXGEN_UnLockVp(hVpHandle, &kCarrierLine);
}

u32 ORXAPP_AUTOSCAN_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 is a question about a key, not an event; 0 raises no objection.
    if (value == static_cast<uintptr_t>(-1)) return 0;
    ORXAPP_AUTOSCAN_DialogMessageHandling(dlg, param, value, event);
    return 0;
}

void ORXAPP_AUTOSCAN_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t, uintptr_t value, u32 event) {
    switch (event) {
        case ORXGFX_EVT_TIMER: ORXAPP_AUTOSCAN_DialogTimerMessageHandling(dlg); return;
        // For this event the value is the address of the message, which HandleScanNotice checks
        // for null.
        case ORXGFX_EVT_USER_MSG: HandleScanNotice(dlg, reinterpret_cast<const APPLCOM_Msg*>(value)); return;
        case ORXGFX_EVT_EXIT: HandleExit(); return;
        default: return;
    }
}

// First drawing of the labels and starting values, called with the viewport locked and after the
// dialog itself, so that the texts lie on top.
void ORXAPP_AUTOSCAN_DialogGDIHandling(ORXGFX_Dlg* dlg) {
    DrawText("Signal Level", kSignalLabel, ORXAPP_FONT_17, kGreen, kLeftMiddle);
    DrawText(ORXAPP_GetStringByID(ORXSTR_PROGRESS), kProgressLabel, ORXAPP_FONT_17, ORXGENUI_WHITE, kLeftMiddle);
    DrawText(ORXAPP_GetStringByID(ORXSTR_TOTAL_CHANNELS), kTotalLabel, ORXAPP_FONT_17, ORXGENUI_WHITE, kRightMiddle);
    ORXAPP_AUTOSCAN_DialogDrawNoOfServices(dlg, 0, 0);
    ORXAPP_AUTOSCAN_DialogDrawTuningParams(1);
    ORXAPP_AUTOSCAN_DialogUpdateSignalUIParams(dlg);
}

// Draws the TV count only; the radio count merely helps decide whether the progress bar is
// refreshed.
void ORXAPP_AUTOSCAN_DialogDrawNoOfServices(ORXGFX_Dlg*, u32 tvCount, u32 radioCount) {
    char count[16];
    snprintf(count, sizeof count, ": %u", static_cast<unsigned>(tvCount));
    ORXGEN_LockVp(hVpHandle);
    if (hNoOfTVServiceImage != kNoImage) ORXGFX_PutImage(hVpHandle, hNoOfTVServiceImage, kTvCountSource.x, kTvCountSource.y);
    DrawText(count, kServiceCount, ORXAPP_FONT_31, ORXGENUI_WHITE, kLeftMiddle);
    ORXGEN_UnLockVp(hVpHandle, &kTvCountSource);
    // With both counts at 0, as at opening, the bar is not touched.
    if (tvCount || radioCount) ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo();
}

// The strength meter that the same update feeds has no bar on this screen.
void ORXAPP_AUTOSCAN_DialogUpdateSignalUIParams(ORXGFX_Dlg* dlg) {
    ORXGENUI_UpdateSignalQualityUIParams(dlg, ORXAPP_AUTOSCAN_QUALITY_BAR_ID);
}

// Runs once per timer period. The progress check comes last because a failed carrier may end the
// scan and close this dialog, after which `dlg` is no longer valid.
void ORXAPP_AUTOSCAN_DialogTimerMessageHandling(ORXGFX_Dlg* dlg) {
    ORXAPP_AUTOSCAN_DialogUpdateSignalUIParams(dlg);
    // A carrier notice that never comes (a full queue, a collection that hangs) must not leave
    // the scan waiting for ever.
    if (ORXFUN_CheckScanCarrierProgress() == ORXFUN_SCAN_NOTICE_CARRIER_FAILED) CarrierFailed(dlg);
}

// Call it with the bare background on screen, before any text is drawn. Images from an earlier
// call are released first, so they do not leak.
void ORXAPP_AUTOSCAN_GetImageHandling(void) {
    ORXAPP_AUTOSCAN_FreeImageHandling();
    hFreqInfoImage = Save(kFreqInfoSource);
    hNoOfTVServiceImage = Save(kTvCountSource);
    hNoOfRadioServiceImage = Save(kRadioCountSource);
    const ORXGFX_Rect carrierCount = {static_cast<i32>(ORXAPP_AUTOSCAN_DialogGetCarrierCountStartX()), kCarrierCountY,
                                      kCarrierCountWidth, kCarrierCountHeight};
    hCarrieCountImage = Save(carrierCount);
}

void ORXAPP_AUTOSCAN_FreeImageHandling(void) {
    Free(&hFreqInfoImage);
    Free(&hNoOfTVServiceImage);
    Free(&hNoOfRadioServiceImage);
    Free(&hCarrieCountImage);
}

// Leaves a gap of 92 pixels after the title but never starts left of 300: a title 150 wide gives
// 242 and so 300, one 250 wide gives 342.
u32 ORXAPP_AUTOSCAN_DialogGetCarrierCountStartX(void) {
    const u8* title = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_AUTO_TUNE));
    u16 width = 0, height = 0;
    ORXGFX_GetTextWidthHeight(Font(ORXAPP_FONT_31), title, &width, &height, ORXGFX_GetTextLength(title));
    return std::max<u32>(kCarrierCountMinX, width + kCarrierCountGap);
}

u32 ORXAPP_AUTOSCAN_DialogDecisionHandler(void) { return 0; }
// Hands the key back unchanged, so nothing is remapped here.
u32 ORXAPP_AUTOSCAN_DialogVirtualKeyHandling(u32 key) { return key; }
void ORXAPP_AUTOSCAN_DialogPaintEndHandling(void) {}
void ORXAPP_AUTOSCAN_DialogDrawCarrierCount(void) {}
void ORXAPP_AUTOSCAN_DialogDrawShadeRect(void) {}

}  // extern "C"
