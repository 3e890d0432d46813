// Shared screen operations.
#include "app/screen_ops.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "app/app_timescale.h"
#include "db/db_interface.h"
#include "db/flash_lists.h"
#include "db/records.h"
#include "db/service_lists.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/controls.h"
#include "gfx/dialog_ids.h"
#include "gfx/dialog_timers.h"
#include "gfx/icons.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/av_module.h"
#include "platform/hal/front_panel.h"
#include "platform/hal/key_table.h"
#include "platform/os/appl_msg.h"
#include "platform/os/sync.h"

extern "C" {
// Null until a timer is created; RestartTimer and StopTimer skip a null handle, so a start or stop
// before that does nothing.
ORXTMR_Timer* ghFlashWriteTmr = nullptr;
ORXTMR_Timer* ghFlashWriteTmrForUpdate = nullptr;
}

namespace {

// Calls into higher screens, held as a copy. Entries may be null: the code tests a pointer before
// calling through it, and an absent PIN box or running query counts as 0.
ORXGEN_UpperCalls gstUpperCalls = {};

// The PIN-banner status is the UI task's; the markers are set there (and by the database
// facade in the start-up thread) and read and cleared by the timer tasks.
u32 gbPWDBannerStatus = 0;
// Nonzero means a save is pending. Atomic because the setter and the timer callback that clears
// the mark run in different tasks; the dynamic-update mark takes precedence over the other two.
std::atomic<u32> gbFlashWriteMarker{0};
std::atomic<u32> gbFlashWriteMarkForVolume{0};
std::atomic<u32> gbFlashWriteMarkDynamicSerUp{0};

// Stands for "no timer". The clock functions compare with this value alone and not with null, so a
// null result from a create call must be replaced by it before it is stored.
ORXGFX_DlgTimerRec* const kNoTimer = reinterpret_cast<ORXGFX_DlgTimerRec*>(ORXGEN_NO_HANDLE);
ORXGFX_SavedImg* const kNoImage = reinterpret_cast<ORXGFX_SavedImg*>(ORXGEN_NO_HANDLE);
ORXGFX_DlgTimerRec* ghDataTimeTimer = kNoTimer;
ORXGFX_SavedImg* ghDataTimeImageInfo = kNoImage;
// 1 once a capture of the clock's background was tried, even if it failed, so the capture is not
// repeated on every tick. Init and term set it back to 0.
u32 gbDateTimeGetImageFlag = 0;
u16 gui2LastDecAddImage = 0;

constexpr ORXGFX_Rect kFullScreen = {0, 0, 720, 576};
constexpr u32 kDateTimePeriodMs = 1000;
constexpr u32 kDynamicSavePauseMs = 1000;
// Key value for "no key pressed": it lets the direct-entry handler skip number entry and go
// straight to the PIN question.
constexpr u32 kNoEntryKey = 0xFFFF;
// Direct entry's answer when the service list cannot be rebuilt ("Unavailable channel").
constexpr u32 kEntryUnavailable = 260;
// Control id a caller passes when it has no list whose focus should follow the service.
constexpr u16 kNoControl = 0xFFFF;

// Screens on top of which a service change is theirs to make.
constexpr u32 kScreensWithoutSwitch[] = {
    ORXDLG_CHANNEL_EDIT, ORXDLG_FAVOURITES_EDIT, ORXDLG_PARENTAL_CONTROL, ORXDLG_MANUAL_SCAN,
    ORXDLG_AUTO_SCAN,    ORXDLG_GENRE,           ORXDLG_SIGNAL_LEVEL,     ORXDLG_WAKEUP_TIMER_LIST,
    ORXDLG_WAKEUP_TIMER_POPUP, ORXDLG_RECORD_LIST, ORXDLG_SCHEDULE_RECORD,
};

// Favourite choices 1 to 9 of the screens.
constexpr u32 kFavouriteMasks[] = {255, 1, 2, 4, 8, 16, 32, 64, 128};

struct ModulationLabel {
    u32 ui4Code;
    u32 ui4String;
};
// Searched by code, so the order is free. Code 1 and codes above 13 have no entry and end up as
// the "unknown" string.
constexpr ModulationLabel kModulationLabels[] = {
    {0, ORXSTR_64QAM},  {2, ORXSTR_64QAM},  {3, ORXSTR_64QAM},   {4, ORXSTR_64QAM},   {5, ORXSTR_16QAM},
    {6, ORXSTR_32QAM},  {7, ORXSTR_64QAM},  {8, ORXSTR_128QAM},  {9, ORXSTR_256QAM},  {10, ORXSTR_64QAM},
    {11, ORXSTR_64QAM}, {12, ORXSTR_64QAM}, {13, ORXSTR_64QAM},
};

u32 TopDialogId() { return ORXGFX_GetActiveDlgCtrlId(0); }

u32 IsRunning(u32 (*query)(void)) { return query ? query() : 0; }

ORXGFX_Cntrl* ControlOf(ORXGFX_Dlg* dlg, u16 id) { return ORXGFX_GetCntrlHande(dlg, id); }

// A failed lookup counts as not locked, so no PIN is asked for when the watched index has no
// service behind it.
bool IsWatchedServiceLocked() {
    ORXDB_ServiceInfo svc;
    if (ORXDB_GetSpecificServiceInfoByASL(&svc, ORXDB_GetCurrentWatchingASLIndex(), ORXDB_GetCurrentServiceMode()) !=
        ORX_OK) {
        return false;
    }
    return (svc.ui1Flags62 & ORXDB_SVC_FLAG_LOCKED) != 0;
}

// The PIN box's answer, or 0 (no valid PIN) while no PIN box is registered.
u32 AskPin(u32 clearOnClose, const ORXGFX_Rect* position, u32 force) {
    return gstUpperCalls.pfPasswordDialog ? gstUpperCalls.pfPasswordDialog(clearOnClose, position, force) : 0;
}

// Pushes the expiry a full period ahead, so a burst of changes ends in one write: with a 1000 ms
// period, calls at 0, 400 and 800 ms expire once, at 1800 ms.
void RestartTimer(ORXTMR_Timer* timer) {
    if (!timer) return;
    // A running timer refuses a start (12): the period begins again from now.
    ORXTMR_TimerStop(timer);
    ORXTMR_TimerStart(timer);
}

void StopTimer(ORXTMR_Timer* timer) {
    if (timer) ORXTMR_TimerStop(timer);
}

bool IsValidImage(const ORXGFX_SavedImg* image) { return image && image != kNoImage; }

// Puts back what lay under the clock text, from the caller's image if there is one, else from a
// picture captured on the first call. That first call must come before any text is drawn, and the
// rectangle must stay the same until the flag is reset, because the captured picture is reused as
// it is.
void RestoreClockBackground(const ORXGEN_DateTimeParams* p) {
    const ORXGFX_Rect& r = *p->pstRect;
    if (IsValidImage(p->pstImage)) {
        ORXGFX_PutImage(hVpHandle, p->pstImage, r.x, r.y);
        return;
    }
    if (!gbDateTimeGetImageFlag) {
        // Init clears the flag but keeps the image, so a picture from an earlier menu can still be
        // held here and has to be freed before its pointer is overwritten.
        if (IsValidImage(ghDataTimeImageInfo)) ORXGFX_FreeImage(ghDataTimeImageInfo);
        ghDataTimeImageInfo = ORXGFX_GetImage(hVpHandle, &r, 0, 0);
        if (!ghDataTimeImageInfo) ghDataTimeImageInfo = kNoImage;
        gbDateTimeGetImageFlag = 1;
    }
    if (IsValidImage(ghDataTimeImageInfo)) ORXGFX_PutImage(hVpHandle, ghDataTimeImageInfo, r.x, r.y);
}

// "dd/mm/yyyy  hh:mm", or dashes for every digit while the clock shows the box's default.
void FormatClock(char* text, size_t size) {
    // Zeroed first because the result of the read is not checked; the fields then hold defined
    // values whatever happens.
    ORXTOTMGR_Calendar now = {};
    ORXTOTMGR_GetDateTime(0, &now);
    if (ORXGEN_CheckIsDefaultDateTime(&now)) {
        snprintf(text, size, "%s/%s/%s  %s:%s", "--", "--", "----", "--", "--");
        return;
    }
    // Day 5, month 3, 07:08 gives "05/03/" and the year, two spaces, then "07:08": 17 characters
    // with a four-digit year, well within the caller's 32 bytes.
    snprintf(text, size, "%02d/%02d/%04d  %02d:%02d", (int)now.i4Day, (int)now.i4Month, (int)now.i4Year,
             (int)now.i4Hour, (int)now.i4Minute);
}

void DrawShadeStrip(const ORXGFX_Rect& strip, u32 colour, u32 alpha) {
    // The alpha takes the top byte and the colour's own top byte is dropped: alpha 0x40 with
    // colour 0xFF112233 gives 0x40112233.
    const u32 fill = (alpha << 24) | (colour & 0x00FFFFFFu);
    ORXGFX_DrawRectangle(hVpHandle, &strip, 4, 0, 1, fill, 0xFF48474Bu);
}

// Column k of a left-to-right (0) or right-to-left (1) strip, or row k of a top-down (2) or
// bottom-up (3) strip; k counts from 1.
ORXGFX_Rect ShadeStripAt(const ORXGFX_Rect& r, u32 direction, i32 k) {
    // For x 100 and width 40, direction 0 runs from column 100 (k = 1) to 139 (k = 40), and
    // direction 1 from 139 back to 100. Values above 2 are taken as bottom-up.
    switch (direction) {
        case 0: return {r.x + k - 1, r.y, 1, r.height};
        case 1: return {r.x + r.width - k, r.y, 1, r.height};
        case 2: return {r.x, r.y + k - 1, r.width, 1};
        default: return {r.x, r.y + r.height - k, r.width, 1};
    }
}

void SaveControlListUnlessSaved(bool saved) {
    if (!saved) ORXDBIF_SaveDBCntrlInfoInNvm();
}

// The service change's save: only when the service watched now is not the one watched before.
bool SaveServiceChange() {
    const u32 mode = ORXDB_GetCurrentServiceMode();
    // Equal indices leave nothing new to store. The false result also tells the volume save that
    // the control list has not been written in this pass.
    if (ORXDB_GetLastWatchServiceIndex(mode) == ORXDB_GetCurrentWatchingASLIndex()) return false;
    ORXDBIF_SaveDBCntrlInfoInNvm();
    return true;
}

// The flag avoids writing the same control list twice in one timer expiry, when both the service
// and its volume changed.
void SaveVolumeChange(bool controlListSaved) {
    // A level per service lives in the control list, the one global level in the settings.
    if (ORXAPP_UBGetVolumeType() == 1) {
        SaveControlListUnlessSaved(controlListSaved);
    } else {
        ORXDBIF_SaveDBUserInfoInNvm();
    }
}

// Restarts collection on instance 0 with the PMT PID and transponder of the watched service, read
// afresh from its record. If the record cannot be read, the collection is left stopped.
void RestartCollectionOfWatchedService() {
    ORXDB_ServiceInfo svc;
    if (ORXDB_GetSpecificServiceInfoByASL(&svc, ORXDB_GetCurrentWatchingASLIndex(), ORXDB_GetCurrentServiceMode()) !=
        ORX_OK) {
        return;
    }
    ORXDBIF_DBStart(0, svc.ui2PmtPid, svc.ui2TpIndex, 1);
}

}  // namespace

