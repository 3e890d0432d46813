// The fields of the tuning forms.
#include "screens/menus/tuning_fields.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gfx/common_drawing.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/strings_fonts_popups.h"

namespace {

// Builds the edit fields and choice lists of a form from one shared descriptor and reads an edit
// field's number back. FieldDesc zeroes the descriptor and fills in what both kinds have in
// common. Each create function then adds its own edit or list part and reports whether the control
// came into being. No state is kept here: the caller holds the layout and finds its fields again
// by id.
ORXGFX_CntrlDesc FieldDesc(const ORXAPP_TuningFieldLayout& layout, u16 id, u32 row) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = id;
    desc.ui4Style = layout.style;
    // With firstY 100 and rowStep 40, row 2 stands at y = 180.
    desc.stRect = {layout.x, layout.firstY + layout.rowStep * static_cast<i32>(row), layout.width, layout.height};
    desc.ui4DrawMode = 1;
    desc.ui4BgColour = ORXGENUI_BLACK;
    desc.ui4TextColour = ORXGENUI_WHITE;
    desc.ui4BorderColour = layout.borderColour;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    return desc;
}

}  // namespace

extern "C" {

bool ORXAPP_TUNING_CreateNumberField(ORXGFX_Dlg* dlg, const ORXAPP_TuningFieldLayout* layout, u16 id, u32 row,
                                     u8 digits, u32 value) {
    // Twelve bytes hold the longest 32-bit value, 4294967295, with its terminator.
    char text[12];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    ORXGFX_CntrlDesc desc = FieldDesc(*layout, id, row);
    // Number fields drop the layout's frame colour, so borderColour shows on choice lists only.
    desc.ui4BorderColour = 0;
    desc.stEdit.ui1Length = digits;
    desc.stEdit.pcText = text;
    desc.stEdit.pstFocusImage = guacNewNFFocusIconRed;
    desc.stEdit.ui4FocusColour = ORXGENUI_BLACK;
    desc.stEdit.ui4CursorColour = ORXGENUI_WHITE;
    return ORXGFX_CreateEditCtrl(dlg, &desc) != ORXGFX_EDIT_REFUSED;
}

bool ORXAPP_TUNING_CreateChoiceList(ORXGFX_Dlg* dlg, const ORXAPP_TuningFieldLayout* layout, u16 id, u32 row,
                                    const u32* labels, u16 count) {
    const u16 columnWidth[] = {static_cast<u16>(layout->width)};
    ORXGFX_CntrlDesc desc = FieldDesc(*layout, id, row);
    desc.stList.ui2Items = count;
    desc.stList.ui2Columns = 1;
    desc.stList.ui2RowHeight = static_cast<u16>(layout->height);
    desc.stList.pui2ColWidths = columnWidth;
    desc.stList.pstFocusImage = guacNewNFFocusIconRed;
    desc.stList.ui4FocusColour = ORXGENUI_BLACK;
    desc.stList.ui4FocusTextColour = ORXGENUI_WHITE;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &desc);
    // A refused list is reported before a row is inserted, so the loop below works on a real
    // control.
    if (list == ORXGFX_NO_CNTRL) return false;
    for (u16 i = 0; i < count; ++i) {
        ORXGFX_InsertRow(list, i, 0, reinterpret_cast<const u8*>(ORXAPP_GetStringByID(labels[i])),
                         ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER, nullptr);
    }
    return true;
}

}  // extern "C"

// strtoul stops at the first character that is not a digit, and text without digits gives 0. A
// result of 0 can therefore mean a typed zero, an empty field or a failed read.
u32 ORXAPP_TUNING_FieldNumber(ORXGFX_Dlg* dlg, u16 id) {
    char text[16];
    memset(text, 0, sizeof text);
    if (ORXGFX_GetCntrlText(ORXGFX_GetCntrlHande(dlg, id), reinterpret_cast<u8*>(text)) != ORX_OK) return 0;
    return static_cast<u32>(strtoul(text, nullptr, 10));
}
