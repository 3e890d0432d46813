// Shared screen operations: the rules that screens lean on (dialogs on top, PIN and menu lock,
// direct entry, list focus), the conversions, the menu clock as drawn, the shaded strips, and
// the deferred flash writes after service changes and dynamic updates on the chipsim flash.
#include "app/screen_ops.h"

#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/app_timescale.h"
#include "app/bootprocess.h"
#include "db/db_facade.h"
#include "db/flash_lists.h"
#include "db/manager_ops.h"
#include "db/nav_fixture.h"
#include "gfx/controls.h"
#include "gfx/dialog_ids.h"
#include "gfx/list_controls.h"
#include "platform/chipsim/hi_flash.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/key_table.h"
#include "platform/os/queue.h"
#include "platform/os/sync.h"
#include "support/av_power.h"
#include "support/wait_until.h"
#include "tests/gfx/control_fixture.h"

namespace {

// The deferred saves run at a tenth of their time unless the environment already sets a factor.
const bool kTimeScaled = setenv("ORX_APP_TIMESCALE", "10", 0) == 0;

// The cast copies nothing, so the text behind the pointer has to outlive whatever call it is
// passed to.
const u8* T(const char* s) { return reinterpret_cast<const u8*>(s); }

// Bound of every wait for a timer task's save: its period at the factor in use, and room for
// a loaded machine.
const std::chrono::milliseconds kSaveBound(2 * ORXAPP_ScaledMs(ORXGEN_FLASH_WRITE_UPDATE_PERIOD_MS) + 20000);

// ---- The upper layers as the operations see them ----

struct PinCall {
    // The menu lock passes 0 for clear and 1 for force; the locked-service path passes the
    // opposite pair, so the tests check both flags to tell the two callers apart.
    u32 clear;
    // Keeps a null position apart from a real rectangle of zeros, since Or0 stores both as {0, 0,
    // 0, 0}.
    bool positioned;
    ORXGFX_Rect position;
    u32 force;
};
// Arguments of one direct-entry call, copied at the time of the call because the caller's
// rectangle may be gone when the test looks at it.
struct EntryCall {
    bool positioned;
    ORXGFX_Rect position;
    u32 key, closeFlag, switchFlag;
};
// Holds both what the fakes answer and what they were asked. The answers are inputs set by a test
// before the call, the counters and vectors are outputs read after it.
struct Upper {
    u32 pinAnswer = ORXGEN_PIN_ANSWER_VALID;
    u32 entryAnswer = 0;
    u32 playback = 0, recording = 0, timeshift = 0;
    // Counts how often the code under test asked for the locked service to be switched to after
    // its PIN was accepted.
    u32 lockedSwitches = 0;
    std::vector<PinCall> pins;
    std::vector<EntryCall> entries;
};
// The fakes are registered as plain function pointers and can capture nothing, so their state has
// to be global. They may run in the UI task, so tests read it after the Ui call has come back.
Upper gUpper;

ORXGFX_Rect Or0(const ORXGFX_Rect* r) { return r ? *r : ORXGFX_Rect{0, 0, 0, 0}; }

// Records the request and answers at once, with no box on screen. An answer other than
// ORXGEN_PIN_ANSWER_VALID stands for the key that closed the box.
u32 FakePin(u32 clear, const ORXGFX_Rect* position, u32 force) {
    gUpper.pins.push_back({clear, position != nullptr, Or0(position), force});
    return gUpper.pinAnswer;
}
// The answer has three uses in the tests: a status such as ORX_LOCKED or ORX_FAIL, ORX_OK, or the
// number that was typed when the caller is looking for a list row.
u32 FakeEntry(const ORXGFX_Rect* position, u32 key, u32 closeFlag, u32 switchFlag) {
    gUpper.entries.push_back({position != nullptr, Or0(position), key, closeFlag, switchFlag});
    return gUpper.entryAnswer;
}
// The comma expression counts the call first and then yields 0 as the result.
u32 FakeLockedSwitch() { return ++gUpper.lockedSwitches, 0; }
u32 FakePlayback() { return gUpper.playback; }
u32 FakeRecording() { return gUpper.recording; }
u32 FakeTimeshift() { return gUpper.timeshift; }

// Replaces the whole of gUpper, answers included, so a test that changes an answer has to do it
// after this call. Loops call it for each case to start with empty logs.
void RegisterFakes() {
    gUpper = Upper{};
    // The initialisers are positional. The last three functions share one signature, so a swap
    // among them would compile and only show up as wrong answers.
    ORXGEN_UpperCalls calls = {FakePin, FakeEntry, FakeLockedSwitch, FakePlayback, FakeRecording, FakeTimeshift};
    ORXGEN_RegisterUpperCalls(&calls);
}

bool SameRect(const ORXGFX_Rect& a, const ORXGFX_Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// ---- Conversions and checks ----

TEST(ScreenOpsConversionTest, FavouriteAndGroupChoicesMapToTheFunctionalValues) {
    // Choices 2 to 9 pick one favourite bit, 1 << (choice - 2): choice 5 gives 1 << 3 = 8. Choice
    // 0 gives no mask and choice 1 gives all eight bits. The group value is choice + 1 up to
    // choice 9, and from 10 upwards both results are 0.
    const struct { u32 choice, mask, sort; } cases[] = {
        {0, 0, 1}, {1, 255, 2}, {2, 1, 3}, {3, 2, 4}, {5, 8, 6}, {9, 128, 10}, {10, 0, 0}, {0xFFFFFFFFu, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(ORXGEN_ConvertUIFavValueToFunctionalFavValue(c.choice), c.mask);
        EXPECT_EQ(ORXGEN_ConvertUIGroupValueToFunctionalGroupValue(c.choice), c.sort);
    }
}

TEST(ScreenOpsConversionTest, LabelsOfFavouriteMasksAndModulations) {
    // Only a mask with exactly one of the low eight bits has its own label: 4 is 1 << 2 and so
    // FAV3. No bits, several bits (3, 255) or a bit above the eighth (256) fall back to ALL.
    const struct { u32 mask; const char* label; } favs[] = {
        {1, "FAV1"}, {4, "FAV3"}, {128, "FAV8"}, {0, "ALL"}, {3, "ALL"}, {255, "ALL"}, {256, "ALL"},
    };
    for (const auto& c : favs) EXPECT_STREQ(ORXGEN_GetFavStringByID(c.mask), c.label) << c.mask;
    // Codes 5 to 9 have names of their own. The other codes split in two: 0, 2, 4, 10 and 13 are
    // shown as 64QAM, while 1 and 14 come out as Unknown.
    const struct { u32 code; const char* label; } modulations[] = {
        {5, "16QAM"}, {6, "32QAM"}, {7, "64QAM"},  {8, "128QAM"}, {9, "256QAM"}, {0, "64QAM"},
        {2, "64QAM"}, {4, "64QAM"}, {10, "64QAM"}, {13, "64QAM"}, {1, "Unknown"}, {14, "Unknown"},
    };
    for (const auto& c : modulations) EXPECT_STREQ(ORXFUN_GetModulationString(c.code), c.label) << c.code;
}

TEST(ScreenOpsConversionTest, OnlyDigitKeysAreNumeric) {
    // 47 and 58 are the neighbours of the ASCII digits, which run from 48 to 57, so an off-by-one
    // at either end of the range fails here.
    EXPECT_EQ(ORXGEN_IsNumericKey(47), 0u);
    EXPECT_EQ(ORXGEN_IsNumericKey(ORX_VK_KEY_0), 1u);
    EXPECT_EQ(ORXGEN_IsNumericKey(ORX_VK_KEY_9), 1u);
    EXPECT_EQ(ORXGEN_IsNumericKey(58), 0u);
    EXPECT_EQ(ORXGEN_IsNumericKey(ORX_VK_KEY_OK), 0u);
}

TEST(ScreenOpsConversionTest, OnlyTheExactDefaultTimeIsTheDefault) {
    // Each row after the first changes a single field of 1970-01-01 05:30, so a comparison that
    // forgets one field fails on exactly that row.
    const struct { i32 year, month, day, hour, minute; u32 isDefault; } cases[] = {
        {1970, 1, 1, 5, 30, 1}, {1970, 1, 1, 5, 31, 0}, {1970, 1, 1, 6, 30, 0},
        {1970, 1, 2, 5, 30, 0}, {1970, 2, 1, 5, 30, 0}, {2025, 1, 1, 5, 30, 0},
    };
    for (const auto& c : cases) {
        // Zeroed first because only five fields are filled in; the rest would otherwise hold stack
        // garbage.
        ORXTOTMGR_Calendar cal = {};
        cal.i4Year = c.year, cal.i4Month = c.month, cal.i4Day = c.day, cal.i4Hour = c.hour, cal.i4Minute = c.minute;
        EXPECT_EQ(ORXGEN_CheckIsDefaultDateTime(&cal), c.isDefault) << c.year << "-" << c.month << "-" << c.day;
    }
    // A null calendar is answered with 0, not default, and is not read.
    EXPECT_EQ(ORXGEN_CheckIsDefaultDateTime(nullptr), 0u);
}

TEST(ScreenOpsConversionTest, WrappedRowsBreakAtTheLastBlankOfARow) {
    // These strings are named so that the c_str() pointers in the table stay valid through the
    // loop; temporaries would be destroyed at the end of the table's declaration.
    const std::string a300(300, 'a');
    const std::string a40(40, 'a');
    const std::string a41(41, 'a');
    const struct { const char* text; u16 width; u16 rows; } cases[] = {
        {"", 40, 1},
        {a40.c_str(), 40, 1},              // the byte after the row is the end
        {a41.c_str(), 40, 2},
        {a300.c_str(), 40, 8},             // no blank: rows of 40, the rest of 20 last
        {"aaaa bbbb cccc", 6, 3},          // each row continues from its last blank
        {"aaaaa bbbbb", 5, 3},             // a blank right at the row's end, then a long word
        {"abc", 0, 1},                     // a width of 0 would never move on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ORXGEN_ExtEPGDisplayRowCount(T(c.text), c.width), c.rows) << strlen(c.text) << " / " << c.width;
    }
    // Null text takes no row at all, in contrast to the empty string above, which still takes one.
    EXPECT_EQ(ORXGEN_ExtEPGDisplayRowCount(nullptr, 40), 0u);
}

TEST(ScreenOpsConversionTest, MenusWaitForEveryPvrOperation) {
    RegisterFakes();
    // One operation at a time is set, so each of the three queries has to be able to block the
    // menu by itself.
    const struct { u32 playback, recording, timeshift, allowed; } cases[] = {
        {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        gUpper.playback = c.playback, gUpper.recording = c.recording, gUpper.timeshift = c.timeshift;
        EXPECT_EQ(ORXGEN_AllowMenuWhilePVROPerationsInprogress(), c.allowed);
    }
    ORXGEN_RegisterUpperCalls(nullptr);
    // With no upper calls registered there is nothing that could report an operation, and the menu
    // is allowed.
    EXPECT_EQ(ORXGEN_AllowMenuWhilePVROPerationsInprogress(), 1u);
}

// ---- Menu lock and PIN ----

TEST(ScreenOpsPinTest, MenuLockAsksForThePinOnlyWhileOn) {
    // The stored setting runs against intuition: 1 means the lock is off and 0 means it is on. The
    // answer of 0 in the first row is not a valid PIN answer, so being allowed there proves that
    // the PIN was not consulted.
    const struct { u32 menuLock; bool box; u32 answer; u32 positioned; u32 allowed; size_t asked; } cases[] = {
        {1, true, 0, 0, 1, 0},                            // Off: no PIN asked
        {0, false, 0, 0, 0, 0},                           // On without a PIN box: refused
        {0, true, ORXGEN_PIN_ANSWER_VALID, 1, 1, 1},
        {0, true, ORXGEN_PIN_ANSWER_VALID, 0, 1, 1},
        {0, true, ORX_VK_KEY_EXIT, 1, 0, 1},
        {0, true, ORX_VK_KEY_BACK, 0, 0, 1},
    };
    // The setting lives in the shared user box and outlasts this test, so it is put back at the
    // end.
    const u32 before = ORXAPP_UBGetMenuLock();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lock " << c.menuLock << " answer " << c.answer);
        RegisterFakes();
        // The fakes are registered first and then withdrawn, so that the call log is still emptied
        // for a case without a PIN box.
        if (!c.box) ORXGEN_RegisterUpperCalls(nullptr);
        // Has to come after RegisterFakes, which sets the answer back to valid.
        gUpper.pinAnswer = c.answer;
        ORXAPP_UBSetMenuLock(c.menuLock);
        EXPECT_EQ(ORXGEN_MenuLockHandling(c.positioned), c.allowed);
        ASSERT_EQ(gUpper.pins.size(), c.asked);
        if (!c.asked) continue;
        EXPECT_EQ(gUpper.pins[0].force, 1u);
        EXPECT_EQ(gUpper.pins[0].clear, 0u);
        EXPECT_EQ(gUpper.pins[0].positioned, c.positioned != 0);
        if (c.positioned) {
            // Only x and y are given; the width and height of 0 are part of what is passed to the
            // box.
            EXPECT_TRUE(SameRect(gUpper.pins[0].position, {0, 230, 0, 0}));
        }
    }
    ORXAPP_UBSetMenuLock(before);
    ORXGEN_RegisterUpperCalls(nullptr);
}

// Dialogs, lists and edits of the screens, in the UI task.
class ScreenOpsUiTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        RegisterFakes();
    }
    // The fakes go before the base fixture is taken down, so nothing that runs during the teardown
    // is answered by them.
    void TearDown() override {
        ORXGEN_RegisterUpperCalls(nullptr);
        ControlTest::TearDown();
    }
    // The queries under test go by the dialog's id and its place on top, so a bare 10 by 10 dialog
    // with the right id does for any screen.
    static ORXGFX_Dlg* OpenStandIn(u16 id) {
        ORXGFX_CntrlDesc d = ORXTEST_Desc(id, {0, 0, 10, 10});
        return ORXGFX_CreateDialog(hVpHandle, &d, ORXTEST_RecordingHook);
    }
    // A list of `items` rows, id 7, in `dlg`.
    static ORXGFX_Cntrl* AddList(ORXGFX_Dlg* dlg, u16 items) {
        // At 100 high with rows of 20 the list shows five rows at a time; the paging test depends
        // on that.
        ORXGFX_CntrlDesc d = ORXTEST_Desc(7, {50, 50, 400, 100});
        d.stList.ui2Items = items;
        d.stList.ui2Columns = 1;
        d.stList.ui2RowHeight = 20;
        return ORXGFX_CreateListControl(dlg, &d);
    }
    // The selection packs the row in the high 16 bits and the column in the low 16, so (3 << 16) |
    // 0 reads back as row 3. The cast makes the shift unsigned.
    static u32 FocusedRow(const ORXGFX_Cntrl* list) { return (u32)ORXGFX_GetListCtrlCurSelRowCol(list) >> 16; }
};

TEST_F(ScreenOpsUiTest, EitherPinOpensAndNoOtherText) {
    ORXAPP_UserBoxInfo* ub = ORXAPP_GetUserboxInfo();
    char saved[ORXAPP_PIN_SIZE];
    // The whole buffer is kept and put back, as the user box is shared with the tests that follow.
    memcpy(saved, ub->acPin, sizeof saved);
    snprintf(ub->acPin, sizeof ub->acPin, "%s", "1234");
    const struct { const char* entered; u32 valid; } cases[] = {
        {"1234", 1}, {"4913", 1}, {"5860", 0}, {"", 0}, {"123", 0}, {"12345", 0}, {"4912", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        Ui([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog(ORXDLG_PIN_BOX);
            ORXGFX_CntrlDesc d = ORXTEST_Desc(99, {100, 100, 200, 40}, ORXGFX_EDIT_PASSWORD);
            // Longer than the longest entry on purpose: with a limit of 4, "12345" could be cut to
            // "1234" and then match.
            d.stEdit.ui1Length = 8;
            ORXGFX_Cntrl* edit = ORXGFX_CreateEditCtrl(dlg, &d);
            ORXGFX_SetCntrlText(edit, T(c.entered), 0);
            EXPECT_EQ(ORXGEN_ValidatePassword(dlg, 99), c.valid);
            // An id that no control in the dialog has is answered with 0, just like a wrong PIN.
            EXPECT_EQ(ORXGEN_ValidatePassword(dlg, 98), 0u);   // no such control
            // Each case opens its own dialog, so the stack is emptied here; otherwise the next
            // case would start on top of this one.
            ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
        });
    }
    memcpy(ub->acPin, saved, sizeof saved);
}

TEST_F(ScreenOpsUiTest, LockedServiceAsksForThePinAndPassesOnTheKeyThatClosedTheBox) {
    // The result column is the status of a service switch made earlier. Only a valid PIN raises
    // the banner status and asks for the retune; any other answer leaves both at 0, and a
    // navigation key is handed on to the list.
    const struct { u32 result; u32 answer; size_t asked; u32 banner; u32 retunes; u32 row; } cases[] = {
        {0, ORXGEN_PIN_ANSWER_VALID, 0, 0, 0, 0},   // not locked: no PIN asked
        {ORX_LOCKED, ORXGEN_PIN_ANSWER_VALID, 1, 1, 1, 0},
        {ORX_LOCKED, ORX_VK_KEY_EXIT, 1, 0, 0, 0},  // cancelled: stays locked, nothing else
        {ORX_LOCKED, ORX_VK_KEY_DOWN, 1, 0, 0, 1},  // the key moves the screen's list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " answer " << c.answer);
        RegisterFakes();
        gUpper.pinAnswer = c.answer;
        // This status is not part of gUpper, so RegisterFakes leaves it alone and a value from the
        // previous case would carry over.
        ORXGEN_SetPasswordBannerStatusForLockedService(0);
        Ui([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog(ORXDLG_CHANNEL_LIST);
            ORXGFX_Cntrl* list = AddList(dlg, 5);
            ORXGFX_DrawDialog(dlg);
            const ORXGFX_Rect rect = {30, 40, 50, 60};
            // The final 7 is the id of the list that is to receive the key that closed the box.
            // With ORX_VK_KEY_DOWN the focus goes from row 0 to row 1.
            ORXGEN_DialogPasswordBannerHandling(c.result, dlg, &rect, 7);
            EXPECT_EQ(FocusedRow(list), c.row);
            ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
        });
        ASSERT_EQ(gUpper.pins.size(), c.asked);
        if (c.asked) {
            // The caller's rectangle reaches the PIN box unchanged, unlike the menu lock, which
            // supplies its own place.
            EXPECT_TRUE(SameRect(gUpper.pins[0].position, {30, 40, 50, 60}));
            EXPECT_EQ(gUpper.pins[0].clear, 1u);
            EXPECT_EQ(gUpper.pins[0].force, 0u);
        }
        EXPECT_EQ(ORXGEN_GetPasswordBannerStatusForLockedService(), c.banner);
        EXPECT_EQ(gUpper.lockedSwitches, c.retunes);
    }
    ORXGEN_RegisterUpperCalls(nullptr);
    // Both pointers are null here as well, so a locked result without a PIN box has to return
    // without touching the dialog or the rectangle.
    Ui([] { ORXGEN_DialogPasswordBannerHandling(ORX_LOCKED, nullptr, nullptr, 7); });   // no PIN box: nothing
    EXPECT_EQ(ORXGEN_GetPasswordBannerStatusForLockedService(), 0u);
}

TEST_F(ScreenOpsUiTest, DigitOpensDirectEntryOverTheChannelListOrAtItsOwnPlace) {
    // The last column says whether a position is passed. Over the channel list the code supplies
    // one itself; over any other dialog in the table the null position given by the test goes
    // through as null.
    const struct { u16 onTop; u32 key; u32 digitsOnly; size_t opened; bool overList; } cases[] = {
        {ORXDLG_CHANNEL_LIST, ORX_VK_KEY_5, 1, 1, true},
        {ORXDLG_CHANNEL_BANNER, ORX_VK_KEY_5, 1, 1, false},
        {ORXDLG_CHANNEL_BANNER, ORX_VK_KEY_OK, 1, 0, false},   // digits only
        {ORXDLG_CHANNEL_BANNER, ORX_VK_KEY_OK, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.onTop << " key " << c.key);
        RegisterFakes();
        gUpper.entryAnswer = ORX_FAIL;   // refused switch: nothing after the entry
        Ui([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog(c.onTop);
            // The position is null in every case, so the rectangle recorded for the channel list
            // can only come from the code under test.
            ORXGEN_DialogDirectEntryAndPasswordHandling(dlg, nullptr, c.key, c.digitsOnly, 1, 0xFFFF);
            ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
        });
        ASSERT_EQ(gUpper.entries.size(), c.opened);
        // Without a recorded call, entries[0] below would read past the end of an empty vector.
        if (!c.opened) continue;
        EXPECT_EQ(gUpper.entries[0].positioned, c.overList);
        if (c.overList) {
            EXPECT_TRUE(SameRect(gUpper.entries[0].position, {475, 175, 0, 0}));
        }
        EXPECT_EQ(gUpper.entries[0].key, c.key);
        EXPECT_EQ(gUpper.entries[0].closeFlag, 1u);
        EXPECT_EQ(gUpper.entries[0].switchFlag, 1u);
        // ORX_FAIL is not ORX_LOCKED, so a refused switch must not lead on to the PIN box.
        EXPECT_TRUE(gUpper.pins.empty());
    }
}

TEST_F(ScreenOpsUiTest, ServiceChangesWaitWhileAScreenOwnsTheServices) {
    // While any of these is on top, a service switch is held back. A new screen that must not lose
    // its service belongs in this list.
    const u16 owners[] = {ORXDLG_CHANNEL_EDIT,       ORXDLG_FAVOURITES_EDIT, ORXDLG_PARENTAL_CONTROL,
                          ORXDLG_MANUAL_SCAN,        ORXDLG_AUTO_SCAN,       ORXDLG_GENRE,
                          ORXDLG_SIGNAL_LEVEL,       ORXDLG_WAKEUP_TIMER_LIST, ORXDLG_WAKEUP_TIMER_POPUP,
                          ORXDLG_RECORD_LIST,        ORXDLG_SCHEDULE_RECORD};
    const u16 others[] = {ORXDLG_MAIN_MENU, ORXDLG_CHANNEL_LIST, ORXDLG_CHANNEL_BANNER, ORXDLG_VOLUME_BANNER};
    Ui([&] {
        // With no dialog open at all, both the switch and the clearing of the screen are called
        // for.
        EXPECT_EQ(ORXGEN_IsServiceSwitchNeeded(), 1u);
        EXPECT_EQ(ORXGEN_IsClearScreenNeededForServiceConfirmation(), 1u);
        for (u16 id : owners) {
            ORXGFX_Dlg* d = OpenStandIn(id);
            EXPECT_EQ(ORXGEN_IsServiceSwitchNeeded(), 0u) << id;
            // Closed before the next one opens, so that each id is tested alone on top and the
            // stack does not grow.
            ORXGFX_CloseDialog(d, 0);
        }
        for (u16 id : others) {
            ORXGFX_Dlg* d = OpenStandIn(id);
            EXPECT_EQ(ORXGEN_IsServiceSwitchNeeded(), 1u) << id;
            // The two answers part here: the switch may go ahead under these dialogs, but the
            // screen must not be cleared because something is being shown.
            EXPECT_EQ(ORXGEN_IsClearScreenNeededForServiceConfirmation(), 0u);
            ORXGFX_CloseDialog(d, 0);
        }
    });
}

TEST_F(ScreenOpsUiTest, TopDialogQueriesAndTheCloseOfTheOneOnTop) {
    Ui([&] {
        OpenStandIn(ORXDLG_AUTO_SCAN);
        EXPECT_EQ(ORXAPP_IsScanMenuActive(), 1u);
        EXPECT_EQ(ORXAPP_IsVolumeBannarActive(), 0u);
        OpenStandIn(ORXDLG_VOLUME_BANNER);
        EXPECT_EQ(ORXAPP_IsScanMenuActive(), 0u);   // only the dialog on top counts
        EXPECT_EQ(ORXAPP_IsVolumeBannarActive(), 1u);
        // The second argument asks for the dialog to be closed if it is the one on top. Auto scan
        // lies beneath the volume banner, so the answer is 0 and nothing is closed.
        EXPECT_EQ(ORXGEN_IsGivenDialogIDIsActive(ORXDLG_AUTO_SCAN, 1), 0u);
        // With 0 as second argument the call only asks; the next line confirms that the banner is
        // still there.
        EXPECT_EQ(ORXGEN_IsGivenDialogIDIsActive(ORXDLG_VOLUME_BANNER, 0), 1u);
        EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_VOLUME_BANNER);
        // Now the id matches the top dialog and closing is asked for: the answer is still 1, and
        // auto scan is back on top afterwards.
        EXPECT_EQ(ORXGEN_IsGivenDialogIDIsActive(ORXDLG_VOLUME_BANNER, 1), 1u);
        EXPECT_EQ(ORXGFX_GetActiveDlgCtrlId(0), (u32)ORXDLG_AUTO_SCAN);
    });
}

TEST_F(ScreenOpsUiTest, BannerRequestGoesToTheControlTaskUnlessTheChannelListShowsTheService) {
    // A stand-in control task: its queue is read here, its body waits for ever.
    static ORXOS_Semaphore* never = ORXOS_CreateSemaphore(0, 0);
    // Static because the task goes on using it through pvArg after this test has returned; a local
    // would be gone by then.
    static std::function<void()> body = [] { ORXOS_Semaphorewait(never); };
    ORXOS_TaskParams p = {};
    // The entry is a plain function pointer, so the lambda captures nothing and gets the real body
    // through its argument.
    p.pfEntry = [](void* arg) { (*(std::function<void()>*)arg)(); };
    p.pvArg = &body;
    p.ui4StackSize = 16384;
    p.pcName = "StandInCtrl";
    p.ui4Flags = 1;
    // The receive calls below copy whole messages into an APPLCOM_Msg, so the queue's element size
    // has to be that of the structure.
    p.ui4MsgSize = sizeof(APPLCOM_Msg);
    p.ui4QueueDepth = 8;
    static ORXOS_TaskHandle control = ORXOS_TaskCreate(&p);
    ASSERT_NE(control, nullptr);
    // The real control task of an earlier test of the program gets its place back at the end.
    const ORXOS_TaskHandle realControl = APPLCOM_GetControlTaskID();
    APPLCOM_SetControlTaskID(control);
    const struct { u16 onTop; bool posted; } cases[] = {
        {0, true}, {ORXDLG_CHANNEL_BANNER, true}, {ORXDLG_MAIN_MENU, true},
        {ORXDLG_CHANNEL_LIST, false}, {ORXDLG_CHANNEL_LIST_POPUP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onTop);
        Ui([&] {
            // An id of 0 in the table means that no dialog is open.
            if (c.onTop) OpenStandIn(c.onTop);
            ORXGEN_DrawChannelBanner();
            ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
        });
        APPLCOM_Msg m = {};
        // Polling without a wait is enough, since the post was made inside the Ui call that has
        // already finished. Receiving also empties the queue for the next case.
        const bool got = ORXOS_TaskMessageReceiveTimeout(control, &m, ORXOS_POLL) == 0;
        EXPECT_EQ(got, c.posted);
        if (got) {
            EXPECT_EQ(m.msgClass, (u32)APPLCOM_CLASS_KEY_DOWN);
            EXPECT_EQ(m.code, (u32)ORX_VK_KEY_INFO);
            EXPECT_EQ(m.source, (u16)APPLCOM_SRC_RCU);
        }
    }
    // Called from the test itself with no dialog open; it takes the same route as the banner but
    // posts a list refresh key.
    ORXGEN_ServiceUpdateUIRefreshHandling();
    APPLCOM_Msg m = {};
    EXPECT_EQ(ORXOS_TaskMessageReceiveTimeout(control, &m, ORXOS_POLL), 0);
    EXPECT_EQ(m.code, (u32)ORX_VK_KEY_LIST_REFRESH);
    APPLCOM_SetControlTaskID(nullptr);
    // With no task registered the send reports 1 instead of posting. The real task is put back
    // only after this check.
    EXPECT_EQ(APPLCOM_SendRCUKeyToControlTask(ORX_VK_KEY_INFO), 1);   // no control task yet
    APPLCOM_SetControlTaskID(realControl);
}

TEST_F(ScreenOpsUiTest, ChannelKeysPageTheListAndTheEnteredNumberFocusesItsRow) {
    Ui([&] {
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog(ORXDLG_CHANNEL_LIST);
        ORXGFX_Cntrl* list = AddList(dlg, 20);
        ORXGFX_DrawDialog(dlg);
        // The focus starts at row 0, and a page is 100 / 20 = 5 rows, so one page down lands on
        // row 5.
        ORXGEN_ProgramPlusProgramMinusHandling(dlg, ORX_VK_KEY_CH_DOWN, 7);
        EXPECT_EQ(FocusedRow(list), 5u);   // the next page of five rows
        // The left key pages back by the same five rows, from 5 to 0.
        ORXGEN_ProgramPlusProgramMinusHandling(dlg, ORX_VK_KEY_LEFT, 7);
        EXPECT_EQ(FocusedRow(list), 0u);
        ORXGEN_ProgramPlusProgramMinusHandling(dlg, ORX_VK_KEY_CH_DOWN, 8);   // no such control
        EXPECT_EQ(FocusedRow(list), 0u);
        // The position is packed as in FocusedRow: row 3 in the high half, column 0 in the low
        // half.
        ORXGEN_SetListviewCurRowAndColumn(list, (3u << 16) | 0u, 1);
        EXPECT_EQ(FocusedRow(list), 3u);
    });
}

TEST_F(ScreenOpsUiTest, ShadedStripsRiseInAlphaStepByStepFromTheirEdge) {
    // Along a line across the strip, away from its edge, alpha grows by the step per pixel.
    const struct { u32 direction; i32 dx, dy; } cases[] = {{0, 1, 0}, {1, -1, 0}, {2, 0, 1}, {3, 0, -1}};
    for (const auto& c : cases) {
        // A step of 0 has to behave as a step of 1; otherwise the strip would have one flat alpha.
        for (u32 step : {3u, 0u}) {
            SCOPED_TRACE(testing::Message() << "direction " << c.direction << " step " << step);
            Ui([&] {
                ORXGFX_ClearScreen(hVpHandle, 0);
                ORXGEN_ShadeParams shade = {{100, 100, 40, 40}, c.direction, 0x102030, step};
                ORXGEN_DrawShadedRectWithTransparant(&shade);
                // Stays ten pixels clear of the ends, so both the pixel and its neighbour lie
                // inside the strip of 40 whichever way the neighbour is. At a step of 3 the rise
                // over the strip is at most 40 * 3 = 120, which fits in the 8-bit alpha.
                for (i32 i = 10; i < 30; ++i) {
                    // The coordinate along the gradient moves with i, while the other is held at
                    // 20, the middle of the strip.
                    const u32 here = Px(100 + (c.dx ? i : 20), 100 + (c.dy ? i : 20));
                    const u32 next = Px(100 + (c.dx ? i + c.dx : 20), 100 + (c.dy ? i + c.dy : 20));
                    EXPECT_EQ(here & 0xFFFFFFu, 0x102030u);
                    // Alpha is the top byte of the pixel. Equality, and not just growth, is asked
                    // for at every pixel, so a skipped or doubled step fails.
                    EXPECT_EQ((next >> 24) - (here >> 24), step ? step : 1u) << i;
                }
            });
        }
    }
}

TEST_F(ScreenOpsUiTest, PreviewWindowIsFramedShadedAndItsFrameRecordWidened) {
    Ui([&] {
        // Grey everywhere first, so that cleared pixels (0), the white border and untouched ground
        // can be told apart.
        ORXGFX_ClearScreen(hVpHandle, 0xFF808080u);
        ORXGFX_Rect frame = {200, 100, 300, 200};
        const ORXGFX_Rect video = {210, 110, 280, 180};
        ORXGEN_SetZoomWindow4GivenCoordinate(&frame, &video, 0xFFFFFFFFu, 2, 1);
        // The frame is passed by pointer and changed by the call: 5 more on each side, so x goes
        // from 200 to 195 and the width from 300 to 310, while y and height stay.
        EXPECT_TRUE(SameRect(frame, {195, 100, 310, 200}));
        EXPECT_EQ(Px(350, 100), 0xFFFFFFFFu);   // the border
        EXPECT_EQ(Px(350, 200), 0u);            // cleared inside, between the strips
        EXPECT_EQ(Px(150, 200), 0xFF808080u);   // outside untouched
        // Both strips are black and darkest towards the frame's sides.
        EXPECT_EQ(Px(220, 200) & 0xFFFFFFu, 0u);
        // Neighbouring pixels are compared: on the left alpha falls from 220 to 221, on the right
        // it rises from 479 to 480, so both strips fade towards the picture.
        EXPECT_GT(Px(220, 200) >> 24, Px(221, 200) >> 24);
        EXPECT_LT(Px(479, 200) >> 24, Px(480, 200) >> 24);
    });
}

// ---- The menu clock ----

class MenuClockTest : public ScreenOpsUiTest {
protected:
    // The system time and the offset are global, so they are saved here and put back in TearDown.
    // The menu clock is ended as well, since it keeps a saved background from one draw to the
    // next.
    void SetUp() override {
        ScreenOpsUiTest::SetUp();
        savedTime_ = giSysTime;
        savedOffset_ = ORXTOTMGR_GetDefaultOffset();
        ORXTOTMGR_SetDefaultOffset(ORXTOTMGR_DEFAULT_OFFSET);
        ORXGEN_TermDateTimeInMenu();
    }
    void TearDown() override {
        ORXGEN_TermDateTimeInMenu();
        __atomic_store_n(&giSysTime, savedTime_, __ATOMIC_RELAXED);
        ORXTOTMGR_SetDefaultOffset(savedOffset_);
        ScreenOpsUiTest::TearDown();
    }
    // Other tasks may read the clock during a test, hence the atomic store. Relaxed order is
    // enough, as no other data is published along with it.
    static void SetUtc(u32 seconds) { __atomic_store_n(&giSysTime, seconds, __ATOMIC_RELAXED); }
    // Reads row by row, left to right, so two vectors are equal exactly when the two areas show
    // the same picture.
    static std::vector<u32> Pixels(const ORXGFX_Rect& r) {
        std::vector<u32> px;
        for (i32 y = r.y; y < r.y + r.height; ++y)
            for (i32 x = r.x; x < r.x + r.width; ++x) px.push_back(Px(x, y));
        return px;
    }
    // Colour, flags and font have to match those in DrawDirectly, or the pixel comparisons would
    // fail even with the right text. The rectangle is held by pointer and has to outlive the
    // parameters.
    static ORXGEN_DateTimeParams Clock(const ORXGFX_Rect* rect, u32 restore, u32 bg) {
        return {nullptr, rect, 0xFFFFFFFFu, bg, 4 | 16, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), restore};
    }
    // Draws the expected text without going through the menu clock, which gives the reference
    // picture for the comparison.
    static void DrawDirectly(const char* text, const ORXGFX_Rect& r, u32 bg) {
        ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), T(text), &r, 0xFFFFFFFFu, bg, 4 | 16,
                        ORXGFX_GetTextLength(T(text)));
    }
    u32 savedTime_ = 0;
    i32 savedOffset_ = 0;
};

