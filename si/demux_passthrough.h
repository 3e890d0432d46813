// The demux manager's pass-through family: each entry answers 2 when a handle argument is
// 0xFFFFFFFF or a pointer argument is null (ORXDEMUX_BufferDeallocate checks nothing), and
// otherwise the demux adaptation's operation of the same name (ORXDEMUX_SlotSetPid gives
// DmxHalSlotSetPid and so on). Any task; the adaptation's rules hold. Buffers and signals
// belong to the driver's channels here, so their entries do nothing and give 0.
#ifndef ORX_SI_DEMUX_PASSTHROUGH_H
#define ORX_SI_DEMUX_PASSTHROUGH_H

#include "platform/hal/demux_hal.h"
#include "platform/os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

u32 ORXDEMUX_BufferSetOverflowControl(u32 bufferHandle, u32 mode);
u32 ORXDEMUX_BufferAllocateManual(u32 demux, u32 size, u32 flag, u32* bufferHandle);
u32 ORXDEMUX_BufferDeallocate(u32 bufferHandle);
u32 ORXDEMUX_BufferAllocate(u32 demux, u32 size, u32 flag, u32* bufferHandle);
u32 ORXDEMUX_BufferPacketCount(u32 bufferHandle, u32* count);
u32 ORXDEMUX_BufferFlush(u32 bufferHandle);
u32 ORXDEMUX_BufferReadSection(u32 bufferHandle, u8* data, u32 size);
u32 ORXDEMUX_SlotUpdatePid(u32 channelHandle, u32 pid);
u32 ORXDEMUX_SlotUnLink(u32 channelHandle);
u32 ORXDEMUX_SlotSetPid(u32 channelHandle, u32 pid);
u32 ORXDEMUX_SlotDeallocate(u32 channelHandle);
u32 ORXDEMUX_SlotClearPid(u32 channelHandle);
u32 ORXDEMUX_SlotAllocate(u32 demux, u32* channelHandle, const DmxHal_SlotRequest* slotType, u32 bufferSize, u32 tableKind);
u32 ORXDEMUX_SlotQuery(u32 channelHandle, u32* pid);
u32 ORXDEMUX_SlotLinkToBuffer(u32 channelHandle, u32 bufferHandle);
u32 ORXDEMUX_SignalWaitBuffer(u32 signalHandle, u32 timeoutMs);
u32 ORXDEMUX_SignalDisassociateBuffer(u32 signalHandle, u32 bufferHandle);
u32 ORXDEMUX_SignalDeallocate(u32 signalHandle);
u32 ORXDEMUX_SignalAllocate(u32 demux, u32* signalHandle);
u32 ORXDEMUX_SignalAssociateBuffer(u32 signalHandle, u32 bufferHandle);
u32 ORXDEMUX_SignalAbort(u32 signalHandle);
u32 ORXDEMUX_Term(void);
// The demux manager's partition is module pool 4: there is nothing to look up; does nothing.
void ORXDEMUX_GetDemuxPartition(void);

#ifdef __cplusplus
}
#endif

#endif
