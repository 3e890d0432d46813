// OTA detection over DSM-CC: the DSI request on the OTA PID, its deliveries, the version
// comparison and the start-up check.
#include "update/dsmcc_detector.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "app/app_timescale.h"
#include "app/forced_download.h"
#include "app/scan_control.h"
#include "app/screen_ops.h"
#include "app/ui_service_lists.h"
#include "db/db_manager.h"
#include "db/flash_lists.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/chipsim/hi_loader.h"
#include "platform/hal/table_kinds.h"
#include "platform/os/queue.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"

// Working state of one detection: the box's words, the filter bytes, the section buffer and the
// words staged by the parser. Staged words become visible to others only when ExamineDelivery
// copies them to stGlobalStreamVersion.
DSMCC_DetectorState gstDSMCCInfo;
DSMCC_VersionInfo stGlobalBoxVersion;
// Guarded by stSemaphoreLock. All zero means nothing is announced: CompareVersions then answers
// DSMCC_OTA_NOT_APPLICABLE and DSMCC_GetAnnouncedVersion returns 0.
DSMCC_VersionInfo stGlobalStreamVersion;
// Used twice: as the request's own time-out and, with a margin added, as the bound of each wait
// for a delivery.
u32 u32PTITimeOut = DSMCC_PTI_TIMEOUT_MS;

namespace {

// Lock of the published versions; null until DSMCC_Init, and the lock helpers do nothing on null.
ORXOS_Semaphore* stSemaphoreLock = nullptr;
// Counts deliveries: it starts at 0 and the callback signals it. Atomic because the callback loads
// it while DSMCC_PTI_InitDownloadMessages may swap it.
std::atomic<ORXOS_Semaphore*> ptiSemaphoreLock{nullptr};
// The last complete array delivered and not yet taken: the callback puts, the detection takes.
std::atomic<ORXTABLE_SectionArray*> gpstDSMCCSect{nullptr};
u32 DSMCCClientID = ORXTABLE_NO_ID;
u32 DSMCCRequestId = ORXTABLE_NO_ID;
// 1 while DSMCCRequestId names a created request, so that DSMCC_PTI_ClearPidFilter does not stop
// and delete one that is not there.
u8 u8IsPIDSet = 0;

const u8 kFilterMatch[DSMCC_FILTER_BYTES] = {0x3B, 0, 0, 0, 0, 0, 0x11, 0x03, 0x10, 0x06, 0, 0};
const u8 kFilterMask[DSMCC_FILTER_BYTES] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF};
const u32 kNoSignalParam = 0xFF;
const u32 kDeliveries = 2;
const u32 kSignalTestControl = 60;   // the signal level screen's control
const u32 kManualScanControl = 48;
const u32 kSoftwareOui = 0x515A;
const u32 kPowerStandby = 1;

// The box's words of the module from the loader's box information and the download number.
void FillBoxWords(const HiSi_LdrStbInfo& info) {
    DSMCC_VersionInfo& box = gstDSMCCInfo.stBoxWords;
    // u16HWVersion is not filled below and stays 0, so only a stream that announces hardware
    // version 0 can match these words.
    memset(&box, 0, sizeof(box));
    const u32 download = ORX_GetSTBDownloadNumber();
    box.u32OUIId = info.ui4ManufacturerId;
    box.stHWInfo.u16HWModel = (u16)info.ui4HardwareVersion;
    box.stSWInfo.u16SWVersion = (u16)download;
    box.u32DownloadId = download;
    // The low half of the number: 0x12345 gives 0x2345, while u32DownloadId keeps the whole value.
    box.u32DownloadIdLow = download & 0xFFFFu;
}

void SetSectionFilter() {
    memcpy(gstDSMCCInfo.au1Match, kFilterMatch, sizeof(kFilterMatch));
    memcpy(gstDSMCCInfo.au1Mask, kFilterMask, sizeof(kFilterMask));
}