extern "C" {

// The table is copied, so the caller's structure need not outlive the call. Null clears all
// entries, which turns the PIN box, direct entry and running queries off.
void ORXGEN_RegisterUpperCalls(const ORXGEN_UpperCalls* calls) {
    gstUpperCalls = calls ? *calls : ORXGEN_UpperCalls{};
}

void ORXGEN_GetUpperCalls(ORXGEN_UpperCalls* calls) { *calls = gstUpperCalls; }

// ---- Dialogs and the display area ----

int ORXGEN_LockVp(ORXGFX_Vp* area) { return ORXGFX_LockVp(area); }

// A null rectangle stands for the whole 720 x 576 area.
int ORXGEN_UnLockVp(ORXGFX_Vp* area, const ORXGFX_Rect* rect) {
    return ORXGFX_UnLockVp(area, rect ? rect : &kFullScreen);
}

u32 ORXGEN_IsDialogActive(void) { return ORXGFX_IsDialogActive(hVpHandle); }

u32 ORXAPP_IsScanMenuActive(void) { return TopDialogId() == ORXDLG_AUTO_SCAN ? 1 : 0; }

u32 ORXAPP_IsVolumeBannarActive(void) { return TopDialogId() == ORXDLG_VOLUME_BANNER ? 1 : 0; }

u32 ORXGEN_IsClearScreenNeededForServiceConfirmation(void) { return ORXGEN_IsDialogActive() ? 0 : 1; }

u32 ORXGEN_IsGivenDialogIDIsActive(u32 id, u32 close) {
    if (TopDialogId() != id) return 0;
    // The dialog is deleted for the value 1 alone; the answer is 1 in either case and tells that
    // the dialog was on top when asked.
    if (close == 1) ORXGFX_DeleteDialog(gpstActiveDlg, 1, 0);
    return 1;
}

u32 ORXGEN_IsServiceSwitchNeeded(void) {
    const u32 top = TopDialogId();
    for (u32 id : kScreensWithoutSwitch)
        if (id == top) return 0;
    return 1;
}

u32 ORXGEN_IsStillPictureDisableNeeded(void) { return ORXDB_GetCurrentServiceMode() == ORXDB_MODE_RADIO ? 0 : 1; }

u32 ORXGEN_DataBaseEmptyVerificationForDlg(void) {
    const u8 serviceMenu = bIsServiceMenuActive.load();
    // The service menu may open without any channels. Its own nonzero value is passed on, so
    // callers should test for nonzero and not for 1.
    if (serviceMenu) return serviceMenu;
    u16 services = 0;
    // A failed count is handled like an empty database: the message is shown and the answer is 0.
    if (ORXDB_GetTotalNoOfDigitalServices(&services) == ORX_OK && services != 0) return 1;
    ORXGENUI_ShowDataBaseEmptyMessage();
    return 0;
}

u32 ORXGEN_GetOSDTimeOut(void) { return ORXAPP_UBGetOSDTimeOut() * 1000u; }

// ---- Channel banner, PIN and menu lock ----

void ORXGEN_DrawChannelBanner(void) {
    const u32 top = TopDialogId();
    // The channel list shows the service itself; a banner over it would hide the list.
    if (top == ORXDLG_CHANNEL_LIST_POPUP || top == ORXDLG_CHANNEL_LIST) return;
    ORX_TRACE_INFO("channel banner requested\n");
    // The banner is requested by key, so the drawing is left to the control task and not done in
    // the caller's task.
    APPLCOM_SendRCUKeyToControlTask(ORX_VK_KEY_INFO);
}

void ORXGEN_DrawChanbanForLockedService(void) {
    if (IsWatchedServiceLocked()) ORXGEN_DrawChannelBanner();
}

void ORXGEN_ServiceUpdateUIRefreshHandling(void) { APPLCOM_SendRCUKeyToControlTask(ORX_VK_KEY_LIST_REFRESH); }

// Becomes 1 after a valid PIN and 0 when direct-entry handling finds the watched service unlocked.
// While it is 1, that handler accepts digit keys alone, so a bare PIN request is ignored.
void ORXGEN_SetPasswordBannerStatusForLockedService(u32 flag) { gbPWDBannerStatus = flag; }

u32 ORXGEN_GetPasswordBannerStatusForLockedService(void) { return gbPWDBannerStatus; }

u32 ORXGEN_AllowMenuWhilePVROPerationsInprogress(void) {
    if (IsRunning(gstUpperCalls.pfIsPlaybackInProgress) || IsRunning(gstUpperCalls.pfIsRecordingInProgress) ||
        IsRunning(gstUpperCalls.pfIsTSRInProgress)) {
        return 0;
    }
    return 1;
}

// Answers 1 when the menu may open: at once if the lock is off, else after a valid PIN. A closed
// box, a wrong answer or no registered PIN box gives 0.
u32 ORXGEN_MenuLockHandling(u32 positioned) {
    if (ORXAPP_UBGetMenuLock() != 0) return 1;   // Off
    const ORXGFX_Rect position = {0, 230, 0, 0};
    return AskPin(0, positioned ? &position : nullptr, 1) == ORXGEN_PIN_ANSWER_VALID ? 1 : 0;
}

u32 ORXGEN_ValidatePassword(ORXGFX_Dlg* dlg, u16 control) {
    // Room for the longest edit field: the framework copies the field's whole text.
    u8 entered[256];
    // Zeroed so that the text is terminated for strcmp even where the framework copies no end
    // mark.
    memset(entered, 0, sizeof entered);
    if (ORXGFX_GetCntrlText(ControlOf(dlg, control), entered) != ORX_OK) return 0;
    const char* text = reinterpret_cast<const char*>(entered);
    // Either the user's PIN or the master one is accepted, as an exact match of the whole text.
    const bool userPin = strcmp(text, ORXAPP_GetUserBoxDefaultPassword()) == 0;
    return userPin || strcmp(text, ORXAPP_GetMasterPassword()) == 0 ? 1 : 0;
}

// Acts for a locked result alone. A valid PIN switches to the service, the exit key ends the
// matter, and another answer is treated as the key that closed the box.
void ORXGEN_DialogPasswordBannerHandling(u32 result, ORXGFX_Dlg* dlg, const ORXGFX_Rect* rect, u16 control) {
    if (result != ORX_LOCKED || !gstUpperCalls.pfPasswordDialog) return;
    ORXGFX_Rect position = {0, 0, 0, 0};
    if (rect) position = *rect;
    const u32 answer = AskPin(1, &position, 0);
    if (answer == ORXGEN_PIN_ANSWER_VALID) {
        // Set before the switch, so that code run by the switch already sees the PIN as given.
        ORXGEN_SetPasswordBannerStatusForLockedService(1);
        if (gstUpperCalls.pfSwitchForLockedService) gstUpperCalls.pfSwitchForLockedService();
        return;
    }
    if (answer == ORX_VK_KEY_EXIT) return;
    // The key that closed the box goes on to the screen below it, which may have closed
    // meanwhile.
    ORXGFX_Cntrl* target = ControlOf(dlg, control);
    if (target) ORXGFX_SendDlgMessage(dlg, target, ORXGFX_EVT_KEY_DOWN, answer);
}

void ORXGEN_DialogDirectEntryAndPasswordHandling(ORXGFX_Dlg* dlg, const ORXGFX_Rect* rect, u32 key, u32 digitsOnly,
                                                 u32 noFocus, u16 list) {
    // Two ways lead to the PIN question: directly, with no key, no digits-only request and no PIN
    // given yet; or through number entry, when that answers that the chosen service is locked.
    const bool askPinOnly = digitsOnly == 0 && gbPWDBannerStatus == 0 && key == kNoEntryKey;
    if (!askPinOnly) {
        // With digits-only or a PIN already given, other keys stop here, the "no key" value
        // included. Otherwise any key is handed to the entry box.
        if ((digitsOnly == 1 || gbPWDBannerStatus == 1) && !ORXGEN_IsNumericKey(key)) return;
        if (!gstUpperCalls.pfDirectEntryDialog) return;
        const ORXGFX_Rect overList = {475, 175, 0, 0};
        const ORXGFX_Rect* position = TopDialogId() == ORXDLG_CHANNEL_LIST ? &overList : nullptr;
        const u32 answer = gstUpperCalls.pfDirectEntryDialog(position, key, 1, 1);
        // The focus follows the watched service after each answer except 260, where the service
        // list could not be rebuilt and its indices cannot be relied on.
        if (answer != kEntryUnavailable && list != kNoControl && noFocus == 0) {
            ORXGEN_SetFocus4CurrentServiceInList(ControlOf(dlg, list), 1);
        }
        if (answer != ORX_LOCKED) return;
    }
    // Asked again here because number entry may have changed the watched service since the call
    // began.
    if (!IsWatchedServiceLocked()) {
        // Without this reset the status from an earlier PIN would keep suppressing the bare PIN
        // request for the next locked service.
        ORXGEN_SetPasswordBannerStatusForLockedService(0);
        return;
    }
    // Drawn before the PIN box opens, since the following call does not return until the box has
    // given its answer.
    ORXGENUI_DrawChannelInfoForLockedService();
    ORXGEN_DialogPasswordBannerHandling(ORX_LOCKED, dlg, rect, list);
}

// ---- Lists ----

void ORXGEN_SetFocus4CurrentServiceInList(ORXGFX_Cntrl* list, u32 redraw) {
    if (list) ORXGFX_SetListFocusRow(list, ORXDB_GetCurrentWatchingASLIndex(), redraw);
}

void ORXGEN_SetFocus4CurrentServiceInListForFAV(ORXGFX_Cntrl* list, u32 redraw, u32 rows) {
    if (!list) return;
    const u16 watched = ORXDB_GetCurrentWatchingASLIndex();
    // A favourites list can be shorter than the full one: with 10 rows, watched index 4 focuses
    // row 4, while index 12 lies outside and falls back to row 1.
    ORXGFX_SetListFocusRow(list, watched >= rows ? 1 : watched, redraw);
}

void ORXGEN_SetListviewCurRowAndColumn(ORXGFX_Cntrl* list, u32 packed, u32 redraw) {
    // The upper half is the row and the lower half the column: 0x00030002 means row 3, column 2.
    if (list) ORXGFX_SetListCellFocus(list, (u16)(packed >> 16), (u16)(packed & 0xFFFFu), redraw);
}

void ORXGEN_SetListFocusForSearchedIndex(ORXGFX_Dlg* dlg, const ORXGFX_Rect* rect, u32 key, u16 list) {
    if (!gstUpperCalls.pfDirectEntryDialog) return;
    const ORXGFX_Rect byDefault = {295, 272, 0, 0};
    const u32 number = gstUpperCalls.pfDirectEntryDialog(rect ? rect : &byDefault, key, 0, 0);
    u16 index = ORX_NO_INDEX16;
    // The number is cut to 16 bits for the lookup below; without this test 65537 would find
    // channel 1.
    if (number > 0xFFFFu) return;
    if (ORXDB_GetASLIndexByLCN(&index, (u16)number, ORXDB_GetCurrentServiceMode()) != ORX_OK) return;
    ORXGFX_Cntrl* target = ControlOf(dlg, list);
    // The index comes from the service list, while the control may hold fewer rows, so an index
    // past its end leaves the focus alone.
    if (target && index < ORXGFX_GetNoOfVirtItems(target)) ORXGFX_SetListFocusRow(target, index, 1);
}

void ORXGEN_ProgramPlusProgramMinusHandling(ORXGFX_Dlg* dlg, u32 key, u16 list) {
    ORXGFX_Cntrl* target = ControlOf(dlg, list);
    if (!target) return;
    // Channel-up and left page up; any other key pages down, so callers must pass paging keys
    // alone.
    const bool pageUp = key == ORX_VK_KEY_CH_UP || key == ORX_VK_KEY_LEFT;
    ORXGFX_SendDlgMessage(dlg, target, ORXGFX_EVT_KEY_DOWN, pageUp ? ORX_VK_KEY_PAGE_UP : ORX_VK_KEY_PAGE_DOWN);
}

// ---- Conversions and checks ----

u32 ORXGEN_ConvertUIFavValueToFunctionalFavValue(u32 choice) {
    // Choice 1 is all groups (255), 2 is the first group (1) and 9 the eighth (128). 0 means the
    // choice was out of range.
    if (choice < 1 || choice > 9) return 0;
    return kFavouriteMasks[choice - 1];
}

// Choices 0 to 9 become 1 to 10, which leaves 0 free to mark a choice out of range.
u32 ORXGEN_ConvertUIGroupValueToFunctionalGroupValue(u32 choice) { return choice <= 9 ? choice + 1 : 0; }

const char* ORXGEN_GetFavStringByID(u32 mask) {
    // The reverse of the mask table: mask 4 is bit 2 and gives the third string, so the eight
    // string ids must be consecutive. A mask of no bits or several, 255 included, gets the "all"
    // string.
    for (u32 group = 0; group < 8; ++group)
        if (mask == (1u << group)) return ORXAPP_GetStringByID(ORXSTR_FAV1 + group);
    return ORXAPP_GetStringByID(ORXSTR_FAV_ALL);
}

u32 ORXGEN_IsNumericKey(u32 key) { return key >= ORX_VK_KEY_0 && key <= ORX_VK_KEY_9 ? 1 : 0; }

const char* ORXFUN_GetModulationString(u32 code) {
    for (const ModulationLabel& label : kModulationLabels)
        if (label.ui4Code == code) return ORXAPP_GetStringByID(label.ui4String);
    return ORXAPP_GetStringByID(ORXSTR_UNKNOWN);
}

// ---- Date and time ----

u32 ORXGEN_CheckIsDefaultDateTime(const ORXTOTMGR_Calendar* c) {
    if (!c) return 0;
    // The Unix epoch plus 5 hours 30 minutes. Seconds are not tested, so that whole minute counts
    // as a clock not yet set.
    return c->i4Year == 1970 && c->i4Month == 1 && c->i4Day == 1 && c->i4Hour == 5 && c->i4Minute == 30 ? 1 : 0;
}

u32 ORXGEN_CheckIsValidDateTime(u32 limit) {
    u32 now = 0;
    ORXTOTMGR_GetsystemTime(&now);
    // 0 stands for no time, which is also what remains if the read stores nothing. The limit
    // itself still counts as valid.
    return now != 0 && now <= limit ? 1 : 0;
}

void ORXGEN_DrawDateAndTime(const ORXGEN_DateTimeParams* p) {
    if (!p || !p->pstRect) return;
    // The old digits have to go before new ones are drawn: 0 fills the rectangle with the
    // background colour, 1 puts the saved picture back, and another value draws straight over what
    // is there.
    if (p->ui4Restore == 0) {
        ORXGENUI_DrawRectangle(p->pstRect, p->ui4BgColour);
    } else if (p->ui4Restore == 1) {
        RestoreClockBackground(p);
    }
    char text[32];
    FormatClock(text, sizeof text);
    const u8* shown = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, p->pstFont, shown, p->pstRect, p->ui4Colour, p->ui4BgColour, p->ui4Flags,
                    ORXGFX_GetTextLength(shown));
}

