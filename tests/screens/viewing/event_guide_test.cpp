// The event guide in the real UI task over a stored database and crafted EIT sections: the
// cell spans and the bar as tables, the grid's cells and pages, the information area, the keys
// (with the remote accepted and no update bracket left open after each, which every sync of
// the harness checks), the day-list mode, and the event texts released at the exit.
#include "screens/viewing/event_guide.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/ui_service_lists.h"
#include "app/wakeup_actions.h"
#include "db/epg_fixture.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "screens/viewing/zap_fixture.h"
#include "platform/chipsim/dmx_sim.h"
#include "support/box_start.h"
#include "support/test_data.h"
#include "support/tshark.h"
#include "support/wait_until.h"
#include "tools/sample_network.h"

namespace {

// Fills a calendar in March 2024 with only date and time; the other fields stay zero. The day is a
// parameter because the bar cases need an end or a clock on the 11th.
ORXTOTMGR_Calendar At(int hour, int minute, int second = 0, int day = 10) {
    ORXTOTMGR_Calendar c = {};
    c.i4Year = 2024;
    c.i4Month = 3;
    c.i4Day = day;
    c.i4Hour = hour;
    c.i4Minute = minute;
    c.i4Second = second;
    return c;
}

// Start and end both carry day 10, even where the end is past midnight: Entry(22, 30, 1, 0) ends
// at 01:00 of the same date. The span cases therefore need the crossing taken from the times of
// day and not from the dates.
ORXEIT_EventInfo Entry(int sh, int sm, int eh, int em, int ss = 0, int es = 0) {
    ORXEIT_EventInfo e = {};
    e.stStart = At(sh, sm, ss);
    e.stEnd = At(eh, em, es);
    return e;
}

TEST(EventGuideSpan, CellWidthsFollowTheEventsMinutes) {
    struct Case {
        const char* what;
        u16 column;
        ORXEIT_EventInfo entry;
        // The order is the hour the page starts at, the current hour, then the current minute:
        // {22, 20, 37} is the page at 22 seen at 20:37.
        ORXAPP_EPG_SpanClock clock;
        // Minutes owed from an earlier cell. The call reads the value, takes it off this cell's
        // width and writes back what the next cell owes, so the cases give it before and after.
        i16 fixBefore;
        i32 span;
        i16 fixAfter;
    };
    // The correction traced over two neighbours: the event from 20:10 to 20:11 is widened to 3
    // minutes and leaves 1 owed; the cell from 20:11 to 20:41 has 30 minutes, gives up that 1 for
    // a width of 29, and leaves 0.
    const Case cases[] = {
        {"22:30 to 01:00 on the page at 23 fills it", 0, Entry(22, 30, 1, 0), {23, 23, 10}, 0, 120, 0},
        {"an event across midnight on the page at 0", 0, Entry(23, 0, 1, 0), {0, 23, 10}, 0, 60, 0},
        {"a one-minute event gets 3 minutes", 1, Entry(20, 10, 20, 11), {20, 20, 5}, 0, 3, 1},
        {"the next cell is one minute shorter", 2, Entry(20, 11, 20, 41), {20, 20, 5}, 1, 29, 0},
        {"started before the page: the part inside", 0, Entry(19, 30, 21, 15), {20, 20, 37}, 0, 75, 0},
        {"started before, ending in the page's hour", 0, Entry(19, 30, 20, 45), {20, 20, 37}, 0, 45, 0},
        {"P = h: a start after the minute takes the hour's start", 0, Entry(20, 40, 21, 0), {20, 20, 37}, 0, 60, 0},
        {"P = h: a start before the minute keeps its length", 0, Entry(20, 30, 21, 0), {20, 20, 37}, 0, 30, 0},
        {"P = h: one minute with seconds only", 0, Entry(20, 30, 20, 30, 5, 40), {20, 20, 37}, 0, 3, 1},
        {"P = h: a later start of no length takes its minutes", 0, Entry(20, 50, 20, 50, 5, 40), {20, 20, 37}, 0, 50, 0},
        {"no event: 60 less the correction", 1, Entry(0, 0, 0, 0), {20, 20, 37}, 2, 58, 0},
        {"started before, ended at the page: 60 less c", 0, Entry(19, 0, 20, 0), {20, 20, 37}, 1, 59, 0},
        {"a later page is not the current hour", 0, Entry(22, 40, 23, 0), {22, 20, 37}, 0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call writes through both pointers, so it works on copies and the table row keeps the
        // values to compare with.
        i16 fix = c.fixBefore;
        ORXEIT_EventInfo entry = c.entry;
        EXPECT_EQ(ORXAPP_EPG_DialogGetEventTotalDuration(c.column, &entry, &c.clock, &fix), c.span);
        EXPECT_EQ(fix, c.fixAfter);
        EXPECT_EQ(entry.stEnd.i4Hour, c.entry.stEnd.i4Hour) << "the entry is left as it was";
        // The second call starts from the same correction but reuses the entry of the first. If
        // the first had altered the entry, for example to get past midnight, the width would
        // differ here.
        i16 again = c.fixBefore;
        EXPECT_EQ(ORXAPP_EPG_DialogGetEventTotalDuration(c.column, &entry, &c.clock, &again), c.span)
            << "a redraw gives the same width";
    }
}

TEST(EventGuideBar, ElapsedPartInSecondsWithTheDates) {
    struct Case {
        const char* what;
        // Unlike the span entries, these carry real dates: 23:00 on the 10th to 01:00 on the 11th
        // is 7200 seconds, and 00:30 on the 11th is 5400 seconds into it.
        ORXTOTMGR_Calendar start, end, now;
        u16 maximum, filled;
    };
    // The filled part is held between 0 and the maximum, and the maximum is 1 for an event of no
    // length. Twenty hours are 72000 seconds, too many for 16 bits, so both values are scaled:
    // 36000 * 65535 / 72000 = 32767.5, cut to 32767.
    const Case cases[] = {
        {"zero length", At(20, 0), At(20, 0), At(20, 0), 1, 0},
        {"23:00 to 01:00 at 00:30", At(23, 0), At(1, 0, 0, 11), At(0, 30, 0, 11), 7200, 5400},
        {"a clock before the start", At(20, 30), At(21, 0), At(20, 10), 1800, 0},
        {"a clock after the end", At(20, 30), At(21, 0), At(21, 20), 1800, 1800},
        {"seven minutes into half an hour", At(20, 30), At(21, 0), At(20, 37), 1800, 420},
        {"twenty hours scaled into 16 bits", At(0, 0), At(20, 0), At(10, 0), 65535, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ORXAPP_EPG_BarValues v = ORXAPP_EPG_DialogBarValues(&c.start, &c.end, &c.now);
        EXPECT_EQ(v.ui2Maximum, c.maximum);
        EXPECT_EQ(v.ui2Filled, c.filled);
    }
}

TEST(EventGuideNames, AThirtyTwoCharacterNameIsTerminated) {
    char record[ORXDB_NAME_LEN];
    memset(record, 'N', sizeof record);   // a full record name has no terminator
    // With no zero byte left in the target, the terminator that strlen finds must have been
    // written by the call.
    memset(gBVariableservicename, 'x', sizeof gBVariableservicename);
    ORXAPP_EPG_DialogSetServiceName(record);
    EXPECT_EQ(strlen(gBVariableservicename), sizeof gBVariableservicename - 1);
    // A short name after a long one shows that nothing of the longer name remains behind it.
    ORXAPP_EPG_DialogSetServiceName("BBC");
    EXPECT_STREQ(gBVariableservicename, "BBC");
}

TEST(EventGuideGenre, FocusIndexOfAGenreMask) {
    // A mask with one known bit gives an index, all bits set give 0, and 255 means none. The index
    // is not simply the bit's position plus one: bit 4 gives 5 but bit 6 gives 6, since bit 5 has
    // no index. Two bits together, as in 3, also give 255.
    const std::pair<u32, u32> cases[] = {{1, 1},    {16, 5},     {32, 255},   {64, 6},   {32768, 15},
                                         {65536, 255}, {0xFFFFFFFFu, 0}, {3, 255}, {0, 255}};
    for (const auto& c : cases) EXPECT_EQ(ORXAPP_EPG_DialogGetGenreIndexForFocus(c.first), c.second) << c.first;
}

// The transport stream id written into the crafted sections.
constexpr u16 kHomeTs = 100;

// Sections straight into the event store, as the EIT workers hand them over.
struct GuideEpg : EpgTest {
    using EpgTest::Delivery;
    // Call this before storing events, as it empties the store. It also sets the clock and the
    // local offset, so a test that needs another offset sets it afterwards.
    static void Start(u32 nowUtc) {
        gstCntlStruct.stShared.ui1Switches = 2 << 1;
        ORXDBMGR_Instance* inst = ORXDBMGR_GetInstance(0);
        // The instance outlives a single test, so a mutex that exists already is kept.
        if (!inst->pstEpgMutex) inst->pstEpgMutex = ORXOS_CreateMutex(0);
        ORXEIT_InitStore(ORXDB_SERVICE_CAPACITY);
        ORXEIT_FreeAllEpgInfoInDB(0);
        giSysTime = nowUtc;
        // LocalUtc subtracts this same offset, so LocalUtc(20, 37) reads as 20:37 in the guide.
        ORXTOTMGR_SetDefaultOffset(kEpgTestOffset);
        gstCntlStruct.stShared.ui4EitState = ORXDB_STATE_COLLECTING;
    }
    // Table 0x4E holds the present event in section 0 and the following one in section 1, so the
    // two events go out as two sections with 1 as the last section number. The handler is called
    // directly, without a worker task in between.
    static void PresentFollowing(u16 service, const EpgEvent& present, const EpgEvent& following) {
        for (u8 n = 0; n < 2; ++n) {
            const Bytes section = EpgSection(0x4E, service, kHomeTs, 0, n, 1, {n == 0 ? present : following});
            ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, Delivery({section}), 0};
            ORXEIT_HandlePfMessage(0, &m);
        }
    }
    // The events go into one section, numbered 0 of 0, so the list has to fit a single EIT
    // section. Longer schedules are split by the test itself.
    static void Schedule(u16 service, u8 table, const std::vector<EpgEvent>& events) {
        const Bytes section = EpgSection(table, service, kHomeTs, 0, 0, 0, events);
        ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, Delivery({section}), 0};
        ORXEIT_HandleScheduleMessage(0, &m);
    }
    // Useful only as a difference between two moments, since the stored events take from the same
    // pool as the guide's text copies.
    static u32 EpgPoolUsed() {
        ORXOS_PartitionStatus st = {};
        ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_EPG, &st);
        return st.ui4Used;
    }
    void TestBody() override {}
};

