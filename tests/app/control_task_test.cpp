// The control task in front of the real UI task: its rules as tables over stand-in dialogs,
// standby and refused keys, the status filter, and the payloads of every path.
#include "app/control_task.h"

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "app/av_settings.h"
#include "app/bootprocess.h"
#include "app/layer_services.h"
#include "db/user_settings.h"
#include "gfx/dialog.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "platform/os/memory.h"
#include "support/av_power.h"
#include "support/gfx_screen.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"
#include "tests/gfx/control_fixture.h"

namespace {

// Table rows use this for "no dialog": OpenStandIn returns at once for it, so the key meets an
// empty screen.
constexpr u32 kNone = ORXGFX_NO_DLG_ID;
constexpr ORXGFX_Rect kStandInRect = {100, 100, 200, 100};
// Has to differ from 0, because 0 is what a cleared pixel reads as; otherwise a dialog closed with
// its picture kept would look the same as one that was wiped.
constexpr u32 kStandInColour = 0xFF102030;

// What the stand-in dialog and the recorders saw; written in the UI or control task, read
// after a sync.
std::mutex gSeenLock;
// This and the other non-atomic records below are touched only with gSeenLock held.
std::vector<u32> gKeysAtDialog;
int gNoticesAtDialog = 0;
bool gDialogExited = false;
std::vector<std::pair<u32, u32>> gVolumeCalls;
std::vector<std::pair<u32, u32>> gShownCalls;
// Answers for the PVR and banner questions. The test sets them while the control task may be
// asking, and the callbacks read them without gSeenLock, so they are atomic.
std::atomic<u32> gPlayback{0}, gRecording{0}, gTimeshift{0}, gChanbanActive{0};

u32 StandInHook(ORXGFX_Vp*, ORXGFX_Dlg*, u16, uintptr_t param, uintptr_t value, u32 event) {
    std::lock_guard<std::mutex> g(gSeenLock);
    if (event == ORXGFX_EVT_KEY_DOWN && value == static_cast<uintptr_t>(-1)) gKeysAtDialog.push_back(static_cast<u32>(param));
    if (event == ORXGFX_EVT_USER_MSG) ++gNoticesAtDialog;
    if (event == ORXGFX_EVT_EXIT) gDialogExited = true;
    return 0;
}

// Takes the place of the volume handling, so a key the control task carries out leaves an entry
// here and changes no sound.
void RecordVolume(u32 key, u32 show) {
    std::lock_guard<std::mutex> g(gSeenLock);
    gVolumeCalls.push_back({key, show});
}

// Keeps the calls in order, because one status message can cause two: a withdrawal may report {0,
// 1} and then {0, 0}.
void RecordShown(u32 id, u32 shown) {
    std::lock_guard<std::mutex> g(gSeenLock);
    gShownCalls.push_back({id, shown});
}

u32 Playback(void) { return gPlayback; }
u32 Recording(void) { return gRecording; }
u32 Timeshift(void) { return gTimeshift; }
u32 ChanbanActive(void) { return gChanbanActive; }

// Compared with a baseline taken earlier in the same test, never with a fixed number, as other
// code may hold blocks for good.
i32 LiveApplBlocks() { return ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL); }

constexpr std::chrono::seconds kBound(10);
// An empty queue means the last message was taken, not that its handling is over. Tests that need
// the result also sync or wait for a second sign.
bool ControlQueueEmpty() { return ORXOS_MessageCount(ORXOS_GetMsgQId(APPLCOM_GetControlTaskID())) == 0; }

// Coordinates are those of the area behind hVpHandle, not of the screen. The pitch is in bytes, so
// the row offset is added before the cast to 32-bit pixels and x after it.
u32 AreaPixel(i32 x, i32 y) {
    return reinterpret_cast<const u32*>(hVpHandle->pu1Pixels + y * hVpHandle->i4Pitch)[x];
}

// kNo: the dialog stays. kClear: it gets its exit and its pixels go to 0. kKeep: it gets its exit
// but its picture stays for whatever is drawn next.
enum class Close { kNo, kClear, kKeep };