void ORXGEN_InitDateTimeInMenu(ORXGFX_Dlg* dlg) {
    ghDataTimeTimer = ORXGFX_TimerCreate(dlg, ORXAPP_ScaledMs(kDateTimePeriodMs));
    if (!ghDataTimeTimer) ghDataTimeTimer = kNoTimer;
    // Makes the next restoring draw capture the background of this menu in place of the previous
    // one's.
    gbDateTimeGetImageFlag = 0;
}

void ORXGEN_StartDateTimeInMenu(void) {
    if (ghDataTimeTimer != kNoTimer) ORXGFX_TimerStart(ghDataTimeTimer);
}

void ORXGEN_StopDateTimeInMenu(void) {
    if (ghDataTimeTimer != kNoTimer) ORXGFX_TimerStop(ghDataTimeTimer);
}

void ORXGEN_TermDateTimeInMenu(void) {
    // The timer is stopped first, while its handle is still stored; after the reset below the stop
    // would find no timer.
    ORXGEN_StopDateTimeInMenu();
    if (IsValidImage(ghDataTimeImageInfo)) ORXGFX_FreeImage(ghDataTimeImageInfo);
    ghDataTimeTimer = kNoTimer;
    ghDataTimeImageInfo = kNoImage;
    gbDateTimeGetImageFlag = 0;
}

