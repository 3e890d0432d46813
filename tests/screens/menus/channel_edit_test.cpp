// The channel edit screen in the real UI task over a small store: its numbers, the mark keys,
// the save question and what reaches the stored records and flash, decoding around it, and the
// list change that rebuilds the lists under an open screen.
#include "screens/menus/channel_edit.h"

#include <stdio.h>

#include <chrono>
#include <string>

#include "app/service_switching.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "gfx/string_ids.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/box_harness.h"
#include "support/box_start.h"
#include "support/gfx_screen.h"

namespace {

const u8 kLocked = ORXDB_SVC_FLAG_LOCKED;

class ChannelEditTest : public MenuTest {
protected:
    // TV services "Orvex One" (1), "Orvex Two" (2, in groups 3 and 5) on the home carrier, a
    // radio service, and "Sports Plus" (4) on the second carrier.
    void StoreServices() {
        ORXAPP_UBSetLCNModeStatus(1);
        StoreNumbered({{0, 1, 0, Net(1), 0, 0, 0, "Orvex One"},
                       {0, 2, 0, Net(2), 0, 0x14, 0, "Orvex Two"},
                       {0, 3, 1, Net(3), 0, 0, 0, "Radio"},
                       {1, 4, 0, Net(4), 0, 0, 0, "Sports Plus"}});
        ORXDB_ServiceInfo two = Stored(1);
        two.ui1Flags63 |= ORXDB_SVC_FLAG63_FAVOURITE;
        ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, 1, &two), 0);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
    }
    // Stores `services` with their ordinal numbers 1, 2, ... in stored order, as a scan leaves them.
    void StoreNumbered(const std::vector<NavService>& services) {
        Store(services);
        for (u16 n = 0; n < services.size(); ++n) {
            ORXDB_ServiceInfo svc = Stored(n);
            const u32 ordinal = n + 1u;
            memcpy(svc.aui1Position, &ordinal, sizeof ordinal);
            ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, n, &svc), 0);
        }
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    }
    void Open() {
        u32 rc = 9;
        Ui([&rc] { rc = ORXAPP_CHANEDIT_Dialog(); });
        ASSERT_EQ(rc, 0u);
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_CHANNEL_EDIT);
    }
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    static void FocusRow(u16 row) {
        ASSERT_TRUE(ORXTEST_RunInUi([row] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_EDIT);
            ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_CHANEDIT_LIST), row, 1);
        }));
    }
    // The stored record of programme `prog` on carrier `tp`.
    static ORXDB_ServiceInfo ByKeys(u16 tp, u16 prog) {
        ORXDB_ServiceInfo svc = {};
        EXPECT_EQ(ORXDB_GetServiceByProgCarId(0, prog, tp, &svc), 0);
        return svc;
    }
    static u32 Erases() { return ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_ERASE); }
    static ORXSIM_AvplayState Player() {
        ORXSIM_AvplayState s;
        EXPECT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
        return s;
    }
};

TEST_F(ChannelEditTest, NumbersShowInThreeDigitsByTheNumberingSetting) {
    StoreNumbered({{0, 1, 0, Net(7), 0, 0, 0, "Seven"}, {0, 2, 0, Net(120), 0, 0, 0, "Hundred Twenty"}});
    const struct {
        u32 lcnMode;
        const char* first;
        const char* second;
    } cases[] = {{1, "007", "120"}, {0, "001", "002"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcnMode);
        ORXTEST_ResetUi();
        ORXAPP_UBSetLCNModeStatus(c.lcnMode);
        Open();
        std::string texts[2];
        Ui([&texts] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_EDIT);
            for (u32 row = 0; row < 2; ++row) {
                ORXGFX_VirtCell cell = {};
                ORXAPP_CHANEDIT_DialogServiceListVirtualHandler(dlg, ORXAPP_CHANEDIT_LIST, row, 0, 0, 0, &cell);
                texts[row] = reinterpret_cast<const char*>(cell.aui1Text);
            }
        });
        EXPECT_EQ(texts[0], c.first);
        EXPECT_EQ(texts[1], c.second);
    }
    ORXAPP_UBSetLCNModeStatus(1);
}

