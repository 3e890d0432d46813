/*
 * Carries the application's audio and video requests down to the AvHal layer, often reducing its
 * result to ORX_OK or ORX_FAIL. Init clears the shared control record and Open fills in its video
 * and audio handles, which later calls such as mute rely on, so the two must run first and in that
 * order. Rectangles in on-screen coordinates are scaled to the HD output size on the way down.
 * Events travel the other way: callbacks are registered by event number, and a notification by
 * slot number looks up and calls the matching one.
 */
#include "platform/hal/av_module.h"

#include <atomic>

#include "platform/hal/av_player.h"
#include "platform/hal/display.h"

extern "C" {
u32 gui4AVInstHandle = 0;
// Init clears the handles, Open fetches them, and SetVolume may replace the audio handle
// afterwards.
ORXAV_CntrlStruct gstAvCntrlStruct;
u8 gui1AVStatusCount = 0;
}

namespace {

constexpr u32 kOsdWidth = 720;
constexpr u32 kOsdHeight = 576;
constexpr u32 kNoDecoder = 0xFFFF;
constexpr u32 kPalFormat = 11;
constexpr u32 kNtscFormat = 14;
// Slot 3 carries event 9, as slots count from ORXAV_FIRST_EVENT (6).
constexpr u32 kInterruptionSlot = 3;

// dB of attenuation by volume level: 0 is the quietest, 20 full volume.
const u32 kAttenuationDb[ORXAV_MAX_VOLUME + 1] = {70, 26, 20, 16, 14, 12, 10, 9, 8, 7, 6,
                                                  5,  4,  4,  3,  2,  2,  1, 1, 1, 0};

// Keeps its own event number so that an unregistered slot can be told apart: it holds 0, which is
// below the first event and never matches.
struct EventSlot {
    u32 ui4Event;
    ORXAV_EventCallback pfCallback;
    u32 ui4Param;
};
EventSlot gastEventSlots[ORXAV_EVENT_SLOTS];

// Atomic, so the query can be registered while another thread is scaling a window.
std::atomic<ORXAV_OutputSizeFn> gpfnOutputSize{nullptr};

void HdOutputSize(u32* width, u32* height) {
    *width = 1920;
    *height = 1080;
    // Loaded once, so the pointer tested is the pointer called. The defaults are already in place
    // and stay if the query writes nothing.
    if (ORXAV_OutputSizeFn fn = gpfnOutputSize.load()) fn(width, height);
}

u32 AudioHandle(u32 instance, u32 handleSource) {
    return handleSource ? AvHalAudGetHandle(instance) : gstAvCntrlStruct.ui4AudioHandle;
}

}  // namespace

// Clearing ui4Opened lets Open succeed again. The handles stay 0 until it does, and the record is
// cleared even when the bring-up fails.
extern "C" u32 ORXAV_Init(u32, u32, u32, u32) {
    u32 rc = Orvex_AvHalAudVidInit();
    ORXAV_CntrlStruct& r = gstAvCntrlStruct;
    for (u32& h : r.aui4VideoHandle) h = 0;
    r.ui4AudioHandle = 0;
    for (u32& v : r.aui4Viewport) v = 0;
    for (u32& w : r.aui4SlotWords) w = 0;
    r.ui4Opened = 0;
    // A bring-up that failed half way is reported, not hidden behind the cleared record.
    return rc ? ORX_FAIL : ORX_OK;
}

extern "C" u32 ORXAVIF_Init(u32 w1, u32 w2, u32 w3, u32 w4) { return ORXAV_Init(w1, w2, w3, w4); }

