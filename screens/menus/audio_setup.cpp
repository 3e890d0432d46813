// The audio setup popup: the track list, the switch on every move and the save on leaving.
#include "screens/menus/audio_setup.h"

#include <stdio.h>
#include <string.h>

#include "app/app_timescale.h"
#include "app/av_settings.h"
#include "app/pvr_services.h"
#include "app/screen_ops.h"
#include "app/ui_service_lists.h"
#include "db/audio_tracks.h"
#include "db/db_interface.h"
#include "db/flash_lists.h"
#include "db/user_db.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/key_table.h"
#include "platform/os/task.h"
#include "screens/menus/menu_controls.h"

// The track and mode last known to be stored. ORXAPP_AUDIOSETUP_Dlg sets both on opening, and
// ORXAPP_SaveAudioSetupInfo compares the live record with them and writes flash only on a
// difference.
u16 gui2PrevAudLang = 0;
u16 gui2PrevAudMode = 0;

namespace {

// Screen coordinates, while kList is relative to this box: 244 + 41 = 285 and 127 + 66 = 193, the
// figures the strips below are built on. Moving the dialog or the list means changing those too.
constexpr ORXGFX_Rect kDialog = {244, 127, 241, 322};
constexpr ORXGFX_Rect kList = {41, 66, 160, 200};
constexpr ORXGFX_Rect kTitle = {244, 127, 241, 60};
constexpr ORXGFX_Rect kHelp = {264, 409, 201, 30};
// The strips beside the list on screen, put back when the list loses the focus.
constexpr ORXGFX_Rect kLeftStrip = {285 - 21, 193, 21, 200};
// Starts where the list ends: 285 + 160 = 445.
constexpr ORXGFX_Rect kRightStrip = {285 + 160, 193, 20, 200};
constexpr ORXGFX_Rect kTrackLabel = {285 - 1, 193, 1, 200};
constexpr u32 kScrollWidth = 10;
constexpr u32 kScrollThumb = 0xFFFF00FFu;
constexpr u32 kFrameColour = 0xFF48474Bu;
constexpr u32 kSaveStepMs = 1000;
constexpr u32 kDbInstance = 0, kWithEit = 1;

struct Language {
    const char* code;
    const char* name;
};
// Matched on exactly three lower-case letters; a code in another case falls through to the
// bracketed form.
const Language kLanguages[] = {{"tam", "TAMIL"}, {"tel", "TELUGU"},  {"hin", "HINDI"},   {"kan", "KANADA"},
                               {"mal", "MALAYALAM"}, {"eng", "ENGLISH"}, {"mar", "MARATHI"}, {"ben", "BENGALI"},
                               {"guj", "GUJARATHI"}};

// State of the one open popup. ui4Tracks is also the bound for each row number that arrives from
// the list, so it must agree with the item count the list was created with.
struct PopupState {
    u32 ui4Tracks;
    ORXGFX_Cntrl* pstList;
    ORXGFX_SavedImg* pstLeft;
    ORXGFX_SavedImg* pstRight;
};
PopupState gstPopup = {0, ORXGFX_NO_CNTRL, ORXGFX_NO_SAVED, ORXGFX_NO_SAVED};
ORXAPP_AudioSetupPvrCalls gstPvr = {};

// Accepts the sentinel and null alike and leaves the sentinel behind, so freeing twice does
// nothing. Leave and the exit handler rely on that, since both release the strips.
void FreeStrip(ORXGFX_SavedImg** strip) {
    if (*strip != ORXGFX_NO_SAVED && *strip) ORXGFX_FreeImage(*strip);
    *strip = ORXGFX_NO_SAVED;
}

// Releases the former capture first, so repeated focus gains do not pile up images. When the
// capture fails the sentinel stays and PutBackStrip draws nothing.
void SaveStrip(ORXGFX_SavedImg** strip, const ORXGFX_Rect& rect) {
    FreeStrip(strip);
    ORXGFX_SavedImg* saved = ORXGFX_GetImage(hVpHandle, &rect, 0, 0);
    if (saved) *strip = saved;
}

// Draws without giving up the image; it remains owned by gstPopup until FreeStrip.
void PutBackStrip(ORXGFX_SavedImg* strip, const ORXGFX_Rect& rect) {
    if (strip != ORXGFX_NO_SAVED && strip) ORXGFX_PutImage(hVpHandle, strip, rect.x, rect.y);
}

// With the count at 0, a late row request or focus move is refused by its range check.
void ResetPopupState() {
    FreeStrip(&gstPopup.pstLeft);
    FreeStrip(&gstPopup.pstRight);
    gstPopup.ui4Tracks = 0;
    gstPopup.pstList = ORXGFX_NO_CNTRL;
}

void WaitAStep() { ORXOS_TaskDelayInMS(ORXAPP_ScaledMs(kSaveStepMs)); }

// The recording's own tracks, never the live service's: their count comes from the
// recording and is bounded by what a recording can hold.
void PlaybackOption(u32* count, u32* current) {
    // The smaller of the recording's count and the limit: 12 reported tracks give 8, 3 give 3.
    // Without registered calls both results are 0, which opens the popup without a list.
    const u32 tracks = gstPvr.pfGetMaxPlaybackAudio ? gstPvr.pfGetMaxPlaybackAudio() : 0;
    *count = tracks < ORXAPP_AUDIOSETUP_MAX_PLAYBACK_TRACKS ? tracks : ORXAPP_AUDIOSETUP_MAX_PLAYBACK_TRACKS;
    *current = gstPvr.pfGetPlaybackAudioIndex ? gstPvr.pfGetPlaybackAudioIndex() : 0;
}

void CodeOfTrack(u32 row, char code[4]) {
    // Cleared first, so a source that writes nothing leaves an empty code and TrackText shows the
    // row number.
    memset(code, 0, 4);
    if (ORXAPP_PvrIsPlaying()) {
        if (gstPvr.pfGetPlaybackLanguageCode) gstPvr.pfGetPlaybackLanguageCode(row, code);
        // Ends the string whatever the registered call wrote into the fourth byte.
        code[3] = 0;
        return;
    }
    ORXDB_GetCurrentLanguageCode(kDbInstance, row, ORXDB_GetCurrentWatchingASLIndex(), code);
}

ORXGFX_Dlg* CreatePopup() {
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_AUDIO_SETUP;
    desc.stRect = kDialog;
    desc.pstImage = MainmenuBGIcon;
    desc.ui4DrawMode = 1;
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_AUDIOSETUP_DlgHook);
    // Folds the two failure forms, null and ORXGFX_NO_DLG, into null so that the caller needs one
    // test.
    return dlg && dlg != ORXGFX_NO_DLG ? dlg : nullptr;
}

