#pragma once
// What the scene uses of the material shaders and the shadow mapper; those classes implement
// these interfaces. The shader state manager the scene calls directly.
#include <cstdint>

class CParamBlock;

namespace qel2 {

class CDX9GraphicsDevice;
class CShader;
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

// The shadow mapper as the engine sees it: the scene's shadow pass drives it, shadow-map
// shaders draw casters into its map, and receiving shaders take its parameters and textures.
class ISceneShadowMapper {
public:
    virtual ~ISceneShadowMapper() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Opens the mapper's shadow-map pass; false when it cannot.
    virtual bool BeginShadowMapPass(CDX9GraphicsDevice* device, int32_t argument) = 0;
    virtual void EndShadowMapPass(CDX9GraphicsDevice* device) = 0;
    // Writes what a receiving shader needs to look the map up (matrices, texel sizes, offsets).
    virtual void SetShaderParams(CShader* shader) = 0;
    // Texture entry of the current map, bound to a receiver's shadow stage; null without one.
    virtual S_DX9_TEX_ENTRY* GetMapTexEntry() const = 0;
    // Own texture entry of the optional second shadow texture; null without one.
    virtual S_DX9_TEX_ENTRY* GetSecondTexEntry() const = 0;
    // Format kind of the map; 5 leaves a shadow-map shader's constant set as it is.
    virtual int32_t GetFormatKind() const = 0;
    // The mapper's parameter block, or null.
    virtual CParamBlock* GetParamBlock() const = 0;

    // The mapper the engine draws shadows with now (read through any mapper), or null.
    ISceneShadowMapper* GetCurrentMapper() const { return m_ppCurrentMapper ? *m_ppCurrentMapper : nullptr; }

    // Open passes on this mapper.
    int32_t m_nPassCount = 0;
    // Where the engine records the mapper in use; null when nothing records it.
    ISceneShadowMapper** m_ppCurrentMapper = nullptr;
};

}  // namespace qel2
