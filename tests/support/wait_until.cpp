/*
 * Polls against the steady clock, so a change of the system time cannot alter the bound.
 */
#include "support/wait_until.h"

#include <algorithm>
#include <thread>

bool ORXTEST_WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds bound,
                       std::chrono::milliseconds poll) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (pred()) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // The last sleep is cut to what remains: bound 12 ms, poll 5 ms sleeps 5, 5, 2.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, deadline - now));
    }
}

void ORXTEST_LetTimePass(std::chrono::milliseconds period) { std::this_thread::sleep_for(period); }
