#pragma once
// The ordered map from actor id (compared unsigned) to actor that the game state keeps, and its
// two listed-actor maps: a balanced search tree whose nodes come from one shared pool of 4000
// nodes (beyond that from the heap). The map owns nothing; deleting an actor is the caller's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>

#include "Client/Base/FixedPool.h"

class CActor;

// The shared node pool of every map of actors: 4000 nodes, then the heap.
constexpr int32_t kActorPoolNodes = 4000;
constexpr size_t kActorPoolSlot = 48;   // a tree node of (id, actor) on either width
void* AllocActorNode();
void FreeActorNode(void* node);
int32_t ActorNodesInUse();

template <class T>
class CActorNodeAllocator {
public:
    using value_type = T;

    CActorNodeAllocator() = default;
    template <class U>
    CActorNodeAllocator(const CActorNodeAllocator<U>&)
    {
    }

    T* allocate(size_t n)
    {
        const bool pooled = n == 1 && sizeof(T) <= kActorPoolSlot;
        void* p = pooled ? AllocActorNode() : ::operator new(n * sizeof(T), std::nothrow);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1 && sizeof(T) <= kActorPoolSlot)
            FreeActorNode(p);
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const CActorNodeAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const CActorNodeAllocator<U>&) const
    {
        return false;
    }
};

class CActorMap {
public:
    using Tree = std::map<uint32_t, CActor*, std::less<uint32_t>, CActorNodeAllocator<std::pair<const uint32_t, CActor*>>>;

    // Inserting a key already present replaces its value.
    void Insert(uint32_t id, CActor* actor)
    {
        m_Tree[id] = actor;
        m_aRecent[Slot(id)] = {id, actor};
    }
    CActor* Find(uint32_t id) const
    {
        S_RECENT& recent = m_aRecent[Slot(id)];
        if (recent.pActor && recent.nId == id)
            return recent.pActor;
        auto it = m_Tree.find(id);
        if (it == m_Tree.end())
            return nullptr;
        recent = {id, it->second};
        return it->second;
    }
    bool Erase(uint32_t id)
    {
        Forget(id);
        return m_Tree.erase(id) != 0;
    }
    void Clear()
    {
        m_Tree.clear();
        for (S_RECENT& recent : m_aRecent)
            recent = {};
    }
    size_t GetCount() const { return m_Tree.size(); }
    bool IsEmpty() const { return m_Tree.empty(); }

    // The first actor, in ascending id order, for which the predicate answers non-zero.
    CActor* FindIf(int32_t (*predicate)(CActor*, const void*), const void* user) const;
    // FindIf with the actor's name.
    CActor* FindByName(const wchar_t* name) const;

    Tree::iterator begin() { return m_Tree.begin(); }
    Tree::iterator end() { return m_Tree.end(); }
    Tree::const_iterator begin() const { return m_Tree.begin(); }
    Tree::const_iterator end() const { return m_Tree.end(); }
    Tree::iterator Erase(Tree::iterator it)
    {
        Forget(it->first);
        return m_Tree.erase(it);
    }

private:
    // The actors found last, one per slot of their id, in front of the tree: a received stream
    // names the same few dozen actors record after record. Insert and both erasures keep it in
    // step; values are changed through Insert only.
    struct S_RECENT {
        uint32_t nId = 0;
        CActor* pActor = nullptr;   // null: the slot holds nothing
    };
    static constexpr size_t kRecentSlots = 64;
    static size_t Slot(uint32_t id) { return (id ^ (id >> 6) ^ (id >> 12) ^ (id >> 23)) & (kRecentSlots - 1); }
    void Forget(uint32_t id)
    {
        S_RECENT& recent = m_aRecent[Slot(id)];
        if (recent.nId == id)
            recent = {};
    }

    Tree m_Tree;
    mutable S_RECENT m_aRecent[kRecentSlots];
};
