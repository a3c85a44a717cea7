// Vertices built per second by the effect renderer's Build for corner-lit (mode 17) billboards,
// beside a plain loop writing the same vertices with precomputed corner colours, in one run.
// Usage: bench_EffectBuildBench [billboards] [frames]
#include "Client/3D_Engine/Effect/EffectRenderer.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qel2;

namespace {

// Fills a list of billboards once, then times two ways of turning it into vertices: the renderer's
// Build over linked nodes, and a hand-written loop over the same items. Both write into the same
// vertex array, one after the other, and take their lighting from the same draw state. That state
// must therefore be complete before either timing starts. Durations are differences between two
// counter readings.
double Seconds()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t count = argc > 1 ? uint32_t(std::atoi(argv[1])) : 60000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 20;
    // Both arrays get their full size up front because the nodes point into items and at each
    // other; growing either one later would leave those pointers dangling.
    std::vector<S_EFFECT_BILLBOARD> items(count);
    std::vector<S_EFFECT_PRIMITIVE_NODE> nodes(count);
    for (uint32_t i = 0; i < count; ++i) {
        S_EFFECT_BILLBOARD& b = items[i];
        b = {};
        b.quad.header.nDrawMode = 17;
        // Multiplying by a large odd number spreads the index over the low 24 bits, with opaque
        // alpha on top. Item 1 becomes 0xFF3779B1.
        b.quad.nColor = 0xFF000000u | (i * 2654435761u & 0xFFFFFFu);
        b.quad.fWidth = b.quad.fHeight = 1.0f + float(i % 7);
        b.quad.fRight = b.quad.fBottom = 1.0f;
        // Places the items on a 100 by 100 grid that moves to the next z layer every 10,000 items:
        // item 12345 lands at (45, 23, 1).
        b.position = {float(i % 100), float(i / 100 % 100), float(i / 10000), 1.0f};
        // Each node links to the next one and the last ends the chain with null.
        nodes[i] = {&b.quad.header, nullptr, i + 1 < count ? &nodes[i + 1] : nullptr};
    }
    std::vector<S_EFFECT_VERTEX> vertices(size_t(count) * 4);
    // Leaves room for one batch per billboard.
    std::vector<S_EFFECT_BATCH> batches(count);
    S_EFFECT_BUILD_BUFFER buffer = {};
    buffer.pVertices = vertices.data();
    // The capacity is given in bytes, not in vertices.
    buffer.nStreamBytes = uint32_t(vertices.size() * sizeof(S_EFFECT_VERTEX));
    buffer.pBatches = batches.data();
    buffer.drawState.Init();
    buffer.drawState.lightDirection = {0.3f, -0.8f, -0.5f, 0};
    buffer.drawState.lightColor = {0.7f, 0.7f, 0.6f, 1};
    buffer.drawState.ambient = {0.3f, 0.3f, 0.35f, 1};
    buffer.drawState.cameraRight = {1, 0, 0, 0};
    buffer.drawState.cameraUp = {0, 1, 0, 0};
    buffer.drawState.cameraBack = {0, 0, 1, 0};
    S_MATRIX44 view = {};
    for (int i = 0; i < 4; ++i)
        view.m[i][i] = 1.0f;
    // Comes after the light, ambient and camera fields are set, with an identity view, so view
    // space and world space coincide.
    buffer.drawState.UpdateLighting(view);
    auto* renderer = new CEffectRenderer();

    const double t0 = Seconds();
    for (int f = 0; f < frames; ++f)
        renderer->Build(nodes.data(), &buffer, count);
    const double build = Seconds() - t0;

    // The same vertices from a plain loop: corner colours known, no tables, no reservation.
    const S_EFFECT_DRAW_STATE& s = buffer.drawState;
    // The signs give the corner order left-top, left-bottom, right-top, right-bottom with y
    // pointing up. Index k also selects the matching corner colour.
    const float sa[4] = {-1, -1, 1, 1}, sb[4] = {1, -1, 1, -1};
    const double t1 = Seconds();
    for (int f = 0; f < frames; ++f) {
        S_EFFECT_VERTEX* out = vertices.data();
        for (const S_EFFECT_BILLBOARD& b : items) {
            const float w = b.quad.fWidth * 0.5f, h = b.quad.fHeight * 0.5f;
            for (int k = 0; k < 4; ++k, ++out) {
                out->x = b.position.x + sa[k] * w;
                out->y = b.position.y + sb[k] * h;
                out->z = b.position.z;
                out->w = b.position.w;
                uint32_t c = b.quad.nColor & 0xFF000000u;
                // Scales blue, green and red separately by the corner colour, dropping the
                // fraction: 200 times 128 shifted right by 8 gives 100. Alpha was copied from the
                // billboard above and is not scaled.
                for (int sh = 0; sh <= 16; sh += 8)
                    c |= ((((b.quad.nColor >> sh) & 0xFF) * ((s.anCornerColors[k] >> sh) & 0xFF)) >> 8) << sh;
                out->nColor0 = c;
                out->nColor1 = 0;
                out->u = sa[k] < 0 ? 0.0f : 1.0f;
                // Texture v runs downwards, so the upper corners get 0.
                out->v = sb[k] > 0 ? 0.0f : 1.0f;
            }
        }
    }
    const double plain = Seconds() - t1;
    const double n = double(count) * 4 * frames;
    // The ratio compares times, so a value above 1 means Build took longer than the plain loop.
    std::printf("Build: %.1f M vertices/s; plain loop: %.1f M vertices/s; ratio %.2f (%u batches)\n",
                n / build / 1e6, n / plain / 1e6, build / plain, buffer.nBatchCount);
    delete renderer;
    return 0;
}
