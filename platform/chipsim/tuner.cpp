// The cable tuner over the simulated network: a connect that reaches a carrier locks after a
// delay; faults (no signal, never lock, refused connects) come from the test controls.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/chipsim/chipsim_internal.h"
#include "platform/chipsim/hi_unf_tuner.h"
#include "platform/chipsim/network.h"
#include "platform/chipsim/sim_record.h"

namespace {

// The initialisers are the power-on values that ORXSIM_TunerReset returns to. Test controls and
// counters live beside the connection, so Save and Restore carry them along too.
struct TunerState {
    bool bInit = false;
    bool bOpen = false;
    bool bConnected = false;
    HI_UNF_TUNER_CONNECT_PARA_S stConnect = {};
    int iCarrier = -1;           // carrier the connection reaches
    uint64_t ui8LockAtMs = 0;    // when the lock comes
    uint32_t ui4LockDelayMs = 150;
    bool bSignal = true;
    bool bNeverLock = false;
    uint32_t ui4RefuseCount = 0;
    uint32_t ui4ConnectCount = 0;
};

// Guards both states below. It is not recursive, so the helpers that expect it held must not lock
// it again.
std::mutex gTunerMutex;
TunerState gstTuner;
TunerState gstSavedTuner;

// Call with gTunerMutex held. The lock is worked out at each query instead of being stored, so no
// timer is needed: a connect at 1000 ms with a delay of 150 reads as locked from 1150 on.
bool LockedLocked() {
    return gstTuner.bOpen && gstTuner.bConnected && gstTuner.iCarrier >= 0 && gstTuner.bSignal &&
           !gstTuner.bNeverLock && ORXSIM_NowMs() >= gstTuner.ui8LockAtMs;
}

HI_S32 CheckPort(HI_U32 port) {
    if (!gstTuner.bInit) return HI_ERR_NOT_INIT;
    if (port != 0) return HI_ERR_INVALID_PARA;
    return HI_SUCCESS;
}

bool LockedCarrierLocked(ORXSIM_Carrier* carrier) {
    return LockedLocked() && ORXSIM_NetworkCarrier(gstTuner.iCarrier, carrier);
}

}  // namespace

// The steady clock does not jump when the wall clock is set, which lock times and deadlines rely
// on. Its origin is arbitrary, so compare these values only with each other.
uint64_t ORXSIM_NowMs(void) {
    using namespace std::chrono;
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

extern "C" HI_S32 HI_UNF_TUNER_Init(void) {
    ORXSIM_NetworkLoadDefault();
    std::lock_guard<std::mutex> lock(gTunerMutex);
    gstTuner.bInit = true;
    return HI_SUCCESS;
}

// Ends the connection but keeps the test controls, the connect count and the last parameters.
extern "C" HI_S32 HI_UNF_TUNER_DeInit(void) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    gstTuner.bInit = false;
    gstTuner.bOpen = false;
    gstTuner.bConnected = false;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_TUNER_Open(HI_U32 port) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    HI_S32 rc = CheckPort(port);
    if (rc == HI_SUCCESS) gstTuner.bOpen = true;
    return rc;
}

extern "C" HI_S32 HI_UNF_TUNER_Close(HI_U32 port) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    if (port != 0) return HI_ERR_INVALID_PARA;
    gstTuner.bOpen = false;
    gstTuner.bConnected = false;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_TUNER_GetDeftAttr(HI_U32 port, HI_UNF_TUNER_ATTR_S* attr) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    if (!attr) return HI_ERR_NULL_PTR;
    HI_S32 rc = CheckPort(port);
    if (rc != HI_SUCCESS) return rc;
    memset(attr, 0, sizeof(*attr));
    attr->au32Word[0] = HI_UNF_TUNER_SIG_TYPE_CAB;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_TUNER_SetAttr(HI_U32 port, const HI_UNF_TUNER_ATTR_S* attr) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    if (!attr) return HI_ERR_NULL_PTR;
    HI_S32 rc = CheckPort(port);
    if (rc != HI_SUCCESS) return rc;
    // The attributes are checked and not stored; another signal type is turned down here and again
    // in Connect.
    return attr->au32Word[0] == HI_UNF_TUNER_SIG_TYPE_CAB ? HI_SUCCESS : HI_ERR_INVALID_PARA;
}

