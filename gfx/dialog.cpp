// Dialogs, message routing, the UI task loop and the modal wait.
#include "gfx/dialog.h"

#include <string.h>

#include <atomic>

#include "gfx/dialog_timers.h"
#include "gfx/gfx_layer.h"
#include "gfx/scroll_text.h"
#include "platform/hal/key_table.h"

extern "C" {
ORXGFX_Dlg* gpstActiveDlg = nullptr;
}

namespace {

// Closed dialogs waiting for their release, chained through pstNext (UI task only).
ORXGFX_Dlg* gpstClosedDlgs = nullptr;
// Dialogs that code further up the UI task's stack still reads: the dialogs that modal waits
// wait for, and the dialog that each message being handled was routed to (a hook of it may
// have entered a nested wait). A closed dialog is released only once nothing pins it.
constexpr int kMaxPinDepth = 32;
constexpr int kMaxWaitDepth = 16;
ORXGFX_Dlg* gapstPinned[kMaxPinDepth];
int giPinDepth = 0;
int giWaitDepth = 0;

const ORXGFX_Rect kFullScreen = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};

// The id of the dialog on top as other tasks read it (the control task, the icons it draws):
// published by the UI task after every change of the stack, so no reader follows a pointer
// into a record the UI task may be releasing.
std::atomic<u32> gui4ActiveDlgId{ORXGFX_NO_DLG_ID};

// Close-all requests posted by other tasks and not yet carried out by the UI task. The control
// task reads it: a dialog that such a request is about to close no longer counts as on top.
std::atomic<i32> gi4PendingCloseAll{0};

// Notices and the application's pseudo-keys that arrive while a modal wait runs: no box can
// use them, so they wait here, in arrival order, until the outermost wait has ended.
constexpr int kMaxKept = 50;
APPLCOM_Msg gastKeptMsgs[kMaxKept];
int giKeptCount = 0;

constexpr u32 kWakeupActionCode = 1;   // {class 7, code 1, source 8}

bool IsKeptDuringWait(const APPLCOM_Msg& m) {
    if (m.msgClass == APPLCOM_CLASS_NOTIFY) return true;
    return m.msgClass == APPLCOM_CLASS_KEY_DOWN && m.source == APPLCOM_SRC_RCU && m.code >= ORX_VK_KEY_START_AUTOSCAN &&
           m.code <= ORX_VK_KEY_SW_UPGRADE;
}

// A database or EPG notice: the next notice or the next list refresh brings the same news.
bool IsDroppableNotice(const APPLCOM_Msg& m) {
    return m.msgClass == APPLCOM_CLASS_NOTIFY && m.source == APPLCOM_SRC_DB && m.code != kWakeupActionCode;
}

// A timer action or a software offer is never lost to a full list.
bool IsProtected(const APPLCOM_Msg& m) {
    if (m.msgClass == APPLCOM_CLASS_NOTIFY) return m.source == APPLCOM_SRC_DB && m.code == kWakeupActionCode;
    return m.code == ORX_VK_KEY_SW_UPGRADE;
}

int OldestKept(bool (*match)(const APPLCOM_Msg&), bool wanted) {
    for (int i = 0; i < giKeptCount; ++i)
        if (match(gastKeptMsgs[i]) == wanted) return i;
    return -1;
}

void DropKept(int index) {
    ORX_TRACE_INFO("kept message %u/%u/%u dropped\n", gastKeptMsgs[index].msgClass, gastKeptMsgs[index].source,
                   gastKeptMsgs[index].code);
    APPLCOM_ReleaseMsgPayload(&gastKeptMsgs[index]);
    memmove(&gastKeptMsgs[index], &gastKeptMsgs[index + 1], sizeof(APPLCOM_Msg) * (giKeptCount - index - 1));
    --giKeptCount;
}

// With the list full, the oldest database or EPG notice makes room; failing that the newcomer
// goes, unless it is protected and something unprotected can go instead.
void KeepMessage(const APPLCOM_Msg& m) {
    if (giKeptCount == kMaxKept) {
        int victim = OldestKept(IsDroppableNotice, true);
        if (victim < 0 && IsProtected(m)) victim = OldestKept(IsProtected, false);
        if (victim < 0) {
            ORX_TRACE_INFO("kept list full: message %u/%u/%u dropped\n", m.msgClass, m.source, m.code);
            APPLCOM_ReleaseMsgPayload(&m);
            return;
        }
        DropKept(victim);
    }
    gastKeptMsgs[giKeptCount++] = m;
}

