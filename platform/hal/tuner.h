// Tuner front end over the chip's cable tuner: an asynchronous connect, and the status task
// "orvex_cdi_tuner_scan" that polls the tuner every 100 ms and tells the registered callbacks
// when the carrier of the latest connect locks, is lost, or cannot be found.
#ifndef ORX_PLATFORM_HAL_TUNER_H
#define ORX_PLATFORM_HAL_TUNER_H

#include <pthread.h>

#include "platform/chipsim/hi_unf_tuner.h"
#include "platform/os/os_types.h"

#define ORXTUNER_CALLBACK_SLOTS 8u
#define ORXTUNER_NO_TUNER 255u

enum ORXTUNER_State { ORXTUNER_LOCKED = 0, ORXTUNER_LOST = 1, ORXTUNER_NOT_LOCKED = 2 };

// Frequency kHz; symbol rate kS/s in the low 24 bits with the modulation code on top.
struct ORXTUNER_ConnectParams {
    u32 ui4FrequencyKhz;
    u32 ui4SymbolRateAndModulation;
};

struct ORXTUNER_EventRecord {
    u32 ui4Zero;
    u32 ui4State;            // ORXTUNER_State
    u32 ui4FrequencyKhz;
    u32 ui4SymbolRateKs;
    u32 ui4Zero2;
    u32 ui4Modulation;       // locked/lost: code 5-9; not locked: SDK value less 255
    u32 ui4Parameter;
};

// Called on the status task (or on the connecting task for an immediate lock report) with a
// record valid during the call only; it must not block for long.
typedef void (*ORXTUNER_Callback)(u32 unused, const ORXTUNER_EventRecord* event);

struct ORXTUNER_CallbackSlot {
    u32 ui4Tuner;
    ORXTUNER_Callback pfCallback;
    u32 ui4Parameter;
};

struct ORXTUNER_Control {
    pthread_mutex_t mutex;
    ORXTUNER_CallbackSlot astSlots[ORXTUNER_CALLBACK_SLOTS];
    u32 ui4Initialised;
    u32 ui4Locked;
    u8 ui1ConnectCounter;    // never 255
    u32 ui4Spare;
    HI_UNF_TUNER_CONNECT_PARA_S stConnection;
    u8 ui1ReportedCounter;
    u8 ui1UnlockedPolls;
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXTUNER_Control stCdiTunerCtrl;

// 0 (also when already initialised), 1 status task not created, 3 an SDK step failed.
u32 ORVEX_CDI_TunerInit(void);
// 0 accepted or nothing to do, 1 null request or refused by the SDK, 5 not initialised or a
// tuner other than 0. Never waits for the lock.
u32 ORVEX_CDI_TunerConnect(u32 tuner, const ORXTUNER_ConnectParams* request);
// 0 registered, 4 all slots in use, 9 the same triple already registered.
u32 ORVEX_CDI_TunerAddCallback(u32 tuner, ORXTUNER_Callback callback, u32 parameter);
void ORVEX_TunTaskMain(void* unused);
// SDK modulation value of a modulation code (0x102 outside 1 to 13).
u32 ORXTUNER_SdkModulation(u32 code);
// Closes tuner 0 and de-initialises the SDK's tuner module.
u32 ORX_HIADP_Tuner_DeInit(void);
// Older entries with no caller: the same SDK set-up with device type 22 and no status task
// (the SDK's code as result), and a connect that waits up to 500 ms for the lock (the SDK's
// code: 0 locked). Neither touches the front end's control record.
u32 ORX_HIADP_Tuner_Init(void);
u32 HIADP_Tuner_Init(void);
u32 ORX_HIADP_Tuner_Connect(u32 tuner, u32 freqKhz, u32 symbolRateKs, u32 modulation);

#ifdef __cplusplus
}
#endif

#endif
