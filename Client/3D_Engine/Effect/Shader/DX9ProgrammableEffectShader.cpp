/*
 * Draws effect batches with Direct3D 9 vertex and pixel programs, created once per shader object
 * and picked by shader state. Creation checks the device's caps, builds each program and gives an
 * object holding one reference, or null. A pass is Begin, then BeginState ahead of the batches of
 * a state, then End. Begin uploads the camera, fog and light constants and stores the stencil mask
 * and fog colour that BeginState reads, so it has to come first. BeginState binds a program pair
 * from a table and chooses the draw callback; End unbinds the programs and turns fog off.
 */
#include "Client/3D_Engine/Effect/Shader/DX9ProgrammableEffectShader.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Effect/EffectRenderer.h"

#include <cmath>
#include <new>

namespace qel2 {

namespace {

// Turns powers of e into powers of 2: e^x = 2^(x * log2 e).
constexpr float kLog2E = 1.44269504f;
// Large enough to clear or fill any depth, small enough that its products stay finite.
constexpr float kMaxFogDensity = 1.0e18f;

// Plain a x b for row vectors, so a is applied first; MatrixMultiply takes its inputs the other
// way round.
S_MATRIX44 Multiply(const S_MATRIX44& a, const S_MATRIX44& b)
{
    S_MATRIX44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// The programs multiply column by column (m4x4), so the rows of the constant are the columns of
// the row-vector matrix.
void SetTransposed(CDX9SentStates* d, UINT reg, const S_MATRIX44& m)
{
    // m.m[3][0], the x translation, lands in t[3], the w of the first register, where a dot
    // product with (x, y, z, 1) picks it up.
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[i * 4 + j] = m.m[j][i];
    d->SetVertexShaderConstantF(reg, t, 4);
}

void SetPixelVector(CDX9SentStates* d, UINT reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    d->SetPixelShaderConstantF(reg, v, 1);
}

// Expects v in 0 to 1, as Begin packs the result into one byte of a colour without masking it. The
// fraction is cut off: 0.5 gives 127.5 and so 127.
uint32_t ColorByte(float v)
{
    return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f));
}

// Both caches and the device itself: the 2D batch binds its pixel programs past the cache.
void UnbindPrograms(CDX9GraphicsDevice* device)
{
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    device->GetSentStates().SetPixelShader(nullptr);
    device->GetSentStates().SetVertexShader(nullptr);
}

} // namespace

// Indexed by the shader state without its clip-space flag, so the row order is the state
// numbering. States 3 and 4 repeat the pairs of 0 and 2; BeginState gives them a different fog
// colour.
const CDX9ProgrammableEffectShader::S_STATE_PROGRAMS
    CDX9ProgrammableEffectShader::s_aStatePrograms[kStateCount] = {
        {kEffVsSimple, kEffPsSimple},               // 0
        {kEffVsSimple, kEffPsPixel},                // 1
        {kEffVsSimple, kEffPsTextureFetch},         // 2
        {kEffVsSimple, kEffPsSimple},               // 3
        {kEffVsSimple, kEffPsTextureFetch},         // 4
        {kEffVsSimple, kEffPsConstantColor},        // 5
        {kEffVsRotationalSAQ, kEffPsRotationalSAQ}, // 6
        {kEffVsRotationalSAQ, kEffPsRotationalSAQ}, // 7
        {kEffVsRotationalSAQ, kEffPsRotationalSAQ}, // 8
        {kEffVsRotationalSAQ, kEffPsRotationalSAQ}, // 9
        {kEffVsRotationalSAQ, kEffPsRotationalSAQ}, // 10
        {kEffVsRotationalSAQ, kEffPsRotationalSAQ}, // 11
        {kEffVsRotationalSAQ, kEffPsRotationalSAQ}, // 12
        {kEffVsRotationalSAQ, kEffPsRotationalSAQ}, // 13
        {kEffVsParticle, kEffPsParticle},           // 14
        {kEffVsLODSprite, kEffPsLODSprite},         // 15
        {kEffVsLODSprite, kEffPsLODSprite},         // 16
        {kEffVsParticle, kEffPsParticle},           // 17
        {kEffVsSAQ, kEffPsSAQ},                     // 18
        {kEffVsCurve, kEffPsCurve},                 // 19
        {kEffVsCurve, kEffPsCurve},                 // 20
        {kEffVsPolygon, kEffPsPolygon},             // 21
        {kEffVsPolygon, kEffPsPolygon},             // 22
        {kEffVsPolygon, kEffPsPolygon},             // 23
        {kEffVsPolygon, kEffPsPolygon},             // 24
};

