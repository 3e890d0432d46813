// The ticker: its steps by their drawn pixels (the test drives the steps after stopping the
// timer), the timer's own steps with a bounded wait, stop, erase, the parent's lock and the
// lists and dialogs that stop and erase it.
#include <chrono>
#include <string>
#include <vector>

#include "gfx/scroll_text.h"
#include "support/wait_until.h"
#include "tests/gfx/control_fixture.h"

namespace {

const u32 kWhite = 0xFFFFFFFFu;
const ORXGFX_Rect kTicker = {100, 400, 300, 40};
const u8* kNews = reinterpret_cast<const u8*>("Breaking news from the cable network");

u32 FrontAt(i32 x, i32 y) { return ORXGFX_GetPixel(ORXGFX_GetScrollTextFrontArea(), x, y, 0xDEAD); }

// The front area's pixels inside the ticker's rectangle, row by row.
std::vector<u32> FrontRect() {
    // The values are stored row after row, so pixel (x, y) of the ticker is entry y * 300 + x of
    // 12000. The step test relies on this order when it compares two pictures with a shift.
    std::vector<u32> px;
    for (i32 y = 0; y < kTicker.height; ++y)
        for (i32 x = 0; x < kTicker.width; ++x) px.push_back(FrontAt(kTicker.x + x, kTicker.y + y));
    return px;
}

// A pixel counts as ink when its top byte, the alpha, is not zero. Its colour plays no part, so
// opaque black would count and a fully transparent pixel would not.
u32 InkIn(ORXGFX_Vp* area, const ORXGFX_Rect& r) {
    u32 ink = 0;
    for (i32 y = r.y; y < r.y + r.height; ++y)
        for (i32 x = r.x; x < r.x + r.width; ++x) ink += (ORXGFX_GetPixel(area, x, y, 0) >> 24) != 0;
    return ink;
}

// Calls the timer's callback directly, so a test decides when a step happens and can look at the
// result at once. The callback is given nothing but null and zeros, so it has to find the ticker
// by itself.
void Step() { ORXGFX_ScrollTextTimerCallBack(nullptr, 0, 0, 0); }

// The ticker's front area takes a place in the composition list, which other tests of this
// program may fill: it is set up once, before any test runs.
class TickerSetUp : public ::testing::Environment {
public:
    void SetUp() override {
        ORXTEST_StartUi();
        ORXTEST_RunInUi([] { ORXGFX_InitScrollTextDisplay(hVpHandle, 0); });
    }
};
// The initializer runs before main, so the environment is registered by the time the tests start.
// googletest takes ownership of the object and deletes it, so it must not be deleted here.
const ::testing::Environment* const kTickerSetUp = ::testing::AddGlobalTestEnvironment(new TickerSetUp);

class ScrollTextTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Ui([] {
            // Repeating the set-up is harmless: it returns 0 and keeps the first one, as a test
            // below checks. Erasing comes before clearing, so a ticker left running cannot draw
            // into the cleared areas.
            ASSERT_EQ(ORXGFX_InitScrollTextDisplay(hVpHandle, 0), 0);
            ORXGFX_EraseScrollText();
            ORXTEST_ClearAllAreas();
        });
    }
    void TearDown() override {
        // A test may end with its ticker still active, so it is erased while the fixture is still
        // up, before the base class tears down.
        Ui([] { ORXGFX_EraseScrollText(); });
        ControlTest::TearDown();
    }
    // Starts the ticker, then takes its steps over from the timer: a step that the timer had
    // begun is finished by the first step of the test, which waits for the ticker's lock.
    static void StartDrivenTicker(const ORXGFX_Rect& rect = kTicker) {
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // without a ticker.
        ASSERT_EQ(ORXGFX_DrawScrollText(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), kWhite, kNews, &rect), 0);
        // The timer may have made some steps before it is stopped here, so the position after this
        // helper is not a fixed number. Tests read it and count from there.
        ORXTMR_TimerStop(ORXGFX_GetScrollTextTimer());
        Step();
    }
};

TEST_F(ScrollTextTest, EachStepMovesTheTextTwoPixelsLeft) {
    Ui([] {
        StartDrivenTicker();
        // The starting position and picture are taken together, before any further step. All later
        // comparisons are relative to this pair.
        const i32 p0 = ORXGFX_GetScrollTextPosition();
        const std::vector<u32> first = FrontRect();
        ASSERT_GT(InkIn(ORXGFX_GetScrollTextFrontArea(), kTicker), 20u) << "the text is in the rectangle";
        for (i32 k = 1; k <= 3; ++k) {
            Step();
            ASSERT_EQ(ORXGFX_GetScrollTextPosition(), p0 + 2 * k);
            const std::vector<u32> now = FrontRect();
            u32 differing = 0;
            // After k steps the pixel now at x must be the one that stood at x + 2k. With k = 3,
            // columns 0 to 293 are compared with the old columns 6 to 299; the last 2k columns
            // show newly arrived text and are left out, which also keeps the index inside the row.
            for (i32 y = 0; y < kTicker.height; ++y)
                for (i32 x = 0; x + 2 * k < kTicker.width; ++x)
                    differing += now[y * kTicker.width + x] != first[y * kTicker.width + x + 2 * k];
            EXPECT_EQ(differing, 0u) << "after " << k << " steps";
        }
        // The strip covers columns 0 to 99, where text leaving the rectangle on the left would
        // show up if it were not clipped.
        const ORXGFX_Rect left = {0, kTicker.y, kTicker.x, kTicker.height};
        EXPECT_EQ(InkIn(ORXGFX_GetScrollTextFrontArea(), left), 0u) << "nothing is drawn beside the rectangle";
    });
}

