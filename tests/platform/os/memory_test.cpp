// Partitions and module pools: block sizing, placement, merging, checks of foreign and
// repeated frees, reallocation in place, corruption detection and pool accounting.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/bootprocess.h"
#include "platform/os/memory.h"
#include "platform/os/sync.h"
#include "platform/os/task.h"
#include "support/orx_test_env.h"
#include "support/wait_until.h"

namespace {

// Checks the heap on two levels: single partitions laid over byte vectors that a test owns, and
// the module pools reached by id. Expected sizes are worked out from the grain G and BlockFor, so
// the same tests hold for narrow and wide block headers. The checks largely compare a status or
// live-block figure read before an operation with one read after it. A partition test that deletes
// its heap makes it again at the end, because TearDown deletes ptn_ once more.
constexpr uintptr_t G = ORXOS_BLOCK_GRAIN;
// Size of the whole block for a request of n bytes: one grain for the header plus n rounded up to
// a grain. With G = 8, 100 bytes give 8 + 104 = 112. The mask works only while G is a power of
// two.
uintptr_t BlockFor(uintptr_t n) { return G + ((n + G - 1) & ~(G - 1)); }

class PartitionTest : public OrxSandboxTest {
protected:
    void SetUp() override {
        OrxSandboxTest::SetUp();
        // The partition keeps its own header at the start of the area, so that offset is added to
        // leave 4096 bytes for the heap.
        area_.assign(ORXOS_GetPartitionOffset() + 4096, 0);
        ptn_ = ORXOS_CreatePartition(area_.data(), area_.size());
        ASSERT_NE(ptn_, nullptr);
    }
    void TearDown() override {
        ORXOS_DeletePartition(ptn_);
        OrxSandboxTest::TearDown();
    }
    ORXOS_PartitionStatus Status() {
        ORXOS_PartitionStatus st = {};
        EXPECT_EQ(ORXOS_GetPartitionStatus(ptn_, &st), 0);
        return st;
    }
    alignas(16) std::vector<u8> area_;
    ORXOS_Partition* ptn_ = nullptr;
};

TEST_F(PartitionTest, BlockSizeIsHeaderPlusRoundedRequest) {
    struct Case {
        i32 request;
        uintptr_t block;
    };
    // On the box (8-byte headers) 1 and 8 bytes take 16, 9 bytes take 24.
    const Case cases[] = {{1, 2 * G}, {(i32)G, 2 * G}, {(i32)G + 1, 3 * G}, {100, BlockFor(100)}};
    for (const Case& c : cases) {
        // The difference is taken because a heap without any allocation already counts the header
        // of its free block as used.
        u32 usedBefore = Status().ui4Used;
        void* b = ORXOS_MemAlloc(ptn_, c.request);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Status().ui4Used - usedBefore, c.block) << "request " << c.request;
        ORXOS_MemDeAlloc(ptn_, b);
    }
}

TEST_F(PartitionTest, RefusesEmptyAndNegativeRequests) {
    EXPECT_EQ(ORXOS_MemAlloc(ptn_, 0), nullptr);
    // The request is signed: a negative one must be refused and not be read as a huge unsigned
    // size.
    EXPECT_EQ(ORXOS_MemAlloc(ptn_, -8), nullptr);
}

TEST_F(PartitionTest, AllocatesFromTheTopDownwards) {
    u8* first = (u8*)ORXOS_MemAlloc(ptn_, 100);
    u8* second = (u8*)ORXOS_MemAlloc(ptn_, 100);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Blocks are cut from the upper end of the free space, so the second one lies exactly one
    // whole block below the first.
    EXPECT_EQ((uintptr_t)(first - second), BlockFor(100));
    // first points behind its header, so adding the block size less one grain gives the end of the
    // block. With G = 8 that is first + 104, and it must be the heap top with no gap.
    EXPECT_EQ((uintptr_t)first + BlockFor(100) - G, ORXOS_GetPartitionTop(ptn_));
}

