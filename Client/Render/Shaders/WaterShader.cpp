/*
 * Works out how lit water looks and feeds the result to the water shaders as parameter rows and
 * stage textures. Each water Commit first places its own animation frame or scroll phases, then
 * goes through CommitWater, which picks the constant set, places the reflection, refreshes the
 * colour rows and runs the base commit. The free functions hold the arithmetic: light and
 * absorption, clock phases, the projection to texture space and the refracted camera. The
 * depth-range block may be shared between shaders, so a change made through one can reach others.
 * The reflection texture has to be set before the projection, because its half-texel offsets are
 * built into the matrix.
 */
#include "Client/Render/Shaders/WaterShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Render/Shaders/MaterialShaderLoader.h"

namespace {

// The clock drops this much at a time to keep its float small and its steps fine; WaterClockPhase
// puts the dropped rounds back.
constexpr float kClockRound = 3600.0f;
// Turns an exponent of e into one of 2: exp(-x) equals 2 to the power -1.442695x.
constexpr float kLog2E = 1.442695f;
constexpr float kSmallDepth = 1.1920929e-05f;
// Extinction of clear water per channel: 0.0008, 0.0005 and 0.0004 times ln 10.
constexpr float kExtinction[3] = {0.001842068f, 0.0011512926f, 0.000921034f};
// log2 of a transmission of 0 has no finite value: the smallest float step is used instead.
constexpr float kSmallestTransmission = 1.1920929e-07f;

// Mean of the largest and smallest colour channel, ignoring w: (1, 0.5, 0.2) gives 0.6.
float Lightness(const S_VECTOR4& c)
{
    const float hi = std::max(c.x, std::max(c.y, c.z));
    const float lo = std::min(c.x, std::min(c.y, c.z));
    return (hi + lo) * 0.5f;
}

// Sums of the lights the model reads: the directional light sum, the hemisphere lights' mean
// colours, and the weight and count of the mean cosine.
struct S_LIGHT_SUMS {
    float afDir[4];
    float afHemi[4];
    float fWeight;
    float fCount;
};

// A directional light takes two vectors, direction then colour; a hemisphere light takes three, of
// which the last two are its colours. A null array counts as no lights.
S_LIGHT_SUMS SumLights(const S_WATER_LIGHT_INPUT& in)
{
    S_LIGHT_SUMS s = {};
    for (uint32_t i = 0; in.pDirLights && i < in.nDirCount; ++i) {
        const S_VECTOR4& dir = in.pDirLights[2 * i];
        const S_VECTOR4& col = in.pDirLights[2 * i + 1];
        // A direction with y = -0.6 weighs 0.6. A light pointing upwards adds no colour, yet its
        // lightness still enters fCount and so lowers the mean cosine.
        const float a = std::max(-dir.y, 0.0f);
        s.afDir[0] += a * col.x;
        s.afDir[1] += a * col.y;
        s.afDir[2] += a * col.z;
        s.afDir[3] += a * col.w;
        const float l = Lightness(col);
        s.fWeight += l * a;
        s.fCount += l;
    }
    for (uint32_t i = 0; in.pHemiLights && i < in.nHemiCount; ++i) {
        const S_VECTOR4& c1 = in.pHemiLights[3 * i + 1];
        const S_VECTOR4& c2 = in.pHemiLights[3 * i + 2];
        const S_VECTOR4 half = {(c1.x + c2.x) * 0.5f, (c1.y + c2.y) * 0.5f, (c1.z + c2.z) * 0.5f,
                                (c1.w + c2.w) * 0.5f};
        s.afHemi[0] += half.x;
        s.afHemi[1] += half.y;
        s.afHemi[2] += half.z;
        s.afHemi[3] += half.w;
        // A hemisphere light counts with a cosine of 1, hence the same amount in both the weight
        // and the count.
        const float l = Lightness(half);
        s.fWeight += l;
        s.fCount += l;
    }
    return s;
}

} // namespace

