// Glue between received sections and libdvbpsi, and our own descriptor and EIT decoders.
#include "si/dvbpsi_additions.h"

#include <stdio.h>
#include <string.h>

#include "platform/common/crc32.h"
#include "platform/os/memory.h"
#include "si/bcd_mjd.h"

extern "C" {
// Allocation and release name the same module, so a record obtained here has to go back through
// ORXDB_ParserMemFree and not through the library's delete calls.
void* ORXDB_ParserMemAlloc(u32 size) { return ORXCOM_MemAlloc(ORXCOM_MODULE_DB, size); }
void ORXDB_ParserMemFree(void* block) { ORXCOM_DeAlloc(ORXCOM_MODULE_DB, block); }
}

namespace {

const u8 kTagCableDelivery = 0x44;
const u8 kTagLinkage = 0x4A;
const u8 kTagLcn83 = 0x83;
const u8 kTagLcn82 = 0x82;
// Three head bytes plus five more. Payload of a syntax section starts at this offset; without
// section syntax it starts at byte 3.
const u32 kSyntaxHeader = 8;   // head, extension, version, section numbers
const u32 kCrcSize = 4;

// The upper four bits of the first byte are flags or reserved bits, often sent as 1, and must be
// masked: F0 2D gives 0x02D, 45 bytes.
u32 Get12(const u8* p) { return ((u32)(p[0] & 0x0F) << 8) | p[1]; }
u16 Get16(const u8* p) { return (u16)((p[0] << 8) | p[1]); }

// Present/following uses 0x4E and 0x4F, schedules 0x50 to 0x6F; all share one section layout, so
// one range test serves the checks and the decoder.
bool IsEitTable(u8 tableId) { return tableId >= 0x4E && tableId <= 0x6F; }

// The CRC does not simply follow the syntax bit: table 0x73 carries one although it is a short
// section, while the four ids listed first have none. CheckSection and FillHeader both ask here,
// so they agree on where the payload ends.
bool HasCrc(u8 tableId, bool syntax) {
    if (tableId == 0x70 || tableId == 0x71 || tableId == 0x72 || tableId == 0x7E) return false;
    return syntax || tableId == 0x73;
}

// Every descriptor of [p, end) has its head and data inside the loop, and the loop ends on
// a descriptor boundary.
bool DescriptorLoopFits(const u8* p, const u8* end) {
    while (p < end) {
        // The two-byte test comes first because p[1] may be read only when it lies inside the
        // loop. With 5 bytes left, a descriptor length of 3 fits exactly and 4 fails. An empty
        // loop passes.
        if (end - p < 2 || (u32)(end - p) < 2u + p[1]) return false;
        p += 2 + p[1];
    }
    return true;
}

// A loop of entries, each a head of `head` bytes with a 12-bit descriptor loop length at
// `lenAt`, followed by its descriptors; the last entry ends exactly at `end`.
bool EntryLoopFits(const u8* p, const u8* end, u32 head, u32 lenAt) {
    while (p < end) {
        // The whole head must be present before Get12 reads the length in it, so callers must keep
        // lenAt + 2 within head. In a PMT entry (head 5, lenAt 3) a loop length of 6 makes the
        // entry 11 bytes.
        if ((u32)(end - p) < head) return false;
        u32 len = Get12(p + lenAt);
        p += head;
        if ((u32)(end - p) < len || !DescriptorLoopFits(p, p + len)) return false;
        p += len;
    }
    return true;
}

// A 12-bit length at p opening a descriptor loop that must fit before `end`; p moves past it.
bool LeadingLoopFits(const u8*& p, const u8* end) {
    // After a failure p may already stand past the length field, so callers give up at once and do
    // not use it again.
    if (end - p < 2) return false;
    u32 len = Get12(p);
    p += 2;
    if ((u32)(end - p) < len || !DescriptorLoopFits(p, p + len)) return false;
    p += len;
    return true;
}

// The loop layout of the tables we decode; other tables are only length- and CRC-checked.
bool LayoutFits(u8 tableId, const u8* pay, const u8* end) {
    // pay and end bound the payload without header and CRC. Each case first skips the table's
    // fixed fields, then hands the head size and the offset of the length field of its entries to
    // EntryLoopFits.
    switch (tableId) {
    // A PAT has no descriptors, just four-byte pairs of program number and PID, so a remainder
    // means a cut entry.
    case 0x00: return (end - pay) % 4 == 0;
    case 0x02: {
        // Two bytes of PCR PID come before the program's descriptor loop; the elementary streams
        // follow with five-byte heads.
        if (end - pay < 2) return false;
        const u8* p = pay + 2;
        return LeadingLoopFits(p, end) && EntryLoopFits(p, end, 5, 3);
    }
    case 0x42:
    case 0x46: return end - pay >= 3 && EntryLoopFits(pay + 3, end, 5, 3);
    case 0x40:
    case 0x41:
    case 0x4A: {
        const u8* p = pay;
        // NIT and BAT share this shape: a descriptor loop, a 12-bit length, then the transport
        // streams with six-byte heads.
        if (!LeadingLoopFits(p, end) || end - p < 2) return false;
        u32 tsLoop = Get12(p);
        p += 2;
        // Equality is required, not just a fit: bytes left over after the transport stream loop
        // reject the section too.
        return (u32)(end - p) == tsLoop && EntryLoopFits(p, end, 6, 4);
    }
    // An EIT has six fixed bytes after the header, the same six that NewEIT reads and
    // DecodeEitSection skips, then events with twelve-byte heads. An id with no case above passes
    // here unmeasured.
    default: return !IsEitTable(tableId) || (end - pay >= 6 && EntryLoopFits(pay + 6, end, 12, 10));
    }
}

// These ids must use the long header, since LayoutFits measures them from byte 8 and the decoders
// depend on extension, version and section number. A table added to LayoutFits with that header
// belongs here as well.
bool NeedsSyntax(u8 tableId) {
    return tableId == 0x00 || tableId == 0x02 || tableId == 0x40 || tableId == 0x41 || tableId == 0x42 ||
           tableId == 0x46 || tableId == 0x4A || IsEitTable(tableId);
}

// Running the CRC over the section together with its own four CRC bytes leaves 0 when nothing
// changed, so the stored value need not be extracted.
bool CrcMatches(const u8* data, u32 size) { return ORXOS_Crc32(data, size) == 0; }

// Returns 1 so that CheckSection can trace and fail in one statement; the table decoders call it
// for the trace alone and ignore the result.
int Drop(const char* why, u32 tableId) {
    ORX_TRACE_ERR("section of table 0x%02x dropped: %s\n", (unsigned)tableId, why);
    return 1;
}

void LibraryMessage(dvbpsi_t*, const dvbpsi_msg_level_t, const char* msg) { fprintf(stderr, "%s\n", msg); }

// Needs the section bytes already copied into p_data and total already checked, because it reads
// up to byte 7 and the CRC without testing a length.
void FillHeader(dvbpsi_psi_section_t* s, u32 total) {
    const u8* d = s->p_data;
    s->i_table_id = d[0];
    s->b_syntax_indicator = (d[1] & 0x80) != 0;
    s->b_private_indicator = (d[1] & 0x40) != 0;
    // The length field does not count the three head bytes, so a section of 1024 bytes has
    // i_length 1021.
    s->i_length = (u16)Get12(d + 1);
    s->p_payload_start = s->p_data + (s->b_syntax_indicator ? kSyntaxHeader : 3);
    s->p_payload_end = s->p_data + total;
    if (s->b_syntax_indicator) {
        s->i_extension = Get16(d + 3);
        s->i_version = (u8)((d[5] >> 1) & 0x1F);
        s->b_current_next = (d[5] & 0x01) != 0;
        s->i_number = d[6];
        s->i_last_number = d[7];
    }
    if (HasCrc(s->i_table_id, s->b_syntax_indicator)) {
        // The payload end moves back over the CRC so that decoders walking up to p_payload_end do
        // not take it for data; the CRC is then read from that very position.
        s->p_payload_end -= kCrcSize;
        const u8* c = s->p_payload_end;
        s->i_crc = ((u32)c[0] << 24) | ((u32)c[1] << 16) | ((u32)c[2] << 8) | c[3];
    }
}

// ---- whole tables through one library decoder ----

struct TableKind {
    const char* pcName;
    u8 aui1TableIds[2];
    bool (*pfAttach)(dvbpsi_t* h, u8 tableId, u16 extension, void** slot);
    void (*pfDetach)(dvbpsi_t* h);   // null: attached through a library demux, by id and extension
};

// Callback through which the library hands over a finished table, now owned by us. The list may
// complete a table more than once; the first stays in the slot and later ones are deleted. The
// slot must therefore be null before decoding starts.
template <typename T, void (*Delete)(T*)>
void KeepFirst(void* data, T* table) {
    void** slot = static_cast<void**>(data);
    if (*slot) Delete(table);
    else *slot = table;
}

bool AttachPat(dvbpsi_t* h, u8, u16, void** slot) {
    return dvbpsi_pat_attach(h, KeepFirst<dvbpsi_pat_t, ORXDVBPSI_DeletePAT>, slot);
}
// The program number the library decoder wants is the table id extension of the first accepted
// section, so callers need not know it beforehand.
bool AttachPmt(dvbpsi_t* h, u8, u16 program, void** slot) {
    return dvbpsi_pmt_attach(h, program, KeepFirst<dvbpsi_pmt_t, ORXDVBPSI_DeletePMT>, slot);
}
bool AttachSdt(dvbpsi_t* h, u8 tableId, u16 extension, void** slot) {
    return dvbpsi_sdt_attach(h, tableId, extension, KeepFirst<dvbpsi_sdt_t, ORXDVBPSI_DeleteSDT>, slot);
}
bool AttachNit(dvbpsi_t* h, u8 tableId, u16 extension, void** slot) {
    return dvbpsi_nit_attach(h, tableId, extension, KeepFirst<dvbpsi_nit_t, ORXDVBPSI_DeleteNIT>, slot);
}
bool AttachBat(dvbpsi_t* h, u8 tableId, u16 extension, void** slot) {
    return dvbpsi_bat_attach(h, tableId, extension, KeepFirst<dvbpsi_bat_t, ORXDVBPSI_DeleteBAT>, slot);
}

const TableKind kPat = {"PAT", {0x00, 0x00}, AttachPat, dvbpsi_pat_detach};
const TableKind kPmt = {"PMT", {0x02, 0x02}, AttachPmt, dvbpsi_pmt_detach};
const TableKind kSdt = {"SDT", {0x42, 0x46}, AttachSdt, nullptr};
const TableKind kNit = {"NIT", {0x40, 0x41}, AttachNit, nullptr};
const TableKind kBat = {"BAT", {0x4A, 0x4A}, AttachBat, nullptr};

bool KindTakes(const TableKind& kind, u8 tableId) {
    return tableId == kind.aui1TableIds[0] || tableId == kind.aui1TableIds[1];
}

// Sections of another table than the one being decoded have no decoder: the library drops them.
void NoNewSubtable(dvbpsi_t*, uint8_t, uint16_t, void*) {}

// Returns null for an absent array or entry and then leaves *size alone. Both list decoders skip
// such an entry and go on with the next.
const u8* SectionAt(const ORXDVBPSI_SectionList* list, u32 i, u32* size) {
    const u8* data = list->ppu1Sections ? list->ppu1Sections[i] : nullptr;
    if (!data) return nullptr;
    if (list->pui4Sizes) *size = list->pui4Sizes[i];
    else *size = 3u + Get12(data + 1);   // a whole section as the demux assembled it
    return data;
}

// Copies each section into a library section, lets the first acceptable one choose the decoder,
// and pushes the rest into it. The library calls KeepFirst when the table is complete, which fills
// `table`; if that does not happen the result is null.
void* DecodeTable(const TableKind& kind, const ORXDVBPSI_SectionList* list) {
    if (!list) return nullptr;
    // A fresh handle for each call means no version or half-collected table from an earlier list
    // can influence this one.
    dvbpsi_t* h = dvbpsi_new(LibraryMessage, DVBPSI_MSG_ERROR);
    if (!h) return nullptr;
    bool demux = !kind.pfDetach;
    // The demux has to be on the handle before a table decoder is attached through it. If this
    // fails only the handle exists, so it alone is released.
    if (demux && !dvbpsi_AttachDemux(h, NoNewSubtable, nullptr)) {
        dvbpsi_delete(h);
        return nullptr;
    }
    void* table = nullptr;
    bool attached = false;
    u8 tableId = 0;
    u16 extension = 0;
    for (u32 i = 0; i < list->ui4Count; ++i) {
        u32 size = 0;
        const u8* data = SectionAt(list, i, &size);
        if (!data) continue;
        dvbpsi_psi_section_t* s = ORXDVBPSI_NewSection(data, size);
        if (!s) continue;
        // The first accepted section fixes the identity. After an SDT section 0x42 with extension
        // 1, one with 0x46 or extension 2 is dropped. For PAT and PMT only the table id is
        // compared here.
        if (!KindTakes(kind, s->i_table_id) ||
            (attached && (s->i_table_id != tableId || (demux && s->i_extension != extension)))) {
            Drop(attached ? "another table" : "not the table asked for", s->i_table_id);
            dvbpsi_DeletePSISections(s);
            continue;
        }
        if (!attached) {
            tableId = s->i_table_id;
            extension = s->i_extension;
            if (!kind.pfAttach(h, tableId, extension, &table)) {
                // Nothing has taken the section over yet, so it is freed here. `attached` stays
                // false, and the clean-up below then skips pfDetach and the trace.
                dvbpsi_DeletePSISections(s);
                break;
            }
            attached = true;
        }
        // From here the section belongs to the library and must not be read again; this may also
        // be the moment when KeepFirst fills `table`.
        ORXDVBPSI_PushSection(h, s);
    }
    // The decoder goes before the handle, which the library expects to be without one when
    // deleted. The finished table is already ours and outlives both.
    if (demux) dvbpsi_DetachDemux(h);
    else if (attached) kind.pfDetach(h);
    dvbpsi_delete(h);
    if (!table && attached) ORX_TRACE_ERR("%s incomplete: %u sections\n", kind.pcName, (unsigned)list->ui4Count);
    return table;
}

// ---- our EIT decoder ----

const u8* EventDescriptors(ORXDVBPSI_EitEvent* event, const u8* p, const u8* end) {
    // Copies descriptors while a whole one fits. If memory for one runs out, that one is skipped
    // and the walk continues, so the event may hold fewer descriptors than were sent.
    while (end - p >= 2 && (u32)(end - p) >= 2u + p[1]) {
        dvbpsi_descriptor_t* d = dvbpsi_NewDescriptor(p[0], p[1], const_cast<u8*>(p + 2));
        if (d) event->p_first_descriptor = dvbpsi_AddDescriptor(event->p_first_descriptor, d);
        p += 2 + p[1];
    }
    // Returns the loop's end and not where the walk stopped, so an odd tail inside one event
    // cannot shift the start of the next.
    return end;
}

// Appends the events of one section to eit. Only the section number is taken from its header, so
// choosing sections of the same service and table is the caller's task.
void DecodeEitSection(ORXDVBPSI_Eit* eit, const dvbpsi_psi_section_t* s) {
    const u8* end = s->p_payload_end;
    const u8* p = s->p_payload_start + 6;
    // An event head is 12 bytes; one with an empty loop may end the section exactly.
    while (p + 12 <= end) {
        u16 id = Get16(p);
        // Five bytes become one 40-bit number: C0 79 12 45 00 gives 0xC079124500, date C079 and
        // time 12:45:00. The casts to u64 matter, as a 32-bit value cannot be shifted by 32.
        u64 start = ((u64)p[2] << 32) | ((u64)p[3] << 24) | ((u64)p[4] << 16) | ((u64)p[5] << 8) | p[6];
        u32 duration = ((u32)p[7] << 16) | ((u32)p[8] << 8) | p[9];
        // Byte 10 is shared by three fields: 90 20 in bytes 10 and 11 means running status 4, the
        // CA flag set and 32 bytes of descriptors.
        u8 running = (u8)(p[10] >> 5);
        bool freeCa = (p[10] & 0x10) != 0;
        u32 len = Get12(p + 10);
        p += 12;
        // Sections can also arrive here through the public calls without CheckSection, so a loop
        // length past the payload is cut to its end.
        const u8* loopEnd = (u32)(end - p) < len ? end : p + len;
        ORXDVBPSI_EitEvent* event = ORXDVBPSI_EITAddEvent(eit, id, start, duration, running, freeCa, s->i_number);
        // Out of memory ends this section; the events added before remain in the record.
        if (!event) return;
        // Stores the length after the cut above, which can be smaller than the one broadcast.
        event->i_descriptors_length = (u16)(loopEnd - p);
        p = EventDescriptors(event, p, loopEnd);
    }
}

// The private block goes first, since its only pointer lives in the record.
void FreeLinkage(ORXDVBPSI_LinkageDr* dr) {
    if (dr->pu1Private) ORXDB_ParserMemFree(dr->pu1Private);
    ORXDB_ParserMemFree(dr);
}

}  // namespace

