// Direct channel entry: the box, its digits, the name line and the commit.
#include "screens/viewing/direct_entry.h"

#include <stdlib.h>
#include <string.h>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "db/service_lists.h"
#include "db/user_db.h"
#include "db/user_settings.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/dialog_timers.h"
#include "gfx/edit_controls.h"
#include "gfx/gfx_layer.h"
#include "gfx/images.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "screens/viewing/channel_list.h"

namespace {

constexpr u32 kUnavailableString = 204;   // "Unavailable channel"
constexpr u32 kTickMs = 1000;
// Sets the length of the edit field, the text buffer and the number of digit slots alike. The
// largest entry, 9999, fits the u16 used for numbers.
constexpr u8 kDigits = 4;
// The id of the service list control inside the channel list dialog, not a control of this box.
constexpr u16 kListControl = 11;
constexpr ORXGFX_Rect kEntryBox = {550, 50, 116, 44};
constexpr ORXGFX_Rect kNameLine = {450, 96, 216, 26};
// Slots start at x 552, 578, 604 and 630, and the last ends at 662, inside the box that ends at
// 666. A slot is 32 wide with a step of 26, so neighbours overlap by 6 pixels.
constexpr i32 kFirstSlotX = 552, kSlotStep = 26, kSlotY = 55, kSlotW = 32, kSlotH = 34;

const ORXGFX_Img* const* DigitImages() {
    // Ordered by digit value, because DrawDigit uses key - ORX_VK_KEY_0 as the index.
    static const ORXGFX_Img* const kImages[] = {DigialNum0, DigialNum1, DigialNum2, DigialNum3, DigialNum4,
                                               DigialNum5, DigialNum6, DigialNum7, DigialNum8, DigialNum9};
    return kImages;
}

// Seconds since the last key.
u8 gui1TimerCount = 0;
ORXGFX_DlgTimerRec* ghDirentryTimer = nullptr;

bool IsDigit(u32 key) { return key >= ORX_VK_KEY_0 && key <= ORX_VK_KEY_9; }

bool IsCancelKey(u32 key) {
    return key == ORX_VK_KEY_MENU || key == ORX_VK_KEY_BACK || key == ORX_VK_KEY_EXIT || key == ORX_VK_KEY_CH_UP ||
           key == ORX_VK_KEY_CH_DOWN;
}

// The user parameter points at the params local of ORXAPP_DIRENTRY_Dialog. It stays valid because
// that function does not return before the dialog has ended.
const ORXAPP_DIRENTRY_Params* ParamsOf(const ORXGFX_Dlg* dlg) {
    return reinterpret_cast<const ORXAPP_DIRENTRY_Params*>(ORXGFX_GetDlgUserParam(dlg));
}

ORXGFX_Cntrl* Edit(ORXGFX_Dlg* dlg) { return ORXGFX_GetCntrlHande(dlg, ORXAPP_DIRENTRY_EDIT); }

// The edit field is the only store of the typed number; the digit pictures are just drawn. An
// empty field reads as 0.
u16 TypedNumber(ORXGFX_Dlg* dlg) {
    u8 text[kDigits + 1] = {};
    ORXGFX_GetCntrlText(Edit(dlg), text);
    return static_cast<u16>(atoi(reinterpret_cast<const char*>(text)));
}

void DrawDigit(u32 key, u32 slot) {
    // Other keys and positions past the fourth digit draw nothing, which also keeps the image
    // index within 0 to 9.
    if (!IsDigit(key) || slot >= kDigits) return;
    const ORXGFX_Rect r = {kFirstSlotX + kSlotStep * static_cast<i32>(slot), kSlotY, kSlotW, kSlotH};
    ORXGFX_DrawImage(DigitImages()[key - ORX_VK_KEY_0], hVpHandle, &r, ORXGFX_IMG_STRETCH, 0);
}

void DrawEntryBox() {
    ORXGFX_DrawRectangle(hVpHandle, &kEntryBox, 1, 1, 0, ORXGENUI_WHITE, 0xDC000000u);
}

// Stops the timer before the dialog goes, so that no tick arrives for a closed box. `code` becomes
// the result of ORXAPP_DIRENTRY_Dialog.
void Close(ORXGFX_Dlg* dlg, u32 code) {
    ORXGFX_TimerStop(ghDirentryTimer);
    ORXGFX_DeleteDialog(dlg, ParamsOf(dlg)->ui4CloseFlag, code);
}

u32 ModeNow() { return ORXDB_GetCurrentServiceMode(); }

// Replaces the active list for the whole application, not just for this box. Indexes taken from
// the earlier list no longer name the same services.
void BuildAllServices() { ORXDB_SetBuildMode(ORXDB_BUILD_NORMAL, 1, ORXDB_ALL_FAVOURITES, ORXDB_ALL_GENRES); }

// The service a number names: by channel number with channel numbering on, else the n-th of
// the active list. The name line and the commit take the same one.
u16 TargetOf(u16 number) {
    if (ORXAPP_UBGetLCNModeStatus() == 1) {
        // Starts as "no index" rather than 0, so an untouched output is not taken for the first
        // service.
        u16 index = ORXFUN_NO_INDEX;
        ORXFUN_GetASLIndexByLCNNumber(&index, number, ModeNow());
        return index;
    }
    // Typed numbers count from 1 and indexes from 0: 5 gives index 4. Zero is handled apart
    // because 0 - 1 would wrap to 65535.
    return number == 0 ? ORXFUN_NO_INDEX : static_cast<u16>(number - 1);
}

void DrawName(const char* name) {
    const u8* text = reinterpret_cast<const u8*>(name);
    ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), text, &kNameLine, ORXGENUI_WHITE,
                    ORXGENUI_BLACK, ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER, ORXGFX_GetTextLength(text));
}

