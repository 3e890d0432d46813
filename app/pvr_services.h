// The calls the application makes up into the PVR layer and the media-file player (switch
// permission, PVR state, the media keys' operations, PVR notices). The PVR layer fills the
// table at start-up (ORXAPP_RegisterPvrServices); an entry left unset gives the plain
// behaviour noted at it: a box without the PVR allows every switch, runs nothing, and the
// media keys' operations do nothing (0).
#ifndef ORX_APP_PVR_SERVICES_H
#define ORX_APP_PVR_SERVICES_H

#include "platform/os/appl_msg.h"

#define ORXAPP_PVR_SWITCH_ALLOWED 1u

struct ORXAPP_PvrServices {
    // PVRFUN_ServiceSwitchAllowed (watched index, target index, show the refusal): 1 allowed.
    u32 (*pfServiceSwitchAllowed)(u16 watched, u16 target, u32 show);
    // PVRFUN_GetRecModeStatus, PVRFUN_IsPlaybackInProgress, PVRFUN_IsTSRInProgress: 1 while
    // a recording, a playback or a timeshift runs.
    u32 (*pfGetRecModeStatus)(void);
    u32 (*pfIsPlaybackInProgress)(void);
    u32 (*pfIsTSRInProgress)(void);
    // PVRFUN_DynamicMessageHandlings: a PVR notice (class 8, source 10) in the UI task.
    void (*pfDynamicMessageHandlings)(const APPLCOM_Msg* msg);
    // The media keys' PVR operations: the answer counts where the key's rule reads it.
    u32 (*pfStartRecording)(void);
    u32 (*pfStopRecordingOrPlayback)(u32 flag);
    u32 (*pfGetPlayBackMode)(void);   // NAVPVRIF_GetPlayBackMode of the play instance
    u32 (*pfPlaybackHandling)(void);
    u32 (*pfPlaybackPauseHandling)(void);
    u32 (*pfStartTimeShiftRecording)(void);
    u32 (*pfPlaybackForwardHandling)(void);
    u32 (*pfPlaybackRewindHandling)(void);
    u32 (*pfSmoothForwardHandling)(void);
    u32 (*pfSmoothRewindHandling)(void);
    // The media-file player: ORXMP_IsVideoMediaPlaying, ORXMP_IsMediaPaused, ORXMP_MediaPlayerStop,
    // ORXMP_ErasePlayPauseIcon, ORXMP_DrawPlayPauseIcon (icon), ORXMP_PlayPauseHandling.
    u32 (*pfIsVideoMediaPlaying)(void);
    u32 (*pfIsMediaPaused)(void);
    u32 (*pfMediaPlayerStop)(void);
    void (*pfErasePlayPauseIcon)(void);
    void (*pfDrawPlayPauseIcon)(u32 icon);
    u32 (*pfPlayPauseHandling)(void);
    // PVRFUN_IsDeviceDetected, PVRFUN_IsDeviceMounted: 1 with a USB disk detected / mounted.
    u32 (*pfIsDeviceDetected)(void);
    u32 (*pfIsDeviceMounted)(void);
};

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread (or a test): copied; null unsets every entry.
void ORXAPP_RegisterPvrServices(const ORXAPP_PvrServices* services);
// The table as registered; entries may be null. Any task.
const ORXAPP_PvrServices* ORXAPP_GetPvrServices(void);

// Helpers with the plain behaviour: allowed, idle.
u32 ORXAPP_PvrSwitchAllowed(u16 watched, u16 target);
u32 ORXAPP_PvrIsRecording(void);
u32 ORXAPP_PvrIsPlaying(void);
u32 ORXAPP_PvrIsTimeshifting(void);
u32 ORXAPP_PvrIsVideoFilePlaying(void);
// 1 with a USB disk detected and mounted (a timer recording can start); 0 without the PVR.
u32 ORXAPP_PvrIsDiskReady(void);

#ifdef __cplusplus
}
#endif

#endif
