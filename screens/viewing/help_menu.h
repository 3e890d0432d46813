// The help screen (dialog 134, "Help Menu"): seven how-to topics; OK shows a topic's page of
// instruction lines, BACK returns to the list with the same topic focused, EXIT closes. Opened
// by the dispatch's help handling, which nothing reaches in this configuration. UI task only.
#ifndef ORX_SCREENS_VIEWING_HELP_MENU_H
#define ORX_SCREENS_VIEWING_HELP_MENU_H

#include "gfx/dialog.h"

#define ORXAPP_HELPMENU_LIST_ID 135
#define ORXAPP_HELPMENU_TOPICS 7
// Page lines, screen coordinates: from y 113 (y 90 on the ten-line page), 40 apart.
#define ORXAPP_HELPMENU_LINE_X 75
#define ORXAPP_HELPMENU_FIRST_Y 113
#define ORXAPP_HELPMENU_TALL_PAGE_Y 90
#define ORXAPP_HELPMENU_LINE_STEP 40

#ifdef __cplusplus
extern "C" {
#endif

// 0 while the topic list is shown, 1 while a page is.
extern u32 gIsSecondHelpMenuActive;

// Opens the list; 0 with the list made (the dispatch's entry), 1 when it could not be made.
u32 ORXAPP_HELPMENU_Dialog(void);
u32 ORXAPP_HELPMENU_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event);
u32 ORXAPP_HELPMENU_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event);
void ORXAPP_HELPMENU_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, u32 event);
// OK on the list: the page of the topic in the high 16 bits of `value`.
void ORXAPP_HELPMENU_DialogVirtualKeyHandling(u32 key, uintptr_t value);
void ORXAPP_HELPMENU_DrawHlepStrings(uintptr_t value);
void ORXAPP_HELPMENU_DialogGDIHandling(u32 page, u32 topic);
u32 ORXAPP_HELPMENU_DialogVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 first, u32 reason,
                                         ORXGFX_VirtCell* cell);
// `byKey` 1: the dialog deleted, the screen cleared; 0 (exit event): the channel banner.
void ORXAPP_HELPMENU_DialogExitHandling(ORXGFX_Dlg* dlg, u32 byKey);
// The lines of topic `topic` (0..6), and their count; null past the last topic.
const char* const* ORXAPP_HELPMENU_PageLines(u32 topic, u32* count);

#ifdef __cplusplus
}
#endif

#endif
