// The one entry through which every path asks for a software download over the air: the
// broadcast's forced download, the start-up check, the offer the user confirms, the menus.
// The parameters come from the broadcast or the user, so they are checked here before the
// loader is asked; the request itself belongs to the software-update layer, which registers it
// at start-up (DSMCC_IF_RegisterDownloadCall). Caller's task (the UI task or the start-up thread).
#ifndef ORX_APP_FORCED_DOWNLOAD_H
#define ORX_APP_FORCED_DOWNLOAD_H

#include "platform/os/os_types.h"

// Bounds of a download request: the cable band, the symbol rates a cable tuner takes, and the
// PIDs that are neither reserved (below 0x20) nor the null packet.
#define DSMCC_IF_MIN_FREQUENCY_KHZ 47000u
#define DSMCC_IF_MAX_FREQUENCY_KHZ 862000u
#define DSMCC_IF_MIN_SYMBOL_RATE 1000u
#define DSMCC_IF_MAX_SYMBOL_RATE 7200u
#define DSMCC_IF_MIN_PID 0x0020u
#define DSMCC_IF_MAX_PID 0x1FFEu
// The modulations an entry takes, 16- to 256-QAM in two spellings: the system's codes 5 to 9
// (the tuner's) and the values 256 to 260 that ORX_GetQamValueFromStreamValue makes of a
// broadcast descriptor's code. Both become the loader's 0 to 4.
#define DSMCC_IF_MIN_APP_MODULATION 5u
#define DSMCC_IF_MAX_APP_MODULATION 9u
#define DSMCC_IF_MIN_STREAM_MODULATION 0x100u
#define DSMCC_IF_MAX_STREAM_MODULATION 0x104u
// A broadcast descriptor's own modulation codes (1 16-QAM to 5 256-QAM).
#define DSMCC_IF_MIN_DESCRIPTOR_MODULATION 1u
#define DSMCC_IF_MAX_DESCRIPTOR_MODULATION 5u
// The result of a refused request: nothing was written and the box does not restart.
#define DSMCC_IF_REFUSED (-1)

// The software-update layer's request to the loader (frequency kHz, symbol rate kS/s, loader
// modulation 0 to 4, PID): 0 after the restart command, -1 when the loader cannot be asked.
typedef i32 (*DSMCC_IF_DownloadCall)(u32 frequency, u32 symbolRate, u32 loaderModulation, u32 pid);

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread (or a test); null unsets it.
void DSMCC_IF_RegisterDownloadCall(DSMCC_IF_DownloadCall call);
// The loader's modulation (0 to 4) of a modulation an entry takes, or 0xFFFFFFFF for others.
u32 DSMCC_IF_LoaderModulation(u32 modulation);
// 1 when every parameter lies within its bounds above.
u32 DSMCC_IF_IsValidDownloadRequest(u32 frequency, u32 symbolRate, u32 modulation, u32 pid);
// DSMCC_IF_REFUSED (traced, nothing written) for parameters out of bounds and while the update
// layer has not registered its request; else the update layer's result.
i32 DSMCC_IF_StartForceOTA(u32 frequency, u32 symbolRate, u32 modulation, u32 pid);
// A download as a broadcast announcement gives it (the forced download of the database's
// event 12 and the offer of key 260): the descriptor's modulation code in the low byte of
// data0, the PID in its top half. A code outside 1 to 5 is refused (traced, nothing written)
// rather than taken as 64-QAM; else DSMCC_IF_StartForceOTA's result.
i32 DSMCC_IF_StartAnnouncedOTA(u32 data0, u32 frequency, u32 symbolRate);

#ifdef __cplusplus
}
#endif

#endif
