/*
 * Work reaches the UI task as exception-class messages on its queue, and the two callbacks
 * installed there either run it or record the application's messages in one list guarded by a
 * mutex. Messages are handled in the order of the queue, so a function object that has run shows
 * that everything posted earlier has been taken; the sync calls rest on this. ORXTEST_StartUi must
 * come before any work is posted, because it installs the callbacks that give the harness's codes
 * their meaning. The control task's sync first drains that task and then makes the same round trip
 * through the UI task.
 */
#include "support/ui_harness.h"

#include <string.h>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "app/bootprocess.h"
#include "app/control_task.h"
#include "app/user_dispatch.h"
#include "db/user_settings.h"
#include "gfx/dialog.h"
#include "gfx/gfx_layer.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/irrx.h"
#include "platform/os/queue.h"
#include "platform/os/sync.h"
#include "support/wait_until.h"

namespace {

constexpr u32 kRunCode = 0x7E570001u;        // run a function object, then signal
constexpr u32 kRunOwnedCode = 0x7E570002u;   // run a function object and free it
constexpr u32 kNopCode = 0x7E570003u;        // nothing: the control task's last message of a sync
// Bound for each single wait, in milliseconds. ORXTEST_RunInUi can use it twice, once for room in
// the queue and once for the work, so it may take about 20 s to fail.
constexpr u32 kUiBoundMs = 10000;

// Guards gCalls, which the UI task appends to while a test thread may be emptying it.
std::mutex gCallsLock;
std::vector<ORXTEST_AppCall> gCalls;
std::atomic<bool> gbAppDispatch{false};

// srcAux packs two 16-bit fields, source in the low half and aux in the high half: 0x00020001
// gives source 1 and aux 2.
APPLCOM_Msg MsgOf(uintptr_t d0, uintptr_t d1, uintptr_t d2, u32 cls, u32 code, u32 srcAux) {
    APPLCOM_Msg m;
    memset(&m, 0, sizeof m);
    m.data0 = d0;
    m.data1 = d1;
    m.data2 = d2;
    m.msgClass = cls;
    m.code = code;
    m.source = static_cast<u16>(srcAux & 0xFFFF);
    m.aux = static_cast<u16>(srcAux >> 16);
    return m;
}

// The class is compared too, so an application message of another class that happens to carry one
// of these codes is still recorded.
bool IsHarnessMsg(u32 cls, u32 code) {
    return cls == APPLCOM_CLASS_EXCEPTION && (code == kRunCode || code == kRunOwnedCode || code == kNopCode);
}

void Record(bool exception, const APPLCOM_Msg& m) {
    std::lock_guard<std::mutex> g(gCallsLock);
    gCalls.push_back({exception, m});
}

int HarnessException(uintptr_t d0, uintptr_t d1, uintptr_t d2, u32 cls, u32 code, u32 srcAux) {
    if (code == kRunCode && cls == APPLCOM_CLASS_EXCEPTION) {
        (*reinterpret_cast<const std::function<void()>*>(d0))();
        // Signalled only after the work has returned: the waiting caller may then leave at once,
        // and the function object behind d0 goes with it.
        ORXOS_SemaphoreSignal(reinterpret_cast<ORXOS_Semaphore*>(d1));
        return 0;
    }
    if (code == kRunOwnedCode && cls == APPLCOM_CLASS_EXCEPTION) {
        auto* work = reinterpret_cast<std::function<void()>*>(d0);
        (*work)();
        delete work;
        return 0;
    }
    if (code != kNopCode || cls != APPLCOM_CLASS_EXCEPTION) Record(true, MsgOf(d0, d1, d2, cls, code, srcAux));
    return 0;
}

// The record is made before the message is passed on, so it is there even while the application's
// dispatch is still busy with that message.
int HarnessAction(uintptr_t d0, uintptr_t d1, uintptr_t d2, u32 cls, u32 code, u32 srcAux) {
    if (IsHarnessMsg(cls, code)) return 0;
    Record(false, MsgOf(d0, d1, d2, cls, code, srcAux));
    if (gbAppDispatch.load()) ORXFUN_UserProcessActionCb(d0, d1, d2, cls, code, srcAux);
    return 0;
}

int PostOrWait(const APPLCOM_Msg& m) {
    // The harness's own requests must not be lost to a queue that a test filled on purpose.
    ORXOS_Ticks deadline;
    return ORXOS_TaskMessageSendTimeOut(gptskGfx, &m, ORXOS_DeadlineInMs(&deadline, kUiBoundMs));
}

}  // namespace

APPLCOM_Msg ORXTEST_Msg(u32 msgClass, u32 code, u16 source, uintptr_t data0) {
    return MsgOf(data0, 0, 0, msgClass, code, source);
}

void ORXTEST_StartUi() {
    static std::once_flag once;
    std::call_once(once, [] {
        ORXTEST_StartGfx();
        // Set before any message reaches the UI task; the queue hand-over orders the writes.
        gpfnExceptionCb = HarnessException;
        gpfnActionCb = HarnessAction;
    });
}

