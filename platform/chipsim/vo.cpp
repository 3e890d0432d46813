/*
 * Models a video output unit in memory: an initialised flag, two layers and four window slots, all
 * guarded by one mutex. The HI_UNF_ calls change or read this state and return 0 or an error code,
 * and most of them first record their arguments and give way to a pending fault. Init has to come
 * before a layer is opened or a window created. A window is then addressed by the handle
 * CreateWindow gave out, until it is destroyed or the whole module is cleared. The ORXSIM_
 * functions at the end let other code inspect the state without recording a call.
 */
#include "platform/chipsim/vo.h"

#include <mutex>

#include "platform/chipsim/sim_record.h"

namespace {

// A window handle is this base plus the slot index, so the four handles are 0x00D20000 to
// 0x00D20003.
constexpr uint32_t kWindowBase = 0x00D20000u;
constexpr uint32_t kMaxWindows = 4;
constexpr uint32_t kLayers = 2;

// The lock guards every other field; functions that take a VoModule reference expect their caller
// to hold it.
struct VoModule {
    std::mutex lock;
    bool bInit = false;
    bool abLayerOpen[kLayers] = {};
    ORXSIM_VoWindowState windows[kMaxWindows] = {};
};

// Never destroyed: driver threads may wait in it until the process ends.
VoModule& Module() {
    // Built on first use, which also makes it available to code running during static
    // initialisation.
    static VoModule* module = new VoModule();
    return *module;
}

// Takes the lock itself, so it must not be called by code already holding it.
void ResetModule() {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    m.bInit = false;
    for (bool& open : m.abLayerOpen) open = false;
    for (ORXSIM_VoWindowState& w : m.windows) w = ORXSIM_VoWindowState{};
}

// The initialiser makes the registration, before any explicit call into this module is needed.
const bool kResetRegistered = ORXSIM_RegisterReset(ResetModule);

// Turns a handle back into its slot: 0x00D20002 gives index 2, while 0x00D20004 gives 4 and is
// refused. The pointer is into the shared array, so use it only under the lock.
ORXSIM_VoWindowState* FindWindow(VoModule& m, uint32_t window) {
    uint32_t index = window - kWindowBase;
    if (window < kWindowBase || index >= kMaxWindows || !m.windows[index].bCreated) return nullptr;
    return &m.windows[index];
}

// The order decides which error is seen: fault, then missing init, then bad handle. Callers take
// the fault while building the arguments, so it is used up even when a later check would have
// failed.
uint32_t CheckWindow(VoModule& m, uint32_t fault, uint32_t window, ORXSIM_VoWindowState** out) {
    if (fault) return fault;
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    *out = FindWindow(m, window);
    return *out ? 0 : ORXSIM_ERR_BAD_PARAM;
}

}  // namespace

extern "C" uint32_t HI_UNF_VO_Init(uint32_t mode) {
    VoModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_VO_Init", "%u", mode);
    if (call.Fault()) return call.Fault();
    // Layers and windows are left alone, so a repeated init keeps them.
    m.bInit = true;
    return 0;
}

extern "C" uint32_t HI_UNF_VO_DeInit(void) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_VO_DeInit", "%s", "");
    m.bInit = false;
    // Cleared here rather than through ResetModule, which would lock the same mutex again and
    // deadlock. Handles given out earlier stop working.
    for (bool& open : m.abLayerOpen) open = false;
    for (ORXSIM_VoWindowState& w : m.windows) w = ORXSIM_VoWindowState{};
    return 0;
}

extern "C" uint32_t HI_UNF_VO_Open(uint32_t layer) {
    VoModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_VO_Open", "%u", layer);
    if (call.Fault()) return call.Fault();
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    if (layer >= kLayers) return ORXSIM_ERR_BAD_PARAM;
    m.abLayerOpen[layer] = true;
    return 0;
}

// Unlike Open, this needs no init and takes no fault; closing a layer that is already closed
// succeeds.
extern "C" uint32_t HI_UNF_VO_Close(uint32_t layer) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_VO_Close", "%u", layer);
    if (layer >= kLayers) return ORXSIM_ERR_BAD_PARAM;
    m.abLayerOpen[layer] = false;
    return 0;
}

extern "C" uint32_t HI_UNF_VO_CreateWindow(const HI_UNF_VO_WindowAttr* attr, uint32_t* window) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // Comes before the recording because that reads through attr. A null argument therefore leaves
    // no record and does not use up a fault.
    if (!attr || !window) return ORXSIM_ERR_BAD_PARAM;
    ORXSIM_Record("HI_UNF_VO_CreateWindow", "disp=%u out=%d,%d,%dx%d", attr->ui4Display, attr->stOutputRect.i4X,
                  attr->stOutputRect.i4Y, attr->stOutputRect.i4Width, attr->stOutputRect.i4Height);
    if (uint32_t fault = ORXSIM_TakeFault("HI_UNF_VO_CreateWindow")) return fault;
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    // Takes the lowest free slot, so the handle of a destroyed window is given out again.
    for (uint32_t i = 0; i < kMaxWindows; ++i) {
        if (m.windows[i].bCreated) continue;
        // Starts from a blank state, so the new window has no source, is disabled and has a reset
        // count of 0.
        m.windows[i] = ORXSIM_VoWindowState{};
        m.windows[i].bCreated = true;
        m.windows[i].stAttr = *attr;
        *window = kWindowBase + i;
        return 0;
    }
    // All four slots are taken.
    return ORXSIM_ERR_BAD_STATE;
}

