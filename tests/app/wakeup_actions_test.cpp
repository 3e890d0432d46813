// The timer actions in the UI task over a small stored database: where a start switches (the
// service keys before the channel number), what the PVR and the USB disk decide, the ends, the
// rescheduling with its lock and conflicts, the payload's one release, and the control task
// holding an action while keys are refused.
#include "app/wakeup_actions.h"

#include <string.h>

#include <vector>

#include "app/bootprocess.h"
#include "app/control_task.h"
#include "app/service_switching.h"
#include "app/switch_fixture.h"
#include "db/db_facade.h"
#include "db/flash_lists.h"
#include "db/user_settings.h"
#include "platform/os/memory.h"
#include "support/adb_timers.h"
#include "support/timer_ui.h"
#include "support/ui_harness.h"

namespace {

u32 gDiskReady = 0;

u32 LiveApplBlocks() { return (u32)ORXCOM_GetModuleLiveBlocks(ORXCOM_MODULE_APPL); }

// Day 10 January 2028, 20:00, and the same an hour later.
constexpr u32 kStart = 1831147200u, kEnd = kStart + 3600u;

ORXWKTMR_TimerRec Timer(u32 type, u32 repeat, u16 prog, u16 lcn, u32 keys) {
    ORXWKTMR_TimerRec r = {};
    r.ui4Type = type;
    r.ui4RepeatMode = repeat;
    r.ui2ProgNo = prog;
    r.ui2Lcn = lcn;
    r.ui4Start = kStart;
    r.ui4End = kEnd;
    r.ui4Reserved = keys;
    return r;
}

// A start action as the callback builds it (payload and record copy in the application pool).
APPLCOM_Msg StartMsg(const ORXWKTMR_TimerRec& r, u32 slot) {
    auto* p = static_cast<ORXFUN_WkupTmrMsgInfo*>(ORXAPP_MemAlloc(sizeof(ORXFUN_WkupTmrMsgInfo)));
    memset(p, 0, sizeof *p);
    p->pstRecord = static_cast<ORXWKTMR_TimerRec*>(ORXAPP_MemAlloc(sizeof r));
    *p->pstRecord = r;
    p->ui4Action = r.ui4Type == 1 ? ORXFUN_WKUPTMR_RECORDING_STARTED : ORXFUN_WKUPTMR_SERVICE_STARTED;
    p->ui4Slot = slot;
    return ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB, reinterpret_cast<uintptr_t>(p));
}

APPLCOM_Msg EndMsg(u32 action) {
    auto* p = static_cast<ORXFUN_WkupTmrMsgInfo*>(ORXAPP_MemAlloc(sizeof(ORXFUN_WkupTmrMsgInfo)));
    memset(p, 0, sizeof *p);
    p->ui4Action = action;
    return ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB, reinterpret_cast<uintptr_t>(p));
}

class WakeupActionsTest : public SwitchTest {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        ORXTEST_StartUiWithNoTimers();
        WKUPFUN_ResetTimerRecDuration();
        gDiskReady = 0;
        ORXAPP_PvrServices pvr = *ORXAPP_GetPvrServices();
        pvr.pfIsDeviceDetected = [] { return gDiskReady; };
        pvr.pfIsDeviceMounted = [] { return gDiskReady; };
        ORXAPP_RegisterPvrServices(&pvr);
        ORXAPP_UBSetBoxPowerOnStat(BOOTPROCESS_POWER_ON);
        StoreFour();
        ASSERT_EQ(ORXFUN_ServiceSwitchHandling2SpecificService(0, 1), 0);   // watching programme 1
        gFakePvr.asked.clear();
        ORXTEST_TakeAppCalls();
        baseline_ = LiveApplBlocks();
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        EXPECT_EQ(LiveApplBlocks(), baseline_) << "application pool blocks leaked";
        ORXWKTMR_DeleteAllWkTmr();
        WKUPFUN_ResetTimerRecDuration();
        SwitchTest::TearDown();
    }
    // The action as the UI task's dispatch runs it, then the one release after the handler.
    static void Handle(const APPLCOM_Msg& msg) {
        ASSERT_TRUE(ORXTEST_RunInUi([&] {
            ORXFUN_WKUPTMR_TimerMessageHandling(&msg);
            APPLCOM_ReleaseMsgPayload(&msg);
        }));
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    // The PVR requests posted to the UI task since the last look (class 8, source 10).
    static std::vector<u32> PvrRequests() {
        std::vector<u32> codes;
        for (const ORXTEST_AppCall& c : ORXTEST_TakeAppCalls())
            if (c.exception && c.msg.source == APPLCOM_SRC_PVR) codes.push_back(c.msg.code);
        return codes;
    }
    void Fresh() {
        if (!first_) {
            TearDown();
            SetUp();
        }
        first_ = false;
    }
    u32 baseline_ = 0;
    bool first_ = true;
};

