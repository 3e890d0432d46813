// The EPG schedule box (dialog 240) in the real UI task over a small stored database and the
// wake-up timer table: what OK does to the table (and to flash) for each choice, the refusals
// that keep it open, the existing timer it opens on, its keys, and goldens with and without a
// timer, each with a check of where the box puts its rows.
#include "screens/viewing/epg_schedule.h"

#include <string>
#include <utility>
#include <vector>

#include "app/ui_service_lists.h"
#include "app/wakeup_actions.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "screens/menus/modal_fixture.h"
#include "screens/viewing/zap_fixture.h"
#include "support/adb_timers.h"

namespace {

// Friday 7 January 2028, 12:00, as the box's clock (local offset 0).
constexpr u32 kNow = 1830859200u;
constexpr u32 kDay = 86400u;
// The event: Saturday 8 January 2028, 20:00 to 21:00, id 77, on the service at index 1.
constexpr u32 kEventStart = kNow + 32 * 3600u, kEventEnd = kEventStart + 3600u;
constexpr u16 kEventId = 77;
constexpr u16 kServiceIndex = 1;
constexpr u32 kGrey = 0xFF48474Bu;
constexpr u32 kNoPopup = ORXAPP_NO_POPUP_STRING;

using Slots = std::vector<std::pair<u32, ORXWKTMR_TimerRec>>;

ORXWKTMR_TimerRec Timer(u32 type, u32 mode, u16 eventId, u32 start, u32 length = 3600) {
    ORXWKTMR_TimerRec r = {};
    r.ui4Type = type;
    r.ui4RepeatMode = mode;
    r.ui2ProgNo = 1;
    r.ui2Lcn = 1;
    r.ui2EventId = eventId;
    r.ui4Start = start;
    r.ui4End = start + length;
    return r;
}

ORXTOTMGR_Calendar Calendar(int day, int hour) {
    ORXTOTMGR_Calendar c = {};
    c.i4Day = day, c.i4Month = 1, c.i4Year = 2028, c.i4Hour = hour;
    return c;
}

class EpgScheduleTest : public ZapTest {
protected:
    void SetUp() override {
        ZapTest::SetUp();
        StoreTv(3);
        ORXWKTMR_Init(nullptr);
        ORXWKTMR_DeleteAllWkTmr();
        giSysTime = kNow;
        SetEvent(Calendar(8, 20), Calendar(8, 21));
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        ORXWKTMR_DeleteAllWkTmr();
        giSysTime = 0;
        ZapTest::TearDown();
    }
    void SetEvent(const ORXTOTMGR_Calendar& start, const ORXTOTMGR_Calendar& end) {
        memset(&event_, 0, sizeof event_);
        event_.stStart = start;
        event_.stEnd = end;
        snprintf(event_.acName, sizeof event_.acName, "Late Movie");
        event_.ui2EventId = kEventId;
    }
    static void Store(const Slots& slots) {
        for (const auto& s : slots) ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&s.second, s.first), 0u);
    }
    std::shared_ptr<ORXTEST_ModalAnswer> Open() {
        ORXAPP_GDI_ForgetLastStringId();
        auto answer = ORXTEST_OpenModal([this] { return ORXAPP_EPGSCHEDULE_Dialog(0, &event_, 0, kServiceIndex); });
        EXPECT_EQ(TopDialog(), (u32)ORXDLG_EPG_SCHEDULE);
        return answer;
    }
    static u16 FocusedRow(u16 list) {
        u32 rowCol = 0;
        EXPECT_TRUE(ORXTEST_RunInUi([&] {
            ORXGFX_Dlg* dlg = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_EPG_SCHEDULE);
            rowCol = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, list));
        }));
        return (u16)(rowCol >> 16);
    }
    // Slot `slot` holds a timer of this type, mode and event (mode 0: the slot is free).
    static void ExpectSlot(u32 slot, u32 type, u32 mode, u16 eventId) {
        const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[slot];
        EXPECT_EQ(t.ui4RepeatMode, mode) << "slot " << slot;
        if (mode == 0) return;
        EXPECT_EQ(t.ui4Type, type) << "slot " << slot;
        EXPECT_EQ(t.ui2EventId, eventId) << "slot " << slot;
    }
    ORXEIT_EventInfo event_;
};