// Derives scattering from the diffuse alpha and depth, lights the water, and takes off what the
// surface reflects. Mode below 1 bakes the depth into the fade; other modes give the fade per unit
// of depth and pass the surface transmission separately as a logarithm.
void ComputeWaterColours(const S_WATER_LIGHT_INPUT& in, S_WATER_COLOURS& out)
{
    out = {};
    const float n = kWaterRefractiveIndex;
    const float c = in.fDepth;
    float sigma = 0.0f;
    // Sigma solves 1 - exp(-2 * sigma * depth) = alpha: alpha 0.75 at depth 1 gives about 0.693.
    // Capping alpha at 0.9999 keeps the logarithm finite, and a depth near 0 skips the division
    // and leaves sigma at 0.
    if (std::fabs(c) >= kSmallDepth) {
        const float g = std::min(in.afDiffuse[3], 0.9999f);
        sigma = -0.5f * std::log(1.0f - g) / c;
    }
    float e[3], k[3];
    for (int i = 0; i < 3; ++i) {
        // The extinction constants keep this divisor above 0 when sigma is 0; k, the scattered
        // share of the loss, is then 0 and the water adds no colour of its own.
        e[i] = sigma + kExtinction[i];
        k[i] = sigma / e[i];
    }
    const S_LIGHT_SUMS sums = SumLights(in);
    float lit[3];
    for (int i = 0; i < 3; ++i)
        lit[i] = in.afDiffuse[i] * sums.afDir[i] + sums.afHemi[i] * in.afAmbient[i];

    // Without lights (or with lights of no lightness) the ratio has no value: it counts as 0.
    float cosine = sums.fCount > 0.0f ? 0.5f * sums.fWeight / sums.fCount : 0.0f;
    float t = 0.0f;
    if (cosine > 0.0f) {
        // Fresnel reflectance for unpolarised light at the mean cosine; t is the part that enters
        // the water. The ratio above is halved, so a single light shining straight down arrives
        // here as 0.5.
        const float g = std::sqrt(n * n + cosine * cosine - 1.0f);
        const float a = (g - cosine) / (g + cosine);
        const float b = (cosine * (g + cosine) - 1.0f) / (cosine * (g - cosine) + 1.0f);
        const float fresnel = 0.5f * a * a * (1.0f + b * b);
        t = 1.0f - fresnel;
    } else {
        // Stands in for 0 so that 1 / cosine below stays finite, at 10000. The transmission
        // remains 0, which makes afCol0 black.
        cosine = 0.0001f;
    }

    for (int i = 0; i < 3; ++i)
        out.afCol0[i] = lit[i] * t * k[i];
    out.afCol0[3] = 0.0f;
    if (in.nMode < 1) {
        // Base-2 exponents: 2 raised to afFad is exp(-depth * e), the light left after one pass
        // through the depth.
        for (int i = 0; i < 3; ++i)
            out.afFad[i] = -kLog2E * c * e[i];
        out.afCol2[3] = in.fOpacity;
    } else {
        for (int i = 0; i < 3; ++i) {
            out.afFad[i] = -kLog2E * e[i];
            out.afCol2[i] = lit[i] * k[i];
        }
        // With t at 0 the floor gives a logarithm of -23 instead of minus infinity.
        const float l = std::log2(std::max(t, kSmallestTransmission));
        out.afFDif[0] = out.afFDif[1] = out.afFDif[2] = l;
        out.bFDif = true;
    }
    out.afFad[3] = 1.0f / cosine;
    out.fSigma = sigma;
    out.fCos = cosine;
    out.fTransmission = t;
}

// At most one round is removed per call, so fTime stays below 3600 as long as steps are shorter
// than that. From 3599.5 a step of 1 leads to 0.5 and one more wrap.
void S_WATER_CLOCK::Advance(float step)
{
    fTime += step;
    if (fTime >= kClockRound) {
        fTime -= kClockRound;
        fWraps += 1.0f;
    }
}

