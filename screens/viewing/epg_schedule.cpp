// The EPG schedule screen.
#include "screens/viewing/epg_schedule.h"

#include <string.h>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/ui_service_lists.h"
#include "app/wakeup_actions.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "platform/os/sync.h"

namespace {

constexpr u32 kGrey = 0xFF48474Bu, kWhite = 0xFFFFFFFFu;
constexpr u32 kListStyle = 0x10001u;
constexpr u32 kCentred = 20;
constexpr u32 kSaveWaitMs = 1000;
constexpr u16 kTypeRows = 2, kModeRows = 5, kLabelRows = 2;
constexpr ORXGFX_Rect kFrame = {139, 302, 452, 160};
constexpr ORXGFX_Rect kDialogRect = {143, 306, 444, 152};
constexpr ORXGFX_Rect kHelp = {161, 418, 200, 30};
constexpr i32 kLabelX = 150, kLabelY = 318, kLabelW = 277, kLabelStep = 50, kEndX = 547, kEndW = 32, kRowH = 40;
constexpr i32 kLabelTextX = 161;
const u16 kOneColumn[1] = {120};
const u16 kLabels[kLabelRows] = {ORXSTR_SCHEDULE_TYPE, ORXSTR_SCHEDULE_MODE};
const u16 kTypeStrings[kTypeRows] = {ORXSTR_SCHEDULE_RECORD, ORXSTR_SCHEDULE_SERVICE};

// The timer of the event when the screen opened (WKUPFUN_CheckEventTimerIsALive).
struct ExistingTimer {
    u32 found = 0;
    u32 slot = 0;
    u32 type = ORXWKTMR_TYPE_RECORDING;
    u32 mode = ORXWKTMR_REPEAT_FREE;
};

ExistingTimer gstExisting;
u16 gui2ServiceIndex = 0;
u32 gui4OpenKind = 0;

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }
const u8* Str(u32 id) { return reinterpret_cast<const u8*>(ORXAPP_GetStringByID(id)); }

// Row 0 of the type list is "Record" (a recording timer), row 1 "Service".
u16 TypeRow(u32 type) { return type == ORXWKTMR_TYPE_RECORDING ? 0 : 1; }
u32 TypeOfRow(u16 row) { return row == 0 ? ORXWKTMR_TYPE_RECORDING : ORXWKTMR_TYPE_SERVICE; }

u16 FocusedRow(ORXGFX_Dlg* dlg, u16 id) {
    const u32 rowCol = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, id));
    return rowCol == (u32)-1 ? 0 : (u16)(rowCol >> 16);
}

const ORXEIT_EventInfo* EventOf(ORXGFX_Dlg* dlg) {
    const uintptr_t p = ORXGFX_GetDlgUserParam(dlg);
    return p == 0 || p == static_cast<uintptr_t>(ORX_BAD_PARAM) ? nullptr : reinterpret_cast<const ORXEIT_EventInfo*>(p);
}

ORXGFX_Cntrl* CreateList(ORXGFX_Dlg* dlg, u16 id, i32 y, const u16* strings, u16 rows) {
    ORXGFX_CntrlDesc d;
    memset(&d, 0, sizeof d);
    d.ui2Id = id;
    d.stRect = {284, y, 120, kRowH};
    d.ui4Style = kListStyle;
    d.ui4DrawMode = 1;
    d.pstFont = Font17();
    d.ui4BgColour = kGrey;
    d.ui4TextColour = kWhite;
    d.stList.ui4FocusTextColour = kWhite;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.ui2Items = rows;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = kRowH;
    d.stList.pui2ColWidths = kOneColumn;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    if (list == ORXGFX_NO_CNTRL) return nullptr;
    for (u16 row = 0; row < rows; ++row) ORXGFX_InsertRow(list, row, 0, Str(strings[row]), kCentred, nullptr);
    return list;
}

bool CreateLists(ORXGFX_Dlg* dlg) {
    u16 modes[kModeRows] = {ORXSTR_OFF};
    for (u16 m = 1; m < kModeRows; ++m) modes[m] = (u16)(ORXSTR_ONCE + m - 1);
    return CreateList(dlg, ORXAPP_EPGSCHEDULE_TYPE_LIST, 12, kTypeStrings, kTypeRows) &&
           CreateList(dlg, ORXAPP_EPGSCHEDULE_MODE_LIST, 62, modes, kModeRows);
}

