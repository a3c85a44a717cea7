#include "tools/DataBuilder/Characters/SampleModels.h"

#include "tools/DataBuilder/Characters/SampleCapeModel.h"
#include "tools/DataBuilder/Characters/SampleCharacterMesh.h"
#include "tools/DataBuilder/Characters/SampleCharacterModels.h"
#include "tools/DataBuilder/Characters/SampleCharacterTextures.h"
#include "tools/DataBuilder/Characters/SampleCreatures.h"
#include "tools/DataBuilder/World/SampleMaterials.h"
#include "tools/DataBuilder/Characters/SampleModelBytes.h"
#include "tools/DataWriters/Models/ClothRecordWriter.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace tools {

namespace {

constexpr std::uint32_t kTreeTextureId = 0x02030002;
constexpr std::uint32_t kRockTextureId = 0x02030003;
constexpr std::uint32_t kWallTextureId = 0x02030004;
constexpr std::uint32_t kDecalTextureId = 0x02030005;
constexpr std::uint32_t kGlassTextureId = 0x02030006;
constexpr std::uint32_t kWaterTextureId = 0x02030007;
constexpr std::uint32_t kHillTextureId = 0x02030008;

// Engine vertex element types and Direct3D usages the sample layouts use.
constexpr std::uint8_t kFloat1 = 0, kFloat2 = 1, kFloat3 = 2, kColor = 14;
constexpr std::uint8_t kUsagePosition = 0, kUsageBlendWeight = 1, kUsageBlendIndices = 2, kUsageNormal = 3,
                       kUsageTexcoord = 5;
constexpr std::uint32_t kTriangleList = 3;

struct S_BOX {
    float lo[3];
    float hi[3];
    std::uint32_t paletteIndex; // palette entry the box's vertices follow (skinned meshes)
    std::uint8_t faces = 0x3F;  // faces made: bit f for face f in AddBox's order (+x -x +y -y +z -z)
};

constexpr std::uint8_t kFrontFaceOnly = 0x10; // the +z face alone: a flat mark on a surface

// Vertices and indices of one mesh being built.
struct S_MESH {
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint32_t> indices;
    std::uint32_t stride = 0;
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
};

// Appends a box as 24 vertices (four per face, outward normals) and 12 triangles, each turning
// clockwise on screen seen from outside (the front faces of Direct3D's default culling, which
// the terrain pass leaves set for the map objects' first queues); skinned meshes add the
// palette index and a weight of 1.
void AddBox(S_MESH& mesh, const S_BOX& box, bool skinned)
{
    for (int f = 0; f < 6; ++f) {
        if (!(box.faces & (1u << f)))
            continue;
        const std::uint32_t first = std::uint32_t(mesh.vertices.size() / mesh.stride);
        for (int c = 0; c < 4; ++c) {
            for (int a = 0; a < 3; ++a) {
                const float p = kBoxCorners[f][c][a] ? box.hi[a] : box.lo[a];
                PutFloat(mesh.vertices, p);
                mesh.lo[a] = p < mesh.lo[a] ? p : mesh.lo[a];
                mesh.hi[a] = p > mesh.hi[a] ? p : mesh.hi[a];
            }
            for (float n : kBoxNormals[f])
                PutFloat(mesh.vertices, n);
            PutFloat(mesh.vertices, kBoxUv[c][0]);
            PutFloat(mesh.vertices, kBoxUv[c][1]);
            if (skinned) {
                PutWord(mesh.vertices, box.paletteIndex); // blend index in the colour's blue byte
                PutFloat(mesh.vertices, 1.0f);
            }
        }
        for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
            mesh.indices.push_back(first + i);
    }
}

std::vector<S_M1G_ELEMENT> StaticElements()
{
    return {{0, 0, kFloat3, 0, kUsagePosition, 0}, {0, 12, kFloat3, 0, kUsageNormal, 0}, {0, 24, kFloat2, 0, kUsageTexcoord, 0}};
}

std::vector<S_M1G_ELEMENT> SkinnedElements()
{
    std::vector<S_M1G_ELEMENT> e = StaticElements();
    e.push_back({0, 32, kColor, 0, kUsageBlendIndices, 0});
    e.push_back({0, 36, kFloat1, 0, kUsageBlendWeight, 0});
    return e;
}

// The 60-node skeleton: parent and translation from the parent; only the grip nodes turn.
struct S_NODE_DEF {
    int parent;
    float t[3];
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

std::vector<S_NODE_DEF> BodyNodes()
{
    std::vector<S_NODE_DEF> n = {
        {-1, {0, 0, 0}},   {0, {0, 95, 0}},   {1, {0, 15, 0}},   {2, {0, 20, 0}},    // root, hips, spine, chest
        {3, {0, 18, 0}},   {4, {0, 10, 0}},                                          // neck, head
        {3, {8, 14, 0}},   {6, {10, 0, 0}},   {7, {0, -28, 0}},  {8, {0, -25, 0}},   // left arm 6-9
        {3, {-8, 14, 0}},  {10, {-10, 0, 0}}, {11, {0, -28, 0}}, {12, {0, -25, 0}},  // right arm 10-13
        {1, {9, -5, 0}},   {14, {0, -42, 0}}, {15, {0, -40, 0}}, {16, {0, -6, 12}},  // left leg 14-17
        {1, {-9, -5, 0}},  {18, {0, -42, 0}}, {19, {0, -40, 0}}, {20, {0, -6, 12}},  // right leg 18-21
    };
    // Hands (22-39): thumb and finger joints and the palm, and the grip nodes that hand-held
    // pieces follow through the weapon links (36 and 38 in the left hand, 33 and 35 in the
    // right: the first of each hand's five link nodes for either gender), turned 75 degrees
    // about x so that a piece modelled down -y points forward and a little down.
    const float grip[4] = {-0.6087614f, 0.0f, 0.0f, 0.7933533f};
    auto add = [&n](int parent, float x, float y, float z) { n.push_back({parent, {x, y, z}}); };
    auto addGrip = [&n, &grip](int parent) {
        S_NODE_DEF d = {parent, {0.0f, -7.0f, 0.5f}};
        std::memcpy(d.q, grip, sizeof(d.q));
        n.push_back(d);
    };
    add(9, 0, -2, 3);    // 22 left thumb
    add(22, 0, -3, 1.5f);
    add(9, 0, -7, 0);    // 24 left fingers
    add(24, 0, -4, 0);
    add(25, 0, -3, 0);
    add(9, 0, -5, 0);    // 27 left palm
    add(13, 0, -2, 3);   // 28 right thumb
    add(28, 0, -3, 1.5f);
    add(13, 0, -7, 0);   // 30 right fingers
    add(30, 0, -4, 0);
    add(31, 0, -3, 0);
    addGrip(13);         // 33 right grip
    add(13, 0, -5, 0);   // 34 right palm
    addGrip(13);         // 35 right grip (second)
    addGrip(9);          // 36 left grip
    add(9, 0, -9, 0);    // 37 left fingertips
    addGrip(9);          // 38 left grip (second)
    add(13, 0, -9, 0);   // 39 right fingertips
    // Face (40-49), hair chain (50-54), skirt (55-59).
    for (int k = 0; k < 10; ++k)
        n.push_back({5, {float(k % 5 - 2) * 3.0f, 6.0f + float(k / 5) * 6.0f, 9}});
    n.push_back({5, {0, 12, -6}});
    for (int k = 0; k < 4; ++k)
        n.push_back({int(n.size()) - 1, {0, -5, -2}});
    n.push_back({1, {0, -5, -12}});
    n.push_back({55, {0, -15, 0}});
    n.push_back({56, {0, -15, 0}});
    n.push_back({1, {6, -5, 10}});
    n.push_back({1, {-6, -5, 10}});
    return n;
}

S_M1G_SKELETON Skeleton(const std::vector<S_NODE_DEF>& defs)
{
    S_M1G_SKELETON s;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        S_M1G_NODE node;
        node.nParent = defs[i].parent;
        std::memcpy(node.afTranslation, defs[i].t, sizeof(node.afTranslation));
        std::memcpy(node.afRotation, defs[i].q, sizeof(node.afRotation));
        s.nodes.push_back(node);
        s.table0.push_back(std::int16_t(i));
    }
    s.table1 = {-1};
    s.nWord5 = std::int16_t(defs.size());
    return s;
}

void WorldPositions(const std::vector<S_NODE_DEF>& defs, std::vector<std::array<float, 3>>& world)
{
    world.resize(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i)
        for (int a = 0; a < 3; ++a)
            world[i][a] = defs[i].t[a] + (defs[i].parent >= 0 ? world[defs[i].parent][a] : 0.0f);
}

// One mesh as one submesh with its own palette, index range and group.
void AddMeshGroup(S_M1G_MODEL& m, std::uint32_t firstIndex, std::uint32_t indexCount,
                  std::uint32_t palette, std::uint32_t flags, const std::string& pass)
{
    S_M1G_SUBMESH sm;
    // Layout 0, the palette, light record 0 of this model, skinning mode 1 when skinned,
    // parameter set 0, material 0, index buffer 0; one range in the device's indexed-draw words
    // (kind, first vertex, vertex count (set by Finish), first index, index count).
    sm.words = {flags, 0, palette, 0, flags & 2 ? 0u : 1u, 0, 0, 0};
    sm.ranges.push_back({kTriangleList, 0, 0, firstIndex, indexCount});
    m.submeshes.push_back(sm);
    S_M1G_GROUP g;
    g.nFirstKind = 1;
    S_M1G_ITEM item;
    item.pass = pass;
    item.submeshes = {std::uint32_t(m.submeshes.size() - 1)};
    g.items.push_back(item);
    m.groups.push_back(g);
}

void Finish(S_M1G_MODEL& m, const S_MESH& mesh, std::uint32_t textureId, bool skinned)
{
    for (S_M1G_SUBMESH& sm : m.submeshes)
        for (auto& r : sm.ranges)
            r[2] = std::uint32_t(mesh.vertices.size() / mesh.stride);
    MarkSampleGeometry(m);
    m.boundsMin = {mesh.lo[0], mesh.lo[1], mesh.lo[2]};
    m.boundsMax = {mesh.hi[0], mesh.hi[1], mesh.hi[2]};
    S_M1G_VERTEX_BUFFER vb;
    vb.nStride = mesh.stride;
    vb.nCount = std::uint32_t(mesh.vertices.size() / mesh.stride);
    vb.data = mesh.vertices;
    m.vertexBuffers.push_back(vb);
    S_M1G_LAYOUT layout;
    layout.buffers = {0};
    layout.elements = skinned ? SkinnedElements() : StaticElements();
    m.layouts.push_back(layout);
    S_M1G_INDEX_BUFFER ib;
    ib.indices = mesh.indices;
    m.indexBuffers.push_back(ib);
    // Material 0: texture 0 of the model's texture set, which is the file named here.
    m.textureLists.push_back({0, 0, 0, {{0, textureId, 0}}});
    m.paramSets.push_back({DiffuseParam()});
}

// A cape of 6 x 8 particles 7 apart hanging behind the shoulders, simulated in the chest's
// frame at 240 steps a second: its top row is pinned through a palette of the chest and the two
// shoulders, chains run down every column and across every free row, and it is kept out of the
// torso cylinder and the thigh cylinders (two shape groups of their own, bound). Free particles
// rest in the chest's frame; the pinned ones rest in the model's bind space, from which the
// palette's inverse-bind matrices take them to their nodes. Columns run from the left shoulder
// (+x) to the right so that the grid's normals face away from the back. A list-0 item of the
// body group (i4 = 1, i5 = 0, no submeshes) names the cape as drawn with the body.
void AddCape(S_M1G_MODEL& m, const std::vector<std::array<float, 3>>& world)
{
    constexpr std::uint32_t kChest = 3, kLeftShoulder = 6, kRightShoulder = 10;
    const std::uint32_t palette = std::uint32_t(m.palettes.size());
    m.palettes.push_back({{kChest, kChest, kChest},
                          {kLeftShoulder, kLeftShoulder, kLeftShoulder},
                          {kRightShoulder, kRightShoulder, kRightShoulder}});
    const S_M1G_SHAPE_GROUP all = m.shapeGroups[0];
    const std::uint32_t torsoGroup = std::uint32_t(m.shapeGroups.size());
    m.shapeGroups.push_back({1, {all.shapes[1]}});
    m.shapeGroups.push_back({1, {all.shapes[2], all.shapes[3]}});

    S_CLOTH_GRID g = SampleCapeClothGrid(kSampleCapeWidth, kSampleCapeHeight, 7.0f,
                                         {17.5f, 146.0f - world[kChest][1], -12.0f});
    g.paletteIndex = palette;
    g.collisionGroups = {torsoGroup, torsoGroup + 1};
    g.pinSlots = {1, 1, 0, 0, 2, 2};
    S_M1G_CLOTH cape = ClothGridRecord(g);
    for (std::uint32_t k = 0; k < g.width; ++k)
        cape.positions[k][1] += world[kChest][1];
    m.bCloth = true;
    m.cloth.push_back(cape);

    S_M1G_ITEM item;
    item.pass = "CSTD";
    item.nWord4 = 1;
    item.nWord5 = 0;
    m.groups[0].items.push_back(item);
    m.groups[0].nFirstKind = std::uint32_t(m.groups[0].items.size());
}

S_M1G_MODEL BodyModel()
{
    const std::vector<S_NODE_DEF> defs = BodyNodes();
    std::vector<std::array<float, 3>> world;
    WorldPositions(defs, world);
    S_M1G_MODEL m;
    m.skeletons.push_back(Skeleton(defs));
    m.bMatrices = true;
    // Inverse bind: the node's bind position taken back out, and for the turned grip nodes
    // (whose parents do not turn) their turn as well.
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const float qx = defs[i].q[0], qy = defs[i].q[1], qz = defs[i].q[2], qw = defs[i].q[3];
        const float r[3][3] = {
            {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qw * qz), 2 * (qx * qz - qw * qy)},
            {2 * (qx * qy - qw * qz), 1 - 2 * (qz * qz + qx * qx), 2 * (qy * qz + qw * qx)},
            {2 * (qx * qz + qw * qy), 2 * (qy * qz - qw * qx), 1 - 2 * (qx * qx + qy * qy)},
        };
        const auto& p = world[i];
        float t[3];
        for (int c = 0; c < 3; ++c)
            t[c] = -(p[0] * r[c][0] + p[1] * r[c][1] + p[2] * r[c][2]);
        m.matrices.push_back({r[0][0], r[1][0], r[2][0], 0, r[0][1], r[1][1], r[2][1], 0, r[0][2], r[1][2], r[2][2], 0,
                              t[0], t[1], t[2], 1});
    }

    // The smooth body in linen underclothes: torso, arms with hands, legs with feet, every
    // vertex following one or two nodes; the head on its own palette; the far level the same
    // pieces with fewer vertices round each. A palette holds at most 20 bones (the skin
    // program's constant rows), each as {reference matrix, e, node}: with e unlike the node, a
    // bone is the node's matrix times its inverse-bind reference matrix.
    auto addBody = [](CSampleCharacterMesh& mesh, const S_CHARACTER_DETAIL& detail) {
        AddTorsoPiece(mesh, detail, 0.0f, 84.0f, 0.0f, BAND_MAIN, BAND_MAIN);
        for (int side : {1, -1}) {
            AddArmPiece(mesh, detail, side, 147.0f, 70.0f, 0.0f, BAND_SKIN, BAND_SKIN);
            AddLegPiece(mesh, detail, side, 97.0f, 30.0f, 0.0f, BAND_SECOND, BAND_TRIM, true);
        }
    };
    CSampleCharacterMesh body, head, farMesh;
    addBody(body, S_CHARACTER_DETAIL());
    AddHeadPiece(head, S_CHARACTER_DETAIL());
    addBody(farMesh, S_CHARACTER_DETAIL{7, 10, 10});
    const std::vector<std::uint32_t> bodyNodes = SkinNodes(body), headNodes = SkinNodes(head);
    m.palettes.push_back(SkinPalette(bodyNodes));
    m.palettes.push_back(SkinPalette(headNodes));
    const std::uint32_t bodyFirst = AppendSkinMesh(m, body, bodyNodes);
    const std::uint32_t headFirst = AppendSkinMesh(m, head, headNodes);
    const std::uint32_t farFirst = AppendSkinMesh(m, farMesh, bodyNodes);
    const std::uint32_t end = std::uint32_t(m.indexBuffers[0].indices.size());
    AddCharacterGroup(m, bodyFirst, headFirst - bodyFirst, 0);
    AddCharacterGroup(m, headFirst, farFirst - headFirst, 1);
    // The far level of detail: the same skeleton as a second copy.
    m.skeletons.push_back(Skeleton(defs));
    AddCharacterGroup(m, farFirst, end - farFirst, 0);
    m.groups.back().nSkeleton = 1;
    FinishCharacterModel(m, kSampleBodyTextureId);

    // Collision shapes for cloth: a head sphere, a torso cylinder and two thigh cylinders. The
    // unit cylinder lies along x, so the upright ones turn x to y.
    m.bShapes = true;
    S_M1G_SHAPE_GROUP shapes;
    auto shape = [](std::int32_t kind, std::int32_t node, float hx, float hy, float hz, bool upright, float ty) {
        std::array<float, 24> s = {};
        std::memcpy(&s[0], &kind, 4);
        std::memcpy(&s[1], &node, 4);
        s[4] = hx;
        s[5] = hy;
        s[6] = hz;
        const float rows[3][4] = {{upright ? 0.0f : 1.0f, upright ? 1.0f : 0.0f, 0, 0},
                                  {upright ? 1.0f : 0.0f, upright ? 0.0f : 1.0f, 0, 0},
                                  {0, 0, 1, 0}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                s[8 + 4 * r + c] = rows[r][c];
        s[21] = ty;
        s[23] = 1.0f;
        return s;
    };
    shapes.shapes.push_back(shape(0, 5, 12, 12, 12, false, 8));
    shapes.shapes.push_back(shape(1, 2, 26, 16, 10, true, 10));
    shapes.shapes.push_back(shape(1, 14, 22, 7, 7, true, -21));
    shapes.shapes.push_back(shape(1, 18, 22, 7, 7, true, -21));
    m.shapeGroups.push_back(shapes);
    AddCape(m, world);
    return m;
}

