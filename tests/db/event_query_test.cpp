// Event queries: present and following, the schedule list, time windows with the filler
// entry, and text copies that outlive the store's events.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "epg_fixture.h"

namespace {

// A list with a guard word right after it, so a write past its end shows.
struct GuardedList {
    ORXEIT_EventList list;
    u32 guard[16];
};

}  // namespace

// Events go in through the fixture's Store, so they pass the section decoder before a query reads
// them; t picks the carrier and n the service on it.
class EventQueryTest : public EpgTest {
protected:
    // The present event travels in section 0 and the following one in section 1 of table 0x4E. A
    // null pointer sends no section for that slot. A failed ASSERT here leaves only this helper,
    // so the calling test still runs on.
    void StorePf(u32 t, u32 n, const EpgEvent* present, const EpgEvent* following) {
        if (present) {
            ASSERT_EQ(Store({EpgSection(0x4E, ProgNo(t, n), TsId(t), 1, 0, 1, {*present})}, t, n), 0u);
        }
        if (following) {
            ASSERT_EQ(Store({EpgSection(0x4E, ProgNo(t, n), TsId(t), 1, 1, 1, {*following})}, t, n), 0u);
        }
    }
    // Consecutive schedule events of `minutes` each from `firstUtc`, ids from `firstId`.
    void StoreRun(u32 t, u32 n, u32 firstUtc, u32 count, u32 minutes, u16 firstId, u8 section = 0) {
        // Event k starts k * minutes * 60 seconds after firstUtc, so the run has no gaps: with 10
        // minutes, event 2 starts 1200 seconds in. The last section number is 255, which lets a
        // caller add a second run under another section number of the same table version.
        std::vector<EpgEvent> events;
        for (u32 k = 0; k < count; ++k) events.push_back(Ev((u16)(firstId + k), firstUtc + k * minutes * 60, minutes * 60));
        ASSERT_EQ(Store({EpgSection(0x50, ProgNo(t, n), TsId(t), 1, section, 255, events)}, t, n), 0u);
    }
    std::unique_ptr<GuardedList> NewList() {
        auto g = std::make_unique<GuardedList>();
        memset(g.get(), 0, sizeof(*g));
        // The guard is filled after the memset, which clears the whole struct and would wipe the
        // pattern.
        for (u32& w : g->guard) w = 0xA5A5A5A5u;
        return g;
    }
    static bool GuardIntact(const GuardedList& g) {
        for (u32 w : g.guard) {
            if (w != 0xA5A5A5A5u) return false;
        }
        return true;
    }
};

TEST_F(EventQueryTest, PresentAndFollowing) {
    EpgEvent p = Ev(7, EpgUtc(2024, 1, 5, 20, 15), 2700, "Evening News", "Today's headlines");
    p.extended = {{0, "More about the news."}};
    StorePf(0, 0, &p, nullptr);
    ORXEIT_EventInfo info = {};
    ASSERT_EQ(ORXEIT_GetCurrentEventInfo(0, ProgNo(0, 0), TsId(0), &info), 0u);
    EXPECT_EQ(info.ui1Valid, 1);
    EXPECT_EQ(info.ui2EventId, 7);
    EXPECT_STREQ(info.acName, "Evening News");
    EXPECT_EQ(info.stStart.i4Month, 1);
    EXPECT_EQ(info.stStart.i4Year, 2024);
    EXPECT_EQ(info.stStart.i4Day, 5);
    EXPECT_EQ(info.stStart.i4Hour, 21);   // local time, one hour ahead
    // 20:15 UTC plus 2700 seconds is 21:00 UTC, which is 22:00 local.
    EXPECT_EQ(info.stEnd.i4Hour, 22);
    EXPECT_EQ(info.stEnd.i4Minute, 0);
    // The length counts the 17 characters without the terminating zero; the string comparison
    // below relies on that zero being there.
    ASSERT_EQ(info.ui4ShortLength, 17u);
    EXPECT_STREQ((const char*)info.pu1ShortText, "Today's headlines");
    EXPECT_STREQ((const char*)info.pu1ExtText, "More about the news.");
    u16 id = 0;
    EXPECT_EQ(ORXEIT_GetCurrentEventId(0, ProgNo(0, 0), TsId(0), &id), 0u);
    EXPECT_EQ(id, 7);
    ORXEIT_EventInfo next = {};
    // Only section 0 was stored, so the service is known but has no following event. That gives
    // ORXEIT_NO_EVENT, not the 2 of a service that cannot be found.
    EXPECT_EQ(ORXEIT_GetNextEventInfo(0, ProgNo(0, 0), TsId(0), &next), ORXEIT_NO_EVENT);
    ORXEIT_ReleaseEventInfo(&info);
    EXPECT_EQ(info.pu1ShortText, nullptr);
}

