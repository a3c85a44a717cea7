#include "tools/DataBuilder/World/SampleMaterials.h"

#include "tools/DataWriters/DataFolderWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace tools {

namespace {

constexpr float kTwoPi = 6.28318531f;

// Every pattern below is made of lattices that wrap at a whole number of cells across the image,
// so each image tiles without a seam; nothing depends on the machine (integer hashes, float
// arithmetic in a fixed order).
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return h;
}

float Random(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    return static_cast<float>(Hash(x, y, seed) & 0xFFFFu) / 65535.0f;
}

std::uint32_t Wrap(int i, int period)
{
    const int m = i % period;
    return static_cast<std::uint32_t>(m < 0 ? m + period : m);
}

float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

float SmoothStep(float e0, float e1, float x)
{
    return Smooth(std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f));
}

float Frac(float x)
{
    return x - std::floor(x);
}

// Value noise with px x py cells over the image (u, v in 0..1), in 0..1.
float Noise(float u, float v, int px, int py, std::uint32_t seed)
{
    const float x = u * px, y = v * py;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - x0), fy = Smooth(y - y0);
    const std::uint32_t ax = Wrap(x0, px), bx = Wrap(x0 + 1, px), ay = Wrap(y0, py), by = Wrap(y0 + 1, py);
    const float a = Random(ax, ay, seed), b = Random(bx, ay, seed);
    const float c = Random(ax, by, seed), d = Random(bx, by, seed);
    return (a + (b - a) * fx) * (1.0f - fy) + (c + (d - c) * fx) * fy;
}

// Octaves of value noise from px x py cells up, each twice as fine and half as strong, in 0..1.
float Fractal(float u, float v, int px, int py, int octaves, std::uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += Noise(u, v, px << octave, py << octave, seed + 31u * octave) * weight;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

// Cellular noise: one jittered point per cell of a cx x cy grid; the distances (in cells) to the
// nearest and second nearest points and the nearest point's cell.
struct S_CELL {
    float f1 = 9.0f, f2 = 9.0f;
    std::uint32_t nId = 0;
    float fDx = 0.0f, fDy = 0.0f; // from the nearest point to the sample, in cells
};

S_CELL Cells(float u, float v, int cx, int cy, std::uint32_t seed, float jitter = 0.8f)
{
    const float x = u * cx, y = v * cy;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    S_CELL out;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const std::uint32_t wx = Wrap(ix + i, cx), wy = Wrap(iy + j, cy);
            const float px = ix + i + 0.5f + (Random(wx, wy, seed) - 0.5f) * jitter;
            const float py = iy + j + 0.5f + (Random(wx, wy, seed + 7u) - 0.5f) * jitter;
            const float dx = x - px, dy = y - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < out.f1) {
                out.f2 = out.f1;
                out.f1 = d;
                out.nId = wy * static_cast<std::uint32_t>(cx) + wx;
                out.fDx = dx;
                out.fDy = dy;
            } else if (d < out.f2) {
                out.f2 = d;
            }
        }
    return out;
}

struct S_COLOUR {
    float r, g, b;
};

