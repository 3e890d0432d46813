// The database interface and the event registry.
#include "db/db_interface.h"

#include "db/service_lists.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "si/time_manager.h"

namespace {

// Forwards the application's set-up, start, stop and monitoring calls to the database manager and
// the time manager, and keeps the table of callbacks for registry events. Registration looks up a
// slot by event id, while notification takes the slot number directly, so both depend on the order
// of kSlotIds. Some wrappers fold every non-zero result into ORX_FAIL and others return the
// manager's own code.
struct RegistrySlot {
    u32 ui4EventId;
    ORXDBIF_EventCallback pfCallback;
    u32 ui4UserValue;
};

// The position in this table is the slot number. The ids have gaps, so a slot is not simply the id
// minus 15: id 27 is slot 12, but 29 is slot 13, 32 is slot 14 and 36 is slot 18. Reordering would
// break the slot constants in the header.
const u32 kSlotIds[ORXDBIF_REGISTRY_SLOTS] = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 32, 33, 34, 35, 36};
RegistrySlot gastRegistry[ORXDBIF_REGISTRY_SLOTS];

int SlotOf(u32 eventId) {
    for (u32 s = 0; s < ORXDBIF_REGISTRY_SLOTS; ++s) {
        if (kSlotIds[s] == eventId) return (int)s;
    }
    return -1;
}

// Keeps 0 and turns any other code into 1, so a 9 from the manager reaches the caller as 1.
u32 AsFailure(u32 rc) { return rc == ORX_OK ? (u32)ORX_OK : (u32)ORX_FAIL; }

u32 TracedFailure(u32 rc, const char* function) {
    if (rc == ORX_OK) return ORX_OK;
    TRACE_Print("-------------%s <Fail><Fail><Fail><Fail><Fail><Fail><Fail> \n", function);
    return ORX_FAIL;
}

}  // namespace

