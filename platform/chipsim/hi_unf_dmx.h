// The chip's demultiplexer as the host stand-in provides it: section channels on PIDs with
// section filters, fed by the stream of the locked carrier (ts_source). Only what the demux
// adaptation and the AV module call.
#ifndef ORX_PLATFORM_CHIPSIM_HI_UNF_DMX_H
#define ORX_PLATFORM_CHIPSIM_HI_UNF_DMX_H

#include "platform/chipsim/hi_type.h"

#define HI_UNF_DMX_FILTER_MAX_DEPTH 16
#define HI_UNF_DMX_COUNT 4

enum HI_UNF_DMX_CHAN_TYPE_E {
    HI_UNF_DMX_CHAN_TYPE_SEC = 0,
    HI_UNF_DMX_CHAN_TYPE_PES = 1,
    HI_UNF_DMX_CHAN_TYPE_AUD = 2,
    HI_UNF_DMX_CHAN_TYPE_VID = 3,
    HI_UNF_DMX_CHAN_TYPE_POST = 4
};

enum HI_UNF_DMX_CHAN_CRC_MODE_E {
    HI_UNF_DMX_CHAN_CRC_MODE_FORBID = 0,               // no check
    HI_UNF_DMX_CHAN_CRC_MODE_FORCE_AND_DISCARD = 1     // check; a bad section is discarded
};

enum HI_UNF_DMX_CHAN_OUTPUT_MODE_E {
    HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY = 1,
    HI_UNF_DMX_CHAN_OUTPUT_MODE_REC = 2
};

struct HI_UNF_DMX_CHAN_ATTR_S {
    HI_U32 u32BufSize;
    HI_U32 enChannelType;   // HI_UNF_DMX_CHAN_TYPE_E
    HI_U32 enCRCMode;       // HI_UNF_DMX_CHAN_CRC_MODE_E
    HI_U32 enOutputMode;    // HI_UNF_DMX_CHAN_OUTPUT_MODE_E
};

enum HI_UNF_DMX_CHAN_STATUS_E {
    HI_UNF_DMX_CHAN_CLOSE = 0,
    HI_UNF_DMX_CHAN_PLAY_EN = 1
};

struct HI_UNF_DMX_CHAN_STATUS_S {
    HI_U32 enChanStatus;    // non-zero while open
};

// Pattern bytes: byte 0 against the table id, byte i (i >= 1) against section byte i + 2
// (the section_length bytes are skipped). A mask bit 1 leaves the bit uncompared; a non-zero
// negate byte passes when the compared bits differ.
struct HI_UNF_DMX_FILTER_ATTR_S {
    HI_U32 u32FilterDepth;
    HI_U8 au8Match[HI_UNF_DMX_FILTER_MAX_DEPTH];
    HI_U8 au8Mask[HI_UNF_DMX_FILTER_MAX_DEPTH];
    HI_U8 au8Negate[HI_UNF_DMX_FILTER_MAX_DEPTH];
};

enum HI_UNF_DMX_DATA_TYPE_E {
    HI_UNF_DMX_DATA_TYPE_WHOLE = 0   // one complete section
};

struct HI_UNF_DMX_DATA_S {
    HI_U8* pu8Data;
    HI_U32 u32Size;
    HI_U32 enDataType;
};

#ifdef __cplusplus
extern "C" {
#endif

HI_S32 HI_UNF_DMX_Init(void);
HI_S32 HI_UNF_DMX_DeInit(void);
HI_S32 HI_UNF_DMX_AttachTSPort(HI_U32 dmx, HI_U32 port);
HI_S32 HI_UNF_DMX_DetachTSPort(HI_U32 dmx);

HI_S32 HI_UNF_DMX_CreateChannel(HI_U32 dmx, const HI_UNF_DMX_CHAN_ATTR_S* attr, HI_HANDLE* channel);
HI_S32 HI_UNF_DMX_DestroyChannel(HI_HANDLE channel);
HI_S32 HI_UNF_DMX_SetChannelPID(HI_HANDLE channel, HI_U32 pid);
HI_S32 HI_UNF_DMX_GetChannelPID(HI_HANDLE channel, HI_U32* pid);
// Open starts reception (pending data of an earlier opening is gone); close stops it and
// discards what was not acquired.
HI_S32 HI_UNF_DMX_OpenChannel(HI_HANDLE channel);
HI_S32 HI_UNF_DMX_CloseChannel(HI_HANDLE channel);
HI_S32 HI_UNF_DMX_GetChannelStatus(HI_HANDLE channel, HI_UNF_DMX_CHAN_STATUS_S* status);
// The channel of the demux that carries the PID; HI_ERR_NO_DATA when none does.
HI_S32 HI_UNF_DMX_GetChannelHandle(HI_U32 dmx, HI_U32 pid, HI_HANDLE* channel);

HI_S32 HI_UNF_DMX_CreateFilter(HI_U32 dmx, const HI_UNF_DMX_FILTER_ATTR_S* attr, HI_HANDLE* filter);
HI_S32 HI_UNF_DMX_DestroyFilter(HI_HANDLE filter);
HI_S32 HI_UNF_DMX_AttachFilter(HI_HANDLE filter, HI_HANDLE channel);
HI_S32 HI_UNF_DMX_DetachFilter(HI_HANDLE filter, HI_HANDLE channel);
HI_S32 HI_UNF_DMX_SetFilterAttr(HI_HANDLE filter, const HI_UNF_DMX_FILTER_ATTR_S* attr);
HI_S32 HI_UNF_DMX_GetFilterChannelHandle(HI_HANDLE filter, HI_HANDLE* channel);

// Waits up to timeoutMs for open section channels holding sections; *num is the room of
// `channels` on entry and the count on return. HI_ERR_TIMEOUT when none had data in time.
HI_S32 HI_UNF_DMX_GetDataHandle(HI_HANDLE* channels, HI_U32* num, HI_U32 timeoutMs);
// The same, among the `watchNum` channels of `watch` only.
HI_S32 HI_UNF_DMX_SelectDataHandle(const HI_HANDLE* watch, HI_U32 watchNum, HI_HANDLE* channels,
                                   HI_U32* num, HI_U32 timeoutMs);
// Takes up to acquireNum complete sections. They stay valid until released, and a batch
// taken before the channel was closed stays readable until the next data-handle wait.
HI_S32 HI_UNF_DMX_AcquireBuf(HI_HANDLE channel, HI_U32 acquireNum, HI_U32* acquiredNum,
                             HI_UNF_DMX_DATA_S* buffers, HI_U32 timeoutMs);
// Gives back the oldest releaseNum acquired sections, the batch as acquired.
HI_S32 HI_UNF_DMX_ReleaseBuf(HI_HANDLE channel, HI_U32 releaseNum, const HI_UNF_DMX_DATA_S* buffers);

#ifdef __cplusplus
}
#endif

#endif