extern "C" HI_S32 HI_UNF_TUNER_Connect(HI_U32 port, const HI_UNF_TUNER_CONNECT_PARA_S* para, HI_U32 timeoutMs) {
    {
        std::lock_guard<std::mutex> lock(gTunerMutex);
        if (!para) return HI_ERR_NULL_PTR;
        HI_S32 rc = CheckPort(port);
        if (rc != HI_SUCCESS) return rc;
        if (!gstTuner.bOpen || para->enSigType != HI_UNF_TUNER_SIG_TYPE_CAB) return HI_ERR_INVALID_PARA;
        // Counted and recorded once the arguments pass, before the refusal below, so a refused
        // connect also shows up in ORXSIM_TunerConnectCount and ORXSIM_TunerLastConnect.
        ++gstTuner.ui4ConnectCount;
        gstTuner.stConnect = *para;
        ORXSIM_Record("HI_UNF_TUNER_Connect", "%u %u 0x%x", para->u32Freq, para->u32SymbolRate, para->enModType);
        if (gstTuner.ui4RefuseCount > 0) {
            --gstTuner.ui4RefuseCount;
            // A refused connect also ends the connection that was there before it.
            gstTuner.bConnected = false;
            return HI_ERR_REFUSED;
        }
        gstTuner.bConnected = true;
        // A negative index does not fail the call: the tuner counts as connected but LockedLocked
        // stays false, so a caller that waits gets HI_ERR_TIMEOUT and one that does not wait gets
        // HI_SUCCESS.
        gstTuner.iCarrier = ORXSIM_NetworkFind(para->u32Freq, para->u32SymbolRate, para->enModType);
        gstTuner.ui8LockAtMs = ORXSIM_NowMs() + gstTuner.ui4LockDelayMs;
    }
    // With no timeout, success means just that the connect was accepted; the lock has to be
    // followed through GetStatus. The mutex is released by now, so other tuner calls go on during
    // the wait.
    if (timeoutMs == 0) return HI_SUCCESS;
    uint64_t deadline = ORXSIM_NowMs() + timeoutMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(gTunerMutex);
            if (LockedLocked()) return HI_SUCCESS;
        }
        // Running out of time leaves the connection in place: with a timeout of 100 and a delay of
        // 150 the call fails, yet the tuner locks about 50 ms later.
        if (ORXSIM_NowMs() >= deadline) return HI_ERR_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

extern "C" HI_S32 HI_UNF_TUNER_GetStatus(HI_U32 port, HI_UNF_TUNER_STATUS_S* status) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    if (!status) return HI_ERR_NULL_PTR;
    HI_S32 rc = CheckPort(port);
    if (rc != HI_SUCCESS) return rc;
    if (!gstTuner.bOpen) return HI_ERR_NOT_OPEN;
    status->enLockStatus = LockedLocked() ? HI_UNF_TUNER_SIGNAL_LOCKED : HI_UNF_TUNER_SIGNAL_DROPPED;
    status->stConnectPara = gstTuner.stConnect;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_TUNER_GetBER(HI_U32 port, HI_U32 ber[3]) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    if (!ber) return HI_ERR_NULL_PTR;
    HI_S32 rc = CheckPort(port);
    if (rc != HI_SUCCESS) return rc;
    ORXSIM_Carrier carrier;
    // Without a lock there are no figures, and the caller's buffer is left untouched; GetSNR and
    // GetSignalStrength do the same.
    if (!LockedCarrierLocked(&carrier)) return HI_ERR_NO_DATA;
    memcpy(ber, carrier.aui4Ber, sizeof(carrier.aui4Ber));
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_TUNER_GetSNR(HI_U32 port, HI_U32* snrDb) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    if (!snrDb) return HI_ERR_NULL_PTR;
    HI_S32 rc = CheckPort(port);
    if (rc != HI_SUCCESS) return rc;
    ORXSIM_Carrier carrier;
    if (!LockedCarrierLocked(&carrier)) return HI_ERR_NO_DATA;
    *snrDb = carrier.ui4SnrDb;
    return HI_SUCCESS;
}

