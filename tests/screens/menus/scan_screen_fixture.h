// The scan screens over the real scan: the UI task, the simulated cable (the bundled sample
// network, or a test's own), the database instance with the application's callbacks, and the
// screens registered as at start-up. The streams replay fast and the tuner locks at once, so
// the scan's scaled lock wait finds each carrier locked.
#ifndef ORX_TESTS_SCREENS_MENUS_SCAN_SCREEN_FIXTURE_H
#define ORX_TESTS_SCREENS_MENUS_SCAN_SCREEN_FIXTURE_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/bootprocess.h"
#include "app/db_callbacks.h"
#include "app/scan_control.h"
#include "db/db_interface.h"
#include "db/db_manager.h"
#include "gfx/dialog.h"
#include "platform/chipsim/network.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/irrx.h"
#include "platform/os/memory.h"
#include "screens/screen_registry.h"
#include "support/acquisition_env.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"

constexpr double kScanReplaySpeed = 20.0;
constexpr auto kScanBound = std::chrono::seconds(60);

class ScanScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartAcquisition(kScanReplaySpeed);
        ORXSIM_TunerSetLockDelayMs(0);
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        if (ORXDBMGR_ValidateInstanceHndl(gi4OpenHandl) != 0) {
            ORXDB_InitParams params =
                ORXDB_BuildInitParams(ORXFUN_DB_EpgUserCallBack, ORXFUN_DataBaseUserCallBack, nullptr);
            ASSERT_EQ(ORXDBIF_DBInit(&params), 0u);
            ASSERT_EQ(ORXDBIF_DBOpen(0, &gi4OpenHandl), 0u);
        }
        ORXSCR_RegisterScreens();
        // Away from the home carrier: the tuner does not connect again to the carrier it holds.
        ORXDEMOD_TuneParams away = {};
        away.ui4Frequency = 858000;
        away.ui4SymbolRate = 6875;
        away.ui4Modulation = ORXDEMOD_MOD_QAM64;
        ORXDEMOD_ManualScan(0, &away);
        baseline_ = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
    }
    void TearDown() override {
        if (ORXFUN_GetTuningStatus()) {
            EXPECT_TRUE(ORXTEST_RunInUi([] { ORXFUN_StopAutoScan(1); }));
        }
        ORXDBIF_StopCollectRequest(gi4OpenHandl);
        ORXTEST_ResetUi();
        EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), baseline_) << "application pool blocks leaked";
        ORXSIM_TunerRefuseConnects(0);
        if (!ownNetwork_.empty()) {
            remove((ownNetwork_ + "/network.conf").c_str());
            rmdir(ownNetwork_.c_str());
        }
    }
    // A cable of the test's own (network.conf lines); the next SetUp loads the sample again.
    void UseNetwork(const char* lines) {
        char tmpl[] = "/tmp/orxscanscrXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        ownNetwork_ = tmpl;
        FILE* f = fopen((ownNetwork_ + "/network.conf").c_str(), "w");
        fputs(lines, f);
        fclose(f);
        ASSERT_EQ(ORXSIM_NetworkLoad(ownNetwork_.c_str()), 0);
    }
    static u32 TopDialog() { return ORXGFX_GetActiveDlgCtrlId(0); }
    // The screen while the end of the scan shows its popup: the second it stands with the
    // remote refused, with the scan screen still open below it. Empty when it was not caught.
    static std::vector<u32> ScreenAtTheEndPopup(u32 screenId) {
        std::vector<u32> shot;
        const bool caught = ORXTEST_WaitUntil(
            [&shot, screenId] {
                if (ORX_IRRX_IsRCUKeyEnabled() || TopDialog() != screenId) return false;
                std::vector<u32> s = ORXTEST_Screen();
                if (ORX_IRRX_IsRCUKeyEnabled() || TopDialog() != screenId) return false;
                shot.swap(s);
                return true;
            },
            kScanBound, std::chrono::milliseconds(1));
        if (!caught) shot.clear();
        return shot;
    }
    // Waits until the scan has ended and every dialog is closed.
    static bool ScanEnded(std::chrono::milliseconds bound = kScanBound) {
        const bool ended = ORXTEST_WaitUntil(
            [] { return !ORXFUN_GetTuningStatus() && TopDialog() == ORXGFX_NO_DLG_ID && ORX_IRRX_IsRCUKeyEnabled(); },
            bound);
        return ended && ORXTEST_SyncUi();
    }
    i32 baseline_ = 0;
    std::string ownNetwork_;
};

#endif
