// The user-process dispatch and the exception callback of the UI task.
#include "app/user_dispatch.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/bootprocess.h"
#include "app/db_callbacks.h"
#include "app/forced_download.h"
#include "app/pvr_services.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "app/wakeup_actions.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "gfx/app_services.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog.h"
#include "gfx/dialog_ids.h"
#include "gfx/icons.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/av_module.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/key_table.h"

namespace {

// Routes the UI task's messages to the code that acts on them. Ordinary messages are matched by
// class and source, and remote-control keys then by code through a table of ranges. Exception
// messages apply database, PVR and icon notices, and some are posted again in another class so
// that an open screen can react. Screens are reached through this table of registered entries, and
// a missing entry is traced rather than called; recording and playback go through the PVR services
// table in the same guarded way. Until ORXFUN_RegisterDispatchCalls has run, keys that open a
// screen have no visible effect beyond what their handlers do themselves.
USERPROS_UpperCalls gstUpperCalls = {};

// The result goes back to whoever calls the handler directly; ORXFUN_UserProcessCallback drops it.
typedef u32 (*MsgHandler)(APPLCOM_Msg* msg);

constexpr u32 kWakeupTimerAction = 1u;
// First of an inclusive range of key codes that are ignored while the service menu is active.
constexpr u32 kServiceMenuFirstIgnored = 262u;
constexpr u32 kServiceMenuLastIgnored = 278u;
constexpr u16 kWatchedService = 65535u;
constexpr u32 kPopupSeconds = 2u;
constexpr u32 kPausedIcon = 1u;
constexpr u32 kPlayingIcon = 6u;
constexpr u32 kConfirmYes = 1u;
// The one refresh notice with a payload to look after: its data0 carries the bouquet list, which
// DatabaseUpdate must not hand on twice.
constexpr u32 kBouquetServicesAdded = 15u;

// UI task only. The status bus repeats its indication every pass while no box can show it, so
// the same missing screen is traced once, not once a pass, until another one is asked for.
void Absent(const char* name) {
    // Compares the pointer, not the text, so callers must pass string literals or other storage
    // that stays put. Asking for A, A, B, A traces three times, since only the last name is
    // remembered.
    static const char* pcLastAbsent = nullptr;
    if (name == pcLastAbsent) return;
    pcLastAbsent = name;
    ORX_TRACE_INFO("%s: screen not available\n", name);
}

// Opens a screen through its entry, or traces that it has not come yet.
#define USERPROS_OPEN(entry, name, ...)              \
    do {                                             \
        if (gstUpperCalls.entry) gstUpperCalls.entry(__VA_ARGS__); \
        else Absent(name);                           \
    } while (0)

bool PvrRulePasses() { return ORXGEN_AllowMenuWhilePVROPerationsInprogress() != 0; }
bool ServiceMenuActive() { return ORXGFXAPP_ServiceMenuActive() != 0; }
bool VideoFilePlaying() { return ORXAPP_PvrIsVideoFilePlaying() != 0; }
u32 TopDialog() { return ORXGFX_GetActiveDlgCtrlId(0); }

// The PVR rule's refusal: message 407, then the channel banner.
void Refuse() {
    ORXGENUI_DrawPVRStatusMessages(ORXSTR_OPERATION_NOT_ALLOWED_PVR);
    ORXGEN_DrawChannelBanner();
}

// The argument is 1 from the FAV key and 0 from the OK and LIST keys.
void OpenChannelList(u32 favourites) { USERPROS_OPEN(pfChanListDialog, "ORXAPP_CHANLIST_Dialog", favourites); }
void OpenChannelBanner(u32 key) { USERPROS_OPEN(pfChanBanDialog, "ORXAPP_CHANBAN_Dialog", key, 0); }
void OpenSearch() { USERPROS_OPEN(pfSearchDialog, "ORXAPP_SEARCH_Dialog"); }
void OpenAudioSetup() { USERPROS_OPEN(pfAudioSetupDialog, "ORXAPP_INVOKE_AUDIOSETUP_Dlg"); }
void OpenSleepTimer() { USERPROS_OPEN(pfSleepTimerDialog, "ORXAPP_SLEEPTIMER_Dialog"); }
void OpenMainMenu() { USERPROS_OPEN(pfMainMenu, "ORXAPP_VTRA_Mainmenu"); }
void OpenAutoScan() { USERPROS_OPEN(pfAutoScanDialog, "ORXAPP_AUTOSCAN_Dialog", nullptr); }
void OpenPlaybackBanner() { USERPROS_OPEN(pfPlaybackBannerDialog, "ORXAPP_INVOKE_PVRRECPLYBCk_Dlg"); }

// Without the volume banner the key is still carried out: the sound toggled or the level moved
// by one, and the mute icon redrawn.
void VolumeWithoutBanner(u32 key) {
    if (key == ORX_VK_KEY_MUTE) {
        ORXAPP_SetMuteControl(gui4AVInstHandle);
    } else {
        Absent("ORXAPP_VolumeHandling");
        ORXFUN_StepVolumeLevel(gui4AVInstHandle, key);
    }
    ORXAPP_DrawMuteUnMuteIcon();
}

// The boot decision's request on a first start: traced, since a box that never scans by itself
// is the first thing asked about an empty database.
u32 OpenAutoScanForKey(APPLCOM_Msg* /*msg*/) {
    ORX_TRACE_INFO("automatic scan requested\n");
    OpenAutoScan();
    return 0;
}

// An inclusive range of key codes sharing one handler; a single key has the same first and last
// code.
struct KeyRow {
    u32 ui4First;
    u32 ui4Last;
    MsgHandler pfHandler;
};

// Searched from the top, first match wins, and a code in no row is ignored. Ranges such as digits,
// RED to BLUE or REC to SLOW_REWIND depend on those key codes being numbered in sequence, so a
// renumbered key can fall out of its row or into another. Handlers that serve several keys tell
// them apart by the message code.
const KeyRow kKeyRows[] = {
    {ORX_VK_KEY_OK, ORX_VK_KEY_OK, USERPROS_SelectKeyProcessHandling},
    {ORX_VK_KEY_0, ORX_VK_KEY_9, USERPROS_NumericKeyProcessHandling},
    {ORX_VK_KEY_STANDBY, ORX_VK_KEY_STANDBY, USERPROS_PowerKeyProcessHandling},
    {ORX_VK_KEY_FAV, ORX_VK_KEY_FAV, USERPROS_FavourKeyProcessHandling},
    {ORX_VK_KEY_MUTE, ORX_VK_KEY_MUTE, USERPROS_VolumeKeyProcessHandling},
    {ORX_VK_KEY_VOL_UP, ORX_VK_KEY_VOL_DOWN, USERPROS_VolumeKeyProcessHandling},
    {ORX_VK_KEY_MENU, ORX_VK_KEY_MENU, USERPROS_MenuKeyProcessHandling},
    {ORX_VK_KEY_EPG, ORX_VK_KEY_EPG, USERPROS_EPGMenuKeyProcessHandling},
    {ORX_VK_KEY_INFO, ORX_VK_KEY_INFO, USERPROS_InfoKeyProcessHandling},
    {ORX_VK_KEY_BACK, ORX_VK_KEY_BACK, USERPROS_BackKeyProcessHandling},
    {ORX_VK_KEY_CH_UP, ORX_VK_KEY_CH_DOWN, USERPROS_ProgramKeyProcessHandling},
    {ORX_VK_KEY_RED, ORX_VK_KEY_BLUE, USERPROS_ColorKeyProcessHandling},
    {ORX_VK_KEY_TV_RADIO, ORX_VK_KEY_TV_RADIO, USERPROS_TvRadioKeyProcessHandling},
    {148, 150, USERPROS_IntractivityActionKeyProcessHandling},
    {152, 153, USERPROS_IntractivityActionKeyProcessHandling},
    {155, 155, USERPROS_IntractivityActionKeyProcessHandling},
    {ORX_VK_KEY_SEARCH, ORX_VK_KEY_SEARCH, USERPROS_IntractivityActionKeyProcessHandling},
    {ORX_VK_KEY_CHLIST, ORX_VK_KEY_CHLIST, USERPROS_ListKeyProcessHandling},
    {ORX_VK_KEY_LIST, ORX_VK_KEY_LIST, USERPROS_ListKeyProcessHandling},
    {ORX_VK_KEY_REC, ORX_VK_KEY_SLOW_REWIND, USERPROS_MediaKeyProcess},
    {ORX_VK_KEY_PVR, ORX_VK_KEY_PVR, USERPROS_MediaKeyProcess},
    {ORX_VK_KEY_GOTO, ORX_VK_KEY_GOTO, USERPROS_MediaKeyProcess},
    {ORX_VK_KEY_AUDIO, ORX_VK_KEY_AUDIO, USERPROS_AudioKeyProcessHandling},
    {ORX_VK_KEY_START_AUTOSCAN, ORX_VK_KEY_START_AUTOSCAN, OpenAutoScanForKey},
    {ORX_VK_KEY_SHOW_EVENT_MSG, ORX_VK_KEY_SHOW_EVENT_MSG, USERPROS_EVENTMSGKeyProcess},
    {ORX_VK_KEY_SW_UPGRADE, ORX_VK_KEY_SW_UPGRADE, USERPROS_SWUpgradeConfimationKeyHandling},
};

// Both fields must match exactly; a message that fits no row is dropped without a trace.
struct ClassRow {
    u32 ui4Class;
    u16 ui2Source;
    MsgHandler pfHandler;
};

// Class and source together choose the handler: a PVR notice {4, 10, 257} shares its code
// with the scan's pseudo-key and must not start a scan.
const ClassRow kClassRows[] = {
    {APPLCOM_CLASS_KEY_DOWN, APPLCOM_SRC_RCU, USERPROS_IRRXKeyHandling},
    {APPLCOM_CLASS_NOTIFY, APPLCOM_SRC_STATUS, USERPROS_IRDMONKeyHandling},
    {APPLCOM_CLASS_NOTIFY, APPLCOM_SRC_DB, USERPROS_DBKeyHandling},
    {APPLCOM_CLASS_NOTIFY, APPLCOM_SRC_PVR, USERPROS_PVRKeyHandling},
};

// The watched service is locked for the media keys while its PIN has not been given.
bool WatchedServiceLocked() {
    // Locked and flag 0 answers true; once the PIN is given the flag is 1 and recording and
    // timeshift are open again.
    return ORXFUN_IsCurrentServiceIsLocked() != 0 && ORXFUN_GetPassGivenStatusForLockedService() == 0;
}

// Used for refusals caused by a locked service; refusals by the PVR rule go through Refuse.
void ShowMessage(u32 stringId) {
    ORXAPP_GDI_DrawGDIMessage(nullptr, stringId);
    ORXAPP_GDI_EraseGDIMessageAfterDelay(kPopupSeconds);
    ORXGEN_DrawChannelBanner();
}

// An operation that is not registered answers 0. Callers that open the playback banner on a
// non-zero result therefore leave it closed.
u32 Call(u32 (*operation)(void)) { return operation ? operation() : 0; }

// Mode 3, for example, resumes normal play, while 1 pauses. Without a registered mode query the
// mode reads 0 and the key pauses. The banner opens in both cases.
void PlayKeyDuringPlayback(const ORXAPP_PvrServices& pvr) {
    const u32 mode = Call(pvr.pfGetPlayBackMode);
    // Modes 2 to 5 are the trick modes: PLAY returns to normal play, otherwise it pauses.
    if (mode >= 2 && mode <= 5) Call(pvr.pfPlaybackHandling);
    else Call(pvr.pfPlaybackPauseHandling);
    OpenPlaybackBanner();
}

// The order of the tests matters: starting a timeshift comes last, so PLAY on a running video file
// toggles the file instead of starting a recording.
void PlayKeyOnLive(const ORXAPP_PvrServices& pvr) {
    if (WatchedServiceLocked()) {
        ShowMessage(ORXSTR_UNLOCK_TO_TIMESHIFT);
    } else if (VideoFilePlaying()) {
        // The paused state is read before the toggle below runs, so the icon follows the state the
        // key found: 1 when paused, 6 otherwise. With the two calls swapped it would follow the
        // state afterwards.
        if (pvr.pfDrawPlayPauseIcon) pvr.pfDrawPlayPauseIcon(Call(pvr.pfIsMediaPaused) ? kPausedIcon : kPlayingIcon);
        Call(pvr.pfPlayPauseHandling);
    } else if (Call(pvr.pfStartTimeShiftRecording) != 0) {
        OpenPlaybackBanner();
    }
}

// A playing video file takes the key first; recording or service playback is stopped only when no
// file is playing.
void StopKey(const ORXAPP_PvrServices& pvr) {
    if (VideoFilePlaying()) {
        Call(pvr.pfMediaPlayerStop);
        if (pvr.pfErasePlayPauseIcon) pvr.pfErasePlayPauseIcon();
    } else if (pvr.pfStopRecordingOrPlayback) {
        pvr.pfStopRecordingOrPlayback(1);
    }
}

// Records, timeshift and the trick keys that open the playback banner after their operation.
void TrickKey(u32 (*operation)(void), bool unlessVideo) {
    // Fast forward and rewind pass true and do nothing during a video file; the slow keys pass
    // false and run regardless.
    if (unlessVideo && VideoFilePlaying()) return;
    Call(operation);
    // Opens whatever the operation answered, unlike PAUSE and TIMESHIFT, which look at the result
    // first.
    OpenPlaybackBanner();
}

void StartTimeshiftKey(const ORXAPP_PvrServices& pvr) {
    if (WatchedServiceLocked()) ShowMessage(ORXSTR_UNLOCK_TO_TIMESHIFT);
    else if (Call(pvr.pfStartTimeShiftRecording) != 0) OpenPlaybackBanner();
}

// Ignored while a dialog is active on the viewport. The USB icon is focused before the menu opens;
// if that entry is missing it is traced and the menu opens all the same.
void MediaMenuKey() {
    if (ORXGFX_IsDialogActive(hVpHandle)) return;
    USERPROS_OPEN(pfFocusMainMenuUsbIcon, "gu4MLFocusedCell");
    OpenMainMenu();
}

// The database's notices that an open list or banner refreshes on.
bool IsRefreshNotice(u32 code) {
    // Codes outside this set are still applied by DatabaseUpdate but are not posted again.
    return code == 5 || code == 6 || code == 10 || code == 14 || code == kBouquetServicesAdded || code == 17;
}

// The screens that read a PVR notice as a key.
bool TakesPvrNoticeAsKey(u32 top) {
    return top == ORXDLG_USB_INFO || top == ORXDLG_RECORD_LIST || top == ORXDLG_PLAYBACK_BANNER ||
           top == ORXDLG_CONFIRM_BOX || top == ORXDLG_CHANNEL_BANNER;
}

// Applies the notice to the lists first and posts it again afterwards, so a screen refreshing on
// the second message reads lists that are already updated.
void DatabaseUpdate(const APPLCOM_Msg& msg) {
    // Neither frees the bouquet list: the release helper does, after this callback.
    ORXFUN_DynamicServiceUpdateHandling(&msg);
    ORXFUN_DynamicBatUpdateHandling(&msg);
    if (!IsRefreshNotice(msg.code)) return;
    APPLCOM_Msg repost = msg;
    // The changed class keeps the copy from coming back here, since the exception callback accepts
    // its own class alone. If the copy reaches USERPROS_DBKeyHandling it ends there, because that
    // acts on code 1 and no refresh notice has that code.
    repost.msgClass = APPLCOM_CLASS_NOTIFY;
    // The bouquet list stays with this message, which the UI task releases; the copy carries none.
    if (msg.code == kBouquetServicesAdded) repost.data0 = 0;
    APPLCOM_SendMsgToUserProcess(&repost);
}

void PvrUpdate(const APPLCOM_Msg& msg) {
    const ORXAPP_PvrServices* pvr = ORXAPP_GetPvrServices();
    // The PVR layer sees the original notice before any screen gets its copy.
    if (pvr->pfDynamicMessageHandlings) pvr->pfDynamicMessageHandlings(&msg);
    // The top screen is asked for after the handler has run, so a screen the handler opened or
    // closed is taken into account.
    if (!TakesPvrNoticeAsKey(TopDialog())) return;
    APPLCOM_Msg key = msg;
    // Only the class changes. The source stays PVR, so the class table, which wants the remote
    // control as the source of a key, does not pass the copy to the key table.
    key.msgClass = APPLCOM_CLASS_KEY_DOWN;
    APPLCOM_SendMsgToUserProcess(&key);
}

// Codes other than these two are ignored. The record notice opens the playback banner instead of
// drawing an icon here.
void IconUpdate(const APPLCOM_Msg& msg) {
    if (msg.code == ORX_VK_KEY_DRAW_MUTE_ICON_ON_SCREEN) {
        ORXDISPIF_ICON_EnableMuteIconOnScreen();
    } else if (msg.code == ORX_VK_KEY_DRAW_REC_ICON_ON_SCREEN) {
        printf(" \n \n ################ ORX_VK_KEY_DRAW_REC_ICON_ON_SCREEN Key Received #############\n \n ");
        OpenPlaybackBanner();
    }
}

// Puts a message back together from six plain arguments. The last one packs two 16-bit fields,
// source in the low half and aux in the high half: 0x00010004 gives source 4 and aux 1.
APPLCOM_Msg Rebuild(uintptr_t data0, uintptr_t data1, uintptr_t data2, u32 msgClass, u32 code, u32 srcAux) {
    APPLCOM_Msg msg;
    // Clears the whole structure first, so anything not assigned below is zero rather than stack
    // content.
    memset(&msg, 0, sizeof msg);
    msg.data0 = data0;
    msg.data1 = data1;
    msg.data2 = data2;
    msg.msgClass = msgClass;
    msg.code = code;
    msg.source = static_cast<u16>(srcAux & 0xFFFFu);
    msg.aux = static_cast<u16>(srcAux >> 16);
    return msg;
}

}  // namespace

