// Demux manager: channel and filter records, the per-filter section copies, and the
// channel-deletion task "ChnRemMgmt".
#include "si/demux_manager.h"

#include <string.h>

#include "platform/hal/demux_hal.h"
#include "platform/os/memory.h"
#include "platform/os/queue.h"

// Keeps the channel and filter records of the demux and carries received sections to their
// clients. ORXDEMUX_DemuxDriverInit makes the details table and registers the receive callback,
// then ORXDEMUX_Init adds the mutex, the record arrays and the deletion task. A client allocates a
// channel, sets its PID, allocates and sets filters, and starts the channel; a section then yields
// one heap copy per matching filter. Freeing a channel closes its filters in the caller's task and
// leaves the HAL side to "ChnRemMgmt", for which the caller waits. One mutex guards changes to the
// records once the module runs.
ORXDEMUX_PtiInfo* gpstDemuxDet = nullptr;
ORXDEMUX_ModuleControl* gpstModCntrParams = nullptr;
u32 gui4LockCount = 0;
u32 gui4unLockCount = 0;
u32 gui4LastLocker = 0;
u32 gui4LastUnLocker = 0;

namespace {

// The count bounds each demux index that is checked; the next index is where
// ORXDEMUX_SetDemuxDetails writes its following record.
u8 gui1PtiCount = 0;
u8 gui1NextPti = 0;
ORXOS_Semaphore* gsemChanDelMgmt = nullptr;

struct FilterMatch {
    u8 ui1Filter;
    u32 ui4HalFilter;
};

ORXOS_Mutex* Mutex() { return gpstModCntrParams ? gpstModCntrParams->pstMutex : nullptr; }

// Every lock site passes its own code so that a hang shows the last locker.
class ModuleLock {
public:
    explicit ModuleLock(u32 code) : code_(code) { ORXOS_MutexTrace(Mutex(), code_); }
    ~ModuleLock() { ORXOS_UnMutexTrace(Mutex(), code_); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;

private:
    u32 code_;
};

// True does not mean that the record arrays exist: the details come before ORXDEMUX_Init and
// outlive ORXDEMUX_Terminate, so the lookups below test the arrays as well.
bool DemuxConfigured(u8 demux) { return gpstModCntrParams && gpstDemuxDet && demux < gui1PtiCount; }

// Null for an index out of range, but a free record is returned like a used one; the callers test
// ui4InUse themselves.
ORXDEMUX_Channel* ChannelRecord(u8 demux, u8 channel) {
    if (!DemuxConfigured(demux)) return nullptr;
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    if (!pti.pstChannels || channel >= pti.ui1Channels) return nullptr;
    return &pti.pstChannels[channel];
}

ORXDEMUX_Filter* FilterRecord(u8 demux, u8 filter) {
    if (!DemuxConfigured(demux)) return nullptr;
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    if (!pti.pstFilters || filter >= pti.ui1Filters) return nullptr;
    return &pti.pstFilters[filter];
}

void ResetChannel(ORXDEMUX_Channel* ch, u8 index) {
    memset(ch, 0, sizeof(*ch));
    ch->ui1ChannelIndex = index;
    ch->i1DemuxIndex = -1;
    // 0 is a real PID, that of the PAT, so "none set" has to be negative. ORXDEMUX_SetFilter and
    // ORXDEMUX_ControlChannel test for it.
    ch->i2Pid = -1;
}

// Also nulls the three pattern pointers, which tells ORXDEMUX_FilterAlloc to allocate them. A
// record that still owns patterns would leak them here.
void ResetFilter(ORXDEMUX_Filter* f, u8 index) {
    memset(f, 0, sizeof(*f));
    f->ui1FilterIndex = index;
    f->ui1ChannelIndex = ORXDEMUX_NO_CHANNEL;
}

bool PatternBytePasses(const ORXDEMUX_Filter& f, u32 i, u8 sectionByte) {
    // A set mask bit means "ignore", a clear one "compare". With match 0x4E and mask 0x01 a
    // section byte 0x4F passes: the difference 0x01 is masked away to 0.
    u8 diff = (u8)((sectionByte ^ f.pu1Match[i]) & (u8)~f.pu1Mask[i]);
    // Any nonzero negate byte turns the test round: at least one compared bit must differ. With
    // match 0x08 and mask 0xC1, which is version 4, section byte 0xC9 (version 4) leaves 0 and is
    // refused, while 0xCB (version 5) leaves 0x02 and passes.
    return f.pu1Negate[i] ? diff != 0 : diff == 0;
}

// Pattern byte 0 against the table id, byte i (i >= 1) against section byte i + 2: the two
// section_length bytes are never compared.
bool FilterMatches(const ORXDEMUX_Filter& f, const u8* section, u32 length) {
    // A depth of 0 compares nothing, so each section passes.
    for (u32 i = 0; i < f.ui1Depth; ++i) {
        u32 pos = i == 0 ? 0 : i + 2;
        // A section too short to hold a pattern byte fails the filter instead of being read past
        // its end.
        if (pos >= length || !PatternBytePasses(f, i, section[pos])) return false;
    }
    return true;
}

// Goes through the records in index order and stops at ORXDEMUX_MAX_MATCHES; matching filters
// beyond that get no copy. The caller holds the mutex and has checked the filter array.
u32 MatchFilterSelection(u8 demux, u8 channel, FilterMatch* matches, const u8* section, u32 length) {
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    u32 count = 0;
    for (u32 i = 0; i < pti.ui1Filters && count < ORXDEMUX_MAX_MATCHES; ++i) {
        const ORXDEMUX_Filter& f = pti.pstFilters[i];
        // The pattern test matters for a filter whose HAL side failed to close: its record stays
        // in use although its patterns are already freed.
        if (f.ui1ChannelIndex != channel || !f.ui4InUse || !f.ui4Enabled || !f.pu1Match) continue;
        if (FilterMatches(f, section, length)) matches[count++] = {(u8)i, f.ui4HalFilter};
    }
    return count;
}

// Null for an empty section or when memory is short. The copy later passes to the channel's
// callback, and nothing here frees it afterwards.
u8* ProcessSection(const u8* section, u32 length) {
    u8* copy = ORXDEMUX_SecAlloc(length);
    if (copy) memcpy(copy, section, length);
    return copy;
}

// Disables the HAL side of a filter, detaches and destroys it and frees its patterns.
u32 FreeFilterLinks(u8 demux, ORXDEMUX_Filter* f) {
    ORXDEMUX_Channel* ch = ChannelRecord(demux, f->ui1ChannelIndex);
    u32 rc = ORXDEMUX_OK;
    // The HAL is asked to disable the filter only while the channel runs. If it refuses, the HAL
    // steps below are skipped.
    if (f->ui4Enabled && ch && ch->ui4Running && DmxHalModifyGlobalFilterState(&f->ui4HalFilter, 1) != 0) {
        rc = ORXDEMUX_HAL_FAIL;
    }
    if (rc == ORXDEMUX_OK) {
        // The result of the flush counts only for a filter that is not associated; for an
        // associated one the detaching decides.
        u32 flush = DmxHalFiltersFlush(ch ? ch->ui4HalBuffer : 0, f->ui4HalFilter, 1);
        if (f->ui4Associated) {
            if (ch && DmxHalFilterDisassociate(f->ui4HalFilter, ch->ui4HalChannel) != 0) rc = ORXDEMUX_HAL_FAIL;
            else f->ui4Associated = 0;
        } else if (flush != 0) {
            rc = flush;
        }
    }
    if (rc == ORXDEMUX_OK && f->ui4HalFilter) {
        if (DmxHalFilterDeallocate(f->ui4HalFilter) != 0) {
            rc = ORXDEMUX_HAL_FAIL;
        } else {
            // A fiftieth of a second, 20 ticks at 1000 a second. The callers hold the module mutex
            // meanwhile, so closing a channel with ten filters keeps other users out for about 200
            // ms.
            ORXOS_TaskDelay(ORXOS_GetTicksPerSecond() / 50);
        }
    }
    ORXDEMUX_FreeFilterRes(demux, f->ui1FilterIndex);
    // After a failure the record stays in use, so its index is not handed out again while the HAL
    // may still know the filter.
    if (rc == ORXDEMUX_OK) {
        f->ui1ChannelIndex = ORXDEMUX_NO_CHANNEL;
        f->ui4InUse = 0;
        f->ui4Enabled = 0;
        f->ui4HalFilter = 0;
        --gpstDemuxDet[demux].ui1FiltersInUse;
    }
    return rc;
}

// The HAL side of a channel deletion: copy buffer, signal, channel and buffer.
void ReleaseChannelResources(u8 demux, u8 channel) {
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    if (!ch) return;
    ModuleLock lock(20);
    // Freed and nulled under the mutex, so the receive callback finds either a whole buffer or
    // none.
    ORXDEMUX_MemFree(ch->pu1CopyBuffer);
    ch->pu1CopyBuffer = nullptr;
    // Each step runs only if the one before it succeeded, and a handle is zeroed once released.
    // The buffer comes last because the signal and the slot were both tied to it.
    if (DmxHalSignalDisassociateBuffer(ch->ui4HalSignal, ch->ui4HalBuffer) == 0 &&
        DmxHalSignalDeallocate(ch->ui4HalSignal) == 0) {
        ch->ui4HalSignal = 0;
        if (DmxHalSlotDeallocate(ch->ui4HalChannel) == 0) {
            ch->ui4HalChannel = 0;
            if (DmxHalBufferDeallocate(ch->ui4HalBuffer) == 0) ch->ui4HalBuffer = 0;
        }
    }
    // While the HAL buffer is not released the mark stays set, and ORXDEMUX_SearchFreeChan keeps
    // passing over the record.
    if (ch->ui4HalBuffer == 0) ch->ui4BeingDeleted = 0;
}

void ChannelDeleteMgmt(void*) {
    // Holds the task back until StartDeleteTask has checked both the semaphore and the task
    // handle.
    ORXOS_Semaphorewait(gsemChanDelMgmt);
    for (;;) {
        ORXDEMUX_DeleteMsg msg;
        if (ORXOS_TaskMessageReceive(ORXOS_GetTaskId(), &msg) != 0) continue;
        // The end message sent by ORXDEMUX_Terminate.
        if (msg.i1Channel == -1) return;
        if (msg.i1Channel < 0 || !DemuxConfigured((u8)msg.ui4Demux) ||
            (u8)msg.i1Channel >= gpstDemuxDet[msg.ui4Demux].ui1Channels) {
            continue;
        }
        ReleaseChannelResources((u8)msg.ui4Demux, (u8)msg.i1Channel);
        ORXDEMUX_Channel* ch = ChannelRecord((u8)msg.ui4Demux, (u8)msg.i1Channel);
        // Signalled only after the release, as FreeResources sleeps on this semaphore and its
        // caller then deletes it.
        ORXOS_SemaphoreSignal(ch->pstDeletionDone);
    }
}

// Closes the channel, frees its filters, and has "ChnRemMgmt" release the HAL side. When the
// post to the task fails the caller releases them itself rather than wait for a signal that
// would never come.
u32 FreeResources(u8 demux, u8 channel) {
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    u32 rc = ORXDEMUX_OK;
    // Locked by hand and not with ModuleLock, because the mutex has to be given up in the middle,
    // before the wait.
    ORXOS_MutexTrace(Mutex(), 21);
    if (DmxHalSlotClearPid(ch->ui4HalChannel) != 0) rc = ORXDEMUX_HAL_FAIL;
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    for (u32 i = 0; i < pti.ui1Filters; ++i) {
        ORXDEMUX_Filter& f = pti.pstFilters[i];
        if (f.ui4InUse && f.ui1ChannelIndex == channel) rc = FreeFilterLinks(demux, &f);
    }
    if (rc == ORXDEMUX_OK) {
        if (DmxHalSignalAbort(ch->ui4HalSignal) != 0) rc = ORXDEMUX_HAL_FAIL;
        // Set before the message goes out: ui4InUse is now 0, and without this mark the record
        // could be given to a new client while its HAL side still exists.
        ch->ui4BeingDeleted = 1;
        ch->ui4InUse = 0;
        ch->ui4Running = 0;
        ch->pfSectionCallback = nullptr;
        ch->i2Pid = 0;
    }
    // The index travels as a signed byte with -1 as the end mark, so channel indices have to stay
    // below 128.
    ORXDEMUX_DeleteMsg msg = {demux, (i8)channel};
    bool posted = ORXOS_TaskMessageSend(gpstModCntrParams->hDeleteTask, &msg) == 0;
    // "ChnRemMgmt" takes this mutex to release the channel. Waiting for it with the mutex held
    // would lock up both tasks.
    ORXOS_UnMutexTrace(Mutex(), 21);
    if (posted) {
        ORXOS_Semaphorewait(ch->pstDeletionDone);
    } else {
        ORX_TRACE_ERR("ChnRemMgmt post failed, channel %u released here\n", channel);
        ReleaseChannelResources(demux, channel);
    }
    return rc;
}

// A demux with no filters gets no arrays at all, and that counts as success.
u32 CreateArrays(ORXDEMUX_PtiInfo* pti) {
    if (pti->ui1Filters == 0) return ORXDEMUX_OK;
    pti->pstFilters = (ORXDEMUX_Filter*)ORXDEMUX_MemAlloc(pti->ui1Filters * sizeof(ORXDEMUX_Filter));
    if (!pti->pstFilters) return ORXDEMUX_FAIL;
    if (pti->ui1RequestedChannels == 0) return ORXDEMUX_OK;
    // Never more channels than filters, since a channel without a filter delivers nothing: 96
    // requested channels with 32 filters become 32.
    pti->ui1Channels = pti->ui1RequestedChannels < pti->ui1Filters ? pti->ui1RequestedChannels : pti->ui1Filters;
    pti->pstChannels = (ORXDEMUX_Channel*)ORXDEMUX_MemAlloc(pti->ui1Channels * sizeof(ORXDEMUX_Channel));
    return pti->pstChannels ? ORXDEMUX_OK : ORXDEMUX_FAIL;
}

u32 StartDeleteTask() {
    gsemChanDelMgmt = ORXOS_CreateSemaphore(0, 0);
    ORXOS_TaskParams params = {ChannelDeleteMgmt, nullptr, 16384, 30, "ChnRemMgmt", 1, 0, 0,
                               sizeof(ORXDEMUX_DeleteMsg), 1};
    gpstModCntrParams->hDeleteTask = ORXOS_TaskCreate(&params);
    if (!gsemChanDelMgmt || !gpstModCntrParams->hDeleteTask) return ORXDEMUX_FAIL;
    ORXOS_TaskResume(gpstModCntrParams->hDeleteTask);
    // The semaphore starts at 0 and is signalled last, so the task reads no message before
    // everything it uses is in place.
    ORXOS_SemaphoreSignal(gsemChanDelMgmt);
    return ORXDEMUX_OK;
}

}  // namespace

extern "C" {

// The count and the code are written with the mutex already held, so they need no guard of their
// own, and the code names the latest holder.
void ORXOS_MutexTrace(ORXOS_Mutex* mutex, u32 code) {
    ORXOS_MutexLock(mutex);
    ++gui4LockCount;
    gui4LastLocker = code;
}

void ORXOS_UnMutexTrace(ORXOS_Mutex* mutex, u32 code) {
    // Updated before the unlock for the same reason: afterwards another task could be writing
    // them.
    ++gui4unLockCount;
    gui4LastUnLocker = code;
    ORXOS_MutexUnLock(mutex);
}

void* ORXDEMUX_MemAlloc(u32 size) { return ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, size); }

// Accepts null, which lets clean-up after a partial allocation free all its pointers without
// testing them.
void ORXDEMUX_MemFree(void* block) {
    if (block) ORXCOM_DeAlloc(ORXCOM_MODULE_DMXMGR, block);
}

u8* ORXDEMUX_SecAlloc(u32 size) { return size ? (u8*)ORXDEMUX_MemAlloc(size) : nullptr; }

void ORXDEMUX_SecFree(u8* section) { ORXDEMUX_MemFree(section); }

u32 ORXDEMUX_FreeBuff(u8* section) {
    ORXDEMUX_SecFree(section);
    return 0;
}

u32 ORXDB_GetDemuxPartitionStatus(void) {
    ORXOS_PartitionStatus status;
    return (u32)ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_DMXMGR, &status);
}

