// SI table parsing: the sections of one transport stream, as the collection tasks receive
// them, become the working records of the database instance: the SDT gives the services with
// names and types, the PAT their PMT PIDs, each PMT the PCR, video and audio streams, and the
// NIT the network name and the carrier list that drives the automatic scan (and, through the
// private descriptor 0xA1, a software announcement). Every parse runs in the calling
// collection task and takes no lock; a table of several sections is decoded as one.
#ifndef ORX_DB_SI_PARSE_H
#define ORX_DB_SI_PARSE_H

#include "db/records.h"
#include "platform/os/os_types.h"
#include "si/dvbpsi_additions.h"

#define ORXDB_PARSER_INSTANCES 2u
#define ORXDB_NIT_TS_MAX 50u
#define ORXDB_NETWORK_ANY 255u
#define ORXDB_EVENT_DOWNLOAD 12u
#define ORXDB_PMT_PENDING 3u

// One carrier of the NIT list read by the automatic scan.
struct ORXDB_NitTsEntry {
    u32 ui4Frequency;      // kHz
    u32 ui4SymbolRate;     // kS/s
    u32 ui4Modulation;     // demodulator code
    u32 ui4Polarisation;   // demodulator code
    u32 ui4Fec;            // demodulator code
    u16 ui2TsId;
    u16 ui2OrigNetworkId;
    u16 ui2NetworkId;
    u16 ui2Reserved;
    u32 ui4DeliverySystem; // 2 cable, 0 satellite
};
static_assert(sizeof(ORXDB_NitTsEntry) == 32, "ORXDB_NitTsEntry size");

// The header fields of a section, read by the header parsers.
struct ORXDB_SectionHeader {
    u8 ui1TableId;
    u8 ui1SyntaxIndicator;
    u16 ui2SectionLength;
    u16 ui2Extension;      // transport_stream_id, network_id, programme number or service_id
    u8 ui1Version;
    u8 ui1CurrentNext;
    u8 ui1SectionNumber;
    u8 ui1LastSectionNumber;
    const u8* pu1Section;
    const u8* pu1Payload;  // after the 8-byte header
    const u8* pu1Crc;      // the last 4 bytes of the section
};

// The database callback as the parsers raise it: (instance, event, argument 2 .. 5).
typedef int (*ORXDB_DbEventCallback)(u32 instance, u32 event, uintptr_t arg2, u32 arg3, u32 arg4, u32 arg5);

// What the database manager hands the parsers from its init record.
struct ORXDB_ParserConfig {
    u8 ui1NetworkFilter;        // ORXDB_NETWORK_ANY, or the only network_id accepted
    u8 ui1LcnFromServiceId;     // 1: logical channel number = low 14 bits of service_id
    u16 ui2SoftwareOui;
    u16 ui2Manufacturer;        // the announcement check requires 0x0A4F
    u16 ui2Identity2;
    u16 ui2Identity3;
    u16 ui2SoftwareVersion;
    ORXDB_DbEventCallback pfEvent;
};

