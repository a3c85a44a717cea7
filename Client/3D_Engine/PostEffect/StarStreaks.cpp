/*
 * Draws light streaks by smearing a bright image along several directions, each in a chain of
 * passes that read the result of the pass before. RunStarLines does the drawing from a filled
 * S_STAR_RUN and a colour table made by FillStarColors; the last pass of each line lands in a
 * common target, where the caller's blending adds the lines up. CStar_Base owns the pixel pass and
 * the working textures for one such run and feeds it fixed settings, not the star tables.
 */
#include "Client/3D_Engine/PostEffect/StarStreaks.h"

#include <cmath>

namespace qel2 {

namespace {

const S_STAR_TYPE kStarTypes[kStarTypeCount] = {
    {0.0f, 0.0f, {0.0f, 0.01f, 0.0f}, 0, 0.0f, 0.5f, {0.0f, 0.0f, 0.0f}},
    {1.5f, 1.2f, {1.0f, 0.0f, 1.0f}, 1, 0.0f, 0.5f, {0.25f, 0.9f, 1.0f}},
    {1.5f, 1.2f, {0.0f, 0.0f, 0.0f}, 0, 0.0f, 0.0f, {0.4f, 0.85f, 0.5f}},
    {1.25f, 2.0f, {1.5f, 0.05f, 2.0f}, 1, 0.0f, 0.5f, {0.18f, 0.95f, 1.0f}},
    {1.0f, 2.0f, {1.7f, 0.0f, 1.5f}, 2, 0.43633232f, 0.5f, {0.2f, 0.93f, 1.0f}},
};

const S_STAR_LINES kStarLines[kStarLineSetCount] = {
    {0, 0, 0.0f, 0.0f, 0.0f, 0},
    {4, 3, 1.0f, 0.95f, 0.0f, 1},
    {4, 3, 1.0f, 0.95f, 0.0f, 1},
    {4, 3, 1.0f, 0.96f, 0.034906585f, 1},
    {2, 3, 1.0f, 0.96f, 0.0f, 0},
};

const float kBaseColors[8][3] = {
    {0.5f, 0.5f, 0.5f}, {0.8f, 0.3f, 0.3f}, {1.0f, 0.2f, 0.2f}, {0.5f, 0.2f, 0.6f},
    {0.2f, 0.2f, 1.0f}, {0.2f, 0.3f, 0.7f}, {0.2f, 0.6f, 0.2f}, {0.3f, 0.5f, 0.3f},
};

constexpr float kStarRowCount = 3;

} // namespace

const S_STAR_TYPE& GetStarType(uint32_t i)
{
    // An index out of range falls back to entry 0, whose line set 0 has no lines, so a run made
    // from it draws nothing.
    return kStarTypes[i < kStarTypeCount ? i : 0];
}

const S_STAR_LINES& GetStarLines(uint32_t i)
{
    return kStarLines[i < kStarLineSetCount ? i : 0];
}

void FillStarColors(float mix, S_STAR_COLORS& out)
{
    // Row j mixes grey 0.63 with the base colours by s = 1/3, 2/3, 1, so row 2 is plain grey and
    // row 0 the most coloured. With mix 0.5, the red of colour 2 in row 0 is 0.5 * (0.21 + 0.667)
    // + 0.315, about 0.753.
    for (int j = 0; j < 3; ++j) {
        const float s = static_cast<float>(j + 1) / kStarRowCount;
        for (int k = 0; k < 8; ++k) {
            for (int c = 0; c < 3; ++c)
                out[j][k][c] = mix * (0.63f * s + (1.0f - s) * kBaseColors[k][c]) + 0.63f * (1.0f - mix);
            out[j][k][3] = 0.0f;
        }
    }
}

bool RunStarLines(CDX9GraphicsDevice* device, const S_STAR_RUN& run, const S_STAR_COLORS& colors,
                  CPostEffectPixelShaderBase* pass, CPostEffectVS* vs, CPostEffectVS_8Point* vs8)
{
    if (!run.pSource || !run.pLineTarget || !run.apWork[0] || !run.apWork[1] || !pass || (!vs && !vs8))
        return false;
    const float w = run.pSource->GetEntry().nWidth;
    const float h = run.pSource->GetEntry().nHeight;
    // Scales the fall-off to the image: 256 x 256 gives 159.33 / 512, about 0.311, and a smaller
    // image fades faster per sample.
    const float k0 = 132.77507f / (w + h) * 1.2f;
    for (int32_t d = 0; d < run.nLines; ++d) {
        // The lines share the full circle evenly: four lines stand 90 degrees apart, turned by
        // fRotation. At angle 0 the step runs along y.
        const float angle = 2.0f * 3.14159265f * static_cast<float>(d) / static_cast<float>(run.nLines) + run.fRotation;
        float stepX = std::sin(angle) * 0.3f / w * run.fLength;
        float stepY = std::cos(angle) * 0.3f / h * run.fLength;
        float k = k0;
        CDX9Texture* input = run.pSource;
        int work = 0;
        for (int32_t p = 0; p < run.nPasses; ++p) {
            const bool last = (p == run.nPasses - 1);
            // Three colour rows: a line set with more passes keeps to the rows there are.
            int row = run.nPasses - 1 - p;
            // The first of three passes takes row 2 and the last row 0, so the colours come in
            // with the widest spacing. With five passes the rows are 2, 2, 2, 1, 0.
            row = row < 0 ? 0 : (row > 2 ? 2 : row);
            float offsets[8][4];
            float weights[8][4];
            for (int i = 0; i < 8; ++i) {
                // Sample 0 has weight factor 1 and the others fade by a power of the attenuation.
                // k grows with the spacing, so the fade per distance stays the same from pass to
                // pass.
                const float a = std::pow(run.fAttenuation, static_cast<float>(i) * k);
                const float scale = a * static_cast<float>(p + 1) * 0.5f;
                float ox = static_cast<float>(i) * stepX;
                float oy = static_cast<float>(i) * stepY;
                for (int c = 0; c < 4; ++c)
                    weights[i][c] = colors[row][i][c] * scale;
                // A sample shifted by 0.9 of the image or more is switched off with weight 0. On
                // an axis-aligned line with length 1 and 128 texels, sample 7 of the third pass is
                // 7 * 64 * 0.3 / 128 = 1.05 away and drops out.
                if (std::fabs(ox) >= 0.9f || std::fabs(oy) >= 0.9f) {
                    ox = 0.0f;
                    oy = 0.0f;
                    for (float& c : weights[i])
                        c = 0.0f;
                }
                offsets[i][0] = ox;
                offsets[i][1] = oy;
                offsets[i][2] = 0.0f;
                offsets[i][3] = 0.0f;
            }
            CDX9Surface* target = last ? run.pLineTarget : TopSurface(run.apWork[work]);
            // Working textures are cleared for every pass, but the line target only for the first
            // line; clearing it again would wipe the streaks already drawn there.
            const uint32_t clear = (!last || d == 0) ? kPassClearFlags : 0;
            if (!BeginPostEffectTarget(device, target, clear))
                return false;
            pass->Bind(device);
            // The line weight goes in once, on the last pass. In all three passes a weight of 1/4
            // would shrink to 1/64.
            const float starWeight = last ? run.fLineWeight : 1.0f;
            // With the 8-point quad the offsets travel through the vertex program, so the pixel
            // constants move down one slot: weights 0 and line weight 1, in place of 1 and 2.
            if (vs8) {
                vs8->SetOffsets(8, offsets[0]);
                pass->SetVectorArray(device, 0, 8, weights[0]);
                pass->SetFloat(device, 1, starWeight);
            } else {
                pass->SetVectorArray(device, 0, 8, offsets[0]);
                pass->SetVectorArray(device, 1, 8, weights[0]);
                pass->SetFloat(device, 2, starWeight);
            }
            SetLinearSampling(input);
            if (run.bClampSource)
                SetClampAddressing(input);
            device->SetTexContext(0, &input->GetEntry());
            if (vs8)
                vs8->DrawQuadUV(0.0f, 0.0f, 1.0f, 1.0f);
            else
                vs->DrawQuadUV(0.0f, 0.0f, 1.0f, 1.0f);
            device->PopTargets();
            // The texture just drawn becomes the next input and the other one the next target, so
            // no pass reads the texture it draws into.
            input = run.apWork[work];
            work = 1 - work;
            // Eight samples per pass and an eightfold step fit together without gaps: three passes
            // reach step positions 0 to 511 with 24 fetches.
            stepX *= 8.0f;
            stepY *= 8.0f;
            k *= 8.0f;
        }
    }
    return true;
}

CStar_Base* CStar_Base::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t width,
                               uint32_t height, int formatIndex)
{
    if (!device || !allocator)
        return nullptr;
    CStar_Base* star = NewPostEffectObject<CStar_Base>(allocator);
    if (!star)
        return nullptr;
    // The allocator is stored before anything can fail, because Destroy needs it to free a
    // half-built object; members still null are skipped there.
    star->m_pAllocator = allocator;
    star->SetRefCount(1);
    device->AddRef();
    star->m_pDevice = device;
    bool ok = star->CreatePass(device, allocator);
    // The limit keeps the loop inside m_apWork if an override asks for more textures.
    const uint32_t n = star->GetWorkTextureCount() < kMaxWorkTextures ? star->GetWorkTextureCount() : kMaxWorkTextures;
    for (uint32_t i = 0; ok && i < n; ++i) {
        star->m_apWork[i] = CreatePostEffectTarget(device, width, height, formatIndex);
        ok = star->m_apWork[i] != nullptr;
    }
    if (!ok) {
        star->Destroy();
        return nullptr;
    }
    return star;
}

