// The wake-up timer table, its task, its calendar and its conflict check.
#include "app/wakeup_timers.h"

#include <string.h>

#include <atomic>
#include <mutex>

#include "app/wakeup_actions.h"
#include "db/user_db.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"

extern "C" {
// Holds the timer table, which setters, deleters and the settings copy write under one lock. A
// timer task evaluates it about once a second, waits for the nearest due time and reports starts,
// ends and missed timers through a callback. Writers also signal a semaphore, so that a changed
// table cuts a wait short. The conflict check compares a new timer with the stored ones, first by
// real times and then by repeat pattern. ORXWKTMR_Init must run before ORXWKTMR_SetAlaram, which
// refuses to work without it.
ORXWKTMR_TimerRec astNavDvbWkTmrInfo[ORXWKTMR_SLOTS];
}

namespace {

constexpr u32 kDay = 86400u, kWeek = 7u * kDay;
constexpr u32 kStackBytes = 32768u, kPriority = 6u;
constexpr u32 kPassMs = 1000u, kTimeWaitMs = 10000u;
constexpr u32 kPastDueWait = 10u;       // seconds after a due time already passed
// With now at 1000, a due time of 1119 is waited for exactly, while 1120 is left to a later pass.
constexpr u32 kPreciseWindow = 119u;    // due times this close are waited for exactly
// Any fixed midnight serves as the reference day of the time-of-day comparisons; this one is
// the first of a month, so day n of the reference month is kRefDay + (n - 1) days.
constexpr u32 kRefDay = 946684800u;     // 2000-01-01 00:00:00

// Recursive because ORXWKTMR_SetAlaram holds it while ORXWKTMR_SetWkTmrAlarm takes it again, and
// because callers of ORXWKTMR_LockTable may call the writers in here.
std::recursive_mutex gTableLock;
ORXOS_Semaphore* gpstWakeSem = nullptr;
ORXWKTMR_CallbackFn gpfCallback = nullptr;
std::atomic<bool> gbInitialised{false};
// Latched by TimeUsable and not reset afterwards.
std::atomic<bool> gbTimeEverKnown{false};

u32 BoxNow(void) {
    u32 seconds = 0;
    ORXTOTMGR_GetsystemTime(&seconds);
    return seconds;
}
u32 BoxTimeKnown(void) { return ORXTOTMGR_GetTdtTotStaus(0) == 1 ? 1u : 0u; }

std::mutex gClockLock;
ORXWKTMR_Clock gstClock = {BoxNow, BoxTimeKnown};

// Hands out a copy, so both functions come from the same ORXWKTMR_SetClock call and gClockLock is
// not held while they run.
ORXWKTMR_Clock Clock(void) {
    std::lock_guard<std::mutex> hold(gClockLock);
    return gstClock;
}

struct TableLock {
    TableLock() { gTableLock.lock(); }
    ~TableLock() { gTableLock.unlock(); }
};

// A slot is free by its repeat mode alone, so zeroing a record frees its slot and the other fields
// of a free slot mean nothing.
bool InUse(const ORXWKTMR_TimerRec& t) { return t.ui4RepeatMode != ORXWKTMR_REPEAT_FREE; }

// The slots of the group a slot belongs to: 0 to 15, or 16 to 32.
u32 GroupFirst(u32 slot) { return slot <= ORXWKTMR_LAST_SERVICE_SLOT ? 0u : ORXWKTMR_FIRST_REC_SLOT; }
u32 GroupLast(u32 slot) { return slot <= ORXWKTMR_LAST_SERVICE_SLOT ? ORXWKTMR_LAST_SERVICE_SLOT : ORXWKTMR_LAST_SLOT; }

// Both bounds are inclusive.
void ClearSlots(u32 first, u32 last) {
    TableLock hold;
    memset(&astNavDvbWkTmrInfo[first], 0, (last - first + 1) * sizeof(ORXWKTMR_TimerRec));
}

// ---- calendar ---------------------------------------------------------------------------

u32 WeekDay(u32 t) { return (t / kDay + 4u) % 7u; }   // 1 January 1970 was a Thursday
// Both this and WeekDay are plain arithmetic on the seconds, so they hold for whatever zone the
// clock counts in; weekday 0 is Sunday.
u32 TimeOfDay(u32 t) { return t % kDay; }
bool IsBusinessDay(u32 weekday) { return weekday >= 1 && weekday <= 5; }

u32 MonthDay(u32 t) {
    ORXTOTMGR_Calendar c;
    ORXWKTMR_GetRTCSecToTime(t, &c);
    return (u32)c.i4Day;
}

// The start moved forward by whole days onto the first Monday to Friday at or after it.
u32 FirstBusinessDayFrom(u32 start) {
    while (!IsBusinessDay(WeekDay(start))) start += kDay;
    return start;
}

// The end must be computed first, because it needs the old start. A timer of 1000 to 4600 moved to
// 87400 ends at 91000.
void KeepLength(ORXWKTMR_TimerRec* r, u32 newStart) {
    r->ui4End = newStart + (r->ui4End - r->ui4Start);
    r->ui4Start = newStart;
}

// A timer on day d of its month fires next on day d of the first later month that has it
// (28 January: 28 February; 31 January: 31 March).
u32 NextMonthlyStart(u32 start) {
    // The day of the month stays untouched while the month advances, so a timer on the 31st goes
    // from March to May and does not drift to the 30th. December wraps to January and raises the
    // year. The loop ends because January has 31 days.
    ORXTOTMGR_Calendar c;
    ORXWKTMR_ConvAlaramTimeInDate(start, &c);
    do {
        c.i4Month = c.i4Month == 12 ? 1 : c.i4Month + 1;
        if (c.i4Month == 1) ++c.i4Year;
    } while ((u32)c.i4Day > ORXWKTMR_GetMaxDaysPerMonth((u32)c.i4Month, (u32)c.i4Year));
    return ORXWKTMR_ConvAlaramTimeInSec(&c);
}

// The month, day and time of day go back into the conversion unchanged; only the year is raised.
u32 NextYear(u32 t) {
    ORXTOTMGR_Calendar c;
    ORXWKTMR_ConvAlaramTimeInDate(t, &c);
    ++c.i4Year;
    return ORXWKTMR_ConvAlaramTimeInSec(&c);
}

// ---- evaluation and task ------------------------------------------------------------------

bool IsMissed(const ORXWKTMR_TimerRec& t, u32 now) {
    // Only an idle timer can be missed. A started one whose end has passed is still due at that
    // end, so its end event is raised rather than dropped.
    return InUse(t) && t.ui4RunState == ORXWKTMR_IDLE && t.ui4Start <= now && t.ui4End <= now;
}

// An idle timer is due at its start. A started one (or one in a state no writer stores) is due
// at its end; an idle timer's end is not a due time, so a stored end before the start cannot
// raise the start early.
u32 DueTimeOf(const ORXWKTMR_TimerRec& t) { return t.ui4RunState == ORXWKTMR_IDLE ? t.ui4Start : t.ui4End; }


// Every change signals the semaphore, so a burst of changes leaves a count behind: one wake
// stands for all of them, and the rest are taken at once rather than costing a pass each.
void DrainWakes(void) {
    while (ORXOS_SemaphorewaitTimeout(gpstWakeSem, ORXOS_POLL) == 0) {
    }
}

// Waits until the clock reaches `deadline` (true) or a table change wakes the task (false).
// The clock is read again every second, so a clock that runs faster or jumps is followed.
bool WaitUntil(u32 deadline) {
    // The wait is cut into one-second slices because the deadline is in clock seconds while the
    // semaphore timeout runs on system ticks.
    for (;;) {
        const u32 now = Clock().pfNow();
        if (now >= deadline) return true;
        ORXOS_Ticks until;
        if (ORXOS_SemaphorewaitTimeout(gpstWakeSem, ORXOS_DeadlineInMs(&until, kPassMs)) == 0) {
            DrainWakes();
            return false;
        }
    }
}

bool TimeUsable(void) {
    // The exchange makes the trace appear once. After that passes keep running even if the time
    // status drops, but ORXWKTMR_Evaluate checks the current status itself and then reports no
    // slot.
    if (Clock().pfTimeKnown() == 1 && !gbTimeEverKnown.exchange(true)) {
        ORX_TRACE_INFO("network time known, local %u\n", (unsigned)Clock().pfNow());
    }
    return gbTimeEverKnown.load();
}

void WaitForWake(u32 ms) {
    ORXOS_Ticks deadline;
    if (ORXOS_SemaphorewaitTimeout(gpstWakeSem, ORXOS_DeadlineInMs(&deadline, ms)) == 0) DrainWakes();
}

ORXWKTMR_Evaluation EvaluateNow(void) {
    // The clock is fetched before the table lock is taken, so gClockLock and the table lock are
    // not held together here.
    const ORXWKTMR_Clock clock = Clock();
    ORXWKTMR_Evaluation ev;
    TableLock hold;
    ORXWKTMR_Evaluate(clock.pfNow(), clock.pfTimeKnown(), astNavDvbWkTmrInfo, &ev);
    return ev;
}

// Steps 3 to 7 of one pass: missed timers one by one, then at most one due time.
void EvaluateAndWait(void) {
    for (;;) {
        const ORXWKTMR_Evaluation ev = EvaluateNow();
        // Missed timers go first: their start lies in the past too, so they could otherwise be
        // picked as due and started after their end. The callback has to delete or move the timer,
        // or the same slot is found again a second later.
        if (ev.ui4MissedSlot != ORXWKTMR_NO_SLOT) {
            ORXWKTMR_CallBack(ev.ui4MissedSlot, 1);
            ORXOS_TaskDelayInMS(kPassMs);
            continue;
        }
        if (ev.ui4DueSlot == ORXWKTMR_NO_SLOT) return;
        const u32 now = Clock().pfNow();
        // A distant due time is not waited for here; the task returns to its loop and evaluates
        // afresh about a second later. The first comparison keeps the unsigned subtraction from
        // wrapping for a due time already passed.
        if (ev.ui4DueTime > now && ev.ui4DueTime - now > kPreciseWindow) return;
        // With now at 5000, a due time of 4990 is raised at 5010 and one of 5060 at 5060. A table
        // change during the wait cancels the event, since the slot number may no longer belong to
        // the same timer.
        const u32 deadline = ev.ui4DueTime <= now ? now + kPastDueWait : ev.ui4DueTime;
        if (WaitUntil(deadline)) ORXWKTMR_CallBack(ev.ui4DueSlot, 0);
        return;
    }
}

// ---- conflicts ------------------------------------------------------------------------------

struct Window {
    u32 ui4Start, ui4End;
};

// The window's time of day on the reference day, split at midnight when it runs past it.
u32 DayWindows(u32 s, u32 e, Window out[2]) {
    // A timer from 23:00 to 01:00 gives start kRefDay + 82800 and end kRefDay + 90000. That passes
    // midnight, so it becomes kRefDay + 82800 to kRefDay + 86399 and kRefDay + 1 to kRefDay +
    // 3600.
    const u32 start = kRefDay + TimeOfDay(s), end = start + (e - s);
    if (end <= kRefDay + kDay) {
        out[0] = {start, end};
        return 1;
    }
    out[0] = {start, kRefDay + kDay - 1};
    out[1] = {kRefDay + 1, end - kDay};
    return 2;
}

// Ignores the dates entirely, so a hit only makes a stored timer a candidate; the repeat modes
// decide whether the two ever meet on the same day.
bool TimesOfDayOverlap(u32 s1, u32 e1, u32 s2, u32 e2) {
    Window a[2], b[2];
    const u32 na = DayWindows(s1, e1, a), nb = DayWindows(s2, e2, b);
    for (u32 i = 0; i < na; ++i)
        for (u32 j = 0; j < nb; ++j)
            if (ORXWKTMR_IsTimeConflict(a[i].ui4Start, a[i].ui4End, b[j].ui4Start, b[j].ui4End)) return true;
    return false;
}

// Compares just the first and last day of each timer by day of month, so the 14th to 15th matches
// a timer starting on the 15th of another month.
bool DayMatch(u32 s1, u32 e1, u32 s2, u32 e2) {
    const u32 ms1 = MonthDay(s1), me1 = MonthDay(e1), ms2 = MonthDay(s2), me2 = MonthDay(e2);
    return ms1 == ms2 || ms1 == me2 || ms2 == me1 || me2 == me1;
}

// s1 and e1 are the start and end of the new timer, s2 and e2 those of the stored one. The
// conditions below are not symmetric, so the order matters.
struct Pair {
    u32 s1, e1, s2, e2;
};

bool SpansShare(const Pair& p) {
    return ORXWKTMR_IsDayConflict(WeekDay(p.s1), WeekDay(p.e1), WeekDay(p.s2), WeekDay(p.e2)) == 1;
}
// True when the stored series has begun by the time the new timer ends. A series starting later
// cannot reach a one-time timer before it.
bool StoredStartsFirst(const Pair& p) { return p.s2 <= p.s1 || p.s2 <= p.e1; }
bool NewOnBusinessDay(const Pair& p) { return IsBusinessDay(WeekDay(p.s1)) || IsBusinessDay(WeekDay(p.e1)); }
bool StoredSpanHasBusinessDay(const Pair& p) { return ORXWKTMR_IsBusinesDayAvil(WeekDay(p.s2), WeekDay(p.e2)) == 1; }
bool WeekPlacementOverlaps(const Pair& p) { return ORXWKTMR_IsDayTimeConflict(p.s1, p.e1, p.s2, p.e2) == 1; }

// Applies to candidates, whose times of day already overlap, so only dates and weekdays are left
// to test. Two one-time timers fall to the default, because they can meet only by the direct
// overlap that ORXWKTMR_CheckTmrConflicts tests first.
bool OnceAgainst(u32 stored, const Pair& p) {
    switch (stored) {
        case ORXWKTMR_REPEAT_DAILY: return p.s2 <= p.s1 || p.e2 <= p.e1;
        case ORXWKTMR_REPEAT_WEEKLY: return SpansShare(p) && StoredStartsFirst(p) && WeekPlacementOverlaps(p);
        case ORXWKTMR_REPEAT_MON_FRI: return (p.s2 <= p.s1 || p.e2 <= p.e1) && NewOnBusinessDay(p);
        case ORXWKTMR_REPEAT_MONTHLY: return DayMatch(p.s1, p.e1, p.s2, p.e2) && StoredStartsFirst(p);
        default: return false;
    }
}

bool WeeklyAgainst(u32 stored, const Pair& p) {
    switch (stored) {
        case ORXWKTMR_REPEAT_ONCE: return SpansShare(p) && p.e1 <= p.e2 && WeekPlacementOverlaps(p);
        // Both series go on without an end, so overlapping times of day are enough for them to
        // meet.
        case ORXWKTMR_REPEAT_DAILY: return true;
        case ORXWKTMR_REPEAT_WEEKLY: return SpansShare(p);
        case ORXWKTMR_REPEAT_MON_FRI: return (p.s2 <= p.s1 || p.e2 <= p.e1) && NewOnBusinessDay(p);
        case ORXWKTMR_REPEAT_MONTHLY: return DayMatch(p.s1, p.e1, p.s2, p.e2) && StoredStartsFirst(p);
        default: return false;
    }
}

// A stored one-time timer matters only if it ends no earlier than the new series starts and
// touches a Monday to Friday. The default accepts the remaining known repeat modes and rejects
// values outside their range.
bool MonFriAgainst(u32 stored, const Pair& p) {
    switch (stored) {
        case ORXWKTMR_REPEAT_ONCE: return p.s1 <= p.e2 && StoredSpanHasBusinessDay(p);
        case ORXWKTMR_REPEAT_WEEKLY: return StoredSpanHasBusinessDay(p);
        default: return stored >= ORXWKTMR_REPEAT_DAILY && stored <= ORXWKTMR_REPEAT_YEARLY;
    }
}

bool MonthlyAgainst(u32 stored, const Pair& p) {
    switch (stored) {
        case ORXWKTMR_REPEAT_ONCE: return DayMatch(p.s1, p.e1, p.s2, p.e2) && p.s1 <= p.e2;
        case ORXWKTMR_REPEAT_DAILY: return true;
        case ORXWKTMR_REPEAT_WEEKLY: return DayMatch(p.s1, p.e1, p.s2, p.e2) && StoredStartsFirst(p);
        default: return false;
    }
}

// The condition of a candidate by the new timer's mode (rows) and the stored one's (columns).
bool CandidateConflicts(u32 newMode, u32 storedMode, const Pair& p) {
    switch (newMode) {
        case ORXWKTMR_REPEAT_ONCE: return OnceAgainst(storedMode, p);
        // A one-time timer that ends before the daily series begins is no conflict; against a
        // repeating timer the overlapping time of day suffices.
        case ORXWKTMR_REPEAT_DAILY: return storedMode == ORXWKTMR_REPEAT_ONCE ? p.e2 >= p.s1 : true;
        case ORXWKTMR_REPEAT_WEEKLY: return WeeklyAgainst(storedMode, p);
        case ORXWKTMR_REPEAT_MON_FRI: return MonFriAgainst(storedMode, p);
        case ORXWKTMR_REPEAT_MONTHLY: return MonthlyAgainst(storedMode, p);
        default: return false;
    }
}

// Shifts both times by whole periods until the start is the last one not after now, then one
// period more when the end is still before now.
void CatchUpByPeriod(ORXWKTMR_TimerRec* r, u32 period, u32 now) {
    if (r->ui4Start >= now) return;
    // Integer division drops the part period. A daily timer of 100 to 3700 with now at 200000
    // moves two days to 172900 to 176500; that end has passed, so one more day gives 259300 to
    // 262900. An occurrence still running at now is kept.
    KeepLength(r, r->ui4Start + (now - r->ui4Start) / period * period);
    if (r->ui4End < now) KeepLength(r, r->ui4Start + period);
}

void CatchUpMonFri(ORXWKTMR_TimerRec* r, u32 now) {
    if (r->ui4Start >= now) return;
    // The added day puts the start after now, so a running occurrence is skipped, unlike in
    // CatchUpByPeriod. A Friday 20:00 timer caught up at Friday 21:00 lands on Saturday and then
    // moves to Monday 20:00.
    KeepLength(r, r->ui4Start + ((now - r->ui4Start) / kDay + 1u) * kDay);
    KeepLength(r, FirstBusinessDayFrom(r->ui4Start));
}

// Monthly and yearly timers are left as they are.
void CatchUp(ORXWKTMR_TimerRec* r, u32 now) {
    if (r->ui4RepeatMode == ORXWKTMR_REPEAT_DAILY) CatchUpByPeriod(r, kDay, now);
    if (r->ui4RepeatMode == ORXWKTMR_REPEAT_WEEKLY) CatchUpByPeriod(r, kWeek, now);
    if (r->ui4RepeatMode == ORXWKTMR_REPEAT_MON_FRI) CatchUpMonFri(r, now);
}

}  // namespace

