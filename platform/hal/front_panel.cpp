/*
 * Drives two LEDs and turns interrupts from three key pins into key codes. ORXDRV_InitFPKTask sets
 * the pins up and starts a task that waits for a pin interrupt, looks up its code, debounces it
 * and hands it on. While the service menu flag is set, the code goes to that menu through an
 * atomic slot and a semaphore; otherwise it leaves as a press and a release through
 * STIRRX_FPKeyPostTOCB. The LED switches put one LED out before they light the other, so a change
 * does not show both at once.
 */
#include "platform/hal/front_panel.h"

#include "platform/chipsim/gpio.h"
#include "platform/hal/irrx.h"

extern "C" {
u32 u32OutGpioRed = 43;
u32 u32OutGpioGreen = 44;

const ORXFPK_KeyPin g_astFpkKeyPins[ORXFPK_KEY_COUNT] = {
    {45, 0xED12},
    {4, 0xB44B},
    {3, 0xB54A},
};

std::atomic<u8> bIsLoaderMenuActive{0};
std::atomic<u8> bIsServiceMenuActive{0};
std::atomic<ORXOS_Semaphore*> ServiceMenuSemaphore{nullptr};
std::atomic<ORXOS_Semaphore*> LoaderMenuSemaphore{nullptr};
std::atomic<u32> u32CurrentKeyValue{0};
std::atomic<u32> u32LoaderKeyValue{0};
}

namespace {

constexpr u32 kLedOn = 0;
constexpr u32 kLedOff = 1;
constexpr u32 kQueryMs = 50;
constexpr u32 kIdleSleepMs = 500;
constexpr u32 kReleaseDelayMs = 4;
// The custom code of remote layout 3, whose command halves the front-panel codes carry.
constexpr u32 kLayout3Custom = 0xFA01;

// The key code of an interrupting pin, or 0 for a pin without a key.
u32 CodeOfPin(u32 pin) {
    for (const ORXFPK_KeyPin& k : g_astFpkKeyPins) {
        if (k.ui4Pin == pin) return k.ui4Code;
    }
    return 0;
}

// The division comes first, which keeps the product small: at 1,000,000 ticks per second the
// window is 1000 * 250 = 250,000 ticks.
ORXOS_Ticks DebounceTicks() {
    return ORXOS_GetTicksPerSecond() / 1000 * ORXFPK_DEBOUNCE_MS;
}

// Owned by the poll task.
ORXOS_Ticks gLastKeyTime = 0;
// Lets the first press through while gLastKeyTime does not yet hold the time of a real press.
bool gbAnyKeyAccepted = false;

// One window serves all three keys and runs from the last accepted press, since a rejected one
// leaves gLastKeyTime alone. After a press accepted at 0 ms, one at 200 ms is dropped and one at
// 260 ms passes.
bool AcceptAfterDebounce(ORXOS_Ticks now) {
    if (gbAnyKeyAccepted && ORXOS_TimeMinus(now, gLastKeyTime) <= DebounceTicks()) return false;
    gbAnyKeyAccepted = true;
    gLastKeyTime = now;
    return true;
}

void HandOverKey(u32 code) {
    if (bIsServiceMenuActive.load()) {
        ServiceMenuKeyProcess(code);
        return;
    }
    u32 remoteCode = ORXFPK_RemoteCode(code);
    STIRRX_FPKeyPostTOCB(remoteCode, 0);
    ORXOS_TaskDelayInMS(kReleaseDelayMs);
    STIRRX_FPKeyPostTOCB(remoteCode, 1);
}

// One key menu hand-over: store the key, then wake the menu.
void HandToMenu(std::atomic<u32>& slot, std::atomic<ORXOS_Semaphore*>& semaphore, u32 key) {
    slot.store(key);
    if (ORXOS_Semaphore* sem = semaphore.load()) ORXOS_SemaphoreSignal(sem);
}

}  // namespace

extern "C" u32 ORXFPK_RemoteCode(u32 fpCode) {
    for (const ORXFPK_KeyPin& k : g_astFpkKeyPins) {
        // The panel code fills the upper half and the custom code the lower: 0xED12 becomes
        // 0xED12FA01.
        if (k.ui4Code == fpCode) return (fpCode << 16) | kLayout3Custom;
    }
    return fpCode;
}

extern "C" void HalDRV_SwitchOnGreenLED(void) {
    HI_UNF_GPIO_WriteBit(u32OutGpioRed, kLedOff);
    HI_UNF_GPIO_WriteBit(u32OutGpioGreen, kLedOn);
}