bool TakeKept(APPLCOM_Msg* out) {
    if (giKeptCount == 0) return false;
    *out = gastKeptMsgs[0];
    memmove(&gastKeptMsgs[0], &gastKeptMsgs[1], sizeof(APPLCOM_Msg) * (giKeptCount - 1));
    --giKeptCount;
    return true;
}

void NoteCloseAllTaken(void) {
    i32 n = gi4PendingCloseAll.load();
    while (n > 0 && !gi4PendingCloseAll.compare_exchange_weak(n, n - 1)) {}
}

bool IsOpen(const ORXGFX_Dlg* d) { return d && d != ORXGFX_NO_DLG && d->pstOwnCntrl; }

u32 CallHook(ORXGFX_Dlg* d, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    return d->pfHook ? d->pfHook(d->pstOwner, d, id, param, value, event) : 0;
}

u16 OwnId(const ORXGFX_Dlg* d) { return d->pstOwnCntrl->ui2Id; }

// The ids of the dialogs open in the top dialog's area, top first, as tools outside the box
// read them (the control socket's state request). The UI task alone writes them, between two
// steps of the sequence word; a reader that sees the word change or odd reads again.
constexpr u32 kMaxPublishedDlgs = ORXGFX_MAX_PUBLISHED_DLGS;
std::atomic<u32> gui4OpenDlgSeq{0};
std::atomic<u32> gui4OpenDlgCount{0};
std::atomic<u32> gaui4OpenDlgIds[kMaxPublishedDlgs];

void PublishOpenDialogs(void) {
    u32 ids[kMaxPublishedDlgs];
    u32 count = 0;
    if (IsOpen(gpstActiveDlg)) {
        for (ORXGFX_Dlg* d = gpstActiveDlg->pstOwner->pstFirstDlg; d && count < kMaxPublishedDlgs; d = d->pstNext)
            if (IsOpen(d)) ids[count++] = OwnId(d);
    }
    gui4OpenDlgSeq.fetch_add(1);
    for (u32 i = 0; i < count; ++i) gaui4OpenDlgIds[i].store(ids[count - 1 - i]);
    gui4OpenDlgCount.store(count);
    gui4OpenDlgSeq.fetch_add(1);
}

void PublishActiveDialog(void) {
    gui4ActiveDlgId.store(IsOpen(gpstActiveDlg) ? OwnId(gpstActiveDlg) : ORXGFX_NO_DLG_ID);
    PublishOpenDialogs();
}

// One consistent copy of the published ids; false when the UI task kept changing them.
bool ReadOpenDialogs(u32* ids, u32* count) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const u32 before = gui4OpenDlgSeq.load();
        if (before & 1u) continue;
        *count = gui4OpenDlgCount.load();
        for (u32 i = 0; i < *count; ++i) ids[i] = gaui4OpenDlgIds[i].load();
        if (gui4OpenDlgSeq.load() == before) return true;
    }
    return false;
}

bool IsPinned(const ORXGFX_Dlg* d) {
    for (int i = 0; i < giPinDepth; ++i)
        if (gapstPinned[i] == d) return true;
    return false;
}

// Pins stack with the UI task's calls; a full stack pins nothing more (the depth is far beyond
// what screens nest), which its caller sees in the result.
bool Pin(ORXGFX_Dlg* d) {
    if (giPinDepth >= kMaxPinDepth) return false;
    gapstPinned[giPinDepth++] = d;
    return true;
}

void Unpin(void) { --giPinDepth; }

// Releases every closed dialog but those that code up the stack still reads.
void ReleaseClosedDialogs(void) {
    ORXGFX_Dlg** link = &gpstClosedDlgs;
    while (*link) {
        ORXGFX_Dlg* d = *link;
        if (IsPinned(d)) {
            link = &d->pstNext;
            continue;
        }
        *link = d->pstNext;
        ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, d);
    }
}

