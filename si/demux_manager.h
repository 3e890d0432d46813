// Demux manager: the section channels and software section filters of the demultiplexer, on
// behalf of the section-table manager. Every section the receive task hands up is copied once
// per matching filter to the channel's section callback. Channel deletion runs in "ChnRemMgmt".
// All memory comes from module pool 4 (demux).
#ifndef ORX_SI_DEMUX_MANAGER_H
#define ORX_SI_DEMUX_MANAGER_H

#include "platform/os/os_types.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"

#define ORXDEMUX_MAX_CHANNELS 96u
#define ORXDEMUX_MAX_FILTERS 96u
#define ORXDEMUX_PATTERN_BYTES 16u
#define ORXDEMUX_MAX_MATCHES 32u
#define ORXDEMUX_NO_CHANNEL 255u
#define ORXDEMUX_MAX_PTI 4u
#define ORXDEMUX_BUFFER_SMALL 2068u
#define ORXDEMUX_BUFFER_LARGE 4116u
#define ORXDEMUX_CHANNEL_KIND_SECTION 2u
#define ORXDEMUX_ENABLE 1u
#define ORXDEMUX_DISABLE 2u

// Result codes of the module.
enum ORXDEMUX_Result {
    ORXDEMUX_OK = 0,
    ORXDEMUX_FAIL = 1,
    ORXDEMUX_BAD_PARAM = 2,
    ORXDEMUX_HAL_FAIL = 3,
    ORXDEMUX_NO_MEMORY = 4,
    ORXDEMUX_BAD_CHANNEL = 7,
    ORXDEMUX_BAD_FILTER = 8,
    ORXDEMUX_NO_FREE = 9,            // no free record, or the filter is not in use
    ORXDEMUX_CHANNEL_NOT_IN_USE = 10,
    ORXDEMUX_PID_TAKEN = 11
};

// The section callback of a channel, called in "CmnSecRecvThrd" after the module mutex is
// released, once per matching filter: status (0), channel, filter, the filter's client data,
// length and a private copy that the callee owns and frees with ORXDEMUX_FreeBuff. Its waits
// must be bounded: the receive task serves every channel.
typedef void (*ORXDEMUX_SectionCallback)(u32 status, u8 channel, u8 filter, uintptr_t clientData, u32 length,
                                         u8* section);

struct ORXDEMUX_Channel {
    i8 i1DemuxIndex;         // -1 while never allocated
    u8 ui1ChannelIndex;
    u32 ui4InUse;
    u32 ui4Running;
    u32 ui4BeingDeleted;
    ORXDEMUX_SectionCallback pfSectionCallback;
    i16 i2Pid;               // -1 when none
    u32 ui4HalChannel;
    u32 ui4HalBuffer;
    u32 ui4BufferSize;
    u32 ui4HalSignal;
    u8* pu1CopyBuffer;
    ORXOS_Semaphore* pstDeletionDone;
};

struct ORXDEMUX_Filter {
    u8 ui1FilterIndex;
    u8 ui1ChannelIndex;      // ORXDEMUX_NO_CHANNEL when free
    u32 ui4InUse;
    u32 ui4Enabled;
    u32 ui4Associated;
    uintptr_t ui4ClientData; // handed back with every section
    u32 ui4HalFilter;
    u8* pu1Match;
    u8* pu1Mask;             // bit 1: not compared
    u8* pu1Negate;           // non-zero: the byte must differ
    u8 ui1Depth;
};

struct ORXDEMUX_PtiInfo {
    u32 ui4DriverHandle;
    u8 ui1RequestedChannels;
    u8 ui1Filters;
    u8 ui1Channels;
    u8 ui1ChannelsInUse;
    u8 ui1FiltersInUse;
    ORXDEMUX_Channel* pstChannels;
    ORXDEMUX_Filter* pstFilters;
};

struct ORXDEMUX_ModuleControl {
    u8 ui1DemuxCount;
    ORXOS_TaskHandle hDeleteTask;
    ORXOS_Mutex* pstMutex;
    u8* pu1DemuxList;         // indices of the demuxes that have a filter array
};