extern "C" u32 ORXAV_Open(u32 unit, u32* handle) {
    if (!handle) return ORX_BAD_PARAM;
    ORXAV_CntrlStruct& r = gstAvCntrlStruct;
    // A second open returns before anything is written, so the caller's handle variable keeps its
    // old value.
    if (r.ui4Opened) return ORX_ALREADY_OPEN;
    r.ui4Opened = 1;
    for (u32 i = 0; i < 3; ++i) r.aui4VideoHandle[i] = AvHalVidGetHandle(i);
    r.ui4AudioHandle = AvHalAudGetHandle(0);
    // Init does not set this word; it gets its "none" value here.
    r.ui4RunningVideoDecoder = kNoDecoder;
    *handle = 0;
    return ORX_OK;
}

extern "C" u32 ORXAVIF_Open(u32 unit, u32* handle) { return ORXAV_Open(unit, handle); }
// Leaves ui4Opened set, so another Open still answers ORX_ALREADY_OPEN until Init has run again.
extern "C" u32 ORXAV_Close(void) { return ORX_OK; }
extern "C" u32 ORXAVIF_Close(void) { return ORXAV_Close(); }
extern "C" void ORXAV_Term(void) {}
extern "C" void ORXAVIF_Term(void) { ORXAV_Term(); }

// Returns the lower layer's result as it is, not reduced to ORX_OK or ORX_FAIL.
extern "C" u32 ORXAVIF_AvStop(u32 instance) { return AvHalvidStop(instance); }

extern "C" u32 ORXAV_SetVolume(u32 instance, u32 level) {
    // The attenuation table has 21 entries, so this check also keeps the index below inside it.
    if (level > ORXAV_MAX_VOLUME) return ORX_BAD_PARAM;
    u32 handle = AvHalAudGetHandle(instance);
    // Brings the record up to date, so that a later mute acts on the same handle as the volume.
    // This happens even if setting the volume then fails.
    if (handle != gstAvCntrlStruct.ui4AudioHandle) gstAvCntrlStruct.ui4AudioHandle = handle;
    // The lower layer takes attenuation, not loudness: level 10 is passed as 6 and level 5 as 12.
    return AvHalAudSetVolume(handle, kAttenuationDb[level]) ? ORX_FAIL : ORX_OK;
}

extern "C" u32 ORXAVIF_SetVolume(u32 instance, u32 level) { return ORXAV_SetVolume(instance, level); }

// Uses the recorded audio handle whatever the instance, so before Open or SetVolume has stored one
// it passes 0.
extern "C" u32 ORXAV_MuteControl(u32 instance, u32 mode, u32) {
    if (mode == 0) return AvHalAudMute(gstAvCntrlStruct.ui4AudioHandle, 1, 1) ? ORX_FAIL : ORX_OK;
    if (mode == 1) return AvHalAudMute(gstAvCntrlStruct.ui4AudioHandle, 0, 0) ? ORX_FAIL : ORX_OK;
    return ORX_OK;
}

extern "C" u32 ORXAVIF_MuteControl(u32 instance, u32 mode, u32 unused) {
    return ORXAV_MuteControl(instance, mode, unused);
}

extern "C" u32 ORXAV_SetAudStereoMode(u32 instance, u32 mode, u32 handleSource) {
    return AvHalAudStereoMode(AudioHandle(instance, handleSource), mode) ? ORX_FAIL : ORX_OK;
}

extern "C" u32 ORXAVIF_SetAudStereoMode(u32 instance, u32 mode, u32 handleSource) {
    return ORXAV_SetAudStereoMode(instance, mode, handleSource);
}

extern "C" u32 ORXAV_SetAspectRatio(u32 instance, u32 mode, u32 handleSource) {
    // Both viewports of the instance are the one video window.
    u32 rc = AvHalSetAspectRatio(gstAvCntrlStruct.aui4Viewport[0], mode);
    // The second viewport is set even when the first fails, and a failure of either one is
    // reported.
    rc |= AvHalSetAspectRatio(gstAvCntrlStruct.aui4Viewport[1], mode);
    return rc ? ORX_FAIL : ORX_OK;
}

extern "C" u32 ORXAVIF_SetAspectRatio(u32 instance, u32 mode, u32 handleSource) {
    return ORXAV_SetAspectRatio(instance, mode, handleSource);
}

