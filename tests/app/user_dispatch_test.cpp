// The user-process dispatch and the exception callback: rows of the key table with the PVR
// rule and the database state that decide them, the class-and-source match, the exception
// callback's re-posts, the payloads neither callback frees, and the checked download offer.
#include "app/user_dispatch.h"

#include <string>
#include <vector>

#include "app/forced_download.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/switch_fixture.h"
#include "db/db_manager.h"
#include "db/user_settings.h"
#include "gfx/dialog_ids.h"
#include "platform/hal/key_table.h"
#include "platform/os/memory.h"
#include "support/box_harness.h"
#include "tests/gfx/control_fixture.h"

namespace {

// What the dispatch opened or handed on, in order.
std::vector<std::string> gOpened;
// The fake confirm dialog returns this value: 1 stands for YES and 0 for NO. SetUp puts it back to
// 1.
u32 gConfirmAnswer = 1;
struct Download {
    u32 freq, rate, mod, pid;
};
// Requests that reached the registered download call, with the fields in the order of its
// arguments.
std::vector<Download> gDownloads;

void Opened(const std::string& what) { gOpened.push_back(what); }
// Numbers are logged in decimal, so the expected strings hold key codes such as 53 for the digit 5
// and 141 for CH+.
std::string Num(u32 v) { return std::to_string(v); }

// Each fake screen appends one line with its name and arguments and returns at once, so a test can
// compare what opened, with which values and in which order. The lambdas capture nothing because
// they must convert to plain function pointers; that is why the log is a global.
USERPROS_UpperCalls FakeScreens() {
    USERPROS_UpperCalls s = {};
    s.pfChanListDialog = [](u32 fav) { Opened("chanlist " + Num(fav)); return 0u; };
    s.pfDirEntryDialog = [](const ORXGFX_Rect*, u32 key, u32 close, u32 sw) {
        Opened("direntry " + Num(key) + " " + Num(close) + " " + Num(sw));
        return 0u;
    };
    s.pfChanBanDialog = [](u32 key, u32 flag) { Opened("chanban " + Num(key) + " " + Num(flag)); return 0u; };
    s.pfVolumeHandling = [](u32 key, u32 show) { Opened("volume " + Num(key) + " " + Num(show)); };
    s.pfMainMenu = [] { Opened("mainmenu"); return 0u; };
    s.pfFocusMainMenuUsbIcon = [] { Opened("focususb"); };
    s.pfEPGDialog = [](u32 mode) { Opened("epg " + Num(mode)); return 0u; };
    s.pfSearchDialog = [] { Opened("search"); return 0u; };
    s.pfAudioSetupDialog = [] { Opened("audio"); return 0u; };
    s.pfSleepTimerDialog = [] { Opened("sleep"); return 0u; };
    // A null parameter block is logged differently from a filled one. This separates a scan
    // started by key from the rescan that a database notice requests.
    s.pfAutoScanDialog = [](const ORXAPP_AutoScanParams* p) { Opened(p ? "autoscan request" : "autoscan"); return 0u; };
    s.pfEventMsgDialog = [] { Opened("eventmsg"); return 0u; };
    s.pfConfirmDialog = [](u32 id, const ORXGFX_Rect*, u32) { Opened("confirm " + Num(id)); return gConfirmAnswer; };
    s.pfHelpMenuDialog = [] { Opened("help"); return 0u; };
    s.pfPlaybackBannerDialog = [] { Opened("playbanner"); return 0u; };
    return s;
}

// SetPvr turns one of these into the answers of the fake PVR. The states exclude each other, so a
// row tests one reason for refusal at a time.
enum Pvr { kIdle, kRecording, kPlayback, kTimeshift, kSwitchRefused };

// The fixture puts recording fakes where the dispatch would open screens, start PVR work or
// request a download. A test sends a message through Dispatch or Exception, which run the callback
// in the UI task, and then compares gOpened, gDownloads or the messages that were posted.
class UserDispatchTest : public SwitchTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it resets gFakePvr and registers the PVR table that is
        // extended further down.
        SwitchTest::SetUp();
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        const USERPROS_UpperCalls screens = FakeScreens();
        ORXFUN_RegisterDispatchCalls(&screens);
        // These calls read the same gFakePvr fields as the PVR table, so both routes to the PVR
        // state give the same answer within a row.
        ORXGEN_UpperCalls upper = {};
        upper.pfIsPlaybackInProgress = [] { return gFakePvr.playing; };
        upper.pfIsRecordingInProgress = [] { return gFakePvr.recording; };
        upper.pfIsTSRInProgress = [] { return gFakePvr.timeshifting; };
        ORXGEN_RegisterUpperCalls(&upper);
        // The table registered by SwitchTest is copied and then extended. Starting from an empty
        // one would lose the switch permission and the status calls that the rows depend on.
        ORXAPP_PvrServices pvr = *ORXAPP_GetPvrServices();
        pvr.pfStartRecording = [] { Opened("startrec"); return 1u; };
        pvr.pfPlaybackForwardHandling = [] { Opened("forward"); return 1u; };
        pvr.pfDynamicMessageHandlings = [](const APPLCOM_Msg* m) { Opened("pvrnotice " + Num(m->code)); };
        ORXAPP_RegisterPvrServices(&pvr);
        // The call just records its arguments and returns 0, so a test can accept an offer without
        // a download being started.
        DSMCC_IF_RegisterDownloadCall([](u32 f, u32 r, u32 m, u32 p) {
            gDownloads.push_back({f, r, m, p});
            return 0;
        });
        ORXAPP_UBSetMenuLock(1);   // Off
        // The logs are emptied after the UI reset and the registrations, so that set-up work is
        // not counted as something the dispatch opened.
        gOpened.clear();
        gDownloads.clear();
        gConfirmAnswer = 1;
        IsAtuoScanInitiated = 0;
        // The rows are for a box without SDT monitoring; a database started by an earlier test
        // of this program turns it on, and gets it back at the end.
        savedSdtMonitoring_ = gstCntlStruct.stShared.ui4SdtMonitoring;
        gstCntlStruct.stShared.ui4SdtMonitoring = 0;
    }
    void TearDown() override {
        gstCntlStruct.stShared.ui4SdtMonitoring = savedSdtMonitoring_;
        ORXTEST_ResetUi();
        ORXFUN_RegisterDispatchCalls(nullptr);
        ORXGEN_RegisterUpperCalls(nullptr);
        DSMCC_IF_RegisterDownloadCall(nullptr);
        IsAtuoScanInitiated = 0;
        SwitchTest::TearDown();
    }
    u32 savedSdtMonitoring_ = 0;
    // Gives each row of a table its own set-up. The first call does nothing because the test
    // framework has already run SetUp; later calls tear down and set up again. A table of three
    // rows thus runs SetUp three times. SetUp leaves first_ alone, otherwise rows would start
    // sharing state.
    void Fresh() {
        if (!first_) {
            TearDown();
            SetUp();
        }
        first_ = false;
    }
    // All four fields are written on every call, so nothing of an earlier state stays behind.
    // kIdle gives three zeros and allowed = 1.
    static void SetPvr(Pvr state) {
        gFakePvr.recording = state == kRecording;
        gFakePvr.playing = state == kPlayback;
        gFakePvr.timeshifting = state == kTimeshift;
        gFakePvr.allowed = state == kSwitchRefused ? 0 : 1;
    }
    // The callback has to run in the UI task, where its dialogs live. Tests read gOpened straight
    // after this, so the call must have finished when ORXTEST_RunInUi returns.
    static void Dispatch(const APPLCOM_Msg& msg) {
        ASSERT_TRUE(ORXTEST_RunInUi([&] { ORXFUN_UserProcessCallback(msg); }));
    }
    static void Exception(const APPLCOM_Msg& msg) {
        ASSERT_TRUE(ORXTEST_RunInUi([&] { ORXFUN_ExceptionHandlerCallback(msg); }));
    }
    // The defaults describe a normal press on the remote: key down, aux 0. Rows override the
    // class, the source or the aux word to show that each of them takes part in the match.
    static APPLCOM_Msg Key(u32 key, u16 aux = 0, u32 msgClass = APPLCOM_CLASS_KEY_DOWN, u16 source = APPLCOM_SRC_RCU) {
        APPLCOM_Msg m = ORXTEST_Msg(msgClass, key, source);
        m.aux = aux;
        return m;
    }
    // Reads the free space of the application's memory pool. The payload tests compare it before
    // and after a call to see whether a block was released or left behind.
    static u32 FreeInApplPool() {
        ORXOS_PartitionStatus st = {};
        ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &st);
        return st.ui4Free;
    }
    bool first_ = true;
};

