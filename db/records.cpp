// The TSDB partition: stored service and transponder records, their tables and look-ups.
#include "db/records.h"

#include <string.h>

#include <vector>

#include "db/user_db.h"
#include "platform/os/sync.h"

extern "C" {
// Fills one block of 108-byte slots from both ends: services upward from the base, grouped in one
// contiguous run per transponder, and transponders downward from the top. A run's start is not
// stored but summed from the service counts of the transponders before it, so counts and record
// positions must change together under the store's lock. The audio-selection and favourite-edit
// tables run parallel to the services and move with them. After ORXDB_InitStore, a collected
// carrier enters through ORXDB_StoreTransponder, which appends or replaces it and lets
// ORXDB_AddServInfo write the services. The record counts live in gpstUserDBInfoStruct.
u8* gpui1TSDPartionArray = nullptr;
}

namespace {

// A non-null pstPartition is the sign that the store is ready; the operations on records test it
// before they use pu1Base, pu1Top or ui4Capacity.
struct Store {
    ORXOS_Partition* pstPartition;
    u8* pu1Base;
    u8* pu1Top;
    u32 ui4Capacity;
    ORXDB_AudioSelection* pstAudio;
    ORXDB_FavEditEntry* pstFavEdit;
    // Separate from the stored-transponder count that the record layout uses:
    // ORXDB_AppendTransponder sets both, ORXDB_SetTranspondIndex only this one.
    u16 ui2TpCount;       // the control record's transponder-count word
    u16 ui2CurrentTp;
    ORXOS_Mutex* pstLock;
};
Store gStore;

const int kPartitionFailed = 10;

void TraceBadParam(const char* function) {
    ORX_TRACE_FIXED("ORXPARSER", "> Failed:[%s], R:[Bad Param]\n", function);
}

// Both counts read as 0 until the control structure is allocated, so loops bounded by them do
// nothing before that.
u16 ServiceCount() { return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredServices : 0; }
u16 TransponderCount() { return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredTransponders : 0; }

ORXDB_ServiceInfo* ServiceAt(u32 n) { return reinterpret_cast<ORXDB_ServiceInfo*>(gStore.pu1Base + ORXDB_RECORD_SIZE * n); }

// The + 1 is needed because pu1Top is the first byte past the slots: with 1200 slots (129600
// bytes) transponder 0 starts at offset 129492 and transponder 1 at 129384. Adding a transponder
// therefore never moves the earlier ones.
ORXDB_TransponderInfo* TransponderAt(u32 n) {
    return reinterpret_cast<ORXDB_TransponderInfo*>(gStore.pu1Top - ORXDB_RECORD_SIZE * (n + 1));
}

// Services and transponders share the slots; the two ends must never meet.
bool Fits(u32 services, u32 transponders) { return services + transponders <= gStore.ui4Capacity; }

// With stored counts 12, 8 and 5, index 2 gives 12 + 8 = 20. An index equal to the transponder
// count gives the end of the last run, which is where an appended transponder's services go. The
// caller holds the lock.
u16 BlockStart(u16 tpIndex) {
    u32 start = 0;
    for (u16 t = 0; t < tpIndex && t < TransponderCount(); ++t) start += TransponderAt(t)->ui2StoredServices;
    return (u16)start;
}

// Searches only the transponder's own run, because a programme number can occur again under
// another transponder. *index is written only on a match.
bool FindServiceOfTransponder(u16 progNo, u16 tpIndex, u32* index) {
    if (tpIndex >= TransponderCount()) return false;
    u32 start = BlockStart(tpIndex);
    u32 end = start + TransponderAt(tpIndex)->ui2StoredServices;
    // The second bound keeps the search inside the stored services even if the transponder's count
    // reaches further.
    for (u32 n = start; n < end && n < ServiceCount(); ++n) {
        if (ServiceAt(n)->ui2ProgNo == progNo) {
            *index = n;
            return true;
        }
    }
    return false;
}

// The long "Bad Param" trace, with the partition handle and the buffer address.
bool StoreAndBufferReady(const void* buffer, const char* function, int line) {
    if (gStore.pstPartition && buffer) return true;
    TRACE_Print("ORXPARSER %d> Failed:[%s], R:[Bad Param][%u][%u]\n", line, function,
                (unsigned)(uintptr_t)gStore.pstPartition, (unsigned)(uintptr_t)buffer);
    return false;
}

// Copies one whole record under the store's lock, refusing an index past the `count` stored.
int CopyRecord(void* to, const void* from, u16 n, u16 count) {
    // Callers form the record address before this test; an index out of range is refused here
    // before that address is read or written. One copy routine serves services and transponders
    // because both records are ORXDB_RECORD_SIZE bytes.
    if (n >= count) return ORX_BAD_PARAM;
    memcpy(to, from, ORXDB_RECORD_SIZE);
    return ORX_OK;
}

// Returns raw pool memory: no constructor runs, so ORXDB_InitStore zeroes each array itself once
// all the pointers have been checked.
template <typename T>
T* PoolArray(u32 id, u32 count) {
    return static_cast<T*>(ORXCOM_MemAlloc(id, (u32)sizeof(T) * count));
}

}  // namespace

