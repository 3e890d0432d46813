// Service switching of the functional layer: the PIN-given flag and the switches the start-up,
// standby and the screens run over the database's switch request.
#ifndef ORX_APP_SERVICE_SWITCHING_H
#define ORX_APP_SERVICE_SWITCHING_H

#include "platform/os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The PIN-given flag of the locked service being tuned (0 or 1). Any task.
u32 ORXFUN_GetPassGivenStatusForLockedService(void);
void ORXFUN_SetPassGivenStatusForLockedService(u32 flag);
// The first switch after start-up, in the main thread, to the home channel.
u32 ORXFUN_BootupServiceSwitch(u32 flag);
// Starts the home channel (1, 1, 1: lists rebuilt, banner) or the watched service (0, 0, 0);
// 0 with an empty database, 13 for a locked service.
u32 ORXFUN_StartAudioVideo(u32 homeChannel, u32 rebuildLists, u32 showBanner);
// Stops the decoding of the database instance's service.
u32 ORXFUN_StopServiceDecoding(u32 instance);

#ifdef __cplusplus
}
#endif

#endif
