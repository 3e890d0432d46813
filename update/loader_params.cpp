// The loader parameter block as the system writes it.
#include "update/loader_params.h"

#include <string.h>

#include "platform/chipsim/sandbox.h"
#include "update/dsmcc_detector.h"

namespace {

// The restart after a written request: the caller's code runs on until it takes effect.
void RunReboot() {
    const char* const argv[] = {"reboot", nullptr};
    ORXSBX_RunCommand(argv);
}

// The version whose download this request asks for, for the no-loop guard of the next start.
u32 RequestedVersion(const HiSi_LdrdbUpdateParam* request) {
    // A request with version 0, such as ORX_SetOTAParams builds, takes the version announced by
    // the stream, which is itself 0 when none was announced for this box.
    return request->u32SoftwareVersion != 0 ? request->u32SoftwareVersion : DSMCC_GetAnnouncedVersion();
}

// Changes only the mode and the cable fields. The rest of the block, ui4SoftwareVersion included,
// keeps what the caller read into it.
void SetCableRequest(HiSi_LdrdbParamBlock* block, const HiSi_LdrdbUpdateParam* request) {
    block->ui4Mode = ORXOTA_MODE_CABLE;
    HiSi_LdrdbCableParams& cable = block->uParams.stCable;
    cable.ui4SignalType = ORXOTA_SIGNAL_CABLE;
    cable.ui4Pid = request->u16Pid;
    cable.ui4FrequencyKhz = request->u32FrequencyKhz;
    cable.ui4SymbolRateKs = request->u32SymbolRate;
    cable.ui4Modulation = request->u8Modulation;
}

}  // namespace

