// Section-table manager: clients register a delivery callback and create requests for SI
// tables; each request gets a demux channel on its PID (shared per PID) and a filter of its
// own, and its sections are assembled by the task that serves it into whole tables, delivered
// with status 0 complete, 1 time-out or 2 error. All memory comes from module pool 4.
// Lock order everywhere: client mutex, request mutex, per-demux mutex, demux-manager mutex.
#ifndef ORX_SI_TABLE_REQUESTS_H
#define ORX_SI_TABLE_REQUESTS_H

#include "platform/hal/table_kinds.h"
#include "platform/os/os_types.h"

enum ORXTABLE_CollectMode {
    ORXTABLE_MODE_WHOLE_ONCE = 0,     // sections 0..last_section_number, delivered, then stopped
    ORXTABLE_MODE_WHOLE_REPEAT = 1,   // the same, kept running
    ORXTABLE_MODE_WINDOW = 2,         // the sections of [first, first + count) together
    ORXTABLE_MODE_DISTINCT = 3,       // each section of the window on its own, once
    ORXTABLE_MODE_EVERY = 4           // every matching section on its own
};

enum ORXTABLE_Status { ORXTABLE_COMPLETE = 0, ORXTABLE_TIMEOUT = 1, ORXTABLE_ERROR = 2 };

#define ORXTABLE_NO_TIMEOUT 0xFFFFFFFFu
#define ORXTABLE_NO_ID 0xFFFFFFFFu

struct ORXTABLE_RequestParams {
    i32 i4Demux;              // low byte read as signed
    i32 i4Kind;               // ORXTABLE_TableType
    u16 ui2TableIdCode;       // kind 5: 0x150/0x170 -> 0x50, 0x160/0x180 -> 0x60, 0x40 -> 0x4E
    i16 i2Pid;                // for the kinds that take it from the request
    u32 ui4ExtensionFilter;   // 1: compare table_id_extension
    u32 ui4Extension;
    u32 ui4VersionFilter;     // 1: check the version
    u32 ui4Version;
    u32 ui4VersionMustDiffer;
    u32 ui4TimeoutMs;         // ORXTABLE_NO_TIMEOUT: none
    i16 i2FirstSection;       // modes 2 and 3; -1 any
    i16 i2SectionCount;
    u32 ui4Mode;              // ORXTABLE_CollectMode
};
ORX_ASSERT_SIZE32(ORXTABLE_RequestParams, 44);

// Sections indexed by their position in the table (section_number for whole tables); each a
// whole section as received, from module pool 4. The client frees it all with
// ORXDMXIF_TableFreeBuffer.
struct ORXTABLE_SectionArray {
    u32 ui4Count;
    u8** ppu1Sections;
};

// Called in the serving task with no table lock held; status 0 comes with the array, which
// the callback then owns; 1 and 2 come with null.
typedef void (*ORXTABLE_ClientCallBack)(u32 client, u32 request, u32 status, u32 userParam,
                                        ORXTABLE_SectionArray* sections, u32 kind);

// The OTA download's DSM-CC filter bytes (match and mask, count bytes each), which the
// software-update side registers at start-up; unset, a download request takes the sections
// of table id 0x3B. Called in the task that starts the request.
typedef void (*ORXTABLE_DsmccFilterSource)(u8* match, u8* mask, u32 count);

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread; null unregisters.
void ORXTABLE_RegisterDsmccFilterSource(ORXTABLE_DsmccFilterSource source);

// First start-up step, after the demux manager: "Table_Dmxtask" per demux, the timer
// service and "TimerTask_table". 0; 6 already done; 4 no memory; 5 lock/task/timer failure.
u32 ORXTABLE_Init(void);
u32 ORXTABLE_Terminate(void);

// Any task. 0; 2 null argument; 4 no memory or id (the id is then -1).
u32 ORXTABLE_ClientRegister(u32* clientId, ORXTABLE_ClientCallBack callback);
// Deletes the client's requests and the client: 0; the failure of a removal; -1 unknown.
i32 ORXTABLE_ClientUnRegister(u32 clientId);
// Creates a stopped request. 0 and the id; 2 bad parameters; 4 no memory; 5 timer failure;
// 1 channel or filter failure; -1 unknown client. Never from a client callback.
i32 ORXTABLE_RequestCreate(u32 clientId, const ORXTABLE_RequestParams* params, u32 userParam, u32* requestId);
// 0; 2 unknown request, another client's, or already started (stop: not started); 1 demux
// failure; 5 timer failure.
u32 ORXTABLE_RequestStart(u32 clientId, u32 requestId);
u32 ORXTABLE_RequestStop(u32 clientId, u32 requestId);
// Stops and deletes; sections still queued for it are never delivered. 0; 2 unknown.
u32 ORXTABLE_RequestDelete(u32 clientId, u32 requestId);
// Frees every section, the pointer array and the record: 0; 2 null.
u32 ORXTABLE_FreeBuffer(ORXTABLE_SectionArray* sections);
// Every request time-out started from now on lasts its time divided by `divisor` (at least one
// tick); 1, the box's setting, keeps them as asked. Host runs that replay the broadcast
// faster than real time shorten the waits alike; 0 counts as 1. Any task.
void ORXTABLE_SetTimeoutDivisor(u32 divisor);
// The divisor in use (1 on the box), for a client that bounds a wait by the time-outs. Any task.
u32 ORXTABLE_GetTimeoutDivisor(void);
// A new copy of the list of demuxes with filters (freed with ORXTABLE_ReleaseDemuxId).
u32 ORXTABLE_GetDemuxId(u8* count, u8** list);
u32 ORXTABLE_ReleaseDemuxId(u8* list);

#ifdef __cplusplus
}
#endif

#endif