extern "C" {

// The checks run from cheap to deep, each making the next one's reads valid: the head, then the
// total against the buffer, then header and CRC, and the loops last.
int ORXDVBPSI_CheckSection(const u8* data, u32 size, u32* sectionSize) {
    // The trace wants a table id, but data[0] exists only if at least one byte arrived; otherwise
    // 0 is shown.
    if (!data || size < 3) return Drop("shorter than its head", data && size ? data[0] : 0);
    u8 tableId = data[0];
    bool syntax = (data[1] & 0x80) != 0;
    u32 total = 3u + Get12(data + 1);
    if (total > size) return Drop("length past the bytes received", tableId);
    // Twelve bits allow 3 + 4095 = 4098 bytes, so this limit rejects the lengths 4094 and 4095.
    if (total > ORXDVBPSI_MAX_SECTION) return Drop("oversize", tableId);
    bool crc = HasCrc(tableId, syntax);
    // Header and CRC make 12 bytes the smallest long section. The next test asks 7 of a short
    // section with a CRC, so that subtracting the CRC cannot put the end before the payload.
    if (syntax && total < kSyntaxHeader + kCrcSize) return Drop("shorter than its header", tableId);
    if (!syntax && crc && total < 3 + kCrcSize) return Drop("shorter than its header", tableId);
    if (NeedsSyntax(tableId) && !syntax) return Drop("no section syntax", tableId);
    // Runs over total and not size: the buffer may hold more bytes after the section, and these
    // would spoil the result.
    if (crc && !CrcMatches(data, total)) return Drop("bad CRC", tableId);
    const u8* pay = data + (syntax ? kSyntaxHeader : 3);
    const u8* end = data + total - (crc ? kCrcSize : 0);
    if (!LayoutFits(tableId, pay, end)) return Drop("a loop or descriptor runs past its end", tableId);
    if (sectionSize) *sectionSize = total;
    return 0;
}

dvbpsi_psi_section_t* ORXDVBPSI_NewSection(const u8* data, u32 size) {
    u32 total = 0;
    if (ORXDVBPSI_CheckSection(data, size, &total) != 0) return nullptr;
    dvbpsi_psi_section_t* s = dvbpsi_NewPSISection((int)total);
    if (!s) return nullptr;
    // Copies only the section's own bytes, so the caller may reuse its buffer afterwards.
    // FillHeader reads this copy and has to follow it.
    memcpy(s->p_data, data, total);
    FillHeader(s, total);
    return s;
}

// Calls the decoder's gather function directly, because the section is already assembled and needs
// no packet parsing. With no decoder attached the section is freed, so in either case the caller
// has given it up.
void ORXDVBPSI_PushSection(dvbpsi_t* handle, dvbpsi_psi_section_t* section) {
    if (!section) return;
    if (!handle || !handle->p_decoder || !handle->p_decoder->pf_gather) {
        dvbpsi_DeletePSISections(section);
        return;
    }
    handle->p_decoder->pf_gather(handle, section);
}

// The cast is right only because the kind's attach function stores through KeepFirst for this same
// type; the kind and the return type must be changed together.
dvbpsi_pat_t* ORXDVBPSI_DecodePAT(const ORXDVBPSI_SectionList* s) { return (dvbpsi_pat_t*)DecodeTable(kPat, s); }
dvbpsi_pmt_t* ORXDVBPSI_DecodePMT(const ORXDVBPSI_SectionList* s) { return (dvbpsi_pmt_t*)DecodeTable(kPmt, s); }
dvbpsi_sdt_t* ORXDVBPSI_DecodeSDT(const ORXDVBPSI_SectionList* s) { return (dvbpsi_sdt_t*)DecodeTable(kSdt, s); }
dvbpsi_nit_t* ORXDVBPSI_DecodeNIT(const ORXDVBPSI_SectionList* s) { return (dvbpsi_nit_t*)DecodeTable(kNit, s); }
dvbpsi_bat_t* ORXDVBPSI_DecodeBAT(const ORXDVBPSI_SectionList* s) { return (dvbpsi_bat_t*)DecodeTable(kBat, s); }

void ORXDVBPSI_ReleaseDecoded(dvbpsi_descriptor_t* list) {
    for (dvbpsi_descriptor_t* d = list; d; d = d->p_next) {
        if (!d->p_decoded) continue;
        if (d->i_tag == kTagLinkage) FreeLinkage(static_cast<ORXDVBPSI_LinkageDr*>(d->p_decoded));
        else if (d->i_tag == kTagCableDelivery || d->i_tag == kTagLcn83 || d->i_tag == kTagLcn82)
            ORXDB_ParserMemFree(d->p_decoded);
        else continue;
        // Must be cleared: the library's delete frees a non-null p_decoded itself, and this block
        // came from the parser pool. It also lets the descriptor be decoded again.
        d->p_decoded = nullptr;
    }
}

void ORXDVBPSI_DeletePAT(dvbpsi_pat_t* pat) {
    if (pat) dvbpsi_pat_delete(pat);
}

void ORXDVBPSI_DeletePMT(dvbpsi_pmt_t* pmt) {
    if (!pmt) return;
    // Records can hang on the program's descriptors and on those of each stream, and both lists
    // must be released before the library deletes the table that holds them.
    ORXDVBPSI_ReleaseDecoded(pmt->p_first_descriptor);
    for (dvbpsi_pmt_es_t* es = pmt->p_first_es; es; es = es->p_next) ORXDVBPSI_ReleaseDecoded(es->p_first_descriptor);
    dvbpsi_pmt_delete(pmt);
}

void ORXDVBPSI_DeleteSDT(dvbpsi_sdt_t* sdt) {
    if (!sdt) return;
    for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) ORXDVBPSI_ReleaseDecoded(s->p_first_descriptor);
    dvbpsi_sdt_delete(sdt);
}

