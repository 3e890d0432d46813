// The timer table on a test clock: its calendar (next occurrences worked out by hand), the pure
// evaluation of (now, table), the conflict check for each pair of repeat modes, the writers'
// slot rules and the task raising a start when the test clock reaches it.
#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/wakeup_timers.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"

namespace {

// Local seconds of a date and time (the table keeps local seconds, UTC arithmetic).
u32 At(int year, int month, int day, int hour, int minute = 0) {
    // Fields not assigned below stay zero, so equal arguments give equal results and differences
    // are exact: At(2028, 1, 7, 23) - At(2028, 1, 7, 22) is 3600, which the length checks count
    // on.
    ORXTOTMGR_Calendar c = {};
    c.i4Year = year;
    c.i4Month = month;
    c.i4Day = day;
    c.i4Hour = hour;
    c.i4Minute = minute;
    return ORXWKTMR_ConvAlaramTimeInSec(&c);
}

// The reverse of At for comparing with readable dates. The text stops at the minute, so a shift of
// a few seconds would not show in it.
std::string Text(u32 t) {
    ORXTOTMGR_Calendar c;
    ORXWKTMR_ConvAlaramTimeInDate(t, &c);
    char s[40];
    snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d", c.i4Year, c.i4Month, c.i4Day, c.i4Hour, c.i4Minute);
    return s;
}

// The run state stays 0 (not started) and the service keys stay 0. The type decides which slot
// group the record goes to and which stored timers it is compared with, so recording cases must
// pass it.
ORXWKTMR_TimerRec Timer(u32 repeat, u32 start, u32 end, u32 type = ORXWKTMR_TYPE_SERVICE) {
    ORXWKTMR_TimerRec r = {};
    r.ui4Type = type;
    r.ui4RepeatMode = repeat;
    r.ui4Start = start;
    r.ui4End = end;
    r.ui2Lcn = 1;
    return r;
}

// Both are atomic because the timer task reads them through the clock functions below while a
// test, or its ticker thread, changes them.
std::atomic<u32> gNow{0};
std::atomic<u32> gKnown{0};
u32 TestNow() { return gNow.load(); }
u32 TestKnown() { return gKnown.load(); }

// The table, the clock and the timer task belong to the whole program and outlive a test, so each
// test begins and ends with an empty table. The time stays unknown unless a test sets gKnown: an
// evaluation then reports no slot, and the records a test writes stay as it wrote them.
class WakeupTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartKernel();
        gKnown = 0;
        // A Friday at noon. Resetting it here also undoes the advance that the ticker of the last
        // test leaves behind.
        gNow = At(2028, 1, 7, 12);
        const ORXWKTMR_Clock clock = {TestNow, TestKnown};
        ORXWKTMR_SetClock(&clock);
        ORXWKTMR_Init(nullptr);   // once per program; later calls answer 5
        ORXWKTMR_DeleteAllWkTmr();
    }
    void TearDown() override {
        // Time becomes unknown before the table is emptied, so the evaluation has nothing to
        // report during the deletion.
        gKnown = 0;
        ORXWKTMR_DeleteAllWkTmr();
    }
};

// ---- calendar -------------------------------------------------------------------------

struct CalendarCase {
    const char* name;
    u32 repeat;
    u32 start, end;
    // Each entry is reached from the one before it, not from the first start.
    std::vector<const char*> starts;   // the next occurrences, in order
    u32 length;                        // end - start of every occurrence
};

