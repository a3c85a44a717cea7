#pragma once
// A playing effect: one allocation holding the object and one container per container record
// of its effect data. The object keeps the effect's texture set, whose pointer tags every item
// it registers with a display list.
#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Resource.h"

#include <cstdint>

namespace qel2 {

class CDX9TexContext;
class CEffectData;
class CParticleBlockPool;
class IMemoryAllocator;

class CEffectObject : public CResource {
public:
    // Unlinks the object, deletes its elements, drops the texture set and returns the memory.
    void Destroy() override;

    uint32_t GetContainerCount() const { return m_nContainerCount; }
    // Null past the count.
    CEffectContainer* GetContainer(uint32_t i) { return i < m_nContainerCount ? &m_pContainers[i] : nullptr; }
    CDX9TexContext* GetTextureSet() const { return m_pTextureSet; }
    uint8_t GetTag() const { return m_nTag; }
    IMemoryAllocator* GetAllocator() const { return m_pAllocator; }

    // Holders may chain objects; Destroy takes the object out of its chain.
    CEffectObject* GetPrev() const { return m_pPrev; }
    CEffectObject* GetNext() const { return m_pNext; }
    void LinkAfter(CEffectObject* previous);

private:
    friend CEffectObject* CreateEffectObject(const CEffectData*, CDX9TexContext*, IMemoryAllocator*,
                                             CParticleBlockPool*, uint8_t);
    CEffectObject() = default;
    ~CEffectObject() override = default;

    CEffectObject* m_pPrev = nullptr;
    CEffectObject* m_pNext = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    CDX9TexContext* m_pTextureSet = nullptr;
    uint32_t m_nContainerCount = 0;
    uint8_t m_nTag = 0;
    CEffectContainer* m_pContainers = nullptr;  // follow the object in its allocation
};

// Builds an effect object from loaded effect data; null (with nothing left allocated) when the
// data or allocator is missing, memory runs out or an element cannot be made.
CEffectObject* CreateEffectObject(const CEffectData* data, CDX9TexContext* textureSet, IMemoryAllocator* allocator,
                                  CParticleBlockPool* pool, uint8_t tag);

} // namespace qel2