class ControlTaskTest : public ::testing::Test {
protected:
    // The recorders are registered before Reset, and the baseline is taken after it, so that
    // blocks of messages still under way from an earlier test are gone before they could be
    // counted.
    void SetUp() override {
        ORXTEST_StartControlTask();
        ORXCTL_AppOps ops = {};
        ops.pfVolumeHandling = RecordVolume;
        ops.pfMessengerUpdateEvent = RecordShown;
        ops.pfIsPlaybackInProgress = Playback;
        ops.pfIsRecordingInProgress = Recording;
        ops.pfIsTSRInProgress = Timeshift;
        ops.pfIsChanbanActive = ChanbanActive;
        ORXCTL_RegisterAppOps(&ops);
        Reset();
        applBaseline_ = LiveApplBlocks();
    }
    // Key acceptance and power state go back first: a test that stopped half-way may have left
    // them changed, and messages held while keys are refused are only handled, and their blocks
    // freed, once keys are accepted. The recorders are removed last, after Reset has let the
    // control task finish with them.
    void TearDown() override {
        BOOTPROCESS_SetRCUResponse(1);
        ORXAPP_UBSetBoxPowerOnStat(0);
        Reset();
        EXPECT_EQ(LiveApplBlocks(), applBaseline_) << "application pool blocks leaked";
        ORXCTL_RegisterAppOps(nullptr);
    }
    void Reset() {
        ASSERT_TRUE(ORXTEST_SyncControl());
        ORXTEST_ResetUi();
        gPlayback = gRecording = gTimeshift = gChanbanActive = 0;
        ORXAPP_EVENT_SetCurrentEvent(ORXAPP_EVENT_NONE);
        std::lock_guard<std::mutex> g(gSeenLock);
        gKeysAtDialog.clear();
        gNoticesAtDialog = 0;
        gDialogExited = false;
        gVolumeCalls.clear();
        gShownCalls.clear();
    }
    // A drawn stand-in dialog with that id on top (none for kNone).
    void OpenStandIn(u32 id) {
        if (id == kNone) return;
        ASSERT_TRUE(ORXTEST_RunInUi([id] {
            ORXGFX_CntrlDesc desc = ORXTEST_Desc(static_cast<u16>(id), kStandInRect);
            desc.ui4BgColour = kStandInColour;
            ORXGFX_DrawDialog(ORXGFX_CreateDialog(hVpHandle, &desc, StandInHook));
        }));
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // The keys the dispatch (no dialog open) was given, and whether a close-all found nothing.
    void TakeDispatch(std::vector<u32>* keys, bool* closeAllSeen) {
        // Takes the recorded calls away, so a second call sees only newer ones. Keys are appended
        // and closeAllSeen is only ever set, so callers pass an empty list and false. Calls marked
        // as exceptions are left out of the keys but still count as a close-all.
        for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls()) {
            if (c.msg.msgClass == APPLCOM_CLASS_CLOSE_ALL) *closeAllSeen = true;
            else if (!c.exception && c.msg.msgClass == APPLCOM_CLASS_KEY_DOWN) keys->push_back(c.msg.code);
        }
    }
    // Live blocks of the application pool at the start of the test; TearDown expects the same
    // number.
    i32 applBaseline_ = 0;
};

// One key pressed over one dialog, and where it must end up. Both lists empty means the key was
// dropped. The first row reads: key 24 over dialog 100 closes and clears it, the dialog gets
// nothing, and the dispatch gets 141.
struct RuleCase {
    const char* name;
    u32 key;
    u32 top;                    // stand-in dialog on top, kNone for none
    Close close;                // the stand-in's fate (kNo without a dialog: no close request either)
    std::vector<u32> atDialog;  // keys the stand-in got
    std::vector<u32> atDispatch;   // keys the no-dialog dispatch got
    bool volumeApplied;         // the control task carried the key out itself
};

