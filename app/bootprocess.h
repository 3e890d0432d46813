// The five start-up steps that orvexapp runs in order; each returns the OR of its parts'
// results, which the main program ignores.
#ifndef ORX_APP_BOOTPROCESS_H
#define ORX_APP_BOOTPROCESS_H

#include "platform/os/os_types.h"

#define BOOTPROCESS_MAIN_MEMORY_SIZE 11196416u

#ifdef __cplusplus
extern "C" {
#endif

// Kernel, module memory and the acquisition side (demodulator, demux, tables, flash).
u32 BOOTPROCESS_Init_1(int argc, char** argv, char** envp);
// Audio/video interface and the graphics system.
u32 BOOTPROCESS_Init_2(void);
u32 BOOTPROCESS_Init_3(void);
// Icon module and the status-event bus.
u32 BOOTPROCESS_Init_4(void);
// Database, control task, PVR, software-update check, first service, remote and front panel.
u32 BOOTPROCESS_Init_5(void);

// The graphics system: DirectFB, the UI task, the back, main and watermark areas, the fonts,
// the logo area and the customer logo. The result of the graphics start-up.
u32 BOOTPROCESS_GrafixInit(u32 layer);

// Takes the main pool from the C heap (4 when that fails) and carves the module pools.
u32 BOOTPROCESS_InitMemoryForModules(void);
// First part of the fifth step: the database set-up and open on demux 0 (its collection
// tasks and monitor timer), the time manager's instance started. OR of the results.
u32 BOOTPROCESS_DataBaseInit(void);

// The keys-accepted flag (0 refuse, 1 accept; 0 at start): the control task drops every key
// while it is 0. Written by the start-up and standby steps; any task reads it.
void BOOTPROCESS_SetRCUResponse(u32 flag);
u32 BOOTPROCESS_GetRCUResponse(void);
// The countdown task of the sleep timer with the application's expiry callback.
u32 BOOTPROCESS_SleepTimerInit(void);
// Step 13: the two deferred flash-write timers "OrxFlashTimer" (9 s for service changes, 30 s
// for dynamic updates), created stopped. Each 1 when its timer cannot be made, else 0.
u32 BOOTPROCESS_FlashWriteTimerInit(void);
u32 BOOTPROCESS_FlashWriteTimerInitForDynamicServiceUpdate(void);

// The power key, in the UI task: enters standby (0) or leaves it (the service-start result).
u32 BOOTPROCESS_BoxStandByHandling(void);

// Handles of the open database instance and of the time-manager instance.
extern u32 gi4OpenHandl;
extern i32 gi4TOTOpenHandl;

#ifdef __cplusplus
}
#endif

#endif
