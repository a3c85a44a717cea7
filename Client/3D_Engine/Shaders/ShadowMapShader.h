#pragma once
// A material shader that draws shadow casters into the map of the current shadow mapper. Its
// constant set says whether alpha testing needs textures (word 0) and the map's format kind
// (word 1); its texture stages follow the casters' alpha layers only.
#include "Client/3D_Engine/Shaders/Shader.h"

namespace qel2 {

class ISceneShadowMapper;

class CShadowMapShader : public CShader {
public:
    CShadowMapShader();

    void Destroy() override;
    // Holds the mapper; the creator gives the mapper's parameter block as the extra block.
    void SetShadowMapper(ISceneShadowMapper* mapper);
    ISceneShadowMapper* GetShadowMapper() const { return m_pMapper; }

    bool Begin() override;
    uint32_t GetPassCount() override;
    void Commit() override;
    bool IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested) override;

protected:
    int32_t MapShadowStages() override;

private:
    ISceneShadowMapper* m_pMapper = nullptr;
};

} // namespace qel2
