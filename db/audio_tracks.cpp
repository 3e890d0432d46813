// Audio tracks of the current service.
#include "db/audio_tracks.h"

#include <string.h>

#include "db/db_manager.h"
#include "db/monitoring.h"
#include "db/service_lists.h"
#include "db/user_db.h"

namespace {

// Answers questions about a service's audio tracks from its in-memory track record, and changes
// the selected track or audio mode in both that record and the stored service record. Each entry
// point that takes a programme number goes through TrackRecord, which checks the instance before
// looking the record up. The queries hand a small reader to Query, which writes the result only
// when a record exists. The switches edit a local copy of the stored record and write it back with
// an update call.
const u32 kPidMask = 0x1FFF;

// The track record of a valid instance's service, with the result when there is none.
ORXDB_RamServiceStruct* TrackRecord(u32 instance, u16 progNo, u32* rc) {
    // The instance is checked first so that callers can tell a bad instance (2) from a service
    // without a record (17), as both return null.
    if (ORXDBMGR_ValidateInstanceHndl(instance) != ORX_OK) {
        *rc = ORX_BAD_PARAM;
        return nullptr;
    }
    ORXDB_RamServiceStruct* rec = ORXDB_GetServiceShadowByProgCarId(instance, 0, progNo);
    *rc = rec ? (u32)ORX_OK : ORXESINFO_NO_RECORD;
    return rec;
}

template <typename T, typename Read>
u32 Query(u32 instance, u16 progNo, T* out, Read read) {
    // The null test comes before the lookup, so a null out gives 2 whatever the service. On any
    // failure *out keeps its old value.
    if (out == nullptr) return ORX_BAD_PARAM;
    u32 rc = ORX_OK;
    ORXDB_RamServiceStruct* rec = TrackRecord(instance, progNo, &rc);
    if (rec) *out = read(*rec);
    return rc;
}

void SelectTrack(ORXDB_ServiceInfo* svc, const ORXDB_RamAudioTrack& track, u8 index) {
    // Only the low 13 bits, the PID, are replaced; the upper bits of the stored word stay. An old
    // word of 0xA101 and a track word of 0x0205 give 0xA205.
    svc->ui4AudioWord = (svc->ui4AudioWord & ~kPidMask) | (track.ui4PidWord & kPidMask);
    svc->ui2AudioType = track.ui2StreamType;
    svc->ui1AudioIndex = index;
}

}  // namespace

extern "C" {

u32 ORXESINFO_GetCurrentAudIndx(u32 instance, u16, u16 progNo, u8* out) {
    return Query(instance, progNo, out, [](const ORXDB_RamServiceStruct& r) { return r.stService.ui1AudioIndex; });
}

u32 ORXESINFO_GetNoOfAudios(u32 instance, u16, u16 progNo, u8* out) {
    return Query(instance, progNo, out, [](const ORXDB_RamServiceStruct& r) { return r.ui1AudioCount; });
}

u32 ORXESINFO_IsMultiAudioLangAvail(u32 instance, u16, u16 progNo, u32* out) {
    return Query(instance, progNo, out, [](const ORXDB_RamServiceStruct& r) {
        for (u32 i = 0; i < r.ui1AudioCount && i < 10; ++i) {
            if (r.astAudio[i].ui1LanguageCount) return 1u;
        }
        return 0u;
    });
}

u32 ORXESINFO_GetMultiAudDetails(u32 instance, u16, u16 progNo, ORXDB_RamAudioTrack* out) {
    if (out == nullptr) return ORX_BAD_PARAM;
    u32 rc = ORX_OK;
    const ORXDB_RamServiceStruct* rec = TrackRecord(instance, progNo, &rc);
    // Only the listed tracks are written, so entries of `out` past the track count keep their old
    // contents.
    if (rec) memcpy(out, rec->astAudio, sizeof(ORXDB_RamAudioTrack) * (rec->ui1AudioCount < 10 ? rec->ui1AudioCount : 10));
    return rc;
}

u32 ORXESINFO_SwitchBtwMultiAudio(u32 instance, u16 tpIndex, u16 progNo, u8 track) {
    u32 rc = ORX_OK;
    ORXDB_RamServiceStruct* rec = TrackRecord(instance, progNo, &rc);
    if (rec == nullptr) return rc;
    if (track >= rec->ui1AudioCount || track >= 10) return ORX_BAD_PARAM;
    ORXDB_ServiceInfo stored;
    // The stored record is read before either copy changes, so when it is missing the track record
    // also keeps its old selection.
    if (ORXDB_GetServiceByProgCarId(instance, progNo, tpIndex, &stored) != ORX_OK) return ORX_OK;
    SelectTrack(&stored, rec->astAudio[track], track);
    // Both copies get the same PID, type and index, because ORXESINFO_GetCurrentAudIndx answers
    // from the track record and not from the stored one.
    SelectTrack(&rec->stService, rec->astAudio[track], track);
    ORXDB_UpdateServiceByProgCarId(instance, progNo, tpIndex, &stored);
    return ORX_OK;
}

u32 ORXESINFO_SwitchBtwAudioMode(u32 instance, u16 tpIndex, u16 progNo, u8 mode) {
    u32 rc = ORX_OK;
    ORXDB_RamServiceStruct* rec = TrackRecord(instance, progNo, &rc);
    // TrackRecord returns null for a bad instance too, so the result code must be tested before
    // the pointer to keep the two answers apart.
    if (rc == ORX_BAD_PARAM) return ORX_OK;
    if (rec == nullptr) return ORX_BAD_PARAM;
    // The track record takes the mode first and keeps it even when the stored record is missing
    // and the call returns 2.
    rec->stService.ui1AudioMode = mode;
    ORXDB_ServiceInfo stored;
    if (ORXDB_GetServiceByProgCarId(instance, progNo, tpIndex, &stored) != ORX_OK) return ORX_BAD_PARAM;
    stored.ui1AudioMode = mode;
    ORXDB_UpdateServiceByProgCarId(instance, progNo, tpIndex, &stored);
    return ORX_OK;
}

void ORXDB_GetCurrentLanguageCode(u32 instance, u32 track, u16 index, char code[4]) {
    if (code == nullptr) return;
    // Cleared up front so that every later early return leaves an empty text, and the three copied
    // characters are followed by a terminator.
    memset(code, 0, 4);
    ORXDB_ServiceInfo svc;
    if (ORXDB_GetSpecificServiceInfoByASL(&svc, index, ORXDB_GetCurrentServiceMode()) != ORX_OK) return;
    const ORXDB_RamServiceStruct* rec = ORXDB_GetServiceShadowByProgCarId(instance, 0, svc.ui2ProgNo);
    if (rec == nullptr || track >= rec->ui1AudioCount || track >= 10) return;
    const ORXDB_RamAudioTrack& audio = rec->astAudio[track];
    if (audio.ui1LanguageCount != 0) memcpy(code, audio.astLanguages[0].acCode, 3);
}

}  // extern "C"
