// Simulated audio/video player of the chip: a state machine per player that records what was
// asked (channels, PIDs, codecs, attributes, starts and stops, still pictures); no decoding.
#ifndef ORX_PLATFORM_CHIPSIM_AVPLAY_H
#define ORX_PLATFORM_CHIPSIM_AVPLAY_H

#include <stdint.h>

#include <string>
#include <vector>

// Channel selectors.
#define HI_UNF_AVPLAY_CHN_AUD 1u
#define HI_UNF_AVPLAY_CHN_VID 2u
#define HI_UNF_AVPLAY_CHN_BOTH 3u

// Attribute identifiers and the record each one carries.
enum HI_UNF_AVPLAY_AttrId {
    HI_UNF_AVPLAY_ATTR_ADEC = 1,        // HI_UNF_AVPLAY_AdecAttr
    HI_UNF_AVPLAY_ATTR_VDEC = 2,        // HI_UNF_AVPLAY_VdecAttr
    HI_UNF_AVPLAY_ATTR_AUD_PID = 3,     // uint32_t
    HI_UNF_AVPLAY_ATTR_VID_PID = 4,     // uint32_t
    HI_UNF_AVPLAY_ATTR_PCR_PID = 5,     // uint32_t
    HI_UNF_AVPLAY_ATTR_SYNC = 6,        // HI_UNF_AVPLAY_SyncAttr
    HI_UNF_AVPLAY_ATTR_MULTI_AUD = 10   // HI_UNF_AVPLAY_MultiAud
};

#define HI_UNF_AVPLAY_STREAM_TS 0u

struct HI_UNF_AVPLAY_Config {
    uint32_t ui4StreamType;
    uint32_t ui4DemuxId;
    uint32_t ui4BufferSize;      // bytes of the player's stream buffer
    uint32_t aui4Reserved[5];
};

struct HI_UNF_AVPLAY_VdecAttr {
    uint32_t ui4Codec;
    uint32_t ui4Word2;
    uint32_t ui4Word3;
    uint32_t ui4Mode;
    uint32_t aui4Word5To8[4];
    uint32_t ui4Word9;
    uint32_t ui4Word10;
};

struct HI_UNF_AVPLAY_AdecAttr {
    uint32_t ui4Codec;
    uint32_t ui4Mode;
    uint32_t ui4Channels;
    uint32_t bInterleaved;
    uint32_t ui4BitsPerSample;
    uint32_t ui4SampleRate;
    uint32_t aui4Reserved[7];
    void* pvPrivate;
    uint32_t ui4PrivateSize;
};

struct HI_UNF_AVPLAY_SyncAttr {
    int32_t ai4Word[12];   // ai4Word[0] is the record's word 1
};

struct HI_UNF_AVPLAY_MultiAud {
    int8_t i1Count;
    uint32_t* pui4Pids;
    HI_UNF_AVPLAY_AdecAttr* pstAttrs;
};

struct HI_UNF_AVPLAY_StopOpt {
    uint32_t ui4Mode;
    uint32_t ui4Timeout;
};

// A still picture: the coded data (caller's buffer), its size and the video codec.
struct HI_UNF_AVPLAY_IFrame {
    uint8_t* pu1Data;
    uint32_t ui4Size;
    uint32_t ui4Codec;
};

// What a player reports of its streams. Nothing is decoded here: a stream is present while its
// channel runs on a PID, and the video frame count counts video starts and still pictures.
struct HI_UNF_AVPLAY_StatusInfo {
    uint32_t ui4RunningChannels;   // mask of HI_UNF_AVPLAY_CHN_*
    uint32_t bAudioPresent;
    uint32_t bVideoPresent;
    uint32_t ui4VideoFrameCount;
    uint32_t ui4AudioBufferUsed;   // bytes waiting in the stream buffers
    uint32_t ui4VideoBufferUsed;
};

// Player events; 5 is the first new video frame after a video start.
#define HI_UNF_AVPLAY_EVENT_NEW_VID_FRAME 5u
#define HI_UNF_AVPLAY_EVENT_COUNT 16u
// Called on the thread of the call that raised the event, with no lock of the player held.
typedef int32_t (*HI_UNF_AVPLAY_EventCallback)(uint32_t handle, uint32_t event, uint32_t para);

