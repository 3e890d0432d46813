// orxsi's decoded view: the tables gathered from a stream go through the database's own
// parsers (SDT, PAT, PMT, NIT, BAT, the time tables and the EIT store), configured as the
// box's start-up configures them, and what the box keeps is printed beside what the tables
// say: the network, the services per transport stream with the channel number the box stores
// and the NIT's numbers, the services the box does not keep and why, bouquets, time and
// events. Runs in one thread after the collection; the box's records are instance 0's.
#ifndef ORX_TOOLS_SI_VIEW_H
#define ORX_TOOLS_SI_VIEW_H

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/bouquets.h"
#include "db/db_manager.h"
#include "db/event_store.h"
#include "db/service_lists.h"
#include "db/si_parse.h"
#include "si/time_manager.h"
#include "tools/si_network_view.h"
#include "tools/si_tables.h"

// The library's descriptor decoders need its core headers, which the lines above bring.
#include <dvbpsi/dr_0a.h>

namespace orxsi {

// The database as the box's start-up sets it up (parsers, EIT store, bouquet tables), without
// its tasks. True when it is ready.
inline bool InitDatabase() {
    ORXDB_InitParams params = ORXDB_BuildInitParams(nullptr, nullptr, nullptr);
    return ORXDBMGR_Init(&params) == 0;
}

// Runs the box's parsers over the stream's tables in the order of its collection: SDT
// actual, PAT, each PMT, then the NIT. The records are instance 0's working records.
inline void ParseAsTheBox(const Stream& s) {
    SectionList sdt(s.sdt), pat(s.pat), nit(s.nit);
    if (sdt.list.ui4Count) ORXDB_ParseSDTData(0, &sdt.list);
    if (pat.list.ui4Count) ORXDB_ParsePATData(0, &pat.list);
    for (const auto& pmt : s.pmts) {
        SectionList sections(pmt.second);
        if (sections.list.ui4Count) ORXDB_ParsePMTData(0, &sections.list);
    }
    if (nit.list.ui4Count) ORXDB_ParseNITData(0, &nit.list);
}

// The box's working records of the services it keeps.
inline std::vector<const ORXDB_RamServiceStruct*> KeptServices() {
    std::vector<const ORXDB_RamServiceStruct*> kept;
    const ORXDB_RamServiceStruct* recs = ORXDB_GetRamServiceStruct(0);
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(0);
    for (u16 i = 0; recs && tp && i < tp->ui2StoredServices; ++i) {
        if (recs[i].stService.ui2ProgNo != 0) kept.push_back(&recs[i]);
    }
    return kept;
}

inline void PrintStreams(FILE* out, const Table& pmt) {
    SectionList sections(pmt);
    dvbpsi_pmt_t* decoded = sections.list.ui4Count ? ORXDVBPSI_DecodePMT(&sections.list) : nullptr;
    if (!decoded) return;
    for (const dvbpsi_pmt_es_t* es = decoded->p_first_es; es; es = es->p_next) {
        std::string lang = "-";
        for (dvbpsi_descriptor_t* d = es->p_first_descriptor; d; d = d->p_next) {
            dvbpsi_iso639_dr_t* dr = d->i_tag == 0x0A ? dvbpsi_DecodeISO639Dr(d) : nullptr;
            if (dr && dr->i_code_count) lang = Printable((const char*)dr->code[0].iso_639_code, 3);
        }
        fprintf(out, "  stream type 0x%02x pid %s lang %s\n", (unsigned)es->i_type, Pid(es->i_pid).c_str(), lang.c_str());
    }
    ORXDVBPSI_DeletePMT(decoded);
}

inline void PrintAudioTracks(FILE* out, const ORXDB_RamServiceStruct& rec) {
    for (unsigned t = 0; t < rec.ui1AudioCount && t < 10; ++t) {
        const ORXDB_RamAudioTrack& a = rec.astAudio[t];
        std::string lang = a.ui1LanguageCount ? Printable(a.astLanguages[0].acCode, 3) : "-";
        fprintf(out, "  audio %u pid %s type 0x%02x lang %s%s\n", t + 1, Pid(a.ui4PidWord & 0x1FFF).c_str(),
                (unsigned)a.ui2StreamType, lang.c_str(), t == rec.stService.ui1AudioIndex ? " (selected)" : "");
    }
}

// A calendar of the time manager (C library fields) as "YYYY-MM-DD hh:mm:ss".
inline std::string Clock(const ORXTOTMGR_Calendar& c) {
    char text[40];
    snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", c.i4Year + 1900, c.i4Month + 1, c.i4Day, c.i4Hour,
             c.i4Minute, c.i4Second);
    return text;
}

