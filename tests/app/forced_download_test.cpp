// The checked download request: each bound at its edge, both spellings of the modulation
// reaching the loader as its own code, and nothing handed on outside the bounds.
#include "app/forced_download.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Handed {
    u32 freq, rate, mod, pid;
};
std::vector<Handed> gHanded;

i32 Record(u32 f, u32 r, u32 m, u32 p) {
    gHanded.push_back({f, r, m, p});
    return 0;
}

class ForcedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        gHanded.clear();
        DSMCC_IF_RegisterDownloadCall(Record);
    }
    void TearDown() override { DSMCC_IF_RegisterDownloadCall(nullptr); }
};

TEST_F(ForcedDownloadTest, EveryParameterIsCheckedAtItsBounds) {
    struct Case {
        u32 freq, rate, mod, pid;
        i32 loaderMod;   // -1: refused
    };
    const Case cases[] = {
        {306000, 6875, 7, 0x1FF1, 2},
        {47000, 1000, 5, 0x0020, 0},
        {862000, 7200, 9, 0x1FFE, 4},
        {306000, 6875, 0x100, 0x1FF1, 0},   // the broadcast paths' 16-QAM
        {306000, 6875, 0x104, 0x1FF1, 4},   // and 256-QAM, not 64-QAM
        {46999, 6875, 7, 0x1FF1, -1},
        {862001, 6875, 7, 0x1FF1, -1},
        {306000, 999, 7, 0x1FF1, -1},
        {306000, 7201, 7, 0x1FF1, -1},
        {306000, 6875, 4, 0x1FF1, -1},      // the converter would make 64-QAM of these
        {306000, 6875, 10, 0x1FF1, -1},
        {306000, 6875, 0xFF, 0x1FF1, -1},
        {306000, 6875, 0x105, 0x1FF1, -1},
        {306000, 6875, 7, 0x001F, -1},
        {306000, 6875, 7, 0x1FFF, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.freq << " " << c.rate << " " << c.mod << " " << c.pid);
        gHanded.clear();
        EXPECT_EQ(DSMCC_IF_StartForceOTA(c.freq, c.rate, c.mod, c.pid), c.loaderMod < 0 ? DSMCC_IF_REFUSED : 0);
        ASSERT_EQ(gHanded.size(), c.loaderMod < 0 ? 0u : 1u);
        if (c.loaderMod >= 0) {
            EXPECT_EQ(gHanded[0].mod, (u32)c.loaderMod);
            EXPECT_EQ(gHanded[0].freq, c.freq);
            EXPECT_EQ(gHanded[0].rate, c.rate);
            EXPECT_EQ(gHanded[0].pid, c.pid);
        }
    }
}

TEST_F(ForcedDownloadTest, WithoutTheUpdateLayerNothingIsRequested) {
    DSMCC_IF_RegisterDownloadCall(nullptr);
    EXPECT_EQ(DSMCC_IF_StartForceOTA(306000, 6875, 7, 0x1FF1), DSMCC_IF_REFUSED);
}

// The announcement's descriptor code: 1 to 5 are the five QAMs; anything else is not a carrier
// the loader can find, whatever the converter would make of it.
TEST_F(ForcedDownloadTest, AnnouncedCodeOutsideOneToFiveIsRefused) {
    struct Case {
        u32 code;
        i32 loaderMod;
    };
    const Case cases[] = {{1, 0}, {3, 2}, {5, 4}, {0, -1}, {6, -1}, {0xFF, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gHanded.clear();
        const u32 data0 = (0x1FF1u << 16) | (1u << 8) | c.code;
        EXPECT_EQ(DSMCC_IF_StartAnnouncedOTA(data0, 322000, 6900), c.loaderMod < 0 ? DSMCC_IF_REFUSED : 0);
        ASSERT_EQ(gHanded.size(), c.loaderMod < 0 ? 0u : 1u);
        if (c.loaderMod >= 0) {
            EXPECT_EQ(gHanded[0].mod, (u32)c.loaderMod);
            EXPECT_EQ(gHanded[0].pid, 0x1FF1u);
            EXPECT_EQ(gHanded[0].freq, 322000u);
        }
    }
}

}  // namespace