TEST_F(UserDispatchTest, KeyTableRows) {
    // stored = false leaves the database empty for that row; otherwise the four services are
    // stored and one is being watched. An empty opened list means that no screen or PVR call was
    // made.
    struct Row {
        const char* what;
        APPLCOM_Msg msg;
        Pvr pvr;
        bool stored;
        std::vector<std::string> opened;
    };
    // Several rows differ in one input only. OK and LIST open the same list but part ways on an
    // empty database; MENU opens during a recording while OK and GREEN are refused; and code 257
    // starts the scan from the remote but not from the PVR source.
    const Row rows[] = {
        {"OK: the channel list", Key(ORX_VK_KEY_OK), kIdle, true, {"chanlist 0"}},
        {"OK on an empty database: the (empty) list", Key(ORX_VK_KEY_OK), kIdle, false, {"chanlist 0"}},
        {"OK while recording: refused", Key(ORX_VK_KEY_OK), kRecording, true, {}},
        {"LIST", Key(ORX_VK_KEY_LIST), kIdle, true, {"chanlist 0"}},
        {"LIST on an empty database: the no-service message", Key(ORX_VK_KEY_LIST), kIdle, false, {}},
        {"digit: direct entry, then the banner", Key(ORX_VK_KEY_5), kIdle, true, {"direntry 53 1 1", "chanban 53 0"}},
        {"FAV: the favourite list", Key(ORX_VK_KEY_FAV), kIdle, true, {"chanlist 1"}},
        {"MENU opens while recording too", Key(ORX_VK_KEY_MENU), kRecording, true, {"mainmenu"}},
        {"EPG", Key(ORX_VK_KEY_EPG), kIdle, true, {"epg 0"}},
        {"EPG during a playback: nothing", Key(ORX_VK_KEY_EPG), kPlayback, true, {}},
        {"INFO: the watched service's banner", Key(ORX_VK_KEY_INFO), kIdle, true, {"chanban 65535 0"}},
        {"INFO during a timeshift: nothing opens", Key(ORX_VK_KEY_INFO), kTimeshift, true, {}},
        {"MUTE", Key(ORX_VK_KEY_MUTE), kIdle, true, {"volume 133 1"}},
        {"VOL+", Key(ORX_VK_KEY_VOL_UP), kIdle, true, {"volume 139 1"}},
        {"CH+: the banner shows the next service", Key(ORX_VK_KEY_CH_UP), kIdle, true, {"chanban 141 0"}},
        {"CH+ with the aux word set: nothing", Key(ORX_VK_KEY_CH_UP, 1), kIdle, true, {}},
        {"CH- refused by the PVR: nothing opens", Key(ORX_VK_KEY_CH_DOWN), kSwitchRefused, true, {}},
        {"RED: nothing", Key(ORX_VK_KEY_RED), kIdle, true, {}},
        {"GREEN: channel search", Key(ORX_VK_KEY_GREEN), kIdle, true, {"search"}},
        {"GREEN while recording: refused", Key(ORX_VK_KEY_GREEN), kRecording, true, {}},
        {"YELLOW: audio setup", Key(ORX_VK_KEY_YELLOW), kIdle, true, {"audio"}},
        {"BLUE: sleep timer", Key(ORX_VK_KEY_BLUE), kIdle, true, {"sleep"}},
        {"149: audio setup", Key(ORX_VK_KEY_AUDIO_SETUP), kIdle, true, {"audio"}},
        {"149 on an empty database: the no-service message", Key(ORX_VK_KEY_AUDIO_SETUP), kIdle, false, {}},
        {"172: channel search", Key(ORX_VK_KEY_SEARCH), kIdle, true, {"search"}},
        {"148: nothing", Key(148), kIdle, true, {}},
        {"AUDIO", Key(ORX_VK_KEY_AUDIO), kIdle, true, {"audio"}},
        {"AUDIO during a playback: refused", Key(ORX_VK_KEY_AUDIO), kPlayback, true, {}},
        {"257: the automatic scan", Key(ORX_VK_KEY_START_AUTOSCAN), kIdle, false, {"autoscan"}},
        {"258: the event message", Key(ORX_VK_KEY_SHOW_EVENT_MSG), kIdle, true, {"eventmsg"}},
        {"258 during a playback: nothing", Key(ORX_VK_KEY_SHOW_EVENT_MSG), kPlayback, true, {}},
        {"179: the main menu on its USB icon", Key(ORX_VK_KEY_GOTO), kIdle, true, {"focususb", "mainmenu"}},
        {"REC on an unlocked service", Key(ORX_VK_KEY_REC), kIdle, true, {"startrec"}},
        {"FORWARD: the playback banner after it", Key(ORX_VK_KEY_FORWARD), kIdle, true, {"forward", "playbanner"}},
        {"a PVR notice with the scan's code starts no scan",
         Key(ORX_VK_KEY_START_AUTOSCAN, 0, APPLCOM_CLASS_KEY_DOWN, APPLCOM_SRC_PVR), kIdle, false, {}},
        {"key up: nothing", Key(ORX_VK_KEY_OK, 0, APPLCOM_CLASS_KEY_UP), kIdle, true, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        if (r.stored) {
            StoreFour();
            // A service is switched to first, so that the banner, channel and recording keys have
            // a watched service to work from.
            ASSERT_EQ(ORXFUN_ServiceSwitchHandling2SpecificService(0, 1), 0);
        }
        // The PVR state is set after the switch, because a refused permission could stop the
        // preparation itself. It also has to follow Fresh, whose set-up resets gFakePvr.
        SetPvr(r.pvr);
        gOpened.clear();
        Dispatch(r.msg);
        // Comparing the whole vector checks the order and catches extra entries, as with the
        // digit, where direct entry must come before the banner.
        EXPECT_EQ(gOpened, r.opened);
    }
}

TEST_F(UserDispatchTest, DirectEntryStaysShutWhileTheMenuScanRuns) {
    // With services stored and the PVR idle, a digit would open direct entry, as the key table
    // shows. The scan flag is what keeps it shut here.
    StoreFour();
    IsAtuoScanInitiated = 1;
    Dispatch(Key(ORX_VK_KEY_7));
    EXPECT_TRUE(gOpened.empty());
}

TEST_F(UserDispatchTest, NoticesByClassAndSource) {
    struct Row {
        const char* what;
        APPLCOM_Msg msg;
        std::vector<std::string> opened;
        u32 repostedCode;   // 0: no exception message posted
    };
    // Of the PVR codes, 256 and 257 go out again as exception messages while 160 does not. No row
    // opens a screen directly.
    const Row rows[] = {
        {"a wake-up timer action without payload", ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB), {}, 0},
        {"another database code", ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 2, APPLCOM_SRC_DB), {}, 0},
        {"a media error", ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 256, APPLCOM_SRC_PVR), {}, 256},
        {"the playback's end", ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 257, APPLCOM_SRC_PVR), {}, 257},
        {"another PVR code", ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 160, APPLCOM_SRC_PVR), {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        Dispatch(r.msg);
        // Posted messages are handled after the dispatch returns, so the UI task has to catch up
        // before its calls are collected.
        ASSERT_TRUE(ORXTEST_SyncUi());
        EXPECT_EQ(gOpened, r.opened);
        u32 reposted = 0;
        for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
            // Only exception messages from the PVR source count, so other traffic in the queue
            // cannot be taken for the re-post.
            if (c.exception && c.msg.source == APPLCOM_SRC_PVR) reposted = c.msg.code;
        }
        EXPECT_EQ(reposted, r.repostedCode);
    }
}