// The first call makes the table with space for `room` demuxes and sets the count to 1. If that
// allocation fails the table stays null, which ORXDEMUX_Init later reports as a failure.
void ORXDEMUX_SetDemuxDetails(u32 driverHandle, u32 room, u8 requestedChannels, u8 filters) {
    if (!gpstDemuxDet) {
        gpstDemuxDet = (ORXDEMUX_PtiInfo*)ORXDEMUX_MemAlloc(room * sizeof(ORXDEMUX_PtiInfo));
        if (!gpstDemuxDet) return;
        memset(gpstDemuxDet, 0, room * sizeof(ORXDEMUX_PtiInfo));
        gui1PtiCount = 1;
    }
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[gui1NextPti];
    pti.ui4DriverHandle = driverHandle;
    pti.ui1RequestedChannels = requestedChannels;
    pti.ui1Filters = filters;
    ++gui1NextPti;
}

u32 ORXDEMUX_DemuxDriverInit(void) {
    ORXDEMUX_SetDemuxDetails(0, ORXDEMUX_MAX_PTI, ORXDEMUX_MAX_CHANNELS, ORXDEMUX_MAX_FILTERS);
    u32 rc = DmxHalInit();
    DmxHal_ModuleCallback callback = {0, ORXDEMUX_DBaseSectionReceiveCallback};
    // The callback is registered even when the HAL start failed. The OR is 0 only if both
    // succeeded; otherwise it may mix two codes, so test it only against 0.
    return rc | ORXDEMUX_DemuxModuleCallBackInit(&callback);
}

