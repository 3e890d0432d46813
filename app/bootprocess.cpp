// Start-up steps: from power-on to the first picture.
#include "app/bootprocess.h"

#include <stdlib.h>

#include <atomic>

#include "app/app_timescale.h"
#include "app/event_bus.h"
#include "app/control_task.h"
#include "app/countdown_timers.h"
#include "app/layer_services.h"
#include "app/user_dispatch.h"
#include "app/screen_ops.h"
#include "db/bouquet_nav.h"
#include "db/bouquets.h"
#include "db/db_facade.h"
#include "db/db_interface.h"
#include "db/flash_lists.h"
#include "db/records.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/gfx_layer.h"
#include "gfx/icons.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/av_module.h"
#include "platform/hal/demod_manager.h"
#include "platform/hal/irrx.h"
#include "platform/os/memory.h"
#include "platform/os/task.h"
#include "si/demux_interface.h"

namespace {

void* gpvMainMemoryBuffer = nullptr;
std::atomic<u32> gbRCUKeyResponse{0};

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

u32 gi4OpenHandl = 0;
i32 gi4TOTOpenHandl = -1;

void BOOTPROCESS_SetRCUResponse(u32 flag) { gbRCUKeyResponse.store(flag); }
u32 BOOTPROCESS_GetRCUResponse(void) { return gbRCUKeyResponse.load(); }

u32 BOOTPROCESS_SleepTimerInit(void) { return ORXFUN_IRDTimerInit(ORXFUN_IRDTMR_CallBack); }

u32 BOOTPROCESS_DataBaseInit(void) {
    // The database and EPG notices have no receiver before the application's dispatch exists.
    ORXDB_InitParams params = ORXDB_BuildInitParams(nullptr, nullptr, DBIF_USERQueryCallBack);
    u32 rc = ORXDBIF_DBInit(&params);
    rc |= ORXDBIF_DBOpen(0, &gi4OpenHandl);
    rc |= ORXDBIF_TotOpen(0, &gi4TOTOpenHandl);
    rc |= ORXDBIF_TotStart(gi4TOTOpenHandl);
    return rc;
}

u32 BOOTPROCESS_GrafixInit(u32 layer) {
    const ORXGFX_Rect screen = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
    const u32 rc = (u32)ORXGFX_InitGfx(layer, ORXFUN_UserProcessActionCb);
    ORXGFX_InitExceptionCb(ORXFUN_ExceptionActionCb);
    ORXGFX_ClearScreen(ORXGFX_CreateDisplayBackArea(&screen, 0), 0);
    hVpHandle = ORXGFX_CreateDisplayArea(&screen, 0);
    ORXAPP_CreateFont();
    ORXGFX_ClearScreen(hVpHandle, 0);
    hVpWaterMarkHandle = ORXGFX_CreateDisplayArea(&screen, 0);
    ORXGFX_ClearScreen(hVpWaterMarkHandle, 0);
    ORXDISPIF_ICON_ShowCustomerLogoOnScreen();
    ORXDISPIF_ICON_CreateLogoDisplayArea();
    ORXDISPIF_ICON_ShowCustomerLogoOnScreen();
    return rc;
}

u32 BOOTPROCESS_InitMemoryForModules(void) {
    if (!gpvMainMemoryBuffer) gpvMainMemoryBuffer = malloc(BOOTPROCESS_MAIN_MEMORY_SIZE);
    if (!gpvMainMemoryBuffer) return 4;
    u32 rc = (u32)ORXCOM_InitPartitionSize(gpvMainMemoryBuffer, BOOTPROCESS_MAIN_MEMORY_SIZE, ORXCOM_MODULE_MAIN);
    for (const ModulePool& pool : kModulePools) {
        rc |= (u32)ORXCOM_InitPartitionSize(nullptr, pool.ui4Size, pool.ui4Id);
    }
    return rc;
}

u32 BOOTPROCESS_FlashWriteTimerInit(void) {
    ghFlashWriteTmr = ORXTMR_TimerCreate(ORXGEN_ProcessFlashWriteTimer, ORXAPP_ScaledMs(ORXGEN_FLASH_WRITE_PERIOD_MS),
                                         ORXGEN_TIMER_STACK, ORXGEN_FLASH_TIMER_NAME, ORXGEN_TIMER_PRIORITY);
    return ghFlashWriteTmr ? 0 : 1;
}

u32 BOOTPROCESS_FlashWriteTimerInitForDynamicServiceUpdate(void) {
    ghFlashWriteTmrForUpdate =
        ORXTMR_TimerCreate(ORXGEN_ProcessFlashWriteTimerForDynamicServiceUpdate,
                           ORXAPP_ScaledMs(ORXGEN_FLASH_WRITE_UPDATE_PERIOD_MS), ORXGEN_TIMER_STACK,
                           ORXGEN_FLASH_TIMER_NAME, ORXGEN_TIMER_PRIORITY);
    return ghFlashWriteTmrForUpdate ? 0 : 1;
}

u32 BOOTPROCESS_Init_1(int /*argc*/, char** /*argv*/, char** /*envp*/) {
    ORXAPP_RegisterLayerServices();
    u32 rc = (u32)ORXOS_KernelInit();
    rc |= (u32)ORXOS_KernelStart();
    rc |= BOOTPROCESS_InitMemoryForModules();
    rc |= ORXDEMOD_Install(0);
    rc |= ORXDMXIF_InitDemuxDriver();
    rc |= ORXDMXIF_InitModule();
    ORXDBIF_FlashPartitionOpen();   // not ORed in
    return rc;
}

u32 BOOTPROCESS_Init_2(void) {
    // The AV results are traced by their layers; the step answers for the graphics only.
    ORXAVIF_Init(0, 0, 0, 0);
    ORXAVIF_Open(0, &gui4AVInstHandle);
    return BOOTPROCESS_GrafixInit(0);
}

u32 BOOTPROCESS_Init_3(void) { return 0; }

u32 BOOTPROCESS_Init_4(void) {
    const u32 rc = ORXDISPIF_InitDispModule(0x11000u);
    // The status bus's result is traced by its parts; the step answers for the icons.
    ORXAPPL_InitializeMessengerModule();
    return rc;
}

u32 BOOTPROCESS_Init_5(void) {
    u32 rc = BOOTPROCESS_DataBaseInit();
    BOOTPROCESS_SetRCUResponse(0);
    rc |= (u32)ORXDBIF_LoadDBFromNvm();
    rc |= (u32)APPLCOM_CreateControlTask();
    rc |= BOOTPROCESS_FlashWriteTimerInit();
    rc |= BOOTPROCESS_FlashWriteTimerInitForDynamicServiceUpdate();
    rc |= ORXFUN_CreateNoSignalTimer();
    if (ORXDB_GetNoOfBatPresentInDB() != 0) {
        ORXDB_LoadBATNVMToRAMMonitor();
        ORXDB_BuildBAT();
    }
    ORXDB_SetCurrentServiceMode(ORXDB_MODE_TV);
    // Boot decision: the settings record's version is checked.
    ORXAPP_VerifyAndSetDefaultUserBox();
    rc |= BOOTPROCESS_SleepTimerInit();
    // The infrared receiver and the front-panel task come last, once keys have somewhere to go.
    rc |= (u32)ORXIRRX_Install();
    BOOTPROCESS_SetRCUResponse(1);
    return rc;
}

}  // extern "C"