S_COLOUR Mix(S_COLOUR a, S_COLOUR b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

S_COLOUR Scale(S_COLOUR a, float s)
{
    return {a.r * s, a.g * s, a.b * s};
}

// One texel of a material: its colour, coverage and height (0..1; only differences matter). The
// height shades the colour as lit from the upper left, and gives the normal image.
struct S_TEXEL {
    S_COLOUR colour;
    float fAlpha;
    float fHeight;
};

float Relief(ESampleMaterial material)
{
    switch (material) {
    case ESampleMaterial::Rock: return 3.0f;
    case ESampleMaterial::StoneWall: return 3.0f;
    case ESampleMaterial::Bark: return 3.5f;
    case ESampleMaterial::RoofTiles: return 3.0f;
    case ESampleMaterial::Wood: return 1.5f;
    case ESampleMaterial::Cloth: return 1.5f;
    case ESampleMaterial::Leather: return 1.5f;
    case ESampleMaterial::Dirt: return 2.0f;
    case ESampleMaterial::Path: return 2.0f;
    case ESampleMaterial::Sand: return 1.5f;
    case ESampleMaterial::Grass: return 1.5f;
    case ESampleMaterial::Leaves: return 2.0f;
    case ESampleMaterial::Foliage: return 2.0f;
    case ESampleMaterial::Plaster: return 1.0f;
    case ESampleMaterial::Metal: return 0.6f;
    case ESampleMaterial::Skin: return 0.4f;
    case ESampleMaterial::Water: return 1.0f;
    default: return 0.0f;
    }
}

S_TEXEL Grass(float u, float v, std::uint32_t seed)
{
    const float base = Fractal(u, v, 4, 4, 4, seed);
    const float patches = Fractal(u, v, 3, 3, 3, seed + 1);
    // Blades: noise stretched along v, two layers at different slants of scale.
    const float b1 = Noise(u, v, 96, 24, seed + 2);
    const float b2 = Noise(u + 0.37f, v, 160, 40, seed + 3);
    const float blades = std::max(b1, b2 * 0.95f);
    const float fine = Noise(u, v, 256, 256, seed + 4);
    // The broad patches stay faint: the ground repeats the image many times, and strong patches
    // would show the repeat as a grid.
    S_COLOUR c = Mix({48, 78, 30}, {116, 152, 64}, std::clamp(0.9f * blades + 0.1f * base, 0.0f, 1.0f));
    c = Mix(c, {146, 142, 78}, 0.15f * SmoothStep(0.56f, 0.75f, patches)); // dry patches
    c = Mix(c, {70, 60, 40}, 0.15f * SmoothStep(0.62f, 0.8f, 1.0f - patches) * (1.0f - blades)); // earth between
    c = Scale(c, 0.9f + 0.2f * fine);
    // A few small flowers.
    const S_CELL f = Cells(u, v, 24, 24, seed + 5);
    if (Random(f.nId, 0, seed + 6) < 0.18f && f.f1 < 0.09f)
        c = Random(f.nId, 1, seed + 6) < 0.5f ? S_COLOUR{236, 230, 170} : S_COLOUR{200, 180, 230};
    return {c, 1.0f, blades * 0.7f + base * 0.3f};
}

S_TEXEL Dirt(float u, float v, std::uint32_t seed)
{
    const float base = Fractal(u, v, 8, 8, 5, seed);
    const float grain = Noise(u, v, 192, 192, seed + 1);
    S_COLOUR c = Mix({80, 58, 38}, {134, 102, 70}, base);
    c = Scale(c, 0.88f + 0.24f * grain);
    float h = base * 0.6f + grain * 0.15f;
    // Pebbles: a round stone in some cells, each its own shade.
    const S_CELL p = Cells(u, v, 28, 28, seed + 2);
    const float radius = 0.1f + 0.2f * Random(p.nId, 0, seed + 3);
    if (Random(p.nId, 1, seed + 3) < 0.4f && p.f1 < radius) {
        const float dome = std::sqrt(1.0f - (p.f1 / radius) * (p.f1 / radius));
        const float shade = Random(p.nId, 2, seed + 3);
        c = Mix(c, Mix(S_COLOUR{104, 94, 82}, S_COLOUR{168, 156, 138}, shade), SmoothStep(0.0f, 0.25f, dome));
        h += dome * 0.5f;
    }
    return {c, 1.0f, h};
}

// A worn path: dirt whose edges of bare ground thin out in patches, so that the grass under a
// path layer shows through.
S_TEXEL Path(float u, float v, std::uint32_t seed)
{
    S_TEXEL t = Dirt(u, v, seed);
    const float wear = Fractal(u, v, 4, 4, 4, seed + 9);
    t.fAlpha = 0.6f + 0.4f * SmoothStep(0.25f, 0.5f, wear);
    return t;
}

S_TEXEL Rock(float u, float v, std::uint32_t seed)
{
    const float rough = Fractal(u, v, 4, 4, 6, seed);
    const S_CELL cell = Cells(u, v, 5, 5, seed + 1);
    const float crack = SmoothStep(0.0f, 0.12f, cell.f2 - cell.f1);
    const float tint = Random(cell.nId, 0, seed + 2);
    S_COLOUR c = Mix({78, 76, 72}, {156, 152, 144}, rough);
    c = Mix(c, Scale(c, 0.8f + 0.4f * tint), 0.6f);
    c = Scale(c, 0.45f + 0.55f * crack);
    // Lichen and moss on the upper faces.
    const float lichen = SmoothStep(0.6f, 0.72f, Fractal(u, v, 6, 6, 4, seed + 3));
    c = Mix(c, {120, 128, 70}, 0.5f * lichen * crack);
    const float grain = Noise(u, v, 256, 256, seed + 4);
    c = Scale(c, 0.92f + 0.16f * grain);
    return {c, 1.0f, rough * 0.5f + crack * 0.4f + (cell.f1 < 0.5f ? 0.1f * (0.5f - cell.f1) : 0.0f)};
}

S_TEXEL Sand(float u, float v, std::uint32_t seed)
{
    const float warp = Fractal(u, v, 2, 2, 3, seed);
    const float ripple = 0.5f + 0.5f * std::sin(kTwoPi * (10.0f * v + 2.0f * warp + 0.5f * u));
    const float grain = Noise(u, v, 256, 256, seed + 1);
    const float base = Fractal(u, v, 4, 4, 4, seed + 2);
    S_COLOUR c = Mix({178, 156, 112}, {222, 204, 160}, 0.5f * base + 0.3f * ripple + 0.2f * grain);
    if (grain > 0.9f)
        c = Scale(c, 0.8f); // darker grains
    return {c, 1.0f, ripple * 0.6f + grain * 0.2f};
}

S_TEXEL Bark(float u, float v, std::uint32_t seed)
{
    // Furrows run along v: noise with many cells across and few along, folded into ridges.
    // The furrows follow the lines where the noise crosses its middle value.
    const float n = Fractal(u, v, 12, 2, 4, seed);
    const float ridge = SmoothStep(0.0f, 0.6f, std::fabs(n - 0.5f) * 8.0f);
    const float plates = Noise(u, v, 16, 8, seed + 1);
    const float fine = Noise(u, v, 128, 32, seed + 2);
    const float h = ridge * 0.7f + plates * 0.2f + fine * 0.1f;
    S_COLOUR c = Mix({30, 22, 14}, {124, 104, 82}, SmoothStep(0.2f, 0.8f, h));
    c = Scale(c, 0.85f + 0.3f * fine);
    c = Mix(c, {96, 104, 70}, 0.35f * SmoothStep(0.65f, 0.8f, Fractal(u, v, 3, 6, 3, seed + 3))); // moss
    return {c, 1.0f, h};
}

// Leaves on a cluster grid: three layers of leaves, each leaf a pointed ellipse turned at random
// with a lighter side and a vein, in clusters that leave gaps; `opaque` fills the gaps with dark
// shade instead of leaving them clear.
S_TEXEL Leaves(float u, float v, std::uint32_t seed, bool opaque)
{
    const float cluster = Fractal(u, v, 4, 4, 3, seed);
    S_TEXEL out = {{26, 44, 20}, opaque ? 1.0f : 0.0f, 0.0f};
    if (opaque)
        out.colour = Mix({14, 26, 10}, {40, 62, 28}, cluster);
    const int kLayers = 3;
    for (int layer = 0; layer < kLayers; ++layer) {
        const int cells = 9;
        const float x = u * cells + 0.37f * layer, y = v * cells + 0.61f * layer;
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const std::uint32_t wx = Wrap(ix + i, cells), wy = Wrap(iy + j, cells);
                const std::uint32_t s = seed + 11u * (layer + 1);
                // Leaves thin out where the cluster noise is low.
                const float cu = (ix + i + 0.5f) / cells, cv = (iy + j + 0.5f) / cells;
                if (Random(wx, wy, s + 3) > 0.25f + 1.1f * Noise(Frac(cu), Frac(cv), 4, 4, seed))
                    continue;
                const float px = ix + i + Random(wx, wy, s), py = iy + j + Random(wx, wy, s + 1);
                const float angle = kTwoPi * Random(wx, wy, s + 2);
                const float ca = std::cos(angle), sa = std::sin(angle);
                const float dx = x - px, dy = y - py;
                const float lx = dx * ca + dy * sa, ly = -dx * sa + dy * ca;
                const float length = 0.55f + 0.2f * Random(wx, wy, s + 4), width = length * 0.42f;
                const float t = lx / length;
                if (t <= -1.0f || t >= 1.0f)
                    continue;
                // Pointed at the tip, round at the stem.
                const float half = width * std::sqrt(1.0f - t * t) * (t > 0.0f ? 1.0f - 0.5f * t : 1.0f);
                if (std::fabs(ly) >= half)
                    continue;
                const float across = ly / half;
                const float hue = Random(wx, wy, s + 5);
                S_COLOUR c = Mix({44, 86, 30}, {104, 150, 54}, hue);
                c = Mix(c, {128, 136, 50}, 0.3f * SmoothStep(0.8f, 1.0f, Random(wx, wy, s + 6)));
                c = Scale(c, across < 0.0f ? 1.1f : 0.82f);                    // the lit half
                c = Scale(c, 0.7f + 0.3f * float(layer + 1) / kLayers);       // lower layers in shade
                if (std::fabs(across) < 0.1f)
                    c = Scale(c, 1.2f);                                        // the vein
                c = Scale(c, 0.85f + 0.15f * (1.0f - std::fabs(across)));      // curl to the edges
                const float edge = std::clamp((half - std::fabs(ly)) * cells * 0.8f, 0.0f, 1.0f);
                out.colour = Mix(out.colour, c, out.fAlpha > 0.0f ? edge : 1.0f);
                out.fAlpha = std::max(out.fAlpha, edge);
                out.fHeight = 0.3f * (layer + 1) + 0.2f * (1.0f - std::fabs(across));
            }
    }
    return out;
}

