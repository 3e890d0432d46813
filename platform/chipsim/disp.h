// Simulated display module: two displays (0 SD, 1 HD) with format, interface type, background,
// attachment, open state, layer order and picture controls. Bringing it up twice is accepted.
#ifndef ORX_PLATFORM_CHIPSIM_DISP_H
#define ORX_PLATFORM_CHIPSIM_DISP_H

#include <stdint.h>

#define HI_UNF_DISP_SD 0u
#define HI_UNF_DISP_HD 1u

struct HI_UNF_DISP_BgColor {
    uint8_t ui1Red, ui1Green, ui1Blue;
};

struct HI_UNF_DISP_DacMode {
    uint32_t aui4Dac[7];
};

extern "C" {
uint32_t HI_UNF_DISP_Init(void);
uint32_t HI_UNF_DISP_DeInit(void);
uint32_t HI_UNF_DISP_SetBgColor(uint32_t disp, const HI_UNF_DISP_BgColor* color);
uint32_t HI_UNF_DISP_SetIntfType(uint32_t disp, uint32_t type);
uint32_t HI_UNF_DISP_SetFormat(uint32_t disp, uint32_t format);
uint32_t HI_UNF_DISP_SetDacMode(const HI_UNF_DISP_DacMode* mode);
// Display `slave` follows `master` (the SD output shows what the HD output shows).
uint32_t HI_UNF_DISP_Attach(uint32_t slave, uint32_t master);
uint32_t HI_UNF_DISP_Open(uint32_t disp);
uint32_t HI_UNF_DISP_Close(uint32_t disp);
uint32_t HI_UNF_DISP_SetLayerZorder(uint32_t disp, uint32_t layer, uint32_t zorder);
uint32_t HI_UNF_DISP_SetBrightness(uint32_t disp, uint32_t value);
uint32_t HI_UNF_DISP_SetContrast(uint32_t disp, uint32_t value);
uint32_t HI_UNF_DISP_SetSaturation(uint32_t disp, uint32_t value);
uint32_t HI_UNF_DISP_SetHue(uint32_t disp, uint32_t value);
uint32_t HI_UNF_DISP_GetHue(uint32_t disp, uint32_t* value);
}

struct ORXSIM_DispState {
    bool bOpen;
    uint32_t ui4Format;
    uint32_t ui4IntfType;
    HI_UNF_DISP_BgColor stBgColor;
    bool bBgColorSet;
    int32_t i4AttachedTo;     // -1 none
    uint32_t ui4LayerZorder[2];
    uint32_t ui4Brightness, ui4Contrast, ui4Saturation, ui4Hue;
    uint32_t ui4OpenCount;    // opens while closed (the standby cycle counts here)
};
bool ORXSIM_DispIsInit();
bool ORXSIM_DispGet(uint32_t disp, ORXSIM_DispState* out);
HI_UNF_DISP_DacMode ORXSIM_DispDacMode();

#endif