u32 ORXDEMUX_Init(void) {
    gpstModCntrParams = (ORXDEMUX_ModuleControl*)ORXDEMUX_MemAlloc(sizeof(ORXDEMUX_ModuleControl));
    if (!gpstModCntrParams) {
        ORXDB_GetDemuxPartitionStatus();
        return ORXDEMUX_NO_MEMORY;
    }
    memset(gpstModCntrParams, 0, sizeof(*gpstModCntrParams));
    gpstModCntrParams->ui1DemuxCount = gui1PtiCount;
    gpstModCntrParams->pstMutex = ORXOS_CreateMutex(0);
    // Fails here when ORXDEMUX_DemuxDriverInit has not run or could not make the details table.
    if (!gpstModCntrParams->pstMutex || !gpstDemuxDet) return ORXDEMUX_FAIL;
    u8 withFilters = 0;
    for (u8 d = 0; d < gui1PtiCount; ++d) {
        if (CreateArrays(&gpstDemuxDet[d]) != ORXDEMUX_OK) return ORXDEMUX_FAIL;
        if (gpstDemuxDet[d].pstFilters) ++withFilters;
    }
    if (StartDeleteTask() != ORXDEMUX_OK) return ORXDEMUX_FAIL;
    for (u8 d = 0; d < gui1PtiCount; ++d) {
        ORXDEMUX_PtiInfo& pti = gpstDemuxDet[d];
        if (!pti.pstChannels || !pti.pstFilters) continue;
        pti.ui1ChannelsInUse = 0;
        pti.ui1FiltersInUse = 0;
        // Gives each record its own index and marks it free, which the searches rely on.
        for (u8 i = 0; i < pti.ui1Channels; ++i) ResetChannel(&pti.pstChannels[i], i);
        for (u8 i = 0; i < pti.ui1Filters; ++i) ResetFilter(&pti.pstFilters[i], i);
    }
    // withFilters uses the same test as ORXDEMUX_GetPtiIndexUsedWithFilters, so the list has just
    // the room that call writes to. At least one byte is requested, even with no such demux.
    gpstModCntrParams->pu1DemuxList = (u8*)ORXDEMUX_MemAlloc(withFilters ? withFilters : 1);
    if (!gpstModCntrParams->pu1DemuxList) return ORXDEMUX_NO_MEMORY;
    ORXDEMUX_GetPtiIndexUsedWithFilters(gpstModCntrParams->pu1DemuxList);
    ORXDB_GetDemuxPartitionStatus();
    return ORXDEMUX_OK;
}

