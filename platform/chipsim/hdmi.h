// Simulated HDMI transmitter with a sink that tests plug and unplug: the driver calls the
// event callback on a thread of its own, as the vendor's driver does.
#ifndef ORX_PLATFORM_CHIPSIM_HDMI_H
#define ORX_PLATFORM_CHIPSIM_HDMI_H

#include <stdint.h>

#define HI_UNF_HDMI_EVENT_HOTPLUG 0x10u
#define HI_UNF_HDMI_EVENT_UNPLUG 0x11u
#define HI_UNF_HDMI_EVENT_HDCP_FAIL 0x13u
#define HI_UNF_HDMI_EVENT_HDCP_SUCCESS 0x14u

typedef void (*HI_UNF_HDMI_EventCallback)(uint32_t event, void* arg);

// Output attributes; the word numbers are those of the record (word 1 first).
struct HI_UNF_HDMI_Attr {
    uint32_t bEnableHdmi;           // 1
    uint32_t bEnableVideo;          // 2
    uint32_t ui4Word3;
    uint32_t ui4OutColorMode;       // 4: 0 RGB
    uint32_t ui4Word5;
    uint32_t ui4Word6;
    uint32_t bEnableAudio;          // 7
    uint32_t aui4Word8To13[6];
    uint32_t bEnableAviInfoFrame;   // 14
    uint32_t bEnableAudInfoFrame;   // 15
    uint32_t aui4Reserved[4];
};

struct HI_UNF_HDMI_SinkCap {
    uint32_t bConnected;            // 1
    uint32_t bSupportHdmi;          // 2 (0: a DVI sink)
    uint32_t aui4Word3To42[40];
    uint32_t bSupportYCbCr;         // 43
};

extern "C" {
uint32_t HI_UNF_HDMI_Init(HI_UNF_HDMI_EventCallback callback, void* arg, uint32_t forceMode);
uint32_t HI_UNF_HDMI_DeInit(void);
uint32_t HI_UNF_HDMI_Open(uint32_t port);
uint32_t HI_UNF_HDMI_Close(uint32_t port);
uint32_t HI_UNF_HDMI_Start(uint32_t port);
uint32_t HI_UNF_HDMI_Stop(uint32_t port);
uint32_t HI_UNF_HDMI_GetAttr(uint32_t port, HI_UNF_HDMI_Attr* attr);
uint32_t HI_UNF_HDMI_SetAttr(uint32_t port, const HI_UNF_HDMI_Attr* attr);
// Fails while no sink is plugged in or when the sink's capabilities cannot be read.
uint32_t HI_UNF_HDMI_GetSinkCapability(uint32_t port, HI_UNF_HDMI_SinkCap* cap);
}

// The sink that tests connect. capsReadable 0 makes the capability read fail.
struct ORXSIM_HdmiSink {
    bool bConnected;
    bool bCapsReadable;
    bool bSupportHdmi;
    bool bSupportYCbCr;
};
struct ORXSIM_HdmiState {
    bool bInit;
    bool bOpen;
    bool bStarted;
    uint32_t ui4ForceMode;
    uint32_t ui4StartCount;
    HI_UNF_HDMI_Attr stAttr;
};
// Sets the sink and raises the event on the driver's thread; returns when the callback returned.
void ORXSIM_HdmiPlug(const ORXSIM_HdmiSink& sink);
void ORXSIM_HdmiUnplug();
void ORXSIM_HdmiRaiseEvent(uint32_t event);
ORXSIM_HdmiState ORXSIM_HdmiGetState();

#endif
