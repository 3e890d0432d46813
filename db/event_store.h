// The event store: for every stored service its present and following events and the
// schedule events of the next days, kept in lists sorted by start time. Records, nodes and
// texts live in module pool 1. Every operation here runs with the EPG mutex of the instance
// held (the EIT tasks and the event queries take it); none of them takes it itself.
#ifndef ORX_DB_EVENT_STORE_H
#define ORX_DB_EVENT_STORE_H

#include "db/db_manager.h"
#include "platform/os/os_types.h"
#include "platform/os/sync.h"
#include "si/dvbpsi_additions.h"
#include "si/table_requests.h"

#define ORXEIT_NAME_LEN 64u
#define ORXEIT_MAX_SCHEDULE_TABLES 3u
#define ORXEIT_MASK_BYTES 32u
#define ORXEIT_NO_VERSION 255u
#define ORXEIT_SECTIONS_PER_MESSAGE 5u
// The joined extended text of one event is cut to this many bytes.
#define ORXEIT_EXT_TEXT_MAX 4096u

// Results beside the system codes.
#define ORXEIT_NO_MEMORY 4u

// One event: a present or following slot, or the head of a schedule node. The name is
// terminated within its 64 bytes; the texts are copies of exactly their lengths.
struct ORXEIT_EventSlot {
    u32 ui4Start;              // local seconds since 1970
    u32 ui4End;                // start plus duration
    char acName[ORXEIT_NAME_LEN];
    u16 ui2EventId;
    u8 ui1ShortLength;
    u8* pu1ShortText;          // null when absent or when its copy failed
    u8* pu1ExtText;
    u16 ui2ExtLength;
};
ORX_ASSERT_SIZE32(ORXEIT_EventSlot, 88);

struct ORXEIT_EventNode {
    ORXEIT_EventSlot stEvent;
    ORXEIT_EventNode* pstNext;
};
ORX_ASSERT_SIZE32(ORXEIT_EventNode, 92);

// The events of one service, indexed like the stored service records.
struct ORXEIT_ServiceEpg {
    u16 ui2TsId;
    u16 ui2OrigNetworkId;
    u16 ui2ServiceId;          // 0 after the record was emptied
    u16 ui2ScheduleCount;
    u8 ui1PresentVersion;      // ORXEIT_NO_VERSION: none
    u8 ui1FollowingVersion;
    u8 ui1PresentValid;
    u8 ui1FollowingValid;
    u8 aui1ScheduleVersion[ORXEIT_MAX_SCHEDULE_TABLES];
    u8 aui1ScheduleComplete[ORXEIT_MAX_SCHEDULE_TABLES];
    u8 aui1SectionMask[ORXEIT_MAX_SCHEDULE_TABLES][ORXEIT_MASK_BYTES];   // bit s: section s received
    ORXEIT_EventSlot stPresent;
    ORXEIT_EventSlot stFollowing;
    ORXEIT_EventNode* apstSchedule[ORXEIT_MAX_SCHEDULE_TABLES];
};
ORX_ASSERT_SIZE32(ORXEIT_ServiceEpg, 304);

// Events of the EPG callback: the present/following of the watched service was stored; its
// present event moved on.
#define ORXEIT_EPG_PF_STORED 1u
#define ORXEIT_EPG_PF_MOVED 2u

