// The demux manager's channels, filters and per-filter copies. Sections are handed to its
// receive callback directly, as the receive task does.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/chipsim/dmx_sim.h"
#include "platform/os/task.h"
#include "si/demux_manager.h"
#include "support/acquisition_env.h"
#include "tools/ts_mux.h"

namespace {

using orxts::Bytes;

// Each test allocates section channels and filters, hands a built section to the manager's receive
// callback and looks at the copies that come back. The manager calls Record for a matching filter,
// and Record appends the copy to one shared list under a mutex. Receive empties that list before
// the call and returns a snapshot after it. The fixture remembers what it allocated and frees it
// at the end, so a test that frees a channel or filter itself must also take it off the fixture's
// list.
struct Copy {
    uint8_t channel, filter;
    uintptr_t clientData;
    Bytes bytes;
    const uint8_t* address;
};

std::mutex gCopiesMutex;
// Never destroyed: the driver tasks may still call back while the program exits.
std::vector<Copy>& gCopiesRef() {
    static auto* v = new std::vector<Copy>();
    return *v;
}

// Copies the bytes before giving the buffer back, because the section must not be read after
// ORXDEMUX_FreeBuff. The address is kept for comparing only and must not be followed.
void Record(u32, u8 channel, u8 filter, uintptr_t clientData, u32 length, u8* section) {
    std::lock_guard<std::mutex> lock(gCopiesMutex);
    gCopiesRef().push_back({channel, filter, clientData, Bytes(section, section + length), section});
    ORXDEMUX_FreeBuff(section);
}

class DemuxManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartAcquisition(8.0);
        // The stream stops first and the list is cleared after, so that a section delivered before
        // the stop does not stay in it.
        ORXSIM_DmxSetStreamEnabled(0);
        std::lock_guard<std::mutex> lock(gCopiesMutex);
        gCopiesRef().clear();
    }
    void TearDown() override {
        for (u8 f : filters_) ORXDEMUX_FreeFilter(0, f);
        for (u8 c : channels_) ORXDEMUX_FreeChan(0, c);
        ORXSIM_DmxSetStreamEnabled(1);
    }

    // Leaves the channel disabled, which is enough here because Receive calls the receive callback
    // itself.
    u8 Channel(u32 pid, u32 sizeClass = 2) {
        ORXDEMUX_ChannelRequest req = {ORXDEMUX_CHANNEL_KIND_SECTION, 1, sizeClass};
        u8 ch = 0;
        EXPECT_EQ(ORXDEMUX_AllocateSecChannel(0, &req, &ch, 0, 2), 0u);
        EXPECT_EQ(ORXDEMUX_SetChanPid(0, ch, pid), 0u);
        EXPECT_EQ(ORXDEMUX_RegisterChannelCallBack(0, ch, Record), 0u);
        channels_.push_back(ch);
        return ch;
    }

    // The reads from all three patterns follow match.size(), so they must be equally long, at most
    // 16 bytes. A mask bit of 0 compares and a 1 ignores; an empty match accepts a section
    // whatever its table id.
    u8 Filter(u8 ch, uintptr_t clientData, const Bytes& match, const Bytes& mask, const Bytes& negate) {
        u8 f = 0;
        u8 m[16] = {}, k[16] = {}, n[16] = {};
        for (size_t i = 0; i < match.size() && i < 16; ++i) {
            m[i] = match[i];
            k[i] = mask[i];
            n[i] = negate[i];
        }
        EXPECT_EQ(ORXDEMUX_FilterAlloc(0, ch, &f), 0u);
        EXPECT_EQ(ORXDEMUX_SetFilter(0, ch, f, clientData, (u8)match.size(), m, k, n), 0u);
        filters_.push_back(f);
        return f;
    }

    std::vector<Copy> Receive(u8 ch, const Bytes& s) {
        {
            // The lock is let go before the callback runs: Record takes the same non-recursive
            // mutex and would otherwise block for good.
            std::lock_guard<std::mutex> lock(gCopiesMutex);
            gCopiesRef().clear();
        }
        ORXDEMUX_DBaseSectionReceiveCallback(0, ch, s.data(), (u32)s.size());
        std::lock_guard<std::mutex> lock(gCopiesMutex);
        return gCopiesRef();
    }

    std::vector<u8> channels_, filters_;
};

Bytes Sdt(uint16_t ext, uint8_t version, size_t body = 20) {
    // The result is body + 12 bytes long: 8 of header and 4 of CRC.
    return orxts::LongSection(0x42, ext, version, 0, 0, Bytes(body, 0xAB));
}

TEST_F(DemuxManagerTest, EveryMatchingFilterGetsItsOwnCopyInFilterOrder) {
    u8 ch = Channel(0x1E00);
    u8 all = Filter(ch, 7, {}, {}, {});
    u8 a = Filter(ch, 8, {0x42}, {0x00}, {0x00});
    u8 b = Filter(ch, 9, {0x42}, {0x00}, {0x00});
    u8 other = Filter(ch, 10, {0x46}, {0x00}, {0x00});
    Bytes s = Sdt(1, 0);
    std::vector<Copy> got = Receive(ch, s);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].filter, all);
    EXPECT_EQ(got[1].filter, a);
    EXPECT_EQ(got[2].filter, b);
    EXPECT_EQ(got[1].clientData, 8u);
    for (const Copy& c : got) EXPECT_EQ(c.bytes, s);
    // Record frees the section it is given, so two filters sharing one buffer would free it twice.
    EXPECT_NE(got[1].address, got[2].address);
    (void)other;
}

