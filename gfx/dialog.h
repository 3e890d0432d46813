// Dialogs and the UI task "OrxGfxKeyRecv", the only task that creates, draws, closes and
// releases dialogs; screens run inside it through their hooks. Other tasks reach dialogs only
// by posting APPLCOM_Msg messages to gptskGfx. Dialog lists carry no lock.
#ifndef ORX_GFX_DIALOG_H
#define ORX_GFX_DIALOG_H

#include "platform/os/appl_msg.h"
#include "gfx/controls.h"
#include "platform/os/task.h"

struct ORXGFX_DlgTimerRec;

// Events a hook receives.
enum ORXGFX_DlgEvent {
    ORXGFX_EVT_PAINT = 0,
    ORXGFX_EVT_PAINT_END = 1,
    ORXGFX_EVT_FOCUS_LOST = 2,
    ORXGFX_EVT_FOCUS_GAINED = 3,
    ORXGFX_EVT_KEY_DOWN = 4,
    ORXGFX_EVT_KEY_UP = 5,
    ORXGFX_EVT_TIMER = 6,
    ORXGFX_EVT_USER_MSG = 7,
    ORXGFX_EVT_EXIT = 9,
    ORXGFX_EVT_CELL_UNFOCUSED = 11,
    ORXGFX_EVT_CELL_FOCUSED = 12
};

// The screen's hook: (owner, dialog, control id, parameter, value, event). Parameter and
// value may carry a pointer (timer record, message). The result counts for the control claim
// and the key calls.
typedef u32 (*ORXGFX_DlgHook)(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);

struct ORXGFX_Dlg {
    ORXGFX_Vp* pstOwner;
    ORXGFX_Cntrl* pstOwnCntrl;     // null once the dialog is closed
    ORXGFX_Cntrl* pstLastCntrl;
    union {
        ORXGFX_Cntrl* pstFocus;    // while open
        uintptr_t ui4ExitCode;     // once closed
    };
    ORXGFX_DlgHook pfHook;
    ORXGFX_DlgTimerRec* pstFirstTimer;
    ORXGFX_DlgTimerRec* pstLastTimer;
    uintptr_t ui4UserParam;
    ORXGFX_DlgTimerRec* pstTimeoutTimer;
    ORXGFX_Dlg* pstNext;           // next dialog of the owner; once closed, the next unreleased one
};
ORX_ASSERT_SIZE32(ORXGFX_Dlg, 40);

// Dialog style bits (the own control's style).
#define ORXGFX_DLG_NO_REDRAW_ON_DELETE 0x1u
#define ORXGFX_DLG_TIMEOUT 0x2u
#define ORXGFX_DLG_KEY_RESTARTS_TIMEOUT 0x4u
#define ORXGFX_DLG_CLEAR_ON_TIMEOUT 0x8u
#define ORXGFX_DLG_BG_MODE5 0x800000u
#define ORXGFX_DLG_BG_MODE4 0x1000000u

#define ORXGFX_NO_DLG ((ORXGFX_Dlg*)(uintptr_t)-1)
#define ORXGFX_CLASS_KEY_DOWN 4u
#define ORXGFX_CLASS_KEY_UP 5u
#define ORXGFX_CLASS_TIMER 6u
#define ORXGFX_CLASS_USER 7u
#define ORXGFX_CLASS_DYNAMIC 8u
#define ORXGFX_CLASS_CLOSE_ALL 0xFFFFFFFFu
#define ORXGFX_EXIT_TIMEOUT 2u
#define ORXGFX_NO_DLG_ID 0xFFFFu

#ifdef __cplusplus
extern "C" {
#endif

extern ORXGFX_Dlg* gpstActiveDlg;

// All in the UI task unless said otherwise.
ORXGFX_Dlg* ORXGFX_CreateDialog(ORXGFX_Vp* owner, const ORXGFX_CntrlDesc* desc, ORXGFX_DlgHook hook);
int ORXGFX_DrawDialog(ORXGFX_Dlg* dlg);
int ORXGFX_DeleteDialog(ORXGFX_Dlg* dlg, u32 clear, u32 exitCode);
int ORXGFX_CloseDialog(ORXGFX_Dlg* dlg, u32 exitCode);
// Any task: in the UI task at once, else posted to it (a full queue drops the request).
int ORXGFX_CloseAllDlgs(ORXGFX_Vp* owner, u32 clear, u32 exitCode);
// 1 while a close-all posted from another task (and queued) waits for the UI task to carry it
// out, else 0. Any task; the control task takes the dialog on top as closed meanwhile.
int ORXGFX_IsCloseAllPending(void);
int ORXINT_CloseAllDlgs(ORXGFX_Vp* owner, u32 clear, u32 exitCode);
ORXGFX_Dlg* ORXGFX_MsgHandling(ORXGFX_Dlg* dlg, const APPLCOM_Msg* msg);
u32 ORXGFX_KeyHandling(ORXGFX_Dlg* dlg, u32 msgClass, u32 key);
// The UI task's entry; never returns.
void ORXGFX_KeyRecvThread(void* arg);
// Runs the UI loop on the same queue until `dlg` closes; its exit code. Keys, dialog timers and
// close-alls reach the waited dialog and class 8 the exception callback first; notices (class
// 7) and the application's pseudo-keys 257 to 260 (source 6) are kept, at most 50, and handled
// as usual, in arrival order, once the outermost wait has ended. A full list drops its oldest
// database or EPG notice (payload released), never a wake-up action or a software offer.
u32 ORXGFX_WaitForDlgExit(ORXGFX_Dlg* dlg);
uintptr_t ORXGFX_GetDlgUserParam(const ORXGFX_Dlg* dlg);
ORXGFX_Dlg* ORXGFX_GetDialogHandle(ORXGFX_Vp* owner, u16 id);
// UI task (plain reads of the stack).
u32 ORXGFX_IsDialogActive(const ORXGFX_Vp* owner);
// Any task: the id of the dialog on top as the UI task last published it, 65535 when none.
u32 ORXGFX_GetActiveDlgCtrlId(u32 unused);
// Any task: the ids of the dialogs open in the top dialog's area, top first, as the UI task
// last published them (at most ORXGFX_MAX_PUBLISHED_DLGS, the bottom ones left out), into ids
// with their number in *count. 0; 2 for a null pointer; 1 when the UI task kept changing them.
#define ORXGFX_MAX_PUBLISHED_DLGS 16u
int ORXGFX_GetOpenDialogIds(u32* ids, u32* count);
int ORXGFX_SetTimeoutStyles(ORXGFX_Dlg* dlg);
int ORXGFX_RemoveTimeoutStyles(ORXGFX_Dlg* dlg);
int ORXGFX_ResetTimeoutStyle(ORXGFX_Dlg* dlg);
int ORXGFX_TrashMessageQueue(ORXOS_TaskHandle task);
int ORXGFX_UpdateDisplayScreen(void);
// True while `dlg` is open (not closed, not released).
int ORXGFX_IsDlgOpen(const ORXGFX_Dlg* dlg);

#ifdef __cplusplus
}
#endif

#endif
