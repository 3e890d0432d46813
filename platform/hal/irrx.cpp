/*
 * Carries key events from the IR driver to the control task by way of two tasks.
 * HALLIRRX_GetEventTask reads the driver, thins out repeats and calls the registered callback.
 * That callback, ORXIRRX_IRRXCallBack, may blink the LED and queues the raw code;
 * ORXIRRX_IRRXThread takes it from the queue, maps it to a virtual key and posts the result.
 * Switches and handles shared between the tasks are atomics. ORXIRRX_Install creates the mapping
 * task before it registers the callback, so the callback finds a queue to post to.
 */
#include "platform/hal/irrx.h"

#include <stdio.h>

#include <atomic>
#include <vector>

#include "platform/chipsim/ir.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/key_table.h"
#include "platform/os/appl_msg.h"
#include "platform/os/queue.h"
// Upward by design: the infrared task starts and stops the whole-stream recording itself.
#include "pvr/ts_recording.h"

namespace {

constexpr u32 kPollMs = 10;
constexpr u32 kDriverWaitMs = 200;
constexpr u32 kRepeatTimeoutMs = 80;
constexpr u32 kFetchModeUnsupported = 0x80410008u;
// Repeats dropped after a press; from then on one repeat in three is passed on.
constexpr u8 kRepeatStep = 3;

// Single bytes that other tasks switch at run time; atomics keep the reads well-defined.
std::atomic<u8> gbRemoteEnabled{1};
std::atomic<u8> gbIsKeyUpNeeded{0};
// 1 from a driver key-up until the next driver key-down; while it is 1 the key callback does not
// blink the LED.
std::atomic<u8> gbLedOnOffFlag{0};
std::atomic<ORXIRRX_KeyCallback> gfnpUserMsgCallback{nullptr};
std::atomic<ORXIRRX_PowerStateFn> gpfnPowerState{nullptr};
std::atomic<ORXOS_TaskHandle> ghIrrxTask{nullptr};

bool IsBoxSwitchedOn() {
    ORXIRRX_PowerStateFn fn = gpfnPowerState.load();
    return !fn || fn() == 0;
}

// Repeat thinning: the count runs 1, 2, 3 over the dropped repeats; a passed one sets it to 1.
bool PassRepeat(u8* count) {
    // The count is 0 after a press, so repeats 1, 2 and 3 are dropped and the 4th passes, setting
    // it to 1; after that the 7th and the 10th pass.
    if (*count >= kRepeatStep) {
        *count = 1;
        return true;
    }
    ++*count;
    return false;
}

// One IR driver call of the set-up: printed on failure; false when it failed.
bool SetUpStep(u32 result, const char* what) {
    if (result == 0) return true;
    perror(what);
    return false;
}

void PostToControlTask(u32 key, u32 released) {
    APPLCOM_Msg msg = {};
    msg.msgClass = released ? APPLCOM_CLASS_KEY_UP : APPLCOM_CLASS_KEY_DOWN;
    msg.code = key;
    msg.source = APPLCOM_SRC_RCU;
    // A full control-task queue loses the key, as a busy box drops a key press.
    ORXOS_TaskMessageSendTimeOut(APPLCOM_GetControlTaskID(), &msg, ORXOS_POLL);
}

}  // namespace

extern "C" int HALIRRX_SetUpDriver(void) {
    // Without an open driver the later steps have nothing to work on, so this failure returns at
    // once, while later ones are noted in ok and the remaining steps still run.
    if (!SetUpStep(HI_UNF_IR_Init(), "Fail to open ir dev!")) return ORX_FAIL;
    bool ok = true;
    if (!SetUpStep(HI_UNF_IR_EnableKeyUp(1), "Fail to set keyup event!")) ok = false;
    if (!SetUpStep(HI_UNF_IR_SetRepKeyTimeoutAttr(kRepeatTimeoutMs), "Fail to set repeat interval!")) ok = false;
    if (!SetUpStep(HI_UNF_IR_EnableRepKey(1), "Fail to set repeat key event!")) ok = false;
    if (!SetUpStep(HI_UNF_IR_Enable(1), "Fail to set enable state of ir module!")) ok = false;
    u32 fetch = HI_UNF_IR_SetFetchMode(0);
    if (!SetUpStep(fetch, "Fail to set key fetch mode!")) {
        // An unsupported fetch mode only skips this second message; it counts as a failed step
        // like the others.
        if (fetch != kFetchModeUnsupported) perror("Fail to set the fetchmode!");
        ok = false;
    }
    // Undoes the successful init above, so a partly configured driver is not left open.
    if (!ok) HI_UNF_IR_DeInit();
    return ok ? ORX_OK : ORX_FAIL;
}

