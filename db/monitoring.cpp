// Comparison of a monitoring pass with the stored carrier, and its events.
#include "db/monitoring.h"

#include <string.h>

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

u32 ShadowCount(const ORXDBMGR_Instance* inst) {
    return inst->pstCarrierShadow ? inst->pstCarrierShadow->ui2StoredServices : 0;
}

u32 RamCount(u32 index) {
    const ORXDB_TransponderInfo* tp = ORXDB_GetTranspStruct(index);
    return ORXDB_GetRamServiceStruct(index) && tp ? tp->ui2StoredServices : 0;
}

bool HasPid(u32 pid) { return pid != 0 && pid != ORXDB_NO_PID; }

void BuildShadows(u32 index, ORXDBMGR_Instance* inst) {
    if (inst->pstCarrierShadow == nullptr) {
        auto* tp = static_cast<ORXDB_TransponderInfo*>(ORXDB_MemAlloc(0, sizeof(ORXDB_TransponderInfo)));
        if (tp == nullptr) {
            TRACE_Print("<ADB %d><Err>Malloc fail\n", (int)index);
        } else if (ORXDBMGR_UpdateCarrierShadow(index, inst->ui2MonTpIndex, tp) != ORX_OK) {
            ORXDB_MemDeAlloc(0, tp);
        } else {
            inst->pstCarrierShadow = tp;
        }
    }
    if (inst->pstServiceShadow == nullptr && inst->pstCarrierShadow) {
        u32 n = ShadowCount(inst);
        // Room for one entry at least: an empty carrier still has a shadow to compare with.
        u32 slots = n ? n : 1;
        auto* shadow = static_cast<ORXDB_RamServiceStruct*>(ORXDB_MemAlloc(0, slots * sizeof(ORXDB_RamServiceStruct)));
        if (shadow == nullptr) {
            TRACE_Print("<ADB %d><Err>Malloc fail ServShdw[%d]\n", (int)index, (int)n);
            return;
        }
        memset(shadow, 0, slots * sizeof(ORXDB_RamServiceStruct));
        ORXDBMGR_UpdateServiceShadow(index, n, RamCount(index), inst->ui2MonTpIndex, ORXDB_GetRamServiceStruct(index),
                                     shadow);
        inst->pstServiceShadow = shadow;
    }
}

