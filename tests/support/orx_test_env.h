// Shared test support: the kernel started once per test program, and a fresh sandbox root
// for every test.
#ifndef ORX_TESTS_SUPPORT_ORX_TEST_ENV_H
#define ORX_TESTS_SUPPORT_ORX_TEST_ENV_H

#include <gtest/gtest.h>

#include <string>

// Starts the kernel and the module pools as the first start-up step does; idempotent.
// Reboot requests are counted instead of ending the test program.
void ORXTEST_StartKernel();

// A test with its own box root folder (removed afterwards) and a started kernel.
class OrxSandboxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The host path of a box path inside this test's root.
    std::string BoxPath(const char* boxPath) const;
    std::string ReadFile(const std::string& hostPath) const;
    std::string root_;
};

#endif
