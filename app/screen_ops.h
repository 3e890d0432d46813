// Small operations that the screens share: the state of open dialogs, the update bracket of
// the main area, the channel-banner request, the PIN of locked services and of the menu lock,
// direct channel entry from a dialog, list focus, the PVR rule for menus, the menu clock, the
// on-screen icons and the preview window, conversions of UI choices, and the two deferred
// flash-write timers. All run in the caller's task (nearly always the UI task) unless said
// otherwise; none takes a lock of its own.
#ifndef ORX_APP_SCREEN_OPS_H
#define ORX_APP_SCREEN_OPS_H

#include "gfx/dialog.h"
#include "gfx/text.h"
#include "platform/os/timer.h"
#include "si/time_manager.h"

// The calls these operations make up into the screens and the PVR layer, registered by those
// layers at start-up. An entry left null takes the plain behaviour noted beside it.
struct ORXGEN_UpperCalls {
    // The PIN box: 1 for a valid PIN, else the key that closed it (0 when it cannot open).
    // Unset: no PIN can be given, so the menu lock refuses and a locked service stays locked.
    u32 (*pfPasswordDialog)(u32 clearOnClose, const ORXGFX_Rect* position, u32 force);
    // Direct channel entry with its first digit: the switch's result or the typed number.
    // Unset: no entry opens.
    u32 (*pfDirectEntryDialog)(const ORXGFX_Rect* position, u32 firstKey, u32 closeFlag, u32 switchFlag);
    // Re-tunes the watched locked service with its picture once its PIN was given. Unset: nothing.
    u32 (*pfSwitchForLockedService)(void);
    // The PVR's state. Unset: nothing runs.
    u32 (*pfIsPlaybackInProgress)(void);
    u32 (*pfIsRecordingInProgress)(void);
    u32 (*pfIsTSRInProgress)(void);
};

// What the menu clock draws on: a saved background to put back (0 or ORXGEN_NO_HANDLE: none),
// the rectangle, colours, alignment flags, the font, and the restore flag (0 fill with the
// background colour, 1 put back the background).
struct ORXGEN_DateTimeParams {
    ORXGFX_SavedImg* pstImage;
    const ORXGFX_Rect* pstRect;
    u32 ui4Colour;
    u32 ui4BgColour;
    u32 ui4Flags;
    ORXGFX_Font pstFont;
    u32 ui4Restore;
};

// A shaded strip: its rectangle, the direction (0 columns from the left, 1 from the right,
// 2 rows from the top, 3 from the bottom), the RGB colour and the alpha step (0 counts as 1).
struct ORXGEN_ShadeParams {
    ORXGFX_Rect stRect;
    u32 ui4Direction;
    u32 ui4Colour;
    u32 ui4AlphaStep;
};

#define ORXGEN_NO_HANDLE ((uintptr_t)0xFFFFFFFFu)
#define ORXGEN_FLASH_WRITE_PERIOD_MS 9000u
#define ORXGEN_FLASH_WRITE_UPDATE_PERIOD_MS 30000u
#define ORXGEN_FLASH_TIMER_NAME "OrxFlashTimer"
#define ORXGEN_TIMER_STACK 8192u
#define ORXGEN_TIMER_PRIORITY 54u
#define ORXGEN_PIN_ANSWER_VALID 1u

