// Service switching of the functional layer: every switch of the screens and the application
// asks the PVR layer whether it is allowed, builds the switch request, handles the PIN-given
// state of a locked service and hands the request to the database facade. Also the start of
// audio and video at boot, after a scan and after standby, the home channel, and the swap
// between the TV and radio lists. Runs in the caller's task (the UI task for screens and keys,
// the start-up thread for the boot switch); the database facade keeps its own state. The PVR
// layer is asked through app/pvr_services.h.
#ifndef ORX_APP_SERVICE_SWITCHING_H
#define ORX_APP_SERVICE_SWITCHING_H

#include "db/switching.h"
#include "platform/os/os_types.h"

// Results: ORX_OK, ORX_FAIL (refused by the PVR layer, no such service, tuning failure),
// ORX_DB_EMPTY, ORX_LOCKED (the caller asks for the PIN), other values of the facade.
#define ORXFUN_NO_INDEX 0xFFFFu

#ifdef __cplusplus
extern "C" {
#endif

// 1 while the user has given the PIN for the locked service being tuned.
extern u32 gbPWDGiveFlag;

u32 ORXFUN_GetPassGivenStatusForLockedService(void);
void ORXFUN_SetPassGivenStatusForLockedService(u32 flag);

// The central switch: nothing (0) for the watched index unforced (type 5 always switches);
// 1 refused by the PVR layer; else the facade's result. While the PIN is given the watched
// service is re-tuned (type 4) with the password status bracketed 1 and 2.
int ORXFUN_ServiceSwitchHandling(u16 index, u32 type, u32 force);
int ORXFUN_ServiceSwitchHandling2SpecificService(u16 index, u32 force);
int ORXFUN_ServiceSwitchHandling2AlternateService(u16 index, u32 force);
int ORXFUN_SameServiceSwitching(void);
int ORXFUN_ServiceSwitchHandlingForLockedService(void);
// Last-watched index of the current mode, forced; with banner 1 and no playback the channel
// banner is requested afterwards.
int ORXFUN_SwitchToLastWatchedService(u32 banner);
// Type 1 previous, 2 next; the PVR layer is asked about the index the switch will reach.
int ORXFUN_SwitchToPreviousNextServices(u32 type);
// The watched service again, no PVR check, the PIN-given flag untouched.
int ORXDB_Switch2SameService(void);
u32 ORXFUN_IsNeededPWDDlgForLockedService(int result);

// 0 with an empty database; else the ORXFUN_StartAV result (the banner after it when asked).
int ORXFUN_StartAudioVideo(u32 boot, u32 rebuild, u32 banner);
int ORXFUN_StartAV(u32 boot, u32 rebuild);
// The first switch after power-on (start-up thread); with switchNow 0 the lists' result.
int ORXFUN_BootupServiceSwitch(u32 switchNow);
// Index of channel number 1 in the current mode and its transponder: 1; 0 (0xFFFF, 0) none.
u32 ORXFUN_GetBootChannelParams(u16* index, u16* transponder);
u32 ORXFUN_IsWatchingBootChannel(void);
u32 ORXFUN_StopServiceDecoding(u32 instance);
u32 ORXFUN_StopAV(void);
// Swap between the TV and radio lists: 1 during a recording (popup 423) or without services of
// the other mode (the no-service message); else the switch's or the list build's result.
int ORXFUN_TV2RADIOSwitching(u32 ignored, u16* count);
int ORXFUN_TVToRadioSwitchHandling(void);

#ifdef __cplusplus
}
#endif

#endif
