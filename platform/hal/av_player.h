// Audio/video player adaptation for live television: the one player with its video window,
// programme start from PIDs and codecs, audio PID changes, stops, the window's aspect and
// rectangle, and the still picture behind radio services. Callers serialise: a programme start
// and an audio PID change must not overlap (UI task, the control task's service switch, the
// start-up thread and the PVR layer call in; no lock is taken here).
#ifndef ORX_PLATFORM_HAL_AV_PLAYER_H
#define ORX_PLATFORM_HAL_AV_PLAYER_H

#include "platform/os/os_types.h"

struct HI_UNF_Rect;

// The I-frame description: picture data on the C heap (the caller frees it after the decode),
// its size, and the stream type (always 0).
struct ORXAV_IframeInfo {
    u8* pu1Data;
    u32 ui4Size;
    u32 ui4Type;
};

// Both mean "no such stream".
#define ORXAV_NO_PID 8191u
#define ORXAV_NULL_PID 0u

#define ORXAV_VCODEC_MPEG2 0u
#define ORXAV_VCODEC_MPEG4 1u
#define ORXAV_VCODEC_H264 4u
#define ORXAV_ACODEC_MPEG 0x21F00003u
#define ORXAV_ACODEC_AC3 0x81F00055u
#define ORXAV_ACODEC_AAC 0x80020001u
#define ORXAV_CODEC_NONE 0xFFFFFFFFu

// The audio PIDs of the service being watched, as the database stores them (bits 0-12 PID).
#define ORXAV_MAX_AUDIO_TRACKS 10u
struct ORXAV_ServiceAudio {
    u32 ui4Count;
    u16 aui2Pid[ORXAV_MAX_AUDIO_TRACKS];
};
// Fills the record for the current service; 0, or non-zero when there is none.
typedef int (*ORXAV_ServiceAudioFn)(ORXAV_ServiceAudio* out);