S_TEXEL Plaster(float u, float v, std::uint32_t seed)
{
    const float base = Fractal(u, v, 4, 4, 5, seed);
    const float grain = Noise(u, v, 192, 192, seed + 1);
    const float stain = SmoothStep(0.55f, 0.8f, Fractal(u, v, 3, 3, 4, seed + 2));
    S_COLOUR c = Mix({200, 190, 170}, {232, 224, 208}, base);
    c = Mix(c, {168, 150, 120}, 0.45f * stain);
    c = Scale(c, 0.94f + 0.1f * grain);
    // Hairline cracks where a cell edge meets a patch of wear.
    const S_CELL cell = Cells(u, v, 6, 6, seed + 3);
    const float wear = Fractal(u, v, 4, 4, 3, seed + 4);
    if (cell.f2 - cell.f1 < 0.015f && wear > 0.66f)
        c = Scale(c, 0.72f);
    return {c, 1.0f, base * 0.4f + grain * 0.4f};
}

// Planks along u: four rows, each row cut into two or three boards at random joints.
S_TEXEL Wood(float u, float v, std::uint32_t seed)
{
    const int rows = 4;
    const float rv = v * rows;
    const int row = static_cast<int>(std::floor(rv)) % rows;
    const float across = rv - std::floor(rv);
    const float joint = Random(row, 0, seed + 1);
    const float shifted = Frac(u - joint);
    const int board = shifted < 0.5f ? 0 : 1;
    const std::uint32_t id = static_cast<std::uint32_t>(row * 2 + board);
    const float along = board ? (shifted - 0.5f) * 2.0f : shifted * 2.0f;
    // Grain: stretched rings, bent by a slow noise.
    const float bend = Fractal(u, v, 2, 8, 3, seed + 2 + id);
    const float rings = Frac(across * 5.0f + 2.5f * bend + Random(id, 1, seed + 3) * 3.0f);
    const float line = SmoothStep(0.0f, 0.25f, rings) * (1.0f - SmoothStep(0.6f, 1.0f, rings));
    const float fibre = Noise(u, v, 32, 256, seed + 4);
    const float tone = Random(id, 2, seed + 3);
    S_COLOUR c = Mix({92, 62, 36}, {164, 124, 80}, 0.55f * line + 0.3f * fibre + 0.15f * tone);
    c = Scale(c, 0.85f + 0.3f * tone);
    float h = 0.6f + 0.1f * line;
    // The gaps between rows and at the joints, and a nail at each end of a board.
    const float gapAcross = std::min(across, 1.0f - across) * 64.0f / rows;
    const float gapAlong = std::min(along, 1.0f - along) * 128.0f;
    if (gapAcross < 1.0f || gapAlong < 1.0f) {
        c = Scale(c, 0.35f);
        h = 0.0f;
    } else {
        const float nx = std::min(along, 1.0f - along) * 128.0f - 5.0f, ny = (across - 0.5f) * 64.0f / rows;
        if (nx * nx + ny * ny < 2.5f) {
            c = {70, 66, 64};
            h = 0.8f;
        }
    }
    return {c, 1.0f, h};
}

