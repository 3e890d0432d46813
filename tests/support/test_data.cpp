/*
 * Reads the environment afresh at each call and caches nothing.
 */
#include "support/test_data.h"

#include <cstdlib>
#include <cstring>

bool ORXTEST_TestDataRequired() {
    const char* flag = getenv("ORX_REQUIRE_TESTDATA");
    return flag && *flag && strcmp(flag, "0") != 0;
}
