// The user settings record: one static instance, stored in flash list 2. Accessors run in
// the caller's task without a lock; each reads or writes one field. Setters only change
// memory (the caller saves list 2), except the PIN and information-text setters and the
// defaults, which save by themselves. No PIN is ever traced or shown.
#ifndef ORX_DB_USER_SETTINGS_H
#define ORX_DB_USER_SETTINGS_H

#include <stddef.h>

#include "platform/os/os_types.h"

#define ORXAPP_UBI_VERSION 101u
#define ORXAPP_UBI_SIZE 612u
#define ORXAPP_PIN_SIZE 20u
#define ORXAPP_TIP_SIZE 64u

struct ORXAPP_UserBoxInfo {
    u32 ui4Word0;            // bit fields of bytes 0-3 (ORXAPP_UB_* positions)
    u32 ui4Frequency;        // kHz, last tuned carrier
    u32 ui4SymbolRate;       // kS/s
    u8 ui1Brightness;
    u8 ui1Contrast;
    u8 ui1Saturation;
    u8 ui1NtscPal;
    u8 ui1NitVersion;
    u8 ui1Byte17;            // power, recording duration, type, threshold
    u8 ui1Byte18;            // standby update check, modulation code
    u8 ui1Reserved19;
    u8 aui1Reserved20[12];
    u32 ui4Version;
    u8 ui1LcnMode;
    u8 ui1VidMode;
    u8 ui1TotCountry;
    u8 ui1DebugMode;
    u8 ui1Hue;
    u8 aui1Reserved41[3];
    u32 aui4BootDate[3];     // day, month, year
    u32 aui4HitDate[3];
    u8 aui1Reserved68[460];
    char acPin[ORXAPP_PIN_SIZE];
    char acTip[ORXAPP_TIP_SIZE];
};
static_assert(sizeof(ORXAPP_UserBoxInfo) == ORXAPP_UBI_SIZE, "ORXAPP_UserBoxInfo size");
static_assert(offsetof(ORXAPP_UserBoxInfo, ui4Version) == 32, "ORXAPP_UserBoxInfo layout");
static_assert(offsetof(ORXAPP_UserBoxInfo, aui4BootDate) == 44, "ORXAPP_UserBoxInfo layout");
static_assert(offsetof(ORXAPP_UserBoxInfo, acPin) == 528, "ORXAPP_UserBoxInfo layout");
static_assert(offsetof(ORXAPP_UserBoxInfo, acTip) == 548, "ORXAPP_UserBoxInfo layout");