// Carrier 0 has transport stream 100 and carrier 1 stream 101, both of network 1.
constexpr u32 kHomeKeys = ORXWKTMR_KEYS(100, 1), kOtherKeys = ORXWKTMR_KEYS(101, 1);

TEST_F(WakeupActionsTest, StartActions) {
    struct Case {
        const char* what;
        ORXWKTMR_TimerRec timer;
        u32 pvrAllows, disk;
        u16 progAfter;
        bool pvrAsked;
        std::vector<u32> pvrRequests;
        u32 recordingFlag;
        u32 slot0StartAfter;   // the stored timer's start afterwards (0: slot free)
    };
    const Case cases[] = {
        {"service timer by its keys", Timer(0, 2, 4, 4, kOtherKeys), 1, 0, 4, true, {}, 0, kStart},
        {"service timer without keys by its number", Timer(0, 2, 4, 2, 0), 1, 0, 2, true, {}, 0, kStart},
        {"the watched service: no switch, no question", Timer(0, 2, 1, 1, kHomeKeys), 1, 0, 1, false, {}, 0, kStart},
        {"refused by the PVR: skipped and moved on a day", Timer(0, 2, 4, 4, kOtherKeys), 0, 0, 1, true, {}, 0,
         kStart + 86400},
        {"a once timer that cannot switch is deleted", Timer(0, 1, 77, 77, ORXWKTMR_KEYS(300, 9)), 1, 0, 1, false, {},
         0, 0},
        {"recording timer with the disk: the recording is asked for", Timer(1, 1, 2, 2, kHomeKeys), 1, 1, 2, true,
         {1}, 1, kStart},
        {"recording timer without a disk: notice and the next occurrence", Timer(1, 2, 2, 2, kHomeKeys), 1, 0, 2,
         true, {}, 0, kStart + 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const u32 slot = c.timer.ui4Type == 1 ? 16 : 0;
        ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&c.timer, slot), ORXWKTMR_OK);
        gFakePvr.allowed = c.pvrAllows;
        gDiskReady = c.disk;
        Handle(StartMsg(c.timer, slot));
        EXPECT_EQ(ORXDB_GetCurrentProgNo(), c.progAfter);
        EXPECT_EQ(!gFakePvr.asked.empty(), c.pvrAsked);
        EXPECT_EQ(PvrRequests(), c.pvrRequests);
        EXPECT_EQ(WKUPFUN_IsTimerBaseRecording(), c.recordingFlag);
        const ORXWKTMR_TimerRec& stored = astNavDvbWkTmrInfo[slot];
        EXPECT_EQ(stored.ui4RepeatMode ? stored.ui4Start : 0u, c.slot0StartAfter);
        if (c.recordingFlag) {
            EXPECT_EQ(WKUPFUN_GetTimerRecDuration(), 3600u);
            EXPECT_EQ(WKUPFUN_GetCurrentTimerID(), slot);
        }
    }
}

// After a rescan the timer's service moved to another carrier and number, and another service
// took its old number: the keys still find it, and the AV player shows its PIDs.
TEST_F(WakeupActionsTest, TimerServiceFoundAfterItMovedCarrierAndNumber) {
    Store({{0, 1, 0, Net(1)}, {0, 9, 0, Net(4)}, {1, 2, 0, Net(2)}, {1, 4, 0, Net(7)}});
    ASSERT_EQ(ORXDB_BuildAllList(1), 0);
    ASSERT_EQ(ORXFUN_ServiceSwitchHandling2SpecificService(0, 1), 0);
    const ORXWKTMR_TimerRec timer = Timer(0, 2, 4, 4, kOtherKeys);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&timer, 0), ORXWKTMR_OK);
    Handle(StartMsg(timer, 0));
    EXPECT_EQ(ORXDB_GetCurrentProgNo(), 4u);
    EXPECT_EQ(PlayingVideoPid(), 0x204u);
}

