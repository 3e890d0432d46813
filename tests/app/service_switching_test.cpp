// The functional layer's switching: the central switch's rules (the watched service, the PVR's
// permission, the PIN given for a locked service), the operations that clear the PIN-given
// flag, the home channel at start, and the TV/radio swap's refusals.
#include "app/service_switching.h"

#include "app/switch_fixture.h"
#include "db/db_facade.h"
#include "db/user_settings.h"

namespace {

// Adds the PIN-given flag to the base fixture's state and clears it on both sides of a test. The
// tests run a switch, then compare the database's current service with what the fake PVR was
// asked.
class ServiceSwitchingTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        gbPWDGiveFlag = 0;
    }
    void TearDown() override {
        gbPWDGiveFlag = 0;
        SwitchTest::TearDown();
    }
    // A fresh database for each case of a table after the first.
    void Fresh() {
        // The framework has already run SetUp for the first case, so the first call only lowers
        // first_. Each later call closes the previous case and opens a new one, and the
        // framework's own TearDown closes the last, so the pairs stay balanced.
        if (!first_) {
            TearDown();
            SetUp();
        }
        first_ = false;
    }
    // Watching service 1 (index 0) with nothing asked of the PVR yet.
    void WatchFirst() {
        StoreFour();
        ASSERT_EQ(ORXFUN_ServiceSwitchHandling2SpecificService(0, 1), 0);
        ASSERT_EQ(ORXDB_GetCurrentProgNo(), 1u);
        // Drops whatever the preparing switch asked, so that asked[0] belongs to the operation
        // under test.
        gFakePvr.asked.clear();
    }
    bool first_ = true;
};

