// Direct channel entry (dialog 126): a small box at the top right in which the viewer types a
// channel number; the digits show as images and the name of the service with that number
// appears under the box as the number grows. Three seconds after the last digit, or at once on
// OK, the box switches to that service (or returns the number to a caller that only wants it).
// Modal: the caller waits in it (notifications and the application's pseudo-keys are held until
// the wait ends). UI task only.
#ifndef ORX_SCREENS_VIEWING_DIRECT_ENTRY_H
#define ORX_SCREENS_VIEWING_DIRECT_ENTRY_H

#include "gfx/dialog.h"

#define ORXAPP_DIRENTRY_EDIT 127u
#define ORXAPP_DIRENTRY_CANCELLED 138u
// The service list could not be rebuilt after a choice in the channel list.
#define ORXAPP_DIRENTRY_UNAVAILABLE 260u
#define ORXAPP_DIRENTRY_TIMEOUT_TICKS 3u

// The caller's entry record, the dialog's user parameter for the modal wait.
struct ORXAPP_DIRENTRY_Params {
    i32 x, y, width, height;
    u32 ui4CloseFlag;      // the clear flag of every close of the box
    u32 ui4SwitchFlag;     // 1 switch to the number, 0 return it
};

#ifdef __cplusplus
extern "C" {
#endif

// Opens the box with the first digit entered and waits. With the switch flag: the switch's
// result (0 switched, 13 locked service, others refused), 260 when the list cannot be rebuilt,
// 138 when cancelled; without it, the typed number. 1 when the dialog cannot be created, -1
// when its edit field cannot.
u32 ORXAPP_DIRENTRY_Dialog(const ORXGFX_Rect* position, u32 firstKey, u32 closeFlag, u32 switchFlag);
u32 ORXAPP_DIRENTRY_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event);
// Key down: `slot` is the edit cursor before the key, where a typed digit went.
void ORXAPP_DIRENTRY_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key, u32 slot);
void ORXAPP_DIRENTRY_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
// A second of the timer, or (atOnce 1) OK: commits after three seconds without a key.
void ORXAPP_DIRENTRY_DialogTimerMessageHandling(ORXGFX_Dlg* dlg, u32 atOnce);
void ORXAPP_DrawChannelNameUnderLCNNumber(ORXGFX_Dlg* dlg);
void ORXAPP_EraseChannelNameUnderLCNNumber(ORXGFX_Dlg* dlg);
// Kept without a caller.
void ORXAPP_DIRENTRY_DialogGDIHandling(ORXGFX_Dlg* dlg);
u32 ORXAPP_DIRENTRY_DialogDecisionHandler(void);

#ifdef __cplusplus
}
#endif

#endif
