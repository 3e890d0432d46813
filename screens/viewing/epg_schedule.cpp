// The EPG schedule screen.
#include "screens/viewing/epg_schedule.h"

extern "C" {

// Opening answers ORXAPP_EPGSCHEDULE_NOT_OPENED at once without reading its arguments; the hook
// and the decision handler return 0 and the two key handlers do nothing.
u32 ORXAPP_EPGSCHEDULE_Dialog(u32, const ORXEIT_EventInfo*, uintptr_t, u16) { return ORXAPP_EPGSCHEDULE_NOT_OPENED; }

u32 ORXAPP_EPGSCHEDULE_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg*, u16, uintptr_t, uintptr_t, u32) { return 0; }

u32 ORXAPP_EPGSCHEDULE_DialogDecisionHandler(ORXGFX_Dlg*, u32) { return 0; }

void ORXAPP_EPGSCHEDULE_DialogVirtualKeyHandling(ORXGFX_Dlg*, u32) {}

void ORXAPP_EPGSCHEDULE_DialogSelectKeyHandling(ORXGFX_Dlg*) {}

}  // extern "C"
