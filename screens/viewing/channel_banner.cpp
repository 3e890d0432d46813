// The channel banner: its boxes and lines, key-up zapping, BACK, the volume and digit keys,
// the sleep box, EPG notices and the two dormant pages.
#include "screens/viewing/channel_banner.h"

#include <stdio.h>
#include <string.h>

#include "app/av_settings.h"
#include "app/countdown_timers.h"
#include "app/pvr_services.h"
#include "app/screen_ops.h"
#include "app/service_switching.h"
#include "app/ui_service_lists.h"
#include "app/user_dispatch.h"
#include "db/db_facade.h"
#include "db/user_db.h"
#include "db/service_lists.h"
#include "db/user_settings.h"
#include "gfx/app_services.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/edit_controls.h"
#include "gfx/images.h"
#include "gfx/list_controls.h"
#include "gfx/string_ids.h"
#include "gfx/strings_fonts_popups.h"
#include "platform/hal/irrx.h"
#include "platform/hal/key_table.h"

extern "C" {
// Shows a box with a service's name, clock and present and following events, and lets the user
// step through the service list from it. The dialog's hook splits calls into key decisions and
// messages, and the handlers share the selected list index, the current page and the event kind.
// Channel keys move the selection and redraw; the switch itself waits for the key-up event, while
// BACK switches at once. Background images saved at the first paint hang from the dialog's user
// parameter, and the exit handler frees them and resets the shared state.
u16 gui2ASLIndex = ORXFUN_NO_INDEX;
// Decides what the arrow keys mean: on the event page they scroll the text and change the event,
// on the other pages they zap and change the volume.
u32 genGDIInfo = ORXAPP_CHANBAN_PAGE_SERVICE;
// 1 stands for the following event, 0 for the present one. It rests at 1 because the event page
// flips it before reading, so the first page shown is the present event.
u32 genEventType = 1;
// Read from the control task as well, so keep its loads and stores atomic.
u32 gbIsChanbanActive = 0;
// While this is non-zero, opening the banner without a channel key, or finishing a digit entry,
// skips both the redraw and the return of the timeout.
u32 gbIsProgKeyPressed = 0;
u32 gbLockNeeded = 0;
// An array of gui2NoOfRows separately allocated strings, expected from the registered wrapper.
// Rows and array are released with ORXAPP_MemFree, so they must come from the matching allocator.
u8** gppi1DescList = nullptr;
// Also the loop bound when the rows are freed, so it must keep its value until that is done.
u16 gui2NoOfRows = 0;
}

