// The EPG schedule screen (dialog 240): a small modal box in which an event of the event
// guide becomes a timer of the wake-up timer table. "Schedule Type" (list 241) chooses a
// recording timer or one that only switches to the service, "Schedule Mode" (list 242) the
// repetition; OK saves the table to flash, BACK or EXIT cancel. Only the guide's dormant
// recording operation opens it. UI task only; the caller waits for the exit code.
#ifndef ORX_SCREENS_VIEWING_EPG_SCHEDULE_H
#define ORX_SCREENS_VIEWING_EPG_SCHEDULE_H

#include "db/event_query.h"
#include "gfx/dialog.h"

// Results of ORXAPP_EPGSCHEDULE_Dialog: the two exit codes, and the screen that did not open.
#define ORXAPP_EPGSCHEDULE_SAVED 14u
#define ORXAPP_EPGSCHEDULE_CANCELLED 138u
#define ORXAPP_EPGSCHEDULE_NOT_OPENED 1u

// The lists of the box.
#define ORXAPP_EPGSCHEDULE_TYPE_LIST 241u
#define ORXAPP_EPGSCHEDULE_MODE_LIST 242u

#ifdef __cplusplus
extern "C" {
#endif

// Opens the box for `event` (the guide's entry, read until the exit; start and end calendars
// with month 1 to 12 and the full year) of the service at active-list index `serviceIndex`,
// and waits: 14 when a timer was saved, 138 when cancelled, 1 when the dialog or a list
// could not be made (or there is no event). `kind` is stored only; `unused` is not read.
u32 ORXAPP_EPGSCHEDULE_Dialog(u32 kind, const ORXEIT_EventInfo* event, uintptr_t unused, u16 serviceIndex);
u32 ORXAPP_EPGSCHEDULE_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                  u32 event);
// Decision calls (value -1): 1 consumed (UP, DOWN, which move between the two lists), 0 not.
u32 ORXAPP_EPGSCHEDULE_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key);
// OK saves, BACK and EXIT close with 138; other keys are the focused list's.
void ORXAPP_EPGSCHEDULE_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
// The save of OK: the timer of the focused type and mode stored, changed or deleted, the table
// written to flash and the box closed with 14. An invalid start (message 205), a conflict
// (message 119), no free slot or a refused table operation leave the box open.
void ORXAPP_EPGSCHEDULE_DialogSelectKeyHandling(ORXGFX_Dlg* dlg);

#ifdef __cplusplus
}
#endif

#endif
