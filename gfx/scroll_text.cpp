// The scrolling-text ticker: set-up, start, the timer's step, stop and erase.
#include "gfx/scroll_text.h"

#include <string.h>

#include "gfx/gfx_layer.h"
#include "platform/os/sync.h"

namespace {

constexpr u32 kTimerStack = 8192;
constexpr u32 kTimerPriority = 54;
constexpr u32 kTickerFlags = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
constexpr i32 kBandInset = 4;

// Areas and timer: set once by the set-up (-1 and null before).
ORXGFX_Vp* ghScrollFront = ORXGFX_NO_VP;
ORXGFX_Vp* ghScrollBand = ORXGFX_NO_VP;
ORXGFX_Vp* ghScrollParent = ORXGFX_NO_VP;
ORXTMR_Timer* gpstScrollTimer = nullptr;
ORXOS_Mutex* gpstScrollLock = nullptr;

// The running ticker, under gpstScrollLock.
ORXGFX_Font gpstScrollFont = reinterpret_cast<ORXGFX_Font>(static_cast<uintptr_t>(-1));
u32 gui4ScrollColour = 0xFFFFFFFFu;
u8 gaui1ScrollText[ORXGFX_SCROLL_TEXT_SIZE];
ORXGFX_Rect gstScrollRect;
bool gbScrollActive = false;
i32 gi4ScrollPos = 0;

const ORXGFX_Rect kWholeBand = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCROLL_BAND_HEIGHT};

bool IsSetUp() { return gpstScrollLock != nullptr; }

void Clear(ORXGFX_Vp* area, const ORXGFX_Rect& rect) { ORXGFX_FillRectangle(area, &rect, 0, 0); }

// Where the text lies in the band: the rectangle's columns, inset, on the band's rows.
ORXGFX_Rect BandTextRect(const ORXGFX_Rect& rect) {
    const i32 h = rect.height < ORXGFX_SCROLL_BAND_HEIGHT ? rect.height : ORXGFX_SCROLL_BAND_HEIGHT;
    return {rect.x + kBandInset, 0, rect.width - 2 * kBandInset, h};
}

void DrawStill(ORXGFX_Vp* area) {
    ORXGFX_TextDraw(area, gpstScrollFont, gaui1ScrollText, &gstScrollRect, gui4ScrollColour, 0, kTickerFlags,
                    ORXGFX_GetTextLength(gaui1ScrollText));
}

void KeepTicker(ORXGFX_Font font, u32 colour, const u8* text, const ORXGFX_Rect& rect) {
    gbScrollActive = true;
    gstScrollRect = rect;
    gpstScrollFont = font;
    gui4ScrollColour = colour;
    memset(gaui1ScrollText, 0, sizeof gaui1ScrollText);
    const size_t length = strnlen(reinterpret_cast<const char*>(text), ORXGFX_SCROLL_TEXT_SIZE - 1);
    memcpy(gaui1ScrollText, text, length);
}

void ForgetTicker() {
    gbScrollActive = false;
    memset(gaui1ScrollText, 0, sizeof gaui1ScrollText);
    gstScrollRect = {0, 0, 0, 0};
    gpstScrollFont = reinterpret_cast<ORXGFX_Font>(static_cast<uintptr_t>(-1));
}

// The front area composes by itself only while the parent area is not locked, so a screen
// that draws under its own lock gets the ticker with its own composition.
void ComposeFront() {
    if (!ORXGFX_IsParentRegionInLock()) ORXGFX_UnLockVp(ghScrollFront, &gstScrollRect);
}

// Cleans up a half-made set-up so that a later call can try again.
void DropSetUp(ORXTMR_Timer* timer, ORXOS_Mutex* lock) {
    if (timer) ORXTMR_TimerDelete(timer);
    if (lock) ORXOS_Mutex_Delete(lock);
}

}  // namespace

