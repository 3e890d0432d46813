// Shared by the control tests: a dialog with controls built in the UI task and a hook that
// records what it is told.
#ifndef ORX_TESTS_GFX_CONTROL_FIXTURE_H
#define ORX_TESTS_GFX_CONTROL_FIXTURE_H

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "gfx/dialog.h"
#include "gfx/edit_controls.h"
#include "gfx/list_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "support/ui_harness.h"

struct ORXTEST_HookCall {
    u16 id;
    uintptr_t param;
    uintptr_t value;
    u32 event;
};

// Written by the hook in the UI task; read by tests inside ORXTEST_RunInUi.
inline std::vector<ORXTEST_HookCall>& ORXTEST_HookCalls() {
    static std::vector<ORXTEST_HookCall> calls;
    return calls;
}

inline u32 ORXTEST_RecordingHook(ORXGFX_Vp*, ORXGFX_Dlg*, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    ORXTEST_HookCalls().push_back({id, param, value, event});
    return 0;
}

inline ORXGFX_CntrlDesc ORXTEST_Desc(u16 id, ORXGFX_Rect rect, u32 style = 0) {
    ORXGFX_CntrlDesc d;
    memset(&d, 0, sizeof d);
    d.ui2Id = id;
    d.stRect = rect;
    d.ui4Style = style;
    d.ui4DrawMode = 1;
    d.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    return d;
}

// A full-screen dialog with a black background and the recording hook.
inline ORXGFX_Dlg* ORXTEST_OpenDialog(u16 id = 100, u32 bg = 0xFF000000) {
    ORXGFX_CntrlDesc d = ORXTEST_Desc(id, {0, 0, 720, 576});
    d.ui4BgColour = bg;
    return ORXGFX_CreateDialog(hVpHandle, &d, ORXTEST_RecordingHook);
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORXTEST_StartUi();
        ORXTEST_ResetUi();
        ORXTEST_RunInUi([] { ORXTEST_HookCalls().clear(); });
    }
    void TearDown() override { ORXTEST_ResetUi(); }
    void Ui(const std::function<void()>& work) { ASSERT_TRUE(ORXTEST_RunInUi(work)); }
    static u32 Px(i32 x, i32 y) { return ORXGFX_GetPixel(hVpHandle, x, y, 0xDEAD); }
};

#endif