// The closing rule, the key filter and the volume rule together, as the UI task sees them.
TEST_F(ControlTaskTest, RulesOverStandInDialogs) {
    // Arrow keys turn into channel and volume keys only where no dialog takes them: 24 becomes
    // 141, 25 becomes 142, 26 becomes 140 and 27 becomes 139, while dialogs 10 and 88 get the
    // arrow itself. A key that closes a dialog goes on to the dispatch, not to the dialog it
    // closed. VOL+ over dialog 126 is the one row that both closes and is carried out by the
    // control task, because that decision goes by the dialog on top when the key came.
    const RuleCase cases[] = {
        {"UP on the volume banner closes it and zaps", 24, 100, Close::kClear, {}, {141}, false},
        {"DOWN on the event message", 25, 133, Close::kClear, {}, {142}, false},
        {"channel up on the event message", 141, 133, Close::kClear, {}, {141}, false},
        {"UP with nothing open is channel up", 24, kNone, Close::kNo, {}, {141}, false},
        {"LEFT with nothing open is volume down", 26, kNone, Close::kNo, {}, {140}, false},
        {"RIGHT with nothing open is volume up", 27, kNone, Close::kNo, {}, {139}, false},
        {"LEFT in the channel list stays LEFT", 26, 10, Close::kNo, {26}, {}, false},
        {"UP in the channel banner stays UP", 24, 88, Close::kNo, {24}, {}, false},
        {"a digit closes the volume banner", 48, 100, Close::kClear, {}, {48}, false},
        {"a digit goes to the channel banner", 48, 88, Close::kNo, {48}, {}, false},
        {"power closes the channel banner", 131, 88, Close::kClear, {}, {131}, false},
        {"power during the automatic scan is dropped", 131, 4, Close::kNo, {}, {}, false},
        {"power closes the main menu", 131, 1, Close::kClear, {}, {131}, false},
        {"MENU in the event guide is dropped", 134, 75, Close::kNo, {}, {}, false},
        {"MENU during the automatic scan is dropped", 134, 4, Close::kNo, {}, {}, false},
        {"MENU in the main menu stays there", 134, 1, Close::kNo, {134}, {}, false},
        {"MENU closes channel edit without clearing", 134, 19, Close::kKeep, {}, {134}, false},
        {"BACK closes the event message", 137, 133, Close::kClear, {}, {137}, false},
        {"BACK goes to the channel banner", 137, 88, Close::kNo, {137}, {}, false},
        {"VOL+ on the channel banner: closed, stepped once after", 139, 88, Close::kClear, {}, {139}, false},
        {"VOL- on the event message", 140, 133, Close::kClear, {}, {140}, false},
        {"VOL+ on the playback banner", 139, 161, Close::kClear, {}, {139}, false},
        {"VOL+ on direct entry: stepped here, the entry closes", 139, 126, Close::kClear, {}, {139}, true},
        {"VOL+ in channel edit is stepped here", 139, 19, Close::kNo, {139}, {}, true},
        {"VOL+ in the volume banner is its own", 139, 100, Close::kNo, {139}, {}, false},
        {"VOL+ in the signal level screen is its own", 139, 60, Close::kNo, {139}, {}, false},
        {"VOL+ with nothing open goes to the dispatch", 139, kNone, Close::kNo, {}, {139}, false},
        {"MUTE on the channel banner is applied here", 133, 88, Close::kNo, {133}, {}, true},
        {"key 149 closes any dialog", 149, 10, Close::kClear, {}, {149}, false},
        {"key 149 leaves the automatic scan", 149, 4, Close::kNo, {149}, {}, false},
        {"HELP leaves the help screen", 157, 134, Close::kNo, {157}, {}, false},
        {"LIST leaves the genre screen", 158, 128, Close::kNo, {158}, {}, false},
        {"LIST closes the channel list", 158, 10, Close::kClear, {}, {158}, false},
        {"SEARCH leaves channel search", 172, 114, Close::kNo, {172}, {}, false},
        {"OK closes the channel banner without clearing", 14, 88, Close::kKeep, {}, {14}, false},
        {"OK in the PIN box without the banner", 14, 98, Close::kNo, {14}, {}, false},
        {"FAV leaves favourites edit", 132, 55, Close::kNo, {132}, {}, false},
        {"FAV closes the channel list", 132, 10, Close::kClear, {}, {132}, false},
        {"EPG leaves the playback banner", 135, 161, Close::kNo, {135}, {}, false},
        {"EPG closes the channel list", 135, 10, Close::kClear, {}, {135}, false},
        {"INFO leaves the channel-list popup", 136, 93, Close::kNo, {136}, {}, false},
        {"INFO closes the main menu", 136, 1, Close::kClear, {}, {136}, false},
        {"GREEN closes the channel banner without clearing", 144, 88, Close::kKeep, {}, {144}, false},
        {"GREEN goes to the channel list", 144, 10, Close::kNo, {144}, {}, false},
        {"STOP closes a screen when nothing records", 160, 10, Close::kClear, {}, {160}, false},
        {"STOP leaves the playback banner", 160, 161, Close::kNo, {160}, {}, false},
        {"PLAY leaves the record list", 161, 139, Close::kNo, {161}, {}, false},
        {"PLAY closes the channel list", 161, 10, Close::kClear, {}, {161}, false},
        {"timeshift key closes when no timeshift runs", 163, 10, Close::kClear, {}, {163}, false},
        {"PVR key leaves the record list", 171, 139, Close::kNo, {171}, {}, false},
        {"AUDIO leaves direct entry", 180, 126, Close::kNo, {180}, {}, false},
        {"AUDIO closes the channel list", 180, 10, Close::kClear, {}, {180}, false},
        {"start scan closes what is open", 257, 10, Close::kClear, {}, {257}, false},
        {"installation menu closes what is open", 279, 10, Close::kClear, {}, {279}, false},
        {"a plain key passes untouched", 30, 10, Close::kNo, {30}, {}, false},
    };
    // Each row starts from Reset, so neither a dialog nor a record of the row before can influence
    // it.
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        OpenStandIn(c.top);
        ASSERT_EQ(ORXTEST_PostKeyToControl(c.key), 0);
        // Waits until the key has passed the control task and the UI task behind it; before that
        // the lists could still be growing.
        ASSERT_TRUE(ORXTEST_SyncControl());
        std::vector<u32> dispatch;
        bool closeAllSeen = false;
        TakeDispatch(&dispatch, &closeAllSeen);
        // Held until the end of this pass only. The next pass calls Reset, which locks the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> g(gSeenLock);
        EXPECT_EQ(gKeysAtDialog, c.atDialog);
        EXPECT_EQ(dispatch, c.atDispatch);
        // Both kinds of closing end in an exit event, so only the pixel check below tells kClear
        // from kKeep.
        EXPECT_EQ(gDialogExited, c.close != Close::kNo);
        if (c.close != Close::kNo) {
            const bool cleared = AreaPixel(kStandInRect.x + 1, kStandInRect.y + 1) == 0;
            EXPECT_EQ(cleared, c.close == Close::kClear);
        }
        EXPECT_EQ(gVolumeCalls.size(), c.volumeApplied ? 1u : 0u);
        // EXPECT_EQ does not stop the test, so the list is checked again before its first entry is
        // read. The 0 is the show argument: the step is asked for without showing anything.
        if (c.volumeApplied && !gVolumeCalls.empty()) {
            EXPECT_EQ(gVolumeCalls[0], std::make_pair(c.key, 0u));
        }
    }
}

