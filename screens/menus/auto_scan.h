// The automatic scan screen (dialog 4): shows a scan while the scan control runs it (the
// carrier being tuned, the TV services found, the signal quality and the progress), starts the
// scan, follows the scan notices and hands the end of the scan back to the scan control, whose
// end closes every dialog. Keys do nothing: the scan cannot be cancelled from it. UI task;
// the scan control's NIT walk also calls the two drawing entries, from this screen's own
// message handling.
#ifndef ORX_SCREENS_MENUS_AUTO_SCAN_H
#define ORX_SCREENS_MENUS_AUTO_SCAN_H

#include "app/scan_control.h"
#include "gfx/dialog.h"

#define ORXAPP_AUTOSCAN_QUALITY_BAR_ID 8
#define ORXAPP_AUTOSCAN_PROGRESS_BAR_ID 9
#define ORXAPP_AUTOSCAN_NOT_OPENED 0xFFFFFFFFu

#ifdef __cplusplus
extern "C" {
#endif

// 1 while the screen shows a NIT scan (the request's first word, 1 without a request).
extern u32 gbCalled4NITScan;

// Opens the screen and starts the scan: `request` null is a NIT scan from the home carrier.
// 0, or NOT_OPENED when the dialog cannot be created. A refused start has ended the scan
// ("Scan Failed !") and closed the screen before this returns.
u32 ORXAPP_AUTOSCAN_Dialog(const ORXAPP_AutoScanParams* request);
// The end of the scan, called by the scan control's end with 0 after success and 1 after a
// failure: queued keys and timer messages are discarded, a success is saved ("Saving, Please
// wait...") or the failure shown ("Scan Failed !") for a second, and every dialog is closed.
void ORXAPP_AUTOSCAN_DialogUIHandling(u32 failed);
// The progress bar: the carriers handled of those the NIT lists (1 for a single carrier).
void ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo(void);
// The carrier line "@: frequency / symbol rate / modulation ": with `initial` the home carrier,
// otherwise the carrier tuned last, and nothing while any of its values is 0.
void ORXAPP_AUTOSCAN_DialogDrawTuningParams(u32 initial);

// The screen's functions, called through the hook and the framework.
u32 ORXAPP_AUTOSCAN_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event);
void ORXAPP_AUTOSCAN_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, uintptr_t value, u32 event);
// The fixed texts, the service count 0, the home carrier's line and the signal quality.
void ORXAPP_AUTOSCAN_DialogGDIHandling(ORXGFX_Dlg* dlg);
// ": <TV count>" beside "TOTAL CHANNELS" (the radio count is not shown); a nonzero count also
// updates the progress.
void ORXAPP_AUTOSCAN_DialogDrawNoOfServices(ORXGFX_Dlg* dlg, u32 tvCount, u32 radioCount);
void ORXAPP_AUTOSCAN_DialogUpdateSignalUIParams(ORXGFX_Dlg* dlg);
// What the one-second timer does: the signal quality, and the scan control's check that the
// carrier being collected still makes progress (a stalled carrier goes on as a failed one).
void ORXAPP_AUTOSCAN_DialogTimerMessageHandling(ORXGFX_Dlg* dlg);
// The saved screen rectangles: taken once after the background, freed at the end or the exit.
void ORXAPP_AUTOSCAN_GetImageHandling(void);
void ORXAPP_AUTOSCAN_FreeImageHandling(void);
// 300, or the width of "Auto Tune" in the 31-pixel font + 92 when that is wider.
u32 ORXAPP_AUTOSCAN_DialogGetCarrierCountStartX(void);
// Kept without a caller: the decision call answers 0, the key call its key, the others draw
// nothing.
u32 ORXAPP_AUTOSCAN_DialogDecisionHandler(void);
u32 ORXAPP_AUTOSCAN_DialogVirtualKeyHandling(u32 key);
void ORXAPP_AUTOSCAN_DialogPaintEndHandling(void);
void ORXAPP_AUTOSCAN_DialogDrawCarrierCount(void);
void ORXAPP_AUTOSCAN_DialogDrawShadeRect(void);

#ifdef __cplusplus
}
#endif

#endif