extern "C" void ORX_IRRX_EnableRCUKey(void) { gbRemoteEnabled.store(1); }
extern "C" void ORX_IRRX_DisableRCUKey(void) { gbRemoteEnabled.store(0); }
extern "C" u8 ORX_IRRX_IsRCUKeyEnabled(void) { return gbRemoteEnabled.load(); }

extern "C" void STIRRX_EnableKeyUpNotification(void) { gbIsKeyUpNeeded.store(1); }
extern "C" void STIRRX_DisableKeyUpNotification(void) { gbIsKeyUpNeeded.store(0); }
extern "C" u8 STIRRX_GetKeyUpNotificationState(void) { return gbIsKeyUpNeeded.load(); }
extern "C" void HalDRV_KeyUpNotifyEnable(void) { STIRRX_EnableKeyUpNotification(); }
extern "C" void HalDRV_KeyUpNotifyDisable(void) { STIRRX_DisableKeyUpNotification(); }
extern "C" void ORXDRVIF_KeyUpNotifyEnable(void) { HalDRV_KeyUpNotifyEnable(); }
extern "C" void ORXDRVIF_KeyUpNotifyDisable(void) { HalDRV_KeyUpNotifyDisable(); }
extern "C" void DRVIF_EnableKeyUpNotification(void) { ORXDRVIF_KeyUpNotifyEnable(); }
extern "C" void DRVIF_DisableKeyUpNotification(void) { ORXDRVIF_KeyUpNotifyDisable(); }

extern "C" void ORXIRRX_SetPowerStateQuery(ORXIRRX_PowerStateFn fn) { gpfnPowerState.store(fn); }

extern "C" int ORXIRRX_ValidateRemoteToProceed(void) { return 1; }

extern "C" int ORXIRRX_TrashMessageQueue(ORXOS_TaskHandle task) {
    // A null handle means the caller's own queue; a task without a queue counts as already empty.
    ORXOS_MsgQueue* queue = ORXOS_GetMsgQId(task ? task : ORXOS_GetTaskId());
    if (!queue) return ORX_OK;
    // Any task's queue may be given: the buffer takes that queue's message size.
    std::vector<u8> message(queue->ui4MsgSize);
    // Ends at the first receive that yields no message, so messages posted during the loop are
    // removed too.
    while (ORXOS_MessageReceiveTimeout(queue, message.data(), ORXOS_POLL) == 0) {
    }
    return ORX_OK;
}

extern "C" int STIRRX_FPKeyPostTOCB(u32 code, u32 released) {
    // The pointer is loaded once into a local, so an uninstall between the test and the call
    // cannot turn the call into one through null.
    ORXIRRX_KeyCallback callback = gfnpUserMsgCallback.load();
    return callback ? callback(code, released) : ORX_FAIL;
}

extern "C" void STIRRX_PostKeyUpNotification(u64* lastKey) {
    // 65535 marks an empty record, so a second call without a new key in between reports nothing.
    if (!lastKey || *lastKey == ORXIRRX_NO_LAST_KEY) return;
    ORXIRRX_KeyCallback callback = gfnpUserMsgCallback.load();
    if (gbIsKeyUpNeeded.load() == 1 && callback) callback((u32)*lastKey, 1);
    *lastKey = ORXIRRX_NO_LAST_KEY;
}

extern "C" void HALLIRRX_GetEventTask(void* arg) {
    u64 lastKey = ORXIRRX_NO_LAST_KEY;
    u8 repeatCount = 0;
    for (;;) {
        // The pause stands before the read, so a driver call that fails at once still cannot make
        // this loop spin.
        ORXOS_TaskDelayInMS(kPollMs);
        u32 state = 0;
        u64 value = 0;
        char protocol[64];
        if (HI_UNF_IR_GetValueWithProtocol(&state, &value, protocol, sizeof(protocol), kDriverWaitMs) != 0)
            continue;
        u32 code = (u32)value;
        // Recorded for each event, key-up included, so a release is reported with the code that
        // came with the key-up event itself.
        lastKey = code;
        ORXIRRX_KeyCallback callback = gfnpUserMsgCallback.load();
        switch (state) {
        case HI_UNF_IR_KEY_UP:
            // Set before the notification because the callback reads this flag in the same call; a
            // release then causes no blink. The key-down case clears it first for the same reason.
            gbLedOnOffFlag.store(1);
            STIRRX_PostKeyUpNotification(&lastKey);
            break;
        case HI_UNF_IR_KEY_DOWN:
            gbLedOnOffFlag.store(0);
            if (callback) callback(code, 0);
            repeatCount = 0;
            break;
        case HI_UNF_IR_KEY_HOLD:
            // PassRepeat is evaluated first, so the count goes on even while no callback is
            // registered.
            if (PassRepeat(&repeatCount) && callback) callback(code, 0);
            break;
        default:
            break;
        }
    }
}

