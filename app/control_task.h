// The control task "UserControlTask": the single entry of keys, pseudo-keys, status indications
// and timer events.
#ifndef ORX_APP_CONTROL_TASK_H
#define ORX_APP_CONTROL_TASK_H

#include "platform/os/appl_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

// Creates "UserControlTask" (stack 20,480, priority value 48, 50 messages of APPLCOM_Msg),
// stores its handle and resumes it; the resume's result (nonzero also when it cannot be
// created). Once, by the fifth start-up step.
int APPLCOM_CreateControlTask(void);

#ifdef __cplusplus
}
#endif

#endif
