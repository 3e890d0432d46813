// The wake-up timer list and its popup.
#include "screens/menus/wakeup_timer.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/bootprocess.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "app/user_dispatch.h"
#include "app/wakeup_actions.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "platform/os/appl_msg.h"

extern "C" {
// Filled, freed and set back to null by the list screen. Entry i is row i of the list, and an
// entry with repeat mode 0 is an empty row. Code that runs while this is null must test it first.
ORXAPP_WkupTimerDetail* pstTimerDetails = nullptr;
// The row OK was pressed on. It is set before the popup opens, because the popup's own OK handling
// uses it to find the entry being edited.
u32 gui4RowID = 0;
// The repeat mode the popup loaded, or 0 when it opened on an empty row. The popup's OK handling
// compares the chosen mode with it.
u32 gui4PrevTimerMode = 0;
}

namespace {

constexpr u16 kList = 67, kScroll = 68;
constexpr u16 kModeList = 70, kServiceList = 71, kDateEdit = 72, kTimeEdit = 73, kDurationEdit = 74;
constexpr u32 kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kScrollColour = 0xFAB6B0F8u;
constexpr u32 kTextLeft = 17, kTextCentred = 20;   // the row texts' flags
// Also serves as the number of popup rows: the focus ring, the label loop and PopupRowOf count
// with it over arrays of five. A change to the number of modes must separate the two uses.
constexpr u32 kModes = 5;                          // Off, Once, Daily, Weekly, Mon-Fri
constexpr u32 kDefaultDuration = 1800u;            // a new timer: 0:30:00
constexpr ORXGFX_Rect kListDialog = {50, 24, 630, 528};
constexpr ORXGFX_Rect kListRect = {12, 120, 598, 320};
constexpr ORXGFX_Rect kTitle = {62, 16, 600, 88};
constexpr ORXGFX_Rect kClock = {482, 52, 170, 30};
constexpr ORXGFX_Rect kPopupFrame = {139, 148, 452, 310};
// The frame is this rectangle grown by the 4 pixel border on each side: 143 - 4 = 139, 152 - 4 =
// 148, 444 + 8 = 452 and 302 + 8 = 310.
constexpr ORXGFX_Rect kPopupDialog = {143, 152, 444, 302};
constexpr ORXGFX_Rect kSaveHelp = {161, 408, 200, 30};
constexpr i32 kHeaderX = 62, kHeaderY = 106, kHeaderH = 34, kHeaderGap = 2;
// These are screen coordinates, while the popup's controls are placed from the dialog's corner. A
// control at x 284 starts at 143 + 284 = 427, where the label ends (150 + 277), and its 120 pixels
// reach 547, where the end piece starts. Row 0 matches too: 152 + 6 = 158.
constexpr i32 kLabelX = 150, kLabelY = 158, kLabelW = 277, kLabelStep = 50, kEndX = 547, kEndW = 32, kRowH = 40;
constexpr i32 kControlX = 284;
const u16 kColumnWidths[5] = {60, 243, 95, 95, 95};
const u16 kHeaderStrings[5] = {ORXSTR_SERIAL_NO, ORXSTR_SERVICE_NAME, ORXSTR_DATE, ORXSTR_TIME, ORXSTR_DURATION};
const u16 kRowLabels[5] = {ORXSTR_TIMER_MODE, ORXSTR_SERVICE_NAME, ORXSTR_DATE, ORXSTR_TIME, ORXSTR_DURATION};
// Indexed by popup row, in the same order as kRowLabels. The focus code turns a control id into a
// row and back through this table, so the two tables must change together.
const u16 kPopupControls[5] = {kModeList, kServiceList, kDateEdit, kTimeEdit, kDurationEdit};
const u16 kOneColumn[1] = {120};

// Asks the next paint message of the list to write its rows again. It is raised by RepaintList and
// by the popup's exit, and cleared once the rows are being rewritten.
bool gbRefreshList = false;
ORXGFX_Dlg* gpstListDlg = nullptr;

ORXGFX_Font Font17(void) { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }
const u8* Str(u32 id) { return reinterpret_cast<const u8*>(ORXAPP_GetStringByID(id)); }

// Clears the whole descriptor before filling it, so a field the caller does not set reaches the
// control as zero or null.
ORXGFX_CntrlDesc Desc(u16 id, ORXGFX_Rect rect, u32 style) {
    ORXGFX_CntrlDesc d;
    memset(&d, 0, sizeof d);
    d.ui2Id = id;
    d.stRect = rect;
    d.ui4Style = style;
    d.ui4DrawMode = 1;
    d.pstFont = Font17();
    return d;
}

bool IsServiceTimer(u32 slot) { return ORXFUN_WKUPTMR_IsGivenTimerIDActive(slot, ORXWKTMR_TYPE_SERVICE) == 1; }

// The timer's service by its keys (by its channel number only without keys), into `name`.
void TimerServiceName(const ORXWKTMR_TimerRec& t, char* name, u32 size) {
    u16 index = 0;
    ORXDB_ServiceInfo svc;
    name[0] = '\0';
    // An empty name is the answer for a timer whose service is not found, since the text is
    // cleared first and both lookups leave early.
    if (ORXFUN_WKUPTMR_FindTimerService(&t, &index) != ORX_OK) return;
    if (ORXFUN_GetServiceInfoByASLForGivenServiceMode(&svc, index, t.ui4ServiceMode) != ORX_OK) return;
    // The precision stops the read at the end of the name array, so a name that fills it without a
    // terminator is still copied correctly.
    snprintf(name, size, "%.*s", (int)sizeof(svc.acName), svc.acName);
}

void FillEntry(ORXAPP_WkupTimerDetail* e, const ORXWKTMR_TimerRec& t, u32 slot) {
    e->ui2RepeatMode = (u16)t.ui4RepeatMode;
    // Only the low 16 bits of the length fit here. A length of 23:59:59 is 86399 seconds and would
    // be kept as 86399 - 65536 = 20863, so the duration column and the popup work from the timer
    // record instead.
    e->ui2Duration = (u16)(t.ui4End - t.ui4Start);
    e->ui2Slot = (u16)slot;
    TimerServiceName(t, e->acServiceName, sizeof e->acServiceName);
    ORXTOTMGR_Calendar c;
    ORXFUN_WKUPTMR_ConvertSecToStartDateTime(t.ui4Start, &c);
    snprintf(e->acDate, sizeof e->acDate, "%02d/%02d/%04d", c.i4Day, c.i4Month, c.i4Year % 10000);
    snprintf(e->acTime, sizeof e->acTime, "%02d:%02d", c.i4Hour, c.i4Minute);
}

void Refill(void) {
    if (!pstTimerDetails) return;
    // The copy fills entries from the front and leaves the rest alone. Without this clearing, a
    // deleted timer would stay visible behind the remaining ones.
    memset(pstTimerDetails, 0, sizeof(ORXAPP_WkupTimerDetail) * ORXAPP_WKUPTIMER_ENTRIES);
    ORXAPP_WKUPTIMER_DialogCopyWakeupTimerInfo(pstTimerDetails);
}

// The selection comes as one number with the row in the upper 16 bits, so 0x00030001 is row 3. The
// value -1 means no selection and gives row 0.
u16 FocusedListRow(ORXGFX_Dlg* dlg, u16 id) {
    const u32 rowCol = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, id));
    return rowCol == (u32)-1 ? 0 : (u16)(rowCol >> 16);
}