#ifdef __cplusplus
extern "C" {
#endif

// Start-up, before any screen runs: the upper layers' calls (copied; null clears them all).
void ORXGEN_RegisterUpperCalls(const ORXGEN_UpperCalls* calls);
// The entries registered so far, for a layer that adds its own to them.
void ORXGEN_GetUpperCalls(ORXGEN_UpperCalls* calls);

// Dialogs and the display area.
int ORXGEN_LockVp(ORXGFX_Vp* area);
// Closes the bracket; no rectangle means the whole 720 x 576 area.
int ORXGEN_UnLockVp(ORXGFX_Vp* area, const ORXGFX_Rect* rect);
u32 ORXGEN_IsDialogActive(void);
u32 ORXAPP_IsScanMenuActive(void);
u32 ORXAPP_IsVolumeBannarActive(void);
u32 ORXGEN_IsClearScreenNeededForServiceConfirmation(void);
// 1 when `id` is on top (deleted first with close 1); else 0.
u32 ORXGEN_IsGivenDialogIDIsActive(u32 id, u32 close);
// 0 while a screen that edits, scans or lists services by itself is on top, else 1.
u32 ORXGEN_IsServiceSwitchNeeded(void);
u32 ORXGEN_IsStillPictureDisableNeeded(void);
// The factory service menu's state while it is active; 1 with services stored; otherwise
// shows the database-empty message and answers 0.
u32 ORXGEN_DataBaseEmptyVerificationForDlg(void);
// The OSD time-out setting in milliseconds.
u32 ORXGEN_GetOSDTimeOut(void);

// Channel banner, PIN and menu lock.
// Asks the control task for the banner (INFO) unless the channel list or its popup is on top.
void ORXGEN_DrawChannelBanner(void);
void ORXGEN_DrawChanbanForLockedService(void);
// Asks the control task to refresh the open lists (pseudo-key 259).
void ORXGEN_ServiceUpdateUIRefreshHandling(void);
void ORXGEN_SetPasswordBannerStatusForLockedService(u32 flag);
u32 ORXGEN_GetPasswordBannerStatusForLockedService(void);
// 0 while a playback, a recording or a timeshift runs, else 1.
u32 ORXGEN_AllowMenuWhilePVROPerationsInprogress(void);
// 1 when the menu may open: the menu lock is Off, or the PIN box answered a valid PIN.
u32 ORXGEN_MenuLockHandling(u32 positioned);
// 1 when the control's text is the user PIN or the master PIN. Neither is traced or kept.
u32 ORXGEN_ValidatePassword(ORXGFX_Dlg* dlg, u16 control);
void ORXGEN_DialogPasswordBannerHandling(u32 result, ORXGFX_Dlg* dlg, const ORXGFX_Rect* rect, u16 control);
void ORXGEN_DialogDirectEntryAndPasswordHandling(ORXGFX_Dlg* dlg, const ORXGFX_Rect* rect, u32 key, u32 digitsOnly,
                                                 u32 noFocus, u16 list);

// Lists.
void ORXGEN_SetFocus4CurrentServiceInList(ORXGFX_Cntrl* list, u32 redraw);
void ORXGEN_SetFocus4CurrentServiceInListForFAV(ORXGFX_Cntrl* list, u32 redraw, u32 rows);
// Row in the high 16 bits of `packed`, column in the low 16 bits.
void ORXGEN_SetListviewCurRowAndColumn(ORXGFX_Cntrl* list, u32 packed, u32 redraw);
void ORXGEN_SetListFocusForSearchedIndex(ORXGFX_Dlg* dlg, const ORXGFX_Rect* rect, u32 key, u16 list);
// Pages the list control up (CH+ and LEFT) or down (any other key).
void ORXGEN_ProgramPlusProgramMinusHandling(ORXGFX_Dlg* dlg, u32 key, u16 list);

// Conversions and checks.
u32 ORXGEN_ConvertUIFavValueToFunctionalFavValue(u32 choice);
u32 ORXGEN_ConvertUIGroupValueToFunctionalGroupValue(u32 choice);
// The label of a favourite mask: "FAV1" to "FAV8" for one group, "ALL" otherwise.
const char* ORXGEN_GetFavStringByID(u32 mask);
u32 ORXGEN_IsNumericKey(u32 key);
const char* ORXFUN_GetModulationString(u32 code);
// ORXGEN_MemCopySrcToDest, the bounded copy of texts, is the graphics layer's (gfx/text.h).

// Date and time. The calendar is in the form of ORXTOTMGR_GetDateTime (month 1..12, full year).
u32 ORXGEN_CheckIsDefaultDateTime(const ORXTOTMGR_Calendar* calendar);
// 1 when the local time in seconds is not 0 and not later than `limit`.
u32 ORXGEN_CheckIsValidDateTime(u32 limit);
void ORXGEN_DrawDateAndTime(const ORXGEN_DateTimeParams* params);
// The menu clock's 1,000 ms dialog timer lives with `dlg`.
void ORXGEN_InitDateTimeInMenu(ORXGFX_Dlg* dlg);
void ORXGEN_StartDateTimeInMenu(void);
void ORXGEN_StopDateTimeInMenu(void);
void ORXGEN_TermDateTimeInMenu(void);
ORXGFX_DlgTimerRec* ORXGEN_GetDateTimeTimerHandle(void);

// Icons and video.
void ORXAPP_DrawOrEraseRecordIcon(u32 show);
void ORXGEN_ShowOnScreenIcons(void);
u32 ORXAPP_SetZoomWindow(u32 avHandle, u32 window, i32 x, i32 y, i32 width, i32 height);
void ORXAPP_ResetZoomWindow(void);
void ORXGEN_ResetZoomWindow(void);
// Frames `frame`, optionally shades its sides, widens the caller's frame record by 5 pixels
// each side and scales video window 0 into `video`.
void ORXGEN_SetZoomWindow4GivenCoordinate(ORXGFX_Rect* frame, const ORXGFX_Rect* video, u32 colour, u32 border,
                                          u32 shaded);
void ORXGEN_DrawShadedRectWithTransparant(const ORXGEN_ShadeParams* params);

// Deferred flash writes. The two "OrxFlashTimer" timers (9 s and 30 s) are made stopped by the
// fifth start-up step; start and stop do nothing before. A start is a restart: a full period
// from now. Any task.
extern ORXTMR_Timer* ghFlashWriteTmr;
extern ORXTMR_Timer* ghFlashWriteTmrForUpdate;
void ORXGEN_StartFlashWriteTimer(void);
void ORXGEN_StopFlashWriteTimer(void);
void ORXGEN_StartFlashWriteTimerForDynamicServiceUpdate(void);
void ORXGEN_StopFlashWriteTimerForDynamicServiceUpdate(void);
void ORXGEN_SetFlashWriteMarkerForServiceChange(u32 flag);
void ORXGEN_SetFlashWriteMarkerForVolumeChange(u32 flag);
void ORXGEN_SetFlashWriteMarkerForDynamicUpdationChange(u32 flag);
u32 ORXGEN_GetFlashWriteMarkerForServiceChange(void);
u32 ORXGEN_GetFlashWriteMarkerForVolumeChange(void);
u32 ORXGEN_GetFlashWriteMarkerForDynamicUpdationChange(void);
// The timers' callbacks, in their timer tasks: the 9-second save of the control list (or the
// settings) and the 30-second save of everything after dynamic updates.
void ORXGEN_ProcessFlashWriteTimer(ORXTMR_Timer* timer, uintptr_t param1, uintptr_t param2, u32 count);
void ORXGEN_ProcessFlashWriteTimerForDynamicServiceUpdate(ORXTMR_Timer* timer, uintptr_t param1, uintptr_t param2,
                                                          u32 count);
// A stopped 1,000 ms timer of the application (stack 8,192, priority 54), and its controls.
ORXTMR_Timer* ORXGEN_TimerCreate(ORXTMR_Callback callback, const char* name);
int ORXGEN_TimerStart(ORXTMR_Timer* timer);
int ORXGEN_TimerStop(ORXTMR_Timer* timer);
int ORXGEN_TimerDelete(ORXTMR_Timer* timer);

// Rows that a text wraps into at `width` bytes a row, breaking at the last blank of a row.
u16 ORXGEN_ExtEPGDisplayRowCount(const u8* text, u16 width);
// The one rule of that wrap, row by row: the row of `text` (not null) that starts at `start`.
// Its length (at most `width`) goes to *length; when another row follows, its start (the blank
// the row broke at, or start + width) goes to *next and the answer is 1; 0 for the last row.
u32 ORXGEN_ExtEPGDisplayNextRow(const u8* text, u32 start, u16 width, u32* length, u32* next);

// Operations that have no effect in this system.
void ORXGEN_InitAnimation(void);
void ORXGEN_StartAnimation(void);
void ORXGEN_StopAnimation(void);
void ORXGEN_TermAnimation(void);
uintptr_t ORXGEN_GetAnimationTimerHandle(void);   // ORXGEN_NO_HANDLE
void ORXGEN_EnableStillPicture(void);
void ORXGEN_DisableStillPicture(void);
void ORXGEN_SetZoomStillPicture(void);
void ORXGEN_ResetZoomStillPicture(void);
void ORXGEN_SetGenreStringIndex(u32 index);
void ORXGEN_StopChanbanKeyupTimer(void);
void ORXGEN_SetKeyForChanbanKeyupTimer(u32 key);
void ORXGEN_StartChanbanKeyupTimer(void);
void ORXAPP_DrawOrErasePlaybackIcon(u32 show);
void ORXAPP_MM_DrawAddImage(void);
uintptr_t ORXGEN_DrawStillAsJPEG(uintptr_t picture);   // its argument
u32 ORX_GetAddBannarSubImageID(void);                   // 0
void ORXGEN_SetAddImageIDForVolumeBanner(u16 id);
u16 ORXGEN_GetAddImageIDForVolumeBanner(void);

#ifdef __cplusplus
}
#endif

#endif
