// The user settings record, its defaults and its field accessors.
#include "db/user_settings.h"

#include <string.h>

#include "db/app_services.h"
#include "db/flash_lists.h"

// Built-in PINs are build settings, so that a product build can set its own.
#ifndef ORX_DEFAULT_USER_PIN
#define ORX_DEFAULT_USER_PIN "5860"
#endif
#ifndef ORX_MASTER_PIN
#define ORX_MASTER_PIN "4913"
#endif
// sizeof includes the terminating zero, so a four-digit PIN needs 5 bytes. A longer build setting
// stops the build here instead of being cut when the defaults are copied.
static_assert(sizeof(ORX_DEFAULT_USER_PIN) <= ORXAPP_PIN_SIZE, "default PIN too long");

namespace {

// The one settings record in RAM; it starts zeroed, version included. Accessors work on it in
// place, and only the functions that end in ORXDBIF_SaveDBUserInfoInNvm ask for a save, so after a
// plain setter the caller has to see to that.
ORXAPP_UserBoxInfo gstUserBoxInfo;

// A bit field: position and width inside a word or byte.
struct Bits {
    u32 shift;
    u32 width;
};
// These fields adjoin and fill bits 0 to 29 of ui4Word0: volume starts at 19, is 5 wide, and
// channel lock follows at 24. Moving one changes the meaning of records already stored, so
// ORXAPP_UBI_VERSION has to change with the layout.
const Bits kOsdLang{0, 2}, kAspect{2, 2}, kVolumeType{4, 1}, kOsdTimeOut{5, 5}, kOsdTrans{10, 8},
    kVidFreeze{18, 1}, kVolume{19, 5}, kChannelLock{24, 1}, kMenuLock{25, 1}, kQam{26, 4};
// Together these fill all eight bits of ui1Byte17, so another field needs a different byte.
const Bits kPower{0, 1}, kRecDuration{1, 4}, kRecType{5, 1}, kRecThreshold{6, 2};
const Bits kStandbyOta{0, 1}, kModulation{1, 4};

const u32 kFixedModulation = 7;

// For the volume {19, 5}: (1 << 5) - 1 is 31, and shifted by 19 it gives 0xF80000. The width must
// stay below 32, because shifting a u32 by 32 is undefined.
u32 Mask(Bits b) { return ((1u << b.width) - 1u) << b.shift; }

// The control task reads the power and lock bits while the UI task writes them (standby, the
// menus): each field is loaded and stored whole, so a reader never sees a torn word. Each field
// has one writing task at a time.
template <typename T>
u32 GetBits(const T& field, Bits b) {
    // Relaxed order gives an untorn word but promises nothing about the order in which changes to
    // other fields become visible.
    return ((u32)__atomic_load_n(&field, __ATOMIC_RELAXED) & Mask(b)) >> b.shift;
}

template <typename T>
void SetBits(T& field, Bits b, u32 value) {
    // The load and the store are two separate steps. Two tasks changing different bits of the same
    // word at once could lose one change, so the single-writer rule has to hold for the whole
    // word.
    const u32 word = (u32)__atomic_load_n(&field, __ATOMIC_RELAXED);
    // The value is masked to its field and cannot spill into a neighbour: 33 written to the 5-bit
    // volume is stored as 1.
    __atomic_store_n(&field, (T)((word & ~Mask(b)) | ((value << b.shift) & Mask(b))), __ATOMIC_RELAXED);
}

// The boot and hit date getters rely on this order: day, month, year.
void SetDate(u32* date, u32 day, u32 month, u32 year) {
    date[0] = day;
    date[1] = month;
    date[2] = year;
}

// Clearing first removes the tail of a longer earlier text, and copying at most size - 1
// characters leaves the last byte as terminator. The text must not point into the field itself,
// since it would be wiped before the copy.
void CopyText(char* field, size_t size, const char* text) {
    memset(field, 0, size);
    strncpy(field, text, size - 1);
}

}  // namespace

// Hands out the live record, so writes through this pointer take effect at once and bypass the bit
// helpers.
extern "C" ORXAPP_UserBoxInfo* ORXAPP_GetUserboxInfo(void) { return &gstUserBoxInfo; }
extern "C" u32 ORXAPP_GetUserboxInfoSize(void) { return (u32)sizeof(gstUserBoxInfo); }

extern "C" const char* ORXAPP_GetDefaultUserPassword(void) { return ORX_DEFAULT_USER_PIN; }
extern "C" const char* ORXAPP_GetMasterPassword(void) { return ORX_MASTER_PIN; }

