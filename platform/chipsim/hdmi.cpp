/*
 * Simulates a one-port HDMI transmitter and the sink attached to it. The port moves through
 * initialised, open and started, and calls made too early are refused: Init comes first, then
 * Open, then Start, the attributes and the sink query. Tests change the sink with ORXSIM_HdmiPlug
 * and ORXSIM_HdmiUnplug, which store it and then deliver an event to the callback given to Init.
 * State, sink and callback share one mutex, which is not held while the callback runs.
 */
#include "platform/chipsim/hdmi.h"

#include <pthread.h>

#include <mutex>
#include <thread>

#include "platform/chipsim/sim_record.h"

namespace {

struct HdmiModule {
    std::mutex lock;
    ORXSIM_HdmiState state = {};
    ORXSIM_HdmiSink sink = {};
    HI_UNF_HDMI_EventCallback pfCallback = nullptr;
    void* pvArg = nullptr;
};

// Never destroyed: driver threads may wait in it until the process ends.
HdmiModule& Module() {
    static HdmiModule* module = new HdmiModule();
    return *module;
}

// Also unplugs the sink and forgets the callback, without raising an event.
void ResetModule() {
    HdmiModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    m.state = ORXSIM_HdmiState{};
    m.sink = ORXSIM_HdmiSink{};
    m.pfCallback = nullptr;
    m.pvArg = nullptr;
}

const bool kResetRegistered = ORXSIM_RegisterReset(ResetModule);

// Port 0 is the only HDMI port of the box.
uint32_t CheckPort(HdmiModule& m, uint32_t fault, uint32_t port, bool needOpen) {
    // The order decides which error is seen: an injected fault hides the rest, and a wrong port is
    // reported before a port that is not open.
    if (fault) return fault;
    if (!m.state.bInit) return ORXSIM_ERR_NOT_INIT;
    if (port != 0) return ORXSIM_ERR_BAD_PARAM;
    if (needOpen && !m.state.bOpen) return ORXSIM_ERR_BAD_STATE;
    return 0;
}

}  // namespace

extern "C" uint32_t HI_UNF_HDMI_Init(HI_UNF_HDMI_EventCallback callback, void* arg, uint32_t forceMode) {
    HdmiModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_HDMI_Init", "force=%u", forceMode);
    if (call.Fault()) return call.Fault();
    m.state.bInit = true;
    m.state.ui4ForceMode = forceMode;
    // A repeated Init replaces the callback and its argument but leaves an open or started port as
    // it is.
    m.pfCallback = callback;
    m.pvArg = arg;
    return 0;
}

extern "C" uint32_t HI_UNF_HDMI_DeInit(void) {
    HdmiModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_HDMI_DeInit", "%s", "");
    if (call.Fault()) return call.Fault();
    // The attributes, start count and sink are kept. With the callback gone, a later plug still
    // changes the sink but calls nobody.
    m.state.bInit = m.state.bOpen = m.state.bStarted = false;
    m.pfCallback = nullptr;
    m.pvArg = nullptr;
    return 0;
}

extern "C" uint32_t HI_UNF_HDMI_Open(uint32_t port) {
    HdmiModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_HDMI_Open", "%u", port);
    if (uint32_t err = CheckPort(m, call.Fault(), port, false)) return err;
    m.state.bOpen = true;
    return 0;
}

extern "C" uint32_t HI_UNF_HDMI_Close(uint32_t port) {
    HdmiModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_HDMI_Close", "%u", port);
    // Does not ask for an open port, so closing twice succeeds. Closing also ends a started
    // output.
    if (uint32_t err = CheckPort(m, call.Fault(), port, false)) return err;
    m.state.bOpen = m.state.bStarted = false;
    return 0;
}

extern "C" uint32_t HI_UNF_HDMI_Start(uint32_t port) {
    HdmiModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_HDMI_Start", "%u", port);
    if (uint32_t err = CheckPort(m, call.Fault(), port, true)) return err;
    m.state.bStarted = true;
    // Counts each successful call, including a Start on a port already started.
    m.state.ui4StartCount++;
    return 0;
}

extern "C" uint32_t HI_UNF_HDMI_Stop(uint32_t port) {
    HdmiModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_HDMI_Stop", "%u", port);
    if (uint32_t err = CheckPort(m, call.Fault(), port, true)) return err;
    m.state.bStarted = false;
    return 0;
}

