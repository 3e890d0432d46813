// The database manager's instances: every one can be taken, one more open is refused without
// touching the instances in use or handing out a handle, and a closed handle is refused (a
// second close) until its instance is opened again.
#include "db/db_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "db/scan_fixture.h"

namespace {

// The program's shared database (started once, its instance kept by the scan tests) is left
// as it is: the test takes the instances still free and gives them back.
class DbManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(orxtest_scan::StartDatabase());
    }
    void TearDown() override {
        for (u32 handle : opened_) ORXDBMGR_Close(handle);
    }
    std::vector<u32> opened_;
};

TEST_F(DbManagerTest, EveryInstanceInUseRefusesTheNextOpenAndAClosedHandleIsRefused) {
    const u32 sharedHandle = orxtest_scan::gHandle;
    ASSERT_EQ(ORXDBMGR_ValidateInstanceHndl(sharedHandle), (u32)ORX_OK);
    while (ORXDBMGR_GetFreeInstance() >= 0) {
        u32 handle = 0;
        ASSERT_EQ(ORXDBMGR_Open(0, &handle), (u32)ORX_OK);
        opened_.push_back(handle);
        ASSERT_LE(opened_.size(), (size_t)ORXDBMGR_INSTANCES);
    }
    ASSERT_FALSE(opened_.empty()) << "no instance was free besides the shared one";

    std::set<u32> handles(opened_.begin(), opened_.end());
    handles.insert(sharedHandle);
    EXPECT_EQ(handles.size(), opened_.size() + 1) << "every instance has a handle of its own";

    u32 refused = 0xA5A5A5A5u;
    EXPECT_EQ(ORXDBMGR_Open(0, &refused), ORXDBMGR_NO_INSTANCE);
    EXPECT_EQ(refused, 0xA5A5A5A5u) << "a refused open hands out no handle";
    for (u32 handle : handles) EXPECT_EQ(ORXDBMGR_ValidateInstanceHndl(handle), (u32)ORX_OK) << handle;

    const u32 closed = opened_.back();
    opened_.pop_back();
    ASSERT_EQ(ORXDBMGR_Close(closed), (u32)ORX_OK);
    EXPECT_EQ(ORXDBMGR_ValidateInstanceHndl(closed), ORXDBMGR_BAD_HANDLE);
    EXPECT_EQ(ORXDBMGR_Close(closed), ORXDBMGR_BAD_HANDLE) << "a second close";
    EXPECT_EQ(ORXDBMGR_ValidateInstanceHndl(sharedHandle), (u32)ORX_OK) << "the shared instance stays";

    // The freed instance is taken again.
    u32 again = 0;
    ASSERT_EQ(ORXDBMGR_Open(0, &again), (u32)ORX_OK);
    opened_.push_back(again);
    EXPECT_EQ(ORXDBMGR_Open(0, &refused), ORXDBMGR_NO_INSTANCE);
}

}  // namespace
