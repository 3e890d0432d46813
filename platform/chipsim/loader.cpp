// The simulated boot loader: its parameter block and box information in the loader area of
// the flash partition "otaconfig", read through the simulated flash so that the flash's
// injected faults reach the loader's reads as they would on the box.
#include "platform/chipsim/hi_loader.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <vector>

#include "platform/chipsim/hi_flash.h"
#include "platform/chipsim/hi_type.h"
#include "platform/chipsim/sim_record.h"

namespace {

HiSi_LdrdbParamBlock FactoryBlock(uint32_t softwareVersion) {
    HiSi_LdrdbParamBlock block;
    memset(&block, 0, sizeof(block));
    block.ui4SoftwareVersion = softwareVersion;
    return block;
}

HiSi_LdrStbInfo FactoryInfo() {
    HiSi_LdrStbInfo info;
    memset(&info, 0, sizeof(info));
    info.ui4ManufacturerId = ORXSIM_LOADER_FACTORY_MANUFACTURER;
    info.ui4HardwareVersion = ORXSIM_LOADER_FACTORY_HW_VERSION;
    return info;
}

bool IsErased(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != 0xFF) return false;
    }
    return true;
}

// Reads n bytes of the loader area at offset; false when the partition or the read fails.
bool ReadArea(uint32_t offset, uint8_t* out, uint32_t n) {
    int32_t handle = HI_Flash_OpenByName(HI_LOADER_PARTITION);
    if (handle < 0) return false;
    bool ok = HI_Flash_Read(handle, offset, out, n, 0) == (int32_t)n;
    HI_Flash_Close(handle);
    return ok;
}

// Erases the partition's first block and writes the two areas back with the new block.
bool WriteAreas(const uint8_t* areas, uint32_t n);

const uint32_t kAreasSize = HI_LOADER_STBINFO_OFFSET + HI_LOADER_STBINFO_AREA_SIZE;

// Every change of the area reads all of it, changes its part and writes all of it back, one
// change at a time, so the parts a change does not touch keep what they held.
std::mutex gAreaLock;

// The area as it reads now, the parts never written holding the factory's values.
bool ReadWholeArea(std::vector<uint8_t>* image) {
    image->assign(kAreasSize, 0xFF);
    if (!ReadArea(0, image->data(), kAreasSize)) return false;
    if (IsErased(image->data() + HI_LOADER_PARAM_OFFSET, sizeof(HiSi_LdrdbParamBlock))) {
        HiSi_LdrdbParamBlock block = FactoryBlock(ORXSIM_LOADER_FACTORY_SW_VERSION);
        memcpy(image->data() + HI_LOADER_PARAM_OFFSET, &block, sizeof(block));
    }
    if (IsErased(image->data() + HI_LOADER_STBINFO_OFFSET, sizeof(HiSi_LdrStbInfo))) {
        HiSi_LdrStbInfo info = FactoryInfo();
        memcpy(image->data() + HI_LOADER_STBINFO_OFFSET, &info, sizeof(info));
    }
    return true;
}

// Replaces n bytes at offset of the area; false when the area cannot be read or written.
bool ReplaceInArea(uint32_t offset, const void* bytes, uint32_t n) {
    std::lock_guard<std::mutex> lock(gAreaLock);
    std::vector<uint8_t> image;
    if (!ReadWholeArea(&image)) return false;
    memcpy(image.data() + offset, bytes, n);
    return WriteAreas(image.data(), kAreasSize);
}

// The version ORX_LOADER_INSTALL names, 0 for none.
uint32_t InstallSetting() {
    const char* env = getenv(ORXSIM_LOADER_INSTALL_SETTING);
    return env ? (uint32_t)strtoul(env, nullptr, 0) : 0u;
}

// True when the block asks for a download over cable, as a request writes it.
bool DownloadRequested() {
    std::vector<uint8_t> image;
    if (!ReadWholeArea(&image)) return false;
    HiSi_LdrdbParamBlock block;
    memcpy(&block, image.data() + HI_LOADER_PARAM_OFFSET, sizeof(block));
    return block.ui4Mode == 0 && block.uParams.stCable.ui4SignalType == 1;
}

// Once per process, before the first read of the block: what a loader that completed the
// download it was asked for would have left at offset 228.
void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const uint32_t version = InstallSetting();
        if (version == 0 || !DownloadRequested()) return;
        ORXSIM_Record("ORXSIM_LoaderInstall", "0x%x", version);
        ReplaceInArea(HI_LOADER_PARAM_OFFSET + offsetof(HiSi_LdrdbParamBlock, ui4SoftwareVersion), &version,
                      sizeof(version));
    });
}