extern "C" {

// The table is copied, so the caller's structure need not outlive the call. Null clears all
// entries, after which every screen counts as missing.
void ORXFUN_RegisterDispatchCalls(const USERPROS_UpperCalls* calls) {
    if (calls) gstUpperCalls = *calls;
    else memset(&gstUpperCalls, 0, sizeof gstUpperCalls);
}

// Hands out a copy: changing it has no effect until it is registered again. The pointer must not
// be null.
void ORXFUN_GetDispatchCalls(USERPROS_UpperCalls* calls) { *calls = gstUpperCalls; }

// Handlers get the address of this function's own parameter, so they must not keep the pointer
// after returning.
void ORXFUN_UserProcessCallback(APPLCOM_Msg msg) {
    for (const ClassRow& row : kClassRows) {
        if (row.ui4Class == msg.msgClass && row.ui2Source == msg.source) {
            row.pfHandler(&msg);
            return;
        }
    }
}

void ORXFUN_ExceptionHandlerCallback(APPLCOM_Msg msg) {
    // Notices arriving while the service menu is active are dropped, not kept for later.
    if (ServiceMenuActive() || msg.msgClass != APPLCOM_CLASS_EXCEPTION) return;
    // The scan builds every list anew at its end; a notice applied now would be overwritten.
    if (TopDialog() == ORXDLG_AUTO_SCAN) return;
    switch (msg.source) {
        case APPLCOM_SRC_DB: DatabaseUpdate(msg); break;
        case APPLCOM_SRC_PVR: PvrUpdate(msg); break;
        case APPLCOM_SRC_ICON: IconUpdate(msg); break;
        default: break;   // the application's own (1) and sources 2 to 7 and 9 ask for nothing
    }
}

// Adapter for a caller that passes the message as separate values. It answers 0 whatever the
// handler returned.
int ORXFUN_UserProcessActionCb(uintptr_t data0, uintptr_t data1, uintptr_t data2, u32 msgClass, u32 code,
                               u32 srcAux) {
    ORXFUN_UserProcessCallback(Rebuild(data0, data1, data2, msgClass, code, srcAux));
    return 0;
}

int ORXFUN_ExceptionActionCb(uintptr_t data0, uintptr_t data1, uintptr_t data2, u32 msgClass, u32 code,
                             u32 srcAux) {
    ORXFUN_ExceptionHandlerCallback(Rebuild(data0, data1, data2, msgClass, code, srcAux));
    return 0;
}

u32 USERPROS_IRRXKeyHandling(APPLCOM_Msg* msg) {
    // Both ends belong to the range: 262 and 278 are dropped, 279 goes on to the table.
    if (ServiceMenuActive() && msg->code >= kServiceMenuFirstIgnored && msg->code <= kServiceMenuLastIgnored) return 0;
    for (const KeyRow& row : kKeyRows) {
        if (msg->code >= row.ui4First && msg->code <= row.ui4Last) return row.pfHandler(msg);
    }
    return 0;
}

u32 USERPROS_IRDMONKeyHandling(APPLCOM_Msg* /*msg*/) {
    // The status payload stays with the message: the UI task releases it after this handler.
    if (!ORXGFX_IsDialogActive(hVpHandle)) ORXAPP_EVENT_DisplayCurrentState();
    return 0;
}

// Code 1 is the wake-up timer's action; other database notices end here without effect.
u32 USERPROS_DBKeyHandling(APPLCOM_Msg* msg) {
    if (msg->code != kWakeupTimerAction) return 0;
    ORXFUN_WKUPTMR_TimerMessageHandling(msg);
    return 0;
}

// Turns the two codes into an exception message, so PvrUpdate handles them. PvrUpdate posts its
// own copy as a key and not as a notice, so the message does not circle back here.
u32 USERPROS_PVRKeyHandling(APPLCOM_Msg* msg) {
    if (msg->code != APPLCOM_PVR_MEDIA_RW_ERROR && msg->code != APPLCOM_PVR_PLAYBACK_END) return 0;
    APPLCOM_Msg notice;
    // Built from zero instead of copied from the incoming message, so no payload travels with it.
    memset(&notice, 0, sizeof notice);
    notice.msgClass = APPLCOM_CLASS_EXCEPTION;
    notice.code = msg->code;
    notice.source = APPLCOM_SRC_PVR;
    APPLCOM_SendMsgToUserProcess(&notice);
    return 0;
}

u32 USERPROS_SelectKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    if (PvrRulePasses()) OpenChannelList(0);
    else Refuse();
    return 0;
}

