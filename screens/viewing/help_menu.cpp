// The help screen: the topic list and the seven pages of instruction lines.
#include "screens/viewing/help_menu.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/key_table.h"

// Shows a list of help topics and, on OK, the instruction lines of the chosen one, both inside a
// single dialog. ORXAPP_HELPMENU_Dialog creates the list; ORXAPP_HELPMENU_DialogHook then receives
// decision calls and events. A page is not a dialog of its own but is painted over the list, and
// this flag, 1 while a page is up, decides how keys and paints are treated. One topic number,
// counted from 0, selects the list row, the title string and the page table.
u32 gIsSecondHelpMenuActive = 0;

namespace {

constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
// The topic titles follow each other from kStrFirstTopic in row order, so topic 2 has string 365.
constexpr u32 kStrHelpMenu = 362, kStrFirstTopic = 363;
constexpr u32 kListStyle = 0x01901011u;
// Topic numbers count from 0, so the constant below is the third page. With ten lines it is the
// longest, and it has a starting height of its own.
constexpr u32 kTallPage = 2;

// Each entry is one drawn row. Nothing wraps the text, so a long instruction is split by hand and
// its continuation is indented under the first part.
const char* const pi2Help1Strings[] = {
    "1. Press CH+/CH- or UP/DOWN keys to select a desired channel.",
    "2. Enter your desired channel number using 0-9 keys directly.",
    "3. Go to Guide by pressing the GUIDE/LIST key.",
    "4. Here you can see the genre list. From the list you can choose your",
    "      desired channel by navigating.",
};
const char* const pi2Help2Strings[] = {
    "  1. To invoke Guide, press MENU key, select Edit option by navigating,",
    "      then select Genre List.",
    "  2. In this menu, you can see the available genres, by navigating",
    "      you can select your desired channel.",
    "  3. To set Reminder, press MENU key, select Settings by navigating,",
    "      then select Timer Settings.",
};
const char* const pi2Help3Strings[] = {
    "1. Open Menu by pressing MENU key.",
    "2. Select Settings by using LEFT/RIGHT keys.",
    "3. Select Timer Settings by using UP/DOWN keys.",
    "4. Select OFF option by using OK key, a menu will be opened to set Reminder.",
    "5. Choose a timer mode by using LEFT/RIGHT keys.",
    "6. Then, select Channel, Date, Wakeup Time and Duration that you need",
    "      to set Reminder by uisng UP/DOWN/LEFT/RIGHT Keys.",
    "7. After this, finally press OK key to save the Reminder.",
    "8. To delete a Single Reminder, use RED key in the Timer Settings Menu.",
    "9. To delete a All Reminder, use GREEN key in the Timer Settings Menu.",
};
const char* const pi2Help4Strings[] = {
    "1. Open Menu by pressing MENU key.",
    "2. Select Edit by using LEFT/RIGHT keys.",
    "3. Select Edit Favourites by using UP/DOWN keys.",
    "4. You can select a channel to mark as FAV, press OK key.",
    "5. New channel will be added in the right side list.",
    "6. To save the changes, press OK key.",
    "7. To choose another FAV list, press FAV key.",
    "8. If you want to delete a channel from FAV, press RIGHT key to moved",
    "      focus to FAV list. Press OK key to delete the channel from FAV list.",
};
const char* const pi2Help5Strings[] = {
    "1. Press Yellow key to open the menu.",
    "2. By using the LEFT/RIGHT/UP/DOWN keys you can select the Audio Language",
    "      and Audio Mode as you wish.",
};
const char* const pi2Help6Strings[] = {
    "1. Open Menu by pressing MENU key.",
    "2. Select Edit by using LEFT/RIGHT keys.",
    "3. Select Edit Lock/Unlock by using UP/DOWN keys",
    "4. Using RED key you can set Lock and Remove Lock for any channels.",
    "5. Finally press OK key to save the modifications.",
};
const char* const pi2Help7Strings[] = {
    "1. Press GREEN key to open the search menu.",
    "2. Using LEFT/RIGHT/UP/DOWN keys to select a character, then press OK key.",
    "3. Selected character channel will be appear in right side Channel list.",
    "4. You can use GREEN key to move focus to Channel list.",
    "5. In the Channel list you can use UP/DOWN keys to select a channel,",
    "      then press OK key.",
    "6. To erase a character press YELLOW key.",
    "7. Finally by pressing the EXIT key to exit the menu.",
};

// The tables have no end marker, so the count must travel with the pointer.
struct Page {
    const char* const* lines;
    u32 count;
};
// Takes the count from the array's size, which works on the array itself and not on a pointer to
// it. pi2Help5Strings gives 3, and an added line is counted without further change.
#define ORX_HELP_PAGE(table) {table, sizeof table / sizeof table[0]}
// The order must match the list rows and the title strings, since the same topic number indexes
// them all.
const Page kPages[ORXAPP_HELPMENU_TOPICS] = {
    ORX_HELP_PAGE(pi2Help1Strings), ORX_HELP_PAGE(pi2Help2Strings), ORX_HELP_PAGE(pi2Help3Strings),
    ORX_HELP_PAGE(pi2Help4Strings), ORX_HELP_PAGE(pi2Help5Strings), ORX_HELP_PAGE(pi2Help6Strings),
    ORX_HELP_PAGE(pi2Help7Strings),
};
#undef ORX_HELP_PAGE

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

// Any nonzero `page` swaps the OK icon for the back icon, because BACK leads from a page to the
// list while OK has no effect there.
void DrawHelpBar(u32 page) {
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, page ? guacBackIcon : guacOKIcon, guacExitIcon};
    const u16 labels[] = {0, 0, 0};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), 0, 0, 5, 20, 3);
}

