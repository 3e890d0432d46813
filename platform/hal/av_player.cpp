// Audio/video player adaptation.
#include "platform/hal/av_player.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/chipsim/avplay.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/snd.h"
#include "platform/chipsim/vo.h"
#include "platform/hal/av_module.h"
#include "platform/hal/display.h"

// A failed SDK call of this layer, in the layer's own trace form.
#define HALVIDEO_FAIL(call, code) \
    ORX_TRACE_FIXED("<FAIL> halvideo.c", "> %s failed Err[0x%x]\n", call, (unsigned)(code))

extern "C" {
// Drives one SDK player and its video window: brings up sound, display, video output and player,
// then starts and stops streams by PID and codec. Orvex_AvHalAudVidInit has to run first, because
// it fills the two global handles that many entries use directly while others take a player
// argument. A start stops the channel, writes the PIDs and decoder attributes, and only then
// starts the channel. Audio attributes come from a table keyed by codec, and window changes read
// the attributes, edit them and write them back. Entries at the end return constants or a plain
// error.
u32 hAvplay = 0;
// Stays 0 until the initialisation creates the window; the aspect, rectangle and reset entries act
// on this handle, whatever window word they are given.
u32 hWin = 0;
}

namespace {

constexpr u32 kVideoLayer = 1;
// 0x380000 is 3,670,016 bytes, or 3.5 MiB; it replaces the buffer size in the default player
// configuration.
constexpr u32 kPlayerBufferSize = 0x380000u;
constexpr u32 kSoundDevice = 0;
constexpr u32 kMixWeight = 100;
constexpr i32 kHdWidth = 1920;
constexpr i32 kHdHeight = 1080;
constexpr HI_UNF_AVPLAY_StopOpt kStopAll = {0, 1};
// Differs from kStopAll only in the second word. The stops that touch video alone use this one;
// stops of audio, or of both channels, use kStopAll.
constexpr HI_UNF_AVPLAY_StopOpt kStopVideoOnly = {0, 0};

// Atomic because the database side registers the function while a service switch may be reading it
// on another thread; the reader loads it once and tests that copy.
std::atomic<ORXAV_ServiceAudioFn> gpfnServiceAudio{nullptr};

// Rejects just the two "no stream" values, 0 and 8191. Values above 8191 pass, so callers must
// already have masked a PID to 13 bits.
bool ValidPid(u32 pid) {
    return pid != ORXAV_NULL_PID && pid != ORXAV_NO_PID;
}

// Indexed by the stream type minus one.
const u32 kVideoCodecByStreamType[27] = {
    ORXAV_VCODEC_MPEG2, ORXAV_VCODEC_MPEG2, ORXAV_CODEC_NONE,  ORXAV_CODEC_NONE, ORXAV_CODEC_NONE,
    ORXAV_CODEC_NONE,   ORXAV_CODEC_NONE,   ORXAV_CODEC_NONE,  ORXAV_CODEC_NONE, ORXAV_CODEC_NONE,
    ORXAV_CODEC_NONE,   ORXAV_CODEC_NONE,   ORXAV_CODEC_NONE,  ORXAV_CODEC_NONE, ORXAV_CODEC_NONE,
    ORXAV_VCODEC_MPEG4, ORXAV_CODEC_NONE,   ORXAV_CODEC_NONE,  ORXAV_CODEC_NONE, ORXAV_CODEC_NONE,
    ORXAV_CODEC_NONE,   ORXAV_CODEC_NONE,   ORXAV_CODEC_NONE,  ORXAV_CODEC_NONE, ORXAV_CODEC_NONE,
    ORXAV_CODEC_NONE,   ORXAV_VCODEC_H264,
};

// Audio decoder settings per codec; the codecs after the first three are not used by live
// television but the player accepts them.
enum PrivateData { PRIV_NONE, PRIV_PCM, PRIV_OPEN_WORD, PRIV_OPEN_NINE };
// One row of decoder attributes; HIADP_AVPlay_SetAdecAttr copies its fields into the SDK record,
// and ePrivate picks the extra parameter block that goes with them.
struct AdecSetting {
    u32 ui4Codec;
    u32 ui4Mode;
    u32 ui4Channels;
    u32 bInterleaved;
    u32 ui4Bits;
    u32 ui4Rate;
    PrivateData ePrivate;
};
// The first three rows are the MPEG, AAC and AC-3 codes of the header. A codec without a row here
// still gets attributes, from kAdecOther.
const AdecSetting kAdecSettings[] = {
    {0x21F00003u, 0, 2, 1, 16, 48000, PRIV_NONE},     {0x80020001u, 0, 2, 0, 16, 48000, PRIV_NONE},
    {0x81F00055u, 1, 2, 1, 16, 48000, PRIV_NONE},     {0x80041025u, 1, 2, 1, 16, 48000, PRIV_NONE},
    {0x20000002u, 0, 2, 1, 16, 48000, PRIV_NONE},     {0x81000000u, 0, 2, 1, 16, 48000, PRIV_PCM},
    {0x81600100u, 0, 1, 1, 16, 8000, PRIV_OPEN_WORD}, {0x81610110u, 0, 1, 1, 16, 16000, PRIV_OPEN_WORD},
    {0x20041020u, 2, 2, 1, 16, 48000, PRIV_OPEN_NINE},
};
// Fallback for unlisted codecs: eight channels, 24 bits. Its codec field of 0 is never sent,
// because the caller's codec is written instead.
const AdecSetting kAdecOther = {0, 2, 8, 1, 24, 48000, PRIV_NONE};

// The PCM stream's wave format, 52 bytes beside the attribute record.
struct PcmWaveFormat {
    u32 ui4Channels;
    u32 ui4SamplesPerSec;
    u32 ui4BitsPerSample;
    u32 bBigEndian;
    u8 au1Reserved[36];
};
// Four 32-bit words plus 36 reserved bytes make 52. The size goes to the SDK through sizeof, so a
// changed field must be balanced in the reserved part.
static_assert(sizeof(PcmWaveFormat) == 52, "wave format block");
// Static storage because the attribute record holds only a pointer to it, and that record is a
// local variable of the function that fills it.
PcmWaveFormat gstPcmWaveFormat;
// The decoder-open buffer shared by the codecs that take open parameters.
u32 gau4DecoderOpenBuffer[1024 / sizeof(u32)];

// Linear search that cannot fail: for 0x81F00055 it returns the row with mode 1, two channels and
// 48000 Hz, for an unlisted code the fallback. Both are constants with static lifetime, so the
// reference stays valid.
const AdecSetting& AdecSettingOf(u32 codec) {
    for (const AdecSetting& s : kAdecSettings) {
        if (s.ui4Codec == codec) return s;
    }
    return kAdecOther;
}

// Points the record at static parameter memory. The blocks are shared, so each use overwrites the
// values of the one before; this relies on callers not overlapping.
void AttachPrivateData(PrivateData kind, HI_UNF_AVPLAY_AdecAttr* attr) {
    switch (kind) {
    case PRIV_PCM:
        printf("please make sure the attributes of PCM stream is tme same as defined in function of "
               "\"HIADP_AVPlay_SetAdecAttr\"? \n");
        printf("(nChannels = 1, wBitsPerSample = 16, nSamplesPerSec = 48000, isBigEndian = HI_FALSE) \n");
        gstPcmWaveFormat = PcmWaveFormat{1, 48000, 16, 0, {}};
        attr->pvPrivate = &gstPcmWaveFormat;
        attr->ui4PrivateSize = sizeof(gstPcmWaveFormat);
        break;
    case PRIV_OPEN_WORD:
        // Only the first word is cleared, and the size of 4 tells the decoder to look no further,
        // so words left by PRIV_OPEN_NINE do not matter.
        gau4DecoderOpenBuffer[0] = 0;
        attr->pvPrivate = gau4DecoderOpenBuffer;
        attr->ui4PrivateSize = 4;
        break;
    case PRIV_OPEN_NINE: {
        const u32 words[9] = {2, 1, 1, 0, 24, 1, 0, 0, 0};
        for (u32 i = 0; i < 9; ++i) gau4DecoderOpenBuffer[i] = words[i];
        attr->pvPrivate = gau4DecoderOpenBuffer;
        // Nine 32-bit words give 36 bytes, not the size of the whole 1024-byte buffer.
        attr->ui4PrivateSize = sizeof(words);
        break;
    }
    // Leaves the null pointer and zero size that the caller put into the record.
    case PRIV_NONE:
        break;
    }
}

u32 SetPidAttr(u32 player, u32 attrId, u32 pid) {
    u32 rc = HI_UNF_AVPLAY_SetAttr(player, attrId, &pid);
    if (rc != 0) HALVIDEO_FAIL("HI_UNF_AVPLAY_SetAttr", rc);
    return rc;
}

u32 StartChannel(u32 player, u32 chn) {
    u32 rc = HI_UNF_AVPLAY_Start(player, chn, nullptr);
    if (rc != 0) HALVIDEO_FAIL("HI_UNF_AVPLAY_Start", rc);
    return rc;
}

// Writes codec and PID before the channel starts. Both writes are attempted even if the first
// fails, and their codes are OR-ed, so after two failures the result is a mix that is only good
// for a non-zero test.
u32 StartVideo(u32 player, u32 videoPid, u32 videoCodec) {
    u32 attrRc = HIADP_AVPlay_SetVdecAttr(player, videoCodec, 0);
    u32 pidRc = SetPidAttr(player, HI_UNF_AVPLAY_ATTR_VID_PID, videoPid);
    if ((attrRc | pidRc) != 0) {
        HALVIDEO_FAIL("HIADP_AVPlay_SetVdecAttr", attrRc | pidRc);
        return attrRc | pidRc;
    }
    return StartChannel(player, HI_UNF_AVPLAY_CHN_VID);
}

// AC-3 takes its own path: the audioPid argument is not written there, so the PID must have been
// set beforehand. Other codecs write attributes and PID first, then start the channel.
u32 StartAudio(u32 player, u32 audioPid, u32 audioCodec) {
    if (audioCodec == ORXAV_ACODEC_AC3) {
        // AC-3 goes to HDMI as it is; the player decodes the PID handed over before (the
        // multi-audio list of the switch or an earlier start).
        HIADP_AVPlay_SetAdecAttr(player, audioCodec, 0, 1);
        // A failed start returns here, before the HDMI pass-through setting is touched.
        if (u32 rc = StartChannel(player, HI_UNF_AVPLAY_CHN_AUD)) return rc;
        u32 rc = HI_UNF_SND_SetHdmiPassThrough(kSoundDevice, 1);
        if (rc != 0) HALVIDEO_FAIL("HI_UNF_SND_SetHdmiPassThrough", rc);
        return rc;
    }
    // The setter returns -1 on failure, which becomes 0xFFFFFFFF as u32; OR-ed with any PID code
    // it stays 0xFFFFFFFF, so that is what the caller then receives.
    u32 attrRc = (u32)HIADP_AVPlay_SetAdecAttr(player, audioCodec, 0, 1);
    u32 pidRc = SetPidAttr(player, HI_UNF_AVPLAY_ATTR_AUD_PID, audioPid);
    if ((attrRc | pidRc) != 0) {
        HALVIDEO_FAIL("HIADP_AVPlay_SetAdecAttr", attrRc | pidRc);
        return attrRc | pidRc;
    }
    return StartChannel(player, HI_UNF_AVPLAY_CHN_AUD);
}

// Acts on the global player, unlike the play functions, which stop the handle they are given.
u32 StopChannels(u32 chn, const HI_UNF_AVPLAY_StopOpt& opt) {
    u32 rc = HI_UNF_AVPLAY_Stop(hAvplay, chn, &opt);
    if (rc != 0) HALVIDEO_FAIL("HI_UNF_AVPLAY_Stop", rc);
    return rc;
}

// Reads, edits and writes back the window attributes of hWin: 0 or 1.
template <typename Edit>
u32 EditWindow(Edit edit) {
    // The record is filled by the read, so the fields that the edit does not touch go back with
    // their current values.
    HI_UNF_VO_WindowAttr attr;
    u32 rc = HI_UNF_VO_GetWindowAttr(hWin, &attr);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_VO_GetWindowAttr", rc);
        return ORX_FAIL;
    }
    edit(&attr);
    rc = HI_UNF_VO_SetWindowAttr(hWin, &attr);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_VO_SetWindowAttr", rc);
        return ORX_FAIL;
    }
    return ORX_OK;
}

}  // namespace

