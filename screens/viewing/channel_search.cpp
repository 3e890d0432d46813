// Channel search: the keypad, the search text, the result building by name prefix and the
// switch to a result.
#include "screens/viewing/channel_search.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/key_table.h"
#include "platform/os/memory.h"

// Lets the user type the start of a service name on a five-row keypad and pick from the services
// whose names begin with it. Calls enter through the dialog hook, which splits them into a
// decision call, keys and messages. A keypad press goes through EditPadTextDraw to SetEditBoxText,
// which changes acText and redraws it, while BuildSearchInfoList separately turns that text into
// pstResults and ui2Count. Both virtual handlers read cell text from gstSearchState when a list is
// drawn, so the state has to change before the control is redrawn. The exit event frees the
// results and the saved help image and brings the banner back.
ORXAPP_SearchState gstSearchState = {};
// Holds ORXGFX_NO_SAVED, not null, while there is no saved picture; every test in this code
// compares against that value.
ORXGFX_SavedImg* ghHelpInfoImage = ORXGFX_NO_SAVED;

namespace {

// kStrChannelTune serves twice: as the header of the screen and as the message in the empty result
// area before anything is typed.
constexpr u32 kStrChannelTune = 1, kStrServiceNotAvailable = 210, kStrPlaceholder = 359, kStrErase = 339,
              kStrToggle = 638;
constexpr ORXGFX_Rect kResultArea = {460, 142, 188, 272};
constexpr ORXGFX_Rect kHelpArea = {62, 490, 600, 30};
// The frame leaves 6 pixels round the video on every side: 167 + 6 = 173, 87 + 6 = 93, 200 - 12 =
// 188 and 145 - 12 = 133. Change the two rectangles together.
constexpr ORXGFX_Rect kPreviewBox = {167, 87, 200, 145};
constexpr ORXGFX_Rect kPreviewVideo = {173, 93, 188, 133};
// Keeps the low 14 bits of ui2Lcn, so 0xC065 is shown and looked up as 0x0065, which is 101.
constexpr u16 kLcnMask = 0x3FFF;
constexpr u16 kPageRows = 8;

const char* const kDigitRow[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "_"};
const char* const kCommandRow[] = {"SPACE", "CAPS", "<--"};
const char* const kCommandRowCaps[] = {"SPACE", "smalls", "<--"};
const char* const kLetterRows[3][2] = {{"qwertyuiop", "QWERTYUIOP"}, {"asdfghjkl", "ASDFGHJKL"}, {"zxcvbnm-", "ZXCVBNM-"}};
// In screen order from top to bottom. MoveRow steps through this array, and the case toggle relies
// on the digit row being entry 0.
constexpr u16 kKeypadRows[] = {ORXAPP_SEARCH_DIGIT_ROW_ID, ORXAPP_SEARCH_TOP_ROW_ID, ORXAPP_SEARCH_MIDDLE_ROW_ID,
                               ORXAPP_SEARCH_BOTTOM_ROW_ID, ORXAPP_SEARCH_COMMAND_ROW_ID};
constexpr u32 kKeypadRowCount = sizeof kKeypadRows / sizeof kKeypadRows[0];

ORXGFX_Font Font17() { return ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17); }

// A range test, so the five row ids must stay consecutive, with the digit row lowest and the
// command row highest.
bool IsKeypadRow(u16 id) { return id >= ORXAPP_SEARCH_DIGIT_ROW_ID && id <= ORXAPP_SEARCH_COMMAND_ROW_ID; }

u32 FocusedColumn(ORXGFX_Dlg* dlg, u16 id) {
    // The selection comes packed, row in the high and column in the low 16 bits: 0x00020003 is row
    // 2, column 3. All ones means no selection and is read as 0 here and in FocusedRow.
    const u32 packed = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, id));
    return packed == 0xFFFFFFFFu ? 0 : packed & 0xFFFFu;
}