void RepaintList(ORXGFX_Dlg* dlg, u16 row) {
    // Raised before the list is looked up, so that if the control cannot be found here, a later
    // paint message still brings the rows up to date.
    gbRefreshList = true;
    ORXGFX_Cntrl* list = ORXGFX_GetCntrlHande(dlg, kList);
    if (!list) return;
    ORXAPP_WKUPTIMER_DialogInsertLVRows(dlg);
    ORXGFX_SetListFocusRow(list, row, 0);
    ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_PAINT);
}

u32 Confirm(u32 stringId) {
    USERPROS_UpperCalls calls;
    ORXFUN_GetDispatchCalls(&calls);
    // Without a registered dialog the answer is 0. Deletion goes ahead only on 1, so nothing is
    // deleted unasked.
    return calls.pfConfirmDialog ? calls.pfConfirmDialog(stringId, nullptr, 0) : 0u;
}

bool PinGiven(void) {
    ORXGEN_UpperCalls calls;
    ORXGEN_GetUpperCalls(&calls);
    // A missing password dialog counts as a refusal, which keeps "delete all" from running without
    // a PIN.
    return calls.pfPasswordDialog && calls.pfPasswordDialog(1, nullptr, 1) == ORXGEN_PIN_ANSWER_VALID;
}

void SaveWithPleaseWait(void) {
    ORXGENUI_DrawPleaseWaitDialog();
    ORXFUN_WKUPTMR_SaveWakeupTimerPartition();
    ORXGENUI_ErasePleaseWaitDialog(0);
}

ORXGFX_Cntrl* CreateList(ORXGFX_Dlg* dlg) {
    ORXGFX_CntrlDesc bar = Desc(kScroll, {0, 0, 6, kListRect.height}, 0);
    bar.stScroll.ui4ThumbWidth = 6;
    bar.stScroll.ui4ThumbColour = kScrollColour;
    // The scroll bar has to exist before the list, because the list takes its handle in the
    // descriptor. If the bar is refused, the list is made without one.
    ORXGFX_Cntrl* scroll = ORXGFX_CreateScrollCtrl(dlg, &bar);
    ORXGFX_CntrlDesc d = Desc(kList, kListRect, 0x11800081u);
    d.ui4TextColour = kWhite;
    d.stList.ui4FocusTextColour = kBlack;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.pstCellImage = guacBlackIcon;
    d.stList.ui2Items = ORXAPP_WKUPTIMER_ENTRIES;
    d.stList.ui2Columns = 5;
    d.stList.ui2RowHeight = kRowH;
    d.stList.pui2ColWidths = kColumnWidths;
    d.stList.pstScrollBar = scroll == ORXGFX_EDIT_REFUSED ? nullptr : scroll;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    return list == ORXGFX_NO_CNTRL ? nullptr : list;
}

void DrawHelpBar(void) {
    // Icons and labels are paired by index and the last argument of the draw call is their number,
    // so all three change together.
    const ORXGFX_Img* const icons[6] = {guacNavigationIcon, guacOKIcon, guacExitIcon, guacBackIcon,
                                        guacColorButtonRedIcon, guacColorButtonGreenIcon};
    const u16 labels[6] = {0, 0, 0, 0, ORXSTR_DELETE, ORXSTR_DELETE_ALL};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), 0, 0, 4, 16, 6);
}

// ---- popup ----------------------------------------------------------------------------------

ORXGFX_Cntrl* CreatePopupList(ORXGFX_Dlg* dlg, u16 id, i32 y, u16 items, ORXGFX_VirtHandler handler) {
    // With a handler the list is virtual and asks for a row's text when it needs it, as the
    // service list does. Without one the rows must be inserted, as for the modes.
    ORXGFX_CntrlDesc d = Desc(id, {kControlX, y, 120, kRowH}, ORXGFX_LIST_ROW_FOCUS | (handler ? ORXGFX_LIST_VIRTUAL : 0));
    d.ui4TextColour = kWhite;
    d.stList.ui4FocusTextColour = kWhite;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.ui2Items = items;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = kRowH;
    d.stList.pui2ColWidths = kOneColumn;
    d.stList.pfVirtHandler = handler;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    return list == ORXGFX_NO_CNTRL ? nullptr : list;
}

