// Loader parameters and forced download: the box never downloads software itself; it writes a
// download request into the boot loader's parameter block and restarts, and the loader tunes,
// receives and flashes the image. Every operation reads the block, changes its fields and
// writes the whole block back, so fields the system does not know keep the loader's values.
// Caller's task (the main thread at start-up, the UI task from menus and dialogs).
#ifndef ORX_UPDATE_LOADER_PARAMS_H
#define ORX_UPDATE_LOADER_PARAMS_H

#include "platform/chipsim/hi_loader.h"
#include "platform/os/os_types.h"

// The download request built in memory.
struct HiSi_LdrdbUpdateParam {
    u32 u32ManufacturerId;   // 0 when built by ORX_SetOTAParams
    u16 u16Pid;
    u32 u32HardwareVersion;  // 0 when built by ORX_SetOTAParams
    u32 u32SoftwareVersion;  // 0 when built by ORX_SetOTAParams
    u16 u16Reserved;         // always 0
    u8 u8Modulation;         // loader code 0..4
    u32 u32FrequencyKhz;
    u32 u32SymbolRate;
};

#define ORXOTA_MODE_CABLE 0u
#define ORXOTA_MODE_USB 2u
#define ORXOTA_SIGNAL_CABLE 1u
#define ORXOTA_FAILED (-1)
#define ORXOTA_USB_FILE_NAME "myapp.tar.gz"

#ifdef __cplusplus
extern "C" {
#endif

// A request with the identity words 0 over cable: HiSi_Update_ldrdb_Param's result. The update
// layer's download call (DSMCC_IF_RegisterDownloadCall), reached only through the checked entry.
i32 ORX_SetOTAParams(u32 frequency, u32 symbolRate, u32 loaderModulation, u32 pid);
// Mode 0, signal type 1 and the request's carrier and PID written; then the software version
// this download brings (the request's, else the one the stream announced, 0 when unknown) in
// the requested-version word; then "reboot". -1 when the block cannot be read or written (no
// restart), else 0 after the restart command.
i32 HiSi_Update_ldrdb_Param(const HiSi_LdrdbUpdateParam* request);
i32 ORXOTA_Update_Ldrdb_Param(const HiSi_LdrdbUpdateParam* request);
// Refuses (-1, nothing written) a request for the block's version or an older one, for another
// manufacturer or other hardware; else the download over cable; -1 in every case. Dormant.
i32 HiSi_Validating_4_Ota(const HiSi_LdrdbUpdateParam* request);
i32 ORXOTA_Validating_4_Ota(const HiSi_LdrdbUpdateParam* request);
// Mode 2 (the file name as the loader had it) written, then "reboot"; nothing when the block
// cannot be read or written. Dormant.
void HiSi_Update_ldrdb_Param_USB(void);
void HISI_Update_SoftwareFromUSB(void);
// Mode 2 with the file name "myapp.tar.gz" written, no restart: 0 or -1. Dormant.
i32 Hisi_TriggerLoaderUpgrd(void);
// Traces the loader's identity; the failing read's result without a trace, else 0.
i32 DisplaySTBConfigInformation(void);
// Called at every start after the box-information read: changes nothing, 0.
u32 ORXOTA_Default_Ldrdb_Param_Setting_Firsttime(void);
u32 HiSi_Default_ldrdb_Param_firsttime(void);
// The decimal value of the first `count` characters of text (each minus '0', no validation);
// nothing for a null text or result or a count of 0. Dormant.
void ORXOTA_ConversionStringToInt(const char* text, u32* result, u32 count);

#ifdef __cplusplus
}
#endif

#endif
