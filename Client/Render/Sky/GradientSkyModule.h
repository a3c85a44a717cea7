#pragma once
// The sky module (render module type 0): the gradient dome with its weather cross-fade, the
// stars, the sun glow, the moon and the cloud layer, all prepared by the environment task. Two
// variants: with shader model 2 programs (shader slots 0 and 4) or fixed (slots 1 and 5).
#include <cstdint>
#include <memory>

#include "Client/Render/Sky/CloudRenderers.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Sky/StarField.h"
#include "Client/Render/Resources/TextureSet.h"

class CEnvironmentTask;

namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
class CDX9IndexStream;
class CDX9Texture;
class CDX9VertexDeclaration;
class CDX9VertexStream;
} // namespace qel2

constexpr uint32_t kMoonTextureSetId = 0x04040005u;
// The user option byte of the cloud quality (1: high quality), the one the option page of the
// scene render task's first module writes.
constexpr int kCloudQualityOptionByte = 177;

// The glow texture's 128 texels: white fading out, a gap, then a dark rim growing in.
void BuildGlowTexels(uint32_t out[128]);
// (skyTime x 0.75 + 0.015625, 0, 0, 0): the middle of the gradient row of the hour.
void ScaleFactorVector(float skyTime, float out[4]);

// One draw of the dome: which gradient texture and the weight its colour is drawn with.
struct S_DOME_DRAW {
    bool bNext;    // the transition's target gradient
    float fWeight;
};
// The dome's draws: the drawn gradient alone outside a transition; during one at progress p the
// old gradient keeps full weight for the first half while the new one comes in, and the other
// way round in the second half. Returns the number of draws (1 or 2).
int PlanDomeDraws(bool transition, float p, S_DOME_DRAW out[2]);

class CGradientSkyModule : public CSkyModule {
public:
    CGradientSkyModule(bool shaderVariant, CEnvironmentTask& environment);
    ~CGradientSkyModule() override;

    bool Create() override;
    void Draw(int32_t cameraSlot) override { DrawSky(cameraSlot); }
    void DrawMoon(int32_t cameraSlot) override { DrawMoonAndClouds(cameraSlot); }
    int DrawSunGlow(int32_t cameraSlot, int32_t writeColour) override;
    int ApplyCloudQuality(int32_t highQuality) override;

    int DrawSky(int32_t cameraSlot);
    int DrawMoonAndClouds(int32_t cameraSlot);
    bool CreateClouds();

    bool IsShaderVariant() const { return m_bShaderVariant; }
    CCloudRenderer* GetCloudRenderer() const { return m_pClouds.get(); }
    CStarField* GetStarField() const { return m_pStars.get(); }

private:
    struct S_FAR_PLANE;
    qel2::CCamera* BeginCamera(int32_t cameraSlot, float& savedFar) const;
    void EndCamera(qel2::CCamera* camera, float savedFar) const;
    void DrawDome(qel2::CDX9GraphicsDevice* device, qel2::CCamera* camera);

    bool m_bShaderVariant;
    CEnvironmentTask& m_Environment;
    qel2::CDX9VertexStream* m_pDomeVertices = nullptr;
    qel2::CDX9IndexStream* m_pDomeIndices = nullptr;
    qel2::CDX9VertexStream* m_pMoonVertices = nullptr;
    qel2::CDX9VertexDeclaration* m_pDeclaration = nullptr;
    qel2::CDX9Texture* m_pGlowTexture = nullptr;
    CTextureSet m_MoonTextures;
    std::unique_ptr<CCloudRenderer> m_pClouds;
    std::unique_ptr<CStarField> m_pStars;
    const char* m_ahDome[5] = {}; // g_matW2V, g_matV2C, g_vScaleFactor, g_vTexMove, g_vColor
    const char* m_ahGlow[5] = {}; // g_matL2W, g_matW2V, g_matV2C, g_vSunColor, g_vTexMove
    qel2::CDX9VertexStream* m_pCloudVertices = nullptr;
    qel2::CDX9IndexStream* m_pCloudIndices = nullptr;
};

CRenderModule* CreateSkyModuleShader2();
CRenderModule* CreateSkyModuleFixed();