void ORXDVBPSI_DeleteNIT(dvbpsi_nit_t* nit) {
    if (!nit) return;
    ORXDVBPSI_ReleaseDecoded(nit->p_first_descriptor);
    for (dvbpsi_nit_ts_t* ts = nit->p_first_ts; ts; ts = ts->p_next) ORXDVBPSI_ReleaseDecoded(ts->p_first_descriptor);
    dvbpsi_nit_delete(nit);
}

void ORXDVBPSI_DeleteBAT(dvbpsi_bat_t* bat) {
    if (!bat) return;
    ORXDVBPSI_ReleaseDecoded(bat->p_first_descriptor);
    for (dvbpsi_bat_ts_t* ts = bat->p_first_ts; ts; ts = ts->p_next) ORXDVBPSI_ReleaseDecoded(ts->p_first_descriptor);
    dvbpsi_bat_delete(bat);
}

// Operators put the LCN in 0x83 (EICTA) or in the private 0x82 with the same layout: per
// service a visible flag, five reserved bits and a 10-bit number. Broadcasters send the
// reserved bits as 1, so reading them as part of the number gives channels like 15366.
ORXDVBPSI_LcnDr* ORXDVBPSI_DecodeLCNDr(dvbpsi_descriptor_t* d) {
    // Length 0 passes and gives a record with no entries. The largest multiple of 4 in a length
    // byte is 252, so 63 entries fit the array.
    if (!d || (d->i_tag != kTagLcn83 && d->i_tag != kTagLcn82) || d->i_length % 4 != 0) return nullptr;
    if (d->p_decoded) return static_cast<ORXDVBPSI_LcnDr*>(d->p_decoded);
    ORXDVBPSI_LcnDr* dr = static_cast<ORXDVBPSI_LcnDr*>(ORXDB_ParserMemAlloc(sizeof(ORXDVBPSI_LcnDr)));
    if (!dr) return nullptr;
    memset(dr, 0, sizeof(*dr));
    dr->ui1Count = (u8)(d->i_length / 4);
    for (u32 i = 0; i < dr->ui1Count; ++i) {
        const u8* p = d->p_data + 4 * i;
        ORXDVBPSI_LcnEntry& e = dr->astEntries[i];
        e.ui4ServiceId = Get16(p);
        e.ui4Visible = p[2] >> 7;
        // For FC 06 this gives visible 1 and number 6; with the reserved bits left in, the same
        // bytes would read 0x3C06, which is 15366.
        e.ui4Lcn = ((u32)(p[2] & 0x03) << 8) | p[3];
        ORX_TRACE_INFO("LCN service %u -> %u\n", (unsigned)e.ui4ServiceId, (unsigned)e.ui4Lcn);
    }
    d->p_decoded = dr;
    return dr;
}