u32 FocusedRow(ORXGFX_Dlg* dlg, u16 id) {
    const u32 packed = ORXGFX_GetListCtrlCurSelRowCol(ORXGFX_GetCntrlHande(dlg, id));
    return packed == 0xFFFFFFFFu ? 0 : packed >> 16;
}

void ShowText(ORXGFX_Dlg* dlg) {
    ORXGFX_Cntrl* edit = dlg ? ORXGFX_GetCntrlHande(dlg, ORXAPP_SEARCH_EDIT_ID) : nullptr;
    if (edit) ORXGFX_SetCntrlText(edit, reinterpret_cast<const u8*>(ORXAPP_SEARCH_EditBoxText()), 1);
}

// Writes the character over the cursor mark and puts the mark behind it: "ab|" and 'c' give
// "abc|". The longest text uses the whole 29-byte array: 27 characters, the mark and the
// terminator.
void Append(char c) {
    size_t n = strlen(gstSearchState.acText);
    if (n > 0) --n;   // the mark
    // With 27 characters n is 27 and drops to 26, so the last character is overwritten and the
    // terminator lands on index 28, the last byte of the array.
    if (n >= ORXAPP_SEARCH_MAX_CHARS) n = ORXAPP_SEARCH_MAX_CHARS - 1;   // a full text: the 27th is replaced
    gstSearchState.acText[n] = c;
    gstSearchState.acText[n + 1] = ORXAPP_SEARCH_MARK;
    gstSearchState.acText[n + 2] = '\0';
}

void EraseLast() {
    const size_t n = strlen(gstSearchState.acText);
    // An empty text or a lone mark has nothing to erase, and n - 2 below would wrap for a length
    // under 2.
    if (n < 2) return;
    gstSearchState.acText[n - 2] = ORXAPP_SEARCH_MARK;
    gstSearchState.acText[n - 1] = '\0';
    // "a|" has become "|" here. Emptying it matters because EditBoxText and KeyPadDrawBkg take the
    // first byte as the sign that something was typed.
    if (n - 1 == 1) gstSearchState.acText[0] = '\0';   // only the mark: the placeholder again
}

void MoveRow(ORXGFX_Dlg* dlg, u16 id, u32 key) {
    u32 i = 0;
    while (i < kKeypadRowCount && kKeypadRows[i] != id) ++i;
    // The focus is on a control outside the keypad, so there is no neighbouring row to go to.
    if (i == kKeypadRowCount) return;
    // Wraps at both ends: DOWN from index 4 gives 5 % 5 = 0, UP from index 0 gives 4 % 5 = 4.
    // Adding the count less one keeps the unsigned value from going below zero.
    const u32 next = key == ORX_VK_KEY_DOWN ? (i + 1) % kKeypadRowCount : (i + kKeypadRowCount - 1) % kKeypadRowCount;
    ORXGFX_SetFocusInId(dlg, kKeypadRows[next], 1);
}

void FocusResults(ORXGFX_Dlg* dlg, u16 from) {
    // Remembered before the focus moves, so that BackFromResults can return to the same keypad
    // row.
    gstSearchState.ui2RememberedFocus = from;
    ORXGFX_SetFocusInId(dlg, ORXAPP_SEARCH_RESULT_LIST_ID, 1);
}

void BackFromResults(ORXGFX_Dlg* dlg) {
    // The remembered id is not cleared, which lets OnKeyOfResults test it again after this call.
    if (gstSearchState.ui2RememberedFocus) ORXGFX_SetFocusInId(dlg, gstSearchState.ui2RememberedFocus, 1);
}

// Presses whichever command key is selected in that row, even while another row has the focus.
// With no selection the column is 0, the space key.
void PressCommandRow(ORXGFX_Dlg* dlg) {
    ORXAPP_SEARCH_EditPadTextDraw(dlg, ORXAPP_SEARCH_COMMAND_ROW_ID, FocusedColumn(dlg, ORXAPP_SEARCH_COMMAND_ROW_ID));
}

