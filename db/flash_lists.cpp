// Writing and reading the database lists of the flash partition "adb".
#include "db/flash_lists.h"

#include <string.h>

#include <memory>
#include <mutex>
#include <new>

#include "db/app_services.h"
#include "db/bouquets.h"
#include "db/db_interface.h"
#include "db/records.h"
#include "db/timer_record.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "platform/hal/flash.h"

namespace {

// Keeps the set-top database in flash as separate lists and restores it at start-up. A save copies
// the live tables into a zeroed image, adds magic and digest, then erases, writes and reads back.
// A load reads the image, has ORXDBFLASH_LocateListData check it and find the data, and only then
// copies it over the live tables. Lists 0 and 4 have a fixed layout; lists 1 and 2 have numbered
// slots chosen by a mask. The partition must be opened first, and gListLock guards both the flash
// sequence and the shared digest buffer.
const char kMagicBig[] = "ORXDB_02";    // lists 0 and 4, 8 bytes
const char kMagicCntrl[] = "ORXDBC_02";  // list 1, 9 bytes
const char kMagicUser[] = "ORXDBU_02";   // list 2, 9 bytes
const u32 kBigMagicLen = 8;
const u32 kSmallMagicLen = 9;
// Lists 1 and 2 put the slot mask straight behind the 9 magic bytes; its 4 bytes end at 13, where
// slot 1 begins.
const u32 kMaskOffset = 9;
const u32 kSlotDataOffset = 13;
const u32 kUserDBSize = (u32)sizeof(ORXDB_UserDBInfo);
const u32 kAudioSize = ORXDB_SERVICE_CAPACITY * (u32)sizeof(ORXDB_AudioSelection);
// A slot's digest follows its data and reserved bytes.
const u32 kList1DigestAfter = ORXDB_LIST1_DATA + 5680;
const u32 kList2DigestAfter = ORXDB_LIST2_DIGEST_AFTER;
// The fill and take functions place the second table directly behind the first, so a change in
// either structure's size must stop the build rather than shift the stored data.
static_assert(kUserDBSize + kAudioSize == ORXDB_LIST1_DATA, "list 1 data");
static_assert(ORXAPP_UBI_SIZE + ORXWKTMR_TABLE_SIZE == ORXDB_LIST2_DATA, "list 2 data");
// An image is 13 header bytes, the data with its reserved bytes, and the digest as its last field.
// SaveSlotList relies on this when it writes the digest at kSlotDataOffset plus the digest
// distance.
static_assert(ORXDB_LIST1_SIZE == kSlotDataOffset + kList1DigestAfter + ORXDB_DIGEST_SIZE, "list 1 size");
static_assert(ORXDB_LIST2_SIZE == kSlotDataOffset + kList2DigestAfter + ORXDB_DIGEST_SIZE, "list 2 size");

// Set by ORXDBIF_FlashPartitionOpen and used by every flash operation here.
i32 gi4AdbHandle = ORXDRVIF_NO_PARTITION;
// Recursive because a load holds it while ORXDBFLASH_LocateListData takes it again.
std::recursive_mutex gListLock;   // one save or read at a time (lock order: db/db_manager.h)
// Holds the result of the latest digest calculation; the next calculation overwrites it.
u8 gau1Digest[ORXDB_DIGEST_SIZE];

typedef std::unique_ptr<u8[]> Buffer;
// Gives null when memory is short, without throwing. The zero fill matters: reserved and unused
// bytes of an image reach the flash as zeros instead of leftover heap contents.
Buffer NewBuffer(u32 size) {
    Buffer buffer(new (std::nothrow) u8[size]);
    if (buffer) memset(buffer.get(), 0, size);
    return buffer;
}

struct BigList {
    u32 offset;
    u32 dataSize;
};

// Any number other than ORXDB_LIST_SERVICES gets the bouquet layout, so callers sort out the other
// lists beforehand.
BigList BigListOf(u32 list) {
    return list == ORXDB_LIST_SERVICES ? BigList{ORXDB_LIST0_OFFSET, ORXDB_RECORD_SIZE * ORXDB_SERVICE_CAPACITY}
                                       : BigList{ORXDB_LIST4_OFFSET, ORXDB_BAT_PARTITION_SIZE};
}

u8* BigListMemory(u32 list) { return list == ORXDB_LIST_SERVICES ? gpui1TSDPartionArray : gpui1BATDataPartionArray; }

// Slot of a list-1 or list-2 mask: the lowest set bit; no bit below `lastSlot` gives
// `lastSlot`; bit 0 is never a slot (the list is damaged). 0 for a damaged mask.
u32 SlotOfMask(u32 mask, u32 lastSlot) {
    // An all-ones mask, as erased flash reads, has bit 0 set and is refused here.
    if (mask & 1u) return 0;
    // Mask 0x0C has bits 2 and 3 set and gives slot 2; mask 0 runs through the loop and gives
    // `lastSlot`.
    for (u32 k = 1; k < lastSlot; ++k) {
        if (mask & (1u << k)) return k;
    }
    return lastSlot;
}

// Assembled byte by byte because the mask lies at the odd offset 9, where a direct word access
// could be misaligned. The casts come before the shifts so that a high top byte does not shift
// into the sign of an int.
u32 ReadLe32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
void WriteLe32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = (u8)(v >> (8 * i));
}

