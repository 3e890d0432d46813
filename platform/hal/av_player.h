// Audio/video player adaptation: the player handle and the still-picture calls that the main
// program uses behind radio services.
#ifndef ORX_PLATFORM_HAL_AV_PLAYER_H
#define ORX_PLATFORM_HAL_AV_PLAYER_H

#include "platform/os/os_types.h"

// The I-frame description: picture data on the C heap (the caller frees it after the decode),
// its size, and the stream type (always 0).
struct ORXAV_IframeInfo {
    u8* pu1Data;
    u32 ui4Size;
    u32 ui4Type;
};

#ifdef __cplusplus
extern "C" {
#endif

// The SDK handle of the player, written once by the AV initialisation.
extern u32 hAvplay;

// Stops audio and video of the player: 0, or 1 when the stop failed. The word is not used.
u32 AvHalvidStop(u32 unused);
// Reads the whole picture file into a new heap buffer: 0, or -1 with no buffer left allocated.
int Orvex_prepare_Iframe(const char* path, ORXAV_IframeInfo* picture);
// Decodes the picture on the player into the video window: 0, or -1.
int Orvex_process_Iframe(u32 player, ORXAV_IframeInfo* picture);

#ifdef __cplusplus
}
#endif

#endif