void CreatePopupEdit(ORXGFX_Dlg* dlg, u16 id, i32 y, u32 style, char separator) {
    ORXGFX_CntrlDesc d = Desc(id, {kControlX, y, 120, kRowH}, style | ORXGFX_EDIT_CENTRED);
    d.ui4TextColour = kWhite;
    d.stEdit.ui4FocusColour = kBlack;
    d.stEdit.pstFocusImage = guacNewNFFocusIconRed;
    d.stEdit.ui1Separator = (u8)separator;
    d.stEdit.ui2Year = 2000;
    d.stEdit.ui1Day = d.stEdit.ui1Month = 1;
    ORXGFX_CreateEditCtrl(dlg, &d);
}

bool CreatePopupControls(ORXGFX_Dlg* dlg) {
    ORXGFX_Cntrl* modes = CreatePopupList(dlg, kModeList, 6, kModes, nullptr);
    if (!modes) return false;
    ORXGFX_InsertRow(modes, 0, 0, Str(ORXSTR_OFF), kTextCentred, nullptr);
    // The row number is the repeat mode itself, and the strings from ORXSTR_ONCE on must have
    // consecutive ids in this order: m = 3 takes ORXSTR_ONCE + 2, Weekly.
    for (u16 m = 1; m < kModes; ++m) ORXGFX_InsertRow(modes, m, 0, Str(ORXSTR_ONCE + m - 1), kTextCentred, nullptr);
    if (!CreatePopupList(dlg, kServiceList, 56, 1, ORXAPP_WKUPPOPUP_DialogServiceListVirtualHandler)) return false;
    CreatePopupEdit(dlg, kDateEdit, 106, ORXGFX_EDIT_DATE, '/');
    CreatePopupEdit(dlg, kTimeEdit, 156, ORXGFX_EDIT_TIME24, ':');
    CreatePopupEdit(dlg, kDurationEdit, 206, ORXGFX_EDIT_TIME24, ':');
    return true;
}

void SetEditTime(ORXGFX_Dlg* dlg, u16 id, u32 h, u32 m, u32 s) {
    char text[16];
    // The remainders hold each part to two digits, so the text keeps its fixed hh:mm:ss shape and
    // fits the buffer.
    snprintf(text, sizeof text, "%02u:%02u:%02u", h % 100, m % 100, s % 100);
    ORXGFX_SetEditText(ORXGFX_GetCntrlHande(dlg, id), text);
}

void SetEditDate(ORXGFX_Dlg* dlg, const ORXTOTMGR_Calendar& c) {
    char text[16];
    snprintf(text, sizeof text, "%02d/%02d/%04d", c.i4Day % 100, c.i4Month % 100, c.i4Year % 10000);
    ORXGFX_SetEditText(ORXGFX_GetCntrlHande(dlg, kDateEdit), text);
}

// The reverse of kPopupControls. An id that is not in the table counts as row 0, the mode row.
u32 PopupRowOf(u16 id) {
    for (u32 i = 0; i < kModes; ++i)
        if (kPopupControls[i] == id) return i;
    return 0;
}

// The start the date and time edits give, in local seconds; 0 when they give none.
u32 EditedStart(ORXGFX_Dlg* dlg) {
    ORXGFX_EditDate date = {};
    ORXGFX_EditTime time = {};
    ORXGFX_GetDateFromEditCntrl(ORXGFX_GetCntrlHande(dlg, kDateEdit), &date);
    ORXGFX_GetTimeFromEditCntrl(ORXGFX_GetCntrlHande(dlg, kTimeEdit), &time);
    ORXTOTMGR_Calendar c;
    // Cleared first because the edits supply just the date and time parts; whatever else the
    // calendar holds goes into the conversion as zero.
    memset(&c, 0, sizeof c);
    c.i4Day = date.ui1Day;
    c.i4Month = date.ui1Month;
    c.i4Year = date.ui2Year;
    c.i4Hour = time.ui1Hour;
    c.i4Minute = time.ui1Minute;
    c.i4Second = time.ui1Second;
    return ORXFUN_WKUPTMR_ConvertTimeToSec(&c);
}

u32 EditedDuration(ORXGFX_Dlg* dlg) {
    ORXGFX_EditTime d = {};
    ORXGFX_GetEnteredTimeValueFromEditCntrl(ORXGFX_GetCntrlHande(dlg, kDurationEdit), &d);
    // Gives seconds: 0:30:00 is 1800 and 1:15:20 is 3600 + 900 + 20 = 4520.
    return d.ui1Hour * 3600u + d.ui1Minute * 60u + d.ui1Second;
}

// The service timer the popup's controls describe; false (popup 205 shown) for a start before now.
bool BuildTimer(ORXGFX_Dlg* dlg, u32 mode, ORXWKTMR_TimerRec* r) {
    ORXDB_ServiceInfo svc;
    memset(&svc, 0, sizeof svc);
    // The focused row is used directly as the index into the service list, so the popup's list and
    // this lookup must count services in the same order.
    ORXFUN_GetServiceInfoByASL(&svc, FocusedListRow(dlg, kServiceList));
    const u32 start = EditedStart(dlg);
    // Zero is tested on its own because EditedStart uses it for "no start given". On failure the
    // record is left untouched.
    if (start == 0 || !ORXGEN_CheckIsValidDateTime(start)) {
        ORXGENUI_DrawGDIMessage(ORXSTR_INVALID_WAKEUP_TIME);
        return false;
    }
    memset(r, 0, sizeof *r);
    r->ui4Type = ORXWKTMR_TYPE_SERVICE;
    r->ui4RepeatMode = mode;
    r->ui4ServiceMode = ORXFUN_GetCurrentServiceMode();
    r->ui2TpIndex = svc.ui2TpIndex;
    r->ui2ProgNo = svc.ui2ProgNo;
    // Keeps the low 14 bits of the channel number and drops the two above them: 0x4005 is stored
    // as 0x0005.
    r->ui2Lcn = (u16)(svc.ui2Lcn & 0x3FFFu);
    r->ui4Start = start;
    // The end is start plus length on one running count of seconds, so midnight needs no special
    // case: 23:50 with 0:30:00 ends at 00:20 the next day.
    r->ui4End = start + EditedDuration(dlg);
    // Despite its name the field is in use: it carries the service keys, so it cannot be taken for
    // anything else.
    r->ui4Reserved = ORXFUN_WKUPTMR_ServiceKeys(&svc);
    return true;
}

