// The AV player: the bring-up of the player, programmes with their valid streams only, the
// codecs' decoder settings, audio PID changes, multi-audio, the audio started alone and the
// still picture.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/chipsim/disp.h"
#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/snd.h"
#include "tests/platform/hal/av_fixture.h"

namespace {

// Set by the multi-audio test before it installs the query, which copies this whole structure to
// the module. The fixture's TearDown takes the query off again.
ORXAV_ServiceAudio gstServiceAudio;
int CurrentServiceAudio(ORXAV_ServiceAudio* out) {
    *out = gstServiceAudio;
    return 0;
}

// A bring-up whose middle step fails reports the failure although its last step succeeds.
TEST_F(AvOutputTest, InitialisationFailingHalfWayReportsTheFailure) {
    // The three calls belong to the window, the sound and the display, so a failure is tried in
    // each part. A fault is armed for one call only and has to be armed again for the second
    // bring-up.
    for (const char* call : {"HI_UNF_VO_Open", "HI_UNF_SND_Attach", "HI_UNF_DISP_Open"}) {
        PowerDown();
        ORXSIM_InjectFault(call, 0x80FF00AAu, 1);
        // The lower level returns the driver's code unchanged; ORXAV_Init below replaces it with
        // ORX_FAIL.
        EXPECT_EQ(Orvex_AvHalAudVidInit(), 0x80FF00AAu) << call;
        PowerDown();
        ORXSIM_InjectFault(call, 0x80FF00AAu, 1);
        EXPECT_EQ(ORXAV_Init(0, 0, 0, 0), (u32)ORX_FAIL) << call;
    }
}

// A stream on PID 8191, the null packet PID, is left out, and so is the video on PID 0. The rest
// of the programme starts and the result is still 0. The cases follow each other on one player, so
// each also tests the change from the one before.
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
        // Without this the stop count and the PCR search below would take in the calls of earlier
        // cases.
        ORXSIM_RecordClear();
        EXPECT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, c.video, c.pcr, c.audio, ORXAV_VCODEC_H264, c.audioCodec), 0u)
            << c.name;
        ORXSIM_AvplayState p = Player();
        EXPECT_EQ(p.ui4RunningChannels, c.running) << c.name;
        EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_Stop"), 1u) << c.name;
        // Searches the recorded attribute calls, because the player could still hold the PCR PID
        // of the "tv" case when "pcr 8191" sets none.
        bool pcrSet = false;
        for (const std::string& line : ORXSIM_RecordMatching("HI_UNF_AVPLAY_SetAttr"))
            pcrSet |= line.find("pcrpid=") != std::string::npos;
        EXPECT_EQ(pcrSet, c.pcrSet) << c.name;
        // The channel bits decide what is compared: in the radio cases the video PID may be left
        // over from an earlier programme.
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

// With no stream at all the call fails, and neither stop nor start is recorded, so the check comes
// before the first driver call.
TEST_F(AvOutputTest, AllPidsZeroIsAFailureAndTouchesNothing) {
    ORXSIM_RecordClear();
    EXPECT_NE(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0, 0, 0, 0, ORXAV_ACODEC_MPEG), 0u);
    // The result must also differ from the handle, so that a caller cannot take the failure for a
    // player.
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
    // Traced over both programmes: AAC set 0x101, then AC-3 was given 0x105 and the player still
    // holds 0x101.
    EXPECT_EQ(Player().ui4AudioPid, 0x101u);
    EXPECT_TRUE(ORXSIM_SndGetState().bHdmiPassThrough);

    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(129), ORXAV_ACODEC_AC3);
    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(17), ORXAV_ACODEC_AAC);
    // An audio lookup of the video type 2 finds nothing. For video the same holds for the audio
    // type 3, for 0, and for 28, just above the known 27.
    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(2), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(27), ORXAV_VCODEC_H264);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(16), ORXAV_VCODEC_MPEG4);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(3), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(0), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(28), ORXAV_CODEC_NONE);
}