TEST_F(ScrollTextTest, ThePositionStartsOverOncePastTheWidth) {
    Ui([] {
        // With a width of 10 the positions run 0, 2, 4, 6, 8, 10 and then 0 again, a cycle of six.
        // Eight steps therefore include a return to 0 that has a predecessor to check, wherever
        // the cycle stood at the start.
        const ORXGFX_Rect narrow = {100, 400, 10, 30};
        StartDrivenTicker(narrow);
        std::vector<i32> seen;
        for (int i = 0; i < 8; ++i) {
            Step();
            seen.push_back(ORXGFX_GetScrollTextPosition());
        }
        bool wrapped = false;
        // The loop starts at 1 because the first recorded position has nothing before it to
        // compare with.
        for (size_t i = 1; i < seen.size(); ++i) {
            EXPECT_LE(seen[i], 10);
            if (seen[i] == 0) {
                EXPECT_EQ(seen[i - 1], 10) << "the width itself is still a position";
                wrapped = true;
            } else {
                EXPECT_EQ(seen[i], seen[i - 1] + 2);
            }
        }
        EXPECT_TRUE(wrapped);
    });
}

TEST_F(ScrollTextTest, TheTimerStepsOnItsOwnUntilErased) {
    Ui([] {
        ASSERT_EQ(ORXGFX_DrawScrollText(ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), kWhite, kNews, &kTicker), 0);
    });
    // The timer is left running here. At two pixels a step, 6 is three steps on from 0, and the
    // test asks for at least 6 since the timer may move on between two looks. The time limit turns
    // a dead timer into a failure instead of a hang.
    EXPECT_TRUE(ORXTEST_WaitUntil([] { return ORXGFX_GetScrollTextPosition() >= 6; }, std::chrono::seconds(10)));
    Ui([] {
        EXPECT_EQ(ORXGFX_EraseScrollText(), 0);
        EXPECT_FALSE(ORXGFX_IsScrollTextActive());
        EXPECT_EQ(ORXGFX_GetScrollTextPosition(), 0);
        EXPECT_EQ(InkIn(ORXGFX_GetScrollTextFrontArea(), kTicker), 0u);
        // Stands for a callback that was already on its way when the ticker was erased. It must
        // not move the position away from 0.
        Step();
        EXPECT_EQ(ORXGFX_GetScrollTextPosition(), 0) << "a late step finds no ticker";
    });
}

TEST_F(ScrollTextTest, StopLeavesTheTextStillInTheParentArea) {
    Ui([] {
        StartDrivenTicker();
        // While the ticker runs, its text is in the front area alone. This check makes the ink
        // found in the parent after the stop proof that the stop put it there.
        ASSERT_EQ(InkIn(hVpHandle, kTicker), 0u);
        EXPECT_EQ(ORXGFX_StopScrollTextTimer(), 0);
        EXPECT_FALSE(ORXGFX_IsScrollTextActive());
        // Stopping differs from erasing: the text moves over to the parent and stays visible,
        // while the front area is emptied.
        EXPECT_GT(InkIn(hVpHandle, kTicker), 20u);
        EXPECT_EQ(InkIn(ORXGFX_GetScrollTextFrontArea(), kTicker), 0u);
        EXPECT_EQ(ORXGFX_StopScrollTextTimer(), 0) << "a second stop finds no ticker";
    });
}

TEST_F(ScrollTextTest, TheSourceBandNeverReachesTheScreen) {
    Ui([] {
        StartDrivenTicker();
        const std::vector<u32> screen = ORXTEST_Screen();
        EXPECT_EQ(ORXTEST_WhiteInk(screen, 0, 0, 720, ORXGFX_SCROLL_BAND_HEIGHT).count, 0u);
        // The empty band above would also pass if nothing had reached the screen at all. Finding
        // the text in its own rectangle rules that out.
        EXPECT_GT(ORXTEST_WhiteInk(screen, kTicker.x, kTicker.y, kTicker.width, kTicker.height).count, 20u);
    });
}