// The calculated digest sits in the shared buffer, so the caller must hold gListLock until the
// comparison is done.
bool DigestMatches(const u8* data, u32 size, const u8* digest) {
    return memcmp(ORXDB_CalculateDbCrc(data, size), digest, ORXDB_DIGEST_SIZE) == 0;
}

// Writes `size` bytes at `offset` after erasing the sectors they lie in, and reads them back.
int EraseWriteVerify(u32 offset, u32 eraseSize, const u8* data, u32 size) {
    // `eraseSize` may exceed `size`: lists 1 and 2 erase a whole sector but write only their
    // image, and the rest of the sector stays erased.
    int rc = ORXDB_FlashSectorErase(gi4AdbHandle, offset, eraseSize);
    if (rc != 0) return rc;
    rc = ORXDB_FlashSectorWrite(gi4AdbHandle, offset, size, data);
    if (rc != 0) return rc;
    // The new data is already in flash at this point. An error from here on means it could not be
    // confirmed, not that the old contents are still there.
    Buffer back = NewBuffer(size);
    if (!back) return ORX_NO_SLOT;
    rc = ORXDB_FlashSectorRead(gi4AdbHandle, offset, size, back.get());
    if (rc != 0) return rc;
    if (memcmp(back.get(), data, size) != 0) {
        ORX_TRACE_ERR("list at 0x%x reads back different\n", (unsigned)offset);
        return ORX_FAIL;
    }
    return ORX_OK;
}

// Builds the complete image in memory before touching the flash, so a missing table or buffer
// leaves the stored list as it was.
int SaveBigList(u32 list) {
    BigList layout = BigListOf(list);
    if (BigListMemory(list) == nullptr) return ORX_BAD_PARAM;
    Buffer image = NewBuffer(ORXDB_BIG_LIST_SIZE);
    if (!image) return ORX_NO_SLOT;
    memcpy(image.get(), kMagicBig, kBigMagicLen);
    u8* data = image.get() + ORXDB_LIST_HEADER;
    if (list == ORXDB_LIST_SERVICES) ORXDB_UpdateOrvexDBInFlash(data);
    else ORXDB_UpdateOrvexBATInfoInFlash(data);
    // Calculated over the copy in the image, not over the live table, which may change once the
    // store's lock is released. The data must therefore be filled in first.
    memcpy(image.get() + kBigMagicLen, ORXDB_CalculateDbCrc(image.get() + ORXDB_LIST_HEADER, layout.dataSize),
           ORXDB_DIGEST_SIZE);
    // Each sector is erased, written and verified before the next is touched. If this stops
    // halfway, new and old sectors are mixed; the digest in the header covers the data of all of
    // them, so a load detects the mixture.
    for (u32 sector = 0; sector < ORXDB_BIG_LIST_SIZE; sector += ORXDB_FLASH_SECTOR) {
        int rc = EraseWriteVerify(layout.offset + sector, ORXDB_FLASH_SECTOR, image.get() + sector, ORXDB_FLASH_SECTOR);
        if (rc != 0) return rc;
    }
    return ORX_OK;
}