u32 ORXDEMUX_Terminate(void) {
    if (!gpstModCntrParams) return ORXDEMUX_OK;
    ORXOS_MutexTrace(Mutex(), 23);
    for (u8 d = 0; d < gui1PtiCount; ++d) {
        ORXDEMUX_PtiInfo& pti = gpstDemuxDet[d];
        if (!pti.pstChannels) continue;
        for (u8 i = 0; i < pti.ui1Channels; ++i) {
            if (!pti.pstChannels[i].ui4InUse) continue;
            // FreeResources waits for "ChnRemMgmt", which needs the mutex, so it must not be held
            // across the call.
            ORXOS_UnMutexTrace(Mutex(), 23);
            FreeResources(d, i);
            ORXOS_MutexTrace(Mutex(), 23);
        }
        ORXDEMUX_MemFree(pti.pstChannels);
        ORXDEMUX_MemFree(pti.pstFilters);
        pti.pstChannels = nullptr;
        pti.pstFilters = nullptr;
    }
    ORXOS_UnMutexTrace(Mutex(), 23);
    ORXDEMUX_DeleteMsg end = {0, -1};
    ORXOS_TaskMessageSend(gpstModCntrParams->hDeleteTask, &end);
    ORXOS_TaskDelete(gpstModCntrParams->hDeleteTask);
    ORXOS_Mutex_Delete(gpstModCntrParams->pstMutex);
    ORXOS_SemaphoreDelete(gsemChanDelMgmt);
    ORXDEMUX_MemFree(gpstModCntrParams->pu1DemuxList);
    ORXDEMUX_MemFree(gpstModCntrParams);
    // The details table is kept with its requested sizes, so ORXDEMUX_Init can build the arrays
    // again without a new driver start.
    gpstModCntrParams = nullptr;
    return ORXDEMUX_OK;
}