TEST_F(PartitionTest, FreeingNeighboursInEitherOrderMergesBack) {
    const ORXOS_PartitionStatus fresh = Status();
    // From the top down the heap holds upper, lower, middle and the free rest. With lowerFirst,
    // freeing middle has to join a free block on each side. In the other round lower goes last and
    // joins upper above it with the merged space below it.
    for (bool lowerFirst : {true, false}) {
        void* upper = ORXOS_MemAlloc(ptn_, 100);
        void* lower = ORXOS_MemAlloc(ptn_, 100);
        void* middle = ORXOS_MemAlloc(ptn_, 40);   // a third block between them and the rest
        ORXOS_MemDeAlloc(ptn_, lowerFirst ? lower : upper);
        ORXOS_MemDeAlloc(ptn_, middle);
        ORXOS_MemDeAlloc(ptn_, lowerFirst ? upper : lower);
        ORXOS_PartitionStatus st = Status();
        EXPECT_EQ(st.ui4Free, fresh.ui4Free);
        // The largest block proves the merge: pieces left apart would make it smaller than in the
        // fresh heap.
        EXPECT_EQ(st.ui4LargestFree, fresh.ui4LargestFree);
        EXPECT_EQ(st.ui2Valid, 1);
    }
}

TEST_F(PartitionTest, ASmallRemainderIsHandedOutWithTheBlock) {
    // A heap of exactly one 100-byte block plus one header: the spare header cannot stand alone.
    std::vector<u8> area(ORXOS_GetPartitionOffset() + BlockFor(100) + G);
    ORXOS_Partition* small = ORXOS_CreatePartition(area.data(), area.size());
    ASSERT_NE(small, nullptr);
    ORXOS_PartitionStatus st = {};
    ORXOS_GetPartitionStatus(small, &st);
    uintptr_t heap = st.ui4Total;
    // Guards the premise of the test: less than a header plus one grain of payload is left over,
    // so no block can be split off.
    ASSERT_LT(heap - BlockFor(100), 2 * G);
    ASSERT_NE(ORXOS_MemAlloc(small, 100), nullptr);
    ORXOS_GetPartitionStatus(small, &st);
    // The spare grain counts as part of the block. With G = 8, a heap of 112 + 8 = 120 bytes ends
    // as 120 used and 0 free.
    EXPECT_EQ(st.ui4Used, heap);
    EXPECT_EQ(st.ui4Free, 0u);
    EXPECT_EQ(ORXOS_MemAlloc(small, 1), nullptr);
    ORXOS_DeletePartition(small);
}

TEST_F(PartitionTest, RepeatedAndForeignFreesAreIgnored) {
    // Stays allocated for the whole test, so that the second bad free can point into a live block.
    void* keep = ORXOS_MemAlloc(ptn_, 64);
    void* block = ORXOS_MemAlloc(ptn_, 64);
    ORXOS_MemDeAlloc(ptn_, block);
    const ORXOS_PartitionStatus before = Status();
    ORXOS_MemDeAlloc(ptn_, block);                // second free
    ORXOS_MemDeAlloc(ptn_, (u8*)keep + 4);        // inside an allocated block
    u8 outside[32] = {};
    // Sixteen bytes into the array, so that a look at a header just before the pointer still stays
    // inside the array.
    ORXOS_MemDeAlloc(ptn_, outside + 16);         // not in this heap at all
    ORXOS_PartitionStatus after = Status();
    // Compares the whole status, so none of its figures may move, not just the used bytes.
    EXPECT_EQ(memcmp(&before, &after, sizeof(before)), 0);
    EXPECT_EQ(after.ui2Valid, 1);
}

TEST_F(PartitionTest, ReallocShrinksAndGrowsInPlace) {
    u8* b = (u8*)ORXOS_MemAlloc(ptn_, 200);
    memset(b, 0x5A, 200);
    u32 freeBefore = Status().ui4Free;
    // Shrinking keeps the address and returns the tail to the heap. Growing back to 200 then takes
    // that same tail again, which is why the address and the free figure both end where they
    // started.
    EXPECT_EQ(ORXOS_MemReAlloc(ptn_, b, 100), b);
    EXPECT_GT(Status().ui4Free, freeBefore);
    EXPECT_EQ(ORXOS_MemReAlloc(ptn_, b, 200), b);
    // Only the first 100 bytes have to survive the shrink, and index 99 is the last of them.
    EXPECT_EQ(b[99], 0x5A);
    EXPECT_EQ(Status().ui4Free, freeBefore);
}

