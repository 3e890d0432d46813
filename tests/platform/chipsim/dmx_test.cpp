// The simulated demux: section assembly from packets, the CRC check, filters and the
// data-handle wait, acquire, release and close.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/chipsim/dmx_sim.h"
#include "platform/chipsim/hi_unf_dmx.h"
#include "tools/ts_mux.h"

using orxts::Bytes;

namespace {

// The demux these tests take for themselves; the driver of the other tests runs on demux 0.
constexpr HI_U32 kDmx = 3;

// Feeds packets or whole sections into a demux of its own and reads back what the channels let
// through. OpenChannel does the full set-up of a channel with its filter, and Drain takes out what
// has been queued. The network stream is off meanwhile, so only injected data arrives and tests
// can expect exact counts.
class SimDmxTest : public ::testing::Test {
protected:
    // The chip is shared with the demux driver that other tests of this program start: the
    // tests take a demux of their own and leave it as they found it.
    void SetUp() override {
        ORXSIM_DmxSetStreamEnabled(0);
        ASSERT_EQ(HI_UNF_DMX_Init(), HI_SUCCESS);
        ASSERT_EQ(HI_UNF_DMX_AttachTSPort(kDmx, 3), HI_SUCCESS);
        ORXSIM_DmxMakePrivate(kDmx);
    }
    void TearDown() override {
        // The handles gathered by the helpers are given back here even when a test stops early.
        // Some tests have already destroyed their channel, so the results are not checked.
        for (HI_HANDLE f : filters_) HI_UNF_DMX_DestroyFilter(f);
        for (HI_HANDLE c : channels_) HI_UNF_DMX_DestroyChannel(c);
        HI_UNF_DMX_DetachTSPort(kDmx);
        ORXSIM_DmxMakePrivate(-1);
        ORXSIM_DmxSetStreamEnabled(1);
    }
    HI_HANDLE CreateChannel(const HI_UNF_DMX_CHAN_ATTR_S& attr) {
        HI_HANDLE ch = 0;
        EXPECT_EQ(HI_UNF_DMX_CreateChannel(kDmx, &attr, &ch), HI_SUCCESS);
        channels_.push_back(ch);
        return ch;
    }
    std::vector<HI_HANDLE> channels_, filters_;

    // Makes a section channel ready to receive, in the order the chip needs: the PID is set while
    // the channel is closed, since an open one refuses a change, and the filter is attached
    // because a channel without one receives nothing. Depth 0 gives a filter that compares no
    // bytes and lets each section of the PID through. With a depth above 0, match and mask must
    // both point to at least that many bytes; negate may be null, which means a plain match.
    HI_HANDLE OpenChannel(uint32_t pid, bool crc, uint32_t depth = 0, const uint8_t* match = nullptr,
                          const uint8_t* mask = nullptr, const uint8_t* negate = nullptr) {
        HI_UNF_DMX_CHAN_ATTR_S attr = {4116, HI_UNF_DMX_CHAN_TYPE_SEC,
                                       crc ? (HI_U32)HI_UNF_DMX_CHAN_CRC_MODE_FORCE_AND_DISCARD
                                           : (HI_U32)HI_UNF_DMX_CHAN_CRC_MODE_FORBID,
                                       HI_UNF_DMX_CHAN_OUTPUT_MODE_PLAY};
        HI_HANDLE ch = CreateChannel(attr), flt = 0;
        EXPECT_EQ(HI_UNF_DMX_SetChannelPID(ch, pid), HI_SUCCESS);
        HI_UNF_DMX_FILTER_ATTR_S f = {};
        f.u32FilterDepth = depth;
        if (depth) {
            memcpy(f.au8Match, match, depth);
            memcpy(f.au8Mask, mask, depth);
            if (negate) memcpy(f.au8Negate, negate, depth);
        }
        EXPECT_EQ(HI_UNF_DMX_CreateFilter(kDmx, &f, &flt), HI_SUCCESS);
        filters_.push_back(flt);
        EXPECT_EQ(HI_UNF_DMX_AttachFilter(flt, ch), HI_SUCCESS);
        EXPECT_EQ(HI_UNF_DMX_OpenChannel(ch), HI_SUCCESS);
        return ch;
    }