void ForgetClosed(ORXGFX_Dlg* d) {
    for (ORXGFX_Dlg** link = &gpstClosedDlgs; *link; link = &(*link)->pstNext) {
        if (*link == d) {
            *link = d->pstNext;
            return;
        }
    }
}

// Takes the dialog out of its owner's list; false when it is not there.
bool UnlinkDialog(ORXGFX_Dlg* d) {
    ORXGFX_Vp* owner = d->pstOwner;
    ORXGFX_Dlg* prev = nullptr;
    for (ORXGFX_Dlg* it = owner->pstFirstDlg; it; prev = it, it = it->pstNext) {
        if (it != d) continue;
        if (!prev) {
            owner->pstFirstDlg = d->pstNext;
            gpstActiveDlg = d->pstNext;
            if (!owner->pstFirstDlg) owner->pstLastDlg = nullptr;
        } else {
            prev->pstNext = d->pstNext;
            gpstActiveDlg = prev;
            if (owner->pstLastDlg == d) owner->pstLastDlg = prev;
        }
        if (gpstActiveDlg == nullptr && owner->pstFirstDlg) gpstActiveDlg = owner->pstLastDlg;
        return true;
    }
    return false;
}

void DeleteAllTimers(ORXGFX_Dlg* d) {
    ORXGFX_DlgTimerRec* t = d->pstFirstTimer;
    while (t) {
        ORXGFX_DlgTimerRec* next = t->pstNext;
        ORXGFX_TimerStop(t);
        ORXGFX_TimerDelete(t);
        t = next;
    }
    d->pstFirstTimer = d->pstLastTimer = nullptr;
}

void DrawDialogBackground(ORXGFX_Dlg* d) {
    ORXGFX_Cntrl* own = d->pstOwnCntrl;
    if (own->ui4DrawMode == 0) {
        if (own->pfDrawCb) own->pfDrawCb(d->pstOwner, own->pstImage, 0, nullptr, &own->stRect, own->ui2Id, 0, 0);
        return;
    }
    if (!own->pstImage && own->ui4BgColour) ORXGFX_FillRectangle(d->pstOwner, &own->stRect, own->ui4BgColour, 0);
    if (own->pstImage && own->pstImage != ORXGFX_NO_IMG) {
        u32 mode = ORXGFX_IMG_STRETCH;
        if (own->ui4Style & ORXGFX_DLG_BG_MODE4) mode = ORXGFX_IMG_THREE_ACROSS;
        else if (own->ui4Style & ORXGFX_DLG_BG_MODE5) mode = ORXGFX_IMG_THREE_DOWN;
        ORXGFX_DrawImage(own->pstImage, d->pstOwner, &own->stRect, mode, 20);
    }
}

void DrawControlByKind(ORXGFX_Cntrl* c);

void DrawControls(ORXGFX_Dlg* d) {
    for (ORXGFX_Cntrl* c = d->pstOwnCntrl->pstNext; c; c = c->pstNext) {
        if (d->pfHook && CallHook(d, c->ui2Id, 0, static_cast<uintptr_t>(-1), ORXGFX_EVT_PAINT) != 0) continue;
        DrawControlByKind(c);
    }
}

void FocusAfterDraw(ORXGFX_Dlg* d) {
    ORXGFX_Cntrl* own = d->pstOwnCntrl;
    if (d->pstFocus == own && !own->pstNext) return;
    ORXGFX_Cntrl* target = d->pstFocus == own ? own->pstNext : d->pstFocus;
    ORXGFX_SetFocus(target, 1, 1);
}

// The dialog a message goes to: class 6 to its timer's dialog (none when the timer has gone),
// every other class to `target`.
ORXGFX_Dlg* ReceiverOf(const APPLCOM_Msg& msg, ORXGFX_Dlg* target) {
    if (msg.msgClass != ORXGFX_CLASS_TIMER) return target;
    ORXGFX_DlgTimerRec* rec = ORXGFX_LiveTimerOfMsg(&msg);
    return rec ? rec->pstDlg : nullptr;
}