u32 ORXDEMUX_AllocateSecChannel(u8 demux, const ORXDEMUX_ChannelRequest* request, u8* channel, u32, u32 tableKind) {
    if (!channel || !request || !gpstModCntrParams || demux >= gpstModCntrParams->ui1DemuxCount) {
        return ORXDEMUX_BAD_PARAM;
    }
    ModuleLock lock(1);
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    if (!pti.pstChannels) return ORXDEMUX_BAD_PARAM;
    if (pti.ui1ChannelsInUse == pti.ui1Channels) return ORXDEMUX_NO_FREE;
    // Can fail although the count above left room: a channel whose HAL buffer was not released no
    // longer counts as in use, yet its record is still marked as being deleted.
    i32 index = ORXDEMUX_SearchFreeChan(demux);
    if (index < 0) return ORXDEMUX_FAIL;
    if (request->ui4Kind != ORXDEMUX_CHANNEL_KIND_SECTION || request->ui4One != 1) return ORXDEMUX_BAD_PARAM;
    ORXDEMUX_Channel& ch = pti.pstChannels[index];
    u32 size = request->ui4SizeClass == 1 || request->ui4SizeClass == 2 ? ORXDEMUX_BUFFER_SMALL : ORXDEMUX_BUFFER_LARGE;
    // Starts at 0, so FreeResources sleeps on it until the deletion task signals.
    // ORXDEMUX_FreeChan deletes it.
    ch.pstDeletionDone = ORXOS_CreateSemaphore(0, 0);
    if (!ch.pstDeletionDone) return ORXDEMUX_FAIL;
    DmxHal_SlotRequest slot = {{1, 0, 0, 0}};
    bool hal = DmxHalSlotAllocate(pti.ui4DriverHandle, &ch.ui4HalChannel, &slot, size, tableKind) == 0 &&
               DmxHalBufferAllocate(pti.ui4DriverHandle, size, 1, &ch.ui4HalBuffer) == 0 &&
               DmxHalSignalAllocate(pti.ui4DriverHandle, &ch.ui4HalSignal) == 0 &&
               DmxHalSlotLinkToBuffer(ch.ui4HalChannel, ch.ui4HalBuffer) == 0 &&
               DmxHalSignalAssociateBuffer(ch.ui4HalSignal, ch.ui4HalBuffer) == 0;
    // As large as the HAL buffer, and requested only if the whole HAL chain succeeded, so the one
    // null test below covers both kinds of failure.
    ch.pu1CopyBuffer = hal ? (u8*)ORXDEMUX_MemAlloc(size) : nullptr;
    if (!ch.pu1CopyBuffer) {
        if (hal) DmxHalSlotDeallocate(ch.ui4HalChannel);
        ORXOS_SemaphoreDelete(ch.pstDeletionDone);
        ResetChannel(&ch, (u8)index);
        return ORXDEMUX_FAIL;
    }
    ch.i1DemuxIndex = (i8)demux;
    ch.ui4BufferSize = size;
    ch.ui4InUse = 1;
    ch.ui4Running = 0;
    ++pti.ui1ChannelsInUse;
    *channel = (u8)index;
    return ORXDEMUX_OK;
}

// Only notes the PID. The HAL gets it in ORXDEMUX_SetFilterChannel, so this call has to come
// before ORXDEMUX_SetFilter, which refuses a channel without one.
u32 ORXDEMUX_SetChanPid(u8 demux, u8 channel, u32 pid) {
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    if (!ch) return ORXDEMUX_BAD_PARAM;
    if (!ch->ui4InUse) return ORXDEMUX_FAIL;
    ModuleLock lock(2);
    // The PID of a running channel is fixed; stop the channel first.
    if (ch->ui4Running) return ORXDEMUX_FAIL;
    ch->i2Pid = (i16)pid;
    return pid < 8192 ? ORXDEMUX_OK : ORXDEMUX_BAD_PARAM;
}

u32 ORXDEMUX_RegisterChannelCallBack(u8 demux, u8 channel, ORXDEMUX_SectionCallback callback) {
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    if (!ch) return ORXDEMUX_FAIL;
    ModuleLock lock(3);
    // Takes effect with the next section. One that was already copied may still reach the former
    // callback after this returns, because callbacks run outside the mutex.
    ch->pfSectionCallback = callback;
    return ORXDEMUX_OK;
}