// Rows of overlapping tiles, staggered by half a tile, each rounded across and rising to its
// lower lip; the row above casts a shadow on a tile's upper end.
S_TEXEL RoofTiles(float u, float v, std::uint32_t seed)
{
    const int columns = 8, rows = 8;
    const float y = v * rows;
    const int row = static_cast<int>(std::floor(y)) % rows;
    const float tv = y - std::floor(y);
    const float x = u * columns + (row % 2 ? 0.5f : 0.0f);
    const int column = static_cast<int>(std::floor(x)) % columns;
    const float tu = x - std::floor(x);
    const std::uint32_t id = static_cast<std::uint32_t>(row * columns + column);
    // The lip is curved: it reaches lower at the tile's middle.
    const float lip = 0.92f + 0.06f * std::sin(3.14159265f * tu);
    const float round = std::sin(3.14159265f * tu);
    const float tone = Random(id, 0, seed);
    const float grime = Fractal(u, v, 4, 4, 4, seed + 1);
    S_COLOUR c = Mix({110, 44, 30}, {178, 84, 54}, 0.5f * tone + 0.5f * round);
    c = Mix(c, {70, 60, 50}, 0.4f * SmoothStep(0.55f, 0.8f, grime));
    float h = 0.3f * round + 0.5f * tv;
    if (tv > lip) {
        c = Scale(c, 0.45f); // under the lip
        h = 0.0f;
    }
    if (tu < 0.04f || tu > 0.96f) {
        c = Scale(c, 0.55f);
        h *= 0.5f;
    }
    c = Scale(c, 0.7f + 0.3f * SmoothStep(0.0f, 0.3f, tv)); // the shadow of the row above
    c = Scale(c, 0.92f + 0.16f * Noise(u, v, 128, 128, seed + 2));
    return {c, 1.0f, h};
}