// The closing rule only posts its close, and the UI task may carry it out before the key filter
// reads the dialog on top. The filter reads the top as the key came all the same: VOL+ over
// direct entry is carried out here every time, not only when the UI task happens to be slower.
TEST_F(ControlTaskTest, VolumeOverDirectEntryIsAppliedHoweverSoonTheEntryCloses) {
    // Which task is faster changes from round to round, so a single pass could succeed by luck.
    // Misses are added up and judged once, which also tells how often it went wrong.
    int missed = 0;
    for (int round = 0; round < 300; ++round) {
        Reset();
        OpenStandIn(ORXDLG_DIRECT_ENTRY);
        ASSERT_EQ(ORXTEST_PostKeyToControl(ORX_VK_KEY_VOL_UP), 0);
        ASSERT_TRUE(ORXTEST_SyncControl());
        std::lock_guard<std::mutex> g(gSeenLock);
        // Adds 1 for a round with no call and also for one with two: the key has to be carried out
        // exactly once.
        missed += gVolumeCalls.size() != 1;
    }
    EXPECT_EQ(missed, 0) << "rounds of 300 where the control task did not carry the key out";
}

// Rows that name exceptions ask for a close even with nothing open; the UI task finds nothing.
TEST_F(ControlTaskTest, ExceptionRowsPostACloseRequestWithNothingOpen) {
    ASSERT_EQ(ORXTEST_PostKeyToControl(149), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    std::vector<u32> dispatch;
    bool closeAllSeen = false;
    TakeDispatch(&dispatch, &closeAllSeen);
    EXPECT_TRUE(closeAllSeen);
    EXPECT_EQ(dispatch, std::vector<u32>{149});
    // The mark must drop even though the close found no dialog. Left standing, it would make the
    // control task treat later keys as if no dialog were open.
    EXPECT_EQ(ORXGFX_IsCloseAllPending(), 0);
}

// Rules that read the PVR state or the channel banner's mark.
TEST_F(ControlTaskTest, RulesThatReadThePvrAndTheBanner) {
    // Three rows repeat a row of the rule table with the state raised and expect the opposite:
    // STOP over 161 now closes, key 163 over 10 now leaves the screen, and OK over 98 now closes.
    // A rule that ignored its state would pass one table and fail the other.
    struct Case {
        const char* name;
        u32 key;
        u32 top;
        std::atomic<u32>* state;
        bool closes;
    } cases[] = {
        {"STOP closes the playback banner while a playback runs", 160, 161, &gPlayback, true},
        {"RECORD leaves a screen while a recording runs", 159, 10, &gRecording, false},
        {"the timeshift key leaves a screen while a timeshift runs", 163, 10, &gTimeshift, false},
        {"OK closes the PIN box the channel banner opened", 14, 98, &gChanbanActive, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset zeroes all four states, so the row's own state is raised after it and not before.
        Reset();
        *c.state = 1;
        OpenStandIn(c.top);
        ASSERT_EQ(ORXTEST_PostKeyToControl(c.key), 0);
        ASSERT_TRUE(ORXTEST_SyncControl());
        std::lock_guard<std::mutex> g(gSeenLock);
        EXPECT_EQ(gDialogExited, c.closes);
    }
}

// A close-all on its way counts as done for the keys behind it too: two quick VOL+ on the
// channel banner are two dispatch steps and none here.
TEST_F(ControlTaskTest, KeysBehindAPendingCloseSeeNoDialog) {
    // The banner is open before the UI task is held, since opening it needs that task.
    OpenStandIn(ORXDLG_CHANNEL_BANNER);
    std::atomic<bool> release{false};
    // Hold the UI task so that both keys pass the control task before the close is carried out.
    ORXTEST_PostToUi([&] { ORXTEST_WaitUntil([&] { return release.load(); }, kBound); });
    ASSERT_EQ(ORXTEST_PostKeyToControl(139), 0);
    ASSERT_EQ(ORXTEST_PostKeyToControl(139), 0);
    // The queue is empty once the second key has been taken, and by then the first is fully
    // handled. Its close request is therefore already posted, and it stays pending because the UI
    // task is still waiting.
    EXPECT_TRUE(ORXTEST_WaitUntil([] { return ControlQueueEmpty(); }, kBound));
    EXPECT_EQ(ORXGFX_IsCloseAllPending(), 1);
    // Has to come before the sync: the sync needs the UI task, and that task is waiting for this
    // flag.
    release = true;
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(ORXGFX_IsCloseAllPending(), 0);
    std::vector<u32> dispatch;
    bool closeAllSeen = false;
    TakeDispatch(&dispatch, &closeAllSeen);
    EXPECT_EQ(dispatch, (std::vector<u32>{139, 139}));
    std::lock_guard<std::mutex> g(gSeenLock);
    EXPECT_TRUE(gVolumeCalls.empty());
    EXPECT_TRUE(gKeysAtDialog.empty());
}

// The two conditions are never combined: the standby rows accept keys and the refusing rows have
// the box on. A dropped message therefore points to exactly one of the two rules.
struct GateCase {
    const char* name;
    bool standby;
    bool keysAccepted;
    APPLCOM_Msg msg;
    bool reachesUi;
};

// Short form for the rows below, without a payload, so a dropped message leaves no block behind.
APPLCOM_Msg Make(u32 cls, u32 code, u16 source) { return ORXTEST_Msg(cls, code, source); }

// Standby admits only the power key from the remote; refused keys stop all but status messages.
TEST_F(ControlTaskTest, StandbyAndRefusedKeys) {
    const GateCase cases[] = {
        {"standby drops a key", true, true, Make(4, 30, 6), false},
        {"standby drops a key-up", true, true, Make(5, 30, 6), false},
        {"standby drops a pseudo-key", true, true, Make(4, 257, 6), false},
        {"standby passes power", true, true, Make(4, 131, 6), true},
        {"standby passes a PVR notice", true, true, Make(8, 257, 10), true},
        {"refused keys drop a key", false, false, Make(4, 30, 6), false},
        {"refused keys drop a database notice", false, false, Make(7, 0, 8), false},
        {"refused keys drop a scan notice", false, false, Make(7, 0, 4), false},
        {"refused keys drop a dynamic update", false, false, Make(8, 5, 8), false},
        {"accepted keys pass a scan notice", false, true, Make(7, 0, 4), true},
        {"accepted keys pass a key-up", false, true, Make(5, 30, 6), true},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Here 1 is standby and 0 is on. Reset leaves both settings alone, so every row sets them
        // and puts them back at its end; otherwise a standby row would decide the fate of the rows
        // after it.
        ORXAPP_UBSetBoxPowerOnStat(c.standby ? 1 : 0);
        BOOTPROCESS_SetRCUResponse(c.keysAccepted ? 1 : 0);
        ASSERT_EQ(ORXTEST_PostToControl(c.msg), 0);
        ASSERT_TRUE(ORXTEST_SyncControl());
        bool reached = false;
        for (const ORXTEST_AppCall& call : ORXTEST_TakeAppCalls()) {
            // Class, code and source must all match, so that another call made along the way, such
            // as a close-all, does not pass for the message.
            reached |= call.msg.msgClass == c.msg.msgClass && call.msg.code == c.msg.code && call.msg.source == c.msg.source;
        }
        EXPECT_EQ(reached, c.reachesUi);
        ORXAPP_UBSetBoxPowerOnStat(0);
        BOOTPROCESS_SetRCUResponse(1);
    }
}

// A status payload: the copy the messenger's callback makes.
APPLCOM_Msg StatusMsg(u32 id, bool withdrawn) {
    // The message carries only an address, and info is gone when this function returns, so the
    // record is copied into a pool block. Once posted, the block belongs to the receiving side,
    // which frees it whether the message is forwarded or dropped. A withdrawal differs from a
    // normal message only in bit 24 of the message word.
    ORX_MESSENGER_EventInfo info = {};
    info.ui4Id = id;
    info.ui4MsgWord = (withdrawn ? 0x01000000u : 0u) | 0x030200u;
    void* copy = ORXAPP_MemAlloc(sizeof info);
    memcpy(copy, &info, sizeof info);
    return ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_STATUS, reinterpret_cast<uintptr_t>(copy));
}

// current and currentAfter are the event remembered before and after the message. shown lists the
// expected reports as {id, 1 for shown or 0 for gone}, in order.
struct StatusCase {
    const char* name;
    u32 top;
    u16 current;
    u32 id;
    bool withdrawn;
    bool standby;
    bool keysAccepted;
    bool reachesUi;
    u16 currentAfter;
    std::vector<std::pair<u32, u32>> shown;
};

TEST_F(ControlTaskTest, StatusFilter) {
    // Id 0 is a real event, which is why "none" has its own value. Under dialog 10 the message is
    // compared with the current event: 5 over 5 reports {5, 1}, 5 over 0 only becomes current, and
    // withdrawing 0 over 0 reports {0, 1} and then {0, 0}. A withdrawal leaves
    // ORXAPP_EVENT_CLEARED even when it names another event than the current one, as in the row
    // with 0 over 5.
    const StatusCase cases[] = {
        {"nothing open: forwarded", kNone, ORXAPP_EVENT_NONE, 0, false, false, true, true, 0, {}},
        {"nothing open, keys refused: still forwarded", kNone, ORXAPP_EVENT_NONE, 5, false, false, false, true, 5, {}},
        {"event message on top: forwarded", 133, 0, 0, false, false, true, true, 0, {}},
        {"withdrawal of the shown one under the channel list", 10, 0, 0, true, false, true, false, ORXAPP_EVENT_CLEARED,
         {{0, 1}, {0, 0}}},
        {"repeat under the channel list keeps it shown", 10, 5, 5, false, false, true, false, 5, {{5, 1}}},
        {"a new one under the channel list becomes current", 10, 0, 5, false, false, true, false, 5, {}},
        {"withdrawal of another one with nothing open", kNone, 5, 0, true, false, true, true, ORXAPP_EVENT_CLEARED,
         {{0, 0}}},
        {"standby: dropped", kNone, 5, 0, false, true, true, false, 5, {}},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        OpenStandIn(c.top);
        // Set after Reset, which puts the current event back to ORXAPP_EVENT_NONE.
        ORXAPP_EVENT_SetCurrentEvent(c.current);
        ORXAPP_UBSetBoxPowerOnStat(c.standby ? 1 : 0);
        BOOTPROCESS_SetRCUResponse(c.keysAccepted ? 1 : 0);
        ASSERT_EQ(ORXTEST_PostToControl(StatusMsg(c.id, c.withdrawn)), 0);
        ASSERT_TRUE(ORXTEST_SyncControl());
        bool reached = false;
        for (const ORXTEST_AppCall& call : ORXTEST_TakeAppCalls()) reached |= call.msg.source == APPLCOM_SRC_STATUS;
        {
            std::lock_guard<std::mutex> g(gSeenLock);
            // With a dialog on top a forwarded status arrives at its hook as a user message, with
            // none open it arrives at the dispatch. Either place counts as reaching the UI task.
            reached |= gNoticesAtDialog > 0;
            EXPECT_EQ(gShownCalls, c.shown);
        }
        EXPECT_EQ(reached, c.reachesUi);
        EXPECT_EQ(ORXAPP_EVENT_GetCurrentEvent(), c.currentAfter);
        // Checked in every row, so a leak is reported under the name of the path that caused it
        // and not only at TearDown.
        EXPECT_EQ(LiveApplBlocks(), applBaseline_);
        ORXAPP_UBSetBoxPowerOnStat(0);
        BOOTPROCESS_SetRCUResponse(1);
    }
}

TEST_F(ControlTaskTest, StatusMessageWithoutPayloadIsDropped) {
    // Without a record there is no id to compare or remember, so the message has to end in the
    // control task and the dispatch must see nothing at all.
    ASSERT_EQ(ORXTEST_PostToControl(ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_STATUS)), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_TRUE(ORXTEST_TakeAppCalls().empty());
}

// Every path a payload takes through the control task ends with the block back in pool 9.
TEST_F(ControlTaskTest, PayloadPathsLeavePoolNineAtBaseline) {
    // Counted before the first payload is made; the checks below compare with it after each path,
    // so a leak shows up at the step that made it.
    const i32 base = LiveApplBlocks();
    auto wakeup = [] {
        void* block = ORXAPP_MemAlloc(16);
        memset(block, 0, 16);   // an action payload without a record copy
        return ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB, reinterpret_cast<uintptr_t>(block));
    };
    // A wake-up action forwarded with a dialog open (closed for it first), and one held while
    // keys are refused, then handled once they are accepted again.
    OpenStandIn(10);
    ASSERT_EQ(ORXTEST_PostToControl(wakeup()), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(LiveApplBlocks(), base);
    BOOTPROCESS_SetRCUResponse(0);
    ASSERT_EQ(ORXTEST_PostToControl(wakeup()), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    // The one extra block is the held message's payload: it is neither freed nor lost while keys
    // are refused.
    EXPECT_EQ(LiveApplBlocks(), base + 1);
    // Accepting keys again is what lets the held message go on; the sync then waits for it to be
    // handled and its block freed.
    BOOTPROCESS_SetRCUResponse(1);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(LiveApplBlocks(), base);
    // The messenger's copy: forwarded, and dropped under a screen.
    ORX_MESSENGER_EventInfo info = {};
    // info lives on the stack here; the call puts a pool copy of it into the message, and that
    // copy is what the count follows.
    ASSERT_EQ(ORXAPP_EVENT_SendMessageToCtrlTask(&info), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    OpenStandIn(19);
    ASSERT_EQ(ORXAPP_EVENT_SendMessageToCtrlTask(&info), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(LiveApplBlocks(), base);
}

// The forward to a full UI queue frees what it cannot hand on.
TEST_F(ControlTaskTest, ForwardToAFullUiQueueReleasesThePayload) {
    const i32 base = LiveApplBlocks();
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    ORXTEST_PostToUi([&] {
        holding = true;
        ORXTEST_WaitUntil([&] { return release.load(); }, kBound);
    });
    // The UI task must already be stuck before the filling starts. Otherwise it would go on taking
    // messages out, and the queue would not stay full.
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return holding.load(); }, kBound));
    // The filler carries no payload, so however many fit, the pool count is not changed by them.
    const APPLCOM_Msg filler = ORXTEST_Msg(APPLCOM_CLASS_KEY_UP, 30, 0);
    // Posts until the queue refuses one, so the test does not depend on the queue's depth.
    while (ORXTEST_PostMsg(filler) == 0) {}
    ORX_MESSENGER_EventInfo info = {};
    ASSERT_EQ(ORXAPP_EVENT_SendMessageToCtrlTask(&info), 0);
    // The control task takes it, cannot forward it and frees the copy.
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return ControlQueueEmpty() && LiveApplBlocks() == base; }, kBound));
    // The UI task has to run again before the sync, which could not get through the full queue
    // otherwise.
    release = true;
    ASSERT_TRUE(ORXTEST_SyncControl());
}