// UTC of a local time on 10 March 2024.
u32 LocalUtc(int hour, int minute, int day = 10) { return EpgUtc(2024, 3, day, hour, minute) - kEpgTestOffset; }

// The guide over a database the test stores, and what it looks at in the guide.
class GuideScreenTest : public ZapTest {
protected:
    // The guide is closed first, in the UI task that owns it, so that it is gone before the events
    // it displays are freed.
    void TearDown() override {
        InUi([] { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); });
        ORXEIT_FreeAllEpgInfoInDB(0);
        giSysTime = 0;
        // A global that outlives the dialog: left at 1, it would open the next guide in the
        // day-list mode.
        gui1WeeklyEPGActiveSate = 0;
        ZapTest::TearDown();
    }
    static bool GuideOpen() { return ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_EVENT_GUIDE) != nullptr; }
    static void Open() {
        // A value the dialog does not return on success, so a call that did not run cannot pass
        // for one that did.
        u32 rc = 99;
        InUi([&] { rc = ORXAPP_EPG_Dialog(0); });
        ASSERT_EQ(rc, 0u);
        ASSERT_TRUE(ORXTEST_SyncUi());
        ASSERT_EQ(TopDialog(), (u32)ORXDLG_EVENT_GUIDE);
    }
    // The texts and pixel widths of the cells the grid built for a visible row.
    struct Cell {
        std::string text;
        i32 width;
        const ORXGFX_Img* image;
    };
    // The slot counts the visible rows from the top of the page, not the rows of the whole list.
    // The cells are copied inside the UI task, so no redraw can change them half way, and the
    // strings stay usable after later keys.
    static std::vector<Cell> RowCells(u16 slot) {
        std::vector<Cell> cells;
        InUi([&] {
            const auto* l = static_cast<const ORXGFX_ListData*>(ghEventListCtrl->pvKindData);
            for (u16 j = 0; j < l->pui2CellsPerRow[slot]; ++j) {
                const ORXGFX_ListCell& c = l->ppstRows[slot][j];
                cells.push_back({reinterpret_cast<const char*>(c.aui1Text), c.stRect.width, c.pstImage});
            }
        });
        return cells;
    }
    // This is the list's live data and not a copy: a field read through it after a key has its new
    // value. A test that compares with an earlier state has to save the number first.
    static const ORXGFX_ListData* Grid() { return static_cast<const ORXGFX_ListData*>(ghEventListCtrl->pvKindData); }
    static const ORXGFX_ListData* Services() {
        return static_cast<const ORXGFX_ListData*>(ghEPGServListCtrl->pvKindData);
    }
    // The control is looked up by its id on each call and its data copied in the UI task, so the
    // result stays as it was when the guide redraws.
    static ORXGFX_ProgBarData BarData() {
        ORXGFX_ProgBarData d = {};
        InUi([&] {
            ORXGFX_Cntrl* bar = ORXGFX_GetCntrlHande(ghEPGDialog, ORXAPP_EPG_PROGRESS_BAR);
            d = *static_cast<const ORXGFX_ProgBarData*>(bar->pvKindData);
        });
        return d;
    }
};

