/*
 * Creates an effect system inside one zeroed allocation that also holds its two memory pools, and
 * takes it down again. A frame passes through it in order: BeginDisplayList makes a list current
 * and holds a reference, EndDisplayList has the renderer finish it, and DrawDisplayList draws a
 * list through the same renderer.
 */
#include "Client/3D_Engine/Effect/EffectSystem.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"

#include <new>

namespace qel2 {

namespace {

// Rounds up to a multiple of 16: 0 stays 0, 17 becomes 32. The 64-bit type keeps sizes near 4 GB
// from wrapping to 0.
uint64_t Round16(uint64_t n)
{
    return (n + 15u) & ~uint64_t(15);
}

constexpr uint64_t kObjectBytes = (sizeof(CEffectSystem) + 15u) & ~uint64_t(15);

} // namespace

CEffectSystem* CreateEffectSystem(CDX9GraphicsDevice* device, const S_EFFECT_SYSTEM_PARAMS* params,
                                  IMemoryAllocator* allocator)
{
    if (!device || !params)
        return nullptr;
    if (!allocator)
        allocator = &device->GetPool();
    const uint64_t sizeB = Round16(params->nPoolBSize);
    const uint64_t sizeA = Round16(params->nPoolASize);
    const uint64_t bytes = kObjectBytes + sizeB + sizeA;
    // The allocator takes a 32-bit size, so a larger sum must be refused before the cast shortens
    // it.
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    void* block = allocator->AllocZeroed(static_cast<uint32_t>(bytes));
    if (!block)
        return nullptr;
    CEffectSystem* system = new (block) CEffectSystem();
    system->SetRefCount(1);
    // Must be set before the first failure path, because Teardown frees the block through it.
    system->m_pAllocator = allocator;
    // The block holds the object, then region B, then region A. Pool sizes 100 and 40 for B and A
    // take 112 and 48 bytes.
    uint8_t* regionB = static_cast<uint8_t*>(block) + kObjectBytes;
    if (params->nPoolBSize > 0)
        system->m_PoolB.Init(regionB, static_cast<uint32_t>(sizeB), 4, 4, 16);
    if (params->nPoolASize > 0)
        system->m_PoolA.Init(regionB + sizeB, static_cast<uint32_t>(sizeA), 4, 4, 16);
    system->m_nBucketCount = params->nBucketCount;
    system->m_pDevice = device;
    if (!system->m_Renderer.Init(device)) {
        // Failures here use Teardown and not Destroy, as the random lock has not been taken yet.
        system->Teardown();
        return nullptr;
    }
    if (params->nParticlePoolSize > 0) {
        system->m_pParticlePool = CreateParticlePool(allocator, params->nParticlePoolSize);
        if (!system->m_pParticlePool) {
            system->Teardown();
            return nullptr;
        }
    }
    // Only a system that exists holds the shared lock of the effect random draws. Without an
    // engine system the draws run unlocked, as on a single thread.
    system->m_bHoldsLock = AcquireEffectRandomLock();
    return system;
}

void CEffectSystem::Teardown()
{
    if (m_pParticlePool)
        DestroyParticlePool(m_pParticlePool);
    m_pParticlePool = nullptr;
    m_Renderer.Release();
    m_PoolA.Reset();
    m_PoolB.Reset();
    // Copied to a local because the destructor ends the life of the members. The object was built
    // by placement new, so it is destroyed by hand and its block freed last.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CEffectSystem();
    allocator->Free(this);
}

void CEffectSystem::Destroy()
{
    // The list may live in m_PoolA, so its reference goes before the pools are reset.
    ReleaseRef(m_pCurrentList);
    // Read now, because Teardown frees this object.
    const bool held = m_bHoldsLock;
    Teardown();
    if (held)
        ReleaseEffectRandomLock();
}

CParticleBlockPool* CEffectSystem::GetParticlePool() const
{
    return ToParticlePoolHandle(m_pParticlePool);
}

CDX9EffectDisplayList* CEffectSystem::CreateDisplayList(uint32_t capacity, uint32_t bufferCount,
                                                        IEffectShader* shader, IMemoryAllocator* allocator,
                                                        uint32_t vertexCapacity)
{
    // Lists made without an allocator live in the system's own block and must not outlive it.
    if (!allocator)
        allocator = &m_PoolA;
    if (vertexCapacity == 0) {
        // The default is four vertices per item, so 1000 items get 4000; the test keeps the
        // product within 32 bits.
        if (uint64_t(capacity) * 4 > 0xFFFFFFFFu)
            return nullptr;
        vertexCapacity = capacity * 4;
    }
    return CreateEffectDisplayList(this, m_pDevice, capacity, vertexCapacity, bufferCount, shader, allocator);
}

bool CEffectSystem::BeginDisplayList(CDX9EffectDisplayList* list, const S_CAMERA* camera, const S_FOG* fog,
                                     CSceneContext* context)
{
    if (!list || !camera)
        return false;
    if (!list->Begin(1, *camera, fog, context))
        return false;
    // Taking the new reference before dropping the old keeps the list alive when it is already the
    // current one. A failed Begin leaves the current list as it was.
    list->AddRef();
    ReleaseRef(m_pCurrentList);
    m_pCurrentList = list;
    return true;
}

bool CEffectSystem::EndDisplayList()
{
    if (!m_pCurrentList)
        return false;
    const bool ok = m_pCurrentList->End(&m_Renderer);
    // The reference is dropped even when End fails, so the result is kept first.
    ReleaseRef(m_pCurrentList);
    return ok;
}

bool CEffectSystem::DrawDisplayList(CDX9EffectDisplayList* list, uint32_t stencilMask)
{
    return list && list->Draw(&m_Renderer, stencilMask);
}

} // namespace qel2