// Lists 1 and 2: the sector is read first (a failing flash ends the save before anything
// is erased), then the image of slot 1 is written over the erased sector.
int SaveSlotList(u32 offset, const char* magic, u32 imageSize, u32 dataSize, u32 digestOffset,
                 void (*fillData)(u8* data)) {
    Buffer sector = NewBuffer(ORXDB_FLASH_SECTOR);
    Buffer image = NewBuffer(imageSize);
    if (!sector || !image) return ORX_NO_SLOT;
    int rc = ORXDB_FlashSectorRead(gi4AdbHandle, offset, ORXDB_FLASH_SECTOR, sector.get());
    if (rc != 0) return rc;
    memcpy(image.get(), magic, kSmallMagicLen);
    // A load turns this mask back into a slot number, so it has to select slot 1, where the data
    // is placed next.
    WriteLe32(image.get() + kMaskOffset, ORXDB_SLOT_MASK_WRITTEN);
    fillData(image.get() + kSlotDataOffset);
    // Covers only the `dataSize` bytes of data; the reserved bytes between data and digest are not
    // part of it. `digestOffset` counts from the start of the image, not from the data.
    memcpy(image.get() + digestOffset, ORXDB_CalculateDbCrc(image.get() + kSlotDataOffset, dataSize),
           ORXDB_DIGEST_SIZE);
    return EraseWriteVerify(offset, ORXDB_FLASH_SECTOR, image.get(), imageSize);
}

// TakeControlData reads the same order back: the counts first, the audio selections at
// kUserDBSize. Change both together.
void FillControlData(u8* data) {
    ORXDB_UpdateOrvexDBCntrlInfoInFlash(data);
    ORXDB_UpdateOrvexDBAudioInfoInFlash(data + kUserDBSize);
}

void FillUserData(u8* data) {
    ORXDB_UpdateOrvexDBUserInfoInFlash(data);
    // The timer table starts at ORXAPP_UBI_SIZE, while the copy before it takes its length from
    // ORXAPP_GetUserboxInfoSize. That length must not exceed ORXAPP_UBI_SIZE, or the timers
    // overwrite its tail.
    ORXDB_UpdateOrvexWkuptmrInfoInFlash(data + ORXAPP_UBI_SIZE);
}

int SaveList(u32 list) {
    switch (list) {
    case ORXDB_LIST_SERVICES:
    case ORXDB_LIST_BOUQUETS:
        return SaveBigList(list);
    case ORXDB_LIST_CONTROL:
        // FillControlData drops the results of its copies. Without this check a missing table
        // would be saved as zeros under a valid digest.
        if (!gpstUserDBInfoStruct || !ORXDB_GetAudioSelectionTable()) return ORX_BAD_PARAM;
        return SaveSlotList(ORXDB_LIST1_OFFSET, kMagicCntrl, ORXDB_LIST1_SIZE, ORXDB_LIST1_DATA,
                            kSlotDataOffset + kList1DigestAfter, FillControlData);
    case ORXDB_LIST_USER:
        return SaveSlotList(ORXDB_LIST2_OFFSET, kMagicUser, ORXDB_LIST2_SIZE, ORXDB_LIST2_DATA,
                            kSlotDataOffset + kList2DigestAfter, FillUserData);
    default:
        return ORX_OK;
    }
}

// Reads a list's bytes from flash into a new buffer; the flash result or 3 in *rc.
Buffer ReadListImage(u32 offset, u32 size, int* rc) {
    // On a flash error the buffer is still returned, so callers have to test `*rc` and not the
    // pointer.
    Buffer image = NewBuffer(size);
    if (!image) {
        *rc = ORX_NO_SLOT;
        return image;
    }
    *rc = ORXDB_FlashSectorRead(gi4AdbHandle, offset, size, image.get());
    return image;
}