ORXDVBPSI_LinkageDr* ORXDVBPSI_DecodeDvbLinkageDr(dvbpsi_descriptor_t* d) {
    if (!d) return nullptr;
    if (d->i_tag != kTagLinkage) {
        fprintf(stderr, "bad tag (0x%x)\n", d->i_tag);
        return nullptr;
    }
    if (d->p_decoded) return static_cast<ORXDVBPSI_LinkageDr*>(d->p_decoded);
    // Seven fixed bytes come before the private data. This test also keeps the subtraction below
    // from going under zero.
    if (d->i_length < 7) {
        fprintf(stderr, "libdvbpsi error (dr_4a decoder): descriptor of %u bytes, at least 7\n", d->i_length);
        return nullptr;
    }
    ORXDVBPSI_LinkageDr* dr = static_cast<ORXDVBPSI_LinkageDr*>(ORXDB_ParserMemAlloc(sizeof(ORXDVBPSI_LinkageDr)));
    if (!dr) {
        fprintf(stderr, "libdvbpsi error (dr_43 decoder): out of memory\n");
        return nullptr;
    }
    const u8* p = d->p_data;
    dr->ui2TsId = Get16(p);
    dr->ui2OrigNetworkId = Get16(p + 2);
    dr->ui2ServiceId = Get16(p + 4);
    dr->ui1LinkageType = p[6];
    dr->ui1PrivateLength = (u8)(d->i_length - 7);
    // The block is not zeroed after allocation, so each field has to be set here; FreeLinkage
    // relies on null meaning no private block.
    dr->pu1Private = nullptr;
    if (dr->ui1PrivateLength) {
        dr->pu1Private = static_cast<u8*>(ORXDB_ParserMemAlloc(dr->ui1PrivateLength));
        if (!dr->pu1Private) {
            fprintf(stderr, "libdvbpsi error (dr_ota decoder): out of memory\n");
            // p_decoded is still null at this point, so a later call can try again.
            ORXDB_ParserMemFree(dr);
            return nullptr;
        }
        memcpy(dr->pu1Private, p + 7, dr->ui1PrivateLength);
    }
    d->p_decoded = dr;
    return dr;
}

