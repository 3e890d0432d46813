// The demux manager's pass-through family over the demux adaptation.
#include "si/demux_passthrough.h"

namespace {

// The handle value that stands for none.
const u32 kNoHandle = 0xFFFFFFFFu;

}  // namespace

extern "C" {

// A handle of 0 passes this test, since only 0xFFFFFFFF stands for none; a zeroed handle variable
// is therefore not refused here. The mode is not checked either, and the adaptation's status goes
// back to the caller unchanged.
u32 ORXDEMUX_BufferSetOverflowControl(u32 bufferHandle, u32 mode) {
    if (bufferHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalBufferSetOverflowControl(bufferHandle, mode);
}

// On a null pointer the call returns before the adaptation is entered, so nothing has been
// allocated and there is nothing to undo. The demux index, size and flag go through unchecked.
u32 ORXDEMUX_BufferAllocateManual(u32 demux, u32 size, u32 flag, u32* bufferHandle) {
    if (!bufferHandle) return ORX_BAD_PARAM;
    return DmxHalBufferAllocateManual(demux, size, flag, bufferHandle);
}

// With no test in front, 0xFFFFFFFF also reaches the adaptation, so the answer for that value is
// the adaptation's own and callers cannot count on 2 as they can with the slot and signal entries.
u32 ORXDEMUX_BufferDeallocate(u32 bufferHandle) {
    return DmxHalBufferDeallocate(bufferHandle);
}

u32 ORXDEMUX_BufferAllocate(u32 demux, u32 size, u32 flag, u32* bufferHandle) {
    if (!bufferHandle) return ORX_BAD_PARAM;
    return DmxHalBufferAllocate(demux, size, flag, bufferHandle);
}

u32 ORXDEMUX_BufferPacketCount(u32 bufferHandle, u32* count) {
    // Either failure returns before the call, so the caller's count keeps its earlier value; read
    // it only after checking the status.
    if (bufferHandle == kNoHandle || !count) return ORX_BAD_PARAM;
    return DmxHalBufferPacketCount(bufferHandle, count);
}

u32 ORXDEMUX_BufferFlush(u32 bufferHandle) {
    if (bufferHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalBufferFlush(bufferHandle);
}

u32 ORXDEMUX_BufferReadSection(u32 bufferHandle, u8* data, u32 size) {
    // Only the pointer is tested: a size of 0 is handed on as it is.
    if (bufferHandle == kNoHandle || !data) return ORX_BAD_PARAM;
    return DmxHalBufferReadSection(bufferHandle, data, size);
}

// The PID is not range-checked: transport stream PIDs have 13 bits, so 0x1FFF is the highest, yet
// 0x2000 would be passed on just the same.
u32 ORXDEMUX_SlotUpdatePid(u32 channelHandle, u32 pid) {
    if (channelHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSlotUpdatePid(channelHandle, pid);
}

u32 ORXDEMUX_SlotUnLink(u32 channelHandle) {
    if (channelHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSlotUnLink(channelHandle);
}

u32 ORXDEMUX_SlotSetPid(u32 channelHandle, u32 pid) {
    if (channelHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSlotSetPid(channelHandle, pid);
}

u32 ORXDEMUX_SlotDeallocate(u32 channelHandle) {
    if (channelHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSlotDeallocate(channelHandle);
}

u32 ORXDEMUX_SlotClearPid(u32 channelHandle) {
    if (channelHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSlotClearPid(channelHandle);
}

u32 ORXDEMUX_SlotAllocate(u32 demux, u32* channelHandle, const DmxHal_SlotRequest* slotType, u32 bufferSize, u32 tableKind) {
    // The request is tested for null only; its fields, the demux index and the buffer size are
    // handed on unread.
    if (!channelHandle || !slotType) return ORX_BAD_PARAM;
    return DmxHalSlotAllocate(demux, channelHandle, slotType, bufferSize, tableKind);
}

u32 ORXDEMUX_SlotQuery(u32 channelHandle, u32* pid) {
    if (channelHandle == kNoHandle || !pid) return ORX_BAD_PARAM;
    return DmxHalSlotQuery(channelHandle, pid);
}

u32 ORXDEMUX_SlotLinkToBuffer(u32 channelHandle, u32 bufferHandle) {
    // One missing handle is enough to refuse: channel 5 with buffer 0xFFFFFFFF gives 2 and the
    // adaptation is not called.
    if (channelHandle == kNoHandle || bufferHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSlotLinkToBuffer(channelHandle, bufferHandle);
}

u32 ORXDEMUX_SignalWaitBuffer(u32 signalHandle, u32 timeoutMs) {
    // The test comes first, so a missing signal is answered at once, whatever the timeout.
    if (signalHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSignalWaitBuffer(signalHandle, timeoutMs);
}

u32 ORXDEMUX_SignalDisassociateBuffer(u32 signalHandle, u32 bufferHandle) {
    if (signalHandle == kNoHandle || bufferHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSignalDisassociateBuffer(signalHandle, bufferHandle);
}

u32 ORXDEMUX_SignalDeallocate(u32 signalHandle) {
    if (signalHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSignalDeallocate(signalHandle);
}

u32 ORXDEMUX_SignalAllocate(u32 demux, u32* signalHandle) {
    if (!signalHandle) return ORX_BAD_PARAM;
    return DmxHalSignalAllocate(demux, signalHandle);
}

u32 ORXDEMUX_SignalAssociateBuffer(u32 signalHandle, u32 bufferHandle) {
    if (signalHandle == kNoHandle || bufferHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSignalAssociateBuffer(signalHandle, bufferHandle);
}

u32 ORXDEMUX_SignalAbort(u32 signalHandle) {
    if (signalHandle == kNoHandle) return ORX_BAD_PARAM;
    return DmxHalSignalAbort(signalHandle);
}

u32 ORXDEMUX_Term(void) { return DmxHalTerm(); }

void ORXDEMUX_GetDemuxPartition(void) {}

}  // extern "C"
