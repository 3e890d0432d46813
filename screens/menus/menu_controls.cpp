// Controls that the menu screens build alike.
#include "screens/menus/menu_controls.h"

#include <string.h>

#include "db/records.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/strings_fonts_popups.h"

namespace {

// Gives the menu lists one look. A screen makes its scroll bar first, passes it into the list
// descriptor, and then creates the list from that descriptor; if the list fails, the bar and the
// dialog are undone in one place. The remaining helpers draw the help line and copy bounded names
// into list cells.
constexpr u32 kScrollStyle = 0x00080000u;
constexpr u32 kScrollFrame = 0xFF3F3F3Fu;
constexpr u32 kScrollThumbFrame = 0xFAB6B0F8u;
constexpr u8 kScrollInset = 4;
constexpr u8 kColumnGap = 2;
constexpr u32 kHelpLabelGap = 4;
constexpr u32 kHelpItemGap = 12;

}  // namespace

extern "C" {

ORXGFX_Cntrl* ORXAPP_MENU_CreateScrollBar(ORXGFX_Dlg* dlg, u16 id, u32 width, u32 thumbColour) {
    ORXGFX_CntrlDesc d = {};
    d.ui2Id = id;
    d.ui4Style = kScrollStyle;
    d.stRect = {0, 0, (i32)width, 0};
    d.ui4BgColour = ORXGENUI_BLACK;
    d.ui4BorderColour = kScrollFrame;
    d.ui4TextColour = kScrollThumbFrame;
    d.ui4DrawMode = 1;
    // The bar and its thumb share one width.
    d.stScroll.ui4ThumbWidth = width;
    d.stScroll.ui4ThumbColour = thumbColour;
    d.stScroll.ui1ArrowHeight = kScrollInset;
    return ORXGFX_CreateScrollCtrl(dlg, &d);
}

ORXGFX_CntrlDesc ORXAPP_MENU_ServiceListDesc(u16 id, ORXGFX_Rect rect, u16 columns, const u16* widths,
                                             ORXGFX_VirtHandler handler, ORXGFX_Cntrl* scrollBar) {
    ORXGFX_CntrlDesc d = {};
    d.ui2Id = id;
    d.stRect = rect;
    d.ui4Style = ORXAPP_MENU_SERVICE_LIST_STYLE;
    d.ui4DrawMode = 1;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.ui4BgColour = ORXGENUI_BLACK;
    d.stList.ui4FocusColour = ORXGENUI_WHITE;
    d.stList.ui4FocusTextColour = ORXGENUI_WHITE;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.pstCellImage = guacBlackIcon;
    d.stList.ui2Columns = columns;
    d.stList.ui2RowHeight = ORXAPP_MENU_SERVICE_ROW_HEIGHT;
    d.stList.pui2ColWidths = widths;
    d.stList.pfVirtHandler = handler;
    d.stList.ui1ColGap = kColumnGap;
    // A refused bar is a marker value and not a control, so it must not reach the list; the field
    // then stays null from the clearing above.
    if (scrollBar != ORXGFX_EDIT_REFUSED) d.stList.pstScrollBar = scrollBar;
    return d;
}

bool ORXAPP_MENU_CreateServiceListOrClose(ORXGFX_Dlg* dlg, const ORXGFX_CntrlDesc* desc, ORXGFX_Cntrl* bar) {
    if (ORXGFX_CreateListControl(dlg, desc) != ORXGFX_NO_CNTRL) return true;
    // No list has taken the bar at this point, so it is freed here, before the dialog closes.
    if (bar != ORXGFX_EDIT_REFUSED) ORXGFX_DeleteScrollCtrl(bar);
    ORXGFX_CloseDialog(dlg, 0);
    return false;
}

void ORXAPP_MENU_DrawHelpBar(const ORXGFX_Img* const* icons, const u16* stringIds, u32 count) {
    ORXGENUI_DrawHelpInfo(nullptr, icons, stringIds, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), 0, 0, kHelpLabelGap,
                          kHelpItemGap, count);
}

void ORXAPP_MENU_CopyServiceName(const char* name, ORXGFX_VirtCell* cell) {
    if (!name || !cell) return;
    const size_t room = sizeof cell->aui1Text - 1;
    // The copy stops at the first terminator, the stored name's limit or one byte short of the
    // cell, whichever comes first. A name that fills its storage is thus never read past its end,
    // and the terminator below still fits.
    const size_t length = strnlen(name, ORXDB_NAME_LEN < room ? ORXDB_NAME_LEN : room);
    memcpy(cell->aui1Text, name, length);
    cell->aui1Text[length] = 0;
}

}  // extern "C"
