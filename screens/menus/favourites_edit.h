// The favourites edit screen (dialog 55): the services of the current mode on the left, the
// members of one of eight favourite groups on the right. OK on the left adds the focused
// service to the group, OK on the right removes the member, FAV steps to the next group. The
// changes go to the database's favourite-edit table and are written back on leaving after a
// YES, otherwise revoked. No menu row of this configuration offers it. Decoding stops while it
// is open. UI task only.
#ifndef ORX_SCREENS_MENUS_FAVOURITES_EDIT_H
#define ORX_SCREENS_MENUS_FAVOURITES_EDIT_H

#include "gfx/dialog.h"
#include "gfx/list_controls.h"

#define ORXAPP_FAVEDIT_SERVICE_LIST 56
#define ORXAPP_FAVEDIT_SERVICE_SCROLL 57
#define ORXAPP_FAVEDIT_FAV_LIST 58
#define ORXAPP_FAVEDIT_FAV_SCROLL 59
#define ORXAPP_FAVEDIT_GROUP1 0x01u
#define ORXAPP_FAVEDIT_GROUP8 0x80u
#define ORXAPP_FAVEDIT_VISIBLE_ROWS 8

#ifdef __cplusplus
extern "C" {
#endif

extern ORXGFX_Cntrl* ghFAVLVCtrl;     // list 58, ORXGFX_NO_CNTRL when none
extern u32 enFav;                     // the current group as a one-bit mask, 1 to 128
extern u32* gpui4FavList;             // the group's members (stored indices), the database's
extern u16 ui2TotalNoOfFavServ;

// With an empty database popup 207 and 0; a service list that cannot be built popup 210 and
// 0; otherwise the screen opens on group 1 and the answer is 1.
u32 ORXAPP_FAV_EDIT_Dlg(void);
u32 ORXAPP_INVOKE_FAV_EDIT_Dlg(u16 services);
u32 ORXAPP_FAV_EDIT_DlgHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
u32 ORXAPP_FAVEDIT_DlgDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event);
void ORXAPP_FAVEDIT_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
void ORXAPP_FAVEDIT_DlgKeyHandling(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 value);
// Adds (add 1) the service of list 56's `row`, or removes the member of list 58's `row`.
void ORXAPP_FAVEDIT_Add_RemoveFavSer(ORXGFX_Dlg* dlg, u32 row, u32 add);
void ORXAPP_FAVEDIT_DlgRefreshFavList(ORXGFX_Dlg* dlg, u32 unused, u32 initial);
// List 58 for `members`, replacing the one before: its height and place follow the count.
void ORXAPP_FAVEDIT_DialogCreateDynamicList(ORXGFX_Dlg* dlg, u16 members);
u32 ORXAPP_FAVEDIT_DlgServiceListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top, u32 reason,
                                                ORXGFX_VirtCell* cell);
void ORXAPP_FAVEDIT_DlgDrawListViewHeaderText(void);
void ORXAPP_FAVEDIT_DlgDrawFavLVHeaderText(u32 mask);
void ORXAPP_FAVEDIT_DlgDrawFooter(void);
void ORXAPP_FAVEDIT_DlgGDIHandling(void);
void ORXAPP_FAVEDIT_DialogDrawShadeRect(void);
void ORXAPP_FAVEDIT_GetImageHandling(void);
void ORXAPP_FAVEDIT_DlgFreeHdrBkTxtImage(void);
void ORXAPP_FAVEDIT_DlgExitHandling(ORXGFX_Dlg* dlg);
u32 ORXAPP_FAVEDIT_ServiceListBuildHandling(u16* count);
// The next group after `mask`: 1, 2, 4, ... 128, then 1 again.
u32 ORXAPP_FAVEDIT_NextGroup(u32 mask);
// Kept without a caller; it draws nothing.
void ORXAPP_FAVEDIT_DlgServiceInfoDrawing(void);

#ifdef __cplusplus
}
#endif

#endif
