// Audio, video and settings operations of the functional layer that the control task uses.
#ifndef ORX_APP_AV_SETTINGS_H
#define ORX_APP_AV_SETTINGS_H

#include "platform/os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

u32 ORXAPP_GetMuteState(void);
void ORXAPP_SetMuteControl(u32 avHandle);
void ORXAPP_DrawMuteUnMuteIcon(void);
u32 ORXFUN_GetAndSetVolume(u32 avHandle, u32* level, u32 write);

#ifdef __cplusplus
}
#endif

#endif