u32 USERPROS_NumericKeyProcessHandling(APPLCOM_Msg* msg) {
    if (!PvrRulePasses()) {
        Refuse();
        return 0;
    }
    // While a scan has been started a digit is dropped silently; the refusal message above belongs
    // to the PVR rule alone.
    if (IsAtuoScanInitiated) return 0;
    USERPROS_OPEN(pfDirEntryDialog, "ORXAPP_DIRENTRY_Dialog", nullptr, msg->code, 1, 1);
    OpenChannelBanner(msg->code);
    return 0;
}

// Standby asks neither the PVR rule nor the service menu here.
u32 USERPROS_PowerKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    BOOTPROCESS_BoxStandByHandling();
    return 0;
}

// The refusal is written out instead of calling Refuse, because the channel banner must stay away
// while a video file is playing.
u32 USERPROS_FavourKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    if (PvrRulePasses()) {
        OpenChannelList(1);
        return 0;
    }
    ORXGENUI_DrawPVRStatusMessages(ORXSTR_OPERATION_NOT_ALLOWED_PVR);
    if (!VideoFilePlaying()) ORXGEN_DrawChannelBanner();
    return 0;
}

// The registered entry carries out the whole key. The fallback is an alternative, not an addition,
// otherwise one press would move the volume twice.
u32 USERPROS_VolumeKeyProcessHandling(APPLCOM_Msg* msg) {
    if (gstUpperCalls.pfVolumeHandling) gstUpperCalls.pfVolumeHandling(msg->code, 1);
    else VolumeWithoutBanner(msg->code);
    return 0;
}