// Three outcomes on one running programme: 0x102 moves the audio, 8191 succeeds with only the
// video left running, and 0 fails without a stop, so the earlier state stays.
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
    // The list keeps its order and loses the invalid entries 0x1FFF and 0. The third entry loses
    // the bits above the 13 of a PID: 0x2102 becomes 0x102.
    EXPECT_EQ(Player().aui4MultiAudPids, (std::vector<uint32_t>{0x101, 0x102}));
}

TEST_F(AvOutputTest, StillPictureIsDecodedFromItsFileOnly) {
    ORXAV_IframeInfo picture = {};
    // A missing file gives -1 and leaves the data pointer null, so the caller has nothing to free.
    EXPECT_EQ(Orvex_prepare_Iframe("/missing/iframe.mpg", &picture), -1);
    EXPECT_EQ(picture.pu1Data, nullptr);

    // The explicit length keeps the leading zero bytes, which would otherwise end the string at
    // once. It also counts the literal's closing zero: 4 + 14 + 1 = 19.
    const std::string bytes("\x00\x00\x01\xB3 still picture", 19);
    ORXSBX_MakeParentDirs(BoxPath("/usr/iframe.mpg").c_str());
    // Written under the sandbox, while the call below names the path as the box sees it. The
    // stream is a temporary, so the file is complete when it is read.
    std::ofstream(BoxPath("/usr/iframe.mpg"), std::ios::binary) << bytes;
    ASSERT_EQ(Orvex_prepare_Iframe("/usr/iframe.mpg", &picture), 0);
    EXPECT_EQ(Orvex_process_Iframe(hAvplay, &picture), 0);
    // The caller owns the buffer from the prepare call and may free it only after the picture has
    // been handed to the player.
    free(picture.pu1Data);
    ORXSIM_AvplayState p = Player();
    EXPECT_EQ(p.ui4IFrameCount, 1u);
    EXPECT_EQ(p.ui4IFrameSize, bytes.size());
    EXPECT_EQ(p.ui4IFrameHash, ORXSIM_Fnv1a((const uint8_t*)bytes.data(), (uint32_t)bytes.size()));
    EXPECT_EQ(Orvex_Clear_Radio_Iframe(), 0u);
    // Clearing the still picture resets the window; the mode that reached it is checked here.
    EXPECT_EQ(Window().ui4LastResetMode, 1u);
}

TEST_F(AvOutputTest, AudioDecodeStartsTheAudioAloneOnItsPcr) {
    // The third argument is the audio PID and the fourth the PCR PID; stream type 3 selects the
    // MPEG audio decoder. The video channel must stay stopped.
    EXPECT_EQ(ORXAVIF_StartAudioDecode(0, 0, 0x301, 0x201, 3), 0u);
    ORXSIM_AvplayState s = Player();
    EXPECT_EQ(s.ui4AudioPid, 0x301u);
    EXPECT_EQ(s.ui4PcrPid, 0x201u);
    EXPECT_EQ(s.stAdec.ui4Codec, ORXAV_ACODEC_MPEG);
    EXPECT_EQ(s.ui4RunningChannels, (u32)HI_UNF_AVPLAY_CHN_AUD);

    // A null fault means that the case fails through its stream type alone; the others use a valid
    // type and have one driver call refused.
    struct Failing {
        const char* what;
        u32 streamType;
        const char* fault;
    };
    for (const Failing& f : {Failing{"a stream type without decoder", 0x99, nullptr},
                             Failing{"the audio start refused", 3, "HI_UNF_AVPLAY_Start"},
                             Failing{"the PCR PID refused", 3, "HI_UNF_AVPLAY_SetAttr"}}) {
        if (f.fault) ORXSIM_InjectFault(f.fault, ORXSIM_ERR_BAD_STATE, 1);
        // Each cause ends in the same answer 1: the driver's own code is not passed on here.
        EXPECT_EQ(ORXAVIF_StartAudioDecode(0, 0, 0x302, 0x202, f.streamType), 1u) << f.what;
        // Keeps a fault that a case did not use up from reaching the next one.
        ORXSIM_ClearFaults();
    }
}

