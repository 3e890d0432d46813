// The graphics layer's entries that no screen calls: surfaces freed, palettes, the bitmap
// parameters, the key events of a DirectFB event buffer, the zoom of a layer, the layer test
// and the test pattern; and its hand-blended glyph masks at the edges of an area: the
// part inside is drawn, nothing outside is written (a column past the right edge would land at
// the start of the next row, a row past the bottom outside the area's memory).
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wregister"
#include <directfb.h>
#pragma GCC diagnostic pop

#include "gfx/areas.h"
#include "gfx/gfx_layer.h"
#include "gfx/strings_fonts_popups.h"
#include "support/gfx_screen.h"
#include "support/orx_test_env.h"

namespace {

class GfxLayerTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        ORXTEST_StartGfx();
        // Log() reads a file in the box's /tmp, so that directory has to exist before anything is
        // logged. The result of mkdir is ignored, as a directory that is already there serves as
        // well.
        mkdir(BoxPath("/tmp").c_str(), 0755);
    }
    std::string Log() const { return ReadFile(BoxPath("/tmp/orvexlog.txt")); }
};

TEST_F(GfxLayerTest, AnOffScreenAreaIsNotComposedAndItsSurfaceCanBeFreed) {
    // An off-screen area must not raise the count of listed areas, so the count is remembered
    // before the area is made.
    const u8 listed = gui1MaxVpCreated;
    const ORXGFX_Rect rect = {0, 0, 64, 32};
    ORXGFX_Vp* area = ORXGFX_CreateOffScreenArea(&rect);
    ASSERT_NE(area, ORXGFX_NO_VP);
    EXPECT_EQ(gui1MaxVpCreated, listed);
    // The point (63, 31) is the last pixel of a 64 x 32 area.
    EXPECT_EQ(ORXGFX_SetPixel(area, 63, 31, 0xFF00FF00u), 0);
    EXPECT_EQ(ORXGFX_GetPixel(area, 63, 31, 0), 0xFF00FF00u);

    u8 params[ORXGFX_BITMAP_PARAMS_SIZE + 4];
    // The four extra bytes are a guard: filled with 0xA5 beforehand, the first of them shows
    // whether the copy ran past the end of the parameters.
    memset(params, 0xA5, sizeof params);
    ASSERT_EQ(ORXHAL_FillGfxBitmapParams(params, area), 0);
    EXPECT_EQ(memcmp(params, area->pstSurface, ORXGFX_BITMAP_PARAMS_SIZE), 0);
    EXPECT_EQ(params[ORXGFX_BITMAP_PARAMS_SIZE], 0xA5) << "no byte beyond the 252";
    EXPECT_EQ(ORXHAL_FillGfxBitmapParams(nullptr, area), 2);

    EXPECT_EQ(ORXHAL_FreeGfxBuffer(area), 0);
    EXPECT_EQ(ORXHAL_FreeGfxBuffer(area), 2) << "a freed area has no surface left";
    EXPECT_EQ(ORXHAL_FillGfxBitmapParams(params, area), 2);
    // The last argument is what the call returns when there is no pixel to read. An unusual value
    // here tells that fallback apart from the green written before.
    EXPECT_EQ(ORXGFX_GetPixel(area, 63, 31, 0xDEAD), 0xDEADu) << "no pixels left to read";
}

TEST_F(GfxLayerTest, APaletteIsKeptInItsRecordUntilFreed) {
    ORXGFX_PaletteRec record = {nullptr};
    // Allocation may succeed or fail depending on the graphics system, so the test fixes only what
    // must agree: the result, the pointer in the record, and whether the first free finds
    // something. After that free the pointer is null, and a second one is refused with 2.
    const int made = ORXHAL_AllocGfxPalette(&record);
    EXPECT_EQ(made == 0, record.pstPalette != nullptr) << "a palette exactly when it succeeds";
    EXPECT_EQ(ORXHAL_FreeGfxPalette(&record), made == 0 ? 0 : 2);
    EXPECT_EQ(record.pstPalette, nullptr);
    EXPECT_EQ(ORXHAL_FreeGfxPalette(&record), 2);
    EXPECT_EQ(ORXHAL_AllocGfxPalette(nullptr), 2);
    EXPECT_EQ(ORXHAL_FillGfxPaletteParams(), 0);
}

DFBEvent KeyEvent(DFBInputEventType type, DFBInputDeviceKeyIdentifier id) {
    // DFBEvent is a union, so it is zeroed as a whole first and the fields not set here have
    // defined values. DIEF_KEYID marks key_id as valid.
    DFBEvent e;
    memset(&e, 0, sizeof e);
    e.clazz = DFEC_INPUT;
    e.input.clazz = DFEC_INPUT;
    e.input.type = type;
    e.input.flags = DIEF_KEYID;
    e.input.key_id = id;
    return e;
}

