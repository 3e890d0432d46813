// The SI tables of a transport stream file, gathered by the box's section-table manager in
// two passes over the file: the first takes the PAT, the SDT and the NIT of the stream, the
// time tables and the EIT sections, and finds which bouquets, other transport streams and
// other networks the file carries; the second takes each of those tables and every PMT the
// PAT names. A table that the file does not hold whole is absent.
#ifndef ORX_TOOLS_SI_TABLES_H
#define ORX_TOOLS_SI_TABLES_H

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "si/dvbpsi_additions.h"
#include "tools/si_collect.h"

namespace orxsi {

struct Stream {
    Table pat, sdt, nit;
    std::map<uint16_t, uint16_t> pmtPids;   // programme number -> PMT PID, from the PAT
    std::map<uint16_t, Table> pmts;         // by programme number
    std::vector<Table> bats, sdtOthers, nitOthers;
    std::set<Section> tdts, tots, eitPf, eitSchedule;
};

// The pointers and sizes of a table's sections for the parsers; lives as long as the table.
struct SectionList {
    explicit SectionList(const Table& table) {
        for (const Section& s : table) {
            if (s.empty()) continue;
            pointers.push_back(s.data());
            sizes.push_back((u32)s.size());
        }
        list = {(u32)pointers.size(), pointers.data(), sizes.data()};
    }
    std::vector<const u8*> pointers;
    std::vector<u32> sizes;
    ORXDVBPSI_SectionList list;
};

inline uint16_t ExtensionOf(const Section& s) { return (uint16_t)((s[3] << 8) | s[4]); }

inline std::set<uint16_t> Extensions(const std::set<Section>& sections) {
    std::set<uint16_t> ids;
    for (const Section& s : sections) {
        if (s.size() >= 8) ids.insert(ExtensionOf(s));
    }
    return ids;
}

inline Table FirstTable(const Received& r) { return r.tables.empty() ? Table() : r.tables.front(); }

// The programmes of the PAT and their PMT PIDs (programme 0, the NIT's PID, left out).
inline std::map<uint16_t, uint16_t> ProgrammesOf(const Table& pat) {
    std::map<uint16_t, uint16_t> pids;
    SectionList sections(pat);
    dvbpsi_pat_t* decoded = sections.list.ui4Count ? ORXDVBPSI_DecodePAT(&sections.list) : nullptr;
    if (!decoded) return pids;
    for (const dvbpsi_pat_program_t* p = decoded->p_first_program; p; p = p->p_next) {
        if (p->i_number != 0) pids[p->i_number] = p->i_pid;
    }
    ORXDVBPSI_DeletePAT(decoded);
    return pids;
}

enum FirstPassSlot { kPat, kSdt, kNit, kBatAny, kSdtOtherAny, kNitOtherAny, kTdt, kTot, kEitPf, kEitActual, kEitOther };

inline bool FirstPass(Collector& collector, const std::vector<uint8_t>& packets, Stream* s,
                      std::set<uint16_t> (&found)[3]) {
    std::vector<Want> wants = {WholeTable(ORXTABLE_PAT),         WholeTable(ORXTABLE_SDT_ACTUAL),
                               WholeTable(ORXTABLE_NIT_ACTUAL),  EverySection(ORXTABLE_BAT),
                               EverySection(ORXTABLE_SDT_OTHER), EverySection(ORXTABLE_NIT_OTHER),
                               EverySection(ORXTABLE_TDT),       EverySection(ORXTABLE_TOT),
                               EverySection(ORXTABLE_EIT, 0x40), EverySection(ORXTABLE_EIT, 0x170),
                               EverySection(ORXTABLE_EIT, 0x180)};
    std::vector<Received> r;
    bool ok = collector.Pass(wants, packets, &r);
    if (r.size() <= kEitOther) return false;
    s->pat = FirstTable(r[kPat]);
    s->sdt = FirstTable(r[kSdt]);
    s->nit = FirstTable(r[kNit]);
    found[0] = Extensions(r[kBatAny].sections);
    found[1] = Extensions(r[kSdtOtherAny].sections);
    found[2] = Extensions(r[kNitOtherAny].sections);
    s->tdts = r[kTdt].sections;
    s->tots = r[kTot].sections;
    s->eitPf = r[kEitPf].sections;
    s->eitSchedule = r[kEitActual].sections;
    s->eitSchedule.insert(r[kEitOther].sections.begin(), r[kEitOther].sections.end());
    s->pmtPids = ProgrammesOf(s->pat);
    return ok;
}

// Whole tables by extension; at most kBatch requests a pass, so the demux keeps filters free.
inline bool SecondPasses(Collector& collector, const std::vector<uint8_t>& packets, Stream* s,
                         const std::set<uint16_t> (&found)[3]) {
    const size_t kBatch = 40;
    std::vector<Want> wants;
    for (const auto& p : s->pmtPids) wants.push_back(WholeTableOf(ORXTABLE_PMT, p.first, (int16_t)p.second));
    for (uint16_t id : found[0]) wants.push_back(WholeTableOf(ORXTABLE_BAT, id));
    for (uint16_t id : found[1]) wants.push_back(WholeTableOf(ORXTABLE_SDT_OTHER, id));
    for (uint16_t id : found[2]) wants.push_back(WholeTableOf(ORXTABLE_NIT_OTHER, id));
    bool ok = true;
    for (size_t at = 0; at < wants.size(); at += kBatch) {
        std::vector<Want> batch(wants.begin() + at, wants.begin() + std::min(wants.size(), at + kBatch));
        std::vector<Received> r;
        ok = collector.Pass(batch, packets, &r) && ok;
        for (size_t i = 0; i < batch.size() && i < r.size(); ++i) {
            if (r[i].tables.empty()) continue;
            const Table& t = r[i].tables.front();
            if (batch[i].kind == ORXTABLE_PMT) s->pmts[batch[i].extension] = t;
            else if (batch[i].kind == ORXTABLE_BAT) s->bats.push_back(t);
            else if (batch[i].kind == ORXTABLE_SDT_OTHER) s->sdtOthers.push_back(t);
            else s->nitOthers.push_back(t);
        }
    }
    return ok;
}

// Every table of the file; false when a pass could not be made or did not drain in time
// (what was gathered is kept).
inline bool GatherStream(Collector& collector, const std::vector<uint8_t>& packets, Stream* s) {
    std::set<uint16_t> found[3];
    bool ok = FirstPass(collector, packets, s, found);
    return SecondPasses(collector, packets, s, found) && ok;
}

}  // namespace orxsi

#endif