// Draws over whatever is on screen, so the background has to be painted before. Line i lies i
// steps below the first; an unknown topic has a count of 0 and draws nothing.
void DrawPageLines(u32 topic) {
    u32 count = 0;
    const char* const* lines = ORXAPP_HELPMENU_PageLines(topic, &count);
    i32 y = topic == kTallPage ? ORXAPP_HELPMENU_TALL_PAGE_Y : ORXAPP_HELPMENU_FIRST_Y;
    for (u32 i = 0; i < count; ++i, y += ORXAPP_HELPMENU_LINE_STEP) {
        const ORXGFX_Rect rect = {ORXAPP_HELPMENU_LINE_X, y, 590, 30};
        const u8* text = reinterpret_cast<const u8*>(lines[i]);
        ORXGFX_TextDraw(hVpHandle, Font17(), text, &rect, ORXGENUI_WHITE, 0, ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER,
                        ORXGFX_GetTextLength(text));
    }
}

void BackToList(ORXGFX_Dlg* dlg) {
    // Cleared first so that keys and paints are treated as the list's again. The background then
    // covers the page, and the list is drawn last because the background would hide it.
    gIsSecondHelpMenuActive = 0;
    ORXGEN_LockVp(hVpHandle);
    ORXAPP_HELPMENU_DialogGDIHandling(0, 0);
    ORXGFX_DrawListCntrl(ORXGFX_GetCntrlHande(dlg, ORXAPP_HELPMENU_LIST_ID), ORXGFX_LIST_DRAW_FOCUS);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

}  // namespace

extern "C" {

u32 ORXAPP_HELPMENU_Dialog(void) {
    ORXGFX_CntrlDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.ui2Id = ORXDLG_HELP;
    desc.stRect = kDialogRect;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font17();
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_HELPMENU_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return 1;
    // Static because the list descriptor holds a pointer to it beyond this call's setup.
    static const u16 kWidth[1] = {580};
    ORXGFX_CntrlDesc d;
    memset(&d, 0, sizeof d);
    d.ui2Id = ORXAPP_HELPMENU_LIST_ID;
    d.stRect = {25, 86, 580, 342};
    d.ui4Style = kListStyle;
    d.ui4DrawMode = 1;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.ui4BorderColour = 0xFF48474Bu;
    d.pstFont = Font17();
    d.stList.ui4FocusColour = 0xFF48474Bu;
    d.stList.ui4FocusTextColour = 0xFFFFFFFFu;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.pstCellImage = guacBlackIcon;
    d.stList.ui2Items = ORXAPP_HELPMENU_TOPICS;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = 38;
    d.stList.pui2ColWidths = kWidth;
    // The list asks this handler for its texts, which is why no rows are inserted here.
    d.stList.pfVirtHandler = ORXAPP_HELPMENU_DialogVirtualHandler;
    if (ORXGFX_CreateListControl(dlg, &d) == ORXGFX_NO_CNTRL) {
        // A dialog without its list is of no use, so it is closed again and the caller gets 1, as
        // when the dialog itself fails.
        ORXGFX_CloseDialog(dlg, 0);
        return 1;
    }
    // Must be 0 before the draw below: the paint handling leaves out the background while a page
    // is marked active.
    gIsSecondHelpMenuActive = 0;
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 0;
}

u32 ORXAPP_HELPMENU_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 marks a decision call with the key in `param`. For a key event, `value`
    // instead carries the selected row.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_HELPMENU_DialogDecisionHandler(dlg, static_cast<u32>(param), event);
    // OK works from the list alone; while a page is up, further presses are not passed on, so the
    // page is not drawn again.
    if (event == ORXGFX_EVT_KEY_DOWN && !gIsSecondHelpMenuActive) {
        ORXAPP_HELPMENU_DialogVirtualKeyHandling(static_cast<u32>(param), value);
    }
    ORXAPP_HELPMENU_DialogMessageHandling(dlg, id, event);
    return 0;
}

