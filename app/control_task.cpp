// The control task: global filters of every key and event before the UI task sees them.
#include "app/control_task.h"

#include <string.h>

#include <deque>
#include <initializer_list>
#include <mutex>

#include "app/av_settings.h"
#include "app/bootprocess.h"
#include "db/user_settings.h"
#include "gfx/dialog.h"
#include "gfx/dialog_ids.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/av_module.h"
#include "platform/hal/key_table.h"
#include "platform/os/ops_table.h"
#include "platform/os/task.h"

extern "C" {
// Null until APPLCOM_CreateControlTask has made the task, and still null when creation fails.
ORXOS_TaskHandle ORX_UserControlTaskId = nullptr;
}

namespace {

constexpr u32 kStackBytes = 20480, kPriority = 48, kQueueDepth = 50;
constexpr u32 kNoDialog = ORXGFX_NO_DLG_ID;

// Registration publishes the whole table at once, so the control task can read it while a layer
// registers. Code that calls an entry takes it through Ops().
ORXOS_OpsTable<ORXCTL_AppOps> gstAppOps;

const ORXCTL_AppOps& Ops(void) { return ORXOS_CurrentOps(gstAppOps); }

// An unregistered query counts as 0, so with no PVR layer the rules below behave as if nothing
// plays, records or time-shifts.
u32 Answer(u32 (*query)(void)) { return query ? query() : 0; }

bool IsOneOf(u32 id, std::initializer_list<u32> ids) {
    for (u32 v : ids)
        if (v == id) return true;
    return false;
}

bool InStandby(void) { return ORXAPP_UBGetBoxPowerOnStat() == 1; }
bool KeysAccepted(void) { return BOOTPROCESS_GetRCUResponse() == 1; }
// Uses the rules' view of the top, so a banner that is already being closed counts as no dialog.
bool DialogOpen(void) { return CONTROLPROS_GetActiveDlgId() != kNoDialog; }

// The rules read the dialog on top as the message came. A close-all is only posted, and the UI
// task may carry it out at any moment, so the top is read once per message; a banner that a
// close-all posted before or during the message is to close counts as closed.
struct MessageTopRecord {
    // True while a MessageTop object lives, which is the span of Passes. Outside it,
    // CONTROLPROS_GetActiveDlgId ignores the record and reads the live top.
    bool bTaken;
    bool bClosing;   // a close-all was pending as the message came, or a rule posted one
    u32 ui4Top;
};
// Kept per thread because the key filter may also run in another task. That task's record is not
// taken, so it reads the live top and cannot disturb the control task's snapshot.
thread_local MessageTopRecord tlsMessageTop = {false, false, kNoDialog};

struct MessageTop {
    MessageTop() {
        // The pending flag is read before the top. If the UI task finishes the close-all between
        // the two reads, the flag still says closing; in the reverse order a banner just read as
        // open could be paired with a flag that is already cleared.
        const bool pending = ORXGFX_IsCloseAllPending() != 0;
        tlsMessageTop = {true, pending, ORXGFX_GetActiveDlgCtrlId(0)};
    }
    // Dropping bTaken is enough to end the snapshot, since the next MessageTop rewrites the other
    // fields.
    ~MessageTop() { tlsMessageTop.bTaken = false; }
};

// Just these three banners vanish from view early. A menu or the volume banner still counts as on
// top while its close-all is pending, so the rules for it keep applying until the UI task has
// closed it.
u32 TopAsTheRulesSeeIt(u32 top, bool closing) {
    const bool banner = IsOneOf(top, {ORXDLG_CHANNEL_BANNER, ORXDLG_EVENT_MESSAGE, ORXDLG_PLAYBACK_BANNER});
    return banner && closing ? kNoDialog : top;
}

// Marking the record makes later rules for the same message see the banner as gone. Example:
// VOL_UP over the channel banner closes it in the closing rule, then the volume handler finds no
// dialog, leaves the level alone and forwards the key, so the level is not moved here as well.
void PostCloseAll(u32 clear) {
    ORXGFX_CloseAllDlgs(hVpHandle, clear, 0);
    tlsMessageTop.bClosing = true;
}

// Close all and clear the main area, or close all and leave the area as it is.
void CloseAll(void) { PostCloseAll(1); }
void CloseAllNoClear(void) { PostCloseAll(0); }
void CloseAllUnless(std::initializer_list<u32> ids) {
    if (!IsOneOf(CONTROLPROS_GetActiveDlgId(), ids)) CloseAll();
}

// ---- dialog-closing rule ----------------------------------------------------------------

struct CloseRow {
    u32 ui4First;
    u32 ui4Last;
    bool bUnlessListed;   // false: close when the dialog on top is listed; true: unless it is
    u32 aui4Ids[4];
    // Bounds the comparison to the ids given. The rest of aui4Ids is zero-filled and must not be
    // compared as if it were a dialog id.
    u32 ui4Count;
};

// The first row whose range holds the code decides alone, so a new row must not overlap an earlier
// one. A code in no row closes nothing here.
constexpr CloseRow kCloseRows[] = {
    {ORX_VK_KEY_UP, ORX_VK_KEY_DOWN, false, {ORXDLG_VOLUME_BANNER, ORXDLG_EVENT_MESSAGE}, 2},
    {ORX_VK_KEY_CH_UP, ORX_VK_KEY_CH_DOWN, false, {ORXDLG_VOLUME_BANNER, ORXDLG_EVENT_MESSAGE}, 2},
    {ORX_VK_KEY_0, ORX_VK_KEY_9, false, {ORXDLG_VOLUME_BANNER, ORXDLG_EVENT_MESSAGE}, 2},
    {ORX_VK_KEY_STANDBY, ORX_VK_KEY_STANDBY, false,
     {ORXDLG_VOLUME_BANNER, ORXDLG_CHANNEL_BANNER, ORXDLG_EVENT_MESSAGE}, 3},
    {ORX_VK_KEY_MENU, ORX_VK_KEY_MENU, false, {ORXDLG_VOLUME_BANNER, ORXDLG_CHANNEL_BANNER, ORXDLG_EVENT_MESSAGE}, 3},
    {ORX_VK_KEY_TV_RADIO, ORX_VK_KEY_TV_RADIO, false,
     {ORXDLG_VOLUME_BANNER, ORXDLG_CHANNEL_BANNER, ORXDLG_EVENT_MESSAGE}, 3},
    {ORX_VK_KEY_BACK, ORX_VK_KEY_BACK, false, {ORXDLG_EVENT_MESSAGE}, 1},
    {ORX_VK_KEY_VOL_UP, ORX_VK_KEY_VOL_DOWN, false,
     {ORXDLG_CHANNEL_BANNER, ORXDLG_DIRECT_ENTRY, ORXDLG_EVENT_MESSAGE, ORXDLG_PLAYBACK_BANNER}, 4},
    {ORX_VK_KEY_AUDIO_SETUP, ORX_VK_KEY_CHLIST, true, {ORXDLG_AUTO_SCAN}, 1},
    {ORX_VK_KEY_HELP, ORX_VK_KEY_HELP, true, {ORXDLG_HELP, ORXDLG_AUTO_SCAN}, 2},
    {ORX_VK_KEY_LIST, ORX_VK_KEY_LIST, true,
     {ORXDLG_GENRE, ORXDLG_AUTO_SCAN, ORXDLG_EXTENDED_EVENT, ORXDLG_EVENT_GUIDE}, 4},
    {ORX_VK_KEY_SEARCH, ORX_VK_KEY_SEARCH, true, {ORXDLG_CHANNEL_SEARCH, ORXDLG_AUTO_SCAN}, 2},
};

bool RowCloses(const CloseRow& row, u32 active) {
    bool listed = false;
    for (u32 i = 0; i < row.ui4Count; ++i) listed |= row.aui4Ids[i] == active;
    // Listed and bUnlessListed must differ to close. HELP over the help dialog gives true and
    // true, so it stays; HELP over a menu gives false and true, so it closes. With no dialog open
    // nothing is listed, so the "unless" rows still post a close-all.
    return listed != row.bUnlessListed;
}

// ---- volume and mute while another screen is open ------------------------------------------

// The key as the volume banner carries it out without opening: the sound toggled or the level
// moved by one, and the mute icon redrawn.
void ApplyVolumeKey(u32 key) {
    // A registered handler replaces the whole fallback, including the redraw of the mute icon; the
    // 0 asks it not to show the banner.
    if (auto volumeHandling = Ops().pfVolumeHandling) {
        volumeHandling(key, 0);
        return;
    }
    // Anything but MUTE is taken as a volume step, so callers must pass MUTE, VOL_UP or VOL_DOWN,
    // which are the keys whose rows lead here.
    if (key == ORX_VK_KEY_MUTE) ORXAPP_SetMuteControl(gui4AVInstHandle);
    else ORXFUN_StepVolumeLevel(gui4AVInstHandle, key);
    ORXAPP_DrawMuteUnMuteIcon();
}

// ---- key filter -----------------------------------------------------------------------------

struct KeyRow {
    u32 ui4First;
    u32 ui4Last;
    u32 (*pfHandler)(APPLCOM_Msg* msg);
};

// Searched from the top with the first matching range winning. A key without a row is forwarded
// unchanged, so a key needs an entry here just when it must be dropped, rewritten or close
// something.
constexpr KeyRow kKeyRows[] = {
    {ORX_VK_KEY_OK, ORX_VK_KEY_OK, CONTROLPROS_SelectKeyHandling},
    {ORX_VK_KEY_UP, ORX_VK_KEY_RIGHT, CONTROLPROS_NavigationKeyHandling},
    {ORX_VK_KEY_STANDBY, ORX_VK_KEY_STANDBY, CONTROLPROS_PowerKeyHandling},
    {ORX_VK_KEY_FAV, ORX_VK_KEY_FAV, CONTROLPROS_FavKeyHandling},
    {ORX_VK_KEY_MUTE, ORX_VK_KEY_MUTE, CONTROLPROS_VolumeKeyHandling},
    {ORX_VK_KEY_MENU, ORX_VK_KEY_MENU, CONTROLPROS_MenuKeyHandling},
    {ORX_VK_KEY_EPG, ORX_VK_KEY_EPG, CONTROLPROS_EPGKeyHandling},
    {ORX_VK_KEY_INFO, ORX_VK_KEY_INFO, CONTROLPROS_InfoKeyHandling},
    {ORX_VK_KEY_VOL_UP, ORX_VK_KEY_VOL_DOWN, CONTROLPROS_VolumeKeyHandling},
    {ORX_VK_KEY_RED, ORX_VK_KEY_RED, CONTROLPROS_RedKeyHandling},
    {ORX_VK_KEY_GREEN, ORX_VK_KEY_GREEN, CONTROLPROS_GreenKeyHandling},
    {ORX_VK_KEY_REC, ORX_VK_KEY_SLOW_REWIND, CONTROLPROS_MediaKeyHandling},
    {ORX_VK_KEY_PVR, ORX_VK_KEY_PVR, CONTROLPROS_MediaKeyHandling},
    {ORX_VK_KEY_GOTO, ORX_VK_KEY_GOTO, CONTROLPROS_MediaKeyHandling},
    {ORX_VK_KEY_AUDIO, ORX_VK_KEY_AUDIO, CONTROLPROS_AudioKeyHandling},
    {ORX_VK_KEY_START_AUTOSCAN, ORX_VK_KEY_START_AUTOSCAN, CONTROLPROS_AutoScanKeyHandling},
    {ORX_VK_KEY_BOOT_INSTALL_MENU, ORX_VK_KEY_BOOT_INSTALL_MENU, CONTROLPROS_BootInstallationMenuKeyHandling},
};

// STOP and RECORD over a screen: STOP closes while a playback or a recording runs; either closes
// while nothing records, unless the playback banner is on top.
void MediaStopOrRecordKey(u32 key) {
    if (!DialogOpen()) return;
    const bool recording = Answer(Ops().pfIsRecordingInProgress) != 0;
    // This case comes before the playback banner test, so STOP during a playback or a recording
    // closes that banner too.
    if (key == ORX_VK_KEY_STOP && (recording || Answer(Ops().pfIsPlaybackInProgress))) {
        CloseAll();
        return;
    }
    // Reached by RECORD, or by STOP with nothing running. RECORD during a recording therefore
    // leaves the screen open, and with no recording it closes everything but the playback banner.
    if (!recording && CONTROLPROS_GetActiveDlgId() != ORXDLG_PLAYBACK_BANNER) CloseAll();
}

// ---- timer actions held while keys are refused ---------------------------------------------

// A timer action is never swallowed: one that comes while keys are refused (above all in the
// pauses of leaving standby that the timer's own wake-up causes) waits here and is handled once
// keys are accepted again. The flag is read under the lock, so a release cannot miss one.
std::mutex gHeldLock;
// Copies of held messages in arrival order. A held message is neither forwarded nor released, so
// its payload stays alive with the copy until it is posted again.
std::deque<APPLCOM_Msg> gHeldActions;

bool IsTimerAction(const APPLCOM_Msg* msg) {
    return msg->msgClass == APPLCOM_CLASS_NOTIFY && msg->source == APPLCOM_SRC_DB && msg->code == 1u;
}

bool HoldWhileRefused(const APPLCOM_Msg* msg) {
    // Other messages leave before the lock is taken and meet the refusal test in Passes instead.
    if (!IsTimerAction(msg)) return false;
    std::lock_guard<std::mutex> hold(gHeldLock);
    if (KeysAccepted()) return false;
    gHeldActions.push_back(*msg);
    return true;
}

// ---- forwarding -----------------------------------------------------------------------------

bool PassesKeyDown(APPLCOM_Msg* msg, bool accepted) {
    // Key-downs that did not come from the remote source skip the key filter and depend on the
    // keys-accepted flag alone.
    if (msg->source != APPLCOM_SRC_RCU) return accepted;
    // The flag is tested first so that a refused key has no side effects: the filter could
    // otherwise close dialogs or change the volume for a key that is then dropped.
    return accepted && CONTROLPROS_IRRXKeyHandling(msg) == 0;
}

bool PassesNotice(APPLCOM_Msg* msg, bool accepted) {
    if (msg->source == APPLCOM_SRC_DB) {
        if (!accepted) return false;
        // The result is not needed: an accepted database notice is forwarded whether or not it
        // closed a dialog.
        CONTROLPROS_DBMessageHandling(msg);
        return true;
    }
    // Status notices do not depend on the keys-accepted flag, so the current indication stays up
    // to date while keys are refused.
    if (msg->source == APPLCOM_SRC_STATUS) return CONTROLPROS_IRDMONMessageHandling(msg) == 0;
    return accepted;
}

// Decides whether a message goes on to the UI task: standby first, then the closing rule, then the
// filter of its class. False means the caller must release the payload.
bool Passes(APPLCOM_Msg* msg) {
    // Not used by name, but its lifetime matters: every rule below judges the same snapshot of the
    // top until this function returns.
    const MessageTop top;
    // In standby the power key is the one remote key let through, since it has to wake the box.
    // Messages from other sources go on to the tests below.
    if (InStandby() && msg->source == APPLCOM_SRC_RCU && msg->code != ORX_VK_KEY_STANDBY) return false;
    const bool accepted = KeysAccepted();
    // Must run before the key filter because it may rewrite the code. UP over the volume banner
    // reaches the filter as CH_UP, so it is no longer handled as an arrow.
    if (accepted) CONTROLPROS_HotKeyResponseForActiveDlg(msg);
    if (msg->msgClass == APPLCOM_CLASS_KEY_DOWN) return PassesKeyDown(msg, accepted);
    if (msg->msgClass == APPLCOM_CLASS_NOTIFY) return PassesNotice(msg, accepted);
    return accepted;
}

// The status record of a {class 7, source 18} message, or null.
const ORX_MESSENGER_EventInfo* StatusRecord(const APPLCOM_Msg* msg) {
    // The record is borrowed from the message payload, so it must not be used after the message is
    // forwarded or released.
    return reinterpret_cast<const ORX_MESSENGER_EventInfo*>(msg->data0);
}

void UpdateShown(u32 id, u32 shown) {
    if (auto update = Ops().pfMessengerUpdateEvent) update(id, shown);
}

// Keeps the indication current, or after a withdrawal clears it and tells the bus it is gone.
void TakeIndication(u16 id, bool withdrawn) {
    if (!withdrawn) {
        ORXAPP_EVENT_SetCurrentEvent(id);
        return;
    }
    UpdateShown(id, 0);
    ORXAPP_EVENT_SetCurrentEvent(ORXAPP_EVENT_CLEARED);
}

}  // namespace

