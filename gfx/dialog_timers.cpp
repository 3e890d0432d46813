// Dialog timers over the periodic software timers.
#include "gfx/dialog_timers.h"

#include <stdio.h>
#include <string.h>

#include "gfx/gfx_layer.h"

namespace {

// Ties periodic software timers to dialogs, one record per timer, chained in the dialog's list. An
// expiry runs outside the UI task and only posts a message with the record's address and serial.
// The UI task later looks the record up in the lists of the open dialogs before using it, because
// the timer may have been deleted while the message was queued. The lists carry no lock, so
// creation, deletion and lookup belong to the UI task.
constexpr u32 kTimerStack = 8192, kTimerPriority = 6;
u32 gui4NextSerial = 1;   // UI task only

bool HasTimerId(const ORXGFX_Dlg* dlg, u32 id) {
    for (const ORXGFX_DlgTimerRec* t = dlg->pstFirstTimer; t; t = t->pstNext)
        if (t->ui2Id == id) return true;
    return false;
}

bool DialogOwnsTimer(const ORXGFX_Dlg* dlg, uintptr_t rec) {
    for (const ORXGFX_DlgTimerRec* t = dlg->pstFirstTimer; t; t = t->pstNext)
        if (reinterpret_cast<uintptr_t>(t) == rec) return true;
    return false;
}

void Unlink(ORXGFX_DlgTimerRec* rec) {
    ORXGFX_Dlg* dlg = rec->pstDlg;
    ORXGFX_DlgTimerRec* prev = nullptr;
    for (ORXGFX_DlgTimerRec* t = dlg->pstFirstTimer; t; prev = t, t = t->pstNext) {
        if (t != rec) continue;
        if (prev) prev->pstNext = t->pstNext;
        else dlg->pstFirstTimer = t->pstNext;
        // If the sole record goes, prev is null and both ends of the list become null.
        if (dlg->pstLastTimer == t) dlg->pstLastTimer = prev;
        return;
    }
}

}  // namespace

extern "C" {

// Lowest unused id, or ORXGFX_DLGTMR_MAX when all are taken. Ids are reused: with 0, 1 and 2
// present, deleting 1 makes 1 the next result.
u32 ORXGFX_GetFreeTimerId(const ORXGFX_Dlg* dlg) {
    for (u32 id = 0; id < ORXGFX_DLGTMR_MAX; ++id)
        if (!HasTimerId(dlg, id)) return id;
    return ORXGFX_DLGTMR_MAX;
}

ORXGFX_DlgTimerRec* ORXGFX_TimerCreate(ORXGFX_Dlg* dlg, u32 periodMs) {
    // A dialog that could not be created comes back as the "no dialog" marker, not null.
    if (!dlg || dlg == ORXGFX_NO_DLG) return nullptr;
    const u32 id = ORXGFX_GetFreeTimerId(dlg);
    if (id >= ORXGFX_DLGTMR_MAX) return nullptr;   // no sixth timer
    ORXGFX_DlgTimerRec* rec = static_cast<ORXGFX_DlgTimerRec*>(ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, sizeof(ORXGFX_DlgTimerRec)));
    if (!rec) return nullptr;
    memset(rec, 0, sizeof *rec);
    rec->ui4Magic = ORXGFX_DLGTMR_MAGIC;
    rec->ui2Id = static_cast<u16>(id);
    // Distinguishes this record from an earlier one that the allocator had placed at the same
    // address.
    rec->ui4Serial = gui4NextSerial++;
    char name[16];
    snprintf(name, sizeof name, "DlgTmr_%u", id);
    rec->pstTimer = ORXTMR_TimerCreate(ORXGFX_DlgTimer, periodMs, kTimerStack, name, kTimerPriority);
    if (!rec->pstTimer) {
        ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, rec);
        return nullptr;
    }
    rec->pstDlg = dlg;
    // Must precede the start, as the callback dereferences this parameter unchecked.
    ORXTMR_SetTmrUserParam(rec->pstTimer, reinterpret_cast<uintptr_t>(rec), periodMs);
    if (dlg->pstLastTimer) dlg->pstLastTimer->pstNext = rec;
    else dlg->pstFirstTimer = rec;
    dlg->pstLastTimer = rec;
    return rec;
}

int ORXGFX_TimerStart(ORXGFX_DlgTimerRec* rec) {
    // ORXGFX_DrawDialog passes null here for a dialog without a timeout.
    if (!rec) return ORX_OK;
    return ORXTMR_TimerStart(rec->pstTimer);
}

int ORXGFX_TimerStop(ORXGFX_DlgTimerRec* rec) {
    if (!rec) return ORX_OK;
    return ORXTMR_TimerStop(rec->pstTimer);
}

void ORXGFX_ResetTimer(ORXGFX_DlgTimerRec* rec) {
    if (rec) ORXTMR_ResetTimer(rec->pstTimer);
}

// Frees the record, so a caller walking the list reads pstNext first.
void ORXGFX_TimerDelete(ORXGFX_DlgTimerRec* rec) {
    if (!rec || !rec->pstDlg) return;
    Unlink(rec);
    // The record must outlive that task, whose callback still writes to it.
    ORXTMR_TimerDelete(rec->pstTimer);   // waits for the timer's task to end
    memset(rec, 0, sizeof *rec);
    ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, rec);
}

void ORXGFX_DlgTimer(ORXTMR_Timer* timer, uintptr_t record, uintptr_t period, u32 count) {
    ORXGFX_DlgTimerRec* rec = reinterpret_cast<ORXGFX_DlgTimerRec*>(record);
    // Atomic because the UI task reads it concurrently; only 16 bits are kept, so 65536 becomes 0.
    __atomic_store_n(&rec->ui2Count, static_cast<u16>(count), __ATOMIC_RELAXED);
    APPLCOM_Msg msg;
    memset(&msg, 0, sizeof msg);
    msg.data0 = record;
    msg.data1 = __atomic_load_n(&rec->ui4Serial, __ATOMIC_RELAXED);
    msg.msgClass = ORXGFX_CLASS_TIMER;
    // Never blocks: the UI task may itself be waiting in ORXGFX_TimerDelete for this task to end.
    ORXOS_TaskMessageSendTimeOut(gptskGfx, &msg, ORXOS_POLL);
}

ORXGFX_DlgTimerRec* ORXGFX_LiveTimerOfMsg(const APPLCOM_Msg* msg) {
    for (u8 i = 0; i < gui1MaxVpCreated; ++i) {
        for (const ORXGFX_Dlg* d = ghVpList[i]->pstFirstDlg; d; d = d->pstNext) {
            // Compares addresses only; a stale one must not be dereferenced.
            if (!DialogOwnsTimer(d, msg->data0)) continue;
            ORXGFX_DlgTimerRec* rec = reinterpret_cast<ORXGFX_DlgTimerRec*>(msg->data0);
            // A queued message with serial 7 is rejected if the address now holds serial 8.
            if (rec->ui4Magic == ORXGFX_DLGTMR_MAGIC && rec->ui4Serial == msg->data1) return rec;
            return nullptr;
        }
    }
    return nullptr;
}

}  // extern "C"
