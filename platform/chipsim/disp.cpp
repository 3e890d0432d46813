/*
 * Keeps the settings of two simulated displays and the DAC mode in one module object behind one
 * lock, without driving any output. A typical setter records its call, takes an injected fault if
 * one is waiting, checks that the module is initialised and the display number valid, and then
 * stores the value. HI_UNF_DISP_Init must therefore come before the other driver calls, apart from
 * HI_UNF_DISP_DeInit. The ORXSIM_ functions at the end read the state back without needing it.
 */
#include "platform/chipsim/disp.h"

#include <mutex>

#include "platform/chipsim/sim_record.h"

namespace {

constexpr uint32_t kDisplays = 2;

ORXSIM_DispState PowerOnDisplay() {
    ORXSIM_DispState d = {};
    // Zero would mean attached to display 0, so "attached to none" needs a value of its own.
    d.i4AttachedTo = -1;
    return d;
}

struct DispModule {
    // Gives the displays the same starting state as ResetModule, so a first run and a run after a
    // reset begin alike.
    DispModule() {
        for (ORXSIM_DispState& d : displays) d = PowerOnDisplay();
    }
    std::mutex lock;
    bool bInit = false;
    HI_UNF_DISP_DacMode stDac = {};
    ORXSIM_DispState displays[kDisplays];
};

// Never destroyed: driver threads may wait in it until the process ends.
DispModule& Module() {
    static DispModule* module = new DispModule();
    return *module;
}

// Sets the fields one by one, because the mutex cannot be assigned and references to the module
// must stay valid. It clears more than HI_UNF_DISP_DeInit does: formats, colours, picture controls
// and open counts go as well.
void ResetModule() {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    m.bInit = false;
    m.stDac = HI_UNF_DISP_DacMode{};
    for (ORXSIM_DispState& d : m.displays) d = PowerOnDisplay();
}

// Registers during static initialisation, before main. Module() builds its object on first use, so
// it does not depend on the order in which source files are initialised.
const bool kResetRegistered = ORXSIM_RegisterReset(ResetModule);

// Guard of the per-display calls; records the request first so that refused ones show too.
uint32_t CheckDisplay(DispModule& m, uint32_t fault, uint32_t disp, ORXSIM_DispState** out) {
    // The order decides which error a caller sees: an injected fault wins over a missing init, and
    // that over a bad display number. *out is set just when the result is 0. The caller must hold
    // the lock, as the pointer leads into the shared state.
    if (fault) return fault;
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    if (disp >= kDisplays) return ORXSIM_ERR_BAD_PARAM;
    *out = &m.displays[disp];
    return 0;
}

// The four picture controls share one shape.
uint32_t SetPictureControl(const char* call, uint32_t disp, uint32_t value, uint32_t ORXSIM_DispState::*field) {
    // The member pointer selects the field to write, so the controls differ just in call name and
    // field. The value is stored as given, with no range check: 250 is kept as 250.
    DispModule& m = Module();
    ORXSIM_Call recorded(m.lock, call, "%u %u", disp, value);
    ORXSIM_DispState* d = nullptr;
    if (uint32_t err = CheckDisplay(m, recorded.Fault(), disp, &d)) return err;
    d->*field = value;
    return 0;
}

}  // namespace

extern "C" uint32_t HI_UNF_DISP_Init(void) {
    DispModule& m = Module();
    ORXSIM_Call call(m.lock, "HI_UNF_DISP_Init", "%s", "");
    if (call.Fault()) return call.Fault();
    // A repeated init succeeds and leaves the display settings as they are.
    m.bInit = true;
    return 0;
}

