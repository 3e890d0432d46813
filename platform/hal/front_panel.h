// Front panel: the red and green LEDs and the three keys on GPIO pins of the chip. The poll
// task "ORX_FPKPollTask" debounces the keys and hands each press to the infrared layer's key
// callback as a press and a release.
#ifndef ORX_PLATFORM_HAL_FRONT_PANEL_H
#define ORX_PLATFORM_HAL_FRONT_PANEL_H

#include <atomic>

#include "platform/os/task.h"

// LED pins; writing 0 lights the LED, 1 switches it off.
extern "C" u32 u32OutGpioRed;     // 43
extern "C" u32 u32OutGpioGreen;   // 44

struct ORXFPK_KeyPin {
    u32 ui4Pin;
    u32 ui4Code;   // the 16-bit front-panel code of the key
};
#define ORXFPK_KEY_COUNT 3u
// In set-up order: pin 45 0xED12, pin 4 0xB44B, pin 3 0xB54A.
extern "C" const ORXFPK_KeyPin g_astFpkKeyPins[ORXFPK_KEY_COUNT];

#define ORXFPK_DEBOUNCE_MS 250u

// The menus of the update side own these while they are open (they read 0 otherwise).
extern "C" std::atomic<u8> bIsLoaderMenuActive;
extern "C" std::atomic<u8> bIsServiceMenuActive;
extern "C" std::atomic<ORXOS_Semaphore*> ServiceMenuSemaphore;
extern "C" std::atomic<ORXOS_Semaphore*> LoaderMenuSemaphore;
extern "C" std::atomic<u32> u32CurrentKeyValue;
extern "C" std::atomic<u32> u32LoaderKeyValue;

#ifdef __cplusplus
extern "C" {
#endif

// The remote code under which a front-panel key acts: the code of the layout-3 remote whose
// command half the key carries (channel up, channel down, standby), so that a press does what
// its label says. Other codes are returned unchanged.
u32 ORXFPK_RemoteCode(u32 fpCode);

// LEDs; any task (each write is one GPIO call).
void HalDRV_SwitchOnGreenLED(void);   // red off, then green on
void HalDRV_SwitchONRedLED(void);     // green off, then red on
void DrvHalLEDStandBy(u32 standby);   // non-zero: red; zero: green
void ORXDRVIF_LEDStandBy(u32 standby);
// The LED pins need no opening and the driver layer no set-up on this board: both do
// nothing (ORXDRV_Init answers 0). No caller in this configuration.
void DrvHalLEDPIOOpen(void);
void ORXDRVIF_PIOOpen(void);
int DrvHalInit(void);
int ORXDRV_Init(void);
// Blinks the green LED off for 1/16 second; blocks the caller that long.
void ORVEX_SwitchOffOnLed(void);

// Pin set-up (LED outputs with green on, key inputs with interrupts); 0, or 1 on a failure.
int DrvHal_InitFPKTask(void);
// The front-panel poll loop; never returns.
void HalDRV_FPKPollThread(void);
// Pin set-up, then the task "ORX_FPKPollTask"; the set-up's result. Called by the IR set-up.
int ORXDRV_InitFPKTask(void);
ORXOS_TaskHandle ORXDRV_CreateFPKPollThread(u32 arg);
void ORXDRV_FPKPollThread(void* arg);

// 1 while the loader menu is open (bIsLoaderMenuActive), else 0; any task.
u32 IsLoaderMenuActive(void);
// Key hand-over to the factory service menu or the loader menu while that one (and not the
// other) is active: stores the key and signals the menu's semaphore.
void ServiceMenuKeyProcess(u32 key);
void LoaderMenuKeyProcess(u32 key);

#ifdef __cplusplus
}
#endif

#endif
