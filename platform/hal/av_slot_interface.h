// The AV module's older interface for decoding through demux slots and per-decoder handles,
// and its dormant task "ORXAV_Task". No path of this configuration uses either: the live
// player takes its streams from the demux itself, so the audio and video layers' buffer and
// start entries below them are fixed answers. Kept complete for the interface's users; called
// from any one task at a time (no lock, like the rest of the AV module).
// Results: 0 success, 1 failure (traced "ORXAV.C %d><Err>...").
#ifndef ORX_PLATFORM_HAL_AV_SLOT_INTERFACE_H
#define ORX_PLATFORM_HAL_AV_SLOT_INTERFACE_H

#include "platform/hal/demux_hal.h"
#include "platform/os/os_types.h"
#include "platform/os/task.h"

// The demux interface calls the slot interface makes (the demux interface lies above this
// layer and registers them when its module starts). Results as the ORXDMXIF_ calls give them.
struct ORXAV_DemuxOps {
    u32 (*pfSlotAllocate)(u32 demux, u32* slot, const DmxHal_SlotRequest* slotType, u32 bufferSize, u32 tableKind);
    u32 (*pfBufferAllocateManual)(u32 demux, u32 size, u32 flag, u32* buffer);
    u32 (*pfSlotSetPid)(u32 slot, u32 pid);
    u32 (*pfSlotLinkToBuffer)(u32 slot, u32 buffer);
    u32 (*pfSlotClearPid)(u32 slot);
    u32 (*pfSlotUnlink)(u32 slot);
    u32 (*pfSlotDeallocate)(u32 slot);
    u32 (*pfBufferDeallocate)(u32 buffer);
    // ORXDEMUX_IsDataComing, polled by "ORXAV_Task".
    u32 (*pfIsDataComing)(void);
};

#define ORXAV_SLOT_BUFFER_SIZE 0x10000u
#define ORXAV_TASK_STACK 20480u
#define ORXAV_TASK_PRIORITY 6u
#define ORXAV_TASK_MSG_SIZE 24u
#define ORXAV_TASK_QUEUE_DEPTH 50u

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread (or a test); the table is copied, a null table unsets every entry (each slot
// operation then fails with 1).
void ORXAV_RegisterDemuxOps(const ORXAV_DemuxOps* ops);

// A slot and a buffer on the PID, linked, handed to the audio / video layer; the slot and the
// buffer are kept in the AV record (words 10 and 11 audio, 12 and 13 video). A failure frees
// what was allocated. The video layer takes no buffer, so the video start always fails.
u32 ORXAV_DmxAudioStart(u32 instance, u32 pid);
u32 ORXAV_DmxAudioStop(u32 instance);
u32 ORXAV_DmxVideoStart(u32 instance, u32 pid);
u32 ORXAV_DmxVideoStop(u32 instance);
// The audio layer's start with {stream word, 1, 44100, 255}: its answer (the handle, 0).
u32 ORXAV_AudioStart(u32 instance, u32 streamWord);
// The video layer's start of the first decoder: 1.
u32 ORXAV_VideoStart(u32 instance, u32 codec);
// Keeps the stop flag in the record, marks no decoder running and clears the video layer: 0.
u32 ORXAV_VideoStop(u32 instance, u32 stopFlag);
// Opens viewport 0 or 1 of the first decoder: the video layer answers 1; 2 for another index.
u32 ORXAV_OpenViewPort(u32 instance, u32 index);

u32 ORXAVIF_AudioStart(u32 instance, u32 streamWord);
u32 ORXAVIF_DmxAudioStart(u32 instance, u32 pid);
u32 ORXAVIF_DmxAudioStop(u32 instance);
u32 ORXAVIF_VideoStart(u32 instance, u32 codec);
u32 ORXAVIF_VideoStop(u32 instance, u32 stopFlag);
u32 ORXAVIF_DmxVideoStart(u32 instance, u32 pid);
u32 ORXAVIF_DmxVideoStop(u32 instance);
// A slot on the PCR PID alone (the clock reads it; no buffer); the stop frees it.
u32 ORXAVIF_DmxPcrStart(u32 instance, u32 pid);
u32 ORXAVIF_DmxPcrStop(u32 instance);

// "ORXAV_Task": polls the demux for data for ever. Nothing creates it in this configuration;
// the creation gives the task (created and resumed) or null.
void ORXAV_CommonTask(void* unused);
ORXOS_TaskHandle ORXAV_CreateCommonTask(void);

#ifdef __cplusplus
}
#endif

#endif