TEST_F(PartitionTest, ReallocMovesWhenBlockedAndKeepsContents) {
    u8* b = (u8*)ORXOS_MemAlloc(ptn_, 64);
    void* above = ORXOS_MemAlloc(ptn_, 16);   // lies below b: b's upper neighbour is the heap top
    (void)above;
    for (int i = 0; i < 64; ++i) b[i] = (u8)i;
    // The heap top lies directly above b, so 1000 bytes do not fit in place and the block has to
    // move, taking its 64 bytes along.
    u8* moved = (u8*)ORXOS_MemReAlloc(ptn_, b, 1000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, b);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(moved[i], i);
    EXPECT_EQ(ORXOS_MemReAlloc(ptn_, moved, 1 << 20), nullptr);   // too large: old block stays valid
    EXPECT_EQ(moved[63], 63);
    EXPECT_EQ(ORXOS_MemReAlloc(ptn_, moved, 0), nullptr);         // size 0 frees
    EXPECT_EQ(Status().ui2Valid, 1);
}

TEST_F(PartitionTest, ExhaustionFailsCleanlyAndRecovers) {
    std::vector<void*> blocks;
    while (void* b = ORXOS_MemAlloc(ptn_, 256)) blocks.push_back(b);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(ORXOS_MemAlloc(ptn_, 256), nullptr);
    ORXOS_MemDeAlloc(ptn_, blocks.back());
    // One freed block must be enough for the next request of the same size, which shows that the
    // failed requests did the heap no harm.
    EXPECT_NE(ORXOS_MemAlloc(ptn_, 256), nullptr);
}

TEST_F(PartitionTest, CorruptedHeaderIsReported) {
    u8* b = (u8*)ORXOS_MemAlloc(ptn_, 64);
    ASSERT_EQ(Status().ui2Valid, 1);
    // The header lies directly before the address handed out, so it is reached by stepping back
    // its size.
    ORXOS_BlockHdr* hdr = (ORXOS_BlockHdr*)(b - sizeof(ORXOS_BlockHdr));
    uintptr_t saved = hdr->size;
    hdr->size = saved + 3;   // an overrun from the block below wrote over it
    EXPECT_EQ(Status().ui2Valid, 0);
    // The state is worked out at each call and not remembered, so putting the size back makes the
    // heap valid again.
    hdr->size = saved;
    EXPECT_EQ(Status().ui2Valid, 1);
}

// The status print of the section pool names its state and, when it is corrupted, the
// caller that asked: the line a developer looks for after an overrun.
TEST_F(PartitionTest, StatusPrintOfTheSectionPoolNamesACorruption) {
    u8* b = (u8*)ORXCOM_MemAlloc(ORXCOM_MODULE_DMXMGR, 64);
    ASSERT_NE(b, nullptr);
    ORXOS_BlockHdr* hdr = (ORXOS_BlockHdr*)(b - sizeof(ORXOS_BlockHdr));
    const uintptr_t saved = hdr->size;
    // The first row damages the header and the second writes the right size. Each passes its own
    // line number, so the mark can be matched to the call that asked.
    struct Case {
        uintptr_t size;
        int line;
        bool corrupted;
    } cases[] = {{saved + 3, 1, true}, {saved, 2, false}};
    for (const Case& c : cases) {
        hdr->size = c.size;
        testing::internal::CaptureStdout();
        ORXCOM_PrintTSDBModulePtnStatus("memory_test", c.line);
        std::string out = testing::internal::GetCapturedStdout();
        // Put back before the checks, so the pool is whole again whatever they find, and the free
        // at the end meets a good header.
        hdr->size = saved;
        EXPECT_NE(out.find("MODULE\tUSED\tFREE\tL.FREE\tSTATUS\tTOTAL\n"), std::string::npos) << out;
        EXPECT_NE(out.find("TSDB\t"), std::string::npos) << out;
        // Comparing the search result with the flag serves both rows: the word must appear when
        // the heap is damaged and be absent when it is not.
        EXPECT_EQ(out.find("\tCORRUPTED\t") != std::string::npos, c.corrupted) << out;
        EXPECT_EQ(out.find("\tVALID\t") != std::string::npos, !c.corrupted) << out;
        const std::string mark = "######### TSDB # CORRUPTED # memory_test :: " + std::to_string(c.line) + " #########\n";
        EXPECT_EQ(out.find(mark) != std::string::npos, c.corrupted) << out;
    }
    ORXCOM_DeAlloc(ORXCOM_MODULE_DMXMGR, b);
}

