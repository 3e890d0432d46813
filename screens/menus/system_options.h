// The system options screen (dialog 22, "System Options"): OSD language, LCN mode, aspect ratio,
// resolution and TV system, one list each. OK saves; BACK and EXIT ask "Do you Like To Save ?"
// first. Only the aspect ratio takes effect at once; a language change closes every dialog and
// brings up the channel banner. UI task only.
#ifndef ORX_SCREENS_MENUS_SYSTEM_OPTIONS_H
#define ORX_SCREENS_MENUS_SYSTEM_OPTIONS_H

#include "gfx/dialog.h"

#define ORXAPP_USERPROFILE_ROWS 5
#define ORXAPP_USERPROFILE_LANGUAGE_ID 23
#define ORXAPP_USERPROFILE_LCN_ID 29
#define ORXAPP_USERPROFILE_ASPECT_ID 24
#define ORXAPP_USERPROFILE_TV_SYSTEM_ID 30
#define ORXAPP_USERPROFILE_RESOLUTION_ID 31
#define ORXAPP_USERPROFILE_MAX_OPTIONS 8
// Screen coordinates: labels from x 200, lists at x 400, rows 40 pixels from y 218.
#define ORXAPP_USERPROFILE_LABEL_X 200
#define ORXAPP_USERPROFILE_LIST_X 400
#define ORXAPP_USERPROFILE_FIRST_Y 218
#define ORXAPP_USERPROFILE_ROW_H 40

#ifdef __cplusplus
extern "C" {
#endif

// The five lists in row order (ORXGFX_NO_CNTRL while closed), the focused and previous rows,
// and the TV system at opening.
extern ORXGFX_Cntrl* gastUserProfileList[ORXAPP_USERPROFILE_ROWS];
extern u32 gui4UserProfileFocusRow, gui4UserProfilePrevRow;
extern u8 bui8ntscPal;

u32 ORXAPP_INVOKE_USERPROFILE_Dlg(void);
void ORXAPP_USERPROFILE_Dlg(void);
u32 ORXAPP_USERPROFILE_DlgHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event);
u32 ORXAPP_USERPROFILE_DlgDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event);
void ORXAPP_USERPROFILE_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, u32 event);
void ORXAPP_USERPROFILE_DlgKeyHandling(ORXGFX_Dlg* dlg, u32 key);
// The option count of `row` (0 above 4) and, with fill 1, its texts into `texts`.
u32 ORXAPP_USERPROFILE_GetOption(u32 row, u32* count, const char** texts, u32 fill);
// Compares, asks (BACK and EXIT) and saves. 1 when it closed every dialog (language changed).
u32 ORXAPP_SaveUserProfileInfo(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_USERPROFILE_Dlg_ExitHandling(ORXGFX_Dlg* dlg);
void ORXAPP_USERPROFILE_Dlg_ExitMsgHandling(void);
void ORXAPP_USERPROFILE_UI_DrawFooter(void);
void ORXAPP_USERPROFILE_UI_Drawlabel(void);
// One label in colour mode 0 or 2 (white) or 3 (black).
void ORXAPP_USERPROFILE_UI_DrawlabelTxt(const ORXGFX_Rect* rect, u32 row, u32 mode);
// Kept without a key that reaches it: applies a TV system, resolution or aspect change of list
// `id` at once and saves.
void ORXAPP_USERPROFILE_DlgLRKeyHandling(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, u32 key);

#ifdef __cplusplus
}
#endif

#endif
