// The application's task message, its classes and sources, the control task's handle and the one
// payload release helper: below the infrared task, the graphics layer and the application, which all post them.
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

// Posts the key {class 4, code key, source 6} to the control task without waiting: 0 queued,
// 1 when the queue is full or the task does not exist yet. Any task.
int APPLCOM_SendRCUKeyToControlTask(u32 key);

// The one payload rule: a message's payload (a block of the application pool in data0) is
// freed by its last consumer through this helper, after every handler and on every path that
// drops the message. Knows which class, source and code carry one; others are left alone.
void APPLCOM_ReleaseMsgPayload(const APPLCOM_Msg* msg);
int APPLCOM_MsgCarriesPayload(const APPLCOM_Msg* msg);

#ifdef __cplusplus
}
#endif

#endif