extern "C" int ORXDB_InitStore(u32 capacity) {
    if (gStore.pstPartition != nullptr) return ORX_OK;
    gStore.pstLock = ORXOS_CreateMutex(0);
    gpstUserDBInfoStruct = PoolArray<ORXDB_UserDBInfo>(ORXCOM_MODULE_DB, 1);
    gStore.pstAudio = PoolArray<ORXDB_AudioSelection>(ORXCOM_MODULE_DB, capacity);
    gStore.pstFavEdit = PoolArray<ORXDB_FavEditEntry>(ORXCOM_MODULE_DB, capacity);
    if (!gStore.pstLock || !gpstUserDBInfoStruct || !gStore.pstAudio || !gStore.pstFavEdit) return ORX_NO_SLOT;
    memset(gpstUserDBInfoStruct, 0, sizeof(*gpstUserDBInfoStruct));
    memset(gStore.pstAudio, 0, sizeof(ORXDB_AudioSelection) * capacity);
    memset(gStore.pstFavEdit, 0, sizeof(ORXDB_FavEditEntry) * capacity);

    u32 bytes = ORXDB_RECORD_SIZE * capacity;
    // The partition is created inside this area, so its offset is added to leave the full capacity
    // for records; the test after creation compares the usable range with what the records need.
    u32 areaSize = bytes + ORXOS_GetPartitionOffset();
    void* area = ORXCOM_MemAlloc(ORXCOM_MODULE_TSDB, areaSize);
    if (area == nullptr) return ORX_NO_SLOT;
    memset(area, 0, areaSize);
    ORXOS_Partition* partition = ORXOS_CreatePartition(area, areaSize);
    if (partition == nullptr || ORXOS_GetPartitionTop(partition) - ORXOS_GetPartitionBase(partition) < bytes) {
        ORXCOM_DeAlloc(ORXCOM_MODULE_TSDB, area);
        return kPartitionFailed;
    }
    gStore.pu1Base = reinterpret_cast<u8*>(ORXOS_GetPartitionBase(partition));
    // Taken from the capacity and not from the partition's own top, so transponder positions
    // depend only on the base and the capacity even if the partition offers some bytes more.
    gStore.pu1Top = gStore.pu1Base + bytes;
    gStore.ui4Capacity = capacity;
    memset(gStore.pu1Base, 0, bytes);   // the records own the whole heap: no block header stays
    gpui1TSDPartionArray = gStore.pu1Base;
    // Set last, since a non-null partition lets the other functions pass their readiness test;
    // base, top and capacity have to be valid by then.
    gStore.pstPartition = partition;
    return ORX_OK;
}

extern "C" ORXOS_Partition* ORXDB_GetTSDBPartition(void) { return gStore.pstPartition; }
extern "C" u32 ORXDB_GetServiceCapacity(void) { return gStore.ui4Capacity; }
extern "C" ORXDB_AudioSelection* ORXDB_GetAudioSelectionTable(void) { return gStore.pstAudio; }
extern "C" ORXDB_FavEditEntry* ORXDB_GetFavEditTable(void) { return gStore.pstFavEdit; }
extern "C" u16 ORXDB_GetTranspondIndex(void) { return gStore.ui2TpCount; }
extern "C" void ORXDB_SetTranspondIndex(u16 count) { gStore.ui2TpCount = count; }
extern "C" u16 ORXDB_GetCurrentTpIndex(void) { return gStore.ui2CurrentTp; }

extern "C" ORXOS_Mutex* ORXDB_GetStoreLock(void) { return gStore.pstLock; }

