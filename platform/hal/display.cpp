/*
 * Brings up the HD and SD displays, the HDMI transmitter and the sound device through the SDK, and
 * maps picture, volume and mute requests onto SDK calls. Display bring-up opens both displays and
 * then starts the HDMI driver, which reports back through HDMI_Event_Proc. Opening the port sends
 * no picture yet: the hot-plug handler reads the sink, picks HDMI or DVI attributes and only then
 * starts the output. The driver keeps a pointer to gstHdmiArgs, so that record has to be filled
 * before the driver is initialised. The sound entries work on device 0, which has to be opened by
 * the sound bring-up first.
 */
#include "platform/hal/display.h"

#include <stdio.h>

#include "platform/chipsim/avplay.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/hdmi.h"
#include "platform/chipsim/snd.h"

extern "C" {
// A rate of 0 makes Orx_HIADP_HDMI_Init ignore all four audio globals and use 48000 Hz, 16 bits, 2
// channels and input 0.
u32 g_AudioFreq = 48000;
u32 g_AduioBitPerSample = 16;
u32 g_AudioChannelNum = 2;
u32 g_AudioInputType = 0;
// Read at two moments: handed to the driver when HDMI is initialised, and consulted on a hot plug
// whose sink capabilities could not be read.
u32 g_HDMIForceMode = 1;
// Counts the hot plugs that got as far as starting the output, since the last HDMI
// de-initialisation. Atomic because the driver's event thread increments it while other threads
// may read or reset it.
std::atomic<u32> g_hotplug_counter{0};
// Failures since the last warning, not since start-up; a successful authentication does not reset
// it.
std::atomic<u32> g_hdcp_fail_counter{0};
}

namespace {

constexpr u32 kHdFormat = 1;
constexpr u32 kSdFormat = 11;   // PAL
constexpr u32 kSoundDevice = 0;
constexpr u32 kHdmiPort = 0;
constexpr u32 kHdmiFormat = 1;
constexpr u32 kForceDvi = 2;
const HI_UNF_DISP_BgColor kBlack = {0, 0, 0};
const HI_UNF_DISP_DacMode kDacMode = {{0, 0, 0, 11, 10, 12, 1}};
const HI_UNF_DISP_DacMode kSingleDisplayDacMode = {{0, 0, 0, 0, 0, 0, 1}};

// Index 0 to 5 to the SDK's track mode; Stereo, Left, Right and Mono arrive as 1, 3, 4, 5.
const u32 kTrackModes[6] = {1, 0, 0, 2, 3, 1};

const char* const kAudioDecoderLibs[] = {
    "libHA.AUDIO.AMRWB.codec.so",          "libHA.AUDIO.MP3.decode.so",
    "libHA.AUDIO.MP2.decode.so",           "libHA.AUDIO.AAC.decode.so",
    "libHA.AUDIO.DRA.decode.so",           "libHA.AUDIO.TRUEHDPASSTHROUGH.decode.so",
    "libHA.AUDIO.AMRNB.codec.so",          "libHA.AUDIO.WMA.decode.so",
    "libHA.AUDIO.COOK.decode.so",          "libHA.AUDIO.DTSHD.decode.so",
    "libHA.AUDIO.DTSPASSTHROUGH.decode.so", "libHA.AUDIO.AC3PASSTHROUGH.decode.so",
    "libHA.AUDIO.PCM.decode.so",
};

// The record the HDMI driver hands back with each event; lives as long as the driver.
ORXHDMI_Args gstHdmiArgs;

// Display bring-up failure: the message, the displays closed as far as they were opened,
// the module de-initialised; the code is passed on.
u32 DispFailed(u32 rc, const char* message, bool closeSd, bool closeHd) {
    puts(message);
    // SD goes down before HD, the reverse of the order in which bring-up opens them.
    if (closeSd) HI_UNF_DISP_Close(HI_UNF_DISP_SD);
    if (closeHd) HI_UNF_DISP_Close(HI_UNF_DISP_HD);
    HI_UNF_DISP_DeInit();
    return rc;
}

// Leaves the colour mode alone, so the choice the hot-plug handler made just before the call
// survives.
void SetHdmiMode(HI_UNF_HDMI_Attr* attr) {
    attr->bEnableHdmi = 1;
    attr->bEnableVideo = 1;
    attr->bEnableAudio = 1;
    attr->bEnableAviInfoFrame = 1;
    attr->bEnableAudInfoFrame = 1;
}

// A DVI sink: video only, RGB, no audio and no info frames.
void SetDviMode(HI_UNF_HDMI_Attr* attr) {
    attr->bEnableHdmi = 0;
    attr->bEnableVideo = 1;
    attr->ui4OutColorMode = 0;
    attr->bEnableAudio = 0;
    attr->bEnableAviInfoFrame = 0;
    attr->bEnableAudInfoFrame = 0;
}

// An event without an argument record is taken to concern port 0.
u32 PortOf(void* args) {
    return args ? static_cast<ORXHDMI_Args*>(args)->ui4Port : kHdmiPort;
}

}  // namespace