class EventGuideTest : public GuideScreenTest {
protected:
    void SetUp() override {
        GuideScreenTest::SetUp();
        // Ten services are more than the eight rows of a page, which the paging test needs for CH-
        // to have somewhere to go.
        StoreTv(10);
        Watch(0);
        gui1WeeklyEPGActiveSate = 0;
    }
    // Service 1 (row 0) at 20:37 local: present 20:30-21:00, following 21:00-22:00.
    static void EveningOnFirstService() {
        GuideEpg::Start(LocalUtc(20, 37));
        const EpgEvent present = Ev(11, LocalUtc(20, 30), 1800, "Evening News", "Headlines");
        const EpgEvent following = Ev(12, LocalUtc(21, 0), 3600, "Late Movie");
        GuideEpg::PresentFollowing(1, present, following);
        // The present and following events are stored a second time through the schedule table, as
        // a broadcast does. The grid must still list each once. Weather at 22:00 lies just past
        // the first page, which ends at 22:00.
        GuideEpg::Schedule(1, 0x50, {present, following, Ev(13, LocalUtc(22, 0), 1800, "Weather")});
    }
};

TEST_F(EventGuideTest, WithEventsTheGridSpansThePageAndThePresentEventHasItsBar) {
    EveningOnFirstService();
    Open();
    // At 20:37 the page starts at 20:00 and covers two hours: a gap of 30 minutes, 30 minutes of
    // news and 60 minutes of film.
    const std::vector<Cell> cells = RowCells(0);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].text, "No event") << "the gap from the hour to the present event";
    EXPECT_EQ(cells[1].text, "Evening News");
    EXPECT_EQ(cells[2].text, "Late Movie");
    // 410 pixels for 120 minutes, each edge where its minutes put it.
    EXPECT_EQ(cells[0].width, 102);
    // The edge at 30 minutes is 30 * 410 / 120 = 102.5, cut to 102, and the one at 60 minutes is
    // 205, so this cell gets 103. Cutting each width by itself would give 102 twice and lose a
    // pixel.
    EXPECT_EQ(cells[1].width, 103);
    EXPECT_EQ(cells[2].width, 205) << "the last cell ends at the grid's edge";
    EXPECT_EQ(RowCells(1)[0].text, "No event") << "a service without events";
    EXPECT_EQ(RowCells(1)[0].width, 205) << "60 minutes";
    // 0 while there is a present event to draw a bar for, 1 when there is none, as the test
    // without events expects.
    EXPECT_EQ(CURRENTSTATESPROGRESSBAR, 0u);
    const ORXGFX_ProgBarData bar = BarData();
    EXPECT_EQ(bar.ui2Maximum, 1800u);
    // From 20:30 to 20:37 is 7 * 60 = 420 seconds.
    EXPECT_EQ(bar.ui2Filled, 420u);
    const std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_GT(WhiteIn(screen, 286, 81, 271, 50), 20u) << "the event name";
    EXPECT_GT(WhiteIn(screen, 286, 216, 281, 20), 20u) << "the event time";
    EXPECT_GT(WhiteIn(screen, 286, 46, 251, 34), 10u) << "the service name";
    EXPECT_TRUE(White(Pixel(screen, 59, 120))) << "the picture window's frame";
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(Pixel(screen, 290, 170) & 0xFFFFFFu, 0u) << "the description area is filled";
    // The bar at 480, 224, 80 x 12: its elapsed part white over its 0xFFFEFCFF ground.
    const u32 elapsed = WhiteIn(screen, 480, 230, 80, 1);
    EXPECT_GE(elapsed, 17u);
    EXPECT_LE(elapsed, 19u) << "7 of 30 minutes";
    // x = 550 is 70 pixels into the bar, far beyond the elapsed part, so the ground has to show
    // here.
    EXPECT_EQ(Pixel(screen, 550, 230) & 0xFFFFFFu, 0xFEFCFFu);
    EXPECT_STREQ(gBVariableservicename, "S1");
    ExpectGolden("epg_guide_events");
}

TEST_F(EventGuideTest, WithoutEventInformationItShowsNoEpgDataAndSixtyMinuteCells) {
    GuideEpg::Start(LocalUtc(20, 37));
    Open();
    EXPECT_EQ(CURRENTSTATESPROGRESSBAR, 1u);
    for (const Cell& c : RowCells(0)) EXPECT_EQ(c.text, "No event");
    // A service without events gets cells of 60 minutes: 60 * 410 / 120 = 205 pixels, two to a
    // page.
    EXPECT_EQ(RowCells(0)[0].width, 205);
    const std::vector<u32> screen = ORXTEST_Screen();
    const ORXTEST_Ink ink = ORXTEST_WhiteInk(screen, 286, 138, 420, 75);
    EXPECT_GT(ink.count, 30u) << "\"No EPG Data\" in its box";
    EXPECT_EQ(WhiteIn(screen, 286, 81, 271, 50), 0u) << "no event name";
    ExpectGolden("epg_guide_no_data");
}

