// The calls that service switching and the database facade make up into the application and
// PVR layers (deferred save, volume, audio mode, timeshift, home carrier). Those layers are
// linked into the same library; until one is present its entry stays null and the helper
// below does nothing (or gives the answer noted).
#ifndef ORX_DB_APP_SERVICES_H
#define ORX_DB_APP_SERVICES_H

#include "platform/os/os_types.h"

extern "C" {
void ORXGEN_StopFlashWriteTimer(void) __attribute__((weak));
void ORXGEN_StartFlashWriteTimer(void) __attribute__((weak));
void ORXGEN_SetFlashWriteMarkerForServiceChange(u32 flag) __attribute__((weak));
u32 ORXAPP_GetVolumeLevel(void) __attribute__((weak));
u32 ORXAPP_GetMuteState(void) __attribute__((weak));
u32 ORXAPP_SetVolume(u32 avHandle, u32 level) __attribute__((weak));
u32 ORXFUN_SetAudioMode(u32 avHandle, u32 mode) __attribute__((weak));
void PVRFUN_ResetTimeshiftProperties(void) __attribute__((weak));
u32 ORXFUN_IsHomeFrequency(const void* tuneParams) __attribute__((weak));
}

inline void ORXDBAPP_StopFlashWriteTimer(void) { if (ORXGEN_StopFlashWriteTimer) ORXGEN_StopFlashWriteTimer(); }
inline void ORXDBAPP_StartFlashWriteTimer(void) { if (ORXGEN_StartFlashWriteTimer) ORXGEN_StartFlashWriteTimer(); }
inline void ORXDBAPP_MarkServiceChange(void) {
    if (ORXGEN_SetFlashWriteMarkerForServiceChange) ORXGEN_SetFlashWriteMarkerForServiceChange(1);
}
// Applies a volume level when it differs from the one applied last and the sound is on;
// without the application's volume control nothing is applied.
inline void ORXDBAPP_ApplyVolume(u32 avHandle, u32 level) {
    if (!ORXAPP_GetVolumeLevel || !ORXAPP_SetVolume) return;
    bool soundOn = ORXAPP_GetMuteState ? ORXAPP_GetMuteState() != 0 : true;
    if (level != ORXAPP_GetVolumeLevel() && soundOn) ORXAPP_SetVolume(avHandle, level);
}
inline void ORXDBAPP_SetAudioMode(u32 avHandle, u32 mode) { if (ORXFUN_SetAudioMode) ORXFUN_SetAudioMode(avHandle, mode); }
inline void ORXDBAPP_ResetTimeshift(void) { if (PVRFUN_ResetTimeshiftProperties) PVRFUN_ResetTimeshiftProperties(); }
// 0 (not the home carrier) without the application.
inline u32 ORXDBAPP_IsHomeFrequency(const void* tuneParams) {
    return ORXFUN_IsHomeFrequency ? ORXFUN_IsHomeFrequency(tuneParams) : 0;
}

#endif