// The channel request of ORXDEMUX_AllocateSecChannel.
struct ORXDEMUX_ChannelRequest {
    u32 ui4Kind;              // ORXDEMUX_CHANNEL_KIND_SECTION
    u32 ui4One;               // must be 1
    u32 ui4SizeClass;         // 1 or 2: 2068 bytes; other: 4116 bytes
};

struct ORXDEMUX_DeleteMsg {
    u32 ui4Demux;
    i8 i1Channel;             // -1 ends the task
};
ORX_ASSERT_SIZE32(ORXDEMUX_DeleteMsg, 8);

#ifdef __cplusplus
extern "C" {
#endif

extern ORXDEMUX_PtiInfo* gpstDemuxDet;
extern ORXDEMUX_ModuleControl* gpstModCntrParams;
extern u32 gui4LockCount;
extern u32 gui4unLockCount;
extern u32 gui4LastLocker;
extern u32 gui4LastUnLocker;

// Set-up, in the first start-up step.
u32 ORXDEMUX_DemuxDriverInit(void);
void ORXDEMUX_SetDemuxDetails(u32 driverHandle, u32 room, u8 requestedChannels, u8 filters);
u32 ORXDEMUX_Init(void);
u32 ORXDEMUX_Terminate(void);

// Channels and filters, called by the section-table manager under its per-demux lock.
u32 ORXDEMUX_AllocateSecChannel(u8 demux, const ORXDEMUX_ChannelRequest* request, u8* channel, u32 unused,
                                u32 tableKind);
u32 ORXDEMUX_SetChanPid(u8 demux, u8 channel, u32 pid);
u32 ORXDEMUX_RegisterChannelCallBack(u8 demux, u8 channel, ORXDEMUX_SectionCallback callback);
u32 ORXDEMUX_FilterAlloc(u8 demux, u8 channel, u8* filter);
u32 ORXDEMUX_SetFilter(u8 demux, u8 channel, u8 filter, uintptr_t clientData, u8 depth, const u8* match,
                       const u8* mask, const u8* negate);
u32 ORXDEMUX_SetFilterChannel(u8 demux, u8 channel, u8 filter);
u32 ORXDEMUX_ControlFilter(u8 demux, u8 filter, u32 action);
u32 ORXDEMUX_ControlChannel(u8 demux, u8 channel, u32 action);
u32 ORXDEMUX_FreeFilter(u8 demux, u8 filter);
u32 ORXDEMUX_FreeChan(u8 demux, u8 channel);

// Section path, in "CmnSecRecvThrd".
void ORXDEMUX_DBaseSectionReceiveCallback(u32 channelHandle, u8 channel, const u8* section, u32 length);
// Channel index 0-95 of demux 0 holding the HAL channel, 96 when none.
u8 ORXDEMUX_IsChannelHandleAvailable(u32 channelHandle);

// Queries and small operations.
u32 ORXDEMUX_GetDmxId(u8* count, u8** list);
u32 ORXDEMUX_GetPtiHandle(u8 demux);
u8 ORXDEMUX_GetMaxNoOfPtis(void);
u8 ORXDEMUX_GetNoOfPtisUsedWithFilters(void);
u32 ORXDEMUX_GetPtiIndexUsedWithFilters(u8* indices);
i32 ORXDEMUX_SearchFreeChan(u8 demux);
i32 ORXDEMUX_SearchFreeFilter(u8 demux);
u32 ORXDEMUX_IsDataComing(void);
u16 ORXDEMUX_GetInvalidPid(void);
void* ORXDEMUX_MemAlloc(u32 size);
void ORXDEMUX_MemFree(void* block);
u8* ORXDEMUX_SecAlloc(u32 size);
void ORXDEMUX_SecFree(u8* section);
u32 ORXDEMUX_FreeBuff(u8* section);
void ORXDEMUX_FreeFilterRes(u8 demux, u8 filter);
u32 ORXDB_GetDemuxPartitionStatus(void);
void ORXOS_MutexTrace(ORXOS_Mutex* mutex, u32 code);
void ORXOS_UnMutexTrace(ORXOS_Mutex* mutex, u32 code);

#ifdef __cplusplus
}
#endif

#endif
