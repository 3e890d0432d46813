// DirectFB set-up, surfaces, fills, blits, composition, flip, opacity, JPEG and screenshots.
#include "gfx/gfx_layer.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wregister"
#include <directfb.h>
#pragma GCC diagnostic pop

#include "gfx/dialog.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/chipsim/host_hooks.h"
#include "platform/chipsim/sandbox.h"
#include "platform/hal/display.h"
#include "platform/os/appl_msg.h"
#include "platform/os/sync.h"

extern "C" {
// Drives DirectFB for the graphics layer, from start-up to the finished screen. ORXGFX_InitGfx
// brings up the display outputs, DirectFB, the screen record and the fonts, and starts the UI task
// last. Drawing goes into the surfaces of the viewports; ORXHAL_UpdateDisplay stacks them on the
// back buffer, and ORXHAL_UpdateScreen flips it and keeps a copy for screenshots. The fill,
// stretch and composition calls take turns through semGfxSynch, while the screenshot copy has a
// mutex of its own.
ORXOS_TaskHandle gptskGfx = nullptr;
ORXGFX_ActionCb gpfnActionCb = nullptr;
ORXGFX_ActionCb gpfnExceptionCb = nullptr;
// Record of the one screen. It also marks that the screen exists, and its layer pointer serves the
// opacity and zoom calls.
ORXGFX_Vp* ghSDDispHandle = nullptr;
}

