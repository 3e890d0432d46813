// The event guide (dialog 75): a full-screen grid of the services of the current mode (rows)
// against time in two-hour pages from the current hour, each cell as wide as its event's
// minutes. Above the grid: the focused service's name, its present event with its times and a
// bar of the elapsed part, the date and time, and the live picture in a window at the top
// left. OK switches to the focused row's service and keeps the guide; OK on the service just
// switched to closes it. EPG, BACK and EXIT close it. It refreshes itself every second.
// Everything runs in the UI task. The event texts the queries hand out are released on every
// reload, update and at the exit.
// The guide also holds a day-list mode (a row of weekdays and a list of one day's events) that
// nothing switches on, and a few operations that nothing calls.
#ifndef ORX_SCREENS_VIEWING_EVENT_GUIDE_H
#define ORX_SCREENS_VIEWING_EVENT_GUIDE_H

#include "db/event_query.h"
#include "gfx/dialog.h"
#include "gfx/dialog_timers.h"
#include "gfx/list_controls.h"

#define ORXAPP_EPG_SERVICE_LIST 76u
#define ORXAPP_EPG_EVENT_GRID 77u
#define ORXAPP_EPG_PROGRESS_BAR 79u
#define ORXAPP_EPG_DAY_ROW 82u
#define ORXAPP_EPG_DAY_EVENT_LIST 83u
// A page of the grid covers this many seconds from the start of its hour.
#define ORXAPP_EPG_PAGE_SECONDS 7200u
#define ORXAPP_EPG_VIRTUAL_COLUMNS 120u
// No page loaded: 65535 in the 16-bit word.
#define ORXAPP_EPG_NO_ROW ((i16)-1)
#define ORXAPP_EPG_SERVICE_NAME_SIZE 32u
// A cell's text: at most this many characters of an event's short text.
#define ORXAPP_EPG_CELL_TEXT_MAX (ORXGFX_CELL_TEXT_SIZE - 1)

// What the cell-span rule needs beside the entry: the page's start hour P (0..23), the current
// hour and minute, and the pending correction c (minutes still to take off the next cell).
struct ORXAPP_EPG_SpanClock {
    i32 i4PageHour;
    i32 i4Hour;
    i32 i4Minute;
};

// The progress bar's values: maximum and filled count, both within 16 bits.
struct ORXAPP_EPG_BarValues {
    u16 ui2Maximum;
    u16 ui2Filled;
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORXGFX_Dlg* ghEPGDialog;
extern ORXGFX_Cntrl* ghEPGServListCtrl;
extern ORXGFX_Cntrl* ghEventListCtrl;
extern ORXGFX_Cntrl* ghDaysListCtrl;
extern ORXGFX_Cntrl* ghWeekEventListCtrl;
extern ORXGFX_DlgTimerRec* ghEventTimer;     // null while closed
extern ORXEIT_EventList gstEventListInfo;    // the loaded page; its texts owned by the guide
extern i16 gi2CurPageNo;
extern i16 gi2PageStartTime;
extern i16 gi2InsertServIndex;               // ORXAPP_EPG_NO_ROW: no page loaded
extern u8 gui1IsPageRefreshed;
extern i16 gi2GFXFixDurVal;
extern u16 gui2TotGenreServices;
extern u32 CURRENTSTATESPROGRESSBAR;         // 1 while "No EPG Data" is shown
extern i32 enInitalGenreMode;
extern u32 CurrentASL;
extern u32 SwitchASL;
extern char gBVariableservicename[ORXAPP_EPG_SERVICE_NAME_SIZE];   // always terminated
extern u8 gui1WeeklyEPGActiveSate;           // the day-list mode; 0 in this system

// Opens the guide. With an empty database: the no-service message and its result. 0 opened,
// 1 when the dialog or a control cannot be made.
u32 ORXAPP_EPG_Dialog(u32 clear);
u32 ORXAPP_EPG_DialogHook(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, uintptr_t param, uintptr_t value, u32 event);
// Decision calls (value -1): 1 consumed (or, while drawing, the control skipped), 0 not.
u32 ORXAPP_EPG_DialogDecisionHandler(ORXGFX_Dlg* dlg, u16 id, u32 key, u32 event);
// A key after the focused list has handled it; `value` row << 16 | column of that list.
void ORXAPP_EPG_DialogKeyHandling(ORXGFX_Vp* owner, ORXGFX_Dlg* dlg, u16 id, u32 key, u32 value);
// Switches to the service of the row in the high half of `value`.
void ORXAPP_EPG_DialogSelectKeyHandling(ORXGFX_Dlg* dlg, u32 value, u32 unused);
// The one-second update: the present event's bar and the time header (skipped while "No EPG
// Data" is shown), inside an update bracket.
void ORXAPP_EPG_DialogTimerHandling(ORXGFX_Dlg* dlg);
void ORXAPP_EPG_DialogDrawInformation(ORXGFX_Dlg* dlg);
// The information area for `event`; a start calendar with year and day 0 shows "No EPG Data".
void ORXAPP_EPG_DialogCurrentEventInfoDisplay(const ORXEIT_EventInfo* event);
ORXGFX_Cntrl* ORXAPP_EPG_DialogCreateEventList(ORXGFX_Dlg* dlg);
u32 ORXAPP_EPG_DialogServListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top, u32 reason,
                                            ORXGFX_VirtCell* cell);