// Opens without asking the PVR rule, unlike OK, FAV and the digits.
u32 USERPROS_MenuKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    OpenMainMenu();
    return 0;
}

// During playback the key is ignored without a message.
u32 USERPROS_EPGMenuKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    if (!ORXAPP_PvrIsPlaying()) USERPROS_OPEN(pfEPGDialog, "ORXAPP_EPG_Dialog", 0);
    return 0;
}

u32 USERPROS_InfoKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    // Answers 1 here, where the other paths of this handler answer 0.
    if (ServiceMenuActive()) return 1;
    // When the rule refuses or a timeshift is running, a recording in progress gets its icon shown
    // instead. If nothing is being recorded, the key does nothing.
    if (PvrRulePasses() && !ORXAPP_PvrIsTimeshifting()) OpenChannelBanner(kWatchedService);
    else if (ORXAPP_PvrIsRecording()) ORXDISPIF_ICON_EnableRecordIconOnScreen();
    return 0;
}

// Goes back to the last watched service and asks for the banner with it; ignored while a video
// file is playing.
u32 USERPROS_BackKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    if (!VideoFilePlaying()) ORXFUN_SwitchToLastWatchedService(1);
    return 0;
}

u32 USERPROS_ProgramKeyProcessHandling(APPLCOM_Msg* msg) {
    ORXDB_SwitchRequest request;
    // Zeroed because only the mode and the audio/video handle are filled in; the index functions
    // receive every other field as 0.
    memset(&request, 0, sizeof request);
    request.ui4ServiceMode = ORXDB_GetCurrentServiceMode();
    request.ui4AvHandle = gui4AVInstHandle;
    // Any key other than CH_UP takes the downward path; the key table sends just the CH_UP to
    // CH_DOWN range here.
    const u32 target = msg->code == ORX_VK_KEY_CH_UP ? ORXDBIF_GetNextServiceIndex(&request)
                                                     : ORXDBIF_GetPreviousServiceIndex(&request);
    // The PVR layer needs both ends of the move, the watched index and the target. The target
    // serves this question alone: the banner gets the key code, not the index.
    const u16 watched = ORXDB_GetCurrentWatchingASLIndex();
    // The banner shows the target without switching; the switch waits for the key's release.
    if (ORXAPP_PvrSwitchAllowed(watched, static_cast<u16>(target)) && msg->aux == 0) OpenChannelBanner(msg->code);
    return 0;
}

