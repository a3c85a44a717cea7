/*
 * Holds a shadow map's target, bias and light data, and carries them from the caster pass to the
 * receivers. SetTarget must come first: it works out the format kind, on which the later steps
 * depend, and applies a waiting bias. BeginShadowMap then redirects drawing into the map with
 * m_mShadow as view-projection, and EndShadowMap puts the camera and the saved states back.
 * SetShaderParams turns the same matrix into a texture matrix and passes it on with texel sizes
 * and filter offsets, so casters and receivers agree only while m_mShadow stays unchanged between
 * them.
 */
#include "Client/3D_Engine/Shaders/ShadowMapper.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include <cmath>
#include <new>

namespace qel2 {

namespace {

// The first value is half the slope bias and the second the depth bias. The fourth is the alpha
// reference as a fraction: 0.8 becomes 204 of 255.
constexpr float kDefaultBias[4] = {0.5f, 0.0f, 1.0f, 0.8f};
constexpr int kSamplerStageCount = 8;
// Engine sampler indices: address 1 clamp; filter 0 point, 1 linear; mip filter 0 none.
constexpr uint8_t kAddressClampUV = 0x11;
constexpr uint8_t kFilterLinear = 0x11;
constexpr uint8_t kFilterPoint = 0x00;
constexpr uint8_t kMipFilterNone = 0;
// The engine's comparison index of GREATER.
constexpr uint32_t kCmpGreater = 4;
// Shadow modes (lighting-set word 8) and lighting-set flags the receivers' parameters follow.
constexpr uint32_t kShadowModeOffsets = 4;
// This one is tested as a bit, the offsets value as a lower limit and the axis value for equality.
// Modes 4 to 7 are therefore filtered, and mode 8 is the axis mode.
constexpr uint32_t kShadowModeFiltered = 0x04;
constexpr uint32_t kShadowModeAxis = 8;
constexpr uint32_t kLightingFlagShadowPlane = 0x400;
// The map needs a texel of border on every side and one inside.
constexpr uint32_t kMinMapSide = 3;

S_MATRIX44 Identity()
{
    S_MATRIX44 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Multiplies a row vector by the matrix, so the translation in row 3 counts only as far as w is
// not 0. Offsets with w = 0 are turned and scaled but not moved.
S_VECTOR4 Transform(const S_VECTOR4& v, const S_MATRIX44& m)
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
    return S_VECTOR4{out[0], out[1], out[2], out[3]};
}

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return S_VECTOR4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

S_VECTOR4 Normalize3(const S_VECTOR4& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length also gives the zero vector instead of passing
    // through the division.
    if (!(len > 0.0f))
        return S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
    return S_VECTOR4{v.x / len, v.y / len, v.z / len, 0.0f};
}

} // namespace

// The depth kind sends BeginShadowMap down its depth path. An index not listed gives
// kShadowFormatNone, which is drawn like a colour format.
int32_t CShadowMapper::FormatKindOf(int formatIndex)
{
    switch (formatIndex) {
    case 0: case 1: case 9: case 10: case 33: case 34:
        return kShadowFormatColour;
    case 2: case 3: case 4: case 11: case 12: case 13: case 35: case 36:
        return kShadowFormatColourWide;
    case 5: case 19: case 20: case 21: case 31: case 32:
        return kShadowFormatDepth;
    default:
        return kShadowFormatNone;
    }
}

// Returns null without an allocator or memory. The object is built in the allocator's memory, so
// it must end through Release, never through delete.
CShadowMapper* CShadowMapper::Create(IMemoryAllocator* allocator, CParamBlock* block)
{
    if (!allocator)
        return nullptr;
    void* memory = allocator->AllocZeroed(sizeof(CShadowMapper));
    if (!memory)
        return nullptr;
    CShadowMapper* mapper = new (memory) CShadowMapper();
    mapper->Setup(allocator, block);
    return mapper;
}

void CShadowMapper::Setup(IMemoryAllocator* allocator, CParamBlock* block)
{
    m_pAllocator = allocator;
    m_mShadow = Identity();
    ResetBounds();
    if (block) {
        block->AddRef();
        m_pBlock = block;
        block->SetVector(0, kDefaultBias);
    }
}

CShadowMapper::~CShadowMapper()
{
    ReleaseRef(m_pSecondTexture);
    ReleaseRef(m_pMapTexture);
    ReleaseRef(m_pSeparateSurface);
    // The entry belongs to the map texture released above, so this pointer holds no reference of
    // its own.
    m_pMapEntry = nullptr;
    if (m_pBlock)
        m_pBlock->Release();
    m_pBlock = nullptr;
}

int32_t CShadowMapper::Release()
{
    const int32_t n = --m_nRefCount;
    if (n == 0) {
        // The allocator is copied out first, because the member is gone once the destructor has
        // run.
        IMemoryAllocator* allocator = m_pAllocator;
        this->~CShadowMapper();
        allocator->Free(this);
    }
    return n;
}

S_DX9_TEX_ENTRY* CShadowMapper::GetSecondTexEntry() const
{
    return m_pSecondTexture ? &m_pSecondTexture->GetEntry() : nullptr;
}

void CShadowMapper::SetSecondTexture(CDX9Texture* texture)
{
    if (texture)
        texture->AddRef();
    ReleaseRef(m_pSecondTexture);
    m_pSecondTexture = texture;
}

void CShadowMapper::SetLightRecord(const S_VECTOR4 record[6])
{
    for (int i = 0; i < 6; ++i)
        m_aLight[i] = record[i];
}

// Keeps the caller's pointer without copying the boxes, so they must outlive their use here. A
// null list or a zero count always ends as null with count 0.
void CShadowMapper::SetCasters(const S_SHADOW_BOX* casters, uint32_t count)
{
    m_pCasters = count != 0 ? casters : nullptr;
    m_nCasterCount = casters ? count : 0;
}

// The values wait here until the next SetTarget with a texture writes them into the parameter
// block.
void CShadowMapper::SetBias(float slope, float depth)
{
    m_afBias[0] = slope;
    m_afBias[1] = depth;
    m_bBiasPending = true;
}

// Builds two offsets of length m_fOffsetRadius at right angles to the light axis and to each
// other. Techniques other than directional and spot use straight down as the axis.
void CShadowMapper::BuildOffsets()
{
    S_VECTOR4 v = {0.0f, -1.0f, 0.0f, 0.0f};
    if (m_nTechnique == SHADOW_TECHNIQUE_DIRECTIONAL)
        v = m_aLight[0];
    else if (m_nTechnique == SHADOW_TECHNIQUE_SPOT)
        v = m_aLight[1];
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    // The helper is the coordinate axis on which v is smallest, so it cannot be parallel to v and
    // the cross product does not vanish. For v = (0, -1, 0) it is x, which gives u = (0, 0, 1) and
    // w = (-1, 0, 0).
    S_VECTOR4 e = {0.0f, 0.0f, 1.0f, 0.0f};
    if (ay > ax && ax <= az)
        e = S_VECTOR4{1.0f, 0.0f, 0.0f, 0.0f};
    else if (ay <= ax && ay < az)
        e = S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f};
    const S_VECTOR4 u = Normalize3(Cross(v, e));
    const S_VECTOR4 w = Normalize3(Cross(v, u));
    const float r = m_fOffsetRadius;
    m_vOffsetU = S_VECTOR4{u.x * r, u.y * r, u.z * r, u.w * r};
    m_vOffsetW = S_VECTOR4{w.x * r, w.y * r, w.z * r, w.w * r};
    m_vLightAxis = v;
}