TEST_F(ServiceSwitchingTest, CentralSwitchRules) {
    struct Case {
        const char* what;
        u32 pinGiven, pvrAllows;
        u16 index;
        u32 type, force;
        int rc;
        u16 progAfter;
        bool pvrAsked;
    };
    // The index counts from 0 within the list while progAfter is a service number, so index 1
    // leads to service 2. In the last row index 1 is requested and the PVR is asked about it, yet
    // service 1 stays because the PIN was given.
    const Case cases[] = {
        {"watched service unforced: nothing", 0, 1, 0, ORXDB_SWITCH_SPECIFIC, 0, 0, 1, false},
        {"watched service forced: switched again", 0, 1, 0, ORXDB_SWITCH_SPECIFIC, 1, 0, 1, true},
        {"the swap always switches", 0, 1, 0, ORXDB_SWITCH_TV_RADIO_SWAP, 0, 0, 3, true},
        {"another service", 0, 1, 1, ORXDB_SWITCH_SPECIFIC, 0, 0, 2, true},
        {"refused by the PVR: the database untouched", 0, 0, 1, ORXDB_SWITCH_SPECIFIC, 0, 1, 1, true},
        {"PIN given: the watched service re-tuned", 1, 1, 1, ORXDB_SWITCH_SPECIFIC, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        WatchFirst();
        // These settings must follow WatchFirst: its specific-service switch clears the PIN flag,
        // and a refusing PVR would stop it from reaching service 1. Zeroing the password status
        // here shows that the 2 expected below comes from the switch under test.
        ORXDB_SetPasswordStatus(0);
        gbPWDGiveFlag = c.pinGiven;
        gFakePvr.allowed = c.pvrAllows;
        EXPECT_EQ(ORXFUN_ServiceSwitchHandling(c.index, c.type, c.force), c.rc);
        EXPECT_EQ(ORXDB_GetCurrentProgNo(), c.progAfter);
        EXPECT_EQ(!gFakePvr.asked.empty(), c.pvrAsked);
        if (c.pvrAsked) {
            EXPECT_EQ(gFakePvr.asked[0].first, 0u);
            EXPECT_EQ(gFakePvr.asked[0].second, c.index);
        }
        // The database's password status is bracketed only around a re-tune with the PIN given.
        if (c.pinGiven) {
            EXPECT_EQ(ORXDB_GetPasswordStatus(), 2u);
        }
    }
}

TEST_F(ServiceSwitchingTest, WhichOperationsClearThePinGivenFlag) {
    struct Case {
        const char* what;
        int (*op)();
        u32 flagBefore, flagAfter;
    };
    // Operations that pick a service start with the flag at 1 and must end at 0, while the two
    // same-service ones must keep it. The last row starts at 0, since it has to raise the flag.
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    const Case cases[] = {
        {"specific service", [] { return ORXFUN_ServiceSwitchHandling2SpecificService(1, 0); }, 1, 0},
        {"alternate service", [] { return ORXFUN_ServiceSwitchHandling2AlternateService(0, 1); }, 1, 0},
        {"last watched", [] { return ORXFUN_SwitchToLastWatchedService(0); }, 1, 0},
        {"next service", [] { return ORXFUN_SwitchToPreviousNextServices(ORXDB_SWITCH_NEXT); }, 1, 0},
        {"TV/radio swap", [] { return ORXFUN_TV2RADIOSwitching(0, nullptr); }, 1, 0},
        {"same service", [] { return ORXFUN_SameServiceSwitching(); }, 1, 1},
        {"same service after the PVR", [] { return ORXDB_Switch2SameService(); }, 1, 1},
        {"the locked service's PIN given", [] { return ORXFUN_ServiceSwitchHandlingForLockedService(); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        WatchFirst();
        // Set after WatchFirst, whose own switch would otherwise clear it before the operation
        // runs.
        ORXFUN_SetPassGivenStatusForLockedService(c.flagBefore);
        // The return code is dropped because only the effect on the flag matters here.
        c.op();
        EXPECT_EQ(ORXFUN_GetPassGivenStatusForLockedService(), c.flagAfter);
    }
}

TEST_F(ServiceSwitchingTest, ChannelDownDuringARecordingAsksAboutTheIndexItWouldReach) {
    WatchFirst();
    // Refusing any earlier would make WatchFirst's own switch fail.
    gFakePvr.allowed = 0;   // the PVR refuses every switch away while it records
    EXPECT_EQ(ORXFUN_SwitchToPreviousNextServices(ORXDB_SWITCH_PREVIOUS), 1);
    // The TV list is services 1, 2 and 4: down from the first wraps to the last, index 2.
    ASSERT_EQ(gFakePvr.asked.size(), 1u);
    EXPECT_EQ(gFakePvr.asked[0].first, 0u);
    // The PVR gets the list position, not the service number: position 2 holds service 4.
    EXPECT_EQ(gFakePvr.asked[0].second, 2u);
    EXPECT_EQ(ORXDB_GetCurrentProgNo(), 1u);
}

TEST_F(ServiceSwitchingTest, StartsOnTheHomeChannelAndItsCarrier) {
    // Channel number 1 is service 4, on the second carrier.
    Store({{0, 1, 0, Net(2)}, {0, 2, 0, Net(3)}, {1, 4, 0, Net(1)}});
    u16 index = 0, transponder = 0;
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    EXPECT_EQ(ORXFUN_GetBootChannelParams(&index, &transponder), 1u);
    // Transponders count from 0, so 1 is the second carrier.
    EXPECT_EQ(transponder, 1u);
    EXPECT_EQ(ORXFUN_BootupServiceSwitch(1), 0);
    EXPECT_EQ(ORXDB_GetCurrentProgNo(), 4u);
    EXPECT_EQ(PlayingVideoPid(), 0x204u);
    ORXSIM_TunerConnect connect;
    // The simulated tuner's last connect and the frequency the application reports must agree,
    // which shows that the start really tuned to the home channel's carrier.
    ASSERT_EQ(ORXSIM_TunerLastConnect(&connect), 1);
    EXPECT_EQ(connect.ui4FreqKhz, 314000u);
    EXPECT_EQ(ORXAPP_UBGetFrequency(), 314000u);
    EXPECT_EQ(ORXFUN_IsWatchingBootChannel(), 1u);
}

TEST_F(ServiceSwitchingTest, WithoutChannelNumberOneTheFirstAvailableServicePlays) {
    StoreFour(5);
    // Both start values differ from the expected results, so the checks prove that the call writes
    // its outputs even when it returns 0.
    u16 index = 0, transponder = 7;
    EXPECT_EQ(ORXFUN_GetBootChannelParams(&index, &transponder), 0u);
    EXPECT_EQ(index, ORXFUN_NO_INDEX);
    EXPECT_EQ(transponder, 0u);
    // Having no home channel is not an error: the start still returns 0 and falls back to the
    // list's first entry.
    EXPECT_EQ(ORXFUN_StartAudioVideo(1, 1, 0), 0);
    // Numbers 4, 5 and 6 on TV: the first of the list is service 4, number 4.
    EXPECT_EQ(ORXDB_GetCurrentProgNo(), 4u);
    EXPECT_EQ(ORXFUN_IsWatchingBootChannel(), 0u);
}

TEST_F(ServiceSwitchingTest, AnEmptyDatabaseStartsNothing) {
    // Nothing has been stored, and the start still reports 0, so the caller can't tell from the
    // return code that no service plays.
    EXPECT_EQ(ORXFUN_StartAudioVideo(1, 1, 1), 0);
    EXPECT_TRUE(gFakePvr.asked.empty());
    // 0x1FFF is the null packet PID of an MPEG transport stream, so no video is selected.
    EXPECT_EQ(PlayingVideoPid(), 0x1FFFu);
}

TEST_F(ServiceSwitchingTest, TvRadioSwap) {
    struct Case {
        const char* what;
        bool radioStored;
        u32 recording;
        int rc;
        u32 modeAfter;
        u16 progAfter;
    };
    // Both refusals return 1 and must leave the mode and the service as they were.
    const Case cases[] = {
        {"to radio", true, 0, 0, ORXDB_MODE_RADIO, 3},
        {"no radio services: TV kept", false, 0, 1, ORXDB_MODE_TV, 1},
        {"during a recording: refused", true, 1, 1, ORXDB_MODE_TV, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (c.radioStored) StoreFour();
        else Store({{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}});
        // The list is rebuilt from the services just stored before the switch looks up index 0 in
        // it.
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        ASSERT_EQ(ORXFUN_ServiceSwitchHandling2SpecificService(0, 1), 0);
        // Set only once service 1 is playing, so the recording affects the swap alone.
        gFakePvr.recording = c.recording;
        u16 count = 0;
        EXPECT_EQ(ORXFUN_TV2RADIOSwitching(0, &count), c.rc);
        EXPECT_EQ(ORXDB_GetCurrentServiceMode(), c.modeAfter);
        EXPECT_EQ(ORXDB_GetCurrentProgNo(), c.progAfter);
    }
}

}  // namespace
