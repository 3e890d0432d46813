// The simulated raw flash: the chip vendor's flash calls the system makes, plus the controls
// that tests use to inject faults and observe what was done. Each partition is one file
// "/flash/<name>" under the box root, erased (all 0xFF) when first created, so it keeps its
// contents across restarts of the box. NOR semantics: erase sets whole 128 KiB blocks to
// 0xFF, a write can only clear bits (it ANDs the data into what is there).
#ifndef ORX_PLATFORM_CHIPSIM_HI_FLASH_H
#define ORX_PLATFORM_CHIPSIM_HI_FLASH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HI_FLASH_BLOCK_SIZE 0x20000u
#define HI_FLASH_TYPE_NOR 0u

// Geometry of an opened partition, as HI_Flash_GetInfo reports it.
typedef struct {
    uint64_t ui8TotalSize;    // the whole flash device
    uint64_t ui8PartSize;     // this partition
    uint32_t ui4BlockSize;    // erase block
    uint32_t ui4PageSize;
    uint64_t ui8OpenAddr;     // start of the partition in the device
    uint64_t ui8OpenLength;   // bytes this handle may reach
    uint32_t ui4FlashType;
} HI_Flash_PartInfo;

// Vendor calls. Handles are small positive numbers; 0 and -1 are never handles.
// Every call may come from any thread; each is atomic with respect to the others.
int32_t HI_Flash_OpenByName(const char* name);               // handle, or -1
int32_t HI_Flash_Close(int32_t handle);                      // 0, or -1
// Bytes read or written, or -1 (bad handle, range past the end, injected fault). A range
// that does not fit is refused whole; a failed read leaves the buffer as it was.
int32_t HI_Flash_Read(int32_t handle, uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t flags);
int32_t HI_Flash_Write(int32_t handle, uint64_t offset, const uint8_t* buffer, uint32_t length, uint32_t flags);
// Erases whole blocks: offset and length must be multiples of the block size. Bytes erased or -1.
int64_t HI_Flash_Erase(int32_t handle, uint64_t offset, uint64_t length);
int32_t HI_Flash_GetInfo(int32_t handle, HI_Flash_PartInfo* info);

// ---- Simulation controls (tests and tools) ----
enum ORXSIM_FlashOp {
    ORXSIM_FLASH_OPEN = 0,
    ORXSIM_FLASH_READ,
    ORXSIM_FLASH_WRITE,
    ORXSIM_FLASH_ERASE,
    ORXSIM_FLASH_OP_COUNT
};
#define ORXSIM_FLASH_ALWAYS 0xFFFFFFFFu

// After `skip` more successful calls of `op` on partition `name`, the next `failCount`
// calls fail (ORXSIM_FLASH_ALWAYS: every one). A failing write first programs its first
// `partialBytes` bytes (a write cut half way); a failing erase first erases its first
// block when `partialBytes` is not 0. A failing open makes the partition missing.
void ORXSIM_FlashInjectFault(const char* name, int op, uint32_t skip, uint32_t failCount, uint32_t partialBytes);
// After `skip` more successful writes on partition `name`, the next `count` writes report
// success but store their first byte with its lowest bit cleared: a worn cell that takes
// other bits, which only a read-back finds.
void ORXSIM_FlashInjectSilentCorruption(const char* name, uint32_t skip, uint32_t count);
// Clears every injected fault and every counter; open handles stay open.
void ORXSIM_FlashReset(void);
// Calls of `op` on `name` since the last reset, failed ones included.
uint32_t ORXSIM_FlashOpCount(const char* name, int op);
// Writes that had to set a bit (a write over bytes that were not erased); NOR flash cannot
// do that, so each is a caller's fault.
uint32_t ORXSIM_FlashUnerasedWrites(const char* name);
// Size of a partition of the simulated flash, 0 for a name it does not have.
uint64_t ORXSIM_FlashPartitionSize(const char* name);

#ifdef __cplusplus
}
#endif

#endif
