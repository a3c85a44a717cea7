/*
 * Provides a shadow mapper that draws nothing but still owns a real parameter block, so
 * GetParamBlock has one to hand out. Create builds the object in memory from the caller's
 * allocator, and the last Release gives that memory back to the same allocator.
 */
#include "Client/Render/ShadowMapperStandIn.h"

#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/ParamBlock.h"
#include "Shared/StandIn.h"

#include <new>

namespace {

const S_PARAM_ROW_DESC kShadowBiasRow[] = {{"sbias", 2, PARAM_FLOAT4, 0}};
const S_PARAM_BLOCK_DESC kShadowBiasDesc = {nullptr, 0, 1, kShadowBiasRow};

} // namespace

const S_PARAM_BLOCK_DESC* GetShadowBiasRows() { return &kShadowBiasDesc; }

CShadowMapperStandIn* CShadowMapperStandIn::Create(qel2::IMemoryAllocator* allocator)
{
    CALYXO_STAND_IN("shadow mapper: holds the shadow-bias block but renders no shadow map");
    if (!allocator)
        return nullptr;
    void* memory = allocator->AllocZeroed(sizeof(CShadowMapperStandIn));
    if (!memory)
        return nullptr;
    CShadowMapperStandIn* mapper = new (memory) CShadowMapperStandIn();
    mapper->m_pAllocator = allocator;
    mapper->m_pBlock = CParamBlock::Create(allocator, &kShadowBiasDesc);
    // The count is 1 here, so Release destroys the half-built object at once; the destructor
    // therefore has to accept a null block.
    if (!mapper->m_pBlock) {
        mapper->Release();
        return nullptr;
    }
    return mapper;
}

CShadowMapperStandIn::~CShadowMapperStandIn()
{
    if (m_pBlock)
        m_pBlock->Release();
}

int32_t CShadowMapperStandIn::Release()
{
    const int32_t n = --m_nRefCount;
    if (n == 0) {
        // The allocator is copied out first because the destructor ends the life of the member
        // that holds it.
        qel2::IMemoryAllocator* allocator = m_pAllocator;
        this->~CShadowMapperStandIn();
        allocator->Free(this);
    }
    return n;
}

bool CShadowMapperStandIn::BeginShadowMapPass(qel2::CDX9GraphicsDevice* device, int32_t argument)
{
    (void)device, (void)argument;
    return false;
}
