// The cable defaults' tuning record, the home-carrier test and the lock test on the home
// carrier; the scan: the NIT carrier walk as a table of crafted NITs, the progress figure, the
// end of a scan and of a scan screen closed from outside, the progress check of a carrier whose
// notice never comes, and the queue left at the end of a scan.
#include "app/scan_control.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bootprocess.h"
#include "app/db_callbacks.h"
#include "app/service_switching.h"
#include "app/user_dispatch.h"
#include "db/db_interface.h"
#include "db/db_manager.h"
#include "db/si_parse.h"
#include "db/user_db.h"
#include "gfx/app_services.h"
#include "gfx/gfx_layer.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sim_record.h"
#include "platform/os/memory.h"
#include "platform/os/queue.h"
#include "support/acquisition_env.h"
#include "support/box_harness.h"
#include "support/si_sections.h"
#include "support/ui_harness.h"
#include "si/table_requests.h"
#include "support/wait_until.h"
#include "platform/os/task.h"
#include "tools/sample_network.h"

namespace {

// The NIT walk waits 600 ms per carrier; a tenth of that here.
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "10", 0) == 0;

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

namespace {

// ---- the scan ----

// A cable delivery descriptor for `mhz` MHz, 6875 kS/s, modulation `qam` (3 is 64-QAM).
Bytes CableDr(u32 mhz, u8 qam = 3) {
    const u32 bcd = ((mhz / 1000) % 10) << 28 | ((mhz / 100) % 10) << 24 | ((mhz / 10) % 10) << 20 | (mhz % 10) << 16;
    return SiDescriptor(0x44, {(u8)(bcd >> 24), (u8)(bcd >> 16), (u8)(bcd >> 8), (u8)bcd, 0xFF, 0xF2, qam, 0x00, 0x68,
                               0x75, 0x05});
}

// One NIT entry: its frequency in MHz (0: no delivery descriptor) and 64-QAM or 256-QAM.
struct NitEntry {
    u32 mhz;
    u8 qam = 3;
};

constexpr u16 kCollectedTsId = 1;
constexpr u32 kParseInstance = 1;   // the collection of the box uses instance 0

// The NIT the start carrier's collection would have left: the carrier list as the database
// builds it from the sections (its own transport stream first in `entries` order).
void LeaveNit(const std::vector<NitEntry>& entries) {
    ORXDB_ResetTotalNIT();
    SiSectionSet sdt;
    const Bytes named = SiDescriptor(0x48, {0x01, 0x00, 0x01, 'A'});   // a TV service "A"
    const Bytes service = SiU16(1) + Bytes{0xFC, 0x80, (u8)named.size()} + named;
    sdt.sections = {SiSection(0x42, kCollectedTsId, 1, 0, 0, SiU16(1) + Bytes{0xFF} + service)};
    ORXDVBPSI_SectionList sdtList = sdt.list();
    ASSERT_EQ(ORXDB_ParseSDTData(kParseInstance, &sdtList), 0);
    std::vector<Bytes> sections;
    Bytes ts;
    u16 tsId = 100;
    for (size_t i = 0; i < entries.size(); ++i) {
        const NitEntry& e = entries[i];
        // The entry without a delivery descriptor is the collected stream's own.
        const u16 id = e.mhz == 0 ? kCollectedTsId : tsId++;
        ts = ts + SiU16(id) + SiU16(1) + SiLoop(e.mhz ? CableDr(e.mhz, e.qam) : Bytes{});
        if ((i + 1) % 20 == 0 || i + 1 == entries.size()) {
            sections.push_back(ts);
            ts = {};
        }
    }
    SiSectionSet nit;
    for (size_t n = 0; n < sections.size(); ++n) {
        nit.sections.push_back(
            SiSection(0x40, 1, 3, (u8)n, (u8)(sections.size() - 1), SiLoop({}) + SiLoop(sections[n])));
    }
    if (nit.sections.empty()) return;
    ORXDVBPSI_SectionList nitList = nit.list();
    ASSERT_EQ(ORXDB_ParseNITData(kParseInstance, &nitList), 0);
}

std::vector<u32> TunedKhz() {
    std::vector<u32> khz;
    for (const std::string& line : ORXSIM_RecordMatching("HI_UNF_TUNER_Connect")) {
        khz.push_back((u32)strtoul(line.c_str() + line.find(' ') + 1, nullptr, 10));
    }
    return khz;
}

// What the scan screen was told at the end of each scan (the failed flag), the carriers whose
// line it was asked to draw as the walk tuned them, and how often a carrier failed.
std::vector<u32> gEnds;
std::vector<u32> gDrawnCarriers;
u32 gFailedDrawn = 0;

// A box without screens in the UI task, a database instance with the application's callbacks
// (started once per program), and a cable of three carriers whose streams carry nothing: the
// collections they start report nothing within a test's time.
class ScanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/orxscanctlXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        FILE* f = fopen((dir_ + "/network.conf").c_str(), "w");
        fputs("306000 6875 64 none.ts\n314000 6875 64 none.ts\n322000 6875 64 none.ts\n", f);
        fclose(f);
    }
    static void TearDownTestSuite() {
        remove((dir_ + "/network.conf").c_str());
        rmdir(dir_.c_str());
    }
    void SetUp() override {
        ORXTEST_StartAcquisition(1.0);
        ASSERT_EQ(ORXSIM_NetworkLoad(dir_.c_str()), 0);
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        if (ORXDBMGR_ValidateInstanceHndl(gi4OpenHandl) != 0) {
            ORXDB_InitParams params = ORXDB_BuildInitParams(ORXFUN_DB_EpgUserCallBack, ORXFUN_DataBaseUserCallBack, nullptr);
            ASSERT_EQ(ORXDBIF_DBInit(&params), 0u);
            ASSERT_EQ(ORXDBIF_DBOpen(0, &gi4OpenHandl), 0u);
        }
        USERPROS_UpperCalls calls = {};
        calls.pfAutoScanDialogUIHandling = [](u32 failed) { gEnds.push_back(failed); };
        ORXFUN_RegisterDispatchCalls(&calls);
        ORXGFX_AppServices drawing = {};
        drawing.pfAutoScanDrawTuningParams = [](u32) {
            ORXFUN_CarrierInfo info;
            ORXFUN_GetCurrentLockedCarrierInfo(&info);
            gDrawnCarriers.push_back(info.ui4Frequency);
        };
        drawing.pfAutoScanUpdateTuningProgUIInfo = [] { ++gFailedDrawn; };
        ORXGFX_RegisterAppServices(&drawing);
        gEnds.clear();
        gDrawnCarriers.clear();
        gFailedDrawn = 0;
        // Away from the home carrier: the tuner does not connect again to the carrier it holds.
        ORXDEMOD_TuneParams away = {};
        away.ui4Frequency = 858000;
        away.ui4SymbolRate = 6875;
        away.ui4Modulation = ORXDEMOD_MOD_QAM64;
        ORXDEMOD_ManualScan(0, &away);
        ORXSIM_RecordClear();
    }
    void TearDown() override {
        if (ORXFUN_GetTuningStatus()) {
            ASSERT_TRUE(ORXTEST_RunInUi([] { ORXFUN_StopAutoScan(1); }));
        }
        // Nothing of the database's goes on into the next test: monitoring a collection started
        // would move the progress word that the next scan's check reads.
        ORXDBIF_StopCollectRequest(gi4OpenHandl);
        ORXDBIF_StopTsMonitoring(gi4OpenHandl);
        ORXDBMGR_StopBATMonitoring((u32)ORXDBMGR_GetIndexFromInstanceHndl(gi4OpenHandl));
        ORXDBIF_DBStop(gi4OpenHandl, 1);
        ORXTABLE_SetTimeoutDivisor(1);
        ORXDB_FreeRAMServiceStruct(kParseInstance);
        ORXDB_ResetTotalNIT();
        ORXFUN_RegisterDispatchCalls(nullptr);
        ORXGFX_RegisterAppServices(nullptr);
        ORXTEST_ResetUi();
        ORXTEST_TakeAppCalls();
    }
    static u32 InUi(const std::function<u32()>& step) {
        u32 rc = 0xFFFFu;
        EXPECT_TRUE(ORXTEST_RunInUi([&] { rc = step(); }));
        return rc;
    }
    static u32 StartHomeScan() { return InUi([] { return ORXFUN_StartAutoScan(nullptr); }); }
    static u32 NextCarrier() { return InUi([] { return ORXFUN_StartNITScan(nullptr); }); }
    static std::string dir_;
};
std::string ScanTest::dir_;

