// Interface layer over the demux manager and the section-table manager.
#include "si/demux_interface.h"

#include "platform/hal/av_slot_interface.h"
#include "si/demux_manager.h"
#include "si/demux_passthrough.h"

namespace {

// Passes calls on to the demux manager and the section-table manager and folds their various error
// codes into 0 or 1. Callers therefore learn that a call failed but not why. The exceptions hand
// the manager's value through unchanged: the PTI handle, the invalid PID, slot unlinking and the
// two deallocations. ORXDMXIF_InitDemuxDriver has to run before ORXDMXIF_InitModule, which also
// hands the slot calls to the AV module.
u32 AsResult(i32 rc) { return rc == 0 ? 0u : 1u; }

}  // namespace

extern "C" {

// Creates the demux details and registers the section callback; without those details
// ORXDEMUX_Init fails.
u32 ORXDMXIF_InitDemuxDriver(void) { return AsResult((i32)ORXDEMUX_DemuxDriverInit()); }

// If the demux manager does not start, neither the AV calls are registered nor the table manager
// started, and the caller gets 1.
u32 ORXDMXIF_InitModule(void) {
    if (ORXDEMUX_Init() != 0) return 1;
    ORXDMXIF_RegisterAvDemuxOps();
    ORXTABLE_Init();
    return 0;
}

// Takes down the table manager before the demux manager, the reverse of the start.
u32 ORXDMXIF_TermModule(void) {
    ORXTABLE_Terminate();
    ORXDEMUX_Terminate();
    return 0;
}

u32 ORXDMXIF_GetPtiHandle(u8 demux) { return ORXDEMUX_GetPtiHandle(demux); }

u16 ORXDMXIF_GetInvalidPid(void) { return ORXDEMUX_GetInvalidPid(); }

u32 ORXDMXIF_TableClientRegister(u32* clientId, ORXTABLE_ClientCallBack callback) {
    return AsResult((i32)ORXTABLE_ClientRegister(clientId, callback));
}

u32 ORXDMXIF_TableClientUnRegister(u32 clientId) { return AsResult(ORXTABLE_ClientUnRegister(clientId)); }

u32 ORXDMXIF_TableRequestCreate(u32 clientId, const ORXTABLE_RequestParams* params, u32 userParam, u32* requestId) {
    return AsResult(ORXTABLE_RequestCreate(clientId, params, userParam, requestId));
}

u32 ORXDMXIF_TableRequestStart(u32 clientId, u32 requestId) {
    u32 rc = ORXTABLE_RequestStart(clientId, requestId);
    // The manager's own code is traced here because the return value below reduces it to 1.
    if (rc != 0) ORX_TRACE_FIXED("demux_interface", "-E>Filter start fail E[%#X]\n", (unsigned)rc);
    return AsResult((i32)rc);
}

u32 ORXDMXIF_TableRequestStop(u32 clientId, u32 requestId) { return AsResult((i32)ORXTABLE_RequestStop(clientId, requestId)); }

u32 ORXDMXIF_TableRequestDelete(u32 clientId, u32 requestId) {
    return AsResult((i32)ORXTABLE_RequestDelete(clientId, requestId));
}

u32 ORXDMXIF_TableFreeBuffer(ORXTABLE_SectionArray* sections) { return AsResult((i32)ORXTABLE_FreeBuffer(sections)); }

u32 ORXDMXIF_GetDemuxID(u8* count, u8** list) { return AsResult((i32)ORXTABLE_GetDemuxId(count, list)); }

u32 ORXDMXIF_ReleaseDemuxID(u8* list) { return AsResult((i32)ORXTABLE_ReleaseDemuxId(list)); }

u32 ORXDMXIF_BufferSetReadPointer(u32 bufferHandle, u32 pointer) { return 0; }
u32 ORXDMXIF_SlotUnlink(u32 channelHandle) { return ORXDEMUX_SlotUnLink(channelHandle); }
u32 ORXDMXIF_SlotDeallocate(u32 channelHandle) { return ORXDEMUX_SlotDeallocate(channelHandle); }
u32 ORXDMXIF_BufferDeallocate(u32 bufferHandle) { return ORXDEMUX_BufferDeallocate(bufferHandle); }

u32 ORXDMXIF_BufferSetOverflowControl(u32 bufferHandle, u32 mode) {
    return AsResult((i32)ORXDEMUX_BufferSetOverflowControl(bufferHandle, mode));
}
u32 ORXDMXIF_SlotLinkToBuffer(u32 channelHandle, u32 bufferHandle) {
    return AsResult((i32)ORXDEMUX_SlotLinkToBuffer(channelHandle, bufferHandle));
}
u32 ORXDMXIF_SlotSetPid(u32 channelHandle, u32 pid) { return AsResult((i32)ORXDEMUX_SlotSetPid(channelHandle, pid)); }
u32 ORXDMXIF_SlotClearPid(u32 channelHandle) { return AsResult((i32)ORXDEMUX_SlotClearPid(channelHandle)); }
u32 ORXDMXIF_SlotAllocate(u32 demux, u32* channelHandle, const DmxHal_SlotRequest* slotType, u32 bufferSize,
                          u32 tableKind) {
    return AsResult((i32)ORXDEMUX_SlotAllocate(demux, channelHandle, slotType, bufferSize, tableKind));
}
u32 ORXDMXIF_BufferAllocateManual(u32 demux, u32 size, u32 flag, u32* bufferHandle) {
    return AsResult((i32)ORXDEMUX_BufferAllocateManual(demux, size, flag, bufferHandle));
}

// The entries are matched by position, so their order must follow the fields of ORXAV_DemuxOps.
// The last one, the data poll, goes straight to the demux manager and has no wrapper here.
void ORXDMXIF_RegisterAvDemuxOps(void) {
    const ORXAV_DemuxOps ops = {ORXDMXIF_SlotAllocate,  ORXDMXIF_BufferAllocateManual, ORXDMXIF_SlotSetPid,
                                ORXDMXIF_SlotLinkToBuffer, ORXDMXIF_SlotClearPid,      ORXDMXIF_SlotUnlink,
                                ORXDMXIF_SlotDeallocate,   ORXDMXIF_BufferDeallocate,  ORXDEMUX_IsDataComing};
    ORXAV_RegisterDemuxOps(&ops);
}

}  // extern "C"
