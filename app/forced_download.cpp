// The checked entry of a software download request.
#include "app/forced_download.h"

#include <atomic>

namespace {

std::atomic<DSMCC_IF_DownloadCall> gpfnDownloadCall{nullptr};

bool Within(u32 value, u32 low, u32 high) { return value >= low && value <= high; }

}  // namespace

extern "C" {

void DSMCC_IF_RegisterDownloadCall(DSMCC_IF_DownloadCall call) { gpfnDownloadCall.store(call); }

u32 DSMCC_IF_IsValidDownloadRequest(u32 frequency, u32 symbolRate, u32 modulation, u32 pid) {
    return Within(frequency, DSMCC_IF_MIN_FREQUENCY_KHZ, DSMCC_IF_MAX_FREQUENCY_KHZ) &&
           Within(symbolRate, DSMCC_IF_MIN_SYMBOL_RATE, DSMCC_IF_MAX_SYMBOL_RATE) &&
           Within(modulation, DSMCC_IF_MIN_LOADER_MODULATION, DSMCC_IF_MAX_LOADER_MODULATION) &&
           Within(pid, DSMCC_IF_MIN_PID, DSMCC_IF_MAX_PID);
}

u32 DSMCC_IF_StartForceOTA(u32 frequency, u32 symbolRate, u32 modulation, u32 pid) {
    // The values come from a broadcast descriptor or a message built from one: a loader block
    // with a carrier the box cannot tune would leave it downloading nothing at every start.
    if (!DSMCC_IF_IsValidDownloadRequest(frequency, symbolRate, modulation, pid)) {
        ORX_TRACE_ERR("download refused: %u kHz, %u kS/s, modulation 0x%x, PID 0x%x\n", frequency, symbolRate,
                      modulation, pid);
        return ORX_BAD_PARAM;
    }
    const DSMCC_IF_DownloadCall call = gpfnDownloadCall.load();
    if (!call) {
        ORX_TRACE_INFO("download of %u kHz PID 0x%x: no software-update layer\n", frequency, pid);
        return ORX_FAIL;
    }
    return call(frequency, symbolRate, modulation, pid);
}

}  // extern "C"
