// Task messages: payload ownership, the task handles, the send operations, the application pool
// and the current status indication.
#include "platform/os/appl_msg.h"

#include <string.h>

#include <atomic>

#include "platform/os/memory.h"
#include "platform/os/queue.h"

namespace {

// Builds task messages, queues them to the control task or the UI task without waiting, and
// settles who frees a payload. The sends all end in SendTo, which releases the payload itself when
// the queue refuses the message, so a caller gives its block away by sending. The table built from
// this type decides by class, source and code which messages own a block in data0; a new kind of
// payload needs a row there, or the release helper leaves its block allocated. Task handles, the
// pool total and the current indication are atomics, so they are used without a lock.
struct PayloadCarrier {
    u32 ui4Class;
    u16 ui2Source;
    u32 ui4Code;   // kAnyCode for every code of the class and source
};

// Works as a wildcard in the table, so no message may use this value as a real code that needs a
// row of its own.
constexpr u32 kAnyCode = 0xFFFFFFFFu;
// Wake-up timer actions, status indications, bouquet id lists.
constexpr PayloadCarrier kCarriers[] = {
    {7, 8, 1},
    {7, 18, kAnyCode},
    {8, 8, 15},
    {8, 8, 16},
};

bool IsWakeupAction(const APPLCOM_Msg* msg) {
    return msg->msgClass == 7 && msg->source == 8 && msg->code == 1;
}

}  // namespace

extern "C" {

// Matches the rows in turn: {7, 18} carries a payload with any code, {8, 8} with code 15 or 16 but
// not 17. A zero data0 is never a payload, whatever the class.
int APPLCOM_MsgCarriesPayload(const APPLCOM_Msg* msg) {
    if (!msg || !msg->data0) return 0;
    for (const PayloadCarrier& c : kCarriers) {
        if (c.ui4Class == msg->msgClass && c.ui2Source == msg->source &&
            (c.ui4Code == kAnyCode || c.ui4Code == msg->code)) {
            return 1;
        }
    }
    return 0;
}

// The message is const and data0 stays set afterwards, so the helper must run once per message,
// after the last use of the payload.
void APPLCOM_ReleaseMsgPayload(const APPLCOM_Msg* msg) {
    if (!APPLCOM_MsgCarriesPayload(msg)) return;
    // This payload holds a second block. It has to go first, because its pointer is read from the
    // block freed below; for end actions it is null and the free ignores it.
    if (IsWakeupAction(msg)) {
        ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, reinterpret_cast<ORXFUN_WkupTmrMsgInfo*>(msg->data0)->pstRecord);
    }
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, reinterpret_cast<void*>(msg->data0));
}

}  // extern "C"

namespace {

// Written once at start-up while the senders may already read them.
std::atomic<ORXOS_TaskHandle> gUserControlTaskID{nullptr};
std::atomic<ORXOS_TaskHandle> gUserProcessTaskID{nullptr};

// The virtual keys these operations post (ORX_VK_KEY codes of the key table).
constexpr u32 kStartAutoScanKey = 257, kShowEventMsgKey = 258, kExitKey = 138, kRedKey = 143;

std::atomic<u32> gui4ApplPoolTotal{0};
std::atomic<u16> gui2CurEvent{ORXAPP_EVENT_NONE};

// Clears the whole record first, so that data words and aux a sender does not set reach the
// receiver as 0.
APPLCOM_Msg MsgOf(u32 msgClass, u32 code, u16 source) {
    APPLCOM_Msg msg;
    memset(&msg, 0, sizeof msg);
    msg.msgClass = msgClass;
    msg.code = code;
    msg.source = source;
    return msg;
}

int SendTo(ORXOS_TaskHandle task, const APPLCOM_Msg* msg) {
    if (!msg) return ORX_FAIL;
    if (ORXOS_TaskMessageSendTimeOut(task, msg, ORXOS_POLL) == 0) return ORX_OK;
    // The receiver will never see this message, so its payload is freed here. A caller that freed
    // it again after ORX_FAIL would free it twice.
    APPLCOM_ReleaseMsgPayload(msg);
    return ORX_FAIL;
}

// The message may live on this stack because the queue takes a copy of it.
int SendToControl(u32 msgClass, u32 code, u16 source) {
    const APPLCOM_Msg msg = MsgOf(msgClass, code, source);
    return APPLCOM_SendMsgToControlTask(&msg);
}

int SendToUserProcess(u32 msgClass, u32 code, u16 source) {
    const APPLCOM_Msg msg = MsgOf(msgClass, code, source);
    return APPLCOM_SendMsgToUserProcess(&msg);
}

int SendPvrNotice(u32 code) { return SendToUserProcess(APPLCOM_CLASS_EXCEPTION, code, APPLCOM_SRC_PVR); }

}  // namespace

