// The event bus's three tasks ("ORXMessenger", "ORXEventController", "ORXEventHandler") and its
// thin OS layer: task creation and deletion, the non-blocking sends, the messenger partition.
#include <atomic>

#include "app/app_timescale.h"
#include "app/event_bus.h"
#include "platform/hal/front_panel.h"
#include "platform/os/memory.h"
#include "platform/os/sync.h"

namespace {

// Work moves from task to task by queue: the controller applies each event id to its condition set
// and posts the whole set, the handler keeps the latest set and turns it into at most one
// withdrawal and one selection per pass, and the messenger hands each of these to the callback.
// Sends poll once, so a full queue costs the message instead of blocking the sender. The tasks are
// reached through handle variables that are loaded and stored atomically. One stop flag serves all
// the loops, which is why tasks are taken down one after another.
alignas(8) u8 aui1OrxMessengerPartion[ORX_MESSENGER_PARTITION_SIZE];
// Null means that there is no heap; allocation then answers nullptr and freeing does nothing.
std::atomic<ORXOS_Partition*> ptnMessengerPartion{nullptr};
// Set while the bus is taken down, so that loops waiting on their queue leave when woken.
std::atomic<u32> gbBusStopping{0};
// The last condition set received. The handler evaluates it again on every pass, also when no new
// message has come.
ORX_EVENT_HandlerNotify gstEventLastHandlerNotify = {};

// Answers 0 for success and 1 for failure. The handle is stored in both cases, so after a failure
// senders find null and give up. The release store pairs with the acquire loads in the send and
// receive functions.
u32 CreateBusTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize, const char* name) {
    ORXOS_TaskParams params = {};
    params.pfEntry = entry;
    params.ui4StackSize = ORX_MESSENGER_STACK;
    params.ui4Priority = ORX_MESSENGER_PRIORITY;
    params.pcName = name;
    params.ui4Flags = 1;
    params.ui4MsgSize = msgSize;
    params.ui4QueueDepth = ORX_MESSENGER_QUEUE_DEPTH;
    ORXOS_TaskHandle task = ORXOS_TaskCreate(&params);
    __atomic_store_n(handleVar, task, __ATOMIC_RELEASE);
    return task ? 0 : 1;
}

// Wakes a task waiting on its queue with a message it reads as the stop (the flag is set), then joins.
void DeleteBusTask(ORXOS_TaskHandle* handleVar) {
    ORXOS_TaskHandle task = __atomic_load_n(handleVar, __ATOMIC_ACQUIRE);
    if (!task) return;
    // The flag must be up before the wake message goes out: the message is all zeros, and a task
    // that did not see the flag would take it for event or indication 0.
    gbBusStopping.store(1);
    u8 wake[32] = {};
    // The result can be ignored: a queue too full for this message already holds others, and the
    // task sees the flag after reading one of them. The 32 bytes cover the largest bus message,
    // which has 24.
    ORXOS_TaskMessageSendTimeOut(task, wake, ORXOS_POLL);
    ORXOS_TaskDelete(task);
    __atomic_store_n(handleVar, (ORXOS_TaskHandle) nullptr, __ATOMIC_RELEASE);
    // Lowered only after the task has ended, since a task that had not yet tested the flag would
    // go on looping. Left at 1, it would make newly started tasks leave at once.
    gbBusStopping.store(0);
}

// Marks a copy, so the withdrawn flag never gets into the handler's table: 0x00030200 goes out as
// 0x01030200. A refused send is not repeated here; the next pass decides afresh and sends again if
// the reason still holds.
void SendToMessenger(const ORX_MESSENGER_EventDesc& ev, bool withdrawal) {
    ORX_MESSENGER_EventDesc msg = ev;
    if (withdrawal) msg.ui4MsgWord |= 1u << ORX_MESSENGER_CLEARED_SHIFT;
    ORX_MESSENGER_OS_TaskMessageSend(&gtskMessengerThread, &msg);
}

void DeliverToCallback(const ORX_MESSENGER_EventDesc& msg) {
    // Loaded once, so that the pointer tested is also the pointer called.
    ORX_MESSENGER_Callback callback = __atomic_load_n(&gpfnMessengerCB, __ATOMIC_ACQUIRE);
    if (!callback || msg.ui4Id == ORX_MESSENGER_DROPPED_ID) return;
    ORX_MESSENGER_EventInfo info = {};
    info.ui4Id = msg.ui4Id;
    info.ui4MsgWord = msg.ui4MsgWord;
    info.ui1Reserved = msg.ui1Reserved;
    info.ui4UserData = msg.ui4UserData;
    callback(&info, msg.ui4UserData);
}

}  // namespace