// Null is accepted because taking from an empty gpstDSMCCSect slot yields null.
void FreeArray(ORXTABLE_SectionArray* sections) {
    if (sections) ORXDMXIF_TableFreeBuffer(sections);
}

// The section length plus its 3 header bytes, cut to the buffer.
u32 CopyFirstSection(const ORXTABLE_SectionArray* sections) {
    const u8* s = sections->ppu1Sections[0];
    // The length is 12 bits over two bytes: 0xB1, 0x2C gives 0x12C = 300, so 303 bytes with the
    // header.
    u32 n = ((((u32)s[1] & 0x0F) << 8) | s[2]) + 3;
    if (n > DSMCC_SECTION_BUFFER_SIZE) n = DSMCC_SECTION_BUFFER_SIZE;
    // Clears the whole buffer, so a short section is not followed by the tail of a longer earlier
    // one.
    memset(gstDSMCCInfo.pu1SectionBuffer, 0, DSMCC_SECTION_BUFFER_SIZE);
    memcpy(gstDSMCCInfo.pu1SectionBuffer, s, n);
    return n;
}

// One delivery taken: a DSI of the array's first section parsed, the stream words published
// on a hardware match, the array freed.
void ExamineDelivery() {
    // The exchange passes ownership to this function and empties the slot, so the callback can
    // store the next array while this one is examined.
    ORXTABLE_SectionArray* sections = gpstDSMCCSect.exchange(nullptr);
    if (!sections) return;
    if (sections->ui4Count > 0 && sections->ppu1Sections[0] && gstDSMCCInfo.pu1SectionBuffer) {
        const u32 n = CopyFirstSection(sections);
        // The order matters: u8HWMatch is read only after DSMCC_ParseDSI has updated it, and a
        // section of another table is not parsed at all.
        if (DSMCC_IsTableRequired(gstDSMCCInfo.pu1SectionBuffer, n) &&
            DSMCC_ParseDSI(gstDSMCCInfo.pu1SectionBuffer, n) == DSMCC_OK && gstDSMCCInfo.u8HWMatch) {
            DSMCC_LockSemaphore(stSemaphoreLock);
            // Copied under the lock because readers look at several fields that must belong to the
            // same announcement.
            stGlobalStreamVersion = gstDSMCCInfo.stStagedStream;
            DSMCC_UnLockSemaphore(stSemaphoreLock);
        }
    }
    FreeArray(sections);
}

// After the stop: signals the request left behind and an array not taken would answer the
// next detection at once with an old delivery.
void DrainDeliveries() {
    // Each successful poll takes one pending signal without waiting; the loop ends at the first
    // poll that finds none. The semaphore is still null on the first initialisation.
    ORXOS_Semaphore* sem = ptiSemaphoreLock.load();
    while (sem && ORXOS_SemaphorewaitTimeout(sem, ORXOS_POLL) == 0) {
    }
    FreeArray(gpstDSMCCSect.exchange(nullptr));
}

// The deadline of one wait: the request's time-out plus the margin, never past `overall`.
const ORXOS_Ticks* WaitDeadline(ORXOS_Ticks* deadline, const ORXOS_Ticks* overall) {
    // The margin lets the request's own time-out run out before this wait does.
    ORXOS_DeadlineInMs(deadline, ORXAPP_ScaledMs(u32PTITimeOut + DSMCC_DELIVERY_MARGIN_MS));
    if (overall && ORXOS_CheckTimeAfter(*deadline, *overall)) *deadline = *overall;
    return deadline;
}

// Takes no lock itself; DSMCC_GetOTAStatus calls it with the lock held.
void TraceVersion(const char* name, const DSMCC_VersionInfo& v) {
    TRACE_Print("%s.stHWInfo.u16HWModel = %d\n", name, (int)v.stHWInfo.u16HWModel);
    TRACE_Print("%s.stHWInfo.u16HWVersion = %d\n", name, (int)v.stHWInfo.u16HWVersion);
    TRACE_Print("%s.stSWInfo.u16SWVersion = %d\n", name, (int)v.stSWInfo.u16SWVersion);
    TRACE_Print("%s.u32OUIId = %d\n", name, (int)v.u32OUIId);
}

