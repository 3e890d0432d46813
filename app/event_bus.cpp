// The event bus's set-up, its tables and its producers' entries.
#include "app/event_bus.h"

#include <string.h>

#include "app/headend.h"
#include "db/db_interface.h"
#include "platform/hal/demod_manager.h"

namespace {

// Ids registered with the producers at set-up; the others have no source in this system.
constexpr u32 kRegisteredIds = 94;
constexpr u32 kTunerIdLast = 2;
constexpr u32 kDatabaseIdFirst = 15;
constexpr u32 kDatabaseIdLast = 36;
// The group selects the producer an id is registered with; kGroupNone matches neither of them.
enum MiddlewareGroup : u32 { kGroupTuner = 0, kGroupDatabase = 3, kGroupNone = 0xFF };

// Bridges a producer's callback to the controller task's queue. The producer does not learn
// whether the message was accepted.
void ProducerEvent(u32 eventId, u32 data) { ORX_Event_Notify(eventId, data); }

u32 GroupOf(u32 eventId) {
    // Ids 0 to 2 belong to the tuner and 15 to 36 to the database; 3 to 14 and those from 37 up
    // have no producer.
    if (eventId <= kTunerIdLast) return kGroupTuner;
    if (eventId >= kDatabaseIdFirst && eventId <= kDatabaseIdLast) return kGroupDatabase;
    return kGroupNone;
}

// Copies field by field instead of assigning the whole record, because other tasks may change the
// shown byte during the copy and it therefore needs an atomic read.
void CopyEventPart(ORX_MESSENGER_EventDesc* to, const ORX_MESSENGER_EventDesc& from) {
    to->ui4Id = from.ui4Id;
    to->ui4MsgWord = from.ui4MsgWord;
    to->ui4Priority = from.ui4Priority;
    to->ui4Reserved = from.ui4Reserved;
    to->ui1Reserved = from.ui1Reserved;
    to->ui1Enabled = from.ui1Enabled;
    to->ui1Shown = __atomic_load_n(&from.ui1Shown, __ATOMIC_RELAXED);
    to->ui1Spare = from.ui1Spare;
    to->ui4UserData = from.ui4UserData;
}

// Unwinds a failed set-up: the tasks made so far and the partition.
u32 FailStart() {
    // The shutdown addresses all four tasks whichever step failed, so every failed start can leave
    // through this one exit.
    ORX_MESSENGER_Shutdown();
    return ORX_MESSENGER_NO_TASK;
}

}  // namespace