float WaterClockPhase(float rate, const S_WATER_CLOCK& clock)
{
    // In double: the fraction of the hour's phase times the hours stays exact to well below a
    // frame after thousands of hours, where a float product would have lost the fraction.
    const double r = rate;
    // Whole cycles in a round do not matter, so only the fraction is multiplied by the wraps. Rate
    // 0.015625 gives 56.25 cycles a round, hence 0.25; with 2 wraps and time 16 the sum is 0.5 +
    // 0.25 = 0.75.
    const double a = r * kClockRound - std::floor(r * kClockRound);
    const double b = a * clock.fWraps + static_cast<double>(clock.fTime) * r;
    // Floor rather than truncation, so a negative rate still lands in the range from 0 up: -0.25
    // becomes 0.75.
    return static_cast<float>(b - std::floor(b));
}

uint32_t WaterAnimationFrame(uint32_t frameCount, float periodFactor, const S_WATER_CLOCK& clock)
{
    // Guards the frameCount - 1 below as well, which would wrap round for 0.
    if (frameCount == 0)
        return 0;
    const float b = WaterClockPhase(periodFactor, clock);
    // With 8 frames a phase of 0.75 picks frame 6.
    const uint32_t frame = static_cast<uint32_t>(std::floor(static_cast<float>(frameCount) * b));
    // A phase that rounds up to 1 stays on the last frame.
    return frame < frameCount ? frame : frameCount - 1;
}

// Maps clip space to texture space: x and y go from -1..1 to 0..1 with y flipped, so the clip
// point (1, 1) with w = 1 lands on (1, 0) before the half-texel shift. The offsets are scaled by w
// because the division by w comes later.
void MakeWaterTextureProjection(S_MATRIX44& out, const S_MATRIX44& vp, float halfTexelU, float halfTexelV)
{
    S_MATRIX44 m;
    for (int i = 0; i < 4; ++i) {
        m.m[i][0] = vp.m[i][0] * 0.5f + (0.5f + halfTexelU) * vp.m[i][3];
        m.m[i][1] = vp.m[i][1] * -0.5f + (0.5f + halfTexelV) * vp.m[i][3];
        m.m[i][2] = vp.m[i][2];
        m.m[i][3] = vp.m[i][3];
    }
    // Transposed so that each output coordinate is one row. Going through the local copy also lets
    // out and vp be the same matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m.m[c][r];
    // Three rows are handed to the shader, so w replaces the depth row to be among them; the
    // projected depth is lost.
    for (int c = 0; c < 4; ++c)
        out.m[2][c] = out.m[3][c];
}

// Stretches the eye and target heights about the water level h by the refractive index, so an eye
// 2 above the surface moves to 2n above it. The field of view is scaled by the same factor, while
// the clip distances stay as they are.
void MakeRefractedCamera(qel2::CCamera& destination, const qel2::CCamera& source, float h)
{
    const float n = kWaterRefractiveIndex;
    S_VECTOR4 eye = source.vEye;
    S_VECTOR4 target = source.vTarget;
    eye.y = h + (eye.y - h) * n;
    target.y = h + (target.y - h) * n;
    destination.Setup(eye, target, source.vUp, source.fRoll, source.fFov * n, source.fNear, source.fFar,
                      source.fAspect, source.fSetupScale);
}

bool SelectWaterMaterialEntry(qel2::CShader& shader, int32_t index)
{
    const qel2::CShaderFile* file = shader.GetFile();
    if (!file || index < 0 || static_cast<uint32_t>(index) >= file->GetConstSetCount())
        return false;
    // An entry that is already selected counts as success and is not applied again.
    if (shader.GetSelectedIndex(6) == index)
        return true;
    return shader.ApplyConstantSet(index);
}

// ---------------------------------------------------------------------------------------------
// CWaterShader

CWaterShader::CWaterShader()
{
    std::memset(&m_mProjection, 0, sizeof(m_mProjection));
    std::memset(&m_mSecondProjection, 0, sizeof(m_mSecondProjection));
    for (int i = 0; i < 4; ++i)
        m_mProjection.m[i][i] = 1.0f;
}

