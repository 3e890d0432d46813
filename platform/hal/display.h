// Output side of the chip: the two displays (1 HD, 0 SD following it), the HDMI transmitter
// with its hot-plug handling, the sound device with its decoder libraries, picture controls,
// output format, the video output switch of standby, and the audio layer of the AV module.
// Bring-up runs in the start-up thread; HDMI events run on the HDMI driver's thread and touch
// only the HDMI attributes and the counters; volume, mute and track mode come from the UI and
// control tasks.
#ifndef ORX_PLATFORM_HAL_DISPLAY_H
#define ORX_PLATFORM_HAL_DISPLAY_H

#include <atomic>

#include "platform/os/os_types.h"

// The argument record the HDMI driver hands back with every event.
struct ORXHDMI_Args {
    u32 ui4Port;
    u32 ui4Format;
    u32 ui4AudioFreq;
    u32 ui4BitsPerSample;
    u32 ui4Channels;
    u32 ui4AudioInput;
    u32 ui4Reserved;
};

#define ORXHDMI_HDCP_WARN_COUNT 50u

// What the older slot interface hands to the audio layer's start.
struct ORXAV_AudioStartParams {
    u32 ui4Stream;       // the caller's stream word
    u32 ui4Word2;        // 1
    u32 ui4SampleRate;   // 44100
    u8 ui1Last;          // 255
};

extern "C" u32 g_AudioFreq;            // 48000
extern "C" u32 g_AduioBitPerSample;    // 16
extern "C" u32 g_AudioChannelNum;      // 2
extern "C" u32 g_AudioInputType;       // 0
extern "C" u32 g_HDMIForceMode;        // 1; 2 selects DVI when the sink cannot be read
extern "C" std::atomic<u32> g_hotplug_counter;
extern "C" std::atomic<u32> g_hdcp_fail_counter;

#ifdef __cplusplus
extern "C" {
#endif

// Both displays and HDMI; runs twice at start-up (AV and graphics initialisation), each run
// performing every step. 0 or the failing SDK code, with the displays taken down again.
u32 ORX_DIRFB_Disp_Init(void);
u32 Orvex_HIADP_Disp_DeInit(void);
// Older bring-up of display 0 alone in an SD format: 0 or the failing SDK code, with the
// display taken down again. No caller in this configuration.
u32 Orvex_HIADP_Disp_Init(u32 sdFormat);

// HDMI start on a port: 0, or -1 when the driver does not initialise or open. The output
// itself starts on the first hot-plug event.
int Orx_HIADP_HDMI_Init(u32 port, u32 format);
void Orx_HIADP_HDMI_DeInit(u32 port);
void HDMI_Event_Proc(u32 event, void* args);
void HDMI_HotPlug_Proc(void* args);
void HDMI_UnPlug_Proc(void* args);
void HDMI_HdcpFail_Proc(void* args);
void HDMI_HdcpSuccess_Proc(void* args);
// The HDMI pins need no set-up on this board; does nothing.
void HDMI_PinConfig(void);

// Sound device 0 with both interfaces: 0 or the failing SDK code.
u32 Orvex_HIADP_Snd_Init(void);
u32 Orvex_HIADP_Snd_DeInit(void);
// Registers the audio decoder libraries by file name; results ignored; 0.
u32 Orvex_HIADP_AVPlay_RegADecLib(void);

// Standby: closes display 0; waking up opens it again.
u32 AVIF_DisableVideoOutput(void);
u32 AVIF_EnableVideoOutput(void);

// Picture controls of display 0: 0, or 1 when any call failed.
u32 AvHalSetContrastBrightness(u32 brightness, u32 contrast, u32 saturation, u32 hue);
// HD output format 11 to 16 (PAL and NTSC families): the SDK code; ORX_BAD_PARAM for others,
// with the display untouched.
u32 AVHalSetTvSystemMode(u32 unit, u32 format);
// The HD display to interface type 0 and an SDK output format code (the application's video
// format choices): the SDK code.
u32 AvHalSetVideoFormat(u32 format);

// Audio layer; the handle words are not read.
u32 AvHalAudSetVolume(u32 handle, u32 attenuationDb);      // 0 or 1
u32 AvHalAudStereoMode(u32 handle, u32 trackModeIndex);    // 0 or 1
u32 AvHalAudMute(u32 handle, u32 analogMute, u32 digitalMute);   // the analog mute's 0 or 1
u32 AvHalAudGetHandle(u32 instance);   // the instance
u32 AvHalAudStop(u32 handle);          // does nothing: 1
u32 AvHalBeepAudio(u32 handle);        // plays nothing: 0
u32 AvHal_AudioFreeze(void);           // 0
u32 AvHal_AudioResume(void);           // 0
u32 AvHal_IsAudioDisplaying(void);     // 1
// The audio layer's decoder and buffer interface, used only by the older slot interface of
// the AV module: the player decodes from the demux itself, so init and the speaker switch
// answer 1, the buffer entries 0, and the start hands back its handle.
u32 AvHalAudInit(void);
u32 AvHalAudSetSpeaker(u32 handle, u32 speaker);
u32 AvHalAudGetIpBufferParams(u32 handle, u32* start, u32* size);
u32 AvHalGetWritePointer(u32 handle, u32* pointer);
u32 AvHalSetReadPointer(u32 handle, u32 pointer);
u32 AvHalAudSetIpBufferIf(u32 handle, u32 bufferHandle);
u32 AvHalAudResetIpBufferIf(u32 handle);
u32 AvHalAudStart(u32 handle, const ORXAV_AudioStartParams* params);

#ifdef __cplusplus
}
#endif

#endif