extern "C" {

u32 ORXDBIF_EventRegister(u32 eventId, ORXDBIF_EventCallback callback, u32 userValue) {
    int slot = SlotOf(eventId);
    // Storing the id is what marks the slot as registered; registering a null callback silences
    // it.
    if (slot >= 0) gastRegistry[slot] = RegistrySlot{eventId, callback, userValue};
    return ORX_OK;
}

void ORXDBIF_EventNotify(u32 slot) {
    if (slot >= ORXDBIF_REGISTRY_SLOTS) return;
    const RegistrySlot& s = gastRegistry[slot];
    // An unused slot is zero-filled and its id 0 matches no entry of kSlotIds, so it stays silent.
    if (s.ui4EventId == kSlotIds[slot] && s.pfCallback) s.pfCallback(s.ui4EventId, s.ui4UserValue);
}

u32 ORXDBIF_DBInit(const ORXDB_InitParams* params) {
    // Registered first so that the query is in place when the time manager is set up. A failed
    // database set-up skips ORXTOTMGR_Init.
    ORXTOTMGR_RegisterCountrySelQuery(ORXAPP_UBGetToTCountrySel);
    u32 rc = ORXDBMGR_Init(params);
    if (rc == ORX_OK) rc = ORXTOTMGR_Init();
    return rc;
}

u32 ORXDBIF_DBOpen(u8 demux, u32* handle) { return ORXDBMGR_Open(demux, handle); }
u32 ORXDBIF_DBClose(u32 handle) { return ORXDBMGR_Close(handle); }
u32 ORXDBIF_DBTerm(void) { return ORXDBMGR_Term(); }

u32 ORXDBIF_DBStart(u32 handle, u32 pmtPid, u32 tpIndex, u32 eitFlag) {
    if (ORXDBMGR_Start(handle, pmtPid, tpIndex) != ORX_OK) return ORX_FAIL;
    // The result of the EIT start is not reported; the caller sees only whether the first step
    // worked.
    if (eitFlag) ORXDBMGR_StartEITCollection(handle);
    return ORX_OK;
}

u32 ORXDBIF_DBStop(u32 handle, u32 eitFlag) {
    if (ORXDBMGR_Stop(handle) != ORX_OK) return ORX_FAIL;
    // Only exactly 1 stops the EIT collection, whereas any non-zero flag starts it in
    // ORXDBIF_DBStart.
    if (eitFlag == 1) ORXDBMGR_StopEITCollection(handle);
    return ORX_OK;
}

u32 ORXDBIF_StartCollectRequest(u32 handle, u32 requestMode, u32 nitOnScan, u32 scanByte) {
    return TracedFailure(ORXDBMGR_StartTsCollectRequest(handle, requestMode, nitOnScan, scanByte), __func__);
}

u32 ORXDBIF_StopCollectRequest(u32 handle) { return TracedFailure(ORXDBMGR_StopTsCollectRequest(handle), __func__); }

u32 ORXDBIF_StartTsMonitoring(u32 handle, u32 pmtPid, u32 tpIndex) {
    // The manager takes the transponder index before the PMT PID, the reverse of this function's
    // order. Both are u32, so the compiler would not notice a swap.
    return AsFailure(ORXDBMGR_StartTsMonitoring(handle, tpIndex, pmtPid, 0, ORXDB_COLL_MONITOR));
}

u32 ORXDBIF_StopTsMonitoring(u32 handle) { return AsFailure(ORXDBMGR_StopTsMonitoring(handle)); }

u32 ORXDBIF_StartBATMonitoring(u32 handle, u32 tpIndex, u32 pmtPid) {
    return ORXDBMGR_StartBATMonitoring(handle, tpIndex, pmtPid, 0, ORXDB_COLL_MONITOR);
}

u32 ORXDBIF_EnableNitMon(u32 value) {
    // Stored as given, not reduced to 0 or 1, and ORXDBIF_IsNITMonitoringEnabled returns the same
    // number.
    gstCntlStruct.stShared.ui4NitMonitoring = value;
    return ORX_OK;
}

u32 ORXDBIF_IsNITMonitoringEnabled(void) { return gstCntlStruct.stShared.ui4NitMonitoring; }
u32 ORXDBIF_IsSDTMonitoringEnabled(void) { return gstCntlStruct.stShared.ui4SdtMonitoring; }
u32 ORXDBIF_IsBATMonitoringEnabled(void) { return 1; }

u8 ORXDBIF_GetCurrentNitVersion(u32) { return ORXDBMGR_ReadCurrentNitVersion(); }

u32 ORXDBIF_UserTransponderInfo(ORXDB_TransponderInfo* tp) { return ORXDBMGR_UserTransponderInfo(tp); }

u32 ORXDBIF_GetSpecificTpServiceList(u32, u16 tpIndex, u16* count, u32 mode, ORXDB_ServiceInfo** list) {
    if (list == nullptr) return ORX_FAIL;
    // The old list is released before the new one is built, so *list must be initialised on entry,
    // and after a failure the old list is gone and *list is null.
    ORXDB_TerminateBrowser(*list);
    *list = ORXDB_SpecificCarrierServiceInfo(tpIndex, count, mode);
    return *list ? (u32)ORX_OK : (u32)ORX_FAIL;
}

u32 ORXDBIF_TermSpecificTpServList(u32, ORXDB_ServiceInfo* list) { return (u32)ORXDB_TerminateBrowser(list); }

u16 ORXDBIF_GetTotalNoOfGenres(void) { return ORXDB_GetTotalNoOfGenres(); }

u32 ORXDBIF_TotOpen(u8 demux, i32* handle) { return AsFailure(ORXTOTMGR_OpenInstance(demux, handle)); }
u32 ORXDBIF_TotClose(i32 handle) { return AsFailure(ORXTOTMGR_CloseInstance(handle)); }
u32 ORXDBIF_TotStart(i32 handle) { return AsFailure(ORXTOTMGR_Start(handle)); }
u32 ORXDBIF_TotStop(i32 handle) { return AsFailure(ORXTOTMGR_Stop(handle)); }
u32 ORXDBIF_StartBootupTdtColl(i32 handle) { return ORXTOTMGR_StartBootupTdtColl(handle); }
u8 ORXDBIF_GetTdtTotStaus(i32 handle) { return ORXTOTMGR_GetTdtTotStaus(handle); }

}  // extern "C"
