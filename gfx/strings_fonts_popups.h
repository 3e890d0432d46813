// The English string table (ids 0..799), the four UI fonts made from the embedded face, and
// the popup message: a white box with one centred black text drawn straight onto an area over
// whatever is there, and erased by putting the saved screen back. Popups run in the calling
// task, normally the UI task; the popup state is one global set without a lock.
#ifndef ORX_GFX_STRINGS_FONTS_POPUPS_H
#define ORX_GFX_STRINGS_FONTS_POPUPS_H

#include "gfx/text.h"

#define ORXAPP_STRING_COUNT 800

enum ORXAPP_FontSize { ORXAPP_FONT_12 = 0, ORXAPP_FONT_17 = 1, ORXAPP_FONT_25 = 2, ORXAPP_FONT_31 = 3 };

// A caller's popup position: 0 in x or y keeps the default; width and height are read only
// while dialog 207 is active.
struct ORXAPP_GdiPosition {
    u32 x;
    u32 y;
    u32 width;
    u32 height;
};

#ifdef __cplusplus
extern "C" {
#endif

extern const char* const acStringEnglist[ORXAPP_STRING_COUNT];
// The embedded TrueType face (DejaVu Sans Book) and its size in bytes.
extern const u8 FontData[];
extern const u32 FontDataSize;
extern ORXGFX_Font gui4FontHdlEngSizeSmall;
extern ORXGFX_Font gui4FontHdlEngSize16;
extern ORXGFX_Font gui4FontHdlEngSize24;
extern ORXGFX_Font gui4FontHdlEngSize30;
// The main display area, in which every dialog and popup draws, and the watermark area.
extern ORXGFX_Vp* hVpHandle;
extern ORXGFX_Vp* hVpWaterMarkHandle;
extern ORXGFX_Rect gstGDIRect;
extern ORXGFX_Rect gstGDIRect3;
extern ORXGFX_SavedImg* hGDIImageInfo;   // the screen under the popup, or ORXAPP_NO_SAVED_SCREEN

#define ORXAPP_NO_POPUP_STRING 0xFFFFFFFFu
#define ORXAPP_NO_SAVED_SCREEN ((ORXGFX_SavedImg*)(uintptr_t)0xFFFFFFFFu)

// The text of an id; null for 800 and above.
const char* ORXAPP_GetStringByID(u32 id);
// The four fonts (12, 17, 25, 31 pixels), once at start-up; returns the last handle.
ORXGFX_Font ORXAPP_CreateFont(void);
// The font of a size index 0..3 for language 0 (English); 0 otherwise.
ORXGFX_Font ORXAPP_GetFontHdlByLangCodeAndSize(u32 language, u32 sizeIndex);
ORXGFX_Font ORXAPP_GetFontHandleBySize(u32 sizeIndex);
u32 ORXAPP_GetLanguageCode(void);
ORXGFX_Font ORXAPP_CreateFontForFPDisplay(u32 pixelSize);
int ORXAPP_DeleteFPFont(ORXGFX_Font face);
// Length of a text in bytes; with a buffer, clears that many bytes and copies the text.
u32 ORXGFX_ConvertEngStaticText2Unicode(const u8* text, u8* buffer);

// Popups. The result is the text drawing's, or 1 when the screen under the box cannot be saved.
int ORXAPP_GDI_DrawGDIMessage(const ORXAPP_GdiPosition* pos, u32 stringId);
int ORXAPP_GDI_DrawGDIMessage1(const ORXAPP_GdiPosition* pos, u32 stringId, ORXGFX_Vp* area);
int ORXAPP_GDI_DrawGDIUserText(const ORXAPP_GdiPosition* pos, const char* text);
// Erasing blocks the calling task for the wait, with the remote refused meanwhile.
int ORXAPP_GDI_EraseGDIMessage(u32 wait);
int ORXAPP_GDI_EraseGDIMessageAfterDelay(u32 seconds);
int ORXAPP_GDI_EraseGDIMessage1(u32 wait, ORXGFX_Vp* area);
int ORXAPP_GDI_FreeImageMemory(void);
// The string id of the popup shown last (it stays after the erase), ORXAPP_NO_POPUP_STRING
// before any or after the forget; what the host's tools and tests read of the user's view. Any task.
u32 ORXAPP_GDI_GetLastStringId(void);
// The string id of the popup on screen now, ORXAPP_NO_POPUP_STRING while none is. Any task.
u32 ORXAPP_GDI_GetShownStringId(void);
void ORXAPP_GDI_ForgetLastStringId(void);

#ifdef __cplusplus
}
#endif

#endif