extern "C" {

// ---- module -----------------------------------------------------------------------------

u32 ORXWKTMR_Init(ORXWKTMR_CallbackFn callback) {
    // A second call changes nothing, so the callback of the first successful call stays in force.
    if (gbInitialised.load()) return ORXWKTMR_ALREADY_INIT;
    gpstWakeSem = ORXOS_CreateSemaphore(0, 0);
    // The semaphore and the callback are set before the task is created, because the task uses
    // both without further checks on the semaphore.
    gpfCallback = callback ? callback : ORXWKTMR_Callback;
    ORXOS_TaskParams params;
    memset(&params, 0, sizeof params);
    params.pfEntry = ORXWKTMR_TimerTask;
    params.ui4StackSize = kStackBytes;
    params.ui4Priority = kPriority;
    params.pcName = "WAKEUP_Timer";
    params.ui4Flags = 1;
    gbInitialised.store(true);
    ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
    if (!task) {
        // Undoes the setup so that Init can be called again and ORXWKTMR_WakeTask finds no
        // semaphore to signal.
        gbInitialised.store(false);
        ORXOS_SemaphoreDelete(gpstWakeSem);
        gpstWakeSem = nullptr;
        return ORXWKTMR_TASK_FAILED;
    }
    ORXOS_TaskResume(task);
    return ORXWKTMR_OK;
}

// Stands in when Init gets no callback. It deletes a timer at its end whatever its repeat mode, so
// repeating timers run once; a start leaves the slot alone so that its end can still come due.
u32 ORXWKTMR_Callback(u32 event, ORXWKTMR_TimerRec* /*record*/, u32 slot) {
    if (event == ORXWKTMR_EVENT_END || event == ORXWKTMR_EVENT_MISSED) ORXWKTMR_DeleteWkTmrAlarmTimer(slot);
    return event;
}

void ORXWKTMR_SetClock(const ORXWKTMR_Clock* clock) {
    std::lock_guard<std::mutex> hold(gClockLock);
    // A null clock, or one lacking either function, restores the box clock, so the pair is never
    // half set.
    gstClock = clock && clock->pfNow && clock->pfTimeKnown ? *clock : ORXWKTMR_Clock{BoxNow, BoxTimeKnown};
}

void ORXWKTMR_WakeTask(void) {
    // Does nothing before Init has created the semaphore, which lets the table be filled earlier.
    if (gpstWakeSem) ORXOS_SemaphoreSignal(gpstWakeSem);
}

void ORXWKTMR_Evaluate(u32 now, u32 timeKnown, const ORXWKTMR_TimerRec* table, ORXWKTMR_Evaluation* out) {
    *out = {ORXWKTMR_NO_SLOT, ORXWKTMR_NO_SLOT, 0};
    // Without a known time both slots stay ORXWKTMR_NO_SLOT, so nothing is started or treated as
    // missed on a wrong clock.
    if (timeKnown != 1 || !table) return;
    for (u32 slot = 0; slot < ORXWKTMR_SLOTS; ++slot) {
        const ORXWKTMR_TimerRec& t = table[slot];
        if (!InUse(t)) continue;
        if (IsMissed(t, now)) out->ui4MissedSlot = slot;
        const u32 due = DueTimeOf(t);
        // On equal due times the higher slot wins, because the comparison accepts equality. The
        // missed slot is carried over, since the assignment replaces the whole result.
        if (out->ui4DueSlot == ORXWKTMR_NO_SLOT || due <= out->ui4DueTime) *out = {out->ui4MissedSlot, slot, due};
    }
}

void ORXWKTMR_CallBack(u32 slot, u32 missed) {
    if (slot > ORXWKTMR_LAST_SLOT || !gpfCallback) return;
    ORXWKTMR_TimerRec* record = &astNavDvbWkTmrInfo[slot];
    u32 event = ORXWKTMR_EVENT_MISSED;
    // The lock covers only the check and the state change and is released before the callback
    // runs. Idle becomes started here, which makes the end the next due time. A started timer
    // keeps its state until the callback reschedules or deletes it, and any other state is
    // reported as missed.
    if (!missed) {
        TableLock hold;
        if (!InUse(*record)) return;
        if (record->ui4RunState == ORXWKTMR_IDLE) {
            record->ui4RunState = ORXWKTMR_STARTED;
            event = ORXWKTMR_EVENT_START;
        } else if (record->ui4RunState == ORXWKTMR_STARTED) {
            event = ORXWKTMR_EVENT_END;
        }
    }
    // The callback gets a pointer into the live table, not a copy; deleting the slot puts the
    // following timer, or zeros, under that pointer.
    gpfCallback(event, record, slot);
}

void ORXWKTMR_TimerTask(void* /*arg*/) {
    for (;;) {
        ORXOS_TaskDelayInMS(kPassMs);
        if (!TimeUsable()) {
            WaitForWake(kTimeWaitMs);
            continue;
        }
        EvaluateAndWait();
    }
}

void ORXWKTMR_LockTable(void) { gTableLock.lock(); }
void ORXWKTMR_UnlockTable(void) { gTableLock.unlock(); }

// ---- writers ----------------------------------------------------------------------------

u32 ORXWKTMR_SetAlaram(const ORXWKTMR_TimerRec* record, const u32* slotVar) {
    if (!gbInitialised.load()) return ORXWKTMR_NOT_INIT;
    if (!record) return ORXWKTMR_BAD_SLOT;
    ORXWKTMR_WakeTask();
    // Held from the search for a free slot to the store, so two callers cannot be given the same
    // slot.
    TableLock hold;
    u32 slot = slotVar ? *slotVar : ORXWKTMR_NO_SLOT;
    // A null slotVar or an out-of-range number asks for a free slot in the group of the record's
    // type. A valid number is used as it is and overwrites whatever the slot holds.
    if (slot > ORXWKTMR_LAST_SLOT) slot = ORXWKTMR_GetFreeSlotIndex(record->ui4Type);
    if (slot == ORXWKTMR_NO_SLOT) {
        ORX_TRACE_ERR("No free Tmr\n");
        return ORXWKTMR_NO_FREE_SLOT;
    }
    ORXWKTMR_TimerRec copy = *record;
    // A record copied from a running timer would otherwise be stored as started, and its start
    // would never be raised.
    copy.ui4RunState = ORXWKTMR_IDLE;
    return ORXWKTMR_SetWkTmrAlarm(&copy, slot);
}

// Stores the run state as given, unlike ORXWKTMR_SetAlaram, and does not check whether the slot is
// occupied.
u32 ORXWKTMR_SetWkTmrAlarm(const ORXWKTMR_TimerRec* record, u32 slot) {
    if (!record || slot > ORXWKTMR_LAST_SLOT) return ORXWKTMR_BAD_SLOT;
    ORXWKTMR_WakeTask();
    ORXWKTMR_TimerRec copy = *record;
    // A Monday-to-Friday timer never fires on a weekend: one stored for a Saturday or Sunday
    // first fires on the Monday after.
    if (copy.ui4RepeatMode == ORXWKTMR_REPEAT_MON_FRI) KeepLength(&copy, FirstBusinessDayFrom(copy.ui4Start));
    TableLock hold;
    astNavDvbWkTmrInfo[slot] = copy;
    return ORXWKTMR_OK;
}

u32 ORXWKTMR_DeleteWkTmrAlarmTimer(u32 slot) {
    if (slot > ORXWKTMR_LAST_SLOT) return ORXWKTMR_BAD_SLOT;
    ORXWKTMR_WakeTask();
    TableLock hold;
    const u32 last = GroupLast(slot);
    // The later timers of the same group move down by one. Deleting slot 3 moves slots 4 to 15 to
    // 3 to 14 and clears 15, while the group from 16 on stays put. For the last slot the length is
    // zero and only the clearing acts.
    memmove(&astNavDvbWkTmrInfo[slot], &astNavDvbWkTmrInfo[slot + 1], (last - slot) * sizeof(ORXWKTMR_TimerRec));
    memset(&astNavDvbWkTmrInfo[last], 0, sizeof(ORXWKTMR_TimerRec));
    // Slot numbers kept elsewhere go stale with the move, so the current timer's number is
    // corrected while the lock is still held.
    WKUPFUN_FollowDeletedSlot(slot, GroupFirst(slot), last);
    return ORXWKTMR_OK;
}

void ORXWKTMR_DeleteAllWakeupServiceTimers(void) {
    ORXWKTMR_WakeTask();
    ClearSlots(0, ORXWKTMR_LAST_SERVICE_SLOT);
}

void ORXWKTMR_DeleteAllWakeupRecordingTimers(void) {
    ORXWKTMR_WakeTask();
    ClearSlots(ORXWKTMR_FIRST_REC_SLOT, ORXWKTMR_LAST_REC_SLOT);
}

void ORXWKTMR_DeleteAllWkTmr(void) {
    ORXWKTMR_WakeTask();
    ClearSlots(0, ORXWKTMR_LAST_SLOT);
}

// The destination must have room for the whole table, free slots included.
void ORXWKTMR_CopyTableOut(void* dest) {
    TableLock hold;
    memcpy(dest, astNavDvbWkTmrInfo, sizeof(astNavDvbWkTmrInfo));
}

void ORXWKTMR_CopyTableIn(const void* src) {
    ORXWKTMR_WakeTask();
    TableLock hold;
    // Run states come back as they were saved, so a timer saved as started is next due at its end.
    memcpy(astNavDvbWkTmrInfo, src, sizeof(astNavDvbWkTmrInfo));
}

// ---- readers ----------------------------------------------------------------------------

ORXWKTMR_TimerRec* ORXWKTMR_GetWkTmrInfo(u32 slot) {
    // Returns a pointer into the live table, for free slots as well. Callers should hold
    // ORXWKTMR_LockTable while using it, since a deletion moves other records under it.
    return slot > ORXWKTMR_LAST_SLOT ? nullptr : &astNavDvbWkTmrInfo[slot];
}

// Returns the lowest free slot of the group; types other than recording share the service slots.
u32 ORXWKTMR_GetFreeSlotIndex(u32 type) {
    const u32 first = type == ORXWKTMR_TYPE_RECORDING ? ORXWKTMR_FIRST_REC_SLOT : 0u;
    const u32 last = type == ORXWKTMR_TYPE_RECORDING ? ORXWKTMR_LAST_REC_SLOT : ORXWKTMR_LAST_SERVICE_SLOT;
    for (u32 slot = first; slot <= last; ++slot)
        if (!InUse(astNavDvbWkTmrInfo[slot])) return slot;
    return ORXWKTMR_NO_SLOT;
}

// Active here means occupied by a timer of this type, whether or not it has started.
u32 ORXWKTMR_IsActiveTimerSlot(u32 slot, u32 type) {
    if (slot > ORXWKTMR_LAST_SLOT) return 0;
    const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
    return InUse(t) && t.ui4Type == type ? 1u : 0u;
}

u32 ORXWKTMR_GetTOD(void) { return Clock().pfNow(); }

// Turns the calendar's month 0 to 11 and years since 1900 into month 1 to 12 and the full year.
// ORXWKTMR_ConvAlaramTimeInSec takes this form back, so the two must be paired, not mixed with the
// RTC functions.
void ORXWKTMR_ConvAlaramTimeInDate(u32 seconds, ORXTOTMGR_Calendar* record) {
    if (!record) return;
    ORXWKTMR_GetRTCSecToTime(seconds, record);
    record->i4Month += 1;
    record->i4Year += 1900;
}

u32 ORXWKTMR_ConvAlaramTimeInSec(const ORXTOTMGR_Calendar* record) {
    // A zero year, month or day marks a date that was not filled in, and the answer 0 stands for
    // no time.
    if (!record || record->i4Year == 0 || record->i4Month == 0 || record->i4Day == 0) return 0;
    ORXTOTMGR_Calendar c = *record;
    c.i4Month -= 1;
    c.i4Year -= 1900;
    return ORXWKTMR_GetRTCTimeToSec(&c);
}

void ORXWKTMR_GetRTCSecToTime(u32 seconds, ORXTOTMGR_Calendar* record) {
    if (!record) return;
    memset(record, 0, sizeof *record);
    ORXTOTMGR_TimeInterval2Calendar((i32)seconds, record);
}

// A failed conversion answers 0, which cannot be told apart from the first second of 1970.
u32 ORXWKTMR_GetRTCTimeToSec(const ORXTOTMGR_Calendar* record) {
    u32 seconds = 0;
    if (!record || ORXTOTMGR_Calendar2TimeInterval(record, &seconds) != 0) return 0;
    return seconds;
}

u32 ORXWKTMR_GetMaxDaysPerMonth(u32 month, u32 year) {
    static const u32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // 2000 counts as a leap year through the division by 400, while 2100 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29u : kDays[month - 1];
}

// ---- conflicts ------------------------------------------------------------------------------

u32 ORXWKTMR_IsTimeConflict(u32 s1, u32 e1, u32 s2, u32 e2) {
    // Both ends belong to the window, so 10:00 to 11:00 and 11:00 to 12:00 conflict. The last two
    // tests catch a second window lying wholly inside the first.
    const auto in = [](u32 x, u32 lo, u32 hi) { return x >= lo && x <= hi; };
    return in(s1, s2, e2) || in(e1, s2, e2) || in(s2, s1, e1) || in(e2, s1, e1) ? 1u : 0u;
}

// Counts the days forward from a to b, both 0 to 6: Friday 5 to Monday 1 gives 7 - 5 + 1 = 3, and
// equal days give 0.
u32 ORXWKTMR_GetDayDiff(u32 a, u32 b) { return b >= a ? b - a : 7u - a + b; }

u32 ORXWKTMR_IsBusinesDayAvil(u32 a, u32 b) {
    // The end day is included: Saturday 6 to Sunday 0 has difference 1, checks 6 and 0 and finds
    // no business day.
    for (u32 i = 0; i <= ORXWKTMR_GetDayDiff(a % 7, b % 7); ++i)
        if (IsBusinessDay((a + i) % 7)) return 1;
    return 0;
}

u32 ORXWKTMR_IsBusinesOffDayAvil(u32 a, u32 b) {
    for (u32 i = 0; i <= ORXWKTMR_GetDayDiff(a % 7, b % 7); ++i)
        if (!IsBusinessDay((a + i) % 7)) return 1;
    return 0;
}

u32 ORXWKTMR_IsDayConflict(u32 a1, u32 b1, u32 a2, u32 b2) {
    u32 days = 0;
    // Sets one bit per weekday of the first span, then looks for a day of the second among them.
    // Friday to Saturday sets bits 5 and 6, so Saturday to Sunday shares bit 6.
    for (u32 i = 0; i <= ORXWKTMR_GetDayDiff(a1 % 7, b1 % 7); ++i) days |= 1u << ((a1 + i) % 7);
    for (u32 i = 0; i <= ORXWKTMR_GetDayDiff(a2 % 7, b2 % 7); ++i)
        if (days & (1u << ((a2 + i) % 7))) return 1;
    return 0;
}

u32 ORXWKTMR_IsDayTimeConflict(u32 s1, u32 e1, u32 s2, u32 e2) {
    // Puts both timers into one artificial week, the second counted forward from the first's
    // weekday, so their real dates drop out. Saturday 23:00 to Sunday 01:00 against a Sunday 00:30
    // start gives p = 6 and d = 1, and the two overlap.
    const u32 p = WeekDay(s1), d = ORXWKTMR_GetDayDiff(p, WeekDay(s2));
    const u32 a = kRefDay + p * kDay + TimeOfDay(s1);
    const u32 b = kRefDay + (p + d) * kDay + TimeOfDay(s2);
    return ORXWKTMR_IsTimeConflict(a, a + (e1 - s1), b, b + (e2 - s2));
}

u32 ORXWKTMR_CheckTmrConflicts(const ORXWKTMR_TimerRec* record, u32 ignoreSlot, u32* conflictVar) {
    if (!record) return 0;
    u32 candidates[ORXWKTMR_SLOTS], count = 0;
    for (u32 slot = 0; slot < ORXWKTMR_SLOTS; ++slot) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        // Only timers of the same type compete. ignoreSlot lets an edited timer be checked without
        // meeting its own stored entry.
        if (!InUse(t) || t.ui4Type != record->ui4Type || slot == ignoreSlot) continue;
        const Pair p = {record->ui4Start, record->ui4End, t.ui4Start, t.ui4End};
        const bool overlap = ORXWKTMR_IsTimeConflict(p.s1, p.e1, p.s2, p.e2) == 1;
        // Overlapping real times are a conflict whatever the modes and end the check at once, so a
        // direct hit in slot 9 is reported ahead of a pattern conflict in slot 2. conflictVar is
        // written only when a conflict is found.
        if (overlap || TimesOfDayOverlap(p.s1, p.e1, p.s2, p.e2)) candidates[count++] = slot;
        if (!overlap) continue;
        if (conflictVar) *conflictVar = slot;
        return 1;
    }
    for (u32 i = 0; i < count; ++i) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[candidates[i]];
        const Pair p = {record->ui4Start, record->ui4End, t.ui4Start, t.ui4End};
        if (!CandidateConflicts(record->ui4RepeatMode, t.ui4RepeatMode, p)) continue;
        if (conflictVar) *conflictVar = candidates[i];
        return 1;
    }
    return 0;
}

