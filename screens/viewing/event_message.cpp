// The event message dialog: its box, its text and its answers to keys and status messages.
#include "screens/viewing/event_message.h"

#include "app/av_settings.h"
#include "app/control_task.h"
#include "app/event_bus.h"
#include "app/screen_ops.h"
#include "app/ui_service_lists.h"
#include "gfx/app_services.h"
#include "gfx/common_drawing.h"
#include "gfx/dialog_ids.h"
#include "gfx/images.h"
#include "gfx/strings_fonts_popups.h"
#include "gfx/text.h"
#include "platform/hal/key_table.h"

namespace {

constexpr ORXGFX_Rect kBackground = {54, 177, 612, 222};
// "No Signal !!" sits lower in the box than the other texts.
constexpr ORXGFX_Rect kNoSignalText = {70, 263, 580, 100};
constexpr ORXGFX_Rect kOtherText = {70, 193, 580, 100};

u32 ShownEvent(const ORXGFX_Dlg* dlg) { return (u32)ORXGFX_GetDlgUserParam(dlg); }

void DrawEventText() {
    const u16 current = ORXAPP_EVENT_GetCurrentEvent();
    const ORXGFX_Rect& rect = current == ORX_MESSENGER_IND_NO_SIGNAL ? kNoSignalText : kOtherText;
    const u8* text = reinterpret_cast<const u8*>(ORXAPP_EVENT_GetString());
    ORXGFX_TextDraw(hVpHandle, ORXAPP_GetFontHandleBySize(ORXAPP_FONT_17), text, &rect, ORXGENUI_WHITE, 0,
                    ORXGFX_TXT_HCENTER | ORXGFX_TXT_TOP, ORXGFX_GetTextLength(text));
}

// UP and DOWN zap from the box: closed, then the channel key goes to the user-process dispatch.
void HandleKey(ORXGFX_Dlg* dlg, u32 key) {
    if (key != ORX_VK_KEY_UP && key != ORX_VK_KEY_DOWN) return;
    if (ORXFUN_IsDataBaseEmpty()) return;
    ORXGFX_DeleteDialog(dlg, 0, 0);
    ORXGFX_ClearScreen(hVpHandle, 0);
    APPLCOM_Msg msg = {};
    msg.msgClass = APPLCOM_CLASS_KEY_DOWN;
    msg.code = key == ORX_VK_KEY_UP ? ORX_VK_KEY_CH_UP : ORX_VK_KEY_CH_DOWN;
    msg.source = APPLCOM_SRC_RCU;
    APPLCOM_SendMsgToUserProcess(&msg);
}

// The payload stays the UI task's: it is released after the hook has returned.
void HandleStatus(ORXGFX_Dlg* dlg, const APPLCOM_Msg* msg) {
    if (!msg || msg->source != APPLCOM_SRC_STATUS || !msg->data0) return;
    const auto* info = reinterpret_cast<const ORX_MESSENGER_EventInfo*>(msg->data0);
    const u32 shown = ShownEvent(dlg);
    if (info->ui4Id != shown) {
        ORXGFX_DeleteDialog(dlg, 1, 0);
        ORXAPP_EVENT_DisplayCurrentState();
        return;
    }
    if ((info->ui4MsgWord >> ORX_MESSENGER_CLEARED_SHIFT) == 1) {
        ORXGFX_DeleteDialog(dlg, 1, 0);
        ORXGFX_ClearScreen(hVpHandle, 0);
        ORXAPP_EVENT_SetCurrentEvent(ORXAPP_EVENT_CLEARED);
    }
}

}  // namespace

extern "C" {

u32 ORXAPP_EVENTMSG_Dlg(void) {
    if (ORXGFXAPP_ServiceMenuActive()) return 1;
    if (ORXGEN_IsDialogActive()) return ORXGFX_GetActiveDlgCtrlId(0);
    return ORXAPP_INVOKE_EVENTMSG_Dlg();
}

u32 ORXAPP_INVOKE_EVENTMSG_Dlg(void) {
    ORXGFX_CntrlDesc desc = {};
    desc.ui2Id = ORXDLG_EVENT_MESSAGE;
    desc.stRect = {ORXAPP_EVENTMSG_RECT_X, ORXAPP_EVENTMSG_RECT_Y, ORXAPP_EVENTMSG_RECT_W, ORXAPP_EVENTMSG_RECT_H};
    desc.ui4BgColour = 0;
    desc.ui4DrawMode = 1;
    desc.ui4UserParam = ORXAPP_EVENT_GetCurrentEvent();
    ORXGEN_LockVp(hVpHandle);
    ORXGFX_Dlg* dlg = ORXAPP_CreateDialog(hVpHandle, &desc, ORXAPP_EVENTMSG_DlgHook);
    const bool opened = dlg && dlg != ORXGFX_NO_DLG;
    if (opened) ORXGFX_DrawDialog(dlg);
    ORXGEN_UnLockVp(hVpHandle, nullptr);
    return opened ? 0 : 1;
}

u32 ORXAPP_EVENTMSG_DlgHook(ORXGFX_Vp*, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    if (ORXGFXAPP_ServiceMenuActive()) return 1;
    if (value == static_cast<uintptr_t>(-1)) return 0;
    ORXAPP_EVENTMSG_DlgMessageHandling(dlg, id, param, value, event);
    return 0;
}

void ORXAPP_EVENTMSG_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event) {
    switch (event) {
        case ORXGFX_EVT_PAINT:
            if (id != ORXDLG_EVENT_MESSAGE) return;
            ORXGENUI_DrawDialogBackground(&kBackground, MainmenuBGIcon, 0);
            // The box marks the indication it shows, which the control task may since have
            // replaced as the current one: the flag it clears at exit is then its own.
            ORX_MESSENGER_UpdateEvent(ShownEvent(dlg), 1);
            return;
        case ORXGFX_EVT_PAINT_END:
            if (!ORXGFXAPP_ServiceMenuActive()) DrawEventText();
            return;
        case ORXGFX_EVT_KEY_DOWN: HandleKey(dlg, (u32)param); return;
        case ORXGFX_EVT_USER_MSG: HandleStatus(dlg, reinterpret_cast<const APPLCOM_Msg*>(value)); return;
        case ORXGFX_EVT_EXIT: ORX_MESSENGER_UpdateEvent(ShownEvent(dlg), 0); return;
        default: return;
    }
}

}  // extern "C"
