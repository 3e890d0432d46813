// Service switching: a switch request resolved to an active-list index, the current and last
// indices recorded, the retune and collection restart when the service lies on another
// transponder, and the presentation on the live AV player (lock and skip checks, volume,
// audio mode, audio tracks, video/audio/PCR start). Also the index arithmetic that screens
// use to move through the lists without switching. Runs on the UI task, and once in the
// start-up thread before the UI task exists; no lock is taken.
#ifndef ORX_DB_SWITCHING_H
#define ORX_DB_SWITCHING_H

#include "platform/os/os_types.h"

enum ORXDB_SwitchType {
    ORXDB_SWITCH_FIRST_AVAILABLE = 0,
    ORXDB_SWITCH_PREVIOUS = 1,
    ORXDB_SWITCH_NEXT = 2,
    ORXDB_SWITCH_SPECIFIC = 3,
    ORXDB_SWITCH_SAME = 4,
    ORXDB_SWITCH_TV_RADIO_SWAP = 5,
    ORXDB_SWITCH_LAST_WATCHED = 6
};

// Built by the functional layer; 16 bytes.
struct ORXDB_SwitchRequest {
    u32 ui4ServiceMode;    // 0 TV, 1 radio: the part the index refers to
    u32 ui4SwitchType;     // ORXDB_SwitchType
    u32 ui4AvHandle;
    u16 ui2ActiveIndex;    // TV- or radio-relative, for the specific switch
    u8 ui1VideoFreeze;     // handed to the presentation, which does not use it
    u8 ui1Reserved;
};
static_assert(sizeof(ORXDB_SwitchRequest) == 16, "ORXDB_SwitchRequest size");

// Registry slots of the events raised by the presentation (ids 36 and 35).
#define ORXDB_EVENT_SLOT_PRESENTING 18u
#define ORXDB_EVENT_SLOT_HD_STARTED 17u

#ifdef __cplusplus
extern "C" {
#endif

// 1 at start-up: the next switch starts collection even on the same transponder.
extern u8 ui1IsFirstSwitch;
void ORXDB_SetDbaseStartNeeded(u8 value);
u8 ORXDB_GetDbaseStartNeeded(void);

// 0 presented; 1 no index or no record behind it (nothing changed, the deferred save stays
// stopped); 2 null request; 12 empty database; 13 refused by the presentation (locked
// without PIN, skipped, not presentable), after the indices and the tuning have changed.
int ORXDBIF_SwitchToService(const ORXDB_SwitchRequest* request);
// 0; 1 without the store or record; 13 refused. Starts the programme on the live player.
int ORXDB_AVPresentationHandling(u32 avHandle, u16 recordIndex, u8 videoFreeze);
// Retunes, and stops and starts collection, for the record's transponder; then stores the
// record's programme number as the current one. 1 without the store or record.
int ORXDB_TransponderIDChecking(u16 recordIndex);

// Next / previous index of the mode's part (relative to it), from the current index or from a
// given one; skipped services are passed over, the ends wrap. 65535 for an empty part.
u16 ORXDB_GetNextServiceIndex(u32 mode, u32 avHandle);
u16 ORXDB_GetPreviousServiceIndex(u32 mode, u32 avHandle);
u16 ORXDB_GetNextAslIndexGivenIndex(u16 index, u32 mode, u32 avHandle);
u16 ORXDB_GetPreviousAslIndexByGivenIndex(u16 index, u32 mode, u32 avHandle);
// 2 null request; 12 empty database; else the index for the request's mode.
u32 ORXDBIF_GetNextServiceIndex(const ORXDB_SwitchRequest* request);
u32 ORXDBIF_GetPreviousServiceIndex(const ORXDB_SwitchRequest* request);
// The index itself when usable (TV: inside the TV part; both: below 1000), else 65535.
u16 ORXDB_GetSpecificServiceIndex(u32 mode, u16 index);
u16 ORXDB_GetSameServiceIndex(u32 mode);
u16 ORXDB_GetPreviousWatchedServiceIndexBeforeSleep(u32 mode);
u16 ORXDB_GetLastWatchServiceIndex(u32 mode);
// Makes the other mode current and returns its current index.
u16 ORXDB_GetAlternateServiceIndex(u32 mode);
// Index 0 when the mode lists services in the current build mode, else 65535.
u16 ORXDB_GetAvailableServiceIndex(u32 mode);

// Last index of the mode's part whose service has the programme / channel number (65535 when
// none): 0; 1 for a null out, no store or list, or number 0.
int ORXDB_GetASLIndexByProgramNumber(u16* index, u16 progNo, u32 mode);
int ORXDB_GetASLIndexByLCN(u16* index, u16 lcn, u32 mode);
// First active-list position (both parts) with that channel number: 0; 1 none or number 0.
int ORXDB_GetASLIndexByLCNWithoutMode(u16* position, u16 lcn);

// Stops live decoding; the argument is not read.
u32 ORXDBIF_StopServiceDecode(u32 unused);
// Stream-type codes of the lists: audio 3 -> 2, 4 -> 3, 15 and 17 -> 11; video 1, 2 -> 0,
// 16 -> 2, 27 -> 1; others 255.
u32 ORXDB_GetAudioStreamType(u32 pmtStreamType);
u32 ORXDB_GetVideoStreamType(u32 pmtStreamType);
u32 ORXDB_GetPrmVideoStreamType(u32 streamType);   // 255
u32 ORXDB_GetPrmAudioStreamType(u32 streamType);   // 255

#ifdef __cplusplus
}
#endif

#endif
