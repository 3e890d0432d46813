// Tuner front end: connect, callback registration and the status task.
#include "platform/hal/tuner.h"

#include <string.h>
#include <unistd.h>

#include "platform/os/task.h"

// Runs tuner 0 from one control record that the connect call, the callback registration and the
// status task share under its mutex. A connect stores the request, advances a counter and starts
// the SDK without waiting. The status task then polls the lock state and compares that counter
// with the last reported one, so a lock is reported once per connect. Callbacks are called from a
// copy after the mutex is released. The first successful ORVEX_CDI_TunerInit must come before a
// connect, and before registration too, because it empties the callback slots.
ORXTUNER_Control stCdiTunerCtrl = {PTHREAD_MUTEX_INITIALIZER, {}, 0, 0, 0, 0, {}, 0, 0};

namespace {

constexpr u32 kFrontEndDeviceType = 24;
constexpr u32 kOlderDeviceType = 22;
constexpr u32 kBlockingConnectMs = 500;

// What a notification reads, copied under the mutex so that it never sees a half-written
// connection or slot.
struct Snapshot {
    HI_UNF_TUNER_CONNECT_PARA_S stConnection;
    ORXTUNER_CallbackSlot astSlots[ORXTUNER_CALLBACK_SLOTS];
};

Snapshot TakeSnapshot() {
    Snapshot s;
    pthread_mutex_lock(&stCdiTunerCtrl.mutex);
    s.stConnection = stCdiTunerCtrl.stConnection;
    memcpy(s.astSlots, stCdiTunerCtrl.astSlots, sizeof(s.astSlots));
    pthread_mutex_unlock(&stCdiTunerCtrl.mutex);
    return s;
}

// Only 0x100 to 0x104 have a code here (5 to 9); other SDK values give 0. The way back is not
// exact: codes 3, 4 and 7 all become 0x102 in ORXTUNER_SdkModulation, and 0x102 comes back as 7.
u32 ModulationCodeOfSdk(u32 sdk) { return sdk >= 0x100 && sdk <= 0x104 ? sdk - 0x100 + 5 : 0; }

// Must be called without the mutex, so that a callback can itself connect or register. The record
// lives on this stack and is rebuilt for each slot, since only the parameter differs. The rate is
// the stored, snapped one: a request for 6874 kS/s is reported as 6875. With SDK value 0x102 (258)
// the modulation word is 7 for locked or lost, but 3 for not locked.
void Notify(const Snapshot& s, u32 state) {
    for (const ORXTUNER_CallbackSlot& slot : s.astSlots) {
        if (!slot.pfCallback) continue;
        ORXTUNER_EventRecord event = {0,
                                      state,
                                      s.stConnection.u32Freq,
                                      s.stConnection.u32SymbolRate / 1000,
                                      0,
                                      state == ORXTUNER_NOT_LOCKED ? s.stConnection.enModType - 255
                                                                   : ModulationCodeOfSdk(s.stConnection.enModType),
                                      slot.ui4Parameter};
        slot.pfCallback(0, &event);
    }
}

// Both ranges include their ends: 6865000 and 6885000 become 6875000, while 6887000 lies between
// the ranges and stays as it is.
u32 SnapSymbolRate(u32 sps) {
    if (sps >= 6865000 && sps <= 6885000) return 6875000;
    if (sps >= 6890000 && sps <= 6910000) return 6900000;
    return sps;
}

void CloseAndDeInit() {
    HI_UNF_TUNER_Close(0);
    HI_UNF_TUNER_DeInit();
}

// Tuner 0 initialised, opened and given its attributes, the second word the device type:
// 0, or the failing SDK code with the tuner closed and de-initialised again.
HI_S32 SetUpSdk(u32 deviceType) {
    HI_S32 rc = HI_UNF_TUNER_Init();
    // Nothing has been opened at this point, so the module is de-initialised without a close.
    if (rc != HI_SUCCESS) {
        HI_UNF_TUNER_DeInit();
        return rc;
    }
    HI_UNF_TUNER_ATTR_S attr;
    const u32 words[9] = {HI_UNF_TUNER_SIG_TYPE_CAB, deviceType, 0x74, 256, 0xA0, 1, 3, 0, 0};
    if ((rc = HI_UNF_TUNER_Open(0)) != HI_SUCCESS || (rc = HI_UNF_TUNER_GetDeftAttr(0, &attr)) != HI_SUCCESS) {
        CloseAndDeInit();
        return rc;
    }
    // The defaults are read first because only nine words are replaced here; any further words of
    // the attribute keep the SDK's values.
    memcpy(attr.au32Word, words, sizeof(words));
    if ((rc = HI_UNF_TUNER_SetAttr(0, &attr)) != HI_SUCCESS) CloseAndDeInit();
    return rc;
}

// One status poll. The decision is taken under the mutex (connect writes the same counters);
// the callbacks are called after it is released.
void PollOnce() {
    HI_UNF_TUNER_STATUS_S status;
    // A failed status read counts as no poll at all: neither the counters nor the lock flag
    // change.
    if (HI_UNF_TUNER_GetStatus(0, &status) != HI_SUCCESS) return;
    ORXTUNER_Control& c = stCdiTunerCtrl;
    u32 states[2];
    u32 count = 0;
    pthread_mutex_lock(&c.mutex);
    u8 counter = c.ui1ConnectCounter;
    if (status.enLockStatus == HI_UNF_TUNER_SIGNAL_LOCKED) {
        // Differing counters mean the lock of the latest connect is still unreported. Making them
        // equal keeps later locked polls silent.
        if (counter != c.ui1ReportedCounter) {
            c.ui1ReportedCounter = counter;
            c.ui4Locked = 1;
            c.ui1UnlockedPolls = 0;
            states[count++] = ORXTUNER_LOCKED;
        }
    } else if (status.enLockStatus == HI_UNF_TUNER_SIGNAL_DROPPED) {
        ++c.ui1UnlockedPolls;
        if (counter == c.ui1ReportedCounter && c.ui1UnlockedPolls >= 5) {
            // Moves the reported counter off the current one, so that a carrier that returns
            // without a new connect is reported as locked again. With both at 7 it becomes 6; with
            // both at 0 it becomes 255, a value the connect counter never takes.
            c.ui1ReportedCounter = (u8)(counter - 1);
            c.ui1UnlockedPolls = 0;
            c.ui4Locked = 0;
            states[count++] = ORXTUNER_LOST;
            states[count++] = ORXTUNER_NOT_LOCKED;
        } else if (counter != c.ui1ReportedCounter && c.ui1UnlockedPolls >= 8) {
            // This connect has no lock on record, so only NOT_LOCKED is due. The counters stay
            // different, so the report repeats after every eight further dropped polls until the
            // carrier locks or a new connect is made.
            c.ui1UnlockedPolls = 0;
            c.ui4Locked = 0;
            states[count++] = ORXTUNER_NOT_LOCKED;
        }
    }
    pthread_mutex_unlock(&c.mutex);
    if (count == 0) return;
    // One snapshot serves both states, so LOST and the NOT_LOCKED after it carry the same
    // frequency and go to the same callbacks.
    Snapshot s = TakeSnapshot();
    for (u32 i = 0; i < count; ++i) Notify(s, states[i]);
}

}  // namespace

