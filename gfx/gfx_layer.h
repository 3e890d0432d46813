// The lowest graphics layer over DirectFB: the DirectFB instance and the primary layer, the
// surfaces behind the display areas, colour fills, stretch blits (with the hand blend of
// tinted 8-bit glyph masks), the composition of all areas onto the back area, the flip, the
// layer opacity, JPEG decoding, and the screenshot of the composed screen.
// The graphics semaphore is held around every DirectFB fill, stretch blit and composition
// blit, one call at a time; colours, blitting flags, the flip and the mask blend are outside it.
#ifndef ORX_GFX_GFX_LAYER_H
#define ORX_GFX_GFX_LAYER_H

#include "gfx/areas.h"
#include "platform/os/task.h"

struct _IDirectFBPalette;
struct _IDirectFBEventBuffer;

// Source colour types of blits: bits per pixel and DirectFB pixel format.
enum ORXGFX_ColorType {
    ORXGFX_COLOR_ARGB = 0,
    ORXGFX_COLOR_ARGB_IMAGE = 1,
    ORXGFX_COLOR_RGB32 = 2,
    ORXGFX_COLOR_ARGB4444 = 3,
    ORXGFX_COLOR_ARGB1555 = 4,
    ORXGFX_COLOR_RGB555 = 5,
    ORXGFX_COLOR_LUT8 = 6,
    ORXGFX_COLOR_A8_MASK = 7,   // tinted coverage mask, blended by hand
    ORXGFX_COLOR_4BPP = 8,
    ORXGFX_COLOR_LUT2 = 9,
    ORXGFX_COLOR_1BPP = 10
};

enum ORXGFX_BlendSelector { ORXGFX_BLEND_COPY = 0, ORXGFX_BLEND_ALPHA = 1 };

// The blit descriptor that callers fill; every field a word (the source pointer-wide).
struct ORXGFX_BlitDesc {
    ORXGFX_Rect stSrc;          // in source pixels
    ORXGFX_Rect stDst;          // in area pixels
    ORXGFX_Rect stClip;         // callers put the full screen; not read
    u32 ui4SrcWidth;
    u32 ui4SrcHeight;
    const void* pvSrc;          // pixels, or an IDirectFBSurface when ui4SrcIsSurface
    u32 ui4SrcColorType;        // ORXGFX_ColorType
    u32 ui4Blend;               // ORXGFX_BlendSelector; other values copy
    u32 ui4Color;               // ARGB tint, colour type 7 only
    u32 ui4SrcIsSurface;
};
ORX_ASSERT_SIZE32(ORXGFX_BlitDesc, 76);

// The application's user-process callback and the exception callback of the UI task: the
// message's data0, data1, data2, class and code, then source | aux << 16.
typedef int (*ORXGFX_ActionCb)(uintptr_t data0, uintptr_t data1, uintptr_t data2, u32 msgClass, u32 code, u32 srcAux);

// A record that keeps a DirectFB palette (ORXHAL_AllocGfxPalette); null while it has none.
struct ORXGFX_PaletteRec {
    _IDirectFBPalette* pstPalette;
};

// The bytes ORXHAL_FillGfxBitmapParams copies from an area's surface interface.
#define ORXGFX_BITMAP_PARAMS_SIZE 252u
// The screen rectangle that ORXHAL_ZoomVp gives a layer.
#define ORXGFX_ZOOM_WIDTH 1280
#define ORXGFX_ZOOM_HEIGHT 720

#define ORXGFX_SCREEN_WIDTH 720
#define ORXGFX_SCREEN_HEIGHT 576
#define ORXGFX_MAX_LAYER_INDEX 2