extern "C" int HALIRRX_Install(ORXIRRX_KeyCallback callback) {
    // Registered before the tasks start, so their first key already has somewhere to go. A failed
    // driver set-up does not stop the task or the front-panel set-up.
    gfnpUserMsgCallback.store(callback);
    int result = HALIRRX_SetUpDriver();
    ORXOS_TaskParams params = {};
    params.pfEntry = HALLIRRX_GetEventTask;
    params.ui4StackSize = 16384;
    params.ui4Priority = 36;
    params.pcName = "Irrx";
    params.ui4Flags = 1;
    if (!ORXOS_TaskCreate(&params)) {
        ORX_TRACE_ERR("Irrx task not created\n");
        result = ORX_FAIL;
    }
    // An IR failure half way must not be reported as a working remote.
    return ORXDRV_InitFPKTask() | result;
}

extern "C" void HALIRRX_UnInstall(void) {
    // Both polling tasks keep running and the IR driver stays open; installing a callback again is
    // enough for codes to flow.
    gfnpUserMsgCallback.store(nullptr);
}

extern "C" int ORXIRRX_IRRXCallBack(u32 code, u32 released) {
    ORXIRRX_RawKeyMsg msg = {};
    msg.ui4Released = released;
    msg.ui4IrCode = code;
    // The blink holds up the calling task for 1/16 second, about 62 ms, before the code is queued.
    if (gbLedOnOffFlag.load() != 1 && IsBoxSwitchedOn()) ORVEX_SwitchOffOnLed();
    return ORXOS_TaskMessageSendTimeOut(ghIrrxTask.load(), &msg, ORXOS_POLL);
}

extern "C" void ORXIRRX_VirtualKeyMapping(u32 code, u32 released) {
    u32 key = ORX_VK_KEY_NONE;
    // A code missing from the key table ends here, before the recording and the control task are
    // reached.
    if (ORXIRRX_LookUpKey(code, &key) != ORX_OK) return;
    if (key == ORX_VK_KEY_RED) {
        ORX_TRACE_FIXED("mbxirrx.c", "-I>z5_startTsRecording in\n");
        z5_startTsRecording();
        ORX_TRACE_FIXED("mbxirrx.c", "-I>z5_startTsRecording out\n");
    } else if (key == ORX_VK_KEY_GREEN) {
        ORX_TRACE_FIXED("mbxirrx.c", "-I>z5_stopTsRecording in\n");
        z5_stopTsRecording();
        ORX_TRACE_FIXED("mbxirrx.c", "-I>z5_stopTsRecording out\n");
    }
    // Tested when the message is handled, not when it was queued, so keys still waiting when the
    // remote is disabled are dropped as well.
    if (key == ORX_VK_KEY_NONE || gbRemoteEnabled.load() != 1) return;
    PostToControlTask(key, released);
}

extern "C" void ORXIRRX_IRRXThread(void* arg) {
    for (;;) {
        ORXIRRX_RawKeyMsg msg;
        // The null queue stands for this task's own queue, the one created with it in
        // ORXIRRX_InitIRRXThread.
        if (ORXOS_TaskMessageReceiveTimeout(nullptr, &msg, ORXOS_WAIT_FOREVER) != 0) continue;
        ORXIRRX_VirtualKeyMapping(msg.ui4IrCode, msg.ui4Released);
    }
}

extern "C" int ORXIRRX_InitIRRXThread(void) {
    ORXOS_TaskParams params = {};
    params.pfEntry = ORXIRRX_IRRXThread;
    params.ui4StackSize = 61440;
    params.ui4Priority = 48;
    params.pcName = "IRRX_Task";
    params.ui4Flags = 1;
    // Must match the message ORXIRRX_IRRXCallBack sends and the buffer ORXIRRX_IRRXThread receives
    // into: 24 bytes, so 50 waiting keys take 1200 bytes.
    params.ui4MsgSize = sizeof(ORXIRRX_RawKeyMsg);
    params.ui4QueueDepth = 50;
    ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
    if (!task) return ORX_FAIL;
    // The handle is published before the task is resumed and before the callback that posts to it
    // is registered.
    ghIrrxTask.store(task);
    ORXOS_TaskResume(task);
    return ORX_OK;
}

extern "C" int ORXIRRX_Install(void) {
    ORX_IRRX_EnableRCUKey();
    // Without the mapping task the callback would have no queue to post to, so neither the IR
    // driver nor the front panel is set up.
    if (ORXIRRX_InitIRRXThread() != ORX_OK) {
        ORX_TRACE_ERR("IRRX_Task not created\n");
        return ORX_FAIL;
    }
    return HALIRRX_Install(ORXIRRX_IRRXCallBack);
}

extern "C" int ORXIRRX_UnInstall(void) {
    HALIRRX_UnInstall();
    return ORX_OK;
}
