// The simulated tuner over a cable network folder: lock only on a matching carrier, after
// the lock delay; faults from the test controls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/chipsim/control_socket.h"
#include "platform/chipsim/hi_unf_tuner.h"
#include "platform/chipsim/network.h"
#include "support/wait_until.h"

namespace {

// The delay set on the simulated tuner in SetUp. The waits and timeouts below are chosen around
// it: 100 ms and 80 ms are well past it, 2 seconds is only a ceiling for slow machines.
constexpr uint32_t kLockDelayMs = 30;

// Gives each test its own temporary folder with a small network file and tuner 0 already open over
// it. The tuner's state outlives a test, so SetUp saves it before the reset and TearDown resets
// before it restores.
class SimTunerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/orxnetXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        FILE* f = fopen((folder_ + "/network.conf").c_str(), "w");
        // One comment, two carriers and one malformed line. The load must still return 0 and keep
        // just the two carriers. Symbol rates stand here in thousands: 6875 matches a connect with
        // 6875000.
        fputs("# home carrier first\n306000 6875 64 home.ts level=66 snr=33 ber=2.5e-7\n"
              "314000 6900 256 other.ts\nbad line\n", f);
        // Closing flushes the buffered text, which the load below has to find on disk.
        fclose(f);
        ORXSIM_TunerSave();
        ORXSIM_TunerReset();
        ASSERT_EQ(ORXSIM_NetworkLoad(folder_.c_str()), 0);
        ORXSIM_TunerSetLockDelayMs(kLockDelayMs);
        ASSERT_EQ(HI_UNF_TUNER_Init(), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_TUNER_Open(0), HI_SUCCESS);
    }
    void TearDown() override {
        ORXSIM_TunerReset();
        ORXSIM_TunerRestore();
        // rmdir removes only an empty folder, so the file goes first.
        remove((folder_ + "/network.conf").c_str());
        rmdir(folder_.c_str());
    }
    // Polls the status until it reads locked and returns as soon as it does; false means the bound
    // ran out.
    bool LocksWithin(std::chrono::milliseconds bound) {
        return ORXTEST_WaitUntil([&] { return LockStatus() == (HI_U32)HI_UNF_TUNER_SIGNAL_LOCKED; }, bound);
    }
    // With a timeout of 0 the call returns success before any lock, even for parameters that will
    // never lock. With a longer timeout it waits and gives HI_ERR_TIMEOUT if no lock comes.
    HI_S32 Connect(HI_U32 freq, HI_U32 sps, HI_U32 mod, HI_U32 timeout) {
        HI_UNF_TUNER_CONNECT_PARA_S p = {HI_UNF_TUNER_SIG_TYPE_CAB, freq, sps, mod, 0};
        return HI_UNF_TUNER_Connect(0, &p, timeout);
    }
    HI_U32 LockStatus() {
        HI_UNF_TUNER_STATUS_S s = {};
        EXPECT_EQ(HI_UNF_TUNER_GetStatus(0, &s), HI_SUCCESS);
        return s.enLockStatus;
    }
    std::string folder_;
};

TEST_F(SimTunerTest, NetworkFileParsed) {
    ASSERT_EQ(ORXSIM_NetworkCarrierCount(), 2);
    ORXSIM_Carrier home;
    ASSERT_TRUE(ORXSIM_NetworkCarrier(0, &home));
    EXPECT_EQ(home.ui4FreqKhz, 306000u);
    EXPECT_EQ(home.ui4LevelDbuv, 66u);
    // The error rate is held as three whole numbers: 2.5e-7 becomes 2, then .5 as 5000
    // ten-thousandths, then the negative exponent 7.
    EXPECT_EQ(home.aui4Ber[0], 2u);
    EXPECT_EQ(home.aui4Ber[1], 5000u);
    EXPECT_EQ(home.aui4Ber[2], 7u);
    EXPECT_EQ(std::string(home.acTsPath), folder_ + "/home.ts");
}

// The refused rows each change one parameter of the first carrier, the frequency by just 8 kHz.
// The tuner is not reset between rows, so a new connect must also drop the lock of the row before.
TEST_F(SimTunerTest, LocksOnlyWhenEveryParameterMatches) {
    struct Case {
        HI_U32 freq, sps, mod;
        bool locks;
    } cases[] = {
        {306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, true},
        {306000, 6900000, HI_UNF_MOD_TYPE_QAM_64, false},
        {306000, 6875000, HI_UNF_MOD_TYPE_QAM_256, false},
        {306008, 6875000, HI_UNF_MOD_TYPE_QAM_64, false},
        {314000, 6900000, HI_UNF_MOD_TYPE_QAM_256, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq + c.sps + c.mod);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Connect(c.freq, c.sps, c.mod, 0), HI_SUCCESS);
        // Read before the clock is checked again: if the elapsed time is then still under 30 ms,
        // this reading was surely taken before the delay ended.
        HI_U32 early = LockStatus();
        // Not before the delay; a machine that took longer than the delay to ask proves nothing.
        if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kLockDelayMs)) {
            EXPECT_EQ(early, (HI_U32)HI_UNF_TUNER_SIGNAL_DROPPED);
        }
        if (c.locks) {
            EXPECT_TRUE(LocksWithin(std::chrono::seconds(2)));
        } else {
            ORXTEST_LetTimePass(std::chrono::milliseconds(kLockDelayMs + 50));   // well past the delay
            EXPECT_EQ(LockStatus(), (HI_U32)HI_UNF_TUNER_SIGNAL_DROPPED);
        }
        EXPECT_EQ(ORXSIM_TunerLockedCarrier() >= 0, c.locks);
    }
}

