// The one way tests wait for something another task does: poll a condition until a bound.
// A test never sleeps a fixed time to let work happen; on a loaded machine the work takes
// longer and the bound, not the sleep, decides how long the test waits.
#ifndef ORX_TESTS_SUPPORT_WAIT_UNTIL_H
#define ORX_TESTS_SUPPORT_WAIT_UNTIL_H

#include <chrono>
#include <functional>

// Calls `pred` every `poll` until it holds or `bound` has passed (it is asked once more at the
// deadline). True when it held. `pred` runs in the caller's thread.
bool ORXTEST_WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds bound,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(5));

// Lets a fixed time pass where the test checks that nothing happens within it, or measures a
// period; never to wait for something (use ORXTEST_WaitUntil).
void ORXTEST_LetTimePass(std::chrono::milliseconds period);

#endif
