// Weak stand-ins for the database manager's control record and accessors, replaced by the
// manager's own definitions when it is linked in.
#include "db/db_manager.h"

extern "C" {

// Keeps one control record behind the accessors: lookups check the instance number against
// ORXDBMGR_INSTANCES before indexing, and raised events go to the callbacks in its shared block.
__attribute__((weak)) ORXDBMGR_CntlStruct gstCntlStruct;
__attribute__((weak)) ORXOS_Semaphore* gsemEitColl = nullptr;
__attribute__((weak)) ORXOS_Semaphore* gsemEitPf = nullptr;
__attribute__((weak)) ORXOS_Semaphore* gsemEitSch = nullptr;
__attribute__((weak)) ORXOS_Semaphore* gsemEitDp = nullptr;

__attribute__((weak)) ORXDBMGR_Instance* ORXDBMGR_GetInstance(u32 index) {
    return index < ORXDBMGR_INSTANCES ? &gstCntlStruct.astInstances[index] : nullptr;
}

__attribute__((weak)) u32 ORXDBMGR_GetScheduleTableCount(void) {
    // The count sits in bits 1 to 4, so it ranges from 0 to 15: 0x2B shifts to 0x15 and masks to
    // 5.
    return (gstCntlStruct.stShared.ui1Switches >> 1) & 0x0F;
}

__attribute__((weak)) u16 ORXDBMGR_GetCurrentMonCarrierIdx(u32 instance) {
    // An out-of-range instance gives 0, which a caller cannot tell from a stored index of 0.
    return instance < ORXDBMGR_INSTANCES ? gstCntlStruct.astInstances[instance].ui2MonTpIndex : 0;
}

__attribute__((weak)) int ORXDB_RaiseEpgEvent(u32 instance, u32 event, u32 serviceId, u32 arg3, u32 length,
                                              const void* data) {
    ORXDB_EpgCallback cb = gstCntlStruct.stShared.pfEpgCallback;
    return cb ? cb(instance, event, serviceId, arg3, length, data) : 0;
}

__attribute__((weak)) int ORXDB_RaiseDbEvent(u32 instance, u32 event, uintptr_t arg2, u32 arg3, u32 arg4, u32 arg5) {
    ORXDB_DbEventCallback cb = gstCntlStruct.stShared.pfDbCallback;
    // With no callback set the event is dropped and 0 returned, the same as a callback returning
    // 0.
    return cb ? cb(instance, event, arg2, arg3, arg4, arg5) : 0;
}

}  // extern "C"
