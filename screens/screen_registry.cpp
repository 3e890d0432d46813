// Fills the screens' entries in the boundary tables below them.
#include "screens/screen_registry.h"

#include "app/screen_ops.h"
#include "app/user_dispatch.h"
#include "gfx/app_services.h"
#include "screens/menus/sleep_timer.h"
#include "screens/viewing/event_message.h"

namespace {

void RegisterDispatchScreens() {
    USERPROS_UpperCalls calls = {};
    ORXFUN_GetDispatchCalls(&calls);
    calls.pfEventMsgDialog = ORXAPP_EVENTMSG_Dlg;
    calls.pfSleepTimerDialog = ORXAPP_SLEEPTIMER_Dialog;
    ORXFUN_RegisterDispatchCalls(&calls);
}

void RegisterSharedOperationScreens() {
    ORXGEN_UpperCalls calls = {};
    ORXGEN_GetUpperCalls(&calls);
    ORXGEN_RegisterUpperCalls(&calls);
}

void RegisterDrawingScreens() {
    ORXGFX_AppServices services = {};
    ORXGFX_GetAppServices(&services);
    ORXGFX_RegisterAppServices(&services);
}

}  // namespace

extern "C" void ORXSCR_RegisterScreens(void) {
    RegisterDispatchScreens();
    RegisterSharedOperationScreens();
    RegisterDrawingScreens();
}