TEST_F(ScrollTextTest, ALockedParentHoldsTheFrontAreaBack) {
    Ui([] {
        // The parent is locked before the ticker starts, so the start has to notice the lock and
        // take one on the front area too.
        ORXGFX_LockVp(hVpHandle);
        EXPECT_TRUE(ORXGFX_IsParentRegionInLock());
        StartDrivenTicker();
        EXPECT_EQ(ORXGFX_GetScrollTextFrontArea()->ui1LockCount, 1);
        // Passing an area that is not the ticker's parent is refused with 2 and leaves the front
        // area's lock at 1. The parent itself releases it to 0, even though the parent is still
        // locked at that moment.
        EXPECT_EQ(ORXGFX_ResetScrollTextRegionLockState(hVpWaterMarkHandle), 2);
        EXPECT_EQ(ORXGFX_GetScrollTextFrontArea()->ui1LockCount, 1);
        EXPECT_EQ(ORXGFX_ResetScrollTextRegionLockState(hVpHandle), 0);
        EXPECT_EQ(ORXGFX_GetScrollTextFrontArea()->ui1LockCount, 0);
        ORXGFX_UnLockVp(hVpHandle, &kTicker);
        EXPECT_FALSE(ORXGFX_IsParentRegionInLock());
    });
}

TEST_F(ScrollTextTest, RefusedArgumentsAndASecondSetUp) {
    Ui([] {
        // Taken before the second set-up, which reports success as well. An unchanged count is
        // what shows that no further area was created.
        const u8 areas = gui1MaxVpCreated;
        EXPECT_EQ(ORXGFX_InitScrollTextDisplay(hVpHandle, 0), 0);
        EXPECT_EQ(gui1MaxVpCreated, areas) << "the first set-up is kept";
        EXPECT_EQ(ORXGFX_InitScrollTextDisplay(ORXGFX_NO_VP, 0), 2);
        const ORXGFX_Font font = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
        EXPECT_EQ(ORXGFX_DrawScrollText(font, kWhite, nullptr, &kTicker), 2);
        EXPECT_EQ(ORXGFX_DrawScrollText(font, kWhite, kNews, nullptr), 2);
        EXPECT_FALSE(ORXGFX_IsScrollTextActive());
    });
}

// A stored list of 25 rows in 10 slots that carries (or not) the ticker style.
ORXGFX_Cntrl* TickerList(ORXGFX_Dlg* dlg, u32 style) {
    // The list is 200 pixels high with rows of 20, which gives the 10 slots. With 25 rows there is
    // a further page for the page key to turn to.
    ORXGFX_CntrlDesc d = ORXTEST_Desc(1, {50, 50, 400, 200}, style);
    d.ui4BgColour = 0xFF101010;
    d.ui4TextColour = kWhite;
    d.stList.ui4FocusColour = 0xFF2060C0;
    d.stList.ui2Items = 25;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = 20;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    for (u16 r = 0; r < 25; ++r) ORXGFX_InsertRow(list, r, 0, reinterpret_cast<const u8*>("Row"), 17, nullptr);
    return list;
}

TEST_F(ScrollTextTest, TickerListsEraseItOnFocusDrawingAndPageKeys) {
    struct Case {
        const char* name;
        u32 style;
        u32 key;          // 0: a redraw with the focus
        bool survives;
    } cases[] = {
        {"focus redraw of a ticker list", ORXGFX_STYLE_TICKER, 0, false},
        {"page key of a ticker list", ORXGFX_STYLE_TICKER, ORXGFX_KEY_PAGE_FORWARD, false},
        {"moving down inside the page unfocuses the old row", ORXGFX_STYLE_TICKER, ORXGFX_KEY_DOWN, false},
        {"a list without the style leaves it", 0, ORXGFX_KEY_PAGE_FORWARD, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every case from a fresh state, so the dialog and list of the case before cannot
        // affect the ticker.
        ORXTEST_ResetUi();
        Ui([&] {
            ORXGFX_Dlg* dlg = ORXTEST_OpenDialog();
            ORXGFX_Cntrl* list = TickerList(dlg, c.style);
            ASSERT_NE(list, ORXGFX_NO_CNTRL);
            // The dialog is drawn before the ticker starts, because drawing a dialog stops a
            // ticker by itself. In the other order the list's own effect could not be told apart.
            ORXGFX_DrawDialog(dlg);
            StartDrivenTicker();
            if (c.key) ORXGFX_ListKeyHandling(list, c.key, 0);
            else ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_FOCUS);
            EXPECT_EQ(ORXGFX_IsScrollTextActive() != 0, c.survives);
            // In the last case the ticker is still active at this point and must not run on past
            // the case.
            ORXGFX_EraseScrollText();
        });
    }
}

TEST_F(ScrollTextTest, DrawingADialogStopsIt) {
    Ui([] {
        // Opening comes before the ticker starts and drawing after it, so the stop can be put down
        // to the drawing alone.
        ORXGFX_Dlg* dlg = ORXTEST_OpenDialog(100, 0);
        StartDrivenTicker();
        ORXGFX_DrawDialog(dlg);
        EXPECT_FALSE(ORXGFX_IsScrollTextActive());
    });
}

}  // namespace
