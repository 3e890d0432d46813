// The interface the rest of the system calls for demux channels and SI tables: thin wrappers
// over the demux manager and the section-table manager that turn every failure into 1.
#ifndef ORX_SI_DEMUX_INTERFACE_H
#define ORX_SI_DEMUX_INTERFACE_H

#include "platform/hal/demux_hal.h"
#include "platform/os/os_types.h"
#include "si/table_requests.h"

#ifdef __cplusplus
extern "C" {
#endif

// First start-up step: demux 0 (96 channels, 96 filters), the demux adaptation with its
// receive task and the section callback; then the demux manager and the table manager.
u32 ORXDMXIF_InitDemuxDriver(void);
u32 ORXDMXIF_InitModule(void);
u32 ORXDMXIF_TermModule(void);
u32 ORXDMXIF_GetPtiHandle(u8 demux);
u16 ORXDMXIF_GetInvalidPid(void);

u32 ORXDMXIF_TableClientRegister(u32* clientId, ORXTABLE_ClientCallBack callback);
u32 ORXDMXIF_TableClientUnRegister(u32 clientId);
u32 ORXDMXIF_TableRequestCreate(u32 clientId, const ORXTABLE_RequestParams* params, u32 userParam, u32* requestId);
u32 ORXDMXIF_TableRequestStart(u32 clientId, u32 requestId);
u32 ORXDMXIF_TableRequestStop(u32 clientId, u32 requestId);
u32 ORXDMXIF_TableRequestDelete(u32 clientId, u32 requestId);
u32 ORXDMXIF_TableFreeBuffer(ORXTABLE_SectionArray* sections);
u32 ORXDMXIF_GetDemuxID(u8* count, u8** list);
u32 ORXDMXIF_ReleaseDemuxID(u8* list);

// Slots and buffers of the demux adaptation, used by the AV module's slot interface. The first
// four give the ORXDEMUX_ result as it is (the read-pointer call does nothing: 0), the others
// turn any failure into 1. Any task.
u32 ORXDMXIF_BufferSetReadPointer(u32 bufferHandle, u32 pointer);
u32 ORXDMXIF_SlotUnlink(u32 channelHandle);
u32 ORXDMXIF_SlotDeallocate(u32 channelHandle);
u32 ORXDMXIF_BufferDeallocate(u32 bufferHandle);
u32 ORXDMXIF_BufferSetOverflowControl(u32 bufferHandle, u32 mode);
u32 ORXDMXIF_SlotLinkToBuffer(u32 channelHandle, u32 bufferHandle);
u32 ORXDMXIF_SlotSetPid(u32 channelHandle, u32 pid);
u32 ORXDMXIF_SlotClearPid(u32 channelHandle);
u32 ORXDMXIF_SlotAllocate(u32 demux, u32* channelHandle, const DmxHal_SlotRequest* slotType, u32 bufferSize,
                          u32 tableKind);
u32 ORXDMXIF_BufferAllocateManual(u32 demux, u32 size, u32 flag, u32* bufferHandle);
// Gives the AV module's slot interface these calls (and the demux manager's data poll); the
// module start does it, tests may call it again.
void ORXDMXIF_RegisterAvDemuxOps(void);

#ifdef __cplusplus
}
#endif

#endif
