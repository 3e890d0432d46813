// Comparison of a monitoring pass with the stored carrier, and its events.
#include "db/monitoring.h"

#include <string.h>

#include <utility>
#include <vector>

#include "db/collection.h"
#include "db/db_facade.h"
#include "db/db_manager.h"
#include "db/user_db.h"

namespace {

const u32 kPidMask = 0x1FFF;
const u32 kMaxTracks = 10;
const u32 kAudioCaBit = 1u << 26;
const u32 kVideoCaOnProgramme = 1u << 14;
const u8 kFlagLocked = 0x20;
const u8 kFlagScrambled = 0x40;
const u8 kFlagSkipped = 0x80;
const u16 kLcnKept = 0x3FFF | 0x8000;

ORXDBMGR_Instance* Inst(u32 index) { return ORXDBMGR_GetInstance(index); }

struct TsInfoTable {
    ORXDB_TSInfo* pstEntries;
    u32 ui4Count;
};
TsInfoTable gastTsInfo[ORXDBMGR_INSTANCES];

u32 ShadowCount(const ORXDBMGR_Instance* inst) {
    return inst->pstCarrierShadow ? inst->pstCarrierShadow->ui2StoredServices : 0;
}

bool HasPid(u32 pid) { return pid != 0 && pid != ORXDB_NO_PID; }

// The records one comparison works on: the working records of the monitored carrier with its
// shadows, or those of the carrier an SDT-other table was collected for with theirs.
struct Pair {
    ORXDB_RamServiceStruct* pstRam;
    ORXDB_TransponderInfo* pstRamTp;
    ORXDB_RamServiceStruct** ppstServiceShadow;
    ORXDB_TransponderInfo** ppstCarrierShadow;
    u16 ui2TpIndex;
    bool bOther;
    u32 RamCount() const { return pstRam && pstRamTp ? pstRamTp->ui2StoredServices : 0; }
    u32 ShadowCount() const { return *ppstCarrierShadow ? (*ppstCarrierShadow)->ui2StoredServices : 0; }
    ORXDB_RamServiceStruct* Shadow() const { return *ppstServiceShadow; }
    ORXDB_TransponderInfo* CarrierShadow() const { return *ppstCarrierShadow; }
};

Pair PairOf(u32 index, ORXDBMGR_Instance* inst, u32 sdtOther) {
    if (sdtOther) {
        return {ORXDB_GetRamSDTServiceStruct(index), ORXDB_GetTranspForSDTStruct(index), &inst->pstSdtOtherServiceShadow,
                &inst->pstSdtOtherCarrierShadow, ORXDB_GetSDTOtherTpIndex(index), true};
    }
    return {ORXDB_GetRamServiceStruct(index), ORXDB_GetTranspStruct(index), &inst->pstServiceShadow,
            &inst->pstCarrierShadow, inst->ui2MonTpIndex, false};
}

void BuildShadows(u32 index, const Pair& p) {
    if (p.CarrierShadow() == nullptr) {
        auto* tp = static_cast<ORXDB_TransponderInfo*>(ORXDB_MemAlloc(0, sizeof(ORXDB_TransponderInfo)));
        if (tp == nullptr) {
            TRACE_Print("<ADB %d><Err>Malloc fail\n", (int)index);
        } else if (ORXDBMGR_UpdateCarrierShadow(index, p.ui2TpIndex, tp) != ORX_OK) {
            ORXDB_MemDeAlloc(0, tp);
        } else {
            *p.ppstCarrierShadow = tp;
        }
    }
    if (p.Shadow() == nullptr && p.CarrierShadow()) {
        u32 n = p.ShadowCount();
        // Room for one entry at least: an empty carrier still has a shadow to compare with.
        u32 slots = n ? n : 1;
        auto* shadow = static_cast<ORXDB_RamServiceStruct*>(ORXDB_MemAlloc(0, slots * sizeof(ORXDB_RamServiceStruct)));
        if (shadow == nullptr) {
            TRACE_Print("<ADB %d><Err>Malloc fail ServShdw[%d]\n", (int)index, (int)n);
            return;
        }
        memset(shadow, 0, slots * sizeof(ORXDB_RamServiceStruct));
        ORXDBMGR_UpdateServiceShadow(index, n, p.RamCount(), p.ui2TpIndex, p.pstRam, shadow);
        *p.ppstServiceShadow = shadow;
    }
}

void FreeServiceShadow(const Pair& p) {
    ORXDB_MemDeAlloc(0, p.Shadow());
    *p.ppstServiceShadow = nullptr;
}

void Raise(u32 index, u32 event, u16 tpIndex, u32 flag, const ORXDB_ServiceInfo* service) {
    ORXDB_UserEvent ev = {};
    ev.ui2TpIndex = tpIndex;
    ev.ui4Flag = flag;
    ev.ui4Event = event;
    ORXDB_UserCallBack(index, service, &ev);
}

// Selects track `t` of the working record in its stored part, when the record has it.
void SelectTrack(ORXDB_RamServiceStruct* y, u8 t) {
    if (y->ui1AudioCount == 0 || t >= y->ui1AudioCount) return;
    const ORXDB_RamAudioTrack& track = y->astAudio[t];
    ORXDB_ServiceInfo& svc = y->stService;
    svc.ui4AudioWord = (svc.ui4AudioWord & ~(kPidMask | kAudioCaBit)) | (track.ui4PidWord & (kPidMask | kAudioCaBit));
    svc.ui2AudioType = track.ui2StreamType;
    svc.ui1AudioIndex = t;
}

// The marks the user gave a service that stays: favourite groups and mark, genre, lock and skip, the
// chosen audio track and the audio mode.
void KeepUserMarks(ORXDB_RamServiceStruct* y, const ORXDB_ServiceInfo& x) {
    ORXDB_ServiceInfo& svc = y->stService;
    svc.ui4FavBits = x.ui4FavBits;
    svc.ui4GenreBits = x.ui4GenreBits;
    svc.ui1Flags62 = (u8)((svc.ui1Flags62 & ~(kFlagLocked | kFlagSkipped)) | (x.ui1Flags62 & (kFlagLocked | kFlagSkipped)));
    svc.ui1Flags63 = (u8)((svc.ui1Flags63 & ~ORXDB_SVC_FLAG63_FAVOURITE) | (x.ui1Flags63 & ORXDB_SVC_FLAG63_FAVOURITE));
    svc.ui1AudioMode = x.ui1AudioMode;
    SelectTrack(y, x.ui1AudioIndex);
}

// A service new to the carrier: no marks, and every PID it does not carry "none".
void PrepareNewService(ORXDB_ServiceInfo* svc) {
    svc->ui4FavBits = 0;
    svc->ui1Flags62 &= (u8)~(kFlagLocked | kFlagSkipped);
    svc->ui1Flags63 &= (u8)~ORXDB_SVC_FLAG63_FAVOURITE;
    if (svc->ui2VideoPid == 0) svc->ui2VideoPid = ORXDB_NO_PID;
    if (svc->ui2PcrPid == 0) svc->ui2PcrPid = ORXDB_NO_PID;
    if (svc->ui2PmtPid == 0) svc->ui2PmtPid = ORXDB_NO_PID;
    if ((svc->ui4AudioWord & kPidMask) == 0) svc->ui4AudioWord |= ORXDB_NO_PID;
    if ((svc->ui4VideoWord & kPidMask) == 0) svc->ui4VideoWord |= kPidMask;
    if (((svc->ui4VideoWord >> 15) & kPidMask) == 0) {
        svc->ui4VideoWord |= kPidMask << 15;
        svc->ui4VideoWord &= ~kVideoCaOnProgramme;
    }
    if (((svc->ui4AudioWord >> 13) & kPidMask) == 0) svc->ui4AudioWord |= kPidMask << 13;
}

// The collected carrier is the stored one when both carry the same network and transport
// stream ids; a service id means the same service only within them.
bool SameCarrier(const Pair& p) {
    const ORXDB_TransponderInfo* ramTp = p.pstRamTp;
    const ORXDB_TransponderInfo* shadow = p.CarrierShadow();
    return ramTp && shadow && ramTp->ui2TsId == shadow->ui2TsId && ramTp->ui2OrigNetworkId == shadow->ui2OrigNetworkId;
}

bool IdCollected(const Pair& p, u16 progNo) {
    for (u32 i = 0; i < p.RamCount(); ++i) {
        if (p.pstRam[i].stService.ui2ProgNo == progNo) return true;
    }
    return false;
}

u16 ShadowPosition(const Pair& p, u16 progNo) {
    if (p.Shadow() == nullptr || p.pstRam == nullptr || !SameCarrier(p)) return ORX_NO_INDEX16;
    for (u32 k = 0; k < p.ShadowCount(); ++k) {
        if (p.Shadow()[k].stService.ui2ProgNo == progNo) return (u16)k;
    }
    return ORX_NO_INDEX16;
}

// What a pass found: the working records whose id is new, and the shadow entries whose id is
// gone.
struct IdChanges {
    std::vector<u32> added;     // working-record positions
    std::vector<u32> removed;   // shadow positions
    bool Any() const { return !added.empty() || !removed.empty(); }
};

IdChanges CompareIds(const Pair& p) {
    IdChanges changes;
    for (u32 i = 0; i < p.RamCount(); ++i) {
        if (ShadowPosition(p, p.pstRam[i].stService.ui2ProgNo) == ORX_NO_INDEX16) changes.added.push_back(i);
    }
    // Another transport stream on the frequency is stored as a carrier of its own; the one
    // monitored keeps its services.
    if (!SameCarrier(p)) return changes;
    for (u32 k = 0; k < p.ShadowCount(); ++k) {
        if (!IdCollected(p, p.Shadow()[k].stService.ui2ProgNo)) changes.removed.push_back(k);
    }
    return changes;
}

struct Comparison {
    bool bChanged;
    bool bAvChanged;
};

template <typename T>
void TakeIfDifferent(T* x, T y, Comparison* c, bool audioVisual) {
    if (*x == y) return;
    *x = y;
    c->bChanged = true;
    if (audioVisual) c->bAvChanged = true;
}

// Brings shadow entry X to what record Y collected and says what differed. X and Y carry the
// same service id.
// An SDT other carries names only: its records are compared by name alone.
Comparison CompareService(ORXDB_ServiceInfo* x, const ORXDB_RamServiceStruct* y, bool sdtMonitoring, bool namesOnly) {
    const ORXDB_ServiceInfo& ys = y->stService;
    Comparison c = {false, false};
    x->ui1PmtVersion = ys.ui1PmtVersion;
    if (sdtMonitoring && strncmp(x->acName, ys.acName, ORXDB_NAME_LEN) != 0) {
        memcpy(x->acName, ys.acName, ORXDB_NAME_LEN);
        c.bChanged = true;
    }
    if (namesOnly) return c;
    TakeIfDifferent(&x->ui2VideoPid, ys.ui2VideoPid, &c, true);
    TakeIfDifferent(&x->ui2VideoType, ys.ui2VideoType, &c, true);
    u8 t = x->ui1AudioIndex;
    bool hasTrack = t < y->ui1AudioCount;
    u32 yPid = (hasTrack ? y->astAudio[t].ui4PidWord : ys.ui4AudioWord) & kPidMask;
    u16 yType = hasTrack ? y->astAudio[t].ui2StreamType : ys.ui2AudioType;
    u32 xPid = x->ui4AudioWord & kPidMask;
    TakeIfDifferent(&xPid, yPid, &c, true);
    x->ui4AudioWord = (x->ui4AudioWord & ~kPidMask) | xPid;
    TakeIfDifferent(&x->ui2AudioType, yType, &c, true);
    u8 xScrambled = x->ui1Flags62 & kFlagScrambled;
    TakeIfDifferent(&xScrambled, (u8)(ys.ui1Flags62 & kFlagScrambled), &c, false);
    x->ui1Flags62 = (u8)((x->ui1Flags62 & ~kFlagScrambled) | xScrambled);
    return c;
}

// The changed services of a pass, reported after the store: event 9 for each, with the
// watched-service flag as it stood at that service, then event 10 with the final flag.
struct ChangedServices {
    std::vector<std::pair<ORXDB_ServiceInfo, u32>> services;
    u32 ui4Watched;   // the watched service's audio and video changed
    void Note(const ORXDB_ServiceInfo& x, const Comparison& c) {
        if (x.ui2ProgNo == ORXDB_GetCurrentProgNo() && c.bAvChanged) ui4Watched = 1;
        if (c.bChanged) services.push_back({x, ui4Watched});
    }
    void Report(u32 index, u16 tpIndex) const {
        for (const auto& [x, watched] : services) Raise(index, ORXDB_EVENT_SERVICE_CHANGED, x.ui2TpIndex, watched, &x);
        if (!services.empty()) Raise(index, ORXDB_EVENT_PASS_CHANGED, tpIndex, ui4Watched, nullptr);
    }
};

// Services came or went: the carrier is stored again from the working records, the marks of
// every service id still there carried over, each removed and each added service reported
// (event 6, flag 1 for the watched one; event 5), and the services still there that changed
// reported as in any pass.
void ServiceListChanged(u32 index, const Pair& p, const IdChanges& ids, u32* replaced) {
    ORXDB_RamServiceStruct* ram = p.pstRam;
    ChangedServices changed = {{}, 0};
    for (u32 i = 0; i < p.RamCount(); ++i) {
        u16 pos = ShadowPosition(p, ram[i].stService.ui2ProgNo);
        if (pos == ORX_NO_INDEX16) {
            PrepareNewService(&ram[i].stService);
            continue;
        }
        ORXDB_ServiceInfo* x = &p.Shadow()[pos].stService;
        KeepUserMarks(&ram[i], *x);
        // Without its PMT a record's PIDs are not known, so they cannot have changed.
        if (p.bOther || ram[i].ui4PmtState == ORXDB_PMT_RECEIVED) {
            changed.Note(*x, CompareService(x, &ram[i], true, p.bOther));
        }
    }
    ORXDB_TransponderInfo* carrier = p.CarrierShadow();
    carrier->ui2StoredServices = p.pstRamTp->ui2StoredServices;
    carrier->ui2SdtServices2 = p.pstRamTp->ui2SdtServices2;
    carrier->ui2SdtServices = p.pstRamTp->ui2SdtServices;
    if (p.bOther) ORXDB_UpdateTSDBForSDTOthersPartition(index, 0, carrier);
    else ORXDB_StoreCollectedCarrier(index, 1);
    u16 watched = p.bOther ? 0 : ORXDB_GetCurrentProgNo();
    for (u32 k : ids.removed) {
        const ORXDB_ServiceInfo& gone = p.Shadow()[k].stService;
        Raise(index, ORXDB_EVENT_SERVICES_REMOVED, p.ui2TpIndex, watched && gone.ui2ProgNo == watched ? 1 : 0, &gone);
    }
    for (u32 i : ids.added) Raise(index, ORXDB_EVENT_SERVICES_ADDED, p.ui2TpIndex, 0, &ram[i].stService);
    changed.Report(index, p.ui2TpIndex);
    FreeServiceShadow(p);
    *replaced = 1;
}

// The record to store for a changed service: the collected one with the stored marks.
ORXDB_ServiceInfo StoredForm(const ORXDB_RamServiceStruct* y, const ORXDB_ServiceInfo& x, bool sdtMonitoring) {
    ORXDB_RamServiceStruct copy = *y;
    KeepUserMarks(&copy, x);
    ORXDB_ServiceInfo& svc = copy.stService;
    if (!sdtMonitoring) memcpy(svc.acName, x.acName, ORXDB_NAME_LEN);
    svc.ui2TpIndex = x.ui2TpIndex;
    svc.ui2Lcn = (u16)((svc.ui2Lcn & ~kLcnKept) | (x.ui2Lcn & kLcnKept));
    return svc;
}

// The same services as stored: each one that changed is written into its stored record.
// An SDT-other carrier has no PMTs collected: its records are compared without that test.
void CompareServices(u32 index, const Pair& p, u32* replaced) {
    const ORXDB_RamServiceStruct* ram = p.pstRam;
    bool sdtMonitoring = gstCntlStruct.stShared.ui4SdtMonitoring != 0;
    u32 count = p.RamCount() < p.ShadowCount() ? p.RamCount() : p.ShadowCount();
    ChangedServices changed = {{}, 0};
    for (u32 i = 0; i < count; ++i) {
        const ORXDB_RamServiceStruct* y = &ram[i];
        bool playable = y->ui4PmtState == ORXDB_PMT_RECEIVED &&
                        (HasPid(y->stService.ui2VideoPid) || HasPid(y->stService.ui4AudioWord & kPidMask));
        if (!p.bOther && !playable) continue;
        u16 pos = ShadowPosition(p, y->stService.ui2ProgNo);
        if (pos == ORX_NO_INDEX16) continue;
        ORXDB_ServiceInfo* x = &p.Shadow()[pos].stService;
        Comparison c = CompareService(x, y, sdtMonitoring, p.bOther);
        if (c.bChanged) {
            ORXDB_ServiceInfo stored = StoredForm(y, *x, sdtMonitoring);
            ORXDB_UpdateServiceByProgCarId(index, x->ui2ProgNo, x->ui2TpIndex, &stored);
        }
        changed.Note(*x, c);
    }
    changed.Report(index, p.ui2TpIndex);
    *replaced = 0;
}

}  // namespace