CStar_Base::~CStar_Base()
{
    for (CDX9Texture*& t : m_apWork)
        ReleaseRef(t);
    ReleaseRef(m_pPass);
    // The device reference goes last, so it is still held while the textures and the pass are
    // released.
    ReleaseRef(m_pDevice);
}

void CStar_Base::Destroy()
{
    // The allocator is copied out first, since members must not be read after the destructor has
    // run.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CStar_Base();
    allocator->Free(this);
}

bool CStar_Base::CreatePass(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    if (!m_pPass)
        m_pPass = CPostEffectPixelShaderBase::Create<CStar_Common>(device, allocator);
    return m_pPass != nullptr;
}

bool CStar_Base::Render(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source, CDX9Texture* dest)
{
    FillStarColors(0.5f, m_afColors);
    S_STAR_RUN run = {};
    run.pSource = source;
    run.pLineTarget = GetLineTarget(dest, 0);
    run.apWork[0] = m_apWork[0];
    run.apWork[1] = m_apWork[1];
    run.nLines = 4;
    run.nPasses = 3;
    run.fLength = 1.0f;
    run.fAttenuation = 0.95f;
    run.fRotation = 0.43633232f;
    run.fLineWeight = GetLineWeight(4);
    run.bClampSource = true;
    RunStarLines(device, run, m_afColors, m_pPass, vs, nullptr);
    return true;
}

} // namespace qel2
