// The signal level screen (dialog 60): tunes one cable carrier (frequency, symbol rate,
// modulation) and shows the demodulator's strength and quality as bars and its bit-error rate,
// level and MER as numbers, refreshed each second. LEFT and RIGHT on the frequency step through
// the stored transponders; every change retunes at once. Decoding and SI collection stop while
// it is open and start again when it closes. UI task only.
#ifndef ORX_SCREENS_MENUS_SIGNAL_LEVEL_H
#define ORX_SCREENS_MENUS_SIGNAL_LEVEL_H

#include "gfx/dialog.h"

#define ORXAPP_SIGLEVEL_FREQUENCY_ID 61
#define ORXAPP_SIGLEVEL_SYMBOL_RATE_ID 62
#define ORXAPP_SIGLEVEL_MODULATION_ID 63
#define ORXAPP_SIGLEVEL_STRENGTH_BAR_ID 64
#define ORXAPP_SIGLEVEL_QUALITY_BAR_ID 65
#define ORXAPP_SIGLEVEL_REFRESH_MS 1000
// The value fields, screen coordinates: BER, MER and level lines.
#define ORXAPP_SIGLEVEL_VALUE_X 320
#define ORXAPP_SIGLEVEL_BER_Y 365
#define ORXAPP_SIGLEVEL_MER_Y 405
#define ORXAPP_SIGLEVEL_LEVEL_Y 445

#ifdef __cplusplus
extern "C" {
#endif

// The transponder index shown; the current one while open, 0 after closing.
extern i16 gi2TPIndex;

// Opens the screen on the current transponder. Nothing when the dialog cannot be made; left
// undrawn when a control cannot be made.
void ORXAPP_SIGLEVEL_Dialog(void);
u32 ORXAPP_SIGLEVEL_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event);
// Before the focused control: UP and DOWN move through the three rows, LEFT and RIGHT on the
// frequency step the transponder (1, consumed); 0 for every other key.
u32 ORXAPP_SIGLEVEL_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass);
// Steps the transponder (RIGHT up, any other key down, with wrap): 1 when it stepped (at least
// two stored), else 0 with nothing changed.
u32 ORXAPP_SIGLEVEL_DialogNavigationHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_SIGLEVEL_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_SIGLEVEL_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, uintptr_t value, u32 event);
// Tunes the values shown (a symbol rate below 3000 is not tuned).
void ORXAPP_SIGLEVEL_DialogKeydownHandling(ORXGFX_Dlg* dlg);
void ORXAPP_SIGLEVEL_DialogGetCntrlDataDetails(ORXGFX_Dlg* dlg, u32* frequency, u32* symbolRate, u32* modulation);
// Background, frame, rows, labels, the saved value backgrounds and the values.
void ORXAPP_SIGLEVEL_DialogGDIHandling(ORXGFX_Dlg* dlg);
// The bars and the three value lines from the demodulator's status (zeros when it fails).
void ORXAPP_SIGLEVEL_DialogUpdateSignalUIParams(ORXGFX_Dlg* dlg);
// Row `row` (0..2) drawn focused or not.
void ORXAPP_SIGLEVEL_DialogDrawRow(u32 row, u32 focused);
// `byKey` 1 (BACK, EXIT): the dialog is deleted, which delivers the exit event; 0 (exit event):
// decoding and no-signal processing come back.
void ORXAPP_SIGLEVEL_DialogExitHandling(ORXGFX_Dlg* dlg, u32 byKey);
// The value line texts: ": %d.%04d e-%d", ": %d dBuV", ": %d dB".
void ORXAPP_SIGLEVEL_FormatBer(const u32 ber[3], char* out, u32 size);

#ifdef __cplusplus
}
#endif

#endif
