// The AV module's older slot interface and its dormant task.
#include "platform/hal/av_slot_interface.h"

#include <atomic>
#include <mutex>

#include "platform/hal/av_module.h"
#include "platform/hal/av_player.h"
#include "platform/hal/display.h"

namespace {

// Starts and stops audio, video and PCR streams through a table of demux operations that the layer
// above registers. An audio or video start copies the table, allocates a slot and a buffer, sets
// the PID, links the two and hands the buffer to the decoder layer; the matching stop undoes this
// from the handles kept in the AV record. A non-zero slot word marks a started stream, so a stop
// without a start does nothing. The mutex guards the operations table alone, and the slot words
// rely on callers keeping to one task at a time.
constexpr u32 kDemux = 0;
constexpr u32 kStreamTableKind = 0;
constexpr u32 kNoDecoder = 0xFFFF;
constexpr u32 kViewports = 2;

std::mutex gOpsLock;
ORXAV_DemuxOps gstDemuxOps;
// The PCR slot has no word of its own in the AV record.
u32 gui4PcrSlot = 0;

// Returns a copy taken under the lock, so a start or stop works with one consistent table even if
// another is registered meanwhile, and no demux call runs with the lock held.
ORXAV_DemuxOps DemuxOps() {
    std::lock_guard<std::mutex> guard(gOpsLock);
    return gstDemuxOps;
}

// Where a stream's slot and buffer are kept in the AV record.
struct StreamWords {
    u32* pui4Slot;
    u32* pui4Buffer;
};
StreamWords AudioWords() { return {&gstAvCntrlStruct.aui4SlotWords[0], &gstAvCntrlStruct.aui4SlotWords[1]}; }
StreamWords VideoWords() { return {&gstAvCntrlStruct.aui4SlotWords[2], &gstAvCntrlStruct.aui4SlotWords[3]}; }

// Clears the PID before anything is unlinked or freed, so the slot is off its stream by the time
// its buffer goes. Operations missing from the table are skipped. With linked false the buffer
// argument is ignored, which is how a PCR slot is freed.
void FreeSlot(const ORXAV_DemuxOps& ops, u32 slot, u32 buffer, bool linked) {
    if (ops.pfSlotClearPid) ops.pfSlotClearPid(slot);
    if (linked && ops.pfSlotUnlink) ops.pfSlotUnlink(slot);
    if (ops.pfSlotDeallocate) ops.pfSlotDeallocate(slot);
    if (linked && ops.pfBufferDeallocate) ops.pfBufferDeallocate(buffer);
}

// A slot on the PID with a linked buffer, handed to a decoder layer through handOver; the
// whole set is freed again when any step fails. 0 or 1.
u32 StartStream(u32 pid, StreamWords words, u32 decoder, u32 (*handOver)(u32 handle, u32 buffer)) {
    ORXAV_DemuxOps ops = DemuxOps();
    // The operations a start cannot do without are checked before anything is allocated; the
    // freeing ones may be missing.
    if (!ops.pfSlotAllocate || !ops.pfBufferAllocateManual || !ops.pfSlotSetPid || !ops.pfSlotLinkToBuffer) return ORX_FAIL;
    DmxHal_SlotRequest request = {};
    u32 slot = 0;
    if (ops.pfSlotAllocate(kDemux, &slot, &request, ORXAV_SLOT_BUFFER_SIZE, kStreamTableKind) != 0) return ORX_FAIL;
    u32 buffer = 0;
    if (ops.pfBufferAllocateManual(kDemux, ORXAV_SLOT_BUFFER_SIZE, 0, &buffer) != 0) {
        if (ops.pfSlotDeallocate) ops.pfSlotDeallocate(slot);
        return ORX_FAIL;
    }
    // The chain stops at the first failure, and the hand-over comes last so that the decoder layer
    // gets a buffer already linked to a slot on its PID. The buffer exists by now, so linked is
    // true even when the link itself failed; otherwise the buffer would stay allocated.
    if (ops.pfSlotSetPid(slot, pid) != 0 || ops.pfSlotLinkToBuffer(slot, buffer) != 0 ||
        handOver(decoder, buffer) != 0) {
        FreeSlot(ops, slot, buffer, true);
        return ORX_FAIL;
    }
    *words.pui4Slot = slot;
    *words.pui4Buffer = buffer;
    return ORX_OK;
}

u32 StopStream(StreamWords words, u32 decoder, u32 (*resetBuffer)(u32 handle)) {
    if (*words.pui4Slot == 0) return ORX_OK;
    // The decoder layer lets go of the buffer before it is freed. Its result is not looked at, so
    // the slot and buffer are freed in either case.
    resetBuffer(decoder);
    FreeSlot(DemuxOps(), *words.pui4Slot, *words.pui4Buffer, true);
    *words.pui4Slot = 0;
    *words.pui4Buffer = 0;
    return ORX_OK;
}

}  // namespace

