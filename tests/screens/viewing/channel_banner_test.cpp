// The channel banner in the real UI task over a stored database: the selection moves without
// switching and the one switch at the key's release, BACK, the PIN for a locked service, the
// keys that close it, key-up reporting, its boxes where the layout puts them, and the mute icon
// that its exit keeps.
#include "screens/viewing/channel_banner.h"
#include "screens/viewing/volume_banner.h"

#include <memory>

#include "app/countdown_timers.h"
#include "db/epg_fixture.h"
#include "screens/viewing/zap_fixture.h"
#include "support/box_harness.h"
#include "support/wait_until.h"

namespace {

constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kGrey = 0xFF808080u;

class ChannelBannerTest : public ZapTest {
protected:
    void SetUp() override {
        ZapTest::SetUp();
        // The tests post the EPG notices themselves: a database started by an earlier test of
        // the program would post its own for every section they store, and redraw the banner.
        savedEpgCallback_ = gstCntlStruct.stShared.pfEpgCallback;
        gstCntlStruct.stShared.pfEpgCallback = nullptr;
        StoreTv(5, 5);
        Watch(0);
    }
    void TearDown() override {
        ZapTest::TearDown();
        gstCntlStruct.stShared.pfEpgCallback = savedEpgCallback_;
    }
    ORXDB_EpgCallback savedEpgCallback_ = nullptr;
    static void Open(u32 key) {
        u32 rc = 99;
        InUi([&] { rc = ORXAPP_CHANBAN_Dialog(key, 0); });
        ASSERT_EQ(rc, 0u);
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_BANNER);
    }
    static u32 KeyUpReporting() { return STIRRX_GetKeyUpNotificationState(); }
};

// Each case: the key that opens the banner, the keys pressed in it (none released), whether
// the PVR allows a move, the selection shown, then the service after the release.
TEST_F(ChannelBannerTest, KeysMoveTheSelectionAndOnlyTheReleaseSwitches) {
    struct Case {
        const char* what;
        u32 openKey;
        std::vector<u32> held;
        u32 allowed;
        u32 releaseKey;
        u16 shown;
    };
    const Case cases[] = {
        {"CH+ opens on the next service", ORX_VK_KEY_CH_UP, {}, 1, ORX_VK_KEY_CH_UP, 1},
        {"CH- from the first wraps to the last", ORX_VK_KEY_CH_DOWN, {}, 1, ORX_VK_KEY_CH_DOWN, 4},
        {"repeats walk service by service", ORX_VK_KEY_CH_UP, {ORX_VK_KEY_CH_UP, ORX_VK_KEY_CH_UP}, 1,
         ORX_VK_KEY_CH_UP, 3},
        {"UP and DOWN in the banner move too", ORX_VK_KEY_INFO, {ORX_VK_KEY_UP, ORX_VK_KEY_UP, ORX_VK_KEY_DOWN}, 1,
         ORX_VK_KEY_UP, 1},
        {"a PVR refusal keeps the selection", ORX_VK_KEY_INFO, {ORX_VK_KEY_CH_UP}, 0, ORX_VK_KEY_CH_UP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXTEST_ResetUi();
        Watch(0);
        gFakePvr.allowed = 1;
        Open(c.openKey == ORX_VK_KEY_INFO ? ORXAPP_CHANBAN_KEY_INFO : c.openKey);
        gFakePvr.allowed = c.allowed;
        for (u32 key : c.held) Key(key);
        EXPECT_EQ(gui2ASLIndex, c.shown);
        EXPECT_EQ(Watched(), 0u) << "no switch before the release";
        EXPECT_EQ(KeyUpReporting(), c.held.empty() && c.openKey == ORX_VK_KEY_INFO ? 0u : 1u);
        gFakePvr.allowed = 1;
        Key(c.releaseKey, APPLCOM_CLASS_KEY_UP);
        EXPECT_EQ(Watched(), c.shown);
        EXPECT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_BANNER) << "the banner stays after the switch";
    }
}

