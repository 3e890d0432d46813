// Time manager: TDT/TOT handling, the one-second clock and the calendar conversions.
#include "si/time_manager.h"

#include <string.h>
#include <time.h>

#include <atomic>

#include "platform/common/crc32.h"
#include "platform/os/timer.h"
#include "si/bcd_mjd.h"
#include "si/demux_interface.h"

// Keeps a UTC second counter and a local offset from broadcast time sections and serves both to
// other tasks. Sections for an opened instance arrive in ORXTOTMGR_TableCallBack, which parses
// them under the instance mutex: a TDT sets the counter, a TOT fills the offset entries, from
// which the active offset is picked. The first finished TDT, good TOT or timeout starts the
// one-second tick and releases a boot-up waiter. Getters take no lock, so the counter and the
// active offset go through relaxed atomics. ORXTOTMGR_Init must come first, then OpenInstance,
// then Start.
u32 giSysTime = 0;
// Static storage starts it at zero, so ORXTOTMGR_OpenInstance answers 16 until Init has set
// ui4Initialised.
ORXTOTMGR_Control gstTotCntlParam;

namespace {

ORXTMR_Timer* gtmrId = nullptr;
// Atomic because the request tasks call the query while another thread may register or clear it.
std::atomic<ORXTOTMGR_CountrySelQuery> gpfCountrySel{nullptr};
// Read and written only under the control mutex, in StartClockOnce.
u32 gbIstimerStarted = 0;

// Serves both requests: DVB sends TDT and TOT on one PID, so the request's kind tells them apart.
const u32 kTdtPid = 0x0014;

// Relaxed order is enough: the word stands alone and no other data is published through it.
u32 SysTime() { return __atomic_load_n(&giSysTime, __ATOMIC_RELAXED); }
void SetSysTime(u32 t) { __atomic_store_n(&giSysTime, t, __ATOMIC_RELAXED); }
i32 ActiveOffset() { return __atomic_load_n(&gstTotCntlParam.i4ActiveOffset, __ATOMIC_RELAXED); }
void SetActiveOffset(i32 v) { __atomic_store_n(&gstTotCntlParam.i4ActiveOffset, v, __ATOMIC_RELAXED); }

// Checks the range only, so a closed slot is returned too; callers that need an open one test
// ui4Open themselves.
ORXTOTMGR_Instance* InstanceOf(i32 handle) {
    if (handle < 0 || handle >= (i32)ORXTOTMGR_INSTANCES) return nullptr;
    return &gstTotCntlParam.astInstances[handle];
}

// The 12-bit length counts the bytes after the first three. Bytes 0x70 0x05 at positions 1 and 2
// give 3 + 5 = 8, a whole TDT.
u32 SectionLength(const u8* section) { return 3u + (((u32)(section[1] & 0x0F) << 8) | section[2]); }

// The TOT comes on a channel without the demux's CRC check.
bool TotCrcGood(const u8* section, u32 length) { return ORXOS_Crc32(section, length) == 0; }

// Turns a 5-byte date and time field into UTC seconds. 9E 8B 01 00 00 is day 40587, 1970-01-01, at
// 01:00:00, so the result is 3600.
u32 FieldSeconds(const u8* field) {
    ORXTOTMGR_Calendar c;
    u32 t = 0;
    ORXDB_ParseDateTime(field, &c);
    ORXTOTMGR_Calendar2TimeInterval(&c, &t);
    return t;
}

// Reads 13 bytes in order: 24 bits country, 6 region, 1 skipped, 1 sign, 16 present offset, 40
// time of change, 16 next offset. The caller must have checked that 13 bytes are there.
void ReadOffsetEntry(ORXTOTMGR_Instance* inst, const u8* entry, u32 utc) {
    // Entries beyond the third are dropped, which keeps the index inside astOffsets.
    if (inst->ui4OffsetEntries >= ORXTOTMGR_OFFSET_ENTRIES) return;
    ORXPARE_TPBuffer b;
    ORXPARE_TPBufferInit(&b, entry, 13);
    ORXTOTMGR_OffsetEntry& e = inst->astOffsets[inst->ui4OffsetEntries];
    // Fills three characters without a terminator, which is why countries are compared with memcmp
    // over 3 bytes.
    for (char& ch : e.acCountry) ch = (char)ORXPARE_TPBufferBitsGet(&b, 8);
    e.ui1Region = (u8)ORXPARE_TPBufferBitsGet(&b, 6);
    APTUTIL_TPBufferBitsSkip(&b, 1);
    u32 negative = ORXPARE_TPBufferBitsGet(&b, 1);
    i32 local = (i32)ORXSI_BcdHhmmSeconds(ORXPARE_TPBufferBitsGet(&b, 16));
    // The time of change starts at byte 6 (3 + 1 + 2) and is read from the raw bytes, so the bit
    // reader has to skip the same 40 bits to reach the next offset.
    u32 change = FieldSeconds(entry + 6);
    APTUTIL_TPBufferBitsSkip(&b, 40);
    i32 next = (i32)ORXSI_BcdHhmmSeconds(ORXPARE_TPBufferBitsGet(&b, 16));
    // With a change at 1000, a UTC of 1000 still takes the present offset and 1001 takes the next
    // one.
    i32 offset = utc > change ? next : local;
    // One sign bit covers both offsets: 19800 with the bit set is stored as -19800.
    e.i4Offset = negative ? -offset : offset;
    ++inst->ui4OffsetEntries;
}

// The TDT and TOT requests are served by two tasks; the control mutex makes the start happen
// once.
void StartClockOnce() {
    // Taken while TableCallBack holds the instance mutex. Code holding the control mutex must
    // therefore not lock an instance mutex, or the two tasks could deadlock.
    ORXOS_MutexLock(gstTotCntlParam.pstMutex);
    if (!gbIstimerStarted) {
        ORXTMR_TimerStart(gtmrId);
        // Wakes ORXTOTMGR_StartBootupTdtColl, which clears the pointer after its wait, hence the
        // null test.
        if (gstTotCntlParam.pstFirstTime) ORXOS_SemaphoreSignal(gstTotCntlParam.pstFirstTime);
        gbIstimerStarted = 1;
    }
    ORXOS_MutexUnLock(gstTotCntlParam.pstMutex);
}

void SetTimeReceived(ORXTOTMGR_Instance* inst, u8 value) { __atomic_store_n(&inst->ui1TimeReceived, value, __ATOMIC_RELAXED); }

// Zero means that no time is known yet: the first tick then jumps to 1489825452 and the next gives
// 1489825453. After a TDT the ticks count on from the broadcast time.
void GlobalTimerCallBack(ORXTMR_Timer*, uintptr_t, uintptr_t, u32) {
    u32 now = SysTime();
    SetSysTime(now == 0 ? ORXTOTMGR_FIRST_TICK_TIME : now + 1);
}

void UpdateTimeInfo(ORXTOTMGR_Instance* inst, const ORXTOTMGR_Calendar* calendar) {
    u32 t = 0;
    ORXTOTMGR_Calendar2TimeInterval(calendar, &t);
    // Must run before ui4StreamTime is overwritten, since it adds the old time minus the new.
    // Going from 100 to 130 adds -30, the unsigned difference becoming negative through the cast.
    inst->i4StreamCorrection += (i32)(inst->ui4StreamTime - t);
    SetSysTime(t);
    inst->ui4StreamTime = t;
}

u32 CreateRequest(u8 demux, i32 kind, u32 instance, u32* id) {
    ORXTABLE_RequestParams p;
    memset(&p, 0, sizeof(p));
    p.i4Demux = demux;
    p.i4Kind = kind;
    p.i2Pid = (i16)kTdtPid;
    p.ui4TimeoutMs = ORXTOTMGR_REQUEST_TIMEOUT_MS;
    p.i2FirstSection = -1;
    p.i2SectionCount = -1;
    p.ui4Mode = ORXTABLE_MODE_WHOLE_REPEAT;
    // The instance index travels with the request and comes back as userParam, by which
    // TableCallBack finds the slot.
    if (ORXDMXIF_TableRequestCreate(gstTotCntlParam.ui4ClientId, &p, instance, id) != 0) {
        ORX_TRACE_ERR("time request of kind %d not created\n", (int)kind);
        *id = ORXTABLE_NO_ID;
        return 1;
    }
    return 0;
}

}  // namespace