void DrawNameOf(u16 index) {
    // One byte longer than a stored name and zeroed, so a name of full length is still terminated.
    // Without a service it stays empty and the line is just cleared.
    char name[ORXDB_NAME_LEN + 1] = {};
    ORXDB_ServiceInfo svc;
    if (index != ORXFUN_NO_INDEX && ORXFUN_GetServiceInfoByASL(&svc, index) == ORX_OK) {
        memcpy(name, svc.acName, ORXDB_NAME_LEN);
    }
    ORXGFX_FillRectangle(hVpHandle, &kNameLine, ORXGENUI_BLACK, 0);
    DrawName(name);
}

// After a choice in the channel list its copy is rebuilt for the list built now; false when
// that list has no service ("Unavailable channel" shown, the box closed with 260).
bool RebuildListCopy(ORXGFX_Dlg* dlg) {
    // Without a choice made in the channel list there is no copy to bring up to date.
    if (!gbIsChListAvlive) return true;
    u16 count = 0;
    if (ORXFUN_ServiceListBuildHandling(ModeNow(), &count, 0) != ORX_OK) {
        ORXAPP_GDI_DrawGDIMessage(nullptr, kUnavailableString);
        ORXAPP_GDI_EraseGDIMessage(1);
        Close(dlg, ORXAPP_DIRENTRY_UNAVAILABLE);
        return false;
    }
    // The channel list may be closed by now; its row count is set only while the dialog exists.
    ORXGFX_Dlg* list = ORXGFX_GetDialogHandle(hVpHandle, ORXDLG_CHANNEL_LIST);
    if (list) ORXGFX_SetNoOfVirtItems(ORXGFX_GetCntrlHande(list, kListControl), count);
    return true;
}

void Commit(ORXGFX_Dlg* dlg) {
    const u16 number = TypedNumber(dlg);
    ORXGFX_TimerStop(ghDirentryTimer);
    // With the switch flag off the box is only a number input: the typed number is the result and
    // no service is changed.
    if (!ParamsOf(dlg)->ui4SwitchFlag) {
        Close(dlg, number);
        return;
    }
    if (!ORXFUN_CheckingServiceAvailabilityInOSL(number, ModeNow())) return;
    // The order matters: the full list is built first, the channel list's copy follows it, and
    // only then does TargetOf turn the number into an index. An index taken earlier could belong
    // to the bouquet list and name another service.
    BuildAllServices();
    // On failure the box is already closed with its own code, so nothing may close it again here.
    if (!RebuildListCopy(dlg)) return;
    const int result = ORXFUN_ServiceSwitchHandling2SpecificService(TargetOf(number), 0);
    Close(dlg, static_cast<u32>(result));
}

}  // namespace

