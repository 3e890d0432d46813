// The start every whole-box test of a screen begins with: the box up and through its start-up,
// or the reason it is not (the harness's own, or the box's log).
#ifndef ORX_TESTS_SUPPORT_BOX_START_H
#define ORX_TESTS_SUPPORT_BOX_START_H

#include <gtest/gtest.h>

#include <string>

#include "support/box_harness.h"

inline ::testing::AssertionResult ORXTEST_StartBoxThroughStartup(ORXTEST_Box& box) {
    std::string why;
    if (!box.Start(&why)) return ::testing::AssertionFailure() << why;
    if (!box.WaitStartupDone()) return ::testing::AssertionFailure() << box.Log();
    return ::testing::AssertionSuccess();
}

#endif