// A twill weave: threads along u and v, each passing over two and under two, a step further on
// each row, so that the weave shows as fine diagonal ribs.
S_TEXEL Cloth(float u, float v, std::uint32_t seed)
{
    const int threads = 64;
    const float x = u * threads, y = v * threads;
    const int ix = static_cast<int>(std::floor(x)) % threads, iy = static_cast<int>(std::floor(y)) % threads;
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    const bool warpOnTop = ((ix + iy) % 4) < 2;
    const float profile = warpOnTop ? std::sin(3.14159265f * fx) : std::sin(3.14159265f * fy);
    const float thread = warpOnTop ? Random(ix, 0, seed) : Random(iy, 1, seed);
    const float wear = Fractal(u, v, 4, 4, 4, seed + 1);
    S_COLOUR c = Mix({72, 78, 112}, {118, 126, 168}, 0.5f * wear + 0.2f * thread + 0.3f * profile);
    c = Scale(c, 0.75f + 0.25f * profile);
    return {c, 1.0f, 0.5f + 0.5f * profile};
}

S_TEXEL Leather(float u, float v, std::uint32_t seed)
{
    const S_CELL pebble = Cells(u, v, 48, 48, seed, 0.9f);
    const float grain = SmoothStep(0.0f, 0.7f, pebble.f1);
    const float crease = 1.0f - std::fabs(2.0f * Fractal(u, v, 3, 5, 4, seed + 1) - 1.0f);
    const float base = Fractal(u, v, 4, 4, 5, seed + 2);
    S_COLOUR c = Mix({66, 40, 22}, {128, 88, 54}, 0.6f * base + 0.4f * (1.0f - grain));
    c = Scale(c, 0.75f + 0.25f * SmoothStep(0.1f, 0.4f, 1.0f - crease) + 0.05f);
    return {c, 1.0f, 0.4f * (1.0f - grain) + 0.4f * (1.0f - crease)};
}

S_TEXEL Metal(float u, float v, std::uint32_t seed)
{
    // Brushed along u: noise with few cells along and many across.
    const float brush = Noise(u, v, 4, 256, seed) * 0.6f + Noise(u, v, 8, 128, seed + 1) * 0.4f;
    const float mottle = Fractal(u, v, 4, 4, 4, seed + 2);
    S_COLOUR c = Mix({104, 108, 114}, {196, 200, 206}, 0.55f * brush + 0.45f * mottle);
    // Scratches: short bright strokes at random angles.
    const S_CELL s = Cells(u, v, 12, 12, seed + 3);
    const float angle = kTwoPi * Random(s.nId, 0, seed + 4);
    const float across = std::fabs(-s.fDx * std::sin(angle) + s.fDy * std::cos(angle));
    const float along = std::fabs(s.fDx * std::cos(angle) + s.fDy * std::sin(angle));
    if (across < 0.02f && along < 0.4f && Random(s.nId, 1, seed + 4) < 0.6f)
        c = Mix(c, {228, 230, 234}, 0.6f);
    // Dark tarnish in the hollows.
    c = Mix(c, {70, 66, 60}, 0.4f * SmoothStep(0.6f, 0.8f, Fractal(u, v, 3, 3, 4, seed + 5)));
    return {c, 1.0f, brush * 0.3f + mottle * 0.3f};
}