// The slot the timer goes to: its own when an existing timer is replaced (no conflict check),
// else the first free service slot unless the record conflicts (popup 119 then).
bool ChooseSlot(const ORXAPP_WkupTimerDetail& entry, const ORXWKTMR_TimerRec& r, u32* slot) {
    // The repeat mode is tested as well because a cleared entry names slot 0, which may belong to
    // a different timer. Without that test, a new timer could overwrite it.
    if (IsServiceTimer(entry.ui2Slot) && entry.ui2RepeatMode != 0) {
        *slot = entry.ui2Slot;
        return true;
    }
    *slot = WKUPFUN_GetFreeSlotIndex(ORXWKTMR_TYPE_SERVICE);
    // The conflict check needs the slot already chosen. After a conflict the slot has been written
    // but the result is false, so the caller must not use it.
    if (!ORXFUN_CheckTimerConflicts(&r, *slot, nullptr)) return true;
    ORXGENUI_DrawGDIMessage(ORXSTR_SCHEDULE_CONFLICT);
    return false;
}

void ClosePopupSaved(ORXGFX_Dlg* dlg) {
    SaveWithPleaseWait();
    // The last argument becomes the result of the popup's wait, and ORXAPP_WKUPPOPUP_SAVED is what
    // makes the list screen reload its entries. The save comes first, so the reload follows a
    // finished write.
    ORXGFX_DeleteDialog(dlg, 0, ORXAPP_WKUPPOPUP_SAVED);
}

}  // namespace

extern "C" {

// ---- list screen ----------------------------------------------------------------------------

u32 ORXAPP_WKUPTIMER_Dialog(void) {
    ORXGFX_CntrlDesc desc = Desc(ORXDLG_WAKEUP_TIMER_LIST, kListDialog, 0);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_WKUPTIMER_DialogHook);
    // The result is 1 only when no dialog could be created; the other exits give 0.
    if (!dlg || dlg == ORXGFX_NO_DLG) return 1;
    gpstListDlg = dlg;
    if (!CreateList(dlg)) return 0;
    pstTimerDetails = static_cast<ORXAPP_WkupTimerDetail*>(
        ORXAPP_MemAlloc(sizeof(ORXAPP_WkupTimerDetail) * ORXAPP_WKUPTIMER_ENTRIES));
    if (!pstTimerDetails) return 0;
    Refill();
    ORXAPP_WKUPTIMER_DialogInsertLVRows(dlg);
    // Held over the whole first drawing. The drawing function takes the same lock again inside, so
    // this code depends on the lock being able to nest.
    ORXGEN_LockVp(hVpHandle);
    // The rows have just been inserted, so the first paint need not write them again.
    gbRefreshList = false;
    // Decoding stays stopped while the screen is open; the exit handling starts audio and video
    // again, so the two belong together.
    ORXFUN_StopServiceDecoding(gi4OpenHandl);
    // The clock keeps the background it first draws on: it must be this screen's.
    ORXGEN_InitDateTimeInMenu(dlg);
    ORXAPP_WKUPTIMER_DialogGDIHandling(dlg);
    ORXGEN_StartDateTimeInMenu();
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 0;
}

u32 ORXAPP_WKUPTIMER_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 marks a key being offered for a decision first. The handler's 1 says the key
    // was dealt with there, 0 leaves it to go on. Other calls are ordinary messages and always
    // return 0.
    if (value == static_cast<uintptr_t>(-1)) {
        return event == ORXGFX_EVT_KEY_DOWN ? ORXAPP_WKUPTIMER_DialogDecisionHandler(dlg, (u32)param) : 0u;
    }
    if (event == ORXGFX_EVT_KEY_DOWN) ORXAPP_WKUPTIMER_DialogVirtualKeyHandling(dlg, (u32)param);
    else ORXAPP_WKUPTIMER_DialogMessageHandling(dlg, id, event);
    return 0;
}

u32 ORXAPP_WKUPTIMER_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key) {
    switch (key) {
        case ORX_VK_KEY_UP:
        case ORX_VK_KEY_DOWN: {
            ORXGEN_LockVp(hVpHandle);
            if (ORXGFX_Cntrl* list = ORXGFX_GetCntrlHande(dlg, kList)) ORXGFX_ListKeyHandling(list, key, 0);
            ORXGEN_UnLockVp(hVpHandle, nullptr);
            return 1;
        }
        case ORX_VK_KEY_LEFT:
        case ORX_VK_KEY_RIGHT:
            // LEFT and RIGHT are turned into the channel keys, so they share one path with CH_UP
            // and CH_DOWN in the virtual key handling: LEFT acts as CH_UP and RIGHT as CH_DOWN.
            ORXGEN_ProgramPlusProgramMinusHandling(dlg, key == ORX_VK_KEY_LEFT ? ORX_VK_KEY_CH_UP : ORX_VK_KEY_CH_DOWN, kList);
            return 1;
        default: return 0;
    }
}

