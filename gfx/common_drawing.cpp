// Common dialog drawing.
#include "gfx/common_drawing.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "gfx/app_services.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/gfx_layer.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"

namespace {

// Turns string ids, images and rectangles into calls of the drawing layer on hVpHandle, filling in
// default places where the caller gives a null rectangle. Popups all pass through ShowPopup, and
// the timed ones through ShowPopupForASecond, which adds the erase. Functions that draw several
// pieces OR the results together, so zero means that every piece returned zero, while a non-zero
// value may mix several codes. Nothing is remembered between calls; the signal bars fetch a fresh
// demodulator status each time.
constexpr u32 kCentred = 20, kLeftMiddle = 17, kLabelFlags = 21;
// The status record's words that the bars show: the strength and quality percentages.
constexpr u32 kStrengthWord = offsetof(ORXDEMOD_TuneParams, ui4Strength) / sizeof(u32);
// A byte offset divided by four gives the index into the status seen as 32-bit words: a field at
// byte 44 is word 11.
constexpr u32 kQualityWord = offsetof(ORXDEMOD_TuneParams, ui4Quality) / sizeof(u32);
constexpr i32 kSeparatorMinHeight = 300;
constexpr u32 kTextBuffer = 64;

const ORXGFX_Rect kScreen = {0, 0, ORXGFX_SCREEN_WIDTH, ORXGFX_SCREEN_HEIGHT};
const ORXGFX_Rect kHeader = {62, 16, 600, 88};
const ORXGFX_Rect kHeaderImage = {52, 36, 40, 40};
const ORXGFX_Rect kHelpBar = {62, 520, 600, 30};

int ShowPopup(u32 id) { return ORXAPP_GDI_DrawGDIMessage(nullptr, id); }

// The result is the drawing's; what the erase returns is dropped. The caller's task stays here
// until the erase returns.
int ShowPopupForASecond(u32 id) {
    const int r = ShowPopup(id);
    ORXAPP_GDI_EraseGDIMessage(1);
    return r;
}

u32 Length(const u8* text) { return ORXGFX_GetTextLength(text); }

u16 TextWidth(ORXGFX_Font font, const u8* text) {
    u16 w = 0, h = 0;
    ORXGFX_GetTextWidthHeight(font, text, &w, &h, Length(text));
    return w;
}

// A non-zero service menu state is handed back before the bar or the demodulator is touched, so
// callers can't tell it from a drawing result by its value alone.
int UpdateSignalBar(ORXGFX_Dlg* dlg, u16 id, u32 word) {
    if (const u32 menu = ORXGFXAPP_ServiceMenuActive()) return static_cast<int>(menu);
    ORXGFX_Cntrl* bar = ORXGFX_GetCntrlHande(dlg, id);
    // The bar shows one word of the demodulator's status record (quality or strength).
    ORXDEMOD_TuneParams status = {};
    ORXGFXAPP_GetDemodStatus(&status);
    u32 words[sizeof(status) / sizeof(u32)];
    // Copying into a word array lets one function pick either percentage by index without reading
    // the struct through a pointer of another type. An index past the record gives an empty bar
    // instead of a read beyond the array.
    memcpy(words, &status, sizeof(status));
    ORXGFX_SetProgressFillColor(bar, ORXGENUI_WHITE);
    return ORXGFX_SetFilledItems(bar, word < sizeof(words) / sizeof(words[0]) ? static_cast<u16>(words[word]) : 0);
}

}  // namespace