#ifdef __cplusplus
extern "C" {
#endif

ORXAPP_UserBoxInfo* ORXAPP_GetUserboxInfo(void);
u32 ORXAPP_GetUserboxInfoSize(void);   // 612

// All 612 bytes zero, then the defaults (the PIN from the build's default-PIN setting);
// saves list 2 and returns the save's result.
int ORXAPP_InitDefaultUBI(void);
// At start-up, after the lists were read: defaults (and a save) unless the version is 101;
// then the settings are applied to the outputs (the application's entry). The defaults'
// save result, else 0.
int ORXAPP_VerifyAndSetDefaultUserBox(void);

// The build's settings for the two PINs (defaults "5860" and "4913").
const char* ORXAPP_GetDefaultUserPassword(void);
const char* ORXAPP_GetMasterPassword(void);

u32 ORXAPP_UBGetUBIVersion(void);
void ORXAPP_UBResetUBIVersion(void);

// Field accessors: getters give the field, setters store only its bits.
u32 ORXAPP_UBGetOSDlang(void);
void ORXAPP_UBSetOSDlang(u32 value);
u32 ORXAPP_UBGetAspectratio(void);
void ORXAPP_UBSetAspectratio(u32 value);
u32 ORXAPP_UBGetVolumeType(void);
void ORXAPP_UBSetVolumeType(u32 value);
u32 ORXAPP_UBGetOSDTimeOut(void);
void ORXAPP_UBSetOSDTimeOut(u32 value);
u32 ORXAPP_UBGetOSDTrans(void);
void ORXAPP_UBSetOSDTrans(u32 value);
u32 ORXAPP_UBGetVidFreeze(void);
void ORXAPP_UBSetVidFreeze(u32 value);
u32 ORXAPP_UBGetVolumeLevel(void);
u32 ORXAPP_GetUserboxVolumeLevel(void);
void ORXAPP_UBSetVolumeLevel(u32 value);
u32 ORXAPP_UBGetChannelLock(void);
void ORXAPP_UBSetChannelLock(u32 value);
u32 ORXAPP_UBGetMenuLock(void);
void ORXAPP_UBSetMenuLock(u32 value);
u32 ORXAPP_UBGetQAM(void);
void ORXAPP_UBSetQAM(u32 value);
u32 ORXAPP_UBGetFrequency(void);
void ORXAPP_UBSetFrequency(u32 value);
u32 ORXAPP_UBGetSymbolRate(void);
void ORXAPP_UBSetSymbolRate(u32 value);
u32 ORXAPP_UBGetBrightness(void);
void ORXAPP_UBSetBrightness(u32 value);
u32 ORXAPP_UBGetContrast(void);
void ORXAPP_UBSetContrast(u32 value);
u32 ORXAPP_UBGetSaturation(void);
void ORXAPP_UBSetSaturation(u32 value);
u32 ORXAPP_UBGetHue(void);
void ORXAPP_UBSetHue(u32 value);
u32 ORXAPP_UBGetNTSCPALMode(void);
void ORXAPP_UBSetNTSCPALMode(u32 value);
u32 ORXAPP_UBGetUserBoxNitVersion(void);
u32 ORXAPP_GetUserBoxNitVersion(void);
void ORXAPP_UBSetUserBoxNitVersion(u32 value);
u32 ORXAPP_UBGetBoxPowerOnStat(void);
void ORXAPP_UBSetBoxPowerOnStat(u32 value);
u32 ORXAPP_UBGetStandbyOTAState(void);
void ORXAPP_UBSetStandbyOTAState(u32 value);
u32 ORXAPP_UBGetModulation(void);   // 7 whatever the field holds
void ORXAPP_UBSetModulation(u32 value);
u32 ORXAPP_GetUserRecordDuration(void);
void ORXAPP_SetUserRecordDuration(u32 value);
u32 ORXAPP_GetUserRecordType(void);
void ORXAPP_SetUserRecordType(u32 value);
u32 ORXAPP_GetUserRecordThreshold(void);
void ORXAPP_SetUserRecordThreshold(u32 value);
u32 ORXAPP_UBGetLCNModeStatus(void);
void ORXAPP_UBSetLCNModeStatus(u32 value);
u32 ORXAPP_UBGetVIDMode(void);
void ORXAPP_UBSetVIDMode(u32 value);
// The video output format one up (7 wraps to 0) or down (0 wraps to 7), applied to the
// display (the application's entry), stored and saved: the save's result.
#define ORXAPP_VIDEO_FORMATS 8u
int ChangeVideoFormat(void);
int ChangeVideoLKFormat(void);
u32 ORXAPP_UBGetToTCountrySel(void);
void ORXAPP_UBSetToTCountrySel(u32 value);
u32 ORXAPP_UBGetDebugModeStatus(void);
void ORXAPP_UBSetDebugModeStatus(u32 value);
u32 ORXAPP_GetBootDate(void);
u32 ORXAPP_GetBootMonth(void);
u32 ORXAPP_GetBootYear(void);
void ORXAPP_SetBootInfo(u32 day, u32 month, u32 year);
u32 ORXAPP_GetHitDate(void);
u32 ORXAPP_GetHitMonth(void);
u32 ORXAPP_GetHitYear(void);
void ORXAPP_SetHitInfo(u32 day, u32 month, u32 year);
// The stored PIN text; the caller never traces or shows it.
const char* ORXAPP_GetUserBoxDefaultPassword(void);
// Stores at most 19 characters and saves list 2; the save's result (2 for a null text).
int ORXAPP_SetUserBoxDefaultPassword(const char* pin);
const char* ORXAPP_UBGetSTBTip(void);
// Stores at most 63 characters and saves list 2; the save's result (2 for a null text).
int ORXAPP_UBSetSTBTip(const char* text);

#ifdef __cplusplus
}
#endif

#endif