bool CShadowMapper::SetTarget(CDX9Texture* texture, CDX9Surface* surface)
{
    if (texture) {
        S_DX9_TEX_ENTRY& entry = texture->GetEntry();
        m_nFormatKind = FormatKindOf(entry.GetFormat());
        m_bDepthFormat = m_nFormatKind == kShadowFormatDepth;
        if (m_bBiasPending) {
            m_bBiasPending = false;
            if (m_pBlock) {
                // The slope is stored halved and BeginShadowMap doubles it again, so a slope of 3
                // is kept as 1.5. The third and fourth values are carried over, because SetVector
                // writes the whole row.
                const S_PARAM_ROW* row = m_pBlock->GetRow(0);
                const float bias[4] = {m_afBias[0] * 0.5f, m_afBias[1], row ? row->value.f[2] : kDefaultBias[2],
                                       row ? row->value.f[3] : kDefaultBias[3]};
                m_pBlock->SetVector(0, bias);
            }
        }
        entry.nAddressUV = kAddressClampUV;
        entry.nFilter = m_bDepthFormat ? kFilterLinear : kFilterPoint;
        entry.nMipFilter = kMipFilterNone;
        texture->AddRef();
    }
    if (surface)
        surface->AddRef();
    // Both new references are taken by now, so setting the same texture or surface again cannot
    // free it.
    ReleaseRef(m_pMapTexture);
    ReleaseRef(m_pSeparateSurface);
    m_pMapTexture = texture;
    m_pSeparateSurface = surface;
    m_pMapEntry = texture ? &texture->GetEntry() : nullptr;
    return true;
}

