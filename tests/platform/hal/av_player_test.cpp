// The AV player: the bring-up of the player, programmes with their valid streams only, the
// codecs' decoder settings, audio PID changes, multi-audio, the audio started alone and the
// still picture.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/snd.h"
#include "tests/platform/hal/av_fixture.h"

namespace {

ORXAV_ServiceAudio gstServiceAudio;
int CurrentServiceAudio(ORXAV_ServiceAudio* out) {
    *out = gstServiceAudio;
    return 0;
}

// A bring-up whose middle step fails reports the failure although its last step succeeds.
TEST_F(AvOutputTest, InitialisationFailingHalfWayReportsTheFailure) {
    for (const char* call : {"HI_UNF_VO_Open", "HI_UNF_SND_Attach", "HI_UNF_DISP_Open"}) {
        PowerDown();
        ORXSIM_InjectFault(call, 0x80FF00AAu, 1);
        EXPECT_EQ(Orvex_AvHalAudVidInit(), 0x80FF00AAu) << call;
        PowerDown();
        ORXSIM_InjectFault(call, 0x80FF00AAu, 1);
        EXPECT_EQ(ORXAV_Init(0, 0, 0, 0), (u32)ORX_FAIL) << call;
    }
}

TEST_F(AvOutputTest, ProgrammeStartsOnlyTheValidStreams) {
    const struct {
        const char* name;
        u32 video, pcr, audio, audioCodec;
        u32 running;
        bool pcrSet;
    } cases[] = {
        {"tv", 0x100, 0x101, 0x102, ORXAV_ACODEC_MPEG, HI_UNF_AVPLAY_CHN_BOTH, true},
        {"pcr 8191", 0x100, 8191, 0x102, ORXAV_ACODEC_MPEG, HI_UNF_AVPLAY_CHN_BOTH, false},
        {"radio", 0, 0x201, 0x202, ORXAV_ACODEC_MPEG, HI_UNF_AVPLAY_CHN_AUD, true},
        {"radio 8191", 8191, 0x201, 0x202, ORXAV_ACODEC_MPEG, HI_UNF_AVPLAY_CHN_AUD, true},
        {"video only", 0x300, 0x300, 8191, ORXAV_ACODEC_MPEG, HI_UNF_AVPLAY_CHN_VID, true},
    };
    for (const auto& c : cases) {
        ORXSIM_RecordClear();
        EXPECT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, c.video, c.pcr, c.audio, ORXAV_VCODEC_H264, c.audioCodec), 0u)
            << c.name;
        ORXSIM_AvplayState p = Player();
        EXPECT_EQ(p.ui4RunningChannels, c.running) << c.name;
        EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_Stop"), 1u) << c.name;
        bool pcrSet = false;
        for (const std::string& line : ORXSIM_RecordMatching("HI_UNF_AVPLAY_SetAttr"))
            pcrSet |= line.find("pcrpid=") != std::string::npos;
        EXPECT_EQ(pcrSet, c.pcrSet) << c.name;
        if (c.running & HI_UNF_AVPLAY_CHN_VID) {
            EXPECT_EQ(p.ui4VideoPid, c.video) << c.name;
            EXPECT_EQ(p.stVdec.ui4Codec, ORXAV_VCODEC_H264);
            EXPECT_EQ(p.stVdec.ui4Word9, 30u);
        }
        if (c.running & HI_UNF_AVPLAY_CHN_AUD) {
            EXPECT_EQ(p.ui4AudioPid, c.audio) << c.name;
        }
    }
}

TEST_F(AvOutputTest, AllPidsZeroIsAFailureAndTouchesNothing) {
    ORXSIM_RecordClear();
    EXPECT_NE(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0, 0, 0, 0, ORXAV_ACODEC_MPEG), 0u);
    EXPECT_NE(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0, 0, 0, 0, ORXAV_ACODEC_MPEG), hAvplay);
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_Stop"), 0u);
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_Start"), 0u);
}

TEST_F(AvOutputTest, AudioCodecsGetTheirDecoderSettings) {
    ASSERT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0x100, 0x100, 0x101, 0, ORXAV_ACODEC_AAC), 0u);
    ORXSIM_AvplayState p = Player();
    EXPECT_EQ(p.stAdec.ui4Codec, ORXAV_ACODEC_AAC);
    EXPECT_EQ(p.stAdec.bInterleaved, 0u);
    EXPECT_EQ(p.stAdec.ui4SampleRate, 48000u);
    EXPECT_FALSE(ORXSIM_SndGetState().bHdmiPassThrough);

    // AC-3 passes through to HDMI and sets no audio PID of its own.
    ORXSIM_RecordClear();
    ASSERT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0x100, 0x100, 0x105, 0, ORXAV_ACODEC_AC3), 0u);
    EXPECT_EQ(Player().stAdec.ui4Mode, 1u);
    EXPECT_EQ(Player().ui4AudioPid, 0x101u);
    EXPECT_TRUE(ORXSIM_SndGetState().bHdmiPassThrough);

    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(129), ORXAV_ACODEC_AC3);
    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(17), ORXAV_ACODEC_AAC);
    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(2), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(27), ORXAV_VCODEC_H264);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(16), ORXAV_VCODEC_MPEG4);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(3), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(0), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(28), ORXAV_CODEC_NONE);
}

