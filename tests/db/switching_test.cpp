// Service switching over the simulated box: index resolution, the transponder check with the
// collection restarts, and the programme started on the chipsim AV player.
#include "db/switching.h"

#include "db/db_facade.h"
#include "db/manager_ops.h"
#include "db/nav_fixture.h"
#include "db/user_db.h"
#include "platform/chipsim/avplay.h"
#include "platform/chipsim/disp.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/snd.h"
#include "platform/chipsim/vo.h"
#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/display.h"
#include "support/acquisition_env.h"
#include "support/av_power.h"

namespace {

// What the switch asked of the database manager, in order.
std::vector<std::string> gCalls;
// The four recorders turn their arguments into text, so a test can compare content and order of
// the calls in one step: "start 0 257 0 1" is instance 0, PMT 257, transponder 0 and EIT 1. Each
// answers 0.
u32 Start(u32 instance, u32 pmt, u32 tp, u32 eit) {
    gCalls.push_back("start " + std::to_string(instance) + " " + std::to_string(pmt) + " " + std::to_string(tp) +
                     " " + std::to_string(eit));
    return 0;
}
u32 Stop(u32 instance, u32 eit) {
    gCalls.push_back("stop " + std::to_string(instance) + " " + std::to_string(eit));
    return 0;
}
u32 NitMon(u32 value) {
    gCalls.push_back("nit " + std::to_string(value));
    return 0;
}
u32 Notify(u32 slot) {
    gCalls.push_back("event " + std::to_string(slot));
    return 0;
}

// SetUp leaves the simulated front end, the service list and the current transponder agreeing on
// the home carrier, and opens the AV instance. The tests then drive everything through Switch and
// judge it by the recorded calls, the list indices, the tuner's connect count and the state of the
// player.
class SwitchingTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        // The network is loaded ahead of the scan below, which has to find a carrier at 306000.
        ASSERT_EQ(ORXSIM_NetworkLoad(ORXTEST_TwoCarrierNetworkDir().c_str()), 0);
        static bool demodInstalled = false;   // its task and locks live for the whole program
        if (!demodInstalled) ORXDEMOD_Install(0);
        demodInstalled = true;
        // The front end holds the home carrier, whatever an earlier test of the program tuned:
        // the counts of connects below start from it.
        ORXDEMOD_TuneParams home = {};
        home.ui4Frequency = 306000;
        home.ui4SymbolRate = 6875;
        home.ui4Modulation = 7;
        ASSERT_EQ(ORXDEMOD_ManualScan(0, &home), 0u);
        ORXTEST_PowerDownAv();
        ASSERT_EQ(ORXAVIF_Init(0, 0, 0, 0), 0u);
        // Switch puts this handle into each request, so the instance must be open before a test
        // body runs.
        ASSERT_EQ(ORXAVIF_Open(0, &gui4AVInstHandle), 0u);
        ORXDB_ManagerOps ops = {};
        ops.pfnDBStart = Start;
        ops.pfnDBStop = Stop;
        ops.pfnEnableNitMon = NitMon;
        ops.pfnEventNotify = Notify;
        ORXDB_RegisterManagerOps(&ops);
        // The list is global and outlives a test, so entries left by the previous one are dropped
        // here.
        gCalls.clear();
        // Two TV and a radio service on the home carrier, a TV service on the other one.
        Store({{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}, {0, 3, 1, Net(3)}, {1, 4, 0, Net(4)}});
        // The list keeps TV and radio apart: programmes 1, 2 and 4 become TV indices 0, 1 and 2,
        // and programme 3 becomes radio index 0. The indices used by the tests follow from this
        // order, not from the order of storing.
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        // This matches the carrier scanned above, so a switch to a service on transponder 0 needs
        // no new connect.
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
    }
    void TearDown() override {
        ORXDB_RegisterManagerOps(nullptr);
        ORXAV_SetServiceAudioQuery(nullptr);
        NavTest::TearDown();
    }
    // Hands back the raw result, which the tests tell apart: 0 started, 1 index not resolved, 12
    // no database in memory, 13 locked. For the relative types such as next or same, the index
    // stays at 0.
    static int Switch(u32 type, u32 mode = 0, u16 index = 0) {
        ORXDB_SwitchRequest request = {mode, type, gui4AVInstHandle, index, 0, 0};
        return DBIF_SwitchToService(&request);
    }
    static ORXSIM_AvplayState Player() {
        ORXSIM_AvplayState s;
        // A fatal ASSERT cannot be used here because it returns without a value, and this function
        // must return the state.
        EXPECT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
        return s;
    }
};

