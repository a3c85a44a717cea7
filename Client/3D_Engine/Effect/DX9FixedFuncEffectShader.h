#pragma once
// The engine's own effect shader: draws effect batches with the Direct3D 9 fixed-function
// pipeline. Begin sets the camera transforms and fog for one buffer, BeginState sets up the
// texture stages of one shader state (0-4; later states are skipped), and the batches are drawn
// plainly or under one of two stencil schemes.
#include "Client/3D_Engine/Effect/EffectShader.h"

#include <cstdint>

namespace qel2 {

class CDX9FixedFuncEffectShader : public IEffectShader {
public:
    bool Begin(CEffectRenderer* renderer, const S_CAMERA& camera, const S_EFFECT_FOG& fog, uint32_t stencilMask,
               uint32_t extra) override;
    void End(CEffectRenderer* renderer) override;
    void BeginState(CEffectRenderer* renderer, uint32_t shaderState) override;
    void EndState(CEffectRenderer* renderer) override;
    // The renderer owns this shader; nothing is counted.
    int32_t AddRef() override { return 0; }
    int32_t Release() override { return 0; }

    uint32_t GetSamplerStage() const { return m_nSamplerStage; }
    uint32_t GetFogColor() const { return m_nFogColor; }
    uint32_t GetStencilMask() const { return m_nStencilMask; }
    uint32_t GetStencilReference() const { return m_nStencilReference; }

    // The fog density of a start and end distance: ln(0.05) / (end - start), or the largest
    // float when end is not beyond start. Negative, as the fixed-function fog has always used it.
    static float FogDensity(float start, float end);
    // The next mode-1 stencil reference after r under mask k: counts up by the mask's lowest
    // bit and wraps from k to its lowest bit, never 0.
    static uint32_t NextStencilReference(uint32_t r, uint32_t k);

protected:
    // Shared with the programmable effect shader, which binds and draws batches the same way.
    void DrawPlain(CEffectRenderer* renderer, const S_EFFECT_BATCH& batch);
    void DrawStencil(CEffectRenderer* renderer, const S_EFFECT_BATCH& batch);
    void DrawNothing(CEffectRenderer*, const S_EFFECT_BATCH&) {}
    // Binds the batch's texture and blend word; false when the batch cannot be drawn.
    bool BindBatch(CEffectRenderer* renderer, const S_EFFECT_BATCH& batch);
    // Clip-space batches draw with identity view and projection and a four-float position.
    void SetClipSpace(CEffectRenderer* renderer, bool clipSpace);

    uint32_t m_nSamplerStage = 0;
    uint32_t m_nFogColor = 0;
    uint32_t m_nStencilMask = 0;
    uint32_t m_nStencilReference = 0;
    const S_CAMERA* m_pCamera = nullptr;
    bool m_bClipSpace = false;
};

} // namespace qel2
