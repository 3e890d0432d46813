// A small stored database behind the simulated tuner and AV player, with a fake PVR layer, for
// the functional layer's switching and the dispatch: two TV services and a radio service on
// the home carrier, a TV service on a second carrier.
#ifndef ORX_TESTS_APP_SWITCH_FIXTURE_H
#define ORX_TESTS_APP_SWITCH_FIXTURE_H

#include <string>
#include <utility>
#include <vector>

#include "app/pvr_services.h"
#include "db/nav_fixture.h"
#include "db/user_db.h"
#include "platform/chipsim/avplay.h"
#include "platform/chipsim/network.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "platform/hal/demod_manager.h"
#include "support/acquisition_env.h"
#include "support/av_power.h"

// The PVR as the tests want it: what it answers and what it was asked.
struct FakePvr {
    u32 allowed = 1;
    u32 recording = 0;
    u32 playing = 0;
    u32 timeshifting = 0;
    std::vector<std::pair<u16, u16>> asked;   // (watched, target) of every permission asked
};
inline FakePvr gFakePvr;

class SwitchTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        ORXTEST_StartAcquisition(1.0);   // the kernel and the tuner, once per program
        ASSERT_EQ(ORXSIM_NetworkLoad(ORXTEST_TwoCarrierNetworkDir().c_str()), 0);
        ORXTEST_PowerDownAv();
        ASSERT_EQ(ORXAVIF_Init(0, 0, 0, 0), 0u);
        ASSERT_EQ(ORXAVIF_Open(0, &gui4AVInstHandle), 0u);
        gFakePvr = FakePvr{};
        ORXAPP_PvrServices pvr = {};
        pvr.pfServiceSwitchAllowed = [](u16 watched, u16 target, u32) {
            gFakePvr.asked.emplace_back(watched, target);
            return gFakePvr.allowed;
        };
        pvr.pfGetRecModeStatus = [] { return gFakePvr.recording; };
        pvr.pfIsPlaybackInProgress = [] { return gFakePvr.playing; };
        pvr.pfIsTSRInProgress = [] { return gFakePvr.timeshifting; };
        ORXAPP_RegisterPvrServices(&pvr);
    }
    void TearDown() override {
        ORXAPP_RegisterPvrServices(nullptr);
        NavTest::TearDown();
    }
    // Services 1 and 2 (TV) and 3 (radio) on the home carrier, 4 (TV) on the other one.
    void StoreFour(u16 firstNumber = 1) {
        Store({{0, 1, 0, Net(firstNumber)}, {0, 2, 0, Net((u16)(firstNumber + 1))}, {0, 3, 1, Net(3)},
               {1, 4, 0, Net(4)}});
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
    }
    static u32 PlayingVideoPid() {
        ORXSIM_AvplayState s;
        EXPECT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
        return s.ui4VideoPid;
    }
};

#endif