TEST_F(ChannelBannerTest, InfoOpensOnTheWatchedServiceWithKeyUpOff) {
    Watch(2);
    Open(ORXAPP_CHANBAN_KEY_INFO);
    EXPECT_EQ(gui2ASLIndex, 2u);
    EXPECT_EQ(KeyUpReporting(), 0u);
    EXPECT_EQ(gbIsChanbanActive, 1u);
    // A release that no press of the banner started switches nothing but the selection.
    Key(ORX_VK_KEY_OK, APPLCOM_CLASS_KEY_UP);
    EXPECT_EQ(Watched(), 2u);
}

TEST_F(ChannelBannerTest, BackSwitchesAtOnceToTheLastWatched) {
    Watch(3);
    Open(ORXAPP_CHANBAN_KEY_INFO);
    Key(ORX_VK_KEY_BACK);
    EXPECT_EQ(Watched(), 0u);
    EXPECT_EQ(gui2ASLIndex, 0u);
}

// The PIN box's answer decides whether the locked service (programme 5, video PID 0x205)
// is presented.
TEST_F(ChannelBannerTest, ALockedServiceAsksForThePinAtTheReleaseAndPlaysAfterIt) {
    struct Case {
        const char* what;
        u32 answer;
        bool plays;
    };
    const Case cases[] = {{"a valid PIN", ORXGEN_PIN_ANSWER_VALID, true}, {"EXIT in the PIN box", 138, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXTEST_ResetUi();
        Watch(0);
        gFakePin = FakePin{c.answer, 0};
        Open(ORX_VK_KEY_CH_DOWN);   // to the last service, which is locked
        ASSERT_EQ(gui2ASLIndex, 4u);
        EXPECT_EQ(gFakePin.asked, 0u);
        Key(ORX_VK_KEY_CH_DOWN, APPLCOM_CLASS_KEY_UP);
        EXPECT_EQ(gFakePin.asked, 1u);
        EXPECT_EQ(TopDialog(), (u32)ORXDLG_CHANNEL_BANNER);
        EXPECT_EQ(PlayingVideoPid() == 0x205u, c.plays) << std::hex << PlayingVideoPid();
    }
}

TEST_F(ChannelBannerTest, ClosingKeysEndTheBannerAndItsState) {
    struct Case {
        const char* what;
        u32 key;
    };
    const Case cases[] = {{"EXIT", ORX_VK_KEY_EXIT}, {"LEFT, a volume step", ORX_VK_KEY_LEFT},
                          {"RIGHT, a volume step", ORX_VK_KEY_RIGHT}, {"key 6, banner again", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXTEST_ResetUi();
        Open(ORX_VK_KEY_CH_UP);
        Key(c.key);
        EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
        EXPECT_EQ(gui2ASLIndex, ORXFUN_NO_INDEX);
        EXPECT_EQ(gbIsChanbanActive, 0u);
        EXPECT_EQ(KeyUpReporting(), 0u);
        EXPECT_EQ(Watched(), 0u);
    }
}

TEST_F(ChannelBannerTest, BoxesLieWhereTheLayoutPutsThem) {
    struct Case {
        const char* golden;
        u16 sleepSeconds;
    };
    const Case cases[] = {{"chanban_no_event", 0}, {"chanban_sleep_box", 3725}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ORXTEST_ResetUi();
        ORXFUN_UpdateSleepTmr(c.sleepSeconds ? 1 : 0, c.sleepSeconds);
        Open(ORXAPP_CHANBAN_KEY_INFO);
        const std::vector<u32> screen = ORXTEST_Screen();
        EXPECT_EQ(Pixel(screen, 300, 520), kBlack) << "inner box";
        EXPECT_EQ(Pixel(screen, 100, 438), kGrey) << "separator";
        EXPECT_EQ(Pixel(screen, 640, 438), kGrey) << "separator";
        EXPECT_GT(WhiteIn(screen, 72, 400, 280, 26), 20u) << "service line";
        EXPECT_GT(WhiteIn(screen, 79, 449, 366, 42), 3u) << "\"No event\"";
        EXPECT_EQ(WhiteIn(screen, 460, 449, 190, 42), 0u) << "nothing right of the now/next box";
        const u32 sleepInk = WhiteIn(screen, 64, 348, 92, 32);
        if (c.sleepSeconds) EXPECT_GT(sleepInk, 20u);
        else EXPECT_EQ(sleepInk, 0u);
        ExpectGolden(c.golden);
    }
    ORXFUN_UpdateSleepTmr(0, 0);
}

// The event store of the database with crafted present/following sections for service 1.
struct EpgFeed : EpgTest {
    using EpgTest::Delivery;
    static void Start(u32 nowUtc) {
        gstCntlStruct.stShared.ui1Switches = 2 << 1;
        ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
        if (!inst->pstEpgMutex) inst->pstEpgMutex = ORXOS_CreateMutex(0);
        ORXEIT_InitStore(ORXDB_SERVICE_CAPACITY);
        ORXEIT_FreeAllEpgInfoInDB(0);
        giSysTime = nowUtc;
        // The clock and the event store take one local time (with no offset of its own the
        // store would take the TOT's).
        ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
        gstCntlStruct.stShared.ui4EitState = ORXDB_STATE_COLLECTING;
    }
    static void PresentFollowing(u8 number, const EpgEvent& event) {
        const Bytes section = EpgSection(0x4E, 1, 100, 0, number, 1, {event});
        ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, Delivery({section}), 0};
        ORXEIT_HandlePfMessage(0, &m);
    }
    void TestBody() override {}
};

TEST_F(ChannelBannerTest, EventLinesShowTimesAndNamesAndZeroTimesAsNoEvent) {
    struct Case {
        const char* golden;
        u32 presentStart, presentLength;
    };
    const Case cases[] = {
        {"chanban_events", EpgUtc(2024, 3, 10, 20, 30) - kEpgTestOffset, 1800},
        // A present event from local midnight to midnight reads 00:00 ~ 00:00: "No event".
        {"chanban_event_midnight", EpgUtc(2024, 3, 10, 0, 0) - kEpgTestOffset, 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ORXTEST_ResetUi();
        EpgFeed::Start(c.presentStart + 60);
        EpgFeed::PresentFollowing(0, Ev(1, c.presentStart, c.presentLength, "Evening News"));
        EpgFeed::PresentFollowing(1, Ev(2, c.presentStart + c.presentLength, 3600, "Late Movie"));
        Open(ORXAPP_CHANBAN_KEY_INFO);
        const std::vector<u32> screen = ORXTEST_Screen();
        // "20:30 ~ 21:00 : Evening News" is far wider than "No event".
        const u32 presentInk = WhiteIn(screen, 79, 449, 366, 20);
        if (c.presentLength == 1800) EXPECT_GT(presentInk, 3 * WhiteIn(screen, 79, 449, 60, 20) / 2);
        else EXPECT_EQ(WhiteIn(screen, 160, 449, 280, 20), 0u) << "only \"No event\" on the present line";
        EXPECT_GT(presentInk, 3u) << "the present line";
        EXPECT_GT(WhiteIn(screen, 79, 471, 366, 20), 10u) << "the following line";
        EXPECT_EQ(Pixel(screen, 300, 469), kBlack) << "between the two line boxes";
        ExpectGolden(c.golden);
        InUi([] { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); });
        ORXEIT_FreeAllEpgInfoInDB(0);
    }
    giSysTime = 0;
}

// An EPG notice for the watched service redraws the lines; one for another service does not.
TEST_F(ChannelBannerTest, AnEpgNoticeOfTheWatchedServiceRedrawsItsLines) {
    EpgFeed::Start(EpgUtc(2024, 3, 10, 20, 31) - kEpgTestOffset);
    Open(ORXAPP_CHANBAN_KEY_INFO);
    auto present = [] { return WhiteIn(ORXTEST_Screen(), 160, 449, 280, 20); };
    ASSERT_EQ(present(), 0u) << "\"No event\" only";
    EpgFeed::PresentFollowing(0, Ev(1, EpgUtc(2024, 3, 10, 20, 30) - kEpgTestOffset, 1800, "Evening News"));
    EpgFeed::PresentFollowing(1, Ev(2, EpgUtc(2024, 3, 10, 21, 0) - kEpgTestOffset, 3600, "Late Movie"));
    APPLCOM_Msg other = ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_DB, 1);
    other.aux = 2;
    ASSERT_EQ(ORXTEST_PostMsg(other), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(present(), 0u) << "another service's notice";
    APPLCOM_Msg notice = other;
    notice.aux = 1;
    ASSERT_EQ(ORXTEST_PostMsg(notice), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_GT(present(), 5u) << "the present event after the notice";
    InUi([] { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); });
    ORXEIT_FreeAllEpgInfoInDB(0);
    giSysTime = 0;
}

// The two pages that only the INFO page step reaches, then the close.
TEST_F(ChannelBannerTest, ThePageStepShowsThePidPageThenTheEventPageThenCloses) {
    Open(ORXAPP_CHANBAN_KEY_INFO);
    ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_BANNER);
    InUi([dlg] { ORXAPP_CHANBAN_DialogInfoKeyHandling(dlg); });
    EXPECT_EQ(genGDIInfo, ORXAPP_CHANBAN_PAGE_PID);
    std::vector<u32> screen = ORXTEST_Screen();
    for (i32 y : {186, 226, 266, 306, 346}) {
        EXPECT_GT(WhiteIn(screen, 410, y, 130, 30), 10u) << "label at y " << y;
        EXPECT_GT(WhiteIn(screen, 550, y, 100, 30), 5u) << "value at y " << y;
    }
    EXPECT_GT(WhiteIn(screen, 410, 146, 210, 30), 20u) << "the carrier line";
    InUi([dlg] { ORXAPP_CHANBAN_DialogInfoKeyHandling(dlg); });
    EXPECT_EQ(genGDIInfo, ORXAPP_CHANBAN_PAGE_EVENT);
    EXPECT_EQ(genEventType, 0u) << "the first display shows the present event";
    screen = ORXTEST_Screen();
    EXPECT_EQ(WhiteIn(screen, 550, 266, 100, 30), 0u) << "the PID page is cleared";
    EXPECT_GT(WhiteIn(screen, 130, 106, 490, 30), 10u) << "\"No event\"";
    ExpectGolden("chanban_page_event");
    InUi([dlg] { ORXAPP_CHANBAN_DialogInfoKeyHandling(dlg); });
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(genGDIInfo, ORXAPP_CHANBAN_PAGE_SERVICE);
}