inline std::string LocalTime(u32 seconds) {
    ORXTOTMGR_Calendar c = {};
    return ORXTOTMGR_TimeInterval2Calendar((i32)seconds, &c) == 0 ? Clock(c) : "?";
}

inline void PrintEvent(FILE* out, const char* which, const ORXEIT_EventSlot& e) {
    fprintf(out, "  %s %s local, %u min, event %u \"%s\"\n", which, LocalTime(e.ui4Start).c_str(),
            (unsigned)((e.ui4End - e.ui4Start) / 60), (unsigned)e.ui2EventId, Field(e.acName, ORXEIT_NAME_LEN).c_str());
}

// Section identity for counting a carousel's repetitions once: table id, service, transport
// stream, network and section number (the version is left out: the last one seen counts).
inline bool SameEitSection(const Section& a, const Section& b) {
    return a.size() >= 14 && b.size() >= 14 && a[0] == b[0] && memcmp(&a[3], &b[3], 2) == 0 && a[6] == b[6] &&
           memcmp(&a[8], &b[8], 4) == 0;
}

inline bool IsEitOf(const Section& s, uint16_t tsId, uint16_t serviceId) {
    return s.size() >= 14 && ExtensionOf(s) == serviceId && ((s[8] << 8) | s[9]) == tsId;
}

// The present and following events of kept service n as the box's EIT store takes them.
inline void PrintPresentFollowing(FILE* out, const Stream& s, u16 n, uint16_t tsId, uint16_t serviceId) {
    for (const Section& sec : s.eitPf) {
        if (sec[0] != 0x4E || !IsEitOf(sec, tsId, serviceId)) continue;
        const u8* one = sec.data();
        u32 size = (u32)sec.size();
        ORXDVBPSI_SectionList list = {1, &one, &size};
        ORXDB_ParseEITData(0, &list, n, 1);
    }
    const ORXEIT_ServiceEpg* epg = ORXEIT_GetServiceEpg(n);
    if (epg && epg->ui1PresentValid) PrintEvent(out, "present", epg->stPresent);
    if (epg && epg->ui1FollowingValid) PrintEvent(out, "following", epg->stFollowing);
}

// Events of the distinct schedule sections of one service (all services when serviceId < 0).
inline unsigned ScheduleEvents(const Stream& s, int tsId, int serviceId) {
    std::vector<const Section*> distinct;
    for (const Section& sec : s.eitSchedule) {
        if (serviceId >= 0 && !IsEitOf(sec, (uint16_t)tsId, (uint16_t)serviceId)) continue;
        bool seen = false;
        for (const Section*& d : distinct) {
            if (SameEitSection(*d, sec)) seen = true;
        }
        if (!seen) distinct.push_back(&sec);
    }
    unsigned events = 0;
    for (const Section* sec : distinct) {
        const Table one = {*sec};
        SectionList list(one);
        ORXDVBPSI_Eit* eit = ORXDVBPSI_DecodeEIT(&list.list);
        for (const ORXDVBPSI_EitEvent* e = eit ? eit->p_first_event : nullptr; e; e = e->p_next) ++events;
        ORXDVBPSI_DeleteEIT(eit);
    }
    return events;
}