namespace {

constexpr u32 kNoEventString = 317;
constexpr u32 kNowString = 350;
constexpr u32 kNextString = 351;
constexpr u32 kBerString = 82;
constexpr u32 kMerString = 83;
constexpr u32 kVideoPidString = 40;
constexpr u32 kAudioPidString = 41;
constexpr u32 kPcrPidString = 42;
constexpr u16 kPinTargetControl = 89;
// Two codes that close the banner and ask for it again; the remote's key table has neither.
constexpr u32 kBannerAgainKey1 = 6;
constexpr u32 kBannerAgainKey2 = 7;
// Indexes into the saved-image words. Words 0 and 3 are the ones filled here; the rest keep the
// no-image mark.
constexpr u32 kServiceImage = 0;
constexpr u32 kClockImage = 3;
constexpr u32 kWhite = ORXGENUI_WHITE;
constexpr u32 kBlack = ORXGENUI_BLACK;
// The countdown is redrawn on timer events without clearing its rectangle first, so unlike the
// other texts here it passes a background colour of its own.
constexpr u32 kSleepTextBg = 0xFF48474Bu;
constexpr u32 kOuterBoxColour = 0x70000000u;
constexpr u32 kLeftMiddle = ORXGFX_TXT_LEFT | ORXGFX_TXT_VCENTER;
constexpr u32 kCentred = ORXGFX_TXT_HCENTER | ORXGFX_TXT_VCENTER;
// Keeps the low 13 bits, the width of a PID in a transport stream: an audio word of 0x2064 gives
// 0x0064, shown as 100.
constexpr u32 kAudioPidMask = 0x1FFFu;
// An event line's text: "hh:mm ~ hh:mm : " and the longest event name.
constexpr size_t kEventLineSize = 16 + 64;
// The PID page's 20-byte text buffer.
constexpr u32 kPidTextSize = 20;

// Rectangles are x, y, width, height: this one spans 50 to 680 across and 24 to 552 down, and the
// banner's boxes lie inside it.
constexpr ORXGFX_Rect kDialogRect = {50, 24, 630, 528};
constexpr ORXGFX_Rect kOuterBox = {60, 392, 600, 142};
constexpr ORXGFX_Rect kInnerBox = {66, 398, 590, 130};
constexpr ORXGFX_Rect kServiceLine = {72, 400, 280, 26};
constexpr ORXGFX_Rect kClock = {482, 400, 165, 30};
constexpr ORXGFX_Rect kNowNextBox = {72, 447, 380, 46};
constexpr ORXGFX_Rect kPresentBox = {74, 449, 376, 20};
// Text sits 5 pixels inside its box on the left and right: 74 + 5 = 79 and 376 - 10 = 366.
constexpr ORXGFX_Rect kPresentText = {79, 449, 366, 20};
constexpr ORXGFX_Rect kFollowingBox = {74, 471, 376, 20};
constexpr ORXGFX_Rect kFollowingText = {79, 471, 366, 20};
// Covers both event rows and the gap between them: 449 + 42 = 491, the same bottom edge as the
// following row at 471 + 20.
constexpr ORXGFX_Rect kNoEventBox = {74, 449, 376, 42};
constexpr ORXGFX_Rect kNoEventText = {79, 449, 366, 42};
constexpr ORXGFX_Rect kSleepBox = {60, 344, 100, 40};
constexpr ORXGFX_Rect kSleepIcon = {64, 354, 20, 20};
constexpr ORXGFX_Rect kSleepText = {64, 348, 92, 32};
constexpr ORXGFX_Rect kPinPosition = {0, 170, 0, 0};
constexpr i32 kSeparatorY = 438, kSeparatorLeft = 66, kSeparatorRight = 654;

constexpr ORXGFX_Rect kPidFrame = {400, 136, 260, 250};
// The frame less 4 pixels on each side: 400 + 4 = 404 and 260 - 8 = 252. The event page's inside
// is derived the same way.
constexpr ORXGFX_Rect kPidInside = {404, 140, 252, 242};
constexpr ORXGFX_Rect kEventFrame = {110, 86, 550, 300};
constexpr ORXGFX_Rect kEventInside = {114, 90, 542, 292};
constexpr ORXGFX_Rect kEventArrow = {620, 106, 26, 30};
constexpr ORXGFX_Rect kEventHeader = {130, 106, 490, 30};
constexpr ORXGFX_Rect kEventName = {130, 152, 490, 30};
constexpr ORXGFX_Rect kEventDescFrame = {118, 196, 542, 180};

// True from opening until the first paint ends. The backgrounds are captured once, before any text
// lies on them; a later capture would hold old text, and putting it back would no longer erase
// anything.
bool gbImagesPending = true;
ORXAPP_CHANBAN_DescWrap gpfDescWrap = nullptr;

ORXGFX_Font Font(u32 size) { return ORXAPP_GetFontHandleBySize(size); }

void DrawText(const char* text, const ORXGFX_Rect& rect, u32 colour, u32 bg, u32 flags, u32 size) {
    const u8* t = reinterpret_cast<const u8*>(text);
    ORXGFX_TextDraw(hVpHandle, Font(size), t, &rect, colour, bg, flags, ORXGFX_GetTextLength(t));
}

void DrawString(u32 id, const ORXGFX_Rect& rect, u32 flags, u32 size) {
    const char* text = ORXAPP_GetStringByID(id);
    if (text) DrawText(text, rect, kWhite, 0, flags, size);
}

// Gives null when the block could not be allocated or the exit handler has already cleared the
// parameter, so callers must test the result.
ORXAPP_CHANBAN_SavedImages* SavedImages(ORXGFX_Dlg* dlg) {
    const uintptr_t p = ORXGFX_GetDlgUserParam(dlg);
    if (p == 0 || p == static_cast<uintptr_t>(ORX_BAD_PARAM)) return nullptr;
    return reinterpret_cast<ORXAPP_CHANBAN_SavedImages*>(p);
}

ORXGFX_SavedImg* ImageOf(const ORXAPP_CHANBAN_SavedImages* saved, u32 word) {
    if (!saved || saved->aui4Image[word] == ORXAPP_CHANBAN_NO_IMAGE) return nullptr;
    return reinterpret_cast<ORXGFX_SavedImg*>(saved->aui4Image[word]);
}

// Accepts null, and marks each word empty after freeing it, so a second call has nothing left to
// free.
void FreeSavedImages(ORXAPP_CHANBAN_SavedImages* saved) {
    if (!saved) return;
    for (uintptr_t& word : saved->aui4Image) {
        if (word != ORXAPP_CHANBAN_NO_IMAGE && word != 0) ORXGFX_FreeImage(reinterpret_cast<ORXGFX_SavedImg*>(word));
        word = ORXAPP_CHANBAN_NO_IMAGE;
    }
}

// Overwrites the word without freeing what it held, so the caller frees first. A failed capture is
// stored as the no-image mark, which ImageOf turns into null.
void SaveImage(ORXAPP_CHANBAN_SavedImages* saved, u32 word, const ORXGFX_Rect& rect) {
    ORXGFX_SavedImg* image = ORXGFX_GetImage(hVpHandle, &rect, 0, 0);
    saved->aui4Image[word] = image ? reinterpret_cast<uintptr_t>(image) : ORXAPP_CHANBAN_NO_IMAGE;
}

// The switch to a selected service is made on key release, so each selection move turns the
// notification on; digit entry and closing turn it off.
void KeyUpOn() { DRVIF_EnableKeyUpNotification(); }
void KeyUpOff() { DRVIF_DisableKeyUpNotification(); }

bool IsUp(u32 key) { return key == ORX_VK_KEY_UP || key == ORX_VK_KEY_CH_UP; }
bool IsDown(u32 key) { return key == ORX_VK_KEY_DOWN || key == ORX_VK_KEY_CH_DOWN; }
bool IsChannelKey(u32 key) { return IsUp(key) || IsDown(key); }

// Paints over everything inside the box, so it has to run before the images are saved and before
// any text is drawn.
void DrawBackgrounds() {
    ORXGFX_FillRectangle(hVpHandle, &kOuterBox, kOuterBoxColour, 0);
    ORXGFX_FillRectangle(hVpHandle, &kInnerBox, kBlack, 0);
    ORXGFX_DrawLine(hVpHandle, kSeparatorLeft, kSeparatorY, kSeparatorRight, kSeparatorY, ORXGENUI_GREY);
}

void DrawSleepTime() {
    const u32 left = ORXFUN_GetIRDSleepTmrValue();
    char text[16];
    // For 3725 seconds left: 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, giving 01:02:05.
    snprintf(text, sizeof text, "%02u:%02u:%02u", left / 3600u, (left / 60u) % 60u, left % 60u);
    DrawText(text, kSleepText, kWhite, kSleepTextBg, ORXGFX_TXT_RIGHT | ORXGFX_TXT_VCENTER, ORXAPP_FONT_17);
}

void DrawSleepBox() {
    if (ORXFUN_GetSleepTmrStatus() == 0) return;
    ORXGENUI_DrawRectangleWithIconBorder(&kSleepBox, guacNewNFFocusIcon, kBlack, kBlack, 4, 1);
    ORXGFX_DrawImage(guacTimerIcon, hVpHandle, &kSleepIcon, ORXGFX_IMG_STRETCH, 0);
    DrawSleepTime();
}

// The record's number: the channel number (its top two bits cleared) with channel numbering
// on, else the stored ordinal number.
void FormatServiceLine(const ORXDB_ServiceInfo& svc, char* text, size_t size) {
    // One zero byte longer than the record's name field, so a name that fills the field is still
    // terminated.
    char name[ORXDB_NAME_LEN + 1] = {};
    memcpy(name, svc.acName, ORXDB_NAME_LEN);
    if (ORXAPP_UBGetLCNModeStatus() == 1) {
        // A stored 0xC00C loses its top two bits and becomes 12, shown as "0012 - " and the name.
        snprintf(text, size, "%04d - %s", (int)(svc.ui2Lcn & ORXDB_LCN_MASK), name);
        return;
    }
    u32 ordinal = 0;
    // The number lies in the record as plain bytes; copying it avoids a misaligned read and takes
    // it in the machine's own byte order.
    memcpy(&ordinal, svc.aui1Position, sizeof ordinal);
    snprintf(text, size, "%03d - %s", (int)ordinal, name);
}

void DrawServiceLine(ORXAPP_CHANBAN_SavedImages* saved, const ORXDB_ServiceInfo& svc) {
    ORXGFX_SavedImg* image = ImageOf(saved, kServiceImage);
    // Without the saved background the old name could not be erased, so the line is left alone.
    if (!image) return;
    ORXGFX_PutImage(hVpHandle, image, kServiceLine.x, kServiceLine.y);
    // Eight characters hold the longest masked channel number with its separator, "16383 - ". A
    // longer ordinal number shortens the name, as snprintf cuts at the buffer's end.
    char text[8 + ORXDB_NAME_LEN + 1];
    FormatServiceLine(svc, text, sizeof text);
    DrawText(text, kServiceLine, kWhite, 0, kLeftMiddle, ORXAPP_FONT_17);
}

// Start and end both at 00:00 count as no event. One from 00:00 to 00:30 still passes, because its
// end minute is set.
bool HasTimes(const ORXEIT_EventInfo& e) {
    return e.stStart.i4Hour || e.stStart.i4Minute || e.stEnd.i4Hour || e.stEnd.i4Minute;
}

void DrawEventLine(const ORXEIT_EventInfo& e, const ORXGFX_Rect& box, const ORXGFX_Rect& textRect) {
    ORXGFX_FillRectangle(hVpHandle, &box, kBlack, 0);
    if (!HasTimes(e)) {
        DrawString(kNoEventString, textRect, kLeftMiddle, ORXAPP_FONT_12);
        return;
    }
    char name[ORXEIT_NAME_LEN + 1] = {};
    memcpy(name, e.acName, ORXEIT_NAME_LEN);
    char text[kEventLineSize];
    snprintf(text, sizeof text, "%02d:%02d ~ %02d:%02d : %s", (int)e.stStart.i4Hour, (int)e.stStart.i4Minute,
             (int)e.stEnd.i4Hour, (int)e.stEnd.i4Minute, name);
    DrawText(text, textRect, kWhite, 0, kLeftMiddle, ORXAPP_FONT_12);
}

void DrawNowNext(const ORXDB_ServiceInfo& svc, const ORXDB_TransponderInfo& tp) {
    ORXEIT_EventInfo present = {}, following = {};
    // Events are looked up by programme number and transport stream together. If the lookup fails,
    // one message replaces both rows.
    if (ORXFUN_GetNowNextEventInfo(&present, &following, svc.ui2ProgNo, tp.ui2TsId) != ORX_OK) {
        ORXGFX_FillRectangle(hVpHandle, &kNoEventBox, kBlack, 0);
        DrawString(kNoEventString, kNoEventText, kLeftMiddle, ORXAPP_FONT_12);
    } else {
        DrawEventLine(present, kPresentBox, kPresentText);
        DrawEventLine(following, kFollowingBox, kFollowingText);
    }
    // Both events are released after either branch; an early return added above would skip this.
    ORXEIT_ReleaseEventInfo(&present);
    ORXEIT_ReleaseEventInfo(&following);
}

void DrawClock(ORXAPP_CHANBAN_SavedImages* saved) {
    if (!saved) return;
    ORXGEN_DateTimeParams p = {};
    ORXGFX_SavedImg* image = ImageOf(saved, kClockImage);
    // A missing clock image is passed on as the explicit no-handle mark, not as null.
    p.pstImage = image ? image : reinterpret_cast<ORXGFX_SavedImg*>(ORXGEN_NO_HANDLE);
    p.pstRect = &kClock;
    p.ui4Colour = kWhite;
    p.ui4BgColour = 0;
    p.ui4Flags = kCentred;
    p.pstFont = Font(ORXAPP_FONT_17);
    p.ui4Restore = 1;
    ORXGEN_DrawDateAndTime(&p);
}

// For drawing functions that take no lock themselves. The event page locks on its own, so it is
// called directly and not through here.
void Bracketed(ORXGFX_Dlg* dlg, void (*draw)(ORXGFX_Dlg*)) {
    ORXGEN_LockVp(hVpHandle);
    draw(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

void ShowRecordIconForWatchedService() {
    // Passes 1 when a recording runs and the watched service is the one being recorded, otherwise
    // 0.
    ORXAPP_DrawOrEraseRecordIcon(ORXGFXAPP_IsRecording() && ORXGFXAPP_IsWatchingRecordedService() ? 1 : 0);
}

// The target and switch type of a selection move.
struct Move {
    u16 ui2Target;
    u32 ui4Type;
};

// Neighbours are counted from the selection, not from the service being watched, so three presses
// of UP move three entries even though no switch has happened yet.
Move MoveFor(u32 key) {
    if (IsUp(key)) return {DBIF_GetNextASLIndexForGivenASLIndex(gui2ASLIndex), ORXDB_SWITCH_NEXT};
    if (IsDown(key)) return {DBIF_GetPreviousASLIndexForGivenASLIndex(gui2ASLIndex), ORXDB_SWITCH_PREVIOUS};
    if (key == ORX_VK_KEY_BACK) {
        return {ORXDB_GetLastWatchServiceIndex(ORXDB_GetCurrentServiceMode()), ORXDB_SWITCH_LAST_WATCHED};
    }
    return {0, ORXDB_SWITCH_FIRST_AVAILABLE};
}

// The timer is stopped before the selection moves and started after it, so its time runs from the
// latest press. The key has to be stored before the start. If the move is refused, the timer is
// started all the same.
void ZappingHooksAround(ORXGFX_Dlg* dlg, u32 key) {
    ORXGEN_StopChanbanKeyupTimer();
    ORXGEN_SetKeyForChanbanKeyupTimer(key);
    ORXAPP_CHANBAN_DialogServiceSwitchHandling(dlg, key);
    ORXGEN_StartChanbanKeyupTimer();
}

void PasswordForResult(ORXGFX_Dlg* dlg, u32 result) {
    ORXGEN_DialogPasswordBannerHandling(result, dlg, &kPinPosition, kPinTargetControl);
}

void DigitKey(ORXGFX_Dlg* dlg, u32 key) {
    KeyUpOff();
    // Number entry and the PIN box can take longer than the banner's timeout, which is therefore
    // lifted until they return.
    ORXGFX_RemoveTimeoutStyles(dlg);
    ORXGEN_DialogDirectEntryAndPasswordHandling(dlg, &kPinPosition, key, 0, 1, kPinTargetControl);
    // The entry may have closed the banner, so the dialog is tested before it is touched again.
    if (gbIsProgKeyPressed != 0 || !ORXGFX_IsDlgOpen(dlg)) return;
    ORXGFX_SetTimeoutStyles(dlg);
    // This draws the watched service and not the old selection, since the entry may have switched
    // to another one.
    Bracketed(dlg, ORXAPP_CHANBAN_DialogUpdateInfoOnDisplay);
}

// The banner is deleted before the key is posted, so the control task's handling does not start
// from this call with the dialog still open.
void CloseAndPost(ORXGFX_Dlg* dlg, u32 key) {
    ORXGFX_DeleteDialog(dlg, 0, 0);
    APPLCOM_SendRCUKeyToControlTask(key);
}

// An EPG notice of the database callback for the watched service: data0 1, 2 or 3 and the
// programme number in aux.
bool IsEpgNoticeForWatched(const APPLCOM_Msg* msg) {
    if (!msg || msg->source != APPLCOM_SRC_DB || msg->code != 0) return false;
    if (msg->data0 < 1 || msg->data0 > 3) return false;
    return msg->aux == DBIF_GetCurrentProgramNumber();
}

void EpgNotice(ORXGFX_Dlg* dlg, const APPLCOM_Msg* msg) {
    if (!IsEpgNoticeForWatched(msg)) return;
    // Now and next are redrawn on whichever page is showing; the event page is then redrawn as
    // well.
    Bracketed(dlg, ORXAPP_CHANBAN_DialogDrawServiceInformations);
    if (genGDIInfo != ORXAPP_CHANBAN_PAGE_EVENT) return;
    // The page flips its event kind as it draws: flipped first, the same event comes back.
    genEventType = genEventType == 0 ? 1 : 0;
    ORXAPP_CHANBAN_DialogDisplayEventInfo(dlg);
}

void TimerEvent(ORXGFX_Dlg* dlg) {
    Bracketed(dlg, ORXAPP_CHANBAN_DialogTimerMessageHandling);
    if (ORXFUN_GetSleepTmrStatus() != 0) Bracketed(dlg, ORXAPP_CHANBAN_SleepTimerDialogAnimate);
}

void ResetEventPageState() {
    // Must precede the zeroing of the row count, which is the loop bound for freeing; otherwise
    // the row strings would leak.
    ORXAPP_CHANBAN_FreeEventDescMemory();
    gui2NoOfRows = 0;
    genEventType = 1;
}

// ---- the dormant pages ------------------------------------------------------------------

void DrawLabelValue(i32 y, u32 label, const char* value, ORXGFX_Font font) {
    const ORXGFX_Rect labelRect = {410, y, 130, 30};
    const ORXGFX_Rect valueRect = {550, y, 100, 30};
    const char* text = ORXAPP_GetStringByID(label);
    if (text) DrawText(text, labelRect, kWhite, 0, kLeftMiddle, ORXAPP_FONT_17);
    const u8* v = reinterpret_cast<const u8*>(value);
    ORXGFX_TextDraw(hVpHandle, font, v, &valueRect, kWhite, 0, kLeftMiddle, ORXGFX_GetTextLength(v));
}

void DrawCarrierLine(char* text) {
    ORXDB_ServiceInfo svc;
    ORXDB_TransponderInfo tp;
    // Uses the watched service, which can differ from the selection while a channel key is held.
    // If the lookup fails, the line stays empty.
    if (ORXFUN_GetServiceAndCarrierInfo(&svc, &tp, ORXDB_GetCurrentWatchingASLIndex()) != ORX_OK) return;
    // Seven-digit frequencies and the modulation name are cut to the buffer.
    snprintf(text, kPidTextSize, "%u/%u/%s", tp.ui4Frequency, tp.ui4SymbolRate,
             ORXFUN_GetModulationString(tp.ui1Modulation));
    const ORXGFX_Rect rect = {410, 146, 210, 30};
    DrawText(text, rect, kWhite, 0, kCentred, ORXAPP_FONT_17);
}

void DrawPidLines(char* text) {
    ORXGFX_Font font = Font(ORXAPP_FONT_17);
    ORXDEMOD_TuneParams status = {};
    ORXGFXAPP_GetDemodStatus(&status);
    // The three words are the whole part, a four-digit fraction and a negative exponent: 1, 25 and
    // 6 print as ": 1.0025 e-6".
    snprintf(text, kPidTextSize, ": %u.%04u e-%u", status.aui4Ber[0], status.aui4Ber[1] % 10000u, status.aui4Ber[2]);
    DrawLabelValue(186, kBerString, text, font);
    snprintf(text, kPidTextSize, ": %u dB", status.ui4Quality);
    DrawLabelValue(226, kMerString, text, font);
    // Zeroed because the lookup's result is not checked: if it writes nothing, the three PIDs show
    // as 0.
    ORXDB_ServiceInfo svc = {};
    ORXFUN_GetCurrentServiceInfo(&svc);
    snprintf(text, kPidTextSize, ": %d", (int)svc.ui2VideoPid);
    DrawLabelValue(266, kVideoPidString, text, font);
    snprintf(text, kPidTextSize, ": %d", (int)(svc.ui4AudioWord & kAudioPidMask));
    DrawLabelValue(306, kAudioPidString, text, font);
    snprintf(text, kPidTextSize, ": %d", (int)svc.ui2PcrPid);
    DrawLabelValue(346, kPcrPidString, text, font);
}

void ClearPidBox() {
    ORXGFX_DrawRectangle(hVpHandle, &kPidFrame, 2, 1, 0, 0, 0);
}

// Reads the kind already flipped by the event page, so it must be called after the flip.
bool ReadPageEvent(ORXEIT_EventInfo* event) {
    if (genEventType == 1) return ORXFUN_GetNextEventInfo(event) == ORX_OK;
    return ORXFUN_GetCurrentEventInfo(event) == ORX_OK;
}

void DrawEventPageFrame() {
    ORXGENUI_DrawRectangleWithIconBorder(&kEventFrame, guacNewNFFocusIcon, kBlack, kBlack, 4, 0);
    ORXGFX_DrawImage(MainmenuBGIcon, hVpHandle, &kEventInside, ORXGFX_IMG_STRETCH, 0);
    ORXGFX_FillRectangle(hVpHandle, &kEventArrow, kBlack, 0);
    // The arrow points to the key that works: LEFT from the following event, RIGHT from the
    // present one, matching the test in the decision handler.
    const ORXGFX_Img* arrow = genEventType == 1 ? guacLeftArrowIcon : guacRightArrowIcon;
    ORXGFX_DrawImage(arrow, hVpHandle, &kEventArrow, ORXGFX_IMG_NATURAL, kCentred);
}

void DrawEventPageHeader(const ORXEIT_EventInfo& e) {
    const char* title = ORXAPP_GetStringByID(genEventType == 1 ? kNextString : kNowString);
    char text[96];
    snprintf(text, sizeof text, "%s: %02d/%02d/%04d - %02d:%02d ~ %02d:%02d", title ? title : "", (int)e.stStart.i4Day,
             (int)e.stStart.i4Month, (int)e.stStart.i4Year, (int)e.stStart.i4Hour, (int)e.stStart.i4Minute,
             (int)e.stEnd.i4Hour, (int)e.stEnd.i4Minute);
    DrawText(text, kEventHeader, kWhite, 0, kLeftMiddle, ORXAPP_FONT_17);
    char name[ORXEIT_NAME_LEN + 1] = {};
    memcpy(name, e.acName, ORXEIT_NAME_LEN);
    DrawText(name, kEventName, kWhite, 0, kLeftMiddle | ORXGFX_TXT_CUT, ORXAPP_FONT_17);
}

// The caller has made sure that one of the two texts exists; the extended one is preferred.
// Counting and wrapping must use the same width, or the row count would not match the rows
// produced.
void WrapDescription(const ORXEIT_EventInfo& e) {
    const u8* text = e.pu1ExtText ? e.pu1ExtText : e.pu1ShortText;
    gui2NoOfRows = ORXGEN_ExtEPGDisplayRowCount(text, ORXAPP_CHANBAN_DESC_WIDTH);
    if (gpfDescWrap) gpfDescWrap(gui2NoOfRows, text, ORXAPP_CHANBAN_DESC_WIDTH);
    // Without rows the list is created empty, which keeps the count in step with the array.
    if (!gppi1DescList) gui2NoOfRows = 0;
    ORXGFX_DrawRectangle(hVpHandle, &kEventDescFrame, 2, 0, 0, kWhite, 0);
}

void DeleteDescList(ORXGFX_Dlg* dlg) {
    ORXGFX_Cntrl* list = ORXGFX_GetCntrlHande(dlg, ORXAPP_CHANBAN_DESC_LIST);
    if (list) ORXGFX_DeleteControl(list, 0);
}

ORXGFX_Cntrl* CreateDescScrollBar(ORXGFX_Dlg* dlg) {
    ORXGFX_CntrlDesc desc = {};
    desc.ui4Style = ORXGFX_STYLE_BORDER;
    desc.ui2Id = ORXAPP_CHANBAN_DESC_SCROLL;
    // Stands directly to the right of the list, whose edge is at 76 + 520 = 596, with the same top
    // and height.
    desc.stRect = {596, 182, 6, 160};
    desc.ui4BgColour = 0xFAB6B0F8u;
    desc.ui4DrawMode = 1;
    desc.stScroll.ui4ThumbColour = 0xFAB6B0F8u;
    desc.stScroll.ui1ArrowHeight = 4;
    return ORXGFX_CreateScrollCtrl(dlg, &desc);
}

}  // namespace

extern "C" {

void ORXAPP_CHANBAN_RegisterDescriptionWrap(ORXAPP_CHANBAN_DescWrap wrap) { gpfDescWrap = wrap; }

// A non-zero answer from either check is returned as it is, and no banner opens. A channel key
// opens the banner on the neighbour of the watched service; with other keys it shows the watched
// service itself.
u32 ORXAPP_CHANBAN_Dialog(u32 key, u32 /*unused*/) {
    if (const u32 menu = ORXGFXAPP_ServiceMenuActive()) return menu;
    if (const u32 empty = ORXFUN_IsDataBaseEmpty()) return empty;
    // The banner still opens if this fails, but then shows no service name, clock or events.
    auto* saved = static_cast<ORXAPP_CHANBAN_SavedImages*>(ORXAPP_MemAlloc(sizeof(ORXAPP_CHANBAN_SavedImages)));
    // The first paint frees old images before saving new ones, so these words must not hold
    // leftover memory by then.
    if (saved) memset(saved, 0xFF, sizeof *saved);
    gbImagesPending = true;
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_CHANNEL_BANNER;
    desc.stRect = kDialogRect;
    desc.ui4Style = ORXGFX_DLG_TIMEOUT | ORXGFX_DLG_KEY_RESTARTS_TIMEOUT;
    // The descriptor holds 16 bits, so a timeout must stay at or below 65535 ms: 70000 would
    // become 4464.
    desc.ui2TimeoutMs = static_cast<u16>(ORXGEN_GetOSDTimeOut());
    desc.ui4DrawMode = 1;
    desc.pstFont = Font(ORXAPP_FONT_17);
    desc.ui4UserParam = reinterpret_cast<uintptr_t>(saved);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_CHANBAN_DialogHook);
    if (!dlg || dlg == ORXGFX_NO_DLG) {
        // No dialog owns the block yet, so it is freed here; after a successful creation the exit
        // handler frees it.
        ORXAPP_MemFree(saved);
        return ORX_FAIL;
    }
    genGDIInfo = ORXAPP_CHANBAN_PAGE_SERVICE;
    ORXGEN_LockVp(hVpHandle);
    // Set before the dialog is drawn, because painting reads this index to choose the service.
    gui2ASLIndex = ORXDB_GetCurrentWatchingASLIndex();
    DrawBackgrounds();
    gbLockNeeded = 1;
    __atomic_store_n(&gbIsChanbanActive, 1u, __ATOMIC_RELAXED);
    KeyUpOn();
    ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    if (IsChannelKey(key)) {
        KeyUpOn();
        ORXGEN_SetKeyForChanbanKeyupTimer(key);
        ORXGEN_StartChanbanKeyupTimer();
        // This moves the selection and no more; the service is switched when the key-up event
        // arrives.
        gui2ASLIndex = IsUp(key) ? DBIF_GetNextASLIndexForGivenASLIndex(gui2ASLIndex)
                                 : DBIF_GetPreviousASLIndexForGivenASLIndex(gui2ASLIndex);
        Bracketed(dlg, ORXAPP_CHANBAN_DialogDrawServiceInformations);
        gbLockNeeded = 0;
    } else if (ORXGFX_IsDlgOpen(dlg)) {
        KeyUpOff();
        // The timeout is lifted during the redraw and comes back below only if gbIsProgKeyPressed
        // is 0.
        ORXGFX_RemoveTimeoutStyles(dlg);
        if (gbIsProgKeyPressed == 0) {
            if (key != ORXAPP_CHANBAN_KEY_INFO) Bracketed(dlg, ORXAPP_CHANBAN_DialogUpdateInfoOnDisplay);
            ORXGFX_SetTimeoutStyles(dlg);
        }
    }
    ShowRecordIconForWatchedService();
    return ORX_OK;
}

u32 ORXAPP_CHANBAN_DialogHook(ORXGFX_Vp* /*owner*/, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                              u32 event) {
    // A value with all bits set marks a key decision, answered with 1 when the key was used up.
    // With any other value the call is an ordinary message.
    if (value == static_cast<uintptr_t>(-1)) {
        return ORXAPP_CHANBAN_DialogDecisionHandler(dlg, id, static_cast<u32>(param), event);
    }
    return ORXAPP_CHANBAN_DialogMessageHandling(dlg, id, param, value, event);
}

u32 ORXAPP_CHANBAN_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16 /*id*/, u32 key, u32 event) {
    // The range test relies on the four arrow codes being adjacent, with UP lowest and RIGHT
    // highest. Other keys get 0, meaning not taken here.
    if (event != ORXGFX_EVT_KEY_DOWN || key < ORX_VK_KEY_UP || key > ORX_VK_KEY_RIGHT) return 0;
    const bool eventPage = genGDIInfo == ORXAPP_CHANBAN_PAGE_EVENT;
    if (key == ORX_VK_KEY_UP || key == ORX_VK_KEY_DOWN) {
        if (!eventPage) {
            ZappingHooksAround(dlg, key);
            return 1;
        }
        // On the event page UP and DOWN become page keys for the description list, so they scroll
        // and do not zap.
        const u32 page = key == ORX_VK_KEY_UP ? ORXGFX_KEY_PAGE_BACK : ORXGFX_KEY_PAGE_FORWARD;
        ORXGFX_SendDlgMessage(dlg, ORXGFX_GetCntrlHande(dlg, ORXAPP_CHANBAN_DESC_LIST), ORXGFX_EVT_KEY_DOWN, page);
        return 1;
    }
    if (!eventPage) {
        CloseAndPost(dlg, key == ORX_VK_KEY_LEFT ? ORX_VK_KEY_VOL_DOWN : ORX_VK_KEY_VOL_UP);
        return 1;
    }
    // Drawing the event page flips the event kind, so a key that points no further must be stopped
    // here: without the test a second RIGHT would go back to the present event. Such a key still
    // counts as used.
    const bool other = (key == ORX_VK_KEY_RIGHT && genEventType == 0) || (key == ORX_VK_KEY_LEFT && genEventType == 1);
    if (other) ORXAPP_CHANBAN_DialogDisplayEventInfo(dlg);
    return 1;
}

u32 ORXAPP_CHANBAN_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    // While the service menu is active, timer ticks and EPG notices are dropped so the banner does
    // not draw; paint, keys and exit are still handled.
    const bool serviceMenu = ORXGFXAPP_ServiceMenuActive() != 0;
    switch (event) {
        case ORXGFX_EVT_PAINT:
            if (id == ORXDLG_CHANNEL_BANNER) ORXFUN_SetOSDTransparency(1, 0);
            return 0;
        case ORXGFX_EVT_PAINT_END:
            // Controls such as the description list have ids of their own; the test keeps their
            // paint from redrawing the whole banner.
            if (id != ORXDLG_CHANNEL_BANNER) return 0;
            ORXAPP_CHANBAN_DialogGDIHandling(dlg);
            return 1;
        case ORXGFX_EVT_KEY_DOWN: ORXAPP_CHANBAN_DialogVirtualKeyHandling(dlg, static_cast<u32>(param)); return 0;
        case ORXGFX_EVT_KEY_UP: ORXAPP_CHANBAN_DialogKeyUpHandling(dlg, static_cast<u32>(param)); return 0;
        case ORXGFX_EVT_TIMER:
            if (!serviceMenu) TimerEvent(dlg);
            return 0;
        case ORXGFX_EVT_USER_MSG:
            if (!serviceMenu) EpgNotice(dlg, reinterpret_cast<const APPLCOM_Msg*>(value));
            return 0;
        case ORXGFX_EVT_EXIT: ORXAPP_CHANBAN_DialogExitHandling(dlg); return 0;
        default: return 0;
    }
}

