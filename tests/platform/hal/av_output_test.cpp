/*
 * Drives the AV layer over the simulated chip and checks what the chip then holds. Each test
 * begins with a powered-down chip that the fixture brings up with ORXAV_Init and then ORXAV_Open.
 * A test acts through the module's calls and reads the result from state snapshots of the player,
 * window, sound, displays and HDMI, or from the record of driver calls when it matters that a call
 * was made or left out. Injected faults make a chosen driver call fail. Faults, record and the
 * service audio query outlast a single call, so the fixture and the tests clear them at fixed
 * points.
 */
#include <fstream>
#include <string>

#include "platform/chipsim/avplay.h"
#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/hdmi.h"
#include "platform/chipsim/sim_record.h"
#include "platform/chipsim/snd.h"
#include "platform/chipsim/vo.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "platform/hal/display.h"
#include "support/av_power.h"
#include "support/orx_test_env.h"

namespace {

// The AV outputs brought up as the second start-up step does, from a powered-down chip.
class AvOutputTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        // Faults go first, so that one left armed cannot hit the bring-up below.
        ORXSIM_ClearFaults();
        PowerDown();
        // Cleared after the power-down and before the bring-up, so the record starts with the
        // calls of ORXAV_Init. The start-up test counts on that.
        ORXSIM_RecordClear();
        ASSERT_EQ(ORXAV_Init(0, 0, 0, 0), 0u);
        // Starts at a value other than 0, so that the check below shows that ORXAV_Open really
        // wrote the handle.
        u32 handle = 99;
        ASSERT_EQ(ORXAV_Open(0, &handle), 0u);
        EXPECT_EQ(handle, 0u);
    }
    void TearDown() override {
        ORXSIM_ClearFaults();
        // Takes off the query that the multi-audio test installs, so that no later test is
        // answered with its PIDs.
        ORXAV_SetServiceAudioQuery(nullptr);
        OrxSandboxTest::TearDown();
    }
    static void PowerDown() { ORXTEST_PowerDownAv(); }
    // Returns a snapshot, not a live view: a test must call it again after each action. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    static ORXSIM_AvplayState Player() {
        ORXSIM_AvplayState s;
        EXPECT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
        return s;
    }
    static ORXSIM_VoWindowState Window() {
        ORXSIM_VoWindowState w;
        EXPECT_TRUE(ORXSIM_VoGetWindow(hWin, &w));
        return w;
    }
};

// What the query below hands out. It is at file level because the query receives only the output
// pointer; a test fills it before the module asks.
ORXAV_ServiceAudio gstServiceAudio;
int CurrentServiceAudio(ORXAV_ServiceAudio* out) {
    *out = gstServiceAudio;
    return 0;
}

}  // namespace

// Checks the whole chain that ORXAV_Init and ORXAV_Open leave behind: both displays open, the
// window and the sound input fed by the player, and HDMI open but not started.
TEST_F(AvOutputTest, StartUpBringsTheOutputsUpAndASecondDisplayBringUpIsHarmless) {
    ORXSIM_DispState hd, sd;
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_HD, &hd));
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &sd));
    EXPECT_TRUE(hd.bOpen && sd.bOpen);
    EXPECT_EQ(hd.ui4Format, 1u);
    EXPECT_EQ(sd.ui4Format, 11u);
    EXPECT_EQ(sd.i4AttachedTo, 1);
    EXPECT_EQ(hd.ui4LayerZorder[0], 2u);
    EXPECT_EQ(ORXSIM_DispDacMode().aui4Dac[4], 10u);
    ORXSIM_HdmiState hdmi = ORXSIM_HdmiGetState();
    EXPECT_TRUE(hdmi.bOpen);
    EXPECT_FALSE(hdmi.bStarted);   // no sink yet: the output starts on the first hot plug
    EXPECT_EQ(hdmi.ui4ForceMode, 1u);

    ORXSIM_AvplayState p = Player();
    EXPECT_EQ(p.ui4BufferSize, 0x380000u);
    EXPECT_EQ(p.ui4OpenChannels, HI_UNF_AVPLAY_CHN_BOTH);
    EXPECT_EQ(p.stSync.ai4Word[1], 60);
    EXPECT_EQ(p.stSync.ai4Word[2], -20);
    EXPECT_EQ(ORXSIM_AvplayRegisteredLibs().size(), 13u);
    ORXSIM_VoWindowState w = Window();
    EXPECT_EQ(w.ui4Source, hAvplay);
    EXPECT_TRUE(w.bEnabled);
    EXPECT_EQ(w.stAttr.stOutputRect.i4Width, 1920);
    ORXSIM_SndState snd = ORXSIM_SndGetState();
    ASSERT_EQ(snd.astInputs.size(), 1u);
    EXPECT_EQ(snd.astInputs[0].ui4Source, hAvplay);
    EXPECT_EQ(snd.astInputs[0].ui4Weight, 100u);
    EXPECT_TRUE(snd.abInterfaceEnabled[0] && snd.abInterfaceEnabled[1]);

    EXPECT_EQ(ORX_DIRFB_Disp_Init(), 0u);
    // One call from the fixture's bring-up and one from the line above. The repeat must succeed
    // and leave the SD display open.
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_DISP_Init"), 2u);
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &sd));
    EXPECT_TRUE(sd.bOpen);
    u32 handle;
    EXPECT_EQ(ORXAV_Open(0, &handle), (u32)ORX_ALREADY_OPEN);
    // A null handle pointer is answered as a bad parameter even though the module is already open,
    // so that check takes precedence.
    EXPECT_EQ(ORXAV_Open(0, nullptr), (u32)ORX_BAD_PARAM);
}

