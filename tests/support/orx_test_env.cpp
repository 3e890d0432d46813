#include "support/orx_test_env.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/bootprocess.h"
#include "platform/chipsim/sandbox.h"
#include "platform/os/task.h"

namespace {
void CountOnlyReboot() {}
}  // namespace

void ORXTEST_StartKernel() {
    static std::once_flag once;
    std::call_once(once, [] {
        ORXSBX_SetRebootAction(CountOnlyReboot);
        ORXOS_KernelInit();
        ORXOS_KernelStart();
        BOOTPROCESS_InitMemoryForModules();
    });
}

void OrxSandboxTest::SetUp() {
    char tmpl[] = "/tmp/orxtest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ORXSBX_SetRoot(root_.c_str());
    ORXTEST_StartKernel();
}

void OrxSandboxTest::TearDown() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string OrxSandboxTest::BoxPath(const char* boxPath) const {
    char out[1024];
    return ORXSBX_MapPath(boxPath, out, sizeof(out)) ? std::string(out) : std::string();
}

std::string OrxSandboxTest::ReadFile(const std::string& hostPath) const {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// DirectFB's libraries (loaded with liborxmw) use their own mutexes in ways ThreadSanitizer
// cannot follow from its interceptors, already in their load-time constructors; their reports
// say nothing about our code.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libdirect-1.7.so.7\n"
           "called_from_lib:libdirectfb-1.7.so.7\n"
           "called_from_lib:libfusion-1.7.so.7\n"
           "race:libdirect-1.7.so.7\n"
           "race:libdirectfb-1.7.so.7\n"
           "race:libfusion-1.7.so.7\n"
           "race:libdirectfb_dummy.so\n"
           "race:libdirectfb_x11.so\n"
           "mutex:libdirectfb_dummy.so\n"
           "mutex:libdirectfb_x11.so\n"
           "thread:direct_thread_init\n";
}
#endif

// DirectFB lives until the process ends (the box never shuts it down); what its libraries
// still hold at exit is not a leak of ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdirect-1.7.so.7\n"
           "leak:libdirectfb-1.7.so.7\n"
           "leak:libfusion-1.7.so.7\n";
}
#endif
