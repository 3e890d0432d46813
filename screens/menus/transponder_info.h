// The transponder information screen (dialog 243): every stored carrier with its tuning values
// and service counts; the focused carrier is tuned for measurement and its level, quality,
// bit-error rate, MER and level in dBuV shown, refreshed every four seconds. UP and DOWN retune
// at the next 500 ms tick where the focus rests; OK opens the popup of the carrier's services
// (dialog 248). Decoding and SI collection stop while it is open. UI task only.
#ifndef ORX_SCREENS_MENUS_TRANSPONDER_INFO_H
#define ORX_SCREENS_MENUS_TRANSPONDER_INFO_H

#include "db/records.h"
#include "gfx/dialog.h"

#define ORXAPP_TSINFO_SCROLL_ID 244
#define ORXAPP_TSINFO_LIST_ID 245
#define ORXAPP_TSINFO_STRENGTH_BAR_ID 246
#define ORXAPP_TSINFO_QUALITY_BAR_ID 247
#define ORXAPP_TP_SERLST_SCROLL_ID 249
#define ORXAPP_TP_SERLST_LIST_ID 250
#define ORXAPP_TSINFO_TICK_MS 500
#define ORXAPP_TSINFO_REFRESH_TICKS 8

#ifdef __cplusplus
extern "C" {
#endif

extern ORXGFX_DlgTimerRec* hTSInfoTimerID;   // null while none
extern u32 gui4TSInfoRetune;                  // the next tick tunes the focused carrier
extern ORXDB_ServiceInfo* gpstTpServices;     // the popup's table (application pool)
extern u16 gui2TotalNoService;

// Opens the screen; popup 207 with an empty database. `clearOnLeave` nonzero: BACK and EXIT
// also clear the screen and show the banner of a locked service.
u32 ORXAPP_TSINFO_Dialog(u32 clearOnLeave);
u32 ORXAPP_TSINFO_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                             u32 event);
u32 ORXAPP_TSINFO_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event);
void ORXAPP_TSINFO_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u16 id, u32 key);
void ORXAPP_TS_DialogSelectKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_TSINFO_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
void ORXAPP_TSINFO_DialogTimerMessageHandling(ORXGFX_Dlg* dlg, u32 tick);
// `byKey` 1: the dialog closed (with the clear-on-leave flag the screen cleared too); 0 (exit
// event): collection, decoding and no-signal processing come back.
void ORXAPP_TSINFO_DialogExitHandling(ORXGFX_Dlg* dlg, u32 byKey);
void ORXAPP_TSINFO_DialogGDIHandling(ORXGFX_Dlg* dlg);
// Tunes the focused carrier and draws its line, bars and values.
void ORXAPP_TSINFO_DialogUpdateSignalUIParams(ORXGFX_Dlg* dlg);
// The bars and values again, without tuning.
void ORXAPP_TSInfoUpdateSignalStregthAndQuality(ORXGFX_Dlg* dlg);
// Sets the retune flag and restarts the tick period.
void ORXAPP_TSINFO_DialogKeydownHandling(ORXGFX_Dlg* dlg);
u32 ORXAPP_TSINFO_DialogServiceListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 first,
                                                  u32 reason, ORXGFX_VirtCell* cell);
// The totals line.
void ORXAPP_TSINFO_TotalsLine(char* out, u32 size);

// The service popup over the screen's focused carrier.
u32 ORXAPP_TP_POPUP_SERLST_Dialog(ORXGFX_Dlg* screen);
u32 ORXAPP_TP_POPUP_SERLIST_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                       u32 event);
// Fills the table of carrier `row`'s services: 0, or 1 (no services or no memory).
u32 ORXAPP_TP_SERLST_Fill_Details(u16 row, ORXGFX_Cntrl* list);
u32 ORXAPP_TP_SERLST_DialogServiceListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 first,
                                                     u32 reason, ORXGFX_VirtCell* cell);

#ifdef __cplusplus
}
#endif

#endif
