// Generates the bundled sample cable network, deterministically: a folder with network.conf
// and one TS file per carrier (PAT, PMT, SDT actual and other, NIT, BAT, EIT present/following
// and a 7-day schedule, TDT, TOT, the software-version stream on PID 8177, and video and
// audio PES with PCR at a realistic rate), plus two variants of it: the folder "newer-software"
// whose home carrier announces a newer software version, and the folder "changed-services"
// whose second carrier gained one service, lost one and renamed one (each variant with the
// network.conf and description of the network it makes).
//
// Usage: orxtsgen OUTDIR [--seconds N] [--start YYYY-MM-DDTHH:MM:SSZ] (orxtsgen --help says more)
#include <stdint.h>
#include <sys/types.h>
#include <stdbool.h>

#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/sdt.h>
#include <errno.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/common/ota_identity.h"
#include "tools/ota_stream.h"
#include "tools/sample_network.h"
#include "tools/tool_args.h"
#include "tools/ts_mux.h"

using orxts::Bytes;

namespace {

using orxnet::AudioPid;
using orxnet::Carrier;
using orxnet::ChangedCarrier;
using orxnet::Event;
using orxnet::EventsOf;
using orxnet::IsRadio;
using orxnet::kCarriers;
using orxnet::kChangedCarrier;
using orxnet::kOnid;
using orxnet::Service;
using orxnet::VideoPid;

using orxota::Dsi;
using orxota::kOtaPid;
const uint16_t kBoxSoftware = ORXOTA_BOX_SOFTWARE;   // the version the stream announces normally

// ---- encoding helpers ----

// MJD and BCD time of UTC seconds, as the 40-bit field of EIT, TDT and TOT.
uint64_t DvbTime(time_t t) {
    // The day number takes the top 16 bits and the BCD hour, minute and second one byte each below
    // it. 2026-03-18T08:00:00Z is day 61117 (0xEEBD), which gives 0xEEBD080000.
    struct tm tm;
    gmtime_r(&t, &tm);
    uint64_t mjd = orxts::MjdOf((uint64_t)t);
    return (mjd << 24) | ((uint64_t)orxts::BcdByte(tm.tm_hour) << 16) | ((uint64_t)orxts::BcdByte(tm.tm_min) << 8) |
           orxts::BcdByte(tm.tm_sec);
}

// Packs a length in seconds as three BCD bytes, HHMMSS: 5400 becomes 0x013000. Hours have two
// digits, so the length must stay below 100 hours.
uint32_t DvbDuration(int seconds) {
    return ((uint32_t)orxts::BcdByte(seconds / 3600) << 16) | ((uint32_t)orxts::BcdByte(seconds / 60 % 60) << 8) |
           orxts::BcdByte(seconds % 60);
}

// Appends the low 16 bits, high byte first as in the section fields; higher bits of `v` are
// dropped.
void Put16(Bytes* b, uint32_t v) {
    b->push_back((uint8_t)(v >> 8));
    b->push_back((uint8_t)v);
}

// Appends the 40 bits of DvbTime as five bytes, highest first, so the shifts run 32, 24, 16, 8, 0.
void PutTime(Bytes* b, uint64_t v) {
    for (int shift = 32; shift >= 0; shift -= 8) b->push_back((uint8_t)(v >> shift));
}

// The length field is a single byte, so `data` must not exceed 255 bytes; otherwise the length
// would no longer match what follows it.
void PutDescriptor(Bytes* b, uint8_t tag, const Bytes& data) {
    b->push_back(tag);
    b->push_back((uint8_t)data.size());
    b->insert(b->end(), data.begin(), data.end());
}

// The characters alone, with neither length nor terminating zero; callers add the length where the
// format has one.
Bytes Text(const char* s) { return Bytes(s, s + strlen(s)); }

// Builds only the descriptor's body: service type, then provider and name, each behind a one-byte
// length. Sdt passes the tag and total length to libdvbpsi separately.
Bytes ServiceDescriptor(const Service& s) {
    Bytes d = {s.type};
    Bytes provider = Text(orxnet::kProviderName), name = Text(s.name);
    d.push_back((uint8_t)provider.size());
    d.insert(d.end(), provider.begin(), provider.end());
    d.push_back((uint8_t)name.size());
    d.insert(d.end(), name.begin(), name.end());
    return d;
}

Bytes CableDelivery(const Carrier& c) {
    // Frequency: 8 BCD digits of MHz with four decimals; symbol rate: 7 digits of Msym/s with
    // four decimals, then FEC inner in the low nibble.
    uint32_t f = c.freqKhz * 10;   // units of 100 Hz
    Bytes d;
    // Peels off two decimal digits a turn, from the top. 306000 kHz is f = 3060000, which yields
    // the bytes 03 06 00 00, read as 0306.0000 MHz.
    for (int div = 1000000; div >= 1; div /= 100) d.push_back(orxts::BcdByte((int)(f / div % 100)));
    // Modulation codes run 1 to 5 for 16 to 256 QAM; a value not named here is written as 256 QAM.
    uint8_t mod = c.qam == 16 ? 1 : c.qam == 32 ? 2 : c.qam == 64 ? 3 : c.qam == 128 ? 4 : 5;
    d.push_back(0xFF);
    d.push_back(0xF2);   // reserved, FEC outer 2 (RS)
    d.push_back(mod);
    uint32_t s = c.symbolRateKs * 10;   // 7 digits: 006.8750 -> 0068750
    // Three bytes hold the first six digits and the seventh shares its byte with the inner FEC:
    // 68750 gives 00 68 75 and then 0x05.
    d.push_back(orxts::BcdByte((int)(s / 100000 % 100)));
    d.push_back(orxts::BcdByte((int)(s / 1000 % 100)));
    d.push_back(orxts::BcdByte((int)(s / 10 % 100)));
    d.push_back((uint8_t)(((s % 10) << 4) | 0x05));   // FEC inner 7/8
    return d;
}

// Body of the service list descriptor, three bytes a service: the id in two, then the type.
Bytes ServiceList(const Carrier& c) {
    Bytes d;
    for (const Service& s : c.services) {
        Put16(&d, s.id);
        d.push_back(s.type);
    }
    return d;
}

// The channel number is the service id itself, cut to 14 bits, with the top bit marking the
// service visible: id 101 is written as 0x8065. Services without `withLcn` are left out, so the
// result can be empty; Nit adds the descriptor even then.
Bytes LcnDescriptor(const Carrier& c) {
    Bytes d;
    for (const Service& s : c.services) {
        if (!s.withLcn) continue;
        Put16(&d, s.id);
        Put16(&d, 0x8000 | (s.id & 0x3FFF));   // visible
    }
    return d;
}

// ---- libdvbpsi sections ----

std::vector<Bytes> TakeSections(dvbpsi_psi_section_t* first) {
    // Copies each section of libdvbpsi's linked list into bytes of our own and frees the list, so
    // callers own plain vectors and must not use `first` again. A null list gives an empty result.
    std::vector<Bytes> out;
    for (dvbpsi_psi_section_t* s = first; s; s = s->p_next) {
        // The 12-bit length field counts the bytes after itself, so the three bytes up to and
        // including it are added to get the whole section.
        size_t total = 3 + (((s->p_data[1] & 0x0F) << 8) | s->p_data[2]);
        out.emplace_back(s->p_data, s->p_data + total);
    }
    dvbpsi_DeletePSISections(first);
    return out;
}

std::vector<Bytes> Pat(dvbpsi_t* h, const Carrier& c) {
    dvbpsi_pat_t pat;
    dvbpsi_pat_init(&pat, c.tsid, 1, true);
    // Program number 0 is no service: its entry gives the PID of the NIT, the one WriteCarrier
    // sends it on.
    dvbpsi_pat_program_add(&pat, 0, 0x0010);
    for (size_t i = 0; i < c.services.size(); ++i) dvbpsi_pat_program_add(&pat, c.services[i].id, orxnet::PmtPid(i));
    // At most 253 programs go into a section: the 1021 bytes a section length may count, less 5 of
    // header and 4 of CRC, leave 1012, at four bytes a program.
    std::vector<Bytes> out = TakeSections(dvbpsi_pat_sections_generate(h, &pat, 253));
    dvbpsi_pat_empty(&pat);
    return out;
}

// An MPEG audio stream with its ISO 639 language descriptor (code, then audio type 0).
void AddAudio(dvbpsi_pmt_t* pmt, uint16_t pid, const char* language) {
    dvbpsi_pmt_es_t* es = dvbpsi_pmt_es_add(pmt, 0x03, pid);
    // Reads three characters without checking the length, so `language` must be a three-letter
    // code.
    uint8_t lang[4] = {(uint8_t)language[0], (uint8_t)language[1], (uint8_t)language[2], 0};
    dvbpsi_pmt_es_descriptor_add(es, 0x0A, 4, lang);
}

std::vector<Bytes> Pmt(dvbpsi_t* h, const Carrier& c, size_t i) {
    // PIDs derive from the service's index `i` in the carrier, not from its id. Pat and the PES
    // streams of WriteCarrier use the same index, so all must walk `c.services` in the same order.
    const Service& s = c.services[i];
    dvbpsi_pmt_t pmt;
    // The PCR PID announced here has to be that of the stream WriteCarrier marks with `pcr`: the
    // video of a TV service, the first audio of a radio one.
    dvbpsi_pmt_init(&pmt, s.id, 1, true, orxnet::PcrPid(s, i));
    if (!IsRadio(s)) dvbpsi_pmt_es_add(&pmt, 0x02, VideoPid(i));
    AddAudio(&pmt, AudioPid(i), orxnet::kFirstAudioLanguage);
    if (orxnet::HasSecondAudio(s)) AddAudio(&pmt, orxnet::SecondAudioPid(i), orxnet::kSecondAudioLanguage);
    std::vector<Bytes> out = TakeSections(dvbpsi_pmt_sections_generate(h, &pmt));
    dvbpsi_pmt_empty(&pmt);
    return out;
}

std::vector<Bytes> Sdt(dvbpsi_t* h, const Carrier& c, uint8_t tableId) {
    // Serves both forms of the table: WriteCarrier asks for 0x42 for the carrier being written and
    // 0x46 for its neighbours. The transport stream id is that of `c`, the carrier described, even
    // when another one transmits the section.
    dvbpsi_sdt_t sdt;
    dvbpsi_sdt_init(&sdt, tableId, c.tsid, 1, true, kOnid);
    for (const Service& s : c.services) {
        // The flags announce both a schedule and present/following events; 4 is the running state
        // "running", and the last argument marks the service as not scrambled.
        dvbpsi_sdt_service_t* svc = dvbpsi_sdt_service_add(&sdt, s.id, true, true, 4, false);
        Bytes d = ServiceDescriptor(s);
        dvbpsi_sdt_service_descriptor_add(svc, 0x48, (uint8_t)d.size(), d.data());
    }
    std::vector<Bytes> out = TakeSections(dvbpsi_sdt_sections_generate(h, &sdt));
    dvbpsi_sdt_empty(&sdt);
    // libdvbpsi 1.3.3 writes table id 0x42 into every SDT section it generates.
    for (Bytes& section : out) {
        // The table id is covered by the CRC, so the section has to be finished again after the
        // change, or a receiver would reject it.
        section[0] = tableId;
        orxts::FinishSection(&section);
    }
    return out;
}

std::vector<Bytes> Nit(dvbpsi_t* h) {
    // Describes the whole kCarriers table, so the NIT is the same on whichever carrier it is sent.
    // Carriers are added in table order, which is the order a NIT scan follows.
    dvbpsi_nit_t nit;
    dvbpsi_nit_init(&nit, 0x40, orxnet::kNetworkId, orxnet::kNetworkId, 1, true);
    Bytes name = Text(orxnet::kNetworkName);
    dvbpsi_nit_descriptor_add(&nit, 0x40, (uint8_t)name.size(), name.data());
    for (const Carrier& c : kCarriers) {
        dvbpsi_nit_ts_t* ts = dvbpsi_nit_ts_add(&nit, c.tsid, kOnid);
        Bytes cable = CableDelivery(c), list = ServiceList(c), lcn = LcnDescriptor(c);
        dvbpsi_nit_ts_descriptor_add(ts, 0x44, (uint8_t)cable.size(), cable.data());
        dvbpsi_nit_ts_descriptor_add(ts, 0x41, (uint8_t)list.size(), list.data());
        // The channel number descriptor is a private one whose tag differs between networks, so
        // each carrier names its own in `lcnTag`.
        dvbpsi_nit_ts_descriptor_add(ts, c.lcnTag, (uint8_t)lcn.size(), lcn.data());
    }
    std::vector<Bytes> out = TakeSections(dvbpsi_nit_sections_generate(h, &nit, 0x40));
    dvbpsi_nit_empty(&nit);
    return out;
}

// Adds the name and text as a short event descriptor: language code, then two length-prefixed
// strings. The language and the two lengths take 5 of the 255 bytes, leaving 250 for name and text
// together.
void AddShortEvent(dvbpsi_eit_event_t* e, const Service& s, const Event& ev) {
    const std::string name = orxnet::EventName(s, ev), text = orxnet::EventText(s, ev);
    Bytes d = Text("eng");
    d.push_back((uint8_t)name.size());
    d.insert(d.end(), name.begin(), name.end());
    d.push_back((uint8_t)text.size());
    d.insert(d.end(), text.begin(), text.end());
    dvbpsi_eit_event_descriptor_add(e, 0x4D, (uint8_t)d.size(), d.data());
}

// Rewrites section_number, last_section_number and the segment's last section, then the CRC.
void Renumber(Bytes* s, uint8_t number, uint8_t last, uint8_t segmentLast) {
    (*s)[6] = number;
    (*s)[7] = last;
    (*s)[12] = segmentLast;
    // Has to come after the three writes, since the CRC covers them.
    orxts::FinishSection(s);
}

Bytes EitSection(dvbpsi_t* h, const Carrier& c, const Service& s, uint8_t tableId, const std::vector<Event>& evs,
                 uint8_t lastTableId) {
    // Only the first section libdvbpsi generates is returned, so the events given must fit into
    // one; the result is empty if it generates none. Section numbers are provisional here: callers
    // set the real ones with Renumber.
    dvbpsi_eit_t eit;
    dvbpsi_eit_init(&eit, tableId, s.id, 1, true, c.tsid, kOnid, 0, lastTableId);
    for (const Event& ev : evs) {
        dvbpsi_eit_event_t* e = dvbpsi_eit_event_add(&eit, ev.id, DvbTime(ev.start), DvbDuration(ev.duration), 4, false, 0);
        AddShortEvent(e, s, ev);
    }
    std::vector<Bytes> out = TakeSections(dvbpsi_eit_sections_generate(h, &eit, tableId));
    dvbpsi_eit_empty(&eit);
    return out.empty() ? Bytes() : out[0];
}

std::vector<Bytes> EitPf(dvbpsi_t* h, const Carrier& c, uint8_t tableId, time_t now, time_t midnight) {
    std::vector<Bytes> out;
    for (const Service& s : c.services) {
        // One day of events is enough to find the one running at `now`. The list must not be
        // empty, since an element is always read below.
        std::vector<Event> events = EventsOf(s, midnight, 1);
        // Advances past every event that has ended, one ending exactly at `now` included, but
        // stops on the last, so `i` remains a valid index.
        size_t i = 0;
        while (i + 1 < events.size() && events[i].start + events[i].duration <= now) ++i;
        Bytes present = EitSection(h, c, s, tableId, {events[i]}, tableId);
        // At the last event of the day there is no next one in the list, and the following section
        // repeats the present event.
        Bytes following = EitSection(h, c, s, tableId, {events[i + 1 < events.size() ? i + 1 : i]}, tableId);
        // Present is section 0 and following section 1 of the same two-section table. Both
        // sections were generated apart, each numbered as if alone, so the numbers are set here.
        Renumber(&present, 0, 1, 1);
        Renumber(&following, 1, 1, 1);
        out.push_back(present);
        out.push_back(following);
    }
    return out;
}

// Schedule actual: table 0x50 days 0-3, 0x51 days 4-7; one section per 3-hour segment.
std::vector<Bytes> EitSchedule(dvbpsi_t* h, const Carrier& c, time_t midnight) {
    std::vector<Bytes> out;
    for (const Service& s : c.services) {
        std::vector<Event> events = EventsOf(s, midnight, 7);
        for (int table = 0; table < 2; ++table) {
            uint8_t tableId = (uint8_t)(0x50 + table);
            // 32 segments of 3 hours make the 4 days of the first table; the second needs 24 for
            // the remaining 3 of the 7 days.
            int segments = table == 0 ? 32 : 24;
            std::vector<Bytes> sections;
            for (int seg = 0; seg < segments; ++seg) {
                // The second table starts 32 segments after midnight: 32 * 3 hours is 96 hours,
                // the start of day 4.
                time_t from = midnight + (time_t)(table * 32 + seg) * 3 * 3600, to = from + 3 * 3600;
                std::vector<Event> in;
                for (const Event& ev : events) {
                    // An event belongs to the segment it starts in, even when it runs on into the
                    // next. The upper end is excluded, so no event is put into two segments.
                    if (ev.start >= from && ev.start < to) in.push_back(ev);
                }
                // A segment without events has no section, which leaves a gap in the section
                // numbers.
                if (in.empty()) continue;
                // 0x51 is given as the last table id in both tables, so that a receiver of 0x50
                // knows another follows.
                Bytes sec = EitSection(h, c, s, tableId, in, 0x51);
                // Each segment owns eight section numbers, so segment n starts at n * 8; the
                // highest, 31, gives 248 and still fits the byte. The CRC is stale from here until
                // Renumber below.
                sec[6] = (uint8_t)(seg * 8);
                sections.push_back(sec);
            }
            // The last section number is known only once all segments are built, hence the second
            // pass. Each segment holds one section, so its last section is that section's own
            // number.
            uint8_t last = sections.empty() ? 0 : sections.back()[6];
            for (Bytes& sec : sections) Renumber(&sec, sec[6], last, sec[6]);
            out.insert(out.end(), sections.begin(), sections.end());
        }
    }
    return out;
}

// ---- our own sections: BAT, TDT, TOT, DSM-CC ----

std::vector<Bytes> Bat() {
    // Builds one section a bouquet, numbered 0 of 0, so a bouquet's name and all its service lists
    // have to fit into a single section.
    std::vector<Bytes> out;
    for (const orxnet::Bouquet& b : orxnet::kBouquets) {
        Bytes body;
        Bytes name = Text(b.name);
        Bytes descs;
        PutDescriptor(&descs, 0x47, name);
        // The upper four bits are reserved and set to ones; the length has the lower twelve. The
        // same pattern precedes each loop below and in Tot.
        Put16(&body, 0xF000 | descs.size());
        body.insert(body.end(), descs.begin(), descs.end());
        Bytes loop;
        for (const Carrier& c : kCarriers) {
            Bytes list;
            for (size_t i = 0; i < c.services.size(); ++i) {
                // Membership goes by the service's position in its carrier, not by its id.
                if (!orxnet::InBouquet(b, i)) continue;
                Put16(&list, c.services[i].id);
                list.push_back(c.services[i].type);
            }
            // A carrier without members in this bouquet still gets its entry, with an empty
            // service list.
            Bytes tsDescs;
            PutDescriptor(&tsDescs, 0x41, list);
            Put16(&loop, c.tsid);
            Put16(&loop, kOnid);
            Put16(&loop, 0xF000 | tsDescs.size());
            loop.insert(loop.end(), tsDescs.begin(), tsDescs.end());
        }
        Put16(&body, 0xF000 | loop.size());
        body.insert(body.end(), loop.begin(), loop.end());
        out.push_back(orxts::LongSection(0x4A, b.id, 1, 0, 0, body));
    }
    return out;
}

Bytes Tdt(time_t now) {
    // A TDT is a short section of fixed length without a CRC: the five time bytes are all that
    // follows the header, so it must not go through FinishSection.
    Bytes s = {0x70, 0x70, 0x05};
    PutTime(&s, DvbTime(now));
    return s;
}

// TOT: UTC time, then one local_time_offset_descriptor for India (+05:30, no change).
Bytes Tot(time_t now) {
    // The length is left at zero here and is set by FinishSection, once the descriptors are in.
    Bytes s = {0x73, 0x70, 0};
    PutTime(&s, DvbTime(now));
    Bytes entry = Text("IND");
    entry.push_back(0x02);          // region 0, reserved bit, polarity 0 (east)
    // Offsets are BCD hours and minutes, so 0x0530 reads as 05:30.
    Put16(&entry, 0x0530);
    // The format requires a date of the next change; 180 days ahead with the same offset after it
    // means that nothing changes.
    PutTime(&entry, DvbTime(now + 180 * 86400));
    Put16(&entry, 0x0530);
    Bytes descs;
    PutDescriptor(&descs, 0x58, entry);
    Put16(&s, 0xF000 | descs.size());
    s.insert(s.end(), descs.begin(), descs.end());
    // Room for the four CRC bytes, which has to exist before FinishSection runs. Unlike the TDT,
    // the TOT carries a CRC.
    s.resize(s.size() + 4);
    orxts::FinishSection(&s);
    return s;
}

// ---- the multiplex ----

struct Stream {
    uint16_t pid;
    double period;            // seconds between repetitions (PSI) or PES packets
    // Time in seconds from the start of the file at which the next repetition is due; it advances
    // by `period`.
    double next;
    // Sent whole at each repetition; empty for PES streams and for the time tables, whose content
    // is made when due.
    std::vector<Bytes> sections;
    size_t pesBytes = 0;      // > 0: a PES stream of this many payload bytes per period
    uint8_t streamId = 0;
    bool pcr = false;
    bool timeTable = false;   // TDT/TOT: rebuilt with the time of its slot
};

// A finished packet waiting for its slot. `due` is the time of the repetition it belongs to, the
// same for all packets of that repetition.
struct Pending {
    double due;
    Bytes packet;
};

void PatchPcr(uint8_t* p, double t) {
    // Leaves the packet alone unless it has an adaptation field, long enough for the flags byte
    // and six PCR bytes, with the PCR flag set.
    if (!(p[3] & 0x20) || p[4] < 7 || !(p[5] & 0x10)) return;
    // PCR counts a 27 MHz clock: t = 0.04 s is 1080000.
    orxts::WritePcr(p + 6, (uint64_t)(t * 27000000.0));
}

bool WriteCarrier(const std::string& path, const Carrier& c, uint16_t software, double seconds, time_t start,
                  double videoRate) {
    // Simulates the multiplex one packet slot at a time: each stream puts its packets into a queue
    // of its own when a repetition is due, and each slot sends one packet or a null packet. False
    // means that the file could not be opened.
    dvbpsi_t* h = dvbpsi_new(nullptr, DVBPSI_MSG_NONE);
    // `start` is in UTC seconds, so the remainder of a day's 86400 is the time since UTC midnight.
    time_t midnight = start - start % 86400;
    std::vector<Stream> streams;
    // Adds a stream that repeats `sections` every `period` seconds. Several streams may share a
    // PID, which lets tables such as the SDT and the BAT repeat at different rates.
    auto psi = [&](uint16_t pid, double period, std::vector<Bytes> sections) {
        Stream s;
        s.pid = pid;
        s.period = period;
        // Each table starts 10 ms after the one added before it, so they do not all fall due in
        // the first slot.
        s.next = 0.01 * (double)streams.size();
        s.sections = std::move(sections);
        streams.push_back(std::move(s));
    };
    psi(0x0000, 0.2, Pat(h, c));
    for (size_t i = 0; i < c.services.size(); ++i) psi(orxnet::PmtPid(i), 0.3, Pmt(h, c, i));
    psi(0x0011, 1.0, Sdt(h, c, 0x42));
    std::vector<Bytes> others;
    for (const Carrier& o : kCarriers) {
        // The carrier's own table goes out as "actual" above, so it is recognised by its transport
        // stream id and left out of the "other" tables.
        if (o.tsid == c.tsid) continue;
        std::vector<Bytes> sdt = Sdt(h, o, 0x46);
        others.insert(others.end(), sdt.begin(), sdt.end());
    }
    psi(0x0011, 2.0, others);
    psi(0x0011, 5.0, Bat());
    psi(0x0010, 5.0, Nit(h));
    psi(0x0012, 1.0, EitPf(h, c, 0x4E, start, midnight));
    std::vector<Bytes> pfOther;
    for (const Carrier& o : kCarriers) {
        if (o.tsid == c.tsid) continue;
        std::vector<Bytes> pf = EitPf(h, o, 0x4F, start, midnight);
        pfOther.insert(pfOther.end(), pf.begin(), pf.end());
    }
    psi(0x0012, 2.0, pfOther);
    psi(0x0012, 8.0, EitSchedule(h, c, midnight));
    psi(0x0014, 5.0, {});
    // Has to follow the call above directly, since it marks the stream added last. That stream has
    // no sections; the slot loop builds them from the current time.
    streams.back().timeTable = true;
    // The software announcement goes out only on the carrier with transport stream id 1.
    if (c.tsid == 1) psi(kOtaPid, 1.0, {Dsi(software)});
    for (size_t i = 0; i < c.services.size(); ++i) {
        bool radio = IsRadio(c.services[i]);
        if (!radio) {
            Stream v;
            v.pid = VideoPid(i);
            v.period = 0.04;
            v.next = 0.0;
            // Payload of one 40 ms frame: 1500000 bit/s gives 1500000 / 8 * 0.04 = 7500 bytes.
            v.pesBytes = (size_t)(videoRate / 8 * 0.04);
            v.streamId = 0xE0;
            v.pcr = true;
            streams.push_back(v);
        }
        Stream a;
        a.pid = AudioPid(i);
        a.period = 0.024;
        a.next = 0.0;
        // 128 kbit/s in frames of 24 ms gives 384 bytes each.
        a.pesBytes = (size_t)(128000 / 8 * 0.024);
        a.streamId = 0xC0;
        // A radio service has no video to carry the clock, so its first audio does.
        a.pcr = radio;
        streams.push_back(a);
        if (orxnet::HasSecondAudio(c.services[i])) {
            // Reuses the first track's timing and size. The PCR flag is cleared because a radio
            // service's first track has it set, and the clock belongs on one PID.
            a.pid = orxnet::SecondAudioPid(i);
            a.streamId = 0xC1;
            a.pcr = false;
            streams.push_back(a);
        }
    }
    // Sums the average bit rate of the payloads and sections. Packet and PES headers and the time
    // tables are not counted; the margin added below has to cover them.
    double rate = 0;
    for (const Stream& s : streams) {
        size_t bytes = s.pesBytes;
        for (const Bytes& sec : s.sections) bytes += sec.size();
        rate += (double)bytes * 8 / s.period;
    }
    rate = rate * 1.25 + 200000;   // headroom, then the null packets fill the rest
    orxts::Muxer mux;
    // Parallel to `streams`: queue i holds the packets of stream i, so no stream may be added from
    // here on.
    std::vector<std::vector<Pending>> queues(streams.size());
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) {
        fprintf(stderr, "orxtsgen: cannot write %s\n", path.c_str());
        dvbpsi_delete(h);
        return false;
    }
    // Number of packets that fill the duration at this rate: 30 s at 10 Mbit/s is 300000000 /
    // 1504, or 199468 packets.
    size_t total = (size_t)(seconds * rate / (188 * 8));
    size_t tick = 0;
    int timeTurn = 0;
    for (size_t slot = 0; slot < total; ++slot) {
        // Time follows from the slot number alone, which makes the bit rate constant; that holds
        // only because every slot writes exactly one packet.
        double t = (double)slot * 188 * 8 / rate;
        for (size_t i = 0; i < streams.size(); ++i) {
            Stream& s = streams[i];
            while (s.next <= t) {
                Bytes ts;
                if (s.pesBytes) {
                    // The 0 only reserves a PCR field; PatchPcr fills it when the packet leaves.
                    // -1 asks for none.
                    mux.AddPes(s.pid, s.streamId, s.pesBytes, s.pcr ? 0 : -1, &ts);
                } else if (s.timeTable) {
                    time_t now = start + (time_t)t;
                    std::vector<Bytes> tt = {Tdt(now)};
                    // Every other turn adds the TOT, beginning with the first: the TDT comes every
                    // 5 seconds and the TOT every 10.
                    if (timeTurn++ % 2 == 0) tt.push_back(Tot(now));
                    mux.AddSections(s.pid, tt, &ts);
                } else {
                    mux.AddSections(s.pid, s.sections, &ts);
                }
                for (size_t off = 0; off < ts.size(); off += 188) {
                    // All packets take the repetition's due time, not the current one, so the
                    // queues are served in the order the repetitions fell due.
                    queues[i].push_back({s.next, Bytes(ts.begin() + off, ts.begin() + off + 188)});
                }
                // Counts on from the due time instead of from `t`, so rounding to slots does not
                // add up over the file.
                s.next += s.period;
            }
        }
        // The packet that has waited longest goes out; with none due, a null packet.
        int best = -1;
        // On equal due times the lower index wins until its repetition is out, so a repetition
        // once begun leaves without a break. Streams sharing a PID depend on this: packets of two
        // sections mixed on one PID could not be put together again.
        for (size_t i = 0; i < queues.size(); ++i) {
            if (!queues[i].empty() && (best < 0 || queues[i].front().due < queues[best].front().due)) best = (int)i;
        }
        Bytes packet;
        if (best >= 0) {
            packet = std::move(queues[best].front().packet);
            queues[best].erase(queues[best].begin());
            // The clock value must match the moment the packet is sent; stamping it when queued
            // would add the waiting time as jitter.
            PatchPcr(packet.data(), t);
        } else {
            mux.AddNull(&packet);
        }
        fwrite(packet.data(), 1, packet.size(), out);
        ++tick;
    }
    // Packets still queued at this point are not written, so the last section or PES packet of a
    // PID may be incomplete.
    fclose(out);
    dvbpsi_delete(h);
    return true;
}