u32 USERPROS_ColorKeyProcessHandling(APPLCOM_Msg* msg) {
    // Tested before the PVR rule, so RED stays silent even when the other colour keys would show
    // the refusal.
    if (msg->code == ORX_VK_KEY_RED) return 0;
    if (!PvrRulePasses()) {
        Refuse();
        return 0;
    }
    if (msg->code == ORX_VK_KEY_GREEN) OpenSearch();
    else if (msg->code == ORX_VK_KEY_YELLOW) OpenAudioSetup();
    else OpenSleepTimer();
    return 0;
}

// Ignored during playback; the result of the swap is not passed on.
u32 USERPROS_TvRadioKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    if (!ORXAPP_PvrIsPlaying()) ORXFUN_TVToRadioSwitchHandling();
    return 0;
}

u32 USERPROS_IntractivityActionKeyProcessHandling(APPLCOM_Msg* msg) {
    // The key table sends several more codes here; all but these two end at this line.
    if (msg->code != ORX_VK_KEY_AUDIO_SETUP && msg->code != ORX_VK_KEY_SEARCH) return 0;
    if (!PvrRulePasses()) {
        Refuse();
        return 0;
    }
    // Search opens even with an empty database, while the audio setup needs a service and shows
    // the no-service message instead.
    if (msg->code == ORX_VK_KEY_SEARCH) OpenSearch();
    else if (ORXFUN_IsDataBaseEmpty()) ORXGENUI_ShowNoServiceErrorMessage();
    else OpenAudioSetup();
    return 0;
}

