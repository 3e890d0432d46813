// The graphics system started once per test program over DirectFB's headless "dummy" system
// (areas are never freed), and helpers to look at the composed screen.
#ifndef ORX_TESTS_SUPPORT_GFX_SCREEN_H
#define ORX_TESTS_SUPPORT_GFX_SCREEN_H

#include <string>
#include <vector>

#include "platform/os/os_types.h"

// Starts the kernel and the graphics start-up step; idempotent.
void ORXTEST_StartGfx();
// Clears every composed area to transparent (a known screen for pixel checks).
void ORXTEST_ClearAllAreas();
// The composed screen as last flipped (720 x 576 ARGB).
std::vector<u32> ORXTEST_Screen();
// Compares the screen with a golden PNG under tests/gfx/golden/ (per-channel tolerance);
// on a mismatch writes the actual screen beside the build and returns false with a message.
bool ORXTEST_MatchGolden(const std::string& name, int tolerance, std::string* why);

// A PNG file as little-endian ARGB words; false when it cannot be read.
bool ORXTEST_ReadPng(const std::string& path, std::vector<u32>* pixels, u32* width, u32* height);
// Compares a 720 x 576 screen with a golden PNG (per-channel tolerance, alpha left out):
// true when they match, else false with the first differing pixel (or the missing golden)
// in *why.
// What a golden check does now: compare, or rewrite the golden when ORXTEST_UPDATE_GOLDEN is
// set; a rewrite is refused (with *why) where every comparison must be made (ORX_REQUIRE_TESTDATA).
enum class ORXTEST_GoldenAction { kCompare, kRewrite, kRefuse };
ORXTEST_GoldenAction ORXTEST_GoldenActionNow(std::string* why);
bool ORXTEST_CompareWithGolden(const std::vector<u32>& actual, const std::string& goldenPath, int tolerance,
                               std::string* why);

// White text pixels of a 720 x 576 screen inside a rectangle: how many, and the leftmost and
// rightmost column holding one (left > right when there is none).
struct ORXTEST_Ink {
    u32 count = 0;
    i32 left = 720, right = -1;
    double Centre() const { return (left + right) / 2.0; }
};
ORXTEST_Ink ORXTEST_WhiteInk(const std::vector<u32>& screen, i32 left, i32 top, i32 width, i32 height);

#endif