void ORXAPP_CHANBAN_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u32 key) {
    switch (key) {
        case ORX_VK_KEY_MUTE: ORXAPP_DrawMuteUnMuteIcon(); return;
        case ORX_VK_KEY_CH_UP:
        case ORX_VK_KEY_CH_DOWN: ZappingHooksAround(dlg, key); return;
        // No key-up timer is needed for BACK, as its switch is made inside the call.
        case ORX_VK_KEY_BACK: ORXAPP_CHANBAN_DialogServiceSwitchHandling(dlg, key); return;
        case ORX_VK_KEY_EXIT:
            ORXGFX_DeleteDialog(dlg, 0, 0);
            ORXAPP_DrawOrEraseRecordIcon(1);
            return;
        case ORX_VK_KEY_LIST_REFRESH: Bracketed(dlg, ORXAPP_CHANBAN_DialogDrawServiceInformations); return;
        case kBannerAgainKey1:
        case kBannerAgainKey2:
            ORXGFX_DeleteDialog(dlg, 0, 0);
            ORXGEN_DrawChannelBanner();
            return;
        default: break;
    }
    // Relies on the digit codes being consecutive.
    if (key >= ORX_VK_KEY_0 && key <= ORX_VK_KEY_9) DigitKey(dlg, key);
}

