// Start-up steps: from power-on to the first picture.
#include "app/bootprocess.h"

#include <stdlib.h>

#include "db/bouquets.h"
#include "db/flash_lists.h"
#include "db/records.h"
#include "db/user_settings.h"
#include "platform/hal/demod_manager.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"

namespace {

void* gpvMainMemoryBuffer = nullptr;

struct ModulePool {
    u32 ui4Id;
    u32 ui4Size;
};

// Carved from the main pool in this order; the order fixes where each pool lies.
const ModulePool kModulePools[] = {
    {ORXCOM_MODULE_DB, 2097152u},  {ORXCOM_MODULE_TSDB, 262144u}, {ORXCOM_MODULE_BAT, 262144u},
    {ORXCOM_MODULE_EPG, 4194304u}, {ORXCOM_MODULE_DMXMGR, 524288u}, {ORXCOM_MODULE_OSD, 2097152u},
    {ORXCOM_MODULE_APPL, 524288u}, {ORXCOM_MODULE_RECIDX, 819200u},
};

}  // namespace

extern "C" {

u32 BOOTPROCESS_InitMemoryForModules(void) {
    if (!gpvMainMemoryBuffer) gpvMainMemoryBuffer = malloc(BOOTPROCESS_MAIN_MEMORY_SIZE);
    if (!gpvMainMemoryBuffer) return 4;
    u32 rc = (u32)ORXCOM_InitPartitionSize(gpvMainMemoryBuffer, BOOTPROCESS_MAIN_MEMORY_SIZE, ORXCOM_MODULE_MAIN);
    for (const ModulePool& pool : kModulePools) {
        rc |= (u32)ORXCOM_InitPartitionSize(nullptr, pool.ui4Size, pool.ui4Id);
    }
    return rc;
}

u32 BOOTPROCESS_Init_1(int /*argc*/, char** /*argv*/, char** /*envp*/) {
    u32 rc = (u32)ORXOS_KernelInit();
    rc |= (u32)ORXOS_KernelStart();
    rc |= BOOTPROCESS_InitMemoryForModules();
    rc |= ORXDEMOD_Install(0);
    rc |= ORXDMXIF_InitDemuxDriver();
    rc |= ORXDMXIF_InitModule();
    ORXDBIF_FlashPartitionOpen();   // not ORed in
    return rc;
}

u32 BOOTPROCESS_Init_2(void) { return 0; }

u32 BOOTPROCESS_Init_3(void) { return 0; }

u32 BOOTPROCESS_Init_4(void) { return 0; }

u32 BOOTPROCESS_Init_5(void) {
    // The store and the BAT partition until the database set-up creates them itself.
    u32 rc = (u32)ORXDB_InitStore(ORXDB_SERVICE_CAPACITY);
    rc |= (u32)ORXDB_InitBATPartition();
    rc |= (u32)ORXDBIF_LoadDBFromNvm();
    // Boot decision: the settings record's version is checked.
    ORXAPP_VerifyAndSetDefaultUserBox();
    return rc;
}

}  // extern "C"