// The event page lists the present event's description in rows of 62 characters broken at
// blanks (list 91 at 126, 206, rows of 32), as many rows as the count gives.
TEST_F(ChannelBannerTest, TheEventPageListsTheDescriptionInWrappedRows) {
    const char* text = "Headlines from home and abroad, then the weather for the coming week and the sport results at the end.";
    const u32 start = EpgUtc(2024, 3, 10, 20, 30) - kEpgTestOffset;
    EpgFeed::Start(start + 60);
    EpgFeed::PresentFollowing(0, Ev(1, start, 1800, "Evening News", text));
    EpgFeed::PresentFollowing(1, Ev(2, start + 1800, 3600, "Late Movie"));
    Open(ORXAPP_CHANBAN_KEY_INFO);
    ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_BANNER);
    InUi([dlg] { ORXAPP_CHANBAN_DialogInfoKeyHandling(dlg); });
    InUi([dlg] { ORXAPP_CHANBAN_DialogInfoKeyHandling(dlg); });
    ASSERT_EQ(genGDIInfo, ORXAPP_CHANBAN_PAGE_EVENT);
    ASSERT_EQ(gui2NoOfRows, 2u);
    ASSERT_NE(gppi1DescList, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(gppi1DescList[0]), "Headlines from home and abroad, then the weather for the");
    EXPECT_STREQ(reinterpret_cast<const char*>(gppi1DescList[1]), " coming week and the sport results at the end.");
    const std::vector<u32> screen = ORXTEST_Screen();
    // The focused first row is drawn in the list's focus colours, not in white on black.
    u32 focusedInk = 0;
    for (i32 y = 206; y < 238; ++y)
        for (i32 x = 126; x < 640; ++x) focusedInk += Pixel(screen, x, y) != kBlack ? 1 : 0;
    EXPECT_GT(focusedInk, 100u) << "the first row";
    EXPECT_GT(WhiteIn(screen, 126, 238, 520, 32), 100u) << "the second row";
    EXPECT_EQ(WhiteIn(screen, 126, 272, 520, 28), 0u) << "no third row";
    ExpectGolden("chanban_page_event_rows");
    InUi([dlg] { ORXAPP_CHANBAN_DialogInfoKeyHandling(dlg); });
    EXPECT_EQ(gppi1DescList, nullptr) << "the rows are freed with the page";
    ORXEIT_FreeAllEpgInfoInDB(0);
    giSysTime = 0;
}

