// Fills the screens' entries in the boundary tables below them.
#include "screens/screen_registry.h"

#include "app/control_task.h"
#include "app/screen_ops.h"
#include "app/user_dispatch.h"
#include "gfx/app_services.h"
#include "screens/menus/audio_setup.h"
#include "screens/menus/auto_scan.h"
#include "screens/menus/confirm_box.h"
#include "screens/menus/main_menu.h"
#include "screens/menus/pin_box.h"
#include "screens/menus/signal_level.h"
#include "screens/menus/sleep_timer.h"
#include "screens/menus/stb_info.h"
#include "screens/menus/system_options.h"
#include "screens/menus/transponder_info.h"
#include "screens/menus/video_setup.h"
#include "screens/viewing/channel_banner.h"
#include "screens/viewing/channel_list.h"
#include "screens/viewing/channel_search.h"
#include "screens/viewing/direct_entry.h"
#include "screens/viewing/event_guide.h"
#include "screens/viewing/event_message.h"
#include "screens/viewing/extended_event.h"
#include "screens/viewing/help_menu.h"
#include "screens/viewing/volume_banner.h"

namespace {

// Connects lower layers to the screens by filling the function-pointer tables those layers call
// through. Each registering function reads a table as it stands, replaces the screens' own entries
// and hands the table back, so entries set by another layer survive. The exported function runs
// the five registrations in turn and then gives the channel banner its description wrapper, which
// is kept outside the tables. Running it again writes the same pointers again.
void RegisterDispatchScreens() {
    USERPROS_UpperCalls calls = {};
    // Must come before the assignments: the struct starts zeroed, so registering it without this
    // read would clear the entries that are not set below.
    ORXFUN_GetDispatchCalls(&calls);
    calls.pfEventMsgDialog = ORXAPP_EVENTMSG_Dlg;
    calls.pfConfirmDialog = ORXAPP_CONFIRMDLG_Dialog;
    calls.pfAutoScanDialog = ORXAPP_AUTOSCAN_Dialog;
    calls.pfAutoScanDialogUIHandling = ORXAPP_AUTOSCAN_DialogUIHandling;
    calls.pfMainMenu = ORXAPP_VTRA_Mainmenu;
    calls.pfFocusMainMenuUsbIcon = ORXAPP_MAINMENU_FocusPvrCell;
    calls.pfAudioSetupDialog = ORXAPP_INVOKE_AUDIOSETUP_Dlg;
    calls.pfChanBanDialog = ORXAPP_CHANBAN_Dialog;
    calls.pfChanListDialog = ORXAPP_CHANLIST_Dialog;
    calls.pfDirEntryDialog = ORXAPP_DIRENTRY_Dialog;
    calls.pfVolumeHandling = ORXAPP_VolumeHandling;
    calls.pfSleepTimerDialog = ORXAPP_SLEEPTIMER_Dialog;
    calls.pfHelpMenuDialog = ORXAPP_HELPMENU_Dialog;
    calls.pfSearchDialog = ORXAPP_SEARCH_Dialog;
    calls.pfEPGDialog = ORXAPP_EPG_Dialog;
    ORXFUN_RegisterDispatchCalls(&calls);
}

// The control task asks while the UI task opens and closes the banner.
u32 IsChanbanActive() { return __atomic_load_n(&gbIsChanbanActive, __ATOMIC_RELAXED); }

void RegisterControlTaskScreens() {
    ORXCTL_AppOps ops = {};
    ORXCTL_GetAppOps(&ops);
    ops.pfVolumeHandling = ORXAPP_VolumeHandling;
    // A function instead of the flag's address, so the control task gets a fresh atomic read each
    // time it asks.
    ops.pfIsChanbanActive = IsChanbanActive;
    ORXCTL_RegisterAppOps(&ops);
}

void RegisterSharedOperationScreens() {
    ORXGEN_UpperCalls calls = {};
    ORXGEN_GetUpperCalls(&calls);
    calls.pfPasswordDialog = ORXAPP_PASSWORD_Dialog;
    calls.pfDirectEntryDialog = ORXAPP_DIRENTRY_Dialog;
    ORXGEN_RegisterUpperCalls(&calls);
}

void RegisterDrawingScreens() {
    ORXGFX_AppServices services = {};
    ORXGFX_GetAppServices(&services);
    // These three draw on a screen that may already be open; they do not open one.
    services.pfAutoScanUpdateTuningProgUIInfo = ORXAPP_AUTOSCAN_DialogUpdateTuningProgUIInfo;
    services.pfAutoScanDrawTuningParams = ORXAPP_AUTOSCAN_DialogDrawTuningParams;
    services.pfChanBanUpdateInfoOnDisplay = ORXAPP_CHANBAN_DialogUpdateInfoOnDisplay;
    ORXGFX_RegisterAppServices(&services);
}

// The main menu's own table of the screens its rows open.
void RegisterMainMenuScreens() {
    ORXAPP_MainMenuCalls calls = {};
    ORXAPP_MAINMENU_GetCalls(&calls);
    // The lambda fits the signal screen to the table's signature: whatever the dialog returns is
    // dropped and the menu gets 0.
    calls.pfSignalLevelDialog = [] { ORXAPP_SIGLEVEL_Dialog(); return 0u; };
    calls.pfStbInfoDialog = ORXAPP_STBINFO_Dialog;
    calls.pfVideoSetupDialog = ORXAPP_INVOKE_VIDEOSETUP_Dlg;
    calls.pfUserProfileDialog = ORXAPP_INVOKE_USERPROFILE_Dlg;
    calls.pfTsInfoDialog = ORXAPP_TSINFO_Dialog;
    ORXAPP_MAINMENU_RegisterCalls(&calls);
}

}  // namespace

extern "C" void ORXSCR_RegisterScreens(void) {
    RegisterDispatchScreens();
    RegisterControlTaskScreens();
    RegisterSharedOperationScreens();
    RegisterDrawingScreens();
    RegisterMainMenuScreens();
    // Until this pointer is set, the banner's event page has no wrapped rows and falls back to a
    // row count of 0.
    ORXAPP_CHANBAN_RegisterDescriptionWrap(ORXExtEPGDisplayStringUpdateToLV);
}
