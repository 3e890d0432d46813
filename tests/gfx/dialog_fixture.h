// Shared by the dialog tests: dialogs opened in the UI task with a hook that records every
// call, and the waits for what the UI task does.
#ifndef ORX_TESTS_GFX_DIALOG_FIXTURE_H
#define ORX_TESTS_GFX_DIALOG_FIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

#include "gfx/dialog.h"
#include "gfx/dialog_timers.h"
#include "platform/os/memory.h"
#include "support/ui_harness.h"
#include "support/wait_until.h"
#include "tests/gfx/control_fixture.h"

struct HookCall {
    ORXGFX_Dlg* dlg;
    u16 id;
    uintptr_t param;
    uintptr_t value;
    u32 event;
};

// Written by hooks in the UI task, read by the test after a sync.
inline std::vector<HookCall> gHookCalls;
inline u32 gDecisionResult = 0;
inline std::function<void(ORXGFX_Dlg*, const HookCall&)> gOnHook;

constexpr uintptr_t kDecision = static_cast<uintptr_t>(-1);

inline u32 RecordingHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    const HookCall call{dlg, id, param, value, event};
    gHookCalls.push_back(call);
    if (gOnHook) gOnHook(dlg, call);
    if ((event == ORXGFX_EVT_KEY_DOWN || event == ORXGFX_EVT_KEY_UP) && value == kDecision) return gDecisionResult;
    return 0;
}

inline ORXGFX_Dlg* OpenDialog(u16 id, u32 style = 0, u16 timeoutMs = 0, ORXGFX_Rect rect = {100, 100, 200, 100},
                              u32 bg = 0) {
    ORXGFX_CntrlDesc desc = ORXTEST_Desc(id, rect, style);
    desc.ui4BgColour = bg;
    desc.ui2TimeoutMs = timeoutMs;
    return ORXGFX_CreateDialog(hVpHandle, &desc, RecordingHook);
}

inline APPLCOM_Msg Msg(u32 cls, u32 code, u16 source = 0, uintptr_t data0 = 0) {
    return ORXTEST_Msg(cls, code, source, data0);
}

inline u32 PoolUsed(u32 module) {
    ORXOS_PartitionStatus st;
    memset(&st, 0, sizeof st);
    ORXCOM_GetModulePtnStatus(module, &st);
    return st.ui4Used;
}

// Waits (up to 5 s) until a modal wait run in the UI task has stored its exit code.
inline u32 AwaitExit(const std::atomic<u32>& code, u32 unset = 99) {
    ORXTEST_WaitUntil([&] { return code != unset; }, std::chrono::seconds(5), std::chrono::milliseconds(20));
    return code.load();
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        ORXTEST_RunInUi([] {
            gHookCalls.clear();
            gDecisionResult = 0;
            gOnHook = nullptr;
        });
        osdBefore_ = PoolUsed(ORXCOM_MODULE_OSD);
    }
    void TearDown() override {
        ORXTEST_ResetUi();
        ORXTEST_RunInUi([] { gOnHook = nullptr; });
        EXPECT_EQ(PoolUsed(ORXCOM_MODULE_OSD), osdBefore_) << "dialog records leaked";
    }
    // Runs `work` in the UI task and waits until everything it posted has been handled too.
    void Ui(const std::function<void()>& work) {
        ASSERT_TRUE(ORXTEST_RunInUi(work));
        ASSERT_TRUE(ORXTEST_SyncUi());
    }
    std::vector<HookCall> TakeHookCalls() {
        std::vector<HookCall> out;
        ORXTEST_RunInUi([&] { out.swap(gHookCalls); });
        return out;
    }
    u32 osdBefore_ = 0;
};

#endif