// The hair part: a five-node chain whose root hangs from the body's head (table entry 5, named
// with bit 31 as a node of the parent instance), skinned to its own nodes. Every node's x axis
// runs down the chain, so that nodes 1 to 4 are the segments of a ponytail simulated in the root
// node's frame: free end, swing limits on all four sides, the rest bend kept, 60 steps a second
// times 4, kept off the head and the back by two shapes of its own on the body's head and chest.
S_M1G_MODEL HairModel()
{
    constexpr std::uint32_t kBodyChestIndex = 3;
    const float head[3] = {0, 158, 0}; // the head's bind position in the body
    const float step[3] = {0.0f, -5.0f, -2.0f};
    const float length = std::sqrt(step[1] * step[1] + step[2] * step[2]);
    // The rotation taking x to the chain's direction: 90 degrees about (0, 2, -5) / sqrt(29).
    const float half = std::sqrt(0.5f);
    const float rotation[4] = {0.0f, half * -step[2] / length, half * step[1] / length, half};
    // Its rows (x, y, z axes of every hair node in the body's frame).
    const float qx = rotation[0], qy = rotation[1], qz = rotation[2], qw = rotation[3];
    const float axes[3][3] = {
        {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qw * qz), 2 * (qx * qz - qw * qy)},
        {2 * (qx * qy - qw * qz), 1 - 2 * (qz * qz + qx * qx), 2 * (qy * qz + qw * qx)},
        {2 * (qx * qz + qw * qy), 2 * (qy * qz - qw * qx), 1 - 2 * (qx * qx + qy * qy)},
    };
    S_M1G_SKELETON s;
    std::vector<std::array<float, 3>> bind;
    for (int k = 0; k < int(kSampleHairNodeCount); ++k) {
        S_M1G_NODE node;
        node.nParent = k == 0 ? std::int32_t(0x80000000u | kSampleBodyHeadIndex) : k - 1;
        if (k == 0) {
            std::memcpy(node.afRotation, rotation, sizeof(node.afRotation));
            node.afTranslation[1] = 12.0f;
            node.afTranslation[2] = -6.0f;
        } else {
            node.afTranslation[0] = length; // one step down the parent's x axis
        }
        s.nodes.push_back(node);
        s.table0.push_back(std::int16_t(k));
        const std::array<float, 3> p = {head[0], head[1] + 12.0f + step[1] * float(k), head[2] - 6.0f + step[2] * float(k)};
        bind.push_back(p);
    }
    s.table1 = {std::int16_t(kSampleHairNodeCount - 1)}; // one chain: the root and four more
    s.nWord5 = std::int16_t(kSampleHairNodeCount);
    S_M1G_MODEL m;
    m.skeletons.push_back(s);
    m.bMatrices = true;
    std::vector<std::array<std::uint32_t, 3>> palette;
    for (std::uint32_t k = 0; k < kSampleHairNodeCount; ++k) {
        // Inverse bind: the transposed rotation, and the bind position taken back out.
        const auto& p = bind[k];
        std::array<float, 3> t;
        for (int r = 0; r < 3; ++r)
            t[r] = -(p[0] * axes[r][0] + p[1] * axes[r][1] + p[2] * axes[r][2]);
        m.matrices.push_back({axes[0][0], axes[1][0], axes[2][0], 0, axes[0][1], axes[1][1], axes[2][1], 0, axes[0][2],
                              axes[1][2], axes[2][2], 0, t[0], t[1], t[2], 1});
        palette.push_back({k, k == 0 ? 1u : 0u, k}); // e unlike the node: through the reference matrix
    }
    m.palettes.push_back(palette);
    // A cap of hair over the skull on the root node, lower at the back than over the brow, and
    // a tail through the four segments, thinning to its end.
    CSampleCharacterMesh hair;
    hair.Tube({SkinRing(0.0f, 166.5f, 0.2f, 8.5f, 9.9f, 0, 0, 1, 0.02f),
               SkinRing(0.0f, 171.0f, 0.1f, 8.2f, 9.7f, 0, 0, 1, 0.3f),
               SkinRing(0.0f, 174.5f, 0.0f, 7.0f, 8.5f, 0, 0, 1, 0.55f),
               SkinRing(0.0f, 177.0f, -0.2f, 4.9f, 6.2f, 0, 0, 1, 0.8f),
               SkinRing(0.0f, 178.8f, -0.3f, 2.3f, 3.0f, 0, 0, 1, 0.95f)},
              22, 0.0f, 3.0f, {}, {true, 0.6f});
    S_SKIN_VERTEX* edge = hair.VerticesFrom(0);
    for (std::uint32_t k = 0; k <= 22; ++k) {
        const float back = -(edge[k].p[2] - 0.2f) / 9.9f;
        if (back > 0.0f)
            edge[k].p[1] -= 7.0f * back * back;
    }
    hair.Tube({SkinRing(0.0f, 168.0f, -9.6f, 2.8f, 2.6f, 0, 0, 1, 0.05f),
               SkinRing(0.0f, 164.0f, -11.2f, 2.5f, 2.4f, 1, 0, 0.6f, 0.25f),
               SkinRing(0.0f, 159.0f, -12.8f, 2.6f, 2.5f, 2, 1, 0.7f, 0.5f),
               SkinRing(0.0f, 154.0f, -14.4f, 2.2f, 2.1f, 3, 2, 0.7f, 0.75f),
               SkinRing(0.0f, 149.0f, -16.0f, 1.5f, 1.4f, 4, 3, 0.8f, 0.95f)},
              10, 0.0f, 1.0f, {true, 0.5f}, {true, 3.0f});
    const std::uint32_t hairFirst = AppendSkinMesh(m, hair, {0, 1, 2, 3, 4});
    AddCharacterGroup(m, hairFirst, std::uint32_t(m.indexBuffers[0].indices.size()) - hairFirst, 0);
    FinishCharacterModel(m, kSampleHairTextureIds[0]);

    // A head sphere of radius 7 a little above and in front of the head node, and an upright
    // cylinder (the unit cylinder's x turned to y) of half length 14 and radii 12 across and 9
    // deep around the chest node: both named by the body's node table through bit 31.
    m.bShapes = true;
    auto shape = [](std::int32_t kind, std::uint32_t entry, float hx, float hy, float hz, bool upright, float ty,
                    float tz) {
        std::array<float, 24> r = {};
        const std::int32_t node = std::int32_t(0x80000000u | entry);
        std::memcpy(&r[0], &kind, 4);
        std::memcpy(&r[1], &node, 4);
        r[4] = hx;
        r[5] = hy;
        r[6] = hz;
        const float rows[3][4] = {{upright ? 0.0f : 1.0f, upright ? 1.0f : 0.0f, 0, 0},
                                  {upright ? 1.0f : 0.0f, upright ? 0.0f : 1.0f, 0, 0},
                                  {0, 0, 1, 0}};
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 4; ++c)
                r[8 + 4 * i + c] = rows[i][c];
        r[21] = ty;
        r[22] = tz;
        r[23] = 1.0f;
        return r;
    };
    S_M1G_SHAPE_GROUP shapes;
    shapes.nWord0 = 1;
    shapes.shapes.push_back(shape(0, kSampleBodyHeadIndex, 7, 7, 7, false, 4, 3));
    shapes.shapes.push_back(shape(1, kBodyChestIndex, 14, 12, 9, true, 0, 0));
    m.shapeGroups.push_back(shapes);

    S_PONYTAIL_CHAIN chain;
    chain.rootNode = 0;
    chain.endNode = -1;
    chain.gravityScale = 1.0f;
    chain.drag = 0.05f;
    chain.swingStiffness = 0.5f;
    chain.twistStiffness = 0.5f;
    chain.bendStiffnessY = 0.5f;
    chain.bendStiffnessZ = 0.5f;
    chain.stretchLimit = 1.5f;
    chain.friction = 0.3f;
    chain.stepRate = 60.0f;
    chain.stepMultiplier = 4;
    chain.keepRestShape = 1;
    chain.swingLimits = 0x0F;
    chain.warmUpTime = 0.5f;
    chain.warmUpStep = 1.0f / 60.0f;
    for (std::int32_t k = 1; k < std::int32_t(kSampleHairNodeCount); ++k)
        chain.segments.push_back({k, length, 2.0f, 2.0f});
    chain.collisionGroups = {0};
    m.bCloth = true;
    m.ponytails.push_back(PonytailRecord(chain));
    return m;
}

