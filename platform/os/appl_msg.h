// The application's task message, its classes and sources, the control task's handle and the one
// payload release helper: below the infrared task, the graphics layer and the application, which all post them.
// Also the application's send operations, its memory pool (module pool 9) and the record of the
// current status indication.
#ifndef ORX_PLATFORM_OS_APPL_MSG_H
#define ORX_PLATFORM_OS_APPL_MSG_H

#include "platform/os/task.h"

enum APPLCOM_MsgClass : u32 {
    APPLCOM_CLASS_KEY_DOWN = 4,
    APPLCOM_CLASS_KEY_UP = 5,
    APPLCOM_CLASS_DLG_TIMER = 6,
    APPLCOM_CLASS_NOTIFY = 7,
    APPLCOM_CLASS_EXCEPTION = 8,
    APPLCOM_CLASS_CLOSE_ALL = 0xFFFFFFFFu
};

enum APPLCOM_MsgSource : u16 {
    APPLCOM_SRC_APPL = 1,
    APPLCOM_SRC_SCAN = 4,
    APPLCOM_SRC_RCU = 6,      // remote control and pseudo-keys
    APPLCOM_SRC_DB = 8,
    APPLCOM_SRC_PVR = 10,
    APPLCOM_SRC_ICON = 11,
    APPLCOM_SRC_STATUS = 18
};

// The task message, copied by value into the control and UI task queues. The data words may
// carry a pointer (a payload, a dialog timer record, a task handle), so they are pointer-wide
// (u32 on the box).
struct APPLCOM_Msg {
    uintptr_t data0;   // a payload block of the application pool where the code carries one
    uintptr_t data1;
    uintptr_t data2;
    u32 msgClass;      // APPLCOM_MsgClass
    u32 code;          // virtual key for classes 4 and 5, event code otherwise
    u16 source;        // APPLCOM_MsgSource
    u16 aux;
};
ORX_ASSERT_SIZE32(APPLCOM_Msg, 24);

// Codes of the PVR and USB notices (class 8, source 10).
enum APPLCOM_PvrNotice : u32 {
    APPLCOM_PVR_TIMESHIFT_END = 160,
    APPLCOM_PVR_MEDIA_RW_ERROR = 256,
    APPLCOM_PVR_PLAYBACK_END = 257,
    APPLCOM_PVR_TIMESHIFT_BUFFER_END = 258
};

// The status-indication record the messenger hands to the application (28 bytes); the
// application's copy travels as the payload of {class 7, source 18}.
struct ORX_MESSENGER_EventInfo {
    u32 ui4Id;            // the indication number
    u32 ui4Reserved0;
    u32 ui4MsgWord;       // top byte: 1 when the indication is withdrawn
    u32 ui4Reserved1;
    u32 ui4Reserved2;
    u8 ui1Reserved;
    u8 aui1Spare[3];
    u32 ui4UserData;
};
static_assert(sizeof(ORX_MESSENGER_EventInfo) == 28, "ORX_MESSENGER_EventInfo size");

// The payload of a wake-up timer action {class 7, code 1, source 8} (16 bytes on the box): the
// release helper frees the record copy with it, so it is declared here, below its users.
struct ORXWKTMR_TimerRec;
struct ORXFUN_WkupTmrMsgInfo {
    ORXWKTMR_TimerRec* pstRecord;   // a copy in the application pool; null for end actions
    u32 ui4Reserved;
    u32 ui4Action;                  // 1 service started, 2 ended, 3 recording started, 4 ended
    u32 ui4Slot;                    // the timer's slot for a start action, else 0
};
ORX_ASSERT_SIZE32(ORXFUN_WkupTmrMsgInfo, 16);

// The current status indication: none yet at start, or cleared after a withdrawal.
#define ORXAPP_EVENT_NONE 0xFFFFu
#define ORXAPP_EVENT_CLEARED 56u

