// Display areas: off-screen ARGB pictures that the drawing services write into and that the
// graphics layer composes, in creation order, onto the back area. Lock counts batch drawing:
// only the unlock that brings an area's count to 0 composes and flips. Also the primitives
// (fills, square and rounded rectangles, lines, arcs, pixels), saved rectangles and images.
// Areas are created during start-up in one thread and live for the life of the process.
#ifndef ORX_GFX_AREAS_H
#define ORX_GFX_AREAS_H

#include "platform/os/memory.h"
#include "platform/os/os_types.h"

struct _IDirectFBSurface;
struct _IDirectFBDisplayLayer;
struct ORXGFX_Dlg;

struct ORXGFX_Rect {
    i32 x;
    i32 y;
    i32 width;
    i32 height;
};

// The display-area record; its address is the handle. From pool 5, never freed.
struct ORXGFX_Vp {
    u32 ui4ColorType;              // 0 (ARGB) for every area
    ORXGFX_Rect stRect;            // x, y always 0
    i32 i4Pitch;                   // bytes per pixel row
    u8* pu1Pixels;                 // valid for the life of the area
    u8* pu1Pixels2;
    _IDirectFBSurface* pstSurface;
    _IDirectFBDisplayLayer* pstLayer;   // display-layer record only
    ORXGFX_Dlg* pstFirstDlg;       // the dialogs open in this area, oldest first
    ORXGFX_Dlg* pstLastDlg;
    u8 ui1LockCount;               // while non-zero, drawing is not composed
    u8 ui1CharSpacing;             // extra pixels after every glyph
    u32 ui4LayerFlag;
    u32 ui4Hidden;
};

#define ORXGFX_NO_VP ((ORXGFX_Vp*)(uintptr_t)-1)
#define ORXGFX_MAX_AREAS 20

// An image of the system's artwork: width, height, then width x height ARGB words.
struct ORXGFX_Img {
    u32 ui4Width;
    u32 ui4Height;
    u32 aui4Pixels[];
};
#define ORXGFX_NO_IMG ((const ORXGFX_Img*)(uintptr_t)-1)

// Pixels saved from an area (record and block from pool 5, freed with ORXGFX_FreeImage), or a
// view of an ORXGFX_Img made by ORXGFX_GetImgDetails (not freed).
struct ORXGFX_SavedImg {
    u16 ui2Width;
    u16 ui2Height;
    u32* pui4Pixels;
};
ORX_ASSERT_SIZE32(ORXGFX_SavedImg, 8);

// How ORXGFX_DrawImage lays an image into a rectangle; edges are 10 pixels.
enum ORXGFX_ImgMode {
    ORXGFX_IMG_STRETCH = 0,
    ORXGFX_IMG_STRETCH_INSET = 1,
    ORXGFX_IMG_STRETCH2 = 2,
    ORXGFX_IMG_NATURAL = 3,
    ORXGFX_IMG_THREE_ACROSS = 4,
    ORXGFX_IMG_THREE_DOWN = 5,
    ORXGFX_IMG_NINE = 6,
    ORXGFX_IMG_NINE_NO_RIGHT = 7,
    ORXGFX_IMG_NINE_NO_LEFT = 8
};
#define ORXGFX_IMG_EDGE 10

typedef void (*ORXGFX_CustLogoCb)(u32 what, u32 colour, u32 height);