extern "C" int ORXAPP_InitDefaultUBI(void) {
    ORXAPP_UserBoxInfo& ub = gstUserBoxInfo;
    // Whatever is not set below defaults to 0, such as the OSD language, the channel lock, both
    // dates and the tip.
    memset(&ub, 0, sizeof(ub));
    SetBits(ub.ui4Word0, kAspect, 2);
    SetBits(ub.ui4Word0, kOsdTimeOut, 3);
    SetBits(ub.ui4Word0, kVolume, 9);
    SetBits(ub.ui4Word0, kMenuLock, 1);
    SetBits(ub.ui4Word0, kQam, 2);
    ub.ui4Frequency = 402000;
    ub.ui4SymbolRate = 6875;
    ub.ui1Brightness = ub.ui1Contrast = ub.ui1Saturation = ub.ui1Hue = 50;
    ub.ui1NtscPal = 1;
    SetBits(ub.ui1Byte18, kModulation, kFixedModulation);
    // Set before the save, so that the stored record passes the version check at the next start.
    ub.ui4Version = ORXAPP_UBI_VERSION;
    ub.ui1LcnMode = 1;
    ub.ui1DebugMode = 1;
    CopyText(ub.acPin, sizeof(ub.acPin), ORX_DEFAULT_USER_PIN);
    return ORXDBIF_SaveDBUserInfoInNvm();
}

extern "C" int ORXAPP_VerifyAndSetDefaultUserBox(void) {
    int rc = ORX_OK;
    // Looks at the record in RAM, so the stored settings have to be loaded into it before this
    // call.
    if (gstUserBoxInfo.ui4Version != ORXAPP_UBI_VERSION) {
        ORX_TRACE_INFO("settings version %u, writing defaults\n", (unsigned)gstUserBoxInfo.ui4Version);
        rc = ORXAPP_InitDefaultUBI();
    }
    // Runs in both cases, even when saving the defaults failed; rc reports only the save.
    ORXDBAPP_ApplyUserSettings();
    return rc;
}

extern "C" u32 ORXAPP_UBGetUBIVersion(void) { return gstUserBoxInfo.ui4Version; }
// Makes the next version check write the defaults. It changes RAM only, so it outlasts a restart
// only if the record is saved afterwards.
extern "C" void ORXAPP_UBResetUBIVersion(void) { gstUserBoxInfo.ui4Version = 0; }

#define ORXAPP_BITS_ACCESSORS(getter, setter, field, bits)                                   \
    extern "C" u32 getter(void) { return GetBits(gstUserBoxInfo.field, bits); }              \
    extern "C" void setter(u32 value) { SetBits(gstUserBoxInfo.field, bits, value); }
// Plain assignment with a cast and no range check: 300 given to a u8 field such as the brightness
// is stored as 44.
#define ORXAPP_FIELD_ACCESSORS(getter, setter, field, type)                                  \
    extern "C" u32 getter(void) { return gstUserBoxInfo.field; }                             \
    extern "C" void setter(u32 value) { gstUserBoxInfo.field = (type)value; }

// Each bit constant has to be paired with the word or byte it was laid out for; the compiler does
// not check this.
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetOSDlang, ORXAPP_UBSetOSDlang, ui4Word0, kOsdLang)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetAspectratio, ORXAPP_UBSetAspectratio, ui4Word0, kAspect)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetVolumeType, ORXAPP_UBSetVolumeType, ui4Word0, kVolumeType)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetOSDTimeOut, ORXAPP_UBSetOSDTimeOut, ui4Word0, kOsdTimeOut)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetOSDTrans, ORXAPP_UBSetOSDTrans, ui4Word0, kOsdTrans)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetVidFreeze, ORXAPP_UBSetVidFreeze, ui4Word0, kVidFreeze)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetVolumeLevel, ORXAPP_UBSetVolumeLevel, ui4Word0, kVolume)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetChannelLock, ORXAPP_UBSetChannelLock, ui4Word0, kChannelLock)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetMenuLock, ORXAPP_UBSetMenuLock, ui4Word0, kMenuLock)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetQAM, ORXAPP_UBSetQAM, ui4Word0, kQam)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetBoxPowerOnStat, ORXAPP_UBSetBoxPowerOnStat, ui1Byte17, kPower)
ORXAPP_BITS_ACCESSORS(ORXAPP_GetUserRecordDuration, ORXAPP_SetUserRecordDuration, ui1Byte17, kRecDuration)
ORXAPP_BITS_ACCESSORS(ORXAPP_GetUserRecordType, ORXAPP_SetUserRecordType, ui1Byte17, kRecType)
ORXAPP_BITS_ACCESSORS(ORXAPP_GetUserRecordThreshold, ORXAPP_SetUserRecordThreshold, ui1Byte17, kRecThreshold)
ORXAPP_BITS_ACCESSORS(ORXAPP_UBGetStandbyOTAState, ORXAPP_UBSetStandbyOTAState, ui1Byte18, kStandbyOta)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetFrequency, ORXAPP_UBSetFrequency, ui4Frequency, u32)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetSymbolRate, ORXAPP_UBSetSymbolRate, ui4SymbolRate, u32)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetBrightness, ORXAPP_UBSetBrightness, ui1Brightness, u8)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetContrast, ORXAPP_UBSetContrast, ui1Contrast, u8)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetSaturation, ORXAPP_UBSetSaturation, ui1Saturation, u8)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetHue, ORXAPP_UBSetHue, ui1Hue, u8)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetNTSCPALMode, ORXAPP_UBSetNTSCPALMode, ui1NtscPal, u8)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetUserBoxNitVersion, ORXAPP_UBSetUserBoxNitVersion, ui1NitVersion, u8)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetLCNModeStatus, ORXAPP_UBSetLCNModeStatus, ui1LcnMode, u8)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetToTCountrySel, ORXAPP_UBSetToTCountrySel, ui1TotCountry, u8)
ORXAPP_FIELD_ACCESSORS(ORXAPP_UBGetDebugModeStatus, ORXAPP_UBSetDebugModeStatus, ui1DebugMode, u8)