// One record is moved again and again, so an error in one step carries into the next. From 31
// January the monthly timer skips February, April and June, which have no 31st. The yearly timer
// becomes 1 March in 2029 and stays there even in the leap year 2032, because each step starts
// from the last date and not from the original 29 February.
TEST_F(WakeupTimersTest, NextOccurrencesMatchTheCalendarWorkedOutByHand) {
    const CalendarCase cases[] = {
        {"daily from a Friday", ORXWKTMR_REPEAT_DAILY, At(2028, 1, 7, 22), At(2028, 1, 7, 23),
         {"2028-01-08 22:00", "2028-01-09 22:00", "2028-01-10 22:00", "2028-01-11 22:00", "2028-01-12 22:00",
          "2028-01-13 22:00", "2028-01-14 22:00"},
         3600},
        {"weekly from a Friday", ORXWKTMR_REPEAT_WEEKLY, At(2028, 1, 7, 22), At(2028, 1, 7, 23, 30),
         {"2028-01-14 22:00", "2028-01-21 22:00"}, 5400},
        // Friday 22:00 is next due on Monday 22:00, and never on a weekend.
        {"Mon-Fri from Friday 22:00", ORXWKTMR_REPEAT_MON_FRI, At(2028, 1, 7, 22), At(2028, 1, 7, 23),
         {"2028-01-10 22:00", "2028-01-11 22:00", "2028-01-12 22:00", "2028-01-13 22:00", "2028-01-14 22:00",
          "2028-01-17 22:00"},
         3600},
        // Past midnight: the end runs into the next day and keeps the length.
        {"Mon-Fri over midnight", ORXWKTMR_REPEAT_MON_FRI, At(2028, 1, 7, 23), At(2028, 1, 8, 1),
         {"2028-01-10 23:00"}, 7200},
        // The same day of the next month that has it.
        {"monthly from 31 January", ORXWKTMR_REPEAT_MONTHLY, At(2028, 1, 31, 20), At(2028, 1, 31, 21),
         {"2028-03-31 20:00", "2028-05-31 20:00", "2028-07-31 20:00", "2028-08-31 20:00"}, 3600},
        {"monthly from 28 January", ORXWKTMR_REPEAT_MONTHLY, At(2028, 1, 28, 20), At(2028, 1, 28, 21),
         {"2028-02-28 20:00", "2028-03-28 20:00"}, 3600},
        {"monthly from 29 January in a leap year", ORXWKTMR_REPEAT_MONTHLY, At(2028, 1, 29, 20), At(2028, 1, 29, 21),
         {"2028-02-29 20:00", "2028-03-29 20:00"}, 3600},
        {"monthly from 15 December", ORXWKTMR_REPEAT_MONTHLY, At(2028, 12, 15, 8), At(2028, 12, 15, 9),
         {"2029-01-15 08:00"}, 3600},
        // The year + 1 as the calendar conversion gives it: 29 February 2029 is 1 March.
        {"yearly on 29 February", ORXWKTMR_REPEAT_YEARLY, At(2028, 2, 29, 20), At(2028, 2, 29, 21),
         {"2029-03-01 20:00", "2030-03-01 20:00", "2031-03-01 20:00", "2032-03-01 20:00"}, 3600},
    };
    for (const CalendarCase& c : cases) {
        ORXWKTMR_TimerRec r = Timer(c.repeat, c.start, c.end);
        for (const char* expected : c.starts) {
            ASSERT_EQ(ORXWKTMR_MoveToNextOccurrence(&r), 0u) << c.name;
            EXPECT_EQ(Text(r.ui4Start), expected) << c.name;
            // The end has to move by as much as the start. Friday 23:00 to Saturday 01:00 becomes
            // Monday 23:00 to Tuesday 01:00, still 7200 seconds.
            EXPECT_EQ(r.ui4End - r.ui4Start, c.length) << c.name << " at " << expected;
        }
    }
}

TEST_F(WakeupTimersTest, OnceAndUnknownModesHaveNoNextOccurrence) {
    // 0 marks a free slot, 1 is a once timer, and 7 and 1000 lie above the last known mode, 6.
    for (u32 mode : {0u, 1u, 7u, 1000u}) {
        ORXWKTMR_TimerRec r = Timer(mode, At(2028, 1, 7, 22), At(2028, 1, 7, 23));
        EXPECT_EQ(ORXWKTMR_MoveToNextOccurrence(&r), 1u) << mode;
        // A refused move leaves the start as it was, so a caller that gets 1 still holds the old
        // occurrence.
        EXPECT_EQ(Text(r.ui4Start), "2028-01-07 22:00");
    }
}