#ifdef __cplusplus
extern "C" {
#endif

// The UI task's handle (the task that owns dialogs) and the application's callbacks.
extern ORXOS_TaskHandle gptskGfx;
extern ORXGFX_ActionCb gpfnActionCb;
extern ORXGFX_ActionCb gpfnExceptionCb;

ORXOS_TaskHandle ORXGFX_GetGrafixTaskID(void);
// Stores the exception callback that the UI task calls for every class-8 message; null: none.
int ORXGFX_InitExceptionCb(ORXGFX_ActionCb callback);

// Graphics start-up, once, from the start-up sequence before any area exists: the display
// outputs, DirectFB, the display-layer record, FreeType and the UI task. The action callback is
// the application's user-process dispatch, given once here (null: keys reach the dialogs only).
// 0 or the first error.
int ORXGFX_InitGfx(u32 layer, ORXGFX_ActionCb actionCallback);
int ORXHAL_InitGfx(u32 layer);
int ORXHAL_CreateDispVP(u32 layer, u32 separateBuffer);
int ORXHAL_InitBlitEvent(void);
void ORXAPP_InitGfxPartition(void);

// Surfaces of areas (the area module calls these at creation).
int ORXHAL_AllocGfxBuffer(ORXGFX_Vp* area, u32 bytesPerPixel);
int ORXHAL_AllocBckGfxBuffer(ORXGFX_Vp* area, u32 bytesPerPixel);
int ORXHAL_LockVp(ORXGFX_Vp* area);
int ORXHAL_UnlockVp(ORXGFX_Vp* area);

// Drawing. Any thread; each DirectFB step is serialised by the graphics semaphore.
int ORXHAL_FillRectangle(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 colour, u32 unused);
int ORXGFX_BlitBuffer(ORXGFX_Vp* area, const ORXGFX_BlitDesc* desc);
int ORXHAL_BlitBuffer(ORXGFX_Vp* area, const ORXGFX_BlitDesc* desc);
// Composes all areas in creation order onto the back area, unless `area` is locked.
int ORXHAL_UpdateDisplay(ORXGFX_Vp* area, const ORXGFX_Rect* rect);
// Flips the back area to the screen.
int ORXHAL_UpdateScreen(void);
// DirectFB pixel format of a colour type (0 for the types without one); bits per pixel out.
u32 ORXHAL_GetGfxColorType(u32 type, u32* bitsPerPixel);

// Layer opacity: index 0 and 1 the HD layers (absent here), 2 the SD layer. 0 or 2.
int ORXGFX_SetOsdTransparency(ORXGFX_Vp* area, u32 layerIndex, u32 level);
int ORXHAL_SetOsdTransLevel(ORXGFX_Vp* area, u32 layerIndex, u32 level);
// The opacity last set on a layer (255, opaque, before any), 0 for an absent layer.
u32 ORXGFX_GetOsdTransLevel(u32 layerIndex);
int ORXGFX_ApplyTransparency(ORXGFX_Vp* area, i32 percent);
int ORXGFX_DisableOSD(ORXGFX_Vp* area);
int ORXHAL_DisableGrafixRegion(ORXGFX_Vp* area);
int ORXGFX_EnableOSD(ORXGFX_Vp* area);
int ORXHAL_EnableGrafixRegion(ORXGFX_Vp* area);
// Called around standby; nothing to do on this platform.
void ORXGFX_EnableGrafixOp(void);
void ORXGFX_DisableGrafixOp(void);
void ORXHAL_EnableGrafixOp(void);
void ORXHAL_DisableGrafixOp(void);
int ORXHAL_PurgeDisplayBuffer(ORXGFX_Vp* area);

// Operations that no caller uses in this configuration (any thread).
// Releases the area's surface; the record then has none. 0, or 2 for an area without one.
int ORXHAL_FreeGfxBuffer(ORXGFX_Vp* area);
// A DirectFB palette (caps and size given, size 0) kept in the record: 0, or 1 when DirectFB
// gives none (the record keeps none); 2 for a missing record. Freeing releases and clears it.
int ORXHAL_AllocGfxPalette(ORXGFX_PaletteRec* record);
int ORXHAL_FreeGfxPalette(ORXGFX_PaletteRec* record);
int ORXHAL_FillGfxPaletteParams(void);
// Copies ORXGFX_BITMAP_PARAMS_SIZE bytes of the area's surface interface to `destination`.
// 0, or 2 for a missing destination or an area without a surface.
int ORXHAL_FillGfxBitmapParams(void* destination, const ORXGFX_Vp* area);
// The key identifier of the last key press that `events` held (the buffer is drained after
// a wait for its first event). 0; 1 without an event buffer, which ORXGFX_GetKey never has;
// 2 for a missing key. The third word is not read.
int ORXGFX_GetKey(u32* key);
int ORXHAL_GetKey(u32* key, _IDirectFBEventBuffer* events, u32 unused);
// Waits until DirectFB has finished every pending drawing operation. 0.
int ORXHAL_WaitForBlitEvt(void);
// Gives the layer of `layerIndex` (as ORXHAL_SetOsdTransLevel) the screen rectangle 0, 0,
// 1280, 720 and traces the layer and DirectFB's result. 0, or 2 for an absent layer.
int ORXHAL_ZoomVp(ORXGFX_Vp* area, u32 layerIndex);
// Takes DirectFB layer `layerId` exclusively as 720 x 576 ARGB front-only with opacity 254 and
// traces the configuration's result and the colour's red, green and blue. 0, or 1 when
// there is no such layer or surface.
int TEST_Surface(u32 layerId, u32 colour);
// A test pattern in ARGB pixels at `buffer` (pitch in bytes; at least 560 pixels by 300 rows):
// row r gets 200 pixels from pixel 360 of colour (2r << 24) | 255.
void DrawPixels(u8* buffer, u32 pitch);

// JPEG (any format DirectFB decodes) from memory into an area: 0, or 1 for an area without a
// surface, an image above 3000 pixels in either direction or a failed decode.
int ORXGFX_Draw_Jpeg_Image(ORXGFX_Vp* area, const void* data, u32 length, const ORXGFX_Rect* rect);
// Renders an image file over the whole area: 0; 1 no area; -4 no DirectFB; -3 no path; -1 decode.
int ORX_DIRFB_Jpeg_Image_Draw(const char* path, ORXGFX_Vp* area);
// The still picture "/home/stb/test.jpg" over the whole area, as ORX_DIRFB_Jpeg_Image_Draw.
int ORX_DIRFB_StillPicture(ORXGFX_Vp* area);

// The composed screen as last flipped: 720 x 576 ARGB words, row by row. 0, or 1 before the
// first flip. Any thread.
int ORXGFX_CaptureScreen(u32* pixels);
// Writes the composed screen as an RGB PNG to a host path chosen by a tool or a test (never a
// path from the box's inputs). 0, or 1 when nothing is on screen yet or the file fails.
int ORXGFX_WriteScreenshotPng(const char* hostPath);
// The state request's view of the user's screen: "dialogs=ID,..." (the dialogs open, top
// first; "-" none) and "popup=ID" (the string id of the popup shown; "-" none), into text (at
// most size bytes with the terminating zero). Any thread; 0, or 1 when it does not fit.
int ORXGFX_WriteUiState(char* text, size_t size);
// Writes ARGB pixels (pitch in pixels) as a PNG, with alpha when `withAlpha`. 0 or 1.
int ORXGFX_WritePng(const char* hostPath, const u32* pixels, u32 width, u32 height, u32 pitch,
                    int withAlpha);

#ifdef __cplusplus
}
#endif

#endif
