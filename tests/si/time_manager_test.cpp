// The time manager: DVB date decoding, TOT offsets, conversions, and the clock following the
// TDT and TOT of the sample network and of real captures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/chipsim/dmx_sim.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"
#include "si/time_manager.h"
#include "support/acquisition_env.h"
#include "support/si_sections.h"
#include "support/test_data.h"
#include "support/wait_until.h"
#include "tools/ts_mux.h"

namespace {

using orxts::Bytes;

// Builds a delivery by hand: the array, its pointer list and the section are three separate blocks
// of the demux manager's memory. The tests give it to the time manager's callback and do not free
// it afterwards. No section length is stored, so the reader depends on the length inside the
// section.
ORXTABLE_SectionArray* ArrayOf(const Bytes& section) {
    ORXTABLE_SectionArray* a = (ORXTABLE_SectionArray*)ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, sizeof(ORXTABLE_SectionArray));
    a->ui4Count = 1;
    a->ppu1Sections = (u8**)ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, sizeof(u8*));
    a->ppu1Sections[0] = (u8*)ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, (u32)section.size());
    memcpy(a->ppu1Sections[0], section.data(), section.size());
    return a;
}

// A TOT with one local_time_offset_descriptor holding the given entries.
struct OffsetEntry {
    const char* country;
    uint8_t region;
    bool negative;
    // Hours and minutes as BCD digits: 0x0530 is 5 h 30 min, or 19800 s.
    uint16_t offsetBcd;
    // The day from which nextBcd replaces offsetBcd, as an MJD; the time of the change is fixed at
    // 00:00:00.
    uint16_t changeMjd;
    uint16_t nextBcd;
};

// Bytes 3 to 7 hold the time, 12:00:00 on the given day. The length byte stays 0 and the last four
// bytes are only room until FinishSection completes the section.
Bytes Tot(uint16_t mjd, const std::vector<OffsetEntry>& entries) {
    Bytes s = {0x73, 0x70, 0, (uint8_t)(mjd >> 8), (uint8_t)mjd, 0x12, 0x00, 0x00};
    Bytes d;
    for (const OffsetEntry& e : entries) {
        d.insert(d.end(), e.country, e.country + 3);
        // Region in the upper six bits, a reserved bit set, and the sign in the lowest bit: region
        // 0 gives 0x02 east of UTC and 0x03 west of it.
        d.push_back((uint8_t)((e.region << 2) | 0x02 | (e.negative ? 1 : 0)));
        d.push_back((uint8_t)(e.offsetBcd >> 8));
        d.push_back((uint8_t)e.offsetBcd);
        d.push_back((uint8_t)(e.changeMjd >> 8));
        d.push_back((uint8_t)e.changeMjd);
        d.insert(d.end(), {0x00, 0x00, 0x00});
        d.push_back((uint8_t)(e.nextBcd >> 8));
        d.push_back((uint8_t)e.nextBcd);
    }
    // The loop holds the descriptor's two header bytes and its entries of 13 bytes each. One entry
    // makes 15, written as 0xF0 0x0F, while the descriptor's own length byte says 13.
    size_t loop = 2 + d.size();
    s.push_back((uint8_t)(0xF0 | (loop >> 8)));
    s.push_back((uint8_t)loop);
    s.push_back(0x58);
    s.push_back((uint8_t)d.size());
    s.insert(s.end(), d.begin(), d.end());
    s.resize(s.size() + 4);
    orxts::FinishSection(&s);
    return s;
}

class TimeManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ORXTEST_StartAcquisition(8.0);
        // The manager's clock timer is made once per program; the requests and their demux
        // channels are this suite's only, so that the tests after it find every channel free.
        static bool initialised = false;
        if (!initialised) {
            initialised = true;
            ASSERT_EQ(ORXTOTMGR_Init(), 0u);
        }
        ASSERT_EQ(ORXTOTMGR_OpenInstance(0, &handle), 0u);
        ASSERT_EQ(ORXTOTMGR_Start(handle), 0u);
    }
    static void TearDownTestSuite() {
        ORXTOTMGR_Stop(handle);
        ORXTOTMGR_CloseInstance(handle);
    }
    // The offset is shared by the whole program and the tests leave values such as 777 behind, so
    // each begins from the built-in one.
    void SetUp() override { ORXTOTMGR_SetDefaultOffset(ORXTOTMGR_DEFAULT_OFFSET); }
    static i32 handle;
};
i32 TimeManagerTest::handle = 0;