TEST_F(AvOutputTest, AudioPidChangeTo8191LeavesAudioStopped) {
    ASSERT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0x100, 0x100, 0x101, 0, ORXAV_ACODEC_MPEG), 0u);
    EXPECT_EQ(Orvex_HIADP_AVPlay_ChangeAudPid(hAvplay, 0x102, 0), 0u);
    EXPECT_EQ(Player().ui4AudioPid, 0x102u);
    EXPECT_EQ(Player().ui4RunningChannels, HI_UNF_AVPLAY_CHN_BOTH);
    EXPECT_EQ(Orvex_HIADP_AVPlay_ChangeAudPid(hAvplay, 8191, 0), 0u);
    EXPECT_EQ(Player().ui4RunningChannels, HI_UNF_AVPLAY_CHN_VID);
    ORXSIM_RecordClear();
    EXPECT_NE(Orvex_HIADP_AVPlay_ChangeAudPid(hAvplay, 0, 0), 0u);
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_Stop"), 0u);
}

TEST_F(AvOutputTest, MultiAudioHandsTheValidPidsOfTheService) {
    gstServiceAudio = ORXAV_ServiceAudio{4, {0x101, 0x1FFF, 0x2102, 0}};
    ORXAV_SetServiceAudioQuery(CurrentServiceAudio);
    EXPECT_EQ(Orvex_HIADP_MultiAud(0), 0u);
    EXPECT_EQ(Player().aui4MultiAudPids, (std::vector<uint32_t>{0x101, 0x102}));
}

TEST_F(AvOutputTest, StillPictureIsDecodedFromItsFileOnly) {
    ORXAV_IframeInfo picture = {};
    EXPECT_EQ(Orvex_prepare_Iframe("/missing/iframe.mpg", &picture), -1);
    EXPECT_EQ(picture.pu1Data, nullptr);

    const std::string bytes("\x00\x00\x01\xB3 still picture", 19);
    ORXSBX_MakeParentDirs(BoxPath("/usr/iframe.mpg").c_str());
    std::ofstream(BoxPath("/usr/iframe.mpg"), std::ios::binary) << bytes;
    ASSERT_EQ(Orvex_prepare_Iframe("/usr/iframe.mpg", &picture), 0);
    EXPECT_EQ(Orvex_process_Iframe(hAvplay, &picture), 0);
    free(picture.pu1Data);
    ORXSIM_AvplayState p = Player();
    EXPECT_EQ(p.ui4IFrameCount, 1u);
    EXPECT_EQ(p.ui4IFrameSize, bytes.size());
    EXPECT_EQ(p.ui4IFrameHash, ORXSIM_Fnv1a((const uint8_t*)bytes.data(), (uint32_t)bytes.size()));
    EXPECT_EQ(Orvex_Clear_Radio_Iframe(), 0u);
    EXPECT_EQ(Window().ui4LastResetMode, 1u);
}

TEST_F(AvOutputTest, AudioDecodeStartsTheAudioAloneOnItsPcr) {
    EXPECT_EQ(ORXAVIF_StartAudioDecode(0, 0, 0x301, 0x201, 3), 0u);
    ORXSIM_AvplayState s = Player();
    EXPECT_EQ(s.ui4AudioPid, 0x301u);
    EXPECT_EQ(s.ui4PcrPid, 0x201u);
    EXPECT_EQ(s.stAdec.ui4Codec, ORXAV_ACODEC_MPEG);
    EXPECT_EQ(s.ui4RunningChannels, (u32)HI_UNF_AVPLAY_CHN_AUD);

    struct Failing {
        const char* what;
        u32 streamType;
        const char* fault;
    };
    for (const Failing& f : {Failing{"a stream type without decoder", 0x99, nullptr},
                             Failing{"the audio start refused", 3, "HI_UNF_AVPLAY_Start"},
                             Failing{"the PCR PID refused", 3, "HI_UNF_AVPLAY_SetAttr"}}) {
        if (f.fault) ORXSIM_InjectFault(f.fault, ORXSIM_ERR_BAD_STATE, 1);
        EXPECT_EQ(ORXAVIF_StartAudioDecode(0, 0, 0x302, 0x202, f.streamType), 1u) << f.what;
        ORXSIM_ClearFaults();
    }
}

}  // namespace