#ifdef __cplusplus
extern "C" {
#endif

// The control task "UserControlTask", or null before it exists. Any task.
ORXOS_TaskHandle APPLCOM_GetControlTaskID(void);
// Set once by the control task's creation (tests give a task of their own).
void APPLCOM_SetControlTaskID(ORXOS_TaskHandle task);

// The one payload rule: a message's payload (a block of the application pool in data0) is
// freed by its last consumer through this helper, after every handler and on every path that
// drops the message. Knows which class, source and code carry one; others are left alone.
void APPLCOM_ReleaseMsgPayload(const APPLCOM_Msg* msg);
int APPLCOM_MsgCarriesPayload(const APPLCOM_Msg* msg);

// The UI task "OrxGfxKeyRecv", registered by the graphics layer when it creates it.
void APPLCOM_SetUserProcessTaskID(ORXOS_TaskHandle task);
ORXOS_TaskHandle APPLCOM_GetUserProcessTaskID(void);

// Send operations. Any task; none waits: the message is copied into the receiver's queue and 0
// is answered; a full queue, or a receiver that has no queue yet, answers 1. A message that is
// not queued has had its payload released (the sender must not touch it again): the one who
// cannot hand a payload on is its last owner. Data words these operations do not set are 0.
int APPLCOM_SendMsgToControlTask(const APPLCOM_Msg* msg);
int APPLCOM_SendMsgToUserProcess(const APPLCOM_Msg* msg);
int APPLCOM_SendRCUKeyToControlTask(u32 key);              // {class 4, key, source 6}
int APPLCOM_SendMessageToStartAutoScan(void);              // {class 4, 257, source 6}
int APPLCOM_SendExceptionMessageToUserProcess(u32 code, u16 source);   // {class 8, code, source}
int APPLCOM_SendTimeShiftEndMsgToUserProcess(void);        // {class 8, 160, source 10}
int APPLCOM_SendTimeShiftBufferEndMessageToUserProcess(void);   // {class 8, 258, source 10}
int SendPVRTShiftBufferEndEndGenMsgToProcess(void);
int APPLCOM_SendPlaybackEndMsgToUserProcess(void);         // {class 8, 257, source 10}
int SendPVRPlaybackEndGenMsgToProcess(void);
int APPLCOM_SendMediaReadWriteErrorMsgToUserProcess(void); // {class 8, 256, source 10}
int SendPVRHDDRWErrorGenMsgToProces(void);
int APPLCOM_SendMediaRemoveMessageToUserProcess(void);     // {class 4, 138, source 6} to the UI task
// 1 when msg is not null and its code is the red key (143), else 0.
int APPLCOM_DecisionBasedOnRemoteSupport(const APPLCOM_Msg* msg);
// Nothing to do: the application pool is module pool 9, carved at start-up.
void APPLCOM_InitApplPartition(void);

// The application pool (module pool 9). Any task. Allocation adds the size to the running
// total (never decreased) and answers null when the pool is exhausted; a free of null is ignored.
void* ORXAPP_MemAlloc(u32 size);
void ORXAPP_MemFree(void* block);
u32 ORXAPP_GetApplPoolTotal(void);

// The current status indication (ORXAPP_EVENT_NONE at start, ORXAPP_EVENT_CLEARED after a
// withdrawal). Written by the control task and the event-message dialog, one at a time.
u16 ORXAPP_EVENT_GetCurrentEvent(void);
void ORXAPP_EVENT_SetCurrentEvent(u16 event);
// The messenger's callback (its task): copies the record into the application pool and posts
// {copy, class 7, source 18, code 0} to the control task; without memory nothing is posted.
// 0 posted, 1 not (the copy is freed then).
int ORXAPP_EVENT_SendMessageToCtrlTask(const ORX_MESSENGER_EventInfo* info);
// Posts the pseudo-key 258 (show the current status message) to the control task while an
// indication is current: nothing before the first one and nothing after a withdrawal, when the
// message would open on a condition that has gone. 0 posted, 1 not.
int ORXAPP_EVENT_DisplayCurrentState(void);
void ORXAPP_EVENT_Subscribe(void);
void ORXAPP_EVENT_UnSubscribe(void);

#ifdef __cplusplus
}
#endif

#endif