extern "C" u32 ORX_DIRFB_Disp_Init(void) {
    printf("%s %d> ORX_DIRFB_Disp_Init called\n", __func__, __LINE__);
    u32 rc = HI_UNF_DISP_Init();
    if (rc != 0) {
        puts("call HI_UNF_DISP_Init failed.");
        return rc;
    }
    HI_UNF_DISP_SetBgColor(HI_UNF_DISP_SD, &kBlack);
    HI_UNF_DISP_SetBgColor(HI_UNF_DISP_HD, &kBlack);
    HI_UNF_DISP_SetIntfType(HI_UNF_DISP_HD, 0);
    HI_UNF_DISP_SetFormat(HI_UNF_DISP_HD, kHdFormat);
    if ((rc = HI_UNF_DISP_SetFormat(HI_UNF_DISP_SD, kSdFormat)) != 0)
        return DispFailed(rc, "call HI_UNF_DISP_SetFormat failed.", false, true);
    HI_UNF_DISP_SetDacMode(&kDacMode);
    // The two displays are coupled while both are still closed; HD is then opened first and the SD
    // display that follows it second.
    if ((rc = HI_UNF_DISP_Attach(HI_UNF_DISP_SD, HI_UNF_DISP_HD)) != 0)
        return DispFailed(rc, "call HI_UNF_DISP_Attach failed.", false, false);
    if ((rc = HI_UNF_DISP_Open(HI_UNF_DISP_HD)) != 0)
        return DispFailed(rc, "call HI_UNF_DISP_Open failed.", false, false);
    if ((rc = HI_UNF_DISP_Open(HI_UNF_DISP_SD)) != 0)
        return DispFailed(rc, "call HI_UNF_DISP_Open SD failed.", false, true);
    if ((rc = HI_UNF_DISP_SetLayerZorder(HI_UNF_DISP_HD, 0, 2)) != 0)
        return DispFailed(rc, "call HI_UNF_DISP_SetLayerZorder failed.", true, true);
    // HDMI comes last, once both displays are open. Its failure is -1, which leaves here as
    // 0xFFFFFFFF instead of an SDK code.
    int hdmi = Orx_HIADP_HDMI_Init(kHdmiPort, kHdmiFormat);
    if (hdmi != 0) {
        HI_UNF_DISP_Close(HI_UNF_DISP_SD);
        HI_UNF_DISP_Close(HI_UNF_DISP_HD);
        HI_UNF_DISP_DeInit();
        return (u32)hdmi;
    }
    return 0;
}

// The single-display bring-up of earlier boxes: the SD display alone in the given format.
extern "C" u32 Orvex_HIADP_Disp_Init(u32 sdFormat) {
    u32 rc = HI_UNF_DISP_Init();
    if (rc != 0) {
        puts("call HI_UNF_DISP_Init failed.");
        return rc;
    }
    HI_UNF_DISP_SetBgColor(HI_UNF_DISP_SD, &kBlack);
    HI_UNF_DISP_SetIntfType(HI_UNF_DISP_SD, 0);
    if ((rc = HI_UNF_DISP_SetFormat(HI_UNF_DISP_SD, sdFormat)) != 0)
        return DispFailed(rc, "call HI_UNF_DISP_SetFormat failed.", false, false);
    HI_UNF_DISP_SetDacMode(&kSingleDisplayDacMode);
    if ((rc = HI_UNF_DISP_Open(HI_UNF_DISP_SD)) != 0)
        return DispFailed(rc, "call HI_UNF_DISP_Open failed.", false, false);
    if ((rc = HI_UNF_DISP_SetLayerZorder(HI_UNF_DISP_SD, 0, 0)) != 0)
        return DispFailed(rc, "call HI_UNF_DISP_SetLayerZorder failed.", true, false);
    return 0;
}