// The shader holds one reference on each of these three, the depth-range block included, whether
// it was found shared or made here.
CWaterShader::~CWaterShader()
{
    if (m_pReflection)
        m_pReflection->Release();
    if (m_pSecond)
        m_pSecond->Release();
    if (m_pDepthRange)
        m_pDepthRange->Release();
    m_pReflection = nullptr;
    m_pSecond = nullptr;
    m_pDepthRange = nullptr;
}

// The new texture is referenced before the old one is released, so passing the current texture
// again cannot destroy it. A null texture leaves the half-texel offsets as they were.
void CWaterShader::SetReflectionTexture(qel2::CDX9Texture* texture)
{
    if (texture)
        texture->AddRef();
    if (m_pReflection)
        m_pReflection->Release();
    m_pReflection = texture;
    if (texture) {
        const qel2::S_DX9_TEX_ENTRY& e = texture->GetEntry();
        // Half a texel in texture coordinates: a width of 256 gives 0.001953125. It takes effect
        // at the next SetProjection.
        m_fHalfTexelU = e.nWidth ? 0.5f / static_cast<float>(e.nWidth) : 0.0f;
        m_fHalfTexelV = e.nHeight ? 0.5f / static_cast<float>(e.nHeight) : 0.0f;
    }
}

void CWaterShader::SetSecondTexture(qel2::CDX9Texture* texture)
{
    if (texture)
        texture->AddRef();
    if (m_pSecond)
        m_pSecond->Release();
    m_pSecond = texture;
}

void CWaterShader::SetDepthRange(float top, float bottom)
{
    // Equal ends would divide by zero, so the previous range stays in force.
    if (bottom == top || !m_pDepthRange)
        return;
    const float d = bottom - top;
    // The first two values map a height to 0 at the top and 1 at the bottom. Top 10 and bottom 2
    // give -0.125 and 1.25, so height 2 becomes -0.25 + 1.25 = 1.
    const float row[4] = {1.0f / d, -top / d, d, top};
    m_pDepthRange->SetVector(0, row);
}

void CWaterShader::SetProjection(const S_MATRIX44& viewProjection)
{
    MakeWaterTextureProjection(m_mProjection, viewProjection, m_fHalfTexelU, m_fHalfTexelV);
    // The matrix member was written directly and not through the block, so the three vectors are
    // marked as changed here.
    if (m_pAccessoryBlock)
        m_pAccessoryBlock->MarkRange(WATER_ROW_W2E, 0, 3);
}

void CWaterShader::SetSecondProjection(const S_MATRIX44& rows)
{
    m_mSecondProjection = rows;
    if (m_pAccessoryBlock)
        m_pAccessoryBlock->MarkRange(WATER_ROW_W2T, 0, 3);
}

void CWaterShader::SetWantedKeyWord0(uint32_t value)
{
    if (!m_pRequestedConstSet || !m_pFile || m_pFile->GetConstSetSize() < 4)
        return;
    uint32_t word = 0;
    std::memcpy(&word, m_pRequestedConstSet, 4);
    // An unchanged word makes no new request, so callers may set the same value repeatedly at
    // little cost.
    if (word == value)
        return;
    std::memcpy(m_pRequestedConstSet, &value, 4);
    RequestConstantSet();
}

int32_t CWaterShader::GetExtraStage(int32_t place) const
{
    return m_nNamedStageBase + place;
}

// Stores the bare entry pointer without taking a reference; whoever supplies the entry has to keep
// its texture alive while the stage uses it.
void CWaterShader::SetExtraTexture(int32_t place, qel2::S_DX9_TEX_ENTRY* texture)
{
    const int32_t stage = GetExtraStage(place);
    // Only eight stages are applied; a place past them has nowhere to go.
    if (stage >= 0 && stage < 8)
        m_apStageTextures[stage] = texture;
}

