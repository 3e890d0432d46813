// The AV module: the outputs brought up at start-up, and the aspect, volume, mute, stereo
// and zoom controls over the simulated chip.
#include <gtest/gtest.h>

#include <string>

#include "platform/chipsim/disp.h"
#include "platform/chipsim/hdmi.h"
#include "platform/chipsim/snd.h"
#include "platform/hal/display.h"
#include "tests/platform/hal/av_fixture.h"

namespace {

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
    // The fixture clears the call record just before ORXAV_Init, so one call comes from the
    // start-up and one from the repeated bring-up. The SD display must still be open after the
    // second.
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_DISP_Init"), 2u);
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &sd));
    EXPECT_TRUE(sd.bOpen);
    u32 handle;
    EXPECT_EQ(ORXAV_Open(0, &handle), (u32)ORX_ALREADY_OPEN);
    // The module is already open here too, yet the answer is the bad parameter: a null handle
    // pointer is reported ahead of the open state.
    EXPECT_EQ(ORXAV_Open(0, nullptr), (u32)ORX_BAD_PARAM);
}

// The order matters: mode 1 sets the conversion to 1, and going back to mode 0 changes the ratio
// from 2 to 1 without touching the conversion.
TEST_F(AvOutputTest, AspectModeOneThenZeroKeepsTheConversion) {
    ASSERT_EQ(ORXAVIF_SetAspectRatio(0, 1, 1), 0u);
    EXPECT_EQ(Window().stAttr.ui4AspectRatio, 2u);
    EXPECT_EQ(Window().stAttr.ui4AspectConversion, 1u);
    ASSERT_EQ(ORXAVIF_SetAspectRatio(0, 0, 1), 0u);
    EXPECT_EQ(Window().stAttr.ui4AspectRatio, 1u);
    EXPECT_EQ(Window().stAttr.ui4AspectConversion, 1u);
}

// Twenty-one levels share fewer steps, so neighbours such as 12 and 13 both give -4 dB. Level 21
// is refused and leaves the 0 dB of level 20 in force. The lower-level call takes the attenuation
// itself: 70 becomes -70 dB.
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
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, 0);
    EXPECT_EQ(AvHalAudSetVolume(0, 70), 0u);
    EXPECT_EQ(ORXSIM_SndGetState().i4VolumeDb, -70);
}

TEST_F(AvOutputTest, MuteStereoModeAndZoom) {
    EXPECT_EQ(ORXAVIF_MuteControl(0, 0, 0), 0u);
    EXPECT_TRUE(ORXSIM_SndGetState().bAnalogMute && ORXSIM_SndGetState().bDigitalMute);
    // Emptied so that the next check can prove that the value 2 reaches no driver call at all; 0
    // mutes and 1 unmutes.
    ORXSIM_RecordClear();
    EXPECT_EQ(ORXAVIF_MuteControl(0, 2, 2), 0u);
    EXPECT_EQ(ORXSIM_RecordLines().size(), 0u);
    EXPECT_EQ(ORXAVIF_MuteControl(0, 1, 1), 0u);
    EXPECT_FALSE(ORXSIM_SndGetState().bAnalogMute || ORXSIM_SndGetState().bDigitalMute);

    // Pairs of the stereo index passed in and the track mode the sound output must then hold.
    // Indexes 1 and 7 both end in mode 0.
    const u32 trackModes[][2] = {{1, 0}, {3, 2}, {4, 3}, {5, 1}, {7, 0}};
    for (const auto& m : trackModes) {
        EXPECT_EQ(ORXAVIF_SetAudStereoMode(0, m[0], 1), 0u);
        EXPECT_EQ(ORXSIM_SndGetState().ui4TrackMode, m[1]) << "index " << m[0];
    }

    // Mode 0 scales from a 720 by 576 picture to the 1920 by 1080 output: 360 * 1920 / 720 = 960
    // and 288 * 1080 / 576 = 540.
    ASSERT_EQ(ORXAVIF_SetZoomWindow(0, 0, 360, 288, 360, 288, 0), 0u);
    HI_UNF_Rect r = Window().stAttr.stOutputRect;
    EXPECT_EQ(r.i4X, 960);
    EXPECT_EQ(r.i4Y, 540);
    EXPECT_EQ(r.i4Width, 960);
    EXPECT_EQ(r.i4Height, 540);
    // Mode 1 takes the rectangle as it is, so a width of 720 stays 720.
    ASSERT_EQ(ORXAVIF_SetZoomWindow(0, 1, 0, 0, 720, 576, 0), 0u);
    EXPECT_EQ(Window().stAttr.stOutputRect.i4Width, 720);
}

}  // namespace