// The library's own 0x44 decoder keeps the BCD words; the tuner wants kHz and kS/s.
ORXDVBPSI_CableDelivDr* ORXDVBPSI_DecodeCableDelivSysDr(dvbpsi_descriptor_t* d) {
    if (!d) return nullptr;
    if (d->i_tag != kTagCableDelivery) {
        fprintf(stderr, "libdvbpsi error (dr_44 decoder): bad tag (0x%x)\n", d->i_tag);
        return nullptr;
    }
    if (d->p_decoded) return static_cast<ORXDVBPSI_CableDelivDr*>(d->p_decoded);
    if (d->i_length < 11) {
        fprintf(stderr, "libdvbpsi error (dr_44 decoder): descriptor of %u bytes, at least 11\n", d->i_length);
        return nullptr;
    }
    ORXDVBPSI_CableDelivDr* dr =
        static_cast<ORXDVBPSI_CableDelivDr*>(ORXDB_ParserMemAlloc(sizeof(ORXDVBPSI_CableDelivDr)));
    if (!dr) {
        fprintf(stderr, "libdvbpsi error (dr_44 decoder): out of memory\n");
        return nullptr;
    }
    const u8* p = d->p_data;
    // Eight BCD digits of MHz with four decimals: the first seven are kHz.
    u32 khz = 0;
    // Even digits sit in the high half of a byte. 03 46 00 00 gives the digits 0 3 4 6 0 0 0, or
    // 346000 kHz; the eighth digit, 100 Hz, is dropped.
    for (u32 digit = 0; digit < 7; ++digit) khz = khz * 10 + ORXSI_BcdDigit(p[digit / 2], digit % 2 == 0);
    // Seven BCD digits of Msymbol/s with four decimals from byte 7: digits 2 to 6 are kS/s.
    u32 ks = 0;
    // 00 68 75 in bytes 7 to 9 gives the digits 0 6 8 7 5, or 6875 kS/s. The seventh digit shares
    // byte 10 with the inner FEC read below.
    for (u32 digit = 1; digit < 6; ++digit) ks = ks * 10 + ORXSI_BcdDigit(p[7 + digit / 2], digit % 2 == 0);
    dr->ui4FrequencyKHz = khz;
    dr->ui4SymbolRateKS = ks;
    dr->ui4Modulation = p[6];
    dr->ui1FecOuter = (u8)(p[5] & 0x0F);
    dr->ui1FecInner = (u8)(p[10] & 0x0F);
    d->p_decoded = dr;
    return dr;
}

