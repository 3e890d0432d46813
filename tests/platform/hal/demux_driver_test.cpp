// The driver wrappers of the demux adaptation: one section through channel, filter, data
// handle, acquire and release, each step by its wrapper, and the handles they hand back.
#include <gtest/gtest.h>

#include "platform/chipsim/dmx_sim.h"
#include "platform/hal/demux_driver.h"
#include "support/acquisition_env.h"
#include "tools/ts_mux.h"

namespace {

TEST(DemuxDriverTest, ASectionTravelsThroughEveryWrapper) {
    // With the stream off, the two injected sections are the only data that can reach the channel,
    // so the count of one below is exact.
    ORXSIM_DmxSetStreamEnabled(0);
    ORXTEST_ChipLease lease;
    ASSERT_TRUE(lease.ok());
    const HI_U32 dmx = ORXTEST_LEASED_DMX;
    HI_UNF_DMX_CHAN_ATTR_S attr = {4116, HI_UNF_DMX_CHAN_TYPE_SEC, HI_UNF_DMX_CHAN_CRC_MODE_FORBID,
                                   HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
    HI_HANDLE ch = 0, flt = 0, found = 0;
    ASSERT_EQ(ORX_CDI_DEMUX_CreateChannel(dmx, &attr, &ch), HI_SUCCESS);
    ASSERT_EQ(ORX_CDI_DEMUX_SetChannelPID(ch, 0x11), HI_SUCCESS);
    EXPECT_EQ(ORX_CDI_DEMUX_GetChannelHandle(dmx, 0x11, &found), HI_SUCCESS);
    EXPECT_EQ(found, ch);
    // The filter is created with empty attributes and given the real ones afterwards, so the
    // result depends on the attribute wrapper.
    HI_UNF_DMX_FILTER_ATTR_S none = {};
    HI_UNF_DMX_FILTER_ATTR_S sdt = {};
    // Depth 1 compares the first section byte alone. 0x46 differs from 0x42 only in bit 0x04,
    // which the zero mask includes in the comparison.
    sdt.u32FilterDepth = 1;
    sdt.au8Match[0] = 0x42;
    sdt.au8Mask[0] = 0x00;   // the driver compares the bits whose mask bit is 0
    ASSERT_EQ(ORX_CDI_DEMUX_CreateFilter(dmx, &none, &flt), HI_SUCCESS);
    ASSERT_EQ(ORX_CDI_DEMUX_SetFilterAttr(flt, &sdt), HI_SUCCESS);
    ASSERT_EQ(ORX_CDI_DEMUX_AttachFilter(flt, ch), HI_SUCCESS);
    EXPECT_EQ(ORX_CDI_DEMUX_GetFilterChannelHandle(flt, &found), HI_SUCCESS);
    EXPECT_EQ(found, ch);
    ASSERT_EQ(ORX_CDI_DEMUX_OpenChannel(ch), HI_SUCCESS);

    orxts::Bytes other = orxts::LongSection(0x46, 1, 0, 0, 0, orxts::Bytes(20, 1));
    orxts::Bytes actual = orxts::LongSection(0x42, 1, 0, 0, 0, orxts::Bytes(20, 2));
    // The unwanted section goes in first; were it let through, it would be the first one acquired.
    ASSERT_EQ(ORXSIM_DmxInjectSection(dmx, 0x11, other.data(), other.size()), 0);
    ASSERT_EQ(ORXSIM_DmxInjectSection(dmx, 0x11, actual.data(), actual.size()), 0);
    HI_HANDLE ready[4];
    HI_U32 n = 4;
    ASSERT_EQ(ORX_CDI_DEMUX_SelectDataHandle(&ch, 1, ready, &n, 100), HI_SUCCESS);
    // The count is capacity on entry and number of ready handles on return, so it is set back to 4
    // before the next call.
    n = 4;
    ASSERT_EQ(ORX_CDI_DEMUX_GetDataHandle(ready, &n, 100), HI_SUCCESS);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(ready[0], ch);
    HI_UNF_DMX_DATA_S buf[4];
    HI_U32 got = 0;
    ASSERT_EQ(ORX_CDI_DEMUX_AcquireBuf(ch, 4, &got, buf, 0), HI_SUCCESS);
    ASSERT_EQ(got, 1u) << "the filter set through its wrapper keeps the SDT other out";
    EXPECT_EQ(buf[0].pu8Data[0], 0x42);
    // Released only after the last look at the section data, with the count that acquire returned.
    EXPECT_EQ(ORX_CDI_DEMUX_ReleaseBuf(ch, got, buf), HI_SUCCESS);

    // Teardown runs backwards: the channel is closed and the filter detached before either is
    // destroyed.
    EXPECT_EQ(ORX_CDI_DEMUX_CloseChannel(ch), HI_SUCCESS);
    EXPECT_EQ(ORX_CDI_DEMUX_DetachFilter(flt, ch), HI_SUCCESS);
    EXPECT_EQ(ORX_CDI_DEMUX_DestroyFilter(flt), HI_SUCCESS);
    EXPECT_EQ(ORX_CDI_DEMUX_DestroyChannel(ch), HI_SUCCESS);
    EXPECT_NE(ORX_CDI_DEMUX_OpenChannel(ch), HI_SUCCESS) << "the channel is gone";
    ORXSIM_DmxSetStreamEnabled(1);
}

}  // namespace