void ORXAPP_CHANBAN_DialogKeyUpHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (!IsChannelKey(key)) return;
    ORXGEN_StopChanbanKeyupTimer();
    // Here the selection made by the channel keys becomes the watched service; until now it was
    // just displayed.
    const u32 result = static_cast<u32>(ORXFUN_ServiceSwitchHandling2SpecificService(gui2ASLIndex, 0));
    // The result may bring up the PIN box, so the timeout is lifted until that is finished.
    ORXGFX_RemoveTimeoutStyles(dlg);
    PasswordForResult(dlg, result);
    ORXGFX_SetTimeoutStyles(dlg);
    gbIsProgKeyPressed = 0;
    ORXAPP_DrawOrEraseRecordIcon(1);
}

// The order matters: backgrounds first, then the capture of the bare areas, then text. Text drawn
// earlier would end up in the saved images.
void ORXAPP_CHANBAN_DialogGDIHandling(ORXGFX_Dlg* dlg) {
    ORXAPP_CHANBAN_SavedImages* saved = SavedImages(dlg);
    DrawBackgrounds();
    DrawSleepBox();
    if (gbImagesPending && saved) {
        FreeSavedImages(saved);
        SaveImage(saved, kServiceImage, kServiceLine);
        SaveImage(saved, kClockImage, kClock);
    }
    gbImagesPending = false;
    ORXAPP_CHANBAN_DialogDrawServiceInformations(dlg);
    DrawClock(saved);
}

