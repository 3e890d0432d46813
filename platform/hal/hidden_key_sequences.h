// Two hidden sequences of four received key codes: one opens the factory service menu, the
// other belongs to the loader's OTA menu and only starts over when it completes. Their codes
// are not known here: both sequences are empty (never complete) until a table is installed,
// and nothing feeds the detectors in this configuration.
#ifndef ORX_PLATFORM_HAL_HIDDEN_KEY_SEQUENCES_H
#define ORX_PLATFORM_HAL_HIDDEN_KEY_SEQUENCES_H

#include "platform/os/os_types.h"

#define ORXIRRX_HIDDEN_SEQUENCE_LENGTH 4u

struct ORXIRRX_HiddenSequences {
    // Each four codes in the order they are to be received, or null for no sequence.
    const u32* pui4ServiceMenu;
    const u32* pui4LoaderOtaMenu;
    // ORX_ServiceMenuInit, the factory service menu's start (registered by the layer that
    // has it; unset: a completed sequence starts nothing, as the empty start of this box).
    void (*pfServiceMenuInit)(void);
};

#ifdef __cplusplus
extern "C" {
#endif

// Installs the sequences and the start (copied; the codes are kept by reference); null
// removes them. Both detectors start over. Start-up thread or a test.
void ORXIRRX_RegisterHiddenSequences(const ORXIRRX_HiddenSequences* sequences);
// One received code each. A code that is the next of the sequence moves the detector on;
// any other starts it over (counting itself when it is the first code). The fourth code
// completes the sequence: the service menu's detector calls its start, then both begin
// again. Both always answer 0. One task feeds them (the key path).
u32 IsServicMenuKeydetected(u32 code);
u32 IsLoaderOTAMenuKeydetected(u32 code);
// How many codes of each sequence have been received in order (0 to 3), for diagnosis.
u32 ORXIRRX_GetServiceMenuKeyStep(void);
u32 ORXIRRX_GetLoaderOtaMenuKeyStep(void);

#ifdef __cplusplus
}
#endif

#endif
