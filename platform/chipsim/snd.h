// Simulated sound device and its mixer: open state, output interfaces, attached players with
// their mix weight, volume, track mode, mutes and HDMI pass-through.
#ifndef ORX_PLATFORM_CHIPSIM_SND_H
#define ORX_PLATFORM_CHIPSIM_SND_H

#include <stdint.h>

#include <vector>

struct HI_UNF_SND_Interface {
    uint32_t ui4Interface;
    uint32_t bEnable;
};

extern "C" {
uint32_t HI_UNF_SND_Init(void);
uint32_t HI_UNF_SND_DeInit(void);
uint32_t HI_UNF_SND_Open(uint32_t dev);
uint32_t HI_UNF_SND_Close(uint32_t dev);
uint32_t HI_UNF_SND_SetInterface(uint32_t dev, const HI_UNF_SND_Interface* intf);
// The player's audio goes into the device's mixer with the given mix type and weight (0..100).
uint32_t HI_UNF_SND_Attach(uint32_t dev, uint32_t source, uint32_t mixType, uint32_t weight);
uint32_t HI_UNF_SND_Detach(uint32_t dev, uint32_t source);
uint32_t HI_UNF_SND_SetHdmiPassThrough(uint32_t dev, uint32_t enable);
// Volume in dB, 0 full, down to -70.
uint32_t HI_UNF_SND_SetAbsoluteVolume(uint32_t dev, int32_t dB);
uint32_t HI_UNF_SND_SetTrackMode(uint32_t dev, uint32_t mode);
uint32_t HI_UNF_SND_SetDigitalMute(uint32_t dev, uint32_t mute);
uint32_t HI_UNF_SND_SetAnalogMute(uint32_t dev, uint32_t mute);
}

struct ORXSIM_SndMixerInput {
    uint32_t ui4Source;
    uint32_t ui4MixType;
    uint32_t ui4Weight;
};
struct ORXSIM_SndState {
    bool bInit;
    bool bOpen;
    bool abInterfaceEnabled[2];
    std::vector<ORXSIM_SndMixerInput> astInputs;
    bool bHdmiPassThrough;
    int32_t i4VolumeDb;
    uint32_t ui4TrackMode;
    bool bDigitalMute;
    bool bAnalogMute;
};
ORXSIM_SndState ORXSIM_SndGetState();

#endif
