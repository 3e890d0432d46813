// The hidden key sequences, with codes the test installs (the box ships none) and a service
// menu start that counts its calls.
#include <gtest/gtest.h>

#include <vector>

#include "platform/hal/hidden_key_sequences.h"

namespace {

const u32 kServiceMenu[] = {0xE11E0001u, 0xE11E0002u, 0xE11E0003u, 0xE11E0004u};
const u32 kLoaderOta[] = {0xE11E0005u, 0xE11E0006u, 0xE11E0007u, 0xE11E0008u};
// A to D spell the service menu sequence and E to H the loader's; X belongs to neither.
constexpr u32 A = 0xE11E0001u, B = 0xE11E0002u, C = 0xE11E0003u, D = 0xE11E0004u, X = 0x12345678u;
constexpr u32 E = 0xE11E0005u, F = 0xE11E0006u, G = 0xE11E0007u, H = 0xE11E0008u;

// Kept at file level because the start hook is a plain function without arguments.
int gStarts = 0;
void CountStart() { ++gStarts; }

class HiddenKeySequencesTest : public ::testing::Test {
protected:
    void SetUp() override { gStarts = 0; }
    void TearDown() override { ORXIRRX_RegisterHiddenSequences(nullptr); }
    static void Install(void (*start)(void)) {
        const ORXIRRX_HiddenSequences table = {kServiceMenu, kLoaderOta, start};
        ORXIRRX_RegisterHiddenSequences(&table);
    }
    static void Feed(const std::vector<u32>& codes) {
        for (u32 code : codes) {
            // Both detectors see every code and return 0 for each, even the one that completes a
            // sequence. Completion shows only in the start count and in the steps.
            EXPECT_EQ(IsServicMenuKeydetected(code), 0u);
            EXPECT_EQ(IsLoaderOTAMenuKeydetected(code), 0u);
        }
    }
};

TEST_F(HiddenKeySequencesTest, FourCodesInOrderOpenTheServiceMenu) {
    struct Case {
        const char* name;
        std::vector<u32> codes;
        int starts;
        // A step is the number of codes matched so far and goes back to 0 on completion. A wrong
        // code also resets it, unless it is the first code, which counts as step 1. In A, E, B, F
        // the E resets the service detector and the B resets the loader's; neither B nor F can
        // begin a sequence, so both end at 0.
        u32 serviceStep, loaderStep;
    } cases[] = {
        {"the sequence", {A, B, C, D}, 1, 0, 0},
        {"three of four", {A, B, C}, 0, 3, 0},
        {"a stray code starts over", {A, B, X, C, D}, 0, 0, 0},
        {"a stray code, then the whole sequence", {A, B, X, A, B, C, D}, 1, 0, 0},
        {"the first code again counts itself", {A, A, B, C, D}, 1, 0, 0},
        {"twice in a row", {A, B, C, D, A, B, C, D}, 2, 0, 0},
        {"the loader's sequence starts nothing", {E, F, G, H}, 0, 0, 0},
        {"the loader's sequence part way", {E, F}, 0, 0, 2},
        {"the two detectors step apart", {A, E, B, F}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Installing the table again puts both detectors back to step 0, so a case left part way
        // does not affect the next.
        Install(CountStart);
        gStarts = 0;
        Feed(c.codes);
        EXPECT_EQ(gStarts, c.starts) << c.name;
        EXPECT_EQ(ORXIRRX_GetServiceMenuKeyStep(), c.serviceStep) << c.name;
        EXPECT_EQ(ORXIRRX_GetLoaderOtaMenuKeyStep(), c.loaderStep) << c.name;
    }
}

TEST_F(HiddenKeySequencesTest, WithoutSequencesOrAStartNothingHappens) {
    Feed({A, B, C, D});
    EXPECT_EQ(ORXIRRX_GetServiceMenuKeyStep(), 0u) << "the box ships no sequence";
    // With a null start the fourth code still completes the sequence and resets the step, but
    // calls nothing.
    Install(nullptr);
    Feed({A, B, C, D});
    EXPECT_EQ(ORXIRRX_GetServiceMenuKeyStep(), 0u) << "completed without a start to call";
    // Leaves the service detector at step 2, so the 0 below can only come from the new
    // registration.
    Feed({A, B});
    ORXIRRX_RegisterHiddenSequences(nullptr);
    EXPECT_EQ(ORXIRRX_GetServiceMenuKeyStep(), 0u) << "a new table starts over";
}

}  // namespace