extern "C" {

void ORXCTL_RegisterAppOps(const ORXCTL_AppOps* ops) { ORXOS_PublishOps(&gstAppOps, ops); }

void ORXCTL_GetAppOps(ORXCTL_AppOps* ops) { *ops = Ops(); }

int APPLCOM_CreateControlTask(void) {
    ORXOS_TaskParams params;
    // Fields not set below are passed to the task creation as zero.
    memset(&params, 0, sizeof params);
    params.pfEntry = ORXFUN_ControlTask;
    params.ui4StackSize = kStackBytes;
    params.ui4Priority = kPriority;
    params.pcName = "UserControlTask";
    params.ui4Flags = 1;
    params.ui4MsgSize = sizeof(APPLCOM_Msg);
    params.ui4QueueDepth = kQueueDepth;
    ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
    if (!task) {
        ORX_TRACE_ERR("UserControlTask not created\n");
        return ORX_FAIL;
    }
    // The handle is stored before the resume, so that messages can already be addressed to the
    // task when it starts to run.
    APPLCOM_SetControlTaskID(task);
    ORX_UserControlTaskId = task;
    return ORXOS_TaskResume(task);
}

void ORXFUN_ControlTask(void* arg) {
    for (;;) {
        APPLCOM_Msg msg;
        // After a failed receive msg is not filled in, so it must not be handled.
        if (ORXOS_TaskMessageReceive(ORXOS_GetTaskId(), &msg) != 0) continue;
        ORXFUN_ControlTaskHandleMsg(&msg);
    }
}

void ORXFUN_ControlTaskHandleMsg(APPLCOM_Msg* msg) {
    // Each message leaves in one of three ways: held, forwarded or released. Its payload has one
    // owner afterwards, so a new path must neither release twice nor drop without releasing.
    if (HoldWhileRefused(msg)) return;
    if (Passes(msg)) APPLCOM_SendMsgToUserProcess(msg);   // a refused send releases the payload
    else APPLCOM_ReleaseMsgPayload(msg);
}

// The keys-accepted flag must be 1 before this is called, or the posted actions would be held
// again. They go back through the control task's queue, not straight to the UI task, so the
// standby and dialog rules apply to them as to new messages.
void CONTROLPROS_ReleaseHeldTimerActions(void) {
    std::lock_guard<std::mutex> hold(gHeldLock);
    while (!gHeldActions.empty()) {
        APPLCOM_SendMsgToControlTask(&gHeldActions.front());   // a refused post frees the payload
        // Removed after the post, because the post is given a pointer to this element.
        gHeldActions.pop_front();
    }
}

u32 CONTROLPROS_GetActiveDlgId(void) {
    if (tlsMessageTop.bTaken) return TopAsTheRulesSeeIt(tlsMessageTop.ui4Top, tlsMessageTop.bClosing);
    // Flag before top, for the same reason as in MessageTop.
    const bool pending = ORXGFX_IsCloseAllPending() != 0;
    return TopAsTheRulesSeeIt(ORXGFX_GetActiveDlgCtrlId(0), pending);
}

void CONTROLPROS_HotKeyResponseForActiveDlg(APPLCOM_Msg* msg) {
    for (const CloseRow& row : kCloseRows) {
        if (msg->code < row.ui4First || msg->code > row.ui4Last) continue;
        // A matching row that does not close ends the search and leaves the code alone, so UP
        // inside a menu stays an arrow key.
        if (!RowCloses(row, CONTROLPROS_GetActiveDlgId())) return;
        // Only the UP to DOWN row can bring these codes here. With the volume banner or event
        // message closing there is nothing to navigate, so the arrow acts on the channel.
        if (msg->code == ORX_VK_KEY_UP) msg->code = ORX_VK_KEY_CH_UP;
        if (msg->code == ORX_VK_KEY_DOWN) msg->code = ORX_VK_KEY_CH_DOWN;
        CloseAll();
        return;
    }
}

u32 CONTROLPROS_IRRXKeyHandling(APPLCOM_Msg* msg) {
    for (const KeyRow& row : kKeyRows) {
        if (msg->code >= row.ui4First && msg->code <= row.ui4Last) return row.pfHandler(msg);
    }
    return 0;
}

u32 CONTROLPROS_SelectKeyHandling(APPLCOM_Msg* msg) {
    const u32 active = CONTROLPROS_GetActiveDlgId();
    // OK closes these dialogs but is still forwarded, so the UI task handles it after the
    // close-all. The PIN box is included just while the channel banner is marked active; a PIN box
    // opened by another screen keeps its OK key.
    if (IsOneOf(active, {ORXDLG_CHANNEL_BANNER, ORXDLG_PLAYBACK_BANNER, ORXDLG_VOLUME_BANNER, ORXDLG_EVENT_MESSAGE}) ||
        (active == ORXDLG_PIN_BOX && Answer(Ops().pfIsChanbanActive))) {
        CloseAllNoClear();
    }
    return 0;
}

u32 CONTROLPROS_NavigationKeyHandling(APPLCOM_Msg* msg) {
    // With a dialog open the arrows belong to it. Otherwise LEFT is forwarded as VOL_DOWN, for
    // example; the new code is not run through the key table again, so the volume handler does not
    // see it.
    if (DialogOpen()) return 0;
    switch (msg->code) {
        case ORX_VK_KEY_UP: msg->code = ORX_VK_KEY_CH_UP; break;
        case ORX_VK_KEY_DOWN: msg->code = ORX_VK_KEY_CH_DOWN; break;
        case ORX_VK_KEY_LEFT: msg->code = ORX_VK_KEY_VOL_DOWN; break;
        case ORX_VK_KEY_RIGHT: msg->code = ORX_VK_KEY_VOL_UP; break;
        default: break;
    }
    return 0;
}

u32 CONTROLPROS_PowerKeyHandling(APPLCOM_Msg* msg) {
    // The power key is dropped during an automatic scan, so standby cannot interrupt it.
    if (CONTROLPROS_GetActiveDlgId() == ORXDLG_AUTO_SCAN) return 1;
    CloseAll();
    return 0;
}

u32 CONTROLPROS_FavKeyHandling(APPLCOM_Msg* msg) {
    CloseAllUnless({ORXDLG_FAVOURITES_EDIT, ORXDLG_AUTO_SCAN});
    return 0;
}

u32 CONTROLPROS_VolumeKeyHandling(APPLCOM_Msg* msg) {
    const u32 active = CONTROLPROS_GetActiveDlgId();
    // With no dialog, the volume banner or the signal level on top, the key is left to the UI
    // task. Over another screen, such as the main menu, it takes effect here without opening the
    // banner; it is forwarded in both cases.
    if (active != kNoDialog && active != ORXDLG_VOLUME_BANNER && active != ORXDLG_SIGNAL_LEVEL) ApplyVolumeKey(msg->code);
    return 0;
}

u32 CONTROLPROS_MenuKeyHandling(APPLCOM_Msg* msg) {
    const u32 active = CONTROLPROS_GetActiveDlgId();
    // The event guide and the automatic scan keep the screen: the menu key is dropped, not merely
    // left without a close.
    if (active == ORXDLG_EVENT_GUIDE || active == ORXDLG_AUTO_SCAN) return 1;
    if (active != ORXDLG_MAIN_MENU) CloseAllNoClear();
    return 0;
}

u32 CONTROLPROS_EPGKeyHandling(APPLCOM_Msg* msg) {
    CloseAllUnless({ORXDLG_EVENT_GUIDE, ORXDLG_AUTO_SCAN, ORXDLG_PLAYBACK_BANNER, ORXDLG_DIRECT_ENTRY});
    return 0;
}

u32 CONTROLPROS_InfoKeyHandling(APPLCOM_Msg* msg) {
    CloseAllUnless({ORXDLG_EVENT_GUIDE, ORXDLG_CHANNEL_BANNER, ORXDLG_CHANNEL_LIST, ORXDLG_EXTENDED_EVENT,
                    ORXDLG_FAVOURITES_EDIT, ORXDLG_CHANNEL_EDIT, ORXDLG_CHANNEL_LIST_POPUP, ORXDLG_PIN_BOX,
                    ORXDLG_AUTO_SCAN, ORXDLG_MANUAL_SCAN, ORXDLG_USB_INFO, ORXDLG_RECORD_BOOKING, ORXDLG_RECORD_LIST});
    return 0;
}

u32 CONTROLPROS_GreenKeyHandling(APPLCOM_Msg* msg) {
    if (CONTROLPROS_GetActiveDlgId() == ORXDLG_CHANNEL_BANNER) CloseAllNoClear();
    return 0;
}

u32 CONTROLPROS_RedKeyHandling(APPLCOM_Msg*) { return 0; }

u32 CONTROLPROS_MediaKeyHandling(APPLCOM_Msg* msg) {
    const u32 key = msg->code;
    if (key == ORX_VK_KEY_REC || key == ORX_VK_KEY_STOP) {
        MediaStopOrRecordKey(key);
        return 0;
    }
    if (key == ORX_VK_KEY_TIMESHIFT) {
        // While a time-shift runs the open dialog stays, and the key is forwarded either way.
        if (DialogOpen() && !Answer(Ops().pfIsTSRInProgress)) CloseAll();
        return 0;
    }
    // The remaining media keys close what is open, except the record list, which stays to receive
    // them.
    if (DialogOpen() && CONTROLPROS_GetActiveDlgId() != ORXDLG_RECORD_LIST) CloseAll();
    return 0;
}

u32 CONTROLPROS_AudioKeyHandling(APPLCOM_Msg* msg) {
    CloseAllUnless({ORXDLG_EVENT_GUIDE, ORXDLG_AUTO_SCAN, ORXDLG_DIRECT_ENTRY});
    return 0;
}

u32 CONTROLPROS_AutoScanKeyHandling(APPLCOM_Msg* msg) {
    if (DialogOpen()) CloseAll();
    return 0;
}

u32 CONTROLPROS_BootInstallationMenuKeyHandling(APPLCOM_Msg* msg) {
    if (DialogOpen()) CloseAll();
    return 0;
}

u32 CONTROLPROS_YellowKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_BlueKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_NumericKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_BackKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_ExitKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_ProgramKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_TvRadioKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_VideoModeKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_IntractivityActionKeyHandling(APPLCOM_Msg*) { return 0; }
u32 CONTROLPROS_SubtitleKeyHandling(APPLCOM_Msg*) { return 0; }

u32 CONTROLPROS_DBMessageHandling(APPLCOM_Msg* msg) {
    if (DialogOpen()) CloseAll();
    return 0;
}

u32 CONTROLPROS_IRDMONMessageHandling(APPLCOM_Msg* msg) {
    const ORX_MESSENGER_EventInfo* info = StatusRecord(msg);
    // Without a record, or in standby, the notice is dropped and the current indication keeps its
    // value.
    if (!info || InStandby()) return 1;
    const u16 id = static_cast<u16>(info->ui4Id);
    // The top byte of the message word marks a withdrawal: 0x01000000 shifted right by 24 gives 1,
    // while a top byte of 0 or 2 counts as an indication.
    const bool withdrawn = (info->ui4MsgWord >> 24) == 1;
    const u32 active = CONTROLPROS_GetActiveDlgId();
    // Because the top is the rules' view, a channel banner that is being closed counts as none and
    // the indication is forwarded.
    const bool eventMessageOrNone = active == kNoDialog || active == ORXDLG_EVENT_MESSAGE;
    if (!eventMessageOrNone && id == ORXAPP_EVENT_GetCurrentEvent()) {
        // A repeat of the indication that another screen hides: the bus keeps it as shown.
        UpdateShown(id, 1);
        if (withdrawn) {
            // The bus first hears shown, then no longer shown, and the current indication is
            // cleared. The notice is dropped because another screen covers the message.
            TakeIndication(id, true);
            return 1;
        }
    }
    // Also reached by a hidden repeat that is not a withdrawal, which merely sets the same current
    // indication again. A new indication under another screen is recorded here although its notice
    // is dropped.
    TakeIndication(id, withdrawn);
    return eventMessageOrNone ? 0 : 1;
}

int APPLCOM_SendMessageToStartBootInstallationMenu(void) {
    const u32 needed = Answer(Ops().pfBootUpInstallationNeeded);
    // Returns 0 both when no menu is needed and when no query is registered, so a caller cannot
    // tell the two apart.
    if (!needed) return 0;
    return APPLCOM_SendRCUKeyToControlTask(ORX_VK_KEY_BOOT_INSTALL_MENU);
}

const char* ORXAPP_EVENT_GetString(void) {
    const u16 current = ORXAPP_EVENT_GetCurrentEvent();
    switch (current) {
        case 0: return ORXAPP_GetStringByID(ORXSTR_NO_SIGNAL);
        case 5: return ORXAPP_GetStringByID(ORXSTR_NO_SERVICE_PLEASE_TUNE);
        case 3:
        case 15: return ORXAPP_GetStringByID(ORXSTR_HD_CHANNEL);
        default:
            // Ids without a text of their own are traced, then shown with the general text, so the
            // caller gets a table string for every id.
            TRACE_Print("%s %d > ui2CurEvent[%d] \n", ORXTRC_Stem(__FILE__), __LINE__, current);
            return ORXAPP_GetStringByID(ORXSTR_INFORMATION);
    }
}

}  // extern "C"
