// The database's callbacks and the dynamic updates of the UI task.
#include "app/db_callbacks.h"

#include <string.h>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/bootprocess.h"
#include "app/forced_download.h"
#include "app/pvr_services.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "app/wakeup_timers.h"
#include "db/bouquet_nav.h"
#include "db/bouquets.h"
#include "db/collection.h"
#include "db/db_facade.h"
#include "db/db_interface.h"
#include "db/eit_collection.h"
#include "db/flash_lists.h"
#include "db/monitoring.h"
#include "db/service_lists.h"
#include "db/si_parse.h"
#include "db/switching.h"
#include "db/user_db.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/av_module.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/key_table.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"

namespace {

// Turns database and EPG events into UI messages and carries out the list rebuilds, service
// switches and saves that follow from them. ORXFUN_DataBaseUserCallBack packs an event's arguments
// into message words, and the two update handlers unpack the same words later, so both ends must
// agree on the layout. Extended event text takes another path: it is copied into a single buffer
// under a mutex, a semaphore is signalled and a notice is posted. That buffer accepts a new text
// after ORXFUN_FreeExtEvtGlobalMemory has emptied it.
constexpr u32 kEpgExtendedText = 4u;
constexpr u32 kEpgDescriptionDone = 5u;
constexpr u32 kAskTheUser = 1u;
constexpr u32 kRetune = 1u;
constexpr u32 kBatSaveWaitMs = 1000u;
constexpr u32 kPidMask = 0x1FFFu;
constexpr u32 kDbEventOtherChange = 17u;   // another change of the stored services

ORXFUN_ExtEventBuffer gstExtEventBuffer = {nullptr, 0, 0, 0};
ORXOS_Semaphore* gsemExtEvtCollMgmt = nullptr;

// The buffer is written by the EIT task and read by the screens.
ORXOS_Mutex* ExtEventLock() {
    // Created at the first call; C++ initialises a local static once even when two tasks arrive
    // together.
    static ORXOS_Mutex* lock = ORXOS_CreateMutex(0);
    return lock;
}

APPLCOM_Msg Notice(u32 msgClass, u32 code, u16 source) {
    APPLCOM_Msg msg;
    memset(&msg, 0, sizeof msg);
    // The handlers pick their work by class, code and source, since the same code number can mean
    // something else from another source.
    msg.msgClass = msgClass;
    msg.code = code;
    msg.source = source;
    return msg;
}

int PostUpdate(u32 code, uintptr_t data0, uintptr_t data1, uintptr_t data2, u16 aux) {
    APPLCOM_Msg msg = Notice(APPLCOM_CLASS_EXCEPTION, code, APPLCOM_SRC_DB);
    msg.data0 = data0;
    msg.data1 = data1;
    msg.data2 = data2;
    msg.aux = aux;
    return APPLCOM_SendMsgToUserProcess(&msg);
}

// The scan notice of a carrier, only while the scan awaits one: a notice for a carrier the
// progress check has already failed would walk the NIT a second time.
void PostScanNotice(u32 instance, u32 kind, u16 tpIndex) {
    // Asked before anything else, so a dropped notice does not touch the scan's carrier lists
    // either.
    if (!ORXFUN_TakeAwaitedCarrierNotice()) {
        ORX_TRACE_INFO("scan: late carrier notice %u dropped\n", (unsigned)kind);
        return;
    }
    // The lists are taken before the notice goes out, so they are in place when the UI task acts
    // on it.
    if (kind == ORXFUN_SCAN_NOTICE_CARRIER_DONE) ORXFUN_TakeCollectedCarrierLists(instance, tpIndex);
    APPLCOM_Msg msg = Notice(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_SCAN);
    msg.data0 = kind;
    // The awaited notice has already been used up at this point, so a failed post is reported to
    // the scan instead of passing unnoticed.
    if (APPLCOM_SendMsgToUserProcess(&msg) != 0) ORXFUN_ScanNoticeLost();
}

// A copy of the bouquet ids in the application pool travels with the notice; without memory
// the notice goes without a list.
void PostBouquetNotice(u32 code, uintptr_t ids, u32 count) {
    // The count travels in the 16-bit aux word, hence the limit of 65,535 ids. Three ids make a
    // copy of 6 bytes.
    const u16 n = static_cast<u16>(count > 0xFFFFu ? 0xFFFFu : count);
    void* copy = (ids && n) ? ORXAPP_MemAlloc(n * sizeof(u16)) : nullptr;
    if (copy) memcpy(copy, reinterpret_cast<const void*>(ids), n * sizeof(u16));
    // Without a copy the count is sent as 0, so the handler walks no ids but still rebuilds and
    // saves the bouquets.
    PostUpdate(code, reinterpret_cast<uintptr_t>(copy), 0, 0, copy ? n : 0);
}

// Takes the text into the empty buffer; false when the buffer is full, the text empty or
// memory missing.
bool FillExtEventBuffer(u32 word3, u32 word4, u32 size, const void* data) {
    ORXOS_MutexGuard guard(ExtEventLock());
    const u16 length = static_cast<u16>(size > 0xFFFFu ? 0xFFFFu : size);
    // A text that is still held is not overwritten; the newcomer is refused until the buffer has
    // been freed.
    if (gstExtEventBuffer.pu1Text || !data || length == 0) return false;
    u8* text = static_cast<u8*>(ORXAPP_MemAlloc(length));
    if (!text) return false;
    memcpy(text, data, length);
    // Both words are cut to 16 bits. The order is crossed: the fourth argument goes to ui2Word4
    // and the third to ui2ProgNo.
    gstExtEventBuffer = {text, static_cast<u16>(word4), static_cast<u16>(word3), length};
    return true;
}

int TakeExtendedText(u32 word3, u32 word4, u32 size, const void* data) {
    const bool taken = FillExtEventBuffer(word3, word4, size, data);
    // Signalled whether or not the text was taken, so a waiting task is released in both cases.
    // The buffer is filled before this, so a woken task can read the new text.
    ORXFUN_ExtEvtMgmtSemphoreSignal();
    const int stopped = static_cast<int>(ORXDBMGR_EITDescRequestStop(0));
    // No notice goes out for a refused text, and the caller gets the result of the stop request
    // instead.
    if (!taken) return stopped;
    APPLCOM_Msg msg = Notice(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_DB);
    msg.data0 = kEpgExtendedText;
    msg.aux = static_cast<u16>(word3);
    return APPLCOM_SendMsgToUserProcess(&msg);
}

bool PlaybackOrTimeshift() { return ORXAPP_PvrIsPlaying() != 0 || ORXAPP_PvrIsTimeshifting() != 0; }

// Switches to `index` of the current mode; a service that is gone gives the first available.
void SwitchOrFirstAvailable(u16 index) {
    ORXDB_SwitchRequest request;
    memset(&request, 0, sizeof request);
    request.ui4ServiceMode = ORXDB_GetCurrentServiceMode();
    request.ui4SwitchType = ORXDB_SWITCH_SPECIFIC;
    request.ui4AvHandle = gui4AVInstHandle;
    request.ui2ActiveIndex = index;
    // Just ORX_FAIL leads to the second attempt; other results count as handled. The second
    // request differs in its switch type alone, and its result is dropped.
    if (DBIF_SwitchToService(&request) != ORX_FAIL) return;
    request.ui4SwitchType = ORXDB_SWITCH_FIRST_AVAILABLE;
    DBIF_SwitchToService(&request);
}

void RebuildListsKeepingGenre() {
    // The full list comes first. A selected genre is then applied by a second build that passes on
    // the current sort and favourite modes.
    ORXDB_BuildAllList(1);
    const u32 genre = ORXDB_GetCurrentGenreMode();
    if (genre != ORXDB_ALL_GENRES) {
        ORXDB_SetBuildMode(ORXDB_BUILD_BOUQUET, ORXDB_GetCurrentSortMode(), ORXDB_GetCurrentFavMode(), genre);
    }
}

void SaveLaterAndRefresh() {
    ORXFUN_SaveDBForDynamicServiceUpdation();
    ORXGEN_ServiceUpdateUIRefreshHandling();
}

void ServiceListChanged(const APPLCOM_Msg& msg) {
    // With SDT monitoring off, the carrier is scanned again by its transponder index and the steps
    // below are skipped.
    if (!ORXDBIF_IsSDTMonitoringEnabled()) {
        ORXFUN_StartManualScanForGivenCarrierIndex(static_cast<u16>(msg.data1));
        return;
    }
    // A pending save is stopped before the lists change and started again in SaveLaterAndRefresh,
    // so a further change puts the write off.
    ORXGEN_StopFlashWriteTimerForDynamicServiceUpdate();
    RebuildListsKeepingGenre();
    u16 index = ORX_NO_INDEX16;
    // The program number finds the watched service again, because its index may have moved in the
    // rebuilt list. The index starts as ORX_NO_INDEX16 for the case that the lookup sets none.
    ORXDB_GetASLIndexByProgramNumber(&index, DBIF_GetCurrentProgramNumber(), ORXDB_GetCurrentServiceMode());
    // Playback and timeshift are not interrupted by a switch, yet the new lists are still saved
    // and shown.
    if (!PlaybackOrTimeshift()) SwitchOrFirstAvailable(index);
    SaveLaterAndRefresh();
}

void WatchedServiceChanged(const APPLCOM_Msg& msg) {
    ORXGEN_StopFlashWriteTimerForDynamicServiceUpdate();
    if (PlaybackOrTimeshift()) return;
    // The lists are not rebuilt here, so the current index can be used as it stands. Other values
    // of data1 lead to the save and refresh without a switch.
    if (msg.data1 == kRetune) SwitchOrFirstAvailable(ORXDB_GetCurrentWatchingASLIndex());
    SaveLaterAndRefresh();
}

// A download announced by the broadcast: offered to the user, or started at once; the
// parameters are checked by the one entry of every download request.
void DownloadAnnounced(const APPLCOM_Msg& msg) {
    const u32 word = static_cast<u32>(msg.data0);
    // The second byte of the word is the mode. For 0x00640003 it is 0, so the download starts at
    // once with modulation value 3 and PID 0x64; 0x00640103 has mode 1 and goes to the user.
    if (((word >> 8) & 0xFFu) != kAskTheUser) {
        DSMCC_IF_StartForceOTA(static_cast<u32>(msg.data1), static_cast<u32>(msg.data2),
                               ORX_GetQamValueFromStreamValue(word & 0xFFu), (word >> 16) & kPidMask);
        return;
    }
    if (ORXDB_GetUserOTARejectState()) return;
    if (ORXGFX_GetActiveDlgCtrlId(0) != ORXDLG_CONFIRM_BOX) ORXGFX_CloseAllDlgs(hVpHandle, 0, 0);
    // The offer travels as a key press carrying the same three data words, so the key's handler
    // gets the parameters unchanged.
    APPLCOM_Msg offer = Notice(APPLCOM_CLASS_KEY_DOWN, ORX_VK_KEY_SW_UPGRADE, APPLCOM_SRC_RCU);
    offer.data0 = msg.data0;
    offer.data1 = msg.data1;
    offer.data2 = msg.data2;
    APPLCOM_SendMsgToUserProcess(&offer);
}

}  // namespace