void ORXAPP_WKUPTIMER_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    switch (key) {
        case ORX_VK_KEY_CH_UP:
        case ORX_VK_KEY_CH_DOWN: ORXGEN_ProgramPlusProgramMinusHandling(dlg, key, kList); return;
        case ORX_VK_KEY_OK: ORXAPP_WKUPTIMER_DialogSelectKeyHandling(dlg); return;
        case ORX_VK_KEY_RED: ORXAPP_WKUPTIMER_DialogDeleteTimerHandling(dlg, 0); return;
        case ORX_VK_KEY_GREEN: ORXAPP_WKUPTIMER_DialogDeleteTimerHandling(dlg, 1); return;
        case ORX_VK_KEY_BACK:
        case ORX_VK_KEY_EXIT: ORXGFX_DeleteDialog(dlg, 1, 0); return;
        default: return;
    }
}

void ORXAPP_WKUPTIMER_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, u32 event) {
    if (event == ORXGFX_EVT_PAINT && id == kList && gbRefreshList) {
        // Cleared before the rows are inserted, so a paint message caused by the insertion would
        // not start the same work again.
        gbRefreshList = false;
        ORXAPP_WKUPTIMER_DialogInsertLVRows(dlg);
    }
    if (event == ORXGFX_EVT_TIMER) ORXAPP_WKUPTIMER_DialogDrawDateTime();
    if (event == ORXGFX_EVT_EXIT) ORXAPP_WKUPTIMER_DialogExitHandling();
}

void ORXAPP_WKUPTIMER_DialogGDIHandling(ORXGFX_Dlg* dlg) {
    // One bracket: the screen is composed once, not after every part.
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, 0);
    ORXGENUI_DrawDlgHeaderTextAlone(Str(ORXSTR_TIMER_SETTINGS), &kTitle, kWhite, nullptr);
    DrawHelpBar();
    ORXAPP_WKUPTIMER_DialogDrawListViewHeaderText();
    // The controls come after the background and headers, and the clock after the controls.
    // Drawing the background later would cover them.
    ORXGFX_DrawDialog(dlg);
    ORXAPP_WKUPTIMER_DialogDrawDateTime();
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_WKUPTIMER_DialogDrawListViewHeaderText(void) {
    i32 x = kHeaderX;
    for (u32 i = 0; i < 5; ++i) {
        // The last cell is wider by one gap so that the header is as wide as the list: 60 + 243 +
        // 95 + 95 + 97 plus four gaps of 2 is 598.
        const i32 w = kColumnWidths[i] + (i == 4 ? kHeaderGap : 0);
        const ORXGFX_Rect cell = {x, kHeaderY, w, kHeaderH};
        ORXGFX_DrawImage(guacNewNFFocusIcon, hVpHandle, &cell, ORXGFX_IMG_NINE, kTextCentred);
        ORXGENUI_DrawText(Font17(), kHeaderStrings[i], &cell, kBlack, 0, ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER);
        x += w + kHeaderGap;
    }
}

void ORXAPP_WKUPTIMER_DialogDrawDateTime(void) {
    const ORXGEN_DateTimeParams p = {nullptr, &kClock, kWhite, 0, ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER, Font17(), 1};
    ORXGEN_DrawDateAndTime(&p);
}

void ORXAPP_WKUPTIMER_DialogCopyWakeupTimerInfo(ORXAPP_WkupTimerDetail* details) {
    u32 n = 0;
    // Used slots are packed into consecutive entries, so a row number is not a slot number. With
    // slot 0 free, 1 a service timer, 2 a recording and 3 a service timer, rows 0 and 1 hold slots
    // 1 and 3. A null table ends the loop at once, and timers beyond the table's size are not
    // listed.
    for (u32 slot = 0; details && slot <= ORXWKTMR_LAST_REC_SLOT && n < ORXAPP_WKUPTIMER_ENTRIES; ++slot) {
        const ORXWKTMR_TimerRec* t = ORXFUN_WKUPTMR_GetWakeupTimerInfo(slot);
        if (!t || t->ui4RepeatMode == ORXWKTMR_REPEAT_FREE || t->ui4Type == ORXWKTMR_TYPE_RECORDING) continue;
        FillEntry(&details[n++], *t, slot);
    }
}

void ORXAPP_WKUPTIMER_DialogInsertLVRows(ORXGFX_Dlg* dlg) {
    ORXGFX_Cntrl* list = ORXGFX_GetCntrlHande(dlg, kList);
    // Writes the empty rows as well, which is what replaces the text of a timer that has since
    // been deleted.
    for (u16 row = 0; list && row < ORXAPP_WKUPTIMER_ENTRIES; ++row) {
        for (u16 col = 0; col < 5; ++col) {
            char text[ORXGFX_CELL_TEXT_SIZE];
            const u32 flags = ORXAPP_WKUPTIMER_DialogGetStringForList(row, col, text);
            ORXGFX_InsertRow(list, row, col, reinterpret_cast<const u8*>(text), flags, nullptr);
        }
    }
}