// A field object with one root node; each box set is one group of the given pass, drawn with
// the given material kind.
S_M1G_MODEL FieldModel(const std::vector<std::pair<std::string, std::vector<S_BOX>>>& parts, std::uint32_t textureId,
                       std::uint32_t materialKind = kSampleOpaqueMaterialKind)
{
    S_M1G_MODEL m;
    m.skeletons.push_back(Skeleton({{-1, {0, 0, 0}}}));
    m.palettes.push_back({{0, 0, 0}}); // e = f = node 0: the root's matrix, no reference matrix
    S_MESH mesh;
    mesh.stride = 32;
    for (const auto& part : parts) {
        const std::uint32_t first = std::uint32_t(mesh.indices.size());
        for (const S_BOX& b : part.second)
            AddBox(mesh, b, false);
        AddMeshGroup(m, first, std::uint32_t(mesh.indices.size()) - first, 0, 3, part.first);
        m.groups.back().nWord2 = materialKind;
    }
    Finish(m, mesh, textureId, false);
    return m;
}

// The far ring of hills: 44 steps around, each a band from the inner foot up to the ridge and
// one down to the outer foot, both facing up (clockwise seen from above them, as AddBox's
// faces). The ridge rises and falls between the axes; on them it stands at its mean height.
S_M1G_MODEL HillRingModel()
{
    constexpr int kSteps = 44;
    constexpr float kPi = 3.14159265f;
    S_M1G_MODEL m;
    m.skeletons.push_back(Skeleton({{-1, {0, 0, 0}}}));
    m.palettes.push_back({{0, 0, 0}});
    S_MESH mesh;
    mesh.stride = 32;
    const float radii[3] = {kSampleHillRingInner, kSampleHillRingRidge, kSampleHillRingOuter};
    for (int k = 0; k <= kSteps; ++k) {
        // The last step's vertices close the ring on the first ones (only their texture
        // coordinate differs), so that no crack opens at the seam.
        const float a = 2.0f * kPi * float(k % kSteps) / float(kSteps);
        const float c = std::cos(a), s = std::sin(a);
        const float ridge = kSampleHillRidgeHeight + 450.0f * std::sin(4.0f * a) + 180.0f * std::sin(12.0f * a);
        const float heights[3] = {kSampleHillFootHeight, ridge, kSampleHillFootHeight};
        // Slope normals of the drawn shape (the far pass's shader takes normals as they are):
        // up, and inward on the inner band, outward on the outer one; the ridge takes their mean.
        const float rise = ridge - kSampleHillFootHeight;
        const float innerRun = (kSampleHillRingRidge - kSampleHillRingInner) * kSampleSceneryScale;
        const float outerRun = (kSampleHillRingOuter - kSampleHillRingRidge) * kSampleSceneryScale;
        const float inner[3] = {-rise * c, innerRun, -rise * s};
        const float outer[3] = {rise * c, outerRun, rise * s};
        for (int r = 0; r < 3; ++r) {
            const float p[3] = {kSampleHillRingCentreX + radii[r] * c, heights[r], kSampleHillRingCentreZ + radii[r] * s};
            float n[3];
            for (int i = 0; i < 3; ++i)
                n[i] = r == 0 ? inner[i] : r == 2 ? outer[i] : inner[i] + outer[i];
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int i = 0; i < 3; ++i) {
                PutFloat(mesh.vertices, p[i]);
                mesh.lo[i] = p[i] < mesh.lo[i] ? p[i] : mesh.lo[i];
                mesh.hi[i] = p[i] > mesh.hi[i] ? p[i] : mesh.hi[i];
            }
            for (float v : n)
                PutFloat(mesh.vertices, v / length);
            // The texture repeats 22 times around and once across each band.
            PutFloat(mesh.vertices, 22.0f * float(k) / float(kSteps));
            PutFloat(mesh.vertices, float(r));
        }
    }
    for (std::uint32_t k = 0; k < kSteps; ++k)
        for (std::uint32_t band = 0; band < 2; ++band) {
            const std::uint32_t a0 = 3 * k + band, b0 = a0 + 1, a1 = a0 + 3, b1 = b0 + 3;
            for (std::uint32_t i : {a0, b0, b1, a0, b1, a1})
                mesh.indices.push_back(i);
        }
    AddMeshGroup(m, 0, std::uint32_t(mesh.indices.size()), 0, 3, "SCENERY");
    m.groups.back().nWord2 = kSampleOpaqueMaterialKind;
    m.groups.back().nFirstKind = 0;
    Finish(m, mesh, kHillTextureId, false);
    return m;
}

