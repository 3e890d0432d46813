// Plain stand-ins of the control task, countdown, switching and scan entries that the start-up
// and standby steps call, so that this branch links and its tests run before those components
// are merged. The merge replaces this whole file by the components' own.
#include "app/control_task.h"
#include "app/countdown_timers.h"
#include "app/scan_control.h"
#include "app/service_switching.h"

namespace {
u32 gui4SleepChoice = 0;
u32 gui4PassGiven = 0;
u32 gui4NoSignalFlag = 0;
}  // namespace

extern "C" {

int APPLCOM_CreateControlTask(void) { return 0; }
int APPLCOM_SendMessageToStartAutoScan(void) { return 1; }
void APPLCOM_InitApplPartition(void) {}

u32 ORXFUN_IRDTimerInit(ORXFUN_IRDTimerCb) { return 0; }
void ORXFUN_IRDTMR_CallBack(u32) {}
u32 ORXFUN_CreateNoSignalTimer(void) { return 0; }
void ORXFUN_SetNoSignalBackgroundProcessFlag(u32 flag) { gui4NoSignalFlag = flag; }
u32 ORXFUN_GetNoSignalBackgroundProcessFlag(void) { return gui4NoSignalFlag; }
void ORXFUN_UpdateIRDSleepTmr(u32 choice) { gui4SleepChoice = (choice >= 1 && choice <= ORXFUN_SLEEP_STEPS) ? choice : 0; }
u32 ORXFUN_GetSleepTmrStatus(void) { return gui4SleepChoice; }

u32 ORXFUN_GetPassGivenStatusForLockedService(void) { return gui4PassGiven; }
void ORXFUN_SetPassGivenStatusForLockedService(u32 flag) { gui4PassGiven = flag; }
u32 ORXFUN_BootupServiceSwitch(u32) { return 0; }
u32 ORXFUN_StartAudioVideo(u32, u32, u32) { return 0; }
u32 ORXFUN_StopServiceDecoding(u32) { return 0; }
u32 ORXFUN_CheckSignalAvailabilityForNITDetection(void) { return 0; }

}  // extern "C"
