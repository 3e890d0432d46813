// The audio setup popup in the real UI task over a monitored service with two tracks ("eng",
// "hin"): the row texts, the switch on every move, the save on leaving, the refusal during
// timeshift, and a recorded playback's own tracks.
#include "screens/menus/audio_setup.h"

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/service_switching.h"
#include "db/collection.h"
#include "db/db_manager.h"
#include "db/monitoring.h"
#include "gfx/string_ids.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/gfx_screen.h"
#include "support/monitor_pass.h"

namespace {

// The save's two one-second steps, shortened before anything reads the factor (the same
// factor as the other screens of this program use).
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "200", 1) == 0;

constexpr u16 kSecondPid = 0x312;

class AudioSetupTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(kTimeScaled);
        ORXAPP_AUDIOSETUP_RegisterPvrCalls(nullptr);
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        ORXAPP_AUDIOSETUP_RegisterPvrCalls(nullptr);
        if (monitored_) {
            ORXDBMGR_FreeShadows(0);
            ORXDB_FreeRAMServiceStruct(0);
            ORXDBMGR_GetInstance(0)->ui4InUse = inUse_;
            monitored_ = false;
        }
        MenuTest::TearDown();
    }
    // One TV service with `tracks` audio tracks ("eng", then "hin"), watched, and one
    // monitoring pass that found it so.
    void WatchServiceWithTracks(u8 tracks) {
        Store({{0, 11, 0, Net(1), 0, 0, 0, "Two Tracks"}});
        ORXDB_ServiceInfo svc = Stored(0);
        svc.ui2AudioCount = tracks;
        svc.aui2AudioPids[1] = kSecondPid;
        ASSERT_EQ(ORXDB_UpdateServiceDataInTSDB(0, 0, &svc), 0);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
        ASSERT_EQ(ORXFUN_StartAudioVideo(1, 1, 0), 0);
        inUse_ = ORXDBMGR_GetInstance(0)->ui4InUse;
        monitored_ = true;
        const char* codes[] = {"eng", "hin"};
        ASSERT_NO_FATAL_FAILURE(ORXTEST_MonitorPassFound(DbTestCarrier(0), svc, codes));
    }
    void Open() {
        Ui([] { ORXAPP_INVOKE_AUDIOSETUP_Dlg(); });
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_AUDIO_SETUP);
    }
    static void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    static u32 AudioPid() {
        ORXSIM_AvplayState s;
        EXPECT_TRUE(ORXSIM_AvplayGetState(hAvplay, &s));
        return s.ui4AudioPid;
    }
    static std::string RowText(u32 row) {
        std::string text;
        EXPECT_TRUE(ORXTEST_RunInUi([&text, row] {
            ORXGFX_VirtCell cell = {};
            ORXAPP_AUDIOSETUP_DlgVirtualHandler(nullptr, ORXAPP_AUDIOSETUP_LIST, row, 0, 0, 0, &cell);
            text = reinterpret_cast<const char*>(cell.aui1Text);
        }));
        return text;
    }
    static u32 Erases() { return ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_ERASE); }
    bool monitored_ = false;
    u32 inUse_ = 0;
};

TEST(AudioSetupTrackText, LanguagesByNameOtherCodesBracketedNoneNumbered) {
    const struct {
        const char* code;
        u32 row, count;
        const char* text;
    } cases[] = {
        {"tam", 0, 2, " TAMIL "},       {"tel", 0, 2, " TELUGU "},     {"hin", 0, 2, " HINDI "},
        {"kan", 0, 2, " KANADA "},      {"mal", 0, 2, " MALAYALAM "},  {"eng", 0, 2, " ENGLISH "},
        {"mar", 0, 2, " MARATHI "},     {"ben", 0, 2, " BENGALI "},    {"guj", 0, 2, " GUJARATHI "},
        {"engx", 0, 2, " ENGLISH "},    {"fra", 0, 2, "[ fra ]"},      {"", 2, 4, "03 - 04 "},
        {nullptr, 0, 1, "01 - 01 "},
    };
    for (const auto& c : cases) {
        char out[64];
        ORXAPP_AUDIOSETUP_TrackText(c.code, c.row, c.count, out, sizeof out);
        EXPECT_STREQ(out, c.text) << (c.code ? c.code : "null");
    }
}

TEST_F(AudioSetupTest, TheTracksAreListedByLanguageOnTheCurrentOne) {
    WatchServiceWithTracks(2);
    Open();
    EXPECT_EQ(RowText(0), " ENGLISH ");
    EXPECT_EQ(RowText(1), " HINDI ");
    // The title, white, centred in the top 60 pixels of the popup.
    const std::vector<u32> screen = ORXTEST_Screen();
    i32 left = 720, right = -1;
    for (i32 y = 127 + 10; y < 127 + 50; ++y)
        for (i32 x = 250; x < 480; ++x)
            if ((screen[y * 720 + x] & 0xFFFFFFu) == 0xFFFFFFu && x > 247 && x < 482) left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR((left + right) / 2.0, 244 + 241 / 2.0, 3.0);
    std::string why;
    EXPECT_TRUE(ORXTEST_MatchGolden("audio_setup", 2, &why)) << why;
}

