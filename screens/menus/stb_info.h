// The STB information screen (dialog 124): the hardware and software version lines, drawn once
// when it opens. RED and BLUE copy the application image from the USB disk into its flash
// partition and restart the box once the image was written and read back; any other result is
// shown on the screen's own result line for five seconds and the screen stays. UI task only.
#ifndef ORX_SCREENS_MENUS_STB_INFO_H
#define ORX_SCREENS_MENUS_STB_INFO_H

#include "gfx/dialog.h"

// The labels and value lines, screen coordinates.
#define ORXAPP_STBINFO_LABEL_X 100
#define ORXAPP_STBINFO_VALUE_X 270
#define ORXAPP_STBINFO_FIRST_Y 96
#define ORXAPP_STBINFO_LINE_H 30
// The area of the update's progress and result box.
#define ORXAPP_STBINFO_BOX_X 60
#define ORXAPP_STBINFO_BOX_Y 276
#define ORXAPP_STBINFO_BOX_W 640
#define ORXAPP_STBINFO_BOX_H 120
#define ORXAPP_STBINFO_BOX_COLOUR 0xFF000080u
#define ORXAPP_STBINFO_PAUSE_MS 1000
#define ORXAPP_STBINFO_RESULT_MS 5000
// The image type of the application partition, and the update's result that restarts.
#define ORXAPP_STBINFO_APPLFS_IMAGE 28
#define ORXAPP_STBINFO_UPDATE_WRITTEN 1

// The USB update of one image type (SERVICEMENU_UpdateImages): 1 written and read back, 0 no
// such partition or name, -1 no disk or image, another negative value a failed write.
typedef i32 (*ORXAPP_UpdateImagesFn)(u32 imageType);

#ifdef __cplusplus
extern "C" {
#endif

extern ORXGFX_SavedImg* hGDISTBInfoImage;   // ORXGFX_NO_SAVED when none

// Start-up thread: the layer of the USB update registers its entry (null unsets: -1).
void ORXAPP_STBINFO_RegisterUpdateImages(ORXAPP_UpdateImagesFn fn);

// Opens and draws the screen with `userParam`; the final unlock's result.
u32 ORXAPP_STBINFO_Dialog(u32 userParam);
u32 ORXAPP_STBINFO_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                              u32 event);
u32 ORXAPP_STBINFO_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_STBINFO_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_STBINFO_DialogMessageHandling(ORXGFX_Dlg* dlg, u32 event);
// The update of RED (143) or BLUE (146): its box, the copy, the result line, the restore.
// The update's result.
i32 ORXAPP_STBINFO_UsbUpdate(u32 key);

// The two labels and the two version lines of the screen.
void ORXAPP_STBINFO_DrawOptimizeSubTitleText(void);
void ORXAPP_STBINFO_DrawOptmizeSTBInfoText(void);
void ORXAPP_STBINFO_DrawFooter(void);
// The compiled-in version lines.
void ORXAPP_STBINFO_HardwareLine(char* out, u32 size);
void ORXAPP_STBINFO_SoftwareLine(char* out, u32 size);
// The result line of the update keys.
void ORXAPP_STBINFO_ResultLine(u32 key, i32 result, char* out, u32 size);

// Kept without a caller: the full column of box-information labels and values.
void ORXAPP_STBINFO_DrawSubTitleText(void);
void ORXAPP_STBINFO_DrawSTBInfoText(void);
// The value lines of that column, row 0..15 (the empty ones "").
void ORXAPP_STBINFO_InfoValue(u32 row, char* out, u32 size);
// The current local time as "%x - %I:%M%p", traced; 0.
i32 GetTimeForSWVersion(void);

#ifdef __cplusplus
}
#endif

#endif