extern "C" void ORXAV_SetOutputSizeQuery(ORXAV_OutputSizeFn fn) { gpfnOutputSize.store(fn); }

extern "C" u32 ORXAV_SetZoomWindow(u32 instance, u32 mode, i32 x, i32 y, i32 width, i32 height, u32 handleSource) {
    if (mode > 1) return ORX_BAD_PARAM;
    if (mode == 0) {
        u32 w, h;
        HdOutputSize(&w, &h);
        // The product is formed in 64 bits so it cannot overflow, and negative positions keep
        // their sign. With a 1920 x 1080 output, x 360 becomes 360 * 1920 / 720 = 960 and y 288
        // becomes 540. Multiplying before dividing keeps the precision; the remainder is dropped.
        x = (i32)((int64_t)x * w / kOsdWidth);
        y = (i32)((int64_t)y * h / kOsdHeight);
        width = (i32)((int64_t)width * w / kOsdWidth);
        height = (i32)((int64_t)height * h / kOsdHeight);
    }
    // Only the first viewport is moved, unlike the aspect ratio, which goes to both.
    return AvHalSetOpWindow(gstAvCntrlStruct.aui4Viewport[0], x, y, width, height) ? ORX_FAIL : ORX_OK;
}

extern "C" u32 ORXAVIF_SetZoomWindow(u32 instance, u32 mode, i32 x, i32 y, i32 width, i32 height,
                                     u32 handleSource) {
    return ORXAV_SetZoomWindow(instance, mode, x, y, width, height, handleSource);
}

extern "C" u32 ORXAV_SetContrastBrightnes(u32 instance, u32 brightness, u32 contrast, u32 saturation, u32 hue) {
    return AvHalSetContrastBrightness(brightness, contrast, saturation, hue);
}

extern "C" u32 ORXAVIF_SetContrastBrightnes(u32 instance, u32 brightness, u32 contrast, u32 saturation, u32 hue) {
    return ORXAV_SetContrastBrightnes(instance, brightness, contrast, saturation, hue);
}

extern "C" u32 ORXAV_SetTvSystemMode(u32 instance, u32 pal) {
    return AVHalSetTvSystemMode(instance, pal ? kPalFormat : kNtscFormat) ? ORX_FAIL : ORX_OK;
}

extern "C" u32 ORXAVIF_SetTVSystemMode(u32 instance, u32 pal) { return ORXAV_SetTvSystemMode(instance, pal); }

extern "C" u32 ORXAVIF_AvStart(u32 instance, u32 unused, u32 videoPid, u32 audioPid, u16 pcrPid, u32 videoCodec,
                               u32 audioCodec) {
    // The callee takes the PCR PID before the audio PID, the reverse of this function's own
    // parameters. The player is the global one, whatever the instance.
    return Orvex_HIADP_AVPlay_PlayProg(hAvplay, videoPid, pcrPid, audioPid, videoCodec, audioCodec);
}

extern "C" u32 ORXAV_ResetZoomWindow(u32 instance, u32 mode) { return mode <= 1 ? AvHalReSetOpWindow() : ORX_OK; }
extern "C" u32 ORXAVIF_ResetZoomWindow(u32 instance, u32 mode) { return ORXAV_ResetZoomWindow(instance, mode); }

// The stored aspect setting does not change the answer, so it is not read.
extern "C" u32 ORXAV_AspectRatioEnum(void) { return AvHal_AspectRatioEnum(); }
extern "C" u32 ORXAVIF_GetAvAspectRatio(void) { return ORXAV_AspectRatioEnum(); }