// Advances by a single occurrence, which may still lie in the past. It answers 1 and leaves the
// record alone when the mode has no next occurrence, as for a one-time timer.
u32 ORXWKTMR_MoveToNextOccurrence(ORXWKTMR_TimerRec* r) {
    if (!r) return 1;
    switch (r->ui4RepeatMode) {
        case ORXWKTMR_REPEAT_DAILY: KeepLength(r, r->ui4Start + kDay); return 0;
        case ORXWKTMR_REPEAT_WEEKLY: KeepLength(r, r->ui4Start + kWeek); return 0;
        // Friday plus one day is Saturday, which FirstBusinessDayFrom carries on to Monday.
        case ORXWKTMR_REPEAT_MON_FRI: KeepLength(r, FirstBusinessDayFrom(r->ui4Start + kDay)); return 0;
        case ORXWKTMR_REPEAT_MONTHLY: KeepLength(r, NextMonthlyStart(r->ui4Start)); return 0;
        case ORXWKTMR_REPEAT_YEARLY:
            // Start and end are converted separately, so each keeps its own calendar date even
            // when a leap day falls between them.
            r->ui4Start = NextYear(r->ui4Start);
            r->ui4End = NextYear(r->ui4End);
            return 0;
        default: return 1;
    }
}

// ---- queries without a caller ----------------------------------------------------------------

