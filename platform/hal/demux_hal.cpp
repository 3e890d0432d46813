// Demux adaptation over the chip's demux driver, and the section-receive task.
#include "platform/hal/demux_hal.h"

#include <string.h>

#include "platform/chipsim/hi_unf_dmx.h"
#include "platform/hal/table_kinds.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"
// Upward by design: the section-receive task asks the demux manager for a channel's index.
#include "si/demux_manager.h"

namespace {

// Maps the slot and filter calls of the demux layer onto driver channels and filters, and runs the
// task that delivers received sections. The task waits for channels with data, acquires a batch
// from each, and passes the sections one by one to the callback of module 0 along with the
// channel's index from the demux manager. Channels can be closed while a batch is in hand, so the
// open state is checked again before each section and before the release. DmxHalInit has to come
// first, as it starts the driver and creates the lock and the task.
DmxHal_SectionCallback gapfSectionCallback[DMXHAL_MODULE_COUNT];
ORXOS_Semaphore* gpstSectionLock = nullptr;
ORXOS_Mutex* gpstSectionMutex = nullptr;
ORXOS_TaskHandle ghSectionReceiveTask = nullptr;

u32 DriverResult(HI_S32 rc) { return rc == HI_SUCCESS ? 0u : 1u; }

// A failed status read counts as closed, so a destroyed or unknown handle is treated like a closed
// channel.
bool ChannelIsOpen(u32 channelHandle) {
    HI_UNF_DMX_CHAN_STATUS_S status;
    return HI_UNF_DMX_GetChannelStatus(channelHandle, &status) == HI_SUCCESS &&
           status.enChanStatus != HI_UNF_DMX_CHAN_CLOSE;
}

// The semaphore starts at 1 and so admits one holder; it is taken before the mutex, and
// UnlockSection gives the two back in reverse order.
void LockSection() {
    ORXOS_Semaphorewait(gpstSectionLock);
    ORXOS_MutexLock(gpstSectionMutex);
}

void UnlockSection() {
    ORXOS_MutexUnLock(gpstSectionMutex);
    ORXOS_SemaphoreSignal(gpstSectionLock);
}

// One section of a batch. The PAT channel closes on its first section, before the section
// goes up, so one PAT section arrives per opening of the channel. Event-information sections
// go up like every other section: the event guide and the banner live on them.
// Returns false when the channel is no longer open (the rest of the batch is dropped).
bool HandOverSection(u32 channelHandle, const HI_UNF_DMX_DATA_S& section) {
    if (!ChannelIsOpen(channelHandle)) return false;
    // An empty section is passed over before its first byte is read below, and the batch goes on.
    if (section.u32Size == 0) return true;
    // The first byte of a section is its table id, and 0x00 is the PAT. Closing before the
    // callback lets the callback reopen the channel for another PAT without that opening being
    // undone here.
    if (section.pu8Data[0] == 0x00) {
        HI_S32 rc = HI_UNF_DMX_CloseChannel(channelHandle);
        if (rc != HI_SUCCESS) TRACE_Print("[Err ]HI_UNF_DMX_CloseChannel error:%x\n", (unsigned)rc);
    }
    // The demux manager's own lookup, by name: the only upward call of this layer.
    u8 index = ORXDEMUX_IsChannelHandleAvailable(channelHandle);
    // An index outside the table means the demux manager does not know this handle. The section is
    // dropped but the batch goes on.
    if (index >= ORXDEMUX_MAX_CHANNELS) {
        ORX_TRACE_FIXED("ptihal", "-E> Inv Chn Hdl[%#X]\n", (unsigned)index);
        return true;
    }
    // Runs with the section lock held, on the receive task, so a slow callback delays the sections
    // of the other channels too.
    if (gapfSectionCallback[0]) gapfSectionCallback[0](channelHandle, index, section.pu8Data, section.u32Size);
    return true;
}

void ReceiveFromChannel(u32 channelHandle, HI_UNF_DMX_DATA_S* sections) {
    // The channel may have been closed between the driver's report and this call, or by a callback
    // for an earlier channel of the same round.
    if (!ChannelIsOpen(channelHandle)) return;
    HI_U32 count = 0;
    if (HI_UNF_DMX_AcquireBuf(channelHandle, DMXHAL_MAX_ACQUIRE, &count, sections, DMXHAL_WAIT_MS) != HI_SUCCESS) {
        return;
    }
    for (HI_U32 i = 0; i < count; ++i) {
        LockSection();
        bool open = HandOverSection(channelHandle, sections[i]);
        UnlockSection();
        if (!open) break;
    }
    // A channel closed meanwhile is not released: its close discarded the buffers.
    LockSection();
    // Gives back the whole batch, including sections that were skipped, with the count the acquire
    // returned.
    if (ChannelIsOpen(channelHandle)) HI_UNF_DMX_ReleaseBuf(channelHandle, count, sections);
    UnlockSection();
}

void DmxHalSectionReceiveTask(void*) {
    HI_HANDLE handles[DMXHAL_MAX_DATA_HANDLES];
    // Static to keep the array off the task's 16384-byte stack. The one receive task is its user,
    // and each channel's batch is finished before the next is acquired.
    static HI_UNF_DMX_DATA_S sections[DMXHAL_MAX_ACQUIRE];
    for (;;) {
        // Set again on each pass, because the driver replaces the room available with the number
        // of handles found.
        HI_U32 count = DMXHAL_MAX_DATA_HANDLES;
        memset(handles, 0, sizeof(handles));
        // A timeout or an error just starts the next wait.
        if (HI_UNF_DMX_GetDataHandle(handles, &count, DMXHAL_WAIT_MS) != HI_SUCCESS || count == 0) continue;
        for (HI_U32 i = 0; i < count; ++i) ReceiveFromChannel(handles[i], sections);
    }
}

}  // namespace