TEST_F(EventQueryTest, ErrorsOfTheQueries) {
    ORXEIT_EventInfo info = {};
    ORXEIT_EventList list;
    u16 id = 0;
    // The queries run while this table is being built, in the order written, and the loop below
    // only compares their results. An empty schedule answers ORXEIT_NO_EVENT, whereas an empty
    // time window is a success with a count of 0.
    struct Case {
        const char* what;
        u32 result;
        u32 expected;
    } cases[] = {
        {"null record", ORXEIT_GetCurrentEventInfo(0, ProgNo(0, 0), TsId(0), nullptr), 2},
        {"service not stored", ORXEIT_GetNextEventInfo(0, 4242, TsId(0), &info), 2},
        {"wrong transport stream", ORXEIT_GetCurrentEventId(0, ProgNo(0, 0), TsId(1), &id), 2},
        {"no present event", ORXEIT_GetCurrentEventId(0, ProgNo(0, 0), TsId(0), &id), ORXEIT_NO_EVENT},
        {"empty schedule", ORXEIT_GetEventList(0, ProgNo(0, 0), TsId(0), &list), ORXEIT_NO_EVENT},
        {"window of a missing service", ORXEIT_GetEventListbyTime(0, 4242, TsId(0), 0, 3600, 1, &list), 2},
        {"empty window", ORXEIT_GetEventListbyTime(0, ProgNo(0, 0), TsId(0), 0, 3600, 1, &list), 0},
        {"no such instance", ORXEIT_GetCurrentEventInfo(ORXDBMGR_INSTANCES, ProgNo(0, 0), TsId(0), &info), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    // The last query given this list was the empty window, so the count checked is the one it
    // wrote.
    EXPECT_EQ(list.ui2Count, 0);
}

TEST_F(EventQueryTest, EventListStopsAtOneHundredTwenty) {
    const u32 t0 = EpgUtc(2024, 3, 10, 21, 0);
    StoreRun(0, 0, t0, 100, 10, 1, 0);
    // The second run starts where the first ends, 100 * 600 seconds later, with ids 101 to 150.
    // The store is offered 150 events, and the cut falls inside this second section: index 119
    // holds id 120.
    StoreRun(0, 0, t0 + 100 * 600, 50, 10, 101, 1);
    auto g = NewList();
    ASSERT_EQ(ORXEIT_GetEventList(0, ProgNo(0, 0), TsId(0), &g->list), 0u);
    EXPECT_EQ(g->list.ui2Count, ORXEIT_EVENT_LIST_MAX);
    EXPECT_EQ(g->list.astEvents[119].ui2EventId, 120);
    EXPECT_TRUE(GuardIntact(*g));
    ORXEIT_ReleaseEventList(&g->list);
}

// The window runs from the start of the current hour (20:00 local at 20:37) plus the offset.
TEST_F(EventQueryTest, WindowTakesOverlappingEventsInOrder) {
    SetNowUtc(EpgUtc(2024, 3, 10, 19, 37));   // 20:37 local
    const u32 h = EpgUtc(2024, 3, 10, 19, 0);   // 20:00 local
    // In local time: 1 is 18:00-19:00, 2 is 19:40-20:40, 3 is 20:30-21:30, 4 is 21:30-22:00, 5 is
    // 22:00-23:00 and 6 is 23:00-23:10. An event belongs to a window if it starts before the
    // window's end and ends after its start, so 2 counts for the window from 20:00 although it
    // began earlier.
    std::vector<EpgEvent> events = {Ev(1, h - 7200, 3600), Ev(2, h - 1200, 3600), Ev(3, h + 1800, 3600),
                                    Ev(4, h + 5400, 1800), Ev(5, h + 7200, 3600), Ev(6, h + 10800, 600)};
    ASSERT_EQ(Store({EpgSection(0x50, ProgNo(0, 0), TsId(0), 1, 0, 0, events)}, 0, 0), 0u);
    struct Case {
        u32 offset, length;
        std::vector<u16> expected;
    } cases[] = {
        {0, 7200, {2, 3, 4}},            // 20:00-22:00: 5 starts at its end, not inside
        {3600, 3600, {3, 4}},            // 21:00-22:00
        {3600 + 900, 600, {3}},          // inside one event: it spans the window
        {10800, 3600, {6}},              // 23:00-24:00: 5 ends where it begins
        {86400, 3600, {}},               // tomorrow
    };
    for (const Case& c : cases) {
        auto g = NewList();
        ASSERT_EQ(ORXEIT_GetEventListbyTime(0, ProgNo(0, 0), TsId(0), c.offset, c.length, 0, &g->list), 0u);
        std::vector<u16> ids;
        for (u16 k = 0; k < g->list.ui2Count; ++k) {
            ids.push_back(g->list.astEvents[k].ui2EventId);
            // With 0 as the last argument the entries come from the schedule and carry ui1Valid 0;
            // the present event that leads the list when it is 1 carries ui1Valid 1.
            EXPECT_EQ(g->list.astEvents[k].ui1Valid, 0);
        }
        EXPECT_EQ(ids, c.expected) << "offset " << c.offset;
        ORXEIT_ReleaseEventList(&g->list);
    }
}

// With present and following first: the filler from the hour to a present event that starts
// four minutes or more into it.
TEST_F(EventQueryTest, FillerBeforeALatePresentEvent) {
    SetNowUtc(EpgUtc(2024, 3, 10, 19, 37));   // 20:37 local
    struct Case {
        int hour, minute;
        bool filler;
    } cases[] = {{19, 15, true}, {19, 2, false}, {18, 50, false}, {19, 4, true}};
    for (const Case& c : cases) {
        // Without this, events left from the previous case's start time could enter the count.
        ORXEIT_FreeAllEpgInfoInDB(0);
        u32 start = EpgUtc(2024, 3, 10, c.hour, c.minute);
        EpgEvent p = Ev(1, start, 3600), f = Ev(2, start + 3600, 1800);
        StorePf(0, 0, &p, &f);
        // The schedule repeats events 1 and 2, which must not be listed twice: three entries are
        // expected, or four with the filler.
        ASSERT_EQ(Store({EpgSection(0x50, ProgNo(0, 0), TsId(0), 1, 0, 0, {p, f, Ev(3, start + 5400, 1800)})}, 0, 0),
                  0u);
        auto g = NewList();
        ASSERT_EQ(ORXEIT_GetEventListbyTime(0, ProgNo(0, 0), TsId(0), 0, 7200, 1, &g->list), 0u);
        const ORXEIT_EventList& l = g->list;
        u32 first = c.filler ? 1 : 0;
        ASSERT_EQ(l.ui2Count, first + 3) << c.minute;
        if (c.filler) {
            EXPECT_EQ(l.astEvents[0].ui1Filler, 1);
            EXPECT_EQ(l.astEvents[0].stStart.i4Hour, 20);
            EXPECT_EQ(l.astEvents[0].stEnd.i4Hour, 20);
            EXPECT_EQ(l.astEvents[0].stEnd.i4Minute, c.minute);
        }
        EXPECT_EQ(l.astEvents[first].ui2EventId, 1);
        EXPECT_EQ(l.astEvents[first].ui1Valid, 1);
        EXPECT_EQ(l.astEvents[first + 1].ui2EventId, 2);
        EXPECT_EQ(l.astEvents[first + 2].ui2EventId, 3);
        ORXEIT_ReleaseEventList(&g->list);
    }
}

TEST_F(EventQueryTest, FullWindowListKeepsTheFillerInside) {
    SetNowUtc(EpgUtc(2024, 3, 10, 19, 37));
    const u32 start = EpgUtc(2024, 3, 10, 19, 40);
    EpgEvent p = Ev(1, start, 60), f = Ev(2, start + 60, 60);
    StorePf(0, 0, &p, &f);
    // Ids 1 and 2 match the present and following events in id and time. With the filler at index
    // 0, event k lands at index k, so the list ends with 119 and events 120 to 130 are left out.
    StoreRun(0, 0, start, 130, 1, 1);
    auto g = NewList();
    ASSERT_EQ(ORXEIT_GetEventListbyTime(0, ProgNo(0, 0), TsId(0), 0, 86400, 1, &g->list), 0u);
    EXPECT_EQ(g->list.ui2Count, ORXEIT_EVENT_LIST_MAX);
    EXPECT_EQ(g->list.astEvents[0].ui1Filler, 1);
    EXPECT_EQ(g->list.astEvents[1].ui2EventId, 1);
    EXPECT_EQ(g->list.astEvents[3].ui2EventId, 3);   // the schedule's copies of 1 and 2 are skipped
    EXPECT_EQ(g->list.astEvents[119].ui2EventId, 119);
    EXPECT_TRUE(GuardIntact(*g));
    ORXEIT_ReleaseEventList(&g->list);
}

// A screen keeps reading its record while the EIT tasks replace and purge the events.
TEST_F(EventQueryTest, HandedOutTextsOutliveTheStore) {
    EpgEvent p = Ev(1, EpgUtc(2024, 3, 10, 19, 15), 2700, "Quiz", "Who knows?");
    p.extended = {{0, "A long description"}};
    StorePf(0, 0, &p, nullptr);
    ORXEIT_EventInfo info = {};
    ASSERT_EQ(ORXEIT_GetCurrentEventInfo(0, ProgNo(0, 0), TsId(0), &info), 0u);
    // This goes into the same present slot as the quiz, so the record is tested against a newer
    // event first and then against the emptied store.
    EpgEvent other = Ev(9, EpgUtc(2024, 3, 10, 20, 0), 600, "Else", "Different");
    StorePf(0, 0, &other, nullptr);
    ORXEIT_FreeAllEpgInfoInDB(0);
    EXPECT_STREQ((const char*)info.pu1ShortText, "Who knows?");
    EXPECT_STREQ((const char*)info.pu1ExtText, "A long description");
    ORXEIT_ReleaseEventInfo(&info);
}