// Creates the scroll bar before the list because the list's descriptor carries the bar's handle. A
// refused bar is tolerated: the list is then made without one. No row text is stored here; it is
// asked for row by row through ORXAPP_AUDIOSETUP_DlgVirtualHandler.
ORXGFX_Cntrl* CreateTrackList(ORXGFX_Dlg* dlg, u32 tracks) {
    // Static, so the pointer put in the descriptor stays valid after this function returns.
    static const u16 kWidth[1] = {160};
    ORXGFX_Cntrl* bar = ORXAPP_MENU_CreateScrollBar(dlg, ORXAPP_AUDIOSETUP_SCROLL, kScrollWidth, kScrollThumb);
    ORXGFX_CntrlDesc d = {};
    d.ui2Id = ORXAPP_AUDIOSETUP_LIST;
    d.stRect = kList;
    d.ui4Style = 0x00210091u;
    d.ui4DrawMode = 1;
    d.ui4TextColour = ORXGENUI_WHITE;
    d.ui4BgColour = ORXGENUI_BLACK;
    d.ui4BorderColour = kFrameColour;
    d.pstFont = ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17);
    d.stList.ui4FocusColour = ORXGENUI_WHITE;
    d.stList.ui4FocusTextColour = ORXGENUI_WHITE;
    d.stList.pstFocusImage = guacNewNFFocusIconRed;
    d.stList.ui2Items = (u16)tracks;
    d.stList.ui2Columns = 1;
    d.stList.ui2RowHeight = ORXAPP_MENU_SERVICE_ROW_HEIGHT;
    d.stList.pui2ColWidths = kWidth;
    d.stList.pfVirtHandler = ORXAPP_AUDIOSETUP_DlgVirtualHandler;
    if (bar != ORXGFX_EDIT_REFUSED) d.stList.pstScrollBar = bar;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &d);
    // No list took the bar over, so it is removed here rather than left alone on the dialog.
    if (list == ORXGFX_NO_CNTRL && bar != ORXGFX_EDIT_REFUSED) ORXGFX_DeleteScrollCtrl(bar);
    return list;
}