extern "C" {

u32 ORXDBMGR_MonitorAndNotify(u32 index, u32* replaced, u32 sdtOther) {
    u32 ignored = 0;
    if (replaced == nullptr) replaced = &ignored;
    *replaced = 0;
    ORXDBMGR_Instance* inst = Inst(index);
    if (inst == nullptr) return ORX_OK;
    Pair p = PairOf(index, inst, sdtOther);
    if (sdtOther && p.ui2TpIndex == ORX_NO_INDEX16) return ORX_OK;
    BuildShadows(index, p);
    if (!p.pstRam || !p.pstRamTp || !p.CarrierShadow() || !p.Shadow()) return ORX_OK;
    IdChanges ids = CompareIds(p);
    if (gstCntlStruct.stShared.ui4SdtMonitoring && p.pstRamTp->ui2StoredServices >= 1 && ids.Any()) {
        ServiceListChanged(index, p, ids, replaced);
    } else if (p.ShadowCount() > 0) {
        CompareServices(index, p, replaced);
    }
    return ORX_OK;
}

u32 ORXDBMGR_UpdateCarrierShadow(u32 instance, u16 tpIndex, ORXDB_TransponderInfo* buffer) {
    return ORXDB_GetTransponderInfo(instance, tpIndex, buffer) == ORX_OK ? (u32)ORX_OK : (u32)ORX_FAIL;
}

u32 ORXDBMGR_UpdateServiceShadow(u32 instance, u32 entries, u32 ramCount, u16 tpIndex, ORXDB_RamServiceStruct* ram,
                                 ORXDB_RamServiceStruct* shadow) {
    u16 start = ORXDBMGR_GetTpServStrtIndex(instance, tpIndex);
    for (u32 k = 0; k < entries; ++k) {
        ORXDB_GetServiceInfo(instance, (u16)(start + k), &shadow[k].stService);
        for (u32 i = 0; ram && i < ramCount; ++i) {
            if (ram[i].stService.ui2ProgNo != shadow[k].stService.ui2ProgNo) continue;
            if (ram[i].ui1AudioCount > kMaxTracks) ram[i].ui1AudioCount = kMaxTracks;
            shadow[k].ui1AudioCount = ram[i].ui1AudioCount;
            memcpy(shadow[k].astAudio, ram[i].astAudio, sizeof(ORXDB_RamAudioTrack) * ram[i].ui1AudioCount);
        }
    }
    return ORX_OK;
}

ORXDB_RamServiceStruct* ORXDB_GetServiceShadowByProgCarId(u32 index, u16, u16 progNo) {
    ORXDBMGR_Instance* inst = Inst(index);
    if (inst == nullptr || inst->pstServiceShadow == nullptr) return nullptr;
    for (u32 k = 0; k < ShadowCount(inst); ++k) {
        if (inst->pstServiceShadow[k].stService.ui2ProgNo == progNo) return &inst->pstServiceShadow[k];
    }
    return nullptr;
}

u16 ORXDB_GetServiceIndexShadow(u32 index, u16 progNo, u32 sdtOther) {
    ORXDBMGR_Instance* inst = Inst(index);
    return inst ? ShadowPosition(PairOf(index, inst, sdtOther), progNo) : (u16)ORX_NO_INDEX16;
}

void ORXDBMGR_FreeShadows(u32 index) {
    ORXDBMGR_Instance* inst = Inst(index);
    if (inst == nullptr) return;
    for (u32 sdtOther : {0u, 1u}) {
        Pair p = PairOf(index, inst, sdtOther);
        FreeServiceShadow(p);
        ORXDB_MemDeAlloc(0, p.CarrierShadow());
        *p.ppstCarrierShadow = nullptr;
    }
}

// The table is read and marked by the collection tasks under the collection mutex (the SDT-other
// requests, the reset of every stop), so it is replaced under that mutex too.
u32 ORXDB_AllocateMemoryForTSInfo(u32 instance, u32 count) {
    if (instance >= ORXDBMGR_INSTANCES) return ORX_BAD_PARAM;
    ORXOS_MutexGuard lock(Inst(instance)->pstCollMutex);
    TsInfoTable& table = gastTsInfo[instance];
    ORXDB_MemDeAlloc(0, table.pstEntries);
    table = TsInfoTable{nullptr, 0};
    if (count == 0) return ORX_OK;
    auto* entries = static_cast<ORXDB_TSInfo*>(ORXDB_MemAlloc(0, count * (u32)sizeof(ORXDB_TSInfo)));
    if (entries == nullptr) return ORXDB_RESULT_NO_BUFFER;
    memset(entries, 0, count * sizeof(ORXDB_TSInfo));
    table = TsInfoTable{entries, count};
    return ORX_OK;
}

u32 ORXDB_ReloadTSInfoForSDTOthersMonitoring(u32 instance) {
    if (instance >= ORXDBMGR_INSTANCES) return ORX_BAD_PARAM;
    ORXOS_MutexGuard lock(Inst(instance)->pstCollMutex);
    u16 count = 0;
    if (ORXDB_GetTotalNoOfDigitalTransponder(&count) != ORX_OK) count = 0;
    u32 rc = ORXDB_AllocateMemoryForTSInfo(instance, count);
    if (rc != ORX_OK) return rc;
    for (u16 n = 0; n < count; ++n) {
        ORXDB_TransponderInfo tp = {};
        ORXDB_GetTransponderInfo(instance, n, &tp);
        gastTsInfo[instance].pstEntries[n] = ORXDB_TSInfo{n, tp.ui2TsId, 0};
    }
    return ORX_OK;
}

u32 ORXDB_CheckSDTOtherMonitoringAlreadyDone(u32 instance, u32 n, u16* tsId) {
    TsInfoTable* table = instance < ORXDBMGR_INSTANCES ? &gastTsInfo[instance] : nullptr;
    if (!table || !table->pstEntries || n >= table->ui4Count || table->pstEntries[n].ui4Done) return 1;
    if (tsId) *tsId = table->pstEntries[n].ui2TsId;
    table->pstEntries[n].ui4Done = 1;
    return 0;
}

void ORXDB_ResetSDTOtherMonitoringStatus(u32 instance) {
    if (instance >= ORXDBMGR_INSTANCES) return;
    TsInfoTable& table = gastTsInfo[instance];
    for (u32 n = 0; n < table.ui4Count; ++n) table.pstEntries[n].ui4Done = 0;
}

const ORXDB_TSInfo* ORXDB_GetTSInfoBase(u32 instance, u32* count) {
    const TsInfoTable* table = instance < ORXDBMGR_INSTANCES ? &gastTsInfo[instance] : nullptr;
    if (count) *count = table ? table->ui4Count : 0;
    return table ? table->pstEntries : nullptr;
}

}  // extern "C"
