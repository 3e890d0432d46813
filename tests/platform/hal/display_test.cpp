// Displays, HDMI and sound: hot plug and the sink it finds, the HDCP failure count, the
// output format, the picture settings and the standby switch of the video outputs.
#include <gtest/gtest.h>

#include "platform/chipsim/disp.h"
#include "platform/chipsim/hdmi.h"
#include "platform/hal/display.h"
#include "tests/platform/hal/av_fixture.h"

namespace {

// Walks one output through a cable without a sink, an HDMI sink, an unplug and a DVI monitor. Each
// plug must derive the attributes afresh from the sink's flags.
TEST_F(AvOutputTest, HotPlugConfiguresTheSinkItFinds) {
    ORXSIM_HdmiPlug(ORXSIM_HdmiSink{false, true, true, true});   // a cable without a sink
    EXPECT_FALSE(ORXSIM_HdmiGetState().bStarted);
    EXPECT_EQ(g_hotplug_counter.load(), 0u);

    ORXSIM_HdmiPlug(ORXSIM_HdmiSink{true, true, true, false});
    // The state is a snapshot, so it has to be fetched again after each plug.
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
    // Three plugs and one unplug give 2: only plugs that find a sink are counted.
    EXPECT_EQ(g_hotplug_counter.load(), 2u);
}

// The count runs up to 49, and the fiftieth failure sets it to 0 instead of 50.
TEST_F(AvOutputTest, FiftiethHdcpFailureRestartsTheCount) {
    for (int i = 0; i < 49; ++i) ORXSIM_HdmiRaiseEvent(HI_UNF_HDMI_EVENT_HDCP_FAIL);
    EXPECT_EQ(g_hdcp_fail_counter.load(), 49u);
    ORXSIM_HdmiRaiseEvent(HI_UNF_HDMI_EVENT_HDCP_FAIL);
    EXPECT_EQ(g_hdcp_fail_counter.load(), 0u);
}

TEST_F(AvOutputTest, OutputFormatPictureAndStandbySwitch) {
    // Clearing the record first makes the count below cover the refused call alone.
    ORXSIM_RecordClear();
    // Mode 17 is turned down before the driver is reached, so no format call is recorded.
    EXPECT_NE(AVHalSetTvSystemMode(0, 17), 0u);
    EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_DISP_SetFormat"), 0u);
    EXPECT_EQ(ORXAVIF_SetTVSystemMode(0, 0), 0u);
    ORXSIM_DispState d;
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_HD, &d));
    EXPECT_EQ(d.ui4Format, 14u);

    EXPECT_EQ(ORXAVIF_SetContrastBrightnes(0, 40, 50, 60, 70), 0u);
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
    // The first value, 40, ends up as the brightness and the last, 70, as the hue, whatever order
    // the function's name suggests.
    EXPECT_EQ(d.ui4Brightness, 40u);
    EXPECT_EQ(d.ui4Hue, 70u);
    // One failing step is enough for the whole picture call to report ORX_FAIL.
    ORXSIM_InjectFault("HI_UNF_DISP_SetHue", 0x80FF00AAu, 1);
    EXPECT_EQ(ORXAVIF_SetContrastBrightnes(0, 40, 50, 60, 70), (u32)ORX_FAIL);

    AVIF_DisableVideoOutput();
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
    EXPECT_FALSE(d.bOpen);
    AVIF_EnableVideoOutput();
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
    EXPECT_TRUE(d.bOpen);
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_HD, &d));
    EXPECT_TRUE(d.bOpen);
}

// The older bring-up drives display 0 alone; a display that does not open is taken down again.
TEST_F(AvOutputTest, SingleDisplayBringUpOpensTheSdDisplayAlone) {
    // Starts from displays that are down, so one found open was opened by the call under test.
    PowerDown();
    ASSERT_EQ(Orvex_HIADP_Disp_Init(14), 0u);
    ORXSIM_DispState d;
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
    EXPECT_TRUE(d.bOpen);
    EXPECT_EQ(d.ui4Format, 14u);
    EXPECT_TRUE(d.bBgColorSet);
    EXPECT_EQ(d.ui4LayerZorder[0], 0u);
    EXPECT_EQ(ORXSIM_DispDacMode().aui4Dac[6], 1u);
    EXPECT_EQ(ORXSIM_DispDacMode().aui4Dac[3], 0u);
    ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_HD, &d));
    EXPECT_FALSE(d.bOpen);

    // Whichever of the two steps fails, the caller gets the driver's own error code and finds the
    // display system no longer initialised. PowerDown at the top of each pass keeps the passes
    // independent.
    for (const char* call : {"HI_UNF_DISP_Open", "HI_UNF_DISP_SetLayerZorder"}) {
        PowerDown();
        ORXSIM_InjectFault(call, ORXSIM_ERR_BAD_STATE, 1);
        EXPECT_EQ(Orvex_HIADP_Disp_Init(11), ORXSIM_ERR_BAD_STATE) << call;
        EXPECT_FALSE(ORXSIM_DispIsInit()) << call;
        ASSERT_TRUE(ORXSIM_DispGet(HI_UNF_DISP_SD, &d));
        EXPECT_FALSE(d.bOpen) << call;
    }
}

}  // namespace