ORXDVBPSI_Eit* ORXDVBPSI_NewEIT(const dvbpsi_psi_section_t* s) {
    // The six bytes are the fixed fields read below; a shorter payload gives no record.
    if (!s || s->p_payload_end - s->p_payload_start < 6) return nullptr;
    ORXDVBPSI_Eit* eit = static_cast<ORXDVBPSI_Eit*>(ORXDB_ParserMemAlloc(sizeof(ORXDVBPSI_Eit)));
    if (!eit) return nullptr;
    memset(eit, 0, sizeof(*eit));
    const u8* p = s->p_payload_start;
    eit->i_service_id = s->i_extension;
    eit->i_version = s->i_version;
    eit->b_current_next = s->b_current_next;
    eit->i_table_id = s->i_table_id;
    eit->i_ts_id = Get16(p);
    eit->i_network_id = Get16(p + 2);
    eit->i_segment_last_section_number = p[4];
    eit->i_last_table_id = p[5];
    eit->i_section_number = s->i_number;
    eit->i_last_section_number = s->i_last_number;
    return eit;
}

ORXDVBPSI_EitEvent* ORXDVBPSI_EITAddEvent(ORXDVBPSI_Eit* eit, u16 eventId, u64 startTime, u32 duration,
                                          u8 runningStatus, bool freeCa, u8 sectionNumber) {
    if (!eit) return nullptr;
    ORXDVBPSI_EitEvent* e = static_cast<ORXDVBPSI_EitEvent*>(ORXDB_ParserMemAlloc(sizeof(ORXDVBPSI_EitEvent)));
    if (!e) return nullptr;
    // Zeroing gives a null p_next and descriptor list, which the append below and DeleteEIT depend
    // on.
    memset(e, 0, sizeof(*e));
    e->i_event_id = eventId;
    e->i_start_time = startTime;
    e->i_duration = duration;
    e->i_running_status = runningStatus;
    e->b_free_ca = freeCa;
    e->i_section_number = sectionNumber;
    // Walks the link fields themselves, so an empty list needs no case of its own. Broadcast order
    // is kept, and each append passes all earlier events.
    ORXDVBPSI_EitEvent** tail = &eit->p_first_event;
    while (*tail) tail = &(*tail)->p_next;
    *tail = e;
    return e;
}

