// The audio tracks of a monitored service: queries over the tracks the last PMT listed, and
// the switch to another track or stereo mode, remembered in the stored service record. The
// UI task calls these without the database's locks; a carrier that is not monitored has no
// track records (17).
#ifndef ORX_DB_AUDIO_TRACKS_H
#define ORX_DB_AUDIO_TRACKS_H

#include "db/records.h"
#include "platform/os/os_types.h"

#define ORXESINFO_NO_RECORD 17u

#ifdef __cplusplus
extern "C" {
#endif

// 2 bad instance or null out; 17 no track record; else 0 and the value.
u32 ORXESINFO_GetCurrentAudIndx(u32 instance, u16 tpIndex, u16 progNo, u8* out);
u32 ORXESINFO_GetNoOfAudios(u32 instance, u16 tpIndex, u16 progNo, u8* out);
// 1 when a track carries a language entry, else 0.
u32 ORXESINFO_IsMultiAudioLangAvail(u32 instance, u16 tpIndex, u16 progNo, u32* out);
// Copies the track entries (20 bytes each, at most 10) into `out`.
u32 ORXESINFO_GetMultiAudDetails(u32 instance, u16 tpIndex, u16 progNo, ORXDB_RamAudioTrack* out);
// Selects a track in the stored and the track record: 2 bad instance or a track not below
// the track count; 17 no track record; 0 (also when the stored record is missing).
u32 ORXESINFO_SwitchBtwMultiAudio(u32 instance, u16 tpIndex, u16 progNo, u8 track);
// Stores the audio mode: 0 for a bad instance (nothing changed); 2 without track or stored
// record; 0 after storing.
u32 ORXESINFO_SwitchBtwAudioMode(u32 instance, u16 tpIndex, u16 progNo, u8 mode);
// The first language code of audio track `track` of the service at an active-list index of
// the current service mode: three characters and a terminator in `code`; an empty text when
// the service is not monitored, the track does not exist or carries no language.
void ORXDB_GetCurrentLanguageCode(u32 instance, u32 track, u16 index, char code[4]);

#ifdef __cplusplus
}
#endif

#endif
