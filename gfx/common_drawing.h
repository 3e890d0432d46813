// The drawing that every screen shares, so that all menus look the same: popup messages by
// string id, dialog backgrounds and headers, the help bar along the bottom of a menu, framed
// boxes, texts and rectangles, and the signal bars fed from the demodulator. Everything draws
// into the main area hVpHandle and runs in the calling task, as a rule the UI task; the
// one-second popups block that task for the second, with the remote-control keys refused.
#ifndef ORX_GFX_COMMON_DRAWING_H
#define ORX_GFX_COMMON_DRAWING_H

#include "gfx/dialog.h"

#define ORXGENUI_WHITE 0xFFFFFFFFu
#define ORXGENUI_BLACK 0xFF000000u
#define ORXGENUI_GREY 0xFF808080u
#define ORXGENUI_LIGHT_GREY 0xFF7F7F7Fu
#define ORXGENUI_TEAL 0xFF008080u

#ifdef __cplusplus
extern "C" {
#endif

// Popups at the default place: the Draw... ones stay up, the Show... ones and the status
// messages are erased after one second. Results are the popup drawing's.
int ORXGENUI_DrawPleaseWaitDialog(void);
int ORXGENUI_ErasePleaseWaitDialog(u32 wait);
int ORXAPP_GDI_ErasePleaseWaitGDI(void);
int ORXGENUI_DrawDeleteAllDialogsMessage(void);
int ORXGENUI_DrawFactoryResetInprogressMessage(void);
int ORXGENUI_ShowDataBaseEmptyMessage(void);
// Nothing while the factory service menu owns the box (its non-zero state is returned).
int ORXGENUI_ShowNoServiceErrorMessage(void);
int ORXGENUI_ShowStandByMessage(void);
int ORXGENUI_DrawPVRStatusMessages(u32 stringId);
int ORXGENUI_DrawMPStatusMessages(u32 stringId);
// The remote is refused from before the popup until after its erase.
int ORXGENUI_DrawGDIMessage(u32 stringId);

// Backgrounds, headers and boxes; a null rectangle takes the default named at each.
// The image over (0, 0, 720, 576) by default; a rectangle over 300 high gets two separators.
int ORXGENUI_DrawDialogBackground(const ORXGFX_Rect* rect, const ORXGFX_Img* image, u32 mode);
int ORXGENUI_DrawDialogBackgroundWithOutHelpLines(const ORXGFX_Rect* rect, const ORXGFX_Img* image, u32 mode);
// With a text: the 25-px font centred in 600 pixels from the rectangle's x ((62, 16, 600, 88)
// by default). Without: the image into (52, 36, 40, 40), or nothing for ORXGFX_NO_IMG.
int ORXGENUI_DrawDlgHeaderTextAlone(const u8* text, const ORXGFX_Rect* rect, u32 colour, const ORXGFX_Img* image);
int ORXGENUI_DrawDlgDualHeaderText(const u8* text, const u8* second, const ORXGFX_Rect* rect, u32 colour,
                                   u32 secondColour);
// The frame image as nine slices; with `fill`, the inside less `inset` filled. 0 for no rectangle.
int ORXGENUI_DrawRectangleWithIconBorder(const ORXGFX_Rect* rect, const ORXGFX_Img* frame, u32 borderColour,
                                         u32 fillColour, u32 inset, u32 fill);
int ORXGENUI_DrawRectangle(const ORXGFX_Rect* rect, u32 colour);
int ORXGUI_DrawMenuTopBorder(void);
int ORXGUI_DrawMenuBottomBorder(void);
int MENUGENUI_SecurityBootIntimation(void);

// Texts: a string of the table, at most 62 characters of it.
int ORXGENUI_DrawText(ORXGFX_Font font, u32 stringId, const ORXGFX_Rect* rect, u32 colour, u32 background, u32 flags);
// The help bar: `count` items of an optional icon and an optional label (string id 0: none),
// left to right from (62, 520, 600, 30) by default. The two words are not read.
int ORXGENUI_DrawHelpInfo(const ORXGFX_Rect* rect, const ORXGFX_Img* const* icons, const u16* stringIds,
                          ORXGFX_Font font, u32 unused1, u32 unused2, u32 labelGap, u32 itemGap, u32 count);

// Signal bars: the progress bar `id` of the dialog filled with the strength (word 16) or the
// quality (word 11) percentage of the demodulator status, in white.
int ORXGENUI_UpdateSignalStrengthUIParams(ORXGFX_Dlg* dlg, u16 id);
int ORXGENUI_UpdateSignalQualityUIParams(ORXGFX_Dlg* dlg, u16 id);

// Forwarders to the screens that own the drawing.
void ORXGENUI_DrawChannelInfoForLockedService(void);
void ORXGENUI_UpdateProgressInfoForFailedCarrier(void);
void ORXGENUI_TuningParamsGDIHandling(u32 flag);

#ifdef __cplusplus
}
#endif

#endif