void RouteToDialog(const APPLCOM_Msg& msg, ORXGFX_Dlg* target) {
    ORXGFX_Dlg* receiver = ReceiverOf(msg, target);
    if (!receiver || !Pin(receiver)) return;
    ORXGFX_MsgHandling(receiver, &msg);
    Unpin();
}

u32 SixthWord(const APPLCOM_Msg& m) { return static_cast<u32>(m.source) | (static_cast<u32>(m.aux) << 16); }

void CallAppCallback(ORXGFX_ActionCb cb, const APPLCOM_Msg& m) {
    if (cb) cb(m.data0, m.data1, m.data2, m.msgClass, m.code, SixthWord(m));
}

// One pass of the UI loop; `waited` is the dialog of a modal wait, or null.
void HandleOneMessage(const APPLCOM_Msg& msg, ORXGFX_Dlg* waited) {
    if (waited && IsKeptDuringWait(msg)) {
        KeepMessage(msg);
        return;
    }
    const bool dialogActive = gpstActiveDlg != nullptr;
    if (msg.msgClass == ORXGFX_CLASS_DYNAMIC) CallAppCallback(gpfnExceptionCb, msg);
    if (!dialogActive) {
        CallAppCallback(gpfnActionCb, msg);
    } else {
        RouteToDialog(msg, waited ? waited : gpstActiveDlg);
    }
    APPLCOM_ReleaseMsgPayload(&msg);
    if (msg.msgClass == ORXGFX_CLASS_CLOSE_ALL) NoteCloseAllTaken();
    ReleaseClosedDialogs();
}

// What the waits kept is handled as usual once no wait runs any more, before newer messages.
void HandleKeptMessages(void) {
    APPLCOM_Msg msg;
    while (giWaitDepth == 0 && TakeKept(&msg)) HandleOneMessage(msg, nullptr);
}

void TimeoutClose(ORXGFX_Dlg* d) {
    const u32 style = d->pstOwnCntrl->ui4Style;
    ORXGFX_Vp* owner = d->pstOwner;
    ORXGFX_DeleteDialog(d, 0, ORXGFX_EXIT_TIMEOUT);
    if (!owner->pstFirstDlg && (style & ORXGFX_DLG_CLEAR_ON_TIMEOUT)) ORXGFX_ClearScreen(owner, 0);
}

void HandleTimerMsg(ORXGFX_Dlg* d, const APPLCOM_Msg* msg) {
    ORXGFX_DlgTimerRec* rec = reinterpret_cast<ORXGFX_DlgTimerRec*>(msg->data0);
    const u32 style = d->pstOwnCntrl->ui4Style;
    if ((style & (ORXGFX_DLG_TIMEOUT | ORXGFX_DLG_KEY_RESTARTS_TIMEOUT)) && rec->ui2Id == 0 && rec == d->pstTimeoutTimer) {
        TimeoutClose(d);
        return;
    }
    CallHook(d, rec->ui2Id, msg->data0, __atomic_load_n(&rec->ui2Count, __ATOMIC_RELAXED), ORXGFX_EVT_TIMER);
}

}  // namespace

namespace {
// Kind drawing is provided by the kinds' modules.
void DrawControlByKind(ORXGFX_Cntrl* c) { ORXGFX_DrawControlKind(c, 0); }
}  // namespace