TEST_F(UserDispatchTest, ExceptionCallbackAppliesAndRepostsForTheScreenOnTop) {
    struct Row {
        const char* what;
        u16 source;
        u32 code;
        u16 top;   // ORXGFX_NO_DLG_ID: none
        std::vector<std::string> opened;
        u32 repostClass;   // 0: nothing re-posted
    };
    // Class 4 is APPLCOM_CLASS_KEY_DOWN, the value stored below when a dialog hook sees the code
    // as a key. Code 257 is handed to the PVR in both rows, but becomes a key only while the
    // playback banner is on top to read it.
    const Row rows[] = {
        // Without SDT monitoring (no database here) the carrier is scanned again.
        {"a list change rescans and refreshes open lists", APPLCOM_SRC_DB, 5, ORXGFX_NO_DLG_ID, {"autoscan request"}, 7},
        {"a bouquet deletion is only applied", APPLCOM_SRC_DB, 16, ORXGFX_NO_DLG_ID, {}, 0},
        {"nothing over the automatic scan", APPLCOM_SRC_DB, 5, ORXDLG_AUTO_SCAN, {}, 0},
        {"a PVR notice reaches the playback banner as a key", APPLCOM_SRC_PVR, 257, ORXDLG_PLAYBACK_BANNER,
         {"pvrnotice 257"}, 4},
        {"a PVR notice with no reader on top", APPLCOM_SRC_PVR, 257, ORXDLG_MAIN_MENU, {"pvrnotice 257"}, 0},
        {"the recording icon's key opens the playback banner", APPLCOM_SRC_ICON, 285, ORXGFX_NO_DLG_ID,
         {"playbanner"}, 0},
        {"the application's own source asks nothing", APPLCOM_SRC_APPL, 5, ORXGFX_NO_DLG_ID, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        if (r.top != ORXGFX_NO_DLG_ID) {
            ASSERT_TRUE(ORXTEST_RunInUi([&] { ORXTEST_OpenDialog(r.top); }));
        }
        // Opening the dialog can leave hook calls and messages of its own. Both logs are emptied
        // after that, so what follows comes from the exception message. The hook log is cleared in
        // the UI task, where the hooks run.
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_HookCalls().clear(); }));
        ORXTEST_TakeAppCalls();
        Exception(ORXTEST_Msg(APPLCOM_CLASS_EXCEPTION, r.code, r.source));
        ASSERT_TRUE(ORXTEST_SyncUi());
        EXPECT_EQ(gOpened, r.opened);
        u32 reposted = 0;
        for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
            if (!c.exception && c.msg.code == r.code) reposted = c.msg.msgClass;
        }
        // A re-post can take two routes: as a message to the application, found by the loop above,
        // or as a key handed to the dialog on top, which shows up only in the hook log. Both have
        // to be searched.
        ASSERT_TRUE(ORXTEST_RunInUi([&] {
            for (const ORXTEST_HookCall& h : ORXTEST_HookCalls()) {
                if (h.event == ORXGFX_EVT_KEY_DOWN && h.param == r.code) reposted = APPLCOM_CLASS_KEY_DOWN;
            }
        }));
        EXPECT_EQ(reposted, r.repostClass);
    }
}

