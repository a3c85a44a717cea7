#pragma once
// A material shader for devices without pixel programs: its vertex programs run as usual, the
// texture layers are combined by fixed-function texture stages, and fog is fixed-function fog.
#include "Client/3D_Engine/Shaders/Shader.h"

namespace qel2 {

class CDX9FixedPixelFuncShader : public CShader {
public:
    CDX9FixedPixelFuncShader() = default;

    bool SelectParamSet4(const S_SHADER_STAGE_SET& key) override;
    bool ApplyParamSet4(int32_t index) override;
    bool Begin() override;
    void Commit() override;
    bool OnCreate() override;

    uint32_t GetMaxTextures() const { return m_nMaxTextures; }
    uint32_t GetMaxBlendStages() const { return m_nMaxBlendStages; }
    bool HasMultiplyAdd() const { return m_bMultiplyAdd != 0; }
    // Caps as the device reports them are read by OnCreate; tests narrow them afterwards.
    void LimitCaps(uint32_t maxTextures, uint32_t maxBlendStages, bool multiplyAdd)
    {
        m_nMaxTextures = maxTextures;
        m_nMaxBlendStages = maxBlendStages;
        m_bMultiplyAdd = multiplyAdd ? 1 : 0;
    }

private:
    void FitStageSet();
    void ProgramTextureStages();
    void SetFixedFog();

    uint32_t m_nMaxTextures = 8;
    uint32_t m_nMaxBlendStages = 8;
    uint8_t m_bMultiplyAdd = 1;
};

} // namespace qel2
