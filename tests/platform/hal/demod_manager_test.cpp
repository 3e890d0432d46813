// Tuner front end and demodulator manager over the sample network: lock, loss and not-locked
// reports, the connect rules, and the signal conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/chipsim/network.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/front_panel.h"
#include "platform/os/task.h"
#include "support/acquisition_env.h"
#include "support/wait_until.h"

namespace {

// Guards the event list, which the driver tasks append to while the test body searches, counts and
// clears it; each access below takes this lock first.
std::mutex gMutex;
// Never destroyed: the driver tasks may still call back while the program exits.
std::vector<u32>& gEventsRef() {
    static auto* v = new std::vector<u32>();
    return *v;
}

void OnEvent(u32 event, u32) {
    std::lock_guard<std::mutex> lock(gMutex);
    gEventsRef().push_back(event);
}

// The application's no-signal handling, recorded as 100 + its locked flag.
constexpr u32 kNoSignalTold = 100;
// Goes into the same list as the event callbacks, so one search can check the order between the
// two. Starting at 100 keeps the entries apart from the event numbers 0 to 2: 101 is told as
// locked, 100 as not locked.
void OnNoSignal(u32 locked) {
    std::lock_guard<std::mutex> lock(gMutex);
    gEventsRef().push_back(kNoSignalTold + locked);
}
u32 ServiceMenuOpen() { return 1; }

class DemodTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartAcquisition(8.0);
        ORXSIM_TunerSetSignalPresent(1);
        // Registered afresh for each test because one of them replaces the callbacks with null.
        // The list is cleared last, so that events from the start-up or an earlier test cannot
        // satisfy a wait.
        for (u32 e = 0; e < 3; ++e) ORXDEMOD_EventRegister(e, OnEvent, 0);
        Clear();
    }
    // Puts the signal back even when a failed ASSERT leaves a test early, since the simulated
    // tuner outlives the fixture.
    void TearDown() override { ORXSIM_TunerSetSignalPresent(1); }
    void Clear() {
        std::lock_guard<std::mutex> lock(gMutex);
        gEventsRef().clear();
    }
    // Waits until the event list holds `wanted` as a contiguous run.
    bool WaitFor(const std::vector<u32>& wanted, int ms = 5000) {
        // Polls every 10 ms and holds the lock only for one search, so the callbacks can append
        // between polls. Entries before or after the run do no harm, but a foreign entry inside it
        // prevents the match. Nothing is consumed: a test must call Clear before it waits for a
        // second occurrence of the same event.
        return ORXTEST_WaitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(gMutex);
                return std::search(gEventsRef().begin(), gEventsRef().end(), wanted.begin(), wanted.end()) !=
                       gEventsRef().end();
            },
            std::chrono::milliseconds(ms), std::chrono::milliseconds(10));
    }
    // Returns the answer of the scan request only; 0 means accepted, and the lock or its failure
    // comes later as an event. The 5 is a marker that the locked info must hand back.
    u32 Tune(u32 freq, u32 rate, u32 modulation) {
        ORXDEMOD_TuneParams p = {};
        p.ui4Frequency = freq;
        p.ui4SymbolRate = rate;
        p.ui4Modulation = modulation;
        p.aui4Delivery[1] = 5;
        return ORXDEMOD_ManualScan(0, &p);
    }
};