inline const SdtService* FindService(const SdtTable& sdt, uint16_t id) {
    for (const SdtService& svc : sdt.services) {
        if (svc.id == id) return &svc;
    }
    return nullptr;
}

inline void PrintService(FILE* out, const Stream& s, const SdtTable& sdt, const LcnMap& lcns, u16 n,
                         const ORXDB_RamServiceStruct& rec) {
    const ORXDB_ServiceInfo& svc = rec.stService;
    const SdtService* from = FindService(sdt, svc.ui2ProgNo);
    auto lcn = lcns.find({sdt.tsId, svc.ui2ProgNo});
    std::string channel = (svc.ui2Lcn & ORXDB_LCN_FROM_NETWORK) ? std::to_string(svc.ui2Lcn & ORXDB_LCN_MASK) : "-";
    fprintf(out, "service %u type 0x%02x %s channel %s (nit %s) pmt %s pcr %s scrambled %s name \"%s\" provider \"%s\"\n",
            (unsigned)svc.ui2ProgNo, from ? (unsigned)from->type : 0u, svc.ui1ServiceClass == 0 ? "tv" : "radio",
            channel.c_str(), lcn == lcns.end() ? "-" : lcn->second.c_str(), Pid(svc.ui2PmtPid).c_str(),
            Pid(svc.ui2PcrPid).c_str(), (svc.ui1Flags62 & 0x40) ? "yes" : "no", Field(svc.acName, ORXDB_NAME_LEN).c_str(),
            from ? from->provider.c_str() : "");
    auto pmt = s.pmts.find(svc.ui2ProgNo);
    if (pmt != s.pmts.end()) PrintStreams(out, pmt->second);
    PrintAudioTracks(out, rec);
    PrintPresentFollowing(out, s, n, sdt.tsId, svc.ui2ProgNo);
    fprintf(out, "  schedule events %u\n", ScheduleEvents(s, sdt.tsId, svc.ui2ProgNo));
}

inline const char* ReasonNotKept(const SdtService& svc) {
    if (svc.type < 0) return "no service descriptor";
    if (svc.name.empty()) return "no name";
    return "a type the box skips";
}

inline void PrintNotKept(FILE* out, const Stream& s, const SdtTable& sdt,
                         const std::vector<const ORXDB_RamServiceStruct*>& kept) {
    auto isKept = [&kept](uint16_t id) {
        for (const ORXDB_RamServiceStruct* r : kept) {
            if (r->stService.ui2ProgNo == id) return true;
        }
        return false;
    };
    for (const SdtService& svc : sdt.services) {
        if (isKept(svc.id)) continue;
        fprintf(out, "not kept: service %u type 0x%02x name \"%s\": %s\n", (unsigned)svc.id, (unsigned)(svc.type & 0xFF),
                svc.name.c_str(), ReasonNotKept(svc));
    }
    for (const auto& p : s.pmtPids) {
        if (sdt.present && !FindService(sdt, p.first)) {
            fprintf(out, "not kept: programme %u pmt %s: not in the SDT\n", (unsigned)p.first, Pid(p.second).c_str());
        }
    }
    for (const Table& t : s.sdtOthers) {
        SdtTable other = ReadSdt(t);
        for (const SdtService& svc : other.services) {
            fprintf(out, "not kept: transport stream %u service %u type 0x%02x name \"%s\": another transport stream\n",
                    (unsigned)other.tsId, (unsigned)svc.id, (unsigned)(svc.type & 0xFF), svc.name.c_str());
        }
    }
}

inline void PrintServices(FILE* out, const Stream& s, const LcnMap& lcns) {
    SdtTable sdt = ReadSdt(s.sdt);
    std::vector<const ORXDB_RamServiceStruct*> kept = KeptServices();
    if (sdt.present) {
        fprintf(out, "transport stream %u onid 0x%04x (SDT actual version %u, PAT %s, %zu PMTs): %zu services kept\n",
                (unsigned)sdt.tsId, (unsigned)sdt.onId, (unsigned)sdt.version, s.pat.empty() ? "absent" : "present",
                s.pmts.size(), kept.size());
    } else {
        fprintf(out, "transport stream: no whole SDT actual, no service kept\n");
    }
    for (u16 n = 0; sdt.present && n < kept.size(); ++n) PrintService(out, s, sdt, lcns, n, *kept[n]);
    PrintNotKept(out, s, sdt, kept);
}

