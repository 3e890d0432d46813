// Interface layer over the demux manager and the section-table manager.
#include "si/demux_interface.h"

#include "si/demux_manager.h"

namespace {

u32 AsResult(i32 rc) { return rc == 0 ? 0u : 1u; }

}  // namespace

extern "C" {

u32 ORXDMXIF_InitDemuxDriver(void) { return AsResult((i32)ORXDEMUX_DemuxDriverInit()); }

u32 ORXDMXIF_InitModule(void) {
    if (ORXDEMUX_Init() != 0) return 1;
    ORXTABLE_Init();
    return 0;
}

u32 ORXDMXIF_TermModule(void) {
    ORXTABLE_Terminate();
    ORXDEMUX_Terminate();
    return 0;
}

u32 ORXDMXIF_GetPtiHandle(u8 demux) { return ORXDEMUX_GetPtiHandle(demux); }

u16 ORXDMXIF_GetInvalidPid(void) { return ORXDEMUX_GetInvalidPid(); }

u32 ORXDMXIF_TableClientRegister(u32* clientId, ORXTABLE_ClientCallBack callback) {
    return AsResult((i32)ORXTABLE_ClientRegister(clientId, callback));
}

u32 ORXDMXIF_TableClientUnRegister(u32 clientId) { return AsResult(ORXTABLE_ClientUnRegister(clientId)); }

u32 ORXDMXIF_TableRequestCreate(u32 clientId, const ORXTABLE_RequestParams* params, u32 userParam, u32* requestId) {
    return AsResult(ORXTABLE_RequestCreate(clientId, params, userParam, requestId));
}

u32 ORXDMXIF_TableRequestStart(u32 clientId, u32 requestId) {
    u32 rc = ORXTABLE_RequestStart(clientId, requestId);
    if (rc != 0) ORX_TRACE_FIXED("demux_interface", "-E>Filter start fail E[%#X]\n", (unsigned)rc);
    return AsResult((i32)rc);
}

u32 ORXDMXIF_TableRequestStop(u32 clientId, u32 requestId) { return AsResult((i32)ORXTABLE_RequestStop(clientId, requestId)); }

u32 ORXDMXIF_TableRequestDelete(u32 clientId, u32 requestId) {
    return AsResult((i32)ORXTABLE_RequestDelete(clientId, requestId));
}

u32 ORXDMXIF_TableFreeBuffer(ORXTABLE_SectionArray* sections) { return AsResult((i32)ORXTABLE_FreeBuffer(sections)); }

u32 ORXDMXIF_GetDemuxID(u8* count, u8** list) { return AsResult((i32)ORXTABLE_GetDemuxId(count, list)); }

u32 ORXDMXIF_ReleaseDemuxID(u8* list) { return AsResult((i32)ORXTABLE_ReleaseDemuxId(list)); }

}  // extern "C"