TEST_F(MenuClockTest, DefaultTimeShowsDashesAndAnyOtherTimeItsDigits) {
    const ORXGFX_Rect r = {400, 30, 220, 30};
    // The default offset adds 5 h 30 min (19,800 s). UTC 60 is therefore 05:31 local and shows
    // digits, while UTC 59 is still within 05:30 and shows dashes.
    const struct { u32 utc; const char* shown; } cases[] = {
        {0, "--/--/----  --:--"},                   // 01/01/1970 05:30 local
        {60, "01/01/1970  05:31"},
        {59, "--/--/----  --:--"},                  // seconds do not count
        {1735689600u, "01/01/2025  05:30"},         // 2025-01-01 00:00 UTC
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        SetUtc(c.utc);
        Ui([&] {
            ORXGFX_ClearScreen(hVpHandle, 0);
            const ORXGEN_DateTimeParams p = Clock(&r, 0, 0xFF102040u);
            ORXGEN_DrawDateAndTime(&p);
            const std::vector<u32> drawn = Pixels(r);
            // The area is wiped and built again by hand, so nothing of the clock's own drawing can
            // slip into the reference.
            ORXGFX_ClearScreen(hVpHandle, 0);
            ORXGFX_FillRectangle(hVpHandle, &r, 0xFF102040u, 0);
            DrawDirectly(c.shown, r, 0xFF102040u);
            EXPECT_EQ(drawn, Pixels(r));
            // Two areas with no text at all would also be equal, so this makes sure that the
            // clock's text reached the screen.
            EXPECT_NE(drawn, std::vector<u32>(drawn.size(), 0xFF102040u));   // something was written
        });
    }
}

