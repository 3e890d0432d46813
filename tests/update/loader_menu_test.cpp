// The loader menu: drawn at its origin with the focused row in dark red, its digits, focus and
// modulation steps, and the start with its limits, keys handed over as the remote's key path
// hands them.
#include "update/loader_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/forced_download.h"
#include "app/service_drawing.h"
#include "platform/hal/front_panel.h"
#include "platform/os/sync.h"
#include "support/gfx_screen.h"

namespace {

struct Download {
    u32 freq, rate, mod, pid;
};
std::vector<Download> gDownloads;

class LoaderMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartGfx();
        ORXTEST_ClearAllAreas();
        if (!LoaderMenuSemaphore.load()) LoaderMenuSemaphore.store(ORXOS_CreateSemaphore(0, 0));
        bIsLoaderMenuActive.store(1);
        u8LdrCtlrCurrentFocus = LOADERMENU_ROW_FREQUENCY;
        u8PolarityData = LOADERMENU_MODULATION_INDEX;
        LoaderMenu_RestoreDefaults();
        u8LdrDownloadStarted = 0;   // each test is a power-on of its own: no download asked yet
        gDownloads.clear();
        DSMCC_IF_RegisterDownloadCall([](u32 f, u32 r, u32 m, u32 p) {
            gDownloads.push_back({f, r, m, p});
            return 0;
        });
    }
    void TearDown() override {
        bIsLoaderMenuActive.store(0);
        DSMCC_IF_RegisterDownloadCall(nullptr);
    }
    // Keys as the remote's key path hands them over; each applied in this thread.
    static void Keys(const std::vector<u32>& keys) {
        for (u32 key : keys) {
            LoaderMenuKeyProcess(key);
            ORX_LDR_HandleKey();
        }
    }
    static void Digits(const char* digits) {
        for (const char* d = digits; *d; ++d) Keys({(u32)(48 + *d - '0')});
    }
    static u32 Pixel(const std::vector<u32>& screen, int x, int y) { return screen[y * 720 + x]; }
};

// The menu at (185, 213): the black box, row 0 focused in 0xFF800000 across its 350 pixels,
// the other rows black; nothing above or left of the origin.
TEST_F(LoaderMenuTest, DrawnAtItsOriginWithTheFocusedRowInDarkRed) {
    LoaderMenu_Background();
    const std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_EQ(Pixel(screen, 185 + 1, 213 + 1), 0xFF800000u);
    EXPECT_EQ(Pixel(screen, 185 + 349, 213 + 29), 0xFF800000u);
    EXPECT_EQ(Pixel(screen, 185 + 349, 213 + 31), 0xFF000000u) << "row 1 is not focused";
    EXPECT_EQ(Pixel(screen, 185 + 349, 213 + 149), 0xFF000000u);
    EXPECT_EQ(Pixel(screen, 184, 212) & 0xFF000000u, 0u);
    EXPECT_EQ(Pixel(screen, 185 + 350, 213 + 10) & 0xFF000000u, 0u);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("loader_menu", 2, &why)) << why;

    Keys({25, 25});   // down twice: the modulation row focused, row 0 black again
    const std::vector<u32> moved = ORXTEST_Screen();
    EXPECT_EQ(Pixel(moved, 185 + 349, 213 + 1), 0xFF000000u);
    EXPECT_EQ(Pixel(moved, 185 + 349, 213 + 61), 0xFF800000u);
}

