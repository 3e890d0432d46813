// Time manager: the box's clock. giSysTime (UTC seconds) is set from every TDT and advanced
// once a second by "OrxGlbTmr"; local time adds the active offset, which a TOT's local time
// offset descriptor replaces. Also the calendar conversions, which never depend on the host's
// time zone.
#ifndef ORX_SI_TIME_MANAGER_H
#define ORX_SI_TIME_MANAGER_H

#include "platform/os/os_types.h"
#include "platform/os/sync.h"
#include "si/table_requests.h"

#define ORXTOTMGR_INSTANCES 2u
#define ORXTOTMGR_OFFSET_ENTRIES 3u
#define ORXTOTMGR_DEFAULT_OFFSET 19800
#define ORXTOTMGR_OFFSET_COUNTRY1 28800
#define ORXTOTMGR_FIRST_TICK_TIME 1489825452u   // 2017-03-18 08:24:12 UTC
#define ORXTOTMGR_REQUEST_TIMEOUT_MS 10000u

// The C library's broken-down time, field for field.
struct ORXTOTMGR_Calendar {
    i32 i4Second;
    i32 i4Minute;
    i32 i4Hour;
    i32 i4Day;       // 1-31
    i32 i4Month;     // 0-11 (ORXTOTMGR_GetDateTime: 1-12)
    i32 i4Year;      // years since 1900 (ORXTOTMGR_GetDateTime: full year)
    i32 i4Weekday;   // 0 = Sunday
    i32 i4YearDay;
};
static_assert(sizeof(ORXTOTMGR_Calendar) == 32, "ORXTOTMGR_Calendar size");

struct ORXTOTMGR_OffsetEntry {
    char acCountry[3];
    u8 ui1Region;
    i32 i4Offset;    // seconds
};

struct ORXTOTMGR_Instance {
    u32 ui4TotRequest;
    u32 ui4TdtRequest;
    ORXTOTMGR_OffsetEntry astOffsets[ORXTOTMGR_OFFSET_ENTRIES];
    u32 ui4OffsetEntries;
    u32 ui4LocationSet;
    char acLocationCountry[3];
    u8 ui1LocationRegion;
    i32 i4StreamCorrection;
    i32 i4TotOffset;
    u8 ui1TimeReceived;
    u32 ui4Handle;
    u32 ui4StreamTime;
    ORXOS_Mutex* pstMutex;
    u32 ui4Open;
};

struct ORXTOTMGR_Control {
    u32 ui4Initialised;
    i32 i4MinimumTime;
    i32 i4ActiveOffset;
    u32 ui4ClientId;
    ORXOS_Mutex* pstMutex;
    ORXOS_Semaphore* pstFirstTime;
    ORXTOTMGR_Instance astInstances[ORXTOTMGR_INSTANCES];
};

// The bit reader of the TOT's offset entries: at most 255 bits per buffer.
struct ORXPARE_TPBuffer {
    u16 ui2Length;
    const u8* pu1Data;
    u8 ui1BitPos;
};

#ifdef __cplusplus
extern "C" {
#endif

// Written by the TDT handling and the clock tick with atomic stores; read it through the getters.
extern u32 giSysTime;
extern ORXTOTMGR_Control gstTotCntlParam;

// Set-up by the database start-up: the table client, "OrxGlbTmr" (stopped) and the
// first-time semaphore. 0; 1 no table client; 6 no mutex or semaphore.
u32 ORXTOTMGR_Init(void);
// The TOT and TDT requests of the lowest closed instance. 0; 16 not initialised; 1 a request
// failed; 6 no mutex.
u32 ORXTOTMGR_OpenInstance(u8 demux, i32* handle);
u32 ORXTOTMGR_Start(i32 handle);
u32 ORXTOTMGR_Stop(i32 handle);
u32 ORXTOTMGR_CloseInstance(i32 handle);
u32 ORXTOTMGR_Term(void);
// Blocks until the clock first starts unless time was already received: 0 time received, 4 not.
u32 ORXTOTMGR_StartBootupTdtColl(i32 handle);
u32 ORXTOTMGR_SetLocation(i32 handle, const char* country, u8 region);

// The user's TOT country selection (the settings record's), which the database registers at
// its set-up; null unregisters, and unset the default offset holds. Start-up thread.
typedef u32 (*ORXTOTMGR_CountrySelQuery)(void);
void ORXTOTMGR_RegisterCountrySelQuery(ORXTOTMGR_CountrySelQuery query);

// Getters and setters; any task, no lock (single words).
u32 ORXTOTMGR_GetsystemTime(u32* seconds);
u32 ORXTOTMGR_GetDateTime(i32 handle, ORXTOTMGR_Calendar* calendar);
u8 ORXTOTMGR_GetTdtTotStaus(i32 handle);
// The country offset when the registered country selection answers 1, else the default.
i32 ORXTOTMGR_GetTdtTotOffset(void);
void ORXTOTMGR_SetDefaultOffset(i32 seconds);
i32 ORXTOTMGR_GetDefaultOffset(void);
u32 ORXTOTMGR_GetsysTimWithoutOffsetInSec(void);
u32 ORXTOTMGR_GetStreamTime(i32 handle);
u32 ORXTOTMGR_GetLocalTime(i32 handle, u32* seconds);
u32 ORXTOTMGR_ValidateInstanceHndl(i32 handle);

// Conversions in UTC. 0; 2 null calendar or seconds below the minimum time.
u32 ORXTOTMGR_TimeInterval2Calendar(i32 seconds, ORXTOTMGR_Calendar* calendar);
u32 ORXTOTMGR_Calendar2TimeInterval(const ORXTOTMGR_Calendar* calendar, u32* seconds);

// DVB date and time: a 5-byte UTC_time field (MJD, BCD hh mm ss) into a calendar; 3 for null.
u32 ORXDB_ParseDateTime(const u8* field, ORXTOTMGR_Calendar* calendar);
u32 ORXDB_ParseTdt(const ORXTABLE_SectionArray* sections, ORXTOTMGR_Calendar* calendar);
// Reads the TOT's offsets into the instance: 0; 3 null array; 2 short or damaged (bad CRC).
u32 ORXDB_ParseTotData(ORXTOTMGR_Instance* instance, const ORXTABLE_SectionArray* sections);
void ORXTOTMGR_SelectLocalOffset(ORXTOTMGR_Instance* instance, const char* country, u8 region);
void ORXTOTMGR_TableCallBack(u32 client, u32 request, u32 status, u32 userParam, ORXTABLE_SectionArray* sections,
                             u32 kind);

void ORXPARE_TPBufferInit(ORXPARE_TPBuffer* buffer, const u8* data, u16 length);
void ORXPARE_TPBufferReset(ORXPARE_TPBuffer* buffer);
u32 ORXPARE_TPBufferBitsGet(ORXPARE_TPBuffer* buffer, u32 bits);
void APTUTIL_TPBufferBitsSkip(ORXPARE_TPBuffer* buffer, u32 bits);

#ifdef __cplusplus
}
#endif

#endif