TEST_F(MenuClockTest, TimeIsValidUpToTheLimitOnceTheClockRuns) {
    SetUtc(1000);   // 20,800 s local
    // The limit is inclusive: 1000 + 19,800 = 20,800 is still valid against 20,800, and one second
    // less is not.
    EXPECT_EQ(ORXGEN_CheckIsValidDateTime(20800), 1u);
    EXPECT_EQ(ORXGEN_CheckIsValidDateTime(0xFFFFFFFFu), 1u);
    EXPECT_EQ(ORXGEN_CheckIsValidDateTime(20799), 0u);
    // Without the offset the local time becomes 0 as well. With it, UTC 0 would be 19,800 local
    // and would pass for a running clock.
    ORXTOTMGR_SetDefaultOffset(0);
    SetUtc(0);      // a clock that never ran
    EXPECT_EQ(ORXGEN_CheckIsValidDateTime(0xFFFFFFFFu), 0u);
}

TEST_F(MenuClockTest, RestoredBackgroundIsSavedOnceAndPutBackUnderEachNewTime) {
    const ORXGFX_Rect r = {100, 200, 220, 30};
    // The stripe makes the background uneven, so filling the area with one colour cannot pass for
    // putting it back.
    const ORXGFX_Rect stripe = {100, 210, 220, 5};
    auto background = [&] {
        ORXGFX_ClearScreen(hVpHandle, 0);
        ORXGFX_FillRectangle(hVpHandle, &r, 0xFF303030u, 0);
        ORXGFX_FillRectangle(hVpHandle, &stripe, 0xFFC00000u, 0);
    };
    Ui([&] {
        background();
        const ORXGEN_DateTimeParams p = Clock(&r, 1, 0);
        SetUtc(60);
        ORXGEN_DrawDateAndTime(&p);
        SetUtc(120);
        ORXGEN_DrawDateAndTime(&p);   // the background saved by the first call, then 05:32
        // If the second call had saved the screen again, the digits of 05:31 would be part of the
        // background and show through under 05:32.
        const std::vector<u32> drawn = Pixels(r);
        background();
        DrawDirectly("01/01/1970  05:32", r, 0);
        EXPECT_EQ(drawn, Pixels(r));
    });
    // Null parameters and a null rectangle have to be ignored. There is nothing to compare; the
    // test passes when both calls return.
    ORXGEN_DrawDateAndTime(nullptr);
    const ORXGEN_DateTimeParams noRect = Clock(nullptr, 0, 0);
    ORXGEN_DrawDateAndTime(&noRect);
}