extern "C" {

// Creates the box, draws the first digit and blocks until Close ends the dialog, from a cancel
// key, OK or the timeout. The position moves the dialog, while the digit pictures, their box and
// the name line stay at fixed screen places. ORX_FAIL means the dialog could not be created, -1
// that its edit field was refused.
u32 ORXAPP_DIRENTRY_Dialog(const ORXGFX_Rect* position, u32 firstKey, u32 closeFlag, u32 switchFlag) {
    ORXAPP_DIRENTRY_Params params = {};
    // A null position or a zero coordinate leaves the 0 from the initialisation.
    if (position && position->x) params.x = position->x;
    if (position && position->y) params.y = position->y;
    params.ui4CloseFlag = closeFlag;
    params.ui4SwitchFlag = switchFlag;
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_DIRECT_ENTRY;
    desc.stRect = {params.x, params.y, 0, 0};
    desc.ui4DrawMode = 1;
    desc.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    desc.ui4UserParam = reinterpret_cast<uintptr_t>(&params);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_DIRENTRY_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) return ORX_FAIL;
    DrawEntryBox();
    ORXGFX_CntrlDesc edit = {};
    edit.ui4Style = ORXGFX_EDIT_HCENTER;
    edit.ui2Id = ORXAPP_DIRENTRY_EDIT;
    edit.stRect = {10, 10, 110, 140};
    edit.ui4BgColour = 0xFF48474Bu;
    edit.ui4DrawMode = 1;
    edit.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_31);
    // The code of a digit key is used directly as its character, which TypedNumber later parses. A
    // first key that is no digit starts the field at "0", with no digit picture drawn.
    const char first[2] = {static_cast<char>(IsDigit(firstKey) ? firstKey : ORX_VK_KEY_0), '\0'};
    edit.stEdit.pcText = first;
    edit.stEdit.ui1Length = kDigits;
    if (ORXGFX_CreateEditCtrl(dlg, &edit) == ORXGFX_EDIT_REFUSED) {
        // Deleted directly and not through Close, because the timer does not exist yet.
        ORXGFX_DeleteDialog(dlg, closeFlag, 0);
        return static_cast<u32>(-1);
    }
    // The counter outlives the dialog, so ticks left from an earlier entry would shorten this one.
    gui1TimerCount = 0;
    ORXGEN_LockVp(hVpHandle);
    DrawDigit(firstKey, 0);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    // Created only once the box is drawn, so drawing does not use up waiting time.
    ghDirentryTimer = ORXGFX_TimerCreate(dlg, ORXAPP_ScaledMs(kTickMs));
    ORXGFX_TimerStart(ghDirentryTimer);
    const u32 result = ORXGFX_WaitForDlgExit(dlg);
    ghDirentryTimer = nullptr;
    return result;
}

u32 ORXAPP_DIRENTRY_DialogHook(ORXGFX_Vp* /*owner*/, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event) {
    // A value of -1 marks the decision call. For a key event the same parameter carries the
    // digit's slot, so this test must come first.
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_DIRENTRY_DialogDecisionHandler();
    // The edit field's own redraws reach the hook with its draw reasons and no key.
    if (event == ORXGFX_EVT_KEY_DOWN && param != 0) {
        ORXAPP_DIRENTRY_DialogVirtualKeyHandling(dlg, static_cast<u32>(param), static_cast<u32>(value));
    }
    ORXAPP_DIRENTRY_DialogMessageHandling(dlg, id, param, value, event);
    return 0;
}

