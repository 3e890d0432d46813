// The database's callbacks as the notices they post (event -> class, code, source, data, aux)
// with a scan screen on top or not, the bouquet id copies and the EPG's extended-text buffer,
// and the dynamic service updates applied in the UI task (the watched service kept, gone,
// during a playback, and with SDT monitoring off).
#include "app/db_callbacks.h"

#include <string.h>

#include <string>
#include <vector>

#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/switch_fixture.h"
#include "app/user_dispatch.h"
#include "db/db_manager.h"
#include "gfx/dialog_ids.h"
#include "platform/chipsim/sim_record.h"
#include "platform/os/memory.h"
#include "tests/gfx/control_fixture.h"

namespace {

// Free space of the application pool, compared before and after each test to find blocks that were
// not returned.
u32 FreeInApplPool() {
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &st);
    return st.ui4Free;
}

// What reached the application from the database callback, in order: a class-8 notice as the
// exception callback sees it first, the others as the user-process callback gets them.
std::vector<APPLCOM_Msg> Posted() {
    // Waits for the UI task first; otherwise a notice still in its queue would look as if it had
    // not been posted.
    EXPECT_TRUE(ORXTEST_SyncUi());
    std::vector<APPLCOM_Msg> got;
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
        // A class-8 notice can show up in both callbacks. Its second appearance is dropped here,
        // so one post counts as one entry and the tests can expect a size of exactly 1.
        const bool first = c.exception || c.msg.msgClass != APPLCOM_CLASS_EXCEPTION;
        if (first && (c.msg.source == APPLCOM_SRC_DB || c.msg.source == APPLCOM_SRC_SCAN)) got.push_back(c.msg);
    }
    return got;
}

class DbCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        ORXTEST_TakeAppCalls();
        // Measured after the reset, so blocks held by screens from an earlier test do not distort
        // the figure.
        baseline_ = FreeInApplPool();
    }
    void TearDown() override {
        // Screens are closed before measuring, so what is still missing from the pool was left by
        // the notices or their copied data.
        ORXTEST_ResetUi();
        EXPECT_EQ(FreeInApplPool(), baseline_) << "application pool blocks left behind";
    }
    static void OpenOnTop(u16 top) {
        if (top != ORXGFX_NO_DLG_ID) {
            ASSERT_TRUE(ORXTEST_RunInUi([top] { ORXTEST_OpenDialog(top); }));
        }
    }
    u32 baseline_ = 0;
};

