/*
 * Draws the sky around a camera: gradient dome, stars, sun glow, moon and clouds, with their state
 * read from the environment task. Create builds the device objects and may be called again to
 * rebuild the mesh streams; the draw calls test for what they need and skip a part whose resources
 * are missing. Each public draw widens the camera's far plane with BeginCamera and gives it back
 * with EndCamera, and the device returns to default states afterwards. The shader variant flag
 * selects the shader slots, the place of the stars in the order and whether high-quality clouds
 * are possible at creation.
 */
#include "Client/Render/Sky/GradientSkyModule.h"

#include <cmath>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/StartupSwitches.h"

namespace {

constexpr uint32_t kTriangleStrip = 4;
constexpr uint32_t kGlowBlendMode = 0x04110400u;

const CShaderPair* PairOf(int32_t slot)
{
    const S_SHADER_SLOT* s = g_GraphicsTask.GetShaderTable().GetSlot(slot);
    return s && s->pPair && s->pPair->pVertex ? s->pPair : nullptr;
}

// Writes all five entries even without a program pair, so handles from an earlier Create cannot
// survive a failed lookup.
bool FindVertexHandles(int32_t slot, const char* const names[5], const char* out[5])
{
    const CShaderPair* pair = PairOf(slot);
    bool all = pair != nullptr;
    for (int i = 0; i < 5; ++i) {
        out[i] = pair ? pair->pVertex->GetConstantByName(names[i]) : nullptr;
        all = all && out[i];
    }
    return all;
}

// Create carries on after a failed lookup, so the draw methods repeat this test before they use
// the handles.
bool AllSet(const char* const handles[5])
{
    for (int i = 0; i < 5; ++i)
        if (!handles[i])
            return false;
    return true;
}

void ModulateStage0(qel2::CDX9GraphicsDevice* device)
{
    qel2::CDX9SentStates* d3d = &device->GetSentStates();
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// A null texture empties the stage instead of leaving the previous one bound.
void BindTexture(qel2::CDX9GraphicsDevice* device, uint32_t stage, qel2::CDX9Texture* texture)
{
    device->SetTexContext(stage, texture ? &texture->GetEntry() : nullptr);
}

// Default states, and no programs left bound for the passes that draw without them.
void RestoreStates(qel2::CDX9GraphicsDevice* device)
{
    device->SetDefaultRenderStates();
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
}

// Takes the pointer by reference and clears it, so Create can release and rebuild a member, and a
// failed rebuild leaves null rather than a stale pointer.
template <typename T> void ReleaseObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

// Fills a column of 128 texels in four runs: 1 white, 39 white with falling alpha, 10 empty and 78
// black with rising alpha.
void BuildGlowTexels(uint32_t out[128])
{
    out[0] = 0xFFFFFFFFu;
    float fade = 1.0f;
    // Alpha shrinks by a fifth per texel: 255, 204, 163, 130 and so on. It truncates to 0 from k =
    // 25, which is texel 26.
    for (int k = 0; k <= 38; ++k) {
        out[1 + k] = static_cast<uint32_t>(fade * 255.0f) << 24 | 0xFFFFFFu;
        fade *= 0.8f;
    }
    for (int i = 40; i < 50; ++i)
        out[i] = 0;
    // Black with alpha growing from 0 at texel 50 to 177 at texel 127, since 77 / 87 * 200 is
    // about 177.01.
    for (int k = 0; k <= 77; ++k)
        out[50 + k] = static_cast<uint32_t>(static_cast<float>(k) / 87.0f * 200.0f) << 24;
}

// Maps the sky time to a texture offset: 0 gives 0.015625, 0.5 gives 0.390625 and 1 gives
// 0.765625. DrawDome uploads it as g_vTexMove, not as g_vScaleFactor.
void ScaleFactorVector(float skyTime, float out[4])
{
    out[0] = skyTime * 0.75f + 0.015625f;
    out[1] = out[2] = out[3] = 0.0f;
}

// Returns how many entries of out are filled; without a transition out[1] is left unwritten. The
// progress p is not clamped, so it is expected to lie between 0 and 1.
int PlanDomeDraws(bool transition, float p, S_DOME_DRAW out[2])
{
    if (!transition) {
        out[0] = {false, 1.0f};
        return 1;
    }
    // The next gradient rises to full weight in the first half, then the current one falls away.
    // At p = 0.25 the weights are 1 and 0.5, at 0.75 they are 0.5 and 1, and at 0.5 both are 1, so
    // the halves join without a jump.
    if (2.0f * p > 1.0f) {
        out[0] = {false, 2.0f - 2.0f * p};
        out[1] = {true, 1.0f};
    } else {
        out[0] = {false, 1.0f};
        out[1] = {true, 2.0f * p};
    }
    return 2;
}

// The environment is kept by reference and must outlive the module.
CGradientSkyModule::CGradientSkyModule(bool shaderVariant, CEnvironmentTask& environment)
    : m_bShaderVariant(shaderVariant), m_Environment(environment)
{
}

CGradientSkyModule::~CGradientSkyModule()
{
    // The clouds go first because their renderer holds plain pointers to the streams released
    // below.
    m_pClouds.reset();
    m_pStars.reset();
    ReleaseObject(m_pDeclaration);
    ReleaseObject(m_pDomeVertices);
    ReleaseObject(m_pDomeIndices);
    ReleaseObject(m_pMoonVertices);
    ReleaseObject(m_pCloudVertices);
    ReleaseObject(m_pCloudIndices);
    ReleaseObject(m_pGlowTexture);
}

// The result covers the shader handles and the moon textures. A stream, glow texture or cloud
// renderer that could not be made does not turn it false; the draws check for those themselves.
bool CGradientSkyModule::Create()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device)
        return false;
    bool result = true;
    if (!m_pDeclaration) {
        // The offsets 0, 12 and 16 describe the 24-byte vertex that the dome, moon and cloud
        // streams share, which is why the strides and buffer sizes use 24.
        const qel2::S_DX9_VERTEX_ELEMENT elements[3] = {
            {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, 14, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 16, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
        };
        m_pDeclaration = device->CreateVertexDeclaration(elements, 3);
    }
    static const char* const kDome[5] = {"g_matW2V", "g_matV2C", "g_vScaleFactor", "g_vTexMove", "g_vColor"};
    static const char* const kGlow[5] = {"g_matL2W", "g_matW2V", "g_matV2C", "g_vSunColor", "g_vTexMove"};
    // The lookup is the left operand so that it runs even when result is already false.
    result = FindVertexHandles(m_bShaderVariant ? 0 : 1, kDome, m_ahDome) && result;
    result = FindVertexHandles(m_bShaderVariant ? 4 : 5, kGlow, m_ahGlow) && result;

    const S_SKY_MESH& dome = m_Environment.GetDomeMesh();
    // Released and rebuilt on each call, so the streams follow the environment's current mesh. An
    // empty mesh leaves both null, and the dome and sun glow are then skipped.
    ReleaseObject(m_pDomeVertices);
    ReleaseObject(m_pDomeIndices);
    if (dome.nVertexCount > 0 && dome.nIndexCount > 0) {
        m_pDomeVertices = device->CreateVertexStream(dome.aVertices.data(),
                                                     static_cast<uint32_t>(dome.nVertexCount) * 24u, 0);
        m_pDomeIndices = device->CreateIndexStream(dome.anIndices.data(), static_cast<uint32_t>(dome.nIndexCount) * 2u,
                                                   1, 0);
    }
    if (!m_pMoonVertices)
        m_pMoonVertices = device->CreateVertexStream(m_Environment.GetMoon().GetVertices(), 4 * 24, 0);
    if (!m_pGlowTexture) {
        m_pGlowTexture = device->CreateTexture(1, 128, 1, qel2::FORMAT_A8R8G8B8, 0);
        void* bits = nullptr;
        if (m_pGlowTexture) {
            const int pitch = m_pGlowTexture->LockRect(&bits, 0, 1);
            if (bits && pitch > 0) {
                uint32_t texels[128];
                BuildGlowTexels(texels);
                // Rows are stepped by the pitch, which may be larger than the 4 bytes that one
                // texel takes.
                for (int y = 0; y < 128; ++y)
                    *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + static_cast<size_t>(pitch) * y) = texels[y];
                m_pGlowTexture->GetTexture2D()->UnlockRect(0);
            }
        }
    }
    const S_SKY_MESH& cloud = m_Environment.GetCloudLayer().Mesh;
    // The cloud indices have to be ready before CreateClouds, which builds the vertices itself and
    // passes both streams to the renderer.
    ReleaseObject(m_pCloudIndices);
    if (cloud.nIndexCount > 0)
        m_pCloudIndices = device->CreateIndexStream(cloud.anIndices.data(), static_cast<uint32_t>(cloud.nIndexCount) * 2u,
                                                    1, 0);
    CreateClouds();
    if (m_MoonTextures.GetRef().IsEmpty() && !AcquireResource0(kMoonTextureSetId, m_MoonTextures.GetRef(), 0))
        result = false;
    return result;
}

