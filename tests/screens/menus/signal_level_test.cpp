// The signal level screen in the real UI task over three stored carriers, two of which the
// simulated cable carries with chosen figures: the value lines and bars from the demodulator,
// the refresh, the transponder step with its wrap, the retunes and the exit.
#include "screens/menus/signal_level.h"

#include <stdio.h>
#include <sys/stat.h>

#include <chrono>

#include "app/app_timescale.h"
#include "app/service_switching.h"
#include "gfx/edit_controls.h"
#include "db/db_facade.h"
#include "gfx/common_drawing.h"
#include "platform/chipsim/hi_unf_tuner.h"
#include "platform/chipsim/network.h"
#include "platform/hal/irrx.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/gfx_screen.h"
#include "support/wait_until.h"

namespace {

const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "200", 1) == 0;

// The strength bar (control 64) in screen coordinates, inside its one-pixel frame.
constexpr i32 kStrengthBarX = 50 + 270 + 1, kStrengthBarY = 24 + 273 + 7, kBarWidth = 190 - 2;
constexpr i32 kQualityBarY = 24 + 303 + 7;

class SignalLevelTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(kTimeScaled);
        WriteNetwork("306000 6875 64 home.ts level=72 snr=36 ber=1.2e-7\n"
                     "314000 6875 64 other.ts level=50 snr=20 ber=3.4567e-5\n");
        ORXSIM_TunerSetLockDelayMs(0);
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        ORXSIM_TunerSetSignalPresent(1);
        ORXSIM_TunerSetLockDelayMs(150);
        ASSERT_EQ(ORXSIM_NetworkLoad(ORXTEST_TwoCarrierNetworkDir().c_str()), 0);
        MenuTest::TearDown();
    }
    void WriteNetwork(const char* lines) {
        const std::string folder = ORXTEST_TwoCarrierNetworkDir() + "/figures";
        mkdir(folder.c_str(), 0700);
        FILE* f = fopen((folder + "/network.conf").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(lines, f);
        fclose(f);
        ASSERT_EQ(ORXSIM_NetworkLoad(folder.c_str()), 0);
    }
    // Services on carriers 0, 1 and 2 (306000, 314000, 322000 kHz); `tps` carriers used.
    void StoreCarriers(u32 tps) {
        std::vector<NavService> services;
        for (u32 t = 0; t < tps; ++t) services.push_back({t, static_cast<u16>(t + 1), 0, Net(t + 1)});
        Store(services);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
    }
    void Open() {
        Ui([] { ORXAPP_SIGLEVEL_Dialog(); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_SIGNAL_LEVEL);
    }
    // The refresh ticks every few milliseconds at this program's time scale and may fill the
    // UI task's queue on a slow (thread-checked) build: the key goes in once there is room.
    static bool PostWhenRoom(u32 key) {
        return ORXTEST_WaitUntil([key] { return ORXTEST_PostKey(key) == 0; }, std::chrono::seconds(10),
                                 std::chrono::milliseconds(1));
    }
    static void Press(u32 key) {
        ASSERT_TRUE(PostWhenRoom(key));
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    static u32 LastTunedKhz() {
        ORXSIM_TunerConnect c = {};
        return ORXSIM_TunerLastConnect(&c) ? c.ui4FreqKhz : 0;
    }
    // The filled width of a bar: its white pixels along the middle row. Read in the UI task,
    // since the screen's refresh may be drawing meanwhile.
    static i32 Filled(i32 y) {
        i32 n = 0;
        Ui([&] {
            for (i32 x = kStrengthBarX; x < kStrengthBarX + kBarWidth; ++x) n += (Px(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
        });
        return n;
    }
    // The pixels of a value line, to see that it changed; read in the UI task as above.
    static std::vector<u32> ValueLine(i32 y) {
        std::vector<u32> px;
        Ui([&] {
            for (i32 yy = y; yy < y + 30; ++yy)
                for (i32 x = ORXAPP_SIGLEVEL_VALUE_X; x < ORXAPP_SIGLEVEL_VALUE_X + 160; ++x) px.push_back(Px(x, yy));
        });
        return px;
    }
    static bool HasWhite(const std::vector<u32>& px) {
        for (u32 p : px)
            if ((p & 0xFFFFFFu) == 0xFFFFFFu) return true;
        return false;
    }
    static u32 RunningChannels() {
        ORXSIM_AvplayState s;
        EXPECT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
        return s.ui4RunningChannels;
    }
    static ORXGFX_Dlg* Screen() { return ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_SIGNAL_LEVEL); }
    static u32 Focus() {
        u32 id = 0;
        EXPECT_TRUE(ORXTEST_RunInUi([&id] { id = ORXGFX_GetFocusInId(Screen()); }));
        return id;
    }
    static u32 FrequencyShown() {
        u32 f = 0;
        EXPECT_TRUE(ORXTEST_RunInUi([&f] {
            ORXAPP_SIGLEVEL_DialogGetCntrlDataDetails(Screen(), &f, nullptr, nullptr);
        }));
        return f;
    }
    // Waits for one refresh of the timer (the factor makes it 5 ms).
    static bool Refreshed(i32 y, const std::vector<u32>& before) {
        return ORXTEST_WaitUntil([&] { return ORXTEST_SyncUi() && ValueLine(y) != before; }, std::chrono::milliseconds(2000));
    }
};

TEST(SignalLevelFormat, BerLineKeepsFourFractionDigits) {
    const struct {
        u32 ber[3];
        const char* text;
    } cases[] = {
        {{1, 2000, 7}, ": 1.2000 e-7"}, {{3, 4567, 5}, ": 3.4567 e-5"}, {{0, 12, 15}, ": 0.0012 e-15"},
        {{0, 0, 0}, ": 0.0000 e-0"},
    };
    for (const auto& c : cases) {
        char out[32];
        ORXAPP_SIGLEVEL_FormatBer(c.ber, out, sizeof out);
        EXPECT_STREQ(out, c.text);
    }
}

TEST_F(SignalLevelTest, OpensOnTheHomeCarrierWithItsFiguresAndStopsCollection) {
    StoreCarriers(3);
    Open();
    EXPECT_EQ(LastTunedKhz(), 306000u);
    EXPECT_EQ(FrequencyShown(), 306000u);
    EXPECT_EQ(Focus(), (u32)ORXAPP_SIGLEVEL_FREQUENCY_ID);
    // The first refresh after the lock draws the demodulator's percentages.
    ASSERT_TRUE(ORXTEST_WaitUntil(
        [] { return ORXTEST_SyncUi() && Filled(kStrengthBarY) > 0 && Filled(kQualityBarY) > 0; }, std::chrono::milliseconds(2000)));
    EXPECT_NEAR(Filled(kStrengthBarY), ORX_GetSignalStrengthPercentage(72) * kBarWidth / 100, 2);
    EXPECT_NEAR(Filled(kQualityBarY), ORX_GetSignalQualityPercentage(36) * kBarWidth / 100, 2);
    for (i32 y : {ORXAPP_SIGLEVEL_BER_Y, ORXAPP_SIGLEVEL_MER_Y, ORXAPP_SIGLEVEL_LEVEL_Y})
        EXPECT_TRUE(HasWhite(ValueLine(y))) << "value line at y " << y;
    // The frequency row carries the focus bar, the symbol rate row is black.
    EXPECT_NE(PxInUi(184, 114 + 20) & 0xFFFFFFu, 0u);
    EXPECT_EQ(PxInUi(184, 164 + 2) & 0xFFFFFFu, 0u);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("signal_level", 2, &why)) << why;
}

TEST_F(SignalLevelTest, RightAndLeftStepThroughTheTransponderWithWrapAndRetune) {
    StoreCarriers(3);
    Open();
    const struct {
        u32 key;
        u32 frequency;
    } steps[] = {
        {ORX_VK_KEY_RIGHT, 314000}, {ORX_VK_KEY_RIGHT, 322000}, {ORX_VK_KEY_RIGHT, 306000},
        {ORX_VK_KEY_LEFT, 322000},  {ORX_VK_KEY_LEFT, 314000},
    };
    for (const auto& s : steps) {
        Press(s.key);
        EXPECT_EQ(FrequencyShown(), s.frequency);
        EXPECT_EQ(LastTunedKhz(), s.frequency);
        EXPECT_EQ(gi2TPIndex, (i16)((s.frequency - 306000) / 8000));
    }
    EXPECT_TRUE(ORX_IRRX_IsRCUKeyEnabled()) << "the remote is on again after each step";
}

TEST_F(SignalLevelTest, OneTransponderStepsNowhere) {
    StoreCarriers(1);
    Open();
    const u32 connects = ORXSIM_TunerConnectCount();
    Press(ORX_VK_KEY_RIGHT);
    Press(ORX_VK_KEY_LEFT);
    EXPECT_EQ(FrequencyShown(), 306000u);
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects);
}

TEST_F(SignalLevelTest, UpAndDownCycleTheThreeRows) {
    StoreCarriers(1);
    Open();
    const struct {
        u32 key;
        u16 focus;
    } moves[] = {
        {ORX_VK_KEY_UP, ORXAPP_SIGLEVEL_MODULATION_ID},   {ORX_VK_KEY_UP, ORXAPP_SIGLEVEL_SYMBOL_RATE_ID},
        {ORX_VK_KEY_UP, ORXAPP_SIGLEVEL_FREQUENCY_ID},    {ORX_VK_KEY_DOWN, ORXAPP_SIGLEVEL_SYMBOL_RATE_ID},
        {ORX_VK_KEY_DOWN, ORXAPP_SIGLEVEL_MODULATION_ID}, {ORX_VK_KEY_DOWN, ORXAPP_SIGLEVEL_FREQUENCY_ID},
    };
    for (const auto& m : moves) {
        Press(m.key);
        EXPECT_EQ(Focus(), m.focus);
    }
}

TEST_F(SignalLevelTest, ModulationChangeRetunesAndASymbolRateBelow3000IsNotTuned) {
    StoreCarriers(1);
    Open();
    Press(ORX_VK_KEY_UP);   // the modulation list
    Press(ORX_VK_KEY_RIGHT);
    ORXSIM_TunerConnect c = {};
    ASSERT_TRUE(ORXSIM_TunerLastConnect(&c));
    EXPECT_EQ(c.ui4ModType, (u32)HI_UNF_MOD_TYPE_QAM_128);
    // A symbol rate of 2999 in the field: no connect for it.
    const u32 connects = ORXSIM_TunerConnectCount();
    Ui([] {
        ORXGFX_SetEditText(ORXGFX_GetCntrlHande(Screen(), ORXAPP_SIGLEVEL_SYMBOL_RATE_ID), "2999");
        ORXAPP_SIGLEVEL_DialogKeydownHandling(Screen());
    });
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects);
}