// The handler is a plain function without a context argument, so its calls are collected in this
// static list. Entries stay until a test clears them.
std::vector<std::vector<uintptr_t>>& Raised() {
    static std::vector<std::vector<uintptr_t>> raised;
    return raised;
}
void RecordRaise(uintptr_t a, uintptr_t b, uintptr_t c) { Raised().push_back({a, b, c}); }

// Every operation on a deleted partition raises the installed delete handler and fails.
TEST_F(PartitionTest, OperationsOnADeletedPartitionRaiseTheDeleteHandler) {
    EXPECT_EQ(ORXOS_DeletePartition(ptn_), 0);
    ORX_MemHalDeleteHandlerInstall(RecordRaise);
    Raised().clear();
    u8 block[16];
    // The partition header lies in area_, which the test still owns, so the address can be used
    // after the deletion.
    const uintptr_t p = (uintptr_t)ptn_;
    EXPECT_EQ(ORXOS_MemAlloc(ptn_, 24), nullptr);
    ORXOS_MemDeAlloc(ptn_, block + 8);
    EXPECT_EQ(ORXOS_MemReAlloc(ptn_, block + 8, 40), nullptr);
    EXPECT_EQ(ORXOS_DeletePartition(ptn_), -1);
    ORXOS_PartitionStatus st;
    EXPECT_EQ(ORXOS_GetPartitionStatus(ptn_, &st), -1);
    // A row holds the partition, then the size or block asked about, then the new size, with 0
    // where a call has none. Five calls give four rows: the status query answers -1 but raises
    // nothing.
    const std::vector<std::vector<uintptr_t>> expected = {
        {p, 24, 0}, {p, (uintptr_t)(block + 8), 0}, {p, (uintptr_t)(block + 8), 40}, {p, 0, 0}};
    EXPECT_EQ(Raised(), expected);
    ORX_MemHalDeleteHandlerUnInstall();
    // Without a handler a raise answers -1 and the list stays at four rows.
    EXPECT_EQ(ORX_MemHalDeleteHandlerRaise(1, 2, 3), -1);
    EXPECT_EQ(Raised().size(), 4u) << "no handler after the uninstall";
    ptn_ = ORXOS_CreatePartition(area_.data(), area_.size());
}

// A partition made again over its own area stays listed once: deleting it and another one
// afterwards ends (a second entry would make the list loop).
TEST_F(PartitionTest, APartitionMadeTwiceIsListedOnce) {
    // The partition header sits in the area itself, so making it again over the same area gives
    // the same address.
    ASSERT_EQ(ORXOS_CreatePartition(area_.data(), area_.size()), ptn_);
    std::vector<u8> other(ORXOS_GetPartitionOffset() + 512);
    ORXOS_Partition* second = ORXOS_CreatePartition(other.data(), other.size());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ORXOS_DeletePartition(ptn_), 0);
    EXPECT_EQ(ORXOS_DeletePartition(second), 0);
    // TearDown deletes ptn_, so it must name a live partition again.
    ptn_ = ORXOS_CreatePartition(area_.data(), area_.size());
}

