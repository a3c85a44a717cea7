#include "tools/DataBuilder/SampleCapeModel.h"

#include "tools/DataBuilder/SampleCharacterMesh.h"
#include "tools/DataBuilder/SampleCharacterModels.h"
#include "tools/DataBuilder/SampleCharacterTextures.h"
#include "tools/DataWriters/Models/ClothRecordWriter.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <array>
#include <vector>

namespace tools {

namespace {

// Body nodes the cape follows.
enum : std::uint32_t {
    kHips = 1, kSpine = 2, kChest = 3, kNeck = 4, kLeftShoulder = 6, kRightShoulder = 10,
    kLeftThigh = 14, kRightThigh = 18,
};

// The cape's profile down the back: height, distance behind the body's axis, half width, how
// far its edges come forward (per unit of x squared), the two nodes and the first's weight, and
// the share of a thigh that its left and right halves take from the first node.
struct S_CAPE_KEY {
    float y, z, halfWidth, wrap;
    std::uint32_t a, b;
    float weight, thigh;
};

const S_CAPE_KEY kCape[] = {
    {149, -7.5f, 14.0f, 0.015f, kChest, kNeck, 0.7f, 0.0f},
    {143, -10.5f, 18.5f, 0.018f, kChest, kChest, 1.0f, 0.0f},
    {130, -12.5f, 21.0f, 0.014f, kChest, kSpine, 0.8f, 0.0f},
    {114, -14.0f, 22.5f, 0.011f, kSpine, kChest, 0.6f, 0.0f},
    {98, -16.0f, 24.0f, 0.009f, kHips, kSpine, 0.6f, 0.0f},
    {82, -19.0f, 25.5f, 0.007f, kHips, kHips, 1.0f, 0.15f},
    {66, -22.5f, 27.0f, 0.006f, kHips, kHips, 1.0f, 0.3f},
    {56, -24.5f, 27.5f, 0.005f, kHips, kHips, 1.0f, 0.35f},
};

// World positions of the skeleton's nodes in the bind pose (parents come first; the rest
// records are not turned).
std::vector<std::array<float, 3>> BindPositions(const S_M1G_SKELETON& skeleton)
{
    std::vector<std::array<float, 3>> world(skeleton.nodes.size());
    for (std::size_t i = 0; i < skeleton.nodes.size(); ++i) {
        const S_M1G_NODE& n = skeleton.nodes[i];
        for (int a = 0; a < 3; ++a)
            world[i][a] = n.afTranslation[a] + (n.nParent >= 0 ? world[std::size_t(n.nParent)][a] : 0.0f);
    }
    return world;
}

// The sheet: a thin flattened tube down the profile (its outside and its lining), the edges
// wrapped forward round the shoulders and hips; the lower rows share their weight with the
// thigh on their side, so that the hem swings out of the legs' way.
CSampleCharacterMesh CapeMesh(std::uint32_t round)
{
    CSampleCharacterMesh mesh;
    std::vector<S_SKIN_RING> rings;
    const std::size_t keys = sizeof(kCape) / sizeof(kCape[0]);
    for (std::size_t i = 0; i < keys; ++i) {
        const S_CAPE_KEY& k = kCape[i];
        rings.push_back(SkinRing(0.0f, k.y, k.z, k.halfWidth, 0.9f, k.a, k.b, k.weight,
                                 CharacterBandV(i + 1 == keys ? BAND_TRIM : BAND_MAIN, float(i) / float(keys - 1))));
    }
    mesh.Tube(rings, round, 0.0f, 1.0f);
    S_SKIN_VERTEX* v = mesh.VerticesFrom(0);
    const std::uint32_t perRing = round + 1;
    for (std::size_t i = 0; i < keys; ++i)
        for (std::uint32_t j = 0; j < perRing; ++j) {
            S_SKIN_VERTEX& p = v[i * perRing + j];
            p.p[2] += kCape[i].wrap * p.p[0] * p.p[0];
            if (kCape[i].thigh > 0.0f && p.p[0] != 0.0f) {
                p.anNodes[1] = p.p[0] > 0.0f ? kLeftThigh : kRightThigh;
                p.weight = 1.0f - kCape[i].thigh * (p.p[0] > 0.0f ? p.p[0] : -p.p[0]) / kCape[i].halfWidth;
            }
        }
    return mesh;
}

}  // namespace

S_CLOTH_GRID SampleCapeClothGrid(std::uint32_t width, std::uint32_t height, float spacing,
                                 const std::array<float, 3>& origin)
{
    S_CLOTH_GRID g;
    g.width = width;
    g.height = height;
    g.spacing = spacing;
    g.columnDirection = -1.0f;
    g.origin = origin;
    g.horizontalChains = true;
    g.anchorNode = std::int32_t(kChest);
    g.normalDrag = 0.3f;
    g.drag = 0.02f;
    g.bendStiffnessH = 0.05f;
    g.bendStiffnessV = 0.05f;
    g.shearStiffness = 0.02f;
    g.stretchLimit = 1.1f;
    g.friction = 0.3f;
    g.stepRate = 240.0f;
    return g;
}

S_M1G_MODEL SampleCapeModel(const S_M1G_MODEL& body)
{
    S_M1G_MODEL m;
    m.skeletons.push_back(body.skeletons[0]);
    m.bMatrices = true;
    m.matrices = body.matrices;
    const CSampleCharacterMesh mesh = CapeMesh(24);
    const std::vector<std::uint32_t> nodes = SkinNodes(mesh);
    std::vector<std::array<std::uint32_t, 3>> palette;
    for (std::uint32_t n : nodes)
        palette.push_back({n, 0, n});
    m.palettes.push_back(palette);
    const std::uint32_t first = AppendSkinMesh(m, mesh, nodes);
    AddCharacterGroup(m, first, std::uint32_t(m.indexBuffers[0].indices.size()) - first, 0);
    FinishCharacterModel(m, kSampleCapeTextureIds[0]);

    // The cloth record: pinned at the top through a palette of the chest and both shoulders,
    // free particles resting in the chest's frame, chains down every column and across every
    // free row, kept out of the body's torso and thigh shapes.
    const std::vector<std::array<float, 3>> world = BindPositions(body.skeletons[0]);
    const std::uint32_t clothPalette = std::uint32_t(m.palettes.size());
    m.palettes.push_back({{kChest, kChest, kChest},
                          {kLeftShoulder, kLeftShoulder, kLeftShoulder},
                          {kRightShoulder, kRightShoulder, kRightShoulder}});
    m.bShapes = true;
    m.shapeGroups = body.shapeGroups;
    const std::vector<std::uint32_t> collision = {1, 2};   // the body's torso and thigh groups
    S_CLOTH_GRID g = SampleCapeClothGrid(kSampleCapeModelColumns, kSampleCapeModelRows, 9.0f,
                                         {18.0f, 146.0f - world[kChest][1], -12.0f});
    g.paletteIndex = clothPalette;
    g.collisionGroups = collision;
    g.pinSlots = {1, 1, 0, 2, 2};
    S_M1G_CLOTH cloth = ClothGridRecord(g);
    for (std::uint32_t k = 0; k < g.width; ++k)
        cloth.positions[k][1] += world[kChest][1];
    m.bCloth = true;
    m.cloth.push_back(cloth);
    S_M1G_ITEM item;
    item.pass = "CSTD";
    item.nWord4 = 1;
    item.nWord5 = 0;
    m.groups[0].items.push_back(item);
    m.groups[0].nFirstKind = std::uint32_t(m.groups[0].items.size());
    return m;
}

}  // namespace tools