extern "C" {

u32 ORX_CDI_DEMUX_Init(u32 demux) {
    // The bitwise or is zero when both results are zero, so a failure of either call shows in the
    // result.
    return (u32)HI_UNF_DMX_Init() | (u32)HI_UNF_DMX_AttachTSPort(demux, 0);
}

u32 ORX_CDI_DEMUX_DeInit(void) { return (u32)HI_UNF_DMX_DeInit(); }

// A driver failure gives 1 before anything else is created. A mutex or task that could not be
// created is traced, and the result is still 0. The mutex and semaphore are made ahead of the task
// that uses them.
u32 DmxHalInit(void) {
    if (ORX_CDI_DEMUX_Init(0) != 0) return 1;
    gpstSectionMutex = ORXOS_CreateMutex(0);
    if (!gpstSectionMutex) ORX_TRACE_FIXED("### [Errr] <PTIHAL", ">creat mutx fai\nl");
    gpstSectionLock = ORXOS_CreateSemaphore(1, 0);
    ORXOS_TaskParams params = {DmxHalSectionReceiveTask, nullptr, 16384, 0, "CmnSecRecvThrd", 1, 0, 0, 0, 0};
    ghSectionReceiveTask = ORXOS_TaskCreate(&params);
    if (!ghSectionReceiveTask) ORX_TRACE_ERR("CmnSecRecvThrd not created\n");
    return 0;
}

u32 DmxHalTerm(void) { return ORX_CDI_DEMUX_DeInit(); }

// Replaces the module's previous callback, and a null function in the record removes it. Sections
// go to module 0, so that is the entry which receives them.
u32 ORXDEMUX_DemuxModuleCallBackInit(const DmxHal_ModuleCallback* callback) {
    if (!callback || callback->ui4Module >= DMXHAL_MODULE_COUNT) return 1;
    gapfSectionCallback[callback->ui4Module] = callback->pfSectionCallback;
    return 0;
}

// A slot is a driver channel of section type, and the handle returned is the channel's own. The
// slot request is not used; size and CRC mode come from the last two arguments. The caller's
// handle is written on success alone.
u32 DmxHalSlotAllocate(u32 demux, u32* channelHandle, const DmxHal_SlotRequest*, u32 bufferSize, u32 tableKind) {
    if (!channelHandle) return 1;
    // TDT and TOT requests check the TOT's CRC themselves; the TDT has none.
    bool noCrc = tableKind == ORXTABLE_TDT || tableKind == ORXTABLE_TOT;
    HI_UNF_DMX_CHAN_ATTR_S attr = {bufferSize, HI_UNF_DMX_CHAN_TYPE_SEC,
                                   noCrc ? (HI_U32)HI_UNF_DMX_CHAN_CRC_MODE_FORBID
                                         : (HI_U32)HI_UNF_DMX_CHAN_CRC_MODE_FORCE_AND_DISCARD,
                                   HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
    HI_HANDLE handle = HI_INVALID_HANDLE;
    HI_S32 rc = HI_UNF_DMX_CreateChannel(demux, &attr, &handle);
    if (rc != HI_SUCCESS) {
        ORX_TRACE_CALL_FAILED("HI_UNF_DMX_CreateChannel", rc);
        return 1;
    }
    *channelHandle = handle;
    return 0;
}

u32 DmxHalSlotDeallocate(u32 channelHandle) { return DriverResult(HI_UNF_DMX_DestroyChannel(channelHandle)); }

// Closing the channel stands in for clearing the PID. The channel still exists afterwards, and
// setting a PID opens it again.
u32 DmxHalSlotClearPid(u32 channelHandle) { return DriverResult(HI_UNF_DMX_CloseChannel(channelHandle)); }

u32 DmxHalSlotClearPidByModule(u32, u32 channelHandle) { return DmxHalSlotClearPid(channelHandle); }

u32 DmxHalSlotUpdatePid(u32 channelHandle, u32 pid) { return DriverResult(HI_UNF_DMX_SetChannelPID(channelHandle, pid)); }

// Closes the channel, changes the PID and opens it again, in that order, so a failed PID change
// leaves it closed. If some channel already carries the PID, the answer is 0 and the given channel
// is left untouched.
u32 DmxHalSlotSetPidByModuleSlotIndex(u32, u32, u32 channelHandle, u32 pid) {
    HI_HANDLE carrier;
    if (HI_UNF_DMX_GetChannelHandle(0, pid, &carrier) == HI_SUCCESS) return 0;
    if (HI_UNF_DMX_CloseChannel(channelHandle) != HI_SUCCESS) return 1;
    if (HI_UNF_DMX_SetChannelPID(channelHandle, pid) != HI_SUCCESS) return 1;
    return DriverResult(HI_UNF_DMX_OpenChannel(channelHandle));
}

// Makes the same search first so that the caller learns the PID is taken, where the function below
// would answer 0.
u32 DmxHalSlotSetPid(u32 channelHandle, u32 pid) {
    HI_HANDLE carrier;
    if (HI_UNF_DMX_GetChannelHandle(0, pid, &carrier) == HI_SUCCESS) return DMXHAL_RESULT_PID_IN_USE;
    return DmxHalSlotSetPidByModuleSlotIndex(0, 0, channelHandle, pid);
}

// An open channel is left alone and counts as success. This is the way back for a PAT channel,
// which closes itself after one section.
u32 DmxHalSlotReopen(u32 channelHandle) {
    return ChannelIsOpen(channelHandle) ? 0 : DriverResult(HI_UNF_DMX_OpenChannel(channelHandle));
}

// Finding a channel is reported as DMXHAL_RESULT_PID_IN_USE, not 0, and 1 means none was found.
// The search covers demux 0 whatever demux is passed.
u32 DmxHalGetChannelHandle(u32, u32* channelHandle, u32 pid) {
    HI_HANDLE carrier;
    if (!channelHandle || HI_UNF_DMX_GetChannelHandle(0, pid, &carrier) != HI_SUCCESS) return 1;
    *channelHandle = carrier;
    return DMXHAL_RESULT_PID_IN_USE;
}

u32 DmxHalFilterAllocate(u32 demux, u32 depth, const u8* match, const u8* mask, const u8* negate, u32* filterHandle) {
    // The depth limit protects the fixed arrays that the copies below fill. With depth 0 the three
    // patterns may be null.
    if (!filterHandle || depth > HI_UNF_DMX_FILTER_MAX_DEPTH) return 1;
    HI_UNF_DMX_FILTER_ATTR_S attr = {};
    attr.u32FilterDepth = depth;
    if (depth) {
        if (!match || !mask || !negate) return 1;
        memcpy(attr.au8Match, match, depth);
        memcpy(attr.au8Mask, mask, depth);
        memcpy(attr.au8Negate, negate, depth);
    }
    HI_HANDLE handle = HI_INVALID_HANDLE;
    HI_S32 rc = HI_UNF_DMX_CreateFilter(demux, &attr, &handle);
    if (rc != HI_SUCCESS) {
        ORX_TRACE_CALL_FAILED("HI_UNF_DMX_CreateFilter", rc);
        return 1;
    }
    *filterHandle = handle;
    return 0;
}

u32 DmxHalFilterDeallocate(u32 filterHandle) { return DriverResult(HI_UNF_DMX_DestroyFilter(filterHandle)); }

u32 DmxHalFilterAssociate(u32 filterHandle, u32 channelHandle) {
    return DriverResult(HI_UNF_DMX_AttachFilter(filterHandle, channelHandle));
}

u32 DmxHalFilterDisassociate(u32 filterHandle, u32 channelHandle) {
    return DriverResult(HI_UNF_DMX_DetachFilter(filterHandle, channelHandle));
}

u32 DmxHalFilterSet(u32 filterHandle, const DmxHal_FilterSetting* setting) {
    if (!setting || !setting->pu1Match || !setting->pu1Mask) return 1;
    HI_UNF_DMX_FILTER_ATTR_S attr = {};
    // A TDT section is 8 bytes long in all, 3 of header and 5 of time, so a 16-byte filter would
    // reach past its end. Match and mask must hold this many bytes; negate stays zero, so no byte
    // is inverted.
    attr.u32FilterDepth = setting->ui4TableKind == ORXTABLE_TDT ? 8 : 16;
    memcpy(attr.au8Match, setting->pu1Match, attr.u32FilterDepth);
    memcpy(attr.au8Mask, setting->pu1Mask, attr.u32FilterDepth);
    return DriverResult(HI_UNF_DMX_SetFilterAttr(filterHandle, &attr));
}

u32 DmxHalGetDataHandle(u32* channelHandles, u32* count, u32 timeoutMs) {
    return DriverResult(HI_UNF_DMX_GetDataHandle(channelHandles, count, timeoutMs));
}

u32 DmxHalSelectDataHandle(const u32* watch, u32 watchCount, u32* channelHandles, u32* count, u32 timeoutMs) {
    HI_S32 rc = HI_UNF_DMX_SelectDataHandle(watch, watchCount, channelHandles, count, timeoutMs);
    // Picked out before DriverResult, which would turn a timeout into a plain 1.
    if (rc == HI_ERR_TIMEOUT) return DMXHAL_RESULT_TIMEOUT;
    return DriverResult(rc);
}

// The buffers must be an array of HI_UNF_DMX_DATA_S with room for the wanted number of entries;
// the untyped pointer hides this from the compiler.
u32 DmxHalAcquireBuf(u32 channelHandle, u32 wanted, u32* acquired, void* buffers, u32 timeoutMs) {
    return DriverResult(
        HI_UNF_DMX_AcquireBuf(channelHandle, wanted, acquired, static_cast<HI_UNF_DMX_DATA_S*>(buffers), timeoutMs));
}

u32 DmxHalReleaseBuf(u32 channelHandle, u32 count, const void* buffers) {
    return DriverResult(HI_UNF_DMX_ReleaseBuf(channelHandle, count, static_cast<const HI_UNF_DMX_DATA_S*>(buffers)));
}

u32 DmxHalGetInvalidPid(void) { return DMXHAL_INVALID_PID; }

u32 DmxHalUpdateModuleReqDetails(void) { return 0; }
u32 DmxHalModifyGlobalFilterState(const u32*, u32) { return 0; }
u32 DmxHalFiltersFlush(u32, u32, u32) { return 0; }
u32 DmxHalSignalAbort(u32) { return 0; }
u32 DmxHalSignalAllocate(u32, u32*) { return 0; }
u32 DmxHalSignalDeallocate(u32) { return 0; }
u32 DmxHalSignalAssociateBuffer(u32, u32) { return 0; }
u32 DmxHalSignalDisassociateBuffer(u32, u32) { return 0; }
u32 DmxHalSignalWaitBuffer(u32, u32) { return 0; }
// The channel gets its buffer size when it is created, so there is nothing to link and the answer
// is plain success.
u32 DmxHalSlotLinkToBuffer(u32, u32) { return 0; }
u32 DmxHalSlotQuery(u32, u32*) { return 0; }
u32 DmxHalSlotUnLink(u32) { return 0; }
u32 DmxHalBufferAllocate(u32, u32, u32, u32*) { return 0; }
// Answers success without writing the buffer handle, so a caller must initialise its variable
// before the call.
u32 DmxHalBufferAllocateManual(u32, u32, u32, u32*) { return 0; }
u32 DmxHalBufferDeallocate(u32) { return 0; }
u32 DmxHalBufferReadSection(u32, u8*, u32) { return 0; }
u32 DmxHalBufferFlush(u32) { return 0; }
u32 DmxHalBufferPacketCount(u32, u32*) { return 0; }
u32 DmxHalBufferSetReadPointer(u32, u32) { return 0; }
u32 DmxHalBufferSetOverflowControl(u32, u32) { return 0; }

}  // extern "C"