extern "C" {

// Keeps the pointer without copying, so the data must outlive the buffer. The 8-bit position
// limits a buffer to 31 whole bytes.
void ORXPARE_TPBufferInit(ORXPARE_TPBuffer* buffer, const u8* data, u16 length) {
    buffer->pu1Data = data;
    buffer->ui2Length = length;
    buffer->ui1BitPos = 0;
}

void ORXPARE_TPBufferReset(ORXPARE_TPBuffer* buffer) { buffer->ui1BitPos = 0; }

// Reads the highest bit first: 4 bits of 0xA5 give 10, the next 4 give 5. A count of 0 or above
// 32, or an empty buffer, gives 0. A read past the end gives all ones and leaves the position, so
// a 32-bit value of all ones looks the same as that failure.
u32 ORXPARE_TPBufferBitsGet(ORXPARE_TPBuffer* buffer, u32 bits) {
    if (bits == 0 || buffer->ui2Length == 0 || bits > 32) return 0;
    if ((u32)buffer->ui1BitPos + bits > (u32)buffer->ui2Length * 8) return 0xFFFFFFFFu;
    u32 value = 0;
    for (u32 i = 0; i < bits; ++i) {
        u32 pos = buffer->ui1BitPos + i;
        value = (value << 1) | ((buffer->pu1Data[pos / 8] >> (7 - pos % 8)) & 1);
    }
    buffer->ui1BitPos = (u8)(buffer->ui1BitPos + bits);
    return value;
}

// Stops at the end of the data instead of refusing; a later read of 1 to 32 bits then gives all
// ones.
void APTUTIL_TPBufferBitsSkip(ORXPARE_TPBuffer* buffer, u32 bits) {
    u32 end = (u32)buffer->ui2Length * 8;
    u32 pos = buffer->ui1BitPos + bits;
    buffer->ui1BitPos = (u8)(pos > end ? end : pos);
}

// After Init the minimum is 0, so negative seconds are refused. Month and year keep the C
// library's form, 0-11 and years since 1900.
u32 ORXTOTMGR_TimeInterval2Calendar(i32 seconds, ORXTOTMGR_Calendar* calendar) {
    if (!calendar || seconds < gstTotCntlParam.i4MinimumTime) return 2;
    time_t t = (time_t)seconds;
    struct tm tm;
    gmtime_r(&t, &tm);
    *calendar = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year, tm.tm_wday, tm.tm_yday};
    return 0;
}