// network.conf naming `files[i]` for carrier i of the table.
bool WriteConf(const std::string& dir, const std::vector<std::string>& files) {
    FILE* f = fopen((dir + "/network.conf").c_str(), "w");
    if (!f) return false;
    fprintf(f, "# Orvex sample cable network: frequency kHz, symbol rate kS/s, QAM, TS file, figures\n");
    // One entry per carrier, taken by index: kCarriers may have no more rows than there are
    // entries here, and `files` needs at least as many as kCarriers.
    const char* figures[] = {"level=72 snr=36 ber=1.2e-7", "level=64 snr=31 ber=4.0e-6", "level=58 snr=28 ber=8.5e-5"};
    for (size_t i = 0; i < kCarriers.size(); ++i) {
        const Carrier& c = kCarriers[i];
        // Lines keep the table's order, which matters: the first carrier in network.conf is the
        // home carrier a scan starts from.
        fprintf(f, "%u %u %u %s %s\n", c.freqKhz, c.symbolRateKs, c.qam, files[i].c_str(), figures[i]);
    }
    fclose(f);
    return true;
}

// The files of the bundled network as seen from a variant folder beside them, but for
// carrier `own`, whose file lies in the variant folder.
std::vector<std::string> VariantFiles(size_t own) {
    // With `own` = 0 the first name stays plain and the others get "../" in front, so a variant
    // folder works only where it lies inside the bundled network's folder.
    std::vector<std::string> files;
    for (size_t i = 0; i < kCarriers.size(); ++i) {
        files.push_back(i == own ? std::string(kCarriers[i].file) : std::string("../") + kCarriers[i].file);
    }
    return files;
}

