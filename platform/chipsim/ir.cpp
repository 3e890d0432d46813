/*
 * Queues remote key events for a driver thread that waits for them. ORXSIM_IrSend appends events
 * without looking at the switches; HI_UNF_IR_GetValueWithProtocol takes them out oldest first and
 * drops those that the switches of that moment hold back. The queue and the switches live in one
 * module object with one mutex, and a condition variable wakes the readers. HI_UNF_IR_Init has to
 * succeed before a switch call or a read can.
 */
#include "platform/chipsim/ir.h"

#include <stdio.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/chipsim/sim_record.h"

namespace {

constexpr size_t kBufferedEvents = 64;

struct IrEvent {
    uint32_t state;
    uint32_t code;
};

struct IrModule {
    std::mutex lock;
    std::condition_variable arrived;
    bool bInit = false;
    bool bEnabled = false;
    bool bKeyUp = false;
    bool bRepeat = false;
    uint32_t ui4RepeatTimeoutMs = 0;
    uint32_t ui4FetchMode = 0;
    std::deque<IrEvent> events;
};

// Never destroyed: driver threads may wait in it until the process ends.
IrModule& Module() {
    static IrModule* module = new IrModule();
    return *module;
}

void ResetModule() {
    IrModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    m.bInit = m.bEnabled = m.bKeyUp = m.bRepeat = false;
    m.ui4RepeatTimeoutMs = m.ui4FetchMode = 0;
    m.events.clear();
}

// Initialising this constant is what registers the reset; Module() builds its object on first use,
// so the reset does not depend on the order in which files initialise.
const bool kResetRegistered = ORXSIM_RegisterReset(ResetModule);

// The switch calls share one shape: recorded, need the module, store the value.
uint32_t SetSwitch(const char* call, uint32_t value, bool IrModule::*field) {
    IrModule& m = Module();
    ORXSIM_Call recorded(m.lock, call, "%u", value);
    if (recorded.Fault()) return recorded.Fault();
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    m.*field = value != 0;
    return 0;
}

// Whether the driver reports this event with the switches as they are now.
bool Reported(const IrModule& m, const IrEvent& e) {
    if (!m.bEnabled) return false;
    if (e.state == HI_UNF_IR_KEY_UP) return m.bKeyUp;
    if (e.state == HI_UNF_IR_KEY_HOLD) return m.bRepeat;
    // A press needs only the enable switch; a state other than the three is not reported.
    return e.state == HI_UNF_IR_KEY_DOWN;
}

}  // namespace

extern "C" uint32_t HI_UNF_IR_Init(void) {
    IrModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_IR_Init", "%s", "");
    if (call.Fault()) return call.Fault();
    m.bInit = true;
    return 0;
}

extern "C" uint32_t HI_UNF_IR_DeInit(void) {
    IrModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_IR_DeInit", "%s", "");
    // The key-up and repeat switches, the repeat timeout and the fetch mode outlive this call;
    // ResetModule clears them too.
    m.bInit = m.bEnabled = false;
    m.events.clear();
    return 0;
}

extern "C" uint32_t HI_UNF_IR_EnableKeyUp(uint32_t enable) {
    return SetSwitch("HI_UNF_IR_EnableKeyUp", enable, &IrModule::bKeyUp);
}

extern "C" uint32_t HI_UNF_IR_EnableRepKey(uint32_t enable) {
    return SetSwitch("HI_UNF_IR_EnableRepKey", enable, &IrModule::bRepeat);
}

extern "C" uint32_t HI_UNF_IR_Enable(uint32_t enable) {
    return SetSwitch("HI_UNF_IR_Enable", enable, &IrModule::bEnabled);
}

extern "C" uint32_t HI_UNF_IR_SetRepKeyTimeoutAttr(uint32_t timeoutMs) {
    IrModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_IR_SetRepKeyTimeoutAttr", "%u", timeoutMs);
    if (call.Fault()) return call.Fault();
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    m.ui4RepeatTimeoutMs = timeoutMs;
    return 0;
}

extern "C" uint32_t HI_UNF_IR_SetFetchMode(uint32_t mode) {
    IrModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_IR_SetFetchMode", "%u", mode);
    if (call.Fault()) return call.Fault();
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    m.ui4FetchMode = mode;
    return 0;
}

extern "C" uint32_t HI_UNF_IR_GetValueWithProtocol(uint32_t* state, uint64_t* key, char* protocol,
                                                   uint32_t protocolSize, uint32_t timeoutMs) {
    if (!state || !key) return ORXSIM_ERR_BAD_PARAM;
    IrModule& m = Module();
    std::unique_lock<std::mutex> guard(m.lock);
    // Fixed once, so dropped events do not lengthen the wait: with 100 ms, a held-back release at
    // 60 ms leaves 40 ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Checked again after each wake-up, because the wait gives up the lock and
        // HI_UNF_IR_DeInit may have run meanwhile.
        if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
        while (!m.events.empty()) {
            IrEvent e = m.events.front();
            m.events.pop_front();
            // The event is already off the queue, so turning its switch on later does not bring it
            // back.
            if (!Reported(m, e)) continue;
            *state = e.state;
            *key = e.code;
            if (protocol && protocolSize > 0) snprintf(protocol, protocolSize, "%s", "nec");
            return 0;
        }
        // An event that arrives just as the time runs out is still looked at in one more round.
        if (m.arrived.wait_until(guard, deadline) == std::cv_status::timeout && m.events.empty())
            return ORXSIM_ERR_TIMEOUT;
    }
}

void ORXSIM_IrSend(uint32_t state, uint32_t code) {
    IrModule& m = Module();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        ORXSIM_Record("ORXSIM_IrSend", "%u 0x%08x", state, code);
        // When 64 events wait, the new one is lost and the older ones stay; the record above still
        // shows it.
        if (m.events.size() >= kBufferedEvents) return;
        m.events.push_back(IrEvent{state, code});
    }
    m.arrived.notify_all();
}

uint32_t ORXSIM_IrPending() {
    IrModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // Counts queued events the switches may yet hold back.
    return (uint32_t)m.events.size();
}