extern "C" uint32_t HI_UNF_VO_DestroyWindow(uint32_t window) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_VO_DestroyWindow", "0x%x", window);
    ORXSIM_VoWindowState* w = nullptr;
    // On success the slot is blanked, which clears bCreated and so makes both the handle invalid
    // and the slot free.
    if (uint32_t err = CheckWindow(m, ORXSIM_TakeFault("HI_UNF_VO_DestroyWindow"), window, &w)) return err;
    *w = ORXSIM_VoWindowState{};
    return 0;
}

extern "C" uint32_t HI_UNF_VO_GetWindowAttr(uint32_t window, HI_UNF_VO_WindowAttr* attr) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_VoWindowState* w = nullptr;
    if (!attr) return ORXSIM_ERR_BAD_PARAM;
    if (uint32_t err = CheckWindow(m, ORXSIM_TakeFault("HI_UNF_VO_GetWindowAttr"), window, &w)) return err;
    *attr = w->stAttr;
    return 0;
}

extern "C" uint32_t HI_UNF_VO_SetWindowAttr(uint32_t window, const HI_UNF_VO_WindowAttr* attr) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_VoWindowState* w = nullptr;
    if (!attr) return ORXSIM_ERR_BAD_PARAM;
    ORXSIM_Record("HI_UNF_VO_SetWindowAttr", "0x%x aspect=%u cvrs=%u out=%d,%d,%dx%d", window,
                  attr->ui4AspectRatio, attr->ui4AspectConversion, attr->stOutputRect.i4X, attr->stOutputRect.i4Y,
                  attr->stOutputRect.i4Width, attr->stOutputRect.i4Height);
    if (uint32_t err = CheckWindow(m, ORXSIM_TakeFault("HI_UNF_VO_SetWindowAttr"), window, &w)) return err;
    // Replaces the whole structure without checking its values; to change one field, read the
    // attributes first and write them all back.
    w->stAttr = *attr;
    return 0;
}

extern "C" uint32_t HI_UNF_VO_AttachWindow(uint32_t window, uint32_t source) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_VO_AttachWindow", "0x%x 0x%x", window, source);
    ORXSIM_VoWindowState* w = nullptr;
    if (uint32_t err = CheckWindow(m, ORXSIM_TakeFault("HI_UNF_VO_AttachWindow"), window, &w)) return err;
    // Overwrites any source already attached; no detach is required in between.
    w->ui4Source = source;
    return 0;
}

extern "C" uint32_t HI_UNF_VO_DetachWindow(uint32_t window, uint32_t source) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_VO_DetachWindow", "0x%x 0x%x", window, source);
    ORXSIM_VoWindowState* w = nullptr;
    if (uint32_t err = CheckWindow(m, ORXSIM_TakeFault("HI_UNF_VO_DetachWindow"), window, &w)) return err;
    // Only the source that is attached can be detached, so a late detach of an old player does not
    // cut off its successor.
    if (w->ui4Source != source) return ORXSIM_ERR_BAD_STATE;
    w->ui4Source = 0;
    return 0;
}

extern "C" uint32_t HI_UNF_VO_SetWindowEnable(uint32_t window, uint32_t enable) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_VO_SetWindowEnable", "0x%x %u", window, enable);
    ORXSIM_VoWindowState* w = nullptr;
    if (uint32_t err = CheckWindow(m, ORXSIM_TakeFault("HI_UNF_VO_SetWindowEnable"), window, &w)) return err;
    w->bEnabled = enable != 0;
    return 0;
}

extern "C" uint32_t HI_UNF_VO_ResetWindow(uint32_t window, uint32_t mode) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_VO_ResetWindow", "0x%x %u", window, mode);
    ORXSIM_VoWindowState* w = nullptr;
    if (uint32_t err = CheckWindow(m, ORXSIM_TakeFault("HI_UNF_VO_ResetWindow"), window, &w)) return err;
    // A reset changes no picture here; the count and the last mode are kept for ORXSIM_VoGetWindow
    // to report.
    w->ui4ResetCount++;
    w->ui4LastResetMode = mode;
    return 0;
}

// Hands out a copy made under the lock, so later calls do not alter what the caller holds. False
// for an unknown handle or a null pointer.
bool ORXSIM_VoGetWindow(uint32_t window, ORXSIM_VoWindowState* out) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_VoWindowState* w = FindWindow(m, window);
    if (!w || !out) return false;
    *out = *w;
    return true;
}

uint32_t ORXSIM_VoWindowHandles(uint32_t* out, uint32_t max) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    uint32_t n = 0;
    // Packs the handles without gaps: with slots 0 and 2 in use, out receives 0x00D20000 and
    // 0x00D20002 and the result is 2. A null out gives 0.
    for (uint32_t i = 0; i < kMaxWindows && n < max && out; ++i) {
        if (m.windows[i].bCreated) out[n++] = kWindowBase + i;
    }
    return n;
}

bool ORXSIM_VoIsInit() {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.bInit;
}

bool ORXSIM_VoLayerOpen(uint32_t layer) {
    VoModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // The range test comes first, so a layer of 2 or more answers false instead of reading past
    // the array.
    return layer < kLayers && m.abLayerOpen[layer];
}
