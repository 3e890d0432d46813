// The software-update layer's entries in the tables of the layers below.
#include "update/update_registry.h"

#include "app/bootprocess.h"
#include "app/forced_download.h"
#include "si/table_requests.h"
#include "update/dsmcc_detector.h"
#include "update/loader_params.h"

namespace {

// Plugs the update functions into the start-up, download and table-filter hooks of lower layers;
// this wrapper drops DisplaySTBConfigInformation's result to fit a hook that returns nothing.
void TraceLoaderIdentity(void) { DisplaySTBConfigInformation(); }

void RegisterStartUpSteps() {
    BOOTPROCESS_LayerOps ops = {};
    // The current table is fetched first, so registering it again keeps the entries already there.
    BOOTPROCESS_GetLayerOps(&ops);
    ops.pfLoaderDefaultsFirstTime = ORXOTA_Default_Ldrdb_Param_Setting_Firsttime;
    ops.pfOtaInit = DSMCC_Init;
    ops.pfStartOtaSearch = DSMCC_IF_StartOTASearch;
    ops.pfDisplaySTBConfigInformation = TraceLoaderIdentity;
    BOOTPROCESS_RegisterLayerOps(&ops);
}

}  // namespace

extern "C" void ORXUPD_RegisterUpdateLayer(void) {
    RegisterStartUpSteps();
    DSMCC_IF_RegisterDownloadCall(ORX_SetOTAParams);
    ORXTABLE_RegisterDsmccFilterSource(ORX_GetDSMCC_FltrBytes);
}
