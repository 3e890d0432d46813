// The status-indication event bus: producers (the tuner's status task, the database tasks) post
// numbered events to "ORXEventController", which keeps the condition bits; "ORXEventHandler"
// re-evaluates the bits every 200 ms, announces the withdrawal of a shown indication whose
// condition is gone and selects the one indication to show; "ORXMessenger" hands each
// announcement to the application's callback. The user interface tells the bus which
// indication it has on screen (the shown flags), so the bus knows what to withdraw.
// Results of the family: ORX_MESSENGER_OK and the failures below.
#ifndef ORX_APP_EVENT_BUS_H
#define ORX_APP_EVENT_BUS_H

#include "platform/os/appl_msg.h"
#include "platform/os/task.h"

enum ORX_MESSENGER_Result : u32 {
    ORX_MESSENGER_OK = 0x3000,
    ORX_MESSENGER_BAD_PARAM = 0x3002,
    ORX_MESSENGER_NO_MEMORY = 0x3003,
    ORX_MESSENGER_REFUSED = 0x3004,      // a queue refused the message
    ORX_MESSENGER_NO_TASK = 0x3005
};

#define ORX_MESSENGER_SLOTS 57u
#define ORX_MESSENGER_CONDITION_BYTES 12u
#define ORX_MESSENGER_INDICATION_SLOTS 27u   // the handler looks at slots 0 to 26 only
#define ORX_MESSENGER_PARTITION_SIZE 204800u
#define ORX_MESSENGER_STACK 16384u
#define ORX_MESSENGER_PRIORITY 6u
#define ORX_MESSENGER_QUEUE_DEPTH 60u
#define ORX_MESSENGER_HANDLER_PAUSE_MS 200u
#define ORX_MESSENGER_PAUSE_MS 50u
#define ORX_MESSENGER_DROPPED_ID 58u         // never delivered to the callback
#define ORX_MESSENGER_MSG_VALUE 0x00030200u  // configured into every slot; no consumer reads it
#define ORX_MESSENGER_CLEARED_SHIFT 24u      // top byte of the message word: 1 withdrawn

// Slots of the indications this system raises.
enum ORX_MESSENGER_Indication : u32 {
    ORX_MESSENGER_IND_NO_SIGNAL = 0,
    ORX_MESSENGER_IND_NO_SERVICE = 5,
    ORX_MESSENGER_IND_HD_CHANNEL = 15
};

// Priority word: bits 0 to 7 the class (0 to 15), bits 8 to 15 the sub-priority (higher wins).
#define ORX_MESSENGER_PRIO_CLASS(word) ((word) & 0xFFu)
#define ORX_MESSENGER_PRIO_SUB(word) (((word) >> 8) & 0xFFu)

struct ORX_HEADEND_ParserRequest;
// A head-end entry's parser: nonzero when the data matches.
typedef u32 (*ORX_HEADEND_Parser)(const ORX_HEADEND_ParserRequest* request);

struct ORX_MESSENGER_EventDesc {
    u32 ui4Id;
    u32 ui4MsgWord;       // top byte: cleared flag; bits 0 to 23: the configured value
    u32 ui4Priority;      // class and sub-priority
    u32 ui4Reserved;
    u8 ui1Reserved;       // carried into the status record
    u8 ui1Enabled;        // 1: the slot may be announced
    u8 ui1Shown;          // 1: on screen. Written by the UI and control tasks, read by the
                          // handler: accessed only through atomic loads and stores.
    u8 ui1Spare;
    u32 ui4UserData;
};
static_assert(sizeof(ORX_MESSENGER_EventDesc) == 24, "ORX_MESSENGER_EventDesc size");

struct ORX_MESSENGER_HeadEndDesc {
    u32 ui4HeadEndId;     // 46 to 55
    u32 ui4Parameter;
    u16 ui2TableId;       // 0xFF none
    u16 ui2DescriptorTag; // 0xFF none
    u8 ui1Active;
    u8 aui1Reserved[3];
    ORX_HEADEND_Parser pfParser;
};
ORX_ASSERT_SIZE32(ORX_MESSENGER_HeadEndDesc, 20);

struct ORX_MESSENGER_EventSlot {
    ORX_MESSENGER_EventDesc stEvent;
    ORX_MESSENGER_HeadEndDesc stHeadEnd;
};
ORX_ASSERT_SIZE32(ORX_MESSENGER_EventSlot, 44);

// Called in the messenger task with the status record (on its stack) and the slot's user data;
// must only copy and post.
typedef void (*ORX_MESSENGER_Callback)(const ORX_MESSENGER_EventInfo* info, u32 userData);

