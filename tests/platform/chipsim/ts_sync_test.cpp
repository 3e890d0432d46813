// Packet sync of the simulated TS input: strides, garbage in front, stray and missing bytes,
// a cut last packet, and input without sync.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/chipsim/ts_sync.h"
#include "support/si_sections.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Packet n: sync byte, PID 0x100 + n, payload filled with n (never 0x47 for n < 0x47).
Bytes Packet(uint8_t n) {
    Bytes p(188, n);
    p[0] = 0x47;
    p[1] = 0x01;
    p[2] = n;
    p[3] = 0x10;
    return p;
}

// `count` packets at `stride` (time stamp of 4 bytes in front at 192, parity behind at 204).
Bytes Stream(size_t count, size_t stride) {
    Bytes out;
    for (size_t n = 0; n < count; ++n) {
        if (stride == 192) out.insert(out.end(), {0x00, 0x11, 0x22, 0x33});
        Bytes p = Packet((uint8_t)n);
        out.insert(out.end(), p.begin(), p.end());
        if (stride == 204) out.insert(out.end(), 16, 0xAA);
    }
    return out;
}

// The packet numbers found (byte 2 of each), checking each packet is whole.
std::vector<int> Found(const Bytes& in, ORXSIM_TsSyncStats* st) {
    Bytes out(in.size() + 1);
    size_t n = ORXSIM_TsSyncPackets(in.data(), in.size(), out.data(), st);
    std::vector<int> found;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &out[i * 188];
        EXPECT_EQ(p[0], 0x47);
        found.push_back(p[187] == p[2] ? p[2] : -1);
    }
    return found;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int n = from; n < to; ++n) r.push_back(n);
    return r;
}

TEST(TsSyncTest, LocksAtTheStrideAndRelocksAfterDamage) {
    Bytes clean = Stream(10, 188);
    Bytes leading = clean;
    leading.insert(leading.begin(), 0x47);
    Bytes garbage = clean;
    garbage.insert(garbage.begin(), {0x12, 0x47, 0x00});
    Bytes stray = clean;
    stray.insert(stray.begin() + 4 * 188, 0x5A);   // before packet 4's sync
    Bytes missing = clean;
    missing.erase(missing.begin() + 4 * 188 + 100);   // inside packet 4
    Bytes cut(clean.begin(), clean.end() - 50);
    Bytes flipped = clean;
    flipped[6 * 188] = 0x46;                       // packet 6's sync byte damaged
    struct Case {
        const char* what;
        Bytes input;
        std::vector<int> packets;
        uint32_t stride, losses, cut;
        uint64_t skipped;
    } cases[] = {
        {"clean 188", clean, Range(0, 10), 188, 0, 0, 0},
        {"192 with time stamps", Stream(10, 192), Range(0, 10), 192, 0, 0, 4},
        {"204 with parity", Stream(10, 204), Range(0, 10), 204, 0, 0, 0},
        {"one byte in front", leading, Range(0, 10), 188, 0, 0, 1},
        {"garbage with a sync byte in front", garbage, Range(0, 10), 188, 0, 0, 3},
        {"stray byte", stray, Range(0, 10), 188, 1, 0, 1},
        {"byte missing", missing, {0, 1, 2, 3, 5, 6, 7, 8, 9}, 188, 1, 0, 0},
        {"cut mid-packet", cut, Range(0, 9), 188, 0, 138, 0},
        {"damaged sync byte", flipped, {0, 1, 2, 3, 4, 5, 7, 8, 9}, 188, 1, 0, 188},
        {"no sync", Bytes(1000, 0x00), {}, 0, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ORXSIM_TsSyncStats st;
        EXPECT_EQ(Found(c.input, &st), c.packets);
        EXPECT_EQ(st.ui4Stride, c.stride);
        EXPECT_EQ(st.ui4SyncLosses, c.losses);
        EXPECT_EQ(st.ui4CutBytes, c.cut);
        EXPECT_EQ(st.ui8SkippedBytes, c.skipped);
    }
}

// A real capture with a byte in front and its last packet cut yields every whole packet.
TEST(TsSyncTest, DamagedRealCaptureKeepsItsPackets) {
    std::string path = SiCapturePath("it-dvbs-mediaset-si.ts");
    if (path.empty()) GTEST_SKIP() << "shared/testdata/real/ not found";
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes capture(18800);
    ASSERT_EQ(fread(capture.data(), 1, capture.size(), f), capture.size());
    fclose(f);
    Bytes damaged(capture.begin(), capture.end() - 100);
    damaged.insert(damaged.begin(), 0xFF);
    Bytes out(damaged.size());
    ORXSIM_TsSyncStats st;
    ASSERT_EQ(ORXSIM_TsSyncPackets(damaged.data(), damaged.size(), out.data(), &st), 99u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 99 * 188, capture.begin()));
    EXPECT_EQ(st.ui8SkippedBytes, 1u);
    EXPECT_EQ(st.ui4CutBytes, 88u);
}

// A packet that lost bytes is never delivered, so the packets never outgrow the input: a
// stream cut and shifted at many places, each output in a buffer of exactly the input's size.
TEST(TsSyncTest, OutputNeverOutgrowsTheInput) {
    Bytes clean = Stream(40, 188);
    uint32_t seed = 1;
    for (int round = 0; round < 200; ++round) {
        Bytes damaged = clean;
        for (int cut = 0; cut < 12; ++cut) {
            seed = seed * 1103515245u + 12345u;
            size_t at = (seed >> 8) % damaged.size();
            if (seed & 1) damaged.erase(damaged.begin() + at, damaged.begin() + std::min(damaged.size(), at + (seed >> 24) % 200));
            else damaged.insert(damaged.begin() + at, 0x47);
        }
        std::vector<uint8_t> out(damaged.size());
        size_t n = ORXSIM_TsSyncPackets(damaged.data(), damaged.size(), out.data(), nullptr);
        ASSERT_LE(n * 188, damaged.size()) << round;
    }
}

}  // namespace