// Audio or video alone: only that channel is stopped and restarted, the other one runs on.
TEST_F(AvOutputTest, AudioOrVideoAloneTouchesOnlyItsChannel) {
    // Starts both channels, so that the cases below can show one being changed while the other
    // runs on.
    ASSERT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0x100, 0x101, 0x102, ORXAV_VCODEC_MPEG2, ORXAV_ACODEC_MPEG), 0u);
    // The cases build on each other and must keep their order: running channels and PIDs are those
    // left by all the steps so far. The lambdas capture nothing, which is what lets them be stored
    // as plain function pointers.
    const struct {
        const char* what;
        u32 (*play)();
        u32 result, running, videoPid, audioPid;
    } cases[] = {
        {"video alone", [] { return ORVEX_HIADP_AVPlay_PlayVid(hAvplay, 0x110, 0x111, ORXAV_VCODEC_H264); }, 0,
         HI_UNF_AVPLAY_CHN_BOTH, 0x110, 0x102},
        {"video on 8191 stays stopped", [] { return ORVEX_HIADP_AVPlay_PlayVid(hAvplay, 8191, 0x111, 0); }, 0,
         HI_UNF_AVPLAY_CHN_AUD, 0x110, 0x102},
        {"audio alone", [] { return ORVEX_HIADP_AVPlay_PlayAud(hAvplay, 0x120, ORXAV_ACODEC_AAC); }, 0,
         HI_UNF_AVPLAY_CHN_AUD, 0x110, 0x120},
        {"switch to another track", [] { return ORVEX_HIADP_AVPlay_SwitchAud(hAvplay, 0x121, ORXAV_ACODEC_MPEG); }, 0,
         HI_UNF_AVPLAY_CHN_AUD, 0x110, 0x121},
        {"switch to 8191 refused", [] { return ORVEX_HIADP_AVPlay_SwitchAud(hAvplay, 8191, ORXAV_ACODEC_MPEG); },
         ORX_FAIL, HI_UNF_AVPLAY_CHN_AUD, 0x110, 0x121},
        {"audio decode stopped", [] { return ORXAVIF_StopAudioDecode(0); }, 0, 0, 0x110, 0x121},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.play(), c.result) << c.what;
        ORXSIM_AvplayState p = Player();
        EXPECT_EQ(p.ui4RunningChannels, c.running) << c.what;
        // A stopped or refused channel keeps its last PID: the video stays on 0x110 after the call
        // with 8191, and the audio on 0x121 after the refused switch and the final stop.
        EXPECT_EQ(p.ui4VideoPid, c.videoPid) << c.what;
        EXPECT_EQ(p.ui4AudioPid, c.audioPid) << c.what;
    }
    // Still the codec of the first case. The later call with PID 8191 passed codec 0, so it did
    // not touch the decoder settings.
    EXPECT_EQ(Player().stVdec.ui4Codec, ORXAV_VCODEC_H264);
    EXPECT_EQ(Player().ui4PcrPid, 0x111u);
    // The stop fails once. The driver's code comes back as it is, and the PID stays at 0x121
    // because the start is not attempted.
    ORXSIM_InjectFault("HI_UNF_AVPLAY_Stop", ORXSIM_ERR_BAD_STATE, 1);
    EXPECT_EQ(ORVEX_HIADP_AVPlay_PlayAud(hAvplay, 0x122, ORXAV_ACODEC_MPEG), ORXSIM_ERR_BAD_STATE);
    EXPECT_EQ(Player().ui4AudioPid, 0x121u) << "a refused stop starts nothing";
}