extern "C" {

int ORXGFX_InitScrollTextDisplay(ORXGFX_Vp* parent, u32 unused) {
    if (!ORXGFX_IsValidVp(parent)) return ORX_BAD_PARAM;
    if (IsSetUp()) return ORX_OK;
    const ORXGFX_Rect screen = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    ORXOS_Mutex* lock = ORXOS_CreateMutex(0);
    ORXTMR_Timer* timer = ORXTMR_TimerCreate(ORXGFX_ScrollTextTimerCallBack, ORXGFX_SCROLL_PERIOD_MS, kTimerStack,
                                             "ScrollTextTimer", kTimerPriority);
    if (!lock || !timer) {
        DropSetUp(timer, lock);
        return ORX_FAIL;
    }
    // The band is only a source of strips: it stays out of the composition, or its copy of
    // the text would show at the top of the screen.
    ORXGFX_Vp* band = ORXGFX_CreateOffScreenArea(&kWholeBand);
    ORXGFX_Vp* front = band == ORXGFX_NO_VP ? ORXGFX_NO_VP : ORXGFX_CreateDisplayArea(&screen, 0);
    if (front == ORXGFX_NO_VP) {
        DropSetUp(timer, lock);
        return ORX_FAIL;
    }
    Clear(front, screen);
    Clear(band, kWholeBand);
    ORXHAL_DisableGrafixRegion(band);
    ghScrollFront = front;
    ghScrollBand = band;
    ghScrollParent = parent;
    gpstScrollTimer = timer;
    gpstScrollLock = lock;
    return ORX_OK;
}

int ORXGFX_DrawScrollText(ORXGFX_Font font, u32 colour, const u8* text, const ORXGFX_Rect* rect) {
    if (!IsSetUp() || !text || !rect) return ORX_BAD_PARAM;
    ORXOS_MutexGuard hold(gpstScrollLock);
    ORXGFX_EraseScrollText();
    KeepTicker(font, colour, text, *rect);
    const ORXGFX_Rect inBand = BandTextRect(gstScrollRect);
    const u32 length = ORXGFX_GetTextLength(gaui1ScrollText);
    for (int i = 0; i < 2; ++i) {
        ORXGFX_TextDraw(ghScrollBand, font, gaui1ScrollText, &inBand, colour, 0, kTickerFlags, length);
    }
    ORXGFX_LockVp(ghScrollFront);
    DrawStill(ghScrollFront);
    ComposeFront();
    ORXTMR_TimerStart(gpstScrollTimer);
    return ORX_OK;
}

void ORXGFX_ScrollTextTimerCallBack(ORXTMR_Timer* timer, uintptr_t param1, uintptr_t param2, u32 count) {
    if (!IsSetUp()) return;
    ORXOS_MutexGuard hold(gpstScrollLock);
    // A step that began before a stop or an erase finds the ticker gone and draws nothing.
    if (!gbScrollActive) return;
    gi4ScrollPos += ORXGFX_SCROLL_STEP;
    if (gi4ScrollPos > gstScrollRect.width) gi4ScrollPos = 0;
    const ORXGFX_Rect strip = {gi4ScrollPos, 0, gstScrollRect.width, gstScrollRect.height};
    ORXGFX_SavedImg* saved = ORXGFX_GetImage(ghScrollBand, &strip, 0, 0);
    Clear(ghScrollFront, gstScrollRect);
    ORXGFX_PutImage(ghScrollFront, saved, gstScrollRect.x, gstScrollRect.y);
    ComposeFront();
    if (saved) ORXGFX_FreeImage(saved);
}

int ORXGFX_StopScrollTextTimer(void) {
    if (!IsSetUp()) return ORX_OK;
    ORXOS_MutexGuard hold(gpstScrollLock);
    if (!gbScrollActive) return ORX_OK;
    ORXTMR_TimerStop(gpstScrollTimer);
    Clear(ghScrollBand, kWholeBand);
    Clear(ghScrollFront, gstScrollRect);
    DrawStill(ghScrollParent);
    gbScrollActive = false;
    return ORX_OK;
}

int ORXGFX_EraseScrollText(void) {
    if (!IsSetUp()) return ORX_OK;
    ORXOS_MutexGuard hold(gpstScrollLock);
    gi4ScrollPos = 0;
    if (!gbScrollActive) return ORX_OK;
    Clear(ghScrollBand, kWholeBand);
    Clear(ghScrollFront, gstScrollRect);
    ForgetTicker();
    ORXTMR_TimerStop(gpstScrollTimer);
    return ORX_OK;
}

int ORXGFX_IsParentRegionInLock(void) {
    if (!ORXGFX_IsValidVp(ghScrollParent)) return 0;
    return __atomic_load_n(&ghScrollParent->ui1LockCount, __ATOMIC_RELAXED) != 0;
}

int ORXGFX_ResetScrollTextRegionLockState(ORXGFX_Vp* area) {
    if (!ORXGFX_IsValidVp(area) || area != ghScrollParent) return ORX_BAD_PARAM;
    __atomic_store_n(&ghScrollFront->ui1LockCount, static_cast<u8>(0), __ATOMIC_RELAXED);
    return ORX_OK;
}

ORXTMR_Timer* ORXGFX_GetScrollTextTimer(void) { return gpstScrollTimer; }

int ORXGFX_IsScrollTextActive(void) {
    if (!IsSetUp()) return 0;
    ORXOS_MutexGuard hold(gpstScrollLock);
    return gbScrollActive;
}

i32 ORXGFX_GetScrollTextPosition(void) {
    if (!IsSetUp()) return 0;
    ORXOS_MutexGuard hold(gpstScrollLock);
    return gi4ScrollPos;
}

ORXGFX_Vp* ORXGFX_GetScrollTextFrontArea(void) { return ghScrollFront; }

}  // extern "C"