TEST_F(SignalLevelTest, NewFiguresAndADroppedSignalShowAtTheNextRefresh) {
    StoreCarriers(1);
    Open();
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ORXTEST_SyncUi() && Filled(kStrengthBarY) > 0; }, std::chrono::milliseconds(2000)));
    const std::vector<u32> level72 = ValueLine(ORXAPP_SIGLEVEL_LEVEL_Y);
    const u32 ber[3] = {1, 2000, 7};
    ASSERT_EQ(ORXSIM_TunerSetCarrierFigures(0, 40, 36, ber), 0);
    EXPECT_TRUE(Refreshed(ORXAPP_SIGLEVEL_LEVEL_Y, level72)) << "the new level within a refresh";
    // No signal: the status read fails and the values show zeros, the bars empty.
    ORXSIM_TunerSetSignalPresent(0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ORXTEST_SyncUi() && Filled(kStrengthBarY) == 0; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(Filled(kQualityBarY), 0);
    EXPECT_TRUE(HasWhite(ValueLine(ORXAPP_SIGLEVEL_BER_Y))) << "zeros are drawn, not nothing";
}

TEST_F(SignalLevelTest, ExitPlaysTheWatchedServiceAgainAndRestartsCollection) {
    StoreCarriers(3);
    ASSERT_EQ(ORXFUN_StartAudioVideo(1, 1, 0), 0);
    Open();
    EXPECT_EQ(RunningChannels(), 0u) << "decoding stops while open";
    Press(ORX_VK_KEY_RIGHT);
    Press(ORX_VK_KEY_EXIT);
    EXPECT_NE(Top(), (u32)ORXDLG_SIGNAL_LEVEL);
    EXPECT_EQ(gi2TPIndex, 0);
    EXPECT_NE(RunningChannels(), 0u);
    EXPECT_EQ(PlayingVideoPid(), 0x201u);
    EXPECT_EQ(LastTunedKhz(), 306000u) << "back on the watched carrier";
}

TEST_F(SignalLevelTest, AStormOfStepsLeavesTheRemoteOnAndTheScreenWorking) {
    StoreCarriers(3);
    Open();
    i32 index = 0;
    for (int i = 0; i < 40; ++i) {
        const bool right = i % 3 != 0;
        ASSERT_TRUE(PostWhenRoom(right ? ORX_VK_KEY_RIGHT : ORX_VK_KEY_LEFT));
        index = (index + (right ? 1 : 2)) % 3;
    }
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_TRUE(ORX_IRRX_IsRCUKeyEnabled());
    EXPECT_EQ(gi2TPIndex, index);
    EXPECT_EQ(LastTunedKhz(), FrequencyShown());
}

}  // namespace