// Succeeds even without an init before it, and takes no injected fault. The displays are closed
// but keep their format, colours and attachment, so these are still there after the next init.
extern "C" uint32_t HI_UNF_DISP_DeInit(void) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_DISP_DeInit", "%s", "");
    m.bInit = false;
    for (ORXSIM_DispState& d : m.displays) d.bOpen = false;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_SetBgColor(uint32_t disp, const HI_UNF_DISP_BgColor* color) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // Tested before the recording, which reads the colour's fields; a null colour therefore leaves
    // no record and uses up no fault.
    if (!color) return ORXSIM_ERR_BAD_PARAM;
    ORXSIM_Record("HI_UNF_DISP_SetBgColor", "%u %u,%u,%u", disp, color->ui1Red, color->ui1Green, color->ui1Blue);
    ORXSIM_DispState* d = nullptr;
    if (uint32_t err = CheckDisplay(m, ORXSIM_TakeFault("HI_UNF_DISP_SetBgColor"), disp, &d)) return err;
    d->stBgColor = *color;
    // Tells a colour that was set from the power-on zeros, which would otherwise look the same as
    // a black one.
    d->bBgColorSet = true;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_SetIntfType(uint32_t disp, uint32_t type) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_DISP_SetIntfType", "%u %u", disp, type);
    ORXSIM_DispState* d = nullptr;
    if (uint32_t err = CheckDisplay(m, ORXSIM_TakeFault("HI_UNF_DISP_SetIntfType"), disp, &d)) return err;
    d->ui4IntfType = type;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_SetFormat(uint32_t disp, uint32_t format) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_DISP_SetFormat", "%u %u", disp, format);
    ORXSIM_DispState* d = nullptr;
    if (uint32_t err = CheckDisplay(m, ORXSIM_TakeFault("HI_UNF_DISP_SetFormat"), disp, &d)) return err;
    d->ui4Format = format;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_SetDacMode(const HI_UNF_DISP_DacMode* mode) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // The record line below reads seven words through the pointer, so null has to be refused
    // first.
    if (!mode) return ORXSIM_ERR_BAD_PARAM;
    const uint32_t* w = mode->aui4Dac;
    ORXSIM_Record("HI_UNF_DISP_SetDacMode", "%u,%u,%u,%u,%u,%u,%u", w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    // The DAC mode belongs to no single display, so the fault and init checks are made here in the
    // order CheckDisplay uses.
    if (uint32_t fault = ORXSIM_TakeFault("HI_UNF_DISP_SetDacMode")) return fault;
    if (!m.bInit) return ORXSIM_ERR_NOT_INIT;
    m.stDac = *mode;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_Attach(uint32_t slave, uint32_t master) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_DISP_Attach", "%u %u", slave, master);
    ORXSIM_DispState* d = nullptr;
    if (uint32_t err = CheckDisplay(m, ORXSIM_TakeFault("HI_UNF_DISP_Attach"), slave, &d)) return err;
    // CheckDisplay covers the slave alone. The master needs its own range check, and a display
    // cannot be attached to itself. Neither has to be open.
    if (master >= kDisplays || master == slave) return ORXSIM_ERR_BAD_PARAM;
    d->i4AttachedTo = (int32_t)master;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_Open(uint32_t disp) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_DISP_Open", "%u", disp);
    ORXSIM_DispState* d = nullptr;
    if (uint32_t err = CheckDisplay(m, ORXSIM_TakeFault("HI_UNF_DISP_Open"), disp, &d)) return err;
    // Counts changes from closed to open, not calls: open, open, close, open gives 2. Opening an
    // open display still succeeds.
    if (!d->bOpen) d->ui4OpenCount++;
    d->bOpen = true;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_Close(uint32_t disp) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_DISP_Close", "%u", disp);
    ORXSIM_DispState* d = nullptr;
    if (uint32_t err = CheckDisplay(m, ORXSIM_TakeFault("HI_UNF_DISP_Close"), disp, &d)) return err;
    // Closing a closed display succeeds too; the open count and the other settings stay.
    d->bOpen = false;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_SetLayerZorder(uint32_t disp, uint32_t layer, uint32_t zorder) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_Record("HI_UNF_DISP_SetLayerZorder", "%u %u %u", disp, layer, zorder);
    ORXSIM_DispState* d = nullptr;
    if (uint32_t err = CheckDisplay(m, ORXSIM_TakeFault("HI_UNF_DISP_SetLayerZorder"), disp, &d)) return err;
    // The layer indexes ui4LayerZorder directly, so just 0 and 1 may pass. Any zorder value is
    // accepted.
    if (layer >= 2) return ORXSIM_ERR_BAD_PARAM;
    d->ui4LayerZorder[layer] = zorder;
    return 0;
}

extern "C" uint32_t HI_UNF_DISP_SetBrightness(uint32_t disp, uint32_t value) {
    return SetPictureControl("HI_UNF_DISP_SetBrightness", disp, value, &ORXSIM_DispState::ui4Brightness);
}

extern "C" uint32_t HI_UNF_DISP_SetContrast(uint32_t disp, uint32_t value) {
    return SetPictureControl("HI_UNF_DISP_SetContrast", disp, value, &ORXSIM_DispState::ui4Contrast);
}

extern "C" uint32_t HI_UNF_DISP_SetSaturation(uint32_t disp, uint32_t value) {
    return SetPictureControl("HI_UNF_DISP_SetSaturation", disp, value, &ORXSIM_DispState::ui4Saturation);
}

extern "C" uint32_t HI_UNF_DISP_SetHue(uint32_t disp, uint32_t value) {
    return SetPictureControl("HI_UNF_DISP_SetHue", disp, value, &ORXSIM_DispState::ui4Hue);
}

// Unlike the setters this one leaves no record, though an injected fault still applies. On an
// error *value is not written.
extern "C" uint32_t HI_UNF_DISP_GetHue(uint32_t disp, uint32_t* value) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    ORXSIM_DispState* d = nullptr;
    if (!value) return ORXSIM_ERR_BAD_PARAM;
    if (uint32_t err = CheckDisplay(m, ORXSIM_TakeFault("HI_UNF_DISP_GetHue"), disp, &d)) return err;
    *value = d->ui4Hue;
    return 0;
}

bool ORXSIM_DispIsInit() {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.bInit;
}

// Copies the whole state under the lock, so the caller gets a consistent picture that later calls
// do not change. It works before init as well, and returns false for a bad display number or a
// null out.
bool ORXSIM_DispGet(uint32_t disp, ORXSIM_DispState* out) {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    if (disp >= kDisplays || !out) return false;
    *out = m.displays[disp];
    return true;
}

HI_UNF_DISP_DacMode ORXSIM_DispDacMode() {
    DispModule& m = Module();
    std::lock_guard<std::mutex> guard(m.lock);
    // Returned by value, so the copy is made while the lock is held. It is all zeros until a mode
    // is set.
    return m.stDac;
}
