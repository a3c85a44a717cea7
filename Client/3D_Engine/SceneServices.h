#pragma once
// What the scene uses of the shader state manager, the material shaders and the shadow mapper.
// Those classes implement these interfaces; the state manager installs itself as the scene's one
// state manager while it exists.
#include <cstdint>

#include "Client/3D_Engine/SceneRecords.h"

namespace qel2 {

class CDX9GraphicsDevice;
struct S_DX9_TEX_ENTRY;

class ISceneStateManager {
public:
    virtual ~ISceneStateManager() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Sets both force-refresh flags: the next commit sends everything again.
    virtual void ForceRefresh() = 0;
    // Rebinds the light tables from a light set; the set is followed by the scene's fog record
    // and camera pointer, which the manager may read too.
    virtual void SetLightSet(const S_LIGHT_SET* set) = 0;
    // Uses `count` lights of one kind starting at `start` of the current set.
    virtual void SetLightCount(int kind, int32_t start, int32_t count) = 0;
    // Row 0 of the lighting table.
    virtual void SetAmbientColor(const S_VECTOR4& color) = 0;
    virtual void SetLightsChanged() = 0;
};

// The installed state manager, or null before the device and its state manager exist.
ISceneStateManager* GetSceneStateManager();
void InstallSceneStateManager(ISceneStateManager* manager);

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
