// The checked entry of a software download request.
#include "app/forced_download.h"

#include <atomic>

#include "platform/hal/demod_manager.h"

namespace {

std::atomic<DSMCC_IF_DownloadCall> gpfnDownloadCall{nullptr};

const u32 kNoModulation = 0xFFFFFFFFu;

bool Within(u32 value, u32 low, u32 high) { return value >= low && value <= high; }

}  // namespace

extern "C" {

void DSMCC_IF_RegisterDownloadCall(DSMCC_IF_DownloadCall call) { gpfnDownloadCall.store(call); }

u32 DSMCC_IF_LoaderModulation(u32 modulation) {
    if (Within(modulation, DSMCC_IF_MIN_APP_MODULATION, DSMCC_IF_MAX_APP_MODULATION))
        return modulation - DSMCC_IF_MIN_APP_MODULATION;
    // The broadcast paths' values: taken as 64-QAM they would send a 256-QAM carrier's
    // download to a loader tuning 64-QAM, which finds nothing.
    if (Within(modulation, DSMCC_IF_MIN_STREAM_MODULATION, DSMCC_IF_MAX_STREAM_MODULATION))
        return modulation - DSMCC_IF_MIN_STREAM_MODULATION;
    return kNoModulation;
}

u32 DSMCC_IF_IsValidDownloadRequest(u32 frequency, u32 symbolRate, u32 modulation, u32 pid) {
    return Within(frequency, DSMCC_IF_MIN_FREQUENCY_KHZ, DSMCC_IF_MAX_FREQUENCY_KHZ) &&
           Within(symbolRate, DSMCC_IF_MIN_SYMBOL_RATE, DSMCC_IF_MAX_SYMBOL_RATE) &&
           DSMCC_IF_LoaderModulation(modulation) != kNoModulation && Within(pid, DSMCC_IF_MIN_PID, DSMCC_IF_MAX_PID);
}

i32 DSMCC_IF_StartForceOTA(u32 frequency, u32 symbolRate, u32 modulation, u32 pid) {
    // The values come from a broadcast descriptor or a message built from one: a loader block
    // with a carrier the box cannot tune would leave it downloading nothing at every start.
    if (!DSMCC_IF_IsValidDownloadRequest(frequency, symbolRate, modulation, pid)) {
        ORX_TRACE_ERR("download refused: %u kHz, %u kS/s, modulation 0x%x, PID 0x%x\n", frequency, symbolRate,
                      modulation, pid);
        return DSMCC_IF_REFUSED;
    }
    const DSMCC_IF_DownloadCall call = gpfnDownloadCall.load();
    if (!call) {
        ORX_TRACE_INFO("download of %u kHz PID 0x%x: no software-update layer\n", frequency, pid);
        return DSMCC_IF_REFUSED;
    }
    return call(frequency, symbolRate, DSMCC_IF_LoaderModulation(modulation), pid);
}

i32 DSMCC_IF_StartAnnouncedOTA(u32 data0, u32 frequency, u32 symbolRate) {
    const u32 code = data0 & 0xFFu;
    if (!Within(code, DSMCC_IF_MIN_DESCRIPTOR_MODULATION, DSMCC_IF_MAX_DESCRIPTOR_MODULATION)) {
        ORX_TRACE_ERR("download refused: announced modulation code %u\n", code);
        return DSMCC_IF_REFUSED;
    }
    return DSMCC_IF_StartForceOTA(frequency, symbolRate, ORX_GetQamValueFromStreamValue(code), data0 >> 16);
}

}  // extern "C"