// Does nothing until the mutex exists. Callers that need several operations to see the same
// records hold it across them; the operations lock again inside, which relies on the mutex being
// recursive.
extern "C" void ORXDB_LockStore(void) {
    if (gStore.pstLock) ORXOS_MutexLock(gStore.pstLock);
}

extern "C" void ORXDB_UnlockStore(void) {
    if (gStore.pstLock) ORXOS_MutexUnLock(gStore.pstLock);
}

extern "C" int ORXDB_GetServiceInfo(u32 instance, u16 n, ORXDB_ServiceInfo* out) {
    if (!StoreAndBufferReady(out, __func__, __LINE__)) return ORXDB_RESULT_NO_BUFFER;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    return CopyRecord(out, ServiceAt(n), n, ServiceCount());
}

extern "C" int ORXDB_UpdateServiceDataInTSDB(u32 instance, u16 n, const ORXDB_ServiceInfo* in) {
    if (!gStore.pstPartition || !in) {
        TraceBadParam(__func__);
        return ORXDB_RESULT_NO_BUFFER;
    }
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    return CopyRecord(ServiceAt(n), in, n, ServiceCount());
}

extern "C" int ORXDB_GetTransponderInfo(u32 instance, u16 n, ORXDB_TransponderInfo* out) {
    if (!gStore.pstPartition || !out) return ORXDB_RESULT_NO_BUFFER;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    return CopyRecord(out, TransponderAt(n), n, TransponderCount());
}

extern "C" int ORXDB_UpdateTransponderInfo(u32 instance, u16 n, const ORXDB_TransponderInfo* in) {
    if (!gStore.pstPartition || !in) return ORXDB_RESULT_NO_BUFFER;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    return CopyRecord(TransponderAt(n), in, n, TransponderCount());
}

extern "C" int ORXDB_GetServiceAudioInfo(u32 instance, u16 n, ORXDB_AudioSelection* out) {
    if (!gStore.pstAudio || !out) return ORXDB_RESULT_NO_BUFFER;
    // Bounded by the table's capacity and not by the service count, unlike the record copies, so
    // an entry behind the last stored service can be read and written too.
    if (n >= gStore.ui4Capacity) return ORX_BAD_PARAM;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    *out = gStore.pstAudio[n];
    return ORX_OK;
}

extern "C" int ORXDB_SetServiceAudioInfo(u32 instance, u16 n, const ORXDB_AudioSelection* in) {
    if (!gStore.pstAudio || !in) return ORXDB_RESULT_NO_BUFFER;
    if (n >= gStore.ui4Capacity) return ORX_BAD_PARAM;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    gStore.pstAudio[n] = *in;
    return ORX_OK;
}

// The start shifts whenever an earlier transponder gains or loses services, so a caller that goes
// on to use it as an index should hold ORXDB_LockStore around both steps. Without a partition the
// answer is 0, the same as for the first transponder.
extern "C" u16 ORXDBMGR_GetTpServStrtIndex(u32 instance, u16 tpIndex) {
    if (!gStore.pstPartition) return 0;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    return BlockStart(tpIndex);
}

extern "C" int ORXDB_GetServiceByProgCarId(u32 instance, u16 progNo, u16 tpIndex, ORXDB_ServiceInfo* out) {
    if (!StoreAndBufferReady(out, __func__, __LINE__)) return ORXDB_RESULT_NO_BUFFER;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u32 n = 0;
    if (!FindServiceOfTransponder(progNo, tpIndex, &n)) return ORX_NOT_FOUND;
    memcpy(out, ServiceAt(n), sizeof(*out));
    return ORX_OK;
}

extern "C" int ORXDB_UpdateServiceByProgCarId(u32 instance, u16 progNo, u16 tpIndex, const ORXDB_ServiceInfo* in) {
    if (!StoreAndBufferReady(in, __func__, __LINE__)) return ORXDB_RESULT_NO_BUFFER;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u32 n = 0;
    if (!FindServiceOfTransponder(progNo, tpIndex, &n)) return ORX_OK;
    ORXDB_ServiceInfo* stored = ServiceAt(n);
    // Merged in a local copy, so the caller's record stays unchanged and the stored one is
    // overwritten only after its own marks were read.
    ORXDB_ServiceInfo copy = *in;
    copy.ui4FavBits = stored->ui4FavBits;
    // Only the lock bit comes from the stored record, the other bits from the new one: new 0x40
    // over stored 0x30 gives 0x60, so scrambled is taken over, locked survives and the old
    // several-tracks bit is dropped.
    copy.ui1Flags62 = (u8)((copy.ui1Flags62 & ~ORXDB_SVC_FLAG_LOCKED) | (stored->ui1Flags62 & ORXDB_SVC_FLAG_LOCKED));
    copy.ui1Flags63 = (u8)((copy.ui1Flags63 & ~ORXDB_SVC_FLAG63_FAVOURITE) | (stored->ui1Flags63 & ORXDB_SVC_FLAG63_FAVOURITE));
    *stored = copy;
    return ORX_OK;
}