TEST_F(DemodTest, HomeCarrierLocksAndIsReportedOnceWrongSymbolRateDoesNot) {
    ASSERT_EQ(Tune(314000, 6875, 7), 0u);
    ASSERT_TRUE(WaitFor({ORXDEMOD_EVENT_LOCKED}));
    Clear();
    // The request is accepted although no carrier locks at this rate, so the failure shows only in
    // the event that follows.
    ASSERT_EQ(Tune(306000, 6900, 7), 0u);
    ORXDEMOD_TuneParams info = {};
    EXPECT_EQ(ORXDEMOD_GetLockedInfo(0, &info), 1u) << "not locked yet, never reported locked";
    EXPECT_TRUE(WaitFor({ORXDEMOD_EVENT_NOT_LOCKED}));
    {
        // Counted only after the not-locked report has arrived; before that, a count of zero would
        // prove nothing.
        std::lock_guard<std::mutex> lock(gMutex);
        EXPECT_EQ(std::count(gEventsRef().begin(), gEventsRef().end(), (u32)ORXDEMOD_EVENT_LOCKED), 0);
    }
    ASSERT_EQ(Tune(306000, 6875, 7), 0u);
    ASSERT_TRUE(WaitFor({ORXDEMOD_EVENT_LOCKED}));
    ASSERT_EQ(ORXDEMOD_GetLockedInfo(0, &info), 0u);
    EXPECT_EQ(info.ui4Frequency, 306000u);
    EXPECT_EQ(info.aui4Delivery[1], 5u);
    ORXDEMOD_TuneParams status = {};
    ASSERT_EQ(ORXDEMOD_GetStatus(0, &status), 0u);
    EXPECT_EQ(status.ui4LockStatus, ORXDEMOD_LOCKED);
    EXPECT_EQ(status.ui4SymbolRate, 6875u);
    EXPECT_EQ(status.ui4Modulation, (u32)ORXDEMOD_MOD_QAM64);
    EXPECT_EQ(status.ui4RawStrength, 72u);   // the figures of the sample network's home line
    EXPECT_EQ(status.ui4Strength, 75u);
    EXPECT_EQ(status.ui4Snr, 36u);
    EXPECT_EQ(status.ui4Quality, 78u);
    // The same carrier again: reported locked at once, no new connect, and still marked locked
    // (a scan that tunes the carrier the box already holds stores its frequency from this mark).
    Clear();
    u32 connects = ORXSIM_TunerConnectCount();
    ASSERT_EQ(Tune(306000, 6875, 7), 0u);
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects);
    EXPECT_TRUE(WaitFor({ORXDEMOD_EVENT_LOCKED}, 50));
    // Emptied so that the 306000 checked below cannot be left over from the earlier read.
    info = {};
    ASSERT_EQ(ORXDEMOD_GetLockedInfo(0, &info), 0u);
    EXPECT_EQ(info.ui4Frequency, 306000u);
}

TEST_F(DemodTest, SignalLossIsReportedAndTheReturnLocksAgain) {
    ASSERT_EQ(Tune(306000, 6875, 7), 0u);
    ASSERT_TRUE(WaitFor({ORXDEMOD_EVENT_LOCKED}));
    Clear();
    ORXSIM_TunerSetSignalPresent(0);
    EXPECT_TRUE(WaitFor({ORXDEMOD_EVENT_SIGNAL_LOST, ORXDEMOD_EVENT_NOT_LOCKED}));
    ORXDEMOD_TuneParams info = {};
    EXPECT_EQ(ORXDEMOD_GetLockedInfo(0, &info), 1u);
    Clear();
    // No new tune request is made here: the lock must come back by itself once the carrier
    // returns.
    ORXSIM_TunerSetSignalPresent(1);
    EXPECT_TRUE(WaitFor({ORXDEMOD_EVENT_LOCKED}));
}

TEST_F(DemodTest, RefusedConnectIsTriedAgainAndRatesAreSnapped) {
    ORXSIM_TunerRefuseConnects(1);
    // The refused request must not be remembered as the current carrier, or the identical second
    // call would be answered without connecting. The counter is read between the two calls, so the
    // difference of 1 belongs to the second alone.
    EXPECT_EQ(Tune(322000, 6900, 9), 1u);
    u32 connects = ORXSIM_TunerConnectCount();
    EXPECT_EQ(Tune(322000, 6900, 9), 0u);
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects + 1);
    EXPECT_TRUE(WaitFor({ORXDEMOD_EVENT_LOCKED}));
    // 6870 is 5 away from 6875 and 6910 is 10 away from 6900, and both are snapped; 6864 and 6886
    // are each 11 away from 6875 and pass unchanged.
    struct Case {
        u32 requested, connected;
    } cases[] = {{6870, 6875000}, {6864, 6864000}, {6886, 6886000}, {6910, 6900000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        u32 before = ORXSIM_TunerConnectCount();
        // The first call connects at the new rate and the second shows whether the repeat is
        // recognised. For 6864 the product 6864000 equals the connected rate, giving one connect;
        // for 6870 it is 6870000 against 6875000, giving two.
        Tune(306000, c.requested, 7);
        Tune(306000, c.requested, 7);
        ORXSIM_TunerConnect last;
        ASSERT_EQ(ORXSIM_TunerLastConnect(&last), 1);
        EXPECT_EQ(last.ui4SymbolRate, c.connected);
        // A snapped rate never equals the stored request, so it connects every time.
        EXPECT_EQ(ORXSIM_TunerConnectCount() - before, c.requested * 1000 == c.connected ? 1u : 2u);
    }
}