TEST_F(DbCallbackTest, EventsBecomeNoticesUnlessAScanScreenIsOnTop) {
    // The packed word is 0x1FF10103. The download row passes it as word5 and expects it back
    // unchanged in data0, with the event's data and count moved to data1 and data2.
    const u32 offer = (0x1FF1u << 16) | (1u << 8) | 3u;
    // The fields up to top are the input: the callback's arguments and the dialog opened first.
    // From posted on they are the expected notice, and where posted is false the rest is not
    // looked at.
    struct Row {
        const char* what;
        u32 event;
        uintptr_t data;
        u32 count, word5, word6;
        u16 top;
        bool posted;
        u32 code;
        uintptr_t data0, data1, data2;
        u16 aux;
    };
    // The mapping differs by event. Event 6 with data 2 arrives as code 5 with data1 = 2, while
    // event 10 ignores its data of 4 and carries word6 in data1 and word5 (7) in aux.
    const Row rows[] = {
        {"services added", 5, 3, 0, 0, 0, ORXGFX_NO_DLG_ID, true, 5, 0, 3, 0, 0},
        {"services removed are the same notice", 6, 2, 0, 0, 0, ORXGFX_NO_DLG_ID, true, 5, 0, 2, 0, 0},
        {"not over the manual scan", 5, 3, 0, 0, 0, ORXDLG_MANUAL_SCAN, false, 0, 0, 0, 0, 0},
        {"not over the automatic scan", 6, 3, 0, 0, 0, ORXDLG_AUTO_SCAN, false, 0, 0, 0, 0, 0},
        {"the watched service changed", 10, 4, 0, 7, 1, ORXGFX_NO_DLG_ID, true, 10, 0, 1, 0, 7},
        {"the watched service, scan on top", 10, 4, 0, 7, 1, ORXDLG_AUTO_SCAN, false, 0, 0, 0, 0, 0},
        {"a download, whatever is on top", 12, 314000, 6875, offer, 0, ORXDLG_AUTO_SCAN, true, 12, offer, 314000, 6875, 0},
        {"another change", 17, 0, 0, 0, 0, ORXGFX_NO_DLG_ID, true, 17, 0, 0, 0, 0},
        {"another change, manual scan on top", 17, 0, 0, 0, 0, ORXDLG_MANUAL_SCAN, false, 0, 0, 0, 0, 0},
        {"a service's own change asks nothing", 9, 1, 2, 0, 0, ORXGFX_NO_DLG_ID, false, 0, 0, 0, 0, 0},
        {"database empty asks nothing", 14, 0, 0, 0, 0, ORXGFX_NO_DLG_ID, false, 0, 0, 0, 0, 0},
        {"a carrier notice without a scan", 1, 0, 0, 0, 0, ORXGFX_NO_DLG_ID, false, 0, 0, 0, 0, 0},
        {"a refused NIT without a scan", 13, 0, 0, 0, 0, ORXGFX_NO_DLG_ID, false, 0, 0, 0, 0, 0},
        {"an unknown event", 40, 0, 0, 0, 0, ORXGFX_NO_DLG_ID, false, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ORXTEST_ResetUi();
        OpenOnTop(r.top);
        // Opening the dialog may itself cause application calls, so they are discarded before the
        // callback under test runs.
        ORXTEST_TakeAppCalls();
        // The callback returns 0 for each row, the unknown event included, so its result does not
        // tell whether a notice was posted.
        EXPECT_EQ(ORXFUN_DataBaseUserCallBack(0, r.event, r.data, r.count, r.word5, r.word6), 0);
        const std::vector<APPLCOM_Msg> got = Posted();
        if (!r.posted) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].msgClass, (u32)APPLCOM_CLASS_EXCEPTION);
        EXPECT_EQ(got[0].source, APPLCOM_SRC_DB);
        EXPECT_EQ(got[0].code, r.code);
        EXPECT_EQ(got[0].data0, r.data0);
        EXPECT_EQ(got[0].data1, r.data1);
        EXPECT_EQ(got[0].data2, r.data2);
        EXPECT_EQ(got[0].aux, r.aux);
    }
}

TEST_F(DbCallbackTest, BouquetIdsTravelAsACopyOrNotAtAll) {
    const u16 ids[] = {3, 9};
    for (u32 event : {15u, 16u}) {
        SCOPED_TRACE(event);
        ORXFUN_DataBaseUserCallBack(0, event, reinterpret_cast<uintptr_t>(ids), 2, 0, 0);
        const std::vector<APPLCOM_Msg> got = Posted();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].code, event);
        // The pointer is compared but not read: the UI task has already handled the notice by now,
        // and the copy may have been given back to the pool.
        EXPECT_NE(got[0].data0, reinterpret_cast<uintptr_t>(ids)) << "a copy, not the database's own list";
        EXPECT_NE(got[0].data0, 0u);
        EXPECT_EQ(got[0].aux, 2);
    }
    // With the application pool exhausted the notice goes without a list.
    std::vector<void*> held;
    // Large blocks use up most of the pool quickly, then 2-byte ones fill the remaining gaps, so
    // not even the 4 bytes for two ids can be found.
    for (void* b; (b = ORXAPP_MemAlloc(1024)) != nullptr;) held.push_back(b);
    for (void* b; (b = ORXAPP_MemAlloc(2)) != nullptr;) held.push_back(b);
    ORXFUN_DataBaseUserCallBack(0, 15, reinterpret_cast<uintptr_t>(ids), 2, 0, 0);
    for (void* b : held) ORXAPP_MemFree(b);
    const std::vector<APPLCOM_Msg> got = Posted();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data0, 0u);
    // The count drops to 0 along with the pointer, so a receiver does not try to read two ids from
    // a null list.
    EXPECT_EQ(got[0].aux, 0);
}