bool CWaterShader::OnCreate()
{
    if (!qel2::CShader::OnCreate())
        return false;
    CParamBlock* rows = m_pAccessoryBlock;
    if (rows) {
        // Both matrices are passed as three vectors, which is why the projection packs w into its
        // third row.
        rows->SetArray(WATER_ROW_W2T, &m_mSecondProjection, 3 * sizeof(S_VECTOR4));
        rows->SetArray(WATER_ROW_W2E, &m_mProjection, 3 * sizeof(S_VECTOR4));
        rows->SetFloat(WATER_ROW_AMP, 0.1f);
        const float index[4] = {kWaterRefractiveIndex, kWaterRefractiveIndex, kWaterRefractiveIndex, 1.0f};
        rows->SetVector(WATER_ROW_RFIDX, index);
        rows->SetFloat(WATER_ROW_DEP, 1.0f);
    }
    // One depth-range block reaches every shader that fades under water: a shared one is kept,
    // else the shader makes its own and shares it.
    if (CParamBlock* shared = FindExtraBlock(GetDepthRangeRows())) {
        // The destructor releases the block, so a shared one needs a reference of its own.
        shared->AddRef();
        m_pDepthRange = shared;
        return true;
    }
    CParamBlock* block = CParamBlock::Create(m_pAllocator, GetDepthRangeRows());
    if (!block)
        return false;
    if (!AddExtraBlock(block)) {
        // m_pDepthRange has not taken the block over yet, so the destructor would not release it.
        block->Release();
        return false;
    }
    m_pDepthRange = block;
    // Just a newly made block is zeroed; a shared one keeps the range already set in it.
    const float zero[4] = {0, 0, 0, 0};
    block->SetVector(0, zero);
    return true;
}

// Beyond the base test, the first two key words must agree on being zero or not: 1 and 5 match, 0
// and 5 do not. A set too short for a word skips that word.
bool CWaterShader::IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested)
{
    if (!qel2::CShader::IsStateCompatible(constantSet, requested))
        return false;
    if (!constantSet || !requested || !m_pFile)
        return true;
    const uint32_t size = m_pFile->GetConstSetSize();
    for (uint32_t w = 0; w < 2 && 4 * (w + 1) <= size; ++w) {
        uint32_t a = 0, b = 0;
        std::memcpy(&a, constantSet + 4 * w, 4);
        std::memcpy(&b, requested + 4 * w, 4);
        if ((a == 0) != (b == 0))
            return false;
    }
    return true;
}

void CWaterShader::End()
{
    if (m_pDevice) {
        m_pDevice->SetTexContext(0, nullptr);
        m_pDevice->SetTexContext(1, nullptr);
    }
    qel2::CShader::End();
}

