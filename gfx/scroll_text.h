// The scrolling-text ticker: a line of text that moves 2 pixels to the left every 200 ms inside
// a rectangle. The text is drawn once into an off-screen band (720 x 48); each tick of the
// timer "ScrollTextTimer" copies the band's strip from the next position into the rectangle of
// a full-screen front area, which is composed above the others. Nothing starts a ticker in this
// configuration; dialog drawing stops it and list drawing and keys erase it (lists of style
// 0x10000000).
// The ticker's state is guarded by its own lock, because its timer task draws into its areas
// while the UI task starts, stops and erases it.
#ifndef ORX_GFX_SCROLL_TEXT_H
#define ORX_GFX_SCROLL_TEXT_H

#include "gfx/text.h"
#include "platform/os/timer.h"

#define ORXGFX_SCROLL_BAND_HEIGHT 48
#define ORXGFX_SCROLL_PERIOD_MS 200u
#define ORXGFX_SCROLL_STEP 2
#define ORXGFX_SCROLL_TEXT_SIZE 64

#ifdef __cplusplus
extern "C" {
#endif

// Once, after the display areas exist (UI task or start-up): the front area (720 x 576, in the
// composition) and the band, both cleared, the parent area the still text goes back to, and
// the stopped timer. 0; 2 for a bad parent; 1 when an area or the timer cannot be had (nothing
// is kept then). A second call keeps the first set-up and answers 0. The word is not read.
int ORXGFX_InitScrollTextDisplay(ORXGFX_Vp* parent, u32 unused);
// Starts a ticker of the first 63 characters of `text` in `rect` (replacing a running one). 0;
// 2 before the set-up or without text or rectangle.
int ORXGFX_DrawScrollText(ORXGFX_Font font, u32 colour, const u8* text, const ORXGFX_Rect* rect);
// One step of the ticker; the timer's callback (its task), also callable by a test clock.
void ORXGFX_ScrollTextTimerCallBack(ORXTMR_Timer* timer, uintptr_t param1, uintptr_t param2, u32 count);
// Stops a running ticker and leaves its text still in the parent area; 0 (also with none).
int ORXGFX_StopScrollTextTimer(void);
// Removes a running ticker and forgets its text; 0 (also with none, or before the set-up).
int ORXGFX_EraseScrollText(void);
// Non-zero while the parent area is locked: the ticker then does not compose by itself.
int ORXGFX_IsParentRegionInLock(void);
// When `area` is the parent: the front area's lock count becomes 0. 0, or 2 for another area.
int ORXGFX_ResetScrollTextRegionLockState(ORXGFX_Vp* area);

// For diagnosis and tests: the ticker's timer (null before the set-up), whether a ticker runs,
// the band's copy position and the front area (ORXGFX_NO_VP before the set-up).
ORXTMR_Timer* ORXGFX_GetScrollTextTimer(void);
int ORXGFX_IsScrollTextActive(void);
i32 ORXGFX_GetScrollTextPosition(void);
ORXGFX_Vp* ORXGFX_GetScrollTextFrontArea(void);

#ifdef __cplusplus
}
#endif

#endif