// Model in the low half, version in the high half: model 5, version 2 gives 0x00020005, so one
// comparison covers both.
u32 HardwareUnit(const DSMCC_HWInfo& hw) { return (u32)hw.u16HWModel | ((u32)hw.u16HWVersion << 16); }

// The answer describes the stream relative to the box. With the same hardware and OUI and box
// software 120, a stream with 130 is NEWER, 110 is OLDER and 120 is EQUAL.
u32 CompareVersions(const DSMCC_VersionInfo& box, const DSMCC_VersionInfo& stream) {
    // The zero checks catch the cleared stream words, which would otherwise match a box whose own
    // words are zero.
    if (HardwareUnit(stream.stHWInfo) != HardwareUnit(box.stHWInfo) || stream.u32OUIId == 0 ||
        stream.stSWInfo.u16SWVersion == 0) {
        return DSMCC_OTA_NOT_APPLICABLE;
    }
    if (stream.u32OUIId != box.u32OUIId) return DSMCC_OTA_NOT_APPLICABLE;
    if (stream.stSWInfo.u16SWVersion == box.stSWInfo.u16SWVersion) return DSMCC_OTA_EQUAL;
    return stream.stSWInfo.u16SWVersion < box.stSWInfo.u16SWVersion ? DSMCC_OTA_OLDER : DSMCC_OTA_NEWER;
}

// The no-loop guard: this box asked for the announced version before and still runs an
// older one, so the loader did not install it; asking again would restart the box at every
// start for ever.
bool AlreadyRequested(u32 announced) {
    u32 requested = 0;
    // A failed read counts as not requested, so the software is still offered.
    if (HI_LOADER_ReadRequestedVersion(&requested) != 0 || requested != announced) return false;
    // With 120 requested and the box at 100, an announced 120 is held back but 130 is offered,
    // since it differs from the request.
    return gstDSMCCInfo.stBoxWords.stSWInfo.u16SWVersion < announced;
}

// The download of the start-up check and of the standby callback: the fixed OTA carrier.
i32 ForceOnOtaCarrier() {
    return DSMCC_IF_StartForceOTA(ORXFUN_GetOTAFrequency(), ORXFUN_GetOTASymbolRate(), ORXFUN_GetOTAModulation(),
                                  ORXDVBCFUN_DefaultHomeOTAPID());
}

void OfferNewerSoftware() {
    const u32 announced = DSMCC_GetAnnouncedVersion();
    if (AlreadyRequested(announced)) {
        ORX_TRACE_INFO("software %u was requested before and is not installed: not requested again\n", announced);
        return;
    }
    ORX_TRACE_INFO("software %u announced: message %u\n", announced, (unsigned)ORXSTR_NEW_SOFTWARE_FOUND);
    ORXAPP_GDI_ErasePleaseWaitGDI();
    ORXGENUI_DrawGDIMessage(ORXSTR_NEW_SOFTWARE_FOUND);
    ForceOnOtaCarrier();
}

}  // namespace