int ReadServicesList() {
    int rc = ORX_OK;
    Buffer image = ReadListImage(ORXDB_LIST0_OFFSET, ORXDB_BIG_LIST_SIZE, &rc);
    u32 data = 0;
    // Each step runs only if the one before succeeded, so a missing buffer or a failed read goes
    // straight to the common error path.
    if (rc == ORX_OK) rc = ORXDBFLASH_LocateListData(ORXDB_LIST_SERVICES, image.get(), ORXDB_BIG_LIST_SIZE, &data);
    if (rc == ORX_OK && gpui1TSDPartionArray == nullptr) rc = ORX_BAD_PARAM;
    if (rc != ORX_OK) {
        ORX_TRACE_ERR("list 0 not loaded [%d]\n", rc);
        // An unreadable or damaged list 0 empties the service database instead of keeping records
        // that do not belong to the stored state.
        ORXDBMGF_ResetUserDB();
        return rc;
    }
    ORXDB_ReadOrvexDBInFlash(image.get() + data);
    ORXDB_FillFavInfoToEditInfoStruct();
    return ORX_OK;
}

int ReadBouquetList() {
    int rc = ORX_OK;
    Buffer image = ReadListImage(ORXDB_LIST4_OFFSET, ORXDB_BIG_LIST_SIZE, &rc);
    u32 data = 0;
    if (rc == ORX_OK) rc = ORXDBFLASH_LocateListData(ORXDB_LIST_BOUQUETS, image.get(), ORXDB_BIG_LIST_SIZE, &data);
    if (rc != ORX_OK) {
        ORX_TRACE_ERR("list 4 not loaded [%d]\n", rc);
        ORXDBMGF_ResetBATInfoDB();
        return rc;
    }
    // This copy depends on the bouquet count already in memory, and so on list 1 having been read
    // before.
    ORXDB_ReadOrvexBATInfoInFlash(image.get() + data);
    return ORX_OK;
}

int ReadSlotList(u32 list, u32 offset, void (*takeData)(const u8* data)) {
    int rc = ORX_OK;
    // Reads the whole sector, because the mask may select a slot other than the first.
    Buffer image = ReadListImage(offset, ORXDB_FLASH_SECTOR, &rc);
    if (rc != ORX_OK) return rc;
    u32 data = 0;
    rc = ORXDBFLASH_LocateListData(list, image.get(), ORXDB_FLASH_SECTOR, &data);
    if (rc != ORX_OK) {
        ORX_TRACE_ERR("list %u damaged, wake-up timers cleared\n", (unsigned)list);
        // Only damaged contents clear the timers; a failed flash read returned earlier and left
        // them alone. Damage in list 1 clears them too, but in a full load list 2 follows and,
        // when intact, brings its stored timers back.
        ORXDBAPP_DeleteAllWkTmr();
        return rc;
    }
    takeData(image.get() + data);
    return ORX_OK;
}

void TakeControlData(const u8* data) {
    ORXDB_ReadOrvexDBCntrlInfoInFlash(data);
    ORXDB_ReadOrvexDBAudioInfoInFlash(data + kUserDBSize);
}

void TakeUserData(const u8* data) {
    ORXDB_ReadOrvexDBUserInfoInFlash(data);
    ORXDB_ReadOrvexDBWkuptmrInfoInFlash(data + ORXAPP_UBI_SIZE);
}

// Copies `size` bytes under the store's lock; 2 when either end is missing.
int MoveUnderStoreLock(void* to, const void* from, u32 size) {
    if (!to || !from) return ORX_BAD_PARAM;
    ORXDB_LockStore();
    memcpy(to, from, size);
    ORXDB_UnlockStore();
    return ORX_OK;
}

int ReadList(u32 list) {
    switch (list) {
    case ORXDB_LIST_SERVICES:
        return ReadServicesList();
    case ORXDB_LIST_CONTROL:
        return ReadSlotList(list, ORXDB_LIST1_OFFSET, TakeControlData);
    case ORXDB_LIST_USER:
        return ReadSlotList(list, ORXDB_LIST2_OFFSET, TakeUserData);
    case ORXDB_LIST_BOUQUETS:
        return ReadBouquetList();
    default:
        return ORX_OK;
    }
}

