// The STB information screen: its labels and version lines, the update keys and the dormant
// column of box information.
#include "screens/menus/stb_info.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/bootprocess.h"
#include "app/event_bus.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/icons.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/chipsim/hi_loader.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/key_table.h"
#include "si/time_manager.h"

// Draws two labels with compiled-in version text once, as the dialog opens, and then waits for
// keys to arrive through the hook. INFO, BACK and EXIT delete the dialog; RED and BLUE run the
// registered update function and reboot on its written result. During the update a box covers part
// of the screen, and this pointer holds the pixels under it from SaveBox to RestoreBox. The update
// runs on the calling task, which handles no other key until the result has been shown. A separate
// pair of functions draws a longer column, matching labels to values by row number.
ORXGFX_SavedImg* hGDISTBInfoImage = ORXGFX_NO_SAVED;

namespace {

constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
constexpr ORXGFX_Rect kBoxRect = {ORXAPP_STBINFO_BOX_X, ORXAPP_STBINFO_BOX_Y, ORXAPP_STBINFO_BOX_W,
                                  ORXAPP_STBINFO_BOX_H};
constexpr i32 kLabelWidth = 160, kValueWidth = 360;
constexpr u32 kStrHardwareVersion = 239, kStrSoftwareVersion = 240;
// The position in this table is the screen row, and ORXAPP_STBINFO_InfoValue switches on the same
// number, so moving an entry means moving its case too. The table has 14 entries against kInfoRows
// of 16: rows 14 and 15 have neither a label nor a value.
constexpr u32 kInfoLabels[] = {234, 235, 236, 237, 238, 618, 239, 240, 241, 242, 243, 245, 246, 185};
constexpr u32 kInfoRows = 16;
constexpr const char* kBuildDate = "Dec 18 2021";
constexpr const char* kBuildTime = "23:35:44";
constexpr const char* kPleaseWait = "DO NOT REBOOT THE STB, PLEASE WAIT...";

ORXAPP_UpdateImagesFn gpfUpdateImages = nullptr;

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

// Rows count from 0: row 1 starts at y 96 + 30 * 1 = 126 and row 13 at 486. A label and its value
// share the row number, which keeps them on one line.
ORXGFX_Rect Line(i32 x, u32 row, i32 width) {
    return {x, ORXAPP_STBINFO_FIRST_Y + ORXAPP_STBINFO_LINE_H * static_cast<i32>(row), width, ORXAPP_STBINFO_LINE_H};
}

void DrawTextIn(const char* text, const ORXGFX_Rect& rect, u32 flags) {
    const u8* bytes = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, Font17(), bytes, &rect, ORXGENUI_WHITE, 0, flags, ORXGFX_GetTextLength(bytes));
}