// The description of what the network carries, for checks of a scan: one line per carrier
// ("carrier FREQ SR QAM TSID ONID") followed by one per service ("service TSID SID CLASS
// PMTPID VIDEOPID AUDIOPID NAME", class tv or radio, PID 8191 for none).
bool WriteDescription(const std::string& dir, const std::vector<Carrier>& carriers) {
    // Takes the PIDs from the same functions as the tables and streams, so the description cannot
    // drift from what is sent. A second audio track is not listed.
    FILE* f = fopen((dir + "/network.txt").c_str(), "w");
    if (!f) return false;
    for (const Carrier& c : carriers) {
        fprintf(f, "carrier %u %u %u %u %u\n", c.freqKhz, c.symbolRateKs, c.qam, c.tsid, kOnid);
        for (size_t i = 0; i < c.services.size(); ++i) {
            const Service& s = c.services[i];
            fprintf(f, "service %u %u %s %u %u %u %s\n", c.tsid, s.id, IsRadio(s) ? "radio" : "tv",
                    (unsigned)orxnet::PmtPid(i), IsRadio(s) ? 8191u : VideoPid(i), AudioPid(i), s.name);
        }
    }
    fclose(f);
    return true;
}

const char kTool[] = "orxtsgen";
const char kUsage[] =
    "usage: orxtsgen OUTDIR [--seconds N] [--start YYYY-MM-DDTHH:MM:SSZ]\n"
    "Writes the sample cable network into the folder OUTDIR (made when missing): network.conf,\n"
    "one TS file per carrier of N seconds each (default 30, about 65 MB in all), network.txt\n"
    "describing what they carry, and the variant folders newer-software/ and changed-services/.\n"
    "The first TDT and TOT carry the --start time (UTC; default 2026-03-18T08:00:00Z), and the\n"
    "EPG schedule begins at its midnight. The output is the same on every run.\n";