#ifdef __cplusplus
extern "C" {
#endif

// The SDK handles of the player and of its window on the HD display, written once by
// Orvex_AvHalAudVidInit. The main program reads hAvplay directly.
extern u32 hAvplay;
extern u32 hWin;
u32 AVPlay_Handle(void);
u32 AVDisp_WinHandle(void);

// SDK codec of an MPEG-2 systems stream type, ORXAV_CODEC_NONE for others.
u32 ORXAV_GetPrmVideoStreamType(u32 streamType);
u32 ORXAV_GetPrmAudioStreamType(u32 streamType);

// Stops the player and starts the programme's valid streams: 0 or the failing SDK code;
// ORX_BAD_PARAM, with nothing stopped, when all three PIDs are 0.
u32 Orvex_HIADP_AVPlay_PlayProg(u32 player, u32 videoPid, u32 pcrPid, u32 audioPid, u32 videoCodec,
                                u32 audioCodec);
// Hands every audio PID of the service being watched to the player (declared as MPEG audio),
// after stopping its audio; called by the service switch just before the programme start.
// 0 or the failing SDK code. The instance word is not read.
u32 Orvex_HIADP_MultiAud(u32 instance);
// Where Orvex_HIADP_MultiAud reads the current service's audio PIDs; registered by the
// database side. Without one the service counts as having no audio streams.
void ORXAV_SetServiceAudioQuery(ORXAV_ServiceAudioFn fn);
// Stops audio and restarts it on another PID (8191 only stops it): 0 or the failing SDK code;
// ORX_BAD_PARAM for PID 0, with nothing changed. The audio type is not read.
u32 Orvex_HIADP_AVPlay_ChangeAudPid(u32 player, u32 audioPid, u32 audioType);

// Stops audio and video: 0, or 1 when the stop failed. The word is not used.
u32 AvHalvidStop(u32 unused);
// Stops video alone: 0 or 1.
u32 AvHalonlyVidStop(void);

// Decoder attributes for a codec: the SDK code (0 success) / 0 or -1. The last two words of
// the audio call are not read.
u32 HIADP_AVPlay_SetVdecAttr(u32 player, u32 codec, u32 mode);
int HIADP_AVPlay_SetAdecAttr(u32 player, u32 codec, u32 unused1, u32 unused2);

// Reads the whole picture file into a new heap buffer: 0, or -1 with no buffer left allocated.
int Orvex_prepare_Iframe(const char* path, ORXAV_IframeInfo* picture);
// Decodes the picture on the player into the video window: 0, or -1.
int Orvex_process_Iframe(u32 player, ORXAV_IframeInfo* picture);
// Resets the video window to black (leaving a radio service); the SDK code.
u32 Orvex_Clear_Radio_Iframe(void);

// Aspect conversion of the video window, mode 0 to 5; output rectangle. 0 or 1. The window
// word is not read: both act on hWin.
u32 AvHalSetAspectRatio(u32 window, u32 mode);
u32 AvHalSetOpWindow(u32 window, i32 x, i32 y, i32 width, i32 height);

// The VO module (mode) with video layer 1 / the video window on the HD display, 1920 x 1080,
// the output rectangle replaced by a given one: 0 or the failing SDK code.
u32 Orvex_HIADP_VO_Init(u32 mode);
u32 Orvex_HIADP_VO_CreatWin(const HI_UNF_Rect* rect, u32* window);

// Brings up sound, displays and HDMI, video output, the player and its window once at
// start-up. 0, or the first failing code (the steps after a failure still run).
u32 Orvex_AvHalAudVidInit(void);

// Audio or video alone on the live player (no caller in this configuration): stop that channel,
// then start it on a valid PID as the programme start does. 0 or the failing SDK code; an
// invalid PID leaves the channel stopped. SwitchAud refuses PID 8191 with 1.
u32 ORVEX_HIADP_AVPlay_PlayVid(u32 player, u32 videoPid, u32 pcrPid, u32 videoCodec);
u32 ORVEX_HIADP_AVPlay_PlayAud(u32 player, u32 audioPid, u32 audioCodec);
u32 ORVEX_HIADP_AVPlay_SwitchAud(u32 player, u32 audioPid, u32 audioCodec);
// Stops the live player's audio: 0, or 1 when the stop failed. The instance is not read.
u32 ORXAVIF_StopAudioDecode(u32 instance);
// Sound down, window destroyed, VO, displays and player module de-initialised: 0 or the first
// failing SDK code. No caller in this configuration.
u32 Orvex_AvHalVidDeInit(void);

// Player status (no caller): 1 when audio and video are both present and a video frame has
// been shown, else 0 (also when the status cannot be read).
u32 AvHal_Get_AVPLAY_StatusInfo(void);
// 1 when no stream data waits in the player, else 0 (also when it cannot be read).
u32 AvHal_AVPLAY_IsBuffEmpty(void);
// Prints the hue of display 0: 0 or the failing SDK code.
u32 GetHue(void);
// The first new video frame after a start is printed once: the callback unregisters itself.
// Register / unregister: 0 or 1. The callback runs on the thread that started the video.
u32 ORXHALAV_RegisterVideoCallBack(void);
u32 ORXHALAV_DeRegisterVideoCallBack(void);
i32 HAL_VIDEO_EventCallback(u32 player, u32 event, u32 param);

// Fixed entries of the video layer that the AV module uses.
u32 AvHalVidGetHandle(u32 index);
u32 AvHal_EnableVideoOutput(void);
u32 AvHal_DisableVideoOutput(void);
u32 AvHal_VideoFreeze(void);
u32 AvHal_VideoResume(void);
u32 AvHal_IsVideoDisplaying(void);
u32 AvHalVidClear(void);              // 0
u32 AvHalOpenAvailableVp(void);       // 0
u32 AvHal_AspectRatioEnum(void);      // 1
u32 AvHalReadPointer(u32 pointer);    // its argument
void AvHalCloseAvailableVp(void);
void AvGetAvailableVp(void);
// The older per-decoder video interface: each reports an error and returns 1.
u32 AvHalReSetOpWindow(void);
u32 AvHalVidErrRecMode(u32 handle, u32 mode);
u32 AvHalVidOpenViewPort(u32 handle, u32* viewport);
u32 AvHalVidEnableOpWindow(u32 viewport);
u32 AvHalVidDisableOpWindow(u32 viewport);
u32 AvHalVidResetIpBufferIf(u32 handle);
u32 AvHalVidSetIpBufferIf(u32 handle, u32 bufferHandle);
u32 AvHalVidGetIpBufferParams(u32 handle, u32* start, u32* size);
u32 AvHalVidStart(u32 handle, u32 codec);

#ifdef __cplusplus
}
#endif

#endif