TEST_F(DemodTest, ConnectCounterNeverHoldsTheReservedValue) {
    for (int i = 0; i < 300; ++i) {
        // Alternating carriers keep a call from being answered as a repeat of the one before, and
        // 300 passes are enough for a counter that steps by one per connect to reach 255.
        Tune(i % 2 ? 306000 : 314000, 6875, 7);
        ASSERT_NE(stCdiTunerCtrl.ui1ConnectCounter, 255);
    }
}

TEST_F(DemodTest, ApplicationNoSignalHandlingHearsEachEventBeforeItsCallback) {
    ORXDEMOD_AppServices app = {};
    app.pfCallNoSignalProcess = OnNoSignal;
    ORXDEMOD_RegisterAppServices(&app);
    ASSERT_EQ(Tune(314000, 6875, 7), 0u);
    EXPECT_TRUE(WaitFor({kNoSignalTold + 1, ORXDEMOD_EVENT_LOCKED}));
    Clear();
    ORXSIM_TunerSetSignalPresent(0);
    // Each of the two events has its own 100 directly before it, so the handling is told twice for
    // a single loss.
    EXPECT_TRUE(WaitFor({kNoSignalTold, ORXDEMOD_EVENT_SIGNAL_LOST, kNoSignalTold, ORXDEMOD_EVENT_NOT_LOCKED}));
    ORXDEMOD_RegisterAppServices(nullptr);
}

// Lock and loss reports that come before the application registers its event callbacks
// still reach its no-signal handling.
TEST_F(DemodTest, NoSignalHandlingHearsEveryReportWithOrWithoutACallback) {
    ORXDEMOD_AppServices app = {};
    app.pfCallNoSignalProcess = OnNoSignal;
    ORXDEMOD_RegisterAppServices(&app);
    for (u32 e = 0; e < 3; ++e) ORXDEMOD_EventRegister(e, nullptr, 0);
    Clear();
    ORXDEMOD_EventNotify(1);
    ORXDEMOD_EventNotify(2);
    ORXDEMOD_EventNotify(3);
    ORXDEMOD_EventNotify(4);
    // With a wait of 0 ms the entries must already be there when the notify calls return. The
    // numbers passed to notify are not the event numbers that callbacks are registered under.
    EXPECT_TRUE(WaitFor({kNoSignalTold + 1, kNoSignalTold, kNoSignalTold}, 0));
    ORXDEMOD_RegisterAppServices(nullptr);
}