extern "C" HI_S32 HI_UNF_TUNER_GetSignalStrength(HI_U32 port, HI_U32* levelDbuv) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    if (!levelDbuv) return HI_ERR_NULL_PTR;
    HI_S32 rc = CheckPort(port);
    if (rc != HI_SUCCESS) return rc;
    ORXSIM_Carrier carrier;
    if (!LockedCarrierLocked(&carrier)) return HI_ERR_NO_DATA;
    *levelDbuv = carrier.ui4LevelDbuv;
    return HI_SUCCESS;
}

extern "C" void ORXSIM_TunerSetLockDelayMs(uint32_t ms) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    // Takes effect at the next connect or return of the signal; a lock time already set is not
    // moved.
    gstTuner.ui4LockDelayMs = ms;
}

extern "C" void ORXSIM_TunerSetSignalPresent(int present) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    // Only the step from absent to present starts a new delay: a signal back at 5000 ms with a
    // delay of 150 locks at 5150. Repeating the call while the signal is there does not disturb a
    // held lock.
    if (present && !gstTuner.bSignal) gstTuner.ui8LockAtMs = ORXSIM_NowMs() + gstTuner.ui4LockDelayMs;
    gstTuner.bSignal = present != 0;
}

extern "C" int ORXSIM_TunerSetCarrierFigures(int index, uint32_t levelDbuv, uint32_t snrDb, const uint32_t ber[3]) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    return ORXSIM_NetworkWriteFigures(index, levelDbuv, snrDb, ber);
}

extern "C" void ORXSIM_TunerSetNeverLock(int neverLock) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    // Setting this drops a held lock at once. Clearing it starts no new delay, so a connection
    // whose lock time has passed is locked again immediately.
    gstTuner.bNeverLock = neverLock != 0;
}

extern "C" void ORXSIM_TunerRefuseConnects(uint32_t count) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    // Replaces what was left of an earlier count; 0 ends the refusals.
    gstTuner.ui4RefuseCount = count;
}

extern "C" uint32_t ORXSIM_TunerConnectCount(void) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    return gstTuner.ui4ConnectCount;
}

extern "C" int ORXSIM_TunerLastConnect(ORXSIM_TunerConnect* out) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    if (!out || gstTuner.ui4ConnectCount == 0) return 0;
    out->ui4FreqKhz = gstTuner.stConnect.u32Freq;
    out->ui4SymbolRate = gstTuner.stConnect.u32SymbolRate;
    out->ui4ModType = gstTuner.stConnect.enModType;
    return 1;
}

extern "C" int ORXSIM_TunerLockedCarrier(void) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    // The replay thread polls this to choose its file, so losing the lock here also stops the
    // stream.
    return LockedLocked() ? gstTuner.iCarrier : -1;
}

extern "C" void ORXSIM_TunerSave(void) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    gstSavedTuner = gstTuner;
}

extern "C" void ORXSIM_TunerRestore(void) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    // The lock time comes back as an absolute time: a connection saved while waiting for 1150 ms
    // and restored at 2000 is locked at once. Without an earlier Save this gives the power-on
    // state.
    gstTuner = gstSavedTuner;
}

extern "C" void ORXSIM_TunerReset(void) {
    std::lock_guard<std::mutex> lock(gTunerMutex);
    // The copy made by ORXSIM_TunerSave is kept. The tuner needs Init and Open again, and Init
    // loads the default network after the unload below.
    gstTuner = TunerState();
    ORXSIM_NetworkUnload();
}
