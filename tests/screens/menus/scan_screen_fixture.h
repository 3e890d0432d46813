// The scan screens over the real scan: the UI task, the simulated cable (the bundled sample
// network), the database instance with the application's callbacks, and the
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
#include "db/bouquet_nav.h"
#include "db/db_manager.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "gfx/dialog.h"
#include "platform/chipsim/network.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/irrx.h"
#include "platform/os/memory.h"
#include "screens/screen_registry.h"
#include "si/table_requests.h"
#include "support/acquisition_env.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"

// Fast enough that the 5-second NIT and BAT cycles of the sample streams come well within the
// scan's stall bound at this program's time factor (175 ms and more).
constexpr double kScanReplaySpeed = 60.0;
constexpr auto kScanBound = std::chrono::seconds(60);

class ScanScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // The thread checker's pace cannot feed the replay fast enough for the scans to end.
        GTEST_SKIP() << "scan screens are not run under the thread checker yet";
#endif
        ORXTEST_StartAcquisition(kScanReplaySpeed);
        ORXSIM_TunerSetLockDelayMs(0);
        // Table time-outs shortened with the replay: a request left by a collection stopped
        // half-way expires before the next test's scan could meet it. A twelfth of its speed
        // leaves the start carrier's SDT two seconds: a sanitized box on a loaded machine
        // stalled the replay past the 667 ms that a quarter gave, and the carrier failed.
        ORXTABLE_SetTimeoutDivisor(static_cast<u32>(kScanReplaySpeed / 12));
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
        if (IsSkipped()) return;
        if (ORXFUN_GetTuningStatus()) {
            EXPECT_TRUE(ORXTEST_RunInUi([] { ORXFUN_StopAutoScan(1); }));
        }
        // Nothing of the database's goes on reporting into the other tests of the program, and
        // they start from an empty database.
        ORXDBIF_StopCollectRequest(gi4OpenHandl);
        ORXDBIF_StopTsMonitoring(gi4OpenHandl);
        ORXDB_StopBATMonitoring(gi4OpenHandl);
        ORXDBIF_DBStop(gi4OpenHandl, 1);
        ORXTEST_ResetUi();
        ORXDBMGF_ResetUserDB();
        clear_tsdb();
        ORXDB_BuildAllList(1);
        ORXTABLE_SetTimeoutDivisor(1);
        // A notice posted just before the stop is released once the UI task has handled it.
        ORXTEST_WaitUntil([this] { return ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL) == baseline_; },
                          std::chrono::seconds(5));
        EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), baseline_) << "application pool blocks leaked";
        ORXSIM_TunerRefuseConnects(0);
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
};

#endif
