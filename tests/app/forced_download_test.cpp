// The checked download request: each bound at its edge, and the request handed on only inside.
#include "app/forced_download.h"

#include <gtest/gtest.h>

namespace {

u32 gCalls = 0;

TEST(ForcedDownloadTest, EveryParameterIsCheckedAtItsBounds) {
    struct Case {
        u32 freq, rate, mod, pid, valid;
    };
    const Case cases[] = {
        {306000, 6875, 0x102, 0x1FF1, 1},
        {47000, 1000, 0x100, 0x0020, 1},
        {862000, 7200, 0x104, 0x1FFE, 1},
        {46999, 6875, 0x102, 0x1FF1, 0},
        {862001, 6875, 0x102, 0x1FF1, 0},
        {306000, 999, 0x102, 0x1FF1, 0},
        {306000, 7201, 0x102, 0x1FF1, 0},
        {306000, 6875, 0xFF, 0x1FF1, 0},
        {306000, 6875, 0x105, 0x1FF1, 0},
        {306000, 6875, 0x102, 0x001F, 0},
        {306000, 6875, 0x102, 0x1FFF, 0},
    };
    DSMCC_IF_RegisterDownloadCall([](u32, u32, u32, u32) {
        ++gCalls;
        return 0u;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.freq << " " << c.rate << " " << c.mod << " " << c.pid);
        gCalls = 0;
        EXPECT_EQ(DSMCC_IF_StartForceOTA(c.freq, c.rate, c.mod, c.pid), c.valid ? 0u : 2u);
        EXPECT_EQ(gCalls, c.valid);
    }
    DSMCC_IF_RegisterDownloadCall(nullptr);
    EXPECT_EQ(DSMCC_IF_StartForceOTA(306000, 6875, 0x102, 0x1FF1), 1u);   // no update layer yet
}

}  // namespace
