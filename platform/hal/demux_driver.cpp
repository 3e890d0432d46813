// The demux adaptation's driver wrappers.
#include "platform/hal/demux_driver.h"

extern "C" {

// Forwards demux calls one for one to the chip driver, adding no checks, state or locking. Driver
// result codes come back as they are, unlike in the DmxHal functions, which reduce them to small
// results of their own.
HI_S32 ORX_CDI_DEMUX_CreateChannel(HI_U32 dmx, const HI_UNF_DMX_CHAN_ATTR_S* attr, HI_HANDLE* channel) {
    return HI_UNF_DMX_CreateChannel(dmx, attr, channel);
}
HI_S32 ORX_CDI_DEMUX_DestroyChannel(HI_HANDLE channel) { return HI_UNF_DMX_DestroyChannel(channel); }
// The demux adaptation closes a channel before this call and opens it afterwards when it gives a
// slot a new PID.
HI_S32 ORX_CDI_DEMUX_SetChannelPID(HI_HANDLE channel, HI_U32 pid) { return HI_UNF_DMX_SetChannelPID(channel, pid); }
HI_S32 ORX_CDI_DEMUX_OpenChannel(HI_HANDLE channel) { return HI_UNF_DMX_OpenChannel(channel); }
HI_S32 ORX_CDI_DEMUX_CloseChannel(HI_HANDLE channel) { return HI_UNF_DMX_CloseChannel(channel); }
HI_S32 ORX_CDI_DEMUX_GetChannelHandle(HI_U32 dmx, HI_U32 pid, HI_HANDLE* channel) {
    return HI_UNF_DMX_GetChannelHandle(dmx, pid, channel);
}
HI_S32 ORX_CDI_DEMUX_CreateFilter(HI_U32 dmx, const HI_UNF_DMX_FILTER_ATTR_S* attr, HI_HANDLE* filter) {
    return HI_UNF_DMX_CreateFilter(dmx, attr, filter);
}
HI_S32 ORX_CDI_DEMUX_DestroyFilter(HI_HANDLE filter) { return HI_UNF_DMX_DestroyFilter(filter); }
// Filter first, channel second. Both are plain handles, so the compiler does not notice them
// swapped.
HI_S32 ORX_CDI_DEMUX_AttachFilter(HI_HANDLE filter, HI_HANDLE channel) { return HI_UNF_DMX_AttachFilter(filter, channel); }
HI_S32 ORX_CDI_DEMUX_DetachFilter(HI_HANDLE filter, HI_HANDLE channel) { return HI_UNF_DMX_DetachFilter(filter, channel); }
HI_S32 ORX_CDI_DEMUX_SetFilterAttr(HI_HANDLE filter, const HI_UNF_DMX_FILTER_ATTR_S* attr) {
    return HI_UNF_DMX_SetFilterAttr(filter, attr);
}
HI_S32 ORX_CDI_DEMUX_GetFilterChannelHandle(HI_HANDLE filter, HI_HANDLE* channel) {
    return HI_UNF_DMX_GetFilterChannelHandle(filter, channel);
}
// On entry num holds the room in channels, on return the number of handles written, so it must be
// set again before each call.
HI_S32 ORX_CDI_DEMUX_GetDataHandle(HI_HANDLE* channels, HI_U32* num, HI_U32 timeoutMs) {
    return HI_UNF_DMX_GetDataHandle(channels, num, timeoutMs);
}
// A timeout comes back as the driver's own code, HI_ERR_TIMEOUT.
HI_S32 ORX_CDI_DEMUX_SelectDataHandle(const HI_HANDLE* watch, HI_U32 watchNum, HI_HANDLE* channels, HI_U32* num,
                                      HI_U32 timeoutMs) {
    return HI_UNF_DMX_SelectDataHandle(watch, watchNum, channels, num, timeoutMs);
}
HI_S32 ORX_CDI_DEMUX_AcquireBuf(HI_HANDLE channel, HI_U32 acquireNum, HI_U32* acquiredNum, HI_UNF_DMX_DATA_S* buffers,
                                HI_U32 timeoutMs) {
    return HI_UNF_DMX_AcquireBuf(channel, acquireNum, acquiredNum, buffers, timeoutMs);
}
// Takes the same array and the count that the acquire filled in.
HI_S32 ORX_CDI_DEMUX_ReleaseBuf(HI_HANDLE channel, HI_U32 releaseNum, const HI_UNF_DMX_DATA_S* buffers) {
    return HI_UNF_DMX_ReleaseBuf(channel, releaseNum, buffers);
}

}  // extern "C"