// The VO module with its layer; de-initialised again when the layer does not open.
extern "C" u32 Orvex_HIADP_VO_Init(u32 mode) {
    u32 rc = HI_UNF_VO_Init(mode);
    if (rc != 0) return rc;
    rc = HI_UNF_VO_Open(kVideoLayer);
    // Undoes the module initialisation, so a failing caller has nothing of the VO module left to
    // release here.
    if (rc != 0) HI_UNF_VO_DeInit();
    return rc;
}

// The window on the HD display; a given rectangle replaces the full-screen output rectangle.
extern "C" u32 Orvex_HIADP_VO_CreatWin(const HI_UNF_Rect* rect, u32* window) {
    HI_UNF_VO_WindowAttr attr = {};
    attr.ui4Display = 1;
    attr.ui4AspectRatio = 1;
    attr.stInputRect = HI_UNF_Rect{0, 0, kHdWidth, kHdHeight};
    attr.stOutputRect = rect ? *rect : attr.stInputRect;
    return HI_UNF_VO_CreateWindow(&attr, window);
}

namespace {

// The codes are ignored on purpose of the flow: the failure that led here has already been
// recorded by NoteFailure.
void TakeDownOutputs() {
    HI_UNF_VO_DeInit();
    Orvex_HIADP_Snd_DeInit();
    Orvex_HIADP_Disp_DeInit();
}

// Closes both channels before destroying the player they belong to.
void ClosePlayer() {
    HI_UNF_AVPLAY_ChnClose(hAvplay, HI_UNF_AVPLAY_CHN_VID);
    HI_UNF_AVPLAY_ChnClose(hAvplay, HI_UNF_AVPLAY_CHN_AUD);
    HI_UNF_AVPLAY_Destroy(hAvplay);
}

void DisableWindow() {
    HI_UNF_VO_SetWindowEnable(hWin, 0);
    HI_UNF_VO_DetachWindow(hWin, hAvplay);
}

// Reads the sync record, changes six of its words and writes it back, so the other words keep the
// player's own values. If the read or the write fails, the sound attachment made just before is
// undone.
u32 SetUpSync() {
    HI_UNF_AVPLAY_SyncAttr sync;
    u32 rc = HI_UNF_AVPLAY_GetAttr(hAvplay, HI_UNF_AVPLAY_ATTR_SYNC, &sync);
    if (rc == 0) {
        sync.ai4Word[0] = 1;
        sync.ai4Word[1] = 60;
        sync.ai4Word[2] = -20;
        sync.ai4Word[3] = 1;
        sync.ai4Word[6] = 1;
        sync.ai4Word[10] = 0;
        rc = HI_UNF_AVPLAY_SetAttr(hAvplay, HI_UNF_AVPLAY_ATTR_SYNC, &sync);
    }
    if (rc != 0) {
        TRACE_Print("call HI_UNF_AVPLAY_SetAttr failed. > [%d] Err[%X]\n", __LINE__, rc);
        HI_UNF_SND_Detach(kSoundDevice, hAvplay);
    }
    return rc;
}

// Keeps the first failure of the initialisation while its later steps still run.
void NoteFailure(u32* first, u32 rc, const char* message) {
    if (rc == 0) return;
    TRACE_Print("%s", message);
    if (*first == 0) *first = rc;
}

}  // namespace