// With no timer the result is ORXGEN_NO_HANDLE and not null, so callers must compare with that
// value.
ORXGFX_DlgTimerRec* ORXGEN_GetDateTimeTimerHandle(void) { return ghDataTimeTimer; }

// ---- Icons and video ----

void ORXAPP_DrawOrEraseRecordIcon(u32 show) {
    if (show == 1) {
        ORXDISPIF_ICON_EnableRecordIconOnScreen();
    } else {
        ORXDISPIF_ICON_DisableRecordIconOnScreen();
    }
}

void ORXGEN_ShowOnScreenIcons(void) {
    ORXDISPIF_ICON_EnableLogoIconOnScreen();
    ORXDISPIF_ICON_EnableRecordIconOnScreen();
}

u32 ORXAPP_SetZoomWindow(u32 avHandle, u32 window, i32 x, i32 y, i32 width, i32 height) {
    return ORXAVIF_SetZoomWindow(avHandle, window, x, y, width, height, 0);
}

// Sets windows 0 and 1 to the full 720 x 576 frame; ORXGEN_ResetZoomWindow does the same in 1920 x
// 1080 coordinates, so the two are not interchangeable.
void ORXAPP_ResetZoomWindow(void) {
    ORXAPP_SetZoomWindow(gui4AVInstHandle, 0, 0, 0, 720, 576);
    ORXAPP_SetZoomWindow(gui4AVInstHandle, 1, 0, 0, 720, 576);
}