// Writes one cell's text and returns its alignment flags. The buffer must hold
// ORXGFX_CELL_TEXT_SIZE characters. A missing table or a row out of range gives an empty, centred
// cell.
u32 ORXAPP_WKUPTIMER_DialogGetStringForList(u32 row, u32 column, char* out) {
    out[0] = '\0';
    if (!pstTimerDetails || row >= ORXAPP_WKUPTIMER_ENTRIES) return kTextCentred;
    const ORXAPP_WkupTimerDetail& e = pstTimerDetails[row];
    const bool empty = e.ui2RepeatMode == 0;
    // The entry keeps 16 bits of the length; the timer itself has it whole.
    const ORXWKTMR_TimerRec* t = empty ? nullptr : ORXFUN_WKUPTMR_GetWakeupTimerInfo(e.ui2Slot);
    // Falls back to the entry's shortened length if the slot no longer holds a timer. The default
    // case then splits the seconds: 7384 becomes 02:03:04.
    const u32 d = t && t->ui4RepeatMode ? t->ui4End - t->ui4Start : e.ui2Duration;
    switch (column) {
        case 0: snprintf(out, ORXGFX_CELL_TEXT_SIZE, "%u", row + 1); break;
        case 1:
            snprintf(out, ORXGFX_CELL_TEXT_SIZE, "%.63s", empty ? ORXAPP_GetStringByID(ORXSTR_OFF) : e.acServiceName);
            return kTextLeft;
        case 2: snprintf(out, ORXGFX_CELL_TEXT_SIZE, "%s", empty ? "-" : e.acDate); break;
        case 3: snprintf(out, ORXGFX_CELL_TEXT_SIZE, "%s", empty ? "-" : e.acTime); break;
        default:
            if (empty) snprintf(out, ORXGFX_CELL_TEXT_SIZE, "-");
            else snprintf(out, ORXGFX_CELL_TEXT_SIZE, "%02u:%02u:%02u", d / 3600, d / 60 % 60, d % 60);
            break;
    }
    return kTextCentred;
}

void ORXAPP_WKUPTIMER_DialogSelectKeyHandling(ORXGFX_Dlg* dlg) {
    // Must be set before the popup opens, and it also restores the focus afterwards, once the
    // popup has closed.
    gui4RowID = FocusedListRow(dlg, kList);
    // This call returns only when the popup is closed. On cancel the entries are still valid, so
    // the screen is just drawn again over the popup's area; after a save they are read anew first.
    if (ORXAPP_WKUPPOPUP_Dialog(pstTimerDetails, gui4RowID) != ORXAPP_WKUPPOPUP_SAVED) {
        ORXAPP_WKUPTIMER_DialogGDIHandling(dlg);
        return;
    }
    Refill();
    ORXAPP_WKUPTIMER_DialogGDIHandling(dlg);
    RepaintList(dlg, (u16)gui4RowID);
}

void ORXAPP_WKUPTIMER_DialogDeleteTimerHandling(ORXGFX_Dlg* dlg, u32 all) {
    gbRefreshList = false;
    const u16 row = all ? 0 : FocusedListRow(dlg, kList);
    // For one timer, the entry must hold a service timer and a repeat mode other than 0, as a
    // cleared entry would otherwise point at slot 0. For all, one active service timer is enough.
    const bool any = all ? ORXFUN_WKUPTMR_IsAnyTimerActive(ORXWKTMR_TYPE_SERVICE) == 1
                         : pstTimerDetails && IsServiceTimer(pstTimerDetails[row].ui2Slot) &&
                               pstTimerDetails[row].ui2RepeatMode != 0;
    if (!any) {
        ORXGENUI_DrawGDIMessage(ORXSTR_NO_SCHEDULING_TIMER);
        return;
    }
    // The checks run from cheap to final: something to delete, then the PIN for "delete all"
    // alone, then the question. Nothing has changed if any of them stops here.
    if (all && !PinGiven()) return;
    if (Confirm(all ? ORXSTR_DELETE_ALL_TIMERS_QUESTION : ORXSTR_DELETE_TIMER_QUESTION) != 1) return;
    ORXGENUI_DrawPleaseWaitDialog();
    // Deleting goes by the slot in the entry, so it must come before Refill, which packs the
    // remaining timers and may put a different slot in the same row. One save then covers the
    // whole deletion.
    if (all) ORXFUN_WKUPTMR_DeleteAllServiceTimers();
    else ORXFUN_WKUPTMR_DeleteWakeupTimer(pstTimerDetails[row].ui2Slot);
    ORXFUN_WKUPTMR_SaveWakeupTimerPartition();
    Refill();
    ORXGENUI_ErasePleaseWaitDialog(0);
    RepaintList(dlg, row);
}

void ORXAPP_WKUPTIMER_DialogExitHandling(void) {
    ORXGEN_TermDateTimeInMenu();
    ORXFUN_StartAudioVideo(0, 0, 0);
    if (pstTimerDetails) memset(pstTimerDetails, 0, sizeof(ORXAPP_WkupTimerDetail) * ORXAPP_WKUPTIMER_ENTRIES);
    ORXAPP_MemFree(pstTimerDetails);
    // Null tells Refill and the cell text function that there is no table, so neither touches the
    // freed memory.
    pstTimerDetails = nullptr;
    gpstListDlg = nullptr;
    gui4RowID = 0;
}

// ---- popup ----------------------------------------------------------------------------------

u32 ORXAPP_WKUPPOPUP_Dialog(ORXAPP_WkupTimerDetail* entries, u32 row) {
    if (!entries || row >= ORXAPP_WKUPTIMER_ENTRIES) return ORXAPP_WKUPPOPUP_CANCELLED;
    ORXGFX_CntrlDesc desc = Desc(ORXDLG_WAKEUP_TIMER_POPUP, kPopupDialog, 0);
    desc.ui4BgColour = kBlack;
    // The entry table travels with the dialog, and the OK handling fetches it from there. It must
    // stay allocated until the popup has closed.
    desc.ui4UserParam = reinterpret_cast<uintptr_t>(entries);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_WKUPPOPUP_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORXAPP_WKUPPOPUP_CANCELLED;
    // The controls come first because building the service list sets the item count of one of
    // them. If either step fails, the half-made dialog is deleted and the caller sees a cancel.
    if (!CreatePopupControls(dlg) || ORXAPP_WKUPPOPUP_ServiceListBuildHandling(dlg) != 0) {
        ORXGFX_DeleteDialog(dlg, 0, ORXAPP_WKUPPOPUP_CANCELLED);
        return ORXAPP_WKUPPOPUP_CANCELLED;
    }
    // Reset before loading, because loading an existing timer sets it. On an empty row it stays 0,
    // so no mode is carried over from the previous popup.
    gui4PrevTimerMode = 0;
    const ORXAPP_WkupTimerDetail& entry = entries[row];
    const bool loaded = IsServiceTimer(entry.ui2Slot) && entry.ui2RepeatMode != 0 &&
                        row < WKUPFUN_GetTotalNoOfActiveTimers(ORXWKTMR_TYPE_SERVICE);
    if (loaded) ORXAPP_WKUPPOPUP_LoadDatasFromDatabase(dlg, &entry);
    else ORXAPP_WKUPPOPUP_LoadDatasForControls(dlg);
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawRectangleWithIconBorder(&kPopupFrame, guacNewNFFocusIcon, kWhite, kBlack, 4, 1);
    ORXGFX_DrawDialog(dlg);
    ORXAPP_WKUPPOPUP_DialogGDIHandling();
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    // Runs until the dialog is deleted and returns the code given there, either saved or
    // cancelled.
    return ORXGFX_WaitForDlgExit(dlg);
}

