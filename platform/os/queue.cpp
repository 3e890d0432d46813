// Message queues: a free list and a FIFO of pre-allocated blocks, each with a counting
// semaphore. One global semaphore makes every link operation atomic; copies happen outside it.
#include "platform/os/queue.h"

#include <string.h>

#include "platform/os/memory.h"
#include "platform/os/task.h"

namespace {

// Null until ORX_MsgHal_MessageQueueInitialize runs. ListLockTake and ListLockGive do nothing
// while it is null, so link operations before that call are not serialised.
ORXOS_Semaphore* semMessageQueueListSemaphore = nullptr;
// Lower-level queues, newest first, linked through their own pstNext under the semaphore above.
// pstMsgQueue lists the ORXOS_MsgQueue records instead and has a separate guard,
// ORXOS_GUARD_QUEUE.
MsgqHal_Queue* pstMessageQueueList = nullptr;
ORXOS_ListNode* pstMsgQueue = nullptr;

void ListLockTake() {
    if (semMessageQueueListSemaphore) ORXOS_IntSemaphorewait(semMessageQueueListSemaphore);
}
void ListLockGive() {
    if (semMessageQueueListSemaphore) ORXOS_SemaphoreSignal(semMessageQueueListSemaphore);
}

// Message areas are rounded to the word size (4 bytes on the box) so every link stays aligned.
u32 BlockAreaSize(u32 msgSize) {
    const u32 word = (u32)sizeof(void*);
    // With a 4-byte word, 5 becomes (5 + 3) & ~3 = 8, while 4 stays 4.
    return (msgSize + word - 1) & ~(word - 1);
}

void* AreaOf(MsgqHal_Block* b) { return (u8*)b + sizeof(MsgqHal_Block); }
// Exact inverse of AreaOf: the argument must be the pointer handed out by a claim or receive,
// since the header is found by stepping back a fixed distance.
MsgqHal_Block* BlockOf(void* area) { return (MsgqHal_Block*)((u8*)area - sizeof(MsgqHal_Block)); }

void* TakeBlock(MsgqHal_List* list, ORXOS_Timeout tmo) {
    // The count is taken before the list lock. Waiting with the lock held would stop every
    // PutBlock, including the one that would end the wait. A count obtained here also promises a
    // linked block, so the head needs no null test below.
    if (!list->pstCount || ORXOS_IntSemaphorewaitTimeout(list->pstCount, tmo) != 0) return nullptr;
    ListLockTake();
    MsgqHal_Block* b = list->pstHead;
    // Taking the last block leaves pstTail pointing at it. That does no harm, because PutBlock
    // judges emptiness by the head and then overwrites the tail.
    list->pstHead = b->pstNext;
    ListLockGive();
    return AreaOf(b);
}

void PutBlock(MsgqHal_List* list, void* area) {
    MsgqHal_Block* b = BlockOf(area);
    ListLockTake();
    // The block may still carry a link from the list it came from; as the new tail it must end the
    // chain.
    b->pstNext = nullptr;
    if (!list->pstHead) {
        list->pstHead = b;
    } else {
        list->pstTail->pstNext = b;
    }
    list->pstTail = b;
    ListLockGive();
    // Signalled only after the block is linked; the other way round, a woken TakeBlock could find
    // a null head.
    ORXOS_SemaphoreSignal(list->pstCount);
}

int DeletedQueueOperation(MsgqHal_Queue* q) { return ORX_MemHalDeleteHandlerRaise((uintptr_t)q, 0, 0); }
const MsgqHal_QueueClass pstDeletedQueueClass = {DeletedQueueOperation};

void UnlinkQueue(MsgqHal_Queue* q) {
    ListLockTake();
    // pp points at the link itself, not at a queue, so removing the head and removing a middle
    // entry are the same assignment. A queue that is not listed leaves the list unchanged.
    for (MsgqHal_Queue** pp = &pstMessageQueueList; *pp; pp = &(*pp)->pstNext) {
        if (*pp == q) {
            *pp = q->pstNext;
            break;
        }
    }
    ListLockGive();
    // From here a further delete through this record reaches DeletedQueueOperation, which passes
    // the queue's address to the delete handler.
    q->pstClass = &pstDeletedQueueClass;
    ORXOS_SemaphoreDelete(q->stFree.pstCount);
    ORXOS_SemaphoreDelete(q->stFifo.pstCount);
}

// Lays a queue of `depth` blocks over `pool`, all of them free, and lists it; false when a
// counting semaphore cannot be made (the record is then cleared and not listed).
bool LayQueue(MsgqHal_Queue* q, u8* pool, u32 msgSize, u32 depth, const MsgqHal_QueueClass* cls) {
    u32 blockSize = (u32)sizeof(MsgqHal_Block) + BlockAreaSize(msgSize);
    memset(q, 0, sizeof(*q));
    q->pu1Pool = pool;
    for (u32 i = 0; i < depth; ++i) {
        MsgqHal_Block* b = (MsgqHal_Block*)(pool + i * blockSize);
        // Chains the blocks in address order: with depth 3, block 0 links to 1, 1 to 2, and 2 to
        // null.
        b->pstNext = (i + 1 < depth) ? (MsgqHal_Block*)(pool + (i + 1) * blockSize) : nullptr;
    }
    q->stFree.pstHead = (MsgqHal_Block*)pool;
    // Needs a depth of at least 1, as depth - 1 would wrap at 0. Both callers refuse 0 beforehand.
    q->stFree.pstTail = (MsgqHal_Block*)(pool + (depth - 1) * blockSize);
    // The free count starts at depth and the FIFO count at 0, matching the lists. Blocks then only
    // move between the two, so at most depth messages can be queued before a claim has to wait.
    q->stFree.pstCount = ORXOS_CreateSemaphore(depth, 0);
    q->stFifo.pstCount = ORXOS_CreateSemaphore(0, 0);
    if (!q->stFree.pstCount || !q->stFifo.pstCount) {
        ORXOS_SemaphoreDelete(q->stFree.pstCount);
        ORXOS_SemaphoreDelete(q->stFifo.pstCount);
        memset(q, 0, sizeof(*q));
        return false;
    }
    q->pstClass = cls;
    ListLockTake();
    q->pstNext = pstMessageQueueList;
    pstMessageQueueList = q;
    ListLockGive();
    return true;
}

// When every block is in use, waits up to tmo for a receiver to release one. Copies ui4MsgSize
// bytes whatever the message holds, so msg must be at least that long. Returns 0 when queued, 1 on
// a null argument or an expired wait.
int Send(ORXOS_MsgQueue* q, const void* msg, ORXOS_Timeout tmo, uintptr_t caller) {
    if (!q || !msg) return 1;
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_MSGQ, caller);
    void* block = MsgqHalClaimBufferTimeOut(q->pstQueue, tmo);
    if (block) {
        // Between claim and send the block is on neither list, so this task alone holds it and the
        // copy needs no lock.
        memcpy(block, msg, q->ui4MsgSize);
        MsgqHalSend(q->pstQueue, block);
    }
    // Reached after a failed claim too, so each wait begun in the trace is also ended.
    ORXOS_TraceWaitEnd(self);
    return block ? 0 : 1;
}

