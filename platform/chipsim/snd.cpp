/*
 * Keeps the simulated sound device as one state struct behind a mutex and answers the HI_UNF_SND
 * calls by checking and changing it. A call that changes state builds an ORXSIM_Call, which takes
 * the lock, records the request and takes the injected fault; the checks follow and the state is
 * written last, so a call that fails leaves it as it was. Init must come before Open, and Open
 * before the setters, Attach and Detach. Tests read the outcome through ORXSIM_SndGetState, and a
 * registered reset brings back the power-on state.
 */
#include "platform/chipsim/snd.h"

#include <algorithm>
#include <mutex>

#include "platform/chipsim/sim_record.h"

namespace {

struct SndModule {
    std::mutex lock;
    ORXSIM_SndState state;
};

// Never destroyed: driver threads may wait in it until the process ends.
SndModule& Module() {
    // The parentheses matter: they zero the flags and numbers of the state, which have no
    // initialisers of their own. Building on first use also makes the module independent of the
    // order in which files are initialised.
    static SndModule* module = new SndModule();
    return *module;
}

void ResetModule() {
    SndModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    m.state = ORXSIM_SndState{};
}

const bool kResetRegistered = ORXSIM_RegisterReset(ResetModule);

// Device 0 is the box's only sound device; most calls need it open.
uint32_t CheckDevice(SndModule& m, uint32_t fault, uint32_t dev, bool needOpen) {
    // The order decides which error a call with several faults gets: an injected code wins, and
    // device 1 before Init gives ORXSIM_ERR_NOT_INIT, not ORXSIM_ERR_BAD_PARAM. The caller must
    // hold the module's lock.
    if (fault) return fault;
    if (!m.state.bInit) return ORXSIM_ERR_NOT_INIT;
    if (dev != 0) return ORXSIM_ERR_BAD_PARAM;
    if (needOpen && !m.state.bOpen) return ORXSIM_ERR_BAD_STATE;
    return 0;
}

// The flag-setting calls share one shape.
uint32_t SetFlag(const char* call, uint32_t dev, uint32_t value, bool ORXSIM_SndState::*field) {
    SndModule& m = Module();
    ORXSIM_Call recorded(m.lock, call, "%u %u", dev, value);
    if (uint32_t err = CheckDevice(m, recorded.Fault(), dev, true)) return err;
    m.state.*field = value != 0;
    return 0;
}

}  // namespace

extern "C" uint32_t HI_UNF_SND_Init(void) {
    SndModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_SND_Init", "%s", "");
    if (call.Fault()) return call.Fault();
    m.state.bInit = true;
    return 0;
}

extern "C" uint32_t HI_UNF_SND_DeInit(void) {
    SndModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_SND_DeInit", "%s", "");
    if (call.Fault()) return call.Fault();
    // Unlike Close, this also puts volume, track mode, mutes and pass-through back to zero. It
    // succeeds without a prior Init.
    m.state = ORXSIM_SndState{};
    return 0;
}

extern "C" uint32_t HI_UNF_SND_Open(uint32_t dev) {
    SndModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_SND_Open", "%u", dev);
    if (uint32_t err = CheckDevice(m, call.Fault(), dev, false)) return err;
    m.state.bOpen = true;
    return 0;
}

extern "C" uint32_t HI_UNF_SND_Close(uint32_t dev) {
    SndModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_SND_Close", "%u", dev);
    if (uint32_t err = CheckDevice(m, call.Fault(), dev, false)) return err;
    m.state.bOpen = false;
    // Interfaces and mixer inputs do not outlive the open device, so they must be set up again
    // after the next Open; volume, mutes, track mode and pass-through stay. Closing a closed
    // device succeeds.
    m.state.abInterfaceEnabled[0] = m.state.abInterfaceEnabled[1] = false;
    m.state.astInputs.clear();
    return 0;
}

