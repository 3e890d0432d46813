// The channel list (dialog 10): a panel on the left that lists the services of the active list
// with their numbers, names and lock, favourite, recording and scrambled marks, above the
// bouquet selector. OK on a row switches and keeps the list; OK on the watched service closes
// it and asks for the banner. LEFT and RIGHT step the selector and rebuild the list for that
// bouquet; BACK or EXIT close it, putting the list modes of the opening back when no service
// was chosen. Not modal; UI task only. The popup for favourite groups and sort orders
// (dialog 93) belongs here but no key opens it.
#ifndef ORX_SCREENS_VIEWING_CHANNEL_LIST_H
#define ORX_SCREENS_VIEWING_CHANNEL_LIST_H

#include "gfx/dialog.h"
#include "gfx/list_controls.h"

#define ORXAPP_CHANLIST_LIST 11u
#define ORXAPP_CHANLIST_SCROLL 12u
#define ORXAPP_CHANLIST_POPUP_LIST 94u
// Kinds of the popup.
#define ORXAPP_CHANLISTPOPUP_FAVOURITES 0u
#define ORXAPP_CHANLISTPOPUP_SORT 1u
#define ORXAPP_CHANLISTPOPUP_CANCELLED 138u

#ifdef __cplusplus
extern "C" {
#endif

extern u32 gbIsCalledForFAVList;
extern u32 genInitialFAVMode;
extern i32 genCurGenType;
extern u32 enInitialBuildMode;
extern u16 GenBATSel;
extern u32 gbIsChListAvlive;        // a service was chosen in the list (or by direct entry over it)

// Opens the full list (0) or the favourite list (1).
u32 ORXAPP_CHANLIST_Dialog(u32 favourite);
u32 ORXAPP_CHANLIST_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                               u32 event);
u32 ORXAPP_CHANLIST_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key);
void ORXAPP_CHANLIST_DialogVirtualKeyHandling(ORXGFX_Dlg* dlg, u16 id, u32 key, uintptr_t value);
void ORXAPP_CHANLIST_DialogMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
// Switches to the service of the row in the high 16 bits of `value`; `keep` 1 keeps the list.
void ORXAPP_CHANLIST_DialogSelectKeyHandling(ORXGFX_Dlg* dlg, u32 value, u32 keep);
// Rebuilds the copy of `mode`'s list and gives list 11 its count: 0, or 1 (no-service message).
u32 ORXAPP_CHANLIST_ServiceListBuildHandling(ORXGFX_Dlg* dlg, u32 mode);
u32 ORXAPP_CHANLIST_DialogServiceListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top,
                                                    u32 reason, ORXGFX_VirtCell* cell);
void ORXAPP_CHANLIST_DialogListRefreshHandlingForServiceUpgrade(ORXGFX_Dlg* dlg);
void ORXAPP_CHANLIST_DialogTV2RadioHandling(ORXGFX_Dlg* dlg);
void ORXAPP_CHANLIST_DrawListViewHeaderText(void);
void ORXAPP_CHANLIST_DialogSetZoomWindowHandling(void);
void ORXAPP_CHANLIST_DialogDrawAddZoomBg(void);
void ORXAPP_CHANLIST_DialogYellowKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_CHANLIST_DialogBlueKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_CHANLIST_DialogListRefreshHandling(ORXGFX_Dlg* dlg, u16 count);

// The popup (modal): the focused row + 1 for favourite groups, the row for sort orders, 138
// when cancelled or when it cannot be created.
u32 ORXAPP_CHANLISTPOPUP_Dialog(const ORXGFX_Rect* rect, u32 kind);
u32 ORXAPP_CHANLISTPOPUP_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value,
                                    u32 event);
u32 ORXAPP_CHANLISTPOPUP_DialogDecisionHandler(void);
void ORXAPP_CHANLISTPOPUP_DialogMessageHandling(void);

#ifdef __cplusplus
}
#endif

#endif