void ORXAPP_CHANBAN_DialogExitHandling(ORXGFX_Dlg* dlg) {
    ORXFUN_SetOSDTransparency(0, 0);
    // Stopped before the state is torn down, so no delayed key-up is left running for a closed
    // banner.
    ORXGEN_StopChanbanKeyupTimer();
    ORXAPP_CHANBAN_SavedImages* saved = SavedImages(dlg);
    FreeSavedImages(saved);
    ORXAPP_MemFree(saved);
    // Makes a later SavedImages call return null instead of the freed block.
    dlg->ui4UserParam = 0;
    ResetEventPageState();
    gui2ASLIndex = ORXFUN_NO_INDEX;
    __atomic_store_n(&gbIsChanbanActive, 0u, __ATOMIC_RELAXED);
    gbIsProgKeyPressed = 0;
    KeyUpOff();
    ORXGFX_ClearScreen(hVpHandle, 0);
    // The clear above wipes the whole screen, so icons that belong there without the banner have
    // to be drawn again.
    ORXGEN_ShowOnScreenIcons();
    // The clear took a muted box's icon with it.
    ORXAPP_DrawMuteUnMuteIcon();
    genGDIInfo = ORXAPP_CHANBAN_PAGE_SERVICE;
}

// Sets the selection back to the watched service, so a move not yet switched to is dropped.
void ORXAPP_CHANBAN_DialogUpdateInfoOnDisplay(ORXGFX_Dlg* dlg) {
    gui2ASLIndex = ORXDB_GetCurrentWatchingASLIndex();
    ORXAPP_CHANBAN_DialogDrawServiceInformations(dlg);
}