// Index 1 is programme 2, whose number shows in its PIDs: 0x202 for video and PCR, 0x302 for
// audio.
TEST_F(SwitchingTest, SpecificSwitchStartsTheServicesStreams) {
    ASSERT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 0, 1), 0);
    ORXSIM_AvplayState s = Player();
    EXPECT_EQ(s.ui4VideoPid, 0x202u);
    EXPECT_EQ(s.ui4PcrPid, 0x202u);
    EXPECT_EQ(s.ui4AudioPid, 0x302u);
    EXPECT_EQ(s.stVdec.ui4Codec, ORXAV_VCODEC_MPEG2);
    EXPECT_EQ(s.stAdec.ui4Codec, ORXAV_ACODEC_MPEG);
    EXPECT_EQ(s.ui4RunningChannels, (u32)HI_UNF_AVPLAY_CHN_BOTH);
    EXPECT_EQ(s.aui4MultiAudPids, (std::vector<uint32_t>{0x302}));
    EXPECT_EQ(ORXDB_GetCurrentASLTvIndex(), 1u);
    EXPECT_EQ(ORXDB_GetCurrentProgNo(), 2u);
    // 2 is also what ORXDB_ResetPasswordStatus stores: no PIN has been given for the service just
    // started.
    EXPECT_EQ(ORXDB_GetPasswordStatus(), 2u);
}

TEST_F(SwitchingTest, CollectionRestartsOnTheFirstSwitchAndOnAnotherCarrierOnly) {
    // The counter is read after SetUp's scan, so the later comparisons count connects made by the
    // switches alone.
    const u32 connects = ORXSIM_TunerConnectCount();
    ASSERT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 0, 0), 0);
    // Nothing is running yet, so a start comes without a stop. PMT 257 belongs to programme 1, as
    // 260 below belongs to programme 4.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start 0 257 0 1", "event 18"}));
    EXPECT_EQ(ui1IsFirstSwitch, 0);
    gCalls.clear();
    ASSERT_EQ(Switch(ORXDB_SWITCH_NEXT), 0);
    // Programme 2 shares transponder 0 with programme 1, so the collection keeps running and the
    // notification is the one call.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"event 18"}));
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects);
    gCalls.clear();
    ASSERT_EQ(Switch(ORXDB_SWITCH_NEXT), 0);   // service 4 on the other carrier
    // The old collection is stopped before the new one starts with the PMT and transponder of the
    // new carrier. The notification comes last, once the switch is done.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop 0 0", "nit 1", "start 0 260 1 1", "event 18"}));
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects + 1);
    ORXSIM_TunerConnect connect;
    ASSERT_EQ(ORXSIM_TunerLastConnect(&connect), 1);
    EXPECT_EQ(connect.ui4FreqKhz, 314000u);
    EXPECT_EQ(ORXDB_GetCurrentTransponderID(), 1u);
    EXPECT_EQ(ORXDB_GetLastTransponderID(), 1u);
    // Back from standby: the same carrier restarts collection once more.
    DBIF_StartDatabase();
    gCalls.clear();
    ASSERT_EQ(Switch(ORXDB_SWITCH_SAME), 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"event 18"}));   // the same service: no check
    ASSERT_EQ(Switch(ORXDB_SWITCH_LAST_WATCHED), 0);
    // Just the last call is pinned here. That the transponder check has run shows in the
    // first-switch flag, which is 0 again below.
    EXPECT_EQ(gCalls.back(), "event 18");
    EXPECT_EQ(ui1IsFirstSwitch, 0);
}