// timegm reads the fields as UTC and normalises them, so 32 January becomes 1 February. Weekday
// and day of the year are not passed on because timegm ignores them.
u32 ORXTOTMGR_Calendar2TimeInterval(const ORXTOTMGR_Calendar* calendar, u32* seconds) {
    if (!calendar || !seconds) return 2;
    struct tm tm;
    memset(&tm, 0, sizeof(tm));
    tm.tm_sec = calendar->i4Second;
    tm.tm_min = calendar->i4Minute;
    tm.tm_hour = calendar->i4Hour;
    tm.tm_mday = calendar->i4Day;
    tm.tm_mon = calendar->i4Month;
    tm.tm_year = calendar->i4Year;
    *seconds = (u32)timegm(&tm);
    return 0;
}

u32 ORXDB_ParseDateTime(const u8* field, ORXTOTMGR_Calendar* calendar) {
    if (!field || !calendar) return 3;
    ORXSI_MjdDate date = ORXSI_DecodeMjd((field[0] << 8) | field[1]);
    // Leaves i4YearDay at 0, as the field carries no day of the year.
    memset(calendar, 0, sizeof(*calendar));
    calendar->i4Year = date.i4Year;
    // The decoder counts months from 1, the calendar from 0.
    calendar->i4Month = date.i4Month - 1;
    calendar->i4Day = date.i4Day;
    calendar->i4Hour = (i32)ORXSI_BcdByte(field[2]);
    calendar->i4Minute = (i32)ORXSI_BcdByte(field[3]);
    calendar->i4Second = (i32)ORXSI_BcdByte(field[4]);
    calendar->i4Weekday = date.i4Weekday;
    return 0;
}