// Collects the material, depth and lights, and recomputes the rows when something the model reads
// has changed. A missing material block, row or light set leaves its inputs at zero.
void CWaterShader::UpdateColourRows(int32_t mode)
{
    CParamBlock* rows = m_pAccessoryBlock;
    if (!rows || !m_pManager)
        return;
    S_WATER_LIGHT_INPUT in = {};
    if (CParamBlock* material = m_pManager->GetBlock(qel2::SSB_MATERIAL)) {
        if (const S_PARAM_ROW* r = material->GetRow(qel2::MR_DIFF))
            std::memcpy(in.afDiffuse, r->value.f, sizeof(in.afDiffuse));
        if (const S_PARAM_ROW* r = material->GetRow(qel2::MR_AMB))
            std::memcpy(in.afAmbient, r->value.f, sizeof(in.afAmbient));
    }
    if (const S_PARAM_ROW* r = rows->GetRow(WATER_ROW_DEP))
        in.fDepth = r->value.f[0];
    in.nMode = mode;
    in.fOpacity = m_fOpacity;
    if (const qel2::S_LIGHT_SET* lights = m_pManager->GetLightSet()) {
        in.nDirCount = lights->nDirCount;
        in.pDirLights = lights->pDirLights;
        in.nHemiCount = lights->nHemiCount;
        in.pHemiLights = lights->pHemiLights;
    }
    // The model is linear in the summed lights: when the material, the depth, the mode and the
    // light sums are what they were, the rows keep their values.
    const S_LIGHT_SUMS sums = SumLights(in);
    // The colour sums go in with three channels because the model does not read their w. All 20
    // places must be filled, since the comparison below runs over the raw bytes.
    float inputs[20];
    std::memcpy(inputs, in.afDiffuse, 16);
    std::memcpy(inputs + 4, in.afAmbient, 16);
    std::memcpy(inputs + 8, sums.afDir, 12);
    std::memcpy(inputs + 11, sums.afHemi, 12);
    inputs[14] = sums.fWeight;
    inputs[15] = sums.fCount;
    inputs[16] = in.fDepth;
    inputs[17] = static_cast<float>(mode);
    inputs[18] = in.fOpacity;
    inputs[19] = 0.0f;
    if (m_bColoursValid && std::memcmp(inputs, m_afLastInputs, sizeof(inputs)) == 0)
        return;
    std::memcpy(m_afLastInputs, inputs, sizeof(inputs));
    m_bColoursValid = true;
    S_WATER_COLOURS out;
    ComputeWaterColours(in, out);
    rows->SetVector(WATER_ROW_COL0, out.afCol0);
    rows->SetVector(WATER_ROW_COL2, out.afCol2);
    rows->SetVector(WATER_ROW_FAD, out.afFad);
    // In mode 0 and below, the row keeps whatever it held before.
    if (out.bFDif)
        rows->SetFloat3(WATER_ROW_FDIF, out.afFDif[0], out.afFDif[1], out.afFDif[2]);
}

// The projected form puts the reflection in place 1 and leaves place 0 to its caller; the plain
// form fills places 0 and 1 itself. The callers choose places for their own textures to fit around
// this.
void CWaterShader::CommitWater(bool projected)
{
    // Has to come before the mode is read, because the mode is the second word of the selected
    // set.
    if (m_nFlags & qel2::kShaderSelectConstSet)
        SelectConstantSet();
    qel2::S_DX9_TEX_ENTRY* reflection = m_pReflection ? &m_pReflection->GetEntry() : nullptr;
    int32_t mode = 0;
    if (projected) {
        SetExtraTexture(1, reflection);
    } else {
        SetExtraTexture(0, reflection);
        SetExtraTexture(1, m_pSecond ? &m_pSecond->GetEntry() : nullptr);
        // A set shorter than 8 bytes has no second word, so the mode stays 0.
        if (m_pCurrentConstSet && m_pFile && m_pFile->GetConstSetSize() >= 8)
            std::memcpy(&mode, m_pCurrentConstSet + 4, 4);
    }
    // Runs before the base commit so that this draw gets the new colours.
    UpdateColourRows(mode);
    qel2::CShader::Commit();
    // Makes stage 1 divide its coordinates by the last one, as the projected reflection needs. Set
    // after the base commit so that this value is the one that stands.
    if (projected && m_pDevice && m_pDevice->GetD3DDevice())
        m_pDevice->GetSentStates().SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED);
}

void CWaterShader::Commit()
{
    CommitWater(false);
}

// ---------------------------------------------------------------------------------------------
// Animated and scrolling classes

CWaterAnimationState::~CWaterAnimationState()
{
    SetAnimation(nullptr);
}

// Takes the new reference before dropping the old one, so setting the same animation again is
// harmless; null just lets go of the current one.
void CWaterAnimationState::SetAnimation(qel2::CDX9TexContext* animation)
{
    if (animation)
        animation->AddRef();
    if (m_pAnimation)
        m_pAnimation->Release();
    m_pAnimation = animation;
}

// Without an animation or with an empty one the answer is null, which the commits then store as
// the stage texture.
qel2::S_DX9_TEX_ENTRY* CWaterAnimationState::CurrentFrame() const
{
    if (!m_pAnimation || m_pAnimation->GetTextureCount() == 0)
        return nullptr;
    return m_pAnimation->GetEntry(WaterAnimationFrame(m_pAnimation->GetTextureCount(), m_fPeriodFactor, m_Clock));
}