// Rebuilds the cloud vertices, the cloud renderer and the star field together. It returns true
// only if all of them succeeded.
bool CGradientSkyModule::CreateClouds()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device)
        return false;
    const S_SKY_MESH& cloud = m_Environment.GetCloudLayer().Mesh;
    // The old renderer still points at this stream until it is replaced below, so nothing may draw
    // in between.
    ReleaseObject(m_pCloudVertices);
    if (cloud.nVertexCount > 0)
        m_pCloudVertices = device->CreateVertexStream(cloud.aVertices.data(), static_cast<uint32_t>(cloud.nVertexCount) * 24u, 0);
    // High quality needs both the shader variant and an option byte of exactly 1; other values
    // choose the simple renderer.
    const bool highQuality = m_bShaderVariant && g_UserOptions.OptionBytes[kCloudQualityOptionByte] == 1;
    if (highQuality)
        m_pClouds = std::make_unique<CHighQualityCloudRenderer>(&m_Environment.GetCloudLayer());
    else
        m_pClouds = std::make_unique<CSimpleCloudRenderer>(&m_Environment.GetCloudLayer());
    // Kept in a variable so that the stars are still set up when the clouds fail.
    const bool clouds = m_pClouds->Create(device, m_pCloudVertices, m_pCloudIndices);
    m_pStars = std::make_unique<CStarField>(&m_Environment.GetStarField());
    const bool stars = m_pStars->Init(device, g_GraphicsTask.GetResourceManager().GetFileDataManager());
    return clouds && m_pCloudVertices && stars;
}