extern "C" {

void ORXAV_RegisterDemuxOps(const ORXAV_DemuxOps* ops) {
    std::lock_guard<std::mutex> guard(gOpsLock);
    gstDemuxOps = ops ? *ops : ORXAV_DemuxOps{};
}

u32 ORXAV_DmxAudioStart(u32 instance, u32 pid) {
    u32 rc = StartStream(pid, AudioWords(), gstAvCntrlStruct.ui4AudioHandle, AvHalAudSetIpBufferIf);
    if (rc != 0) ORX_TRACE_FIXED("ORXAV.C", "><Err>Dmx Audio strt fail\n");
    return rc;
}

u32 ORXAV_DmxAudioStop(u32 instance) { return StopStream(AudioWords(), gstAvCntrlStruct.ui4AudioHandle, AvHalAudResetIpBufferIf); }

u32 ORXAV_DmxVideoStart(u32 instance, u32 pid) {
    u32 rc = StartStream(pid, VideoWords(), gstAvCntrlStruct.aui4VideoHandle[0], AvHalVidSetIpBufferIf);
    if (rc != 0) ORX_TRACE_FIXED("ORXAV.C", "><Err>Dmx Video strt fail\n");
    return rc;
}

u32 ORXAV_DmxVideoStop(u32 instance) { return StopStream(VideoWords(), gstAvCntrlStruct.aui4VideoHandle[0], AvHalVidResetIpBufferIf); }

u32 ORXAV_AudioStart(u32 instance, u32 streamWord) {
    const ORXAV_AudioStartParams params = {streamWord, 1, 44100, 255};
    u32 rc = AvHalAudStart(gstAvCntrlStruct.ui4AudioHandle, &params);
    if (rc != 0) ORX_TRACE_FIXED("ORXAV.C", "><Err>Audio strt fail\n");
    return rc ? ORX_FAIL : ORX_OK;
}

u32 ORXAV_VideoStart(u32 instance, u32 codec) {
    if (AvHalVidStart(gstAvCntrlStruct.aui4VideoHandle[0], codec) == 0) return ORX_OK;
    ORX_TRACE_FIXED("ORXAV.C", "><Err>Video strt fail\n");
    return ORX_FAIL;
}

u32 ORXAV_VideoStop(u32 instance, u32 stopFlag) {
    gstAvCntrlStruct.ui4VideoStopFlag = stopFlag;
    // Both record words are set before the clear, so they hold whatever the video layer answers.
    gstAvCntrlStruct.ui4RunningVideoDecoder = kNoDecoder;
    return AvHalVidClear();
}

u32 ORXAV_OpenViewPort(u32 instance, u32 index) {
    // Tested before the index reaches the viewport array: 0 and 1 pass, 2 is already refused.
    if (index >= kViewports) return ORX_BAD_PARAM;
    if (AvHalVidOpenViewPort(gstAvCntrlStruct.aui4VideoHandle[0], &gstAvCntrlStruct.aui4Viewport[index]) == 0)
        return ORX_OK;
    ORX_TRACE_FIXED("ORXAV.C", "><Err>Open view port fail\n");
    return ORX_FAIL;
}

u32 ORXAVIF_AudioStart(u32 instance, u32 streamWord) { return ORXAV_AudioStart(instance, streamWord); }
u32 ORXAVIF_DmxAudioStart(u32 instance, u32 pid) { return ORXAV_DmxAudioStart(instance, pid); }
u32 ORXAVIF_DmxAudioStop(u32 instance) { return ORXAV_DmxAudioStop(instance); }
u32 ORXAVIF_VideoStart(u32 instance, u32 codec) { return ORXAV_VideoStart(instance, codec); }
u32 ORXAVIF_VideoStop(u32 instance, u32 stopFlag) { return ORXAV_VideoStop(instance, stopFlag); }
u32 ORXAVIF_DmxVideoStart(u32 instance, u32 pid) { return ORXAV_DmxVideoStart(instance, pid); }
u32 ORXAVIF_DmxVideoStop(u32 instance) { return ORXAV_DmxVideoStop(instance); }

u32 ORXAVIF_DmxPcrStart(u32 instance, u32 pid) {
    ORXAV_DemuxOps ops = DemuxOps();
    DmxHal_SlotRequest request = {};
    u32 slot = 0;
    // A second start without a stop is refused here, which keeps the held slot from being
    // overwritten. A missing operation, a failed allocation and a failed PID all end at the same
    // trace below.
    if (gui4PcrSlot == 0 && ops.pfSlotAllocate && ops.pfSlotSetPid &&
        ops.pfSlotAllocate(kDemux, &slot, &request, ORXAV_SLOT_BUFFER_SIZE, kStreamTableKind) == 0) {
        if (ops.pfSlotSetPid(slot, pid) == 0) {
            gui4PcrSlot = slot;
            return ORX_OK;
        }
        FreeSlot(ops, slot, 0, false);
    }
    ORX_TRACE_FIXED("ORXAV.C", "><Err>Dmx Pcr strt fail\n");
    return ORX_FAIL;
}

u32 ORXAVIF_DmxPcrStop(u32 instance) {
    if (gui4PcrSlot == 0) return ORX_OK;
    FreeSlot(DemuxOps(), gui4PcrSlot, 0, false);
    gui4PcrSlot = 0;
    return ORX_OK;
}

void ORXAV_CommonTask(void*) {
    for (;;) {
        // Read again on each pass, so a table registered or unset while the task runs takes effect
        // on the next one.
        ORXAV_DemuxOps ops = DemuxOps();
        if (ops.pfIsDataComing) {
            ops.pfIsDataComing();
            ops.pfIsDataComing();
        }
    }
}

ORXOS_TaskHandle ORXAV_CreateCommonTask(void) {
    ORXOS_TaskParams params = {ORXAV_CommonTask, nullptr, ORXAV_TASK_STACK, ORXAV_TASK_PRIORITY, "ORXAV_Task", 1, 0, 0,
                               ORXAV_TASK_MSG_SIZE, ORXAV_TASK_QUEUE_DEPTH};
    ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
    if (task) ORXOS_TaskResume(task);
    return task;
}

}  // extern "C"
