// The extended event (dialog 85): a box beside the event guide with one event's date, times,
// name and service and the "Add Reminder" and "Record" key hints; nothing of this system
// opens it (ORXAPP_EXTEPG_Dialog is its entry). Also the word wrap that turns an event's
// description into the rows of fixed width the channel banner's event page lists. UI task only.
#ifndef ORX_SCREENS_VIEWING_EXTENDED_EVENT_H
#define ORX_SCREENS_VIEWING_EXTENDED_EVENT_H

#include "db/event_query.h"
#include "gfx/dialog.h"

#ifdef __cplusplus
extern "C" {
#endif

// The service row (active-list index of the current mode) handed to the dialog.
extern u32 CROW;
// 1 while the shown event has a text; cleared at the exit.
extern u16 gui2ExtEPGTextFlag;

// Fills gppi1DescList (channel_banner.h) with a fresh table of `rows` pointers to rows of
// `text` wrapped at `width` (each row width + 1 bytes of the application pool, terminated);
// `rows` is what ORXGEN_ExtEPGDisplayRowCount gives for the same text and width, and rows past
// the text's end stay empty. A null text or no rows leave the table untouched. The caller
// frees the table (ORXAPP_CHANBAN_FreeEventDescMemory).
void ORXExtEPGDisplayStringUpdateToLV(u16 rows, const u8* text, u16 width);

// Stores `row` in CROW and, with an event (read until the exit), creates and draws dialog
// 85: 0; 1 without an event or when the dialog cannot be made.
u32 ORXAPP_EXTEPG_Dialog(const ORXEIT_EventInfo* event, u32 row);
u32 ORXAPP_EXTEPG_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                             u32 event);
// Decision calls: the arrows are taken without effect, BACK and EXIT close (1); others 0.
u32 ORXAPP_EXTEPG_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key);
// Paint, paint end and exit of dialog 85.
u32 ORXAPP_EXTEPG_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
// The boxes, key hints and texts of the dialog's event (its user parameter).
void ORXAPP_EXTEPG_DialogFillInfoAndDrawEventInfo(ORXGFX_Dlg* dlg);

// Operations that nothing calls.
void ORXAPP_EXTEPG_DialogGDIHandling(void);
u32 ORXAPP_EXTEPG_DialogVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top, u32 reason,
                                       struct ORXGFX_VirtCell* cell);
void ORXAPP_KEY_YELLOW_ADD_REMAINDER(void);
void ORXAPP_EXTEPG_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_KEY_RED_ADD_RECORD(void);

#ifdef __cplusplus
}
#endif

#endif