extern "C" {
uint32_t HI_UNF_AVPLAY_Init(void);
uint32_t HI_UNF_AVPLAY_DeInit(void);
uint32_t HI_UNF_AVPLAY_RegADecLib(const char* libName);
uint32_t HI_UNF_AVPLAY_GetDefaultConfig(HI_UNF_AVPLAY_Config* config, uint32_t streamType);
uint32_t HI_UNF_AVPLAY_Create(const HI_UNF_AVPLAY_Config* config, uint32_t* handle);
uint32_t HI_UNF_AVPLAY_Destroy(uint32_t handle);
uint32_t HI_UNF_AVPLAY_ChnOpen(uint32_t handle, uint32_t chn, const void* attr);
uint32_t HI_UNF_AVPLAY_ChnClose(uint32_t handle, uint32_t chn);
uint32_t HI_UNF_AVPLAY_SetAttr(uint32_t handle, uint32_t attrId, const void* attr);
uint32_t HI_UNF_AVPLAY_GetAttr(uint32_t handle, uint32_t attrId, void* attr);
uint32_t HI_UNF_AVPLAY_Start(uint32_t handle, uint32_t chn, const void* opt);
uint32_t HI_UNF_AVPLAY_Stop(uint32_t handle, uint32_t chn, const HI_UNF_AVPLAY_StopOpt* opt);
// Decodes the still picture into the attached window; capture is not supported (pass null).
uint32_t HI_UNF_AVPLAY_DecodeIFrame(uint32_t handle, const HI_UNF_AVPLAY_IFrame* frame, void* capture);
uint32_t HI_UNF_AVPLAY_GetStatusInfo(uint32_t handle, HI_UNF_AVPLAY_StatusInfo* status);
// 1 in *empty when no stream data waits in the player (no channel runs).
uint32_t HI_UNF_AVPLAY_IsBuffEmpty(uint32_t handle, uint32_t* empty);
uint32_t HI_UNF_AVPLAY_RegisterEvent(uint32_t handle, uint32_t event, HI_UNF_AVPLAY_EventCallback callback);
uint32_t HI_UNF_AVPLAY_UnRegisterEvent(uint32_t handle, uint32_t event);
}

// What a player holds now (tests).
struct ORXSIM_AvplayState {
    bool bCreated;
    uint32_t ui4BufferSize;
    uint32_t ui4OpenChannels;      // mask of HI_UNF_AVPLAY_CHN_*
    uint32_t ui4RunningChannels;   // mask of HI_UNF_AVPLAY_CHN_*
    uint32_t ui4VideoPid, ui4AudioPid, ui4PcrPid;   // 0x1FFF until set
    HI_UNF_AVPLAY_VdecAttr stVdec;
    HI_UNF_AVPLAY_AdecAttr stAdec;                  // pvPrivate is not kept
    HI_UNF_AVPLAY_SyncAttr stSync;
    std::vector<uint32_t> aui4MultiAudPids;
    uint32_t ui4IFrameCount;
    uint32_t ui4IFrameSize;
    uint32_t ui4IFrameHash;        // FNV-1a over the last still picture's bytes
    uint32_t ui4VideoStarts;       // video channel starts on a PID
    HI_UNF_AVPLAY_EventCallback apfEvent[HI_UNF_AVPLAY_EVENT_COUNT];
};
bool ORXSIM_AvplayGetState(uint32_t handle, ORXSIM_AvplayState* out);
// The handles of the players that exist now, in creation slot order.
std::vector<uint32_t> ORXSIM_AvplayHandles();
bool ORXSIM_AvplayIsInit();
std::vector<std::string> ORXSIM_AvplayRegisteredLibs();
// A chip powered off and on again: the decoder libraries registered before are gone.
void ORXSIM_AvplayForgetLibs();
uint32_t ORXSIM_Fnv1a(const uint8_t* data, uint32_t size);

#endif