// Lists 1 and 0 are written and digested apart: a power cut between the two leaves counts
// of one scan over records of another. The counts must describe the records: every
// transponder at its own index, the services of each lying in its block, the blocks
// adding up to the service count, and both ends inside the partition.
bool CountsAgreeWithRecords() {
    // Without both tables there is nothing to compare, and the caller must not empty the database
    // for that.
    if (!gpstUserDBInfoStruct || !gpui1TSDPartionArray) return true;
    u32 services = gpstUserDBInfoStruct->ui2StoredServices;
    u32 transponders = gpstUserDBInfoStruct->ui2StoredTransponders;
    if (services + transponders > ORXDB_GetServiceCapacity()) return false;
    u32 start = 0;
    for (u16 t = 0; t < transponders; ++t) {
        ORXDB_TransponderInfo tp;
        if (ORXDB_GetTransponderInfo(0, t, &tp) != ORX_OK || tp.ui2OwnIndex != t) return false;
        // With 2 transponders of 3 and 2 services and a count of 5, transponder 0 owns records 0
        // to 2 and transponder 1 owns 3 and 4. A count of 4 fails at n = 4, before that record is
        // read.
        for (u32 n = start; n < start + tp.ui2StoredServices; ++n) {
            ORXDB_ServiceInfo svc;
            if (n >= services || ORXDB_GetServiceInfo(0, (u16)n, &svc) != ORX_OK || svc.ui2TpIndex != t) return false;
        }
        start += tp.ui2StoredServices;
    }
    // Catches services that belong to no transponder: blocks of 3 and 2 end at 5, so a count of 6
    // is refused.
    return start == services;
}

// Gives 0 while the control structure does not exist, which callers treat as an empty database.
u32 StoredServiceCount() { return gpstUserDBInfoStruct ? gpstUserDBInfoStruct->ui2StoredServices : 0; }

}  // namespace

extern "C" int ORXDBIF_FlashPartitionOpen(void) {
    gi4AdbHandle = ORXDRVIF_FlashPartitionOpen(0, "adb", 0, 0);
    return gi4AdbHandle == ORXDRVIF_NO_PARTITION ? ORX_FAIL : ORX_OK;
}

extern "C" i32 ORXDBIF_GetFlashPartitionHandle(void) { return gi4AdbHandle; }

extern "C" int ORXDB_FlashSectorErase(i32 handle, u32 offset, u32 size) {
    if (offset > ORXDB_ADB_PARTITION_SIZE) return ORX_BAD_PARAM;
    return ORXDRVIF_FlashSectorErase(handle, offset, size) == 0 ? ORX_OK : ORX_FAIL;
}

extern "C" int ORXDB_FlashSectorWrite(i32 handle, u32 offset, u32 size, const u8* data) {
    return ORXDRVIF_FlashSectorWrite(handle, offset, size, data) == 0 ? ORX_OK : ORX_FAIL;
}

extern "C" int ORXDB_FlashSectorRead(i32 handle, u32 offset, u32 size, u8* buffer) {
    if (offset > ORXDB_ADB_PARTITION_SIZE || buffer == nullptr) return ORX_BAD_PARAM;
    return ORXDRVIF_FlashSectorRead(handle, offset, size, buffer) == 0 ? ORX_OK : ORX_FAIL;
}

// Returns the shared buffer, not a copy. Use or copy the digest before the next call, with
// gListLock held.
extern "C" const u8* ORXDB_CalculateDbCrc(const u8* buffer, u32 length) {
    ORXDRVIF_CalculateSha1Crc(buffer, length, gau1Digest);
    return gau1Digest;
}