extern "C" {

// The event id is the index, so registering, updating and querying need no search. The next
// array's name differs in the case of one letter; the functions below work on this one.
ORX_MESSENGER_EventSlot gastMessengerIFDBS[ORX_MESSENGER_SLOTS];
ORX_MESSENGER_EventSlot gastMessengerIfDBS[ORX_MESSENGER_SLOTS];
ORX_MESSENGER_Callback gpfnMessengerCB = nullptr;

void ORX_MESSENGER_Terminate(void) {}
void ORX_EVENT_CONTROLLER_Terminate(void) {}
void ORX_EVENT_HANDLER_Terminate(void) {}

void ORX_MESSENGER_IF_CopyInitInfo(const ORX_MESSENGER_EventSlot* params, ORX_MESSENGER_Callback callback) {
    for (u32 i = 0; i < ORX_MESSENGER_SLOTS; ++i) {
        // A local copy is cleaned so that run-time bytes left in the caller's record, such as an
        // old shown mark, do not enter the table. The caller's record stays as it was.
        ORX_MESSENGER_EventDesc ev = params[i].stEvent;
        ev.ui1Reserved = 0;
        ev.ui1Shown = 0;
        ev.ui1Spare = 0;
        CopyEventPart(&gastMessengerIFDBS[i].stEvent, ev);
        gastMessengerIFDBS[i].stHeadEnd = params[i].stHeadEnd;
    }
    // Published last with release order: a task that loads the pointer with acquire order also
    // sees the finished table.
    __atomic_store_n(&gpfnMessengerCB, callback, __ATOMIC_RELEASE);
}

// The destination must have room for ORX_MESSENGER_SLOTS entries. Slots are copied one after
// another without a lock, so a change made meanwhile may be in the copy or not.
void ORX_MESSENGER_IF_UpdateEventInfo(ORX_MESSENGER_EventSlot* copy) {
    for (u32 i = 0; i < ORX_MESSENGER_SLOTS; ++i) {
        CopyEventPart(&copy[i].stEvent, gastMessengerIFDBS[i].stEvent);
        copy[i].stHeadEnd = gastMessengerIFDBS[i].stHeadEnd;
    }
}

u32 ORX_MESSENGERi_RegisterEvent(const ORX_MESSENGER_EventDesc* desc) {
    // A missing record or an id beyond the table is refused with 0. A successful call returns the
    // reserved word, which may be 0 as well, so the result does not tell the two apart.
    if (!desc || desc->ui4Id >= ORX_MESSENGER_SLOTS) return 0;
    ORX_MESSENGER_EventDesc& ev = gastMessengerIFDBS[desc->ui4Id].stEvent;
    ev.ui4Id = desc->ui4Id;
    ev.ui4MsgWord = desc->ui4MsgWord;
    ev.ui4Priority = desc->ui4Priority;
    ev.ui4Reserved = desc->ui4Reserved;
    ev.ui4UserData = desc->ui4UserData;
    ev.ui1Enabled = 1;
    ev.ui1Reserved = 0;
    // A newly registered event starts as not shown, even if the slot's former event was on screen.
    // The slot's head-end part is left alone.
    __atomic_store_n(&ev.ui1Shown, (u8)0, __ATOMIC_RELAXED);
    return ev.ui4Reserved;
}

u32 ORX_MESSENGERi_UnregisterEvent(const ORX_MESSENGER_EventDesc* desc) {
    if (!desc || desc->ui4Id >= ORX_MESSENGER_SLOTS) return 0;
    ORX_MESSENGER_EventDesc& ev = gastMessengerIFDBS[desc->ui4Id].stEvent;
    // The id is kept across the reset, so the emptied slot still carries its own number.
    const u32 id = ev.ui4Id;
    __atomic_store_n(&ev.ui1Shown, (u8)0, __ATOMIC_RELAXED);
    ev = ORX_MESSENGER_EventDesc{};
    ev.ui4Id = id;
    return 0;
}

u32 ORX_MESSENGER_RegisterEvent(const ORX_MESSENGER_EventDesc* desc) { return ORX_MESSENGERi_RegisterEvent(desc); }
u32 ORX_MESSENGER_UnregisterEvent(const ORX_MESSENGER_EventDesc* desc) { return ORX_MESSENGERi_UnregisterEvent(desc); }

void ORX_MESSENGERi_UpdateEvent(u32 id, u32 shown) {
    if (id >= ORX_MESSENGER_SLOTS) return;
    // Written by the UI task and the control task while the handler reads it.
    __atomic_store_n(&gastMessengerIFDBS[id].stEvent.ui1Shown, (u8)(shown ? 1 : 0), __ATOMIC_RELAXED);
}

void ORX_MESSENGER_UpdateEvent(u32 id, u32 shown) { ORX_MESSENGERi_UpdateEvent(id, shown); }

u32 ORX_MESSENGER_IsEventShown(u32 id) {
    // An id outside the table gives the same answer as an event that is not shown.
    if (id >= ORX_MESSENGER_SLOTS) return 0;
    return __atomic_load_n(&gastMessengerIFDBS[id].stEvent.ui1Shown, __ATOMIC_RELAXED);
}

u32 ORX_Event_Notify(u32 eventId, u32 data) {
    ORX_EVENT_ControllerMsg msg = {eventId, 0, data, 0};
    // A failed send is reported as ORX_MESSENGER_REFUSED and not repeated here.
    return ORX_MESSENGER_OS_TaskMessageSend(&gtskEventCtrlThread, &msg) == 0 ? ORX_MESSENGER_OK : ORX_MESSENGER_REFUSED;
}

u32 ORX_EventHandler_Notify(u32 eventId, const ORX_EVENT_Conditions* bits) {
    ORX_EVENT_HandlerNotify msg = {};
    msg.ui4EventId = eventId;
    // The condition bits are copied into the message, so the pointer must be valid at the call; it
    // is not tested.
    msg.stBits = *bits;
    return ORX_MESSENGER_OS_TaskMessageSend(&gtskEventhandlerThread, &msg) == 0 ? ORX_MESSENGER_OK
                                                                                : ORX_MESSENGER_REFUSED;
}

u32 ORX_NotifySystemMiddleware(u32 eventId, u32 group, ORX_MESSENGER_ProducerCallback callback, u32 user) {
    if (group == kGroupTuner) ORXDEMOD_EventRegister(eventId, callback, user);
    if (group == kGroupDatabase) ORXDBIF_EventRegister(eventId, callback, user);
    // The answer is the same for a group without a producer, so it does not prove that a
    // registration took place.
    return ORX_MESSENGER_OK;
}

u32 ORX_EVENT_CONTROLLER_Initialize(void) {
    // The task and its queue come before the registrations, because a producer may report an event
    // as soon as it knows the callback.
    if (ORX_MESSENGER_OS_CreateEventCtrlTask(ORX_EventControllerTask, &gtskEventCtrlThread,
                                             sizeof(ORX_EVENT_ControllerMsg)) != 0) {
        return 1;
    }
    // Of the 94 ids, 3 go to the tuner and 22 to the database; for the other 69 the call registers
    // nothing.
    for (u32 id = 0; id < kRegisteredIds; ++id) ORX_NotifySystemMiddleware(id, GroupOf(id), ProducerEvent, 0);
    return 0;
}

u32 ORX_EVENT_HANDLER_Initialize(void) {
    return ORX_MESSENGER_OS_CreateEventHandlerTask(ORX_EventHandlerTask, &gtskEventhandlerThread,
                                                   sizeof(ORX_EVENT_HandlerNotify)) == 0 ? 0 : 1;
}

u32 ORX_MessengerStartTask(void) {
    return ORX_MESSENGER_OS_CreateMessengerTask(ORX_MessengerTask, &gtskMessengerThread,
                                                sizeof(ORX_MESSENGER_EventDesc)) == 0 ? 0 : 1;
}

u32 ORX_MESSENGER_Initialize(const ORX_MESSENGER_InitParams* params) {
    if (!params) return ORX_MESSENGER_BAD_PARAM;
    // Nothing has been made yet when this fails, so it returns without the shutdown that later
    // failures need.
    if (!ORX_MESSENGER_OS_CreateMem()) return ORX_MESSENGER_NO_MEMORY;
    // The table and callback are filled before the first task is created, so no task starts on an
    // empty configuration.
    ORX_MESSENGER_IF_CopyInitInfo(params->astSlots, params->pfCallback);
    if (ORX_MessengerStartTask() != 0) return FailStart();
    if (ORX_EVENT_CONTROLLER_Initialize() != 0) return FailStart();
    if (ORX_HEADEND_CONTROLLER_Initialize() != 0) return FailStart();
    if (ORX_EVENT_HANDLER_Initialize() != 0) return FailStart();
    return ORX_MESSENGER_OK;
}

void ORX_MESSENGER_Shutdown(void) {
    // The tasks go in the reverse order of their creation, and the partition goes last, after the
    // tasks are deleted.
    ORX_MESSENGER_OS_DeleteEventHandlerTask(&gtskEventhandlerThread);
    ORX_MESSENGER_OS_DeleteHeadEndCtrlTask(&gtskHeadEndControllerThread);
    ORX_MESSENGER_OS_DeleteEventCtrlTask(&gtskEventCtrlThread);
    ORX_MESSENGER_OS_DeleteMessengerTask(&gtskMessengerThread);
    ORX_MESSENGER_OS_DeleteMem();
}

// The messenger's record lives on its stack: the application keeps a copy of its own.
void ORXAPPL_MessengerSystemEventCallback(const ORX_MESSENGER_EventInfo* info, u32) {
    ORXAPP_EVENT_SendMessageToCtrlTask(info);
}

u32 ORXAPPL_InitializeMessengerModule(void) {
    // Static storage keeps the full slot table off the caller's stack. A repeated call builds it
    // anew from zero.
    static ORX_MESSENGER_InitParams params;
    ORXAPPL_BuildMessengerConfig(&params, ORXAPPL_MessengerSystemEventCallback);
    return ORX_MESSENGER_Initialize(&params);
}

void ORXAPPL_BuildMessengerConfig(ORX_MESSENGER_InitParams* params, ORX_MESSENGER_Callback callback) {
    memset(params, 0, sizeof(*params));
    constexpr u32 kLastEventSlot = 40;
    constexpr u32 kPrioDefault = 0x010E, kPrioNoSignal = 0x0C0E, kPrioNoService = 0x0E0E;
    for (u32 slot = 0; slot < ORX_MESSENGER_SLOTS; ++slot) {
        const bool headEnd = slot >= ORX_HEADEND_FIRST_ID && slot < ORX_HEADEND_FIRST_ID + ORX_HEADEND_CONFIGURED;
        // Slots 0 to 40 and the configured head-end range are filled. The rest stay zeroed, which
        // leaves them disabled.
        if (slot > kLastEventSlot && !headEnd) continue;
        ORX_MESSENGER_EventDesc& ev = params->astSlots[slot].stEvent;
        ev.ui4Id = slot;
        ev.ui4MsgWord = ORX_MESSENGER_MSG_VALUE;
        // The no-signal and no-service indications get priority words of their own, 0x0C0E and
        // 0x0E0E; the other filled slots share 0x010E.
        ev.ui4Priority = slot == ORX_MESSENGER_IND_NO_SIGNAL    ? kPrioNoSignal
                         : slot == ORX_MESSENGER_IND_NO_SERVICE ? kPrioNoService
                                                                : kPrioDefault;
        ev.ui1Enabled = 1;
    }
    for (u32 i = 0; i < ORX_HEADEND_CONFIGURED; ++i) {
        // Parameter set i belongs to id ORX_HEADEND_FIRST_ID + i, so the first id plus the
        // configured count must not exceed ORX_MESSENGER_SLOTS.
        const u32 id = ORX_HEADEND_FIRST_ID + i;
        ORXAPPL_MessengerFillHeadEndInfo(id, ORX_HEADEND_PARAMETERS[i], &params->astSlots[id].stHeadEnd);
    }
    params->pfCallback = callback;
}

}  // extern "C"
