/*
 * Turns wind, time and a few material settings into the vertex constants of a waving animation.
 * OnCreate fills the accessory block with defaults and finds or makes the waving block, which can
 * be shared through the extra blocks. On each Commit the timer row gives the phase, the constant
 * set is selected, and UpdateWaving derives the vertex rows from changed inputs before the base
 * class commits. The waving block has to exist by then, so Commit relies on a successful OnCreate.
 */
#include "Client/3D_Engine/Shaders/WavingAnimationShader.h"

#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

// Values within this distance of zero are never used as divisors; NonSmall guards the periods,
// lengths and wind strength below.
constexpr float kEps = 1.1920928955078125e-05f;

bool NonSmall(float x) { return x <= -kEps || x >= kEps; }

// Integer part towards zero removed, sign kept.
float Frac(float x) { return x - std::trunc(x); }

// The phase of period p on the time row t.
float Phase(const float t[4], float p)
{
    const float e = 1.0f / p;
    // Time is t[2] * t[1] + t[0]; whole periods are dropped from the large part first to keep
    // precision. With t = (0.5, 1, 10) and p = 4, Frac(2.5) * 1 + 0.125 = 0.625, the fraction of
    // 10.5 / 4. The result may still exceed 1, and p must not be near zero.
    return Frac(t[2] * e) * t[1] + t[0] * e;
}

constexpr uint32_t V = kParamStageVertex;

// The rows with stage 0 are inputs only: UpdateWaving turns waTrnk, waLeaf and waTex into waTatt,
// waLatt and waUV. The order must match the WMR_ row numbers.
const S_PARAM_ROW_DESC kMaterialRows[] = {
    {"waTatt", V, PARAM_FLOAT4, 0}, {"waLatt", V, PARAM_FLOAT3, 0}, {"waUV", V, PARAM_FLOAT4, 0},
    {"waMrg", V, PARAM_FLOAT2, 0},  {"waWNum", V, PARAM_FLOAT4, 0}, {"waTrnk", 0, PARAM_FLOAT4, 0},
    {"waLeaf", 0, PARAM_FLOAT3, 0}, {"waTex", 0, PARAM_FLOAT4, 0},
};
const S_PARAM_BLOCK_DESC kMaterialDesc = {nullptr, 0, 8, kMaterialRows};

const S_PARAM_ROW_DESC kWavingRows[] = {
    {"waWind", V, PARAM_FLOAT4, 0}, {"waPhs", V, PARAM_FLOAT, 0},  {"animF", V, PARAM_FLOAT4, 16},
    {"osciF", V, PARAM_FLOAT4, 16}, {"waMask", V, PARAM_FLOAT4, 4}, {"waCycle", 0, PARAM_FLOAT, 0},
};
const S_PARAM_BLOCK_DESC kWavingDesc = {nullptr, 0, 6, kWavingRows};

float g_aWavingMask[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Storage behind the waving block's rows: animF, osciF, then the time copy.
struct S_WAVING_STORAGE {
    float aAnim[16][4];
    float aOsci[16][4];
    float aTime[4];
};

uint64_t Bit(int32_t row) { return uint64_t(1) << row; }

} // namespace

const S_PARAM_BLOCK_DESC* CWavingAnimationShader::GetMaterialDescriptor() { return &kMaterialDesc; }
const S_PARAM_BLOCK_DESC* CWavingAnimationShader::GetWavingDescriptor() { return &kWavingDesc; }

CParamBlock* CWavingAnimationShader::CreateWavingBlock(IMemoryAllocator* allocator)
{
    CParamBlock* b = CParamBlock::Create(allocator, &kWavingDesc, sizeof(S_WAVING_STORAGE));
    if (!b)
        return nullptr;
    auto* s = static_cast<S_WAVING_STORAGE*>(b->GetExtra());
    // Cleared before the rows are pointed at it, so animF and osciF start as zeros instead of
    // whatever the allocation held.
    std::memset(s, 0, sizeof(*s));
    const float zero[4] = {0, 0, 0, 0};
    b->SetVector(WBR_WIND, zero);
    b->SetFloat(WBR_PHASE, 0);
    b->SetArrayRef(WBR_ANIM, s->aAnim, sizeof(s->aAnim));
    b->SetArrayRef(WBR_OSCI, s->aOsci, sizeof(s->aOsci));
    b->SetArrayRef(WBR_MASK, g_aWavingMask, sizeof(g_aWavingMask));
    // A nonzero default cycle lets Commit compute a phase without a division by zero.
    b->SetFloat(WBR_CYCLE, 1.0f);
    return b;
}

CWavingAnimationShader::~CWavingAnimationShader()
{
    if (m_pWavingBlock) {
        CParamBlock* b = m_pWavingBlock;
        // The member is cleared before the release, so nothing reached from Release can find the
        // old pointer through this shader.
        m_pWavingBlock = nullptr;
        b->Release();
    }
}

