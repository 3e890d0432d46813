// The database's two callbacks of the init record and the dynamic updates they lead to. The
// callbacks run in database tasks and only post notices to the UI task (and, for a collected
// carrier, take its service lists for the scan under the scan's lock); the update handlers run
// in the UI task, called by the exception callback for class 8, source 8. Changes are saved by
// the deferred flash-write timers so that a burst of updates is written once.
#ifndef ORX_APP_DB_CALLBACKS_H
#define ORX_APP_DB_CALLBACKS_H

#include "db/event_query.h"
#include "platform/os/appl_msg.h"

// Notice codes of source 8 (class 8) that the database callback posts.
#define ORXFUN_DB_NOTICE_SERVICE_LIST 5u      // data1: the transponder index
#define ORXFUN_DB_NOTICE_WATCHED_SERVICE 10u  // data1: 1 re-tune; aux: the database's word
#define ORXFUN_DB_NOTICE_DOWNLOAD 12u         // data0: PID << 16 | mode << 8 | modulation
#define ORXFUN_DB_NOTICE_BOUQUETS_CHANGED 15u // data0: u16 ids (application pool), aux: count
#define ORXFUN_DB_NOTICE_BOUQUETS_DELETED 16u
#define ORXFUN_DB_NOTICE_OTHER_CHANGE 17u
// The EPG callback's answer for an event it does not know.
#define ORXFUN_EPG_UNKNOWN_EVENT 8

// The extended-event buffer: one text at a time (application pool, owned here).
struct ORXFUN_ExtEventBuffer {
    u8* pu1Text;
    u16 ui2Word4;   // the EPG callback's fourth argument
    u16 ui2ProgNo;  // its third
    u16 ui2Length;
};

#ifdef __cplusplus
extern "C" {
#endif

// Database tasks. Events 1, 2 and 13 become the scan notice {7, 0, 4} with data0 1, 2 or 3
// (only while the scan awaits a carrier's notice: a late one is dropped); events 5, 6, 10
// and 17 notices of source 8 unless a scan screen is on top; 12 always; 15 and 16 carry a
// copy of the bouquet ids. Others nothing. 0.
int ORXFUN_DataBaseUserCallBack(u32 instance, u32 event, uintptr_t data, u32 count, u32 word5, u32 word6);
// EPG events 1 to 3 post {7, 0, 8, data0 event, aux word3}; 4 takes an extended text into
// the buffer (when it is empty) and stops the description request; 5 stops it. The post's or
// stop's result; ORXFUN_EPG_UNKNOWN_EVENT for other events.
int ORXFUN_DB_EpgUserCallBack(u32 instance, u32 event, u32 word3, u32 word4, u32 size, const void* data);

// UI task: the exception callback's handlers for class 8, source 8. Neither frees the message's
// payload (the UI task's release helper does).
void ORXFUN_DynamicServiceUpdateHandling(const APPLCOM_Msg* msg);
void ORXFUN_DynamicBatUpdateHandling(const APPLCOM_Msg* msg);

// 1 unless the manual scan (48) or the automatic scan (4) is on top. Any task.
u32 ORXFUN_IsAllowDynamicServiceHandlings(void);
// The 30-second deferred save of a dynamic update (marker set, timer restarted).
void ORXFUN_SaveDBForDynamicServiceUpdation(void);
// Stops the collection, waits a second, saves the bouquets and restarts the collection on the
// watched service's carrier. UI task (it blocks).
void ORXFUN_SaveDBForDynamicBatUpdation(void);
// Deletes every service, transponder, bouquet and wake-up timer and saves the control list
// (its result); with 1 the delete message shows first and decoding stops.
int ORXFUN_DeleteAllChannels(u32 withMessage);

// The extended-event semaphore (counting, created with 0) and the buffer.
void ORXFUN_CreateExtEvtMgmtSemphore(void);
void ORXFUN_ExtEvtMgmtSemphoreSignal(void);
void ORXFUN_ExtEvtMgmtSemphoreWait(void);
// Takes the event's extended text when the buffer is empty and the event carries one.
void ORXFUN_FillExtEvtGlobalMemory(const ORXEIT_EventInfo* event);
void ORXFUN_FreeExtEvtGlobalMemory(void);
const u8* ORXFUN_GetExtEvtInfo(void);
u16 ORXFUN_GetExtEvtInfoLength(void);

#ifdef __cplusplus
}
#endif

#endif
