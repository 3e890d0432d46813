// SI table parsing into the working records of a database instance.
#include "db/si_parse.h"

#include <string.h>

#include "db/bouquet_nav.h"
#include "si/bcd_mjd.h"

extern "C" {
// Turns decoded PAT, PMT, SDT and NIT sections into in-memory service and transponder records kept
// per database instance. An SDT for the current transport stream creates the records with names
// and classes, the PAT then adds PMT PIDs to them, and each PMT adds streams and flags to the
// record with its programme number. The NIT completes the transponder record and fills a list of
// transport streams that all instances share. An SDT for another stream goes into a second set, so
// it leaves the current one alone. The table entry points check the header, decode, hand over to
// an update routine and delete the decoded table.
ORXDB_NitTsEntry astNitTsList[ORXDB_NIT_TS_MAX];
char gui1NWName[ORXDB_NAME_LEN + 1];
}

namespace {

// A longer NIT section list is cut to this many entries before the header check and the decoding.
const u32 kMaxNitSections = 127;
const u32 kAudioTracks = 10;
const u32 kSubtitles = 20;
const u32 kPidMask = 0x1FFF;
// Bits 0 to 12 and 15 to 27 are set, which gives 0x0FFF9FFF and leaves bits 13 and 14 clear for
// the two conditional-access marks. In the audio word bits 13 to 25 are set and bit 26 is the
// mark.
const u32 kVideoWordReserved = 0x1FFFu | (0x1FFFu << 15);
const u32 kAudioWordReserved = 0x1FFFu << 13;
const u32 kCaOnVideo = 1u << 13;
const u32 kCaOnProgramme = 1u << 14;
const u32 kCaOnAudio = 1u << 26;
const u8 kFlagSeveralAudio = 0x10;
const u8 kFlagScrambled = 0x40;
const u16 kLcnValid = 0x8000;
const u16 kOtaIdentifier = 0x0A4F;

enum ServiceClass : u8 { kClassTv = 0, kClassRadio = 1, kClassOther = 2 };

// Both pointers are set or both are null, because CreateSet frees the pair when either allocation
// fails. The number of valid records is kept in the transponder record, not here.
struct WorkingSet {
    ORXDB_RamServiceStruct* pstServices;
    ORXDB_TransponderInfo* pstTp;
};

// The PAT, PMT and NIT work on stActual only. ui1SdtParsed tells the PAT step whether the records
// of stActual carry service ids to match.
struct Instance {
    WorkingSet stActual;
    WorkingSet stSdtOther;
    u16 ui2SdtOtherTp;
    u8 ui1SdtParsed;
    u8 ui1NitVersion;
    u8 ui1NitRejected;
};

// 0xFFFF stands for no transponder and 0xFF for no NIT version. A version has five bits, so a real
// one is at most 31 and cannot equal 0xFF.
Instance gInstances[ORXDB_PARSER_INSTANCES] = {{{nullptr, nullptr}, {nullptr, nullptr}, 0xFFFF, 0, 0xFF, 0},
                                               {{nullptr, nullptr}, {nullptr, nullptr}, 0xFFFF, 0, 0xFF, 0}};
// One configuration serves all instances, and so does the NIT count below it.
ORXDB_ParserConfig gConfig = {ORXDB_NETWORK_ANY, 0, 0, 0, 0, 0, 0, nullptr};
u16 gui2NitTsCount = 0;


u16 Get16(const u8* p) { return (u16)((p[0] << 8) | p[1]); }

// The table entry points make this check through EntryReady, and that is why the update routines
// use the result without testing it again.
Instance* InstanceAt(u32 instance) { return instance < ORXDB_PARSER_INSTANCES ? &gInstances[instance] : nullptr; }

// Counts the records in use, which can be fewer than the slots allocated: FillServices lowers the
// number when it drops services, and an empty set still owns one slot.
u16 RecordCount(const WorkingSet& set) { return set.pstTp ? set.pstTp->ui2StoredServices : 0; }

// Clearing the pointers marks the set as absent for the later null tests. Pointers handed out
// earlier by the getters are dangling after this call.
void FreeSet(WorkingSet& set) {
    ORXDB_ParserMemFree(set.pstServices);
    ORXDB_ParserMemFree(set.pstTp);
    set = {nullptr, nullptr};
}

// Replaces the whole set, so whatever PAT and PMT data the old records held is gone and has to be
// parsed again.
int CreateSet(WorkingSet& set, u32 count) {
    FreeSet(set);
    // Always room for one record: an SDT of no services still has a first record to compare.
    u32 slots = count ? count : 1;
    set.pstServices = static_cast<ORXDB_RamServiceStruct*>(ORXDB_ParserMemAlloc(slots * sizeof(ORXDB_RamServiceStruct)));
    set.pstTp = static_cast<ORXDB_TransponderInfo*>(ORXDB_ParserMemAlloc(sizeof(ORXDB_TransponderInfo)));
    if (!set.pstServices || !set.pstTp) {
        FreeSet(set);
        return ORX_NO_MEMORY;
    }
    memset(set.pstServices, 0, slots * sizeof(ORXDB_RamServiceStruct));
    // The request id has to be 0xFFFF in an unused record, not the 0 that the memset leaves.
    // FillServices restores the same value when it clears a record.
    for (u32 i = 0; i < slots; ++i) set.pstServices[i].ui4PmtRequestId = 0xFFFF;
    memset(set.pstTp, 0, sizeof(ORXDB_TransponderInfo));
    set.pstTp->ui2StoredServices = (u16)count;
    return ORX_OK;
}

// ---- texts ----

// Skips the character-table selector of a DVB text: 0x10 takes three bytes, 0x1F two, any
// other byte below 0x20 one.
void SkipSelector(const u8*& text, u32& length) {
    // The helper limits its result to the length, so the subtraction cannot wrap below zero even
    // when the text ends inside the selector.
    u32 skip = ORXDB_TextSelectorLength(text, length);
    text += skip;
    length -= skip;
}

// A broadcast name into a fixed field: cut to the field, zero-padded when shorter, so a
// full-width name has no terminator and nothing spills past the field.
void CopyName(char* field, u32 fieldSize, const u8* text, u32 length) {
    // The selector goes first so that it takes no room in the field. With a 32-byte field, a
    // 35-byte text starting with 0x10 loses three bytes and fills the field exactly.
    SkipSelector(text, length);
    u32 n = length < fieldSize ? length : fieldSize;
    memcpy(field, text, n);
    memset(field + n, 0, fieldSize - n);
}

// ---- SDT ----

u8 ClassOfServiceType(u8 type) {
    switch (type) {
    case 0x01:   // digital television
    case 0x11:   // MPEG-2 HD television
    case 0x16:   // H.264 SD television
    case 0x19: return kClassTv;   // H.264 HD television
    case 0x02:   // digital radio
    case 0x0A: return kClassRadio;   // advanced codec radio
    default: return kClassOther;
    }
}

// The service descriptors (0x48) of one service: names and type class. A descriptor whose
// name lengths run past its end is dropped.
void ParseServiceDescriptor(const dvbpsi_descriptor_t* list, ORXDB_ServiceInfo* svc, ORXDB_TransponderInfo* tp) {
    for (const dvbpsi_descriptor_t* d = list; d; d = d->p_next) {
        if (d->i_tag != 0x48) continue;
        const u8* p = d->p_data;
        u32 len = d->i_length;
        // The order of the tests matters: the second proves that the name length byte lies inside
        // the descriptor before the third reads it. A provider of 4 and a name of 5 characters
        // need 3 + 4 + 5 = 12 bytes, so a length of 12 passes and 11 is dropped.
        if (len < 3 || 2u + p[1] + 1u > len || 3u + p[1] + p[2 + p[1]] > len) {
            ORX_TRACE_ERR("service descriptor of %u bytes dropped\n", (unsigned)len);
            continue;
        }
        u32 providerLen = p[1];
        // The field keeps the last provider named; a service without one leaves it.
        const u8* provider = p + 2;
        u32 providerChars = providerLen;
        // These copies only measure what is left after the selector, so a provider made of a
        // selector alone counts as none. CopyName gets the untouched text because it skips the
        // selector itself.
        SkipSelector(provider, providerChars);
        if (providerChars) CopyName(tp->acProviderName, ORXDB_NAME_LEN, p + 2, providerLen);
        CopyName(svc->acName, ORXDB_NAME_LEN, p + 3 + providerLen, p[2 + providerLen]);
        svc->ui1ServiceClass = ClassOfServiceType(p[0]);
    }
}

u32 CountServices(const dvbpsi_sdt_t* sdt) {
    u32 n = 0;
    for (const dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) ++n;
    return n;
}

// Fills the set from the table: services without a name or of another type are not kept.
void FillServices(Instance* inst, const dvbpsi_sdt_t* sdt, WorkingSet& set) {
    u16 p = 0;
    for (const dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) {
        ORXDB_RamServiceStruct* rec = &set.pstServices[p];
        ORXDB_ServiceInfo* svc = &rec->stService;
        // A carrier's SDT other names its services and nothing else: the record starts as the
        // stored one, so that what the SDT does not carry (PIDs, marks) stays as stored.
        if (&set == &inst->stSdtOther) {
            ORXDB_AssigneServiceInfoForSDTMonitoring((u32)(inst - gInstances), sdt->i_network_id, sdt->i_extension,
                                                     s->i_service_id, p, CountServices(sdt));
        }
        // The class is reset even when the record was preloaded from the store, so a service stays
        // only if this table brings a service descriptor with a known type. The name may still be
        // the stored one.
        svc->ui1ServiceClass = kClassOther;
        ParseServiceDescriptor(s->p_first_descriptor, svc, set.pstTp);
        if (svc->acName[0] == 0 || svc->ui1ServiceClass == kClassOther) {
            // The slot is wiped because the next service reuses it, and a leftover name would let
            // a nameless service pass the test above.
            memset(rec, 0, sizeof(*rec));
            rec->ui4PmtRequestId = 0xFFFF;
            --set.pstTp->ui2StoredServices;
            continue;
        }
        svc->ui2ProgNo = s->i_service_id;
        rec->ui2TsId = sdt->i_extension;
        // The channel number is the low 14 bits of the service id with the valid bit added:
        // service id 0x4123 gives 0x8123. Ids that differ only in the two top bits therefore get
        // the same number.
        if (gConfig.ui1LcnFromServiceId) svc->ui2Lcn = (u16)(kLcnValid | (s->i_service_id & 0x3FFF));
        // Set only once a service has been kept. An SDT that yields no record leaves the flag at
        // 0, and the PAT is then not matched against an empty set.
        if (&set == &inst->stActual) inst->ui1SdtParsed = 1;
        ++p;
    }
    // The three counts end up equal to the kept records, whatever the table announced. The TV and
    // radio counts are zeroed here, not computed.
    set.pstTp->ui2SdtServices = p;
    set.pstTp->ui2SdtServices2 = p;
    set.pstTp->ui2StoredServices = p;
    set.pstTp->ui2TvServices = 0;
    set.pstTp->ui2RadioServices = 0;
}

void UpdateSDTData(u32 instance, dvbpsi_sdt_t* sdt) {
    Instance* inst = InstanceAt(instance);
    // Cleared before the set is rebuilt, so a failed allocation also leaves the instance marked as
    // having no SDT. The caller still gets ORX_OK in that case.
    inst->ui1SdtParsed = 0;
    if (CreateSet(inst->stActual, CountServices(sdt)) == ORX_OK) {
        inst->stActual.pstTp->ui2OrigNetworkId = sdt->i_network_id;
        inst->stActual.pstTp->ui2TsId = sdt->i_extension;
        FillServices(inst, sdt, inst->stActual);
    }
    ORXDVBPSI_DeleteSDT(sdt);
}

// Guards the rebuild of the second set. FillServices drops every service without a service
// descriptor, so a table with no descriptors at all would replace the existing set by an empty
// one.
bool AnyServiceHasDescriptors(const dvbpsi_sdt_t* sdt) {
    for (const dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) {
        if (s->p_first_descriptor) return true;
    }
    return false;
}

void UpdateSDTOtherData(u32 instance, dvbpsi_sdt_t* sdt) {
    Instance* inst = InstanceAt(instance);
    // A stream that is not in the stored transponder list is ignored, as there would be no stored
    // record to compare it with. The set from an earlier table then stays in place.
    u16 tp = ORXDB_GetTransponderIdx(instance, sdt->i_extension, sdt->i_network_id);
    if (tp != ORX_NO_INDEX16 && AnyServiceHasDescriptors(sdt) && CreateSet(inst->stSdtOther, CountServices(sdt)) == ORX_OK) {
        inst->ui2SdtOtherTp = tp;
        // The stored transponder record is read over the new one and brings its own service count.
        // The count that belongs to this allocation is saved before and put back after, so that it
        // again describes the slots of this set.
        u16 count = inst->stSdtOther.pstTp->ui2StoredServices;
        ORXDB_GetTransponderInfo(instance, tp, inst->stSdtOther.pstTp);
        inst->stSdtOther.pstTp->ui2StoredServices = count;
        FillServices(inst, sdt, inst->stSdtOther);
    }
    ORXDVBPSI_DeleteSDT(sdt);
}

// ---- PAT ----

const dvbpsi_pat_program_t* FindProgramme(const dvbpsi_pat_t* pat, u16 number) {
    for (const dvbpsi_pat_program_t* p = pat->p_first_program; p; p = p->p_next) {
        if (p->i_number != 0 && p->i_number == number) return p;
    }
    return nullptr;
}

u32 CountProgrammes(const dvbpsi_pat_t* pat) {
    u32 n = 0;
    for (const dvbpsi_pat_program_t* p = pat->p_first_program; p; p = p->p_next) ++n;
    return n;
}

// Needs the records of an earlier SDT. A PAT that comes first finds ui1SdtParsed at 0 and changes
// no record, and the blank set made for it by ORXDB_ParsePATData remains. The decoded table is
// deleted on each path.
void UpdatePATData(u32 instance, dvbpsi_pat_t* pat) {
    Instance* inst = InstanceAt(instance);
    WorkingSet& set = inst->stActual;
    if (!set.pstServices || !set.pstTp) {
        ORXPARSER_FAILED("ORXDB_UpdatePATData", "Bad Param");
    } else if (inst->ui1SdtParsed && pat->p_first_program) {
        for (u16 i = 0; i < RecordCount(set); ++i) {
            ORXDB_RamServiceStruct* rec = &set.pstServices[i];
            // A record without a programme number cannot be matched, so the walk ends and the SDT
            // is marked as not parsed. Records before it keep the PIDs just given to them.
            if (rec->stService.ui2ProgNo == 0) {
                inst->ui1SdtParsed = 0;
                break;
            }
            const dvbpsi_pat_program_t* prog = FindProgramme(pat, rec->stService.ui2ProgNo);
            rec->ui4PmtState = ORXDB_PMT_PENDING;
            if (prog) {
                rec->stService.ui2PmtPid = prog->i_pid;
            } else {
                // The service is in the SDT but not in the PAT, so no PMT can be fetched for it.
                // Its PIDs are set to none, which also removes values left from an earlier PAT.
                rec->stService.ui2PmtPid = ORXDB_NO_PID;
                ORXDB_SetDefaultValuesForPMTNotAvailableServices(instance, i);
            }
        }
    }
    ORXDVBPSI_DeletePAT(pat);
}

// ---- PMT ----

bool IsVideo(u8 type) { return type == 0x01 || type == 0x02 || type == 0x10 || type == 0x1B; }

const dvbpsi_descriptor_t* FindTag(const dvbpsi_descriptor_t* list, u8 tag) {
    for (const dvbpsi_descriptor_t* d = list; d; d = d->p_next) {
        if (d->i_tag == tag) return d;
    }
    return nullptr;
}

// Private-data streams (0x06) carry teletext, subtitles and audio alike: only an AC-3,
// E-AC-3, AAC or DTS descriptor makes one an audio track, or a teletext service would be
// picked as its first track and play silent.
bool IsAudio(const dvbpsi_pmt_es_t* es) {
    switch (es->i_type) {
    case 0x03:
    case 0x04:
    case 0x0F:
    case 0x11:
    case 0x81: return true;
    case 0x06:
        return FindTag(es->p_first_descriptor, 0x6A) || FindTag(es->p_first_descriptor, 0x7A) ||
               FindTag(es->p_first_descriptor, 0x7C) || FindTag(es->p_first_descriptor, 0x7B);
    default: return false;
    }
}

// The descriptors of the programme or one stream. `track` is the audio track the stream is
// (null for a stream that is none: its languages belong to no track).
void ParsePMTESDescriptors(const dvbpsi_descriptor_t* list, ORXDB_RamServiceStruct* rec, ORXDB_RamAudioTrack* track) {
    // Each case checks the length before it reads, and a descriptor that is too short leaves the
    // fields unchanged. When a tag repeats, the last one wins.
    for (const dvbpsi_descriptor_t* d = list; d; d = d->p_next) {
        const u8* p = d->p_data;
        u32 len = d->i_length;
        switch (d->i_tag) {
        case 0x0B:   // system clock
            if (len < 2) break;
            rec->ui4ClockWord = p[0] >> 7;
            rec->ui1ClockAccuracyInt = (u8)(p[0] & 0x3F);
            rec->ui1ClockAccuracyExp = (u8)(p[1] >> 5);
            break;
        case 0x52:   // stream identifier
            if (len >= 1) rec->ui1ComponentTag = p[0];
            break;
        case 0x59: {   // subtitling
            // Each subtitle entry takes 8 bytes: three for the language, one for the type and two
            // for each page number. A descriptor of 17 bytes gives 2 entries and the odd byte is
            // ignored.
            u32 count = len / 8 < kSubtitles ? len / 8 : kSubtitles;
            rec->ui1SubtitleCount = (u8)count;
            for (u32 i = 0; i < count; ++i) {
                ORXDB_RamSubtitle& s = rec->astSubtitles[i];
                memcpy(s.acLanguage, p + 8 * i, 3);
                s.ui1Type = p[8 * i + 3];
                s.ui2CompositionPage = Get16(p + 8 * i + 4);
                s.ui2AncillaryPage = Get16(p + 8 * i + 6);
            }
            break;
        }
        case 0x0E:   // maximum bitrate
            // The value has 22 bits, so the two top bits of the first byte are masked off.
            if (len >= 3) rec->ui4MaxBitrate = ((u32)(p[0] & 0x3F) << 16) | ((u32)p[1] << 8) | p[2];
            break;
        case 0x0A:   // ISO 639 language
            if (!track) break;
            // The count is the number of entries in the descriptor, while at most two are stored.
            // A descriptor of 12 bytes gives a count of 3 with two languages filled in.
            track->ui1LanguageCount = (u8)(len / 4);
            for (u32 i = 0; i < 2 && i < len / 4; ++i) {
                memcpy(track->astLanguages[i].acCode, p + 4 * i, 3);
                track->astLanguages[i].ui1AudioType = p[4 * i + 3];
            }
            break;
        default: break;
        }
    }
}

ORXDB_RamServiceStruct* FindRecord(WorkingSet& set, u16 progNo) {
    for (u16 i = 0; i < RecordCount(set); ++i) {
        if (set.pstServices[i].stService.ui2ProgNo == progNo) return &set.pstServices[i];
    }
    return nullptr;
}

// The PID list in the service record and the track array describe the same tracks by index, so
// both are cleared together. Otherwise a PMT with fewer tracks would leave old ones behind.
void ClearTracks(ORXDB_RamServiceStruct* rec) {
    memset(rec->astAudio, 0, sizeof(rec->astAudio));
    memset(rec->stService.aui2AudioPids, 0, sizeof(rec->stService.aui2AudioPids));
    rec->ui1AudioCount = 0;
}

// Walks the streams once and fills the video fields, up to ten audio tracks and the class. With
// several video streams the last one sets the PID and type, while the main audio is the first
// track.
void ApplyStreams(const dvbpsi_pmt_t* pmt, ORXDB_RamServiceStruct* rec) {
    ORXDB_ServiceInfo* svc = &rec->stService;
    u32 tracks = 0;
    bool video = false;
    bool audio = false;
    for (const dvbpsi_pmt_es_t* es = pmt->p_first_es; es; es = es->p_next) {
        bool ca = FindTag(es->p_first_descriptor, 0x09) != nullptr;
        if (IsVideo(es->i_type)) {
            video = true;
            svc->ui2VideoPid = es->i_pid;
            svc->ui2VideoType = es->i_type;
            if (ca) svc->ui4VideoWord |= kCaOnVideo;
            ParsePMTESDescriptors(es->p_first_descriptor, rec, nullptr);
        } else if (IsAudio(es)) {
            audio = true;
            // Further audio streams are not stored, but they still count as audio for the class,
            // since the mark is set before this test.
            if (tracks < kAudioTracks) {
                ORXDB_RamAudioTrack* t = &rec->astAudio[tracks];
                // PID 0x101 gives 0x03FFE101, or 0x07FFE101 when the stream has a
                // conditional-access descriptor.
                t->ui4PidWord = (es->i_pid & kPidMask) | kAudioWordReserved | (ca ? kCaOnAudio : 0);
                t->ui2StreamType = es->i_type;
                svc->aui2AudioPids[tracks] = (u16)(es->i_pid & kPidMask);
                ParsePMTESDescriptors(es->p_first_descriptor, rec, t);
                ++tracks;
            }
        } else {
            ParsePMTESDescriptors(es->p_first_descriptor, rec, nullptr);
        }
        // Recomputed after each stream, so the value after the last one counts. Video followed by
        // audio goes from other to TV, audio with teletext stays radio, and video alone ends as
        // other. A PMT without streams keeps the class it had.
        svc->ui1ServiceClass = video && audio ? kClassTv : audio ? kClassRadio : kClassOther;
    }
    if (tracks > 1) svc->ui1Flags62 |= kFlagSeveralAudio;
    else svc->ui1Flags62 &= (u8)~kFlagSeveralAudio;
    // Without an audio track the word holds the no-PID value, and the type and counts become 0.
    svc->ui4AudioWord = tracks ? rec->astAudio[0].ui4PidWord : (ORXDB_NO_PID | kAudioWordReserved);
    svc->ui2AudioType = tracks ? rec->astAudio[0].ui2StreamType : 0;
    svc->ui2AudioCount = (u16)tracks;
    rec->ui1AudioCount = (u8)tracks;
}

// A PMT whose programme number is in no record is discarded, and the entry point still returns
// ORX_OK.
void UpdatePMTData(u32 instance, dvbpsi_pmt_t* pmt) {
    ORXDB_RamServiceStruct* rec = FindRecord(InstanceAt(instance)->stActual, pmt->i_program_number);
    if (rec) {
        ORXDB_ServiceInfo* svc = &rec->stService;
        // The word is rebuilt from its base value first, because the programme mark here and the
        // video mark in ApplyStreams are only ORed in. Without the reset, a service that became
        // free would keep its old marks.
        svc->ui4VideoWord = kVideoWordReserved;
        if (FindTag(pmt->p_first_descriptor, 0x09)) svc->ui4VideoWord |= kCaOnProgramme;
        svc->ui2ProgNo = pmt->i_program_number;
        svc->ui1PmtVersion = pmt->i_version;
        svc->ui2PcrPid = pmt->i_pcr_pid;
        ClearTracks(rec);
        // Languages given for the whole programme go to track 0 as a default, which the first
        // audio stream overwrites if it has its own. This has to come after ClearTracks, which
        // would erase them, and before ApplyStreams.
        ParsePMTESDescriptors(pmt->p_first_descriptor, rec, &rec->astAudio[0]);
        ApplyStreams(pmt, rec);
        // The audio word is that of track 0, so conditional access on a later track alone does not
        // set the flag.
        bool scrambled = (svc->ui4VideoWord & (kCaOnVideo | kCaOnProgramme)) || (svc->ui4AudioWord & kCaOnAudio);
        if (scrambled) svc->ui1Flags62 |= kFlagScrambled;
        else svc->ui1Flags62 &= (u8)~kFlagScrambled;
    }
    ORXDVBPSI_DeletePMT(pmt);
}

// ---- NIT ----

// The private announcement of a software image (0xA1): raised to the database callback only
// for this box's identity and a newer version.
void CheckOtaAnnouncement(u32 instance, const dvbpsi_descriptor_t* d) {
    const u8* p = d->p_data;
    // The last field read is the two-byte version at offset 26, so 28 bytes cover all the reads
    // below.
    if (d->i_length < 28) {
        ORX_TRACE_ERR("announcement descriptor of %u bytes dropped\n", (unsigned)d->i_length);
        return;
    }
    if (Get16(p) != kOtaIdentifier || p[2] != 0x44 || gConfig.ui2Manufacturer != kOtaIdentifier ||
        Get16(p + 18) != gConfig.ui2SoftwareOui || Get16(p + 20) != gConfig.ui2Identity2 ||
        Get16(p + 22) != gConfig.ui2Identity3 || gConfig.ui2SoftwareVersion >= Get16(p + 26) || !gConfig.pfEvent)
        return;
    u16 word = Get16(p + 15);
    u32 type = word & 0x03;
    if (type != 1 && type != 2) return;
    u32 khz = 0;
    // Reads seven BCD digits starting at the high half of byte 4. The bytes 03 46 00 00 give the
    // digits 0346000, which is 346000.
    for (u32 digit = 0; digit < 7; ++digit) khz = khz * 10 + ((digit % 2 == 0) ? p[4 + digit / 2] >> 4 : p[4 + digit / 2] & 0x0F);
    u32 ks = 0;
    // Starts at digit 1, the low half of byte 11, and takes five digits. The bytes 00 68 75 give
    // 06875, which is 6875.
    for (u32 digit = 1; digit < 6; ++digit) ks = ks * 10 + ((digit % 2 == 0) ? p[11 + digit / 2] >> 4 : p[11 + digit / 2] & 0x0F);
    // Packs three values into one argument: byte 10 in bits 0 to 7, the type from bit 8 and the
    // upper 13 bits of the word from bit 16. With byte 10 at 5 and the word at 0x0FA1 the result
    // is 0x01F40105.
    u32 packed = p[10] | (type << 8) | ((u32)(word >> 3) << 16);
    gConfig.pfEvent(instance, ORXDB_EVENT_DOWNLOAD, khz, ks, packed, 0);
}

void ReadSatelliteDelivery(const dvbpsi_descriptor_t* d, ORXDB_TransponderInfo* tp) {
    const u8* p = d->p_data;
    if (d->i_length < 11) {
        ORX_TRACE_ERR("satellite delivery descriptor of %u bytes dropped\n", (unsigned)d->i_length);
        return;
    }
    // As the library's 0x43 decoder gives them: the BCD words of the descriptor.
    tp->ui4Frequency = ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
    // Seven BCD digits are joined and the low half of byte 10 is left out, as it holds the FEC
    // code. The bytes 02 75 00 03 give 0x0275000 and FEC 3. Both this and the frequency stay in
    // BCD, unlike the cable values.
    tp->ui4SymbolRate = ((u32)p[7] << 20) | ((u32)p[8] << 12) | ((u32)p[9] << 4) | (p[10] >> 4);
    tp->ui1Modulation = (u8)(p[6] & 0x03);
    tp->ui4Polarisation = (p[6] >> 5) & 0x03;
    tp->ui4Fec = p[10] & 0x0F;
    tp->ui4DeliverySystem = 0;
}

// Used for the network's own descriptors and for those of each transport stream. Fields whose
// descriptor is absent keep what the record already had, so a scratch record must start zeroed.
void DumpNITData(u32 instance, dvbpsi_descriptor_t* list, ORXDB_TransponderInfo* tp) {
    for (dvbpsi_descriptor_t* d = list; d; d = d->p_next) {
        switch (d->i_tag) {
        case 0x43: ReadSatelliteDelivery(d, tp); break;
        case 0x40:
            CopyName(tp->acNetworkName, ORXDB_NAME_LEN, d->p_data, d->i_length);
            // The same name is kept twice: the record's field may be full without a terminator,
            // while this global copy always has one.
            cp_si(gui1NWName, sizeof(gui1NWName), d->p_data, d->i_length);
            break;
        case 0x44: {
            const ORXDVBPSI_CableDelivDr* cable = ORXDVBPSI_DecodeCableDelivSysDr(d);
            if (!cable) break;
            tp->ui4Frequency = cable->ui4FrequencyKHz;
            tp->ui4SymbolRate = cable->ui4SymbolRateKS;
            tp->ui1Modulation = (u8)cable->ui4Modulation;
            // The value 2 marks cable and makes ORXDB_MapModulation use its cable table. The
            // satellite branch stores 0.
            tp->ui4DeliverySystem = 2;
            break;
        }
        case 0xA1: CheckOtaAnnouncement(instance, d); break;
        default: break;
        }
    }
}

// Expects a record with the codes as broadcast, since the mapping to the stored codes is done
// here.
ORXDB_NitTsEntry EntryFrom(const ORXDB_TransponderInfo* tp, u16 networkId) {
    ORXDB_NitTsEntry e = {};
    e.ui4Frequency = tp->ui4Frequency;
    e.ui4SymbolRate = tp->ui4SymbolRate;
    e.ui4Modulation = ORXDB_MapModulation(tp->ui1Modulation, tp->ui4DeliverySystem);
    e.ui4Polarisation = ORXDB_MapPolarisation(tp->ui4Polarisation);
    e.ui4Fec = ORXDB_MapFec(tp->ui4Fec);
    e.ui2TsId = tp->ui2TsId;
    e.ui2OrigNetworkId = tp->ui2OrigNetworkId;
    e.ui2NetworkId = networkId;
    e.ui4DeliverySystem = tp->ui4DeliverySystem;
    return e;
}

void UpdateNITData(u32 instance, dvbpsi_nit_t* nit) {
    Instance* inst = InstanceAt(instance);
    WorkingSet& set = inst->stActual;
    if (gConfig.ui1NetworkFilter != ORXDB_NETWORK_ANY && nit->i_network_id != gConfig.ui1NetworkFilter) {
        // The mark stays until ORXDB_ClearNitRejected is called, as an accepted NIT does not reset
        // it. A refused table also leaves the shared stream list as it was.
        inst->ui1NitRejected = 1;
        ORXDVBPSI_DeleteNIT(nit);
        return;
    }
    // Emptied before the test for a working set, so a failure there leaves no entries of an
    // earlier network visible.
    gui2NitTsCount = 0;
    if (!set.pstServices || !set.pstTp) {
        ORXPARSER_FAILED("ORXDB_UpdateNITData", "Bad Param");
        ORXDVBPSI_DeleteNIT(nit);
        return;
    }
    inst->ui1NitVersion = nit->i_version;
    set.pstTp->ui2NetworkId = nit->i_network_id;
    DumpNITData(instance, nit->p_first_descriptor, set.pstTp);
    u16 n = 0;
    // The first record tells which stream is being collected, through the id FillServices gave it.
    // The slot exists even in an empty set, and CreateSet leaves 0 in it.
    u16 collected = set.pstServices[0].ui2TsId;
    for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next) {
        ORXDB_TransponderInfo scratch = {};
        scratch.ui2TsId = ts->i_ts_id;
        scratch.ui2OrigNetworkId = ts->i_orig_network_id;
        DumpNITData(instance, ts->p_first_descriptor, &scratch);
        if (ts->i_ts_id != collected) {
            // Another stream is listed only if it has a frequency, since an entry without one
            // could not be tuned. The collected stream is listed in any case while there is room.
            if (n < ORXDB_NIT_TS_MAX && scratch.ui4Frequency) astNitTsList[n++] = EntryFrom(&scratch, nit->i_network_id);
            continue;
        }
        ORXDB_TransponderInfo* tp = set.pstTp;
        tp->ui2TsId = ts->i_ts_id;
        tp->ui2OrigNetworkId = ts->i_orig_network_id;
        DumpNITData(instance, ts->p_first_descriptor, tp);
        if (n < ORXDB_NIT_TS_MAX) {
            // The entry is built from the broadcast codes and the mapped ones are then written
            // back to the record. Mapping twice would change the values: cable modulation 3
            // becomes 7, and 7 is outside the table and would become 9.
            const ORXDB_NitTsEntry& e = astNitTsList[n++] = EntryFrom(tp, nit->i_network_id);
            tp->ui1Modulation = (u8)e.ui4Modulation;
            tp->ui4SymbolRate = e.ui4SymbolRate;
            tp->ui4Polarisation = e.ui4Polarisation;
            tp->ui4Fec = e.ui4Fec;
        }
    }
    // Published only after the loop, so the count covers entries that are completely written.
    gui2NitTsCount = n;
    ORXDVBPSI_DeleteNIT(nit);
}

