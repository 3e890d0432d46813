// What a test needs from the machine (a real capture, tshark). On a machine set up by the
// README (CI sets ORX_REQUIRE_TESTDATA=1) a missing one is a failure with its reason, so a
// broken set-up never passes as a row of skips; elsewhere the test skips with the same reason.
#ifndef ORX_TESTS_SUPPORT_TEST_DATA_H
#define ORX_TESTS_SUPPORT_TEST_DATA_H

#include <gtest/gtest.h>

// True when ORX_REQUIRE_TESTDATA is set to anything but "" or "0".
bool ORXTEST_TestDataRequired();

// Ends the test when `present` is false: a failure under ORX_REQUIRE_TESTDATA, a skip elsewhere.
#define ORXTEST_NEED(present, reason)                                   \
    do {                                                                \
        if (!(present)) {                                               \
            if (ORXTEST_TestDataRequired()) FAIL() << (reason);         \
            GTEST_SKIP() << (reason);                                   \
        }                                                               \
    } while (0)

#endif
