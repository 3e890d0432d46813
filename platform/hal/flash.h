// The driver interface over the vendor's raw flash library: partitions opened by name, byte
// ranges read, written and erased, every operation traced. It takes no lock: callers
// serialise their own access to a partition. Callers erase a range before they write it
// (erase works on whole 128 KiB blocks) and check what they read back themselves.
#ifndef ORX_PLATFORM_HAL_FLASH_H
#define ORX_PLATFORM_HAL_FLASH_H

#include "platform/chipsim/hi_flash.h"
#include "platform/os/os_types.h"

#define ORXDRVIF_NO_PARTITION (-1)

#ifdef __cplusplus
extern "C" {
#endif

// Handle of "applfs", set by the USB software update when it opens the partition.
extern i32 sghApplPartition;

// Opens a partition by name and traces its geometry; the handle, or -1 (traced). The device
// and the two flag words are not read.
i32 ORXDRVIF_FlashPartitionOpen(u32 device, const char* name, u32 flags1, u32 flags2);
// 0 when all `size` bytes were read; 1 otherwise (the buffer is then left as it was).
int ORXDRVIF_FlashSectorRead(i32 handle, u32 offset, u32 size, u8* buffer);
// 0 when all `size` bytes were written; 1 when the flash refused (traced).
int ORXDRVIF_FlashSectorWrite(i32 handle, u32 offset, u32 size, const u8* buffer);
// 0 when the range was erased; 1 when the flash refused (traced).
int ORXDRVIF_FlashSectorErase(i32 handle, u32 offset, u32 size);
// 20-byte SHA-1 digest of `length` bytes.
void ORXDRVIF_CalculateSha1Crc(const u8* input, u32 length, u8* output);

// The vendor-call wrappers, with 64-bit offsets.
i32 ORX_CDI_FlashPartitionOpen(const char* name);
i32 ORX_CDI_FlashSectorRead(i32 handle, u32 offset, u32 size, u8* buffer);
i32 ORX_CDI_FlashSectorWrite(i32 handle, u32 offset, u32 size, const u8* buffer);
int64_t ORX_CDI_FlashSectorErase(i32 handle, u32 offset, u32 size);
i32 ORX_CDI_Flash_GetInfo(i32 handle, HI_Flash_PartInfo* info);   // the vendor result
i32 ORX_CDI_Flash_Close(i32 handle);                              // the vendor result
// The serial partition is never opened in this system: its handle stays 0, and a read
// through it is refused by the flash library (result 1, buffer unchanged).
i32 ORX_CDI_Flash_Getserialhandle(void);
i32 ORX_CDI_Flash_GetApplicationhandle(void);
int ORX_CDI_FlashInit(void);   // 0; nothing to do
// Reads `size` bytes at offset 0 of the serial partition; as ORXDRVIF_FlashSectorRead.
int Orvex_FlashReadSerialData(u8* buffer, u32 size);

// Flash geometry: 128 blocks of sector size 64, two device areas (2: start 120, 3 blocks;
// 3: start 94, 10 blocks). Nothing addresses the flash through it in this configuration.
u32 ORXDRVIF_GetDevId(u32 device);          // 1 for devices 0, 2 and 3, else 0xFFFF
u32 ORXDRVIF_GetNoOfBlocks(void);           // 128
u32 ORXDRVIF_GetFlashSectorSize(void);      // 64
// The geometry table and the flash driver's figures behind the three calls above.
u32 ORXDRVCONFIG_GetDevId(u32 device);
u32 HalDrv_GetNoOfBlocks(void);
u32 HalDrv_GetFlashSectorSize(void);
// Writes the device's start block and block count; leaves both unchanged for other devices.
void ORXDRVIF_GetStartSectorAndSize(u32 device, u32* start, u32* count);
void ORXDRVCONFIG_GetStartSectorAndSize(u32 device, u32* start, u32* count);

#ifdef __cplusplus
}
#endif

#endif
