// The one-second countdowns, the no-signal hooks and the "ORX_SLEEPTMR" timer group.
#include "app/countdown_timers.h"

#include <string.h>

#include <atomic>

#include "app/app_timescale.h"
#include "app/control_task.h"
#include "db/user_settings.h"
#include "platform/hal/key_table.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"

namespace {

// Counts several independent timers down in whole seconds and reports each expiry through one
// stored callback. An arming call writes mode and seconds into a record under the semaphore;
// ORXFUN_IRDTimerTick then lowers the seconds and hands an expiry code to the callback, which
// turns a sleep or standby expiry into a standby key press. ORXFUN_IRDTimerPrepare has to run
// first, because it creates the semaphore that the arming calls, the getters and the tick share.
// The no-signal flag and lock word are atomics outside that semaphore.
struct Countdown {
    u32 ui4Mode;
    u32 bActive;
    u16 ui2Seconds;
};

// The countdown record; every word under gpstIRDTmrSem, except the instant-record count.
Countdown gstSleep, gstStandby, gstStandbyWkup;
// Atomic because ORXFUN_UpdateIRDInstantRecTmr writes it without the semaphore while the tick may
// be reading it.
std::atomic<u32> gbInstantRecActive{0};
std::atomic<u32> gui4InstantRecCount{0};
ORXOS_Semaphore* gpstIRDTmrSem = nullptr;
ORXFUN_IRDTimerCb gpfnIRDTmrCallback = nullptr;

constexpr u32 kTaskStack = 16384, kTaskPriority = 0;

// Written by the demodulator's status task and by the UI task or the main thread.
std::atomic<u32> gbNoSignalProcessFlag{0};
std::atomic<u32> gui4SignalLock{1};
ORXTMR_Timer* ghNoSignalTimer = nullptr;   // never created in this system

ORXTMR_Timer* const kNoSleepTimer = reinterpret_cast<ORXTMR_Timer*>(static_cast<uintptr_t>(0xFFFFFFFFu));
ORXTMR_Timer* ghSleepTimer = kNoSleepTimer;
constexpr u32 kSleepTimerStack = 8192, kSleepTimerPriority = 54;

void Take(void) { ORXOS_Semaphorewait(gpstIRDTmrSem); }
void Give(void) { ORXOS_SemaphoreSignal(gpstIRDTmrSem); }

void Update(Countdown* c, u32 mode, u16 seconds) {
    Take();
    c->ui4Mode = mode;
    // The active flag is derived from the mode, so a caller cannot arm seconds without also giving
    // a mode.
    c->bActive = mode != 0 ? 1 : 0;
    c->ui2Seconds = seconds;
    Give();
}

// One second of a countdown: at 0 with a mode set it ends and, when allowed, calls back.
void CountDown(Countdown* c, bool onlyWhenBoxOn, u32 code) {
    if (c->bActive && c->ui2Seconds > 0) --c->ui2Seconds;
    // A mode set with 0 seconds passes this test too, so it expires on the next tick. With 2
    // seconds the first tick leaves 1 and returns, and the second reaches 0 and goes on.
    if (c->ui4Mode == 0 || c->ui2Seconds != 0) return;
    // The mode is cleared before the callback, so one arming gives at most one expiry.
    c->ui4Mode = 0;
    c->bActive = 0;
    // When the power state blocks the call, the expiry is dropped and not postponed, since the
    // record is already cleared.
    if (!onlyWhenBoxOn || ORXAPP_UBGetBoxPowerOnStat() == 0) ORXFUN_IRDTimerCallBack(code);
}

void CountDownInstantRecord(void) {
    if (!gbInstantRecActive) return;
    // The test for 0 comes before the decrement, which keeps an unsigned count of 0 from wrapping
    // round.
    if (gui4InstantRecCount == 0 || --gui4InstantRecCount == 0) ORXFUN_IRDTimerCallBack(ORXFUN_IRDTMR_INSTANT_REC);
}

// Two values mean that there is no timer: the all-ones marker set at start and after a delete, and
// null.
bool HasSleepTimer(void) { return ghSleepTimer != kNoSleepTimer && ghSleepTimer != nullptr; }

}  // namespace

