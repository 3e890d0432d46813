// The loader menu: a small form drawn straight on the main display area, without the dialog
// framework, in which a technician types the carrier (MHz, symbol rate, modulation) and the
// PID of a download and starts it. It runs as the body of its own task and takes keys one at a
// time from the remote's key path (LoaderMenuKeyProcess fills u32LoaderKeyValue and signals
// LoaderMenuSemaphore while bIsLoaderMenuActive is set). Nothing in this configuration opens
// it; ORX_LoaderMenuOpen is the entry a test or a service tool uses.
#ifndef ORX_UPDATE_LOADER_MENU_H
#define ORX_UPDATE_LOADER_MENU_H

#include "platform/os/os_types.h"

// Rows.
#define LOADERMENU_ROW_FREQUENCY 0u
#define LOADERMENU_ROW_SYMBOL_RATE 1u
#define LOADERMENU_ROW_MODULATION 2u
#define LOADERMENU_ROW_PID 3u
#define LOADERMENU_ROW_START 4u
#define LOADERMENU_ROWS 5u

// Initial values.
#define LOADERMENU_FREQUENCY_MHZ 306u
#define LOADERMENU_SYMBOL_RATE 6900u
#define LOADERMENU_MODULATION_INDEX 2u   // "64 QAM"
#define LOADERMENU_PID 7328u

// Results of ORX_LDR_Process.
#define LOADERMENU_ALREADY_STARTED 0u
#define LOADERMENU_DONE 1u
#define LOADERMENU_OUT_OF_RANGE 2u

#ifdef __cplusplus
extern "C" {
#endif

extern u8 u8LdrCtlrCurrentFocus;
extern u32 u32IfFrequency;
extern u32 u32SymbolRate;
extern u8 u8PolarityData;
extern u16 u16PID;
extern u8 u8LoaderMenuInit;
// 1 once the menu has asked for a download: every later start of this power-on is refused.
extern u8 u8LdrDownloadStarted;

// Creates the key semaphore, sets bIsLoaderMenuActive, draws the menu and starts the task
// "ORX_LdrMenu_Task". 0, or 1 when the semaphore or the task cannot be made.
u32 ORX_LoaderMenuOpen(void);
// Task body: marks the menu started, then runs ORX_LdrMenu_Step for ever.
void ORX_LdrMenu_Task(void* arg);
// One key: handled, and after OK the start; out-of-range values bring back the initial ones
// and a full redraw. Blocks on the key semaphore.
void ORX_LdrMenu_Step(void);
// Waits for one key (without time limit) and applies it: 1 for OK (14), else 0.
u32 ORX_LDR_HandleKey(void);
// The start: 0 when a download was already started; 1 with the focus elsewhere than Start or
// after asking for the download; 2 when a value is out of range.
u32 ORX_LDR_Process(void);

void LoaderMenu_Background(void);
void LoaderMenu_DrawFocus(u32 redrawOld, u32 row);
void LoaderMenu_DrawControl(u32 row);
void LoaderMenu_Clear(void);
void LoaderMenu_CalculateDigits(u32 key, u32 row);
u32 LoaderMenu_GetKeyValue(u32 key);   // the digit of key 48..57
u32 LoaderMenu_GetNextItem(void);
u32 LoaderMenu_GetPreviousItem(void);
u32 LoaderMenu_GetRightItem(u32 row);
u32 LoaderMenu_GetLeftItem(u32 row);
// The initial values again (focus kept).
void LoaderMenu_RestoreDefaults(void);

void LOADER_GetTunerModulationParam(void);
void ORX_LDR_ServiceMenuOTAStart(void);
void ORX_LoaderMenuInit(void);

#ifdef __cplusplus
}
#endif

#endif