extern "C" u16 ORXDB_GetServiceIndex(u32 instance, u16 progNo, u16 tsId) {
    if (!gStore.pstPartition) return ORX_NO_INDEX16;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    for (u32 n = 0; n < ServiceCount(); ++n) {
        const ORXDB_ServiceInfo* svc = ServiceAt(n);
        // The transponder index held in the record is checked before it is used to reach a
        // transponder. If several transponders share the transport stream id, the lowest matching
        // service index wins.
        if (svc->ui2ProgNo != progNo || svc->ui2TpIndex >= TransponderCount()) continue;
        if (TransponderAt(svc->ui2TpIndex)->ui2TsId == tsId) return (u16)n;
    }
    return ORX_NO_INDEX16;
}

extern "C" u16 ORXDB_GetTransponderIdx(u32 instance, u16 tsId, u16 onId) {
    if (!gStore.pstPartition) return ORX_NO_INDEX16;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    for (u16 t = 0; t < TransponderCount(); ++t) {
        if (TransponderAt(t)->ui2TsId == tsId && TransponderAt(t)->ui2OrigNetworkId == onId) return t;
    }
    return ORX_NO_INDEX16;
}

extern "C" u16 ORXDB_GetTransponderIdxByTSID(u32 instance, u16 tsId) {
    if (!gStore.pstPartition) return ORX_NO_INDEX16;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    for (u16 t = 0; t < TransponderCount(); ++t) {
        if (TransponderAt(t)->ui2TsId == tsId) return t;
    }
    return ORX_NO_INDEX16;
}

extern "C" int ORXDB_GetAudioInfoIndex(u16 tpIndex, u16 progNo, u16* out) {
    if (!gStore.pstAudio || !out) return ORX_NOT_FOUND;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    // Searches the audio table's own keys, but only as far as the service count, so entries left
    // behind the last service are not found.
    for (u32 n = 0; n < ServiceCount(); ++n) {
        if (gStore.pstAudio[n].ui2TpIndex == tpIndex && gStore.pstAudio[n].ui2ProgNo == progNo) {
            *out = (u16)n;
            return ORX_OK;
        }
    }
    return ORX_NOT_FOUND;
}

// Writes over whatever lies at the run's start, so the caller must first have opened a gap there
// or be adding at the end. It raises the TV and radio counters in tp without clearing them and
// leaves ui2StoredServices alone; both callers here zero the counters before and set the count
// afterwards.
extern "C" u32 ORXDB_AddServInfo(const ORXDB_ServiceInfo* services, u32 count, u16 tpIndex,
                                 ORXDB_TransponderInfo* tp, int* result) {
    if (result) *result = ORX_OK;
    if (!gStore.pstPartition || (!services && count > 0) || !tp) {
        TraceBadParam(__func__);
        if (result) *result = ORXDB_RESULT_NO_BUFFER;
        return 0;
    }
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    // Counts the target transponder even when it is not stored yet. With 1200 slots, 1190 services
    // and 5 transponders, adding 10 more services needs 1205 slots and is refused.
    u32 tpCount = TransponderCount() > tpIndex ? TransponderCount() : tpIndex + 1u;
    if (!Fits(ServiceCount() + count, tpCount)) {
        ORX_TRACE_ERR("TSDB full: %u services and %u transponders\n", (unsigned)(ServiceCount() + count),
                      (unsigned)tpCount);
        if (result) *result = ORX_NO_SLOT;
        return 0;
    }
    u32 first = BlockStart(tpIndex);
    for (u32 i = 0; i < count; ++i) {
        u32 slot = first + i;
        ORXDB_ServiceInfo* svc = ServiceAt(slot);
        *svc = services[i];
        svc->ui2TpIndex = tpIndex;
        if (svc->ui1ServiceClass == 0) ++tp->ui2TvServices;
        if (svc->ui1ServiceClass == 1) ++tp->ui2RadioServices;
        // Starts from the defaults with volume 9; ReplaceTransponder puts earlier volumes back
        // after this.
        gStore.pstAudio[slot] = ORXDB_AudioSelection{tpIndex, svc->ui2ProgNo, (u8)svc->ui2AudioCount, 9, {0, 0}};
        gStore.pstFavEdit[slot].ui2TpIndex = tpIndex;
        gStore.pstFavEdit[slot].ui2ProgNo = svc->ui2ProgNo;
    }
    gpstUserDBInfoStruct->ui2StoredServices = (u16)(ServiceCount() + count);
    return count;
}

