// Records shared by the two halves of the section-table manager: requests and clients
// (table_requests.cpp) and the serving tasks, assembly and request timers (table_assembly.cpp).
#ifndef ORX_SI_TABLE_INTERNAL_H
#define ORX_SI_TABLE_INTERNAL_H

#include "platform/os/sync.h"
#include "platform/os/task.h"
#include "si/table_requests.h"

#define ORXTABLE_TIMER_SLOTS 60u
#define ORXTABLE_OWN_TASK_PRIORITY 78u
#define ORXTABLE_DMX_TASK_PRIORITY 54u
#define ORXTABLE_TIMER_TASK_PRIORITY 36u
#define ORXTABLE_DMX_QUEUE 500u
#define ORXTABLE_OWN_QUEUE 100u
// The hand-over of a section to its serving task waits at most this long for queue room.
#define ORXTABLE_HANDOVER_WAIT_MS 200u

enum ORXTABLE_MessageType { ORXTABLE_MSG_SECTION = 0, ORXTABLE_MSG_TIMEOUT = 1, ORXTABLE_MSG_END = 2 };

struct ORXTABLE_TaskMessage {
    u32 ui4Type;
    u8 ui1Demux;
    u8 ui1Channel;
    u8 ui1Filter;
    u32 ui4RequestId;        // the request the section or the time-out is for
    ORXOS_TaskHandle hTask;
    u32 ui4Length;
    u8* pu1Section;          // owned by the message until stored or freed
};
ORX_ASSERT_SIZE32(ORXTABLE_TaskMessage, 24);

struct ORXTABLE_RequestTimer {
    u8 ui1TimerId;           // table-timer slot of the timer service
    i8 i1Running;
    i32 i4TimeoutMs;
    u32 ui4Slot;             // slot in the request-timer table
    u32 ui4Start;            // which start of any request timer this run is; its expiry names it
};

struct ORXTABLE_SharedFilter;

struct ORXTABLE_Request {
    u32 ui4ClientId;
    u32 ui4RequestId;
    ORXTABLE_RequestParams stParams;
    u32 ui4ContextType;      // 0 demux task, 1 own task
    u8 ui1ContextReady;
    ORXOS_TaskHandle hTask;
    u16 ui2TaskPriority;
    u8 ui1Bookkeeping;
    ORXOS_Semaphore* pstTaskSem;
    u32 ui4UserParam;
    ORXTABLE_Request* pstNext;
    ORXTABLE_Request* pstPrev;
    i8 i1Started;
    i8 i1Channel;
    i8 i1Filter;
    u32 ui4Pid;
    u8 ui1TableId;
    i8 i1VersionSeen;
    u8 ui1LastStored;
    u8 ui1LastSectionNumber;
    u8 ui1StoredCount;
    i8 i1CurrentNext;
    ORXTABLE_RequestTimer* pstTimer;
    ORXTABLE_SectionArray* pstStored;
    u32* pui4DistinctMarks;
    ORXTABLE_SharedFilter* pstShared;   // mode-3 EIT requests that share a filter, else null
};

// One filter, serving context and task shared by the mode-3 EIT requests with the same demux,
// table-id code, table_id_extension and version (guarded by the request mutex). The filter's
// client data is the id of the request that programmed it, which may be gone while others
// still share it.
struct ORXTABLE_SharedFilter {
    i8 i1Demux;
    u16 ui2TableIdCode;
    i16 i2Extension;
    u8 ui1Version;
    u8 ui1ExtensionFilter;   // with the version filter below: the pattern must be the same
    u8 ui1VersionFilter;
    u8 ui1Filter;
    u16 ui2StartedUsers;
    u16 ui2Users;
    u32 ui4ContextType;
    u8 ui1ContextReady;
    ORXOS_Semaphore* pstTaskSem;
    ORXOS_TaskHandle hTask;
    u16 ui2TaskPriority;
    u8 ui1Bookkeeping;
    u32 ui4DataId;
    ORXTABLE_SharedFilter* pstNext;
    ORXTABLE_SharedFilter* pstPrev;
};

struct ORXTABLE_ClientRecord {
    u32 ui4ClientId;
    ORXTABLE_ClientCallBack pfCallback;
    ORXTABLE_ClientRecord* pstNext;
    ORXTABLE_ClientRecord* pstPrev;
};

struct ORXTABLE_ChannelEntry {
    u32 ui4Pid;
    u8 ui1Channel;
    u32 ui4Users;
    u32 ui4StartedUsers;
    ORXTABLE_ChannelEntry* pstNext;
    ORXTABLE_ChannelEntry* pstPrev;
};