TEST_F(WakeupActionsTest, EndActions) {
    struct Case {
        const char* what;
        u32 action;
        u32 standby, recording, flag;
        u16 progAfter;
        std::vector<u32> pvrRequests;
        u32 flagAfter;
    };
    const Case cases[] = {
        {"service end: back to the last-watched service", ORXFUN_WKUPTMR_SERVICE_ENDED, 0, 0, 0, 1, {}, 0},
        {"service end in standby switches nothing", ORXFUN_WKUPTMR_SERVICE_ENDED, 1, 0, 0, 2, {}, 0},
        {"recording end stops the timer's recording", ORXFUN_WKUPTMR_RECORDING_ENDED, 0, 1, 1, 2, {2}, 0},
        {"recording end in standby still stops it", ORXFUN_WKUPTMR_RECORDING_ENDED, 1, 1, 1, 2, {2}, 0},
        {"recording end with the user's own recording: nothing", ORXFUN_WKUPTMR_RECORDING_ENDED, 0, 1, 0, 2, {}, 0},
        {"recording end with nothing recording keeps the state", ORXFUN_WKUPTMR_RECORDING_ENDED, 0, 0, 1, 2, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_EQ(ORXFUN_ServiceSwitchHandling2SpecificService(1, 1), 0);   // last watched: programme 1
        ORXTEST_TakeAppCalls();
        gFakePvr.recording = c.recording;
        gbIsTimerRecording = c.flag;
        ORXAPP_UBSetBoxPowerOnStat(c.standby ? BOOTPROCESS_POWER_STANDBY : BOOTPROCESS_POWER_ON);
        Handle(EndMsg(c.action));
        ORXAPP_UBSetBoxPowerOnStat(BOOTPROCESS_POWER_ON);
        EXPECT_EQ(ORXDB_GetCurrentProgNo(), c.progAfter);
        EXPECT_EQ(PvrRequests(), c.pvrRequests);
        EXPECT_EQ(gbIsTimerRecording, c.flagAfter);
    }
}

TEST_F(WakeupActionsTest, MessagesThatAreNotActionsAreIgnored) {
    const APPLCOM_Msg noPayload = ORXTEST_Msg(APPLCOM_CLASS_NOTIFY, 1, APPLCOM_SRC_DB);
    const APPLCOM_Msg wrongClass = ORXTEST_Msg(APPLCOM_CLASS_KEY_DOWN, 1, APPLCOM_SRC_DB, 0x1234);
    ASSERT_TRUE(ORXTEST_RunInUi([&] {
        ORXFUN_WKUPTMR_TimerMessageHandling(&noPayload);
        ORXFUN_WKUPTMR_TimerMessageHandling(&wrongClass);
        ORXFUN_WKUPTMR_TimerMessageHandling(nullptr);
    }));
    EXPECT_EQ(ORXDB_GetCurrentProgNo(), 1u);
}

TEST_F(WakeupActionsTest, ReschedulingByRepeatMode) {
    struct Case {
        const char* what;
        u32 repeat;
        u32 slot;
        bool conflicting;   // another service timer stands on the next occurrence
        u32 rc;
        bool kept;
    };
    const Case cases[] = {
        {"once is deleted", 1, 0, false, 0, false},
        {"daily moves on a day", 2, 0, false, 0, true},
        {"a next occurrence that conflicts is dropped", 2, 0, true, 0, false},
        {"a repeat mode above 6 is deleted, not raised again for ever", 7, 0, false, 0, false},
        {"slot 65535: nothing", 2, 65535, false, 0, true},
        {"above 32: nothing", 2, 40, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXWKTMR_DeleteAllWkTmr();
        ORXWKTMR_TimerRec t = Timer(0, c.repeat, 2, 2, kHomeKeys);
        t.ui4RunState = ORXWKTMR_STARTED;
        ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&t, 0), ORXWKTMR_OK);
        if (c.conflicting) {
            ORXWKTMR_TimerRec other = Timer(0, 1, 1, 1, kHomeKeys);
            other.ui4Start = kStart + 86400 + 600;
            other.ui4End = other.ui4Start + 60;
            ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&other, 1), ORXWKTMR_OK);
        }
        EXPECT_EQ(ORXFUN_WKUPTMR_UpdateOrDeleteTimer(c.slot), c.rc);
        const u32 at = c.conflicting ? 1 : 0;   // a kept occurrence: the first free slot
        bool found = false;
        for (u32 s = 0; s < 16; ++s) {
            const ORXWKTMR_TimerRec& r = astNavDvbWkTmrInfo[s];
            if (r.ui4RepeatMode == c.repeat && r.ui2ProgNo == 2) {
                found = true;
                if (c.slot == 0) {
                    EXPECT_EQ(r.ui4Start, kStart + 86400);
                    EXPECT_EQ(r.ui4RunState, 0u);
                    EXPECT_EQ(r.ui4Reserved, kHomeKeys);
                }
            }
        }
        EXPECT_EQ(found, c.kept) << "first free slot " << at;
    }
}