void ORXAPP_DIRENTRY_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key, u32 slot) {
    // Every key restarts the wait, including keys that are not digits.
    gui1TimerCount = 0;
    if (IsDigit(key)) {
        DrawDigit(key, slot);
        // Brings the digit to the screen before the service lookup for the name line below.
        ORXHAL_UpdateScreen();
    }
    if (key == ORX_VK_KEY_OK) {
        // OK takes the same path as the timeout but skips the wait.
        ORXAPP_DIRENTRY_DialogTimerMessageHandling(dlg, 1);
        return;
    }
    if (IsCancelKey(key)) {
        Close(dlg, ORXAPP_DIRENTRY_CANCELLED);
        ORXAPP_EraseChannelNameUnderLCNNumber(dlg);
        return;
    }
    ORXAPP_DrawChannelNameUnderLCNNumber(dlg);
}

void ORXAPP_DIRENTRY_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t /*param*/, uintptr_t /*value*/,
                                           u32 event) {
    // Waits for the end of the dialog's own paint, when the edit field can be read for the first
    // name line.
    if (event == ORXGFX_EVT_PAINT_END && id == ORXDLG_DIRECT_ENTRY) ORXAPP_DrawChannelNameUnderLCNNumber(dlg);
    if (event == ORXGFX_EVT_TIMER) ORXAPP_DIRENTRY_DialogTimerMessageHandling(dlg, 0);
}

void ORXAPP_DIRENTRY_DialogTimerMessageHandling(ORXGFX_Dlg* dlg, u32 atOnce) {
    // Raised before the test, so the tick that brings the count up to the limit commits. With
    // `atOnce` set the count has no effect.
    ++gui1TimerCount;
    if (!atOnce && gui1TimerCount < ORXAPP_DIRENTRY_TIMEOUT_TICKS) return;
    Commit(dlg);
}

// Shows the service that a commit would choose for the number typed so far. While a bouquet list
// is active it first rebuilds the list of all services, so typing alone already changes the active
// list.
void ORXAPP_DrawChannelNameUnderLCNNumber(ORXGFX_Dlg* dlg) {
    const u16 number = TypedNumber(dlg);
    const bool bouquetList = ORXDB_GetCurrentBuildMode() == ORXDB_BUILD_BOUQUET;
    if (ORXFUN_CheckingServiceAvailabilityInOSL(number, ModeNow())) {
        if (bouquetList) BuildAllServices();
        DrawNameOf(TargetOf(number));
        return;
    }
    // The number is not in the bouquet list, so it is looked up among all services. If it is not
    // there either, the line stays blank and the message below is not used.
    if (bouquetList) {
        BuildAllServices();
        DrawNameOf(TargetOf(number));
        return;
    }
    ORXGFX_FillRectangle(hVpHandle, &kNameLine, ORXGENUI_BLACK, 0);
    DrawName(ORXAPP_GetStringByID(ORXSTR_SERVICE_NOT_AVAILABLE));
}

void ORXAPP_EraseChannelNameUnderLCNNumber(ORXGFX_Dlg* dlg) {
    const ORXAPP_DIRENTRY_Params* p = ParamsOf(dlg);
    const ORXGFX_Rect r = {p->x + 20, p->y + 60, 160, 44};
    ORXGFX_FillRectangle(hVpHandle, &r, 0, 0);
}

void ORXAPP_DIRENTRY_DialogGDIHandling(ORXGFX_Dlg* dlg) {
    const ORXAPP_DIRENTRY_Params* p = ParamsOf(dlg);
    // Starts 8 pixels from the dialog's corner, against 10 for the edit field, and ends at 8 + 114
    // = 122 against 10 + 110 = 120, leaving 2 pixels at either side.
    const ORXGFX_Rect r = {p->x + 8, p->y + 8, 114, 44};
    ORXGFX_DrawRectangle(hVpHandle, &r, 2, 0, 0, ORXGENUI_WHITE, 0);
}

// No key is held back, so each one reaches the key handler.
u32 ORXAPP_DIRENTRY_DialogDecisionHandler(void) { return 0; }

}  // extern "C"
