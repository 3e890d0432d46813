// The fields of the tuning forms (manual scan, signal level, OTA configuration): a number field
// and a choice list per row, in the 17-pixel font with a red focus. The forms differ only in
// where their column stands, so each passes its geometry. UI task only.
#ifndef ORX_SCREENS_MENUS_TUNING_FIELDS_H
#define ORX_SCREENS_MENUS_TUNING_FIELDS_H

#include "gfx/list_controls.h"

#ifdef __cplusplus
extern "C" {
#endif

// Where a form's field column stands (dialog coordinates): row r at y = firstY + rowStep x r.
// A style or frame colour of 0 leaves the control's default.
typedef struct ORXAPP_TuningFieldLayout {
    i32 x;
    i32 firstY;
    i32 rowStep;
    i32 width;
    i32 height;
    u32 style;
    u32 borderColour;
} ORXAPP_TuningFieldLayout;

// An edit field of `digits` digits holding `value` in decimal; false when it cannot be made.
bool ORXAPP_TUNING_CreateNumberField(ORXGFX_Dlg* dlg, const ORXAPP_TuningFieldLayout* layout, u16 id, u32 row,
                                     u8 digits, u32 value);
// A one-column list of the `count` strings `labels`, centred; false when it cannot be made.
bool ORXAPP_TUNING_CreateChoiceList(ORXGFX_Dlg* dlg, const ORXAPP_TuningFieldLayout* layout, u16 id, u32 row,
                                    const u32* labels, u16 count);
// The decimal number an edit field holds; 0 when its text cannot be read.
u32 ORXAPP_TUNING_FieldNumber(ORXGFX_Dlg* dlg, u16 id);

#ifdef __cplusplus
}
#endif

#endif