TEST_F(ScanTest, NitWalkTunesEachListedCarrierOnce) {
    std::vector<NitEntry> many;
    for (u32 i = 0; i < 60; ++i) many.push_back({400 + 8 * i});
    struct Case {
        const char* what;
        std::vector<NitEntry> nit;
        std::vector<u32> tuned;    // kHz, in order, after the start carrier
        u32 collections;           // NIT carriers whose collection started
        u32 failed;                // NIT carriers that did not lock
        std::vector<u32> ends;     // what the scan screen was told
    };
    const Case cases[] = {
        {"start carrier first", {{306}, {314}, {322}}, {314000, 322000}, 2, 0, {0}},
        {"start carrier last", {{314}, {322}, {306}}, {314000, 322000}, 2, 0, {0}},
        {"start carrier absent", {{314}, {322}}, {314000, 322000}, 2, 0, {0}},
        {"its own entry without a delivery descriptor", {{0}, {314}}, {314000}, 1, 0, {0}},
        {"the start frequency with another modulation", {{306, 5}, {322}}, {306000, 322000}, 1, 1, {0}},
        {"empty NIT: a failed scan", {}, {}, 0, 0, {1}},
        {"all failing still ends successfully", {{306}, {330}, {338}}, {330000, 338000}, 0, 2, {0}},
        {"over 50: the first 50", many, {}, 0, ORXDB_NIT_TS_MAX, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_EQ(StartHomeScan(), ORXFUN_SCAN_GOES_ON);
        ASSERT_EQ(TunedKhz(), std::vector<u32>{306000});
        LeaveNit(c.nit);
        ASSERT_EQ(ORXDB_GetTotalTsFromNIT(), std::min<size_t>(c.nit.size(), ORXDB_NIT_TS_MAX));
        ORXSIM_RecordClear();
        u32 collections = 0;
        for (int step = 0; step < 60 && ORXFUN_GetTuningStatus(); ++step) {
            if (NextCarrier() == ORXFUN_SCAN_GOES_ON && ORXFUN_GetTuningStatus()) ++collections;
        }
        EXPECT_EQ(ORXFUN_GetTuningStatus(), 0u) << "the walk ended";
        if (c.nit.size() > ORXDB_NIT_TS_MAX) {
            EXPECT_EQ(TunedKhz().size(), ORXDB_NIT_TS_MAX);
        } else {
            EXPECT_EQ(TunedKhz(), c.tuned);
            EXPECT_EQ(gDrawnCarriers, c.tuned) << "the carrier line shows each carrier tuned, never 0 kHz";
        }
        EXPECT_EQ(collections, c.collections);
        EXPECT_EQ(gFailedDrawn, c.failed);
        EXPECT_EQ(gEnds, c.ends);
    }
}

TEST_F(ScanTest, ProgressIsCarriersCollectedOverCarriersListed) {
    struct Case {
        std::vector<NitEntry> nit;
        u32 afterStart, afterOneMore;
    };
    const Case cases[] = {
        {{{306}, {314}, {322}}, 33, 66},
        {{{306}, {314}, {322}, {330}}, 25, 50},
        {{{314}}, 100, 100},   // the start carrier not listed: capped
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nit.size());
        TearDown();
        SetUp();
        ASSERT_EQ(StartHomeScan(), ORXFUN_SCAN_GOES_ON);
        LeaveNit(c.nit);
        EXPECT_EQ(ORXFUN_GetPercentageForTuningProgress(), c.afterStart);
        if (c.nit.empty()) continue;
        NextCarrier();
        EXPECT_EQ(ORXFUN_GetPercentageForTuningProgress(), c.afterOneMore);
    }
}