void ORXGEN_ResetZoomWindow(void) {
    ORXAPP_SetZoomWindow(gui4AVInstHandle, 0, 0, 0, 1920, 1080);
    ORXAPP_SetZoomWindow(gui4AVInstHandle, 1, 0, 0, 1920, 1080);
}

void ORXGEN_SetZoomWindow4GivenCoordinate(ORXGFX_Rect* frame, const ORXGFX_Rect* video, u32 colour, u32 border,
                                          u32 shaded) {
    if (!frame || !video) return;
    ORXGFX_FillRectangle(hVpHandle, frame, 0, 0);
    ORXGFX_DrawRectangle(hVpHandle, frame, border, 0, 0, colour, 0);
    if (shaded == 1) {
        // The 40-column strips stay one pixel inside the frame. For x 100 and width 300 the left
        // one covers 101 to 140 and the right one 359 to 398, leaving columns 100 and 399 to the
        // border.
        ORXGEN_ShadeParams left = {{frame->x + 1, frame->y + 1, 40, frame->height - 2}, 1, 0, 1};
        ORXGEN_ShadeParams right = {{frame->x + frame->width - 41, frame->y + 1, 40, frame->height - 2}, 0, 0, 1};
        ORXGEN_DrawShadedRectWithTransparant(&left);
        ORXGEN_DrawShadedRectWithTransparant(&right);
    }
    // The caller's rectangle is changed in place: x 100 and width 300 become 95 and 310. Passing
    // the same rectangle again widens it further, so it must be set up anew for each call.
    frame->x -= 5;
    frame->width += 10;
    ORXAPP_SetZoomWindow(gui4AVInstHandle, 0, video->x, video->y, video->width, video->height);
}

