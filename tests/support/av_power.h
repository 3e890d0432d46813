// The simulated AV chip back to power-off, so that a test brings the outputs up as the second
// start-up step does.
#ifndef ORX_TESTS_SUPPORT_AV_POWER_H
#define ORX_TESTS_SUPPORT_AV_POWER_H

#include "platform/chipsim/avplay.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/hdmi.h"
#include "platform/chipsim/snd.h"
#include "platform/chipsim/vo.h"
#include "platform/hal/av_module.h"
#include "platform/hal/display.h"

inline void ORXTEST_PowerDownAv() {
    HI_UNF_AVPLAY_DeInit();
    ORXSIM_AvplayForgetLibs();
    HI_UNF_VO_DeInit();
    Orx_HIADP_HDMI_DeInit(0);
    HI_UNF_DISP_DeInit();
    HI_UNF_SND_DeInit();
    gstAvCntrlStruct = ORXAV_CntrlStruct{};
    g_hdcp_fail_counter.store(0);
}

#endif