extern "C" {

int ORXGFX_IsDlgOpen(const ORXGFX_Dlg* dlg) { return IsOpen(dlg); }

ORXGFX_Dlg* ORXGFX_CreateDialog(ORXGFX_Vp* owner, const ORXGFX_CntrlDesc* desc, ORXGFX_DlgHook hook) {
    if (!ORXGFX_IsValidVp(owner) || !desc) return ORXGFX_NO_DLG;
    for (const ORXGFX_Dlg* d = owner->pstFirstDlg; d; d = d->pstNext)
        if (OwnId(d) == desc->ui2Id) return ORXGFX_NO_DLG;
    ORXGFX_Dlg* dlg = static_cast<ORXGFX_Dlg*>(ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, sizeof(ORXGFX_Dlg)));
    ORXGFX_Cntrl* own = static_cast<ORXGFX_Cntrl*>(ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, sizeof(ORXGFX_Cntrl)));
    if (!dlg || !own) {
        ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, dlg);
        ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, own);
        return ORXGFX_NO_DLG;
    }
    memset(dlg, 0, sizeof *dlg);
    memset(own, 0, sizeof *own);
    ORXGFX_CopyDescHeader(own, dlg, desc, ORXGFX_KIND_DIALOG);
    dlg->pstOwner = owner;
    dlg->pstOwnCntrl = own;
    dlg->pstLastCntrl = own;
    dlg->pstFocus = own;
    dlg->pfHook = hook;
    dlg->ui4UserParam = desc->ui4UserParam;
    if (desc->ui4Style & (ORXGFX_DLG_TIMEOUT | ORXGFX_DLG_KEY_RESTARTS_TIMEOUT)) {
        dlg->pstTimeoutTimer = ORXGFX_TimerCreate(dlg, desc->ui2TimeoutMs);
        if (!dlg->pstTimeoutTimer) {
            ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, own);
            ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, dlg);
            return ORXGFX_NO_DLG;
        }
    }
    if (owner->pstLastDlg) owner->pstLastDlg->pstNext = dlg;
    else owner->pstFirstDlg = dlg;
    owner->pstLastDlg = dlg;
    gpstActiveDlg = dlg;
    PublishActiveDialog();
    return dlg;
}

int ORXGFX_DrawDialog(ORXGFX_Dlg* d) {
    if (!IsOpen(d)) return ORX_BAD_PARAM;
    if (gpfnCustLogoActionCb) gpfnCustLogoActionCb(1, 0, 0);
    ORXGFX_StopScrollTextTimer();
    ORXGFX_Cntrl* own = d->pstOwnCntrl;
    CallHook(d, own->ui2Id, 0, 0, ORXGFX_EVT_PAINT);
    if (!IsOpen(d)) return ORX_OK;
    if ((own->ui4Style & ORXGFX_STYLE_SAVE_UNDER) && !own->pstSavedBg) {
        own->pstSavedBg = ORXGFX_GetImage(d->pstOwner, &own->stRect, 0, 0);
    }
    ORXGFX_LockVp(d->pstOwner);
    DrawDialogBackground(d);
    DrawControls(d);
    CallHook(d, own->ui2Id, 0, 0, ORXGFX_EVT_PAINT_END);
    if (IsOpen(d)) FocusAfterDraw(d);
    ORXGFX_UnLockVp(d->pstOwner, &own->stRect);
    if (IsOpen(d)) ORXGFX_TimerStart(d->pstTimeoutTimer);
    return ORX_OK;
}

int ORXGFX_DeleteDialog(ORXGFX_Dlg* d, u32 clear, u32 exitCode) {
    if (!IsOpen(d)) return ORX_BAD_PARAM;
    CallHook(d, OwnId(d), 0, 0, ORXGFX_EVT_EXIT);
    if (!IsOpen(d)) return ORX_OK;   // the hook closed it already
    const bool redrawNext = !(d->pstOwnCntrl->ui4Style & ORXGFX_DLG_NO_REDRAW_ON_DELETE);
    if (clear) ORXGFX_FillRectangle(d->pstOwner, &d->pstOwnCntrl->stRect, 0, 0);
    if (ORXGFX_CloseDialog(d, exitCode) == 1 && redrawNext && gpstActiveDlg) ORXGFX_DrawDialog(gpstActiveDlg);
    return ORX_OK;
}

int ORXGFX_CloseDialog(ORXGFX_Dlg* d, u32 exitCode) {
    if (!IsOpen(d)) return ORX_BAD_PARAM;
    // Controls go first, the own control (with the screen saved under the dialog) first of all.
    while (d->pstOwnCntrl) ORXGFX_DeleteControl(d->pstOwnCntrl, 0);
    const bool linked = UnlinkDialog(d);
    DeleteAllTimers(d);
    d->ui4ExitCode = exitCode;
    d->pstLastCntrl = nullptr;
    d->pfHook = nullptr;
    d->pstTimeoutTimer = nullptr;
    if (gpstActiveDlg == d) gpstActiveDlg = nullptr;
    PublishActiveDialog();
    // Unlinked or not, the record is closed now and is released once, after this message.
    d->pstNext = gpstClosedDlgs;
    gpstClosedDlgs = d;
    return linked ? 1 : 0;
}