void ORXGEN_DrawShadedRectWithTransparant(const ORXGEN_ShadeParams* p) {
    if (!p) return;
    // A step of 0 would leave all strips at alpha 0, so it is taken as 1.
    const u32 step = p->ui4AlphaStep ? p->ui4AlphaStep : 1;
    const i32 strips = p->ui4Direction <= 1 ? p->stRect.width : p->stRect.height;
    for (i32 k = 1; k <= strips; ++k) {
        // The alpha wraps at 256: with step 8, strip 31 gets 248 and strip 32 gets 0. For one
        // unbroken fade the number of strips times the step must not exceed 255.
        DrawShadeStrip(ShadeStripAt(p->stRect, p->ui4Direction, k), p->ui4Colour, ((u32)k * step) & 0xFFu);
    }
}

// ---- Deferred flash writes ----

void ORXGEN_StartFlashWriteTimer(void) { RestartTimer(ghFlashWriteTmr); }
void ORXGEN_StopFlashWriteTimer(void) { StopTimer(ghFlashWriteTmr); }
void ORXGEN_StartFlashWriteTimerForDynamicServiceUpdate(void) { RestartTimer(ghFlashWriteTmrForUpdate); }
void ORXGEN_StopFlashWriteTimerForDynamicServiceUpdate(void) { StopTimer(ghFlashWriteTmrForUpdate); }

