// The sandbox: box paths never leave the root, and commands act only on simulated hardware.
#include <gtest/gtest.h>

#include <string>

#include "platform/chipsim/sandbox.h"
#include "support/orx_test_env.h"

namespace {

class SandboxTest : public OrxSandboxTest {};

TEST_F(SandboxTest, PathsStayUnderTheRoot) {
    struct Case {
        const char* box;
        std::string host;
    };
    // Each ".." drops one folder and stops at the root: "/tmp/../../../etc/passwd" loses "tmp",
    // ignores the other two, and ends as "/etc/passwd" under root_. A relative name passes through
    // unchanged.
    const Case cases[] = {
        {"/tmp/orvexlog.txt", root_ + "/tmp/orvexlog.txt"},
        {"/tmp/../../../etc/passwd", root_ + "/etc/passwd"},
        {"/tmp/Video/../../..//dev/sda1", root_ + "/dev/sda1"},
        {"/a/./b//c/", root_ + "/a/b/c"},
        {"/", root_},
        {"iframe.mpg", "iframe.mpg"},
    };
    for (const Case& c : cases) {
        char out[512];
        ASSERT_NE(ORXSBX_MapPath(c.box, out, sizeof(out)), nullptr) << c.box;
        EXPECT_EQ(std::string(out), c.host) << c.box;
    }
    // Eight bytes cannot hold the mapped path; the answer is null, not a shortened path that would
    // name another file.
    char tiny[8];
    EXPECT_EQ(ORXSBX_MapPath("/tmp/orvexlog.txt", tiny, sizeof(tiny)), nullptr);
}

TEST_F(SandboxTest, CommandsAreRecordedAndUnknownOnesRefused) {
    const char* unknown[] = {"dd", "if=/dev/zero", "of=/dev/sda", nullptr};
    EXPECT_EQ(ORXSBX_RunCommand(unknown), 127);
    EXPECT_EQ(ORXSBX_RunCommand(nullptr), 127);
    std::string log = ReadFile(root_ + "/chipsim/commands.log");
    // The refused command is still logged, while the null one adds no line.
    EXPECT_EQ(log, "dd if=/dev/zero of=/dev/sda\n");
}

TEST_F(SandboxTest, RebootIsARequestNotAPowerCycle) {
    // Only the difference is checked, so requests made earlier in the process do not matter.
    unsigned before = ORXSBX_RebootRequestCount();
    const char* reboot[] = {"reboot", nullptr};
    EXPECT_EQ(ORXSBX_RunCommand(reboot), 0);   // the test's action keeps the process alive
    EXPECT_EQ(ORXSBX_RebootRequestCount(), before + 1);
    EXPECT_EQ(ReadFile(root_ + "/chipsim/reboot-requested"), "reboot\n");
}

}  // namespace
