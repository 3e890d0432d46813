// The PIN box and the confirmation box as the menu screens reach them: through the entries
// their screen registers (the shared operations' PIN entry, the dispatch's confirmation entry),
// so a menu works before those boxes land and, unset, refuses what needs them. UI task only;
// both block it in the box's modal wait.
#ifndef ORX_SCREENS_MENUS_MENU_BOXES_H
#define ORX_SCREENS_MENUS_MENU_BOXES_H

#include "gfx/areas.h"

#define ORXAPP_MENU_BOX_Y 230
#define ORXAPP_ANSWER_YES 1u

#ifdef __cplusplus
extern "C" {
#endif

// The PIN box, forced (it asks even when a PIN was given before): 1 for a valid PIN, else the
// key that closed it; 0 when no PIN box is registered. `position` null: the box's own place.
u32 ORXAPP_MENU_AskPin(const ORXGFX_Rect* position);
// The confirmation box with question `stringId`, not clearing: 1 for YES; 0 unset.
u32 ORXAPP_MENU_Confirm(u32 stringId, const ORXGFX_Rect* position);
// The place both boxes take over the main menu: {0, 230}.
const ORXGFX_Rect* ORXAPP_MENU_BoxPosition(void);

#ifdef __cplusplus
}
#endif

#endif