TEST_F(AudioSetupTest, EveryMoveSwitchesAtOnceAndExitStoresTheChoice) {
    WatchServiceWithTracks(2);
    const u32 first = AudioPid();
    Open();
    Press(ORX_VK_KEY_DOWN);
    EXPECT_EQ(AudioPid(), (u32)kSecondPid);
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), ORXAPP_NO_POPUP_STRING) << "nothing saved while open";
    const u32 erases = Erases();
    Press(ORX_VK_KEY_EXIT);
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), (u32)ORXSTR_SAVING_PLEASE_WAIT);
    EXPECT_GT(Erases(), erases);
    EXPECT_EQ(Stored(0).ui1AudioIndex, 1u);
    EXPECT_NE(first, (u32)kSecondPid);
}

TEST_F(AudioSetupTest, LeavingWithoutAChangeSavesNothing) {
    WatchServiceWithTracks(2);
    Open();
    Press(ORX_VK_KEY_DOWN);
    Press(ORX_VK_KEY_UP);   // back on the track it had
    const u32 erases = Erases();
    Press(ORX_VK_KEY_BACK);
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), ORXAPP_NO_POPUP_STRING);
    EXPECT_EQ(Erases(), erases);
}

TEST_F(AudioSetupTest, OneTrackStaysAndTimeshiftRefusesTheMove) {
    struct Case {
        const char* what;
        u8 tracks;
        u32 timeshift;
        u32 popup;
    };
    const Case cases[] = {{"one track", 1, 0, ORXAPP_NO_POPUP_STRING},
                          {"timeshift", 2, 1, ORXSTR_OPERATION_NOT_ALLOWED_PVR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WatchServiceWithTracks(c.tracks);
        const u32 before = AudioPid();
        Open();
        gFakePvr.timeshifting = c.timeshift;
        Press(ORX_VK_KEY_DOWN);
        EXPECT_EQ(AudioPid(), before);
        EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), c.popup);
        gFakePvr.timeshifting = 0;
        Press(ORX_VK_KEY_EXIT);
        EXPECT_EQ(Stored(0).ui1AudioIndex, 0u);
    }
}

// A recording played back: its own tracks, never more than a recording holds, and never the
// live service's languages.
TEST_F(AudioSetupTest, APlaybackListsTheRecordingsTracks) {
    WatchServiceWithTracks(2);
    ORXAPP_AudioSetupPvrCalls pvr = {};
    pvr.pfGetMaxPlaybackAudio = [] { return 255u; };
    pvr.pfGetPlaybackAudioIndex = [] { return 1u; };
    pvr.pfGetPlaybackLanguageCode = [](u32 track, char code[4]) {
        if (track == 0) memcpy(code, "tam", 4);
    };
    ORXAPP_AUDIOSETUP_RegisterPvrCalls(&pvr);
    gFakePvr.playing = 1;
    u32 count = 0, current = 0;
    EXPECT_EQ(ORXAPP_AUDIOSETUP_GetOption(0, &count, &current, 0), 0u);
    EXPECT_EQ(count, (u32)ORXAPP_AUDIOSETUP_MAX_PLAYBACK_TRACKS);
    EXPECT_EQ(current, 1u);
    Open();
    EXPECT_EQ(RowText(0), " TAMIL ");
    EXPECT_EQ(RowText(1), "02 - 08 ");
    const u32 erases = Erases();
    Press(ORX_VK_KEY_EXIT);
    EXPECT_EQ(Erases(), erases) << "the live service's record was not changed";
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), ORXAPP_NO_POPUP_STRING);
    gFakePvr.playing = 0;
}

}  // namespace

namespace {

// Keys that pile up behind EXIT while the three-second save runs: the choice is stored once,
// and the UI task idles afterwards with the update bracket closed and the remote on (the
// harness's sync checks both).
TEST_F(AudioSetupTest, AKeyStormDuringTheSaveLosesNoChoice) {
    WatchServiceWithTracks(2);
    Open();
    Press(ORX_VK_KEY_DOWN);
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_EXIT), 0);
    const u32 storm[] = {ORX_VK_KEY_UP, ORX_VK_KEY_DOWN, ORX_VK_KEY_OK, ORX_VK_KEY_EXIT, ORX_VK_KEY_LEFT};
    // Until the UI task's queue refuses them, as the control task's sends would be refused.
    for (int round = 0; round < 10; ++round)
        for (u32 key : storm) ORXTEST_PostKey(key);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(Stored(0).ui1AudioIndex, 1u);
    EXPECT_EQ(AudioPid(), (u32)kSecondPid);
    EXPECT_EQ(ORXAPP_GDI_GetShownStringId(), ORXAPP_NO_POPUP_STRING);
}

}  // namespace