extern "C" int ORXDB_AppendTransponder(const ORXDB_TransponderInfo* tp, const ORXDB_ServiceInfo* services,
                                       u32 count) {
    if (!gStore.pstPartition || !tp) return ORXDB_RESULT_NO_BUFFER;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u16 index = TransponderCount();
    // Checked before anything is written, with one slot more for the new transponder record
    // itself.
    if (!Fits(ServiceCount() + count, index + 1u)) return ORX_NO_SLOT;
    ORXDB_TransponderInfo record = *tp;
    record.ui2OwnIndex = index;
    record.ui2StoredServices = 0;
    // ORXDB_AddServInfo increments these counters, so totals already present in the caller's
    // record would be counted twice.
    record.ui2TvServices = record.ui2RadioServices = 0;
    *TransponderAt(index) = record;
    gpstUserDBInfoStruct->ui2StoredTransponders = (u16)(index + 1);
    int result = ORX_OK;
    ORXDB_AddServInfo(services, count, index, TransponderAt(index), &result);
    TransponderAt(index)->ui2StoredServices = (u16)count;
    gStore.ui2TpCount = (u16)(index + 1);
    gStore.ui2CurrentTp = index;
    return result;
}

namespace {

// Moves the service records (with their audio and favourite-edit entries) from `from` to the
// end of the stored services so that they start at `to`.
void MoveServiceTail(u32 from, u32 to) {
    u32 count = ServiceCount();
    if (from >= count || from == to) return;
    u32 tail = count - from;
    memmove(ServiceAt(to), ServiceAt(from), ORXDB_RECORD_SIZE * tail);
    memmove(&gStore.pstAudio[to], &gStore.pstAudio[from], sizeof(ORXDB_AudioSelection) * tail);
    memmove(&gStore.pstFavEdit[to], &gStore.pstFavEdit[from], sizeof(ORXDB_FavEditEntry) * tail);
}

// Swaps one transponder's run in place. With counts 12, 8 and 5 and 10 new services for index 1,
// the run starts at 12, the tail of 5 moves from 20 to 22, the total drops from 25 to 17, and
// ORXDB_AddServInfo writes slots 12 to 21 and raises it to 27. The caller holds the lock and
// passes a stored index.
int ReplaceTransponder(u16 t, const ORXDB_TransponderInfo* tp, const ORXDB_ServiceInfo* services, u32 count,
                       bool keepVolumes) {
    u32 start = BlockStart(t);
    u32 old = TransponderAt(t)->ui2StoredServices;
    if (!Fits(ServiceCount() - old + count, TransponderCount())) return ORX_NO_SLOT;
    std::vector<ORXDB_AudioSelection> volumes;
    // Saved before the move and the add, which both overwrite this part of the audio table.
    if (keepVolumes) volumes.assign(&gStore.pstAudio[start], &gStore.pstAudio[start] + old);
    MoveServiceTail(start + old, start + count);
    // Takes the old run out of the total, since ORXDB_AddServInfo adds the full new count and
    // tests the room against it.
    gpstUserDBInfoStruct->ui2StoredServices = (u16)(ServiceCount() - old);
    ORXDB_TransponderInfo* record = TransponderAt(t);
    *record = *tp;
    record->ui2OwnIndex = t;
    record->ui2StoredServices = 0;
    record->ui2TvServices = record->ui2RadioServices = 0;
    int result = ORX_OK;
    // Room was checked above, so the add cannot refuse.
    ORXDB_AddServInfo(services, count, t, record, &result);
    record->ui2StoredServices = (u16)count;
    // Matched by programme number, as a service's position in the run may have changed. A service
    // without an earlier entry keeps the default volume, and without keepVolumes the list is empty
    // and nothing is restored.
    for (u32 i = 0; i < count; ++i) {
        for (const ORXDB_AudioSelection& v : volumes) {
            if (v.ui2ProgNo == services[i].ui2ProgNo) gStore.pstAudio[start + i].ui1Volume = v.ui1Volume;
        }
    }
    gStore.ui2CurrentTp = t;
    return result;
}

}  // namespace

