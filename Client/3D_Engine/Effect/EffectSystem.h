#pragma once
// The effect engine's root: one block holding the system, the effect-data pool (B) and the
// effect-object pool (A); the particle block pool beside it; the renderer; the camera callers
// hand to effect containers; and the display list being filled this frame.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Effect/EffectRenderer.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Resource.h"

#include <cstdint>

namespace qel2 {

class CDX9EffectDisplayList;
class CDX9GraphicsDevice;
class CParticleBlockPool;
class CSceneContext;
class IEffectShader;
struct S_BUDDY_BLOCK;
struct S_FOG;

struct S_EFFECT_SYSTEM_PARAMS {
    uint32_t nBucketCount;       // depth buckets of every display list
    uint32_t nPoolASize;         // effect objects and display lists
    uint32_t nPoolBSize;         // loaded effect files
    uint32_t nParticlePoolSize;  // particle blocks; 0 = none
};

class CEffectSystem : public CResource {
public:
    // Frees the particle pool, releases the renderer, gives up both pools and the block, then
    // drops the shared effect lock reference creation took.
    void Destroy() override;

    // A display list on this system: capacity items, buffer count buffers; allocator null =
    // pool A; vertex capacity 0 = 4 x capacity.
    CDX9EffectDisplayList* CreateDisplayList(uint32_t capacity, uint32_t bufferCount, IEffectShader* shader,
                                             IMemoryAllocator* allocator, uint32_t vertexCapacity);
    // Begins the list for one End and makes it the current list; false for a missing list or
    // camera or when the list cannot begin.
    bool BeginDisplayList(CDX9EffectDisplayList* list, const S_CAMERA* camera, const S_FOG* fog,
                          CSceneContext* context);
    // Ends the current list with the system's renderer and lets it go; false without one.
    bool EndDisplayList();
    // Draws the list's built buffer through its shader with a stencil mask.
    bool DrawDisplayList(CDX9EffectDisplayList* list, uint32_t stencilMask);

    CDX9GraphicsDevice* GetDevice() const { return m_pDevice; }
    CSafeMemoryAllocator& GetPoolA() { return m_PoolA; }
    CSafeMemoryAllocator& GetPoolB() { return m_PoolB; }
    CParticleBlockPool* GetParticlePool() const;
    CEffectRenderer& GetRenderer() { return m_Renderer; }
    CCamera& GetCamera() { return m_Camera; }
    uint32_t GetBucketCount() const { return m_nBucketCount; }
    CDX9EffectDisplayList* GetCurrentList() const { return m_pCurrentList; }

private:
    friend CEffectSystem* CreateEffectSystem(CDX9GraphicsDevice*, const S_EFFECT_SYSTEM_PARAMS*, IMemoryAllocator*);
    CEffectSystem() = default;
    ~CEffectSystem() override = default;
    // Everything creation made, in reverse; the block goes back to the allocator.
    void Teardown();

    IMemoryAllocator* m_pAllocator = nullptr;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    CDX9EffectDisplayList* m_pCurrentList = nullptr;
    S_BUDDY_BLOCK* m_pParticlePool = nullptr;
    uint32_t m_nBucketCount = 0;
    bool m_bHoldsLock = false;
    CSafeMemoryAllocator m_PoolA;
    CSafeMemoryAllocator m_PoolB;
    CEffectRenderer m_Renderer;
    CCamera m_Camera;
};

// The one effect system, from the allocator (null: the device's pool). Null when the device or
// parameters are missing, the block cannot be allocated, the renderer cannot make its device
// objects or the particle pool cannot be allocated; nothing is left behind then.
CEffectSystem* CreateEffectSystem(CDX9GraphicsDevice* device, const S_EFFECT_SYSTEM_PARAMS* params,
                                  IMemoryAllocator* allocator);

} // namespace qel2