// A grid cell: entry `column` of the page `page` of the service at `row`, loaded when the row
// or page differ from the loaded ones.
u32 ORXAPP_EPG_DialogEventListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 page, u32 reason,
                                             ORXGFX_VirtCell* cell);
u32 ORXAPP_EPG_DialogWeeklyListVirtualHandler(ORXGFX_Dlg* dlg, u16 id, u32 row, u32 column, u32 top, u32 reason,
                                              ORXGFX_VirtCell* cell);
// The width in minutes of the cell of `column` showing `entry`, on the page and at the time of
// `clock`; reads and updates the correction `*fix` and nothing else (the entry is not changed).
i32 ORXAPP_EPG_DialogGetEventTotalDuration(u16 column, const ORXEIT_EventInfo* entry,
                                           const ORXAPP_EPG_SpanClock* clock, i16* fix);
// The bar of an event from `start` to `end` at `now` (calendars in ORXTOTMGR_GetDateTime's form):
// 32-bit seconds with the dates, so an event across midnight, a clock before the start and an
// event longer than 65,535 s stay right; scaled into 16 bits, the filled count within 0..maximum.
ORXAPP_EPG_BarValues ORXAPP_EPG_DialogBarValues(const ORXTOTMGR_Calendar* start, const ORXTOTMGR_Calendar* end,
                                                const ORXTOTMGR_Calendar* now);
// Timer slots 0..31 that hold a recording timer (type 1, slot in use).
u16 ORXAPP_EPG_DialogShedRecValidTimerCount(void);
// Copies a service name of ORXDB_NAME_LEN bytes (terminated or not) into gBVariableservicename.
void ORXAPP_EPG_DialogSetServiceName(const char* name);
void ORXAPP_EPG_DialogDrawTimeHeader(void);

// Accessors and operations that nothing calls in this system.
ORXGFX_Cntrl* ORXAPP_GetEPGDialogServiceListHandle(void);
ORXGFX_Cntrl* ORXAPP_GetEPGDialogEventListHandle(void);
ORXGFX_Dlg* ORXAPP_GetEPGDialogHandle(void);
void ORXAPP_GetEPGDialogTotalNoOfService(u16 count);
u16 ORXAPP_GetEPGCurrentServiceListFocus(void);
// Opens the EPG schedule screen for the focused event; on 14 recounts the timers and redraws.
void ORXAPP_EPG_DialogSetRecording(ORXGFX_Dlg* dlg);
void ORXAPP_EPG_DailogEndOfMessageHandling(ORXGFX_Dlg* dlg);
void ORXAPP_EPG_DialogRefreshServiceAndEventByGenre(ORXGFX_Dlg* dlg);
void ORXAPP_EPG_DrawNoServiceInfo(void);
// 1, 2, 4, 8, 16 -> 1..5; 64 .. 32768 -> 6..15; 0xFFFFFFFF -> 0; anything else 255.
u32 ORXAPP_EPG_DialogGetGenreIndexForFocus(u32 genre);
void ORXAPP_EPG_DialogDrawDateTime(void);
void ORXAPP_DisableLogoIconOnEPG(void);
void ORXAPP_EPGDLG_GetWeekDayAndMonthString(void);
void ORXAPP_EPG_DialogDrawEPGText(void);
void ORXAPP_EPG_STATIC_MENU_HELPICON(void);
void ORXAPP_Subisc_Top_Service_Name(void);
void ORXAPP_Subisc_epg_vertical_scroll(void);

// The day-list mode's load of day `day` (0 today from now) for the focused service.
void ORXAPP_EPG_DialogLoadDay(u16 day);

#ifdef __cplusplus
}
#endif

#endif
