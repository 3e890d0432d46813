// The PIN box (dialog 98): the modal four-digit entry that guards locked services, the menu
// lock and the protected menu rows. The picture shows through its middle; four position icons
// stand for the digits, so no digit is ever drawn, traced or kept outside the edit field.
// UI task only.
#ifndef ORX_SCREENS_MENUS_PIN_BOX_H
#define ORX_SCREENS_MENUS_PIN_BOX_H

#include "gfx/dialog.h"

// The dialog's user parameter: lives on the caller's stack for the modal wait.
struct ORXAPP_PASSWORD_Params {
    u32 ui4ClearOnClose;
    u32 ui4X;
    u32 ui4Y;
    u32 ui4Width;
    u32 ui4Height;
};
static_assert(sizeof(ORXAPP_PASSWORD_Params) == 20, "ORXAPP_PASSWORD_Params size");

#define ORXAPP_PASSWORD_EDIT_ID 99
#define ORXAPP_PASSWORD_VALID 1u
#define ORXAPP_PASSWORD_NOT_OPENED 0u
#define ORXAPP_PASSWORD_DIGITS 4u

#ifdef __cplusplus
extern "C" {
#endif

// VALID when the user PIN or the master PIN was entered, or at once when the channel lock is
// Off and `force` is 0; otherwise the key that closed the box; NOT_OPENED when a box is already
// open. `position` is null or gives x and y (each used when nonzero; width and height are not
// read). `clearOnClose` is handed to the framework's delete when the box closes.
u32 ORXAPP_PASSWORD_Dialog(u32 clearOnClose, const ORXGFX_Rect* position, u32 force);

// The screen's functions, called through the hook.
u32 ORXAPP_PASSWORD_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event);
// Before the edit field sees a key: LEFT, RIGHT and every key-up are consumed (1).
u32 ORXAPP_PASSWORD_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass);
// The closing keys: 1 when `key` closed the box.
u32 ORXAPP_PASSWORD_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
// Events other than the decision call.
void ORXAPP_PASSWORD_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, uintptr_t value, u32 event);
// A digit fills its position; the key that arrives on the fourth position (`cursor` 3, as it was
// before the key) checks the entry.
void ORXAPP_PASSWORD_DialogKeyDownHandling(ORXGFX_Dlg* dlg, u32 key, u32 cursor);
// The prompt "Input Password" over the screen saved under it at the first drawing.
void ORXAPP_PASSWORD_DialogGDIHandling(ORXGFX_Dlg* dlg);
// With `all` the four positions empty, else position `index` (0..3) filled.
void ORXAPP_PASSWORD_DialogDrawPasswordIcons(ORXGFX_Dlg* dlg, u32 index, u32 all);
// "WRONG Password " for two seconds with the remote refused, then an empty entry again.
void ORXAPP_PASSWORD_DialogDrawWrongPinMessage(ORXGFX_Dlg* dlg);
// Fills `rect`, or the whole screen for null, with transparent.
void ORXGENUI_DrawPwdDialogBackground(const ORXGFX_Rect* rect);

#ifdef __cplusplus
}
#endif

#endif