// Moves by 8 rows and stops at the ends: of 10 results, row 5 goes to row 0 with CH_UP and to row
// 9 with CH_DOWN. Needs at least one result, since ui2Count - 1u would wrap at 0; the key handler
// tests this when coming from the keypad, and the decision handler holds keys back on an empty
// list.
void PageResults(ORXGFX_Dlg* dlg, u16 focus, u32 key) {
    // From the keypad the first page key also moves the focus into the list, which stores the row
    // to return to.
    if (focus != ORXAPP_SEARCH_RESULT_LIST_ID) FocusResults(dlg, focus);
    const u32 row = FocusedRow(dlg, ORXAPP_SEARCH_RESULT_LIST_ID);
    const u32 target = key == ORX_VK_KEY_CH_UP ? (row >= kPageRows ? row - kPageRows : 0)
                                               : (row + kPageRows < gstSearchState.ui2Count ? row + kPageRows
                                                                                           : gstSearchState.ui2Count - 1u);
    ORXGFX_SetListFocusRow(ORXGFX_GetCntrlHande(dlg, ORXAPP_SEARCH_RESULT_LIST_ID), static_cast<u16>(target), 1);
}

void OnKeyOfResults(ORXGFX_Dlg* dlg, u32 key) {
    if (key == ORX_VK_KEY_OK) {
        ORXAPP_SEARCH_DialogSelectKeyHandling(dlg, static_cast<u16>(FocusedRow(dlg, ORXAPP_SEARCH_RESULT_LIST_ID)), 0);
    } else if (key == ORX_VK_KEY_YELLOW || key == ORX_VK_KEY_INFO) {
        // The focus goes back first; the selected command key is then pressed as if from the
        // keypad. With no remembered row only the text is drawn again.
        BackFromResults(dlg);
        if (gstSearchState.ui2RememberedFocus) PressCommandRow(dlg);
        else ShowText(dlg);
    }
}

void DrawCentred(u32 stringId, const ORXGFX_Rect& rect) {
    ORXGENUI_DrawText(Font17(), stringId, &rect, ORXGENUI_WHITE, 0, ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER);
}

}  // namespace

extern "C" {

u32 ORXAPP_SEARCH_Dialog(void) { return 0; }

u32 ORXAPP_SEARCH_DialogHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // A value of -1 marks the call that asks whether to hold the key back; param is then the key.
    // Other calls are real events and return 0.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_SEARCH_DialogDecisionHandler(dlg, id, static_cast<u32>(param), event);
    ORXAPP_SEARCH_DialogMessageHandling(dlg, id, param, value, event);
    return 0;
}

// Looks only at the focus and the result count, not at the key. This keeps the result branch of
// the key handler from running with a count of 0.
u32 ORXAPP_SEARCH_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16, u32, u32) {
    return ORXGFX_GetFocusInId(dlg) == ORXAPP_SEARCH_RESULT_LIST_ID && gstSearchState.ui2Count == 0 ? 1 : 0;
}

void ORXAPP_SEARCH_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t, u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT:
            // The whole background is tied to the paint of one row. Without this test each
            // control's paint would draw it again over the controls already there.
            if (id != ORXAPP_SEARCH_DIGIT_ROW_ID) return;
            // One bracket of its own: the row is also repainted alone, without the dialog's end.
            ORXGEN_LockVp(hVpHandle);
            ORXGENUI_DrawDialogBackground(nullptr, MainmenuBGIcon, ORXGFX_IMG_STRETCH);
            ORXGFX_DrawImage(guacBlackIcon, hVpHandle, &kPreviewBox, ORXGFX_IMG_NINE, 20);
            ORXAPP_SEARCH_KeyPadDrawBkg();
            ORXGENUI_DrawDlgHeaderTextAlone(reinterpret_cast<const u8*>(ORXAPP_GetStringByID(kStrChannelTune)), nullptr,
                                            ORXGENUI_WHITE, nullptr);
            // Must follow the background, because the first call saves that strip of the screen as
            // the picture to restore later.
            ORXAPP_SEARCH_DrawHelp();
            ORXGEN_UnLockVp(hVpHandle, nullptr);
            return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_SEARCH_DialogVirtualKeyHandling(dlg, static_cast<u32>(param)); return;
        case ORXGFX_EVT_EXIT: ORXAPP_SEARCH_DialogFreeImageHandling(); return;
        default: return;
    }
}

