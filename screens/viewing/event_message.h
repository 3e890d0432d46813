// The event message (dialog 133): a box across the middle of the picture stating the current
// status indication ("No Signal !!", "E 0: No service, Please tune..." and the others). It has
// no time-out; it stays until the indication is withdrawn or replaced, until UP or DOWN zaps
// away, or until the control task closes it. UI task only.
#ifndef ORX_SCREENS_VIEWING_EVENT_MESSAGE_H
#define ORX_SCREENS_VIEWING_EVENT_MESSAGE_H

#include "gfx/dialog.h"

#define ORXAPP_EVENTMSG_RECT_X 50
#define ORXAPP_EVENTMSG_RECT_Y 173
#define ORXAPP_EVENTMSG_RECT_W 620
#define ORXAPP_EVENTMSG_RECT_H 230

#ifdef __cplusplus
extern "C" {
#endif

// 1 without opening while the factory service menu is active; the id of the dialog on top
// when one is open; otherwise ORXAPP_INVOKE_EVENTMSG_Dlg's result.
u32 ORXAPP_EVENTMSG_Dlg(void);
// Creates and draws dialog 133 for the current indication (its user parameter) inside an
// update bracket: 0, or 1 when it could not be created.
u32 ORXAPP_INVOKE_EVENTMSG_Dlg(void);
// The dialog's hook: decision calls answer 0; paint, paint end, keys, status messages and
// exit go to the message handling. While the factory service menu is active, 1 for every call.
u32 ORXAPP_EVENTMSG_DlgHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                            u32 event);
void ORXAPP_EVENTMSG_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);

#ifdef __cplusplus
}
#endif

#endif
