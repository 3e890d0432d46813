// Runs a modal box (confirmation, PIN) in the UI task the way a screen does, so a test can
// press keys into its wait and collect its answer; and the fixture that resets the UI around
// each test and checks the application pool is back at its baseline.
#ifndef ORX_TESTS_SCREENS_MENUS_MODAL_FIXTURE_H
#define ORX_TESTS_SCREENS_MENUS_MODAL_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>

#include "gfx/dialog.h"
#include "platform/os/memory.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"

// The box's answer, filled by the UI task once its wait has ended.
struct ORXTEST_ModalAnswer {
    std::atomic<bool> done{false};
    std::atomic<u32> value{0};
};

// Opens the box through `open` in the UI task and returns once it waits (drawn, keys taken).
inline std::shared_ptr<ORXTEST_ModalAnswer> ORXTEST_OpenModal(const std::function<u32()>& open) {
    auto answer = std::make_shared<ORXTEST_ModalAnswer>();
    ORXTEST_PostToUi([answer, open] {
        answer->value = open();
        answer->done = true;
    });
    EXPECT_TRUE(ORXTEST_SyncUi());
    return answer;
}

inline void ORXTEST_PressKeys(std::initializer_list<u32> keys) {
    for (u32 k : keys) EXPECT_EQ(ORXTEST_PostKey(k), 0);
    EXPECT_TRUE(ORXTEST_SyncUi());
}

// The answer within a bound; false when the box still waits.
inline bool ORXTEST_ModalAnswered(const ORXTEST_ModalAnswer& a, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    return ORXTEST_WaitUntil([&a] { return a.done.load(); }, bound);
}

class ModalBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_ResetUi();
        ASSERT_TRUE(ORXTEST_RunInUi([] { ORXTEST_ClearAllAreas(); }));
        baseline_ = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL);
        osdBaseline_ = ORXCOM_GetLiveBlocks(ORXCOM_MODULE_OSD);
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_APPL), baseline_) << "application pool blocks leaked";
        EXPECT_EQ(ORXCOM_GetLiveBlocks(ORXCOM_MODULE_OSD), osdBaseline_) << "display pool blocks leaked";
    }
    static u32 TopDialog() { return ORXGFX_GetActiveDlgCtrlId(0); }
    i32 baseline_ = 0;
    i32 osdBaseline_ = 0;
};

#endif
