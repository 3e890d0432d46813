// The head-end path: its table, the database-side registration and "ORXHeadEndController".
#include "app/headend.h"

#include <string.h>

namespace {

// Moves table bytes from the database side to a parser that runs on a task of its own. Start-up
// creates the task, copies the ten head-end slots out of the master event table and registers them
// with ORX_HeadEnd_Notify as callback. That callback runs in its caller's task and only queues a
// private copy of the bytes; the head-end task parses the copy and frees it. One index, id minus
// 46, links the constant table, the slots and the messages.
struct HeadEndEntry {
    u16 ui2TableId;
    u16 ui2DescriptorTag;
};

// Indexed by id - 46; ids 49 to 55 name no table.
constexpr HeadEndEntry kHeadEndTable[ORX_HEADEND_ENTRIES] = {
    {0x82, 0x40}, {0x91, 0x40}, {0x83, 0x40}, {0xFF, 0xFF}, {0xFF, 0xFF},
    {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF},
};

bool IsHeadEndId(u32 id) { return id >= ORX_HEADEND_FIRST_ID && id < ORX_HEADEND_FIRST_ID + ORX_HEADEND_ENTRIES; }

// The caller has checked the index. A nonzero parser result counts as a match and posts the
// entry's id; an entry without a parser is passed over. The request points into the message's
// buffer, which the task frees afterwards, so a parser must not keep the pointer.
void RunParser(const ORX_HEADEND_NotifyMsg& msg) {
    const ORX_MESSENGER_HeadEndDesc& entry = gastMessengerIfHeadEnd[msg.ui4Index].stHeadEnd;
    ORX_HEADEND_ParserRequest request = {entry.ui4HeadEndId, entry.ui4Parameter, entry.ui2TableId,
                                         entry.ui2DescriptorTag, entry.ui1Active, msg.pu1Data, msg.ui2Length};
    if (entry.pfParser && entry.pfParser(&request) != 0) ORX_Event_Notify(entry.ui4HeadEndId, 0);
}

}  // namespace

extern "C" {

ORX_MESSENGER_EventSlot gastMessengerIfHeadEnd[ORX_HEADEND_ENTRIES];

u32 ORXAPPL_MessengerFillHeadEndInfo(u32 id, u32 parameter, ORX_MESSENGER_HeadEndDesc* part) {
    // A null part or a foreign id also returns OK, so the result does not tell whether part was
    // filled.
    if (!part || !IsHeadEndId(id)) return ORX_MESSENGER_OK;
    memset(part, 0, sizeof(*part));
    part->ui4HeadEndId = id;
    part->ui4Parameter = parameter;
    // Id 48 reads row 2: table id 0x83, tag 0x40.
    part->ui2TableId = kHeadEndTable[id - ORX_HEADEND_FIRST_ID].ui2TableId;
    part->ui2DescriptorTag = kHeadEndTable[id - ORX_HEADEND_FIRST_ID].ui2DescriptorTag;
    part->ui1Active = 1;
    part->pfParser = ORXAPPL_MessengerHeadEndParserCallback;
    return ORX_MESSENGER_OK;
}

u32 ORXAPPL_GetHeadEndTableId(u32 id) {
    return IsHeadEndId(id) ? kHeadEndTable[id - ORX_HEADEND_FIRST_ID].ui2TableId : ORX_HEADEND_NONE;
}

u32 ORXAPPL_GetHeadEndDescriptorTag(u32 id) {
    return IsHeadEndId(id) ? kHeadEndTable[id - ORX_HEADEND_FIRST_ID].ui2DescriptorTag : ORX_HEADEND_NONE;
}

u32 ORXAPPL_MessengerHeadEndParserCallback(const ORX_HEADEND_ParserRequest*) { return 0; }

void ORX_MESSENGER_IF_UpdateHeadEndEventInfo(ORX_MESSENGER_EventSlot* table, u32 count) {
    ORX_MESSENGER_EventSlot master[ORX_MESSENGER_SLOTS];
    ORX_MESSENGER_IF_UpdateEventInfo(master);
    for (u32 i = 0; i < count && i < ORX_HEADEND_ENTRIES; ++i) table[i] = master[ORX_HEADEND_FIRST_ID + i];
}

u32 ORX_NotifyDatabaseMiddleware(u32, u32, u32, u32, ORX_HEADEND_NotifyFn) { return ORX_MESSENGER_OK; }

u32 ORX_HEADEND_CONTROLLER_Initialize(void) {
    // A failure here leaves the slots uncopied and nothing registered.
    if (ORX_MESSENGER_OS_CreateHeadEndCtrlTask(ORX_HeadEndControllerTask, &gtskHeadEndControllerThread,
                                               sizeof(ORX_HEADEND_NotifyMsg)) != 0) {
        return 1;
    }
    ORX_MESSENGER_IF_UpdateHeadEndEventInfo(gastMessengerIfHeadEnd, ORX_HEADEND_ENTRIES);
    for (u32 i = 0; i < ORX_HEADEND_ENTRIES; ++i) {
        const ORX_MESSENGER_HeadEndDesc& entry = gastMessengerIfHeadEnd[i].stHeadEnd;
        // A slot without a head-end id is skipped; with id 0 the subtraction below would wrap
        // round.
        if (!IsHeadEndId(entry.ui4HeadEndId)) continue;
        ORX_NotifyDatabaseMiddleware(entry.ui4HeadEndId - ORX_HEADEND_FIRST_ID, entry.ui1Active, entry.ui2TableId,
                                     entry.ui2DescriptorTag, ORX_HeadEnd_Notify);
    }
    return 0;
}

void ORX_HEADEND_CONTROLLER_Terminate(void) {}

u32 ORX_HeadEnd_Notify(u32 index, const u8* data, u32 length) {
    if (!data || length == 0 || index >= ORX_HEADEND_ENTRIES) return ORX_MESSENGER_BAD_PARAM;
    u8* copy = (u8*)ORX_MESSENGER_OS_MemAlloc(length);
    if (!copy) return ORX_MESSENGER_NO_MEMORY;
    memcpy(copy, data, length);
    ORX_HEADEND_NotifyMsg msg = {index, 0, copy, (u16)length, 0, 0};
    // Once the send succeeds the task owns the copy; a refused one never reaches it and is freed
    // here.
    if (ORX_MESSENGER_OS_TaskMessageSend(&gtskHeadEndControllerThread, &msg) != 0) {
        ORX_MESSENGER_OS_MemFree(copy);
        return ORX_MESSENGER_REFUSED;
    }
    return ORX_MESSENGER_OK;
}

void ORX_HeadEndControllerTask(void*) {
    for (;;) {
        ORX_HEADEND_NotifyMsg msg = {};
        if (ORX_MESSENGER_OS_TaskMessageReceiveTimeout(&gtskHeadEndControllerThread, &msg, ORXOS_WAIT_FOREVER) != 0) {
            continue;
        }
        // ORX_HeadEnd_Notify never queues null data, so an empty message during a stop ends the
        // loop, while data queued ahead of it is still handled and freed.
        if (ORX_MESSENGER_OS_IsStopping() && !msg.pu1Data) return;
        if (msg.ui4Index < ORX_HEADEND_ENTRIES) RunParser(msg);
        ORX_MESSENGER_OS_MemFree(msg.pu1Data);
    }
}

}  // extern "C"
