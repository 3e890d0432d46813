// Flash partitions over the vendor's flash library: the ORXDRVIF_ calls, the DrvHal layer
// that traces and maps results, and the ORX_CDI_ wrappers with 64-bit offsets.
#include "platform/hal/flash.h"

#include <string.h>

#include "platform/hal/sha1.h"

extern "C" {
// Until a handle is assigned, ORX_CDI_Flash_GetApplicationhandle hands out the no-partition value.
i32 sghApplPartition = ORXDRVIF_NO_PARTITION;
}

namespace {

i32 sghSerialPartition = 0;

// The start blocks of the device areas are computed back from this count, so changing it moves
// those areas as well.
const u32 kFlashBlocks = 128;
const u32 kFlashSectorSize = 64;

struct DeviceArea {
    u32 device;
    u32 blocksBeforeEnd;   // start block = block count - this
    u32 count;
};
// With 128 blocks, device 2 starts at 128 - 8 = 120 and covers blocks 120 to 122; device 3 starts
// at 128 - 34 = 94 and covers 94 to 103.
const DeviceArea kDeviceAreas[] = {{2, 8, 3}, {3, 34, 10}};

i32 DrvHalFlashPartitionOpen(const char* name) {
    i32 handle = ORX_CDI_FlashPartitionOpen(name);
    if (handle == ORXDRVIF_NO_PARTITION) {
        ORX_TRACE_FIXED("flashif", ">falsh open Err[%u]", (unsigned)handle);
        return handle;
    }
    HI_Flash_PartInfo info;
    // The result of the query below is not checked; clearing the record makes the trace print
    // zeros for fields the query leaves unset.
    memset(&info, 0, sizeof(info));
    ORX_CDI_Flash_GetInfo(handle, &info);
    ORX_TRACE_FIXED("\n flashif", ">PTN[%d]Totsz[%llu]Blksz[%x]ptsz[%llu]opad[%llx]opLgn[%llx]Typ[%d]\n",
                (int)handle, (unsigned long long)info.ui8TotalSize, (unsigned)info.ui4BlockSize,
                (unsigned long long)info.ui8PartSize, (unsigned long long)info.ui8OpenAddr,
                (unsigned long long)info.ui8OpenLength, (int)info.ui4FlashType);
    return handle;
}

// A short transfer is a failure too: the caller would otherwise use bytes never transferred.
int DrvHalFlashSectorRead(i32 handle, u32 offset, u32 size, u8* buffer) {
    i32 got = ORX_CDI_FlashSectorRead(handle, offset, size, buffer);
    // The sign is tested before the cast, because -1 as unsigned is 0xFFFFFFFF and could equal a
    // huge size. Asking for 4096 bytes and getting 2048 is therefore a failure, and so is every
    // negative code.
    if (got < 0 || (u32)got != size) {
        ORX_TRACE_FIXED("flashif", ">falsh Read Err[%x]", 1u);
        return ORX_FAIL;
    }
    return ORX_OK;
}

int DrvHalFlashSectorWrite(i32 handle, u32 offset, u32 size, const u8* buffer) {
    ORX_TRACE_FIXED("\n flashif", ">falsh WriteAdd[%x %x] Size[%x]", (unsigned)handle, (unsigned)offset,
                (unsigned)size);
    i32 written = ORX_CDI_FlashSectorWrite(handle, offset, size, buffer);
    // The same exact-count rule as for reading. Nothing here undoes a partial write, so after a
    // failure the range may hold a mix of old and new data.
    if (written < 0 || (u32)written != size) {
        ORX_TRACE_FIXED("flashif", ">falsh Write Err[%x]", 1u);
        return ORX_FAIL;
    }
    return ORX_OK;
}

int DrvHalFlashSectorErase(i32 handle, u32 offset, u32 size) {
    // The erase count is 64 bits wide and is compared unsigned with the size; a count above the
    // request fails just like one below it.
    int64_t erased = ORX_CDI_FlashSectorErase(handle, offset, size);
    if (erased < 0 || (uint64_t)erased != size) {
        ORX_TRACE_FIXED("flashif", ">falsh Erase Err[%x]", 1u);
        return ORX_FAIL;
    }
    return ORX_OK;
}

}  // namespace

extern "C" i32 ORX_CDI_FlashPartitionOpen(const char* name) { return HI_Flash_OpenByName(name); }

