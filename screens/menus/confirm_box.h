// The confirmation box (dialog 95): the system's one modal YES/NO question, sized to the
// question, drawn over whatever is on screen and waited for in the dialog framework's modal
// loop. Every screen, the PVR and the dispatch ask through it. UI task only; it keeps no state
// between calls.
#ifndef ORX_SCREENS_MENUS_CONFIRM_BOX_H
#define ORX_SCREENS_MENUS_CONFIRM_BOX_H

#include "gfx/dialog.h"

// The dialog's user parameter: lives on the caller's stack for the modal wait.
struct ORXAPP_CONFIRMDLG_Params {
    u32 ui4StringId;
    u32 ui4X;
    u32 ui4Y;
    u32 ui4Width;
    u32 ui4Height;
    u32 ui4ClearOnExit;
};
static_assert(sizeof(ORXAPP_CONFIRMDLG_Params) == 24, "ORXAPP_CONFIRMDLG_Params size");

// Answers of ORXAPP_CONFIRMDLG_Dialog. Callers compare with YES: every other answer refuses.
#define ORXAPP_CONFIRM_NO 0u
#define ORXAPP_CONFIRM_YES 1u
#define ORXAPP_CONFIRM_CANCELLED 2u
#define ORXAPP_CONFIRM_NOT_OPENED 0xFFFFFFFFu

#define ORXAPP_CONFIRM_YES_ID 96
#define ORXAPP_CONFIRM_NO_ID 97

#ifdef __cplusplus
extern "C" {
#endif

// Asks the question `stringId` (a string without text asks an empty question) and waits for
// the answer: YES, NO, CANCELLED (keys 6, BACK, EXIT) or NOT_OPENED (a box is already open, or
// no memory). `position` is null or gives x and y (its width and height are not read), each
// used only when nonzero. A nonzero `clearOnExit` clears the whole screen when the box closes
// and redraws the on-screen icons. NO on string 597 records that the user refused the offered
// software update.
u32 ORXAPP_CONFIRMDLG_Dialog(u32 stringId, const ORXGFX_Rect* position, u32 clearOnExit);
// The box's rectangle for a question `textWidth` pixels wide in the 17-pixel font: 320 x 160 at
// (205, 208) up to 260 pixels, else the text width + 60, centred in the 630-pixel band from x 50;
// then the position's nonzero words.
ORXGFX_Rect ORXAPP_CONFIRMDLG_BoxRect(u32 textWidth, const ORXGFX_Rect* position);

// The screen's functions, called through the hook.
u32 ORXAPP_CONFIRMDLG_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                 u32 event);
// Before the focused button sees a key: an arrow moves the focus to the other button (1,
// consumed); 0 for every other key.
u32 ORXAPP_CONFIRMDLG_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass);
// A key down after the focused button: OK answers by the focus, the cancel keys answer 2.
void ORXAPP_CONFIRMDLG_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_CONFIRMDLG_DialogYesKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_CONFIRMDLG_DialogNoKeyHandling(ORXGFX_Dlg* dlg);
// Events other than the decision call: keys down and the exit.
void ORXAPP_CONFIRMDLG_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, u32 event);
// The question, white, centred in (box x + 10, box y + 20, box width - 20, 40).
void ORXAPP_CONFIRMDLG_DialogGDIHandling(ORXGFX_Dlg* dlg);

#ifdef __cplusplus
}
#endif

#endif
