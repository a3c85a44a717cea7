#include "tools/DataBuilder/World/SampleVillageModels.h"

#include "tools/DataBuilder/World/SampleMaterials.h"
#include "tools/DataBuilder/Characters/SampleModelBytes.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace tools {

namespace {

constexpr float kPi = 3.14159265f;

// Textures of the village models (0x02030000 + number); the stone parts share the terrain's rock
// layer texture and the water sheet the sample water surface's texture.
constexpr std::uint32_t kPlasterTexture = 0x02030013;
constexpr std::uint32_t kWoodTexture = 0x02030014;
constexpr std::uint32_t kRoofTexture = 0x02030015;
constexpr std::uint32_t kBarkTexture = 0x02030016;
constexpr std::uint32_t kLeavesTexture = 0x02030017;
constexpr std::uint32_t kMetalTexture = 0x02030018;
constexpr std::uint32_t kClothTexture = 0x02030019;
constexpr std::uint32_t kStoneTexture = 0x02030011;
constexpr std::uint32_t kWaterTexture = 0x02030007;

// Engine vertex element types and Direct3D usages of the static layout.
constexpr std::uint8_t kFloat2 = 1, kFloat3 = 2;
constexpr std::uint8_t kUsagePosition = 0, kUsageNormal = 3, kUsageTexcoord = 5;
constexpr std::uint32_t kTriangleList = 3;
constexpr std::uint32_t kOpaqueKind = 0;

struct S_V3 {
    float x, y, z;
};

S_V3 operator-(S_V3 a, S_V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
S_V3 operator+(S_V3 a, S_V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
S_V3 operator*(S_V3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
S_V3 Cross(S_V3 a, S_V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(S_V3 a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
S_V3 Unit(S_V3 a)
{
    const float l = Length(a);
    return l > 0.0f ? a * (1.0f / l) : S_V3{0.0f, 1.0f, 0.0f};
}

// A mesh of static vertices (position, normal, texture coordinate) and a triangle list, cut into
// parts that each become one mesh group of a level of detail.
class CMeshBuilder {
public:
    struct S_PART {
        std::string pass;
        std::uint32_t nLevel;
        std::uint32_t nFirst, nCount;
    };

    // Starts a part: the triangles added from now on are drawn in `pass` at level `level`.
    void Begin(const std::string& pass, std::uint32_t level = 0)
    {
        Close();
        m_Parts.push_back({pass, level, static_cast<std::uint32_t>(m_Indices.size()), 0});
    }

    void Vertex(S_V3 p, S_V3 n, float u, float v)
    {
        for (float f : {p.x, p.y, p.z, n.x, n.y, n.z, u, v})
            Put(f);
        m_Lo = {std::min(m_Lo.x, p.x), std::min(m_Lo.y, p.y), std::min(m_Lo.z, p.z)};
        m_Hi = {std::max(m_Hi.x, p.x), std::max(m_Hi.y, p.y), std::max(m_Hi.z, p.z)};
    }

    // A quad seen from its front as bottom-left c0, top-left c1, top-right c2, bottom-right c3:
    // its normal is (c1 - c0) x (c3 - c0), and its two triangles turn as the sample boxes' faces
    // do (the turn the map-object passes keep). The texture repeats every `tile` units.
    void Quad(S_V3 c0, S_V3 c1, S_V3 c2, S_V3 c3, float tile)
    {
        const S_V3 n = Unit(Cross(c1 - c0, c3 - c0));
        const float w = Length(c3 - c0) / tile, h = Length(c1 - c0) / tile;
        const std::uint32_t first = Count();
        Vertex(c0, n, 0.0f, h);
        Vertex(c1, n, 0.0f, 0.0f);
        Vertex(c2, n, w, 0.0f);
        Vertex(c3, n, w, h);
        for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
            m_Indices.push_back(first + i);
    }

    // A triangle whose front shows a, b, c going clockwise as the quads' corners do (its normal
    // is (b - a) x (c - a)).
    void Triangle(S_V3 a, S_V3 b, S_V3 c, float tile)
    {
        const S_V3 n = Unit(Cross(b - a, c - a));
        const std::uint32_t first = Count();
        Vertex(a, n, 0.0f, 0.0f);
        Vertex(b, n, Length(b - a) / tile, 0.0f);
        Vertex(c, n, 0.0f, Length(c - a) / tile);
        for (std::uint32_t i : {0u, 2u, 1u})
            m_Indices.push_back(first + i);
    }

    // An axis-aligned box; faces may be left out (bit per face: +x -x +y -y +z -z).
    void Box(S_V3 lo, S_V3 hi, float tile, std::uint8_t faces = 0x3F)
    {
        const S_V3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
        if (faces & 0x01)
            Quad(p[1], p[3], p[7], p[5], tile); // +x
        if (faces & 0x02)
            Quad(p[4], p[6], p[2], p[0], tile); // -x
        if (faces & 0x04)
            Quad(p[2], p[6], p[7], p[3], tile); // +y
        if (faces & 0x08)
            Quad(p[4], p[0], p[1], p[5], tile); // -y
        if (faces & 0x10)
            Quad(p[5], p[7], p[6], p[4], tile); // +z
        if (faces & 0x20)
            Quad(p[0], p[2], p[3], p[1], tile); // -z
    }

    // An upright prism of `sides` faces around (x, z) from y0 to y1, radius r0 at the foot and r1
    // at the top (0 for a cone), smooth-shaded around, with a cap on top when r1 > 0.
    void Prism(float x, float z, float y0, float y1, float r0, float r1, int sides, float tile, float twist = 0.0f)
    {
        const float rise = y1 - y0;
        for (int k = 0; k < sides; ++k) {
            const float a0 = twist + 2.0f * kPi * k / sides, a1 = twist + 2.0f * kPi * (k + 1) / sides;
            const S_V3 b0 = {x + r0 * std::cos(a0), y0, z + r0 * std::sin(a0)};
            const S_V3 b1 = {x + r0 * std::cos(a1), y0, z + r0 * std::sin(a1)};
            const S_V3 t0 = {x + r1 * std::cos(a0), y1, z + r1 * std::sin(a0)};
            const S_V3 t1 = {x + r1 * std::cos(a1), y1, z + r1 * std::sin(a1)};
            const auto normal = [&](float a) { return Unit({std::cos(a) * rise, r0 - r1, std::sin(a) * rise}); };
            // Seen from outside, the angle grows to the right (from x towards z): bottom-left is
            // b0, top-left t0, top-right t1, bottom-right b1.
            const std::uint32_t first = Count();
            const float u0 = float(k) / sides * (2.0f * kPi * r0) / tile, u1 = float(k + 1) / sides * (2.0f * kPi * r0) / tile;
            Vertex(b0, normal(a0), u0, rise / tile);
            Vertex(t0, normal(a0), u0, 0.0f);
            Vertex(t1, normal(a1), u1, 0.0f);
            Vertex(b1, normal(a1), u1, rise / tile);
            for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
                m_Indices.push_back(first + i);
            if (r1 > 0.0f)
                Triangle({x, y1, z}, t1, t0, tile);
        }
    }

    // A lumpy ball: an octahedron split twice, each point pushed out by a smooth bump pattern,
    // flat-shaded. `squash` scales its height.
    void Blob(S_V3 centre, float radius, float squash, std::uint32_t seed, int splits, float tile)
    {
        std::vector<std::array<S_V3, 3>> faces;
        const S_V3 o[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        const int tris[8][3] = {{2, 0, 4}, {2, 4, 1}, {2, 1, 5}, {2, 5, 0}, {3, 4, 0}, {3, 1, 4}, {3, 5, 1}, {3, 0, 5}};
        for (const auto& t : tris)
            faces.push_back({o[t[0]], o[t[1]], o[t[2]]});
        for (int s = 0; s < splits; ++s) {
            std::vector<std::array<S_V3, 3>> next;
            for (const auto& f : faces) {
                const S_V3 ab = Unit(f[0] + f[1]), bc = Unit(f[1] + f[2]), ca = Unit(f[2] + f[0]);
                next.push_back({f[0], ab, ca});
                next.push_back({ab, f[1], bc});
                next.push_back({ca, bc, f[2]});
                next.push_back({ab, bc, ca});
            }
            faces.swap(next);
        }
        const float phase = float(seed % 17) * 0.7f;
        const auto place = [&](S_V3 d) {
            const float bump = 1.0f + 0.16f * std::sin(3.1f * d.x + phase) * std::cos(2.7f * d.z - phase) +
                               0.09f * std::sin(5.3f * d.y + 2.0f * phase);
            return S_V3{centre.x + d.x * radius * bump, centre.y + d.y * radius * squash * bump, centre.z + d.z * radius * bump};
        };
        for (const auto& f : faces) {
            // The octahedron's faces run a, b, c counter-clockwise seen from outside; the
            // triangle helper takes them clockwise.
            Triangle(place(f[0]), place(f[2]), place(f[1]), tile);
        }
    }

    S_M1G_MODEL Build(std::uint32_t textureId, std::uint32_t materialKind = kOpaqueKind)
    {
        Close();
        S_M1G_MODEL m;
        std::uint32_t levels = 1;
        for (const S_PART& p : m_Parts)
            levels = std::max(levels, p.nLevel + 1);
        // One root node per level of detail: a level's groups pose their own copy.
        for (std::uint32_t l = 0; l < levels; ++l) {
            S_M1G_SKELETON s;
            s.nodes.push_back(S_M1G_NODE());
            s.table0.push_back(0);
            s.table1 = {-1};
            s.nWord5 = 1;
            m.skeletons.push_back(s);
        }
        m.palettes.push_back({{0, 0, 0}}); // the root's matrix, no reference matrix
        const std::uint32_t vertices = Count();
        for (const S_PART& p : m_Parts) {
            if (p.nCount == 0)
                continue;
            S_M1G_SUBMESH sm;
            // Static layout: flags 3, palette 0, no skinning; one indexed range over every vertex.
            sm.words = {3, 0, 0, 0, 1, 0, 0, 0};
            sm.ranges.push_back({kTriangleList, 0, vertices, p.nFirst, p.nCount});
            m.submeshes.push_back(sm);
            S_M1G_GROUP g;
            g.nSkeleton = p.nLevel;
            g.nWord2 = materialKind;
            g.nFirstKind = 1;
            S_M1G_ITEM item;
            item.pass = p.pass;
            item.submeshes = {static_cast<std::uint32_t>(m.submeshes.size() - 1)};
            g.items.push_back(item);
            m.groups.push_back(g);
        }
        MarkSampleGeometry(m);
        m.boundsMin = {m_Lo.x, m_Lo.y, m_Lo.z};
        m.boundsMax = {m_Hi.x, m_Hi.y, m_Hi.z};
        S_M1G_VERTEX_BUFFER vb;
        vb.nStride = 32;
        vb.nCount = vertices;
        vb.data = m_Vertices;
        m.vertexBuffers.push_back(vb);
        S_M1G_LAYOUT layout;
        layout.buffers = {0};
        layout.elements = {{0, 0, kFloat3, 0, kUsagePosition, 0}, {0, 12, kFloat3, 0, kUsageNormal, 0},
                           {0, 24, kFloat2, 0, kUsageTexcoord, 0}};
        m.layouts.push_back(layout);
        S_M1G_INDEX_BUFFER ib;
        ib.nBits = vertices > 0xFFFF ? 32 : 16;
        ib.indices = m_Indices;
        m.indexBuffers.push_back(ib);
        m.textureLists.push_back({0, 0, 0, {{0, textureId, 0}}});
        m.paramSets.push_back({DiffuseParam()});
        return m;
    }

private:
    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_Vertices.size() / 32); }
    void Put(float f)
    {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        m_Vertices.insert(m_Vertices.end(), b, b + 4);
    }
    void Close()
    {
        if (!m_Parts.empty())
            m_Parts.back().nCount = static_cast<std::uint32_t>(m_Indices.size()) - m_Parts.back().nFirst;
    }

    std::vector<std::uint8_t> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    std::vector<S_PART> m_Parts;
    S_V3 m_Lo = {1e30f, 1e30f, 1e30f};
    S_V3 m_Hi = {-1e30f, -1e30f, -1e30f};
};

// Walls of a building: four sides from the footing up, the gable triangles on the short sides
// up to the ridge (the roof runs along x).
void Walls(CMeshBuilder& b, const S_SAMPLE_BUILDING_SIZE& s, float ridge, bool gables)
{
    const float w = s.fWidth * 0.5f, d = s.fDepth * 0.5f, h = s.fHeight;
    b.Box({-w, 20.0f, -d}, {w, h, d}, 120.0f, 0x33); // four sides, no top or bottom
    if (gables) {
        b.Triangle({w, h, -d}, {w, h + ridge, 0.0f}, {w, h, d}, 120.0f);
        b.Triangle({-w, h, d}, {-w, h + ridge, 0.0f}, {-w, h, -d}, 120.0f);
    }
}

// A gabled roof along x over a building, overhanging by `eave` units, its two slopes with
// their undersides and end boards.
void GableRoof(CMeshBuilder& b, const S_SAMPLE_BUILDING_SIZE& s, float ridge, float eave)
{
    const float w = s.fWidth * 0.5f + eave, d = s.fDepth * 0.5f + eave, h = s.fHeight - eave * ridge / (s.fDepth * 0.5f);
    const float top = s.fHeight + ridge, t = 10.0f;
    // Front slope (facing +z and up), back slope, and the same planes lifted by the thickness
    // seen from below.
    b.Quad({w, h, d}, {w, top, 0.0f}, {-w, top, 0.0f}, {-w, h, d}, 150.0f);
    b.Quad({-w, h, -d}, {-w, top, 0.0f}, {w, top, 0.0f}, {w, h, -d}, 150.0f);
    b.Quad({-w, h - t, d}, {-w, top - t, 0.0f}, {w, top - t, 0.0f}, {w, h - t, d}, 150.0f);
    b.Quad({w, h - t, -d}, {w, top - t, 0.0f}, {-w, top - t, 0.0f}, {-w, h - t, -d}, 150.0f);
    // The eaves' edges and the end boards.
    b.Quad({w, h - t, d}, {w, h, d}, {-w, h, d}, {-w, h - t, d}, 150.0f);
    b.Quad({-w, h - t, -d}, {-w, h, -d}, {w, h, -d}, {w, h - t, -d}, 150.0f);
    for (float side : {1.0f, -1.0f}) {
        const float x = side * w;
        if (side > 0) {
            b.Quad({x, h - t, d}, {x, top - t, 0.0f}, {x, top, 0.0f}, {x, h, d}, 150.0f);
            b.Quad({x, top - t, 0.0f}, {x, h - t, -d}, {x, h, -d}, {x, top, 0.0f}, 150.0f);
        } else {
            b.Quad({x, h, d}, {x, top, 0.0f}, {x, top - t, 0.0f}, {x, h - t, d}, 150.0f);
            b.Quad({x, top, 0.0f}, {x, h, -d}, {x, h - t, -d}, {x, top - t, 0.0f}, 150.0f);
        }
    }
}

// The timber frame of a plastered building: corner posts, a sill and a middle beam around it, the
// door's frame and shutters beside the windows of the front and back.
void Frame(CMeshBuilder& b, const S_SAMPLE_BUILDING_SIZE& s, int storeys)
{
    const float w = s.fWidth * 0.5f, d = s.fDepth * 0.5f, h = s.fHeight, t = 6.0f, k = 9.0f;
    for (float x : {-w, w})
        for (float z : {-d, d})
            b.Box({x - k, 20.0f, z - k}, {x + k, h, z + k}, 60.0f);
    for (int level = 0; level <= storeys; ++level) {
        const float y = level == storeys ? h - 14.0f : 20.0f + level * (h - 20.0f) / storeys;
        b.Box({-w - t, y, d}, {w + t, y + 14.0f, d + t}, 60.0f, 0x3D);
        b.Box({-w - t, y, -d - t}, {w + t, y + 14.0f, -d}, 60.0f, 0x1E);
        b.Box({w, y, -d}, {w + t, y + 14.0f, d}, 60.0f, 0x0D);
        b.Box({-w - t, y, -d}, {-w, y + 14.0f, d}, 60.0f, 0x0E);
    }
    // The door frame around the doorway at the front's middle.
    const float dw = kVillageDoorWidth * 0.5f;
    b.Box({-dw - 12.0f, 20.0f, d}, {-dw, 20.0f + kVillageDoorHeight + 12.0f, d + t}, 60.0f);
    b.Box({dw, 20.0f, d}, {dw + 12.0f, 20.0f + kVillageDoorHeight + 12.0f, d + t}, 60.0f);
    b.Box({-dw - 12.0f, 20.0f + kVillageDoorHeight, d}, {dw + 12.0f, 20.0f + kVillageDoorHeight + 12.0f, d + t}, 60.0f);
    // Windows as dark shutters on every storey, front and back.
    for (int level = 0; level < storeys; ++level) {
        const float y = 20.0f + level * (h - 20.0f) / storeys + 80.0f;
        for (float x : {-w * 0.6f, w * 0.6f}) {
            b.Box({x - 35.0f, y, d}, {x + 35.0f, y + 70.0f, d + 3.0f}, 40.0f);
            b.Box({x - 35.0f, y, -d - 3.0f}, {x + 35.0f, y + 70.0f, -d}, 40.0f);
        }
    }
}

// The stone footing around the walls' foot, and a chimney through the roof at x.
void Footing(CMeshBuilder& b, const S_SAMPLE_BUILDING_SIZE& s, float ridge, float chimneyX)
{
    const float w = s.fWidth * 0.5f + 8.0f, d = s.fDepth * 0.5f + 8.0f;
    b.Box({-w, -30.0f, -d}, {w, 24.0f, d}, 80.0f, 0x37);
    if (chimneyX != 0.0f)
        b.Box({chimneyX - 24.0f, s.fHeight - 40.0f, -70.0f}, {chimneyX + 24.0f, s.fHeight + ridge + 40.0f, -22.0f}, 80.0f,
              0x37);
}

// Planked walls of the long house: the walls with a plank band at the foot and corner posts.
void LongWalls(CMeshBuilder& b, const S_SAMPLE_BUILDING_SIZE& s, float ridge)
{
    Walls(b, s, ridge, true);
    const float w = s.fWidth * 0.5f, d = s.fDepth * 0.5f;
    for (float x : {-w, -w / 3.0f, w / 3.0f, w})
        for (float z : {-d, d})
            b.Box({x - 10.0f, 20.0f, z - 10.0f}, {x + 10.0f, s.fHeight, z + 10.0f}, 60.0f);
    // Double doors' frame and two windows' shutters on the front.
    const float dw = kVillageDoorWidth * 0.5f;
    b.Box({-dw - 12.0f, 20.0f, d}, {dw + 12.0f, 20.0f + kVillageDoorHeight + 12.0f, d + 4.0f}, 60.0f, 0x3D);
    for (float x : {-w * 0.66f, w * 0.66f})
        b.Box({x - 40.0f, 110.0f, d}, {x + 40.0f, 170.0f, d + 3.0f}, 40.0f);
}

S_M1G_MODEL Door(bool open)
{
    CMeshBuilder b;
    b.Begin("STD");
    // Hinged at the origin on its left edge; open, it has swung out a quarter turn.
    if (open)
        b.Box({-6.0f, 0.0f, 0.0f}, {0.0f, kVillageDoorHeight, kVillageDoorWidth}, 60.0f);
    else
        b.Box({0.0f, 0.0f, -2.0f}, {kVillageDoorWidth, kVillageDoorHeight, 4.0f}, 60.0f);
    return b.Build(kWoodTexture);
}

S_M1G_MODEL Fence()
{
    // 300 units along x from the origin: three posts and two rails.
    CMeshBuilder b;
    b.Begin("STD");
    for (float x : {0.0f, 150.0f, 300.0f})
        b.Box({x - 6.0f, -10.0f, -6.0f}, {x + 6.0f, 110.0f, 6.0f}, 50.0f, 0x37);
    for (float y : {45.0f, 88.0f})
        b.Box({0.0f, y, 6.0f}, {300.0f, y + 10.0f, 10.0f}, 100.0f);
    return b.Build(kWoodTexture);
}

S_M1G_MODEL Cart()
{
    CMeshBuilder b;
    b.Begin("STD");
    b.Box({-110.0f, 55.0f, -55.0f}, {110.0f, 65.0f, 55.0f}, 80.0f);          // bed
    b.Box({-110.0f, 65.0f, 50.0f}, {110.0f, 100.0f, 55.0f}, 80.0f);          // sides
    b.Box({-110.0f, 65.0f, -55.0f}, {110.0f, 100.0f, -50.0f}, 80.0f);
    b.Box({-110.0f, 65.0f, -50.0f}, {-105.0f, 100.0f, 50.0f}, 80.0f);
    b.Box({110.0f, 60.0f, -40.0f}, {250.0f, 68.0f, -32.0f}, 80.0f);           // shafts
    b.Box({110.0f, 60.0f, 32.0f}, {250.0f, 68.0f, 40.0f}, 80.0f);
    b.Box({-10.0f, 38.0f, -66.0f}, {10.0f, 46.0f, 66.0f}, 80.0f);            // axle
    // Wheels: twelve-sided discs on the axle's ends.
    for (float z : {-70.0f, 62.0f}) {
        for (int k = 0; k < 12; ++k) {
            const float a0 = 2.0f * kPi * k / 12.0f, a1 = 2.0f * kPi * (k + 1) / 12.0f;
            const S_V3 c = {0.0f, 42.0f, z};
            const S_V3 p0 = {42.0f * std::cos(a0), 42.0f + 42.0f * std::sin(a0), z};
            const S_V3 p1 = {42.0f * std::cos(a1), 42.0f + 42.0f * std::sin(a1), z};
            const S_V3 q0 = {p0.x, p0.y, z + 8.0f}, q1 = {p1.x, p1.y, z + 8.0f};
            const S_V3 cq = {0.0f, 42.0f, z + 8.0f};
            b.Triangle(cq, q0, q1, 40.0f);
            b.Triangle(c, p1, p0, 40.0f);
            b.Quad(p1, q1, q0, p0, 40.0f);
        }
    }
    return b.Build(kWoodTexture);
}

S_M1G_MODEL Crates()
{
    CMeshBuilder b;
    b.Begin("STD");
    b.Box({-70.0f, 0.0f, -35.0f}, {0.0f, 70.0f, 35.0f}, 70.0f, 0x37);
    b.Box({4.0f, 0.0f, -30.0f}, {64.0f, 60.0f, 30.0f}, 60.0f, 0x37);
    b.Box({-50.0f, 70.0f, -25.0f}, {0.0f, 120.0f, 25.0f}, 50.0f, 0x37);
    return b.Build(kWoodTexture);
}

S_M1G_MODEL Barrel()
{
    CMeshBuilder b;
    b.Begin("STD");
    b.Prism(0.0f, 0.0f, 0.0f, 40.0f, 26.0f, 31.0f, 10, 60.0f);
    b.Prism(0.0f, 0.0f, 40.0f, 80.0f, 31.0f, 26.0f, 10, 60.0f);
    return b.Build(kWoodTexture);
}

S_M1G_MODEL LampPost()
{
    CMeshBuilder b;
    b.Begin("STD");
    b.Box({-14.0f, -10.0f, -14.0f}, {14.0f, 20.0f, 14.0f}, 40.0f, 0x37);     // foot
    b.Box({-5.0f, 20.0f, -5.0f}, {5.0f, 270.0f, 5.0f}, 40.0f, 0x3F);        // post
    b.Box({-5.0f, 255.0f, -4.0f}, {kVillageLanternX + 6.0f, 263.0f, 4.0f}, 40.0f); // arm
    // The lantern hanging from the arm: a cage with a pointed cap.
    const float x = kVillageLanternX, y = kVillageLanternY;
    b.Box({x - 12.0f, y - 16.0f, -12.0f}, {x + 12.0f, y + 16.0f, 12.0f}, 24.0f);
    b.Prism(x, 0.0f, y + 16.0f, y + 30.0f, 16.0f, 0.0f, 4, 24.0f, kPi / 4.0f);
    return b.Build(kMetalTexture);
}

S_M1G_MODEL StallFrame()
{
    CMeshBuilder b;
    b.Begin("STD");
    for (float x : {-110.0f, 110.0f})
        for (float z : {-60.0f, 60.0f})
            b.Box({x - 5.0f, 0.0f, z - 5.0f}, {x + 5.0f, z > 0 ? 200.0f : 240.0f, z + 5.0f}, 50.0f, 0x37);
    b.Box({-115.0f, 78.0f, -60.0f}, {115.0f, 88.0f, 65.0f}, 80.0f);           // counter
    b.Box({-110.0f, 20.0f, -55.0f}, {110.0f, 78.0f, 55.0f}, 80.0f, 0x33);      // its front and sides
    return b.Build(kWoodTexture);
}

S_M1G_MODEL StallAwning()
{
    // A cloth sloping from the back posts' tops to the front's, both sides drawn.
    CMeshBuilder b;
    b.Begin("STD");
    const S_V3 bl = {-125.0f, 200.0f, 80.0f}, tl = {-125.0f, 244.0f, -70.0f}, tr = {125.0f, 244.0f, -70.0f},
               br = {125.0f, 200.0f, 80.0f};
    b.Quad(bl, tl, tr, br, 100.0f);
    b.Quad(br, tr, tl, bl, 100.0f);
    // A valance hanging at the front edge.
    b.Quad({-125.0f, 180.0f, 80.0f}, bl, br, {125.0f, 180.0f, 80.0f}, 60.0f);
    b.Quad({125.0f, 180.0f, 80.0f}, br, bl, {-125.0f, 180.0f, 80.0f}, 60.0f);
    return b.Build(kClothTexture);
}

// A broadleaf tree about 600 units tall: a tapering trunk with three boughs, and a crown of
// lumpy balls; far away, a plainer trunk and one ball.
S_M1G_MODEL BroadleafTrunk()
{
    CMeshBuilder b;
    b.Begin("TRUNK");
    b.Prism(0.0f, 0.0f, -20.0f, 260.0f, 26.0f, 16.0f, 8, 90.0f);
    b.Prism(0.0f, 0.0f, 260.0f, 420.0f, 16.0f, 8.0f, 6, 90.0f);
    for (int k = 0; k < 3; ++k) {
        const float a = 2.1f * k + 0.4f;
        const float x = 70.0f * std::cos(a), z = 70.0f * std::sin(a);
        b.Quad({0.0f, 240.0f, 0.0f}, {x, 360.0f, z}, {x + 6.0f, 360.0f, z + 6.0f}, {6.0f, 240.0f, 6.0f}, 60.0f);
        b.Quad({6.0f, 240.0f, 6.0f}, {x + 6.0f, 360.0f, z + 6.0f}, {x, 360.0f, z}, {0.0f, 240.0f, 0.0f}, 60.0f);
    }
    b.Begin("TRUNK", 1);
    b.Prism(0.0f, 0.0f, -20.0f, 330.0f, 24.0f, 12.0f, 4, 90.0f);
    return b.Build(kBarkTexture);
}

S_M1G_MODEL BroadleafCrown()
{
    CMeshBuilder b;
    b.Begin("LEAF");
    b.Blob({0.0f, 450.0f, 0.0f}, 170.0f, 0.8f, 1, 2, 90.0f);
    b.Blob({90.0f, 380.0f, 40.0f}, 110.0f, 0.8f, 2, 2, 90.0f);
    b.Blob({-80.0f, 390.0f, -50.0f}, 120.0f, 0.8f, 3, 2, 90.0f);
    b.Blob({-20.0f, 370.0f, 100.0f}, 100.0f, 0.8f, 4, 1, 90.0f);
    b.Begin("LEAF", 1);
    b.Blob({0.0f, 430.0f, 0.0f}, 200.0f, 0.8f, 1, 1, 120.0f);
    return b.Build(kLeavesTexture);
}

// A pine about 700 units tall: a straight trunk and five stacked cones; far away, two cones.
S_M1G_MODEL PineTrunk()
{
    CMeshBuilder b;
    b.Begin("TRUNK");
    b.Prism(0.0f, 0.0f, -20.0f, 620.0f, 20.0f, 5.0f, 7, 90.0f);
    b.Begin("TRUNK", 1);
    b.Prism(0.0f, 0.0f, -20.0f, 400.0f, 18.0f, 8.0f, 4, 90.0f);
    return b.Build(kBarkTexture);
}

S_M1G_MODEL PineCrown()
{
    CMeshBuilder b;
    b.Begin("LEAF");
    for (int k = 0; k < 5; ++k) {
        const float y = 150.0f + 100.0f * k, r = 170.0f - 28.0f * k;
        b.Prism(0.0f, 0.0f, y, y + 190.0f, r, 0.0f, 9, 100.0f, 0.6f * k);
        // The cone's underside, a shallow cone facing down.
        for (int s = 0; s < 9; ++s) {
            const float a0 = 0.6f * k + 2.0f * kPi * s / 9.0f, a1 = 0.6f * k + 2.0f * kPi * (s + 1) / 9.0f;
            b.Triangle({0.0f, y + 30.0f, 0.0f}, {r * std::cos(a0), y, r * std::sin(a0)}, {r * std::cos(a1), y, r * std::sin(a1)},
                       100.0f);
        }
    }
    b.Begin("LEAF", 1);
    b.Prism(0.0f, 0.0f, 150.0f, 500.0f, 170.0f, 0.0f, 6, 120.0f);
    b.Prism(0.0f, 0.0f, 420.0f, 700.0f, 100.0f, 0.0f, 5, 120.0f);
    return b.Build(kLeavesTexture);
}

S_M1G_MODEL Rock(float radius, std::uint32_t seed)
{
    CMeshBuilder b;
    b.Begin("STD");
    b.Blob({0.0f, radius * 0.25f, 0.0f}, radius, 0.6f, seed, 2, 80.0f);
    b.Begin("STD", 1);
    b.Blob({0.0f, radius * 0.25f, 0.0f}, radius, 0.6f, seed, 1, 80.0f);
    return b.Build(kStoneTexture);
}

S_M1G_MODEL Bush()
{
    CMeshBuilder b;
    b.Begin("LEAF");
    b.Blob({0.0f, 40.0f, 0.0f}, 70.0f, 0.7f, 7, 2, 60.0f);
    b.Blob({50.0f, 30.0f, 30.0f}, 45.0f, 0.7f, 8, 1, 60.0f);
    b.Begin("LEAF", 1);
    b.Blob({0.0f, 40.0f, 0.0f}, 80.0f, 0.7f, 7, 1, 60.0f);
    return b.Build(kLeavesTexture);
}

} // namespace

std::uint32_t SampleVillageTextureOf(std::uint32_t modelId)
{
    switch (modelId) {
    case kVillageCottageWalls:
    case kVillageTallWalls:
        return kPlasterTexture;
    case kVillageCottageRoof:
    case kVillageLongRoof:
    case kVillageTallRoof:
        return kRoofTexture;
    case kVillageCottageFooting:
    case kVillageLongFooting:
    case kVillageTallFooting:
    case kVillageRockLarge:
    case kVillageRockSmall:
        return kStoneTexture;
    case kVillageLampPost:
        return kMetalTexture;
    case kVillageStallAwning:
        return kClothTexture;
    case kVillageBroadleafTrunk:
    case kVillagePineTrunk:
        return kBarkTexture;
    case kVillageBroadleafCrown:
    case kVillagePineCrown:
    case kVillageBush:
        return kLeavesTexture;
    case kVillageWaterSheet:
        return kWaterTexture;
    default:
        return kWoodTexture;
    }
}

std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> SampleVillageModelSources()
{
    std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> models;
    const auto add = [&](std::uint32_t id, CMeshBuilder& b) { models.emplace_back(id, b.Build(SampleVillageTextureOf(id))); };
    const struct {
        S_SAMPLE_BUILDING_SIZE size;
        float ridge;
        int storeys;
        std::uint32_t walls, frame, roof, footing;
        float chimney;
    } buildings[] = {
        {kSampleCottageSize, 170.0f, 1, kVillageCottageWalls, kVillageCottageFrame, kVillageCottageRoof, kVillageCottageFooting, 150.0f},
        {kSampleLongHouseSize, 190.0f, 1, kVillageLongWalls, 0, kVillageLongRoof, kVillageLongFooting, 0.0f},
        {kSampleTallHouseSize, 200.0f, 2, kVillageTallWalls, kVillageTallFrame, kVillageTallRoof, kVillageTallFooting, -120.0f},
    };
    for (const auto& k : buildings) {
        CMeshBuilder walls;
        walls.Begin("STD");
        if (k.frame != 0)
            Walls(walls, k.size, k.ridge, true);
        else
            LongWalls(walls, k.size, k.ridge);
        add(k.walls, walls);
        if (k.frame != 0) {
            CMeshBuilder frame;
            frame.Begin("STD");
            Frame(frame, k.size, k.storeys);
            add(k.frame, frame);
        }
        CMeshBuilder roof;
        roof.Begin("STD");
        GableRoof(roof, k.size, k.ridge, 40.0f);
        add(k.roof, roof);
        CMeshBuilder footing;
        footing.Begin("STD");
        Footing(footing, k.size, k.ridge, k.chimney);
        add(k.footing, footing);
    }
    models.emplace_back(kVillageDoorClosed, Door(false));
    models.emplace_back(kVillageDoorOpen, Door(true));
    models.emplace_back(kVillageFence, Fence());
    models.emplace_back(kVillageCart, Cart());
    models.emplace_back(kVillageCrates, Crates());
    models.emplace_back(kVillageBarrel, Barrel());
    models.emplace_back(kVillageLampPost, LampPost());
    models.emplace_back(kVillageStallFrame, StallFrame());
    models.emplace_back(kVillageStallAwning, StallAwning());
    models.emplace_back(kVillageBroadleafTrunk, BroadleafTrunk());
    models.emplace_back(kVillageBroadleafCrown, BroadleafCrown());
    models.emplace_back(kVillagePineTrunk, PineTrunk());
    models.emplace_back(kVillagePineCrown, PineCrown());
    models.emplace_back(kVillageRockLarge, Rock(110.0f, 3));
    models.emplace_back(kVillageRockSmall, Rock(50.0f, 11));
    models.emplace_back(kVillageBush, Bush());
    return models;
}

S_M1G_MODEL SampleWaterSheetModel(const std::vector<std::array<float, 4>>& squares)
{
    CMeshBuilder b;
    b.Begin("CWATER");
    for (const auto& s : squares)
        b.Quad({s[0], 0.0f, s[1]}, {s[0], 0.0f, s[3]}, {s[2], 0.0f, s[3]}, {s[2], 0.0f, s[1]}, 400.0f);
    return b.Build(kWaterTexture);
}

bool AddSampleVillageModels(CDataFolderWriter& writer, const std::vector<std::array<float, 4>>& waterSquares)
{
    bool ok = true;
    for (const auto& m : SampleVillageModelSources())
        ok = writer.AddFile(m.first, WriteM1gFile(m.second)) && ok;
    ok = writer.AddFile(kVillageWaterSheet, WriteM1gFile(SampleWaterSheetModel(waterSquares))) && ok;
    const struct {
        std::uint32_t id;
        ESampleMaterial material;
    } textures[] = {{kPlasterTexture, ESampleMaterial::Plaster}, {kWoodTexture, ESampleMaterial::Wood},
                    {kRoofTexture, ESampleMaterial::RoofTiles}, {kBarkTexture, ESampleMaterial::Bark},
                    {kLeavesTexture, ESampleMaterial::Leaves},    {kMetalTexture, ESampleMaterial::Metal},
                    {kClothTexture, ESampleMaterial::Cloth}};
    for (const auto& t : textures) {
        std::string error;
        if (!AddSampleMaterialTexture(writer, t.id, t.material, 8, error)) {
            std::fprintf(stderr, "cannot add village texture %08X: %s\n", t.id, error.c_str());
            ok = false;
        }
    }
    if (!ok)
        std::fprintf(stderr, "cannot add the village's models\n");
    return ok;
}

} // namespace tools