extern "C" int ORXDB_StoreTransponder(const ORXDB_TransponderInfo* tp, const ORXDB_ServiceInfo* services, u32 count,
                                      u32 keepVolumes, u16* index) {
    if (!gStore.pstPartition || !tp || (!services && count > 0)) return ORXDB_RESULT_NO_BUFFER;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u16 t = 0;
    // Both ids have to match. When none does, t ends at the transponder count, which is the index
    // ORXDB_AppendTransponder assigns, so *index is right on both paths. The lock is held from
    // search to store, so the index cannot shift in between.
    while (t < TransponderCount() &&
           !(TransponderAt(t)->ui2TsId == tp->ui2TsId && TransponderAt(t)->ui2OrigNetworkId == tp->ui2OrigNetworkId)) {
        ++t;
    }
    int rc = t < TransponderCount() ? ReplaceTransponder(t, tp, services, count, keepVolumes != 0)
                                    : ORXDB_AppendTransponder(tp, services, count);
    if (rc == ORX_OK && index) *index = t;
    return rc;
}

extern "C" int ORXDB_DeleteServiceDataInTSDB(u32 instance, u16 n) {
    if (!gStore.pstPartition) return ORXDB_RESULT_NO_BUFFER;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    u32 count = ServiceCount();
    if (n >= count) return ORX_BAD_PARAM;
    // Read before the records move, because afterwards slot n holds the next service.
    u16 tpIndex = ServiceAt(n)->ui2TpIndex;
    if (tpIndex < TransponderCount() && TransponderAt(tpIndex)->ui2StoredServices > 0) {
        // Keeps the summed run starts in step with the shift below: with counts 12, 8 and 5,
        // deleting service 14 leaves 12, 7 and 5, and the last run now starts at 19 instead of 20.
        // The test for a count above 0 prevents a wrap to 65535.
        --TransponderAt(tpIndex)->ui2StoredServices;
    }
    u32 after = count - n - 1;
    memmove(ServiceAt(n), ServiceAt(n + 1), ORXDB_RECORD_SIZE * after);
    // The shift leaves a second copy of the last record in this slot; it is cleared so that the
    // stored bytes hold no duplicate.
    memset(ServiceAt(count - 1), 0, ORXDB_RECORD_SIZE);
    memmove(&gStore.pstAudio[n], &gStore.pstAudio[n + 1], sizeof(ORXDB_AudioSelection) * after);
    memmove(&gStore.pstFavEdit[n], &gStore.pstFavEdit[n + 1], sizeof(ORXDB_FavEditEntry) * after);
    gpstUserDBInfoStruct->ui2StoredServices = (u16)(count - 1);
    return ORX_OK;
}

// Copies the favourite bits from the service records, which ORXDB_AddServInfo does not do when it
// writes an entry's keys. Bits edited in the table but not yet written to the records are
// overwritten.
extern "C" int ORXDB_FillFavInfoToEditInfoStruct(void) {
    if (!gStore.pstPartition || !gStore.pstFavEdit) return ORX_FAIL;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    for (u32 n = 0; n < ServiceCount() && n < gStore.ui4Capacity; ++n) {
        const ORXDB_ServiceInfo* svc = ServiceAt(n);
        gStore.pstFavEdit[n].ui2TpIndex = svc->ui2TpIndex;
        gStore.pstFavEdit[n].ui2ProgNo = svc->ui2ProgNo;
        gStore.pstFavEdit[n].ui4FavBits = svc->ui4FavBits;
    }
    return ORX_OK;
}

extern "C" void clear_tsdb(void) {
    if (!gStore.pstPartition) return;
    ORXOS_MutexGuard lock(ORXDB_GetStoreLock());
    // Clears services and transponders alike, but not the counts or the two parallel tables, which
    // lie outside the partition.
    memset(gStore.pu1Base, 0, ORXDB_RECORD_SIZE * gStore.ui4Capacity);
}