// A heap laid with the init class serves like a created one, is listed once, and its own
// delete leaves it deleted like any other partition.
TEST_F(PartitionTest, InitClassHeapServesAndDeletesLikeACreatedOne) {
    std::vector<u8> other(ORXOS_GetPartitionOffset() + 512);
    ORXOS_Partition* init = ORX_MemHalPartitionInitHeapGeneric(other.data(), other.size());
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->pstClass, &partition_class_heap_init);
    // Laying the same area again returns the same partition. The two deletions further down show
    // that it was not listed twice.
    EXPECT_EQ(ORX_MemHalPartitionInitHeapGeneric(other.data(), other.size()), init);
    void* block = ORXOS_MemAlloc(init, 100);
    ASSERT_NE(block, nullptr);
    ORXOS_PartitionStatus st = {};
    ASSERT_EQ(ORXOS_GetPartitionStatus(init, &st), 0);
    EXPECT_EQ(st.ui2Valid, 1);
    // The extra G is the header of the free block that remains, which counts as used.
    EXPECT_EQ(st.ui4Used, BlockFor(100) + G);
    EXPECT_EQ(ORX_MemHalPartitionInitHeapGeneric(other.data(), 16), nullptr) << "a heap below 16 bytes";
    EXPECT_EQ(ORXOS_DeletePartition(init), 0);
    // A deletion replaces the class pointer. The header is still readable here because other owns
    // the memory.
    EXPECT_NE(init->pstClass, &partition_class_heap_init);
    EXPECT_EQ(ORXOS_MemAlloc(init, 8), nullptr);
    EXPECT_EQ(ORXOS_DeletePartition(init), -1);
    EXPECT_EQ(ORXOS_DeletePartition(ptn_), 0) << "the list still ends after the init heap left it";
    ptn_ = ORXOS_CreatePartition(area_.data(), area_.size());
}

// A deletion waits for an allocation in progress: it takes the partition's guard first.
TEST_F(PartitionTest, DeletionWaitsForTheGuard) {
    ASSERT_NE(ptn_->pstGuard, nullptr);
    // The test thread takes the guard itself and so plays the part of an allocation in progress.
    ASSERT_EQ(ORXOS_IntSemaphorewait(ptn_->pstGuard), 0);
    std::atomic<bool> deleted{false};
    std::thread deleter([&] {
        ORXOS_DeletePartition(ptn_);
        deleted = true;
    });
    // Gives the other thread time to start and reach the guard, so that the next check sees it
    // waiting there.
    ORXTEST_LetTimePass(std::chrono::milliseconds(50));
    EXPECT_FALSE(deleted.load()) << "deleted while an allocation held the guard";
    // The class must still be that of a live heap: the deletion may not mark the partition before
    // it holds the guard.
    EXPECT_EQ(ptn_->pstClass, &partition_class_heap_create);
    // The signal has to come before the join, or the two threads would wait for each other for
    // ever.
    ORXOS_SemaphoreSignal(ptn_->pstGuard);
    deleter.join();
    EXPECT_TRUE(deleted.load());
    EXPECT_EQ(ORXOS_MemAlloc(ptn_, 8), nullptr);
    ptn_ = ORXOS_CreatePartition(area_.data(), area_.size());
}

TEST(MemoryAlignTest, AddressMovesUpAndSizeShrinksToWords) {
    struct Case {
        uintptr_t address, size, alignedAddress, alignedSize;
    } cases[] = {{0x1000, 100, 0x1000, 100}, {0x1001, 100, 0x1004, 96}, {0x1003, 10, 0x1004, 8},
                 {0x1002, 2, 0x1004, 0}, {0x1004, 7, 0x1004, 4}};
    for (const Case& c : cases) {
        uintptr_t address = c.address, size = c.size;
        // The address goes up to a multiple of 4, and the size loses the skipped bytes before it
        // is cut to a multiple of 4. From 0x1003 with 10 bytes, one byte is skipped and 9 become
        // 8. From 0x1002 with 2 bytes both are skipped and nothing is left.
        ORX_MemHalTask_Align(&address, &size);
        EXPECT_EQ(address, c.alignedAddress) << c.address;
        EXPECT_EQ(size, c.alignedSize) << c.address;
    }
}

class ModulePoolTest : public OrxSandboxTest {};