TEST_F(ChannelBannerTest, TheExitKeepsTheMuteIconOfAMutedBox) {
    ORXAPP_SetMuteState(ORXAPP_SOUND_MUTED);
    InUi([] { ORXAPP_DrawMuteUnMuteIcon(); });
    Open(ORX_VK_KEY_CH_UP);
    Key(ORX_VK_KEY_CH_UP, APPLCOM_CLASS_KEY_UP);
    Key(ORX_VK_KEY_EXIT);
    ASSERT_TRUE(ORXTEST_SyncUi());
    const std::vector<u32> screen = ORXTEST_Screen();
    u32 opaque = 0;
    for (i32 y = 28; y < 76; ++y)
        for (i32 x = 20; x < 68; ++x) opaque += (Pixel(screen, x, y) >> 24) != 0 ? 1 : 0;
    EXPECT_GT(opaque, 100u) << "the mute icon at 20, 28";
    ORXAPP_SetMuteState(ORXAPP_SOUND_ON);
}

TEST_F(ChannelBannerTest, TheOsdTimeOutClosesIt) {
    ORXAPP_UBSetOSDTimeOut(1);
    Open(ORXAPP_CHANBAN_KEY_INFO);
    EXPECT_TRUE(ORXTEST_WaitUntil([] { return TopDialog() == ORXGFX_NO_DLG_ID; }, std::chrono::seconds(10)));
    EXPECT_EQ(gbIsChanbanActive, 0u);
}