bool WriteAreas(const uint8_t* areas, uint32_t n) {
    int32_t handle = HI_Flash_OpenByName(HI_LOADER_PARTITION);
    if (handle < 0) return false;
    bool ok = HI_Flash_Erase(handle, 0, HI_FLASH_BLOCK_SIZE) == (int64_t)HI_FLASH_BLOCK_SIZE &&
              HI_Flash_Write(handle, 0, areas, n, 0) == (int32_t)n;
    HI_Flash_Close(handle);
    return ok;
}

}  // namespace

extern "C" int32_t HI_LOADER_ReadParameters(HiSi_LdrdbParamBlock* block) {
    ORXSIM_Record("HI_LOADER_ReadParameters", "%s", "");
    if (block == nullptr || ORXSIM_TakeFault("HI_LOADER_ReadParameters") != 0) return HI_FAILURE;
    InstallOnce();
    uint8_t raw[sizeof(HiSi_LdrdbParamBlock)];
    if (!ReadArea(HI_LOADER_PARAM_OFFSET, raw, sizeof(raw))) return HI_FAILURE;
    if (IsErased(raw, sizeof(raw))) {
        *block = FactoryBlock(ORXSIM_LOADER_FACTORY_SW_VERSION);
    } else {
        memcpy(block, raw, sizeof(raw));
    }
    return HI_SUCCESS;
}

extern "C" int32_t HI_LOADER_ReadSTBInfo(HiSi_LdrStbInfo* info) {
    ORXSIM_Record("HI_LOADER_ReadSTBInfo", "%s", "");
    if (info == nullptr || ORXSIM_TakeFault("HI_LOADER_ReadSTBInfo") != 0) return HI_FAILURE;
    uint8_t raw[sizeof(HiSi_LdrStbInfo)];
    if (!ReadArea(HI_LOADER_STBINFO_OFFSET, raw, sizeof(raw))) return HI_FAILURE;
    if (IsErased(raw, sizeof(raw))) {
        *info = FactoryInfo();
    } else {
        memcpy(info, raw, sizeof(raw));
    }
    return HI_SUCCESS;
}

extern "C" int ORXSIM_LoaderFormatPartition(uint8_t* image, size_t size, uint32_t softwareVersion) {
    const size_t areas = HI_LOADER_STBINFO_OFFSET + HI_LOADER_STBINFO_AREA_SIZE;
    if (image == nullptr || size < areas) return -1;
    memset(image, 0xFF, size);
    HiSi_LdrdbParamBlock block = FactoryBlock(softwareVersion);
    HiSi_LdrStbInfo info = FactoryInfo();
    memcpy(image + HI_LOADER_PARAM_OFFSET, &block, sizeof(block));
    memcpy(image + HI_LOADER_STBINFO_OFFSET, &info, sizeof(info));
    return 0;
}

extern "C" int32_t HI_LOADER_WriteParameters(const HiSi_LdrdbParamBlock* block) {
    if (block == nullptr) return HI_FAILURE;
    const HiSi_LdrdbCableParams& cable = block->uParams.stCable;
    ORXSIM_Record("HI_LOADER_WriteParameters", "mode %u type %u pid %u freq %u symb %u qam %u sw %u", block->ui4Mode,
                  cable.ui4SignalType, cable.ui4Pid, cable.ui4FrequencyKhz, cable.ui4SymbolRateKs, cable.ui4Modulation,
                  block->ui4SoftwareVersion);
    if (ORXSIM_TakeFault("HI_LOADER_WriteParameters") != 0) return HI_FAILURE;
    return ReplaceInArea(HI_LOADER_PARAM_OFFSET, block, sizeof(*block)) ? HI_SUCCESS : HI_FAILURE;
}

extern "C" int32_t HI_LOADER_ReadRequestedVersion(uint32_t* version) {
    if (version == nullptr) return HI_FAILURE;
    uint8_t raw[4];
    if (!ReadArea(HI_LOADER_REQUESTED_VERSION_OFFSET, raw, sizeof(raw))) return HI_FAILURE;
    uint32_t word = 0;
    memcpy(&word, raw, sizeof(word));
    *version = IsErased(raw, sizeof(raw)) ? 0u : word;
    return HI_SUCCESS;
}

extern "C" int32_t HI_LOADER_WriteRequestedVersion(uint32_t version) {
    ORXSIM_Record("HI_LOADER_WriteRequestedVersion", "%u", version);
    if (ORXSIM_TakeFault("HI_LOADER_WriteRequestedVersion") != 0) return HI_FAILURE;
    return ReplaceInArea(HI_LOADER_REQUESTED_VERSION_OFFSET, &version, sizeof(version)) ? HI_SUCCESS : HI_FAILURE;
}

extern "C" int ORXSIM_LoaderSetSoftwareVersion(uint32_t version) {
    ORXSIM_Record("ORXSIM_LoaderSetSoftwareVersion", "0x%x", version);
    return ReplaceInArea(HI_LOADER_PARAM_OFFSET + offsetof(HiSi_LdrdbParamBlock, ui4SoftwareVersion), &version,
                         sizeof(version))
               ? 0
               : -1;
}