// ---- section headers ----

bool ParseHeader(const u8* section, u32 size, ORXDB_SectionHeader* h) {
    if (!section || !h || size < 8) return false;
    u32 length = ((u32)(section[1] & 0x0F) << 8) | section[2];
    // The length counts the bytes after the third: at least 5 of header and 4 of CRC, hence 9. A
    // length of 13 needs 16 bytes in the buffer and puts the payload at offset 8 and the CRC at
    // offset 12.
    if (length < 9 || 3 + length > size) return false;
    h->ui1TableId = section[0];
    h->ui1SyntaxIndicator = section[1] >> 7;
    h->ui2SectionLength = (u16)length;
    h->ui2Extension = Get16(section + 3);
    h->ui1Version = (u8)((section[5] >> 1) & 0x1F);
    h->ui1CurrentNext = section[5] & 0x01;
    h->ui1SectionNumber = section[6];
    h->ui1LastSectionNumber = section[7];
    // These three pointers refer to the caller's buffer, so the header is valid only as long as
    // that buffer.
    h->pu1Section = section;
    h->pu1Payload = section + 8;
    h->pu1Crc = section + 3 + length - 4;
    return true;
}

u32 SizeOf(const ORXDVBPSI_SectionList* list, u32 i) {
    const u8* s = list->ppu1Sections[i];
    if (!s) return 0;
    // Without a size array the section's own length field gives the size, including the 3 bytes
    // before the counted part.
    return list->pui4Sizes ? list->pui4Sizes[i] : 3u + (((u32)(s[1] & 0x0F) << 8) | s[2]);
}

