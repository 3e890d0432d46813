// Dialog timers: up to five per dialog, each a periodic software timer whose expiries reach
// the UI task as class-6 messages {data0 = record, data1 = serial}. Created, started, stopped
// and deleted in the UI task; the expiry runs in the timer's own task and only posts.
#ifndef ORX_GFX_DIALOG_TIMERS_H
#define ORX_GFX_DIALOG_TIMERS_H

#include "gfx/dialog.h"
#include "platform/os/timer.h"

#define ORXGFX_DLGTMR_MAGIC 0x80000002u
#define ORXGFX_DLGTMR_MAX 5

struct ORXGFX_DlgTimerRec {
    u32 ui4Magic;                 // ORXGFX_DLGTMR_MAGIC while the timer exists
    ORXGFX_Dlg* pstDlg;
    ORXTMR_Timer* pstTimer;
    u16 ui2Id;                    // 0..4, unique within the dialog
    u16 ui2Count;                 // call count of the last expiry (written by the timer task)
    ORXGFX_DlgTimerRec* pstNext;
    u32 ui4Serial;                // tells a reused record from the one a message was posted for
};

#ifdef __cplusplus
extern "C" {
#endif

ORXGFX_DlgTimerRec* ORXGFX_TimerCreate(ORXGFX_Dlg* dlg, u32 periodMs);
int ORXGFX_TimerStart(ORXGFX_DlgTimerRec* rec);
int ORXGFX_TimerStop(ORXGFX_DlgTimerRec* rec);
void ORXGFX_ResetTimer(ORXGFX_DlgTimerRec* rec);
void ORXGFX_TimerDelete(ORXGFX_DlgTimerRec* rec);
u32 ORXGFX_GetFreeTimerId(const ORXGFX_Dlg* dlg);
void ORXGFX_DlgTimer(ORXTMR_Timer* timer, uintptr_t record, uintptr_t period, u32 count);
// The live timer a class-6 message names, or null when that timer was deleted meanwhile.
// Reads no record that is not live (compares addresses with the open dialogs' timers).
ORXGFX_DlgTimerRec* ORXGFX_LiveTimerOfMsg(const APPLCOM_Msg* msg);

#ifdef __cplusplus
}
#endif

#endif