TEST_F(GfxLayerTest, KeyEventsGiveTheLastPressedKey) {
    u32 key = 0;
    EXPECT_EQ(ORXGFX_GetKey(&key), 1) << "the box has no event buffer";
    EXPECT_EQ(ORXGFX_GetKey(nullptr), 2);

    IDirectFB* dfb = nullptr;
    ASSERT_EQ(DirectFBCreate(&dfb), DFB_OK);
    IDirectFBEventBuffer* buffer = nullptr;
    ASSERT_EQ(dfb->CreateEventBuffer(dfb, &buffer), DFB_OK);
    // A later press replaces an earlier one, a release never counts. B pressed and then ENTER
    // released therefore gives B, and a release alone leaves the caller's value as it was.
    struct Case {
        std::vector<DFBEvent> events;
        u32 key;
    } cases[] = {
        {{KeyEvent(DIET_KEYPRESS, DIKI_A)}, DIKI_A},
        {{KeyEvent(DIET_KEYPRESS, DIKI_A), KeyEvent(DIET_KEYPRESS, DIKI_UP)}, DIKI_UP},
        {{KeyEvent(DIET_KEYPRESS, DIKI_B), KeyEvent(DIET_KEYRELEASE, DIKI_ENTER)}, DIKI_B},
        {{KeyEvent(DIET_KEYRELEASE, DIKI_ENTER)}, 0},
    };
    for (const Case& c : cases) {
        for (const DFBEvent& e : c.events) ASSERT_EQ(buffer->PostEvent(buffer, &e), DFB_OK);
        // Cleared for each case, because the call does not write the key when the buffer holds no
        // press; the last case would otherwise still see B from the case before.
        key = 0;
        EXPECT_EQ(ORXHAL_GetKey(&key, reinterpret_cast<_IDirectFBEventBuffer*>(buffer), 0), 0);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(buffer->HasEvent(buffer), DFB_BUFFEREMPTY) << "the buffer is drained";
    }
    // The buffer was made by dfb, so it is released first.
    buffer->Release(buffer);
    dfb->Release(dfb);
}

TEST_F(GfxLayerTest, ZoomReachesOnlyTheLayerThatExists) {
    for (u32 index : {0u, 1u, 3u}) EXPECT_EQ(ORXHAL_ZoomVp(hVpHandle, index), 2) << index;
    // The refused indices must not have logged anything. This has to be checked before the
    // accepted call below, which writes the zoom lines.
    EXPECT_EQ(Log().find("zoom"), std::string::npos);
    EXPECT_EQ(ORXHAL_ZoomVp(hVpHandle, ORXGFX_MAX_LAYER_INDEX), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("stgfx "), std::string::npos);
    EXPECT_NE(log.find("> zoom layer : 0x2\n"), std::string::npos);
    EXPECT_NE(log.find("> zoom res: "), std::string::npos);
    EXPECT_EQ(ORXHAL_WaitForBlitEvt(), 0);
}

TEST_F(GfxLayerTest, TheLayerTestRefusesALayerThatDoesNotExist) {
    EXPECT_EQ(TEST_Surface(9, 0xFF123456u), 1);
    // The missing line shows that the refusal comes before any attempt to configure the layer.
    EXPECT_EQ(Log().find("set conf ret"), std::string::npos);
}

TEST(GfxTestPattern, RowsOfTwoHundredPixelsFromPixel360) {
    // The pitch is in bytes, 2400 for 600 pixels of 4 bytes. The width leaves 40 columns to the
    // right of the pattern, so that writing too far shows up as a changed pixel.
    constexpr u32 kWidth = 600, kRows = 300, kPitch = kWidth * 4;
    std::vector<u32> pixels(kWidth * kRows, 0x11111111u);
    DrawPixels(reinterpret_cast<u8*>(pixels.data()), kPitch);
    // The pattern covers columns 360 to 559. The top byte of a pixel is twice its row, cut to 8
    // bits: row 127 gives 254 (0xFE), row 128 gives 256 and so 0, row 299 gives 598 - 512 = 86
    // (0x56). The columns on either side keep the initial value.
    struct Case {
        u32 row, column, colour;
    } cases[] = {
        {0, 360, 0x000000FFu},   {0, 559, 0x000000FFu},   {1, 360, 0x020000FFu},
        {127, 400, 0xFE0000FFu}, {128, 400, 0x000000FFu}, {299, 500, 0x560000FFu},   // 598 cut to 8 bits
        {0, 359, 0x11111111u},   {0, 560, 0x11111111u},   {299, 359, 0x11111111u},
    };
    for (const Case& c : cases) EXPECT_EQ(pixels[c.row * kWidth + c.column], c.colour) << c.row << "," << c.column;
    // Without memory the call has to return without drawing.
    DrawPixels(nullptr, kPitch);
}

}  // namespace

