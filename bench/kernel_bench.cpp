// Kernel costs beside plain baselines in the same run: a message round trip between two tasks
// against a mutex + condition-variable queue, and pool allocation against malloc/free.
// Prints each pair's ratio at the end.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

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

BENCHMARK(BM_KernelQueueRoundTrip)->UseRealTime();
BENCHMARK(BM_BaselineCvQueueRoundTrip)->UseRealTime();
BENCHMARK(BM_ModulePoolAllocFree);
BENCHMARK(BM_BaselineMallocFree);

}  // namespace

int main(int argc, char** argv) {
    ORXOS_KernelStart();
    BOOTPROCESS_InitMemoryForModules();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("message round trip:", "BM_KernelQueueRoundTrip/real_time", "BM_BaselineCvQueueRoundTrip/real_time");
    reporter.PrintRatio("pool alloc/free:", "BM_ModulePoolAllocFree", "BM_BaselineMallocFree");
    return 0;
}