TEST_F(ChannelBannerTest, NotOpenedOnAnEmptyDatabase) {
    ForgetMemory();
    u32 rc = 0;
    InUi([&] { rc = ORXAPP_CHANBAN_Dialog(ORX_VK_KEY_CH_UP, 0); });
    EXPECT_NE(rc, 0u);
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
}

}  // namespace

// The banner on the whole box: orvexapp on the sample network's scanned lists, driven through
// the remote of the control socket.
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kAnswer = seconds(10);

class ZappingBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_BoxOptions options;
        options.eAdb = ORXTEST_ADB_SEEDED;
        box_ = std::make_unique<ORXTEST_Box>(options);
        std::string why;
        ASSERT_TRUE(box_->Start(&why)) << why;
        ASSERT_TRUE(box_->WaitStartupDone()) << box_->Log();
        // The boot switch's programme start, and the banner it asked for gone.
        ASSERT_TRUE(box_->WaitRecord("HI_UNF_AVPLAY_Start", 1, kAnswer));
        ASSERT_TRUE(ORXTEST_WaitUntil([this] { return !BannerShown(); }, seconds(20)));
    }
    size_t VideoStarts() const {
        size_t n = 0;
        for (const std::string& line : box_->Record("HI_UNF_AVPLAY_Start")) n += line.find("video") != std::string::npos;
        return n;
    }
    // The banner's grey separator at (100, 438) on the box's composed screen (which shows
    // black where nothing is drawn).
    bool BannerShown() const {
        const std::string png = box_->Root() + "/shot.png";
        std::vector<u32> pixels;
        u32 w = 0, h = 0;
        if (!box_->Screenshot(png) || !ORXTEST_ReadPng(png, &pixels, &w, &h) || w != 720) return false;
        return (pixels[438 * 720 + 100] & 0xFFFFFFu) == 0x808080u;
    }
    std::string Av() const { return box_->StateWord("av"); }
    std::vector<u32> Screen() const {
        const std::string png = box_->Root() + "/shot.png";
        std::vector<u32> pixels;
        u32 w = 0, h = 0;
        if (!box_->Screenshot(png) || !ORXTEST_ReadPng(png, &pixels, &w, &h) || w != 720) pixels.clear();
        return pixels;
    }
    // The white run of the volume bar's middle row, from its left end at 218.
    i32 VolumeBarWidth() const {
        const std::vector<u32> screen = Screen();
        i32 w = 0;
        while (!screen.empty() && 218 + w < 720 && (screen[487 * 720 + 218 + w] & 0xFFFFFFu) == 0xFFFFFFu) ++w;
        return w;
    }
    std::unique_ptr<ORXTEST_Box> box_;
};