// Also runs for an object whose creation stopped half-way, with the later slots still null. The
// device reference goes last, after the programs created from it.
CDX9ProgrammableEffectShader::~CDX9ProgrammableEffectShader()
{
    for (CDX9HLVertexShader*& p : m_apVertexPrograms)
        ReleaseRef(p);
    for (CDX9HLPixelShader*& p : m_apPixelPrograms)
        ReleaseRef(p);
    ReleaseRef(m_pDevice);
}

int32_t CDX9ProgrammableEffectShader::Release()
{
    // The count is copied because the member cannot be read once the object is deleted.
    const int32_t n = --m_nRefCount;
    if (n == 0)
        delete this;
    return n;
}

bool CDX9ProgrammableEffectShader::CreatePrograms(CDX9GraphicsDevice* device)
{
    // Taken before any program is created, so the destructor's release has its match even when
    // this returns false.
    device->AddRef();
    m_pDevice = device;
    // Slot i holds entry i of the code table, so the program enums index both. On a failure the
    // slots already filled are left for the destructor.
    for (uint32_t i = 0; i < kEffVertexProgramCount; ++i) {
        m_apVertexPrograms[i] = device->CreateVertexShader(reinterpret_cast<const DWORD*>(g_aEffectVertexPrograms[i].pCode));
        if (!m_apVertexPrograms[i])
            return false;
    }
    for (uint32_t i = 0; i < kEffPixelProgramCount; ++i) {
        m_apPixelPrograms[i] = device->CreatePixelShader(reinterpret_cast<const DWORD*>(g_aEffectPixelPrograms[i].pCode));
        if (!m_apPixelPrograms[i])
            return false;
    }
    return true;
}

void CDX9ProgrammableEffectShader::FogConstants(const S_EFFECT_FOG& fog, float coefficients[4], float selector[4])
{
    // No fog (and a linear range of no length) leaves the factor at 1: nothing fogged.
    coefficients[0] = 0.0f;
    coefficients[1] = 1.0f;
    float density = FogDensity(fog.fStart, fog.fEnd);
    // Brings an infinite density into range; a NaN becomes the upper limit, since fmin returns its
    // other operand.
    density = std::fmax(-kMaxFogDensity, std::fmin(density, kMaxFogDensity));
    coefficients[2] = -density * kLog2E;
    // The squared curve squares its whole argument, so the base change goes in as a root: (z * d *
    // sqrt(log2 e))^2 = (z * d)^2 * log2 e. The sign of the density drops out.
    coefficients[3] = density * std::sqrt(kLog2E);
    // With start 10 and end 30 the pair is -0.05 and 1.5, so depth 10 gives 1, depth 20 gives 0.5
    // and depth 30 gives 0.
    if (fog.nMode == 1 && fog.fEnd > fog.fStart) {
        coefficients[0] = -1.0f / (fog.fEnd - fog.fStart);
        coefficients[1] = fog.fEnd / (fog.fEnd - fog.fStart);
    }
    selector[0] = fog.nMode == 1 ? 1.0f : 0.0f;
    selector[1] = fog.nMode == 2 ? 1.0f : 0.0f;
    selector[2] = fog.nMode == 3 ? 1.0f : 0.0f;
    // One component is 1 and the others 0; this one takes over for a mode outside 1 to 3.
    selector[3] = 1.0f - selector[0] - selector[1] - selector[2];
    // An empty or reversed range has no slope, so the selection moves from linear to the unfogged
    // component. Written as a negated test, it also catches NaN ends, as the branch above does not
    // take them.
    if (fog.nMode == 1 && !(fog.fEnd > fog.fStart)) {
        selector[0] = 0.0f;
        selector[3] = 1.0f;
    }
}