TEST_F(SimTunerTest, BlockingConnectAndSignalFigures) {
    EXPECT_EQ(Connect(306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 2000), HI_SUCCESS);
    HI_U32 snr = 0, level = 0, ber[3] = {};
    EXPECT_EQ(HI_UNF_TUNER_GetSNR(0, &snr), HI_SUCCESS);
    EXPECT_EQ(HI_UNF_TUNER_GetSignalStrength(0, &level), HI_SUCCESS);
    EXPECT_EQ(HI_UNF_TUNER_GetBER(0, ber), HI_SUCCESS);
    EXPECT_EQ(snr, 33u);
    EXPECT_EQ(level, 66u);
    EXPECT_EQ(ber[2], 7u);
    // No carrier has this symbol rate. The 100 ms exceed the lock delay, so the timeout comes from
    // the mismatch.
    EXPECT_EQ(Connect(306000, 6000000, HI_UNF_MOD_TYPE_QAM_64, 100), HI_ERR_TIMEOUT);
}

TEST_F(SimTunerTest, FiguresSetOnTheRunningBoxWithinTheNetworkLimits) {
    EXPECT_EQ(Connect(306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 2000), HI_SUCCESS);
    const struct {
        int index;
        HI_U32 level, snr, ber[3];
        int rc;
    } cases[] = {
        {0, 40, 20, {3, 4567, 5}, 0},  {0, 121, 20, {1, 0, 7}, -1}, {0, 40, 61, {1, 0, 7}, -1},
        {0, 40, 20, {10, 0, 7}, -1},   {0, 40, 20, {1, 10000, 7}, -1}, {0, 40, 20, {1, 0, 16}, -1},
        {2, 40, 20, {1, 0, 7}, -1},    {-1, 40, 20, {1, 0, 7}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ORXSIM_TunerSetCarrierFigures(c.index, c.level, c.snr, c.ber), c.rc) << c.level;
    HI_U32 snr = 0, level = 0, ber[3] = {};
    EXPECT_EQ(HI_UNF_TUNER_GetSNR(0, &snr), HI_SUCCESS);
    EXPECT_EQ(HI_UNF_TUNER_GetSignalStrength(0, &level), HI_SUCCESS);
    EXPECT_EQ(HI_UNF_TUNER_GetBER(0, ber), HI_SUCCESS);
    EXPECT_EQ(level, 40u) << "a refused change keeps the accepted one";
    EXPECT_EQ(snr, 20u);
    // The figure that tells the rows apart: later rows also carry level 40 and SNR 20, but only
    // the accepted first row carries 4567.
    EXPECT_EQ(ber[1], 4567u);
}

TEST_F(SimTunerTest, ControlRequestPullsAndPlugsTheCable) {
    ASSERT_EQ(Connect(306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 2000), HI_SUCCESS);
    std::string reply;
    EXPECT_TRUE(ORXSIM_ControlHandle("signal off", &reply));
    EXPECT_EQ(LockStatus(), (HI_U32)HI_UNF_TUNER_SIGNAL_DROPPED);
    EXPECT_FALSE(ORXSIM_ControlHandle("signal maybe", &reply));
    EXPECT_FALSE(ORXSIM_ControlHandle("signal", &reply));
    EXPECT_EQ(LockStatus(), (HI_U32)HI_UNF_TUNER_SIGNAL_DROPPED);
    // The lock returns without a new connect, so the tuner keeps its last parameters while the
    // cable is out.
    EXPECT_TRUE(ORXSIM_ControlHandle("signal on", &reply));
    EXPECT_TRUE(LocksWithin(std::chrono::seconds(2)));
}

TEST_F(SimTunerTest, SignalLossNeverLockAndRefusedConnects) {
    ASSERT_EQ(Connect(306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 2000), HI_SUCCESS);
    ORXSIM_TunerSetSignalPresent(0);
    EXPECT_EQ(LockStatus(), (HI_U32)HI_UNF_TUNER_SIGNAL_DROPPED);
    ORXSIM_TunerSetSignalPresent(1);
    EXPECT_TRUE(LocksWithin(std::chrono::seconds(2)));

    ORXSIM_TunerSetNeverLock(1);
    EXPECT_EQ(Connect(306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 100), HI_ERR_TIMEOUT);
    ORXSIM_TunerSetNeverLock(0);

    // Arms a single refusal: the next connect fails and the one after it succeeds. Both are
    // counted.
    ORXSIM_TunerRefuseConnects(1);
    uint32_t before = ORXSIM_TunerConnectCount();
    EXPECT_EQ(Connect(306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 0), HI_ERR_REFUSED);
    EXPECT_EQ(Connect(306000, 6875000, HI_UNF_MOD_TYPE_QAM_64, 2000), HI_SUCCESS);
    EXPECT_EQ(ORXSIM_TunerConnectCount(), before + 2);
    ORXSIM_TunerConnect last;
    ASSERT_EQ(ORXSIM_TunerLastConnect(&last), 1);
    EXPECT_EQ(last.ui4SymbolRate, 6875000u);
}

}  // namespace