TEST_F(UserDispatchTest, NeitherCallbackFreesAPayload) {
    const u32 baseline = FreeInApplPool();
    const APPLCOM_Msg notices[] = {
        ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_STATUS),     // a status indication
        ORXTEST_Msg(APPLCOM_CLASS_EXCEPTION, 15, APPLCOM_SRC_DB),     // a bouquet id list
        ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB),         // a wake-up timer action
    };
    // The message is taken by value because each round puts its own allocated block into data0.
    for (APPLCOM_Msg msg : notices) {
        SCOPED_TRACE(msg.msgClass * 100 + msg.source);
        msg.data0 = reinterpret_cast<uintptr_t>(ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 64));
        ASSERT_NE(msg.data0, 0u);
        // Measured with the payload allocated. The same figure after both callbacks means that
        // neither freed the block nor kept another one from this pool.
        const u32 held = FreeInApplPool();
        Exception(msg);
        Dispatch(msg);
        ASSERT_TRUE(ORXTEST_SyncUi());
        EXPECT_EQ(FreeInApplPool(), held);
        // The UI task's helper ends the payload's life, once, after both.
        APPLCOM_ReleaseMsgPayload(&msg);
        // Back at the starting level, the 64-byte block has been returned and nothing else from
        // this pool is still held.
        EXPECT_EQ(FreeInApplPool(), baseline);
    }
}