// A downward arrow of three stacked boxes, its tip at the origin, a given height.
std::vector<S_BOX> MarkerArrow(float height)
{
    const float u = height / 5.0f;
    return {{{-0.4f * u, 0.0f, -0.4f * u}, {0.4f * u, 2.0f * u, 0.4f * u}, 0},
            {{-1.0f * u, 2.0f * u, -1.0f * u}, {1.0f * u, 4.0f * u, 1.0f * u}, 0},
            {{-1.6f * u, 4.0f * u, -1.6f * u}, {1.6f * u, 5.0f * u, 1.6f * u}, 0}};
}

// A flat square frame around the origin.
std::vector<S_BOX> MarkerFrame(float half, float width)
{
    return {{{-half, 0.0f, -half}, {half, 4.0f, -half + width}, 0},
            {{-half, 0.0f, half - width}, {half, 4.0f, half}, 0},
            {{-half, 0.0f, -half + width}, {-half + width, 4.0f, half - width}, 0},
            {{half - width, 0.0f, -half + width}, {half, 4.0f, half - width}, 0}};
}

// The texture of a marker model: the model's number in the texture group.
std::uint32_t MarkerTextureId(std::uint32_t modelId)
{
    return 0x01020000u | (modelId & 0xFFFFu);
}

// A marker's face: its colour, lighter toward a soft band along the edges and brightest at the
// top, so that the shape reads from any side.
std::vector<S_RGBA> MarkerImage(std::uint32_t size, S_RGBA colour)
{
    std::vector<S_RGBA> px(size * size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
            const float band = edge < 0.1f ? 1.0f - edge / 0.1f : 0.0f;
            const float light = 0.35f * band + 0.25f * (1.0f - v);
            auto channel = [light](std::uint8_t c) { return std::uint8_t(c + (255 - c) * light); };
            px[y * size + x] = {channel(colour.r), channel(colour.g), channel(colour.b), 255};
        }
    return px;
}

}  // namespace