u32 ORXDB_ParseTdt(const ORXTABLE_SectionArray* sections, ORXTOTMGR_Calendar* calendar) {
    if (!sections || sections->ui4Count == 0 || !sections->ppu1Sections || !sections->ppu1Sections[0]) return 3;
    const u8* s = sections->ppu1Sections[0];
    // Eight bytes are the 3-byte header and the 5-byte time. A TDT carries no CRC, so length is
    // the one check on its content here.
    if (SectionLength(s) < 8) return 2;
    return ORXDB_ParseDateTime(s + 3, calendar);
}

// Broadcast bytes are bounded by the section: a descriptor that does not fit ends the walk.
u32 ORXDB_ParseTotData(ORXTOTMGR_Instance* instance, const ORXTABLE_SectionArray* sections) {
    if (!instance || !sections || sections->ui4Count == 0 || !sections->ppu1Sections || !sections->ppu1Sections[0]) {
        return 3;
    }
    const u8* s = sections->ppu1Sections[0];
    u32 length = SectionLength(s);
    // 14 bytes are the header (3), UTC time (5), loop length (2) and CRC (4). The CRC run covers
    // the section's own CRC bytes and so ends at 0 for an undamaged section.
    if (s[0] != 0x73 || length < 14 || !TotCrcGood(s, length)) {
        ORX_TRACE_ERR("TOT refused (length %u)\n", length);
        return 2;
    }
    // Used only to choose between present and next offsets; the system time is not set from a TOT.
    u32 utc = FieldSeconds(s + 3);
    u32 pos = 10;
    u32 loopEnd = pos + ((((u32)s[8] & 0x0F) << 8) | s[9]);
    // Keeps the walk off the CRC even when the loop length claims more. The minimum of 14 ensures
    // that length - 4 is at least 10.
    if (loopEnd > length - 4) loopEnd = length - 4;
    // Cleared after the checks, so a refused TOT leaves the earlier offsets in place.
    instance->ui4OffsetEntries = 0;
    while (pos + 2 <= loopEnd) {
        u8 tag = s[pos], len = s[pos + 1];
        if (pos + 2 + len > loopEnd) break;
        // The length test guarantees the 13 bytes that ReadOffsetEntry reads. With a 15-byte loop,
        // 10 + 2 + 13 = 25 just meets the loop end.
        if (tag == 0x58 && len >= 13) ReadOffsetEntry(instance, s + pos + 2, utc);
        pos += 2u + len;
    }
    return 0;
}

void ORXTOTMGR_RegisterCountrySelQuery(ORXTOTMGR_CountrySelQuery query) { gpfCountrySel.store(query); }

i32 ORXTOTMGR_GetTdtTotOffset(void) {
    // Loaded once, so the pointer tested for null is the one called even if it is unregistered
    // meanwhile.
    const ORXTOTMGR_CountrySelQuery countrySel = gpfCountrySel.load();
    return countrySel && countrySel() == 1 ? ORXTOTMGR_OFFSET_COUNTRY1 : ORXTOTMGR_DEFAULT_OFFSET;
}