inline void PrintBouquets(FILE* out, const Stream& s) {
    for (const Table& t : s.bats) {
        SectionList sections(t);
        if (sections.list.ui4Count) ORXDB_ParseBATData(0, &sections.list);
    }
    for (u32 slot = 0; pastBatInfo && slot < ORXDB_GetBATCapacity(); ++slot) {
        const ORXDB_BouquetInfo& b = pastBatInfo[slot];
        if (b.ui2BouquetId == 0) continue;
        fprintf(out, "bouquet 0x%04x \"%s\": %u services\n", (unsigned)b.ui2BouquetId,
                Field(b.acName, ORXDB_BAT_NAME_LEN).c_str(),
                (unsigned)b.ui2ServiceCount);
        for (const ORXDB_BouquetService* m = b.pstServices; m; m = m->pstNext) {
            fprintf(out, "  member onid 0x%04x ts %u service %u lcn %u\n", (unsigned)m->ui2OrigNetworkId,
                    (unsigned)m->ui2TsId, (unsigned)m->ui2ServiceId, (unsigned)m->ui2Lcn);
        }
    }
}

inline std::string UtcTime(const u8* field) {
    ORXTOTMGR_Calendar c = {};
    return ORXDB_ParseDateTime(field, &c) == 0 ? Clock(c) + " UTC" : "?";
}

inline void PrintTime(FILE* out, const Stream& s) {
    if (!s.tdts.empty()) {
        fprintf(out, "time TDT %s, %zu distinct, the last %s\n", UtcTime(&s.tdts.begin()->at(3)).c_str(), s.tdts.size(),
                UtcTime(&s.tdts.rbegin()->at(3)).c_str());
    }
    for (const Section& tot : s.tots) {
        u8* one = const_cast<u8*>(tot.data());
        ORXTABLE_SectionArray array = {1, &one};
        ORXTOTMGR_Instance inst = {};
        if (ORXDB_ParseTotData(&inst, &array) != 0) continue;
        fprintf(out, "time TOT %s", UtcTime(&tot[3]).c_str());
        for (u32 i = 0; i < inst.ui4OffsetEntries && i < ORXTOTMGR_OFFSET_ENTRIES; ++i) {
            const ORXTOTMGR_OffsetEntry& e = inst.astOffsets[i];
            int minutes = e.i4Offset / 60;
            fprintf(out, " offset %s region %u %c%02d:%02d", Printable(e.acCountry, 3).c_str(), (unsigned)e.ui1Region,
                    minutes < 0 ? '-' : '+',
                    abs(minutes) / 60, abs(minutes) % 60);
        }
        fprintf(out, "\n");
        break;
    }
}

// The whole view; false when the stream held no SI table at all.
inline bool PrintView(FILE* out, const Stream& s) {
    ParseAsTheBox(s);
    LcnMap lcns;
    PrintNit(out, s.nit, "NIT actual", &lcns);
    for (const Table& t : s.nitOthers) PrintNit(out, t, "NIT other", &lcns);
    PrintServices(out, s, lcns);
    PrintBouquets(out, s);
    PrintTime(out, s);
    fprintf(out, "schedule events %u in %zu sections\n", ScheduleEvents(s, -1, -1), s.eitSchedule.size());
    return !(s.pat.empty() && s.sdt.empty() && s.nit.empty() && s.tdts.empty() && s.tots.empty() && s.eitPf.empty() &&
             s.eitSchedule.empty() && s.bats.empty() && s.sdtOthers.empty() && s.nitOthers.empty());
}

}  // namespace orxsi

#endif
