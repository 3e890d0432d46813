// On-screen icons: up to four icon modules (channel logo, mute, record), each described by an
// area, position, alignment and image callback, and the display interface that gives those
// callbacks and shows or hides the mute icon, the record icon and the customer logo. Modules
// are set up during start-up; the draw calls run in the calling task (UI, PVR or main).
#ifndef ORX_GFX_ICONS_H
#define ORX_GFX_ICONS_H

#include "gfx/areas.h"

#define ORXDISP_MODULE_COUNT 4
#define ORXDISP_FLAG_LOGO 0x10u
#define ORXDISP_FLAG_MUTE 0x100u
#define ORXDISP_FLAG_RECORD 0x10000u
enum { ORXDISP_ICON_LOGO = 0, ORXDISP_ICON_MUTE = 1, ORXDISP_ICON_RECORD = 3 };

typedef ORXGFX_Vp* (*ORXDISP_AreaCb)(void);
typedef void (*ORXDISP_PositionCb)(ORXGFX_Rect* rect, u32 index);
typedef void (*ORXDISP_AlignCb)(u32* mode, u32* flags, u32 index);
typedef const ORXGFX_Img* (*ORXDISP_ImageCb)(u32 index);

struct ORXDISP_IconParams {
    u32 ui4Flags;
    u32 aui4Zero[7];
    ORXDISP_AreaCb pfArea;
    ORXDISP_PositionCb pfPosition;
    ORXDISP_AlignCb pfAlign;
    ORXDISP_ImageCb pfImage;
    u32 ui4Status;
};
ORX_ASSERT_SIZE32(ORXDISP_IconParams, 52);

struct ORXDISP_IconModule {
    ORXDISP_AreaCb pfArea;
    ORXDISP_PositionCb pfPosition;
    ORXDISP_AlignCb pfAlign;
    ORXDISP_ImageCb pfImage;
    u32 ui4Status;   // bit 0: initialised
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXGFX_Vp* ghLogoArea;

// Module layer. Results of the initialisation: 0; 4 bad callbacks or position; 3 missing
// area, alignment or image; 2 no memory; 5 initialised already.
u32 ORX_DISP_DispInit(ORXDISP_IconParams* params);
u32 ORX_DISP_InitIconModule(const ORXDISP_IconParams* callbacks, u32 index);
void ORX_DISP_DisplayIconOnScreen(u32 index, const ORXGFX_Rect* position);
void ORX_DISP_ClearIconOnScreen(u32 index);

// Display interface.
u32 ORXDISPIF_InitDispModule(u32 flags);
void ORXDISPIF_ICON_EnableRecordIconOnScreen(void);
void ORXDISPIF_ICON_DisableRecordIconOnScreen(void);
void ORXDISPIF_ICON_EnableMuteIconOnScreen(void);
void ORXDISPIF_ICON_DisableMuteIconOnScreen(void);
void ORXDISPIF_ICON_EnableLogoIconOnScreen(void);
void ORXDISPIF_ICON_DisableLogoIconOnScreen(void);
void ORXDISPIF_ICON_ShowCustomerLogoOnScreen(void);
void ORXDISPIF_ICON_DisableCustomerLogoOnScreen(void);
void ORXDISPIF_ICON_CreateLogoDisplayArea(void);
// Asks the UI task to redraw the record icon (PVR event callback); a full queue drops it.
void ORXDISPIF_PostKeyToShowPlaybackIconOnScreen(void);

#ifdef __cplusplus
}
#endif

#endif