extern "C" u32 Orvex_HIADP_Disp_DeInit(void) {
    u32 rc = HI_UNF_DISP_Close(HI_UNF_DISP_SD);
    // The module is de-initialised only after the close succeeded; otherwise the close code is
    // returned and the module stays up.
    if (rc == 0) rc = HI_UNF_DISP_DeInit();
    return rc;
}

extern "C" int Orx_HIADP_HDMI_Init(u32 port, u32 format) {
    // A snapshot of the globals: changing one afterwards has no effect on this record until the
    // next HDMI initialisation.
    gstHdmiArgs = ORXHDMI_Args{port, format, g_AudioFreq, g_AduioBitPerSample, g_AudioChannelNum, g_AudioInputType, 0};
    if (g_AudioFreq == 0) {
        gstHdmiArgs.ui4AudioFreq = 48000;
        gstHdmiArgs.ui4BitsPerSample = 16;
        gstHdmiArgs.ui4Channels = 2;
        gstHdmiArgs.ui4AudioInput = 0;
    }
    printf("HDMI Init Mode:%d\n", g_HDMIForceMode);
    // The callback and its record are registered here, so an event may arrive before this function
    // returns. The SDK code is only printed; callers see -1.
    u32 rc = HI_UNF_HDMI_Init(HDMI_Event_Proc, &gstHdmiArgs, g_HDMIForceMode);
    if (rc != 0) {
        printf("HI_UNF_HDMI_Init failed:%#x\n", rc);
        return -1;
    }
    rc = HI_UNF_HDMI_Open(port);
    if (rc != 0) {
        printf("HI_UNF_HDMI_Open failed:%#x\n", rc);
        // Undoes the initialisation, so that a failed open does not leave the driver running with
        // its callback registered.
        HI_UNF_HDMI_DeInit();
        return -1;
    }
    return 0;
}

extern "C" void Orx_HIADP_HDMI_DeInit(u32 port) {
    u32 rc;
    // Each step runs even if the one before it failed, so one error does not keep the rest of the
    // driver up.
    if ((rc = HI_UNF_HDMI_Stop(port)) != 0) printf("HI_UNF_HDMI_Stop failed:%#x\n", rc);
    if ((rc = HI_UNF_HDMI_Close(port)) != 0) printf("HI_UNF_HDMI_Close failed:%#x\n", rc);
    if ((rc = HI_UNF_HDMI_DeInit()) != 0) printf("HI_UNF_HDMI_DeInit failed:%#x\n", rc);
    g_hotplug_counter.store(0);
}

extern "C" void HDMI_Event_Proc(u32 event, void* args) {
    switch (event) {
    case HI_UNF_HDMI_EVENT_HOTPLUG: HDMI_HotPlug_Proc(args); break;
    case HI_UNF_HDMI_EVENT_UNPLUG: HDMI_UnPlug_Proc(args); break;
    case HI_UNF_HDMI_EVENT_HDCP_FAIL: HDMI_HdcpFail_Proc(args); break;
    case HI_UNF_HDMI_EVENT_HDCP_SUCCESS: HDMI_HdcpSuccess_Proc(args); break;
    default: break;
    }
}

