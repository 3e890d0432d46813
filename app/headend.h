// The head-end path: operator-private tables (a table id and a descriptor tag per entry, ids 46
// to 55) handed to "ORXHeadEndController", which runs the entry's parser and, on a match, posts
// the entry's id to the event controller. Dormant in this system: the database side of the
// registration accepts and ignores the entries and the configured parser never matches.
#ifndef ORX_APP_HEADEND_H
#define ORX_APP_HEADEND_H

#include "app/event_bus.h"

#define ORX_HEADEND_FIRST_ID 46u
#define ORX_HEADEND_ENTRIES 10u
#define ORX_HEADEND_CONFIGURED 3u   // ids 46, 47 and 48
#define ORX_HEADEND_NONE 0xFFu      // no table id or descriptor tag

// The parameters the application configures for ids 46, 47 and 48; no parser reads them.
constexpr u32 ORX_HEADEND_PARAMETERS[ORX_HEADEND_CONFIGURED] = {9, 12, 13};

// Head-end queue message (20 bytes on the box); `pu1Data` is a copy in the messenger partition
// that the head-end task frees.
struct ORX_HEADEND_NotifyMsg {
    u32 ui4Index;        // entry 0 to 9
    u32 ui4Reserved0;
    u8* pu1Data;
    u16 ui2Length;
    u16 ui2Spare;
    u32 ui4Reserved1;
};
ORX_ASSERT_SIZE32(ORX_HEADEND_NotifyMsg, 20);

// Built on the head-end task's stack for the parser.
struct ORX_HEADEND_ParserRequest {
    u32 ui4HeadEndId;
    u32 ui4Parameter;
    u16 ui2TableId;
    u16 ui2DescriptorTag;
    u32 ui4Active;
    const u8* pu1Data;
    u32 ui4Length;
};

// Called by the database side with a matching table's bytes; copied, so the caller keeps its own.
typedef u32 (*ORX_HEADEND_NotifyFn)(u32 index, const u8* data, u32 length);

#ifdef __cplusplus
extern "C" {
#endif

extern ORX_MESSENGER_EventSlot gastMessengerIfHeadEnd[ORX_HEADEND_ENTRIES];

// Fills `part` for ids 46 to 55 (others leave it unchanged); 0x3000.
u32 ORXAPPL_MessengerFillHeadEndInfo(u32 id, u32 parameter, ORX_MESSENGER_HeadEndDesc* part);
// The table's value for ids 46 to 55, 255 otherwise.
u32 ORXAPPL_GetHeadEndTableId(u32 id);
u32 ORXAPPL_GetHeadEndDescriptorTag(u32 id);
// The configured parser: never a match.
u32 ORXAPPL_MessengerHeadEndParserCallback(const ORX_HEADEND_ParserRequest* request);
// Copies master slots 46 to 55 (at most `count`) into `table`.
void ORX_MESSENGER_IF_UpdateHeadEndEventInfo(ORX_MESSENGER_EventSlot* table, u32 count);
// The database side of the registration: accepted and ignored; 0x3000.
u32 ORX_NotifyDatabaseMiddleware(u32 index, u32 activeFlag, u32 tableId, u32 descriptorTag,
                                 ORX_HEADEND_NotifyFn notify);
// Creates "ORXHeadEndController" (1 when it cannot), copies the table and registers its entries; 0.
u32 ORX_HEADEND_CONTROLLER_Initialize(void);
void ORX_HEADEND_CONTROLLER_Terminate(void);
// Caller's task. 0x3002 null data, length 0 or index above 9; 0x3003 no room for the copy;
// 0x3004 the queue refused it (the copy is freed); 0x3000 queued.
u32 ORX_HeadEnd_Notify(u32 index, const u8* data, u32 length);
void ORX_HeadEndControllerTask(void* arg);

#ifdef __cplusplus
}
#endif

#endif