#ifdef __cplusplus
extern "C" {
#endif

// The NIT carrier list, replaced by each NIT parsed; read by the scan once the collection
// has reported completion.
extern ORXDB_NitTsEntry astNitTsList[ORXDB_NIT_TS_MAX];
// Network name of the last NIT parsed, terminated.
extern char gui1NWName[ORXDB_NAME_LEN + 1];

// Set by the database manager before the first parse; defaults: any network, no channel
// numbers from service ids, no callback.
void ORXDB_SetParserConfig(const ORXDB_ParserConfig* config);
// The configuration the parsers work with; any task.
void ORXDB_GetParserConfig(ORXDB_ParserConfig* config);

// Working records of an instance (module pool 0), owned here until the collection stop
// frees them. Create frees the old pair, allocates `count` zeroed RAM service records (PMT
// request id 0xFFFF) and a zeroed RAM transponder record whose field 84 is `count`; 0, 4 no
// memory, 2 bad instance.
int ORXDB_CreateMemoryForRAMServiceStruct(u32 instance, u32 count);
void ORXDB_FreeRAMServiceStruct(u32 instance);
ORXDB_RamServiceStruct* ORXDB_GetRamServiceStruct(u32 instance);
ORXDB_TransponderInfo* ORXDB_GetTranspStruct(u32 instance);
// The SDT-other pair, filled by ORXDB_ParseSDTData for table 0x46; the stored transponder
// it belongs to (65535 none).
ORXDB_RamServiceStruct* ORXDB_GetRamSDTServiceStruct(u32 instance);
ORXDB_TransponderInfo* ORXDB_GetTranspForSDTStruct(u32 instance);
u16 ORXDB_GetSDTOtherTpIndex(u32 instance);
// PMT-less service n: PCR and video PID 8191, the reserved PID bits set, no CA marks.
void ORXDB_SetDefaultValuesForPMTNotAvailableServices(u32 instance, u16 n);
// The SDT-actual of the instance has been parsed since its last collection start.
u8 ORXDB_IsSDTParsed(u32 instance);
// version_number of the instance's last accepted NIT (255 none); the NIT-rejected mark
// (set when the network filter refused a NIT; the scan reads and clears it).
u8 ORXDBMGR_GetCurrentNitVersion(u32 instance);
u8 ORXDB_GetNitRejected(u32 instance);
// Forgets the instance's NIT version (255): the next NIT counts as new.
void ORXDB_ResetNitVersion(u32 instance);
void ORXDB_ClearNitRejected(u32 instance);

// Parse entries, in the instance's collection task. Each takes the received sections of one
// delivered table. 0 done; 2 wrong table id or bad first header (traced); 3 no section;
// 4 no memory; 1 the sections do not make a whole table (all dropped or one missing).
int ORXDB_ParsePATData(u32 instance, const ORXDVBPSI_SectionList* sections);
int ORXDB_ParsePMTData(u32 instance, const ORXDVBPSI_SectionList* sections);
// 0x42 fills the instance's RAM records; 0x46 the SDT-other pair of a stored transponder.
int ORXDB_ParseSDTData(u32 instance, const ORXDVBPSI_SectionList* sections);
int ORXDB_ParseNITData(u32 instance, const ORXDVBPSI_SectionList* sections);
// Present/following EIT: each section is decoded alone and handed to the decoder's callback.
// 0; 3 no section; 1 when no section was good.
int ORXDB_ParseEITPfSections(const ORXDVBPSI_SectionList* sections, ORXDVBPSI_PfEitDecoder* decoder);

// Header parsers over `size` received bytes: 0; 1 wrong table id (PAT 0, NIT 0x40/0x41);
// 3 null argument or a header that does not fit.
int Parse_PatSecHdr(const u8* section, u32 size, ORXDB_SectionHeader* header, u16* tsId);
int Parse_NitSecHdr(const u8* section, u32 size, ORXDB_SectionHeader* header);
int Parse_EITSecHdr(const u8* section, u32 size, ORXDB_SectionHeader* header);

// The NIT list: entry count; empty it; copy entry n (0, 2 when n is past the count or null).
u16 ORXDB_GetTotalTsFromNIT(void);
void ORXDB_ResetTotalNIT(void);
int ORXDB_GetNITData(u16 n, ORXDB_NitTsEntry* out);

// Demodulator codes of DVB inner FEC, modulation (cable or satellite) and polarisation.
u32 ORXDB_MapFec(u32 dvbFec);
u32 ORXDB_MapModulation(u32 dvbModulation, u32 deliverySystem);
u32 ORXDB_MapPolarisation(u32 dvbPolarisation);

// SI values: a 24-bit BCD hhmmss in seconds; a 40-bit MJD+BCD start time in UTC seconds
// since 1970 (0 before 1970); a DVB text copied without its character-table selector, at
// most size - 1 bytes, terminated (nothing copied when size is 0).
u32 si_time(u32 bcd);
u32 si_date(u64 startTime);
void cp_si(char* out, u32 size, const u8* text, u32 length);
// Bytes of the character-table selector at the start of a DVB text (0 when none), never
// more than the text.
u32 ORXDB_TextSelectorLength(const u8* text, u32 length);
// The parsers' failure trace: "ORXPARSER %d> Failed:[%s], R:[%s]".
void ORXPARSER_TraceFailed(int line, const char* function, const char* reason);
#define ORXPARSER_FAILED(function, reason) ORXPARSER_TraceFailed(__LINE__, function, reason)

#ifdef __cplusplus
}
#endif

#endif
