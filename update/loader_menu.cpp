// The loader menu's task, keys, values and drawing.
#include "update/loader_menu.h"

#include <stdio.h>

#include "app/app_timescale.h"
#include "app/forced_download.h"
#include "app/screen_ops.h"
#include "app/service_drawing.h"
#include "gfx/dialog.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/irrx.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"

// Lets a technician edit a carrier and a PID with the remote and hands them to
// DSMCC_IF_StartForceOTA. ORX_LoaderMenuOpen draws the form and creates a task that loops on
// ORX_LdrMenu_Step; each step blocks on the key semaphore, applies one key to the globals below
// and repaints the rows concerned. Only OK reaches ORX_LDR_Process, which acts on the Start row
// alone. The values are range-checked at that point and not while typing, so a half-typed number
// may be out of range.
u8 u8LdrCtlrCurrentFocus = LOADERMENU_ROW_FREQUENCY;
u32 u32IfFrequency = LOADERMENU_FREQUENCY_MHZ;
u32 u32SymbolRate = LOADERMENU_SYMBOL_RATE;
u8 u8PolarityData = LOADERMENU_MODULATION_INDEX;
u16 u16PID = LOADERMENU_PID;
u8 u8LoaderMenuInit = 0;
u8 u8LdrDownloadStarted = 0;

namespace {

// The row now painted red. LoaderMenu_DrawFocus needs it to paint the old row black, because
// u8LdrCtlrCurrentFocus already holds the new row by then.
u8 gu8LastFocus = LOADERMENU_ROW_FREQUENCY;

const char* const kLabels[LOADERMENU_ROWS] = {"Frequency ( MHZ )", "Symbol Rate", "Modulation", "PID(DEC)", "Start"};
const char* const kModulations[] = {"16 QAM", "32 QAM", "64 QAM", "128 QAM", "256 QAM"};
const u32 kModulationCount = 5;
const u32 kFirstModulationCode = 5;   // 16-QAM in the system's codes

const u32 kKeyOk = 14;
const u32 kKeyUp = 24;
const u32 kKeyDown = 25;
const u32 kKeyLeft = 26;
const u32 kKeyRight = 27;
const u32 kKeyDigit0 = 48;
const u32 kKeyDigit9 = 57;
const u32 kKeyMenu = 134;
const u32 kKeyExit = 138;

const u32 kRowHeight = 30;
const u32 kMenuWidth = 350;
const u32 kMenuHeight = 150;
const u32 kLabelX = 10;
const u32 kValueX = 215;
const u32 kFieldWidth = 175;
// Larger than the 350 by 150 menu in both directions, so one clear covers it.
const u32 kClearSize = 600;

const u32 kMinFrequencyMhz = 100;
const u32 kMaxFrequencyMhz = 862;
const u32 kMinSymbolRate = 1000;
const u32 kMinPid = 1;
const u32 kMaxPid = 8190;

void Reboot() {
    const char* const argv[] = {"reboot", nullptr};
    ORXSBX_RunCommand(argv);
}

// The row's label and value on a background of `colour`.
void PaintRow(u32 row, u32 colour) {
    ORX_GRAFX_DrawRectangle(0, kRowHeight * row, kMenuWidth, kRowHeight, colour);
    ORX_GRAFX_DrawText(kLabels[row], kLabelX, kRowHeight * row, kFieldWidth, kRowHeight, ORX_GRAFX_WHITE);
    LoaderMenu_DrawControl(row);
}

// Appends a decimal digit, or starts again at that digit when the result would pass the limit.
// With 306 and limit 999, key 4 gives 3064, so the value becomes 4; keys 7 and 4 then give 47 and
// 474.
u32 AppendDigit(u32 value, u32 digit, u32 limit) {
    const u32 next = value * 10 + digit;
    return next > limit ? digit : next;
}

// Leaves the typed values and the task alone: the task goes back to waiting on the semaphore. The
// area is cleared before the banner is drawn, so the clear cannot wipe the banner.
void Exit() {
    ORXGFX_CloseAllDlgs(hVpHandle, 0, 0);
    LoaderMenu_Clear();
    ORX_IRRX_EnableRCUKey();
    bIsLoaderMenuActive.store(0);
    u8LdrCtlrCurrentFocus = LOADERMENU_ROW_FREQUENCY;
    ORXGEN_DrawChannelBanner();
}

void MenuKeyRestarts() {
    ORXGFX_CloseAllDlgs(hVpHandle, 0, 0);
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(1000));
    Reboot();
}

