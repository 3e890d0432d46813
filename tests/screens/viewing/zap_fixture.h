// The zapping screens over a small stored database in the real UI task: the switch fixture's
// simulated tuner, AV player and fake PVR, the screens registered as at start-up, a fake PIN
// box, and helpers that open a screen in the UI task and look at what it drew or switched.
#ifndef ORX_TESTS_SCREENS_VIEWING_ZAP_FIXTURE_H
#define ORX_TESTS_SCREENS_VIEWING_ZAP_FIXTURE_H

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "app/av_settings.h"
#include "app/layer_services.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/switch_fixture.h"
#include "app/user_dispatch.h"
#include "db/bouquet_nav.h"
#include "db/user_settings.h"
#include "gfx/dialog_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/irrx.h"
#include "platform/hal/key_table.h"
#include "platform/os/memory.h"
#include "screens/screen_registry.h"
#include "si/time_manager.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"

// What the fake PIN box answers and how often it was asked.
struct FakePin {
    u32 answer = 0;
    u32 asked = 0;
};
inline FakePin gFakePin;

class ZapTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        ORXFUN_RegisterDispatchCalls(nullptr);
        ORXGEN_RegisterUpperCalls(nullptr);
        ORXAPP_RegisterLayerServices();
        ORXSCR_RegisterScreens();
        ORXGEN_UpperCalls upper = {};
        ORXGEN_GetUpperCalls(&upper);
        upper.pfPasswordDialog = [](u32, const ORXGFX_Rect*, u32) {
            ++gFakePin.asked;
            return gFakePin.answer;
        };
        ORXGEN_RegisterUpperCalls(&upper);
        gFakePin = FakePin{};
        ORXAPP_UBSetLCNModeStatus(1);
        ORXAPP_UBSetOSDTimeOut(30);
        ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
        // The clocks the screens draw show the box's start of time, whatever a test before set.
        giSysTime = 0;
        ORXTOTMGR_SetDefaultOffset(0);
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        baseline_ = ApplBlocks();
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        EXPECT_EQ(ApplBlocks(), baseline_) << "application pool blocks leaked";
        DRVIF_DisableKeyUpNotification();
        ORXFUN_RegisterDispatchCalls(nullptr);
        ORXGEN_RegisterUpperCalls(nullptr);
        // The next program's test finds no services, as a fresh box would.
        ForgetMemory();
        // The clock and its local offset go back to the box's start of time for the next test.
        giSysTime = 0;
        ORXTOTMGR_SetDefaultOffset(0);
        SwitchTest::TearDown();
    }
    // `count` TV services on the home carrier, channel numbers from 1, names "S<prog>".
    void StoreTv(u16 count, u8 lockedProg = 0) {
        std::vector<NavService> services;
        for (u16 p = 1; p <= count; ++p) {
            services.push_back({0, p, 0, Net(p), static_cast<u8>(p == lockedProg ? ORXDB_SVC_FLAG_LOCKED : 0)});
        }
        Store(services);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
    }
    // Switches to `index` as the box would have before the screen opens.
    static void Watch(u16 index) {
        int rc = -1;
        ASSERT_TRUE(ORXTEST_RunInUi([&] { rc = ORXFUN_ServiceSwitchHandling2SpecificService(index, 1); }));
        ASSERT_EQ(rc, 0);
    }
    static void InUi(const std::function<void()>& work) { ASSERT_TRUE(ORXTEST_RunInUi(work)); }
    static void Key(u32 key, u32 msgClass = APPLCOM_CLASS_KEY_DOWN) {
        ASSERT_EQ(ORXTEST_PostKey(key, msgClass), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    static u32 TopDialog() { return ORXGFX_GetActiveDlgCtrlId(0); }
    static u16 Watched() { return ORXDB_GetCurrentWatchingASLIndex(); }
    static u32 ApplBlocks() { return (u32)ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL); }
    static u32 Pixel(const std::vector<u32>& screen, i32 x, i32 y) { return screen[y * 720 + x]; }
    static bool White(u32 argb) { return (argb & 0xFFFFFFu) == 0xFFFFFFu; }
    // White pixels inside a rectangle of the composed screen.
    static u32 WhiteIn(const std::vector<u32>& screen, i32 x, i32 y, i32 w, i32 h) {
        u32 n = 0;
        for (i32 j = y; j < y + h; ++j)
            for (i32 i = x; i < x + w; ++i) n += White(Pixel(screen, i, j)) ? 1 : 0;
        return n;
    }
    static void ExpectGolden(const char* name) {
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchGolden(name, 2, &why)) << why;
    }
    u32 baseline_ = 0;
};

#endif
