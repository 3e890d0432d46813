// Demux adaptation: section channels and filters of the chip's demultiplexer for the demux
// manager, and the section-receive task "CmnSecRecvThrd" that hands every received section to
// the demux manager's section callback. Results: 0 success, 1 driver failure unless stated.
#ifndef ORX_PLATFORM_HAL_DEMUX_HAL_H
#define ORX_PLATFORM_HAL_DEMUX_HAL_H

#include "platform/os/os_types.h"

#define DMXHAL_INVALID_PID 8191u
#define DMXHAL_MODULE_COUNT 4u
#define DMXHAL_MAX_DATA_HANDLES 96u
#define DMXHAL_MAX_ACQUIRE 256u
#define DMXHAL_WAIT_MS 1000u
#define DMXHAL_RESULT_PID_IN_USE 11u
#define DMXHAL_RESULT_TIMEOUT 15u

// Called in "CmnSecRecvThrd" with the section lock and mutex held; the section bytes lie in
// the driver's buffer and are valid only during the call.
typedef void (*DmxHal_SectionCallback)(u32 channelHandle, u8 channelIndex, const u8* section, u32 length);

struct DmxHal_ModuleCallback {
    u32 ui4Module;   // 0 to 3
    DmxHal_SectionCallback pfSectionCallback;
};

// The slot request of a channel allocation; the adaptation does not read it.
struct DmxHal_SlotRequest {
    u32 aui4Word[4];
};

#ifdef __cplusplus
extern "C" {
#endif

// Start-up (first start-up step, through the demux manager's driver set-up): driver, demux 0
// on TS port 0, the section lock and mutex, and "CmnSecRecvThrd".
u32 DmxHalInit(void);
u32 DmxHalTerm(void);
// Stores the section callback of a module: 1 for a null record or a module above 3.
u32 ORXDEMUX_DemuxModuleCallBackInit(const DmxHal_ModuleCallback* callback);

// Channels. Table kinds 6 and 7 (TDT, TOT) get a channel without CRC check.
u32 DmxHalSlotAllocate(u32 demux, u32* channelHandle, const DmxHal_SlotRequest* slotType, u32 bufferSize,
                       u32 tableKind);
u32 DmxHalSlotDeallocate(u32 channelHandle);
u32 DmxHalSlotClearPid(u32 channelHandle);
u32 DmxHalSlotClearPidByModule(u32 unused, u32 channelHandle);
u32 DmxHalSlotUpdatePid(u32 channelHandle, u32 pid);
// Points the channel at the PID and opens it, unless a channel of demux 0 already carries the
// PID (then 0 and nothing changes; DmxHalSlotSetPid answers 11 there).
u32 DmxHalSlotSetPidByModuleSlotIndex(u32 channelIndex, u32 unused, u32 channelHandle, u32 pid);
u32 DmxHalSlotSetPid(u32 channelHandle, u32 pid);
// Opens a channel that the receive task closed on a PAT section; an open one is left alone.
u32 DmxHalSlotReopen(u32 channelHandle);
// 11 and the handle when a channel of demux 0 carries the PID, else 1.
u32 DmxHalGetChannelHandle(u32 unused, u32* channelHandle, u32 pid);

// Filters: depth, then up to 16 match, mask and negate bytes (the rest are 0).
u32 DmxHalFilterAllocate(u32 demux, u32 depth, const u8* match, const u8* mask, const u8* negate,
                         u32* filterHandle);
u32 DmxHalFilterDeallocate(u32 filterHandle);
u32 DmxHalFilterAssociate(u32 filterHandle, u32 channelHandle);
u32 DmxHalFilterDisassociate(u32 filterHandle, u32 channelHandle);
struct DmxHal_FilterSetting {
    u32 ui4TableKind;
    u32 aui4Unused[2];
    const u8* pu1Match;
    const u8* pu1Mask;
};
// Replaces match and mask: depth 16, or 8 for table kind 6; negate bytes 0.
u32 DmxHalFilterSet(u32 filterHandle, const DmxHal_FilterSetting* setting);

// The driver's data-handle calls (the receive task calls the driver itself).
u32 DmxHalGetDataHandle(u32* channelHandles, u32* count, u32 timeoutMs);
u32 DmxHalSelectDataHandle(const u32* watch, u32 watchCount, u32* channelHandles, u32* count, u32 timeoutMs);
u32 DmxHalAcquireBuf(u32 channelHandle, u32 wanted, u32* acquired, void* buffers, u32 timeoutMs);
u32 DmxHalReleaseBuf(u32 channelHandle, u32 count, const void* buffers);
u32 DmxHalGetInvalidPid(void);

// Buffers and signals belong to the driver's channels: these keep the demux manager's
// interface complete and do nothing (0).
u32 DmxHalUpdateModuleReqDetails(void);
u32 DmxHalModifyGlobalFilterState(const u32* filterHandles, u32 count);
u32 DmxHalFiltersFlush(u32 bufferHandle, u32 filterHandle, u32 flag);
u32 DmxHalSignalAbort(u32 signalHandle);
u32 DmxHalSignalAllocate(u32 demux, u32* signalHandle);
u32 DmxHalSignalDeallocate(u32 signalHandle);
u32 DmxHalSignalAssociateBuffer(u32 signalHandle, u32 bufferHandle);
u32 DmxHalSignalDisassociateBuffer(u32 signalHandle, u32 bufferHandle);
u32 DmxHalSignalWaitBuffer(u32 signalHandle, u32 timeoutMs);
u32 DmxHalSlotLinkToBuffer(u32 channelHandle, u32 bufferHandle);
u32 DmxHalSlotQuery(u32 channelHandle, u32* pid);
u32 DmxHalSlotUnLink(u32 channelHandle);
u32 DmxHalBufferAllocate(u32 demux, u32 size, u32 flag, u32* bufferHandle);
u32 DmxHalBufferAllocateManual(u32 demux, u32 size, u32 flag, u32* bufferHandle);
u32 DmxHalBufferDeallocate(u32 bufferHandle);
u32 DmxHalBufferReadSection(u32 bufferHandle, u8* data, u32 size);
u32 DmxHalBufferFlush(u32 bufferHandle);
u32 DmxHalBufferPacketCount(u32 bufferHandle, u32* count);
u32 DmxHalBufferSetReadPointer(u32 bufferHandle, u32 pointer);
u32 DmxHalBufferSetOverflowControl(u32 bufferHandle, u32 mode);

// Driver wrappers: the driver call of the same name, its result unchanged.
u32 ORX_CDI_DEMUX_Init(u32 demux);
u32 ORX_CDI_DEMUX_DeInit(void);

#ifdef __cplusplus
}
#endif

#endif