u32 ORXDEMUX_FilterAlloc(u8 demux, u8 channel, u8* filter) {
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    if (!filter || !ch || !ch->ui4InUse) return ORXDEMUX_BAD_PARAM;
    ModuleLock lock(4);
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    if (pti.ui1FiltersInUse == pti.ui1Filters) return ORXDEMUX_NO_FREE;
    i32 index = ORXDEMUX_SearchFreeFilter(demux);
    if (index < 0) return ORXDEMUX_FAIL;
    ORXDEMUX_Filter& f = pti.pstFilters[index];
    // Only missing patterns are allocated, so a record that still has its own keeps them.
    if (!f.pu1Match) f.pu1Match = (u8*)ORXDEMUX_MemAlloc(ORXDEMUX_PATTERN_BYTES);
    if (!f.pu1Mask) f.pu1Mask = (u8*)ORXDEMUX_MemAlloc(ORXDEMUX_PATTERN_BYTES);
    if (!f.pu1Negate) f.pu1Negate = (u8*)ORXDEMUX_MemAlloc(ORXDEMUX_PATTERN_BYTES);
    if (!f.pu1Match || !f.pu1Mask || !f.pu1Negate) {
        ORXDEMUX_FreeFilterRes(demux, (u8)index);
        return ORXDEMUX_FAIL;
    }
    // Reserved but silent: with ui4Enabled at 0 the matching skips this filter until
    // ORXDEMUX_SetFilter attaches it.
    f.ui4InUse = 1;
    f.ui1ChannelIndex = channel;
    f.ui4Enabled = 0;
    f.ui4Associated = 0;
    f.ui4ClientData = 0;
    f.ui1Depth = 0;
    memset(f.pu1Match, 0, ORXDEMUX_PATTERN_BYTES);
    memset(f.pu1Mask, 0, ORXDEMUX_PATTERN_BYTES);
    memset(f.pu1Negate, 0xFF, ORXDEMUX_PATTERN_BYTES);
    ++pti.ui1FiltersInUse;
    *filter = (u8)index;
    return ORXDEMUX_OK;
}

u32 ORXDEMUX_SetFilter(u8 demux, u8 channel, u8 filter, uintptr_t clientData, u8 depth, const u8* match,
                       const u8* mask, const u8* negate) {
    if (!DemuxConfigured(demux) || depth > ORXDEMUX_PATTERN_BYTES || !match || !mask || !negate) {
        return ORXDEMUX_BAD_PARAM;
    }
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    ORXDEMUX_Filter* f = FilterRecord(demux, filter);
    if (!ch || !f || !ch->ui4InUse || !f->ui4InUse || ch->i2Pid < 0) return ORXDEMUX_FAIL;
    ModuleLock lock(5);
    for (u32 i = 0; i < ORXDEMUX_PATTERN_BYTES; ++i) {
        if (i < depth) {
            f->pu1Match[i] = match[i];
            f->pu1Mask[i] = mask[i];
            f->pu1Negate[i] = negate[i];
        } else {
            f->pu1Mask[i] = 0;
        }
        // A negated version condition always compares the five version bits.
        if (i == 3 && i < depth && negate[3] == 0xC1) f->pu1Mask[3] &= (u8)~0x3E;
    }
    f->ui4ClientData = clientData;
    f->ui1Depth = depth;
    // The HAL gets the caller's own arrays. The version bits forced into the mask above exist only
    // in the record, where FilterMatches applies them.
    if (DmxHalFilterAllocate(gpstDemuxDet[demux].ui4DriverHandle, depth, match, mask, negate, &f->ui4HalFilter) != 0) {
        // Frees the filter itself, so after this failure the index no longer belongs to the
        // caller. A failure in ORXDEMUX_SetFilterChannel below leaves the filter allocated.
        ORXDEMUX_FreeFilter(demux, filter);
        return ORXDEMUX_FAIL;
    }
    // Takes the module mutex again while lock 5 is held, so the mutex has to allow nested locking
    // by one task.
    return ORXDEMUX_SetFilterChannel((u8)ch->i1DemuxIndex, channel, filter);
}

u32 ORXDEMUX_SetFilterChannel(u8 demux, u8 channel, u8 filter) {
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    ORXDEMUX_Filter* f = FilterRecord(demux, filter);
    if (!ch || !f || !ch->ui4InUse || !f->ui4InUse) return ORXDEMUX_BAD_PARAM;
    ModuleLock lock(6);
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    for (u32 i = 0; i < pti.ui1Channels; ++i) {
        const ORXDEMUX_Channel& other = pti.pstChannels[i];
        // One PID belongs to one channel of a demux: if channel 3 is in use with PID 0x12,
        // attaching a filter to channel 5 with the same PID is refused.
        if (i != channel && other.ui4InUse && !other.ui4BeingDeleted && other.i2Pid == ch->i2Pid) {
            return ORXDEMUX_PID_TAKEN;
        }
    }
    // The PID is given to the HAL only while the channel is stopped; a filter added to a running
    // one joins without disturbing it.
    if (!ch->ui4Running &&
        DmxHalSlotSetPidByModuleSlotIndex(channel, 0, ch->ui4HalChannel, (u32)(u16)ch->i2Pid) != 0) {
        return ORXDEMUX_HAL_FAIL;
    }
    // Attached once and enabled along with it, so a new filter needs no ORXDEMUX_ControlFilter
    // call. A second call for the same filter leaves a disabled one disabled.
    if (!f->ui4Associated) {
        if (DmxHalFilterAssociate(f->ui4HalFilter, ch->ui4HalChannel) != 0) return ORXDEMUX_HAL_FAIL;
        f->ui4Associated = 1;
        f->ui4Enabled = 1;
    }
    return ORXDEMUX_OK;
}