extern "C" {

// Builds a request from bare tuning values, with the frequency in kHz. The PID is cut to 16 bits
// and the modulation code to 8. The version stays 0 from the memset, which makes RequestedVersion
// fall back to the announced one.
i32 ORX_SetOTAParams(u32 frequency, u32 symbolRate, u32 loaderModulation, u32 pid) {
    HiSi_LdrdbUpdateParam request;
    memset(&request, 0, sizeof(request));
    request.u16Pid = (u16)pid;
    request.u8Modulation = (u8)loaderModulation;
    request.u32FrequencyKhz = frequency;
    request.u32SymbolRate = symbolRate;
    return HiSi_Update_ldrdb_Param(&request);
}

// Read, modify, write, then restart. A failed read or write of the block returns ORXOTA_FAILED
// without a restart, so the box does not go down for a request that was not stored. 0 means that
// the block was written and the reboot command was issued.
i32 HiSi_Update_ldrdb_Param(const HiSi_LdrdbUpdateParam* request) {
    if (!request) return ORXOTA_FAILED;
    HiSi_LdrdbParamBlock block;
    memset(&block, 0, sizeof(block));
    // The whole block is written back below, so it must first hold the stored contents; otherwise
    // the zeros of the memset would replace the fields SetCableRequest does not set.
    if (HI_LOADER_ReadParameters(&block) != 0) {
        ORX_TRACE_ERR("read otaconfig failed\n");
        return ORXOTA_FAILED;
    }
    SetCableRequest(&block, request);
    if (HI_LOADER_WriteParameters(&block) != 0) {
        ORX_TRACE_ERR("write otaconfig failed: no download requested\n");
        return ORXOTA_FAILED;
    }
    // The block asks for the download whether or not the guard word is written; a failure
    // here only loses the guard, so the restart still goes ahead.
    if (HI_LOADER_WriteRequestedVersion(RequestedVersion(request)) != 0)
        ORX_TRACE_ERR("requested-version word not written\n");
    RunReboot();
    return 0;
}

i32 ORXOTA_Update_Ldrdb_Param(const HiSi_LdrdbUpdateParam* request) { return HiSi_Update_ldrdb_Param(request); }

// Passes a request on only if it is meant for this manufacturer and hardware and is newer than the
// software version in the parameter block. A failed read of the box information returns that
// read's own code.
i32 HiSi_Validating_4_Ota(const HiSi_LdrdbUpdateParam* request) {
    if (!request) return ORXOTA_FAILED;
    HiSi_LdrStbInfo info;
    memset(&info, 0, sizeof(info));
    const i32 rc = HI_LOADER_ReadSTBInfo(&info);
    if (rc != 0) return rc;
    HiSi_LdrdbParamBlock block;
    memset(&block, 0, sizeof(block));
    if (HI_LOADER_ReadParameters(&block) != 0) return ORXOTA_FAILED;
    // The version must be strictly greater: with 12 in the block, a request for 12 stops here and
    // one for 13 goes on.
    if (request->u32SoftwareVersion <= block.ui4SoftwareVersion || request->u32ManufacturerId != info.ui4ManufacturerId ||
        request->u32HardwareVersion != info.ui4HardwareVersion) {
        return ORXOTA_FAILED;
    }
    HiSi_Update_ldrdb_Param(request);
    return ORXOTA_FAILED;
}

i32 ORXOTA_Validating_4_Ota(const HiSi_LdrdbUpdateParam* request) { return HiSi_Validating_4_Ota(request); }

// Switches the stored block to USB mode and restarts. Only the mode changes, so the file name
// field stays as stored; Hisi_TriggerLoaderUpgrd is the one that fills it. Either failure returns
// before the reboot.
void HiSi_Update_ldrdb_Param_USB(void) {
    TRACE_Print("F [ %s ] ->Fun [%s]: L [ %d ] \n", "HiSi_Update_ldrdb_Param_USB", __FILE__, __LINE__);
    HiSi_LdrdbParamBlock block;
    memset(&block, 0, sizeof(block));
    if (HI_LOADER_ReadParameters(&block) != 0) {
        TRACE_Print("%s: read loaderdb failed \n", "HiSi_Update_ldrdb_Param_USB");
        return;
    }
    block.ui4Mode = ORXOTA_MODE_USB;
    if (HI_LOADER_WriteParameters(&block) != 0) {
        TRACE_Print("Write LoaderDB info failed!\n");
        return;
    }
    TRACE_Print("F [ %s ] ->Fun [%s]: L [ %d ] System Is about to reboot \n", "HiSi_Update_ldrdb_Param_USB", __FILE__,
                __LINE__);
    RunReboot();
}

void HISI_Update_SoftwareFromUSB(void) { HiSi_Update_ldrdb_Param_USB(); }

// Stores USB mode together with the file name, but does not restart the box.
i32 Hisi_TriggerLoaderUpgrd(void) {
    HiSi_LdrdbParamBlock block;
    memset(&block, 0, sizeof(block));
    if (HI_LOADER_ReadParameters(&block) != 0) return ORXOTA_FAILED;
    block.ui4Mode = ORXOTA_MODE_USB;
    char* name = block.uParams.acUsbFileName;
    strncpy(name, ORXOTA_USB_FILE_NAME, sizeof(block.uParams.acUsbFileName));
    // strncpy writes no terminator when the name fills the field, so the last byte is forced to 0.
    // A shorter name is padded with zeros, which removes older bytes.
    name[sizeof(block.uParams.acUsbFileName) - 1] = 0;
    return HI_LOADER_WriteParameters(&block) != 0 ? ORXOTA_FAILED : 0;
}

// Manufacturer and hardware come from the box information, the software version from the parameter
// block. If either read fails, nothing is printed and its code is returned.
i32 DisplaySTBConfigInformation(void) {
    HiSi_LdrStbInfo info;
    memset(&info, 0, sizeof(info));
    i32 rc = HI_LOADER_ReadSTBInfo(&info);
    if (rc != 0) return rc;
    HiSi_LdrdbParamBlock block;
    memset(&block, 0, sizeof(block));
    rc = HI_LOADER_ReadParameters(&block);
    if (rc != 0) return rc;
    TRACE_Print("%s >MFID[%d] H.W.Ver[%d]  S.W.Ver[%d] \n ", "DisplaySTBConfigInformation", (int)info.ui4ManufacturerId,
                (int)info.ui4HardwareVersion, (int)block.ui4SoftwareVersion);
    return 0;
}

u32 HiSi_Default_ldrdb_Param_firsttime(void) { return 0; }
u32 ORXOTA_Default_Ldrdb_Param_Setting_Firsttime(void) { return HiSi_Default_ldrdb_Param_firsttime(); }

// Converts exactly count characters, without looking for a terminator or checking for digits, so
// the caller must supply at least that many digits. "2024" with count 3 gives 202. On a null
// pointer or a zero count *result is not written; a value too big for 32 bits wraps.
void ORXOTA_ConversionStringToInt(const char* text, u32* result, u32 count) {
    if (!text || !result || count == 0) return;
    u32 value = 0;
    for (u32 i = 0; i < count; ++i) value = value * 10 + (u32)(text[i] - '0');
    *result = value;
}

}  // extern "C"
