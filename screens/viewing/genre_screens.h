// Bouquets as the viewer chooses them: the pieces the channel list builds on (the one-row
// bouquet selector, list 129, with "All TV" and the main bouquets; the panel background; the
// arrows beside the selector; the refresh of the list for the current bouquet) and the genre
// dialog (dialog 128), which nothing opens in this system. UI task only.
//
// Numbering: the genre mode holds a bouquet record index. Row 0 of the selector is the full
// list, row n (n >= 1) is main bouquet n - 1; a bouquet list is shown at row 1 + its main
// position.
#ifndef ORX_SCREENS_VIEWING_GENRE_SCREENS_H
#define ORX_SCREENS_VIEWING_GENRE_SCREENS_H

#include "gfx/dialog.h"
#include "gfx/list_controls.h"

#define ORXAPP_GENRE_SELECTOR 129u
// A row text: a 32-character name, the blank or tab behind it and the terminator.
#define ORXAPP_GENRE_ROW_TEXT_SIZE 34u

#ifdef __cplusplus
extern "C" {
#endif

extern u32 genGenreListLevel;       // 0 main bouquets, 1 sub genres of gui2GenreMainBouquet
extern u16 gui2GenreMainBouquet;
extern u32 gbGenreHandOver;         // the dialog handed over to the channel list

// The selector of a row for the current genre mode: 0 for none (or a record no main bouquet
// has), else 1 + the bouquet's main position.
u16 ORXAPP_GENRE_SelectorRowOfGenre(u32 genre);
// Rows of the selector: 1 + the number of main bouquets.
u16 ORXAPP_GENRE_SelectorRows(void);
// Fills `desc` for list 129 and creates it in `dlg`: one row "FAV Channels" with the
// favourite flag, else "All TV" and the main bouquets. The list, ORXGFX_NO_CNTRL on failure,
// or the dialog value itself when it is -1 or -2.
ORXGFX_Cntrl* ORXAPP_LOAD_GENRE_OPTION_IN_CHANNEL_LIST_Dlg(ORXGFX_Dlg* dlg, ORXGFX_CntrlDesc* desc, u32 favourite);
// The panel background (30, 58, 300 x 516 without a rectangle): the image, a white border and
// two grey separators.
void ORXGENUI_GenreBATDrawDialogBackground(const ORXGFX_Rect* rect, const ORXGFX_Img* image, u32 mode);
// The arrows beside list 129.
void ORXAPP_GENRE_DlgDrawFooter(ORXGFX_Dlg* dlg);
void ORXAPP_GENRE_DlgGDIHandling(ORXGFX_Dlg* dlg);
// Rebuilds the list for the bouquet of the genre mode and switches: 1 when it did, else 0.
u32 ORXAPP_GENRELIST_DynamicListRefresh(u32 ignored);

// The genre dialog and its operations.
u32 ORXAPP_GENRE_BatDlg(uintptr_t userParam);
void ORXAPP_INVOKE_GENRE_Dlg(uintptr_t userParam);
u32 ORXAPP_GENRE_DlgHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
u32 ORXAPP_GENRE_DlgDecisionHandler(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_GENRE_DlgMessageHandling(ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
void ORXAPP_GENRE_DlgKeyHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_GENRE_DlgSelectKeyHandling(ORXGFX_Dlg* dlg);
void ORXAPP_GENRE_DlgExitHandling(ORXGFX_Dlg* dlg);
void ORXAPP_GENRE_InitTVRadioServiceCnt(void);
// Buffers of ORXAPP_GENRE_ROW_TEXT_SIZE bytes: "All TV " then the main bouquets with a tab.
void ORXAPP_GENRE_FillBATList(char (*buffers)[ORXAPP_GENRE_ROW_TEXT_SIZE], u32 count);
// A buffer of ORXAPP_GENRE_ROW_TEXT_SIZE bytes: the name of the current genre or list.
void ORXAPP_ChanList_GenreInfoDispaly(char* buffer);
void ORXAPP_GENREMENU_DrawNoServiceInfo(void);
u32 ORXAPP_GENRE_ServiceListBuildHandling(u16* count);
u32 ORXAPP_GENRELIST_DialogTV2RadioHandling(void);
void ORXAPP_GENRELIST_Postkey2InvokeCL(ORXGFX_Dlg* dlg);
void ORXAPP_GENRE_ProgramPlusProgramMinusHandling(ORXGFX_Dlg* dlg, u32 key);
void ORXAPP_GENRE_GetImageHandling(void);
void ORXAPP_GENRE_DlgFreeHdrBkTxtImage(void);
u32 ORXAPP_GENRE_DlgVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 first, u32 reason,
                                   ORXGFX_VirtCell* cell);
u32 ORXAPP_GENRE_SINGLE_COLUM_LIST_DlgVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 first,
                                                     u32 reason, ORXGFX_VirtCell* cell);
void ORXAPP_GENRE_DlgDrawLVHeaderText(void);
void ORXAPP_GENRE_DlgDrawCurGenreMode(void);
void ORXAPP_SINGLE_LIST_GENRE_DlgSelectKeyHandling(void);

#ifdef __cplusplus
}
#endif

#endif