// Swaps the cloud renderer when the requested kind differs from the present one. The result is not
// a plain success flag: without a system it is 0, while a missing device, scene or cloud stream
// gives 1 and changes nothing.
int CGradientSkyModule::ApplyCloudQuality(int32_t highQuality)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    if (!device || !system)
        return system ? 1 : 0;
    if (!g_GraphicsTask.GetScene() || !m_pCloudVertices || !m_pCloudIndices)
        return 1;
    const bool safe = IsSafeGraphicsMode() != 0;
    if (m_pClouds) {
        const bool k = m_pClouds->IsHighQuality();
        // No swap is needed when the kind already matches; this reports 0 for high quality and 1
        // for simple.
        if (k == (highQuality != 0))
            return k ? 0 : 1;
        // Safe mode keeps the existing renderer whatever was asked. With no renderer yet, the code
        // below creates the simple one.
        if (safe)
            return 1;
        // The streams belong to the module and survive this. The new renderer starts with zero
        // scroll offsets and the pre-pass switch at its default.
        m_pClouds.reset();
    }
    if (highQuality == 0 || safe)
        m_pClouds = std::make_unique<CSimpleCloudRenderer>(&m_Environment.GetCloudLayer());
    else
        m_pClouds = std::make_unique<CHighQualityCloudRenderer>(&m_Environment.GetCloudLayer());
    return m_pClouds->Create(device, m_pCloudVertices, m_pCloudIndices) ? 1 : 0;
}

