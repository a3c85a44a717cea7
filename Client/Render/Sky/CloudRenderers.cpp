/*
 * Draws the sky's cloud mesh, either in a blended texture pass that is doubled during a
 * cross-fade, or in a main pass that can sample an image drawn just before into a 512 x 512
 * target. Create has to run first: it keeps the two streams, looks up the shader constant handles
 * and acquires the textures, and Draw returns false while something it needs is missing. Draw then
 * has the layer advance its scroll, uploads matrices, colour and offsets, and issues the draw. The
 * streams are borrowed from the caller, the quad is owned here, and the pre-pass targets are on
 * loan from shared caches until Draw ends.
 */
#include "Client/Render/Sky/CloudRenderers.h"

#include <cmath>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Sky/SkyLayers.h"

namespace {

constexpr uint32_t kTriangleStrip = 4;
// The gradient sky module uses this same slot for its sun glow and moon when it runs without the
// shader variant.
constexpr int32_t kSimpleCloudSlot = 5;
constexpr int32_t kCloudSlot = 2;
constexpr int32_t kCloudPrePassSlot = 3;

// A non-null result guarantees a vertex program, so callers may dereference pVertex. The pixel
// program can still be null and needs its own test.
const CShaderPair* PairOf(int32_t slot)
{
    const S_SHADER_SLOT* s = g_GraphicsTask.GetShaderTable().GetSlot(slot);
    return s && s->pPair && s->pPair->pVertex ? s->pPair : nullptr;
}

void ApplyPair(qel2::CDX9GraphicsDevice* device, const CShaderPair& pair)
{
    device->SetVertexShader(pair.pVertex);
    device->SetPixelShader(pair.pPixel);
}

// Stage 0 outputs texture times current for both colour and alpha. At stage 0 Direct3D takes
// current as the diffuse colour, so a texture alpha of 0.5 with a diffuse alpha of 0.5 gives 0.25.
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

} // namespace

// One test guards all four values: they are replaced together or not at all. The defaults 0.25 and
// 6 pass it, and so do the new 0.5248 and 6, so a repeated call gives the same result.
void S_CLOUD_NOISE::Configure()
{
    if (fPersistence > 0.0f && fPersistence < 1.0f && nOctaves > 0) {
        fScale = 14.0084f;
        fBlend = 0.4674f;
        fPersistence = 0.5248f;
        nOctaves = 6;
    }
}

// The arrays must come from new[]. Clearing the pointers makes a second call harmless; the scalar
// parameters keep their values.
void S_CLOUD_NOISE::Release()
{
    delete[] pFirst;
    delete[] pSecond;
    pFirst = nullptr;
    pSecond = nullptr;
    nCount = 0;
}

CCloudRenderer::~CCloudRenderer()
{
    m_Noise.Release();
}

// The pointers are stored without taking a reference, even when one is null, so the caller has to
// keep both streams alive for as long as this renderer may draw.
bool CCloudRenderer::Create(qel2::CDX9GraphicsDevice*, qel2::CDX9VertexStream* vertices, qel2::CDX9IndexStream* indices)
{
    m_pVertices = vertices;
    m_pIndices = indices;
    m_Noise.Configure();
    return vertices && indices;
}

// Builds a uniform scale with the translation in the fourth row, where element 13 is y. With a
// radius of 1000 and an offset of -900, a vertex at y = 1 lands at y = 100. The layer is
// dereferenced unchecked, so Draw tests it first.
void CCloudRenderer::LayerWorld(float out[16]) const
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
    out[0] = out[5] = out[10] = m_pLayer->fRadius;
    out[13] = m_pLayer->fCentreOffset;
    out[15] = 1.0f;
}

// When the slot has no usable program, this returns before writing to out, which leaves the
// caller's entries as they were.
bool CCloudRenderer::FindHandles(int32_t slot, const char* const* names, int count, const char** out, bool pixel) const
{
    const CShaderPair* pair = PairOf(slot);
    if (!pair)
        return false;
    const qel2::CDX9ShaderConstTable* program = pixel ? static_cast<const qel2::CDX9ShaderConstTable*>(pair->pPixel)
                                                      : pair->pVertex;
    if (!program)
        return false;
    // The loop carries on after a miss so that the other handles are still filled in. The
    // high-quality renderer relies on this: it ignores the result for its pixel constants and
    // tests the entries singly.
    bool all = true;
    for (int i = 0; i < count; ++i) {
        out[i] = program->GetConstantByName(names[i]);
        all = all && out[i];
    }
    return all;
}