    // Takes up to 256 waiting sections without waiting. If the acquire fails, as it does with
    // nothing queued, the result is empty. The bytes are copied before the release, because the
    // buffers belong to the demux.
    std::vector<Bytes> Drain(HI_HANDLE ch) {
        std::vector<Bytes> got;
        HI_UNF_DMX_DATA_S buf[256];
        HI_U32 n = 0;
        if (HI_UNF_DMX_AcquireBuf(ch, 256, &n, buf, 0) != HI_SUCCESS) return got;
        for (HI_U32 i = 0; i < n; ++i) got.emplace_back(buf[i].pu8Data, buf[i].pu8Data + buf[i].u32Size);
        EXPECT_EQ(HI_UNF_DMX_ReleaseBuf(ch, n, buf), HI_SUCCESS);
        return got;
    }
};

// The body counts 0, 1, 2 and so on, starting again after 255. Equal arguments give equal bytes,
// so a test can build the expected section anew instead of keeping the one it sent.
Bytes Section(uint8_t tableId, uint16_t ext, uint8_t version, size_t bodySize, uint8_t number = 0) {
    Bytes body(bodySize);
    for (size_t i = 0; i < bodySize; ++i) body[i] = (uint8_t)i;
    return orxts::LongSection(tableId, ext, version, number, number, body);
}

TEST_F(SimDmxTest, AssemblesSectionsAcrossPacketsAndPackedInOnePacket) {
    HI_HANDLE ch = OpenChannel(0x11, true);
    // The sizes are mixed on purpose of the packing: 400 and 1000 body bytes need several packets
    // of 188, while 20 and 30 fit into one together with the end or start of a neighbour.
    std::vector<Bytes> sections = {Section(0x42, 1, 0, 400), Section(0x42, 2, 0, 20), Section(0x46, 3, 0, 30),
                                   Section(0x4A, 4, 0, 1000)};
    orxts::Muxer mux;
    Bytes ts;
    mux.AddPackedSections(0x11, sections, &ts);
    // The same muxer is used, so its packet counters run on and the demux sees no gap between the
    // two batches.
    mux.AddSections(0x11, {Section(0x42, 5, 0, 170)}, &ts);   // ends at the very end of a packet
    ASSERT_EQ(ORXSIM_DmxInjectPackets(kDmx, ts.data(), ts.size()), 0);
    std::vector<Bytes> got = Drain(ch);
    sections.push_back(Section(0x42, 5, 0, 170));
    EXPECT_EQ(got, sections);
}

TEST_F(SimDmxTest, ContinuityGapAndRepeatedPacketHandling) {
    HI_HANDLE ch = OpenChannel(0x11, true);
    orxts::Muxer mux;
    Bytes ts;
    mux.AddSections(0x11, {Section(0x42, 1, 0, 400)}, &ts);   // three packets
    // Packets are 188 bytes long: bytes 0 to 187 are the first, and going on at 376 leaves out the
    // second. The counter then jumps, and the section begun must be dropped rather than joined up
    // with a hole in it.
    Bytes lost(ts.begin(), ts.begin() + 188);
    lost.insert(lost.end(), ts.begin() + 376, ts.end());      // middle packet missing
    ASSERT_EQ(ORXSIM_DmxInjectPackets(kDmx, lost.data(), lost.size()), 0);
    EXPECT_TRUE(Drain(ch).empty());

    Bytes again;
    mux.AddSections(0x11, {Section(0x42, 2, 0, 400)}, &again);
    // Bytes 0 to 375 are packets 1 and 2, and the rest starts again at 188, giving the order 1, 2,
    // 2, 3. The repeat carries the same counter and has to be ignored; adding its payload twice
    // would spoil the section.
    Bytes doubled(again.begin(), again.begin() + 376);
    doubled.insert(doubled.end(), again.begin() + 188, again.end());   // packet 2 sent twice
    ASSERT_EQ(ORXSIM_DmxInjectPackets(kDmx, doubled.data(), doubled.size()), 0);
    std::vector<Bytes> got = Drain(ch);
    // Exactly one section also shows that the channel recovers by itself after the gap above.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Section(0x42, 2, 0, 400));
}

TEST_F(SimDmxTest, CrcCheckDiscardsOnlyOnChannelsThatAskForIt) {
    struct Case {
        bool crc;
        size_t expected;
    } cases[] = {{true, 1}, {false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crc);
        HI_HANDLE ch = OpenChannel(0x10, c.crc);
        Bytes bad = Section(0x40, 1, 0, 50);
        // One flipped bit in the body leaves the length intact, so the section still arrives whole
        // but no longer agrees with its CRC.
        bad[20] ^= 0x01;
        Bytes good = Section(0x40, 1, 0, 50);
        ORXSIM_DmxInjectSection(kDmx, 0x10, bad.data(), bad.size());
        ORXSIM_DmxInjectSection(kDmx, 0x10, good.data(), good.size());
        EXPECT_EQ(Drain(ch).size(), c.expected);
        // Destroyed within the loop, so that the next case has the only channel on this PID.
        HI_UNF_DMX_DestroyChannel(ch);
    }
}

TEST_F(SimDmxTest, FilterBytesSkipSectionLengthAndHonourMaskAndNegate) {
    // Byte 0 is compared with the table id and byte 1 already with section byte 3, since the two
    // length bytes are skipped. So 0x01, 0x05 is extension 0x0105, and 0x0A is version 5 shifted
    // left by one.
    const uint8_t match[4] = {0x42, 0x01, 0x05, 0x0A};   // version 5 in byte 3
    // A set bit is left out of the comparison. 0xC1 leaves out the two top bits and the lowest
    // one, so only the five version bits count: version 5 gives 0x0A and passes, version 6 gives
    // 0x0C and does not.
    const uint8_t mask[4] = {0x00, 0x00, 0x00, 0xC1};
    struct Case {
        const char* name;
        uint8_t negate3;
        uint16_t ext;
        uint8_t version;
        bool passes;
    } cases[] = {
        {"exact", 0, 0x0105, 5, true},
        {"other extension high byte", 0, 0x0005, 5, false},
        {"other version", 0, 0x0105, 6, false},
        {"negated: same version refused", 0xFF, 0x0105, 5, false},
        {"negated: other version passes", 0xFF, 0x0105, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the version byte is negated; table id and extension must still match. This is how a
        // reader waits for a version other than the one it has.
        const uint8_t negate[4] = {0, 0, 0, c.negate3};
        HI_HANDLE ch = OpenChannel(0x11, true, 4, match, mask, negate);
        Bytes s = Section(0x42, c.ext, c.version, 10);
        ORXSIM_DmxInjectSection(kDmx, 0x11, s.data(), s.size());
        EXPECT_EQ(Drain(ch).size(), c.passes ? 1u : 0u);
        HI_UNF_DMX_DestroyChannel(ch);
    }
}

TEST_F(SimDmxTest, ChannelWithoutFilterOrClosedReceivesNothing) {
    HI_UNF_DMX_CHAN_ATTR_S attr = {2068, HI_UNF_DMX_CHAN_TYPE_SEC, 1, 1};
    HI_HANDLE ch = CreateChannel(attr);
    ASSERT_EQ(HI_UNF_DMX_SetChannelPID(ch, 0x12), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_OpenChannel(ch), HI_SUCCESS);
    Bytes s = Section(0x4E, 1, 0, 10);
    ORXSIM_DmxInjectSection(kDmx, 0x12, s.data(), s.size());
    // The PID matches and the channel is open, but with no filter attached the section is not
    // queued.
    EXPECT_EQ(ORXSIM_DmxPendingCount(ch), 0u);

    HI_HANDLE open = OpenChannel(0x13, true);
    ORXSIM_DmxInjectSection(kDmx, 0x13, s.data(), s.size());
    EXPECT_EQ(ORXSIM_DmxPendingCount(open), 1u);
    ASSERT_EQ(HI_UNF_DMX_CloseChannel(open), HI_SUCCESS);   // close discards what waits
    EXPECT_EQ(ORXSIM_DmxPendingCount(open), 0u);
    // Sent again while the channel is closed, to show that a closed channel takes nothing new
    // either.
    ORXSIM_DmxInjectSection(kDmx, 0x13, s.data(), s.size());
    HI_UNF_DMX_CHAN_STATUS_S status;
    ASSERT_EQ(HI_UNF_DMX_GetChannelStatus(open, &status), HI_SUCCESS);
    EXPECT_EQ(status.enChanStatus, (HI_U32)HI_UNF_DMX_CHAN_CLOSE);
    EXPECT_EQ(ORXSIM_DmxPendingCount(open), 0u);
}

TEST_F(SimDmxTest, DataHandleWaitTimesOutAndReportsChannelsWithData) {
    HI_HANDLE a = OpenChannel(0x10, true);
    HI_HANDLE b = OpenChannel(0x11, true);
    HI_HANDLE handles[96];
    // The count goes both ways: room in the array on entry, handles found on return. It has to be
    // set again before each call, as the timeout below leaves it at 0.
    HI_U32 n = 96;
    EXPECT_EQ(HI_UNF_DMX_GetDataHandle(handles, &n, 20), HI_ERR_TIMEOUT);
    EXPECT_EQ(n, 0u);
    Bytes s = Section(0x42, 1, 0, 10);
    ORXSIM_DmxInjectSection(kDmx, 0x11, s.data(), s.size());
    n = 96;
    ASSERT_EQ(HI_UNF_DMX_GetDataHandle(handles, &n, 1000), HI_SUCCESS);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(handles[0], b);
    n = 96;
    // The section for b is still waiting, but only a is being watched, so the call times out.
    EXPECT_EQ(HI_UNF_DMX_SelectDataHandle(&a, 1, handles, &n, 10), HI_ERR_TIMEOUT);
}

TEST_F(SimDmxTest, AcquireTakesAtMostTheCountAndReleaseChecksTheBatch) {
    HI_HANDLE ch = OpenChannel(0x11, true);
    for (uint8_t i = 0; i < 5; ++i) {
        // The loop number becomes the table extension, whose low byte is section byte 4. The third
        // section acquired therefore has 2 there, which proves the order.
        Bytes s = Section(0x42, i, 0, 10);
        ORXSIM_DmxInjectSection(kDmx, 0x11, s.data(), s.size());
    }
    HI_UNF_DMX_DATA_S buf[3];
    HI_U32 n = 0;
    ASSERT_EQ(HI_UNF_DMX_AcquireBuf(ch, 3, &n, buf, 0), HI_SUCCESS);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(buf[2].pu8Data[4], 2);
    // A batch has to be given back from its first section on. This one starts with the second and
    // is refused, and the refusal leaves the batch as it was, so the full release after it
    // succeeds.
    HI_UNF_DMX_DATA_S wrong = buf[1];
    EXPECT_NE(HI_UNF_DMX_ReleaseBuf(ch, 1, &wrong), HI_SUCCESS);
    EXPECT_EQ(HI_UNF_DMX_ReleaseBuf(ch, 3, buf), HI_SUCCESS);
    EXPECT_EQ(ORXSIM_DmxPendingCount(ch), 2u);
    HI_UNF_DMX_CloseChannel(ch);
    EXPECT_EQ(HI_UNF_DMX_AcquireBuf(ch, 3, &n, buf, 0), HI_ERR_NOT_OPEN);
}

// A reader that waits until the demux has handed everything on counts every queued section
// as released or thrown away: a close throws away both the pending and the acquired ones.
TEST_F(SimDmxTest, EveryQueuedSectionIsReleasedOrCountedAsDiscarded) {
    ORXSIM_DmxStats before = {}, after = {};
    // The counters are not reset between tests, so only the differences are compared.
    ORXSIM_DmxGetStats(kDmx, &before);
    HI_HANDLE ch = OpenChannel(0x11, true);
    for (uint8_t i = 0; i < 5; ++i) {
        Bytes s = Section(0x42, i, 0, 10);
        ORXSIM_DmxInjectSection(kDmx, 0x11, s.data(), s.size());
    }
    HI_UNF_DMX_DATA_S buf[3];
    HI_U32 n = 0;
    ASSERT_EQ(HI_UNF_DMX_AcquireBuf(ch, 3, &n, buf, 0), HI_SUCCESS);
    // Of 5 queued sections 3 are acquired and 2 of those released. The close then discards 3: the
    // one still held and the two never acquired.
    ASSERT_EQ(HI_UNF_DMX_ReleaseBuf(ch, 2, buf), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_CloseChannel(ch), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_OpenChannel(ch), HI_SUCCESS);
    ORXSIM_DmxGetStats(kDmx, &after);
    EXPECT_EQ(after.ui8Queued - before.ui8Queued, 5u);
    EXPECT_EQ(after.ui8Released - before.ui8Released, 2u);
    EXPECT_EQ(after.ui8Discarded - before.ui8Discarded, 3u);
}

TEST_F(SimDmxTest, BatchStaysReadableAfterCloseUntilTheNextWait) {
    HI_HANDLE ch = OpenChannel(0x00, true);
    Bytes pat = Section(0x00, 1, 0, 8);
    ORXSIM_DmxInjectSection(kDmx, 0x00, pat.data(), pat.size());
    HI_UNF_DMX_DATA_S buf[4];
    HI_U32 n = 0;
    ASSERT_EQ(HI_UNF_DMX_AcquireBuf(ch, 4, &n, buf, 0), HI_SUCCESS);
    // The batch is not released first. A reader may still be working on its pointers when the
    // channel is closed and opened again, so the memory has to outlive both.
    ASSERT_EQ(HI_UNF_DMX_CloseChannel(ch), HI_SUCCESS);
    ASSERT_EQ(HI_UNF_DMX_OpenChannel(ch), HI_SUCCESS);
    EXPECT_EQ(Bytes(buf[0].pu8Data, buf[0].pu8Data + buf[0].u32Size), pat);   // ASan checks the read
}

TEST_F(SimDmxTest, OneChannelPerPidLookup) {
    HI_HANDLE ch = OpenChannel(0x20, true);
    HI_HANDLE found = 0;
    EXPECT_EQ(HI_UNF_DMX_GetChannelHandle(kDmx, 0x20, &found), HI_SUCCESS);
    EXPECT_EQ(found, ch);
    // A PID without a channel is reported as an error, not as success with an empty handle.
    EXPECT_EQ(HI_UNF_DMX_GetChannelHandle(kDmx, 0x21, &found), HI_ERR_NO_DATA);
    EXPECT_EQ(HI_UNF_DMX_SetChannelPID(ch, 0x21), HI_ERR_REFUSED);   // open channel keeps its PID
}

}  // namespace