// Here the date is corrected while storing, without a call to move the record on: Saturday the 8th
// shifts by two days and Sunday the 9th by one, both to Monday the 10th, with the hour and the
// length kept.
TEST_F(WakeupTimersTest, MonFriTimerStoredForAWeekendDayFirstFiresTheMondayAfter) {
    for (int day : {8, 9}) {   // Saturday, Sunday
        const ORXWKTMR_TimerRec r = Timer(ORXWKTMR_REPEAT_MON_FRI, At(2028, 1, day, 7), At(2028, 1, day, 8));
        ASSERT_EQ(ORXWKTMR_SetAlaram(&r, nullptr), ORXWKTMR_OK);
        EXPECT_EQ(Text(astNavDvbWkTmrInfo[0].ui4Start), "2028-01-10 07:00") << day;
        EXPECT_EQ(astNavDvbWkTmrInfo[0].ui4End - astNavDvbWkTmrInfo[0].ui4Start, 3600u);
        // Empties slot 0 again, since the next round also looks for its record there.
        ORXWKTMR_DeleteAllWkTmr();
    }
}

TEST_F(WakeupTimersTest, CalendarHelpers) {
    // The years cover the leap rules: 2000 divides by 400 and has a 29 February, 1900 divides by
    // 100 only and has none, and 2028 divides by 4. A month outside 1 to 12 has 0 days.
    EXPECT_EQ(ORXWKTMR_GetMaxDaysPerMonth(2, 2000), 29u);
    EXPECT_EQ(ORXWKTMR_GetMaxDaysPerMonth(2, 1900), 28u);
    EXPECT_EQ(ORXWKTMR_GetMaxDaysPerMonth(2, 2028), 29u);
    EXPECT_EQ(ORXWKTMR_GetMaxDaysPerMonth(4, 2028), 30u);
    EXPECT_EQ(ORXWKTMR_GetMaxDaysPerMonth(13, 2024), 0u);
    EXPECT_EQ(ORXWKTMR_GetMaxDaysPerMonth(0, 2024), 0u);
    // Weekdays count from Sunday as 0, and the difference runs forward through the week: from
    // Friday (5) to Monday (1) is 3 days, not 4 back.
    EXPECT_EQ(ORXWKTMR_GetDayDiff(5, 1), 3u);
    EXPECT_EQ(ORXWKTMR_GetDayDiff(1, 5), 4u);
    EXPECT_EQ(ORXWKTMR_IsBusinesOffDayAvil(6, 0), 1u);   // Saturday to Sunday
    EXPECT_EQ(ORXWKTMR_IsBusinesDayAvil(6, 0), 0u);
    EXPECT_EQ(ORXWKTMR_IsBusinesDayAvil(5, 1), 1u);
    EXPECT_EQ(ORXWKTMR_IsDayConflict(5, 1, 0, 0), 1u);   // Friday to Monday holds Sunday
    EXPECT_EQ(ORXWKTMR_IsDayConflict(1, 3, 4, 5), 0u);
    ORXTOTMGR_Calendar zero = {};
    // An empty calendar and a null pointer both convert to 0.
    EXPECT_EQ(ORXWKTMR_ConvAlaramTimeInSec(&zero), 0u);
    EXPECT_EQ(ORXWKTMR_ConvAlaramTimeInSec(nullptr), 0u);
    EXPECT_EQ(ORXWKTMR_GetRTCTimeToSec(nullptr), 0u);
}

// ---- evaluation -----------------------------------------------------------------------------

struct EvalCase {
    const char* name;
    // Slot number and record; slots not named here stay free.
    std::vector<std::pair<u32, ORXWKTMR_TimerRec>> slots;
    u32 known;
    // The missed slot and the due slot are separate answers, and one table can give both.
    // ORXWKTMR_NO_SLOT stands for none, as slot 0 is a real slot.
    u32 missed, dueSlot, dueTime;
};

