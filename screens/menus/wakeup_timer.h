// The wake-up timer screens: the timer list ("Timer Settings", dialog 66) with the service
// timers one a row, deleting one or all of them; and its popup (dialog 69) that sets a timer's
// mode, service, date, start time and duration and saves it. Recording timers are managed
// elsewhere. No menu row of this configuration opens them (ORXAPP_WKUPTIMER_Dialog is the
// entry). UI task only; the picture is stopped while the list is open.
#ifndef ORX_SCREENS_MENUS_WAKEUP_TIMER_H
#define ORX_SCREENS_MENUS_WAKEUP_TIMER_H

#include "gfx/dialog.h"

#define ORXAPP_WKUPTIMER_ENTRIES 32u
#define ORXAPP_WKUPTIMER_NAME_SIZE 256u

// One entry of the timer details (288 bytes).
struct ORXAPP_WkupTimerDetail {
    u16 ui2RepeatMode;   // 0 for an empty entry
    u16 ui2Duration;     // seconds, end - start (cut to 16 bits)
    u16 ui2Slot;         // in the timer table
    u16 ui2Spare;
    char acServiceName[ORXAPP_WKUPTIMER_NAME_SIZE];
    char acDate[12];     // "%02d/%02d/%04d" of day, month, year
    char acTime[12];     // "%02d:%02d" of hour and minute
};
static_assert(sizeof(ORXAPP_WkupTimerDetail) == 288, "ORXAPP_WkupTimerDetail size");

// Exit codes of the popup.
#define ORXAPP_WKUPPOPUP_SAVED 14u
#define ORXAPP_WKUPPOPUP_CANCELLED 138u

#ifdef __cplusplus
extern "C" {
#endif

// The details while the list is open (9,216 bytes of the application pool), null otherwise.
extern ORXAPP_WkupTimerDetail* pstTimerDetails;
// The list row whose timer the popup edits, and the mode the popup started with.
extern u32 gui4RowID;
extern u32 gui4PrevTimerMode;

// The list screen: 0, 1 when the dialog cannot be made.
u32 ORXAPP_WKUPTIMER_Dialog(void);
u32 ORXAPP_WKUPTIMER_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                u32 event);
u32 ORXAPP_WKUPTIMER_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_WKUPTIMER_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_WKUPTIMER_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, u32 event);
void ORXAPP_WKUPTIMER_DialogGDIHandling(ORXGFX_Dlg* dlg);
void ORXAPP_WKUPTIMER_DialogDrawListViewHeaderText(void);
void ORXAPP_WKUPTIMER_DialogDrawDateTime(void);
// Fills the details from the service timers of slots 0 to 31 in slot order.
void ORXAPP_WKUPTIMER_DialogCopyWakeupTimerInfo(ORXAPP_WkupTimerDetail* details);
void ORXAPP_WKUPTIMER_DialogInsertLVRows(ORXGFX_Dlg* dlg);
// The text of a cell into `out` (ORXGFX_CELL_TEXT_SIZE bytes) and its text flags.
u32 ORXAPP_WKUPTIMER_DialogGetStringForList(u32 row, u32 column, char* out);
void ORXAPP_WKUPTIMER_DialogSelectKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_WKUPTIMER_DialogDeleteTimerHandling(ORXGFX_Dlg* dlg, u32 all);
void ORXAPP_WKUPTIMER_DialogExitHandling(void);

// The popup for entry `row`, modal: 14 after a save or a deletion, 138 after BACK or EXIT
// (and when it cannot open).
u32 ORXAPP_WKUPPOPUP_Dialog(ORXAPP_WkupTimerDetail* entries, u32 row);
u32 ORXAPP_WKUPPOPUP_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                u32 event);
u32 ORXAPP_WKUPPOPUP_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_WKUPPOPUP_DialogSetfocusHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_WKUPPOPUP_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_WKUPPOPUP_DialogSelectKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_WKUPPOPUP_DialogGDIHandling(void);
// Row labels: the old row unfocused, the new one focused (arrows for the two list rows).
void ORXAPP_WKUPPOPUP_DialogLableGDIFocusHandling(u32 oldRow, u32 newRow, u32 drawOld, u32 drawNew, u32 arrows);
void ORXAPP_WKUPPOPUP_DialogLableDrawing(u32 row, u32 focused);
void ORXAPP_WKUPPOPUP_LoadDatasForControls(ORXGFX_Dlg* dlg);
void ORXAPP_WKUPPOPUP_LoadDatasFromDatabase(ORXGFX_Dlg* dlg, const ORXAPP_WkupTimerDetail* entry);
u32 ORXAPP_WKUPPOPUP_ServiceListBuildHandling(ORXGFX_Dlg* dlg);
u32 ORXAPP_WKUPPOPUP_DialogServiceListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top,
                                                    u32 reason, struct ORXGFX_VirtCell* cell);
void ORXAPP_WKUPPOPUP_DialogExitHandling(void);
void ORXAPP_WKUPPOPUP_DialogMessageHandling(ORXGFX_Dlg* dlg, u32 event);

#ifdef __cplusplus
}
#endif

#endif
