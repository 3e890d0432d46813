// Event queries: the present and following events, the schedule and the events of a time
// window of one service, copied out of the event store for the screens. They run in the
// caller's task (the UI task) and hold the instance's EPG mutex while they read the store.
// The texts of a record handed out are copies owned by that record (terminated after their
// length), so a purge or a present/following update never frees text a screen still reads;
// the caller releases them with ORXEIT_ReleaseEventInfo / ORXEIT_ReleaseEventList.
#ifndef ORX_DB_EVENT_QUERY_H
#define ORX_DB_EVENT_QUERY_H

#include "db/event_store.h"
#include "platform/os/os_types.h"
#include "si/time_manager.h"

#define ORXEIT_EVENT_LIST_MAX 120u
#define ORXEIT_NO_EVENT 18u

struct ORXEIT_EventInfo {
    ORXTOTMGR_Calendar stStart;     // month 1 to 12, full year
    ORXTOTMGR_Calendar stEnd;
    char acName[ORXEIT_NAME_LEN];   // terminated
    u16 ui2EventId;
    u8* pu1ShortText;               // the record's own copy; null when none
    u32 ui4ShortLength;
    u8* pu1ExtText;                 // the record's own copy; null when none
    u16 ui2ExtLength;
    u8 ui1Valid;                    // 1 for a present or following event
    u8 ui1Filler;                   // 1 for the filler entry of the time-window query
};
ORX_ASSERT_SIZE32(ORXEIT_EventInfo, 148);

struct ORXEIT_EventList {
    ORXEIT_EventInfo astEvents[ORXEIT_EVENT_LIST_MAX];
    u16 ui2Count;
};

#ifdef __cplusplus
extern "C" {
#endif

// Results: 0; 2 null output, service not stored or no store; 18 no such event. The output
// must hold no text copies (a new or released record).
u32 ORXEIT_GetCurrentEventInfo(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out);
u32 ORXEIT_GetNextEventInfo(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out);
u32 ORXEIT_GetCurrentEventId(i32 handle, u16 progNo, u16 tsId, u16* eventId);
// Up to 120 schedule events of every schedule list in order; 18 when the first is empty.
u32 ORXEIT_GetEventList(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventList* list);
// The events of the window [start of the current hour + offset, + length]; with `withPf` the
// present and following events first and, when the first event starts 4 minutes or more into
// the window's hour, a filler entry from the hour to it (the last entry gives way when the
// list is full). 0 also when nothing matched.
u32 ORXEIT_GetEventListbyTime(i32 handle, u16 progNo, u16 tsId, u32 offset, u32 length, u32 withPf,
                              ORXEIT_EventList* list);

// Frees the text copies of a record / of every entry of a list, leaving null pointers and
// zero lengths. Safe on a record without copies.
void ORXEIT_ReleaseEventInfo(ORXEIT_EventInfo* info);
void ORXEIT_ReleaseEventList(ORXEIT_EventList* list);

// The database interface's names of the same queries, forwarded unchanged.
u32 ORXDB_GetCurrentEventInfo(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out);
u32 ORXDB_GetNextEventInfo(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventInfo* out);
u32 ORXDB_GetCurrentEventId(i32 handle, u16 progNo, u16 tsId, u16* eventId);
u32 ORXDB_GetEventList(i32 handle, u16 progNo, u16 tsId, ORXEIT_EventList* list);

// The facade's following event of the service at `index` of the current mode's list, with
// the handle of instance 0 (UI task): 0; 1 for a null out or when the query fails. The
// caller releases the record's texts.
int DBIF_GetNextEventInfo(ORXEIT_EventInfo* out, u16 index);

#ifdef __cplusplus
}
#endif

#endif