void FreeServiceShadow(ORXDBMGR_Instance* inst) {
    ORXDB_MemDeAlloc(0, inst->pstServiceShadow);
    inst->pstServiceShadow = nullptr;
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

// The marks the user gave a service that stays: favourite groups, genre, lock and skip, the
// chosen audio track and the audio mode.
void KeepUserMarks(ORXDB_RamServiceStruct* y, const ORXDB_ServiceInfo& x) {
    ORXDB_ServiceInfo& svc = y->stService;
    svc.ui4FavBits = x.ui4FavBits;
    svc.ui4GenreBits = x.ui4GenreBits;
    svc.ui1Flags62 = (u8)((svc.ui1Flags62 & ~(kFlagLocked | kFlagSkipped)) | (x.ui1Flags62 & (kFlagLocked | kFlagSkipped)));
    svc.ui1AudioMode = x.ui1AudioMode;
    SelectTrack(y, x.ui1AudioIndex);
}

// A service new to the carrier: no marks, and every PID it does not carry "none".
void PrepareNewService(ORXDB_ServiceInfo* svc) {
    svc->ui4FavBits = 0;
    svc->ui1Flags62 &= (u8)~kFlagLocked;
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

bool ProgrammeAmong(u32 index, u16 progNo) {
    const ORXDB_RamServiceStruct* ram = ORXDB_GetRamServiceStruct(index);
    for (u32 i = 0; i < RamCount(index); ++i) {
        if (ram[i].stService.ui2ProgNo == progNo) return true;
    }
    return false;
}

void ServiceListChanged(u32 index, ORXDBMGR_Instance* inst, u32* replaced) {
    ORXDB_TransponderInfo* ramTp = ORXDB_GetTranspStruct(index);
    ORXDB_RamServiceStruct* ram = ORXDB_GetRamServiceStruct(index);
    u32 event = ramTp->ui2SdtServices2 > inst->pstCarrierShadow->ui2SdtServices2 ? ORXDB_EVENT_SERVICES_ADDED
                                                                                : ORXDB_EVENT_SERVICES_REMOVED;
    for (u32 i = 0; i < RamCount(index); ++i) {
        u16 pos = ORXDB_GetServiceIndexShadow(index, ram[i].stService.ui2ProgNo, 0, 1);
        if (pos != ORX_NO_INDEX16) KeepUserMarks(&ram[i], inst->pstServiceShadow[pos].stService);
        else PrepareNewService(&ram[i].stService);
    }
    inst->pstCarrierShadow->ui2StoredServices = ramTp->ui2StoredServices;
    inst->pstCarrierShadow->ui2SdtServices2 = ramTp->ui2SdtServices2;
    inst->pstCarrierShadow->ui2SdtServices = ramTp->ui2SdtServices;
    ORXDB_StoreCollectedCarrier(index, 1);
    u32 flag = event == ORXDB_EVENT_SERVICES_REMOVED && !ProgrammeAmong(index, ORXDB_GetCurrentProgNo()) ? 1 : 0;
    Raise(index, event, inst->ui2MonTpIndex, flag, nullptr);
    FreeServiceShadow(inst);
    *replaced = 1;
}

struct Comparison {
    bool bChanged;
    bool bAvChanged;
    u16 ui2StoredProgNo;   // the number the stored record is found under
};

template <typename T>
void TakeIfDifferent(T* x, T y, Comparison* c, bool audioVisual) {
    if (*x == y) return;
    *x = y;
    c->bChanged = true;
    if (audioVisual) c->bAvChanged = true;
}

Comparison CompareService(ORXDB_ServiceInfo* x, const ORXDB_RamServiceStruct* y, bool sdtMonitoring) {
    const ORXDB_ServiceInfo& ys = y->stService;
    Comparison c = {false, false, ys.ui2ProgNo};
    x->ui1PmtVersion = ys.ui1PmtVersion;
    if (sdtMonitoring && strncmp(x->acName, ys.acName, ORXDB_NAME_LEN) != 0) {
        memcpy(x->acName, ys.acName, ORXDB_NAME_LEN);
        c.bChanged = true;
    }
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
    if (x->ui2ProgNo != ys.ui2ProgNo) {
        c.ui2StoredProgNo = x->ui2ProgNo;
        if (x->ui2ProgNo == ORXDB_GetCurrentProgNo()) {
            ORXDB_SetCurrentProgNo(ys.ui2ProgNo);
            c.bAvChanged = true;
        }
        x->ui2ProgNo = ys.ui2ProgNo;
        c.bChanged = true;
    }
    return c;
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

void CompareServices(u32 index, ORXDBMGR_Instance* inst, u32* replaced) {
    const ORXDB_RamServiceStruct* ram = ORXDB_GetRamServiceStruct(index);
    bool sdtMonitoring = gstCntlStruct.stShared.ui4SdtMonitoring != 0;
    u32 count = RamCount(index) < ShadowCount(inst) ? RamCount(index) : ShadowCount(inst);
    u32 watched = 0;
    bool anyChange = false;
    for (u32 i = 0; i < count; ++i) {
        const ORXDB_RamServiceStruct* y = &ram[i];
        if (y->ui4PmtState != ORXDB_PMT_RECEIVED) continue;
        if (!HasPid(y->stService.ui2VideoPid) && !HasPid(y->stService.ui4AudioWord & kPidMask)) continue;
        u16 pos = ORXDB_GetServiceIndexShadow(index, y->stService.ui2ProgNo, 0, 0);
        if (pos == ORX_NO_INDEX16) continue;
        ORXDB_ServiceInfo* x = &inst->pstServiceShadow[pos].stService;
        Comparison c = CompareService(x, y, sdtMonitoring);
        if (y->stService.ui2ProgNo == ORXDB_GetCurrentProgNo() && c.bAvChanged) watched = 1;
        if (!c.bChanged) continue;
        ORXDB_ServiceInfo stored = StoredForm(y, *x, sdtMonitoring);
        ORXDB_UpdateServiceByProgCarId(index, c.ui2StoredProgNo, x->ui2TpIndex, &stored);
        Raise(index, ORXDB_EVENT_SERVICE_CHANGED, x->ui2TpIndex, watched, x);
        anyChange = true;
    }
    if (anyChange) Raise(index, ORXDB_EVENT_PASS_CHANGED, inst->ui2MonTpIndex, watched, nullptr);
    *replaced = 0;
}

}  // namespace

extern "C" {

u32 ORXDBMGR_MonitorAndNotify(u32 index, u32* replaced, u32 sdtOther) {
    u32 ignored = 0;
    if (replaced == nullptr) replaced = &ignored;
    *replaced = 0;
    ORXDBMGR_Instance* inst = Inst(index);
    if (inst == nullptr || sdtOther) return ORX_OK;
    BuildShadows(index, inst);
    ORXDB_TransponderInfo* ramTp = ORXDB_GetTranspStruct(index);
    if (!ORXDB_GetRamServiceStruct(index) || !ramTp || !inst->pstCarrierShadow || !inst->pstServiceShadow) return ORX_OK;
    if (gstCntlStruct.stShared.ui4SdtMonitoring && ramTp->ui2StoredServices >= 1 &&
        ramTp->ui2SdtServices2 != inst->pstCarrierShadow->ui2SdtServices2) {
        ServiceListChanged(index, inst, replaced);
    } else if (ShadowCount(inst) > 0) {
        CompareServices(index, inst, replaced);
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

u16 ORXDB_GetServiceIndexShadow(u32 index, u16 progNo, u32 sdtOther, u32 lookupOnly) {
    ORXDBMGR_Instance* inst = Inst(index);
    const ORXDB_RamServiceStruct* ram = ORXDB_GetRamServiceStruct(index);
    if (inst == nullptr || sdtOther || inst->pstServiceShadow == nullptr || ram == nullptr) return ORX_NO_INDEX16;
    u32 n = ShadowCount(inst);
    const ORXDB_RamServiceStruct* shadow = inst->pstServiceShadow;
    for (u32 k = 0; k < n; ++k) {
        if (shadow[k].stService.ui2ProgNo == progNo) return (u16)k;
    }
    if (lookupOnly) return ORX_NO_INDEX16;
    // Every working record claims the first unclaimed entry of its number; the first entry
    // left is the service whose number changed.
    std::vector<bool> claimed(n, false);
    for (u32 i = 0; i < RamCount(index); ++i) {
        for (u32 k = 0; k < n; ++k) {
            if (!claimed[k] && shadow[k].stService.ui2ProgNo == ram[i].stService.ui2ProgNo) {
                claimed[k] = true;
                break;
            }
        }
    }
    for (u32 k = 0; k < n; ++k) {
        if (!claimed[k]) return (u16)k;
    }
    return ORX_NO_INDEX16;
}

void ORXDBMGR_FreeShadows(u32 index) {
    ORXDBMGR_Instance* inst = Inst(index);
    if (inst == nullptr) return;
    FreeServiceShadow(inst);
    ORXDB_MemDeAlloc(0, inst->pstCarrierShadow);
    inst->pstCarrierShadow = nullptr;
}

}  // extern "C"