// Keys and status copies from three tasks while dialogs open and close: the sanitizer builds
// see races and leaks; pool 9 ends where it started.
TEST_F(ControlTaskTest, StressKeysAndStatusCopiesFromThreeTasks) {
    const i32 base = LiveApplBlocks();
    std::atomic<bool> stop{false};
    // Three senders make 10200 messages in all.
    constexpr int kPerTask = 3400;
    const u32 keys[] = {24, 139, 140, 133, 48, 141, 134, 136, 14, 30};
    auto sender = [&](int seed) {
        for (int i = 0; i < kPerTask; ++i) {
            // With seeds 0, 1 and 2, exactly one of the three senders sends a status for any given
            // i and the other two send keys, so both kinds stay mixed if they run at the same
            // pace.
            if ((i + seed) % 3 == 0) {
                ORX_MESSENGER_EventInfo info = {};
                // Ids run from 0 to 6 and every fifth value of i is a withdrawal, so repeats, new
                // events and withdrawals all occur. The result is not checked: a full queue may
                // refuse the message, and then its copy must not stay in the pool either.
                info.ui4Id = static_cast<u32>(i % 7);
                info.ui4MsgWord = (i % 5 == 0) ? 0x01000000u : 0u;
                ORXAPP_EVENT_SendMessageToCtrlTask(&info);
            } else {
                // Keys wait for room, so most of them go all the way through.
                const APPLCOM_Msg key = ORXTEST_Msg(APPLCOM_CLASS_KEY_DOWN, keys[(i + seed) % 10], APPLCOM_SRC_RCU);
                // A key waits up to 1000 ms for room in the queue. One that still finds none is
                // given up, which does not matter here, as only the pool and the pending mark are
                // checked at the end.
                ORXOS_Ticks deadline;
                ORXOS_TaskMessageSendTimeOut(APPLCOM_GetControlTaskID(), &key, ORXOS_DeadlineInMs(&deadline, 1000));
            }
        }
    };
    // Changes the top dialog while the rules are reading it. Every third round asks for a
    // close-all, after ids 10 and 161, so at most three dialogs pile up between two requests of
    // this thread.
    std::thread dialogs([&] {
        const u16 ids[] = {88, 133, 10, 19, 100, 161};
        for (int i = 0; !stop; ++i) {
            ORXTEST_RunInUi([&] {
                ORXGFX_CntrlDesc desc = ORXTEST_Desc(ids[i % 6], {200, 200, 40, 40});
                ORXGFX_CreateDialog(hVpHandle, &desc, StandInHook);
                if (i % 3 == 2) ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
            });
        }
    });
    std::thread a(sender, 0), b(sender, 1), c(sender, 2);
    a.join();
    b.join();
    c.join();
    // Raised only after all senders are done, so dialogs keep opening and closing for as long as
    // messages arrive.
    stop = true;
    dialogs.join();
    ASSERT_TRUE(ORXTEST_SyncControl());
    // Runs before the count, so that what is still open or queued is not taken for a leak.
    Reset();
    EXPECT_EQ(LiveApplBlocks(), base);
    EXPECT_EQ(ORXGFX_IsCloseAllPending(), 0);
}