TEST_F(ScanTest, RefusedTunerEndsTheScanAtOnceAsFailed) {
    ORXSIM_TunerRefuseConnects(1);
    EXPECT_EQ(StartHomeScan(), ORXFUN_SCAN_ENDED);
    EXPECT_EQ(gEnds, std::vector<u32>{1});
    EXPECT_EQ(ORXFUN_GetTuningStatus(), 0u);
}

TEST_F(ScanTest, EndOfScanClearsTheStateAndThePinGiven) {
    for (u32 failed : {0u, 1u}) {
        SCOPED_TRACE(failed);
        IsAtuoScanInitiated = 1;
        ASSERT_EQ(StartHomeScan(), ORXFUN_SCAN_GOES_ON);
        ORXFUN_SetPassGivenStatusForLockedService(1);
        EXPECT_EQ(ORXFUN_GetNoOfCarriersCollected(), 1u);
        InUi([failed] {
            ORXFUN_StopAutoScan(failed);
            return 0u;
        });
        EXPECT_EQ(ORXFUN_GetTuningStatus(), 0u);
        EXPECT_EQ(IsAtuoScanInitiated, 0u);
        EXPECT_EQ(ORXFUN_GetNoOfCarriersCollected(), 0u);
        EXPECT_EQ(ORXFUN_GetPassGivenStatusForLockedService(), 0u);
        EXPECT_EQ(gEnds.back(), failed);
    }
}