TEST_F(ChannelEditTest, LongBroadcastNamesAreCutToTheirField) {
    Store({{0, 1, 0, Net(1), 0, 0, 0, std::string(32, 'N')}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    Open();
    std::string name;
    Ui([&name] {
        ORXGFX_VirtCell cell = {};
        memset(cell.aui1Text, 'x', sizeof cell.aui1Text);
        ORXAPP_CHANEDIT_DialogServiceListVirtualHandler(nullptr, ORXAPP_CHANEDIT_LIST, 0, 1, 0, 0, &cell);
        name.assign(reinterpret_cast<const char*>(cell.aui1Text), strnlen(reinterpret_cast<const char*>(cell.aui1Text),
                                                                          sizeof cell.aui1Text));
    });
    EXPECT_EQ(name, std::string(32, 'N'));
}

TEST_F(ChannelEditTest, TheScreenShowsItsHeaderAndTheWatchedServiceFocused) {
    StoreServices();
    gpstUserDBInfoStruct->ui2CurrentTv = 1;
    Open();
    u32 row = 99;
    Ui([&row] {
        ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_EDIT);
        row = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, ORXAPP_CHANEDIT_LIST)) >> 16;
    });
    EXPECT_EQ(row, 1u);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("channel_edit", 2, &why)) << why;
}

// The lock mark and the question on leaving, through the keys.
TEST_F(ChannelEditTest, LockMarksAndTheSaveQuestion) {
    struct Case {
        const char* what;
        std::vector<u32> keys;   // on "Orvex Two"
        u32 answer;
        size_t questions;
        bool locked;
        bool saved;
        size_t pins;   // locking needs none, unlocking one
    };
    const Case cases[] = {
        {"RED, EXIT, YES stores the lock", {ORX_VK_KEY_RED, ORX_VK_KEY_EXIT}, 1, 1, true, true, 0},
        {"INFO locks as RED does", {ORX_VK_KEY_INFO, ORX_VK_KEY_BACK}, 1, 1, true, true, 0},
        {"NO keeps the old marks", {ORX_VK_KEY_RED, ORX_VK_KEY_EXIT}, 0, 1, false, false, 0},
        {"a lock toggled twice asks nothing", {ORX_VK_KEY_RED, ORX_VK_KEY_RED, ORX_VK_KEY_OK}, 1, 0, false, false, 1},
        {"BLUE alone closes without a question", {ORX_VK_KEY_BLUE}, 1, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StoreServices();
        gBoxes.confirmAnswer = c.answer;
        Open();
        FocusRow(1);
        const u32 erases = Erases();
        for (u32 key : c.keys) Press(key);
        EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
        EXPECT_EQ(gBoxes.questions.size(), c.questions);
        for (u32 q : gBoxes.questions) EXPECT_EQ(q, (u32)ORXSTR_DO_YOU_LIKE_TO_SAVE);
        EXPECT_EQ((ByKeys(0, 2).ui1Flags62 & kLocked) != 0, c.locked);
        EXPECT_EQ(Erases() > erases, c.saved);
        // Groups 3 and 5, which no key touched, survive the save.
        EXPECT_EQ(ByKeys(0, 2).ui4FavBits, 0x14u);
        EXPECT_EQ(ByKeys(0, 1).ui1Flags62 & kLocked, 0u);
        EXPECT_EQ(gBoxes.pinY.size(), c.pins);
    }
}

TEST_F(ChannelEditTest, UnlockingNeedsThePin) {
    for (u32 answer : {(u32)ORX_VK_KEY_EXIT, ORXGEN_PIN_ANSWER_VALID}) {
        SCOPED_TRACE(answer);
        TearDown();
        SetUp();
        StoreServices();
        ORXDB_ServiceInfo one = Stored(0);
        one.ui1Flags62 |= kLocked;
        ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, 0, &one), 0);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        gBoxes.pinAnswer = answer;
        Open();
        FocusRow(0);
        Press(ORX_VK_KEY_RED);
        EXPECT_EQ(gBoxes.pinY, std::vector<i32>{0}) << "the PIN box at its own place";
        EXPECT_EQ(Top(), (u32)ORXDLG_CHANNEL_EDIT);
        Press(ORX_VK_KEY_EXIT);
        const bool unlocked = answer == ORXGEN_PIN_ANSWER_VALID;
        EXPECT_EQ(gBoxes.questions.size(), unlocked ? 1u : 0u);
        EXPECT_EQ((ByKeys(0, 1).ui1Flags62 & kLocked) == 0, unlocked);
    }
}

