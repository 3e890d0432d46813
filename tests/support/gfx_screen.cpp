#include "gfx_screen.h"

#include <png.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>

#include "app/bootprocess.h"
#include "gfx/gfx_layer.h"
#include "orx_test_env.h"
#include "test_data.h"

namespace {

bool ReadPng(const std::string& path, std::vector<u32>* out, u32* w, u32* h) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_BGRA;   // little-endian ARGB words
    out->resize(img.width * img.height);
    *w = img.width;
    *h = img.height;
    return png_image_finish_read(&img, nullptr, out->data(), 0, nullptr) != 0;
}

}  // namespace

void ORXTEST_StartGfx() {
    static bool started = false;
    if (started) return;
    started = true;
    ORXTEST_StartKernel();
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
    if (getenv("ORXTEST_UPDATE_GOLDEN")) {
        // Rewriting the goldens compares nothing: on a machine that requires its test data it fails.
        if (ORXTEST_TestDataRequired()) {
            *why = "ORXTEST_UPDATE_GOLDEN is set where every comparison must be made";
            return false;
        }
        return ORXGFX_WriteScreenshotPng(golden.c_str()) == 0;
    }
    std::vector<u32> want;
    u32 w = 0, h = 0;
    if (!ReadPng(golden, &want, &w, &h) || w != ORXGFX_SCREEN_WIDTH || h != ORXGFX_SCREEN_HEIGHT) {
        ORXGFX_WriteScreenshotPng(dump.c_str());
        *why = "no golden " + golden + "; actual written to " + dump;
        return false;
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        for (int sh = 0; sh < 24; sh += 8) {
            const int a = (actual[i] >> sh) & 0xFF, b = (want[i] >> sh) & 0xFF;
            if (abs(a - b) > tolerance) {
                ORXGFX_WriteScreenshotPng(dump.c_str());
                char buf[160];
                snprintf(buf, sizeof buf, "pixel (%zu, %zu) is %06x, golden %06x; actual written to ",
                         i % ORXGFX_SCREEN_WIDTH, i / ORXGFX_SCREEN_WIDTH, actual[i] & 0xFFFFFF, want[i] & 0xFFFFFF);
                *why = buf + dump;
                return false;
            }
        }
    }
    return true;
}