bool CSimpleCloudRenderer::Create(qel2::CDX9GraphicsDevice* device, qel2::CDX9VertexStream* vertices,
                                  qel2::CDX9IndexStream* indices)
{
    const bool streams = CCloudRenderer::Create(device, vertices, indices);
    // The order here fixes the indices used in Draw: 0 to 2 are the matrices, 3 the colour and 4
    // the texture offset.
    static const char* const kNames[5] = {"g_matL2W", "g_matW2V", "g_matV2C", "g_vSunColor", "g_vTexMove"};
    const bool handles = FindHandles(kSimpleCloudSlot, kNames, 5, m_ahConstants, false);
    // A missing texture set draws untextured clouds; it does not fail the renderer.
    if (m_Textures.GetRef().IsEmpty())
        AcquireResource0(kSimpleCloudTextureSetId, m_Textures.GetRef(), 0);
    return streams && handles;
}

bool CSimpleCloudRenderer::Draw(qel2::CDX9GraphicsDevice* device, const S_CLOUD_DRAW_INPUT& in)
{
    const CShaderPair* pair = PairOf(kSimpleCloudSlot);
    if (!device || !m_pLayer || !m_pVertices || !m_pIndices || !pair || !in.pCamera)
        return false;
    // All five handles are required, and the test comes before the first device call, so a refused
    // draw leaves the device state untouched.
    for (const char* h : m_ahConstants)
        if (!h)
            return false;
    ModulateStage0(device);
    m_pLayer->Scroll(m_fU, m_fV);
    float world[16];
    LayerWorld(world);
    ApplyPair(device, *pair);
    device->SetVertexShaderMatrix(m_ahConstants[0], world);
    device->SetVertexShaderMatrix(m_ahConstants[1], &in.pCamera->mView.m[0][0]);
    device->SetVertexShaderMatrix(m_ahConstants[2], &in.pCamera->mProjection.m[0][0]);
    const float move[4] = {m_fU, m_fV, 0.0f, 0.0f};
    device->SetVertexShaderVector(m_ahConstants[4], move);
    // A local copy, because the cross-fade below overwrites the alpha while the input is const.
    float colour[4] = {in.afColour[0], in.afColour[1], in.afColour[2], in.afColour[3]};
    device->SetVertexShaderVector(m_ahConstants[3], colour);
    if (in.pDeclaration)
        device->SetVertexDeclaration(in.pDeclaration);
    // The stride of 24 bytes is a position of 12, a packed colour of 4 and a texture coordinate of
    // 8.
    device->SetVertexStream(0, m_pVertices, 24, 0);
    device->SetIndexStream(m_pIndices);
    const uint32_t vertexCount = static_cast<uint32_t>(m_pLayer->Mesh.nVertexCount);
    const uint32_t indexCount = static_cast<uint32_t>(m_pLayer->Mesh.nIndexCount);
    int32_t texture = m_pLayer->nTexture;
    // A negative pending index means no fade, and the input's own alpha is used. During a fade the
    // mesh is drawn twice and the weights replace that alpha: at fCrossFade 0.25 the pending
    // texture draws with 0.25 and the current one with 0.75.
    if (m_pLayer->nPendingTexture >= 0) {
        // The new clouds fade in over the old ones.
        colour[3] = m_pLayer->fCrossFade;
        device->SetVertexShaderVector(m_ahConstants[3], colour);
        m_Textures.Bind(*device, 0, static_cast<uint32_t>(m_pLayer->nPendingTexture));
        device->DrawIndexed(kTriangleStrip, 0, vertexCount, 0, indexCount);
        colour[3] = 1.0f - m_pLayer->fCrossFade;
        device->SetVertexShaderVector(m_ahConstants[3], colour);
    }
    // A negative index would turn into a huge number in the unsigned cast, so it falls back to
    // texture 0.
    m_Textures.Bind(*device, 0, static_cast<uint32_t>(texture < 0 ? 0 : texture));
    device->DrawIndexed(kTriangleStrip, 0, vertexCount, 0, indexCount);
    return true;
}

CHighQualityCloudRenderer::~CHighQualityCloudRenderer()
{
    if (m_pQuad)
        m_pQuad->Release();
}