void DrawLabelRow(u32 row, bool focused) {
    const i32 y = kLabelY + kLabelStep * (i32)row;
    const ORXGFX_Rect label = {kLabelX, y, kLabelW, kRowH}, end = {kEndX, y, kEndW, kRowH};
    if (focused) {
        ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &label, ORXGFX_IMG_NINE_NO_RIGHT, kCentred);
        ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &end, ORXGFX_IMG_NINE_NO_LEFT, kCentred);
        const i32 arrowW = (i32)guacLeftArrowIcon->ui4Width;
        const ORXGFX_Rect left = {kLabelX + kLabelW - arrowW, y, arrowW, kRowH};
        const ORXGFX_Rect right = {kEndX + kEndW - arrowW, y, arrowW, kRowH};
        ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &left, ORXGFX_IMG_NATURAL, kCentred);
        ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &right, ORXGFX_IMG_NATURAL, kCentred);
    } else {
        ORXGENUI_DrawRectangle(&label, kGrey);
        ORXGENUI_DrawRectangle(&end, kGrey);
    }
    const ORXGFX_Rect text = {kLabelTextX, y, kLabelW, kRowH};
    ORXGENUI_DrawText(Font17(), kLabels[row], &text, kWhite, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

void DrawHelp() {
    const ORXGFX_Img* const icons[1] = {guacOKIcon};
    const u16 labels[1] = {ORXSTR_SAVE};
    ORXGENUI_DrawHelpInfo(&kHelp, icons, labels, Font17(), 0, 0, 4, 16, 1);
}

void ShowMessage(u32 stringId) {
    ORXAPP_GDI_DrawGDIMessage(nullptr, stringId);
    ORXAPP_GDI_EraseGDIMessage(1);
}

void FocusExisting(ORXGFX_Dlg* dlg, u16 eventId) {
    gstExisting = ExistingTimer{};
    u32 mode = 0, type = 0, slot = 0;
    if (WKUPFUN_CheckEventTimerIsALive(eventId, &mode, &type, &slot) == 1) gstExisting = ExistingTimer{1, slot, type, mode};
    ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_EPGSCHEDULE_TYPE_LIST), TypeRow(gstExisting.type), 0);
    ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_EPGSCHEDULE_MODE_LIST), (u16)gstExisting.mode, 0);
}

void ToggleListFocus(ORXGFX_Dlg* dlg) {
    const bool onType = ORXGFX_GetFocusInId(dlg) == ORXAPP_EPGSCHEDULE_TYPE_LIST;
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_SetFocusInId(dlg, onType ? ORXAPP_EPGSCHEDULE_MODE_LIST : ORXAPP_EPGSCHEDULE_TYPE_LIST, 1);
    DrawLabelRow(onType ? 0 : 1, false);
    DrawLabelRow(onType ? 1 : 0, true);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void BuildTimer(const ORXEIT_EventInfo& e, u32 type, u32 mode, u32 start, ORXWKTMR_TimerRec* r) {
    ORXDB_ServiceInfo svc;
    memset(&svc, 0, sizeof svc);
    ORXFUN_GetServiceInfoByASL(&svc, gui2ServiceIndex);
    memset(r, 0, sizeof *r);
    r->ui4Type = type;
    r->ui4RepeatMode = mode;
    r->ui4ServiceMode = ORXFUN_GetCurrentServiceMode();
    r->ui2TpIndex = svc.ui2TpIndex;
    r->ui2ProgNo = svc.ui2ProgNo;
    r->ui2Lcn = (u16)(svc.ui2Lcn & 0x3FFFu);
    r->ui2EventId = e.ui2EventId;
    r->ui4Start = start;
    r->ui4End = ORXFUN_WKUPTMR_ConvertTimeToSec(&e.stEnd);
    r->ui4Reserved = ORXFUN_WKUPTMR_ServiceKeys(&svc);
}

// Whether the new timer can be stored once the old one is gone: its group has a slot (the old
// timer's own when it is of the same type) and it conflicts with no other timer (message 119).
// Asked before the old timer is deleted, so a refusal leaves the table as it was.
bool NewTimerFits(const ORXWKTMR_TimerRec& r) {
    const u32 free = WKUPFUN_GetFreeSlotIndex(r.ui4Type);
    const bool ownSlotFreed = gstExisting.found && gstExisting.type == r.ui4Type;
    if (free == ORXWKTMR_NO_SLOT && !ownSlotFreed) return false;
    u32 conflict = ORXWKTMR_NO_SLOT;
    if (ORXFUN_CheckTimerConflicts(&r, gstExisting.found ? gstExisting.slot : free, &conflict) != 0) {
        ShowMessage(ORXSTR_SCHEDULE_CONFLICT);
        return false;
    }
    return true;
}

// The table changed as chosen: the old timer deleted, a new one stored unless "Off" is chosen.
bool ApplyChoice(const ORXEIT_EventInfo& e, u32 type, u32 mode, u32 start) {
    const bool store = mode != ORXWKTMR_REPEAT_FREE;
    ORXWKTMR_TimerRec r;
    if (store) {
        BuildTimer(e, type, mode, start, &r);
        if (!NewTimerFits(r)) return false;
    }
    if (gstExisting.found && ORXFUN_WKUPTMR_DeleteWakeupTimer(gstExisting.slot) != ORXWKTMR_OK) return false;
    if (!store) return true;
    const u32 slot = WKUPFUN_GetFreeSlotIndex(type);
    return ORXFUN_WKUPTMR_SetWakeupTimer(&r, &slot) == ORXWKTMR_OK;
}

void SaveAndClose(ORXGFX_Dlg* dlg) {
    ORXGENUI_DrawPleaseWaitDialog();
    COM_Delayms(ORXAPP_ScaledMs(kSaveWaitMs));
    ORXFUN_WKUPTMR_SaveWakeupTimerPartition();
    ORXGENUI_ErasePleaseWaitDialog(0);
    ORXGFX_DeleteDialog(dlg, 0, ORXAPP_EPGSCHEDULE_SAVED);
}

}  // namespace

