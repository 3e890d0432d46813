// The extended event and the description word wrap.
#include "screens/viewing/extended_event.h"

extern "C" {

// Answers the extended-event calls without creating a dialog: the open call stores its row here,
// and the hook, handlers and key operations return 0 or do nothing.
u32 CROW = 0;
u16 gui2ExtEPGTextFlag = 0;

void ORXExtEPGDisplayStringUpdateToLV(u16, const u8*, u16) {}

// The event is not read, so null is accepted. The row is stored without a range check: row 7
// leaves CROW at 7, and the result is still 1.
u32 ORXAPP_EXTEPG_Dialog(const ORXEIT_EventInfo*, u32 row) {
    CROW = row;
    return 1;
}

u32 ORXAPP_EXTEPG_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg*, u16, uintptr_t, uintptr_t, u32) { return 0; }
u32 ORXAPP_EXTEPG_DialogDecisionHandler(ORXGFX_Dlg*, u32) { return 0; }
u32 ORXAPP_EXTEPG_DialogMessageHandling(ORXGFX_Dlg*, u16, uintptr_t, uintptr_t, u32) { return 0; }
void ORXAPP_EXTEPG_DialogFillInfoAndDrawEventInfo(ORXGFX_Dlg*) {}
void ORXAPP_EXTEPG_DialogGDIHandling(void) {}
u32 ORXAPP_EXTEPG_DialogVirtualHandler(ORXGFX_Dlg*, u16, u32, u32, u32, u32, ORXGFX_VirtCell*) { return 0; }
void ORXAPP_KEY_YELLOW_ADD_REMAINDER(void) {}
void ORXAPP_EXTEPG_DialogVirtualKeyHandling(ORXGFX_Dlg*, u32) {}
void ORXAPP_KEY_RED_ADD_RECORD(void) {}

}  // extern "C"
