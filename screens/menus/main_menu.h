// The main menu (dialog 1): a bar of five icons (Program, Channel Tune, System, WEB, USB), the
// focused icon's caption and the list of its rows; OK on a row opens its screen, popup or
// action. Opened by the user-process dispatch on MENU, and with the USB icon focused on the
// recording-list keys; it stays open under the screens it opens and is repainted when they
// close. UI task only.
#ifndef ORX_SCREENS_MENUS_MAIN_MENU_H
#define ORX_SCREENS_MENUS_MAIN_MENU_H

#include "gfx/dialog.h"
#include "gfx/dialog_timers.h"

#define ORXAPP_MAINMENU_ICON_BAR 2
#define ORXAPP_MAINMENU_SUB_LIST 3
#define ORXAPP_MAINMENU_ICONS 5
#define ORXAPP_MAINMENU_PVR_CELL 4
#define ORXAPP_MAINMENU_REFRESH_MS 100
// The caption box under the icon bar.
#define ORXAPP_MAINMENU_CAPTION_X 225
#define ORXAPP_MAINMENU_CAPTION_Y 154
#define ORXAPP_MAINMENU_CAPTION_W 270
#define ORXAPP_MAINMENU_CAPTION_H 40
// Popups seen from the menu's rows.
#define ORXAPP_USB_NOT_CONNECTED 0xFFFFFFFFu

enum ORXAPP_MainMenuIcon : u32 {
    ORXAPP_MAINMENU_PROGRAM = 0,
    ORXAPP_MAINMENU_CHANNEL_TUNE = 1,
    ORXAPP_MAINMENU_SYSTEM = 2,
    ORXAPP_MAINMENU_WEB = 3,
    ORXAPP_MAINMENU_USB = 4,
};

// The screens of later work that the menu's rows open, registered by their layers at start-up
// (ORXAPP_MAINMENU_RegisterCalls). An unset entry leaves its row doing nothing after its
// checks; the USB software update without its entries finds no disk ("No USB").
struct ORXAPP_MainMenuCalls {
    u32 (*pfUserProfileDialog)(void);        // ORXAPP_INVOKE_USERPROFILE_Dlg
    u32 (*pfStbInfoDialog)(u32 mode);        // ORXAPP_STBINFO_Dialog
    u32 (*pfSignalLevelDialog)(void);        // ORXAPP_SIGLEVEL_Dialog
    u32 (*pfTsInfoDialog)(u32 mode);         // ORXAPP_TSINFO_Dialog
    u32 (*pfVideoSetupDialog)(void);         // ORXAPP_INVOKE_VIDEOSETUP_Dlg
    u32 (*pfWakeupTimerDialog)(void);        // ORXAPP_WKUPTIMER_Dialog
    u32 (*pfCheckUSBStatus)(void);           // Z5_CheckUSBStatus: ORXAPP_USB_NOT_CONNECTED without a disk
    u32 (*pfApplUSBupdated)(void);           // Z5_ApplUSBupdated
};

#ifdef __cplusplus
extern "C" {
#endif

// The focused icon (0..4), kept between openings; 1 at start. The USB icon's position.
extern u32 gu4MLFocusedCell;
extern u32 gu4MLFocusedPVRCell;
extern ORXGFX_Cntrl* hMainMenuSubListCtrl;     // ORXGFX_NO_CNTRL when none
extern ORXGFX_DlgTimerRec* hMainmenuTimer;     // null when none
extern ORXGFX_SavedImg* hStringInfoImage;      // ORXGFX_NO_SAVED when none
extern u32 gLockFromKeyDown;

// Start-up thread (copied; null unsets every entry), and the entries so far.
void ORXAPP_MAINMENU_RegisterCalls(const ORXAPP_MainMenuCalls* calls);
void ORXAPP_MAINMENU_GetCalls(ORXAPP_MainMenuCalls* calls);

// Opens the menu on the focused icon; nothing when dialog 1 is already open. 0, or 1 when the
// dialog or its icon bar cannot be made (no menu is then left on screen).
u32 ORXAPP_VTRA_Mainmenu(void);
// The dispatch's step before the recording-list keys open the menu: the USB icon is focused.
void ORXAPP_MAINMENU_FocusPvrCell(void);

u32 ORXAPP_VTRA_MainmenuHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
// Decision call (before the focused control): 1 consumed.
u32 ORXAPP_VTRA_MainMenuDecisionHandlerHandling(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event);
void ORXAPP_VTRA_MainMenuMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
void ORXAPP_VTRA_MainMenuVirtualKeyHandling(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 value);
// Runs row `packed` >> 16 of the focused icon, with its checks.
void ORXAPP_VTRA_MainMenuSelectKeyFunctionality(ORXGFX_Dlg* dlg, u32 packed);
void ORXAPP_VTRA_DrawSubMenuList(ORXGFX_Dlg* dlg, u32 icon, u32 draw);
u32 ORXAPP_MAINMENU_DialogListViewProc(ORXGFX_Vp* area, const ORXGFX_Img* image, uintptr_t third, const void* cell,
                                       const ORXGFX_Rect* rect, u16 id, u32 position, u32 what);
void ORXAPP_MAINMENU_DialogTimerMessageHandling(ORXGFX_Dlg* dlg, uintptr_t timer);
void ORXAPP_MAINMENU_DialogStartTimer(void);
void ORXAPP_MAINMENU_DialogStopTimer(void);
// The gate: the menu-lock PIN, then (with the PVR-check flag) the PVR rule. 1 to go on.
u32 ORXAPP_MAINMENU_DialogSubMenuInvokeDecision(u32 pvrCheck, u32 restartTimer);
void ORXAPP_MAINMENU_DialogFreeImageHandling(void);

// Kept without a caller.
u32 ORXAPP_VTRA_MainmenuGetMainRowID(u32 key);
void ORXAPP_MAINMENU_DialogGetMainListProp(ORXGFX_Rect* rect, u32 index);
void ORXAPP_MAINMENU_DialogSetZoomWindowHandling(void);
void ORXAPP_MAINMENU_DialogGetImageHandling(void);
void ORXAPP_VTRA_SetDummyFocusForSubListView(ORXGFX_Dlg* dlg);
void ORXAPP_MAINMENU_DialogDrawShadeRect(void);
void ORXAPP_MAINMENU_DialogDrawArrowIcons(void);
u32 ORXAPP_MAINMENU_DialogIsTimerNeedToStop(void);

#ifdef __cplusplus
}
#endif

#endif
