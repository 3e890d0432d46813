// A screen caught at a moment of its own (within a pause, under a popup) against its golden
// under tests/gfx/golden/, rewritten like the other goldens when ORXTEST_UPDATE_GOLDEN asks.
#ifndef ORX_TESTS_SCREENS_MENUS_SHOT_GOLDEN_H
#define ORX_TESTS_SCREENS_MENUS_SHOT_GOLDEN_H

#include <string>
#include <vector>

#include "gfx/gfx_layer.h"
#include "support/gfx_screen.h"

inline bool ORXTEST_MatchShotWithGolden(const std::vector<u32>& shot, const std::string& name, std::string* why) {
    const std::string golden = std::string(ORX_TEST_SOURCE_DIR) + "/tests/gfx/golden/" + name + ".png";
    switch (ORXTEST_GoldenActionNow(why)) {
        case ORXTEST_GoldenAction::kRefuse: return false;
        case ORXTEST_GoldenAction::kRewrite:
            return ORXGFX_WritePng(golden.c_str(), shot.data(), ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT,
                                   ORXGFX_SCREEN_WIDTH, 0) == 0;
        case ORXTEST_GoldenAction::kCompare: break;
    }
    if (ORXTEST_CompareWithGolden(shot, golden, 2, why)) return true;
    const std::string dump = std::string(ORX_TEST_BINARY_DIR) + "/" + name + ".actual.png";
    ORXGFX_WritePng(dump.c_str(), shot.data(), ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT, ORXGFX_SCREEN_WIDTH, 0);
    *why += "; actual written to " + dump;
    return false;
}

#endif