TEST_F(ScanTest, CarrierNoticeIsTakenOncePerCollection) {
    ASSERT_EQ(StartHomeScan(), ORXFUN_SCAN_GOES_ON);
    ORXTEST_TakeAppCalls();
    ORXFUN_DataBaseUserCallBack(0, 2, 0, 0, 0, 0);
    ORXFUN_DataBaseUserCallBack(0, 2, 0, 0, 0, 0);   // late: a second walk must not follow
    ASSERT_TRUE(ORXTEST_SyncUi());
    std::vector<uintptr_t> notices;
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
        if (c.msg.msgClass == APPLCOM_CLASS_NOTIFY && c.msg.source == APPLCOM_SRC_SCAN) notices.push_back(c.msg.data0);
    }
    EXPECT_EQ(notices, std::vector<uintptr_t>{ORXFUN_SCAN_NOTICE_CARRIER_FAILED});
}

TEST_F(ScanTest, RefusedNitEndsTheScanThroughTheUiTask) {
    ASSERT_EQ(StartHomeScan(), ORXFUN_SCAN_GOES_ON);
    ORXTEST_TakeAppCalls();
    ORXFUN_DataBaseUserCallBack(0, 13, 0, 0, 0, 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_TRUE(gEnds.empty()) << "the database task ends nothing itself";
    bool notice = false;
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
        notice |= c.msg.msgClass == APPLCOM_CLASS_NOTIFY && c.msg.source == APPLCOM_SRC_SCAN && c.msg.code == 0 &&
                  c.msg.data0 == ORXFUN_SCAN_NOTICE_REFUSED;
    }
    EXPECT_TRUE(notice);
}

// A carrier's notice lost to a full UI queue: the progress check fails the carrier once its
// collection has stood still for the sum of the collection's time-outs (a quarter of them
// here), and a notice arriving after that is dropped.
TEST_F(ScanTest, ACarrierWhoseNoticeIsLostIsFailedOnceAndALateNoticeDropped) {
    ORXTABLE_SetTimeoutDivisor(4);
    ASSERT_EQ(StartHomeScan(), ORXFUN_SCAN_GOES_ON);
    // Nothing more from the collection (its carrier sends nothing, and the stop is taken after
    // the start however the database's tasks meet them): the notice below is its last word.
    ORXDBIF_StopCollectRequest(gi4OpenHandl);
    // The UI task held inside a call, so that nothing leaves its queue once the queue is full.
    std::atomic<bool> entered{false}, release{false};
    ORXTEST_PostToUi([&entered, &release] {
        entered = true;
        ORXTEST_WaitUntil([&release] { return release.load(); }, std::chrono::seconds(60));
    });
    ASSERT_TRUE(ORXTEST_WaitUntil([&entered] { return entered.load(); }, std::chrono::seconds(10)));
    int queued = 0;
    while (queued < 100 && ORXTEST_PostMsg(ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_APPL)) == 0) ++queued;
    ORXFUN_DataBaseUserCallBack(0, 2, 0, 0, 0, 0);
    release = true;
    ASSERT_LT(queued, 100) << "the UI task's queue fills";
    ASSERT_TRUE(ORXTEST_SyncUi());
    ORXTEST_TakeAppCalls();
    u32 answer = 0;
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return (answer = InUi(ORXFUN_CheckScanCarrierProgress)) != 0; },
                                  std::chrono::seconds(30)));
    EXPECT_EQ(answer, ORXFUN_SCAN_NOTICE_CARRIER_FAILED);
    EXPECT_EQ(InUi(ORXFUN_CheckScanCarrierProgress), 0u) << "failed once";
    ORXFUN_DataBaseUserCallBack(0, 2, 0, 0, 0, 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) EXPECT_NE(c.msg.source, APPLCOM_SRC_SCAN);
}