TEST_F(EventGuideTest, AtElevenThePageStartsAtTheHourAndTheHeaderWrapsPastMidnight) {
    GuideEpg::Start(LocalUtc(23, 10));
    // 9000 seconds are two and a half hours, so the film runs from 22:30 to 01:00 on the 11th. The
    // page from 23:00 ends at the same moment, and the following event is not on it.
    const EpgEvent late = Ev(21, LocalUtc(22, 30), 9000, "Night Film");
    GuideEpg::PresentFollowing(1, late, Ev(22, LocalUtc(1, 0, 11), 3600, "Early"));
    GuideEpg::Schedule(1, 0x50, {late});
    Open();
    EXPECT_EQ(gi2PageStartTime, 23);
    const std::vector<Cell> cells = RowCells(0);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0].text, "Night Film");
    EXPECT_EQ(cells[0].width, 410) << "22:30 to 01:00 fills the page at 23";
    const ORXGFX_ProgBarData bar = BarData();
    EXPECT_EQ(bar.ui2Maximum, 9000u) << "the event across midnight in seconds";
    // 22:30 to 23:10 is 40 minutes, or 2400 seconds.
    EXPECT_EQ(bar.ui2Filled, 2400u);
    const std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_GT(ORXTEST_WhiteInk(screen, 292, 243, 190, 32).count, 20u) << "23:00";
    EXPECT_GT(ORXTEST_WhiteInk(screen, 492, 243, 100, 32).count, 20u) << "00:00";
    const ORXTEST_Ink third = ORXTEST_WhiteInk(screen, 600, 243, 80, 32);
    EXPECT_GT(third.count, 20u) << "01:00";
    EXPECT_LE(third.right, 668) << "right-aligned ending at 668";
    ExpectGolden("epg_guide_midnight");
}

TEST_F(EventGuideTest, TheDayListModeDrawsTheDaysInsteadOfTheGrid) {
    GuideEpg::Start(LocalUtc(20, 37));
    // Set after SetUp has cleared it and before Open, so that the guide is built in this mode.
    gui1WeeklyEPGActiveSate = 1;
    Open();
    // Day 0 is today. Loading it and drawing both lists run as one step in the UI task.
    InUi([] {
        ORXAPP_EPG_DialogLoadDay(0);
        ORXGFX_DrawListCntrl(ghDaysListCtrl, ORXGFX_LIST_DRAW_PAINT);
        ORXGFX_DrawListCntrl(ghWeekEventListCtrl, ORXGFX_LIST_DRAW_PAINT);
    });
    u8 text[ORXGFX_CELL_TEXT_SIZE] = {};
    ORXGFX_GetListCntrlText(ghDaysListCtrl, 0, 0, text);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "Sun") << "10 March 2024 is a Sunday";
    // At 20:37 the hours from 20 to 23 are left of the day, one item for each.
    EXPECT_EQ(ORXGFX_GetNoOfVirtItems(ghWeekEventListCtrl), 4u) << "today's hours left without events";
    const std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_GT(WhiteIn(screen, 246, 243, 441, 30), 30u) << "the weekdays";
    ExpectGolden("epg_guide_day_list");
}

TEST_F(EventGuideTest, KeysMoveBothListsPageTheGridAndClose) {
    EveningOnFirstService();
    Open();
    // Saved as a number because Grid() points at the live list.
    const u32 page0 = Grid()->ui2FirstVisCol;
    Key(ORX_VK_KEY_LEFT);
    EXPECT_EQ(Grid()->ui2FirstVisCol, page0) << "LEFT at page 0's start does nothing";
    EXPECT_EQ(Grid()->ui2FocusCol, 0u);
    Key(ORX_VK_KEY_RIGHT);
    EXPECT_EQ(Grid()->ui2FocusCol, 1u) << "RIGHT moves within the page";
    // The page holds three cells and the focus is on the second. This press reaches the third, and
    // the next one steps off the end.
    Key(ORX_VK_KEY_RIGHT);
    Key(ORX_VK_KEY_RIGHT);
    // The first visible column counts pages and not cells: it goes from 0 to 1 although three
    // cells were passed, while the page's hour moves from 20 to 22.
    EXPECT_EQ(Grid()->ui2FirstVisCol, 1u) << "past the page's last cell: the next page";
    EXPECT_EQ(RowCells(0)[0].text, "Weather") << "22:00 to 22:30 opens the next page";
    EXPECT_EQ(gi2PageStartTime, 22);
    Key(ORX_VK_KEY_DOWN);
    EXPECT_EQ(Grid()->ui2FocusRow, 1u);
    EXPECT_EQ(Services()->ui2FocusRow, 1u) << "both lists keep the same row";
    EXPECT_STREQ(gBVariableservicename, "S2");
    // A page is eight rows, so the first row becomes 8 of the ten services. Both lists have to
    // move together, or names would stand beside another service's events.
    Key(ORX_VK_KEY_CH_DOWN);
    EXPECT_EQ(Grid()->ui2TopRow, 8u) << "CH- pages the grid";
    EXPECT_EQ(Services()->ui2TopRow, 8u) << "and the service list";
    Key(ORX_VK_KEY_EXIT);
    EXPECT_FALSE(GuideOpen());
}

TEST_F(EventGuideTest, OkSwitchesAndKeepsTheGuideAndOkOnTheSameServiceCloses) {
    GuideEpg::Start(LocalUtc(20, 37));
    Open();
    // Moves to a row other than the watched one, since OK on the watched service closes the guide
    // and does not switch.
    Key(ORX_VK_KEY_DOWN);
    Key(ORX_VK_KEY_OK);
    EXPECT_EQ(Watched(), 1u) << "OK switches to the focused row";
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_EVENT_GUIDE) << "and keeps the guide";
    Key(ORX_VK_KEY_OK);
    EXPECT_FALSE(GuideOpen()) << "OK again closes";
    ORXTEST_TakeAppCalls();
    // The guide has to open with its focus on the service now watched, row 1. With the focus on
    // row 0, the OK below would switch and leave the guide open.
    Open();
    Key(ORX_VK_KEY_OK);
    EXPECT_FALSE(GuideOpen()) << "OK on the watched service closes at once";
}

TEST_F(EventGuideTest, EveryWayOutClosesAndReleasesTheEventTexts) {
    const u32 before = GuideEpg::EpgPoolUsed();
    EveningOnFirstService();
    const u32 stored = GuideEpg::EpgPoolUsed();
    // Shows that stored events do take from this pool; otherwise the comparison in the loop could
    // not notice a text left behind.
    ASSERT_GT(stored, before);
    // The last entry, 0, stands for no key at all: the dialogs are closed from code, which has to
    // release as much as the keys do.
    for (u32 key : {(u32)ORX_VK_KEY_EPG, (u32)ORX_VK_KEY_BACK, (u32)ORX_VK_KEY_EXIT, 0u}) {
        SCOPED_TRACE(key);
        Open();
        // Moving in both directions makes the guide draw the information of other cells before it
        // closes.
        Key(ORX_VK_KEY_RIGHT);
        Key(ORX_VK_KEY_DOWN);
        if (key) Key(key);
        else InUi([] { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); });
        EXPECT_FALSE(GuideOpen());
        EXPECT_EQ(gi2InsertServIndex, ORXAPP_EPG_NO_ROW);
        // Compared with the level after storing and not with the one before, because the store
        // keeps its own events when the guide closes.
        EXPECT_EQ(GuideEpg::EpgPoolUsed(), stored) << "no text copy is left";
    }
}