void ORXDVBPSI_DecodeEITSections(ORXDVBPSI_Eit* eit, const dvbpsi_psi_section_t* sections) {
    for (const dvbpsi_psi_section_t* s = sections; s && eit; s = s->p_next) DecodeEitSection(eit, s);
}

void ORXDVBPSI_DeleteEIT(ORXDVBPSI_Eit* eit) {
    if (!eit) return;
    for (ORXDVBPSI_EitEvent* e = eit->p_first_event; e;) {
        // The link is read before the event is freed. The descriptors go back to the library that
        // allocated them, the event to the parser pool.
        ORXDVBPSI_EitEvent* next = e->p_next;
        dvbpsi_DeleteDescriptors(e->p_first_descriptor);
        ORXDB_ParserMemFree(e);
        e = next;
    }
    ORXDB_ParserMemFree(eit);
}

void ORXDVBPSI_GatherPfEITSections(ORXDVBPSI_PfEitDecoder* decoder, const dvbpsi_psi_section_t* section) {
    if (!decoder || !section) return;
    if (!section->b_syntax_indicator) {
        fprintf(stderr, "libdvbpsi error (EIT decoder): invalid section (section_syntax_indicator == 0)\n");
        return;
    }
    // After a gap a record still being built is thrown away, so that events from before and after
    // it are not mixed.
    if (decoder->bDiscontinuity) {
        ORXDVBPSI_DeleteEIT(decoder->pstBuilding);
        decoder->pstBuilding = nullptr;
        decoder->bDiscontinuity = false;
    }
    if (!decoder->pstBuilding) {
        decoder->pstBuilding = ORXDVBPSI_NewEIT(section);
        if (!decoder->pstBuilding) return;
        decoder->ui1SectionNumber = section->i_number;
        decoder->ui1LastSectionNumber = section->i_last_number;
    }
    DecodeEitSection(decoder->pstBuilding, section);
    ORXDVBPSI_Eit* eit = decoder->pstBuilding;
    // Cleared before the callback runs, because the callback owns the record and may delete it at
    // once. The next section then starts a new one.
    decoder->pstBuilding = nullptr;
    if (decoder->pfCallback) decoder->pfCallback(decoder->pCbData, eit);
    else ORXDVBPSI_DeleteEIT(eit);
}

