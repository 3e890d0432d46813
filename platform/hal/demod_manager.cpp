// Demodulator manager over the tuner front end.
#include "platform/hal/demod_manager.h"

#include <string.h>

#include <atomic>

#include "platform/hal/front_panel.h"
#include "platform/os/ops_table.h"
#include "platform/os/sync.h"

// Tunes the cable front end, reads its state and spreads its lock reports. The ORXDEMOD_ entries
// check arguments and whether a menu owns the tuner, then pass on to the HALDEMOD_ functions,
// which talk to the front end. A tune stores its carrier here and marks it not locked; the answer
// comes later through HALDEMOD_EventCallBack, which updates the mark and calls
// ORXDEMOD_EventNotify. ORXDEMOD_GetLockedInfo answers from this record, while ORXDEMOD_GetStatus
// asks the driver afresh. ORXDEMOD_Install must run first, since it creates the mutexes the others
// take.
ORXDEMOD_TuneParams stTunerState;

namespace {

ORXOS_Mutex* mutexCntrlAcess = nullptr;

struct EventSlot {
    u32 ui4Event;
    ORXDEMOD_EventCallback pfCallback;
    u32 ui4Parameter;
};
// Indexed by the event number 0 to 2. A null callback means nobody is registered for that event.
EventSlot gastEventSlots[3];
ORXOS_Mutex* gpstEventMutex = nullptr;
ORXOS_OpsTable<ORXDEMOD_AppServices> gstAppServices;

// Word 10 of stTunerState is written by the tuning task and by the status task.
std::atomic<u32>& LockWord() { return reinterpret_cast<std::atomic<u32>&>(stTunerState.ui4LockStatus); }

// Either menu is enough. An unset service menu entry counts as not active, so tuning works before
// the application has registered its table.
bool MenuOwnsTuner() {
    auto serviceMenuActive = ORXOS_CurrentOps(gstAppServices).pfIsServiceMenuActive;
    return (serviceMenuActive && serviceMenuActive() != 0) || IsLoaderMenuActive() != 0;
}

// Turns the SDK's modulation value into the record's code, for example 0x102 into 7 (64-QAM). 0 is
// also taken as 64-QAM, 0x105 and 0x306 keep the code the record already has, and an unlisted
// value gives 0.
u32 CodeOfSdkModulation(u32 sdk, u32 current) {
    switch (sdk) {
    case 0x100: return 5;
    case 0x101: return 6;
    case 0x102: return 7;
    case 0x103: return 8;
    case 0x104: return 9;
    case 0x200: return 10;
    case 0x300: return 1;
    case 0x302: return 2;
    case 0x303: return 11;
    case 0x304: return 12;
    case 0x305: return 13;
    case 0: return 7;
    case 0x105:
    case 0x306: return current;
    default: return 0;
    }
}

// Copies the words that describe a carrier and leaves lock status and measurements alone. A tune
// relies on this: a whole-record copy would overwrite the not-locked mark it has just stored.
void CopyTunedCarrier(const ORXDEMOD_TuneParams* from, ORXDEMOD_TuneParams* to) {
    to->ui4Frequency = from->ui4Frequency;
    to->ui4SymbolRate = from->ui4SymbolRate;
    to->ui4Modulation = from->ui4Modulation;
    memcpy(to->aui4Delivery, from->aui4Delivery, sizeof(to->aui4Delivery));
}

// The slot is copied out under the mutex and the callback is called after it is released, so a
// callback may itself register without blocking on this mutex. The event must be 0 to 2, which
// both callers of the table check first.
EventSlot SlotOf(u32 event) {
    ORXOS_MutexLock(gpstEventMutex);
    EventSlot slot = gastEventSlots[event];
    ORXOS_MutexUnLock(gpstEventMutex);
    return slot;
}

}  // namespace