// With three TV services the indices run 0 to 2, so next from 2 gives 0 and previous from 0 gives
// 2.
TEST_F(SwitchingTest, NextAndPreviousWrapAndPassSkippedServices) {
    ORXDB_SetCurrentASLTvIndex(2);
    EXPECT_EQ(ORXDB_GetNextServiceIndex(0, 0), 0u);
    EXPECT_EQ(ORXDB_GetPreviousServiceIndex(0, 0), 1u);
    ORXDB_SetCurrentASLTvIndex(0);
    EXPECT_EQ(ORXDB_GetPreviousServiceIndex(0, 0), 2u);
    // 65535 stands for no index, and stepping on from it begins at the head of the list.
    EXPECT_EQ(ORXDB_GetNextAslIndexGivenIndex(65535, 0, 0), 0u);
    EXPECT_EQ(ORXDB_GetNextAslIndexGivenIndex(0, 1, 0), 0u);   // one radio service
    // The services from SetUp are dropped first, so the list built below holds the four favourites
    // alone.
    ForgetMemory();
    // Favourites 0..3 with 1 and 2 skipped.
    Store({{0, 1, 0, Net(1), 0, 1},
           {0, 2, 0, Net(2), ORXDB_SVC_FLAG_SKIPPED, 1},
           {0, 3, 0, Net(3), ORXDB_SVC_FLAG_SKIPPED, 1},
           {0, 4, 0, Net(4), 0, 1}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    // Build mode 1 makes the favourites the list that is stepped through.
    ASSERT_EQ(ORXDB_SetBuildMode(1, 1, 1, 0), 0);
    // Indices 1 and 2 carry the skip flag, so the step from 0 lands on 3, and the step back from 3
    // lands on 0.
    EXPECT_EQ(ORXDB_GetNextAslIndexGivenIndex(0, 0, 0), 3u);
    EXPECT_EQ(ORXDB_GetPreviousAslIndexByGivenIndex(3, 0, 0), 0u);
    EXPECT_EQ(ORXDB_GetNextAslIndexGivenIndex(0, 1, 0), 65535u);   // no radio favourite
}

// A request whose index cannot be resolved must be turned down before anything is touched:
// indices, collection, tuner and player all stay as they were.
TEST_F(SwitchingTest, UnresolvedIndicesChangeNothing) {
    const u32 connects = ORXSIM_TunerConnectCount();
    // Current and last get different values, so that a refused switch copying one over the other
    // would show.
    ORXDB_SetCurrentASLTvIndex(1);
    ORXDB_SetLastASLTVIndex(0);
    EXPECT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 0, 5), 1);
    EXPECT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 0, 3), 1);   // the TV part's count: one past its end
    EXPECT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 1, 1000), 1);
    // Indices count within the mode: the single radio service is index 0, so 1 is already too far.
    EXPECT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 1, 1), 1);   // past the radio part
    EXPECT_EQ(ORXDB_GetCurrentASLTvIndex(), 1u);
    EXPECT_EQ(ORXDB_GetLastASLTVIndex(), 0u);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(ORXSIM_TunerConnectCount(), connects);
    EXPECT_EQ(Player().ui4RunningChannels, 0u);
    EXPECT_EQ(DBIF_SwitchToService(nullptr), 2);
    ForgetMemory();
    // Without the database in memory the answer is 12, not the 1 of a bad index, so a caller can
    // tell the two apart.
    EXPECT_EQ(Switch(ORXDB_SWITCH_FIRST_AVAILABLE), 12);
    ORXDB_SwitchRequest request = {0, 2, 0, 0, 0, 0};
    EXPECT_EQ(ORXDBIF_GetNextServiceIndex(&request), 12u);
}

// The lock refuses the streams but not the selection. The order that works is a refused switch,
// then the PIN, then a switch to the same service.
TEST_F(SwitchingTest, LockedServiceAnswers13UntilThePinIsGiven) {
    ORXDB_ServiceInfo svc = Stored(1);
    svc.ui1Flags62 |= ORXDB_SVC_FLAG_LOCKED;
    ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, 1, &svc), 0);
    EXPECT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 0, 1), 13);
    EXPECT_EQ(Player().ui4RunningChannels, 0u);
    EXPECT_EQ(ORXDB_GetCurrentASLTvIndex(), 1u);   // the refused service is the watched one
    ORXDB_SetPasswordStatus(1);
    EXPECT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 0, 1), 13);   // a new switch forgets the PIN
    ORXDB_SetPasswordStatus(1);
    EXPECT_EQ(Switch(ORXDB_SWITCH_SAME), 0);
    EXPECT_EQ(Player().ui4VideoPid, 0x202u);
}