// Checks an image and reports where its data starts, without copying anything. `*dataOffset` is
// written only on success; a wrong magic, mask, size or digest all give ORXDB_LIST_DAMAGED.
extern "C" int ORXDBFLASH_LocateListData(u32 list, const u8* image, u32 size, u32* dataOffset) {
    if (image == nullptr || dataOffset == nullptr) return ORXDB_LIST_DAMAGED;
    std::lock_guard<std::recursive_mutex> lock(gListLock);   // the shared digest buffer
    if (list == ORXDB_LIST_SERVICES || list == ORXDB_LIST_BOUQUETS) {
        u32 dataSize = BigListOf(list).dataSize;
        if (size < ORXDB_LIST_HEADER + dataSize || memcmp(image, kMagicBig, kBigMagicLen) != 0) return ORXDB_LIST_DAMAGED;
        if (!DigestMatches(image + ORXDB_LIST_HEADER, dataSize, image + kBigMagicLen)) return ORXDB_LIST_DAMAGED;
        *dataOffset = ORXDB_LIST_HEADER;
        return ORX_OK;
    }
    bool control = list == ORXDB_LIST_CONTROL;
    if (!control && list != ORXDB_LIST_USER) return ORXDB_LIST_DAMAGED;
    // The size check also covers the mask read below, which ends at byte 13.
    if (size < kSlotDataOffset || memcmp(image, control ? kMagicCntrl : kMagicUser, kSmallMagicLen) != 0) {
        return ORXDB_LIST_DAMAGED;
    }
    // List 1 has slots 1 to 8, list 2 has slots 1 to 21.
    u32 slot = SlotOfMask(ReadLe32(image + kMaskOffset), control ? 8 : 21);
    if (slot == 0) return ORXDB_LIST_DAMAGED;
    u32 stride = control ? ORXDB_LIST1_SLOT_STRIDE : ORXDB_LIST2_SLOT_STRIDE;
    u32 dataSize = control ? ORXDB_LIST1_DATA : ORXDB_LIST2_DATA;
    // Slots count from 1: slot 1 starts at 13, slot 3 at 13 plus two strides.
    u32 data = kSlotDataOffset + (slot - 1) * stride;
    u32 digest = data + (control ? kList1DigestAfter : kList2DigestAfter);
    // The digest is the last field of a slot, so this one comparison keeps both the data and the
    // digest inside the image. A high slot number in a short image ends here.
    if (digest + ORXDB_DIGEST_SIZE > size) return ORXDB_LIST_DAMAGED;
    if (!DigestMatches(image + data, dataSize, image + digest)) return ORXDB_LIST_DAMAGED;
    *dataOffset = data;
    return ORX_OK;
}

extern "C" int ORXDBFLASHIF_SaveListsInFlash(u32 list) {
    if (list > ORXDB_LIST_BOUQUETS) return ORX_OK;
    std::lock_guard<std::recursive_mutex> lock(gListLock);
    if (list != ORXDB_LIST_ALL) return SaveList(list);
    // The lists are saved independently: a failure is traced and the next list is still tried. The
    // call then returns ORX_OK, so a caller that needs the result of a list must save that list by
    // itself.
    for (u32 each : {ORXDB_LIST_CONTROL, ORXDB_LIST_USER, ORXDB_LIST_SERVICES, ORXDB_LIST_BOUQUETS}) {
        int rc = SaveList(each);
        if (rc != 0) ORX_TRACE_ERR("list %u not saved [%d]\n", (unsigned)each, rc);
    }
    return ORX_OK;
}

extern "C" int ORXDBFLASHIF_ReadListsFromFlash(u32 list) {
    if (list > ORXDB_LIST_BOUQUETS) return ORX_OK;
    std::lock_guard<std::recursive_mutex> lock(gListLock);
    if (list != ORXDB_LIST_ALL) return ReadList(list);
    // List 1 first: lists 0 and 4 are interpreted with the counts it restores.
    ReadList(ORXDB_LIST_CONTROL);
    // Remembered before list 0 is read, because a failure there resets the database and with it
    // the count. Taking over list 1 has already sent ORXDBIF_SLOT_HAS_SERVICES for a count above
    // 0.
    bool toldServices = StoredServiceCount() != 0;
    for (u32 each : {ORXDB_LIST_USER, ORXDB_LIST_SERVICES, ORXDB_LIST_BOUQUETS}) ReadList(each);
    // Possible only now, when both the counts of list 1 and the records of list 0 are in memory.
    if (!CountsAgreeWithRecords()) {
        ORX_TRACE_ERR("list 1 counts disagree with the records of list 0: service database emptied\n");
        ORXDBMGF_ResetUserDB();
    }
    // List 1 announced services that a damaged list 0 took away: the last word is "none".
    if (toldServices && StoredServiceCount() == 0) ORXDBIF_EventNotify(ORXDBIF_SLOT_DATABASE_EMPTY);
    return ORX_OK;
}