TEST_F(DbCallbackTest, EpgEventsAndTheOneExtendedText) {
    for (u32 event : {1u, 2u, 3u}) {
        // Events 1 to 3 share one notice with code 0: the event number moves to data0 and the
        // first argument after it to aux.
        EXPECT_EQ(ORXFUN_DB_EpgUserCallBack(0, event, 0x1234, 0, 0, nullptr), 0);
        const std::vector<APPLCOM_Msg> got = Posted();
        ASSERT_EQ(got.size(), 1u) << event;
        EXPECT_EQ(got[0].msgClass, (u32)APPLCOM_CLASS_NOTIFY);
        EXPECT_EQ(got[0].code, 0u);
        EXPECT_EQ(got[0].data0, event);
        EXPECT_EQ(got[0].aux, 0x1234);
    }
    EXPECT_EQ(ORXFUN_DB_EpgUserCallBack(0, 6, 1, 0, 0, nullptr), ORXFUN_EPG_UNKNOWN_EVENT);
    EXPECT_TRUE(Posted().empty());

    const char first[] = "first extended text";
    const char second[] = "second";
    ORXFUN_DB_EpgUserCallBack(0, 4, 0x55, 0x66, sizeof first, first);
    // Sent before anything frees the first text. The single buffer is occupied, so this one
    // neither replaces it nor posts a notice.
    ORXFUN_DB_EpgUserCallBack(0, 4, 0x77, 0x88, sizeof second, second);
    const std::vector<APPLCOM_Msg> got = Posted();
    ASSERT_EQ(got.size(), 1u) << "a second text while one is held is not taken";
    EXPECT_EQ(got[0].data0, 4u);
    EXPECT_EQ(got[0].aux, 0x55);
    ASSERT_NE(ORXFUN_GetExtEvtInfo(), nullptr);
    // The length is the full byte count given to the callback, here 20 with the terminating zero.
    EXPECT_EQ(ORXFUN_GetExtEvtInfoLength(), sizeof first);
    EXPECT_EQ(memcmp(ORXFUN_GetExtEvtInfo(), first, sizeof first), 0);
    ORXFUN_FreeExtEvtGlobalMemory();
    EXPECT_EQ(ORXFUN_GetExtEvtInfo(), nullptr);
    // An empty text is never taken.
    ORXFUN_DB_EpgUserCallBack(0, 4, 0x55, 0x66, 0, first);
    // The buffer was freed just before, so the refusal comes from the zero length and not from a
    // text still being held.
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(ORXFUN_GetExtEvtInfo(), nullptr);
}

// The updates on the small database of the switching tests: services 1, 2 (TV) and 3 (radio)
// on the home carrier, 4 on the other one; service 2 is watched.
class DynamicUpdateTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        gOpened.clear();
        USERPROS_UpperCalls calls = {};
        // A lambda without captures is needed for a plain function pointer, which is why the
        // requests are collected in a static member. A null parameter block is recorded as an
        // all-zero entry.
        calls.pfAutoScanDialog = [](const ORXAPP_AutoScanParams* p) {
            gOpened.push_back(p ? *p : ORXAPP_AutoScanParams{});
            return 0u;
        };
        ORXFUN_RegisterDispatchCalls(&calls);
        savedSdtMonitoring_ = gstCntlStruct.stShared.ui4SdtMonitoring;
        gstCntlStruct.stShared.ui4SdtMonitoring = 1;
        StoreFour();
        ASSERT_EQ(ORXFUN_ServiceSwitchHandling(1, ORXDB_SWITCH_SPECIFIC, 1), 0);
        // Makes 0x202, the video PID of service 2, the known starting point: a test that finds it
        // later knows the watched service is still playing.
        ASSERT_EQ(PlayingVideoPid(), 0x202u);
    }
    void TearDown() override {
        // An applied update can leave a delayed flash write pending. The timer is stopped and the
        // marker cleared so that it does not reach into the next test.
        ORXGEN_StopFlashWriteTimerForDynamicServiceUpdate();
        ORXGEN_SetFlashWriteMarkerForDynamicUpdationChange(0);
        gstCntlStruct.stShared.ui4SdtMonitoring = savedSdtMonitoring_;   // the program's database keeps its own
        ORXFUN_RegisterDispatchCalls(nullptr);
        ORXTEST_ResetUi();
        SwitchTest::TearDown();
    }
    static void Apply(u32 code, uintptr_t data1) {
        APPLCOM_Msg msg = ORXTEST_Msg(APPLCOM_CLASS_EXCEPTION, code, APPLCOM_SRC_DB);
        msg.data1 = data1;
        // Runs the handler in the UI task and waits for it, so the message can live on this stack
        // and the results can be checked straight after.
        ASSERT_TRUE(ORXTEST_RunInUi([&] { ORXFUN_DynamicServiceUpdateHandling(&msg); }));
    }
    static std::vector<ORXAPP_AutoScanParams> gOpened;
    u32 savedSdtMonitoring_ = 0;
};
std::vector<ORXAPP_AutoScanParams> DynamicUpdateTest::gOpened;

