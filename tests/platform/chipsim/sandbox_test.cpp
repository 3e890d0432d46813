// The sandbox: box paths never leave the root, and commands act only on simulated hardware.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <vector>

#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/usb_disk.h"
#include "support/orx_test_env.h"

namespace {

class SandboxTest : public OrxSandboxTest {};

TEST_F(SandboxTest, PathsStayUnderTheRoot) {
    struct Case {
        const char* box;
        std::string host;
    };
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
    char tiny[8];
    EXPECT_EQ(ORXSBX_MapPath("/tmp/orvexlog.txt", tiny, sizeof(tiny)), nullptr);
}

TEST_F(SandboxTest, CommandsAreRecordedAndUnknownOnesRefused) {
    const char* unknown[] = {"dd", "if=/dev/zero", "of=/dev/sda", nullptr};
    EXPECT_EQ(ORXSBX_RunCommand(unknown), 127);
    EXPECT_EQ(ORXSBX_RunCommand(nullptr), 127);
    std::string log = ReadFile(root_ + "/chipsim/commands.log");
    EXPECT_EQ(log, "dd if=/dev/zero of=/dev/sda\n");
}

TEST_F(SandboxTest, RebootIsARequestNotAPowerCycle) {
    unsigned before = ORXSBX_RebootRequestCount();
    const char* reboot[] = {"reboot", nullptr};
    EXPECT_EQ(ORXSBX_RunCommand(reboot), 0);   // the test's action keeps the process alive
    EXPECT_EQ(ORXSBX_RebootRequestCount(), before + 1);
    EXPECT_EQ(ReadFile(root_ + "/chipsim/reboot-requested"), "reboot\n");
}

}  // namespace

namespace {

class UsbDiskTest : public OrxSandboxTest {
protected:
    int Run(std::initializer_list<const char*> args) {
        std::vector<const char*> argv(args);
        argv.push_back(nullptr);
        return ORXSBX_RunCommand(argv.data());
    }
    void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }
};

TEST_F(UsbDiskTest, MountingCoversTheFolderUntilTheUnmount) {
    ASSERT_EQ(ORXSBX_UsbPlug("sda1"), 0);
    Write(BoxPath("/tmp/orvexlog.txt"), "box's own\n");
    ASSERT_EQ(Run({"mount", "-t", "vfat", "-o", "iocharset=utf8", "/dev/sda1", "/tmp"}), 0);
    Write(BoxPath("/tmp/rdb.ifo"), "index");
    EXPECT_EQ(ReadFile(root_ + "/chipsim/usb/sda1/rdb.ifo"), "index");     // lands on the disk
    EXPECT_EQ(ReadFile(BoxPath("/tmp/orvexlog.txt")), "");                 // hidden while mounted
    EXPECT_NE(ReadFile(BoxPath("/etc/mtab")).find("/dev/sda1 /tmp vfat"), std::string::npos);
    EXPECT_NE(Run({"mount", "/dev/sda1", "/tmp"}), 0);                       // already mounted
    ASSERT_EQ(Run({"umount", "/tmp"}), 0);
    EXPECT_EQ(ReadFile(BoxPath("/tmp/orvexlog.txt")), "box's own\n");
    EXPECT_EQ(ReadFile(BoxPath("/etc/mtab")), "");
    EXPECT_NE(Run({"umount", "/tmp"}), 0);
}

TEST_F(UsbDiskTest, CommandsNeedAPluggedDisk) {
    EXPECT_NE(Run({"mount", "/dev/sdb1", "/tmp"}), 0);
    EXPECT_NE(Run({"dosfsck", "-a", "/dev/sdb1"}), 0);
    EXPECT_NE(Run({"mkfs.vfat", "/dev/sdb1"}), 0);
    EXPECT_NE(ORXSBX_UsbPlug("../../etc"), 0);   // a name is never a path
    ASSERT_EQ(ORXSBX_UsbPlug("sdb1"), 0);
    EXPECT_EQ(Run({"dosfsck", "-a", "/dev/sdb1"}), 0);
    EXPECT_EQ(Run({"eject", "/dev/sdb1"}), 0);
    EXPECT_NE(Run({"mount", "/dev/sdb1", "/tmp"}), 0);
}

TEST_F(UsbDiskTest, FormattingEmptiesThePartition) {
    ASSERT_EQ(ORXSBX_UsbPlug("sda1"), 0);
    Write(root_ + "/chipsim/usb/sda1/old.ts", "x");
    EXPECT_EQ(Run({"mkfs.ext3", "/dev/sda1"}), 0);
    EXPECT_EQ(ReadFile(root_ + "/chipsim/usb/sda1/old.ts"), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"blkid", "/dev/sda1"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/dev/sda1: TYPE=\"ext3\"\n");
}

}  // namespace