// The order of the tests decides: closing keys work wherever the focus is, UP and DOWN come next,
// and what remains is split by whether the result list has the focus.
void ORXAPP_SEARCH_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    const u16 focus = ORXGFX_GetFocusInId(dlg);
    const bool onResults = focus == ORXAPP_SEARCH_RESULT_LIST_ID;
    const bool hasResults = gstSearchState.ui2Count != 0;
    if (key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT || key == ORX_VK_KEY_SEARCH) {
        ORXGFX_DeleteDialog(dlg, 1, key);
    } else if (key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN) {
        // No row change here while the results have the focus: MoveRow serves the keypad alone.
        if (onResults) return;
        ORXGEN_LockVp(hVpHandle);
        MoveRow(dlg, focus, key);
        ORXGEN_UnLockVp(hVpHandle, nullptr);
    } else if (onResults) {
        if (key == ORX_VK_KEY_GREEN) BackFromResults(dlg);
        else if (key == ORX_VK_KEY_CH_UP || key == ORX_VK_KEY_CH_DOWN) PageResults(dlg, focus, key);
        else OnKeyOfResults(dlg, key);
    } else if (key == ORX_VK_KEY_OK && IsKeypadRow(focus)) {
        ORXAPP_SEARCH_EditPadTextDraw(dlg, focus, FocusedColumn(dlg, focus));
    } else if (key == ORX_VK_KEY_GREEN && hasResults) {
        // Green and the page keys enter the list only when it has rows, so the focus is not moved
        // into an empty one.
        FocusResults(dlg, focus);
    } else if ((key == ORX_VK_KEY_CH_UP || key == ORX_VK_KEY_CH_DOWN) && hasResults) {
        PageResults(dlg, focus, key);
    } else if (key == ORX_VK_KEY_YELLOW) {
        ORXAPP_SEARCH_SetEditBoxText(dlg, "", ORXAPP_SEARCH_ERASE);
    } else if (key == ORX_VK_KEY_INFO) {
        PressCommandRow(dlg);
    }
}

// Letter keys come back in one static buffer that the next letter call overwrites, so copy the
// text before asking for another key. Captions and digits are constants and stay valid.
const char* ORXAPP_SEARCH_KeyText(u16 row, u32 column) {
    static char key[2];
    const u32 caps = gstSearchState.ui4Caps ? 1 : 0;
    switch (row) {
        case ORXAPP_SEARCH_DIGIT_ROW_ID: return column < 11 ? kDigitRow[column] : "";
        case ORXAPP_SEARCH_COMMAND_ROW_ID: return column < 3 ? (caps ? kCommandRowCaps : kCommandRow)[column] : "";
        case ORXAPP_SEARCH_TOP_ROW_ID:
        case ORXAPP_SEARCH_MIDDLE_ROW_ID:
        case ORXAPP_SEARCH_BOTTOM_ROW_ID: {
            // Row 118, column 2 with caps off reads kLetterRows[1][0][2], which is 'd'; with caps
            // on the second index is 1 and gives 'D'.
            const char* letters = kLetterRows[row - ORXAPP_SEARCH_TOP_ROW_ID][caps];
            if (column >= strlen(letters)) return "";
            key[0] = letters[column];
            key[1] = '\0';
            return key;
        }
        default: return "";
    }
}

u32 ORXAPP_SEARCH_DialogKeyPadVirtualHandler(ORXGFX_Dlg*, u16 id, u32, u32 column, u32, u32, ORXGFX_VirtCell* cell) {
    if (!cell || !IsKeypadRow(id)) return 0;
    snprintf(reinterpret_cast<char*>(cell->aui1Text), sizeof cell->aui1Text, "%s", ORXAPP_SEARCH_KeyText(id, column));
    cell->ui4Flags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
    return 0;
}