// The single | makes both calls run; with || a non-zero video result would leave the audio
// running.
extern "C" u32 ORXAV_AvFreezeLive(void) { return AvHal_VideoFreeze() | AvHal_AudioFreeze(); }
extern "C" u32 ORXAVIF_AvFreezeLive(void) { return ORXAV_AvFreezeLive(); }
// Joined with | for the same reason as the freeze: both layers are asked to resume.
extern "C" u32 ORXAV_AvResumeLive(void) { return AvHal_VideoResume() | AvHal_AudioResume(); }
extern "C" u32 ORXAVIF_AvResumeLive(void) { return ORXAV_AvResumeLive(); }
// Audio is asked only when video reports displaying, and the result is 1 or 0 rather than a status
// code.
extern "C" u32 ORXAV_IsAvDisplaying(void) { return AvHal_IsVideoDisplaying() && AvHal_IsAudioDisplaying(); }
extern "C" u32 ORXAVIF_IsAvDisplaying(void) { return ORXAV_IsAvDisplaying(); }
// A fixed answer that asks no lower layer, unlike ORXAV_IsAvDisplaying.
extern "C" u32 ORXAV_IsAudioPlaying(void) { return 1; }
extern "C" u32 ORXAV_IsVideoPlaying(void) { return 1; }
// Standby switches the displays through AVIF_DisableVideoOutput; the video layer does nothing.
extern "C" u32 ORXAV_EnableVideoOutput(void) { return AvHal_EnableVideoOutput(); }
extern "C" u32 ORXAVIF_EnableVideoOutput(void) { return ORXAV_EnableVideoOutput(); }
extern "C" u32 ORXAV_DisableVideoOutput(void) { return AvHal_DisableVideoOutput(); }
extern "C" u32 ORXAVIF_DisableVideoOutput(void) { return ORXAV_DisableVideoOutput(); }
// Always refused; there is no speaker operation below it.
extern "C" u32 ORXAVIF_SetSpeaker(void) { return ORX_BAD_PARAM; }
extern "C" u32 ORXAV_BeepAudio(u32 instance) { return AvHalBeepAudio(instance); }
extern "C" u32 ORXAVIF_BeepAudio(u32 instance) { return ORXAV_BeepAudio(instance); }
extern "C" u32 ORXAV_AudioStop(u32 instance) { return AvHalAudStop(instance); }
extern "C" u32 ORXAVIF_AudioStop(u32 instance) { return ORXAV_AudioStop(instance); }

// The decoder's clock follows the player's PCR; nothing to set.
extern "C" u32 ORXAVCLKIF_SetPcrSource(void) { return ORX_OK; }
extern "C" u32 ORXAVCLKIF_InvDecodeClk(void) { return ORX_OK; }
extern "C" u32 ORXAVCLKIF_SetClkOffset(void) { return ORX_OK; }

extern "C" u32 ORXAVIF_EventRegister(u32 event, ORXAV_EventCallback callback, u32 param) {
    // Event 9 goes to slot 9 - 6 = 3. Registering again replaces the earlier callback, and a null
    // callback silences the slot. An event outside 6 to 14 still gets ORX_OK, so the result does
    // not tell whether it was stored.
    if (event >= ORXAV_FIRST_EVENT && event < ORXAV_FIRST_EVENT + ORXAV_EVENT_SLOTS)
        gastEventSlots[event - ORXAV_FIRST_EVENT] = EventSlot{event, callback, param};
    return ORX_OK;
}

// Takes a slot number, not an event number: slot 8 is delivered as event 14. The callback runs in
// the caller's thread, before this returns.
extern "C" void ORXAVIF_EventNotify(u32 slot) {
    if (slot >= ORXAV_EVENT_SLOTS) return;
    u32 event = slot + ORXAV_FIRST_EVENT;
    // Done before the callback, so the callback already sees a count of 0, and done even when
    // nothing is registered.
    if (slot == kInterruptionSlot) ORXAV_ResetServiceIntrruptionCount();
    const EventSlot& s = gastEventSlots[slot];
    if (s.ui4Event == event && s.pfCallback) s.pfCallback(event, s.ui4Param);
}

extern "C" void ORXAV_ResetServiceIntrruptionCount(void) { gui1AVStatusCount = 0; }
