// The hidden key-sequence detectors.
#include "platform/hal/hidden_key_sequences.h"

#include <atomic>

#include "platform/os/ops_table.h"

namespace {

ORXOS_OpsTable<ORXIRRX_HiddenSequences> gstHiddenSequences;
std::atomic<u32> gui4ServiceMenuStep{0};
std::atomic<u32> gui4LoaderOtaStep{0};

// Moves one detector on by `code`; true when that code completed its sequence.
bool StepSequence(const u32* sequence, std::atomic<u32>* step, u32 code) {
    if (!sequence) {
        step->store(0);
        return false;
    }
    // Stays within 0 to 3, because completion stores 0 instead of 4, so the index below never
    // leaves the four codes.
    u32 next = step->load();
    if (code == sequence[next]) {
        ++next;
    } else {
        // A wrong code may itself open a new attempt: for the sequence 1, 2, 3, 4 the input 1, 2,
        // 1 leaves the step at 1, and 2, 3, 4 then completes it.
        next = code == sequence[0] ? 1u : 0u;
    }
    const bool complete = next == ORXIRRX_HIDDEN_SEQUENCE_LENGTH;
    step->store(complete ? 0u : next);
    return complete;
}

}  // namespace

extern "C" void ORXIRRX_RegisterHiddenSequences(const ORXIRRX_HiddenSequences* sequences) {
    ORXOS_PublishOps(&gstHiddenSequences, sequences);
    // Progress made against the previous table means nothing for the new one.
    gui4ServiceMenuStep.store(0);
    gui4LoaderOtaStep.store(0);
}

extern "C" u32 IsServicMenuKeydetected(u32 code) {
    const ORXIRRX_HiddenSequences& table = ORXOS_CurrentOps(gstHiddenSequences);
    // StepSequence stands first so that the detector moves on even without a start function; its
    // step is already back at 0 when the start runs.
    if (StepSequence(table.pui4ServiceMenu, &gui4ServiceMenuStep, code) && table.pfServiceMenuInit) {
        table.pfServiceMenuInit();
    }
    return 0;
}

extern "C" u32 IsLoaderOTAMenuKeydetected(u32 code) {
    StepSequence(ORXOS_CurrentOps(gstHiddenSequences).pui4LoaderOtaMenu, &gui4LoaderOtaStep, code);
    return 0;
}

extern "C" u32 ORXIRRX_GetServiceMenuKeyStep(void) { return gui4ServiceMenuStep.load(); }
extern "C" u32 ORXIRRX_GetLoaderOtaMenuKeyStep(void) { return gui4LoaderOtaStep.load(); }