// Stricter than the simple renderer: the texture set and the quad must exist too for this to
// return true.
bool CHighQualityCloudRenderer::Create(qel2::CDX9GraphicsDevice* device, qel2::CDX9VertexStream* vertices,
                                       qel2::CDX9IndexStream* indices)
{
    const bool streams = CCloudRenderer::Create(device, vertices, indices);
    static const char* const kMain[5] = {"g_matL2W", "g_matW2V", "g_matV2C", "g_vColor", "g_vTexMove"};
    static const char* const kMainPixel[3] = {"g_vCloudVariable", "g_vAnimateSpd", "g_vSunPosition"};
    static const char* const kPre[2] = {"g_vColor", "g_vTexMove"};
    static const char* const kPrePixel[2] = {"g_vCloudVariable", "g_vAnimateSpd"};
    bool handles = FindHandles(kCloudSlot, kMain, 5, m_ahMain, false);
    // The sun position is optional.
    FindHandles(kCloudSlot, kMainPixel, 3, m_ahMainPixel, true);
    // Entry 2, the sun position, is left out of the test, and Draw skips its upload when it is
    // null.
    handles = m_ahMainPixel[0] && m_ahMainPixel[1] && handles;
    // The lookup stands before && so that it still runs after an earlier failure; the other way
    // round, short-circuiting would leave these handles unfilled.
    handles = FindHandles(kCloudPrePassSlot, kPre, 2, m_ahPre, false) && handles;
    handles = FindHandles(kCloudPrePassSlot, kPrePixel, 2, m_ahPrePixel, true) && handles;
    if (m_Textures.GetRef().IsEmpty())
        AcquireResource0(kHighQualityCloudTextureSetId, m_Textures.GetRef(), 0);
    // Four corners in strip order: top left, bottom left, top right, bottom right. They span -1 to
    // 1 because the pre-pass uploads no matrices, and v runs opposite to y so that the image's top
    // row is at the top.
    if (!m_pQuad && device) {
        const struct {
            float x, y, z;
            uint32_t c;
            float u, v;
        } quad[4] = {{-1, 1, 0, 0xFFFFFFFFu, 0, 0}, {-1, -1, 0, 0xFFFFFFFFu, 0, 1},
                     {1, 1, 0, 0xFFFFFFFFu, 1, 0},  {1, -1, 0, 0xFFFFFFFFu, 1, 1}};
        m_pQuad = device->CreateVertexStream(quad, sizeof(quad), 0);
    }
    return streams && handles && !m_Textures.GetRef().IsEmpty() && m_pQuad;
}

// Each part is tested for being held, so this can follow a pre-pass that failed or did not run.
// The surface pointer is cleared because it must not be used once its texture is back in the
// cache.
void CHighQualityCloudRenderer::ReturnPrePassTargets()
{
    if (!m_Target.texture.IsEmpty())
        g_GraphicsTask.GetAuxTargetCache().Release(m_Target.texture);
    m_Target.pSurface = nullptr;
    if (!m_Depth.IsEmpty())
        g_GraphicsTask.GetSurfaceCache().Release(m_Depth);
}

// Returns true only if the quad was drawn. If binding the target fails, both resources are still
// held, and Draw hands them back at its end.
bool CHighQualityCloudRenderer::RenderPrePass(qel2::CDX9GraphicsDevice* device, const S_CLOUD_DRAW_INPUT& in)
{
    const CShaderPair* pair = PairOf(kCloudPrePassSlot);
    if (!pair || !m_pQuad)
        return false;
    if (!g_GraphicsTask.GetAuxTargetCache().Acquire(device, m_Target, 512, 512, 1, 1))
        return false;
    if (!g_GraphicsTask.GetSurfaceCache().Acquire(device, m_Depth, 512, 512, 5, 0)) {
        g_GraphicsTask.GetAuxTargetCache().Release(m_Target.texture);
        return false;
    }
    // Changing the render target in Direct3D 9 resets the viewport, so the saved one is put back
    // after the targets are restored, and only if it could be read.
    qel2::S_DX9_VIEWPORT_RECORD saved;
    const bool haveViewport = device->GetViewport(saved);
    bool drawn = false;
    if (g_GraphicsTask.BindRenderTargetTexture(m_Target, m_Depth, 1, 0, 0, 1.0f, 0)) {
        device->SetViewport({512, 512, 0, 0, 0.0f, 1.0f});
        ApplyPair(device, *pair);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // The vertex offset stays zero here and in the main pass, since the scroll goes to the
        // pixel program instead.
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float speed[4] = {m_fU, m_fV, 0.0f, 0.0f};
        const float variable[4] = {m_pLayer->fCover, m_pLayer->fDensity, 0.0f, 0.0f};
        device->SetVertexShaderVector(m_ahPre[0], white);
        device->SetVertexShaderVector(m_ahPre[1], zero);
        device->SetPixelShaderVector(m_ahPrePixel[1], speed);
        device->SetPixelShaderVector(m_ahPrePixel[0], variable);
        m_Textures.Bind(*device, 0, 0);
        if (in.pDeclaration)
            device->SetVertexDeclaration(in.pDeclaration);
        device->SetVertexStream(0, m_pQuad, 24, 0);
        device->Draw(kTriangleStrip, 0, 4);
        // The target must be unbound before the main pass samples it as a texture.
        g_GraphicsTask.RestoreRenderTargets();
        drawn = true;
    }
    if (haveViewport)
        device->SetViewport(saved);
    return drawn;
}