// Sets the instance's i4TotOffset in every case past the first test, but the active offset only on
// a match; otherwise local time keeps the offset it had. The country must point to at least 3
// characters.
void ORXTOTMGR_SelectLocalOffset(ORXTOTMGR_Instance* inst, const char* country, u8 region) {
    if (!inst || inst->ui4LocationSet != 1) return;
    if (inst->ui4OffsetEntries == 0) {
        inst->i4TotOffset = ORXTOTMGR_GetTdtTotOffset();
        return;
    }
    bool matched = false;
    for (u32 i = 0; i < inst->ui4OffsetEntries; ++i) {
        ORXTOTMGR_OffsetEntry& e = inst->astOffsets[i];
        if (memcmp(e.acCountry, country, 3) != 0 || e.ui1Region != region) continue;
        // An offset of 0 is replaced by the default, in the stored entry too.
        if (e.i4Offset == 0) e.i4Offset = ORXTOTMGR_GetTdtTotOffset();
        // The loop goes on after a match, so the last matching entry wins.
        inst->i4TotOffset = e.i4Offset;
        SetActiveOffset(e.i4Offset);
        matched = true;
    }
    if (!matched) inst->i4TotOffset = ORXTOTMGR_GetTdtTotOffset();
}

// Runs in the TDT and in the TOT request's task; the instance mutex keeps their updates of
// the instance apart.
void ORXTOTMGR_TableCallBack(u32, u32, u32 status, u32 userParam, ORXTABLE_SectionArray* sections, u32 kind) {
    ORXTOTMGR_Instance* inst = userParam < ORXTOTMGR_INSTANCES ? &gstTotCntlParam.astInstances[userParam] : nullptr;
    // Without a mutex the instance is not open, but the sections still belong to this callback and
    // have to be freed.
    if (!inst || !inst->pstMutex) {
        if (sections) ORXDMXIF_TableFreeBuffer(sections);
        return;
    }
    ORXOS_MutexLock(inst->pstMutex);
    if (status == ORXTABLE_COMPLETE && kind == ORXTABLE_TDT) {
        ORXTOTMGR_Calendar c;
        if (ORXDB_ParseTdt(sections, &c) == 0) {
            UpdateTimeInfo(inst, &c);
            SetTimeReceived(inst, 1);
        }
        ORXDMXIF_TableFreeBuffer(sections);
        // Runs even if the TDT did not parse; the counter then starts from the fixed first tick
        // time.
        StartClockOnce();
    } else if (status == ORXTABLE_COMPLETE && kind == ORXTABLE_TOT) {
        u32 rc = ORXDB_ParseTotData(inst, sections);
        ORXDMXIF_TableFreeBuffer(sections);
        if (rc == 0) {
            // The country is the TOT's own first entry, so the stored region decides. With no
            // entries the function returns before reading it.
            ORXTOTMGR_SelectLocalOffset(inst, inst->astOffsets[0].acCountry, inst->ui1LocationRegion);
            SetTimeReceived(inst, 1);
            StartClockOnce();
        }
    } else if (status == ORXTABLE_TIMEOUT) {
        // The received flag is left alone, so a boot-up waiter wakes and can report that no time
        // came.
        StartClockOnce();
    } else if (status == ORXTABLE_ERROR) {
        SetTimeReceived(inst, 0);
    } else if (sections) {
        ORXDMXIF_TableFreeBuffer(sections);
    }
    ORXOS_MutexUnLock(inst->pstMutex);
}