// A recording timer of the row's service for one of its events marks that event's cell only;
// a service timer (slot 5) or another service's timer marks nothing.
TEST_F(EventGuideTest, TheEventOfARecordingTimerShowsTheTimerImage) {
    EveningOnFirstService();
    ORXDB_ServiceInfo first = {}, second = {};
    ASSERT_EQ(ORXFUN_GetServiceInfoByASL(&first, 0), 0);
    ASSERT_EQ(ORXFUN_GetServiceInfoByASL(&second, 1), 0);
    auto timer = [](const ORXDB_ServiceInfo& svc, u32 type, u16 eventId) {
        ORXWKTMR_TimerRec t = {};
        t.ui4Type = type;
        t.ui4RepeatMode = 1;
        t.ui2TpIndex = svc.ui2TpIndex;
        t.ui2ProgNo = svc.ui2ProgNo;
        t.ui2EventId = eventId;
        // LocalUtc took the offset off and this adds it again, so the timer holds 21:00 in local
        // seconds. With the 3600 below it covers Late Movie.
        t.ui4Start = LocalUtc(21, 0) + (u32)kEpgTestOffset;
        t.ui4End = t.ui4Start + 3600;
        t.ui4Reserved = ORXFUN_WKUPTMR_ServiceKeys(&svc);
        return t;
    };
    // The other service's timer carries event id 11, the id of Evening News on the first service,
    // so matching by event id alone would mark the wrong cell. The service timer has the right
    // service and event but type 0. All three have the same hour, so the time does not tell them
    // apart either.
    const ORXWKTMR_TimerRec recording = timer(first, 1, 12), other = timer(second, 1, 11), service = timer(first, 0, 11);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&recording, 16), 0u);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&other, 17), 0u);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&service, 5), 0u);
    Open();
    const std::vector<Cell> cells = RowCells(0);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2].image, guacEpgSheduleInfo) << "Late Movie has the recording timer";
    EXPECT_EQ(cells[1].image, nullptr) << "Evening News only has a service timer";
    // Service 2 does have a timer, but no event in the store that it could mark.
    for (const Cell& c : RowCells(1)) EXPECT_EQ(c.image, nullptr) << "no events, no mark";
}

// An EPG notice of the watched service redraws the grid from the store; one of another
// service leaves it as it was.
TEST_F(EventGuideTest, AnEpgNoticeOfTheWatchedServiceRedrawsTheGrid) {
    GuideEpg::Start(LocalUtc(20, 37));
    Open();
    ASSERT_EQ(RowCells(0)[0].text, "No event");
    // Storing the event sends the guide nothing by itself in this test. The event is in place
    // before the first notice, so a grid that still says "No event" after that notice was not
    // rebuilt.
    GuideEpg::Schedule(1, 0x50, {Ev(41, LocalUtc(20, 0), 7200, "Arrived Late")});
    APPLCOM_Msg notice = ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_DB, 1);
    notice.aux = 2;
    ASSERT_EQ(ORXTEST_PostMsg(notice), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(RowCells(0)[0].text, "No event") << "another service's notice";
    // aux carries the service number: 2 was another service, 1 is the watched one.
    notice.aux = 1;
    ASSERT_EQ(ORXTEST_PostMsg(notice), 0);
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(RowCells(0)[0].text, "Arrived Late");
}

TEST_F(EventGuideTest, ACellWithoutANameShowsSixtyThreeCharactersOfItsShortText) {
    GuideEpg::Start(LocalUtc(20, 37));
    // Seven characters more than a cell takes, so the text has to be cut at 63.
    const std::string text(70, 't');
    GuideEpg::Schedule(1, 0x50, {Ev(31, LocalUtc(20, 0), 7200, "", text.c_str())});
    Open();
    EXPECT_EQ(RowCells(0)[0].text, std::string(ORXAPP_EPG_CELL_TEXT_MAX, 't'));
}

// The bundled network's event layout for its first service, paged through the seven days of
// its schedule: each page lists the events of its two hours in order, and the pages after the
// last event "No event".
TEST_F(EventGuideTest, SevenDaysOfTheGeneratorsEventsPageByPageThenNoEvent) {
    const orxnet::Service& service = orxnet::kCarriers[0].services[0];
    ASSERT_EQ(service.id, 1u) << "row 0's service";
    const u32 nowUtc = LocalUtc(20, 37);
    // Midnight in UTC, where the generated days and the four-day split of the tables below begin,
    // not local midnight.
    const u32 midnight = nowUtc - nowUtc % 86400;
    GuideEpg::Start(nowUtc);
    const std::vector<orxnet::Event> events = orxnet::EventsOf(service, (time_t)midnight, 7);
    // Sections of 40 events, numbered within the table of their four days.
    std::map<u8, std::vector<std::vector<EpgEvent>>> tables;
    for (const orxnet::Event& e : events) {
        // Each schedule table covers four days: days 0 to 3 go to 0x50 and days 4 to 6 to 0x51.
        const u8 table = (u8)(0x50 + ((u32)e.start - midnight) / (4 * 86400));
        std::vector<std::vector<EpgEvent>>& sections = tables[table];
        // A full section, or a table seen for the first time, opens a new one; without the check
        // for empty, back() would be called on an empty vector.
        if (sections.empty() || sections.back().size() == 40) sections.emplace_back();
        sections.back().push_back({e.id, (u32)e.start, (u32)e.duration, orxnet::EventName(service, e),
                                   orxnet::EventText(service, e), {}});
    }
    for (const auto& [table, sections] : tables) {
        for (size_t n = 0; n < sections.size(); ++n) {
            // The section numbers start at 0 in each table, and the last section number is that
            // table's own.
            const Bytes section = EpgSection(table, service.id, kHomeTs, 0, (u8)n, (u8)(sections.size() - 1), sections[n]);
            ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, GuideEpg::Delivery({section}), 0};
            ORXEIT_HandleScheduleMessage(0, &m);
        }
    }
    Open();
    const u32 lastEnd = (u32)(events.back().start + events.back().duration);
    u32 pages = 0;
    // Starts at the current hour, as the guide's first page does, and goes on by whole pages until
    // the last event has ended.
    for (u32 from = nowUtc - nowUtc % 3600; from < lastEnd; from += ORXAPP_EPG_PAGE_SECONDS, ++pages) {
        SCOPED_TRACE(pages);
        std::vector<std::string> expected;
        for (const orxnet::Event& e : events) {
            const u32 start = (u32)e.start, end = start + (u32)e.duration;
            // Overlap with open ends: an event that ends exactly when the page starts, or starts
            // exactly when it ends, belongs to the neighbouring page. One that crosses the
            // boundary is expected on both.
            if (end > from && start < from + ORXAPP_EPG_PAGE_SECONDS) expected.push_back(orxnet::EventName(service, e));
        }
        const std::vector<Cell> cells = RowCells(0);
        std::vector<std::string> shown;
        for (const Cell& c : cells) shown.push_back(c.text);
        // The page after the last event's end holds "No event".
        while (shown.size() > expected.size() && shown.back() == "No event") shown.pop_back();
        ASSERT_EQ(shown, expected);
        // The focus starts on the page's first cell, so as many presses as there are cells step
        // past the last one. Cells is counted here and not shown, because the trailing "No event"
        // cells dropped above take a press as well.
        for (size_t k = 0; k < cells.size(); ++k) Key(ORX_VK_KEY_RIGHT);
        ASSERT_EQ(Grid()->ui2FirstVisCol, pages + 1) << "the next page";
    }
    // Seven days are 168 hours, of which about 20 have passed, so some 74 pages of two hours
    // remain. A much shorter event list would end the loop early without failing a page.
    EXPECT_GT(pages, 70u);
    EXPECT_EQ(RowCells(0)[0].text, "No event") << "after the seventh day";
}

