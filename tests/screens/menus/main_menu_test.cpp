// The main menu in the real UI task: its look on each icon (caption box, focus frame), the icon
// cycle and the focus kept between openings, the refresh tick that carries LEFT and RIGHT to
// the screen, and every row with its gate and its effect.
#include "screens/menus/main_menu.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/scan_control.h"
#include "gfx/string_ids.h"
#include "platform/chipsim/network.h"
#include "platform/hal/key_table.h"
#include "screens/menus/menu_fixture.h"
#include "support/box_harness.h"
#include "support/box_start.h"
#include "support/gfx_screen.h"
#include "support/wait_until.h"

namespace {

constexpr i32 kCaptionX = ORXAPP_MAINMENU_CAPTION_X, kCaptionY = ORXAPP_MAINMENU_CAPTION_Y;
constexpr i32 kCaptionW = ORXAPP_MAINMENU_CAPTION_W, kCaptionH = ORXAPP_MAINMENU_CAPTION_H;
// Colour of the focus frame with full alpha. Tests that read the composed screen directly compare
// the whole word.
constexpr u32 kFrame = 0xFFF557F5u;

bool White(u32 argb) { return (argb & 0xFFFFFFu) == 0xFFFFFFu; }

// Fixture for the menu inside the UI task. The remembered icon, `gu4MLFocusedCell`, is global and
// outlives the dialog, so tests choose the icon by setting it before they open the menu.
class MainMenuTest : public MenuTest {
protected:
    void Open() {
        // Starts at 9, a value the test doesn't accept, so the 0 must come from the call.
        u32 rc = 9;
        Ui([&rc] { rc = ORXAPP_VTRA_Mainmenu(); });
        ASSERT_EQ(rc, 0u);
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(Top(), (u32)ORXDLG_MAIN_MENU);
    }
    // LEFT and RIGHT leave their drawing for the next refresh tick: wait for it, bounded.
    static bool WaitForTick() {
        // A steady clock keeps the five-second limit independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            // `gLockFromKeyDown` is nonzero while an arrow's drawing is still owed to the screen.
            // It is read inside the UI task, and the sync after it drops to 0 lets the remaining
            // work finish.
            u32 pending = 1;
            if (!ORXTEST_RunInUi([&pending] { pending = gLockFromKeyDown; })) return false;
            if (!pending) return ORXTEST_SyncUi();
            std::this_thread::yield();
        }
        return false;
    }
    // Posts a key and waits for its effect in the way that key needs: arrows until the refresh
    // tick has drawn them, others until the queue is worked off. EXIT and MENU also wait for the
    // banner request, so that it can't run into the test's next step.
    void Press(u32 key) {
        ASSERT_EQ(ORXTEST_PostKey(key), 0);
        const bool arrow = key == ORX_VK_KEY_LEFT || key == ORX_VK_KEY_RIGHT;
        ASSERT_TRUE(arrow ? WaitForTick() : ORXTEST_SyncUi());
        if (key == ORX_VK_KEY_EXIT || key == ORX_VK_KEY_MENU) {
            ASSERT_TRUE(SyncBannerRequest());
        }
    }
    // Runs row `row` of `icon` as OK on the sub list does.
    void Select(u32 icon, u32 row) {
        // Must be set before Open, because the menu opens on the remembered icon.
        gu4MLFocusedCell = icon;
        Open();
        Ui([row] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_MAIN_MENU);
            // The row goes into the upper 16 bits with column 0, so row 4 is passed as 0x40000.
            // Calling the handler directly also reaches rows that the list on screen doesn't
            // offer.
            ORXAPP_VTRA_MainMenuSelectKeyFunctionality(dlg, row << 16);
        });
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
};

