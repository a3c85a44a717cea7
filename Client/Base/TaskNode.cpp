/*
 * Runs the tree of task nodes: links children to parents, walks the tree to update, draw and
 * deliver posted messages, applies message kinds to node flags, and destroys nodes. Child lists
 * are circular, with a sentinel inside the parent and links taken from one shared pool. Attaching
 * and detaching keep the root's registry in step for nodes flagged as registered. A handler may
 * delete its own node, so HandleMessage and the update and delivery walks return 0 when the node
 * may be gone, and watch records on the stack reveal this to calls still running in it.
 */
#include "Client/Base/TaskNode.h"

#include "Client/Base/FixedPool.h"
#include "Client/Base/RootTask.h"

namespace {

CFixedPool<sizeof(S_TASK_LIST_NODE), 15000> s_TaskListPool;

// Handlers and updates may destroy their own node. Each running call keeps a record here, and
// Destroy marks the records of its node, so the caller never touches a deleted node.
struct S_DESTROY_WATCH {
    const CTaskNode* pNode;
    bool bDestroyed;
    S_DESTROY_WATCH* pOuter;
};
S_DESTROY_WATCH* s_pDestroyWatch = nullptr;

// Records form a stack through pOuter, so an object of this class must be a local variable,
// released in reverse order. Destroyed() reads the record in the caller's frame, not the node, and
// so still works after the node is deleted.
class CDestroyWatch {
public:
    explicit CDestroyWatch(const CTaskNode* node) : m_Watch{node, false, s_pDestroyWatch}
    {
        s_pDestroyWatch = &m_Watch;
    }
    ~CDestroyWatch() { s_pDestroyWatch = m_Watch.pOuter; }
    bool Destroyed() const { return m_Watch.bDestroyed; }

private:
    S_DESTROY_WATCH m_Watch;
};

void MarkDestroyed(const CTaskNode* node)
{
    // The loop does not stop at the first match: one node can have several calls running, as when
    // its Update sends it a message, and each of them must learn of the destruction.
    for (S_DESTROY_WATCH* w = s_pDestroyWatch; w; w = w->pOuter) {
        if (w->pNode == node)
            w->bDestroyed = true;
    }
}

S_TASK_LIST_NODE* AllocListNode()
{
    return static_cast<S_TASK_LIST_NODE*>(s_TaskListPool.Alloc());
}

} // namespace

void InitTaskListPool()
{
    s_TaskListPool.Init();
}

int32_t GetTaskListPoolInUse()
{
    return s_TaskListPool.InUse();
}

CTaskNode::CTaskNode(int32_t classCode, int32_t id)
    : m_nClassCode(classCode), m_nId(id), m_nPriority(1000), m_nFlags(TASK_FLAG_REGISTERED),
      m_pParent(nullptr), m_Children{&m_Children, &m_Children, nullptr}, m_nChildCount(0)
{
}

CTaskNode::~CTaskNode()
{
    // A node deleted while attached leaves its parent's list (and the registry) first, so no
    // walk ever reaches a deleted node.
    if (m_pParent)
        m_pParent->RemoveChild(this);
    // Children still listed here lose their parent; their list nodes go back to the pool.
    S_TASK_LIST_NODE* cur = m_Children.pNext;
    while (cur != &m_Children) {
        S_TASK_LIST_NODE* next = cur->pNext;
        if (cur->pNode && cur->pNode->m_pParent == this)
            cur->pNode->m_pParent = nullptr;
        s_TaskListPool.Free(cur);
        cur = next;
    }
    m_Children.pNext = m_Children.pPrev = &m_Children;
    m_nChildCount = 0;
}

S_TASK_LIST_NODE* CTaskNode::FindListNode(const CTaskNode* child) const
{
    for (S_TASK_LIST_NODE* cur = m_Children.pNext; cur != &m_Children; cur = cur->pNext) {
        if (cur->pNode == child)
            return cur;
    }
    return nullptr;
}

bool CTaskNode::HasChild(const CTaskNode* child) const
{
    return FindListNode(child) != nullptr;
}

CTaskNode* CTaskNode::GetChildAt(int32_t index) const
{
    int32_t i = 0;
    for (S_TASK_LIST_NODE* cur = m_Children.pNext; cur != &m_Children; cur = cur->pNext, ++i) {
        if (i == index)
            return cur->pNode;
    }
    return nullptr;
}