// Draws the selection in gui2ASLIndex, which need not be the watched service. When the read fails,
// the old name stays and the event area shows the no-event text.
void ORXAPP_CHANBAN_DialogDrawServiceInformations(ORXGFX_Dlg* dlg) {
    ORXAPP_CHANBAN_SavedImages* saved = SavedImages(dlg);
    ORXDB_ServiceInfo svc = {};
    ORXDB_TransponderInfo tp = {};
    const bool read = ORXFUN_GetServiceAndCarrierInfo(&svc, &tp, gui2ASLIndex) == ORX_OK;
    if (read) DrawServiceLine(saved, svc);
    ORXGFX_FillRectangle(hVpHandle, &kNowNextBox, kBlack, 0);
    if (!saved) return;
    if (read) DrawNowNext(svc, tp);
    else DrawString(kNoEventString, kNoEventText, kLeftMiddle, ORXAPP_FONT_12);
}

void ORXAPP_CHANBAN_DialogDrawDynamicInfo(ORXGFX_Dlg* dlg) { ORXAPP_CHANBAN_DialogDrawServiceInformations(dlg); }

void ORXAPP_CHANBAN_DialogServiceSwitchHandling(ORXGFX_Dlg* dlg, u32 key) {
    if (genGDIInfo != ORXAPP_CHANBAN_PAGE_SERVICE) {
        // Another page is removed before zapping: the list control goes first, then the row
        // strings it shows.
        ORXAPP_CHANBAN_DialogEraseEventInfo();
        DeleteDescList(dlg);
    }
    ORXAPP_CHANBAN_FreeEventDescMemory();
    genGDIInfo = ORXAPP_CHANBAN_PAGE_SERVICE;
    KeyUpOn();
    const Move move = MoveFor(key);
    // If the switch is refused, the selection stays where it was, although the banner is already
    // back on its service page.
    if (!ORXAPP_PvrSwitchAllowed(gui2ASLIndex, move.ui2Target)) return;
    ORXGEN_LockVp(hVpHandle);
    gui2ASLIndex = move.ui2Target;
    // Both PIN states belong to the service being left; clearing them keeps an earlier PIN entry
    // from counting for the new one.
    ORXGEN_SetPasswordBannerStatusForLockedService(0);
    ORXFUN_SetPassGivenStatusForLockedService(0);
    // Channel keys end here after the redraw, leaving the switch to the key-up handler. BACK goes
    // on and switches at once.
    if (move.ui4Type != ORXDB_SWITCH_LAST_WATCHED) {
        ORXAPP_CHANBAN_DialogDrawServiceInformations(dlg);
        ORXGEN_UnLockVp(hVpHandle, nullptr);
        return;
    }
    const u32 result = static_cast<u32>(ORXFUN_SwitchToLastWatchedService(0));
    ORXAPP_CHANBAN_DialogDrawServiceInformations(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    // Called after the unlock, so the viewport is not held while the PIN box may wait for input.
    PasswordForResult(dlg, result);
}

void ORXAPP_CHANBAN_DialogTimerMessageHandling(ORXGFX_Dlg* dlg) { DrawClock(SavedImages(dlg)); }

void ORXAPP_CHANBAN_SleepTimerDialogAnimate(ORXGFX_Dlg* /*dlg*/) { DrawSleepTime(); }

// Steps from the service page to the PID page, then to the event page, and closes the banner from
// there.
void ORXAPP_CHANBAN_DialogInfoKeyHandling(ORXGFX_Dlg* dlg) {
    switch (genGDIInfo) {
        case ORXAPP_CHANBAN_PAGE_SERVICE:
            genGDIInfo = ORXAPP_CHANBAN_PAGE_PID;
            ORXAPP_CHANBAN_DialogEraseEventInfo();
            ORXAPP_CHANBAN_FreeEventDescMemory();
            ORXAPP_CHANBAN_DialogDisplayPIDInfo(dlg);
            return;
        case ORXAPP_CHANBAN_PAGE_PID:
            genGDIInfo = ORXAPP_CHANBAN_PAGE_EVENT;
            ClearPidBox();
            ORXAPP_CHANBAN_DialogDisplayEventInfo(dlg);
            return;
        default: ORXGFX_DeleteDialog(dlg, 0, 0); return;
    }
}

void ORXAPP_CHANBAN_DialogDisplayPIDInfo(ORXGFX_Dlg* /*dlg*/) {
    ORXGENUI_DrawRectangleWithIconBorder(&kPidFrame, guacNewNFFocusIcon, kBlack, kBlack, 4, 0);
    ORXGFX_DrawImage(MainmenuBGIcon, hVpHandle, &kPidInside, ORXGFX_IMG_STRETCH, 0);
    char* text = static_cast<char*>(ORXAPP_MemAlloc(kPidTextSize));
    // Without the buffer the page stays an empty frame. One buffer serves the lines in turn, as
    // each is drawn before the next is formatted.
    if (!text) return;
    DrawCarrierLine(text);
    DrawPidLines(text);
    ORXAPP_MemFree(text);
}

void ORXAPP_CHANBAN_DialogDisplayEventInfo(ORXGFX_Dlg* dlg) {
    ORXGEN_LockVp(hVpHandle);
    // The flip comes first, so each call shows the other event. A caller that wants the same one
    // again must flip beforehand, as the EPG notice does.
    genEventType = genEventType == 0 ? 1 : 0;
    ORXAPP_CHANBAN_FreeEventDescMemory();
    ORXEIT_EventInfo event = {};
    const bool read = ReadPageEvent(&event);
    DrawEventPageFrame();
    // An event without any description text is treated like a missing one: even its name and times
    // are not shown.
    if (!read || (!event.pu1ShortText && !event.pu1ExtText)) {
        DrawString(kNoEventString, kEventHeader, ORXGFX_TXT_LEFT, ORXAPP_FONT_17);
    } else {
        DrawEventPageHeader(event);
        WrapDescription(event);
        ORXAPP_CHANBAN_CreateLongDescInfoList(dlg);
    }
    ORXEIT_ReleaseEventInfo(&event);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
}

// The event frame spans x 110 to 660 and y 86 to 386, which also contains the PID frame, so one
// fill clears either page.
void ORXAPP_CHANBAN_DialogEraseEventInfo(void) { ORXGFX_FillRectangle(hVpHandle, &kEventFrame, 0, 0); }

void ORXAPP_CHANBAN_CreateLongDescInfoList(ORXGFX_Dlg* dlg) {
    DeleteDescList(dlg);
    ORXGFX_CntrlDesc desc = {};
    desc.ui4Style = 0x1891u;
    desc.ui2Id = ORXAPP_CHANBAN_DESC_LIST;
    desc.stRect = {76, 182, 520, 160};
    desc.ui4BgColour = kBlack;
    desc.ui4TextColour = kWhite;
    desc.ui4DrawMode = 1;
    desc.pstFont = Font(ORXAPP_FONT_17);
    // Static because the descriptor keeps a pointer to it, which must not point into this
    // function's stack.
    static const u16 kWidth[] = {520};
    desc.stList.ui2Items = gui2NoOfRows;
    desc.stList.ui2Columns = 1;
    // Rows of 32 pixels in a height of 160 show five lines at a time.
    desc.stList.ui2RowHeight = 32;
    desc.stList.pui2ColWidths = kWidth;
    // The list is given no text of its own; it asks this handler, which reads gppi1DescList.
    desc.stList.pfVirtHandler = ORXAPP_CHANBAN_DialogEventInfoListVirtualHandler;
    // Created before the list, whose descriptor needs the bar's pointer. If the bar is refused,
    // the list is made without one.
    ORXGFX_Cntrl* bar = CreateDescScrollBar(dlg);
    desc.stList.pstScrollBar = bar == ORXGFX_EDIT_REFUSED ? nullptr : bar;
    ORXGFX_Cntrl* list = ORXGFX_CreateListControl(dlg, &desc);
    if (list == ORXGFX_NO_CNTRL) return;
    ORXGFX_DrawListCntrl(list, ORXGFX_LIST_DRAW_PAINT);
    ORXGFX_SetListFocusRow(list, 0, 1);
}

u32 ORXAPP_CHANBAN_DialogEventInfoListVirtualHandler(ORXGFX_Dlg* /*dlg*/, u16 /*id*/, u32 row, u32 /*column*/,
                                                    u32 /*top*/, u32 /*reason*/, ORXGFX_VirtCell* cell) {
    if (!cell) return 0;
    cell->ui4Flags = 17;
    // Rows can be freed while the count still has its old value, so the array is tested as well as
    // the index. A row that is not there leaves the cell's text untouched.
    if (gppi1DescList && row < gui2NoOfRows && gppi1DescList[row]) {
        ORXGEN_MemCopySrcToDest(cell->aui1Text, sizeof cell->aui1Text, gppi1DescList[row],
                                (u32)strlen(reinterpret_cast<const char*>(gppi1DescList[row])));
    }
    return 0;
}

// May be called repeatedly, as the array pointer is cleared at the end. The row count is left
// alone, so a caller that needs 0 sets it afterwards.
void ORXAPP_CHANBAN_FreeEventDescMemory(void) {
    if (!gppi1DescList) return;
    for (u16 i = 0; i < gui2NoOfRows; ++i) ORXAPP_MemFree(gppi1DescList[i]);
    ORXAPP_MemFree(gppi1DescList);
    gppi1DescList = nullptr;
}

void ChannelBnr_YelloKeyProcessHandling(void) {
    if (ORXAPP_PvrIsPlaying()) {
        // During playback the audio screen is refused with a message, after which the banner is
        // asked for again.
        ORXGENUI_DrawPVRStatusMessages(ORXSTR_OPERATION_NOT_ALLOWED_PVR);
        ORXGEN_DrawChannelBanner();
        return;
    }
    USERPROS_UpperCalls screens = {};
    // The audio screen is reached through the dispatch table; if its entry is unset, the key does
    // nothing.
    ORXFUN_GetDispatchCalls(&screens);
    if (screens.pfAudioSetupDialog) screens.pfAudioSetupDialog();
}

void ORXAPP_CHANBAN_DialogUpdateSignalUIParams(void) {}
void ORXAPP_CHANBAN_DialogDrawStatusIcons(void) {}
void ORXAPP_CHANBAN_DialogDisplayUSBStatus(void) {}
void ORXAPP_CHANBAN_DialogDrawAddImage(void) {}
void ORXAPP_CHANBAN_DialogDisplayAudio(void) {}

}  // extern "C"
