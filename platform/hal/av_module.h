// The AV module and its interface: the one AV instance (number 0) through which the
// application controls audio and video. ORXAVIF_ calls pass their arguments to the ORXAV_ call
// of the same operation. Called from the start-up thread, the UI task and the control task's
// service switch; no lock (the record is written only by init and open).
// Results: 0 success, 1 failure of the layer below, 2 bad argument, 7 already open.
#ifndef ORX_PLATFORM_HAL_AV_MODULE_H
#define ORX_PLATFORM_HAL_AV_MODULE_H

#include "platform/os/os_types.h"

// The AV control record of instance 0.
struct ORXAV_CntrlStruct {
    u32 ui4Unused1;
    u32 ui4VideoStopFlag;
    u32 aui4VideoHandle[3];
    u32 ui4AudioHandle;
    u32 ui4Unused7;
    u32 aui4Viewport[2];
    u32 aui4SlotWords[4];
    u32 ui4Opened;
    u32 ui4RunningVideoDecoder;   // 0xFFFF none
};
ORX_ASSERT_SIZE32(ORXAV_CntrlStruct, 60);

#define ORXAV_MAX_VOLUME 20u
#define ORXAV_FIRST_EVENT 6u
#define ORXAV_EVENT_SLOTS 9u

typedef void (*ORXAV_EventCallback)(u32 event, u32 param);
// The HD output size that window rectangles in on-screen coordinates are scaled to.
typedef void (*ORXAV_OutputSizeFn)(u32* width, u32* height);

#ifdef __cplusplus
extern "C" {
#endif

// The handle of AV instance 0, written by the open at start-up and passed to every AV call.
extern u32 gui4AVInstHandle;
extern ORXAV_CntrlStruct gstAvCntrlStruct;
extern u8 gui1AVStatusCount;

// Brings up the AV hardware and clears the record: 0, or 1 when the bring-up failed. The
// four words are not read.
u32 ORXAVIF_Init(u32 w1, u32 w2, u32 w3, u32 w4);
u32 ORXAV_Init(u32 w1, u32 w2, u32 w3, u32 w4);
// Opens instance 0 and writes its handle (0): 2 for a null pointer, 7 when already open.
u32 ORXAVIF_Open(u32 unit, u32* handle);
u32 ORXAV_Open(u32 unit, u32* handle);
u32 ORXAVIF_Close(void);
u32 ORXAV_Close(void);
void ORXAVIF_Term(void);
void ORXAV_Term(void);

u32 ORXAVIF_AvStop(u32 instance);
// Volume by level 0 (-70 dB) to 20 (0 dB); 2 above 20, leaving the volume unchanged.
u32 ORXAVIF_SetVolume(u32 instance, u32 level);
u32 ORXAV_SetVolume(u32 instance, u32 level);
// Mode 0 mutes the analog and digital outputs, 1 unmutes both, others change nothing (0).
// The third word is not read.
u32 ORXAVIF_MuteControl(u32 instance, u32 mode, u32 unused);
u32 ORXAV_MuteControl(u32 instance, u32 mode, u32 unused);
// Track mode index 0 to 5; a non-zero handle source takes the audio handle from the audio
// layer, else from the record.
u32 ORXAVIF_SetAudStereoMode(u32 instance, u32 mode, u32 handleSource);
u32 ORXAV_SetAudStereoMode(u32 instance, u32 mode, u32 handleSource);
u32 ORXAVIF_SetAspectRatio(u32 instance, u32 mode, u32 handleSource);
u32 ORXAV_SetAspectRatio(u32 instance, u32 mode, u32 handleSource);
// Mode 1: output coordinates; mode 0: the 720 x 576 on-screen frame, scaled to the HD output.
u32 ORXAVIF_SetZoomWindow(u32 instance, u32 mode, i32 x, i32 y, i32 width, i32 height, u32 handleSource);
u32 ORXAV_SetZoomWindow(u32 instance, u32 mode, i32 x, i32 y, i32 width, i32 height, u32 handleSource);
// Where mode 0 takes the HD output size from; registered by the graphics layer. Without one
// it is 1920 x 1080.
void ORXAV_SetOutputSizeQuery(ORXAV_OutputSizeFn fn);
u32 ORXAVIF_SetContrastBrightnes(u32 instance, u32 brightness, u32 contrast, u32 saturation, u32 hue);
u32 ORXAV_SetContrastBrightnes(u32 instance, u32 brightness, u32 contrast, u32 saturation, u32 hue);
// PAL (format 11) when the flag is set, else NTSC (14), on the HD display.
u32 ORXAVIF_SetTVSystemMode(u32 instance, u32 pal);
u32 ORXAV_SetTvSystemMode(u32 instance, u32 pal);
// The programme start of the live player (no caller): Orvex_HIADP_AVPlay_PlayProg on hAvplay.
u32 ORXAVIF_AvStart(u32 instance, u32 unused, u32 videoPid, u32 audioPid, u16 pcrPid, u32 videoCodec,
                    u32 audioCodec);
// Modes 0 and 1 ask the video layer, which reports an error: 1; other modes 0. No caller.
u32 ORXAVIF_ResetZoomWindow(u32 instance, u32 mode);
u32 ORXAV_ResetZoomWindow(u32 instance, u32 mode);
// 1 whatever the stored aspect setting.
u32 ORXAVIF_GetAvAspectRatio(void);
u32 ORXAV_AspectRatioEnum(void);
// The audio and video layers neither freeze nor resume: 0.
u32 ORXAVIF_AvFreezeLive(void);
u32 ORXAV_AvFreezeLive(void);
u32 ORXAVIF_AvResumeLive(void);
u32 ORXAV_AvResumeLive(void);
// Both layers always report displaying: 1.
u32 ORXAVIF_IsAvDisplaying(void);
u32 ORXAV_IsAvDisplaying(void);
u32 ORXAV_IsAudioPlaying(void);
u32 ORXAV_IsVideoPlaying(void);
u32 ORXAVIF_EnableVideoOutput(void);
u32 ORXAV_EnableVideoOutput(void);
u32 ORXAVIF_DisableVideoOutput(void);
u32 ORXAV_DisableVideoOutput(void);
u32 ORXAVIF_SetSpeaker(void);
u32 ORXAVIF_BeepAudio(u32 instance);   // plays nothing: 0
u32 ORXAV_BeepAudio(u32 instance);
u32 ORXAVIF_AudioStop(u32 instance);   // the audio layer does nothing: 1
u32 ORXAV_AudioStop(u32 instance);
// The decoder clock follows the player's PCR: 0, nothing else.
u32 ORXAVCLKIF_SetPcrSource(void);
u32 ORXAVCLKIF_InvDecodeClk(void);
u32 ORXAVCLKIF_SetClkOffset(void);
// Starts the audio of the live player alone: PCR PID, audio PID and the decoder of the MPEG
// stream type (ORXAV_GetPrmAudioStreamType). 0, or 1 when the PCR PID or the audio start
// fails (an unknown stream type included). Instance and second word are not read.
u32 ORXAVIF_StartAudioDecode(u32 instance, u32 unused, u32 audioPid, u32 pcrPid, u32 streamType);

// Nine slots for AV events 6 to 14; other events are ignored. 0.
u32 ORXAVIF_EventRegister(u32 event, ORXAV_EventCallback callback, u32 param);
// Calls slot n's callback (event n + 6) when one is registered; slot 3 first resets the
// service-interruption count.
void ORXAVIF_EventNotify(u32 slot);
void ORXAV_ResetServiceIntrruptionCount(void);

#ifdef __cplusplus
}
#endif

#endif
