// Icon modules and the display interface of the mute, record and logo icons.
#include "gfx/icons.h"

#include <string.h>

#include "platform/os/appl_msg.h"
#include "gfx/app_services.h"
#include "gfx/dialog.h"
#include "gfx/dialog_ids.h"
#include "gfx/gfx_layer.h"
#include "gfx/images.h"
#include "gfx/strings_fonts_popups.h"

extern "C" {
// Keeps a table of icon modules and paints or erases their icons through callbacks.
// ORXDISPIF_InitDispModule hands the callbacks to ORX_DISP_DispInit, which registers one module
// per requested flag; ORX_DISP_DisplayIconOnScreen and ORX_DISP_ClearIconOnScreen then look the
// module up and do nothing if it was not registered. The record icon takes that path, so it needs
// the set-up first. The mute icon and the customer logo are painted straight from the constant
// rectangles and work without any module.
ORXGFX_Vp* ghLogoArea = ORXGFX_NO_VP;
}

namespace {

// Null until the first module passes its checks; after that it holds ORXDISP_MODULE_COUNT
// pointers, null for modules not set up.
ORXDISP_IconModule** gpstIconInitParams = nullptr;

// Indexed by module number, as kIconRects is. The 0 at index 2 makes ORX_DISP_DispInit pass over
// that module whatever flags are given.
constexpr u32 kModuleFlags[] = {ORXDISP_FLAG_LOGO, ORXDISP_FLAG_MUTE, 0, ORXDISP_FLAG_RECORD};
constexpr ORXGFX_Rect kIconRects[] = {{622, 380, 50, 50}, {20, 28, 48, 48}, {0, 0, 0, 0}, {70, 30, 95, 41}};
constexpr ORXGFX_Rect kCustomerLogo = {597, 425, 102, 68};
constexpr ORXGFX_Rect kCustomerLogoHide = {597, 425, 90, 34};
constexpr ORXGFX_Rect kLogoArea = {0, 0, 100, 100};
constexpr u32 kIconFlags = 20, kLogoFlags = 17;
// Dialogs 168 and 204 have no screen of their own in this box; the list keeps them all the same.
constexpr u16 kMuteAllowedDialogs[] = {ORXDLG_VOLUME_BANNER, ORXDLG_CHANNEL_BANNER, 168, 204};
constexpr u32 kPlaybackIconKey = 285, kIconSource = 11, kDynamicUpdateClass = 8;

// A zero in any member counts as "not filled in", so a module cannot be registered at x 0 or y 0.
bool ValidRect(const ORXGFX_Rect& r) { return r.x && r.y && r.width && r.height; }

// Gives null for an index out of range, before the table exists, and for a module whose status bit
// 0 is unset. The draw and clear calls rely on this as their single check.
ORXDISP_IconModule* ModuleOf(u32 index) {
    if (index >= ORXDISP_MODULE_COUNT || !gpstIconInitParams) return nullptr;
    ORXDISP_IconModule* m = gpstIconInitParams[index];
    return (m && (m->ui4Status & 1)) ? m : nullptr;
}

ORXGFX_Vp* IconArea(void) { return hVpHandle; }

// Leaves the rectangle untouched for index 2 or an index out of range, so callers zero it first;
// ValidRect then rejects the result at registration.
void IconCoordinates(ORXGFX_Rect* rect, u32 index) {
    if (rect && index < ORXDISP_MODULE_COUNT && index != 2) *rect = kIconRects[index];
}

// The mute icon gets ORXGFX_IMG_NATURAL when drawn through its module, whereas
// ORXDISPIF_ICON_EnableMuteIconOnScreen passes ORXGFX_IMG_STRETCH itself.
void IconAlignment(u32* mode, u32* flags, u32 index) {
    if (mode) *mode = index == ORXDISP_ICON_LOGO ? ORXGFX_IMG_STRETCH : ORXGFX_IMG_NATURAL;
    if (flags) *flags = kIconFlags;
}

const ORXGFX_Img* IconImage(u32 index) {
    switch (index) {
        case ORXDISP_ICON_LOGO: return guacLogo;
        case ORXDISP_ICON_MUTE: return guacMuteIcon;
        case ORXDISP_ICON_RECORD: return RecIcon;
        default: return nullptr;
    }
}

// The mute icon shows over no dialog, or over the banners and the volume bar. The control task
// draws it too, so only the published id of the dialog on top is read.
bool ScreenAllowsMuteIcon(void) {
    const u32 active = ORXGFX_GetActiveDlgCtrlId(0);
    if (active == ORXGFX_NO_DLG_ID) return true;
    for (u16 id : kMuteAllowedDialogs)
        if (active == id) return true;
    return false;
}

}  // namespace