// A mark alone writes nothing; it is read when the flash-write timer expires, so the caller must
// also see that the timer is started.
void ORXGEN_SetFlashWriteMarkerForServiceChange(u32 flag) { gbFlashWriteMarker.store(flag); }
void ORXGEN_SetFlashWriteMarkerForVolumeChange(u32 flag) { gbFlashWriteMarkForVolume.store(flag); }
void ORXGEN_SetFlashWriteMarkerForDynamicUpdationChange(u32 flag) { gbFlashWriteMarkDynamicSerUp.store(flag); }
u32 ORXGEN_GetFlashWriteMarkerForServiceChange(void) { return gbFlashWriteMarker.load(); }
u32 ORXGEN_GetFlashWriteMarkerForVolumeChange(void) { return gbFlashWriteMarkForVolume.load(); }
u32 ORXGEN_GetFlashWriteMarkerForDynamicUpdationChange(void) { return gbFlashWriteMarkDynamicSerUp.load(); }

// Runs in a timer task. A pending dynamic update takes over the other two saves; otherwise the
// service change goes first, because its save may already cover the volume.
void ORXGEN_ProcessFlashWriteTimer(ORXTMR_Timer* timer, uintptr_t, uintptr_t, u32) {
    if (gbFlashWriteMarkDynamicSerUp.load()) {
        // The 30-second save writes everything.
        gbFlashWriteMarkForVolume.store(0);
        gbFlashWriteMarker.store(0);
        ORXTMR_TimerStop(timer);
        return;
    }
    bool controlListSaved = false;
    if (gbFlashWriteMarker.load()) {
        // Stopped before the marker is taken: a switch meanwhile marks again and restarts the
        // timer, and its indices are in place before its mark, so this save holds them.
        ORXTMR_TimerStop(timer);
        // Reads and clears in one step, so a mark set by another task cannot fall between a read
        // and a clear and be lost.
        if (gbFlashWriteMarker.exchange(0)) controlListSaved = SaveServiceChange();
    }
    // The mark is taken before the save starts, so a volume change during the write sets it again
    // and is not lost.
    if (gbFlashWriteMarkForVolume.exchange(0)) SaveVolumeChange(controlListSaved);
}

