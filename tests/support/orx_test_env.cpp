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

// Every test program gets a box root of its own before any test runs: ctest runs many
// programs at once, and a shared root would mix their flash files, sockets and logs.
struct ProcessRoot {
    std::string path;
    ProcessRoot() {
        char tmpl[] = "/tmp/orxtest-XXXXXX";
        if (mkdtemp(tmpl)) {
            path = tmpl;
            ORXSBX_SetRoot(tmpl);
        }
    }
    ~ProcessRoot() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
} gProcessRoot;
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