void CTaskNode::UnlinkListNode(S_TASK_LIST_NODE* node)
{
    node->pPrev->pNext = node->pNext;
    node->pNext->pPrev = node->pPrev;
    --m_nChildCount;
    s_TaskListPool.Free(node);
}

void CTaskNode::AddChild(CTaskNode* child)
{
    if (!child || child == this)
        return;
    if (child->m_pParent)
        child->m_pParent->RemoveChild(child);
    S_TASK_LIST_NODE* node = AllocListNode();
    if (!node)
        return;
    child->m_pParent = this;
    node->pNode = child;
    node->pNext = &m_Children;
    node->pPrev = m_Children.pPrev;
    m_Children.pPrev->pNext = node;
    m_Children.pPrev = node;
    ++m_nChildCount;
    if (m_nFlags & TASK_FLAG_SORTED)
        SortChildren();
    if (child->m_nFlags & TASK_FLAG_REGISTERED)
        g_RootTask.Register(child);
}

void CTaskNode::RemoveChild(CTaskNode* child)
{
    S_TASK_LIST_NODE* node = FindListNode(child);
    if (!node)
        return;
    if (child->m_nFlags & TASK_FLAG_REGISTERED)
        g_RootTask.Unregister(child);
    UnlinkListNode(node);
    child->m_pParent = nullptr;
}

void CTaskNode::Detach()
{
    if (m_pParent)
        m_pParent->RemoveChild(this);
}

// Only the pNode pointers move, not the links, so a link held across a sort may name another
// child. With priorities 1000, 500, 1000 the 500 moves to the front and the two 1000s keep their
// order, because the comparison is strict.
void CTaskNode::SortChildren()
{
    // Stable insertion sort of the node pointers by ascending priority.
    if (m_nChildCount < 2)
        return;
    for (S_TASK_LIST_NODE* cur = m_Children.pNext->pNext; cur != &m_Children; cur = cur->pNext) {
        CTaskNode* moving = cur->pNode;
        S_TASK_LIST_NODE* hole = cur;
        while (hole->pPrev != &m_Children && hole->pPrev->pNode->m_nPriority > moving->m_nPriority) {
            hole->pNode = hole->pPrev->pNode;
            hole = hole->pPrev;
        }
        hole->pNode = moving;
    }
}

// Searches depth first, a node before its children. A match that is both hidden and blocked ends
// the search of its own branch, children included, but the calling level goes on to its siblings.
CTaskNode* CTaskNode::FindInTree(int32_t classCode, int32_t id)
{
    if (m_nClassCode == classCode && m_nId == id) {
        if ((m_nFlags & (TASK_FLAG_HIDDEN | TASK_FLAG_BLOCKED)) == (TASK_FLAG_HIDDEN | TASK_FLAG_BLOCKED))
            return nullptr;
        return this;
    }
    for (S_TASK_LIST_NODE* cur = m_Children.pNext; cur != &m_Children; cur = cur->pNext) {
        if (CTaskNode* hit = cur->pNode->FindInTree(classCode, id))
            return hit;
    }
    return nullptr;
}

bool CTaskNode::IsBlockedInChain() const
{
    for (const CTaskNode* n = this; n; n = n->m_pParent) {
        if (n->m_nFlags & TASK_FLAG_BLOCKED)
            return true;
    }
    return false;
}