TEST_F(MainMenuTest, EachIconShowsItsCaptionCentredWhiteOnBlackAndItsFrame) {
    struct Case {
        u32 icon;
        const char* golden;
    };
    const Case cases[] = {{0, "main_menu_program"},
                          {1, "main_menu_channel_tune"},
                          {2, "main_menu_system"},
                          {3, "main_menu_web"},
                          {4, "main_menu_usb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Closes the menu of the previous case; otherwise Open would leave that one standing with
        // its old icon.
        ORXTEST_ResetUi();
        gu4MLFocusedCell = c.icon;
        Open();
        const std::vector<u32> screen = ORXTEST_Screen();
        u32 ink = 0;
        // Extents start outside the 720 by 576 screen, so the first white pixel sets all four.
        i32 left = 720, right = -1, top = 576, bottom = -1;
        for (i32 y = kCaptionY; y < kCaptionY + kCaptionH; ++y) {
            for (i32 x = kCaptionX; x < kCaptionX + kCaptionW; ++x) {
                const u32 p = screen[y * 720 + x];
                // The whole caption box must have full alpha, background included, not just its
                // letters.
                EXPECT_EQ(p & 0xFF000000u, 0xFF000000u) << "opaque at " << x << "," << y;
                if (!White(p)) continue;
                ++ink;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        EXPECT_GT(ink, 30u);
        // The middle of the white pixels is compared with the middle of the box. The few pixels of
        // tolerance allow for letter shapes, and for capitals and descenders in the vertical
        // direction.
        EXPECT_NEAR((left + right) / 2.0, kCaptionX + kCaptionW / 2.0, 3.0);
        EXPECT_NEAR((top + bottom) / 2.0, kCaptionY + kCaptionH / 2.0, 4.0);
        // The focused cell of the bar (cells at x = 50 + 110 n, 70 square at y 74) has the frame.
        const i32 cellX = 50 + 110 * (i32)c.icon;
        // Samples one pixel two columns left of the cell, halfway down its 70 rows: row 109 and
        // column 48 for icon 0, column 488 for icon 4.
        EXPECT_EQ(screen[(74 + 35) * 720 + cellX - 2], kFrame);
        std::string why;
        EXPECT_TRUE(ORXTEST_MatchGolden(c.golden, 2, &why)) << why;
    }
}

// The icons form a ring: RIGHT from the last, USB, gives Program, and LEFT from Program gives USB
// again. EXIT closes the dialog but leaves the remembered icon, so the next opening starts on Web.
TEST_F(MainMenuTest, LeftAndRightCycleAndTheFocusSurvivesReopening) {
    gu4MLFocusedCell = ORXAPP_MAINMENU_USB;
    Open();
    Press(ORX_VK_KEY_RIGHT);
    EXPECT_EQ(gu4MLFocusedCell, (u32)ORXAPP_MAINMENU_PROGRAM);
    Press(ORX_VK_KEY_LEFT);
    EXPECT_EQ(gu4MLFocusedCell, (u32)ORXAPP_MAINMENU_USB);
    Press(ORX_VK_KEY_LEFT);
    EXPECT_EQ(gu4MLFocusedCell, (u32)ORXAPP_MAINMENU_WEB);
    Press(ORX_VK_KEY_EXIT);
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
    Open();
    EXPECT_EQ(gu4MLFocusedCell, (u32)ORXAPP_MAINMENU_WEB);
    // Opening again while it is open changes nothing.
    Ui([] { ORXAPP_VTRA_Mainmenu(); });
    EXPECT_EQ(gu4MLFocusedCell, (u32)ORXAPP_MAINMENU_WEB);
}

TEST_F(MainMenuTest, AStormOfArrowsOrAnExitBeforeTheTickLeavesTheBracketClosed) {
    // Several keys before one tick, and a close that comes before the tick: the screen must
    // still be updated afterwards (the harness's sync fails on a bracket left open).
    Open();
    // Posted without waiting in between, so that several arrows can fall before a single tick.
    for (int i = 0; i < 7; ++i) ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_RIGHT), 0);
    ASSERT_TRUE(WaitForTick());
    // No icon was set here, so the count starts from Channel Tune, icon 1: (1 + 7) % 5 = 3, which
    // is Web. No key may be lost even though the drawing is shared.
    EXPECT_EQ(gu4MLFocusedCell, (u32)((ORXAPP_MAINMENU_CHANNEL_TUNE + 7) % ORXAPP_MAINMENU_ICONS));
    // LEFT leaves its drawing pending and MENU follows at once, so the close itself has to settle
    // what the tick would have done.
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_LEFT), 0);
    ASSERT_EQ(ORXTEST_PostKey(ORX_VK_KEY_MENU), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
}

// OK on a row that does nothing must not hold back later drawing: the next arrow still has to
// reach the screen.
TEST_F(MainMenuTest, LeftOrRightShowsOnScreenWithinATickAfterOkOnEpg) {
    gu4MLFocusedCell = ORXAPP_MAINMENU_PROGRAM;
    Open();
    Press(ORX_VK_KEY_OK);   // icon bar: row 0 "EPG", which does nothing
    EXPECT_EQ(Top(), (u32)ORXDLG_MAIN_MENU);
    Press(ORX_VK_KEY_RIGHT);
    const std::vector<u32> screen = ORXTEST_Screen();
    // Channel Tune's cell starts at 50 + 110 = 160, so its frame is sampled at column 158 of row
    // 109.
    EXPECT_EQ(screen[(74 + 35) * 720 + 160 - 2], kFrame) << "Channel Tune's frame reached the screen";
}

