// The OTA configuration menu (dialog 217, "OTA Menu"): the carrier and PID on which to look for
// a software update, tuned as the values change with the signal strength shown; OK reads the
// DSI on that PID, says whether software is there and, once the user confirms, asks the boot
// loader for the download with the entered parameters. Nothing in this configuration opens it;
// ORXAPP_OTACONFIGMENU_Dialog is its entry. UI task only.
#ifndef ORX_UPDATE_OTA_CONFIG_MENU_H
#define ORX_UPDATE_OTA_CONFIG_MENU_H

#include "gfx/dialog.h"
#include "platform/os/os_types.h"

#define ORXAPP_OTACONFIG_FREQUENCY_ID 218
#define ORXAPP_OTACONFIG_SYMBOL_RATE_ID 219
#define ORXAPP_OTACONFIG_MODULATION_ID 220
#define ORXAPP_OTACONFIG_PID_ID 221
#define ORXAPP_OTACONFIG_STRENGTH_BAR_ID 222

// The download request's words: frequency (kHz), symbol rate, modulation code, PID.
struct ORXAPP_OTAConfigParams {
    u32 ui4Frequency;
    u32 ui4SymbolRate;
    u32 ui4Modulation;
    u32 ui4Pid;
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXAPP_OTAConfigParams stOTAConfigMenuInstparms;

// Opens the menu; not drawn when the dialog or a control cannot be made.
void ORXAPP_OTACONFIGMENU_Dialog(void);
u32 ORXAPP_OTACONFIGMENU_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                    u32 event);
// UP and DOWN move the focus 218 -> 219 -> 220 -> 221 cyclically: 1; other keys 0.
u32 ORXAPP_OTACONFIGMENU_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 msgClass);
void ORXAPP_OTACONFIGMENU_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
// Tunes the carrier of the controls (NIT search off) for the strength bar.
void ORXAPP_OTACONFIGMENU_DialogKeydownHandling(ORXGFX_Dlg* dlg);
// The search on OK: no signal (774), an invalid PID (777), else a fresh request on the PID and
// the search and offer; the dialog closes unless a download was requested.
void ORXAPP_OTACONFIGMENU_DialogSelectKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_OTACONFIGMENU_DialogGDIHandling(void);
// A running recording's flag; 0 nothing available (211); 1 download requested; else the
// confirmation box's answer.
u32 ORXAPP_OTACONFIGMENU_CheckSWAvailableStatus(void);
i32 ORXDSMCC_SET_Loader_Param(void);
void ORXAPP_OTACONFIGMENU_SetOtaParam(u32 frequency, u32 symbolRate, u32 modulation, u32 pid);
void ORXAPP_OTACONFIGMENU_GetOtaParam(void);
void ORXAPP_OTACONFIGMENU_DialogOKToSaveHelp(void);
// 1 when dialog 217 is the active dialog.
u32 ORXAPP_GetOtaConfigMenuActiveStatus(void);
// 0 for the keys the menu handles (digits, OK, the arrows, EXIT), 1 for the others.
u32 ORXAPP_OTAConfigMenuKeyProcess(u32 key);
// No caller: the SI restart flag, audio and video, the no-signal processing.
void ORXAPP_BOOTUPMENU_DialogExitHandling(void);

#ifdef __cplusplus
}
#endif

#endif