// Binds and clears the map and sets the states for drawing casters. False means that no map was
// begun and EndShadowMap has nothing to undo. On true, EndShadowMap must follow, or the target and
// the changed states stay in place.
bool CShadowMapper::BeginShadowMap(CDX9GraphicsDevice* device, int32_t index)
{
    CShaderStateManager* manager = CShaderStateManager::GetInstance();
    if (!device || index < 0 || static_cast<uint32_t>(index) >= m_nMapCount || !m_pMapTexture || !manager)
        return false;
    CDX9Surface* map = m_pMapTexture->GetLevelSurface(0);
    if (!map)
        return false;
    const uint32_t width = map->GetWidth();
    const uint32_t height = map->GetHeight();
    // The one-texel border of the scissor would leave nothing (or a negative size) to draw.
    if (width < kMinMapSide || height < kMinMapSide)
        return false;

    // The map may still be bound as a texture from an earlier receiver pass, and Direct3D 9 does
    // not allow sampling a texture that is also the render target.
    for (int stage = 0; stage < kSamplerStageCount; ++stage)
        device->SetTexContext(static_cast<uint32_t>(stage), nullptr);

    const S_DX9_RENDER_STATES& states = device->GetStates();
    const S_PARAM_ROW* bias = m_pBlock ? m_pBlock->GetRow(0) : nullptr;
    const float sbias[4] = {bias ? bias->value.f[0] : kDefaultBias[0], bias ? bias->value.f[1] : kDefaultBias[1],
                            bias ? bias->value.f[2] : kDefaultBias[2], bias ? bias->value.f[3] : kDefaultBias[3]};
    bool bound = false;
    if (m_bDepthFormat) {
        // The states must be saved before the setters below change them.
        m_fSavedSlopeBias = states.fSlopeScaleDepthBias;
        m_fSavedDepthBias = states.fDepthBias;
        m_nSavedBiasMode = states.nDepthBiasMode;
        m_nSavedAlphaFunc = states.nAlphaFunc;
        m_nSavedAlphaRef = states.nAlphaRef;
        device->SetDepthBiasMode(1);
        device->SetDepthBias(2.0f * sbias[0], sbias[1]);
        // A negative reference becomes 0, since converting a negative float to an unsigned integer
        // is undefined.
        const float reference = sbias[3] * 255.0f;
        device->SetAlphaFunc(kCmpGreater, reference > 0.0f ? static_cast<uint32_t>(reference) : 0u);
        // For a depth map the separate surface is the colour target and the map is the depth
        // buffer. In the colour branch further down the two swap roles.
        if (m_pSeparateSurface) {
            CDX9Surface* colour = m_pSeparateSurface;
            bound = device->BeginTarget(&colour, map, 1, true, m_nClearFlags, 0, 1.0f, 0);
        } else {
            bound = device->BeginDepthTarget(map, true, m_nClearFlags & ~0xFu, 1.0f, 0);
        }
        if (bound) {
            // Saved only after the target is bound, so the failure branch has no colour writes to
            // restore.
            m_anSavedColourWrite[0] = device->GetStates().anColorWrite[0] & 1;
            m_anSavedColourWrite[1] = (device->GetStates().anColorWrite[0] >> 1) & 1;
            device->SetColorWriteEnable(0, false, false);
        } else {
            // No map was begun, so EndShadowMap will not run: put back the bias and alpha states
            // set above, or later draws would keep the depth-map settings.
            device->SetAlphaFunc(m_nSavedAlphaFunc, m_nSavedAlphaRef);
            device->SetDepthBias(m_fSavedSlopeBias, m_fSavedDepthBias);
            device->SetDepthBiasMode(m_nSavedBiasMode);
        }
    } else {
        bound = device->BeginTarget(&map, m_pSeparateSurface, 1, true, m_nClearFlags, 0xFFFFFF, 1.0f, 0);
    }
    if (!bound)
        return false;
    // Set only once a target is bound. EndShadowMap relies on it to pop exactly one target set.
    m_bMapBegun = true;

    device->SetScissorTestEnable(true);
    S_DX9_RECT scissor = {};
    // The outer texels stay as the begin left them, since casters cannot draw there. A 512 x 512
    // map gets the rectangle at (1, 1) with 510 x 510 texels. With clamped addressing, lookups
    // outside the map then read this border.
    scissor.nX = 1;
    scissor.nY = 1;
    scissor.nWidth = width - 2;
    scissor.nHeight = height - 2;
    device->SetScissorRect(scissor);
    manager->SetViewProjection(m_mShadow);
    return true;
}

