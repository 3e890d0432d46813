// The countdown task "ORXFUNIRDTMR": once a second it counts down the sleep timer (and the
// standby, standby wake-up and instant-record countdowns, which this system never arms) and
// calls the expiry callback; a sleep time that runs out injects the power key. Also the no-signal
// hooks that start-up, scans, standby and the demodulator call, and the "ORX_SLEEPTMR" timer group.
#ifndef ORX_APP_COUNTDOWN_TIMERS_H
#define ORX_APP_COUNTDOWN_TIMERS_H

#include "platform/os/timer.h"

// Expiry codes handed to the callback.
enum ORXFUN_IRDTimerCode : u32 {
    ORXFUN_IRDTMR_SLEEP = 0,
    ORXFUN_IRDTMR_STANDBY = 1,
    ORXFUN_IRDTMR_STANDBY_WAKEUP = 2,
    ORXFUN_IRDTMR_INSTANT_REC = 3
};

typedef void (*ORXFUN_IRDTimerCb)(u32 code);

#define ORXFUN_SLEEP_STEPS 12u
#define ORXFUN_SLEEP_STEP_SECONDS 900u

#ifdef __cplusplus
extern "C" {
#endif

// Start-up (fifth step): creates the countdown semaphore, stores the callback, creates and
// resumes "ORXFUNIRDTMR" (stack 16,384, priority value 0, no queue). 0, or 1 when the task
// cannot be created (the semaphore is deleted again; the sleep timer then never runs out).
u32 ORXFUN_IRDTimerInit(ORXFUN_IRDTimerCb callback);
// The semaphore and the callback without the task: the part of the init that tests take, so
// that they tick by hand on their own clock.
u32 ORXFUN_IRDTimerPrepare(ORXFUN_IRDTimerCb callback);
// One second of every countdown, as the task runs it after each one-second wait: under the
// semaphore, which the callbacks therefore must not take.
void ORXFUN_IRDTimerTick(void);
// The task's entry: a one-second wait (ORXAPP_ScaledMs), then a tick, for ever.
void ORXFUN_IRDTimerTask(void* arg);

// Under the semaphore: the mode, the active flag (mode not 0) and the seconds. Any task, never
// from an expiry callback.
void ORXFUN_UpdateSleepTmr(u32 mode, u16 seconds);
void ORXFUN_UpdateIRDStandbyTmr(u32 mode, u16 seconds);
void ORXFUN_UpdateIRDStandbyWkupTmr(u32 mode, u16 seconds);
// The instant-record countdown (no semaphore): active while the count is not 0.
void ORXFUN_UpdateIRDInstantRecTmr(u32 count);
// The sleep timer popup's choice: 1 to 12 arm n x 15 minutes, anything else switches it off.
void ORXFUN_UpdateIRDSleepTmr(u32 choice);
// The sleep mode (0 off, 1 to 12) and the seconds left (under the semaphore).
u32 ORXFUN_GetSleepTmrStatus(void);
u16 ORXFUN_GetIRDSleepTmrValue(void);
// Calls the stored callback with the code, when one is stored.
void ORXFUN_IRDTimerCallBack(u32 code);
// The callback of this system: sleep, standby and wake-up expiries inject the power key; the
// instant-record expiry only asks whether a recording runs.
void ORXFUN_IRDTMR_CallBack(u32 code);
// Builds the power key, runs the control task's key filter on it (all dialogs close unless the
// automatic scan is on top) and posts it to the UI task directly, past the standby filter.
void ORXFUN_SleepTimer_CallbackFn(void);

// No-signal hooks. No no-signal timer is ever created, so only the flag and the lock word move.
void ORXFUN_SetNoSignalBackgroundProcessFlag(u32 flag);
u32 ORXFUN_GetNoSignalBackgroundProcessFlag(void);
// The demodulator's notification (1 lock, 0 loss): the lock word follows a lock always and a
// loss only while no-signal processing is on.
void ORXFUN_CallNoSignalProcess(u32 locked);
u32 ORXFUN_GetSignalLockState(void);   // 1 locked (initial), 0 lost
u32 ORXFUN_CreateNoSignalTimer(void);  // 0; creates nothing
void ORXFUN_StartNoSignalTimer(void);
void ORXFUN_StopNoSignalTimer(void);
void ORXFUN_DeleteNoSignalTimer(void);
void ORXFUN_ProcessNoSignalTimer(void);

// The "ORX_SLEEPTMR" periodic timer (stack 8,192, priority value 54), which nothing creates in
// this system. Results 0; 3 when there is no timer (the delete then answers 0).
u32 ORXFUN_InitSleepTimer(ORXTMR_Callback callback, u32 periodMs, uintptr_t param1, uintptr_t param2);
u32 ORXFUN_SetSleepTimerParams(uintptr_t param1, uintptr_t param2);
u32 ORXFUN_StartSleepTimer(void);
u32 ORXFUN_StopSleepTimer(void);
u32 ORXFUN_DeleteSleepTimer(void);

#ifdef __cplusplus
}
#endif

#endif