extern "C" {

u32 ORXFUN_IRDTimerPrepare(ORXFUN_IRDTimerCb callback) {
    // Created with a count of 1, so the first Take passes. A repeated call keeps the semaphore and
    // replaces just the callback.
    if (!gpstIRDTmrSem) gpstIRDTmrSem = ORXOS_CreateSemaphore(1, 0);
    gpfnIRDTmrCallback = callback;
    return gpstIRDTmrSem ? ORX_OK : ORX_FAIL;
}

u32 ORXFUN_IRDTimerInit(ORXFUN_IRDTimerCb callback) {
    if (ORXFUN_IRDTimerPrepare(callback) != ORX_OK) return ORX_FAIL;
    ORXOS_TaskParams params;
    memset(&params, 0, sizeof params);
    params.pfEntry = ORXFUN_IRDTimerTask;
    params.ui4StackSize = kTaskStack;
    params.ui4Priority = kTaskPriority;
    params.pcName = "ORXFUNIRDTMR";
    params.ui4Flags = 1;
    ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
    if (!task) {
        ORX_TRACE_ERR("ORXFUNIRDTMR not created\n");
        ORXOS_SemaphoreDelete(gpstIRDTmrSem);
        // Cleared so that a later prepare creates a new semaphore instead of keeping the deleted
        // one.
        gpstIRDTmrSem = nullptr;
        return ORX_FAIL;
    }
    ORXOS_TaskResume(task);
    return ORX_OK;
}

void ORXFUN_IRDTimerTick(void) {
    Take();
    CountDown(&gstSleep, false, ORXFUN_IRDTMR_SLEEP);
    CountDown(&gstStandby, true, ORXFUN_IRDTMR_STANDBY);
    CountDown(&gstStandbyWkup, true, ORXFUN_IRDTMR_STANDBY_WAKEUP);
    CountDownInstantRecord();
    Give();
}

void ORXFUN_IRDTimerTask(void* arg) {
    for (;;) {
        // The wait comes before the tick, so arming falls somewhere inside a running second: a
        // countdown of n seconds ends between about n-1 and n seconds later.
        ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(1000));
        ORXFUN_IRDTimerTick();
    }
}

void ORXFUN_UpdateSleepTmr(u32 mode, u16 seconds) { Update(&gstSleep, mode, seconds); }
void ORXFUN_UpdateIRDStandbyTmr(u32 mode, u16 seconds) { Update(&gstStandby, mode, seconds); }
void ORXFUN_UpdateIRDStandbyWkupTmr(u32 mode, u16 seconds) { Update(&gstStandbyWkup, mode, seconds); }

void ORXFUN_UpdateIRDInstantRecTmr(u32 count) {
    gbInstantRecActive = count != 0 ? 1 : 0;
    gui4InstantRecCount = count;
}

void ORXFUN_UpdateIRDSleepTmr(u32 choice) {
    // The choice doubles as the mode, so the status getter returns it. Choice 3 gives 2,700
    // seconds; the largest, 12, gives 10,800, which fits the 16-bit field.
    if (choice >= 1 && choice <= ORXFUN_SLEEP_STEPS) ORXFUN_UpdateSleepTmr(choice, static_cast<u16>(choice * ORXFUN_SLEEP_STEP_SECONDS));
    else ORXFUN_UpdateSleepTmr(0, 0);
}

u32 ORXFUN_GetSleepTmrStatus(void) {
    Take();
    const u32 mode = gstSleep.ui4Mode;
    Give();
    return mode;
}

u16 ORXFUN_GetIRDSleepTmrValue(void) {
    Take();
    // Mode and seconds are read under separate takes, so a tick may fall between the two getters.
    const u16 seconds = gstSleep.ui2Seconds;
    Give();
    return seconds;
}

void ORXFUN_IRDTimerCallBack(u32 code) {
    if (gpfnIRDTmrCallback) gpfnIRDTmrCallback(code);
}