// The tests run in this order on purpose of effect: an empty database gives its own message before
// any PVR refusal, and the menu lock is handled last, so it is not run for a list that could not
// open anyway.
u32 USERPROS_ListKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    if (ORXFUN_IsDataBaseEmpty()) ORXGENUI_ShowNoServiceErrorMessage();
    else if (!PvrRulePasses()) Refuse();
    else if (ORXGEN_MenuLockHandling(0)) OpenChannelList(0);
    return 0;
}

// Admits the same keys as the table's media rows, so the limit also holds when the function is
// called directly.
u32 USERPROS_MediaKeyProcess(APPLCOM_Msg* msg) {
    const u32 key = msg->code;
    const bool admitted = (key >= ORX_VK_KEY_REC && key <= ORX_VK_KEY_SLOW_REWIND) || key == ORX_VK_KEY_PVR ||
                          key == ORX_VK_KEY_GOTO;
    return admitted ? USERPROS_MediaKeyProcessHandling(msg) : 0;
}

u32 USERPROS_MediaKeyProcessHandling(APPLCOM_Msg* msg) {
    // The table itself is used without a null test; its single entries may be missing and are
    // called through guarded helpers.
    const ORXAPP_PvrServices& pvr = *ORXAPP_GetPvrServices();
    switch (msg->code) {
        case ORX_VK_KEY_REC:
            // The lock is tested before the PVR layer is called, so a locked service without its
            // PIN starts no recording. Unlike timeshift, a started recording opens no banner from
            // here.
            if (WatchedServiceLocked()) ShowMessage(ORXSTR_UNLOCK_TO_RECORD);
            else Call(pvr.pfStartRecording);
            break;
        case ORX_VK_KEY_STOP: StopKey(pvr); break;
        case ORX_VK_KEY_PLAY:
            // PLAY means resume or pause while something recorded is on the screen, timeshift
            // included; otherwise it acts on the live service or a video file.
            if (ORXAPP_PvrIsPlaying() || ORXAPP_PvrIsTimeshifting()) PlayKeyDuringPlayback(pvr);
            else PlayKeyOnLive(pvr);
            break;
        case ORX_VK_KEY_PAUSE:
            // The banner follows only when the pause operation reports a non-zero result.
            if (Call(pvr.pfPlaybackPauseHandling) != 0) OpenPlaybackBanner();
            break;
        case ORX_VK_KEY_TIMESHIFT: StartTimeshiftKey(pvr); break;
        case ORX_VK_KEY_FORWARD: TrickKey(pvr.pfPlaybackForwardHandling, true); break;
        case ORX_VK_KEY_REWIND: TrickKey(pvr.pfPlaybackRewindHandling, true); break;
        case ORX_VK_KEY_SLOW_FORWARD: TrickKey(pvr.pfSmoothForwardHandling, false); break;
        case ORX_VK_KEY_SLOW_REWIND: TrickKey(pvr.pfSmoothRewindHandling, false); break;
        case ORX_VK_KEY_PVR:
        case ORX_VK_KEY_GOTO: MediaMenuKey(); break;
        default: break;
    }
    return 0;
}

