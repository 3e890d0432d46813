// The graphics framework's calls up into the application: the plain answers without an entry
// (sound on, nothing recording, no service menu) and registered entries
// taking their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/app_services.h"

namespace {

// Log of the entries below in call order, so that one comparison shows which of them ran, how
// often and in what sequence.
std::vector<std::string> gCalls;
// The last dialog BannerUpdate was given. Only the address is kept and compared, so it need not
// point at a real dialog.
ORXGFX_Dlg* gpBannerDlg = nullptr;

int AppLock(ORXGFX_Vp*) {
    gCalls.push_back("lock");
    return 0;
}
int AppUnlock(ORXGFX_Vp*, const ORXGFX_Rect* rect) {
    gCalls.push_back(rect ? "unlock rect" : "unlock screen");
    return 0;
}
// These three answer the opposite of what the calls give with nothing registered (1, false and 0),
// so a changed answer proves that the entry was asked.
u32 Muted() { return 0; }
u32 Recording() { return 1; }
u32 MenuOpen() { return 1; }
void BannerUpdate(ORXGFX_Dlg* dlg) { gpBannerDlg = dlg; }
void ScanProgress() { gCalls.push_back("progress"); }
void ScanParams(u32 flag) { gCalls.push_back("params " + std::to_string(flag)); }

class GfxAppServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        gpBannerDlg = nullptr;
        // The registration outlives a test: null puts the plain answers back here and again in
        // TearDown, so that no test sees the entries of the one before.
        ORXGFX_RegisterAppServices(nullptr);
    }
    void TearDown() override { ORXGFX_RegisterAppServices(nullptr); }
};

TEST_F(GfxAppServicesTest, UnsetEntriesGiveThePlainAnswers) {
    EXPECT_EQ(ORXGFXAPP_GetMuteState(), 1u);
    EXPECT_FALSE(ORXGFXAPP_IsRecording());
    EXPECT_FALSE(ORXGFXAPP_IsWatchingRecordedService());
    EXPECT_EQ(ORXGFXAPP_ServiceMenuActive(), 0u);
    ORXGFXAPP_ChanBanUpdateInfoOnDisplay(reinterpret_cast<ORXGFX_Dlg*>(&gCalls));
    ORXGFXAPP_AutoScanUpdateTuningProgUIInfo();
    ORXGFXAPP_AutoScanDrawTuningParams(0);
    EXPECT_EQ(gpBannerDlg, nullptr);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(GfxAppServicesTest, RegisteredEntriesTakeThePlaceOfThePlainAnswers) {
    // Zeroed, so that each entry not set below stays null.
    ORXGFX_AppServices s = {};
    s.pfLockVp = AppLock;
    s.pfUnLockVp = AppUnlock;
    s.pfGetMuteState = Muted;
    s.pfIsRecordingInProgress = Recording;
    s.pfChanBanUpdateInfoOnDisplay = BannerUpdate;
    s.pfAutoScanUpdateTuningProgUIInfo = ScanProgress;
    s.pfAutoScanDrawTuningParams = ScanParams;
    s.pfIsServiceMenuActive = MenuOpen;
    ORXGFX_RegisterAppServices(&s);

    ORXGFXAPP_LockVp(nullptr);
    // The null rectangle has to reach AppUnlock unchanged: the log then reads "unlock screen" and
    // not "unlock rect".
    ORXGFXAPP_UnLockVp(nullptr, nullptr);
    ORXGFXAPP_AutoScanUpdateTuningProgUIInfo();
    ORXGFXAPP_AutoScanDrawTuningParams(0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"lock", "unlock screen", "progress", "params 0"}));
    EXPECT_EQ(ORXGFXAPP_GetMuteState(), 0u);
    EXPECT_TRUE(ORXGFXAPP_IsRecording());
    EXPECT_FALSE(ORXGFXAPP_IsWatchingRecordedService()) << "no recorded service to compare";
    EXPECT_EQ(ORXGFXAPP_ServiceMenuActive(), 1u);
    ORXGFX_Dlg* banner = reinterpret_cast<ORXGFX_Dlg*>(&gCalls);
    ORXGFXAPP_ChanBanUpdateInfoOnDisplay(banner);
    EXPECT_EQ(gpBannerDlg, banner);
}

}  // namespace