// ---- Screens over a database ----

// Three TV services on the home carrier, the first one locked; the UI task runs beside.
class ScreenOpsDbTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        RegisterFakes();
        // The services get the numbers 1, 2 and 3 at indices 0, 1 and 2; only the first carries
        // the lock flag. The tests below count on both facts.
        Store({{0, 1, 0, Net(1), ORXDB_SVC_FLAG_LOCKED}, {0, 2, 0, Net(2)}, {0, 3, 0, Net(3)}});
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    }
    void TearDown() override {
        ORXGEN_RegisterUpperCalls(nullptr);
        ORXTEST_ResetUi();
        NavTest::TearDown();
    }
    // Sets the index directly and makes no switch, so no upper call is recorded on the way.
    static void Watch(u16 index) { gpstUserDBInfoStruct->ui2CurrentTv = index; }
};

TEST_F(ScreenOpsDbTest, LockedWatchedServiceAsksForThePinAfterTheEntryAnswersLocked) {
    // Two conditions have to hold for the PIN: the entry answered ORX_LOCKED, or was skipped for
    // lack of a key, and the service watched now carries the lock flag. Rows two and three each
    // break one of them.
    const struct { u16 watched; u32 entryAnswer; u32 key; size_t pins; u32 banner; } cases[] = {
        {0, ORX_LOCKED, ORX_VK_KEY_2, 1, 1},
        {1, ORX_LOCKED, ORX_VK_KEY_2, 0, 0},            // the service watched now is not locked
        {0, ORX_OK, ORX_VK_KEY_2, 0, 0},
        {0, 0, 0xFFFF, 1, 1},                           // no key: straight to the PIN
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "watched " << c.watched << " key " << c.key);
        RegisterFakes();
        gUpper.entryAnswer = c.entryAnswer;
        Watch(c.watched);
        ORXGEN_SetPasswordBannerStatusForLockedService(0);
        ASSERT_TRUE(ORXTEST_RunInUi([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog(ORXDLG_CHANNEL_BANNER);
            ORXGEN_DialogDirectEntryAndPasswordHandling(dlg, nullptr, c.key, 0, 1, 0xFFFF);
            ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
        }));
        EXPECT_EQ(gUpper.pins.size(), c.pins);
        EXPECT_EQ(ORXGEN_GetPasswordBannerStatusForLockedService(), c.banner);
    }
}