extern "C" {

int ORXGENUI_DrawPleaseWaitDialog(void) { return ShowPopup(ORXSTR_PLEASE_WAIT); }
int ORXGENUI_ErasePleaseWaitDialog(u32 wait) { return ORXAPP_GDI_EraseGDIMessage(wait); }
int ORXAPP_GDI_ErasePleaseWaitGDI(void) { return ORX_OK; }
int ORXGENUI_DrawDeleteAllDialogsMessage(void) { return ShowPopup(ORXSTR_DELETE_ALL_IN_PROGRESS); }
int ORXGENUI_DrawFactoryResetInprogressMessage(void) { return ShowPopup(ORXSTR_FACTORY_RESET_IN_PROGRESS); }
int ORXGENUI_ShowDataBaseEmptyMessage(void) { return ShowPopupForASecond(ORXSTR_DATABASE_EMPTY); }

int ORXGENUI_ShowNoServiceErrorMessage(void) {
    if (const u32 menu = ORXGFXAPP_ServiceMenuActive()) return static_cast<int>(menu);
    return ShowPopupForASecond(ORXSTR_SERVICE_NOT_AVAILABLE);
}

int ORXGENUI_ShowStandByMessage(void) { return ShowPopupForASecond(ORXSTR_BOX_TO_STANDBY); }
int ORXGENUI_DrawPVRStatusMessages(u32 stringId) { return ShowPopupForASecond(stringId); }
int ORXGENUI_DrawMPStatusMessages(u32 stringId) { return ShowPopupForASecond(stringId); }

// The refuse and accept calls form a pair around the blocking popup. A return added between them
// would leave the remote refused.
int ORXGENUI_DrawGDIMessage(u32 stringId) {
    ORXGFXAPP_RefuseRemote();
    const int r = ShowPopupForASecond(stringId);
    ORXGFXAPP_AcceptRemote();
    return r;
}

int ORXGENUI_DrawDialogBackground(const ORXGFX_Rect* rect, const ORXGFX_Img* image, u32 mode) {
    const ORXGFX_Rect& r = rect ? *rect : kScreen;
    int result = ORXGFX_DrawImage(image, hVpHandle, &r, mode, kCentred);
    // The separators lie at fixed screen rows, whatever the rectangle's position. A height of
    // exactly 300 gets none; 301 gets both. They come after the image so that it doesn't cover
    // them.
    if (r.height > kSeparatorMinHeight) {
        result |= ORXGFX_DrawLine(hVpHandle, 10, 500, 710, 500, ORXGENUI_GREY);
        result |= ORXGFX_DrawLine(hVpHandle, 10, 80, 710, 80, ORXGENUI_GREY);
    }
    return result;
}

int ORXGENUI_DrawDialogBackgroundWithOutHelpLines(const ORXGFX_Rect* rect, const ORXGFX_Img* image, u32 mode) {
    const ORXGFX_Rect& r = rect ? *rect : kScreen;
    ORX_TRACE("background image %p area %p rect %d %d %d %d\n", static_cast<const void*>(image),
              static_cast<void*>(hVpHandle), r.x, r.y, r.width, r.height);
    return ORXGFX_DrawImage(image, hVpHandle, &r, mode, kCentred);
}

// The text wins over the image: with a text the image is ignored, and without one the rectangle
// and colour are. A rectangle of (100, 20, 300, 40) becomes (100, 20, 600, 40).
int ORXGENUI_DrawDlgHeaderTextAlone(const u8* text, const ORXGFX_Rect* rect, u32 colour, const ORXGFX_Img* image) {
    if (text) {
        // Headers are centred in 600 pixels whatever width the caller gives.
        const ORXGFX_Rect r = rect ? ORXGFX_Rect{rect->x, rect->y, kHeader.width, rect->height} : kHeader;
        return ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_25), text, &r, colour, 0, kCentred,
                               Length(text));
    }
    if (image == ORXGFX_NO_IMG) return ORX_OK;
    return ORXGFX_DrawImage(image, hVpHandle, &kHeaderImage, 0, kCentred);
}

int ORXGENUI_DrawDlgDualHeaderText(const u8* text, const u8* second, const ORXGFX_Rect* rect, u32 colour,
                                   u32 secondColour) {
    if (!text) return ORX_BAD_PARAM;
    ORXGFX_Font big = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_31);
    ORXGFX_Rect r = rect ? *rect : kHeader;
    // The box is narrowed to the measured text, because its right edge decides where the second
    // text begins.
    r.width = TextWidth(big, text);
    if (!rect) r.height = kHeader.height;
    int result = ORXGFX_TextDraw(hVpHandle, big, text, &r, colour, 0, kLeftMiddle, Length(text));
    if (!second) return result;
    char buf[kTextBuffer + 8];
    // The brackets and spaces take four characters and the terminator one, so 67 bytes of the
    // second text fit in the 72-byte buffer; a longer one is cut and loses its closing bracket.
    snprintf(buf, sizeof buf, "( %s )", reinterpret_cast<const char*>(second));
    const u8* t = reinterpret_cast<const u8*>(buf);
    ORXGFX_Font small = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    // The second text starts 10 pixels after the first: at x 62 with a first text 200 wide, it
    // starts at 272. Its row and height are fixed and don't follow the caller's rectangle.
    const ORXGFX_Rect s = {r.x + r.width + 10, 44, TextWidth(small, t), 30};
    result |= ORXGFX_TextDraw(hVpHandle, small, t, &s, secondColour, 0, kLeftMiddle, Length(t));
    return result;
}

int ORXGENUI_DrawRectangleWithIconBorder(const ORXGFX_Rect* rect, const ORXGFX_Img* frame, u32 borderColour,
                                         u32 fillColour, u32 inset, u32 fill) {
    if (!rect) return ORX_OK;
    (void)borderColour;   // the frame image is the border
    int result = ORXGFX_DrawImage(frame, hVpHandle, rect, ORXGFX_IMG_NINE, kCentred);
    if (fill) {
        const i32 in = static_cast<i32>(inset);
        // The inset comes off both sides, so the size shrinks by twice its value: (100, 100, 200,
        // 80) with inset 4 gives (104, 104, 192, 72). It must stay under half of the shorter side
        // to leave something to fill. The fill follows the frame image and covers its middle.
        const ORXGFX_Rect inner = {rect->x + in, rect->y + in, rect->width - 2 * in, rect->height - 2 * in};
        result |= ORXGFX_FillRectangle(hVpHandle, &inner, fillColour, 0);
    }
    return result;
}