extern "C" void HDMI_HotPlug_Proc(void* args) {
    u32 port = PortOf(args);
    puts("\n --- Get HDMI event: HOTPLUG. --- ");
    HI_UNF_HDMI_Attr attr = {};
    HI_UNF_HDMI_GetAttr(port, &attr);
    HI_UNF_HDMI_SinkCap cap = {};
    // Three outcomes follow: a sink read as absent ends the handling, a sink that was read decides
    // by its own HDMI flag, and an unreadable one falls back to the force mode. With the default
    // mode 1 an unreadable sink gets HDMI, with mode 2 DVI.
    bool capsRead = HI_UNF_HDMI_GetSinkCapability(port, &cap) == 0;
    if (capsRead && !cap.bConnected) {
        puts("No Connect");
        return;
    }
    bool hdmi = capsRead ? cap.bSupportHdmi == 1 : g_HDMIForceMode != kForceDvi;
    if (hdmi) {
        // RGB for a sink that does not report YCbCr. If the capabilities could not be read, the
        // colour mode obtained from the driver is kept.
        if (capsRead && cap.bSupportYCbCr != 1) attr.ui4OutColorMode = 0;
        SetHdmiMode(&attr);
    } else {
        SetDviMode(&attr);
    }
    // The attributes go in before the start, so that the output begins in the mode chosen for this
    // sink.
    HI_UNF_HDMI_SetAttr(port, &attr);
    HI_UNF_HDMI_Start(port);
    g_hotplug_counter.fetch_add(1);
}

extern "C" void HDMI_UnPlug_Proc(void* args) {
    puts("\n --- Get HDMI event: UnPlug. --- ");
    // Stops the output but leaves the port open, which lets the next hot-plug event start it again
    // without a new initialisation.
    HI_UNF_HDMI_Stop(PortOf(args));
}

extern "C" void HDMI_HdcpFail_Proc(void* args) {
    puts("\n --- Get HDMI event: HDCP_FAIL. --- ");
    // fetch_add returns the old value, hence the + 1. Failures 1 to 49 return here; the 50th finds
    // 49, gets 50, resets the counter and prints the warning, so it appears once per 50 failures.
    if (g_hdcp_fail_counter.fetch_add(1) + 1 < ORXHDMI_HDCP_WARN_COUNT) return;
    g_hdcp_fail_counter.store(0);
    puts("\nWarrning:Customer need to deal with HDCP Fail!!!!!!");
}

extern "C" void HDMI_HdcpSuccess_Proc(void* args) {
    puts("\n --- Get HDMI event: HDCP_SUCCESS. --- ");
}

extern "C" u32 Orvex_HIADP_Snd_Init(void) {
    u32 rc = HI_UNF_SND_Init();
    if (rc != 0) return rc;
    if ((rc = HI_UNF_SND_Open(kSoundDevice)) != 0) return rc;
    const HI_UNF_SND_Interface interfaces[2] = {{0, 1}, {1, 1}};
    // Both interfaces have to be accepted. If either is refused, the device is closed and the
    // module de-initialised, and the code of the refusal is returned.
    for (const HI_UNF_SND_Interface& intf : interfaces) {
        if ((rc = HI_UNF_SND_SetInterface(kSoundDevice, &intf)) == 0) continue;
        HI_UNF_SND_Close(kSoundDevice);
        HI_UNF_SND_DeInit();
        return rc;
    }
    return 0;
}

extern "C" u32 Orvex_HIADP_Snd_DeInit(void) {
    u32 rc = HI_UNF_SND_Close(kSoundDevice);
    // As with the display, the module is de-initialised only if the device closed.
    if (rc == 0) rc = HI_UNF_SND_DeInit();
    return rc;
}

extern "C" u32 Orvex_HIADP_AVPlay_RegADecLib(void) {
    // A library that fails to register does not stop the ones after it.
    for (const char* lib : kAudioDecoderLibs) HI_UNF_AVPLAY_RegADecLib(lib);
    return 0;
}

extern "C" u32 AVIF_DisableVideoOutput(void) {
    // Only the SD display is switched; the HD display and HDMI are not touched here.
    return HI_UNF_DISP_Close(HI_UNF_DISP_SD);
}

extern "C" u32 AVIF_EnableVideoOutput(void) {
    return HI_UNF_DISP_Open(HI_UNF_DISP_SD);
}