TEST_F(DemodTest, AMenuOwningTheTunerRefusesTuningAndStatus) {
    struct Case {
        const char* what;
        bool serviceMenu;
        bool loaderMenu;
    } cases[] = {{"factory service menu", true, false}, {"loader menu", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXDEMOD_AppServices app = {};
        // Left null for the loader menu case, so that each pass has just one owner refusing.
        app.pfIsServiceMenuActive = c.serviceMenu ? ServiceMenuOpen : nullptr;
        ORXDEMOD_RegisterAppServices(&app);
        bIsLoaderMenuActive.store(c.loaderMenu ? 1 : 0);
        const u32 connects = ORXSIM_TunerConnectCount();
        // A refused tune also answers 0, so the unchanged connect count is what proves that
        // nothing was done.
        EXPECT_EQ(Tune(330000, 6875, 7), 0u) << "refused without action";
        EXPECT_EQ(ORXSIM_TunerConnectCount(), connects);
        ORXDEMOD_TuneParams status = {};
        EXPECT_EQ(ORXDEMOD_GetStatus(0, &status), 2u);
        bIsLoaderMenuActive.store(0);
        ORXDEMOD_RegisterAppServices(nullptr);
    }
    ORXDEMOD_TuneParams status = {};
    // Only the refusal answer is ruled out, because this test waits for no lock.
    EXPECT_NE(ORXDEMOD_GetStatus(0, &status), 2u) << "no menu: the status is read";
}

TEST(DemodRegistrationTest, SlotsAndDuplicates) {
    ORXTEST_StartAcquisition(8.0);
    auto cb = [](u32, const ORXTUNER_EventRecord*) {};
    ORXTUNER_Callback f = cb;
    u32 rc = 0;
    u32 registered = 0;
    // The same function with another parameter takes a slot of its own, so the loop fills the
    // table until the answer is 4.
    for (u32 p = 100; p < 110 && rc == 0; ++p) {
        rc = ORVEX_CDI_TunerAddCallback(0, f, p);
        // Registrations stay for the program: a repeated run finds its own earlier ones.
        if (rc == 9) rc = 0;
        registered += rc == 0;
    }
    EXPECT_EQ(rc, 4u);
    // Answers 9 even though the table is full, so a duplicate is recognised before the lack of a
    // slot is reported.
    EXPECT_EQ(ORVEX_CDI_TunerAddCallback(0, f, 100), 9u);
    EXPECT_GE(registered, 1u);
}

TEST(DemodConversionTest, StrengthAndQualityTables) {
    struct Case {
        u32 level;
        i32 percent;
    } strength[] = {{0, 0}, {96, 97}, {93, 96}, {92, 95}, {18, 20}, {17, 0}, {120, 99}};
    for (const Case& c : strength) EXPECT_EQ(ORX_GetSignalStrengthPercentage(c.level), c.percent) << c.level;
    Case quality[] = {{19, 8}, {20, 30}, {43, 96}, {44, 99}, {30, 62}};
    for (const Case& c : quality) EXPECT_EQ(ORX_GetSignalQualityPercentage(c.level), c.percent) << c.level;
    EXPECT_EQ(ORX_GetQamValueFromStreamValue(5), 0x104u);
    EXPECT_EQ(ORX_GetQamValueFromStreamValue(0), 0x102u);
    EXPECT_EQ(ORXTUNER_SdkModulation(9), 0x104u);
    EXPECT_EQ(ORXTUNER_SdkModulation(14), 0x102u);
    EXPECT_EQ(ORXDEMOD_GetStatus(0, nullptr), 2u);
    EXPECT_EQ(ORXDEMOD_SendDiseqcCommand(0, 1, nullptr), 2u);
    EXPECT_EQ(ORXDEMOD_LNBSwitch(), ORXDEMOD_NOT_SUPPORTED);
}

// What the cable front end does not have: the manager passes the satellite and automatic-scan
// entries to the demodulator layer's stubs.
TEST(DemodConversionTest, ManagerPassesTheFrontEndsStubsThrough) {
    const u8 command[] = {0xE0};
    u8 params[4] = {};
    struct Case {
        const char* what;
        // The calls run in order while the table is being built; the loop afterwards only compares
        // the stored answers.
        u32 got, want;
    } cases[] = {
        {"automatic scan", ORXDEMOD_AutoScan(0, params), 0},
        {"automatic scan without parameters", ORXDEMOD_AutoScan(0, nullptr), 2},
        {"DiSEqC", ORXDEMOD_SendDiseqcCommand(0, 1, command), ORXDEMOD_NOT_SUPPORTED},
        {"LNB switch", ORXDEMOD_LNBSwitch(), ORXDEMOD_NOT_SUPPORTED},
        {"LNB configuration", ORXDEMOD_ConfigureLNB(), ORXDEMOD_NOT_SUPPORTED},
        {"tuner parameters", ORXDEMOD_GetTunerParams(params, sizeof(params)), 0},
        {"tuner parameters without size", ORXDEMOD_GetTunerParams(params, 0), 2},
        {"scan stop", ORXDEMOD_ScanStop(0), 0},
        {"scan next", ORXDEMOD_ScanNext(0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    ORXDEMOD_GetRevision();
}

}  // namespace
