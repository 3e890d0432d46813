// Memory partitions (first-fit heaps over a caller's area, with checked block headers) and
// the module pools carved at start-up from the one main pool.
#ifndef ORX_PLATFORM_OS_MEMORY_H
#define ORX_PLATFORM_OS_MEMORY_H

#include "platform/os/os_types.h"

struct ORXOS_Semaphore;
struct ORXOS_Partition;

// Every block starts with this header. Allocated: {ORXOS_BLOCK_MAGIC, block size};
// free: {next free block, block size}. A block's size counts its header.
struct ORXOS_BlockHdr {
    uintptr_t link;
    uintptr_t size;
};
ORX_ASSERT_SIZE32(ORXOS_BlockHdr, 8);

#define ORXOS_BLOCK_MAGIC ((uintptr_t)0x80000001u)
// Blocks are multiples of the header size (8 bytes on the box).
#define ORXOS_BLOCK_GRAIN ((uintptr_t)sizeof(ORXOS_BlockHdr))

// Operations of a partition, in the order delete, allocate, free, reallocate.
struct ORXOS_PartitionClass {
    int (*pfDelete)(ORXOS_Partition* ptn);
    void* (*pfAlloc)(ORXOS_Partition* ptn, i32 size);
    int (*pfFree)(ORXOS_Partition* ptn, void* block);
    void* (*pfRealloc)(ORXOS_Partition* ptn, void* block, i32 size);
};

// The partition header lies at the start of the partition's area; the heap follows it.
struct ORXOS_Partition {
    const ORXOS_PartitionClass* pstClass;
    ORXOS_Partition* pstNext;        // link in PartitionList
    ORXOS_Semaphore* pstGuard;       // own guard once the kernel runs
    u8* pu1HeapBase;
    uintptr_t ui4HeapSize;           // multiple of ORXOS_BLOCK_GRAIN
    u8* pu1HeapEnd;
    ORXOS_BlockHdr* pstFreeHead;     // points at the sentinel
    ORXOS_BlockHdr* pstLowestFree;   // last block of the descending free list, or the sentinel
    ORXOS_BlockHdr stSentinel;       // {highest free block, 0}
};
ORX_ASSERT_SIZE32(ORXOS_Partition, 40);

struct ORXOS_PartitionStatus {
    u16 ui2Valid;     // 1, or 0 when the check found a fault
    u16 ui2Kind;      // 2: heap partition
    u32 ui4Total;     // heap size
    u32 ui4Free;      // free blocks' sizes less their headers
    u32 ui4LargestFree;
    u32 ui4Used;      // allocated blocks plus the headers of free blocks
};

enum ORXCOM_ModuleId {
    ORXCOM_MODULE_DB = 0,         // database and section parser
    ORXCOM_MODULE_EPG = 1,
    ORXCOM_MODULE_DMXMGR = 4,     // demux manager
    ORXCOM_MODULE_OSD = 5,        // on-screen display
    ORXCOM_MODULE_RECIDX = 7,     // recording index and icons
    ORXCOM_MODULE_APPL = 9,       // application
    ORXCOM_MODULE_BAT = 12,       // bouquet table
    ORXCOM_MODULE_TSDB = 13,      // transport-stream database
    ORXCOM_MODULE_MAIN = 14,      // the main pool the others are carved from
    ORXCOM_MODULE_COUNT = 15
};

