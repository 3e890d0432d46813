// The infrared remote: the task "Irrx" polls the IR driver, thins out repeats and hands each
// accepted code to the one key callback; "IRRX_Task" maps codes through g_itou_key_tab and
// posts the virtual key to the control task (class 4 down, 5 up, source 6) while remote keys
// are enabled. Front-panel keys (front_panel.h) enter through the same callback.
#ifndef ORX_PLATFORM_HAL_IRRX_H
#define ORX_PLATFORM_HAL_IRRX_H

#include "platform/os/task.h"

// The queue message of "IRRX_Task": {0, released (0 pressed or repeated, 1 released), 0, 0,
// IR code, 0}.
struct ORXIRRX_RawKeyMsg {
    u32 ui4Word0;
    u32 ui4Released;
    u32 ui4Word2;
    u32 ui4Word3;
    u32 ui4IrCode;
    u32 ui4Word5;
};
static_assert(sizeof(ORXIRRX_RawKeyMsg) == 24, "six words");

// The key callback: (code, released); its result is that of the hand-over.
typedef int (*ORXIRRX_KeyCallback)(u32 code, u32 released);

// Whether the box is in standby (the settings' power state: 0 on, 1 standby).
typedef u32 (*ORXIRRX_PowerStateFn)(void);

#define ORXIRRX_NO_LAST_KEY 65535u

#ifdef __cplusplus
extern "C" {
#endif

// Start-up (last step): enables remote keys, creates "IRRX_Task", then the IR driver, "Irrx"
// and the front-panel keys. 0, or 1 when a part of the set-up failed (the rest still runs).
int ORXIRRX_Install(void);
// Clears the key callback: keys are read and dropped.
int ORXIRRX_UnInstall(void);

// Remote keys enabled (1, at start) or disabled (0): while disabled nothing reaches the
// control task. Any task.
void ORX_IRRX_EnableRCUKey(void);
void ORX_IRRX_DisableRCUKey(void);
u8 ORX_IRRX_IsRCUKeyEnabled(void);

// Key-up reporting, off at start; the channel banner switches it on while it is open.
void DRVIF_EnableKeyUpNotification(void);
void DRVIF_DisableKeyUpNotification(void);
void ORXDRVIF_KeyUpNotifyEnable(void);
void ORXDRVIF_KeyUpNotifyDisable(void);
void HalDRV_KeyUpNotifyEnable(void);
void HalDRV_KeyUpNotifyDisable(void);
void STIRRX_EnableKeyUpNotification(void);
void STIRRX_DisableKeyUpNotification(void);
u8 STIRRX_GetKeyUpNotificationState(void);

// The power state the LED feedback asks; registered by the settings record at start-up.
// Without one the box counts as switched on.
void ORXIRRX_SetPowerStateQuery(ORXIRRX_PowerStateFn fn);

// Hands a front-panel code to the key callback when one is registered; called by the
// front-panel poll task. The callback's result, or 1 without a callback.
int STIRRX_FPKeyPostTOCB(u32 code, u32 released);
// A release: reported (once) while key-up reporting is on; the record then holds 65535.
// Called by "Irrx" with its last-key record.
void STIRRX_PostKeyUpNotification(u64* lastKey);

// The IR driver's set-up of "Irrx" (init, key-up and repeat events, enable, fetch mode); every
// failure is printed and the set-up goes on. 0, or 1 when a step failed. Repeatable: a
// second call sets the same switches again.
int HALIRRX_SetUpDriver(void);
// IR driver set-up, the task "Irrx" and the front-panel keys; 0 or 1 as ORXIRRX_Install.
int HALIRRX_Install(ORXIRRX_KeyCallback callback);
void HALIRRX_UnInstall(void);
// Task entry of "Irrx": polls the driver every 10 ms for ever.
void HALLIRRX_GetEventTask(void* arg);

// The key callback of the system: LED feedback, then a non-blocking post to "IRRX_Task";
// 0, or 1 when the queue was full (the key is lost). Runs in "Irrx" and the front-panel task.
int ORXIRRX_IRRXCallBack(u32 code, u32 released);
// Creates and resumes "IRRX_Task"; 0 or 1.
int ORXIRRX_InitIRRXThread(void);
// Task entry of "IRRX_Task".
void ORXIRRX_IRRXThread(void* arg);
// Looks the code up and posts it to the control task; RED and GREEN also start and stop the
// whole-stream recording first, whether remote keys are enabled or not. Runs in "IRRX_Task".
void ORXIRRX_VirtualKeyMapping(u32 code, u32 released);
int ORXIRRX_ValidateRemoteToProceed(void);
// Empties the queue of `task` (null: the calling task) without waiting; 0. No caller in this
// configuration.
int ORXIRRX_TrashMessageQueue(ORXOS_TaskHandle task);

#ifdef __cplusplus
}
#endif

#endif