// ---- The guide over a real broadcast ----

const char kCapture[] = "fr-dvbt-multi4-si.ts";
// The same id filters tshark's tables and the sections fed to the store, and is given to the
// stored carrier, so both sides of the comparison speak of the same services.
const u16 kCaptureTsId = 4;

// Two decimal digits in one byte: 0x45 is 4 * 10 + 5 = 45.
u32 Bcd(u8 b) { return (b >> 4) * 10u + (b & 0x0Fu); }

// The first TDT of the capture in UTC seconds, 0 without one.
u32 CaptureTdt(const std::string& path) {
    for (const Bytes& s : SiCaptureSections(path, 0x14)) {
        // A TDT is three header bytes and five of UTC time: two for the day, then hour, minute and
        // second in BCD.
        if (s.size() < 8 || s[0] != 0x70) continue;
        const u32 mjd = (u32)(s[3] << 8 | s[4]);
        // The day is a Modified Julian Date, and 40587 is 1 January 1970. For example 60379 -
        // 40587 = 19792 days, which is 10 March 2024.
        return (mjd - 40587u) * 86400u + Bcd(s[5]) * 3600u + Bcd(s[6]) * 60u + Bcd(s[7]);
    }
    return 0;
}

// The local time offset of the capture's first TOT (its first local time offset entry).
bool CaptureOffset(const std::string& path, i32* offset) {
    for (const Bytes& s : SiCaptureSections(path, 0x14)) {
        if (s.size() < 14 || s[0] != 0x73) continue;
        // The descriptors start at byte 10, after the time and the loop length, and the last four
        // bytes are the CRC. The check for 14 bytes above keeps size() - 4 from falling below 10,
        // and a loop length that is too large is cut to the section.
        const size_t loopEnd = std::min(s.size() - 4, 10 + (size_t)((s[8] & 0x0F) << 8 | s[9]));
        for (size_t p = 10; p + 2 <= loopEnd; p += 2 + s[p + 1]) {
            // 0x58 is the local time offset descriptor, whose entries take 13 bytes. One that is
            // shorter or runs past the loop is stepped over by its own length.
            if (s[p] != 0x58 || s[p + 1] < 13 || p + 2 + 13 > loopEnd) continue;
            const u8* e = &s[p + 2];
            // Bytes 4 and 5 of the entry are hours and minutes in BCD: 0x01 0x00 is 3600 seconds.
            // The low bit of byte 3 makes it negative. The cast comes before the sign is applied,
            // as the product is unsigned.
            const i32 value = (i32)(Bcd(e[4]) * 3600u + Bcd(e[5]) * 60u);
            *offset = (e[3] & 0x01) ? -value : value;
            return true;
        }
    }
    return false;
}

struct CaptureEvent {
    u16 id;
    // UTC seconds; end is the first second after the event.
    u32 start, end;
    std::string name;
};

struct CaptureService {
    std::string name;
    // Index 0 is the present and 1 the following event, following the section number. Each holds
    // at most one event, since a later section replaces the list.
    std::vector<CaptureEvent> pf[2];
    std::vector<CaptureEvent> schedule;
};

// tshark's services of the capture's own transport stream and their events: the last good
// present/following section of each number, every good schedule event once, by start.
std::map<u16, CaptureService> TsharkServices(const std::string& tshark, const std::string& path, std::string* error) {
    std::map<u16, CaptureService> out;
    std::vector<TsharkSection> sdt;
    std::vector<TsharkEitSection> eit;
    // A failed read returns an empty map, so the caller's check of the number of services fails
    // and prints the error text.
    if (!TsharkReadSdtNit(tshark, path, &sdt, error) || !TsharkReadEit(tshark, path, &eit, error)) return out;
    for (const TsharkSection& s : sdt) {
        // 0x42 is the SDT of the actual transport stream, and its extension field is the transport
        // stream id.
        if (s.tableId != 0x42 || !s.crcGood || s.extension != kCaptureTsId) continue;
        for (const TsharkService& svc : s.services) out[svc.id].name = svc.name;
    }
    // Keyed by service and start: a repeated section overwrites its event and adds none, and
    // walking the map gives each service's events in order of time.
    std::map<std::pair<u16, u32>, CaptureEvent> schedule;
    for (const TsharkEitSection& s : eit) {
        // count() does not insert, so a service that has events but no SDT entry is left out and
        // does not become a nameless row.
        if (!s.crcGood || s.tsId != kCaptureTsId || !out.count(s.serviceId)) continue;
        for (const TsharkEitEvent& e : s.events) {
            // Cut to what can reach a cell: the store's name field less its terminator, or the
            // cell's own limit, whichever is smaller. Uncut, a long name would differ from the one
            // shown.
            const std::string name = e.name.substr(0, std::min<size_t>(ORXEIT_NAME_LEN - 1, ORXAPP_EPG_CELL_TEXT_MAX));
            const CaptureEvent ev = {e.id, e.startUtc, e.startUtc + e.duration, name};
            if (s.tableId == 0x4E && s.number < 2) out[s.serviceId].pf[s.number] = {ev};
            else if (s.tableId >= 0x50 && s.tableId <= 0x5F) schedule[{s.serviceId, e.startUtc}] = ev;
        }
    }
    for (const auto& [key, ev] : schedule) out[key.first].schedule.push_back(ev);
    return out;
}