void DrawLabel(u32 stringId, u32 row) {
    const char* text = ORXAPP_GetStringByID(stringId);
    ORX_TRACE_INFO("\n %s \n", text);
    DrawTextIn(text, Line(ORXAPP_STBINFO_LABEL_X, row, kLabelWidth), ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

void DrawValue(const char* text, u32 row) {
    DrawTextIn(text, Line(ORXAPP_STBINFO_VALUE_X, row, kValueWidth), ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

// Replaces the whole content of the box and then blocks the calling task for the wait. The
// viewport is unlocked before the delay, so the lock is not held for the seconds the text stays
// up.
void ShowInBox(const char* text, u32 waitMs) {
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_FillRectangle(hVpHandle, &kBoxRect, ORXAPP_STBINFO_BOX_COLOUR, 0);
    DrawTextIn(text, kBoxRect, ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    ORX_MESSENGER_OS_TaskDelay(ORXAPP_ScaledMs(waitMs));
}

// Must run before the first ShowInBox, which paints over these pixels. An image left from before
// is freed first, and a failed capture is stored as ORXGFX_NO_SAVED, so RestoreBox has a single
// value to test.
void SaveBox() {
    if (hGDISTBInfoImage != ORXGFX_NO_SAVED) ORXGFX_FreeImage(hGDISTBInfoImage);
    ORXGFX_SavedImg* saved = ORXGFX_GetImage(hVpHandle, &kBoxRect, 0, 0);
    hGDISTBInfoImage = saved ? saved : ORXGFX_NO_SAVED;
}

// Puts the pixels back where they were taken and frees them. The pointer is reset afterwards, so a
// second call draws and frees nothing. After a failed capture the box area stays as ShowInBox left
// it.
void RestoreBox() {
    ORXGEN_LockVp(hVpHandle);
    if (hGDISTBInfoImage != ORXGFX_NO_SAVED) {
        ORXGFX_PutImage(hVpHandle, hGDISTBInfoImage, kBoxRect.x, kBoxRect.y);
        ORXGFX_FreeImage(hGDISTBInfoImage);
    }
    hGDISTBInfoImage = ORXGFX_NO_SAVED;
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void Reboot() {
    const char* const argv[] = {"reboot", nullptr};
    ORXSBX_RunCommand(argv);
}

// Prints the software version, hardware version and manufacturer in hex but the PID in decimal:
// 0x12, 0x3, 0xA and 100 give "12-3-a [ 100 ]". Both structures are zeroed first, so a field the
// loader reads leave alone prints as 0.
void FormatLoaderIdentity(char* out, u32 size) {
    HiSi_LdrStbInfo info;
    HiSi_LdrdbParamBlock block;
    memset(&info, 0, sizeof info);
    memset(&block, 0, sizeof block);
    HI_LOADER_ReadSTBInfo(&info);
    HI_LOADER_ReadParameters(&block);
    snprintf(out, size, "%x-%x-%x [ %d ]", static_cast<unsigned>(block.ui4SoftwareVersion),
             static_cast<unsigned>(info.ui4HardwareVersion), static_cast<unsigned>(info.ui4ManufacturerId),
             static_cast<int>(ORXFUN_GetDefaultOTAPID()));
}

void FormatDates(char* out, u32 size) {
    ORXTOTMGR_Calendar now;
    memset(&now, 0, sizeof now);
    ORXFUN_GetCurrentDateTime(&now);
    snprintf(out, size, "%X0-%X0-%X0-%X0-%X0-%X0", static_cast<unsigned>(now.i4Year),
             static_cast<unsigned>(now.i4Month), static_cast<unsigned>(now.i4Day),
             static_cast<unsigned>(ORXAPP_GetBootYear()), static_cast<unsigned>(ORXAPP_GetBootMonth()),
             static_cast<unsigned>(ORXAPP_GetBootDate()));
}

void CopyString(u32 stringId, char* out, u32 size) { snprintf(out, size, "%s", ORXAPP_GetStringByID(stringId)); }

}  // namespace

extern "C" {

void ORXAPP_STBINFO_RegisterUpdateImages(ORXAPP_UpdateImagesFn fn) { gpfUpdateImages = fn; }

u32 ORXAPP_STBINFO_Dialog(u32 userParam) {
    PrintLoaderInfo();
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_STB_INFO;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    // Read back when the dialog exits: a non-zero value makes ORXAPP_STBINFO_DialogMessageHandling
    // clear the screen and bring the icons back.
    desc.ui4UserParam = userParam;
    desc.pstFont = Font17();
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_STBINFO_DialogHook);
    ORXGEN_LockVp(hVpHandle);
    // The background goes down first because the header, the lines and the footer are painted on
    // top of it.
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_INFORMATION)), nullptr,
                                    ORXGENUI_WHITE, nullptr);
    ORXAPP_STBINFO_DrawOptimizeSubTitleText();
    ORXAPP_STBINFO_DrawOptmizeSTBInfoText();
    ORXAPP_STBINFO_DrawFooter();
    ORXDISPIF_ICON_EnableLogoIconOnScreen();
    // A missing dialog can show as null or as ORXGFX_NO_DLG, so both are tested before the pointer
    // is used.
    if (dlg && dlg != ORXGFX_NO_DLG) ORXGFX_DrawDialog(dlg);
    return static_cast<u32>(ORXGEN_UnLockVp(hVpHandle, nullptr));
}

u32 ORXAPP_STBINFO_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 marks the decision call. This screen has nothing to decide, so the call ends
    // here and the key acts in the later call.
    if (value == static_cast<uintptr_t>(-1)) return 0;
    // Only a key down acts: the release of RED must not run the update a second time.
    if (event == ORXGFX_EVT_KEY_DOWN) ORXAPP_STBINFO_DialogVirtualKeyHandling(dlg, static_cast<u32>(param));
    ORXAPP_STBINFO_DialogMessageHandling(dlg, event);
    return 0;
}

u32 ORXAPP_STBINFO_DialogDecisionHandler(ORXGFX_Dlg*, u32) { return 0; }

void ORXAPP_STBINFO_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    switch (key) {
        case ORX_VK_KEY_INFO:
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_EXIT: ORXGFX_DeleteDialog(dlg, 0, key); return;
        case ORX_VK_KEY_RED:
        case ORX_VK_KEY_BLUE:
            // Only an image written and read back is worth a restart: after any other result
            // the box would come up on what it ran before, or on a damaged partition.
            if (ORXAPP_STBINFO_UsbUpdate(key) == ORXAPP_STBINFO_UPDATE_WRITTEN) Reboot();
            return;
        default: return;
    }
}