TEST_F(ChannelEditTest, GreenReplacesTheGroupsByTheFirstAloneAndSavesOnYes) {
    StoreServices();
    Open();
    FocusRow(0);
    Press(ORX_VK_KEY_GREEN);   // "Orvex One": no group, now group 1
    FocusRow(1);
    Press(ORX_VK_KEY_GREEN);   // "Orvex Two": groups 3 and 5, now none
    Press(ORX_VK_KEY_EXIT);
    EXPECT_EQ(gBoxes.questions.size(), 1u);
    EXPECT_EQ(ByKeys(0, 1).ui4FavBits, 0x01u);
    EXPECT_EQ(ByKeys(0, 1).ui1Flags63 & ORXDB_SVC_FLAG63_FAVOURITE, ORXDB_SVC_FLAG63_FAVOURITE);
    EXPECT_EQ(ByKeys(0, 2).ui4FavBits, 0u);
    EXPECT_EQ(ByKeys(0, 2).ui1Flags63 & ORXDB_SVC_FLAG63_FAVOURITE, 0u);
}

TEST_F(ChannelEditTest, BlueSkipsServicesNumberedUpToOneHundredFiftyAndSavesThemWithALock) {
    // Numbered by channel numbers, and by the ordinals 1 to 3 with those off.
    ORXAPP_UBSetLCNModeStatus(1);
    StoreNumbered({{0, 1, 0, Net(149)}, {0, 2, 0, Net(150)}, {0, 3, 0, Net(151)}});
    const u8 skipped = 0x80;
    Open();
    FocusRow(2);
    Press(ORX_VK_KEY_RED);
    Press(ORX_VK_KEY_BLUE);
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(gBoxes.questions.size(), 1u);
    EXPECT_EQ(ByKeys(0, 1).ui1Flags62 & skipped, skipped);
    EXPECT_EQ(ByKeys(0, 2).ui1Flags62 & skipped, skipped);
    EXPECT_EQ(ByKeys(0, 3).ui1Flags62 & skipped, 0);
    EXPECT_EQ(ByKeys(0, 3).ui1Flags62 & kLocked, kLocked);
}

TEST_F(ChannelEditTest, DecodingStopsWhileOpenAndTheSamePidsComeBackAtExitAlsoAfterACloseAll) {
    StoreServices();
    ASSERT_EQ(ORXFUN_StartAudioVideo(1, 1, 0), 0);
    const ORXSIM_AvplayState before = Player();
    ASSERT_NE(before.ui4RunningChannels, 0u);
    for (bool closeAll : {false, true}) {
        SCOPED_TRACE(closeAll ? "close-all" : "EXIT");
        Open();
        EXPECT_EQ(Player().ui4RunningChannels, 0u);
        if (closeAll) ORXTEST_ResetUi();
        else Press(ORX_VK_KEY_EXIT);
        const ORXSIM_AvplayState after = Player();
        EXPECT_NE(after.ui4RunningChannels, 0u);
        EXPECT_EQ(after.ui4VideoPid, before.ui4VideoPid);
        EXPECT_EQ(after.ui4AudioPid, before.ui4AudioPid);
    }
}

// A list change while the screen is open: the lists are rebuilt before the screen closes and
// asks, so row 1 names another service by then. The lock must stay with the service marked.
TEST_F(ChannelEditTest, AListChangeMovesNoLockToAnotherService) {
    StoreServices();
    Open();
    FocusRow(1);
    Press(ORX_VK_KEY_RED);   // "Orvex Two"
    // "Orvex One" leaves the store; the lists are built anew: row 1 is now "Sports Plus".
    ASSERT_EQ(ORXDB_DeleteServiceDataInTSDB(0, 0), 0);
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    APPLCOM_Msg change = ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 5, APPLCOM_SRC_DB);
    ASSERT_EQ(ORXTEST_PostMsg(change), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(gBoxes.questions.size(), 1u);
    EXPECT_EQ(ByKeys(0, 2).ui1Flags62 & kLocked, kLocked);
    EXPECT_EQ(ByKeys(1, 4).ui1Flags62 & kLocked, 0);
    EXPECT_EQ(ByKeys(0, 2).ui4FavBits, 0x14u);
}

