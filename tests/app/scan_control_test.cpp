// The cable defaults' tuning record, the home-carrier test and the lock test on the home carrier.
#include "app/scan_control.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/chipsim/network.h"
#include "support/acquisition_env.h"
#include "platform/os/task.h"

namespace {

TEST(ScanControlTest, FillTakesTheRequestOnlyWhenItHoldsUserValues) {
    struct Case {
        const char* what;
        bool given;
        ORXAPP_AutoScanParams request;
        u32 freq, rate, mod;
    };
    const Case cases[] = {
        {"no request", false, {}, 306000, 6875, 7},
        {"user values", true, {0, 0, 338000, 6900, 9}, 338000, 6900, 9},
        {"defaults asked for", true, {1, 1, 338000, 6900, 9}, 306000, 6875, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXDEMOD_TuneParams tune;
        memset(&tune, 0xAB, sizeof tune);
        EXPECT_EQ(ORXFUN_FillAutoScanParams(&tune, c.given ? &c.request : nullptr), 0u);
        EXPECT_EQ(tune.ui4Frequency, c.freq);
        EXPECT_EQ(tune.ui4Frequency2, c.freq);
        EXPECT_EQ(tune.ui4SymbolRate, c.rate);
        EXPECT_EQ(tune.ui4Modulation, c.mod);
        EXPECT_EQ(tune.aui4Delivery[0], 0u);
        EXPECT_EQ(tune.aui4Delivery[1], 5u);   // the FEC type, the record's seventh word
    }
}

TEST(ScanControlTest, HomeFrequencyNeedsAllThreeValues) {
    struct Case {
        u32 freq, rate, mod, home;
    };
    const Case cases[] = {
        {306000, 6875, 7, 1}, {306000, 6875, 9, 0}, {306000, 6900, 7, 0}, {314000, 6875, 7, 0},
    };
    for (const Case& c : cases) {
        ORXDEMOD_TuneParams tune = {};
        tune.ui4Frequency = c.freq;
        tune.ui4SymbolRate = c.rate;
        tune.ui4Modulation = c.mod;
        EXPECT_EQ(ORXFUN_IsHomeFrequency(&tune), c.home) << c.freq << " " << c.rate << " " << c.mod;
    }
    EXPECT_EQ(ORXFUN_IsHomeFrequency(nullptr), 0u);
}

TEST(ScanControlTest, LoaderModulationOfTheApplicationsCodes) {
    const u32 expected[][2] = {{5, 0}, {7, 2}, {9, 4}, {4, 2}, {10, 2}, {0, 2}};
    for (const auto& e : expected) EXPECT_EQ(ConvertAppMod_To_LoaderOTAModulation(e[0]), e[1]) << e[0];
}

class HomeLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orxhomelockXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ORXTEST_StartAcquisition(1.0);   // the kernel and the tuner, once per program; a 20 ms lock
    }
    void TearDown() override {
        remove((dir_ + "/network.conf").c_str());
        rmdir(dir_.c_str());
    }
    void Network(const char* lines) {
        FILE* f = fopen((dir_ + "/network.conf").c_str(), "w");
        fputs(lines, f);
        fclose(f);
        ASSERT_EQ(ORXSIM_NetworkLoad(dir_.c_str()), 0);
    }
    std::string dir_;
};

TEST_F(HomeLockTest, LocksOnlyOnTheHomeCarrierWithSignal) {
    struct Case {
        const char* network;
        int signal;
        u32 locked;
    };
    const Case cases[] = {
        {"306000 6875 64 home.ts\n", 1, 1},
        {"314000 6875 64 other.ts\n", 1, 0},
        {"306000 6875 256 home.ts\n", 1, 0},   // the home frequency with another modulation
        {"306000 6875 64 home.ts\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        Network(c.network);
        ORXSIM_TunerSetSignalPresent(c.signal);
        // Away from the home carrier first: the tuner does not connect again to the carrier it holds.
        ORXDEMOD_TuneParams away = {};
        away.ui4Frequency = 858000;
        away.ui4SymbolRate = 6875;
        away.ui4Modulation = ORXDEMOD_MOD_QAM64;
        ORXDEMOD_ManualScan(0, &away);
        EXPECT_EQ(ORXFUN_CheckSignalAvailabilityForNITDetection(), c.locked);
    }
    ORXSIM_TunerSetSignalPresent(1);
}

}  // namespace