constexpr double kMaxSeconds = 600;

// "YYYY-MM-DDTHH:MM:SSZ" as UTC seconds: false unless the text is exactly such a time, from
// 1970 to 2037 (the TDT's MJD and the box's 32-bit seconds hold it).
bool ParseStart(const char* text, time_t* start) {
    int year, month, day, hour, minute, second, used = 0;
    // sscanf returns 6 even when the final Z is missing, but then %n is not reached and `used`
    // stays 0. Requiring 20 for both also refuses shortened fields and trailing text:
    // "2026-3-18T08:00:00Z" has only 19 characters.
    if (sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 ||
        used != 20 || strlen(text) != 20) {
        return false;
    }
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const time_t t = timegm(&tm);
    struct tm back = {};
    gmtime_r(&t, &back);
    // timegm folds 30 February into March: only a time that reads back the same is one.
    if (back.tm_year != tm.tm_year || back.tm_mon != tm.tm_mon || back.tm_mday != day || back.tm_hour != hour ||
        back.tm_min != minute || back.tm_sec != second || year < 1970 || year > 2037) {
        return false;
    }
    *start = t;
    return true;
}

// The command line's folder, length and start time; what is wrong with them (empty: nothing).
std::string ReadOptions(int argc, char** argv, std::string* dir, double* seconds, time_t* start) {
    // Values not given on the command line are left as they are, so the caller sets the defaults
    // for `seconds` and `start` beforehand.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--start") {
            if (++i >= argc) return "--start needs a time";
            if (!ParseStart(argv[i], start)) return std::string("--start ") + argv[i] + " is not YYYY-MM-DDTHH:MM:SSZ";
        } else if (arg == "--seconds") {
            if (++i >= argc) return "--seconds needs a number";
            if (!orxtool::ParsePositive(argv[i], kMaxSeconds, seconds)) {
                return std::string("--seconds ") + argv[i] + " is not above 0 and up to 600";
            }
        } else if (arg[0] == '-') {
            return "unknown option " + arg;
        } else if (!dir->empty()) {
            return "one output folder only, not also " + arg;
        } else {
            *dir = arg;
        }
    }
    return dir->empty() ? "no output folder given" : "";
}