extern "C" u32 AvHalSetContrastBrightness(u32 brightness, u32 contrast, u32 saturation, u32 hue) {
    // All four settings are attempted even if an early one fails. The codes are merged with OR, so
    // the sum tells only whether something failed, not which call or why.
    u32 rc = HI_UNF_DISP_SetBrightness(HI_UNF_DISP_SD, brightness);
    rc |= HI_UNF_DISP_SetContrast(HI_UNF_DISP_SD, contrast);
    rc |= HI_UNF_DISP_SetSaturation(HI_UNF_DISP_SD, saturation);
    rc |= HI_UNF_DISP_SetHue(HI_UNF_DISP_SD, hue);
    if (rc == 0) return ORX_OK;
    ORX_TRACE_FIXED("videoif.c", "> Error********************************************\n");
    return ORX_FAIL;
}

extern "C" u32 AVHalSetTvSystemMode(u32 unit, u32 format) {
    ORX_TRACE_FIXED("halvideo.c", "> TV System Mode %d \n ", format);
    // The trace comes before this test, so rejected formats are logged too. Format 11 passes,
    // while 10 and 17 are refused before the display is touched.
    if (format < 11 || format > 16) return ORX_BAD_PARAM;
    return AvHalSetVideoFormat(format);
}

// Has no range check of its own: whatever code arrives goes to the SDK, unlike through
// AVHalSetTvSystemMode.
extern "C" u32 AvHalSetVideoFormat(u32 format) {
    HI_UNF_DISP_SetIntfType(HI_UNF_DISP_HD, 0);
    return HI_UNF_DISP_SetFormat(HI_UNF_DISP_HD, format);
}

extern "C" u32 AvHalAudSetVolume(u32 handle, u32 attenuationDb) {
    // The caller gives attenuation as a positive number and the SDK takes a level at or below
    // zero: 20 becomes -20, and 0 is the loudest setting.
    return HI_UNF_SND_SetAbsoluteVolume(kSoundDevice, -(i32)attenuationDb) ? ORX_FAIL : ORX_OK;
}

extern "C" u32 AvHalAudStereoMode(u32 handle, u32 trackModeIndex) {
    // The bound keeps the lookup inside the table; an index of 6 or more selects mode 0. Index 4,
    // for instance, gives mode 3.
    u32 mode = trackModeIndex < 6 ? kTrackModes[trackModeIndex] : 0;
    return HI_UNF_SND_SetTrackMode(kSoundDevice, mode) ? ORX_FAIL : ORX_OK;
}

extern "C" u32 AvHalAudMute(u32 handle, u32 analogMute, u32 digitalMute) {
    // The digital mute's result is dropped, so a failure there does not show in the return value.
    HI_UNF_SND_SetDigitalMute(kSoundDevice, digitalMute);
    return HI_UNF_SND_SetAnalogMute(kSoundDevice, analogMute) ? ORX_FAIL : ORX_OK;
}

extern "C" u32 AvHalAudGetHandle(u32 instance) { return instance; }
extern "C" u32 AvHalAudStop(u32 handle) { return ORX_FAIL; }
extern "C" u32 AvHalBeepAudio(u32 handle) { return 0; }
extern "C" u32 AvHal_AudioFreeze(void) { return 0; }
extern "C" u32 AvHal_AudioResume(void) { return 0; }

// The audio layer's own decoder interface: the player takes its stream from the demux, so
// there is no speaker switch or input buffer to drive here.
extern "C" u32 AvHalAudInit(void) { return ORX_FAIL; }
extern "C" u32 AvHalAudSetSpeaker(u32 handle, u32 speaker) { return ORX_FAIL; }
// Returns 0 without writing start or size, so their earlier contents remain.
extern "C" u32 AvHalAudGetIpBufferParams(u32 handle, u32* start, u32* size) { return 0; }
extern "C" u32 AvHalGetWritePointer(u32 handle, u32* pointer) { return 0; }
extern "C" u32 AvHalSetReadPointer(u32 handle, u32 pointer) { return 0; }
extern "C" u32 AvHalAudSetIpBufferIf(u32 handle, u32 bufferHandle) { return 0; }
extern "C" u32 AvHalAudResetIpBufferIf(u32 handle) { return 0; }
extern "C" u32 AvHalAudStart(u32 handle, const ORXAV_AudioStartParams* params) { return handle; }

extern "C" void HDMI_PinConfig(void) {}
extern "C" u32 AvHal_IsAudioDisplaying(void) { return 1; }
