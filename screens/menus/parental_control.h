// The parental control screen (dialog 42, "Parental Guidence"): the channel lock On or Off and
// the change of the user PIN (old PIN, new PIN, its confirmation). Leaving saves a changed
// channel-lock setting, which also switches the menu lock On; a new PIN is stored as soon as it
// is confirmed. Decoding stops while it is open. UI task only; no PIN is ever traced.
#ifndef ORX_SCREENS_MENUS_PARENTAL_CONTROL_H
#define ORX_SCREENS_MENUS_PARENTAL_CONTROL_H

#include "gfx/dialog.h"

#define ORXAPP_PARENTAL_CHANNEL_LOCK 43
#define ORXAPP_PARENTAL_OLD_PIN 45
#define ORXAPP_PARENTAL_NEW_PIN 46
#define ORXAPP_PARENTAL_CONFIRM_PIN 47
#define ORXAPP_PARENTAL_ROWS 4
#define ORXAPP_PARENTAL_PIN_DIGITS 4

#ifdef __cplusplus
extern "C" {
#endif

// Opens the screen on row 0 with the stored channel-lock setting; 0.
u32 ORXAPP_INVOKE_PARENTAL_CTRL_Dlg(void);
// 0, or 1 when the dialog or a row control cannot be made.
u32 ORXAPP_PARENTAL_CTRL_Dlg(void);
u32 ORXAPP_PARENTAL_CTRL_DlgHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                 u32 event);
u32 ORXAPP_PARENTAL_CTRL_DlgDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event);
void ORXAPP_PARENTAL_CTRL_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
// A key on a PIN row whose cursor stood at `value` before it.
void ORXAPP_PARENTALCTRL_DialogPasswordVerifyHandling(ORXGFX_Dlg* dlg, u32 value, u32 key, u16 id);
void ORXAPP_PARENTAL_CTRL_DlgKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_SaveParentalCtrlInfo(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_PARENTAL_CTRL_Dlg_ExitHandling(ORXGFX_Dlg* dlg);
void ORXAPP_PARENTAL_CTRL_Dlg_ExitMsgHandling(void);
// Option kind 0: 2 options, with `fill` their strings "On" and "Off". 0; 1 for another kind.
u32 ORXAPP_PARENTALCTRL_GetOption(u32 kind, u32* count, const char** strings, u32 fill);
void ORXAPP_PARENTAL_CTRL_UI_DrawLabel(void);
// Row `index`'s label in `rect`; look 0 and 2 white, 3 black.
void ORXAPP_PARENTAL_CTRL_UI_DrawLabelText(const ORXGFX_Rect* rect, u32 index, u32 look);
void ORXAPP_PARENTAL_CTRL_UI_DrawFooter(void);

#ifdef __cplusplus
}
#endif

#endif
