// Demodulator manager: tunes the cable front end asynchronously, reads its status, and turns
// the front end's lock reports into the demodulator events 0 locked, 1 signal lost and
// 2 not locked, given to the application's no-signal handling and one callback per event.
#ifndef ORX_PLATFORM_HAL_DEMOD_MANAGER_H
#define ORX_PLATFORM_HAL_DEMOD_MANAGER_H

#include "platform/hal/tuner.h"
#include "platform/os/os_types.h"

#define ORXDEMOD_LOCKED 5u
#define ORXDEMOD_NOT_LOCKED 3u
#define ORXDEMOD_NOT_SUPPORTED 7u

enum ORXDEMOD_Event { ORXDEMOD_EVENT_LOCKED = 0, ORXDEMOD_EVENT_SIGNAL_LOST = 1, ORXDEMOD_EVENT_NOT_LOCKED = 2 };

// Modulation codes of the records; the cable box uses 5 to 9.
enum ORXDEMOD_Modulation {
    ORXDEMOD_MOD_UNKNOWN = 1,
    ORXDEMOD_MOD_QAM16 = 5,
    ORXDEMOD_MOD_QAM32 = 6,
    ORXDEMOD_MOD_QAM64 = 7,
    ORXDEMOD_MOD_QAM128 = 8,
    ORXDEMOD_MOD_QAM256 = 9
};

// The tuning and status record (19 words); callers clear it before use.
struct ORXDEMOD_TuneParams {
    u32 ui4Frequency;         // kHz
    u32 ui4Frequency2;
    u32 ui4SymbolRate;        // kS/s
    u32 ui4Spare4;
    u32 ui4Modulation;        // ORXDEMOD_Modulation
    u32 aui4Delivery[3];      // carried; word 7 is the FEC type
    u32 ui4Spare9;
    u32 ui4LockStatus;        // 5 locked, 3 not locked, 0 other
    u32 ui4Quality;           // percent
    u32 aui4Ber[3];
    u32 ui4Spare15;
    u32 ui4Strength;          // percent
    u32 ui4Spare17;
    u32 ui4RawStrength;       // dBuV
    u32 ui4Snr;               // dB
};
static_assert(sizeof(ORXDEMOD_TuneParams) == 76, "ORXDEMOD_TuneParams size");

// Called on the tuner status task with (event, parameter); must not block for long.
typedef void (*ORXDEMOD_EventCallback)(u32 event, u32 parameter);

// The calls up into the application that the demodulator manager makes; the application
// fills the table at start-up. Unset, lock reports reach only the event callbacks and the
// factory service menu is never active.
struct ORXDEMOD_AppServices {
    // ORXFUN_CallNoSignalProcess (1 locked, 0 not), on the tuner status task before the
    // event's callback; must not block for long.
    void (*pfCallNoSignalProcess)(u32 locked);
    // IsServiceMenuActive: non-zero while the factory service menu owns the tuner.
    u32 (*pfIsServiceMenuActive)(void);
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXDEMOD_TuneParams stTunerState;

// First start-up step: the access mutex, the front end and its status task.
u32 ORXDEMOD_Install(u32 unit);
u32 ORXDEMOD_UnInstall(void);
// 0 accepted (the lock comes later), 1 refused; 0 without action while a menu owns the tuner.
u32 ORXDEMOD_ManualScan(u32 unit, ORXDEMOD_TuneParams* params);
// 0; 1 status read failed; 2 null record or a menu owns the tuner.
u32 ORXDEMOD_GetStatus(u32 unit, ORXDEMOD_TuneParams* params);
// 0 with the last tuned carrier while it is locked; 1 not locked; 2 null record.
u32 ORXDEMOD_GetLockedInfo(u32 unit, ORXDEMOD_TuneParams* params);
u32 ORXDEMOD_AutoScan(u32 unit, const void* params);
u32 ORXDEMOD_ScanStop(u32 unit);
u32 ORXDEMOD_ScanNext(u32 unit);
// Stores the callback of event 0, 1 or 2 (replacing the previous one); always 0.
u32 ORXDEMOD_EventRegister(u32 event, ORXDEMOD_EventCallback callback, u32 parameter);
void ORXDEMOD_EventNotify(u32 halEvent);
u32 ORXDEMOD_SendDiseqcCommand(u32 unit, u32 length, const u8* command);
u32 ORXDEMOD_GetTunerParams(void* params, u32 size);
u32 ORXDEMOD_LNBSwitch(void);
u32 ORXDEMOD_ConfigureLNB(void);
void ORXDEMOD_GetRevision(void);

u32 HALDEMOD_Install(void);
// Closes tuner 0 and de-initialises the SDK's tuner module; 0.
u32 HALDEMOD_UnInstall(void);
u32 HALDEMOD_ManualScan(ORXDEMOD_TuneParams* params);
u32 HALDEMOD_GetStatus(ORXDEMOD_TuneParams* params);
// 1 while the last tuned carrier is not marked locked, else 0 with its words copied.
u32 HALDEMOD_GetLockedInfo(ORXDEMOD_TuneParams* params);
// Stubs of the cable front end: automatic scan 0; LNB and DiSEqC 7; tuner parameters 0;
// scan stop, scan next and revision do nothing.
u32 HALDEMOD_AutoScan(void);
u32 HALDEMOD_ConfigureLNB(void);
u32 HALDEMOD_LNBSwitch(void);
u32 HALDEMOD_SendDiseqcCommand(void);
u32 HALDEMOD_GetTunerParams(void);
void HALDEMOD_ScanStop(void);
void HALDEMOD_ScanNext(void);
void HALDEMOD_GetRevision(void);
void HALDEMOD_EventCallBack(u32 unused, const ORXTUNER_EventRecord* event);

i32 ORX_GetSignalStrengthPercentage(u32 level);
i32 ORX_GetSignalQualityPercentage(u32 snr);
// SDK modulation value of a cable delivery descriptor's modulation (1 to 5; else 64-QAM).
u32 ORX_GetQamValueFromStreamValue(u32 value);

// Start-up thread (or a test); the table is copied, a null table unsets every entry.
void ORXDEMOD_RegisterAppServices(const ORXDEMOD_AppServices* services);

#ifdef __cplusplus
}
#endif

#endif