extern "C" {

int ORXFUN_DataBaseUserCallBack(u32 instance, u32 event, uintptr_t data, u32 count, u32 word5, u32 word6) {
    switch (event) {
    // For this event the data argument is the transponder index itself, not a pointer.
    case ORXDB_EVENT_CARRIER_STORED: PostScanNotice(instance, ORXFUN_SCAN_NOTICE_CARRIER_DONE, static_cast<u16>(data)); break;
    case ORXDB_EVENT_CARRIER_FAILED: PostScanNotice(instance, ORXFUN_SCAN_NOTICE_CARRIER_FAILED, 0); break;
    // The network filter refused the NIT: the UI task ends the scan as failed.
    case ORXDB_EVENT_SCAN_REFUSED: PostScanNotice(instance, ORXFUN_SCAN_NOTICE_REFUSED, 0); break;
    case ORXDB_EVENT_SERVICES_ADDED:
    case ORXDB_EVENT_SERVICES_REMOVED:
        // Additions and removals share one notice code, since the UI task treats both as a changed
        // list.
        if (ORXFUN_IsAllowDynamicServiceHandlings()) PostUpdate(ORXFUN_DB_NOTICE_SERVICE_LIST, 0, data, 0, 0);
        break;
    case ORXDB_EVENT_PASS_CHANGED:
        if (ORXFUN_IsAllowDynamicServiceHandlings()) {
            // The arguments cross over: word6 lands in data1, where the handler looks for the
            // re-tune value 1, and word5 goes into aux.
            PostUpdate(ORXFUN_DB_NOTICE_WATCHED_SERVICE, 0, word6, 0, static_cast<u16>(word5));
        }
        break;
    // Here word5 becomes data0, the packed PID, mode and modulation, while data and count move to
    // data1 and data2.
    case ORXDB_EVENT_DOWNLOAD: PostUpdate(ORXFUN_DB_NOTICE_DOWNLOAD, word5, data, count, 0); break;
    case ORXDB_EVENT_BOUQUETS_CHANGED:
    // The event number is passed on as the notice code, so the bouquet events and the
    // ORXFUN_DB_NOTICE_BOUQUETS codes must keep equal values.
    case ORXDB_EVENT_BOUQUETS_DELETED: PostBouquetNotice(event, data, count); break;
    case kDbEventOtherChange:
        if (ORXFUN_IsAllowDynamicServiceHandlings()) PostUpdate(ORXFUN_DB_NOTICE_OTHER_CHANGE, 0, 0, 0, 0);
        break;
    default: break;   // 3, 4, 7, 8, 9, 11 and 14 ask nothing of the application
    }
    return 0;
}

int ORXFUN_DB_EpgUserCallBack(u32 /*instance*/, u32 event, u32 word3, u32 word4, u32 size, const void* data) {
    if (event >= 1 && event <= 3) {
        APPLCOM_Msg msg = Notice(APPLCOM_CLASS_NOTIFY, 0, APPLCOM_SRC_DB);
        msg.data0 = event;
        msg.aux = static_cast<u16>(word3);
        return APPLCOM_SendMsgToUserProcess(&msg);
    }
    if (event == kEpgExtendedText) return TakeExtendedText(word3, word4, size, data);
    if (event == kEpgDescriptionDone) return static_cast<int>(ORXDBMGR_EITDescRequestStop(0));
    return ORXFUN_EPG_UNKNOWN_EVENT;
}

void ORXFUN_DynamicServiceUpdateHandling(const APPLCOM_Msg* msg) {
    if (!msg || msg->source != APPLCOM_SRC_DB) return;
    switch (msg->code) {
    case ORXFUN_DB_NOTICE_SERVICE_LIST:
    case ORXDB_EVENT_SERVICES_REMOVED: ServiceListChanged(*msg); break;
    case ORXFUN_DB_NOTICE_WATCHED_SERVICE: WatchedServiceChanged(*msg); break;
    case ORXFUN_DB_NOTICE_DOWNLOAD: DownloadAnnounced(*msg); break;
    // The bouquet codes also end here without effect; ORXFUN_DynamicBatUpdateHandling deals with
    // them.
    default: break;
    }
}

void ORXFUN_DynamicBatUpdateHandling(const APPLCOM_Msg* msg) {
    if (!msg || (msg->code != ORXFUN_DB_NOTICE_BOUQUETS_CHANGED && msg->code != ORXFUN_DB_NOTICE_BOUQUETS_DELETED)) return;
    const u16* ids = reinterpret_cast<const u16*>(msg->data0);
    // A null list or a count of 0 skips the loop, and the rebuild and save below still run.
    for (u16 i = 0; ids && i < msg->aux; ++i) {
        if (msg->code == ORXFUN_DB_NOTICE_BOUQUETS_CHANGED) ORXDB_UpdateBATDataPartition(gi4OpenHandl, ids[i]);
        else ORXDBDeleteBATInfoFromPartition(gi4OpenHandl, ids[i]);
    }
    // The end of a scan builds the bouquets anew.
    if (ORXGFX_GetActiveDlgCtrlId(0) != ORXDLG_AUTO_SCAN) ORXDB_BuildBAT();
    ORXFUN_SaveDBForDynamicBatUpdation();
    ORXDBIF_SaveDBCntrlInfoInNvm();
}

u32 ORXFUN_IsAllowDynamicServiceHandlings(void) {
    // The check looks at the top dialog alone, so a scan screen covered by another dialog does not
    // hold updates back.
    const u32 top = ORXGFX_GetActiveDlgCtrlId(0);
    return top != ORXDLG_MANUAL_SCAN && top != ORXDLG_AUTO_SCAN;
}

void ORXFUN_SaveDBForDynamicServiceUpdation(void) {
    // The marker is set before the timer starts, so it is in place whenever the timer runs out.
    ORXGEN_SetFlashWriteMarkerForDynamicUpdationChange(1);
    ORXGEN_StartFlashWriteTimerForDynamicServiceUpdate();
}

void ORXFUN_SaveDBForDynamicBatUpdation(void) {
    // Collection is halted and given time to settle first, so that the bouquet data does not
    // change while it is being written.
    ORXDBIF_DBStop(gi4OpenHandl, 1);
    ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(kBatSaveWaitMs));
    ORXDBIF_SaveBATInfoInNvm();
    ORXDB_ServiceInfo watched;
    memset(&watched, 0, sizeof watched);
    // The restart needs the PMT PID and transponder index of the watched service. When these
    // cannot be read, the function returns with the collection still stopped.
    if (ORXFUN_GetCurrentServiceInfo(&watched) != ORX_OK) return;
    ORXDBIF_DBStart(gi4OpenHandl, watched.ui2PmtPid, watched.ui2TpIndex, 1);
}