extern "C" {

ORXOS_TaskHandle gtskMessengerThread = nullptr;
ORXOS_TaskHandle gtskEventCtrlThread = nullptr;
ORXOS_TaskHandle gtskEventhandlerThread = nullptr;
ORXOS_TaskHandle gtskHeadEndControllerThread = nullptr;

void ORX_MessengerTask(void*) {
    for (;;) {
        // Pausing before each receive spaces out the callbacks and keeps a failing receive from
        // spinning. Before scaling, 50 ms allows about four messages in one handler pause of 200
        // ms, while a pass sends at most two.
        ORX_MESSENGER_OS_TaskDelay(ORX_MESSENGER_PAUSE_MS);
        ORX_MESSENGER_EventDesc msg = {};
        if (ORX_MESSENGER_OS_TaskMessageReceiveTimeout(&gtskMessengerThread, &msg, ORXOS_WAIT_FOREVER) != 0) continue;
        if (gbBusStopping.load()) return;
        DeliverToCallback(msg);
    }
}

void ORX_EventControllerTask(void*) {
    // Local to this task, so the set needs no lock, and a restarted task begins again from the
    // initial conditions.
    ORX_EVENT_Conditions stEventBits;
    ORX_EVENT_InitialConditions(&stEventBits);
    for (;;) {
        ORX_EVENT_ControllerMsg msg = {};
        if (ORX_MESSENGER_OS_TaskMessageReceiveTimeout(&gtskEventCtrlThread, &msg, ORXOS_WAIT_FOREVER) != 0) continue;
        if (gbBusStopping.load()) return;
        // The factory service and loader menus own the tuner: what it reports meanwhile is theirs.
        if (bIsServiceMenuActive.load() || IsLoaderMenuActive()) continue;
        // Events skipped above are not replayed later; the set stays as it was before them.
        ORX_EVENT_ApplyEvent(&stEventBits, msg.ui4EventId);
        // The whole set is posted, not the change, so a lost message is made good by the next one.
        ORX_EventHandler_Notify(msg.ui4EventId, &stEventBits);
    }
}

void ORX_EventHandlerTask(void*) {
    // Before its first message the handler sees every bit clear, also after a restart of the bus.
    gstEventLastHandlerNotify = ORX_EVENT_HandlerNotify{};
    while (!gbBusStopping.load()) {
        ORX_EVENT_HandlerNotify msg = {};
        // At most one message is taken per pass, and an empty queue leaves the last set in force.
        // Ten queued sets therefore need ten passes.
        if (ORX_MESSENGER_OS_TaskMessageReceiveTimeout(&gtskEventhandlerThread, &msg, ORXOS_POLL) == 0) {
            gstEventLastHandlerNotify = msg;
        }
        // Refreshed on every pass because other tasks change the shown flags in the master table.
        // The sends below read the same copy that the decision was made on.
        ORX_MESSENGER_IF_UpdateEventInfo(gastMessengerIfDBS);
        const ORX_EVENT_PassResult pass = ORX_EventHandlerPass(&gstEventLastHandlerNotify.stBits, gastMessengerIfDBS);
        if (pass.ui4Withdraw != ORX_EVENT_NO_SLOT) SendToMessenger(gastMessengerIfDBS[pass.ui4Withdraw].stEvent, true);
        // The pause lies between the two sends, so a withdrawal reaches the messenger well before
        // the new selection. The selection does not look at the shown flag and is sent again on
        // each pass while its condition holds.
        ORX_MESSENGER_OS_TaskDelay(ORX_MESSENGER_HANDLER_PAUSE_MS);
        if (pass.ui4Select != ORX_EVENT_NO_SLOT) SendToMessenger(gastMessengerIfDBS[pass.ui4Select].stEvent, false);
    }
}

int ORX_MESSENGER_OS_TaskMessageSend(ORXOS_TaskHandle* handleVar, const void* msg) {
    ORXOS_TaskHandle task = __atomic_load_n(handleVar, __ATOMIC_ACQUIRE);
    if (!task) return 1;
    return ORXOS_TaskMessageSendTimeOut(task, msg, ORXOS_POLL) == 0 ? 0 : 1;
}

// Answers 0 only when a message was read; a timeout and a failure both give 1, so the handler's
// poll treats them alike.
int ORX_MESSENGER_OS_TaskMessageReceiveTimeout(ORXOS_TaskHandle* handleVar, void* buffer, ORXOS_Timeout deadline) {
    // A task may run before its creator has stored the handle: it then reads its own queue.
    ORXOS_TaskHandle task = __atomic_load_n(handleVar, __ATOMIC_ACQUIRE);
    if (!task) task = ORXOS_GetTaskId();
    if (!task) return 1;
    return ORXOS_TaskMessageReceiveTimeout(task, buffer, deadline) == 0 ? 0 : 1;
}

void ORX_MESSENGER_OS_TaskDelay(u32 ms) {
    // Dividing first keeps the product small but drops the remainder, and it needs a clock of at
    // least 1000 ticks per second. At 1000000 ticks per second, 200 ms unscaled become 200 * 1000
    // = 200000 ticks.
    ORXOS_TaskDelay((ORXOS_Ticks)ORXAPP_ScaledMs(ms) * (ORX_MESSENGER_GetTicksPerSecond() / 1000u));
}

ORXOS_Ticks ORX_MESSENGER_GetTicksPerSecond(void) { return ORXOS_GetTicksPerSecond(); }

// Answers 1 for success and 0 for failure, the reverse of the task creation functions.
u32 ORX_MESSENGER_OS_CreateMem(void) {
    // A second set-up must not lay a new heap over blocks that are still in use.
    if (ptnMessengerPartion.load()) return 0;
    ORXOS_Partition* ptn = ORXOS_CreatePartition(aui1OrxMessengerPartion, sizeof(aui1OrxMessengerPartion));
    ptnMessengerPartion.store(ptn);
    return ptn ? 1 : 0;
}

void ORX_MESSENGER_OS_DeleteMem(void) {
    // The exchange takes the pointer away before the partition is deleted, so a second call finds
    // null and later allocations get nullptr.
    ORXOS_Partition* ptn = ptnMessengerPartion.exchange(nullptr);
    if (ptn) ORXOS_DeletePartition(ptn);
}

void* ORX_MESSENGER_OS_MemAlloc(u32 size) {
    ORXOS_Partition* ptn = ptnMessengerPartion.load();
    return ptn ? ORXOS_MemAlloc(ptn, (i32)size) : nullptr;
}

void ORX_MESSENGER_OS_MemFree(void* block) {
    ORXOS_Partition* ptn = ptnMessengerPartion.load();
    if (ptn && block) ORXOS_MemDeAlloc(ptn, block);
}

// The four creation functions differ only in the task name; stack, priority and queue depth are
// the same for all.
u32 ORX_MESSENGER_OS_CreateMessengerTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize) {
    return CreateBusTask(entry, handleVar, msgSize, "ORXMessenger");
}
u32 ORX_MESSENGER_OS_CreateEventCtrlTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize) {
    return CreateBusTask(entry, handleVar, msgSize, "ORXEventController");
}
u32 ORX_MESSENGER_OS_CreateEventHandlerTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize) {
    return CreateBusTask(entry, handleVar, msgSize, "ORXEventHandler");
}
u32 ORX_MESSENGER_OS_CreateHeadEndCtrlTask(ORXOS_TaskEntry entry, ORXOS_TaskHandle* handleVar, u32 msgSize) {
    return CreateBusTask(entry, handleVar, msgSize, "ORXHeadEndController");
}

void ORX_MESSENGER_OS_DeleteMessengerTask(ORXOS_TaskHandle* handleVar) { DeleteBusTask(handleVar); }
void ORX_MESSENGER_OS_DeleteEventCtrlTask(ORXOS_TaskHandle* handleVar) { DeleteBusTask(handleVar); }
void ORX_MESSENGER_OS_DeleteEventHandlerTask(ORXOS_TaskHandle* handleVar) { DeleteBusTask(handleVar); }
void ORX_MESSENGER_OS_DeleteHeadEndCtrlTask(ORXOS_TaskHandle* handleVar) { DeleteBusTask(handleVar); }

// Reads 1 only while DeleteBusTask is taking a task down, and is back at 0 before the next one.
u32 ORX_MESSENGER_OS_IsStopping(void) { return gbBusStopping.load(); }

}  // extern "C"