// The first DOWN only enters the list, on row 0, and the second moves to row 1, so OK must run row
// 1 and not the icon's first row.
TEST_F(MainMenuTest, UpAndDownMoveIntoTheSubListWhoseOkRunsTheFocusedRow) {
    gu4MLFocusedCell = ORXAPP_MAINMENU_WEB;
    Open();
    Press(ORX_VK_KEY_DOWN);   // into the list, on "Internet Settings"
    Press(ORX_VK_KEY_DOWN);   // "Video Settings"
    Press(ORX_VK_KEY_OK);
    EXPECT_EQ(gBoxes.opened, std::vector<std::string>{"videosetup"});
}

// Every row with its gate: the menu lock, the PVR rule, the empty check, its own PIN and
// question, and what it then does.
TEST_F(MainMenuTest, RowsWithTheirGatesAndEffects) {
    enum Pvr { kIdle, kRecording };
    // One row of the menu with the conditions around it and everything it may leave behind. `pins`
    // and `questions` are what was asked on the way, `popup` is the last message shown, `opened`
    // lists the faked screens and `top` is the real dialog left on top.
    struct Case {
        const char* what;
        u32 icon, row;
        u32 menuLockOn, pvr, empty, pinAnswer, confirmAnswer;
        size_t pins;
        std::vector<u32> questions;
        u32 popup;
        std::vector<std::string> opened;
        u32 top;
    };
    // The value expected where a row shows no message.
    const u32 none = ORXAPP_NO_POPUP_STRING;
    const u32 menu = ORXDLG_MAIN_MENU;
    // The order of the gates can be read from the counts. Service Edit without services asks no
    // PIN although the menu lock is on, so the empty check comes first. Parental Guidence during a
    // recording asks none either, so the recording rule comes before the row's own PIN. USB SW
    // Update has a PIN of its own, and the menu lock adds a second one.
    const Case cases[] = {
        {"EPG does nothing", 0, 0, 1, kIdle, 0, 1, 1, 0, {}, none, {}, menu},
        {"Service Edit needs services before any PIN", 0, 1, 1, kIdle, 1, 1, 1, 0, {}, ORXSTR_SERVICE_NOT_AVAILABLE, {},
         menu},
        {"Service Edit behind the menu lock", 0, 1, 1, kIdle, 0, 1, 1, 1, {}, none, {}, ORXDLG_CHANNEL_EDIT},
        {"a wrong PIN keeps the menu", 0, 1, 1, kIdle, 0, ORX_VK_KEY_EXIT, 1, 1, {}, none, {}, menu},
        {"Service Edit during a recording", 0, 1, 0, kRecording, 0, 1, 1, 0, {}, ORXSTR_OPERATION_NOT_ALLOWED_PVR, {},
         menu},
        {"favourites edit, no list offers it", 0, 2, 0, kIdle, 0, 1, 1, 0, {}, none, {}, ORXDLG_FAVOURITES_EDIT},
        {"delete all asks its PIN and question", 0, 3, 0, kIdle, 0, 1, 0, 1, {ORXSTR_DELETE_ALL_CHANNELS_QUESTION}, none,
         {}, menu},
        {"Manual Tune", 1, 1, 0, kIdle, 0, 1, 1, 0, {}, none, {}, ORXDLG_MANUAL_SCAN},
        {"Channel Tune's System row finds no USB", 1, 2, 0, kIdle, 0, 1, 1, 0, {}, ORXSTR_NO_USB, {}, menu},
        {"System Options", 2, 0, 0, kIdle, 0, 1, 1, 0, {}, none, {"userprofile"}, menu},
        {"Information opens during a recording", 2, 1, 0, kRecording, 0, 1, 1, 0, {}, none, {"stbinfo"}, menu},
        {"factory default refused at the question", 2, 2, 0, kIdle, 0, 1, 0, 1, {ORXSTR_FACTORY_RESET_QUESTION}, none, {},
         menu},
        {"Parental Guidence asks its own PIN", 2, 3, 0, kIdle, 0, 1, 1, 1, {}, none, {}, ORXDLG_PARENTAL_CONTROL},
        {"Parental Guidence during a recording asks no PIN", 2, 3, 0, kRecording, 0, 1, 1, 0, {},
         ORXSTR_OPERATION_NOT_ALLOWED_PVR, {}, menu},
        {"USB SW Update without a disk", 2, 4, 0, kIdle, 0, 1, 1, 1, {ORXSTR_USB_SW_UPDATE}, ORXSTR_NO_USB, {}, menu},
        {"USB SW Update behind the menu lock asks twice", 2, 4, 1, kIdle, 0, 1, 0, 2, {ORXSTR_USB_SW_UPDATE}, none, {},
         menu},
        {"signal level, not offered", 2, 5, 0, kIdle, 0, 1, 1, 0, {}, none, {"siglevel"}, menu},
        {"transponder information, not offered", 2, 6, 0, kIdle, 0, 1, 1, 0, {}, none, {"tsinfo"}, menu},
        {"Internet Settings", 3, 0, 0, kIdle, 0, 1, 1, 0, {}, ORXSTR_UNKNOWN, {}, menu},
        {"Video Settings", 3, 1, 0, kIdle, 0, 1, 1, 0, {}, none, {"videosetup"}, menu},
        {"wake-up timers need services", 3, 2, 0, kIdle, 1, 1, 1, 0, {}, ORXSTR_SERVICE_NOT_AVAILABLE, {}, menu},
        {"USB Information during a recording", 4, 0, 0, kRecording, 0, 1, 1, 0, {}, ORXSTR_NO_USB, {}, menu},
        {"Media during a recording", 4, 2, 0, kRecording, 0, 1, 1, 0, {}, ORXSTR_OPERATION_NOT_ALLOWED_PVR, {}, menu},
        {"USB row 5 acts as Record", 4, 5, 1, kIdle, 0, 1, 1, 1, {}, ORXSTR_NO_USB, {}, menu},
        {"Auto Tune with services and no signal closes everything", 1, 0, 0, kIdle, 0, 1, 1, 1, {}, none, {},
         ORXGFX_NO_DLG_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so that PINs, questions and opened screens are counted from
        // zero.
        TearDown();
        SetUp();
        // The database is either emptied or filled with services, never left as the last case had
        // it.
        if (c.empty) ForgetMemory();
        else StoreFour();
        // The setter takes the opposite sense of the table's column: 0 switches the lock on and 1
        // switches it off.
        ORXAPP_UBSetMenuLock(c.menuLockOn ? 0 : 1);
        gFakePvr.recording = c.pvr == kRecording;
        gBoxes.pinAnswer = c.pinAnswer;
        gBoxes.confirmAnswer = c.confirmAnswer;
        // Without a signal the Auto Tune row can't find the home carrier, so it closes the menu
        // but starts no scan. The signal is restored right after the row has run, even if an
        // assertion inside Select failed, since that leaves only Select.
        ORXSIM_TunerSetSignalPresent(0);
        Select(c.icon, c.row);
        ORXSIM_TunerSetSignalPresent(1);
        EXPECT_EQ(gBoxes.pinY.size(), c.pins);
        // Wherever a PIN was asked, its box must have been placed at y 230.
        for (i32 y : gBoxes.pinY) EXPECT_EQ(y, 230);
        EXPECT_EQ(gBoxes.questions, c.questions);
        EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), c.popup);
        EXPECT_EQ(gBoxes.opened, c.opened);
        EXPECT_EQ(Top(), c.top);
        EXPECT_EQ(IsAtuoScanInitiated, 0u) << "no scan starts without the home carrier";
    }
}

