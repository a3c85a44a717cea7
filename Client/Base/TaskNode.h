#pragma once
// The task node: everything of the client that lives from frame to frame is a node in one tree
// under the root task, addressed by (class code, id). Main thread only; nothing is locked.
#include <cstdint>

#include "Client/Base/TaskMessage.h"

// Node flag bits.
enum ETaskFlag : uint16_t {
    TASK_FLAG_UPDATE = 0x0001,          // update on
    TASK_FLAG_DRAW = 0x0002,            // draw on
    TASK_FLAG_KEPT = 0x0004,            // static object: never deleted by Destroy
    TASK_FLAG_NO_CHILD_UPDATE = 0x0008, // children not updated
    TASK_FLAG_NO_CHILD_DRAW = 0x0010,   // children not drawn
    TASK_FLAG_CHILDREN_FIRST = 0x0020,  // children drawn before the node itself
    TASK_FLAG_DESTROY_NOW = 0x0040,     // destroyed at the next update walk
    TASK_FLAG_DEFERRED_DESTROY = 0x0080,
    TASK_FLAG_BLOCKED = 0x0100,         // messages blocked
    TASK_FLAG_SORTED = 0x0200,          // children kept sorted by priority
    TASK_FLAG_DESTROY_LATER = 0x0400,   // becomes 0x0040 at the next update walk
    TASK_FLAG_HIDDEN = 0x0800,          // with 0x0100: found by no lookup
    TASK_FLAG_REGISTERED = 0x1000,      // entered in the root's registry while attached
};

class CTaskNode;

// One node of a child list (from the shared child-list pool).
struct S_TASK_LIST_NODE {
    S_TASK_LIST_NODE* pPrev;
    S_TASK_LIST_NODE* pNext;
    CTaskNode* pNode;
};

class CTaskNode {
public:
    CTaskNode(int32_t classCode, int32_t id);
    explicit CTaskNode(S_TASK_ADDRESS address) : CTaskNode(address.nClassCode, address.nId) {}
    virtual ~CTaskNode();

    CTaskNode(const CTaskNode&) = delete;
    CTaskNode& operator=(const CTaskNode&) = delete;

    // The draw walk; 0 when the walk must stop.
    virtual int DrawTree();
    // Ends the node: OnDestroy, then (unless kept) its dynamic children, detach, expire its
    // queued messages and delete it.
    virtual void Destroy();
    virtual void OnDestroy() {}
    virtual void Update() {}
    virtual void Draw() {}
    virtual int OnMessage(const S_TASK_MESSAGE& msg) { return 1; }

    // The message entry of every node: 0 when the node destroyed itself.
    int HandleMessage(const S_TASK_MESSAGE& msg);

    // The update walk and the delivery walk; 0 when this node left the tree.
    int UpdateTree();
    int DeliverPosted();

    void AddChild(CTaskNode* child);
    void RemoveChild(CTaskNode* child);
    void Detach();
    void SortChildren();
    void DestroyChildren(int detachKept);

    CTaskNode* FindInTree(int32_t classCode, int32_t id);
    CTaskNode* FindInTree(S_TASK_ADDRESS address) { return FindInTree(address.nClassCode, address.nId); }
    bool IsBlockedInChain() const;
    bool HasChild(const CTaskNode* child) const;

    int32_t GetClassCode() const { return m_nClassCode; }
    int32_t GetId() const { return m_nId; }
    S_TASK_ADDRESS GetAddress() const { return {m_nClassCode, m_nId}; }
    int16_t GetPriority() const { return m_nPriority; }
    void SetPriority(int16_t priority) { m_nPriority = priority; }
    uint16_t GetFlags() const { return m_nFlags; }
    bool HasFlags(uint16_t bits) const { return (m_nFlags & bits) == bits; }
    void SetFlags(uint16_t bits) { m_nFlags = static_cast<uint16_t>(m_nFlags | bits); }
    void ClearFlags(uint16_t bits) { m_nFlags = static_cast<uint16_t>(m_nFlags & ~bits); }
    CTaskNode* GetParent() const { return m_pParent; }
    int32_t GetChildCount() const { return m_nChildCount; }
    // The child at a list position (0 = first), or null; for callers that inspect the order.
    CTaskNode* GetChildAt(int32_t index) const;

protected:
    int32_t m_nClassCode;
    int32_t m_nId;
    int16_t m_nPriority;
    uint16_t m_nFlags;
    CTaskNode* m_pParent;
    S_TASK_LIST_NODE m_Children; // sentinel of the circular child list
    int32_t m_nChildCount;

private:
    S_TASK_LIST_NODE* FindListNode(const CTaskNode* child) const;
    void UnlinkListNode(S_TASK_LIST_NODE* node);
    // Walks the children with a walk function, resuming safely when a child leaves the list.
    void WalkChildren(int (CTaskNode::*walk)());
};

// Storage of the child-list pool (for tests that check the pool's use).
int32_t GetTaskListPoolInUse();
int32_t GetMessagePoolInUse();
int32_t GetRegistryPoolInUse();
