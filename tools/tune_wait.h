// Tuning on the simulated box as a host program or a test does it: the demodulator manager is
// asked for a carrier and the caller waits, bounded, until both the manager reports the lock
// and the simulated tuner has locked a carrier of the network (so the stream replays).
#ifndef ORX_TOOLS_TUNE_WAIT_H
#define ORX_TOOLS_TUNE_WAIT_H

#include <stdint.h>

#include "platform/chipsim/network.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/task.h"

namespace orxtools {

// Calling thread; polls every 10 ms for at most waitMs. True when it locked in time.
inline bool TuneAndWait(uint32_t freqKhz, uint32_t symbolRateKs, uint32_t modulationCode, int waitMs) {
    ORXDEMOD_TuneParams params = {};
    params.ui4Frequency = freqKhz;
    params.ui4SymbolRate = symbolRateKs;
    params.ui4Modulation = modulationCode;
    if (ORXDEMOD_ManualScan(0, &params) != 0) return false;
    for (int waited = 0; waited < waitMs; waited += 10) {
        ORXDEMOD_TuneParams status = {};
        if (ORXDEMOD_GetStatus(0, &status) == 0 && status.ui4LockStatus == ORXDEMOD_LOCKED &&
            ORXSIM_TunerLockedCarrier() >= 0) {
            return true;
        }
        ORXOS_TaskDelayInMS(10);
    }
    return false;
}

}  // namespace orxtools

#endif