u32 USERPROS_AudioKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    // Asks about playback alone, not the wider PVR rule that the yellow key checks before opening
    // the same screen.
    if (!ORXAPP_PvrIsPlaying()) {
        OpenAudioSetup();
        return 0;
    }
    Refuse();
    return 0;
}

u32 USERPROS_EVENTMSGKeyProcess(APPLCOM_Msg* /*msg*/) {
    // In these three states the event message is passed over silently and not queued here.
    if (ServiceMenuActive() || ORXAPP_PvrIsPlaying() || VideoFilePlaying()) return 0;
    USERPROS_OPEN(pfEventMsgDialog, "ORXAPP_EVENTMSG_Dlg");
    return 0;
}

u32 USERPROS_SWUpgradeConfimationKeyHandling(APPLCOM_Msg* msg) {
    // Without the confirmation screen nobody can agree, so the download is not started.
    if (!gstUpperCalls.pfConfirmDialog) {
        Absent("ORXAPP_CONFIRMDLG_Dialog");
        return 0;
    }
    // Any answer other than 1 leaves the software as it is.
    if (gstUpperCalls.pfConfirmDialog(ORXSTR_UPGRADE_LATEST_SW, nullptr, 1) != kConfirmYes) return 0;
    // The three data words of the message are the download's parameters. They are cut to 32 bits,
    // so on a platform with wider pointers the sender must keep them within that range.
    DSMCC_IF_StartAnnouncedOTA(static_cast<u32>(msg->data0), static_cast<u32>(msg->data1),
                               static_cast<u32>(msg->data2));
    return 0;
}

u32 USERPROS_NavigationKeyProcessHandling(APPLCOM_Msg* /*msg*/) { return 0; }
u32 USERPROS_ExitKeyProcessHandling(APPLCOM_Msg* /*msg*/) { return 0; }
u32 USERPROS_VideoModeKeyProcessHandling(APPLCOM_Msg* /*msg*/) { return 0; }
u32 USERPROS_CaptionKeyProcessHandling(APPLCOM_Msg* /*msg*/) { return 0; }
u32 USERPROS_BootInstallationMenuKeyProcess(APPLCOM_Msg* /*msg*/) { return 0; }

// Opens the same screen as OpenAutoScanForKey, without its trace line.
u32 USERPROS_AutoScanKeyProcess(APPLCOM_Msg* /*msg*/) {
    OpenAutoScan();
    return 0;
}

u32 USERPROS_HelpKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    USERPROS_OPEN(pfHelpMenuDialog, "ORXAPP_HELPMENU_Dialog");
    return 0;
}

u32 USERPROS_TimerKeyProcessHandling(APPLCOM_Msg* /*msg*/) {
    OpenSleepTimer();
    return 0;
}

}  // extern "C"
