// The simulated boot loader: its parameter block and box information in the loader area of
// the flash partition "otaconfig", read through the simulated flash so that the flash's
// injected faults reach the loader's reads as they would on the box.
#include "platform/chipsim/hi_loader.h"

#include <string.h>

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

extern "C" int ORXSIM_LoaderSetSoftwareVersion(uint32_t version) {
    const uint32_t areas = HI_LOADER_STBINFO_OFFSET + HI_LOADER_STBINFO_AREA_SIZE;
    std::vector<uint8_t> image(areas);
    if (!ReadArea(0, image.data(), areas)) return -1;
    HiSi_LdrdbParamBlock block = FactoryBlock(ORXSIM_LOADER_FACTORY_SW_VERSION);
    if (!IsErased(image.data() + HI_LOADER_PARAM_OFFSET, sizeof(block))) {
        memcpy(&block, image.data() + HI_LOADER_PARAM_OFFSET, sizeof(block));
    }
    block.ui4SoftwareVersion = version;
    memcpy(image.data() + HI_LOADER_PARAM_OFFSET, &block, sizeof(block));
    if (IsErased(image.data() + HI_LOADER_STBINFO_OFFSET, sizeof(HiSi_LdrStbInfo))) {
        HiSi_LdrStbInfo info = FactoryInfo();
        memcpy(image.data() + HI_LOADER_STBINFO_OFFSET, &info, sizeof(info));
    }
    ORXSIM_Record("ORXSIM_LoaderSetSoftwareVersion", "0x%x", version);
    return WriteAreas(image.data(), areas) ? 0 : -1;
}