// Time and table are passed in, so the running task and the test clock play no part. When both
// timers have passed, the missed slot is the highest one, 20, while the due slot is the one with
// the earliest time, slot 1 at now - 900.
TEST_F(WakeupTimersTest, EvaluationIsAFunctionOfNowAndTable) {
    const u32 now = At(2028, 1, 7, 12);
    // Its start has passed and been raised, so what remains due is the end at now + 600.
    ORXWKTMR_TimerRec started = Timer(ORXWKTMR_REPEAT_DAILY, now - 60, now + 600);
    started.ui4RunState = ORXWKTMR_STARTED;
    // Its start is still ahead, yet with a run state other than 0 the start at now + 50 no longer
    // counts and the end at now + 70 does.
    ORXWKTMR_TimerRec oddState = Timer(ORXWKTMR_REPEAT_DAILY, now + 50, now + 70);
    oddState.ui4RunState = 7;
    const EvalCase cases[] = {
        {"empty", {}, 1, ORXWKTMR_NO_SLOT, ORXWKTMR_NO_SLOT, 0},
        {"three daily, earliest in 90 s",
         {{0, Timer(2, now + 300, now + 400)}, {1, Timer(2, now + 90, now + 200)}, {2, Timer(2, now + 150, now + 160)}},
         1, ORXWKTMR_NO_SLOT, 1, now + 90},
        {"time not known", {{0, Timer(2, now + 90, now + 200)}}, 0, ORXWKTMR_NO_SLOT, ORXWKTMR_NO_SLOT, 0},
        {"start passed, end ahead", {{3, Timer(1, now - 120, now + 600)}}, 1, ORXWKTMR_NO_SLOT, 3, now - 120},
        {"both passed: highest missed slot",
         {{1, Timer(1, now - 900, now - 600)}, {20, Timer(1, now - 90, now - 30, 1)}}, 1, 20, 1, now - 900},
        {"a started timer is due at its end", {{4, started}}, 1, ORXWKTMR_NO_SLOT, 4, now + 600},
        {"equal due times: the later slot", {{2, Timer(2, now + 90, now + 99)}, {17, Timer(2, now + 90, now + 95, 1)}},
         1, ORXWKTMR_NO_SLOT, 17, now + 90},
        // A stored end before its start never raises the start early.
        {"end before start", {{0, Timer(2, now + 300, now + 100)}}, 1, ORXWKTMR_NO_SLOT, 0, now + 300},
        {"run state 7 is due at its end", {{5, oddState}}, 1, ORXWKTMR_NO_SLOT, 5, now + 70},
        {"slot 32 counts", {{32, Timer(1, now + 5, now + 9)}}, 1, ORXWKTMR_NO_SLOT, 32, now + 5},
    };
    for (const EvalCase& c : cases) {
        // Zeroed for each case, because a repeat mode of 0 is what marks a slot as free.
        ORXWKTMR_TimerRec table[ORXWKTMR_SLOTS] = {};
        for (const auto& s : c.slots) table[s.first] = s.second;
        ORXWKTMR_Evaluation ev;
        ORXWKTMR_Evaluate(now, c.known, table, &ev);
        EXPECT_EQ(ev.ui4MissedSlot, c.missed) << c.name;
        EXPECT_EQ(ev.ui4DueSlot, c.dueSlot) << c.name;
        // Without a due slot the due time has no meaning and is not compared.
        if (c.dueSlot != ORXWKTMR_NO_SLOT) {
            EXPECT_EQ(ev.ui4DueTime, c.dueTime) << c.name;
        }
    }
}

// ---- conflicts ------------------------------------------------------------------------------

// Expected results by new mode (rows 1..6) against stored mode (columns 1..6).
using ModeTable = std::array<std::array<int, 6>, 6>;

struct ConflictSetting {
    const char* name;
    // s1 and e1 belong to the new timer, s2 and e2 to the stored one.
    u32 s1, e1, s2, e2;
    ModeTable expected;
};

