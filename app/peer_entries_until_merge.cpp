// Plain stand-ins of the control task's and the standby step's entries that the dispatch calls,
// so that this branch links and its tests run before those components are merged. The merge
// replaces this whole file by the components' own.
#include "app/bootprocess.h"
#include "app/control_task.h"
#include "gfx/gfx_layer.h"
#include "platform/os/appl_msg.h"

extern "C" {

int ORXAPP_EVENT_DisplayCurrentState(void) { return 1; }

int APPLCOM_SendMsgToUserProcess(const APPLCOM_Msg* msg) {
    if (gptskGfx && ORXOS_TaskMessageSendTimeOut(gptskGfx, msg, ORXOS_POLL) == 0) return 0;
    APPLCOM_ReleaseMsgPayload(msg);
    return 1;
}

u32 BOOTPROCESS_BoxStandByHandling(void) { return 0; }

}  // extern "C"
