// Simulated general-purpose I/O: pin directions and levels (the LEDs are outputs whose level
// tests read), interrupt set-up of input pins, and presses of the keys wired to them.
#ifndef ORX_PLATFORM_CHIPSIM_GPIO_H
#define ORX_PLATFORM_CHIPSIM_GPIO_H

#include <stdint.h>

#define ORXSIM_GPIO_PINS 128u
// The board's wiring of the two front-panel LEDs (output pins; level 0 lights the LED).
#define ORXSIM_GPIO_LED_RED 43u
#define ORXSIM_GPIO_LED_GREEN 44u

extern "C" {
uint32_t HI_UNF_GPIO_Init(void);
uint32_t HI_UNF_GPIO_DeInit(void);
uint32_t HI_UNF_GPIO_SetDirBit(uint32_t pin, uint32_t input);
uint32_t HI_UNF_GPIO_WriteBit(uint32_t pin, uint32_t value);
uint32_t HI_UNF_GPIO_ReadBit(uint32_t pin, uint32_t* value);
uint32_t HI_UNF_GPIO_SetIntType(uint32_t pin, uint32_t type);
uint32_t HI_UNF_GPIO_SetIntEnable(uint32_t pin, uint32_t enable);
// Waits up to timeoutMs for an interrupt of an enabled input pin and reports the pin;
// ORXSIM_ERR_TIMEOUT when none came.
uint32_t HI_UNF_GPIO_QueryInt(uint32_t* pin, uint32_t timeoutMs);
}

struct ORXSIM_GpioPin {
    bool bOutput;
    uint32_t ui4Level;        // 1 at power-on
    uint32_t ui4WriteCount;
    uint32_t ui4IntType;
    bool bIntEnabled;
};
bool ORXSIM_GpioGetPin(uint32_t pin, ORXSIM_GpioPin* out);
// A key wired to the pin is pressed: an input pin with its interrupt enabled raises one;
// any other pin raises nothing. Returns whether an interrupt was raised. Any thread.
bool ORXSIM_GpioPress(uint32_t pin);

#endif