// The settings shift the new timer's date so that single columns change. On a Wednesday a new once
// timer meets the stored daily (2) and Mon-Fri (4) timers. On a Monday it also meets the weekly
// one (3). On Thursday 10 February it meets the monthly one (5) through the day of the month, but
// not the weekly one.
TEST_F(WakeupTimersTest, EachPairOfModes) {
    // The stored timer: Monday 10 January 2028, 20:00 to 21:00.
    const u32 s2 = At(2028, 1, 10, 20), e2 = At(2028, 1, 10, 21);
    const ConflictSetting settings[] = {
        {"Wednesday after, overlapping times of day", At(2028, 1, 12, 20, 30), At(2028, 1, 12, 21, 30), s2, e2,
         {{{0, 1, 0, 1, 0, 0}, {0, 1, 1, 1, 1, 1}, {0, 1, 0, 1, 0, 0}, {0, 1, 1, 1, 1, 1}, {0, 1, 0, 0, 0, 0},
           {0, 0, 0, 0, 0, 0}}}},
        {"the Monday a week later", At(2028, 1, 17, 20, 30), At(2028, 1, 17, 21, 30), s2, e2,
         {{{0, 1, 1, 1, 0, 0}, {0, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 0, 0}, {0, 1, 1, 1, 1, 1}, {0, 1, 0, 0, 0, 0},
           {0, 0, 0, 0, 0, 0}}}},
        {"the same day of the next month (a Thursday)", At(2028, 2, 10, 20, 30), At(2028, 2, 10, 21, 30), s2, e2,
         {{{0, 1, 0, 1, 1, 0}, {0, 1, 1, 1, 1, 1}, {0, 1, 0, 1, 1, 0}, {0, 1, 1, 1, 1, 1}, {0, 1, 1, 0, 0, 0},
           {0, 0, 0, 0, 0, 0}}}},
        {"other times of day: never a candidate", At(2028, 1, 12, 8), At(2028, 1, 12, 9), s2, e2, ModeTable{}},
    };
    for (const ConflictSetting& set : settings) {
        for (u32 stored = 1; stored <= 6; ++stored) {
            for (u32 added = 1; added <= 6; ++added) {
                ORXWKTMR_DeleteAllWkTmr();
                ORXWKTMR_TimerRec old = Timer(stored, set.s2, set.e2);
                // Slot 4 rather than 0, so that a reported slot can be told from a zeroed
                // variable.
                ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&old, 4), ORXWKTMR_OK);
                const ORXWKTMR_TimerRec fresh = Timer(added, set.s1, set.e1);
                // No valid slot number, so it shows whether the check wrote to the variable: it
                // must stay 99 when there is no conflict.
                u32 slot = 99;
                const u32 got = ORXWKTMR_CheckTmrConflicts(&fresh, ORXWKTMR_NO_SLOT, &slot);
                // The modes count from 1 and the array from 0. New and stored must not be swapped:
                // in the first setting a new daily timer against a stored yearly one gives 1, but
                // a new yearly against a stored daily gives 0.
                EXPECT_EQ((int)got, set.expected[added - 1][stored - 1])
                    << set.name << ": new " << added << " against stored " << stored;
                EXPECT_EQ(slot, got ? 4u : 99u);
            }
        }
    }
}

// One stored timer against one new timer, for cases that depend on particular dates and not just
// on the pair of modes.
struct PairCase {
    const char* name;
    ORXWKTMR_TimerRec stored;
    ORXWKTMR_TimerRec added;
    // The slot left out of the comparison. The stored timer is put in slot 4, so 4 here hides it.
    u32 ignore;
    u32 expected;
};

