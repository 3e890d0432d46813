// The database manager's instances: every one can be taken, one more open is refused without
// touching the instances in use or handing out a handle, and a closed handle is refused (a
// second close) until its instance is opened again.
#include "db/db_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "db/scan_fixture.h"
#include "si/demux_manager.h"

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

// The demux pool held empty, with the replay off so that no delivery needs it meanwhile: a
// table client cannot be registered.
class DemuxPoolHeldEmpty {
public:
    DemuxPoolHeldEmpty() {
        for (u32 size = 1u << 20; size > 0; size /= 2) {
            while (void* block = ORXDEMUX_MemAlloc(size)) blocks_.push_back(block);
        }
    }
    ~DemuxPoolHeldEmpty() {
        for (void* block : blocks_) ORXDEMUX_MemFree(block);
    }

private:
    std::vector<void*> blocks_;
};

// An open that cannot register its table client fails, and gives its instance back: once the
// pool has room again the next open takes that instance.
TEST_F(DbManagerTest, AnOpenThatCannotRegisterItsTableClientFailsAndLeavesItsInstanceFree) {
    ASSERT_TRUE(ORXTEST_StopReplay());
    const i32 free = ORXDBMGR_GetFreeInstance();
    ASSERT_GE(free, 0) << "no instance was free besides the shared one";
    u32 rc = ORX_OK;
    i32 freeAfter = -1;
    {
        DemuxPoolHeldEmpty empty;
        u32 handle = 0;
        rc = ORXDBMGR_Open(0, &handle);
        freeAfter = ORXDBMGR_GetFreeInstance();
    }
    EXPECT_NE(rc, (u32)ORX_OK) << "the open registered a table client";
    EXPECT_EQ(freeAfter, free) << "the failed open's instance is free";
    u32 handle = 0;
    ASSERT_EQ(ORXDBMGR_Open(0, &handle), (u32)ORX_OK);
    opened_.push_back(handle);
    EXPECT_EQ((i32)ORXDBMGR_GetIndexFromInstanceHndl(handle), free);
}

}  // namespace