// Runs at the end of painting, so that the frame, title and footer land on top of the dialog's
// background picture.
void DrawPaintEnd() {
    ORXGFX_DrawRectangle(hVpHandle, &kDialog, 2, 0, 0, ORXGENUI_WHITE, 0);
    const u8* title = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_AUDIO_LANGUAGE));
    ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_25), title, &kTitle, ORXGENUI_WHITE, 0,
                    ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER, ORXGFX_GetTextLength(title));
    ORXAPP_AUDIOSETUP_UI_DrawFooter();
}

void HandleListFocus(bool gained) {
    ORXGEN_LockVp(hVpHandle);
    if (gained) {
        // Both strips are taken before the label is drawn. The label's column, x 284, is the last
        // one of the left strip (264 to 284), so the other order would capture the label and put
        // it back later.
        SaveStrip(&gstPopup.pstLeft, kLeftStrip);
        SaveStrip(&gstPopup.pstRight, kRightStrip);
        ORXAPP_AUDIOSETUP_UI_DrawlabelTxt();
    } else {
        PutBackStrip(gstPopup.pstLeft, kLeftStrip);
        PutBackStrip(gstPopup.pstRight, kRightStrip);
    }
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// Saves while the popup still exists, then deletes it, and clears the state last, so that the
// count and list handle hold until the dialog is gone. Should the deletion raise the exit event,
// its second save finds the updated baseline and writes nothing.
void Leave(ORXGFX_Dlg* dlg) {
    ORXAPP_SaveAudioSetupInfo();
    ORXGFX_DeleteDialog(dlg, 0, 0);
    ResetPopupState();
    ORXAPP_DrawOrEraseRecordIcon(1);
}

}  // namespace

extern "C" {

void ORXAPP_AUDIOSETUP_RegisterPvrCalls(const ORXAPP_AudioSetupPvrCalls* calls) {
    // The table is copied, so the caller's need not outlive the call; null unregisters all calls.
    gstPvr = calls ? *calls : ORXAPP_AudioSetupPvrCalls{};
}

u32 ORXAPP_INVOKE_AUDIOSETUP_Dlg(void) {
    ORXAPP_AUDIOSETUP_Dlg();
    return 0;
}

u32 ORXAPP_AUDIOSETUP_Dlg(void) {
    ORXGFX_Dlg* dlg = CreatePopup();
    if (!dlg) return 1;
    u32 tracks = 0, current = 0;
    ORXAPP_AUDIOSETUP_GetOption(0, &tracks, &current, 0);
    ORXDB_ServiceInfo svc = {};
    // The result is not tested: the record starts zeroed, so the baseline mode is 0 if nothing is
    // filled in.
    ORXFUN_GetCurrentServiceInfo(&svc);
    gui2PrevAudLang = (u16)current;
    gui2PrevAudMode = svc.ui1AudioMode;
    // Must be set before the list is made and drawn, because the virtual handler leaves blank each
    // row at or beyond this count.
    gstPopup.ui4Tracks = tracks;
    // Without tracks the popup still opens, showing only its frame, title and footer.
    gstPopup.pstList = tracks ? CreateTrackList(dlg, tracks) : ORXGFX_NO_CNTRL;
    if (gstPopup.pstList != ORXGFX_NO_CNTRL) ORXGFX_SetListFocusRow(gstPopup.pstList, (u16)current, 0);
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return 0;
}

// Serves two kinds of call. A value of -1 asks beforehand about the key in `param`, and the answer
// matters; other calls report an event that has happened, and they get 0.
u32 ORXAPP_AUDIOSETUP_DlgHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    if (value == static_cast<uintptr_t>(-1)) return ORXAPP_AUDIOSETUP_DlgDecisionHandler(dlg, (u32)param, event);
    ORXAPP_AUDIOSETUP_DlgMessageHandling(dlg, id, param, value, event);
    return 0;
}