void ORXAPP_STBINFO_DialogMessageHandling(ORXGFX_Dlg* dlg, u32 event) {
    // The event is tested before the dialog is touched, and that order matters: the hook calls
    // this right after the key handler, which may just have deleted the dialog on BACK. A key
    // event returns here without reading the dead pointer.
    if (event != ORXGFX_EVT_EXIT || ORXGFX_GetDlgUserParam(dlg) == 0) return;
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_ShowOnScreenIcons();
    ORXGEN_DrawChanbanForLockedService();
}

// Shows the wait text for the pause, blanks the box, runs the copy and shows the result before the
// old pixels return. The caller reboots after this has returned, so a successful result also stays
// up for its full time.
i32 ORXAPP_STBINFO_UsbUpdate(u32 key) {
    SaveBox();
    ShowInBox(kPleaseWait, ORXAPP_STBINFO_PAUSE_MS);
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_FillRectangle(hVpHandle, &kBoxRect, 0, 0);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    // Runs with the viewport unlocked. With no function registered the result is -1, which is
    // displayed like any other and causes no reboot.
    const i32 result = gpfUpdateImages ? gpfUpdateImages(ORXAPP_STBINFO_APPLFS_IMAGE) : -1;
    char line[96];
    ORXAPP_STBINFO_ResultLine(key, result, line, sizeof line);
    ShowInBox(line, ORXAPP_STBINFO_RESULT_MS);
    RestoreBox();
    return result;
}

// BLUE prints eight numbers, of which the first is the result and the other seven are fixed zeros:
// result 1 gives "UPDATED FILES- 1 0 0 0 0 0 0 0 ". Any other key gets the short form with the
// result alone.
void ORXAPP_STBINFO_ResultLine(u32 key, i32 result, char* out, u32 size) {
    if (key == ORX_VK_KEY_BLUE) {
        snprintf(out, size, "UPDATED FILES- %d %d %d %d %d %d %d %d ", static_cast<int>(result), 0, 0, 0, 0, 0, 0, 0);
    } else {
        snprintf(out, size, "UPDATED FILES- %d  ", static_cast<int>(result));
    }
}

void ORXAPP_STBINFO_HardwareLine(char* out, u32 size) { snprintf(out, size, "%d.%d.%d.%d       %s", 2, 3, 6, 7, "2011-2-10"); }