TEST_F(MainMenuTest, OkOnTheIconBarRunsTheFirstRowAndUsbUpdateRunsWithADisk) {
    StoreFour();
    // The home carrier locks within the shortened lock wait.
    ORXSIM_TunerSetLockDelayMs(0);
    gu4MLFocusedCell = ORXAPP_MAINMENU_CHANNEL_TUNE;
    Open();
    Press(ORX_VK_KEY_OK);   // "Auto Tune": every dialog closed, the home carrier locks: a scan
    ORXSIM_TunerSetLockDelayMs(150);
    EXPECT_EQ(gBoxes.pinY.size(), 1u);
    EXPECT_EQ(Top(), (u32)ORXGFX_NO_DLG_ID);
    EXPECT_EQ(IsAtuoScanInitiated, 1u);
    // The flag is global and no scan is run to its end here, so the test clears it before going
    // on.
    IsAtuoScanInitiated = 0;

    // Starts a new record, dropping the PIN counted for Auto Tune, so that `opened` below holds
    // only what the update row does.
    gBoxes = FakeBoxes{};
    // Status 0 makes the disk count as present. The row then gets past the check that ends in the
    // "no USB" message in the table above, shows the wait message and opens the update.
    gBoxes.usbStatus = 0;
    Select(ORXAPP_MAINMENU_SYSTEM, 4);
    EXPECT_EQ(gBoxes.opened, std::vector<std::string>{"usbupdate"});
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), (u32)ORXSTR_PLEASE_WAIT);
}

}  // namespace