extern "C" {

u32 ORXAPP_EPGSCHEDULE_Dialog(u32 kind, const ORXEIT_EventInfo* event, uintptr_t /*unused*/, u16 serviceIndex) {
    if (!event) return ORXAPP_EPGSCHEDULE_NOT_OPENED;
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_EPG_SCHEDULE;
    desc.stRect = kDialogRect;
    desc.ui4BgColour = kGrey;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font17();
    desc.ui4UserParam = reinterpret_cast<uintptr_t>(event);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_EPGSCHEDULE_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORXAPP_EPGSCHEDULE_NOT_OPENED;
    if (!CreateLists(dlg)) {
        ORXGFX_DeleteDialog(dlg, 0, ORXAPP_EPGSCHEDULE_NOT_OPENED);
        return ORXAPP_EPGSCHEDULE_NOT_OPENED;
    }
    FocusExisting(dlg, event->ui2EventId);
    ORXGEN_LockVp(hVpHandle);
    gui2ServiceIndex = serviceIndex;
    gui4OpenKind = kind;
    ORXGENUI_DrawRectangleWithIconBorder(&kFrame, guacNewNFFocusIcon, kWhite, kGrey, 4, 1);
    ORXGFX_DrawDialog(dlg);
    DrawHelp();
    DrawLabelRow(0, true);
    DrawLabelRow(1, false);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return ORXGFX_WaitForDlgExit(dlg);
}

u32 ORXAPP_EPGSCHEDULE_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        return event == ORXGFX_EVT_KEY_DOWN ? ORXAPP_EPGSCHEDULE_DialogDecisionHandler(dlg, (u32)param) : 0u;
    }
    if (event == ORXGFX_EVT_KEY_DOWN) ORXAPP_EPGSCHEDULE_DialogVirtualKeyHandling(dlg, (u32)param);
    return 0;
}

u32 ORXAPP_EPGSCHEDULE_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key) {
    if (key != ORX_VK_KEY_UP && key != ORX_VK_KEY_DOWN) return 0;
    ToggleListFocus(dlg);
    return 1;
}

void ORXAPP_EPGSCHEDULE_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (key == ORX_VK_KEY_OK) ORXAPP_EPGSCHEDULE_DialogSelectKeyHandling(dlg);
    else if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) ORXGFX_DeleteDialog(dlg, 0, ORXAPP_EPGSCHEDULE_CANCELLED);
}

void ORXAPP_EPGSCHEDULE_DialogSelectKeyHandling(ORXGFX_Dlg* dlg) {
    const ORXEIT_EventInfo* e = EventOf(dlg);
    if (!e) return;
    const u32 type = TypeOfRow(FocusedRow(dlg, ORXAPP_EPGSCHEDULE_TYPE_LIST));
    const u32 mode = FocusedRow(dlg, ORXAPP_EPGSCHEDULE_MODE_LIST);
    const u32 start = ORXFUN_WKUPTMR_ConvertTimeToSec(&e->stStart);
    if (!ORXGEN_CheckIsValidDateTime(start)) {
        ShowMessage(ORXSTR_INVALID_WAKEUP_TIME);
        return;
    }
    const bool changed = type != gstExisting.type || mode != gstExisting.mode;
    if (changed && !ApplyChoice(*e, type, mode, start)) return;
    SaveAndClose(dlg);
}

}  // extern "C"
