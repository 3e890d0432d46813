// The application's entries below it: the database's flash list 2 reaches the application's
// timer table through them.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "app/layer_services.h"
#include "app/wakeup_timers.h"
#include "db/app_services.h"

namespace {

class LayerServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ORXAPP_RegisterLayerServices(); }
    void TearDown() override {
        ORXWKTMR_DeleteAllWkTmr();
        ORXDB_RegisterAppServices(nullptr);
    }
};

TEST_F(LayerServicesTest, DatabaseCopiesTheTimerTableOutAndInAndClearsIt) {
    ORXWKTMR_LockTable();
    astNavDvbWkTmrInfo[3] = ORXWKTMR_TimerRec{0, 3, 0, 2, 1001, 5, 0, 3600, 7200, 0, 0};
    astNavDvbWkTmrInfo[20] = ORXWKTMR_TimerRec{1, 1, 0, 0, 1002, 6, 0x12, 100, 200, 0, 0};
    ORXWKTMR_UnlockTable();

    // Flash list 2 places the table after the settings record, at any alignment.
    std::vector<u8> stored(ORXWKTMR_TABLE_SIZE + 1);
    ORXDBAPP_CopyTimerTableOut(stored.data() + 1);
    EXPECT_EQ(memcmp(stored.data() + 1, astNavDvbWkTmrInfo, ORXWKTMR_TABLE_SIZE), 0);

    ORXDBAPP_DeleteAllWkTmr();
    EXPECT_EQ(astNavDvbWkTmrInfo[3].ui4RepeatMode, 0u);
    EXPECT_EQ(astNavDvbWkTmrInfo[20].ui4RepeatMode, 0u);

    ORXDBAPP_CopyTimerTableIn(stored.data() + 1);
    EXPECT_EQ(astNavDvbWkTmrInfo[3].ui2ProgNo, 1001u);
    EXPECT_EQ(astNavDvbWkTmrInfo[20].ui4Type, 1u);
    EXPECT_EQ(astNavDvbWkTmrInfo[20].ui2EventId, 0x12u);
}

}  // namespace