extern "C" u32 AVPlay_Handle(void) { return hAvplay; }
extern "C" u32 AVDisp_WinHandle(void) { return hWin; }

extern "C" u32 ORXAV_GetPrmVideoStreamType(u32 streamType) {
    // Type 0 wraps to 65535 and falls outside the table, so one upper bound check is enough. Type
    // 27 gives index 26, which is H.264; type 16 gives index 15, MPEG-4.
    u16 index = (u16)(streamType - 1);
    return index < 27 ? kVideoCodecByStreamType[index] : ORXAV_CODEC_NONE;
}

extern "C" u32 ORXAV_GetPrmAudioStreamType(u32 streamType) {
    switch (streamType) {
    case 3: case 4: return ORXAV_ACODEC_MPEG;
    case 6: case 129: return ORXAV_ACODEC_AC3;
    case 15: case 17: return ORXAV_ACODEC_AAC;
    default: return ORXAV_CODEC_NONE;
    }
}

// Order is stop, PCR PID, video, audio. The first failure ends the sequence, so a video error
// leaves audio stopped. Streams with an invalid PID are skipped: three PIDs of 8191 pass the first
// check, stop everything and return 0.
extern "C" u32 Orvex_HIADP_AVPlay_PlayProg(u32 player, u32 videoPid, u32 pcrPid, u32 audioPid, u32 videoCodec,
                                           u32 audioCodec) {
    // A service without any PID cannot be presented; say so rather than hand back the handle.
    if (videoPid == 0 && pcrPid == 0 && audioPid == 0) return ORX_BAD_PARAM;
    u32 rc = HI_UNF_AVPLAY_Stop(player, HI_UNF_AVPLAY_CHN_BOTH, &kStopAll);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_AVPLAY_Stop", rc);
        return rc;
    }
    if (ValidPid(pcrPid) && (rc = SetPidAttr(player, HI_UNF_AVPLAY_ATTR_PCR_PID, pcrPid)) != 0) return rc;
    if (ValidPid(videoPid) && (rc = StartVideo(player, videoPid, videoCodec)) != 0) return rc;
    if (ValidPid(audioPid)) return StartAudio(player, audioPid, audioCodec);
    return 0;
}