namespace {

void ZeroRow(CParamBlock* rows, int32_t row)
{
    const float zero[4] = {0, 0, 0, 0};
    if (rows)
        rows->SetVector(row, zero);
}

} // namespace

bool CWaterAnimShader::OnCreate()
{
    if (!CWaterShader::OnCreate())
        return false;
    ZeroRow(m_pAccessoryBlock, WATER_ROW_CWSCL);
    return true;
}

void CWaterAnimShader::Commit()
{
    // Place 2, because the plain CommitWater fills places 0 and 1.
    SetExtraTexture(2, m_Animation.CurrentFrame());
    CommitWater(false);
}

bool CWaterAnimProjShader::OnCreate()
{
    if (!CWaterShader::OnCreate())
        return false;
    ZeroRow(m_pAccessoryBlock, WATER_ROW_CWSCL);
    return true;
}

void CWaterAnimProjShader::Commit()
{
    // Place 0, because the projected CommitWater uses just place 1.
    SetExtraTexture(0, m_Animation.CurrentFrame());
    CommitWater(true);
}

bool CWaterScrollShader::OnCreate()
{
    if (!CWaterShader::OnCreate())
        return false;
    ZeroRow(m_pAccessoryBlock, WATER_ROW_SWTRS);
    ZeroRow(m_pAccessoryBlock, WATER_ROW_SWSPD);
    return true;
}

// The first two speed values are copied, the last two are rates turned into phases from 0 to 1:
// rate 0.25 at time 6 gives 0.5. The work is done while the speed row is marked dirty; otherwise
// the earlier phases stay.
void CWaterScrollShader::UpdateScroll()
{
    CParamBlock* rows = m_pAccessoryBlock;
    if (!rows || !(rows->GetDirtyMask() & (uint64_t(1) << WATER_ROW_SWSPD)))
        return;
    const S_PARAM_ROW* speed = rows->GetRow(WATER_ROW_SWSPD);
    if (!speed)
        return;
    const float* s = speed->value.f;
    const float v[4] = {s[0], s[1], WaterClockPhase(s[2], m_Clock), WaterClockPhase(s[3], m_Clock)};
    rows->SetVector(WATER_ROW_SWTRS, v);
}

void CWaterScrollShader::Commit()
{
    // Comes before CommitWater so that fresh phases go out with this commit.
    UpdateScroll();
    // Places 2 and 3 are emptied when programs or bindings are due to be handled again; places 0
    // and 1 are filled by CommitWater.
    if (m_nFlags & (qel2::kShaderCheckPrograms | qel2::kShaderApplyBindings)) {
        SetExtraTexture(2, nullptr);
        SetExtraTexture(3, nullptr);
    }
    CommitWater(false);
}

void CWaterScrollProjShader::Commit()
{
    UpdateScroll();
    if (m_nFlags & (qel2::kShaderCheckPrograms | qel2::kShaderApplyBindings))
        SetExtraTexture(0, nullptr);
    CommitWater(true);
}

CWaterShader* AsWaterShader(qel2::CShader* shader)
{
    return dynamic_cast<CWaterShader*>(shader);
}

// The plain and projected classes each carry their own animation state, so both types are tried.
// Other shaders, and null, give null.
CWaterAnimationState* GetWaterAnimation(qel2::CShader* shader)
{
    if (auto* a = dynamic_cast<CWaterAnimShader*>(shader))
        return &a->Animation();
    if (auto* p = dynamic_cast<CWaterAnimProjShader*>(shader))
        return &p->Animation();
    return nullptr;
}

// Scrolling shaders carry a clock themselves, while animated ones keep it inside their animation
// state.
S_WATER_CLOCK* GetWaterClock(qel2::CShader* shader)
{
    if (auto* s = dynamic_cast<CWaterScrollShader*>(shader))
        return &s->Clock();
    if (CWaterAnimationState* a = GetWaterAnimation(shader))
        return &a->Clock();
    return nullptr;
}
