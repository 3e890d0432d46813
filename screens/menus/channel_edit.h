// The channel edit screen (dialog 19, "Service Edit"): the services of the current mode with
// three marks each, toggled in the functional layer's working copy: lock (RED or INFO, the PIN
// to unlock), favourite (GREEN) and skip (BLUE, every service numbered up to 150 at once, then
// closing). Leaving asks "Do you Like To Save ?" when a lock or favourite mark changed; YES
// writes the copy back and saves the database. Decoding stops while it is open. UI task only.
#ifndef ORX_SCREENS_MENUS_CHANNEL_EDIT_H
#define ORX_SCREENS_MENUS_CHANNEL_EDIT_H

#include "gfx/dialog.h"
#include "gfx/list_controls.h"

#define ORXAPP_CHANEDIT_LIST 20
#define ORXAPP_CHANEDIT_SCROLL 21
#define ORXAPP_CHANEDIT_SKIP_LIMIT 150

#ifdef __cplusplus
extern "C" {
#endif

extern u32 gbLockUnlockFlag;

// Opens the screen on the watched service: 0; 1 when nothing opened (an empty database shows
// popup 207, a list that cannot be built popup 210).
u32 ORXAPP_CHANEDIT_Dialog(void);
u32 ORXAPP_CHANEDIT_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
// Decision call: 1 consumed.
u32 ORXAPP_CHANEDIT_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event);
void ORXAPP_CHANEDIT_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key, u32 value);
void ORXAPP_CHANEDIT_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
void ORXAPP_CHANEDIT_DialogRedKeyHandling(ORXGFX_Dlg* dlg, u32 row);
void ORXAPP_CHANEDIT_DialogGreenKeyHandling(ORXGFX_Dlg* dlg, u32 row);
void ORXAPP_CHANEDIT_DialogBlueKeyHandling(ORXGFX_Dlg* dlg);
// With `close` 1 the dialog is closed first and its exit event asks and saves.
void ORXAPP_CHANEDIT_DialogExitHandling(ORXGFX_Dlg* dlg, u32 close);
void ORXAPP_CHANEDIT_DialogGDIHandling(void);
// The working list of the current mode and the list's item count: 0; 1 when it cannot be built.
u32 ORXAPP_CHANEDIT_ServiceListBuildHandling(ORXGFX_Dlg* dlg);
void ORXAPP_CHANEDIT_SetFocus4CurrentService(ORXGFX_Dlg* dlg);
u32 ORXAPP_CHANEDIT_DialogServiceListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top,
                                                    u32 reason, ORXGFX_VirtCell* cell);
// Kept without a caller; they draw nothing.
void ORXAPP_CHANEDIT_DrawListViewHeaderText(void);
void ORXAPP_CHANEDIT_DialogServiceInfoDrawing(void);

#ifdef __cplusplus
}
#endif

#endif