// Replaces any earlier function; passing null returns to the state in which no audio list is
// known.
extern "C" void ORXAV_SetServiceAudioQuery(ORXAV_ServiceAudioFn fn) {
    gpfnServiceAudio.store(fn);
}

// Asks for the track list before touching the player, then stops audio in every case. An unknown
// service or an empty list therefore ends with audio stopped and 0 returned, and the player keeps
// its earlier list.
extern "C" u32 Orvex_HIADP_MultiAud(u32 instance) {
    ORXAV_ServiceAudio service = {};
    ORXAV_ServiceAudioFn query = gpfnServiceAudio.load();
    bool known = query && query(&service) == 0;
    u32 rc = HI_UNF_AVPLAY_Stop(hAvplay, HI_UNF_AVPLAY_CHN_AUD, &kStopAll);
    if (rc != 0) {
        TRACE_Print("call HI_UNF_AVPLAY_Stop failed.\n");
        return rc;
    }
    if (!known || service.ui4Count == 0) return 0;
    u32 pids[ORXAV_MAX_AUDIO_TRACKS];
    HI_UNF_AVPLAY_AdecAttr attrs[ORXAV_MAX_AUDIO_TRACKS];
    i8 count = 0;
    // The bound on the array size protects the fixed arrays from a count above 10 in the record.
    for (u32 i = 0; i < service.ui4Count && i < ORXAV_MAX_AUDIO_TRACKS; ++i) {
        // Keeps bits 0 to 12: a stored 0xE102 becomes 0x0102, PID 258. Results of 0 and 8191 are
        // dropped on the next line.
        u32 pid = service.aui2Pid[i] & 0x1FFFu;
        if (pid < 1 || pid > 8190) continue;
        // Indexed by count, not i, so skipped tracks leave no gaps: stored values 0x0101, 0 and
        // 0xE102 give the PIDs 257 and 258 with count 2.
        pids[count] = pid;
        // Every track is declared as MPEG audio whatever its stream type.
        attrs[count] = HI_UNF_AVPLAY_AdecAttr{ORXAV_ACODEC_MPEG, 0, 2, 1, 16, 48000, {}, nullptr, 0};
        ++count;
    }
    if (count == 0) return 0;
    HI_UNF_AVPLAY_MultiAud multi = {count, pids, attrs};
    rc = HI_UNF_AVPLAY_SetAttr(hAvplay, HI_UNF_AVPLAY_ATTR_MULTI_AUD, &multi);
    if (rc != 0) HALVIDEO_FAIL("HI_UNF_AVPLAY_SetAttr", rc);
    return rc;
}