// A bring-up whose middle step fails reports the failure although its last step succeeds.
TEST_F(AvOutputTest, InitialisationFailingHalfWayReportsTheFailure) {
    // Each call is made to fail once, in two separate bring-ups. The lower level hands back the
    // driver's own code, while ORXAV_Init turns it into ORX_FAIL. The power-down in between gives
    // the second attempt a fresh chip.
    for (const char* call : {"HI_UNF_VO_Open", "HI_UNF_SND_Attach", "HI_UNF_DISP_Open"}) {
        PowerDown();
        ORXSIM_InjectFault(call, 0x80FF00AAu, 1);
        EXPECT_EQ(Orvex_AvHalAudVidInit(), 0x80FF00AAu) << call;
        PowerDown();
        ORXSIM_InjectFault(call, 0x80FF00AAu, 1);
        EXPECT_EQ(ORXAV_Init(0, 0, 0, 0), (u32)ORX_FAIL) << call;
    }
}

// PID 8191 is the null packet PID of a transport stream and stands for "no stream", as 0 does for
// the video of a radio service. Such a stream is not started, and the programme still counts as a
// success.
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
        // The old programme is stopped with one call, whichever streams the new one has; the
        // record is cleared for every case so that the count is its own.
        EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_Stop"), 1u) << c.name;
        // The PCR setting is looked up in the call record. The player's state could still show the
        // PCR PID of an earlier case, which would hide that "pcr 8191" sets none.
        bool pcrSet = false;
        for (const std::string& line : ORXSIM_RecordMatching("HI_UNF_AVPLAY_SetAttr"))
            pcrSet |= line.find("pcrpid=") != std::string::npos;
        EXPECT_EQ(pcrSet, c.pcrSet) << c.name;
        // Only a running channel is compared, as a stopped one may hold the PID of an earlier
        // case.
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
    // The failure must not be mistaken for the player handle either.
    EXPECT_NE(Orvex_HIADP_AVPlay_PlayProg(hAvplay, 0, 0, 0, 0, ORXAV_ACODEC_MPEG), hAvplay);
    // No stop is recorded, so the PIDs are judged before the player is touched and a running
    // programme would go on.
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
    // The PID is still the 0x101 of the AAC programme above and not the 0x105 passed in, which is
    // why the AAC case has to run first.
    EXPECT_EQ(Player().ui4AudioPid, 0x101u);
    EXPECT_TRUE(ORXSIM_SndGetState().bHdmiPassThrough);

    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(129), ORXAV_ACODEC_AC3);
    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(17), ORXAV_ACODEC_AAC);
    // Type 2 is a video type, so the audio lookup finds no codec for it; type 3 below is the
    // reverse case, an audio type given to the video lookup.
    EXPECT_EQ(ORXAV_GetPrmAudioStreamType(2), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(27), ORXAV_VCODEC_H264);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(16), ORXAV_VCODEC_MPEG4);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(3), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(0), ORXAV_CODEC_NONE);
    EXPECT_EQ(ORXAV_GetPrmVideoStreamType(28), ORXAV_CODEC_NONE);
}

// A valid PID restarts the audio on it. PID 8191 succeeds but leaves only the video running. PID 0
// is refused before any stop is sent.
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
    // Of the four entries 0x1FFF and 0 are dropped. A PID has 13 bits, so 0x2102 is cut to 0x2102
    // & 0x1FFF = 0x102.
    EXPECT_EQ(Player().aui4MultiAudPids, (std::vector<uint32_t>{0x101, 0x102}));
}