void ORXFUN_IRDTMR_CallBack(u32 code) {
    // The instant-record countdown is never armed; its expiry would leave the recording alone.
    if (code == ORXFUN_IRDTMR_INSTANT_REC) return;
    ORXFUN_SleepTimer_CallbackFn();
}

void ORXFUN_SleepTimer_CallbackFn(void) {
    APPLCOM_Msg key;
    // Zeroed first so that the message words not set below go out as 0.
    memset(&key, 0, sizeof key);
    key.msgClass = APPLCOM_CLASS_KEY_DOWN;
    key.code = ORX_VK_KEY_STANDBY;
    key.source = APPLCOM_SRC_RCU;
    CONTROLPROS_IRRXKeyHandling(&key);
    APPLCOM_SendMsgToUserProcess(&key);
}

void ORXFUN_SetNoSignalBackgroundProcessFlag(u32 flag) {
    gbNoSignalProcessFlag = flag;
    if (flag == 0) ORXFUN_StopNoSignalTimer();
    else if (gui4SignalLock == 0) ORXFUN_StartNoSignalTimer();
}

u32 ORXFUN_GetNoSignalBackgroundProcessFlag(void) { return gbNoSignalProcessFlag; }

void ORXFUN_CallNoSignalProcess(u32 locked) {
    // A loss reported while the flag is 0 leaves the word at its old value, so switching the flag
    // on later still sees a lock.
    if (locked == 1 || gbNoSignalProcessFlag) gui4SignalLock = locked;
}

u32 ORXFUN_GetSignalLockState(void) { return gui4SignalLock; }

u32 ORXFUN_CreateNoSignalTimer(void) { return ORX_OK; }

void ORXFUN_StartNoSignalTimer(void) {
    if (ghNoSignalTimer) ORXTMR_TimerStart(ghNoSignalTimer);
}

void ORXFUN_StopNoSignalTimer(void) {
    if (ghNoSignalTimer) ORXTMR_TimerStop(ghNoSignalTimer);
}

void ORXFUN_DeleteNoSignalTimer(void) {
    if (ghNoSignalTimer) ORXTMR_TimerDelete(ghNoSignalTimer);
}

void ORXFUN_ProcessNoSignalTimer(void) {
    if (ghNoSignalTimer) gbNoSignalProcessFlag = 0;
}

u32 ORXFUN_InitSleepTimer(ORXTMR_Callback callback, u32 periodMs, uintptr_t param1, uintptr_t param2) {
    ORXTMR_Timer* timer = ORXTMR_TimerCreate(callback, ORXAPP_ScaledMs(periodMs), kSleepTimerStack, "ORX_SLEEPTMR",
                                             kSleepTimerPriority);
    if (!timer) return ORX_NO_SLOT;
    // Stored before the parameters are set, because ORXFUN_SetSleepTimerParams works on this
    // handle. A failed creation leaves the former handle in place.
    ghSleepTimer = timer;
    return ORXFUN_SetSleepTimerParams(param1, param2);
}

u32 ORXFUN_SetSleepTimerParams(uintptr_t param1, uintptr_t param2) {
    if (!HasSleepTimer()) return ORX_NO_SLOT;
    ORXTMR_SetTmrUserParam(ghSleepTimer, param1, param2);
    return ORX_OK;
}

u32 ORXFUN_StartSleepTimer(void) {
    if (!HasSleepTimer()) return ORX_NO_SLOT;
    ORXTMR_TimerStart(ghSleepTimer);
    return ORX_OK;
}

u32 ORXFUN_StopSleepTimer(void) {
    if (!HasSleepTimer()) return ORX_NO_SLOT;
    ORXTMR_TimerStop(ghSleepTimer);
    return ORX_OK;
}

u32 ORXFUN_DeleteSleepTimer(void) {
    if (!HasSleepTimer()) return ORX_OK;
    ORXTMR_TimerDelete(ghSleepTimer);
    // Back to the marker, so a second delete answers ORX_OK and the other calls answer
    // ORX_NO_SLOT.
    ghSleepTimer = kNoSleepTimer;
    return ORX_OK;
}

}  // extern "C"
