// The control task "UserControlTask": the single entry of keys, pseudo-keys, status indications
// and timer events.
#ifndef ORX_APP_CONTROL_TASK_H
#define ORX_APP_CONTROL_TASK_H

#include "platform/os/appl_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

// Posts pseudo-key 258 (show the current status message) to the control task: 0; 1 when no
// indication is current.
int ORXAPP_EVENT_DisplayCurrentState(void);

#ifdef __cplusplus
}
#endif

#endif