// Writes only the PID, not the decoder attributes, so the new track is decoded with the codec set
// by the last start. A track with another codec needs ORVEX_HIADP_AVPlay_PlayAud.
extern "C" u32 Orvex_HIADP_AVPlay_ChangeAudPid(u32 player, u32 audioPid, u32 audioType) {
    if (audioPid == 0) return ORX_BAD_PARAM;
    u32 rc = HI_UNF_AVPLAY_Stop(player, HI_UNF_AVPLAY_CHN_AUD, &kStopAll);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_AVPLAY_Stop", rc);
        return rc;
    }
    TRACE_Print("!!!!!! ChangedAudPid<%x>\n", audioPid);
    // With PID 0 refused above, this catches 8191: audio has been stopped and stays so, which
    // counts as success.
    if (!ValidPid(audioPid)) return 0;
    if ((rc = SetPidAttr(player, HI_UNF_AVPLAY_ATTR_AUD_PID, audioPid)) != 0) return rc;
    return StartChannel(player, HI_UNF_AVPLAY_CHN_AUD);
}

// An unsupported stream type is refused before the player is touched. It does not stop audio first
// and does not check the PIDs; the audio start is attempted even if the PCR write failed, and
// either failure gives ORX_FAIL.
extern "C" u32 ORXAVIF_StartAudioDecode(u32, u32, u32 audioPid, u32 pcrPid, u32 streamType) {
    u32 codec = ORXAV_GetPrmAudioStreamType(streamType);
    if (codec == ORXAV_CODEC_NONE) return ORX_FAIL;
    u32 rc = SetPidAttr(hAvplay, HI_UNF_AVPLAY_ATTR_PCR_PID, pcrPid);
    rc |= StartAudio(hAvplay, audioPid, codec);
    return rc ? ORX_FAIL : ORX_OK;
}

extern "C" u32 ORXAVIF_StopAudioDecode(u32 instance) {
    return StopChannels(HI_UNF_AVPLAY_CHN_AUD, kStopAll) ? ORX_FAIL : ORX_OK;
}

// Audio is not stopped here, but the PCR PID, which belongs to the whole player, is rewritten when
// it is valid.
extern "C" u32 ORVEX_HIADP_AVPlay_PlayVid(u32 player, u32 videoPid, u32 pcrPid, u32 videoCodec) {
    u32 rc = HI_UNF_AVPLAY_Stop(player, HI_UNF_AVPLAY_CHN_VID, &kStopVideoOnly);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_AVPLAY_Stop", rc);
        return rc;
    }
    if (ValidPid(pcrPid) && (rc = SetPidAttr(player, HI_UNF_AVPLAY_ATTR_PCR_PID, pcrPid)) != 0) return rc;
    return ValidPid(videoPid) ? StartVideo(player, videoPid, videoCodec) : 0;
}

extern "C" u32 ORVEX_HIADP_AVPlay_PlayAud(u32 player, u32 audioPid, u32 audioCodec) {
    u32 rc = HI_UNF_AVPLAY_Stop(player, HI_UNF_AVPLAY_CHN_AUD, &kStopAll);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_AVPLAY_Stop", rc);
        return rc;
    }
    return ValidPid(audioPid) ? StartAudio(player, audioPid, audioCodec) : 0;
}

// Only 8191 is refused, before anything is stopped. PID 0 goes on to ORVEX_HIADP_AVPlay_PlayAud,
// which stops audio and returns 0.
extern "C" u32 ORVEX_HIADP_AVPlay_SwitchAud(u32 player, u32 audioPid, u32 audioCodec) {
    if (audioPid == ORXAV_NO_PID) {
        ORX_TRACE_FIXED("<FAIL> halvideo.c", "> audio pid is invalid!\n");
        return ORX_FAIL;
    }
    return ORVEX_HIADP_AVPlay_PlayAud(player, audioPid, audioCodec);
}

// Every step runs whatever the earlier ones returned, and the first failing code is kept. The
// window goes before the VO module that holds it.
extern "C" u32 Orvex_AvHalVidDeInit(void) {
    u32 first = Orvex_HIADP_Snd_DeInit();
    u32 rc = HI_UNF_VO_DestroyWindow(hWin);
    if (first == 0) first = rc;
    rc = HI_UNF_VO_DeInit();
    if (first == 0) first = rc;
    rc = Orvex_HIADP_Disp_DeInit();
    if (first == 0) first = rc;
    rc = HI_UNF_AVPLAY_DeInit();
    return first ? first : rc;
}