// Makes the output folder; what is wrong (empty: it is there).
std::string MakeOutputFolder(const std::string& dir) {
    struct stat st;
    // Makes the last folder of the path only; its parent must exist. EEXIST is let through because
    // an existing folder is fine, and the check below sorts out a file of that name.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        // Taken before the message is put together, since the string operations could change
        // errno.
        const char* why = strerror(errno);
        return "cannot make " + dir + ": " + why;
    }
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dir + " is not a folder";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (orxtool::AsksForHelp(argc, argv)) return orxtool::PrintUsage(kUsage);
    std::string dir;
    double seconds = 30;
    // Default start, 2026-03-18T08:00:00Z; tm_mon counts from 0, so 2 is March. A fixed time
    // rather than the current one keeps the output the same on every run.
    struct tm tm = {};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 18;
    tm.tm_hour = 8;
    time_t start = timegm(&tm);
    std::string wrong = ReadOptions(argc, argv, &dir, &seconds, &start);
    // The folder is made only after the whole command line has proved valid, so a mistyped call
    // leaves nothing behind.
    if (wrong.empty()) wrong = MakeOutputFolder(dir);
    if (!wrong.empty()) return orxtool::Refuse(kTool, "%s", wrong.c_str());
    std::string newer = dir + "/newer-software";
    std::string changed = dir + "/changed-services";
    // The results are not checked: the folders may exist from an earlier run, and if one cannot be
    // made, writing the carrier into it fails below.
    mkdir(newer.c_str(), 0755);
    mkdir(changed.c_str(), 0755);
    bool ok = true;
    std::vector<std::string> files;
    for (size_t i = 0; i < kCarriers.size(); ++i) {
        // Once a step fails, `ok` stops all further writing, while the loop still completes the
        // list of names.
        ok = ok && WriteCarrier(dir + "/" + kCarriers[i].file, kCarriers[i], kBoxSoftware, seconds, start, 1500000);
        files.push_back(kCarriers[i].file);
    }
    ok = ok && WriteDescription(dir, kCarriers) && WriteConf(dir, files);
    // The variants carry thin video to stay small.
    ok = ok && WriteCarrier(newer + "/" + kCarriers[0].file, kCarriers[0], kBoxSoftware + 1, seconds, start, 200000);
    ok = ok && WriteDescription(newer, kCarriers) && WriteConf(newer, VariantFiles(0));
    // A copy with one carrier replaced, so the description lists the changed services while
    // kCarriers still supplies the file names.
    std::vector<Carrier> changedNetwork = kCarriers;
    changedNetwork[kChangedCarrier] = ChangedCarrier();
    ok = ok && WriteCarrier(changed + "/" + kCarriers[kChangedCarrier].file, changedNetwork[kChangedCarrier], kBoxSoftware,
                            seconds, start, 200000);
    ok = ok && WriteDescription(changed, changedNetwork) && WriteConf(changed, VariantFiles(kChangedCarrier));
    return ok ? 0 : 1;
}