u32 ORXTOTMGR_Init(void) {
    ORXTOTMGR_Control& c = gstTotCntlParam;
    u32 rc = 0;
    // A missing client is not fatal: set-up goes on, and Start and Stop then answer 0 without
    // doing anything.
    if (ORXDMXIF_TableClientRegister(&c.ui4ClientId, ORXTOTMGR_TableCallBack) != 0) {
        c.ui4ClientId = ORXTABLE_NO_ID;
        ORX_TRACE_ERR("time manager has no table client\n");
        rc = 1;
    }
    c.pstMutex = ORXOS_CreateMutex(0);
    gtmrId = ORXTMR_TimerCreate(GlobalTimerCallBack, 1000, 8192, "OrxGlbTmr", 54);
    if (!gtmrId) ORX_TRACE_ERR("OrxGlbTmr not created\n");
    if (c.pstMutex) c.pstFirstTime = ORXOS_CreateSemaphore(0, 0);
    // Leaves before ui4Initialised is set, so no instance can be opened.
    if (!c.pstMutex || !c.pstFirstTime) return 6;
    for (u32 i = 0; i < ORXTOTMGR_INSTANCES; ++i) {
        ORXTOTMGR_Instance& inst = c.astInstances[i];
        memset(&inst, 0, sizeof(inst));
        inst.ui4TotRequest = inst.ui4TdtRequest = ORXTABLE_NO_ID;
        inst.ui4Handle = i;
        // Set from the start, so a TOT can select an offset with region 0 before
        // ORXTOTMGR_SetLocation is called.
        inst.ui4LocationSet = 1;
    }
    c.ui4Initialised = 1;
    c.i4MinimumTime = 0;
    // A country query has to be registered before this to affect the initial offset.
    SetActiveOffset(ORXTOTMGR_GetTdtTotOffset());
    return rc;
}

u32 ORXTOTMGR_OpenInstance(u8 demux, i32* handle) {
    if (!gstTotCntlParam.ui4Initialised) return 16;
    u32 index = 0;
    while (index < ORXTOTMGR_INSTANCES && gstTotCntlParam.astInstances[index].ui4Open) ++index;
    if (index == ORXTOTMGR_INSTANCES || !handle) return 2;
    ORXTOTMGR_Instance& inst = gstTotCntlParam.astInstances[index];
    // A failed request does not stop the opening: the caller gets 1 together with a valid handle,
    // which still has to be closed.
    u32 rc = CreateRequest(demux, ORXTABLE_TOT, index, &inst.ui4TotRequest);
    rc |= CreateRequest(demux, ORXTABLE_TDT, index, &inst.ui4TdtRequest);
    inst.pstMutex = ORXOS_CreateMutex(0);
    if (!inst.pstMutex) return 6;
    inst.ui4Open = 1;
    *handle = (i32)index;
    return rc;
}

u32 ORXTOTMGR_Start(i32 handle) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    if (gstTotCntlParam.ui4ClientId == ORXTABLE_NO_ID) return 0;
    if (!inst) return 1;
    u32 rc = 0;
    if (ORXDMXIF_TableRequestStart(gstTotCntlParam.ui4ClientId, inst->ui4TotRequest) != 0) {
        ORX_TRACE_ERR("TOT request not started\n");
        rc = 1;
    }
    if (ORXDMXIF_TableRequestStart(gstTotCntlParam.ui4ClientId, inst->ui4TdtRequest) != 0) {
        ORX_TRACE_ERR("TDT request not started\n");
        rc = 1;
    }
    return rc;
}

u32 ORXTOTMGR_Stop(i32 handle) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    if (gstTotCntlParam.ui4ClientId == ORXTABLE_NO_ID) return 0;
    if (!inst) return 1;
    u32 rc = ORXDMXIF_TableRequestStop(gstTotCntlParam.ui4ClientId, inst->ui4TotRequest);
    rc |= ORXDMXIF_TableRequestStop(gstTotCntlParam.ui4ClientId, inst->ui4TdtRequest);
    if (rc) ORX_TRACE_ERR("time requests not stopped\n");
    return rc ? 1 : 0;
}

u32 ORXTOTMGR_CloseInstance(i32 handle) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    if (!inst || !inst->ui4Open) return 1;
    u32 rc = ORXDMXIF_TableRequestDelete(gstTotCntlParam.ui4ClientId, inst->ui4TotRequest);
    rc |= ORXDMXIF_TableRequestDelete(gstTotCntlParam.ui4ClientId, inst->ui4TdtRequest);
    // Deleted after the requests, because their callback locks it; the null pointer then makes a
    // later callback just free its sections.
    ORXOS_Mutex_Delete(inst->pstMutex);
    inst->pstMutex = nullptr;
    inst->ui4Open = 0;
    inst->ui4TotRequest = inst->ui4TdtRequest = ORXTABLE_NO_ID;
    return rc ? 1 : 0;
}