struct ORXTABLE_DmxContext {
    u8 ui1Demux;
    ORXOS_TaskHandle hTask;
    u32 ui4Unused;
    ORXOS_Semaphore* pstSync;
    ORXOS_Mutex* pstMutex;
    ORXTABLE_ChannelEntry* pstHead;
    ORXTABLE_ChannelEntry* pstTail;
    u32 ui4Entries;
    ORXOS_Semaphore* pstStart;
};

extern ORXOS_Mutex* mutexTableClient;
extern ORXOS_Mutex* mutexTableRequest;
extern ORXOS_Semaphore* gsemTableReq;
extern ORXTABLE_DmxContext* pstTableDmxCntxtEltStruct;
extern u32 gui4TableDmxCount;
extern ORXTABLE_Request* pstTableReqListStruct;

// Zeroed memory from module pool 4.
void* ORXTABLE_Alloc(u32 size);
// Both table mutexes in the lock order (client, then request), and their release.
void ORXTABLE_LockTables(void);
void ORXTABLE_UnlockTables(void);

// Lookups; the caller holds the list's mutex (they take it again, recursively).
i32 ORXTABLE_FindClientInClientList(u32 clientId, ORXTABLE_ClientRecord** client);
u32 ORXTABLE_FindRequestInRequestList(u32 requestId, ORXTABLE_Request** request);
// Releases both table mutexes completely and takes them back to the same depth afterwards.
struct ORXTABLE_HeldLocks {
    u32 ui4Client;
    u32 ui4Request;
};
ORXTABLE_HeldLocks ORXTABLE_ReleaseTableLocks(void);
void ORXTABLE_RetakeTableLocks(ORXTABLE_HeldLocks held);

// Stops a started request from its serving task (both locks held); 0 when not started.
extern "C" u32 ORXTABLE_StopRequestFromTask(ORXTABLE_Request* request);

// Assembly side.
void ORXTABLE_DMXRequestCallback(u32 status, u8 channel, u8 filter, uintptr_t clientData, u32 length, u8* section);
void ORXTABLE_DMXTask(void* context);
void ORXTABLE_RequestSpecificTask(void* request);
void ORXTABLE_TimerTask(void* unused);
u32 ORXTABLE_ParseSectionAndRecoverInfo(const u8* section, u32 length, u8* version, u8* number, u8* last);
u32 ORXTABLE_ClearDataStoredForRequest(ORXTABLE_Request* request, u32 freeSections);
// Shared-filter list (request mutex held). The search gives the record that a mode-3 EIT
// request with these parameters shares, or null; the create records the filter that request
// programmed (1 user; null when memory runs out); the delete unlinks and frees it.
ORXTABLE_SharedFilter* ORXTABLE_DmxFilterInfoPresenceSearch(const ORXTABLE_RequestParams* params);
ORXTABLE_SharedFilter* ORXTABLE_DmxFilterInfoCreate(const ORXTABLE_Request* request);
void ORXTABLE_DmxFilterInfoDelete(ORXTABLE_SharedFilter* shared);
// A live request that shares the filter programmed by request `dataId`, or null (request
// mutex held).
ORXTABLE_Request* ORXTABLE_SharerOf(u32 dataId);
// Diagnosis walks of the request and shared-filter lists under both locks; they print
// nothing and give the number of records walked.
u32 ORXTABLE_RequestDisplay(void);
u32 ORXTABLE_DiplayFilterInfo(void);

// The request a section is for and its client. By id (the filter's client data), or by the
// channel and filter the section came on and, for a windowed request, the window holding its
// section_number (requests that share one filter). 0; 2 when no request or its client is
// found, or an out pointer is null. Takes both table locks (the caller may hold them).
enum ORXTABLE_Lookup { ORXTABLE_LOOKUP_BY_ID = 0, ORXTABLE_LOOKUP_BY_FILTER = 1 };
u32 ORXTABLE_RecoverClientAndRequest(u32 lookup, u32 requestId, u8 channel, u8 filter, const u8* section, u32 length,
                                     ORXTABLE_ClientRecord** client, ORXTABLE_Request** request);
// Mode-3 requests: 1 when the section's window position is already marked, else marks it and
// gives 0 (also 0 outside the window or without marks). Both table locks held.
u32 ORXTABLE_bSectionAlreadySentCheck(u8 number, ORXTABLE_Request* request);
u32 ORXTABLE_TrashMessageQueue(ORXOS_TaskHandle task);
u32 ORXTABLE_CreateRequestTimer(u32 timeoutMs, ORXTABLE_Request* request);
u32 ORXTABLE_StartRequestTimer(ORXTABLE_RequestTimer* timer);
u32 ORXTABLE_StopRequestTimer(ORXTABLE_RequestTimer* timer);
u32 ORXTABLE_DeleteRequestTimer(ORXTABLE_RequestTimer* timer);
u32 ORXTABLE_InitTimerCntxt(void);
u32 ORXTABLE_TerminateTimerCntxt(void);

#endif