u32 ORXAPP_SEARCH_DialogServiceListVirtualHandler(ORXGFX_Dlg*, u16 id, u32 row, u32 column, u32, u32,
                                                  ORXGFX_VirtCell* cell) {
    // pstResults is tested as well as the count, because a failed allocation leaves ui2Count set
    // with no records behind it.
    if (!cell || id != ORXAPP_SEARCH_RESULT_LIST_ID || !gstSearchState.pstResults || row >= gstSearchState.ui2Count) return 0;
    const ORXDB_ServiceInfo& svc = gstSearchState.pstResults[row];
    char* text = reinterpret_cast<char*>(cell->aui1Text);
    if (column == 0) snprintf(text, sizeof cell->aui1Text, "%04u", static_cast<unsigned>(svc.ui2Lcn & kLcnMask));
    else snprintf(text, sizeof cell->aui1Text, "%.*s", static_cast<int>(sizeof svc.acName), svc.acName);
    cell->ui4Flags = (column == 0 ? ORXGFX_TXT_HCENTER : ORXGFX_TXT_LEFT) | ORXGFX_TXT_VCENTER;
    return 0;
}

void ORXAPP_SEARCH_EditPadTextDraw(ORXGFX_Dlg* dlg, u16 row, u32 column) {
    if (row != ORXAPP_SEARCH_COMMAND_ROW_ID) {
        ORXAPP_SEARCH_SetEditBoxText(dlg, ORXAPP_SEARCH_KeyText(row, column), ORXAPP_SEARCH_APPEND);
    } else if (column == ORXAPP_SEARCH_SPACE_KEY) {
        // Space needs its own case: the caption from KeyText is "SPACE", and appending its first
        // character would type an S.
        ORXAPP_SEARCH_SetEditBoxText(dlg, " ", ORXAPP_SEARCH_APPEND);
    } else if (column == ORXAPP_SEARCH_CAPS_KEY) {
        ORXAPP_SEARCH_CapsLockAndSmallLetterDraw(dlg);
    } else if (column == ORXAPP_SEARCH_ERASE_KEY) {
        ORXAPP_SEARCH_SetEditBoxText(dlg, "", ORXAPP_SEARCH_ERASE);
    }
}

// Only the first character of `text` is used, and an empty text appends nothing. The edit box is
// redrawn and the follow-up step runs even when nothing changed.
void ORXAPP_SEARCH_SetEditBoxText(ORXGFX_Dlg* dlg, const char* text, u32 mode) {
    if (mode == ORXAPP_SEARCH_APPEND && text && text[0]) Append(text[0]);
    else if (mode == ORXAPP_SEARCH_ERASE) EraseLast();
    ShowText(dlg);
    ORXAPP_SEARCH_BuildSearchServiceMode();
}

const char* ORXAPP_SEARCH_EditBoxText(void) {
    return gstSearchState.acText[0] ? gstSearchState.acText : ORXAPP_GetStringByID(kStrPlaceholder);
}

void ORXAPP_SEARCH_BuildSearchServiceMode(void) { ORXGENUI_ShowNoServiceErrorMessage(); }