TEST_F(ScanTest, ScreenClosedFromOutsideEndsTheScanAndSavesWhatWasStored) {
    ASSERT_EQ(StartHomeScan(), ORXFUN_SCAN_GOES_ON);
    IsAtuoScanInitiated = 1;
    ORXFUN_SetPassGivenStatusForLockedService(1);
    InUi([] {
        ORXFUN_AutoScanDialogExitHandling();
        return 0u;
    });
    EXPECT_EQ(ORXFUN_GetTuningStatus(), 0u);
    EXPECT_EQ(IsAtuoScanInitiated, 0u) << "digits are taken again";
    EXPECT_EQ(ORXFUN_GetPassGivenStatusForLockedService(), 0u);
    EXPECT_TRUE(gEnds.empty()) << "the screen is already gone";
    // Nothing runs any more: a second exit does nothing.
    InUi([] {
        ORXFUN_AutoScanDialogExitHandling();
        return 0u;
    });
    EXPECT_TRUE(gEnds.empty());
}

TEST_F(ScanTest, EndOfScanQueueKeepsTimerActionsAndPvrNoticesOnly) {
    ORXOS_PartitionStatus before = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &before);
    std::vector<APPLCOM_Msg> queued = {
        ORXTEST_Msg(APPLCOM_CLASS_KEY_DOWN, 14, APPLCOM_SRC_RCU),
        ORXTEST_Msg(APPLCOM_CLASS_DLG_TIMER, 0, 0),
        ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB, (uintptr_t)ORXAPP_MemAlloc(16)),   // a timer action
        ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_STATUS, (uintptr_t)ORXAPP_MemAlloc(28)),
        ORXTEST_Msg(APPLCOM_CLASS_EXCEPTION, 15, APPLCOM_SRC_DB, (uintptr_t)ORXAPP_MemAlloc(4)),
        ORXTEST_Msg(APPLCOM_CLASS_EXCEPTION, 257, APPLCOM_SRC_PVR),
    };
    ORXTEST_TakeAppCalls();
    // The UI task drains its own queue while the messages wait in it.
    ASSERT_TRUE(ORXTEST_RunInUi([&] {
        for (const APPLCOM_Msg& m : queued) APPLCOM_SendMsgToUserProcess(&m);
        ORXFUN_DiscardQueuedMessagesAtEndOfScan();
    }));
    ASSERT_TRUE(ORXTEST_SyncUi());
    std::vector<std::pair<u32, u16>> reached;
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
        if (!c.exception) reached.emplace_back(c.msg.msgClass, c.msg.source);
        if (c.exception && c.msg.source == APPLCOM_SRC_PVR) reached.emplace_back(c.msg.msgClass, c.msg.source);
    }
    const std::vector<std::pair<u32, u16>> expected = {{APPLCOM_CLASS_NOTIFY, APPLCOM_SRC_DB},
                                                       {APPLCOM_CLASS_EXCEPTION, APPLCOM_SRC_PVR},
                                                       {APPLCOM_CLASS_EXCEPTION, APPLCOM_SRC_PVR}};
    EXPECT_EQ(reached, expected) << "the wake-up action and the PVR notice (both callbacks see class 8)";
    ORXOS_PartitionStatus after = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &after);
    EXPECT_EQ(after.ui4Free, before.ui4Free) << "every payload released once";
}

}  // namespace