// All three conditions must hold, so sound without a decoded picture gives 0. A 0 cannot be told
// from a failed read except by the trace.
extern "C" u32 AvHal_Get_AVPLAY_StatusInfo(void) {
    HI_UNF_AVPLAY_StatusInfo status;
    u32 rc = HI_UNF_AVPLAY_GetStatusInfo(hAvplay, &status);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_AVPLAY_GetStatusInfo", rc);
        return 0;
    }
    return status.bAudioPresent && status.bVideoPresent && status.ui4VideoFrameCount != 0;
}

// Any non-zero SDK answer is reduced to 1. A failed query gives 0, so a caller waiting for 1
// should have its own time limit.
extern "C" u32 AvHal_AVPLAY_IsBuffEmpty(void) {
    u32 empty = 0;
    u32 rc = HI_UNF_AVPLAY_IsBuffEmpty(hAvplay, &empty);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_AVPLAY_IsBuffEmpty", rc);
        return 0;
    }
    return empty ? 1 : 0;
}

extern "C" u32 GetHue(void) {
    u32 hue = 0;
    u32 rc = HI_UNF_DISP_GetHue(HI_UNF_DISP_SD, &hue);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_DISP_GetHue", rc);
        return rc;
    }
    printf("halvideo.c %d> Hue %u\n", __LINE__, hue);
    return 0;
}

// Returns 0 for every event and acts only on a new video frame. Since it removes its own
// registration, ORXHALAV_RegisterVideoCallBack has to be called again to see the first frame of a
// later start.
extern "C" i32 HAL_VIDEO_EventCallback(u32 player, u32 event, u32 param) {
    if (event != HI_UNF_AVPLAY_EVENT_NEW_VID_FRAME) return 0;
    printf("halvideo.c %d> first new video frame\n", __LINE__);
    // Only the first frame after the start is wanted.
    ORXHALAV_DeRegisterVideoCallBack();
    return 0;
}

extern "C" u32 ORXHALAV_RegisterVideoCallBack(void) {
    u32 rc = HI_UNF_AVPLAY_RegisterEvent(hAvplay, HI_UNF_AVPLAY_EVENT_NEW_VID_FRAME, HAL_VIDEO_EventCallback);
    if (rc != 0) HALVIDEO_FAIL("HI_UNF_AVPLAY_RegisterEvent", rc);
    return rc ? ORX_FAIL : ORX_OK;
}

extern "C" u32 ORXHALAV_DeRegisterVideoCallBack(void) {
    u32 rc = HI_UNF_AVPLAY_UnRegisterEvent(hAvplay, HI_UNF_AVPLAY_EVENT_NEW_VID_FRAME);
    if (rc != 0) HALVIDEO_FAIL("HI_UNF_AVPLAY_UnRegisterEvent", rc);
    return rc ? ORX_FAIL : ORX_OK;
}

extern "C" u32 AvHalvidStop(u32 unused) {
    return StopChannels(HI_UNF_AVPLAY_CHN_BOTH, kStopAll) ? ORX_FAIL : ORX_OK;
}

extern "C" u32 AvHalonlyVidStop(void) {
    return StopChannels(HI_UNF_AVPLAY_CHN_VID, kStopVideoOnly) ? ORX_FAIL : ORX_OK;
}

// Reads the record first so that fields other than these four keep their values; StartVideo calls
// it before the channel starts, with mode 0.
extern "C" u32 HIADP_AVPlay_SetVdecAttr(u32 player, u32 codec, u32 mode) {
    HI_UNF_AVPLAY_VdecAttr attr;
    u32 rc = HI_UNF_AVPLAY_GetAttr(player, HI_UNF_AVPLAY_ATTR_VDEC, &attr);
    if (rc != 0) {
        HALVIDEO_FAIL("HI_UNF_AVPLAY_GetAttr", rc);
        return rc;
    }
    attr.ui4Codec = codec;
    attr.ui4Mode = mode;
    attr.ui4Word9 = 30;
    attr.ui4Word10 = 3;
    rc = HI_UNF_AVPLAY_SetAttr(player, HI_UNF_AVPLAY_ATTR_VDEC, &attr);
    if (rc != 0) HALVIDEO_FAIL("HI_UNF_AVPLAY_SetAttr", rc);
    return rc;
}