namespace {

// Null until DirectFBCreate has succeeded. The surface creation code uses it without a test, so
// ORXHAL_InitGfx must have run before it.
IDirectFB* gpstDfb = nullptr;
ORXOS_Semaphore* semGfxSynch = nullptr;

// The last flipped screen, for screenshots; written after every flip.
std::mutex gShownFrameLock;
u32 gaui4ShownFrame[ORXGFX_SCREEN_WIDTH * ORXGFX_SCREEN_HEIGHT];
// Guarded by gShownFrameLock together with the pixels. Until the first frame is copied a capture
// fails instead of returning an empty picture.
bool gbFrameShown = false;

constexpr u32 kUiTaskStack = 61440;
constexpr u32 kUiTaskPriority = 48;
constexpr u32 kUiQueueDepth = 50;
constexpr u32 kUiMessageSize = sizeof(APPLCOM_Msg);   // 24 bytes on the box
// Limit per side in pixels; a larger picture is refused before it is decoded.
constexpr int kMaxJpegSide = 3000;

IDirectFBSurface* SurfaceOf(const ORXGFX_Vp* area) { return reinterpret_cast<IDirectFBSurface*>(area->pstSurface); }

// A viewport can lack a surface in two ways, null or the marker ORXGFX_NO_VP. The validity test
// comes first because the fields are read after it.
bool HasSurface(const ORXGFX_Vp* area) {
    return ORXGFX_IsValidVp(area) && area->pstSurface &&
           area->pstSurface != reinterpret_cast<_IDirectFBSurface*>(ORXGFX_NO_VP);
}

// One DirectFB drawing call at a time across all drawing threads.
struct GfxSemGuard {
    // The semaphore is held until the end of the enclosing scope. Do not call another guarded
    // function inside that scope, as its wait could block on the same semaphore.
    GfxSemGuard() { ORXOS_Semaphorewait(semGfxSynch); }
    ~GfxSemGuard() { ORXOS_SemaphoreSignal(semGfxSynch); }
};

// Only ORXGFX_BLEND_ALPHA blends; any other value copies the source pixels over the target.
DFBSurfaceBlittingFlags BlitFlagsOf(u32 blend) {
    return blend == ORXGFX_BLEND_ALPHA ? DSBLIT_BLEND_ALPHACHANNEL : DSBLIT_NOFX;
}

// Options that DirectFB 1.7 rejects are traced and passed over; only init and create decide.
void SetDfbOption(const char* name, const char* value) {
    DFBResult r = DirectFBSetOption(name, value);
    if (r != DFB_OK) ORX_TRACE("-W> DirectFB option %s not taken: %s\n", name, DirectFBErrorString(r));
}

// Headless by default; a window when a display is there. An explicit DFBARGS wins.
void ChooseDfbSystem(void) {
    // Must run before DirectFBInit, which reads DFBARGS from the environment.
    if (getenv("DFBARGS")) return;
    const char* args = getenv("DISPLAY") ? "system=x11,mode=720x576,no-sighandler"
                                         : "system=dummy,mode=720x576,no-sighandler";
    setenv("DFBARGS", args, 0);
}

void CopyBackToShownFrame(IDirectFBSurface* back) {
    void* pixels = nullptr;
    int pitch = 0;
    // When the lock fails, the previously stored frame stays in place for screenshots.
    if (back->Lock(back, DSLF_READ, &pixels, &pitch) != DFB_OK) return;
    int w = 0, h = 0;
    back->GetSize(back, &w, &h);
    {
        std::lock_guard<std::mutex> hold(gShownFrameLock);
        // Limited by both the surface and the array, so neither is overrun if their sizes differ.
        const int rows = h < ORXGFX_SCREEN_HEIGHT ? h : ORXGFX_SCREEN_HEIGHT;
        const int cols = w < ORXGFX_SCREEN_WIDTH ? w : ORXGFX_SCREEN_WIDTH;
        for (int y = 0; y < rows; ++y) {
            // Copied row by row because the surface's pitch may be larger than its visible row.
            // The factor 4 assumes 32-bit pixels.
            memcpy(&gaui4ShownFrame[y * ORXGFX_SCREEN_WIDTH], static_cast<u8*>(pixels) + y * pitch, cols * 4u);
        }
        gbFrameShown = true;
    }
    back->Unlock(back);
}

// Each channel becomes (a x C + (255 - a) x D) / 255; pixels outside the area are skipped.
void BlendMask(ORXGFX_Vp* area, const ORXGFX_BlitDesc* d, const u8* mask) {
    const i32 w = static_cast<i32>(d->ui4SrcWidth), h = static_cast<i32>(d->ui4SrcHeight);
    for (i32 r = 0; r < h; ++r) {
        const i32 y = d->stDst.y + r;
        // Clipping is done per row and per pixel, so a mask that lies partly outside the viewport
        // still draws its visible part. The mask is placed unscaled at the target's corner; the
        // target's width and height play no part.
        if (y < 0 || y >= area->stRect.height) continue;
        u32* row = reinterpret_cast<u32*>(area->pu1Pixels + y * area->i4Pitch);
        for (i32 c = 0; c < w; ++c) {
            const i32 x = d->stDst.x + c;
            if (x < 0 || x >= area->stRect.width) continue;
            // The mask holds one byte per pixel with no padding between rows, hence r * w + c and
            // no pitch.
            const u32 a = mask[r * w + c];
            const u32 dst = row[x];
            u32 out = 0;
            // All four bytes, alpha included, are mixed alike. With a = 128, colour 200 and target
            // 100 the sum is 25600 + 12700 = 38300, which gives 150. Mask 0 keeps the target and
            // 255 gives the full colour.
            for (int shift = 0; shift < 32; shift += 8) {
                const u32 cc = (d->ui4Color >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
                out |= ((a * cc + (255 - a) * dc) / 255) << shift;
            }
            row[x] = out;
        }
    }
}

int BlitMask(ORXGFX_Vp* area, const ORXGFX_BlitDesc* d) {
    // Without mapped pixel memory there is nothing to write into, and this counts as success.
    if (!area->pu1Pixels) return ORX_OK;
    if (!d->ui4SrcIsSurface) {
        BlendMask(area, d, static_cast<const u8*>(d->pvSrc));
        return ORX_OK;
    }
    IDirectFBSurface* src = (IDirectFBSurface*)d->pvSrc;
    void* pixels = nullptr;
    int pitch = 0;
    if (src->Lock(src, DSLF_WRITE, &pixels, &pitch) != DFB_OK) return ORX_OK;
    src->Unlock(src);
    BlendMask(area, d, static_cast<const u8*>(pixels));
    return ORX_OK;
}

// Wraps raw pixels in a surface, as DirectFB blits only from surfaces. The caller owns the result
// and must release it. Null means that the colour type has no DirectFB format or that creating or
// locking the surface failed.
IDirectFBSurface* CreateSourceSurface(const ORXGFX_BlitDesc* d) {
    u32 bpp = 0;
    const u32 format = ORXHAL_GetGfxColorType(d->ui4SrcColorType, &bpp);
    if (!format) return nullptr;
    DFBSurfaceDescription desc;
    memset(&desc, 0, sizeof desc);
    desc.flags = (DFBSurfaceDescriptionFlags)(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    desc.caps = DSCAPS_VIDEOONLY;
    desc.width = static_cast<int>(d->ui4SrcWidth);
    desc.height = static_cast<int>(d->ui4SrcHeight);
    desc.pixelformat = static_cast<DFBSurfacePixelFormat>(format);
    IDirectFBSurface* s = nullptr;
    if (gpstDfb->CreateSurface(gpstDfb, &desc, &s) != DFB_OK) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (s->Lock(s, DSLF_WRITE, &pixels, &pitch) != DFB_OK) {
        s->Release(s);
        return nullptr;
    }
    // The source rows are taken as packed: 100 pixels at 16 bits are 200 bytes.
    const size_t rowBytes = d->ui4SrcWidth * bpp / 8;
    const u8* from = static_cast<const u8*>(d->pvSrc);
    // One copy will do only when the surface rows are exactly as long as the source rows.
    // Otherwise each row must start at its own pitch offset, or the picture would be skewed.
    if (static_cast<size_t>(pitch) == rowBytes) {
        memcpy(pixels, from, rowBytes * d->ui4SrcHeight);
    } else {
        for (u32 y = 0; y < d->ui4SrcHeight; ++y) {
            memcpy(static_cast<u8*>(pixels) + y * pitch, from + y * rowBytes, rowBytes);
        }
    }
    s->Unlock(s);
    return s;
}

void SetUpDisplayLayer(ORXGFX_Vp* rec) {
    DFBGraphicsDeviceDescription dev;
    memset(&dev, 0, sizeof dev);
    gpstDfb->GetDeviceDescription(gpstDfb, &dev);
    IDirectFBDisplayLayer* layer = nullptr;
    gpstDfb->GetDisplayLayer(gpstDfb, DLID_PRIMARY, &layer);
    // Changing a layer's configuration needs more than shared access, so this precedes the calls
    // below.
    layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
    rec->pstLayer = reinterpret_cast<_IDirectFBDisplayLayer*>(layer);
    // Both kinds of alpha blending must be supported by the device. If either is missing, the
    // layer's back buffer is put into system memory.
    const bool canBlend = (dev.blitting_flags & DSBLIT_BLEND_ALPHACHANNEL) && (dev.blitting_flags & DSBLIT_BLEND_COLORALPHA);
    if (!canBlend) {
        DFBDisplayLayerConfig cfg;
        memset(&cfg, 0, sizeof cfg);
        cfg.flags = DLCONF_BUFFERMODE;
        cfg.buffermode = DLBM_BACKSYSTEM;
        layer->SetConfiguration(layer, &cfg);
    }
    DFBDisplayLayerConfig readBack;
    layer->GetConfiguration(layer, &readBack);
    layer->EnableCursor(layer, 0);
}

// Atomic, so one task may read the level while another sets it. It starts at 255, fully opaque.
std::atomic<u8> gui1LayerOpacity{255};

IDirectFBDisplayLayer* LayerOfIndex(u32 index) {
    // Only the SD layer exists; the two HD slots stay empty.
    if (index != ORXGFX_MAX_LAYER_INDEX || !ghSDDispHandle) return nullptr;
    return reinterpret_cast<IDirectFBDisplayLayer*>(ghSDDispHandle->pstLayer);
}

// Takes over the provider and releases it. The null rectangle makes the picture fill the whole
// surface; a failed release is printed but does not change the result.
int RenderImageFile(IDirectFBImageProvider* provider, ORXGFX_Vp* area) {
    provider->RenderTo(provider, SurfaceOf(area), nullptr);
    DirectResult r = provider->Release(provider);
    if (r != DR_OK) printf("Error: ImageProvider release failed, ret =  %d\n", r);
    return 0;
}

}  // namespace

extern "C" {

ORXOS_TaskHandle ORXGFX_GetGrafixTaskID(void) { return gptskGfx; }

int ORXGFX_InitExceptionCb(ORXGFX_ActionCb callback) {
    gpfnExceptionCb = callback;
    return ORX_OK;
}

void ORXAPP_InitGfxPartition(void) {}
int ORXHAL_InitBlitEvent(void) { return ORX_OK; }

int ORXHAL_InitGfx(u32 layer) {
    // The display outputs come up before DirectFB starts.
    const u32 display = ORX_DIRFB_Disp_Init();
    // A display error is passed on as it is, before a semaphore or DirectFB has been created.
    if (display != 0) return static_cast<int>(display);
    // Needed before the first fill or blit, since GfxSemGuard waits on it without a test.
    semGfxSynch = ORXOS_CreateSemaphore(1, 0);
    if (!semGfxSynch) return ORX_NO_SLOT;
    ChooseDfbSystem();
    DFBResult r = DirectFBInit(nullptr, nullptr);
    if (r != DFB_OK) {
        ORX_TRACE_CALL_FAILED("DirectFBInit", r);
        return static_cast<int>(r);
    }
    // Options are accepted only between DirectFBInit and DirectFBCreate, so these two lines cannot
    // move past either call.
    SetDfbOption("bg-color", nullptr);
    SetDfbOption("bg-none", nullptr);
    r = DirectFBCreate(&gpstDfb);
    if (r != DFB_OK) {
        ORX_TRACE_CALL_FAILED("DirectFBCreate", r);
        return static_cast<int>(r);
    }
    return ORX_OK;
}

// Creates the screen record once; a later call finds it and returns success.
int ORXHAL_CreateDispVP(u32 layer, u32 separateBuffer) {
    if (ghSDDispHandle) return ORX_OK;
    ORXGFX_Vp* rec = static_cast<ORXGFX_Vp*>(ORXCOM_MemAlloc(ORXCOM_MODULE_OSD, sizeof(ORXGFX_Vp)));
    if (!rec) return ORX_NO_MEMORY;
    memset(rec, 0, sizeof *rec);
    // Must be set before ORXHAL_AllocGfxBuffer, which then sets up the display layer instead of
    // creating an off-screen surface.
    rec->ui4LayerFlag = 1;
    rec->stRect.width = ORXGFX_SCREEN_WIDTH;
    rec->stRect.height = ORXGFX_SCREEN_HEIGHT;
    ORXHAL_AllocGfxBuffer(rec, 4);
    // Published only after set-up, so LayerOfIndex does not hand out a record whose layer is still
    // missing.
    ghSDDispHandle = rec;
    return ORX_OK;
}

// Stops at the first step that fails and returns its code. The callback is stored and the fonts
// are loaded before the UI task exists, so the task finds both ready.
int ORXGFX_InitGfx(u32 layer, ORXGFX_ActionCb actionCallback) {
    ORXAPP_InitGfxPartition();
    int r = ORXHAL_InitBlitEvent();
    if (r != ORX_OK) return r;
    gpfnActionCb = actionCallback;
    r = ORXHAL_InitGfx(layer);
    if (r != ORX_OK) return r;
    r = ORXHAL_CreateDispVP(layer, 0);
    if (r != ORX_OK) return r;
    ORXGFX_InitializationFontLib();
    // The screen can be fetched from outside the box (orxremote --screenshot).
    ORXSIM_SetScreenshotHook(ORXGFX_WriteScreenshotPng);
    ORXSIM_SetUiStateHook(ORXGFX_WriteUiState);
    ORXOS_TaskParams params;
    memset(&params, 0, sizeof params);
    params.pfEntry = reinterpret_cast<ORXOS_TaskEntry>(ORXGFX_KeyRecvThread);
    params.ui4StackSize = kUiTaskStack;
    params.ui4Priority = kUiTaskPriority;
    params.pcName = "OrxGfxKeyRecv";
    params.ui4Flags = 1;
    params.ui4MsgSize = kUiMessageSize;
    params.ui4QueueDepth = kUiQueueDepth;
    gptskGfx = ORXOS_TaskCreate(&params);
    if (!gptskGfx) {
        ORX_TRACE_ERR("UI task not created\n");
        return ORX_FAIL;
    }
    // The message layer is given the handle before the task is resumed, so the task does not run
    // while its handle is still unknown there.
    APPLCOM_SetUserProcessTaskID(gptskGfx);
    ORXOS_TaskResume(gptskGfx);
    return ORX_OK;
}

int ORXHAL_AllocGfxBuffer(ORXGFX_Vp* area, u32 bytesPerPixel) {
    // A record with the layer flag stands for the screen itself and receives a layer; any other
    // viewport gets its own off-screen surface.
    if (area->ui4LayerFlag) {
        SetUpDisplayLayer(area);
        return ORX_OK;
    }
    DFBSurfaceDescription desc;
    memset(&desc, 0, sizeof desc);
    desc.flags = (DFBSurfaceDescriptionFlags)(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    desc.caps = DSCAPS_VIDEOONLY;
    desc.width = area->stRect.width;
    desc.height = area->stRect.height;
    // Viewports use 32-bit ARGB, which BlendMask relies on when it treats their memory as u32
    // pixels.
    desc.pixelformat = DSPF_ARGB;
    IDirectFBSurface* s = nullptr;
    if (gpstDfb->CreateSurface(gpstDfb, &desc, &s) != DFB_OK) return ORX_FAIL;
    void* pixels = nullptr;
    int pitch = 0;
    // This lock serves to learn the pixel address and the pitch, which are then noted in the
    // viewport record.
    s->Lock(s, (DFBSurfaceLockFlags)(DSLF_READ | DSLF_WRITE), &pixels, &pitch);
    area->pu1Pixels = static_cast<u8*>(pixels);
    area->pu1Pixels2 = area->pu1Pixels;
    area->i4Pitch = pitch;
    s->Unlock(s);
    area->pstSurface = reinterpret_cast<_IDirectFBSurface*>(s);
    return ORX_OK;
}

// The back buffer is the layer's own surface, which is why flipping it changes the screen. The
// pixel address is not set here; ORXHAL_LockVp fills it in.
int ORXHAL_AllocBckGfxBuffer(ORXGFX_Vp* area, u32 bytesPerPixel) {
    IDirectFBDisplayLayer* layer = nullptr;
    gpstDfb->GetDisplayLayer(gpstDfb, DLID_PRIMARY, &layer);
    IDirectFBSurface* s = nullptr;
    if (layer->GetSurface(layer, &s) != DFB_OK) return ORX_FAIL;
    area->pstSurface = reinterpret_cast<_IDirectFBSurface*>(s);
    return ORX_OK;
}

// Renews the pixel address and pitch on each lock, because DirectFB may move a surface between
// locks. Each successful call needs an ORXHAL_UnlockVp.
int ORXHAL_LockVp(ORXGFX_Vp* area) {
    if (!HasSurface(area)) return ORX_BAD_PARAM;
    IDirectFBSurface* s = SurfaceOf(area);
    void* pixels = nullptr;
    int pitch = 0;
    s->Lock(s, (DFBSurfaceLockFlags)(DSLF_READ | DSLF_WRITE), &pixels, &pitch);
    area->pu1Pixels = static_cast<u8*>(pixels);
    area->i4Pitch = pitch;
    return ORX_OK;
}

int ORXHAL_UnlockVp(ORXGFX_Vp* area) {
    if (!HasSurface(area)) return ORX_BAD_PARAM;
    SurfaceOf(area)->Unlock(SurfaceOf(area));
    return ORX_OK;
}

int ORXHAL_FillRectangle(ORXGFX_Vp* area, const ORXGFX_Rect* rect, u32 colour, u32 unused) {
    if (!HasSurface(area) || !rect) return ORX_BAD_PARAM;
    IDirectFBSurface* s = SurfaceOf(area);
    s->SetDrawingFlags(s, DSDRAW_NOFX);
    // The colour is packed as alpha, red, green, blue from the top byte down, while DirectFB takes
    // alpha last. 0x80FF0000 becomes red 255, green 0, blue 0, alpha 128. Without blending the
    // alpha is written too, so colour 0 clears to transparent.
    s->SetColor(s, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24);
    GfxSemGuard hold;
    s->FillRectangle(s, rect->x, rect->y, rect->width, rect->height);
    return ORX_OK;
}

// Checks the description for the layer below: ORXHAL_BlitBuffer does not repeat the tests for a
// null source or a zero size, so a direct caller must ensure them.
int ORXGFX_BlitBuffer(ORXGFX_Vp* area, const ORXGFX_BlitDesc* desc) {
    if (!ORXGFX_IsValidVp(area) || !desc || !desc->pvSrc || !desc->ui4SrcWidth || !desc->ui4SrcHeight) {
        return ORX_BAD_PARAM;
    }
    return ORXHAL_BlitBuffer(area, desc);
}

int ORXHAL_BlitBuffer(ORXGFX_Vp* area, const ORXGFX_BlitDesc* d) {
    // Masks are blended by the processor straight into pixel memory, so they branch off before the
    // surface test and the DirectFB blit.
    if (d->ui4SrcColorType == ORXGFX_COLOR_A8_MASK) return BlitMask(area, d);
    if (!HasSurface(area)) return ORX_BAD_PARAM;
    IDirectFBSurface* dst = SurfaceOf(area);
    dst->SetBlittingFlags(dst, BlitFlagsOf(d->ui4Blend));
    IDirectFBSurface* temp = nullptr;
    IDirectFBSurface* src = (IDirectFBSurface*)d->pvSrc;
    // Raw pixels are first copied into a temporary surface; a source that is already a surface is
    // used directly.
    if (!d->ui4SrcIsSurface) {
        temp = CreateSourceSurface(d);
        if (!temp) return ORX_BAD_PARAM;
        src = temp;
    }
    const DFBRectangle from = {d->stSrc.x, d->stSrc.y, d->stSrc.width, d->stSrc.height};
    const DFBRectangle to = {d->stDst.x, d->stDst.y, d->stDst.width, d->stDst.height};
    {
        // The inner scope returns the semaphore right after the blit, before the temporary surface
        // is released. Rectangles of different sizes make the blit scale.
        GfxSemGuard hold;
        dst->StretchBlit(dst, src, &from, &to);
    }
    // Only the surface made here is released; one passed in by the caller remains the caller's.
    if (temp) temp->Release(temp);
    return ORX_OK;
}

int ORXHAL_UpdateDisplay(ORXGFX_Vp* area, const ORXGFX_Rect* rect) {
    // While the viewport is locked its drawing is not finished, so composing is skipped and
    // reported as success. A viewport that is not valid, such as null, skips this test and the
    // screen is composed.
    if (ORXGFX_IsValidVp(area) && __atomic_load_n(&area->ui1LockCount, __ATOMIC_RELAXED) != 0) return ORX_OK;
    if (!HasSurface(ghVpBackBuffer)) return ORX_OK;
    IDirectFBSurface* back = SurfaceOf(ghVpBackBuffer);
    const u8 count = gui1MaxVpCreated;
    for (u8 i = 0; i < count; ++i) {
        // The first viewport is copied without blending and so wipes the previous composition; the
        // others are blended over it. The order in ghVpList is therefore the stacking order,
        // lowest first.
        back->SetBlittingFlags(back, i == 0 ? DSBLIT_NOFX : DSBLIT_BLEND_ALPHACHANNEL);
        // Taken anew for each viewport, so other drawing threads get a turn between two blits.
        GfxSemGuard hold;
        back->Blit(back, SurfaceOf(ghVpList[i]), nullptr, 0, 0);
    }
    return ORX_OK;
}

// Composes nothing itself: ORXHAL_UpdateDisplay must have filled the back buffer first. The flip
// is synchronised with the display's refresh, and the screenshot copy is renewed after it.
int ORXHAL_UpdateScreen(void) {
    if (!HasSurface(ghVpBackBuffer)) return ORX_OK;
    IDirectFBSurface* back = SurfaceOf(ghVpBackBuffer);
    back->Flip(back, nullptr, DSFLIP_ONSYNC);
    CopyBackToShownFrame(back);
    return ORX_OK;
}

// A type not listed counts as 32-bit ARGB. Format 0 marks types that have no DirectFB format here;
// their bit depth is still reported, and CreateSourceSurface turns the 0 into a failure.
u32 ORXHAL_GetGfxColorType(u32 type, u32* bitsPerPixel) {
    u32 bpp = 32, format = DSPF_ARGB;
    switch (type) {
        case ORXGFX_COLOR_RGB32: format = DSPF_RGB32; break;
        case ORXGFX_COLOR_ARGB4444: bpp = 16; format = DSPF_ARGB4444; break;
        case ORXGFX_COLOR_ARGB1555: bpp = 16; format = DSPF_ARGB1555; break;
        case ORXGFX_COLOR_RGB555: bpp = 16; format = DSPF_RGB555; break;
        case ORXGFX_COLOR_LUT8: bpp = 8; format = DSPF_LUT8; break;
        case ORXGFX_COLOR_A8_MASK: bpp = 8; format = DSPF_A8; break;
        case ORXGFX_COLOR_4BPP: bpp = 4; format = 0; break;
        case ORXGFX_COLOR_LUT2: bpp = 2; format = DSPF_LUT2; break;
        case ORXGFX_COLOR_1BPP: bpp = 1; format = 0; break;
        default: break;
    }
    if (bitsPerPixel) *bitsPerPixel = bpp;
    return format;
}

int ORXGFX_SetOsdTransparency(ORXGFX_Vp* area, u32 layerIndex, u32 level) {
    return ORXHAL_SetOsdTransLevel(area, layerIndex, level);
}

int ORXHAL_SetOsdTransLevel(ORXGFX_Vp* area, u32 layerIndex, u32 level) {
    IDirectFBDisplayLayer* layer = LayerOfIndex(layerIndex);
    if (!layer) return ORX_BAD_PARAM;
    // Only the low eight bits of the level count, both for the layer and for the stored copy, so
    // the two agree.
    layer->SetOpacity(layer, static_cast<u8>(level));
    gui1LayerOpacity.store(static_cast<u8>(level));
    return ORX_OK;
}

// DirectFB has no read-back of a layer's opacity; the one layer's last level is kept here.
u32 ORXGFX_GetOsdTransLevel(u32 layerIndex) {
    return LayerOfIndex(layerIndex) ? gui1LayerOpacity.load() : 0u;
}

int ORXGFX_ApplyTransparency(ORXGFX_Vp* area, i32 percent) {
    // Turns transparency in percent into opacity, multiplying first to keep precision: 0 gives
    // 254, 25 gives 190, 50 gives 127 and 100 gives 0. The percentage is expected to lie between 0
    // and 100.
    const u8 level = static_cast<u8>((100 - percent) * 254 / 100);
    return ORXGFX_SetOsdTransparency(area, ORXGFX_MAX_LAYER_INDEX, level);
}

int ORXGFX_DisableOSD(ORXGFX_Vp* area) { return ORXHAL_DisableGrafixRegion(area); }

int ORXHAL_DisableGrafixRegion(ORXGFX_Vp* area) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    // Hiding twice does nothing the second time.
    if (area->ui4Hidden) return ORX_OK;
    area->ui4Hidden = 1;
    const ORXGFX_Rect screen = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    // Hiding erases the viewport's content to transparent, and the composition then shows what
    // lies under it.
    ORXHAL_FillRectangle(area, &screen, 0, 0);
    return ORXHAL_UpdateDisplay(area, &screen);
}

int ORXGFX_EnableOSD(ORXGFX_Vp* area) { return ORXHAL_EnableGrafixRegion(area); }

// Only clears the mark and composes again. The pixels erased on hiding do not return by
// themselves, so the owner has to draw them again.
int ORXHAL_EnableGrafixRegion(ORXGFX_Vp* area) {
    if (!ORXGFX_IsValidVp(area)) return ORX_BAD_PARAM;
    if (!area->ui4Hidden) return ORX_OK;
    area->ui4Hidden = 0;
    return ORXHAL_UpdateDisplay(area, nullptr);
}

void ORXGFX_EnableGrafixOp(void) { ORXHAL_EnableGrafixOp(); }
void ORXGFX_DisableGrafixOp(void) { ORXHAL_DisableGrafixOp(); }
void ORXHAL_EnableGrafixOp(void) {}
void ORXHAL_DisableGrafixOp(void) {}
int ORXHAL_PurgeDisplayBuffer(ORXGFX_Vp* area) { return ORX_OK; }

int ORXHAL_FreeGfxBuffer(ORXGFX_Vp* area) {
    if (!HasSurface(area)) return ORX_BAD_PARAM;
    SurfaceOf(area)->Release(SurfaceOf(area));
    // With the pointers cleared, HasSurface refuses the viewport and BlitMask finds no memory to
    // write to. The record itself is kept.
    area->pstSurface = nullptr;
    area->pu1Pixels = area->pu1Pixels2 = nullptr;
    return ORX_OK;
}

int ORXHAL_AllocGfxPalette(ORXGFX_PaletteRec* record) {
    if (!record) return ORX_BAD_PARAM;
    DFBPaletteDescription desc;
    memset(&desc, 0, sizeof desc);
    desc.flags = (DFBPaletteDescriptionFlags)(DPDESC_CAPS | DPDESC_SIZE);
    desc.caps = DPCAPS_NONE;
    desc.size = 0;
    IDirectFBPalette* palette = nullptr;
    // A missing DirectFB is turned into an error code, so it takes the same path as a failed
    // creation.
    DFBResult r = gpstDfb ? gpstDfb->CreatePalette(gpstDfb, &desc, &palette) : DFB_DEAD;
    if (r != DFB_OK) {
        ORX_TRACE_CALL_FAILED("CreatePalette", r);
        return ORX_FAIL;
    }
    record->pstPalette = reinterpret_cast<_IDirectFBPalette*>(palette);
    return ORX_OK;
}

int ORXHAL_FreeGfxPalette(ORXGFX_PaletteRec* record) {
    if (!record || !record->pstPalette) return ORX_BAD_PARAM;
    IDirectFBPalette* palette = reinterpret_cast<IDirectFBPalette*>(record->pstPalette);
    palette->Release(palette);
    // Clearing the pointer makes a second free return a bad parameter instead of releasing the
    // palette again.
    record->pstPalette = nullptr;
    return ORX_OK;
}

int ORXHAL_FillGfxPaletteParams(void) { return ORX_OK; }

static_assert(sizeof(IDirectFBSurface) >= ORXGFX_BITMAP_PARAMS_SIZE, "the copy stays inside the interface");

int ORXHAL_FillGfxBitmapParams(void* destination, const ORXGFX_Vp* area) {
    if (!destination || !HasSurface(area)) return ORX_BAD_PARAM;
    // Copies the beginning of the surface's interface struct, not its pixels. No reference is
    // added, so the copy is of use only while the viewport keeps its surface.
    memcpy(destination, SurfaceOf(area), ORXGFX_BITMAP_PARAMS_SIZE);
    return ORX_OK;
}

// Passes no event buffer, so a valid key pointer gets ORX_FAIL and its value is left untouched.
int ORXGFX_GetKey(u32* key) { return ORXHAL_GetKey(key, nullptr, 0); }

int ORXHAL_GetKey(u32* key, _IDirectFBEventBuffer* events, u32 unused) {
    if (!key) return ORX_BAD_PARAM;
    // Nothing creates an event buffer on this box; without one there is nothing to wait for.
    if (!events) return ORX_FAIL;
    IDirectFBEventBuffer* buffer = reinterpret_cast<IDirectFBEventBuffer*>(events);
    buffer->WaitForEvent(buffer);
    DFBEvent event;
    // Empties the buffer, so the last key press wins when several are waiting. If the events hold
    // no key press, the key keeps its old value although the call succeeds.
    while (buffer->GetEvent(buffer, &event) == DFB_OK) {
        if (event.clazz == DFEC_INPUT && event.input.type == DIET_KEYPRESS) *key = event.input.key_id;
    }
    return ORX_OK;
}

int ORXHAL_WaitForBlitEvt(void) {
    if (gpstDfb) gpstDfb->WaitIdle(gpstDfb);
    return ORX_OK;
}

int ORXHAL_ZoomVp(ORXGFX_Vp* area, u32 layerIndex) {
    IDirectFBDisplayLayer* layer = LayerOfIndex(layerIndex);
    if (!layer) return ORX_BAD_PARAM;
    ORX_TRACE_FIXED("stgfx", "> zoom layer : %#x\n", layerIndex);
    // The result of the resize is only traced; the caller gets an error just for a missing layer.
    const DFBResult r = layer->SetScreenRectangle(layer, 0, 0, ORXGFX_ZOOM_WIDTH, ORXGFX_ZOOM_HEIGHT);
    ORX_TRACE_FIXED("stgfx", "> zoom res: %d\n", r);
    return ORX_OK;
}

int TEST_Surface(u32 layerId, u32 colour) {
    IDirectFBDisplayLayer* layer = nullptr;
    if (!gpstDfb || gpstDfb->GetDisplayLayer(gpstDfb, layerId, &layer) != DFB_OK) return ORX_FAIL;
    // Exclusive access comes first, as the configuration and opacity are changed below.
    layer->SetCooperativeLevel(layer, DLSCL_EXCLUSIVE);
    DFBDisplayLayerConfig cfg;
    memset(&cfg, 0, sizeof cfg);
    cfg.flags = (DFBDisplayLayerConfigFlags)(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT | DLCONF_BUFFERMODE);
    cfg.width = ORXGFX_SCREEN_WIDTH;
    cfg.height = ORXGFX_SCREEN_HEIGHT;
    cfg.pixelformat = DSPF_ARGB;
    cfg.buffermode = DLBM_FRONTONLY;
    ORX_TRACE_FIXED("stgfx", "> set conf ret:%d\n", layer->SetConfiguration(layer, &cfg));
    IDirectFBSurface* surface = nullptr;
    if (layer->GetSurface(layer, &surface) != DFB_OK) return ORX_FAIL;
    layer->SetOpacity(layer, 254);
    ORX_TRACE_FIXED("stgfx", "> %#x %#x %#x\n", (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    surface->Release(surface);
    return ORX_OK;
}

// Paints a test pattern 300 rows high, from pixel 360 to 559 of each row. The buffer must hold 300
// rows of the given pitch in bytes, with at least 560 pixels of 32 bits in a row.
void DrawPixels(u8* buffer, u32 pitch) {
    constexpr u32 kRows = 300, kFirstPixel = 360, kPixels = 200;
    if (!buffer) return;
    for (u32 r = 0; r < kRows; ++r) {
        // Blue stays at 255 while alpha grows by 2 per row: row 100 gives 0xC80000FF. From row 128
        // on the upper bits are shifted out and alpha starts again at 0.
        const u32 colour = ((2 * r) << 24) | 255u;
        u32* row = reinterpret_cast<u32*>(buffer + r * pitch) + kFirstPixel;
        for (u32 i = 0; i < kPixels; ++i) row[i] = colour;
    }
}

int ORXGFX_Draw_Jpeg_Image(ORXGFX_Vp* area, const void* data, u32 length, const ORXGFX_Rect* rect) {
    if (!HasSurface(area) || !data || !length || !gpstDfb) return ORX_FAIL;
    DFBDataBufferDescription bd;
    memset(&bd, 0, sizeof bd);
    bd.flags = DBDESC_MEMORY;
    // The buffer refers to the caller's bytes, which must stay in place until the buffer is
    // released below.
    bd.memory.data = data;
    bd.memory.length = length;
    IDirectFBDataBuffer* buffer = nullptr;
    DFBResult r = gpstDfb->CreateDataBuffer(gpstDfb, &bd, &buffer);
    if (r != DFB_OK) {
        // A damaged picture must not end the box: report it and refuse the image.
        fprintf(stderr, "%s <%d>:\n\t", "stgfx", 1);
        ORX_TRACE_CALL_FAILED("CreateDataBuffer", r);
        return ORX_FAIL;
    }
    IDirectFBImageProvider* provider = nullptr;
    r = buffer->CreateImageProvider(buffer, &provider);
    if (r != DFB_OK) {
        fprintf(stderr, "%s <%d>:\n\t", "stgfx", 2);
        ORX_TRACE_CALL_FAILED("CreateImageProvider", r);
        buffer->Release(buffer);
        return ORX_FAIL;
    }
    DFBSurfaceDescription sd;
    memset(&sd, 0, sizeof sd);
    provider->GetSurfaceDescription(provider, &sd);
    printf("\n Image size , %d , %d \n", sd.width, sd.height);
    if (sd.width > kMaxJpegSide || sd.height > kMaxJpegSide) {
        provider->Release(provider);
        buffer->Release(buffer);
        return ORX_FAIL;
    }
    // Each side is limited to the screen on its own, so a picture that is too large in one
    // direction is squeezed in that direction only.
    const int w = sd.width < ORXGFX_SCREEN_WIDTH ? sd.width : ORXGFX_SCREEN_WIDTH;
    const int h = sd.height < ORXGFX_SCREEN_HEIGHT ? sd.height : ORXGFX_SCREEN_HEIGHT;
    DFBRectangle to = {0, 0, 0, 0};
    if (rect) {
        to = {rect->x, rect->y, rect->width, rect->height};
    } else {
        // Centres the limited picture: one 300 wide starts 150 pixels left of the screen's middle.
        // A rectangle from the caller is used as given, without centring or limits.
        to = {ORXGFX_SCREEN_WIDTH / 2 - w / 2, ORXGFX_SCREEN_HEIGHT / 2 - h / 2, w, h};
    }
    provider->RenderTo(provider, SurfaceOf(area), &to);
    // The provider reads from the data buffer, so it is released first.
    provider->Release(provider);
    buffer->Release(buffer);
    ORXHAL_UpdateDisplay(area, nullptr);
    return ORX_OK;
}

// Separate codes tell the failures apart: ORX_FAIL for a viewport without a surface, -4 before
// DirectFB exists, -3 for a path that is null or cannot be mapped, -1 when no provider accepts the
// file. The picture is drawn into the viewport only; composing is up to the caller.
int ORX_DIRFB_Jpeg_Image_Draw(const char* path, ORXGFX_Vp* area) {
    if (!HasSurface(area)) return ORX_FAIL;
    if (!gpstDfb) {
        printf("QT must be inited at first");
        return -4;
    }
    if (!path) {
        printf("FATAL ERROR: dfbShowPicture > picture path is NULL");
        return -3;
    }
    char hostPath[512];
    // The path names a file as the box sees it; only the mapped host path may be opened.
    if (!ORXSBX_MapPath(path, hostPath, sizeof hostPath)) return -3;
    IDirectFBImageProvider* provider = nullptr;
    DFBResult r = gpstDfb->CreateImageProvider(gpstDfb, hostPath, &provider);
    if (r != DFB_OK) {
        printf("Error: CreateImageProvider failed, ret =  %d\n", r);
        return -1;
    }
    return RenderImageFile(provider, area);
}

int ORX_DIRFB_StillPicture(ORXGFX_Vp* area) { return ORX_DIRFB_Jpeg_Image_Draw("/home/stb/test.jpg", area); }

int ORXGFX_CaptureScreen(u32* pixels) {
    // Held during the whole copy, so a flip in another task cannot mix two frames. The target must
    // have room for a full screen of 32-bit pixels.
    std::lock_guard<std::mutex> hold(gShownFrameLock);
    if (!gbFrameShown || !pixels) return ORX_FAIL;
    memcpy(pixels, gaui4ShownFrame, sizeof gaui4ShownFrame);
    return ORX_OK;
}

// Writes one line such as "dialogs=3,7 popup=-", where a dash stands for none. The ids come from
// the published list, not from the dialogs themselves, so this can run outside the UI task.
int ORXGFX_WriteUiState(char* text, size_t size) {
    u32 ids[ORXGFX_MAX_PUBLISHED_DLGS];
    u32 count = 0;
    // Only what the UI task publishes for other tasks: the dialogs open and the popup shown.
    if (!text || !size || ORXGFX_GetOpenDialogIds(ids, &count) != ORX_OK) return ORX_FAIL;
    std::string words = "dialogs=";
    for (u32 i = 0; i < count; ++i) words += (i ? "," : "") + std::to_string(ids[i]);
    if (count == 0) words += "-";
    const u32 popup = ORXAPP_GDI_GetShownStringId();
    words += " popup=" + (popup == ORXAPP_NO_POPUP_STRING ? std::string("-") : std::to_string(popup));
    // The terminator needs a byte as well: the 19 characters of "dialogs=3,7 popup=-" need a size
    // of 20. If the text does not fit, nothing is written.
    if (words.size() >= size) return ORX_FAIL;
    memcpy(text, words.c_str(), words.size() + 1);
    return ORX_OK;
}

int ORXGFX_WriteScreenshotPng(const char* hostPath) {
    // The frame is static because it is large for a task's stack. The mutex beside it keeps two
    // screenshots from using it at once, and is held until the file is written.
    static u32 frame[ORXGFX_SCREEN_WIDTH * ORXGFX_SCREEN_HEIGHT];
    static std::mutex frameUse;
    std::lock_guard<std::mutex> hold(frameUse);
    if (ORXGFX_CaptureScreen(frame) != ORX_OK) return ORX_FAIL;
    return ORXGFX_WritePng(hostPath, frame, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT, ORXGFX_SCREEN_WIDTH, 0);
}

int ORXGFX_WritePng(const char* hostPath, const u32* pixels, u32 width, u32 height, u32 pitch, int withAlpha) {
    if (!hostPath || !pixels) return ORX_FAIL;
    const u32 channels = withAlpha ? 4 : 3;
    // One output row, reused for each line. It is created before setjmp, so the error path below
    // leaves through its destructor.
    std::vector<u8> line(width * channels);
    FILE* f = fopen(hostPath, "wb");
    if (!f) return ORX_FAIL;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this point, so a failure in any later call ends in
    // this branch. A missing info struct is tested first, which keeps setjmp away from a null png.
    // The file may be left incomplete.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return ORX_FAIL;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            // The pitch is counted in pixels here, not in bytes.
            const u32 p = pixels[y * pitch + x];
            u8* o = &line[x * channels];
            // Writes the bytes in PNG order: pixel 0xFF102030 becomes 10 20 30, followed by FF
            // when alpha is wanted.
            o[0] = (p >> 16) & 0xFF;
            o[1] = (p >> 8) & 0xFF;
            o[2] = p & 0xFF;
            if (withAlpha) o[3] = p >> 24;
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing writes out buffered data, so a full disk may show only here and must count as a
    // failure.
    return fclose(f) == 0 ? ORX_OK : ORX_FAIL;
}

}  // extern "C"