S_TEXEL Skin(float u, float v, std::uint32_t seed)
{
    const float base = Fractal(u, v, 3, 3, 4, seed);
    const float blush = Fractal(u, v, 2, 2, 3, seed + 1);
    const float pores = Noise(u, v, 192, 192, seed + 2);
    S_COLOUR c = Mix({184, 136, 108}, {222, 176, 146}, base);
    c = Mix(c, {206, 130, 110}, 0.25f * SmoothStep(0.5f, 0.8f, blush));
    c = Scale(c, pores > 0.82f ? 0.95f : 1.0f);
    return {c, 1.0f, base * 0.3f + (pores > 0.82f ? 0.0f : 0.2f)};
}

S_TEXEL Water(float u, float v, std::uint32_t seed)
{
    const float waves = Fractal(u, v, 3, 6, 4, seed);
    const float ripples = Noise(u, v, 24, 48, seed + 1);
    const float depth = Fractal(u, v, 2, 2, 3, seed + 2);
    S_COLOUR c = Mix({22, 52, 76}, {50, 92, 118}, 0.6f * waves + 0.4f * depth);
    c = Mix(c, {150, 186, 200}, 0.5f * SmoothStep(0.78f, 0.95f, 0.6f * ripples + 0.4f * waves));
    return {c, 1.0f, waves * 0.7f + ripples * 0.3f};
}

// Courses of stones of uneven length in mortar: six courses, stones two to four times as long as
// high, each with its own shade and a rounded face.
S_TEXEL StoneWall(float u, float v, std::uint32_t seed)
{
    const int courses = 6;
    const float y = v * courses;
    const int course = static_cast<int>(std::floor(y)) % courses;
    const float ty = y - std::floor(y);
    // Joints along the course at fixed fractions shifted per course: 4 stones a course.
    const int stones = 4;
    const float offset = Random(course, 0, seed);
    const float x = Frac(u + offset) * stones;
    const int stone = static_cast<int>(std::floor(x)) % stones;
    const float tx = x - std::floor(x);
    const std::uint32_t id = static_cast<std::uint32_t>(course * stones + stone);
    // Irregular edges: bend the stone's box by noise.
    const float wobble = (Fractal(u, v, 16, 16, 3, seed + 1) - 0.5f) * 0.14f;
    const float ex = std::min(tx, 1.0f - tx) * stones / float(courses) * 2.0f + wobble;
    const float ey = std::min(ty, 1.0f - ty) + wobble;
    const float edge = std::min(ex, ey);
    const float rough = Fractal(u, v, 8, 8, 5, seed + 2);
    const float tone = Random(id, 1, seed + 3);
    S_COLOUR c = Mix(Mix(S_COLOUR{112, 104, 92}, S_COLOUR{170, 160, 142}, tone), S_COLOUR{150, 120, 96},
                     0.3f * Random(id, 2, seed + 3));
    c = Scale(c, 0.8f + 0.35f * rough);
    float h = 0.4f + 0.3f * SmoothStep(0.0f, 0.25f, edge) + 0.2f * rough;
    if (edge < 0.05f) {
        c = Mix({92, 86, 76}, {124, 118, 106}, rough); // mortar
        h = 0.1f * rough;
    }
    return {c, 1.0f, h};
}

// A painted sign: a red round field with a gold star and a dark ring on plaster, the paint
// weathered by the plaster's stains.
S_TEXEL PaintedSign(float u, float v, std::uint32_t seed)
{
    S_TEXEL t = Plaster(u, v, seed);
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float weather = 0.75f + 0.25f * Fractal(u, v, 8, 8, 3, seed + 5);
    if (r < 0.42f) {
        S_COLOUR paint = r > 0.37f ? S_COLOUR{40, 30, 26} : S_COLOUR{176, 42, 32};
        // A five-pointed star: the angle folded into one point's sector.
        const float a = std::atan2(dy, dx) + 1.5707963f;
        const float sector = std::fabs(Frac(a / (kTwoPi / 5.0f)) - 0.5f);
        const float limit = 0.1f + 0.18f * (1.0f - sector * 2.0f) * (1.0f - sector * 2.0f);
        if (r < limit + 0.02f)
            paint = {232, 190, 70};
        t.colour = Mix(t.colour, paint, weather);
        t.fHeight += 0.05f;
    }
    return t;
}