u32 ORXAPP_HELPMENU_DialogDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event) {
    if (event != ORXGFX_CLASS_KEY_DOWN) return 0;
    switch (key) {
        case ORX_VK_KEY_UP:
        // While a page is up, UP and DOWN are taken here so that the hidden list does not move its
        // focus beneath it. In the list they pass through.
        case ORX_VK_KEY_DOWN: return gIsSecondHelpMenuActive ? 1 : 0;
        case ORX_VK_KEY_LEFT:
        case ORX_VK_KEY_RIGHT: return 1;
        case ORX_VK_KEY_BACK:
            // BACK goes one step at a time, from a page to the list and from the list out of the
            // dialog, whereas EXIT leaves from either.
            if (gIsSecondHelpMenuActive) BackToList(dlg);
            else ORXAPP_HELPMENU_DialogExitHandling(dlg, 1);
            return 1;
        case ORX_VK_KEY_EXIT: ORXAPP_HELPMENU_DialogExitHandling(dlg, 1); return 1;
        default: return 0;
    }
}

void ORXAPP_HELPMENU_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, u32 event) {
    // The page is not part of the dialog's own painting, so a repaint during a page must not put
    // the list background over it.
    if (event == ORXGFX_EVT_PAINT && id == ORXDLG_HELP && !gIsSecondHelpMenuActive) {
        ORXAPP_HELPMENU_DialogGDIHandling(0, 0);
    } else if (event == ORXGFX_EVT_EXIT) {
        ORXAPP_HELPMENU_DialogExitHandling(dlg, 0);
    }
}

void ORXAPP_HELPMENU_DialogVirtualKeyHandling(u32 key, uintptr_t value) {
    if (key == ORX_VK_KEY_OK) ORXAPP_HELPMENU_DrawHlepStrings(value);
}

void ORXAPP_HELPMENU_DrawHlepStrings(uintptr_t value) {
    // The upper 16 bits are the row: 0x00020000 opens topic 2. A row beyond the last topic is
    // ignored before anything on screen or the flag changes.
    const u32 topic = static_cast<u32>(value >> 16);
    if (topic >= ORXAPP_HELPMENU_TOPICS) return;
    ORXGEN_LockVp(hVpHandle);
    gIsSecondHelpMenuActive = 1;
    // Background and title first, then the lines, all under the lock so the page appears as a
    // whole.
    ORXAPP_HELPMENU_DialogGDIHandling(1, topic);
    DrawPageLines(topic);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_HELPMENU_DialogGDIHandling(u32 page, u32 topic) {
    ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
    // `topic` counts only with a nonzero `page`; the list uses its own title and passes 0.
    const u32 title = page ? kStrFirstTopic + topic : kStrHelpMenu;
    ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(title)), nullptr, ORXGENUI_WHITE,
                                    nullptr);
    DrawHelpBar(page);
}

u32 ORXAPP_HELPMENU_DialogVirtualHandler(ORXGFX_Dlg*, u16 id, u32 row, u32 column, u32, u32, ORXGFX_VirtCell* cell) {
    if (id != ORXAPP_HELPMENU_LIST_ID || column != 0 || !cell || row >= ORXAPP_HELPMENU_TOPICS) return 0;
    // Bounded by the cell's text size, so a long title is cut and still terminated.
    snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%s",
             ORXAPP_GetStringByID(kStrFirstTopic + row));
    cell->ui4Flags = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
    return 0;
}

// Serves two ways out. With `byKey` set, it deletes the dialog, clears the screen and brings back
// the on-screen icons. From the exit event the dialog is already going, so nothing is deleted and
// the channel banner is drawn.
void ORXAPP_HELPMENU_DialogExitHandling(ORXGFX_Dlg* dlg, u32 byKey) {
    if (!byKey) {
        ORXGEN_DrawChannelBanner();
        return;
    }
    ORXGFX_DeleteDialog(dlg, 0, 0);
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_ShowOnScreenIcons();
}

// `count` may be null. For an unknown topic the result is null and the count 0, so a loop over the
// count never touches the pointer.
const char* const* ORXAPP_HELPMENU_PageLines(u32 topic, u32* count) {
    if (topic >= ORXAPP_HELPMENU_TOPICS) {
        if (count) *count = 0;
        return nullptr;
    }
    if (count) *count = kPages[topic].count;
    return kPages[topic].lines;
}

}  // extern "C"