extern "C" {

u32 ORXTUNER_SdkModulation(u32 code) {
    static const u32 kTable[14] = {0x102, 0x300, 0x302, 0x102, 0x102, 0x100, 0x101,
                                   0x102, 0x103, 0x104, 0x200, 0x303, 0x304, 0x305};
    return code >= 1 && code <= 13 ? kTable[code] : 0x102;
}

u32 ORVEX_CDI_TunerInit(void) {
    if (stCdiTunerCtrl.ui4Initialised == 1) return 0;
    if (SetUpSdk(kFrontEndDeviceType) != HI_SUCCESS) return 3;
    pthread_mutex_lock(&stCdiTunerCtrl.mutex);
    stCdiTunerCtrl.ui4Locked = 0;
    stCdiTunerCtrl.ui1ConnectCounter = 0;
    stCdiTunerCtrl.ui4Spare = 0;
    memset(&stCdiTunerCtrl.stConnection, 0, sizeof(stCdiTunerCtrl.stConnection));
    for (ORXTUNER_CallbackSlot& slot : stCdiTunerCtrl.astSlots) slot = {ORXTUNER_NO_TUNER, nullptr, 0};
    pthread_mutex_unlock(&stCdiTunerCtrl.mutex);
    ORXOS_TaskParams params = {ORVEX_TunTaskMain, nullptr, 65536, 245, "orvex_cdi_tuner_scan", 1, 0, 0, 0, 0};
    if (!ORXOS_TaskCreate(&params)) return 1;
    // Set last: until then a connect is refused with 5, and after a failed start the next call
    // goes through the whole set-up again.
    stCdiTunerCtrl.ui4Initialised = 1;
    return 0;
}

// A refused connect leaves no valid connection behind, so that the same request tried again
// really connects again. A real connect clears the lock flag: the new carrier has not locked
// yet, and repeating it must not report the lock of the previous one.
u32 ORVEX_CDI_TunerConnect(u32 tuner, const ORXTUNER_ConnectParams* request) {
    if (!request) return 1;
    if (stCdiTunerCtrl.ui4Initialised != 1 || tuner != 0) return 5;
    pthread_mutex_lock(&stCdiTunerCtrl.mutex);
    HI_UNF_TUNER_CONNECT_PARA_S& conn = stCdiTunerCtrl.stConnection;
    // The top byte is the modulation code and the low 24 bits are the rate: 0x08001ADB gives code
    // 8 (SDK 0x103) and 6875 kS/s, so 6875000.
    u32 modulation = ORXTUNER_SdkModulation(request->ui4SymbolRateAndModulation >> 24);
    u32 sps = (request->ui4SymbolRateAndModulation & 0xFFFFFF) * 1000;
    // The signal type doubles as the mark of a valid connection: it is 0 after the initialisation
    // and after a refused connect, so neither can match here.
    if (conn.enSigType == HI_UNF_TUNER_SIG_TYPE_CAB && conn.u32Freq == request->ui4FrequencyKhz &&
        conn.u32SymbolRate == sps && conn.enModType == modulation) {
        bool locked = stCdiTunerCtrl.ui4Locked == 1;
        pthread_mutex_unlock(&stCdiTunerCtrl.mutex);
        // A repeated request leaves the tuner alone. If the carrier is locked, every registered
        // callback hears of it again, on the caller's task; if not, the status task reports the
        // outcome later.
        if (locked) Notify(TakeSnapshot(), ORXTUNER_LOCKED);
        return 0;
    }
    conn.enSigType = HI_UNF_TUNER_SIG_TYPE_CAB;
    conn.u32Freq = request->ui4FrequencyKhz;
    // The stored rate is the snapped one, so a request that was snapped never equals it and
    // always connects again.
    conn.u32SymbolRate = SnapSymbolRate(sps);
    conn.enModType = modulation;
    conn.u32Reserved = 0;
    // Runs from 0 to 254 and then starts again at 0. Skipping 255 leaves that value free for the
    // reported counter when a carrier is lost at 0.
    stCdiTunerCtrl.ui1ConnectCounter = stCdiTunerCtrl.ui1ConnectCounter >= 254 ? 0 : stCdiTunerCtrl.ui1ConnectCounter + 1;
    stCdiTunerCtrl.ui4Locked = 0;
    HI_S32 rc = HI_UNF_TUNER_Connect(0, &conn, 0);
    if (rc != HI_SUCCESS) conn.enSigType = 0;
    pthread_mutex_unlock(&stCdiTunerCtrl.mutex);
    if (rc != HI_SUCCESS) {
        ORX_TRACE_CALL_FAILED("HI_UNF_TUNER_Connect", rc);
        return 1;
    }
    return 0;
}

u32 ORVEX_CDI_TunerAddCallback(u32 tuner, ORXTUNER_Callback callback, u32 parameter) {
    pthread_mutex_lock(&stCdiTunerCtrl.mutex);
    u32 rc = 4;
    for (const ORXTUNER_CallbackSlot& slot : stCdiTunerCtrl.astSlots) {
        // The test for a callback keeps empty slots from counting as duplicates of a registration.
        if (slot.ui4Tuner == tuner && slot.pfCallback == callback && slot.ui4Parameter == parameter && callback) {
            rc = 9;
        }
    }
    // The result also steers the loop: 9 from the duplicate search skips it, 0 ends it at the
    // first free slot, and 4 is left when all slots are taken.
    for (u32 i = 0; rc == 4 && i < ORXTUNER_CALLBACK_SLOTS; ++i) {
        if (stCdiTunerCtrl.astSlots[i].pfCallback) continue;
        stCdiTunerCtrl.astSlots[i] = {tuner, callback, parameter};
        rc = 0;
    }
    pthread_mutex_unlock(&stCdiTunerCtrl.mutex);
    return rc;
}

void ORVEX_TunTaskMain(void*) {
    for (;;) {
        usleep(100000);
        PollOnce();
    }
}

u32 ORX_HIADP_Tuner_Init(void) { return (u32)SetUpSdk(kOlderDeviceType); }
u32 HIADP_Tuner_Init(void) { return ORX_HIADP_Tuner_Init(); }

// Uses a parameter record of its own and passes the rate on without snapping it.
u32 ORX_HIADP_Tuner_Connect(u32 tuner, u32 freqKhz, u32 symbolRateKs, u32 modulation) {
    HI_UNF_TUNER_CONNECT_PARA_S para = {};
    para.enSigType = HI_UNF_TUNER_SIG_TYPE_CAB;
    para.u32Freq = freqKhz;
    para.u32SymbolRate = symbolRateKs * 1000u;
    para.enModType = ORXTUNER_SdkModulation(modulation);
    return (u32)HI_UNF_TUNER_Connect(tuner, &para, kBlockingConnectMs);
}

u32 ORX_HIADP_Tuner_DeInit(void) {
    CloseAndDeInit();
    return 0;
}

}  // extern "C"
