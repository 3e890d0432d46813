// Our additions to libdvbpsi: the glue that hands received sections to the library's table
// decoders (one decoder per delivered table, so tables of several sections complete), and
// our own decoders for what the library lacks or gives in another form: logical channel
// numbers (0x83, 0x82), the OTA linkage (0x4A), the cable delivery parameters in kHz and
// kS/s (0x44) and EIT sections decoded one by one with the section number kept per event.
// Broadcast bytes are never trusted: a section is checked against the bytes received and its
// whole loop layout before the library sees it, and our decoders check every length.
#ifndef ORX_SI_DVBPSI_ADDITIONS_H
#define ORX_SI_DVBPSI_ADDITIONS_H

#include <stdbool.h>
#include <stdint.h>
#include <sys/types.h>

#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/bat.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/sdt.h>

#include "platform/os/os_types.h"

// A private section is at most 4096 bytes with its 3-byte head.
#define ORXDVBPSI_MAX_SECTION 4096u

// The received sections of one table, each a whole section as received. ui4Size holds the
// bytes received for section i; a null size list means each buffer holds exactly the
// section its header describes (the demux assembled it by that length).
struct ORXDVBPSI_SectionList {
    u32 ui4Count;
    const u8* const* ppu1Sections;
    const u32* pui4Sizes;
};

// Decoded logical channel number descriptor (0x83 or 0x82), from the parser pool.
struct ORXDVBPSI_LcnEntry {
    u32 ui4ServiceId;
    u32 ui4Visible;        // 0 or 1
    u32 ui4Lcn;            // 10 bits
};
struct ORXDVBPSI_LcnDr {
    u8 ui1Count;           // descriptor length / 4, at most 63
    ORXDVBPSI_LcnEntry astEntries[64];
};
ORX_ASSERT_SIZE32(ORXDVBPSI_LcnDr, 772);

// Decoded OTA linkage descriptor (0x4A), from the parser pool; the private bytes are a
// separate parser-pool block, null when there are none.
struct ORXDVBPSI_LinkageDr {
    u16 ui2TsId;
    u16 ui2OrigNetworkId;
    u16 ui2ServiceId;
    u8 ui1LinkageType;
    u8 ui1PrivateLength;
    u8* pu1Private;
};
ORX_ASSERT_SIZE32(ORXDVBPSI_LinkageDr, 12);

// Decoded cable delivery system descriptor (0x44), from the parser pool.
struct ORXDVBPSI_CableDelivDr {
    u32 ui4FrequencyKHz;
    u32 ui4Modulation;     // the descriptor's modulation byte
    u32 ui4SymbolRateKS;
    u8 ui1FecInner;
    u8 ui1FecOuter;
};

// An EIT event of our own decoder, with the section it came from (parser pool). Its
// descriptors are the library's (freed with dvbpsi_DeleteDescriptors).
struct ORXDVBPSI_EitEvent {
    u16 i_event_id;
    alignas(8) u64 i_start_time;      // 16 bits MJD, 24 bits BCD time
    u32 i_duration;                   // 24 bits BCD
    u8 i_running_status;
    bool b_free_ca;
    bool b_nvod;
    u16 i_descriptors_length;
    dvbpsi_descriptor_t* p_first_descriptor;
    ORXDVBPSI_EitEvent* p_next;
    u8 i_section_number;
};
ORX_ASSERT_SIZE32(ORXDVBPSI_EitEvent, 40);

// An EIT of our own decoder (parser pool): the header of its first section and the events.
struct ORXDVBPSI_Eit {
    u16 i_service_id;                 // table_id_extension
    u8 i_version;
    bool b_current_next;
    u16 i_ts_id;
    u16 i_network_id;                 // original_network_id
    u8 i_segment_last_section_number;
    u8 i_last_table_id;
    u8 i_table_id;
    u8 i_section_number;              // of the section that started the record
    u8 i_last_section_number;
    ORXDVBPSI_EitEvent* p_first_event;
};
ORX_ASSERT_SIZE32(ORXDVBPSI_Eit, 20);

// The present/following gatherer: each section becomes one EIT record at once. The callback
// owns the record and frees it with ORXDVBPSI_DeleteEIT.
typedef void (*ORXDVBPSI_EitCallback)(void* cbData, ORXDVBPSI_Eit* eit);
struct ORXDVBPSI_PfEitDecoder {
    ORXDVBPSI_EitCallback pfCallback;
    void* pCbData;
    bool bDiscontinuity;              // set by the owner after a gap; the next section clears it
    ORXDVBPSI_Eit* pstBuilding;
    u8 ui1SectionNumber;
    u8 ui1LastSectionNumber;
};