TEST_F(SwitchingTest, SwapToRadioAndBack) {
    ASSERT_EQ(Switch(ORXDB_SWITCH_SPECIFIC, 0, 1), 0);
    // Last is set apart from the current index 1, so the check after the way back can tell whether
    // the swaps overwrote it.
    ORXDB_SetLastASLTVIndex(0);
    // The request carries the mode being left: 0 goes from TV to radio, and 1 below goes back.
    ASSERT_EQ(Switch(ORXDB_SWITCH_TV_RADIO_SWAP, 0), 0);
    EXPECT_EQ(ORXDB_GetCurrentServiceMode(), 1u);
    EXPECT_EQ(ORXDB_GetCurrentWatchingASLIndex(), 0u);
    ORXSIM_AvplayState s = Player();
    EXPECT_EQ(s.ui4AudioPid, 0x303u);
    // A radio service runs the audio channel alone, unlike the TV service before it.
    EXPECT_EQ(s.ui4RunningChannels, (u32)HI_UNF_AVPLAY_CHN_AUD);
    ASSERT_EQ(Switch(ORXDB_SWITCH_TV_RADIO_SWAP, 1), 0);
    EXPECT_EQ(ORXDB_GetCurrentServiceMode(), 0u);
    // The TV index survived the time in radio mode, so the swap returns to the service watched
    // before it.
    EXPECT_EQ(ORXDB_GetCurrentASLTvIndex(), 1u);
    EXPECT_EQ(ORXDB_GetLastASLTVIndex(), 0u);
    EXPECT_EQ(ORXDB_GetLastWatchedServiceMode(), 0u);
}

// With no radio service stored the swap cannot resolve an index. Had the mode changed anyway, the
// box would be left in radio mode with an empty list.
TEST_F(SwitchingTest, FailedSwapKeepsTheMode) {
    ForgetMemory();
    Store({{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    EXPECT_EQ(Switch(ORXDB_SWITCH_TV_RADIO_SWAP, 0), 1);
    EXPECT_EQ(ORXDB_GetCurrentServiceMode(), 0u);
}

TEST_F(SwitchingTest, LookUpsByNumber) {
    u16 index = 0;
    ASSERT_EQ(ORXDB_GetASLIndexByProgramNumber(&index, 3, 1), 0);
    EXPECT_EQ(index, 0u);
    ASSERT_EQ(ORXDB_GetASLIndexByProgramNumber(&index, 1, 1), 0);
    // A programme missing from the mode still answers 0, with 65535 as the index, whereas
    // programme number 0 is refused with 1. Callers must look at both the result and the index.
    EXPECT_EQ(index, 65535u);
    EXPECT_EQ(ORXDB_GetASLIndexByProgramNumber(&index, 0, 1), 1);
    ASSERT_EQ(ORXDB_GetASLIndexByLCN(&index, 4, 0), 0);
    EXPECT_EQ(index, 2u);
    ASSERT_EQ(ORXDB_GetASLIndexByLCNWithoutMode(&index, 3), 0);
    // Without a mode the index counts over the whole list: three TV services come first, so the
    // radio service is 3 here but 0 in the look-up by mode.
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(ORXDB_GetASLIndexByLCNWithoutMode(&index, 9), 1);
    EXPECT_EQ(ORXDB_GetAudioStreamType(17), 11u);
    EXPECT_EQ(ORXDB_GetVideoStreamType(27), 1u);
}

TEST_F(SwitchingTest, QueryCallbackAnswers) {
    // 9 is a marker: it shows that query 7 leaves the answer alone and that query 6 really writes
    // its 0.
    u8 answer = 9;
    EXPECT_EQ(DBIF_USERQueryCallBack(5, 2, 0, nullptr), 5u);
    EXPECT_EQ(DBIF_USERQueryCallBack(5, 7, 0, &answer), 5u);
    EXPECT_EQ(answer, 9);
    EXPECT_EQ(DBIF_USERQueryCallBack(5, 5, 0, &answer), 5u);
    EXPECT_EQ(DBIF_USERQueryCallBack(5, 1, 0, &answer), 1u);
    EXPECT_EQ(DBIF_USERQueryCallBack(5, 6, 0, &answer), 5u);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(DBIF_GetLastBouquetIndexNAll(), 65535u);
    ForgetMemory();
    EXPECT_EQ(DBIF_StopDatabase(), 1u);
    // The flag is cleared by hand to show that, with the database forgotten, starting it does not
    // raise the flag again.
    ui1IsFirstSwitch = 0;
    DBIF_StartDatabase();
    EXPECT_EQ(ui1IsFirstSwitch, 0);
}

}  // namespace
