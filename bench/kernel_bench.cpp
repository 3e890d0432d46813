// Kernel costs beside plain baselines in the same run: a message round trip between two tasks
// against a mutex + condition-variable queue, and pool allocation against malloc/free, with a
// small working set and with fragmented heaps of growing size. Prints each pair's ratio at
// the end.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/bootprocess.h"
#include "bench/ratio_reporter.h"
#include "platform/os/memory.h"
#include "platform/os/queue.h"
#include "platform/os/task.h"

namespace {

struct Message {
    u32 words[6];   // the size of the application's task message
};

// Ping-pong: the main thread sends to an echo task and waits for the answer.
ORXOS_MsgQueue* gpReply = nullptr;
void EchoTask(void*) {
    Message m;
    for (;;) {
        ORXOS_TaskMessageReceiveTimeout(nullptr, &m, ORXOS_WAIT_FOREVER);
        ORXOS_MessageSend(gpReply, &m);
        if (m.words[0] == 0xFFFFFFFFu) return;
    }
}

void BM_KernelQueueRoundTrip(benchmark::State& state) {
    gpReply = ORXOS_CreateMessageQueue(sizeof(Message), 50);
    ORXOS_TaskParams p = {};
    p.pfEntry = EchoTask;
    p.pcName = "BenchEcho";
    p.ui4MsgSize = sizeof(Message);
    p.ui4QueueDepth = 50;
    ORXOS_TaskHandle echo = ORXOS_TaskCreate(&p);
    Message m = {};
    for (auto _ : state) {
        ORXOS_TaskMessageSendTimeOut(echo, &m, ORXOS_POLL);
        ORXOS_MessageReceive(gpReply, &m);
    }
    m.words[0] = 0xFFFFFFFFu;
    ORXOS_TaskMessageSend(echo, &m);
    ORXOS_MessageReceive(gpReply, &m);
    ORXOS_TaskDelete(echo);
    ORXOS_DeleteMessageQueue(gpReply);
}

struct CvQueue {
    std::mutex mtx;
    std::condition_variable cv;
    std::deque<Message> items;
    void Send(const Message& m) {
        {
            std::lock_guard<std::mutex> lock(mtx);
            items.push_back(m);
        }
        cv.notify_one();
    }
    Message Receive() {
        std::unique_lock<std::mutex> lock(mtx);
        cv.wait(lock, [&] { return !items.empty(); });
        Message m = items.front();
        items.pop_front();
        return m;
    }
};

void BM_BaselineCvQueueRoundTrip(benchmark::State& state) {
    CvQueue request, reply;
    std::thread echo([&] {
        for (;;) {
            Message m = request.Receive();
            reply.Send(m);
            if (m.words[0] == 0xFFFFFFFFu) return;
        }
    });
    Message m = {};
    for (auto _ : state) {
        request.Send(m);
        m = reply.Receive();
    }
    m.words[0] = 0xFFFFFFFFu;
    request.Send(m);
    reply.Receive();
    echo.join();
}

// A working set of live blocks of mixed sizes, as a module's records are.
template <typename Alloc, typename Free>
void AllocFreeLoop(benchmark::State& state, Alloc alloc, Free release) {
    constexpr int kLive = 64;
    void* live[kLive] = {};
    unsigned i = 0;
    for (auto _ : state) {
        unsigned slot = i % kLive;
        release(live[slot]);
        live[slot] = alloc(24 + (i * 37) % 200);
        benchmark::DoNotOptimize(live[slot]);
        ++i;
    }
    for (void*& b : live) release(b);
}

void BM_ModulePoolAllocFree(benchmark::State& state) {
    AllocFreeLoop(
        state, [](u32 n) { return ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, n); },
        [](void* b) { ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, b); });
}

void BM_BaselineMallocFree(benchmark::State& state) {
    AllocFreeLoop(state, [](u32 n) { return malloc(n); }, [](void* b) { free(b); });
}

// Fragmentation: n blocks of mixed sizes are allocated and half of them, chosen at random,
// freed again; each step then frees a random live block and allocates one of a random size
// in its place. First fit walks the free list from the top of the heap, so the step's cost
// follows the number of holes.
const u32 kFragmentedCounts[] = {1024, 4096, 16384, 32768};
const u32 kLargestBlock = 8 + 224;   // header and the largest request, rounded as the pool does

u32 RandomSize(std::minstd_rand& rng) { return 24 + rng() % 200; }

template <typename Alloc, typename Free>
void FragmentedLoop(benchmark::State& state, Alloc alloc, Free release) {
    const u32 n = (u32)state.range(0);
    std::minstd_rand rng(n);
    std::vector<void*> blocks(n);
    for (void*& b : blocks) b = alloc(RandomSize(rng));
    std::vector<u32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<void*> live;
    for (u32 i = 0; i < n; ++i) {
        if (i < n / 2) release(blocks[order[i]]);
        else live.push_back(blocks[order[i]]);
    }
    bool failed = false;
    for (auto _ : state) {
        void*& slot = live[rng() % live.size()];
        release(slot);
        slot = alloc(RandomSize(rng));
        failed = failed || !slot;
        benchmark::DoNotOptimize(slot);
    }
    for (void* b : live) release(b);
    if (failed) state.SkipWithError("the heap ran out");
}

// A partition of its own for each run, with room for all n blocks at their largest.
void BM_FragmentedPartition(benchmark::State& state) {
    uintptr_t size = (uintptr_t)state.range(0) * kLargestBlock + ORXOS_GetPartitionOffset();
    void* area = malloc(size);
    ORXOS_Partition* ptn = area ? ORXOS_CreatePartition(area, size) : nullptr;
    if (!ptn) {
        free(area);
        state.SkipWithError("no partition");
        return;
    }
    FragmentedLoop(
        state, [ptn](u32 n) { return ORXOS_MemAlloc(ptn, (i32)n); }, [ptn](void* b) { ORXOS_MemDeAlloc(ptn, b); });
    ORXOS_DeletePartition(ptn);
    free(area);
}

void BM_BaselineFragmentedMalloc(benchmark::State& state) {
    FragmentedLoop(state, [](u32 n) { return malloc(n); }, [](void* b) { free(b); });
}

void FragmentedCounts(benchmark::internal::Benchmark* b) {
    for (u32 n : kFragmentedCounts) b->Arg(n);
}

BENCHMARK(BM_KernelQueueRoundTrip)->UseRealTime();
BENCHMARK(BM_BaselineCvQueueRoundTrip)->UseRealTime();
BENCHMARK(BM_ModulePoolAllocFree);
BENCHMARK(BM_BaselineMallocFree);
BENCHMARK(BM_FragmentedPartition)->Apply(FragmentedCounts);
BENCHMARK(BM_BaselineFragmentedMalloc)->Apply(FragmentedCounts);

}  // namespace

int main(int argc, char** argv) {
    ORXOS_KernelStart();
    BOOTPROCESS_InitMemoryForModules();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("message round trip:", "BM_KernelQueueRoundTrip/real_time", "BM_BaselineCvQueueRoundTrip/real_time");
    reporter.PrintRatio("pool alloc/free (64 live):", "BM_ModulePoolAllocFree", "BM_BaselineMallocFree");
    for (u32 n : kFragmentedCounts) {
        std::string arg = "/" + std::to_string(n);
        std::string label = "free+alloc, " + std::to_string(n) + " blocks, half freed:";
        reporter.PrintRatio(label.c_str(), "BM_FragmentedPartition" + arg, "BM_BaselineFragmentedMalloc" + arg);
    }
    return 0;
}
