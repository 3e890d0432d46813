// First-fit partitions with checked block headers, and the module pools.
//
// A partition's free list is circular and kept in descending address order:
// sentinel -> highest free block -> ... -> lowest free block -> sentinel. Adjacent free
// blocks are always merged. Allocation takes from the top of the first block that fits.
#include "platform/os/memory.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "platform/os/sync.h"
#include "platform/os/task.h"

namespace {

// Turns memory areas into heaps, each with its control record at the front of its own area, and
// builds the numbered module pools on top. Start-up has a fixed order: the kernel partition first,
// then the semaphores allocated from it, then the main pool, then the module pools carved out of
// the main pool. An allocation or free takes the partition's guard, goes through its class table
// and gives the guard back. Deleting a partition swaps that table for one that only calls the
// delete handler, so a late call does not touch the heap.
bool gbKernelRunning = false;   // partition locking starts with the kernel
ORXOS_Partition* gpstPartitionList = nullptr;
ORXOS_Semaphore* gpstPartitionListSem = nullptr;
alignas(16) u8 ai1gKernelPartion[ORXOS_KERNEL_PARTITION_SIZE];
ORXOS_Partition* gpstKernelPtn = nullptr;

// Both members are set together and cleared together; an entry with either one set counts as in
// use.
struct ModuleEntry {
    void* pvArea;
    ORXOS_Partition* pstPtn;
};
ModuleEntry agstModule[ORXCOM_MODULE_COUNT];
ORXOS_Partition* gptnMain = nullptr;
// Blocks handed out by each module pool and not yet freed (the leak tests read them).
std::atomic<i32> ai4gLiveBlocks[ORXCOM_MODULE_COUNT];

constexpr uintptr_t kGrain = ORXOS_BLOCK_GRAIN;
constexpr uintptr_t kMinSplit = 2 * kGrain;   // a remainder below this is handed out whole

// The alignment must be a power of two, because the mask relies on it: rounding 20 up to 16 gives
// 32, rounding it down gives 16.
uintptr_t RoundUp(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }
uintptr_t RoundDown(uintptr_t v, uintptr_t a) { return v & ~(a - 1); }

u32 ORX_HalGetPartitionOffset() { return (u32)RoundUp(sizeof(ORXOS_Partition), kGrain); }

// One grain for the header plus the payload in whole grains, so even a one-byte request takes two
// grains.
uintptr_t BlockSizeFor(i32 n) { return kGrain + RoundUp((uintptr_t)n, kGrain); }

u8* BlockEnd(ORXOS_BlockHdr* b) { return (u8*)b + b->size; }
// The link word has two meanings: the next free block while a block is free, ORXOS_BLOCK_MAGIC
// while it is allocated.
ORXOS_BlockHdr* NextFree(ORXOS_BlockHdr* b) { return (ORXOS_BlockHdr*)b->link; }
void SetNextFree(ORXOS_BlockHdr* b, ORXOS_BlockHdr* next) { b->link = (uintptr_t)next; }
ORXOS_BlockHdr* HeaderOf(void* block) { return (ORXOS_BlockHdr*)((u8*)block - sizeof(ORXOS_BlockHdr)); }
void* PayloadOf(ORXOS_BlockHdr* b) { return (u8*)b + sizeof(ORXOS_BlockHdr); }

// A block may be freed only when its header is one we wrote and lies inside the heap.
bool IsAllocatedBlock(ORXOS_Partition* p, void* block) {
    if (!block || ((uintptr_t)block % alignof(ORXOS_BlockHdr))) return false;
    u8* hdr = (u8*)block - sizeof(ORXOS_BlockHdr);
    // Position is checked before the header is read, so a pointer from elsewhere is refused
    // without reading memory outside the heap.
    if (hdr < p->pu1HeapBase || hdr + sizeof(ORXOS_BlockHdr) > p->pu1HeapEnd) return false;
    ORXOS_BlockHdr* b = (ORXOS_BlockHdr*)hdr;
    if (b->link != ORXOS_BLOCK_MAGIC || (b->size % kGrain) || b->size < kGrain) return false;
    return BlockEnd(b) <= p->pu1HeapEnd;
}

// Does nothing before the kernel runs or while the partition has no guard. The heap functions
// below call one another directly, not through the locking entries, because their caller already
// holds the guard.
void Lock(ORXOS_Partition* p) {
    if (gbKernelRunning && p->pstGuard) ORXOS_IntSemaphorewait(p->pstGuard);
}
void Unlock(ORXOS_Partition* p) {
    if (gbKernelRunning && p->pstGuard) ORXOS_SemaphoreSignal(p->pstGuard);
}

// Frees a block of a partition; false when it was no allocated block of it (ignored).
bool FreeIfAllocated(ORXOS_Partition* p, void* block) {
    // Check and free happen under one lock, so of two tasks freeing the same block only one gets
    // true and the live count drops once.
    Lock(p);
    const bool allocated = IsAllocatedBlock(p, block);
    if (allocated) p->pstClass->pfFree(p, block);
    Unlock(p);
    return allocated;
}

void UnlinkFree(ORXOS_Partition* p, ORXOS_BlockHdr* prev, ORXOS_BlockHdr* b) {
    SetNextFree(prev, NextFree(b));
    // When the last free block leaves the list, prev is the sentinel, which then stands as the
    // lowest.
    if (p->pstLowestFree == b) p->pstLowestFree = prev;
}

void* ORX_MemHalallocate(ORXOS_Partition* p, i32 n) {
    // Also catches unsigned sizes of 2 GB and more, which turn negative when the callers cast
    // them.
    if (n <= 0) return nullptr;
    uintptr_t need = BlockSizeFor(n);
    ORXOS_BlockHdr* prev = &p->stSentinel;
    for (ORXOS_BlockHdr* b = NextFree(prev); b != &p->stSentinel; prev = b, b = NextFree(b)) {
        if (b->size < need) continue;
        ORXOS_BlockHdr* out;
        // In grains: a free block of 10 with a need of 3 shrinks to 7 and the new block is the 3
        // above it. With a need of 9 only 1 would remain, too little for a header and a payload,
        // so all 10 are handed out.
        if (b->size - need >= kMinSplit) {
            b->size -= need;   // the free block keeps its place; the new block is its top
            // Relies on the size having just been reduced: the end of the shrunken free block is
            // where the new one starts.
            out = (ORXOS_BlockHdr*)BlockEnd(b);
            out->size = need;
        } else {
            UnlinkFree(p, prev, b);
            out = b;
        }
        out->link = ORXOS_BLOCK_MAGIC;
        return PayloadOf(out);
    }
    return nullptr;
}

// Puts a block (not yet in the list) back, merging with its neighbours.
void InsertFree(ORXOS_Partition* p, ORXOS_BlockHdr* b) {
    // The list is singly linked, so the block before `upper` is remembered in case `upper` is
    // merged away.
    ORXOS_BlockHdr* beforeUpper = nullptr;
    ORXOS_BlockHdr* upper = &p->stSentinel;
    // Stops with `upper` as the nearest free block above b and `lower` as the nearest below;
    // either may be the sentinel.
    while (NextFree(upper) != &p->stSentinel && NextFree(upper) > b) {
        beforeUpper = upper;
        upper = NextFree(upper);
    }
    ORXOS_BlockHdr* lower = NextFree(upper);
    ORXOS_BlockHdr* merged;
    // The lower neighbour absorbs b and keeps its place in the list. Example: free blocks at 0x100
    // and 0x180, each 0x40 long, and b at 0x140 of the same length. The lower one grows to 0x80,
    // now touches 0x180, and the step below makes it 0xC0.
    if (lower != &p->stSentinel && BlockEnd(lower) == (u8*)b) {
        lower->size += b->size;
        // Wipes the magic of the absorbed header, so that a second free of the same pointer is not
        // taken for an allocated block.
        b->link = 0;
        merged = lower;
    } else {
        SetNextFree(b, lower);
        SetNextFree(upper, b);
        if (lower == &p->stSentinel) p->pstLowestFree = b;
        merged = b;
    }
    // `upper` precedes `merged` in the list; when they touch, the merged block takes its place.
    if (upper != &p->stSentinel && BlockEnd(merged) == (u8*)upper) {
        merged->size += upper->size;
        // beforeUpper is set here because `upper` is not the sentinel. The lowest-free pointer
        // needs no change: `merged` lies below `upper`, so `upper` was not the lowest any more.
        SetNextFree(beforeUpper, merged);
        upper->link = 0;
    }
}

// Answers 0 for a refused pointer too; callers that need to know use FreeIfAllocated.
int ORX_MemHalDeallocate(ORXOS_Partition* p, void* block) {
    if (!IsAllocatedBlock(p, block)) return 0;
    InsertFree(p, HeaderOf(block));
    return 0;
}

// Cuts the tail of an allocated block beyond `keep` bytes off and frees it, when large enough.
void TrimBlock(ORXOS_Partition* p, ORXOS_BlockHdr* b, uintptr_t keep) {
    // The subtraction is unsigned, so callers make sure that `keep` is no larger than the block.
    if (b->size - keep < kMinSplit) return;
    ORXOS_BlockHdr* tail = (ORXOS_BlockHdr*)((u8*)b + keep);
    tail->size = b->size - keep;
    b->size = keep;
    // The block just below the tail is the allocated one it was cut from, so the tail can only
    // merge upwards.
    InsertFree(p, tail);
}

// A null block makes this an allocation, and a size of zero or less makes it a free. Otherwise it
// tries to stay in place, first by shrinking, then by taking the free block above, and moves the
// data only as a last resort.
void* ORX_MemHalReallocate(ORXOS_Partition* p, void* block, i32 n) {
    if (!block) return ORX_MemHalallocate(p, n);
    if (n <= 0) {
        ORX_MemHalDeallocate(p, block);
        return nullptr;
    }
    if (!IsAllocatedBlock(p, block)) return nullptr;
    ORXOS_BlockHdr* b = HeaderOf(block);
    uintptr_t need = BlockSizeFor(n);
    if (b->size >= need) {
        TrimBlock(p, b, need);
        return block;
    }
    ORXOS_BlockHdr* next = (ORXOS_BlockHdr*)BlockEnd(b);
    // The missing magic only suggests that the next block is free; the walk confirms it and also
    // finds the predecessor needed to unlink it.
    if ((u8*)next < p->pu1HeapEnd && next->link != ORXOS_BLOCK_MAGIC) {
        ORXOS_BlockHdr* prev = &p->stSentinel;
        ORXOS_BlockHdr* f = NextFree(prev);
        while (f != &p->stSentinel && f != next) {
            prev = f;
            f = NextFree(f);
        }
        if (f == next && b->size + next->size >= need) {
            UnlinkFree(p, prev, next);
            // In grains: a block of 4 with a free 5 above it and a need of 6 becomes 9, and the 3
            // it does not need go back as a free block.
            b->size += next->size;
            TrimBlock(p, b, need);
            return block;
        }
    }
    void* fresh = ORX_MemHalallocate(p, n);
    // The old block is left untouched, so after a null answer the caller still owns it and its
    // contents.
    if (!fresh) return nullptr;
    // Copies the whole old payload, which fits because the old block was smaller than the one
    // needed.
    memcpy(fresh, block, b->size - sizeof(ORXOS_BlockHdr));
    ORX_MemHalDeallocate(p, block);
    return fresh;
}

void ORX_MemHalPartitionRemove(ORXOS_Partition* p) {
    for (ORXOS_Partition** pp = &gpstPartitionList; *pp; pp = &(*pp)->pstNext) {
        if (*pp == p) {
            *pp = p->pstNext;
            return;
        }
    }
}

std::atomic<ORX_MemHalDeleteHandler> gpfDeleteHandler{nullptr};

// The handler takes three plain words, so pointers are passed as numbers.
uintptr_t Word(const void* p) { return (uintptr_t)p; }
int DeletedDelete(ORXOS_Partition* p) { return ORX_MemHalDeleteHandlerRaise(Word(p), 0, 0); }
void* DeletedAlloc(ORXOS_Partition* p, i32 size) {
    ORX_MemHalDeleteHandlerRaise(Word(p), (uintptr_t)size, 0);
    return nullptr;
}
int DeletedFree(ORXOS_Partition* p, void* block) { return ORX_MemHalDeleteHandlerRaise(Word(p), Word(block), 0); }
void* DeletedRealloc(ORXOS_Partition* p, void* block, i32 size) {
    ORX_MemHalDeleteHandlerRaise(Word(p), Word(block), (uintptr_t)size);
    return nullptr;
}
// Put in place of the heap class on deletion. Each operation calls the installed handler with the
// partition's address and the call's arguments, then answers -1 or null.
const ORXOS_PartitionClass pstDeletedClass = {DeletedDelete, DeletedAlloc, DeletedFree, DeletedRealloc};

// The partition's guard is taken first, so that no allocation is half done when the
// partition goes; the guard is then deleted with the partition, never given back. Both heap
// classes delete this way: neither owns the area it lies over.
int UnlinkPartition(ORXOS_Partition* p) {
    Lock(p);
    // The list semaphore is taken while the partition's guard is held, so no code may wait for a
    // guard while it holds the list semaphore.
    if (gbKernelRunning && gpstPartitionListSem) ORXOS_IntSemaphorewait(gpstPartitionListSem);
    ORX_MemHalPartitionRemove(p);
    if (gbKernelRunning && gpstPartitionListSem) ORXOS_SemaphoreSignal(gpstPartitionListSem);
    ORXOS_Semaphore* guard = p->pstGuard;
    // With no guard left, Lock and Unlock skip this partition, so a late call goes straight to the
    // deleted class.
    p->pstGuard = nullptr;
    p->pstClass = &pstDeletedClass;
    ORXOS_SemaphoreDelete(guard);
    return 0;
}

bool IsListed(const ORXOS_Partition* p) {
    for (const ORXOS_Partition* q = gpstPartitionList; q; q = q->pstNext) {
        if (q == p) return true;
    }
    return false;
}

// The class pointer serves as the type mark, so a deleted partition no longer passes.
bool IsHeapPartition(ORXOS_Partition* p) {
    return p && (p->pstClass == &partition_class_heap_create || p->pstClass == &partition_class_heap_init);
}

// Walks the heap block by block; counts faults and sums usage.
void ORX_MemHalVerifyAllocatedBlocks(ORXOS_Partition* p, ORXOS_PartitionStatus* st) {
    uintptr_t used = 0, freeBytes = 0, largest = 0;
    u32 faults = 0;
    for (u8* cur = p->pu1HeapBase; cur < p->pu1HeapEnd;) {
        ORXOS_BlockHdr* b = (ORXOS_BlockHdr*)cur;
        // The walk finds the next block only through the size, so a bad one ends it. A size of 0
        // would otherwise keep it on the same block for good.
        if (((uintptr_t)cur & 3u) || b->size == 0 || (b->size % kGrain) || BlockEnd(b) > p->pu1HeapEnd) {
            ++faults;
            break;
        }
        if (b->link == ORXOS_BLOCK_MAGIC) {
            used += b->size;
        } else {
            ORXOS_BlockHdr* link = NextFree(b);
            bool inside = (u8*)link >= p->pu1HeapBase && (u8*)link < p->pu1HeapEnd;
            if (!inside && b != p->pstLowestFree && link != &p->stSentinel) ++faults;
            // The header of a free block counts as used, so ui4Free is the sum of the free
            // payloads, and used plus free add up to all blocks walked.
            used += sizeof(ORXOS_BlockHdr);
            uintptr_t payload = b->size - sizeof(ORXOS_BlockHdr);
            freeBytes += payload;
            if (payload > largest) largest = payload;
        }
        cur += b->size;
    }
    st->ui2Valid = (faults == 0 && p->ui4HeapSize >= used + freeBytes) ? 1 : 0;
    st->ui2Kind = 2;
    st->ui4Total = (u32)p->ui4HeapSize;
    st->ui4Free = (u32)freeBytes;
    st->ui4LargestFree = (u32)largest;
    st->ui4Used = (u32)used;
}

void PrintStatus(const char* label, ORXOS_Partition* p, const char* file, int line) {
    ORXOS_PartitionStatus st = {};
    // Prints nothing for a null or deleted partition.
    if (ORXOS_GetPartitionStatus(p, &st) != 0) return;
    TRACE_Print("ptn: %#lx\n", (unsigned long)(uintptr_t)p);
    TRACE_Print("MODULE\tUSED\tFREE\tL.FREE\tSTATUS\tTOTAL\n");
    TRACE_Print("~~~~~~\t~~~~\t~~~~\t~~~~~~\t~~~~~~\t~~~~~\n");
    TRACE_Print("%s\t%u\t%u\t%u\t%s\t%u\n", label, st.ui4Used, st.ui4Free, st.ui4LargestFree,
                st.ui2Valid ? "VALID" : "CORRUPTED", st.ui4Total);
    if (!st.ui2Valid && file) TRACE_Print("######### %s # CORRUPTED # %s :: %d #########\n", label, file, line);
}

// The whole heap as one free block behind the sentinel.
void ORX_MemHalPartitionHeapInit2(ORXOS_Partition* p) {
    ORXOS_BlockHdr* whole = (ORXOS_BlockHdr*)p->pu1HeapBase;
    whole->size = p->ui4HeapSize;
    SetNextFree(whole, &p->stSentinel);
    // Closes the circle: sentinel to block and back to sentinel. An empty list is later recognised
    // by the sentinel pointing to itself.
    SetNextFree(&p->stSentinel, whole);
    p->stSentinel.size = 0;
    p->pstFreeHead = &p->stSentinel;
    p->pstLowestFree = whole;
}

// Enters the partition in PartitionList, with its own guard once the kernel runs. A partition
// made again over the same area is listed once, or the list would loop.
void ORX_MemHalPartitionAdd(ORXOS_Partition* p) {
    if (gbKernelRunning) {
        // Before the kernel runs no semaphore can be made, so the kernel partition passes here
        // without a guard and gets one in ORX_HalPartitionInitialize.
        p->pstGuard = ORXOS_CreateSemaphore(1, 0);
        ORXOS_IntSemaphorewait(gpstPartitionListSem);
    }
    if (!IsListed(p)) {
        p->pstNext = gpstPartitionList;
        gpstPartitionList = p;
    }
    if (gbKernelRunning) ORXOS_SemaphoreSignal(gpstPartitionListSem);
}

ORXOS_Partition* ORX_HalpartitioncreateHeap(void* area, uintptr_t size, const ORXOS_PartitionClass* cls) {
    uintptr_t offset = ORX_HalGetPartitionOffset();
    if (!area || size < offset) return nullptr;
    // The control record sits at the start of the area and the heap begins at the next grain after
    // it. If the grain were 16 and the offset 64, an area of 1000 bytes at 0x1004 would have its
    // base at 0x1050 and 924 bytes up to its end, of which 912 are used.
    u8* base = (u8*)RoundUp((uintptr_t)area + offset, kGrain);
    // Rounding the base up can carry it past the end of a small area; the comparison then gives 0
    // where a plain subtraction would wrap to a huge size.
    uintptr_t heap = (uintptr_t)area + size > (uintptr_t)base ? (uintptr_t)area + size - (uintptr_t)base : 0;
    heap = RoundDown(heap, kGrain);
    // The smallest useful heap is one block with a grain of header and a grain of payload.
    if (heap < 2 * kGrain) return nullptr;
    ORXOS_Partition* p = (ORXOS_Partition*)area;
    memset(p, 0, sizeof(*p));
    p->pstClass = cls;
    p->pu1HeapBase = base;
    p->ui4HeapSize = heap;
    p->pu1HeapEnd = base + heap;
    ORX_MemHalPartitionHeapInit2(p);
    ORX_MemHalPartitionAdd(p);
    return p;
}

int ORX_HalPartitionDelete(ORXOS_Partition* p) { return p->pstClass->pfDelete(p); }

void* ORX_HalMemoryAllocate(ORXOS_Partition* p, i32 size) {
    Lock(p);
    void* b = p->pstClass->pfAlloc(p, size);
    Unlock(p);
    return b;
}

void ORX_HalMemoryDeallocate(ORXOS_Partition* p, void* block) {
    Lock(p);
    p->pstClass->pfFree(p, block);
    Unlock(p);
}

void* ORX_HalMemoryReallocate(ORXOS_Partition* p, void* block, i32 size) {
    Lock(p);
    void* b = p->pstClass->pfRealloc(p, block, size);
    Unlock(p);
    return b;
}

void ORX_MemHalPartitionStatusHeap(ORXOS_Partition* p, ORXOS_PartitionStatus* status) {
    Lock(p);
    ORX_MemHalVerifyAllocatedBlocks(p, status);
    Unlock(p);
}

uintptr_t ORX_HalGetPartitionBase(ORXOS_Partition* p) { return p ? (uintptr_t)p->pu1HeapBase : 0; }
uintptr_t ORX_HalGetPartitionTop(ORXOS_Partition* p) { return p ? (uintptr_t)p->pu1HeapEnd : 0; }

ORXOS_Partition* ModulePtn(u32 id) { return id < ORXCOM_MODULE_COUNT ? agstModule[id].pstPtn : nullptr; }

}  // namespace