extern "C" int HIADP_AVPlay_SetAdecAttr(u32 player, u32 codec, u32 unused1, u32 unused2) {
    HI_UNF_AVPLAY_AdecAttr attr;
    // The values read are overwritten in full below; the call serves only to stop here when the
    // player does not answer for this attribute.
    if (HI_UNF_AVPLAY_GetAttr(player, HI_UNF_AVPLAY_ATTR_ADEC, &attr) != 0) {
        ORX_TRACE_FIXED("<FAIL> halvideo.c", "> HI_UNF_AVPLAY_GetAttr failed\n");
        return -1;
    }
    const AdecSetting& s = AdecSettingOf(codec);
    // The caller's codec is used rather than the row's, so the fallback row works for any code.
    // The private pointer starts as null and is set only by AttachPrivateData.
    attr = HI_UNF_AVPLAY_AdecAttr{codec, s.ui4Mode, s.ui4Channels, s.bInterleaved, s.ui4Bits, s.ui4Rate, {},
                                  nullptr, 0};
    AttachPrivateData(s.ePrivate, &attr);
    u32 rc = HI_UNF_AVPLAY_SetAttr(player, HI_UNF_AVPLAY_ATTR_ADEC, &attr);
    if (rc != 0) {
        TRACE_Print("HI_UNF_AVPLAY_SetAttr failed: > [%d]\n", __LINE__);
        return -1;
    }
    return 0;
}

// The picture pointer must not be null. Type and data pointer are cleared before the first
// possible failure, so after -1 the data pointer is null and freeing it is harmless; the size may
// already be set.
extern "C" int Orvex_prepare_Iframe(const char* path, ORXAV_IframeInfo* picture) {
    picture->ui4Type = 0;
    picture->pu1Data = nullptr;
    char mapped[1024];
    const char* hostPath = ORXSBX_MapPath(path, mapped, sizeof(mapped));
    struct stat st;
    // An empty file counts as a failure, so success always means at least one byte of data.
    if (!hostPath || stat(hostPath, &st) != 0 || st.st_size == 0) {
        perror("stat");
        return -1;
    }
    picture->pu1Data = (u8*)malloc((size_t)st.st_size);
    if (!picture->pu1Data) {
        perror("malloc");
        return -1;
    }
    picture->ui4Size = (u32)st.st_size;
    int fd = open(hostPath, O_RDONLY);
    if (fd < 0) {
        perror("open");
        free(picture->pu1Data);
        picture->pu1Data = nullptr;
        return -1;
    }
    ssize_t got = read(fd, picture->pu1Data, picture->ui4Size);
    close(fd);
    // One read must deliver the whole file; a short read is treated like an error and the buffer
    // is released.
    if (got != (ssize_t)picture->ui4Size) {
        perror("read");
        free(picture->pu1Data);
        picture->pu1Data = nullptr;
        return -1;
    }
    return 0;
}

// Passes the caller's buffer on without copying or freeing it, so the picture has to stay
// allocated until this returns and remains the caller's to free.
extern "C" int Orvex_process_Iframe(u32 player, ORXAV_IframeInfo* picture) {
    if (!picture) return -1;
    HI_UNF_AVPLAY_IFrame frame = {picture->pu1Data, picture->ui4Size, picture->ui4Type};
    u32 rc = HI_UNF_AVPLAY_DecodeIFrame(player, &frame, nullptr);
    if (rc != 0) {
        printf("<FAIL> halvideo.c %d> HI_UNF_AVPLAY_DecodeIFrame failed Err[0x%x]\n", __LINE__, rc);
        return -1;
    }
    return 0;
}

extern "C" u32 Orvex_Clear_Radio_Iframe(void) {
    return HI_UNF_VO_ResetWindow(hWin, 1);
}

// Maps the mode to the SDK's aspect value: 1 gives 2, 2 gives 1, 3 gives 5, 4 gives 3 and 5 gives
// 4. Mode 0 and unknown modes give 1, as mode 2 does. Only mode 1 writes the conversion field.
extern "C" u32 AvHalSetAspectRatio(u32 window, u32 mode) {
    return EditWindow([mode](HI_UNF_VO_WindowAttr* attr) {
        switch (mode) {
        case 1:
            attr->ui4AspectRatio = 2;
            attr->ui4AspectConversion = 1;
            break;
        case 2: attr->ui4AspectRatio = 1; break;
        case 3: attr->ui4AspectRatio = 5; break;
        case 4: attr->ui4AspectRatio = 3; break;
        case 5: attr->ui4AspectRatio = 4; break;
        default: attr->ui4AspectRatio = 1; break;
        }
    });
}

// Replaces just the output rectangle. The numbers are passed on unchecked; a rectangle the SDK
// refuses comes back as ORX_FAIL.
extern "C" u32 AvHalSetOpWindow(u32 window, i32 x, i32 y, i32 width, i32 height) {
    return EditWindow([=](HI_UNF_VO_WindowAttr* attr) { attr->stOutputRect = HI_UNF_Rect{x, y, width, height}; });
}