struct PoolSize {
    u32 id;
    u32 size;
};
// The size in bytes given to each pool, by module id. The tests below derive from it both the heap
// inside each pool and the share taken from the main pool.
const PoolSize kPoolSizes[] = {{0, 2097152}, {13, 262144}, {12, 262144}, {1, 4194304},
                               {4, 524288},  {5, 2097152}, {9, 524288},  {7, 819200}};

TEST_F(ModulePoolTest, RefusesBadIdsAndSecondCreation) {
    EXPECT_EQ(ORXCOM_MemAlloc(15, 16), nullptr);
    EXPECT_EQ(ORXCOM_InitPartitionSize(nullptr, 1024, 15), 2);
    // An id that already has its pool answers 4, with or without a buffer from the caller, while
    // the bad id above answers 2.
    EXPECT_EQ(ORXCOM_InitPartitionSize(nullptr, 1024, ORXCOM_MODULE_DB), 4);
    u8 buf[256];
    EXPECT_EQ(ORXCOM_InitPartitionSize(buf, sizeof(buf), ORXCOM_MODULE_MAIN), 4);
    EXPECT_EQ(ORXCOM_MemAlloc(2, 16), nullptr);   // id without a pool
    EXPECT_EQ(ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 0), nullptr);
    ORXOS_PartitionStatus st;
    EXPECT_EQ(ORXCOM_GetModulePtnStatus(2, &st), 1);
}

TEST_F(ModulePoolTest, PoolsAreCarvedWithTheirSizes) {
    for (const PoolSize& c : kPoolSizes) {
        ORXOS_PartitionStatus st = {};
        ASSERT_EQ(ORXCOM_GetModulePtnStatus(c.id, &st), 0) << c.id;
        // The heap inside a pool is its size less the partition header, cut down to a whole grain.
        EXPECT_EQ(st.ui4Total, (c.size - ORXOS_GetPartitionOffset()) & ~(u32)(G - 1)) << c.id;
        EXPECT_EQ(st.ui2Valid, 1) << c.id;
    }
}

TEST_F(ModulePoolTest, MainPoolKeepsItsRemainderInOneBlock) {
    // Every module pool takes its size, its partition header and one block header from the
    // main pool; what is left stays one free block. The headers are wider on a 64-bit build.
    const u32 offset = ORXOS_GetPartitionOffset();
    u32 carved = 0;
    // The same sum as BlockFor(pool.size + offset) in 32 bits: one header grain plus the request
    // rounded up to a grain.
    for (const PoolSize& pool : kPoolSizes) carved += (u32)G + ((pool.size + offset + (u32)G - 1) & ~(u32)(G - 1));
    const u32 mainHeap = (BOOTPROCESS_MAIN_MEMORY_SIZE - offset) & ~(u32)(G - 1);
    if (sizeof(void*) == 4) {
        EXPECT_EQ(mainHeap - carved, 415320u) << "the box's figure";
    }
    ORXOS_PartitionStatus st = {};
    ASSERT_EQ(ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_MAIN, &st), 0);
    // The largest free figure leaves out the block's own header, so one grain is added back before
    // it is compared with the remainder.
    EXPECT_EQ(st.ui4LargestFree + G, mainHeap - carved);
    // Equal figures mean a single free block, since a second one would lift the total above the
    // largest.
    EXPECT_EQ(st.ui4Free, st.ui4LargestFree);
}

TEST_F(ModulePoolTest, AllocationsStayInTheirPool) {
    void* b = ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 100);
    ASSERT_NE(b, nullptr);
    ORXOS_PartitionStatus st = {};
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &st);
    u32 used = st.ui4Used;
    ORXCOM_DeAlloc(ORXCOM_MODULE_DB, b);   // wrong pool: ignored
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &st);
    EXPECT_EQ(st.ui4Used, used);
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, b);
    ORXCOM_GetModulePtnStatus(ORXCOM_MODULE_APPL, &st);
    EXPECT_LT(st.ui4Used, used);
}