struct ORX_MESSENGER_InitParams {
    ORX_MESSENGER_EventSlot astSlots[ORX_MESSENGER_SLOTS];
    ORX_MESSENGER_Callback pfCallback;
};

// The 96 condition bits; bit byte.bit is (aui1Bits[byte] >> bit) & 1.
struct ORX_EVENT_Conditions {
    u8 aui1Bits[ORX_MESSENGER_CONDITION_BYTES];
};

// Controller queue message (16 bytes); the controller uses only the id.
struct ORX_EVENT_ControllerMsg {
    u32 ui4EventId;
    u32 ui4Reserved0;
    u32 ui4Data;
    u32 ui4Reserved1;
};
static_assert(sizeof(ORX_EVENT_ControllerMsg) == 16, "ORX_EVENT_ControllerMsg size");

// Handler queue message (20 bytes); the handler uses only the condition bytes.
struct ORX_EVENT_HandlerNotify {
    u32 ui4EventId;
    ORX_EVENT_Conditions stBits;
    u32 ui4Reserved;
};
static_assert(sizeof(ORX_EVENT_HandlerNotify) == 20, "ORX_EVENT_HandlerNotify size");

// What one handler pass sends: a withdrawal and a selection, each a slot or ORX_EVENT_NO_SLOT.
#define ORX_EVENT_NO_SLOT 0xFFFFFFFFu
struct ORX_EVENT_PassResult {
    u32 ui4Withdraw;
    u32 ui4Select;
};

