// The sleep timer popup (dialog 137): "Sleep Timer" with a value from Off to 180 minutes in
// 15-minute steps over live television. OK, or five seconds without a key, applies the shown
// value through the countdown timer and closes; BACK and EXIT close without change. Opened by
// the user-process dispatch (BLUE and the timer key) with no dialog open; UI task only.
#ifndef ORX_SCREENS_MENUS_SLEEP_TIMER_H
#define ORX_SCREENS_MENUS_SLEEP_TIMER_H

#include "gfx/dialog.h"

#define ORXAPP_SLEEPTIMER_ROWS 13u
#define ORXAPP_SLEEPTIMER_IDLE_SECONDS 5u

#ifdef __cplusplus
extern "C" {
#endif

// Idle seconds since the popup opened or since its last key (a byte the direct channel entry
// shares; the two are never open together).
extern u8 gui1TimerCount;

// Opens the popup on "Off", whatever sleep time runs: 0, 1 when the dialog cannot be made.
u32 ORXAPP_SLEEPTIMER_Dialog(void);
u32 ORXAPP_SLEEPTIMER_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                 u32 event);
// The decision call: UP and DOWN are consumed (1); LEFT, RIGHT and key 156 step the value.
u32 ORXAPP_SLEEPTIMER_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_SLEEPTIMER_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_SLEEPTIMER_DialogMessageHandling(ORXGFX_Dlg* dlg, u32 event);
// Selected 1 (OK) applies at once; 0 (the one-second timer) counts an idle second first.
void ORXAPP_SLEEPTIMER_DialogSelectAndTimerHandling(ORXGFX_Dlg* dlg, u32 selected);
// Close 1 applies nothing; the dialog closes without clearing either way.
void ORXAPP_SLEEPTIMER_DialogExitHandling(ORXGFX_Dlg* dlg, u32 close);
void ORXAPP_SLEEPTIMER_DialogGDIHandling(void);
void ORXAPP_SLEEPTIMER_DialogDrawLableAndArrowIcons(void);
void ORXAPP_SLEEPTIMER_DialogLableDrawing(void);
// Row 1..12 as milliseconds (900,000 per row); 0 for row 0 or above 12.
u32 ORXAPP_SLEEPTIMER_GetActuallValueFromIndx(u32 row);

#ifdef __cplusplus
}
#endif

#endif