TEST_F(AvOutputTest, StillPictureIsDecodedFromItsFileOnly) {
    ORXAV_IframeInfo picture = {};
    EXPECT_EQ(Orvex_prepare_Iframe("/missing/iframe.mpg", &picture), -1);
    EXPECT_EQ(picture.pu1Data, nullptr);

    // The length is given because the text starts with zero bytes, where a plain conversion would
    // stop at once. The 19 bytes are the four escaped ones, 14 characters and the literal's
    // closing zero.
    const std::string bytes("\x00\x00\x01\xB3 still picture", 19);
    // An output stream creates no folders, so they must exist before the file is written.
    ORXSBX_MakeParentDirs(BoxPath("/usr/iframe.mpg").c_str());
    std::ofstream(BoxPath("/usr/iframe.mpg"), std::ios::binary) << bytes;
    ASSERT_EQ(Orvex_prepare_Iframe("/usr/iframe.mpg", &picture), 0);
    EXPECT_EQ(Orvex_process_Iframe(hAvplay, &picture), 0);
    // The buffer that the prepare call filled belongs to the caller, who frees it once the picture
    // has been processed.
    free(picture.pu1Data);
    ORXSIM_AvplayState p = Player();
    EXPECT_EQ(p.ui4IFrameCount, 1u);
    EXPECT_EQ(p.ui4IFrameSize, bytes.size());
    // Equal size and hash show that the decoder received exactly the bytes of the file.
    EXPECT_EQ(p.ui4IFrameHash, ORXSIM_Fnv1a((const uint8_t*)bytes.data(), (uint32_t)bytes.size()));
    EXPECT_EQ(Orvex_Clear_Radio_Iframe(), 0u);
    EXPECT_EQ(Window().ui4LastResetMode, 1u);
}

TEST_F(AvOutputTest, AspectModeOneThenZeroKeepsTheConversion) {
    ASSERT_EQ(ORXAVIF_SetAspectRatio(0, 1, 1), 0u);
    EXPECT_EQ(Window().stAttr.ui4AspectRatio, 2u);
    EXPECT_EQ(Window().stAttr.ui4AspectConversion, 1u);
    // Going back to mode 0 restores the ratio to 1, but the conversion set by the first call has
    // to stay at 1.
    ASSERT_EQ(ORXAVIF_SetAspectRatio(0, 0, 1), 0u);
    EXPECT_EQ(Window().stAttr.ui4AspectRatio, 1u);
    EXPECT_EQ(Window().stAttr.ui4AspectConversion, 1u);
}

// The table covers both ends and several neighbours that share a step, such as 17 and 19 at -1 dB.
TEST_F(AvOutputTest, VolumeLevelsMapToTheAttenuationTable) {
    const struct {
        u32 level;
        i32 dB;
    } cases[] = {{0, -70}, {1, -26}, {12, -4}, {13, -4}, {15, -2}, {16, -2}, {17, -1}, {19, -1}, {20, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ORXAVIF_SetVolume(0, c.level), 0u);
        EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, c.dB) << "level " << c.level;
    }
    EXPECT_EQ(ORXAVIF_SetVolume(0, 21), (u32)ORX_BAD_PARAM);
    // The refused level 21 leaves the 0 dB of level 20. The next call bypasses the table and takes
    // the attenuation directly, so 70 means -70 dB.
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, 0);
    EXPECT_EQ(AvHalAudSetVolume(0, 70), 0u);
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, -70);
}

TEST_F(AvOutputTest, MuteStereoModeAndZoom) {
    EXPECT_EQ(ORXAVIF_MuteControl(0, 0, 0), 0u);
    EXPECT_TRUE(ORXSIM_SndGetState().bAnalogMute && ORXSIM_SndGetState().bDigitalMute);
    ORXSIM_RecordClear();
    // The value 2 means "leave as it is" for both outputs: it succeeds without one driver call,
    // hence the record cleared just before.
    EXPECT_EQ(ORXAVIF_MuteControl(0, 2, 2), 0u);
    EXPECT_EQ(ORXSIM_RecordLines().size(), 0u);
    EXPECT_EQ(ORXAVIF_MuteControl(0, 1, 1), 0u);
    EXPECT_FALSE(ORXSIM_SndGetState().bAnalogMute || ORXSIM_SndGetState().bDigitalMute);

    const u32 trackModes[][2] = {{1, 0}, {3, 2}, {4, 3}, {5, 1}, {7, 0}};
    for (const auto& m : trackModes) {
        EXPECT_EQ(ORXAVIF_SetAudStereoMode(0, m[0], 1), 0u);
        EXPECT_EQ(ORXSIM_SndGetState().ui4TrackMode, m[1]) << "index " << m[0];
    }

    // In mode 0 the rectangle is scaled from 720 by 576 to 1920 by 1080, so x and width become 360
    // * 1920 / 720 = 960, y and height 288 * 1080 / 576 = 540. Mode 1 below keeps the width of 720
    // unscaled.
    ASSERT_EQ(ORXAVIF_SetZoomWindow(0, 0, 360, 288, 360, 288, 0), 0u);
    HI_UNF_Rect r = Window().stAttr.stOutputRect;
    EXPECT_EQ(r.i4X, 960);
    EXPECT_EQ(r.i4Y, 540);
    EXPECT_EQ(r.i4Width, 960);
    EXPECT_EQ(r.i4Height, 540);
    ASSERT_EQ(ORXAVIF_SetZoomWindow(0, 1, 0, 0, 720, 576, 0), 0u);
    EXPECT_EQ(Window().stAttr.stOutputRect.i4Width, 720);
}