extern "C" {

ORXOS_TaskHandle APPLCOM_GetControlTaskID(void) { return gUserControlTaskID.load(); }
void APPLCOM_SetControlTaskID(ORXOS_TaskHandle task) { gUserControlTaskID.store(task); }
ORXOS_TaskHandle APPLCOM_GetUserProcessTaskID(void) { return gUserProcessTaskID.load(); }
void APPLCOM_SetUserProcessTaskID(ORXOS_TaskHandle task) { gUserProcessTaskID.store(task); }

int APPLCOM_SendMsgToControlTask(const APPLCOM_Msg* msg) { return SendTo(APPLCOM_GetControlTaskID(), msg); }
int APPLCOM_SendMsgToUserProcess(const APPLCOM_Msg* msg) { return SendTo(APPLCOM_GetUserProcessTaskID(), msg); }

int APPLCOM_SendRCUKeyToControlTask(u32 key) { return SendToControl(APPLCOM_CLASS_KEY_DOWN, key, APPLCOM_SRC_RCU); }

int APPLCOM_SendMessageToStartAutoScan(void) {
    return SendToControl(APPLCOM_CLASS_KEY_DOWN, kStartAutoScanKey, APPLCOM_SRC_RCU);
}

int APPLCOM_SendExceptionMessageToUserProcess(u32 code, u16 source) {
    return SendToUserProcess(APPLCOM_CLASS_EXCEPTION, code, source);
}

int APPLCOM_SendTimeShiftEndMsgToUserProcess(void) { return SendPvrNotice(APPLCOM_PVR_TIMESHIFT_END); }
int APPLCOM_SendTimeShiftBufferEndMessageToUserProcess(void) { return SendPvrNotice(APPLCOM_PVR_TIMESHIFT_BUFFER_END); }
// The same notice as the function above under a second name; the playback-end and media-error
// notices below come in such pairs too.
int SendPVRTShiftBufferEndEndGenMsgToProcess(void) { return SendPvrNotice(APPLCOM_PVR_TIMESHIFT_BUFFER_END); }
int APPLCOM_SendPlaybackEndMsgToUserProcess(void) { return SendPvrNotice(APPLCOM_PVR_PLAYBACK_END); }
int SendPVRPlaybackEndGenMsgToProcess(void) { return SendPvrNotice(APPLCOM_PVR_PLAYBACK_END); }
int APPLCOM_SendMediaReadWriteErrorMsgToUserProcess(void) { return SendPvrNotice(APPLCOM_PVR_MEDIA_RW_ERROR); }
int SendPVRHDDRWErrorGenMsgToProces(void) { return SendPvrNotice(APPLCOM_PVR_MEDIA_RW_ERROR); }

// Goes to the UI task as a press of the exit key, so the receiver cannot tell it from a real key
// press.
int APPLCOM_SendMediaRemoveMessageToUserProcess(void) {
    return SendToUserProcess(APPLCOM_CLASS_KEY_DOWN, kExitKey, APPLCOM_SRC_RCU);
}

// Only the code is compared, not the class or source.
int APPLCOM_DecisionBasedOnRemoteSupport(const APPLCOM_Msg* msg) { return msg && msg->code == kRedKey ? 1 : 0; }

void APPLCOM_InitApplPartition(void) {}

void* ORXAPP_MemAlloc(u32 size) {
    // Counted before the pool answers, so the total is the sum of the sizes asked for, including
    // requests that got no memory.
    gui4ApplPoolTotal.fetch_add(size, std::memory_order_relaxed);
    return ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, size);
}

void ORXAPP_MemFree(void* block) { ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, block); }

u32 ORXAPP_GetApplPoolTotal(void) { return gui4ApplPoolTotal.load(std::memory_order_relaxed); }

u16 ORXAPP_EVENT_GetCurrentEvent(void) { return gui2CurEvent.load(); }
void ORXAPP_EVENT_SetCurrentEvent(u16 event) { gui2CurEvent.store(event); }

int ORXAPP_EVENT_SendMessageToCtrlTask(const ORX_MESSENGER_EventInfo* info) {
    if (!info) return ORX_FAIL;
    void* copy = ORXAPP_MemAlloc(sizeof *info);
    if (!copy) return ORX_FAIL;
    // The receiver works later on its own task, so it gets a copy and does not depend on the
    // caller's record.
    memcpy(copy, info, sizeof *info);
    APPLCOM_Msg msg = MsgOf(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_STATUS);
    msg.data0 = reinterpret_cast<uintptr_t>(copy);
    // No free is needed on failure: class 7 with source 18 is a payload row, so the send has
    // already released the copy.
    return APPLCOM_SendMsgToControlTask(&msg);
}

int ORXAPP_EVENT_DisplayCurrentState(void) {
    const u16 current = ORXAPP_EVENT_GetCurrentEvent();
    // Both values mean that no indication is current; any other number, 12 for example, posts key
    // 258.
    if (current == ORXAPP_EVENT_NONE || current == ORXAPP_EVENT_CLEARED) return ORX_FAIL;
    return APPLCOM_SendRCUKeyToControlTask(kShowEventMsgKey);
}

void ORXAPP_EVENT_Subscribe(void) {}
void ORXAPP_EVENT_UnSubscribe(void) {}

}  // extern "C"
