// The database manager's instances: every one in use, and what a close gives back.
#include <gtest/gtest.h>

#include <vector>

#include "db/db_manager.h"
#include "db/scan_fixture.h"

namespace {

// The box opens one instance; a caller that finds all of them taken is refused and keeps its
// handle, and a closed instance serves the next open.
TEST(DbManagerTest, EveryInstanceInUseRefusesTheNextOpenUntilOneIsClosed) {
    ASSERT_NO_FATAL_FAILURE(orxtest_scan::StartDatabase());
    std::vector<u32> opened;
    u32 handle = 0;
    u32 rc;
    while ((rc = ORXDBMGR_Open(0, &handle)) == ORX_OK) {
        opened.push_back(handle);
        ASSERT_LE(opened.size(), (size_t)ORXDBMGR_INSTANCES) << "more instances than there are";
    }
    EXPECT_EQ(rc, (u32)ORXDBMGR_NO_INSTANCE);
    u32 untouched = 0xFEEDu;
    EXPECT_EQ(ORXDBMGR_Open(0, &untouched), (u32)ORXDBMGR_NO_INSTANCE);
    EXPECT_EQ(untouched, 0xFEEDu);
    EXPECT_EQ(ORXDBMGR_ValidateInstanceHndl(orxtest_scan::gHandle), (u32)ORX_OK) << "the box's own instance stays";
    for (u32 h : opened) EXPECT_EQ(ORXDBMGR_Close(h), (u32)ORX_OK);
    if (opened.empty()) return;
    EXPECT_EQ(ORXDBMGR_Close(opened.front()), (u32)ORXDBMGR_BAD_HANDLE) << "closed twice";
    ASSERT_EQ(ORXDBMGR_Open(0, &handle), (u32)ORX_OK) << "a closed instance serves again";
    EXPECT_EQ(ORXDBMGR_Close(handle), (u32)ORX_OK);
}

}  // namespace
