/*
 * Feeds the tree nodes of the actor maps from one static pool and searches a map by something
 * other than the id.
 */
#include "Client/GameState/ActorMap.h"

#include "Client/Actor/Actor.h"

namespace {
// Static storage without a destructor: maps destroyed at exit may still give nodes back.
CFixedPool<kActorPoolSlot, kActorPoolNodes> s_NodePool;
} // namespace

void* AllocActorNode()
{
    return s_NodePool.Alloc();
}

void FreeActorNode(void* node)
{
    s_NodePool.Free(node);
}

int32_t ActorNodesInUse()
{
    return s_NodePool.InUse();
}

CActor* CActorMap::FindIf(int32_t (*predicate)(CActor*, const void*), const void* user) const
{
    // The predicate must not erase the entry it is given, or the loop's iterator becomes invalid.
    for (const auto& entry : m_Tree) {
        if (predicate(entry.second, user))
            return entry.second;
    }
    return nullptr;
}

CActor* CActorMap::FindByName(const wchar_t* name) const
{
    // A lambda without captures converts to the plain function pointer; the name travels through
    // user.
    return FindIf([](CActor* actor, const void* text) -> int32_t {
        return actor->HasName(static_cast<const wchar_t*>(text)) ? 1 : 0;
    }, name);
}