u32 ORXWKTMR_IsWkTmrSlotActiveBasedOnEvtID(u16 eventId) {
    // Answers the slot number, not a flag: 0 is a valid hit, and ORXWKTMR_NO_SLOT means that no
    // timer has the event.
    for (u32 slot = 0; slot <= ORXWKTMR_LAST_REC_SLOT; ++slot)
        if (InUse(astNavDvbWkTmrInfo[slot]) && astNavDvbWkTmrInfo[slot].ui2EventId == eventId) return slot;
    return ORXWKTMR_NO_SLOT;
}

u32 ORXWKTMR_IsWkTmrSlotActiveForService(u16 tpIndex, u16 progNo) {
    for (u32 slot = 0; slot <= ORXWKTMR_LAST_REC_SLOT; ++slot) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        if (InUse(t) && t.ui2TpIndex == tpIndex && t.ui2ProgNo == progNo) return 1;
    }
    return 0;
}

u32 ORXWKTMR_GetRecentWkupTimerID(void) {
    u32 found = ORXWKTMR_NO_SLOT;
    for (u32 slot = 0; slot < ORXWKTMR_SLOTS; ++slot) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        // Picks the earliest start, already started timers included; on equal starts the lower
        // slot stays.
        if (InUse(t) && (found == ORXWKTMR_NO_SLOT || t.ui4Start < astNavDvbWkTmrInfo[found].ui4Start)) found = slot;
    }
    return found;
}

