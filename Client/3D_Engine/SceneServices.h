#pragma once
// What the scene uses of the material shaders and the shadow mapper; those classes implement
// these interfaces. The shader state manager the scene calls directly.
#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;
struct S_DX9_TEX_ENTRY;

// A material shader as a pass of the scene sees it.
class IPassShader {
public:
    virtual ~IPassShader() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Ends the open pass.
    virtual void EndPass() = 0;
    // Lets the shader swap a model texture for one of its own.
    virtual void RemapTexture(S_DX9_TEX_ENTRY* texture) = 0;
};

// A shadow mapper as the scene's shadow pass drives it.
class ISceneShadowMapper {
public:
    virtual ~ISceneShadowMapper() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Opens the mapper's shadow-map pass; false when it cannot.
    virtual bool BeginShadowMapPass(CDX9GraphicsDevice* device, int32_t argument) = 0;
    virtual void EndShadowMapPass(CDX9GraphicsDevice* device) = 0;

    // Open passes on this mapper.
    int32_t m_nPassCount = 0;
    // Where the engine records the mapper in use; null when nothing records it.
    ISceneShadowMapper** m_ppCurrentMapper = nullptr;
};

}  // namespace qel2
