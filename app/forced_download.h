// The one entry through which every path asks for a software download over the air: the
// broadcast's forced download, the start-up check, the offer the user confirms, the menus.
// The parameters come from the broadcast or the user, so they are checked here before the
// loader is asked; the request itself belongs to the software-update layer, which registers it
// at start-up (DSMCC_IF_RegisterDownloadCall). Caller's task (the UI task or the start-up thread).
#ifndef ORX_APP_FORCED_DOWNLOAD_H
#define ORX_APP_FORCED_DOWNLOAD_H

#include "platform/os/os_types.h"

// Bounds of a download request: the cable band, the symbol rates a cable tuner takes, the
// loader's modulation values (256 16-QAM to 260 256-QAM, ORX_GetQamValueFromStreamValue) and
// the PIDs that are neither reserved (below 0x20) nor the null packet.
#define DSMCC_IF_MIN_FREQUENCY_KHZ 47000u
#define DSMCC_IF_MAX_FREQUENCY_KHZ 862000u
#define DSMCC_IF_MIN_SYMBOL_RATE 1000u
#define DSMCC_IF_MAX_SYMBOL_RATE 7200u
#define DSMCC_IF_MIN_LOADER_MODULATION 0x100u
#define DSMCC_IF_MAX_LOADER_MODULATION 0x104u
#define DSMCC_IF_MIN_PID 0x0020u
#define DSMCC_IF_MAX_PID 0x1FFEu

// The software-update layer's request to the loader (frequency kHz, symbol rate kS/s, loader
// modulation, PID): its result.
typedef u32 (*DSMCC_IF_DownloadCall)(u32 frequency, u32 symbolRate, u32 modulation, u32 pid);

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread (or a test); null unsets it.
void DSMCC_IF_RegisterDownloadCall(DSMCC_IF_DownloadCall call);
// 1 when every parameter lies within its bounds above.
u32 DSMCC_IF_IsValidDownloadRequest(u32 frequency, u32 symbolRate, u32 modulation, u32 pid);
// 2 (nothing requested) for parameters out of bounds; else the update layer's result, 1 while
// it has not registered its request (traced).
u32 DSMCC_IF_StartForceOTA(u32 frequency, u32 symbolRate, u32 modulation, u32 pid);

#ifdef __cplusplus
}
#endif

#endif