namespace {

TEST_F(GfxLayerTest, TheStillPictureComesFromItsFixedFile) {
    const ORXGFX_Rect whole = {0, 0, 720, 576};
    ORXGFX_Vp* area = ORXGFX_CreateOffScreenArea(&whole);
    ASSERT_NE(area, ORXGFX_NO_VP);
    EXPECT_EQ(ORX_DIRFB_StillPicture(area), -1) << "no picture in the box yet";
    std::vector<u32> red(16 * 16, 0xFFFF0000u);
    mkdir(BoxPath("/home").c_str(), 0755);
    // mkdir makes one level at a time, so /home has to come first.
    mkdir(BoxPath("/home/stb").c_str(), 0755);
    // The picture is PNG data under a .jpg name, so the loader has to recognise the format by
    // content and not by the ending.
    ASSERT_EQ(ORXGFX_WritePng(BoxPath("/home/stb/test.jpg").c_str(), red.data(), 16, 16, 16, 0), 0);
    EXPECT_EQ(ORX_DIRFB_StillPicture(area), 0);
    // The picture is only 16 x 16, so red at the centre of 720 x 576 means that it was scaled and
    // not just copied into the corner.
    const u32 centre = ORXGFX_GetPixel(area, 360, 288, 0);
    EXPECT_EQ(centre >> 16 & 0xFF, 0xFFu) << "stretched over the whole area";
    EXPECT_LT(centre >> 8 & 0xFF, 4u);
    EXPECT_LT(centre & 0xFF, 4u);
    // A missing area gives 1 and a missing picture -1, so a caller can tell them apart.
    EXPECT_EQ(ORX_DIRFB_StillPicture(ORXGFX_NO_VP), 1);
    ORXHAL_FreeGfxBuffer(area);
}

}  // namespace

namespace {

constexpr u32 kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
constexpr i32 kW = ORXGFX_SCREEN_WIDTH, kH = ORXGFX_SCREEN_HEIGHT;

class GfxLayerMaskTest : public ::testing::Test {
protected:
    // Paints everything black, so that each white pixel found later comes from the mask. The edge
    // test calls this again before every case to remove what the case before has drawn.
    void SetUp() override {
        ORXTEST_StartGfx();
        const ORXGFX_Rect all = {0, 0, kW, kH};
        ORXGFX_FillRectangle(hVpHandle, &all, kBlack, 0);
    }
    // A fully covering 4 x 2 mask tinted white at (x, y).
    static int BlitWhiteMask(i32 x, i32 y) {
        // One byte of coverage per pixel, 4 x 2 = 8 in all. Full coverage makes the blended result
        // exactly white, which WhitePixels compares for. Source and destination have the same
        // size, so nothing is scaled.
        static const std::vector<u8> mask(8, 255);
        ORXGFX_BlitDesc d = {};
        d.stSrc = {0, 0, 4, 2};
        d.stDst = {x, y, 4, 2};
        d.ui4SrcWidth = 4;
        d.ui4SrcHeight = 2;
        d.pvSrc = mask.data();
        d.ui4SrcColorType = ORXGFX_COLOR_A8_MASK;
        d.ui4Blend = 1;
        d.ui4Color = kWhite;
        return ORXGFX_BlitBuffer(hVpHandle, &d);
    }
    // The white pixels of the whole area.
    static std::vector<std::pair<i32, i32>> WhitePixels() {
        std::vector<std::pair<i32, i32>> out;
        // Scans row by row, which is the order the cases list their pixels in; the vectors are
        // compared element by element.
        for (i32 y = 0; y < kH; ++y)
            for (i32 x = 0; x < kW; ++x)
                if (ORXGFX_GetPixel(hVpHandle, x, y, 0) == kWhite) out.push_back({x, y});
        return out;
    }
};

TEST_F(GfxLayerMaskTest, AMaskAcrossAnEdgeDrawsOnlyItsPartInsideTheArea) {
    struct Case {
        const char* what;
        i32 x, y;
        std::vector<std::pair<i32, i32>> drawn;   // in row order
    };
    // At x = -2 the four columns fall on -2 to 1, of which 0 and 1 remain. At kW - 2 they fall on
    // kW - 2 to kW + 1, and the two past the edge must not appear at the start of the next row.
    // The whole screen is searched, so a stray pixel anywhere fails the case.
    const Case cases[] = {
        {"inside", 10, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {10, 11}, {11, 11}, {12, 11}, {13, 11}}},
        {"across the left edge", -2, 10, {{0, 10}, {1, 10}, {0, 11}, {1, 11}}},
        {"across the right edge", kW - 2, 10, {{kW - 2, 10}, {kW - 1, 10}, {kW - 2, 11}, {kW - 1, 11}}},
        {"across the top", 10, -1, {{10, 0}, {11, 0}, {12, 0}, {13, 0}}},
        {"across the bottom", 10, kH - 1, {{10, kH - 1}, {11, kH - 1}, {12, kH - 1}, {13, kH - 1}}},
        {"past the bottom right corner", kW - 1, kH - 1, {{kW - 1, kH - 1}}},
        {"wholly outside", kW + 5, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_EQ(ORXGFX_LockVp(hVpHandle), 0);
        // Clipping is not an error: the call returns 0 even when nothing of the mask lies inside.
        // It is made between lock and unlock, and the pixels are read only after the unlock.
        EXPECT_EQ(BlitWhiteMask(c.x, c.y), 0);
        const ORXGFX_Rect all = {0, 0, kW, kH};
        ORXGFX_UnLockVp(hVpHandle, &all);
        EXPECT_EQ(WhitePixels(), c.drawn);
    }
}

}  // namespace