// The list needs room for ORXWKTMR_SLOTS entries, as no length is passed; a null list gives 0.
u32 ORXWKTMR_GetActiveTmrs(u32* list) {
    u32 n = 0;
    for (u32 slot = 0; list && slot < ORXWKTMR_SLOTS; ++slot) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        if (InUse(t) && t.ui4RunState == ORXWKTMR_STARTED) list[n++] = slot;
    }
    return n;
}

u32 ORXWKTMR_GetActiveRecTmrs(u32* list) {
    u32 n = 0;
    for (u32 slot = 0; list && slot < ORXWKTMR_SLOTS; ++slot) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        if (InUse(t) && t.ui4RunState == ORXWKTMR_STARTED && t.ui4Type == ORXWKTMR_TYPE_RECORDING) list[n++] = slot;
    }
    return n;
}

// Counts direct overlaps of the stored times only, across all types and without regard to repeat
// modes. A record already in the table counts itself.
u32 ORXWKTMR_GetNoOfTmrConflicts(const ORXWKTMR_TimerRec* record, u32* list) {
    u32 n = 0;
    for (u32 slot = 0; list && record && slot < ORXWKTMR_SLOTS; ++slot) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        if (InUse(t) && ORXWKTMR_IsTimeConflict(record->ui4Start, record->ui4End, t.ui4Start, t.ui4End))
            list[n++] = slot;
    }
    return n;
}