int ORXFUN_DeleteAllChannels(u32 withMessage) {
    if (withMessage == 1) {
        ORXGENUI_DrawDeleteAllDialogsMessage();
        // Decoding stops before the service records it relies on are deleted below.
        ORXFUN_StopServiceDecoding(gi4OpenHandl);
    }
    ORXWKTMR_DeleteAllWkTmr();
    ORXDBMGF_ResetUserDB();
    ORXDB_ResetBouquetNavInfo();
    ORXDB_TermAllBATInDB();
    // Saved last, so that the stored control list reflects the deletions above.
    return ORXDBIF_SaveDBCntrlInfoInNvm();
}

void ORXFUN_CreateExtEvtMgmtSemphore(void) {
    // The count starts at 0, so a wait blocks until a text has been handled. Before creation,
    // signal and wait both return at once.
    if (!gsemExtEvtCollMgmt) gsemExtEvtCollMgmt = ORXOS_CreateSemaphore(0, 0);
}

void ORXFUN_ExtEvtMgmtSemphoreSignal(void) {
    if (gsemExtEvtCollMgmt) ORXOS_SemaphoreSignal(gsemExtEvtCollMgmt);
}

void ORXFUN_ExtEvtMgmtSemphoreWait(void) {
    if (gsemExtEvtCollMgmt) ORXOS_Semaphorewait(gsemExtEvtCollMgmt);
}