// Starts with "V1.1. 2. 5" and ends with the build date and the build time in brackets. Both come
// from the constants above, so they change when those are edited and not with a rebuild.
void ORXAPP_STBINFO_SoftwareLine(char* out, u32 size) {
    snprintf(out, size, "%s %d. %d      %s[%s] ", "V1.1.", 2, 5, kBuildDate, kBuildTime);
}

void ORXAPP_STBINFO_DrawOptimizeSubTitleText(void) {
    DrawLabel(kStrHardwareVersion, 0);
    DrawLabel(kStrSoftwareVersion, 1);
}

void ORXAPP_STBINFO_DrawOptmizeSTBInfoText(void) {
    char line[96];
    ORXAPP_STBINFO_HardwareLine(line, sizeof line);
    DrawValue(line, 0);
    ORXAPP_STBINFO_SoftwareLine(line, sizeof line);
    DrawValue(line, 1);
}

void ORXAPP_STBINFO_DrawFooter(void) {
    const ORXGFX_Img* const icons[] = {nullptr, nullptr};
    const u16 labels[] = {ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), 0, 0, 5, 20, 2);
}

void ORXAPP_STBINFO_DrawSubTitleText(void) {
    for (u32 row = 0; row < sizeof kInfoLabels / sizeof kInfoLabels[0]; ++row) DrawLabel(kInfoLabels[row], row);
}

// The buffer is emptied first, so the rows without a case (5, 11, 12, 14, 15 and anything higher)
// return an empty string. The size must therefore be at least 1.
void ORXAPP_STBINFO_InfoValue(u32 row, char* out, u32 size) {
    out[0] = '\0';
    switch (row) {
        case 0: CopyString(247, out, size); return;
        case 1: CopyString(248, out, size); return;
        case 2: CopyString(249, out, size); return;
        case 3: CopyString(250, out, size); return;
        case 4: CopyString(251, out, size); return;
        case 6: FormatLoaderIdentity(out, size); return;
        case 7:
            snprintf(out, size, "%02x.%02x", static_cast<unsigned>(ORXAPP_GetHarwareMajorVersion()),
                     static_cast<unsigned>(ORXAPP_GetHarwareMinorVersion()));
            return;
        // Both numbers are printed in hex, so the 16 appears as 10 and the text starts with
        // "01.10".
        case 8: snprintf(out, size, "%02x.%02x (%s)(%s)", 1u, 16u, kBuildDate, kBuildTime); return;
        case 9: {
            char serial[64];
            // Zeroed so that a serial number shorter than the buffer is terminated, and one that
            // is not delivered prints as an empty string.
            memset(serial, 0, sizeof serial);
            Orvex_GetBoxSerialNumber(serial);
            snprintf(out, size, "%s", serial);
            return;
        }
        case 10: CopyString(252, out, size); return;
        case 13: FormatDates(out, size); return;
        default: return;
    }
}

void ORXAPP_STBINFO_DrawSTBInfoText(void) {
    char line[128];
    for (u32 row = 0; row < kInfoRows; ++row) {
        ORXAPP_STBINFO_InfoValue(row, line, sizeof line);
        DrawValue(line, row);
    }
}

i32 GetTimeForSWVersion(void) {
    u32 seconds = 0;
    ORXTOTMGR_GetLocalTime(0, &seconds);
    const time_t when = static_cast<time_t>(seconds);
    struct tm local;
    memset(&local, 0, sizeof local);
    // gmtime_r splits the seconds without applying a time zone. They come from
    // ORXTOTMGR_GetLocalTime, so localtime_r would add a zone offset on top.
    gmtime_r(&when, &local);
    char text[50];
    strftime(text, sizeof text, "%x - %I:%M%p", &local);
    ORX_TRACE_INFO("Formatted date & time : %s\n", text);
    return 0;
}

}  // extern "C"