#ifdef __cplusplus
extern "C" {
#endif

extern ORXGFX_Vp* ghVpBackBuffer;
extern ORXGFX_Vp* ghVpList[ORXGFX_MAX_AREAS];
extern u8 gui1MaxVpCreated;
extern ORXGFX_Vp* ghSDDispHandle;
extern ORXGFX_CustLogoCb gpfnCustLogoActionCb;

// True for an area handle that may be drawn into (not null, not -1).
int ORXGFX_IsValidVp(const ORXGFX_Vp* area);

// Areas. Start-up thread only. The handle, or ORXGFX_NO_VP.
ORXGFX_Vp* ORXGFX_CreateDisplayBackArea(const ORXGFX_Rect* rect, u32 unused);
ORXGFX_Vp* ORXGFX_CreateDisplayArea(const ORXGFX_Rect* rect, u32 unused);
// An area with its own surface that is never composed (a source of pixels for another area);
// it takes no place in the composition list.
ORXGFX_Vp* ORXGFX_CreateOffScreenArea(const ORXGFX_Rect* rect);
// Lock counts: the UI task, or the main thread during start-up and standby.
int ORXGFX_LockVp(ORXGFX_Vp* area);
int ORXGFX_UnLockVp(ORXGFX_Vp* area, const ORXGFX_Rect* rect);
int ORXGFX_ClearScreen(ORXGFX_Vp* area, u32 colour);
int ORXGFX_GetVPWidhHeight(const ORXGFX_Vp* area, u16* width, u16* height);

// Fills and shapes (replacing pixels, alpha included). 0, or 2 for a bad area or rectangle.
int ORXGFX_FillRectangle(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 colour, u32 unused);
int ORXGFX_DrawRectangle(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 thickness, u32 fill,
                         u32 unused, u32 borderColour, u32 fillColour);
int ORXGFX_DrawRoundRectangle(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 thickness, u32 fill,
                              u32 fillMode, u32 unused, u32 borderColour, u32 fillColour);
int ORXGFX_DrawArc(ORXGFX_Vp* area, i32 x1, i32 y1, i32 x2, i32 y2, u32 unused, u32 colour,
                   u32 quadrant, u32 thickness);
int ORXGFX_DrawLine(ORXGFX_Vp* area, i32 x1, i32 y1, i32 x2, i32 y2, u32 colour);
int ORXGFX_FillUptoBorderColor(ORXGFX_Vp* area, i32 column, i32 firstRow, i32 endRow,
                               u32 borderColour, u32 fillColour, u32 direction);
int plotpoints(ORXGFX_Vp* area, i32 cx, i32 cy, i32 a, i32 b);
int ORXGFX_SetPixel(ORXGFX_Vp* area, i32 x, i32 y, u32 colour);
u32 ORXGFX_GetPixel(ORXGFX_Vp* area, i32 x, i32 y, u32 otherwise);

// Pixels in and out. The saved image (pool 5) belongs to the caller.
ORXGFX_SavedImg* ORXGFX_GetImage(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 unused1, u32 unused2);
int ORXGFX_PutImage(ORXGFX_Vp* area, const ORXGFX_SavedImg* image, i32 x, i32 y);
int ORXGFX_FreeImage(ORXGFX_SavedImg* image);
int ORXGFX_GetImgDetails(const ORXGFX_Img* image, ORXGFX_SavedImg* view);
int ORXGFX_FreeJpegImageData(void* block);
int ORXGFX_PurgeOsdData(ORXGFX_Vp* area);

// Images of the artwork by mode (see ORXGFX_ImgMode), blended; composes unless locked.
// Refuses null and ORXGFX_NO_IMG images with 2.
int ORXGFX_DrawImage(const ORXGFX_Img* image, ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 mode,
                     u32 flags);
int ORXGFX_DrawGenImage(const ORXGFX_Img* image, ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 mode,
                        u32 flags, u32 colorType);

// The display pool (module 5).
void* ORXGFX_IF_OSDAlloc(u32 size);
void ORXGFX_IF_OSDFree(void* block);
void* ORXGFX_IF_OSDReAlloc(void* block, u32 size);
int ORXGFX_IF_GetOsdMemStatus(ORXOS_PartitionStatus* status);

int ORXGFX_InitCustomerLogoCb(ORXGFX_CustLogoCb callback);
int ORXGFX_IF_GetHDVTGModeWidthHeight(u32* width, u32* height);
int ORXGFX_IF_GetSDVTGModeWidthHeight(u32* width, u32* height);
// The layer, video-plane, partition and viewport handles of the vendor's graphics stack are
// the handles given: each returns its argument unchanged. No caller in this configuration.
uintptr_t ORXGFX_IF_GetSDLayerHandle(uintptr_t handle);
uintptr_t ORXGFX_IF_GetHD1LayerHandle(uintptr_t handle);
uintptr_t ORXGFX_IF_GetHD2LayerHandle(uintptr_t handle);
uintptr_t ORXGFX_IF_GetVPHandle(uintptr_t handle);
uintptr_t ORXGFX_IF_GetAVPartitionHandle(uintptr_t handle);
uintptr_t ORXGFX_IF_GetSDViewportHandle(uintptr_t handle);

#ifdef __cplusplus
}
#endif

#endif
