/*
 * Keeps messages between posting and delivery, and sends others straight to a node looked up
 * through the root task. Posting appends a copy to the queue and raises the counter of its class
 * code. Ageing counts down the delays, drops what has waited too long and recounts.
 * CTaskNode::DeliverPosted then uses the counters to avoid needless scans, and erases each message
 * before handing it over.
 */
#include "Client/Base/TaskMessage.h"

#include "Client/Base/FixedPool.h"
#include "Client/Base/RootTask.h"

namespace {

CFixedPool<sizeof(S_POSTED_MESSAGE_NODE), 2048> s_MessagePool;

// The posted-message queue: a circular list with a sentinel (constant-initialised, so it is
// usable before any constructor runs), plus the pending counters by target class code.
S_POSTED_MESSAGE_NODE s_Sentinel = {&s_Sentinel, &s_Sentinel, S_TASK_MESSAGE()};
size_t s_nQueued = 0;
int32_t s_anPending[kTaskClassCodeCount] = {};

S_POSTED_MESSAGE_NODE* Sentinel()
{
    return &s_Sentinel;
}

} // namespace

#define QUEUE_FIRST (s_Sentinel.pNext)
#define QUEUE_LAST (s_Sentinel.pPrev)

void InitMessagePool()
{
    s_MessagePool.Init();
}

int32_t GetMessagePoolInUse()
{
    return s_MessagePool.InUse();
}

S_POSTED_MESSAGE_NODE* PostedQueueBegin()
{
    return QUEUE_FIRST;
}

S_POSTED_MESSAGE_NODE* PostedQueueEnd()
{
    return Sentinel();
}

size_t PostedQueueSize()
{
    return s_nQueued;
}

void PostedQueuePushBack(const S_TASK_MESSAGE& msg)
{
    void* mem = s_MessagePool.Alloc();
    if (!mem)
        return;
    auto* node = new (mem) S_POSTED_MESSAGE_NODE;
    node->msg = msg;
    node->pNext = Sentinel();
    // The old last node is read here and linked forward before QUEUE_LAST moves; on an empty queue
    // it is the sentinel, whose pNext thereby becomes the first node.
    node->pPrev = QUEUE_LAST;
    QUEUE_LAST->pNext = node;
    QUEUE_LAST = node;
    ++s_nQueued;
}

S_POSTED_MESSAGE_NODE* PostedQueueErase(S_POSTED_MESSAGE_NODE* node)
{
    if (!node || node == Sentinel())
        return Sentinel();
    S_POSTED_MESSAGE_NODE* next = node->pNext;
    node->pPrev->pNext = next;
    next->pPrev = node->pPrev;
    --s_nQueued;
    s_MessagePool.Free(node);
    return next;
}

void PostedQueueClear()
{
    S_POSTED_MESSAGE_NODE* q = QUEUE_FIRST;
    while (q != Sentinel())
        q = PostedQueueErase(q);
    for (int32_t& n : s_anPending)
        n = 0;
}

int32_t GetPendingMessageCount(int32_t classCode)
{
    return IsValidTaskClassCode(classCode) ? s_anPending[classCode] : 0;
}

void AddPendingMessageCount(int32_t classCode, int32_t delta)
{
    if (IsValidTaskClassCode(classCode))
        s_anPending[classCode] += delta;
}

// Nothing is unlinked, so queue pointers held by a delivery walk in progress stay valid;
// AgePostedMessages drops the entries once their delay is 0.
void ExpirePostedMessagesFor(int32_t classCode, int32_t id)
{
    for (S_POSTED_MESSAGE_NODE* q = QUEUE_FIRST; q != Sentinel(); q = q->pNext) {
        if (q->msg.nClassCode == classCode && q->msg.nId == id)
            q->msg.nKeep = 0;
    }
}

// With delay 1 and keep 1, the first call brings the delay to 0, the second brings the keep to 0
// and the third erases the message, so with one delivery walk after each call, two walks can take
// it.
void AgePostedMessages()
{
    S_POSTED_MESSAGE_NODE* q = QUEUE_FIRST;
    while (q != Sentinel()) {
        if (q->msg.nDelay > 0) {
            --q->msg.nDelay;
            q = q->pNext;
        } else if (q->msg.nKeep > 0) {
            --q->msg.nKeep;
            q = q->pNext;
        } else {
            q = PostedQueueErase(q); // dropped undelivered
        }
    }
    // PostedQueueErase does not lower the counters, so they are rebuilt from what is left.
    for (int32_t& n : s_anPending)
        n = 0;
    for (q = QUEUE_FIRST; q != Sentinel(); q = q->pNext) {
        if (IsValidTaskClassCode(q->msg.nClassCode))
            ++s_anPending[q->msg.nClassCode];
    }
}

int SendTaskMessage(S_TASK_MESSAGE& msg)
{
    msg.nDelay = 0;
    msg.nQueued = 0;
    if (msg.nClassCode == kTaskClassNone)
        return 0;
    CTaskNode* target = g_RootTask.FindTask(msg.nClassCode, msg.nId);
    if (!target)
        return 0;
    return target->HandleMessage(msg);
}

void PostTaskMessage(const S_TASK_MESSAGE& msg)
{
    // Class codes outside the table have no pending counter and no node; they are refused.
    if (msg.nClassCode == kTaskClassNone || !IsValidTaskClassCode(msg.nClassCode))
        return;
    PostedQueuePushBack(msg);
    AddPendingMessageCount(msg.nClassCode, 1);
}
