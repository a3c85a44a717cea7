#pragma once
// The task message: the one record by which the parts of the client talk to each other, either
// sent at once to the node a (class code, id) pair names or posted to the queue that the next
// task update ages and delivers. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Client/Base/TaskAddresses.h"

// Class codes run from 0 (no target) to 16; the registry, the pending counters and the
// class-code table have this many entries.
constexpr int kTaskClassCodeCount = 17;

inline bool IsValidTaskClassCode(int32_t code)
{
    return code >= 0 && code < kTaskClassCodeCount;
}

// Several senders put addresses in payload words (effect-command records, reply contexts), so
// every payload word is pointer-sized: on a 32-bit build the record is the classic 48 bytes.
using TaskPayloadWord = intptr_t;

struct S_TASK_MESSAGE {
    int32_t nClassCode;  // target class code; 0 = no target
    int32_t nId;         // target id
    uint8_t nKeep;       // frames the message may wait after its delay ran out
    uint8_t nDelay;      // frames before the message can be delivered
    uint8_t nQueued;     // 1 on a copy delivered from the posted queue (in the padding before nKind)
    int32_t nKind;       // 0 to 15, applied by CTaskNode::HandleMessage
    int32_t nSubId;      // command, state or data selector
    TaskPayloadWord anParam[7];

    constexpr S_TASK_MESSAGE()
        : nClassCode(0), nId(0), nKeep(1), nDelay(1), nQueued(0), nKind(0), nSubId(0), anParam{}
    {
    }

    constexpr S_TASK_MESSAGE(int32_t classCode, int32_t id, int32_t kind, int32_t subId,
                   TaskPayloadWord p0 = 0, TaskPayloadWord p1 = 0, TaskPayloadWord p2 = 0,
                   TaskPayloadWord p3 = 0, TaskPayloadWord p4 = 0, TaskPayloadWord p5 = 0,
                   TaskPayloadWord p6 = 0)
        : nClassCode(classCode), nId(id), nKeep(1), nDelay(1), nQueued(0), nKind(kind), nSubId(subId),
          anParam{p0, p1, p2, p3, p4, p5, p6}
    {
    }

    constexpr S_TASK_MESSAGE(S_TASK_ADDRESS target, int32_t kind, int32_t subId, TaskPayloadWord p0 = 0,
                             TaskPayloadWord p1 = 0, TaskPayloadWord p2 = 0, TaskPayloadWord p3 = 0,
                             TaskPayloadWord p4 = 0, TaskPayloadWord p5 = 0, TaskPayloadWord p6 = 0)
        : S_TASK_MESSAGE(target.nClassCode, target.nId, kind, subId, p0, p1, p2, p3, p4, p5, p6)
    {
    }

    constexpr S_TASK_ADDRESS GetTarget() const { return {nClassCode, nId}; }
};

static_assert(offsetof(S_TASK_MESSAGE, nKind) == 12, "kind follows the two counts");
static_assert(sizeof(S_TASK_MESSAGE) == (sizeof(void*) == 4 ? 48 : 80),
              "48 bytes with 32-bit payload words; wider where they hold pointers");

// Message kinds (what CTaskNode::HandleMessage applies after the receiver's handler).
enum ETaskMessageKind : int32_t {
    TASK_KIND_NONE = 0,
    TASK_KIND_DESTROY = 1,
    TASK_KIND_STATE = 2,
    TASK_KIND_DATA = 3,
    TASK_KIND_ENABLE = 4,
    TASK_KIND_DISABLE = 5,
    TASK_KIND_DRAW_ON = 6,
    TASK_KIND_DRAW_OFF = 7,
    TASK_KIND_UPDATE_ON = 8,
    TASK_KIND_UPDATE_OFF = 9,
    TASK_KIND_CHILD_DRAW_ON = 10,
    TASK_KIND_CHILD_DRAW_OFF = 11,
    TASK_KIND_CHILD_UPDATE_ON = 12,
    TASK_KIND_CHILD_UPDATE_OFF = 13,
    TASK_KIND_BLOCK = 14,
    TASK_KIND_UNBLOCK = 15,
};

// One node of the posted-message queue (a circular doubly linked list in posting order).
struct S_POSTED_MESSAGE_NODE {
    S_POSTED_MESSAGE_NODE* pPrev;
    S_POSTED_MESSAGE_NODE* pNext;
    S_TASK_MESSAGE msg;
};

// Sends at once: clears the caller's delay count and queued mark, returns 0 when the class code is 0 or no
// node is found, else the target's HandleMessage result.
int SendTaskMessage(S_TASK_MESSAGE& msg);
// Queues a copy for the next delivery walk; class code 0 (or one outside the table) is ignored.
void PostTaskMessage(const S_TASK_MESSAGE& msg);

// Queue maintenance, run once per frame before the delivery walk.
void AgePostedMessages();
void PostedQueuePushBack(const S_TASK_MESSAGE& msg);
// Removes a queue node and returns the one that followed it (the sentinel at the end).
S_POSTED_MESSAGE_NODE* PostedQueueErase(S_POSTED_MESSAGE_NODE* node);
S_POSTED_MESSAGE_NODE* PostedQueueBegin();
S_POSTED_MESSAGE_NODE* PostedQueueEnd();
size_t PostedQueueSize();
// Drops every queued message (shut-down and tests).
void PostedQueueClear();
// Pending counter of a class code (0 for a code outside the table).
int32_t GetPendingMessageCount(int32_t classCode);
void AddPendingMessageCount(int32_t classCode, int32_t delta);
// Sets keep = 0 on every queued message addressed to (class code, id).
void ExpirePostedMessagesFor(int32_t classCode, int32_t id);

// The three fixed pools; each is filled on first use as well, so the order in which static
// objects are constructed does not matter.
void InitTaskListPool();
void InitMessagePool();
void InitRegistryPool();