std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> SampleModelSources()
{
    std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> models;
    models.emplace_back(kSampleBodyModelId, BodyModel());
    models.emplace_back(kSampleHairModelId, HairModel());
    // Grip at the origin, blade down -y, in the character pass.
    models.emplace_back(kSampleWeaponModelId, SampleSwordModel());
    for (auto& part : SampleCharacterPartModels(models.front().second))
        models.push_back(std::move(part));
    models.emplace_back(kSampleCapeModelId, SampleCapeModel(models.front().second));
    for (auto& creature : SampleCreatureModels())
        models.push_back(std::move(creature));
    models.emplace_back(kSampleTreeModelId,
                       FieldModel({{"TRUNK", {{{-6, 0, -6}, {6, 120, 6}, 0}}},
                                                {"LEAF", {{{-50, 100, -50}, {50, 180, 50}, 0}, {{-30, 180, -30}, {30, 220, 30}, 0}}}},
                                               kTreeTextureId));
    models.emplace_back(kSampleRockModelId,
                       FieldModel({{"STD", {{{-40, 0, -30}, {40, 25, 30}, 0}, {{-25, 25, -18}, {20, 38, 18}, 0}}}},
                                               kRockTextureId));
    models.emplace_back(kSampleWallModelId, FieldModel({{"STD", {{{-100, 0, -10}, {100, 80, 10}, 0}}}}, kWallTextureId));
    // A painted mark on the front face of a wall placed at the same point (one face in the
    // wall's plane z = 10: with a back face in the same plane, a pass without culling drew the
    // unlit back over the front), and a pane of tinted glass.
    models.emplace_back(kSampleDecalModelId, FieldModel({{"STD", {{{-30, 20, 10}, {30, 60, 10}, 0, kFrontFaceOnly}}}}, kDecalTextureId,
                                                        kSampleDecalMaterialKind));
    models.emplace_back(kSampleGlassModelId, FieldModel({{"STD", {{{-60, 0, -4}, {60, 90, 4}, 0}}}}, kGlassTextureId,
                                                        kSampleTranslucentMaterialKind));
    // A flat water surface at the node's height, drawn in the animated water pass.
    models.emplace_back(kSampleWaterModelId,
                        FieldModel({{"CWATER", {{{-kSampleWaterHalfSize, 0, -kSampleWaterHalfSize},
                                                 {kSampleWaterHalfSize, 0, kSampleWaterHalfSize}, 0}}}},
                                   kWaterTextureId));
    models.emplace_back(kSampleHillRingModelId, HillRingModel());
    // Markers in the first pass ("STD"), whose view slot the marker module fills with its shader.
    for (std::uint32_t id : kSampleMarkerModelIds) {
        const bool ground = id == 0x0101004C;
        const bool head = id >= 0x01010257 && id <= 0x01010259;
        models.emplace_back(id, FieldModel({{"STD", ground ? MarkerFrame(20.0f, 5.0f) : MarkerArrow(head ? 14.0f : 60.0f)}},
                                           MarkerTextureId(id)));
    }
    return models;
}

