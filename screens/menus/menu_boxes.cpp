// The PIN and confirmation boxes through their entries.
#include "screens/menus/menu_boxes.h"

#include "app/screen_ops.h"
#include "app/user_dispatch.h"

namespace {

// Forwards each box request to an entry looked up at call time, and answers 0 when that entry is
// not registered.
constexpr ORXGFX_Rect kBoxPosition = {0, ORXAPP_MENU_BOX_Y, 0, 0};
constexpr u32 kForced = 1;
constexpr u32 kKeepScreen = 0;

}  // namespace

extern "C" {

u32 ORXAPP_MENU_AskPin(const ORXGFX_Rect* position) {
    // Zeroed first, so an entry that the lookup leaves unset stays null and the test below answers
    // 0.
    ORXGEN_UpperCalls calls = {};
    ORXGEN_GetUpperCalls(&calls);
    return calls.pfPasswordDialog ? calls.pfPasswordDialog(kKeepScreen, position, kForced) : 0;
}

u32 ORXAPP_MENU_Confirm(u32 stringId, const ORXGFX_Rect* position) {
    USERPROS_UpperCalls calls = {};
    ORXFUN_GetDispatchCalls(&calls);
    return calls.pfConfirmDialog ? calls.pfConfirmDialog(stringId, position, kKeepScreen) : 0;
}

const ORXGFX_Rect* ORXAPP_MENU_BoxPosition(void) { return &kBoxPosition; }

}  // extern "C"