// The names the first page of a service lists: its present and following events, then the
// schedule's events of the two hours from the current hour that start after them.
std::vector<std::string> FirstPageNames(const CaptureService& svc, u32 nowUtc) {
    std::vector<std::string> names;
    // The latest end among the present and following events. Schedule events that start before it
    // would repeat those two.
    u32 after = 0;
    for (const auto& slot : svc.pf) {
        for (const CaptureEvent& e : slot) {
            names.push_back(e.name);
            after = std::max(after, e.end);
        }
    }
    const u32 from = nowUtc - nowUtc % 3600, to = from + ORXAPP_EPG_PAGE_SECONDS;
    for (const CaptureEvent& e : svc.schedule) {
        // With a present event until 21:00, a following one until 22:00 and a page from 20:00 to
        // 22:00, after equals to and the schedule adds nothing. If the following event ends at
        // 21:30, schedule events from 21:30 up to 22:00 are added.
        if (e.start >= after && e.start < to && e.end > from) names.push_back(e.name);
    }
    return names;
}

class EventGuideCaptureTest : public GuideScreenTest {
protected:
    // The services in the order of their ids on one carrier of the capture's ids.
    static void StoreServices(const std::map<u16, CaptureService>& services) {
        ORXDB_TransponderInfo tp = DbTestCarrier(0);
        tp.ui2TsId = kCaptureTsId;
        tp.ui2OrigNetworkId = 0x20FA;
        std::vector<ORXDB_ServiceInfo> list;
        u16 number = 1;
        // The map is ordered by service id, and the test walks the same map with its row counter,
        // so row n is the nth service of both.
        for (const auto& [sid, svc] : services) {
            ORXDB_ServiceInfo s = {};
            // The record was zeroed, so a shorter name is followed by zeros, while one that fills
            // the field has no terminator.
            memcpy(s.acName, svc.name.data(), std::min(svc.name.size(), sizeof s.acName));
            s.ui2ProgNo = sid;
            s.ui2Lcn = Net(number++);
            s.ui2VideoPid = 0x200;
            s.ui2VideoType = 2;
            s.ui2AudioCount = 1;
            list.push_back(s);
        }
        ASSERT_EQ(ORXDB_AppendTransponder(&tp, list.data(), (u32)list.size()), 0);
        ASSERT_EQ(ORXDB_BuildAllList(1), 0);
        gpstUserDBInfoStruct->ui2CurrentTp = 0;
    }
    // Every good EIT section of the capture, handed to the store as the EIT tasks do.
    static void FeedEit(const std::string& path) {
        for (const Bytes& s : SiCaptureSections(path, 0x12)) {
            // The CRC taken over a whole section, its own CRC bytes included, is 0 when the
            // section is intact. The length check comes first because the header bytes are read
            // next.
            if (s.size() < 14 || ORXSIM_Crc32(s.data(), s.size()) != 0) continue;
            // Bytes 8 and 9 hold the transport stream id. Tables 0x4E and 0x50 to 0x5F describe
            // the actual stream; the remaining tables on this PID are passed over.
            if ((u16)(s[8] << 8 | s[9]) != kCaptureTsId || (s[0] != 0x4E && (s[0] < 0x50 || s[0] > 0x5F))) continue;
            ORXEIT_WorkerMessage m = {0, 0, ORXEIT_WORK_SECTIONS, 0, GuideEpg::Delivery({s}), 0};
            if (s[0] == 0x4E) ORXEIT_HandlePfMessage(0, &m);
            else ORXEIT_HandleScheduleMessage(0, &m);
        }
    }
};

TEST_F(EventGuideCaptureTest, EachRowNamesTsharksEventsInOrder) {
    const std::string tshark = TsharkFind();
    ORXTEST_NEED(!tshark.empty(), "tshark is not installed (Debian package tshark)");
    const std::string path = SiCapturePath(kCapture);
    ORXTEST_NEED(!path.empty(), std::string(kCapture) + " not found beside the project");
    std::string error;
    const std::map<u16, CaptureService> services = TsharkServices(tshark, path, &error);
    ASSERT_EQ(services.size(), 5u) << error;
    // The guide's clock is set to the time of the broadcast, so that the capture's present events
    // are current when the page is built.
    const u32 now = CaptureTdt(path);
    i32 offset = 0;
    ASSERT_GT(now, 0u) << "the capture's TDT";
    ASSERT_TRUE(CaptureOffset(path, &offset)) << "the capture's TOT";
    // An ASSERT inside a helper leaves only the helper; this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(StoreServices(services));
    Watch(0);
    GuideEpg::Start(now);
    // Has to follow Start, which sets the offset of the crafted tests.
    ORXTOTMGR_SetDefaultOffset(offset);
    // Has to follow Start as well, because Start empties the event store.
    FeedEit(path);
    Open();
    u16 row = 0;
    for (const auto& [sid, svc] : services) {
        SCOPED_TRACE(svc.name);
        const std::vector<std::string> expected = FirstPageNames(svc, now);
        std::vector<std::string> shown;
        for (const Cell& c : RowCells(row)) {
            if (c.text != "No event") shown.push_back(c.text);
        }
        ASSERT_FALSE(expected.empty()) << "tshark has a present event";
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], expected[0]) << "the present event first";
        // Fewer may be shown than expected: FirstPageNames takes the following event even if it
        // starts after the page's end. The check also has to stand before std::equal, which reads
        // as many expected names as there are shown ones.
        ASSERT_LE(shown.size(), expected.size());
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), expected.begin())) << "in tshark's order";
        ++row;
    }
}

// ---- The guide on the running box ----

constexpr auto kBoxBound = std::chrono::seconds(30);
// The picture window 63, 45, 202 x 190 of the 720 x 576 screen on the 1920 x 1080 output.
constexpr const char* kGuideWindow = "168,84,538x356";

// An empty result stands for a screenshot that failed, could not be read or is not 720 wide, so
// callers test for it before indexing. Each call writes the same file again.
std::vector<u32> BoxScreen(const ORXTEST_Box& box) {
    const std::string png = box.Root() + "/guide.png";
    std::vector<u32> pixels;
    u32 w = 0, h = 0;
    if (!box.Screenshot(png) || !ORXTEST_ReadPng(png, &pixels, &w, &h) || w != 720) pixels.clear();
    return pixels;
}

