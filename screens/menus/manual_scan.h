// The manual scan screen (dialog 48): the user enters one cable carrier (frequency, symbol
// rate, modulation) and chooses whether the scan follows the NIT (NIT Mode On) or keeps to that
// carrier (Off). Every edit test-tunes the entered carrier; OK hands the request to the
// automatic scan screen, which runs the scan on top of this one. Decoding and the database's
// collection stop while it is open and start again at its exit. UI task.
#ifndef ORX_SCREENS_MENUS_MANUAL_SCAN_H
#define ORX_SCREENS_MENUS_MANUAL_SCAN_H

#include "gfx/dialog.h"

#define ORXAPP_MANUALSCAN_FREQUENCY_ID 49
#define ORXAPP_MANUALSCAN_SYMBOL_RATE_ID 50
#define ORXAPP_MANUALSCAN_MODULATION_ID 51
#define ORXAPP_MANUALSCAN_NIT_MODE_ID 52
// The strength bar the timer would refresh; the screen has none.
#define ORXAPP_MANUALSCAN_STRENGTH_BAR_ID 53
// Rows of the NIT mode list.
#define ORXAPP_MANUALSCAN_NIT_ON 0u
#define ORXAPP_MANUALSCAN_NIT_OFF 1u

#ifdef __cplusplus
extern "C" {
#endif

// Opens the screen on the current carrier (the home carrier with an empty database).
void ORXAPP_MANUALSCAN_Dialog(void);

// The screen's functions, called through the hook.
u32 ORXAPP_MANUALSCAN_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                 u32 event);
// Before the focused control sees a key: UP and DOWN move the focus through the four rows (1,
// consumed); 0 for every other key.
u32 ORXAPP_MANUALSCAN_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass);
// Moves the focus one row down (DOWN) or up (any other key), 49 to 52 and round.
void ORXAPP_MANUALSCAN_DialogSetfocusHandling(ORXGFX_Dlg* dlg, u32 key);
// The label look of the row losing the focus and of the row taking it (rows 0..3).
void ORXAPP_MANUALSCAN_DialogLableGDIFocusHandling(u32 previousRow, u32 newRow, u32 drawPrevious, u32 drawNew);
// The four row labels, row 0 focused.
void ORXAPP_MANUALSCAN_DialogLableDrawing(void);
// A key down after the focused control: edits test-tune, OK scans, BACK and EXIT close.
void ORXAPP_MANUALSCAN_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
// Test-tunes the values shown.
void ORXAPP_MANUALSCAN_DialogKeydownHandling(ORXGFX_Dlg* dlg);
// The values shown: frequency and symbol rate as decimal numbers, the modulation code (the
// list's row + 5). Each output may be null.
void ORXAPP_MANUALSCAN_DialogGetCntrlDataDetails(ORXGFX_Dlg* dlg, u32* frequency, u32* symbolRate, u32* modulation);
// OK with NIT Mode On: any measurable signal opens the NIT scan; else the not-locked popup.
void ORXAPP_MANUALSCAN_DialogGreenKeyHandling(ORXGFX_Dlg* dlg);
// OK with NIT Mode Off: a locked carrier opens the single-carrier scan; else the popup.
void ORXAPP_MANUALSCAN_DialogRedKeyHandling(ORXGFX_Dlg* dlg);
// The background, header, help bar and labels.
void ORXAPP_MANUALSCAN_DialogGDIHandling(void);
void ORXAPP_MANUALSCAN_DialogMessageHandling(ORXGFX_Dlg* dlg, uintptr_t param, u32 event);
void ORXAPP_MANUALSCAN_DialogTimerMessageHandling(ORXGFX_Dlg* dlg);
void ORXAPP_MANUALSCAN_DialogUpdateSignalUIParams(ORXGFX_Dlg* dlg);
// Collection and decoding started again, no-signal processing on.
void ORXAPP_MANUALSCAN_DialogExitHandling(void);
// Kept without a caller; they draw nothing.
void ORXAPP_MANUALSCAN_DialogProgressLableDrawing(void);
void ORXAPP_MANUALSCAN_DialogDrawSatelliteIcon(void);

#ifdef __cplusplus
}
#endif

#endif