extern "C" i32 ORX_CDI_FlashSectorRead(i32 handle, u32 offset, u32 size, u8* buffer) {
    // The offset is widened for the library, but arrives with 32 bits, so these wrappers reach
    // only the first 4 GiB of a partition.
    return HI_Flash_Read(handle, (u64)offset, buffer, size, 0);
}

extern "C" i32 ORX_CDI_FlashSectorWrite(i32 handle, u32 offset, u32 size, const u8* buffer) {
    return HI_Flash_Write(handle, (u64)offset, buffer, size, 0);
}

extern "C" int64_t ORX_CDI_FlashSectorErase(i32 handle, u32 offset, u32 size) {
    return HI_Flash_Erase(handle, (u64)offset, (u64)size);
}

extern "C" i32 ORX_CDI_Flash_GetInfo(i32 handle, HI_Flash_PartInfo* info) { return HI_Flash_GetInfo(handle, info); }

extern "C" i32 ORX_CDI_Flash_Close(i32 handle) { return HI_Flash_Close(handle); }

extern "C" i32 ORX_CDI_Flash_Getserialhandle(void) { return sghSerialPartition; }

extern "C" i32 ORX_CDI_Flash_GetApplicationhandle(void) { return sghApplPartition; }

extern "C" int ORX_CDI_FlashInit(void) { return ORX_OK; }

extern "C" i32 ORXDRVIF_FlashPartitionOpen(u32 device, const char* name, u32 flags1, u32 flags2) {
    // The name alone selects the partition; device and both flag words are not read.
    return DrvHalFlashPartitionOpen(name);
}

extern "C" int ORXDRVIF_FlashSectorRead(i32 handle, u32 offset, u32 size, u8* buffer) {
    return DrvHalFlashSectorRead(handle, offset, size, buffer);
}

extern "C" int ORXDRVIF_FlashSectorWrite(i32 handle, u32 offset, u32 size, const u8* buffer) {
    TRACE_Print("\n %s %d -I> ui4Size[%x %x %x]", "orxdrvif", __LINE__, (unsigned)handle, (unsigned)offset,
                (unsigned)size);
    return DrvHalFlashSectorWrite(handle, offset, size, buffer);
}

extern "C" int ORXDRVIF_FlashSectorErase(i32 handle, u32 offset, u32 size) {
    return DrvHalFlashSectorErase(handle, offset, size);
}

extern "C" void ORXDRVIF_CalculateSha1Crc(const u8* input, u32 length, u8* output) { sha1(input, length, output); }

extern "C" int Orvex_FlashReadSerialData(u8* buffer, u32 size) {
    // Reads from the start of the partition. A size beyond what can be read gives ORX_FAIL,
    // although part of the buffer may have been filled.
    return ORXDRVIF_FlashSectorRead(sghSerialPartition, 0, size, buffer);
}

// Devices 0, 2 and 3 share id 1; any other number, such as 1, gives 0xFFFF.
extern "C" u32 ORXDRVCONFIG_GetDevId(u32 device) { return (device == 0 || device == 2 || device == 3) ? 1 : 0xFFFF; }
extern "C" u32 ORXDRVIF_GetDevId(u32 device) { return ORXDRVCONFIG_GetDevId(device); }
extern "C" u32 HalDrv_GetNoOfBlocks(void) { return kFlashBlocks; }
extern "C" u32 HalDrv_GetFlashSectorSize(void) { return kFlashSectorSize; }

extern "C" u32 ORXDRVIF_GetNoOfBlocks(void) { return HalDrv_GetNoOfBlocks(); }

extern "C" u32 ORXDRVIF_GetFlashSectorSize(void) { return HalDrv_GetFlashSectorSize(); }

extern "C" void ORXDRVCONFIG_GetStartSectorAndSize(u32 device, u32* start, u32* count) {
    for (const DeviceArea& area : kDeviceAreas) {
        // An unknown device matches no area and leaves both outputs unwritten, with no error
        // reported, so callers should preset them. Either pointer may be null when only the other
        // value is wanted.
        if (area.device != device) continue;
        if (start != nullptr) *start = kFlashBlocks - area.blocksBeforeEnd;
        if (count != nullptr) *count = area.count;
    }
}

extern "C" void ORXDRVIF_GetStartSectorAndSize(u32 device, u32* start, u32* count) {
    ORXDRVCONFIG_GetStartSectorAndSize(device, start, count);
}