u32 ORXAPP_WKUPPOPUP_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) {
        return event == ORXGFX_EVT_KEY_DOWN ? ORXAPP_WKUPPOPUP_DialogDecisionHandler(dlg, (u32)param) : 0u;
    }
    if (event == ORXGFX_EVT_KEY_DOWN) ORXAPP_WKUPPOPUP_DialogVirtualKeyHandling(dlg, (u32)param);
    if (event == ORXGFX_EVT_EXIT) ORXAPP_WKUPPOPUP_DialogExitHandling();
    return 0;
}

u32 ORXAPP_WKUPPOPUP_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key) {
    if (key != ORX_VK_KEY_UP && key != ORX_VK_KEY_DOWN) return 0;
    ORXAPP_WKUPPOPUP_DialogSetfocusHandling(dlg, key);
    return 1;
}

void ORXAPP_WKUPPOPUP_DialogSetfocusHandling(ORXGFX_Dlg* dlg, u32 key) {
    // The old row has to be read before the focus moves, since its label must be drawn again
    // without the highlight.
    const u32 old = PopupRowOf(ORXGFX_GetFocusInId(dlg));
    // UP adds kModes - 1 rather than subtracting 1, as the numbers are unsigned. From row 0, (0 +
    // 4) % 5 gives row 4, while 0 - 1 would wrap to 4294967295, whose remainder by 5 is 0, and the
    // focus would not move.
    const u32 next = key == ORX_VK_KEY_UP ? (old + kModes - 1) % kModes : (old + 1) % kModes;
    ORXGFX_SetFocusInId(dlg, kPopupControls[next], 1);
    ORXAPP_WKUPPOPUP_DialogLableGDIFocusHandling(old, next, 1, 1, next <= 1);
}

void ORXAPP_WKUPPOPUP_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (key == ORX_VK_KEY_OK) ORXAPP_WKUPPOPUP_DialogSelectKeyHandling(dlg);
    else if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT) ORXGFX_DeleteDialog(dlg, 0, ORXAPP_WKUPPOPUP_CANCELLED);
}

void ORXAPP_WKUPPOPUP_DialogSelectKeyHandling(ORXGFX_Dlg* dlg) {
    const u32 mode = FocusedListRow(dlg, kModeList);
    // True only when both modes are 0: the popup opened on an empty row and Off is still chosen,
    // so there is nothing to store or delete. An existing timer with an unchanged mode goes on, as
    // its other fields may differ.
    if (mode == gui4PrevTimerMode && (mode == 0 || gui4PrevTimerMode == 0)) return;
    auto* entries = reinterpret_cast<ORXAPP_WkupTimerDetail*>(ORXGFX_GetDlgUserParam(dlg));
    if (!entries || gui4RowID >= ORXAPP_WKUPTIMER_ENTRIES) return;
    const ORXAPP_WkupTimerDetail& entry = entries[gui4RowID];
    // Off on an existing timer means deleting it, so the date, time and service are not looked at.
    if (mode == 0) {
        if (ORXFUN_WKUPTMR_DeleteWakeupTimer(entry.ui2Slot) == ORXWKTMR_OK) ClosePopupSaved(dlg);
        return;
    }
    ORXWKTMR_TimerRec r;
    u32 slot = ORXWKTMR_NO_SLOT;
    // If the record cannot be built or conflicts, the popup stays open with its values so the user
    // can correct them. The same holds if storing it below fails.
    if (!BuildTimer(dlg, mode, &r) || !ChooseSlot(entry, r, &slot)) return;
    if (ORXFUN_WKUPTMR_SetWakeupTimer(&r, &slot) == ORXWKTMR_OK) ClosePopupSaved(dlg);
}

