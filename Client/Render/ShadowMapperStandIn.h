#pragma once
// The shadow mapper the shader table owns until the engine's mapper exists: it holds the one-row
// "sbias" parameter block that receivers and the shadow caster share, and opens no shadow-map
// pass, so no shadows are drawn.
#include "Client/3D_Engine/SceneServices.h"

#include <cstdint>

struct S_PARAM_BLOCK_DESC;

namespace qel2 {
class IMemoryAllocator;
} // namespace qel2

// The one-row set "sbias" (pixel stage, four floats).
const S_PARAM_BLOCK_DESC* GetShadowBiasRows();

class CShadowMapperStandIn : public qel2::ISceneShadowMapper {
public:
    // Count 1; null when the allocator has no room for the object or its block.
    static CShadowMapperStandIn* Create(qel2::IMemoryAllocator* allocator);

    int32_t AddRef() override { return ++m_nRefCount; }
    int32_t Release() override;
    bool BeginShadowMapPass(qel2::CDX9GraphicsDevice* device, int32_t argument) override;
    void EndShadowMapPass(qel2::CDX9GraphicsDevice* device) override { (void)device; }
    void SetShaderParams(qel2::CShader* shader) override { (void)shader; }
    qel2::S_DX9_TEX_ENTRY* GetMapTexEntry() const override { return nullptr; }
    qel2::S_DX9_TEX_ENTRY* GetSecondTexEntry() const override { return nullptr; }
    int32_t GetFormatKind() const override { return 5; }
    CParamBlock* GetParamBlock() const override { return m_pBlock; }

private:
    CShadowMapperStandIn() = default;
    ~CShadowMapperStandIn() override;

    qel2::IMemoryAllocator* m_pAllocator = nullptr;
    CParamBlock* m_pBlock = nullptr;
    int32_t m_nRefCount = 1;
};