TEST_F(DynamicUpdateTest, ServiceListChangeFollowsTheWatchedService) {
    struct Case {
        const char* what;
        std::vector<NavService> stored;   // the carrier's services after the change
        bool playing;
        u32 videoPid;                      // what plays after the update
    };
    // Service 2 was watched at index 1. In the first case the new service 5 pushes it to index 2
    // and it plays on; in the second it is missing, so service 1 with PID 0x201 takes over. The
    // third stores the same list as the second, yet 0x202 stays because a playback is running.
    const Case cases[] = {
        {"kept under a new index", {{0, 5, 0, Net(1)}, {0, 1, 0, Net(2)}, {0, 2, 0, Net(3)}}, false, 0x202},
        {"gone: the first available", {{0, 1, 0, Net(1)}, {0, 3, 1, Net(3)}}, false, 0x201},
        {"during a playback nothing switches", {{0, 1, 0, Net(1)}, {0, 3, 1, Net(3)}}, true, 0x202},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs the original four services and service 2 playing again. Tearing down
        // before setting up keeps the calls paired with those the test framework makes around the
        // whole test.
        TearDown();
        SetUp();
        // The new list is stored before the notice is applied, because the handler finds the
        // database already changed and has to look for the watched service in it.
        clear_tsdb();
        Store(c.stored);
        gFakePvr.playing = c.playing ? 1 : 0;
        Apply(ORXFUN_DB_NOTICE_SERVICE_LIST, 0);
        EXPECT_EQ(PlayingVideoPid(), c.videoPid);
        EXPECT_EQ(ORXGEN_GetFlashWriteMarkerForDynamicUpdationChange(), 1u) << "saved later";
        EXPECT_TRUE(gOpened.empty());
    }
}

TEST_F(DynamicUpdateTest, WithoutSdtMonitoringTheCarrierIsScannedAgain) {
    // Set after SetUp, which turns monitoring on; TearDown restores the saved value.
    gstCntlStruct.stShared.ui4SdtMonitoring = 0;
    Apply(ORXFUN_DB_NOTICE_SERVICE_LIST, 1);
    // Stops the test when no scan was requested, since the next line reads the first entry.
    ASSERT_EQ(gOpened.size(), 1u);
    const ORXAPP_AutoScanParams& p = gOpened[0];
    EXPECT_EQ(p.ui4NITMode, 0u) << "that carrier alone";
    EXPECT_EQ(p.ui4UseDefaults, 0u);
    EXPECT_EQ(p.ui4Frequency, 314000u);
    EXPECT_EQ(p.ui4SymbolRate, 6875u);
    EXPECT_EQ(p.ui4Modulation, 7u);
    EXPECT_EQ(ORXGEN_GetFlashWriteMarkerForDynamicUpdationChange(), 0u) << "the scan saves, not the update";
}

TEST_F(DynamicUpdateTest, WatchedServiceChangeRetunesOnlyWhenAsked) {
    for (uintptr_t retune : {uintptr_t{0}, uintptr_t{1}}) {
        SCOPED_TRACE(retune);
        // The record keeps counting across calls and SetUp has already started playback, so only
        // growth beyond this figure shows a retune.
        const u32 starts = ORXSIM_RecordCount("HI_UNF_AVPLAY_Start");
        Apply(ORXFUN_DB_NOTICE_WATCHED_SERVICE, retune);
        EXPECT_EQ(ORXSIM_RecordCount("HI_UNF_AVPLAY_Start") > starts, retune == 1);
        // The PID is the same in both rounds: a retune restarts the watched service and does not
        // move to another.
        EXPECT_EQ(PlayingVideoPid(), 0x202u);
    }
}

}  // namespace
