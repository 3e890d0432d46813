// The task message of the control task's and the UI task's queues.
#ifndef ORX_APP_APPL_COMM_H
#define ORX_APP_APPL_COMM_H

#include "platform/os/os_types.h"

// Copied by value into the receiver's queue. The data words may carry a pointer (a payload,
// a dialog timer record, a task handle), so they are pointer-wide (u32 on the box); the
// owner of a payload is fixed by class, source and code.
struct APPLCOM_Msg {
    uintptr_t ui4Data0;
    uintptr_t ui4Data1;
    uintptr_t ui4Data2;
    u32 ui4MsgClass;
    u32 ui4Code;
    u16 ui2Source;
    u16 ui2Aux;
};
ORX_ASSERT_SIZE32(APPLCOM_Msg, 24);

#ifdef __cplusplus
extern "C" {
#endif

// The one payload rule: a message's payload (a block of the application pool in data0) is
// freed by its last consumer through this helper, after every handler and on every path that
// drops the message. Knows which class, source and code carry one; others are left alone.
void APPLCOM_ReleaseMsgPayload(const APPLCOM_Msg* msg);
int APPLCOM_MsgCarriesPayload(const APPLCOM_Msg* msg);

#ifdef __cplusplus
}
#endif

#endif