bool CHighQualityCloudRenderer::Draw(qel2::CDX9GraphicsDevice* device, const S_CLOUD_DRAW_INPUT& in)
{
    const CShaderPair* pair = PairOf(kCloudSlot);
    if (!device || !m_pLayer || !m_pVertices || !m_pIndices || !pair || !PairOf(kCloudPrePassSlot) || !in.pCamera ||
        m_Textures.GetRef().IsEmpty())
        return false;
    for (const char* h : m_ahMain)
        if (!h)
            return false;
    for (const char* h : {m_ahMainPixel[0], m_ahMainPixel[1], m_ahPre[0], m_ahPre[1], m_ahPrePixel[0], m_ahPrePixel[1]})
        if (!h)
            return false;
    // Scrolling comes before the pre-pass because both passes upload the same m_fU and m_fV.
    m_pLayer->Scroll(m_fU, m_fV);
    // The pre-pass runs before the main state is set because it binds its own programs,
    // declaration and stream 0. If it is off or fails, the dome is still drawn, with stage 1
    // empty.
    const bool pre = m_fPreFlag > 0.0f && RenderPrePass(device, in);

    float world[16];
    LayerWorld(world);
    ApplyPair(device, *pair);
    device->SetVertexShaderMatrix(m_ahMain[0], world);
    device->SetVertexShaderMatrix(m_ahMain[1], &in.pCamera->mView.m[0][0]);
    device->SetVertexShaderMatrix(m_ahMain[2], &in.pCamera->mProjection.m[0][0]);
    device->SetVertexShaderVector(m_ahMain[3], in.afColour);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device->SetVertexShaderVector(m_ahMain[4], zero);
    const float speed[4] = {m_fU, m_fV, 0.0f, 0.0f};
    device->SetPixelShaderVector(m_ahMainPixel[1], speed);
    const float variable[4] = {m_pLayer->fCover, m_pLayer->fDensity, m_pLayer->fTwilight, m_fPreFlag};
    device->SetPixelShaderVector(m_ahMainPixel[0], variable);
    if (m_ahMainPixel[2]) {
        // The light's direction is negated to point from the scene towards the light.
        const S_VECTOR4& d = g_GraphicsTask.GetShading().aDirLights[0].vDirection;
        const float sun[4] = {-d.x, -d.y, -d.z, 1.0f};
        device->SetPixelShaderVector(m_ahMainPixel[2], sun);
    }
    m_Textures.Bind(*device, 0, 0);
    qel2::CDX9Texture* preTexture = pre ? m_Target.texture.As<qel2::CDX9Texture>() : nullptr;
    device->SetTexContext(1, preTexture ? &preTexture->GetEntry() : nullptr);
    if (in.pDeclaration)
        device->SetVertexDeclaration(in.pDeclaration);
    device->SetVertexStream(0, m_pVertices, 24, 0);
    device->SetIndexStream(m_pIndices);
    device->DrawIndexed(kTriangleStrip, 0, static_cast<uint32_t>(m_pLayer->Mesh.nVertexCount), 0,
                        static_cast<uint32_t>(m_pLayer->Mesh.nIndexCount));
    // Stage 1 is emptied before the target returns to the cache, so it is not left bound when
    // another pass renders into it.
    device->SetTexContext(1, nullptr);
    // Taken by the pre-pass even when it could not draw into them: they go back either way.
    ReturnPrePassTargets();
    return true;
}