// Moves the far plane to 1.1 times the sky radius so that the dome is not clipped: a radius of
// 1000 gives 1100. savedFar is written only on success, and a non-null result must be matched by
// EndCamera.
qel2::CCamera* CGradientSkyModule::BeginCamera(int32_t cameraSlot, float& savedFar) const
{
    qel2::CCamera* camera = cameraSlot > 6 ? nullptr : m_Environment.GetCamera(cameraSlot);
    if (!camera)
        return nullptr;
    savedFar = camera->fFar;
    camera->SetClipRange(camera->fNear, m_Environment.GetSkyRadius() * 1.1f);
    camera->Update(true, true);
    return camera;
}

// Calls may nest. DrawSunGlow inside DrawSky saves and restores the widened range, and the outer
// call then brings back the original one.
void CGradientSkyModule::EndCamera(qel2::CCamera* camera, float savedFar) const
{
    camera->SetClipRange(camera->fNear, savedFar);
    camera->Update(true, true);
}

// The caller has to set the vertex declaration first. Both gradient textures must exist, even when
// no transition is running and just one is drawn.
void CGradientSkyModule::DrawDome(qel2::CDX9GraphicsDevice* device, qel2::CCamera* camera)
{
    qel2::CDX9Texture* drawn = m_Environment.GetGradientTexture();
    qel2::CDX9Texture* next = m_Environment.GetNextGradientTexture();
    const CShaderPair* pair = PairOf(m_bShaderVariant ? 0 : 1);
    if (!drawn || !next || !pair || !AllSet(m_ahDome) || !m_pDomeVertices || !m_pDomeIndices)
        return;
    device->SetVertexShader(pair->pVertex);
    device->SetPixelShader(pair->pPixel);
    device->SetVertexShaderMatrix(m_ahDome[0], &camera->mView.m[0][0]);
    device->SetVertexShaderMatrix(m_ahDome[1], &camera->mProjection.m[0][0]);
    float move[4];
    ScaleFactorVector(m_Environment.GetSkyTime(), move);
    device->SetVertexShaderVector(m_ahDome[3], move);
    const float b = m_Environment.GetSkyBrightness();
    // The sky brightness dims the dome only while a post effect is on; otherwise the factor is 1.
    // Alpha stays 1 in both cases.
    const bool post = g_SceneRenderTask.GetPostEffectMode() != 0;
    const float colour[4] = {post ? b : 1.0f, post ? b : 1.0f, post ? b : 1.0f, 1.0f};
    device->SetVertexShaderVector(m_ahDome[4], colour);
    device->SetIndexStream(m_pDomeIndices);
    device->SetVertexStream(0, m_pDomeVertices, 24, 0);
    const float radius = m_Environment.GetSkyRadius();
    const S_SKY_MESH& mesh = m_Environment.GetDomeMesh();
    auto draw = [&](qel2::CDX9Texture* texture, float weight) {
        // The radius goes in x and this draw's weight in y, so the constant is uploaded again for
        // each draw.
        const float scale[4] = {radius, weight, 0.0f, 0.0f};
        device->SetVertexShaderVector(m_ahDome[2], scale);
        BindTexture(device, 0, texture);
        device->DrawIndexed(kTriangleStrip, 0, static_cast<uint32_t>(mesh.nVertexCount), 0,
                            static_cast<uint32_t>(mesh.nIndexCount));
    };
    S_DOME_DRAW draws[2];
    const bool transition = m_Environment.IsTransitionActive();
    const int n = PlanDomeDraws(transition, m_Environment.GetTransitionProgress(), draws);
    // A single dome draw in the shader variant needs no blending, and it is turned back on
    // afterwards for the stars and glow. In the other variant the stars are already drawn, so
    // blending is left alone.
    if (!transition && m_bShaderVariant)
        device->SetAlphaBlendEnable(0, false);
    for (int i = 0; i < n; ++i)
        draw(draws[i].bNext ? next : drawn, draws[i].fWeight);
    if (!transition && m_bShaderVariant)
        device->SetAlphaBlendEnable(0, true);
}