TEST_F(ChannelEditTest, AnEmptyDatabaseOpensNothing) {
    u32 rc = 0;
    Ui([&rc] { rc = ORXAPP_CHANEDIT_Dialog(); });
    EXPECT_EQ(rc, 1u);
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), (u32)ORXSTR_DATABASE_EMPTY);
}

}  // namespace

namespace {

// Keys that pile up behind the save question and the save: the marks are stored as they were
// when EXIT came, and the UI task idles with the bracket closed and the remote on.
TEST_F(ChannelEditTest, AKeyStormBehindTheSaveLosesNoMark) {
    StoreServices();
    Open();
    FocusRow(1);
    Press(ORX_VK_KEY_RED);
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_EXIT), 0);
    const u32 storm[] = {ORX_VK_KEY_RED, ORX_VK_KEY_GREEN, ORX_VK_KEY_BLUE, ORX_VK_KEY_OK, ORX_VK_KEY_UP,
                         ORX_VK_KEY_DOWN};
    // Until the UI task's queue refuses them, as the control task's sends would be refused.
    for (int round = 0; round < 10; ++round)
        for (u32 key : storm) ORXTEST_PostKey(key);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(gBoxes.questions.size(), 1u);
    EXPECT_EQ(ByKeys(0, 2).ui1Flags62 & kLocked, kLocked);
    EXPECT_EQ(ByKeys(0, 2).ui4FavBits, 0x14u);
    EXPECT_EQ(ByKeys(0, 1).ui1Flags62 & kLocked, 0);
}

}  // namespace

namespace {

constexpr auto kBoxBound = std::chrono::seconds(30);

std::string AdbListing(const ORXTEST_Box& box) {
    const std::string command = ORXTEST_ToolPath("orxadb") + " " + box.HostPath("/flash/adb");
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, p)) out += line;
        pclose(p);
    }
    return out;
}

bool LockedInAdb(const ORXTEST_Box& box, const std::string& name) {
    const std::string listing = AdbListing(box);
    const size_t at = listing.find("\"" + name + "\"");
    if (at == std::string::npos) return false;
    const size_t end = listing.find('\n', at);
    return listing.substr(at, end - at).find(" locked") != std::string::npos;
}

// From the menu on the running box: "Service Edit", RED on "Orvex Two", EXIT and YES in the
// real confirmation box. Decoding stops while the screen is open and the same PIDs come back;
// the lock is in the "adb" partition.
TEST(ChannelEditBoxTest, RedExitYesStoresTheLockAndDecodingComesBack) {
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_SEEDED;
    ORXTEST_Box box(options);
    ASSERT_TRUE(ORXTEST_StartBoxThroughStartup(box));
    ASSERT_TRUE(box.WaitStateWord("av", "0x200/0x201", kBoxBound)) << box.State();
    for (const char* key : {"MENU", "LEFT", "DOWN", "DOWN", "OK"}) {
        ASSERT_TRUE(box.Key(key));
        if (std::string(key) == "MENU") {
            ASSERT_TRUE(box.WaitStateWord("dialogs", "1", kBoxBound)) << box.State();
        }
    }
    ASSERT_TRUE(box.WaitStateWord("dialogs", "19,1", kBoxBound)) << box.State();
    EXPECT_TRUE(box.WaitStateWord("av", "-", kBoxBound)) << box.State();
    EXPECT_FALSE(LockedInAdb(box, "Orvex Two"));
    for (const char* key : {"DOWN", "RED", "EXIT"}) ASSERT_TRUE(box.Key(key));
    ASSERT_TRUE(box.WaitStateWord("dialogs", "95,19,1", kBoxBound)) << box.State();
    for (const char* key : {"LEFT", "OK"}) ASSERT_TRUE(box.Key(key));
    ASSERT_TRUE(box.WaitStateWord("dialogs", "1", kBoxBound)) << box.State();
    EXPECT_TRUE(box.WaitStateWord("av", "0x200/0x201", kBoxBound)) << box.State();
    EXPECT_TRUE(LockedInAdb(box, "Orvex Two")) << AdbListing(box);
    EXPECT_FALSE(LockedInAdb(box, "Orvex One"));
}

}  // namespace
