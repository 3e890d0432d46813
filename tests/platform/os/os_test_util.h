// Small helpers for kernel tests: tasks from lambdas, and elapsed time.
#ifndef ORX_TESTS_PLATFORM_OS_OS_TEST_UTIL_H
#define ORX_TESTS_PLATFORM_OS_OS_TEST_UTIL_H

#include <chrono>
#include <functional>

#include "platform/os/task.h"

// Runs `body` in a new kernel task with a queue of depth x size messages.
inline ORXOS_TaskHandle StartTask(const char* name, std::function<void()>* body, u32 msgSize = 0,
                                  u32 depth = 0, u32 stack = 16384) {
    ORXOS_TaskParams p = {};
    p.pfEntry = [](void* arg) { (*(std::function<void()>*)arg)(); };
    p.pvArg = body;
    p.ui4StackSize = stack;
    p.pcName = name;
    p.ui4Flags = 1;
    p.ui4MsgSize = msgSize;
    p.ui4QueueDepth = depth;
    return ORXOS_TaskCreate(&p);
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#endif