int CTaskNode::HandleMessage(const S_TASK_MESSAGE& msg)
{
    // A blocked node runs no handler: destroy takes effect at once, even with deferred destroy
    // set, unblock clears the flag, and other kinds are swallowed with result 1.
    if (m_nFlags & TASK_FLAG_BLOCKED) {
        if (msg.nKind == TASK_KIND_DESTROY) {
            Destroy();
            return 0;
        }
        if (msg.nKind == TASK_KIND_UNBLOCK)
            ClearFlags(TASK_FLAG_BLOCKED);
        return 1;
    }

    int result;
    {
        CDestroyWatch watch(this);
        result = OnMessage(msg);
        if (watch.Destroyed())
            return 0;
    }

    switch (msg.nKind) {
    case TASK_KIND_DESTROY:
        // Deferred destroy leaves the node blocked and idle for now: its next UpdateTree turns
        // DESTROY_LATER into DESTROY_NOW, and the one after that calls Destroy.
        if (m_nFlags & TASK_FLAG_DEFERRED_DESTROY) {
            ClearFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
            SetFlags(TASK_FLAG_BLOCKED | TASK_FLAG_DESTROY_LATER);
        } else {
            Destroy();
        }
        return 0;
    case TASK_KIND_ENABLE: SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW); break;
    case TASK_KIND_DISABLE: ClearFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW); break;
    case TASK_KIND_DRAW_ON: SetFlags(TASK_FLAG_DRAW); break;
    case TASK_KIND_DRAW_OFF: ClearFlags(TASK_FLAG_DRAW); break;
    case TASK_KIND_UPDATE_ON: SetFlags(TASK_FLAG_UPDATE); break;
    case TASK_KIND_UPDATE_OFF: ClearFlags(TASK_FLAG_UPDATE); break;
    case TASK_KIND_CHILD_DRAW_ON: ClearFlags(TASK_FLAG_NO_CHILD_DRAW); break;
    case TASK_KIND_CHILD_DRAW_OFF: SetFlags(TASK_FLAG_NO_CHILD_DRAW); break;
    case TASK_KIND_CHILD_UPDATE_ON: ClearFlags(TASK_FLAG_NO_CHILD_UPDATE); break;
    case TASK_KIND_CHILD_UPDATE_OFF: SetFlags(TASK_FLAG_NO_CHILD_UPDATE); break;
    case TASK_KIND_BLOCK: SetFlags(TASK_FLAG_BLOCKED); break;
    case TASK_KIND_UNBLOCK: ClearFlags(TASK_FLAG_BLOCKED); break;
    default: break;
    }
    return result;
}

// Each step remembers the link before the current one, because the child's own link may be freed
// during the call. With children A, B, C, if B leaves the list and returns 0, the link of A now
// leads to C, which is visited next; if B returns 1 and is still in place, the walk steps past it
// to C. The child pointer is compared, not the link, since sorting moves children between links.
void CTaskNode::WalkChildren(int (CTaskNode::*walk)())
{
    S_TASK_LIST_NODE* cur = m_Children.pNext;
    while (cur != &m_Children) {
        const bool first = (cur == m_Children.pNext);
        S_TASK_LIST_NODE* before = first ? nullptr : cur->pPrev;
        CTaskNode* child = cur->pNode;
        const int result = (child->*walk)();
        if (result == 0) {
            // The child left the list: resume from the position before it.
            if (m_nChildCount == 0)
                return;
            cur = first ? m_Children.pNext : before->pNext;
        } else if (before && before->pNext->pNode != child) {
            // The list changed under the child: go on two places after the remembered node.
            S_TASK_LIST_NODE* step = before->pNext;
            // Stepping past the sentinel would start again at the first child.
            cur = (step == &m_Children) ? step : step->pNext;
        } else if (first && m_Children.pNext->pNode != child) {
            cur = m_Children.pNext;
        } else {
            cur = (first ? m_Children.pNext : before->pNext)->pNext;
        }
    }
}

int CTaskNode::UpdateTree()
{
    if (m_nFlags & TASK_FLAG_DESTROY_NOW) {
        Destroy();
        return 0;
    }
    if (m_nFlags & TASK_FLAG_DESTROY_LATER) {
        ClearFlags(TASK_FLAG_DESTROY_LATER);
        SetFlags(TASK_FLAG_DESTROY_NOW);
    }
    if (!(m_nFlags & TASK_FLAG_UPDATE))
        return 1;
    {
        CDestroyWatch watch(this);
        Update();
        if (watch.Destroyed())
            return 0;
    }
    if (m_nFlags & TASK_FLAG_NO_CHILD_UPDATE)
        return 1;
    WalkChildren(&CTaskNode::UpdateTree);
    return 1;
}