bool CShadowMapper::EndShadowMap(CDX9GraphicsDevice* device)
{
    // Without a begun map there is no target to end and the saved states were never taken.
    if (!device || !m_bMapBegun)
        return false;
    // Cleared at once, so a second call returns false and pops nothing.
    m_bMapBegun = false;
    if (CShaderStateManager* manager = CShaderStateManager::GetInstance())
        manager->SetViewProjection(m_Camera.mViewProjection);
    // Must be the same format kind as at BeginShadowMap. A SetTarget between the two calls could
    // change it, and the wrong set of states would be restored.
    if (m_bDepthFormat) {
        device->SetColorWriteEnable(0, m_anSavedColourWrite[0] != 0, m_anSavedColourWrite[1] != 0);
        device->SetDepthBias(m_fSavedSlopeBias, m_fSavedDepthBias);
        device->SetDepthBiasMode(m_nSavedBiasMode);
        device->SetAlphaFunc(m_nSavedAlphaFunc, m_nSavedAlphaRef);
    }
    if (device->GetStates().bScissorTest)
        device->SetScissorTestEnable(false);
    // Exactly the one set BeginShadowMap pushed goes. The device's PopTargets takes no flag and
    // gives no result, for depth and colour maps alike, so the end of a begun map answers true.
    device->PopTargets();
    return true;
}

