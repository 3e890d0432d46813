/*
 * Simulates a bank of GPIO pins whose state lives in one module object behind one mutex. Driver
 * calls set up pins and wait in HI_UNF_GPIO_QueryInt, while a test's ORXSIM_GpioPress queues a pin
 * number and wakes the waiters. Pin calls work only after HI_UNF_GPIO_Init, and a pin must be an
 * input with its interrupt enabled before a press gets through. Injected faults are reported ahead
 * of the module's own state and pin checks.
 */
#include "platform/chipsim/gpio.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/chipsim/sim_record.h"

namespace {

// A press that finds this many interrupts still queued is refused, so the queue stays bounded when
// nobody queries it.
constexpr size_t kPendingInterrupts = 16;

// The zeroed fields make the pin an input with its interrupt off; only the level differs from
// zero.
ORXSIM_GpioPin PowerOnPin() {
    ORXSIM_GpioPin p = {};
    p.ui4Level = 1;
    return p;
}

struct GpioModule {
    GpioModule() {
        for (ORXSIM_GpioPin& p : pins) p = PowerOnPin();
    }
    std::mutex lock;
    std::condition_variable raised;
    bool bInit = false;
    ORXSIM_GpioPin pins[ORXSIM_GPIO_PINS];
    std::deque<uint32_t> interrupts;
};

// Never destroyed: driver threads may wait in it until the process ends.
GpioModule& Module() {
    static GpioModule* module = new GpioModule();
    return *module;
}

void ResetModule() {
    GpioModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    m.bInit = false;
    for (ORXSIM_GpioPin& p : m.pins) p = PowerOnPin();
    m.interrupts.clear();
}

const bool kResetRegistered = ORXSIM_RegisterReset(ResetModule);

// Returns 0 when the call may go on. Callers must pass this check before indexing pins, since it
// is what bounds the pin number.
uint32_t CheckPin(GpioModule& m, uint32_t fault, uint32_t pin) {
    if (fault) return fault;
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    return pin < ORXSIM_GPIO_PINS ? 0 : ORXSIM_ERR_BAD_PARAM;
}

}  // namespace

extern "C" uint32_t HI_UNF_GPIO_Init(void) {
    GpioModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_GPIO_Init", "%s", "");
    if (call.Fault()) return call.Fault();
    m.bInit = true;
    return 0;
}

extern "C" uint32_t HI_UNF_GPIO_DeInit(void) {
    GpioModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_GPIO_DeInit", "%s", "");
    // Pending interrupts are dropped but the pins keep their direction, level and interrupt
    // settings, so a later Init finds them as they were.
    m.bInit = false;
    m.interrupts.clear();
    return 0;
}

extern "C" uint32_t HI_UNF_GPIO_SetDirBit(uint32_t pin, uint32_t input) {
    GpioModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_GPIO_SetDirBit", "%u %u", pin, input);
    if (uint32_t err = CheckPin(m, call.Fault(), pin)) return err;
    // The argument says "input", so 0 makes the pin an output and any other value an input.
    m.pins[pin].bOutput = input == 0;
    return 0;
}

extern "C" uint32_t HI_UNF_GPIO_WriteBit(uint32_t pin, uint32_t value) {
    GpioModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_GPIO_WriteBit", "%u %u", pin, value);
    if (uint32_t err = CheckPin(m, call.Fault(), pin)) return err;
    if (!m.pins[pin].bOutput) return ORXSIM_ERR_BAD_STATE;
    m.pins[pin].ui4Level = value ? 1 : 0;
    // Counts accepted writes, including those that leave the level unchanged.
    m.pins[pin].ui4WriteCount++;
    return 0;
}

extern "C" uint32_t HI_UNF_GPIO_ReadBit(uint32_t pin, uint32_t* value) {
    GpioModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!value) return ORXSIM_ERR_BAD_PARAM;
    if (uint32_t err = CheckPin(m, ORXSIM_TakeFault("HI_UNF_GPIO_ReadBit"), pin)) return err;
    *value = m.pins[pin].ui4Level;
    return 0;
}

extern "C" uint32_t HI_UNF_GPIO_SetIntType(uint32_t pin, uint32_t type) {
    GpioModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_GPIO_SetIntType", "%u %u", pin, type);
    if (uint32_t err = CheckPin(m, call.Fault(), pin)) return err;
    m.pins[pin].ui4IntType = type;
    return 0;
}

extern "C" uint32_t HI_UNF_GPIO_SetIntEnable(uint32_t pin, uint32_t enable) {
    GpioModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_GPIO_SetIntEnable", "%u %u", pin, enable);
    if (uint32_t err = CheckPin(m, call.Fault(), pin)) return err;
    // Refused on an output even when the caller wants to disable the interrupt.
    if (m.pins[pin].bOutput) return ORXSIM_ERR_BAD_STATE;
    m.pins[pin].bIntEnabled = enable != 0;
    return 0;
}

extern "C" uint32_t HI_UNF_GPIO_QueryInt(uint32_t* pin, uint32_t timeoutMs) {
    if (!pin) return ORXSIM_ERR_BAD_PARAM;
    GpioModule& m = Module();
    std::unique_lock<std::mutex> guard(m.lock);
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    // Fixed once before waiting, so wake-ups that bring nothing do not extend the timeout. With
    // timeoutMs 0 an interrupt already queued is still delivered.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!m.raised.wait_until(guard, deadline, [&m] { return !m.interrupts.empty() || !m.bInit; }))
        return ORXSIM_ERR_TIMEOUT;
    // The wait also ends when the module is no longer initialised; the queue may then be empty and
    // must not be read.
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    *pin = m.interrupts.front();
    m.interrupts.pop_front();
    return 0;
}

bool ORXSIM_GpioGetPin(uint32_t pin, ORXSIM_GpioPin* out) {
    GpioModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    if (pin >= ORXSIM_GPIO_PINS || !out) return false;
    *out = m.pins[pin];
    return true;
}

bool ORXSIM_GpioPress(uint32_t pin) {
    GpioModule& m = Module();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        ORXSIM_Record("ORXSIM_GpioPress", "%u", pin);
        if (!m.bInit || pin >= ORXSIM_GPIO_PINS) return false;
        const ORXSIM_GpioPin& p = m.pins[pin];
        // The direction is tested as well as the enable flag, because switching a pin to output
        // leaves bIntEnabled set.
        if (p.bOutput || !p.bIntEnabled || m.interrupts.size() >= kPendingInterrupts) return false;
        m.interrupts.push_back(pin);
    }
    // Notifies after the lock is released, so a woken thread can take it at once. One waiter gets
    // the entry; the others find the queue empty and go on waiting.
    m.raised.notify_all();
    return true;
}