// With neither order flag the node draws before its children, with CHILDREN_FIRST (0x0020) after
// them. NO_CHILD_DRAW (0x0010) wins when both are set: order is then 0x0030, which fails the first
// test, and the return after Draw skips the children. The loops read the next link after the
// child's call, so drawing must not remove that child from the list.
int CTaskNode::DrawTree()
{
    if (!(m_nFlags & TASK_FLAG_DRAW))
        return 1;
    const uint16_t order = m_nFlags & (TASK_FLAG_NO_CHILD_DRAW | TASK_FLAG_CHILDREN_FIRST);
    if (order == TASK_FLAG_CHILDREN_FIRST) {
        for (S_TASK_LIST_NODE* cur = m_Children.pNext; cur != &m_Children; cur = cur->pNext) {
            if (cur->pNode->DrawTree() == 0)
                return 0;
        }
    }
    Draw();
    if (order != 0)
        return 1;
    for (S_TASK_LIST_NODE* cur = m_Children.pNext; cur != &m_Children; cur = cur->pNext) {
        if (cur->pNode->DrawTree() == 0)
            return 0;
    }
    return 1;
}

int CTaskNode::DeliverPosted()
{
    // The counter includes messages still delayed or meant for other ids of this class, so a
    // positive value only means that the queue is worth scanning.
    if (GetPendingMessageCount(m_nClassCode) > 0) {
        S_POSTED_MESSAGE_NODE* end = PostedQueueEnd();
        S_POSTED_MESSAGE_NODE* q = PostedQueueBegin();
        while (q != end && q->msg.nClassCode != m_nClassCode)
            q = q->pNext;
        while (q != end && q->msg.nClassCode == m_nClassCode) {
            if (q->msg.nDelay == 0 && q->msg.nId == m_nId) {
                AddPendingMessageCount(m_nClassCode, -1);
                // The node leaves the queue before its handler runs, so the handler may post,
                // destroy nodes or expire messages freely.
                S_TASK_MESSAGE msg = q->msg;
                // Marked, so that a receiver can tell a queued copy from a message sent at once.
                msg.nQueued = 1;
                q = PostedQueueErase(q);
                if (HandleMessage(msg) == 0)
                    return 0;
            } else {
                q = q->pNext;
            }
        }
    }
    // Blocking holds back the delivery walk for the whole subtree, not just for this node.
    if (m_nFlags & TASK_FLAG_BLOCKED)
        return 1;
    WalkChildren(&CTaskNode::DeliverPosted);
    return 1;
}

// A node without the KEPT flag must have been created with new, as it ends in delete this; nothing
// may use it afterwards.
void CTaskNode::Destroy()
{
    // Marked first, so that running calls see it whichever way this ends. A kept node is marked
    // too, though it lives on, and a HandleMessage running on it then returns 0.
    MarkDestroyed(this);
    OnDestroy();
    if (m_nFlags & TASK_FLAG_KEPT)
        return;

    // Dynamic children are destroyed; kept children are passed over untouched.
    for (;;) {
        S_TASK_LIST_NODE* cur = m_Children.pNext;
        while (cur != &m_Children && (cur->pNode->m_nFlags & TASK_FLAG_KEPT))
            cur = cur->pNext;
        if (cur == &m_Children)
            break;
        CTaskNode* child = cur->pNode;
        child->Destroy();
        if (HasChild(child)) // an override that did not leave the list: take it out here
            RemoveChild(child);
    }
    // A kept child must not keep a parent that is about to be deleted: it is detached (and so
    // leaves the registry) and lives on as the static object it is.
    while (m_Children.pNext != &m_Children)
        RemoveChild(m_Children.pNext->pNode);

    if (m_pParent)
        m_pParent->RemoveChild(this);
    // The address is read from the node, so this must come before the delete. It also covers
    // messages that OnDestroy posted to this same address.
    ExpirePostedMessagesFor(m_nClassCode, m_nId);
    delete this;
}

// pos is the last child left in place. With a kept K followed by a dynamic D and detachKept 0, K
// is passed over and becomes pos, D is destroyed, and pos->pNext is then the sentinel, which ends
// the loop.
void CTaskNode::DestroyChildren(int detachKept)
{
    S_TASK_LIST_NODE* pos = &m_Children; // the node after which the walk continues
    while (pos->pNext != &m_Children) {
        S_TASK_LIST_NODE* next = pos->pNext;
        CTaskNode* child = next->pNode;
        if (!(child->m_nFlags & TASK_FLAG_KEPT)) {
            child->Destroy();
            if (HasChild(child))
                RemoveChild(child);
        } else {
            child->Destroy(); // OnDestroy only
            if (detachKept)
                RemoveChild(child);
            else if (pos->pNext == next)
                pos = next;
        }
    }
}