// Tinted glass: clear blue, streaked, with a brighter band of reflected sky; mostly see-through.
S_TEXEL Glass(float u, float v, std::uint32_t seed)
{
    const float streak = Noise(u, v, 4, 64, seed);
    const float band = SmoothStep(0.3f, 0.0f, std::fabs(Frac(u + v) - 0.5f) - 0.1f);
    S_COLOUR c = Mix({90, 150, 200}, {150, 200, 236}, 0.5f * streak + 0.5f * band);
    return {c, 0.42f + 0.15f * band + 0.05f * streak, 0.5f};
}

S_TEXEL Sample(ESampleMaterial material, float u, float v, std::uint32_t seed)
{
    switch (material) {
    case ESampleMaterial::Grass: return Grass(u, v, seed);
    case ESampleMaterial::Dirt: return Dirt(u, v, seed);
    case ESampleMaterial::Rock: return Rock(u, v, seed);
    case ESampleMaterial::Sand: return Sand(u, v, seed);
    case ESampleMaterial::Bark: return Bark(u, v, seed);
    case ESampleMaterial::Leaves: return Leaves(u, v, seed, false);
    case ESampleMaterial::Plaster: return Plaster(u, v, seed);
    case ESampleMaterial::Wood: return Wood(u, v, seed);
    case ESampleMaterial::RoofTiles: return RoofTiles(u, v, seed);
    case ESampleMaterial::Cloth: return Cloth(u, v, seed);
    case ESampleMaterial::Leather: return Leather(u, v, seed);
    case ESampleMaterial::Metal: return Metal(u, v, seed);
    case ESampleMaterial::Skin: return Skin(u, v, seed);
    case ESampleMaterial::Water: return Water(u, v, seed);
    case ESampleMaterial::StoneWall: return StoneWall(u, v, seed);
    case ESampleMaterial::Path: return Path(u, v, seed);
    case ESampleMaterial::Foliage: return Leaves(u, v, seed, true);
    case ESampleMaterial::PaintedSign: return PaintedSign(u, v, seed);
    case ESampleMaterial::Glass: return Glass(u, v, seed);
    }
    return {{128, 128, 128}, 1.0f, 0.0f};
}

std::uint8_t Channel(float v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The texels of a material and the slope of its height at each (in height units per texel, with
// the relief applied), both wrapping at the edges.
struct S_FIELD {
    std::vector<S_TEXEL> texels;
    std::vector<float> slopeX, slopeY;
};

S_FIELD Field(ESampleMaterial material, std::uint32_t size)
{
    const std::uint32_t seed = static_cast<std::uint32_t>(material) * 7919u + 17u;
    S_FIELD f;
    f.texels.resize(std::size_t(size) * size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
            f.texels[std::size_t(y) * size + x] = Sample(material, (x + 0.5f) / size, (y + 0.5f) / size, seed);
    // The relief is given for a 256-texel image; a larger image of the same pattern has gentler
    // slopes per texel.
    const float relief = Relief(material) * 256.0f / float(size);
    f.slopeX.resize(f.texels.size());
    f.slopeY.resize(f.texels.size());
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            auto h = [&](std::uint32_t xx, std::uint32_t yy) {
                return f.texels[std::size_t(yy % size) * size + (xx % size)].fHeight;
            };
            const std::size_t i = std::size_t(y) * size + x;
            f.slopeX[i] = (h(x + 1, y) - h(x + size - 1, y)) * 0.5f * relief;
            f.slopeY[i] = (h(x, y + 1) - h(x, y + size - 1)) * 0.5f * relief;
        }
    return f;
}

bool HasAlpha(ESampleMaterial material)
{
    return material == ESampleMaterial::Leaves || material == ESampleMaterial::Path || material == ESampleMaterial::Glass;
}

bool AddLevels(CDataFolderWriter& writer, std::uint32_t id, int format, const std::vector<S_RGBA>& image,
               std::uint32_t sizeLog2, std::string& error)
{
    if (sizeLog2 < 2 || sizeLog2 > 11) {
        error = "material texture size out of range";
        return false;
    }
    S_GT1G_TEXTURE texture;
    // Block-compressed levels stop at 4 x 4: a smaller level keeps only part of a block.
    if (!MakeGt1gTexture2D(format, image, sizeLog2, sizeLog2, SampleMaterialLevelCount(sizeLog2), texture, error))
        return false;
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error))
        return false;
    if (!writer.AddFile(id, file)) {
        error = "cannot add material texture file";
        return false;
    }
    return true;
}

} // namespace