TEST_F(WakeupActionsTest, CurrentTimerFollowsItsSlotWhenAnEarlierOneIsDeleted) {
    for (u32 s = 16; s < 19; ++s) {
        const ORXWKTMR_TimerRec r = Timer(1, 1, (u16)s, 2, kHomeKeys);
        ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&r, s), ORXWKTMR_OK);
    }
    WKUPFUN_SetCurrentTimerID(18);
    ORXWKTMR_DeleteWkTmrAlarmTimer(16);
    EXPECT_EQ(WKUPFUN_GetCurrentTimerID(), 17u);
    EXPECT_EQ(astNavDvbWkTmrInfo[17].ui2ProgNo, 18u);
    ORXWKTMR_DeleteWkTmrAlarmTimer(3);   // another group
    EXPECT_EQ(WKUPFUN_GetCurrentTimerID(), 17u);
    ORXWKTMR_DeleteWkTmrAlarmTimer(17);  // the timer itself
    EXPECT_EQ(WKUPFUN_GetCurrentTimerID(), WKUPFUN_NO_TIMER);
}

TEST_F(WakeupActionsTest, CallbackPostsStartsAndEndsAndReschedules) {
    // No control task in this program yet: every post is refused, and a refused post frees the
    // payload and its record copy.
    ORXWKTMR_TimerRec t = Timer(0, 2, 2, 2, kHomeKeys);
    ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&t, 0), ORXWKTMR_OK);
    EXPECT_EQ(ORXFUN_WKUPTMR_Callback(ORXWKTMR_EVENT_START, &astNavDvbWkTmrInfo[0], 0), 0u);
    EXPECT_EQ(astNavDvbWkTmrInfo[0].ui4Start, kStart);
    EXPECT_EQ(ORXFUN_WKUPTMR_Callback(ORXWKTMR_EVENT_END, &astNavDvbWkTmrInfo[0], 0), 0u);
    EXPECT_EQ(astNavDvbWkTmrInfo[0].ui4Start, kStart + 86400);
    EXPECT_EQ(ORXFUN_WKUPTMR_Callback(ORXWKTMR_EVENT_MISSED, &astNavDvbWkTmrInfo[0], 0), 0u);
    EXPECT_EQ(astNavDvbWkTmrInfo[0].ui4Start, kStart + 2 * 86400);
    EXPECT_EQ(ORXFUN_WKUPTMR_Callback(9, &astNavDvbWkTmrInfo[0], 0), 9u);
    EXPECT_EQ(ORXFUN_WKUPTMR_Callback(ORXWKTMR_EVENT_END, nullptr, 0), 1u);
}

