// The user-process dispatch and the exception callback: the two application callbacks of the
// UI task. The exception callback sees every class-8 message first (dynamic updates, PVR and
// icon notices) and may re-post it so an open dialog can react; with no dialog open the
// dispatch then opens the screens for keys and pseudo-keys and handles status, timer and PVR
// notices. Both run only in the UI task, which owns every dialog; the operations they call may
// block it (modal boxes, switching, standby). Neither frees a payload: the UI task's release
// helper frees it once, after both (platform/os/appl_msg.h).
#ifndef ORX_APP_USER_DISPATCH_H
#define ORX_APP_USER_DISPATCH_H

#include "app/scan_control.h"
#include "gfx/areas.h"
#include "platform/os/appl_msg.h"

// The screens and the application parts the dispatch opens or hands messages to, registered by
// their layers at start-up (ORXFUN_RegisterDispatchCalls). An entry left unset is traced with
// its name when a key or notice needs it, and nothing opens.
struct USERPROS_UpperCalls {
    u32 (*pfChanListDialog)(u32 favourites);                  // ORXAPP_CHANLIST_Dialog
    // ORXAPP_DIRENTRY_Dialog (position or null, first key, close flag, switch flag)
    u32 (*pfDirEntryDialog)(const ORXGFX_Rect* position, u32 firstKey, u32 closeFlag, u32 switchFlag);
    u32 (*pfChanBanDialog)(u32 key, u32 flag);                // ORXAPP_CHANBAN_Dialog
    void (*pfVolumeHandling)(u32 key, u32 show);              // ORXAPP_VolumeHandling
    u32 (*pfMainMenu)(void);                                  // ORXAPP_VTRA_Mainmenu
    void (*pfFocusMainMenuUsbIcon)(void);   // gu4MLFocusedCell = gu4MLFocusedPVRCell
    u32 (*pfEPGDialog)(u32 mode);                             // ORXAPP_EPG_Dialog
    u32 (*pfSearchDialog)(void);                              // ORXAPP_SEARCH_Dialog
    u32 (*pfAudioSetupDialog)(void);                          // ORXAPP_INVOKE_AUDIOSETUP_Dlg
    u32 (*pfSleepTimerDialog)(void);                          // ORXAPP_SLEEPTIMER_Dialog
    u32 (*pfAutoScanDialog)(const ORXAPP_AutoScanParams* request);   // ORXAPP_AUTOSCAN_Dialog
    // ORXAPP_AUTOSCAN_DialogUIHandling (failed flag), the scan screen's end of a scan: it saves
    // a successful scan and closes all dialogs. Unset: the scan control saves a successful
    // scan itself and closes all dialogs.
    void (*pfAutoScanDialogUIHandling)(u32 failed);
    u32 (*pfEventMsgDialog)(void);                            // ORXAPP_EVENTMSG_Dlg
    // ORXAPP_CONFIRMDLG_Dialog (string id, position or null, flag): 1 for YES.
    u32 (*pfConfirmDialog)(u32 stringId, const ORXGFX_Rect* position, u32 flag);
    u32 (*pfHelpMenuDialog)(void);                            // ORXAPP_HELPMENU_Dialog
    u32 (*pfPlaybackBannerDialog)(void);                      // ORXAPP_INVOKE_PVRRECPLYBCk_Dlg
};

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread (or a test): copied; null unsets every entry.
void ORXFUN_RegisterDispatchCalls(const USERPROS_UpperCalls* calls);
// The entries registered so far, for a layer that adds its own to them.
void ORXFUN_GetDispatchCalls(USERPROS_UpperCalls* calls);

// The two callbacks, UI task, the whole message by value.
void ORXFUN_UserProcessCallback(APPLCOM_Msg msg);
void ORXFUN_ExceptionHandlerCallback(APPLCOM_Msg msg);
// The graphics framework's six-word forms of both (data0, data1, data2, class, code,
// source | aux << 16): they rebuild the message and call the callbacks above; 0.
int ORXFUN_UserProcessActionCb(uintptr_t data0, uintptr_t data1, uintptr_t data2, u32 msgClass, u32 code,
                               u32 srcAux);
int ORXFUN_ExceptionActionCb(uintptr_t data0, uintptr_t data1, uintptr_t data2, u32 msgClass, u32 code,
                             u32 srcAux);

// The handlers by class and source, and the key handlers; each answers 0 (the information key
// answers 1 while the factory service menu is active).
u32 USERPROS_IRRXKeyHandling(APPLCOM_Msg* msg);
u32 USERPROS_IRDMONKeyHandling(APPLCOM_Msg* msg);
u32 USERPROS_DBKeyHandling(APPLCOM_Msg* msg);
u32 USERPROS_PVRKeyHandling(APPLCOM_Msg* msg);
u32 USERPROS_SelectKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_NumericKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_PowerKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_FavourKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_VolumeKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_MenuKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_EPGMenuKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_InfoKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_BackKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_ProgramKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_ColorKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_TvRadioKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_IntractivityActionKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_ListKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_MediaKeyProcess(APPLCOM_Msg* msg);
u32 USERPROS_MediaKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_AudioKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_EVENTMSGKeyProcess(APPLCOM_Msg* msg);
u32 USERPROS_SWUpgradeConfimationKeyHandling(APPLCOM_Msg* msg);
// Kept without a caller: no key of this system reaches them.
u32 USERPROS_NavigationKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_ExitKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_VideoModeKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_CaptionKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_BootInstallationMenuKeyProcess(APPLCOM_Msg* msg);
u32 USERPROS_AutoScanKeyProcess(APPLCOM_Msg* msg);
u32 USERPROS_HelpKeyProcessHandling(APPLCOM_Msg* msg);
u32 USERPROS_TimerKeyProcessHandling(APPLCOM_Msg* msg);

#ifdef __cplusplus
}
#endif

#endif
