/*
 * Builds and tears down a playing effect in a single allocation, with the object first and its
 * container array behind it. Creation constructs the containers, then initialises each from its
 * record in the effect data; a failure on the way goes through the same Destroy that ends a
 * finished effect.
 */
#include "Client/3D_Engine/Effect/EffectObject.h"

#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <new>

namespace qel2 {

namespace {

// Object size rounded up to 16, so the array starts at a multiple of 16 from the block: 72 bytes
// would become 80.
constexpr size_t kObjectBytes = (sizeof(CEffectObject) + 15u) & ~size_t(15);

} // namespace

CEffectObject* CreateEffectObject(const CEffectData* data, CDX9TexContext* textureSet, IMemoryAllocator* allocator,
                                  CParticleBlockPool* pool, uint8_t tag)
{
    if (!data || !allocator)
        return nullptr;
    const uint32_t n = data->GetContainerCount();
    const uint64_t bytes = uint64_t(kObjectBytes) + uint64_t(n) * sizeof(CEffectContainer);
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    void* block = allocator->Alloc(static_cast<uint32_t>(bytes));
    if (!block)
        return nullptr;
    CEffectObject* object = new (block) CEffectObject();
    object->m_nContainerCount = n;
    object->m_pAllocator = allocator;
    object->m_pTextureSet = textureSet;
    if (textureSet)
        textureSet->AddRef();
    object->m_pContainers = reinterpret_cast<CEffectContainer*>(static_cast<uint8_t*>(block) + kObjectBytes);
    // All containers are constructed before any Init, because a failed Init calls Destroy, which
    // clears and destructs the whole array.
    for (uint32_t i = 0; i < n; ++i)
        new (&object->m_pContainers[i]) CEffectContainer();
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* record = data->GetData() + data->GetContainerOffset(i);
        if (!object->m_pContainers[i].Init(record, allocator, pool)) {
            object->Destroy();
            return nullptr;
        }
    }
    object->SetRefCount(1);
    object->m_nTag = tag;
    return object;
}

// The object must not be in a chain already, as its old neighbours are not updated. A null
// previous leaves it alone as a new chain.
void CEffectObject::LinkAfter(CEffectObject* previous)
{
    m_pPrev = previous;
    m_pNext = previous ? previous->m_pNext : nullptr;
    if (m_pNext)
        m_pNext->m_pPrev = this;
    if (previous)
        previous->m_pNext = this;
}

void CEffectObject::Destroy()
{
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = nullptr;
    for (uint32_t i = 0; i < m_nContainerCount; ++i)
        m_pContainers[i].Clear();
    ReleaseRef(m_pTextureSet);
    for (uint32_t i = 0; i < m_nContainerCount; ++i)
        m_pContainers[i].~CEffectContainer();
    // Copied out first, since the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CEffectObject();
    allocator->Free(this);
}

} // namespace qel2
