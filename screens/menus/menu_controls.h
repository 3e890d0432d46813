// Controls that the menu screens build alike: the scroll bar beside a list, the service lists
// of the edit screens (rows of 38 pixels with a red focus and black cells), the help bar along
// the bottom of a menu, and the bounded copy of a broadcast name into a cell. UI task only.
#ifndef ORX_SCREENS_MENUS_MENU_CONTROLS_H
#define ORX_SCREENS_MENUS_MENU_CONTROLS_H

#include "gfx/list_controls.h"

#define ORXAPP_MENU_SERVICE_ROW_HEIGHT 38
#define ORXAPP_MENU_SERVICE_LIST_STYLE 0x09901091u
#define ORXAPP_MENU_SCROLL_THUMB 0xFFFFFFFFu

#ifdef __cplusplus
extern "C" {
#endif

// A scroll bar of the menus' look (style 0x00080000, background black, frame 0xFF3F3F3F,
// inset 4) `width` pixels wide with the thumb colour given; ORXGFX_EDIT_REFUSED when it cannot
// be made. The list that takes it places and frees it.
ORXGFX_Cntrl* ORXAPP_MENU_CreateScrollBar(ORXGFX_Dlg* dlg, u16 id, u32 width, u32 thumbColour);
// The descriptor of a virtual service list at `rect` (inside the dialog) with `columns` of
// `widths` and 2 pixels between them, rows from `handler`, the scroll bar beside it.
ORXGFX_CntrlDesc ORXAPP_MENU_ServiceListDesc(u16 id, ORXGFX_Rect rect, u16 columns, const u16* widths,
                                             ORXGFX_VirtHandler handler, ORXGFX_Cntrl* scrollBar);
// Creates the service list of `desc` beside its scroll bar `bar`; when the list cannot be made
// frees the bar and closes `dlg`, so the caller has nothing left to undo, and returns false.
bool ORXAPP_MENU_CreateServiceListOrClose(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc, ORXGFX_Cntrl* bar);
// The help bar at its default place in the 17-pixel font: `count` items of an icon (or null)
// and a string id (or 0).
void ORXAPP_MENU_DrawHelpBar(const ORXGFX_Img* const* icons, const u16* stringIds, u32 count);
// A stored service name (not terminated at its full 32 characters) into a cell's text.
void ORXAPP_MENU_CopyServiceName(const char* name, ORXGFX_VirtCell* cell);

#ifdef __cplusplus
}
#endif

#endif