std::vector<S_RGBA> SampleMaterialImage(ESampleMaterial material, std::uint32_t size)
{
    const S_FIELD f = Field(material, size);
    std::vector<S_RGBA> px(f.texels.size());
    // Lit from the upper left, 45 degrees up: a flat texel keeps its colour.
    const float lx = -0.5f, ly = -0.5f, lz = 0.70710678f;
    for (std::size_t i = 0; i < px.size(); ++i) {
        const float nx = -f.slopeX[i], ny = -f.slopeY[i], nz = 1.0f;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        const float light = (nx * lx + ny * ly + nz * lz) / length / lz;
        const float shade = std::clamp(0.55f + 0.45f * light, 0.35f, 1.35f);
        const S_TEXEL& t = f.texels[i];
        px[i] = {Channel(t.colour.r * shade), Channel(t.colour.g * shade), Channel(t.colour.b * shade),
                 Channel(t.fAlpha * 255.0f)};
    }
    return px;
}

std::vector<S_RGBA> SampleMaterialNormalImage(ESampleMaterial material, std::uint32_t size)
{
    const S_FIELD f = Field(material, size);
    std::vector<S_RGBA> px(f.texels.size());
    for (std::size_t i = 0; i < px.size(); ++i) {
        const float nx = -f.slopeX[i], ny = f.slopeY[i], nz = 1.0f; // texture v runs down, the normal's y up
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        px[i] = {Channel(127.5f + 127.5f * nx / length), Channel(127.5f + 127.5f * ny / length),
                 Channel(127.5f + 127.5f * nz / length), Channel(f.texels[i].fHeight * 255.0f)};
    }
    return px;
}

namespace {

// The images made so far in this process, by material, size and kind. Making a pattern is most of
// the time a sample folder takes to write, and a process that writes folders again and again (the
// tests write one for each case) asks for the same few patterns each time.
class CKeptImages {
public:
    const std::vector<S_RGBA>& Get(ESampleMaterial material, std::uint32_t size, bool normals)
    {
        const std::lock_guard<std::mutex> hold(m_Lock);
        const auto key = std::make_tuple(static_cast<int>(material), size, normals);
        auto it = m_Images.find(key);
        if (it == m_Images.end())
            it = m_Images
                     .emplace(key, normals ? SampleMaterialNormalImage(material, size)
                                           : SampleMaterialImage(material, size))
                     .first;
        return it->second; // a map's elements stay where they are when others join
    }

private:
    std::mutex m_Lock;
    std::map<std::tuple<int, std::uint32_t, bool>, std::vector<S_RGBA>> m_Images;
};

CKeptImages& KeptImages()
{
    static CKeptImages images;
    return images;
}

} // namespace

const std::vector<S_RGBA>& KeptSampleMaterialImage(ESampleMaterial material, std::uint32_t size)
{
    return KeptImages().Get(material, size, false);
}

const std::vector<S_RGBA>& KeptSampleMaterialNormalImage(ESampleMaterial material, std::uint32_t size)
{
    return KeptImages().Get(material, size, true);
}

std::uint32_t SampleMaterialLevelCount(std::uint32_t sizeLog2)
{
    return sizeLog2 < 2 ? 1u : sizeLog2 - 1u;
}

bool AddSampleMaterialTexture(CDataFolderWriter& writer, std::uint32_t id, ESampleMaterial material,
                              std::uint32_t sizeLog2, std::string& error)
{
    if (sizeLog2 < 2 || sizeLog2 > 11) {
        error = "material texture size out of range";
        return false;
    }
    return AddLevels(writer, id, HasAlpha(material) ? GT1G_DXT5 : GT1G_DXT1,
                     KeptSampleMaterialImage(material, 1u << sizeLog2), sizeLog2, error);
}

bool AddSampleMaterialNormalTexture(CDataFolderWriter& writer, std::uint32_t id, ESampleMaterial material,
                                    std::uint32_t sizeLog2, std::string& error)
{
    if (sizeLog2 < 2 || sizeLog2 > 11) {
        error = "material texture size out of range";
        return false;
    }
    // Uncompressed: block compression would smear the directions.
    return AddLevels(writer, id, GT1G_A8R8G8B8, KeptSampleMaterialNormalImage(material, 1u << sizeLog2), sizeLog2, error);
}

} // namespace tools