TEST_F(DemuxManagerTest, PatternBytesAndNegatedVersion) {
    u8 ch = Channel(0x1E01);
    // Pattern byte 1 is already the extension's high byte, as the two length bytes are skipped. In
    // the negated rows 0xC1 leaves the version bits 0x3E clear: version 5 gives 0x0A there, equal
    // to the match, and is refused; version 6 gives 0x0C and passes.
    struct Case {
        const char* name;
        Bytes match, mask, negate;
        uint16_t ext;
        uint8_t version;
        bool passes;
    } cases[] = {
        {"extension, not length", {0x42, 0x00, 0x05}, {0, 0, 0}, {0, 0, 0}, 0x0005, 0, true},
        {"extension high byte differs", {0x42, 0x00, 0x05}, {0, 0, 0}, {0, 0, 0}, 0x0105, 0, false},
        {"negated version 5 refused", {0x42, 0, 0, 0x0A}, {0, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0xC1}, 9, 5, false},
        {"negated version, other version passes", {0x42, 0, 0, 0x0A}, {0, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0xC1}, 9, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        u8 f = Filter(ch, 1, c.match, c.mask, c.negate);
        EXPECT_EQ(Receive(ch, Sdt(c.ext, c.version)).size(), c.passes ? 1u : 0u);
        EXPECT_EQ(ORXDEMUX_FreeFilter(0, f), 0u);
        filters_.pop_back();
    }
}

TEST_F(DemuxManagerTest, SectionLongerThanTheBufferIsDroppedNotCut) {
    u8 ch = Channel(0x1E02, 2);   // 2068 bytes
    Filter(ch, 1, {}, {}, {});
    // 2100 + 12 = 2112 bytes, 44 more than the buffer holds; the next section fills it exactly.
    EXPECT_EQ(Receive(ch, Sdt(1, 0, 2100)).size(), 0u);
    std::vector<Copy> fits = Receive(ch, Sdt(1, 0, 2068 - 12));
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].bytes.size(), 2068u);
}

TEST_F(DemuxManagerTest, ChannelAndFilterRules) {
    u8 ch = Channel(0x1E03);
    Filter(ch, 1, {0x42}, {0}, {0});
    // Sharing a PID is accepted at this point; the refusal comes when the twin's filter asks for
    // the same pattern.
    u8 twin = Channel(0x1E03);
    u8 f = 0;
    ASSERT_EQ(ORXDEMUX_FilterAlloc(0, twin, &f), 0u);
    const u8 m[1] = {0x42}, z[1] = {0};
    EXPECT_EQ(ORXDEMUX_SetFilter(0, twin, f, 1, 1, m, z, z), (u32)ORXDEMUX_PID_TAKEN);
    // The refused filter is still allocated and has to be freed.
    filters_.push_back(f);
    EXPECT_EQ(ORXDEMUX_ControlChannel(0, ch, ORXDEMUX_ENABLE), 0u);
    EXPECT_EQ(ORXDEMUX_SetChanPid(0, ch, 0x1E04), 1u);   // running
    EXPECT_EQ(ORXDEMUX_ControlChannel(0, ch, ORXDEMUX_DISABLE), 0u);
    EXPECT_EQ(ORXDEMUX_IsChannelHandleAvailable(0xDEAD), ORXDEMUX_MAX_CHANNELS);
    // A PID has 13 bits, so 8191 is the highest.
    EXPECT_EQ(ORXDEMUX_SetChanPid(0, ch, 8192), 2u);
    EXPECT_EQ(ORXDEMUX_FreeChan(0, 95), (u32)ORXDEMUX_CHANNEL_NOT_IN_USE);
    EXPECT_EQ(ORXDEMUX_FreeChan(0, 200), (u32)ORXDEMUX_BAD_CHANNEL);
}

TEST_F(DemuxManagerTest, FreedChannelIndexIsHandedOutAgainAndLimitsHold) {
    u8 first = Channel(0x1E05);
    ASSERT_EQ(ORXDEMUX_FreeChan(0, first), 0u);
    channels_.pop_back();
    EXPECT_EQ(Channel(0x1E06), first);
    std::vector<u8> more;
    ORXDEMUX_ChannelRequest req = {ORXDEMUX_CHANNEL_KIND_SECTION, 1, 2};
    u8 ch;
    u32 rc;
    while ((rc = ORXDEMUX_AllocateSecChannel(0, &req, &ch, 0, 2)) == 0) {
        ORXDEMUX_SetChanPid(0, ch, 0x1000 + (u32)more.size());
        ORXDEMUX_RegisterChannelCallBack(0, ch, Record);
        more.push_back(ch);
        channels_.push_back(ch);
    }
    EXPECT_EQ(rc, (u32)ORXDEMUX_NO_FREE);
    EXPECT_EQ(channels_.size(), ORXDEMUX_MAX_CHANNELS);
    // Filters 32 and above match like the first ones; the 97th filter is refused.
    u8 f = 0;
    std::vector<u8> fs;
    while ((rc = ORXDEMUX_FilterAlloc(0, more[0], &f)) == 0) {
        fs.push_back(f);
        filters_.push_back(f);
    }
    EXPECT_EQ(rc, (u32)ORXDEMUX_NO_FREE);
    ASSERT_GT(fs.size(), 40u);
    const u8 m[1] = {0x42}, z[1] = {0};
    // Of the filters allocated in the loop this alone gets a pattern, so the single copy below
    // must be its own.
    ASSERT_EQ(ORXDEMUX_SetFilter(0, more[0], fs[40], 77, 1, m, z, z), 0u);
    std::vector<Copy> got = Receive(more[0], Sdt(1, 0));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].filter, fs[40]);
    for (u8 x : filters_) ORXDEMUX_FreeFilter(0, x);
    filters_.clear();
}

}  // namespace