// Works in two passes: one counts the matches so the array can be allocated at its exact size, the
// other fills it. The comparison is case-sensitive, so "bb" does not find "BBC".
void ORXAPP_SEARCH_BuildSearchInfoList(ORXGFX_Dlg* dlg, u16 sourceCount) {
    char prefix[ORXAPP_SEARCH_TEXT_SIZE + 1];
    snprintf(prefix, sizeof prefix, "%s", gstSearchState.acText);
    size_t length = strlen(prefix);
    // The cursor mark is part of acText but not of a name; left in, it would prevent the matches.
    if (length && prefix[length - 1] == ORXAPP_SEARCH_MARK) prefix[--length] = '\0';
    const ORXDB_ServiceInfo* source = gstSearchState.pstSource;
    u16 count = 0;
    // An empty prefix is kept out on purpose: strncmp with length 0 returns 0, and every service
    // would match.
    if (length && source)
        for (u16 i = 0; i < sourceCount; ++i) count += strncmp(source[i].acName, prefix, length) == 0;
    ORXAPP_SEARCH_FreeAllocatedMeMory();
    // The old array goes before the new count is stored, and its pointer is null from here until a
    // new array is assigned.
    gstSearchState.ui2Count = count;
    if (count) {
        auto* results = static_cast<ORXDB_ServiceInfo*>(ORXCOM_MemAlloc(ORXCOM_MODULE_APPL, count * sizeof(ORXDB_ServiceInfo)));
        gstSearchState.pstResults = results;
        for (u16 i = 0, n = 0; results && i < sourceCount; ++i) {
            if (strncmp(source[i].acName, prefix, length) != 0) continue;
            // Only the name and the masked number are copied. The other fields of a result are
            // zero and must not be used as service data.
            memset(&results[n], 0, sizeof results[n]);
            memcpy(results[n].acName, source[i].acName, sizeof results[n].acName);
            results[n++].ui2Lcn = source[i].ui2Lcn & kLcnMask;
        }
    }
    ORXGFX_Cntrl* list = dlg ? ORXGFX_GetCntrlHande(dlg, ORXAPP_SEARCH_RESULT_LIST_ID) : nullptr;
    if (list) ORXGFX_SetNoOfVirtItems(list, count);
    // Runs after ui2Count is updated, since the count decides between a plain cleared area and a
    // message. The rows are then drawn on top of the cleared area.
    ORXAPP_SEARCH_KeyPadDrawBkg();
    if (list && count) ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_PAINT);
}

// Leaves ui2Count alone; both callers set it themselves. The null pointer makes a repeated call do
// nothing.
void ORXAPP_SEARCH_FreeAllocatedMeMory(void) {
    if (gstSearchState.pstResults) ORXCOM_DeAlloc(ORXCOM_MODULE_APPL, gstSearchState.pstResults);
    gstSearchState.pstResults = nullptr;
}

u16 ORXAPP_SEARCH_GetLCNfromBrowseList(u16 row) {
    if (!gstSearchState.pstResults || row >= gstSearchState.ui2Count) return 0;
    return gstSearchState.pstResults[row].ui2Lcn & kLcnMask;
}