int ORXGENUI_DrawRectangle(const ORXGFX_Rect* rect, u32 colour) { return ORXGFX_FillRectangle(hVpHandle, rect, colour, 0); }

int ORXGUI_DrawMenuTopBorder(void) {
    const ORXGFX_Rect r = {0, 0, 720, 80};
    return ORXGFX_FillRectangle(hVpHandle, &r, ORXGENUI_GREY, 0);
}

int ORXGUI_DrawMenuBottomBorder(void) {
    const ORXGFX_Rect r = {0, 476, 720, 80};
    return ORXGFX_FillRectangle(hVpHandle, &r, ORXGENUI_GREY, 0);
}

int MENUGENUI_SecurityBootIntimation(void) { return ORXGFX_ClearScreen(hVpHandle, ORXGENUI_LIGHT_GREY); }

int ORXGENUI_DrawText(ORXGFX_Font font, u32 stringId, const ORXGFX_Rect* rect, u32 colour, u32 background, u32 flags) {
    // An id without a string returns -1 and draws nothing.
    const char* s = ORXAPP_GetStringByID(stringId);
    if (!s) return -1;
    u8 buf[kTextBuffer];
    memset(buf, 0, sizeof buf);
    // With its terminator: a text that does not fit is cut to 62 characters.
    ORXGEN_MemCopySrcToDest(buf, sizeof buf, s, static_cast<u32>(strlen(s)) + 1);
    // Guarantees a terminator for the length count below, even when the copy filled the buffer.
    buf[sizeof buf - 1] = 0;
    return ORXGFX_TextDraw(hVpHandle, font, buf, rect, colour, background, flags, Length(buf));
}

int ORXGENUI_DrawHelpInfo(const ORXGFX_Rect* rect, const ORXGFX_Img* const* icons, const u16* stringIds,
                          ORXGFX_Font font, u32 unused1, u32 unused2, u32 labelGap, u32 itemGap, u32 count) {
    (void)unused1;
    (void)unused2;
    // A working copy: its x is the pen that moves right from item to item, while the caller's
    // rectangle stays as it was.
    ORXGFX_Rect r = rect ? *rect : kHelpBar;
    int result = ORX_OK;
    for (u32 i = 0; i < count; ++i) {
        const ORXGFX_Img* icon = icons ? icons[i] : nullptr;
        const bool hasIcon = icon && icon != ORXGFX_NO_IMG;
        if (hasIcon) {
            // The height is first raised to the icon's, then both sides are divided by 1.6 and
            // truncated. A 40 by 40 icon in the 30-high default bar is drawn into 25 by 25.
            if (static_cast<i32>(icon->ui4Height) > r.height) r.height = static_cast<i32>(icon->ui4Height);
            r.width = static_cast<i32>(icon->ui4Width / 1.6);
            r.height = static_cast<i32>(r.height / 1.6);
            result |= ORXGFX_DrawImage(icon, hVpHandle, &r, 0, kCentred);
        }
        if (stringIds && stringIds[i]) {
            const u8* text = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(stringIds[i]));
            if (text) {
                const u16 w = TextWidth(font, text);
                // The label is placed after the icon's full width, not the reduced one. With x 62,
                // an icon 40 wide and a label gap of 5, the label starts at 107.
                if (hasIcon) r.x += static_cast<i32>(icon->ui4Width + labelGap);
                r.width = w;
                result |= ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_12), text, &r, ORXGENUI_BLACK,
                                          ORXGENUI_TEAL, kLabelFlags, Length(text));
            }
        }
        // The width is the label's if one was drawn, otherwise the reduced icon's. A label 60 wide
        // at 107 with an item gap of 20 puts the next item at 187.
        r.x += r.width + static_cast<i32>(itemGap);
    }
    return result;
}

int ORXGENUI_UpdateSignalStrengthUIParams(ORXGFX_Dlg* dlg, u16 id) { return UpdateSignalBar(dlg, id, kStrengthWord); }
int ORXGENUI_UpdateSignalQualityUIParams(ORXGFX_Dlg* dlg, u16 id) { return UpdateSignalBar(dlg, id, kQualityWord); }

void ORXGENUI_DrawChannelInfoForLockedService(void) {
    // The update writes to the active dialog, so it runs only while that is the channel banner; on
    // other screens the call does nothing.
    if (!ORXGFX_IsDialogActive(hVpHandle) || ORXGFX_GetActiveDlgCtrlId(0) != ORXDLG_CHANNEL_BANNER) return;
    ORXGFXAPP_ChanBanUpdateInfoOnDisplay(gpstActiveDlg);
}

void ORXGENUI_UpdateProgressInfoForFailedCarrier(void) {
    ORXGFXAPP_AutoScanUpdateTuningProgUIInfo();
}

void ORXGENUI_TuningParamsGDIHandling(u32 flag) {
    if (flag == 0) ORXGFXAPP_AutoScanDrawTuningParams(0);
}

}  // extern "C"