bool CWavingAnimationShader::OnCreate()
{
    if (!CShader::OnCreate())
        return false;
    // The material rows come first in the accessory block. They are written by row number, so a
    // block without the material descriptor would take these writes into another descriptor's rows.
    CParamBlock* m = m_pAccessoryBlock;
    if (!m || !m->HasDescriptor(&kMaterialDesc))
        return false;
    const float zero[4] = {0, 0, 0, 0};
    const float trunk[4] = {1, 0.3f, 0.01f, 1};
    const float tex[4] = {0, 0, 1, 1};
    m->SetVector(WMR_TATT, zero);
    m->SetFloat3(WMR_LATT, 0, 0, 0);
    m->SetVector(WMR_UV, zero);
    m->SetFloat2(WMR_MRG, 1, 1);
    m->SetVector(WMR_WNUM, zero);
    m->SetVector(WMR_TRNK, trunk);
    m->SetFloat3(WMR_LEAF, 1, 0.3f, 0.01f);
    m->SetVector(WMR_TEX, tex);

    // An attached waving block is reused so that its users share one wind and phase. The added
    // reference balances the release in the destructor.
    if (CParamBlock* shared = FindExtraBlock(&kWavingDesc)) {
        shared->AddRef();
        m_pWavingBlock = shared;
        return true;
    }
    CParamBlock* own = CreateWavingBlock(m_pAllocator);
    if (!own)
        return false;
    if (!AddExtraBlock(own)) {
        own->Release();
        return false;
    }
    // The extra slot holds one reference, the shader's waving pointer the creator's.
    m_pWavingBlock = own;
    return true;
}

bool CWavingAnimationShader::IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested)
{
    if (!CShader::IsStateCompatible(constantSet, requested))
        return false;
    const uint32_t size = m_pFile ? m_pFile->GetConstSetSize() : 0;
    // Only zero against nonzero matters in the first two words: 5 and 9 match, 0 and 9 don't. A
    // word that doesn't fit the set's size is skipped, so a 4-byte set compares one word.
    for (uint32_t w = 0; w < 2 && 4 * (w + 1) <= size; ++w) {
        uint32_t a, b;
        std::memcpy(&a, constantSet + 4 * w, 4);
        std::memcpy(&b, requested + 4 * w, 4);
        if ((a != 0) != (b != 0))
            return false;
    }
    return true;
}

void CWavingAnimationShader::Commit()
{
    CParamBlock* wb = m_pWavingBlock;
    const float* t = m_pManager->GetBlock(SSB_CONTROL)->GetRow(CR_TIMER)->value.f;
    auto* s = static_cast<S_WAVING_STORAGE*>(wb->GetExtra());
    if (s)
        std::memcpy(s->aTime, t, sizeof(s->aTime));
    const float c = wb->GetRow(WBR_CYCLE)->value.f[0];
    // With a cycle near zero the phase keeps its last value.
    if (NonSmall(c))
        wb->SetFloat(WBR_PHASE, Phase(t, c));
    if (m_nFlags & kShaderSelectConstSet)
        SelectConstantSet();
    UpdateWaving();
    CShader::Commit();
}

void CWavingAnimationShader::UpdateWaving()
{
    CParamBlock* wb = m_pWavingBlock;
    CParamBlock* m = m_pAccessoryBlock;
    const float* t = m_pManager->GetBlock(SSB_CONTROL)->GetRow(CR_TIMER)->value.f;
    // 0 updates the trunk only, 1 the leaf and texture rows only, any other value both. The
    // default 2 therefore covers a missing or too small constant set.
    uint32_t u = 2;
    if (m_pCurrentConstSet && m_pFile->GetConstSetSize() >= 4)
        std::memcpy(&u, m_pCurrentConstSet, 4);
    const uint64_t wDirty = wb->GetDirtyMask();
    const uint64_t mDirty = m->GetDirtyMask();

    if (wDirty & (Bit(WBR_WIND) | Bit(WBR_CYCLE))) {
        const float c = wb->GetRow(WBR_CYCLE)->value.f[0];
        const float* w = wb->GetRow(WBR_WIND)->value.f;
        const float h = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        float n[4] = {0, 0, 0, 0};
        if (NonSmall(c) && NonSmall(h)) {
            // Divides the wind by its squared length and the cycle, so its dot product with the
            // wind is 1 / c. Wind (2, 0, 0) with c = 4 gives k = 1/16 and n = (0.125, 0, 0). No
            // wind or no cycle leaves zeros.
            const float k = 1.0f / (c * h);
            for (int i = 0; i < 4; ++i)
                n[i] = w[i] * k;
        }
        m->SetVector(WMR_WNUM, n);
    }
    if (u != 0 && (mDirty & Bit(WMR_TEX))) {
        const float* x = m->GetRow(WMR_TEX)->value.f;
        const float dx = x[2] - x[0], dy = x[3] - x[1];
        // Start point, then unit direction to the end point: (0, 0, 1, 1) gives (0, 0, 0.707,
        // 0.707). Coinciding points leave the direction at zero.
        float v[4] = {x[0], x[1], 0, 0};
        if (NonSmall(dx) || NonSmall(dy)) {
            const float len = std::sqrt(dx * dx + dy * dy);
            v[2] = dx / len;
            v[3] = dy / len;
        }
        m->SetVector(WMR_UV, v);
    }
    if (u != 0 && (mDirty & Bit(WMR_LEAF))) {
        const float* l = m->GetRow(WMR_LEAF)->value.f;
        m->SetFloat3(WMR_LATT, NonSmall(l[0]) ? Phase(t, l[0]) : l[0], l[1], l[2] * 0.25f);
    }
    if (u != 1 && (mDirty & Bit(WMR_TRNK))) {
        const float* r = m->GetRow(WMR_TRNK)->value.f;
        const float d = r[3];
        float v[4] = {NonSmall(r[0]) ? Phase(t, r[0]) : r[0], r[1], 0, d};
        if (NonSmall(d)) {
            // Coefficients for a square and a cubic term over d: v[2] * d² is half of r[2] and
            // v[3] * d³ a sixth. With r[2] = 0.12 and d = 2 they are 0.015 and 0.0025. A d near
            // zero skips the division and passes through in v[3].
            v[2] = r[2] / (2 * d * d);
            v[3] = r[2] / (6 * d * d * d);
        }
        m->SetVector(WMR_TATT, v);
    }
}

} // namespace qel2