bool HasSections(const ORXDVBPSI_SectionList* list) {
    // The first section has to be present because CheckFirstHeader reads it. Later entries may be
    // null and are handled in the loops.
    return list && list->ui4Count && list->ppu1Sections && list->ppu1Sections[0];
}

// The first section's header with one of the table ids; traces and gives the entry's result.
int CheckFirstHeader(const ORXDVBPSI_SectionList* list, u8 idA, u8 idB, const char* headerName, const char* entry,
                     bool trace) {
    ORXDB_SectionHeader h;
    if (!ParseHeader(list->ppu1Sections[0], SizeOf(list, 0), &h)) {
        if (trace) ORXPARSER_FAILED(entry, "Header Parser");
        return ORX_BAD_PARAM;
    }
    if (h.ui1TableId != idA && h.ui1TableId != idB) {
        if (trace) {
            ORXPARSER_FAILED(headerName, "Invalid table id");
            ORXPARSER_FAILED(entry, "Header Parser");
        }
        return ORX_BAD_PARAM;
    }
    return ORX_OK;
}

// The common start of every entry: sections there (3) and a known instance (2).
int EntryReady(u32 instance, const ORXDVBPSI_SectionList* sections, const char* entry) {
    if (!HasSections(sections)) {
        ORXPARSER_FAILED(entry, "Bad Param");
        return ORX_NO_SLOT;
    }
    if (!InstanceAt(instance)) {
        ORXPARSER_FAILED(entry, "Bad Param");
        return ORX_BAD_PARAM;
    }
    return ORX_OK;
}

}  // namespace