// Volume and mute keys carried out by the control task itself, on the simulated sound device:
// the volume banner's own handling is not there, so the plain step applies.
class ControlTaskVolumeTest : public ControlTaskTest {
protected:
    // Registers a second set of functions without pfVolumeHandling, replacing the recorder of the
    // base class; that is what makes the control task change the sound itself. Stored level and
    // device both start at 10, so one step is seen as 11 or 9. The areas are cleared last, because
    // the mute test expects an empty icon place at first.
    void SetUp() override {
        ControlTaskTest::SetUp();
        ORXTEST_PowerDownAv();
        ASSERT_EQ(ORXAVIF_Init(0, 0, 0, 0), 0u);
        ASSERT_EQ(ORXAVIF_Open(0, &gui4AVInstHandle), 0u);
        ORXCTL_AppOps ops = {};
        ops.pfMessengerUpdateEvent = RecordShown;
        ORXCTL_RegisterAppOps(&ops);
        // The icons ask the application whether the sound is muted, as at start-up.
        ORXAPP_RegisterLayerServices();
        ORXAPP_UBSetVolumeType(0);
        ORXAPP_UBSetVolumeLevel(10);
        ORXAPP_SetMuteState(ORXAPP_SOUND_MUTED);
        ASSERT_EQ(ORXAPP_SetVolume(gui4AVInstHandle, 10), 0u);   // sound on at level 10
        ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); });
    }
    // The mute state outlives the test, so it is put back for the tests that follow.
    void TearDown() override {
        ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
        ControlTaskTest::TearDown();
    }
    // Read from the simulated device, so it shows what was really set and not just the stored
    // level.
    static i32 VolumeDb() { return ORXSIM_SndGetState().i4VolumeDb; }
    // Screen pixel (44, 52), which lies 24 to the right of and 24 below the corner of the mute
    // icon at (20, 28). Its top byte is the alpha.
    static u32 IconPixel() { return ORXTEST_Screen()[52 * ORXGFX_SCREEN_WIDTH + 44]; }
};