extern "C" uint32_t HI_UNF_HDMI_GetAttr(uint32_t port, HI_UNF_HDMI_Attr* attr) {
    HdmiModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!attr) return ORXSIM_ERR_BAD_PARAM;
    if (uint32_t err = CheckPort(m, ORXSIM_TakeFault("HI_UNF_HDMI_GetAttr"), port, true)) return err;
    *attr = m.state.stAttr;
    return 0;
}

extern "C" uint32_t HI_UNF_HDMI_SetAttr(uint32_t port, const HI_UNF_HDMI_Attr* attr) {
    HdmiModule& m = Module();
    // Must come before the call is recorded, because the record's arguments read the fields of
    // attr.
    if (!attr) return ORXSIM_ERR_BAD_PARAM;
    ORXSIM_Call call(m.lock, "HI_UNF_HDMI_SetAttr", "%u hdmi=%u video=%u color=%u audio=%u avi=%u aud=%u", port,
                  attr->bEnableHdmi, attr->bEnableVideo, attr->ui4OutColorMode, attr->bEnableAudio,
                  attr->bEnableAviInfoFrame, attr->bEnableAudInfoFrame);
    if (uint32_t err = CheckPort(m, call.Fault(), port, true)) return err;
    m.state.stAttr = *attr;
    return 0;
}

extern "C" uint32_t HI_UNF_HDMI_GetSinkCapability(uint32_t port, HI_UNF_HDMI_SinkCap* cap) {
    HdmiModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!cap) return ORXSIM_ERR_BAD_PARAM;
    if (uint32_t err = CheckPort(m, ORXSIM_TakeFault("HI_UNF_HDMI_GetSinkCapability"), port, true)) return err;
    // Reached only on an open port, so this error means the sink is absent or its capabilities are
    // set as unreadable.
    if (!m.sink.bCapsReadable) return ORXSIM_ERR_NO_DEVICE;
    *cap = HI_UNF_HDMI_SinkCap{};
    // The structure was cleared just before, so the words the simulation does not model read as 0.
    cap->bConnected = m.sink.bConnected;
    cap->bSupportHdmi = m.sink.bSupportHdmi;
    cap->bSupportYCbCr = m.sink.bSupportYCbCr;
    return 0;
}

void ORXSIM_HdmiRaiseEvent(uint32_t event) {
    HI_UNF_HDMI_EventCallback callback;
    void* arg;
    {
        HdmiModule& m = Module();
        // Held only to record the event and copy the callback. Were it still held during the
        // callback, a call from there back into this module would block for good, as the raising
        // thread waits for it.
        std::lock_guard<std::mutex> guard(m.lock);
        ORXSIM_Record("ORXSIM_HdmiEvent", "0x%x", event);
        callback = m.pfCallback;
        arg = m.pvArg;
    }
    // Without a callback the event is recorded and no thread is started.
    if (!callback) return;
    std::thread driver([callback, event, arg] {
        // The name has 14 characters; Linux accepts at most 15 for a thread.
        pthread_setname_np(pthread_self(), "sim-hdmi-event");
        callback(event, arg);
    });
    // Waits until the callback has returned, so a test can check its effects straight away. The
    // caller must not hold a lock the callback needs, or both threads wait forever.
    driver.join();
}

void ORXSIM_HdmiPlug(const ORXSIM_HdmiSink& sink) {
    {
        HdmiModule& m = Module();
        std::lock_guard<std::mutex> guard(m.lock);
        // Stored before the event is raised, so a callback that queries the capabilities sees the
        // new sink. The inner scope releases the mutex, which ORXSIM_HdmiRaiseEvent takes again.
        m.sink = sink;
    }
    ORXSIM_HdmiRaiseEvent(HI_UNF_HDMI_EVENT_HOTPLUG);
}

void ORXSIM_HdmiUnplug() {
    {
        HdmiModule& m = Module();
        std::lock_guard<std::mutex> guard(m.lock);
        // The empty sink has bCapsReadable false, so a capability query from the unplug callback
        // already gets ORXSIM_ERR_NO_DEVICE.
        m.sink = ORXSIM_HdmiSink{};
    }
    ORXSIM_HdmiRaiseEvent(HI_UNF_HDMI_EVENT_UNPLUG);
}

// Returns a copy taken under the lock, so its fields belong to one moment and do not follow later
// changes.
ORXSIM_HdmiState ORXSIM_HdmiGetState() {
    HdmiModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.state;
}