extern "C" void HalDRV_SwitchONRedLED(void) {
    HI_UNF_GPIO_WriteBit(u32OutGpioGreen, kLedOff);
    HI_UNF_GPIO_WriteBit(u32OutGpioRed, kLedOn);
}

extern "C" void DrvHalLEDStandBy(u32 standby) {
    if (standby) HalDRV_SwitchONRedLED();
    else HalDRV_SwitchOnGreenLED();
}

extern "C" void ORXDRVIF_LEDStandBy(u32 standby) {
    DrvHalLEDStandBy(standby);
}

extern "C" void DrvHalLEDPIOOpen(void) {}
extern "C" void ORXDRVIF_PIOOpen(void) { DrvHalLEDPIOOpen(); }
extern "C" int DrvHalInit(void) { return 0; }
extern "C" int ORXDRV_Init(void) { return DrvHalInit(); }

// Ends with green lit whatever it showed before, so ORXIRRX_IRRXCallBack asks the power state
// before it calls this.
extern "C" void ORVEX_SwitchOffOnLed(void) {
    HI_UNF_GPIO_WriteBit(u32OutGpioGreen, kLedOff);
    ORXOS_TaskDelay(ORXOS_GetTicksPerSecond() / 16);
    HI_UNF_GPIO_WriteBit(u32OutGpioGreen, kLedOn);
}

extern "C" int DrvHal_InitFPKTask(void) {
    if (HI_UNF_GPIO_Init() != 0) return ORX_FAIL;
    HI_UNF_GPIO_SetDirBit(u32OutGpioRed, 0);
    HI_UNF_GPIO_SetDirBit(u32OutGpioGreen, 0);
    HalDRV_SwitchOnGreenLED();
    for (const ORXFPK_KeyPin& k : g_astFpkKeyPins) {
        // The interrupt is enabled last, on a pin that is already an input with its interrupt type
        // set. The first failure ends the loop and leaves the later pins as they were.
        if (HI_UNF_GPIO_SetDirBit(k.ui4Pin, 1) != 0 || HI_UNF_GPIO_SetIntType(k.ui4Pin, 0) != 0 ||
            HI_UNF_GPIO_SetIntEnable(k.ui4Pin, 1) != 0)
            return ORX_FAIL;
    }
    return ORX_OK;
}

extern "C" void HalDRV_FPKPollThread(void) {
    for (;;) {
        u32 pin = 0;
        if (HI_UNF_GPIO_QueryInt(&pin, kQueryMs) != 0) {
            ORXOS_TaskDelayInMS(kIdleSleepMs);
            continue;
        }
        u32 code = CodeOfPin(pin);
        // The code is tested first, so an interrupt from a pin without a key does not restart the
        // debounce window.
        if (code == 0 || !AcceptAfterDebounce(ORXOS_GetTimeNow())) continue;
        HandOverKey(code);
    }
}

extern "C" void ORXDRV_FPKPollThread(void* arg) {
    HalDRV_FPKPollThread();
}

extern "C" ORXOS_TaskHandle ORXDRV_CreateFPKPollThread(u32 arg) {
    ORXOS_TaskParams params = {};
    params.pfEntry = ORXDRV_FPKPollThread;
    params.ui4StackSize = 10240;
    params.ui4Priority = 36;
    params.pcName = "ORX_FPKPollTask";
    return ORXOS_TaskCreate(&params);
}

extern "C" int ORXDRV_InitFPKTask(void) {
    int result = DrvHal_InitFPKTask();
    // The task is created even after a failed pin set-up; a failed creation is traced but does not
    // change the result.
    if (!ORXDRV_CreateFPKPollThread(0)) ORX_TRACE_ERR("ORX_FPKPollTask not created\n");
    return result;
}

extern "C" u32 IsLoaderMenuActive(void) {
    return bIsLoaderMenuActive.load();
}

extern "C" void ServiceMenuKeyProcess(u32 key) {
    // With both flags set, neither menu gets the key. The slot holds a single key, so a press that
    // comes before the menu has read the last one replaces it.
    if (bIsLoaderMenuActive.load() || !bIsServiceMenuActive.load()) return;
    HandToMenu(u32CurrentKeyValue, ServiceMenuSemaphore, key);
}

extern "C" void LoaderMenuKeyProcess(u32 key) {
    if (bIsServiceMenuActive.load() || !bIsLoaderMenuActive.load()) return;
    HandToMenu(u32LoaderKeyValue, LoaderMenuSemaphore, key);
}