TEST_F(ScreenOpsDbTest, EnteredNumberFocusesItsServiceWhenTheListHoldsIt) {
    // Number 3 is the service at index 2 and so row 2. A list of two items has no such row, and
    // the focus stays at 0, as it does for the unknown number 9 and for 0.
    const struct { u32 typed; u16 items; u32 row; } cases[] = {
        {3, 3, 2}, {2, 3, 1}, {3, 2, 0}, {9, 3, 0}, {0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed " << c.typed << " items " << c.items);
        RegisterFakes();
        gUpper.entryAnswer = c.typed;
        // A value that no case expects, so a row that was never read from the list cannot pass as
        // a correct one.
        u32 row = 99;
        ASSERT_TRUE(ORXTEST_RunInUi([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog(ORXDLG_CHANNEL_LIST);
            ORXGFX_CntrlDesc d = ORXTEST_Desc(7, {50, 50, 400, 100});
            d.stList.ui2Items = c.items;
            d.stList.ui2Columns = 1;
            d.stList.ui2RowHeight = 20;
            ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
            ORXGEN_SetListFocusForSearchedIndex(dlg, nullptr, ORX_VK_KEY_1, 7);
            row = (u32)ORXGFX_GetListCtrlCurSelRowCol(list) >> 16;
            ORXINT_CloseAllDlgs(hVpHandle, 0, 0);
        }));
        EXPECT_EQ(row, c.row);
        ASSERT_EQ(gUpper.entries.size(), 1u);
        EXPECT_TRUE(SameRect(gUpper.entries[0].position, {295, 272, 0, 0}));
        // The number is only looked up here, so the entry is told not to switch; the direct entry
        // from a banner or channel list passes 1.
        EXPECT_EQ(gUpper.entries[0].switchFlag, 0u);
    }
}

TEST_F(ScreenOpsDbTest, MenusNeedServicesUnlessTheServiceMenuOwnsTheBox) {
    EXPECT_EQ(ORXGEN_DataBaseEmptyVerificationForDlg(), 1u);
    bIsServiceMenuActive.store(3);
    // The service menu's value is returned as it is and not reduced to 1, so callers can tell this
    // case from a filled database.
    EXPECT_EQ(ORXGEN_DataBaseEmptyVerificationForDlg(), 3u);
    bIsServiceMenuActive.store(0);
    ForgetMemory();
    // Starts at 1, so the 0 expected below has to come from the call.
    u32 answer = 1;
    ASSERT_TRUE(ORXTEST_RunInUi([&] { answer = ORXGEN_DataBaseEmptyVerificationForDlg(); }));
    EXPECT_EQ(answer, 0u);
}

// ---- Deferred flash writes ----

u32 Erases() { return ORXSIM_FlashOpCount("adb", ORXSIM_FLASH_ERASE); }

// Three TV services on the one carrier that is tuned: switches among them never retune.
class FlashWriteTest : public NavTest {
protected:
    void SetUp() override {
        // setenv does not overwrite and also returns 0 when the variable is already set, so this
        // fails only if the factor could not be put in place.
        ASSERT_TRUE(kTimeScaled);
        NavTest::SetUp();
        ORXTEST_PowerDownAv();
        ASSERT_EQ(ORXAVIF_Init(0, 0, 0, 0), 0u);
        ASSERT_EQ(ORXAVIF_Open(0, &gui4AVInstHandle), 0u);
        ORXDB_ManagerOps ops = {};
        // The manager's start and stop are replaced by stubs that report success, so a switch can
        // run to its end and set its flash write mark.
        ops.pfnDBStart = [](u32, u32, u32, u32) -> u32 { return 0; };
        ops.pfnDBStop = [](u32, u32) -> u32 { return 0; };
        ORXDB_RegisterManagerOps(&ops);
        Store({{0, 1, 0, Net(1)}, {0, 2, 0, Net(2)}, {0, 3, 0, Net(3)}});
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        // Names the carrier at index 0 as the current one, which is the one all three services are
        // on.
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
        // Marks left by an earlier test would make the first timer pass write, so they go before
        // the timers exist.
        ClearMarkers();
        ASSERT_EQ(BOOTPROCESS_FlashWriteTimerInit(), 0u);
        ASSERT_EQ(BOOTPROCESS_FlashWriteTimerInitForDynamicServiceUpdate(), 0u);
        ORXSIM_FlashReset();   // counts from here
        // The checks below only mean something if all three lists start out blank.
        ASSERT_FALSE(ListWritten(ORXDB_LIST0_OFFSET));
        ASSERT_FALSE(ListWritten(ORXDB_LIST1_OFFSET));
        ASSERT_FALSE(ListWritten(ORXDB_LIST2_OFFSET));
    }
    void TearDown() override {
        // Deleting waits for a save that is still running.
        DeleteTimer(&ghFlashWriteTmr);
        DeleteTimer(&ghFlashWriteTmrForUpdate);
        // Marks and manager operations are reset only after both timers are gone, since a save
        // still running could be using them.
        ClearMarkers();
        ORXDB_RegisterManagerOps(nullptr);
        NavTest::TearDown();
    }
    static void ClearMarkers() {
        ORXGEN_SetFlashWriteMarkerForServiceChange(0);
        ORXGEN_SetFlashWriteMarkerForVolumeChange(0);
        ORXGEN_SetFlashWriteMarkerForDynamicUpdationChange(0);
    }
    // Takes the address of the global handle so that it can be nulled. Tests delete a timer early
    // to wait for its save, and the second call from TearDown then does nothing.
    static void DeleteTimer(ORXTMR_Timer** timer) {
        if (*timer) ORXTMR_TimerDelete(*timer);
        *timer = nullptr;
    }
    // Builds a request for one specific TV service by its index and returns the status of the
    // switch, 0 for success.
    static int Switch(u16 index) {
        ORXDB_SwitchRequest request = {ORXDB_MODE_TV, ORXDB_SWITCH_SPECIFIC, gui4AVInstHandle, index, 0, 0};
        return DBIF_SwitchToService(&request);
    }
    // Erased flash reads as 0xFF, so any other first byte means that the list was written. A
    // partition image too short to reach the offset counts as not written.
    bool ListWritten(u32 offset) const {
        const std::vector<u8> adb = ReadAdb();
        return adb.size() > offset && adb[offset] != 0xFF;
    }
};

TEST_F(FlashWriteTest, SwitchesWithinTheDelayWriteTheControlListOnce) {
    ASSERT_EQ(Switch(0), 0);
    ASSERT_EQ(Switch(1), 0);
    ASSERT_EQ(Switch(2), 0);
    EXPECT_EQ(Erases(), 0u);   // nothing is written at the switch itself
    // The mark falling to 0 shows that the pass has taken the work up, not that the flash is
    // finished, which is why the timer is deleted before the erases are counted.
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ORXGEN_GetFlashWriteMarkerForServiceChange() == 0; }, kSaveBound));
    DeleteTimer(&ghFlashWriteTmr);   // waits for the save under way
    EXPECT_EQ(Erases(), 1u);
    EXPECT_TRUE(ListWritten(ORXDB_LIST1_OFFSET));
    EXPECT_FALSE(ListWritten(ORXDB_LIST2_OFFSET));
    EXPECT_FALSE(ListWritten(ORXDB_LIST0_OFFSET));
}