// A failed screenshot counts as no ink, so a caller that polls simply tries again.
u32 BoxInk(const ORXTEST_Box& box, i32 x, i32 y, i32 w, i32 h) {
    const std::vector<u32> screen = BoxScreen(box);
    return screen.empty() ? 0 : ORXTEST_WhiteInk(screen, x, y, w, h).count;
}

// Everything of the guide that the viewer does on the bundled network, from the EPG key to the
// banner after the second OK, with the pools back where they were.
TEST(EventGuideBoxTest, EpgOnOrvexOneThenOkOnOrvexTwoKeepsTheGuideAndOkAgainCloses) {
    ORXTEST_BoxOptions options;
    options.eAdb = ORXTEST_ADB_SEEDED;
    ORXTEST_Box box(options);
    ASSERT_TRUE(ORXTEST_StartBoxThroughStartup(box));
    ASSERT_TRUE(box.WaitRecord("HI_UNF_AVPLAY_Start", 1, kBoxBound));
    ASSERT_TRUE(box.WaitStateWord("dialogs", "-", kBoxBound)) << box.State();
    // Kept for the end of the test, where the picture has to be back in exactly this window.
    const std::string fullOutput = box.StateWord("windows");
    const std::string orvexOne = box.StateWord("av");
    const long pool9 = box.PoolBlocks(9);
    ASSERT_GE(box.PoolBlocks(1), 0) << "the EPG pool is told: " << box.Pools();

    ASSERT_TRUE(box.Key("EPG"));
    ASSERT_TRUE(box.WaitStateWord("dialogs", "75", kBoxBound)) << box.State();
    // The output is 1920 / 720 and 1080 / 576 times the screen: 63 gives 168, 45 gives 84.4, 202
    // gives 538.7 and 190 gives 356.3, with the fractions cut.
    EXPECT_TRUE(box.WaitStateWord("windows", kGuideWindow, kBoxBound)) << box.State();
    // Each press holds the box's remote receiver for the LED's blink, and a receiver sent keys
    // faster than that loses some once its buffer is full: a key of the loop below waits until
    // the screen shows it taken.
    const auto keyTaken = [&](const char* key) {
        // Taken before the key is sent, so that any later screen that differs counts as the key's
        // effect. An empty screenshot does not count as a change.
        const std::vector<u32> before = BoxScreen(box);
        return box.Key(key) && ORXTEST_WaitUntil(
                                   [&] {
                                       const std::vector<u32> now = BoxScreen(box);
                                       return !now.empty() && now != before;
                                   },
                                   kBoxBound);
    };
    // The present event comes with the EIT: a move in the grid draws the information again.
    const bool present = ORXTEST_WaitUntil(
        [&] { return keyTaken("DOWN") && keyTaken("UP") && BoxInk(box, 286, 216, 281, 20) > 20; },
        std::chrono::seconds(60));
    // Each try goes down and up again, so the focus is back on the first service for the checks
    // that follow.
    ASSERT_TRUE(present) << "the present event's time line";
    std::vector<u32> screen = BoxScreen(box);
    ASSERT_FALSE(screen.empty());
    EXPECT_GT(ORXTEST_WhiteInk(screen, 292, 243, 190, 32).count, 20u) << "the page's hour";
    EXPECT_GT(ORXTEST_WhiteInk(screen, 492, 243, 100, 32).count, 20u) << "the next hour";
    EXPECT_LE(ORXTEST_WhiteInk(screen, 600, 243, 80, 32).right, 668) << "the third hour ends at 668";
    // The present event's bar: its elapsed part white from the left, the rest its ground.
    u32 elapsed = 0, ground = 0;
    bool inOrder = true;
    // The 80 pixels of the bar's width along one line through it.
    for (i32 x = 480; x < 560; ++x) {
        const u32 rgb = screen[230 * 720 + x] & 0xFFFFFFu;
        // A white pixel after the first ground pixel clears the flag for good, so white that is
        // split or starts on the right is noticed.
        if (rgb == 0xFFFFFFu) inOrder = inOrder && ground == 0;
        elapsed += rgb == 0xFFFFFFu ? 1 : 0;
        ground += rgb == 0xFEFCFFu ? 1 : 0;
    }
    // Each pixel has to be one of the two colours. How many are white depends on the time of the
    // run, so only the sum is fixed.
    EXPECT_EQ(elapsed + ground, 80u) << "the present event's bar";
    EXPECT_TRUE(inOrder) << "the elapsed part starts at the left";

    const std::vector<u32> firstPage = BoxScreen(box);
    ASSERT_TRUE(box.Key("RIGHT"));
    ASSERT_TRUE(box.Key("RIGHT"));
    ASSERT_TRUE(box.Key("RIGHT"));
    ASSERT_TRUE(box.Key("RIGHT"));
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return BoxScreen(box) != firstPage; }, kBoxBound)) << "RIGHT pages";

    ASSERT_TRUE(box.Key("DOWN"));
    ASSERT_TRUE(box.Key("OK"));
    // The second service is recognised by the player state differing from the one saved before the
    // guide was opened.
    EXPECT_TRUE(ORXTEST_WaitUntil([&] { return box.StateWord("av") != orvexOne; }, kBoxBound))
        << "OK on Orvex Two switches: " << box.State() << "\n" << box.Log();
    EXPECT_EQ(box.StateWord("dialogs"), "75") << "and keeps the guide";
    ASSERT_TRUE(box.Key("OK"));
    // Dialog 88 is the banner and 75 the guide, so this also shows that the guide has gone.
    EXPECT_TRUE(box.WaitStateWord("dialogs", "88", kBoxBound)) << "OK again closes under the banner: " << box.State();
    EXPECT_EQ(box.StateWord("windows"), fullOutput) << "the picture back on the full output";
    // The banner has to go as well before the pool is compared with the start, when no dialog was
    // open.
    ASSERT_TRUE(box.WaitStateWord("dialogs", "-", std::chrono::seconds(60))) << box.State();
    // No more status copies than at the start: one that was on its way then may be gone since.
    EXPECT_TRUE(ORXTEST_WaitUntil(
        [&] {
            // A negative count means that the pool was not told, which must not pass for an empty
            // pool.
            const long blocks = box.PoolBlocks(9);
            return blocks >= 0 && blocks <= pool9;
        },
        kBoxBound))
        << box.Pools() << ", " << pool9 << " before";
}

}  // namespace
