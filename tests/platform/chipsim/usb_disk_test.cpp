// The simulated USB disk: its partition folders, the mount and unmount commands, formatting.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/chipsim/sandbox.h"
#include "platform/chipsim/usb_disk.h"
#include "support/orx_test_env.h"

namespace {

class UsbDiskTest : public OrxSandboxTest {
protected:
    // The command gets no argument count, so the list must end in a null pointer.
    int Run(std::initializer_list<const char*> args) {
        std::vector<const char*> argv(args);
        argv.push_back(nullptr);
        return ORXSBX_RunCommand(argv.data());
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next command runs.
    void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }
};

TEST_F(UsbDiskTest, MountingCoversTheFolderUntilTheUnmount) {
    ASSERT_EQ(ORXSBX_UsbPlug("sda1"), 0);
    // Written before the mount, so that the test can see it disappear under the disk and come back
    // unchanged after the unmount.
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
    // Nothing is mounted there any more, so a second unmount must fail.
    EXPECT_NE(Run({"umount", "/tmp"}), 0);
}

TEST_F(UsbDiskTest, CommandsNeedAPluggedDisk) {
    EXPECT_NE(Run({"mount", "/dev/sdb1", "/tmp"}), 0);
    EXPECT_NE(Run({"dosfsck", "-a", "/dev/sdb1"}), 0);
    EXPECT_NE(Run({"mkfs.vfat", "/dev/sdb1"}), 0);
    EXPECT_NE(ORXSBX_UsbPlug("../../etc"), 0);   // a name is never a path
    ASSERT_EQ(ORXSBX_UsbPlug("sdb1"), 0);
    EXPECT_EQ(Run({"dosfsck", "-a", "/dev/sdb1"}), 0);
    // Ejecting takes the disk away: the mount below fails just as it did before the plug.
    EXPECT_EQ(Run({"eject", "/dev/sdb1"}), 0);
    EXPECT_NE(Run({"mount", "/dev/sdb1", "/tmp"}), 0);
}

TEST_F(UsbDiskTest, FormattingEmptiesThePartition) {
    ASSERT_EQ(ORXSBX_UsbPlug("sda1"), 0);
    Write(root_ + "/chipsim/usb/sda1/old.ts", "x");
    EXPECT_EQ(Run({"mkfs.ext3", "/dev/sda1"}), 0);
    // ReadFile gives an empty string for the file that formatting removed; the "x" written above
    // makes that differ from the earlier content.
    EXPECT_EQ(ReadFile(root_ + "/chipsim/usb/sda1/old.ts"), "");
    // blkid answers on standard output, so the capture has to start before it runs. The type it
    // prints must be the one the mkfs command chose.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"blkid", "/dev/sda1"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/dev/sda1: TYPE=\"ext3\"\n");
}

}  // namespace
