// The manual scan screen over the simulated cable: the carrier it opens on, the label of the
// focused row (where the screen's measures put it; goldens for the rest), the test tuning of
// every edit, and OK by NIT mode and signal.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/list_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/chipsim/sim_record.h"
#include "platform/hal/key_table.h"
#include "screens/menus/manual_scan.h"
#include "scan_screen_fixture.h"
#include "shot_golden.h"

namespace {

// The same factor as the other screen tests of this program.
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "200", 1) == 0;

struct Shown {
    u32 frequency = 0, symbolRate = 0, modulation = 0, nitRow = 99;
};

// Pure white and pure black pixels of row r's label rectangle (200, 160 + 50 r, 120, 40).
struct LabelInk {
    u32 white = 0, black = 0;
};

LabelInk InkOfLabel(const std::vector<u32>& screen, int row) {
    LabelInk ink;
    for (i32 y = 160 + 50 * row; y < 200 + 50 * row; ++y) {
        for (i32 x = 200; x < 320; ++x) {
            const u32 rgb = screen[y * ORXGFX_SCREEN_WIDTH + x] & 0xFFFFFFu;
            ink.white += rgb == 0xFFFFFFu;
            ink.black += rgb == 0;
        }
    }
    return ink;
}

std::vector<u32> ConnectedKhz() {
    std::vector<u32> khz;
    for (const std::string& line : ORXSIM_RecordMatching("HI_UNF_TUNER_Connect")) {
        khz.push_back((u32)strtoul(line.c_str() + line.find(' ') + 1, nullptr, 10));
    }
    return khz;
}

class ManualScanTest : public ScanScreenTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kTimeScaled);
        ScanScreenTest::SetUp();
        if (IsSkipped()) return;
        ORXSIM_RecordClear();
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXAPP_MANUALSCAN_Dialog(); }));
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(TopDialog(), (u32)ORXDLG_MANUAL_SCAN);
    }
    static Shown Values() {
        Shown s;
        EXPECT_TRUE(ORXTEST_RunInUi([&s] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_MANUAL_SCAN);
            ORXAPP_MANUALSCAN_DialogGetCntrlDataDetails(dlg, &s.frequency, &s.symbolRate, &s.modulation);
            s.nitRow = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, ORXAPP_MANUALSCAN_NIT_MODE_ID)) >> 16;
        }));
        return s;
    }
    static void Press(const std::vector<u32>& keys) {
        for (u32 k : keys) {
            ASSERT_EQ(ORXTEST_PostKey(k), 0);
            ASSERT_TRUE(ORXTEST_SyncUi());
        }
    }
    static std::vector<u32> Digits(const char* text) {
        std::vector<u32> keys;
        for (const char* p = text; *p; ++p) keys.push_back(ORX_VK_KEY_0 + (u32)(*p - '0'));
        return keys;
    }
};

TEST_F(ManualScanTest, OpensOnTheHomeCarrierWithAnEmptyDatabaseAndTestTunesIt) {
    const Shown s = Values();
    EXPECT_EQ(s.frequency, 306000u);
    EXPECT_EQ(s.symbolRate, 6875u);
    EXPECT_EQ(s.modulation, (u32)ORXDEMOD_MOD_QAM64);
    EXPECT_EQ(s.nitRow, ORXAPP_MANUALSCAN_NIT_ON);
    EXPECT_EQ(ConnectedKhz(), std::vector<u32>{306000});
}

TEST_F(ManualScanTest, TheFocusedRowHasTheBlackLabel) {
    struct Case {
        std::vector<u32> keys;
        int row;
        const char* golden;
    };
    const Case cases[] = {
        {{}, 0, "manual_scan_row0"},
        {{ORX_VK_KEY_DOWN}, 1, "manual_scan_row1"},
        {{ORX_VK_KEY_DOWN}, 2, "manual_scan_row2"},
        {{ORX_VK_KEY_DOWN}, 3, "manual_scan_row3"},
        {{ORX_VK_KEY_DOWN}, 0, nullptr},                     // round to the first row
        {{ORX_VK_KEY_UP}, 3, nullptr},                       // and back up to the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Press(c.keys);
        const std::vector<u32> screen = ORXTEST_Screen();
        for (int row = 0; row < 4; ++row) {
            const LabelInk ink = InkOfLabel(screen, row);
            if (row == c.row) {
                EXPECT_EQ(ink.white, 0u) << "row " << row;
                EXPECT_GT(ink.black, 20u) << "row " << row;
            } else {
                EXPECT_GT(ink.white, 20u) << "row " << row;
            }
        }
        if (!c.golden) continue;
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchShotWithGolden(screen, c.golden, &why)) << why;
    }
}

TEST_F(ManualScanTest, EditsTestTuneWhatTheFieldsShow) {
    ORXSIM_RecordClear();
    Press(Digits("314000"));
    EXPECT_EQ(Values().frequency, 314000u);
    EXPECT_EQ(ConnectedKhz().back(), 314000u);
    // A symbol rate below 3000 is not tuned.
    Press({ORX_VK_KEY_DOWN});
    ORXSIM_RecordClear();
    Press(Digits("2999"));
    EXPECT_EQ(Values().symbolRate, 2999u);
    EXPECT_TRUE(ConnectedKhz().empty());
    // The modulation list moves with RIGHT, and tunes again with a usable symbol rate.
    Press(Digits("6875"));
    Press({ORX_VK_KEY_DOWN, ORX_VK_KEY_RIGHT});
    EXPECT_EQ(Values().modulation, (u32)ORXDEMOD_MOD_QAM128);
    EXPECT_FALSE(ConnectedKhz().empty());
}

TEST_F(ManualScanTest, OkScansByNitModeOnlyOnAUsableSignal) {
    struct Case {
        const char* what;
        const char* frequency;   // typed over the field first; null keeps 306000
        bool nitOff;
        bool scans;
    };
    const Case cases[] = {
        {"NIT Off on the locked home carrier", nullptr, true, true},
        {"NIT On without a carrier", "858000", false, false},
        {"NIT Off without a carrier", "858000", true, false},
        {"NIT On on the home carrier", nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.frequency) Press(Digits(c.frequency));
        if (c.nitOff) Press({ORX_VK_KEY_UP, ORX_VK_KEY_RIGHT, ORX_VK_KEY_DOWN});
        EXPECT_EQ(Values().nitRow, c.nitOff ? ORXAPP_MANUALSCAN_NIT_OFF : ORXAPP_MANUALSCAN_NIT_ON);
        Press({ORX_VK_KEY_OK});
        if (c.scans) {
            // The automatic scan ran on top, and its end closed both screens.
            ASSERT_TRUE(ScanEnded());
            EXPECT_EQ(ORXFUN_GetNITModeStatus(), c.nitOff ? 0u : 1u);
        } else {
            EXPECT_EQ(TopDialog(), (u32)ORXDLG_MANUAL_SCAN);
            EXPECT_EQ(ORXFUN_GetTuningStatus(), 0u);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ManualScanTest, BackClosesTheScreenAlone) {
    Press({ORX_VK_KEY_BACK});
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(ORXFUN_GetTuningStatus(), 0u);
}

}  // namespace