TEST(TimeDecodingTest, MjdAndBcdOfTheDvbTimeField) {
    struct Case {
        uint16_t mjd;
        uint8_t h, m, s;
        // Counted as in C's struct tm: years from 1900, months from 0 and weekdays from Sunday as
        // 0, so 1993-10-13 is 93, 9, 13 and 3.
        int year, month, day, weekday;
    } cases[] = {
        {49273, 0x12, 0x45, 0x00, 93, 9, 13, 3},     // 1993-10-13, Wednesday
        {58849, 0x00, 0x00, 0x00, 120, 0, 1, 3},     // 2020-01-01: M' 14
        {58908, 0x23, 0x59, 0x59, 120, 1, 29, 6},    // 2020-02-29: M' 15, leap day
        {58909, 0x00, 0x00, 0x01, 120, 2, 1, 0},     // 2020-03-01, Sunday
        {51603, 0x06, 0x30, 0x00, 100, 1, 29, 2},    // 2000-02-29
        {58848, 0x23, 0x59, 0x59, 119, 11, 31, 2},   // 2019-12-31: year rollover
        {40587, 0x00, 0x00, 0x00, 70, 0, 1, 4},      // the epoch, Thursday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mjd);
        const u8 field[5] = {(u8)(c.mjd >> 8), (u8)c.mjd, c.h, c.m, c.s};
        ORXTOTMGR_Calendar cal;
        ASSERT_EQ(ORXDB_ParseDateTime(field, &cal), 0u);
        EXPECT_EQ(cal.i4Year, c.year);
        EXPECT_EQ(cal.i4Month, c.month);
        EXPECT_EQ(cal.i4Day, c.day);
        EXPECT_EQ(cal.i4Weekday, c.weekday);
        u32 t = 0;
        ASSERT_EQ(ORXTOTMGR_Calendar2TimeInterval(&cal, &t), 0u);
        u32 secs = ((c.h >> 4) * 10 + (c.h & 15)) * 3600 + ((c.m >> 4) * 10 + (c.m & 15)) * 60 + (c.s >> 4) * 10 + (c.s & 15);
        // MJD 40587 is 1970-01-01. For the first row 49273 - 40587 = 8686 days, or 750470400 s,
        // and 12:45:00 adds 45900 for 750516300.
        EXPECT_EQ(t, (u32)(c.mjd - 40587) * 86400u + secs);
        ORXTOTMGR_Calendar back;
        ASSERT_EQ(ORXTOTMGR_TimeInterval2Calendar((i32)t, &back), 0u);
        EXPECT_EQ(back.i4Day, c.day);
        EXPECT_EQ(back.i4Weekday, c.weekday);
    }
    EXPECT_EQ(ORXDB_ParseDateTime(nullptr, nullptr), 3u);
}

TEST(TimeDecodingTest, ConversionsIgnoreTheHostTimeZone) {
    // A conversion that went through the C library's local time would come out hours off with this
    // zone set.
    setenv("TZ", "America/New_York", 1);
    tzset();
    ORXTOTMGR_Calendar cal = {0, 45, 12, 13, 9, 93, 0, 0};
    u32 t = 0;
    ORXTOTMGR_Calendar2TimeInterval(&cal, &t);
    EXPECT_EQ(t, 750516300u);
    ORXTOTMGR_Calendar untouched = {1, 2, 3, 4, 5, 6, 7, 8};
    // A negative time is refused with 2 and the caller's calendar is not written.
    EXPECT_EQ(ORXTOTMGR_TimeInterval2Calendar(-1, &untouched), 2u);
    EXPECT_EQ(untouched.i4Second, 1);
    unsetenv("TZ");
    tzset();
}