void ORXFUN_FillExtEvtGlobalMemory(const ORXEIT_EventInfo* event) {
    if (!event || !event->pu1ExtText || event->ui2ExtLength == 0) return;
    ORXOS_MutexGuard guard(ExtEventLock());
    if (gstExtEventBuffer.pu1Text) return;
    u8* text = static_cast<u8*>(ORXAPP_MemAlloc(event->ui2ExtLength));
    if (!text) return;
    memcpy(text, event->pu1ExtText, event->ui2ExtLength);
    // This path has no callback words to keep, so both are 0, and it neither signals the semaphore
    // nor posts a notice.
    gstExtEventBuffer = {text, 0, 0, event->ui2ExtLength};
}

void ORXFUN_FreeExtEvtGlobalMemory(void) {
    ORXOS_MutexGuard guard(ExtEventLock());
    ORXAPP_MemFree(gstExtEventBuffer.pu1Text);
    // Pointer and length are reset under the same lock as the release, so the getters cannot see a
    // freed text. This is also what lets the next text in.
    gstExtEventBuffer = {nullptr, 0, 0, 0};
}

const u8* ORXFUN_GetExtEvtInfo(void) {
    ORXOS_MutexGuard guard(ExtEventLock());
    // The lock covers the reading of the pointer, not the use of the text. The caller gets no copy
    // and must be done with it before the buffer is freed.
    return gstExtEventBuffer.pu1Text;
}

u16 ORXFUN_GetExtEvtInfoLength(void) {
    ORXOS_MutexGuard guard(ExtEventLock());
    // Belongs to the pointer from ORXFUN_GetExtEvtInfo as long as the buffer is not freed and
    // refilled between the two calls.
    return gstExtEventBuffer.ui2Length;
}

}  // extern "C"