extern "C" u32 ORXAPP_GetUserboxVolumeLevel(void) { return ORXAPP_UBGetVolumeLevel(); }
extern "C" u32 ORXAPP_GetUserBoxNitVersion(void) { return ORXAPP_UBGetUserBoxNitVersion(); }

// The field is written as given, but this configuration always tunes with code 7.
extern "C" u32 ORXAPP_UBGetModulation(void) { return kFixedModulation; }
extern "C" void ORXAPP_UBSetModulation(u32 value) { SetBits(gstUserBoxInfo.ui1Byte18, kModulation, value); }

// Video output format index 0..7.
extern "C" u32 ORXAPP_UBGetVIDMode(void) { return gstUserBoxInfo.ui1VidMode; }
// Only records the number; the output itself changes through TakeVideoFormat.
extern "C" void ORXAPP_UBSetVIDMode(u32 value) { gstUserBoxInfo.ui1VidMode = (u8)value; }

namespace {

// Applies, stores and saves a video output format of 0 to 7.
int TakeVideoFormat(u32 format) {
    ORXDBAPP_SetVideoFormat(format);
    gstUserBoxInfo.ui1VidMode = (u8)format;
    return ORXDBIF_SaveDBUserInfoInNvm();
}

}  // namespace

extern "C" int ChangeVideoFormat(void) {
    const u32 format = gstUserBoxInfo.ui1VidMode;
    // Steps forward and wraps, 7 to 0. A stored value out of range, such as 200, also lands on 0.
    return TakeVideoFormat(format + 1 < ORXAPP_VIDEO_FORMATS ? format + 1 : 0);
}

extern "C" int ChangeVideoLKFormat(void) {
    const u32 format = gstUserBoxInfo.ui1VidMode;
    // Steps back and wraps, 0 to 7; testing for 0 first keeps the unsigned subtraction from
    // underflowing. An out-of-range value also goes to 7.
    return TakeVideoFormat(format == 0 || format >= ORXAPP_VIDEO_FORMATS ? ORXAPP_VIDEO_FORMATS - 1 : format - 1);
}

extern "C" u32 ORXAPP_GetBootDate(void) { return gstUserBoxInfo.aui4BootDate[0]; }
extern "C" u32 ORXAPP_GetBootMonth(void) { return gstUserBoxInfo.aui4BootDate[1]; }
extern "C" u32 ORXAPP_GetBootYear(void) { return gstUserBoxInfo.aui4BootDate[2]; }
extern "C" void ORXAPP_SetBootInfo(u32 day, u32 month, u32 year) {
    SetDate(gstUserBoxInfo.aui4BootDate, day, month, year);
}
extern "C" u32 ORXAPP_GetHitDate(void) { return gstUserBoxInfo.aui4HitDate[0]; }
extern "C" u32 ORXAPP_GetHitMonth(void) { return gstUserBoxInfo.aui4HitDate[1]; }
extern "C" u32 ORXAPP_GetHitYear(void) { return gstUserBoxInfo.aui4HitDate[2]; }
extern "C" void ORXAPP_SetHitInfo(u32 day, u32 month, u32 year) {
    SetDate(gstUserBoxInfo.aui4HitDate, day, month, year);
}

// Points into the live record, so the text changes under the caller when a new PIN is set.
extern "C" const char* ORXAPP_GetUserBoxDefaultPassword(void) { return gstUserBoxInfo.acPin; }

extern "C" int ORXAPP_SetUserBoxDefaultPassword(const char* pin) {
    if (pin == nullptr) return ORX_BAD_PARAM;
    // The record changes before the save, so a failed save leaves the new PIN in RAM. A PIN too
    // long for the field is cut without an error.
    CopyText(gstUserBoxInfo.acPin, sizeof(gstUserBoxInfo.acPin), pin);
    return ORXDBIF_SaveDBUserInfoInNvm();
}

extern "C" const char* ORXAPP_UBGetSTBTip(void) { return gstUserBoxInfo.acTip; }

extern "C" int ORXAPP_UBSetSTBTip(const char* text) {
    // Null is refused before the record is touched, while an empty string is accepted and clears
    // the tip.
    if (text == nullptr) return ORX_BAD_PARAM;
    CopyText(gstUserBoxInfo.acTip, sizeof(gstUserBoxInfo.acTip), text);
    return ORXDBIF_SaveDBUserInfoInNvm();
}