void ORXAPP_SEARCH_DialogSelectKeyHandling(ORXGFX_Dlg*, u16 row, u32 flag) {
    // Cleared before the switch and set again only after a valid PIN, so a status from an earlier
    // service does not carry over.
    ORXGEN_SetPasswordBannerStatusForLockedService(0);
    u16 index = 0;
    // Results hold a channel number, while the switch takes an index in the active list, so the
    // number is translated for the current service mode first.
    ORXFUN_GetASLIndexByLCNNumber(&index, ORXAPP_SEARCH_GetLCNfromBrowseList(row), ORXFUN_GetCurrentServiceMode());
    if (ORXFUN_ServiceSwitchHandling2SpecificService(index, flag) == ORX_LOCKED) {
        // The PIN box is reached through a function pointer that may be null; the service then
        // stays locked, as it does after any answer but a valid one.
        ORXGEN_UpperCalls calls = {};
        ORXGEN_GetUpperCalls(&calls);
        if (calls.pfPasswordDialog && calls.pfPasswordDialog(0, nullptr, 0) == ORXGEN_PIN_ANSWER_VALID) {
            ORXGEN_SetPasswordBannerStatusForLockedService(1);
            ORXFUN_ServiceSwitchHandlingForLockedService();
        }
    }
    ORXGEN_LockVp(hVpHandle);
    // Whatever the outcome of the switch, the small preview window is set again.
    ORXAPP_SEARCH_DialogSetZoomWindowHandling();
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_SEARCH_CapsLockAndSmallLetterDraw(ORXGFX_Dlg* dlg) {
    gstSearchState.ui4Caps = !gstSearchState.ui4Caps;
    // Without a dialog only the case flag changes; rows drawn later pick it up through KeyText.
    if (!dlg) return;
    const u16 focus = ORXGFX_GetFocusInId(dlg);
    ORXGEN_LockVp(hVpHandle);
    // Starts at 1 because digits have no case. The command row is included since its middle
    // caption changes between "CAPS" and "smalls".
    for (u32 i = 1; i < kKeypadRowCount; ++i) {
        const u16 id = kKeypadRows[i];
        ORXGFX_Cntrl* row = ORXGFX_GetCntrlHande(dlg, id);
        // The focused row is drawn with the focus reason so that it keeps its highlight.
        if (row) ORXGFX_DrawListCntrl(row, id == focus ? ORXGFX_LIST_DRAW_FOCUS : ORXGFX_LIST_DRAW_PAINT);
    }
    ORXAPP_SEARCH_DialogSetZoomWindowHandling();
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ORXAPP_SEARCH_KeyPadDrawBkg(void) {
    ORXGFX_FillRectangle(hVpHandle, &kResultArea, ORXGENUI_BLACK, 0);
    if (gstSearchState.ui2Count) return;
    // An empty text gets the tuning prompt, a text without results the not-available message.
    DrawCentred(gstSearchState.acText[0] ? kStrServiceNotAvailable : kStrChannelTune, kResultArea);
}

void ORXAPP_SEARCH_DrawHelp(void) {
    // The strip is saved once, before any help is drawn on it. Later calls put it back first, so
    // labels are not drawn over older ones. If saving fails the sentinel stays and the next call
    // tries again.
    if (ghHelpInfoImage == ORXGFX_NO_SAVED) {
        ORXGFX_SavedImg* saved = ORXGFX_GetImage(hVpHandle, &kHelpArea, 0, 0);
        ghHelpInfoImage = saved ? saved : ORXGFX_NO_SAVED;
    }
    if (ghHelpInfoImage != ORXGFX_NO_SAVED) ORXGFX_PutImage(hVpHandle, ghHelpInfoImage, kHelpArea.x, kHelpArea.y);
    const ORXGFX_Img* const icons[] = {guacOKIcon, guacColorButtonYellowIcon, guacColorButtonGreenIcon};
    const u16 labels[] = {0, kStrErase, kStrToggle};
    ORXGENUI_DrawHelpInfo(nullptr, icons, labels, Font17(), 0, 0, 5, 20, 3);
}

ORXGFX_Rect ORXAPP_SEARCH_PreviewRect(u32 mode) {
    switch (mode) {
        case 4:
        case 5: return {120, 70, 120, 80};
        case 6: return {70, 50, 60, 70};
        case 7: return {70, 45, 60, 70};
        // Other modes use the main preview rectangle, so both rectangles passed to the zoom call
        // are then equal.
        default: return kPreviewVideo;
    }
}

void ORXAPP_SEARCH_DialogSetZoomWindowHandling(void) {
    // A local copy, because the zoom call takes a pointer that is not const.
    ORXGFX_Rect video = kPreviewVideo;
    const ORXGFX_Rect second = ORXAPP_SEARCH_PreviewRect(ORXAPP_UBGetVIDMode());
    ORXGEN_SetZoomWindow4GivenCoordinate(&video, &second, 0, 0, 0);
}

void ORXAPP_SEARCH_DialogFreeImageHandling(void) {
    ORXAPP_SEARCH_FreeAllocatedMeMory();
    // Set here because freeing the array does not reset the count, and the state outlives the
    // dialog.
    gstSearchState.ui2Count = 0;
    if (ghHelpInfoImage != ORXGFX_NO_SAVED) ORXGFX_FreeImage(ghHelpInfoImage);
    ghHelpInfoImage = ORXGFX_NO_SAVED;
    // The screen is cleared before the banner is drawn; the other way round would wipe the banner.
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_ResetZoomWindow();
    ORXGEN_DrawChannelBanner();
}

void ORXAPP_SEARCH_ChangingTheCntrlToChnlst(void) {}

}  // extern "C"