extern "C" {

u32 ORXOS_GetPartitionOffset(void) { return ORX_HalGetPartitionOffset(); }

ORXOS_Partition* ORXOS_CreatePartition(void* area, uintptr_t size) {
    return ORX_HalpartitioncreateHeap(area, size, &partition_class_heap_create);
}

ORXOS_Partition* ORX_MemHalPartitionInitHeapGeneric(void* area, uintptr_t size) {
    return ORX_HalpartitioncreateHeap(area, size, &partition_class_heap_init);
}

int ORX_MemHalPartitionUnCreateGeneric(ORXOS_Partition* ptn) { return UnlinkPartition(ptn); }
int ORX_MemHalPartitionUnInitGeneric(ORXOS_Partition* ptn) { return UnlinkPartition(ptn); }

// The two classes differ only in their delete entry; allocating, freeing and reallocating are the
// same code.
const ORXOS_PartitionClass partition_class_heap_create = {ORX_MemHalPartitionUnCreateGeneric, ORX_MemHalallocate, ORX_MemHalDeallocate,
                                                          ORX_MemHalReallocate};
const ORXOS_PartitionClass partition_class_heap_init = {ORX_MemHalPartitionUnInitGeneric, ORX_MemHalallocate, ORX_MemHalDeallocate,
                                                        ORX_MemHalReallocate};

int ORXOS_DeletePartition(ORXOS_Partition* ptn) { return ptn ? ORX_HalPartitionDelete(ptn) : 2; }
void* ORXOS_MemAlloc(ORXOS_Partition* ptn, i32 size) { return ptn ? ORX_HalMemoryAllocate(ptn, size) : nullptr; }

void ORXOS_MemDeAlloc(ORXOS_Partition* ptn, void* block) {
    if (ptn && block) ORX_HalMemoryDeallocate(ptn, block);
}

void* ORXOS_MemReAlloc(ORXOS_Partition* ptn, void* block, i32 size) {
    return ptn ? ORX_HalMemoryReallocate(ptn, block, size) : nullptr;
}

int ORXOS_GetPartitionStatus(ORXOS_Partition* ptn, ORXOS_PartitionStatus* status) {
    if (!IsHeapPartition(ptn) || !status) return -1;
    ORX_MemHalPartitionStatusHeap(ptn, status);
    return 0;
}

uintptr_t ORXOS_GetPartitionBase(ORXOS_Partition* ptn) { return ORX_HalGetPartitionBase(ptn); }
uintptr_t ORXOS_GetPartitionTop(ORXOS_Partition* ptn) { return ORX_HalGetPartitionTop(ptn); }

int ORX_HalPartitionCreateKernel(void) {
    gpstKernelPtn = ORXOS_CreatePartition(ai1gKernelPartion, sizeof(ai1gKernelPartion));
    // From here on ORX_MemHalPartitionAdd waits on the list semaphore, so
    // ORX_HalPartitionInitialize has to run before another partition is created.
    gbKernelRunning = true;
    return gpstKernelPtn ? 0 : 1;
}

int ORX_HalPartitionInitialize(void) {
    // The guards come from the kernel partition, which is unguarded until its own exists.
    if (!gpstPartitionListSem) gpstPartitionListSem = ORXOS_CreateSemaphore(1, 0);
    // The guard is stored only after its own allocation has finished, so that allocation still
    // runs unlocked. Calling the function again creates nothing that already exists.
    if (gpstKernelPtn && !gpstKernelPtn->pstGuard) gpstKernelPtn->pstGuard = ORXOS_CreateSemaphore(1, 0);
    return (gpstPartitionListSem && gpstKernelPtn && gpstKernelPtn->pstGuard) ? 0 : 1;
}

ORXOS_Partition* ORXOS_GetKernelPartition(void) { return gpstKernelPtn; }
void* ORXOSIF_MemAlloc(u32 size) { return ORXOS_MemAlloc(gpstKernelPtn, (i32)size); }
void ORXOSIF_MemFree(void* block) { ORXOS_MemDeAlloc(gpstKernelPtn, block); }
void ORXOS_PrintKernStatus(void) { PrintStatus("KERN", gpstKernelPtn, nullptr, 0); }

int ORXCOM_InitPartitionSize(void* buffer, u32 size, u32 id) {
    if (id > ORXCOM_MODULE_MAIN) return 2;
    if (id == ORXCOM_MODULE_MAIN) {
        if (gptnMain) return 4;
        if (!buffer || size == 0) return 1;
        ORXOS_Partition* p = ORXOS_CreatePartition(buffer, size);
        if (!p) return 1;
        agstModule[id] = {buffer, p};
        gptnMain = p;
        return 0;
    }
    // Module pools live inside the main pool, so ORXCOM_MODULE_MAIN has to be set up first.
    if (!gptnMain) return 2;
    if (agstModule[id].pvArea || agstModule[id].pstPtn) return 4;
    void* area = ORXOS_MemAlloc(gptnMain, (i32)(size + ORXOS_GetPartitionOffset()));
    if (!area) return 3;
    ORXOS_Partition* p = ORXOS_CreatePartition(area, size);
    if (!p) {
        // Returns the area to the main pool, so that a failed set-up leaves the entry empty and
        // can be tried again.
        ORXOS_MemDeAlloc(gptnMain, area);
        return 1;
    }
    agstModule[id] = {area, p};
    return 0;
}

void* ORXCOM_MemAlloc(u32 id, u32 size) {
    ORXOS_Partition* p = ModulePtn(id);
    if (!p || size == 0) return nullptr;
    void* block = ORXOS_MemAlloc(p, (i32)size);
    if (block) ++ai4gLiveBlocks[id];
    return block;
}

void ORXCOM_DeAlloc(u32 id, void* block) {
    ORXOS_Partition* p = ModulePtn(id);
    // The count drops only when a block was really freed, so a repeated or foreign pointer does
    // not disturb it.
    if (p && block && FreeIfAllocated(p, block)) --ai4gLiveBlocks[id];
}

void* ORXCOM_MemRealloc(u32 id, void* block, u32 size) {
    ORXOS_Partition* p = ModulePtn(id);
    // Size 0 is refused here and does not free the block, unlike a zero size given to
    // ORXOS_MemReAlloc.
    if (!p || size == 0) return nullptr;
    void* moved = ORXOS_MemReAlloc(p, block, (i32)size);
    // Only a reallocation of no block hands out a new one; a moved block stays one block.
    if (moved && !block) ++ai4gLiveBlocks[id];
    return moved;
}

i32 ORXCOM_GetLiveBlocks(u32 id) { return id < ORXCOM_MODULE_COUNT ? ai4gLiveBlocks[id].load() : 0; }

int ORXCOM_FormatPoolsLine(char* text, size_t size) {
    if (!text || size == 0) return 1;
    size_t used = 0;
    text[0] = '\0';
    for (u32 id = 0; id < ORXCOM_MODULE_MAIN; ++id) {
        if (!ModulePtn(id)) continue;
        // The separator depends on what is already written, so no space leads the line: "pool0=3
        // pool9=12".
        int n = snprintf(text + used, size - used, "%spool%u=%d", used ? " " : "", (unsigned)id,
                         (int)ai4gLiveBlocks[id].load());
        // snprintf returns the length it wanted to write, so a result that reaches the remaining
        // space means the text was cut.
        if (n < 0 || (size_t)n >= size - used) return 1;
        used += (size_t)n;
    }
    return 0;
}

void ORXCOM_DeletePartition(u32 id) {
    if (id > ORXCOM_MODULE_MAIN) return;
    ModuleEntry& e = agstModule[id];
    if (id == ORXCOM_MODULE_MAIN) {
        // The other pools lie inside the main pool, so it stays as long as one of them exists; the
        // call then changes nothing.
        for (u32 i = 0; i < ORXCOM_MODULE_MAIN; ++i) {
            if (agstModule[i].pvArea || agstModule[i].pstPtn) return;
        }
        if (gptnMain) ORXOS_DeletePartition(gptnMain);
        gptnMain = nullptr;
        e = {};
        return;
    }
    if (!e.pvArea || !e.pstPtn) return;
    // The partition is deleted before its area is freed, because its control record lies in that
    // area and is still written during the deletion.
    ORXOS_DeletePartition(e.pstPtn);
    ORXOS_MemDeAlloc(gptnMain, e.pvArea);
    e = {};
    // Blocks still out when the pool goes vanish with its area, so the count starts at 0 for a
    // pool set up later under this id.
    ai4gLiveBlocks[id] = 0;
}

int ORXCOM_GetModulePtnStatus(u32 id, ORXOS_PartitionStatus* status) {
    if (id > ORXCOM_MODULE_MAIN) return 0;
    ORXOS_Partition* p = ModulePtn(id);
    if (!p) return 1;
    return ORXOS_GetPartitionStatus(p, status) == 0 ? 0 : 1;
}

void ORXCOM_PrintTSDBModulePtnStatus(const char* file, int line) {
    PrintStatus("TSDB", ModulePtn(ORXCOM_MODULE_DMXMGR), file, line);
}

void ORXCOM_PrintAllModulePtn1Status(void) {
    ORXOS_PartitionStatus st = {};
    for (u32 id = 0; id < ORXCOM_MODULE_COUNT; ++id) ORXCOM_GetModulePtnStatus(id, &st);
}

void ORXCOM_PrintAllModulePtnStatus(void) {}

void ORX_MemHalDeleteHandlerInstall(ORX_MemHalDeleteHandler handler) { gpfDeleteHandler = handler; }
void ORX_MemHalDeleteHandlerUnInstall(void) { gpfDeleteHandler = nullptr; }

int ORX_MemHalDeleteHandlerRaise(uintptr_t a, uintptr_t b, uintptr_t c) {
    // The handler is loaded once, so an uninstall between the test and the call cannot turn it
    // into a null call.
    if (ORX_MemHalDeleteHandler handler = gpfDeleteHandler.load()) handler(a, b, c);
    return -1;
}

void ORX_MemHalTask_Align(uintptr_t* address, uintptr_t* size) {
    if (!address || !size) return;
    // Moves the start up to a multiple of 4 and takes the skipped bytes off the size: address
    // 0x1003 with size 10 becomes 0x1004 with size 8.
    uintptr_t aligned = RoundUp(*address, 4);
    uintptr_t lost = aligned - *address;
    *size = *size > lost ? RoundDown(*size - lost, 4) : 0;
    *address = aligned;
}

}  // extern "C"

extern "C" u32 ORXCOM_GetModuleLiveBlocks(u32 id) { return (u32)ORXCOM_GetLiveBlocks(id); }