TEST_F(UserDispatchTest, ABouquetListDroppedOverTheAutomaticScanStaysForTheHelper) {
    const u32 baseline = FreeInApplPool();
    // With the scan dialog on top, database notices are dropped early. That short way out must
    // leave the payload to its owner just as the full path does.
    ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_OpenDialog(ORXDLG_AUTO_SCAN); }));
    APPLCOM_Msg msg = ORXTEST_Msg(APPLCOM_CLASS_EXCEPTION, 15, APPLCOM_SRC_DB);
    msg.data0 = reinterpret_cast<uintptr_t>(ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 64));
    const u32 held = FreeInApplPool();
    Exception(msg);
    EXPECT_TRUE(gOpened.empty());
    EXPECT_EQ(FreeInApplPool(), held);
    APPLCOM_ReleaseMsgPayload(&msg);
    EXPECT_EQ(FreeInApplPool(), baseline);
}

TEST_F(UserDispatchTest, ARepostedBouquetNoticeCarriesNoList) {
    APPLCOM_Msg msg = ORXTEST_Msg(APPLCOM_CLASS_EXCEPTION, 15, APPLCOM_SRC_DB);
    msg.data0 = reinterpret_cast<uintptr_t>(ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 64));
    // Messages left from the set-up are taken out first, so a notice found below was posted by
    // this call.
    ORXTEST_TakeAppCalls();
    Exception(msg);
    ASSERT_TRUE(ORXTEST_SyncUi());
    // The flag is needed because the data0 check sits inside the loop: if no notice were posted,
    // that check would never run and the test would pass without testing anything.
    bool reposted = false;
    for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
        if (c.msg.msgClass == APPLCOM_CLASS_NOTIFY && c.msg.code == 15) {
            reposted = true;
            // The original message still owns the list, and the helper releases it at the end of
            // the test. A second message with the same pointer would lead to a second release of
            // one block.
            EXPECT_EQ(c.msg.data0, 0u);
        }
    }
    EXPECT_TRUE(reposted);
    APPLCOM_ReleaseMsgPayload(&msg);
}