TEST_F(FlashWriteTest, SwitchToTheServiceAlreadyWatchedWritesNothing) {
    ASSERT_EQ(ORXDB_GetCurrentWatchingASLIndex(), 0u);
    ASSERT_EQ(Switch(0), 0);
    // Last and current index are the same after this switch, which is what the timer pass compares
    // to see whether there is anything to save.
    ASSERT_EQ(ORXDB_GetLastWatchServiceIndex(ORXDB_MODE_TV), ORXDB_GetCurrentWatchingASLIndex());
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ORXGEN_GetFlashWriteMarkerForServiceChange() == 0; }, kSaveBound));
    DeleteTimer(&ghFlashWriteTmr);
    EXPECT_EQ(Erases(), 0u);
}

TEST_F(FlashWriteTest, PendingDynamicUpdateDefersEverythingToTheLongerSave) {
    // Set before the switch, so the shorter save already finds it when its time comes.
    ORXGEN_SetFlashWriteMarkerForDynamicUpdationChange(1);
    ORXGEN_StartFlashWriteTimerForDynamicServiceUpdate();
    ASSERT_EQ(Switch(1), 0);
    ASSERT_TRUE(ORXTEST_WaitUntil([] { return ORXGEN_GetFlashWriteMarkerForServiceChange() == 0; }, kSaveBound));
    // The shorter pass has dropped the service mark without writing. The dynamic mark is still up,
    // so the longer save owes the control list too.
    EXPECT_EQ(Erases(), 0u);
    EXPECT_EQ(ORXGEN_GetFlashWriteMarkerForDynamicUpdationChange(), 1u);
    ASSERT_TRUE(
        ORXTEST_WaitUntil([] { return ORXGEN_GetFlashWriteMarkerForDynamicUpdationChange() == 0; }, kSaveBound));
    DeleteTimer(&ghFlashWriteTmrForUpdate);
    // Services and transponders (three sectors), the control list, the settings.
    EXPECT_EQ(Erases(), 5u);
    EXPECT_TRUE(ListWritten(ORXDB_LIST0_OFFSET));
    EXPECT_TRUE(ListWritten(ORXDB_LIST1_OFFSET));
    EXPECT_TRUE(ListWritten(ORXDB_LIST2_OFFSET));
    // Deleting the shorter timer waits for any pass of it, and the count must still be 5: the
    // switch was saved by the longer pass and not a second time.
    DeleteTimer(&ghFlashWriteTmr);
    EXPECT_EQ(Erases(), 5u);
}

