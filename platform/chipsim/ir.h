// Simulated infrared receiver. Raw 32-bit remote codes arrive as key events (press, repeat,
// release) from the control socket (orxremote) or from tests; the driver reports them as the
// vendor's driver does, honouring the enable, key-up and repeat switches.
#ifndef ORX_PLATFORM_CHIPSIM_IR_H
#define ORX_PLATFORM_CHIPSIM_IR_H

#include <stdint.h>

#define HI_UNF_IR_KEY_DOWN 0u
#define HI_UNF_IR_KEY_HOLD 1u
#define HI_UNF_IR_KEY_UP 2u

extern "C" {
uint32_t HI_UNF_IR_Init(void);
uint32_t HI_UNF_IR_DeInit(void);
uint32_t HI_UNF_IR_EnableKeyUp(uint32_t enable);
uint32_t HI_UNF_IR_SetRepKeyTimeoutAttr(uint32_t timeoutMs);
uint32_t HI_UNF_IR_EnableRepKey(uint32_t enable);
uint32_t HI_UNF_IR_Enable(uint32_t enable);
uint32_t HI_UNF_IR_SetFetchMode(uint32_t mode);
// Waits up to timeoutMs for the next key event; ORXSIM_ERR_TIMEOUT when none came.
uint32_t HI_UNF_IR_GetValueWithProtocol(uint32_t* state, uint64_t* key, char* protocol, uint32_t protocolSize,
                                        uint32_t timeoutMs);
}

// The receiver's input: an event as the remote sends it (state HI_UNF_IR_KEY_*). Events
// beyond 64 waiting ones are lost, as a receiver's buffer overflows. Any thread.
void ORXSIM_IrSend(uint32_t state, uint32_t code);
// Events waiting to be read (tests).
uint32_t ORXSIM_IrPending();

#endif