TEST_F(AvOutputTest, HotPlugConfiguresTheSinkItFinds) {
    ORXSIM_HdmiPlug(ORXSIM_HdmiSink{false, true, true, true});   // a cable without a sink
    EXPECT_FALSE(ORXSIM_HdmiGetState().bStarted);
    // The counter rises only when a sink is found: 0 after the bare cable, 1 after the first sink,
    // 2 after the DVI monitor. The unplug in between does not add to it.
    EXPECT_EQ(g_hotplug_counter.load(), 0u);

    ORXSIM_HdmiPlug(ORXSIM_HdmiSink{true, true, true, false});
    ORXSIM_HdmiState s = ORXSIM_HdmiGetState();
    EXPECT_TRUE(s.bStarted);
    EXPECT_EQ(s.stAttr.bEnableHdmi, 1u);
    EXPECT_EQ(s.stAttr.bEnableAudio, 1u);
    EXPECT_EQ(s.stAttr.bEnableAviInfoFrame, 1u);
    EXPECT_EQ(s.stAttr.ui4OutColorMode, 0u);   // no YCbCr: RGB
    EXPECT_EQ(g_hotplug_counter.load(), 1u);

    ORXSIM_HdmiUnplug();
    EXPECT_FALSE(ORXSIM_HdmiGetState().bStarted);

    // A DVI monitor: video only, RGB, no audio and no info frames.
    ORXSIM_HdmiPlug(ORXSIM_HdmiSink{true, true, false, false});
    s = ORXSIM_HdmiGetState();
    EXPECT_EQ(s.stAttr.bEnableHdmi, 0u);
    EXPECT_EQ(s.stAttr.bEnableVideo, 1u);
    EXPECT_EQ(s.stAttr.bEnableAudio, 0u);
    EXPECT_EQ(s.stAttr.bEnableAviInfoFrame, 0u);
    EXPECT_EQ(s.stAttr.bEnableAudInfoFrame, 0u);
    EXPECT_EQ(g_hotplug_counter.load(), 2u);
}

// The 49 failures show that the counter really runs up; the fiftieth puts it back to 0 instead of
// 50.
TEST_F(AvOutputTest, FiftiethHdcpFailureRestartsTheCount) {
    for (int i = 0; i < 49; ++i) ORXSIM_HdmiRaiseEvent(HI_UNF_HDMI_EVENT_HDCP_FAIL);
    EXPECT_EQ(g_hdcp_fail_counter.load(), 49u);
    ORXSIM_HdmiRaiseEvent(HI_UNF_HDMI_EVENT_HDCP_FAIL);
    EXPECT_EQ(g_hdcp_fail_counter.load(), 0u);
}

TEST_F(AvOutputTest, OutputFormatPictureAndStandbySwitch) {
    ORXSIM_RecordClear();
    // An unknown mode is refused before the display driver is called, as the empty record shows.
    EXPECT_NE(AVHalSetTvSystemMode(0, 17), 0u);
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_DISP_SetFormat"), 0u);
    EXPECT_EQ(ORXAVIF_SetTVSystemMode(0, 0), 0u);
    ORXSIM_DispState d;
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_HD, &d));
    // The bring-up left the HD display on format 1, so 14 can only come from the call above.
    EXPECT_EQ(d.ui4Format, 14u);

    EXPECT_EQ(ORXAVIF_SetContrastBrightnes(0, 40, 50, 60, 70), 0u);
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
    // The first of the four values, 40, arrives as brightness and the last, 70, as hue, whatever
    // order the function's name suggests.
    EXPECT_EQ(d.ui4Brightness, 40u);
    EXPECT_EQ(d.ui4Hue, 70u);
    // With only the hue call failing, the whole picture setting must report a failure.
    ORXSIM_InjectFault("HI_UNF_DISP_SetHue", 0x80FF00AAu, 1);
    EXPECT_EQ(ORXAVIF_SetContrastBrightnes(0, 40, 50, 60, 70), (u32)ORX_FAIL);

    AVIF_DisableVideoOutput();
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
    EXPECT_FALSE(d.bOpen);
    // Standby closes the displays; this call has to open SD again and leave HD open as well.
    AVIF_EnableVideoOutput();
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
    EXPECT_TRUE(d.bOpen);
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_HD, &d));
    EXPECT_TRUE(d.bOpen);
}