// In the Mon-Fri cases the time of day is the same and the weekday decides: 15 January is a
// Saturday and gives 0, 18 January a Tuesday and gives 1. Two yearly timers conflict on the single
// minute they share, 20:59 to 21:00.
TEST_F(WakeupTimersTest, ConflictEdges) {
    const PairCase cases[] = {
        // The window past midnight is split: its part 00:00:01 to 01:00 meets 00:30.
        {"daily 23:00-01:00 against weekly 00:30-00:45", Timer(3, At(2028, 1, 3, 0, 30), At(2028, 1, 3, 0, 45)),
         Timer(2, At(2028, 1, 12, 23), At(2028, 1, 13, 1)), ORXWKTMR_NO_SLOT, 1},
        {"once against yearly at the same time of day", Timer(6, At(2028, 1, 10, 20), At(2028, 1, 10, 21)),
         Timer(1, At(2028, 3, 10, 20), At(2028, 3, 10, 21)), ORXWKTMR_NO_SLOT, 0},
        {"Mon-Fri against a once timer on a Saturday", Timer(1, At(2028, 1, 15, 20), At(2028, 1, 15, 21)),
         Timer(4, At(2028, 1, 10, 20), At(2028, 1, 10, 21)), ORXWKTMR_NO_SLOT, 0},
        {"Mon-Fri against a once timer on a Tuesday", Timer(1, At(2028, 1, 18, 20), At(2028, 1, 18, 21)),
         Timer(4, At(2028, 1, 10, 20), At(2028, 1, 10, 21)), ORXWKTMR_NO_SLOT, 1},
        {"overlapping intervals always conflict", Timer(6, At(2028, 1, 10, 20), At(2028, 1, 10, 21)),
         Timer(6, At(2028, 1, 10, 20, 59), At(2028, 1, 10, 22)), ORXWKTMR_NO_SLOT, 1},
        {"the ignored slot is not compared", Timer(2, At(2028, 1, 10, 20), At(2028, 1, 10, 21)),
         Timer(2, At(2028, 1, 10, 20), At(2028, 1, 10, 21)), 4, 0},
        {"a recording timer does not meet a service timer", Timer(2, At(2028, 1, 10, 20), At(2028, 1, 10, 21)),
         Timer(2, At(2028, 1, 10, 20), At(2028, 1, 10, 21), ORXWKTMR_TYPE_RECORDING), ORXWKTMR_NO_SLOT, 0},
    };
    for (const PairCase& c : cases) {
        ORXWKTMR_DeleteAllWkTmr();
        ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&c.stored, 4), ORXWKTMR_OK);
        // The slot output may be null when just the answer is wanted.
        EXPECT_EQ(ORXWKTMR_CheckTmrConflicts(&c.added, c.ignore, nullptr), c.expected) << c.name;
    }
}

// ---- writers --------------------------------------------------------------------------------

TEST_F(WakeupTimersTest, SetAlaramFillsTheRecordsGroupAndKeepsTheServiceKeys) {
    ORXWKTMR_TimerRec r = Timer(2, At(2028, 1, 10, 20), At(2028, 1, 10, 21));
    // A run state left over from an earlier occurrence must not be stored: the record is expected
    // with 0 further down, while the keys set next must survive.
    r.ui4RunState = 1;
    r.ui4Reserved = ORXWKTMR_KEYS(0x0401, 0x2222);
    // Sixteen identical records fit, so storing does no conflict check; a caller that cares has to
    // check first. Slots 0 to 15 are the service group, and the seventeenth record is refused
    // although the recording slots are free.
    for (u32 i = 0; i < 16; ++i) ASSERT_EQ(ORXWKTMR_SetAlaram(&r, nullptr), ORXWKTMR_OK) << i;
    EXPECT_EQ(ORXWKTMR_SetAlaram(&r, nullptr), ORXWKTMR_NO_FREE_SLOT);
    EXPECT_EQ(astNavDvbWkTmrInfo[15].ui4RunState, 0u);
    EXPECT_EQ(astNavDvbWkTmrInfo[15].ui4Reserved, r.ui4Reserved);
    EXPECT_EQ(astNavDvbWkTmrInfo[16].ui4RepeatMode, 0u);

    r.ui4Type = ORXWKTMR_TYPE_RECORDING;
    // A slot number beyond the table is not an error here: the record goes to the first free slot
    // of its group, 16.
    const u32 above = 40;
    ASSERT_EQ(ORXWKTMR_SetAlaram(&r, &above), ORXWKTMR_OK);
    EXPECT_EQ(astNavDvbWkTmrInfo[16].ui4Type, 1u);
    // The last slot of the table, 32, is valid and is used as given.
    const u32 given = 32;
    ASSERT_EQ(ORXWKTMR_SetAlaram(&r, &given), ORXWKTMR_OK);
    EXPECT_EQ(astNavDvbWkTmrInfo[32].ui4RepeatMode, 2u);
    // Slots 16 and 32 are taken, so the search from the bottom of the recording group stops at 17.
    EXPECT_EQ(ORXWKTMR_GetFreeSlotIndex(ORXWKTMR_TYPE_RECORDING), 17u);
    EXPECT_EQ(ORXWKTMR_GetFreeSlotIndex(ORXWKTMR_TYPE_SERVICE), ORXWKTMR_NO_SLOT);
    // Unlike ORXWKTMR_SetAlaram, this writer takes the slot literally and refuses one outside the
    // table.
    EXPECT_EQ(ORXWKTMR_SetWkTmrAlarm(&r, 33), ORXWKTMR_BAD_SLOT);
    EXPECT_EQ(ORXWKTMR_GetWkTmrInfo(33), nullptr);
    EXPECT_EQ(ORXWKTMR_IsActiveTimerSlot(32, 1), 1u);
    EXPECT_EQ(ORXWKTMR_IsActiveTimerSlot(32, 0), 0u);
}

