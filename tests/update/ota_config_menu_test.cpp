// The OTA configuration menu over the simulated network: dialog 217 drawn with its first row
// focused, the PID's limits before any search, the search that finds nothing on a PID without
// a DSI, and the offer on the OTA PID, refused or confirmed (the download then asked for with
// the entered carrier).
#include "update/ota_config_menu.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "app/forced_download.h"
#include "gfx/dialog_ids.h"
#include "platform/hal/demod_manager.h"
#include "gfx/edit_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/menus/confirm_box.h"
#include "support/acquisition_env.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"
#include "update/dsmcc_detector.h"

namespace {

struct Download {
    u32 freq, rate, mod, pid;
};
// Written by the UI task that handles the menu's keys, read by the test.
std::mutex gDownloadsLock;
std::vector<Download> gDownloads;

std::vector<Download> Downloads() {
    std::lock_guard<std::mutex> guard(gDownloadsLock);
    return gDownloads;
}

void ClearDownloads() {
    std::lock_guard<std::mutex> guard(gDownloadsLock);
    gDownloads.clear();
}

class OtaConfigMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartAcquisition(8.0);
        ORXTABLE_RegisterDsmccFilterSource(ORX_GetDSMCC_FltrBytes);
        ASSERT_EQ(DSMCC_Init(), DSMCC_OK);
        ORXTEST_ResetUi();
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        ClearDownloads();
        DSMCC_IF_RegisterDownloadCall([](u32 f, u32 r, u32 m, u32 p) {
            std::lock_guard<std::mutex> guard(gDownloadsLock);
            gDownloads.push_back({f, r, m, p});
            return 0;
        });
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        DSMCC_IF_RegisterDownloadCall(nullptr);
        ORXTABLE_RegisterDsmccFilterSource(nullptr);
    }
    static void Open() {
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXAPP_OTACONFIGMENU_Dialog(); }));
        ASSERT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_OTA_CONFIG);
    }
    // The menu tuned its carrier on opening; the user presses OK once the bar shows a signal.
    static bool SignalShown() {
        return ORXTEST_WaitUntil(
            [] {
                ORXDEMOD_TuneParams status = {};
                return ORXDEMOD_GetStatus(0, &status) == 0 && status.ui4Strength != 0;
            },
            std::chrono::seconds(10));
    }
    static void SetPid(const char* pid) {
        ASSERT_TRUE(ORXTEST_RunInUi([pid] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_OTA_CONFIG);
            ORXGFX_SetEditText(ORXGFX_GetCntrlHande(dlg, ORXAPP_OTACONFIG_PID_ID), pid);
        }));
    }
    // OK posted to the menu; the search runs in the UI task, the answer comes back here.
    static void PressOk() { ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_OK), 0); }
    static bool WaitTop(u32 dialog) {
        return ORXTEST_WaitUntil([dialog] { return ORXGFX_GetActiveDlgCtrlId(0) == dialog; }, std::chrono::seconds(20));
    }
    static u32 At(const std::vector<u32>& s, int x, int y) { return s[y * 720 + x]; }
};

TEST_F(OtaConfigMenuTest, OpensWithTheFirstRowFocusedAndCloses) {
    Open();
    EXPECT_EQ(ORXAPP_GetOtaConfigMenuActiveStatus(), 1u);
    const std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_EQ(At(screen, 63 + 190, 140 + 20), 0xFF000000u) << "row 1 unfocused: filled black";
    EXPECT_NE(At(screen, 63 + 190, 90 + 20), 0xFF000000u) << "row 0 focused: the focus image";
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("ota_config_menu", 2, &why)) << why;
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_DOWN), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    const std::vector<u32> moved = ORXTEST_Screen();
    EXPECT_EQ(At(moved, 63 + 190, 90 + 20), 0xFF000000u);
    EXPECT_NE(At(moved, 63 + 190, 140 + 20), 0xFF000000u);
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_EXIT), 0);
    EXPECT_TRUE(WaitTop(ORXGFX_NO_DLG_ID)) << "EXIT closes the menu";
    EXPECT_EQ(ORXAPP_GetOtaConfigMenuActiveStatus(), 0u);
}

TEST_F(OtaConfigMenuTest, KeysTheMenuTakes) {
    for (u32 key : {48u, 57u, 14u, 24u, 25u, 26u, 27u, 138u}) EXPECT_EQ(ORXAPP_OTAConfigMenuKeyProcess(key), 0u) << key;
    for (u32 key : {137u, 134u, 131u, 47u, 58u}) EXPECT_EQ(ORXAPP_OTAConfigMenuKeyProcess(key), 1u) << key;
}

// PID 0 and 8,191 are refused before the request is touched; the menu stays.
TEST_F(OtaConfigMenuTest, InvalidPidsAreRefusedBeforeAnySearch) {
    Open();
    for (const char* pid : {"0", "8191"}) {
        SCOPED_TRACE(pid);
        gstDSMCCInfo.u16OTAPid = 0x1FF1;
        SetPid(pid);
        PressOk();
        ASSERT_TRUE(ORXTEST_SyncUi());
        EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_OTA_CONFIG);
        EXPECT_EQ(gstDSMCCInfo.u16OTAPid, 0x1FF1) << "no request on it";
    }
    EXPECT_TRUE(Downloads().empty());
}

TEST_F(OtaConfigMenuTest, NothingOnThePidClosesTheMenuWithoutARequest) {
    Open();
    ASSERT_TRUE(SignalShown());
    SetPid("8190");
    PressOk();
    EXPECT_TRUE(WaitTop(ORXGFX_NO_DLG_ID));
    EXPECT_EQ(gstDSMCCInfo.u16OTAPid, 8190) << "8,190 is taken";
    EXPECT_TRUE(Downloads().empty());
}

// Any version the stream announces leads to the question; YES asks for the entered carrier.
TEST_F(OtaConfigMenuTest, TheOfferAsksAndAYesRequestsTheEnteredCarrier) {
    for (u32 answerKey : {(u32)ORX_VK_KEY_EXIT, (u32)ORX_VK_KEY_OK}) {
        SCOPED_TRACE(answerKey);
        ClearDownloads();
        Open();
        ASSERT_TRUE(SignalShown());
        PressOk();
        ASSERT_TRUE(WaitTop(ORXDLG_CONFIRM_BOX));
        if (answerKey == ORX_VK_KEY_OK) {
            ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_LEFT), 0);   // focus on YES
        }
        ASSERT_EQ(ORXTEST_PostKey(answerKey), 0);
        if (answerKey == ORX_VK_KEY_EXIT) {
            EXPECT_TRUE(WaitTop(ORXGFX_NO_DLG_ID));
            EXPECT_TRUE(Downloads().empty());
            continue;
        }
        ASSERT_TRUE(ORXTEST_WaitUntil([] { return !Downloads().empty(); }, std::chrono::seconds(10)));
        const Download first = Downloads()[0];
        EXPECT_EQ(first.freq, 306000u);
        EXPECT_EQ(first.rate, 6875u);
        EXPECT_EQ(first.mod, 2u);
        EXPECT_EQ(first.pid, 8177u);
        EXPECT_TRUE(ORXTEST_SyncUi());
        EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_OTA_CONFIG) << "the box restarts; the menu stays";
    }
}

}  // namespace
