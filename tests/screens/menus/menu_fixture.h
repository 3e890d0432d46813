// The menu screens over a small stored database in the real UI task: fake PIN and confirmation
// boxes that record what they were asked and answer as the test says, the PVR state of the
// switching fixture, and the screens of later work as recorded entries of the main menu.
#ifndef ORX_TESTS_SCREENS_MENUS_MENU_FIXTURE_H
#define ORX_TESTS_SCREENS_MENUS_MENU_FIXTURE_H

#include <string>
#include <vector>

#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/switch_fixture.h"
#include "app/user_dispatch.h"
#include "db/user_settings.h"
#include "gfx/dialog_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/os/appl_msg.h"
#include "screens/menus/main_menu.h"
#include "support/ui_harness.h"

struct FakeBoxes {
    u32 pinAnswer = ORXGEN_PIN_ANSWER_VALID;
    u32 confirmAnswer = 1;
    std::vector<i32> pinY;              // the y each PIN box was asked at (0: its own place)
    std::vector<u32> questions;         // the confirmation boxes' string ids
    std::vector<std::string> opened;    // the later screens and actions the menu reached
    u32 usbStatus = ORXAPP_USB_NOT_CONNECTED;
};
inline FakeBoxes gBoxes;

inline ORXAPP_MainMenuCalls FakeMenuCalls() {
    ORXAPP_MainMenuCalls c = {};
    c.pfUserProfileDialog = [] { gBoxes.opened.push_back("userprofile"); return 0u; };
    c.pfStbInfoDialog = [](u32) { gBoxes.opened.push_back("stbinfo"); return 0u; };
    c.pfSignalLevelDialog = [] { gBoxes.opened.push_back("siglevel"); return 0u; };
    c.pfTsInfoDialog = [](u32) { gBoxes.opened.push_back("tsinfo"); return 0u; };
    c.pfVideoSetupDialog = [] { gBoxes.opened.push_back("videosetup"); return 0u; };
    c.pfWakeupTimerDialog = [] { gBoxes.opened.push_back("wakeuptimer"); return 0u; };
    c.pfCheckUSBStatus = [] { return gBoxes.usbStatus; };
    c.pfApplUSBupdated = [] { gBoxes.opened.push_back("usbupdate"); return 0u; };
    return c;
}

class MenuTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        // A known screen whatever ran before (the watermark area included).
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        gBoxes = FakeBoxes{};
        ORXGEN_UpperCalls upper = {};
        upper.pfPasswordDialog = [](u32, const ORXGFX_Rect* at, u32 force) {
            EXPECT_EQ(force, 1u) << "the menus' PIN boxes are forced";
            gBoxes.pinY.push_back(at ? at->y : 0);
            return gBoxes.pinAnswer;
        };
        upper.pfIsPlaybackInProgress = [] { return gFakePvr.playing; };
        upper.pfIsRecordingInProgress = [] { return gFakePvr.recording; };
        upper.pfIsTSRInProgress = [] { return gFakePvr.timeshifting; };
        ORXGEN_RegisterUpperCalls(&upper);
        USERPROS_UpperCalls dispatch = {};
        dispatch.pfConfirmDialog = [](u32 id, const ORXGFX_Rect*, u32) {
            gBoxes.questions.push_back(id);
            return gBoxes.confirmAnswer;
        };
        ORXFUN_RegisterDispatchCalls(&dispatch);
        const ORXAPP_MainMenuCalls menu = FakeMenuCalls();
        ORXAPP_MAINMENU_RegisterCalls(&menu);
        ORXAPP_UBSetMenuLock(1);      // Off
        ORXAPP_UBSetChannelLock(0);   // On
        ORXAPP_GDI_ForgetLastStringId();
        gu4MLFocusedCell = ORXAPP_MAINMENU_CHANNEL_TUNE;
        IsAtuoScanInitiated = 0;
    }
    void TearDown() override {
        EXPECT_TRUE(SyncBannerRequest());
        ORXTEST_ResetUi();
        ORXAPP_MAINMENU_RegisterCalls(nullptr);
        ORXFUN_RegisterDispatchCalls(nullptr);
        ORXGEN_RegisterUpperCalls(nullptr);
        // The next program's tests find no services of these.
        ForgetMemory();
        SwitchTest::TearDown();
    }
    static void Ui(const std::function<void()>& work) { ASSERT_TRUE(ORXTEST_RunInUi(work)); }
    // A closing menu asks for the channel banner with an INFO key through the control task,
    // which closes the dialogs it finds open. Once an earlier test of this program has started
    // that task, the key arrives late: wait until it has been handled. Without the task the
    // key goes nowhere.
    static bool SyncBannerRequest() { return !APPLCOM_GetControlTaskID() || ORXTEST_SyncControl(); }
    static u32 Top() { return ORXGFX_GetActiveDlgCtrlId(0); }
    static u32 Px(i32 x, i32 y) { return ORXGFX_GetPixel(hVpHandle, x, y, 0xDEAD); }
    // For a screen whose timer may be drawing meanwhile: read in the UI task.
    static u32 PxInUi(i32 x, i32 y) {
        u32 pixel = 0xDEAD;
        EXPECT_TRUE(ORXTEST_RunInUi([&] { pixel = Px(x, y); }));
        return pixel;
    }
};

#endif