// ---- the scan on the whole box ----

namespace {

const auto kBoxBound = std::chrono::seconds(90);

// A program's standard output (the box tools write their findings there).
std::string RunTool(const char* tool, const std::string& arg, int* status) {
    const std::string path = ORXTEST_ToolPath(tool);
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(path.c_str(), path.c_str(), arg.c_str(), (char*)nullptr);
        _exit(126);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, (size_t)got);
    close(fds[0]);
    int how = 0;
    waitpid(pid, &how, 0);
    *status = WIFEXITED(how) ? WEXITSTATUS(how) : -1;
    return out;
}

struct StoredList {
    std::set<u32> transponders;                  // kHz
    std::map<std::string, u32> channelNumbers;   // service name -> its number
    std::string nitVersion;
    int status = -1;
};

// What orxadb reads from the box's database partition.
StoredList ReadAdb(const ORXTEST_Box& box) {
    StoredList stored;
    std::istringstream in(RunTool("orxadb", box.HostPath("/flash/adb"), &stored.status));
    for (std::string line; std::getline(in, line);) {
        unsigned n = 0, khz = 0, lcn = 0;
        char name[64] = "";
        if (sscanf(line.c_str(), "transponder %u: %u kHz", &n, &khz) == 2) stored.transponders.insert(khz);
        if (sscanf(line.c_str(), "service %u: \"%63[^\"]\" tp %*u prog %*u lcn %u", &n, name, &lcn) == 3) {
            stored.channelNumbers[name] = lcn;
        }
        const size_t at = line.find("nit version ");
        if (line.rfind("settings:", 0) == 0 && at != std::string::npos) {
            stored.nitVersion = line.substr(at + 12, line.find(',', at) - at - 12);
        }
    }
    return stored;
}

// The services of the sample network's carriers other than `missingKhz` with their numbers: the
// network's own, and for a service it gives none its service id, since this box takes channel
// numbers from service ids (the database's init record), so none is left for 1001 and 2001.
std::map<std::string, u32> ExpectedNumbers(u32 missingKhz) {
    std::map<std::string, u32> numbers;
    for (const orxnet::Carrier& c : orxnet::kCarriers) {
        if (c.freqKhz == missingKhz) continue;
        for (const orxnet::Service& s : c.services) numbers[s.name] = s.id;
    }
    return numbers;
}

std::set<u32> ExpectedCarriers(u32 missingKhz) {
    std::set<u32> khz;
    for (const orxnet::Carrier& c : orxnet::kCarriers) {
        if (c.freqKhz != missingKhz) khz.insert(c.freqKhz);
    }
    return khz;
}

bool PlaysOrvexOne(const ORXTEST_Box& box) {
    char av[32];
    snprintf(av, sizeof av, "0x%x/0x%x", (unsigned)orxnet::VideoPid(0), (unsigned)orxnet::AudioPid(0));
    return box.StateWord("av") == av;
}

// The sample network in a folder of its own, without the carrier of `missingKhz`.
std::string NetworkWithout(u32 missingKhz) {
    char dir[] = "/tmp/orxscan-boxnetXXXXXX";
    if (!mkdtemp(dir)) return "";
    const std::string sample = ORXTEST_SampleNetworkDir();
    std::ifstream in(sample + "/network.conf");
    std::ofstream out(std::string(dir) + "/network.conf");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || strtoul(line.c_str(), nullptr, 10) == missingKhz) continue;
        std::istringstream f(line);
        std::string freq, rate, qam, file, rest;
        f >> freq >> rate >> qam >> file;
        std::getline(f, rest);
        out << freq << " " << rate << " " << qam << " " << sample << "/" << file << rest << "\n";
    }
    return dir;
}

