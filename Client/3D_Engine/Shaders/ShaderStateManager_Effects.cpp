// The shader state manager's derived effect values: fog (device fog and the "fog" row),
// scattering, the shadow plane, shadow sampling, texture blending and the material colours.
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/Shaders/ShaderStateHelpers.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

// log2(0.05): the exponential forms reach a factor of 0.05 at the end distance.
const float kFogLog = std::log2(0.05f);

// Texture-blend operations 0 to 5: x, y, z, w, e.
const float kBlendTable[6][5] = {
    {0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, -1, 0}, {0, 0, 0, 0, 1}, {0, 1, 1, 0, 0},
};

// Keeps an operation from the caller inside the six table rows; anything outside 0 to 5 acts as
// operation 0.
int32_t BlendOp(int32_t op) { return op >= 0 && op <= 5 ? op : 0; }

} // namespace

void CShaderStateManager::SetFogMode(int32_t mode, int32_t variant)
{
    m_nFogMode = mode;
    m_nFogVariant = variant;
    ApplyFog(m_pLightSet ? &m_pLightSet->fog : &m_Fog);
}

// Null reuses the fog held from the last call, which is how SetFogMode reapplies it without a
// light set. One branch chooses between device fog and the shader's own; the next derives the row
// {x, y}, meant to be evaluated as x * d + y for a distance d (d squared in variant 0, mode 3).
void CShaderStateManager::ApplyFog(const S_FOG* fog)
{
    if (fog && fog != &m_Fog)
        m_Fog = *fog;
    const S_FOG& F = m_Fog;
    // The mode comes from the shader file: anything outside 0 to 4 counts as no fog.
    const int32_t mode = m_nFogMode >= 0 && m_nFogMode <= 4 ? m_nFogMode : 0;
    const bool on = m_bFogAllowed && F.nEnable != 0 && mode != 0;
    // An empty or reversed range would divide by zero or flip the sign, so the largest float
    // replaces the slope.
    const float f = F.fEnd > F.fStart ? 1.0f / (F.fEnd - F.fStart) : FLT_MAX;

    if (on && mode == 4) {
        m_pDevice->SetCachedRenderState(m_nFogEnableSent, 0u, D3DRS_FOGENABLE, 0);
        m_pDevice->SetCachedRenderState(m_nFogTableModeSent, 0u, D3DRS_FOGTABLEMODE, 0);
        // The scattering rows take over from device fog in this mode, so they are requested
        // afresh.
        m_bScatterDirty = true;
    } else if (on && m_nFogVariant == 0) {
        m_pDevice->SetCachedRenderState(m_nFogEnableSent, 1u, D3DRS_FOGENABLE, TRUE);
        m_pDevice->SetCachedRenderState(m_nFogTableModeSent, uint32_t(D3DFOG_NONE), D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        const uint32_t colour = FogColorWord(F.afColor);
        m_pDevice->SetCachedRenderState(m_nFogColourSent, uint64_t(colour), D3DRS_FOGCOLOR, colour);
    } else {
        m_pDevice->SetCachedRenderState(m_nFogEnableSent, 0u, D3DRS_FOGENABLE, 0);
        m_pDevice->SetCachedRenderState(m_nFogTableModeSent, 0u, D3DRS_FOGTABLEMODE, 0);
        m_apOwn[SSB_LIGHTING]->SetVector(LR_FOG_COLOUR, F.afColor);
    }

    float x = 0, y = 0;
    if (on && m_nFogVariant == 1) {
        // The row gives t * (d - start) / (end - start), so it is 0 at the start and t at the end.
        // For 10 to 110 in mode 2, x is about 0.0432 and y about -0.432, reaching 4.32 at 110.
        // Mode 3 uses the root because its result is squared later.
        const float t[5] = {0, 1, -kFogLog, std::sqrt(-kFogLog), 1};
        x = t[mode] * f;
        y = -F.fStart * t[mode] * f;
    } else if (on && m_nFogVariant == 0) {
        switch (mode) {
        case 1:
            // Falls from 1 at the start to 0 at the end: 10 to 110 gives x = -0.01 and y = 1.1.
            x = -f;
            y = f * F.fEnd;
            break;
        case 2:
            x = f * kFogLog;
            y = -F.fStart * f * kFogLog;
            break;
        case 3:
            // Linear in the squared distance: 0 at the start and log2(0.05) at the end, unlike
            // variant 1, which squares the distance past the start.
            x = F.fEnd > F.fStart ? kFogLog / (F.fEnd * F.fEnd - F.fStart * F.fStart) : -FLT_MAX;
            y = -F.fStart * F.fStart * x;
            break;
        default:
            x = f;
            y = -f * F.fStart;
            break;
        }
    } else if (!on && m_nFogVariant == 0 && mode == 1) {
        // Linear fog that is switched off needs a constant factor of 1; for the exponential modes
        // the zero row already means an exponent of 0.
        y = 1;
    }
    const float row[4] = {x, y, 0, 0};
    m_apOwn[SSB_LIGHTING]->SetVector(LR_FOG, row);
}

void CShaderStateManager::SetScatteringInputs(const float rayleigh[3], const float mie[3], float g, float k, float a,
                                              float w)
{
    for (int i = 0; i < 3; ++i) {
        m_afRayleigh[i] = rayleigh[i];
        m_afMie[i] = mie[i];
    }
    m_fAsymmetry = g;
    m_fSunIntensity = k;
    m_fAmbientScale = a;
    m_fScatterExtra = w;
    m_bScatterDirty = true;
}

// Builds the four "scat" vectors from the stored inputs, the first directional light's colour and
// the ambient sum. It reads m_pLightSet and the extra hemisphere records directly, so both must
// still be valid when it runs. It does not reset m_bScatterDirty.
void CShaderStateManager::ComputeScattering()
{
    const float* R = m_afRayleigh;
    const float* M = m_afMie;
    const float g = m_fAsymmetry;
    float E[3], s[3];
    for (int i = 0; i < 3; ++i) {
        E[i] = R[i] + M[i];
        // Intensity over the summed coefficients: k = 10 with 0.2 + 0.3 gives 20. A sum near zero
        // is passed on instead of being divided by.
        s[i] = std::fabs(E[i]) >= 1.1920929e-5f ? m_fSunIntensity / E[i] : E[i];
    }
    const S_LIGHT_SET* L = m_pLightSet;
    if (L && L->nDirCount && L->pDirLights) {
        const S_VECTOR4& colour = L->pDirLights[1];
        s[0] *= colour.x;
        s[1] *= colour.y;
        s[2] *= colour.z;
    }
    S_VECTOR4 ambient = L ? L->vAmbient : S_VECTOR4{0, 0, 0, 0};
    float lower[3] = {ambient.x, ambient.y, ambient.z};
    const auto addLower = [&](const S_VECTOR4* records, uint32_t count) {
        for (uint32_t i = 0; records && i < count; ++i) {
            // Slot 2 of a hemisphere record is the one PackLights sends as ambient; the 64-bit
            // index keeps large counts from wrapping.
            const S_VECTOR4& c = records[uint64_t(i) * kHemiLightSlots + 2];
            lower[0] += c.x;
            lower[1] += c.y;
            lower[2] += c.z;
        }
    };
    if (L)
        addLower(L->pHemiLights, L->nHemiCount);
    addLower(m_apExtra[3], m_anExtraCount[3]);
    const float mieScale = (1 - g) * (1 - g) * 0.07957747f;
    // The fourth components carry scalars beside the colours; g = 0.5 gives -1 and 1.25 in the
    // first two.
    const S_VECTOR4 scat[4] = {
        {s[0] * R[0] * 0.059683103f, s[1] * R[1] * 0.059683103f, s[2] * R[2] * 0.059683103f, -2 * g},
        {s[0] * M[0] * mieScale, s[1] * M[1] * mieScale, s[2] * M[2] * mieScale, 1 + g * g},
        {-E[0], -E[1], -E[2], m_fScatterExtra},
        {m_fAmbientScale * lower[0], m_fAmbientScale * lower[1], m_fAmbientScale * lower[2], ambient.w},
    };
    m_apOwn[SSB_CONTROL]->SetVectorArray(CR_SCAT, 0, 4, &scat[0].x);
}

// Derives a plane whose value falls from 1 at the near shadow depth to 0 at the far one, then
// moves it into the space of the first shadow matrix. It must run again after the view-projection,
// that matrix or the depth range changes. An empty range keeps {0, 0, 0, 1}, a constant 1 for
// points with w = 1.
void CShaderStateManager::UpdateShadowPlane()
{
    float plane[4] = {0, 0, 0, 1};
    if (m_fShadowFar > m_fShadowNear) {
        const float s = -1.0f / (m_fShadowFar - m_fShadowNear);
        // The fourth matrix column yields a point's projected w, so this is (far - w) / (far -
        // near): for 10 to 110, w = 60 gives 0.5.
        const float p[4] = {m_mW2P.m[0][3] * s, m_mW2P.m[1][3] * s, m_mW2P.m[2][3] * s,
                            (m_mW2P.m[3][3] - m_fShadowFar) * s};
        S_MATRIX44 inv;
        // A singular screen matrix has no inverse and would send NaN constants, so the plane is
        // then sent untransformed.
        if (InvertMatrix44IfRegular(&inv, m_aW2S[0])) {
            // Row vector times the transpose of the inverse.
            S_MATRIX44 t;
            // Points transform by the matrix, so a plane needs the inverse transpose to give the
            // same value at the transformed point.
            MatrixTranspose(&t, inv);
            for (int j = 0; j < 4; ++j)
                plane[j] = p[0] * t.m[0][j] + p[1] * t.m[1][j] + p[2] * t.m[2][j] + p[3] * t.m[3][j];
        } else {
            std::memcpy(plane, p, sizeof(plane));
        }
    }
    m_apOwn[SSB_CONTROL]->SetVector(CR_SD_PLANE, plane);
}

void CShaderStateManager::SetShadowSampling(int32_t mode)
{
    m_nShadowSampling = mode;
    CParamBlock* c = m_apOwn[SSB_CONTROL];
    int32_t sm[3] = {0, 0, 0};
    const uint32_t m = static_cast<uint32_t>(mode);
    if (m == 0) {
    } else if (m <= 3) {
        // Modes 1, 2 and 3 give {1, 0, 0}, {1, 1, 0} and {1, 0, 1}.
        sm[0] = 1;
        sm[1] = static_cast<int32_t>((m - 1) & 1);
        sm[2] = static_cast<int32_t>(((m - 1) >> 1) & 1);
    } else {
        sm[0] = sm[1] = sm[2] = 1;
        // Mode 4 gives loop 4 and scale 1/16, mode 5 loop 12 and 1/32. Larger modes without bit 2,
        // such as 8, leave both rows alone.
        if (m & 4) {
            c->SetInt(CR_SS_LOOP, static_cast<int32_t>(8 * m - 28));
            const S_PARAM_ROW* jitter = c->GetRow(CR_JITTER);
            // The setter takes a whole vector, so the other three components are read back and
            // only z changes.
            float j[4] = {jitter->value.f[0], jitter->value.f[1], 1.0f / static_cast<float>(int64_t(16) * m - 48),
                          jitter->value.f[3]};
            c->SetVector(CR_JITTER, j);
        }
    }
    c->SetValueArray(CR_SM, 0, 3, sm);
}

// Layer 0 has no blend, so pairs[0] is ignored and layer i fills the three vectors from 3 * (i -
// 1). At most eight layers are taken, which exactly fills the 21 vectors of storage.
void CShaderStateManager::SetTextureBlend(uint32_t layerCount, const S_TEXTURE_BLEND_PAIR* pairs)
{
    if (!pairs || layerCount < 2)
        return;
    const uint32_t n = layerCount > kBlendPairs + 1 ? kBlendPairs + 1 : layerCount;
    for (uint32_t i = 1; i < n; ++i) {
        const int32_t A = BlendOp(pairs[i].nA);
        const int32_t B = BlendOp(pairs[i].nB);
        // The pair is kept as given, not clamped, so that UpdateTextureBlend compares like with
        // like.
        m_aBlendPairs[i - 1] = pairs[i];
        const float* a = kBlendTable[A];
        const float* b = kBlendTable[B];
        // Interleaves both table rows: A = 3 with B = 1 gives {0, 1, 0, 1}, {1, 0, 0, -1} and
        // zeros.
        const S_VECTOR4 v[3] = {{a[0], b[0], b[1], a[1]}, {a[2], b[2], b[3], a[3]}, {a[4], a[4], a[4], b[4]}};
        m_apOwn[SSB_CONTROL]->SetVectorArray(CR_TEX_BLEND, 3 * (i - 1), 3, &v[0].x);
    }
    m_nBlendLayers = n;
    m_apOwn[SSB_CONTROL]->MarkRange(CR_TEX_BLEND, 0, 3 * (n - 1));
}

void CShaderStateManager::UpdateTextureBlend(uint32_t layerCount, const S_TEXTURE_BLEND_PAIR* pairs)
{
    if (!pairs || layerCount < 2)
        return;
    const uint32_t n = layerCount > kBlendPairs + 1 ? kBlendPairs + 1 : layerCount;
    for (uint32_t i = 1; i < n; ++i) {
        // A layer beyond those last set has no valid pair to compare with, so it counts as
        // changed; one change rewrites every layer.
        if (i >= m_nBlendLayers || pairs[i].nA != m_aBlendPairs[i - 1].nA || pairs[i].nB != m_aBlendPairs[i - 1].nB) {
            SetTextureBlend(layerCount, pairs);
            return;
        }
    }
}

void CShaderStateManager::ApplyMaterialColour(int32_t row, const float colour[4])
{
    const float v[4] = {colour[0] * m_afColourScale[0], colour[1] * m_afColourScale[1], colour[2] * m_afColourScale[2],
                        colour[3] * m_afColourScale[3]};
    m_apOwn[SSB_MATERIAL]->SetVector(row, v);
}

// Compares the unscaled colour byte by byte and returns true only when the row was rewritten. A
// scale change therefore goes through SetColourScale, since the same colour would be skipped here.
bool CShaderStateManager::SetDiffuseColour(const float colour[4])
{
    if (std::memcmp(colour, m_afLastDiffuse, sizeof(m_afLastDiffuse)) == 0)
        return false;
    std::memcpy(m_afLastDiffuse, colour, sizeof(m_afLastDiffuse));
    ApplyMaterialColour(MR_DIFF, colour);
    return true;
}

bool CShaderStateManager::SetAmbientColour(const float colour[4])
{
    if (std::memcmp(colour, m_afLastAmbient, sizeof(m_afLastAmbient)) == 0)
        return false;
    std::memcpy(m_afLastAmbient, colour, sizeof(m_afLastAmbient));
    ApplyMaterialColour(MR_AMB, colour);
    return true;
}

// The remembered colours are unscaled, so reapplying them replaces the old scale instead of
// compounding it.
void CShaderStateManager::SetColourScale(const float scale[4])
{
    std::memcpy(m_afColourScale, scale, sizeof(m_afColourScale));
    ApplyMaterialColour(MR_DIFF, m_afLastDiffuse);
    ApplyMaterialColour(MR_AMB, m_afLastAmbient);
}

void CShaderStateManager::SetMaterialIndexFlag(bool flag) { m_apOwn[SSB_CONTROL]->SetFloat(CR_MAT_IDX, flag ? 1.0f : 0.0f); }

} // namespace qel2