void ORXAPP_WKUPPOPUP_DialogGDIHandling(void) {
    const ORXGFX_Img* const icons[1] = {guacOKIcon};
    const u16 labels[1] = {ORXSTR_SAVE};
    ORXGEN_LockVp(hVpHandle);
    ORXGENUI_DrawHelpInfo(&kSaveHelp, icons, labels, Font17(), 0, 0, 4, 16, 1);
    // Row 0 is drawn highlighted to match a popup that opens with its focus on the mode list.
    for (u32 row = 0; row < kModes; ++row) ORXAPP_WKUPPOPUP_DialogLableDrawing(row, row == 0);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_WKUPPOPUP_DialogLableGDIFocusHandling(u32 oldRow, u32 newRow, u32 drawOld, u32 drawNew, u32) {
    ORXGEN_LockVp(hVpHandle);
    if (drawOld) ORXAPP_WKUPPOPUP_DialogLableDrawing(oldRow, 0);
    if (drawNew) ORXAPP_WKUPPOPUP_DialogLableDrawing(newRow, 1);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_WKUPPOPUP_DialogLableDrawing(u32 row, u32 focused) {
    const i32 y = kLabelY + kLabelStep * (i32)row;
    // The highlight is two pieces on either side of the 120 pixel control, one without its right
    // edge and one without its left, so they join with the control into a single bar.
    const ORXGFX_Rect label = {kLabelX, y, kLabelW, kRowH}, end = {kEndX, y, kEndW, kRowH};
    if (focused) {
        ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &label, ORXGFX_IMG_NINE_NO_RIGHT, kTextCentred);
        ORXGFX_DrawImage(guacNewNFFocusIconRed, hVpHandle, &end, ORXGFX_IMG_NINE_NO_LEFT, kTextCentred);
    } else {
        // Both pieces are painted black again, which also removes the arrows, because these lie
        // inside the two rectangles on the list rows.
        ORXGENUI_DrawRectangle(&label, kBlack);
        ORXGENUI_DrawRectangle(&end, kBlack);
    }
    // Rows 0 and 1 are the lists whose value is chosen with LEFT and RIGHT; the edits below get no
    // arrows. The left one starts 26 pixels before the label's end, at 150 + 277 - 26 = 401.
    if (focused && row <= 1) {
        const ORXGFX_Rect left = {kLabelX + kLabelW - 26, y, (i32)guacLeftArrowIcon->ui4Width, kRowH};
        const ORXGFX_Rect right = {kEndX, y, kEndW, kRowH};
        ORXGFX_DrawImage(guacLeftArrowIcon, hVpHandle, &left, ORXGFX_IMG_NATURAL, kTextCentred);
        ORXGFX_DrawImage(guacRightArrowIcon, hVpHandle, &right, ORXGFX_IMG_NATURAL, kTextCentred);
    }
    const ORXGFX_Rect text = {161, y, kLabelW, kRowH};
    ORXGENUI_DrawText(Font17(), kRowLabels[row], &text, kWhite, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER);
}

void ORXAPP_WKUPPOPUP_LoadDatasForControls(ORXGFX_Dlg* dlg) {
    ORXTOTMGR_Calendar now;
    memset(&now, 0, sizeof now);
    ORXFUN_GetCurrentDateTime(&now);
    SetEditDate(dlg, now);
    // The seconds are dropped, so at 14:05:40 the edit shows 14:05:00.
    SetEditTime(dlg, kTimeEdit, (u32)now.i4Hour, (u32)now.i4Minute, 0);
    SetEditTime(dlg, kDurationEdit, kDefaultDuration / 3600, kDefaultDuration / 60 % 60, 0);
    ORXGEN_SetFocus4CurrentServiceInList(ORXGFX_GetCntrlHande(dlg, kServiceList), 0);
}

void ORXAPP_WKUPPOPUP_LoadDatasFromDatabase(ORXGFX_Dlg* dlg, const ORXAPP_WkupTimerDetail* entry) {
    const ORXWKTMR_TimerRec* t = ORXFUN_WKUPTMR_GetWakeupTimerInfo(entry->ui2Slot);
    if (!t) return;
    u16 index = 0;
    // If the service can no longer be found, the service list keeps its focus and the rest of the
    // timer is still loaded.
    if (ORXFUN_WKUPTMR_FindTimerService(t, &index) == ORX_OK) {
        ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, kServiceList), index, 0);
    }
    // The repeat mode is used as the row number, which works because the mode rows were inserted
    // in the order of the modes.
    ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, kModeList), (u16)t->ui4RepeatMode, 0);
    gui4PrevTimerMode = t->ui4RepeatMode;
    ORXTOTMGR_Calendar c;
    ORXFUN_WKUPTMR_ConvertSecToStartDateTime(t->ui4Start, &c);
    SetEditDate(dlg, c);
    SetEditTime(dlg, kTimeEdit, (u32)c.i4Hour, (u32)c.i4Minute, (u32)c.i4Second);
    // The whole length, not the 16 bits of the list entry.
    const u32 d = t->ui4End - t->ui4Start;
    SetEditTime(dlg, kDurationEdit, d / 3600, d / 60 % 60, d % 60);
}

u32 ORXAPP_WKUPPOPUP_ServiceListBuildHandling(ORXGFX_Dlg* dlg) {
    u16 count = 0;
    // The list built here supplies the names to the virtual handler below and is freed at the
    // popup's exit. A failure keeps the popup from opening.
    if (ORXFUN_ServiceListBuildHandling(ORXFUN_GetCurrentServiceMode(), &count, 0) != 0) return 1;
    ORXGFX_SetNoOfVirtItems(ORXGFX_GetCntrlHande(dlg, kServiceList), count);
    return 0;
}

u32 ORXAPP_WKUPPOPUP_DialogServiceListVirtualHandler(ORXGFX_Dlg*, u16, u32 row, u32, u32, u32,
                                                    ORXGFX_VirtCell* cell) {
    const char* name = ORXFUN_GetServiceNameForServiceList(row);
    if (cell && name) snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%.32s", name);
    // The alignment is set even when there is no name for the row; the cell's text is then left as
    // it came.
    if (cell) cell->ui4Flags = kTextCentred;
    return 0;
}

void ORXAPP_WKUPPOPUP_DialogExitHandling(void) {
    // Raised after a cancel too, so the list behind writes its rows again at its next paint
    // however the popup ended.
    gbRefreshList = true;
    ORXFUN_FreeServiceListBuildHandlingMemory();
}

void ORXAPP_WKUPPOPUP_DialogMessageHandling(ORXGFX_Dlg*, u32 event) {
    if (event == ORXGFX_EVT_EXIT) ORXAPP_WKUPPOPUP_DialogExitHandling();
}

}  // extern "C"