int ORXGFX_CloseAllDlgs(ORXGFX_Vp* owner, u32 clear, u32 exitCode) {
    if (ORXOS_GetTaskId() == gptskGfx) return ORXINT_CloseAllDlgs(owner, clear, exitCode);
    APPLCOM_Msg msg;
    memset(&msg, 0, sizeof msg);
    msg.msgClass = ORXGFX_CLASS_CLOSE_ALL;
    msg.code = static_cast<u32>(reinterpret_cast<uintptr_t>(owner));
    msg.data1 = reinterpret_cast<uintptr_t>(owner);
    msg.aux = static_cast<u16>(clear);
    msg.data0 = exitCode;
    msg.data2 = reinterpret_cast<uintptr_t>(ORXOS_GetTaskId());
    // Counted before the post, so the UI task never takes off a request not counted yet.
    gi4PendingCloseAll.fetch_add(1);
    const int rc = ORXOS_TaskMessageSendTimeOut(gptskGfx, &msg, ORXOS_POLL);
    if (rc != 0) NoteCloseAllTaken();
    return rc;
}

int ORXGFX_IsCloseAllPending(void) { return gi4PendingCloseAll.load() > 0 ? 1 : 0; }

int ORXINT_CloseAllDlgs(ORXGFX_Vp* owner, u32 clear, u32 exitCode) {
    if (!ORXGFX_IsValidVp(owner) || !owner->pstFirstDlg) return ORX_OK;
    while (owner->pstLastDlg) {
        ORXGFX_Dlg* top = owner->pstLastDlg;
        CallHook(top, OwnId(top), 0, 0, ORXGFX_EVT_EXIT);
        if (IsOpen(top)) ORXGFX_CloseDialog(top, exitCode);
    }
    owner->pstLastDlg = nullptr;
    if (clear) ORXGFX_FillRectangle(owner, &owner->stRect, 0, 0);
    return ORX_OK;
}

ORXGFX_Dlg* ORXGFX_MsgHandling(ORXGFX_Dlg* d, const APPLCOM_Msg* msg) {
    if (!IsOpen(d) || !msg) return nullptr;
    switch (msg->msgClass) {
        case ORXGFX_CLASS_CLOSE_ALL:
            ORXINT_CloseAllDlgs(reinterpret_cast<ORXGFX_Vp*>(msg->data1), msg->aux, static_cast<u32>(msg->data0));
            break;
        case ORXGFX_CLASS_TIMER: HandleTimerMsg(d, msg); break;
        case ORXGFX_CLASS_USER:
            CallHook(d, ORXGFX_GetFocusInId(d), msg->code, reinterpret_cast<uintptr_t>(msg), ORXGFX_EVT_USER_MSG);
            break;
        case ORXGFX_CLASS_KEY_DOWN:
        case ORXGFX_CLASS_KEY_UP:
            if ((d->pstOwnCntrl->ui4Style & ORXGFX_DLG_KEY_RESTARTS_TIMEOUT) && d->pstTimeoutTimer) {
                ORXGFX_ResetTimer(d->pstTimeoutTimer);
            }
            ORXGFX_KeyHandling(d, msg->msgClass, msg->code);
            break;
        default: break;
    }
    return d;
}

u32 ORXGFX_KeyHandling(ORXGFX_Dlg* d, u32 msgClass, u32 key) {
    if (!IsOpen(d)) return 0;
    ORXGFX_Cntrl* focus = d->pstFocus;
    const u16 focusId = focus ? focus->ui2Id : OwnId(d);
    if (d->pfHook) {
        const u32 r = CallHook(d, focusId, key, static_cast<uintptr_t>(-1), msgClass);
        if (r != 0) return r;
    }
    // The decision call may have deleted the control that had the focus: a control no longer
    // in the chain is never touched.
    if (!IsOpen(d)) return 0;
    if (!ORXGFX_IsControlOf(d, focus)) focus = nullptr;
    const u32 value = ORXGFX_ControlKeyValue(focus, key);
    if (!IsOpen(d) || !d->pfHook) return 0;
    return CallHook(d, focusId, key, value, msgClass);
}

