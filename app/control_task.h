// The control task "UserControlTask": the single entry of keys, pseudo-keys, status indications
// and timer events. It applies the application's global filters (standby, keys refused, the
// dialogs a key or event closes, the arrow keys that become channel or volume keys, volume and
// mute while another screen is open, the current status indication) and forwards what passes to
// the UI task, which alone owns dialogs.
#ifndef ORX_APP_CONTROL_TASK_H
#define ORX_APP_CONTROL_TASK_H

#include "platform/os/appl_msg.h"

// The calls the control task makes into screens and layers above it (the volume banner, the
// channel banner, the status bus, the PVR and the scan control), registered by them at start-up.
// An entry left null has the plain behaviour noted at it.
struct ORXCTL_AppOps {
    // The volume banner's key handling (key 133, 139 or 140; show 0 here). Null: the key is
    // applied without a banner (mute toggled or the level moved by one, the mute icon redrawn).
    void (*pfVolumeHandling)(u32 key, u32 show);
    // The status bus: the indication `id` is (1) or is no longer (0) on screen. Null: nothing.
    void (*pfMessengerUpdateEvent)(u32 id, u32 shown);
    // PVR state; null answers 0 (nothing runs).
    u32 (*pfIsPlaybackInProgress)(void);
    u32 (*pfIsRecordingInProgress)(void);
    u32 (*pfIsTSRInProgress)(void);
    // 1 while the channel banner is marked active (it opened the PIN box). Null answers 0.
    u32 (*pfIsChanbanActive)(void);
    // Whether the boot-time installation menu is needed. Null answers 0.
    u32 (*pfBootUpInstallationNeeded)(void);
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXOS_TaskHandle ORX_UserControlTaskId;

// Registers the entries (copied and published whole); null clears them all. Start-up thread
// (or a test); the control task may read meanwhile.
void ORXCTL_RegisterAppOps(const ORXCTL_AppOps* ops);
// The entries registered so far, for a layer that adds its own to them.
void ORXCTL_GetAppOps(ORXCTL_AppOps* ops);

// Creates "UserControlTask" (stack 20,480, priority value 48, 50 messages of APPLCOM_Msg),
// stores its handle and resumes it; the resume's result (nonzero also when it cannot be
// created). Once, by the fifth start-up step.
int APPLCOM_CreateControlTask(void);
// The task's entry: receives for ever and handles each message.
void ORXFUN_ControlTask(void* arg);
// One message through the filters: forwarded to the UI task or dropped, its payload released
// on every path that does not forward it. Control task (tests call it directly).
void ORXFUN_ControlTaskHandleMsg(APPLCOM_Msg* msg);

// Posts the timer actions held while keys were refused back to the control task, in arrival
// order. Called when keys are accepted again (BOOTPROCESS_SetRCUResponse(1)); any task.
void CONTROLPROS_ReleaseHeldTimerActions(void);

// The dialog on top as the control task takes it: the UI task's top dialog, except that the
// channel banner, the event message and the playback banner count as closed (65535) while a
// close-all is on its way to the UI task, so a key is not applied both here and after the close.
u32 CONTROLPROS_GetActiveDlgId(void);

// The dialog-closing rule (codes 24 to 172): posts a close-all where the key closes the dialog
// on top; before closing for dialogs 100 and 133, UP and DOWN become channel up and down.
void CONTROLPROS_HotKeyResponseForActiveDlg(APPLCOM_Msg* msg);
// The key filter of remote keys and pseudo-keys: 0 forwards, nonzero drops. May rewrite the
// code, post close-alls and apply volume and mute. Control task; the sleep countdown runs it too.
u32 CONTROLPROS_IRRXKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_SelectKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_NavigationKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_PowerKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_FavKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_VolumeKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_MenuKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_EPGKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_InfoKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_GreenKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_RedKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_MediaKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_AudioKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_AutoScanKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_BootInstallationMenuKeyHandling(APPLCOM_Msg* msg);
// Handlers that no key reaches; each answers 0.
u32 CONTROLPROS_YellowKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_BlueKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_NumericKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_BackKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_ExitKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_ProgramKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_TvRadioKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_VideoModeKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_IntractivityActionKeyHandling(APPLCOM_Msg* msg);
u32 CONTROLPROS_SubtitleKeyHandling(APPLCOM_Msg* msg);
// A database notice (class 7, source 8): closes all dialogs when one is open.
u32 CONTROLPROS_DBMessageHandling(APPLCOM_Msg* msg);
// The status filter of {class 7, source 18}: keeps the current indication and tells the status
// bus what is shown; 0 forwards (no dialog, or the event message on top), nonzero drops. It
// never frees the payload: whoever ends the message's life does.
u32 CONTROLPROS_IRDMONMessageHandling(APPLCOM_Msg* msg);

// Posts {class 4, 279, source 6} to the control task when the installation menu is needed;
// otherwise that answer (0).
int APPLCOM_SendMessageToStartBootInstallationMenu(void);

// The text of the current indication from the string table: 0 "No Signal !!", 5 "E 0: No
// service, Please tune...", 3 and 15 "E400: HD channel", every other "Information".
const char* ORXAPP_EVENT_GetString(void);

#ifdef __cplusplus
}
#endif

#endif
