/*
 * Builds the sample offsets, and for the blurs the weights, that a post-effect pass needs. Offsets
 * are texel steps divided by the image size, so they come out as fractions of the texture, and a
 * new size needs a new call. The blur builders take their weights from one Gaussian and write into
 * arrays the caller owns; nothing is kept between calls.
 */
#include "Client/3D_Engine/PostEffect/SamplePatterns.h"

#include <cmath>

namespace qel2 {

namespace {

void Set(S_PE_VEC4& v, float x, float y, float z = 0.0f, float w = 0.0f)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

void SetAxis(S_PE_VEC4& v, bool horizontal, float d)
{
    Set(v, horizontal ? d : 0.0f, horizontal ? 0.0f : d);
}

} // namespace

void MakeGrid4x4Offsets(float w, float h, S_PE_VEC4 out[16])
{
    // Subtracting 1.5 centres the block on the sample point: j = 0..3 gives -1.5, -0.5, 0.5 and
    // 1.5 texels.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            Set(out[i * 4 + j], (static_cast<float>(j) - 1.5f) / w, (static_cast<float>(i) - 1.5f) / h);
}

void MakeGrid2x2Offsets(float w, float h, S_PE_VEC4 out[4])
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            Set(out[i * 2 + j], (static_cast<float>(j) - 0.5f) / w, (static_cast<float>(i) - 0.5f) / h);
}

// The factor is that of a one-dimensional Gaussian: with rho 1 the centre gives 0.399 and
// whole-texel taps along one line sum to about 1. rho must not be 0.
float Gaussian2D(float x, float y, float rho)
{
    const float g = 1.0f / std::sqrt(2.0f * 3.14159265f * rho * rho);
    return g * std::exp(-(x * x + y * y) / (2.0f * rho * rho));
}

void MakeDiamondGaussTaps(float w, float h, S_PE_VEC4 offsets[13], S_PE_VEC4* vectorWeights, float* scalarWeights,
                          float multiplier)
{
    float raw[13];
    float total = 0.0f;
    int n = 0;
    for (int x = -2; x <= 2; ++x) {
        for (int y = -2; y <= 2; ++y) {
            if (std::abs(x) + std::abs(y) > 2)
                continue;
            Set(offsets[n], static_cast<float>(x) / w, static_cast<float>(y) / h);
            raw[n] = Gaussian2D(static_cast<float>(x), static_cast<float>(y), 1.0f);
            total += raw[n];
            ++n;
        }
    }
    for (int i = 0; i < 13; ++i) {
        // Dividing by the sum cancels the Gaussian's own factor. With multiplier 1 the centre tap,
        // index 6, gets about 0.184.
        const float v = raw[i] * (multiplier / total);
        if (vectorWeights)
            Set(vectorWeights[i], v, v, v, v);
        if (scalarWeights)
            scalarWeights[i] = v;
    }
}

void MakeLineGaussTaps15(uint32_t count, bool horizontal, float size, S_PE_VEC4* offsets, S_PE_VEC4* weights,
                         float rho, float m)
{
    // Arrays that are too short stay untouched, since the loop writes up to index 14.
    if (count < 15)
        return;
    SetAxis(offsets[0], horizontal, 0.0f);
    const float w0 = m * Gaussian2D(0.0f, 0.0f, rho);
    Set(weights[0], w0, w0, w0, 1.0f);
    for (int i = 1; i <= 7; ++i) {
        const float d = static_cast<float>(i) / size;
        const float wi = m * Gaussian2D(static_cast<float>(i), 0.0f, rho);
        SetAxis(offsets[i], horizontal, d);
        SetAxis(offsets[i + 7], horizontal, -d);
        Set(weights[i], wi, wi, wi, 1.0f);
        Set(weights[i + 7], wi, wi, wi, 1.0f);
    }
}

void MakePairedLineGaussTaps7(uint32_t count, bool horizontal, float size, S_PE_VEC4* offsets, S_PE_VEC4* weights,
                              float rho, float m)
{
    if (count < 7)
        return;
    Set(offsets[0], 0.5f / size, 0.5f / size);
    const float w0 = m * Gaussian2D(0.0f, 0.0f, rho);
    Set(weights[0], w0, w0, w0, 1.0f);
    for (int k = 1; k <= 3; ++k) {
        // The tap lies midway between texels 2k - 1 and 2k, at 1.5, 3.5 and 5.5, so one bilinear
        // fetch reads both and carries their summed weight.
        const float d = (2.0f * static_cast<float>(k) - 0.5f) / size;
        const float wk = m * (Gaussian2D(2.0f * static_cast<float>(k) - 1.0f, 0.0f, rho) +
                              Gaussian2D(2.0f * static_cast<float>(k), 0.0f, rho));
        SetAxis(offsets[k], horizontal, d);
        SetAxis(offsets[k + 3], horizontal, -d);
        Set(weights[k], wk, wk, wk, 1.0f);
        Set(weights[k + 3], wk, wk, wk, 1.0f);
    }
}

} // namespace qel2
