// The database lists in the flash partition "adb": list 0 services and transponders
// (0x00000, three 128 KiB sectors), list 1 user-database state and audio selections
// (0x60000), list 2 settings and wake-up timers (0x80000), list 4 bouquets (0xA0000, three
// sectors). Each list starts with its magic and carries a SHA-1 digest of its data; lists 1
// and 2 also a slot mask. List number 3 stands for all lists. Saves and reads are
// serialised by one lock and may come from any task (UI task, deferred-save timer tasks,
// start-up thread).
#ifndef ORX_DB_FLASH_LISTS_H
#define ORX_DB_FLASH_LISTS_H

#include "platform/os/os_types.h"

#define ORXDB_ADB_PARTITION_SIZE 0x100000u
#define ORXDB_FLASH_SECTOR 0x20000u
#define ORXDB_LIST_SERVICES 0u
#define ORXDB_LIST_CONTROL 1u
#define ORXDB_LIST_USER 2u
#define ORXDB_LIST_ALL 3u
#define ORXDB_LIST_BOUQUETS 4u

#define ORXDB_LIST0_OFFSET 0x00000u
#define ORXDB_LIST1_OFFSET 0x60000u
#define ORXDB_LIST2_OFFSET 0x80000u
#define ORXDB_LIST4_OFFSET 0xA0000u
#define ORXDB_BIG_LIST_SIZE 0x60000u      // lists 0 and 4: three sectors
#define ORXDB_LIST1_SIZE 15393u
#define ORXDB_LIST2_SIZE 3105u
#define ORXDB_LIST_HEADER 28u             // lists 0 and 4: magic (8) and digest (20)
#define ORXDB_DIGEST_SIZE 20u
#define ORXDB_LIST1_DATA 9680u            // user-database state and audio selections
#define ORXDB_LIST1_SLOT_STRIDE 15380u
#define ORXDB_LIST2_DATA 1800u            // settings record and wake-up timer table
#define ORXDB_LIST2_SLOT_STRIDE 3092u
#define ORXDB_LIST2_DIGEST_AFTER 3072u
#define ORXDB_SLOT_MASK_WRITTEN 0xFFFFFFFEu

// Result of a list whose magic, mask or digest is wrong (or whose counts disagree with
// the records).
#define ORXDB_LIST_DAMAGED 11

#ifdef __cplusplus
extern "C" {
#endif

// Opens "adb" and keeps the handle; 1 when the open fails, else 0. First start-up step.
int ORXDBIF_FlashPartitionOpen(void);
i32 ORXDBIF_GetFlashPartitionHandle(void);

// 0 written (and read back equal); 3 no memory (the list in flash is unchanged); 1 a flash
// operation failed (the list is then found damaged by the next read); numbers above 4: 0.
int ORXDBFLASHIF_SaveListsInFlash(u32 list);
// 0 read; 3 no memory; 11 damaged (handled as below); otherwise the failing read's result.
// A damaged or unreadable list 0 empties the service database; a damaged list 1 or 2
// clears the wake-up timers (list 2 leaves the settings as they are in memory); list 4
// empties the bouquet counts. List 3 reads 1, 2, 0, 4, then checks that the counts of
// list 1 agree with the records of list 0 (a disagreement empties the service database),
// and answers 0.
int ORXDBFLASHIF_ReadListsFromFlash(u32 list);

// Flash access of the lists. Erase and read: 2 for an offset above 1 MiB (read also for no
// buffer); 1 when the flash layer fails; else 0. Write: 1 on failure, else 0.
int ORXDB_FlashSectorErase(i32 handle, u32 offset, u32 size);
int ORXDB_FlashSectorWrite(i32 handle, u32 offset, u32 size, const u8* data);
int ORXDB_FlashSectorRead(i32 handle, u32 offset, u32 size, u8* buffer);

// Digest into one static buffer, valid until the next call (callers hold the list lock).
const u8* ORXDB_CalculateDbCrc(const u8* buffer, u32 length);

// Checks a list image as read from flash (`size` bytes from the list's offset): 0 and the
// offset of its data in *dataOffset, or 11 when the magic, slot mask or digest is wrong or
// the image is too short. Pure; also used by the tools.
int ORXDBFLASH_LocateListData(u32 list, const u8* image, u32 size, u32* dataOffset);

// Data movers between memory and a list image (at the data's position in the buffer), under
// the store's lock; 0, or 2 when the buffer or the memory is missing. The Update movers of
// the state and the audio selections need the TSDB partition too. Reading the state also
// restores the transponder count and raises registry event 16 when it holds services, 15
// when it holds none or could not be read. The bouquet records are taken only when the
// state counts some (0 without copying otherwise).
u32 ORXDB_FlashReadOrvexDBSize(void);             // 129,600
u32 ORXDB_FlashReadOrvexDbCntrlInfoSize(void);    // 80
u32 ORXDB_ReadOrvexDBAudioInfoSize(void);         // service capacity x 8
u32 ORXDB_FlashReadOrvexUserInfoSize(void);       // 612
u32 ORXDB_FlashReadOrvexBATInfoSize(void);        // 88,000
int ORXDB_UpdateOrvexDBInFlash(u8* buffer);
int ORXDB_ReadOrvexDBInFlash(const u8* buffer);
int ORXDB_UpdateOrvexDBCntrlInfoInFlash(u8* buffer);
int ORXDB_ReadOrvexDBCntrlInfoInFlash(const u8* buffer);
int ORXDB_UpdateOrvexDBAudioInfoInFlash(u8* buffer);
int ORXDB_ReadOrvexDBAudioInfoInFlash(const u8* buffer);
int ORXDB_UpdateOrvexDBUserInfoInFlash(u8* buffer);
int ORXDB_ReadOrvexDBUserInfoInFlash(const u8* buffer);
int ORXDB_UpdateOrvexBATInfoInFlash(u8* buffer);
int ORXDB_ReadOrvexBATInfoInFlash(const u8* buffer);

// No caller in this configuration: erases, writes zeros into and reads back each sector at
// 0x00000 to 0x80000 (lists 0, 1 and 2 are lost); always 1.
int ORXDBIF_FlashTest(void);

// The database interface's saves and load.
int ORXDBIF_SaveTSDInfoInNvm(void);
int ORXDBIF_SaveDBCntrlInfoInNvm(void);
int ORXDBIF_SaveDBUserInfoInNvm(void);
int ORXDBIF_SaveBATInfoInNvm(void);
int ORXDBIF_SaveDBInNvm(void);
int ORXDBIF_LoadDBFromNvm(void);

// The wake-up timer table's 1,188 bytes (ORXWKTMR_TABLE_SIZE) copied into a list image and
// back, through the application's timer table: 0, or 2 for a null buffer.
int ORXDB_UpdateOrvexWkuptmrInfoInFlash(u8* buffer);
int ORXDB_ReadOrvexDBWkuptmrInfoInFlash(const u8* buffer);

#ifdef __cplusplus
}
#endif

#endif