class ScanBoxTest : public ::testing::Test {
protected:
    void TearDown() override {
        box_.reset();
        if (!network_.empty()) std::filesystem::remove_all(network_);
    }
    void StartEmpty(const std::string& network = "") {
        ORXTEST_BoxOptions options;
        options.network = network;
        // The real waits: the boot's lock test and the walk's 600 ms must outlast the tuner's lock.
        options.timescale = 1;
        box_.reset(new ORXTEST_Box(options));
        std::string why;
        ASSERT_TRUE(box_->Start(&why)) << why;
    }
    void WaitOrvexOne() {
        ASSERT_TRUE(ORXTEST_WaitUntil([this] { return PlaysOrvexOne(*box_); }, kBoxBound))
            << box_->State() << "\n" << box_->Log();
    }
    std::unique_ptr<ORXTEST_Box> box_;
    std::string network_;
};

TEST_F(ScanBoxTest, FirstStartScansTheNetworkAndPlaysTheHomeChannel) {
    ASSERT_NO_FATAL_FAILURE(StartEmpty());
    ASSERT_NO_FATAL_FAILURE(WaitOrvexOne());
    const StoredList stored = ReadAdb(*box_);
    EXPECT_EQ(stored.status, 0) << "no list damaged";
    EXPECT_EQ(stored.transponders, ExpectedCarriers(0));
    EXPECT_EQ(stored.channelNumbers, ExpectedNumbers(0));
    EXPECT_EQ(stored.nitVersion, "1") << "the network's NIT version";
    EXPECT_EQ(box_->TraceCount("scan: ended, 3 carriers collected, 0 failed\n"), 1u) << box_->Log();
    EXPECT_TRUE(ORXTEST_WaitUntil([this] { return box_->PoolBlocks(9) == 0; }, kBoxBound)) << box_->Pools();
}

TEST_F(ScanBoxTest, ACarrierMissingFromTheCableFailsAloneAndTheScanIsStored) {
    network_ = NetworkWithout(322000);
    ASSERT_FALSE(network_.empty());
    ASSERT_NO_FATAL_FAILURE(StartEmpty(network_));
    ASSERT_NO_FATAL_FAILURE(WaitOrvexOne());
    EXPECT_EQ(box_->TraceCount("scan: carrier 322000 kHz failed"), 1u) << box_->Log();
    EXPECT_EQ(box_->TraceCount("scan: ended, 2 carriers collected, 1 failed\n"), 1u) << "a success";
    const StoredList stored = ReadAdb(*box_);
    EXPECT_EQ(stored.status, 0);
    EXPECT_EQ(stored.transponders, ExpectedCarriers(322000));
    EXPECT_EQ(stored.channelNumbers, ExpectedNumbers(322000)) << "its services absent, the others all there";
}

TEST_F(ScanBoxTest, KeysDuringTheScanChangeNothingAndLeaveNoPayload) {
    ASSERT_NO_FATAL_FAILURE(StartEmpty());
    ASSERT_TRUE(box_->WaitTrace("scan: NIT scan from 306000 kHz", kBoxBound)) << box_->Log();
    for (int round = 0; round < 5; ++round) {
        for (const char* key : {"1", "OK", "MENU", "CH_UP", "BACK", "EXIT", "VOL_UP", "INFO", "9"}) box_->Key(key);
    }
    ASSERT_NO_FATAL_FAILURE(WaitOrvexOne());
    EXPECT_EQ(ReadAdb(*box_).channelNumbers, ExpectedNumbers(0));
    EXPECT_TRUE(ORXTEST_WaitUntil([this] { return box_->PoolBlocks(9) == 0; }, kBoxBound)) << box_->Pools();
}

TEST_F(ScanBoxTest, PowerCutWhileSavingLeavesValidListsOrAScanAgain) {
    ASSERT_NO_FATAL_FAILURE(StartEmpty());
    ASSERT_TRUE(box_->WaitTrace("scan: saving", kBoxBound)) << box_->Log();
    box_->PowerCut();
    EXPECT_NE(ReadAdb(*box_).status, -1);
    std::string why;
    ASSERT_TRUE(box_->Start(&why)) << why;
    ASSERT_NO_FATAL_FAILURE(WaitOrvexOne());
    const StoredList stored = ReadAdb(*box_);
    EXPECT_EQ(stored.status, 0) << "no list damaged";
    EXPECT_EQ(stored.channelNumbers, ExpectedNumbers(0));
}

}  // namespace