TEST_F(ZappingBoxTest, HoldingChannelUpSwitchesOnceAtTheRelease) {
    const size_t starts = VideoStarts();
    const std::string before = box_->StateWord("carrier");
    ASSERT_TRUE(box_->Press("CH_UP"));
    ASSERT_TRUE(ORXTEST_WaitUntil([this] { return BannerShown(); }, kAnswer));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(box_->Repeat("CH_UP"));
    ASSERT_TRUE(box_->State().size() > 0);   // a round trip behind the repeats
    EXPECT_EQ(VideoStarts(), starts) << "the picture is kept while the key is held";
    EXPECT_EQ(box_->StateWord("carrier"), before);
    ASSERT_TRUE(box_->Release("CH_UP"));
    EXPECT_TRUE(box_->WaitRecord("HI_UNF_AVPLAY_Start", 2 * (starts + 1), kAnswer));
    ASSERT_TRUE(box_->Key("MUTE"));   // the remote still answers, and the switch is behind it
    EXPECT_TRUE(box_->WaitStateWord("mute", "1", kAnswer));
    EXPECT_EQ(VideoStarts(), starts + 1) << "one programme start for press, repeats and release";
}

TEST_F(ZappingBoxTest, BackReturnsToTheLastWatched) {
    const std::string home = Av();
    // Released once the banner is up: a release before it turns key-up reporting on is lost.
    ASSERT_TRUE(box_->Press("CH_UP"));
    ASSERT_TRUE(ORXTEST_WaitUntil([this] { return BannerShown(); }, kAnswer));
    ASSERT_TRUE(box_->Release("CH_UP"));
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return Av() != home && Av() != "-"; }, kAnswer)) << Av();
    ASSERT_TRUE(box_->Key("BACK"));
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return Av() == home; }, kAnswer)) << Av();
}

TEST_F(ZappingBoxTest, TheBannerClosesAfterTheOsdTimeOutFromTheLastKey) {
    ASSERT_TRUE(box_->Key("INFO"));
    ASSERT_TRUE(ORXTEST_WaitUntil([this] { return BannerShown(); }, kAnswer));
    ASSERT_TRUE(box_->Key("MUTE"));   // a key restarts the time-out
    const auto lastKey = std::chrono::steady_clock::now();
    EXPECT_TRUE(ORXTEST_WaitUntil([this] { return !BannerShown(); }, seconds(20)));
    // The default OSD time-out is 3 seconds; never shorter than that from the last key.
    EXPECT_GE(std::chrono::steady_clock::now() - lastKey, milliseconds(2500));
}

