#pragma once
// The two cloud renderers of the sky module: the simple one draws the textured cloud dome with a
// texture cross-fade; the high-quality one first renders its cloud image into a 512 x 512 target
// and then draws the dome with it.
#include <cstdint>

#include "Client/Render/Passes/RenderTargetCache.h"
#include "Client/Render/Resources/TextureSet.h"

struct S_CLOUD_LAYER;

namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
class CDX9IndexStream;
class CDX9VertexDeclaration;
class CDX9VertexStream;
} // namespace qel2

constexpr uint32_t kSimpleCloudTextureSetId = 0x04040010u;
constexpr uint32_t kHighQualityCloudTextureSetId = 0x04040002u;

// The cloud noise's parameters, kept with each renderer.
struct S_CLOUD_NOISE {
    float fPersistence = 0.25f;
    int32_t nOctaves = 6;
    float* pFirst = nullptr;
    int32_t nCount = 0;
    int32_t anWords[4] = {};
    float* pSecond = nullptr;
    float fScale = 30.0f;
    float fBlend = 0.5f;

    // The renderer's own values, each only where the current one is valid.
    void Configure();
    void Release();
};

// The cloud colour of the shading record, dimmed by the secondary brightness while a post
// effect is on.
struct S_CLOUD_DRAW_INPUT {
    float afColour[4];
    const qel2::CCamera* pCamera;
    qel2::CDX9VertexDeclaration* pDeclaration;
};

class CCloudRenderer {
public:
    explicit CCloudRenderer(S_CLOUD_LAYER* layer) : m_pLayer(layer) {}
    virtual ~CCloudRenderer();
    CCloudRenderer(const CCloudRenderer&) = delete;
    CCloudRenderer& operator=(const CCloudRenderer&) = delete;

    virtual bool Draw(qel2::CDX9GraphicsDevice* device, const S_CLOUD_DRAW_INPUT& in) = 0;
    // Keeps the two streams (false when either is missing), sets up the noise record, then the
    // kind's programs and texture set.
    virtual bool Create(qel2::CDX9GraphicsDevice* device, qel2::CDX9VertexStream* vertices,
                        qel2::CDX9IndexStream* indices);
    virtual void SetPrePass(bool on) { (void)on; }
    virtual bool IsHighQuality() const = 0;

    const S_CLOUD_NOISE& GetNoise() const { return m_Noise; }
    float GetScrollU() const { return m_fU; }
    float GetScrollV() const { return m_fV; }

protected:
    // The layer's world matrix: scaled by its radius, moved down to its centre.
    void LayerWorld(float out[16]) const;
    bool FindHandles(int32_t slot, const char* const* names, int count, const char** out, bool pixel) const;

    qel2::CDX9VertexStream* m_pVertices = nullptr;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    S_CLOUD_LAYER* m_pLayer;
    S_CLOUD_NOISE m_Noise;
    float m_fU = 0.0f;
    float m_fV = 0.0f;
    float m_fThird = 0.0f;
    CTextureSet m_Textures;
};

class CSimpleCloudRenderer : public CCloudRenderer {
public:
    using CCloudRenderer::CCloudRenderer;
    bool Draw(qel2::CDX9GraphicsDevice* device, const S_CLOUD_DRAW_INPUT& in) override;
    bool Create(qel2::CDX9GraphicsDevice* device, qel2::CDX9VertexStream* vertices,
                qel2::CDX9IndexStream* indices) override;
    bool IsHighQuality() const override { return false; }

private:
    const char* m_ahConstants[5] = {}; // g_matL2W, g_matW2V, g_matV2C, g_vSunColor, g_vTexMove
};

class CHighQualityCloudRenderer : public CCloudRenderer {
public:
    using CCloudRenderer::CCloudRenderer;
    ~CHighQualityCloudRenderer() override;
    bool Draw(qel2::CDX9GraphicsDevice* device, const S_CLOUD_DRAW_INPUT& in) override;
    bool Create(qel2::CDX9GraphicsDevice* device, qel2::CDX9VertexStream* vertices,
                qel2::CDX9IndexStream* indices) override;
    void SetPrePass(bool on) override { m_fPreFlag = on ? 1.0f : -1.0f; }
    bool IsHighQuality() const override { return true; }
    float GetPreFlag() const { return m_fPreFlag; }

private:
    // Draws the cover into the 512 x 512 target; the targets it took stay held until the main
    // pass has drawn, drawn into or not.
    bool RenderPrePass(qel2::CDX9GraphicsDevice* device, const S_CLOUD_DRAW_INPUT& in);
    // The pre-pass targets back to their caches (nothing when none is held).
    void ReturnPrePassTargets();

    // Main pass: vertex g_matL2W, g_matW2V, g_matV2C, g_vColor, g_vTexMove; pixel
    // g_vCloudVariable, g_vAnimateSpd, g_vSunPosition.
    const char* m_ahMain[5] = {};
    const char* m_ahMainPixel[3] = {};
    // Pre-pass: vertex g_vColor, g_vTexMove; pixel g_vCloudVariable, g_vAnimateSpd.
    const char* m_ahPre[2] = {};
    const char* m_ahPrePixel[2] = {};
    qel2::CDX9VertexStream* m_pQuad = nullptr;
    S_RENDER_TARGET m_Target;
    CResourceRef m_Depth;
    float m_fPreFlag = 1.0f;
};
