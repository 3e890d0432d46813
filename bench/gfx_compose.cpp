// Composing and flipping a full screen of areas, and drawing a line of text, on DirectFB's
// software renderer (headless).
#include "bench/ui_bench.h"

namespace {

void StartOnce() { UIBENCH_StartOnce(nullptr); }

void BM_ComposeAndFlip(benchmark::State& state) {
    StartOnce();
    const ORXGFX_Rect screen = {0, 0, 720, 576};
    for (auto _ : state) ORXGFX_UnLockVp(hVpHandle, &screen);
}
BENCHMARK(BM_ComposeAndFlip);

void BM_TextLine(benchmark::State& state) {
    StartOnce();
    const ORXGFX_Rect r = {20, 100, 680, 40};
    const u8* text = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(230));
    const u32 len = ORXGFX_GetTextLength(text);
    ORXGFX_LockVp(hVpHandle);   // the drawing alone, without composition
    for (auto _ : state) ORXGFX_TextDraw(hVpHandle, gui4FontHdlEngSize16, text, &r, 0xFFFFFFFF, 0, 17, len);
    ORXGFX_UnLockVp(hVpHandle, &r);
}
BENCHMARK(BM_TextLine);

}  // namespace

BENCHMARK_MAIN();