extern "C" {

// Results are or-ed, so 0 means no requested module failed, but a nonzero value may blend codes: 3
// and 5 give 7. Flags 0x10010 register modules 0 and 3. Null parameters also return 0.
u32 ORX_DISP_DispInit(ORXDISP_IconParams* params) {
    if (!params) return 0;
    u32 rc = 0;
    for (u32 i = 0; i < ORXDISP_MODULE_COUNT; ++i) {
        if (kModuleFlags[i] && (params->ui4Flags & kModuleFlags[i])) rc |= ORX_DISP_InitIconModule(params, i);
    }
    return rc;
}

u32 ORX_DISP_InitIconModule(const ORXDISP_IconParams* cb, u32 index) {
    if (!cb || !cb->pfPosition || index >= ORXDISP_MODULE_COUNT) return 4;
    ORXGFX_Rect r = {0, 0, 0, 0};
    // The position is asked for once here purely as a check; drawing asks again each time.
    cb->pfPosition(&r, index);
    if (!ValidRect(r)) return 4;
    if (!cb->pfArea || !cb->pfAlign || !cb->pfImage || !cb->pfImage(index)) return 3;
    if (!gpstIconInitParams) {
        const u32 bytes = sizeof(ORXDISP_IconModule*) * ORXDISP_MODULE_COUNT;
        gpstIconInitParams = static_cast<ORXDISP_IconModule**>(ORXCOM_MemAlloc(ORXCOM_MODULE_RECIDX, bytes));
        if (!gpstIconInitParams) return 2;
        // Cleared entries are what the duplicate check below and ModuleOf read as "not set up".
        memset(gpstIconInitParams, 0, bytes);
    }
    // A second registration leaves the first module in place.
    if (gpstIconInitParams[index]) return 5;
    ORXDISP_IconModule* m = static_cast<ORXDISP_IconModule*>(ORXCOM_MemAlloc(ORXCOM_MODULE_RECIDX, sizeof *m));
    if (!m) return 2;
    *m = {cb->pfArea, cb->pfPosition, cb->pfAlign, cb->pfImage, 1};
    gpstIconInitParams[index] = m;
    return 0;
}

// A given position replaces x and y alone; width and height still come from the callback. Without
// a position the icon's own rectangle is erased before drawing.
void ORX_DISP_DisplayIconOnScreen(u32 index, const ORXGFX_Rect* position) {
    ORXDISP_IconModule* m = ModuleOf(index);
    if (!m) return;
    ORXGFX_Rect r = {0, 0, 0, 0};
    m->pfPosition(&r, index);
    if (position) {
        r.x = position->x;
        r.y = position->y;
    } else {
        ORX_DISP_ClearIconOnScreen(index);
    }
    u32 mode = 0, flags = 0;
    m->pfAlign(&mode, &flags, index);
    ORXGFX_DrawImage(m->pfImage(index), m->pfArea(), &r, mode, flags);
}

void ORX_DISP_ClearIconOnScreen(u32 index) {
    ORXDISP_IconModule* m = ModuleOf(index);
    if (!m) return;
    ORXGFX_Rect r = {0, 0, 0, 0};
    // Erases at the callback's position, not at one passed to an earlier draw.
    m->pfPosition(&r, index);
    ORXGFX_FillRectangle(m->pfArea(), &r, 0, 0);
}

u32 ORXDISPIF_InitDispModule(u32 flags) {
    ORXDISP_IconParams p;
    memset(&p, 0, sizeof p);
    p.ui4Flags = flags;
    p.pfArea = IconArea;
    p.pfPosition = IconCoordinates;
    p.pfAlign = IconAlignment;
    p.pfImage = IconImage;
    return ORX_DISP_DispInit(&p);
}

void ORXDISPIF_ICON_EnableRecordIconOnScreen(void) {
    if (ORXGFXAPP_IsRecording() && ORXGFXAPP_IsWatchingRecordedService()) {
        ORX_DISP_DisplayIconOnScreen(ORXDISP_ICON_RECORD, &kIconRects[ORXDISP_ICON_RECORD]);
    } else {
        ORX_DISP_ClearIconOnScreen(ORXDISP_ICON_RECORD);
    }
}

void ORXDISPIF_ICON_DisableRecordIconOnScreen(void) { ORX_DISP_ClearIconOnScreen(ORXDISP_ICON_RECORD); }

void ORXDISPIF_ICON_EnableMuteIconOnScreen(void) {
    if (ORXGFXAPP_GetMuteState() != 0 || !ScreenAllowsMuteIcon()) return;
    const ORXGFX_Rect& r = kIconRects[ORXDISP_ICON_MUTE];
    ORXGFXAPP_LockVp(hVpHandle);
    ORXGFX_FillRectangle(hVpHandle, &r, 0, 0);
    ORXGFX_DrawImage(guacMuteIcon, hVpHandle, &r, ORXGFX_IMG_STRETCH, kIconFlags);
    ORXGFXAPP_UnLockVp(hVpHandle, nullptr);
}

// Uses the same dialog test as showing the icon, so the erase does not cut into a dialog outside
// the allowed list.
void ORXDISPIF_ICON_DisableMuteIconOnScreen(void) {
    if (!ScreenAllowsMuteIcon()) return;
    ORXGFXAPP_LockVp(hVpHandle);
    ORXGFX_FillRectangle(hVpHandle, &kIconRects[ORXDISP_ICON_MUTE], 0, 0);
    ORXGFXAPP_UnLockVp(hVpHandle, nullptr);
}

void ORXDISPIF_ICON_EnableLogoIconOnScreen(void) {}

void ORXDISPIF_ICON_DisableLogoIconOnScreen(void) { ORX_DISP_ClearIconOnScreen(ORXDISP_ICON_LOGO); }

void ORXDISPIF_ICON_ShowCustomerLogoOnScreen(void) {
    ORXGFX_FillRectangle(hVpWaterMarkHandle, &kCustomerLogo, 0, 0);
    ORXGFX_DrawImage(guacLogo, hVpWaterMarkHandle, &kCustomerLogo, ORXGFX_IMG_STRETCH, kLogoFlags);
}

void ORXDISPIF_ICON_DisableCustomerLogoOnScreen(void) {
    const ORXGFX_Rect& r = kCustomerLogoHide;
    ORX_TRACE("%d> hide X [%d] Y [%d] Width[%d] Height[%d]\n", __LINE__, r.x, r.y, r.width, r.height);
    ORXGFX_FillRectangle(hVpWaterMarkHandle, &r, 0, 0);
}

void ORXDISPIF_ICON_CreateLogoDisplayArea(void) {
    ghLogoArea = ORXGFX_CreateDisplayArea(&kLogoArea, 0);
    ORXGFX_ClearScreen(ghLogoArea, 0);
}

void ORXDISPIF_PostKeyToShowPlaybackIconOnScreen(void) {
    APPLCOM_Msg msg;
    // Fields not set below go out as 0.
    memset(&msg, 0, sizeof msg);
    msg.msgClass = kDynamicUpdateClass;
    msg.code = kPlaybackIconKey;
    msg.source = kIconSource;
    ORXOS_TaskMessageSendTimeOut(gptskGfx, &msg, ORXOS_POLL);
}

}  // extern "C"
