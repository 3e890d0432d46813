// Task messages: payload ownership and the control task's handle.
#include "platform/os/appl_msg.h"

#include <atomic>

#include "platform/os/memory.h"
#include "platform/os/queue.h"

namespace {

struct PayloadCarrier {
    u32 ui4Class;
    u16 ui2Source;
    u32 ui4Code;   // kAnyCode for every code of the class and source
};

constexpr u32 kAnyCode = 0xFFFFFFFFu;
// Wake-up timer actions, status indications, bouquet id lists.
constexpr PayloadCarrier kCarriers[] = {
    {7, 8, 1},
    {7, 18, kAnyCode},
    {8, 8, 15},
    {8, 8, 16},
};

}  // namespace

extern "C" {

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

void APPLCOM_ReleaseMsgPayload(const APPLCOM_Msg* msg) {
    if (APPLCOM_MsgCarriesPayload(msg)) ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, reinterpret_cast<void*>(msg->data0));
}

}  // extern "C"

namespace {
// Written once at start-up while the key tasks may already read it.
std::atomic<ORXOS_TaskHandle> gUserControlTaskID{nullptr};
}  // namespace

extern "C" ORXOS_TaskHandle APPLCOM_GetControlTaskID(void) {
    return gUserControlTaskID.load();
}

extern "C" void APPLCOM_SetControlTaskID(ORXOS_TaskHandle task) {
    gUserControlTaskID.store(task);
}

extern "C" int APPLCOM_SendRCUKeyToControlTask(u32 key) {
    ORXOS_TaskHandle task = gUserControlTaskID.load();
    if (!task) return 1;
    APPLCOM_Msg msg = {};
    msg.msgClass = APPLCOM_CLASS_KEY_DOWN;
    msg.code = key;
    msg.source = APPLCOM_SRC_RCU;
    return ORXOS_TaskMessageSendTimeOut(task, &msg, ORXOS_POLL) == 0 ? 0 : 1;
}