bool CDX9ProgrammableEffectShader::Begin(CEffectRenderer* renderer, const S_CAMERA& camera, const S_EFFECT_FOG& fog,
                                         uint32_t stencilMask, uint32_t)
{
    CDX9GraphicsDevice* device = renderer->GetDevice();
    CDX9SentStates* d = &device->GetSentStates();
    m_nStencilMask = stencilMask;
    // Keeps the lowest bit of each run of set bits: for mask 0xF0 this is 0xF0 & ~0x1E0 = 0x10.
    m_nStencilReference = stencilMask & ~(stencilMask << 1);
    // Kept as a pointer, so the camera has to stay alive until End clears it.
    m_pCamera = &camera;
    m_bClipSpace = false;
    m_nSamplerStage = 0;

    SetTransposed(d, 0, Multiply(camera.mView, camera.mProjection));
    float coefficients[4], selector[4];
    FogConstants(fog, coefficients, selector);
    d->SetVertexShaderConstantF(5, coefficients, 1);
    d->SetVertexShaderConstantF(6, selector, 1);

    // Lighting is read once here; a change to the draw state after this reaches these constants at
    // the next Begin.
    const S_EFFECT_DRAW_STATE& light = renderer->GetDrawState();
    SetPixelVector(d, 1, -light.viewLight.x, -light.viewLight.y, -light.viewLight.z, 0.0f);
    SetPixelVector(d, 2, light.lightColor.x, light.lightColor.y, light.lightColor.z, light.lightColor.w);
    SetPixelVector(d, 3, light.ambient.x, light.ambient.y, light.ambient.z, light.ambient.w);
    SetPixelVector(d, 4, -light.lightDirection.x, -light.lightDirection.y, -light.lightDirection.z, 0.0f);

    const bool fogged = fog.nMode >= 1 && fog.nMode <= 3;
    if (fogged) {
        m_nFogColor = ColorByte(fog.fAlpha) << 24 | ColorByte(fog.fRed) << 16 | ColorByte(fog.fGreen) << 8 |
                      ColorByte(fog.fBlue);
        d->SetRenderState(D3DRS_FOGCOLOR, m_nFogColor);
    }
    // The vertex programs write the fog factor themselves.
    d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    d->SetRenderState(D3DRS_FOGENABLE, fogged);
    return true;
}

void CDX9ProgrammableEffectShader::End(CEffectRenderer* renderer)
{
    CDX9GraphicsDevice* device = renderer->GetDevice();
    UnbindPrograms(device);
    device->SetVertexDeclaration(renderer->GetExternalDeclaration());
    // The fog factor came from the vertex programs just unbound, so fog must not stay on for later
    // draws.
    device->GetSentStates().SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->GetSentStates().SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    m_pCamera = nullptr;
}

void CDX9ProgrammableEffectShader::BeginState(CEffectRenderer* renderer, uint32_t shaderState)
{
    // The clip-space flag shares a word with the state number and has to come off before the range
    // check and the table lookup.
    const uint32_t state = shaderState & ~kBatchClipSpace;
    if (state >= kStateCount) {
        m_pfnDraw = static_cast<DrawCallback>(&CDX9ProgrammableEffectShader::DrawNothing);
        return;
    }
    // The mask stored by Begin decides for the whole pass whether batches go through the stencil
    // path.
    m_pfnDraw = m_nStencilMask != 0 ? static_cast<DrawCallback>(&CDX9ProgrammableEffectShader::DrawStencil)
                                    : static_cast<DrawCallback>(&CDX9ProgrammableEffectShader::DrawPlain);
    CDX9GraphicsDevice* device = renderer->GetDevice();
    const S_STATE_PROGRAMS& p = s_aStatePrograms[state];
    const bool clipSpace = (shaderState & kBatchClipSpace) != 0;
    // A clip-space batch swaps the vertex program alone; the pixel program still follows the
    // state.
    device->SetVertexShader(m_apVertexPrograms[clipSpace ? uint32_t(kEffVsLocus) : p.nVertexProgram]);
    device->SetPixelShader(m_apPixelPrograms[p.nPixelProgram]);
    m_nSamplerStage = 0;
    // States 3 and 4 fade into black fog, as they do in the fixed-function shader.
    device->GetSentStates().SetRenderState(D3DRS_FOGCOLOR, state == 3 || state == 4 ? 0u : m_nFogColor);
}

bool CanUseProgrammableEffectShader(CDX9GraphicsDevice* device)
{
    if (!device || !device->GetD3DDevice())
        return false;
    D3DCAPS9 caps = {};
    if (FAILED(device->GetD3DDevice()->GetDeviceCaps(&caps)))
        return false;
    // The version words carry the major number above the minor one, so a plain comparison accepts
    // 2.0 and later versions such as 3.0.
    return caps.VertexShaderVersion >= D3DVS_VERSION(2, 0) && caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
}

CDX9ProgrammableEffectShader* CreateProgrammableEffectShader(CDX9GraphicsDevice* device)
{
    if (!CanUseProgrammableEffectShader(device))
        return nullptr;
    CDX9ProgrammableEffectShader* shader = new (std::nothrow) CDX9ProgrammableEffectShader();
    if (!shader)
        return nullptr;
    // The new object holds its single reference, so this Release deletes it along with the
    // programs already created.
    if (!shader->CreatePrograms(device)) {
        shader->Release();
        return nullptr;
    }
    return shader;
}

} // namespace qel2