void ORXGEN_ProcessFlashWriteTimerForDynamicServiceUpdate(ORXTMR_Timer* timer, uintptr_t, uintptr_t, u32) {
    if (!gbFlashWriteMarkDynamicSerUp.load()) return;
    ORXTMR_TimerStop(timer);
    // Taken before the save: an update that comes during it marks again and is saved next.
    gbFlashWriteMarkDynamicSerUp.store(0);
    // Collection is stopped before the service data is written and restarted after it. The two
    // scaled one-second pauses block this timer task, so the callback must not run in a task that
    // has to stay responsive.
    ORXDBIF_DBStop(0, 1);
    COM_Delayms(ORXAPP_ScaledMs(kDynamicSavePauseMs));
    ORXDBIF_SaveTSDInfoInNvm();
    // Must follow the save above: started earlier, collection would be running again while that
    // data is written.
    RestartCollectionOfWatchedService();
    COM_Delayms(ORXAPP_ScaledMs(kDynamicSavePauseMs));
    // These two saves cover the watched service and both kinds of volume level, which is why the
    // short timer may drop its own marks while a dynamic update is pending.
    ORXDBIF_SaveDBCntrlInfoInNvm();
    ORXDBIF_SaveDBUserInfoInNvm();
}

ORXTMR_Timer* ORXGEN_TimerCreate(ORXTMR_Callback callback, const char* name) {
    return ORXTMR_TimerCreate(callback, ORXAPP_ScaledMs(1000), ORXGEN_TIMER_STACK, name, ORXGEN_TIMER_PRIORITY);
}

int ORXGEN_TimerStart(ORXTMR_Timer* timer) { return ORXTMR_TimerStart(timer); }
int ORXGEN_TimerStop(ORXTMR_Timer* timer) { return ORXTMR_TimerStop(timer); }
int ORXGEN_TimerDelete(ORXTMR_Timer* timer) { return ORXTMR_TimerDelete(timer); }

// ---- Text ----

u32 ORXGEN_ExtEPGDisplayNextRow(const u8* text, u32 start, u16 width, u32* length, u32* next) {
    // Counts bytes, not characters, from the start position, which must not lie beyond the text's
    // end mark.
    const u32 left = (u32)strlen(reinterpret_cast<const char*>(text + start));
    // A width of 0 would never move on: one empty row.
    if (width == 0 || left <= width) {
        *length = left < width ? left : width;
        // The last row: its length is set, but the next position is left untouched.
        return 0;
    }
    u32 end = start + width;
    if (text[end] != ' ') {
        // Breaks at the last space that fits. "HELLO BIG WORLD" at width 8 gives "HELLO", then "
        // BIG" and " WORLD": a following row keeps the space it broke at. The search stops short
        // of the start, so that leading space is not found again and each row moves on; a word
        // longer than the width is cut at the width.
        for (u32 i = end - 1; i > start; --i) {
            if (text[i] == ' ') {
                end = i;
                break;
            }
        }
    }
    *length = end - start;
    *next = end;
    return 1;
}

u16 ORXGEN_ExtEPGDisplayRowCount(const u8* text, u16 width) {
    if (!text) return 0;
    // Starts at 1 for the last row, for which the row function answers 0. Empty text therefore
    // counts as one row, and null text as none.
    u16 rows = 1;
    u32 position = 0, length = 0;
    while (ORXGEN_ExtEPGDisplayNextRow(text, position, width, &length, &position)) ++rows;
    return rows;
}

// ---- Operations with no effect in this system ----

void ORXGEN_InitAnimation(void) {}
void ORXGEN_StartAnimation(void) {}
void ORXGEN_StopAnimation(void) {}
void ORXGEN_TermAnimation(void) {}
// Answers the "no handle" value, so a caller comparing timer handles finds no match with a real
// timer.
uintptr_t ORXGEN_GetAnimationTimerHandle(void) { return ORXGEN_NO_HANDLE; }
void ORXGEN_EnableStillPicture(void) {}
void ORXGEN_DisableStillPicture(void) {}
void ORXGEN_SetZoomStillPicture(void) {}
void ORXGEN_ResetZoomStillPicture(void) {}
void ORXGEN_SetGenreStringIndex(u32) {}
void ORXGEN_StopChanbanKeyupTimer(void) {}
void ORXGEN_SetKeyForChanbanKeyupTimer(u32) {}
void ORXGEN_StartChanbanKeyupTimer(void) {}
void ORXAPP_DrawOrErasePlaybackIcon(u32) {}
void ORXAPP_MM_DrawAddImage(void) {}
uintptr_t ORXGEN_DrawStillAsJPEG(uintptr_t picture) { return picture; }
u32 ORX_GetAddBannarSubImageID(void) { return 0; }
// The id is kept just for the getter below; nothing is drawn from it here.
void ORXGEN_SetAddImageIDForVolumeBanner(u16 id) { gui2LastDecAddImage = id; }
u16 ORXGEN_GetAddImageIDForVolumeBanner(void) { return gui2LastDecAddImage; }

}  // extern "C"