extern "C" {

void ORXDB_SetParserConfig(const ORXDB_ParserConfig* config) {
    // The structure is copied, so later changes to the caller's copy have no effect until it is
    // set again.
    if (config) gConfig = *config;
}

void ORXDB_GetParserConfig(ORXDB_ParserConfig* config) {
    if (config) *config = gConfig;
}

int ORXDB_CreateMemoryForRAMServiceStruct(u32 instance, u32 count) {
    Instance* inst = InstanceAt(instance);
    return inst ? CreateSet(inst->stActual, count) : ORX_BAD_PARAM;
}

// The NIT version and the rejected mark are left alone; they have their own reset functions.
void ORXDB_FreeRAMServiceStruct(u32 instance) {
    Instance* inst = InstanceAt(instance);
    if (!inst) return;
    FreeSet(inst->stActual);
    FreeSet(inst->stSdtOther);
    inst->ui2SdtOtherTp = ORX_NO_INDEX16;
    inst->ui1SdtParsed = 0;
}

// Gives the live array, not a copy. It is valid until the set is freed or rebuilt, which each SDT
// for the current stream does.
ORXDB_RamServiceStruct* ORXDB_GetRamServiceStruct(u32 instance) {
    return InstanceAt(instance) ? gInstances[instance].stActual.pstServices : nullptr;
}
ORXDB_TransponderInfo* ORXDB_GetTranspStruct(u32 instance) {
    return InstanceAt(instance) ? gInstances[instance].stActual.pstTp : nullptr;
}
ORXDB_RamServiceStruct* ORXDB_GetRamSDTServiceStruct(u32 instance) {
    return InstanceAt(instance) ? gInstances[instance].stSdtOther.pstServices : nullptr;
}
ORXDB_TransponderInfo* ORXDB_GetTranspForSDTStruct(u32 instance) {
    return InstanceAt(instance) ? gInstances[instance].stSdtOther.pstTp : nullptr;
}
u16 ORXDB_GetSDTOtherTpIndex(u32 instance) {
    return InstanceAt(instance) ? gInstances[instance].ui2SdtOtherTp : ORX_NO_INDEX16;
}
u8 ORXDB_IsSDTParsed(u32 instance) { return InstanceAt(instance) ? gInstances[instance].ui1SdtParsed : 0; }
u8 ORXDBMGR_GetCurrentNitVersion(u32 instance) {
    return InstanceAt(instance) ? gInstances[instance].ui1NitVersion : ORX_NO_INDEX8;
}
u8 ORXDB_GetNitRejected(u32 instance) { return InstanceAt(instance) ? gInstances[instance].ui1NitRejected : 0; }
void ORXDB_ResetNitVersion(u32 instance) {
    if (InstanceAt(instance)) gInstances[instance].ui1NitVersion = ORX_NO_INDEX8;
}
void ORXDB_ClearNitRejected(u32 instance) {
    if (InstanceAt(instance)) gInstances[instance].ui1NitRejected = 0;
}

void ORXDB_SetDefaultValuesForPMTNotAvailableServices(u32 instance, u16 n) {
    Instance* inst = InstanceAt(instance);
    if (!inst || n >= RecordCount(inst->stActual)) return;
    ORXDB_ServiceInfo* svc = &inst->stActual.pstServices[n].stService;
    svc->ui2PcrPid = ORXDB_NO_PID;
    svc->ui2VideoPid = ORXDB_NO_PID;
    svc->ui4VideoWord = kVideoWordReserved;
    // The conditional-access mark of the audio is kept while its PID is replaced by none. The
    // video word is reset completely and loses both of its marks.
    svc->ui4AudioWord = (svc->ui4AudioWord & kCaOnAudio) | ORXDB_NO_PID | kAudioWordReserved;
}

int ORXDB_ParsePATData(u32 instance, const ORXDVBPSI_SectionList* sections) {
    int rc = EntryReady(instance, sections, "ORXDB_ParsePATData");
    if (rc != ORX_OK) return rc;
    rc = CheckFirstHeader(sections, 0x00, 0x00, "Parse_PatSecHdr", "ORXDB_ParsePATData", true);
    if (rc != ORX_OK) return rc;
    dvbpsi_pat_t* pat = ORXDVBPSI_DecodePAT(sections);
    if (!pat) return ORX_FAIL;
    Instance* inst = InstanceAt(instance);
    // A set is made only when there is none, so the records an SDT has filled are kept for the PAT
    // to complete. The set made here is blank, but it gives the NIT step a transponder record to
    // fill.
    if (!inst->stActual.pstServices && !inst->stActual.pstTp &&
        CreateSet(inst->stActual, CountProgrammes(pat)) != ORX_OK) {
        ORXPARSER_FAILED("ORXDB_ParsePATData", "Mem Not Avail");
        ORXDVBPSI_DeletePAT(pat);
        return ORX_NO_MEMORY;
    }
    UpdatePATData(instance, pat);
    return ORX_OK;
}

int ORXDB_ParsePMTData(u32 instance, const ORXDVBPSI_SectionList* sections) {
    int rc = EntryReady(instance, sections, "ORXDB_ParsePMTData");
    if (rc != ORX_OK) return rc;
    rc = CheckFirstHeader(sections, 0x02, 0x02, "Parse_PmtSecHdr", "ORXDB_ParsePMTData", false);
    if (rc != ORX_OK) return rc;
    dvbpsi_pmt_t* pmt = ORXDVBPSI_DecodePMT(sections);
    if (!pmt) return ORX_FAIL;
    UpdatePMTData(instance, pmt);
    return ORX_OK;
}

int ORXDB_ParseSDTData(u32 instance, const ORXDVBPSI_SectionList* sections) {
    int rc = EntryReady(instance, sections, "ORXDB_ParseSDTData");
    if (rc != ORX_OK) return rc;
    rc = CheckFirstHeader(sections, 0x42, 0x46, "Parse_SdtSecHdr", "ORXDB_ParseSDTData", true);
    if (rc != ORX_OK) return rc;
    dvbpsi_sdt_t* sdt = ORXDVBPSI_DecodeSDT(sections);
    if (!sdt) return ORX_FAIL;
    // Table id 0x42 describes the stream being received and 0x46 another one, and each has its own
    // working set.
    if (sdt->i_table_id == 0x42) UpdateSDTData(instance, sdt);
    else UpdateSDTOtherData(instance, sdt);
    return ORX_OK;
}

int ORXDB_ParseNITData(u32 instance, const ORXDVBPSI_SectionList* sections) {
    int rc = EntryReady(instance, sections, "ORXDB_ParseNITData");
    if (rc != ORX_OK) return rc;
    u32 count = sections->ui4Count < kMaxNitSections ? sections->ui4Count : kMaxNitSections;
    for (u32 i = 0; i < count; ++i) {
        ORXDB_SectionHeader h;
        if (!sections->ppu1Sections[i]) continue;
        // One bad section refuses the whole list before anything is decoded, so the records and
        // the stream list stay unchanged. Missing sections are skipped here.
        if (Parse_NitSecHdr(sections->ppu1Sections[i], SizeOf(sections, i), &h) != ORX_OK) {
            ORXPARSER_FAILED("ORXDB_ParseNITData", "Header Parser");
            return ORX_BAD_PARAM;
        }
    }
    // The decoder gets the same limited count that was checked, so it is not given a section whose
    // header was not looked at.
    ORXDVBPSI_SectionList bounded = {count, sections->ppu1Sections, sections->pui4Sizes};
    dvbpsi_nit_t* nit = ORXDVBPSI_DecodeNIT(&bounded);
    if (!nit) return ORX_FAIL;
    UpdateNITData(instance, nit);
    return ORX_OK;
}

int ORXDB_ParseEITPfSections(const ORXDVBPSI_SectionList* sections, ORXDVBPSI_PfEitDecoder* decoder) {
    if (!HasSections(sections) || !decoder) {
        ORXPARSER_FAILED("ORXDB_ParseEITPfSections", "Bad Param");
        return ORX_NO_SLOT;
    }
    bool any = false;
    for (u32 i = 0; i < sections->ui4Count; ++i) {
        if (!sections->ppu1Sections[i]) continue;
        dvbpsi_psi_section_t* s = ORXDVBPSI_NewSection(sections->ppu1Sections[i], SizeOf(sections, i));
        if (!s) continue;
        // The range covers present/following and schedule tables, for this stream and for others.
        // Sections with another id are passed over without an error, and the result is ORX_FAIL
        // only if none qualified.
        if (s->i_table_id >= 0x4E && s->i_table_id <= 0x6F) {
            ORXDVBPSI_GatherPfEITSections(decoder, s);
            any = true;
        }
        dvbpsi_DeletePSISections(s);
    }
    return any ? ORX_OK : ORX_FAIL;
}

int Parse_PatSecHdr(const u8* section, u32 size, ORXDB_SectionHeader* header, u16* tsId) {
    if (!tsId || !ParseHeader(section, size, header)) {
        ORXPARSER_FAILED("Parse_PatSecHdr", "Bad Param");
        return ORX_NO_SLOT;
    }
    // The header is already filled in at this point, but the stream id is written only for a real
    // PAT.
    if (header->ui1TableId != 0x00) {
        ORXPARSER_FAILED("Parse_PatSecHdr", "Invalid table id");
        return ORX_FAIL;
    }
    *tsId = header->ui2Extension;
    return ORX_OK;
}

int Parse_NitSecHdr(const u8* section, u32 size, ORXDB_SectionHeader* header) {
    if (!ParseHeader(section, size, header)) {
        ORXPARSER_FAILED("Parse_NitSecHdr", "Bad Param");
        return ORX_NO_SLOT;
    }
    if (header->ui1TableId != 0x40 && header->ui1TableId != 0x41) {
        ORXPARSER_FAILED("Parse_NitSecHdr", "Invalid table id");
        return ORX_FAIL;
    }
    return ORX_OK;
}

// Checks the form of the header only, so the caller has to look at the table id itself.
int Parse_EITSecHdr(const u8* section, u32 size, ORXDB_SectionHeader* header) {
    if (!ParseHeader(section, size, header)) {
        ORXPARSER_FAILED("Parse_EITSecHdr", "Bad Param");
        return ORX_NO_SLOT;
    }
    return ORX_OK;
}

u16 ORXDB_GetTotalTsFromNIT(void) { return gui2NitTsCount; }
void ORXDB_ResetTotalNIT(void) { gui2NitTsCount = 0; }

int ORXDB_GetNITData(u16 n, ORXDB_NitTsEntry* out) {
    // The limit is the count of the last accepted NIT, not the array size, so entries left from a
    // longer earlier list cannot be read.
    if (!out || n >= gui2NitTsCount) return ORX_BAD_PARAM;
    *out = astNitTsList[n];
    return ORX_OK;
}

u32 ORXDB_MapFec(u32 dvbFec) {
    static const u8 kFec[] = {0, 2, 3, 4, 6, 8, 9, 13, 5, 14};
    // The size in bytes equals the number of entries because the elements are single bytes. Code 3
    // gives 4, and a code of 10 or more gives 0.
    return dvbFec < sizeof(kFec) ? kFec[dvbFec] : 0;
}

u32 ORXDB_MapModulation(u32 dvbModulation, u32 deliverySystem) {
    static const u8 kCable[] = {0, 5, 6, 7, 8, 9};
    static const u8 kSatellite[] = {5, 1, 1};
    // Unknown codes get a fixed fallback, 9 for cable and 1 for everything else. The same code 1
    // gives 5 for cable and 1 otherwise.
    if (deliverySystem == 2) return dvbModulation < sizeof(kCable) ? kCable[dvbModulation] : 9;
    return dvbModulation < sizeof(kSatellite) ? kSatellite[dvbModulation] : 1;
}

u32 ORXDB_MapPolarisation(u32 dvbPolarisation) {
    static const u8 kPolarisation[] = {2, 3};
    // Codes 0 and 1 give 2 and 3; the other two values of the two-bit field give 0.
    return dvbPolarisation < sizeof(kPolarisation) ? kPolarisation[dvbPolarisation] : 0;
}

u32 si_time(u32 bcd) { return ORXSI_BcdSeconds(bcd); }

u32 si_date(u64 startTime) { return ORXSI_UtcTimeSeconds(startTime); }

u32 ORXDB_TextSelectorLength(const u8* text, u32 length) {
    if (!text || length == 0 || text[0] >= 0x20) return 0;
    u32 skip = text[0] == 0x10 ? 3 : text[0] == 0x1F ? 2 : 1;
    // The limit covers a text cut inside its selector: 0x10 with a length of 2 skips 2 bytes,
    // which leaves an empty text.
    return skip > length ? length : skip;
}

void ORXPARSER_TraceFailed(int line, const char* function, const char* reason) {
    TRACE_Print("ORXPARSER %d> Failed:[%s], R:[%s]\n", line, function, reason);
}

// Unlike CopyName, this always ends the text with a zero and so keeps at most size - 1 characters.
// The rest of the buffer is not cleared, and a null text gives an empty string.
void cp_si(char* out, u32 size, const u8* text, u32 length) {
    if (!out || size == 0) return;
    if (!text) length = 0;
    SkipSelector(text, length);
    u32 n = length < size - 1 ? length : size - 1;
    if (n) memcpy(out, text, n);
    out[n] = 0;
}

}  // extern "C"
