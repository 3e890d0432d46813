// The part of orxsi's decoded view that reads the tables as they are, beside what the box
// keeps: printable broadcast text, the SDT's services with their descriptors, and the NITs
// with their transport streams, delivery parameters and logical channel numbers.
#ifndef ORX_TOOLS_SI_NETWORK_VIEW_H
#define ORX_TOOLS_SI_NETWORK_VIEW_H

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/records.h"
#include "db/si_parse.h"
#include "tools/si_tables.h"

// The library's descriptor decoders need its core headers, which the line above brings.
#include <dvbpsi/dr_43.h>
#include <dvbpsi/dr_48.h>
#include <dvbpsi/dr_5a.h>

namespace orxsi {

// Broadcast text goes to a terminal: its control bytes (C0, DEL and C1, where the DVB
// emphasis marks and an 8-bit terminal's escape introducers live) are shown as \xNN, so no
// name can move the cursor or change the terminal's state.
inline std::string Printable(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c >= 0x20 && c != 0x7F && (c < 0x80 || c > 0x9F)) {
            out += (char)c;
            continue;
        }
        char escaped[5];
        snprintf(escaped, sizeof(escaped), "\\x%02x", c);
        out += escaped;
    }
    return out;
}

// A DVB text without its character-table selector, printable.
inline std::string Text(const uint8_t* text, size_t length) {
    size_t skip = ORXDB_TextSelectorLength(text, (u32)length);
    return Printable((const char*)text + skip, length - skip);
}

// A name field of the box's records (terminated, or full), printable.
inline std::string Field(const char* field, size_t width) { return Printable(field, strnlen(field, width)); }

inline std::string Pid(unsigned pid) {
    if (pid == ORXDB_NO_PID || pid == 0) return "-";
    char text[12];
    snprintf(text, sizeof(text), "0x%04x", pid);
    return text;
}

struct SdtService {
    uint16_t id = 0;
    int type = -1;   // no service descriptor
    std::string name, provider;
};

struct SdtTable {
    bool present = false;
    uint16_t tsId = 0, onId = 0;
    uint8_t version = 0;
    std::vector<SdtService> services;
};

inline SdtTable ReadSdt(const Table& table) {
    SdtTable out;
    SectionList sections(table);
    dvbpsi_sdt_t* sdt = sections.list.ui4Count ? ORXDVBPSI_DecodeSDT(&sections.list) : nullptr;
    if (!sdt) return out;
    out = {true, sdt->i_extension, sdt->i_network_id, sdt->i_version, {}};
    for (const dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) {
        SdtService svc;
        svc.id = s->i_service_id;
        for (dvbpsi_descriptor_t* d = s->p_first_descriptor; d; d = d->p_next) {
            dvbpsi_service_dr_t* dr = d->i_tag == 0x48 ? dvbpsi_DecodeServiceDr(d) : nullptr;
            if (!dr) continue;
            svc.type = dr->i_service_type;
            svc.name = Text(dr->i_service_name, dr->i_service_name_length);
            svc.provider = Text(dr->i_service_provider_name, dr->i_service_provider_name_length);
        }
        out.services.push_back(svc);
    }
    ORXDVBPSI_DeleteSDT(sdt);
    return out;
}

// The NIT's logical channel numbers, by (transport_stream_id, service_id): "0x83 6" and the
// like, several when both descriptors name the service.
using LcnMap = std::map<std::pair<uint16_t, uint16_t>, std::string>;

inline void AddLcns(uint16_t tsId, dvbpsi_descriptor_t* d, LcnMap* lcns) {
    const ORXDVBPSI_LcnDr* dr = ORXDVBPSI_DecodeLCNDr(d);
    for (unsigned i = 0; dr && i < dr->ui1Count; ++i) {
        const ORXDVBPSI_LcnEntry& e = dr->astEntries[i];
        std::string& text = (*lcns)[{tsId, (uint16_t)e.ui4ServiceId}];
        char entry[32];
        snprintf(entry, sizeof(entry), "%s0x%02x %u%s", text.empty() ? "" : ", ", d->i_tag, (unsigned)e.ui4Lcn,
                 e.ui4Visible ? "" : " hidden");
        text += entry;
    }
}

inline void PrintDelivery(FILE* out, dvbpsi_descriptor_t* d) {
    static const char* const kQam[] = {"undefined", "16", "32", "64", "128", "256"};
    if (d->i_tag == 0x44) {
        const ORXDVBPSI_CableDelivDr* c = ORXDVBPSI_DecodeCableDelivSysDr(d);
        if (c) {
            fprintf(out, "    cable %u kHz %u kS/s QAM %s\n", (unsigned)c->ui4FrequencyKHz, (unsigned)c->ui4SymbolRateKS,
                    c->ui4Modulation <= 5 ? kQam[c->ui4Modulation] : "reserved");
        }
    } else if (d->i_tag == 0x43) {
        const dvbpsi_sat_deliv_sys_dr_t* s = dvbpsi_DecodeSatDelivSysDr(d);
        if (s) {
            fprintf(out, "    satellite frequency %x (BCD, 10 kHz) symbol rate %x (BCD, 100 S/s) orbit %x%c\n",
                    (unsigned)s->i_frequency, (unsigned)s->i_symbol_rate, (unsigned)s->i_orbital_position,
                    s->i_west_east_flag ? 'E' : 'W');
        }
    } else if (d->i_tag == 0x5A) {
        const dvbpsi_terr_deliv_sys_dr_t* t = dvbpsi_DecodeTerrDelivSysDr(d);
        // Operators without a frequency plan send all ones.
        if (t && t->i_centre_frequency == 0xFFFFFFFFu) fprintf(out, "    terrestrial, no frequency (the box tunes cable only)\n");
        else if (t) fprintf(out, "    terrestrial %u kHz (the box tunes cable only)\n", (unsigned)(t->i_centre_frequency / 100));
    }
}

// Prints a NIT and adds its channel numbers to `lcns`.
inline void PrintNit(FILE* out, const Table& table, const char* which, LcnMap* lcns) {
    SectionList sections(table);
    dvbpsi_nit_t* nit = sections.list.ui4Count ? ORXDVBPSI_DecodeNIT(&sections.list) : nullptr;
    if (!nit) return;
    std::string name;
    for (const dvbpsi_descriptor_t* d = nit->p_first_descriptor; d; d = d->p_next) {
        if (d->i_tag == 0x40) name = Text(d->p_data, d->i_length);
    }
    fprintf(out, "network %u \"%s\" version %u (%s)\n", (unsigned)nit->i_network_id, name.c_str(),
            (unsigned)nit->i_version, which);
    for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next) {
        fprintf(out, "  transport stream %u onid 0x%04x\n", (unsigned)ts->i_ts_id, (unsigned)ts->i_orig_network_id);
        for (dvbpsi_descriptor_t* d = ts->p_first_descriptor; d; d = d->p_next) {
            if (d->i_tag == 0x82 || d->i_tag == 0x83) AddLcns(ts->i_ts_id, d, lcns);
            else PrintDelivery(out, d);
        }
    }
    ORXDVBPSI_DeleteNIT(nit);
}

}  // namespace orxsi

#endif
