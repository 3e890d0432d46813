// The calls that the database makes up into the application and PVR layers: deferred save,
// volume, audio mode, timeshift, home carrier, and the timer table that flash list 2 stores.
// The application fills the table at start-up (ORXDB_RegisterAppServices); an entry left
// unset gives the plain behaviour noted at its helper below.
#ifndef ORX_DB_APP_SERVICES_H
#define ORX_DB_APP_SERVICES_H

#include "platform/os/os_types.h"

struct ORXDB_AppServices {
    // ORXGEN_StopFlashWriteTimer, ORXGEN_StartFlashWriteTimer: the deferred save of the lists.
    void (*pfStopFlashWriteTimer)(void);
    void (*pfStartFlashWriteTimer)(void);
    // ORXGEN_SetFlashWriteMarkerForServiceChange (flag).
    void (*pfSetFlashWriteMarkerForServiceChange)(u32 flag);
    // ORXAPP_GetVolumeLevel, ORXAPP_GetMuteState (0 muted), ORXAPP_SetVolume (AV handle, level).
    u32 (*pfGetVolumeLevel)(void);
    u32 (*pfGetMuteState)(void);
    u32 (*pfSetVolume)(u32 avHandle, u32 level);
    // ORXFUN_SetAudioMode (AV handle, mode).
    u32 (*pfSetAudioMode)(u32 avHandle, u32 mode);
    // PVRFUN_ResetTimeshiftProperties.
    void (*pfResetTimeshiftProperties)(void);
    // ORXFUN_IsHomeFrequency (tuning record): 1 for the home carrier.
    u32 (*pfIsHomeFrequency)(const void* tuneParams);
    // The timer table's ORXWKTMR_TABLE_SIZE bytes (any alignment) copied out of and into the
    // table under its lock, and ORXWKTMR_DeleteAllWkTmr (which also wakes the timer task).
    void (*pfCopyTimerTableOut)(void* dest);
    void (*pfCopyTimerTableIn)(const void* src);
    void (*pfDeleteAllWkTmr)(void);
    // ORXFUN_UpdateUserSettingFunction: the stored settings applied to the outputs.
    void (*pfApplyUserSettings)(void);
    // SetVideoFormat (setting 0 to 7): the video output format applied to the display.
    u32 (*pfSetVideoFormat)(u32 setting);
    // ORXFUN_CreateExtEvtMgmtSemphore: the extended-event semaphore, made by the creator of
    // the extended-descriptor task.
    void (*pfCreateExtEvtMgmtSemaphore)(void);
};

#ifdef __cplusplus
extern "C" {
#endif

// Start-up thread (or a test); the table is copied, a null table unsets every entry.
void ORXDB_RegisterAppServices(const ORXDB_AppServices* services);

// The helpers the database calls, any task. Without their entry they do nothing.
void ORXDBAPP_StopFlashWriteTimer(void);
void ORXDBAPP_StartFlashWriteTimer(void);
void ORXDBAPP_MarkServiceChange(void);
// Applies a volume level when it differs from the one applied last and the sound is on;
// without the application's volume control nothing is applied.
void ORXDBAPP_ApplyVolume(u32 avHandle, u32 level);
void ORXDBAPP_SetAudioMode(u32 avHandle, u32 mode);
void ORXDBAPP_ResetTimeshift(void);
// 0 (not the home carrier) without the application.
u32 ORXDBAPP_IsHomeFrequency(const void* tuneParams);
// Without the timer table: copied out as all slots free, copied in to nowhere.
void ORXDBAPP_CopyTimerTableOut(void* dest);
void ORXDBAPP_CopyTimerTableIn(const void* src);
void ORXDBAPP_DeleteAllWkTmr(void);
// Nothing is applied without the application.
void ORXDBAPP_ApplyUserSettings(void);
void ORXDBAPP_SetVideoFormat(u32 setting);
void ORXDBAPP_CreateExtEvtMgmtSemaphore(void);

#ifdef __cplusplus
}
#endif

#endif