u32 ORXDEMUX_ControlFilter(u8 demux, u8 filter, u32 action) {
    if (!DemuxConfigured(demux)) return ORXDEMUX_BAD_PARAM;
    ORXDEMUX_Filter* f = FilterRecord(demux, filter);
    if (!f) return ORXDEMUX_FAIL;
    ModuleLock lock(7);
    if (!f->ui4InUse) return ORXDEMUX_NO_FREE;
    ORXDEMUX_Channel* ch = ChannelRecord(demux, f->ui1ChannelIndex);
    // On a stopped channel only the flag changes, without a HAL call; the flag is what
    // MatchFilterSelection reads.
    bool running = ch && ch->ui4Running;
    if (action == ORXDEMUX_ENABLE && !f->ui4Enabled) {
        if (!running || DmxHalModifyGlobalFilterState(&f->ui4HalFilter, 1) == 0) f->ui4Enabled = 1;
    } else if (action == ORXDEMUX_DISABLE && f->ui4Enabled) {
        if (!running || DmxHalModifyGlobalFilterState(&f->ui4HalFilter, 1) == 0) f->ui4Enabled = 0;
    }
    return ORXDEMUX_OK;
}

u32 ORXDEMUX_ControlChannel(u8 demux, u8 channel, u32 action) {
    if (!DemuxConfigured(demux)) return ORXDEMUX_BAD_PARAM;
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    if (!ch || !ch->ui4InUse) return ORXDEMUX_FAIL;
    ModuleLock lock(8);
    if (action != ORXDEMUX_ENABLE && action != ORXDEMUX_DISABLE) return ORXDEMUX_OK;
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    // Room for every filter of the demux, so the collecting loop below cannot overrun it.
    u32* handles = (u32*)ORXDEMUX_MemAlloc(pti.ui1Filters * sizeof(u32));
    if (!handles) return ORXDEMUX_NO_MEMORY;
    u32 rc = ORXDEMUX_OK;
    if (action == ORXDEMUX_ENABLE && !ch->ui4Running && ch->i2Pid >= 0) {
        // The channel is open from its PID on; a PAT section that came before this start
        // closed it, and the request that starts now would wait for a PAT in vain.
        if (DmxHalSlotReopen(ch->ui4HalChannel) == 0 && DmxHalModifyGlobalFilterState(handles, 0) == 0) {
            ch->ui4Running = 1;
        } else {
            rc = ORXDEMUX_BAD_PARAM;
        }
    } else if (action == ORXDEMUX_DISABLE && ch->ui4Running && ch->i2Pid >= 0) {
        u32 count = 0;
        for (u32 i = 0; i < pti.ui1Filters; ++i) {
            ORXDEMUX_Filter& f = pti.pstFilters[i];
            if (f.ui4InUse && f.ui1ChannelIndex == channel && f.ui4Enabled) {
                // Starting the channel again does not set this flag back: each filter then needs
                // ORXDEMUX_ControlFilter before it receives sections.
                f.ui4Enabled = 0;
                handles[count++] = f.ui4HalFilter;
            }
        }
        if (DmxHalModifyGlobalFilterState(handles, count) == 0) ch->ui4Running = 0;
        else rc = ORXDEMUX_BAD_PARAM;
    }
    ORXDEMUX_MemFree(handles);
    return rc;
}

u32 ORXDEMUX_FreeFilter(u8 demux, u8 filter) {
    ORXDEMUX_Filter* f = FilterRecord(demux, filter);
    if (!f) return ORXDEMUX_BAD_FILTER;
    if (!f->ui4InUse) return ORXDEMUX_NO_FREE;
    ModuleLock lock(9);
    return FreeFilterLinks(demux, f);
}

// A channel whose HAL side failed to close is still released by "ChnRemMgmt", so its record
// is freed in every case: a record left in use would point at freed buffers. The failure is
// still returned.
u32 ORXDEMUX_FreeChan(u8 demux, u8 channel) {
    ORXDEMUX_Channel* ch = ChannelRecord(demux, channel);
    if (!ch) return ORXDEMUX_BAD_CHANNEL;
    if (!ch->ui4InUse) return ORXDEMUX_CHANNEL_NOT_IN_USE;
    // Called before the lock is taken, since it waits for the deletion task, which needs the
    // mutex.
    u32 rc = FreeResources(demux, channel);
    ModuleLock lock(10);
    if (rc != ORXDEMUX_OK) ORX_TRACE_ERR("channel %u freed after HAL failure %u\n", channel, rc);
    ch->i2Pid = -1;
    ch->ui4Running = 0;
    ch->ui4InUse = 0;
    ch->pfSectionCallback = nullptr;
    --gpstDemuxDet[demux].ui1ChannelsInUse;
    // Possible only now: FreeResources has returned, so the deletion task will not signal this
    // semaphore any more.
    ORXOS_SemaphoreDelete(ch->pstDeletionDone);
    ch->pstDeletionDone = nullptr;
    return rc;
}