// A bench check of the partition's first five sectors: zeros written and read back in each.
// It destroys lists 0, 1 and 2.
extern "C" int ORXDBIF_FlashTest(void) {
    std::lock_guard<std::recursive_mutex> lock(gListLock);
    Buffer zeros = NewBuffer(ORXDB_FLASH_SECTOR);
    Buffer back = NewBuffer(ORXDB_FLASH_SECTOR);
    if (!zeros || !back) return ORX_FAIL;
    // The bound is inclusive, so the sector at ORXDB_LIST2_OFFSET is overwritten as well.
    for (u32 sector = 0; sector <= ORXDB_LIST2_OFFSET; sector += ORXDB_FLASH_SECTOR) {
        ORXDB_FlashSectorErase(gi4AdbHandle, sector, ORXDB_FLASH_SECTOR);
        ORXDB_FlashSectorWrite(gi4AdbHandle, sector, ORXDB_FLASH_SECTOR, zeros.get());
        ORXDB_FlashSectorRead(gi4AdbHandle, sector, ORXDB_FLASH_SECTOR, back.get());
        if (memcmp(back.get(), zeros.get(), ORXDB_FLASH_SECTOR) != 0) {
            ORX_TRACE_ERR("flash test: sector 0x%x reads back different\n", (unsigned)sector);
        }
    }
    return ORX_FAIL;
}

extern "C" int ORXDBIF_SaveTSDInfoInNvm(void) { return ORXDBFLASHIF_SaveListsInFlash(ORXDB_LIST_SERVICES); }
extern "C" int ORXDBIF_SaveDBCntrlInfoInNvm(void) { return ORXDBFLASHIF_SaveListsInFlash(ORXDB_LIST_CONTROL); }
extern "C" int ORXDBIF_SaveDBUserInfoInNvm(void) { return ORXDBFLASHIF_SaveListsInFlash(ORXDB_LIST_USER); }
extern "C" int ORXDBIF_SaveBATInfoInNvm(void) { return ORXDBFLASHIF_SaveListsInFlash(ORXDB_LIST_BOUQUETS); }
extern "C" int ORXDBIF_SaveDBInNvm(void) { return ORXDBFLASHIF_SaveListsInFlash(ORXDB_LIST_ALL); }
// Returns ORX_OK even when lists were damaged; the outcome shows in the traces and the slot
// notifications.
extern "C" int ORXDBIF_LoadDBFromNvm(void) { return ORXDBFLASHIF_ReadListsFromFlash(ORXDB_LIST_ALL); }