TEST_F(ZappingBoxTest, ADigitSwitchesToItsNumberOnTheOtherCarrier) {
    ASSERT_EQ(box_->StateWord("carrier"), "306000");
    ASSERT_TRUE(box_->Key("5"));   // Movie Max, channel 5, on 314 MHz
    EXPECT_TRUE(box_->WaitStateWord("carrier", "314000", kAnswer)) << box_->State();
    EXPECT_TRUE(ORXTEST_WaitUntil([this] { return BannerShown(); }, kAnswer)) << "the banner after the entry";
}

TEST_F(ZappingBoxTest, VolumeUpShowsTheBarOneStepLonger) {
    ASSERT_TRUE(box_->Key("VOL_UP"));
    i32 first = 0;
    ASSERT_TRUE(ORXTEST_WaitUntil([&] { return (first = VolumeBarWidth()) > 0; }, kAnswer));
    u32 level = 0;
    while (level <= 20 && (i32)ORXAPP_VOLBAN_BarWidth(level) != first) ++level;
    ASSERT_LE(level, 19u) << "a width of the level table: " << first;
    ASSERT_TRUE(box_->Key("VOL_UP"));
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return VolumeBarWidth() == (i32)ORXAPP_VOLBAN_BarWidth(level + 1); }, kAnswer));
}

TEST_F(ZappingBoxTest, TheMuteIconStaysAcrossAZap) {
    ASSERT_TRUE(box_->Key("MUTE"));
    ASSERT_TRUE(box_->WaitStateWord("mute", "1", kAnswer));
    const std::string home = Av();
    ASSERT_TRUE(box_->Key("CH_UP"));
    ASSERT_TRUE(ORXTEST_WaitUntil([this] { return BannerShown(); }, kAnswer));
    ASSERT_TRUE(ORXTEST_WaitUntil([this] { return !BannerShown(); }, seconds(20)));
    const std::vector<u32> screen = Screen();
    ASSERT_FALSE(screen.empty());
    u32 drawn = 0;
    for (i32 y = 28; y < 76; ++y)
        for (i32 x = 20; x < 68; ++x) drawn += (screen[y * 720 + x] & 0xFFFFFFu) != 0 ? 1 : 0;
    EXPECT_GT(drawn, 100u) << "the mute icon at 20, 28 after the banner's exit";
    EXPECT_EQ(box_->StateWord("mute"), "1");
}

TEST_F(ZappingBoxTest, AKeyStormEndsOnTheNamedServiceWithThePoolAtItsBaseline) {
    const long pool = box_->PoolBlocks(9);
    // Lost releases, lone repeats and releases of keys never pressed.
    const char* const storm[][2] = {{"press", "CH_UP"},  {"repeat", "CH_UP"},  {"press", "CH_DOWN"},
                                    {"repeat", "CH_UP"}, {"release", "OK"},    {"press", "CH_UP"},
                                    {"release", "CH_DOWN"}, {"repeat", "CH_DOWN"}, {"press", "CH_UP"}};
    for (int round = 0; round < 5; ++round) {
        for (const auto& step : storm) {
            const std::string what = step[0];
            ASSERT_TRUE(what == "press" ? box_->Press(step[1]) : what == "repeat" ? box_->Repeat(step[1])
                                                                               : box_->Release(step[1]));
        }
    }
    ASSERT_TRUE(box_->Release("CH_UP"));
    ASSERT_TRUE(box_->Key("MUTE"));
    EXPECT_TRUE(box_->WaitStateWord("mute", "1", kAnswer)) << "the remote still answers";
    const std::string settled = Av();
    EXPECT_NE(settled, "-");
    EXPECT_TRUE(ORXTEST_WaitUntil([this] { return !BannerShown(); }, seconds(20)));
    EXPECT_EQ(Av(), settled) << "no switch after the last release";
    // The baseline may have held a status payload in flight; a leak only ever adds blocks.
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return box_->PoolBlocks(9) <= pool; }, kAnswer))
        << box_->PoolBlocks(9) << " blocks, " << pool << " before";
}

}  // namespace