TEST_F(WakeupTimersTest, DeletionClosesTheGapWithinItsGroupOnly) {
    for (u32 i = 0; i < 5; ++i) {
        // The start hour tells the records apart after they move: slot 0 starts at 08:00 and slot
        // 4 at 12:00.
        ORXWKTMR_TimerRec r = Timer(2, At(2028, 1, 10, 8 + i), At(2028, 1, 10, 9 + i));
        ORXWKTMR_SetAlaram(&r, nullptr);
    }
    ORXWKTMR_TimerRec rec = Timer(1, At(2028, 1, 11, 8), At(2028, 1, 11, 9), 1);
    ORXWKTMR_SetAlaram(&rec, nullptr);
    ASSERT_EQ(ORXWKTMR_DeleteWkTmrAlarmTimer(3), ORXWKTMR_OK);
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(astNavDvbWkTmrInfo[i].ui4RepeatMode, 2u) << i;
    for (u32 i = 4; i < 16; ++i) EXPECT_EQ(astNavDvbWkTmrInfo[i].ui4RepeatMode, 0u) << i;
    EXPECT_EQ(Text(astNavDvbWkTmrInfo[3].ui4Start), "2028-01-10 12:00");   // the fifth moved down
    // The recording timer stays in slot 16: closing the gap must not pull it into the service
    // group.
    EXPECT_EQ(astNavDvbWkTmrInfo[16].ui4Type, 1u);
    EXPECT_EQ(ORXWKTMR_DeleteWkTmrAlarmTimer(33), ORXWKTMR_BAD_SLOT);

    ORXWKTMR_DeleteAllWakeupServiceTimers();
    EXPECT_EQ(ORXWKTMR_GetFreeSlotIndex(0), 0u);
    EXPECT_EQ(astNavDvbWkTmrInfo[16].ui4RepeatMode, 1u);
    ORXWKTMR_DeleteAllWakeupRecordingTimers();
    EXPECT_EQ(ORXWKTMR_GetTotRecSchedulWkTmrs(), 0u);
}