namespace {

// Upper limit for a single wait on the running box; a wait ends sooner when its condition holds.
constexpr auto kBoxBound = std::chrono::seconds(30);

// The running box's composed screen as the screenshot request writes it.
std::vector<u32> BoxScreen(const ORXTEST_Box& box) {
    std::vector<u32> pixels;
    u32 width = 0, height = 0;
    const std::string path = box.Root() + "/menu.png";
    // A failed request, an unreadable picture or a wrong width all give an empty vector. The width
    // must be 720 because callers find a pixel as y * 720 + x.
    if (!box.Screenshot(path) || !ORXTEST_ReadPng(path, &pixels, &width, &height) || width != 720) pixels.clear();
    return pixels;
}

// True when the icon's frame is seen in a fresh screenshot. No picture counts as "not yet", so it
// can be polled. Only the colour is compared, without the alpha byte of `kFrame`; icon 1 is
// sampled at row 109, column 158.
bool FramedIcon(const ORXTEST_Box& box, u32 icon) {
    const std::vector<u32> screen = BoxScreen(box);
    return !screen.empty() && (screen[(74 + 35) * 720 + 50 + 110 * (i32)icon - 2] & 0xFFFFFFu) == (kFrame & 0xFFFFFFu);
}

// MENU on the running box, with the database a scan leaves: the menu on "Channel Tune" with
// its caption white on black in the caption box; the arrows cycle the icons.
TEST(MainMenuBoxTest, MenuOpensOnChannelTuneAndRightFromUsbGivesProgram) {
    ORXTEST_BoxOptions options;
    // The box starts with services already in its database, so the test needs no scan of its own.
    options.eAdb = ORXTEST_ADB_SEEDED;
    ORXTEST_Box box(options);
    ASSERT_TRUE(ORXTEST_StartBoxThroughStartup(box));
    ASSERT_TRUE(box.Key("MENU"));
    // The state reports the dialog by its count, which says nothing about its drawing, so the
    // frame is awaited separately before the caption is read.
    ASSERT_TRUE(box.WaitStateWord("dialogs", "1", kBoxBound)) << box.State();
    ASSERT_TRUE(ORXTEST_WaitUntil([&box] { return FramedIcon(box, ORXAPP_MAINMENU_CHANNEL_TUNE); }, kBoxBound));
    const std::vector<u32> screen = BoxScreen(box);
    ASSERT_FALSE(screen.empty());
    // Sorts the caption's pixels into white, black and the rest. Smoothed letters have some grey
    // around them, so the rest may be up to three times the white; a coloured or see-through
    // background would exceed that.
    u32 white = 0, other = 0;
    for (i32 y = kCaptionY; y < kCaptionY + kCaptionH; ++y) {
        for (i32 x = kCaptionX; x < kCaptionX + kCaptionW; ++x) {
            const u32 rgb = screen[y * 720 + x] & 0xFFFFFFu;
            white += rgb == 0xFFFFFFu;
            other += rgb != 0xFFFFFFu && rgb != 0;
        }
    }
    EXPECT_GT(white, 30u);
    EXPECT_LT(other, white * 3) << "white on black, with the font's grey edges only";
    // From Channel Tune the first LEFT gives Program and the second wraps to USB. Only the end of
    // the path is awaited, so it doesn't matter whether the step between is ever seen on screen.
    for (const char* key : {"LEFT", "LEFT"}) ASSERT_TRUE(box.Key(key));
    EXPECT_TRUE(ORXTEST_WaitUntil([&box] { return FramedIcon(box, ORXAPP_MAINMENU_USB); }, kBoxBound));
    ASSERT_TRUE(box.Key("RIGHT"));
    EXPECT_TRUE(ORXTEST_WaitUntil([&box] { return FramedIcon(box, ORXAPP_MAINMENU_PROGRAM); }, kBoxBound));
    ASSERT_TRUE(box.Key("EXIT"));
    // A dash in the state means that no dialog is open.
    EXPECT_TRUE(box.WaitStateWord("dialogs", "-", kBoxBound)) << box.State();
}

}  // namespace