TEST_F(ModulePoolTest, KernelPartitionAccountsForTaskQueues) {
    // The first status is read before the semaphore is made and the last after it is deleted, so
    // its memory is covered by the comparison too.
    ORXOS_PartitionStatus before = {}, during = {}, after = {};
    ORXOS_GetPartitionStatus(ORXOS_GetKernelPartition(), &before);
    ORXOS_Semaphore* go = ORXOS_CreateSemaphore(0, 0);
    ORXOS_TaskParams p = {};
    p.pfEntry = [](void* arg) { ORXOS_Semaphorewait((ORXOS_Semaphore*)arg); };
    p.pvArg = go;
    p.pcName = "QueueOwner";
    p.ui4MsgSize = 44;
    p.ui4QueueDepth = 200;
    ORXOS_TaskHandle t = ORXOS_TaskCreate(&p);
    ASSERT_NE(t, nullptr);
    ORXOS_GetPartitionStatus(ORXOS_GetKernelPartition(), &during);
    // The queue needs room for 200 messages of 44 bytes and a pointer for each: 200 * 52 = 10400
    // bytes with 8-byte pointers. It is a lower bound, as the task may take more than its queue.
    EXPECT_GE(before.ui4Free - during.ui4Free, 200u * (44u + sizeof(void*)));
    // The entry waits on this semaphore, so the signal comes before the delete, and the semaphore
    // goes only after the task.
    ORXOS_SemaphoreSignal(go);
    ORXOS_TaskDelete(t);
    ORXOS_SemaphoreDelete(go);
    ORXOS_GetPartitionStatus(ORXOS_GetKernelPartition(), &after);
    EXPECT_EQ(after.ui4Free, before.ui4Free);
}

}  // namespace

// The leak tests read these counts through the pools request: every path that hands out or
// takes back a block of a pool moves its count, and nothing else does.
TEST_F(ModulePoolTest, LiveBlocksFollowEveryAllocationAndFreePath) {
    // Counts are compared with this base and not with 0, because other blocks of the pool may be
    // live already.
    const i32 base = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
    const i32 dbBase = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_DB);
    void* a = ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 40);
    void* b = ORXCOM_MemRealloc(ORXCOM_MODULE_APPL, nullptr, 24);   // a realloc of no block allocates
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), base + 2);
    void* grown = ORXCOM_MemRealloc(ORXCOM_MODULE_APPL, a, 4000);   // moved or grown: still one block
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), base + 2);
    // Just under 2 GiB, far more than the pool holds, so the request fails and must not be
    // counted.
    EXPECT_EQ(ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 0x7FFFFFF0u), nullptr);   // a failed allocation
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), base + 2);
    ORXCOM_DeAlloc(ORXCOM_MODULE_DB, b);   // another pool's block: ignored, no count moves
    int local = 0;
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, &local);   // no block of any pool
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), base + 2);
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_DB), dbBase);
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, b);
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, b);   // freed twice: counted once
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, grown);
    EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), base);
    // An id outside the pools answers 0 and not an error.
    EXPECT_EQ(ORXCOM_GetLiveBlocks(99), 0);
}

TEST_F(ModulePoolTest, PoolsLineNamesEveryPoolThatExists) {
    char line[256];
    ASSERT_EQ(ORXCOM_FormatPoolsLine(line, sizeof(line)), 0);
    const std::string text = line;
    for (const char* pool : {"pool0=", "pool1=", "pool4=", "pool5=", "pool7=", "pool9=", "pool12=", "pool13="}) {
        EXPECT_NE(text.find(pool), std::string::npos) << pool << " in " << text;
    }
    EXPECT_EQ(text.find("pool2="), std::string::npos) << text;
    EXPECT_EQ(text.find("pool14="), std::string::npos) << "the main pool only holds the others";
    void* block = ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, 8);
    // The line is a snapshot, so it is formatted again to take in the block just allocated.
    ORXCOM_FormatPoolsLine(line, sizeof(line));
    // ORXCOM_MODULE_APPL is id 9, so its live count has to follow "pool9=".
    EXPECT_NE(std::string(line).find("pool9=" + std::to_string(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL))),
              std::string::npos);
    ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, block);
    char tiny[8];
    // Eight bytes cannot hold the line, and the call must answer 1 for that.
    EXPECT_EQ(ORXCOM_FormatPoolsLine(tiny, sizeof(tiny)), 1);
}