TEST_F(WakeupTimersTest, QueriesWithoutACaller) {
    ORXWKTMR_TimerRec a = Timer(2, At(2028, 1, 10, 20), At(2028, 1, 10, 21));
    a.ui2EventId = 0x55;
    a.ui2TpIndex = 3;
    a.ui2ProgNo = 1001;
    // Differs from the first timer in type, start, channel number and run state, so the queries
    // below can tell the two apart.
    ORXWKTMR_TimerRec b = Timer(1, At(2028, 1, 9, 20), At(2028, 1, 9, 21), 1);
    b.ui2Lcn = 7;
    b.ui4RunState = 1;
    ORXWKTMR_SetWkTmrAlarm(&a, 0);
    ORXWKTMR_SetWkTmrAlarm(&b, 16);
    EXPECT_EQ(ORXWKTMR_IsWkTmrSlotActiveBasedOnEvtID(0x55), 0u);
    // No match has to be ORXWKTMR_NO_SLOT, since the 0 returned for the first timer is a slot
    // number.
    EXPECT_EQ(ORXWKTMR_IsWkTmrSlotActiveBasedOnEvtID(0x56), ORXWKTMR_NO_SLOT);
    // This answer is a flag and not a slot: the matching timer sits in slot 0.
    EXPECT_EQ(ORXWKTMR_IsWkTmrSlotActiveForService(3, 1001), 1u);
    EXPECT_EQ(ORXWKTMR_GetRecentWkupTimerID(), 16u);
    u32 list[ORXWKTMR_SLOTS];
    EXPECT_EQ(ORXWKTMR_GetActiveTmrs(list), 1u);
    EXPECT_EQ(list[0], 16u);
    // The timer meets its own stored copy, as no slot is left out here. Without a list to fill,
    // the next call answers 0.
    EXPECT_EQ(ORXWKTMR_GetNoOfTmrConflicts(&a, list), 1u);
    EXPECT_EQ(ORXWKTMR_GetNoOfTmrConflicts(&a, nullptr), 0u);
    u32 slot = 0;
    // The index counts within the recording timers, so 0 is table slot 16, and 1 finds nothing.
    EXPECT_EQ(ORXWKTMR_RECGetWkTmrInfo(0, &slot), &astNavDvbWkTmrInfo[16]);
    EXPECT_EQ(ORXWKTMR_RECGetWkTmrInfo(1, &slot), nullptr);
    EXPECT_EQ(ORXWKTMR_GetWkTmrDetail(7, &slot), &astNavDvbWkTmrInfo[16]);
}

// ---- the task on the test clock -------------------------------------------------------------

// The simulated clock runs at ten seconds per real second; the task follows it.
// The task writes the table under its lock meanwhile: read a copy taken under that lock.
u32 FirstSlotRunState() {
    // Takes its type from the table itself, so the copy keeps the right size if the number of
    // slots changes.
    decltype(astNavDvbWkTmrInfo) copy;
    ORXWKTMR_CopyTableOut(copy);
    return copy[0].ui4RunState;
}

// The start is 20 simulated seconds ahead and the end 60, about 2 and 6 real seconds, so each wait
// of 20 seconds leaves ample room for a slow machine.
TEST_F(WakeupTimersTest, TaskRaisesStartAndEndWhenTheRunningTestClockReachesThem) {
    const u32 now = gNow.load();
    ORXWKTMR_TimerRec r = Timer(2, now + 20, now + 60);
    ASSERT_EQ(ORXWKTMR_SetAlaram(&r, nullptr), ORXWKTMR_OK);
    // Set after the timer is stored; from here on the task may act on the table.
    gKnown = 1;
    std::atomic<bool> run{true};
    std::thread ticker([&run] {
        while (run) {
            ORXTEST_LetTimePass(std::chrono::milliseconds(100));
            ++gNow;
        }
    });
    u32 startSeen = 0;
    // The waits use EXPECT and not ASSERT: an early return would destroy the ticker thread while
    // it can still be joined, which ends the whole program.
    EXPECT_TRUE(ORXTEST_WaitUntil([&] {
        startSeen = gNow.load();
        return FirstSlotRunState() == 1;
    }, std::chrono::milliseconds(20000)));
    EXPECT_GE(startSeen, now + 20);
    // The default callback frees the slot at its end (whichever callback the program set up, the
    // slot no longer holds this started occurrence).
    EXPECT_TRUE(ORXTEST_WaitUntil([] { return FirstSlotRunState() != 1; },
                                  std::chrono::milliseconds(20000)));
    // Guards against an end raised too early, which would also have changed the run state.
    EXPECT_GE(gNow.load(), now + 60);
    run = false;
    // The thread uses run by reference, so it must finish before run goes out of scope. It also
    // stops the clock before the next test sets it.
    ticker.join();
}

}  // namespace