TEST_F(AvOutputTest, StatusSaysWhetherAudioAndVideoArePresented) {
    // Before any programme nothing is presented and the buffer counts as empty. A radio service
    // then fills the buffer while the status stays 0, so the two answers are independent.
    EXPECT_EQ(AvHal_Get_AVPLAY_StatusInfo(), 0u);
    EXPECT_EQ(AvHal_AVPLAY_IsBuffEmpty(), 1u);
    ASSERT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0, 0x201, 0x202, 0, ORXAV_ACODEC_MPEG), 0u);
    EXPECT_EQ(AvHal_Get_AVPLAY_StatusInfo(), 0u) << "a radio service has no video";
    EXPECT_EQ(AvHal_AVPLAY_IsBuffEmpty(), 0u);
    ASSERT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0x100, 0x101, 0x102, ORXAV_VCODEC_MPEG2, ORXAV_ACODEC_MPEG), 0u);
    EXPECT_EQ(AvHal_Get_AVPLAY_StatusInfo(), 1u);
    ORXSIM_InjectFault("HI_UNF_AVPLAY_GetStatusInfo", ORXSIM_ERR_BAD_STATE, 1);
    EXPECT_EQ(AvHal_Get_AVPLAY_StatusInfo(), 0u) << "an unreadable status presents nothing";
    // Stopping the video is enough to make the buffer count as empty again.
    ASSERT_EQ(AvHalvidStop(0), 0u);
    EXPECT_EQ(AvHal_AVPLAY_IsBuffEmpty(), 1u);
}

// The first new frame after a video start is reported once: the callback takes itself off.
TEST_F(AvOutputTest, FirstVideoFrameIsReportedOnce) {
    ASSERT_EQ(ORXHALAV_RegisterVideoCallBack(), 0u);
    // The registration is kept out of the record, so that only what the programme starts cause is
    // counted.
    ORXSIM_RecordClear();
    ASSERT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0x100, 0x101, 0x102, ORXAV_VCODEC_MPEG2, ORXAV_ACODEC_MPEG), 0u);
    ASSERT_EQ(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0x100, 0x101, 0x102, ORXAV_VCODEC_MPEG2, ORXAV_ACODEC_MPEG), 0u);
    // Two starts but one removal: the first new frame took the callback off, and the second start
    // found none to take off.
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_UnRegisterEvent"), 1u);
    EXPECT_EQ(ORXHALAV_RegisterVideoCallBack(), 0u) << "the event is free again";
    // No video was started since the line above, so that callback is still in place and the event
    // is taken.
    EXPECT_EQ(ORXHALAV_RegisterVideoCallBack(), (u32)ORX_FAIL) << "one callback per event";
    EXPECT_EQ(ORXHALAV_DeRegisterVideoCallBack(), 0u);
    // Called directly and with no callback registered, it must still return 0.
    EXPECT_EQ(HAL_VIDEO_EventCallback(hAvplay, 4, 0), 0);
}

TEST_F(AvOutputTest, VideoDeInitTakesEveryOutputDown) {
    EXPECT_EQ(Orvex_AvHalVidDeInit(), 0u);
    EXPECT_FALSE(ORXSIM_AvplayIsInit());
    EXPECT_FALSE(ORXSIM_VoIsInit());
    EXPECT_FALSE(ORXSIM_DispIsInit());
    EXPECT_FALSE(ORXSIM_SndGetState().bInit);
    ORXSIM_VoWindowState w;
    // Either answer will do: no window to read, or one that is no longer created. The && reads the
    // structure only after it has been filled.
    EXPECT_FALSE(ORXSIM_VoGetWindow(hWin, &w) && w.bCreated);
}

TEST_F(AvOutputTest, HueOfTheSdDisplayIsRead) {
    ASSERT_EQ(ORXAVIF_SetContrastBrightnes(0, 40, 50, 60, 70), 0u);
    // The return value is the driver's status and not the hue: 70 was set just above and the
    // answer is 0. With the fault below it is the driver's error code.
    EXPECT_EQ(GetHue(), 0u);
    ORXSIM_InjectFault("HI_UNF_DISP_GetHue", ORXSIM_ERR_BAD_STATE, 1);
    EXPECT_EQ(GetHue(), ORXSIM_ERR_BAD_STATE);
}