// Sixteen once recording timers at 02:00 on later days: the recording group is full and none
// of them meets the event.
Slots FullRecordingGroup() {
    Slots slots;
    for (u32 i = 0; i < 16; ++i) {
        slots.push_back({16 + i, Timer(ORXWKTMR_TYPE_RECORDING, ORXWKTMR_REPEAT_ONCE, (u16)(100 + i),
                                       kNow - 10 * 3600 + (3 + i) * kDay, 1800)});
    }
    return slots;
}

// Each case: the timers stored, the keys before OK (the box opens on the type list), whether
// the box closes with 14, the popup shown last (please-wait on a save), then slots checked.
TEST_F(EpgScheduleTest, OkStoresChangesOrDeletesTheTimerOrRefuses) {
    struct Expect {
        u32 slot, type, mode;
        u16 eventId;
    };
    struct Case {
        const char* what;
        Slots stored;
        bool validStart;
        std::vector<u32> keys;
        bool saved;
        u32 popup;
        std::vector<Expect> after;
    };
    const u32 rec = ORXWKTMR_TYPE_RECORDING, svc = ORXWKTMR_TYPE_SERVICE;
    const u32 once = ORXWKTMR_REPEAT_ONCE, daily = ORXWKTMR_REPEAT_DAILY;
    const Case cases[] = {
        {"Record, Once: a recording timer in the first recording slot", {}, true,
         {ORX_VK_KEY_DOWN, ORX_VK_KEY_RIGHT}, true, ORXSTR_PLEASE_WAIT, {{16, rec, once, kEventId}, {0, svc, 0, 0}}},
        {"Service, Daily: a service timer in slot 0", {}, true,
         {ORX_VK_KEY_RIGHT, ORX_VK_KEY_DOWN, ORX_VK_KEY_RIGHT, ORX_VK_KEY_RIGHT}, true, ORXSTR_PLEASE_WAIT,
         {{0, svc, daily, kEventId}, {16, rec, 0, 0}}},
        {"Off deletes the event's timer", {{16, Timer(rec, daily, kEventId, kEventStart)}}, true,
         {ORX_VK_KEY_DOWN, ORX_VK_KEY_LEFT, ORX_VK_KEY_LEFT}, true, ORXSTR_PLEASE_WAIT, {{16, rec, 0, 0}}},
        {"a new type moves the timer to its group", {{16, Timer(rec, daily, kEventId, kEventStart)}}, true,
         {ORX_VK_KEY_RIGHT}, true, ORXSTR_PLEASE_WAIT, {{16, rec, 0, 0}, {0, svc, daily, kEventId}}},
        {"no change saves again and closes", {{16, Timer(rec, daily, kEventId, kEventStart)}}, true, {}, true,
         ORXSTR_PLEASE_WAIT, {{16, rec, daily, kEventId}}},
        {"Service and Off without a timer stores nothing", {}, true, {ORX_VK_KEY_RIGHT}, true, ORXSTR_PLEASE_WAIT,
         {{0, svc, 0, 0}, {16, rec, 0, 0}}},
        {"a conflict: 119, the box stays", {{16, Timer(rec, once, 55, kEventStart)}}, true,
         {ORX_VK_KEY_DOWN, ORX_VK_KEY_RIGHT}, false, ORXSTR_SCHEDULE_CONFLICT, {{16, rec, once, 55}, {17, rec, 0, 0}}},
        {"a conflict keeps the event's own timer",
         {{0, Timer(svc, once, kEventId, kEventStart)}, {16, Timer(rec, once, 55, kEventStart)}}, true,
         {ORX_VK_KEY_LEFT}, false, ORXSTR_SCHEDULE_CONFLICT, {{0, svc, once, kEventId}, {16, rec, once, 55}}},
        {"an invalid start date: 205", {}, false, {ORX_VK_KEY_DOWN, ORX_VK_KEY_RIGHT}, false,
         ORXSTR_INVALID_WAKEUP_TIME, {{16, rec, 0, 0}}},
        {"no free recording slot: the box stays", FullRecordingGroup(), true, {ORX_VK_KEY_DOWN, ORX_VK_KEY_RIGHT},
         false, kNoPopup, {{16, rec, once, 100}, {31, rec, once, 115}, {0, svc, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXTEST_ResetUi();
        ORXWKTMR_DeleteAllWkTmr();
        Store(c.stored);
        if (c.validStart) SetEvent(Calendar(8, 20), Calendar(8, 21));
        else SetEvent(ORXTOTMGR_Calendar{}, Calendar(8, 21));
        auto answer = Open();
        for (u32 k : c.keys) Key(k);
        Key(ORX_VK_KEY_OK);
        EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), c.popup);
        if (c.saved) {
            ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
            EXPECT_EQ(answer->value.load(), ORXAPP_EPGSCHEDULE_SAVED);
        } else {
            EXPECT_EQ(TopDialog(), (u32)ORXDLG_EPG_SCHEDULE);
            Key(ORX_VK_KEY_BACK);
            ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
            EXPECT_EQ(answer->value.load(), ORXAPP_EPGSCHEDULE_CANCELLED);
        }
        for (const Expect& e : c.after) ExpectSlot(e.slot, e.type, e.mode, e.eventId);
    }
}

// A start that has already passed is refused like an invalid one.
TEST_F(EpgScheduleTest, AnEventThatHasStartedIsRefused) {
    SetEvent(Calendar(7, 11), Calendar(7, 13));
    auto answer = Open();
    Key(ORX_VK_KEY_DOWN);
    Key(ORX_VK_KEY_RIGHT);
    Key(ORX_VK_KEY_OK);
    EXPECT_EQ(ORXAPP_GDI_GetLastStringId(), (u32)ORXSTR_INVALID_WAKEUP_TIME);
    EXPECT_EQ(TopDialog(), (u32)ORXDLG_EPG_SCHEDULE);
    Key(ORX_VK_KEY_EXIT);
    ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
    EXPECT_EQ(answer->value.load(), ORXAPP_EPGSCHEDULE_CANCELLED);
    EXPECT_EQ(WKUPFUN_GetTotalNoOfActiveTimers(ORXWKTMR_TYPE_RECORDING), 0u);
}

// The stored record: the event's times, the service's numbers, the keys of its transport
// stream and the service mode being watched; and the table in flash holds it.
TEST_F(EpgScheduleTest, TheStoredTimerCarriesTheEventAndTheServiceKeys) {
    auto answer = Open();
    Key(ORX_VK_KEY_DOWN);
    Key(ORX_VK_KEY_RIGHT);
    Key(ORX_VK_KEY_RIGHT);
    Key(ORX_VK_KEY_RIGHT);   // Weekly
    Key(ORX_VK_KEY_OK);
    ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
    const ORXWKTMR_TimerRec& t = astNavDvbWkTmrInfo[16];
    EXPECT_EQ(t.ui4Type, (u32)ORXWKTMR_TYPE_RECORDING);
    EXPECT_EQ(t.ui4RepeatMode, (u32)ORXWKTMR_REPEAT_WEEKLY);
    EXPECT_EQ(t.ui4ServiceMode, ORXFUN_GetCurrentServiceMode());
    EXPECT_EQ(t.ui2ProgNo, 2u);
    EXPECT_EQ(t.ui2Lcn, 2u);
    EXPECT_EQ(t.ui2EventId, kEventId);
    EXPECT_EQ(t.ui4Start, kEventStart);
    EXPECT_EQ(t.ui4End, kEventEnd);
    EXPECT_EQ(t.ui4Reserved, ORXWKTMR_KEYS(100, 1));
    std::vector<ORXWKTMR_TimerRec> flash;
    std::string why;
    ASSERT_TRUE(ORXTEST_ReadAdbTimers(AdbFile(), &flash, &why)) << why;
    EXPECT_EQ(memcmp(&flash[16], &t, sizeof t), 0) << "the table is written to flash";
}

// Every key, then a close of all: the remote is accepted again and no update bracket is left
// open after each of them (the harness's sync checks both), and the wait ends.
TEST_F(EpgScheduleTest, EveryKeyAndACloseOfAllLeaveTheBoxSound) {
    SetEvent(ORXTOTMGR_Calendar{}, Calendar(8, 21));   // OK is refused and the box stays
    auto answer = Open();
    const u32 keys[] = {ORX_VK_KEY_UP, ORX_VK_KEY_DOWN, ORX_VK_KEY_LEFT, ORX_VK_KEY_RIGHT, ORX_VK_KEY_OK,
                        ORX_VK_KEY_CH_UP, ORX_VK_KEY_INFO, ORX_VK_KEY_RED, ORX_VK_KEY_MENU};
    for (u32 k : keys) {
        Key(k);
        EXPECT_EQ(TopDialog(), (u32)ORXDLG_EPG_SCHEDULE) << k;
    }
    InUi([] { ORXGFX_CloseAllDlgs(hVpHandle, 1, 0); });
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_TRUE(ORXTEST_ModalAnswered(*answer));
    EXPECT_EQ(TopDialog(), (u32)ORXGFX_NO_DLG_ID);
}

TEST_F(EpgScheduleTest, OpensOnTheEventsTimerOrOnRecordOff) {
    struct Case {
        const char* golden;
        Slots stored;
        u16 typeRow, modeRow;
    };
    const Case cases[] = {
        {"epg_schedule_new", {}, 0, 0},
        {"epg_schedule_timer", {{0, Timer(ORXWKTMR_TYPE_SERVICE, ORXWKTMR_REPEAT_DAILY, kEventId, kEventStart)}}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ORXTEST_ResetUi();
        InUi([] { ORXTEST_ClearAllAreas(); });
        ORXWKTMR_DeleteAllWkTmr();
        Store(c.stored);
        auto answer = Open();
        EXPECT_EQ(FocusedRow(ORXAPP_EPGSCHEDULE_TYPE_LIST), c.typeRow);
        EXPECT_EQ(FocusedRow(ORXAPP_EPGSCHEDULE_MODE_LIST), c.modeRow);
        const std::vector<u32> screen = ORXTEST_Screen();
        EXPECT_NE(Pixel(screen, 300, 320), kGrey) << "row 0 focused";
        EXPECT_EQ(Pixel(screen, 300, 372), kGrey) << "row 1 unfocused";
        EXPECT_GT(WhiteIn(screen, 161, 318, 120, 40), 20u) << "\"Schedule Type\"";
        EXPECT_GT(WhiteIn(screen, 161, 368, 120, 40), 20u) << "\"Schedule Mode\"";
        EXPECT_EQ(Pixel(screen, 580, 450), kGrey) << "inside the frame";
        ExpectGolden(c.golden);
        Key(ORX_VK_KEY_BACK);
        ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
        EXPECT_EQ(answer->value.load(), ORXAPP_EPGSCHEDULE_CANCELLED);
        EXPECT_EQ(WKUPFUN_GetTotalNoOfActiveTimers(ORXWKTMR_TYPE_SERVICE), c.stored.size()) << "BACK changes nothing";
    }
}

// UP and DOWN move between the two rows: the row entered takes the focus drawing.
TEST_F(EpgScheduleTest, UpAndDownMoveTheFocusBetweenTheRows) {
    auto answer = Open();
    Key(ORX_VK_KEY_DOWN);
    std::vector<u32> screen = ORXTEST_Screen();
    EXPECT_EQ(Pixel(screen, 300, 320), kGrey);
    EXPECT_NE(Pixel(screen, 300, 372), kGrey);
    Key(ORX_VK_KEY_UP);
    screen = ORXTEST_Screen();
    EXPECT_NE(Pixel(screen, 300, 320), kGrey);
    EXPECT_EQ(Pixel(screen, 300, 372), kGrey);
    EXPECT_EQ(FocusedRow(ORXAPP_EPGSCHEDULE_TYPE_LIST), 0u) << "UP and DOWN change no row";
    EXPECT_EQ(FocusedRow(ORXAPP_EPGSCHEDULE_MODE_LIST), 0u);
    Key(ORX_VK_KEY_BACK);
    ASSERT_TRUE(ORXTEST_ModalAnswered(*answer));
}

}  // namespace