// Works through the layers in order of dependence: sound and displays, video output with its
// window, the player, its channels, then the links between player, window and sound. NoteFailure
// collects the result after each step.
extern "C" u32 Orvex_AvHalAudVidInit(void) {
    u32 first = 0;
    u32 rc = Orvex_HIADP_Snd_Init();
    NoteFailure(&first, rc, "call HIADP_Snd_Init failed.\n");

    rc = ORX_DIRFB_Disp_Init();
    NoteFailure(&first, rc, "call HIADP_Disp_DeInit failed.\n");
    if (rc != 0) Orvex_HIADP_Snd_DeInit();

    rc = Orvex_HIADP_VO_Init(0);
    if (rc == 0) rc = Orvex_HIADP_VO_CreatWin(nullptr, &hWin);
    NoteFailure(&first, rc, "call HIADP_VO_Init failed.\n");
    if (rc != 0) TakeDownOutputs();

    Orvex_HIADP_AVPlay_RegADecLib();
    rc = HI_UNF_AVPLAY_Init();
    NoteFailure(&first, rc, "call HI_UNF_AVPLAY_Init failed.\n");
    if (rc != 0) TakeDownOutputs();

    HI_UNF_AVPLAY_Config config;
    // Loads defaults for a transport stream first; the buffer size must be set afterwards or the
    // defaults would overwrite it.
    HI_UNF_AVPLAY_GetDefaultConfig(&config, HI_UNF_AVPLAY_STREAM_TS);
    config.ui4BufferSize = kPlayerBufferSize;
    rc = HI_UNF_AVPLAY_Create(&config, &hAvplay);
    NoteFailure(&first, rc, "call HI_UNF_AVPLAY_Create failed.\n");
    if (rc != 0) HI_UNF_AVPLAY_DeInit();

    rc = HI_UNF_AVPLAY_ChnOpen(hAvplay, HI_UNF_AVPLAY_CHN_VID, nullptr);
    // Audio is opened only after video succeeded, so rc holds the code of whichever channel failed
    // first.
    if (rc == 0) rc = HI_UNF_AVPLAY_ChnOpen(hAvplay, HI_UNF_AVPLAY_CHN_AUD, nullptr);
    NoteFailure(&first, rc, "call HI_UNF_AVPLAY_ChnOpen failed.\n");
    if (rc != 0) ClosePlayer();

    rc = HI_UNF_VO_AttachWindow(hWin, hAvplay);
    NoteFailure(&first, rc, "call HI_UNF_VO_AttachWindow failed.\n");
    if (rc != 0) ClosePlayer();

    rc = HI_UNF_VO_SetWindowEnable(hWin, 1);
    NoteFailure(&first, rc, "call HI_UNF_VO_SetWindowEnable failed.\n");
    if (rc != 0) DisableWindow();

    rc = HI_UNF_SND_Attach(kSoundDevice, hAvplay, 0, kMixWeight);
    NoteFailure(&first, rc, "call HI_SND_Attach failed.\n");
    if (rc != 0) DisableWindow();

    rc = SetUpSync();
    // SetUpSync traces its own failure, so its code is merged here without NoteFailure and without
    // a second message.
    if (first == 0) first = rc;
    // A step that failed earlier is reported even when the last one succeeded.
    return first;
}

extern "C" u32 AvHalVidGetHandle(u32 index) { return 0; }
extern "C" u32 AvHal_EnableVideoOutput(void) { return 0; }
extern "C" u32 AvHal_DisableVideoOutput(void) { return 0; }
extern "C" u32 AvHal_VideoFreeze(void) { return 0; }
extern "C" u32 AvHal_VideoResume(void) { return 0; }
extern "C" u32 AvHal_IsVideoDisplaying(void) { return 1; }

extern "C" u32 AvHalVidClear(void) { return 0; }
extern "C" u32 AvHalOpenAvailableVp(void) { return 0; }
extern "C" u32 AvHal_AspectRatioEnum(void) { return 1; }
extern "C" u32 AvHalReadPointer(u32 pointer) { return pointer; }
extern "C" void AvHalCloseAvailableVp(void) {}
extern "C" void AvGetAvailableVp(void) {}

// The entries of the older per-decoder video interface: the player owns decoding, so each one
// reports that it has nothing to drive.
namespace {
// Shared body of the entries below: one trace line and ORX_FAIL. None of them looks at its
// arguments, so output pointers such as viewport, start and size are left unwritten and callers
// must test the result before using them.
u32 VideoIfError() {
    ORX_TRACE_FIXED("videoif.c", "> Error********************************************\n");
    return ORX_FAIL;
}
}  // namespace

extern "C" u32 AvHalReSetOpWindow(void) { return VideoIfError(); }
extern "C" u32 AvHalVidErrRecMode(u32 handle, u32 mode) { return VideoIfError(); }
extern "C" u32 AvHalVidOpenViewPort(u32 handle, u32* viewport) { return VideoIfError(); }
extern "C" u32 AvHalVidEnableOpWindow(u32 viewport) { return VideoIfError(); }
extern "C" u32 AvHalVidDisableOpWindow(u32 viewport) { return VideoIfError(); }
extern "C" u32 AvHalVidResetIpBufferIf(u32 handle) { return VideoIfError(); }
extern "C" u32 AvHalVidSetIpBufferIf(u32 handle, u32 bufferHandle) { return VideoIfError(); }
extern "C" u32 AvHalVidGetIpBufferParams(u32 handle, u32* start, u32* size) { return VideoIfError(); }
extern "C" u32 AvHalVidStart(u32 handle, u32 codec) { return VideoIfError(); }