// One pass of the 9-second callback, called as its timer would, for each combination of marks.
struct MarkCase {
    // Decides where a volume change is stored: with 0 the volume is global and goes to the
    // settings, with 1 it is kept per service and goes to the control list.
    u32 volumeType;
    u32 serviceMark, volumeMark, dynamicMark;
    // True makes the last and the current TV index differ. A service mark alone is not enough for
    // a write.
    bool serviceChanged;
    // The lists expected to be written by the single pass.
    bool controlList, settings;
};

class FlashWritePassTest : public FlashWriteTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(FlashWritePassTest, MarksDecideWhichListsOnePassWrites) {
    const MarkCase& c = GetParam();
    const u32 volumeType = ORXAPP_UBGetVolumeType();
    ORXAPP_UBSetVolumeType(c.volumeType);
    // Unequal indices, 0 and 1, are what the pass takes for a real change of service.
    gpstUserDBInfoStruct->ui2LastTv = 0;
    gpstUserDBInfoStruct->ui2CurrentTv = c.serviceChanged ? 1 : 0;
    ORXGEN_SetFlashWriteMarkerForServiceChange(c.serviceMark);
    ORXGEN_SetFlashWriteMarkerForVolumeChange(c.volumeMark);
    ORXGEN_SetFlashWriteMarkerForDynamicUpdationChange(c.dynamicMark);
    // Called directly from the test, so the result does not depend on any waiting and exactly one
    // pass is made.
    ORXGEN_ProcessFlashWriteTimer(ghFlashWriteTmr, 0, 0, 1);
    EXPECT_EQ(ListWritten(ORXDB_LIST1_OFFSET), c.controlList);
    EXPECT_EQ(ListWritten(ORXDB_LIST2_OFFSET), c.settings);
    // Each of these two lists takes one erase, so the expected count is the number of lists
    // written. A list written twice in the same pass would show up here.
    EXPECT_EQ(Erases(), (u32)c.controlList + (u32)c.settings);   // each list at most once
    EXPECT_EQ(ORXGEN_GetFlashWriteMarkerForServiceChange(), 0u);
    EXPECT_EQ(ORXGEN_GetFlashWriteMarkerForVolumeChange(), 0u);
    // Service and volume marks are used up by the pass in every case, but the dynamic mark is left
    // for the longer save to clear.
    EXPECT_EQ(ORXGEN_GetFlashWriteMarkerForDynamicUpdationChange(), c.dynamicMark);
    ORXAPP_UBSetVolumeType(volumeType);
}

// In the fifth case both the service and the volume per service need the control list, yet one
// erase is expected and not two. In the sixth the volume is global, so both lists are written. In
// the last the dynamic mark holds back all writing.
INSTANTIATE_TEST_SUITE_P(Marks, FlashWritePassTest,
                         testing::Values(MarkCase{0, 1, 0, 0, true, true, false},    // service change
                                         MarkCase{0, 1, 0, 0, false, false, false},  // same service
                                         MarkCase{0, 0, 1, 0, false, false, true},   // global volume
                                         MarkCase{1, 0, 1, 0, false, true, false},   // volume per service
                                         MarkCase{1, 1, 1, 0, true, true, false},    // one control list
                                         MarkCase{0, 1, 1, 0, true, true, true},
                                         MarkCase{1, 1, 1, 1, true, false, false}));  // dynamic update

}  // namespace