std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> SampleModelFiles()
{
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> files;
    for (const auto& m : SampleModelSources())
        files.emplace_back(m.first, WriteM1gFile(m.second));
    return files;
}

void AddSampleModels(CDataFolderWriter& writer)
{
    AddSampleCharacterTextures(writer);
    for (const auto& f : SampleModelFiles())
        if (!writer.AddFile(f.first, f.second))
            std::fprintf(stderr, "cannot add model file %08X\n", f.first);
    // Object kind 1 in the character pass: a wooden chest with a domed lid as the base, and as
    // its level-1 piece the iron bands over it and the lock, 50 units high from the ground to
    // the bands' top.
    const S_M1G_MODEL chest = FieldModel({{"CSTD",
                                           {{{-34, 0, -21}, {34, 32, 21}, 0},
                                            {{-35, 32, -22}, {35, 42, 22}, 0},
                                            {{-35, 42, -16}, {35, 47, 16}, 0}}}},
                                         kSampleChestTextureId);
    if (!writer.AddFile(kSampleChestModelId, WriteM1gFile(chest)))
        std::fprintf(stderr, "cannot add model file %08X\n", kSampleChestModelId);
    const S_M1G_MODEL bands = FieldModel({{"CSTD",
                                           {{{-24, 0, -22.8f}, {-18, 43, 22.8f}, 0},
                                            {{18, 0, -22.8f}, {24, 43, 22.8f}, 0},
                                            {{-24, 43, -17}, {-18, 50, 17}, 0},
                                            {{18, 43, -17}, {24, 50, 17}, 0},
                                            {{-4, 22, 21}, {4, 34, 24}, 0}}}},
                                         kSampleObjectPieceTextureId);
    if (!writer.AddFile(kSampleObjectPieceModelId, WriteM1gFile(bands)))
        std::fprintf(stderr, "cannot add model file %08X\n", kSampleObjectPieceModelId);
    const S_M1G_MODEL bolt = FieldModel({{"CSTD", {{{-24, -1.5f, -1.5f}, {24, 1.5f, 1.5f}, 0}}}}, kSampleBoltTextureId);
    if (!writer.AddFile(kSampleBoltModelId, WriteM1gFile(bolt)))
        std::fprintf(stderr, "cannot add model file %08X\n", kSampleBoltModelId);
    // Opened (level 4): the same bands and lock, and the lid's iron frame standing up behind.
    const S_M1G_MODEL opened = FieldModel({{"CSTD",
                                            {{{-24, 0, -22.8f}, {-18, 43, 22.8f}, 0},
                                             {{18, 0, -22.8f}, {24, 43, 22.8f}, 0},
                                             {{-4, 22, 21}, {4, 34, 24}, 0},
                                             {{-35, 43, -30}, {35, 90, -24}, 0}}}},
                                          kSampleObjectOpenPieceTextureId);
    if (!writer.AddFile(kSampleObjectOpenPieceModelId, WriteM1gFile(opened)))
        std::fprintf(stderr, "cannot add model file %08X\n", kSampleObjectOpenPieceModelId);
    // The cart: the bed (floor, side and end boards), the seat board on two posts at the front and
    // the shafts ahead of it as the base; the same with the four wheels (each a stepped disc of
    // three boxes) and their two axles as its level-1 piece.
    {
        constexpr float w = kSampleCartHalfWidth, l = kSampleCartHalfLength, r = kSampleCartWheelRadius;
        constexpr float floor = r + 6.0f, rim = floor + 44.0f, seat = kSampleCartHeight;
        const std::vector<S_BOX> bed = {{{-w, floor, -l}, {w, floor + 10.0f, l}, 0},
                                        {{-w, floor + 10.0f, -l}, {6.0f - w, rim, l}, 0},
                                        {{w - 6.0f, floor + 10.0f, -l}, {w, rim, l}, 0},
                                        {{6.0f - w, floor + 10.0f, -l}, {w - 6.0f, rim, 6.0f - l}, 0},
                                        {{6.0f - w, floor + 10.0f, l - 6.0f}, {w - 6.0f, rim, l}, 0},
                                        {{6.0f - w, seat - 8.0f, l - 35.0f}, {w - 6.0f, seat, l - 9.0f}, 0},
                                        {{6.0f - w, floor + 10.0f, l - 27.0f}, {12.0f - w, seat - 8.0f, l - 17.0f}, 0},
                                        {{w - 12.0f, floor + 10.0f, l - 27.0f}, {w - 6.0f, seat - 8.0f, l - 17.0f}, 0},
                                        {{-36.0f, floor - 4.0f, l}, {-30.0f, floor + 4.0f, l + 25.0f}, 0},
                                        {{30.0f, floor - 4.0f, l}, {36.0f, floor + 4.0f, l + 25.0f}, 0}};
        const S_M1G_MODEL cart = FieldModel({{"CSTD", bed}}, kSampleCartTextureId);
        if (!writer.AddFile(kSampleCartModelId, WriteM1gFile(cart)))
            std::fprintf(stderr, "cannot add model file %08X\n", kSampleCartModelId);
        std::vector<S_BOX> whole = bed;
        for (float side : {-1.0f, 1.0f})
            for (float end : {-1.0f, 1.0f}) {
                const float x0 = side < 0 ? -w - 18.0f : w + 10.0f, x1 = x0 + 8.0f, c = end * (l - 22.0f);
                // Half depth and half height of each step, as fractions of the radius.
                static const float kSteps[3][2] = {{0.38f, 1.0f}, {0.71f, 0.71f}, {0.92f, 0.38f}};
                for (const auto& step : kSteps)
                    whole.push_back(
                        {{x0, r - step[1] * r, c - step[0] * r}, {x1, r + step[1] * r, c + step[0] * r}, 0});
            }
        for (float end : {-1.0f, 1.0f}) {
            const float c = end * (l - 22.0f);
            whole.push_back({{-w - 10.0f, r - 4.0f, c - 4.0f}, {w + 10.0f, r + 4.0f, c + 4.0f}, 0});
        }
        const S_M1G_MODEL piece = FieldModel({{"CSTD", whole}}, kSampleCartPieceTextureId);
        if (!writer.AddFile(kSampleCartPieceModelId, WriteM1gFile(piece)))
            std::fprintf(stderr, "cannot add model file %08X\n", kSampleCartPieceModelId);
    }
    // Model textures: material images of 256 texels with every level down to 4 x 4.
    const struct {
        std::uint32_t id;
        ESampleMaterial material;
    } textures[] = {
        {kSampleBodyTextureId, ESampleMaterial::Cloth},
        {kSampleObjectPieceTextureId, ESampleMaterial::Metal},
        {kSampleObjectOpenPieceTextureId, ESampleMaterial::Metal},
        {kSampleChestTextureId, ESampleMaterial::Wood},
        {kSampleCartTextureId, ESampleMaterial::Bark},
        {kSampleCartPieceTextureId, ESampleMaterial::Wood},
        {kSampleBoltTextureId, ESampleMaterial::Wood},
        {kTreeTextureId, ESampleMaterial::Foliage},
        {kRockTextureId, ESampleMaterial::Rock},
        {kWallTextureId, ESampleMaterial::StoneWall},
        {kDecalTextureId, ESampleMaterial::PaintedSign},
        {kGlassTextureId, ESampleMaterial::Glass},
        {kWaterTextureId, ESampleMaterial::Water},
        {kHillTextureId, ESampleMaterial::Grass},
    };
    for (const auto& t : textures) {
        std::string error;
        if (!AddSampleMaterialTexture(writer, t.id, t.material, 8, error))
            std::fprintf(stderr, "cannot add model texture %08X: %s\n", t.id, error.c_str());
    }
    // Markers: one bright colour each with a lighter edge band.
    const struct {
        std::uint32_t model;
        S_RGBA colour;
    } markers[] = {
        {0x0101025D, {230, 40, 30, 255}},  {0x0101025C, {250, 150, 20, 255}}, {0x0101025B, {240, 230, 40, 255}},
        {0x0101025A, {40, 120, 250, 255}}, {0x0101004C, {240, 240, 240, 255}}, {0x01010257, {60, 220, 80, 255}},
        {0x01010258, {200, 80, 230, 255}}, {0x01010259, {40, 220, 220, 255}},
    };
    for (const auto& m : markers) {
        S_GT1G_TEXTURE texture;
        std::string error;
        std::vector<std::uint8_t> file;
        // 64 texels, every level down to 4 x 4 (the smallest block).
        if (!MakeGt1gTexture2D(GT1G_DXT1, MarkerImage(64, m.colour), 6, 6, SampleMaterialLevelCount(6), texture, error) ||
            !WriteGt1gFile({texture}, 400, file, error) || !writer.AddFile(MarkerTextureId(m.model), file))
            std::fprintf(stderr, "cannot add model texture %08X: %s\n", MarkerTextureId(m.model), error.c_str());
    }
}

}  // namespace tools