// A section longer than the channel's buffer cannot be copied whole; it is dropped rather
// than passed on cut, since a cut section would later be parsed as if it were complete.
// The copies are made under the module mutex and handed to the channel's callback after it
// is released: the callback may wait for room in a task's queue, and that task may itself
// need the mutex.
void ORXDEMUX_DBaseSectionReceiveCallback(u32, u8 channel, const u8* section, u32 length) {
    // Holds all that the callback needs, so no record is read after the mutex is released, when
    // the filter may already be freed.
    struct Copy {
        u8 ui1Filter;
        uintptr_t ui4ClientData;
        u8* pu1Section;
    } copies[ORXDEMUX_MAX_MATCHES];
    u32 made = 0;
    ORXDEMUX_SectionCallback callback = nullptr;
    // The callback is registered before ORXDEMUX_Init, so a section can arrive while there is no
    // mutex yet; it is dropped.
    if (!gpstModCntrParams) return;
    {
        ModuleLock lock(11);
        ORXDEMUX_Channel* ch = ChannelRecord(0, channel);
        if (!ch || !gpstDemuxDet[0].pstFilters || !ch->pu1CopyBuffer || !section) return;
        if (length > ch->ui4BufferSize) {
            ORX_TRACE_ERR("section of %u bytes on channel %u dropped (buffer %u)\n", length, channel, ch->ui4BufferSize);
            return;
        }
        memcpy(ch->pu1CopyBuffer, section, length);
        FilterMatch matches[ORXDEMUX_MAX_MATCHES];
        u32 count = MatchFilterSelection(0, channel, matches, ch->pu1CopyBuffer, length);
        callback = ch->pfSectionCallback;
        // Tested before any copy is made, because without a callback nobody would free the copies.
        if (!callback || length == 0) return;
        for (u32 i = 0; i < count; ++i) {
            u8* copy = ProcessSection(ch->pu1CopyBuffer, length);
            // When memory runs out the remaining filters miss this section, while the copies
            // already made are still delivered.
            if (!copy) break;
            copies[made++] = {matches[i].ui1Filter, gpstDemuxDet[0].pstFilters[matches[i].ui1Filter].ui4ClientData, copy};
        }
    }
    for (u32 i = 0; i < made; ++i) callback(0, channel, copies[i].ui1Filter, copies[i].ui4ClientData, length, copies[i].pu1Section);
}

// Turns a HAL channel handle into a record index. "Not found" is ORXDEMUX_MAX_CHANNELS, since 0 is
// a valid index. Channels being deleted are included, as they keep their handle until the HAL
// releases it.
u8 ORXDEMUX_IsChannelHandleAvailable(u32 channelHandle) {
    if (!DemuxConfigured(0) || !gpstDemuxDet[0].pstChannels) return ORXDEMUX_MAX_CHANNELS;
    ModuleLock lock(12);
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[0];
    for (u8 i = 0; i < pti.ui1Channels; ++i) {
        const ORXDEMUX_Channel& ch = pti.pstChannels[i];
        if ((ch.ui4InUse || ch.ui4BeingDeleted) && ch.ui4HalChannel == channelHandle) return i;
    }
    return ORXDEMUX_MAX_CHANNELS;
}

// The list stays the module's: callers must not free it, and it is gone after ORXDEMUX_Terminate.
// With a null argument or before the start, nothing is written and the result is still 0.
u32 ORXDEMUX_GetDmxId(u8* count, u8** list) {
    if (!count || !list || !gpstModCntrParams) return 0;
    *count = ORXDEMUX_GetNoOfPtisUsedWithFilters();
    *list = gpstModCntrParams->pu1DemuxList;
    return 0;
}

u32 ORXDEMUX_GetPtiHandle(u8 demux) { return demux < gui1PtiCount && gpstDemuxDet ? gpstDemuxDet[demux].ui4DriverHandle : 0; }

u8 ORXDEMUX_GetMaxNoOfPtis(void) { return gui1PtiCount; }

u8 ORXDEMUX_GetNoOfPtisUsedWithFilters(void) {
    u8 count = 0;
    for (u8 d = 0; gpstDemuxDet && d < gui1PtiCount; ++d) count += gpstDemuxDet[d].pstFilters ? 1 : 0;
    return count;
}

// Writes the indices in rising order; the caller's array must hold as many bytes as
// ORXDEMUX_GetNoOfPtisUsedWithFilters returns.
u32 ORXDEMUX_GetPtiIndexUsedWithFilters(u8* indices) {
    u32 n = 0;
    for (u8 d = 0; indices && gpstDemuxDet && d < gui1PtiCount; ++d) {
        if (gpstDemuxDet[d].pstFilters) indices[n++] = d;
    }
    return 0;
}

i32 ORXDEMUX_SearchFreeChan(u8 demux) {
    if (!DemuxConfigured(demux) || !gpstDemuxDet[demux].pstChannels) return -1;
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    for (u32 i = 0; i < pti.ui1Channels; ++i) {
        // Both flags count: a channel given up by its client is not free until its HAL side is
        // released.
        if (!pti.pstChannels[i].ui4InUse && !pti.pstChannels[i].ui4BeingDeleted) return (i32)i;
    }
    return -1;
}

i32 ORXDEMUX_SearchFreeFilter(u8 demux) {
    if (!DemuxConfigured(demux) || !gpstDemuxDet[demux].pstFilters) return -1;
    ORXDEMUX_PtiInfo& pti = gpstDemuxDet[demux];
    for (u32 i = 0; i < pti.ui1Filters; ++i) {
        // One flag is enough here, since filters are closed within the call that frees them and
        // not by the deletion task.
        if (!pti.pstFilters[i].ui4InUse) return (i32)i;
    }
    return -1;
}

u32 ORXDEMUX_IsDataComing(void) { return 1; }

u16 ORXDEMUX_GetInvalidPid(void) { return (u16)DmxHalGetInvalidPid(); }

void ORXDEMUX_FreeFilterRes(u8 demux, u8 filter) {
    ORXDEMUX_Filter* f = FilterRecord(demux, filter);
    if (!f) return;
    ORXDEMUX_MemFree(f->pu1Match);
    ORXDEMUX_MemFree(f->pu1Mask);
    ORXDEMUX_MemFree(f->pu1Negate);
    // Nulling is essential: ORXDEMUX_FilterAlloc would otherwise reuse the freed blocks, and the
    // matching would read them.
    f->pu1Match = f->pu1Mask = f->pu1Negate = nullptr;
}

}  // extern "C"