// Unlike DecodeTable, this does not wait for completeness: gaps in the section numbers go
// unreported, and a section listed twice adds its events twice.
ORXDVBPSI_Eit* ORXDVBPSI_DecodeEIT(const ORXDVBPSI_SectionList* list) {
    if (!list) return nullptr;
    ORXDVBPSI_Eit* eit = nullptr;
    for (u32 i = 0; i < list->ui4Count; ++i) {
        u32 size = 0;
        const u8* data = SectionAt(list, i, &size);
        dvbpsi_psi_section_t* s = data ? ORXDVBPSI_NewSection(data, size) : nullptr;
        if (!s) continue;
        // The first accepted section sets the table id and service; later sections must match
        // both. A schedule spread over 0x50 and 0x51 therefore needs one call for each table id.
        if (!IsEitTable(s->i_table_id) || (eit && (s->i_table_id != eit->i_table_id || s->i_extension != eit->i_service_id))) {
            Drop("not a section of this EIT", s->i_table_id);
        } else {
            if (!eit) eit = ORXDVBPSI_NewEIT(s);
            if (eit) DecodeEitSection(eit, s);
        }
        // These sections are not pushed into a library decoder, so each copy is freed here,
        // whether it was used or dropped.
        dvbpsi_DeletePSISections(s);
    }
    return eit;
}

}  // extern "C"
