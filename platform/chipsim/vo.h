// Simulated video output: the VO module, its layers and windows (display, aspect words,
// rectangles, the player a window shows, enable state, resets).
#ifndef ORX_PLATFORM_CHIPSIM_VO_H
#define ORX_PLATFORM_CHIPSIM_VO_H

#include <stdint.h>

struct HI_UNF_Rect {
    int32_t i4X, i4Y, i4Width, i4Height;
};

struct HI_UNF_VO_WindowAttr {
    uint32_t ui4Display;
    uint32_t bVirtual;
    uint32_t ui4Word3;
    uint32_t ui4AspectRatio;
    uint32_t ui4AspectConversion;
    HI_UNF_Rect stInputRect;
    HI_UNF_Rect stOutputRect;
};

extern "C" {
uint32_t HI_UNF_VO_Init(uint32_t mode);
uint32_t HI_UNF_VO_DeInit(void);
uint32_t HI_UNF_VO_Open(uint32_t layer);
uint32_t HI_UNF_VO_Close(uint32_t layer);
uint32_t HI_UNF_VO_CreateWindow(const HI_UNF_VO_WindowAttr* attr, uint32_t* window);
uint32_t HI_UNF_VO_DestroyWindow(uint32_t window);
uint32_t HI_UNF_VO_GetWindowAttr(uint32_t window, HI_UNF_VO_WindowAttr* attr);
uint32_t HI_UNF_VO_SetWindowAttr(uint32_t window, const HI_UNF_VO_WindowAttr* attr);
uint32_t HI_UNF_VO_AttachWindow(uint32_t window, uint32_t source);
uint32_t HI_UNF_VO_DetachWindow(uint32_t window, uint32_t source);
uint32_t HI_UNF_VO_SetWindowEnable(uint32_t window, uint32_t enable);
// Mode 0 keeps the last picture, mode 1 shows black.
uint32_t HI_UNF_VO_ResetWindow(uint32_t window, uint32_t mode);
}

struct ORXSIM_VoWindowState {
    bool bCreated;
    HI_UNF_VO_WindowAttr stAttr;
    uint32_t ui4Source;       // attached player, 0 for none
    bool bEnabled;
    uint32_t ui4ResetCount;
    uint32_t ui4LastResetMode;
};
bool ORXSIM_VoGetWindow(uint32_t window, ORXSIM_VoWindowState* out);
// The handles of the windows created, at most `max` of them; their count.
uint32_t ORXSIM_VoWindowHandles(uint32_t* out, uint32_t max);
bool ORXSIM_VoIsInit();
bool ORXSIM_VoLayerOpen(uint32_t layer);

#endif