u32 ORXWKTMR_GetFreeRecWkTmrID(void) { return ORXWKTMR_GetFreeSlotIndex(ORXWKTMR_TYPE_RECORDING); }

u32 ORXWKTMR_GetTotRecSchedulWkTmrs(void) {
    u32 n = 0;
    for (u32 slot = ORXWKTMR_FIRST_REC_SLOT; slot <= ORXWKTMR_LAST_REC_SLOT; ++slot)
        if (InUse(astNavDvbWkTmrInfo[slot])) ++n;
    return n;
}

ORXWKTMR_TimerRec* ORXWKTMR_RECGetWkTmrInfo(u32 n, u32* slotVar) {
    for (u32 slot = ORXWKTMR_FIRST_REC_SLOT; slot <= ORXWKTMR_LAST_REC_SLOT; ++slot) {
        // n counts from 0 over occupied slots only, because the decrement is not reached for a
        // free one. With 16 and 18 occupied, n = 1 drops to 0 at 16, skips 17 and returns 18.
        if (!InUse(astNavDvbWkTmrInfo[slot]) || n-- != 0) continue;
        if (slotVar) *slotVar = slot;
        return &astNavDvbWkTmrInfo[slot];
    }
    return nullptr;
}

ORXWKTMR_TimerRec* ORXWKTMR_GetWkTmrDetail(u16 lcn, u32* slotVar) {
    for (u32 slot = ORXWKTMR_FIRST_REC_SLOT; slot <= ORXWKTMR_LAST_REC_SLOT; ++slot) {
        if (!InUse(astNavDvbWkTmrInfo[slot]) || astNavDvbWkTmrInfo[slot].ui2Lcn != lcn) continue;
        if (slotVar) *slotVar = slot;
        return &astNavDvbWkTmrInfo[slot];
    }
    return nullptr;
}

