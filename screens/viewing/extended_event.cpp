// The extended event and the description word wrap.
#include "screens/viewing/extended_event.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/ui_service_lists.h"
#include "db/service_lists.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "platform/os/appl_msg.h"
#include "screens/viewing/channel_banner.h"

extern "C" {
u32 CROW = 0;
u16 gui2ExtEPGTextFlag = 0;
}

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kOuterBoxColour = 0xFF329ECFu, kInnerBoxColour = 0xFF136EB5u;
constexpr u32 kBoxFrame = 6;
constexpr u32 kLeftMiddle = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
constexpr u32 kNameChars = 60, kServiceNameChars = 32;
constexpr ORXGFX_Rect kDialogRect = {380, 250, 300, 260};
constexpr ORXGFX_Rect kTopBox = {380, 274, 300, 46}, kMiddleBox = {380, 314, 300, 180}, kBottomBox = {380, 494, 300, 46};
constexpr ORXGFX_Rect kYellowKey = {410, 510, 20, 20}, kRedKey = {540, 510, 20, 20};
constexpr ORXGFX_Rect kReminderText = {336, 512, 300, 46}, kRecordText = {436, 512, 300, 46};
constexpr ORXGFX_Rect kServiceLine = {390, 280, 562, 30}, kDateLine = {390, 320, 562, 30};
constexpr ORXGFX_Rect kNameLine = {390, 350, 220, 30}, kNoEventLine = {390, 320, 220, 30};
constexpr ORXGFX_Rect kLogo = {610, 493, 68, 50}, kWatermarkClear = {270, 274, 250, 240};

ORXGFX_Font Font(u32 size) { return ORXAPP_GetFontHandleBySize(size); }

// At most `limit` characters of `text`.
void DrawText(const char* text, u32 limit, const ORXGFX_Rect& rect, u32 flags, u32 size) {
    const u8* t = reinterpret_cast<const u8*>(text);
    const u32 length = (u32)strnlen(text, limit);
    ORXGFX_TextDraw(hVpHandle, Font(size), t, &rect, kWhite, 0, flags, length);
}

void DrawBox(const ORXGFX_Rect& rect, u32 colour) { ORXGFX_DrawRectangle(hVpHandle, &rect, kBoxFrame, 1, 0, colour, colour); }

void DrawKeyHints() {
    ORXGFX_DrawImage(guacColorButtonYellowIcon, hVpHandle, &kYellowKey, ORXGFX_IMG_STRETCH, 0);
    ORXGFX_DrawImage(guacColorButtonRedIcon, hVpHandle, &kRedKey, ORXGFX_IMG_STRETCH, 0);
    DrawText("Add Reminder", ORXGFX_CELL_TEXT_SIZE, kReminderText, kLeftMiddle, ORXAPP_FONT_12);
    DrawText("Record", ORXGFX_CELL_TEXT_SIZE, kRecordText, kLeftMiddle, ORXAPP_FONT_12);
}

void DrawEventLines(const ORXEIT_EventInfo& e) {
    if (!e.pu1ShortText && !e.pu1ExtText) {
        DrawText(ORXAPP_GetStringByID(ORXSTR_NO_EVENT), kNameChars, kNoEventLine, kLeftMiddle, ORXAPP_FONT_17);
        return;
    }
    gui2ExtEPGTextFlag = 1;
    char line[64];
    snprintf(line, sizeof line, "%02d/%02d/%04d - %02d:%02d ~ %02d:%02d", (int)e.stStart.i4Day, (int)e.stStart.i4Month,
             (int)e.stStart.i4Year, (int)e.stStart.i4Hour, (int)e.stStart.i4Minute, (int)e.stEnd.i4Hour,
             (int)e.stEnd.i4Minute);
    DrawText(line, sizeof line, kDateLine, kLeftMiddle, ORXAPP_FONT_17);
    DrawText(e.acName, kNameChars, kNameLine, kLeftMiddle, ORXAPP_FONT_17);
}

void DrawServiceName() {
    ORXDB_ServiceInfo svc;
    memset(&svc, 0, sizeof svc);
    if (ORXDB_GetSpecificServiceInfoByASL(&svc, (u16)CROW, ORXFUN_GetCurrentServiceMode()) != ORX_OK) return;
    // A stored name of the full 32 characters has no terminator.
    DrawText(svc.acName, kServiceNameChars, kServiceLine, kLeftMiddle, ORXAPP_FONT_17);
}

const ORXEIT_EventInfo* EventOf(ORXGFX_Dlg* dlg) {
    const uintptr_t p = ORXGFX_GetDlgUserParam(dlg);
    return p == 0 || p == static_cast<uintptr_t>(ORX_BAD_PARAM) ? nullptr : reinterpret_cast<const ORXEIT_EventInfo*>(p);
}

