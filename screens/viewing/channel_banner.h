// The channel banner (dialog 88): the strip at the bottom of the picture that names the
// service watched or about to be watched, with its number, its present and following event,
// the date and time and, while the sleep timer runs, the time left. It is the screen of
// zapping: channel keys move its selection without switching, and the switch is made when the
// key is released (key-up reporting is on while it zaps). It closes after the OSD time-out.
// Everything runs in the UI task; the control task and the PIN box read gbIsChanbanActive.
#ifndef ORX_SCREENS_VIEWING_CHANNEL_BANNER_H
#define ORX_SCREENS_VIEWING_CHANNEL_BANNER_H

#include "gfx/dialog.h"

// The banner's user parameter (16 bytes of the application pool, all words -1 at creation):
// word 0 the saved screen behind the service line, word 3 behind the date and time; words 1
// and 2 hold nothing. Owned by the banner, freed with its images at exit.
struct ORXAPP_CHANBAN_SavedImages {
    uintptr_t aui4Image[4];
};
ORX_ASSERT_SIZE32(ORXAPP_CHANBAN_SavedImages, 16);

#define ORXAPP_CHANBAN_NO_IMAGE ((uintptr_t)-1)
#define ORXAPP_CHANBAN_KEY_INFO 65535u
// The banner's pages.
#define ORXAPP_CHANBAN_PAGE_SERVICE 0u
#define ORXAPP_CHANBAN_PAGE_PID 1u
#define ORXAPP_CHANBAN_PAGE_EVENT 2u
// Controls of the event-information page.
#define ORXAPP_CHANBAN_DESC_LIST 91u
#define ORXAPP_CHANBAN_DESC_SCROLL 92u
#define ORXAPP_CHANBAN_DESC_WIDTH 62u

// The word wrap of an event description into `rows` rows of `width` characters, filling
// gppi1DescList (the extended-event screens' operation ORXExtEPGDisplayStringUpdateToLV).
typedef void (*ORXAPP_CHANBAN_DescWrap)(u16 rows, const u8* text, u16 width);

#ifdef __cplusplus
extern "C" {
#endif

extern u16 gui2ASLIndex;            // the shown service's active-list index; 65535 closed
extern u32 genGDIInfo;              // page, ORXAPP_CHANBAN_PAGE_*
extern u32 genEventType;            // event-information page: 0 present, 1 following
extern u32 gbIsChanbanActive;       // written by the UI task, read by the control task (atomically)
extern u32 gbIsProgKeyPressed;      // the PIN box was closed by CH+/CH- over the banner
extern u32 gbLockNeeded;            // also read by the genre dialog
extern u8** gppi1DescList;          // description rows of the event page (application pool)
extern u16 gui2NoOfRows;

// Start-up (or a test): the description wrap; null unsets it, and the event page then lists
// no description rows.
void ORXAPP_CHANBAN_RegisterDescriptionWrap(ORXAPP_CHANBAN_DescWrap wrap);

// Opens the banner for the key that asked for it: 24 / 141 next service, 25 / 142 previous,
// a digit, or 65535 for INFO. Not opened while the factory service menu is active or the
// database is empty (that check's result), or when the dialog cannot be created (1); 0 opened.
u32 ORXAPP_CHANBAN_Dialog(u32 key, u32 unused);
u32 ORXAPP_CHANBAN_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                              u32 event);
// Decision calls (value -1): 1 consumed, 0 not.
u32 ORXAPP_CHANBAN_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event);
u32 ORXAPP_CHANBAN_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
void ORXAPP_CHANBAN_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_CHANBAN_DialogKeyUpHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_CHANBAN_DialogGDIHandling(ORXGFX_Dlg* dlg);
void ORXAPP_CHANBAN_DialogExitHandling(ORXGFX_Dlg* dlg);
// The watched service's lines again (a digit entry or a PIN may have switched).
void ORXAPP_CHANBAN_DialogUpdateInfoOnDisplay(ORXGFX_Dlg* dlg);
void ORXAPP_CHANBAN_DialogDrawServiceInformations(ORXGFX_Dlg* dlg);
void ORXAPP_CHANBAN_DialogDrawDynamicInfo(ORXGFX_Dlg* dlg);
// Moves the selection for a channel key (the switch follows on key-up) or switches at once to
// the last-watched service for BACK. A PVR refusal leaves the selection where it was.
void ORXAPP_CHANBAN_DialogServiceSwitchHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_CHANBAN_DialogTimerMessageHandling(ORXGFX_Dlg* dlg);
void ORXAPP_CHANBAN_SleepTimerDialogAnimate(ORXGFX_Dlg* dlg);

// The signal and PID page and the event-information page, reached only through the INFO page
// step, which no key calls.
void ORXAPP_CHANBAN_DialogInfoKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_CHANBAN_DialogDisplayPIDInfo(ORXGFX_Dlg* dlg);
void ORXAPP_CHANBAN_DialogDisplayEventInfo(ORXGFX_Dlg* dlg);
void ORXAPP_CHANBAN_DialogEraseEventInfo(void);
void ORXAPP_CHANBAN_CreateLongDescInfoList(ORXGFX_Dlg* dlg);
u32 ORXAPP_CHANBAN_DialogEventInfoListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top,
                                                    u32 reason, ORXGFX_VirtCell* cell);
void ORXAPP_CHANBAN_FreeEventDescMemory(void);

// Kept without a caller.
void ChannelBnr_YelloKeyProcessHandling(void);
void ORXAPP_CHANBAN_DialogUpdateSignalUIParams(void);
void ORXAPP_CHANBAN_DialogDrawStatusIcons(void);
void ORXAPP_CHANBAN_DialogDisplayUSBStatus(void);
void ORXAPP_CHANBAN_DialogDrawAddImage(void);
void ORXAPP_CHANBAN_DialogDisplayAudio(void);

#ifdef __cplusplus
}
#endif

#endif
