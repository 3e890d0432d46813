// The host-hook seam: the control socket's screenshot request goes through it, and each hook
// is set on its own.
#include <gtest/gtest.h>

#include <string>

#include "platform/chipsim/control_socket.h"
#include "platform/chipsim/host_hooks.h"

namespace {

// Plays the host's part with two plain functions and checks how requests and hook settings reach
// them. A hook is a bare function pointer and cannot carry data, so Shot leaves the path it got in
// one global and takes its result from another. The hooks hold for the whole program, so the
// fixture clears them before and after each test.
std::string gShotPath;
int gShotResult = 0;

int Shot(const char* path) {
    gShotPath = path;
    return gShotResult;
}
int Pools(char* text, size_t) {
    text[0] = 0;
    return 0;
}

class HostHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        gShotPath.clear();
        gShotResult = 0;
        ORXSIM_SetScreenshotHook(nullptr);
        ORXSIM_SetPoolsHook(nullptr);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(HostHooksTest, ScreenshotRequestGoesThroughTheHook) {
    struct Case {
        const char* what;
        bool hooked;
        int result;
        const char* request;
        bool ok;
        const char* reply;
    } cases[] = {
        {"no screen yet", false, 0, "screenshot /tmp/a.png", false, "err no screen"},
        {"written", true, 0, "screenshot /tmp/a.png", true, "ok /tmp/a.png"},
        {"write failed", true, 1, "screenshot /tmp/a.png", false, "err screenshot failed: nothing shown yet"},
        {"no file named", true, 0, "screenshot", false, "err no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gShotPath.clear();
        // Any result but 0 is to become the "screenshot failed" reply.
        gShotResult = c.result;
        ORXSIM_SetScreenshotHook(c.hooked ? Shot : nullptr);
        std::string reply;
        EXPECT_EQ(ORXSIM_ControlHandle(c.request, &reply), c.ok);
        EXPECT_EQ(reply, c.reply);
        // Without a file name there is no path to compare. A failed write is still checked, as the
        // hook gets the path before it fails.
        if (c.hooked && std::string(c.request) != "screenshot") {
            EXPECT_EQ(gShotPath, "/tmp/a.png");
        }
    }
}

TEST_F(HostHooksTest, EachHookIsSetOnItsOwn) {
    ORXSIM_SetPoolsHook(Pools);
    // Checked in both directions: setting or clearing one pointer must leave the other as it was.
    EXPECT_EQ(ORXSIM_GetHostHooks().pfScreenshot, nullptr);
    EXPECT_EQ(ORXSIM_GetHostHooks().pfPools, Pools);
    ORXSIM_SetScreenshotHook(Shot);
    EXPECT_EQ(ORXSIM_GetHostHooks().pfPools, Pools) << "setting one hook keeps the other";
    ORXSIM_SetPoolsHook(nullptr);
    EXPECT_EQ(ORXSIM_GetHostHooks().pfScreenshot, Shot);
    EXPECT_EQ(ORXSIM_GetHostHooks().pfPools, nullptr);
}

}  // namespace