#ifdef __cplusplus
extern "C" {
#endif

// Partitions. Allocation, free and reallocation take the partition's guard once the kernel runs.
// A partition is listed once however often it is made over the same area. Deletion takes the
// partition's guard, unlists it and leaves the class that raises the delete handler.
ORXOS_Partition* ORXOS_CreatePartition(void* area, uintptr_t size);
// The same heap laid over the area with class partition_class_heap_init; null as for creation.
// No caller in this configuration.
ORXOS_Partition* ORX_MemHalPartitionInitHeapGeneric(void* area, uintptr_t size);
// The deletes of the two heap classes (slot 0): guard taken, unlisted, class set deleted; 0.
int ORX_MemHalPartitionUnCreateGeneric(ORXOS_Partition* ptn);
int ORX_MemHalPartitionUnInitGeneric(ORXOS_Partition* ptn);
extern const ORXOS_PartitionClass partition_class_heap_create;
extern const ORXOS_PartitionClass partition_class_heap_init;
int ORXOS_DeletePartition(ORXOS_Partition* ptn);
void* ORXOS_MemAlloc(ORXOS_Partition* ptn, i32 size);
void ORXOS_MemDeAlloc(ORXOS_Partition* ptn, void* block);   // foreign or freed blocks ignored
void* ORXOS_MemReAlloc(ORXOS_Partition* ptn, void* block, i32 size);
int ORXOS_GetPartitionStatus(ORXOS_Partition* ptn, ORXOS_PartitionStatus* status);
uintptr_t ORXOS_GetPartitionBase(ORXOS_Partition* ptn);
uintptr_t ORXOS_GetPartitionTop(ORXOS_Partition* ptn);
u32 ORXOS_GetPartitionOffset(void);   // bytes of header before the heap (40 on the box)

// The kernel partition: every kernel object (task blocks, queues, locks, list nodes, timers).
void* ORXOSIF_MemAlloc(u32 size);
void ORXOSIF_MemFree(void* block);
ORXOS_Partition* ORXOS_GetKernelPartition(void);
#define ORXOS_KERNEL_PARTITION_SIZE 153600u

// Called by the kernel start: the kernel partition over its static area, then the guards.
int ORX_HalPartitionCreateKernel(void);
int ORX_HalPartitionInitialize(void);

// Prints the kernel partition's status line (label "KERN").
void ORXOS_PrintKernStatus(void);

// Module pools, addressed by ORXCOM_ModuleId.
int ORXCOM_InitPartitionSize(void* buffer, u32 size, u32 id);
void* ORXCOM_MemAlloc(u32 id, u32 size);
void ORXCOM_DeAlloc(u32 id, void* block);
void* ORXCOM_MemRealloc(u32 id, void* block, u32 size);
void ORXCOM_DeletePartition(u32 id);
int ORXCOM_GetModulePtnStatus(u32 id, ORXOS_PartitionStatus* status);
u32 ORXCOM_GetModuleLiveBlocks(u32 id);
void ORXCOM_PrintTSDBModulePtnStatus(const char* file, int line);
// No caller: the first queries every pool's status and prints nothing, the second does nothing.
void ORXCOM_PrintAllModulePtn1Status(void);
void ORXCOM_PrintAllModulePtnStatus(void);

// Every operation on a deleted partition or queue raises the delete handler with its three
// words and answers -1 (or null). No caller installs one in this configuration; any task.
typedef void (*ORX_MemHalDeleteHandler)(uintptr_t a, uintptr_t b, uintptr_t c);
void ORX_MemHalDeleteHandlerInstall(ORX_MemHalDeleteHandler handler);
void ORX_MemHalDeleteHandlerUnInstall(void);
int ORX_MemHalDeleteHandlerRaise(uintptr_t a, uintptr_t b, uintptr_t c);
// Moves *address up to the next multiple of 4 and shrinks *size to match, rounded down to a
// multiple of 4. No caller.
void ORX_MemHalTask_Align(uintptr_t* address, uintptr_t* size);
// Blocks a module pool has handed out (allocations and reallocations of no block) and not
// had back (frees of its own blocks; foreign or freed blocks do not count). Any task.
i32 ORXCOM_GetLiveBlocks(u32 id);
// "pool0=N pool1=N ..." for every module pool that exists, in id order, into text (at most
// size bytes with its zero); 0, or 1 when it does not fit. The control socket's pools request
// reads it through the host-hook seam. Any task.
int ORXCOM_FormatPoolsLine(char* text, size_t size);

#ifdef __cplusplus
}
#endif

#endif