TEST_F(ControlTaskVolumeTest, VolumeUpOnABannerIsLeftToTheDispatchAfterTheClose) {
    for (u32 top : {ORXDLG_CHANNEL_BANNER, ORXDLG_EVENT_MESSAGE, ORXDLG_PLAYBACK_BANNER}) {
        SCOPED_TRACE(top);
        // Does not touch the volume. The level stays 10 through all three passes only because no
        // pass makes a step.
        Reset();
        OpenStandIn(top);
        const i32 before = VolumeDb();
        ASSERT_EQ(ORXTEST_PostKeyToControl(ORX_VK_KEY_VOL_UP), 0);
        ASSERT_TRUE(ORXTEST_SyncControl());
        EXPECT_EQ(VolumeDb(), before) << "no step by the control task";
        EXPECT_EQ(ORXAPP_UBGetVolumeLevel(), 10u);
        std::vector<u32> dispatch;
        bool closeAllSeen = false;
        TakeDispatch(&dispatch, &closeAllSeen);
        EXPECT_EQ(dispatch, std::vector<u32>{ORX_VK_KEY_VOL_UP}) << "the key reaches the UI task after the close";
        std::lock_guard<std::mutex> g(gSeenLock);
        EXPECT_TRUE(gDialogExited);
        EXPECT_TRUE(gKeysAtDialog.empty());
    }
}