// The 16 bits read as A, 5, 3, C. Eight bits from the second nibble cross the byte border and give
// 0x53. With four bits left, a read of eight answers all ones and does not move on, so the four
// can still be read as 0xC. A skip beyond the end leaves nothing to read.
TEST(TimeDecodingTest, BitReaderStopsAtTheEnd) {
    const u8 data[2] = {0xA5, 0x3C};
    ORXPARE_TPBuffer b;
    ORXPARE_TPBufferInit(&b, data, 2);
    EXPECT_EQ(ORXPARE_TPBufferBitsGet(&b, 4), 0xAu);
    EXPECT_EQ(ORXPARE_TPBufferBitsGet(&b, 8), 0x53u);
    EXPECT_EQ(ORXPARE_TPBufferBitsGet(&b, 8), 0xFFFFFFFFu);
    EXPECT_EQ(ORXPARE_TPBufferBitsGet(&b, 4), 0xCu);
    EXPECT_EQ(ORXPARE_TPBufferBitsGet(&b, 0), 0u);
    ORXPARE_TPBufferReset(&b);
    APTUTIL_TPBufferBitsSkip(&b, 100);
    EXPECT_EQ(ORXPARE_TPBufferBitsGet(&b, 1), 0xFFFFFFFFu);
}

TEST_F(TimeManagerTest, TotOffsetSelection) {
    // The TOT's own day decides: a change on day 60100 lies ahead and the current offset counts,
    // one on 59900 is past and the next offset counts, 0x0200 giving 7200 s.
    const uint16_t mjd = 60000;
    struct Case {
        const char* name;
        std::vector<OffsetEntry> entries;
        i32 offset;
    } cases[] = {
        {"India +05:30", {{"IND", 0, false, 0x0530, 60100, 0x0630}}, 19800},
        {"west of UTC", {{"IND", 0, true, 0x0530, 60100, 0x0630}}, -19800},
        {"change already passed", {{"FRA", 0, false, 0x0100, 59900, 0x0200}}, 7200},
        {"zero offset becomes the default", {{"FRA", 0, false, 0x0000, 60100, 0x0000}}, ORXTOTMGR_DEFAULT_OFFSET},
        {"only the first entry of a descriptor counts",
         {{"POR", 0, false, 0x0100, 60100, 0}, {"POR", 0, true, 0x0200, 60100, 0}},
         3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no row expects, so that an offset left as it was cannot pass for one set from
        // the table, the default included.
        ORXTOTMGR_SetDefaultOffset(12345);
        ORXTOTMGR_TableCallBack(0, 0, ORXTABLE_COMPLETE, (u32)handle, ArrayOf(Tot(mjd, c.entries)), ORXTABLE_TOT);
        EXPECT_EQ(ORXTOTMGR_GetDefaultOffset(), c.offset);
    }
}

u32 gui4CountrySel = 0;
u32 CountrySel() { return gui4CountrySel; }

TEST(TimeOffsetTest, TheRegisteredCountrySelectionChoosesTheOffset) {
    EXPECT_EQ(ORXTOTMGR_GetTdtTotOffset(), ORXTOTMGR_DEFAULT_OFFSET) << "unset";
    ORXTOTMGR_RegisterCountrySelQuery(CountrySel);
    struct Case {
        u32 selection;
        i32 offset;
    } cases[] = {{0, ORXTOTMGR_DEFAULT_OFFSET}, {1, ORXTOTMGR_OFFSET_COUNTRY1}, {2, ORXTOTMGR_DEFAULT_OFFSET}};
    for (const Case& c : cases) {
        gui4CountrySel = c.selection;
        EXPECT_EQ(ORXTOTMGR_GetTdtTotOffset(), c.offset) << c.selection;
    }
    // The registration outlives the test, so it is taken back to the unset state the first check
    // relies on.
    ORXTOTMGR_RegisterCountrySelQuery(nullptr);
}

TEST_F(TimeManagerTest, TotWithBadCrcOrShortIsRefused) {
    Bytes bad = Tot(60000, {{"IND", 0, true, 0x0100, 60100, 0}});
    // One flipped bit in the CRC; the contents remain valid and would set the offset to -3600 if
    // the check let them through.
    bad[bad.size() - 1] ^= 1;
    ORXTOTMGR_SetDefaultOffset(777);
    ORXTOTMGR_TableCallBack(0, 0, ORXTABLE_COMPLETE, (u32)handle, ArrayOf(bad), ORXTABLE_TOT);
    EXPECT_EQ(ORXTOTMGR_GetDefaultOffset(), 777);
    // The length field says 3, which ends the section after byte 5, in the middle of the five-byte
    // time, although ten bytes are present.
    Bytes truncated = {0x73, 0x70, 0x03, 0xEA, 0x60, 0x12, 0, 0, 0, 0};
    ORXTOTMGR_TableCallBack(0, 0, ORXTABLE_COMPLETE, (u32)handle, ArrayOf(truncated), ORXTABLE_TOT);
    EXPECT_EQ(ORXTOTMGR_GetDefaultOffset(), 777);
}

TEST_F(TimeManagerTest, TdtSetsTheSystemTimeAndLocalTimeAddsTheOffset) {
    Bytes tdt = {0x70, 0x70, 0x05, 0xC0, 0x79, 0x12, 0x45, 0x00};
    const auto given = std::chrono::steady_clock::now();
    ORXTOTMGR_TableCallBack(0, 0, ORXTABLE_COMPLETE, (u32)handle, ArrayOf(tdt), ORXTABLE_TDT);
    u32 sys = ORXTOTMGR_GetsysTimWithoutOffsetInSec();
    // The clock runs on from the TDT's time by as much as has passed since it came, no more.
    const auto ran = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - given);
    EXPECT_GE(sys, 750516300u);
    EXPECT_LE(sys, 750516300u + (u32)ran.count() + 1);
    EXPECT_EQ(ORXTOTMGR_GetTdtTotStaus(handle), 1);
    ORXTOTMGR_Calendar cal;
    ASSERT_EQ(ORXTOTMGR_GetDateTime(handle, &cal), 0u);
    // Here the year is written in full and months count from 1, unlike the calendar that
    // ORXDB_ParseDateTime fills.
    EXPECT_EQ(cal.i4Year, 1993);
    EXPECT_EQ(cal.i4Month, 10);
    EXPECT_EQ(cal.i4Hour, 18);   // 12:45 UTC + 05:30
    ORXTOTMGR_TableCallBack(0, 0, ORXTABLE_ERROR, (u32)handle, nullptr, ORXTABLE_TDT);
    EXPECT_EQ(ORXTOTMGR_GetTdtTotStaus(handle), 0);
}