void ORXGFX_KeyRecvThread(void* arg) {
    for (;;) {
        HandleKeptMessages();
        APPLCOM_Msg msg;
        if (ORXOS_TaskMessageReceive(ORXOS_GetTaskId(), &msg) != 0) continue;
        HandleOneMessage(msg, nullptr);
    }
}

u32 ORXGFX_WaitForDlgExit(ORXGFX_Dlg* d) {
    if (!IsOpen(d) || giWaitDepth >= kMaxWaitDepth || !Pin(d)) return ORXGFX_EXIT_TIMEOUT;
    ++giWaitDepth;
    while (IsOpen(d)) {
        APPLCOM_Msg msg;
        if (ORXOS_TaskMessageReceive(ORXOS_GetTaskId(), &msg) != 0) continue;
        HandleOneMessage(msg, d);
    }
    --giWaitDepth;
    Unpin();
    const u32 exitCode = static_cast<u32>(d->ui4ExitCode);
    ForgetClosed(d);
    ORXCOM_DeAlloc(ORXCOM_MODULE_OSD, d);
    return exitCode;
}

uintptr_t ORXGFX_GetDlgUserParam(const ORXGFX_Dlg* d) { return d ? d->ui4UserParam : static_cast<uintptr_t>(ORX_BAD_PARAM); }

ORXGFX_Dlg* ORXGFX_GetDialogHandle(ORXGFX_Vp* owner, u16 id) {
    if (!ORXGFX_IsValidVp(owner)) return nullptr;
    for (ORXGFX_Dlg* d = owner->pstFirstDlg; d; d = d->pstNext)
        if (IsOpen(d) && OwnId(d) == id) return d;
    return nullptr;
}

u32 ORXGFX_IsDialogActive(const ORXGFX_Vp* owner) { return ORXGFX_IsValidVp(owner) && owner->pstFirstDlg ? 1 : 0; }

u32 ORXGFX_GetActiveDlgCtrlId(u32 unused) { return gui4ActiveDlgId.load(); }

int ORXGFX_GetOpenDialogIds(u32* ids, u32* count) {
    if (!ids || !count) return ORX_BAD_PARAM;
    return ReadOpenDialogs(ids, count) ? ORX_OK : ORX_FAIL;
}

int ORXGFX_SetTimeoutStyles(ORXGFX_Dlg* d) {
    if (!IsOpen(d)) return ORX_BAD_PARAM;
    d->pstOwnCntrl->ui4Style |= ORXGFX_DLG_TIMEOUT | ORXGFX_DLG_KEY_RESTARTS_TIMEOUT;
    return ORX_OK;
}

int ORXGFX_RemoveTimeoutStyles(ORXGFX_Dlg* d) {
    if (!IsOpen(d)) return ORX_BAD_PARAM;
    d->pstOwnCntrl->ui4Style &= ~(ORXGFX_DLG_TIMEOUT | ORXGFX_DLG_KEY_RESTARTS_TIMEOUT);
    return ORX_OK;
}

int ORXGFX_ResetTimeoutStyle(ORXGFX_Dlg* d) {
    if (!IsOpen(d)) return ORX_BAD_PARAM;
    d->pstOwnCntrl->ui4Style |= ORXGFX_DLG_KEY_RESTARTS_TIMEOUT;
    return ORX_OK;
}

int ORXGFX_TrashMessageQueue(ORXOS_TaskHandle task) {
    APPLCOM_Msg msg;
    while (ORXOS_TaskMessageReceiveTimeout(task, &msg, ORXOS_POLL) == 0) {
        APPLCOM_ReleaseMsgPayload(&msg);
        if (task == gptskGfx && msg.msgClass == ORXGFX_CLASS_CLOSE_ALL) NoteCloseAllTaken();
    }
    return ORX_OK;
}

int ORXGFX_UpdateDisplayScreen(void) {
    ORXHAL_UpdateDisplay(nullptr, &kFullScreen);
    return ORXHAL_UpdateScreen();
}

}  // extern "C"