u32 ORXAPP_AUDIOSETUP_DlgDecisionHandler(ORXGFX_Dlg* dlg, u32 key, u32 event) {
    if (event != ORXGFX_EVT_KEY_DOWN) return 0;
    return ORXAPP_AUDIOSETUP_DlgLRKeyHandling(dlg, key);
}

// Answers 1 to refuse a focus move during a timeshift, after telling the user. The key is tested
// first so that the message does not appear for OK, BACK or EXIT.
u32 ORXAPP_AUDIOSETUP_DlgLRKeyHandling(ORXGFX_Dlg*, u32 key) {
    if (key != ORX_VK_KEY_UP && key != ORX_VK_KEY_DOWN) return 0;
    if (!ORXAPP_PvrIsTimeshifting()) return 0;
    ORXGENUI_DrawGDIMessage(ORXSTR_OPERATION_NOT_ALLOWED_PVR);
    return 1;
}

// Events of the dialog and of its controls arrive through the same hook, so paint, focus and exit
// are checked against the id they are meant for.
void ORXAPP_AUDIOSETUP_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT_END:
            if (id == ORXDLG_AUDIO_SETUP) DrawPaintEnd();
            return;
        case ORXGFX_EVT_FOCUS_LOST:
        case ORXGFX_EVT_FOCUS_GAINED:
            if (id == ORXAPP_AUDIOSETUP_LIST) HandleListFocus(event == ORXGFX_EVT_FOCUS_GAINED);
            return;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_AUDIOSETUP_DlgKeyHandling(dlg, (u32)param, (u32)value); return;
        case ORXGFX_EVT_EXIT:
            if (id == ORXDLG_AUDIO_SETUP) ORXAPP_AUDIOSETUP_Dlg_ExitHandling(dlg);
            return;
        default: return;
    }
}

void ORXAPP_AUDIOSETUP_DlgKeyHandling(ORXGFX_Dlg* dlg, u32 key, u32 value) {
    switch (key) {
        case ORX_VK_KEY_UP:
        // The upper 16 bits of the value carry the row: 0x00020000 means row 2.
        case ORX_VK_KEY_DOWN: ORXAPP_AUDIOSETUP_DlgLRKeyActionHandling(dlg, value >> 16); return;
        case ORX_VK_KEY_OK:
        case ORX_VK_KEY_BACK:
        // All three keys keep the choice. The track was already switched when the focus moved, and
        // nothing here restores the earlier one.
        case ORX_VK_KEY_EXIT: Leave(dlg); return;
        default: return;
    }
}

void ORXAPP_AUDIOSETUP_DlgLRKeyActionHandling(ORXGFX_Dlg*, u32 row) {
    // The check also covers the popup without tracks, where no row passes.
    if (row < gstPopup.ui4Tracks) ORXFUN_SetAudioTracklang(row);
}

// Cleanup for a popup that ends by the exit event. It repeats the freeing and saving of Leave,
// which is harmless because both steps do nothing the second time.
void ORXAPP_AUDIOSETUP_Dlg_ExitHandling(ORXGFX_Dlg*) {
    FreeStrip(&gstPopup.pstLeft);
    FreeStrip(&gstPopup.pstRight);
    ORXAPP_SaveAudioSetupInfo();
    ORXGFX_ClearScreen(hVpHandle, 0);
    ORXGEN_ShowOnScreenIcons();
}