TEST_F(ControlTaskVolumeTest, VolumeUpInChannelEditStepsExactlyOnce) {
    OpenStandIn(ORXDLG_CHANNEL_EDIT);
    ASSERT_EQ(ORXTEST_PostKeyToControl(ORX_VK_KEY_VOL_UP), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(ORXAPP_UBGetVolumeLevel(), 11u);
    EXPECT_EQ(ORXAPP_GetVolumeLevel(), 11u);
    ASSERT_EQ(ORXTEST_PostKeyToControl(ORX_VK_KEY_VOL_DOWN), 0);
    ASSERT_EQ(ORXTEST_PostKeyToControl(ORX_VK_KEY_VOL_DOWN), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    // Two steps down from 11. A press lost or counted twice would give 10 or less than 9.
    EXPECT_EQ(ORXAPP_UBGetVolumeLevel(), 9u);
    std::lock_guard<std::mutex> g(gSeenLock);
    EXPECT_EQ(gKeysAtDialog, (std::vector<u32>{139, 140, 140})) << "forwarded as well";
}

TEST_F(ControlTaskVolumeTest, MuteOnTheChannelBannerTogglesOnceAndDrawsTheIcon) {
    OpenStandIn(ORXDLG_CHANNEL_BANNER);
    // Makes sure that the place is empty first, so the opaque pixel checked later was drawn by the
    // key.
    EXPECT_EQ(IconPixel() >> 24, 0u);
    ASSERT_EQ(ORXTEST_PostKeyToControl(ORX_VK_KEY_MUTE), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(ORXAPP_GetMuteState(), ORXAPP_SOUND_MUTED);
    EXPECT_TRUE(ORXSIM_SndGetState().bAnalogMute);
    EXPECT_EQ(IconPixel() >> 24, 0xFFu) << "the mute icon at (20, 28), opaque";
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("control_mute_on_banner", 2, &why)) << why;
    ASSERT_EQ(ORXTEST_PostKeyToControl(ORX_VK_KEY_MUTE), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    // The same key again must undo all three: the stored state, the device's mute and the icon.
    EXPECT_EQ(ORXAPP_GetMuteState(), ORXAPP_SOUND_ON);
    EXPECT_FALSE(ORXSIM_SndGetState().bAnalogMute);
    EXPECT_EQ(IconPixel() >> 24, 0u) << "cleared to transparent";
    std::lock_guard<std::mutex> g(gSeenLock);
    EXPECT_EQ(gKeysAtDialog, (std::vector<u32>{133, 133}));
}

TEST_F(ControlTaskTest, TaskIsTheNamedOneWithItsQueue) {
    ORXOS_TaskHandle task = APPLCOM_GetControlTaskID();
    // Stops the test on null, because the task's fields are read directly below.
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task, ORX_UserControlTaskId);
    EXPECT_STREQ(ORXOS_GetTaskName(task), "UserControlTask");
    EXPECT_EQ(task->ui4Priority, 48u);   // recorded, not applied
    EXPECT_EQ(ORXOS_GetMsgQId(task)->ui4Depth, 50u);
    EXPECT_EQ(ORXOS_GetMsgQId(task)->ui4MsgSize, sizeof(APPLCOM_Msg));
}

// Does not use the fixture, so it starts the UI itself before asking for texts.
TEST(ControlTaskStatusText, IndicationTexts) {
    ORXTEST_StartUi();
    struct Case {
        u16 current;
        const char* text;
    } cases[] = {{0, "No Signal !!"},          {5, "E 0: No service, Please tune..."}, {3, "E400: HD channel"},
                 {15, "E400: HD channel"},     {7, "Information"},                     {ORXAPP_EVENT_CLEARED, "Information"}};
    // Different events can share a text: 3 and 15 give the same one, and 7 gives the same general
    // word as the cleared mark.
    for (const Case& c : cases) {
        ORXAPP_EVENT_SetCurrentEvent(c.current);
        EXPECT_STREQ(ORXAPP_EVENT_GetString(), c.text) << c.current;
    }
    // The current event is shared by the whole program, so the last row's value must not stay
    // behind for another test.
    ORXAPP_EVENT_SetCurrentEvent(ORXAPP_EVENT_NONE);
}

}  // namespace