// The fixed answers of the video and audio layers that the AV module's older interfaces rely
// on: 1 where the layer has nothing to drive, 0 where it accepts, the handle where it passes.
TEST(AvLayerFixedAnswersTest, EachEntryGivesItsAnswer) {
    // Targets for the entries that take output pointers; what they hold afterwards is not checked.
    // The test uses no fixture, so these calls run without a bring-up of their own.
    u32 a = 0, b = 0;
    const ORXAV_AudioStartParams params = {3, 1, 44100, 255};
    // The calls are made while this table is being filled, in the order of its rows; the loop
    // below only compares the stored answers.
    const struct {
        const char* what;
        u32 answer, expected;
    } cases[] = {
        {"AvHalVidGetHandle", AvHalVidGetHandle(2), 0},
        {"AvHalVidClear", AvHalVidClear(), 0},
        {"AvHalOpenAvailableVp", AvHalOpenAvailableVp(), 0},
        {"AvHal_AspectRatioEnum", AvHal_AspectRatioEnum(), 1},
        {"AvHalReadPointer", AvHalReadPointer(0x1234), 0x1234},
        {"AvHalReSetOpWindow", AvHalReSetOpWindow(), 1},
        {"AvHalVidErrRecMode", AvHalVidErrRecMode(0, 1), 1},
        {"AvHalVidOpenViewPort", AvHalVidOpenViewPort(0, &a), 1},
        {"AvHalVidEnableOpWindow", AvHalVidEnableOpWindow(0), 1},
        {"AvHalVidDisableOpWindow", AvHalVidDisableOpWindow(0), 1},
        {"AvHalVidResetIpBufferIf", AvHalVidResetIpBufferIf(0), 1},
        {"AvHalVidSetIpBufferIf", AvHalVidSetIpBufferIf(0, 7), 1},
        {"AvHalVidGetIpBufferParams", AvHalVidGetIpBufferParams(0, &a, &b), 1},
        {"AvHalVidStart", AvHalVidStart(0, 0), 1},
        {"AvHalAudInit", AvHalAudInit(), 1},
        {"AvHalAudStop", AvHalAudStop(0), 1},
        {"AvHalAudSetSpeaker", AvHalAudSetSpeaker(0, 1), 1},
        {"AvHalAudGetIpBufferParams", AvHalAudGetIpBufferParams(0, &a, &b), 0},
        {"AvHalGetWritePointer", AvHalGetWritePointer(0, &a), 0},
        {"AvHalSetReadPointer", AvHalSetReadPointer(0, 8), 0},
        {"AvHalAudSetIpBufferIf", AvHalAudSetIpBufferIf(0, 7), 0},
        {"AvHalAudResetIpBufferIf", AvHalAudResetIpBufferIf(0), 0},
        {"AvHalAudGetHandle", AvHalAudGetHandle(5), 5},
        {"AvHalAudStart", AvHalAudStart(6, &params), 6},
        {"ORXAVIF_ResetZoomWindow mode 1", ORXAVIF_ResetZoomWindow(0, 1), 1},
        {"ORXAVIF_ResetZoomWindow mode 2", ORXAVIF_ResetZoomWindow(0, 2), 0},
        {"ORXAVCLKIF_SetPcrSource", ORXAVCLKIF_SetPcrSource(), 0},
        {"ORXAVCLKIF_InvDecodeClk", ORXAVCLKIF_InvDecodeClk(), 0},
        {"ORXAVCLKIF_SetClkOffset", ORXAVCLKIF_SetClkOffset(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
    // These three return nothing to compare, so the test only shows that they can be called and
    // come back.
    AvHalCloseAvailableVp();
    AvGetAvailableVp();
    HDMI_PinConfig();
}

}  // namespace