void ORXAPP_SaveAudioSetupInfo(void) {
    // During a playback the choice is the recording's: the live service's record was not
    // changed, and comparing it with the recording's track would store it for nothing.
    if (ORXAPP_PvrIsPlaying()) return;
    ORXDB_ServiceInfo svc = {};
    // Without a readable record nothing has been stopped yet, so returning here leaves the
    // database running.
    if (ORXFUN_GetCurrentServiceInfo(&svc) != ORX_OK) return;
    if (svc.ui1AudioIndex == gui2PrevAudLang && svc.ui1AudioMode == gui2PrevAudMode) return;
    ORXGEN_StopFlashWriteTimerForDynamicServiceUpdate();
    // Must be matched by the ORXDBIF_DBStart below; put no return between them, or the database
    // stays stopped. The PMT PID and transponder index for the restart come from the record read
    // beforehand.
    ORXDBIF_DBStop(kDbInstance, kWithEit);
    ORXAPP_GDI_DrawGDIMessage(nullptr, ORXSTR_SAVING_PLEASE_WAIT);
    // Blocks the calling task. The two steps keep the message up for two scaled seconds besides
    // the time of the save itself.
    WaitAStep();
    ORXDBIF_SaveTSDInfoInNvm();
    ORXDBIF_DBStart(kDbInstance, svc.ui2PmtPid, svc.ui2TpIndex, kWithEit);
    WaitAStep();
    ORXAPP_GDI_EraseGDIMessage(1);
    // The new baseline makes a following save return at the comparison.
    gui2PrevAudLang = svc.ui1AudioIndex;
    gui2PrevAudMode = svc.ui1AudioMode;
}

u32 ORXAPP_AUDIOSETUP_GetOption(u32 kind, u32* count, u32* current, u32) {
    if (kind != 0 || !count || !current) return 1;
    if (ORXAPP_PvrIsPlaying()) {
        PlaybackOption(count, current);
        return 0;
    }
    ORXDB_ServiceInfo svc = {};
    // An unreadable service counts as one without tracks, not as an error.
    if (ORXFUN_GetCurrentServiceInfo(&svc) != ORX_OK) {
        *count = *current = 0;
        return 0;
    }
    *count = svc.ui2AudioCount;
    *current = svc.ui1AudioIndex;
    return 0;
}

// Fills the text of one visible row on request. Foreign ids and rows out of range leave the cell
// untouched.
u32 ORXAPP_AUDIOSETUP_DlgVirtualHandler(ORXGFX_Dlg*, u16 id, u32 row, u32, u32, u32, ORXGFX_VirtCell* cell) {
    if (id != ORXAPP_AUDIOSETUP_LIST || !cell || row >= gstPopup.ui4Tracks) return 0;
    char code[4];
    CodeOfTrack(row, code);
    ORXAPP_AUDIOSETUP_TrackText(code, row, gstPopup.ui4Tracks, reinterpret_cast<char*>(cell->aui1Text),
                                sizeof cell->aui1Text);
    cell->ui4Flags = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
    return 0;
}

// Examples: "tam" gives " TAMIL ", "fra" gives "[ fra ]", and an empty code in row 0 of 3 gives
// "01 - 03 ".
void ORXAPP_AUDIOSETUP_TrackText(const char* code, u32 row, u32 count, char* out, u32 size) {
    if (!out || !size) return;
    if (!code || !code[0]) {
        snprintf(out, size, "%02u - %02u ", row + 1, count);
        return;
    }
    for (const Language& language : kLanguages) {
        if (strncmp(code, language.code, 3) == 0) {
            snprintf(out, size, " %s ", language.name);
            return;
        }
    }
    // The precision stops after three characters, so a code without a terminator is not read
    // further.
    snprintf(out, size, "[ %.3s ]", code);
}

void ORXAPP_AUDIOSETUP_UI_Drawlabel(void) { ORXAPP_AUDIOSETUP_UI_DrawlabelTxt(); }

// The label is one pixel wide beside the list, as the box has always drawn it: nothing of it shows.
void ORXAPP_AUDIOSETUP_UI_DrawlabelTxt(void) {
    const u8* text = reinterpret_cast<const u8*>(ORXAPP_GetStringByID(ORXSTR_AUDIO_TRACK));
    ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), text, &kTrackLabel, ORXGENUI_WHITE, 0,
                    ORXGFX_TXT_LEFT, ORXGFX_GetTextLength(text));
}

void ORXAPP_AUDIOSETUP_UI_DrawFooter(void) {
    // Runs parallel to kLabels: the first entry has an icon and no text, the other two have text
    // and no icon.
    const ORXGFX_Img* const icons[] = {guacNavigationIcon, nullptr, nullptr};
    static const u16 kLabels[] = {0, ORXSTR_HELP_BACK, ORXSTR_HELP_EXIT};
    ORXGENUI_DrawHelpInfo(&kHelp, icons, kLabels, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), 0, 0, 4, 12, 3);
}

}  // extern "C"
