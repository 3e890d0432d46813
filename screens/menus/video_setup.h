// Video setup (dialog 32): brightness, contrast, colour (saturation) and hue, each 0 to 100 in a
// ring. Every change is applied to the video output at once; the settings record is saved at
// the exit only when a value differs from the one it had at opening. UI task only.
#ifndef ORX_SCREENS_MENUS_VIDEO_SETUP_H
#define ORX_SCREENS_MENUS_VIDEO_SETUP_H

#include "gfx/dialog.h"

#define ORXAPP_VIDEOSETUP_FIRST_LIST 33   // 33 brightness, 34 contrast, 35 colour, 36 hue
#define ORXAPP_VIDEOSETUP_ROWS 4
#define ORXAPP_VIDEOSETUP_MAX 100
// Screen coordinates of row 0's label and value list; rows 38 pixels apart.
#define ORXAPP_VIDEOSETUP_LABEL_X 165
#define ORXAPP_VIDEOSETUP_LIST_X 405
#define ORXAPP_VIDEOSETUP_FIRST_Y 212
#define ORXAPP_VIDEOSETUP_ROW_H 38

#ifdef __cplusplus
extern "C" {
#endif

extern u8 gui1Brightness, gui1Contrast, gui1Saturation, gui1Hue;
extern ORXGFX_Cntrl* gastVideoSetupList[ORXAPP_VIDEOSETUP_ROWS];   // ORXGFX_NO_CNTRL while closed
extern u8 gui1VideoSetupFocusRow, gui1VideoSetupPrevRow;

// Opens the screen; 0.
u32 ORXAPP_INVOKE_VIDEOSETUP_Dlg(void);
void ORXAPP_VIDEOSETUP_Dlg(void);
u32 ORXAPP_VIDEOSETUP_DlgHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                              u32 event);
// Key-down decisions: UP and DOWN move the focus (1); LEFT and RIGHT change the value and
// leave the key to the list (0).
u32 ORXAPP_VIDEOSETUP_DlgDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event);
void ORXAPP_VIDEOSETUP_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, u32 event);
// One step of the setting of list `id` (RIGHT up, LEFT down, 0..100 in a ring), then all four
// applied.
void ORXAPP_VIDEOSETUP_DlgLRKeyHandling(u16 id, u32 key);
u32 ORXAPP_VIDEOSETUP_DlgVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 first, u32 reason,
                                        ORXGFX_VirtCell* cell);
// A row label in colour state 0 or 2 (white), 3 (black), else colour 0; rows above 3 ignored.
void ORXAPP_VIDEOSETUP_UI_DrawlabelTxt(const ORXGFX_Rect* rect, u32 row, u32 state);
void ORXAPP_VIDEOSETUP_UI_Drawlabel(void);
void ORXAPP_VIDEOSETUP_UI_DrawFooter(void);
void ORXAPP_VIDEOSETUP_Dlg_ExitHandling(ORXGFX_Dlg* dlg);
// Kept without a caller: 100 options, and a save that does nothing.
u32 ORXAPP_VIDEOSETUP_GetOption(u8* count);
void ORXAPP_SaveVideoSetupInfo(void);

#ifdef __cplusplus
}
#endif

#endif