#ifdef __cplusplus
extern "C" {
#endif

// The store of `capacity` records (module pool 1), emptied, and the extended-descriptor
// client; the database manager's Init calls it once. 0; 3 no memory; 1 no client (the store
// is kept); 2 a capacity outside 1..1200. A second call keeps the first store.
u32 ORXEIT_InitStore(u32 capacity);
ORXEIT_ServiceEpg* ORXEIT_GetEventStore(void);
u32 ORXEIT_GetStoreCapacity(void);
// The record of stored service n, null outside the store.
ORXEIT_ServiceEpg* ORXEIT_GetServiceEpg(u16 n);
// Schedule tables kept per service (the manager's count, at most 3).
u32 ORXEIT_GetScheduleTableCount(void);
// The EPG mutex of an instance, null outside or before Open.
ORXOS_Mutex* ORXEIT_GetEpgMutex(u32 instance);
// Delivery callback of the extended-descriptor client. Its task is not created in this
// configuration, so a delivery is freed.
void ORXEIT_DescCallBack(u32 client, u32 request, u32 status, u32 userParam, ORXTABLE_SectionArray* sections,
                         u32 kind);

// Module pool 1; the first word is ignored. Free ignores a null block.
void* ORXDB_IF_EpgMemAlloc(u32 unused, u32 size);
void ORXDB_IF_EpgMemFree(u32 unused, void* block);

// Schedule table index of a table id (0x50-0x5F, 0x60-0x6F); 0 for any other id.
u32 ORXDB_GetTableIDIndex(u8 tableId);

// Fills a slot or node head: times, name (cut to 63 bytes and terminated), event id and
// copies of the texts. Nothing without slot or name. A text whose copy fails stays null
// with its length 0.
void ORXDB_UpdateEventInfo(u16 eventId, u32 start, u32 end, const char* name, const u8* shortText, u8 shortLength,
                           const u8* extText, u16 extLength, ORXEIT_EventSlot* slot);
// Frees the texts of a slot and zeroes it.
void ORXEIT_ClearEventSlot(ORXEIT_EventSlot* slot);
// Inserts a new node by start (after every node that does not start later). 0; 4 out of
// memory, when the records of other carriers are emptied to make room.
u32 ORXDB_AddEventInSortedOrder(ORXEIT_EventNode** head, u16 eventId, u32 start, u32 end, const char* name,
                                const u8* shortText, u8 shortLength, const u8* extText, u16 extLength);
// A schedule event of table index t: 0 also when it has ended or is already stored (same
// start and event id); 3 without record; 4 out of memory.
u32 ORXDB_AddSchEventToDbase(u32 instance, u16 eventId, u32 start, u32 end, const char* name, const u8* shortText,
                             u8 shortLength, const u8* extText, u16 extLength, u32 tableIndex,
                             ORXEIT_ServiceEpg* record);

// Empties every record / the records of services whose transponder is not `keepTpIndex`.
void ORXEIT_FreeAllEpgInfoInDB(u32 instance);
void ORXEIT_FreeOtherCarrierEpgInDB(u32 instance);
void ORXEIT_FreeCarrierEpgExcept(u16 keepTpIndex);
// Empties one record (lists, texts, versions, masks and service id) and forgets the
// present/following sections taken for it.
void ORXEIT_EmptyServiceEpg(ORXEIT_ServiceEpg* record);

// The present/following table repeats every few seconds with nothing changed, so the store
// remembers, per record and slot (section 0 the present one, any other the following one),
// the last section its decoding stored there: table id, version, section number, CRC and the
// local time offset its times took. The purge and every emptying of a record forget it, so a
// section that would refill a slot is always parsed.
// True when `section` is the one last stored into its slot of record n: its parse would
// change nothing but the record's keys, which this writes as the parse would. False: the
// section must be parsed. The section's length is that of its header (a whole delivery).
bool ORXEIT_SkipTakenPfSection(u16 n, const u8* section);

// A schedule table seen whole is collected afresh from its next repetition on, and unchanged
// it stores nothing new: each of its events is in its list already or has ended, which the
// store refuses alike. True when that holds for `section` (a whole delivery, its length that
// of its header), or when the section check drops it: its parse would change nothing but the
// record's keys, which this writes as the parse would. False: the section must be parsed.
// Called under the EPG mutex.
bool ORXEIT_SkipStoredScheduleSection(u16 n, const u8* section);

// Decodes up to 5 sections, section by section, and stores their events into the record of
// stored service `serviceIndex` (65535: decoded and dropped). 0; 2 a bad section header;
// 3 no section.
u32 ORXDB_ParseEITData(u32 instance, const ORXDVBPSI_SectionList* sections, u16 serviceIndex, u32 pfFlag);
// The decoder callback: stores the events of one decoded section and frees the record.
// `context` is an ORXEIT_StoreContext.
struct ORXEIT_StoreContext {
    u32 ui4Instance;
    u16 ui2ServiceIndex;
    u8 ui1OutOfMemory;         // set when a schedule event found no memory
    const u8* pu1Section;      // the checked section being decoded
};
void show_eit(void* context, ORXDVBPSI_Eit* eit);

// One purge pass at local time `now` over the stored services: ended schedule events (one per
// list), ended present and following events, the pair moved on from the schedule; EPG event 2
// for the watched service when its pair moved.
void ORXEIT_PurgePass(u32 instance, u32 now);

// The extended event text of one event (the dormant extended-descriptor task): up to 10
// sections decoded section by section; for each, the callback gets EPG event 4 (instance,
// service id, event id, text length, text; the text lives for the call) when the section's
// table is the service's and holds the event with an extended text, else event 5 with no
// text. 0; 2 a bad section header; 3 no section.
#define ORXEIT_DESC_SECTIONS 10u
#define ORXEIT_EPG_EXT_TEXT 4u
#define ORXEIT_EPG_EXT_TEXT_MISSING 5u
struct ORXEIT_DescContext {
    u32 ui4Instance;
    u16 ui2ServiceId;
    u16 ui2EventId;
    ORXDB_EpgCallback pfCallback;
};
u32 ORXDB_ParseDescData(u32 instance, const ORXDVBPSI_SectionList* sections, u16 serviceId, u16 eventId,
                        ORXDB_EpgCallback callback);
// The decoder callback of that search; `context` is an ORXEIT_DescContext. Frees the record.
void ORXPARSE_ExtendedDescParser(void* context, ORXDVBPSI_Eit* eit);

// Section mask operations, by the schedule tables' kind.
#define ORXEIT_MASK_ACTUAL 1u   // schedule of the actual stream, table ids from 0x50
#define ORXEIT_MASK_OTHER 2u    // schedule of other streams, table ids from 0x60
void ORXDB_SetSectionMask(u32 instance, ORXEIT_ServiceEpg* record, u32 kind, u8 tableId, u8 section);
u32 ORXDB_IsSectionMaskSet(u32 instance, const ORXEIT_ServiceEpg* record, u32 kind, u8 tableId, u8 section);
u32 ORXDB_IsAllSecColl(u32 index, const ORXEIT_ServiceEpg* record, u32 kind, u8 tableId, u8 lastSection);

#ifdef __cplusplus
}

#endif

#endif
