// The automatic scan screen over the real scan of the simulated cable: what it shows for a
// NIT scan and a single carrier (checked where the screen's own measures put it, goldens for
// the rest), a refused start, and keys pressed while it scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ui_service_lists.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/menus/auto_scan.h"
#include "scan_screen_fixture.h"
#include "shot_golden.h"

namespace {

// The same factor as the other screen tests of this program.
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "200", 1) == 0;

constexpr i32 kProgressBarX = 231, kProgressBarY = 384, kProgressBarWidth = 368, kProgressBarHeight = 16;

bool White(u32 argb) { return (argb & 0xFFFFFFu) == 0xFFFFFFu; }

struct Extent {
    i32 left = 720, right = -1, top = 576, bottom = -1;
    u32 count = 0;
};

Extent WhiteInk(const std::vector<u32>& screen, const ORXGFX_Rect& r) {
    Extent e;
    for (i32 y = r.y; y < r.y + r.height; ++y) {
        for (i32 x = r.x; x < r.x + r.width; ++x) {
            if (!White(screen[y * ORXGFX_SCREEN_WIDTH + x])) continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
            ++e.count;
        }
    }
    return e;
}

// The share of the progress bar's row that is filled white.
double ProgressFilled(const std::vector<u32>& screen) {
    const i32 y = kProgressBarY + kProgressBarHeight / 2;
    u32 filled = 0;
    for (i32 x = kProgressBarX; x < kProgressBarX + kProgressBarWidth; ++x) filled += White(screen[y * ORXGFX_SCREEN_WIDTH + x]);
    return static_cast<double>(filled) / kProgressBarWidth;
}

// What every scan screen shows, whatever it scans: "TOTAL CHANNELS" right-aligned and
// vertically centred in (88, 144, 182, 60), the count left-aligned from x 465, the carrier line
// in (422, 46, 310, 30).
void ExpectFixedLayout(const std::vector<u32>& screen) {
    const Extent total = WhiteInk(screen, {88, 144, 182, 60});
    ASSERT_GT(total.count, 50u);
    EXPECT_GE(total.right, 88 + 182 - 4);
    EXPECT_GT(total.left, 88 + 20) << "right-aligned, not filling the rectangle";
    EXPECT_NEAR((total.top + total.bottom) / 2.0, 144 + 30, 3.0);
    const Extent count = WhiteInk(screen, {460, 144, 182, 60});
    ASSERT_GT(count.count, 20u);
    EXPECT_LE(count.left, 465 + 6);
    const Extent line = WhiteInk(screen, {422, 46, 298, 30});
    EXPECT_GT(line.count, 50u) << "no carrier line";
}

// The quality bar and its label as neutral grey: the bar shows the demodulator's figure at the
// screen's last one-second refresh, which the golden cannot know.
std::vector<u32> WithoutQualityBar(std::vector<u32> screen) {
    for (i32 y = 352; y < 372; ++y)
        for (i32 x = 229; x < 680; ++x) screen[y * ORXGFX_SCREEN_WIDTH + x] = 0xFF808080u;
    return screen;
}

class AutoScanTest : public ScanScreenTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kTimeScaled);
        ScanScreenTest::SetUp();
        if (IsSkipped()) return;
    }
    static void Open(const ORXAPP_AutoScanParams* request) {
        const bool given = request != nullptr;
        const ORXAPP_AutoScanParams copy = given ? *request : ORXAPP_AutoScanParams{};
        u32 rc = 0xFF;
        ASSERT_TRUE(ORXTEST_RunInUi([&] { rc = ORXAPP_AUTOSCAN_Dialog(given ? &copy : nullptr); }));
        EXPECT_EQ(rc, 0u);
    }
};

TEST_F(AutoScanTest, NitScanCountsEveryCarrierAndTheChannelsFound) {
    Open(nullptr);
    const std::vector<u32> screen = ScreenAtTheEndPopup(ORXDLG_AUTO_SCAN);
    ASSERT_FALSE(screen.empty()) << "the end of the scan was not seen";
    ExpectFixedLayout(screen);
    EXPECT_GT(ProgressFilled(screen), 0.99) << "3 of 3 carriers";
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchShotWithGolden(WithoutQualityBar(screen), "auto_scan_nit", &why)) << why;
    ASSERT_TRUE(ScanEnded());
    EXPECT_EQ(ORXFUN_GetTotalNoOfTPsInDatabase(), 3u);
}

TEST_F(AutoScanTest, SingleCarrierShowsOneOfOne) {
    const ORXAPP_AutoScanParams home = {0, 0, 306000, 6875, ORXDEMOD_MOD_QAM64};
    Open(&home);
    const std::vector<u32> screen = ScreenAtTheEndPopup(ORXDLG_AUTO_SCAN);
    ASSERT_FALSE(screen.empty()) << "the end of the scan was not seen";
    ExpectFixedLayout(screen);
    EXPECT_GT(ProgressFilled(screen), 0.99) << "1 of 1 carrier";
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchShotWithGolden(WithoutQualityBar(screen), "auto_scan_single", &why)) << why;
    ASSERT_TRUE(ScanEnded());
}

TEST_F(AutoScanTest, ARefusedStartShowsScanFailedAndLeavesNoDialog) {
    ORXSIM_TunerRefuseConnects(1);
    Open(nullptr);
    // The start ended the scan before the screen's opening returned.
    EXPECT_EQ(ORXFUN_GetTuningStatus(), 0u);
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    ASSERT_TRUE(ScanEnded());
}

// Keys come in bursts while the scan runs (each burst handled before the next, so the queue
// keeps room for the scan's notices): none of them closes the screen or changes the scan.
TEST_F(AutoScanTest, KeysPressedDuringTheScanChangeNothing) {
    Open(nullptr);
    const u32 keys[] = {ORX_VK_KEY_OK, ORX_VK_KEY_BACK, ORX_VK_KEY_EXIT, ORX_VK_KEY_MENU, ORX_VK_KEY_1,
                        ORX_VK_KEY_UP, ORX_VK_KEY_CH_UP, ORX_VK_KEY_INFO, ORX_VK_KEY_RED};
    u32 bursts = 0;
    for (; bursts < 200 && ORXFUN_GetTuningStatus() && TopDialog() == ORXDLG_AUTO_SCAN; ++bursts) {
        for (u32 k : keys) {
            ORXTEST_PostKey(k);
            ORXTEST_PostKey(k, APPLCOM_CLASS_KEY_UP);
        }
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    EXPECT_GT(bursts, 0u);
    const std::vector<u32> screen = ScreenAtTheEndPopup(ORXDLG_AUTO_SCAN);
    ASSERT_FALSE(screen.empty()) << "a key closed the screen before the scan ended";
    EXPECT_GT(ProgressFilled(screen), 0.99);
    ASSERT_TRUE(ScanEnded());
    EXPECT_EQ(ORXFUN_GetTotalNoOfTPsInDatabase(), 3u);
}

TEST_F(AutoScanTest, DrawingEntriesDrawNothingWithoutTheScreen) {
    const std::vector<u32> before = ORXTEST_Screen();
    ASSERT_TRUE(ORXTEST_RunInUi([] {
        ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo();
        ORXAPP_AUTOSCAN_DialogDrawTuningParams(0);
        ORXAPP_AUTOSCAN_DialogDrawTuningParams(1);
    }));
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(ORXTEST_Screen(), before);
}

}  // namespace