// Mirror of Send: takes the oldest message, waiting up to tmo, and leaves buf untouched when none
// arrives. buf must have room for ui4MsgSize bytes.
int Receive(ORXOS_MsgQueue* q, void* buf, ORXOS_Timeout tmo, uintptr_t caller) {
    if (!q || !buf) return 1;
    ORXOS_TaskHandle self = ORXOS_TraceWaitBegin(ORXOS_STATE_MSGQ, caller);
    void* block = MsgqHalReceiveTimeout(q->pstQueue, tmo);
    if (block) {
        memcpy(buf, block, q->ui4MsgSize);
        // Released only after the copy; earlier, a sender could claim the block and overwrite the
        // message while it is being read.
        MsgqHalReleaseBuffer(q->pstQueue, block);
    }
    ORXOS_TraceWaitEnd(self);
    return block ? 0 : 1;
}

ORXOS_MsgQueue* QueueOfTask(ORXOS_TaskHandle task) { return task ? task->pstQueue : nullptr; }

}  // namespace

extern "C" {

// Repeated calls keep the existing semaphore. Its initial count of 1 makes it a mutual-exclusion
// lock.
int ORX_MsgHal_MessageQueueInitialize(void) {
    if (!semMessageQueueListSemaphore) semMessageQueueListSemaphore = ORXOS_CreateSemaphore(1, 0);
    return semMessageQueueListSemaphore ? 0 : 1;
}

// Delete operation for queues whose memory came from the kernel partition. The record goes last
// because the pool's address is read from it.
int ORX_MsgHal_MessageUnCreateQueue(MsgqHal_Queue* q) {
    UnlinkQueue(q);
    ORXOSIF_MemFree(q->pu1Pool);
    ORXOSIF_MemFree(q);
    return 0;
}

// Delete operation for queues laid over the caller's memory: the record and pool are not freed and
// stay with the caller.
int ORX_MsgHal_MessageUnInitQueue(MsgqHal_Queue* q) {
    UnlinkQueue(q);
    return 0;
}

const MsgqHal_QueueClass message_queue_class_create = {ORX_MsgHal_MessageUnCreateQueue};
const MsgqHal_QueueClass message_queue_class_init = {ORX_MsgHal_MessageUnInitQueue};

MsgqHal_Queue* MsgqHalCreateQueue(u32 msgSize, u32 depth) {
    if (msgSize == 0 || depth == 0) return nullptr;
    u32 blockSize = (u32)sizeof(MsgqHal_Block) + BlockAreaSize(msgSize);
    u8* pool = (u8*)ORXOSIF_MemAlloc(depth * blockSize);
    if (!pool) return nullptr;
    MsgqHal_Queue* q = (MsgqHal_Queue*)ORXOSIF_MemAlloc(sizeof(MsgqHal_Queue));
    if (!q || !LayQueue(q, pool, msgSize, depth, &message_queue_class_create)) {
        // Freed through the local pointer, since a failed LayQueue has already zeroed the record
        // and its pu1Pool.
        ORXOSIF_MemFree(pool);
        ORXOSIF_MemFree(q);
        return nullptr;
    }
    return q;
}

// Bytes a caller must supply as pool to ORX_MsgHal_MessageInitQueue. With 4-byte words, 3 messages
// of 5 bytes need 3 times the block header plus 8.
u32 ORX_MsgHal_MessagePoolSize(u32 msgSize, u32 depth) {
    return depth * ((u32)sizeof(MsgqHal_Block) + BlockAreaSize(msgSize));
}

// The caller keeps ownership of q and pool, and both must outlive the queue. The pool must be
// aligned for pointers, because block headers are written straight into it.
MsgqHal_Queue* ORX_MsgHal_MessageInitQueue(MsgqHal_Queue* q, void* pool, u32 msgSize, u32 depth) {
    if (!q || !pool || msgSize == 0 || depth == 0) return nullptr;
    return LayQueue(q, (u8*)pool, msgSize, depth, &message_queue_class_init) ? q : nullptr;
}

// Takes no timeout despite its name; waits are bounded per claim or receive.
MsgqHal_Queue* ORX_MsgHal_MessageInitQueuetimeout(MsgqHal_Queue* q, void* pool, u32 msgSize, u32 depth) {
    return ORX_MsgHal_MessageInitQueue(q, pool, msgSize, depth);
}

MsgqHal_Queue* ORX_MsgHal_MessageCreateQueue(u32 msgSize, u32 depth) { return MsgqHalCreateQueue(msgSize, depth); }
MsgqHal_Queue* ORX_MsgHal_MessageCreateQueue_timeout(u32 msgSize, u32 depth) {
    return MsgqHalCreateQueue(msgSize, depth);
}

// The class set at creation decides whether memory is freed; a null queue counts as success.
int MsgqHalDeleteQueue(MsgqHal_Queue* q) { return q ? q->pstClass->pfDelete(q) : 0; }
void* MsgqHalClaimBuffer(MsgqHal_Queue* q) { return TakeBlock(&q->stFree, nullptr); }
void* MsgqHalClaimBufferTimeOut(MsgqHal_Queue* q, ORXOS_Timeout tmo) { return TakeBlock(&q->stFree, tmo); }
// msg must be an area claimed from this same queue. It is queued without copying, and the sender
// must not touch it afterwards.
void MsgqHalSend(MsgqHal_Queue* q, void* msg) { PutBlock(&q->stFifo, msg); }
void* MsgqHalReceive(MsgqHal_Queue* q) { return TakeBlock(&q->stFifo, nullptr); }
void* MsgqHalReceiveTimeout(MsgqHal_Queue* q, ORXOS_Timeout tmo) { return TakeBlock(&q->stFifo, tmo); }
void MsgqHalReleaseBuffer(MsgqHal_Queue* q, void* msg) { PutBlock(&q->stFree, msg); }

// Kept for the debug interface; the box prints nothing here.
int MsgqHalDumpMessage(MsgqHal_Queue*) { return 0; }

void* ORX_MsgHal_MessageClaim(MsgqHal_Queue* q) { return MsgqHalClaimBuffer(q); }
void* ORX_MsgHal_MessageClaimTimeout(MsgqHal_Queue* q, ORXOS_Timeout tmo) { return MsgqHalClaimBufferTimeOut(q, tmo); }
void ORX_MsgHal_MessageSend(MsgqHal_Queue* q, void* msg) { MsgqHalSend(q, msg); }
void* ORX_MsgHal_MessageReceive(MsgqHal_Queue* q) { return MsgqHalReceive(q); }
void* ORX_MsgHal_MessageReceiveTimeout(MsgqHal_Queue* q, ORXOS_Timeout tmo) { return MsgqHalReceiveTimeout(q, tmo); }
void ORX_MsgHal_MessageRelease(MsgqHal_Queue* q, void* msg) { MsgqHalReleaseBuffer(q, msg); }

ORXOS_MsgQueue* ORXOS_CreateMessageQueue(u32 msgSize, u32 depth) {
    if (msgSize == 0 || depth == 0) return nullptr;
    MsgqHal_Queue* hal = MsgqHalCreateQueue(msgSize, depth);
    if (!hal) return nullptr;
    ORXOS_MsgQueue* q = (ORXOS_MsgQueue*)ORXOSIF_MemAlloc(sizeof(ORXOS_MsgQueue));
    if (!q) {
        // The lower-level queue already exists and is listed, so it is deleted here rather than
        // leaked.
        MsgqHalDeleteQueue(hal);
        return nullptr;
    }
    q->ui4MsgSize = msgSize;
    q->ui4Depth = depth;
    q->pvPartition = ORXOS_GetKernelPartition();
    q->pstQueue = hal;
    ORXOS_Semaphore* guard = ORXOS_GetListGuard(ORXOS_GUARD_QUEUE);
    // The guard may be null, in which case the list is changed without one.
    if (guard) ORXOS_IntSemaphorewait(guard);
    ORXOS_ListAppend(&pstMsgQueue, q);
    if (guard) ORXOS_SemaphoreSignal(guard);
    return q;
}

void ORXOS_DeleteMessageQueue(ORXOS_MsgQueue* q) {
    if (!q) return;
    MsgqHalDeleteQueue(q->pstQueue);
    ORXOS_Semaphore* guard = ORXOS_GetListGuard(ORXOS_GUARD_QUEUE);
    if (guard) ORXOS_IntSemaphorewait(guard);
    ORXOS_ListRemove(&pstMsgQueue, q);
    if (guard) ORXOS_SemaphoreSignal(guard);
    ORXOSIF_MemFree(q);
}

// Counts messages sent and not yet taken by a receiver; blocks claimed but not sent are left out.
// The number is a snapshot that other tasks can change at once.
u32 ORXOS_MessageCount(ORXOS_MsgQueue* q) {
    if (!q) return 0;
    int v = ORXOS_Getsemaphorevalue(q->pstQueue->stFifo.pstCount);
    // A negative semaphore value is reported as 0 instead of wrapping to a huge unsigned count.
    return v > 0 ? (u32)v : 0;
}

// A send to a missing task, or to a task without a queue, sends nothing and fails: the
// sender must learn that its message went nowhere.
int ORXOS_TaskMessageSend(ORXOS_TaskCtrlBlock* task, const void* msg) {
    // The return address is taken here and not inside Send, so the wait trace records the code
    // that called this function.
    return Send(QueueOfTask(task), msg, ORXOS_WAIT_FOREVER, (uintptr_t)__builtin_return_address(0));
}
int ORXOS_TaskMessageSendTimeOut(ORXOS_TaskCtrlBlock* task, const void* msg, ORXOS_Timeout tmo) {
    return Send(QueueOfTask(task), msg, tmo, (uintptr_t)__builtin_return_address(0));
}
int ORXOS_TaskMessageReceive(ORXOS_TaskCtrlBlock* task, void* buf) {
    return Receive(QueueOfTask(task), buf, ORXOS_WAIT_FOREVER, (uintptr_t)__builtin_return_address(0));
}
int ORXOS_TaskMessageReceiveTimeout(ORXOS_TaskCtrlBlock* task, void* buf, ORXOS_Timeout tmo) {
    // Null means the calling task here, whereas ORXOS_TaskMessageReceive fails with 1 on a null
    // task.
    if (!task) task = ORXOS_GetTaskId();
    return Receive(QueueOfTask(task), buf, tmo, (uintptr_t)__builtin_return_address(0));
}
int ORXOS_DumpMessageQ(ORXOS_TaskCtrlBlock* task) {
    // A missing task gives 2; a task without a queue gives 0.
    if (!task) return 2;
    return task->pstQueue ? MsgqHalDumpMessage(task->pstQueue->pstQueue) : 0;
}

int ORXOS_MessageSend(ORXOS_MsgQueue* q, const void* msg) {
    return Send(q, msg, ORXOS_WAIT_FOREVER, (uintptr_t)__builtin_return_address(0));
}
int ORXOS_MessageSendTimeOut(ORXOS_MsgQueue* q, const void* msg, ORXOS_Timeout tmo) {
    return Send(q, msg, tmo, (uintptr_t)__builtin_return_address(0));
}
int ORXOS_MessageReceive(ORXOS_MsgQueue* q, void* buf) {
    return Receive(q, buf, ORXOS_WAIT_FOREVER, (uintptr_t)__builtin_return_address(0));
}
// With ORXOS_POLL an empty queue returns 1 without waiting.
int ORXOS_MessageReceiveTimeout(ORXOS_MsgQueue* q, void* buf, ORXOS_Timeout tmo) {
    return Receive(q, buf, tmo, (uintptr_t)__builtin_return_address(0));
}

}  // extern "C"
