// Message queues of fixed-size messages, pre-allocated at creation: a send copies the message
// into a free block, a receive copies the oldest one out. Nothing allocates on send or receive.
#ifndef ORX_PLATFORM_OS_QUEUE_H
#define ORX_PLATFORM_OS_QUEUE_H

#include "platform/os/os_types.h"
#include "platform/os/sync.h"

struct ORXOS_TaskCtrlBlock;

// A block: a link word, then the message area (message size rounded up to the word size).
struct MsgqHal_Block {
    MsgqHal_Block* pstNext;
};

struct MsgqHal_List {
    MsgqHal_Block* pstHead;
    MsgqHal_Block* pstTail;
    ORXOS_Semaphore* pstCount;   // number of blocks in the list
};

struct MsgqHal_Queue;
struct MsgqHal_QueueClass {
    int (*pfDelete)(MsgqHal_Queue* q);
};

struct MsgqHal_Queue {
    const MsgqHal_QueueClass* pstClass;
    MsgqHal_Queue* pstNext;       // link in pstMessageQueueList
    MsgqHal_List stFree;
    MsgqHal_List stFifo;
    u8* pu1Pool;
};

struct ORXOS_MsgQueue {
    u32 ui4MsgSize;
    u32 ui4Depth;
    void* pvPartition;   // always the kernel partition
    MsgqHal_Queue* pstQueue;
};

#ifdef __cplusplus
extern "C" {
#endif

ORXOS_MsgQueue* ORXOS_CreateMessageQueue(u32 msgSize, u32 depth);
void ORXOS_DeleteMessageQueue(ORXOS_MsgQueue* q);

// Task queues, addressed by task handle. Results: 0 sent or received; 1 nothing sent or
// received (full queue within the time-out, no task, task without a queue).
// Inter-task sends poll (ORXOS_POLL): a full queue drops the message and the sender gets 1.
int ORXOS_TaskMessageSend(ORXOS_TaskCtrlBlock* task, const void* msg);
int ORXOS_TaskMessageSendTimeOut(ORXOS_TaskCtrlBlock* task, const void* msg, ORXOS_Timeout tmo);
int ORXOS_TaskMessageReceive(ORXOS_TaskCtrlBlock* task, void* buf);
// A null task means the calling task.
int ORXOS_TaskMessageReceiveTimeout(ORXOS_TaskCtrlBlock* task, void* buf, ORXOS_Timeout tmo);
int ORXOS_DumpMessageQ(ORXOS_TaskCtrlBlock* task);

// Free-standing queues.
int ORXOS_MessageSend(ORXOS_MsgQueue* q, const void* msg);
int ORXOS_MessageSendTimeOut(ORXOS_MsgQueue* q, const void* msg, ORXOS_Timeout tmo);
int ORXOS_MessageReceive(ORXOS_MsgQueue* q, void* buf);
int ORXOS_MessageReceiveTimeout(ORXOS_MsgQueue* q, void* buf, ORXOS_Timeout tmo);
// Messages waiting in a queue (diagnosis and tests).
u32 ORXOS_MessageCount(ORXOS_MsgQueue* q);

// Queue layer.
int ORX_MsgHal_MessageQueueInitialize(void);
MsgqHal_Queue* MsgqHalCreateQueue(u32 msgSize, u32 depth);
int MsgqHalDeleteQueue(MsgqHal_Queue* q);
void* MsgqHalClaimBufferTimeOut(MsgqHal_Queue* q, ORXOS_Timeout tmo);
void MsgqHalSend(MsgqHal_Queue* q, void* msg);
void* MsgqHalReceiveTimeout(MsgqHal_Queue* q, ORXOS_Timeout tmo);
void MsgqHalReleaseBuffer(MsgqHal_Queue* q, void* msg);
int MsgqHalDumpMessage(MsgqHal_Queue* q);
// The for-ever forms of claim and receive (a null time-out).
void* MsgqHalClaimBuffer(MsgqHal_Queue* q);
void* MsgqHalReceive(MsgqHal_Queue* q);

// Second names of the queue layer: the six list operations and creation, as above.
void* ORX_MsgHal_MessageClaim(MsgqHal_Queue* q);
void* ORX_MsgHal_MessageClaimTimeout(MsgqHal_Queue* q, ORXOS_Timeout tmo);
void ORX_MsgHal_MessageSend(MsgqHal_Queue* q, void* msg);
void* ORX_MsgHal_MessageReceive(MsgqHal_Queue* q);
void* ORX_MsgHal_MessageReceiveTimeout(MsgqHal_Queue* q, ORXOS_Timeout tmo);
void ORX_MsgHal_MessageRelease(MsgqHal_Queue* q, void* msg);
MsgqHal_Queue* ORX_MsgHal_MessageCreateQueue(u32 msgSize, u32 depth);
MsgqHal_Queue* ORX_MsgHal_MessageCreateQueue_timeout(u32 msgSize, u32 depth);
// A queue laid over a record and a pool the caller supplies (the pool holds
// ORX_MsgHal_MessagePoolSize bytes and stays the caller's: deleting the queue frees nothing).
// The queue, or null for a null record or pool, size or depth 0, or no semaphore. No caller in
// this configuration.
u32 ORX_MsgHal_MessagePoolSize(u32 msgSize, u32 depth);
MsgqHal_Queue* ORX_MsgHal_MessageInitQueue(MsgqHal_Queue* q, void* pool, u32 msgSize, u32 depth);
MsgqHal_Queue* ORX_MsgHal_MessageInitQueuetimeout(MsgqHal_Queue* q, void* pool, u32 msgSize, u32 depth);
// Deletes of the two classes: unlist, mark deleted, delete the semaphores; the create class
// also frees the pool and the record.
int ORX_MsgHal_MessageUnCreateQueue(MsgqHal_Queue* q);
int ORX_MsgHal_MessageUnInitQueue(MsgqHal_Queue* q);

#ifdef __cplusplus
}
#endif

#endif