// The symbol rate has no upper test here because typing already holds it to 9999. Typing does
// allow a frequency of 863 to 999 or a PID of 8191 to 9999, and these are refused here. The
// modulation index needs no test: the arrow keys keep it in 0..4.
bool ValuesInRange() {
    return u32IfFrequency >= kMinFrequencyMhz && u32IfFrequency <= kMaxFrequencyMhz && u32SymbolRate >= kMinSymbolRate &&
           u16PID >= kMinPid && u16PID <= kMaxPid;
}

}  // namespace

extern "C" {

u32 ORX_LoaderMenuOpen(void) {
    // Created at the first opening and reused later. It must exist before the flag is set, since
    // the key path signals it while the flag is set.
    if (!LoaderMenuSemaphore.load()) LoaderMenuSemaphore.store(ORXOS_CreateSemaphore(0, 0));
    if (!LoaderMenuSemaphore.load()) return 1;
    bIsLoaderMenuActive.store(1);
    LoaderMenu_Background();
    ORXOS_TaskParams params = {};
    params.pcName = "ORX_LdrMenu_Task";
    params.pfEntry = ORX_LdrMenu_Task;
    params.ui4StackSize = 16384;
    params.ui4Priority = 50;
    params.ui4Flags = 1;
    return ORXOS_TaskCreate(&params) ? 0u : 1u;
}

void ORX_LdrMenu_Task(void* /*arg*/) {
    u8LoaderMenuInit = 1;
    for (;;) ORX_LdrMenu_Step();
}

void ORX_LdrMenu_Step(void) {
    // Every key but OK ends the step here, already applied and drawn.
    if (ORX_LDR_HandleKey() != 1) return;
    if (ORX_LDR_Process() != LOADERMENU_OUT_OF_RANGE) return;
    LoaderMenu_RestoreDefaults();
    LoaderMenu_Background();
}

u32 ORX_LDR_HandleKey(void) {
    // The wait comes before the read of u32LoaderKeyValue, which the key path fills before it
    // signals.
    if (ORXOS_Semaphore* sem = LoaderMenuSemaphore.load()) ORXOS_Semaphorewait(sem);
    const u32 key = u32LoaderKeyValue.load();
    const u32 row = u8LdrCtlrCurrentFocus;
    if (key == kKeyUp || key == kKeyDown) {
        u8LdrCtlrCurrentFocus = (u8)(key == kKeyUp ? LoaderMenu_GetPreviousItem() : LoaderMenu_GetNextItem());
        LoaderMenu_DrawFocus(1, u8LdrCtlrCurrentFocus);
    } else if (key == kKeyLeft || key == kKeyRight) {
        // On rows other than Modulation both helpers return the index unchanged, so the arrows
        // merely repaint the row.
        u8PolarityData = (u8)(key == kKeyLeft ? LoaderMenu_GetLeftItem(row) : LoaderMenu_GetRightItem(row));
        LoaderMenu_DrawFocus(0, row);
    } else if (key >= kKeyDigit0 && key <= kKeyDigit9) {
        LoaderMenu_CalculateDigits(key, row);
        LoaderMenu_DrawFocus(0, row);
    } else if (key == kKeyOk) {
        return 1;
    } else if (key == kKeyMenu) {
        MenuKeyRestarts();
    } else if (key == kKeyExit) {
        Exit();
    }
    return 0;
}

// The order of the tests decides the result: once a download was started, OK gives
// LOADERMENU_ALREADY_STARTED on any row, and out-of-range values are reported only with the focus
// on Start.
u32 ORX_LDR_Process(void) {
    if (u8LdrDownloadStarted) return LOADERMENU_ALREADY_STARTED;
    if (u8LdrCtlrCurrentFocus != LOADERMENU_ROW_START) return LOADERMENU_DONE;
    if (!ValuesInRange()) return LOADERMENU_OUT_OF_RANGE;
    // Set before the call, so no later OK can issue a second request.
    u8LdrDownloadStarted = 1;
    // Converts to the request's units: 306 MHz becomes 306000 kHz, and index 2 (64 QAM) becomes
    // code 7.
    DSMCC_IF_StartForceOTA(u32IfFrequency * 1000, u32SymbolRate, u8PolarityData + kFirstModulationCode, u16PID);
    return LOADERMENU_DONE;
}

void LoaderMenu_RestoreDefaults(void) {
    u8PolarityData = LOADERMENU_MODULATION_INDEX;
    u32IfFrequency = LOADERMENU_FREQUENCY_MHZ;
    u32SymbolRate = LOADERMENU_SYMBOL_RATE;
    u16PID = LOADERMENU_PID;
}

// Every change of the menu is one update bracket: the screen shows it whole when it closes.
void LoaderMenu_Background(void) {
    ORXGEN_LockVp(hVpHandle);
    ORX_GRAFX_DrawRectangle(0, 0, kMenuWidth, kMenuHeight, ORX_GRAFX_BLACK);
    for (u32 row = 0; row < LOADERMENU_ROWS; ++row) {
        ORX_GRAFX_DrawText(kLabels[row], kLabelX, kRowHeight * row, kFieldWidth, kRowHeight, ORX_GRAFX_WHITE);
        LoaderMenu_DrawControl(row);
    }
    // The rows were just painted on black, so there is no old highlight to remove. The call also
    // sets gu8LastFocus afresh. Its own update bracket nests inside this one.
    LoaderMenu_DrawFocus(0, LOADERMENU_ROW_FREQUENCY);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void LoaderMenu_DrawFocus(u32 redrawOld, u32 row) {
    if (row >= LOADERMENU_ROWS) return;
    ORXGEN_LockVp(hVpHandle);
    // The old row goes first: if it is also the new row, it must end up red.
    if (redrawOld) PaintRow(gu8LastFocus, ORX_GRAFX_BLACK);
    gu8LastFocus = (u8)row;
    PaintRow(row, ORX_GRAFX_DARK_RED);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void LoaderMenu_DrawControl(u32 row) {
    char text[16];
    switch (row) {
        case LOADERMENU_ROW_FREQUENCY: snprintf(text, sizeof(text), "%u", (unsigned)u32IfFrequency); break;
        case LOADERMENU_ROW_SYMBOL_RATE: snprintf(text, sizeof(text), "%u", (unsigned)u32SymbolRate); break;
        case LOADERMENU_ROW_MODULATION:
            // The modulo keeps the table index in range whatever the global holds.
            snprintf(text, sizeof(text), "%s", kModulations[u8PolarityData % kModulationCount]);
            break;
        case LOADERMENU_ROW_PID: snprintf(text, sizeof(text), "%u", (unsigned)u16PID); break;
        // Start has no value; returning here also keeps the unfilled text buffer from being drawn.
        default: return;
    }
    ORX_GRAFX_DrawText(text, kValueX, kRowHeight * row, kFieldWidth, kRowHeight, ORX_GRAFX_WHITE);
}

void LoaderMenu_Clear(void) {
    ORXGEN_LockVp(hVpHandle);
    ORX_GRAFX_DrawRectangle(0, 0, kClearSize, kClearSize, ORX_GRAFX_TRANSPARENT);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// The limits allow three digits for the frequency and four for symbol rate and PID. Digits on the
// Modulation and Start rows change nothing.
void LoaderMenu_CalculateDigits(u32 key, u32 row) {
    const u32 digit = LoaderMenu_GetKeyValue(key);
    if (row == LOADERMENU_ROW_FREQUENCY) {
        u32IfFrequency = AppendDigit(u32IfFrequency, digit, 999);
    } else if (row == LOADERMENU_ROW_SYMBOL_RATE) {
        u32SymbolRate = AppendDigit(u32SymbolRate, digit, 9999);
    } else if (row == LOADERMENU_ROW_PID) {
        // Computed wide: in the PID's own 16 bits a fifth digit would wrap (7328 and 5 giving
        // 7749) instead of starting the value again at the digit.
        u16PID = (u16)AppendDigit(u16PID, digit, 9999);
    }
}

u32 LoaderMenu_GetKeyValue(u32 key) { return key - kKeyDigit0; }
u32 LoaderMenu_GetNextItem(void) { return (u8LdrCtlrCurrentFocus + 1) % LOADERMENU_ROWS; }
// Adding the row count first makes row 0 go to (0 + 5 - 1) % 5 = 4. A plain 0 - 1 would wrap to
// 4294967295, a multiple of 5, and the focus would stay on row 0.
u32 LoaderMenu_GetPreviousItem(void) { return (u8LdrCtlrCurrentFocus + LOADERMENU_ROWS - 1) % LOADERMENU_ROWS; }

u32 LoaderMenu_GetRightItem(u32 row) {
    if (row != LOADERMENU_ROW_MODULATION) return u8PolarityData;
    return (u8PolarityData + 1) % kModulationCount;
}

u32 LoaderMenu_GetLeftItem(u32 row) {
    if (row != LOADERMENU_ROW_MODULATION) return u8PolarityData;
    // Steps back with wrap: index 0 (16 QAM) goes to 4 (256 QAM).
    return (u8PolarityData + kModulationCount - 1) % kModulationCount;
}

void LOADER_GetTunerModulationParam(void) {}
void ORX_LDR_ServiceMenuOTAStart(void) {}
void ORX_LoaderMenuInit(void) {}

}  // extern "C"