// Works on the caller's record and does not store it in the slot; only the deletions touch the
// table. ORXWKTMR_OK is also returned, with the record unchanged, for a mode without a next
// occurrence.
u32 ORXWKTMR_ReAlignWkTmrDetail(ORXWKTMR_TimerRec* record, u32 slot, u32 catchUp) {
    if (!record) return ORXWKTMR_BAD_SLOT;
    if (record->ui4RepeatMode == ORXWKTMR_REPEAT_ONCE) return ORXWKTMR_DeleteWkTmrAlarmTimer(slot);
    if (ORXWKTMR_MoveToNextOccurrence(record) != 0) return ORXWKTMR_OK;
    if (catchUp) CatchUp(record, ORXWKTMR_GetTOD());
    record->ui4RunState = ORXWKTMR_IDLE;
    // The moved timer is deleted when its new time conflicts with another one; its own slot is
    // ignored, as the old entry may still be there.
    if (ORXWKTMR_CheckTmrConflicts(record, slot, nullptr)) return ORXWKTMR_DeleteWkTmrAlarmTimer(slot);
    return ORXWKTMR_OK;
}

u32 ORXWKTMR_QX_SetAlaram(void) {
    const u32 now = ORXWKTMR_GetTOD();
    ORXWKTMR_TimerRec r;
    memset(&r, 0, sizeof r);
    r.ui4RepeatMode = ORXWKTMR_REPEAT_ONCE;
    r.ui4ServiceMode = ORXDB_GetCurrentServiceMode();
    // The start has already passed when the task next looks, so it is raised after the past-due
    // wait of 10 seconds, while the end still comes 60 seconds after this call.
    r.ui4Start = now;
    r.ui4End = now + 60u;
    return ORXWKTMR_SetAlaram(&r, nullptr);
}

}  // extern "C"
