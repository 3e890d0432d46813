// The demux adaptation's wrappers of the driver: each passes its arguments unchanged to the
// driver call of the same name (HI_UNF_DMX_...) and returns its result. Any task; the
// driver's own rules hold (see platform/chipsim/hi_unf_dmx.h). The receive task calls the
// driver directly; these are the adaptation's names for the same calls.
#ifndef ORX_PLATFORM_HAL_DEMUX_DRIVER_H
#define ORX_PLATFORM_HAL_DEMUX_DRIVER_H

#include "platform/chipsim/hi_unf_dmx.h"

#ifdef __cplusplus
extern "C" {
#endif

HI_S32 ORX_CDI_DEMUX_CreateChannel(HI_U32 dmx, const HI_UNF_DMX_CHAN_ATTR_S* attr, HI_HANDLE* channel);
HI_S32 ORX_CDI_DEMUX_DestroyChannel(HI_HANDLE channel);
HI_S32 ORX_CDI_DEMUX_SetChannelPID(HI_HANDLE channel, HI_U32 pid);
HI_S32 ORX_CDI_DEMUX_OpenChannel(HI_HANDLE channel);
HI_S32 ORX_CDI_DEMUX_CloseChannel(HI_HANDLE channel);
HI_S32 ORX_CDI_DEMUX_GetChannelHandle(HI_U32 dmx, HI_U32 pid, HI_HANDLE* channel);
HI_S32 ORX_CDI_DEMUX_CreateFilter(HI_U32 dmx, const HI_UNF_DMX_FILTER_ATTR_S* attr, HI_HANDLE* filter);
HI_S32 ORX_CDI_DEMUX_DestroyFilter(HI_HANDLE filter);
HI_S32 ORX_CDI_DEMUX_AttachFilter(HI_HANDLE filter, HI_HANDLE channel);
HI_S32 ORX_CDI_DEMUX_DetachFilter(HI_HANDLE filter, HI_HANDLE channel);
HI_S32 ORX_CDI_DEMUX_SetFilterAttr(HI_HANDLE filter, const HI_UNF_DMX_FILTER_ATTR_S* attr);
HI_S32 ORX_CDI_DEMUX_GetFilterChannelHandle(HI_HANDLE filter, HI_HANDLE* channel);
HI_S32 ORX_CDI_DEMUX_GetDataHandle(HI_HANDLE* channels, HI_U32* num, HI_U32 timeoutMs);
HI_S32 ORX_CDI_DEMUX_SelectDataHandle(const HI_HANDLE* watch, HI_U32 watchNum, HI_HANDLE* channels, HI_U32* num,
                                      HI_U32 timeoutMs);
HI_S32 ORX_CDI_DEMUX_AcquireBuf(HI_HANDLE channel, HI_U32 acquireNum, HI_U32* acquiredNum, HI_UNF_DMX_DATA_S* buffers,
                                HI_U32 timeoutMs);
HI_S32 ORX_CDI_DEMUX_ReleaseBuf(HI_HANDLE channel, HI_U32 releaseNum, const HI_UNF_DMX_DATA_S* buffers);

#ifdef __cplusplus
}
#endif

#endif
