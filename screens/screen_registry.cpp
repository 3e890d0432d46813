// Fills the screens' entries in the boundary tables below them.
#include "screens/screen_registry.h"

#include "app/screen_ops.h"
#include "app/user_dispatch.h"
#include "gfx/app_services.h"
#include "screens/menus/audio_setup.h"
#include "screens/menus/auto_scan.h"
#include "screens/menus/confirm_box.h"
#include "screens/menus/main_menu.h"
#include "screens/menus/pin_box.h"
#include "screens/viewing/event_message.h"

namespace {

void RegisterDispatchScreens() {
    USERPROS_UpperCalls calls = {};
    ORXFUN_GetDispatchCalls(&calls);
    calls.pfEventMsgDialog = ORXAPP_EVENTMSG_Dlg;
    calls.pfConfirmDialog = ORXAPP_CONFIRMDLG_Dialog;
    calls.pfAutoScanDialog = ORXAPP_AUTOSCAN_Dialog;
    calls.pfAutoScanDialogUIHandling = ORXAPP_AUTOSCAN_DialogUIHandling;
    calls.pfMainMenu = ORXAPP_VTRA_Mainmenu;
    calls.pfFocusMainMenuUsbIcon = ORXAPP_MAINMENU_FocusPvrCell;
    calls.pfAudioSetupDialog = ORXAPP_INVOKE_AUDIOSETUP_Dlg;
    ORXFUN_RegisterDispatchCalls(&calls);
}

void RegisterSharedOperationScreens() {
    ORXGEN_UpperCalls calls = {};
    ORXGEN_GetUpperCalls(&calls);
    calls.pfPasswordDialog = ORXAPP_PASSWORD_Dialog;
    ORXGEN_RegisterUpperCalls(&calls);
}

void RegisterDrawingScreens() {
    ORXGFX_AppServices services = {};
    ORXGFX_GetAppServices(&services);
    services.pfAutoScanUpdateTuningProgUIInfo = ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo;
    services.pfAutoScanDrawTuningParams = ORXAPP_AUTOSCAN_DialogDrawTuningParams;
    ORXGFX_RegisterAppServices(&services);
}

}  // namespace

extern "C" void ORXSCR_RegisterScreens(void) {
    RegisterDispatchScreens();
    RegisterSharedOperationScreens();
    RegisterDrawingScreens();
}