TEST_F(UserDispatchTest, SoftwareOfferAskedThenRequestedWithCheckedParameters) {
    struct Row {
        const char* what;
        u32 answer;
        u32 pid;
        u32 code;
        bool requested;
    };
    // The last two rows answer YES, so only the parameter check can stop them: 0x1FFF is the null
    // PID, and 7 lies outside the accepted codes 1 to 5.
    const Row rows[] = {
        {"YES with a valid carrier", 1, 0x1FF1, 3, true},
        {"NO", 0, 0x1FF1, 3, false},
        {"YES with the null PID", 1, 0x1FFF, 3, false},
        {"YES with a modulation code outside 1 to 5", 1, 0x1FF1, 7, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        gConfirmAnswer = r.answer;
        APPLCOM_Msg offer = Key(ORX_VK_KEY_SW_UPGRADE);
        // The PID goes in the upper half and the modulation code in the lower 16 bits, so 0x1FF1
        // with code 3 gives 0x1FF10003. The frequency and the symbol rate travel in data1 and
        // data2.
        offer.data0 = (static_cast<uintptr_t>(r.pid) << 16) | r.code;   // stream modulation 3: 64-QAM
        offer.data1 = 306000;
        offer.data2 = 6875;
        Dispatch(offer);
        // The question is expected in every row, even with unusable parameters: they are checked
        // after the answer, before anything is requested.
        EXPECT_EQ(gOpened, (std::vector<std::string>{"confirm 597"}));
        // This has to be an ASSERT, since the lines below read element 0, which does not exist if
        // the request was not made.
        ASSERT_EQ(gDownloads.size(), r.requested ? 1u : 0u);
        if (r.requested) {
            EXPECT_EQ(gDownloads[0].freq, 306000u);
            EXPECT_EQ(gDownloads[0].rate, 6875u);
            EXPECT_EQ(gDownloads[0].mod, 2u);   // the loader's 64-QAM
            EXPECT_EQ(gDownloads[0].pid, 0x1FF1u);
        }
    }
}

TEST_F(UserDispatchTest, HandlersKeptWithoutACaller) {
    APPLCOM_Msg m = Key(0);
    ASSERT_TRUE(ORXTEST_RunInUi([&] {
        EXPECT_EQ(USERPROS_AutoScanKeyProcess(&m), 0u);
        EXPECT_EQ(USERPROS_HelpKeyProcessHandling(&m), 0u);
        EXPECT_EQ(USERPROS_TimerKeyProcessHandling(&m), 0u);
        EXPECT_EQ(USERPROS_NavigationKeyProcessHandling(&m), 0u);
        EXPECT_EQ(USERPROS_ExitKeyProcessHandling(&m), 0u);
    }));
    // Five handlers run but three lines appear: with key code 0 the navigation and exit handlers
    // open nothing. The order follows the calls above.
    EXPECT_EQ(gOpened, (std::vector<std::string>{"autoscan", "help", "sleep"}));
}

TEST_F(UserDispatchTest, AbsentScreensAreTracedAndNothingOpens) {
    // Taking the screens away leaves the dispatch without calls to make. Both keys sent below do
    // open something when the fakes are registered, the scan and the channel list.
    ORXFUN_RegisterDispatchCalls(nullptr);
    StoreFour();
    Dispatch(Key(ORX_VK_KEY_START_AUTOSCAN));
    Dispatch(Key(ORX_VK_KEY_OK));
    EXPECT_TRUE(gOpened.empty());
    // An empty log would prove little with the fakes removed, so the viewport is also asked
    // whether a real dialog became active.
    EXPECT_EQ(ORXGFX_IsDialogActive(hVpHandle), 0u);
}

TEST_F(UserDispatchTest, SixWordEntriesRebuildTheMessage) {
    StoreFour();
    ASSERT_TRUE(ORXTEST_RunInUi([] {
        // The last word packs two fields, the source in the low 16 bits and aux in the high 16.
        // Here 1u << 16 gives aux = 1 and the second call gives aux = 0, so one banner is expected
        // from two keys.
        ORXFUN_UserProcessActionCb(0, 0, 0, APPLCOM_CLASS_KEY_DOWN, ORX_VK_KEY_CH_UP, APPLCOM_SRC_RCU | (1u << 16));
        ORXFUN_UserProcessActionCb(0, 0, 0, APPLCOM_CLASS_KEY_DOWN, ORX_VK_KEY_CH_UP, APPLCOM_SRC_RCU);
    }));
    // The aux word in the high half kept the first key from opening the banner.
    EXPECT_EQ(gOpened, (std::vector<std::string>{"chanban 141 0"}));
}

// The whole box: a remote key goes through the infrared task and the control task to the
// dispatch, which, without the volume banner, still carries the MUTE key out.
TEST(UserDispatchBoxTest, MuteFromTheRemoteReachesTheDispatchWithNoDialogOpen) {
    // This test uses the whole box instead of the fixture, so no fake screen or fake PVR takes
    // part in it.
    ORXTEST_Box box;
    std::string why;
    ASSERT_TRUE(box.Start(&why)) << why;
    ASSERT_TRUE(box.WaitStartupDone()) << box.Log();
    // The starting state is read instead of assumed, and the expected value is its opposite: "1"
    // leads to "0", and anything else to "1".
    const std::string before = box.StateWord("mute");
    const std::string toggled = before == "1" ? "0" : "1";
    ASSERT_TRUE(box.Key("MUTE"));
    // The key passes through several tasks before the state changes, so the test waits up to ten
    // seconds for the new value instead of reading it once.
    EXPECT_TRUE(box.WaitStateWord("mute", toggled, std::chrono::seconds(10))) << box.State() << box.Log();
    // The second press must bring the starting value back, which shows that the key toggles the
    // state and does not just set it.
    ASSERT_TRUE(box.Key("MUTE"));
    EXPECT_TRUE(box.WaitStateWord("mute", before, std::chrono::seconds(10))) << box.State();
}

}  // namespace