bool WaitForTime(u32 from, u32 to) {
    return ORXTEST_WaitUntil(
        [&] {
            u32 t = ORXTOTMGR_GetsysTimWithoutOffsetInSec();
            return t >= from && t <= to;
        },
        std::chrono::seconds(20));
}

bool WaitForOffset(i32 offset) {
    return ORXTEST_WaitUntil([&] { return ORXTOTMGR_GetDefaultOffset() == offset; }, std::chrono::seconds(10));
}

TEST_F(TimeManagerTest, ClockFollowsTheSampleNetwork) {
    ORXSIM_DmxSetStreamEnabled(1);
    ASSERT_TRUE(ORXTEST_Tune(306000, 6875, 7));
    const u32 start = 1773820800u;   // 2026-03-18 08:00:00 UTC, the generator's start
    EXPECT_TRUE(WaitForTime(start, start + 60));
    EXPECT_TRUE(WaitForOffset(19800)) << ORXTOTMGR_GetDefaultOffset();
}

TEST_F(TimeManagerTest, RealCapturesGiveTheirTimes) {
    // The sample network's own TDT would overwrite the times of the captures, so its packets must
    // have stopped first.
    ASSERT_TRUE(ORXTEST_StopReplay());
    struct Case {
        const char* file;
        u32 firstTdt, lastTdt;
        i32 offset;
    } cases[] = {
        {"it-dvbs-mediaset-si.ts", 1518525305u, 1518525305u, 3600},   // 2018-02-13 12:35:05, ITA +01:00
        {"fr-dvbt-multi4-si.ts", 1548161469u, 1548161529u, 3600},     // 2019-01-22 12:51:09 to 12:52:09
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ORXTEST_NEED(!SiCapturePath(c.file).empty(), std::string(c.file) + " not found beside the project");
        // Both captures lead to 3600, so the offset is cleared to keep the first result from
        // standing in for the second.
        ORXTOTMGR_SetDefaultOffset(0);
        ASSERT_TRUE(ORXTEST_InjectCapture(c.file)) << c.file;
        EXPECT_TRUE(WaitForTime(c.firstTdt, c.lastTdt + 3));
        EXPECT_TRUE(WaitForOffset(c.offset)) << ORXTOTMGR_GetDefaultOffset();
    }
    ORXSIM_DmxSetStreamEnabled(1);
}

}  // namespace