int CGradientSkyModule::DrawSky(int32_t cameraSlot)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    float savedFar = 0.0f;
    qel2::CCamera* camera = device && m_pDeclaration ? BeginCamera(cameraSlot, savedFar) : nullptr;
    if (!camera)
        return 0;
    ModulateStage0(device);
    // Without the shader variant the stars are drawn before the dome; with it they follow the
    // dome, because that dome may be drawn opaque and would cover them.
    if (!m_bShaderVariant && m_pStars)
        m_pStars->Draw(device, camera, m_Environment.GetSkyRadius());
    device->SetZEnable(false);
    device->SetVertexDeclaration(m_pDeclaration);
    DrawDome(device, camera);
    if (m_bShaderVariant) {
        if (m_pStars)
            m_pStars->Draw(device, camera, m_Environment.GetSkyRadius());
        // The star field has drawn since the declaration was last set, so it is set again.
        device->SetVertexDeclaration(m_pDeclaration);
    }
    DrawSunGlow(cameraSlot, 1);
    // Still needed after DrawSunGlow, which returns before restoring anything when the sky is
    // suppressed in the shader variant.
    RestoreStates(device);
    EndCamera(camera, savedFar);
    return 1;
}

// Draws the dome mesh again with the glow texture, turned by the sun's matrix. It returns 0 only
// when there is no device or camera; a suppressed sky or missing resources still give 1.
int CGradientSkyModule::DrawSunGlow(int32_t cameraSlot, int32_t writeColour)
{
    if (m_bShaderVariant && m_Environment.IsSkySuppressed())
        return 1;
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    float savedFar = 0.0f;
    qel2::CCamera* camera = device ? BeginCamera(cameraSlot, savedFar) : nullptr;
    if (!camera)
        return 0;
    const CShaderPair* pair = PairOf(m_bShaderVariant ? 4 : 5);
    if (m_pGlowTexture && pair && AllSet(m_ahGlow) && m_pDomeVertices && m_pDomeIndices && m_pDeclaration) {
        // Zero masks out the colour writes for this draw; DrawSky passes 1 to keep them.
        if (writeColour == 0)
            device->SetColorWriteEnable(0, false, true);
        BindTexture(device, 0, m_pGlowTexture);
        device->SetBlendMode(kGlowBlendMode);
        // Works on a copy, so the sun's own matrix keeps its position. Clearing the fourth row
        // drops the translation and leaves the glow centred on the origin, with rotation and scale
        // intact.
        S_MATRIX44 world = m_Environment.GetSun().GetWorldMatrix();
        world.m[3][0] = world.m[3][1] = world.m[3][2] = 0.0f;
        device->SetVertexShader(pair->pVertex);
        device->SetPixelShader(pair->pPixel);
        device->SetVertexShaderMatrix(m_ahGlow[0], &world.m[0][0]);
        device->SetVertexShaderMatrix(m_ahGlow[1], &camera->mView.m[0][0]);
        device->SetVertexShaderMatrix(m_ahGlow[2], &camera->mProjection.m[0][0]);
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->SetVertexShaderVector(m_ahGlow[4], zero);
        const S_VECTOR4& sun = g_GraphicsTask.GetShading().vSunColour;
        const float colour[4] = {sun.x, sun.y, sun.z, sun.w};
        device->SetVertexShaderVector(m_ahGlow[3], colour);
        device->SetVertexDeclaration(m_pDeclaration);
        device->SetIndexStream(m_pDomeIndices);
        device->SetVertexStream(0, m_pDomeVertices, 24, 0);
        // The glow must not leave depth behind, or it could hide what is drawn later.
        device->SetZWriteEnable(false);
        if (!m_bShaderVariant)
            ModulateStage0(device);
        const S_SKY_MESH& mesh = m_Environment.GetDomeMesh();
        device->DrawIndexed(kTriangleStrip, 0, static_cast<uint32_t>(mesh.nVertexCount), 0,
                            static_cast<uint32_t>(mesh.nIndexCount));
    }
    RestoreStates(device);
    EndCamera(camera, savedFar);
    return 1;
}