#ifdef __cplusplus
extern "C" {
#endif

extern ORX_MESSENGER_EventSlot gastMessengerIFDBS[ORX_MESSENGER_SLOTS];
extern ORX_MESSENGER_EventSlot gastMessengerIfDBS[ORX_MESSENGER_SLOTS];
extern ORX_MESSENGER_Callback gpfnMessengerCB;
extern ORXOS_TaskHandle gtskMessengerThread;
extern ORXOS_TaskHandle gtskEventCtrlThread;
extern ORXOS_TaskHandle gtskEventhandlerThread;
extern ORXOS_TaskHandle gtskHeadEndControllerThread;

// ---- The rules, pure functions over (bits, table); any task.
// The condition set at start: 0.0, 2.2, 2.3, 2.4 and 2.6 set.
void ORX_EVENT_InitialConditions(ORX_EVENT_Conditions* bits);
// Applies an event id to the set; ids without meaning (18, 63, 39 to 60, above 65) change nothing.
void ORX_EVENT_ApplyEvent(ORX_EVENT_Conditions* bits, u32 eventId);
// The condition bit an indication slot follows, as byte * 8 + bit; -1 for a slot that never
// becomes active. Whether its withdrawal is announced when the bit clears: *withdrawn.
int ORX_EVENT_SlotCondition(u32 slot, u32* withdrawn);
// 1 while the slot is an indication slot whose condition bit is set.
u32 ORX_EVENT_SlotActive(const ORX_EVENT_Conditions* bits, u32 slot);
// The first indication slot (ascending) whose bit is clear, that is withdrawn when it clears and
// whose shown flag is 1; ORX_EVENT_NO_SLOT when none.
u32 ORX_EventHandlerFindWithdrawal(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table);
// Primary: for class 15 down to 0, the first active slot of that class. Secondary: the first
// active slot of the primary's class with a greater sub-priority and another id, else the
// primary. ORX_EVENT_NO_SLOT when nothing is active.
u32 ORX_EventHandlerPrimaryProcess(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table);
u32 ORX_EventHandlerSecondaryProcess(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table,
                                     u32 primaryPriority, u32 primaryId);
u32 ORX_EventHandlerSelect(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table);
// One pass's decisions; a slot whose enabled flag is clear is not sent.
ORX_EVENT_PassResult ORX_EventHandlerPass(const ORX_EVENT_Conditions* bits, const ORX_MESSENGER_EventSlot* table);

// ---- Set-up; start-up thread.
// The application's configuration (57 slots, the head-end entries, the callback) and
// ORX_MESSENGER_Initialize; its result (step 4 does not use it).
u32 ORXAPPL_InitializeMessengerModule(void);
// Fills params as ORXAPPL_InitializeMessengerModule does, with the given callback.
void ORXAPPL_BuildMessengerConfig(ORX_MESSENGER_InitParams* params, ORX_MESSENGER_Callback callback);
// Null: 0x3002. Partition, configuration, the four tasks; 0x3003 without the partition (also
// when the bus runs already), 0x3005 when a task cannot start (what was made is undone).
u32 ORX_MESSENGER_Initialize(const ORX_MESSENGER_InitParams* params);
// Stops and deletes the four tasks and the partition (the unwinding of a failed set-up; tests).
void ORX_MESSENGER_Shutdown(void);
void ORX_MESSENGER_Terminate(void);
void ORX_EVENT_CONTROLLER_Terminate(void);
void ORX_EVENT_HANDLER_Terminate(void);
// Start their task: 0, or 1 when it could not be created.
u32 ORX_EVENT_CONTROLLER_Initialize(void);
u32 ORX_EVENT_HANDLER_Initialize(void);
u32 ORX_MessengerStartTask(void);

// ---- Tables.
void ORX_MESSENGER_IF_CopyInitInfo(const ORX_MESSENGER_EventSlot* params, ORX_MESSENGER_Callback callback);
// Copies the 57 master slots into copy (the shown flags read atomically).
void ORX_MESSENGER_IF_UpdateEventInfo(ORX_MESSENGER_EventSlot* copy);
// Ids above 56 are refused (nothing written; answer 0). Register answers the reserved word.
u32 ORX_MESSENGER_RegisterEvent(const ORX_MESSENGER_EventDesc* desc);
u32 ORX_MESSENGER_UnregisterEvent(const ORX_MESSENGER_EventDesc* desc);
u32 ORX_MESSENGERi_RegisterEvent(const ORX_MESSENGER_EventDesc* desc);
u32 ORX_MESSENGERi_UnregisterEvent(const ORX_MESSENGER_EventDesc* desc);
// The shown flag of master slot id (ids above 56 ignored). UI task and control task.
void ORX_MESSENGER_UpdateEvent(u32 id, u32 shown);
void ORX_MESSENGERi_UpdateEvent(u32 id, u32 shown);
u32 ORX_MESSENGER_IsEventShown(u32 id);

// ---- Producers; any task, never waiting.
typedef void (*ORX_MESSENGER_ProducerCallback)(u32 eventId, u32 data);
u32 ORX_Event_Notify(u32 eventId, u32 data);
u32 ORX_EventHandler_Notify(u32 eventId, const ORX_EVENT_Conditions* bits);
// Group 0 registers with the tuner, 3 with the database; others nothing. Always 0x3000.
u32 ORX_NotifySystemMiddleware(u32 eventId, u32 group, ORX_MESSENGER_ProducerCallback callback, u32 user);

// ---- Delivery: the application's callback (messenger task).
void ORXAPPL_MessengerSystemEventCallback(const ORX_MESSENGER_EventInfo* info, u32 userData);

// ---- Task entries.
void ORX_MessengerTask(void* arg);
void ORX_EventControllerTask(void* arg);
void ORX_EventHandlerTask(void* arg);

// ---- OS layer of the bus.
int ORX_MESSENGER_OS_TaskMessageSend(ORXOS_TaskHandle* handleVar, const void* msg);
// Deadline: ORXOS_WAIT_FOREVER waits without limit, ORXOS_POLL polls once.
int ORX_MESSENGER_OS_TaskMessageReceiveTimeout(ORXOS_TaskHandle* handleVar, void* buffer, ORXOS_Timeout deadline);
void ORX_MESSENGER_OS_TaskDelay(u32 ms);
ORXOS_Ticks ORX_MESSENGER_GetTicksPerSecond(void);
u32 ORX_MESSENGER_OS_CreateMem(void);
void ORX_MESSENGER_OS_DeleteMem(void);
void* ORX_MESSENGER_OS_MemAlloc(u32 size);
void ORX_MESSENGER_OS_MemFree(void* block);
u32 ORX_MESSENGER_OS_CreateMessengerTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize);
u32 ORX_MESSENGER_OS_CreateEventCtrlTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize);
u32 ORX_MESSENGER_OS_CreateEventHandlerTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize);
u32 ORX_MESSENGER_OS_CreateHeadEndCtrlTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize);
void ORX_MESSENGER_OS_DeleteMessengerTask(ORXOS_TaskHandle* handleVar);
void ORX_MESSENGER_OS_DeleteEventCtrlTask(ORXOS_TaskHandle* handleVar);
void ORX_MESSENGER_OS_DeleteEventHandlerTask(ORXOS_TaskHandle* handleVar);
void ORX_MESSENGER_OS_DeleteHeadEndCtrlTask(ORXOS_TaskHandle* handleVar);
// 1 while the bus is being taken down: the task loops leave at their next message or pass.
u32 ORX_MESSENGER_OS_IsStopping(void);

#ifdef __cplusplus
}
#endif

#endif
