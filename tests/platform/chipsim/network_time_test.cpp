// The simulated broadcast's running network time: the first TDT or TOT keeps its time, later
// ones (a loop of the file, another carrier's file) carry it plus the stream time since, the
// TOT's CRC holds after the change, and packets that are not a whole time table stay as they are.
#include "platform/chipsim/network_time.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/common/crc32.h"
#include "platform/common/dvb_utc_time.h"

namespace {

constexpr uint32_t kFirst = 1830859200u;   // 7 January 2028, 12:00 UTC

// A packet on `pid` starting a section of table `table`: TDT (8 bytes) or a TOT with one
// empty descriptor loop and its CRC.
std::vector<uint8_t> TimePacket(uint8_t table, uint32_t utc, uint16_t pid = 0x0014, bool start = true) {
    std::vector<uint8_t> p(188, 0xFF);
    p[0] = 0x47;
    p[1] = (uint8_t)((start ? 0x40 : 0) | (pid >> 8));
    p[2] = (uint8_t)pid;
    p[3] = 0x10;
    p[4] = 0;   // pointer field
    uint8_t* s = &p[5];
    s[0] = table;
    const uint16_t length = table == 0x70 ? 5 : 11;
    s[1] = (uint8_t)(0x70 | (length >> 8));
    s[2] = (uint8_t)length;
    ORXUTC_Write(utc, &s[3]);
    if (table == 0x73) {
        s[8] = 0xF0;
        s[9] = 0x00;
        const uint32_t crc = ORXOS_Crc32(s, 10);
        for (int i = 0; i < 4; ++i) s[10 + i] = (uint8_t)(crc >> (24 - 8 * i));
    }
    return p;
}

uint32_t TimeOf(const std::vector<uint8_t>& p) { return ORXUTC_Read(&p[8]); }

class NetworkTimeTest : public ::testing::Test {
protected:
    void SetUp() override { ORXSIM_NetTimeReset(); }
    void TearDown() override { ORXSIM_NetTimeReset(); }
};

TEST_F(NetworkTimeTest, TimeRunsOnOverLoopsAndRetunes) {
    std::vector<uint8_t> first = TimePacket(0x70, kFirst);
    ASSERT_EQ(ORXSIM_NetTimeRestamp(first.data(), 2.5), 1);
    EXPECT_EQ(TimeOf(first), kFirst);
    // The file looped: its first TDT again, 30.9 s of stream later.
    std::vector<uint8_t> looped = TimePacket(0x70, kFirst);
    ORXSIM_NetTimeRestamp(looped.data(), 33.4);
    EXPECT_EQ(TimeOf(looped), kFirst + 30);
    // Another carrier's file, made with another start time: the network's time still runs on.
    std::vector<uint8_t> other = TimePacket(0x73, kFirst - 86400 * 100);
    ORXSIM_NetTimeRestamp(other.data(), 62.5);
    EXPECT_EQ(TimeOf(other), kFirst + 60);
    EXPECT_EQ(ORXOS_Crc32(&other[5], 14), 0u) << "the TOT's CRC no longer holds";
}

TEST_F(NetworkTimeTest, ANewNetworkStartsItsOwnTime) {
    std::vector<uint8_t> a = TimePacket(0x70, kFirst);
    ORXSIM_NetTimeRestamp(a.data(), 100);
    ORXSIM_NetTimeReset();
    std::vector<uint8_t> b = TimePacket(0x70, kFirst + 5000);
    ORXSIM_NetTimeRestamp(b.data(), 0);
    EXPECT_EQ(TimeOf(b), kFirst + 5000);
}

TEST_F(NetworkTimeTest, OtherPacketsStayAsTheyAre) {
    std::vector<uint8_t> base = TimePacket(0x70, kFirst);
    ORXSIM_NetTimeRestamp(base.data(), 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
    };
    std::vector<uint8_t> longTot = TimePacket(0x73, kFirst);
    longTot[6] = 0x70 | 0x0F;   // a section longer than the packet
    std::vector<uint8_t> badSync = TimePacket(0x70, kFirst);
    badSync[0] = 0x00;
    std::vector<uint8_t> farPointer = TimePacket(0x70, kFirst);
    farPointer[4] = 183;
    const Case cases[] = {
        {"another PID", TimePacket(0x70, kFirst, 0x0011)},
        {"no section start", TimePacket(0x70, kFirst, 0x0014, false)},
        {"another table on the time PID", TimePacket(0x72, kFirst)},
        {"a TOT that does not fit the packet", longTot},
        {"no sync byte", badSync},
        {"a pointer past the packet", farPointer},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p = c.packet;
        EXPECT_EQ(ORXSIM_NetTimeRestamp(p.data(), 500), 0) << c.what;
        EXPECT_EQ(p, c.packet) << c.what;
    }
    EXPECT_EQ(ORXSIM_NetTimeRestamp(nullptr, 1), 0);
}

TEST(DvbUtcTime, WritesWhatItReads) {
    for (uint32_t t : {0u, 86399u, kFirst, kFirst + 3599u, 2147483647u}) {
        uint8_t field[5];
        ORXUTC_Write(t, field);
        EXPECT_EQ(ORXUTC_Read(field), t);
    }
    const uint8_t tdt[5] = {0xC0, 0x79, 0x12, 0x45, 0x00};   // 1993-10-13 12:45:00
    EXPECT_EQ(ORXUTC_Read(tdt), 750516300u);
}

}  // namespace
