/*
 * Runs the graphics start-up once per process, reads the composed screen back as packed 32-bit
 * words and judges it against golden PNGs or by its pure white pixels. A golden check captures the
 * screen first, then lets the environment choose between comparing, rewriting and refusing. The
 * compare path loads the golden, stops at the first pixel out of tolerance and leaves a dump of
 * the screen for inspection. Screens are stored row by row, so a pixel's index is y * width + x.
 */
#include "gfx_screen.h"

#include <png.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "app/bootprocess.h"
#include "gfx/gfx_layer.h"
#include "orx_test_env.h"
#include "test_data.h"

bool ORXTEST_ReadPng(const std::string& path, std::vector<u32>* out, u32* w, u32* h) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_BGRA;   // little-endian ARGB words
    // The BGRA format takes four bytes a pixel, so one word each. The buffer must have its full
    // size before libpng writes into it; the row stride of 0 passed below means rows without
    // padding.
    out->resize(img.width * img.height);
    *w = img.width;
    *h = img.height;
    return png_image_finish_read(&img, nullptr, out->data(), 0, nullptr) != 0;
}

ORXTEST_GoldenAction ORXTEST_GoldenActionNow(std::string* why) {
    // Only the variable's presence counts: set to "0" or to nothing it still asks for a rewrite.
    if (!getenv("ORXTEST_UPDATE_GOLDEN")) return ORXTEST_GoldenAction::kCompare;
    // Rewriting the goldens compares nothing: on a machine that requires its test data it fails.
    if (!ORXTEST_TestDataRequired()) return ORXTEST_GoldenAction::kRewrite;
    *why = "ORXTEST_UPDATE_GOLDEN is set where every comparison must be made";
    return ORXTEST_GoldenAction::kRefuse;
}

bool ORXTEST_CompareWithGolden(const std::vector<u32>& actual, const std::string& golden, int tolerance,
                               std::string* why) {
    std::vector<u32> want;
    u32 w = 0, h = 0;
    // An unreadable golden and one of the wrong size end alike. The size check also keeps want[i]
    // in range in the loop below.
    if (!ORXTEST_ReadPng(golden, &want, &w, &h) || w != ORXGFX_SCREEN_WIDTH || h != ORXGFX_SCREEN_HEIGHT ||
        actual.size() != want.size()) {
        *why = "no golden " + golden;
        return false;
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        // Shifts 0, 8 and 16 visit blue, green and red; alpha is never reached. With tolerance 2,
        // 0x10 against 0x12 passes and 0x10 against 0x13 fails.
        for (int sh = 0; sh < 24; sh += 8) {
            const int a = (actual[i] >> sh) & 0xFF, b = (want[i] >> sh) & 0xFF;
            if (abs(a - b) > tolerance) {
                char buf[160];
                // The index is turned back into column and row: on a 720-wide screen index 1500 is
                // (60, 2).
                snprintf(buf, sizeof buf, "pixel (%zu, %zu) is %06x, golden %06x", i % ORXGFX_SCREEN_WIDTH,
                         i / ORXGFX_SCREEN_WIDTH, actual[i] & 0xFFFFFF, want[i] & 0xFFFFFF);
                *why = buf;
                return false;
            }
        }
    }
    return true;
}

ORXTEST_Ink ORXTEST_WhiteInk(const std::vector<u32>& screen, i32 left, i32 top, i32 width, i32 height) {
    ORXTEST_Ink ink;
    for (i32 y = top; y < top + height && y < ORXGFX_SCREEN_HEIGHT; ++y) {
        for (i32 x = left; x < left + width && x < ORXGFX_SCREEN_WIDTH; ++x) {
            const size_t at = (size_t)y * ORXGFX_SCREEN_WIDTH + (size_t)x;
            if (at >= screen.size() || (screen[at] & 0xFFFFFFu) != 0xFFFFFFu) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    }
    return ink;
}

void ORXTEST_StartGfx() {
    static bool started = false;
    if (started) return;
    started = true;
    ORXTEST_StartKernel();
    // DirectFB reads DFBARGS while it initialises, so this must come before the graphics start-up;
    // the final 1 replaces a value set outside.
    setenv("DFBARGS", "system=dummy,mode=720x576,no-sighandler,quiet", 1);
    BOOTPROCESS_GrafixInit(0);
}

void ORXTEST_ClearAllAreas() {
    for (u8 i = 0; i < gui1MaxVpCreated; ++i) ORXGFX_ClearScreen(ghVpList[i], 0);
}

std::vector<u32> ORXTEST_Screen() {
    std::vector<u32> px(ORXGFX_SCREEN_WIDTH * ORXGFX_SCREEN_HEIGHT);
    ORXGFX_CaptureScreen(px.data());
    return px;
}

bool ORXTEST_MatchGolden(const std::string& name, int tolerance, std::string* why) {
    const std::vector<u32> actual = ORXTEST_Screen();
    const std::string golden = std::string(ORX_TEST_SOURCE_DIR) + "/tests/gfx/golden/" + name + ".png";
    const std::string dump = std::string(ORX_TEST_BINARY_DIR) + "/" + name + ".actual.png";
    switch (ORXTEST_GoldenActionNow(why)) {
    case ORXTEST_GoldenAction::kRefuse: return false;
    case ORXTEST_GoldenAction::kRewrite: return ORXGFX_WriteScreenshotPng(golden.c_str()) == 0;
    case ORXTEST_GoldenAction::kCompare: break;
    }
    if (ORXTEST_CompareWithGolden(actual, golden, tolerance, why)) return true;
    // The reason already names the first differing pixel or the absent golden, so the dump's path
    // is appended to it.
    ORXGFX_WriteScreenshotPng(dump.c_str());
    *why += "; actual written to " + dump;
    return false;
}
