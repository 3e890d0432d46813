// Channel search (dialog 114): the pieces of a screen that finds services by the beginning of
// their names, typed on an on-screen keypad. Its opening operation is empty in this
// configuration and nothing sets the search source, so no dialog 114 is ever created; the
// pieces work on whichever dialog 114 is open (tests assemble one). UI task only.
#ifndef ORX_SCREENS_VIEWING_CHANNEL_SEARCH_H
#define ORX_SCREENS_VIEWING_CHANNEL_SEARCH_H

#include "db/records.h"
#include "gfx/dialog.h"

#define ORXAPP_SEARCH_RESULT_LIST_ID 115
#define ORXAPP_SEARCH_DIGIT_ROW_ID 116
#define ORXAPP_SEARCH_TOP_ROW_ID 117
#define ORXAPP_SEARCH_MIDDLE_ROW_ID 118
#define ORXAPP_SEARCH_BOTTOM_ROW_ID 119
#define ORXAPP_SEARCH_COMMAND_ROW_ID 120
#define ORXAPP_SEARCH_SCROLL_ID 122
#define ORXAPP_SEARCH_EDIT_ID 123
// The search text: at most 27 characters and the cursor mark.
#define ORXAPP_SEARCH_MAX_CHARS 27
#define ORXAPP_SEARCH_TEXT_SIZE 28
#define ORXAPP_SEARCH_MARK '|'
// SetEditBoxText modes.
#define ORXAPP_SEARCH_APPEND 0u
#define ORXAPP_SEARCH_ERASE 2u
// Columns of the command row.
#define ORXAPP_SEARCH_SPACE_KEY 0u
#define ORXAPP_SEARCH_CAPS_KEY 1u
#define ORXAPP_SEARCH_ERASE_KEY 2u

struct ORXAPP_SearchState {
    ORXDB_ServiceInfo* pstResults;        // application pool; null when none
    u16 ui2Count;
    const ORXDB_ServiceInfo* pstSource;   // the records searched; set nowhere in this system
    u32 ui4Caps;
    u16 ui2RememberedFocus;               // 0: none
    char acText[ORXAPP_SEARCH_TEXT_SIZE + 1];   // "" while the placeholder shows
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXAPP_SearchState gstSearchState;
extern ORXGFX_SavedImg* ghHelpInfoImage;

// Empty in this configuration; 0.
u32 ORXAPP_SEARCH_Dialog(void);
u32 ORXAPP_SEARCH_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                             u32 event);
// While the result list has the focus and no results, every key is consumed (1).
u32 ORXAPP_SEARCH_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event);
void ORXAPP_SEARCH_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
void ORXAPP_SEARCH_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
// The key `column` of keypad row `row` (116..120) as the keypad shows it now; "" past the row.
const char* ORXAPP_SEARCH_KeyText(u16 row, u32 column);
u32 ORXAPP_SEARCH_DialogKeyPadVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 first, u32 reason,
                                             ORXGFX_VirtCell* cell);
u32 ORXAPP_SEARCH_DialogServiceListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 first,
                                                  u32 reason, ORXGFX_VirtCell* cell);
// Presses the focused key of keypad row `row`.
void ORXAPP_SEARCH_EditPadTextDraw(ORXGFX_Dlg* dlg, u16 row, u32 column);
// Appends `text`'s first character (mode 0) or erases the last one (mode 2), then runs the
// step after a text change.
void ORXAPP_SEARCH_SetEditBoxText(ORXGFX_Dlg* dlg, const char* text, u32 mode);
// The text shown in the edit box: the placeholder, or the text with its cursor mark.
const char* ORXAPP_SEARCH_EditBoxText(void);
// Shows the no-service message: nothing rebuilds the results in this configuration.
void ORXAPP_SEARCH_BuildSearchServiceMode(void);
// Rebuilds the results from the first `sourceCount` records of the source.
void ORXAPP_SEARCH_BuildSearchInfoList(ORXGFX_Dlg* dlg, u16 sourceCount);
void ORXAPP_SEARCH_FreeAllocatedMeMory(void);
// A result's 14-bit channel number, or 0.
u16 ORXAPP_SEARCH_GetLCNfromBrowseList(u16 row);
// Switches to result `row` (the PIN box first for a locked service).
void ORXAPP_SEARCH_DialogSelectKeyHandling(ORXGFX_Dlg* dlg, u16 row, u32 flag);
// Toggles the letter rows' case in place (the rows' cells come from the handler).
void ORXAPP_SEARCH_CapsLockAndSmallLetterDraw(ORXGFX_Dlg* dlg);
void ORXAPP_SEARCH_KeyPadDrawBkg(void);
void ORXAPP_SEARCH_DrawHelp(void);
void ORXAPP_SEARCH_DialogSetZoomWindowHandling(void);
// The preview's second rectangle for video mode `mode`.
ORXGFX_Rect ORXAPP_SEARCH_PreviewRect(u32 mode);
void ORXAPP_SEARCH_DialogFreeImageHandling(void);
// Kept without a caller.
void ORXAPP_SEARCH_ChangingTheCntrlToChnlst(void);

#ifdef __cplusplus
}
#endif

#endif