// A timer action that comes while keys are refused (the pauses of leaving standby) is held,
// never dropped, and handled once when keys are accepted again.
TEST_F(WakeupActionsTest, ControlTaskHoldsAnActionWhileKeysAreRefused) {
    ORXTEST_StartControlTask();
    ASSERT_TRUE(ORXTEST_SyncControl());
    const u32 before = LiveApplBlocks();
    BOOTPROCESS_SetRCUResponse(0);
    ASSERT_EQ(ORXTEST_PostToControl(EndMsg(ORXFUN_WKUPTMR_SERVICE_ENDED)), 0);
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(LiveApplBlocks(), before + 1) << "the action was dropped";
    BOOTPROCESS_SetRCUResponse(1);
    ASSERT_TRUE(ORXTEST_SyncControl());
    ASSERT_TRUE(ORXTEST_SyncUi());
    EXPECT_EQ(LiveApplBlocks(), before);
    BOOTPROCESS_SetRCUResponse(1);   // nothing held any more: nothing handled twice
    ASSERT_TRUE(ORXTEST_SyncControl());
    EXPECT_EQ(LiveApplBlocks(), before);
}

// The box's clock jumps a day ahead (or the box was off for a day): every timer whose start and
// end passed is raised once as missed and moved to its next occurrence, none twice.
TEST_F(WakeupActionsTest, AClockJumpOfADayRaisesEachMissedTimerOnce) {
    const u32 slots[] = {0, 1, 16};
    for (u32 i = 0; i < 3; ++i) {
        const u32 s = slots[i];
        ORXWKTMR_TimerRec t = Timer(s == 16 ? 1 : 0, 2, (u16)(s + 1), 1, kHomeKeys);
        t.ui4Start += i * 900;   // ten-minute timers that do not overlap
        t.ui4End = t.ui4Start + 600;
        ASSERT_EQ(ORXWKTMR_SetWkTmrAlarm(&t, s), ORXWKTMR_OK);
    }
    const u32 now = kStart + 86400 - 60;   // a day later, just before the next occurrences
    std::vector<u32> raised;
    for (int pass = 0; pass < 10; ++pass) {
        ORXWKTMR_Evaluation ev;
        ORXWKTMR_Evaluate(now, 1, astNavDvbWkTmrInfo, &ev);
        if (ev.ui4MissedSlot == ORXWKTMR_NO_SLOT) break;
        raised.push_back(astNavDvbWkTmrInfo[ev.ui4MissedSlot].ui2ProgNo);
        ORXFUN_WKUPTMR_Callback(ORXWKTMR_EVENT_MISSED, &astNavDvbWkTmrInfo[ev.ui4MissedSlot], ev.ui4MissedSlot);
    }
    EXPECT_EQ(raised, (std::vector<u32>{17, 2, 1}));   // the highest slot first
    for (u32 s = 0; s < ORXWKTMR_SLOTS; ++s) {
        if (astNavDvbWkTmrInfo[s].ui4RepeatMode) {
            EXPECT_GT(astNavDvbWkTmrInfo[s].ui4End, now) << s;
        }
    }
    EXPECT_EQ(WKUPFUN_GetTotalNoOfActiveTimers(0) + WKUPFUN_GetTotalNoOfActiveTimers(1), 3u);
}

// The test helper's timers are ones the box loads from its partition.
TEST_F(WakeupActionsTest, TimersAddedToAnAdbImageAreLoadedFromIt) {
    ASSERT_EQ(ORXDBIF_SaveDBUserInfoInNvm(), 0);
    const ORXWKTMR_TimerRec daily = Timer(0, 2, 2, 2, kHomeKeys), rec = Timer(1, 1, 4, 4, kOtherKeys);
    std::string why;
    ASSERT_TRUE(ORXTEST_AddTimersToAdb(AdbFile(), {{0, daily}, {16, rec}}, &why)) << why;
    ORXWKTMR_DeleteAllWkTmr();
    ASSERT_EQ(ORXDBIF_LoadDBFromNvm(), 0);
    EXPECT_EQ(memcmp(&astNavDvbWkTmrInfo[0], &daily, sizeof daily), 0);
    EXPECT_EQ(memcmp(&astNavDvbWkTmrInfo[16], &rec, sizeof rec), 0);
    std::vector<ORXWKTMR_TimerRec> table;
    ASSERT_TRUE(ORXTEST_ReadAdbTimers(AdbFile(), &table, &why)) << why;
    EXPECT_EQ(table[16].ui4Reserved, kOtherKeys);
    EXPECT_FALSE(ORXTEST_AddTimersToAdb(AdbFile(), {{33, daily}}, &why));
    EXPECT_FALSE(ORXTEST_ReadAdbTimers(AdbFile() + ".none", &table, &why));
}

}  // namespace