extern "C" {

// Each row is {level, percent} in falling order. The first row whose level lies below the input is
// found and the percent of the row before it is returned: 50 is not above 52 but is above 49, so
// the answer is 55 from the row {52, 55}. The row with level 0 ends the search, so levels 1 to 17
// give 0.
i32 ORX_GetSignalStrengthPercentage(u32 level) {
    static const i32 kRows[][2] = {{97, 99}, {96, 97}, {95, 96}, {92, 95}, {89, 92}, {86, 89}, {84, 86}, {81, 84},
                                   {78, 81}, {75, 78}, {72, 75}, {69, 72}, {66, 69}, {64, 66}, {62, 64}, {59, 62},
                                   {57, 59}, {55, 57}, {52, 55}, {49, 52}, {47, 49}, {45, 47}, {43, 45}, {41, 43},
                                   {39, 41}, {37, 39}, {36, 37}, {35, 36}, {33, 35}, {31, 33}, {29, 31}, {26, 29},
                                   {24, 26}, {22, 24}, {20, 22}, {18, 20}, {17, 18}, {0, -1}};
    if (level == 0) return 0;
    if (level > 96) return 99;
    // Starts at row 2 because a hit reads the row before it, and levels above 96 have already been
    // answered.
    for (size_t row = 2; row < sizeof(kRows) / sizeof(kRows[0]); ++row) {
        if (kRows[row][0] == 0) return 0;
        if ((i32)level > kRows[row][0]) return kRows[row - 1][1];
    }
    return 0;
}

// One table entry per dB from 20 to 43, so SNR 30 reads entry 10 and gives 62. Below the table the
// answer is 8 rather than 0, which is also what a failed SNR read shows.
i32 ORX_GetSignalQualityPercentage(u32 snr) {
    static const i32 kPercent[] = {30, 33, 36, 40, 43, 46, 50, 53, 57, 60, 62, 65,
                                   68, 70, 72, 75, 78, 81, 84, 86, 89, 91, 94, 96};   // SNR 20 to 43
    if (snr > 43) return 99;
    if (snr < 20) return 8;
    return kPercent[snr - 20];
}

// Values 1 to 5 map to 0x100 to 0x104, so 3 gives 0x102, the same value that 0 or anything above 5
// falls back to.
u32 ORX_GetQamValueFromStreamValue(u32 value) { return value >= 1 && value <= 5 ? 0x100 + value - 1 : 0x102; }

u32 ORXDEMOD_Install(u32) {
    mutexCntrlAcess = ORXOS_CreateMutex(0);
    gpstEventMutex = ORXOS_CreateMutex(0);
    // Comes after both mutexes, because it registers the callback that takes the event mutex, and
    // a report may arrive from then on.
    HALDEMOD_Install();
    return 0;
}

u32 ORXDEMOD_UnInstall(void) { return HALDEMOD_UnInstall(); }

u32 ORXDEMOD_ManualScan(u32, ORXDEMOD_TuneParams* params) {
    // Tested before the record, so while a menu owns the tuner even a null record gives 0.
    if (MenuOwnsTuner()) return 0;
    if (!params) return 2;
    return HALDEMOD_ManualScan(params);
}

u32 ORXDEMOD_GetStatus(u32, ORXDEMOD_TuneParams* params) {
    if (!params || MenuOwnsTuner()) return 2;
    ORXOS_MutexLock(mutexCntrlAcess);
    u32 rc = HALDEMOD_GetStatus(params);
    ORXOS_MutexUnLock(mutexCntrlAcess);
    return rc;
}

// Has no menu test, since it reads the stored carrier and does not touch the front end.
u32 ORXDEMOD_GetLockedInfo(u32, ORXDEMOD_TuneParams* params) {
    if (!params) return 2;
    return HALDEMOD_GetLockedInfo(params);
}

u32 ORXDEMOD_AutoScan(u32, const void* params) { return !params || MenuOwnsTuner() ? 2 : HALDEMOD_AutoScan(); }

u32 ORXDEMOD_ScanStop(u32 unit) {
    if (MenuOwnsTuner()) return 2;
    HALDEMOD_ScanStop();
    return unit;
}

u32 ORXDEMOD_ScanNext(u32 unit) {
    if (MenuOwnsTuner()) return 2;
    HALDEMOD_ScanNext();
    return unit;
}

void ORXDEMOD_RegisterAppServices(const ORXDEMOD_AppServices* services) {
    ORXOS_PublishOps(&gstAppServices, services);
}

// An event above 2 is ignored and still answers 0. Registering a null callback removes the
// previous one.
u32 ORXDEMOD_EventRegister(u32 event, ORXDEMOD_EventCallback callback, u32 parameter) {
    if (event > ORXDEMOD_EVENT_NOT_LOCKED) return 0;
    ORXOS_MutexLock(gpstEventMutex);
    gastEventSlots[event] = {event, callback, parameter};
    ORXOS_MutexUnLock(gpstEventMutex);
    return 0;
}

// Every lock, loss and not-locked report reaches the application's no-signal handling as
// soon as it is registered, whether or not an event callback is: the box must learn of a
// signal lost while it is still starting.
void ORXDEMOD_EventNotify(u32 halEvent) {
    if (halEvent < 1 || halEvent > 3) return;
    // Front-end reports count from 1 and events from 0: report 2 becomes event 1, signal lost, and
    // the application is told 0.
    u32 event = halEvent - 1;
    if (auto noSignal = ORXOS_CurrentOps(gstAppServices).pfCallNoSignalProcess) {
        noSignal(event == ORXDEMOD_EVENT_LOCKED ? 1 : 0);
    }
    EventSlot slot = SlotOf(event);
    if (slot.pfCallback && slot.ui4Event == event) slot.pfCallback(event, slot.ui4Parameter);
}

u32 ORXDEMOD_SendDiseqcCommand(u32, u32, const u8* command) { return command ? HALDEMOD_SendDiseqcCommand() : 2; }

u32 ORXDEMOD_GetTunerParams(void* params, u32 size) { return !params || !size ? 2 : HALDEMOD_GetTunerParams(); }

u32 ORXDEMOD_LNBSwitch(void) { return HALDEMOD_LNBSwitch(); }

u32 ORXDEMOD_ConfigureLNB(void) { return HALDEMOD_ConfigureLNB(); }

void ORXDEMOD_GetRevision(void) { HALDEMOD_GetRevision(); }

// No caller in this configuration: the front end stays installed while the box runs.
u32 HALDEMOD_UnInstall(void) { return ORX_HIADP_Tuner_DeInit(); }

u32 HALDEMOD_GetLockedInfo(ORXDEMOD_TuneParams* params) {
    if (LockWord().load() != ORXDEMOD_LOCKED) return 1;
    CopyTunedCarrier(&stTunerState, params);
    return 0;
}

// The cable front end has no automatic scan, no satellite equipment and no revision to give.
u32 HALDEMOD_AutoScan(void) { return 0; }
u32 HALDEMOD_ConfigureLNB(void) { return ORXDEMOD_NOT_SUPPORTED; }
u32 HALDEMOD_LNBSwitch(void) { return ORXDEMOD_NOT_SUPPORTED; }
u32 HALDEMOD_SendDiseqcCommand(void) { return ORXDEMOD_NOT_SUPPORTED; }
u32 HALDEMOD_GetTunerParams(void) { return 0; }
void HALDEMOD_ScanStop(void) {}
void HALDEMOD_ScanNext(void) {}
void HALDEMOD_GetRevision(void) {}

u32 HALDEMOD_Install(void) {
    ORVEX_CDI_TunerInit();
    ORVEX_CDI_TunerAddCallback(0, HALDEMOD_EventCallBack, 0);
    return 0;
}

// A tune marks the carrier not locked until the front end reports its lock: a carrier that
// never locked is never reported locked. The mark comes before the connect, because a tune of
// the carrier the front end already holds reports its lock within the connect itself.
u32 HALDEMOD_ManualScan(ORXDEMOD_TuneParams* params) {
    // The second word packs the symbol rate into the low 24 bits and the modulation code into the
    // top 8: 6875 kS/s with code 7 gives 0x07001ADB.
    ORXTUNER_ConnectParams request = {params->ui4Frequency,
                                      (params->ui4SymbolRate & 0xFFFFFF) | ((params->ui4Modulation & 0xFF) << 24)};
    LockWord().store(ORXDEMOD_NOT_LOCKED);
    CopyTunedCarrier(params, &stTunerState);
    // A refused connect leaves the new carrier stored and marked not locked, so locked information
    // is not given for it.
    return ORVEX_CDI_TunerConnect(0, &request) != 0 ? 1 : 0;
}

u32 HALDEMOD_GetStatus(ORXDEMOD_TuneParams* params) {
    HI_UNF_TUNER_STATUS_S status;
    if (HI_UNF_TUNER_GetStatus(0, &status) != HI_SUCCESS) return 1;
    bool locked = status.enLockStatus == HI_UNF_TUNER_SIGNAL_LOCKED;
    // The measurements are filled in for a locked cable signal; otherwise these fields keep what
    // the caller put there, which is why the record is cleared before use.
    if (locked && status.stConnectPara.enSigType == HI_UNF_TUNER_SIG_TYPE_CAB) {
        params->ui4Frequency = status.stConnectPara.u32Freq;
        // The driver's rate is divided down to the record's kS/s: 6875000 becomes 6875.
        params->ui4SymbolRate = status.stConnectPara.u32SymbolRate / 1000;
        HI_U32 ber[3] = {0, 0, 0};
        // Read into a local array first, so a failed read leaves the caller's error counts as they
        // were.
        if (HI_UNF_TUNER_GetBER(0, ber) == HI_SUCCESS) memcpy(params->aui4Ber, ber, sizeof(ber));
        HI_U32 snr = 0;
        params->ui4Snr = HI_UNF_TUNER_GetSNR(0, &snr) == HI_SUCCESS ? snr : 0;
        HI_U32 level = 0;
        if (HI_UNF_TUNER_GetSignalStrength(0, &level) == HI_SUCCESS) params->ui4RawStrength = level;
        else params->ui4Strength = 0;
        params->ui4Strength = (u32)ORX_GetSignalStrengthPercentage(params->ui4RawStrength);
        params->ui4Quality = (u32)ORX_GetSignalQualityPercentage(params->ui4Snr);
    }
    params->ui4LockStatus = locked ? ORXDEMOD_LOCKED
                                   : status.enLockStatus == HI_UNF_TUNER_SIGNAL_DROPPED ? ORXDEMOD_NOT_LOCKED : 0;
    if (locked) params->ui4Modulation = CodeOfSdkModulation(status.stConnectPara.enModType, params->ui4Modulation);
    return 0;
}

void HALDEMOD_EventCallBack(u32, const ORXTUNER_EventRecord* event) {
    if (!event) return;
    switch (event->ui4State) {
    case ORXTUNER_LOCKED:
        // The mark is stored before the notification, so a callback that asks for the locked
        // carrier already gets it.
        LockWord().store(ORXDEMOD_LOCKED);
        ORXDEMOD_EventNotify(1);
        break;
    case ORXTUNER_LOST:
        LockWord().store(ORXDEMOD_NOT_LOCKED);
        ORXDEMOD_EventNotify(2);
        break;
    case ORXTUNER_NOT_LOCKED:
        // The lock word is not written here, because the tune stored the not-locked mark before it
        // connected.
        ORXDEMOD_EventNotify(3);
        break;
    default:
        break;
    }
}

}  // extern "C"
