// The observable side of the simulated box: every request that changes simulated hardware
// state is appended to one record that tests read, and faults can be injected per call name.
// Thread-safe; callable from any thread, including the simulated drivers' own threads.
#ifndef ORX_PLATFORM_CHIPSIM_SIM_RECORD_H
#define ORX_PLATFORM_CHIPSIM_SIM_RECORD_H

#include <stdarg.h>
#include <stdint.h>

#include <mutex>
#include <string>
#include <vector>

// Result codes of the simulated vendor interfaces (0 is success everywhere).
#define ORXSIM_ERR_NOT_INIT 0x80FF0001u
#define ORXSIM_ERR_BAD_PARAM 0x80FF0002u
#define ORXSIM_ERR_BAD_STATE 0x80FF0003u
#define ORXSIM_ERR_TIMEOUT 0x80FF0004u
#define ORXSIM_ERR_NO_DEVICE 0x80FF0005u

// Appends "call args" to the record, e.g. ORXSIM_Record("HI_UNF_SND_SetAbsoluteVolume", "0 -20").
void ORXSIM_Record(const char* call, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void ORXSIM_RecordV(const char* call, const char* fmt, va_list ap);

// A copy of the record, oldest first (the record keeps the latest 8192 requests).
std::vector<std::string> ORXSIM_RecordLines();
// Requests whose text starts with prefix ("HI_UNF_AVPLAY_Start" or "HI_UNF_AVPLAY_Start 2").
std::vector<std::string> ORXSIM_RecordMatching(const char* prefix);
// The same, each line led by its time in milliseconds since the record began ("1532 HI_...").
std::vector<std::string> ORXSIM_RecordStamped(const char* prefix);
unsigned ORXSIM_RecordCount(const char* prefix);
void ORXSIM_RecordClear();

// Makes the next `times` calls of `call` fail with `code` (times 0: every call until cleared).
void ORXSIM_InjectFault(const char* call, uint32_t code, unsigned times);
void ORXSIM_ClearFaults();
// Used by the simulated calls: the injected code for this call, or 0 when it is to succeed.
uint32_t ORXSIM_TakeFault(const char* call);

// The steps every simulated call that changes state takes first, in one place: the module's
// lock is held until the call returns, the request goes to the record, and the fault injected
// for the call is taken (Fault() 0: the call goes on).
class ORXSIM_Call {
public:
    ORXSIM_Call(std::mutex& lock, const char* call, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
    ORXSIM_Call(const ORXSIM_Call&) = delete;
    ORXSIM_Call& operator=(const ORXSIM_Call&) = delete;
    uint32_t Fault() const { return fault_; }

private:
    std::lock_guard<std::mutex> guard_;
    uint32_t fault_;
};

// Each simulated module registers how it returns to power-on state; ORXSIM_ResetAll runs them
// all and clears the record and the faults (tests call it between cases).
typedef void (*ORXSIM_ResetFn)(void);
bool ORXSIM_RegisterReset(ORXSIM_ResetFn fn);
void ORXSIM_ResetAll();

#endif