TEST_F(LoaderMenuTest, DigitsFocusAndModulationSteps) {
    struct Case {
        const char* what;
        u32 row;
        const char* digits;
        u32 frequency, symbolRate, pid;
    };
    const Case cases[] = {
        {"8, 6, 3 after clearing", LOADERMENU_ROW_FREQUENCY, "0863", 863, 6900, 7328},
        {"a fourth digit replaces the value", LOADERMENU_ROW_FREQUENCY, "4", 4, 6900, 7328},
        {"symbol rate past 9,999", LOADERMENU_ROW_SYMBOL_RATE, "1", 306, 1, 7328},
        {"PID past 9,999, not wrapped at 16 bits", LOADERMENU_ROW_PID, "5", 306, 6900, 5},
        {"PID digits after clearing", LOADERMENU_ROW_PID, "08190", 306, 6900, 8190},
        {"digits on the modulation row", LOADERMENU_ROW_MODULATION, "12", 306, 6900, 7328},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderMenu_RestoreDefaults();
        u8LdrCtlrCurrentFocus = (u8)c.row;
        Digits(c.digits);
        EXPECT_EQ(u32IfFrequency, c.row == LOADERMENU_ROW_FREQUENCY ? c.frequency : 306u);
        EXPECT_EQ(u32SymbolRate, c.row == LOADERMENU_ROW_SYMBOL_RATE ? c.symbolRate : 6900u);
        EXPECT_EQ(u16PID, c.row == LOADERMENU_ROW_PID ? c.pid : 7328u);
    }
    u8LdrCtlrCurrentFocus = LOADERMENU_ROW_FREQUENCY;
    Keys({24});
    EXPECT_EQ(u8LdrCtlrCurrentFocus, LOADERMENU_ROW_START) << "up from the first row wraps";
    Keys({25});
    EXPECT_EQ(u8LdrCtlrCurrentFocus, LOADERMENU_ROW_FREQUENCY) << "down from Start wraps";
    Keys({25, 25});
    u8PolarityData = 0;   // "16 QAM"
    Keys({26});
    EXPECT_EQ(u8PolarityData, 4u) << "left at 16 QAM shows 256 QAM";
    Keys({27});
    EXPECT_EQ(u8PolarityData, 0u);
    u8LdrCtlrCurrentFocus = LOADERMENU_ROW_PID;
    Keys({26});
    EXPECT_EQ(u8PolarityData, 0u) << "left and right act on the modulation row only";
}

// The start's limits, then one download asked for (frequency in kHz, modulation code index + 5)
// and no second one. Out-of-range values come back as the initial ones.
TEST_F(LoaderMenuTest, StartChecksItsLimitsAndAsksOnce) {
    struct Case {
        const char* what;
        u32 frequency, symbolRate, pid;
        u32 result;
    };
    const Case cases[] = {
        {"863 MHz", 863, 6900, 7328, LOADERMENU_OUT_OF_RANGE},
        {"99 MHz", 99, 6900, 7328, LOADERMENU_OUT_OF_RANGE},
        {"symbol rate 999", 306, 999, 7328, LOADERMENU_OUT_OF_RANGE},
        {"PID 0", 306, 6900, 0, LOADERMENU_OUT_OF_RANGE},
        {"PID 8,191", 306, 6900, 8191, LOADERMENU_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u32IfFrequency = c.frequency;
        u32SymbolRate = c.symbolRate;
        u16PID = c.pid;
        u8LdrCtlrCurrentFocus = LOADERMENU_ROW_START;
        LoaderMenuKeyProcess(14);
        ORX_LdrMenu_Step();
        EXPECT_EQ(u32IfFrequency, LOADERMENU_FREQUENCY_MHZ) << "initial values back";
        EXPECT_EQ(u16PID, LOADERMENU_PID);
    }
    EXPECT_TRUE(gDownloads.empty());
    u8LdrCtlrCurrentFocus = LOADERMENU_ROW_PID;
    EXPECT_EQ(ORX_LDR_Process(), LOADERMENU_DONE) << "not on Start: nothing";
    EXPECT_TRUE(gDownloads.empty());
    u8LdrCtlrCurrentFocus = LOADERMENU_ROW_START;
    u32IfFrequency = 862;
    u16PID = 8190;
    u8PolarityData = 4;
    EXPECT_EQ(ORX_LDR_Process(), LOADERMENU_DONE);
    ASSERT_EQ(gDownloads.size(), 1u);
    EXPECT_EQ(gDownloads[0].freq, 862000u);
    EXPECT_EQ(gDownloads[0].rate, 6900u);
    EXPECT_EQ(gDownloads[0].mod, 4u) << "256 QAM, the loader's 4";
    EXPECT_EQ(gDownloads[0].pid, 8190u);
    EXPECT_EQ(ORX_LDR_Process(), LOADERMENU_ALREADY_STARTED);
    EXPECT_EQ(gDownloads.size(), 1u);
}

TEST_F(LoaderMenuTest, ExitLeavesTheMenuAndClearsItsArea) {
    LoaderMenu_Background();
    Keys({138});
    EXPECT_EQ(bIsLoaderMenuActive.load(), 0);
    EXPECT_EQ(u8LdrCtlrCurrentFocus, LOADERMENU_ROW_FREQUENCY);
    const std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_EQ(Pixel(screen, 185 + 1, 213 + 1) & 0xFF000000u, 0u) << "the menu area cleared";
}

}  // namespace