// Not for use inside the UI task: it blocks on a semaphore that the UI task itself has to signal,
// so the wait would run into its bound.
bool ORXTEST_RunInUi(const std::function<void()>& work) {
    ORXOS_Semaphore* done = ORXOS_CreateSemaphore(0, 0);
    APPLCOM_Msg m = MsgOf(reinterpret_cast<uintptr_t>(&work), reinterpret_cast<uintptr_t>(done), 0,
                          APPLCOM_CLASS_EXCEPTION, kRunCode, 0);
    bool ok = PostOrWait(m) == 0;
    ORXOS_Ticks deadline;
    if (ok) ok = ORXOS_SemaphorewaitTimeout(done, ORXOS_DeadlineInMs(&deadline, kUiBoundMs)) == 0;
    // On a time-out the UI task may still signal later: keep the semaphore alive then.
    if (ok) ORXOS_SemaphoreDelete(done);
    return ok;
}

void ORXTEST_PostToUi(const std::function<void()>& work) {
    auto* copy = new std::function<void()>(work);
    PostOrWait(MsgOf(reinterpret_cast<uintptr_t>(copy), 0, 0, APPLCOM_CLASS_EXCEPTION, kRunOwnedCode, 0));
}

// The checks run as a message of their own, so they see the state between messages and not in the
// middle of an update. They only add failures; the return value tells whether the round trip was
// made.
bool ORXTEST_SyncUi() {
    return ORXTEST_RunInUi([] {
        if (hVpHandle->ui1LockCount != 0) ADD_FAILURE() << "the UI task idles with the update bracket open";
        if (!ORX_IRRX_IsRCUKeyEnabled()) ADD_FAILURE() << "the UI task idles with the remote refused";
    });
}

int ORXTEST_PostMsg(const APPLCOM_Msg& msg) { return ORXOS_TaskMessageSendTimeOut(gptskGfx, &msg, ORXOS_POLL); }

int ORXTEST_PostKey(u32 key, u32 msgClass) {
    return ORXTEST_PostMsg(MsgOf(0, 0, 0, msgClass, key, APPLCOM_SRC_RCU));
}

std::vector<ORXTEST_AppCall> ORXTEST_TakeAppCalls() {
    std::lock_guard<std::mutex> g(gCallsLock);
    std::vector<ORXTEST_AppCall> out;
    out.swap(gCalls);
    return out;
}

void ORXTEST_UseAppDispatch(bool on) { gbAppDispatch.store(on); }

void ORXTEST_ResetUi() {
    ORXTEST_StartUi();
    ORXTEST_RunInUi([] {
        ORXINT_CloseAllDlgs(hVpHandle, 1, 0);
        ORXGFX_ClearScreen(hVpHandle, 0);
    });
    ORXTEST_SyncUi();   // the closed records are released after the message that closed them
    ORXTEST_TakeAppCalls();
}

// Only the creation happens once. Remote response and power state are set on every call, which
// undoes what an earlier test changed.
void ORXTEST_StartControlTask() {
    ORXTEST_StartUi();
    static std::once_flag once;
    std::call_once(once, [] { APPLCOM_CreateControlTask(); });
    BOOTPROCESS_SetRCUResponse(1);
    ORXAPP_UBSetBoxPowerOnStat(0);
}

int ORXTEST_PostToControl(const APPLCOM_Msg& msg) { return APPLCOM_SendMsgToControlTask(&msg); }

int ORXTEST_PostKeyToControl(u32 key, u32 msgClass) {
    return ORXTEST_PostToControl(MsgOf(0, 0, 0, msgClass, key, APPLCOM_SRC_RCU));
}

bool ORXTEST_SyncControl() {
    ORXOS_TaskHandle task = APPLCOM_GetControlTaskID();
    ORXOS_Ticks deadline;
    // A message the control task forwards or drops without effect: once it has been taken off
    // the queue, everything posted before it has been handled.
    const APPLCOM_Msg nop = MsgOf(0, 0, 0, APPLCOM_CLASS_EXCEPTION, kNopCode, 0);
    if (ORXOS_TaskMessageSendTimeOut(task, &nop, ORXOS_DeadlineInMs(&deadline, kUiBoundMs)) != 0) return false;
    const bool idle = ORXTEST_WaitUntil(
        [task] {
            // An empty queue alone is not enough, since the last message may have been taken and
            // still be in work. Only a task back in its receive has finished it.
            const bool waiting = __atomic_load_n(&task->ui2TraceState, __ATOMIC_ACQUIRE) == ORXOS_STATE_MSGQ;
            return waiting && ORXOS_MessageCount(ORXOS_GetMsgQId(task)) == 0;
        },
        std::chrono::milliseconds(kUiBoundMs), std::chrono::milliseconds(1));
    return idle && ORXTEST_SyncUi();
}