u32 ORXTOTMGR_Term(void) {
    for (u32 i = 0; i < ORXTOTMGR_INSTANCES; ++i) {
        if (gstTotCntlParam.astInstances[i].ui4Open) ORXTOTMGR_CloseInstance((i32)i);
    }
    ORXDMXIF_TableClientUnRegister(gstTotCntlParam.ui4ClientId);
    ORXOS_Mutex_Delete(gstTotCntlParam.pstMutex);
    gstTotCntlParam.pstMutex = nullptr;
    gstTotCntlParam.ui4Initialised = 0;
    return 0;
}

// Call it after ORXTOTMGR_Start, since only the table callback signals the semaphore. The wait has
// no limit of its own and ends at the latest with the timeout status of a request.
u32 ORXTOTMGR_StartBootupTdtColl(i32 handle) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    if (!inst) return 4;
    if (ORXTOTMGR_GetTdtTotStaus(handle)) return 0;
    ORXOS_Semaphore* first = gstTotCntlParam.pstFirstTime;
    if (first) {
        ORXOS_Semaphorewait(first);
        // Cleared before deletion so that StartClockOnce finds null afterwards; later calls skip
        // the wait and just report the status.
        gstTotCntlParam.pstFirstTime = nullptr;
        ORXOS_SemaphoreDelete(first);
    }
    return ORXTOTMGR_GetTdtTotStaus(handle) ? 0 : 4;
}

u32 ORXTOTMGR_SetLocation(i32 handle, const char* country, u8 region) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    if (!gstTotCntlParam.ui4Initialised || !inst) return 5;
    if (!country) return 2;
    memcpy(inst->acLocationCountry, country, 3);
    inst->ui1LocationRegion = region;
    inst->ui4LocationSet = 1;
    // Applies the new location at once to the entries of the last good TOT.
    ORXTOTMGR_SelectLocalOffset(inst, country, region);
    return 0;
}

u32 ORXTOTMGR_GetsystemTime(u32* seconds) {
    if (!seconds) return 2;
    *seconds = SysTime() + (u32)ActiveOffset();
    return 0;
}

u32 ORXTOTMGR_GetDateTime(i32, ORXTOTMGR_Calendar* calendar) {
    if (!calendar) return 2;
    ORXTOTMGR_TimeInterval2Calendar((i32)(SysTime() + (u32)ActiveOffset()), calendar);
    // Moves from the C library's form to the displayed one: month 2 and year 117 become 3 and
    // 2017.
    calendar->i4Month += 1;
    calendar->i4Year += 1900;
    return 0;
}

u8 ORXTOTMGR_GetTdtTotStaus(i32 handle) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    return inst ? __atomic_load_n(&inst->ui1TimeReceived, __ATOMIC_RELAXED) : 0;
}

// Replaces the active offset directly, until a matching TOT entry overwrites it.
void ORXTOTMGR_SetDefaultOffset(i32 seconds) { SetActiveOffset(seconds); }

// Returns the offset in force, which after a matching TOT is the broadcast one.
i32 ORXTOTMGR_GetDefaultOffset(void) { return ActiveOffset(); }

u32 ORXTOTMGR_GetsysTimWithoutOffsetInSec(void) { return SysTime(); }

// The UTC of the last parsed TDT, which the tick does not advance; 0 before the first one or for a
// bad handle.
u32 ORXTOTMGR_GetStreamTime(i32 handle) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    return inst ? inst->ui4StreamTime : 0;
}

u32 ORXTOTMGR_GetLocalTime(i32 handle, u32* seconds) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    if (!inst || !seconds) return 2;
    *seconds = (u32)ActiveOffset() + (u32)inst->i4TotOffset + inst->ui4StreamTime;
    return 0;
}

u32 ORXTOTMGR_ValidateInstanceHndl(i32 handle) {
    ORXTOTMGR_Instance* inst = InstanceOf(handle);
    return inst && inst->ui4Open ? 0 : 8;
}

}  // extern "C"