#ifdef __cplusplus
extern "C" {
#endif

// The parser pool (module pool 0): every record of our decoders and of the SI parsers.
// Any task; null when the pool is exhausted or not made yet.
void* ORXDB_ParserMemAlloc(u32 size);
void ORXDB_ParserMemFree(void* block);

// Checks one received section: its length against the bytes received (at most `size`), a
// syntax section's header and CRC, and, for PAT, PMT, SDT, NIT, BAT and EIT, that every loop
// and descriptor ends exactly where its length says. 0 and the section's size; 1 when it
// must be dropped (traced). Any task, no state.
int ORXDVBPSI_CheckSection(const u8* data, u32 size, u32* sectionSize);

// A library section holding a copy of the checked bytes, its header fields filled; null when
// the check fails or memory is missing. The library frees it once pushed.
dvbpsi_psi_section_t* ORXDVBPSI_NewSection(const u8* data, u32 size);
// Hands a section to the decoder attached to the handle, which takes it over.
void ORXDVBPSI_PushSection(dvbpsi_t* handle, dvbpsi_psi_section_t* section);

// Whole-table decoding: every section of the list goes through one library decoder, set up
// for the table id and extension of the first good section (sections of another table are
// dropped). The decoded table when the sections complete it, else null. The caller frees it
// with the matching ORXDVBPSI_Delete call. Called in the parsing task; no lock.
dvbpsi_pat_t* ORXDVBPSI_DecodePAT(const ORXDVBPSI_SectionList* sections);
dvbpsi_pmt_t* ORXDVBPSI_DecodePMT(const ORXDVBPSI_SectionList* sections);
dvbpsi_sdt_t* ORXDVBPSI_DecodeSDT(const ORXDVBPSI_SectionList* sections);   // 0x42, 0x46
dvbpsi_nit_t* ORXDVBPSI_DecodeNIT(const ORXDVBPSI_SectionList* sections);   // 0x40, 0x41
dvbpsi_bat_t* ORXDVBPSI_DecodeBAT(const ORXDVBPSI_SectionList* sections);   // 0x4A

// Frees a decoded table with what our decoders attached to its descriptors.
void ORXDVBPSI_DeletePAT(dvbpsi_pat_t* pat);
void ORXDVBPSI_DeletePMT(dvbpsi_pmt_t* pmt);
void ORXDVBPSI_DeleteSDT(dvbpsi_sdt_t* sdt);
void ORXDVBPSI_DeleteNIT(dvbpsi_nit_t* nit);
void ORXDVBPSI_DeleteBAT(dvbpsi_bat_t* bat);
// Frees what our decoders attached to the descriptors of a list (the list itself stays).
// Our tags (0x44, 0x4A, 0x82, 0x83) are never decoded by the library's own decoders.
void ORXDVBPSI_ReleaseDecoded(dvbpsi_descriptor_t* list);

// Our descriptor decoders. Each returns the record attached to the descriptor (the same one
// on a second call, allocating nothing), or null for another tag, a length too short for
// the descriptor (LCN: not a multiple of 4; linkage: under 7; cable delivery: under 11) or
// no memory. The record belongs to the descriptor: ORXDVBPSI_ReleaseDecoded frees it.
ORXDVBPSI_LcnDr* ORXDVBPSI_DecodeLCNDr(dvbpsi_descriptor_t* descriptor);
ORXDVBPSI_LinkageDr* ORXDVBPSI_DecodeDvbLinkageDr(dvbpsi_descriptor_t* descriptor);
ORXDVBPSI_CableDelivDr* ORXDVBPSI_DecodeCableDelivSysDr(dvbpsi_descriptor_t* descriptor);

// EIT decoding (our own). A new EIT record from a section's header, null when no memory.
ORXDVBPSI_Eit* ORXDVBPSI_NewEIT(const dvbpsi_psi_section_t* section);
// Appends an event at the end of the list; null when no memory.
ORXDVBPSI_EitEvent* ORXDVBPSI_EITAddEvent(ORXDVBPSI_Eit* eit, u16 eventId, u64 startTime, u32 duration,
                                          u8 runningStatus, bool freeCa, u8 sectionNumber);
// Appends the events of every section of the library list (p_next chain), each with the
// section_number of its section. Events are walked within the section's payload only.
void ORXDVBPSI_DecodeEITSections(ORXDVBPSI_Eit* eit, const dvbpsi_psi_section_t* sections);
// Frees the record, its events and their descriptors.
void ORXDVBPSI_DeleteEIT(ORXDVBPSI_Eit* eit);
// Decodes one present/following section at once and calls the decoder's callback with a
// record of its events. The section stays with the caller.
void ORXDVBPSI_GatherPfEITSections(ORXDVBPSI_PfEitDecoder* decoder, const dvbpsi_psi_section_t* section);
// A whole EIT (schedule) from its received sections, one record with every event; null when
// no section is good or memory is missing. Freed with ORXDVBPSI_DeleteEIT.
ORXDVBPSI_Eit* ORXDVBPSI_DecodeEIT(const ORXDVBPSI_SectionList* sections);

#ifdef __cplusplus
}
#endif

#endif