void PaintWatermarkLogo() {
    ORXGFX_FillRectangle(hVpWaterMarkHandle, &kLogo, 0, 0);
    ORXGFX_DrawImage(guacLogo, hVpWaterMarkHandle, &kLogo, ORXGFX_IMG_STRETCH, 0);
}

// One row of the wrap into its own zero-filled buffer of width + 1 bytes.
u8* CopyRow(const u8* from, u32 length, u16 width) {
    auto* row = static_cast<u8*>(ORXAPP_MemAlloc((u32)width + 1));
    if (!row) return nullptr;
    memset(row, 0, (size_t)width + 1);
    memcpy(row, from, length);
    return row;
}

}  // namespace

extern "C" {

void ORXExtEPGDisplayStringUpdateToLV(u16 rows, const u8* text, u16 width) {
    if (!text || rows == 0) return;
    auto* table = static_cast<u8**>(ORXAPP_MemAlloc((u32)(rows * sizeof(u8*))));
    if (!table) return;
    memset(table, 0, rows * sizeof(u8*));
    gppi1DescList = table;
    u32 position = 0;
    for (u16 i = 0; i < rows; ++i) {
        u32 length = 0, next = 0;
        const u32 more = ORXGEN_ExtEPGDisplayNextRow(text, position, width, &length, &next);
        table[i] = CopyRow(text + position, length, width);
        if (!more) break;
        position = next;
    }
}

u32 ORXAPP_EXTEPG_Dialog(const ORXEIT_EventInfo* event, u32 row) {
    CROW = row;
    if (!event) return 1;
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_EXTENDED_EVENT;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font(ORXAPP_FONT_17);
    desc.ui4UserParam = reinterpret_cast<uintptr_t>(event);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_EXTEPG_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return 1;
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 0;
}

u32 ORXAPP_EXTEPG_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        return event == ORXGFX_EVT_KEY_DOWN ? ORXAPP_EXTEPG_DialogDecisionHandler(dlg, (u32)param) : 0u;
    }
    ORXAPP_EXTEPG_DialogMessageHandling(dlg, id, param, value, event);
    return 0;
}

u32 ORXAPP_EXTEPG_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key) {
    switch (key) {
        case ORX_VK_KEY_UP:
        case ORX_VK_KEY_DOWN:
        case ORX_VK_KEY_LEFT:
        case ORX_VK_KEY_RIGHT: return 1;
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_EXIT:
            ORXGFX_DeleteDialog(dlg, 1, key);
            gui2ExtEPGTextFlag = 0;
            return 1;
        default: return 0;
    }
}

u32 ORXAPP_EXTEPG_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t, uintptr_t, u32 event) {
    if (id != ORXDLG_EXTENDED_EVENT) return 0;
    switch (event) {
        case ORXGFX_EVT_PAINT:
            ORXAPP_EXTEPG_DialogFillInfoAndDrawEventInfo(dlg);
            PaintWatermarkLogo();
            break;
        case ORXGFX_EVT_PAINT_END:
            ORXAPP_EXTEPG_DialogFillInfoAndDrawEventInfo(dlg);
            ORXGFX_FillRectangle(hVpWaterMarkHandle, &kWatermarkClear, 0, 0);
            break;
        case ORXGFX_EVT_EXIT: gui2ExtEPGTextFlag = 0; break;
        default: break;
    }
    return 0;
}

void ORXAPP_EXTEPG_DialogFillInfoAndDrawEventInfo(ORXGFX_Dlg* dlg) {
    DrawBox(kTopBox, kOuterBoxColour);
    DrawBox(kBottomBox, kOuterBoxColour);
    DrawBox(kMiddleBox, kInnerBoxColour);
    DrawKeyHints();
    const ORXEIT_EventInfo* e = EventOf(dlg);
    if (!e) return;
    DrawEventLines(*e);
    DrawServiceName();
}

void ORXAPP_EXTEPG_DialogGDIHandling(void) {
    const ORXGFX_Img* const icons[3] = {guacNavigationIcon, guacBackIcon, guacExitIcon};
    const u16 labels[3] = {0, 0, 0};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font(ORXAPP_FONT_17), 0, 0, 4, 16, 3);
}

u32 ORXAPP_EXTEPG_DialogVirtualHandler(ORXGFX_Dlg*, u16, u32, u32, u32, u32, ORXGFX_VirtCell* cell) {
    if (cell) cell->ui4Flags = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
    return 0;
}

void ORXAPP_KEY_YELLOW_ADD_REMAINDER(void) { ORX_TRACE_INFO("%s: reminder key\n", __func__); }
void ORXAPP_EXTEPG_DialogVirtualKeyHandling(ORXGFX_Dlg*, u32) {}
void ORXAPP_KEY_RED_ADD_RECORD(void) {}

}  // extern "C"