extern "C" uint32_t HI_UNF_SND_SetInterface(uint32_t dev, const HI_UNF_SND_Interface* intf) {
    SndModule& m = Module();
    // This comes before the ORXSIM_Call because its arguments read intf; a null request is
    // therefore not recorded and uses up no injected fault.
    if (!intf) return ORXSIM_ERR_BAD_PARAM;
    ORXSIM_Call call(m.lock, "HI_UNF_SND_SetInterface", "%u %u %u", dev, intf->ui4Interface, intf->bEnable);
    if (uint32_t err = CheckDevice(m, call.Fault(), dev, true)) return err;
    if (intf->ui4Interface >= 2) return ORXSIM_ERR_BAD_PARAM;
    m.state.abInterfaceEnabled[intf->ui4Interface] = intf->bEnable != 0;
    return 0;
}

extern "C" uint32_t HI_UNF_SND_Attach(uint32_t dev, uint32_t source, uint32_t mixType, uint32_t weight) {
    SndModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_SND_Attach", "%u 0x%x %u %u", dev, source, mixType, weight);
    if (uint32_t err = CheckDevice(m, call.Fault(), dev, true)) return err;
    if (weight > 100) return ORXSIM_ERR_BAD_PARAM;
    auto& inputs = m.state.astInputs;
    auto same = [source](const ORXSIM_SndMixerInput& in) { return in.ui4Source == source; };
    // A source can be in the mixer once. Attaching it again fails even with another weight, so
    // changing a weight takes a Detach first.
    if (std::find_if(inputs.begin(), inputs.end(), same) != inputs.end()) return ORXSIM_ERR_BAD_STATE;
    inputs.push_back(ORXSIM_SndMixerInput{source, mixType, weight});
    return 0;
}

extern "C" uint32_t HI_UNF_SND_Detach(uint32_t dev, uint32_t source) {
    SndModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_SND_Detach", "%u 0x%x", dev, source);
    if (uint32_t err = CheckDevice(m, call.Fault(), dev, true)) return err;
    auto& inputs = m.state.astInputs;
    auto same = [source](const ORXSIM_SndMixerInput& in) { return in.ui4Source == source; };
    auto it = std::find_if(inputs.begin(), inputs.end(), same);
    if (it == inputs.end()) return ORXSIM_ERR_BAD_STATE;
    inputs.erase(it);
    return 0;
}

extern "C" uint32_t HI_UNF_SND_SetHdmiPassThrough(uint32_t dev, uint32_t enable) {
    return SetFlag("HI_UNF_SND_SetHdmiPassThrough", dev, enable, &ORXSIM_SndState::bHdmiPassThrough);
}

extern "C" uint32_t HI_UNF_SND_SetAbsoluteVolume(uint32_t dev, int32_t dB) {
    SndModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_SND_SetAbsoluteVolume", "%u %d", dev, dB);
    if (uint32_t err = CheckDevice(m, call.Fault(), dev, true)) return err;
    // Both ends are accepted: 0 and -70 pass, 1 and -71 fail and keep the earlier volume, though
    // the request is already in the record.
    if (dB > 0 || dB < -70) return ORXSIM_ERR_BAD_PARAM;
    m.state.i4VolumeDb = dB;
    return 0;
}

extern "C" uint32_t HI_UNF_SND_SetTrackMode(uint32_t dev, uint32_t mode) {
    SndModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_SND_SetTrackMode", "%u %u", dev, mode);
    if (uint32_t err = CheckDevice(m, call.Fault(), dev, true)) return err;
    m.state.ui4TrackMode = mode;
    return 0;
}

extern "C" uint32_t HI_UNF_SND_SetDigitalMute(uint32_t dev, uint32_t mute) {
    return SetFlag("HI_UNF_SND_SetDigitalMute", dev, mute, &ORXSIM_SndState::bDigitalMute);
}

extern "C" uint32_t HI_UNF_SND_SetAnalogMute(uint32_t dev, uint32_t mute) {
    return SetFlag("HI_UNF_SND_SetAnalogMute", dev, mute, &ORXSIM_SndState::bAnalogMute);
}

ORXSIM_SndState ORXSIM_SndGetState() {
    SndModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.state;
}