extern "C" {

// This and the sizes below count the data alone, without magic, mask or digest. A buffer passed to
// the matching copy function must hold at least that many bytes.
u32 ORXDB_FlashReadOrvexDBSize(void) { return ORXDB_RECORD_SIZE * ORXDB_SERVICE_CAPACITY; }
u32 ORXDB_FlashReadOrvexDbCntrlInfoSize(void) { return kUserDBSize; }
u32 ORXDB_ReadOrvexDBAudioInfoSize(void) { return kAudioSize; }
u32 ORXDB_FlashReadOrvexUserInfoSize(void) { return ORXAPP_GetUserboxInfoSize(); }
u32 ORXDB_FlashReadOrvexBATInfoSize(void) { return ORXDB_BAT_PARTITION_SIZE; }

// In this group the Update functions copy live memory into the caller's buffer and the Read
// functions copy the buffer into live memory. None of them accesses the flash itself.
int ORXDB_UpdateOrvexDBInFlash(u8* buffer) {
    return MoveUnderStoreLock(buffer, gpui1TSDPartionArray, ORXDB_FlashReadOrvexDBSize());
}

int ORXDB_ReadOrvexDBInFlash(const u8* buffer) {
    return MoveUnderStoreLock(gpui1TSDPartionArray, buffer, ORXDB_FlashReadOrvexDBSize());
}

int ORXDB_UpdateOrvexDBCntrlInfoInFlash(u8* buffer) {
    if (!gpui1TSDPartionArray) return ORX_BAD_PARAM;
    return MoveUnderStoreLock(buffer, gpstUserDBInfoStruct, kUserDBSize);
}

int ORXDB_ReadOrvexDBCntrlInfoInFlash(const u8* buffer) {
    int rc = MoveUnderStoreLock(gpstUserDBInfoStruct, buffer, kUserDBSize);
    // The transponder index follows the restored count and is set only after a successful copy,
    // which also proves that the structure exists.
    if (rc == ORX_OK) ORXDB_SetTranspondIndex(gpstUserDBInfoStruct->ui2StoredTransponders);
    // Sent in every case: a failed copy is reported as an empty database, just like a count of 0.
    ORXDBIF_EventNotify(StoredServiceCount() != 0 && rc == ORX_OK ? ORXDBIF_SLOT_HAS_SERVICES
                                                                  : ORXDBIF_SLOT_DATABASE_EMPTY);
    return rc;
}

int ORXDB_UpdateOrvexDBAudioInfoInFlash(u8* buffer) {
    if (!gpui1TSDPartionArray) return ORX_BAD_PARAM;
    return MoveUnderStoreLock(buffer, ORXDB_GetAudioSelectionTable(), kAudioSize);
}

int ORXDB_ReadOrvexDBAudioInfoInFlash(const u8* buffer) {
    return MoveUnderStoreLock(ORXDB_GetAudioSelectionTable(), buffer, kAudioSize);
}

int ORXDB_UpdateOrvexDBUserInfoInFlash(u8* buffer) {
    if (!buffer) return ORX_BAD_PARAM;
    memcpy(buffer, ORXAPP_GetUserboxInfo(), ORXDB_FlashReadOrvexUserInfoSize());
    return ORX_OK;
}

int ORXDB_ReadOrvexDBUserInfoInFlash(const u8* buffer) {
    if (!buffer) return ORX_BAD_PARAM;
    memcpy(ORXAPP_GetUserboxInfo(), buffer, ORXDB_FlashReadOrvexUserInfoSize());
    return ORX_OK;
}

int ORXDB_UpdateOrvexBATInfoInFlash(u8* buffer) {
    return MoveUnderStoreLock(buffer, gpui1BATDataPartionArray, ORXDB_BAT_PARTITION_SIZE);
}

// Bouquet records are taken only when the state read before counts some.
int ORXDB_ReadOrvexBATInfoInFlash(const u8* buffer) {
    if (!buffer || !gpui1BATDataPartionArray) return ORX_BAD_PARAM;
    // No stored bouquets is a normal state, not an error: the call succeeds and leaves the memory
    // unchanged.
    if (ORXDB_GetNoOfBatPresentInDB() == 0) return ORX_OK;
    return MoveUnderStoreLock(gpui1BATDataPartionArray, buffer, ORXDB_BAT_PARTITION_SIZE);
}

// The buffer must have room for ORXWKTMR_TABLE_SIZE bytes, the share list 2 reserves for the
// timers.
int ORXDB_UpdateOrvexWkuptmrInfoInFlash(u8* buffer) {
    if (buffer == nullptr) return ORX_BAD_PARAM;
    ORXDBAPP_CopyTimerTableOut(buffer);
    return ORX_OK;
}

int ORXDB_ReadOrvexDBWkuptmrInfoInFlash(const u8* buffer) {
    if (buffer == nullptr) return ORX_BAD_PARAM;
    ORXDBAPP_CopyTimerTableIn(buffer);
    return ORX_OK;
}

}  // extern "C"