// Gives receivers what they need to sample the map. A null shader still gets the texel sizes and
// the shadow matrix; the offsets depend on its lighting set and are left out.
void CShadowMapper::SetShaderParams(CShader* shader)
{
    CShaderStateManager* manager = CShaderStateManager::GetInstance();
    CParamBlock* control = manager ? manager->GetBlock(SSB_CONTROL) : nullptr;
    if (!control)
        return;
    float halfX = 0.0f, halfY = 0.0f;
    if (m_pMapTexture) {
        const S_DX9_TEX_ENTRY& entry = m_pMapTexture->GetEntry();
        const float w = static_cast<float>(entry.nWidth);
        const float h = static_cast<float>(entry.nHeight);
        // An empty texture would divide by zero, so both rows keep their values and the half-texel
        // shift stays 0.
        if (w > 0.0f && h > 0.0f) {
            const float sc[4] = {1.0f / w, 1.0f / h, w, h};
            const float sc2[4] = {-1.5f / w, -1.5f / h, 2.0f / w, 2.0f / h};
            control->SetVector(CR_SC_SM, sc);
            control->SetVector(CR_SC_SM2, sc2);
            halfX = 0.5f / w;
            halfY = 0.5f / h;
        }
    }
    // T = shadow matrix x scale (0.5, -0.5, 1) x translation (0.5 + half texel, ...).
    S_MATRIX44 t = m_mShadow;
    // Takes projection space to texture space with y turned over. x = -1 becomes 0 and x = 1
    // becomes 1, then half a texel is added, which for a map 1024 wide is about 0.00049. The
    // translation scales with w, so this also holds before the perspective divide.
    MatrixMultiplyScaling(&t, t, S_VECTOR4{0.5f, -0.5f, 1.0f, 1.0f});
    MatrixMultiplyTranslation(&t, t, S_VECTOR4{0.5f + halfX, 0.5f + halfY, 0.0f, 0.0f});
    manager->SetShadowMatrices(&t, 1);

    if (!shader)
        return;
    const S_SHADER_LIGHTING_SET& lighting = shader->GetLightingSet();
    const uint32_t mode = lighting.aWord[8];
    if (mode >= kShadowModeOffsets) {
        m_aTransformedOffsets[0] = Transform(m_vOffsetU, t);
        m_aTransformedOffsets[1] = Transform(m_vOffsetW, t);
        // The array is a member and not a local, so it is still there after this call returns.
        control->SetArrayRef(CR_L_PLANE, m_aTransformedOffsets, sizeof(m_aTransformedOffsets));
        control->MarkRange(CR_L_PLANE, 0, 2);
        // Starts from the row's present values, so components that a mode does not set keep them.
        // In filtered modes that is the third one.
        const S_PARAM_ROW* row = control->GetRow(CR_JITTER);
        float jitter[4] = {row ? row->value.f[0] : 0.0f, row ? row->value.f[1] : 0.0f, row ? row->value.f[2] : 0.0f,
                           row ? row->value.f[3] : 0.0f};
        if (mode & kShadowModeFiltered) {
            // The factor is 1/32, so a filter width of 4 gives 0.125.
            jitter[0] = m_fFilterWidth * 0.03125f;
            jitter[1] = m_fFilterWidth * 0.03125f;
            jitter[3] = 1.0f;
        } else if (mode == kShadowModeAxis) {
            S_MATRIX44 inverse;
            // A singular transform has no inverse and would give NaN offsets; the axis row then
            // keeps its earlier value.
            if (InvertMatrix44IfRegular(&inverse, t)) {
                // The axis is treated like a plane normal, which needs the transposed inverse to
                // stay at right angles to its plane under a matrix that scales unevenly.
                S_MATRIX44 inverseTransposed;
                MatrixTranspose(&inverseTransposed, inverse);
                m_aTransformedOffsets[2] = Transform(m_vLightAxis, inverseTransposed);
                control->MarkRange(CR_L_PLANE, 2, 1);
            }
            const S_VECTOR4 axis = Transform(m_vLightAxis, t);
            jitter[0] = axis.x;
            jitter[1] = axis.y;
            jitter[2] = axis.z;
            jitter[3] = axis.w;
        }
        control->SetVector(CR_JITTER, jitter);
    }
    if (lighting.aWord[0] & kLightingFlagShadowPlane)
        manager->UpdateShadowPlane();
}

} // namespace qel2