// The moon is drawn before the clouds so that they blend over it. A suppressed sky hides the moon
// here but not the clouds.
int CGradientSkyModule::DrawMoonAndClouds(int32_t cameraSlot)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    float savedFar = 0.0f;
    qel2::CCamera* camera = device ? BeginCamera(cameraSlot, savedFar) : nullptr;
    if (!camera)
        return 0;
    // The moon shares the sun glow's programs and constant handles, so its colour goes into
    // g_vSunColor.
    const CShaderPair* pair = PairOf(m_bShaderVariant ? 4 : 5);
    if (m_pMoonVertices && pair && AllSet(m_ahGlow) && m_pDeclaration && !m_Environment.IsSkySuppressed()) {
        const CMoonBody& moon = m_Environment.GetMoon();
        device->SetVertexShader(pair->pVertex);
        device->SetPixelShader(pair->pPixel);
        device->SetVertexShaderMatrix(m_ahGlow[0], &moon.GetWorldMatrix().m[0][0]);
        device->SetVertexShaderMatrix(m_ahGlow[1], &camera->mView.m[0][0]);
        device->SetVertexShaderMatrix(m_ahGlow[2], &camera->mProjection.m[0][0]);
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->SetVertexShaderVector(m_ahGlow[4], zero);
        const S_VECTOR4& c = moon.GetColour();
        const float colour[4] = {c.x, c.y, c.z, c.w};
        device->SetVertexShaderVector(m_ahGlow[3], colour);
        // A texture number outside the set draws texture 0.
        m_MoonTextures.Bind(*device, 0, static_cast<uint32_t>(moon.GetTextureIndex() < 0 ? 0 : moon.GetTextureIndex()));
        device->SetVertexDeclaration(m_pDeclaration);
        // The moon is tested against existing depth but writes none of its own.
        device->SetZWriteEnable(false);
        device->SetZEnable(true);
        device->SetVertexStream(0, m_pMoonVertices, 24, 0);
        device->Draw(kTriangleStrip, 0, 4);
    }
    // This also runs when the moon was skipped, so the clouds are drawn without a depth test
    // either way.
    device->SetZEnable(false);
    if (m_pClouds) {
        const S_VECTOR4& cloud = g_GraphicsTask.GetShading().vCloudColour;
        // The dimming applies to red, green and blue, not to alpha: with a factor of 0.5 a colour
        // of 0.8 becomes 0.4 and the opacity is unchanged.
        const float s = g_SceneRenderTask.GetPostEffectMode() != 0 ? m_Environment.GetSecondaryBrightness() : 1.0f;
        S_CLOUD_DRAW_INPUT in = {{cloud.x * s, cloud.y * s, cloud.z * s, cloud.w}, camera, m_pDeclaration};
        ModulateStage0(device);
        m_pClouds->Draw(device, in);
    }
    RestoreStates(device);
    EndCamera(camera, savedFar);
    return 1;
}

// The caller owns the returned module. This variant uses shader slots 0 and 4, and Create still
// has to be called before it can draw.
CRenderModule* CreateSkyModuleShader2()
{
    return new CGradientSkyModule(true, g_EnvironmentTask);
}

// The counterpart without the shader variant, using slots 1 and 5; ownership passes to the caller
// in the same way.
CRenderModule* CreateSkyModuleFixed()
{
    return new CGradientSkyModule(false, g_EnvironmentTask);
}