extern "C" {

// Must succeed before a detection can run. A repeated call keeps the lock and the section buffer
// but replaces the client, the delivery semaphore and the request.
u32 DSMCC_Init(void) {
    HiSi_LdrStbInfo info;
    memset(&info, 0, sizeof(info));
    // On failure the box's OUI stays 0. CompareVersions accepts only a non-zero stream OUI equal
    // to the box's, so no software is offered.
    if (HI_LOADER_ReadSTBInfo(&info) != 0) memset(&info, 0, sizeof(info));
    if (!stSemaphoreLock) DSMCC_CreateSemaphoreLock(&stSemaphoreLock);
    gstDSMCCInfo.u16OTAPid = ORXFUN_GetDefaultOTAPID();
    FillBoxWords(info);
    memset(&stGlobalStreamVersion, 0, sizeof(stGlobalStreamVersion));
    stGlobalBoxVersion = gstDSMCCInfo.stBoxWords;
    // Comes before DSMCC_PTI_SetPidFilter, which refuses to create a request without a registered
    // client.
    if (DSMCC_PTI_InitDownloadMessages() != DSMCC_OK) return DSMCC_REFUSED;
    if (!gstDSMCCInfo.pu1SectionBuffer) gstDSMCCInfo.pu1SectionBuffer = (u8*)malloc(DSMCC_SECTION_BUFFER_SIZE);
    if (!gstDSMCCInfo.pu1SectionBuffer) return DSMCC_REFUSED;
    SetSectionFilter();
    // This creates the request but does not start it; DSMCC_OTADetectionUntil does that.
    return DSMCC_PTI_SetPidFilter(gstDSMCCInfo.u16OTAPid);
}

// Leaves a registered client but no request, so DSMCC_PTI_SetPidFilter must follow before the next
// detection.
u32 DSMCC_PTI_InitDownloadMessages(void) {
    // A new client and semaphore replace the old ones, which are released first: the
    // configuration menu asks for them again at each search.
    if (DSMCCClientID != ORXTABLE_NO_ID) {
        // The client goes before its semaphore is deleted, because its callback signals whatever
        // semaphore ptiSemaphoreLock holds.
        ORXDMXIF_TableClientUnRegister(DSMCCClientID);
        DSMCCClientID = ORXTABLE_NO_ID;
        DSMCCRequestId = ORXTABLE_NO_ID;
        u8IsPIDSet = 0;
    }
    DrainDeliveries();
    // The new semaphore is put in place before the old one is deleted, so ptiSemaphoreLock does
    // not go on naming a deleted one.
    if (ORXOS_Semaphore* old = ptiSemaphoreLock.exchange(ORXOS_CreateSemaphore(0, 0))) ORXOS_SemaphoreDelete(old);
    u32 client = ORXTABLE_NO_ID;
    if (ORXDMXIF_TableClientRegister(&client, ORXDSMCCSecMgr_CallBack) != 0) return DSMCC_REFUSED;
    DSMCCClientID = client;
    return DSMCC_OK;
}

u32 DSMCC_PTI_SetPidFilter(u16 pid) {
    if (DSMCCClientID == ORXTABLE_NO_ID) return DSMCC_REFUSED;
    ORXTABLE_RequestParams params;
    memset(&params, 0, sizeof(params));
    params.i4Demux = 0;
    params.i4Kind = ORXTABLE_DSMCC_DOWNLOAD;
    // A PID has 13 bits, so it fits the signed field without turning negative.
    params.i2Pid = (i16)pid;
    params.ui4TimeoutMs = ORXAPP_ScaledMs(u32PTITimeOut);
    // Repeating, because a detection waits for kDeliveries deliveries from a single start.
    params.ui4Mode = ORXTABLE_MODE_WHOLE_REPEAT;
    u32 request = ORXTABLE_NO_ID;
    if (ORXDMXIF_TableRequestCreate(DSMCCClientID, &params, 0, &request) != 0) return DSMCC_REFUSED;
    // Overwrites the id of an earlier request. To change the PID, call DSMCC_PTI_ClearPidFilter
    // first, since it deletes by this id.
    DSMCCRequestId = request;
    u8IsPIDSet = 1;
    return DSMCC_OK;
}

// Without a request it only drains and reports success. Otherwise it returns the result of the
// delete, and the request is forgotten even when that fails.
u32 DSMCC_PTI_ClearPidFilter(void) {
    if (!u8IsPIDSet) {
        DrainDeliveries();
        return DSMCC_OK;
    }
    ORXDMXIF_TableRequestStop(DSMCCClientID, DSMCCRequestId);
    const u32 rc = ORXDMXIF_TableRequestDelete(DSMCCClientID, DSMCCRequestId);
    DSMCCRequestId = ORXTABLE_NO_ID;
    u8IsPIDSet = 0;
    DrainDeliveries();
    return rc;
}

// Stores the PID and forgets the old announcement, but leaves an existing request on its old PID
// until the filter is cleared and set again.
void DSMCC_SetOTAPID(u16 pid) {
    gstDSMCCInfo.u16OTAPid = pid;
    DSMCC_LockSemaphore(stSemaphoreLock);
    memset(&stGlobalStreamVersion, 0, sizeof(stGlobalStreamVersion));
    DSMCC_UnLockSemaphore(stSemaphoreLock);
}

// Copies at most DSMCC_FILTER_BYTES; with a larger count the rest of the caller's arrays stays
// untouched. Either pointer may be null.
void ORX_GetDSMCC_FltrBytes(u8* match, u8* mask, u32 count) {
    const u32 n = count < DSMCC_FILTER_BYTES ? count : DSMCC_FILTER_BYTES;
    if (match) memcpy(match, gstDSMCCInfo.au1Match, n);
    if (mask) memcpy(mask, gstDSMCCInfo.au1Mask, n);
}

// Owns the array it is given: each path either frees it or stores it for ExamineDelivery.
void ORXDSMCCSecMgr_CallBack(u32 /*client*/, u32 /*request*/, u32 status, u32 userParam,
                             ORXTABLE_SectionArray* sections, u32 kind) {
    // Only the low byte counts. Such a delivery gives no signal, so a waiting detection goes on
    // waiting.
    if ((userParam & 0xFFu) == kNoSignalParam) {
        FreeArray(sections);
        return;
    }
    ORX_TRACE_INFO("DSI request delivery: status %u\n", status);
    if (status == ORXTABLE_COMPLETE && kind == ORXTABLE_DSMCC_DOWNLOAD) {
        // A repeating request may deliver again before the detection took the last array.
        FreeArray(gpstDSMCCSect.exchange(sections));
    } else {
        // A failed delivery still signals below: the detection wakes, finds the slot empty and has
        // used up one of its deliveries.
        FreeArray(sections);
    }
    // Signalled after the array is stored; the other way round, the detection could wake and find
    // nothing to take.
    if (ORXOS_Semaphore* sem = ptiSemaphoreLock.load()) ORXOS_SemaphoreSignal(sem);
}

// The return value tells only whether the request started and stopped. What was found is in
// stGlobalStreamVersion, which keeps its earlier content when no delivery matches.
u32 DSMCC_OTADetectionUntil(const ORXOS_Ticks* overall) {
    DrainDeliveries();
    const u32 started = ORXDMXIF_TableRequestStart(DSMCCClientID, DSMCCRequestId);
    if (started != 0) return started;
    for (u32 i = 0; i < kDeliveries; ++i) {
        ORXOS_Ticks deadline = 0;
        ORXOS_Semaphore* sem = ptiSemaphoreLock.load();
        // Each wait gets a fresh deadline capped by `overall`. A missed delivery ends the loop, so
        // a silent PID costs one wait and not two.
        if (!sem || ORXOS_SemaphorewaitTimeout(sem, WaitDeadline(&deadline, overall)) != 0) {
            ORX_TRACE_ERR("no delivery of the DSI request within its bound\n");
            break;
        }
        ExamineDelivery();
    }
    // Stopped before draining, so that the drain is not followed by further repeats of the
    // request.
    const u32 rc = ORXDMXIF_TableRequestStop(DSMCCClientID, DSMCCRequestId);
    DrainDeliveries();
    return rc;
}

u32 DSMCC_OTADetectionFunction(void) { return DSMCC_OTADetectionUntil(nullptr); }

// Runs the parser on a context filled from the shared state. The staged words and the match flag
// are written back whatever the result, so a caller checks the result before publishing them.
u32 DSMCC_ParseDSI(const u8* section, u32 size) {
    DSMCC_ParseContext ctx;
    ctx.stBox = gstDSMCCInfo.stBoxWords;
    ctx.stStaged = gstDSMCCInfo.stStagedStream;
    ctx.u8HWMatch = gstDSMCCInfo.u8HWMatch;
    const u32 rc = DSMCC_ParseDSIWith(&ctx, section, size);
    gstDSMCCInfo.stStagedStream = ctx.stStaged;
    gstDSMCCInfo.u8HWMatch = ctx.u8HWMatch;
    return rc;
}

// One lock covers the traces and the comparison, so the traced words are the ones compared.
u32 DSMCC_GetOTAStatus(void) {
    DSMCC_LockSemaphore(stSemaphoreLock);
    TraceVersion("stGlobalStreamVersion", stGlobalStreamVersion);
    TraceVersion("stGlobalBoxVersion", stGlobalBoxVersion);
    const u32 state = CompareVersions(stGlobalBoxVersion, stGlobalStreamVersion);
    DSMCC_UnLockSemaphore(stSemaphoreLock);
    return state;
}

u32 DSMCC_GetAnnouncedVersion(void) {
    DSMCC_LockSemaphore(stSemaphoreLock);
    const u32 version = stGlobalStreamVersion.u32OUIId != 0 ? stGlobalStreamVersion.stSWInfo.u16SWVersion : 0u;
    DSMCC_UnLockSemaphore(stSemaphoreLock);
    return version;
}

// boundMs runs from here and limits the detection only. Without a signal the detection is skipped,
// and both ways end in DSMCC_StartCollection.
u32 DSMCC_IF_StartOTASearch(u32 boundMs) {
    ORXOS_Ticks overall = 0;
    ORXOS_DeadlineInMs(&overall, boundMs);
    TRACE_Print("*************** DSMCC OTA search ***************\n");
    if (ORXFUN_IsSignalAvailableForOTA() != 1) return DSMCC_StartCollection();
    TRACE_Print("*************** DSMCC OTA detection ***************\n");
    DSMCC_OTADetectionUntil(&overall);
    const u32 state = DSMCC_GetOTAStatus();
    TRACE_Print(" enOtaState = %d\n", (int)state);
    if (state == DSMCC_OTA_NEWER) OfferNewerSoftware();
    return DSMCC_StartCollection();
}

// ---- dormant operations ----

u32 DSMCCIF_StandbyOTACallBack(void) {
    // Returns the power state when the box is not in standby, 1 when the database is empty, and
    // otherwise the result of the forced download.
    const u32 power = ORXAPP_UBGetBoxPowerOnStat();
    if (power != kPowerStandby) return power;
    if (ORXFUN_IsDataBaseEmpty()) return 1;
    // The flag is set and saved before the download is asked for, because that request restarts
    // the box.
    ORXAPP_UBSetStandbyOTAState(1);
    ORXDBIF_SaveDBUserInfoInNvm();
    return (u32)ForceOnOtaCarrier();
}

u32 ORXDSMCC_IF_OTACallBack(void) {
    if (ORXDSMCC_IF_IsBoxStandBy()) ORXDSMCC_IF_StartOTADownLoad();
    return 0;
}

i32 ORXDSMCC_IF_StartOTADownLoad(void) { return ForceOnOtaCarrier(); }
u32 ORXDSMCC_IF_IsBoxStandBy(void) { return ORXAPP_UBGetBoxPowerOnStat() == kPowerStandby; }
u32 ORXDSMCC_IF_IsScanInprogress(void) { return ORXAPP_IsScanMenuActive(); }

// Wider than ORXDSMCC_IF_IsScanInprogress: the signal level and manual scan controls count as a
// scan too.
u32 TB_IsNITScanInprogress(void) {
    const u32 active = ORXGFX_GetActiveDlgCtrlId(0);
    return ORXAPP_IsScanMenuActive() || active == kSignalTestControl || active == kManualScanControl;
}

u32 Orvex_GetSoftwareOUIID(void) { return kSoftwareOui; }

// Expects the tag at byte 0 and the length at byte 1. A length of 4 reports 6 bytes in all, and
// `length` is set even when an empty descriptor is refused.
u32 DSMCC_CarouselDescriptor(const u8* descriptor, u32* length) {
    const u32 n = (u32)descriptor[1] + 2;
    if (length) *length = n;
    if (descriptor[1] == 0) return DSMCC_REFUSED;
    if (descriptor[0] == 8 && gstDSMCCInfo.u8HWMatch) {
        // Big-endian: bytes 00 01 02 03 give 0x00010203.
        gstDSMCCInfo.stStagedStream.u32DownloadIdLow = ((u32)descriptor[2] << 24) | ((u32)descriptor[3] << 16) |
                                                       ((u32)descriptor[4] << 8) | descriptor[5];
    }
    return DSMCC_OK;
}

// Unlike DSMCC_CarouselDescriptor, it takes the payload itself: the value starts at byte 0, with
// no tag or length before it.
u32 DSMCC_GroupLinkDescriptor(const u8* descriptor) {
    if (gstDSMCCInfo.u8HWMatch) {
        gstDSMCCInfo.stStagedStream.u32DownloadIdLow = ((u32)descriptor[0] << 24) | ((u32)descriptor[1] << 16) |
                                                       ((u32)descriptor[2] << 8) | descriptor[3];
    }
    return DSMCC_OK;
}

// DSMCC_CreatePTITask returns 0, so this answers DSMCC_OK.
u32 DSMCC_StartCollection(void) { return DSMCC_CreatePTITask() != 0 ? DSMCC_REFUSED : DSMCC_OK; }
u32 DSMCC_CreatePTITask(void) { return 0; }
u32 DSMCC_PTI_SetSectionFilter(void) { return 0; }
u32 DSMCC_PTI_SignalWaitBuffer(void) { return 0; }
u32 DSMCC_PTI_ReadSection(void) { return 0; }
u32 DSMCC_PTI_FlushBuffer(void) { return 0; }
void DSMCC_TaskCreate(void) {}
void DSMCC_MessageCreate(void) {}
void DSMCC_MessageDelete(void) {}
void DSMCC_MessageClaim(void) {}
void DSMCC_MessageRelease(void) {}
void DSMCC_MessageReceive(void) {}
int DSMCC_MessageSend(ORXOS_MsgQueue* queue, const void* message) { return ORXOS_MessageSend(queue, message); }
int DSMCC_TaskDelete(ORXOS_TaskHandle task) { return ORXOS_TaskDelete(task); }
// Converts seconds to ticks: at 100 ticks per second, 3 seconds are 300 ticks.
void DSMCC_TaskDelay(u32 seconds) { ORXOS_TaskDelay(ORXOS_GetTicksPerSecond() * seconds); }
void* DSMCC_AllocateMemory(u32 size) { return malloc(size); }
void DSMCC_DeallocateMemory(void* block) { free(block); }

void DSMCC_Memcpy(void* to, const void* from, u32 n) {
    if (to && from && n) memcpy(to, from, n);
}

void DSMCC_Memset(void* to, u8 value, u32 n) {
    if (to && n) memset(to, value, n);
}

// Starts with a count of 1, a free lock, unlike the delivery semaphore, which starts at 0.
u32 DSMCC_CreateSemaphoreLock(ORXOS_Semaphore** out) {
    if (!out) return DSMCC_REFUSED;
    *out = ORXOS_CreateSemaphore(1, 0);
    return *out ? DSMCC_OK : DSMCC_REFUSED;
}

// Not recursive: with a count of 1, a thread that locks twice waits for itself. Code holding the
// lock must not call DSMCC_GetOTAStatus or DSMCC_GetAnnouncedVersion.
void DSMCC_LockSemaphore(ORXOS_Semaphore* sem) {
    if (sem) ORXOS_Semaphorewait(sem);
}

void DSMCC_UnLockSemaphore(ORXOS_Semaphore* sem) {
    if (sem) ORXOS_SemaphoreSignal(sem);
}

void DSMCC_DeleteSemaphoreLock(ORXOS_Semaphore* sem) {
    if (sem) ORXOS_SemaphoreDelete(sem);
}

}  // extern "C"
